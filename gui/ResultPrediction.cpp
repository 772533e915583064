// A FORESIM or FORESIM1 end: the paths, the statistics and the stage
// decided on the window thread, the stage shown whole from its record while
// its steps go into the series off it, then the rows shown again.
#include "ResultUpdate.h"
#include "StringPrintf.h"

#include <algorithm>
#include <cmath>

#include "CDrawLine.h"
#include "LinkSeries.h"
#include "ResultApply.h"
#include "ResultStores.h"
#include "qelm_record_layout.h"

namespace result_apply {

using qelm_layout::PredLink;
using qelm_layout::PredStat;

namespace {

// A real truncated to an int; false when it is not finite or beyond int.
bool Truncate(float v, int& out)
{
  const double d = v;
  if (!std::isfinite(d) || d <= -2147483649.0 || d >= 2147483648.0)
    return false;
  out = static_cast<int>(d);
  return true;
}

// Why the steps of a GUIPLINKDATA record do not fit, or "". blocks and
// links: the record's step count and the values per step its arrays were
// found to fit.
std::string PredLinkProblem(const PlainRecord& r, const char* name, int& blocks, int& links)
{
  std::int32_t b = 0, size = 0;
  if (!First(r.L, PredLink::kSteps, b) || !First(r.L, PredLink::kLinks, size))
    return StringPrintf("%s: the record lacks its step count or its values per step", name);
  if (b < 0 || size != LinkCount())
    return StringPrintf("%s: %d steps of %d values, %d links in the network", name, b, size, LinkCount());
  if (!ArraysOfSize(r.F, PredLink::kFArrays,
                    static_cast<std::uint64_t>(b) * static_cast<std::uint64_t>(size)))
    return StringPrintf("%s: F[0] to F[3] do not hold %d x %d values each", name, b, size);
  blocks = b;
  links = size;
  return "";
}

// The record names of a prediction instance.
struct PredictionNames
{
  const char* link;
  const char* stat;
};

PredictionNames NamesOf(int instance)
{
  return instance == 0 ? PredictionNames{"GUIPLINKDATA", "GUIPSTATDATA"}
                       : PredictionNames{"GUIPLINKDATA_1", "GUIPSTATDATA_1"};
}

// The instance's paths: the list is emptied, then takes what the file gave.
void TakePredictedPaths(FetchedMessage& msg, int instance, IResultDisplay& d)
{
  {
    LockedPathLists lists = g_PredictedPaths.Lock();
    CTypedObArray<CPath>& list = lists.List(instance);
    list.RemoveAll();
    if (msg.paths)
      while (CPath* p = msg.paths->Detach(0))
        list.Add(p);
  }
  if (msg.paths) {
    if (msg.pathResult.status != PathFileStatus::kRead)
      Shown(d, kPathFileErrorText);
    d.InvalidatePredictionView(instance);
  }
}

// The values of a GUIPSTATDATA record.
struct PredictionStats
{
  bool ok = false;  // numcars and the five values are there
  std::int32_t numcars = 0;
  float avgDen = 0, avgSpeed = 0, avgStop = 0, stageStart = 0, stageLength = 0;
};

PredictionStats ReadPredictionStats(const PlainRecord* stat, const char* name, IResultDisplay& d)
{
  PredictionStats s;
  s.ok = stat && First(stat->L, PredStat::kNumCars, s.numcars) &&
         First(stat->F, PredStat::kAvgDensity, s.avgDen) && First(stat->F, PredStat::kAvgSpeed, s.avgSpeed) &&
         First(stat->F, PredStat::kAvgStops, s.avgStop) &&
         First(stat->F, PredStat::kStageStart, s.stageStart) &&
         First(stat->F, PredStat::kStageLength, s.stageLength);
  if (!s.ok)
    Skipped(d, StringPrintf("%s: the record lacks numcars or one of its five values", name));
  return s;
}

// The stage at the current minute m: its minutes S .. S + L - 1 and the
// copy at S + L must lie in the per-minute stores (a start of a day or
// more is the current minute). False, with a line, when it does not fit.
bool PredictionStage(const PredictionStats& s, int m, const char* name, IResultDisplay& d, int& S, int& L)
{
  if (!s.ok)
    return false;
  bool fits = Truncate(s.stageStart, S) && Truncate(s.stageLength, L);
  if (fits && S >= kMinutesPerDay)
    S = m;
  if (!fits || S < 0 || S >= kSeriesMinutes || L < 0 || L > kSeriesMinutes - S) {
    Skipped(d, StringPrintf("%s: stage start %g and length %g do not fit the stores", name, s.stageStart,
                            s.stageLength));
    return false;
  }
  return true;
}

// The hourly roll of the chart window by a first-instance stage.
void RollChartWindowByStage(int m, int S)
{
  int start = g_ChartWindowStart.load(), end = g_ChartWindowEnd.load();
  int rolled = g_ChartWindowRolledStage.load();
  RollChartWindow(m, S, start, end, rolled);
  g_ChartWindowStart = start;
  g_ChartWindowEnd = end;
  g_ChartWindowRolledStage = rolled;
}

// Why the steps of the link record cannot go into the series, or "".
std::string PredictionLinkProblem(const PlainRecord* links, const char* name, bool stageOk, int L,
                                  int& checkedLinks)
{
  if (!links)
    return std::string(name) + ": no record";
  int blocks = 0;
  std::string problem = PredLinkProblem(*links, name, blocks, checkedLinks);
  if (problem.empty() && stageOk && L > blocks)
    problem = StringPrintf("%s: stage of %d minutes, %d steps in the record", name, L, blocks);
  return problem;
}

int SourceOf(const PredictionPlan& plan)
{
  return plan.instance == 0 ? kSourcePredict0 : kSourcePredict1;
}

// The stage of a checked link record as the series take it: the record's
// arrays in the series' measure order (density, speed, queue, flow), a step
// of `links` values, the message kept with them.
std::shared_ptr<const SeriesStage> StageOf(const std::shared_ptr<FetchedMessage>& msg,
                                           const PlainRecord& record, int S, int L, int links)
{
  const std::vector<RecordArray<float>>& F = record.F;
  auto stage = std::make_shared<SeriesStage>();
  stage->firstMinute = S;
  stage->steps = L;
  stage->links = links;
  stage->values[kMeasureDensity] = F[PredLink::kDensity].data();
  stage->values[kMeasureSpeed] = F[PredLink::kSpeed].data();
  stage->values[kMeasureQueue] = F[PredLink::kQueue].data();
  stage->values[kMeasureFlow] = F[PredLink::kFlow].data();
  stage->keep = msg;
  return stage;
}

}  // namespace

// On the window thread: the lines, the paths, the running flag and the
// statistics; decides the stage and where its steps go.
void BeginPrediction(const std::shared_ptr<FetchedMessage>& message, PredictionPlan& plan, IResultDisplay& d)
{
  FetchedMessage& msg = *message;
  const int instance = plan.instance;
  const bool first = instance == 0;
  const PredictionNames names = NamesOf(instance);
  Shown(d, first ? "FORESIM simulation ended." : "FORESIM_1 simulation ended.");
  FileLine(d, first ? "Updating display from FORESIM." : "Updating display from FORESIM_1.");
  TakePredictedPaths(msg, instance, d);

  const PlainRecord* links = Find(msg, first ? kKindPredLink : kKindPredLink1);
  const PredictionStats stats =
      ReadPredictionStats(Find(msg, first ? kKindPredStat : kKindPredStat1), names.stat, d);

  g_ModuleRunning[first ? kModuleForesim : kModuleForesim1] = false;
  const int m = d.ViewMinute(IResultDisplay::kEstimationView);
  g_CurrentMinute = m;
  if (m >= kPredictionLeadFromMinute && m == d.ViewMinute(IResultDisplay::kPredictionView0))
    g_PredictionOffset = kPredictionLeadMinutes;

  int S = 0, L = 0;
  const bool stageOk = PredictionStage(stats, m, names.stat, d, S, L);
  if (stats.ok && IsStoreMinute(m))
    SetNetStats(first ? kSourcePredict0 : kSourcePredict1, m, stats.numcars, stats.avgStop, stats.avgDen,
                stats.avgSpeed, d, names.stat);

  int checkedLinks = 0;
  const std::string linkProblem = PredictionLinkProblem(links, names.link, stageOk, L, checkedLinks);
  if (!linkProblem.empty())
    Skipped(d, linkProblem);
  plan.m = m;
  plan.stageOk = stageOk;
  plan.S = S;
  plan.L = L;
  if (linkProblem.empty() && stageOk && L > 0)
    plan.stage = StageOf(message, *links, S, L, checkedLinks);
}

// On the window thread, before the link values are written: the new run
// shown whole from its record at the stage's minutes while the rows there
// are written, the clock's stage window and minute, the chart window, then
// the repaints. A paint between the steps shows the new run at the stage's
// minutes, never some links of it and some of the run before; a value of
// the record that is not finite shows what the row holds there, before the
// rows are written and after. Minutes outside the stage show the rows,
// which this message does not write.
void ShowPrediction(const PredictionPlan& plan, IResultDisplay& d)
{
  if (plan.stage)
    ShowSeriesStage(SourceOf(plan), plan.stage);
  if (plan.stageOk) {
    g_PredictionClock.nWindowStart = plan.S;
    g_PredictionClock.nWindowEnd = plan.S + plan.L;
  }
  g_PredictionClock.nMinute = d.ViewMinute(IResultDisplay::kPredictionView0);
  if (plan.instance == 0 && plan.stageOk)
    RollChartWindowByStage(plan.m, plan.S);
  d.InvalidateViews();
  d.RefreshPreviews();
}

// Off the window thread, while the stage is shown: per link, the stage's
// steps of the four measures and the copy of the last one at S + L (a copy
// past the stores is not written).
void WritePredictionLinks(PredictionPlan& plan)
{
  if (!plan.stage)
    return;
  const SeriesStage& stage = *plan.stage;
  // A step holds the checked count of values; a network changed since is
  // written only as far as both go.
  const std::size_t size = static_cast<std::size_t>(stage.links);
  const int n = std::min(stage.links, LinkCount());
  for (int i = 0; i < n; ++i)
    if (CDrawLine* link = g_LineArray.GetAt(i)) {
      const float* const values[kSeriesMeasures] = {stage.values[0] + i, stage.values[1] + i,
                                                    stage.values[2] + i, stage.values[3] + i};
      plan.notFinite +=
          link->m_dSeries.SetRecordRun(SourceOf(plan), stage.firstMinute, values, size, stage.steps, true);
    }
}

// On the window thread, once the rows hold the stage: the rows shown again
// (the same values), and the last lines.
void FinishPrediction(const PredictionPlan& plan, IResultDisplay& d)
{
  if (plan.stage)
    ShowSeriesStage(SourceOf(plan), nullptr);
  NotFinite(d, NamesOf(plan.instance).link, plan.notFinite);
  FileLine(d, plan.instance == 0 ? "Finished updating display from FORESIM."
                                 : "Finished updating display from FORESIM1.");
}

}  // namespace result_apply

void RollChartWindow(int m, int s, int& windowStart, int& windowEnd, int& lastRolledStage)
{
  if (m < kFirstStageMinute || (s - kFirstStageMinute) % kMinutesPerHour != 0 || s == lastRolledStage)
    return;
  lastRolledStage = s;
  if (m > kFirstStageMinute) {
    if (windowStart == kChartLastWindowStart && windowEnd == kMinutesPerDay) {
      windowStart = kChartMidnightWindowStart;
      windowEnd = kChartMidnightWindowEnd;
    } else {
      windowStart += kMinutesPerHour;
      windowEnd += kMinutesPerHour;
    }
  }
  if (m == kFirstStageMinute && windowStart == kChartMidnightWindowStart &&
      windowEnd == kChartMidnightWindowEnd) {
    windowStart = 0;
    windowEnd = kChartWindowMinutes;
  }
}
