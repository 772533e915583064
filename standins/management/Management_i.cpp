/*
 * Implements the Management servant. Initialize resolves the record store and the modules, Start
 * launches a thread that drives the bound modules over successive simulated intervals, and
 * received messages are relayed to the registered targets. m_control_mutex makes Initialize, Start
 * and StopCycles (and so Stop, Shutdown and Finish) run one at a time. m_state_mutex guards the
 * flags and references that queries read from any ORB thread. The cycle thread is stopped through
 * m_stop_cycles and m_cycle_wake, and in sequential mode it waits on ConsoleProgress between
 * cycles.
 */
#include "Management_i.h"

#include "HRTime.h"
#include "ManagementCommands.h"
#include "VQOStreamLog.h"
#include "qelm_corba_utils.h"
#include "qelm_initialize_result.h"
#include "qelm_msg_codes.h"

#include <chrono>
#include <string>
#include <utility>

namespace {

// Splits a signed millisecond count into seconds and a non-negative millisecond part. C++ division
// truncates toward zero, so -1500 gives sec -1 and rest -500, which the borrow turns into sec -2
// and msec 500, still -1.5 s.
QELM::HRTime OffsetTime(long long ms)
{
  QELM::HRTime t;
  long long sec = ms / 1000, rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    sec -= 1;
  }
  t.sec = sec;
  t.msec = rest;
  return t;
}

}  // namespace

// m_modules[id] is what GetTaskObject(id) and GetTaskStatus(id) read. FORESIM and FORESIM1 share
// the predictive kind, and ODE and ODP both follow the kRunOD line of modules.dat, so one flag
// runs or skips both.
Management_i::Management_i(CORBA::ORB_ptr orb, const Options& options, const ManagementSchedule& schedule)
    : m_orb(CORBA::ORB::_duplicate(orb)), m_opt(options), m_schedule(schedule),
      m_targets(options.target_timeout_ms),
      // Named in the order of the task ids, which a failed Initialize's
      // result uses.
      m_modules{{kInitializeModules[0], K_DESCRIPTIVE, QELM::Descriptive::_PD_repoId, kRunNowsim, {}, false},
                {kInitializeModules[1], K_PREDICTIVE, QELM::Predictive::_PD_repoId, kRunForesim, {}, false},
                {kInitializeModules[2], K_PREDICTIVE, QELM::Predictive::_PD_repoId, kRunForesim1, {}, false},
                {kInitializeModules[3], K_ODESTIMATE, QELM::ODEstimate::_PD_repoId, kRunOD, {}, false},
                {kInitializeModules[4], K_ODPREDICT, QELM::ODPredict::_PD_repoId, kRunOD, {}, false},
                {kInitializeModules[5], K_SHORTTERM, QELM::ShortTermCC::_PD_repoId, kRunNearvet, {}, false},
                {kInitializeModules[6], K_LONGTERM, QELM::LongTermCC::_PD_repoId, kRunFarvet, {}, false}},
      m_sim_time(options.start_time), m_console(options.console_log)
{
  // Keeps the task ids and the names the console decodes in step, so that the two lists cannot
  // differ in length.
  static_assert(MODULE_COUNT == kInitializeModuleCount);
}

Management_i::~Management_i()
{
  // When Finish has already run after the ORB loop, StopCycles finds no thread to join and returns
  // at once.
  Finish();
}

void Management_i::SetSelf(QELM::Management_ptr self)
{
  m_self = QELM::Management::_duplicate(self);
}

void Management_i::SetReadyCheck(std::function<bool()> ready)
{
  m_ready = std::move(ready);
}

void Management_i::SetActive(bool active)
{
  std::lock_guard<std::mutex> lock(m_state_mutex);
  m_active = active;
}

void Management_i::Finish()
{
  StopCycles();
  SetActive(false);
  m_targets.StopAll(true);
}

// Management's own notices bypass ConsoleProgress, so they never add to what the sequential cycles
// wait for.
void Management_i::PostOwn(long code)
{
  QELM::MSG m;
  m.ID = code;
  m.timestamp = GetSystemClock();
  m.arg.length(0);
  VQOStreamLog::Line("Sending message %ld (%s).\n", code, MessageCodeName(code));
  m_targets.Post(m);
}

// ---------------------------------------------------------------- messages

void Management_i::SendMsg(const QELM::MSG& m)
{
  return qelm_upcall([&]() -> void {
    // A command with a payload is logged through DescribeCommand, and one it cannot describe is
    // logged but not relayed.
    if (CommandPayloadSize(m.ID) != 0) {
      std::string text;
      bool ok = DescribeCommand(m, text);
      VQOStreamLog::Line("%s\n", text.c_str());
      if (!ok)
        return;
    } else {
      VQOStreamLog::Line("Message %ld (%s), %u bytes of payload.\n", static_cast<long>(m.ID),
                         MessageCodeName(m.ID), static_cast<unsigned>(m.arg.length()));
    }
    // The message is counted for the console only when Post returns more than zero, and
    // ConsoleProgress ignores codes whose records the console does not fetch.
    if (m_targets.Post(m) > 0)
      m_console.Delivered(m.ID);
  });
}

CORBA::Long Management_i::RegisterTarget(QELM::MessageTarget_ptr trg)
{
  return qelm_upcall([&]() -> CORBA::Long {
    CORBA::Long id = m_targets.Register(trg);
    if (id == 0)
      VQOStreamLog::Line("RegisterTarget refused a nil target.\n");
    else
      VQOStreamLog::Line("Message target %ld registered.\n", static_cast<long>(id));
    return id;
  });
}

CORBA::Long Management_i::UnregisterTarget(CORBA::Long target_id)
{
  return qelm_upcall([&]() -> CORBA::Long {
    if (m_targets.Unregister(target_id)) {
      VQOStreamLog::Line("Message target %ld withdrawn.\n", static_cast<long>(target_id));
      return 0;
    }
    VQOStreamLog::Line("UnregisterTarget: no live target %ld.\n", static_cast<long>(target_id));
    return 1;
  });
}

// ---------------------------------------------------------------- life cycle

CORBA::Long Management_i::Initialize()
{
  return qelm_upcall([&]() -> CORBA::Long {
    std::lock_guard<std::mutex> control(m_control_mutex);
    if (!ForgetEarlierInitialize())
      return 2;
    VQOStreamLog::Line("Initializing...\n");
    // A module that has just been started may still be reading its network:
    // the modules that must run are looked for until this time.
    const auto modules_until = std::chrono::steady_clock::now() + std::chrono::seconds(m_opt.module_wait_s);
    // The module deadline was fixed before this, so the time spent on the record store comes out
    // of module_wait_s. Result 1 means the store could not be resolved or its Initialize threw.
    if (!InitializeRecordStore())
      return 1;
    int bound = 0;
    long missing = 0;
    // Every module is tried even after one is missing, so the result names all of them at once. A
    // module is required only when modules.dat was read.
    for (int id = 0; id < MODULE_COUNT; ++id) {
      Module& mod = m_modules[id];
      if (!m_schedule.modules_run[mod.line]) {
        VQOStreamLog::Line("Module %s does not run (modules.dat): skipped.\n", mod.name);
        continue;
      }
      if (InitializeModule(mod, m_schedule.modules_from_file, modules_until))
        ++bound;
      else if (m_schedule.modules_from_file)
        missing |= InitializeModuleBit(id);
    }
    if (missing != 0) {
      // The console tells the operator which modules these are.
      const long result = kInitializeModulesMissing + missing;
      VQOStreamLog::Line("Initialize failed (%ld): %s\n", result, InitializeFailureText(result).c_str());
      return result;
    }
    // m_initialized_before is never cleared, so it stays true through later failed attempts.
    std::lock_guard<std::mutex> lock(m_state_mutex);
    m_initialized = true;
    m_initialized_before = true;
    VQOStreamLog::Line("Initialized: record store and %d of %d modules.\n", bound,
                       static_cast<int>(MODULE_COUNT));
    return 0;
  });
}

bool Management_i::ForgetEarlierInitialize()
{
  std::lock_guard<std::mutex> lock(m_state_mutex);
  if (m_cyclic_running) {
    VQOStreamLog::Line("Initialize refused: the cycles are running.\n");
    return false;
  }
  // The old references go before anything is resolved again, so a failing Initialize leaves no
  // earlier module or store reachable through the queries.
  m_initialized = false;
  m_tallyhouse = QELM::Tallyhouse::_nil();
  for (Module& mod : m_modules) {
    mod.task = QELM::Task::_nil();
    mod.initialized = false;
  }
  return true;
}

bool Management_i::InitializeRecordStore()
{
  QELM::Tallyhouse_var th;
  try {
    th = qelm_get_object<QELM::Tallyhouse>(m_orb.in(), "Tallyhouse", m_opt.store_wait_s);
  } catch (...) {
    VQOStreamLog::Line("Initialize failed: the record store Tallyhouse is not available.\n");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(m_state_mutex);
    // Published before Tallyhouse::Initialize runs, so a GetDataBrokerObject call arriving during
    // that call already gets the store.
    m_tallyhouse = QELM::Tallyhouse::_duplicate(th.in());
  }
  try {
    // The record store corrects its clock against this service inside the
    // call, which may sample for up to half a minute.
    omniORB::setClientCallTimeout(th.in(), 60000);
    CORBA::Long r = th->Initialize(m_self.in());
    // A non-zero result only means the store's clock is uncorrected, and Initialize goes on with
    // the modules.
    if (r != 0)
      VQOStreamLog::Line("Tallyhouse::Initialize returned %ld (its clock is not corrected).\n",
                         static_cast<long>(r));
    else
      VQOStreamLog::Line("Record store initialized.\n");
  } catch (const CORBA::Exception& e) {
    VQOStreamLog::Line("Initialize failed: Tallyhouse::Initialize raised %s.\n", e._name());
    std::lock_guard<std::mutex> lock(m_state_mutex);
    // An exception, unlike a non-zero result, withdraws the published reference and fails
    // Initialize.
    m_tallyhouse = QELM::Tallyhouse::_nil();
    return false;
  }
  return true;
}

bool Management_i::InitializeModule(Module& mod, bool required, std::chrono::steady_clock::time_point until)
{
  // A module that must run fails Initialize; any other is left out.
  const char* outcome = required ? "" : ": skipped";
  int wait_s = 0;
  // A required module gets the whole seconds left before the shared deadline, truncated and never
  // negative. With 150 s allowed and 3.4 s spent, the first is looked for up to 146 s, and after
  // the deadline later ones get 0 s, as an optional module does.
  if (required) {
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
    wait_s = left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  QELM::Task_var task;
  try {
    task = qelm_get_object<QELM::Task>(m_orb.in(), mod.name, wait_s);
  } catch (...) {
    if (required)
      VQOStreamLog::Line("Module %s is not bound (looked for %d s).\n", mod.name, wait_s);
    else
      VQOStreamLog::Line("Module %s is not bound: skipped.\n", mod.name);
    return false;
  }
  try {
    // Checking the interface here lets RunCycle narrow the reference without a remote check.
    if (!task->_is_a(mod.repository_id)) {
      VQOStreamLog::Line("Module %s has the wrong interface%s.\n", mod.name, outcome);
      return false;
    }
    CORBA::Long r = task->Initialize(m_self.in());
    if (r != 0) {
      VQOStreamLog::Line("Module %s refused Initialize (%ld)%s.\n", mod.name, static_cast<long>(r), outcome);
      return false;
    }
  } catch (const CORBA::Exception& e) {
    VQOStreamLog::Line("Module %s failed to initialize (%s)%s.\n", mod.name, e._name(), outcome);
    return false;
  }
  // The reference is stored only after a successful Initialize, so a refusing module stays nil and
  // every cycle skips it.
  std::lock_guard<std::mutex> lock(m_state_mutex);
  mod.task = QELM::Task::_duplicate(task.in());
  mod.initialized = true;
  VQOStreamLog::Line("Module %s initialized.\n", mod.name);
  return true;
}

void Management_i::Start(QELM::Management::RunModeEnum run_mode)
{
  return qelm_upcall([&]() -> void {
    std::lock_guard<std::mutex> control(m_control_mutex);
    const bool real_time = run_mode == QELM::Management::RUN_REAL_TIME;
    {
      std::lock_guard<std::mutex> lock(m_state_mutex);
      if (!m_active || !m_initialized) {
        VQOStreamLog::Line("Start refused: not initialized.\n");
        return;
      }
      if (m_cyclic_running) {
        VQOStreamLog::Line("Start ignored: the cycles are already running.\n");
        return;
      }
      // Claimed before the thread exists, so GetSystemStatus and ForgetEarlierInitialize see the
      // cycles as running from here on.
      m_cyclic_running = true;
    }
    // A thread from earlier cycles clears m_cyclic_running before posting its stop notice and may
    // still be running, so it is joined before its stop flag is reset.
    if (m_cycle_thread.joinable())
      m_cycle_thread.join();
    {
      std::lock_guard<std::mutex> lock(m_cycle_mutex);
      m_stop_cycles = false;
    }
    // What the console's file holds so far is not these cycles' doing.
    m_console.Restart();
    // The stall fields belong to the cycle thread, which does not exist yet, so they are reset
    // here without a lock.
    m_console_stalled = false;
    VQOStreamLog::Line("Cyclic executive started (%s, %d s per cycle).\n",
                       real_time ? "real time" : "sequential", m_schedule.cycle_seconds);
    PostOwn(MSG_CYCLIC_STARTED);
    m_cycle_thread = std::thread(&Management_i::CycleLoop, this, real_time);
  });
}

CORBA::Long Management_i::StopCycles()
{
  std::lock_guard<std::mutex> control(m_control_mutex);
  {
    std::lock_guard<std::mutex> lock(m_cycle_mutex);
    m_stop_cycles = true;
  }
  // Wakes the thread from its pause or from WaitForConsole's polling, while a remote module call
  // in progress still finishes first.
  m_cycle_wake.notify_all();
  if (!m_cycle_thread.joinable())
    return 1;
  m_cycle_thread.join();
  return 0;
}

CORBA::Long Management_i::Stop()
{
  return qelm_upcall([&]() -> CORBA::Long {
    VQOStreamLog::Line("Stop requested.\n");
    return StopCycles();
  });
}

void Management_i::Shutdown()
{
  return qelm_upcall([&]() -> void {
    VQOStreamLog::Line("Shutting down...\n");
    StopCycles();
    SetActive(false);
    // What the cycles sent last (the stop code among it) reaches the targets
    // while the ORB still runs; a target that takes longer is drained at exit.
    m_targets.WaitDelivered(std::chrono::milliseconds(m_opt.target_timeout_ms));
    // The ready check is polled every 10 ms for at most 10 s, and without one the ORB is shut down
    // at once.
    if (m_ready) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!m_ready() && std::chrono::steady_clock::now() < limit)
        SleepMs(10);
    }
    // With false, the ORB does not wait for running requests, this one among them, to complete.
    m_orb->shutdown(false);
  });
}

// ---------------------------------------------------------------- queries

QELM::SystemStatus Management_i::GetSystemStatus()
{
  return qelm_upcall([&]() -> QELM::SystemStatus {
    QELM::SystemStatus s;
    s.timestamp = GetSystemClock();
    std::lock_guard<std::mutex> lock(m_state_mutex);
    s.active = m_active;
    s.initialized_before = m_initialized_before;
    s.initialized = m_initialized;
    s.cyclic_running = m_cyclic_running;
    return s;
  });
}

QELM::HRTime Management_i::GetSystemClock()
{
  QELM::HRTime t = HRTimeNow();
  if (m_opt.clock_offset_ms != 0)
    t += OffsetTime(m_opt.clock_offset_ms);
  return t;
}

QELM::Tallyhouse_ptr Management_i::GetDataBrokerObject()
{
  return qelm_upcall([&]() -> QELM::Tallyhouse_ptr {
    std::lock_guard<std::mutex> lock(m_state_mutex);
    return QELM::Tallyhouse::_duplicate(m_tallyhouse.in());
  });
}

QELM::Task_ptr Management_i::GetTaskObject(CORBA::Long objID)
{
  return qelm_upcall([&]() -> QELM::Task_ptr {
    std::lock_guard<std::mutex> lock(m_state_mutex);
    if (objID < 0 || objID >= MODULE_COUNT)
      return QELM::Task::_nil();
    return QELM::Task::_duplicate(m_modules[objID].task.in());
  });
}

QELM::TaskStatus Management_i::GetTaskStatus(CORBA::Long objID)
{
  return qelm_upcall([&]() -> QELM::TaskStatus {
    QELM::TaskStatus s;
    s.timestamp = GetSystemClock();
    s.ID = objID;
    s.active = false;
    s.initialized = false;
    std::lock_guard<std::mutex> lock(m_state_mutex);
    if (objID >= 0 && objID < MODULE_COUNT) {
      // A module that a cycle dropped shows active false while initialized stays true.
      s.active = !CORBA::is_nil(m_modules[objID].task.in());
      s.initialized = m_modules[objID].initialized;
    }
    return s;
  });
}

// ---------------------------------------------------------------- cycles

void Management_i::CycleLoop(bool real_time)
{
  using clock = std::chrono::steady_clock;
  int pace_ms = m_opt.pause_ms;
  // Real time paces by pace_ms when it is set, else by the cycle length from scheduler.dat (60 s
  // cycles every 60000 ms), else every 2000 ms. Sequential mode pauses pause_ms.
  if (real_time) {
    if (m_opt.pace_ms >= 0)
      pace_ms = m_opt.pace_ms;
    else if (m_schedule.from_file)
      pace_ms = m_schedule.cycle_seconds * 1000;
    else
      pace_ms = 2000;
  }
  // Real-time deadlines count from t0, so a slow cycle does not shift later ones. With a 2000 ms
  // pace the fourth cycle is due at t0 + 6000 ms whatever the third took, and an overrun slot is
  // followed at once.
  const auto t0 = clock::now();
  long long k = 0;
  // Nothing thrown leaves the thread: a failure ends the cycles as a stop does.
  try {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m_cycle_mutex);
        if (m_stop_cycles)
          break;
      }
      // m_sim_time carries over between Starts, so with 60 s cycles from 3600 the runs are 3600 to
      // 3660, then 3660 to 3720.
      const double start = m_sim_time;
      const double end = start + m_schedule.cycle_seconds;
      RunCycle(start, end);
      m_sim_time = end;
      ++k;
      // The sequential pause counts from the cycle's end, so a 40 ms console wait leaves 60 ms of
      // a 100 ms pause.
      const auto next = real_time ? t0 + std::chrono::milliseconds(pace_ms * k)
                                  : clock::now() + std::chrono::milliseconds(pace_ms);
      // The console takes the newest records: the next cycle waits until it
      // has taken this one's.
      if (!real_time)
        WaitForConsole();
      std::unique_lock<std::mutex> lock(m_cycle_mutex);
      m_cycle_wake.wait_until(lock, next, [this] { return m_stop_cycles; });
    }
  } catch (...) {
    // k counts finished cycles, so k + 1 is the cycle that threw.
    VQOStreamLog::Line("Cyclic executive failed in cycle %lld.\n", k + 1);
  }
  {
    std::lock_guard<std::mutex> lock(m_state_mutex);
    m_cyclic_running = false;
  }
  VQOStreamLog::Line("Cyclic executive stopped after %lld cycles.\n", k);
  PostOwn(MSG_CYCLIC_STOPPED);
}

void Management_i::RunCycle(double start, double end)
{
  VQOStreamLog::Line("Cycle %.0f to %.0f s.\n", start, end);
  for (Module& mod : m_modules) {
    {
      std::lock_guard<std::mutex> lock(m_cycle_mutex);
      // A stop takes effect between modules, so it waits for at most the call in progress.
      if (m_stop_cycles)
        return;
    }
    QELM::Task_var task;
    {
      std::lock_guard<std::mutex> lock(m_state_mutex);
      // The reference is copied under the lock and called outside it, so queries are not blocked
      // for the length of a remote call.
      task = QELM::Task::_duplicate(mod.task.in());
    }
    if (CORBA::is_nil(task.in()))
      continue;
    try {
      CORBA::Object_ptr obj = task.in();
      switch (mod.kind) {
      case K_DESCRIPTIVE: {
        QELM::Descriptive_var d = QELM::Descriptive::_unchecked_narrow(obj);
        d->Simulate(static_cast<CORBA::ULongLong>(start), static_cast<CORBA::ULongLong>(end), 0);
        break;
      }
      case K_PREDICTIVE: {
        QELM::Predictive_var p = QELM::Predictive::_unchecked_narrow(obj);
        p->Simulate(0);
        break;
      }
      case K_ODESTIMATE: {
        QELM::ODEstimate_var o = QELM::ODEstimate::_unchecked_narrow(obj);
        // ODE is given the cycle's end before its correction runs.
        o->RunODEStart(static_cast<CORBA::Float>(end));
        o->RunODECorrection();
        break;
      }
      case K_ODPREDICT: {
        QELM::ODPredict_var o = QELM::ODPredict::_unchecked_narrow(obj);
        CORBA::Float s = static_cast<CORBA::Float>(end);
        // The horizon is 1800 unless scheduler.dat sets it.
        o->RunODPredict(s, static_cast<CORBA::Float>(m_schedule.odp_horizon_seconds));
        break;
      }
      case K_SHORTTERM: {
        QELM::ShortTermCC_var c = QELM::ShortTermCC::_unchecked_narrow(obj);
        c->RunShortTermCC();
        break;
      }
      case K_LONGTERM: {
        QELM::LongTermCC_var c = QELM::LongTermCC::_unchecked_narrow(obj);
        c->RunLongTermCC();
        break;
      }
      }
    } catch (const CORBA::Exception& e) {
      VQOStreamLog::Line("Module %s failed in its cycle (%s): dropped from the cycles.\n", mod.name,
                         e._name());
      std::lock_guard<std::mutex> lock(m_state_mutex);
      // A nil reference makes every later cycle skip the module until the next Initialize.
      // Non-CORBA exceptions end the cycles through CycleLoop's catch.
      mod.task = QELM::Task::_nil();
    }
  }
}

void Management_i::WaitForConsole()
{
  long pending = m_console.Pending();
  // While stalled, the console is waited for again only once its handled count moves past the one
  // recorded at the stall, for instance from 12 to 13.
  if (m_console_stalled) {
    // No wait for a console that let the last one run out, until it shows
    // progress again.
    if (m_console.Handled() == m_console_stalled_at)
      return;
    m_console_stalled = false;
    VQOStreamLog::Line("The console handles results again: the cycles wait for it.\n");
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_opt.console_wait_ms);
  while (pending > 0) {
    if (std::chrono::steady_clock::now() >= limit) {
      VQOStreamLog::Line("The console has not handled the results within %d ms (%ld message%s behind): the "
                         "cycles go on without waiting for it.\n",
                         m_opt.console_wait_ms, pending, pending == 1 ? "" : "s");
      m_console_stalled = true;
      m_console_stalled_at = m_console.Handled();
      return;
    }
    {
      std::unique_lock<std::mutex> lock(m_cycle_mutex);
      // Polls every 10 ms and returns early on a stop, so Stop does not wait out the bound.
      if (m_cycle_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop_cycles; }))
        return;
    }
    pending = m_console.Pending();
  }
}
