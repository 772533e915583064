/*
 * Builds the layout records a network view paints over its network: the title band, the density or
 * speed legend and the predicted-path legend, all in logical units. The window derives a reference
 * height from the client height, turns it into a legend top with LegendTop, and passes that same
 * top to MakeLegend and MakePathLegend, so the two legends share one baseline.
 */
#include "ViewDecorations.h"

#include "NetworkDrawing.h"
#include "PredictedPaths.h"
#include "StringPrintf.h"
#include "ViewTransform.h"

TitleBand MakeTitleBand(int viewKind, int clientWidthLogical, const ClockRecord& estimation,
                        const ClockRecord& prediction)
{
  // The band starts at the client's top-left corner and is 100 units wider than the client area.
  return {{0, 0, clientWidthLogical + 100, kTitleHeight}, ViewTitleText(viewKind, estimation, prediction)};
}

int LegendReferenceHeight(int clientHeightLogical)
{
  return clientHeightLogical - kLegendFontHeight;
}

int LegendTop(int referenceHeight)
{
  // Ten units above the path legend's sample line, so the t + 10 that MakePathLegend adds puts its
  // lines back on that line.
  return PathLegendLineY(referenceHeight, kTitleHeight) - 10;
}

std::optional<Legend> MakeLegend(DisplayMeasure displayMeasure, const ColorRef ramp[5], int t)
{
  if (displayMeasure != DisplayMeasure::kDensity && displayMeasure != DisplayMeasure::kSpeed)
    return std::nullopt;
  Legend legend;
  // t + 10 - 24 puts the caption at t - 14, above the boxes that start at t + 2.
  legend.caption = {displayMeasure == DisplayMeasure::kDensity ? "Density:" : "Speed:", {30, t + 10 - 24}};
  for (int i = 0; i < 5; ++i) {
    const int x = 30 + 47 * i;
    legend.boxes[i] = {{x, t + 2, x + 37, t + 12}, ramp[i]};
    // Each label starts a little left of its box, 6 units for "0" and 15 for the wider ones; for
    // example, i = 2 gives a box at x 124 to 161 and "30" at x 109.
    legend.labels[i] = {std::to_string(15 * i), {x - (i == 0 ? 6 : 15), t + 14}};
  }
  // 30 + 235 - 20 = 245, which lies inside the last box (x 218 to 255), near its right end.
  legend.labels[5] = {">75", {30 + 47 * 5 - 20, t + 14}};
  return legend;
}

std::vector<PathLegendEntry> MakePathLegend(const CTypedObArray<CPath>& list, const ColorRef pathColors[5],
                                            int t)
{
  std::vector<PathLegendEntry> out;
  int i = 0;
  for (const auto& path : list) {
    // Entries are 70 units apart; each has a 50-unit sample line, with its travel time starting 10
    // units left of the line.
    const int x = 30 + 70 * i;
    const PenSpec pen = PathPen(*path, PathClassColor(path->m_nClass, false, pathColors));
    out.push_back(
        {{x, t + 10}, {x + 50, t + 10}, pen, {StringPrintf("%2.2f", path->m_dTravelTime), {x - 10, t + 14}}});
    ++i;
  }
  return out;
}
