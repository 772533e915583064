// The scenario manager's copy plan and its refusals, the copies it makes,
// and the strategy selection's question, copies and takeover of the second
// prediction instance's signs.
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogFixtures.h"
#include "ScenarioFiles.h"
#include "TempFiles.h"

namespace fs = std::filesystem;
using dialogs::RecordingPrompts;

namespace {

std::vector<std::string> Row(std::string name, std::string vms, std::string incident, std::string workzone,
                             std::string pricing, std::string instance)
{
  // Cells five to seven are filled but never read by the plan; the instance sits in the ninth
  // cell.
  return {name, vms, incident, workzone, pricing, "unused", "unused", "unused", instance};
}

// "N/A" and empty cells make no copy; FORESIM1 maps to the folder predict1 and FORESIM0 to
// predict, and each copy goes from the instance folder's fixed file to the scenario folder under
// the cell's name plus ".dat".
TEST(ScenarioPlan, RowOfTheExample)
{
  ScenarioPlan plan;
  std::string message;
  ASSERT_EQ(PlanScenario(Row("S1", "vms_a", "N/A", "", "price", "FORESIM1"), plan, message),
            ScenarioPlanStatus::kReady);
  EXPECT_EQ(plan.folder, fs::path("predict1/S1"));
  EXPECT_EQ(plan.copies, (std::vector<FileCopy>{{"predict1/vms.dat", "predict1/S1/vms_a.dat"},
                                                {"predict1/pricing.dat", "predict1/S1/price.dat"}}));

  ASSERT_EQ(PlanScenario(Row("Rush hour", "a", "b", "c", "d", "FORESIM0"), plan, message),
            ScenarioPlanStatus::kReady);
  EXPECT_EQ(plan.copies, (std::vector<FileCopy>{{"predict/vms.dat", "predict/Rush hour/a.dat"},
                                                {"predict/incident.dat", "predict/Rush hour/b.dat"},
                                                {"predict/workzone.dat", "predict/Rush hour/c.dat"},
                                                {"predict/pricing.dat", "predict/Rush hour/d.dat"}}));
  // More cells than nine are fine.
  std::vector<std::string> wide = Row("S2", "N/A", "N/A", "N/A", "N/A", "FORESIM0");
  // A tenth cell is ignored.
  wide.push_back("extra");
  ASSERT_EQ(PlanScenario(wide, plan, message), ScenarioPlanStatus::kReady);
  // With all four cells "N/A" the plan is ready but copies nothing.
  EXPECT_TRUE(plan.copies.empty());
}

// Each refusal returns its status with the message set, and leaves the plan as it was.
TEST(ScenarioPlan, Refusals)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> cells;
    ScenarioPlanStatus status;
    std::string message;
  };
  // Rows with fewer than nine cells are refused whatever their content; the instance is checked
  // too, since an unknown or empty one gives kNoInstance rather than kRefused.
  const Case cases[] = {
      {"no instance", Row("S1", "a", "", "", "", "FORESIM2"), ScenarioPlanStatus::kNoInstance,
       kNoInstanceMessage},
      {"empty instance", Row("S1", "a", "", "", "", ""), ScenarioPlanStatus::kNoInstance, kNoInstanceMessage},
      {"eight cells",
       {"S1", "a", "", "", "", "", "", "FORESIM1"},
       ScenarioPlanStatus::kRefused,
       kTooFewColumnsMessage},
      {"empty scenario name", Row("", "a", "", "", "", "FORESIM1"), ScenarioPlanStatus::kRefused,
       "The scenario name \"\" cannot be used as a folder name."},
      {"scenario name .", Row(".", "a", "", "", "", "FORESIM1"), ScenarioPlanStatus::kRefused,
       "The scenario name \".\" cannot be used as a folder name."},
      {"scenario name ..", Row("..", "a", "", "", "", "FORESIM1"), ScenarioPlanStatus::kRefused,
       "The scenario name \"..\" cannot be used as a folder name."},
      {"scenario name with /", Row("../../etc", "a", "", "", "", "FORESIM1"), ScenarioPlanStatus::kRefused,
       "The scenario name \"../../etc\" cannot be used as a folder name."},
      {"scenario name with \\", Row("a\\b", "a", "", "", "", "FORESIM1"), ScenarioPlanStatus::kRefused,
       "The scenario name \"a\\b\" cannot be used as a folder name."},
      {"file name ..", Row("S1", "..", "", "", "", "FORESIM1"), ScenarioPlanStatus::kRefused,
       "The file name \"..\" cannot be used."},
      {"file name with /", Row("S1", "a", "", "x/y", "", "FORESIM0"), ScenarioPlanStatus::kRefused,
       "The file name \"x/y\" cannot be used."},
      {"file name .", Row("S1", "N/A", "N/A", "N/A", ".", "FORESIM0"), ScenarioPlanStatus::kRefused,
       "The file name \".\" cannot be used."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScenarioPlan plan;
    // The folder is preset so a refusal can be seen not to have written into the plan.
    plan.folder = "untouched";
    std::string message;
    EXPECT_EQ(PlanScenario(k.cells, plan, message), k.status);
    EXPECT_EQ(message, k.message);
    EXPECT_EQ(plan.folder, fs::path("untouched"));
  }
}

// Plan paths are relative and resolved against the base folder passed in; a failure is reported
// through the prompts and makes the call return false.
TEST(ScenarioPlan, CopiesAndTheirFailures)
{
  TempDir run;
  fs::create_directories(run.dir / "predict1");
  WriteAll(run.File("predict1/vms.dat"), "1\nsigns\n");
  WriteAll(run.File("predict1/pricing.dat"), "prices\n");
  RecordingPrompts prompts;
  ScenarioPlan plan;
  std::string message;
  ASSERT_EQ(PlanScenario(Row("S1", "vms_a", "N/A", "", "price", "FORESIM1"), plan, message),
            ScenarioPlanStatus::kReady);
  ASSERT_TRUE(CarryOutScenarioPlan(plan, run.dir, prompts));
  EXPECT_EQ(ReadAll(run.File("predict1/S1/vms_a.dat")), "1\nsigns\n");
  EXPECT_EQ(ReadAll(run.File("predict1/S1/price.dat")), "prices\n");
  // Exactly two entries: no other file is created in the scenario folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(run.dir / "predict1/S1"), fs::directory_iterator()), 2);
  // Again over the existing folder and files: overwritten.
  WriteAll(run.File("predict1/vms.dat"), "0\n");
  // A second run over an existing folder replaces the files' content without asking.
  ASSERT_TRUE(CarryOutScenarioPlan(plan, run.dir, prompts));
  EXPECT_EQ(ReadAll(run.File("predict1/S1/vms_a.dat")), "0\n");
  EXPECT_TRUE(prompts.messages.empty());

  // A missing source is reported; the other copies are made.
  ASSERT_EQ(PlanScenario(Row("S2", "v", "i", "N/A", "p", "FORESIM1"), plan, message),
            ScenarioPlanStatus::kReady);
  // incident.dat does not exist in predict1, so that copy fails with the relative paths and the
  // system's reason, while the copies after it are still made.
  EXPECT_FALSE(CarryOutScenarioPlan(plan, run.dir, prompts));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0],
            "Cannot copy predict1/incident.dat to predict1/S2/i.dat: No such file or directory");
  EXPECT_TRUE(fs::exists(run.dir / "predict1/S2/v.dat"));
  EXPECT_TRUE(fs::exists(run.dir / "predict1/S2/p.dat"));

  // A folder that cannot be made is reported and nothing is copied.
  WriteAll(run.File("predict1/S3"), "a file in the way");
  ASSERT_EQ(PlanScenario(Row("S3", "v", "N/A", "N/A", "N/A", "FORESIM1"), plan, message),
            ScenarioPlanStatus::kReady);
  // Earlier messages are dropped so the size check counts only this failure.
  prompts.Clear();
  EXPECT_FALSE(CarryOutScenarioPlan(plan, run.dir, prompts));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].rfind("Cannot create the folder predict1/S3: ", 0), 0u)
      << prompts.messages[0];
}

// predict1 holds three of the five strategy files with contents naming their source, estimate
// starts empty, predict1's sign list has one type-2 sign with two detour nodes and the current
// list one type-1 sign, so a takeover is visible in the current list.
class StrategySelection : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fs::create_directories(run.dir / "predict1");
    fs::create_directories(run.dir / "estimate");
    for (const char* name : {"incident.dat", "control.dat", "vms.dat"})
      WriteAll((run.dir / "predict1" / name).string(), std::string("from predict1: ") + name);
    auto sign = std::make_unique<CVMS>();
    sign->m_nType = 2;
    sign->m_nFromNode = 10;
    sign->m_nToNode = 20;
    sign->m_nParam1 = 100;
    sign->m_nParam2 = 2;
    sign->m_nDetourCount = 2;
    sign->m_nDetourNodes[0] = 20;
    sign->m_nDetourNodes[1] = 30;
    g_VMSArrayPredict1.Add(std::move(sign));
    auto old = std::make_unique<CVMS>();
    old->m_nType = 1;
    g_VMSArray.Add(std::move(old));
  }
  // The sign lists are global and outlive a test, so both are emptied before the next one.
  void TearDown() override
  {
    g_VMSArray.RemoveAll();
    g_VMSArrayPredict1.RemoveAll();
  }
  std::string Estimate(const char* name) const { return ReadAll((run.dir / "estimate" / name).string()); }

  TempDir run;
  RecordingPrompts prompts;
};

// For instance index 0 the question names FORESIM1, and the chosen names are joined with single
// spaces.
TEST_F(StrategySelection, QuestionText)
{
  EXPECT_EQ(StrategyFileNames(), (std::vector<std::string>{"incident.dat", "control.dat", "vms.dat",
                                                           "workzone.dat", "TrafficFlowModel.dat"}));
  EXPECT_EQ(StrategyQuestion({"incident.dat", "vms.dat"}, 0),
            "Are you selecting incident.dat vms.dat in FORESIM1");
}

// With no answers queued the recorded prompt answers yes; each chosen file is copied to estimate
// as new_ plus its name with one info line per copy, and the current sign list becomes a copy of
// predict1's signs with the same fields.
TEST_F(StrategySelection, YesCopiesAndTakesOverTheSigns)
{
  EXPECT_EQ(SelectStrategy({"control.dat", "vms.dat"}, 0, run.dir, prompts), StrategyResult::kDone);
  EXPECT_EQ(prompts.questions,
            (std::vector<std::string>{"Are you selecting control.dat vms.dat in FORESIM1"}));
  EXPECT_EQ(Estimate("new_control.dat"), "from predict1: control.dat");
  EXPECT_EQ(Estimate("new_vms.dat"), "from predict1: vms.dat");
  EXPECT_EQ(prompts.infos, (std::vector<std::string>{
                               "Copy predict1/control.dat to estimate/new_control.dat successfully",
                               "Copy predict1/vms.dat to estimate/new_vms.dat successfully",
                           }));
  EXPECT_TRUE(prompts.messages.empty());
  ASSERT_EQ(g_VMSArray.GetSize(), 1);
  EXPECT_NE(g_VMSArray[0], g_VMSArrayPredict1[0]);  // a copy
  EXPECT_EQ(g_VMSArray[0]->m_nType, 2);
  EXPECT_EQ(g_VMSArray[0]->m_nDetourCount, 2);
  EXPECT_EQ(g_VMSArray[0]->m_nDetourNodes[1], 30);
}

TEST_F(StrategySelection, NoAndNothingSelectedCopyNothing)
{
  // Answers are taken in order: no, no, then yes.
  prompts.answers = {false, false, true};
  EXPECT_EQ(SelectStrategy({"vms.dat"}, 0, run.dir, prompts), StrategyResult::kDeclined);
  // Nothing selected still asks, with no names in the question.
  EXPECT_EQ(SelectStrategy({}, 0, run.dir, prompts), StrategyResult::kDeclined);
  // Accepting an empty selection returns kDone, yet estimate stays empty and the old type-1 sign
  // stays.
  EXPECT_EQ(SelectStrategy({}, 0, run.dir, prompts), StrategyResult::kDone);
  EXPECT_EQ(prompts.questions,
            (std::vector<std::string>{"Are you selecting vms.dat in FORESIM1",
                                      "Are you selecting in FORESIM1", "Are you selecting in FORESIM1"}));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(fs::is_empty(run.dir / "estimate"));
  EXPECT_EQ(g_VMSArray[0]->m_nType, 1);
}

// Files are copied in the order given; the first missing source stops the run with kStopped,
// earlier copies stay, later ones are not made, and the signs are not taken over even though
// vms.dat was chosen.
TEST_F(StrategySelection, MissingSourceStopsAndKeepsEarlierCopies)
{
  EXPECT_EQ(SelectStrategy({"incident.dat", "workzone.dat", "vms.dat"}, 0, run.dir, prompts),
            StrategyResult::kStopped);
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{
                "Source file predict1/workzone.dat cannot be found. Please check your selection."}));
  EXPECT_EQ(Estimate("new_incident.dat"), "from predict1: incident.dat");
  EXPECT_FALSE(fs::exists(run.dir / "estimate/new_vms.dat"));
  EXPECT_EQ(g_VMSArray[0]->m_nType, 1);
}

TEST_F(StrategySelection, FailedCopyGoesOnWithTheNext)
{
  fs::remove_all(run.dir / "estimate");
  // A regular file where the estimate folder was makes every write fail with "Not a directory".
  WriteAll(run.File("estimate"), "a file where the folder was");
  // Unlike a missing source, a failed write does not stop the run: each file is tried, each
  // failure gets its own message, no success line is recorded, and the result is still kDone.
  EXPECT_EQ(SelectStrategy({"incident.dat", "control.dat"}, 0, run.dir, prompts), StrategyResult::kDone);
  // Each failure names the file that could not be written.
  const std::string estimate = run.File("estimate");
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{
                "Copy failed.\nCannot write " + estimate + "/new_incident.dat: Not a directory",
                "Copy failed.\nCannot write " + estimate + "/new_control.dat: Not a directory"}));
  EXPECT_TRUE(prompts.infos.empty());
}

}  // namespace
