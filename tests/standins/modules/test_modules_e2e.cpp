// The whole system in a generated run directory: a real naming service,
// the record store, Management and every module, each started from its
// batch file, and a message target standing in for the console. Every
// ended code is answered as the console answers it: by fetching the newest
// records in the console's order and checking their shapes.
#include <gtest/gtest.h>

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleReaders.h"
#include "RecordShapes.h"
#include "TestSupport.h"
#include "qelm_command_args.h"
#include "qelm_corba_utils.h"
#include "qelm_msg_codes.h"
#include "qelm_orb_args.h"
#include "qelm_record_layout.h"
#include "qelm_result_kinds.h"

namespace fs = std::filesystem;

namespace {

// Seven grid edges, each run both ways: 3 rows × 1 horizontal edge plus 2 columns × 2 vertical
// edges. The link-shaped records below are checked against this count.
constexpr long kLinks = 14;         // a 3 x 2 grid
// Prediction link records must carry this many blocks, and prediction status records this length.
constexpr long kStageMinutes = 20;  // FORESIM stage of the generated scheduler.dat
// Consecutive time_now values fetched from real-time status records must differ by a whole
// multiple of this.
constexpr double kNowsimPeriod = 30;

// The test's ORB, made as the console makes its own: the system's four ORB
// arguments naming the test's naming service. One per process.
CORBA::ORB_ptr Orb(const std::vector<std::string>& args = {})
{
  // Only the first call builds the ORB, so only that caller's args take effect. Bound makes that
  // first call with the naming service's arguments before Orb() is called with none. Activating
  // the root POA manager lets the console target receive SendMsg upcalls.
  static CORBA::ORB_var orb = [&] {
    CORBA::ORB_var o = qelm_orb_init(args);
    CORBA::Object_var obj = o->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(obj.in());
    PortableServer::POAManager_var mgr = poa->the_POAManager();
    mgr->activate();
    return o._retn();
  }();
  // The pointer is borrowed from the static _var, so callers must not release it.
  return orb.in();
}

// One record fetched in reply to an ended code, kept with that code and the kind it was fetched
// as.
struct Fetched
{
  long code;
  QELM::Tallyhouse::DBKIDEnum kind;
  QELM::DBKRecord record;
};

// The console's GUI object, reduced to what the test checks.
class ConsoleTarget_i : public POA_QELM::GUI
{
public:
  // Setting a nil store does not stop Handle from trying: each kind of each later ended code is
  // then logged as a problem, "no record store", instead of being fetched.
  void SetStore(QELM::Tallyhouse_ptr store)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_store = QELM::Tallyhouse::_duplicate(store);
  }

  // Every message from Management arrives here, and only its code is used, through Handle.
  void SendMsg(const QELM::MSG& m) override
  {
    qelm_upcall([&] { Handle(m.ID); });
  }

  // Codes, Records, Count and Problems all return or compute under the lock. The copies let the
  // test iterate while upcalls keep appending.
  std::vector<long> Codes()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codes;
  }
  std::vector<Fetched> Records()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fetched;
  }
  int Count(long code)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count(m_codes.begin(), m_codes.end(), code));
  }
  std::vector<std::string> Problems()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
  }
  // The newest fetched record of a kind.
  bool Latest(QELM::Tallyhouse::DBKIDEnum kind, QELM::DBKRecord& out)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Walking backwards finds the newest match first. For example, after two cycles this returns
    // the second cycle's GUIRTLINKDATA.
    for (auto it = m_fetched.rbegin(); it != m_fetched.rend(); ++it) {
      if (it->kind == kind) {
        out = it->record;
        return true;
      }
    }
    return false;
  }

private:
  // Ended codes map to zero or more record kinds, and each is fetched from the store as the
  // console would. The store reference is duplicated under the lock and the lock is released
  // before any remote call. That way accessors and other upcalls are not held up while the store
  // answers.
  void Handle(long code)
  {
    using T = QELM::Tallyhouse;
    std::vector<T::DBKIDEnum> kinds = ResultKindsOfEndedCode(code);
    QELM::Tallyhouse_var store;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      store = QELM::Tallyhouse::_duplicate(m_store.in());
      // Past 4000 fetched records nothing more is fetched, but the code is still appended below,
      // so counts keep rising.
      if (m_fetched.size() > 4000)
        kinds.clear();  // enough seen; keep memory bounded
    }
    for (T::DBKIDEnum kind : kinds) {
      try {
        if (CORBA::is_nil(store.in()))
          throw std::runtime_error("no record store");
        // GetLatestRecord is called only when the store holds at least one record of the kind. An
        // empty kind is reported as a problem and skipped.
        if (store->GetRecordCount(kind) < 1) {
          std::lock_guard<std::mutex> lock(m_mutex);
          m_problems.push_back("code " + std::to_string(code) + ": no record of kind " +
                               std::to_string(kind) + " in the store");
          continue;
        }
        QELM::DBKRecord_var r = store->GetLatestRecord(kind);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A copy of the record is kept, so it stays valid after r goes out of scope.
        m_fetched.push_back({code, kind, r.in()});
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_problems.push_back("code " + std::to_string(code) + ": " + e.what());
      } catch (const CORBA::Exception& e) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_problems.push_back("code " + std::to_string(code) + ": " + e._name());
      }
    }
    // A code counts as seen once its records are fetched, so that a test
    // waiting for a code also finds that code's records.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Pushed last, after every kind has been tried. A WaitUntil on Count therefore also sees this
    // code's records in Records and Latest.
    m_codes.push_back(code);
  }

  // Guards m_store, m_codes, m_fetched and m_problems against concurrent upcalls and test-thread
  // reads.
  std::mutex m_mutex;
  QELM::Tallyhouse_var m_store;
  std::vector<long> m_codes;
  std::vector<Fetched> m_fetched;
  std::vector<std::string> m_problems;
};

// The 16 codes of one sequential cycle, each started code followed by its ended code. The pairing
// check in the test relies on ended = started + 1.
const std::vector<long>& ModuleCycleOrder()
{
  static const std::vector<long> order = {
      MSG_NOWSIM_STARTED,   MSG_NOWSIM_ENDED,   MSG_FORESIM_STARTED, MSG_FORESIM_ENDED,
      MSG_FORESIM1_STARTED, MSG_FORESIM1_ENDED, MSG_ODE_STARTED,     MSG_ODE_ENDED,
      MSG_ODEC_STARTED,     MSG_ODEC_ENDED,     MSG_ODP_STARTED,     MSG_ODP_ENDED,
      MSG_NEARVET_STARTED,  MSG_NEARVET_ENDED,  MSG_FARVET_STARTED,  MSG_FARVET_ENDED};
  return order;
}

// Used to drop every code not in the cycle list, such as replies to operator commands, before
// checking order.
bool IsModuleCode(long c)
{
  const std::vector<long>& o = ModuleCycleOrder();
  return std::find(o.begin(), o.end(), c) != o.end();
}

class ModulesEndToEnd : public ::testing::Test
{
protected:
  // Skips when a system program is missing. Otherwise it generates a 3 × 2 run directory with seed
  // 11 whose batch files name the fixture's naming service. Both output streams go to gen.out,
  // which is printed on a nonzero exit.
  void SetUp() override
  {
    if (const std::string missing = MissingSystemProgram(VLQ_BUILD_ROOT); !missing.empty())
      GTEST_SKIP() << missing << " is not built";
    run = dir.file("run");
    ChildProcess gen;
    ChildProcess::Options o;
    o.stdout_file = dir.file("gen.out");
    o.stderr_file = dir.file("gen.out");
    ASSERT_TRUE(gen.Start(VLQ_MAKE_RUNDIR,
                          {run, "--rows", "3", "--cols", "2", "--seed", "11", "--bindir", VLQ_BUILD_ROOT,
                           "--ns-host", ns.host_port()},
                          o));
    ASSERT_TRUE(gen.Wait(std::chrono::seconds(60)));
    ASSERT_EQ(gen.ExitCode(), 0) << ReadFile(dir.file("gen.out"));
  }

  // Unregistering first keeps Management from calling a servant that is about to be deactivated.
  // Exceptions are swallowed because the processes may already have exited. The children are
  // terminated last.
  void TearDown() override
  {
    if (!CORBA::is_nil(management.in()) && target_id != 0) {
      try {
        management->UnregisterTarget(target_id);
      } catch (const CORBA::Exception&) {
      }
    }
    if (target) {
      try {
        PortableServer::POA_var poa = target->_default_POA();
        PortableServer::ObjectId_var oid = poa->servant_to_id(target.get());
        poa->deactivate_object(oid.in());
      } catch (const CORBA::Exception&) {
      }
    }
    // Whatever is still running is stopped through its own PID.
    for (auto& [key, p] : procs)
      p->Terminate(std::chrono::seconds(5));
  }

  // Runs <key>.bat with /bin/sh in the run directory and sends both streams to <key>.out there. An
  // ASSERT failure returns from this helper only.
  void StartBat(const std::string& key)
  {
    auto p = std::make_unique<ChildProcess>();
    ChildProcess::Options o;
    o.working_dir = run;
    o.stdout_file = run + "/" + key + ".out";
    o.stderr_file = run + "/" + key + ".out";
    ASSERT_TRUE(p->Start("/bin/sh", {key + ".bat"}, o)) << key;
    procs[key] = std::move(p);
  }

  // Looks a name up through the test's ORB. The ORB arguments matter only when this is the first
  // ORB use.
  CORBA::Object_ptr Bound(const char* name, int timeout_s)
  {
    return qelm_get_object(Orb(ns.system_orb_args()), name, timeout_s);
  }

  std::string Logs();

  // Declared before dir and procs, so it outlives them during destruction.
  NamingServiceFixture ns;
  TempDir dir{"vlq-e2e"};
  std::string run;
  // Keyed by batch-file name. TearDown terminates every entry still running.
  std::map<std::string, std::unique_ptr<ChildProcess>> procs;
  QELM::Management_var management;
  // Zero means not registered. TearDown unregisters only a nonzero id.
  CORBA::Long target_id = 0;
  // The deleter drops the servant's reference instead of calling delete.
  std::unique_ptr<ConsoleTarget_i, void (*)(ConsoleTarget_i*)> target{
      nullptr, [](ConsoleTarget_i* t) { t->_remove_ref(); }};
};

// Parallel to kModuleKeys and kModuleLogs: index i names the same module in all three arrays.
const char* const kModuleNames[] = {"NOWSIM", "FORESIM", "FORESIM1", "NEARVET", "FARVET", "ODE", "ODP"};
const char* const kModuleKeys[] = {"nowsim", "foresim", "foresim1", "nearvet", "farvet", "ode", "odp"};
// Each module runs in its folder of the run directory and logs there.
const char* const kModuleLogs[] = {"estimate/NOWSIM.log", "predict/FORESIM.log", "predict1/FORESIM1.log",
                                   "NEARVET/NEARVET.log", "farvet/FARVET.log",   "odestimate/ODE.log",
                                   "odpredict/ODP.log"};

// Each log is cut to its first 4000 characters so failure messages stay readable.
std::string ModulesEndToEnd::Logs()
{
  std::vector<std::string> logs = {"management.log", "tallyhouse.log"};
  logs.insert(logs.end(), std::begin(kModuleLogs), std::end(kModuleLogs));
  std::string out;
  for (const std::string& f : logs)
    out += "---- " + f + "\n" + ReadFile(run + "/" + f).substr(0, 4000);
  return out;
}

TEST_F(ModulesEndToEnd, CyclesRecordsFilesAndOperatorEvents)
{
  // ------------------------------------------------------------ bring-up, as the console does it
  StartBat("tallyhouse");
  // The record store and Management are started before the modules, matching the console's order.
  StartBat("management");
  for (const char* key : kModuleKeys)
    StartBat(key);
  // Each name gets up to 60 seconds to appear. A lookup that throws ends the test with all logs
  // attached.
  for (const char* name :
       {"Tallyhouse", "Management", "NOWSIM", "FORESIM", "FORESIM1", "NEARVET", "FARVET", "ODE", "ODP"}) {
    try {
      CORBA::Object_var obj = Bound(name, 60);
    } catch (...) {
      FAIL() << name << " never bound in the naming service\n" << Logs();
    }
  }
  {
    // Orb() returns the ORB that Bound already created with the naming service arguments.
    management = qelm_get_object<QELM::Management>(Orb(), "Management", 10);
    ASSERT_FALSE(CORBA::is_nil(management.in()));
    // Initialize waits for the record store's clock correction.
    omniORB::setClientCallTimeout(management.in(), 120000);
  }

  // The servant is activated on its default POA and registered as a message target before
  // Initialize. This way no message from initialization onward is missed.
  target.reset(new ConsoleTarget_i);
  {
    PortableServer::POA_var poa = target->_default_POA();
    PortableServer::ObjectId_var oid = poa->activate_object(target.get());
    CORBA::Object_var obj = poa->id_to_reference(oid.in());
    QELM::GUI_var ref = QELM::GUI::_narrow(obj.in());
    target_id = management->RegisterTarget(ref.in());
    ASSERT_NE(target_id, 0);
  }
  // Initialize returns 0 on success. The 120 s call timeout above covers its wait for the clock
  // correction.
  ASSERT_EQ(management->Initialize(), 0) << Logs();
  QELM::Tallyhouse_var store = management->GetDataBrokerObject();
  ASSERT_FALSE(CORBA::is_nil(store.in()));
  // The store is handed over before Start, so the first cycle's ended codes already fetch records.
  target->SetStore(store.in());
  for (const char* log : kModuleLogs)
    EXPECT_NE(ReadFile(run + "/" + log).find("initialized; command target"), std::string::npos) << log;

  management->Start(QELM::Management::RUN_SEQUENTIAL);
  // Two FARVET_ENDED codes mean at least two full cycles, since FARVET ends each cycle.
  ASSERT_TRUE(
      WaitUntil([&] { return management->GetSystemStatus().cyclic_running; }, std::chrono::seconds(30)));
  ASSERT_TRUE(WaitUntil([&] { return target->Count(MSG_FARVET_ENDED) >= 2; }, std::chrono::seconds(120)))
      << Logs();

  // ------------------------------------------------------------ one full cycle, in order
  {
    // Only cycle codes are kept, so the order check ignores any other messages.
    std::vector<long> codes;
    for (long c : target->Codes())
      if (IsModuleCode(c))
        codes.push_back(c);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), MSG_NOWSIM_STARTED);
    // At most 16 codes are taken, so a run with fewer than a full cycle fails the comparison
    // instead of reading past the end.
    const std::vector<long> first(codes.begin(), codes.begin() + std::min<std::size_t>(codes.size(), 16));
    EXPECT_EQ(first, ModuleCycleOrder());
    // Every started code is followed by its own ended code.
    for (std::size_t i = 0; i + 1 < codes.size(); i += 2)
      EXPECT_EQ(codes[i + 1], codes[i] + 1) << "at " << i;
  }
  for (const std::string& p : target->Problems())
    ADD_FAILURE() << p;

  // ------------------------------------------------------------ record shapes after each ended code
  const std::vector<double> ref = console::Numbers(ReadFile(run + "/NEARVET/referencetable.txt"));
  // The layout is two header numbers, link count and detector count, then six numbers per link.
  // For 14 links that is 2 + 84 = 86.
  ASSERT_EQ(ref.size(), 2u + 6u * kLinks);
  const long detectors = static_cast<long>(ref[1]);
  std::vector<double> times;
  // Counters indexed by record kind value.
  int seen[20] = {};
  for (const Fetched& f : target->Records()) {
    using T = QELM::Tallyhouse;
    ++seen[f.kind];
    // Each fetched record is checked against the shape of its kind. Any kind not listed here
    // fails.
    switch (f.kind) {
    case T::GUIRTSTATDATA: {
      double t = -1;
      EXPECT_TRUE(shapes::RTStat(f.record, &t));
      times.push_back(t);
      break;
    }
    case T::GUIRTLINKDATA: {
      long zones = -1;
      EXPECT_TRUE(shapes::RTLink(f.record, kLinks, &zones));
      EXPECT_EQ(zones, 6);
      break;
    }
    case T::GUIPLINKDATA:
    case T::GUIPLINKDATA_1: {
      long blocks = -1;
      EXPECT_TRUE(shapes::PredLink(f.record, kLinks, &blocks));
      EXPECT_EQ(blocks, kStageMinutes);
      break;
    }
    case T::GUIPSTATDATA:
    case T::GUIPSTATDATA_1: {
      long start = -1, length = -1;
      EXPECT_TRUE(shapes::PredStat(f.record, &start, &length));
      EXPECT_EQ(length, kStageMinutes);
      break;
    }
    case T::CCA_CORRECTION:
    case T::CCB_UPDATED_SPEED: EXPECT_TRUE(shapes::CCValue(f.record)); break;
    case T::GUISTLINKDATA: {
      long n = -1;
      EXPECT_TRUE(shapes::STLink(f.record, kLinks, &n));
      EXPECT_EQ(n, detectors);
      break;
    }
    default: ADD_FAILURE() << "unexpected kind " << f.kind;
    }
  }
  // Every result kind must have been fetched at least twice, once per cycle waited for.
  for (QELM::Tallyhouse::DBKIDEnum k :
       {QELM::Tallyhouse::GUIRTSTATDATA, QELM::Tallyhouse::GUIRTLINKDATA, QELM::Tallyhouse::GUIPLINKDATA,
        QELM::Tallyhouse::GUIPSTATDATA, QELM::Tallyhouse::GUIPLINKDATA_1, QELM::Tallyhouse::GUIPSTATDATA_1,
        QELM::Tallyhouse::CCA_CORRECTION, QELM::Tallyhouse::CCB_UPDATED_SPEED,
        QELM::Tallyhouse::GUISTLINKDATA})
    EXPECT_GE(seen[k], 2) << "kind " << k;
  // time_now is in seconds: it moves by whole NOWSIM periods (30 s) per cycle.
  ASSERT_GE(times.size(), 2u);
  // Differences may be zero, since fmod(0, 30) = 0, but never negative or off-period. For example,
  // 60 to 120 gives d = 60 and a remainder of 0.
  for (std::size_t i = 1; i < times.size(); ++i) {
    const double d = times[i] - times[i - 1];
    EXPECT_GE(d, 0.0);
    EXPECT_EQ(std::fmod(d, kNowsimPeriod), 0.0) << times[i - 1] << " -> " << times[i];
  }
  // Zero differences are allowed above, so this requires time_now to have advanced at least once
  // overall.
  EXPECT_GT(times.back(), times.front());

  // ------------------------------------------------------------ files the console reads
  std::set<int> nodes;
  {
    // network.dat has five header numbers with the node count at index 1. Then comes a
    // node-and-zone pair per node, so node i's number is at 5 + 2i.
    const std::vector<double> net = console::Numbers(ReadFile(run + "/estimate/network.dat"));
    for (int i = 0; i < static_cast<int>(net[1]); ++i)
      nodes.insert(static_cast<int>(net[5 + 2 * i]));
  }
  // Both prediction instances must have written path travel times whose every node exists in the
  // network.
  for (const char* sub : {"predict", "predict1"}) {
    std::vector<console::Path> paths;
    const std::string text = ReadFile(run + "/" + sub + "/Predictive_PathTravelTime.dat");
    ASSERT_TRUE(console::PredictedPaths(text, paths)) << sub << ":\n" << text;
    EXPECT_GE(paths.size(), 1u);
    for (const console::Path& p : paths)
      for (int n : p.nodes)
        EXPECT_TRUE(nodes.count(n)) << sub << " node " << n;
  }
  {
    // Three leading values bounded by 24, 60 and 60, then one positive value per detector from the
    // reference table.
    const std::vector<double> obs = console::Numbers(ReadFile(run + "/odestimate/obsData.dat"));
    ASSERT_EQ(obs.size(), 3u + static_cast<std::size_t>(detectors));
    EXPECT_LT(obs[0], 24);
    EXPECT_LT(obs[1], 60);
    EXPECT_LT(obs[2], 60);
    for (std::size_t j = 3; j < obs.size(); ++j)
      EXPECT_GT(obs[j], 0.0);
  }

  // ------------------------------------------------------------ operator events
  // An incident on link 1 (1->2) and a work zone on link 3 (1->3), all day.
  QELM::DBKRecord before;
  // The real-time link record from before the events is the baseline the estimate is compared
  // against.
  ASSERT_TRUE(target->Latest(QELM::Tallyhouse::GUIRTLINKDATA, before));
  {
    // Start 0 and end 1440 cover the whole day, per the comment above.
    IncidentMsgArg a;
    a.from_node = 1;
    a.to_node = 2;
    a.start = 0;
    a.end = 1440;
    a.severity = 0.9f;
    management->SendMsg(MakeCommandMsg(MSG_INCIDENT_ADD, PackCommandArg(a)));
  }
  {
    WorkZoneMsgArg a;
    a.from_node = 1;
    a.to_node = 3;
    a.start = 0;
    a.end = 1440;
    a.capacity_reduction = 0.8f;
    a.speed_limit = 15;
    a.discharge_rate = 600;
    management->SendMsg(MakeCommandMsg(MSG_WORKZONE_ADD, PackCommandArg(a)));
  }
  // Each event is logged by the module that applies it: the work zone by NOWSIM and the incident
  // by FORESIM.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadFile(run + "/estimate/NOWSIM.log").find("Work zone added on 1->3") != std::string::npos &&
               ReadFile(run + "/predict/FORESIM.log").find("Incident added on 1->2") != std::string::npos;
      },
      std::chrono::seconds(30)))
      << Logs();
  // Two more FORESIM_ENDED codes after both events are logged ensure a whole cycle ran with them
  // in effect.
  const int ended = target->Count(MSG_FORESIM_ENDED);
  ASSERT_TRUE(
      WaitUntil([&] { return target->Count(MSG_FORESIM_ENDED) >= ended + 2; }, std::chrono::seconds(60)));

  QELM::DBKRecord after, predicted;
  ASSERT_TRUE(target->Latest(QELM::Tallyhouse::GUIRTLINKDATA, after));
  ASSERT_TRUE(target->Latest(QELM::Tallyhouse::GUIPLINKDATA, predicted));
  ASSERT_TRUE(shapes::RTLink(after, kLinks));
  ASSERT_TRUE(shapes::PredLink(predicted, kLinks));
  using R = qelm_layout::RTLink;
  using P = qelm_layout::PredLink;
  // Indices 0 and 2 are links 1 (1->2) and 3 (1->3), the incident link and the work-zone link.
  for (CORBA::ULong k : {0u, 2u}) {
    // the estimate's queue fraction and speed
    EXPECT_GT(after.F[R::kQueue][k], before.F[R::kQueue][k] + 0.3f) << "link " << k + 1;
    EXPECT_LT(after.F[R::kSpeed][k], before.F[R::kSpeed][k] * 0.6f) << "link " << k + 1;
    // the prediction's first step: its queue
    EXPECT_GT(predicted.F[P::kQueue][k], 0.3f) << "link " << k + 1;
  }
  // Index 2 is the work-zone link, whose speed_limit was sent as 15.
  EXPECT_LE(after.F[R::kSpeed][2], 15.0f) << "the work zone's speed limit";
  // A link without events keeps its free-flow character.
  EXPECT_LT(after.F[R::kQueue][6], 0.3f);

  // ------------------------------------------------------------ close-down through the Task interface
  target->SetStore(QELM::Tallyhouse::_nil());
  // The store was cleared first, so ended codes arriving during close-down are not fetched.
  management->Stop();
  // Each module is asked to shut down through the Task interface it is bound under in the naming
  // service.
  for (std::size_t i = 0; i < std::size(kModuleNames); ++i) {
    CORBA::Object_var obj = Bound(kModuleNames[i], 5);
    QELM::Task_var task = QELM::Task::_narrow(obj.in());
    ASSERT_FALSE(CORBA::is_nil(task.in()));
    task->Shutdown();
  }
  // Each module must exit on its own with status 0 within 30 seconds. TearDown's Terminate covers
  // the other processes.
  for (const char* key : kModuleKeys) {
    ChildProcess& p = *procs[key];
    ASSERT_TRUE(p.Wait(std::chrono::seconds(30))) << key;
    EXPECT_EQ(p.ExitCode(), 0) << key;
  }
  for (const char* log : kModuleLogs)
    EXPECT_NE(ReadFile(run + "/" + log).find("ended normally"), std::string::npos) << log;
  // times has at least two entries by the earlier ASSERT, so front and back are valid here.
  std::printf("%zu messages, %zu records fetched, time_now %.0f to %.0f s\n", target->Codes().size(),
              target->Records().size(), times.front(), times.back());
}

// ---------------------------------------------------------------- start-up failures

TEST(ModulePrograms, RefuseBadStarts)
{
  // A 2 × 2 run directory with no naming service, an empty folder for missing-file cases, and the
  // NEARVET folder for the naming-service case.
  TempDir dir("vlq-modprog");
  const std::string run = dir.file("run");
  const std::string empty = dir.file("empty");
  const std::string nearvet = run + "/NEARVET";
  fs::create_directories(empty);
  {
    ChildProcess gen;
    ASSERT_TRUE(gen.Start(VLQ_MAKE_RUNDIR, {run, "--rows", "2", "--cols", "2"}));
    ASSERT_TRUE(gen.Wait(std::chrono::seconds(60)));
    ASSERT_EQ(gen.ExitCode(), 0);
  }
  // A free loopback port with nothing bound, so resolving the naming service there fails.
  const std::string dead_ns =
      "NameService=corbaloc::127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/NameService";
  const std::string modules = std::string(VLQ_BUILD_ROOT) + "/standins/modules/";
  struct Case
  {
    const char* label;
    const char* program;
    std::vector<std::string> args;
    const std::string* cwd;
    int status;
    const char* log;       // log file expected, or null
    const char* log_text;  // text expected in it
  };
  // Status 2 marks command-line refusals, which need no log. Status 1 marks start-up failures,
  // whose log appears in the working directory. For example, ODE started in the empty folder
  // writes ODE.log there.
  const Case cases[] = {
      {"unknown option", "NOWSIM", {"--bogus"}, &run, 2, nullptr, nullptr},
      {"seed not a number", "FARVET", {"--seed", "x"}, &run, 2, nullptr, nullptr},
      {"instance of a module without one", "NOWSIM", {"1"}, &run, 2, nullptr, nullptr},
      {"prediction instance 2", "FORESIM", {"2"}, &run, 2, nullptr, nullptr},
      {"no network.dat", "ODE", {}, &empty, 1, "ODE.log", "cannot open ../estimate/network.dat"},
      {"second instance without network.dat", "FORESIM", {"1"}, &empty, 1, "FORESIM1.log", "cannot open"},
      // The run directory is not a module's folder.
      {"started in the run directory",
       "ODP",
       {},
       &run,
       1,
       "ODP.log",
       "(ODP runs in the folder odpredict of the run directory)"},
      {"no naming service", "NEARVET", {"-ORBInitRef", dead_ns}, &nearvet, 1, "NEARVET.log", "failed"},
  };
  for (const Case& c : cases) {
    ChildProcess p;
    ChildProcess::Options o;
    o.working_dir = *c.cwd;
    o.stdout_file = dir.file("out.txt");
    o.stderr_file = dir.file("out.txt");
    ASSERT_TRUE(p.Start(modules + c.program, c.args, o)) << c.label;
    ASSERT_TRUE(p.Wait(std::chrono::seconds(60))) << c.label;
    // Both streams of each case go to out.txt, which is printed with a failure.
    EXPECT_EQ(p.ExitCode(), c.status) << c.label << ": " << ReadFile(dir.file("out.txt"));
    // Only start-up failures name a log and the text it must contain.
    if (c.log) {
      EXPECT_NE(ReadFile(*c.cwd + "/" + c.log).find(c.log_text), std::string::npos) << c.label;
    }
  }
}

}  // namespace
