// Management_i: the Management service stand-in. It hands out the record
// store, drives the bound modules in cycles, keeps the system status and
// delivers every message it receives to every registered target. Between
// sequential cycles it waits, within a bound, until the console has handled
// the results delivered so far (ConsoleProgress.h).
#pragma once

#include "ConsoleProgress.h"
#include "ManagementSchedule.h"
#include "TargetRegistry.h"

#include <QELM.hh>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class Management_i : public virtual POA_QELM::Management
{
public:
  struct Options
  {
    long long clock_offset_ms = 0;       // added to the local clock by GetSystemClock
    int pace_ms = -1;                    // real-time pace per cycle; -1: from the cycle length
    int pause_ms = 100;                  // pause between sequential cycles
    double start_time = 3600;            // simulated start, seconds of the day (01:00)
    unsigned target_timeout_ms = 10000;  // bound of one delivery to a target
    int store_wait_s = 3;                // how long Initialize looks for the record store
    // How long after its start Initialize looks for the modules that
    // modules.dat runs (the console waits three minutes for Initialize).
    int module_wait_s = 150;
    // The console's progress lines, relative to the working directory (the
    // run directory); "" : the cycles never wait for the console.
    std::string console_log = "debug.log";
    // The longest wait between sequential cycles for the console.
    int console_wait_ms = 60000;
  };

  Management_i(CORBA::ORB_ptr orb, const Options& options, const ManagementSchedule& schedule);
  ~Management_i() override;

  // The object's own reference, handed to the record store and the modules.
  void SetSelf(QELM::Management_ptr self);
  void SetActive(bool active);
  // Tells whether every ORB thread of the program has entered the ORB's
  // loop; Shutdown waits for it (bounded), so that a Shutdown that comes
  // right after the start does not end the pool's start-up half-way.
  void SetReadyCheck(std::function<bool()> ready);
  // After the ORB loop: stops the cycles and the deliveries.
  void Finish();

  // MessageTarget
  void SendMsg(const QELM::MSG& m) override;
  // MessagePublisher
  CORBA::Long RegisterTarget(QELM::MessageTarget_ptr trg) override;
  CORBA::Long UnregisterTarget(CORBA::Long target_id) override;
  // Management
  CORBA::Long Initialize() override;
  void Start(QELM::Management::RunModeEnum run_mode) override;
  CORBA::Long Stop() override;
  void Shutdown() override;
  QELM::SystemStatus GetSystemStatus() override;
  QELM::HRTime GetSystemClock() override;
  QELM::Tallyhouse_ptr GetDataBrokerObject() override;
  // Task ids: 0 NOWSIM, 1 FORESIM, 2 FORESIM1, 3 ODE, 4 ODP, 5 NEARVET,
  // 6 FARVET. An unknown id, or a module not bound, gives a nil reference
  // and a status with both flags false.
  QELM::Task_ptr GetTaskObject(CORBA::Long objID) override;
  QELM::TaskStatus GetTaskStatus(CORBA::Long objID) override;

  enum { MODULE_COUNT = 7 };

private:
  enum Kind { K_DESCRIPTIVE, K_PREDICTIVE, K_ODESTIMATE, K_ODPREDICT, K_SHORTTERM, K_LONGTERM };
  struct Module
  {
    const char* name;           // bound under {"QELM", name}
    Kind kind;                  // how a cycle drives it
    const char* repository_id;  // the interface of its kind
    ModulesLine line;           // its line of modules.dat
    QELM::Task_var task;        // nil when not bound or dropped
    bool initialized = false;
  };

  // The steps of Initialize: forget the references of an earlier one
  // (false while the cycles run), resolve and initialize the record store,
  // then resolve and initialize one module: a module that must run is
  // looked for until the time given, any other once (false when it is not
  // available).
  bool ForgetEarlierInitialize();
  bool InitializeRecordStore();
  bool InitializeModule(Module& mod, bool required, std::chrono::steady_clock::time_point until);

  void PostOwn(long code);
  void CycleLoop(bool real_time);
  void RunCycle(double start, double end);
  // Between sequential cycles: until the console has handled the results
  // delivered, at most console_wait_ms. A console that lets the bound pass
  // is not waited for again until it handles results again.
  void WaitForConsole();
  CORBA::Long StopCycles();

  CORBA::ORB_var m_orb;
  Options m_opt;
  ManagementSchedule m_schedule;
  QELM::Management_var m_self;
  std::function<bool()> m_ready;
  TargetRegistry m_targets;

  std::mutex m_state_mutex;  // status flags, references
  bool m_active = false;
  bool m_initialized = false;
  bool m_initialized_before = false;
  bool m_cyclic_running = false;
  QELM::Tallyhouse_var m_tallyhouse;
  Module m_modules[MODULE_COUNT];

  std::mutex m_control_mutex;  // Initialize, Start, Stop, Shutdown one at a time
  std::thread m_cycle_thread;
  std::mutex m_cycle_mutex;
  std::condition_variable m_cycle_wake;
  bool m_stop_cycles = false;
  double m_sim_time;

  ConsoleProgress m_console;
  // The cycle thread's; Start resets them before it starts the thread.
  bool m_console_stalled = false;  // the last wait ran out
  long m_console_stalled_at = 0;   // results the console had handled then
};
