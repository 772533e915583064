// The console's CORBA side against the whole system, headless: a run
// directory made by vlq_make_rundir, the project loaded from it, the naming
// service, the record store, Management and every module started from the
// run directory's batch files by the console's launcher, the bring-up steps,
// a few cycles of results in the stores, and Close Components leaving none
// of the run's processes behind; a console slower than the cycles that still
// takes every cycle's records, and a module that never starts named in the
// failed Initialize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "BringUp.h"
#include "BringUpRecorder.h"
#include "CProcessList.h"
#include "CloseDown.h"
#include "HRTime.h"
#include "HandlerFixtures.h"
#include "LaunchedProcesses.h"
#include "QELM_GUI_i.h"
#include "ServantBringUp.h"
#include "StandInGuiThread.h"
#include "SystemFixtures.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using K = QELM::Tallyhouse;
using namespace system_test;

namespace {

// The window side of the console, reduced to what the test reads: each
// line with the current minute when it was logged, appended to debug.log as
// the control panel's DebugLog does, the three views' minutes, and the
// prediction stage shown after each prediction. Each repaint of the charts
// takes repaintMs.
struct ConsoleDisplay : IResultDisplay
{
  struct Line
  {
    std::string text;
    int minute;
  };
  std::vector<Line> lines;
  int minutes[3] = {0, 0, 0};
  std::vector<int> stages;
  int repaintMs = 0;

  void DebugLog(const std::string& text, bool) override
  {
    lines.push_back({text, g_CurrentMinute.load()});
    std::ofstream("debug.log", std::ios::app) << "\n" << text;
    if (text == "Finished updating display from FORESIM.")
      stages.push_back(g_PredictionClock.nWindowStart);
  }
  int ViewMinute(int view) const override { return minutes[view]; }
  void SetViewMinute(int view, int minute) override { minutes[view] = minute; }
  void InvalidateViews() override {}
  void InvalidatePredictionView(int) override {}
  void RefreshPreviews() override { std::this_thread::sleep_for(std::chrono::milliseconds(repaintMs)); }

  int Count(const std::string& prefix) const
  {
    int n = 0;
    for (const Line& l : lines)
      n += l.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // The minute of the last line that begins with prefix, or -1.
  int LastMinute(const std::string& prefix) const
  {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->text.rfind(prefix, 0) == 0)
        return it->minute;
    return -1;
  }
  // The minutes current at the lines that begin with prefix, in order.
  std::vector<int> Minutes(const std::string& prefix) const
  {
    std::vector<int> out;
    for (const Line& l : lines)
      if (l.text.rfind(prefix, 0) == 0)
        out.push_back(l.minute);
    return out;
  }
};

// The number a program's log gives each cycle, in order: in every line
// that holds key, the number right after the text after that follows it.
std::vector<int> NumbersInLog(const std::string& file, const std::string& key, const std::string& after)
{
  std::vector<int> out;
  const std::string log = ReadFile(file);
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    const std::size_t end = log.find('\n', at);
    const std::size_t number = log.find(after, at);
    if (number < end)
      out.push_back(std::atoi(log.c_str() + number + after.size()));
  }
  return out;
}

// Rewrites a file of the run directory: the first occurrence of from
// becomes to.
void EditRunFile(const std::string& file, const std::string& from, const std::string& to)
{
  std::string text = ReadFile(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, from.size(), to);
  ASSERT_TRUE(WriteFile(file, text));
}

class SystemEndToEnd : public SystemRun
{
protected:
  SystemEndToEnd() : SystemRun(3, 2) {}

  void TearDown() override
  {
    if (!old.empty())
      gui.StopIfRunning();
    SystemRun::TearDown();
    handler_test::ResetWorld(0);
  }

  std::string Logs() { return system_test::Logs(run); }

  // Loads the project and takes the File menu's steps up to Setup CORBA
  // and Start, once every program but the ones whose log is named in
  // notStarted is ready; Setup CORBA and Start ends with the result given.
  void BringUp(const std::vector<std::string>& notStarted = {},
               BringUpSequence::Result setup = BringUpSequence::Result::kDone)
  {
    g_Project.SetSinks(nullptr, &output, [](int) {});
    ASSERT_TRUE(g_Project.LoadProjectAndWriteBack()) << output.FirstBox();
    gui.Target().SetDisplay(&display, window.Poster());
    platform = std::make_unique<PlatformBringUp>(&output, run);
    corba = std::make_unique<ServantBringUp>(gui,
                                             std::vector<std::string>{"-ORBendPoint", "giop:tcp:127.0.0.1:"});
    BringUpSequence::Options options;
    options.runDir = run;
    bringUp = std::make_unique<BringUpSequence>(*platform, *corba, output, options);
    ASSERT_EQ(bringUp->CheckSystemSettings(nullptr), BringUpSequence::Result::kDone);
    ASSERT_EQ(bringUp->ActivateNamingService(), BringUpSequence::Result::kDone);
    ASSERT_TRUE(WaitUntil([&] { return PortAnswers(port); }, std::chrono::seconds(30)))
        << ReadFile(run + "/Naming_Service.log");
    ASSERT_EQ(bringUp->MachineSum(), 0);
    ASSERT_EQ(bringUp->ActivateServerModules(), BringUpSequence::Result::kDone);
    ASSERT_TRUE(WaitUntil([&] { return AllProgramsReady(run, notStarted); }, std::chrono::seconds(60)))
        << Logs();
    ASSERT_EQ(bringUp->SetupCorbaAndStart(), setup) << output.FirstBox() << "\n" << Logs();
  }

  // The number of the console's lines that begin with prefix.
  int Count(const char* prefix)
  {
    int n = 0;
    window.Run([&] { n = display.Count(prefix); });
    return n;
  }

  // Stops the cycles (the test dialog's Stop) and waits until the console
  // has applied everything they sent.
  void StopCycles()
  {
    ASSERT_EQ(gui.VQSystemController::Stop(), 0) << gui.GetLastError();
    window.WaitUntilQuiet();
  }

  // Declared before the servant, which uses them until TearDown stops it.
  RecordingBringUpOutput output;
  ConsoleDisplay display;
  GuiThread window;
  QELM_GUI_i gui;
  std::unique_ptr<PlatformBringUp> platform;
  std::unique_ptr<ServantBringUp> corba;
  std::unique_ptr<BringUpSequence> bringUp;
};

TEST_F(SystemEndToEnd, BringUpResultsAndCloseDown)
{
  // ---- the File menu's steps
  ASSERT_NO_FATAL_FAILURE(BringUp());
  const int links = g_LineArray.GetSize();
  ASSERT_EQ(links, 14);
  EXPECT_EQ(bringUp->State(), kStateStarted);
  EXPECT_TRUE(output.boxes.empty());

  // ---- a few cycles
  ASSERT_TRUE(WaitUntil([&] { return Count("Finished updating display from FARVET.") >= 3; },
                        std::chrono::seconds(180)))
      << Logs();
  // The cycles stopped (the test dialog's Stop), nothing more arrives.
  ASSERT_NO_FATAL_FAILURE(StopCycles());

  // ---- the stores hold what the modules sent last
  auto fetch = [&](K::DBKIDEnum kind) {
    PlainRecord r;
    std::string why;
    EXPECT_TRUE(gui.FetchLatest(kind, r, why)) << why;
    return r;
  };
  const PlainRecord stat = fetch(K::GUIRTSTATDATA), rt = fetch(K::GUIRTLINKDATA);
  const PlainRecord plink = fetch(K::GUIPLINKDATA), pstat = fetch(K::GUIPSTATDATA);
  const PlainRecord plink1 = fetch(K::GUIPLINKDATA_1), pstat1 = fetch(K::GUIPSTATDATA_1);
  const PlainRecord cca = fetch(K::CCA_CORRECTION), ccb = fetch(K::CCB_UPDATED_SPEED),
                    st = fetch(K::GUISTLINKDATA);
  using R = qelm_layout::RTLink;
  using RStat = qelm_layout::RTStat;
  using P = qelm_layout::PredLink;
  using PStat = qelm_layout::PredStat;
  using C = qelm_layout::Consistency;
  using ST = qelm_layout::STLink;
  window.Run([&] {
    int m = -1;
    ASSERT_TRUE(MinuteOfTime(stat.F[RStat::kTimeNow][0], m));
    EXPECT_EQ(display.minutes[IResultDisplay::kEstimationView], m);
    EXPECT_EQ(display.LastMinute("NOWSIM Time:"), m);
    EXPECT_EQ(g_NetStats[kSourceEstimate][m].numcars, stat.L[RStat::kNumCars][0]);
    EXPECT_DOUBLE_EQ(g_NetStats[kSourceEstimate][m].AvgSpeed, stat.F[RStat::kAvgSpeed][0]);
    for (int i = 0; i < links; ++i) {
      EXPECT_DOUBLE_EQ(g_LineArray[i]->Series(kMeasureDensity, kSourceEstimate, m), rt.F[R::kDensity][i])
          << i;
      EXPECT_DOUBLE_EQ(g_LineArray[i]->Series(kMeasureSpeed, kSourceEstimate, m), rt.F[R::kSpeed][i]) << i;
      EXPECT_DOUBLE_EQ(g_LineArray[i]->Series(kMeasureQueue, kSourceEstimate, m), rt.F[R::kQueue][i] * 100.0)
          << i;
      EXPECT_DOUBLE_EQ(g_LineArray[i]->Series(kMeasureFlow, kSourceEstimate, m), rt.F[R::kFlow][i]) << i;
    }
    const int zones = rt.L[R::kZones][0];
    EXPECT_EQ(g_Project.m_ODSize, zones);
    for (int i = 0; i < zones; ++i)
      for (int j = 0; j < zones; ++j)
        EXPECT_DOUBLE_EQ(g_Project.ODEntry(m / 5, i, j), rt.F[R::kOD][j * zones + i]);

    // The predictions, each at its own stage.
    const struct
    {
      const PlainRecord& links;
      const PlainRecord& stat;
      int source;
    } predictions[] = {{plink, pstat, kSourcePredict0}, {plink1, pstat1, kSourcePredict1}};
    for (const auto& p : predictions) {
      const int S = static_cast<int>(p.stat.F[PStat::kStageStart][0]);
      const int L = static_cast<int>(p.stat.F[PStat::kStageLength][0]);
      ASSERT_GT(L, 0);
      for (int t = 0; t < L; ++t)
        for (int i = 0; i < links; ++i) {
          const std::size_t at = static_cast<std::size_t>(t) * links + i;
          EXPECT_DOUBLE_EQ(g_LineArray[i]->Series(kMeasureSpeed, p.source, S + t), p.links.F[P::kSpeed][at]);
          EXPECT_DOUBLE_EQ(g_LineArray[i]->Series(kMeasureDensity, p.source, S + t),
                           p.links.F[P::kDensity][at]);
        }
    }

    // FARVET and NEARVET at the minute current when they ended.
    const int mf = display.LastMinute("FARVET ended.");
    const int mn = display.LastMinute("NEARVET ended.");
    EXPECT_DOUBLE_EQ(g_FarvetPerMinute[mf], cca.F[C::kValue][0]);
    EXPECT_DOUBLE_EQ(g_NearvetPerMinute[mn], ccb.F[C::kValue][0]);
    ASSERT_GT(st.L[ST::kObserved][0], 0);
    for (int j = 0; j < st.L[ST::kObserved][0]; ++j) {
      const int link = st.L[ST::kLinkNumbers][j] - 1;
      EXPECT_DOUBLE_EQ(g_LineArray[link]->Series(kMeasureSpeed, kSourceObserved, mn), st.F[ST::kSpeed][j]);
      EXPECT_DOUBLE_EQ(g_LineArray[link]->Series(kMeasureFlow, kSourceObserved, mn), st.F[ST::kFlow][j]);
    }

    // The paths of both instances, as their files hold them.
    LockedPathLists paths = g_PredictedPaths.Lock();
    for (int k = 0; k < 2; ++k) {
      CTypedObArray<CPath> file;
      ReadPredictedPathFile(PredictedPathFile(k), file);
      ASSERT_GT(file.GetSize(), 0) << k;
      ASSERT_EQ(paths.List(k).GetSize(), file.GetSize()) << k;
      for (int i = 0; i < file.GetSize(); ++i)
        EXPECT_EQ(paths.List(k)[i]->m_Nodes, file[i]->m_Nodes) << k << " " << i;
    }
  });

  // ---- debug.log: emptied at activation, then the handler's lines
  const std::string log = ReadFile(run + "/debug.log");
  EXPECT_EQ(log.rfind("\nCyclic executive started.", 0), 0u) << log.substr(0, 200);
  for (const char* line :
       {"\nNOWSIM simulation ended.\nUpdating display from NOWSIM.\nNOWSIM Time: ",
        "\nFinished updating display from FORESIM.", "\nFinished updating display from FORESIM1.",
        "\nFinished updating display from NEARVET.", "\nFinished updating display from FARVET.",
        "\nODE started.", "\nODP ended."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(log.find("Skipped"), std::string::npos);
  EXPECT_EQ(log.find("dropped"), std::string::npos);

  // ---- Close VORLANTIS-Q Components
  EXPECT_FALSE(RunProcesses(run).empty());
  ASSERT_EQ(bringUp->CloseComponents(), BringUpSequence::Result::kDone);
  EXPECT_EQ(bringUp->State(), kStateClosed);
  EXPECT_EQ(RunProcesses(run), std::vector<std::string>{});
  // An ended program is reaped once all its threads have gone.
  WaitUntil([] { return CLaunchedProcesses::Instance().Running().empty(); }, std::chrono::seconds(10));
  for (pid_t left : CLaunchedProcesses::Instance().Running()) {
    CProcess p;
    ADD_FAILURE() << "left running: " << left << " "
                  << (ReadProcess("/proc", left, p) ? p.name + " in " + p.cwd : std::string("(gone)"));
  }
  // The end of the console after that: the servant stops, nothing else is left.
  bringUp->OnFrameDestroy();
  EXPECT_FALSE(gui.IsRunning());
}

// Sequential cycles run far faster than this console handles their
// messages (its chart repaints take 30 ms each), and the console takes the
// newest record of a kind when it handles a module's end: Management waits
// between cycles until the console's debug.log shows it has handled what
// was sent, so the console shows every cycle's NOWSIM minute and every
// prediction stage, in order, none skipped and none taken twice.
TEST_F(SystemEndToEnd, SlowConsoleTakesEveryCyclesRecords)
{
  display.repaintMs = 30;
  ASSERT_NO_FATAL_FAILURE(BringUp());
  EXPECT_TRUE(output.boxes.empty()) << output.FirstBox();
  ASSERT_TRUE(WaitUntil([&] { return Count("NOWSIM Time:") >= 8; }, std::chrono::seconds(300))) << Logs();
  ASSERT_NO_FATAL_FAILURE(StopCycles());

  // What each module did in each cycle, from its log (the cycle the Stop
  // came in may have ended part-way).
  const std::vector<int> simulated =
      NumbersInLog(run + "/estimate/NOWSIM.log", "NOWSIM: simulated ", ": minute ");
  const std::vector<int> predicted =
      NumbersInLog(run + "/predict/FORESIM.log", "FORESIM: predicted minutes ", "minutes ");
  const std::vector<int> nearvet = NumbersInLog(run + "/NEARVET/NEARVET.log", "NEARVET: minute ", "minute ");
  const std::vector<int> farvet = NumbersInLog(run + "/farvet/FARVET.log", "FARVET: minute ", "minute ");
  ASSERT_GE(simulated.size(), 8u) << Logs();
  window.Run([&] {
    EXPECT_EQ(display.Minutes("NOWSIM Time: "), simulated);
    EXPECT_EQ(display.stages, predicted);
    EXPECT_EQ(display.Minutes("NEARVET ended."), nearvet);
    EXPECT_EQ(display.Minutes("FARVET ended."), farvet);
  });
  const std::string management = ReadFile(run + "/management.log");
  EXPECT_EQ(management.find("The console has not handled"), std::string::npos) << management;
}

// A module that never starts: Management looks for it for the time given
// on its command line and then fails Initialize with the module's name,
// which reaches the operator in the message list and the message box.
TEST_F(SystemEndToEnd, ModuleThatNeverStartsIsNamedInTheFailedInitialize)
{
  ASSERT_NO_FATAL_FAILURE(EditRunFile(run + "/farvet.bat", "exec ", "exit 0\nexec "));
  ASSERT_NO_FATAL_FAILURE(
      EditRunFile(run + "/management.bat", "Management' ", "Management' '-module-wait-s' '5' "));
  ASSERT_NO_FATAL_FAILURE(BringUp({"farvet/FARVET.log"}, BringUpSequence::Result::kStopped));

  const std::string why = "Module FARVET is not running or did not initialize.";
  EXPECT_EQ(output.FirstBox(), "Failed to initialize. Reason:" + why);
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(output.mutex);
    lines = output.messages;
  }
  const auto failed = std::find(lines.begin(), lines.end(), "Failed to initialize. Reason:");
  ASSERT_NE(failed, lines.end());
  ASSERT_NE(failed + 1, lines.end());
  EXPECT_EQ(*(failed + 1), why);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "VORLANTIS-Q Initialized."), lines.end());
  const std::string management = ReadFile(run + "/management.log");
  EXPECT_NE(management.find("Module FARVET is not bound (looked for "), std::string::npos) << management;
  EXPECT_NE(management.find("Initialize failed (1088): " + why), std::string::npos) << management;
  QELM::SystemStatus status{};
  gui.GetSystemStatus(status);
  EXPECT_TRUE(status.active);
  EXPECT_FALSE(status.initialized);
  EXPECT_FALSE(status.cyclic_running);
}

}  // namespace
