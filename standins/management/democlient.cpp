// vlq_democlient: makes the calls the operator console makes against a
// running system, and prints what arrives.
//
// Usage: vlq_democlient [ORB options] [-cycles N] [-seconds S] [-real-time]
//                       [-wait NAME]... [-no-commands]
// It resolves Management, corrects its clock against it, subscribes a
// message target of its own, initialises and starts the system, sends one
// VMS and one incident, prints every message (fetching on each ended code
// the records the console fetches and printing their shapes), and after N
// cycles or S seconds withdraws its target and ends.
#include "HRTime.h"
#include "ManagementCommands.h"
#include "VQMsgTarget.h"
#include "VQORBThreadPool.h"
#include "VQOStreamLog.h"
#include "VQTimeCentral.h"
#include "qelm_command_args.h"
#include "qelm_corba_utils.h"
#include "qelm_msg_codes.h"
#include "qelm_orb_args.h"
#include "qelm_record_layout.h"
#include "qelm_result_kinds.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_mutex;
std::condition_variable g_wake;
int g_nowsim_started = 0;
int g_nowsim_ended = 0;
int g_messages = 0;
QELM::Tallyhouse_var g_tallyhouse;

void Out(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Out(const char* fmt, ...)
{
  static std::mutex out_mutex;
  std::lock_guard<std::mutex> lock(out_mutex);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stdout, fmt, ap);
  va_end(ap);
  std::fflush(stdout);
}

const char* KindName(QELM::Tallyhouse::DBKIDEnum id)
{
  using T = QELM::Tallyhouse;
  switch (id) {
  case T::NOWSIM_FLOW_PROP: return "NOWSIM_FLOW_PROP";
  case T::NOWSIM_CCA_LINKPROP: return "NOWSIM_CCA_LINKPROP";
  case T::FORESIM_PREDICTED_STATS: return "FORESIM_PREDICTED_STATS";
  case T::FORESIM_LINKPROP: return "FORESIM_LINKPROP";
  case T::ODE_PREDICTED_COEFF: return "ODE_PREDICTED_COEFF";
  case T::ODP_PREDICTED_OD: return "ODP_PREDICTED_OD";
  case T::CCA_CORRECTION: return "CCA_CORRECTION";
  case T::CCB_UPDATED_SPEED: return "CCB_UPDATED_SPEED";
  case T::GUIRTLINKDATA: return "GUIRTLINKDATA";
  case T::GUIRTSTATDATA: return "GUIRTSTATDATA";
  case T::GUIPLINKDATA: return "GUIPLINKDATA";
  case T::GUIPSTATDATA: return "GUIPSTATDATA";
  case T::FORESIM_RP_GPS: return "FORESIM_RP_GPS";
  case T::GUIPLINKDATA_1: return "GUIPLINKDATA_1";
  case T::GUIPSTATDATA_1: return "GUIPSTATDATA_1";
  case T::GUISTLINKDATA: return "GUISTLINKDATA";
  case T::GUISTSTATDATA: return "GUISTSTATDATA";
  default: return "?";
  }
}

template <class SeqArray>
std::string Shape(const char* letter, const SeqArray& a)
{
  std::string s = std::string(letter) + " " + std::to_string(a.length()) + " [";
  for (CORBA::ULong i = 0; i < a.length(); ++i) {
    if (i == 8) {
      s += " ...";
      break;
    }
    if (i)
      s += " ";
    s += std::to_string(a[i].length());
  }
  return s + "]";
}

void Fetch(QELM::Tallyhouse_ptr th, QELM::Tallyhouse::DBKIDEnum id)
{
  try {
    QELM::DBKRecord_var r = th->GetLatestRecord(id);
    std::string extra;
    constexpr CORBA::ULong kTimeNow = qelm_layout::RTStat::kTimeNow;
    if (id == QELM::Tallyhouse::GUIRTSTATDATA && r->F.length() > kTimeNow && r->F[kTimeNow].length() >= 1)
      extra = ", time_now " + std::to_string(static_cast<long>(r->F[kTimeNow][0])) + " s";
    Out("    %s: %s, %s%s\n", KindName(id), Shape("L", r->L).c_str(), Shape("F", r->F).c_str(),
        extra.c_str());
  } catch (const CORBA::Exception& e) {
    Out("    %s: GetLatestRecord failed (%s)\n", KindName(id), e._name());
  }
}

class DemoTarget : public VQMsgTarget<QELM::MSG>
{
public:
  int HandleMsg(QELM::MSG* m) override
  {
    const long code = m->ID;
    Out("  message %ld %s\n", code, MessageCodeName(code));
    QELM::Tallyhouse_var th;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      ++g_messages;
      if (code == MSG_NOWSIM_STARTED)
        ++g_nowsim_started;
      if (code == MSG_NOWSIM_ENDED)
        ++g_nowsim_ended;
      th = QELM::Tallyhouse::_duplicate(g_tallyhouse.in());
    }
    g_wake.notify_all();
    const std::vector<QELM::Tallyhouse::DBKIDEnum> kinds = ResultKindsOfEndedCode(code);
    if (!kinds.empty() && CORBA::is_nil(th.in())) {
      Out("    (no record store reference yet)\n");
      return 0;
    }
    for (auto k : kinds)
      Fetch(th.in(), k);
    return 0;
  }
};

class DemoGUI_i : public virtual POA_QELM::GUI
{
public:
  // Out of line: GCC's bounds check misreads the inlined construction of
  // the generated virtual bases.
  explicit DemoGUI_i(DemoTarget& t) __attribute__((noinline));
  void SendMsg(const QELM::MSG& m) override
  {
    try {
      m_target.Post(m);
    } catch (...) {
      throw CORBA::NO_RESOURCES();
    }
  }

private:
  DemoTarget& m_target;
};

DemoGUI_i::DemoGUI_i(DemoTarget& t) : m_target(t) {}

QELM::SystemStatus Status(QELM::Management_ptr m)
{
  QELM::SystemStatus s{};
  s.active = s.initialized = s.initialized_before = s.cyclic_running = false;
  try {
    if (!qelm_object_non_existent(m))
      s = m->GetSystemStatus();
  } catch (...) {
  }
  return s;
}

void PrintStatus(const char* when, const QELM::SystemStatus& s)
{
  Out("status %s: active %d, initialized_before %d, initialized %d, cyclic_running %d\n", when,
      s.active ? 1 : 0, s.initialized_before ? 1 : 0, s.initialized ? 1 : 0, s.cyclic_running ? 1 : 0);
}

// A mandatory detour on link 1 -> 2 through 2, 3, 4, minutes 480 to 540.
QELM::MSG DemoVMS()
{
  VMSMsgArg a;
  a.type = 2;
  a.from_node = 1;
  a.to_node = 2;
  a.params[0] = 100;
  a.params[1] = 3;
  a.start = 480;
  a.end = 540;
  a.path[0] = 2;
  a.path[1] = 3;
  a.path[2] = 4;
  return MakeCommandMsg(MSG_VMS_ADD, PackCommandArg(a));
}

// An incident on link 1 -> 2, minutes 480 to 540, severity 0.5.
QELM::MSG DemoIncident()
{
  IncidentMsgArg a;
  a.from_node = 1;
  a.to_node = 2;
  a.start = 480;
  a.end = 540;
  a.severity = 0.5f;
  return MakeCommandMsg(MSG_INCIDENT_ADD, PackCommandArg(a));
}

bool WaitForNames(CORBA::ORB_ptr orb, const std::vector<std::string>& names, int seconds)
{
  for (const auto& n : names) {
    try {
      CORBA::Object_var o = qelm_get_object(orb, n.c_str(), seconds);
      Out("%s is bound.\n", n.c_str());
    } catch (...) {
      Out("%s is not bound after %d s.\n", n.c_str(), seconds);
      return false;
    }
  }
  return true;
}

// The options after the ORB's.
struct DemoOptions
{
  int cycles = 3;
  int seconds = 120;
  bool real_time = false;
  bool commands = true;
  std::vector<std::string> wait_names;
};

// Reads the options into `opt`, at least one cycle and one second; false on
// one it does not know.
bool ParseOptions(int argc, char** argv, DemoOptions& opt)
{
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "-cycles" && v) {
      opt.cycles = std::atoi(v);
      ++i;
    } else if (a == "-seconds" && v) {
      opt.seconds = std::atoi(v);
      ++i;
    } else if (a == "-wait" && v) {
      opt.wait_names.push_back(v);
      ++i;
    } else if (a == "-real-time") {
      opt.real_time = true;
    } else if (a == "-no-commands") {
      opt.commands = false;
    } else {
      return false;
    }
  }
  if (opt.cycles < 1)
    opt.cycles = 1;
  if (opt.seconds < 1)
    opt.seconds = 1;
  return true;
}

void PrintUsage()
{
  std::fprintf(stderr, "usage: vlq_democlient [ORB options] [-cycles N] [-seconds S] [-real-time]\n"
                       "                      [-wait NAME]... [-no-commands]\n");
}

// One run of the client against Management, step by step: Run makes the
// calls (a failed step sets the exit code and the later steps that need it
// are skipped), End withdraws the target and closes the ORB down.
class DemoRun
{
public:
  DemoRun(CORBA::ORB_ptr orb, const DemoOptions& opt) : m_orb(orb), m_opt(opt) { m_target.StartThread(); }

  void Run();
  // Returns the exit code.
  int End();

private:
  QELM::GUI_ptr ServeTarget();
  void ConnectToManagement();
  void RegisterTarget(QELM::GUI_ptr gui);
  void InitializeSystem();
  void TakeRecordStore();
  void StartCycles();
  void SendCommands();
  void ReceiveCycles();
  void UnregisterTarget();
  void StopServing();

  CORBA::ORB_ptr m_orb;
  const DemoOptions& m_opt;
  int m_rc = 0;
  DemoTarget m_target;
  VQORBThreadPool m_pool;
  std::thread m_server;
  CORBA::Long m_target_id = 0;
  QELM::Management_var m_mgmt;
};

void DemoRun::Run()
{
  try {
    QELM::GUI_var gui = ServeTarget();
    ConnectToManagement();
    RegisterTarget(gui.in());
    if (!m_opt.wait_names.empty() && !WaitForNames(m_orb, m_opt.wait_names, 30))
      m_rc = 1;
    InitializeSystem();
    TakeRecordStore();
    StartCycles();
    if (m_rc == 0 && m_opt.commands)
      SendCommands();
    if (m_rc == 0)
      ReceiveCycles();
  } catch (const CORBA::Exception& e) {
    Out("CORBA exception: %s\n", e._name());
    m_rc = 1;
  } catch (int) {
    Out("Management is not bound in the naming service.\n");
    m_rc = 1;
  }
}

int DemoRun::End()
{
  if (m_target_id != 0)
    UnregisterTarget();
  VQTimeCentral::Connect(QELM::Management::_nil());
  m_target.StopLoop();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tallyhouse = QELM::Tallyhouse::_nil();
  }
  m_mgmt = QELM::Management::_nil();
  StopServing();
  m_orb->destroy();
  Out("demo client ended (%d).\n", m_rc);
  return m_rc;
}

// Activates the client's GUI object, which posts each message to the
// target, and serves it on three ORB threads; returns its reference.
QELM::GUI_ptr DemoRun::ServeTarget()
{
  CORBA::Object_var obj = m_orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(obj.in());
  PortableServer::POAManager_var pm = poa->the_POAManager();
  pm->activate();
  DemoGUI_i* gui = new DemoGUI_i(m_target);
  PortableServer::ObjectId_var oid = poa->activate_object(gui);
  gui->_remove_ref();
  CORBA::Object_var gui_obj = poa->id_to_reference(oid.in());
  QELM::GUI_var gui_ref = QELM::GUI::_narrow(gui_obj.in());
  m_pool.SetORB(m_orb);
  m_pool.SetThreadCount(3);
  m_server = std::thread([this] { m_pool.Run(); });
  return gui_ref._retn();
}

void DemoRun::ConnectToManagement()
{
  Out("Resolving Management (10 s)...\n");
  m_mgmt = qelm_get_object<QELM::Management>(m_orb, "Management", 10);
  Out("Connecting to the time synchronization server...\n");
  int sync = VQTimeCentral::Connect(m_mgmt.in());
  Out("clock correction: %s (result %d)\n", sync == 0 ? "synchronized" : "not synchronized", sync);
  PrintStatus("after connect", Status(m_mgmt.in()));
}

void DemoRun::RegisterTarget(QELM::GUI_ptr gui)
{
  m_target_id = m_mgmt->RegisterTarget(gui);
  Out("RegisterTarget: id %ld%s\n", static_cast<long>(m_target_id), m_target_id == 0 ? " (failed)" : "");
  if (m_target_id == 0)
    m_rc = 1;
}

// Initialises a system that is active and not initialised yet.
void DemoRun::InitializeSystem()
{
  QELM::SystemStatus s = Status(m_mgmt.in());
  PrintStatus("before Initialize", s);
  if (!s.active) {
    Out("Management is not active.\n");
    m_rc = 1;
  } else if (s.initialized || s.initialized_before) {
    Out("Already initialized: Initialize skipped.\n");
  } else {
    CORBA::Long r = m_mgmt->Initialize();
    Out("Initialize: %ld%s\n", static_cast<long>(r), r == 0 ? "" : " (failed)");
    if (r != 0)
      m_rc = 1;
  }
}

// The record store the target fetches from on each ended code.
void DemoRun::TakeRecordStore()
{
  QELM::Tallyhouse_var th = m_mgmt->GetDataBrokerObject();
  Out("GetDataBrokerObject: %s\n", CORBA::is_nil(th.in()) ? "nil" : "record store reference");
  std::lock_guard<std::mutex> lock(g_mutex);
  g_tallyhouse = QELM::Tallyhouse::_duplicate(th.in());
}

// Starts the cycles of an initialised system that does not run yet and
// waits up to 30 s for it to report them running.
void DemoRun::StartCycles()
{
  QELM::SystemStatus s = Status(m_mgmt.in());
  PrintStatus("before Start", s);
  if (m_rc == 0 && s.active && s.initialized && !s.cyclic_running) {
    m_mgmt->Start(m_opt.real_time ? QELM::Management::RUN_REAL_TIME : QELM::Management::RUN_SEQUENTIAL);
    Out("Start(%s) sent; waiting for the cycles to run...\n",
        m_opt.real_time ? "RUN_REAL_TIME" : "RUN_SEQUENTIAL");
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      s = Status(m_mgmt.in());
      if (s.cyclic_running || !s.active || std::chrono::steady_clock::now() > limit)
        break;
      SleepMs(static_cast<uint32_t>(std::rand() % 250));
    }
    PrintStatus("after Start", s);
    if (!s.cyclic_running)
      m_rc = 1;
  } else if (s.cyclic_running) {
    Out("Already running: Start skipped.\n");
  }
}

void DemoRun::SendCommands()
{
  m_mgmt->SendMsg(DemoVMS());
  Out("Sent MSG_VMS_ADD (428 bytes).\n");
  m_mgmt->SendMsg(DemoIncident());
  Out("Sent MSG_INCIDENT_ADD (20 bytes).\n");
}

// Waits for the cycles (one NOWSIM start past them) or the time limit.
void DemoRun::ReceiveCycles()
{
  Out("Receiving for %d cycles (at most %d s)...\n", m_opt.cycles, m_opt.seconds);
  std::unique_lock<std::mutex> lock(g_mutex);
  bool done = g_wake.wait_for(lock, std::chrono::seconds(m_opt.seconds),
                              [&] { return g_nowsim_started > m_opt.cycles; });
  Out("%d messages, %d NOWSIM cycles ended%s.\n", g_messages, g_nowsim_ended,
      done ? "" : " (time limit reached)");
  if (g_messages == 0)
    m_rc = 1;
}

void DemoRun::UnregisterTarget()
{
  try {
    CORBA::Long r = m_mgmt->UnregisterTarget(m_target_id);
    Out("UnregisterTarget: %ld\n", static_cast<long>(r));
    if (r != 0)
      m_rc = 1;
  } catch (const CORBA::Exception& e) {
    Out("UnregisterTarget failed (%s)\n", e._name());
    m_rc = 1;
  }
}

void DemoRun::StopServing()
{
  if (!m_server.joinable())
    return;
  // Let the pool finish starting its threads before it is shut down.
  for (int i = 0; i < 1000 && m_pool.GetRunningThreads() < m_pool.GetThreadCount(); ++i)
    SleepMs(10);
  m_orb->shutdown(true);
  m_server.join();
}

CORBA::ORB_ptr InitORB(int& argc, char** argv)
{
  try {
    return qelm_orb_init(argc, argv, QELM_ORB_ID);
  } catch (const CORBA::Exception& e) {
    std::fprintf(stderr, "vlq_democlient: ORB initialisation failed (%s)\n", e._name());
    return CORBA::ORB::_nil();
  }
}

}  // namespace

int main(int argc, char** argv)
{
  CORBA::ORB_var orb = InitORB(argc, argv);
  if (CORBA::is_nil(orb.in()))
    return 2;
  DemoOptions opt;
  if (!ParseOptions(argc, argv, opt)) {
    PrintUsage();
    orb->destroy();
    return 2;
  }
  DemoRun run(orb.in(), opt);
  run.Run();
  return run.End();
}
