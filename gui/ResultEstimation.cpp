// A NOWSIM end: its records checked, the link values at the record's
// minute, then the clocks, the views' minutes and the statistics.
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

using qelm_layout::RTLink;
using qelm_layout::RTStat;

namespace {

// Why the per-link part of a GUIRTLINKDATA record does not fit, or "".
// checked: the link count its arrays were found to fit.
std::string RTLinkProblem(const PlainRecord& r, int& checked)
{
  std::int32_t links = 0;
  if (!First(r.L, RTLink::kLinks, links))
    return "GUIRTLINKDATA link values: the record has no link count";
  if (links != LinkCount())
    return StringPrintf("GUIRTLINKDATA link values: %d links in the record, %d in the network", links,
                        LinkCount());
  if (!ArraysOfSize(r.F, RTLink::kFlow + 1, static_cast<std::uint64_t>(links)))
    return StringPrintf("GUIRTLINKDATA link values: F[0] to F[3] do not hold %d values each", links);
  checked = links;
  return "";
}

}  // namespace

EstimationChecks CheckEstimation(const FetchedMessage& msg)
{
  EstimationChecks c;
  const PlainRecord* stat = Find(msg, kKindRTStat);
  c.statOk = stat && First(stat->L, RTStat::kNumCars, c.numcars) &&
             First(stat->F, RTStat::kAvgDensity, c.avgDen) && First(stat->F, RTStat::kAvgSpeed, c.avgSpeed) &&
             First(stat->F, RTStat::kAvgStops, c.avgStop) && First(stat->F, RTStat::kTimeNow, c.timeNow);
  c.minuteOk = c.statOk && MinuteOfTime(c.timeNow, c.m);
  c.links = Find(msg, kKindRTLink);
  c.linkProblem = c.links ? RTLinkProblem(*c.links, c.checkedLinks) : "GUIRTLINKDATA: no record";
  if (c.links)
    c.odProblem = ODProblem(*c.links, c.zones);
  return c;
}

// Off the window thread: the link values at the record's minute, before
// the views move to it (a minute shown already is written while shown).
void WriteEstimationLinks(EstimationChecks& c)
{
  if (!c.minuteOk || !c.linkProblem.empty())
    return;
  const std::vector<RecordArray<float>>& F = c.links->F;
  // The arrays hold the checked count: a network changed since is written
  // only as far as both go.
  const int n = std::min(c.checkedLinks, LinkCount());
  for (int i = 0; i < n; ++i)
    if (CDrawLine* link = g_LineArray.GetAt(i)) {
      const float* const values[kSeriesMeasures] = {
          F[RTLink::kDensity].data() + i, F[RTLink::kSpeed].data() + i, F[RTLink::kQueue].data() + i,
          F[RTLink::kFlow].data() + i};
      c.linkNotFinite += link->m_dSeries.SetRecordRun(kSourceEstimate, c.m, values, 0, 1, false);
    }
}

// On the window thread, after the link values: the rest of the update.
void ApplyEstimation(const EstimationChecks& c, IResultDisplay& d)
{
  Shown(d, "NOWSIM simulation ended.");
  FileLine(d, "Updating display from NOWSIM.");
  if (!c.statOk) {
    Skipped(d, "GUIRTSTATDATA: the record lacks numcars or one of its four values; NOWSIM results not shown");
    return;
  }
  if (!c.minuteOk) {
    Skipped(d, StringPrintf("GUIRTSTATDATA: time_now %g is not a time; NOWSIM results not shown", c.timeNow));
    return;
  }
  const int m = c.m;
  g_CurrentMinute = m;
  d.SetViewMinute(IResultDisplay::kEstimationView, m);

  if (!c.linkProblem.empty())
    Skipped(d, c.linkProblem);
  int linksNotFinite = c.linkNotFinite;
  if (c.links)
    ApplyODMatrix(*c.links, c.odProblem, c.zones, m, d, linksNotFinite);
  NotFinite(d, "GUIRTLINKDATA", linksNotFinite);

  g_EstimationClock.nMinute = m;
  g_EstimationClock.nSecond = 0;
  g_EstimationClock.dMinute = m;
  g_PredictionClock.nSecond = 0;
  if (m > kFirstStageMinute)
    g_PredictionOffset = ClampPredictionOffset(g_PredictionOffset.load(), m, g_PredictionClock.nWindowStart,
                                               g_PredictionClock.nWindowEnd);
  const int predicted = m + g_PredictionOffset.load();
  g_PredictionClock.dMinute = predicted;
  d.SetViewMinute(IResultDisplay::kPredictionView0, predicted);
  d.SetViewMinute(IResultDisplay::kPredictionView1, predicted);

  SetNetStats(kSourceEstimate, m, c.numcars, c.avgStop, c.avgDen, c.avgSpeed, d, "GUIRTSTATDATA");

  Shown(d, StringPrintf("NOWSIM Time: %d", m));
  g_ModuleRunning[kModuleNowsim] = false;
  d.InvalidateViews();
  d.RefreshPreviews();
  FileLine(d, "Finished updating display from NOWSIM");
}

}  // namespace result_apply

bool MinuteOfTime(float timeNowSeconds, int& minute)
{
  if (!std::isfinite(timeNowSeconds) || timeNowSeconds < 0.0f || timeNowSeconds >= kTimeNowLimitSeconds)
    return false;
  const float minutes = timeNowSeconds / static_cast<float>(kSecondsPerMinute);
  // Truncated first, then wrapped; fmod keeps a time beyond int exact.
  minute = static_cast<int>(
      std::fmod(std::floor(static_cast<double>(minutes)), static_cast<double>(kMinutesPerDay)));
  return true;
}

int ClampPredictionOffset(int offset, int m, int windowStart, int windowEnd)
{
  if (offset > windowEnd - m)
    offset = windowEnd - m;
  if (offset < windowStart - m)
    offset = windowStart - m;
  return offset;
}
