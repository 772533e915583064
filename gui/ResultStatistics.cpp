// The network statistics of the estimation and the predictions, and the
// ends of the consistency checks: FARVET's value, NEARVET's value and the
// observed links it names.
#include "ResultUpdate.h"
#include "StringPrintf.h"

#include <cmath>

#include "CDrawLine.h"
#include "LinkSeries.h"
#include "ResultApply.h"
#include "ResultStores.h"
#include "qelm_record_layout.h"

namespace result_apply {

using qelm_layout::Consistency;
using qelm_layout::STLink;

namespace {

// Stores a statistics value unless it is no value.
void SetStat(double& field, float value, int& notFinite)
{
  if (std::isfinite(value))
    field = value;
  else
    ++notFinite;
}

// The consistency value of a CCA_CORRECTION or CCB_UPDATED_SPEED record
// (F[1][0]) into a per-minute store at the current minute.
void ApplyConsistencyValue(const FetchedMessage& msg, IResultDisplay& d, int kind, double* perMinute)
{
  const PlainRecord* r = Find(msg, kind);
  float value = 0;
  if (!r || !First(r->F, Consistency::kValue, value)) {
    Skipped(d, ResultKindName(kind) + ": the record has no F[1] value");
    return;
  }
  if (!std::isfinite(value)) {
    NotFinite(d, ResultKindName(kind), 1);
    return;
  }
  const int minute = g_CurrentMinute.load();
  if (IsStoreMinute(minute))
    perMinute[minute] = value;
}

}  // namespace

// A statistics record at [source][m]: numcars and those of the three
// values that are finite.
void SetNetStats(int source, int m, std::int32_t numcars, float avgStop, float avgDen, float avgSpeed,
                 IResultDisplay& d, const char* record)
{
  NetStatRecord& stats = g_NetStats[source][m];
  int notFinite = 0;
  stats.numcars = numcars;
  SetStat(stats.AvgStop, avgStop, notFinite);
  SetStat(stats.AvgDen, avgDen, notFinite);
  SetStat(stats.AvgSpeed, avgSpeed, notFinite);
  NotFinite(d, record, notFinite);
}

// ---- FARVET and NEARVET ended -------------------------------------------------

void ApplyFarvet(const FetchedMessage& msg, IResultDisplay& d)
{
  Shown(d, "FARVET ended.");
  FileLine(d, "Updating display from FARVET.");
  g_ModuleRunning[kModuleFarvet] = false;
  ApplyConsistencyValue(msg, d, kKindCCACorrection, g_FarvetPerMinute);
  d.RefreshPreviews();
  FileLine(d, "Finished updating display from FARVET.");
}

// On the window thread: the lines, the running flag, the consistency value
// and the checks of the observed links.
void BeginNearvet(const FetchedMessage& msg, ObservedPlan& plan, IResultDisplay& d)
{
  Shown(d, "NEARVET ended.");
  FileLine(d, "Updating display from NEARVET.");
  g_ModuleRunning[kModuleNearvet] = false;
  ApplyConsistencyValue(msg, d, kKindCCBUpdatedSpeed, g_NearvetPerMinute);

  const PlainRecord* r = Find(msg, kKindSTLink);
  std::int32_t n = 0;
  if (!r || !First(r->L, STLink::kObserved, n)) {
    Skipped(d, "GUISTLINKDATA: the record has no count of observed links");
    return;
  }
  const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (n < 0 || r->L.size() < STLink::kLArrays || r->L[STLink::kLinkNumbers].size() < count ||
      r->F.size() < STLink::kFArrays || r->F[STLink::kFlow].size() < count ||
      r->F[STLink::kDensity].size() < count || r->F[STLink::kSpeed].size() < count) {
    Skipped(d, StringPrintf("GUISTLINKDATA: %d observed links, more than its arrays hold", n));
    return;
  }
  plan.minute = g_CurrentMinute.load();
  if (!IsStoreMinute(plan.minute))
    return;
  plan.record = r;
  plan.count = count;
}

// Off the window thread: density, speed and flow of each observed link at
// the current minute (the queue of the observation source is not written).
void WriteObservedLinks(ObservedPlan& plan)
{
  const PlainRecord* r = plan.record;
  if (!r)
    return;
  const int links = LinkCount();
  for (std::size_t j = 0; j < plan.count; ++j) {
    const std::int32_t id = r->L[STLink::kLinkNumbers][j];
    CDrawLine* link = id >= 1 && id <= links ? g_LineArray.GetAt(id - 1) : nullptr;
    if (!link) {
      ++plan.outside;
      continue;
    }
    const float* const values[kSeriesMeasures] = {r->F[STLink::kDensity].data() + j,
                                                  r->F[STLink::kSpeed].data() + j, nullptr,
                                                  r->F[STLink::kFlow].data() + j};
    plan.notFinite += link->m_dSeries.SetRecordRun(kSourceObserved, plan.minute, values, 0, 1, false);
  }
}

// On the window thread, after the link values.
void FinishNearvet(const ObservedPlan& plan, IResultDisplay& d)
{
  if (plan.outside > 0)
    Skipped(d, StringPrintf("GUISTLINKDATA: %d observed link numbers outside 1 to %d", plan.outside,
                            LinkCount()));
  NotFinite(d, "GUISTLINKDATA", plan.notFinite);
  d.RefreshPreviews();
  FileLine(d, "Finished updating display from NEARVET.");
}

}  // namespace result_apply
