/*
 * Reads and writes the sign file and the incident file. Each reader opens the file and takes its
 * leading count through OpenCounted, then reads that many records field by field with the fields
 * readers. It appends each accepted record to the caller's vector and counts it in the result.
 * Fault keeps the line and record of the first fault, but every later fault overwrites the status.
 * Each writer builds the whole text first and hands it to ReplaceFileText, so the text can be
 * produced and checked without touching a file.
 */
#include "ScenarioObjects.h"

#include <algorithm>
#include <cstdio>

#include "FieldReaders.h"
#include "FileHandle.h"
#include "FileText.h"
#include "StringPrintf.h"

namespace {

// The line (1-based) of what was read last: the line of the read position,
// or the line before when a line end was the last character read.
int LineAt(std::FILE* f)
{
  const long pos = std::ftell(f);
  if (pos < 0)
    return 0;
  std::rewind(f);
  int line = 1;
  for (long i = 0; i + 1 < pos; ++i) {
    const int c = std::fgetc(f);
    if (c == EOF)
      break;
    line += c == '\n' ? 1 : 0;
  }
  // The read position is put back so that a reader can go on after a noted fault, as ReadVMSFile
  // does past a refused sign.
  std::fseek(f, pos, SEEK_SET);
  return line;
}

// Notes a fault of record (1-based) at the read position: the first one
// is kept.
void Fault(ScenarioReadResult& res, ScenarioReadStatus status, int record, std::FILE* f)
{
  res.status = status;
  if (res.line == 0) {
    res.line = LineAt(f);
    res.record = record;
  }
}

// Opens path for reading and reads its leading record count with next.
// Null when either fails, with res.status saying which; else the count is
// res.declared.
UniqueFile OpenCounted(const std::string& path, std::optional<int> (*next)(fields::CharSource),
                       ScenarioReadResult& res)
{
  UniqueFile f = OpenFile(path, "r");
  if (!f) {
    res.status = ScenarioReadStatus::kNotOpened;
    return nullptr;
  }
  // The count is read with the same reader as the records: signed for signs, unsigned for
  // incidents.
  std::optional<int> count = next(f.get());
  if (!count) {
    Fault(res, ScenarioReadStatus::kShort, 0, f.get());
    return nullptr;
  }
  res.declared = *count;
  return f;
}

}  // namespace

CVMS::CVMS(const CVMS& other)
{
  *this = other;
}

CVMS& CVMS::operator=(const CVMS& other)
{
  if (this == &other)
    return *this;
  m_nType = other.m_nType;
  m_nFromNode = other.m_nFromNode;
  m_nToNode = other.m_nToNode;
  m_nParam1 = other.m_nParam1;
  m_nParam2 = other.m_nParam2;
  m_dStart = other.m_dStart;
  m_dEnd = other.m_dEnd;
  m_nDetourCount = other.m_nDetourCount;
  // The count is clamped so that no copy reads past either table; a count of 150 copies 100 nodes,
  // while m_nDetourCount still holds 150. The rest is zeroed.
  int n = std::clamp(other.m_nDetourCount, 0, kVMSMaxDetourNodes);
  std::copy(other.m_nDetourNodes, other.m_nDetourNodes + n, m_nDetourNodes);
  std::fill(m_nDetourNodes + n, m_nDetourNodes + kVMSMaxDetourNodes, 0);
  return *this;
}

ScenarioReadResult ReadVMSFile(const std::string& path, std::vector<std::unique_ptr<CVMS>>& out)
{
  ScenarioReadResult res;
  UniqueFile f = OpenCounted(path, fields::NextSignedInt, res);
  if (!f)
    return res;
  std::FILE* in = f.get();
  if (res.declared < 0) {
    // A count below 0 announces no signs: the file is malformed, not empty.
    Fault(res, ScenarioReadStatus::kRefused, 0, in);
    return res;
  }
  for (int s = 0; s < res.declared; ++s) {
    auto sign = std::make_unique<CVMS>();
    // The five integers in the order they stand on a sign's line.
    int* ints[] = {&sign->m_nType, &sign->m_nFromNode, &sign->m_nToNode, &sign->m_nParam1, &sign->m_nParam2};
    for (int* v : ints) {
      std::optional<int> x = fields::NextSignedInt(in);
      if (!x) {
        Fault(res, ScenarioReadStatus::kShort, s + 1, in);
        return res;
      }
      *v = *x;
    }
    std::optional<double> start = fields::NextReal(in);
    // The end is read only when the start was, so one test covers both.
    std::optional<double> end = start ? fields::NextReal(in) : std::nullopt;
    if (!end) {
      Fault(res, ScenarioReadStatus::kShort, s + 1, in);
      return res;
    }
    sign->m_dStart = *start;
    sign->m_dEnd = *end;
    bool refused = false;
    // For a mandatory detour, the second parameter is the number of detour nodes on the next line.
    if (sign->m_nType == kVMSMandatoryDetour) {
      int n = sign->m_nParam2;
      // A count of 101 is refused and its 101 nodes are still read past; a negative count reads
      // none.
      refused = n < 0 || n > kVMSMaxDetourNodes;
      if (refused)
        Fault(res, ScenarioReadStatus::kRefused, s + 1, in);
      // A refused sign's nodes are still read past, so that the signs after
      // it are read from their own lines.
      for (int i = 0; i < n; ++i) {
        std::optional<int> node = fields::NextSignedInt(in);
        if (!node) {
          Fault(res, ScenarioReadStatus::kShort, s + 1, in);
          return res;
        }
        if (!refused)
          sign->m_nDetourNodes[i] = *node;
      }
      if (!refused)
        sign->m_nDetourCount = n;
    }
    // A refused sign is dropped here and freed with its unique_ptr. The status stays kRefused even
    // if later signs are read cleanly.
    if (refused)
      continue;
    out.push_back(std::move(sign));
    ++res.taken;
  }
  return res;
}

std::string VMSFileText(const std::vector<const CVMS*>& signs)
{
  // The count is the vector's size, so it always matches the records written.
  std::string out = StringPrintf("%d\n", static_cast<int>(signs.size()));
  for (const CVMS* v : signs) {
    // The node count is taken from the second parameter, not m_nDetourCount; a value of 120 is
    // written as 100, followed by 100 nodes.
    int param2 = v->m_nParam2;
    if (v->m_nType == kVMSMandatoryDetour)
      param2 = std::clamp(param2, 0, kVMSMaxDetourNodes);
    StringAppendF(out, "%7d%7d%7d%7d%7d   %2.1f  %2.1f \n", v->m_nType, v->m_nFromNode, v->m_nToNode,
                  v->m_nParam1, param2, v->m_dStart, v->m_dEnd);
    if (v->m_nType == kVMSMandatoryDetour) {
      for (int i = 0; i < param2; ++i)
        StringAppendF(out, "%7d", v->m_nDetourNodes[i]);
      // A type 2 sign always gets its node line, empty when the clamped count is 0.
      out += "\n";
    }
  }
  return out;
}

bool WriteVMSFile(const std::string& path, const std::vector<const CVMS*>& signs, std::string* reason)
{
  return ReplaceFileText(path, VMSFileText(signs), reason);
}

ScenarioReadResult ReadIncidentFile(const std::string& path, std::vector<std::unique_ptr<CIncident>>& out)
{
  ScenarioReadResult res;
  UniqueFile f = OpenCounted(path, fields::NextUnsignedInt, res);
  if (!f)
    return res;
  std::FILE* in = f.get();
  // A count of 0 or less reads no record and leaves the status kRead.
  for (int k = 0; k < res.declared; ++k) {
    std::optional<int> from = fields::NextUnsignedInt(in);
    std::optional<int> to = from ? fields::NextUnsignedInt(in) : std::nullopt;
    // Each field is read only when the one before it was, so one test covers all five.
    std::optional<double> start = to ? fields::NextReal(in) : std::nullopt;
    std::optional<double> end = start ? fields::NextReal(in) : std::nullopt;
    std::optional<double> severity = end ? fields::NextReal(in) : std::nullopt;
    if (!severity) {
      Fault(res, ScenarioReadStatus::kShort, k + 1, in);
      return res;
    }
    auto inc = std::make_unique<CIncident>();
    inc->m_nFromNode = *from;
    inc->m_nToNode = *to;
    // The reals are narrowed to float for the incident's fields.
    inc->m_fStart = static_cast<float>(*start);
    inc->m_fEnd = static_cast<float>(*end);
    inc->m_fSeverity = static_cast<float>(*severity);
    out.push_back(std::move(inc));
    ++res.taken;
  }
  return res;
}

std::string IncidentFileText(const std::vector<const CIncident*>& incidents)
{
  std::string out = StringPrintf("%d\n", static_cast<int>(incidents.size()));
  for (const CIncident* i : incidents)
    StringAppendF(out, "%7d   %7d  %2.1f  %2.1f %2.1f\n", i->m_nFromNode, i->m_nToNode, i->m_fStart,
                  i->m_fEnd, i->m_fSeverity);
  return out;
}

bool WriteIncidentFile(const std::string& path, const std::vector<const CIncident*>& incidents,
                       std::string* reason)
{
  return ReplaceFileText(path, IncidentFileText(incidents), reason);
}
