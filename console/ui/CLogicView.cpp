/*
 * A network view widget. It takes one of three global slots by the next free role, sends mouse
 * events to the current draw tool, and paints from a cached image that is re-rendered only when
 * dirty or resized. The three registered views render together on the GUI thread in
 * RenderOutOfDateViews, under the predicted-paths lock. The scroll bars do not scroll the content:
 * line actions move the network transform, and the thumbs are forced to positions computed from
 * the model. The free functions at the top reach the views through the global pointers, and the
 * selection methods repaint every view when the shared selection changes.
 */
#include "CLogicView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <optional>

#include "ConsoleState.h"
#include "ConsoleWindows.h"
#include "ResultStores.h"
#include "ViewCommands.h"
#include "ViewOverlay.h"
#include "ViewSelection.h"

// Each pointer is set by the constructor of the view that takes that role and reset by its
// destructor; null means no such view exists.
CLogicView* g_pEstimationView = nullptr;
CLogicView* g_pPredictionView0 = nullptr;
CLogicView* g_pPredictionView1 = nullptr;

ViewSet CurrentViews()
{
  // Only existing views get a model pointer; the others stay as ViewSet's default.
  ViewSet views;
  if (g_pEstimationView)
    views.estimation = &g_pEstimationView->Model();
  if (g_pPredictionView0)
    views.prediction0 = &g_pPredictionView0->Model();
  if (g_pPredictionView1)
    views.prediction1 = &g_pPredictionView1->Model();
  return views;
}

void InvalidatePredictionViews()
{
  for (CLogicView* v : {g_pPredictionView0, g_pPredictionView1})
    if (v)
      v->Invalidate();
}

void InvalidatePredictionView(int instance)
{
  // Any instance other than 0 means prediction view 1.
  if (CLogicView* v = instance == 0 ? g_pPredictionView0 : g_pPredictionView1)
    v->Invalidate();
}

void InvalidateNetworkViews()
{
  InvalidatePredictionViews();
  if (g_pEstimationView)
    g_pEstimationView->Invalidate();
}

bool SelectEstimationLink(CDrawLine* link)
{
  // With no estimation view, nothing is selected and the result is false.
  if (!g_pEstimationView)
    return false;
  g_pEstimationView->SelectLink(link);
  return true;
}

namespace {

// The role of the next view by the views that exist; a fourth view shows
// the current condition but takes no window pointer.
std::optional<ViewRole> NextRole()
{
  return NextViewRole(g_pEstimationView, g_pPredictionView0, g_pPredictionView1);
}

// The mouse tool of the current tool mode, or null.
CDrawTool* CurrentTool()
{
  return CDrawTool::FindTool(g_nToolMode);
}

// The key flags a tool takes: the left button with a press or a double
// click, the shift and control keys as they are held.
unsigned KeyFlags(Qt::KeyboardModifiers keys, bool leftButton)
{
  // Release and move pass false, so only a press or a double click carries kKeyLButton.
  unsigned flags = 0;
  if (leftButton)
    flags |= kKeyLButton;
  if (keys & Qt::ShiftModifier)
    flags |= kKeyShift;
  if (keys & Qt::ControlModifier)
    flags |= kKeyControl;
  return flags;
}

ScreenPoint ToolPoint(const QMouseEvent* event)
{
  // The fractional position is rounded to whole pixels.
  const QPoint p = event->position().toPoint();
  return {p.x(), p.y()};
}

const char* ViewName(int kind)
{
  switch (kind) {
  case kViewPrediction0: return "State Prediction (0)";
  case kViewPrediction1: return "State Prediction (1)";
  // Any other kind, the fourth view's included, is named for the current condition.
  default: return "Current Condition";
  }
}

}  // namespace

CLogicView::CLogicView(QWidget* parent)
    : QAbstractScrollArea(parent), m_model(NextRole().value_or(ViewRole{}))
{
  // NextRole is asked again with the globals unchanged, so it gives the same answer as for the
  // model. A view with no role keeps a default ViewRole and takes no slot.
  if (NextRole()) {
    if (m_model.Kind() == kViewCurrentCondition)
      g_pEstimationView = this;
    else if (m_model.Kind() == kViewPrediction0)
      g_pPredictionView0 = this;
    else
      g_pPredictionView1 = this;
  }
  ResetClocks(m_model);
  setObjectName(QString("view%1").arg(m_model.Kind()));
  setAccessibleName(ViewName(m_model.Kind()));
  setFocusPolicy(Qt::ClickFocus);
  setFrameShape(QFrame::NoFrame);
  // paintEvent covers the viewport with the cached image, so no background is erased beforehand.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  // Mouse tracking delivers moves with no button held, so tools also see hover moves.
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    // Both bars keep a fixed range; their thumbs are placed by KeepScrollThumbs, not by the
    // content.
    bar->setRange(0, kScrollRangeMax);
    bar->setValue(0);
    // A value set without an action (the bar's "Scroll here") is taken back.
    connect(bar, &QScrollBar::valueChanged, this, [this] { KeepScrollThumbs(); });
  }
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(Qt::Horizontal, action); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(Qt::Vertical, action); });
  // The overlay is a child of the viewport and is resized with it in viewportEvent.
  m_overlay = new CViewOverlay(viewport());
}

CLogicView::~CLogicView()
{
  // Only the slot that points at this view is cleared.
  for (CLogicView** p : {&g_pEstimationView, &g_pPredictionView0, &g_pPredictionView1})
    if (*p == this)
      *p = nullptr;
}

void CLogicView::Invalidate()
{
  // The cache is re-rendered at the next paint, not here.
  m_bDirty = true;
  viewport()->update();
}

LogicalMapping CLogicView::Mapping() const
{
  return {static_cast<double>(logicalDpiX()), static_cast<double>(logicalDpiY())};
}

WorldPoint CLogicView::DeviceToWorld(QPointF device) const
{
  // static_cast truncates toward zero, so device x 3.7 becomes 3.
  return ::DeviceToWorld(*this, ScreenPoint{static_cast<int>(device.x()), static_cast<int>(device.y())});
}

int CLogicView::ClientWidthLogical() const
{
  return static_cast<int>(Mapping().DeviceToLogicalX(viewport()->width()));
}

int CLogicView::ClientHeightLogical() const
{
  return static_cast<int>(Mapping().DeviceToLogicalY(viewport()->height()));
}

void CLogicView::SetRubberBand(const RubberBand& band)
{
  m_overlay->SetBand(band);
}

const RubberBand& CLogicView::CurrentRubberBand() const
{
  return m_overlay->Band();
}

void CLogicView::PaintTo(QPainter& painter, QSize deviceSize, const LogicalMapping& mapping,
                         bool printing) const
{
  PaintNetworkView(painter, m_model, ViewPaintContext::Current(deviceSize, mapping, printing));
}

bool CLogicView::NeedsRender() const
{
  // A resize also forces a render, because the cache no longer fits the viewport.
  return m_bDirty || m_cache.size() != viewport()->size();
}

void CLogicView::RenderIfNeeded()
{
  // Registered views render first as one batch. If this view is one of them, NeedsRender is false
  // afterwards and the rest is skipped.
  RenderOutOfDateViews();
  if (!NeedsRender())
    return;
  // A view that is not one of the three (it takes no role) draws alone.
  if (m_cache.size() != viewport()->size())
    m_cache = QImage(viewport()->size(), QImage::Format_RGB32);
  LockedPathLists paths = g_PredictedPaths.Lock();
  // An empty viewport gives a null image, which is not drawn into but still counts as rendered.
  if (!m_cache.isNull())
    RenderNetworkView(m_cache, m_model, ViewPaintContext::Current(m_cache.size(), Mapping()), paths,
                      m_renderer);
  m_bDirty = false;
}

void CLogicView::RenderOutOfDateViews()
{
  // The prediction views' titles show prediction view 0's minute.
  if (g_pPredictionView0)
    g_PredictionClock.nMinute = g_pPredictionView0->Model().m_nMinute;
  // Widgets are read here, on the GUI thread; the workers only draw into
  // the views' images.
  std::vector<ViewRenderJob> jobs;
  // Each view is marked clean and its image sized before its job is queued. A view with an empty
  // viewport is marked clean with no job.
  for (CLogicView* v : {g_pEstimationView, g_pPredictionView0, g_pPredictionView1}) {
    if (!v || !v->NeedsRender())
      continue;
    const QSize size = v->viewport()->size();
    if (v->m_cache.size() != size)
      v->m_cache = QImage(size, QImage::Format_RGB32);
    v->m_bDirty = false;
    if (!size.isEmpty())
      jobs.push_back(
          {&v->m_cache, &v->m_model, ViewPaintContext::Current(size, v->Mapping()), &v->m_renderer});
  }
  if (jobs.empty())
    return;
  // The path lists stay locked for the whole batch of renders.
  LockedPathLists paths = g_PredictedPaths.Lock();
  RenderNetworkViews(jobs, paths);
}

bool CLogicView::viewportEvent(QEvent* event)
{
  // The overlay follows the viewport's size.
  if (event->type() == QEvent::Resize)
    m_overlay->setGeometry(viewport()->rect());
  // The paint fills the whole area: nothing is erased before it.
  return QAbstractScrollArea::viewportEvent(event);
}

void CLogicView::paintEvent(QPaintEvent*)
{
  UpdateFrameTitle();
  RenderIfNeeded();
  QPainter painter(viewport());
  painter.drawImage(0, 0, m_cache);
}

void CLogicView::UpdateFrameTitle()
{
  // The title is set only when it differs from g_AppTitle.
  if (QWidget* frame = window(); frame && frame->windowTitle() != QString::fromStdString(g_AppTitle))
    frame->setWindowTitle(QString::fromStdString(g_AppTitle));
}

void CLogicView::mousePressEvent(QMouseEvent* event)
{
  // Any press activates this view before a tool sees it.
  emit activated(this);
  if (event->button() == Qt::LeftButton) {
    if (CDrawTool* tool = CurrentTool())
      tool->OnLButtonDown(*this, KeyFlags(event->modifiers(), true), ToolPoint(event));
    // The view repaints after a left press even with no tool.
    Invalidate();
  } else if (event->button() == Qt::RightButton) {
    // A right press only repaints; the right release pops a view.
    Invalidate();
  }
}

void CLogicView::mouseDoubleClickEvent(QMouseEvent* event)
{
  // Double clicks of other buttons are ignored.
  if (event->button() != Qt::LeftButton)
    return;
  if (CDrawTool* tool = CurrentTool())
    tool->OnLButtonDblClk(*this, KeyFlags(event->modifiers(), true), ToolPoint(event));
  Invalidate();
}

void CLogicView::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton) {
    if (CDrawTool* tool = CurrentTool())
      tool->OnLButtonUp(*this, KeyFlags(event->modifiers(), false), ToolPoint(event));
    Invalidate();
  } else if (event->button() == Qt::RightButton) {
    PopView();
  }
  // Frame commands are updated after a release of any button.
  UpdateFrameCommands();
}

void CLogicView::mouseMoveEvent(QMouseEvent* event)
{
  // Moves do not invalidate the view; a tool that changes anything must do so itself.
  if (CDrawTool* tool = CurrentTool())
    tool->OnMouseMove(*this, KeyFlags(event->modifiers(), false), ToolPoint(event));
}

void CLogicView::focusInEvent(QFocusEvent* event)
{
  QAbstractScrollArea::focusInEvent(event);
  emit activated(this);
}

void CLogicView::keyPressEvent(QKeyEvent* event)
{
  // The arrow and page keys do not scroll the view: the scroll area's own
  // key handling is left out.
  QWidget::keyPressEvent(event);
}

void CLogicView::scrollContentsBy(int, int)
{
  // The scroll bars only count lines; OnScrollAction moves the network.
}

void CLogicView::OnScrollAction(Qt::Orientation orientation, int action)
{
  // Only the line requests move the network; every request leaves the
  // thumbs where the rule puts them, not where the bar would take them.
  std::optional<ScrollLine> line;
  // Page steps, drags and slider moves set no line, so they only snap the thumbs back.
  if (action == QAbstractSlider::SliderSingleStepSub)
    line = orientation == Qt::Horizontal ? ScrollLine::Left : ScrollLine::Up;
  else if (action == QAbstractSlider::SliderSingleStepAdd)
    line = orientation == Qt::Horizontal ? ScrollLine::Right : ScrollLine::Down;
  if (line) {
    // ScrollByLine updates the transform and both scroll counters of the model in place.
    ScrollByLine(m_model.m_transform, *line, m_model.m_nHScrollPos, m_model.m_nVScrollPos);
    Invalidate();
  }
  KeepScrollThumbs();
}

void CLogicView::KeepScrollThumbs()
{
  // Both thumbs come from the vertical counter alone. Setting a thumb emits valueChanged, which
  // calls this again; the second call sets the same positions, and it stops there.
  const ScrollThumbs thumbs = ScrollThumbPositions(m_model.m_nVScrollPos);
  horizontalScrollBar()->setSliderPosition(thumbs.horizontal);
  verticalScrollBar()->setSliderPosition(thumbs.vertical);
}

void CLogicView::PopView()
{
  // The view repaints only when something was popped.
  if (m_model.PopView())
    Invalidate();
}

void CLogicView::SelectNode(CDrawNode* node)
{
  // The selection is shared by all views, so a change repaints all three.
  if (::SelectNode(node))
    InvalidateNetworkViews();
}

void CLogicView::SelectLink(CDrawLine* link)
{
  if (::SelectLink(link))
    InvalidateNetworkViews();
}

void CLogicView::SelectCCTV(CDrawCCTV* camera)
{
  if (::SelectCCTV(camera))
    InvalidateNetworkViews();
}

// Clearing the selection repaints nothing by itself.
void CLogicView::ClearSelection()
{
  ::ClearSelection();
}

void CLogicView::DeselectNode(CDrawNode* node)
{
  if (::DeselectNode(node))
    InvalidateNetworkViews();
}

void CLogicView::DeselectLink(CDrawLine* link)
{
  if (::DeselectLink(link))
    InvalidateNetworkViews();
}

void CLogicView::OnSpecifyOrigin()
{
  // This view's kind has its layers and measure reset before the origin is taken.
  ResetPanelDisplayOptions(Kind());
  {
    // The lock is released at the end of the block, before the views are invalidated.
    LockedPathLists paths = g_PredictedPaths.Lock();
    ::SpecifyOrigin(paths);
  }
  InvalidateNetworkViews();
}

void CLogicView::OnSpecifyDestination()
{
  bool valid = false;
  {
    LockedPathLists paths = g_PredictedPaths.Lock();
    // The destination is checked against the current minute. An invalid pair shows a message, but
    // the views repaint either way.
    valid = ::SpecifyDestination(paths, g_CurrentMinute);
  }
  if (!valid)
    ShowFrameMessage(kInvalidODPairText);
  InvalidateNetworkViews();
}
