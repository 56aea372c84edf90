// The tests of the simplification that leave a thin area alone, on areas placed by hand on small
// sheets, so that each expected answer follows from the sheet's angles and lengths.
#include "BuiltTopology.h"
#include "ThinAreaFixture.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopGlobalSpecifications.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <utility>

namespace
{
constexpr double kMinSize = 0.5;  // the width limit is 1.01 times this

// A 100 x 0.4 strip whose right end leans at an angle to its bottom edge, with the simplification
// manager ready on it and its domain tables made.
struct LeaningEnd
{
  explicit LeaningEnd(double degrees)
      : lean(0.4 / std::tan(degrees * std::numbers::pi / 180.0)),
        built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {100, 0, 0}, {100 + lean, 0.4, 0}, {0, 0.4, 0}}})),
        sized(SetMinSize(built)),
        areas(&built.algorithms)
  {
    if (SUCCEEDED(built.built))
      built.Manager().SetNumberOfExternalContours(1);  // counted: the strip has a free border
    VyrQelTopAreaManager& base = areas;
    ready = sized && SUCCEEDED(areas.Initialize()) && SUCCEEDED(base.Initialize(nullptr));
  }

  // The manager takes its sizes when it is made.
  static bool SetMinSize(VyrTestBuiltTopology& topology)
  {
    VyrQelTopGlobalSpecifications* specifications =
        SUCCEEDED(topology.built) ? topology.Manager().GetMeshSpecs() : nullptr;
    if (specifications)
      specifications->SetSimplificationSize(kMinSize);
    return specifications != nullptr;
  }

  VyrQelTopDomain* Domain()
  {
    for (VyrQelTopDomain* domain = built.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        return domain;
    return nullptr;
  }

  // Side 1 reduced to the top corner of the leaning end, on the end's edge; side 2 along the bottom
  // from x0 to x1.
  VyrQelTopArea* PointFacingBottom(double x0, double x1)
  {
    const Point corner{100 + lean, 0.4, 0};
    VyrQelTopEdgeUse* end = ThinSheet::UseIn(Domain(), {100, 0, 0}, corner);
    VyrQelTopEdgeUse* bottom = ThinSheet::UseIn(Domain(), {0, 0, 0}, {100, 0, 0});
    if (!end || !bottom)
      return nullptr;
    // At the corner vertex itself: the edge's length on its tessellation is not quite the distance
    // between its ends.
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    end->GetEdge()->GetCurrentVertices(first, last);
    const bool atLast = ThinSheet::Near(ThinSheet::Coordinates(last), corner);
    const double abscissa = atLast ? end->GetEdge()->GetLengthOnTess() : 0.0;
    VyrQelTopPositionOnArea p1(end, abscissa, atLast ? last : first, 0);
    VyrQelTopPositionOnArea p2(end, abscissa, atLast ? last : first, 0);
    VyrQelTopPositionOnArea p3 = ThinSheet::At(bottom, {x0, 0, 0});
    VyrQelTopPositionOnArea p4 = ThinSheet::At(bottom, {x1, 0, 0});
    return areas.CreateArea(&p1, &p2, &p3, &p4, 0);
  }

  double lean;
  VyrTestBuiltTopology built;
  bool sized;
  VyrQelTopAreaManagerSimplification areas;
  bool ready = false;
};
}  // namespace

// The only area of its chain, side 1 a point and side 2 shorter than the width limit, closed at the
// end where the strip ends: bad when side 2 runs nearly across the point's edge (a cosine below 0.3
// on a sheet with a free border), kept when the two make a cosine of 0.5.
TEST(BadAreas, APointFacingAShortSideIsBadWhenTheSideRunsAcrossThePointsEdge)
{
  const struct
  {
    double degrees;  // the lean of the end edge: the cosine that side 2 makes with it
    unsigned char bad;
  } cases[] = {{90.0, 1}, {std::acos(0.25) * 180.0 / std::numbers::pi, 1}, {60.0, 0}};
  for (const auto& row : cases)
  {
    SCOPED_TRACE(row.degrees);
    LeaningEnd sheet(row.degrees);
    ASSERT_TRUE(sheet.ready);
    VyrQelTopArea* area = sheet.PointFacingBottom(99.5, 99.9);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->Is(VyrQelTopAreaIsHalfPoint1));
    EXPECT_EQ(sheet.areas.IsAreaBad(area), row.bad);
    EXPECT_TRUE(AreasAreSound(sheet.areas));
    ExpectTopologySound(sheet.built.Manager());
  }
}

// An open area between the strip's bottom and top, closed at the strip's square right end: bad when
// it is shorter than a quarter of the width limit; kept when it is longer, its sides running on
// parallel; kept at once when it is longer than the topology size. A sheet whose external contours
// were never counted is taken as closed, and none of its open areas is bad.
TEST(BadAreas, AnOpenAreaClosedAtTheEndOfTheStripIsBadOnlyWhenVeryShort)
{
  const struct
  {
    double length;  // of the area, up to the right end
    int externalContours;
    unsigned char bad;
  } cases[] = {{0.1, 1, 1}, {0.6, 1, 0}, {10.0, 1, 0}, {0.1, -1, 0}};
  for (const auto& row : cases)
  {
    SCOPED_TRACE(testing::Message() << row.length << " with " << row.externalContours << " external contours");
    LeaningEnd sheet(90.0);
    ASSERT_TRUE(sheet.ready);
    sheet.built.Manager().SetNumberOfExternalContours(row.externalContours);
    VyrQelTopEdgeUse* bottom = ThinSheet::UseIn(sheet.Domain(), {0, 0, 0}, {100, 0, 0});
    VyrQelTopEdgeUse* top = ThinSheet::UseIn(sheet.Domain(), {0, 0.4, 0}, {100 + sheet.lean, 0.4, 0});
    ASSERT_TRUE(bottom && top);
    const double x = 100.0 - row.length;
    VyrQelTopPositionOnArea p1 = ThinSheet::At(bottom, {x, 0, 0});
    VyrQelTopPositionOnArea p2 = ThinSheet::At(bottom, {100, 0, 0});
    VyrQelTopPositionOnArea p3 = ThinSheet::At(top, {x, 0.4, 0});
    VyrQelTopPositionOnArea p4 = ThinSheet::At(top, {100 + sheet.lean, 0.4, 0});
    VyrQelTopArea* area = sheet.areas.CreateArea(&p1, &p2, &p3, &p4, 0);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->Is(VyrQelTopAreaIsOpen));
    ASSERT_EQ(area->IsClosedArea(2, 1.5, 0, 1e-6), 1);
    ASSERT_LT(0.1, 0.25 * sheet.areas.GetWidthLimit());
    ASSERT_GT(10.0, sheet.built.Manager().GetMeshSpecs()->GetMaxSize());
    EXPECT_EQ(sheet.areas.IsAreaBadOpen(area), row.bad);
    EXPECT_TRUE(AreasAreSound(sheet.areas));
  }
}

// A long pointed area in the tip of a sliver triangle, its sides much longer than the maximum size,
// is kept, pointed at its start (side 1 leaving the tip on the use that starts there, side 2 on the
// one that ends there) as well as at its end (the sides the other way round, running into the tip).
TEST(BadAreas, ALongPointedAreaWhoseSidesMeetAtTheTipIsKept)
{
  const Point tip{0, 0, 0};
  const Point base{1000, 0, 0};
  const Point top{1000, 20, 0};
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{tip, base, top}}));
  ASSERT_TRUE(LeaningEnd::SetMinSize(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  VyrQelTopAreaManager& manager = areas;
  ASSERT_TRUE(SUCCEEDED(areas.Initialize()) && SUCCEEDED(manager.Initialize(nullptr)));
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  while (domain && !domain->IsActive())
    domain = domain->GetNext();
  VyrQelTopEdgeUse* bottom = ThinSheet::UseIn(domain, tip, base);
  VyrQelTopEdgeUse* slope = ThinSheet::UseIn(domain, top, tip);
  ASSERT_TRUE(bottom && slope);

  // The use that leaves the tip along the contour, and the one that arrives there.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  bottom->GetCurrentVertices(start, end);
  const bool bottomLeaves = ThinSheet::Near(ThinSheet::Coordinates(start), tip);
  VyrQelTopEdgeUse* leaving = bottomLeaves ? bottom : slope;
  VyrQelTopEdgeUse* arriving = bottomLeaves ? slope : bottom;
  ASSERT_EQ(arriving->GetNextInContour(), leaving);
  const auto far = [&](VyrQelTopEdgeUse* use) {
    return ThinSheet::At(use, use == bottom ? Point{900, 0, 0} : Point{900, 18, 0});
  };
  // At the tip vertex itself, whichever end of the edge it is.
  const auto atTip = [&](VyrQelTopEdgeUse* use) {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    use->GetEdge()->GetCurrentVertices(first, last);
    const bool atLast = ThinSheet::Near(ThinSheet::Coordinates(last), tip);
    return VyrQelTopPositionOnArea(use, atLast ? use->GetEdge()->GetLengthOnTess() : 0.0,
                                   atLast ? last : first, 0);
  };

  for (const bool pointedStart : {true, false})
  {
    SCOPED_TRACE(pointedStart);
    VyrQelTopEdgeUse* side1 = pointedStart ? leaving : arriving;
    VyrQelTopEdgeUse* side2 = pointedStart ? arriving : leaving;
    VyrQelTopPositionOnArea p1 = pointedStart ? atTip(side1) : far(side1);
    VyrQelTopPositionOnArea p2 = pointedStart ? far(side1) : atTip(side1);
    VyrQelTopPositionOnArea p3 = pointedStart ? atTip(side2) : far(side2);
    VyrQelTopPositionOnArea p4 = pointedStart ? far(side2) : atTip(side2);
    VyrQelTopArea* area = areas.CreateArea(&p1, &p2, &p3, &p4, 0);
    ASSERT_TRUE(area);
    ASSERT_EQ(area->Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe),
              pointedStart ? VyrQelTopAreaIsEnd1Pointe : VyrQelTopAreaIsEnd2Pointe);
    int side = 1;
    ASSERT_GT(area->GetLength(side), 1.5 * areas.GetMaxSize());
    EXPECT_EQ(areas.IsAreaBadPointeNew(area), 0);
  }
}

// A notch 0.1 wide and 10 deep cut into the top of a plate, its sides and bottom made one edge by
// merging away the bottom corners: an open area between the two sides of the notch lies on that
// one edge use. Shorter than half the width limit with its two starts 0.14 apart along the use,
// round the bottom, it is bad; higher up the notch, its starts 4.1 apart and its sides running back
// to back, it is kept, and so is an area longer than half the width limit.
TEST(BadAreas, AnOpenAreaOnOneEdgeUseIsBadWhenShortAndItsStartsMeetAlongTheUse)
{
  const struct
  {
    double from;  // the height of both starts
    double to;    // the height of both ends
    unsigned char bad;
  } cases[] = {{10.02, 10.22, 1}, {12.0, 12.2, 0}, {10.02, 10.42, 0}};
  for (const auto& row : cases)
  {
    SCOPED_TRACE(row.from);
    SCOPED_TRACE(row.to);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0},
                                                               {40, 0, 0},
                                                               {40, 20, 0},
                                                               {20.1, 20, 0},
                                                               {20.1, 10, 0},
                                                               {20, 10, 0},
                                                               {20, 20, 0},
                                                               {0, 20, 0}}}));
    ASSERT_EQ(built.built, S_OK);
    built.Manager().GetMeshSpecs()->SetSimplificationSize(kMinSize);
    for (const auto& [x, y] : {std::pair{20.1, 10.0}, {20.0, 10.0}})
    {
      VyrQelTopVertex* corner = VertexAt(built.Manager(), x, y);
      ASSERT_NE(corner, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
    }
    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    VyrQelTopAreaManager& base = areas;
    ASSERT_EQ(areas.Initialize(), S_OK);
    ASSERT_EQ(base.Initialize(nullptr), S_OK);
    ASSERT_NEAR(areas.GetWidthLimit(), 1.01 * kMinSize, 1e-12);

    // The notch's edge, 20.1 long, and its use in the plate's domain.
    VyrQelTopEdge* notch = nullptr;
    for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->HasStatus(VyrQelTopStatus::Active) && edge->HasStatus(VyrQelTopStatus::External) &&
          std::fabs(edge->GetLengthOnTess() - 20.1) < 1e-6)
        notch = edge;
    ASSERT_NE(notch, nullptr);
    VyrQelTopEdgeUse* use = notch->GetFirstUse();
    ASSERT_NE(use, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    notch->GetCurrentVertices(start, end);
    const bool fromRight = ThinSheet::Coordinates(start)[0] > 20.05;
    // The abscissa of the point at height y on the right side of the notch, or on its left side.
    const auto abscissa = [fromRight](bool right, double y) {
      return right == fromRight ? 20.0 - y : 10.1 + (y - 10.0);
    };
    VyrQelTopPositionOnArea p1(use, abscissa(true, row.from), nullptr, 0);
    VyrQelTopPositionOnArea p2(use, abscissa(true, row.to), nullptr, 0);
    VyrQelTopPositionOnArea p3(use, abscissa(false, row.from), nullptr, 0);
    VyrQelTopPositionOnArea p4(use, abscissa(false, row.to), nullptr, 0);
    VyrQelTopArea* area = areas.CreateArea(&p1, &p2, &p3, &p4, 0);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->Is(VyrQelTopAreaIsOpen));
    EXPECT_EQ(areas.IsAreaBadOpen(area), row.bad);
  }
}
