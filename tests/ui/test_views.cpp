// The network views after Load Data: the title band's colour, the links in
// their pens at probed pixels, the legend, the views' repaint with a new
// measure, their cached picture, the scroll bars and keys, and printing on
// white paper.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CComponentView.h"
#include "CDrawLine.h"
#include "CLogicView.h"
#include "ConsoleWindows.h"
#include "GlobalArrays.h"
#include "SmallFileSystem.h"
#include "UiFixtures.h"
#include "ViewPrinter.h"
#include "ViewProbe.h"

using uitest::Console;
using uitest::DeviceOf;
using uitest::GeneratedRunDir;
using uitest::Pixel;

namespace {

// Whether a pixel of the colour lies within 1 px of p.
bool ColourNear(const QImage& image, QPoint p, QRgb colour)
{
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint q = p + QPoint(dx, dy);
      if (image.rect().contains(q) && Pixel(image, q.x(), q.y()) == colour)
        return true;
    }
  return false;
}

// The middle of the first segment of the first link fully inside the view.
QPoint SomeLinkPixel(const CLogicView& view)
{
  const QRect inside = QRect(QPoint(0, 0), view.viewport()->size()).adjusted(4, 40, -4, -60);
  for (const auto& link : g_LineArray) {
    if (link->PointCount() < 2)
      continue;
    const WorldPoint a = link->m_pPoints[0], b = link->m_pPoints[1];
    const QPoint mid = DeviceOf(view, {(a.x + b.x) / 2, (a.y + b.y) / 2});
    if (inside.contains(mid) && (DeviceOf(view, a) - DeviceOf(view, b)).manhattanLength() > 8)
      return mid;
  }
  return {-1, -1};
}

constexpr QRgb kTitleBand = 0x8080FF;  // 0xFF8080 as RGB
constexpr QRgb kGreen = 0x00FF00;
constexpr QRgb kGrey = 0x808080;

TEST(Views, BeforeLoadDataOnlyBackgroundTitleAndNoNetwork)
{
  GeneratedRunDir run;
  Console console;
  for (CLogicView* v : {g_pEstimationView, g_pPredictionView0, g_pPredictionView1}) {
    const QImage image = v->viewport()->grab().toImage();
    EXPECT_EQ(Pixel(image, 5, 3), kTitleBand);
    EXPECT_EQ(Pixel(image, image.width() / 2, image.height() / 2), 0x000000u);
  }
}

TEST(Views, AfterLoadDataEachViewShowsItsTitleAndTheNetwork)
{
  GeneratedRunDir run;
  Console console;
  console.Frame().ExecuteCommand(kCmdLoadData);
  ASSERT_TRUE(g_bDataLoaded);
  for (CLogicView* v : {g_pEstimationView, g_pPredictionView0, g_pPredictionView1}) {
    SCOPED_TRACE(v->accessibleName().toStdString());
    const QImage image = v->viewport()->grab().toImage();
    EXPECT_EQ(Pixel(image, 5, 3), kTitleBand);
    const QPoint p = SomeLinkPixel(*v);
    ASSERT_GE(p.x(), 0);
    // Density 0 at minute 0: every link in the ramp's first colour.
    EXPECT_TRUE(ColourNear(image, p, kGreen)) << p.x() << "," << p.y();
  }
  // With no measure the links are grey.
  g_pPredictionView0->Model().m_nDisplayMeasure = DisplayMeasure::kNone;
  g_pPredictionView0->Invalidate();
  const QImage plain = g_pPredictionView0->viewport()->grab().toImage();
  EXPECT_TRUE(ColourNear(plain, SomeLinkPixel(*g_pPredictionView0), kGrey));
}

TEST(Views, SpeedTurnsTheLegendRedFirstInEveryView)
{
  GeneratedRunDir run;
  Console console;
  console.Frame().ExecuteCommand(kCmdLoadData);
  auto firstBox = [](CLogicView* v) {
    const QImage image = v->viewport()->grab().toImage();
    const LogicalMapping m = v->Mapping();
    const int clientH = static_cast<int>(m.DeviceToLogicalY(image.height()));
    const int t = clientH - 30;  // legend top, see ViewDecorations
    return Pixel(image, static_cast<int>(m.LogicalToDeviceX(45)),
                 static_cast<int>(m.LogicalToDeviceY(t + 7)));
  };
  for (CLogicView* v : {g_pEstimationView, g_pPredictionView0, g_pPredictionView1})
    EXPECT_EQ(firstBox(v), kGreen);
  g_pComponentView->SetEstimationDisplayMode(DisplayMeasure::kSpeed);
  for (CLogicView* v : {g_pEstimationView, g_pPredictionView0, g_pPredictionView1})
    EXPECT_EQ(firstBox(v), 0xFF0000u) << v->accessibleName().toStdString();
  g_pComponentView->SetPredictionDisplayMode(
      DisplayMeasure::kSpeed);  // the prediction views leave the legend
  EXPECT_EQ(firstBox(g_pPredictionView0), 0xFF0000u);
  g_pComponentView->SetEstimationDisplayMode(DisplayMeasure::kDensity);
}

TEST(Views, APaintBlitsTheCachedPictureUntilItIsInvalidated)
{
  GeneratedRunDir run;
  Console console;
  console.Frame().ExecuteCommand(kCmdLoadData);
  CLogicView* v = g_pEstimationView;
  v->RenderIfNeeded();
  const qint64 key = v->CachedImage().cacheKey();
  v->viewport()->repaint();
  EXPECT_EQ(v->CachedImage().cacheKey(), key);  // blitted, not drawn again
  v->Invalidate();
  v->RenderIfNeeded();
  EXPECT_NE(v->CachedImage().cacheKey(), key);
}

TEST(Views, ZoomAndPreviousView)
{
  GeneratedRunDir run;
  Console console;
  CMainFrame& f = console.Frame();
  f.ExecuteCommand(kCmdLoadData);
  const ViewState start = g_pEstimationView->Model().m_transform.State();
  f.ToolbarAction(kCmdZoomInStep)->trigger();
  EXPECT_DOUBLE_EQ(g_pEstimationView->Model().m_transform.State().scaleX, 1.2);
  f.ToolbarAction(kCmdZoomOut)->trigger();
  f.ToolbarAction(kCmdPreviousView)->trigger();
  EXPECT_DOUBLE_EQ(g_pEstimationView->Model().m_transform.State().scaleX, 1.2);
  f.ToolbarAction(kCmdSameViewForPrediction)->trigger();
  EXPECT_EQ(g_pPredictionView1->Model().m_transform.State(), g_pEstimationView->Model().m_transform.State());
  f.ToolbarAction(kCmdPreviousView)->trigger();
  EXPECT_EQ(g_pEstimationView->Model().m_transform.State(), start);
  f.ToolbarAction(kCmdPan)->trigger();
  EXPECT_EQ(g_nToolMode, kToolPan);
  EXPECT_TRUE(f.ToolbarAction(kCmdPan)->isChecked());
  EXPECT_FALSE(f.ToolbarAction(kCmdZoomIn)->isChecked());
  EXPECT_FALSE(f.ToolbarAction(kCmdNodeSelection)->isEnabled());  // only with the zoom box or the selector
  f.ToolbarAction(kCmdZoomIn)->trigger();
}

// The middle of a part of a scroll bar (an arrow, the trough on either
// side of the thumb) as the bar's style lays it out now.
QPoint PartOf(QScrollBar* bar, QStyle::SubControl part)
{
  // What the layout reads: the bar's rectangle and orientation, its range,
  // the thumb's position and length (the page step).
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  if (bar->orientation() == Qt::Horizontal)
    opt.state |= QStyle::State_Horizontal;
  opt.sliderPosition = bar->sliderPosition();
  opt.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

TEST(Views, ScrollBarsMoveTheNetworkByLinesAndTheKeysDoNothing)
{
  GeneratedRunDir run;
  Console console;
  console.Frame().ExecuteCommand(kCmdLoadData);
  CLogicView* v = g_pEstimationView;
  QScrollBar* h = v->horizontalScrollBar();
  QScrollBar* vert = v->verticalScrollBar();
  const ViewTransform& t = v->Model().m_transform;
  const ViewState start = t.State();
  auto click = [](QScrollBar* bar, QStyle::SubControl part) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, part));
  };

  // A trough click below or right of the thumb does nothing, and the thumb
  // stays.
  click(vert, QStyle::SC_ScrollBarAddPage);
  click(h, QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(t.State(), start);
  EXPECT_EQ(vert->value(), 0);
  EXPECT_EQ(h->value(), 0);

  // Lines: the network moves 42 units a line; the vertical thumb follows
  // the vertical counter, the horizontal thumb stays at 0.
  for (int i = 0; i < 3; ++i)
    click(vert, QStyle::SC_ScrollBarAddLine);
  click(h, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(t.State().offsetY, start.offsetY - 3 * 42);
  EXPECT_EQ(t.State().offsetX, start.offsetX - 42);
  EXPECT_EQ(v->Model().m_nVScrollPos, 3);
  EXPECT_EQ(v->Model().m_nHScrollPos, 1);
  EXPECT_EQ(vert->value(), 3);
  EXPECT_EQ(h->value(), 0);
  // A trough click above the thumb leaves it at the counter.
  click(vert, QStyle::SC_ScrollBarSubPage);
  EXPECT_EQ(vert->value(), 3);
  // Five lines up: the counter goes below 0, the thumb stops at the top.
  for (int i = 0; i < 5; ++i)
    click(vert, QStyle::SC_ScrollBarSubLine);
  EXPECT_EQ(v->Model().m_nVScrollPos, -2);
  EXPECT_EQ(vert->value(), 0);
  EXPECT_EQ(t.State().offsetY, start.offsetY + 2 * 42);

  // The focused view does nothing with the arrow and page keys.
  v->setFocus();
  const ViewState before = t.State();
  for (Qt::Key key :
       {Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Left, Qt::Key_PageUp}) {
    QTest::keyClick(v, key);
    EXPECT_EQ(t.State(), before) << key;
    EXPECT_EQ(v->Model().m_nVScrollPos, -2) << key;
    EXPECT_EQ(v->Model().m_nHScrollPos, 1) << key;
    EXPECT_EQ(vert->value(), 0) << key;
    EXPECT_EQ(h->value(), 0) << key;
  }
}

// A print over an earlier PDF with no room left: the print fails and the
// earlier file stays whole.
class PrintOnAFullDisk : public SmallFileSystemTest
{};

TEST_F(PrintOnAFullDisk, AnEarlierPrintStaysWhole)
{
  if (Outside())
    return;
  GeneratedRunDir run;
  Console console;
  console.Frame().ExecuteCommand(kCmdLoadData);
  const std::string target = Path("view.pdf");
  std::ofstream(target) << "the earlier print\n";
  FillUp();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(target));
  EXPECT_FALSE(PrintView(*g_pEstimationView, printer));
  std::stringstream kept;
  kept << std::ifstream(target).rdbuf();
  EXPECT_EQ(kept.str(), "the earlier print\n");
  EXPECT_EQ(printer.outputFileName(), QString::fromStdString(target));
  FreeUp();
}

TEST(Views, PrintingOnWhitePaperWithBlackPens)
{
  GeneratedRunDir run;
  Console console;
  console.Frame().ExecuteCommand(kCmdLoadData);
  CLogicView* v = g_pEstimationView;
  v->Model().m_nDisplayMeasure = DisplayMeasure::kNone;  // links not coloured by a measure
  QImage paper(800, 600, QImage::Format_RGB32);
  {
    QPainter p(&paper);
    v->PaintTo(p, paper.size(), LogicalMapping{96, 96}, true);
  }
  EXPECT_EQ(Pixel(paper, 790, 590), 0xFFFFFFu);                  // paper, not the screen's black
  EXPECT_TRUE(ColourNear(paper, SomeLinkPixel(*v), 0x000000u));  // the 2-wide print pen

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName("view.pdf");
  EXPECT_TRUE(PrintView(*v, printer));
  EXPECT_GT(std::filesystem::file_size("view.pdf"), 1000u);
}

}  // namespace
