/*
 * Builds the two export texts of the network views and writes one to a file. Both builders format
 * while a CNumericLocaleScope is held. The window picks the file and calls WriteExportFile with
 * the text.
 */
#include "ViewExports.h"

#include <algorithm>

#include "CDrawLine.h"
#include "CProject.h"
#include "FileText.h"
#include "NumericLocale.h"
#include "StringPrintf.h"

namespace {

// The zone pair whose demand the OD export lists.
constexpr int kExportOrigin = 52;
constexpr int kExportDestination = 40;

}  // namespace

std::string LinkPerformanceText(const CDrawLine& link, int chartWindowEnd, const ClockRecord& prediction)
{
  CNumericLocaleScope c_locale;
  std::string out = StringPrintf("Link %d ->%d  %d mins\n", link.m_nFromNode, link.m_nToNode, chartWindowEnd);
  out += "Time(min)  OBS              NOW-SIM             FORE-SIM\n";
  // The last row is the smaller of the window end and the series' last minute, so a long window
  // never reads past the store. For example, a window end of 30 gives rows for minutes 1 to 30.
  const int last = std::min<int>(prediction.nWindowEnd, kStoreMinutes - 1);
  for (int t = 1; t <= last; ++t) {
    const double obs = link.Series(kMeasureDensity, kSourceObserved, t);
    const double est = link.Series(kMeasureDensity, kSourceEstimate, t);
    // Only minutes after the window start get the fourth column; a start of 20 gives three columns
    // up to minute 20 and four from minute 21.
    if (t > prediction.nWindowStart)
      out += StringPrintf("%10d%15.2f%15.2f%15.2f\n", t, obs, est,
                          link.Series(kMeasureDensity, kSourcePredict0, t));
    else
      out += StringPrintf("%10d%15.2f%15.2f\n", t, obs, est);
  }
  return out;
}

std::string ODDemandText(const CProject& project, const ClockRecord& prediction)
{
  CNumericLocaleScope c_locale;
  std::string out;
  // Minutes step by 5 and t / 5 is the slot; a window end of 12 gives t = 0, 5 and 10, so slots 0,
  // 1 and 2. The loop also stops once the slot reaches kODSlots.
  for (int t = 0; t <= prediction.nWindowEnd && t / 5 < kODSlots; t += 5)
    out += StringPrintf("%10d%15.2f\n", t / 5, project.ODEntry(t / 5, kExportOrigin, kExportDestination));
  return out;
}

bool WriteExportFile(const std::string& path, const std::string& text, std::string& error)
{
  std::string reason;
  if (ReplaceFileText(path, text, &reason))
    return true;
  // error is written only on failure; on success it keeps whatever it held before.
  error = CannotWriteMessage(path, reason);
  return false;
}
