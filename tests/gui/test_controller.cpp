// The system controller against a Management servant of the test's own,
// found through a real naming service: every operation's checks in order
// with their codes and texts, the remote calls it makes, the bounds of its
// waits, the command payloads, and the record fetch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "CorbaFixtures.h"
#include "QELM_Tallyhouse_i.h"
#include "VQSystemController.h"
#include "VQTimeCentral.h"
#include "qelm_msg_codes.h"

using namespace corba_test;

namespace {

// The controller with the ORB of the test (the servant sets it in the
// console).
struct TestController : VQSystemController
{
  using VQSystemController::SetORB;
  using VQSystemController::SetRecordStore;
};

// Each test gets its own ORB with a naming service, a FakeManagement published there under the
// name Management, and a controller that holds that ORB. SetUp does not connect: each test calls
// ConnectWith or Connect itself, so tests can also check Connect's failures.
class Controller : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The clock synchronises at once: no pause between samples.
    VQTimeCentral::SetTimingForTest(5000, 0, -1);
    management.reset(new FakeManagement);
    // Only the binding in the naming service matters here; the test that unbinds
    // qelm_object_name("Management") relies on it.
    CORBA::Object_var obj = env.Publish(management.get(), "Management");
    // Without an ORB, Connect cannot resolve anything and returns 9, as noOrb shows in
    // ConnectFailures.
    controller.SetORB(env.orb.in());
  }
  // The clock and the record store drop their references before the controller disconnects, and
  // the ORB is destroyed last because the servants live in it.
  void TearDown() override
  {
    VQTimeCentral::Connect(QELM::Management::_nil());
    controller.SetRecordStore(QELM::Tallyhouse::_nil());
    // Disconnect(true) is used because Disconnect(false) returns 4 or 1 when Management reports
    // running or inactive, and the last test may leave either.
    controller.Disconnect(true);
    env.Destroy();
  }

  // Connected while Management reports nothing, then the flags set.
  void ConnectWith(FakeManagement::Flags flags)
  {
    // The case's flags are set only after Connect returns, so they affect only the operation under
    // test and not the connection itself.
    management->SetFlags({false, false, false, false});
    // GetLastError is streamed so that a failed connect shows its reason.
    ASSERT_EQ(controller.Connect(), 0) << controller.GetLastError();
    management->SetFlags(flags);
  }

  OrbWithNames env;
  ServantPtr<FakeManagement> management;
  TestController controller;
};

// The controller's texts are compared byte for byte, so these must match exactly what it writes.
const char kNotActive[] = "VORLANTIS-Q currently not active.";
const char kActive[] = "VORLANTIS-Q is currently active.";
const char kNotRunning[] = "VORLANTIS-Q is currently not running.";
const char kRunning[] = "VORLANTIS-Q is currently running.";
const char kNotInitialized[] = "VORLANTIS-Q is not initialized.";
const char kInitialized[] = "VORLANTIS-Q is already initialized.";
const char kBefore[] = "VORLANTIS-Q was initialized before. Cannot re-initialize.";
const char kUnknown[] = "Unkonwn error occurred.";

// A table of operation, Management flags, expected code and expected text, run against one
// controller.
TEST_F(Controller, FlagsAndOperationGiveCodeAndText)
{
  using Op = std::function<int(TestController&)>;
  const Op connect = [](TestController& c) { return c.Connect(); };
  const Op initialize = [](TestController& c) { return c.Initialize(); };
  const Op start = [](TestController& c) { return c.Start(QELM::Management::RUN_SEQUENTIAL); };
  const Op subscribe = [](TestController& c) {
    // The id is passed only to satisfy the signature; RemoteCallsOfTheOperations checks what
    // Subscribe writes into it.
    CORBA::Long id = -5;
    return c.Subscribe(QELM::MessageTarget::_nil(), id);
  };
  const Op unsubscribe = [](TestController& c) { return c.Unsubscribe(7); };
  const Op stop = [](TestController& c) { return c.Stop(); };
  const Op shutdown = [](TestController& c) { return c.Shutdown(false); };
  const Op disconnect = [](TestController& c) { return c.Disconnect(false); };
  struct Case
  {
    const char* name;
    Op op;
    FakeManagement::Flags flags;  // active, initialized before, initialized, running
    int code;
    const char* text;  // last error afterwards ("" = none written)
  };
  // The table fixes the order of the checks. "Start inactive" has initialized set but still gives
  // 1, so activity is checked first. Initialize gives 6 when initialized is set and 7 only when
  // just initialized-before is set, so the initialized check comes first.
  const Case cases[] = {
      {"Connect while active", connect, {true, false, false, false}, 2, kActive},
      {"Initialize inactive", initialize, {false, false, false, false}, 1, kNotActive},
      {"Initialize initialized", initialize, {true, true, true, false}, 6, kInitialized},
      {"Initialize initialized before", initialize, {true, true, false, false}, 7, kBefore},
      {"Initialize", initialize, {true, false, false, false}, 0, ""},
      {"Start inactive", start, {false, true, true, false}, 1, kNotActive},
      {"Start not initialized", start, {true, false, false, false}, 5, kNotInitialized},
      {"Start running", start, {true, true, true, true}, 4, kRunning},
      {"Start", start, {true, true, true, false}, 0, ""},
      {"Subscribe inactive", subscribe, {false, false, false, false}, 1, kNotActive},
      {"Subscribe", subscribe, {true, false, false, true}, 0, ""},
      {"Unsubscribe inactive", unsubscribe, {false, false, false, false}, 1, kNotActive},
      {"Unsubscribe", unsubscribe, {true, false, false, false}, 0, ""},
      {"Stop inactive", stop, {false, false, false, true}, 1, kNotActive},
      {"Stop not running", stop, {true, true, true, false}, 3, kNotRunning},
      {"Stop", stop, {true, true, true, true}, 0, ""},
      {"Shutdown inactive", shutdown, {false, false, false, false}, 1, kNotActive},
      {"Shutdown running", shutdown, {true, true, true, true}, 4, kRunning},
      {"Shutdown", shutdown, {true, true, true, false}, 0, ""},
      {"Disconnect running", disconnect, {true, true, true, true}, 4, kRunning},
      {"Disconnect inactive", disconnect, {false, false, false, false}, 1, kNotActive},
      {"Disconnect", disconnect, {true, false, false, false}, 0, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from no connection, whatever state the previous case left, such as running.
    VQTimeCentral::Connect(QELM::Management::_nil());
    controller.Disconnect(true);
    ConnectWith(c.flags);
    const int code = c.op(controller);
    EXPECT_EQ(code, c.code) << c.name;
    // An empty text is not checked: a success writes no text, and the text of an earlier failure
    // stays, as the last lines of FailuresOfTheRemoteSide show.
    if (*c.text) {
      EXPECT_EQ(controller.GetLastError(), c.text) << c.name;
    }
  }
}

// Checks the exact sequence of remote calls that Management records across one bring-up and
// shutdown.
TEST_F(Controller, RemoteCallsOfTheOperations)
{
  ConnectWith({true, false, false, false});
  CORBA::Long id = 0;
  EXPECT_EQ(controller.Subscribe(QELM::MessageTarget::_nil(), id), 0);
  // The 7 is the id that FakeManagement's RegisterTarget returns; the controller hands it back
  // through id.
  EXPECT_EQ(id, 7);
  // A nil store still lets Initialize return 0, and GetDataBrokerObject is called right after
  // Initialize.
  management->store = QELM::Tallyhouse::_nil();
  EXPECT_EQ(controller.Initialize(), 0);
  // Start keeps reading the status until running is reported, here after two reads.
  management->runningAfterReads = 2;
  EXPECT_EQ(controller.Start(QELM::Management::RUN_REAL_TIME), 0);
  EXPECT_EQ(controller.Stop(), 0);
  // Running is cleared because Shutdown returns 4 while running, as the table shows.
  management->SetFlags({true, true, true, false});
  EXPECT_EQ(controller.Unsubscribe(id), 0);
  EXPECT_EQ(controller.Shutdown(false), 0);
  // After a successful Shutdown the controller no longer holds Management.
  EXPECT_FALSE(controller.HasManagement());
  EXPECT_EQ(management->Calls(),
            (std::vector<std::string>{"RegisterTarget", "Initialize", "GetDataBrokerObject",
                                      "Start real-time", "Stop", "UnregisterTarget 7", "Shutdown"}));
}

TEST_F(Controller, FailuresOfTheRemoteSide)
{
  ConnectWith({true, false, false, false});
  // A RegisterTarget result of 0 counts as failure: Subscribe returns 8 and overwrites the
  // caller's -1 with 0.
  management->registerResult = 0;
  CORBA::Long id = -1;
  EXPECT_EQ(controller.Subscribe(QELM::MessageTarget::_nil(), id), 8);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(controller.GetLastError(), "Failed to subscribe for messages.");

  // Any nonzero unregister result is taken as failure here; Subscribe, by contrast, accepts 4
  // below.
  management->unregisterResult = 3;
  EXPECT_EQ(controller.Unsubscribe(5), 8);
  EXPECT_EQ(controller.GetLastError(), "Failed to unsubscribe the message target.");

  // A failed Initialize tells the modules Management could not reach when
  // its result names them; any other result has no reason to tell.
  const struct
  {
    CORBA::Long result;
    const char* text;
  } initializeFailures[] = {
      {2, kUnknown},
      {-1, kUnknown},
      {1024, kUnknown},
      {1024 + 128, kUnknown},
      {1024 + 1, "Module NOWSIM is not running or did not initialize."},
      {1024 + 64, "Module FARVET is not running or did not initialize."},
      {1024 + 2 + 32, "Modules FORESIM and NEARVET are not running or did not initialize."},
      {1024 + 1 + 8 + 64, "Modules NOWSIM, ODE and FARVET are not running or did not initialize."},
      {1024 + 127, "Modules NOWSIM, FORESIM, FORESIM1, ODE, ODP, NEARVET and FARVET are not running or did "
                   "not initialize."},
  };
  // Per the table, bits 1 to 64 over 1024 each name a module. For example, 1024+2+32 = 1058 names
  // FORESIM and NEARVET; two names are joined by "and", and longer lists use commas before a final
  // "and". 1024 alone, or 1024 with 128, names none and gives kUnknown.
  for (const auto& f : initializeFailures) {
    management->initializeResult = f.result;
    EXPECT_EQ(controller.Initialize(), 9) << f.result;
    EXPECT_EQ(controller.GetLastError(), f.text) << f.result;
    // A failed Initialize keeps no record store, so FetchLatest reports that the system is not
    // initialized.
    EXPECT_FALSE(controller.HasRecordStore());
  }
  // This leaves kUnknown as the last text before the success below, which must not clear it.
  management->initializeResult = 2;
  EXPECT_EQ(controller.Initialize(), 9);

  // The text stays after a success.
  management->registerResult = 4;
  EXPECT_EQ(controller.Subscribe(QELM::MessageTarget::_nil(), id), 0);
  EXPECT_EQ(controller.GetLastError(), kUnknown);
}

TEST_F(Controller, StartWaitsForTheCyclesWithinItsBound)
{
  ConnectWith({true, true, true, false});
  // With running reported after three reads, Start must have read the status at least four times.
  management->runningAfterReads = 3;
  EXPECT_EQ(controller.Start(QELM::Management::RUN_SEQUENTIAL), 0);
  EXPECT_GE(management->startedReads, 4);

  // The system stops being active while starting.
  management->SetFlags({true, true, true, false});
  management->runningAfterReads = -1;
  // Losing activity during the wait ends Start with 9, not with a status-flag code.
  management->inactiveAfterReads = 2;
  EXPECT_EQ(controller.Start(QELM::Management::RUN_SEQUENTIAL), 9);
  EXPECT_EQ(controller.GetLastError(), kUnknown);

  // Never running: the bound ends the wait.
  management->SetFlags({true, true, true, false});
  management->inactiveAfterReads = -1;
  // The bound is lowered so the wait for a running system that never comes ends quickly; the
  // 5-second check allows for scheduling slack.
  controller.SetStartTimeout(std::chrono::milliseconds(400));
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(controller.Start(QELM::Management::RUN_SEQUENTIAL), 9);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST_F(Controller, ConnectFailures)
{
  // Management answers, its clock does not: the reference is kept.
  management->clockFails = true;
  // Connect fails, yet the resolved Management reference is kept, as HasManagement shows.
  EXPECT_EQ(controller.Connect(), 9);
  EXPECT_EQ(controller.GetLastError(), "Unable to synchronize time.");
  EXPECT_TRUE(controller.HasManagement());
  // Forgotten with Disconnect, a second Connect succeeds.
  management->clockFails = false;
  management->SetFlags({true, false, false, false});
  // Holding a reference while Management is active gives 2. After Disconnect(true), the same flags
  // give 0.
  EXPECT_EQ(controller.Connect(), 2);
  controller.Disconnect(true);
  EXPECT_EQ(controller.Connect(), 0);

  // No ORB: a failed remote call.
  TestController noOrb;
  EXPECT_EQ(noOrb.Connect(), 9);
  EXPECT_EQ(noOrb.GetLastError(), kUnknown);
}

TEST_F(Controller, ConnectWithoutManagementEndsAfterTheResolveBound)
{
  {
    // Removing the binding leaves the naming service running but unable to resolve Management.
    CORBA::Object_var ns = env.orb->resolve_initial_references("NameService");
    CosNaming::NamingContext_var root = CosNaming::NamingContext::_narrow(ns.in());
    root->unbind(qelm_object_name("Management"));
  }
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(controller.Connect(), 9);
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(controller.GetLastError(), kUnknown);
  EXPECT_FALSE(controller.HasManagement());
  // Connect keeps retrying the resolve for about its bound; the range of 9 to 30 seconds allows
  // for slack on both sides.
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(30));

  // No naming service at all: at once.
  env.names.Stop();
  // With the naming service stopped, Connect fails as well; no time is measured for this case.
  EXPECT_EQ(controller.Connect(), 9);
  EXPECT_FALSE(controller.HasManagement());
}

TEST_F(Controller, WithoutManagementEverythingFailsSafely)
{
  TestController idle;
  QELM::SystemStatus s{};
  s.timestamp.sec = 99;
  s.active = s.initialized = s.initialized_before = s.cyclic_running = true;
  // With no Management, GetSystemStatus clears the four flags but leaves the timestamp at its
  // value of 99.
  idle.GetSystemStatus(s);
  EXPECT_FALSE(s.active || s.initialized || s.initialized_before || s.cyclic_running);
  EXPECT_EQ(s.timestamp.sec, 99);
  EXPECT_EQ(idle.SendMsg(QELM::MSG()), 9);
  EXPECT_EQ(idle.GetLastError(), kUnknown);
  const int params[2] = {1, 2};
  const int path[100] = {};
  // Commands fail with 9 when no Management is held, whereas the status checks of Initialize and
  // Disconnect give 1.
  EXPECT_EQ(idle.SendVMS(1, 1, 2, 3, params, 0, 1, path), 9);
  EXPECT_EQ(idle.Initialize(), 1);
  EXPECT_EQ(idle.GetLastError(), kNotActive);
  EXPECT_EQ(idle.Disconnect(false), 1);
  PlainRecord r;
  std::string why;
  EXPECT_FALSE(idle.FetchLatest(QELM::Tallyhouse::GUIRTSTATDATA, r, why));
  EXPECT_EQ(why, "no record store (the system is not initialized).");
}

// The bring-up worker, the command queue's thread and the window thread
// call the controller at the same time: each reads the reason of its own
// failed call, not that of a call another thread made after it.
TEST_F(Controller, EachThreadReadsTheReasonOfItsOwnCall)
{
  TestController idle;
  // Nothing has failed yet, so the text is empty.
  EXPECT_EQ(idle.GetLastError(), "");
  ASSERT_EQ(idle.SendMsg(QELM::MSG()), 9);  // this thread: no Management
  std::string other;
  std::thread([&] {
    EXPECT_EQ(idle.GetLastError(), "") << "nothing failed on this thread yet";
    EXPECT_EQ(idle.Initialize(), 1);  // another thread: not active
    other = idle.GetLastError();
  }).join();
  EXPECT_EQ(other, kNotActive);
  // The other thread's kNotActive does not replace this thread's kUnknown, so the last text is
  // kept per thread.
  EXPECT_EQ(idle.GetLastError(), kUnknown);
}

// The bytes of a payload: little-endian 32-bit fields back to back.
struct Bytes
{
  std::vector<unsigned char> b;
  Bytes& I(std::int32_t v)
  {
    for (int k = 0; k < 4; ++k)
      b.push_back(static_cast<unsigned char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff));
    return *this;
  }
  Bytes& F(float v)
  {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return I(static_cast<std::int32_t>(u));
  }
};

// The first argument chooses add or remove: 1 and 0 for incidents, 1 and 2 for VMS, 1 and -1 for
// work zones. The payload is the same for both, and the VMS's second argument does not appear in
// it.
TEST_F(Controller, CommandPayloads)
{
  ConnectWith({true, true, true, true});
  int params[2] = {-40, 25};
  int path[100];
  for (int i = 0; i < 100; ++i)
    path[i] = 1000 + i;
  EXPECT_EQ(controller.SendIncident(1, 101, 102, 480, 540, 0.5f), 0);
  EXPECT_EQ(controller.SendIncident(0, 101, 102, 480, 540, 0.5f), 0);
  EXPECT_EQ(controller.SendVMS(1, 1, 201, 202, params, 600, 660.5f, path), 0);
  EXPECT_EQ(controller.SendVMS(2, 1, 201, 202, params, 600, 660.5f, path), 0);
  EXPECT_EQ(controller.SendWorkZone(1, 301, 302, 0, 1440, 0.25f, 35, 1500), 0);
  EXPECT_EQ(controller.SendWorkZone(-1, 301, 302, 0, 1440, 0.25f, 35, 1500), 0);

  Bytes incident;
  // The incident's minutes are passed as ints but travel as floats.
  incident.I(101).I(102).F(480).F(540).F(0.5f);
  Bytes vms;
  vms.I(1).I(201).I(202).I(-40).I(25).F(600).F(660.5f);
  for (int i = 0; i < 100; ++i)
    vms.I(1000 + i);
  Bytes zone;
  zone.I(301).I(302).F(0).F(1440).F(0.25f).I(35).I(1500);
  const struct
  {
    long code;
    const Bytes* bytes;
  } expected[] = {{MSG_INCIDENT_ADD, &incident}, {MSG_INCIDENT_REMOVE, &incident},
                  {MSG_VMS_ADD, &vms},           {MSG_VMS_REMOVE, &vms},
                  {MSG_WORKZONE_ADD, &zone},     {MSG_WORKZONE_REMOVE, &zone}};
  const std::vector<QELM::MSG> sent = management->Sent();
  // Each Send call above posts exactly one message, in call order.
  ASSERT_EQ(sent.size(), 6u);
  for (std::size_t k = 0; k < sent.size(); ++k) {
    EXPECT_EQ(sent[k].ID, expected[k].code) << k;
    // Lengths are compared first so that memcmp never reads past the expected bytes.
    ASSERT_EQ(sent[k].arg.length(), expected[k].bytes->b.size()) << k;
    EXPECT_EQ(std::memcmp(sent[k].arg.get_buffer(), expected[k].bytes->b.data(), sent[k].arg.length()), 0)
        << k;
    EXPECT_GT(sent[k].timestamp.sec, 0) << k;
  }
  // 7 fields plus 100 path entries, each 4 bytes, gives 107 * 4 = 428.
  EXPECT_EQ(sent[2].arg.length(), 428u);
}

TEST_F(Controller, FetchesTheNewestRecordOfTheStore)
{
  // The store is handed to the controller through Management's GetDataBrokerObject during
  // Initialize.
  ServantPtr<QELM_Tallyhouse_i> store(new QELM_Tallyhouse_i(env.orb.in()));
  PortableServer::ObjectId_var id = env.poa->activate_object(store.get());
  CORBA::Object_var obj = env.poa->id_to_reference(id.in());
  management->store = QELM::Tallyhouse::_narrow(obj.in());
  ConnectWith({true, false, false, false});
  ASSERT_EQ(controller.Initialize(), 0);
  EXPECT_TRUE(controller.HasRecordStore());

  // Two records are inserted; only the second, with k = 1, may come back.
  for (int k = 0; k < 2; ++k) {
    QELM::DBKRecord r;
    r.L.length(2);
    r.L[0].length(1);
    r.L[0][0] = 10 + k;
    r.L[1].length(0);
    r.F.length(1);
    r.F[0].length(3);
    for (CORBA::ULong i = 0; i < 3; ++i)
      r.F[0][i] = 0.5f * static_cast<float>(i + k);
    management->store->InsertRecord(r, QELM::Tallyhouse::GUIRTSTATDATA);
  }
  PlainRecord got;
  std::string why;
  ASSERT_TRUE(controller.FetchLatest(QELM::Tallyhouse::GUIRTSTATDATA, got, why)) << why;
  EXPECT_EQ(got.kind, kKindRTStat);
  EXPECT_EQ(got.L, (std::vector<RecordArray<std::int32_t>>{{11}, {}}));
  EXPECT_EQ(got.F, (std::vector<RecordArray<float>>{{0.5f, 1.0f, 1.5f}}));

  // A store that has gone: the fetch fails with the exception's name.
  PortableServer::ObjectId_var gone = env.poa->servant_to_id(store.get());
  // Deactivating the object makes the next remote fetch raise; FetchLatest returns false and puts
  // the exception's name into why.
  env.poa->deactivate_object(gone.in());
  EXPECT_FALSE(controller.FetchLatest(QELM::Tallyhouse::GUIRTSTATDATA, got, why));
  EXPECT_EQ(why.rfind("fetching GUIRTSTATDATA failed (", 0), 0u) << why;
}

}  // namespace
