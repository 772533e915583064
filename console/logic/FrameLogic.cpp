/*
 * Makes the main frame's decisions as plain functions: the chart window moves in 60-minute steps
 * kept within 0 and 1440, splitter sizes follow the layout or flag, and Plots cycles through
 * create, show and hide. ApplyFrameCommand changes the chart globals, the views' minutes, the
 * clock records or the bring-up state, and returns what to repaint.
 */
#include "FrameLogic.h"

#include "Commands.h"
#include "NetworkViewModel.h"
#include "ResultStores.h"

bool AdvanceChartWindow(int& start, int& end)
{
  // Only the end is checked: 1320..1380 becomes 1380..1440, after which the window no longer
  // moves.
  if (end >= 1440)
    return false;
  start += 60;
  end += 60;
  return true;
}

bool BringBackChartWindow(int& start, int& end)
{
  // A start of 60 moves to 0; a start of 30 does not move.
  if (start < 60)
    return false;
  start -= 60;
  end -= 60;
  return true;
}

PaneSizes PredictionLayoutSizes(int layout, int h)
{
  switch (layout) {
  case 0: return {h, 0};
  case 1: return {0, h};
  // Layout 2 and any other value give row 0 a third: h 900 gives 300, and row 1 takes the rest.
  default: return {h / 3, 0};
  }
}

int NextPredictionLayout(int layout)
{
  // Cycles 0, 1, 2, 0; an unknown layout goes to 0.
  return layout == 0 ? 1 : layout == 1 ? 2 : 0;
}

PaneSizes OutputViewSizes(bool optionSet, int h)
{
  if (optionSet)
    return {h, 0};
  // h 600 gives 450 and 40.
  return {static_cast<int>(h * 7.5 / 10), h / 15};
}

PaneSizes ComponentViewSizes(bool optionSet, int w)
{
  // w is divided first: w 810 gives 101, then 656 after truncating 656.5.
  if (optionSet)
    return {static_cast<int>((w / 8) * 6.5), w / 8};
  return {w, 0};
}

PlotsStep PlotsAction(bool sheetHasWindow, bool& sheetHidden)
{
  if (!sheetHasWindow) {
    sheetHidden = false;
    return PlotsStep::Create;
  }
  if (sheetHidden) {
    sheetHidden = false;
    return PlotsStep::Show;
  }
  sheetHidden = true;
  return PlotsStep::Hide;
}

std::optional<FrameRepaint> ApplyFrameCommand(int id, IBringUpActions& bringUp, const ViewSet& views,
                                              int startMinute)
{
  FrameRepaint repaint;
  switch (id) {
  case kCmdAdvanceClock:
  case kCmdBringBackClock: {
    // Works on copies and stores back only when the window moved; otherwise an all-false repaint
    // is returned.
    int start = g_ChartWindowStart, end = g_ChartWindowEnd;
    if (id == kCmdAdvanceClock ? AdvanceChartWindow(start, end) : BringBackChartWindow(start, end)) {
      g_ChartWindowStart = start;
      g_ChartWindowEnd = end;
      repaint.clockView = true;
    }
    return repaint;
  }
  case kCmdPauseSimulation:
    bringUp.PauseSimulation();
    repaint.networkViews = true;
    return repaint;
  case kCmdRewindSimulation:
    // Missing views are skipped.
    for (NetworkViewModel* v : {views.prediction0, views.prediction1})
      if (v)
        v->m_nMinute = 0;
    g_EstimationClock = ClockRecord{};
    g_PredictionClock = ClockRecord{};
    repaint.networkViews = true;
    repaint.clockView = true;
    return repaint;
  case kCmdShowRTData:
    if (views.estimation) {
      views.estimation->m_nMinute = startMinute;
      repaint.estimationView = true;
    }
    return repaint;
  default: return std::nullopt;
  }
}
