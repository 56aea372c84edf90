// Thin areas that meet. On the two uses of one edge: two strips stacked across their shared edge,
// each with an area whose first side lies on that edge; the radial pass makes the two sides agree on
// where they start and end, by cropping, extending or splitting one of them, and the validity count
// tells how many pairs still disagree. Along a strip: the junction of two areas that continue each
// other at a vertex of one side moves across from it, and a triangle between them goes.
#include "ThinAreaFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kReference = 10.0;  // the window of the small gaps is a third of it: 3.3
constexpr double kWidthLimit = 15.0;
constexpr double kLength = 100.0;

Point Pt(double x, double y) { return {x, y, 0.0}; }

// Two 100 × 6 strips, one above the other, sharing the edge at y = 6.
struct Stacked : ThinSheet
{
  Stacked() : ThinSheet(VyrBodyBuilder::RectangleGrid(kLength, 12.0, 1, 2), kReference, kWidthLimit)
  {
    for (int rank = 0; rank < 2; ++rank)
    {
      if (VyrQelTopEdgeUse* use = UseBetween(Pt(0, 0), Pt(kLength, 0), rank))
      {
        bottom = use;
        lowShared = UseBetween(Pt(0, 6), Pt(kLength, 6), rank);
      }
      if (VyrQelTopEdgeUse* use = UseBetween(Pt(0, 12), Pt(kLength, 12), rank))
      {
        top = use;
        highShared = UseBetween(Pt(0, 6), Pt(kLength, 6), rank);
      }
    }
    ready = ready && bottom && top && lowShared && highShared && lowShared != highShared;
    // Abscissas on the shared edge grow with x or against it, as the edge runs.
    if (ready)
      forward = At(lowShared, Pt(10, 6)).GetAbscissa() < At(lowShared, Pt(20, 6)).GetAbscissa();
  }
  // The point of the shared edge at abscissa s, and the points above and below it.
  double X(double s) const { return forward ? s : kLength - s; }
  // An area of the lower strip between abscissas from and to of the shared edge.
  VyrQelTopArea* Lower(double from, double to)
  {
    return Area(lowShared, Pt(X(from), 6), Pt(X(to), 6), bottom, Pt(X(from), 0), Pt(X(to), 0));
  }
  VyrQelTopArea* Upper(double from, double to)
  {
    return Area(highShared, Pt(X(from), 6), Pt(X(to), 6), top, Pt(X(from), 12), Pt(X(to), 12));
  }

  VyrQelTopEdgeUse* bottom = nullptr;
  VyrQelTopEdgeUse* top = nullptr;
  VyrQelTopEdgeUse* lowShared = nullptr;
  VyrQelTopEdgeUse* highShared = nullptr;
  bool forward = true;
};

// The stretch of the shared edge, in abscissas, that side 1 of an area covers.
std::pair<double, double> Span(const VyrQelTopArea* area)
{
  const double a = area->GetPtOnArea(1, 1)->GetAbscissa();
  const double b = area->GetPtOnArea(1, 2)->GetAbscissa();
  return {std::min(a, b), std::max(a, b)};
}

// The stretches of the live areas of one strip, in order along the edge.
std::vector<std::pair<double, double>> Spans(const VyrQelTopAreaManager& manager, VyrQelTopEdgeUse* use)
{
  std::vector<std::pair<double, double>> spans;
  for (VyrQelTopArea* area : LiveAreasOf(manager))
    if (area->GetPtOnArea(1, 1)->GetEdgeUse() == use)
      spans.push_back(Span(area));
  std::sort(spans.begin(), spans.end());
  return spans;
}

// The stretches, in abscissas of the shared edge, of the far sides of the live areas whose side 1
// lies on the given use of it, in order.
std::vector<std::pair<double, double>> FarSpans(Stacked& sheet, VyrQelTopEdgeUse* use)
{
  std::vector<std::pair<double, double>> spans;
  for (VyrQelTopArea* area : LiveAreasOf(sheet.areas))
    if (area->GetPtOnArea(1, 1)->GetEdgeUse() == use)
    {
      const double a = sheet.X(ThinSheet::Coordinates(area->GetPtOnArea(2, 1))[0]);
      const double b = sheet.X(ThinSheet::Coordinates(area->GetPtOnArea(2, 2))[0]);
      spans.emplace_back(std::min(a, b), std::max(a, b));
    }
  std::sort(spans.begin(), spans.end());
  return spans;
}

void ExpectSpans(const std::vector<std::pair<double, double>>& spans,
                 const std::vector<std::pair<double, double>>& expected)
{
  ASSERT_EQ(spans.size(), expected.size());
  for (std::size_t i = 0; i < spans.size(); ++i)
  {
    EXPECT_NEAR(spans[i].first, expected[i].first, 1e-6) << i;
    EXPECT_NEAR(spans[i].second, expected[i].second, 1e-6) << i;
  }
}
}  // namespace

TEST(ThinAreaRadial, AnInnerSideIsCroppedExtendedOrTheOuterAreaSplitUntilTheEndsMeet)
{
  // The outer area of the lower strip runs from 20 to 60 along the shared edge; the inner one above
  // it lies inside, sometimes with an area continuing it up to 80. Each row: the inner area, its
  // neighbour, whether collapse mode is on, and the stretches of both strips once the pass is done.
  using Stretches = std::vector<std::pair<double, double>>;
  struct Case
  {
    const char* name;
    double from, to;
    bool neighbour;
    int collapse;
    Stretches lower, upper;
    int unsettled;  // pairs that still disagree, counted from both areas
  };
  const Case cases[] = {
      // Two long, the inner side ends 1 below the outer one: it shrinks onto its low end and goes.
      {"short inner area", 57, 59, false, 0, {{20, 60}}, {}, 0},
      // 4 long, nothing to extend into: the outer high end comes down by 1, then the outer area is
      // cut where the inner one starts.
      {"gap at the high end", 55, 59, false, 0, {{20, 55}, {55, 59}}, {{55, 59}}, 0},
      // With an area continuing it, the inner one takes 1 from it and reaches the outer high end.
      {"gap at the high end, extended", 55, 59, true, 0, {{20, 55}, {55, 60}}, {{55, 60}, {60, 80}}, 0},
      // The low ends meet, the high ends lie 20 apart: the outer area is cut at the inner high end.
      {"far high end", 20, 40, false, 0, {{20, 40}, {40, 60}}, {{20, 40}}, 0},
      // In collapse mode the window is the reference size and nothing is split.
      {"far high end, collapse", 20, 40, false, 1, {{20, 60}}, {{20, 40}}, 2},
      {"gap of 8, collapse", 20, 52, false, 1, {{20, 52}}, {{20, 52}}, 0},
      // The same stretch needs nothing.
      {"same extent", 20, 60, false, 0, {{20, 60}}, {{20, 60}}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Stacked sheet;
    ASSERT_TRUE(sheet.ready);
    sheet.areas.SetCollapseMode(c.collapse);
    ASSERT_NE(sheet.Lower(20, 60), nullptr);
    if (c.neighbour)
    {
      ASSERT_NE(sheet.Upper(c.to, 80), nullptr);
    }
    ASSERT_NE(sheet.Upper(c.from, c.to), nullptr);  // the newest, so the pass starts with it
    const bool same = c.from == 20 && c.to == 60;
    EXPECT_EQ(sheet.areas.CheckRadialValidity(), same ? 0 : c.neighbour ? 4 : 2);
    ASSERT_EQ(sheet.areas.ComputeRadialConnections(), S_OK);
    ExpectSpans(Spans(sheet.areas, sheet.lowShared), c.lower);
    ExpectSpans(Spans(sheet.areas, sheet.highShared), c.upper);
    EXPECT_EQ(sheet.areas.CheckRadialValidity(), c.unsettled);
    ExpectAreasSound(sheet);
  }
}

TEST(ThinAreaRadial, OfTwoPartlyOverlappingSidesOneGivesUpTheSmallOverlap)
{
  // 20 to 60 below, 58 to 90 above: whichever area the pass meets first, the two then touch at one
  // point and together still cover 20 to 90.
  Stacked sheet;
  ASSERT_TRUE(sheet.ready);
  ASSERT_NE(sheet.Lower(20, 60), nullptr);
  ASSERT_NE(sheet.Upper(58, 90), nullptr);
  EXPECT_EQ(sheet.areas.CheckRadialValidity(), 2);
  ASSERT_EQ(sheet.areas.ComputeRadialConnections(), S_OK);
  const auto lower = Spans(sheet.areas, sheet.lowShared);
  const auto upper = Spans(sheet.areas, sheet.highShared);
  ASSERT_EQ(lower.size(), 1U);
  ASSERT_EQ(upper.size(), 1U);
  EXPECT_NEAR(lower[0].first, 20.0, 1e-6);
  EXPECT_NEAR(upper[0].second, 90.0, 1e-6);
  EXPECT_NEAR(lower[0].second, upper[0].first, 1e-6);
  EXPECT_GE(upper[0].first, 58.0 - 1e-6);
  EXPECT_LE(upper[0].first, 60.0 + 1e-6);
  EXPECT_EQ(sheet.areas.CheckRadialValidity(), 0);
  ExpectAreasSound(sheet);
}

// The kind of the meeting of two sides on the two uses of one edge, in abscissas of the shared
// edge: the first rule that fits gives it, so a side reduced to a point at an end of the other is a
// point and not a touch, and a side inside the other that shares its start lies inside.
TEST(ThinAreaRadial, TwoSidesOnTheUsesOfOneEdgeMeetByTheFirstRuleThatFits)
{
  const struct
  {
    double a1, a2, b1, b2;
    short type;
  } cases[] = {
      {30, 30, 30, 30, 6}, {20, 60, 60, 20, 1}, {20, 60, 20, 60, 1}, {20, 20, 20, 60, 6},
      {60, 60, 20, 60, 6}, {20, 60, 20, 20, 6}, {20, 60, 60, 60, 6}, {20, 60, 30, 40, 5},
      {30, 40, 20, 60, 2}, {20, 60, 20, 80, 2}, {20, 60, 60, 80, 3}, {20, 60, 80, 60, 3},
      {20, 60, 10, 20, 3}, {20, 60, 40, 80, 4}, {40, 80, 20, 60, 4}, {20, 40, 50, 80, -1},
  };
  Stacked sheet;
  ASSERT_TRUE(sheet.ready);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.a1 << " " << c.a2 << " " << c.b1 << " " << c.b2);
    VyrQelTopPositionOnArea a1 = ThinSheet::At(sheet.lowShared, Pt(sheet.X(c.a1), 6));
    VyrQelTopPositionOnArea a2 = ThinSheet::At(sheet.lowShared, Pt(sheet.X(c.a2), 6));
    VyrQelTopPositionOnArea b1 = ThinSheet::At(sheet.highShared, Pt(sheet.X(c.b1), 6));
    VyrQelTopPositionOnArea b2 = ThinSheet::At(sheet.highShared, Pt(sheet.X(c.b2), 6));
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    EXPECT_EQ(sheet.areas.FindRadialConnectionType(&a1, &a2, &b1, &b2), c.type);
    const std::string said = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    EXPECT_EQ(said.find("Connection radiale inconnu") != std::string::npos, c.type == -1) << said;
  }
  // Sides that do not meet cannot be adjusted; sides that agree need nothing.
  VyrQelTopArea* lower = sheet.Lower(20, 40);
  VyrQelTopArea* apart = sheet.Upper(50, 80);
  VyrQelTopArea* same = sheet.Upper(20, 40);
  ASSERT_TRUE(lower && apart && same);
  EXPECT_EQ(sheet.areas.AdjustRadialConnection(lower, 1, apart, 1, 0, nullptr), E_FAIL);
  EXPECT_EQ(sheet.areas.AdjustRadialConnection(lower, 1, same, 1, 0, nullptr), S_OK);
  ExpectSpans(Spans(sheet.areas, sheet.lowShared), {{20, 40}});
  ExpectSpans(Spans(sheet.areas, sheet.highShared), {{20, 40}, {50, 80}});
  ExpectAreasSound(sheet);
}

// One solve of two sides that overlap partly, or of one inside the other, on the two uses of the
// shared edge: the small part of one beyond the other, or the small overlap, is taken up by extending
// or cropping one of them, with its facing end when that end is free and alone when only the angle
// allows it; a fixed position never moves. Nothing small: the upper area is cut where the lower
// one's inner end lies, unless collapse mode asks for no cut. In abscissas of the shared edge; the
// window is 3.3, or 10 in collapse mode.
TEST(ThinAreaRadial, OneSolveExtendsCropsOrCutsTheSideFreeToMove)
{
  using Stretches = std::vector<std::pair<double, double>>;
  struct Fixed
  {
    int side;  // 1 and 2 of the lower area, 3 and 4 for sides 1 and 2 of the upper one
    double at;
  };
  // The lower area from a0 to a1, the upper one from b0 to b1, the positions fixed, the mode (1:
  // collapse mode, 3: collapse mode and the split flag), and the stretches of side 1 (on the shared
  // edge) and side 2 (on the free edge) of the lower and of the upper areas after the solve.
  struct Case
  {
    double a0, a1, b0, b1;
    int neighbour;  // a lower area after a1 (1) or from 5 to a0 (3), an upper one after b1 (2)
    std::vector<Fixed> fixed;
    int mode;
    Stretches lower1, lower2, upper1, upper2;
  };
  const double L = 80.0;
  const Case cases[] = {
      // b beyond a by 2: a takes it from its neighbour; with nothing to extend into, b is cropped.
      {20, 60, 40, 62, 1, {}, 0, {{20, 62}, {62, L}}, {{20, 62}, {62, L}}, {{40, 62}}, {{40, 62}}},
      {20, 60, 40, 62, 0, {}, 0, {{20, 60}}, {{20, 60}}, {{40, 60}}, {{40, 60}}},
      // The same, a's facing end and b's fixed: a's side alone; a's inner end fixed too: b's side alone.
      {20,
       60,
       40,
       62,
       1,
       {{2, 60}, {4, 62}},
       0,
       {{20, 62}, {62, L}},
       {{20, 60}, {60, L}},
       {{40, 62}},
       {{40, 62}}},
      {20,
       60,
       40,
       62,
       1,
       {{1, 60}, {4, 62}},
       0,
       {{20, 60}, {60, L}},
       {{20, 60}, {60, L}},
       {{40, 60}},
       {{40, 62}}},
      // a beyond b by 2: b takes it from its neighbour; b's inner end fixed, a is cropped.
      {40, 62, 20, 60, 2, {}, 0, {{40, 62}}, {{40, 62}}, {{20, 62}, {62, L}}, {{20, 62}, {62, L}}},
      {40, 62, 20, 60, 0, {{3, 60}}, 0, {{40, 60}}, {{40, 60}}, {{20, 60}}, {{20, 60}}},
      // An overlap of 2, b's inner end fixed: a gives it up; both facing ends fixed: b's side alone;
      // b's inner end and a's facing end fixed: a's side alone.
      {20, 60, 58, 90, 0, {{3, 58}}, 0, {{20, 58}}, {{20, 58}}, {{58, 90}}, {{58, 90}}},
      {20, 60, 58, 90, 0, {{4, 58}, {2, 60}}, 0, {{20, 60}}, {{20, 60}}, {{60, 90}}, {{58, 90}}},
      {20, 60, 58, 90, 0, {{3, 58}, {2, 60}}, 0, {{20, 58}}, {{20, 60}}, {{58, 90}}, {{58, 90}}},
      // Nothing small: b is cut at a's inner end, in collapse mode only when asked to.
      {20, 60, 40, 90, 0, {}, 0, {{20, 60}}, {{20, 60}}, {{40, 60}, {60, 90}}, {{40, 60}, {60, 90}}},
      {20, 60, 40, 90, 0, {}, 1, {{20, 60}}, {{20, 60}}, {{40, 90}}, {{40, 90}}},
      {20, 60, 40, 90, 0, {}, 3, {{20, 60}}, {{20, 60}}, {{40, 60}, {60, 90}}, {{40, 60}, {60, 90}}},
      // The lower side inside the upper one, short, shrinks onto one of its ends: its high facing end
      // fixed, onto its high end, and goes; both facing ends fixed, its side alone onto its low end;
      // only its low end free, its side alone onto its high end.
      {57, 59, 20, 60, 0, {{2, 59}}, 0, {}, {}, {{20, 60}}, {{20, 60}}},
      {57, 59, 20, 60, 0, {{2, 59}, {2, 57}}, 0, {{57, 57}}, {{57, 59}}, {{20, 60}}, {{20, 60}}},
      {57, 59, 20, 60, 0, {{2, 59}, {2, 57}, {1, 59}}, 0, {{59, 59}}, {{57, 59}}, {{20, 60}}, {{20, 60}}},
      // A long one 1 below the high end, b's facing end fixed: b's side alone gives up the 1.
      {40, 59, 20, 60, 0, {{4, 60}}, 0, {{40, 59}}, {{40, 59}}, {{20, 59}}, {{20, 60}}},
      // 1 above the low end: a takes it from its neighbour; nothing to extend into, b is cropped; b's
      // facing end fixed, b's side alone.
      {21, 40, 20, 60, 3, {}, 0, {{5, 20}, {20, 40}}, {{5, 20}, {20, 40}}, {{20, 60}}, {{20, 60}}},
      {21, 40, 20, 60, 0, {}, 0, {{21, 40}}, {{21, 40}}, {{21, 60}}, {{21, 60}}},
      {21, 40, 20, 60, 0, {{4, 20}}, 0, {{21, 40}}, {{21, 40}}, {{21, 60}}, {{20, 60}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << &c - cases);
    Stacked sheet;
    ASSERT_TRUE(sheet.ready);
    sheet.areas.SetCollapseMode(c.mode & 1);
    VyrQelTopArea* a = sheet.Lower(c.a0, c.a1);
    VyrQelTopArea* b = sheet.Upper(c.b0, c.b1);
    ASSERT_TRUE(a && b);
    if (c.neighbour == 1)
    {
      ASSERT_NE(sheet.Lower(c.a1, L), nullptr);
    }
    if (c.neighbour == 2)
    {
      ASSERT_NE(sheet.Upper(c.b1, L), nullptr);
    }
    if (c.neighbour == 3)
    {
      ASSERT_NE(sheet.Lower(5, c.a0), nullptr);
    }
    for (const Fixed& f : c.fixed)
      for (int end = 1; end <= 2; ++end)
      {
        VyrQelTopPositionOnArea* position =
            (f.side > 2 ? b : a)->GetPtOnArea(f.side > 2 ? f.side - 2 : f.side, end);
        if (std::fabs(sheet.X(ThinSheet::Coordinates(position)[0]) - f.at) < 1e-9)
          position->SetFixed(1);
      }
    VyrQelArrayOfPtr impacted;
    EXPECT_EQ(sheet.areas.AdjustRadialConnection(a, 1, b, 1, c.mode >> 1, &impacted), S_OK);
    ExpectSpans(Spans(sheet.areas, sheet.lowShared), c.lower1);
    ExpectSpans(FarSpans(sheet, sheet.lowShared), c.lower2);
    ExpectSpans(Spans(sheet.areas, sheet.highShared), c.upper1);
    ExpectSpans(FarSpans(sheet, sheet.highShared), c.upper2);
    // The two parts of a cut are handed back to the caller's pass.
    if (c.upper1.size() == 2)
      for (VyrQelTopArea* area : LiveAreasOf(sheet.areas))
        if (area->GetPtOnArea(1, 1)->GetEdgeUse() == sheet.highShared)
        {
          EXPECT_TRUE(impacted.Contains(area));
        }
    ExpectAreasSound(sheet);
  }
}

TEST(ThinAreaRadial, AreasOnTheOtherUseAreFoundWhereTheyOverlapOrWhereTheyMatch)
{
  Stacked sheet;
  ASSERT_TRUE(sheet.ready);
  VyrQelTopArea* lower = sheet.Lower(20, 60);
  VyrQelTopArea* inside = sheet.Upper(30, 40);
  VyrQelTopArea* same = sheet.Upper(20, 60);
  ASSERT_NE(sheet.Upper(70, 90), nullptr);  // beside it, not over it
  ASSERT_TRUE(lower && inside && same);
  for (const unsigned char sameExtentOnly : {0, 1})
  {
    int* sides = nullptr;
    std::unique_ptr<VyrQelArrayOfPtr> found(sheet.areas.GetAreasRadiallyConnected(lower, 1, sides, sameExtentOnly));
    ASSERT_NE(found, nullptr);
    std::vector<void*> areas(found->begin(), found->end());
    if (sameExtentOnly)
      EXPECT_EQ(areas, std::vector<void*>{same});
    else
      EXPECT_EQ(std::set<void*>(areas.begin(), areas.end()), (std::set<void*>{inside, same}));
    for (int i = 0; i < found->Size(); ++i)
      EXPECT_EQ(sides[i], 1);
    delete[] sides;
  }
  // The far side of the lower area lies on the free bottom edge: nothing across it.
  int* sides = nullptr;
  std::unique_ptr<VyrQelArrayOfPtr> none(sheet.areas.GetAreasRadiallyConnected(lower, 2, sides, 0));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Size(), 0);
  delete[] sides;
  // A sides array handed in must be empty.
  int given[1] = {0};
  sides = given;
  EXPECT_EQ(sheet.areas.GetAreasRadiallyConnected(lower, 1, sides, 0), nullptr);
  sides = nullptr;
  EXPECT_EQ(sheet.areas.GetAreasRadiallyConnected(nullptr, 1, sides, 0), nullptr);
  // A manager without its edge table says so first, before it looks at the sides array.
  VyrQelTopAreaManagerMesh bare(nullptr);
  const VyrTestDevLogCapture log;
  sides = given;
  EXPECT_EQ(bare.GetAreasRadiallyConnected(lower, 1, sides, 0), nullptr);
  EXPECT_TRUE(log.Holds("MISSING ATTRIBUTE")) << log.Text();
  EXPECT_FALSE(log.Holds("Pointer should be NULL")) << log.Text();
}

namespace
{
// A 100 × 6 strip whose top side has a vertex at (50, 6).
struct Kinked : ThinSheet
{
  Kinked()
      : ThinSheet(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {kLength, 0, 0}, {kLength, 6, 0}, {50, 6, 0}, {0, 6, 0}}),
                  kReference, kWidthLimit)
  {
    bottom = UseBetween(Pt(0, 0), Pt(kLength, 0));
    topLeft = UseBetween(Pt(0, 6), Pt(50, 6));
    topRight = UseBetween(Pt(50, 6), Pt(kLength, 6));
    ready = ready && bottom && topLeft && topRight;
  }
  // An area from x = a to b along the bottom and from c to d along the top, on the top edge that
  // holds the stretch.
  VyrQelTopArea* Across(double a, double b, double c, double d)
  {
    VyrQelTopEdgeUse* top = std::max(c, d) <= 50.0 ? topLeft : topRight;
    return Area(bottom, Pt(a, 0), Pt(b, 0), top, Pt(c, 6), Pt(d, 6));
  }
  static double X(VyrQelTopPositionOnArea* position) { return Coordinates(position)[0]; }

  VyrQelTopEdgeUse* bottom = nullptr;
  VyrQelTopEdgeUse* topLeft = nullptr;
  VyrQelTopEdgeUse* topRight = nullptr;
};

// The end of side 1 (along the bottom) nearest to x.
VyrQelTopPositionOnArea* BottomEndNear(VyrQelTopArea* area, double x)
{
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(1, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(1, 2);
  return std::fabs(Kinked::X(start) - x) < std::fabs(Kinked::X(end) - x) ? start : end;
}
}  // namespace

TEST(ThinAreaJunction, TheJunctionAtAVertexOfOneSideMovesAcrossFromIt)
{
  // The two areas meet at the top vertex and at x = 40 along the bottom: a slanted junction that
  // the walk brings within one step (a tenth of its 11.7 length) of the foot of the vertex.
  for (const unsigned char snap : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(snap));
    Kinked sheet;
    ASSERT_TRUE(sheet.ready);
    VyrQelTopArea* left = sheet.Across(10, 40, 10, 50);
    VyrQelTopArea* right = sheet.Across(40, 90, 50, 90);
    ASSERT_TRUE(left && right);
    VyrQelTopArea* next = nullptr;
    int nextEnd = 0;
    ASSERT_EQ(sheet.areas.GetAreaLongitudinallyContiguous(left, 2, next, nextEnd), S_OK);
    ASSERT_EQ(next, right);
    ASSERT_EQ(sheet.areas.ImproveContiguousAreas(left, snap), S_OK);
    const double junction = Kinked::X(BottomEndNear(left, 50));
    EXPECT_NEAR(junction, 50.0, 0.1 * std::hypot(10.0, 6.0));
    EXPECT_NEAR(Kinked::X(BottomEndNear(right, 50)), junction, 1e-6);
    // The far ends, without a vertex, draw no snap.
    EXPECT_NEAR(Kinked::X(BottomEndNear(left, 0)), 10.0, 1e-6);
    EXPECT_NEAR(Kinked::X(BottomEndNear(right, 100)), 90.0, 1e-6);
    ExpectAreasSound(sheet);
  }

  // A neighbour already treated (working value 1) is left as it is.
  Kinked sheet;
  ASSERT_TRUE(sheet.ready);
  VyrQelTopArea* left = sheet.Across(10, 40, 10, 50);
  VyrQelTopArea* right = sheet.Across(40, 90, 50, 90);
  ASSERT_TRUE(left && right);
  right->SetWorkingValue(1);
  ASSERT_EQ(sheet.areas.ImproveContiguousAreas(left, 1), S_OK);
  EXPECT_NEAR(Kinked::X(BottomEndNear(left, 50)), 40.0, 1e-6);
  EXPECT_EQ(sheet.areas.ImproveContiguousAreas(nullptr, 1), E_INVALIDARG);
}

TEST(ThinAreaJunction, ATriangleUnderAVertexIsSharedByItsTwoNeighbours)
{
  // Left and right meet the triangle from 45 to 55 below the vertex; it goes and both meet at 50.
  Kinked sheet;
  ASSERT_TRUE(sheet.ready);
  VyrQelTopArea* left = sheet.Across(10, 45, 10, 50);
  VyrQelTopArea* triangle = sheet.Across(45, 55, 50, 50);
  VyrQelTopArea* right = sheet.Across(55, 90, 50, 90);
  ASSERT_TRUE(left && triangle && right);
  ASSERT_TRUE(triangle->Is(VyrQelTopAreaIsHalfPoint2));
  ASSERT_EQ(sheet.areas.ImproveQuality(triangle), S_OK);
  EXPECT_TRUE(triangle->IsDeleted());
  EXPECT_NEAR(Kinked::X(BottomEndNear(left, 50)), 50.0, 1e-6);
  EXPECT_NEAR(Kinked::X(BottomEndNear(right, 50)), 50.0, 1e-6);
  EXPECT_NEAR(Kinked::X(BottomEndNear(left, 0)), 10.0, 1e-6);
  ExpectAreasSound(sheet);

  // An area that is no triangle, and a triangle whose apex is no vertex, stay.
  EXPECT_EQ(sheet.areas.ImproveQuality(left), S_OK);
  EXPECT_FALSE(left->IsDeleted());
  VyrQelTopArea* loose = sheet.Across(92, 96, 94, 94);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(sheet.areas.ImproveQuality(loose), S_OK);
  EXPECT_FALSE(loose->IsDeleted());
  EXPECT_EQ(sheet.areas.ImproveQuality(nullptr), E_INVALIDARG);

  // The same with the sides the other way round: the base is side 2.
  Kinked other;
  ASSERT_TRUE(other.ready);
  const auto across = [&other](double a, double b, double c, double d) {
    return other.Area(std::max(c, d) <= 50.0 ? other.topLeft : other.topRight, Pt(c, 6), Pt(d, 6),
                      other.bottom, Pt(a, 0), Pt(b, 0));
  };
  left = across(10, 45, 10, 50);
  triangle = across(45, 55, 50, 50);
  right = across(55, 90, 50, 90);
  ASSERT_TRUE(left && triangle && right);
  ASSERT_TRUE(triangle->Is(VyrQelTopAreaIsHalfPoint1));
  ASSERT_EQ(other.areas.ImproveQuality(triangle), S_OK);
  EXPECT_TRUE(triangle->IsDeleted());
  const auto bottomNear = [](VyrQelTopArea* area, double x) {
    VyrQelTopPositionOnArea* a = area->GetPtOnArea(2, 1);
    VyrQelTopPositionOnArea* b = area->GetPtOnArea(2, 2);
    return Kinked::X(std::fabs(Kinked::X(a) - x) < std::fabs(Kinked::X(b) - x) ? a : b);
  };
  EXPECT_NEAR(bottomNear(left, 50), 50.0, 1e-6);
  EXPECT_NEAR(bottomNear(right, 50), 50.0, 1e-6);
  EXPECT_NEAR(bottomNear(left, 0), 10.0, 1e-6);
  EXPECT_NEAR(bottomNear(right, 100), 90.0, 1e-6);
  ExpectAreasSound(other);
}

TEST(ThinAreaJunction, AShortJunctionSnapsToTheVertexAtItsFarEnd)
{
  // Two short areas along the bottom, 0 to 2 and 2 to 3, under the top vertex: their far ends lie
  // closer than a third of the reference size, so the junction at 2 moves to the far end that
  // carries a vertex, the corner at 0. Started 1 from the corner, neither far end has one and the
  // junction stays.
  for (const double start : {0.0, 1.0})
  {
    SCOPED_TRACE(start);
    Kinked sheet;
    ASSERT_TRUE(sheet.ready);
    VyrQelTopArea* left = sheet.Across(start, 2, start, 50);
    VyrQelTopArea* right = sheet.Across(2, 3, 50, 90);
    ASSERT_TRUE(left && right);
    const auto top = [](VyrQelTopArea* area, double x) {
      VyrQelTopPositionOnArea* a = area->GetPtOnArea(2, 1);
      VyrQelTopPositionOnArea* b = area->GetPtOnArea(2, 2);
      return std::fabs(Kinked::X(a) - x) < std::fabs(Kinked::X(b) - x) ? a : b;
    };
    VyrQelTopPositionOnArea* q1 = top(left, 50);
    VyrQelTopPositionOnArea* q2 = top(right, 50);
    VyrQelTopPositionOnArea* q3 = BottomEndNear(left, 2);
    VyrQelTopPositionOnArea* q4 = BottomEndNear(right, 2);
    VyrQelTopPositionOnArea* q5 = BottomEndNear(left, start);
    VyrQelTopPositionOnArea* q6 = BottomEndNear(right, 3);
    ASSERT_EQ(q5->GetVertex() != nullptr, start == 0.0);
    ASSERT_EQ(sheet.areas.ImproveWithNearestVertex(left, right, q1, q2, q3, q4, q5, q6), S_OK);
    const double expected = start == 0.0 ? 0.0 : 2.0;
    EXPECT_NEAR(Kinked::X(q3), expected, 1e-6);
    EXPECT_NEAR(Kinked::X(q4), expected, 1e-6);
    EXPECT_EQ(sheet.areas.ImproveWithNearestVertex(left, right, q1, q2, q3, q4, q5, nullptr), E_INVALIDARG);
  }
}

// On a closed edge the vertex at the far end stands at both ends of the edge: the junction goes to
// the end on its own half, and says so when the vertex's position stood at the other end.
TEST(ThinAreaJunction, OnAClosedEdgeTheJunctionSnapsToTheEndOnItsHalf)
{
  constexpr double radius = 5.0;
  // A reference size of 100: every two far ends of the circle lie within a third of it.
  ThinSheet sheet(VyrBodyBuilder::RectangleWithHole(60.0, 40.0, radius), 100.0, 2.0);
  ASSERT_TRUE(sheet.ready);
  VyrQelTopVertex* joint = VertexAt(sheet.Manager(), 30.0 - radius, 20.0);
  ASSERT_NE(joint, nullptr);
  VyrQelTopEdgeWire* loop = nullptr;
  ASSERT_EQ(sheet.built.modifier->InactivateVertex(joint, loop, 0, nullptr), S_OK);
  ASSERT_NE(loop, nullptr);
  VyrQelTopEdge* edge = loop;
  ASSERT_TRUE(edge->IsLoop());
  VyrQelTopVertex* seam = nullptr;
  VyrQelTopVertex* same = nullptr;
  edge->GetCurrentVertices(seam, same);
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  VyrQelTopEdgeUse* use = uses.Next();
  ASSERT_NE(use, nullptr);
  const double length = edge->GetLengthOnTess();
  // Two areas for the call to name; the positions it moves are its own.
  VyrQelTopEdgeUse* bottom = sheet.UseBetween(Pt(0, 0), Pt(60, 0));
  ASSERT_NE(bottom, nullptr);
  VyrQelTopArea* a = sheet.Area(bottom, Pt(10, 0), Pt(20, 0), bottom, Pt(40, 0), Pt(30, 0));
  VyrQelTopArea* b = sheet.Area(bottom, Pt(20, 0), Pt(25, 0), bottom, Pt(35, 0), Pt(30, 0));
  ASSERT_TRUE(a && b);

  const struct
  {
    double junction, vertexAt;  // shares of the length
    double expected;
    const char* said;
  } cases[] = {
      {0.2, 1.0, 0.0, "ImproveWithNearestVertex : ajustement deb pour une edge loop \n"},
      {0.7, 0.0, 1.0, "ImproveWithNearestVertex : ajustement fin pour une edge loop \n"},
      {0.2, 0.0, 0.0, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.junction);
    VyrQelTopPositionOnArea q1(use, 0.4 * length, nullptr, 0);
    VyrQelTopPositionOnArea q2(use, 0.4 * length, nullptr, 0);
    VyrQelTopPositionOnArea q3(use, c.junction * length, nullptr, 0);
    VyrQelTopPositionOnArea q4(use, c.junction * length, nullptr, 0);
    VyrQelTopPositionOnArea q5(use, c.vertexAt * length, seam, 0);
    VyrQelTopPositionOnArea q6(use, 0.5 * length, nullptr, 0);
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    EXPECT_EQ(sheet.areas.ImproveWithNearestVertex(a, b, &q1, &q2, &q3, &q4, &q5, &q6), S_OK);
    const std::string said = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    EXPECT_NEAR(q3.GetAbscissa(), c.expected * length, 1e-9);
    EXPECT_NEAR(q4.GetAbscissa(), c.expected * length, 1e-9);
    if (c.said)
    {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    else
    {
      EXPECT_EQ(said.find("edge loop"), std::string::npos) << said;
    }
  }
}

// The two uses of one edge run against each other: their tangents at a vertex cancel, so there is
// no direction to walk the junction along, and nothing moves.
TEST(ThinAreaJunction, OpposedTangentsAtTheVertexGiveNoWalk)
{
  Stacked sheet;
  ASSERT_TRUE(sheet.ready);
  VyrQelTopArea* a = sheet.Lower(20, 60);
  VyrQelTopArea* b = sheet.Upper(60, 90);
  ASSERT_TRUE(a && b);
  VyrQelTopPositionOnArea q1 = ThinSheet::At(sheet.lowShared, Pt(kLength, 6));
  VyrQelTopPositionOnArea q2 = ThinSheet::At(sheet.highShared, Pt(kLength, 6));
  ASSERT_TRUE(q1.GetVertex() && q1.GetVertex() == q2.GetVertex());
  VyrQelTopPositionOnArea q3 = ThinSheet::At(sheet.bottom, Pt(60, 0));
  VyrQelTopPositionOnArea q4 = ThinSheet::At(sheet.bottom, Pt(60, 0));
  VyrQelTopPositionOnArea q5 = ThinSheet::At(sheet.bottom, Pt(20, 0));
  VyrQelTopPositionOnArea q6 = ThinSheet::At(sheet.bottom, Pt(90, 0));
  EXPECT_EQ(sheet.areas.ImproveLongitudinalAngle(a, b, &q1, &q2, &q3, &q4, &q5, &q6), E_FAIL);
  EXPECT_NEAR(ThinSheet::Coordinates(&q3)[0], 60.0, 1e-9);
  EXPECT_NEAR(ThinSheet::Coordinates(&q4)[0], 60.0, 1e-9);
  EXPECT_EQ(sheet.areas.ImproveLongitudinalAngle(a, b, &q1, &q2, &q3, &q4, &q5, nullptr), E_INVALIDARG);
}
