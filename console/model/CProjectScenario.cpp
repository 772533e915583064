// The project's steps over the scenario and cycle-settings files: the file formats live with the scenario objects and the cycle
// settings; here they are tied to the project's data directory and arrays.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "CProject.h"
#include "CycleSettings.h"
#include "FileText.h"
#include "ScenarioObjects.h"
#include "StringPrintf.h"

namespace {

// A file name beside path that holds nothing yet: path.bad, else path.bad.2,
// path.bad.3, ...
std::string FreeBadName(const std::string& path)
{
  // The error_code overload keeps exists from throwing, and a path whose state cannot be read
  // counts as free. For example, with path.bad and path.bad.2 both present, the result is
  // path.bad.3. The search stops at path.bad.9999.
  std::error_code ec;
  std::string name = path + ".bad";
  for (int n = 2; std::filesystem::exists(name, ec) && n < 10000; ++n)
    name = path + ".bad." + std::to_string(n);
  return name;
}

// Answers false when the file cannot be read or holds nothing but whitespace, so a blank file is
// not noted either.
bool HoldsText(const std::string& path)
{
  std::string text;
  if (!ReadFileText(path, text))
    return false;
  for (unsigned char c : text)
    if (!std::isspace(c))
      return true;
  return false;
}

// One spelling of a path for the read and the write ("./predict/vms.dat"
// and "predict/vms.dat" are one file).
std::string PathKey(const std::string& path)
{
  // The normalising is purely lexical and touches no file: "a/../b" becomes "b", but two spellings
  // that differ only through links stay distinct.
  return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

// Nothing is lost when a file is only read: the copy waits for the write
// that would replace what could not be read. An empty file holds nothing
// to keep and is not noted.
void CProject::NoteUnreadScenarioFile(const std::string& path, const ScenarioReadResult& res,
                                      const char* records)
{
  // Any earlier note for the same file is dropped first. A clean re-read therefore clears the
  // note, and a later write then keeps no copy.
  const std::string key = PathKey(path);
  std::erase_if(m_unreadScenarioFiles, [&](const UnreadScenarioFile& u) { return u.path == key; });
  // Only a short read or a refused record is noted; every other status means the file was read
  // whole or not at all.
  if (res.status != ScenarioReadStatus::kShort && res.status != ScenarioReadStatus::kRefused)
    return;
  if (!HoldsText(path))
    return;
  UnreadScenarioFile note;
  note.path = key;
  note.where = res.record == 0
                   ? StringPrintf("line %d (the count)", res.line)
                   : StringPrintf("line %d (record %d of %d)", res.line, res.record, res.declared);
  note.taken = res.taken;
  note.records = records;
  m_unreadScenarioFiles.push_back(std::move(note));
}

void CProject::TellUnreadScenarioFiles()
{
  // The told flag makes each note appear once, although every reader calls this after its own
  // read.
  for (UnreadScenarioFile& u : m_unreadScenarioFiles) {
    if (u.told)
      continue;
    u.told = true;
    const char* path = u.path.c_str();
    // The text depends on how far keeping the original has gone: already kept, the copy failed, or
    // not yet tried, in which case the copy waits for the first write.
    if (!u.keptAs.empty())
      ShowMessage(
          StringPrintf("%s could not be read at %s. The file is kept as %s; %d %s read before the fault "
                       "are loaded.",
                       path, u.where.c_str(), u.keptAs.c_str(), u.taken, u.records));
    else if (!u.keepFailure.empty())
      ShowMessage(
          StringPrintf("%s could not be read at %s, and it could not be kept as %s: it is left as it is, "
                       "and %d %s read before the fault are loaded.",
                       path, u.where.c_str(), u.keepFailure.c_str(), u.taken, u.records));
    else
      ShowMessage(StringPrintf("%s could not be read at %s; %d %s read before the fault are loaded. The file "
                               "is kept beside it before it is written over.",
                               path, u.where.c_str(), u.taken, u.records));
  }
}

bool CProject::KeepBeforeWriting(const std::string& path)
{
  const std::string key = PathKey(path);
  auto u = std::find_if(m_unreadScenarioFiles.begin(), m_unreadScenarioFiles.end(),
                        [&](const UnreadScenarioFile& n) { return n.path == key; });
  // With no note, or with the original already kept, the write may go ahead. Keeping only once
  // stops a later write from copying a file this program has already rewritten.
  if (u == m_unreadScenarioFiles.end() || !u->keptAs.empty())
    return true;
  const std::string bad = FreeBadName(path);
  std::string reason;
  if (!ReplaceFileCopy(path, bad, &reason)) {
    // The failure is recorded so that a note told later names it; a note already told gets its own
    // message now. The false return keeps the writer from replacing the original.
    u->keepFailure = bad + " (" + reason + ")";
    if (u->told)
      ShowMessage(
          StringPrintf("%s could not be read whole at the load, and it could not be kept as %s: it is "
                       "not written.",
                       u->path.c_str(), u->keepFailure.c_str()));
    return false;
  }
  u->keptAs = bad;
  // An earlier failed copy is forgotten so that a later message reports the kept file.
  u->keepFailure.clear();
  if (u->told)
    ShowMessage(StringPrintf("%s could not be read whole at the load: the file is kept as %s before it is "
                             "written.",
                             u->path.c_str(), bad.c_str()));
  return true;
}

namespace {

// Moves ownership into the array, leaving the source vector full of null pointers.
template <class T>
void AppendAll(std::vector<std::unique_ptr<T>>& from, CTypedObArray<T>& to)
{
  for (auto& p : from)
    to.Add(std::move(p));
}

// Non-owning pointers for the writers; they stay valid only while the array is left unchanged.
template <class T>
std::vector<const T*> Pointers(const CTypedObArray<T>& array)
{
  std::vector<const T*> v;
  v.reserve(static_cast<std::size_t>(array.GetSize()));
  for (const auto& p : array)
    v.push_back(p.get());
  return v;
}

}  // namespace

void CProject::ReadVMS()
{
  ReadVMSInto(g_VMSArray, m_szDataDir);
}

void CProject::ReadVMSInto(CTypedObArray<CVMS>& target, const std::string& dir)
{
  ReadVMSList(target, dir);
  TellUnreadScenarioFiles();
}

void CProject::ReadIncidents()
{
  ReadIncidentList();
  TellUnreadScenarioFiles();
}

void CProject::ReadVMSList(CTypedObArray<CVMS>& target, const std::string& dir)
{
  std::vector<std::unique_ptr<CVMS>> signs;
  const std::string path = dir + "/vms.dat";
  const ScenarioReadResult res = ReadVMSFile(path, signs);
  // Records read before a fault are appended too, so a partly read file still loads what came
  // before it.
  AppendAll(signs, target);
  NoteUnreadScenarioFile(path, res, "signs");
}

void CProject::ReadIncidentList()
{
  std::vector<std::unique_ptr<CIncident>> incidents;
  const std::string path = DataPath("incident.dat");
  const ScenarioReadResult res = ReadIncidentFile(path, incidents);
  AppendAll(incidents, g_IncidentArray);
  NoteUnreadScenarioFile(path, res, "incidents");
}

namespace {

// Writes one file with write(path, &reason); on failure the operator's
// message goes into *failure (when given).
template <class Write>
bool WriteTold(const std::string& path, std::string* failure, Write write)
{
  // *failure is set only on failure and left as it was on success.
  std::string reason;
  if (write(path, &reason))
    return true;
  if (failure)
    *failure = CannotWriteMessage(path, reason);
  return false;
}

}  // namespace

bool CProject::WriteVMS(std::string* failure)
{
  return WriteVMSTo(g_VMSArray, m_szDataDir, failure);
}

bool CProject::WriteVMSTo(const CTypedObArray<CVMS>& list, const std::string& dir, std::string* failure)
{
  const std::string path = dir + "/vms.dat";
  // When the unread original cannot be kept, nothing is written and *failure is not touched,
  // because KeepBeforeWriting has already told the operator.
  if (!KeepBeforeWriting(path))
    return false;
  return WriteTold(path, failure, [&](const std::string& p, std::string* reason) {
    return WriteVMSFile(p, Pointers(list), reason);
  });
}

bool CProject::WriteIncidents(std::string* failure)
{
  const std::string path = DataPath("incident.dat");
  if (!KeepBeforeWriting(path))
    return false;
  return WriteTold(path, failure, [](const std::string& p, std::string* reason) {
    return WriteIncidentFile(p, Pointers(g_IncidentArray), reason);
  });
}

void CProject::ReadScheduler()
{
  // Relative to the working directory, not the data directory. A malformed file is passed over
  // without a message, and m_nCCObsInterval keeps its value.
  const std::string path = "scheduler.dat";
  if (ReadSchedulerFile(path, &m_nCCObsInterval) == SchedulerReadResult::kNotOpened)
    ShowMessage(SchedulerOpenMessage(path));
}

bool CProject::WriteScheduler(std::string* failure)
{
  // The cycle files are not scenario files, so they skip KeepBeforeWriting and are simply
  // replaced.
  return WriteTold("scheduler.dat", failure, [this](const std::string& p, std::string* reason) {
    return WriteSchedulerFile(p, m_Cycle, reason);
  });
}

bool CProject::WriteModules(std::string* failure)
{
  return WriteTold("modules.dat", failure, [this](const std::string& p, std::string* reason) {
    return WriteModulesFile(p, m_nRunForesim1, m_nRunNearvet, m_nRunFarvet, m_nRunOD, reason);
  });
}

bool CProject::WriteOutputOption(std::string* failure)
{
  return WriteTold(DataPath("output_option.dat"), failure, [this](const std::string& p, std::string* reason) {
    return WriteOutputOptionFile(p, m_OutputOption[0], m_OutputOption[1], reason);
  });
}
