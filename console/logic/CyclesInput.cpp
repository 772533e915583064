/*
 * Holds the cycles dialog's field table: each list's group, caption, minute entries, initial
 * index, target m_Cycle slot and governing check box. A CyclesSelection of list indices flows
 * through CyclesInSeconds into seconds, then through CheckCycles' three relations, and finally
 * through CommitCycles into the project and its two files. The tables are function-local statics
 * built on first use, so every caller sees the same entries.
 */
#include "CyclesInput.h"

#include <algorithm>
#include <cstdio>

#include "CProject.h"
#include "FieldReaders.h"
#include "NumericLocale.h"
#include "TextHelpers.h"

namespace {

// "a", "a + step", ... "last" as whole minutes.
std::vector<std::string> MinuteSteps(int first, int step, int last)
{
  // The last value is included only if stepping reaches it exactly. For example, (5, 5, 30) gives
  // "5", "10", ... "30", which is six items.
  std::vector<std::string> v;
  for (int m = first; m <= last; m += step)
    v.push_back(std::to_string(m));
  return v;
}

// "0.5", "1.0", ... "10.0": half minutes formatted "%2.1f".
std::vector<std::string> HalfMinuteSteps()
{
  CNumericLocaleScope c_locale;
  std::vector<std::string> v;
  for (int halves = 1; halves <= 20; ++halves) {
    char buf[16];
    // halves 1 gives "0.5" and halves 20 gives "10.0". The width of 2 never pads, because every
    // text is at least three characters long.
    std::snprintf(buf, sizeof buf, "%2.1f", halves * 0.5);
    v.push_back(buf);
  }
  return v;
}

}  // namespace

const std::array<const char*, 6>& CyclesGroupTitles()
{
  static const std::array<const char*, 6> titles = {
      "State Estimation (NOWSIM)",
      "State Prediction (FORESIM)",
      "OD Estimation (ODE)",
      "OD Prediction (ODP)",
      "Long Term Consistency Checking (FARVET)",
      "Short Term Consistency Checking (NEARVET)",
  };
  return titles;
}

const std::array<CyclesFieldInfo, kCyclesFields>& CyclesFieldTable()
{
  using G = CyclesGovernor;
  // Row order must match the CyclesField enum, because selections and CyclesFieldEnabled index
  // this table by field. The initial entries pass every check: ODE "15", ODP "10" and ODP horizon
  // "45", FORESIM "5" and FORESIM horizon "20". That gives 45 = 3 × 15, 45 ≥ 10 + 20 and 20 ≥ 5 +
  // 15.
  static const std::array<CyclesFieldInfo, kCyclesFields> table = {{
      {0, "Cycle Length", {"0.5", "1"}, 0, kCycleNowsimPeriod, G::None},
      {0, "Assignment Interval", MinuteSteps(5, 5, 30), 0, kCycleOdDeparture, G::None},
      {1, "Cycle Length", MinuteSteps(5, 5, 60), 0, kCycleForesimRoll, G::None},
      {1, "Prediction Horizon", MinuteSteps(5, 5, 60), 3, kCycleForesimStage, G::None},
      {2, "Cycle Length", MinuteSteps(5, 5, 60), 2, kCycleOdeStateLength, G::RunOD},
      {2, "OD Correction Interval", {"0.5", "1", "2", "3", "4", "5"}, 5, kCycleOdObservation, G::RunOD},
      {3, "Cycle Length", MinuteSteps(5, 5, 60), 1, kCycleOdpPeriod, G::RunOD},
      {3, "Prediction Horizon", MinuteSteps(5, 5, 120), 8, kCycleOdpHorizon, G::RunOD},
      {4, "Cycle Length", MinuteSteps(5, 5, 30), 0, kCycleFarvetPeriod, G::RunFarvet},
      {5, "Cycle Length", HalfMinuteSteps(), 0, kCycleNearvetPeriod, G::RunNearvet},
  }};
  return table;
}

CyclesSelection InitialCyclesSelection()
{
  CyclesSelection s;
  // entry has no default initialiser, so this loop is what gives every list its value.
  for (int f = 0; f < kCyclesFields; ++f)
    s.entry[f] = CyclesFieldTable()[f].initial;
  return s;
}

bool CyclesFieldEnabled(CyclesField field, const CyclesSelection& s)
{
  // Lists governed by None are always enabled.
  switch (CyclesFieldTable()[field].governor) {
  case CyclesGovernor::RunOD: return s.runOD;
  case CyclesGovernor::RunFarvet: return s.runFarvet;
  case CyclesGovernor::RunNearvet: return s.runNearvet;
  case CyclesGovernor::None: break;
  }
  return true;
}

int MinutesTextToSeconds(const std::string& text)
{
  // For example, "0.5" gives 30 seconds and "10.0" gives 600.
  return fields::TruncateToInt(ParseRealC(text.c_str()) * 60.0);
}

std::array<int, kCycleEntries> CyclesInSeconds(const CyclesSelection& s)
{
  std::array<int, kCycleEntries> cycle = {};
  for (int f = 0; f < kCyclesFields; ++f) {
    const CyclesFieldInfo& info = CyclesFieldTable()[f];
    const int i = s.entry[f];
    // An index of -1 or one past the list leaves that slot 0, and so does any m_Cycle slot that no
    // field names.
    if (i >= 0 && i < static_cast<int>(info.entries.size()))
      cycle[info.cycle] = MinutesTextToSeconds(info.entries[i]);
  }
  return cycle;
}

std::optional<std::string> CheckCycles(const std::array<int, kCycleEntries>& c)
{
  // Compared wide: the sums of two settings must not overflow.
  const long long odeCycle = c[kCycleOdeStateLength];
  const long long odpHorizon = c[kCycleOdpHorizon];
  const long long odpCycle = c[kCycleOdpPeriod];
  const long long foresimHorizon = c[kCycleForesimStage];
  const long long foresimCycle = c[kCycleForesimRoll];
  // Exact equality is required. For example, an ODE cycle of 900 s needs an ODP horizon of exactly
  // 2700 s.
  if (odpHorizon != 3 * odeCycle)
    return std::string(
        "The OD prediction horizon should be 3 times of OD estimation cycle in the current implementation.");
  if (odpHorizon < odpCycle + foresimHorizon)
    return std::string("The OD prediction horizon should be greater than or equal to OD prediction cycle + "
                       "FORESIM horizon, \nso as to ensure the OD demand prediction is always available for "
                       "FORESIM.");
  if (foresimHorizon < foresimCycle + odeCycle)
    return std::string(
        "The FORESIM prediction horizon should be greater than or equal to FORESIM cycle + ODE "
        "cycle, \nso as to ensure the link proportions from FORESIM are always available for ODE.");
  return std::nullopt;
}

std::optional<CyclesRefusal> CommitCycles(CProject& project, const CyclesSelection& s)
{
  const std::array<int, kCycleEntries> cycle = CyclesInSeconds(s);
  // A failed check returns before the project is touched.
  if (std::optional<std::string> failed = CheckCycles(cycle))
    return CyclesRefusal{*failed, MessageKind::kWarning};
  std::copy(cycle.begin(), cycle.end(), project.m_Cycle);
  project.m_nRunOD = s.runOD ? 1 : 0;
  project.m_nRunNearvet = s.runNearvet ? 1 : 0;
  project.m_nRunFarvet = s.runFarvet ? 1 : 0;
  project.m_nRunForesim1 = s.runForesim1 ? 1 : 0;
  // Both files are tried: each one that cannot be written is named.
  std::string failures;
  // Calls WriteScheduler, then WriteModules, through member pointers. A failure in the first does
  // not skip the second, and the failure texts are joined with newlines.
  for (bool (CProject::*write)(std::string*) : {&CProject::WriteScheduler, &CProject::WriteModules}) {
    std::string failure;
    if (!(project.*write)(&failure))
      failures += (failures.empty() ? "" : "\n") + failure;
  }
  // By this point the project already holds the new cycles and flags, even when a write failed.
  if (!failures.empty())
    return CyclesRefusal{failures, MessageKind::kError};
  return std::nullopt;
}
