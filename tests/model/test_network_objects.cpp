// Links, nodes, zones and cameras: geometry, hit tests, drawing decisions
// and the per-link series.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CDrawLine.h"
#include "CDrawObj.h"
#include "GlobalArrays.h"
#include "RecordingDrawTarget.h"

using fixtures::RecordingTarget;

namespace {

// Builds a link owned by the caller, running from node from to node to (1 and 2 unless given),
// with the given vertices. The defaults match cam's link 1→2 in the icon test, and tests that put
// the link in g_LineArray release the pointer into it.
std::unique_ptr<CDrawLine> MakeLine(std::vector<WorldPoint> pts, int from = 1, int to = 2)
{
  auto l = std::make_unique<CDrawLine>();
  l->m_nFromNode = from;
  l->m_nToNode = to;
  l->SetShape(std::move(pts));
  return l;
}

// Formats a line op the way the recording target logs it, "line x1,y1 x2,y2", so expected queue
// pieces compare as whole strings.
std::string LineOp(int x1, int y1, int x2, int y2)
{
  return "line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
         std::to_string(y2);
}

// The shape is two segments of 100 each, 200 in all. Fraction 0.25 is 50 along the first segment,
// (50, 0), moved 0.3 to the left of its direction to (50, 0.3). Fraction 0.75 is 50 along the
// upward second segment, (100, 50), moved left to (99.7, 50). A fraction of 1 or more gives the
// last vertex, and a negative one gives (0, 0).
TEST(NetworkObjects, PointAtFractionTable)
{
  auto l = MakeLine({{0, 0}, {100, 0}, {100, 100}});
  struct Case
  {
    double f;
    WorldPoint expected;
  } cases[] = {
      {0.25, {50.0, 0.3}},      // shifted sideways by 0.3
      {0.75, {99.7, 50.0}},     // second segment, shifted to its side
      {0.999, {100.0, 100.0}},  // f + 0.001 reaches 1: last vertex, unshifted
      {1.0, {100.0, 100.0}},   {2.0, {100.0, 100.0}}, {-0.1, {0.0, 0.0}},  // no segment holds it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    WorldPoint p = l->PointAtFraction(c.f);
    // The tolerance absorbs the trigonometry behind the sideways shift, which leaves the results a
    // hair off the exact values.
    EXPECT_NEAR(p.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
  }
  CDrawLine empty;
  EXPECT_EQ(empty.PointAtFraction(0.5), (WorldPoint{0.0, 0.0}));
  // With one vertex no segment holds 0.2, which gives (0, 0), but 1.0 still returns the lone
  // vertex, so the end-of-line case needs no segment.
  auto point = MakeLine({{3, 4}});
  EXPECT_EQ(point->PointAtFraction(0.2), (WorldPoint{0.0, 0.0}));
  EXPECT_EQ(point->PointAtFraction(1.0), (WorldPoint{3.0, 4.0}));
}

// DistanceTo returns 5000 whenever the point falls outside the segment's box. A flat segment's box
// is widened by 2 around its offset line, so on flat (offset line y = 1, box y from -1 to 3) a
// point at y 2.9 is 1.9 away, while one at y 3.5 is outside. The diagonal's box is already wide
// and gets no margin.
TEST(NetworkObjects, DistanceAndHitTestTable)
{
  auto flat = MakeLine({{0, 0}, {100, 0}});  // measured on y = 1 (offset 1)
  auto diagonal = MakeLine({{0, 0}, {100, 100}});
  struct Case
  {
    const CDrawLine* line;
    WorldPoint q;
    double distance;
    bool hit;
  } cases[] = {
      {flat.get(), {50, 1}, 0.0, true},
      {flat.get(), {50, 2.9}, 1.9, true},      // inside the widened box (margin 2)
      {flat.get(), {50, 3.5}, 5000.0, false},  // outside the box
      {flat.get(), {150, 1}, 5000.0, false},   // on the extension of the line
      {flat.get(), {99.99, 1}, 0.0, true},
      {flat.get(), {100, 1}, 5000.0, false},  // the shifted end lies a hair left of 100
      {diagonal.get(), {50, 50}, 1.0, true},  // a wide segment gets no margin
      {diagonal.get(), {101, 101}, 5000.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.q.x) + "," + std::to_string(c.q.y));
    double d = c.line->DistanceTo(c.q);
    // The out-of-box value is compared exactly, and real distances only within 1e-4.
    if (c.distance >= 5000.0)
      EXPECT_EQ(d, 5000.0);
    else
      EXPECT_NEAR(d, c.distance, 1e-4);
    // In every row of this table a hit goes with a distance below 5000, and a miss goes with 5000.
    EXPECT_EQ(c.line->HitTest(c.q), c.hit);
  }
  // Diagonal (60, 40) lies inside the box: its distance is that to the line.
  EXPECT_NEAR(diagonal->DistanceTo({60, 40}), std::sqrt(200.0) + 1.0, 1e-3);
  // No segment, or a segment of no length: defined values, no division.
  CDrawLine none;
  // An empty link reports the same 5000 as a point outside every box.
  EXPECT_EQ(none.DistanceTo({0, 0}), 5000.0);
  // Both ends are equal, so the segment has length 0. isfinite rejects the NaN or infinity that
  // dividing by that length would produce.
  auto dot = MakeLine({{5, 5}, {5, 5}});
  EXPECT_TRUE(std::isfinite(dot->DistanceTo({5, 6})));
}

// ColourLevel gives level 0 below 15 (down to -5 at least), 1 at 15, 2 at 44, and 4 from 60 up to
// 1e9. -15 and NaN give -1. RampPenFor maps level i to Ramp i for density and to Ramp (4 − i) for
// speed, so a high density and a low speed both end at Ramp4.
TEST(NetworkObjects, ColourLevelsAndRamp)
{
  struct Case
  {
    double value;
    int level;
    DrawPen density;
    DrawPen speed;
  } cases[] = {
      {0.0, 0, DrawPen::Ramp0, DrawPen::Ramp4},  {14.9, 0, DrawPen::Ramp0, DrawPen::Ramp4},
      {15.0, 1, DrawPen::Ramp1, DrawPen::Ramp3}, {44.0, 2, DrawPen::Ramp2, DrawPen::Ramp2},
      {60.0, 4, DrawPen::Ramp4, DrawPen::Ramp0}, {75.0, 4, DrawPen::Ramp4, DrawPen::Ramp0},
      {1e9, 4, DrawPen::Ramp4, DrawPen::Ramp0},  {-5.0, 0, DrawPen::Ramp0, DrawPen::Ramp4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ColourLevel(c.value), c.level);
    DrawPen p;
    // ASSERT rather than EXPECT, because p starts uninitialised and is only meaningful if the
    // level was accepted.
    ASSERT_TRUE(RampPenFor(DisplayMeasure::kDensity, c.level, p));
    EXPECT_EQ(p, c.density);
    ASSERT_TRUE(RampPenFor(DisplayMeasure::kSpeed, c.level, p));
    EXPECT_EQ(p, c.speed);
  }
  // A level of -1 is refused: RampPenFor returns false and leaves the pen it was given untouched.
  // This is how a link whose value has no level keeps its plain pen in the table below.
  EXPECT_EQ(ColourLevel(-15.0), -1);
  EXPECT_EQ(ColourLevel(std::nan("")), -1);
  DrawPen p = DrawPen::Grey;
  EXPECT_FALSE(RampPenFor(DisplayMeasure::kDensity, -1, p));
  EXPECT_EQ(p, DrawPen::Grey);
}

// Printing a link with no measure gives Print, even when it is selected. A selected link (mark 2)
// otherwise keeps LinkSelected whatever the measure or bus routes. A highlighted one (mark 1) gets
// LinkHighlight, or Grey when bus routes are shown. An unmarked link takes the density or speed
// ramp pen of its value, even when printing. It stays Grey for other measures or for a value whose
// level is -1.
TEST(NetworkObjects, LinkPenTable)
{
  using D = DisplayMeasure;
  struct Case
  {
    const char* name;
    int mark;
    bool busRoutes;
    bool printing;
    D measure;
    double value;
    DrawPen pen;
  } cases[] = {
      {"plain", 0, false, false, D::kNone, 0, DrawPen::Grey},
      {"selected", 2, false, false, D::kNone, 0, DrawPen::LinkSelected},
      {"highlighted", 1, false, false, D::kNone, 0, DrawPen::LinkHighlight},
      {"selected under bus routes", 2, true, false, D::kNone, 0, DrawPen::LinkSelected},
      {"highlighted under bus routes", 1, true, false, D::kNone, 0, DrawPen::Grey},
      {"printing", 2, false, true, D::kNone, 0, DrawPen::Print},
      {"density 0 is green", 0, false, false, D::kDensity, 0, DrawPen::Ramp0},
      {"density 75 is red", 0, false, false, D::kDensity, 75, DrawPen::Ramp4},
      {"speed 75 is green", 0, false, false, D::kSpeed, 75, DrawPen::Ramp0},
      {"speed 14 is red", 0, false, false, D::kSpeed, 14, DrawPen::Ramp4},
      {"negative level keeps the pen", 0, false, false, D::kDensity, -20, DrawPen::Grey},
      {"no value keeps the pen", 0, false, false, D::kSpeed, std::numeric_limits<double>::quiet_NaN(),
       DrawPen::Grey},
      {"selected never coloured", 2, false, false, D::kDensity, 75, DrawPen::LinkSelected},
      {"selected never coloured by speed", 2, false, false, D::kSpeed, 0, DrawPen::LinkSelected},
      {"selected keeps its pen in queue mode under bus routes", 2, true, false, D::kQueue, 0,
       DrawPen::LinkSelected},
      {"highlighted never coloured", 1, false, false, D::kSpeed, 0, DrawPen::LinkHighlight},
      {"travel time draws plainly", 0, false, false, D::kTravelTime, 75, DrawPen::Grey},
      {"coloured when printing", 0, false, true, D::kDensity, 30, DrawPen::Ramp2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = MakeLine({{0, 0}, {100, 0}});
    l->m_nSelectMark = c.mark;
    ViewDrawOptions v;
    v.bShowBusRoutes = c.busRoutes;
    v.nDisplayMeasure = c.measure;
    // The view reads the value at its own source and minute, so the series is written at exactly
    // kSourcePredict1, minute 33. For other measures nothing is written.
    v.nSource = kSourcePredict1;
    v.nMinute = 33;
    if (c.measure == D::kDensity || c.measure == D::kSpeed)
      l->SetSeries(c.measure == D::kDensity ? kMeasureDensity : kMeasureSpeed, kSourcePredict1, 33, c.value);
    RecordingTarget t;
    t.printing = c.printing;
    l->Draw(v, t);
    EXPECT_EQ(t.PenBeforeFirstLine(), RecordingTarget::Pen(c.pen));
    EXPECT_EQ(t.Count("line "), 3);  // the segment and its two arrow strokes
  }
}

// The queue value is a percentage of the link's length, measured back from the end node. On this
// 100-long link, 50 covers x 50 to 100 (the second segment whole). 75 covers 25 to 100, split at
// the vertex into 25–50 and 50–100. 100 or more, and +infinity, cover the whole link; zero,
// negatives, NaN and -infinity draw no piece.
TEST(NetworkObjects, QueuePiecesTable)
{
  struct Case
  {
    double queue;
    std::vector<std::string> pieces;
  } cases[] = {
      {0.0, {}},
      {50.0, {LineOp(50, 0, 100, 0)}},
      {75.0, {LineOp(25, 0, 50, 0), LineOp(50, 0, 100, 0)}},
      {100.0, {LineOp(0, 0, 50, 0), LineOp(50, 0, 100, 0)}},
      {250.0, {LineOp(0, 0, 50, 0), LineOp(50, 0, 100, 0)}},
      {-10.0, {}},
      // No value: nothing in magenta (not a fan of lines to the view's corner).
      {std::numeric_limits<double>::quiet_NaN(), {}},
      {std::numeric_limits<double>::infinity(), {LineOp(0, 0, 50, 0), LineOp(50, 0, 100, 0)}},
      {-std::numeric_limits<double>::infinity(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    auto l = MakeLine({{0, 0}, {50, 0}, {100, 0}});
    // Written at the source and minute the view asks for below (kSourcePredict0, minute 7).
    l->SetSeries(kMeasureQueue, kSourcePredict0, 7, c.queue);
    ViewDrawOptions v;
    v.nDisplayMeasure = DisplayMeasure::kQueue;
    v.nSource = kSourcePredict0;
    v.nMinute = 7;
    RecordingTarget t;
    l->Draw(v, t);
    std::vector<std::string> after;
    bool queuePen = false;
    // Only line ops recorded after the Queue pen count as pieces. The exact match with c.pieces
    // shows that the link's own segment and arrow strokes all come before that pen, in Grey.
    for (const auto& op : t.ops) {
      if (op == RecordingTarget::Pen(DrawPen::Queue))
        queuePen = true;
      else if (queuePen && op.rfind("line ", 0) == 0)
        after.push_back(op);
    }
    // The Queue pen is selected in every case, even those that draw no piece.
    EXPECT_TRUE(queuePen);
    EXPECT_EQ(after, c.pieces);
    EXPECT_EQ(t.PenBeforeFirstLine(), RecordingTarget::Pen(DrawPen::Grey));  // drawn plainly first
  }
}

// Two cameras go in the global camera array: other on link 9→2, and cam on 1→2, the link MakeLine
// builds by default. A detector icon needs the detector option and an observed link that is of
// type 2 or has a detector. A camera icon needs the camera option and the link's camera mark.
TEST(NetworkObjects, LinkIconsAndCameraPlace)
{
  g_CCTVArray.RemoveAll();
  auto other = new CDrawCCTV;
  other->m_nLinkFromNode = 9;
  other->m_nLinkToNode = 2;
  g_CCTVArray.Add(other);
  auto cam = new CDrawCCTV;
  cam->m_nLinkFromNode = 1;
  cam->m_nLinkToNode = 2;
  g_CCTVArray.Add(cam);

  struct Case
  {
    const char* name;
    bool showDetectors, showCCTV;
    int type;
    bool hasDetector, observed, hasCCTV;
    int detectorIcons, cameraIcons;
  } cases[] = {
      {"nothing shown", false, false, 2, true, true, true, 0, 0},
      {"detector link of type 2", true, false, 2, false, true, false, 1, 0},
      {"detector mark", true, false, 5, true, true, false, 1, 0},
      {"detector not observed", true, false, 2, true, false, false, 0, 0},
      {"camera", false, true, 5, false, false, true, 0, 1},
      {"camera option without camera", false, true, 5, false, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = MakeLine({{0, 0}, {100, 0}});
    l->m_nLinkType = c.type;
    l->m_bHasDetector = c.hasDetector;
    l->m_bObserved = c.observed;
    l->m_bHasCCTV = c.hasCCTV;
    ViewDrawOptions v;
    v.bShowDetectors = c.showDetectors;
    v.bShowCCTV = c.showCCTV;
    RecordingTarget t;
    // Reset before every draw so the check after it catches any write to the camera's place made
    // by drawing the link.
    cam->m_ptIcon = {-1, -1};
    l->Draw(v, t);
    // At fraction 0.45, shifted by 0.3 (pi as 3.14159 leaves x a hair below 45).
    EXPECT_EQ(t.Count("bmp 229 44,0 65535"), c.detectorIcons);
    EXPECT_EQ(t.Count("bmp 231 44,0 65535"), c.cameraIcons);
    EXPECT_EQ(cam->m_ptIcon, (WorldPoint{-1, -1}));  // drawing moves no camera
  }
  // No camera watches the link: the icon is drawn all the same.
  auto lone = MakeLine({{0, 0}, {100, 0}}, 5, 6);
  lone->m_bHasCCTV = true;
  ViewDrawOptions v;
  v.bShowCCTV = true;
  RecordingTarget t;
  lone->Draw(v, t);
  EXPECT_EQ(t.Count("bmp 231"), 1);

  // The cameras' places, set once the load has read them: the first camera
  // watching a marked link stands where the link draws its icon.
  g_LineArray.RemoveAll();
  auto unmarked = MakeLine({{0, 50}, {100, 50}}, 9, 2);
  g_LineArray.Add(unmarked.release());
  auto marked = MakeLine({{0, 0}, {100, 0}});
  marked->m_bHasCCTV = true;
  g_LineArray.Add(marked.release());
  auto second = new CDrawCCTV;  // a second camera on the same link
  second->m_nLinkFromNode = 1;
  second->m_nLinkToNode = 2;
  g_CCTVArray.Add(second);
  // cam's place is cleared so the value checked afterwards can only come from PlaceCameraIcons.
  cam->m_ptIcon = {-1, -1};
  cam->m_bIconPlaced = false;  // as read from CCTV.dat
  second->m_bIconPlaced = false;
  PlaceCameraIcons();
  EXPECT_TRUE(cam->m_bIconPlaced);
  EXPECT_FALSE(second->m_bIconPlaced);  // no place: skipped by the drawing
  {
    ViewDrawOptions shown;
    shown.bShowCCTV = true;
    RecordingTarget t;
    // A camera left unplaced draws nothing even with the option on. The same target then records
    // exactly one bitmap 232, from cam.
    second->Draw(shown, t);
    EXPECT_EQ(t.Count("bmp"), 0);
    cam->Draw(shown, t);
    EXPECT_EQ(t.Count("bmp 232"), 1);
  }
  // The stored place is the unrounded world point (45, 0.3); only the drawn icon is truncated, to
  // 44,0.
  EXPECT_NEAR(cam->m_ptIcon.x, 45.0, 1e-3);
  EXPECT_NEAR(cam->m_ptIcon.y, 0.3, 1e-3);
  EXPECT_EQ(second->m_ptIcon, (WorldPoint{0, 0}));
  EXPECT_EQ(other->m_ptIcon, (WorldPoint{0, 0}));  // its link has no camera mark
  // Clears both global arrays so the tests after this one start empty.
  g_LineArray.RemoveAll();
  g_CCTVArray.RemoveAll();
}

// ArrowHeadPoints sets the two barbs size back from the tip, at an angle of 3.14159/8 on either
// side. For this rightward segment with size 2, l lies at (100 − 2cos, −2sin) and r at its mirror
// on +y.
TEST(NetworkObjects, ArrowHeads)
{
  WorldPoint l, r;
  ArrowHeadPoints({0, 0}, {100, 0}, 2.0, l, r);
  EXPECT_NEAR(l.x, 100 - 2 * std::cos(3.14159 / 8), 1e-9);
  EXPECT_NEAR(l.y, -2 * std::sin(3.14159 / 8), 1e-9);
  EXPECT_NEAR(r.y, 2 * std::sin(3.14159 / 8), 1e-9);
  // Arrow size: the smaller of 2 x offset and a tenth of the segment.
  auto shortLink = MakeLine({{0, 0}, {10, 0}});
  RecordingTarget t;
  t.scale = 100.0;
  shortLink->Draw(ViewDrawOptions{}, t);
  int x = static_cast<int>((10 - 1.0 * std::cos(3.14159 / 8)) * 100.0);
  EXPECT_EQ(t.ops[2].substr(0, 15), "line 1000,0 " + std::to_string(x).substr(0, 3));
}

// Kind 0 selects PathDotted and puts bitmap 193 twice at the shared vertex (100, 0). Kind 1
// selects PathDashed, then PathGreen, and puts bitmap 195 at each segment's midpoint. Kind 2
// selects PathYellowGreen only, and kinds 3 and 5 select no pen and no bitmap. Every kind records
// six line ops, so the kind changes pens and bitmaps but not the number of strokes.
TEST(NetworkObjects, PathSegmentKinds)
{
  auto l = MakeLine({{0, 0}, {100, 0}, {200, 0}});
  struct Case
  {
    int kind;
    std::vector<std::string> pens;
    std::vector<std::string> bitmaps;
  } cases[] = {
      {0, {RecordingTarget::Pen(DrawPen::PathDotted)}, {"bmp 193 100,0 65535", "bmp 193 100,0 65535"}},
      {1,
       {RecordingTarget::Pen(DrawPen::PathDashed), RecordingTarget::Pen(DrawPen::PathGreen)},
       {"bmp 195 49,0 65535", "bmp 195 149,0 65535"}},  // shifted midpoints, truncated
      {2, {RecordingTarget::Pen(DrawPen::PathYellowGreen)}, {}},
      {3, {}, {}},
      {5, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    RecordingTarget t;
    l->DrawPathSegment(ViewDrawOptions{}, t, c.kind, true, true);
    std::vector<std::string> pens, bitmaps;
    for (const auto& op : t.ops) {
      if (op.rfind("pen ", 0) == 0)
        pens.push_back(op);
      if (op.rfind("bmp ", 0) == 0)
        bitmaps.push_back(op);
    }
    EXPECT_EQ(pens, c.pens);
    EXPECT_EQ(bitmaps, c.bitmaps);
    EXPECT_EQ(t.Count("line "), 6);
  }
  // PathSegmentShift gives the sideways offset per kind: 0.3 for kinds 0 and 3, 0.6 for kind 1,
  // none for kind 2.
  EXPECT_EQ(PathSegmentShift(0), 0.3);
  EXPECT_EQ(PathSegmentShift(1), 0.6);
  EXPECT_EQ(PathSegmentShift(2), 0.0);
  EXPECT_EQ(PathSegmentShift(3), 0.3);
  // ShiftSegment moves both ends to the left of the segment's direction: a rightward segment moves
  // to +y, an upward one to −x. The end's x stays only within 1e-5 of 100 because the direction is
  // rotated with the approximate pi.
  WorldPoint p1{0, 0}, p2{100, 0};
  ShiftSegment(p1, p2, 0.6);
  EXPECT_NEAR(p1.y, 0.6, 1e-6);
  EXPECT_NEAR(p2.x, 100.0, 1e-5);
  WorldPoint q1{0, 0}, q2{0, 100};  // pointing up: moved to -x
  ShiftSegment(q1, q2, 1.0);
  EXPECT_NEAR(q1.x, -1.0, 1e-6);
}

// NodeCircleRadius is 30 × ratio × scale, kept between 1 and 3. 0.05 × 1 gives 1.5; 0.05 × 4 gives
// 6, cut to 3; 0.001 and 0 are raised to 1.
TEST(NetworkObjects, NodeCircleAndHitTest)
{
  struct Case
  {
    double ratio, scale, radius;
  } cases[] = {{0.001, 1.0, 1.0}, {0.05, 1.0, 1.5}, {1.0, 1.0, 3.0}, {0.05, 4.0, 3.0}, {0.0, 1.0, 1.0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(NodeCircleRadius(c.ratio, c.scale), c.radius);
  // NodeCircleBox truncates centre ± radius: 10.5 ± 1.5 gives 9 and 12, and 20.5 ± 1.5 gives 19
  // and 22. With radius 0.2, 5.3 and 5.7 both truncate to 5, so the far edges become 6.
  EXPECT_EQ(NodeCircleBox({10.5, 20.5}, 1.5), (ScreenRect{9, 19, 12, 22}));
  EXPECT_EQ(NodeCircleBox({5.5, 5.5}, 0.2), (ScreenRect{5, 5, 6, 6}));  // equal values raised by 1

  CDrawNode n;
  n.m_ptPos = {100, 100};
  // HitTest reads the global g_LinkShapeRatio, so the test sets it and puts the saved value back
  // for the tests after it.
  double saved = g_LinkShapeRatio;
  g_LinkShapeRatio = 0.0;
  // The hit radius is 30 × ratio × scale with a floor of 2.5, and the comparison is strict. Ratio
  // 0 gives 2.5, so 2 hits and 2.5 misses; ratio 1 at scale 2 gives 60, so 59 hits and 60 misses.
  EXPECT_TRUE(n.HitTest(1.0, {102, 100}));  // at least 2.5
  EXPECT_FALSE(n.HitTest(1.0, {102.5, 100}));
  g_LinkShapeRatio = 1.0;
  EXPECT_TRUE(n.HitTest(2.0, {159, 100}));  // 60, no upper limit
  EXPECT_FALSE(n.HitTest(2.0, {160, 100}));
  g_LinkShapeRatio = saved;
}

// A coordinate far outside the int range (an odd value in linkxy.dat, a
// deep zoom) becomes a defined screen coordinate at the limit, not whatever
// an out-of-range conversion gives.
TEST(NetworkObjects, FarScreenCoordinatesStayDefined)
{
  // TruncScreen truncates toward zero (12.9 → 12, −12.9 → −12). It clamps anything past
  // ±kScreenCoordLimit to that limit, including 3e9, which is past the largest 32-bit int, and
  // maps NaN to 0.
  struct Case
  {
    double v;
    int screen;
  } cases[] = {{12.9, 12},
               {-12.9, -12},
               {1e300, kScreenCoordLimit},
               {-1e300, -kScreenCoordLimit},
               {3e9, kScreenCoordLimit},
               {-3e9, -kScreenCoordLimit},
               {std::nan(""), 0}};
  for (const auto& c : cases)
    EXPECT_EQ(TruncScreen(c.v), c.screen) << c.v;

  // At scale 1e200 the vertex (1, 1) lands far past any int, so the segment op must start at 0,0
  // and end at the limit on both axes.
  RecordingTarget t;
  t.scale = 1e200;
  auto l = MakeLine({{0, 0}, {1, 1}});
  l->Draw(ViewDrawOptions{}, t);
  EXPECT_EQ(t.ops[1].rfind(
                "line 0,0 " + std::to_string(kScreenCoordLimit) + "," + std::to_string(kScreenCoordLimit), 0),
            0u)
      << t.ops[1];
  // (−1, 2) scales to −1e200 and 2e200, both clamped. The box then has equal left/right and
  // top/bottom values, so each far edge is raised 1 past the clamped value.
  CDrawNode n;
  n.m_ptPos = {-1, 2};
  RecordingTarget t2;
  t2.scale = 1e200;
  n.Draw(ViewDrawOptions{}, t2);
  EXPECT_EQ(t2.ops.back(),
            "ellipse " + std::to_string(-kScreenCoordLimit) + "," + std::to_string(kScreenCoordLimit) + "," +
                std::to_string(-kScreenCoordLimit + 1) + "," + std::to_string(kScreenCoordLimit + 1));
}

// A plain node draws brush Node, pen Grey and a circle of radius 1 (ratio 0), 9 to 11. The vehicle
// layer with source 1 swaps in NodeGrey. With the signal option, control type 4 draws bitmap 177
// at the centre instead of the circle. A selected node sets NodeSelected pen and brush and draws
// the circle twice. A highlighted one draws a rect of ±4. With source 0 and UE paths shown, origin
// and destination add bitmaps 200 and 199 after the circle.
TEST(NetworkObjects, NodeDrawingTable)
{
  struct Case
  {
    const char* name;
    int mark, highlight, control, source;
    bool signals, vehicles, ue, origin, destination;
    std::vector<std::string> ops;
  } cases[] = {
      {"plain",
       0,
       0,
       1,
       0,
       false,
       false,
       false,
       false,
       false,
       {RecordingTarget::Brush(DrawBrush::Node), RecordingTarget::Pen(DrawPen::Grey), "ellipse 9,9,11,11"}},
      {"vehicle layer",
       0,
       0,
       1,
       1,
       false,
       true,
       false,
       false,
       false,
       {RecordingTarget::Brush(DrawBrush::NodeGrey), RecordingTarget::Pen(DrawPen::Grey),
        "ellipse 9,9,11,11"}},
      {"signal shown",
       0,
       0,
       4,
       0,
       true,
       false,
       false,
       false,
       false,
       {RecordingTarget::Brush(DrawBrush::Node), RecordingTarget::Pen(DrawPen::Grey),
        "bmp 177 10,10 16777215"}},
      {"signal type 4, option off",
       0,
       0,
       4,
       0,
       false,
       false,
       false,
       false,
       false,
       {RecordingTarget::Brush(DrawBrush::Node), RecordingTarget::Pen(DrawPen::Grey), "ellipse 9,9,11,11"}},
      {"signal option off",
       0,
       0,
       5,
       0,
       false,
       false,
       false,
       false,
       false,
       {RecordingTarget::Brush(DrawBrush::Node), RecordingTarget::Pen(DrawPen::Grey), "ellipse 9,9,11,11"}},
      {"selected",
       1,
       0,
       1,
       0,
       false,
       false,
       false,
       false,
       false,
       {RecordingTarget::Pen(DrawPen::NodeSelected), RecordingTarget::Brush(DrawBrush::NodeSelected),
        RecordingTarget::Pen(DrawPen::Grey), "ellipse 9,9,11,11", "ellipse 9,9,11,11"}},
      {"highlighted",
       0,
       1,
       1,
       0,
       false,
       false,
       false,
       false,
       false,
       {RecordingTarget::Brush(DrawBrush::Node), RecordingTarget::Pen(DrawPen::NodeHighlight),
        "rect 6,6,14,14"}},
      {"origin and destination in the estimation view",
       0,
       0,
       1,
       0,
       false,
       false,
       true,
       true,
       true,
       {RecordingTarget::Brush(DrawBrush::Node), RecordingTarget::Pen(DrawPen::Grey), "ellipse 9,9,11,11",
        "bmp 200 10,10 16777215", "bmp 199 10,10 16777215"}},
      {"no marks in a prediction view",
       0,
       0,
       1,
       1,
       false,
       false,
       true,
       true,
       true,
       {RecordingTarget::Brush(DrawBrush::Node), RecordingTarget::Pen(DrawPen::Grey), "ellipse 9,9,11,11"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDrawNode n;
    n.m_ptPos = {10, 10};
    n.m_nSelectMark = c.mark;
    n.m_nHighlight = c.highlight;
    n.m_nControlType = c.control;
    n.m_bOrigin = c.origin;
    n.m_bDestination = c.destination;
    ViewDrawOptions v;
    v.nSource = c.source;
    v.bShowSignals = c.signals;
    v.bShowVehicles = c.vehicles;
    v.bShowUEPaths = c.ue;
    v.dLinkShapeRatio = 0.0;
    RecordingTarget t;
    n.Draw(v, t);
    // The whole op list is compared, so the order of pens, brushes and shapes counts.
    EXPECT_EQ(t.ops, c.ops);
  }
  // The circle's size comes from the options' shape ratio: 30 x 1.0, kept at 3.
  CDrawNode n;
  n.m_ptPos = {10, 10};
  ViewDrawOptions v;
  // Draw takes the ratio from v, not from the global HitTest reads, and the box is the centre 10 ±
  // 3.
  v.dLinkShapeRatio = 1.0;
  RecordingTarget t;
  n.Draw(v, t);
  EXPECT_EQ(t.ops.back(), "ellipse 7,7,13,13");
}

// FillPropertyList returns exactly three rows in this order. Control type 9 lies past the named
// range and reads "No Control", as do types 0, 1 and 7.
TEST(NetworkObjects, PropertyRowsAndNames)
{
  CDrawNode n;
  n.m_nNodeNumber = 1234;
  n.m_nZone = 7;
  n.m_nControlType = 9;
  auto rows = n.FillPropertyList();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (PropertyRow{"Node ID", "1234"}));
  EXPECT_EQ(rows[1], (PropertyRow{"Control Type", "No Control"}));
  EXPECT_EQ(rows[2], (PropertyRow{"Zone No.", "7"}));
  const char* control[] = {"No Control",      "No Control",      "Yield Sign",        "Stop Sign",
                           "Pre-time Signal", "Actuated Signal", "Two-way Stop Sign", "No Control"};
  for (int i = 0; i < 8; ++i)
    EXPECT_STREQ(ControlTypeName(i), control[i]);
  const char* types[] = {"None Type",    "Freeway",  "Freeway with detector",
                         "On Ramp",      "Off Ramp", "Arterial",
                         "HOV/HOT Lane", "Highway",  "None Type"};
  // Link types 0 and 8, the ends of the checked range, both read "None Type".
  for (int i = 0; i < 9; ++i)
    EXPECT_STREQ(LinkTypeName(i), types[i]);
}

// The second zone constructed after the clear gets index 1, the number its label shows. Draw
// records the text colour, zone pen, hollow brush and polygon, then the label in a box of ±20
// around the centroid: (5, 5) gives −15 to 25.
TEST(NetworkObjects, ZoneCentroidLabelAndHitTest)
{
  g_ZoneArray.RemoveAll();
  g_ZoneArray.Add(new CODZone);
  auto* z = new CODZone;
  EXPECT_EQ(z->m_nIndex, 1);
  g_ZoneArray.Add(z);
  for (IntPoint p : {IntPoint{0, 0}, IntPoint{10, 0}, IntPoint{10, 11}, IntPoint{0, 11}})
    ASSERT_TRUE(z->AddPoint(p));
  RecordingTarget t;
  z->Draw(ViewDrawOptions{}, t);
  EXPECT_EQ(t.ops, (std::vector<std::string>{"text 16777215", RecordingTarget::Pen(DrawPen::Zone),
                                             RecordingTarget::Brush(DrawBrush::Hollow),
                                             "polygon 0,0 10,0 10,11 0,11", "label 1 -15,-15,25,25"}));
  // y is (0 + 0 + 11 + 11) / 4 = 5.5, truncated to 5.
  EXPECT_EQ(z->m_ptCentroid, (IntPoint{5, 5}));  // integer mean
  // The moved vertex would give a mean of (27, 27). The centroid stays (5, 5), so later draws
  // don't recompute it.
  z->m_Points[2] = {100, 100};
  RecordingTarget t2;
  z->Draw(ViewDrawOptions{}, t2);
  EXPECT_EQ(z->m_ptCentroid, (IntPoint{5, 5}));  // drawing leaves it as it is
  EXPECT_EQ(t2.ops.back(), "label 1 -15,-15,25,25");

  struct Case
  {
    WorldPoint q;
    bool inside;
  } cases[] = {{{5, 5}, true}, {{11, 5}, false}, {{-1, 5}, false}, {{5, 12}, false}};
  CODZone square;
  for (IntPoint p : {IntPoint{0, 0}, IntPoint{10, 0}, IntPoint{10, 11}, IntPoint{0, 11}})
    square.AddPoint(p);
  // Square 0..10 by 0..11: the centre is inside, and points 1 past either x side or past the top
  // are outside.
  for (const auto& c : cases)
    EXPECT_EQ(square.HitTest(c.q), c.inside) << c.q.x << "," << c.q.y;
  // Alternate filling: the overlap of a doubled outline is outside.
  CODZone bow;
  // This outline crosses itself at (5, 5). A ray from (2, 5) towards +x meets three edges (x 5
  // twice, x 10), so that point is inside. From (5, 2) the ray meets two (x 8 and x 10), so that
  // point is outside.
  for (IntPoint p : {IntPoint{0, 0}, IntPoint{10, 10}, IntPoint{10, 0}, IntPoint{0, 10}})
    bow.AddPoint(p);
  EXPECT_TRUE(bow.HitTest({2, 5}));
  EXPECT_FALSE(bow.HitTest({5, 2}));

  // AddPoint accepts exactly kZoneMaxPoints vertices and refuses the next, leaving the count at
  // the maximum.
  CODZone full;
  for (int i = 0; i < kZoneMaxPoints; ++i)
    ASSERT_TRUE(full.AddPoint({i, i}));
  EXPECT_FALSE(full.AddPoint({0, 0}));
  EXPECT_EQ(full.m_nPoints, kZoneMaxPoints);
  CODZone none;
  RecordingTarget t3;
  none.Draw(ViewDrawOptions{}, t3);  // no vertices: no centroid, nothing drawn
  EXPECT_TRUE(t3.ops.empty());
  EXPECT_FALSE(none.HitTest({0, 0}));
  g_ZoneArray.RemoveAll();
}

// A shown camera always sets the Grey pen. Bitmap 232 at its truncated place (4.7, 6.2 → 4, 6)
// needs the camera option, and printing adds the Print pen between the two. A camera with m_nShown
// 0 records nothing.
TEST(NetworkObjects, CameraDrawing)
{
  struct Case
  {
    int shown;
    bool option, printing;
    std::vector<std::string> ops;
  } cases[] = {
      {1, true, false, {RecordingTarget::Pen(DrawPen::Grey), "bmp 232 4,6 16777215"}},
      {1, false, false, {RecordingTarget::Pen(DrawPen::Grey)}},
      {1,
       true,
       true,
       {RecordingTarget::Pen(DrawPen::Grey), RecordingTarget::Pen(DrawPen::Print), "bmp 232 4,6 16777215"}},
      {0, true, false, {}},
  };
  for (const auto& c : cases) {
    CDrawCCTV cam;
    cam.m_nShown = c.shown;
    cam.m_ptIcon = {4.7, 6.2};
    ViewDrawOptions v;
    v.bShowCCTV = c.option;
    RecordingTarget t;
    t.printing = c.printing;
    cam.Draw(v, t);
    EXPECT_EQ(t.ops, c.ops);
  }
}

// After a clear, links are numbered 0, 1, 2 in construction order. GetAt and RemoveAt refuse
// indexes outside the array (nullptr, false). Removing index 0 moves the rest down without
// renumbering, so the new first link still has m_nIndex 1.
TEST(NetworkObjects, LinkIndexFollowsConstructionOrder)
{
  g_LineArray.RemoveAll();
  for (int i = 0; i < 3; ++i) {
    auto* l = new CDrawLine;
    EXPECT_EQ(l->m_nIndex, i);
    g_LineArray.Add(l);
  }
  EXPECT_EQ(g_LineArray.GetAt(3), nullptr);
  EXPECT_EQ(g_LineArray.GetAt(-1), nullptr);
  EXPECT_FALSE(g_LineArray.RemoveAt(3));
  EXPECT_TRUE(g_LineArray.RemoveAt(0));
  EXPECT_EQ(g_LineArray[0]->m_nIndex, 1);
  g_LineArray.RemoveAll();
  EXPECT_TRUE(g_LineArray.IsEmpty());
}

// ---- per-link series ------------------------------------------------------

TEST(LinkSeriesStore, ValuesReadBackAndResetKeepsFlow)
{
  // A series value is addressed by measure (0..3), source (0..3) and minute (0..4999), and a write
  // must fall inside all three ranges.
  CDrawLine l;
  struct Write
  {
    int measure, source, minute;
    double value;
  } writes[] = {{kMeasureDensity, 0, 0, 12.5}, {kMeasureSpeed, 1, 4999, 61.0},  {kMeasureQueue, 2, 127, 40.0},
                {kMeasureQueue, 2, 128, 41.0}, {kMeasureFlow, 3, 1439, 1800.0}, {kMeasureFlow, 0, 10, -3.0}};
  for (const auto& w : writes)
    ASSERT_TRUE(l.SetSeries(w.measure, w.source, w.minute, w.value));
  // The rows keep floats (the queue as a fraction, read in percent).
  for (const auto& w : writes)
    EXPECT_FLOAT_EQ(l.Series(w.measure, w.source, w.minute), w.value);
  // Outside the series: refused, reads 0.
  for (auto bad :
       {Write{4, 0, 0, 1}, Write{-1, 0, 0, 1}, Write{0, 4, 0, 1}, Write{0, 0, 5000, 1}, Write{0, 0, -1, 1}}) {
    // A refused write changes nothing, and the same address reads 0.
    EXPECT_FALSE(l.SetSeries(bad.measure, bad.source, bad.minute, bad.value));
    EXPECT_EQ(l.Series(bad.measure, bad.source, bad.minute), 0.0);
  }

  // ResetAllLinkSeries sets density and queue to 0 and speed to 75 on every source and minute. It
  // allocates no byte and leaves flow as written.
  std::size_t before = l.m_dSeries.AllocatedBytes();
  ResetAllLinkSeries();
  EXPECT_EQ(l.m_dSeries.AllocatedBytes(), before);  // the reset allocates nothing
  for (int s = 0; s < kSeriesSources; ++s)
    for (int m : {0, 127, 128, 2500, 4999}) {
      EXPECT_EQ(l.Series(kMeasureDensity, s, m), 0.0);
      EXPECT_EQ(l.Series(kMeasureSpeed, s, m), 75.0);
      EXPECT_EQ(l.Series(kMeasureQueue, s, m), 0.0);
    }
  EXPECT_EQ(l.Series(kMeasureFlow, 3, 1439), 1800.0);  // flow unchanged
  EXPECT_EQ(l.Series(kMeasureFlow, 0, 10), -3.0);
  // A link made after the reset reads the reset values too.
  CDrawLine later;
  // A link built after the reset, with nothing written, also reads speed 75. The reset value
  // therefore serves as each row's base rather than being written into pages, which matches the
  // unchanged byte count.
  EXPECT_EQ(later.Series(kMeasureSpeed, 2, 300), 75.0);
  // Writing after the reset: the written minute changes, its neighbours keep
  // the reset value.
  ASSERT_TRUE(l.SetSeries(kMeasureSpeed, 1, 4998, 20.0));
  EXPECT_EQ(l.Series(kMeasureSpeed, 1, 4998), 20.0);
  EXPECT_EQ(l.Series(kMeasureSpeed, 1, 4999), 75.0);
  EXPECT_EQ(l.Series(kMeasureSpeed, 1, 4990), 75.0);
  // LinkSeriesBaseValue is what an unwritten minute reads: 75 for speed, 0 for flow.
  EXPECT_EQ(LinkSeriesBaseValue(kMeasureSpeed), 75.0);
  EXPECT_EQ(LinkSeriesBaseValue(kMeasureFlow), 0.0);
}

TEST(LinkSeriesStore, RunsAndMinutesWrittenInOneGo)
{
  CDrawLine l;
  // A run across a page boundary, and one that reaches past the series:
  // the minutes outside are skipped.
  const double run[] = {1, 2, 3, 4};
  // SetRange writes count values from a start minute and returns how many fell inside 0..4999.
  // From 126 all 4 land; from 4998 only 2 land (4998, 4999); from −2 with 3 values only run[2]
  // lands, at minute 0.
  EXPECT_EQ(l.m_dSeries.SetRange(kMeasureSpeed, kSourcePredict0, 126, run, 4), 4);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(l.Series(kMeasureSpeed, kSourcePredict0, 126 + k), run[k]);
  EXPECT_EQ(l.m_dSeries.SetRange(kMeasureQueue, kSourcePredict1, 4998, run, 4), 2);
  EXPECT_FLOAT_EQ(l.Series(kMeasureQueue, kSourcePredict1, 4999), 2.0);
  EXPECT_EQ(l.m_dSeries.SetRange(kMeasureFlow, kSourceEstimate, -2, run, 3), 1);
  EXPECT_EQ(l.Series(kMeasureFlow, kSourceEstimate, 0), 3.0);
  // A start at the largest int, a measure or source one past the range, or a null run write
  // nothing and return 0.
  EXPECT_EQ(l.m_dSeries.SetRange(kMeasureFlow, kSourceEstimate, 2147483647, run, 4), 0);
  EXPECT_EQ(l.m_dSeries.SetRange(kSeriesMeasures, kSourceEstimate, 0, run, 4), 0);
  EXPECT_EQ(l.m_dSeries.SetRange(kMeasureFlow, kSeriesSources, 0, run, 4), 0);
  EXPECT_EQ(l.m_dSeries.SetRange(kMeasureFlow, kSourceEstimate, 0, nullptr, 4), 0);

  const double four[kSeriesMeasures] = {10, 20, 30, 40};
  // SetMeasures writes all four measures of one source and minute from one array. An out-of-range
  // minute or source makes it return false.
  EXPECT_TRUE(l.m_dSeries.SetMeasures(kSourceObserved, 777, four));
  for (int measure = 0; measure < kSeriesMeasures; ++measure)
    EXPECT_FLOAT_EQ(l.Series(measure, kSourceObserved, 777), four[measure]);
  EXPECT_FALSE(l.m_dSeries.SetMeasures(kSourceObserved, 5000, four));
  EXPECT_FALSE(l.m_dSeries.SetMeasures(-1, 0, four));
  // After a reset, a run writes its minutes and the rest of the page reads
  // the reset values.
  ResetAllLinkSeries();
  // After the reset, minute 130 takes the run's one value, while 129 on the same row reads the
  // speed base 75.
  EXPECT_EQ(l.m_dSeries.SetRange(kMeasureSpeed, kSourcePredict0, 130, run, 1), 1);
  EXPECT_EQ(l.Series(kMeasureSpeed, kSourcePredict0, 130), 1.0);
  EXPECT_EQ(l.Series(kMeasureSpeed, kSourcePredict0, 129), 75.0);
}

// A prediction's stage shown while its rows are written: its minutes (and
// the copy of its last step) read from it, in the series' units, for the
// links and measures it holds and its own source; everything else, and a
// value of it that is not finite, from the rows. Shown no more, the rows
// again, and the stage's values let go.
TEST(LinkSeriesStore, AShownStageIsReadInPlaceOfTheRows)
{
  // Rows of 12.5 (a queue fraction of 0.125 reads back exactly).
  CDrawLine links[3];
  // The stage is matched against these indexes: links 0 and 1 lie in the two-link stage, and link
  // 2 lies beyond it.
  for (int i = 0; i < 3; ++i) {
    links[i].m_nIndex = i;
    for (int source : {kSourceEstimate, kSourcePredict0, kSourcePredict1})
      for (int measure = 0; measure < kSeriesMeasures; ++measure)
        for (int minute = 99; minute <= 103; ++minute)
          ASSERT_TRUE(links[i].SetSeries(measure, source, minute, 12.5));
  }
  // Two steps of two links from minute 100; no flow.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The stage is laid out step by step, one value per link in each step. Density {1, 2, 3, 4}
  // gives link 0 → 1 and link 1 → 2 at step 0, and 3 and 4 at step 1. Speed starts 4 floats on and
  // queue 8 on; flow is left unset.
  auto values = std::make_shared<std::vector<float>>(
      std::vector<float>{1, 2, 3, 4, 5, 6, nan, 8, 0.25f, 0.5f, 0.75f, 1.0f});
  // The weak_ptr watches the buffer: once the store lets go of the stage, nothing else owns it and
  // held expires.
  const std::weak_ptr<std::vector<float>> held = values;
  auto stage = std::make_shared<SeriesStage>();
  stage->firstMinute = 100;
  stage->steps = 2;
  stage->links = 2;
  stage->values[kMeasureDensity] = values->data();
  stage->values[kMeasureSpeed] = values->data() + 4;
  stage->values[kMeasureQueue] = values->data() + 8;
  // keep owns the buffer the raw pointers above point into, so the values live as long as the
  // stage does.
  stage->keep = std::move(values);
  ShowSeriesStage(kSourcePredict0, std::move(stage));

  struct Case
  {
    const char* name;
    int link, measure, source, minute;
    double value;
  };
  // Traced: minute 102 of link 0 repeats its last step, 3. Queue link 1 at step 1 is 1.0, read as
  // 100. Speed link 0 at step 1 is NaN, so minute 101 and its copy at 102 fall back to the rows'
  // 12.5.
  const Case cases[] = {
      {"before the stage", 0, kMeasureDensity, kSourcePredict0, 99, 12.5},
      {"step 0", 0, kMeasureDensity, kSourcePredict0, 100, 1.0},
      {"step 0, second link", 1, kMeasureDensity, kSourcePredict0, 100, 2.0},
      {"step 1", 1, kMeasureDensity, kSourcePredict0, 101, 4.0},
      {"the last step again", 0, kMeasureDensity, kSourcePredict0, 102, 3.0},
      {"after the stage", 0, kMeasureDensity, kSourcePredict0, 103, 12.5},
      {"speed", 1, kMeasureSpeed, kSourcePredict0, 100, 6.0},
      {"queue in percent", 1, kMeasureQueue, kSourcePredict0, 101, 100.0},
      {"a value that is not finite", 0, kMeasureSpeed, kSourcePredict0, 101, 12.5},
      {"its copy past the stage", 0, kMeasureSpeed, kSourcePredict0, 102, 12.5},
      {"a measure it lacks", 0, kMeasureFlow, kSourcePredict0, 100, 12.5},
      {"a link beyond it", 2, kMeasureDensity, kSourcePredict0, 100, 12.5},
      {"the other prediction", 0, kMeasureDensity, kSourcePredict1, 100, 12.5},
      {"the estimation", 0, kMeasureDensity, kSourceEstimate, 100, 12.5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(links[c.link].Series(c.measure, c.source, c.minute), c.value) << c.name;
  double shown = 0;
  // ShownStageValue refuses a negative link and a measure index past the last.
  EXPECT_FALSE(ShownStageValue(kMeasureDensity, kSourcePredict0, 100, -1, shown));
  EXPECT_FALSE(ShownStageValue(kSeriesMeasures, kSourcePredict0, 100, 0, shown));
  // Shown for the estimation: nothing is.
  ShowSeriesStage(kSourceEstimate, std::make_shared<SeriesStage>());

  // Showing nullptr for the source drops the store's hold on the stage. held expires, and the
  // minutes the stage covered read 12.5 again.
  ShowSeriesStage(kSourcePredict0, nullptr);
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(links[0].Series(kMeasureDensity, kSourcePredict0, 100), 12.5);
  EXPECT_EQ(links[1].Series(kMeasureQueue, kSourcePredict0, 101), 12.5);
}

// A record's values come back exactly as it carried them: floats, the
// queue fraction in percent as the fraction times 100. The observation
// source's density row keeps the doubles of the observation file.
TEST(LinkSeriesStore, ValuesKeepTheWidthTheyArriveWith)
{
  CDrawLine l;
  const float density[] = {12.3456789f, 0.1f}, speed[] = {61.0000038f, 1e-7f};
  const float queue[] = {0.123456789f, 1.0f}, flow[] = {1799.99988f, 3.4e38f};
  const float* const values[kSeriesMeasures] = {density, speed, queue, flow};
  // This call writes two steps of stride 1 from minute 4997 for all four measures. With the last
  // flag true, the final step is written again at 4999, the series' last minute.
  l.m_dSeries.SetRecordRun(kSourcePredict0, 4997, values, 1, 2, true);
  for (int t = 0; t < 3; ++t) {
    const int k = t < 2 ? t : 1;  // the last step again at 4999
    EXPECT_EQ(l.Series(kMeasureDensity, kSourcePredict0, 4997 + t), static_cast<double>(density[k])) << t;
    EXPECT_EQ(l.Series(kMeasureSpeed, kSourcePredict0, 4997 + t), static_cast<double>(speed[k])) << t;
    // The queue row reads the float fraction times 100.0 in double. So 0.123456789f comes back as
    // that float's exact value × 100, not as 12.3456789.
    EXPECT_EQ(l.Series(kMeasureQueue, kSourcePredict0, 4997 + t), queue[k] * 100.0) << t;
    EXPECT_EQ(l.Series(kMeasureFlow, kSourcePredict0, 4997 + t), static_cast<double>(flow[k])) << t;
  }
  // A strided run writes only the measures given.
  const float steps[] = {1, 99, 2, 99, 3, 99};
  const float* const speedOnly[kSeriesMeasures] = {nullptr, steps, nullptr, nullptr};
  // Stride 2 takes steps[0], [2] and [4] (1, 2, 3) for minutes 10..12 and skips the 99s. With the
  // flag false, minute 13 keeps the speed base.
  l.m_dSeries.SetRecordRun(kSourceEstimate, 10, speedOnly, 2, 3, false);
  EXPECT_EQ(l.Series(kMeasureSpeed, kSourceEstimate, 12), 3.0);
  EXPECT_EQ(l.Series(kMeasureSpeed, kSourceEstimate, 13), LinkSeriesBaseValue(kMeasureSpeed));

  // More digits than a float holds: kept whole in the observed density row
  // only.
  const double observed = 1234567.891;
  // 1234567.891 needs more digits than a float's 24-bit significand. The observed density row
  // returns it exactly, while the estimation row returns its float rounding.
  ASSERT_TRUE(l.SetSeries(kMeasureDensity, kSourceObserved, 5, observed));
  EXPECT_EQ(l.Series(kMeasureDensity, kSourceObserved, 5), observed);
  ASSERT_TRUE(l.SetSeries(kMeasureDensity, kSourceEstimate, 5, observed));
  EXPECT_EQ(l.Series(kMeasureDensity, kSourceEstimate, 5), static_cast<double>(static_cast<float>(observed)));
  // Of the rows checked, only density of the observation source holds doubles.
  EXPECT_TRUE(LinkSeries::RowHoldsDoubles(kMeasureDensity, kSourceObserved));
  EXPECT_FALSE(LinkSeries::RowHoldsDoubles(kMeasureSpeed, kSourceObserved));
  EXPECT_FALSE(LinkSeries::RowHoldsDoubles(kMeasureDensity, kSourcePredict1));
}

TEST(LinkSeriesStore, MemoryGrowsWithMinutesWritten)
{
  CDrawLine l;
  // A fresh link holds no memory, and 5000 reads leave it at none.
  EXPECT_EQ(l.m_dSeries.AllocatedBytes(), 0u);
  for (int m = 0; m < 5000; ++m)
    (void)l.Series(kMeasureDensity, 0, m);  // reads allocate nothing
  EXPECT_EQ(l.m_dSeries.AllocatedBytes(), 0u);
  // Values m + measure tell each row apart; flow, measure 3, reads m + 3 below.
  for (int measure = 0; measure < kSeriesMeasures; ++measure)
    for (int m = 0; m < 120; ++m)
      l.SetSeries(measure, kSourceEstimate, m, m + measure);
  std::size_t two = l.m_dSeries.AllocatedBytes();
  EXPECT_GT(two, 0u);
  // Four rows of one page of floats each, not 4 x 5000 doubles.
  EXPECT_LE(two, 4u * (sizeof(void*) * LinkSeries::kPages + 8 + LinkSeries::kPageMinutes * sizeof(float)));
  for (int m = 0; m < 120; ++m)
    EXPECT_EQ(l.Series(kMeasureFlow, kSourceEstimate, m), m + 3.0);
  // LinkSeriesAllocatedBytes totals every link. temp's single write raises it, and temp's
  // destruction at the brace brings it back to the same figure.
  std::size_t global = LinkSeriesAllocatedBytes();
  {
    CDrawLine temp;
    temp.SetSeries(0, 0, 0, 1.0);
    EXPECT_GT(LinkSeriesAllocatedBytes(), global);
  }
  EXPECT_EQ(LinkSeriesAllocatedBytes(), global);  // freed with the link
}

// One reader scans every seventh minute while two writers fill the even and odd minutes of the
// same row at once. Afterwards every minute must hold its own value, so concurrent writes to
// neighbouring minutes lose none. The exact compare holds because m × 0.5 is exact and the
// observed density row keeps doubles.
TEST(LinkSeriesStore, ConcurrentWritersAndReader)
{
  CDrawLine l;
  std::atomic<bool> stop{false};
  // The reader's sum is discarded; it only keeps reads running while the writers work.
  std::thread reader([&] {
    double sum = 0;
    while (!stop.load())
      for (int m = 0; m < 5000; m += 7)
        sum += l.Series(kMeasureDensity, kSourceObserved, m);
    (void)sum;
  });
  auto writer = [&l](int first) {
    for (int m = first; m < 5000; m += 2)
      l.SetSeries(kMeasureDensity, kSourceObserved, m, m * 0.5);
  };
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  stop = true;
  reader.join();
  for (int m = 0; m < 5000; ++m)
    ASSERT_EQ(l.Series(kMeasureDensity, kSourceObserved, m), m * 0.5) << m;
}

}  // namespace
