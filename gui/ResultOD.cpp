// The OD matrix of a NOWSIM end's GUIRTLINKDATA record: its check, and
// the matrix into the OD table's slot of the record's minute.
#include "ResultUpdate.h"
#include "StringPrintf.h"

#include <cmath>

#include "CProject.h"
#include "ResultApply.h"
#include "qelm_record_layout.h"

namespace result_apply {

using qelm_layout::RTLink;

// Why the OD part of a GUIRTLINKDATA record does not fit, or "".
std::string ODProblem(const PlainRecord& r, int& zones)
{
  std::int32_t z = 0;
  if (!First(r.L, RTLink::kZones, z))
    return "GUIRTLINKDATA OD matrix: the record has no zone count";
  if (z < 0 || z > kMaxZones)
    return StringPrintf("GUIRTLINKDATA OD matrix: zone count %d outside 0 to %d", z, kMaxZones);
  const std::size_t cells = static_cast<std::size_t>(z) * static_cast<std::size_t>(z);
  if (r.F.size() <= RTLink::kOD || r.F[RTLink::kOD].size() < cells)
    return StringPrintf("GUIRTLINKDATA OD matrix: F[4] holds fewer than %d x %d values", z, z);
  zones = z;
  return "";
}

// On the window thread: the OD matrix of a GUIRTLINKDATA record at minute m
// into the OD table's slot of m, when it fits (problem is ""); the values
// that are not finite are counted into notFinite.
void ApplyODMatrix(const PlainRecord& links, const std::string& problem, int zones, int m, IResultDisplay& d,
                   int& notFinite)
{
  if (!problem.empty()) {
    Skipped(d, problem);
    return;
  }
  g_Project.SetODSize(zones);
  const int slot = m / kODSlotMinutes;
  const RecordArray<float>& od = links.F[RTLink::kOD];
  for (int i = 0; i < zones; ++i)
    for (int j = 0; j < zones; ++j) {
      const float v = od[static_cast<std::size_t>(j) * zones + i];
      if (std::isfinite(v))
        g_Project.SetODEntry(slot, i, j, v);
      else
        ++notFinite;
    }
}

}  // namespace result_apply
