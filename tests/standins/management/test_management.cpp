// The Management stand-in as a child process, driven over CORBA by the
// test: status flags, Initialize against a record store, target
// registration, delivery to live, blocked, failing and dead targets, the
// operator's command messages, the cycles and Shutdown.
#include "TestSupport.h"
#include "VQDataPacker.h"
#include "qelm_msg_codes.h"
#include "qelm_orb_args.h"

#include <QELM.hh>
#include <omniORB4/Naming.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/time.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A generous bound of a wait for what the Management stand-in does: a
// loaded machine may take long, a wait that ends early fails the test.
constexpr auto kWait = std::chrono::seconds(120);

// ------------------------------------------------------------------ test ORB

CORBA::ORB_var g_orb;
// The root POA of the test's ORB: every servant the tests serve is activated in it, and TearDown
// sets it to nil before the ORB is destroyed.
PortableServer::POA_var g_poa;
// Runs the ORB's event loop for the whole test program, so calls from the child processes to the
// test's servants are served while the test thread itself waits in a call to Management.
std::thread g_orb_thread;

// Registered once as a global environment, so one ORB and one POA serve every test of the program:
// SetUp runs before the first test and TearDown after the last.
class OrbEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    // Listens only on the loopback address, with the port after the last colon left empty; the ORB
    // id and the number 20000 are passed to qelm_orb_init as they stand.
    g_orb = qelm_orb_init(std::vector<std::string>{}, QELM_ORB_ID, 20000, "giop:tcp:127.0.0.1:");
    CORBA::Object_var obj = g_orb->resolve_initial_references("RootPOA");
    g_poa = PortableServer::POA::_narrow(obj.in());
    PortableServer::POAManager_var pm = g_poa->the_POAManager();
    // A POA manager starts in the holding state, so requests to the servants would not be
    // dispatched without this activation.
    pm->activate();
    // run() blocks until shutdown, so it needs a thread of its own.
    g_orb_thread = std::thread([] { g_orb->run(); });
  }
  void TearDown() override
  {
    // With wait set to true, shutdown lets run() return once pending requests finish, so the join
    // after it can end; the ORB is destroyed only after the thread has left run().
    g_orb->shutdown(true);
    g_orb_thread.join();
    g_poa = PortableServer::POA::_nil();
    g_orb->destroy();
    g_orb = CORBA::ORB::_nil();
  }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new OrbEnvironment);

// A servant activated in the test's POA for as long as this object lives.
template <class S>
class Served
{
public:
  // Activates the servant under an id the POA chooses and keeps both the id, for Deactivate, and
  // an object reference that tests bind in the naming service or register with Management.
  explicit Served(S* s) : m_s(s)
  {
    m_oid = g_poa->activate_object(s);
    m_ref = g_poa->id_to_reference(m_oid.in());
  }
  // Leaving scope deactivates the servant unless Deactivate has already run.
  ~Served() { Deactivate(); }
  // Reaches the servant directly in the test's process, not through CORBA, so its recorded state
  // can be read while Management calls it.
  S* operator->() { return m_s; }
  S& get() { return *m_s; }
  CORBA::Object_ptr ref() { return m_ref.in(); }
  // Runs at most once, because m_active guards the second call that the destructor makes after a
  // test's own. After it, calls on the reference reach no object, which the delivery test uses as
  // a dead target.
  void Deactivate()
  {
    if (!m_active)
      return;
    m_active = false;
    g_poa->deactivate_object(m_oid.in());
    // Drops the reference that the test's new expression gave the servant, once the servant is no
    // longer active.
    m_s->_remove_ref();
  }

private:
  S* m_s;
  bool m_active = true;
  PortableServer::ObjectId_var m_oid;
  CORBA::Object_var m_ref;
};

// ------------------------------------------------------------------ naming

CosNaming::Name QelmName(const char* name)
{
  // Builds the two-part name QELM/<name>, under which the tests and the child processes bind and
  // look up objects.
  CosNaming::Name n;
  n.length(2);
  n[0].id = CORBA::string_dup("QELM");
  n[1].id = CORBA::string_dup(name);
  return n;
}

CosNaming::NamingContext_ptr Context(const NamingServiceFixture& ns)
{
  // Reaches the root context through the fixture's corbaloc string; the caller owns the narrowed
  // reference, and every caller here keeps it in a _var.
  CORBA::Object_var obj = g_orb->string_to_object(ns.corbaloc().c_str());
  return CosNaming::NamingContext::_narrow(obj.in());
}

// Binds obj as QELM/<name> and creates the QELM context first when needed.
void Bind(const NamingServiceFixture& ns, const char* name, CORBA::Object_ptr obj)
{
  CosNaming::NamingContext_var ctx = Context(ns);
  CosNaming::Name top;
  top.length(1);
  top[0].id = CORBA::string_dup("QELM");
  // AlreadyBound means an earlier Bind on this naming service made the context, so the exception
  // is ignored and every Bind after the first still works.
  try {
    CosNaming::NamingContext_var sub = ctx->bind_new_context(top);
  } catch (const CosNaming::NamingContext::AlreadyBound&) {
  }
  // rebind replaces a name that is already bound instead of refusing it, which the modules test
  // needs when it binds a module after a failed Initialize.
  ctx->rebind(QelmName(name), obj);
}

// Polls the naming service until the name resolves to an object that exists, or until the timeout
// passes and nil is returned. The caller owns the result.
CORBA::Object_ptr Resolve(const NamingServiceFixture& ns, const char* name,
                          std::chrono::milliseconds timeout = 20s)
{
  CORBA::Object_var found;
  WaitUntil(
      [&] {
        // Any exception, such as a name that is not bound yet or a server that is not up, counts
        // as not found yet, and the poll tries again.
        try {
          CosNaming::NamingContext_var ctx = Context(ns);
          CORBA::Object_var obj = ctx->resolve(QelmName(name));
          // A binding whose object does not answer as existing is not taken, so Resolve keeps
          // waiting.
          if (!obj->_non_existent()) {
            // _retn hands the reference over from obj, so found owns it after the lambda ends.
            found = obj._retn();
            return true;
          }
        } catch (...) {
        }
        return false;
      },
      timeout);
  return found._retn();
}

// ------------------------------------------------------------------ servants

// A message target that records the codes it receives. It can be made to
// block every delivery until released, to fail every delivery, or to take
// its time over each.
class Recorder : public POA_QELM::MessageTarget
{
public:
  // Out of line: GCC's bounds check misreads the inlined construction of
  // the generated virtual bases.
  explicit Recorder(bool block = false, bool fail = false, std::chrono::milliseconds delay = 0ms)
      __attribute__((noinline));

  // Sleeps for the delay before taking the lock, so a slow target does not hold up Ids or Calls.
  // Calls counts every delivery, including a failing one, before it throws. A blocked call waits
  // on the condition variable, which frees the mutex, and records the code only after Release.
  void SendMsg(const QELM::MSG& m) override
  {
    std::this_thread::sleep_for(m_delay);
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_calls;
    if (m_fail)
      throw CORBA::NO_PERMISSION();
    if (m_block)
      m_cv.wait(lock, [this] { return m_released; });
    m_ids.push_back(m.ID);
    m_sizes.push_back(m.arg.length());
    // Wakes WaitFor after each recorded code.
    m_cv.notify_all();
  }

  // Lets every blocked delivery go on, both the one waiting now and all later ones; it changes
  // nothing for a Recorder made without block.
  void Release()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_cv.notify_all();
  }
  // Returns a copy of the codes in arrival order, so the test can compare it without holding the
  // lock.
  std::vector<long> Ids()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ids;
  }
  int Calls()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  // Waits until the code has arrived (count times).
  bool WaitFor(long id, int count = 1)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts occurrences, so WaitFor(MSG_CYCLIC_STOPPED, 2) waits for a second stop code; false
    // means kWait passed first.
    return m_cv.wait_for(lock, kWait, [&] { return std::count(m_ids.begin(), m_ids.end(), id) >= count; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<long> m_ids;
  std::vector<unsigned> m_sizes;
  int m_calls = 0;
  // m_released matters only when m_block is set, and it stays true once set.
  bool m_block, m_fail, m_released = false;
  std::chrono::milliseconds m_delay;
};

Recorder::Recorder(bool block, bool fail, std::chrono::milliseconds delay)
    : m_block(block), m_fail(fail), m_delay(delay)
{}

// A record store that does nothing but what Initialize needs: it reads the
// Management clock inside the call, as the real one does.
class FakeStore : public POA_QELM::Tallyhouse
{
public:
  // Management calls this during its own Initialize, so the nested GetSystemClock call succeeds
  // only if Management serves it while still waiting here. The mutex is taken after the remote
  // call, so it is not held across it.
  CORBA::Long Initialize(QELM::Management_ptr man) override
  {
    QELM::HRTime t = man->GetSystemClock();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = t;
    ++m_inits;
    return 0;
  }
  void UpdateSimulationParameters(const QELM::SimulationParameters&) override {}
  // Operations the tests do not use either do nothing or throw NO_IMPLEMENT, which reaches the
  // caller as a CORBA system exception.
  QELM::SimulationParameters GetSimulationParameters() override { throw CORBA::NO_IMPLEMENT(); }
  void Shutdown() override {}
  void Flush() override {}
  CORBA::Long GetTableMaxSize(QELM::Tallyhouse::DBKIDEnum) override { return 0; }
  void SetTableMaxSize(QELM::Tallyhouse::DBKIDEnum, CORBA::Long) override {}
  CORBA::Long GetRecordCount(QELM::Tallyhouse::DBKIDEnum) override { return 0; }
  QELM::HRTime GetLatestInsertTime(QELM::Tallyhouse::DBKIDEnum) override { throw CORBA::NO_IMPLEMENT(); }
  // The record set for the kind with SetRecord, else NO_IMPLEMENT; every
  // kind asked for is recorded in order.
  QELM::DBKRecord* GetLatestRecord(QELM::Tallyhouse::DBKIDEnum id) override
  {
    // The kind is recorded before the search, so a kind without a record also appears in Fetched.
    // The first record set for a kind wins, and the caller gets its own copy.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fetched.push_back(id);
    for (auto& [kind, rec] : m_records)
      if (kind == id)
        return new QELM::DBKRecord(rec);
    throw CORBA::NO_IMPLEMENT();
  }
  // Copies the nested vectors into a record with a zero timestamp; L {{3}, {2}} gives two L rows
  // of one value each. If a kind is set twice, GetLatestRecord keeps returning the first record.
  void SetRecord(QELM::Tallyhouse::DBKIDEnum id, std::vector<std::vector<CORBA::Long>> L,
                 std::vector<std::vector<CORBA::Float>> F)
  {
    QELM::DBKRecord r;
    r.timestamp.sec = 0;
    r.timestamp.msec = 0;
    r.quasi_timestamp = 0;
    r.L.length(static_cast<CORBA::ULong>(L.size()));
    for (size_t i = 0; i < L.size(); ++i) {
      r.L[i].length(static_cast<CORBA::ULong>(L[i].size()));
      for (size_t j = 0; j < L[i].size(); ++j)
        r.L[i][j] = L[i][j];
    }
    r.F.length(static_cast<CORBA::ULong>(F.size()));
    for (size_t i = 0; i < F.size(); ++i) {
      r.F[i].length(static_cast<CORBA::ULong>(F[i].size()));
      for (size_t j = 0; j < F[i].size(); ++j)
        r.F[i][j] = F[i][j];
    }
    // Only the list is locked, because building the record touches nothing shared.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.emplace_back(id, r);
  }
  std::vector<QELM::Tallyhouse::DBKIDEnum> Fetched()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fetched;
  }
  QELM::DBKRecord* GetRecord(QELM::Tallyhouse::DBKIDEnum, CORBA::Float) override
  {
    throw CORBA::NO_IMPLEMENT();
  }
  void InsertRecord(const QELM::DBKRecord&, QELM::Tallyhouse::DBKIDEnum) override {}
  QELM::DBKRecord* GetRecordAverage(QELM::Tallyhouse::DBKIDEnum, CORBA::Long) override
  {
    throw CORBA::NO_IMPLEMENT();
  }
  QELM::LSHHistory* FetchLSHH(QELM::Tallyhouse::DBKIDEnum, CORBA::Long) override
  {
    throw CORBA::NO_IMPLEMENT();
  }

  // Inits and Clock read what the last Initialize left; Clock stays {0, 0} until one has run.
  int Inits()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inits;
  }
  QELM::HRTime Clock()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clock;
  }

private:
  std::mutex m_mutex;
  QELM::HRTime m_clock{0, 0};
  int m_inits = 0;
  std::vector<std::pair<QELM::Tallyhouse::DBKIDEnum, QELM::DBKRecord>> m_records;
  std::vector<QELM::Tallyhouse::DBKIDEnum> m_fetched;
};

// A NOWSIM that records its cycle windows and reports each cycle's start
// and end through Management, inside the call, as the modules do. A hook
// given runs first thing in every cycle.
class FakeNowsim : public POA_QELM::Descriptive
{
public:
  // With fail_cycles, every Simulate throws INTERNAL after recording its window; on_cycle may be
  // empty.
  explicit FakeNowsim(bool fail_cycles = false, std::function<void()> on_cycle = nullptr)
      : m_fail(fail_cycles), m_on_cycle(std::move(on_cycle))
  {}

  // Keeps a duplicate of the reference, which is how Simulate reaches Management later;
  // Initialized reports whether this call has happened.
  CORBA::Long Initialize(QELM::Management_ptr man) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_man = QELM::Management::_duplicate(man);
    return 0;
  }
  void Stop() override {}
  void Shutdown() override {}
  void SendMsg(const QELM::MSG&) override {}
  void PostInitialize(QELM::SimulationParameters&) override {}
  // start and end are the cycle's window as Management passes it; the last argument is not used.
  void Simulate(CORBA::ULongLong start, CORBA::ULongLong end, CORBA::Long) override
  {
    // The hook runs before the window is recorded and before any message goes out, so it sees the
    // state at the moment the cycle begins.
    if (m_on_cycle)
      m_on_cycle();
    // The reference is copied under the lock and used after it, so the mutex is not held across
    // the calls to Management.
    QELM::Management_var man;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      man = QELM::Management::_duplicate(m_man.in());
      m_windows.push_back({start, end});
    }
    // Wakes WaitForCycles. A failing cycle is recorded and counted before it throws, which is why
    // the failing-module test expects exactly one window.
    m_cv.notify_all();
    if (m_fail)
      throw CORBA::INTERNAL();
    QELM::MSG msg;
    msg.ID = MSG_NOWSIM_STARTED;
    // One message is reused for both codes, so the end code carries the start code's timestamp.
    msg.timestamp = man->GetSystemClock();
    man->SendMsg(msg);
    msg.ID = MSG_NOWSIM_ENDED;
    man->SendMsg(msg);
  }
  void UpdateCCA() override {}
  void UpdateCCB() override {}
  void SaveNetworkState(CORBA::Long) override {}
  // Returns an empty state, so the out parameter is set on every call.
  void GetNetworkState(QELM::OctetSeq_out state, CORBA::Long) override { state = new QELM::OctetSeq; }

  bool Initialized()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !CORBA::is_nil(m_man.in());
  }
  std::vector<std::pair<unsigned long long, unsigned long long>> Windows()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windows;
  }
  // Waits until at least n windows are recorded, whether their cycles failed or not; returns false
  // after kWait.
  bool WaitForCycles(size_t n)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, kWait, [&] { return m_windows.size() >= n; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  QELM::Management_var m_man;
  std::vector<std::pair<unsigned long long, unsigned long long>> m_windows;
  bool m_fail;
  std::function<void()> m_on_cycle;
};

// A console as the real one takes its messages: the target queues each one
// and returns at once, and a loop of its own handles them in turn, each
// after the delay given; a handled NOWSIM end leaves its line in the
// console's debug.log. A hung console handles nothing until released.
class SlowConsole : public POA_QELM::MessageTarget
{
public:
  // Out of line, as Recorder's.
  SlowConsole(std::string log, std::chrono::milliseconds delay, bool hung = false) __attribute__((noinline));
  // Stopping takes priority over a non-empty queue, so codes still queued are dropped. The join
  // ends the loop before the members it uses are destroyed.
  ~SlowConsole() override
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_cv.notify_all();
    m_loop.join();
  }

  void SendMsg(const QELM::MSG& m) override
  {
    // Only queues the code; the loop thread does the slow work, so Management's call returns at
    // once.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(m.ID);
    m_cv.notify_all();
  }
  // Clears the hung state, and codes queued in the meantime are then handled in order, each after
  // the delay.
  void Release()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hung = false;
    m_cv.notify_all();
  }
  // The counter is atomic, so the cycle hook in the sequential-cycles test can read it on an ORB
  // thread without the console's mutex.
  int HandledNowsim() const { return m_nowsim.load(); }

private:
  // Takes codes in arrival order. The mutex is released during the delay, so SendMsg can keep
  // queuing while a code is being handled.
  void Loop()
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      // A hung console waits here even when codes are queued.
      m_cv.wait(lock, [this] { return m_stop || (!m_hung && !m_queue.empty()); });
      if (m_stop)
        return;
      const long code = m_queue.front();
      m_queue.pop_front();
      lock.unlock();
      std::this_thread::sleep_for(m_delay);
      lock.lock();
      // Only NOWSIM ends are counted and written. The counter rises before the line is appended,
      // and both happen under the mutex.
      if (code == MSG_NOWSIM_ENDED) {
        ++m_nowsim;
        std::FILE* f = std::fopen(m_log.c_str(), "a");
        if (f) {
          // The line break comes first, as in the console's debug.log. If the file cannot be
          // opened, the write is skipped but the count has still risen.
          std::fputs("\nNOWSIM simulation ended.", f);
          std::fclose(f);
        }
      }
    }
  }

  const std::string m_log;
  const std::chrono::milliseconds m_delay;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<long> m_queue;
  bool m_hung;
  bool m_stop = false;
  std::atomic<int> m_nowsim{0};
  // Must stay the last member. Members are initialized in declaration order, and this thread
  // starts in the initializer list and runs Loop at once, so every member Loop uses must exist
  // first; moving it up would let Loop touch uninitialized members.
  std::thread m_loop;
};

SlowConsole::SlowConsole(std::string log, std::chrono::milliseconds delay, bool hung)
    : m_log(std::move(log)), m_delay(delay), m_hung(hung), m_loop([this] { Loop(); })
{}

// A naming service with the fake record store bound, and a NOWSIM bound at
// once or left for the test to bind.
struct FakeRun
{
  // nowsim owns the servant from here on. With bind_nowsim false, the test binds run.nowsim.ref()
  // itself, as the modules test does once Initialize is looking.
  explicit FakeRun(FakeNowsim* nowsim_servant, bool bind_nowsim = true) : nowsim(nowsim_servant)
  {
    // Binding happens in the body, after ns, store and nowsim have been constructed in declaration
    // order.
    Bind(ns, "Tallyhouse", store.ref());
    if (bind_nowsim)
      Bind(ns, "NOWSIM", nowsim.ref());
  }

  // Declared first, so the naming service is up before the servants are bound and is destroyed
  // only after they are deactivated.
  NamingServiceFixture ns;
  Served<FakeStore> store{new FakeStore};
  Served<FakeNowsim> nowsim;
};

// ------------------------------------------------------------------ process

// One Management child process in a directory of its own.
class ManagementProcess
{
public:
  // Stops the child if it is still running, so no Management process outlives its test.
  ~ManagementProcess() { Stop(); }

  // Starts it and waits until it serves and reports itself active.
  void Start(const NamingServiceFixture& ns, std::vector<std::string> extra = {},
             const std::string& scheduler = "")
  {
    // scheduler.dat goes into the working directory before the process starts. An empty string
    // writes no file, which the cycle test uses for its no-file case.
    if (!scheduler.empty()) {
      ASSERT_TRUE(WriteFile(m_dir.file("scheduler.dat"), scheduler));
    }
    // The fixture's ORB arguments come first, so the child finds the same naming service; the
    // extra options follow them.
    std::vector<std::string> args = ns.system_orb_args();
    args.insert(args.end(), extra.begin(), extra.end());
    ChildProcess::Options opt;
    opt.working_dir = m_dir.path();
    // Both streams go to one file, which is shown when the reference cannot be found.
    opt.stdout_file = m_dir.file("output.txt");
    opt.stderr_file = m_dir.file("output.txt");
    ASSERT_TRUE(m_proc.Start(VLQ_MANAGEMENT_EXE, args, opt));
    // Waits up to Resolve's default of 20 s for the child to bind itself.
    CORBA::Object_var obj = Resolve(ns, "Management");
    ASSERT_FALSE(CORBA::is_nil(obj.in())) << ReadFile(m_dir.file("output.txt"));
    m_ref = QELM::Management::_narrow(obj.in());
    ASSERT_FALSE(CORBA::is_nil(m_ref.in()));
    // Being reachable is not enough: Start returns only once GetSystemStatus reports active. An
    // ASSERT here returns from Start only, so callers wrap Start in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(WaitUntil([&] { return m_ref->GetSystemStatus().active; }));
  }

  QELM::Management_ptr operator->() { return m_ref.in(); }
  QELM::Management_ptr ref() { return m_ref.in(); }
  ChildProcess& proc() { return m_proc; }
  // The file is read afresh on each call, so it shows whatever the child has written so far.
  std::string Log() { return ReadFile(m_dir.file("management.log")); }
  bool WaitForLog(const std::string& text)
  {
    // Polls for the text anywhere in the log, for up to kWait.
    return WaitUntil([&] { return Log().find(text) != std::string::npos; }, kWait);
  }
  const TempDir& dir() const { return m_dir; }

  // Errors from Shutdown are ignored. A child that has not exited within 20 s is terminated.
  void Stop()
  {
    if (!m_proc.Running())
      return;
    try {
      m_ref->Shutdown();
    } catch (...) {
    }
    if (!m_proc.Wait(20s))
      m_proc.Terminate();
  }

private:
  // Declared before m_proc and m_ref, so the directory object is destroyed last, after the child
  // has been stopped.
  TempDir m_dir{"vlq-mgmt"};
  ChildProcess m_proc;
  QELM::Management_var m_ref;
};

// Builds a message with a zero timestamp and the given payload, which is empty by default.
QELM::MSG Msg(long id, const QELM::OctetSeq& arg = QELM::OctetSeq())
{
  QELM::MSG m;
  m.ID = id;
  m.timestamp.sec = 0;
  m.timestamp.msec = 0;
  m.arg = arg;
  return m;
}

// Returns n zero bytes, because only the length matters to the size checks.
QELM::OctetSeq Bytes(size_t n)
{
  QELM::OctetSeq s;
  s.length(static_cast<CORBA::ULong>(n));
  for (size_t i = 0; i < n; ++i)
    s[static_cast<CORBA::ULong>(i)] = 0;
  return s;
}

// Five 4-byte fields, 20 bytes in all, which is the size the incident refusal lines expect.
QELM::OctetSeq IncidentPayload(int32_t from, int32_t to, float start, float end, float severity)
{
  VQDataPacker p;
  PackInto(p, &from, 4);
  PackInto(p, &to, 4);
  PackInto(p, &start, 4);
  PackInto(p, &end, 4);
  PackInto(p, &severity, 4);
  QELM::OctetSeq s;
  p.Pack(s);
  return s;
}

// The payload is 4 + 4 + 4 + 2 × 4 + 4 + 4 + 100 × 4 = 428 bytes, the size the VMS refusal lines
// expect. The path has 100 fixed slots: nodes beyond the hundredth are cut off and unused slots
// stay zero.
QELM::OctetSeq VMSPayload(int32_t type, int32_t from, int32_t to, int32_t p0, int32_t p1, float start,
                          float end, std::vector<int32_t> nodes)
{
  int32_t params[2] = {p0, p1};
  int32_t path[100] = {};
  for (size_t i = 0; i < nodes.size() && i < 100; ++i)
    path[i] = nodes[i];
  VQDataPacker p;
  PackInto(p, &type, 4);
  PackInto(p, &from, 4);
  PackInto(p, &to, 4);
  PackInto(p, params, 4, 2);
  PackInto(p, &start, 4);
  PackInto(p, &end, 4);
  PackInto(p, path, 4, 100);
  QELM::OctetSeq s;
  p.Pack(s);
  return s;
}

// Seven 4-byte fields, 28 bytes in all, which is the size the work-zone refusal lines expect.
QELM::OctetSeq WorkZonePayload(int32_t from, int32_t to, float start, float end, float reduction,
                               int32_t speed, int32_t discharge)
{
  VQDataPacker p;
  PackInto(p, &from, 4);
  PackInto(p, &to, 4);
  PackInto(p, &start, 4);
  PackInto(p, &end, 4);
  PackInto(p, &reduction, 4);
  PackInto(p, &speed, 4);
  PackInto(p, &discharge, 4);
  QELM::OctetSeq s;
  p.Pack(s);
  return s;
}

}  // namespace

// ------------------------------------------------------------------ tests

TEST(ManagementStatus, FlagsFollowInitializeStartAndStop)
{
  // A record store is bound so that Initialize can succeed, and the target is registered before
  // Start so it receives the cycle codes from the first one.
  NamingServiceFixture ns;
  Served<FakeStore> store(new FakeStore);
  Bind(ns, "Tallyhouse", store.ref());
  ManagementProcess m;
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-pause-ms", "20"}));
  Served<Recorder> target(new Recorder);
  QELM::MessageTarget_var tref = QELM::MessageTarget::_narrow(target.ref());
  ASSERT_NE(m->RegisterTarget(tref.in()), 0);

  // Before Initialize, the flags show a process that is only active, and Stop has nothing to stop.
  QELM::SystemStatus s = m->GetSystemStatus();
  EXPECT_TRUE(s.active);
  EXPECT_FALSE(s.initialized);
  EXPECT_FALSE(s.initialized_before);
  EXPECT_FALSE(s.cyclic_running);
  EXPECT_NE(m->Stop(), 0) << "Stop while not running";

  // Initialize sets both initialized flags and hands out the bound record store as the data broker
  // object.
  ASSERT_EQ(m->Initialize(), 0);
  s = m->GetSystemStatus();
  EXPECT_TRUE(s.active);
  EXPECT_TRUE(s.initialized);
  EXPECT_TRUE(s.initialized_before);
  EXPECT_FALSE(s.cyclic_running);
  QELM::Tallyhouse_var th = m->GetDataBrokerObject();
  ASSERT_FALSE(CORBA::is_nil(th.in()));
  // _is_equivalent compares references, so this checks that Management hands out the very store
  // the test bound.
  EXPECT_TRUE(th->_is_equivalent(store.ref()));

  m->Start(QELM::Management::RUN_SEQUENTIAL);
  ASSERT_TRUE(WaitUntil([&] { return m->GetSystemStatus().cyclic_running; }));
  // Waiting for the start code as well ensures the target has seen the cycles start before
  // Initialize is tried again.
  ASSERT_TRUE(target->WaitFor(MSG_CYCLIC_STARTED));
  EXPECT_NE(m->Initialize(), 0) << "Initialize while the cycles run";

  EXPECT_EQ(m->Stop(), 0);
  s = m->GetSystemStatus();
  EXPECT_TRUE(s.active);
  EXPECT_TRUE(s.initialized);
  EXPECT_FALSE(s.cyclic_running);
  ASSERT_TRUE(target->WaitFor(MSG_CYCLIC_STOPPED));
  std::vector<long> ids = target->Ids();
  // The target sees the start code first and the stop code last; the codes in between are not
  // checked here.
  EXPECT_EQ(ids.front(), MSG_CYCLIC_STARTED);
  EXPECT_EQ(ids.back(), MSG_CYCLIC_STOPPED);
  EXPECT_NE(m->Stop(), 0) << "second Stop";

  // The cycles start again after a Stop.
  m->Start(QELM::Management::RUN_REAL_TIME);
  // The restart brings a second stop code, so WaitFor needs two occurrences of it.
  ASSERT_TRUE(WaitUntil([&] { return m->GetSystemStatus().cyclic_running; }));
  EXPECT_EQ(m->Stop(), 0);
  ASSERT_TRUE(target->WaitFor(MSG_CYCLIC_STOPPED, 2));
}

TEST(ManagementInitialize, FailsWithoutRecordStoreAndLeavesTheFlags)
{
  NamingServiceFixture ns;
  ManagementProcess m;
  // No record store is bound here, so Initialize has to fail; -store-wait-s is given as 0 for this
  // run.
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-store-wait-s", "0"}));
  EXPECT_NE(m->Initialize(), 0);
  QELM::SystemStatus s = m->GetSystemStatus();
  EXPECT_TRUE(s.active);
  EXPECT_FALSE(s.initialized);
  EXPECT_FALSE(s.initialized_before);
  QELM::Tallyhouse_var th = m->GetDataBrokerObject();
  EXPECT_TRUE(CORBA::is_nil(th.in()));
  // Start is refused while not initialized; the log says so.
  m->Start(QELM::Management::RUN_SEQUENTIAL);
  // The test checks nothing that Start returns, so its refusal shows only in the log.
  EXPECT_TRUE(m.WaitForLog("Start refused: not initialized."));
  EXPECT_FALSE(m->GetSystemStatus().cyclic_running);

  // A record store bound later makes a second Initialize succeed.
  Served<FakeStore> store(new FakeStore);
  Bind(ns, "Tallyhouse", store.ref());
  // The failed Initialize left nothing behind to undo, so the same process now succeeds.
  EXPECT_EQ(m->Initialize(), 0);
  EXPECT_TRUE(m->GetSystemStatus().initialized);
}

TEST(ManagementInitialize, RecordStoreReadsTheClockInsideInitialize)
{
  // The record store calls GetSystemClock while Management waits in
  // Tallyhouse::Initialize: Management must serve it at the same time. The
  // clock is the local one moved by the offset given on the command line.
  struct Case
  {
    const char* offset_ms;
    long long offset_s;
  } cases[] = {{"0", 0}, {"7200000", 7200}, {"-86400000", -86400}};
  // Each case starts its own naming service and Management, because the offset is fixed when the
  // process starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset_ms);
    NamingServiceFixture ns;
    Served<FakeStore> store(new FakeStore);
    Bind(ns, "Tallyhouse", store.ref());
    ManagementProcess m;
    ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-clock-offset-ms", c.offset_ms}));
    ASSERT_EQ(m->Initialize(), 0);
    EXPECT_EQ(store->Inits(), 1);
    struct timeval now;
    gettimeofday(&now, nullptr);
    // The offsets are in milliseconds and the expected shift in seconds, so 7200000 ms moves the
    // clock by 7200 s. The 60 s margin covers start-up time and a slow machine.
    const long long diff = store->Clock().sec - (static_cast<long long>(now.tv_sec) + c.offset_s);
    EXPECT_LE(std::llabs(diff), 60) << "clock read inside Initialize";
    QELM::HRTime t = m->GetSystemClock();
    // The millisecond part stays within 0 to 999.
    EXPECT_GE(t.msec, 0);
    EXPECT_LT(t.msec, 1000);
    EXPECT_LE(std::llabs(t.sec - (static_cast<long long>(now.tv_sec) + c.offset_s)), 60);
  }
}

// Runs the real record store executable against a Management whose clock is set an hour ahead.
TEST(ManagementInitialize, RealRecordStoreCorrectsItsClockAgainstManagement)
{
  NamingServiceFixture ns;
  TempDir thdir("vlq-th");
  ChildProcess th;
  ChildProcess::Options opt;
  opt.working_dir = thdir.path();
  opt.stdout_file = thdir.file("output.txt");
  opt.stderr_file = thdir.file("output.txt");
  ASSERT_TRUE(th.Start(VLQ_TALLYHOUSE_EXE, ns.system_orb_args(), opt));
  CORBA::Object_var thobj = Resolve(ns, "Tallyhouse");
  ASSERT_FALSE(CORBA::is_nil(thobj.in())) << ReadFile(thdir.file("output.txt"));

  ManagementProcess m;
  // 3600000 ms is 3600 s, so the correction the store logs should be about 3600; the check allows
  // 3590 to 3610.
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-clock-offset-ms", "3600000"}));
  ASSERT_EQ(m->Initialize(), 0);
  QELM::Tallyhouse_var store = m->GetDataBrokerObject();
  ASSERT_FALSE(CORBA::is_nil(store.in()));
  // A fresh store holds no records of this kind.
  EXPECT_EQ(store->GetRecordCount(QELM::Tallyhouse::GUIRTSTATDATA), 0);
  EXPECT_TRUE(m.Log().find("Record store initialized.") != std::string::npos) << m.Log();
  // The record store measured a correction of about one hour.
  const std::string log = ReadFile(thdir.file("tallyhouse.log"));
  const std::string key = "time correction: ";
  size_t pos = log.find(key);
  ASSERT_NE(pos, std::string::npos) << log;
  // The number right after the key is read, and strtol stops at the first character that is not
  // part of it.
  long correction = std::strtol(log.c_str() + pos + key.size(), nullptr, 10);
  EXPECT_GE(correction, 3590);
  EXPECT_LE(correction, 3610);

  // The store is shut down through CORBA and is terminated only if it has not ended within 20 s.
  store->Shutdown();
  if (!th.Wait(20s))
    th.Terminate();
}

// modules.dat names the modules that run. Initialize looks for them until
// -module-wait-s after its start (a module that has just been started may
// still be reading its network), fails naming the ones still missing, in
// the result the console reads and in the log, and leaves the flags so that
// it can be tried again; a module that does not run is not looked for.
// Without modules.dat it takes whichever modules are bound.
TEST(ManagementInitialize, WaitsForTheModulesThatRunAndNamesTheMissingOnes)
{
  // Each case gives a modules.dat, the module wait and when NOWSIM is bound, together with what
  // the first and second Initialize return and log.
  struct Case
  {
    const char* name;
    const char* modules;  // modules.dat, "" for none
    const char* wait_s;
    bool nowsim_bound;       // from the start
    bool nowsim_bound_late;  // once Initialize looks for the modules
    CORBA::Long result;
    std::vector<std::string> lines;
    // After a failure: a NOWSIM servant bound under this name, and what
    // Initialize tried again then returns and logs.
    const char* bind_after;
    CORBA::Long retry_result;
    const char* retry_line;
  };
  // The failure results add up to the numbers in the expected log lines: 1024 + 1 = 1025 and 1024
  // + 2 + 64 = 1090.
  const Case cases[] = {
      {"NOWSIM bound after Initialize began is waited for",
       "1\n0\n0\n0\n0\n0\n",
       "120",
       false,
       true,
       0,
       {"Module NOWSIM initialized.", "Module FORESIM does not run (modules.dat): skipped.",
        "Module ODE does not run (modules.dat): skipped.",
        "Module FARVET does not run (modules.dat): skipped."},
       "",
       0,
       ""},
      {"NOWSIM never bound",
       "1\n0\n0\n0\n0\n0\n",
       "1",
       false,
       false,
       1024 + 1,
       {"Module NOWSIM is not bound (looked for ",
        "Initialize failed (1025): Module NOWSIM is not running or did not initialize."},
       "NOWSIM",
       0,
       "Module NOWSIM initialized."},
      {"FORESIM and FARVET never bound",
       "1\n1\n0\n0\n1\n0\n",
       "1",
       true,
       false,
       1024 + 2 + 64,
       {"Module NOWSIM initialized.", "Module FORESIM is not bound (looked for ",
        "Module FARVET is not bound (looked for ",
        "Initialize failed (1090): Modules FORESIM and FARVET are not running or did not initialize."},
       "FORESIM",
       1024 + 2 + 64,
       "Module FORESIM has the wrong interface."},
      {"no modules.dat: the modules bound run",
       "",
       "120",
       true,
       false,
       0,
       {"Module NOWSIM initialized.", "Module FORESIM is not bound: skipped.",
        "Module FARVET is not bound: skipped."},
       "",
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the record store, and in some cases NOWSIM, is bound here; any other module is bound
    // only when a retry binds it.
    FakeRun run(new FakeNowsim, c.nowsim_bound);
    ManagementProcess m;
    // An empty modules string writes no modules.dat, which is the case where Management takes
    // whichever modules are bound.
    if (*c.modules) {
      ASSERT_TRUE(WriteFile(m.dir().file("modules.dat"), c.modules));
    }
    ASSERT_NO_FATAL_FAILURE(m.Start(run.ns, {"-module-wait-s", c.wait_s}));

    std::atomic<CORBA::Long> result{-1};
    // Initialize runs on a thread of its own, so the test can bind NOWSIM while the call is still
    // looking; the result is read after the join.
    std::thread init([&] { result = m->Initialize(); });
    if (c.nowsim_bound_late) {
      // Management is past the record store and looking for the modules.
      EXPECT_TRUE(m.WaitForLog("Record store initialized."));
      // The extra second puts the binding well after Management has begun looking for the modules.
      std::this_thread::sleep_for(1s);
      Bind(run.ns, "NOWSIM", run.nowsim.ref());
    }
    init.join();
    EXPECT_EQ(result.load(), c.result);
    const std::string log = m.Log();
    for (const std::string& line : c.lines)
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n---\n" << log;
    const QELM::SystemStatus s = m->GetSystemStatus();
    // Both flags follow the result: a failed Initialize leaves them false, so it can be tried
    // again.
    EXPECT_EQ(s.initialized, c.result == 0);
    EXPECT_EQ(s.initialized_before, c.result == 0);
    if (c.result == 0)
      continue;
    // The late servant is a FakeNowsim under whatever name it is bound. Under NOWSIM the retry
    // succeeds; under FORESIM the log reports the wrong interface and 1090 comes back again.
    Served<FakeNowsim> late(new FakeNowsim);
    Bind(run.ns, c.bind_after, late.ref());
    EXPECT_EQ(m->Initialize(), c.retry_result);
    EXPECT_NE(m.Log().find(c.retry_line), std::string::npos) << m.Log();
  }
}

// The process is fresh, so all the ids handed out here come from this test's own registrations.
TEST(ManagementTargets, IdsAreNonzeroDistinctAndWithdrawnOnce)
{
  NamingServiceFixture ns;
  ManagementProcess m;
  ASSERT_NO_FATAL_FAILURE(m.Start(ns));
  Served<Recorder> a(new Recorder), b(new Recorder), c(new Recorder);
  QELM::MessageTarget_var ra = QELM::MessageTarget::_narrow(a.ref());
  QELM::MessageTarget_var rb = QELM::MessageTarget::_narrow(b.ref());
  QELM::MessageTarget_var rc = QELM::MessageTarget::_narrow(c.ref());
  CORBA::Long ia = m->RegisterTarget(ra.in());
  CORBA::Long ib = m->RegisterTarget(rb.in());
  CORBA::Long ic = m->RegisterTarget(rc.in());
  EXPECT_NE(ia, 0);
  EXPECT_NE(ib, 0);
  EXPECT_NE(ic, 0);
  EXPECT_NE(ia, ib);
  EXPECT_NE(ib, ic);
  EXPECT_NE(ia, ic);
  // A nil target gets 0, the value every refusal from RegisterTarget returns in these tests.
  EXPECT_EQ(m->RegisterTarget(QELM::MessageTarget::_nil()), 0) << "nil target";

  EXPECT_EQ(m->UnregisterTarget(ib), 0);
  EXPECT_NE(m->UnregisterTarget(ib), 0) << "withdrawn twice";
  // 0, -1 and an id far beyond any handed out are all refused.
  for (CORBA::Long unknown : {0, -1, 99999})
    EXPECT_NE(m->UnregisterTarget(unknown), 0) << unknown;

  // A withdrawn target gets nothing more; the others still get everything.
  m->SendMsg(Msg(100));
  // Waiting for a and c first means the message has been delivered, so b's empty list shows b was
  // skipped, not just late.
  ASSERT_TRUE(a->WaitFor(100));
  ASSERT_TRUE(c->WaitFor(100));
  EXPECT_TRUE(b->Ids().empty());
  // The same object registered again gets a fresh id.
  CORBA::Long ib2 = m->RegisterTarget(rb.in());
  EXPECT_NE(ib2, 0);
  EXPECT_NE(ib2, ib);
  EXPECT_EQ(m->UnregisterTarget(ia), 0);
  EXPECT_EQ(m->UnregisterTarget(ic), 0);
  EXPECT_EQ(m->UnregisterTarget(ib2), 0);

  // Registrations are bounded (each target has a delivery thread); a
  // withdrawal makes room again.
  std::vector<CORBA::Long> ids;
  // Every earlier registration has been withdrawn, so 64 registrations of one object fit and the
  // 65th is refused; one object may be registered many times.
  for (int i = 0; i < 64; ++i) {
    ids.push_back(m->RegisterTarget(ra.in()));
    ASSERT_NE(ids.back(), 0) << i;
  }
  EXPECT_EQ(m->RegisterTarget(ra.in()), 0) << "a 65th target";
  // Withdrawing one registration frees one place.
  EXPECT_EQ(m->UnregisterTarget(ids.front()), 0);
  EXPECT_NE(m->RegisterTarget(ra.in()), 0);
}

TEST(ManagementDelivery, LiveTargetGetsEverythingInOrderWhileOthersBlockFailOrAreGone)
{
  NamingServiceFixture ns;
  ManagementProcess m;
  // A long delivery time-out, so the blocked target's held delivery is not given up while the test
  // runs.
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-target-timeout-ms", "20000"}));
  Served<Recorder> live(new Recorder);
  Served<Recorder> blocked(new Recorder(true));
  Served<Recorder> failing(new Recorder(false, true));
  Served<Recorder> gone(new Recorder);
  auto reg = [&](CORBA::Object_ptr o) {
    QELM::MessageTarget_var t = QELM::MessageTarget::_narrow(o);
    return m->RegisterTarget(t.in());
  };
  CORBA::Long i_live = reg(live.ref());
  CORBA::Long i_blocked = reg(blocked.ref());
  CORBA::Long i_failing = reg(failing.ref());
  CORBA::Long i_gone = reg(gone.ref());
  gone.Deactivate();  // its object no longer exists

  std::vector<long> sent;
  // Sends codes 100 to 129, thirty messages one after another.
  for (long id = 100; id < 130; ++id) {
    m->SendMsg(Msg(id));
    sent.push_back(id);
  }
  // Everything reaches the live target, in order, while the blocked one
  // still holds its first message.
  ASSERT_TRUE(live->WaitFor(129));
  // An exact match with the sent list shows that no message was lost, doubled or reordered for the
  // live target while the blocked one stalled.
  EXPECT_EQ(live->Ids(), sent);
  EXPECT_TRUE(blocked->Ids().empty());

  ASSERT_TRUE(m.WaitForLog("Message target " + std::to_string(i_failing) + " dropped"));
  ASSERT_TRUE(m.WaitForLog("Message target " + std::to_string(i_gone) + " dropped"));
  // The failing Recorder counts its single call before throwing, so Calls stays at 1 only if
  // Management did not try again.
  EXPECT_EQ(failing->Calls(), 1) << "a failed target is not called again";
  // A dropped target's id is no longer valid, so withdrawing it fails.
  EXPECT_NE(m->UnregisterTarget(i_failing), 0) << "dropped target";
  EXPECT_NE(m->UnregisterTarget(i_gone), 0) << "dropped target";

  // More messages still reach the live one; the dropped ones get nothing.
  m->SendMsg(Msg(130));
  ASSERT_TRUE(live->WaitFor(130));
  EXPECT_EQ(failing->Calls(), 1);

  // Released, the blocked target gets everything too, in order.
  blocked->Release();
  ASSERT_TRUE(blocked->WaitFor(130));
  sent.push_back(130);
  // The blocked target was held, not dropped: after Release it gets all 31 codes, 100 to 130, in
  // order.
  EXPECT_EQ(blocked->Ids(), sent);
  EXPECT_EQ(m->UnregisterTarget(i_live), 0);
  EXPECT_EQ(m->UnregisterTarget(i_blocked), 0);
}

// A target that answers within the delivery time-out, but slower than
// messages arrive, is dropped once its queue is full (by bytes or by
// messages); the others keep receiving everything. The slow target holds its
// first message until the drop is seen, so the queue fills however fast the
// machine sends.
TEST(ManagementDelivery, TargetFallingTooFarBehindIsDroppedWhileOthersGetEverything)
{
  // A delivery time-out of 600000 ms, ten minutes, keeps the held delivery from timing out, so the
  // slow target can only be dropped for its full queue.
  NamingServiceFixture ns;
  ManagementProcess m;
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-target-timeout-ms", "600000"}));
  struct Case
  {
    const char* name;
    size_t payload;
    int count;
  };
  // Forty messages of 1 MiB each, 40 MiB in all, test the bound by bytes; 1100 empty messages test
  // the bound by count.
  const Case cases[] = {
      {"1 MB messages: bounded by bytes", 1u << 20, 40},
      {"empty messages: bounded by count", 0, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Served<Recorder> live(new Recorder);
    Served<Recorder> slow(new Recorder(true));
    QELM::MessageTarget_var rl = QELM::MessageTarget::_narrow(live.ref());
    QELM::MessageTarget_var rs = QELM::MessageTarget::_narrow(slow.ref());
    const CORBA::Long i_live = m->RegisterTarget(rl.in());
    const CORBA::Long i_slow = m->RegisterTarget(rs.in());
    ASSERT_NE(i_live, 0);
    ASSERT_NE(i_slow, 0);

    const QELM::OctetSeq payload = Bytes(c.payload);
    std::vector<long> sent;
    for (long id = 1000; id < 1000 + c.count; ++id) {
      m->SendMsg(Msg(id, payload));
      sent.push_back(id);
    }
    const std::string drop = "Message target " + std::to_string(i_slow) + " dropped: ";
    // The result is kept and the slow target released before the assertion, so a failing assertion
    // does not leave a delivery blocked in the servant when the scope ends.
    const bool dropped = m.WaitForLog(drop);
    slow->Release();
    ASSERT_TRUE(dropped);
    const std::string log = m.Log();
    const size_t at = log.find(drop);
    // Only the drop's own line is searched, from the match up to its line break.
    EXPECT_NE(log.substr(at, log.find('\n', at) - at).find("wait for delivery."), std::string::npos)
        << "dropped for its full queue, not for a failed delivery";
    ASSERT_TRUE(live->WaitFor(sent.back()));
    EXPECT_EQ(live->Ids(), sent);
    // With its first delivery held until the drop, the slow target received fewer than half the
    // messages: under 20 of 40, or under 550 of 1100.
    EXPECT_LT(slow->Calls(), c.count / 2);
    EXPECT_NE(m->UnregisterTarget(i_slow), 0) << "dropped target";
    EXPECT_EQ(m->UnregisterTarget(i_live), 0);
  }
}

TEST(ManagementCommands, PayloadSizesDecideBetweenDecodedLineAndRefusal)
{
  struct Case
  {
    long code;
    QELM::OctetSeq arg;
    bool accepted;
    std::string line;
  };
  // Refusal lines name the size found and the size expected (20, 428 or 28), tested one byte
  // short, empty, one byte over, or at another kind's size. In the type-4 VMS case the second
  // parameter, 150, is reported as a sub-path node count out of range, yet the command is still
  // accepted.
  const std::vector<Case> cases = {
      {MSG_INCIDENT_ADD, IncidentPayload(11, 12, 480, 540, 0.5f), true,
       "Command message 42 (MSG_INCIDENT_ADD): link 11 -> 12, minutes 480.0 to 540.0, severity 0.5."},
      {MSG_INCIDENT_REMOVE, IncidentPayload(7, 9, 0, 1440, 1.0f), true,
       "Command message 43 (MSG_INCIDENT_REMOVE): link 7 -> 9, minutes 0.0 to 1440.0, severity 1.0."},
      {MSG_VMS_ADD, VMSPayload(2, 11, 12, 100, 3, 480, 540, {12, 13, 14}), true,
       "Command message 44 (MSG_VMS_ADD): type 2 (mandatory detour), link 11 -> 12, parameters 100 3, "
       "minutes 480.0 to 540.0, sub-path 12 13 14."},
      {MSG_VMS_REMOVE, VMSPayload(1, 11, 12, -20, 30, 60, 120, {5, 6}), true,
       "Command message 45 (MSG_VMS_REMOVE): type 1 (speed advisory), link 11 -> 12, speed threshold "
       "-20, change 30%, minutes 60.0 to 120.0."},
      {MSG_VMS_ADD, VMSPayload(3, 1, 2, 40, 1, 0, 10, {}), true,
       "type 3 (congestion warning), link 1 -> 2, response rate 40%, path preference 1, minutes 0.0 "
       "to 10.0."},
      {MSG_VMS_ADD, VMSPayload(4, 1, 2, 100, 150, 0, 10, {2}), true,
       "type 4 (optional detour), link 1 -> 2, parameters 100 150, minutes 0.0 to 10.0, sub-path "
       "node count 150 out of range."},
      {MSG_WORKZONE_ADD, WorkZonePayload(3, 4, 600, 720, 0.3f, 35, 1800), true,
       "Command message 46 (MSG_WORKZONE_ADD): link 3 -> 4, minutes 600.0 to 720.0, capacity "
       "reduction 0.30, speed limit 35 mph, discharge rate 1800 veh/hr/ln."},
      {MSG_WORKZONE_REMOVE, WorkZonePayload(3, 4, 600, 720, 1.0f, 25, 900), true,
       "Command message 47 (MSG_WORKZONE_REMOVE): link 3 -> 4"},
      {MSG_INCIDENT_ADD, Bytes(19), false,
       "Command message 42 (MSG_INCIDENT_ADD) refused: payload of 19 bytes, 20 expected."},
      {MSG_INCIDENT_REMOVE, Bytes(0), false,
       "Command message 43 (MSG_INCIDENT_REMOVE) refused: payload of 0 bytes, 20 expected."},
      {MSG_VMS_ADD, Bytes(20), false,
       "Command message 44 (MSG_VMS_ADD) refused: payload of 20 bytes, 428 expected."},
      {MSG_VMS_REMOVE, Bytes(429), false,
       "Command message 45 (MSG_VMS_REMOVE) refused: payload of 429 bytes, 428 expected."},
      {MSG_WORKZONE_ADD, Bytes(428), false,
       "Command message 46 (MSG_WORKZONE_ADD) refused: payload of 428 bytes, 28 expected."},
      {MSG_WORKZONE_REMOVE, Bytes(27), false,
       "Command message 47 (MSG_WORKZONE_REMOVE) refused: payload of 27 bytes, 28 expected."},
  };

  NamingServiceFixture ns;
  ManagementProcess m;
  ASSERT_NO_FATAL_FAILURE(m.Start(ns));
  Served<Recorder> target(new Recorder);
  QELM::MessageTarget_var tref = QELM::MessageTarget::_narrow(target.ref());
  ASSERT_NE(m->RegisterTarget(tref.in()), 0);

  // Sentinels run from 1001 upward, so they stay clear of the command codes.
  long sentinel = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The index where this case's codes begin, so codes from earlier cases are ignored.
    size_t before = target->Ids().size();
    m->SendMsg(Msg(c.code, c.arg));
    // Messages reach a target in the order sent: once the sentinel is in,
    // a forwarded command would be in too.
    m->SendMsg(Msg(++sentinel));
    ASSERT_TRUE(target->WaitFor(sentinel));
    std::vector<long> ids = target->Ids();
    std::vector<long> got(ids.begin() + static_cast<long>(before), ids.end());
    // An accepted command is forwarded to the targets before the sentinel, and a refused one is
    // not forwarded at all.
    if (c.accepted)
      EXPECT_EQ(got, (std::vector<long>{c.code, sentinel}));
    else
      EXPECT_EQ(got, (std::vector<long>{sentinel}));
    EXPECT_NE(m.Log().find(c.line), std::string::npos) << m.Log();
  }
}

TEST(ManagementCycles, DriveTheBoundModuleWithTheCycleLengthOfSchedulerDat)
{
  // cycle is the expected period in seconds. In the two usable files it equals the first number of
  // the first line; no file, an unreadable file and a period of 0 all fall back to 60.
  struct Case
  {
    const char* what;
    std::string scheduler;  // "" = no file
    unsigned long long cycle;
    QELM::Management::RunModeEnum mode;
  } cases[] = {
      {"period 120 from scheduler.dat",
       "120 0\n300 3600 300\n600 300\n900 1800 0\n1800 1800\n120 120\n\n300\n300\n120\n\n5\n3600000\n\n", 120,
       QELM::Management::RUN_SEQUENTIAL},
      {"no scheduler.dat", "", 60, QELM::Management::RUN_SEQUENTIAL},
      {"malformed scheduler.dat", "sixty seconds\n", 60, QELM::Management::RUN_SEQUENTIAL},
      {"period 0 refused", "0 0\n300 3600 300\n600 300\n900 1800 0\n1800 1800\n120 120\n", 60,
       QELM::Management::RUN_SEQUENTIAL},
      {"real time, paced fast", "300 0\n300 3600 300\n600 300\n900 1800 0\n1800 1800\n120 120\n", 300,
       QELM::Management::RUN_REAL_TIME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamingServiceFixture ns;
    Served<FakeStore> store(new FakeStore);
    Served<FakeNowsim> nowsim(new FakeNowsim);
    Bind(ns, "Tallyhouse", store.ref());
    Bind(ns, "NOWSIM", nowsim.ref());
    ManagementProcess m;
    // -start-time 3600 puts the first window at 3600, and -pace-ms 20 lets the real-time case run
    // its cycles quickly.
    ASSERT_NO_FATAL_FAILURE(
        m.Start(ns, {"-start-time", "3600", "-pause-ms", "0", "-pace-ms", "20"}, c.scheduler));
    Served<Recorder> target(new Recorder);
    QELM::MessageTarget_var tref = QELM::MessageTarget::_narrow(target.ref());
    ASSERT_NE(m->RegisterTarget(tref.in()), 0);

    ASSERT_EQ(m->Initialize(), 0);
    // Management passes its own reference to the module's Initialize, and FakeNowsim keeps it to
    // report its cycles.
    EXPECT_TRUE(nowsim->Initialized()) << "Task::Initialize with the Management reference";
    // No modules.dat is written, so the unbound FORESIM is skipped rather than waited for.
    EXPECT_NE(m.Log().find("Module FORESIM is not bound: skipped."), std::string::npos);
    m->Start(c.mode);
    ASSERT_TRUE(nowsim->WaitForCycles(3));
    EXPECT_EQ(m->Stop(), 0);
    ASSERT_TRUE(target->WaitFor(MSG_CYCLIC_STOPPED));

    // The windows are read after Stop, so none is added during the comparison.
    auto w = nowsim->Windows();
    ASSERT_GE(w.size(), 3u);
    for (size_t i = 0; i < w.size(); ++i) {
      // Windows follow each other without gaps; with a period of 120 they run 3600–3720, 3720–3840
      // and 3840–3960.
      EXPECT_EQ(w[i].first, 3600 + i * c.cycle) << i;
      EXPECT_EQ(w[i].second, 3600 + (i + 1) * c.cycle) << i;
    }
    // The module's messages reach the target between the cycle's start and
    // stop codes, each cycle's start before its end.
    std::vector<long> ids = target->Ids();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids.front(), MSG_CYCLIC_STARTED);
    EXPECT_EQ(ids.back(), MSG_CYCLIC_STOPPED);
    std::vector<long> expected = {MSG_CYCLIC_STARTED};
    for (size_t i = 0; i < w.size(); ++i) {
      expected.push_back(MSG_NOWSIM_STARTED);
      expected.push_back(MSG_NOWSIM_ENDED);
    }
    expected.push_back(MSG_CYCLIC_STOPPED);
    // Exact equality requires each recorded cycle's NOWSIM start and end to reach the target as a
    // pair, between the cycle codes, with nothing else in between.
    EXPECT_EQ(ids, expected);
  }
}

// Without -start-time the sample day begins at 1:00, inside the two hours
// (0:00 to 2:00) that a fresh console's clock and charts show, so that the
// first results appear there without moving the chart window.
TEST(ManagementCycles, SampleDayBeginsInsideTheConsolesFirstChartWindow)
{
  NamingServiceFixture ns;
  Served<FakeStore> store(new FakeStore);
  Served<FakeNowsim> nowsim(new FakeNowsim);
  Bind(ns, "Tallyhouse", store.ref());
  Bind(ns, "NOWSIM", nowsim.ref());
  ManagementProcess m;
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-pause-ms", "0"}));
  ASSERT_EQ(m->Initialize(), 0);
  m->Start(QELM::Management::RUN_SEQUENTIAL);
  ASSERT_TRUE(nowsim->WaitForCycles(1));
  EXPECT_EQ(m->Stop(), 0);
  const auto w = nowsim->Windows();
  ASSERT_FALSE(w.empty());
  // 3600 s is 1:00, and the window's end in minutes must stay under 120, before 2:00; with the
  // default 60 s period, for example, it ends at 3660 s, minute 61.
  EXPECT_EQ(w.front().first, 3600u);
  EXPECT_LT(w.front().second / 60, 120u);
}

TEST(ManagementCycles, ModuleFailingInItsCycleIsDroppedAndCyclingGoesOn)
{
  NamingServiceFixture ns;
  Served<FakeStore> store(new FakeStore);
  // Every Simulate throws after recording its window.
  Served<FakeNowsim> nowsim(new FakeNowsim(true));
  Bind(ns, "Tallyhouse", store.ref());
  Bind(ns, "NOWSIM", nowsim.ref());
  ManagementProcess m;
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-pause-ms", "0"}));
  ASSERT_EQ(m->Initialize(), 0);
  // Task 0 reports active and initialized once Initialize has succeeded.
  QELM::TaskStatus ts = m->GetTaskStatus(0);
  EXPECT_TRUE(ts.active);
  EXPECT_TRUE(ts.initialized);
  m->Start(QELM::Management::RUN_SEQUENTIAL);
  ASSERT_TRUE(m.WaitForLog("Module NOWSIM failed in its cycle"));
  // The cycles go on after the failure, while the failed module is marked inactive and its task
  // object becomes nil.
  EXPECT_TRUE(m->GetSystemStatus().cyclic_running);
  EXPECT_FALSE(m->GetTaskStatus(0).active);
  QELM::Task_var task = m->GetTaskObject(0);
  EXPECT_TRUE(CORBA::is_nil(task.in()));
  EXPECT_EQ(m->Stop(), 0);
  EXPECT_EQ(nowsim->Windows().size(), 1u) << "a dropped module is not called again";
}

// A console that handles messages far slower than the cycles run: between
// sequential cycles Management waits until the console's debug.log shows
// the NOWSIM end of the cycle before handled, so every cycle starts with
// all the earlier ones handled, however slow the console.
TEST(ManagementCycles, SequentialCyclesWaitForTheConsoleToHandleTheirResults)
{
  ManagementProcess m;
  const std::string log = m.dir().file("debug.log");
  ASSERT_TRUE(WriteFile(log, ""));  // as the console's activation leaves it
  // 60 ms per message is far slower than the cycles run with -pause-ms 0 and a NOWSIM that returns
  // at once.
  Served<SlowConsole> console(new SlowConsole(log, 60ms));
  std::mutex mutex;
  std::vector<int> handled_at_start;  // per cycle
  // The hook runs on an ORB thread at the start of each cycle and records how many NOWSIM ends the
  // console has handled; the mutex guards the list it shares with the test thread.
  FakeRun run(new FakeNowsim(false, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    handled_at_start.push_back(console->HandledNowsim());
  }));
  ASSERT_NO_FATAL_FAILURE(m.Start(run.ns, {"-pause-ms", "0"}));
  QELM::MessageTarget_var tref = QELM::MessageTarget::_narrow(console.ref());
  ASSERT_NE(m->RegisterTarget(tref.in()), 0);
  ASSERT_EQ(m->Initialize(), 0);
  m->Start(QELM::Management::RUN_SEQUENTIAL);
  ASSERT_TRUE(run.nowsim->WaitForCycles(6));
  EXPECT_EQ(m->Stop(), 0);

  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_GE(handled_at_start.size(), 6u);
  for (size_t k = 0; k < handled_at_start.size(); ++k)
    EXPECT_EQ(handled_at_start[k], static_cast<int>(k)) << "cycle " << k;
  // The bound never cut a wait short.
  EXPECT_EQ(m.Log().find("The console has not handled"), std::string::npos) << m.Log();
}

// A console that handles nothing holds the cycles for the bound once; the
// cycles then go on without waiting for it until it handles results again.
TEST(ManagementCycles, HungConsoleHoldsTheCyclesForTheBoundOnly)
{
  FakeRun run(new FakeNowsim);
  ManagementProcess m;
  const std::string log = m.dir().file("debug.log");
  ASSERT_TRUE(WriteFile(log, ""));
  // A hung console with no delay queues everything and handles nothing until Release.
  Served<SlowConsole> console(new SlowConsole(log, 0ms, true));
  // -console-wait-ms 2000 is the bound named in the expected log line.
  ASSERT_NO_FATAL_FAILURE(m.Start(run.ns, {"-pause-ms", "10", "-console-wait-ms", "2000"}));
  QELM::MessageTarget_var tref = QELM::MessageTarget::_narrow(console.ref());
  ASSERT_NE(m->RegisterTarget(tref.in()), 0);
  ASSERT_EQ(m->Initialize(), 0);
  m->Start(QELM::Management::RUN_SEQUENTIAL);
  // Eight cycles run although the console has handled nothing, so the cycles went on past the
  // bound.
  ASSERT_TRUE(run.nowsim->WaitForCycles(8));
  // The line names the bound in milliseconds and how many messages the console was behind.
  const std::string held = "The console has not handled the results within 2000 ms (1 message behind)";
  EXPECT_TRUE(m.WaitForLog(held));

  // Released, it catches up and the cycles wait for it again.
  console->Release();
  EXPECT_TRUE(m.WaitForLog("The console handles results again: the cycles wait for it."));
  EXPECT_EQ(m->Stop(), 0);
  const std::string text = m.Log();
  // find equals rfind only when the held line appears once, even though several cycles passed with
  // the console still hung.
  EXPECT_EQ(text.find(held), text.rfind(held)) << "held once\n" << text;
}

TEST(ManagementShutdown, EndsTheProgramWithStatusZero)
{
  // Runs once idle and once with the cycles running, each time with its own naming service and
  // process.
  for (bool cycling : {false, true}) {
    SCOPED_TRACE(cycling ? "while cycling" : "idle");
    NamingServiceFixture ns;
    Served<FakeStore> store(new FakeStore);
    Bind(ns, "Tallyhouse", store.ref());
    ManagementProcess m;
    ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-pause-ms", "10"}));
    Served<Recorder> target(new Recorder);
    QELM::MessageTarget_var tref = QELM::MessageTarget::_narrow(target.ref());
    ASSERT_NE(m->RegisterTarget(tref.in()), 0);
    if (cycling) {
      ASSERT_EQ(m->Initialize(), 0);
      m->Start(QELM::Management::RUN_SEQUENTIAL);
      ASSERT_TRUE(WaitUntil([&] { return m->GetSystemStatus().cyclic_running; }));
    }
    m->Shutdown();
    // The test waits for the process itself to end, not for Stop's fallback to terminate it, and
    // the exit code must then be 0.
    ASSERT_TRUE(m.proc().Wait(30s));
    EXPECT_EQ(m.proc().ExitCode(), 0) << ReadFile(m.dir().file("output.txt"));
    EXPECT_NE(m.Log().find("Management ended normally."), std::string::npos) << m.Log();
    if (cycling) {
      // Checked after the process has ended, so the stop code must have gone out before Management
      // exited.
      EXPECT_TRUE(target->WaitFor(MSG_CYCLIC_STOPPED)) << "the stop code is still delivered";
    }
  }
}

TEST(DemoClient, MakesTheConsoleCallsAndFetchesTheRecordsOfEachEndedCode)
{
  NamingServiceFixture ns;
  Served<FakeStore> store(new FakeStore);
  Served<FakeNowsim> nowsim(new FakeNowsim);
  // L {{42}} has one row of one value, and F has four rows of one value each, the last being 3600;
  // the client is expected to print L 1 [1], F 4 [1 1 1 1] and time_now 3600 s.
  store->SetRecord(QELM::Tallyhouse::GUIRTSTATDATA, {{42}}, {{1}, {2}, {3}, {3600}});
  // Two L rows of one value and five F rows of lengths 3, 3, 3, 3 and 4 should print as L 2 [1 1]
  // and F 5 [3 3 3 3 4].
  store->SetRecord(QELM::Tallyhouse::GUIRTLINKDATA, {{3}, {2}},
                   {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3, 4}});
  Bind(ns, "Tallyhouse", store.ref());
  Bind(ns, "NOWSIM", nowsim.ref());
  ManagementProcess m;
  ASSERT_NO_FATAL_FAILURE(m.Start(ns, {"-pause-ms", "20"}));

  TempDir dir("vlq-demo");
  ChildProcess client;
  ChildProcess::Options opt;
  opt.working_dir = dir.path();
  opt.stdout_file = dir.file("output.txt");
  opt.stderr_file = dir.file("output.txt");
  std::vector<std::string> args = ns.system_orb_args();
  // These go to the demo client as they stand: -cycles 2, -seconds 60 and -wait NOWSIM.
  for (const char* a : {"-cycles", "2", "-seconds", "60", "-wait", "NOWSIM"})
    args.push_back(a);
  ASSERT_TRUE(client.Start(VLQ_DEMOCLIENT_EXE, args, opt));
  // 90 s bounds the whole client run.
  ASSERT_TRUE(client.Wait(90s));
  const std::string out = ReadFile(dir.file("output.txt"));
  EXPECT_EQ(client.ExitCode(), 0) << out;
  // id 1 holds because the client is the first target this fresh Management registers. The message
  // 9 line must be followed directly by both record lines.
  for (const char* line : {
           "clock correction: synchronized (result 0)",
           "RegisterTarget: id 1\n",
           "Initialize: 0\n",
           "GetDataBrokerObject: record store reference",
           "status after Start: active 1, initialized_before 1, initialized 1, cyclic_running 1",
           "  message 2 MSG_CYCLIC_STARTED\n",
           "  message 44 MSG_VMS_ADD\n",
           "  message 42 MSG_INCIDENT_ADD\n",
           "  message 9 MSG_NOWSIM_ENDED\n"
           "    GUIRTSTATDATA: L 1 [1], F 4 [1 1 1 1], time_now 3600 s\n"
           "    GUIRTLINKDATA: L 2 [1 1], F 5 [3 3 3 3 4]\n",
           "UnregisterTarget: 0\n",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;

  // The kinds fetched for code 9, in the console's order, once per cycle.
  std::vector<QELM::Tallyhouse::DBKIDEnum> fetched = store->Fetched();
  // Two cycles, each fetching two kinds, give at least four entries.
  ASSERT_GE(fetched.size(), 4u);
  // Entries are checked in pairs, STATDATA then LINKDATA; a trailing entry without a partner is
  // not checked.
  for (size_t i = 0; i + 1 < fetched.size(); i += 2) {
    EXPECT_EQ(fetched[i], QELM::Tallyhouse::GUIRTSTATDATA) << i;
    EXPECT_EQ(fetched[i + 1], QELM::Tallyhouse::GUIRTLINKDATA) << i;
  }
  // The commands went out in the console's layouts.
  const std::string log = m.Log();
  // The client's commands show up decoded in Management's log, in the same form as the command
  // test's own.
  EXPECT_NE(log.find("Command message 44 (MSG_VMS_ADD): type 2 (mandatory detour), link 1 -> 2, "
                     "parameters 100 3, minutes 480.0 to 540.0, sub-path 2 3 4."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Command message 42 (MSG_INCIDENT_ADD): link 1 -> 2, minutes 480.0 to 540.0, "
                     "severity 0.5."),
            std::string::npos)
      << log;
}
