// The console's files written over on a full disk (a 64 KB file system of
// the test's own): each write fails, the file stays byte for byte, nothing
// of the attempt is left beside it, and the operator is told which file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CProject.h"
#include "CycleSettings.h"
#include "CyclesInput.h"
#include "DetectorData.h"
#include "DialogFixtures.h"
#include "DistributionScheme.h"
#include "GlobalArrays.h"
#include "LinkModLogic.h"
#include "ProjectFixtures.h"
#include "ScenarioFiles.h"
#include "SmallFileSystem.h"
#include "VMSLogic.h"
#include "ViewExports.h"

namespace fs = std::filesystem;
using fixtures::RecordingSinks;

namespace {

// Appended to "Cannot write " and a file's full path, this makes each message the tests expect, as
// in "Cannot write /…/run/estimate/vms.dat: No space left on device".
const char kNoSpace[] = ": No space left on device";

// 150 incidents as an editor leaves them (one of the file system's 16
// pages), and as the console writes them back (two pages: more than the
// original gives back when it is cut).
std::string HundredFiftyIncidents(bool asWritten)
{
  // The count line comes first, then one record per incident; only the spacing differs between the
  // editor's form and the console's, so a load with room turns the first into the second.
  std::string text = "150\n";
  for (int i = 0; i < 150; ++i)
    text += asWritten
                ? "     10        20  " + std::to_string(i) + ".0  " + std::to_string(i + 30) + ".0 0.5\n"
                : "10 20 " + std::to_string(i) + " " + std::to_string(i + 30) + " 0.5\n";
  return text;
}

// Read by every load along with the incidents; because the load writes vms.dat back as well, each
// full-disk case expects a second message naming it.
const char kTwoSigns[] = "2\n"
                         "      1     10     20     40     10   0.0  100.0 \n"
                         "      3     20     30    100      1   5.0  60.0 \n";

// A run directory on the small file system, made the working directory,
// with the small network loaded.
class FullDisk : public SmallFileSystemTest
{
protected:
  // When Outside() holds, SetUp stops here, and the tests and TearDown return at once too, so
  // nothing is undone that was never set up.
  void SetUp() override
  {
    SmallFileSystemTest::SetUp();
    if (Outside())
      return;
    for (const char* sub : {"estimate", "predict", "predict1"})
      fs::create_directories(Path("run") + "/" + sub);
    // Kept so TearDown can restore it; meanwhile the relative paths the tests use, like
    // "estimate/incident.dat", resolve inside the run directory.
    m_old = fs::current_path();
    fs::current_path(Path("run"));
    fixtures::SmallNetwork().WriteAllFiles();
    // Written while the disk still has room, before any case fills it.
    int cycle[kCycleEntries] = {60, 300, 600, 900, 1800, 120, 300, 3600, 300, 1800};
    ASSERT_TRUE(WriteSchedulerFile("scheduler.dat", cycle));
    // From here on the load's messages to the operator collect in sinks.messages, which the cases
    // compare line for line.
    sinks.Attach(g_Project);
  }
  void TearDown() override
  {
    if (Outside())
      return;
    // The project and the global lists outlive the test, so they are emptied before the working
    // directory is put back.
    RecordingSinks::Detach(g_Project);
    g_Project.ClearNetworkArrays();
    g_Project.m_bProjectLoaded = false;
    for (auto* list : {&g_VMSArray, &g_VMSArrayPredict, &g_VMSArrayPredict1})
      list->RemoveAll();
    g_IncidentArray.RemoveAll();
    g_LinkModArray.RemoveAll();
    fs::current_path(m_old);
  }

  bool LoadData()
  {
    // The real-time reader that the load leaves running is stopped at once; the result is the
    // load's alone.
    const bool ok = g_Project.LoadProjectAndWriteBack();
    g_Project.StopRealTimeReader();
    return ok;
  }
  // The messages name a file by its absolute path, so the expected text is built from the current
  // directory, which is the run directory.
  static std::string Full(const std::string& relative) { return (fs::current_path() / relative).string(); }
  // The names in a directory of the run, sorted.
  static std::vector<std::string> Names(const std::string& dir)
  {
    std::vector<std::string> names;
    // A file at the run directory's top has an empty parent path, which stands for ".". Sorting
    // makes the before and after listings comparable whatever order the directory yields.
    for (const auto& e : fs::directory_iterator(dir.empty() ? "." : dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  RecordingSinks sinks;

private:
  fs::path m_old;
};

TEST_F(FullDisk, LoadDataLeavesTheScenarioFilesWhole)
{
  if (Outside())
    return;
  struct Case
  {
    const char* name;
    std::string incidents;  // estimate/incident.dat
    std::vector<std::string> messages;
  };
  const std::string incidentFile = Full("estimate/incident.dat"), vmsFile = Full("estimate/vms.dat");
  const Case cases[] = {
      {"150 incidents",
       HundredFiftyIncidents(false),
       {"Cannot write " + incidentFile + kNoSpace, "Cannot write " + vmsFile + kNoSpace}},
      // The original of a malformed file cannot be kept either: it is not
      // written over, and no part of a copy is left.
      {"a malformed incident file",
       "2\n10 20 5 9 0.5\n20 30\n",
       {"estimate/incident.dat could not be read at line 3 (record 2 of 2), and it could not be kept as "
        "estimate/incident.dat.bad (No space left on device): it is left as it is, and 1 incidents read "
        "before the fault are loaded.",
        "Cannot write " + vmsFile + kNoSpace}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll("estimate/incident.dat", c.incidents);
    WriteAll("estimate/vms.dat", kTwoSigns);
    const std::vector<std::string> before = Names("estimate");
    // The inputs and the listing are made first, so only the console's write-back meets the full
    // disk.
    FillUp();
    sinks.messages.clear();
    // The load still succeeds: a failed write-back is told to the operator but does not fail it.
    ASSERT_TRUE(LoadData());
    EXPECT_EQ(sinks.messages, c.messages);
    EXPECT_EQ(ReadAll("estimate/incident.dat"), c.incidents);
    EXPECT_EQ(ReadAll("estimate/vms.dat"), kTwoSigns);
    // An unchanged listing shows that no temporary copy and no .bad copy was left beside the
    // files.
    EXPECT_EQ(Names("estimate"), before);
    // Room is given back before the next case writes its own inputs.
    FreeUp();
  }
  // With room again the write-back goes through.
  WriteAll("estimate/incident.dat", HundredFiftyIncidents(false));
  sinks.messages.clear();
  ASSERT_TRUE(LoadData());
  // front() is only evaluated when the expectation fails, that is, when there is at least one
  // message.
  EXPECT_TRUE(sinks.messages.empty()) << sinks.messages.front();
  EXPECT_EQ(g_IncidentArray.GetSize(), 150);
  // With room, the file is rewritten in the console's padded layout.
  EXPECT_EQ(ReadAll("estimate/incident.dat"), HundredFiftyIncidents(true));
}

TEST_F(FullDisk, TheDialogsAndCommandsLeaveTheirFilesWhole)
{
  if (Outside())
    return;
  ASSERT_TRUE(LoadData());
  dialogs::RecordingSender sender;
  dialogs::RecordingPrompts prompts;
  struct Case
  {
    const char* name;
    // Each is written with room and checked, then written over on the full disk.
    std::vector<std::string> files;         // written before the disk fills, then written over
    std::function<std::string()> write;     // the operator's messages, one per line
    std::function<std::string()> expected;  // called in the run directory
  };
  // Only call this inside a case: Full reads the current directory at that moment.
  const auto cannot = [](const std::string& file) { return "Cannot write " + Full(file) + kNoSpace; };
  const Case cases[] = {
      {"the VMS dialog's OK",
       {"predict1/vms.dat"},
       [&] {
         VMSEditor editor(sender, prompts);
         editor.ChooseForesim();
         editor.ChooseInstance(1);
         VMSControls c;
         if (!editor.Add(c))
           return std::string("not added");
         editor.WriteChangedLists();
         return std::string();
       },
       [&] { return cannot("predict1/vms.dat"); }},
      {"the cycles dialog's OK",
       {"scheduler.dat", "modules.dat"},
       [] {
         const std::optional<CyclesRefusal> refused = CommitCycles(g_Project, InitialCyclesSelection());
         // Only an error-kind refusal counts as the operator being told; anything else gives "no
         // error", which can never match.
         return refused && refused->kind == MessageKind::kError ? refused->message : std::string("no error");
       },
       [&] { return cannot("scheduler.dat") + "\n" + cannot("modules.dat"); }},
      {"the distribution dialog's OK",
       {"distribution.ini"},
       [] {
         std::string reason;
         if (WriteDistribution(kDistributionFile, DistributedPreset(), &reason))
           return std::string("written");
         return DistributionWriteMessage(kDistributionFile, reason);
       },
       [&] { return cannot("distribution.ini"); }},
      {"the link property dialog's OK",
       {"estimate/new_network.dat"},
       [&] {
         LinkModControls c;
         if (!AddLinkMod(c, prompts))
           return std::string("not added");
         WriteNewNetworkFileIn(".", prompts);
         return std::string();
       },
       [&] { return std::string(kNewNetworkInUseMessage) + "\n" + cannot("estimate/new_network.dat"); }},
      {"the scenario manager's copy",
       {"predict1/vms.dat", "predict1/S1/vms_a.dat"},
       [&] {
         ScenarioPlan plan;
         std::string message;
         // A plan that is not ready returns its own message, which fails the comparison instead of
         // passing in silence.
         if (PlanScenario({"S1", "vms_a", "N/A", "N/A", "N/A", "", "", "", "FORESIM1"}, plan, message) !=
             ScenarioPlanStatus::kReady)
           return message;
         CarryOutScenarioPlan(plan, ".", prompts);
         return std::string();
       },
       [] { return "Cannot copy predict1/vms.dat to predict1/S1/vms_a.dat" + std::string(kNoSpace); }},
      {"the strategy selection's copy",
       {"predict1/control.dat", "estimate/new_control.dat"},
       [&] {
         SelectStrategy({"control.dat"}, 0, ".", prompts);
         return std::string();
       },
       [&] { return std::string(kCopyFailedMessage) + "\n" + cannot("estimate/new_control.dat"); }},
      {"a link performance export",
       {"link.txt"},
       [] {
         std::string error;
         WriteExportFile("link.txt", "Link 10 ->20  120 mins\n", error);
         return error;
       },
       [&] { return cannot("link.txt"); }},
      {"output_option.dat",
       {"estimate/output_option.dat"},
       [] {
         std::string failure;
         g_Project.WriteOutputOption(&failure);
         return failure;
       },
       [&] { return cannot("estimate/output_option.dat"); }},
      // The detector module tells no one: it only returns false.
      {"DetectorData.dat",
       {"DetectorData.dat"},
       [] { return CDetectorDataModule().WriteDetectorData(".") ? std::string("written") : std::string(); },
       [] { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> before;
    for (const std::string& f : c.files) {
      // Makes directories such as predict1/S1 while there is still room.
      fs::create_directories(fs::path(f).parent_path().empty() ? "." : fs::path(f).parent_path());
      // Each original names its file, so a file written with the wrong contents shows up in the
      // failure text.
      before.push_back("the old " + f + "\n");
      WriteAll(f, before.back());
      // If the original itself did not fit, the later comparison would mean nothing, so the case
      // stops here.
      ASSERT_EQ(ReadAll(f), before.back()) << "no room for the original";
    }
    std::vector<std::vector<std::string>> listings;
    for (const std::string& f : c.files)
      listings.push_back(Names(fs::path(f).parent_path().string()));
    FillUp();
    prompts.Clear();
    // What the action returns comes first, followed by the prompts' messages joined with newlines;
    // when the action returns an empty string, only the prompts are left.
    std::string told = c.write();
    for (const std::string& m : prompts.messages)
      told += (told.empty() ? "" : "\n") + m;
    EXPECT_EQ(told, c.expected());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(ReadAll(c.files[i]), before[i]) << c.files[i];
      // The directory listing must also match the one taken before the disk filled, so nothing was
      // added beside the file.
      EXPECT_EQ(Names(fs::path(c.files[i]).parent_path().string()), listings[i]) << c.files[i];
    }
    // Each small file takes a page of the 16: the next case starts with
    // the room this one had.
    FreeUp();
    // The originals are removed, so the next case's files are the only ones it writes with room.
    for (const std::string& f : c.files)
      fs::remove(f);
  }
}

}  // namespace
