// The main frame's decisions: the machine sum of distribution.ini, the hour
// steps of the chart window, the state commands, the splitter layouts,
// Plots, and the state-only bring-up steps.
#include <gtest/gtest.h>

#include "Commands.h"
#include "DistributionScheme.h"
#include "FrameLogic.h"
#include "NetworkViewModel.h"
#include "ResultStores.h"
#include "TempFiles.h"

#include <vector>

namespace {

TEST(MachineSum, FromDistributionIni)
{
  TempDir dir;
  EXPECT_EQ(ReadMachineSum(dir.File("missing.ini")), -9);

  struct Case
  {
    const char* name;
    const char* text;
    int sum;
  };
  // The sum adds the nine keys of the [VORLANTISQ] section, and each missing key adds -1. For
  // example, foresim=2 and nowsim=3 with the other seven keys absent gives 5 - 7 = -2. Only the
  // sum is compared, so values that cancel out also give 0.
  const Case cases[] = {
      {"every module here",
       "[VORLANTISQ]\nforesim=0\nnowsim=0\nnearvet=0\nfarvet=0\nmanagement=0\n"
       "tallyhouse=0\node=0\nodp=0\nforesim1=0\n",
       0},
      {"sums to 0 without all being 0",
       "[VORLANTISQ]\nforesim=-1\nnowsim=1\nnearvet=0\nfarvet=0\n"
       "management=0\ntallyhouse=0\node=0\nodp=0\nforesim1=0\n",
       0},
      {"missing keys count -1", "[VORLANTISQ]\nforesim=2\nnowsim=3\n", 5 - 7},
      {"another section counts nothing", "[OTHER]\nforesim=0\n", -9},
  };
  for (const Case& c : cases) {
    WriteAll(dir.File("distribution.ini"), c.text);
    EXPECT_EQ(ReadMachineSum(dir.File("distribution.ini")), c.sum) << c.name;
  }
  // The order used for the sum begins with the foresim row and ends with the foresim1 row of the
  // row table.
  EXPECT_EQ(DistributionRowTable()[MachineSumOrder().front()].key, std::string("foresim"));
  EXPECT_EQ(DistributionRowTable()[MachineSumOrder().back()].key, std::string("foresim1"));
}

// The frame's commands that change only state, from a running system
// (kStateStarted) showing minutes 7, 8 and 9, with the chart window at the
// case's start and end.
TEST(FrameCommands, StateCommandsAndWhatTheyDrawAgain)
{
  struct Case
  {
    const char* name;
    int id;
    int start, end;        // chart window before
    bool handled;          // a state command
    FrameRepaint repaint;  // {network views, estimation view, clock view}
    int startAfter, endAfter;
    BringUpState state;
    int minutes[3];  // estimation view, prediction views 0 and 1
    bool clocksCleared;
  };
  const BringUpState run = kStateStarted;  // a running system
  // An hour step shifts both ends by 60 and redraws only the clock view. When the step is refused,
  // the window stays and nothing is redrawn. Rewind zeroes the minutes of both prediction views,
  // keeps the estimation view's minute and clears both clock records. Show RT Data puts the passed
  // minute, 420, on the estimation view. A command that is not a state command returns no value at
  // all.
  const Case cases[] = {
      {"advance", kCmdAdvanceClock, 0, 120, true, {false, false, true}, 60, 180, run, {7, 8, 9}, false},
      {"advance at the day's end", kCmdAdvanceClock, 1320, 1440, true, {}, 1320, 1440, run, {7, 8, 9}, false},
      {"bring back", kCmdBringBackClock, 60, 180, true, {false, false, true}, 0, 120, run, {7, 8, 9}, false},
      {"bring back before 1:00", kCmdBringBackClock, 30, 150, true, {}, 30, 150, run, {7, 8, 9}, false},
      {"pause",
       kCmdPauseSimulation,
       0,
       120,
       true,
       {true, false, false},
       0,
       120,
       kStatePaused,
       {7, 8, 9},
       false},
      {"rewind", kCmdRewindSimulation, 0, 120, true, {true, false, true}, 0, 120, run, {7, 0, 0}, true},
      {"show RT data", kCmdShowRTData, 0, 120, true, {false, true, false}, 0, 120, run, {420, 8, 9}, false},
      {"not a state command", kCmdPlots, 0, 120, false, {}, 0, 120, run, {7, 8, 9}, false},
      {"a view command", kCmdZoomIn, 0, 120, false, {}, 0, 120, run, {7, 8, 9}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkViewModel est{ViewRole{kViewCurrentCondition, 0}};
    NetworkViewModel p0{ViewRole{kViewPrediction0, 1}};
    NetworkViewModel p1{ViewRole{kViewPrediction1, 3}};
    est.m_nMinute = 7;
    p0.m_nMinute = 8;
    p1.m_nMinute = 9;
    // The chart window bounds are globals, so each case sets them before applying its command.
    g_ChartWindowStart = c.start;
    g_ChartWindowEnd = c.end;
    // These clock fields are set to nonzero values so that the clearing done by rewind can be
    // seen, and so that any other command can be seen to leave them alone.
    g_EstimationClock.nHour = 3;
    g_PredictionClock.nWindowEnd = 50;
    StateOnlyBringUp bringUp(run);
    const std::optional<FrameRepaint> repaint = ApplyFrameCommand(c.id, bringUp, {&est, &p0, &p1}, 420);
    ASSERT_EQ(repaint.has_value(), c.handled);
    if (repaint) {
      EXPECT_EQ(*repaint, c.repaint);
    }
    EXPECT_EQ(g_ChartWindowStart.load(), c.startAfter);
    EXPECT_EQ(g_ChartWindowEnd.load(), c.endAfter);
    EXPECT_EQ(bringUp.State(), c.state);
    EXPECT_EQ(est.m_nMinute, c.minutes[0]);
    EXPECT_EQ(p0.m_nMinute, c.minutes[1]);
    EXPECT_EQ(p1.m_nMinute, c.minutes[2]);
    EXPECT_EQ(g_EstimationClock.nHour, c.clocksCleared ? 0 : 3);
    EXPECT_EQ(g_PredictionClock.nWindowEnd, c.clocksCleared ? 0 : 50);
  }
  // Show RT Data without an estimation view changes nothing.
  StateOnlyBringUp bringUp(kStateStarted);
  // With no views in the set, the command still counts as handled but returns a repaint with every
  // flag false.
  EXPECT_EQ(ApplyFrameCommand(kCmdShowRTData, bringUp, ViewSet{}, 420), FrameRepaint{});
  // The globals are set back to their defaults so that later tests start from the same window and
  // clocks.
  g_ChartWindowStart = 0;
  g_ChartWindowEnd = 120;
  g_EstimationClock = ClockRecord{};
  g_PredictionClock = ClockRecord{};
}

TEST(ChartWindow, HourSteps)
{
  int s = 0, e = 120;
  // Advancing is refused once the end has reached 1440. Bringing back is refused while the start
  // is below 60, so a start of 59 stays where it is.
  EXPECT_TRUE(AdvanceChartWindow(s, e));
  EXPECT_EQ(s, 60);
  EXPECT_EQ(e, 180);
  s = 1320, e = 1440;
  EXPECT_FALSE(AdvanceChartWindow(s, e));  // the end is at 1440
  EXPECT_EQ(s, 1320);
  s = 59, e = 179;
  EXPECT_FALSE(BringBackChartWindow(s, e));  // the start is below 60
  s = 60, e = 180;
  EXPECT_TRUE(BringBackChartWindow(s, e));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 120);
}

TEST(SplitterLayouts, PredictionLayoutsInTurn)
{
  // Layout 2 gives the first pane a third of the height, 300 of 900. NextPredictionLayout cycles
  // through the layouts 0, 1, 2 and then back to 0.
  EXPECT_EQ(PredictionLayoutSizes(0, 900), (PaneSizes{900, 0}));
  EXPECT_EQ(PredictionLayoutSizes(1, 900), (PaneSizes{0, 900}));
  EXPECT_EQ(PredictionLayoutSizes(2, 900), (PaneSizes{300, 0}));
  EXPECT_EQ(NextPredictionLayout(0), 1);
  EXPECT_EQ(NextPredictionLayout(1), 2);
  EXPECT_EQ(NextPredictionLayout(2), 0);
  EXPECT_EQ(OutputViewSizes(true, 800), (PaneSizes{800, 0}));
  EXPECT_EQ(OutputViewSizes(false, 800), (PaneSizes{600, 53}));
  EXPECT_EQ(ComponentViewSizes(true, 1600), (PaneSizes{1300, 200}));
  EXPECT_EQ(ComponentViewSizes(false, 1600), (PaneSizes{1600, 0}));
}

TEST(Plots, CreateThenHideAndShowInTurn)
{
  // When the window does not exist yet, the step is Create and the flag becomes not hidden. After
  // that, each call flips the flag and returns Hide or Show to match the new value.
  bool hidden = true;
  EXPECT_EQ(PlotsAction(false, hidden), PlotsStep::Create);
  EXPECT_FALSE(hidden);
  EXPECT_EQ(PlotsAction(true, hidden), PlotsStep::Hide);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(PlotsAction(true, hidden), PlotsStep::Show);
  EXPECT_FALSE(hidden);
}

TEST(StateOnlyBringUp, MovesTheStateAsTheStepsDo)
{
  // Each step, from the state that offers it, reports at once, exactly
  // once, and leaves the state it reached.
  using Step = void (StateOnlyBringUp::*)(BringUpDone);
  struct Case
  {
    const char* name;
    Step step;
    BringUpState before, after;
  };
  // The connection step jumps from the naming service state straight to the server modules state,
  // and run goes from checked settings to started. Start and the CORBA server step report their
  // completion but leave the state unchanged.
  const Case cases[] = {
      {"check settings", &StateOnlyBringUp::CheckSystemSettings, kStateNothing, kStateSettingsChecked},
      {"naming service", &StateOnlyBringUp::ActivateNamingService, kStateSettingsChecked,
       kStateNamingService},
      {"client modules", &StateOnlyBringUp::ActivateClientModules, kStateNamingService, kStateClientModules},
      {"server modules", &StateOnlyBringUp::ActivateServerModules, kStateClientModules, kStateServerModules},
      {"setup and start", &StateOnlyBringUp::SetupCorbaAndStart, kStateServerModules, kStateStarted},
      {"close", &StateOnlyBringUp::CloseComponents, kStateStarted, kStateClosed},
      {"start keeps the state", &StateOnlyBringUp::StartSystem, kStateServerModules, kStateServerModules},
      {"CORBA server keeps the state", &StateOnlyBringUp::ActivateCorbaServer, kStateNothing, kStateNothing},
      {"connection", &StateOnlyBringUp::EstablishCorbaConnection, kStateNamingService, kStateServerModules},
      {"run", &StateOnlyBringUp::RunSystem, kStateSettingsChecked, kStateStarted},
  };
  for (const Case& c : cases) {
    StateOnlyBringUp b(c.before);
    int reports = 0;
    (b.*c.step)([&] { ++reports; });
    EXPECT_EQ(reports, 1) << c.name;
    EXPECT_EQ(b.State(), c.after) << c.name;
  }
  // Pause and frame destruction take no callback and move the state directly.
  StateOnlyBringUp b(kStateStarted);
  b.PauseSimulation();
  EXPECT_EQ(b.State(), kStatePaused);
  b.OnFrameDestroy();
  EXPECT_EQ(b.State(), kStateClosed);
}

}  // namespace
