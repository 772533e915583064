// The chart windows of the information pages and the module status window.
// Each builds its chart's input from its page's controls and the stores
// (SetupScale) and paints the geometry of ChartGeometry.h (DrawChart).
// The page that hosts a chart creates and owns it.
#pragma once

#include "ChartWnd.h"

class CPageODTable;
class CPageTDLink;
class CPageNetworkPerformance;
class CPageConsistencyChecking;

// The shape of every chart window below: the page it reads its controls
// from (its parent), the chart's input built from them and the stores
// (SetupScale), and the chart that Build makes of that input, painted.
template <class Page, class Input, ChartPicture (*Build)(const Input&)>
class CPageChartWnd : public CChartWnd
{
public:
  CPageChartWnd(Page* page, std::shared_ptr<const InfoSheetHooks> hooks)
      : CChartWnd(std::move(hooks), page), m_pPage(page)
  {}
  virtual Input SetupScale(const ScreenRect& client) const = 0;

protected:
  void DrawChart(QPainter& painter, const ScreenRect& client) override
  {
    PaintChartPicture(painter, Build(SetupScale(client)));
  }

  Page* m_pPage;
};

// One link's density, speed or queue from the estimation, the observation
// and the two prediction instances; always drawn.
class CInfoPreviewWndLink : public CPageChartWnd<CPageTDLink, LinkChartInput, BuildLinkChart>
{
  Q_OBJECT
public:
  using CPageChartWnd::CPageChartWnd;
  // 1 density, 2 speed, 3 queue.
  void SetMeasure(int measure) { m_nMeasure = measure; }
  int Measure() const { return m_nMeasure; }
  LinkChartInput SetupScale(const ScreenRect& client) const override;

protected:
  void DrawChart(QPainter& painter, const ScreenRect& client) override;

private:
  int m_nMeasure = kLinkDensity;
};

// A network statistic of the estimation.
class CInfoPreviewWndPerformance
    : public CPageChartWnd<CPageNetworkPerformance, PerformanceChartInput, BuildPerformanceChart>
{
  Q_OBJECT
public:
  using CPageChartWnd::CPageChartWnd;
  PerformanceChartInput SetupScale(const ScreenRect& client) const override;
};

// The OD demand of one origin-destination pair per five-minute slot.
class CInfoPreviewWndOD : public CPageChartWnd<CPageODTable, ODChartInput, BuildODChart>
{
  Q_OBJECT
public:
  using CPageChartWnd::CPageChartWnd;
  ODChartInput SetupScale(const ScreenRect& client) const override;
};

// The long-term or short-term consistency-checking values.
class CInfoPreviewWndCstCheck
    : public CPageChartWnd<CPageConsistencyChecking, ConsistencyChartInput, BuildConsistencyChart>
{
  Q_OBJECT
public:
  using CPageChartWnd::CPageChartWnd;
  ConsistencyChartInput SetupScale(const ScreenRect& client) const override;
};

// Minute by minute, when each of seven modules started a cycle (from the
// stores alone: nothing of its page is read).
class CStatusPreviewWnd : public CPageChartWnd<QWidget, StatusChartInput, BuildStatusChart>
{
  Q_OBJECT
public:
  using CPageChartWnd::CPageChartWnd;
  StatusChartInput SetupScale(const ScreenRect& client) const override;
};
