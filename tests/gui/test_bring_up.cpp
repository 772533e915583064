// The bring-up steps over fake services: the state machine over (state,
// distribution, command), the server step's key order and titles, Setup
// CORBA and Start with its lines, boxes and stops, the scenario sent at the
// end, one step at a time, Close Components and the end of the console.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <numeric>

#include "BringUp.h"
#include "BringUpFakes.h"
#include "CDrawLine.h"
#include "CommandSender.h"
#include "DistributionScheme.h"
#include "GlobalArrays.h"
#include "LinkSeries.h"
#include "ScenarioObjects.h"
#include "TestSupport.h"

namespace {

using namespace bringup_test;

// Tests drive BringUpSequence through its steps against fake platform, CORBA and output objects,
// checking the state each step leaves and the launches, calls, lines and boxes it records. The
// BringUp fixture writes a distribution.ini with every module on the server into a temporary
// directory before each test, and Make builds sequences over that directory. Make reads the host
// and the real-time flag through lambdas. Free tests check BringUpStepOffered and
// IsNameServiceHost from tables. Fixture tests run the steps in order: settings, naming service,
// client or server modules, CORBA setup and start, then close; they check that a failed or refused
// step keeps the state so it can run again, and they empty the global arrays they fill.
void WriteDistribution(const std::string& path, const std::map<std::string, int>& values)
{
  std::ofstream out(path);
  out << "[VORLANTISQ]\n";
  for (const auto& [key, value] : values)
    out << key << "=" << value << "\n";
}

// Nine modules all on machine 0, so the machine sum is 0 and, as DistributionValues expects, the
// client step is not offered after the naming service.
const std::map<std::string, int> kAllOnServer = {{"foresim", 0},    {"foresim1", 0}, {"nowsim", 0},
                                                 {"nearvet", 0},    {"farvet", 0},   {"management", 0},
                                                 {"tallyhouse", 0}, {"ode", 0},      {"odp", 0}};

class BringUp : public ::testing::Test
{
protected:
  void SetUp() override { WriteDistribution(dir.file("distribution.ini"), kAllOnServer); }

  // The host is captured by value, so it is fixed for the sequence made here; realTime is read
  // through this when the lambda runs, so the fixture's current value is what the sequence sees.
  std::unique_ptr<BringUpSequence> Make(std::optional<std::string> host = "127.0.0.1:2809")
  {
    BringUpSequence::Options o;
    o.runDir = dir.path();
    o.realTimeMode = [this] { return realTime; };
    o.nameServiceHost = [host] { return host; };
    return std::make_unique<BringUpSequence>(platform, corba, output, o);
  }

  // Through the steps up to state 4 (all modules on the server).
  void UpToServerModules(BringUpSequence& b)
  {
    ASSERT_EQ(b.CheckSystemSettings(nullptr), BringUpSequence::Result::kDone);
    ASSERT_EQ(b.ActivateNamingService(), BringUpSequence::Result::kDone);
    ASSERT_EQ(b.ActivateServerModules(), BringUpSequence::Result::kDone);
    ASSERT_EQ(b.State(), kStateServerModules);
  }

  TempDir dir{"vlq-bringup"};
  FakePlatform platform;
  FakeCorba corba;
  RecordingOutput output;
  bool realTime = false;
};

// Each step is checked in every state for sums 0, 4, 1 and -9: any sum but 0, negative ones
// included, takes the clients column of the table.
TEST(BringUpRules, StepsOfferedByStateAndDistribution)
{
  using S = BringUpStep;
  // state -> offered steps, for a machine sum of 0 and for others, data
  // ready.
  struct Case
  {
    S step;
    std::vector<BringUpState> local;    // states that offer it, machine sum 0
    std::vector<BringUpState> clients;  // states that offer it, any other sum
  };
  // Close Components is offered only while something may be running; in kStateNothing,
  // kStateSettingsChecked, kStateClosed and kStatePaused it is not.
  const std::vector<BringUpState> running = {kStateNamingService, kStateClientModules, kStateServerModules,
                                             kStateStarted};
  const Case cases[] = {
      {S::kCheckSystemSettings, {kStateNothing}, {kStateNothing}},
      {S::kActivateNamingService, {kStateSettingsChecked}, {kStateSettingsChecked}},
      {S::kActivateClientModules, {}, {kStateNamingService}},
      {S::kActivateServerModules, {kStateNamingService}, {kStateClientModules}},
      {S::kSetupCorbaAndStart, {kStateServerModules}, {kStateServerModules}},
      {S::kCloseComponents, running, running},
  };
  // Six steps, eight states and four sums give 192 combinations, each checked with and without a
  // project and with and without data for the views.
  for (const Case& c : cases)
    for (BringUpState state : {kStateNothing, kStateSettingsChecked, kStateNamingService, kStateClientModules,
                               kStateServerModules, kStateStarted, kStateClosed, kStatePaused})
      for (int sum : {0, 4, 1, -9}) {
        // For example, ActivateClientModules in kStateNamingService is expected offered with sum 4
        // but not with sum 0, where its local column is empty.
        const std::vector<BringUpState>& offered = sum != 0 ? c.clients : c.local;
        const bool expected = std::find(offered.begin(), offered.end(), state) != offered.end();
        EXPECT_EQ(BringUpStepOffered(c.step, state, sum, true, true), expected)
            << static_cast<int>(c.step) << " state " << static_cast<int>(state) << " machine sum " << sum;
        // Nothing without a project; only Check System Settings without the
        // data handed to the views.
        EXPECT_FALSE(BringUpStepOffered(c.step, state, sum, false, false));
        EXPECT_EQ(BringUpStepOffered(c.step, state, sum, true, false),
                  expected && c.step == S::kCheckSystemSettings);
      }
}

// distribution.ini as the sequence reads it: the sum of the nine numbers
// decides whether the client step comes after the naming service, while
// the Distribution dialog opens in distributed mode for any client machine.
TEST_F(BringUp, DistributionValues)
{
  struct Case
  {
    const char* name;
    const char* text;  // null: no file
    std::vector<int> values;
    bool dialogDistributed;  // the dialog opens in distributed mode
    bool clientStep;         // the client step follows the naming service
  };
  // The values follow the text's key order. "No file" reads nine -1s, sum -9, so the client step
  // follows. "Machine 8" has eight -1s and one 8, sum 0, so no client step, though the dialog
  // opens distributed; its lower-case section and upper-case key are still read. "Machine 9" sums
  // to 1: the client step follows, but 9 does not open the dialog distributed.
  const Case cases[] = {
      {"no file", nullptr, {-1, -1, -1, -1, -1, -1, -1, -1, -1}, false, true},
      {"all on the server",
       "[VORLANTISQ]\nforesim=0\nnowsim=0\nnearvet=0\nfarvet=0\nmanagement=0\n"
       "tallyhouse=0\node=0\nodp=0\nforesim1=0\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       false,
       false},
      {"one client",
       "[VORLANTISQ]\nforesim=0\nnowsim=0\nnearvet=0\nfarvet=1\nmanagement=0\n"
       "tallyhouse=0\node=0\nodp=0\nforesim1=0\n",
       {0, 0, 0, 1, 0, 0, 0, 0, 0},
       true,
       true},
      // The rule is on the sum: an unset row and a client sum to 0.
      {"sum 0, one client",
       "[VORLANTISQ]\nforesim=-1\nnowsim=1\nnearvet=0\nfarvet=0\nmanagement=0\n"
       "tallyhouse=0\node=0\nodp=0\nforesim1=0\n",
       {-1, 1, 0, 0, 0, 0, 0, 0, 0},
       true,
       false},
      {"machine 8, the rest unset",
       "[vorlantisq]\nFORESIM1=8\n",
       {-1, -1, -1, -1, -1, -1, -1, -1, 8},
       true,
       false},
      {"machine 9 is no client", "[VORLANTISQ]\nodp=9\n", {-1, -1, -1, -1, -1, -1, -1, 9, -1}, false, true},
  };
  const std::string path = dir.file("distribution.ini");
  for (const Case& c : cases) {
    // Removed on every pass so that a case without text finds no file left by the case before it.
    std::filesystem::remove(path);
    if (c.text)
      std::ofstream(path) << c.text;
    EXPECT_EQ(ReadDistribution(path).distributed, c.dialogDistributed) << c.name;
    // The expected sum comes from the case's own values and must match both ReadMachineSum and the
    // sequence's MachineSum.
    const int sum = std::accumulate(c.values.begin(), c.values.end(), 0);
    EXPECT_EQ(ReadMachineSum(path), sum) << c.name;

    auto b = Make();
    EXPECT_EQ(b->MachineSum(), sum) << c.name;
    ASSERT_EQ(b->CheckSystemSettings(nullptr), BringUpSequence::Result::kDone) << c.name;
    ASSERT_EQ(b->ActivateNamingService(), BringUpSequence::Result::kDone) << c.name;
    // With a client step due, the server step is refused until the client step has moved the state
    // to kStateClientModules; without one, the client step is refused and the state stays at the
    // naming service.
    if (c.clientStep) {
      EXPECT_EQ(b->ActivateServerModules(), BringUpSequence::Result::kNotRun) << c.name;
      EXPECT_EQ(b->ActivateClientModules(), BringUpSequence::Result::kDone) << c.name;
      EXPECT_EQ(b->State(), kStateClientModules) << c.name;
    } else {
      EXPECT_EQ(b->ActivateClientModules(), BringUpSequence::Result::kNotRun) << c.name;
      EXPECT_EQ(b->State(), kStateNamingService) << c.name;
    }
    // Whichever path was taken, the server step then completes from the state it reached.
    EXPECT_EQ(b->ActivateServerModules(), BringUpSequence::Result::kDone) << c.name;
    EXPECT_EQ(b->State(), kStateServerModules) << c.name;
  }
}

TEST(BringUpRules, NameServiceHost)
{
  // A bracketed IPv6 literal with a port is accepted, and so is port 65535.
  for (const char* good : {"127.0.0.1:2809", "names.example:1", "localhost:65535", "[::1]:2809"})
    EXPECT_TRUE(IsNameServiceHost(good)) << good;
  // Rejected cases include no port or no host, port 0 and ports above 65535, non-digit ports, an
  // unbracketed IPv6 address, empty brackets, and spaces, slashes, commas, quotes or shell
  // characters in the host.
  for (const char* bad :
       {"", "127.0.0.1", ":2809", "host:", "host:0", "host:65536", "host:12a", "host:999999", "a b:2809",
        "a/b:2809", "a,b:2809", "::1:2809", "[]:2809", "a\"b:2809", "$(x):2809"})
    EXPECT_FALSE(IsNameServiceHost(bad)) << bad;
}

TEST_F(BringUp, TheWholeSequence)
{
  // One line with a predicted speed and an estimated flow at minute 42, to see which series the
  // start resets and which it keeps.
  g_LineArray.RemoveAll();
  g_LineArray.Add(new CDrawLine());
  g_LineArray[0]->SetSeries(kMeasureSpeed, kSourcePredict1, 42, 12.0);
  g_LineArray[0]->SetSeries(kMeasureFlow, kSourceEstimate, 42, 7.0);
  // debug.log holds old text, and the start is expected to leave it existing but empty.
  std::ofstream(dir.file("debug.log")) << "\nold line";
  // An estimation sign with two detour nodes; the expected command text lists them as 12,13
  // followed by 0.
  auto* sign = new CVMS();
  sign->m_nType = 2;
  sign->m_nFromNode = 11;
  sign->m_nToNode = 12;
  sign->m_nParam1 = 100;
  sign->m_nParam2 = 2;
  sign->m_dStart = 480;
  sign->m_dEnd = 540;
  sign->m_nDetourCount = 2;
  sign->m_nDetourNodes[0] = 12;
  sign->m_nDetourNodes[1] = 13;
  g_VMSArray.Add(sign);
  auto* incident = new CIncident();
  incident->m_nFromNode = 21;
  incident->m_nToNode = 22;
  incident->m_fStart = 600;
  incident->m_fEnd = 660;
  incident->m_fSeverity = 0.5f;
  g_IncidentArray.Add(incident);
  // A work zone is added but is expected to be absent from what is sent.
  g_WorkZoneArray.Add(new CWorkZone());
  // Set before Make, so the start is expected to pass real-time mode on to the CORBA fake as
  // lastRealTime.
  realTime = true;

  auto b = Make();
  EXPECT_EQ(b->State(), kStateNothing);
  EXPECT_EQ(b->MachineSum(), 0);
  bool shown = false;
  EXPECT_EQ(b->CheckSystemSettings([&] { shown = true; }), BringUpSequence::Result::kDone);
  EXPECT_TRUE(shown);
  EXPECT_EQ(b->State(), kStateSettingsChecked);
  EXPECT_EQ(b->ActivateNamingService(), BringUpSequence::Result::kDone);
  EXPECT_EQ(b->State(), kStateNamingService);
  // With sum 0 the client step is refused and the state stays at the naming service.
  EXPECT_EQ(b->ActivateClientModules(), BringUpSequence::Result::kNotRun);
  EXPECT_EQ(b->ActivateServerModules(), BringUpSequence::Result::kDone);
  EXPECT_EQ(b->State(), kStateServerModules);
  const std::string d = dir.path();
  // Each launch is recorded as batch file, run directory and window title: the naming service
  // first, then the nine modules in a fixed order.
  EXPECT_EQ(platform.started,
            (std::vector<std::string>{"naming_service.bat|" + d + "|Naming_Service",
                                      "foresim.bat|" + d + "|FORE-SIM", "foresim1.bat|" + d + "|FORE-SIM1",
                                      "nowsim.bat|" + d + "|NOW-SIM", "nearvet.bat|" + d + "|NEARVET",
                                      "farvet.bat|" + d + "|FARVET", "management.bat|" + d + "|Management",
                                      "tallyhouse.bat|" + d + "|Tallyhouse",
                                      "ode.bat|" + d + "|OD Estimation", "odp.bat|" + d + "|OD Prediction"}));

  EXPECT_EQ(b->SetupCorbaAndStart(), BringUpSequence::Result::kDone);
  EXPECT_EQ(b->State(), kStateStarted);
  // InitORB receives the host Make supplies by default; the six calls run in this order, and the
  // six output lines below report each one.
  EXPECT_EQ(corba.calls, (std::vector<std::string>{"InitORB 127.0.0.1:2809", "StartServer", "Connect",
                                                   "Subscribe", "Initialize", "Start"}));
  EXPECT_TRUE(corba.lastRealTime);
  EXPECT_EQ(output.messages,
            (std::vector<std::string>{"Activating the GUI CORBA server...", "CORBA server is active.",
                                      "Connected to VORLANTIS-Q.", "Subscribed to VORLANTIS-Q messages.",
                                      "VORLANTIS-Q Initialized.", "VORLANTIS-Q scheduler started."}));
  EXPECT_TRUE(output.boxes.empty());
  // The estimation VMS and the incidents, added; no work zone.
  EXPECT_EQ(corba.sender.sent, (std::vector<std::string>{"vms 1 2 11-12 100,2 480.000000 540.000000 12,13,0",
                                                         "incident 1 21-22 600.000000 660.000000 0.500000"}));
  // Density, speed and queue back at 0, 75 and 0; flow kept; debug.log empty.
  EXPECT_DOUBLE_EQ(g_LineArray[0]->Series(kMeasureSpeed, kSourcePredict1, 42), 75.0);
  // Observed density reads 0, and predicted speed reads 75 rather than the 12 set before;
  // estimated flow keeps its 7.
  EXPECT_DOUBLE_EQ(g_LineArray[0]->Series(kMeasureDensity, kSourceObserved, 3), 0.0);
  EXPECT_DOUBLE_EQ(g_LineArray[0]->Series(kMeasureFlow, kSourceEstimate, 42), 7.0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("debug.log")));
  EXPECT_EQ(ReadFile(dir.file("debug.log")), "");

  // Started: only Close Components.
  EXPECT_EQ(b->SetupCorbaAndStart(), BringUpSequence::Result::kNotRun);
  // Once started, setup and the settings check are refused; only Close Components runs.
  EXPECT_EQ(b->CheckSystemSettings(nullptr), BringUpSequence::Result::kNotRun);
  EXPECT_EQ(b->CloseComponents(), BringUpSequence::Result::kDone);
  EXPECT_EQ(b->State(), kStateClosed);
  // Closing is expected to call the platform's close-down exactly once.
  EXPECT_EQ(platform.closeDowns, 1);
  // Called through member pointers: after closing, every step is refused, Close Components
  // included.
  for (auto step : {&BringUpSequence::ActivateNamingService, &BringUpSequence::ActivateClientModules,
                    &BringUpSequence::ActivateServerModules, &BringUpSequence::SetupCorbaAndStart,
                    &BringUpSequence::CloseComponents})
    EXPECT_EQ(((*b).*step)(), BringUpSequence::Result::kNotRun);

  // The global arrays outlive the test, so they are emptied for the tests that follow.
  g_VMSArray.RemoveAll();
  g_IncidentArray.RemoveAll();
  g_WorkZoneArray.RemoveAll();
  g_LineArray.RemoveAll();
}

TEST_F(BringUp, TheStepSendsTheScenarioCopiedBeforeIt)
{
  // The operator's dialogs may change the lists on the window thread while
  // the step runs on its own: it sends the copy taken before it started.
  auto* incident = new CIncident();
  incident->m_nFromNode = 21;
  incident->m_nToNode = 22;
  incident->m_fStart = 600;
  incident->m_fEnd = 660;
  incident->m_fSeverity = 0.5f;
  g_IncidentArray.Add(incident);
  // The copy is taken while the incident is listed; afterwards the incident is removed and a sign
  // is added, yet only the incident is expected to be sent.
  const StartScenario scenario = CopyStartScenario();
  g_IncidentArray.RemoveAll();
  auto* sign = new CVMS();
  sign->m_nType = 1;
  g_VMSArray.Add(sign);

  auto b = Make();
  UpToServerModules(*b);
  EXPECT_EQ(b->SetupCorbaAndStart(scenario), BringUpSequence::Result::kDone);
  EXPECT_EQ(corba.sender.sent, (std::vector<std::string>{"incident 1 21-22 600.000000 660.000000 0.500000"}));
  g_VMSArray.RemoveAll();
}

TEST_F(BringUp, DistributedModulesGoThroughTheClientReminder)
{
  // Sum 0+2+0-1+1+0+0+3+0 = 5, so the client step comes before the server step.
  WriteDistribution(dir.file("distribution.ini"), {{"foresim", 0},
                                                   {"foresim1", 2},
                                                   {"nowsim", 0},
                                                   {"nearvet", -1},
                                                   {"farvet", 1},
                                                   {"management", 0},
                                                   {"tallyhouse", 0},
                                                   {"ode", 3},
                                                   {"odp", 0}});
  auto b = Make();
  EXPECT_EQ(b->MachineSum(), 5);
  b->CheckSystemSettings(nullptr);
  b->ActivateNamingService();
  EXPECT_EQ(b->ActivateServerModules(), BringUpSequence::Result::kNotRun);
  EXPECT_EQ(b->ActivateClientModules(), BringUpSequence::Result::kDone);
  // The client step launches nothing itself and shows one information box asking for the client
  // machines.
  EXPECT_EQ(output.boxes, (std::vector<std::pair<std::string, IBringUpOutput::Box>>{
                              {"Please activate VORLANTIS-Q modules on client machine(s)",
                               IBringUpOutput::Box::kInformation}}));
  EXPECT_EQ(b->State(), kStateClientModules);
  EXPECT_EQ(b->ActivateServerModules(), BringUpSequence::Result::kDone);
  const std::string d = dir.path();
  // Only the modules on machine 0 are launched; foresim1, farvet and ode, on other machines, and
  // nearvet at -1 are not.
  EXPECT_EQ(platform.started,
            (std::vector<std::string>{
                "naming_service.bat|" + d + "|Naming_Service", "foresim.bat|" + d + "|FORE-SIM",
                "nowsim.bat|" + d + "|NOW-SIM", "management.bat|" + d + "|Management",
                "tallyhouse.bat|" + d + "|Tallyhouse", "odp.bat|" + d + "|OD Prediction"}));

  // The Distribution dialog puts everything on the server: read again.
  WriteDistribution(dir.file("distribution.ini"), kAllOnServer);
  // After the file changes, ReloadDistribution makes the sequence read it again, and the sum drops
  // to 0.
  b->ReloadDistribution();
  EXPECT_EQ(b->MachineSum(), 0);
}

TEST_F(BringUp, LauncherFailuresKeepTheState)
{
  auto b = Make();
  b->CheckSystemSettings(nullptr);
  platform.failing = {"naming_service.bat"};
  // A failed naming-service launch stops the step and keeps kStateSettingsChecked, so the same
  // step can be run again.
  EXPECT_EQ(b->ActivateNamingService(), BringUpSequence::Result::kStopped);
  EXPECT_EQ(b->State(), kStateSettingsChecked);
  platform.failing = {"nowsim.bat", "odp.bat"};
  EXPECT_EQ(b->ActivateNamingService(), BringUpSequence::Result::kDone);
  EXPECT_EQ(b->ActivateServerModules(), BringUpSequence::Result::kStopped);
  EXPECT_EQ(b->State(), kStateNamingService);
  // Eight launches: the naming service and seven of the nine modules; nowsim and odp failed.
  EXPECT_EQ(platform.started.size(), 8u);  // the naming service and seven modules
  // Run again: only the two that did not start.
  platform.failing.clear();
  platform.started.clear();
  // The rerun launches only the two modules that failed, not those already started.
  EXPECT_EQ(b->ActivateServerModules(), BringUpSequence::Result::kDone);
  const std::string d = dir.path();
  EXPECT_EQ(platform.started,
            (std::vector<std::string>{"nowsim.bat|" + d + "|NOW-SIM", "odp.bat|" + d + "|OD Prediction"}));
}

TEST_F(BringUp, SetupStopsAtTheFirstFailureAndRunsAgain)
{
  using Box = IBringUpOutput::Box;
  const std::vector<std::string> all = {"InitORB h:1", "StartServer", "Connect",
                                        "Subscribe",   "Initialize",  "Start"};
  struct Case
  {
    const char* name;
    std::optional<std::string> host;
    const char* failing;  // the operation that fails, or null
    std::vector<std::string> lastLines;
    std::string box;
    std::vector<std::string> rerun;  // the calls of the second run
  };
  // Host errors fail before any CORBA call, and their second run makes all six calls. A connect
  // failure's second run begins with a forced disconnect. Later failures resume at the call that
  // failed.
  const Case cases[] = {
      {"host not set",
       std::nullopt,
       nullptr,
       {},
       "QELM_NAME_SERVICE_HOST is not set. Set it to the naming service's host:port (for example "
       "127.0.0.1:2809) "
       "before starting the console.",
       all},
      {"host without port",
       std::string("namehost"),
       nullptr,
       {},
       "QELM_NAME_SERVICE_HOST is \"namehost\", not the naming service's host:port (for example "
       "127.0.0.1:2809).",
       all},
      {"ORB refuses",
       std::string("h:1"),
       "InitORB h:1",
       {"Failed to initialize the ORB."},
       "Failed to initialize the ORB.",
       all},
      {"server fails",
       std::string("h:1"),
       "StartServer",
       {"Activating the GUI CORBA server...", "Failed to activate the GUI CORBA server."},
       "Failed to activate the GUI CORBA server.",
       all},
      {"connect fails",
       std::string("h:1"),
       "Connect",
       {"Failed to connect VORLANTIS-Q. Reason: ", "the reason"},
       "Failed to connect VORLANTIS-Q.",
       {"Disconnect force", "Connect", "Subscribe", "Initialize", "Start"}},
      {"subscribe fails",
       std::string("h:1"),
       "Subscribe",
       {"Failed to subscribe for messages. Reason:", "the reason"},
       "Failed to start VORLANTIS-Q. Reason:the reason",
       {"Subscribe", "Initialize", "Start"}},
      {"initialize fails",
       std::string("h:1"),
       "Initialize",
       {"Failed to initialize. Reason:", "the reason"},
       "Failed to initialize. Reason:the reason",
       {"Initialize", "Start"}},
      {"start fails",
       std::string("h:1"),
       "Start",
       {"Failed to start VORLANTIS-Q. Reason: ", "the reason"},
       "Failed to start VORLANTIS-Q. Reason: the reason",
       {"Start"}},
  };
  // One incident, so a completed start sends exactly one command, as the end of each case checks.
  g_IncidentArray.Add(new CIncident());
  for (const Case& c : cases) {
    FakePlatform p;
    FakeCorba k;
    RecordingOutput o;
    // A local copy captured by reference, so the case can mend the host before the second run.
    std::optional<std::string> host = c.host;
    BringUpSequence::Options opt;
    opt.runDir = dir.path();
    opt.nameServiceHost = [&host] { return host; };
    opt.realTimeMode = [] { return false; };
    BringUpSequence b(p, k, o, opt);
    b.CheckSystemSettings(nullptr);
    b.ActivateNamingService();
    b.ActivateServerModules();
    // A non-zero result from the fake makes the named operation fail.
    if (c.failing)
      k.results[c.failing] = 9;
    // Every failure stops the step, keeps kStateServerModules, sends nothing and shows a single
    // error box.
    EXPECT_EQ(b.SetupCorbaAndStart(), BringUpSequence::Result::kStopped) << c.name;
    EXPECT_EQ(b.State(), kStateServerModules) << c.name;
    EXPECT_TRUE(k.sender.sent.empty()) << c.name;
    ASSERT_EQ(o.boxes.size(), 1u) << c.name;
    EXPECT_EQ(o.boxes[0], (std::pair<std::string, Box>{c.box, Box::kError})) << c.name;
    ASSERT_GE(o.messages.size(), c.lastLines.size()) << c.name;
    // Only the trailing output lines are compared, since earlier steps may have written lines of
    // their own.
    EXPECT_EQ(
        std::vector<std::string>(o.messages.end() - static_cast<long>(c.lastLines.size()), o.messages.end()),
        c.lastLines)
        << c.name;

    // Mended, it runs again from where it stopped, doing nothing twice.
    host = "h:1";
    k.results.clear();
    k.calls.clear();
    EXPECT_EQ(b.SetupCorbaAndStart(), BringUpSequence::Result::kDone) << c.name;
    EXPECT_EQ(b.State(), kStateStarted) << c.name;
    // The second run's calls show where the sequence picks up again.
    EXPECT_EQ(k.calls, c.rerun) << c.name;
    EXPECT_EQ(k.sender.sent.size(), 1u) << c.name;
  }
  g_IncidentArray.RemoveAll();
}

TEST_F(BringUp, OneStepAtATime)
{
  auto b = Make();
  b->CheckSystemSettings(nullptr);
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  // The naming-service launch blocks inside the fake on the worker thread, so the sequence stays
  // busy while the test calls other steps.
  platform.onExecute = [&] {
    entered.set_value();
    released.wait();
  };
  auto running = std::async(std::launch::async, [&] { return b->ActivateNamingService(); });
  entered.get_future().wait();
  EXPECT_TRUE(b->Busy());
  // While a step runs, both the same step and a different one are refused without waiting.
  EXPECT_EQ(b->ActivateNamingService(), BringUpSequence::Result::kNotRun);
  EXPECT_EQ(b->CheckSystemSettings(nullptr), BringUpSequence::Result::kNotRun);
  // Cleared before release so a later launch would not set the already-set promise again, which
  // std::promise does not allow.
  platform.onExecute = nullptr;
  release.set_value();
  EXPECT_EQ(running.get(), BringUpSequence::Result::kDone);
  EXPECT_FALSE(b->Busy());
  // One launch only: the refused calls launched nothing.
  EXPECT_EQ(platform.started.size(), 1u);
}

TEST_F(BringUp, TheEndOfTheConsoleStopsTheServantThenEndsTheProcesses)
{
  // Both fakes append to one list, so the relative order of their calls can be checked.
  std::vector<std::string> order;
  platform.order = &order;
  corba.order = &order;
  auto b = Make();
  // In state 0 Close Components is refused, yet OnFrameDestroy still stops the servant, then
  // closes the processes, and leaves the state closed.
  EXPECT_EQ(b->CloseComponents(), BringUpSequence::Result::kNotRun);  // state 0
  b->OnFrameDestroy();
  EXPECT_EQ(order, (std::vector<std::string>{"StopIfRunning", "close"}));
  EXPECT_EQ(b->State(), kStateClosed);
}

}  // namespace
