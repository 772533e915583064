// Base of the information charts: a plain child widget that fills its
// client area black, sets white text on a transparent background and the
// chart font, and paints what its DrawChart builds.
//
// The charts read the result stores, the per-link series and the OD table
// without a lock. The message handler writes the stores, the OD table and
// the clocks on the GUI thread, between paints, and a record's per-link
// values on the thread that fetched it: an estimation's minute before the
// views and the clocks move to it, a prediction's stage while the stage is
// shown whole from its record (ShowSeriesStage, LinkSeries.h), so a paint
// sees a new minute and a new stage whole. A minute a chart shows already
// (the same minute reported again, or an earlier one) is written while it
// is shown, and so are NEARVET's observed values, at the minute shown:
// meanwhile a paint may show a link's new value of one measure beside its
// old value of another (a new observed density beside the old speed).
#pragma once

#include <QWidget>
#include <memory>

#include "ChartGeometry.h"
#include "InfoSheetHooks.h"

class QPainter;

// Paints a chart picture in its order: lines and curves with their pens,
// bars filled and outlined, texts at their top-left corners.
void PaintChartPicture(QPainter& painter, const ChartPicture& picture);

class CChartWnd : public QWidget
{
  Q_OBJECT
public:
  CChartWnd(std::shared_ptr<const InfoSheetHooks> hooks, QWidget* parent);

protected:
  // Builds the chart for the client rectangle (from the page's controls
  // and the stores) and paints it.
  virtual void DrawChart(QPainter& painter, const ScreenRect& client) = 0;
  void paintEvent(QPaintEvent* event) override;

  std::shared_ptr<const InfoSheetHooks> m_hooks;
};
