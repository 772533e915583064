/*
 * Applies the control panel's button actions to the network views of a ViewSet and records in
 * PanelMarks which buttons end up checked. The display-mode setters set the measure on the
 * estimation view or both prediction views, and for density and speed they also copy the default
 * ramp into a colour table. The layer toggles flip a flag in a fixed subset of views and then copy
 * one view's new state into its box. Every view pointer may be null and is skipped, so a mark read
 * from a missing view keeps its previous value. The file also builds a link's property rows and
 * the launcher's message line.
 */
#include "ControlPanelLogic.h"

#include "CDrawLine.h"
#include "ConsoleState.h"
#include "StringPrintf.h"

namespace {

// Runs fn on each non-null view, in list order, so callers can pass view pointers that may be null
// without checking them.
template <class Fn>
void ForEach(std::initializer_list<NetworkViewModel*> views, Fn fn)
{
  for (NetworkViewModel* v : views)
    if (v)
      fn(*v);
}

// Density and speed colour by the ramp (speed reversed).
bool Ramped(DisplayMeasure mode)
{
  return mode == DisplayMeasure::kDensity || mode == DisplayMeasure::kSpeed;
}

}  // namespace

void SetEstimationDisplayMode(const ViewSet& views, DisplayMeasure mode, PanelMarks& marks)
{
  ForEach({views.estimation}, [&](NetworkViewModel& v) {
    v.m_nDisplayMeasure = mode;
    v.m_bShowVehicles = false;
    v.m_bShowUEPaths = false;
  });
  // Only density and speed refill the shared g_ColorRamp, with speed reversed. Queue, travel time
  // and none leave whatever ramp was copied last.
  if (Ramped(mode))
    CopyDefaultRamp(g_ColorRamp, mode == DisplayMeasure::kSpeed);
  // The current-condition radios have no travel time.
  marks.currentMode = Ramped(mode) || mode == DisplayMeasure::kQueue ? mode : DisplayMeasure::kNone;
}

void SetPredictionDisplayMode(const ViewSet& views, DisplayMeasure mode, PanelMarks& marks)
{
  ForEach({views.prediction0, views.prediction1}, [&](NetworkViewModel& v) {
    v.m_nDisplayMeasure = mode;
    v.m_bShowVehicles = false;
    v.m_bShowUEPaths = false;
  });
  // This second pass clears both path flags in both views. Travel time then turns one flag back on
  // in each view, and every other mode leaves both off. Each view gets the ramp in its own
  // m_PathColors.
  ForEach({views.prediction0, views.prediction1}, [&](NetworkViewModel& v) {
    v.m_bShowPaths0 = false;
    v.m_bShowPaths1 = false;
    if (Ramped(mode))
      CopyDefaultRamp(v.m_PathColors, mode == DisplayMeasure::kSpeed);
  });
  // Unlike currentMode, the prediction mark takes every mode as given, including travel time and
  // none.
  marks.predictionMode = mode;
  if (mode == DisplayMeasure::kTravelTime) {
    if (views.prediction0)
      views.prediction0->m_bShowPaths0 = true;
    if (views.prediction1)
      views.prediction1->m_bShowPaths1 = true;
  }
}

namespace {

// Flips a layer of prediction view 0 and the estimation view; the box shows
// prediction view 0's new state.
void ToggleLayer(const ViewSet& views, bool NetworkViewModel::*layer, bool& box)
{
  // The flag is negated separately in each view, so if the two views differ beforehand they still
  // differ afterwards. For example, ToggleZones passes &NetworkViewModel::m_bShowZones here.
  ForEach({views.prediction0, views.estimation}, [&](NetworkViewModel& v) { v.*layer = !(v.*layer); });
  // With prediction view 0 null, the box keeps its old value even though the estimation view's
  // flag flipped.
  if (views.prediction0)
    box = views.prediction0->*layer;
}

}  // namespace

void ToggleZones(const ViewSet& views, PanelMarks& marks)
{
  ToggleLayer(views, &NetworkViewModel::m_bShowZones, marks.zonesBox);
}

void ToggleBusRoutes(const ViewSet& views, PanelMarks& marks)
{
  ToggleLayer(views, &NetworkViewModel::m_bShowBusRoutes, marks.busRoutesBox);
}

void ToggleSignals(const ViewSet& views, PanelMarks& marks)
{
  // All three views flip, but only the estimation view's state reaches the box. A null estimation
  // view leaves signalsBox unchanged.
  ForEach({views.estimation, views.prediction0, views.prediction1},
          [](NetworkViewModel& v) { v.m_bShowSignals = !v.m_bShowSignals; });
  if (views.estimation)
    marks.signalsBox = views.estimation->m_bShowSignals;
}

// Prediction view 1's layers and the prediction radios are left as they are. Only the
// current-condition kind clears the estimation measure and the vehicle layer, and its UE path flag
// is left untouched.
void ResetDisplayOptions(const ViewSet& views, int viewKind, PanelMarks& marks)
{
  ForEach({views.prediction0, views.estimation}, [](NetworkViewModel& v) {
    v.m_bShowZones = false;
    v.m_bShowBusRoutes = false;
    v.m_bShowSignals = false;
  });
  marks.zonesBox = marks.busRoutesBox = marks.signalsBox = false;
  if (viewKind == kViewCurrentCondition) {
    marks.currentMode = DisplayMeasure::kNone;
    ForEach({views.estimation}, [](NetworkViewModel& v) {
      v.m_nDisplayMeasure = DisplayMeasure::kNone;
      v.m_bShowVehicles = false;
    });
  }
}

// The order must match LinkPropertyRows: names 0 to 6 pair with its fixed values, and names 7 to 9
// pair with Series indices 0 to 2.
const char* const kLinkPropertyNames[kLinkPropertyRows] = {
    "Link ID",
    "From Node",
    "To Node",
    "Type",
    "Numbers of Lanes",
    "Length (mi)",
    "Sat Rate (veh/hr/ln)",
    "Density (veh/mi/ln)",
    "Speed (mi/hr)",
    "Queue (% length)",
};

std::vector<PropertyRow> LinkPropertyRows(const CDrawLine& link, int source, int minute)
{
  // The link ID is m_nIndex + 1, so the first link shows as 1. The length is divided by 5280 for
  // the miles row.
  const std::string values[7] = {
      StringPrintf("%d", link.m_nIndex + 1),  StringPrintf("%d", link.m_nFromNode),
      StringPrintf("%d", link.m_nToNode),     LinkTypeName(link.m_nLinkType),
      StringPrintf("%d", link.m_nLanes),      StringPrintf("%4.2f", link.m_dLength / 5280),
      StringPrintf("%4.2f", link.m_dSatRate),
  };
  std::vector<PropertyRow> rows;
  // After these seven rows, the three measures take names 7 to 9 with Series(m, source, minute)
  // for m = 0, 1, 2. All three show "--" when minute is 0.
  for (int i = 0; i < 7; ++i)
    rows.emplace_back(kLinkPropertyNames[i], values[i]);
  // Density, speed and queue.
  for (int m = 0; m < 3; ++m)
    rows.emplace_back(kLinkPropertyNames[7 + m], minute == 0
                                                     ? std::string("--")
                                                     : StringPrintf("%4.2f", link.Series(m, source, minute)));
  return rows;
}

std::string StartedProgramLine(const std::string& file, const std::string& title, int pid)
{
  // For example, ("a.bat", "A", 42) gives "Started a.bat (A), process 42.".
  return "Started " + file + " (" + title + "), process " + std::to_string(pid) + ".";
}
