// Thin areas on flat strips: the record's shape and measures, the manager's tables and lookups, the
// facing-position tests and the shape tests, each against the strip's own geometry.
#include "MadePart.h"
#include "ThinAreaFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelDebugger.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

namespace
{
constexpr double kReference = 2.5;
constexpr double kWidthLimit = 15.0;

const Point kOrigin{0.0, 0.0, 0.0};
Point Pt(double x, double y) { return {x, y, 0.0}; }

// A 100 × 6 strip with its four edge uses.
struct Strip : ThinSheet
{
  Strip() : ThinSheet(VyrTestBodies::Strip(100.0, 6.0), kReference, kWidthLimit)
  {
    bottom = UseBetween(kOrigin, Pt(100, 0));
    top = UseBetween(Pt(0, 6), Pt(100, 6));
    left = UseBetween(kOrigin, Pt(0, 6));
    right = UseBetween(Pt(100, 0), Pt(100, 6));
    ready = ready && bottom && top && left && right;
  }
  // An area across the strip between x = from and x = to.
  VyrQelTopArea* Across(double from, double to, double topFrom, double topTo)
  {
    return Area(bottom, Pt(from, 0), Pt(to, 0), top, Pt(topFrom, 6), Pt(topTo, 6));
  }
  VyrQelTopArea* Across(double from, double to) { return Across(from, to, from, to); }

  VyrQelTopEdgeUse* bottom = nullptr;
  VyrQelTopEdgeUse* top = nullptr;
  VyrQelTopEdgeUse* left = nullptr;
  VyrQelTopEdgeUse* right = nullptr;
};

double X(VyrQelTopPositionOnArea* position) { return ThinSheet::Coordinates(position)[0]; }
double Width(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b)
{
  return ThinSheet::Distance(ThinSheet::Coordinates(a), ThinSheet::Coordinates(b));
}
int Kind(const VyrQelTopArea* area) { return area->GetStatus() & kVyrQelTopAreaKindMask; }

// The area walks from x = 0: a reversed area exchanges its ends.
void StartAtOrigin(VyrQelTopArea* area)
{
  if (X(area->GetPtOnArea(1, 1)) > 1.0)
    area->Reverse();
}
}  // namespace

TEST(ThinAreaRecord, KindsFollowTheSidesAndTheWideAngleBitStays)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetTag(), 1);
  EXPECT_EQ(Kind(area), VyrQelTopAreaIsOpen);
  EXPECT_TRUE(area->IsFullOpen());
  EXPECT_FALSE(area->Is(VyrQelTopAreaIsWideAngle));
  // Side 1 starts where side 2 starts, across the strip.
  EXPECT_NEAR(Width(area->GetPtOnArea(1, 1), area->GetPtOnArea(2, 1)), 6.0, 1e-9);
  int end = 0;
  EXPECT_NEAR(area->GetHeight(end), 6.0, 1e-9);
  EXPECT_EQ(end, 2);  // equal widths answer the end end
  int side = 0;
  EXPECT_NEAR(area->GetLength(side), 80.0, 1e-9);
  ExpectAreasSound(strip);

  // Side 1 folded onto its start is a point, and the area keeps its wide-angle bit once lengthened.
  VyrQelTopPositionOnArea* end1 = area->GetPtOnArea(1, 2);
  const double far = end1->GetAbscissa();
  area->MovePoint(*end1, area->GetPtOnArea(1, 1));
  EXPECT_EQ(Kind(area), VyrQelTopAreaIsHalfPoint1);
  EXPECT_TRUE(area->Is(VyrQelTopAreaIsWideAngle));
  EXPECT_TRUE(area->IsValid());
  end1->MoveAbsc(far, 1e-6);
  area->RefreshStatus();
  EXPECT_EQ(Kind(area), VyrQelTopAreaIsOpen);
  EXPECT_TRUE(area->Is(VyrQelTopAreaIsWideAngle));

  // A side-1 point on the corner that side 2 leaves from closes a triangle: a point.
  VyrQelTopArea* corner = strip.Area(strip.bottom, kOrigin, kOrigin, strip.left, kOrigin, Pt(0, 3));
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(Kind(corner), VyrQelTopAreaIsPoint);
  EXPECT_EQ(corner->GetTag(), 2);
  ExpectAreasSound(strip);

  EXPECT_EQ(area->GetPtOnArea(3, 1), nullptr);
  EXPECT_EQ(area->GetVertexOnArea(3, 1), nullptr);
}

TEST(ThinAreaRecord, WidthsMeasureTheStrip)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* whole = strip.Across(0, 100);
  ASSERT_NE(whole, nullptr);
  double widest = 0.0;
  double narrowest = 0.0;
  double mean = 0.0;
  ASSERT_EQ(whole->GetWidths(widest, narrowest, mean, nullptr, nullptr, 0, 1e-6), S_OK);
  EXPECT_NEAR(widest, 6.0, 1e-6);
  EXPECT_NEAR(narrowest, 6.0, 1e-6);
  EXPECT_NEAR(mean, 6.0, 1e-6);

  // The width of a trapezoid grows from 3 to 9: its largest width is at the wide end.
  ThinSheet trapezoid(VyrTestBodies::Trapezoid(60.0, 3.0, 9.0), kReference, kWidthLimit);
  ASSERT_TRUE(trapezoid.ready);
  VyrQelTopEdgeUse* bottom = trapezoid.UseBetween(kOrigin, Pt(60, 0));
  VyrQelTopEdgeUse* top = trapezoid.UseBetween(Pt(0, 3), Pt(60, 9));
  ASSERT_TRUE(bottom && top);
  VyrQelTopArea* area = trapezoid.Area(bottom, kOrigin, Pt(60, 0), top, Pt(0, 3), Pt(60, 9));
  ASSERT_NE(area, nullptr);
  VyrQelTopPositionOnArea at1(bottom, 0.0, nullptr, 0);
  VyrQelTopPositionOnArea at2(top, 0.0, nullptr, 0);
  ASSERT_EQ(area->GetWidths(widest, narrowest, mean, &at1, &at2, 0, 1e-6), S_OK);
  EXPECT_NEAR(widest, 9.0, 1e-6);
  EXPECT_NEAR(narrowest, 3.0, 1e-6);
  EXPECT_GT(mean, 3.0);
  EXPECT_LT(mean, 9.0);
  EXPECT_NEAR(X(&at1), 60.0, 1e-6);
  EXPECT_NEAR(Width(&at1, &at2), 9.0, 1e-6);
  ExpectAreasSound(trapezoid);
}

TEST(ThinAreaRecord, TargetWidthIsFoundWhereTheStripWidens)
{
  ThinSheet trapezoid(VyrTestBodies::Trapezoid(60.0, 3.0, 9.0), kReference, kWidthLimit);
  ASSERT_TRUE(trapezoid.ready);
  VyrQelTopEdgeUse* bottom = trapezoid.UseBetween(kOrigin, Pt(60, 0));
  VyrQelTopEdgeUse* top = trapezoid.UseBetween(Pt(0, 3), Pt(60, 9));
  ASSERT_TRUE(bottom && top);
  VyrQelTopArea* area = trapezoid.Area(bottom, kOrigin, Pt(60, 0), top, Pt(0, 3), Pt(60, 9));
  ASSERT_NE(area, nullptr);
  StartAtOrigin(area);
  VyrQelTopPositionOnArea at1(*area->GetPtOnArea(1, 1));
  VyrQelTopPositionOnArea at2(*area->GetPtOnArea(2, 1));
  // From the narrow end, the strip reaches a width of 6 half-way: x = 30 on the top line, a little
  // more measured square to it; the walk samples every 1.25 mm.
  EXPECT_NEAR(area->GetTargetWidth(1, 6.0, &at1, &at2, 1e-6), -6.0, 1e-12);
  EXPECT_GT(X(&at1), 30.0);
  EXPECT_LT(X(&at1), 31.6);
  EXPECT_GT(Width(&at1, &at2), 6.0);
  EXPECT_LT(Width(&at1, &at2), 6.2);
  // Without outputs it refuses.
  EXPECT_EQ(area->GetTargetWidth(1, 6.0, nullptr, &at2, 1e-6), -1.0);

  // A stretch shorter than two steps is still walked with half the reference size: side 2, the
  // longer, steps 1.25 and side 1 its share of that, so the first sample already passes 3.1.
  VyrQelTopArea* shortArea = trapezoid.Area(bottom, kOrigin, Pt(2, 0), top, Pt(0, 3), Pt(2, 3.2));
  ASSERT_NE(shortArea, nullptr);
  StartAtOrigin(shortArea);
  VyrQelTopPositionOnArea near1(*shortArea->GetPtOnArea(1, 1));
  VyrQelTopPositionOnArea near2(*shortArea->GetPtOnArea(2, 1));
  EXPECT_NEAR(shortArea->GetTargetWidth(1, 3.1, &near1, &near2, 1e-6), -3.1, 1e-12);
  EXPECT_NEAR(X(&near1), 0.5 * kReference * 2.0 / std::hypot(2.0, 0.2), 1e-6);
}

TEST(ThinAreaRecord, WalksRefuseWhatTheyCannotWalk)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  // Two points: no length, no step.
  VyrQelTopArea* dot = strip.Across(50, 50);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(Kind(dot), VyrQelTopAreaIsPoint);
  double widest = 0.0;
  double narrowest = 0.0;
  double mean = 0.0;
  EXPECT_EQ(dot->GetWidths(widest, narrowest, mean, nullptr, nullptr, 0, -1.0), E_FAIL);
  VyrQelTopPositionOnArea at1(*dot->GetPtOnArea(1, 1));
  VyrQelTopPositionOnArea at2(*dot->GetPtOnArea(2, 1));
  EXPECT_EQ(dot->GetTargetWidth(1, 3.0, &at1, &at2, -1.0), -1.0);

  // A side that an edit left across two edge uses has no length to walk.
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  VyrQelTopPositionOnArea onRight = ThinSheet::At(strip.right, Pt(100, 3));
  area->GetPtOnArea(1, 2)->Move(&onRight);
  int side = 1;
  EXPECT_EQ(area->GetLength(side), std::numeric_limits<double>::max());
  EXPECT_EQ(area->GetWidths(widest, narrowest, mean, nullptr, nullptr, 0, 1e-6), E_FAIL);
  EXPECT_EQ(area->GetTargetWidth(1, 3.0, &at1, &at2, 1e-6), -1.0);
  EXPECT_EQ(area->Check(0), E_FAIL);
}

// Two lengths are equal when either lies within the tolerance of the other, the bound included.
TEST(ThinAreaManager, LengthsAreEqualWithinTheToleranceEitherWay)
{
  const struct
  {
    double a, b, tolerance;
    short equal;
  } cases[] = {{10.0, 10.0, 0.0, 1}, {10.0, 10.25, 0.25, 1}, {10.25, 10.0, 0.25, 1},
               {10.0, 10.5, 0.25, 0}, {10.5, 10.0, 0.25, 0}, {-1.0, 1.0, 1.5, 0}};
  for (const auto& [a, b, tolerance, equal] : cases)
    EXPECT_EQ(VyrQelTopAreaManager::AreEqual(a, b, tolerance), equal) << a << " " << b << " " << tolerance;
}

TEST(ThinAreaManager, TablesFollowCreationAndDeletion)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* across = strip.Across(10, 90);
  VyrQelTopArea* corner = strip.Area(strip.bottom, Pt(92, 0), Pt(98, 0), strip.right, Pt(100, 1), Pt(100, 5));
  ASSERT_TRUE(across && corner);
  ExpectAreasSound(strip);
  EXPECT_EQ(strip.areas.GetFirstArea(), corner);
  EXPECT_EQ(strip.areas.GetNumberArea(), 2);
  VyrQelArrayOfPtr* inDomain = nullptr;
  ASSERT_TRUE(strip.areas.GetAreasOnDomain(strip.Domain(), inDomain));
  ASSERT_NE(inDomain, nullptr);
  EXPECT_EQ(inDomain->Size(), 2);

  // An edit moved the corner area's second side onto the top edge; deleting it still empties every
  // list that holds it, the right edge's too.
  VyrQelTopPositionOnArea onTop1 = ThinSheet::At(strip.top, Pt(97, 6));
  VyrQelTopPositionOnArea onTop2 = ThinSheet::At(strip.top, Pt(93, 6));
  corner->GetPtOnArea(2, 1)->Move(&onTop1);
  corner->GetPtOnArea(2, 2)->Move(&onTop2);
  strip.areas.DeleteArea(corner);
  EXPECT_EQ(corner, nullptr);
  EXPECT_EQ(strip.areas.GetAreasOnEdge(strip.right->GetEdge()), nullptr);
  EXPECT_EQ(strip.areas.GetNumberArea(), 1);
  ExpectAreasSound(strip);

  // The last area of a domain leaves the domain in the map without a list.
  strip.areas.DeleteArea(across);
  EXPECT_TRUE(strip.areas.GetAreasOnDomain(strip.Domain(), inDomain));
  EXPECT_EQ(inDomain, nullptr);

  // Initialize forgets every area, the oldest one too, and tags start again at 1.
  strip.Across(10, 40);
  strip.Across(50, 90);
  ASSERT_EQ(strip.areas.Initialize(nullptr), S_OK);
  EXPECT_EQ(strip.areas.GetFirstArea(), nullptr);
  EXPECT_EQ(strip.areas.GetNumberArea(), 0);
  VyrQelTopArea* fresh = strip.Across(10, 40);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetTag(), 1);

  // Unlinking the newest area makes the next one the first.
  VyrQelTopArea* newest = strip.Across(50, 90);
  ASSERT_EQ(newest->Remove(), S_OK);
  EXPECT_EQ(strip.areas.GetFirstArea(), fresh);
  EXPECT_EQ(fresh->GetPrev(), nullptr);
  delete newest;  // unlinked, it is the test's; its list entries go with the manager's tables
}

TEST(ThinAreaManager, InitializeExcludesDomainsOnlyWhenAsked)
{
  ThinSheet pair(VyrBodyBuilder::RectangleGrid(60.0, 6.0, 2, 1), kReference, kWidthLimit);
  ASSERT_TRUE(pair.ready);
  VyrQelTopDomain* first = pair.Domain(0);
  VyrQelTopDomain* second = pair.Domain(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(pair.areas.GetDomainsMap()->Count(), 2);
  VyrQelListOfTopologicalObject exclude;
  exclude.Append(first);
  ASSERT_EQ(pair.areas.Initialize(&exclude), S_OK);
  EXPECT_EQ(pair.areas.GetDomainsMap()->Count(), 1);
  EXPECT_TRUE(pair.areas.GetDomainsMap()->IsIn(second));
  // A call without list treats every domain again.
  ASSERT_EQ(pair.areas.Initialize(nullptr), S_OK);
  EXPECT_EQ(pair.areas.GetDomainsMap()->Count(), 2);

  VyrQelListOfTopologicalObject tooMany;
  for (VyrQelTopDomain* domain : {first, second, first})
    tooMany.Append(domain);
  EXPECT_EQ(pair.areas.Initialize(&tooMany), E_FAIL);
  VyrQelListOfTopologicalObject withNull;
  withNull.Append(nullptr);
  EXPECT_EQ(pair.areas.Initialize(&withNull), E_FAIL);
  // The refusal gave the domain key back: the next exclusion works.
  EXPECT_EQ(pair.areas.Initialize(&exclude), S_OK);
  EXPECT_EQ(pair.areas.GetDomainsMap()->Count(), 1);
}

TEST(ThinAreaManager, ListsTheAreasAlongUsesAndContours)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* areas[3] = {strip.Across(10, 20), strip.Across(40, 50), strip.Across(70, 80)};
  ASSERT_TRUE(areas[0] && areas[1] && areas[2]);

  // The contour lists each area twice, once a side.
  int count = 0;
  int* sides = nullptr;
  std::unique_ptr<VyrQelTopArea*[]> onContour(
      strip.areas.GetAreasOnContour(strip.bottom->GetContour(), count, sides));
  std::unique_ptr<int[]> contourSides(sides);
  ASSERT_EQ(count, 6);
  // Walking back from the first entry wraps to the last one.
  VyrQelTopPositionOnArea* point = nullptr;
  VyrQelTopArea* owner = nullptr;
  strip.areas.FindNearestPointOnArea(0, onContour.get(), contourSides.get(), count, -1, point, owner, 0);
  EXPECT_EQ(owner, onContour[count - 1]);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point, contourSides[count - 1] == 1 ? owner->GetPtOnArea(1, 2) : owner->GetPtOnArea(2, 1));

  // Along the bottom use by increasing abscissa, and the same pairs the other way.
  std::unique_ptr<VyrQelTopArea*[]> forward(
      strip.areas.GetAreasOnEdgeUse(strip.bottom, count, 1, 0.5, sides, 0));
  std::unique_ptr<int[]> forwardSides(sides);
  ASSERT_EQ(count, 3);
  for (int k = 0; k + 1 < count; ++k)
    EXPECT_LT(forward[k]->GetPtOnArea(1, 1)->GetAbscissa(), forward[k + 1]->GetPtOnArea(1, 1)->GetAbscissa());
  std::unique_ptr<VyrQelTopArea*[]> backward(
      strip.areas.GetAreasOnEdgeUse(strip.bottom, count, -1, 0.5, sides, 0));
  std::unique_ptr<int[]> backwardSides(sides);
  ASSERT_EQ(count, 3);
  for (int k = 0; k < count; ++k)
    EXPECT_EQ(backward[k], forward[count - 1 - k]);

  areas[1]->SetDeleted();
  std::unique_ptr<VyrQelTopArea*[]> live(
      strip.areas.GetAreasOnEdgeUse(strip.bottom, count, 1, 0.5, sides, 0));
  delete[] sides;
  EXPECT_EQ(count, 2);
  std::unique_ptr<VyrQelTopArea*[]> all(strip.areas.GetAreasOnEdgeUse(strip.bottom, count, 1, 0.5, sides, 1));
  delete[] sides;
  EXPECT_EQ(count, 3);

  // The pair of the other side: absent from a list holding only one side.
  VyrQelTopArea* single[1] = {areas[0]};
  int singleSide[1] = {1};
  VyrQelTopArea** other = nullptr;
  int* otherSides = nullptr;
  int otherCount = 0;
  int indexOnOther = 0;
  strip.areas.GetAreasOnOtherContour(0, single, singleSide, 1, indexOnOther, other, otherSides, otherCount);
  EXPECT_EQ(indexOnOther, -1);
  delete[] other;
  delete[] otherSides;

  // A new area goes right after its reference on this side and just before it on the other.
  VyrQelTopArea* piece = strip.Across(21, 30);
  auto* pairs = new VyrQelTopArea* [2] { areas[0], areas[0] };
  auto* pairSides = new int[2]{1, 2};
  int pairCount = 2;
  int index = 0;
  strip.areas.InsertAreaInList(piece, index, pairs, pairSides, pairCount);
  ASSERT_EQ(pairCount, 4);
  EXPECT_EQ(index, 0);
  const VyrQelTopArea* expected[4] = {areas[0], piece, piece, areas[0]};
  const int expectedSides[4] = {1, 1, 2, 2};
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(pairs[k], expected[k]);
    EXPECT_EQ(pairSides[k], expectedSides[k]);
  }
  delete[] pairs;
  delete[] pairSides;
  ExpectAreasSound(strip);
}

TEST(ThinAreaManager, MarkingKeysOnePassAtATime)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  using Key = VyrQelTopAreaManager::KeyType;
  const unsigned int before = strip.areas.GetCurrentKey(Key::AreaKey);
  {
    const VyrQelTopAreaManager::KeyReservation pass(strip.areas, Key::AreaKey);
    EXPECT_TRUE(strip.areas.IsKeyReserved(Key::AreaKey));
    EXPECT_EQ(strip.areas.GetCurrentKey(Key::AreaKey), before + 1);
    EXPECT_FALSE(area->HasCurrentKey(Key::AreaKey));
    area->SetCurrentKey(Key::AreaKey);
    EXPECT_TRUE(area->HasCurrentKey(Key::AreaKey));
    // A nested reservation is refused and changes nothing.
    strip.areas.SetKeyReserved(Key::AreaKey, 1);
    EXPECT_EQ(strip.areas.GetCurrentKey(Key::AreaKey), before + 1);
    area->SetNotCurrentKey(Key::AreaKey);
    EXPECT_FALSE(area->HasCurrentKey(Key::AreaKey));
  }
  EXPECT_FALSE(strip.areas.IsKeyReserved(Key::AreaKey));
  // The next pass starts with every area unmarked.
  const VyrQelTopAreaManager::KeyReservation next(strip.areas, Key::AreaKey);
  EXPECT_FALSE(area->HasCurrentKey(Key::AreaKey));
}

TEST(ThinAreaManager, HoldsAReferenceToItsDebugger)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  auto* first = new VyrQelDebugger();
  ASSERT_EQ(strip.areas.SetDebugger(first), S_OK);
  EXPECT_EQ(first->AddRef(), 3u);  // the creator's, the manager's and this one
  first->Release();
  auto* second = new VyrQelDebugger();
  strip.areas.SetDebugger(second);
  // The manager let the first one go: the creator's reference is the last.
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(strip.areas.GetDebugger(), second);
  // The manager keeps the second one alive and releases it when it goes.
  EXPECT_EQ(second->Release(), 1u);
}

TEST(FacingPositions, MeasureCouplesAcrossTheStrip)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopPositionOnArea a1 = ThinSheet::At(strip.bottom, Pt(10, 0));
  VyrQelTopPositionOnArea c1 = ThinSheet::At(strip.bottom, Pt(30, 0));
  VyrQelTopPositionOnArea a2 = ThinSheet::At(strip.top, Pt(10, 6));
  VyrQelTopPositionOnArea c2 = ThinSheet::At(strip.top, Pt(30, 6));
  // b1 at the start of its interval along its use, b2 at the end of its, 6 apart within the limit.
  VyrQelTopPositionOnArea b1(a1.GetDistance(&c1) > 0.0 ? a1 : c1);
  VyrQelTopPositionOnArea b2(a2.GetDistance(&c2) > 0.0 ? c2 : a2);
  EXPECT_EQ(strip.areas.GetCoupleProperty(&a1, &b1, &c1, &a2, &b2, &c2, 1e-6), 1 | 2 | 8);
  VyrQelTopPositionOnArea b2AtStart(a2.GetDistance(&c2) > 0.0 ? a2 : c2);
  EXPECT_EQ(strip.areas.CheckDegeneration(a1, b1, c1, a2, b2AtStart, c2, 1e-6), 1);
  EXPECT_EQ(strip.areas.CheckDegeneration(a1, b1, c1, a2, b2, c2, 1e-6), 0);

  // Cosines: a right angle, and a point on the apex.
  VyrQelTopPositionOnArea above = ThinSheet::At(strip.top, Pt(10, 6));
  VyrQelTopPositionOnArea onA1(a1);
  EXPECT_NEAR(strip.areas.GetCosinus(&a1, &c1, &above), 0.0, 1e-12);
  EXPECT_EQ(strip.areas.GetCosinus(&a1, &onA1, &above), -2.0);
  // A missing position reads as the null-argument result code, whichever one is missing.
  EXPECT_EQ(strip.areas.GetCosinus(nullptr, &c1, &above), -2147024809.0);
  EXPECT_EQ(strip.areas.GetCosinus(&a1, nullptr, &above), -2147024809.0);
  EXPECT_EQ(strip.areas.GetCosinus(&a1, &c1, nullptr), -2147024809.0);
  // A side whose two positions lie on different edge uses gives no couple to measure.
  {
    VyrQelTopPositionOnArea m1(b1);
    VyrQelTopPositionOnArea m2(b2);
    double squared = -1.0;
    double angle = 5.0;
    EXPECT_EQ(strip.areas.GetGeometryProperty(a1, above, a2, c2, 1, 1e-6), 0);
    EXPECT_EQ(strip.areas.GetGeometryProperty(a1, c1, a2, a1, 1, 1e-6), 0);
    EXPECT_EQ(strip.areas.CheckValidAngle(a1, above, a2, c2, -1.0, angle), 0);
    EXPECT_EQ(strip.areas.CheckValidAngle(a1, c1, a2, a1, -1.0, angle), 0);
    EXPECT_EQ(angle, 5.0);
    EXPECT_EQ(strip.areas.CheckDistance(a1, above, a2, c2, m1, m2, squared), 0);
    EXPECT_EQ(strip.areas.CheckDistance(a1, c1, a2, a1, m1, m2, squared), 0);
    EXPECT_EQ(squared, -1.0);
    EXPECT_EQ(m1.GetAbscissa(), b1.GetAbscissa());
    EXPECT_EQ(m2.GetAbscissa(), b2.GetAbscissa());
  }
  EXPECT_NEAR(strip.areas.GetLimitCosAngleOnArea(), std::cos(std::numbers::pi / 4.0), 1e-15);

  // Two steps walked together along the strip point the same way.
  double cosine = 0.0;
  VyrQelTopPositionOnArea forward2 = ThinSheet::At(strip.top, Pt(30, 6));
  EXPECT_TRUE(strip.areas.CheckValidAngle(a1, c1, a2, forward2, 0.9, cosine));
  EXPECT_NEAR(cosine, 1.0, 1e-12);

  // The equivalent point of the middle of one side is the middle of the other, 6 away.
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  VyrQelTopPositionOnArea middle = ThinSheet::At(strip.bottom, Pt(50, 0));
  double distance = 0.0;
  std::unique_ptr<VyrQelTopPositionOnArea> facing(area->ComputeEquivalentPoint(middle, &distance, 0.0));
  ASSERT_NE(facing, nullptr);
  EXPECT_EQ(facing->GetEdgeUse(), strip.top);
  EXPECT_NEAR(X(facing.get()), 50.0, 1e-9);
  EXPECT_NEAR(distance, 6.0, 1e-9);
  VyrQelTopPositionOnArea outside = ThinSheet::At(strip.bottom, Pt(95, 0));
  EXPECT_EQ(area->ComputeEquivalentPoint(outside, nullptr, 0.0), nullptr);
}

TEST(FacingPositions, CouplesMoveWithoutPassingTheWidthLimit)
{
  ThinSheet trapezoid(VyrTestBodies::Trapezoid(60.0, 3.0, 9.0), kReference, 6.0);
  ASSERT_TRUE(trapezoid.ready);
  VyrQelTopEdgeUse* bottom = trapezoid.UseBetween(kOrigin, Pt(60, 0));
  VyrQelTopEdgeUse* top = trapezoid.UseBetween(Pt(0, 3), Pt(60, 9));
  ASSERT_TRUE(bottom && top);
  VyrQelTopArea* area = trapezoid.Area(bottom, kOrigin, Pt(60, 0), top, Pt(0, 3), Pt(60, 9));
  ASSERT_NE(area, nullptr);
  StartAtOrigin(area);
  VyrQelTopPositionOnArea* a1 = area->GetPtOnArea(1, 1);
  VyrQelTopPositionOnArea* c1 = area->GetPtOnArea(1, 2);
  VyrQelTopPositionOnArea* a2 = area->GetPtOnArea(2, 1);
  VyrQelTopPositionOnArea* c2 = area->GetPtOnArea(2, 2);
  // From the narrow end the couple is pushed toward the wide end as far as it stays 6 wide: the
  // widths grow by 0.1 a millimetre, so it ends beyond x = 25 and narrower than the limit.
  VyrQelTopPositionOnArea b1(*a1);
  VyrQelTopPositionOnArea b2(*a2);
  const int property = trapezoid.areas.FindLimitPosition(*a1, b1, *c1, *a2, b2, *c2, 1, 1e-6);
  EXPECT_TRUE(property & 1);
  EXPECT_LE(Width(&b1, &b2), 6.0 + 1e-9);
  EXPECT_GT(Width(&b1, &b2), 5.5);
  EXPECT_GT(X(&b1), 25.0);

  // The prolongation limit is the same push made on a copy of the couple, forward for a positive
  // direction: the couple it starts from stays where it is.
  VyrQelTopPositionOnArea start1(*a1);
  VyrQelTopPositionOnArea start2(*a2);
  VyrQelTopPositionOnArea limit1(*c1);
  VyrQelTopPositionOnArea limit2(*c2);
  int status = 0;
  EXPECT_EQ(trapezoid.areas.ComputeProlongationLimit(*a1, start1, *c1, *a2, start2, *c2, limit1, limit2, status, 0,
                                                     1, 1e-6),
            property);
  EXPECT_NEAR(X(&limit1), X(&b1), 1e-9);
  EXPECT_NEAR(X(&limit2), X(&b2), 1e-9);
  EXPECT_NEAR(X(&start1), 0.0, 1e-9);
  // Backward from the wide end, already wider than the limit, the limit stays at that end.
  VyrQelTopPositionOnArea end1(*c1);
  VyrQelTopPositionOnArea end2(*c2);
  trapezoid.areas.ComputeProlongationLimit(*a1, end1, *c1, *a2, end2, *c2, limit1, limit2, status, 0, -1, 1e-6);
  EXPECT_NEAR(X(&limit1), 60.0, 1e-9);

  // A couple already wider than the limit only reports.
  VyrQelTopPositionOnArea wide1(*c1);
  VyrQelTopPositionOnArea wide2(*c2);
  trapezoid.areas.FindLimitPosition(*a1, wide1, *c1, *a2, wide2, *c2, -1, 1e-6);
  EXPECT_NEAR(X(&wide1), 60.0, 1e-9);

  // Centring a couple never leaves it wider than the limit.
  trapezoid.areas.SetWidthLimit(8.0);
  VyrQelTopPositionOnArea skew1 = ThinSheet::At(bottom, Pt(30, 0));
  VyrQelTopPositionOnArea skew2 = ThinSheet::At(top, Pt(34, 6.4));
  const double before = Width(&skew1, &skew2);
  ASSERT_LT(before, 8.0);
  trapezoid.areas.FindOptimalPosition(*a1, skew1, *c1, *a2, skew2, *c2, 1, 1e-6, 0.5,
                                      std::numbers::pi / 16.0);
  EXPECT_LE(Width(&skew1, &skew2), 8.0);
}

TEST(FacingPositions, FirstCoupleComesWithinReach)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  strip.areas.SetWidthLimit(6.5);
  VyrQelTopPositionOnArea p1 = ThinSheet::At(strip.bottom, Pt(50, 0));
  VyrQelTopPositionOnArea p2 = ThinSheet::At(strip.top, Pt(90, 6));
  // Toward x = 50 along the top use: forward along it when it runs toward smaller x.
  VyrQelTopPositionOnArea nearer = ThinSheet::At(strip.top, Pt(80, 6));
  const int dir = p2.GetDistance(&nearer) > 0.0 ? 1 : -1;
  double distance = 0.0;
  EXPECT_EQ(strip.areas.ComputeFirstCouple(p1, p2, dir, distance), 1);
  EXPECT_LE(distance, 1.2 * 6.5);
  EXPECT_LT(X(&p2), 90.0);
  // A position already at the end of its use in that direction stays.
  VyrQelTopPositionOnArea atEnd = ThinSheet::At(strip.top, Pt(0, 6));
  const double x = X(&atEnd);
  EXPECT_EQ(strip.areas.ComputeFirstCouple(p1, atEnd, dir, distance), 0);
  EXPECT_EQ(X(&atEnd), x);
}

TEST(ThinAreaShape, ElementsAndTrianglesByTheirAngles)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  const double shift50 = 6.0 / std::tan(50.0 * std::numbers::pi / 180.0);
  const double shift70 = 6.0 / std::tan(70.0 * std::numbers::pi / 180.0);
  struct Case
  {
    const char* name;
    double from1, to1, from2, to2;
    bool valid;
  } cases[] = {
      {"rectangle", 10, 90, 10, 90, true},
      {"corner of 70 degrees", 10, 90, 10 + shift70, 90, true},
      {"corner of 50 degrees", 10, 90, 10 + shift50, 90, false},
      {"triangle with base angles of 63 degrees", 50, 50, 47, 53, true},
      {"triangle with a base angle of 11 degrees", 50, 50, 20, 80, false},
      {"triangle with a base angle of 99 degrees", 50, 50, 51, 60, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopArea* area = strip.Across(c.from1, c.to1, c.from2, c.to2);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->IsValidElement() != 0, c.valid);
    area->SetDeleted();
  }
  ExpectAreasSound(strip);
}

TEST(ThinAreaShape, PlaceOnEdgesVerticesAndOtherAreas)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* whole = strip.Across(0, 100, 10, 90);
  ASSERT_NE(whole, nullptr);
  // Side 1 covers the bottom edge from its start vertex to its end vertex along its use.
  EXPECT_EQ(whole->IsOnEdge(strip.bottom->GetEdge()), strip.bottom->IsPositive() ? 1 | 4 | 32 : 1 | 8 | 16);
  EXPECT_EQ(whole->IsOnEdge(strip.left->GetEdge()), 0);
  VyrQelTopVertex* vertex = nullptr;
  EXPECT_EQ(whole->GetDistToVertex(1, 1, vertex), 0.0);
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(vertex, whole->GetPtOnArea(1, 1)->GetVertex());
  // Side 2 stops 10 short of the corner it runs toward.
  const double toCorner = whole->GetDistToVertex(2, 2, vertex);
  EXPECT_NEAR(toCorner, 10.0, 1e-9);
  ASSERT_NE(vertex, nullptr);
  EXPECT_NEAR(
      ThinSheet::Distance(ThinSheet::Coordinates(vertex), ThinSheet::Coordinates(whole->GetPtOnArea(2, 2))),
      10.0, 1e-9);
  whole->SetDeleted();

  // Half of each side of one area is covered by another area.
  VyrQelTopArea* first = strip.Across(10, 90);
  VyrQelTopArea* second = strip.Across(50, 95);
  ASSERT_TRUE(first && second);
  double ratio1 = 0.0;
  double ratio2 = 0.0;
  ASSERT_EQ(first->GetAreaBoundingRatio(ratio1, ratio2), S_OK);
  EXPECT_NEAR(ratio1, 0.5, 1e-9);
  EXPECT_NEAR(ratio2, 0.5, 1e-9);

  // The check lets a deleted area pass unless asked, and finds a side that runs backward.
  EXPECT_EQ(whole->Check(0), S_OK);
  EXPECT_EQ(whole->Check(1), S_OK);
  VyrQelTopPositionOnArea beyond = ThinSheet::At(strip.bottom, Pt(95, 0));
  first->GetPtOnArea(1, 1)->Move(&beyond);
  EXPECT_EQ(first->Check(0), E_FAIL);
}

// The sides of a strip stay straight to their far ends, so each walk from a tip runs past its side:
// the straight positions stand one step (a 25th of the width) short of the far end, whichever end
// the tips are at, and the far positions, a reference size beyond, are held at the side's end.
TEST(ThinAreaRecord, PointedEndStraightPositionsStopAStepShortOfTheSideEnd)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(10, 90);
  ASSERT_NE(area, nullptr);
  const double step = 6.0 / 25.0;
  for (const double tipX : {10.0, 90.0})
  {
    SCOPED_TRACE(tipX);
    const double farX = 100.0 - tipX;
    const double direction = farX > tipX ? 1.0 : -1.0;
    VyrQelTopPositionOnArea* tip[2] = {};
    VyrQelTopPositionOnArea* toward[2] = {};
    for (int side = 1; side <= 2; ++side)
    {
      const bool startAtTip = std::fabs(X(area->GetPtOnArea(side, 1)) - tipX) < 1e-6;
      tip[side - 1] = area->GetPtOnArea(side, startAtTip ? 1 : 2);
      toward[side - 1] = area->GetPtOnArea(side, startAtTip ? 2 : 1);
    }
    VyrQelTopPositionOnArea* straight1 = nullptr;
    VyrQelTopPositionOnArea* far1 = nullptr;
    VyrQelTopPositionOnArea* straight2 = nullptr;
    VyrQelTopPositionOnArea* far2 = nullptr;
    ASSERT_EQ(
        area->ComputeElementInPointe(tip[0], tip[1], toward[0], toward[1], straight1, far1, straight2, far2),
        S_OK);
    std::unique_ptr<VyrQelTopPositionOnArea> owned[] = {
        std::unique_ptr<VyrQelTopPositionOnArea>(straight1), std::unique_ptr<VyrQelTopPositionOnArea>(far1),
        std::unique_ptr<VyrQelTopPositionOnArea>(straight2), std::unique_ptr<VyrQelTopPositionOnArea>(far2)};
    EXPECT_NEAR(X(straight1), farX - direction * step, 1e-6);
    EXPECT_NEAR(X(straight2), farX - direction * step, 1e-6);
    EXPECT_NEAR(X(far1), farX, 1e-6);
    EXPECT_NEAR(X(far2), farX, 1e-6);
    EXPECT_EQ(straight2->GetEdgeUse(), strip.top);
  }
  VyrQelTopPositionOnArea* unused[4] = {};
  EXPECT_EQ(area->ComputeElementInPointe(area->GetPtOnArea(1, 1), nullptr, area->GetPtOnArea(1, 2),
                                         area->GetPtOnArea(2, 2), unused[0], unused[1], unused[2], unused[3]),
            E_INVALIDARG);
}

// An area whose two sides lie in different domains, the bottom of one strip and the top of the
// other, is no strip of either: its check fails on that, and says so.
TEST(ThinAreaRecord, AnAreaAcrossTwoDomainsFailsItsCheck)
{
  ThinSheet strips(VyrBodyBuilder::RectangleGrid(40.0, 2.0, 1, 2), kReference, 6.0);
  ASSERT_TRUE(strips.ready);
  VyrQelTopEdgeUse* bottom = ThinSheet::UseIn(strips.Domain(0), kOrigin, Pt(40, 0));
  VyrQelTopEdgeUse* top = ThinSheet::UseIn(strips.Domain(1), Pt(0, 2), Pt(40, 2));
  if (!bottom || !top)
  {
    bottom = ThinSheet::UseIn(strips.Domain(1), kOrigin, Pt(40, 0));
    top = ThinSheet::UseIn(strips.Domain(0), Pt(0, 2), Pt(40, 2));
  }
  ASSERT_TRUE(bottom && top);
  ASSERT_NE(bottom->GetDomain(), top->GetDomain());
  VyrQelTopArea* area = strips.Area(bottom, Pt(10, 0), Pt(20, 0), top, Pt(10, 2), Pt(20, 2));
  ASSERT_NE(area, nullptr);
  HRESULT checked = S_OK;
  const std::string printed = VyrTestPrinted([&] { checked = area->Check(0); });
  EXPECT_EQ(checked, E_FAIL);
  EXPECT_NE(printed.find("domaines differents"), std::string::npos) << printed;
}

namespace
{
// The use of the strip's contour that starts at the origin corner, and the one that ends there.
void UsesAtOrigin(Strip& strip, VyrQelTopEdgeUse*& leaving, VyrQelTopEdgeUse*& arriving)
{
  leaving = arriving = nullptr;
  for (VyrQelTopEdgeUse* use : {strip.bottom, strip.left})
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    use->GetCurrentVertices(first, last);
    if (ThinSheet::Near(ThinSheet::Coordinates(first), kOrigin))
      leaving = use;
    else
      arriving = use;
  }
}

// An area pointed at the origin corner: side 1 leaves it along one side of the strip, side 2
// arrives at it along the other.
VyrQelTopArea* PointedAtOrigin(Strip& strip)
{
  VyrQelTopEdgeUse* leaving = nullptr;
  VyrQelTopEdgeUse* arriving = nullptr;
  UsesAtOrigin(strip, leaving, arriving);
  if (!leaving || !arriving)
    return nullptr;
  const Point along1 = leaving == strip.bottom ? Pt(5, 0) : Pt(0, 5);
  const Point along2 = arriving == strip.bottom ? Pt(5, 0) : Pt(0, 5);
  return strip.Area(leaving, kOrigin, along1, arriving, kOrigin, along2);
}

// The end vertex of a use at a point.
VyrQelTopVertex* VertexAt(VyrQelTopEdgeUse* use, const Point& point)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  use->GetCurrentVertices(first, last);
  return ThinSheet::Near(ThinSheet::Coordinates(first), point) ? first : last;
}

VyrQelTopVertex* EndVertexOf(VyrQelTopEdgeUse* use, bool last)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(first, end);
  return last ? end : first;
}
}  // namespace

// Each case spoils one thing of an area that passed its check, or builds an area that the status
// allows and the check does not: the check fails and prints that fault.
TEST(ThinAreaRecord, CheckReportsWhatIsWrongWithAnArea)
{
  struct Case
  {
    const char* name;
    VyrQelTopArea* (*make)(Strip&);
    void (*spoil)(Strip&, VyrQelTopArea*);
    const char* printed;
  };
  const auto across = [](Strip& strip) { return strip.Across(10, 90); };
  const Case cases[] = {
      {"side 1 on an inactive edge", across,
       [](Strip& strip, VyrQelTopArea*) { strip.bottom->GetEdge()->SetNotActive(); },
       "side1 non externe ou non active pour la zone mince 1"},
      {"side 2 on an edge no longer external", across,
       [](Strip& strip, VyrQelTopArea*) { strip.top->GetEdge()->SetNotFlag(VyrQelTopStatus::External); },
       "side2 non externe ou non active pour la zone mince 1"},
      {"side 2 runs forward", across,
       [](Strip& strip, VyrQelTopArea* area) {
         VyrQelTopPositionOnArea before = ThinSheet::At(strip.top, Pt(5, 6));
         area->GetPtOnArea(2, 2)->Move(&before);
       },
       "abscisses 2 incoherentes pour la zone mince 1"},
      {"a vertex that is no end of the edge", across,
       [](Strip& strip, VyrQelTopArea* area) {
         area->GetPtOnArea(1, 1)->SetVertex(VertexAt(strip.top, Pt(0, 6)));
       },
       "Check KO _PtDebOnEdge1 : chk=-5"},
      {"the start of side 1 on the end vertex of its use", across,
       [](Strip& strip, VyrQelTopArea* area) {
         area->GetPtOnArea(1, 1)->SetVertex(EndVertexOf(strip.bottom, true));
       },
       "vertex incoherent pour la zone mince 1"},
      {"a pointed start whose side 2 lost the corner", PointedAtOrigin,
       [](Strip&, VyrQelTopArea* area) { area->GetPtOnArea(2, 1)->SetVertex(nullptr); },
       "Vertex diff\xe9rents pour la zone mince pointe 1"},
      // Side 2 reduced to the corner on side 1's own use: pointed at the start, yet no use of the
      // contour runs into the corner before side 1's.
      {"a pointed start on a single use",
       [](Strip& strip) {
         VyrQelTopEdgeUse* leaving = nullptr;
         VyrQelTopEdgeUse* arriving = nullptr;
         UsesAtOrigin(strip, leaving, arriving);
         const Point along = leaving == strip.bottom ? Pt(5, 0) : Pt(0, 5);
         return strip.Area(leaving, kOrigin, along, leaving, kOrigin, kOrigin);
       },
       nullptr,
       "EdgeUses non cons\xe9"
       "cutives pour la zone mince pointe 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Strip strip;
    ASSERT_TRUE(strip.ready);
    VyrQelTopArea* area = c.make(strip);
    ASSERT_NE(area, nullptr);
    if (c.spoil)
    {
      ASSERT_EQ(area->Check(0), S_OK);
      c.spoil(strip, area);
    }
    HRESULT checked = S_OK;
    const std::string printed = VyrTestPrinted([&] { checked = area->Check(0); });
    EXPECT_EQ(checked, E_FAIL);
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
  }

  // The two sides on the two uses of the edge between two strips see each other across it.
  ThinSheet strips(VyrBodyBuilder::RectangleGrid(40.0, 2.0, 1, 2), kReference, 6.0);
  ASSERT_TRUE(strips.ready);
  VyrQelTopEdgeUse* below = ThinSheet::UseIn(strips.Domain(0), Pt(0, 1), Pt(40, 1));
  VyrQelTopEdgeUse* above = ThinSheet::UseIn(strips.Domain(1), Pt(0, 1), Pt(40, 1));
  ASSERT_TRUE(below && above);
  ASSERT_EQ(below->GetEdge(), above->GetEdge());
  VyrQelTopArea* seen = strips.Area(below, Pt(10, 1), Pt(20, 1), above, Pt(15, 1), Pt(25, 1));
  ASSERT_NE(seen, nullptr);
  HRESULT checked = S_OK;
  const std::string printed = VyrTestPrinted([&] { checked = seen->Check(0); });
  EXPECT_EQ(checked, E_FAIL);
  EXPECT_NE(printed.find("edge voit de part et d'autre de ses edgeUses la m\xeame zone mince  1"),
            std::string::npos)
      << printed;
}

// Asked to check, the lookup of the active areas of an edge drops an area that fails its check and
// marks it deleted; unasked, it lists it.
TEST(ThinAreaManager, ActiveAreasOfAnEdgeLeaveOutTheAreasThatFailTheirCheck)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* sound = strip.Across(10, 40);
  VyrQelTopArea* broken = strip.Across(50, 90);
  ASSERT_TRUE(sound && broken);
  VyrQelTopPositionOnArea before = ThinSheet::At(strip.top, Pt(45, 6));
  broken->GetPtOnArea(2, 2)->Move(&before);
  VyrQelArrayOfPtr active;
  strip.areas.GetActiveAreasOnEdge(strip.bottom->GetEdge(), active, 0);
  EXPECT_EQ(active.Size(), 2);
  strip.areas.GetActiveAreasOnEdge(strip.bottom->GetEdge(), active, 1);
  ASSERT_EQ(active.Size(), 1);
  EXPECT_EQ(active[1], sound);
  EXPECT_TRUE(broken->IsDeleted());
  EXPECT_FALSE(sound->IsDeleted());
}

// The left side of the strip collapses onto one vertex: the ends of an area across the whole strip
// that stood on its two corners follow them onto that vertex, the others keep theirs.
TEST(ThinAreaRecord, EndsFollowTheirVertexOntoTheVertexThatReplacesIt)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* area = strip.Across(0, 100);
  ASSERT_NE(area, nullptr);
  StartAtOrigin(area);
  VyrQelTopVertex* end1 = area->GetPtOnArea(1, 2)->GetVertex();
  VyrQelTopVertex* end2 = area->GetPtOnArea(2, 2)->GetVertex();
  ASSERT_TRUE(area->GetPtOnArea(1, 1)->GetVertex() && area->GetPtOnArea(2, 1)->GetVertex() && end1 && end2);
  VyrQelTopVertex* merged = nullptr;
  ASSERT_EQ(strip.built.modifier->CollapseEdge(strip.left->GetEdge(), merged, 0), S_OK);
  ASSERT_NE(merged, nullptr);
  area->FixExtremities();
  EXPECT_EQ(area->GetPtOnArea(1, 1)->GetVertex(), merged);
  EXPECT_EQ(area->GetPtOnArea(2, 1)->GetVertex(), merged);
  EXPECT_EQ(area->GetPtOnArea(1, 2)->GetVertex(), end1);
  EXPECT_EQ(area->GetPtOnArea(2, 2)->GetVertex(), end2);
}

// A 100 × 20 plate with a hole of radius 3 at its centre. Area A runs across the plate from the
// bottom side to the top side; area B runs from the bottom side to the hole, behind A's bottom side
// (against the way that side runs). Their chords do not cross: while the automatic simplification
// is not done, the boxes of the two areas decide, within the width limit or not; from then on the
// areas count as overlapping.
TEST(ThinAreaManager, AnAreaToAHoleBehindAnotherOverlapsItWhenTheirBoxesAreNear)
{
  ThinSheet plate(VyrBodyBuilder::RectangleWithHole(100.0, 20.0, 3.0), kReference, kWidthLimit);
  ASSERT_TRUE(plate.ready);
  VyrQelTopDomain* domain = plate.Domain();
  VyrQelTopEdgeUse* bottom = plate.UseBetween(kOrigin, Pt(100, 0));
  VyrQelTopEdgeUse* top = plate.UseBetween(Pt(0, 20), Pt(100, 20));
  ASSERT_TRUE(bottom && top);
  VyrQelTopDomainContour* holeContour = nullptr;
  for (int c = 0; c < domain->GetNumberOfContour() && !holeContour; ++c)
    if (domain->GetDomainContour(c) != bottom->GetContour())
      holeContour = domain->GetDomainContour(c);
  ASSERT_NE(holeContour, nullptr);
  // The lowest point of the hole, and a stretch of 1 of its use beside it.
  VyrQelTopEdgeUse* hole = nullptr;
  double lowest = 0.0;
  double lowestY = 1e30;
  for (int c = 0; c < holeContour->GetNumberOfComponents(); ++c)
  {
    VyrQelTopEdgeUse* use = holeContour->GetComponentAt(c);
    const double length = use->GetEdge()->GetLengthOnTess();
    for (int i = 0; i <= 400; ++i)
    {
      VyrQelTopPositionOnArea at(use, length * i / 400.0, nullptr, 0);
      const double y = ThinSheet::Coordinates(&at)[1];
      if (y < lowestY)
      {
        lowestY = y;
        lowest = at.GetAbscissa();
        hole = use;
      }
    }
  }
  ASSERT_NE(hole, nullptr);
  ASSERT_NEAR(lowestY, 7.0, 0.05);
  const double holeLength = hole->GetEdge()->GetLengthOnTess();
  ASSERT_GT(holeLength, 2.0);
  lowest = std::clamp(lowest, 0.5, holeLength - 0.5);

  // The entry of an area's side in a contour list, the first of the area's two there.
  struct List
  {
    int Find(const VyrQelTopArea* area) const
    {
      for (int k = 0; k < count; ++k)
        if (areas[k] == area)
          return k;
      return -1;
    }
    std::unique_ptr<VyrQelTopArea*[]> areas;
    std::unique_ptr<int[]> sides;
    int count = 0;
  };
  const auto listOf = [&](VyrQelTopDomainContour* contour) {
    List list;
    int* sides = nullptr;
    list.areas.reset(plate.areas.GetAreasOnContour(contour, list.count, sides));
    list.sides.reset(sides);
    return list;
  };

  // A at the right end; its bottom or top side comes first along the contour, and B goes behind it.
  VyrQelTopArea* A = plate.Area(bottom, Pt(80, 0), Pt(90, 0), top, Pt(80, 20), Pt(90, 20));
  ASSERT_NE(A, nullptr);
  List outer = listOf(bottom->GetContour());
  int index = outer.Find(A);
  ASSERT_GE(index, 0);
  int side = outer.sides[index];
  Point way = Point{X(A->GetPtOnArea(side, 2)) - X(A->GetPtOnArea(side, 1)), 0.0, 0.0};
  if (side == 2)
    way[0] = -way[0];
  if (way[0] < 0.0)
  {
    // Behind A is toward the right end: A moves to the left end.
    A->SetDeleted();
    A = plate.Area(bottom, Pt(10, 0), Pt(20, 0), top, Pt(10, 20), Pt(20, 20));
    ASSERT_NE(A, nullptr);
  }
  const bool leftEnd = way[0] < 0.0;
  VyrQelTopPositionOnArea b1 = ThinSheet::At(bottom, leftEnd ? Pt(25, 0) : Pt(60, 0));
  VyrQelTopPositionOnArea b2 = ThinSheet::At(bottom, leftEnd ? Pt(40, 0) : Pt(75, 0));
  VyrQelTopPositionOnArea h1(hole, lowest - 0.5, nullptr, 0);
  VyrQelTopPositionOnArea h2(hole, lowest + 0.5, nullptr, 0);
  VyrQelTopArea* B = plate.areas.CreateArea(&b1, &b2, &h1, &h2, 0);
  ASSERT_NE(B, nullptr);
  ASSERT_TRUE(A->IsFullOpen() && B->IsFullOpen());
  outer = listOf(bottom->GetContour());
  const int indexA = outer.Find(A);
  int indexB = -1;
  for (int k = 0; k < outer.count; ++k)
    if (outer.areas[k] == B && B->GetEdgeUse(outer.sides[k]) == bottom)
      indexB = k;
  ASSERT_TRUE(indexA >= 0 && indexB >= 0);

  const auto overlap = [&] {
    return plate.areas.CheckAreasOverlapping(outer.areas.get(), outer.sides.get(), outer.count, indexA,
                                             outer.areas.get(), outer.sides.get(), outer.count, indexB);
  };
  // The boxes lie 5 apart.
  ASSERT_LT(static_cast<int>(plate.Manager().GetStep()), 40);
  plate.areas.SetWidthLimit(6.0);
  EXPECT_EQ(overlap(), 1);
  plate.areas.SetWidthLimit(4.0);
  int result = -1;
  const std::string printed = VyrTestPrinted([&] { result = overlap(); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(printed.find("CheckAreasOverlapping : Resultats differents area1= " +
                         std::to_string(A->GetTag()) + ", area2= " + std::to_string(B->GetTag())),
            std::string::npos)
      << printed;
  plate.Manager().SetStep(static_cast<VyrQelSurfaceMeshStep>(40));
  EXPECT_EQ(overlap(), 1);
}

// The bend of the L-bracket has a radius of 5 across both its straight sides: an area between them
// is a fillet while 5 lies between the simplification size / sqrt(2) and 10 x the topology size,
// and sharp once the simplification size / sqrt(2) passes 5.
TEST(ThinAreaRecord, FilletStatusComparesTheRadiiAcrossTheSidesWithTheSizes)
{
  ThinSheet bracket(VyrTestBodies::LBracket(), kReference, kWidthLimit);
  ASSERT_TRUE(bracket.ready);
  VyrQelTopArea* area = nullptr;
  for (int rank = 0; !area && bracket.Domain(rank); ++rank)
  {
    VyrQelTopEdgeUse* low = ThinSheet::UseIn(bracket.Domain(rank), Point{40, 0, 0}, Point{40, 20, 0});
    VyrQelTopEdgeUse* high = ThinSheet::UseIn(bracket.Domain(rank), Point{45, 0, 5}, Point{45, 20, 5});
    if (low && high)
      area = bracket.Area(low, Point{40, 2, 0}, Point{40, 18, 0}, high, Point{45, 2, 5}, Point{45, 18, 5});
  }
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->GetStatus() & kVyrQelTopAreaKindMask, VyrQelTopAreaIsOpen);
  VyrQelTopGlobalSpecifications* specifications = bracket.Manager().GetMeshSpecs();
  ASSERT_LT(specifications->GetSimplificationSize() / std::numbers::sqrt2, 5.0);
  ASSERT_GT(10.0 * specifications->GetMaxSize(), 5.0);
  EXPECT_EQ(area->IsFillet(), VyrQelTopAreaIsFillet);
  specifications->SetSimplificationSize(7.5);
  EXPECT_EQ(area->IsFillet(), VyrQelTopAreaSharpFillet);
  area->SetDeleted();
  EXPECT_EQ(area->IsFillet(), VyrQelTopAreaFilletUndecided);
}

// An area across the whole strip is closed at each end by a short side of the strip: each short
// side's use answers the area with the end it closes, and with a second area closed by the same side
// it answers none. Across an edge shared by two strips, the use on one side answers the area that
// the edge's other use closes; a free edge answers none.
TEST(ThinAreaManager, BoundaryAreaOfAUseIsTheAreaItClosesAlone)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  VyrQelTopArea* whole = strip.Across(0, 100);
  ASSERT_NE(whole, nullptr);
  int atLeft = -1;
  int atRight = -1;
  EXPECT_EQ(strip.areas.GetBoundaryArea(strip.left, atLeft), whole);
  EXPECT_EQ(strip.areas.GetBoundaryArea(strip.right, atRight), whole);
  EXPECT_EQ(atLeft + atRight, 3);
  EXPECT_NE(atLeft, atRight);
  // The long sides close no area.
  int end = -1;
  EXPECT_EQ(strip.areas.GetBoundaryArea(strip.bottom, end), nullptr);
  EXPECT_EQ(end, 0);
  // Free edges have no other use to look across.
  EXPECT_EQ(strip.areas.GetLongitudinalBoundaryArea(strip.left, end), nullptr);

  VyrQelTopArea* half = strip.Across(0, 50);
  ASSERT_NE(half, nullptr);
  end = -1;
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(strip.areas.GetBoundaryArea(strip.left, end), nullptr); });
  EXPECT_EQ(end, 0);
  EXPECT_NE(printed.find("EdgeUse extremites de plusieurs zones minces : ERROR"), std::string::npos)
      << printed;
  // A deleted area no longer counts.
  half->SetDeleted();
  EXPECT_EQ(strip.areas.GetBoundaryArea(strip.left, end), whole);
  EXPECT_EQ(end, atLeft);

  ThinSheet pair(VyrBodyBuilder::RectangleGrid(200.0, 6.0, 2, 1), kReference, kWidthLimit);
  ASSERT_TRUE(pair.ready);
  VyrQelTopDomain* first = nullptr;
  VyrQelTopDomain* second = nullptr;
  for (int rank = 0; rank < 2; ++rank)
    (ThinSheet::UseIn(pair.Domain(rank), kOrigin, Pt(100, 0)) ? first : second) = pair.Domain(rank);
  ASSERT_TRUE(first && second);
  VyrQelTopEdgeUse* sharedInFirst = ThinSheet::UseIn(first, Pt(100, 0), Pt(100, 6));
  VyrQelTopEdgeUse* sharedInSecond = ThinSheet::UseIn(second, Pt(100, 0), Pt(100, 6));
  ASSERT_TRUE(sharedInFirst && sharedInSecond && sharedInFirst != sharedInSecond);
  VyrQelTopArea* beyond = pair.Area(ThinSheet::UseIn(second, Pt(100, 0), Pt(200, 0)), Pt(100, 0), Pt(200, 0),
                                    ThinSheet::UseIn(second, Pt(100, 6), Pt(200, 6)), Pt(100, 6), Pt(200, 6));
  ASSERT_NE(beyond, nullptr);
  int closed = -1;
  ASSERT_EQ(pair.areas.GetBoundaryArea(sharedInSecond, closed), beyond);
  end = -1;
  EXPECT_EQ(pair.areas.GetLongitudinalBoundaryArea(sharedInFirst, end), beyond);
  EXPECT_EQ(end, closed);
  EXPECT_EQ(pair.areas.GetLongitudinalBoundaryArea(sharedInSecond, end), nullptr);
}

// The local normal of an area on the flat strip is the strip's normal at either end, whatever the
// shape of the area: open, pointed at a corner, reduced to a point, or with one side a point.
TEST(ThinAreaRecord, LocalNormalIsThePlaneNormalWhateverTheShape)
{
  struct Case
  {
    const char* name;
    VyrQelTopArea* (*make)(Strip&);
    int kind;
  } cases[] = {
      {"open", [](Strip& strip) { return strip.Across(10, 90); }, VyrQelTopAreaIsOpen},
      {"pointed at a corner", PointedAtOrigin, VyrQelTopAreaIsOpen},
      {"a point", [](Strip& strip) { return strip.Across(50, 50); }, VyrQelTopAreaIsPoint},
      {"side 1 a point", [](Strip& strip) { return strip.Across(50, 50, 40, 60); },
       VyrQelTopAreaIsHalfPoint1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Strip strip;
    ASSERT_TRUE(strip.ready);
    VyrQelTopArea* area = c.make(strip);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->GetStatus() & kVyrQelTopAreaKindMask, c.kind);
    for (int end = 1; end <= 2; ++end)
    {
      double normal[3] = {0.0, 0.0, 0.0};
      ASSERT_EQ(area->ComputeLocalNormal(end, normal), S_OK) << end;
      EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9) << end;
    }
    double normal[3] = {1.0, 1.0, 1.0};
    EXPECT_EQ(area->ComputeLocalNormal(3, normal), E_FAIL);
    EXPECT_EQ(normal[0], 0.0);
  }
}

// An area pointed at the vertex of the one circle that bounds a disc: a disc narrower than the
// reference size is a micro cylinder whose vertex is to go (side 1); a wider one is walked from the
// tips and, flat, asks for no side.
TEST(ThinAreaRecord, APointedAreaOnASmallDiscAsksForItsVertexToGo)
{
  for (const double diameter : {2.0, 8.0})
  {
    SCOPED_TRACE(diameter);
    ThinSheet plate(VyrBodyBuilder::RectangleWithDiscGrid(1, 20.0, diameter), kReference, kWidthLimit);
    ASSERT_TRUE(plate.ready);
    // The disc is the domain of one contour; its circle is read as two arcs, which one wire joins.
    VyrQelTopDomainContour* contour = nullptr;
    for (int rank = 0; !contour && plate.Domain(rank); ++rank)
      contour = plate.Domain(rank)->HasMonoContourActive();
    ASSERT_NE(contour, nullptr);
    if (contour->GetNumberOfComponents() == 2)
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* last = nullptr;
      contour->GetComponentAt(0)->GetCurrentVertices(first, last);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(plate.built.modifier->InactivateVertex(last, wire, 1, nullptr), S_OK);
    }
    ASSERT_EQ(contour->GetNumberOfComponents(), 1);
    VyrQelTopEdgeUse* circle = contour->GetComponentAt(0);
    ASSERT_TRUE(circle->GetEdge()->IsLoop());
    const double length = circle->GetEdge()->GetLengthOnTess();
    ASSERT_NEAR(length, std::numbers::pi * diameter, 0.02 * diameter);  // the tessellation's chords
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    circle->GetEdge()->GetCurrentVertices(first, last);
    ASSERT_EQ(first, last);
    VyrQelTopPositionOnArea p1(circle, 0.0, first, 0);
    VyrQelTopPositionOnArea p2(circle, 0.2 * length, nullptr, 0);
    VyrQelTopPositionOnArea p3(circle, length, first, 0);
    VyrQelTopPositionOnArea p4(circle, 0.8 * length, nullptr, 0);
    VyrQelTopArea* area = plate.areas.CreateArea(&p1, &p2, &p3, &p4, 0);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->Is(VyrQelTopAreaIsEnd1Pointe));
    double cosine = 0.0;
    const VyrQelTopAreaSideChoice expected =
        diameter < kReference ? VyrQelTopAreaSide1 : VyrQelTopAreaNoSideChoice;
    VyrQelTopAreaSideChoice choice = VyrQelTopAreaSharpSide;
    const std::string printed = VyrTestPrinted([&] { choice = area->IdentifyAngleConfiguration(cosine); });
    EXPECT_EQ(choice, expected);
    EXPECT_EQ(printed.find("Inactivation de sommet de micro-cylindre : edge=") != std::string::npos,
              expected == VyrQelTopAreaSide1)
        << printed;
  }
}

// On a corrugated sheet every run between two bends has a bend beyond each of its two long sides.
// An area across such a run, from one bend's line to the other's, has a fillet along the far use
// of both its sides: one side is chosen (no fillet rule gives a range, so the fillets along both
// sides decide), with the length of that side; asked to, the choice becomes side 2, the length
// staying that of the side first chosen.
TEST(ThinAreaRecord, AnAreaBetweenTwoBendsChoosesASideAlongAFillet)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::CorrugatedSheet(3, 20.0, 30.0, 1.0), 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFilletManager* fillets = part.Fillets();
  ASSERT_NE(fillets, nullptr);
  TestAreaManager areas(part.Algorithms(), kReference, kWidthLimit);
  ASSERT_EQ(areas.Initialize(nullptr), S_OK);

  // A use whose edge's other use lies on a fillet face.
  const auto alongFillet = [fillets](VyrQelTopEdgeUse* use) {
    VyrQelTopEdgeUseIterator uses(use->GetEdge(), 0, nullptr);
    for (VyrQelTopEdgeUse* other = uses.Next(); other; other = uses.Next())
      if (other != use && other->GetFace() && fillets->GetFilletFromFace(other->GetFace()))
        return true;
    return false;
  };
  VyrQelTopArea* area = nullptr;
  for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain && !area;
       domain = domain->GetNext())
  {
    VyrQelTopDomainContour* contour = domain->IsActive() ? domain->HasMonoContourActive() : nullptr;
    if (!contour || fillets->GetFilletFromFace(contour->GetComponentAt(0)->GetFace()))
      continue;
    std::vector<VyrQelTopEdgeUse*> sides;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      if (alongFillet(contour->GetComponentAt(i)))
        sides.push_back(contour->GetComponentAt(i));
    if (sides.size() != 2)
      continue;
    const double length = sides[0]->GetEdge()->GetLengthOnTess();
    ASSERT_NEAR(length, 30.0, 1e-6);
    VyrQelTopPositionOnArea p1(sides[0], 0.1 * length, nullptr, 0);
    VyrQelTopPositionOnArea p2(sides[0], 0.9 * length, nullptr, 0);
    VyrQelTopPositionOnArea p3(sides[1], 0.2 * length, nullptr, 0);
    VyrQelTopPositionOnArea p4(sides[1], 0.7 * length, nullptr, 0);
    area = areas.CreateArea(&p1, &p2, &p3, &p4, 0);
  }
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->GetStatus() & kVyrQelTopAreaKindMask, VyrQelTopAreaIsOpen);
  VyrQelTopAreaSideChoice choice = VyrQelTopAreaNoSideChoice;
  double sideLength = 0.0;
  ASSERT_EQ(area->ComputeFilletSideChoice(0, choice, sideLength), S_OK);
  ASSERT_TRUE(choice == VyrQelTopAreaSide1 || choice == VyrQelTopAreaSide2) << choice;
  const double chosenLength = choice == VyrQelTopAreaSide1 ? 24.0 : 15.0;
  EXPECT_NEAR(sideLength, chosenLength, 1e-6);
  ASSERT_EQ(area->ComputeFilletSideChoice(1, choice, sideLength), S_OK);
  EXPECT_EQ(choice, VyrQelTopAreaSide2);
  EXPECT_NEAR(sideLength, chosenLength, 1e-6);
}

// A slit joins the side of a plate to the tip of a teardrop hole, so that one contour runs along the
// outer sides, down or up the slit, round the hole and back along the slit. An area with a side at
// the start of the outer stretch and a side at the start of the hole's stretch (just after the slit
// on both), or at the ends of both, straddles the slit; with one side at a start and the other at
// an end, or away from the slit, it does not. An area with the slit as a diagonal has it crossing it, and
// the plate's sides at its foot do not meet as the sides of an area may.
TEST(ThinAreaShape, TheSlitBetweenAPlateAndAHoleCrossesTheAreasAroundIt)
{
  ThinSheet plate(VyrBodyBuilder::RectangleWithSlitTeardrop(100.0, 60.0, 8.0, -0.25 * std::numbers::pi),
                  kReference, kWidthLimit);
  ASSERT_TRUE(plate.ready);
  VyrQelTopDomainContour* contour = plate.Domain()->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  // The slit is the edge the contour holds twice. The run of uses after each of its two uses ends
  // before the other: one runs along the plate's sides, the other round the hole (two arcs).
  std::vector<VyrQelTopEdgeUse*> slit;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    int onContour = 0;
    for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
      onContour += contour->GetComponentAt(k)->GetEdge() == use->GetEdge() ? 1 : 0;
    if (onContour == 2)
      slit.push_back(use);
  }
  ASSERT_EQ(slit.size(), 2u);
  const auto onPlateSide = [](VyrQelTopEdgeUse* use) {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    use->GetCurrentVertices(a, b);
    const Point p = ThinSheet::Coordinates(a);
    return std::fabs(p[1]) < 1e-6 || std::fabs(p[1] - 60.0) < 1e-6 || std::fabs(p[0]) < 1e-6 ||
           std::fabs(p[0] - 100.0) < 1e-6;
  };
  const int outerRun =
      onPlateSide(slit[0]->GetNextInContour()) && onPlateSide(slit[0]->GetNextInContour()->GetNextInContour())
          ? 0
          : 1;
  VyrQelTopEdgeUse* outerFirst = slit[outerRun]->GetNextInContour();
  VyrQelTopEdgeUse* outerLast = slit[1 - outerRun]->GetPrevInContour();
  VyrQelTopEdgeUse* holeFirst = slit[1 - outerRun]->GetNextInContour();
  VyrQelTopEdgeUse* holeLast = slit[outerRun]->GetPrevInContour();
  ASSERT_TRUE(onPlateSide(outerLast) && !onPlateSide(holeFirst) && holeFirst != holeLast);

  // A stretch of 0.6 of a use, at its start or at its end along the use.
  const auto stretch = [](VyrQelTopEdgeUse* use, bool atStart, double from) {
    const double length = use->GetEdge()->GetLengthOnTess();
    const double s = (use->IsPositive() != 0) == atStart ? from : length - from;
    const double t = (use->IsPositive() != 0) == atStart ? from + 0.6 : length - from - 0.6;
    return std::make_pair(VyrQelTopPositionOnArea(use, s, nullptr, 0),
                          VyrQelTopPositionOnArea(use, t, nullptr, 0));
  };
  struct Case
  {
    const char* name;
    bool outerAtStart;
    bool holeAtStart;
    double from;  // how far from that end the stretches begin
    bool straddles;
  } cases[] = {
      {"both just after the slit", true, true, 0.0, true},
      {"both just before the slit", false, false, 0.0, true},
      {"after it on the plate, before it round the hole", true, false, 0.0, false},
      {"both 4 away from the slit", true, true, 4.0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto outer = stretch(c.outerAtStart ? outerFirst : outerLast, c.outerAtStart, c.from);
    auto round = stretch(c.holeAtStart ? holeFirst : holeLast, c.holeAtStart, c.from);
    VyrQelTopArea* area = plate.areas.CreateArea(&outer.first, &outer.second, &round.first, &round.second, 0);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->GetStatus() & (kVyrQelTopAreaKindMask | kVyrQelTopAreaPointedMask), VyrQelTopAreaIsOpen);
    unsigned char crossing = 0;
    const std::string printed = VyrTestPrinted([&] { crossing = area->IsCrossingTopology(); });
    EXPECT_EQ(crossing != 0, c.straddles);
    EXPECT_EQ(printed.find("IsCrossingTopology for thin area :" + std::to_string(area->GetTag())) !=
                  std::string::npos,
              c.straddles)
        << printed;
    area->SetDeleted();
  }

  // An area from the slit's foot along the plate to the slit's tip along the hole has the slit
  // across it, from the start of side 1 to the end of side 2; moved off the foot, it has not.
  const auto along = [](VyrQelTopEdgeUse* use, double from) {
    const double length = use->GetEdge()->GetLengthOnTess();
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    use->GetCurrentVertices(first, last);
    const double abscissa = use->IsPositive() ? from : length - from;
    return VyrQelTopPositionOnArea(use, abscissa, from == 0.0 ? first : nullptr, 0);
  };
  for (const double offFoot : {0.0, 2.0})
  {
    SCOPED_TRACE(offFoot);
    VyrQelTopPositionOnArea p1 = along(outerFirst, offFoot);
    VyrQelTopPositionOnArea p2 = along(outerFirst, 5.0);
    VyrQelTopPositionOnArea p3 = along(holeFirst, 0.0);
    VyrQelTopPositionOnArea p4 = along(holeFirst, 5.0);
    VyrQelTopArea* area = plate.areas.CreateArea(&p1, &p2, &p3, &p4, 0);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->GetStatus() & (kVyrQelTopAreaKindMask | kVyrQelTopAreaPointedMask), VyrQelTopAreaIsOpen);
    unsigned char crossing = 0;
    const std::string printed = VyrTestPrinted([&] { crossing = area->HasSidesCrossingEdge(); });
    EXPECT_EQ(crossing != 0, offFoot == 0.0);
    const std::string trace = "Edge " + std::to_string(slit[0]->GetEdge()->GetTag()) +
                              " crossing thin area :" + std::to_string(area->GetTag());
    EXPECT_EQ(printed.find(trace) != std::string::npos, offFoot == 0.0) << printed;
    area->SetDeleted();
  }

  // The plate's two sides that meet the slit's foot do not follow each other in the contour (the
  // slit comes between): an area whose sides end at the foot on both is not valid there.
  const auto atEnd = [](VyrQelTopEdgeUse* use, double from) {
    const double length = use->GetEdge()->GetLengthOnTess();
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    use->GetCurrentVertices(first, last);
    const double abscissa = use->IsPositive() ? length - from : from;
    return VyrQelTopPositionOnArea(use, abscissa, from == 0.0 ? last : nullptr, 0);
  };
  VyrQelTopPositionOnArea q1 = atEnd(outerLast, 5.0);
  VyrQelTopPositionOnArea q2 = atEnd(outerLast, 0.0);
  VyrQelTopPositionOnArea q3 = along(outerFirst, 5.0);
  VyrQelTopPositionOnArea q4 = along(outerFirst, 0.0);
  VyrQelTopArea* atFoot = plate.areas.CreateArea(&q1, &q2, &q3, &q4, 0);
  ASSERT_NE(atFoot, nullptr);
  ASSERT_EQ(atFoot->GetStatus() & (kVyrQelTopAreaKindMask | kVyrQelTopAreaPointedMask), VyrQelTopAreaIsOpen);
  ASSERT_EQ(atFoot->GetPtOnArea(1, 2)->GetVertex(), atFoot->GetPtOnArea(2, 2)->GetVertex());
  unsigned char valid = 1;
  const std::string printed = VyrTestPrinted([&] { valid = atFoot->IsValidAtVertex(); });
  EXPECT_EQ(valid, 0);
  EXPECT_NE(printed.find("IsValidAtVertex for thin area :" + std::to_string(atFoot->GetTag())),
            std::string::npos)
      << printed;
}
