/*
 * Implements the network views' mouse tools and their helpers: rubber-band geometry,
 * device-to-world conversion, camera-address screening and the node status text. The four tool
 * objects below are file-scope statics that add themselves to g_ToolList when constructed, and
 * CDrawTool::FindTool looks them up by id. Most overrides do their own work and also call the base
 * handler, which captures the mouse on a press, releases it on a release or double click, and
 * records g_DownFlags, g_DownPoint and g_LastPoint. The tools reach the rest of the console only
 * through g_ToolHooks, each call passing through Call.
 */
#include "DrawTool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "CDrawLine.h"
#include "ConsoleState.h"
#include "DocumentLogic.h"
#include "GlobalArrays.h"
#include "PredictedPaths.h"
#include "ResultStores.h"
#include "StringPrintf.h"
#include "ViewDecorations.h"
#include "ViewSelection.h"

// The list comes first: the tools below append themselves to it as they
// are constructed, and it outlives them.
std::vector<CDrawTool*> g_ToolList;
unsigned g_DownFlags = 0;
ScreenPoint g_DownPoint;
ScreenPoint g_LastPoint;
ToolHooks g_ToolHooks;

namespace {

// One instance per tool mode; FindTool returns the first match, so a second instance with the same
// id would never be found.
CDisplayTool g_DisplayTool;
CMovePictTool g_MovePictTool;
CSelectTool g_SelectTool;
CODPointTool g_ODPointTool;

// A box must be wider and higher than this (world units) to zoom.
constexpr double kMinZoomBox = 3.0;
// The status text names a node this close to the mouse (world units).
constexpr double kStatusNodeDistance = 15.0;
// The arrow's head: stroke length and half-angle (pi written as 3.14159).
constexpr double kArrowHead = 14.0;
constexpr double kPi = 3.14159;

// Invokes a std::function only when it holds a target, so an unset hook does nothing instead of
// throwing std::bad_function_call.
template <class Hook, class... Args>
void Call(const Hook& hook, Args&&... args)
{
  if (hook)
    hook(std::forward<Args>(args)...);
}

void RepaintViews()
{
  Call(g_ToolHooks.repaintViews);
}

}  // namespace

// ---- rubber bands -----------------------------------------------------------

ScreenRect FocusRect(ScreenPoint from, ScreenPoint to)
{
  // Orders the corners whichever way the drag went: from (50,10) to (20,40) gives left 20, top 10,
  // right 50, bottom 40.
  return {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
}

std::array<Stroke, 3> ArrowStrokes(ScreenPoint from, ScreenPoint to)
{
  // The head points step back 14 from `to` along directions turned pi/8 either side of the line,
  // so they lie behind the tip: from (0,0) to (100,0) gives a = 0 and heads near (87.07, -5.36)
  // and (87.07, 5.36) before TruncScreen.
  const double a = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
  auto head = [&](double angle) {
    return ScreenPoint{TruncScreen(to.x - kArrowHead * std::cos(angle)),
                       TruncScreen(to.y - kArrowHead * std::sin(angle))};
  };
  return {Stroke{from, to}, Stroke{to, head(a + kPi / 8)}, Stroke{to, head(a - kPi / 8)}};
}

ScreenRect RubberBandBounds(const RubberBand& band)
{
  switch (band.kind) {
  case RubberBand::Kind::FocusRect: return FocusRect(band.from, band.to);
  case RubberBand::Kind::Arrow: {
    // The line's box already holds every stroke's start (each is `from` or `to`); only the head
    // ends b can widen it.
    ScreenRect r = FocusRect(band.from, band.to);
    for (const Stroke& s : ArrowStrokes(band.from, band.to))
      r = {std::min({r.left, s.b.x}), std::min({r.top, s.b.y}), std::max({r.right, s.b.x}),
           std::max({r.bottom, s.b.y})};
    return r;
  }
  case RubberBand::Kind::None: break;
  }
  // Reached only for Kind::None: right and bottom below left and top make an empty rectangle.
  return {0, 0, -1, -1};
}

// ---- conversions ------------------------------------------------------------

WorldPoint DeviceToWorld(const ViewTransform& transform, const LogicalMapping& mapping, ScreenPoint device)
{
  const ScreenPoint logical = mapping.DeviceToLogical(device);
  return transform.ScreenToWorldD({static_cast<double>(logical.x), static_cast<double>(logical.y)});
}

WorldPoint DeviceToWorld(const IToolView& view, ScreenPoint device)
{
  return DeviceToWorld(view.Model().m_transform, view.Mapping(), device);
}

IntPoint DeviceToWorldPoint(const IToolView& view, ScreenPoint device)
{
  // The integer counterpart of DeviceToWorld: same mapping, but the transform's integer
  // ScreenToWorld.
  return view.Model().m_transform.ScreenToWorld(view.Mapping().DeviceToLogical(device));
}

std::string CameraAddressProblem(const std::string& address)
{
  const std::string::size_type colon = address.find(':');
  // The scheme is the text before the first colon, lowercased; with no colon it is empty and never
  // matches.
  std::string scheme = colon == std::string::npos ? std::string() : address.substr(0, colon);
  for (char& c : scheme)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Rejects spaces, control characters and DEL anywhere in the address.
  const bool plain = std::none_of(address.begin(), address.end(),
                                  [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
  const bool known = scheme == "http" || scheme == "https" || scheme == "file";
  if (known && plain && address.size() > colon + 1)
    return {};
  return "The camera's address \"" + address + "\" is not an http, https or file address; it is not opened.";
}

std::string CameraBrowserFailedText(const std::string& address)
{
  return "The web browser could not be started for \"" + address + "\".";
}

std::string NodeStatusText(const WorldPoint& p)
{
  const CDrawNode* node = FindNearestNode(p);
  // FindNearestNode's own range is far wider; the status names the node only within 15 world
  // units, and an OD key of 0 shows as "Node:No.1".
  if (node && std::hypot(p.x - node->m_ptPos.x, p.y - node->m_ptPos.y) <= kStatusNodeDistance)
    return StringPrintf("Node:No.%d", node->m_nODKey + 1);
  return {};
}

// ---- the base tool ----------------------------------------------------------

CDrawTool::CDrawTool(ToolMode toolId) : m_nToolId(toolId)
{
  g_ToolList.push_back(this);
}

CDrawTool::~CDrawTool()
{
  // Erase-remove drops every entry for this tool, so FindTool never returns a destroyed one.
  g_ToolList.erase(std::remove(g_ToolList.begin(), g_ToolList.end(), this), g_ToolList.end());
}

CDrawTool* CDrawTool::FindTool(ToolMode toolId)
{
  for (CDrawTool* tool : g_ToolList)
    if (tool->m_nToolId == toolId)
      return tool;
  return nullptr;
}

void CDrawTool::OnLButtonDown(IToolView& view, unsigned flags, ScreenPoint point)
{
  view.SetCapture();
  g_DownFlags = flags;
  g_DownPoint = point;
  g_LastPoint = point;
}

void CDrawTool::OnLButtonDblClk(IToolView& view, unsigned, ScreenPoint)
{
  view.ReleaseCapture();
}

void CDrawTool::OnLButtonUp(IToolView& view, unsigned, ScreenPoint)
{
  view.ReleaseCapture();
}

void CDrawTool::OnMouseMove(IToolView&, unsigned, ScreenPoint point)
{
  g_LastPoint = point;
}

// ---- zoom box ---------------------------------------------------------------

CDisplayTool::CDisplayTool() : CDrawTool(kToolZoomBox) {}

void CDisplayTool::OnLButtonDown(IToolView& view, unsigned flags, ScreenPoint point)
{
  m_bDragging = 1;
  m_ptStart = DeviceToWorldPoint(view, point);
  CDrawTool::OnLButtonDown(view, flags, point);
}

void CDisplayTool::OnMouseMove(IToolView& view, unsigned, ScreenPoint point)
{
  // Moves without a press of this tool draw nothing; the box runs from the press's device point to
  // the mouse.
  if (!m_bDragging)
    return;
  view.SetRubberBand({RubberBand::Kind::FocusRect, g_DownPoint, point});
  g_LastPoint = point;
}

void CDisplayTool::OnLButtonUp(IToolView& view, unsigned flags, ScreenPoint point)
{
  // Only a box begun by a press of this tool zooms: a release alone (the
  // second of a double click) keeps the view.
  const bool pressed = m_bDragging != 0;
  if (pressed)
    view.SetRubberBand({});
  m_bDragging = 0;
  m_ptEnd = DeviceToWorldPoint(view, point);
  // Sizes in world units: a press at (100,200) and release at (90,260) gives dx 10, dy 60 and
  // zooms; a release at (102,260) gives dx 2 and does not.
  const double dx = std::abs(static_cast<double>(m_ptEnd.x) - m_ptStart.x);
  const double dy = std::abs(static_cast<double>(m_ptEnd.y) - m_ptStart.y);
  if (pressed && dx > kMinZoomBox && dy > kMinZoomBox) {
    // The view as it stood (scrolled or copied from the estimation view
    // since the last stored state) is what Previous view comes back to;
    // the press corner of the box comes to the view's top-left corner,
    // whichever way the box was dragged.
    NetworkViewModel& m = view.Model();
    m.StoreView();
    // Only the width dx sets the new scale; the height just has to pass the minimum.
    m.m_transform.ZoomToBox(m_ptStart, dx, view.ClientWidthLogical());
    m.PushView();
    view.Invalidate();
  }
  CDrawTool::OnLButtonUp(view, flags, point);
  // Whatever happened, the zoom box stays the current tool after a release.
  g_nToolMode = kToolZoomBox;
}

void CDisplayTool::OnLButtonDblClk(IToolView& view, unsigned flags, ScreenPoint point)
{
  {
    const NetworkViewModel& m = view.Model();
    // The legend line sits 10 below the legend's top, as the views' drawing options expect; the
    // inner block keeps the path lock only for the pick, before Select repaints.
    const int legendLine = LegendTop(LegendReferenceHeight(view.ClientHeightLogical())) + 10;
    const PathViewOptions options = m.DrawOptions(g_bDataLoaded, legendLine).paths;
    LockedPathLists paths = g_PredictedPaths.Lock();
    if (CPath* path = FindPathAt(options, paths, view.Mapping().DeviceToLogical(point)))
      path->m_nOwnPen = 1;
  }
  CSelectTool::Select(view, point, false);
  CDrawTool::OnLButtonDblClk(view, flags, point);
}

// ---- pan --------------------------------------------------------------------

CMovePictTool::CMovePictTool() : CDrawTool(kToolPan) {}

void CMovePictTool::OnLButtonDown(IToolView& view, unsigned flags, ScreenPoint point)
{
  // m_ptPrev is a device point; each move adds only the delta since the previous move.
  m_ptPrev = point;
  m_ptStartWorld = DeviceToWorldPoint(view, point);
  CDrawTool::OnLButtonDown(view, flags, point);
  m_bDragging = 1;
}

void CMovePictTool::OnMouseMove(IToolView& view, unsigned flags, ScreenPoint point)
{
  CDrawTool::OnMouseMove(view, flags, point);
  if (!m_bDragging)
    return;
  m_ptCur = point;
  // The mouse's way in logical units, so that the network follows it.
  const LogicalMapping map = view.Mapping();
  ViewState& s = view.Model().m_transform.m_state;
  // Skipped at a zero scale to avoid dividing by it; at scale 2 a move of 40 logical units right
  // adds 20 to offsetX.
  if (s.scaleX != 0.0 && s.scaleY != 0.0) {
    s.offsetX += map.DeviceToLogicalX(m_ptCur.x - m_ptPrev.x) / s.scaleX;
    s.offsetY += map.DeviceToLogicalY(m_ptCur.y - m_ptPrev.y) / s.scaleY;
  }
  // Without this the next move would add the whole way from the press again.
  m_ptPrev = m_ptCur;
  view.Invalidate();
}

void CMovePictTool::OnLButtonUp(IToolView& view, unsigned flags, ScreenPoint point)
{
  // A release without a press of this tool (the second of a double click)
  // stores nothing.
  if (m_bDragging)
    view.Model().PushView();
  CDrawTool::OnLButtonUp(view, flags, point);
  g_nToolMode = kToolPan;
  m_bDragging = 0;
}

void CMovePictTool::OnLButtonDblClk(IToolView& view, unsigned flags, ScreenPoint point)
{
  CDrawTool::OnLButtonDblClk(view, flags, point);
}

// ---- select -----------------------------------------------------------------

CSelectTool::CSelectTool() : CDrawTool(kToolSelect) {}

void CSelectTool::Select(IToolView& view, ScreenPoint point, bool press)
{
  const WorldPoint p = DeviceToWorld(view, point);
  CDrawNode* node = nullptr;
  CDrawLine* link = nullptr;
  CDrawCCTV* camera = nullptr;
  // The view's select kind decides which single search runs; a camera is searched only on a press,
  // so a double click in camera mode finds nothing and clears the selection.
  switch (view.Model().m_nSelectKind) {
  case kSelectNode: node = FindNearestNode(p); break;
  case kSelectLink: link = FindNearestLink(p); break;
  case kSelectCamera:
    if (press)
      camera = FindNearestDetector(p);
    break;
  default: break;
  }

  if (node) {
    if (press) {
      // A pressed node becomes the OD origin, and its pair's paths are collected under the path
      // lock at the current minute.
      g_nODOriginNode = node->m_nODKey;
      LockedPathLists paths = g_PredictedPaths.Lock();
      CollectODPairPaths(paths, g_nODOriginNode, g_nODDestinationNode, g_CurrentMinute);
    }
    SelectNode(node);
  } else if (link) {
    // A link whose mark is already 2 is left as it is.
    if (link->m_nSelectMark != 2)
      SelectLink(link);
  } else if (camera) {
    // Only a hidden camera is selected; every camera stays shown, so a
    // click keeps the nodes and links selected before (the link chart and
    // the link export go on naming their link).
    if (camera->m_nShown != 1)
      SelectCCTV(camera);
    Call(g_ToolHooks.openCamera, camera->m_szAddress);
  } else {
    ClearSelection();
  }

  // Only nodes and links fill the property panes; a camera shows none.
  if (node)
    Call(g_ToolHooks.showNodeProperties, node->FillPropertyList());
  else if (link)
    Call(g_ToolHooks.showLinkInfo);
  // The marks show in every view.
  RepaintViews();
}

void CSelectTool::OnLButtonDown(IToolView& view, unsigned, ScreenPoint point)
{
  // Does not call the base press: no capture, and g_DownFlags and g_DownPoint keep the previous
  // press's values.
  Select(view, point, true);
}

void CSelectTool::OnLButtonDblClk(IToolView& view, unsigned flags, ScreenPoint point)
{
  Select(view, point, false);
  CDrawTool::OnLButtonDblClk(view, flags, point);
}

void CSelectTool::OnLButtonUp(IToolView& view, unsigned flags, ScreenPoint point)
{
  CDrawTool::OnLButtonUp(view, flags, point);
}

void CSelectTool::OnMouseMove(IToolView& view, unsigned, ScreenPoint point)
{
  // Runs on every move, button down or not; the text is empty away from nodes.
  Call(g_ToolHooks.showStatus, NodeStatusText(DeviceToWorld(view, point)));
}

// ---- OD pick ----------------------------------------------------------------

CODPointTool::CODPointTool() : CDrawTool(kToolODPick) {}

void CODPointTool::OnLButtonDown(IToolView& view, unsigned flags, ScreenPoint point)
{
  // Step 1 marks a drag begun by this tool; moves draw the arrow only in that step.
  g_nODStep = 1;
  CDrawTool::OnLButtonDown(view, flags, point);
  m_ptFrom = point;
  m_ptTo = point;
  view.Invalidate();
}

void CODPointTool::OnMouseMove(IToolView& view, unsigned, ScreenPoint point)
{
  if (g_nODStep != 1)
    return;
  m_ptTo = point;
  view.SetRubberBand({RubberBand::Kind::Arrow, m_ptFrom, m_ptTo});
}

void CODPointTool::OnLButtonUp(IToolView& view, unsigned, ScreenPoint point)
{
  // A release without a press of this tool keeps the last arrow end.
  if (g_nODStep == 1)
    m_ptTo = point;  // where the button was let go
  g_nODStep = 2;
  view.SetRubberBand({});
  // Both ends go to world points with the transform as it stands at the release.
  const IntPoint from = DeviceToWorldPoint(view, m_ptFrom);
  const IntPoint to = DeviceToWorldPoint(view, m_ptTo);
  // A point outside every zone counts as the first zone.
  g_nOriginZone = FindZoneAt(from);
  g_nDestinationZone = FindZoneAt(to);
  // Compares world points, so a drag too short to change the integer world point counts as a click
  // and hands over to the select tool.
  if (from != to)
    Call(g_ToolHooks.showODPair, g_nOriginZone, g_nDestinationZone);
  else
    g_nToolMode = kToolSelect;
  // Releases the mouse directly instead of through the base handler.
  view.ReleaseCapture();
}

void CODPointTool::OnLButtonDblClk(IToolView& view, unsigned flags, ScreenPoint point)
{
  CDrawTool::OnLButtonDblClk(view, flags, point);
}
