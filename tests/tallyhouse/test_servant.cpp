// The record store servant, called in-process: every operation, the sizes
// per record kind, and the refusal of bad requests.
#include "OrbEnvironment.h"
#include "QELM_Tallyhouse_i.h"
#include "RecordPattern.h"
#include "StressRun.h"

#include "VQOStreamLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using QELM::DBKRecord;
using QELM::DBKRecord_var;
using QELM::LSHHistory_var;
using DBKIDEnum = QELM::Tallyhouse::DBKIDEnum;
using tallyhouse_test::MakePatternRecord;

using tallyhouse_test::g_orb;
using tallyhouse_test::g_poa;
using tallyhouse_test::Id;

// gtest takes ownership of the environment. Registering it from a namespace-scope initializer
// means it is in place before main runs any test of this file, and the environment is handed a
// lambda that makes the ORB.
const ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new tallyhouse_test::OrbEnvironment([] {
      // ORB_init takes argc by reference and argv as mutable char pointers, so both are locals
      // rather than literals; argv ends in nullptr as main's does.
      int argc = 1;
      char name[] = "tallyhouse_test_servant";
      char* argv[] = {name, nullptr};
      return CORBA::ORB_init(argc, argv);
    }));

// A record of one integer array and one real array, each of one value.
DBKRecord Rec1(CORBA::Long l, CORBA::Float f, CORBA::Float qt = 0, CORBA::LongLong sec = 0)
{
  // Only the seconds of the time stamp are set from sec; msec stays 0. L and F each get one
  // sequence holding one element.
  DBKRecord r;
  r.timestamp.sec = sec;
  r.timestamp.msec = 0;
  r.quasi_timestamp = qt;
  r.L.length(1);
  r.L[0].length(1);
  r.L[0][0] = l;
  r.F.length(1);
  r.F[0].length(1);
  r.F[0][0] = f;
  return r;
}

// Every test gets a fresh servant, so each of the 17 histories starts empty; the destructor
// releases the reference that new created.
class ServantTest : public ::testing::Test
{
protected:
  ServantTest() : th(new QELM_Tallyhouse_i(g_orb)) {}
  ~ServantTest() override { th->_remove_ref(); }
  QELM_Tallyhouse_i* th;
};

// The sizes each record kind's history reaches.
struct KindSizes
{
  // The id of the record kind.
  int id;
  // A history that has reached max is cut back so that trim + 1 records remain once the next
  // insert is stored.
  int trim, max;
};
// The kinds with max 1 still hold two records: the test below expects a count of 2 after two
// inserts and again after a third.
const KindSizes kKinds[] = {{0, 30, 80}, {1, 1, 1},    {2, 1, 1},    {3, 1, 1},    {4, 1, 1},    {5, 30, 60},
                            {6, 1, 1},   {7, 1, 1},    {8, 30, 60},  {9, 30, 60},  {10, 30, 60}, {11, 30, 60},
                            {12, 1, 1},  {13, 30, 60}, {14, 30, 60}, {15, 30, 60}, {16, 30, 60}};

// Kind 0 as a worked example: 80 inserts give a count of 80, the 81st gives 31, and the newest
// record's L value is 81.
TEST_F(ServantTest, EveryKindGrowsToItsMaxThenTrims)
{
  for (const KindSizes& k : kKinds) {
    SCOPED_TRACE("id " + std::to_string(k.id));
    EXPECT_EQ(th->GetTableMaxSize(Id(k.id)), k.max);
    EXPECT_EQ(th->GetRecordCount(Id(k.id)), 0);
    // A kind with max 1 is filled with two records, because a single insert would not show the
    // cut.
    const int full = k.max == 1 ? 2 : k.max;
    for (int i = 1; i <= full; ++i)
      th->InsertRecord(Rec1(i, 0), Id(k.id));
    EXPECT_EQ(th->GetRecordCount(Id(k.id)), full);
    th->InsertRecord(Rec1(full + 1, 0), Id(k.id));
    // The new record is counted after the trim, hence trim + 1 and not trim.
    EXPECT_EQ(th->GetRecordCount(Id(k.id)), k.trim + 1);
    DBKRecord_var newest = th->GetLatestRecord(Id(k.id));
    // The record that caused the trim is the one kept as the newest.
    EXPECT_EQ(newest->L[0][0], full + 1);
  }
}

TEST_F(ServantTest, KindsAreIndependent)
{
  // Only kind 8 is written; all 16 other ids, from 0 to 16, must stay at 0.
  th->InsertRecord(Rec1(5, 0), Id(8));
  EXPECT_EQ(th->GetRecordCount(Id(8)), 1);
  for (int id = 0; id < 17; ++id)
    if (id != 8) {
      EXPECT_EQ(th->GetRecordCount(Id(id)), 0) << id;
    }
}

TEST_F(ServantTest, LatestRecordIsANewestCopy)
{
  // CheckPatternRecord returns an empty string on a match and reports the pattern's parameters
  // through w and s; here s must come back as 41.
  DBKRecord in = MakePatternRecord(3, 41, 4, 100);
  th->InsertRecord(MakePatternRecord(3, 40, 4, 100), Id(8));
  th->InsertRecord(in, Id(8));
  int w = 0, s = 0;
  // InsertRecord must leave the caller's record unchanged.
  ASSERT_EQ(tallyhouse_test::CheckPatternRecord(in, w, s), "") << "a caller in this process keeps its record";
  // If the store held a reference to in rather than its own copy, this write would show up in out.
  in.F[0][0] = -1;  // the store keeps its own copy
  DBKRecord_var out = th->GetLatestRecord(Id(8));
  EXPECT_EQ(tallyhouse_test::CheckPatternRecord(out.in(), w, s), "");
  EXPECT_EQ(s, 41);
  // Writing to the returned copy must not reach the stored record, which the next read checks.
  out->F[0][0] = -2;  // the caller's copy is its own
  DBKRecord_var again = th->GetLatestRecord(Id(8));
  EXPECT_EQ(tallyhouse_test::CheckPatternRecord(again.in(), w, s), "");
}

TEST_F(ServantTest, LatestInsertTime)
{
  QELM::HRTime t = th->GetLatestInsertTime(Id(9));
  // This is the value returned before any insert, as the test asserts it.
  EXPECT_EQ(t.sec, -2147483647);
  EXPECT_EQ(t.msec, 0);
  // Rec1's fourth argument sets timestamp.sec, and that is what GetLatestInsertTime reports for
  // the newest record.
  th->InsertRecord(Rec1(0, 0, 0, 111), Id(9));
  th->InsertRecord(Rec1(0, 0, 0, 222), Id(9));
  t = th->GetLatestInsertTime(Id(9));
  EXPECT_EQ(t.sec, 222);
}

TEST_F(ServantTest, RecordByQuasiTimestamp)
{
  // Oldest to newest: 5.0, 10.0 (L 1), 10.0004 (L 2), 20.0.
  th->InsertRecord(Rec1(0, 0, 5.0f), Id(8));
  // The cases pin a match window of about 0.001. 5.0009 finds the record at 5.0, but 5.0011 does
  // not. 9.9995 falls within it of both 10.0 and 10.0004 and gets the newer one, L 2.
  th->InsertRecord(Rec1(1, 0, 10.0f), Id(8));
  th->InsertRecord(Rec1(2, 0, 10.0004f), Id(8));
  th->InsertRecord(Rec1(3, 0, 20.0f), Id(8));
  struct
  {
    float t;
    int expected_l;  // -1: InvalidQuasiTimestamp
  } cases[] = {{10.0005f, 2}, {9.9995f, 2},  {5.0f, 0},  {5.0009f, 0}, {20.0f, 3},
               {10.002f, -1}, {5.0011f, -1}, {0.0f, -1}, {-10.0f, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    // A negative expected_l marks a lookup that must throw.
    if (c.expected_l < 0) {
      EXPECT_THROW(th->GetRecord(Id(8), c.t), QELM::Tallyhouse::InvalidQuasiTimestamp);
    } else {
      DBKRecord_var r = th->GetRecord(Id(8), c.t);
      EXPECT_EQ(r->L[0][0], c.expected_l);
    }
  }
  // Lookups, including failed ones, must not remove records.
  EXPECT_EQ(th->GetRecordCount(Id(8)), 4);
  // An empty history throws the same user exception as a time with no match, not a system
  // exception.
  EXPECT_THROW(th->GetRecord(Id(9), 0.0f), QELM::Tallyhouse::InvalidQuasiTimestamp) << "empty history";
}

// Integer means are truncated: (-2 + 7) / 2 gives 2 and (2 - 7) / 2 gives -2. INT_MAX + INT_MAX
// does not fit 32 bits, so the sum must be held wider before dividing.
TEST_F(ServantTest, RecordAverage)
{
  struct
  {
    std::vector<int> l;    // oldest first
    std::vector<float> f;  // oldest first
    int numpast;
    int expected_l;
    float expected_f;
  } cases[] = {
      {{-2, 7}, {1.0f, 2.0f}, 2, 2, 1.5f},
      {{2, -7}, {0, 0}, 2, -2, 0.0f},               // toward zero
      {{INT_MAX, INT_MAX}, {0, 0}, 2, INT_MAX, 0},  // no 32-bit overflow
      {{INT_MIN, INT_MIN, INT_MIN}, {0, 0, 0}, 3, INT_MIN, 0},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 1, 4, 4.0f},  // only the newest
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 3, 3, 3.0f},  // the newest three
      {{100, 5, 5}, {1e30f, 1e38f, 1e38f}, 2, 5, 1e38f},
      // summed in single precision: the sum of the two newest overflows
      {{100, 5, 5}, {1e30f, 3e38f, 3e38f}, 2, 5, HUGE_VALF},
  };
  for (const auto& c : cases) {
    // Each case has its own servant, so records from earlier cases cannot enter the average.
    QELM_Tallyhouse_i* s = new QELM_Tallyhouse_i(g_orb);
    for (std::size_t i = 0; i < c.l.size(); ++i)
      s->InsertRecord(Rec1(c.l[i], c.f[i], static_cast<float>(i), static_cast<CORBA::LongLong>(i)), Id(8));
    DBKRecord_var r = s->GetRecordAverage(Id(8), c.numpast);
    EXPECT_EQ(r->L[0][0], c.expected_l) << c.numpast;
    EXPECT_FLOAT_EQ(r->F[0][0], c.expected_f) << c.numpast;
    // The average takes its time stamps from the newest record, not from a mean of them.
    EXPECT_EQ(r->timestamp.sec, static_cast<CORBA::LongLong>(c.l.size() - 1)) << "newest time stamp";
    EXPECT_EQ(r->quasi_timestamp, static_cast<float>(c.l.size() - 1));
    s->_remove_ref();
  }
}

// Real arrays are averaged in single precision: the newest record's value,
// plus each older one in turn, divided by the count as a float. Random
// values tell this from a sum in double, which differs in the last bits of
// many averages.
TEST_F(ServantTest, RealAverageIsSummedInSinglePrecisionFromTheNewest)
{
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 gen(20261211);
  std::uniform_real_distribution<float> value(0.0f, 1000.0f);
  const int kValues = 2000;
  const int kRecords = 5;
  std::vector<std::vector<float>> vals(kRecords);  // oldest first
  for (int r = 0; r < kRecords; ++r) {
    DBKRecord rec = Rec1(r, 0, static_cast<float>(r));
    rec.F[0].length(kValues);
    for (int k = 0; k < kValues; ++k) {
      vals[r].push_back(value(gen));
      rec.F[0][k] = vals[r].back();
    }
    th->InsertRecord(rec, Id(8));
  }
  for (int numpast = 2; numpast <= kRecords; ++numpast) {
    SCOPED_TRACE(numpast);
    DBKRecord_var avg = th->GetRecordAverage(Id(8), numpast);
    ASSERT_EQ(avg->F[0].length(), static_cast<CORBA::ULong>(kValues));
    int differs_from_double = 0;
    for (int k = 0; k < kValues; ++k) {
      // The reference sum starts at the newest record (kRecords - 1) and adds the older ones in
      // turn, the order the store is expected to use.
      float sum = vals[kRecords - 1][k];
      double dsum = sum;
      for (int i = 1; i < numpast; ++i) {
        sum += vals[kRecords - 1 - i][k];
        dsum += vals[kRecords - 1 - i][k];
      }
      // Division is done in float, so the expected value goes through the same rounding as the
      // store.
      const float expected = sum / static_cast<float>(numpast);
      // This is an exact comparison, because any difference in summation order or precision shows
      // up in the last bits.
      ASSERT_EQ(avg->F[0][k], expected) << k;
      if (static_cast<float>(dsum / numpast) != expected)
        ++differs_from_double;
    }
    // For two values, the float sum and the double sum halved round to the same float, so only
    // larger counts are expected to show a difference.
    if (numpast > 2) {
      EXPECT_GT(differs_from_double, 0) << "the values do not tell single from double precision";
    }
  }
}

// An older record with more arrays than the newest is averaged over the
// newest record's arrays.
TEST_F(ServantTest, AverageOverTheNewestRecordsArrays)
{
  // The older record has three L sequences and two F sequences; the newest, from Rec1, has one of
  // each.
  DBKRecord older = Rec1(4, 3.0f);
  older.L.length(3);
  older.L[1].length(2);
  older.L[2].length(0);
  older.F.length(2);
  older.F[1].length(5);
  th->InsertRecord(older, Id(8));
  th->InsertRecord(Rec1(10, 6.0f), Id(8));
  DBKRecord_var avg = th->GetRecordAverage(Id(8), 2);
  // The result has the newest record's shape, so the older record's extra sequences are dropped.
  ASSERT_EQ(avg->L.length(), 1u);
  ASSERT_EQ(avg->F.length(), 1u);
  // (4 + 10) / 2 = 7 and (3.0 + 6.0) / 2 = 4.5.
  EXPECT_EQ(avg->L[0][0], 7);
  EXPECT_EQ(avg->F[0][0], 4.5f);
}

TEST_F(ServantTest, AverageOfTrim1KindAfterThreeInserts)
{
  // Kind 6 has trim 1 and max 1, so the third insert drops the first record (100) and two records
  // remain.
  th->InsertRecord(Rec1(100, 100), Id(6));
  th->InsertRecord(Rec1(1, 1), Id(6));
  th->InsertRecord(Rec1(3, 2), Id(6));
  EXPECT_EQ(th->GetRecordCount(Id(6)), 2);
  DBKRecord_var r = th->GetRecordAverage(Id(6), 2);
  // (1 + 3) / 2 = 2, and for F (1 + 2) / 2 = 1.5; the dropped 100 takes no part.
  EXPECT_EQ(r->L[0][0], 2);
  EXPECT_FLOAT_EQ(r->F[0][0], 1.5f);
}

TEST_F(ServantTest, AverageOfManyArrays)
{
  // Four pattern records with s from 0 to 3; the shape asserted below is three F sequences and two
  // L sequences of 50 values.
  for (int s = 0; s < 4; ++s)
    th->InsertRecord(MakePatternRecord(1, s, 3, 50), Id(0));
  DBKRecord_var r = th->GetRecordAverage(Id(0), 4);
  ASSERT_EQ(r->F.length(), 3u);
  ASSERT_EQ(r->L.length(), 2u);
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 50; ++k) {
      double sum = 0;
      for (int s = 0; s < 4; ++s)
        sum += tallyhouse_test::PatternValue(1, s, j, k);
      // The reference is summed in double while the store sums in float, so a tolerance of a few
      // ulps is allowed rather than exact equality.
      ASSERT_FLOAT_EQ(r->F[j][k], static_cast<float>(sum / 4)) << j << "," << k;
    }
  for (int k = 0; k < 50; ++k)
    ASSERT_EQ(r->L[1][k], ((0 ^ k) + (1 ^ k) + (2 ^ k) + (3 ^ k)) / 4);
}

TEST_F(ServantTest, FetchHistoryNewestFirst)
{
  for (int s = 0; s < 10; ++s)
    th->InsertRecord(MakePatternRecord(2, s, 1, 10), Id(5));
  // For n = 0 an empty list must come back even though the history holds 10 records.
  for (int n : {0, 1, 4, 10}) {
    LSHHistory_var h = th->FetchLSHH(Id(5), n);
    ASSERT_EQ(h->length(), static_cast<CORBA::ULong>(n));
    for (int i = 0; i < n; ++i) {
      int w = 0, s = 0;
      EXPECT_EQ(tallyhouse_test::CheckPatternRecord(h[static_cast<CORBA::ULong>(i)], w, s), "");
      // The i-th element is the i-th newest record, so s counts down from 9.
      EXPECT_EQ(s, 9 - i);
    }
  }
  // Kind 7 is never written, and fetching 0 from it is accepted.
  QELM::LSHHistory_var empty = th->FetchLSHH(Id(7), 0);
  EXPECT_EQ(empty->length(), 0u) << "an empty history answers 0 with an empty list";
}

TEST_F(ServantTest, FlushLeavesTrimPlusOne)
{
  struct
  {
    int id, inserted, left;
  } cases[] = {{8, 45, 31}, {9, 20, 20}, {0, 79, 31}, {6, 2, 2}, {7, 1, 1}, {10, 0, 0}};
  for (const auto& c : cases)
    for (int i = 0; i < c.inserted; ++i)
      th->InsertRecord(Rec1(i, 0), Id(c.id));
  th->Flush();
  for (const auto& c : cases) {
    EXPECT_EQ(th->GetRecordCount(Id(c.id)), c.left) << c.id;
    if (c.left > 0) {
      DBKRecord_var r = th->GetLatestRecord(Id(c.id));
      // Rec1 was given i, so the newest record left holds inserted - 1.
      EXPECT_EQ(r->L[0][0], c.inserted - 1) << "the newest records stay";
    }
  }
}

TEST_F(ServantTest, SetTableMaxSize)
{
  for (int i = 0; i < 31; ++i)
    th->InsertRecord(Rec1(i, 0), Id(8));
  // Lowering the max to 10 cuts the 31 records at once, to 11.
  th->SetTableMaxSize(Id(8), 10);
  EXPECT_EQ(th->GetTableMaxSize(Id(8)), 10);
  EXPECT_EQ(th->GetRecordCount(Id(8)), 11);
  // Raising the max adds nothing back, so the count stays at 11.
  th->SetTableMaxSize(Id(8), 100);
  EXPECT_EQ(th->GetRecordCount(Id(8)), 11);
  EXPECT_EQ(th->GetTableMaxSize(Id(8)), 100);
  for (int i = 0; i < 89; ++i)
    th->InsertRecord(Rec1(i, 0), Id(8));
  // 11 + 89 reaches the new max of 100 without a cut.
  EXPECT_EQ(th->GetRecordCount(Id(8)), 100);
  th->InsertRecord(Rec1(0, 0), Id(8));
  // The cut goes to 31, so kind 8's trim of 30 is unchanged by SetTableMaxSize.
  EXPECT_EQ(th->GetRecordCount(Id(8)), 31);
}

TEST_F(ServantTest, InitializeWithoutManagementStopsTheCorrectionAndAnswers0)
{
  // A nil reference only stops the clock correction, which succeeds.
  EXPECT_EQ(th->Initialize(QELM::Management::_nil()), 0);
  // The nil reference is stored and returned as given.
  QELM::Management_var kept = th->GetManagement();
  EXPECT_TRUE(CORBA::is_nil(kept.in()));
}

TEST_F(ServantTest, SimulationParameters)
{
  // A new servant answers with all parameters zero.
  QELM::SimulationParameters p = th->GetSimulationParameters();
  EXPECT_EQ(p.noofarcs_org, 0);
  EXPECT_EQ(p.noofarcs, 0);
  EXPECT_EQ(p.noofnodes, 0);
  EXPECT_EQ(p.noofzones, 0);
  EXPECT_EQ(p.simulation_interval, 0.0f);
  EXPECT_EQ(p.cc_observation_interval, 0.0f);
  // The braces follow the struct's member order, as q's checks confirm: four integers, then eight
  // floats.
  p = {1, 2, 3, 4, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11.5f, 12.5f};
  th->UpdateSimulationParameters(p);
  QELM::SimulationParameters q = th->GetSimulationParameters();
  EXPECT_EQ(q.noofarcs_org, 1);
  EXPECT_EQ(q.noofarcs, 2);
  EXPECT_EQ(q.noofnodes, 3);
  EXPECT_EQ(q.noofzones, 4);
  EXPECT_EQ(q.simulation_interval, 5.5f);
  EXPECT_EQ(q.assignment_interval, 6.5f);
  EXPECT_EQ(q.stage_length, 7.5f);
  EXPECT_EQ(q.state_length, 8.5f);
  EXPECT_EQ(q.roll_period, 9.5f);
  EXPECT_EQ(q.od_departure_interval, 10.5f);
  EXPECT_EQ(q.od_observation_interval, 11.5f);
  EXPECT_EQ(q.cc_observation_interval, 12.5f);
}

std::string ReadFile(const std::string& path)
{
  // The whole file is read as bytes into a string.
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the store logs while `calls` runs (in a log file of its own).
std::string LogOf(const char* name, const std::function<void()>& calls)
{
  // The process id in the name keeps test processes that run at the same time from sharing one log
  // file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            (std::string("tallyhouse_") + name + "_" + std::to_string(getpid()) + ".log"))
                               .string();
  // Mode "w" truncates, so the log holds only what calls writes. If the file cannot be opened,
  // calls is not run.
  if (!VQOStreamLog::Open(path.c_str(), "w")) {
    ADD_FAILURE() << "cannot open " << path;
    return {};
  }
  calls();
  // Closing before reading makes sure everything written is in the file when ReadFile reads it.
  VQOStreamLog::Close();
  const std::string log = ReadFile(path);
  std::filesystem::remove(path);
  return log;
}

// The messages appear in the log in this order, each after its time prefix.
void ExpectInOrder(const std::string& log, std::initializer_list<const char*> lines)
{
  // Each search starts where the previous message was found, which enforces the order.
  std::size_t pos = 0;
  for (const char* line : lines) {
    // The ": " ties each match to the start of a message, just after its time prefix.
    const std::size_t at = log.find(std::string(": ") + line, pos);
    // ASSERT_NE only returns from this helper; the calling test goes on.
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "in\n" << log;
    pos = at;
  }
}

// Requests the store must refuse with a CORBA exception and a failed check
// in the log, leaving the history as it was.
enum class Expect { BadParam, BadInvOrder };
// One refused request: a name for the test, the call made on a prepared servant, the exception
// type expected, and the check text that must appear in the log.
struct BadCall
{
  const char* name;
  std::function<void(QELM_Tallyhouse_i*)> call;
  Expect expect;
  const char* check;  // the failed check's text in the log
};

// The result has two F sequences, one more than Rec1.
DBKRecord TwoArrays()
{
  DBKRecord r = Rec1(1, 1);
  r.F.length(2);
  r.F[1].length(1);
  r.F[1][0] = 1;
  return r;
}
// L[0] gets two values instead of one.
DBKRecord LongerArray()
{
  DBKRecord r = Rec1(1, 1);
  r.L[0].length(2);
  r.L[0][1] = 1;
  return r;
}

// The servant each case runs on is built in IsRefusedAndChangesNothing. Note that averaging an
// empty history raises BAD_INV_ORDER while fetching from one raises BAD_PARAM, though both log the
// same check.
const BadCall kBadCalls[] = {
    // empty kind 9
    {"LatestRecordOfEmpty", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetLatestRecord(Id(9)); },
     Expect::BadInvOrder, "m_data_hist[lshid].size() != 0"},
    {"AverageOfEmpty", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(9), 1); },
     Expect::BadInvOrder, "numpast <= m_data_hist[lshid].size()"},
    // kind 8 holds 3 records of one shape
    {"AverageZero", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(8), 0); },
     Expect::BadParam, "numpast >= 1"},
    {"AverageNegative", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(8), -1); },
     Expect::BadParam, "numpast >= 1"},
    {"AverageMostNegative",
     [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(8), INT_MIN); }, Expect::BadParam,
     "numpast >= 1"},
    {"AverageAboveSize", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(8), 4); },
     Expect::BadParam, "numpast <= m_data_hist[lshid].size()"},
    {"AverageFarAboveSize",
     [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(8), INT_MAX); }, Expect::BadParam,
     "numpast <= m_data_hist[lshid].size()"},
    {"FetchNegative", [](QELM_Tallyhouse_i* s) { LSHHistory_var r = s->FetchLSHH(Id(8), -1); },
     Expect::BadParam, "numpast >= 0"},
    {"FetchAboveSize", [](QELM_Tallyhouse_i* s) { LSHHistory_var r = s->FetchLSHH(Id(8), 4); },
     Expect::BadParam, "numpast <= m_data_hist[lshid].size()"},
    {"FetchFromEmpty", [](QELM_Tallyhouse_i* s) { LSHHistory_var r = s->FetchLSHH(Id(9), 1); },
     Expect::BadParam, "numpast <= m_data_hist[lshid].size()"},
    // kind 12: an older record with fewer real arrays than the newest; kind
    // 11: an older record with a longer integer array
    {"AverageFewerArrays", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(12), 2); },
     Expect::BadParam, "m_data_hist[lshid][i]->F[j].length() == sz"},
    {"AverageLongerArray", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(11), 2); },
     Expect::BadParam, "m_data_hist[lshid][i]->L[j].length() == sz"},
    {"MaxSizeZero", [](QELM_Tallyhouse_i* s) { s->SetTableMaxSize(Id(8), 0); }, Expect::BadParam,
     "new_max > 0"},
    {"MaxSizeNegative", [](QELM_Tallyhouse_i* s) { s->SetTableMaxSize(Id(8), -5); }, Expect::BadParam,
     "new_max > 0"},
    // ids with no history, on every operation that takes an id
    {"IdMaxSize", [](QELM_Tallyhouse_i* s) { s->GetTableMaxSize(Id(17)); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
    {"IdSetMaxSize", [](QELM_Tallyhouse_i* s) { s->SetTableMaxSize(Id(17), 5); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
    {"IdCount", [](QELM_Tallyhouse_i* s) { s->GetRecordCount(Id(31)); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
    {"IdInsertTime", [](QELM_Tallyhouse_i* s) { s->GetLatestInsertTime(Id(17)); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
    {"IdLatest", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetLatestRecord(Id(17)); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
    {"IdRecord", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecord(Id(20), 0.0f); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
    {"IdInsert", [](QELM_Tallyhouse_i* s) { s->InsertRecord(Rec1(0, 0), Id(17)); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
    {"IdAverage", [](QELM_Tallyhouse_i* s) { DBKRecord_var r = s->GetRecordAverage(Id(17), 1); },
     Expect::BadParam, "lshid >= 0 && lshid < 17"},
    {"IdFetch", [](QELM_Tallyhouse_i* s) { LSHHistory_var r = s->FetchLSHH(Id(31), 0); }, Expect::BadParam,
     "lshid >= 0 && lshid < 17"},
};

class ServantBadCall : public ::testing::TestWithParam<BadCall>
{};

TEST_P(ServantBadCall, IsRefusedAndChangesNothing)
{
  // Each case has a servant of its own, prepared here rather than in a fixture.
  QELM_Tallyhouse_i* s = new QELM_Tallyhouse_i(g_orb);
  for (int i = 0; i < 3; ++i)
    s->InsertRecord(Rec1(i, 0), Id(8));
  // Kind 10 has a wider older record, which averaging accepts, so none of the cases call it and it
  // only adds to the counts.
  s->InsertRecord(TwoArrays(), Id(10));
  s->InsertRecord(Rec1(1, 1), Id(10));
  s->InsertRecord(LongerArray(), Id(11));
  s->InsertRecord(Rec1(1, 1), Id(11));
  s->InsertRecord(Rec1(1, 1), Id(12));
  s->InsertRecord(TwoArrays(), Id(12));

  const BadCall& c = GetParam();
  // The throw checks run inside LogOf, so the servant's log lines for the refused call are
  // captured.
  const std::string log = LogOf("bad_call", [&] {
    if (c.expect == Expect::BadParam) {
      EXPECT_THROW(c.call(s), CORBA::BAD_PARAM);
    } else {
      EXPECT_THROW(c.call(s), CORBA::BAD_INV_ORDER);
    }
  });
  // The failed check's text appears in quotes, followed by the file it failed in.
  EXPECT_NE(log.find(std::string("Assertion Failed: \"") + c.check + "\"\n(In file \""), std::string::npos)
      << log;
  // These are the counts left by the setup above, which every refused call must leave as they are.
  const int counts[17] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 2, 2, 0, 0, 0, 0};
  for (int id = 0; id < 17; ++id)
    EXPECT_EQ(s->GetRecordCount(Id(id)), counts[id]) << id;
  // 60 is kind 8's max from kKinds, so neither refused SetTableMaxSize call took effect.
  EXPECT_EQ(s->GetTableMaxSize(Id(8)), 60);
  s->_remove_ref();
}

// Each case is named after its param.name, so gtest reports it by name.
INSTANTIATE_TEST_SUITE_P(Refused, ServantBadCall, ::testing::ValuesIn(kBadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// After Shutdown the clock correction is not started again: Initialize
// still writes its two lines, then answers -1.
TEST(ServantAfterShutdown, InitializeWritesItsLinesAndAnswersMinus1)
{
  // Without an ORB of its own, Shutdown leaves the test's ORB running.
  QELM_Tallyhouse_i* s = new QELM_Tallyhouse_i(CORBA::ORB::_nil());
  // The answer is captured from inside the lambda and checked after LogOf returns.
  CORBA::Long answer = 0;
  const std::string log = LogOf("after_shutdown", [&] {
    s->Shutdown();
    answer = s->Initialize(QELM::Management::_nil());
  });
  EXPECT_EQ(answer, -1);
  // The first three lines come from Shutdown and the last two from Initialize, which still writes
  // them before it answers -1.
  ExpectInOrder(log, {"Server shutting down...\n", "Disconnecting from the time synchronization server...\n",
                      "Waiting for the ORB to shutdown...\n", "Bound to Management.\n",
                      "Connecting to the time synchronization server...\n"});
  // This releases the reference that new created.
  s->_remove_ref();
}

// Log lines: each record operation writes its call line first.

TEST_F(ServantTest, CallLines)
{
  // The calls run in one log, so ExpectInOrder can check the order in which their call lines
  // appear.
  const std::string log = LogOf("call_lines", [&] {
    th->InsertRecord(Rec1(1, 1, 10.0f), Id(8));
    DBKRecord_var a = th->GetLatestRecord(Id(8));
    th->GetLatestInsertTime(Id(8));
    DBKRecord_var b = th->GetRecord(Id(8), 10.0005f);
    DBKRecord_var c = th->GetRecordAverage(Id(8), 1);
    LSHHistory_var d = th->FetchLSHH(Id(8), 1);
  });
  // GetLatestInsertTime logs itself as GetLatestTimestamp. GetRecord adds a line with the matched
  // record's quasi timestamp, 10.0, not the 10.0005 that was asked for.
  ExpectInOrder(log, {
                         "Tallyhouse: Call to InsertRecord. id = 8.\n",
                         "Tallyhouse: Call to GetLatestRecord. id = 8.\n",
                         "Tallyhouse: Call to GetLatestTimestamp. id = 8.\n",
                         "Tallyhouse: Call to GetRecord. id = 8, timestamp = 10.000500.\n",
                         " quasi_timestamp: 10.000000\n",
                         "Tallyhouse: Call to GetRecordAverage. id,numpast = 8,1.\n",
                         "Tallyhouse: Call to FetchLSHH. id,numpast = 8,1.\n",
                     });
}

TEST(ServantStress, ParallelInsertsAndReadsStayWholeOrderedAndBounded)
{
  QELM_Tallyhouse_i* servant = new QELM_Tallyhouse_i(g_orb);
  // The servant is activated on the POA, and the calls go through an object reference rather than
  // the servant pointer.
  PortableServer::ObjectId_var oid = g_poa->activate_object(servant);
  CORBA::Object_var obj = g_poa->id_to_reference(oid.in());
  QELM::Tallyhouse_var ref = QELM::Tallyhouse::_narrow(obj.in());
  tallyhouse_test::StressResult r = tallyhouse_test::RunStress(ref.in(), 8, 3.0);
  for (const std::string& e : r.errors)
    ADD_FAILURE() << e;
  // A run that inserted nothing would show no errors without having tested anything.
  EXPECT_GT(r.inserts, 0);
  // The servant is deactivated before the test's own reference is released, so the POA lets go of
  // it first.
  g_poa->deactivate_object(oid.in());
  servant->_remove_ref();
}

TEST(ServantStress, WritersSharingKindsLoseNothingAndKeepTheirOrder)
{
  QELM_Tallyhouse_i* servant = new QELM_Tallyhouse_i(g_orb);
  PortableServer::ObjectId_var oid = g_poa->activate_object(servant);
  CORBA::Object_var obj = g_poa->id_to_reference(oid.in());
  QELM::Tallyhouse_var ref = QELM::Tallyhouse::_narrow(obj.in());
  // The writers share record kinds, and any lost or reordered records come back in r.errors.
  tallyhouse_test::StressResult r = tallyhouse_test::RunSharedStress(ref.in(), 8, 3.0);
  for (const std::string& e : r.errors)
    ADD_FAILURE() << e;
  EXPECT_GT(r.inserts, 0);
  g_poa->deactivate_object(oid.in());
  servant->_remove_ref();
}

}  // namespace
