/*
 * Draws one network link and answers geometric questions about its polyline. SetShape stores the
 * vertices together with each vertex's fraction of the total length, and PointAtFraction and
 * QueuePieces read those fractions. Draw takes a pen from the selection mark and display options,
 * then draws in one of three ways: plain lines with arrowheads, lines in the ramp colour of the
 * measure's level, or plain lines with the queued stretch drawn over them. DistanceTo serves hit
 * tests, and DrawPathSegment draws the link as one piece of a predicted path. Objects of exactly
 * CDrawLine's size are allocated from a shared slot arena.
 */
#include "CDrawLine.h"

#include <algorithm>
#include <cmath>

#include "GlobalArrays.h"
#include "SlotArena.h"

namespace {

SlotArena& LinkArena()
{
  // Never destroyed: the global link arrays are emptied after every other
  // static is gone.
  static SlotArena* const arena = new SlotArena(sizeof(CDrawLine), alignof(CDrawLine));
  return *arena;
}

}  // namespace

void* CDrawLine::operator new(std::size_t bytes)
{
  // Only requests of exactly sizeof(CDrawLine) come from the arena; a larger derived class falls
  // through to the global operator new.
  return bytes == sizeof(CDrawLine) ? LinkArena().Allocate() : ::operator new(bytes);
}

void CDrawLine::operator delete(void* p, std::size_t bytes) noexcept
{
  // Deallocation is chosen by the same size test, so each block goes back to the allocator it came
  // from.
  if (bytes == sizeof(CDrawLine))
    LinkArena().Free(p);
  else
    ::operator delete(p);
}

const char* LinkTypeName(int linkType)
{
  // Types 1 to 7 have names; any other value gives "None Type".
  switch (linkType) {
  case 1: return "Freeway";
  case 2: return "Freeway with detector";
  case 3: return "On Ramp";
  case 4: return "Off Ramp";
  case 5: return "Arterial";
  case 6: return "HOV/HOT Lane";
  case 7: return "Highway";
  default: return "None Type";
  }
}

DrawPen ChooseLinkPen(int selectMark, bool showBusRoutes, bool printing)
{
  // Later rules override earlier ones: bus routes turn a highlighted link (mark 1) grey but keep a
  // selected one (mark 2), and printing replaces every pen with Print.
  DrawPen pen = DrawPen::Grey;
  if (selectMark == 2)
    pen = DrawPen::LinkSelected;
  else if (selectMark == 1)
    pen = DrawPen::LinkHighlight;
  if (showBusRoutes && selectMark != 2)
    pen = DrawPen::Grey;
  if (printing)
    pen = DrawPen::Print;
  return pen;
}

LinkDrawMode ChooseLinkDrawMode(int selectMark, DisplayMeasure displayMeasure)
{
  // Links marked 1 or 2 are never ramp-coloured, so their selection pen stays visible; queue mode,
  // however, applies to them too. For example, mark 1 with density gives Plain, and mark 1 with
  // queue gives Queue.
  if (selectMark != 1 && selectMark != 2 &&
      (displayMeasure == DisplayMeasure::kDensity || displayMeasure == DisplayMeasure::kSpeed))
    return LinkDrawMode::Coloured;
  if (displayMeasure == DisplayMeasure::kQueue)
    return LinkDrawMode::Queue;
  return LinkDrawMode::Plain;
}

int SeriesMeasure(DisplayMeasure displayMeasure)
{
  switch (displayMeasure) {
  case DisplayMeasure::kDensity: return kMeasureDensity;
  case DisplayMeasure::kSpeed: return kMeasureSpeed;
  case DisplayMeasure::kQueue: return kMeasureQueue;
  case DisplayMeasure::kNone:
  case DisplayMeasure::kTravelTime: break;
  }
  // Neither None nor travel time has a series, so both give -1.
  return -1;
}

int ColourLevel(double value)
{
  // A level is a band of 15: 14.9 gives 0, 15 gives 1, 59.9 gives 3, and 60 or more gives 4.
  // Because values between -15 and 0 truncate to 0, -7.5 gives 0, while -15 gives -1.
  double q = value / 15.0;
  if (!(q > -1.0))  // truncates below 0 (NaN too)
    return -1;
  if (q >= 4.0)
    return 4;
  return static_cast<int>(q);
}

bool RampPenFor(DisplayMeasure displayMeasure, int level, DrawPen& pen)
{
  if (level < 0 || level > 4)
    return false;
  // For speed the ramp is reversed, so level 4 uses Ramp0. The cast expects the five ramp pens to
  // follow Ramp0 in order.
  int ramp = (displayMeasure == DisplayMeasure::kSpeed) ? 4 - level : level;
  pen = static_cast<DrawPen>(static_cast<int>(DrawPen::Ramp0) + ramp);
  return true;
}

void ShiftSegment(WorldPoint& p1, WorldPoint& p2, double d)
{
  // The points are moved perpendicular to the segment by (-d sin a, d cos a); for example,
  // (0,0)-(10,0) with d = 0.3 becomes (0,0.3)-(10,0.3).
  double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
  double dx = -d * std::cos(a - kDrawPi / 2);
  double dy = -d * std::sin(a - kDrawPi / 2);
  p1.x += dx;
  p1.y += dy;
  p2.x += dx;
  p2.y += dy;
}

void ArrowHeadPoints(const WorldPoint& p1, const WorldPoint& p2, double s, WorldPoint& left,
                     WorldPoint& right)
{
  double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
  // The two arms run back from the tip p2, length s, at 22.5 degrees on either side of the
  // segment's direction.
  left = {p2.x - s * std::cos(a + kDrawPi / 8), p2.y - s * std::sin(a + kDrawPi / 8)};
  right = {p2.x - s * std::cos(a - kDrawPi / 8), p2.y - s * std::sin(a - kDrawPi / 8)};
}

double QueueStartFraction(double queuePercent)
{
  // A queue of 30 percent gives 0.7, meaning the queue fills the last 30 percent of the length;
  // any value above 100 gives 0, the whole link. A negative percent gives more than 1, and
  // QueuePieces then finds no piece.
  double f0 = 1.0 - queuePercent / 100.0;
  if (std::isnan(f0))
    return 1.0;  // no value: no queue
  return f0 < 0.0 ? 0.0 : f0;
}

std::vector<WorldSegment> QueuePieces(const std::vector<WorldPoint>& pts, const std::vector<double>& fr,
                                      double f0)
{
  std::vector<WorldSegment> pieces;
  if (std::isnan(f0))
    return pieces;
  std::size_t n = std::min(pts.size(), fr.size());
  bool started = false;
  // Segments ending at or before f0 are skipped, the segment that crosses f0 is cut there, and
  // every later segment is taken whole. With fractions 0, 0.5 and 1 and f0 = 0.7, the first
  // segment is skipped and the second is cut at t = 0.4.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!started) {
      if (fr[i + 1] <= f0)
        continue;
      started = true;
      double span = fr[i + 1] - fr[i];
      double t = span > 0.0 ? (f0 - fr[i]) / span : 0.0;
      // t is below 0 when f0 lies before the segment's start, for example f0 = 0, so the whole
      // segment is taken.
      if (t < 0.0)
        t = 0.0;
      WorldPoint s{pts[i].x + t * (pts[i + 1].x - pts[i].x), pts[i].y + t * (pts[i + 1].y - pts[i].y)};
      pieces.push_back({s, pts[i + 1]});
      continue;
    }
    pieces.push_back({pts[i], pts[i + 1]});
  }
  return pieces;
}

double PathSegmentShift(int kind)
{
  switch (kind) {
  // Kind 1 sits twice as far from the centre line as kinds 0 and 3; other kinds are not shifted.
  case 0: return 0.3;
  case 1: return 0.6;
  case 3: return 0.3;
  default: return 0.0;
  }
}

// The index is the array's size at construction, which is the link's position in g_LineArray if it
// is appended right after construction.
CDrawLine::CDrawLine() : m_nIndex(g_LineArray.GetSize()) {}

void CDrawLine::SetShape(std::vector<WorldPoint> points)
{
  m_pPoints = std::move(points);
  // Each fraction is the length up to that vertex over the total length. Points (0,0), (3,4),
  // (3,10) give lengths 5 and 6 and fractions 0, 5/11 and 1. The last fraction is set to 1.0
  // whenever there are two or more points, including a shape of zero length.
  m_pFractions.assign(m_pPoints.size(), 0.0);
  double total = ShapeLength();
  double run = 0.0;
  for (std::size_t j = 1; j < m_pPoints.size(); ++j) {
    run += std::hypot(m_pPoints[j].x - m_pPoints[j - 1].x, m_pPoints[j].y - m_pPoints[j - 1].y);
    m_pFractions[j] = total > 0.0 ? run / total : 0.0;
  }
  if (!m_pFractions.empty() && m_pPoints.size() > 1)
    m_pFractions.back() = 1.0;
}

double CDrawLine::ShapeLength() const
{
  double total = 0.0;
  for (std::size_t j = 1; j < m_pPoints.size(); ++j)
    total += std::hypot(m_pPoints[j].x - m_pPoints[j - 1].x, m_pPoints[j].y - m_pPoints[j - 1].y);
  return total;
}

WorldPoint CDrawLine::PointAtFraction(double f) const
{
  std::size_t n = std::min(m_pPoints.size(), m_pFractions.size());
  if (n == 0)
    return {0.0, 0.0};
  // Within 0.001 of the end, the last vertex is returned unshifted; other points lie on the
  // segment shifted by 0.3, beside the line. A fraction before the first vertex's falls through to
  // (0, 0).
  if (f + 0.001 >= 1.0)
    return m_pPoints[n - 1];
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (m_pFractions[i] <= f && f <= m_pFractions[i + 1]) {
      WorldPoint p1 = m_pPoints[i], p2 = m_pPoints[i + 1];
      ShiftSegment(p1, p2, 0.3);
      double span = m_pFractions[i + 1] - m_pFractions[i];
      double t = span > 0.0 ? (f - m_pFractions[i]) / span : 0.0;
      return {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
    }
  }
  return {0.0, 0.0};
}

double CDrawLine::DistanceTo(const WorldPoint& q) const
{
  // The first segment's result is always taken, and a query outside a segment's box counts as
  // kDistanceFar; with fewer than two points the result is kDistanceFar.
  double best = kDistanceFar;
  bool first = true;
  for (std::size_t i = 0; i + 1 < m_pPoints.size(); ++i) {
    WorldPoint p1 = m_pPoints[i], p2 = m_pPoints[i + 1];
    ShiftSegment(p1, p2, m_dOffset);
    double minX = std::min(p1.x, p2.x), maxX = std::max(p1.x, p2.x);
    double minY = std::min(p1.y, p2.y), maxY = std::max(p1.y, p2.y);
    // A nearly vertical or horizontal segment has a box under 5 units across on that axis, so the
    // box is widened by m_dHitMargin; for example, (100,0)-(102,50) gets an x range from 100 -
    // margin to 102 + margin.
    if (std::fabs(std::trunc(p2.x - p1.x)) < 5.0) {
      minX -= m_dHitMargin;
      maxX += m_dHitMargin;
    }
    if (std::fabs(std::trunc(p2.y - p1.y)) < 5.0) {
      minY -= m_dHitMargin;
      maxY += m_dHitMargin;
    }
    double d = kDistanceFar;
    if (q.x >= minX && q.x <= maxX && q.y >= minY && q.y <= maxY) {
      double vx = p2.x - p1.x, vy = p2.y - p1.y;
      double wx = q.x - p1.x, wy = q.y - p1.y;
      double vv = vx * vx + vy * vy;
      if (vv > 0.0) {
        double vw = vx * wx + vy * wy;
        // |v|²|w|² - (v·w)² is the squared cross product, so dividing by |v|² gives the squared
        // distance to the segment's line; the box test limits the result to the segment's extent,
        // and max guards against a slightly negative value from rounding.
        double num = vv * (wx * wx + wy * wy) - vw * vw;
        d = std::sqrt(std::max(num, 0.0) / vv);
      } else
        d = std::hypot(wx, wy);  // a segment of no length: distance to its point
    }
    if (first || d < best)
      best = d;
    first = false;
  }
  return best;
}

void CDrawLine::DrawIcons(const ViewDrawOptions& view, IDrawTarget& dc) const
{
  // The detector icon needs type 2 or a detector of its own, and the link must also be observed.
  if (view.bShowDetectors && (m_nLinkType == 2 || m_bHasDetector) && m_bObserved)
    dc.Bitmap(kBmpDetector, ToScreen(dc, PointAtFraction(kLinkIconFraction)), kMaskYellow);
  // A link without a camera of its own shows the icon all the same; the
  // cameras' places are set by PlaceCameraIcons.
  if (view.bShowCCTV && m_bHasCCTV)
    dc.Bitmap(kBmpCameraOnLink, ToScreen(dc, PointAtFraction(kLinkIconFraction)), kMaskYellow);
}

void CDrawLine::DrawPlain(const ViewDrawOptions& view, IDrawTarget& dc) const
{
  DrawIcons(view, dc);
  for (std::size_t i = 0; i + 1 < m_pPoints.size(); ++i) {
    const WorldPoint& p1 = m_pPoints[i];
    const WorldPoint& p2 = m_pPoints[i + 1];
    ScreenPoint e = ToScreen(dc, p2);
    dc.Line(ToScreen(dc, p1), e);
    double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // The arrowhead is at most twice the offset and at most a tenth of the segment; a 20-unit
    // segment with offset 0.3 gets 0.6.
    double s = std::min(2.0 * m_dOffset, len / 10.0);
    WorldPoint l, r;
    ArrowHeadPoints(p1, p2, s, l, r);
    dc.Line(e, ToScreen(dc, l));
    dc.Line(e, ToScreen(dc, r));
  }
}

DrawPen LinkStrokePen(const CDrawLine& link, const ViewDrawOptions& view, bool printing)
{
  DrawPen pen = ChooseLinkPen(link.m_nSelectMark, view.bShowBusRoutes, printing);
  // The selection pen is replaced only when the value has a level; a NaN value or a value of -15
  // or less keeps the selection pen.
  if (ChooseLinkDrawMode(link.m_nSelectMark, view.nDisplayMeasure) == LinkDrawMode::Coloured) {
    double v = link.Series(SeriesMeasure(view.nDisplayMeasure), view.nSource, view.nMinute);
    DrawPen ramp;
    if (RampPenFor(view.nDisplayMeasure, ColourLevel(v), ramp))
      pen = ramp;
  }
  return pen;
}

void CDrawLine::Draw(const ViewDrawOptions& view, IDrawTarget& dc) const
{
  DrawPen pen = ChooseLinkPen(m_nSelectMark, view.bShowBusRoutes, dc.IsPrinting());
  dc.SelectPen(pen);
  switch (ChooseLinkDrawMode(m_nSelectMark, view.nDisplayMeasure)) {
  case LinkDrawMode::Coloured: {
    const DrawPen stroke = LinkStrokePen(*this, view, dc.IsPrinting());
    if (stroke != pen)
      dc.SelectPen(stroke);
    DrawPlain(view, dc);
    break;
  }
  case LinkDrawMode::Queue: {
    DrawPlain(view, dc);
    // The whole link is drawn first with the selection pen, then the queued stretch is drawn over
    // it with the queue pen and brush; the icons are drawn again for each piece.
    double f0 = QueueStartFraction(Series(kMeasureQueue, view.nSource, view.nMinute));
    dc.SelectBrush(DrawBrush::Queue);
    dc.SelectPen(DrawPen::Queue);
    for (const WorldSegment& piece : QueuePieces(m_pPoints, m_pFractions, f0)) {
      DrawIcons(view, dc);
      dc.Line(ToScreen(dc, piece.from), ToScreen(dc, piece.to));
    }
    break;
  }
  case LinkDrawMode::Plain: DrawPlain(view, dc); break;
  }
}

void CDrawLine::DrawPathSegment(const ViewDrawOptions&, IDrawTarget& dc, int kind, bool isFirst,
                                bool isLast) const
{
  double shift = PathSegmentShift(kind);
  switch (kind) {
  case 0: dc.SelectPen(DrawPen::PathDotted); break;
  case 1:
    dc.SelectPen(DrawPen::PathDashed);
    dc.SelectPen(DrawPen::PathGreen);
    break;
  case 2: dc.SelectPen(DrawPen::PathYellowGreen); break;
  // Other kinds keep the caller's pen and are not shifted.
  default: break;  // the current pen
  }
  std::size_t segments = m_pPoints.size() < 2 ? 0 : m_pPoints.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    WorldPoint p1 = m_pPoints[i], p2 = m_pPoints[i + 1];
    ShiftSegment(p1, p2, shift);
    ScreenPoint e = ToScreen(dc, p2);
    dc.Line(ToScreen(dc, p1), e);
    double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // The arrowhead is capped at 2 world units, or a fifth of the length for segments shorter than
    // 10.
    double s = std::min(2.0, len / 5.0);
    WorldPoint l, r;
    ArrowHeadPoints(p1, p2, s, l, r);
    dc.Line(e, ToScreen(dc, l));
    dc.Line(e, ToScreen(dc, r));
    bool firstSeg = (i == 0), lastSeg = (i + 1 == segments);
    if (kind == 0) {
      // For kind 0 the end bitmap goes at the far vertex of the first link's first segment and at
      // the near vertex of the last link's last segment, both unshifted.
      if (firstSeg && isFirst)
        dc.Bitmap(kBmpPathEnd, ToScreen(dc, m_pPoints[i + 1]), kMaskYellow);
      if (lastSeg && isLast)
        dc.Bitmap(kBmpPathEnd, ToScreen(dc, m_pPoints[i]), kMaskYellow);
    } else if (kind == 1) {
      // For kind 1 the mark sits at the shifted segment's midpoint; a one-segment link that is
      // both first and last draws it twice in the same place.
      WorldPoint mid{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
      if (firstSeg && isFirst)
        dc.Bitmap(kBmpPathMark, ToScreen(dc, mid), kMaskYellow);
      if (lastSeg && isLast)
        dc.Bitmap(kBmpPathMark, ToScreen(dc, mid), kMaskYellow);
    }
  }
}
