/*
 * Drives the system's life through a Management reference guarded by m_mutex, alongside a
 * record-store reference and the ORB held in m_store. Each public operation reads the status first
 * (CheckStatus), then runs its remote call through OnManagement. OnManagement copies the reference
 * under the lock and calls without it, so a slow call never blocks other threads. Failures turn
 * into a code plus a text kept for the calling thread; a timed-out call gets a text saying
 * Management may still act, apart from a refusal or a dead peer.
 */
#include "VQSystemController.h"

#include <cstdlib>
#include <thread>

#include "HRTime.h"
#include "ScenarioObjects.h"
#include "VQOStreamLog.h"
#include "VQTimeCentral.h"
#include "qelm_command_args.h"
#include "qelm_corba_utils.h"
#include "qelm_initialize_result.h"
#include "qelm_msg_codes.h"

namespace {

// Only TextOfCode refers to these seven status texts, for codes 1 to 7; the last three texts are
// passed explicitly to Fail by Connect, Subscribe and Unsubscribe.
const char kTextNotActive[] = "VORLANTIS-Q currently not active.";
const char kTextActive[] = "VORLANTIS-Q is currently active.";
const char kTextNotRunning[] = "VORLANTIS-Q is currently not running.";
const char kTextRunning[] = "VORLANTIS-Q is currently running.";
const char kTextNotInitialized[] = "VORLANTIS-Q is not initialized.";
const char kTextInitialized[] = "VORLANTIS-Q is already initialized.";
const char kTextInitializedBefore[] = "VORLANTIS-Q was initialized before. Cannot re-initialize.";
const char kTextSubscribe[] = "Failed to subscribe for messages.";
const char kTextUnsubscribe[] = "Failed to unsubscribe the message target.";
const char kTextUnknown[] = "Unkonwn error occurred.";
const char kTextNoSync[] = "Unable to synchronize time.";

// Seconds Connect waits for Management to appear in the naming service.
constexpr int kResolveTimeoutS = 10;

// A call that reached its peer and got no answer within its time-out: the
// peer may still carry it out.
bool NotAnswered(const CORBA::SystemException& e)
{
  // omniORB reports a client call time-out as TRANSIENT with minor TRANSIENT_CallTimedout, so both
  // forms count; a TRANSIENT with any other minor, such as a refused connection, counts as
  // answered.
  if (dynamic_cast<const CORBA::TIMEOUT*>(&e))
    return true;
  return dynamic_cast<const CORBA::TRANSIENT*>(&e) && e.minor() == omni::TRANSIENT_CallTimedout;
}

// A reference of its own to the object that m names. A duplicate is the
// same reference as m, shared by every holder (the clock correction, the
// command queue's thread): a bound set on it would hold for all their calls
// too. Calls on the new reference share m's connections.
QELM::Management_ptr OwnReference(CORBA::ORB_ptr orb, QELM::Management_ptr m)
{
  CORBA::String_var ior = orb->object_to_string(m);
  CORBA::Object_var obj = orb->string_to_object(ior.in());
  // _unchecked_narrow makes no remote call, so building the reference costs no round trip to
  // Management.
  return QELM::Management::_unchecked_narrow(obj.in());
}

// Codes 1 to 7 match CheckStatus's refusals; any other code, including 8 and 9, gets the
// unknown-error text, which is what a bare Fail(9) keeps.
const char* TextOfCode(int code)
{
  switch (code) {
  case 1: return kTextNotActive;
  case 2: return kTextActive;
  case 3: return kTextNotRunning;
  case 4: return kTextRunning;
  case 5: return kTextNotInitialized;
  case 6: return kTextInitialized;
  case 7: return kTextInitializedBefore;
  default: return kTextUnknown;
  }
}

}  // namespace

VQSystemController::VQSystemController() = default;

VQSystemController::~VQSystemController()
{
  m_store.Set(QELM::Tallyhouse::_nil());
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_management = QELM::Management::_nil();
  }
  m_store.SetORB(CORBA::ORB::_nil());
}

std::string VQSystemController::GetLastError() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A thread that never failed has no entry and gets "".
  const auto it = m_errors.find(std::this_thread::get_id());
  return it == m_errors.end() ? std::string() : it->second;
}

int VQSystemController::Fail(int code, const char* text)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Overwrites the thread's previous text; the map keeps one entry per thread that ever failed.
  m_errors[std::this_thread::get_id()] = text;
  return code;
}

int VQSystemController::Fail(int code)
{
  return Fail(code, TextOfCode(code));
}

QELM::Management_ptr VQSystemController::DuplicateManagement() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Duplicated under the lock so the caller owns its own count and can call Management after the
  // lock is released, even if Disconnect clears m_management meanwhile.
  return QELM::Management::_duplicate(m_management.in());
}

void VQSystemController::SetORB(CORBA::ORB_ptr orb)
{
  m_store.SetORB(orb);
}

CORBA::ORB_ptr VQSystemController::DuplicateORB() const
{
  return m_store.ORB();
}

void VQSystemController::SetRecordStore(QELM::Tallyhouse_ptr store)
{
  m_store.Set(store);
}

bool VQSystemController::HasManagement() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return !CORBA::is_nil(m_management.in());
}

bool VQSystemController::HasRecordStore() const
{
  // Uses Held, not Get, which lets FetchLatest tell "no store set" from "store set but not
  // reachable".
  QELM::Tallyhouse_var held = m_store.Held();
  return !CORBA::is_nil(held.in());
}

void VQSystemController::SetStartTimeout(std::chrono::milliseconds timeout)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_startTimeout = timeout;
}

void VQSystemController::GetSystemStatus(QELM::SystemStatus& status)
{
  ReadStatus(status);
}

bool VQSystemController::ReadStatus(QELM::SystemStatus& status)
{
  QELM::Management_var m = DuplicateManagement();
  bool answered = true;
  try {
    // A nil or vanished Management falls through to the cleared flags with answered still true:
    // nothing timed out.
    if (!CORBA::is_nil(m.in()) && !m->_non_existent()) {
      status = m->GetSystemStatus();
      return true;
    }
  } catch (const CORBA::SystemException& e) {
    // Only a time-out makes the result false; any other failure clears the flags but still reports
    // answered.
    answered = !NotAnswered(e);
  } catch (...) {
  }
  status.active = false;
  status.initialized_before = false;
  status.initialized = false;
  status.cyclic_running = false;
  return answered;
}

int VQSystemController::CheckStatus(std::initializer_list<Check> checks, QELM::SystemStatus* read)
{
  // Example: Initialize's checks on a system that is active and initialized stop at
  // kNotInitialized and return 6, so kNeverInitialized is not evaluated. Without Management every
  // flag is false, so kActive fails with 1.
  QELM::SystemStatus s{};
  GetSystemStatus(s);
  if (read)
    *read = s;
  for (Check c : checks) {
    switch (c) {
    case kActive:
      if (!s.active)
        return Fail(1);
      break;
    case kNotActive:
      if (s.active)
        return Fail(2);
      break;
    case kRunning:
      if (!s.cyclic_running)
        return Fail(3);
      break;
    case kNotRunning:
      if (s.cyclic_running)
        return Fail(4);
      break;
    case kInitialized:
      if (!s.initialized)
        return Fail(5);
      break;
    case kNotInitialized:
      if (s.initialized)
        return Fail(6);
      break;
    case kNeverInitialized:
      if (s.initialized_before)
        return Fail(7);
      break;
    }
  }
  return 0;
}

int VQSystemController::Connect()
{
  // Passes when no Management is held, since the status then reads inactive; a held, active
  // Management returns 2.
  if (int code = CheckStatus({kNotActive}))
    return code;
  try {
    CORBA::ORB_var orb = DuplicateORB();
    if (CORBA::is_nil(orb.in()))
      return Fail(9);
    // Waits up to kResolveTimeoutS seconds for the name; a failure throws and lands in the
    // catch-all as code 9.
    QELM::Management_var m = qelm_get_object<QELM::Management>(orb.in(), "Management", kResolveTimeoutS);
    // Every later call on the reference (its duplicates are the same
    // reference) is bounded.
    omniORB::setClientCallTimeout(m.in(), kCallTimeoutMs);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Stored before the clock synchronises, so HasManagement is true even when the next step
      // fails with kTextNoSync.
      m_management = QELM::Management::_duplicate(m.in());
    }
    VQOStreamLog::Line("Connecting to the time synchronization server...\n");
    if (VQTimeCentral::Connect(m.in()) != 0)
      return Fail(9, kTextNoSync);
    // A new connection forgets any earlier store until Initialize sets one.
    m_store.Set(QELM::Tallyhouse::_nil());
    return 0;
  } catch (...) {
    return Fail(9);
  }
}

int VQSystemController::Disconnect(bool force)
{
  QELM::SystemStatus s{};
  GetSystemStatus(s);
  if (s.cyclic_running) {
    // The text is kept even with force; a forced call goes on, and its code then depends only on
    // the active flag.
    Fail(4);
    if (!force)
      return 4;
  }
  // A Management that is not active yields 1, yet the references below are dropped either way.
  const int result = s.active ? 0 : Fail(1);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_management = QELM::Management::_nil();
  }
  m_store.Set(QELM::Tallyhouse::_nil());
  return result;
}

template <class F>
int VQSystemController::OnManagement(F&& call, const char* noAnswer)
{
  try {
    QELM::Management_var m = DuplicateManagement();
    if (CORBA::is_nil(m.in()))
      return Fail(9);
    return call(m.in());
  } catch (const CORBA::SystemException& e) {
    // Only a time-out gets the caller's noAnswer text; every other system exception keeps code 9's
    // generic text.
    return NotAnswered(e) ? Fail(9, noAnswer) : Fail(9);
  } catch (...) {
    return Fail(9);
  }
}

int VQSystemController::Initialize()
{
  if (int code = CheckStatus({kActive, kNotInitialized, kNeverInitialized}))
    return code;
  return OnManagement([this](QELM::Management_ptr m) {
    // Initialize waits for the record store and the modules: its longer
    // bound is set on a reference of its own, so that the calls other
    // threads make meanwhile keep the usual one.
    CORBA::ORB_var orb = DuplicateORB();
    if (CORBA::is_nil(orb.in()))
      return Fail(9);
    // The longer bound goes on this separate reference, leaving kCallTimeoutMs on the shared one.
    QELM::Management_var initializing = OwnReference(orb.in(), m);
    omniORB::setClientCallTimeout(initializing.in(), kInitializeTimeoutMs);
    const CORBA::Long result = initializing->Initialize();
    if (result != 0) {
      // Management names the modules it could not reach; any other failure
      // has no reason to tell.
      const std::string why = InitializeFailureText(result);
      return why.empty() ? Fail(9) : Fail(9, why.c_str());
    }
    // Fetched through m, under the normal bound, only after Initialize returned 0.
    QELM::Tallyhouse_var store = m->GetDataBrokerObject();
    SetRecordStore(store.in());
    return 0;
  });
}

int VQSystemController::Start(QELM::Management::RunModeEnum mode)
{
  if (int code = CheckStatus({kActive, kInitialized, kNotRunning}))
    return code;
  std::chrono::milliseconds timeout;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied under the lock because the lambda runs while no lock is held.
    timeout = m_startTimeout;
  }
  return OnManagement([&](QELM::Management_ptr m) {
    m->Start(mode);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QELM::SystemStatus s{};
    // The first read comes right after the start is sent. Example: with the default 120000 ms, the
    // loop polls about every 125 ms on average until cyclic_running shows, a read times out, or
    // the deadline passes.
    bool answered = ReadStatus(s);
    for (;;) {
      if (s.cyclic_running)
        return 0;
      // The start was sent: a Management that does not answer may still
      // start the cycles.
      if (!answered)
        return Fail(9, kTextNoAnswer);
      // The poll ends when the system stops being active, or at the bound.
      if (std::chrono::steady_clock::now() >= deadline)
        return Fail(9);
      // A random pause of 0 to 249 ms between status reads.
      SleepMs(static_cast<uint32_t>(std::rand() % 250));
      answered = ReadStatus(s);
      // Covers a Management that answered but reports inactive, and a vanished one, since
      // ReadStatus then answers true with the flags cleared.
      if (answered && !s.active)
        return Fail(9);
    }
  });
}

int VQSystemController::Subscribe(QELM::MessageTarget_ptr target, CORBA::Long& id)
{
  if (int code = CheckStatus({kActive}))
    return code;
  return OnManagement([&](QELM::Management_ptr m) {
    // id is written even when Management refuses; 0 means refusal and gives code 8.
    id = m->RegisterTarget(target);
    return id != 0 ? 0 : Fail(8, kTextSubscribe);
  });
}

int VQSystemController::Unsubscribe(CORBA::Long id)
{
  if (int code = CheckStatus({kActive}))
    return code;
  return OnManagement(
      [&](QELM::Management_ptr m) { return m->UnregisterTarget(id) == 0 ? 0 : Fail(8, kTextUnsubscribe); });
}

int VQSystemController::Stop()
{
  if (int code = CheckStatus({kActive, kRunning}))
    return code;
  return OnManagement([](QELM::Management_ptr m) {
    // Returns once Management accepts the call; nothing here waits for the cycles to end.
    m->Stop();
    return 0;
  });
}

int VQSystemController::Shutdown(bool force)
{
  QELM::SystemStatus s{};
  // The status read by the check is kept in s, so the running test below needs no second call.
  if (int code = CheckStatus({kActive}, &s))
    return code;
  if (s.cyclic_running && !force)
    return Fail(4);
  const int code = OnManagement([](QELM::Management_ptr m) {
    // The clock correction is handed a nil Management before the shutdown request goes out.
    VQTimeCentral::Connect(QELM::Management::_nil());
    m->Shutdown();
    return 0;
  });
  if (code != 0)
    return code;
  // Drops the Management and store references; its own code is not returned.
  Disconnect(force);
  return 0;
}

int VQSystemController::SendMsg(const QELM::MSG& msg)
{
  // No status check: a command goes straight to Management, and a time-out keeps
  // kTextCommandNoAnswer.
  return OnManagement(
      [&](QELM::Management_ptr m) {
        m->SendMsg(msg);
        return 0;
      },
      kTextCommandNoAnswer);
}

int VQSystemController::SendIncident(int action, int fromNode, int toNode, float start, float end,
                                     float severity)
{
  // Incident, VMS and work-zone commands all end in SendMsg, so they share its error handling.
  const CommandPayload c = IncidentCommand(action, fromNode, toNode, start, end, severity);
  return SendMsg(MakeCommandMsg(c.code, c.arg));
}

// The console hands over a sign's detour nodes in an array of its own size;
// the command reads that many.
static_assert(kVMSMaxDetourNodes == VMSMsgArg::MAX_PATH_NODES,
              "a sign's detour nodes fill the command's path");

int VQSystemController::SendVMS(int action, int type, int fromNode, int toNode, const int* params,
                                float start, float end, const int* subPath)
{
  const CommandPayload c = VMSCommand(action, type, fromNode, toNode, params, start, end, subPath);
  return SendMsg(MakeCommandMsg(c.code, c.arg));
}

int VQSystemController::SendWorkZone(int action, int fromNode, int toNode, float start, float end,
                                     float capacityReduction, int speedLimit, int dischargeRate)
{
  const CommandPayload c =
      WorkZoneCommand(action, fromNode, toNode, start, end, capacityReduction, speedLimit, dischargeRate);
  return SendMsg(MakeCommandMsg(c.code, c.arg));
}

bool VQSystemController::FetchLatest(QELM::Tallyhouse::DBKIDEnum kind, PlainRecord& out, std::string& error)
{
  const std::string what = "fetching " + ResultKindName(static_cast<int>(kind));
  // Get may return nil while a reference is still held; HasRecordStore tells that case apart from
  // never having a store.
  QELM::Tallyhouse_var store = m_store.Get();
  if (CORBA::is_nil(store.in())) {
    error = HasRecordStore()
                ? what + " failed: the record store Tallyhouse is not bound in the naming service "
                         "or does not answer."
                : "no record store (the system is not initialized).";
    return false;
  }
  try {
    QELM::DBKRecord_var r = store->GetLatestRecord(kind);
    // _retn hands the record's ownership to ToPlainRecord.
    out = ToPlainRecord(r._retn(), static_cast<int>(kind));
    // Successes and system failures are both reported to m_store; they drive RecordStoreLost.
    m_store.Answered(store.in());
    return true;
  } catch (const CORBA::SystemException& e) {
    error = what + " failed (" + e._name() + ").";
    // Only system exceptions reach m_store; a user exception from the store leaves the store's
    // state unchanged.
    m_store.Failed(store.in(), e);
  } catch (const CORBA::Exception& e) {
    error = what + " failed (" + e._name() + ").";
  } catch (...) {
    error = what + " failed.";
  }
  return false;
}

bool VQSystemController::RecordStoreLost() const
{
  return m_store.Lost();
}
