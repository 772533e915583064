// The control panel's rules: display modes with the legend ramp and the
// path colours, the layer toggles, the reset of Specify Origin, and the
// property rows of a link.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CDrawLine.h"
#include "ConsoleState.h"
#include "ControlPanelLogic.h"

namespace {

using D = DisplayMeasure;

// The fixture holds one estimation view and two prediction views. ViewSet keeps their addresses,
// so every panel call writes straight into est, p0 and p1. TearDown restores g_ColorRamp, a global
// that the estimation modes rewrite; without it, one test's ramp would carry into the next test's
// expectations.
class Panel : public ::testing::Test
{
protected:
  NetworkViewModel est{{kViewCurrentCondition, 0}};
  NetworkViewModel p0{{kViewPrediction0, 1}};
  NetworkViewModel p1{{kViewPrediction1, 3}};
  ViewSet views{&est, &p0, &p1};
  PanelMarks marks;
  void TearDown() override { CopyDefaultRamp(g_ColorRamp, false); }
};

// Speed mode writes a ramp with 0x0000FF at index 0 and 0x00FF00 at index 4. It also turns off the
// vehicle and UE-path layers of the estimation view and records the mode in marks.currentMode. The
// prediction views keep kNone.
TEST_F(Panel, EstimationModesSetTheLegendRamp)
{
  est.m_bShowVehicles = est.m_bShowUEPaths = true;
  SetEstimationDisplayMode(views, D::kSpeed, marks);
  EXPECT_EQ(est.m_nDisplayMeasure, D::kSpeed);
  EXPECT_EQ(g_ColorRamp[0], 0x0000FFu);  // red first for speed
  EXPECT_EQ(g_ColorRamp[4], 0x00FF00u);
  EXPECT_FALSE(est.m_bShowVehicles);
  EXPECT_FALSE(est.m_bShowUEPaths);
  EXPECT_EQ(marks.currentMode, D::kSpeed);
  EXPECT_EQ(p0.m_nDisplayMeasure, D::kNone);

  // After speed, density puts 0x00FF00 at index 0, the value speed had put at index 4, so the
  // order of the ramp depends on the measure.
  SetEstimationDisplayMode(views, D::kDensity, marks);
  EXPECT_EQ(g_ColorRamp[0], 0x00FF00u);
  EXPECT_EQ(marks.currentMode, D::kDensity);

  // Density set 0x00FF00 just before, so this check shows that queue keeps the density ramp while
  // marks.currentMode still moves to kQueue.
  SetEstimationDisplayMode(views, D::kQueue, marks);  // queue leaves the ramp
  EXPECT_EQ(g_ColorRamp[0], 0x00FF00u);
  EXPECT_EQ(marks.currentMode, D::kQueue);
}

// Prediction modes set the measure on both prediction views at once. The ramp keeps 0x00FF00 at
// index 0, while m_PathColors of each prediction view takes the order that estimation speed gave
// the ramp.
TEST_F(Panel, PredictionModesLeaveTheLegendAndSetPathColours)
{
  SetPredictionDisplayMode(views, D::kSpeed, marks);
  EXPECT_EQ(g_ColorRamp[0], 0x00FF00u);
  EXPECT_EQ(p0.m_nDisplayMeasure, D::kSpeed);
  EXPECT_EQ(p1.m_nDisplayMeasure, D::kSpeed);
  EXPECT_EQ(p0.m_PathColors[0], 0x0000FFu);
  EXPECT_EQ(p1.m_PathColors[4], 0x00FF00u);
  EXPECT_EQ(est.m_nDisplayMeasure, D::kNone);
  EXPECT_EQ(marks.predictionMode, D::kSpeed);

  // Each prediction view shows only its own path list: p0 shows paths 0 and p1 shows paths 1.
  SetPredictionDisplayMode(views, D::kTravelTime, marks);  // travel time shows the paths
  EXPECT_TRUE(p0.m_bShowPaths0);
  EXPECT_FALSE(p0.m_bShowPaths1);
  EXPECT_TRUE(p1.m_bShowPaths1);
  EXPECT_FALSE(p1.m_bShowPaths0);
  EXPECT_EQ(p0.m_PathColors[0], 0x0000FFu);  // travel time keeps the colours
  EXPECT_EQ(marks.predictionMode, D::kTravelTime);

  // Density clears both path flags and swaps the path colours to the density order, with 0x00FF00
  // first.
  SetPredictionDisplayMode(views, D::kDensity, marks);  // density hides them again
  EXPECT_FALSE(p0.m_bShowPaths0);
  EXPECT_FALSE(p1.m_bShowPaths1);
  EXPECT_EQ(p0.m_PathColors[0], 0x00FF00u);
}

TEST_F(Panel, TogglesAndTheirBoxes)
{
  // The zone toggle flips est and p0 and leaves p1 alone. The box follows the new value: false
  // after the first call, true after the second.
  ToggleZones(views, marks);  // zones start on
  EXPECT_FALSE(p0.m_bShowZones);
  EXPECT_FALSE(est.m_bShowZones);
  EXPECT_TRUE(p1.m_bShowZones);
  EXPECT_FALSE(marks.zonesBox);
  ToggleZones(views, marks);
  EXPECT_TRUE(p0.m_bShowZones);
  EXPECT_TRUE(marks.zonesBox);
  EXPECT_TRUE(p1.m_bShowZones);  // twice leaves prediction view 1 untouched

  // Bus routes start off in every view. One toggle turns them on in est and p0 and sets the box,
  // while p1 is skipped as it is for zones.
  ToggleBusRoutes(views, marks);
  EXPECT_TRUE(p0.m_bShowBusRoutes && est.m_bShowBusRoutes && marks.busRoutesBox);
  EXPECT_FALSE(p1.m_bShowBusRoutes);

  p1.m_bShowSignals = true;  // signals flip in each view, the box shows the estimation view's
  ToggleSignals(views, marks);
  EXPECT_TRUE(est.m_bShowSignals && p0.m_bShowSignals);
  EXPECT_FALSE(p1.m_bShowSignals);
  EXPECT_TRUE(marks.signalsBox);
}

// Reset with the prediction-0 role clears zones, bus routes and signals in est and p0, but not in
// p1. It keeps the estimation measure and both modes in marks and clears the three box marks. With
// the current-condition role it also sets the estimation measure to kNone, turns vehicles off and
// sets marks.currentMode to kNone.
TEST_F(Panel, ResetDisplayOptions)
{
  for (NetworkViewModel* v : {&est, &p0, &p1})
    v->m_bShowZones = v->m_bShowBusRoutes = v->m_bShowSignals = true;
  est.m_nDisplayMeasure = D::kSpeed;
  est.m_bShowVehicles = true;
  marks = {D::kSpeed, D::kDensity, true, true, true};
  ResetDisplayOptions(views, kViewPrediction0, marks);
  EXPECT_FALSE(p0.m_bShowZones || p0.m_bShowBusRoutes || p0.m_bShowSignals);
  EXPECT_FALSE(est.m_bShowZones || est.m_bShowBusRoutes || est.m_bShowSignals);
  EXPECT_TRUE(p1.m_bShowZones);
  EXPECT_EQ(est.m_nDisplayMeasure, D::kSpeed);
  EXPECT_EQ(marks, (PanelMarks{D::kSpeed, D::kDensity, false, false, false}));
  ResetDisplayOptions(views, kViewCurrentCondition, marks);
  EXPECT_EQ(est.m_nDisplayMeasure, D::kNone);
  EXPECT_FALSE(est.m_bShowVehicles);
  EXPECT_EQ(marks.currentMode, D::kNone);
}

// The link ID row shows m_nIndex + 1 (6 gives "7"), and type 5 reads "Arterial". Length is in
// feet: 10560 / 5280 = "2.00" mi. Numbers are printed with two decimals, so 12.345 gives "12.35".
// The measure rows read the series at the same two arguments passed to SetSeries.
TEST(LinkPropertyRows, TenRowsAtTheEstimationMinute)
{
  CDrawLine link;
  link.m_nIndex = 6;
  link.m_nFromNode = 101;
  link.m_nToNode = 202;
  link.m_nLinkType = 5;
  link.m_nLanes = 3;
  link.m_dLength = 10560;
  link.m_dSatRate = 1900.5;
  link.SetSeries(kMeasureDensity, 0, 30, 12.345);
  link.SetSeries(kMeasureSpeed, 0, 30, 55);
  link.SetSeries(kMeasureQueue, 0, 30, 35);
  const std::vector<PropertyRow> expected = {
      {"Link ID", "7"},
      {"From Node", "101"},
      {"To Node", "202"},
      {"Type", "Arterial"},
      {"Numbers of Lanes", "3"},
      {"Length (mi)", "2.00"},
      {"Sat Rate (veh/hr/ln)", "1900.50"},
      {"Density (veh/mi/ln)", "12.35"},
      {"Speed (mi/hr)", "55.00"},
      {"Queue (% length)", "35.00"},
  };
  EXPECT_EQ(LinkPropertyRows(link, 0, 30), expected);

  // At (0, 0) nothing was stored, so rows 7 to 9 (density, speed, queue) show "--" while the ten
  // rows stay.
  const std::vector<PropertyRow> before = LinkPropertyRows(link, 0, 0);
  ASSERT_EQ(before.size(), 10u);
  for (int i = 7; i < 10; ++i)
    EXPECT_EQ(before[static_cast<std::size_t>(i)].second, "--");
}

TEST(LinkPropertyRows, LongAndOddValuesAreShownWhole)
{
  CDrawLine link;
  link.m_nLinkType = 99;
  link.m_dSatRate = 1e25;
  link.SetSeries(kMeasureDensity, 1, 3, std::numeric_limits<double>::quiet_NaN());
  link.SetSeries(kMeasureSpeed, 1, 3, -std::numeric_limits<float>::max());  // the rows keep floats
  const std::vector<PropertyRow> rows = LinkPropertyRows(link, 1, 3);
  // A link type with no name reads "None Type".
  EXPECT_EQ(rows[3].second, "None Type");
  // 1e25 cannot be held exactly in a double, so fixed notation prints the stored value,
  // 10000000000000000905969664, rather than a rounded 1e25.
  EXPECT_EQ(rows[6].second, "10000000000000000905969664.00");
  // A NaN density gives " nan", leading space included.
  EXPECT_EQ(rows[7].second, " nan");
  EXPECT_EQ(rows[8].second.size(), 43u);  // "-3" + 38 digits + ".00"
}

TEST(StartedProgramLine, TheLaunchersLineNamesTheFileTheTitleAndTheProcess)
{
  EXPECT_EQ(StartedProgramLine("naming_service.bat", "Naming_Service", 4194304),
            "Started naming_service.bat (Naming_Service), process 4194304.");
  EXPECT_EQ(StartedProgramLine("nowsim.bat", "NOWSIM", 7), "Started nowsim.bat (NOWSIM), process 7.");
}

}  // namespace
