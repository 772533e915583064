// The message handler's window-side half: per code its lines, flags, marks,
// repaints and store updates, the records checked against the network
// before use, and the rules for the minute, the prediction offset and the
// chart window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "HandlerFixtures.h"
#include "LinkSeries.h"
#include "qelm_msg_codes.h"

using namespace handler_test;

namespace {

// Every fixture test resets the world to this many links and sizes its link records by it, so a
// record built for kLinks + 1 links (5) is the one reported as "5 links in the record, 4 in the
// network".
constexpr int kLinks = 4;

// The arrays of the records, by name.
using R = qelm_layout::RTLink;
using RStat = qelm_layout::RTStat;
using P = qelm_layout::PredLink;
using PStat = qelm_layout::PredStat;

// Runs each test against a fresh world of kLinks links and one recording display, and empties the
// world again afterwards.
class Handler : public ::testing::Test
{
protected:
  void SetUp() override { ResetWorld(kLinks); }
  // Resetting to zero links after each test means the next test, fixture or not, cannot meet its
  // expectations through values left behind by this one.
  void TearDown() override { ResetWorld(0); }

  // Takes the message by value, so a test can build it inline; the result is ApplyMessage's
  // return, 0 for a handled code and 1 for an ignored one in the tests below.
  int Apply(FetchedMessage m) { return ApplyMessage(m, display); }

  // Keeps every (text, to the control panel) line, the named calls ("views", "previews", "pred0",
  // "pred1") and the minute of each view, which the tests compare whole.
  RecordingDisplay display;
};

using Lines = std::vector<std::pair<std::string, bool>>;

// ---------------------------------------------------------------- codes without records

TEST_F(Handler, CodesWithoutRecords)
{
  struct Case
  {
    long code;
    Lines lines;
    int module;     // running flag set (started) or cleared (ended); -1 none
    bool started;   // a start mark at the current minute as well
    bool previews;  // the charts are repainted
  };
  // Start codes set their module's flag and mark the current minute, end codes clear the flag and
  // mark nothing, the cyclic codes touch no flag; every code but NOWSIM started and the cyclic
  // ones repaints the charts.
  const Case cases[] = {
      {MSG_CYCLIC_STARTED, {{"Cyclic executive started.", true}}, -1, false, false},
      {MSG_CYCLIC_STOPPED, {{"Cyclic executive stoped.", true}}, -1, false, false},
      {MSG_CYCLIC_HALTED, {{"Cyclic executive stoped.", true}}, -1, false, false},
      {MSG_CYCLIC_FAILED, {{"Cyclic executive stoped. System failure.", true}}, -1, false, false},
      {MSG_NOWSIM_STARTED, {{"NOWSIM simulation started.", true}}, kModuleNowsim, true, false},
      {MSG_FORESIM_STARTED, {{"FORESIM simulation started.", true}}, kModuleForesim, true, true},
      {MSG_FORESIM1_STARTED, {{"FORESIM1 simulation started.", true}}, kModuleForesim1, true, true},
      {MSG_ODE_STARTED, {{"ODE started.", true}}, kModuleODE, true, true},
      {MSG_ODE_ENDED, {{"ODE ended.", true}}, kModuleODE, false, true},
      {MSG_ODEC_STARTED, {{"ODEC started.", true}}, kModuleODEC, true, true},
      {MSG_ODEC_ENDED, {{"ODEC ended.", true}}, kModuleODEC, false, true},
      {MSG_ODP_STARTED, {{"ODP started.", true}}, kModuleODP, true, true},
      {MSG_ODP_ENDED, {{"ODP ended.", true}}, kModuleODP, false, true},
      {MSG_FARVET_STARTED, {{"FARVET started.", true}}, kModuleFarvet, true, true},
      {MSG_NEARVET_STARTED, {{"NEARVET started.", true}}, kModuleNearvet, true, true},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh world at minute 77, the slot where a start mark must appear
    // and nowhere else.
    ResetWorld(kLinks);
    g_CurrentMinute = 77;
    // An end code is given a running flag first, so clearing it is something the handler must do;
    // without this a false flag would pass without being touched.
    if (c.module >= 0 && !c.started)
      g_ModuleRunning[c.module] = true;
    RecordingDisplay d;
    FetchedMessage m = Message(c.code);
    EXPECT_EQ(ApplyMessage(m, d), 0) << c.code;
    EXPECT_EQ(d.lines, c.lines) << c.code;
    EXPECT_EQ(d.calls, c.previews ? std::vector<std::string>{"previews"} : std::vector<std::string>{})
        << c.code;
    // All module slots are checked, not just the case's own, so a code that sets another module's
    // flag or mark fails here.
    for (int k = 0; k < kModuleSlots; ++k) {
      EXPECT_EQ(g_ModuleRunning[k], k == c.module && c.started) << c.code << " flag " << k;
      EXPECT_EQ(g_ModuleStartMarks[k][77], k == c.module && c.started) << c.code << " mark " << k;
    }
  }
}

TEST_F(Handler, IgnoredCodesChangeNothing)
{
  // Each ignored code comes with NOWSIM-shaped records attached, so a code mistaken for NOWSIM
  // ended would write minute 70 (4200 s / 60) and its statistics.
  for (long code : {0L, 1L, 6L, 7L, 10L, 42L, 43L, 44L, 45L, 46L, 47L, 52L, 100L, -1L, 1000000L}) {
    FetchedMessage m = Message(code, {RTStat(4200), RTLink(kLinks, 2)});
    EXPECT_EQ(ApplyMessage(m, display), 1) << code;
    // IsHandledCode must agree with ApplyMessage's return of 1 for every one of these codes.
    EXPECT_FALSE(IsHandledCode(code)) << code;
  }
  EXPECT_TRUE(display.lines.empty());
  EXPECT_TRUE(display.calls.empty());
  EXPECT_EQ(g_CurrentMinute.load(), 0);
  EXPECT_EQ(g_NetStats[kSourceEstimate][70].numcars, 0);
}

TEST_F(Handler, MarksAtAMinuteOutsideTheStoresAreNotWritten)
{
  // Minute 5000 lies one past the last slot of the per-minute stores, which hold minutes 0 to
  // 4999: the flag is still set, but no mark is written there.
  g_CurrentMinute = 5000;
  EXPECT_EQ(Apply(Message(MSG_ODE_STARTED)), 0);
  EXPECT_TRUE(g_ModuleRunning[kModuleODE]);
}

TEST_F(Handler, ADroppedMessageOnlyLogsItsReason)
{
  // A message whose fetch failed carries only its reason: that line goes to the panel, nothing is
  // repainted and the NOWSIM flag stays set because the end is never applied.
  FetchedMessage m = Message(MSG_NOWSIM_ENDED);
  m.dropReason = "Message 9 dropped: no record store (the system is not initialized).";
  g_ModuleRunning[kModuleNowsim] = true;
  EXPECT_EQ(ApplyMessage(m, display), 0);
  EXPECT_EQ(display.lines, (Lines{{m.dropReason, true}}));
  EXPECT_TRUE(display.calls.empty());
  EXPECT_TRUE(g_ModuleRunning[kModuleNowsim]);
}

// Copies share their values until one of them is edited; a borrowed array
// edited holds values of its own.
TEST(RecordArrays, EditsStayWithTheEditedCopy)
{
  // Copies share one buffer until written to, as the data() comparison shows; the edit of b below
  // gives b its own values and leaves a as it was.
  RecordArray<float> a = {1, 2};
  RecordArray<float> b = a;
  EXPECT_EQ(b.data(), a.data());
  b.push_back(3);
  b[0] = 9;
  EXPECT_EQ(a, (RecordArray<float>{1, 2}));
  EXPECT_EQ(b, (RecordArray<float>{9, 2, 3}));

  auto reply = std::make_shared<const std::vector<float>>(std::vector<float>{4, 5});
  // The third argument keeps the reply alive, so lent points into the reply's own buffer for as
  // long as lent exists.
  RecordArray<float> lent(reply->data(), reply->size(), reply);
  // The copy still borrows the reply's buffer; only the write to edited[1] moves it onto values of
  // its own, leaving lent borrowing.
  RecordArray<float> edited = lent;
  edited[1] = 6;
  EXPECT_TRUE(lent.Borrowed());
  EXPECT_FALSE(edited.Borrowed());
  EXPECT_EQ(lent.data(), reply->data());
  EXPECT_EQ(edited, (RecordArray<float>{4, 6}));

  // After the move the values live in moved and edited is left empty.
  RecordArray<float> moved = std::move(edited);
  EXPECT_EQ(moved, (RecordArray<float>{4, 6}));
  EXPECT_TRUE(edited.empty());  // a moved-from array is empty
}

// ---------------------------------------------------------------- NOWSIM ended

TEST_F(Handler, NowsimEndedFillsTheEstimation)
{
  // The flag is set so the test shows that NOWSIM ended clears it.
  g_ModuleRunning[kModuleNowsim] = true;
  // A time_now of 4200 s gives minute 70, and RTLink's second argument is the zone count, 3 here,
  // as m_ODSize below confirms.
  ASSERT_EQ(Apply(Message(MSG_NOWSIM_ENDED, {RTStat(4200), RTLink(kLinks, 3)})), 0);
  const int m = 70;  // 4200 s
  EXPECT_EQ(display.lines, (Lines{{"NOWSIM simulation ended.", true},
                                  {"Updating display from NOWSIM.", false},
                                  {"NOWSIM Time: 70", true},
                                  {"Finished updating display from NOWSIM", false}}));
  // The network views are repainted before the charts.
  EXPECT_EQ(display.calls, (std::vector<std::string>{"views", "previews"}));
  EXPECT_EQ(g_CurrentMinute.load(), m);
  EXPECT_EQ(display.minutes[IResultDisplay::kEstimationView], m);
  EXPECT_FALSE(g_ModuleRunning[kModuleNowsim]);

  // The 321 cars and the three averages are the values RTStat places in the record, stored for the
  // estimation source at minute 70.
  const NetStatRecord& s = g_NetStats[kSourceEstimate][m];
  EXPECT_EQ(s.numcars, 321);
  EXPECT_DOUBLE_EQ(s.AvgDen, 11.5);
  EXPECT_DOUBLE_EQ(s.AvgSpeed, 42.25);
  EXPECT_DOUBLE_EQ(s.AvgStop, 1.75);

  // Density, speed and flow are copied as they stand; queue is stored as a percentage, so the
  // record's queue value comes out as 25.
  for (int i = 0; i < kLinks; ++i) {
    EXPECT_DOUBLE_EQ(Series(i, kMeasureDensity, kSourceEstimate, m), LinkValue(R::kDensity, i));
    EXPECT_DOUBLE_EQ(Series(i, kMeasureSpeed, kSourceEstimate, m), LinkValue(R::kSpeed, i));
    EXPECT_DOUBLE_EQ(Series(i, kMeasureQueue, kSourceEstimate, m), 25.0);  // percent of the length
    EXPECT_DOUBLE_EQ(Series(i, kMeasureFlow, kSourceEstimate, m), LinkValue(R::kFlow, i));
  }

  // OD: size 3, slot 70 / 5 = 14, table[i][j] = F[R::kOD][j * 3 + i].
  EXPECT_EQ(g_Project.m_ODSize, 3);
  // The record's matrix is column by column: table[i][j] reads F[kOD][j * 3 + i], so for i = 1, j
  // = 2 the entry is F[kOD][7], which RTLink fills with 7.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_DOUBLE_EQ(g_Project.ODEntry(14, i, j), j * 3 + i) << i << "," << j;

  // Both the whole and the fractional minute of the estimation clock follow the new minute.
  EXPECT_EQ(g_EstimationClock.nMinute, m);
  EXPECT_DOUBLE_EQ(g_EstimationClock.dMinute, m);
  // No prediction stage yet: the window (0, 0) pulls the offset to -70.
  EXPECT_EQ(g_PredictionOffset.load(), -70);
  // With the offset pulled to -70 the prediction minute is 70 - 70 = 0, the only minute inside the
  // window (0, 0), and both prediction views move there.
  EXPECT_DOUBLE_EQ(g_PredictionClock.dMinute, 0);
  EXPECT_EQ(display.minutes[IResultDisplay::kPredictionView0], 0);
  EXPECT_EQ(display.minutes[IResultDisplay::kPredictionView1], 0);
}

// The minute of the day is floor(time / 60) modulo 1440: 86400 s gives 0, 90000 s gives 1500 -
// 1440 = 60 and 300000 s gives 5000 - 3 * 1440 = 680.
TEST(HandlerRules, MinuteOfTime)
{
  struct Case
  {
    float time;
    bool ok;
    int minute;
  };
  // Any negative time (even -0.5 s), NaN, an infinity, or a time of kTimeNowLimitSeconds or more
  // is rejected.
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0, true, 0},
      {4200, true, 70},
      {86399, true, 1439},
      {86400, true, 0},
      {90000, true, 60},
      {59.9f, true, 0},
      // Days past the per-minute stores' 5000 minutes wrap as the second
      // day does.
      {300000, true, 680},
      {365 * 86400.0f + 60, true, 1},
      // The last float time below 2^29 s, whose steps are still shorter
      // than a minute: 8947848 minutes, 1128 of the day.
      {536870880.0f, true, 1128},
      {kTimeNowLimitSeconds, false, 0},
      {1e30f, false, 0},
      {1e38f, false, 0},
      {-1, false, 0},
      {-0.5f, false, 0},
      {std::nanf(""), false, 0},
      {inf, false, 0},
      {-inf, false, 0},
  };
  for (const Case& c : cases) {
    // The -99 is only compared on success, so what MinuteOfTime leaves in m after a rejection is
    // not pinned down.
    int m = -99;
    EXPECT_EQ(MinuteOfTime(c.time, m), c.ok) << c.time;
    if (c.ok) {
      EXPECT_EQ(m, c.minute) << c.time;
    }
  }
}

// Arguments are offset, minute, window start and window end: 120 + 20 = 140 passes the end 130,
// giving 130 - 120 = 10; 120 + 2 = 122 falls before the start 125, giving 125 - 120 = 5; 120 + 7 =
// 127 lies inside and stays.
TEST(HandlerRules, PredictionOffsetStaysInTheStage)
{
  EXPECT_EQ(ClampPredictionOffset(20, 120, 100, 130), 10);
  EXPECT_EQ(ClampPredictionOffset(2, 120, 125, 160), 5);
  EXPECT_EQ(ClampPredictionOffset(7, 120, 100, 130), 7);
}

TEST_F(Handler, NowsimClampsTheOffsetOnlyAfterMinuteTen)
{
  g_PredictionClock.nWindowStart = 100;
  g_PredictionClock.nWindowEnd = 130;
  g_PredictionOffset = 20;
  // At minute 120 the offset of 20 would reach 140, past the stage end 130, so it is cut to 10 and
  // the prediction clock and view 0 sit at 130.
  ASSERT_EQ(Apply(Message(MSG_NOWSIM_ENDED, {RTStat(120 * 60), RTLink(kLinks, 0)})), 0);
  EXPECT_EQ(g_PredictionOffset.load(), 10);
  EXPECT_DOUBLE_EQ(g_PredictionClock.dMinute, 130);
  EXPECT_EQ(display.minutes[IResultDisplay::kPredictionView0], 130);

  g_PredictionOffset = 20;
  // At minute 10 the offset keeps its 20, though 10 + 20 = 30 is outside the stage 100 to 130, and
  // view 1 shows minute 30.
  ASSERT_EQ(Apply(Message(MSG_NOWSIM_ENDED, {RTStat(10 * 60), RTLink(kLinks, 0)})), 0);
  EXPECT_EQ(g_PredictionOffset.load(), 20);
  EXPECT_EQ(display.minutes[IResultDisplay::kPredictionView1], 30);
}

// Records of a NOWSIM end that do not fit: what is skipped, what is kept.
TEST_F(Handler, NowsimRecordsThatDoNotFit)
{
  // Only the start of each skip line is checked (rfind(prefix, 0) == 0), so the tail that names
  // the numbers may vary.
  const char* const kLinkSkip = "Skipped GUIRTLINKDATA link values";
  const char* const kODSkip = "Skipped GUIRTLINKDATA OD matrix";
  const char* const kStatSkip = "Skipped GUIRTSTATDATA: the record lacks";
  struct Case
  {
    const char* name;
    // Changes the two well-formed fixture records before the message is built from them, one fault
    // per case.
    std::function<void(PlainRecord& stat, PlainRecord& links)> change;
    std::vector<const char*> skips;  // start of each skip line
    bool minute;                     // the minute, clock and statistics were taken
    bool links;                      // link values written
    bool od;                         // OD size and matrix taken
  };
  // Link values and the OD matrix are checked apart: a bad link array skips the values but keeps
  // the OD, bad zones skip only the OD, and any fault in the statistics record skips the whole
  // message, minute included.
  const Case cases[] = {
      {"fits", [](PlainRecord&, PlainRecord&) {}, {}, true, true, true},
      {"link arrays shorter",
       [](PlainRecord&, PlainRecord& l) { l.F[R::kSpeed].pop_back(); },
       {kLinkSkip},
       true,
       false,
       true},
      {"link arrays longer",
       [](PlainRecord&, PlainRecord& l) {
         // Lengthening all four arrays together is still rejected, so their length must match the
         // network exactly, not merely be long enough.
         for (int f : {R::kDensity, R::kSpeed, R::kQueue, R::kFlow})
           l.F[f].push_back(1);
       },
       {kLinkSkip},
       true,
       false,
       true},
      {"link count of another network",
       [](PlainRecord&, PlainRecord& l) { l.L[R::kLinks][0] = kLinks + 1; },
       {"Skipped GUIRTLINKDATA link values: 5 links in the record, 4 in the network"},
       true,
       false,
       true},
      {"empty link count",
       [](PlainRecord&, PlainRecord& l) { l.L[R::kLinks].clear(); },
       {kLinkSkip},
       true,
       false,
       true},
      {"no counts at all",
       [](PlainRecord&, PlainRecord& l) { l.L.clear(); },
       {kLinkSkip, kODSkip},
       true,
       false,
       false},
      {"only three arrays",
       [](PlainRecord&, PlainRecord& l) { l.F.resize(R::kFlow); },
       {kLinkSkip, kODSkip},
       true,
       false,
       false},
      {"zones above 120",
       [](PlainRecord&, PlainRecord& l) { l.L[R::kZones][0] = 121; },
       {"Skipped GUIRTLINKDATA OD matrix: zone count 121 outside 0 to 120"},
       true,
       true,
       false},
      {"negative zones",
       [](PlainRecord&, PlainRecord& l) { l.L[R::kZones][0] = -2; },
       {kODSkip},
       true,
       true,
       false},
      {"short OD matrix",
       [](PlainRecord&, PlainRecord& l) { l.F[R::kOD].pop_back(); },
       {kODSkip},
       true,
       true,
       false},
      {"no OD matrix",
       [](PlainRecord&, PlainRecord& l) { l.F.resize(R::kOD); },
       {kODSkip},
       true,
       true,
       false},
      {"time_now NaN",
       [](PlainRecord& s, PlainRecord&) { s.F[RStat::kTimeNow][0] = std::nanf(""); },
       {"Skipped GUIRTSTATDATA: time_now nan"},
       false,
       false,
       false},
      {"time_now negative",
       [](PlainRecord& s, PlainRecord&) { s.F[RStat::kTimeNow][0] = -60; },
       {"Skipped GUIRTSTATDATA: time_now -60"},
       false,
       false,
       false},
      {"time_now far out of range",
       [](PlainRecord& s, PlainRecord&) { s.F[RStat::kTimeNow][0] = 1e38f; },
       {"Skipped GUIRTSTATDATA: time_now 1e+38 is not a time; NOWSIM results not shown"},
       false,
       false,
       false},
      {"no time_now",
       [](PlainRecord& s, PlainRecord&) { s.F.resize(RStat::kTimeNow); },
       {kStatSkip},
       false,
       false,
       false},
      {"empty time_now",
       [](PlainRecord& s, PlainRecord&) { s.F[RStat::kTimeNow].clear(); },
       {kStatSkip},
       false,
       false,
       false},
      {"no numcars", [](PlainRecord& s, PlainRecord&) { s.L.clear(); }, {kStatSkip}, false, false, false},
  };
  for (const Case& c : cases) {
    ResetWorld(kLinks);
    // An OD size of 7 is set first so a skipped matrix shows up as the size left at 7 instead of
    // the record's 2.
    g_Project.SetODSize(7);
    PlainRecord stat = RTStat(4200);
    PlainRecord links = RTLink(kLinks, 2);
    c.change(stat, links);
    RecordingDisplay d;
    FetchedMessage m = Message(MSG_NOWSIM_ENDED, {stat, links});
    ASSERT_EQ(ApplyMessage(m, d), 0) << c.name;
    const std::vector<std::string> skips = d.Skips();
    ASSERT_EQ(skips.size(), c.skips.size()) << c.name;
    for (std::size_t k = 0; k < skips.size(); ++k)
      EXPECT_EQ(skips[k].rfind(c.skips[k], 0), 0u) << c.name << ": " << skips[k];
    EXPECT_EQ(g_CurrentMinute.load(), c.minute ? 70 : 0) << c.name;
    EXPECT_EQ(g_NetStats[kSourceEstimate][70].numcars, c.minute ? 321 : 0) << c.name;
    EXPECT_EQ(Series(1, kMeasureSpeed, kSourceEstimate, 70), c.links ? LinkValue(R::kSpeed, 1) : 0.0)
        << c.name;
    EXPECT_EQ(g_Project.m_ODSize, c.od ? 2 : 7) << c.name;
    // With 2 zones the cell (1, 1) reads F[kOD][1 * 2 + 1] = F[kOD][3], which RTLink fills with 3.
    EXPECT_EQ(g_Project.ODEntry(14, 1, 1), c.od ? 3.0 : 0.0) << c.name;
    // The cell is cleared after each case so a later case that skips the matrix cannot see this
    // case's 3.
    g_Project.SetODEntry(14, 1, 1, 0.0);
  }
}

// ---------------------------------------------------------------- FORESIM ended

class Prediction : public Handler
{
protected:
  // The estimation view and prediction view 0 at minute m.
  void At(int m)
  {
    // A prediction takes the current minute from the views, so setting both here is what gives
    // g_CurrentMinute its 70 below.
    display.minutes[IResultDisplay::kEstimationView] = m;
    display.minutes[IResultDisplay::kPredictionView0] = m;
  }
};

TEST_F(Prediction, FirstInstanceFillsItsSourceAndRollsTheWindow)
{
  At(70);
  g_ModuleRunning[kModuleForesim] = true;
  FetchedMessage m =
      Message(MSG_FORESIM_ENDED, {PredLink(kKindPredLink, 3, kLinks), PredStat(kKindPredStat, 70, 3)});
  // Paths read before the fetch replace the first instance's list, which "pred0" then repaints.
  m.paths = std::make_unique<CTypedObArray<CPath>>();
  m.paths->Add(new CPath());
  m.paths->Add(new CPath());
  ASSERT_EQ(ApplyMessage(m, display), 0);

  EXPECT_EQ(display.lines, (Lines{{"FORESIM simulation ended.", true},
                                  {"Updating display from FORESIM.", false},
                                  {"Finished updating display from FORESIM.", false}}));
  EXPECT_EQ(display.calls, (std::vector<std::string>{"pred0", "views", "previews"}));
  EXPECT_FALSE(g_ModuleRunning[kModuleForesim]);
  EXPECT_EQ(g_CurrentMinute.load(), 70);
  // The stage is minutes 70 to 73 (three steps), and the chart window rolls from 0..120 to 60..180
  // because the stage starts at the current minute.
  EXPECT_EQ(g_PredictionOffset.load(), 10);
  EXPECT_EQ(g_PredictionClock.nWindowStart, 70);
  EXPECT_EQ(g_PredictionClock.nWindowEnd, 73);
  EXPECT_EQ(g_PredictionClock.nMinute, 70);
  EXPECT_EQ(g_ChartWindowStart.load(), 60);
  EXPECT_EQ(g_ChartWindowEnd.load(), 180);
  EXPECT_EQ(g_NetStats[kSourcePredict0][70].numcars, 654);
  EXPECT_DOUBLE_EQ(g_NetStats[kSourcePredict0][70].AvgSpeed, 33.0);
  {
    // The lists are read under the lock; list 1 belongs to the other instance and stays empty.
    LockedPathLists paths = g_PredictedPaths.Lock();
    EXPECT_EQ(paths.List(0).GetSize(), 2);
    EXPECT_EQ(paths.List(1).GetSize(), 0);
  }
  // Step t at minute 70 + t; the last step again at 73. Speed comes before
  // density in the record.
  for (int i = 0; i < kLinks; ++i) {
    for (int t = 0; t < 3; ++t) {
      EXPECT_DOUBLE_EQ(Series(i, kMeasureSpeed, kSourcePredict0, 70 + t), LinkValue(P::kSpeed, i, t));
      EXPECT_DOUBLE_EQ(Series(i, kMeasureDensity, kSourcePredict0, 70 + t), LinkValue(P::kDensity, i, t));
      // Queue values are stored as percentages, so the fixture's queue comes out as 50.
      EXPECT_DOUBLE_EQ(Series(i, kMeasureQueue, kSourcePredict0, 70 + t), 50.0);
      EXPECT_DOUBLE_EQ(Series(i, kMeasureFlow, kSourcePredict0, 70 + t), LinkValue(P::kFlow, i, t));
    }
    EXPECT_DOUBLE_EQ(Series(i, kMeasureSpeed, kSourcePredict0, 73), LinkValue(P::kSpeed, i, 2));
    // Only one minute past the stage gets the copy of the last step; minute 74 and the other
    // instance's source stay 0.
    EXPECT_DOUBLE_EQ(Series(i, kMeasureSpeed, kSourcePredict0, 74), 0.0);
    EXPECT_DOUBLE_EQ(Series(i, kMeasureSpeed, kSourcePredict1, 70), 0.0);
  }
}

TEST_F(Prediction, SecondInstanceFillsItsOwnSourceAndNeverRolls)
{
  At(70);
  g_ModuleRunning[kModuleForesim1] = true;
  ASSERT_EQ(Apply(Message(MSG_FORESIM1_ENDED,
                          {PredLink(kKindPredLink1, 2, kLinks), PredStat(kKindPredStat1, 70, 2)})),
            0);
  EXPECT_EQ(display.lines, (Lines{{"FORESIM_1 simulation ended.", true},
                                  {"Updating display from FORESIM_1.", false},
                                  {"Finished updating display from FORESIM1.", false}}));
  EXPECT_FALSE(g_ModuleRunning[kModuleForesim1]);
  // The second instance never rolls the chart window, which keeps the 0..120 it held after the
  // reset.
  EXPECT_EQ(g_ChartWindowStart.load(), 0);
  EXPECT_EQ(g_ChartWindowEnd.load(), 120);
  EXPECT_EQ(g_NetStats[kSourcePredict1][70].numcars, 654);
  EXPECT_EQ(g_NetStats[kSourcePredict0][70].numcars, 0);
  EXPECT_DOUBLE_EQ(Series(3, kMeasureFlow, kSourcePredict1, 71), LinkValue(P::kFlow, 3, 1));
  // A stage of two steps covers minutes 70 and 71; minute 72 holds step 1 again.
  EXPECT_DOUBLE_EQ(Series(3, kMeasureFlow, kSourcePredict1, 72), LinkValue(P::kFlow, 3, 1));
  EXPECT_DOUBLE_EQ(Series(3, kMeasureFlow, kSourcePredict0, 71), 0.0);
}

TEST(HandlerRules, ChartWindowRoll)
{
  struct Case
  {
    int m, s, start, end, newStart, newEnd;
  };
  // Arguments are current minute, stage start, window start and end; each roll moves both ends by
  // 60 modulo 1440 (1380 + 120 = 1500 shows as 60), a stage start unequal to the minute (9 or 71)
  // leaves the window, and -50 still rolls at minute 70 where -49 does not.
  const Case cases[] = {
      {70, 70, 0, 120, 60, 180},     {70, 70, 1320, 1440, 1380, 60}, {10, 10, 1380, 60, 0, 120},
      {10, 10, 0, 120, 0, 120},      {9, 70, 0, 120, 0, 120},        {70, 71, 0, 120, 0, 120},
      {130, 130, 60, 180, 120, 240}, {70, -50, 0, 120, 60, 180},     {70, -49, 0, 120, 0, 120},
  };
  for (const Case& c : cases) {
    // The rolled output is written but not checked.
    int start = c.start, end = c.end, rolled = -1;
    RollChartWindow(c.m, c.s, start, end, rolled);
    EXPECT_EQ(start, c.newStart) << c.m << " " << c.s;
    EXPECT_EQ(end, c.newEnd) << c.m << " " << c.s;
  }
}

// One stage reported twice (a prediction module that cycles every half
// minute reports each minute's stage twice) rolls the window once; the next
// hour's stage rolls it again.
TEST_F(Prediction, OneStageRollsTheWindowOnce)
{
  // The second report of stage 70 leaves 60..180 where it is; stage 130 then moves it to 120..240.
  for (int m : {70, 70, 130}) {
    At(m);
    ASSERT_EQ(Apply(Message(MSG_FORESIM_ENDED,
                            {PredLink(kKindPredLink, 1, kLinks), PredStat(kKindPredStat, m, 1)})),
              0);
  }
  EXPECT_EQ(g_ChartWindowStart.load(), 120);
  EXPECT_EQ(g_ChartWindowEnd.load(), 240);
}

TEST_F(Prediction, StageOfLengthZeroWritesOnlyTheStatistics)
{
  At(70);
  // A stage of zero steps gives no skip line and no link values, while the statistics are written
  // and the stage window shrinks to 70..70.
  ASSERT_EQ(
      Apply(Message(MSG_FORESIM_ENDED, {PredLink(kKindPredLink, 0, kLinks), PredStat(kKindPredStat, 70, 0)})),
      0);
  EXPECT_TRUE(display.Skips().empty());
  EXPECT_EQ(g_NetStats[kSourcePredict0][70].numcars, 654);
  EXPECT_DOUBLE_EQ(Series(0, kMeasureSpeed, kSourcePredict0, 70), 0.0);
  EXPECT_EQ(g_PredictionClock.nWindowEnd, 70);
}

TEST_F(Prediction, AStageStartOfADayOrMoreTakesTheCurrentMinute)
{
  // A stage start of 1500 minutes is a day or more, so the current minute 200 from the views is
  // taken as the start and step 1 lands at 201.
  At(200);
  ASSERT_EQ(Apply(Message(MSG_FORESIM_ENDED,
                          {PredLink(kKindPredLink, 2, kLinks), PredStat(kKindPredStat, 1500, 2)})),
            0);
  EXPECT_EQ(g_PredictionClock.nWindowStart, 200);
  EXPECT_DOUBLE_EQ(Series(2, kMeasureSpeed, kSourcePredict0, 201), LinkValue(P::kSpeed, 2, 1));
}

TEST_F(Prediction, TheCopyPastTheStageStaysInsideTheStores)
{
  // The stage of two steps fills minutes 4998 and 4999; its copy of the last step would fall on
  // 5000, past the stores, and is left out without a skip line.
  At(4998);
  ASSERT_EQ(Apply(Message(MSG_FORESIM_ENDED,
                          {PredLink(kKindPredLink, 2, kLinks), PredStat(kKindPredStat, 2000, 2)})),
            0);
  EXPECT_TRUE(display.Skips().empty());
  EXPECT_DOUBLE_EQ(Series(0, kMeasureSpeed, kSourcePredict0, 4998), LinkValue(P::kSpeed, 0, 0));
  EXPECT_DOUBLE_EQ(Series(0, kMeasureSpeed, kSourcePredict0, 4999), LinkValue(P::kSpeed, 0, 1));
  EXPECT_EQ(g_NetStats[kSourcePredict0][4998].numcars, 654);
}

TEST_F(Prediction, RecordsThatDoNotFit)
{
  struct Case
  {
    const char* name;
    std::function<void(PlainRecord& links, PlainRecord& stat)> change;
    // Each case breaks one thing in one record, so each gives exactly one skip line.
    const char* skip;  // start of the one skip line
    bool stats;        // statistics written
    bool window;       // the clock's stage window taken
  };
  // Faults of the link record skip only its values and keep the statistics and stage window; a bad
  // stage start or length (70 + 4940 = 5010 runs past the stores) keeps the statistics but not the
  // window; no stage length at all keeps nothing.
  const Case cases[] = {
      {"stage longer than the steps", [](PlainRecord&, PlainRecord& s) { s.F[PStat::kStageLength][0] = 4; },
       "Skipped GUIPLINKDATA: stage of 4 minutes, 3 steps in the record", true, true},
      {"values per step of another network",
       [](PlainRecord& l, PlainRecord&) { l.L[P::kLinks][0] = kLinks - 1; },
       "Skipped GUIPLINKDATA: 3 steps of 3 values, 4 links in the network", true, true},
      {"short speed array", [](PlainRecord& l, PlainRecord&) { l.F[P::kSpeed].pop_back(); },
       "Skipped GUIPLINKDATA: F[0] to F[3]", true, true},
      {"negative steps", [](PlainRecord& l, PlainRecord&) { l.L[P::kSteps][0] = -3; }, "Skipped GUIPLINKDATA",
       true, true},
      {"huge steps", [](PlainRecord& l, PlainRecord&) { l.L[P::kSteps][0] = 2147483647; },
       "Skipped GUIPLINKDATA", true, true},
      {"no link record counts", [](PlainRecord& l, PlainRecord&) { l.L.resize(P::kLinks); },
       "Skipped GUIPLINKDATA", true, true},
      {"stage past the stores", [](PlainRecord&, PlainRecord& s) { s.F[PStat::kStageLength][0] = 4940; },
       "Skipped GUIPSTATDATA: stage start 70 and length 4940", true, false},
      {"negative stage start", [](PlainRecord&, PlainRecord& s) { s.F[PStat::kStageStart][0] = -5; },
       "Skipped GUIPSTATDATA: stage start -5", true, false},
      {"negative stage length", [](PlainRecord&, PlainRecord& s) { s.F[PStat::kStageLength][0] = -1; },
       "Skipped GUIPSTATDATA: stage start 70 and length -1", true, false},
      {"NaN stage start", [](PlainRecord&, PlainRecord& s) { s.F[PStat::kStageStart][0] = std::nanf(""); },
       "Skipped GUIPSTATDATA: stage start nan", true, false},
      {"huge stage length", [](PlainRecord&, PlainRecord& s) { s.F[PStat::kStageLength][0] = 1e20f; },
       "Skipped GUIPSTATDATA: stage start 70", true, false},
      {"no stage length", [](PlainRecord&, PlainRecord& s) { s.F.resize(PStat::kStageLength); },
       "Skipped GUIPSTATDATA: the record lacks", false, false},
  };
  for (const Case& c : cases) {
    ResetWorld(kLinks);
    RecordingDisplay d;
    d.minutes[0] = d.minutes[1] = 70;
    // A window of 1..2 marks the clock as untouched; a taken window shows as start 70.
    g_PredictionClock.nWindowStart = 1;
    g_PredictionClock.nWindowEnd = 2;
    PlainRecord links = PredLink(kKindPredLink, 3, kLinks);
    PlainRecord stat = PredStat(kKindPredStat, 70, 3);
    c.change(links, stat);
    FetchedMessage m = Message(MSG_FORESIM_ENDED, {links, stat});
    ASSERT_EQ(ApplyMessage(m, d), 0) << c.name;
    const std::vector<std::string> skips = d.Skips();
    ASSERT_EQ(skips.size(), 1u) << c.name;
    EXPECT_EQ(skips[0].rfind(c.skip, 0), 0u) << c.name << ": " << skips[0];
    EXPECT_EQ(g_NetStats[kSourcePredict0][70].numcars, c.stats ? 654 : 0) << c.name;
    EXPECT_EQ(g_PredictionClock.nWindowStart, c.window ? 70 : 1) << c.name;
    // No case writes link values at minute 70, whichever record was at fault.
    for (int i = 0; i < kLinks; ++i)
      EXPECT_DOUBLE_EQ(Series(i, kMeasureSpeed, kSourcePredict0, 70), 0.0) << c.name;
    // The charts are still repainted last, even when a record was skipped.
    EXPECT_EQ(d.calls.back(), "previews") << c.name;
  }
}

TEST_F(Prediction, PathsOfTheFileReplaceTheInstanceList)
{
  {
    // List 1 starts with three paths so the test can tell a replacing list from an appended one.
    LockedPathLists paths = g_PredictedPaths.Lock();
    paths.List(1).Add(new CPath());
    paths.List(1).Add(new CPath());
    paths.List(1).Add(new CPath());
  }
  At(70);
  // A file that went wrong after one path: the path stays, one error line.
  FetchedMessage m =
      Message(MSG_FORESIM1_ENDED, {PredLink(kKindPredLink1, 1, kLinks), PredStat(kKindPredStat1, 70, 1)});
  m.paths = std::make_unique<CTypedObArray<CPath>>();
  auto* p = new CPath();
  p->m_nClass = 0;
  m.paths->Add(p);
  // A file that broke after one entry: the path read so far is kept, and the status adds one error
  // line after "ended." and "Updating".
  m.pathResult.status = PathFileStatus::kBadEntry;
  ASSERT_EQ(ApplyMessage(m, display), 0);
  EXPECT_EQ(display.lines[2], (std::pair<std::string, bool>{kPathFileErrorText, true}));
  // A path list in the message makes "pred1" the first call.
  EXPECT_EQ(display.calls.front(), "pred1");
  {
    LockedPathLists paths = g_PredictedPaths.Lock();
    ASSERT_EQ(paths.List(1).GetSize(), 1);
    EXPECT_EQ(paths.List(1)[0], p);
  }

  // No file: the list is emptied, nothing logged, the view left alone.
  RecordingDisplay d;
  d.minutes[0] = d.minutes[1] = 70;
  FetchedMessage none =
      Message(MSG_FORESIM1_ENDED, {PredLink(kKindPredLink1, 1, kLinks), PredStat(kKindPredStat1, 70, 1)});
  // This message has no path list, so the instance's list is emptied, only the three usual lines
  // appear and "pred1" is not called.
  ASSERT_EQ(ApplyMessage(none, d), 0);
  EXPECT_EQ(d.lines.size(), 3u);
  EXPECT_EQ(d.calls, (std::vector<std::string>{"views", "previews"}));
  LockedPathLists paths = g_PredictedPaths.Lock();
  EXPECT_EQ(paths.List(1).GetSize(), 0);
}

// ---------------------------------------------------------------- the order of the steps

// What the network views, the clock view and the charts paint from.
struct Painted
{
  // The prediction stage, the prediction clock's whole minute, the fractional minutes of both
  // clocks and the chart window, as the painting code reads them.
  int stageStart, stageEnd, predictionMinute;
  double predictionClock, estimationClock;
  int chartStart, chartEnd;
  // The minute of each view, as ViewMinute returns it.
  int views[3];
  bool operator==(const Painted&) const = default;
};

// Lets gtest print a Painted when two of them differ.
void PrintTo(const Painted& p, std::ostream* os)
{
  *os << "stage " << p.stageStart << ".." << p.stageEnd << ", prediction minute " << p.predictionMinute
      << ", clocks " << p.predictionClock << " / " << p.estimationClock << ", chart " << p.chartStart << ".."
      << p.chartEnd << ", views " << p.views[0] << " " << p.views[1] << " " << p.views[2];
}

// A snapshot of the globals and the view minutes in Painted's field order.
Painted Now(const IResultDisplay& d)
{
  return {g_PredictionClock.nWindowStart, g_PredictionClock.nWindowEnd,
          g_PredictionClock.nMinute,      g_PredictionClock.dMinute,
          g_EstimationClock.dMinute,      g_ChartWindowStart.load(),
          g_ChartWindowEnd.load(),        {d.ViewMinute(0), d.ViewMinute(1), d.ViewMinute(2)}};
}

// Takes what the views would paint from when they are told to repaint.
struct PaintingDisplay : RecordingDisplay
{
  // One snapshot each time the views are told to repaint.
  std::vector<Painted> atRepaint;
  void InvalidateViews() override
  {
    atRepaint.push_back(Now(*this));
    RecordingDisplay::InvalidateViews();
  }
};

// The window thread paints between the steps of a message. While an
// estimation's values are written nothing it paints from has moved; a
// prediction moves its stage, clocks and chart window before, its stage
// then shown whole from its record (APredictionIsNeverShownHalfWritten).
// When the views are told to repaint everything has moved.
TEST_F(Prediction, WhatIsPaintedMovesOnlyOverWholeValues)
{
  // A stage of 60..80, a prediction minute and clock of 5, an estimation clock of 0, a chart
  // window of 0..120 and all three views at 70.
  const Painted before = {60, 80, 5, 5, 0, 0, 120, {70, 70, 70}};
  struct Case
  {
    const char* name;
    long code;
    std::vector<PlainRecord> records;
    bool movesBeforeTheWrite;
    Painted after;
  };
  // NOWSIM moves the clocks and views to 71 only after its write; both FORESIM instances move
  // their stage to 70 and their prediction minute before it, and only the first instance also
  // rolls the chart window to 60..180.
  const Case cases[] = {
      {"NOWSIM at minute 71",
       MSG_NOWSIM_ENDED,
       {RTStat(71 * 60), RTLink(kLinks, 2)},
       false,
       {60, 80, 5, 71, 71, 0, 120, {71, 71, 71}}},
      {"FORESIM, stage 70 of 3 minutes",
       MSG_FORESIM_ENDED,
       {PredLink(kKindPredLink, 3, kLinks), PredStat(kKindPredStat, 70, 3)},
       true,
       {70, 73, 70, 5, 0, 60, 180, {70, 70, 70}}},
      {"FORESIM_1, stage 70 of 2 minutes",
       MSG_FORESIM1_ENDED,
       {PredLink(kKindPredLink1, 2, kLinks), PredStat(kKindPredStat1, 70, 2)},
       true,
       {70, 72, 70, 5, 0, 0, 120, {70, 70, 70}}},
  };
  for (const Case& c : cases) {
    ResetWorld(kLinks);
    g_PredictionClock.nWindowStart = 60;
    g_PredictionClock.nWindowEnd = 80;
    g_PredictionClock.nMinute = 5;
    g_PredictionClock.dMinute = 5;
    PaintingDisplay d;
    d.minutes[0] = d.minutes[1] = d.minutes[2] = 70;
    int offWindow = 0;
    // Steps with onWindow are run on this thread with the display; the single offWindow step is
    // the write of the link values, and the snapshot taken just before it shows what was moved
    // first.
    for (ApplyStep& step : ApplySteps(std::make_shared<FetchedMessage>(Message(c.code, c.records)))) {
      if (step.onWindow) {
        step.onWindow(d);
        continue;
      }
      ++offWindow;
      EXPECT_EQ(Now(d), c.movesBeforeTheWrite ? c.after : before) << c.name;
      step.offWindow();
    }
    EXPECT_EQ(offWindow, 1) << c.name;
    EXPECT_TRUE(d.Skips().empty()) << c.name;
    // Exactly one repaint, and by then everything has reached its final place.
    ASSERT_EQ(d.atRepaint.size(), 1u) << c.name;
    EXPECT_EQ(d.atRepaint[0], c.after) << c.name;
    EXPECT_EQ(Now(d), c.after) << c.name;
  }
}

// Which run every value of a prediction's stage (every link, measure and
// minute, the copy of the last step included) shows: 0 or 1, or -1 when
// the links show some of one run and some of the other (or neither).
class TwoRuns
{
public:
  // Run 1 is run 0 with 1000 added to every value, so any value read tells which run wrote it.
  TwoRuns(int kind, int source, int links) : m_source(source), m_links(links)
  {
    m_runs[0] = PredLink(kind, kSteps, links);
    m_runs[1] = PredLink(kind, kSteps, links);
    for (RecordArray<float>& values : m_runs[1].F)
      for (std::size_t k = 0; k < values.size(); ++k)
        values[k] += 1000.0f;
  }
  static constexpr int kStart = 70, kSteps = 3;
  const PlainRecord& Record(int run) const { return m_runs[run]; }
  // Starts at -2 for nothing seen yet; t runs up to kSteps so the copy of the last step is checked
  // too; a value of neither run, or two runs seen, gives -1, and an empty list of links returns
  // -2.
  int Shown(const std::vector<int>& links) const
  {
    int shown = -2;
    for (int i : links)
      for (int measure = 0; measure < kSeriesMeasures; ++measure)
        for (int t = 0; t <= kSteps; ++t) {
          const double v = Series(i, measure, m_source, kStart + t);
          // Compared exactly, since both sides are the same float widened to double.
          const int run = v == Value(0, measure, i, t) ? 0 : v == Value(1, measure, i, t) ? 1 : -1;
          if (shown == -2)
            shown = run;
          else if (run != shown)
            return -1;
        }
    return shown;
  }
  int ShownByAll() const
  {
    std::vector<int> all;
    for (int i = 0; i < m_links; ++i)
      all.push_back(i);
    return Shown(all);
  }
  // The rows of links 0 .. k - 1 as the write leaves them when it has done
  // those links.
  void WriteRowsOfFirst(int k, int run) const
  {
    // The record holds step t of link i at t * m_links + i, so each link's column starts at offset
    // i with a stride of m_links.
    const auto& F = m_runs[run].F;
    for (int i = 0; i < k; ++i) {
      const float* const values[kSeriesMeasures] = {F[P::kDensity].data() + i, F[P::kSpeed].data() + i,
                                                    F[P::kQueue].data() + i, F[P::kFlow].data() + i};
      // Writes the rows of links 0 to k - 1 from the chosen run and leaves the others as they
      // were.
      g_LineArray[i]->m_dSeries.SetRecordRun(m_source, kStart, values, static_cast<std::size_t>(m_links),
                                             kSteps, true);
    }
  }

private:
  // Measure of the series from the record's arrays (speed and density
  // change places), at step t (the last step again past the stage).
  double Value(int run, int measure, int i, int t) const
  {
    // The series measures come in the order density, speed, queue, flow, while the record lists
    // speed before density.
    const int array[kSeriesMeasures] = {P::kDensity, P::kSpeed, P::kQueue, P::kFlow};
    // Steps past the stage read the last step, as the copy of the last step does.
    const std::size_t at = static_cast<std::size_t>(std::min(t, kSteps - 1) * m_links + i);
    const double v = m_runs[run].F[static_cast<std::size_t>(array[measure])][at];
    // Queue is stored as a percentage, hence the factor 100.
    return measure == kMeasureQueue ? v * 100.0 : v;
  }
  int m_source, m_links;
  PlainRecord m_runs[2];
};

// Notes which run the views would show at each repaint they are asked for.
struct RunAtRepaint : RecordingDisplay
{
  // Must point to the TwoRuns in use before any repaint.
  const TwoRuns* runs = nullptr;
  std::vector<int> shown;
  void InvalidateViews() override
  {
    shown.push_back(runs->ShownByAll());
    RecordingDisplay::InvalidateViews();
  }
};

// A second run of a prediction over the stage of the first: whatever the
// window thread reads while it is applied (at the repaint it asks for,
// between the steps, at each moment of the write of the rows, and with the
// write running beside it) is one run whole, never some links of the new
// run and some of the old.
TEST_F(Prediction, APredictionIsNeverShownHalfWritten)
{
  // A large network, so that the write of the rows lasts long enough for the reading loop below to
  // run during it.
  constexpr int kMany = 20000;
  struct Case
  {
    long code;
    int kind, statKind, source;
  };
  const Case cases[] = {{MSG_FORESIM_ENDED, kKindPredLink, kKindPredStat, kSourcePredict0},
                        {MSG_FORESIM1_ENDED, kKindPredLink1, kKindPredStat1, kSourcePredict1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ResetWorld(kMany);
    const TwoRuns runs(c.kind, c.source, kMany);
    // Builds a fresh message of the given run over the same stage of 70 and three steps.
    auto message = [&](int run) {
      return std::make_shared<FetchedMessage>(
          Message(c.code, {runs.Record(run), PredStat(c.statKind, TwoRuns::kStart, TwoRuns::kSteps)}));
    };
    RunAtRepaint d;
    d.runs = &runs;
    d.minutes[0] = d.minutes[1] = TwoRuns::kStart;
    // Run 0 applied whole first, so the second run replaces a stage that already holds values.
    ASSERT_EQ(ApplyMessage(*message(0), d), 0);
    ASSERT_EQ(runs.ShownByAll(), 0);

    // The second run, step by step, each moment of its write of the rows
    // played out: the rows of the first k links hold it.
    std::vector<ApplyStep> steps = ApplySteps(message(1));
    ASSERT_EQ(steps.size(), 3u);
    ASSERT_TRUE(steps[0].onWindow && steps[1].offWindow && steps[2].onWindow);
    d.shown.clear();
    // From the first window step on, the repaint already shows run 1 whole, before any row is
    // written.
    steps[0].onWindow(d);
    EXPECT_EQ(d.shown, std::vector<int>{1});
    // Every partial state of the rows, from none to all links, still reads as run 1.
    for (int k : {0, 1, kMany / 2, kMany - 1, kMany}) {
      runs.WriteRowsOfFirst(k, 1);
      EXPECT_EQ(runs.ShownByAll(), 1) << "rows of " << k << " links written";
    }
    steps[1].offWindow();
    steps[2].onWindow(d);
    EXPECT_EQ(d.shown, std::vector<int>{1});
    EXPECT_EQ(runs.ShownByAll(), 1);
    double shown = 0;
    // After the last window step ShownStageValue returns false for this source and minute, and the
    // rows written by the middle step hold run 1 on their own.
    EXPECT_FALSE(ShownStageValue(kMeasureDensity, c.source, TwoRuns::kStart, 0, shown));

    // The first run again, its rows written on another thread while this
    // one reads the first and the last link, as a paint of the views does.
    steps = ApplySteps(message(0));
    ASSERT_EQ(steps.size(), 3u);
    steps[0].onWindow(d);
    std::atomic<bool> written{false};
    // The off-window write runs on its own thread while this thread reads the first and the last
    // link, as a paint would.
    std::thread writer([&] {
      steps[1].offWindow();
      written = true;
    });
    int reads = 0, mixed = 0;
    while (!written.load()) {
      // Any read that is not run 0 whole counts as mixed.
      mixed += runs.Shown({0, kMany - 1}) == 0 ? 0 : 1;
      ++reads;
    }
    writer.join();
    steps[2].onWindow(d);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads during the write";
    EXPECT_EQ(runs.ShownByAll(), 0);
    EXPECT_TRUE(d.Skips().empty());
  }
}

// The network may change between the window step that checks a record and
// the step that writes it: the record is read as it was checked, and only
// the links of both are written.
TEST_F(Prediction, ANetworkChangedAfterTheCheckIsWrittenAsFarAsBothGo)
{
  // Between the check and the write the network shrinks to 3 links or grows to 6.
  for (int now : {kLinks - 1, kLinks + 2}) {
    ResetWorld(kLinks);
    RecordingDisplay d;
    d.minutes[0] = d.minutes[1] = 70;
    std::vector<ApplyStep> steps = ApplySteps(std::make_shared<FetchedMessage>(
        Message(MSG_FORESIM_ENDED, {PredLink(kKindPredLink, 3, kLinks), PredStat(kKindPredStat, 70, 3)})));
    ASSERT_EQ(steps.size(), 3u);
    ASSERT_TRUE(steps[0].onWindow && steps[1].offWindow && steps[2].onWindow);
    steps[0].onWindow(d);
    // Links are removed from the end or new empty ones appended, so the first indexes keep their
    // place.
    while (g_LineArray.GetSize() > now)
      g_LineArray.RemoveAt(g_LineArray.GetSize() - 1);
    while (g_LineArray.GetSize() < now)
      g_LineArray.Add(new CDrawLine());
    steps[1].offWindow();
    steps[2].onWindow(d);
    EXPECT_TRUE(d.Skips().empty()) << now;
    for (int i = 0; i < now; ++i)
      for (int t = 0; t < 3; ++t) {
        // Only the links both checked in the record and present at the write get values; an added
        // link keeps 0.
        const bool checked = i < kLinks;
        EXPECT_DOUBLE_EQ(Series(i, kMeasureSpeed, kSourcePredict0, 70 + t),
                         checked ? LinkValue(P::kSpeed, i, t) : 0.0)
            << now << " links, link " << i << " step " << t;
        EXPECT_DOUBLE_EQ(Series(i, kMeasureFlow, kSourcePredict0, 70 + t),
                         checked ? LinkValue(P::kFlow, i, t) : 0.0)
            << now << " links, link " << i << " step " << t;
      }
  }
}

// ---------------------------------------------------------------- FARVET and NEARVET ended

TEST_F(Handler, FarvetEndedWritesItsValueAtTheCurrentMinute)
{
  g_CurrentMinute = 345;
  g_ModuleRunning[kModuleFarvet] = true;
  // FARVET's one value is F[1][0]; it is written at the current minute 345 and only the charts
  // repaint.
  ASSERT_EQ(
      Apply(Message(MSG_FARVET_ENDED, {Record(kKindCCACorrection, {{kLinks}}, {{1, 2, 3, 4}, {0.375f}})})),
      0);
  EXPECT_EQ(display.lines, (Lines{{"FARVET ended.", true},
                                  {"Updating display from FARVET.", false},
                                  {"Finished updating display from FARVET.", false}}));
  EXPECT_EQ(display.calls, (std::vector<std::string>{"previews"}));
  EXPECT_FALSE(g_ModuleRunning[kModuleFarvet]);
  EXPECT_DOUBLE_EQ(g_FarvetPerMinute[345], 0.375);

  RecordingDisplay d;
  // Without F[1] the record is skipped with one line, and the value written before stays.
  FetchedMessage missing =
      Message(MSG_FARVET_ENDED, {Record(kKindCCACorrection, {{kLinks}}, {{1, 2, 3, 4}})});
  ASSERT_EQ(ApplyMessage(missing, d), 0);
  EXPECT_EQ(d.Skips(), (std::vector<std::string>{"Skipped CCA_CORRECTION: the record has no F[1] value"}));
  EXPECT_DOUBLE_EQ(g_FarvetPerMinute[345], 0.375);
}

TEST_F(Handler, NearvetEndedWritesTheObservedLinks)
{
  g_CurrentMinute = 500;
  g_ModuleRunning[kModuleNearvet] = true;
  // Links 2 and 4 observed; flows, densities, speeds.
  PlainRecord st = Record(kKindSTLink, {{kLinks}, {2}, {2, 4}}, {{100, 400}, {20, 40}, {50, 45}});
  ASSERT_EQ(Apply(Message(MSG_NEARVET_ENDED,
                          {Record(kKindCCBUpdatedSpeed, {{kLinks}}, {{1, 1, 1, 1}, {0.625f}}), st})),
            0);
  EXPECT_EQ(display.lines, (Lines{{"NEARVET ended.", true},
                                  {"Updating display from NEARVET.", false},
                                  {"Finished updating display from NEARVET.", false}}));
  EXPECT_EQ(display.calls, (std::vector<std::string>{"previews"}));
  EXPECT_FALSE(g_ModuleRunning[kModuleNearvet]);
  EXPECT_DOUBLE_EQ(g_NearvetPerMinute[500], 0.625);
  // Link number 2 is series index 1.
  EXPECT_DOUBLE_EQ(Series(1, kMeasureDensity, kSourceObserved, 500), 20);
  EXPECT_DOUBLE_EQ(Series(1, kMeasureSpeed, kSourceObserved, 500), 50);
  EXPECT_DOUBLE_EQ(Series(1, kMeasureFlow, kSourceObserved, 500), 100);
  EXPECT_DOUBLE_EQ(Series(3, kMeasureDensity, kSourceObserved, 500), 40);
  EXPECT_DOUBLE_EQ(Series(3, kMeasureFlow, kSourceObserved, 500), 400);
  // Link 1 was not observed, so its series keeps the 0 the reset left.
  EXPECT_DOUBLE_EQ(Series(0, kMeasureDensity, kSourceObserved, 500), 0);
}

TEST_F(Handler, NearvetRecordsThatDoNotFit)
{
  const PlainRecord ccb = Record(kKindCCBUpdatedSpeed, {{kLinks}}, {{1}, {0.5f}});
  struct Case
  {
    const char* name;
    PlainRecord st;
    std::vector<std::string> skips;
    double link2Density;  // link 2 (index 1) at the minute
  };
  // Link numbers 0, 5 and -7 fall outside 1 to 4 and are skipped with one line, while link 2 still
  // gets its density 6; a count larger than the link numbers or any value array skips the whole
  // record.
  const Case cases[] = {
      {"link numbers outside the network",
       Record(kKindSTLink, {{kLinks}, {4}, {0, 2, 5, -7}}, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}}),
       {"Skipped GUISTLINKDATA: 3 observed link numbers outside 1 to 4"},
       6},
      {"count beyond the link numbers",
       Record(kKindSTLink, {{kLinks}, {3}, {2, 3}}, {{1, 2, 3}, {5, 6, 7}, {9, 9, 9}}),
       {"Skipped GUISTLINKDATA: 3 observed links, more than its arrays hold"},
       0},
      {"count beyond the speeds",
       Record(kKindSTLink, {{kLinks}, {2}, {2, 3}}, {{1, 2}, {5, 6}, {9}}),
       {"Skipped GUISTLINKDATA: 2 observed links, more than its arrays hold"},
       0},
      {"negative count",
       Record(kKindSTLink, {{kLinks}, {-1}, {}}, {{}, {}, {}}),
       {"Skipped GUISTLINKDATA: -1 observed links, more than its arrays hold"},
       0},
      {"no count",
       Record(kKindSTLink, {{kLinks}}, {}),
       {"Skipped GUISTLINKDATA: the record has no count of observed links"},
       0},
      {"no link numbers",
       Record(kKindSTLink, {{kLinks}, {1}}, {{1}, {2}, {3}}),
       {"Skipped GUISTLINKDATA: 1 observed links, more than its arrays hold"},
       0},
  };
  for (const Case& c : cases) {
    ResetWorld(kLinks);
    g_CurrentMinute = 600;
    RecordingDisplay d;
    FetchedMessage m = Message(MSG_NEARVET_ENDED, {ccb, c.st});
    ASSERT_EQ(ApplyMessage(m, d), 0) << c.name;
    EXPECT_EQ(d.Skips(), c.skips) << c.name;
    // The CCB value is written whatever goes wrong in the observed-link record.
    EXPECT_DOUBLE_EQ(g_NearvetPerMinute[600], 0.5) << c.name;
    EXPECT_DOUBLE_EQ(Series(1, kMeasureDensity, kSourceObserved, 600), c.link2Density) << c.name;
  }
}

// ---------------------------------------------------------------- values that are not finite

// NaN and infinite values of a record are no values: the link (or the
// store) keeps what it held, and each record gives one line, however many
// of its values were not finite.
TEST_F(Prediction, ValuesThatAreNotFiniteAreNoValues)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::string kTail = " that is not finite, taken as no value";

  // NOWSIM at minute 70: link 1's density and queue, one OD cell and the
  // average speed.
  g_LineArray[1]->SetSeries(kMeasureDensity, kSourceEstimate, 70, 7.0);
  g_LineArray[1]->SetSeries(kMeasureQueue, kSourceEstimate, 70, 50.0);
  g_NetStats[kSourceEstimate][70].AvgSpeed = 9.0;
  g_Project.SetODEntry(14, 1, 1, -5.0);
  PlainRecord stat = RTStat(4200);
  stat.F[RStat::kAvgSpeed][0] = nan;
  PlainRecord links = RTLink(kLinks, 2);
  links.F[R::kDensity][1] = nan;
  links.F[R::kQueue][1] = -inf;
  // With 2 zones F[kOD][3] is origin 1, destination 1 (1 * 2 + 1).
  links.F[R::kOD][3] = inf;  // origin 1, destination 1
  ASSERT_EQ(Apply(Message(MSG_NOWSIM_ENDED, {stat, links})), 0);
  // One line per record with its count of values that are not finite: density, queue and the OD
  // cell make 3 in the link record; the statistics record has 1.
  EXPECT_EQ(display.Skips(), (std::vector<std::string>{
                                 "Skipped GUIRTLINKDATA: 3 values that are not finite, taken as no value",
                                 "Skipped GUIRTSTATDATA: 1 value" + kTail}));
  EXPECT_EQ(Series(1, kMeasureDensity, kSourceEstimate, 70), 7.0);
  EXPECT_EQ(Series(1, kMeasureQueue, kSourceEstimate, 70), 50.0);
  EXPECT_EQ(Series(1, kMeasureSpeed, kSourceEstimate, 70), LinkValue(R::kSpeed, 1));
  EXPECT_EQ(Series(2, kMeasureDensity, kSourceEstimate, 70), LinkValue(R::kDensity, 2));
  EXPECT_EQ(g_Project.ODEntry(14, 1, 1), -5.0);
  // The neighbouring cell (1, 0), F[kOD][1], is still written.
  EXPECT_EQ(g_Project.ODEntry(14, 1, 0), 1.0);
  EXPECT_EQ(g_NetStats[kSourceEstimate][70].AvgSpeed, 9.0);
  // The finite statistics are still written, and the minute is still taken.
  EXPECT_EQ(g_NetStats[kSourceEstimate][70].AvgDen, 11.5);
  EXPECT_EQ(display.minutes[IResultDisplay::kEstimationView], 70);

  // FORESIM: link 2's speed at every step of a 3-minute stage, and its
  // copy at the stage's end, keep what they held.
  RecordingDisplay d;
  d.minutes[0] = d.minutes[1] = 70;
  // Minute 73 is seeded too, since it holds the copy of the last step.
  for (int t = 70; t <= 73; ++t)
    g_LineArray[2]->SetSeries(kMeasureSpeed, kSourcePredict0, t, 33.0);
  PlainRecord steps = PredLink(kKindPredLink, 3, kLinks);
  // Link 2's speed is NaN at each of the three steps, at index t * kLinks + 2.
  for (int t = 0; t < 3; ++t)
    steps.F[P::kSpeed][static_cast<std::size_t>(t) * kLinks + 2] = nan;
  FetchedMessage pred = Message(MSG_FORESIM_ENDED, {steps, PredStat(kKindPredStat, 70, 3)});
  ASSERT_EQ(ApplyMessage(pred, d), 0);
  EXPECT_EQ(d.Skips(), (std::vector<std::string>{
                           "Skipped GUIPLINKDATA: 3 values that are not finite, taken as no value"}));
  for (int t = 70; t <= 73; ++t) {
    EXPECT_EQ(Series(2, kMeasureSpeed, kSourcePredict0, t), 33.0) << t;
    // Link 1 is written at every minute, step min(t - 70, 2).
    EXPECT_EQ(Series(1, kMeasureSpeed, kSourcePredict0, t), LinkValue(P::kSpeed, 1, std::min(t - 70, 2)))
        << t;
  }
  // Link 2's other measures are still written.
  EXPECT_EQ(Series(2, kMeasureDensity, kSourcePredict0, 71), LinkValue(P::kDensity, 2, 1));

  // NEARVET: its value and one observed density.
  RecordingDisplay n;
  g_CurrentMinute = 500;
  // The NEARVET value at minute 500 is seeded, so the NaN in the CCB record shows up as the 0.75
  // left in place.
  g_NearvetPerMinute[500] = 0.75;
  FetchedMessage near = Message(
      MSG_NEARVET_ENDED, {Record(kKindCCBUpdatedSpeed, {{kLinks}}, {{1}, {nan}}),
                          Record(kKindSTLink, {{kLinks}, {2}, {2, 4}}, {{100, 400}, {inf, 40}, {50, 45}})});
  ASSERT_EQ(ApplyMessage(near, n), 0);
  EXPECT_EQ(n.Skips(), (std::vector<std::string>{"Skipped CCB_UPDATED_SPEED: 1 value" + kTail,
                                                 "Skipped GUISTLINKDATA: 1 value" + kTail}));
  EXPECT_EQ(g_NearvetPerMinute[500], 0.75);
  // The infinite density of link 2 is not written, so it keeps the 0 left by the reset, while its
  // finite speed 50 is written.
  EXPECT_EQ(Series(1, kMeasureDensity, kSourceObserved, 500), 0.0);
  EXPECT_EQ(Series(1, kMeasureSpeed, kSourceObserved, 500), 50.0);
  EXPECT_EQ(Series(3, kMeasureDensity, kSourceObserved, 500), 40.0);
}

}  // namespace
