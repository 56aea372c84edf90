// The point chains of thin areas: records, rings of points and segments, the discretization of a
// plate's contour, and the small tests on thin areas.
#include "BuiltTopology.h"
#include "VyrListPtrVyrQelTopPoint.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelThinArea.h"
#include "VyrQelThinAreaEdge.h"
#include "VyrQelTopComp.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPoint.h"
#include "VyrQelTopPointServices.h"
#include "VyrTestBodies.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
VyrQelTopPoint* NewPoint(double x, double y, VyrQelTopComp* component = nullptr)
{
  auto* point = new VyrQelTopPoint{};
  VyrQelTopPointServices::Init(point);
  point->coordinates[0] = x;
  point->coordinates[1] = y;
  point->normal[2] = 1.0;
  point->component = component;
  return point;
}

// Walks the ring of a component and checks that it closes both ways; answers its length.
int RingLength(const VyrQelTopComp& component)
{
  int n = 0;
  const VyrQelTopPoint* point = component.firstPoint;
  do
  {
    EXPECT_EQ(point->next->previous, point);
    point = point->next;
    ++n;
  } while (point != component.firstPoint && n <= component.numberOfPoints);
  EXPECT_EQ(component.lastPoint->next, component.firstPoint);
  int segments = 0;
  const VyrQelThinAreaEdge* segment = component.firstSegment;
  do
  {
    EXPECT_EQ(segment->end, segment->start->next);
    EXPECT_EQ(segment->next->previous, segment);
    segment = segment->next;
    ++segments;
  } while (segment != component.firstSegment && segments <= component.numberOfPoints);
  EXPECT_EQ(component.lastSegment->next, component.firstSegment);
  EXPECT_EQ(segments, n);
  return n;
}

void FreeRing(VyrQelTopComp& component)
{
  VyrQelThinAreaEdge* segment = component.firstSegment;
  component.lastSegment->next = nullptr;
  while (segment)
    delete std::exchange(segment, segment->next);
  VyrQelTopPoint* point = component.firstPoint;
  component.lastPoint->next = nullptr;
  while (point)
    delete std::exchange(point, point->next);
}
// A ring of points through the given x on y = 0, its first and last point set.
void MakeRing(VyrQelTopComp& component, const std::vector<double>& xs)
{
  VyrQelTopPoint* previous = nullptr;
  for (const double x : xs)
  {
    VyrQelTopPoint* point = NewPoint(x, 0.0, &component);
    if (previous)
    {
      previous->next = point;
      point->previous = previous;
    }
    else
      component.firstPoint = point;
    previous = point;
    ++component.numberOfPoints;
  }
  component.lastPoint = previous;
  previous->next = component.firstPoint;
  component.firstPoint->previous = previous;
}

// The x of the ring's points from its first point on.
std::vector<double> RingXs(const VyrQelTopComp& component)
{
  std::vector<double> xs;
  const VyrQelTopPoint* point = component.firstPoint;
  for (int i = 0; i < component.numberOfPoints; ++i, point = point->next)
  {
    EXPECT_EQ(point->next->previous, point);
    xs.push_back(point->coordinates[0]);
  }
  EXPECT_EQ(point, component.firstPoint);
  EXPECT_EQ(component.lastPoint->next, component.firstPoint);
  return xs;
}

void FreePoints(VyrQelTopComp& component)
{
  component.lastPoint->next = nullptr;
  VyrQelTopPoint* point = component.firstPoint;
  while (point)
    delete std::exchange(point, point->next);
}
}  // namespace

// Of two points at the same place, the one whose partner lies within the simplification size of it
// stays and the other goes, with its partner's link to it; the ring stays closed, and its first point
// moves on when the first point goes.
TEST(PointChains, OfTwoPointsAtOnePlaceTheOneNarrowlyPartneredStays)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(10.0);
  const struct
  {
    const char* name;
    std::vector<double> xs;
    int twin;  // the first of the two points at one place
    double firstWidth, secondWidth;
    std::vector<double> kept;
    int gone;  // 0: the first of the two, 1: the second
  } cases[] = {
      {"the second goes", {0, 10, 10, 20, 30}, 1, 5.0, 20.0, {0, 10, 20, 30}, 1},
      {"the first point goes", {0, 0, 10, 20}, 0, 20.0, 5.0, {0, 10, 20}, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopComp component;
    MakeRing(component, c.xs);
    VyrQelTopPoint* first = component.firstPoint;
    for (int i = 0; i < c.twin; ++i)
      first = first->next;
    VyrQelTopPoint* twins[2] = {first, first->next};
    const double widths[2] = {c.firstWidth, c.secondWidth};
    VyrQelTopPoint* partners[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
    {
      partners[k] = NewPoint(twins[k]->coordinates[0], widths[k]);
      partners[k]->partner = twins[k];
      twins[k]->partner = partners[k];
    }
    VyrQelTopComp* components[] = {&component};
    ASSERT_EQ(VyrQelTopPointServices::SuppressUselessPoints(&manager, components, 1), S_OK);
    EXPECT_EQ(RingXs(component), c.kept);
    EXPECT_EQ(component.numberOfPoints, static_cast<int>(c.kept.size()));
    EXPECT_EQ(partners[c.gone]->partner, nullptr);
    EXPECT_EQ(partners[1 - c.gone]->partner, twins[1 - c.gone]);
    FreePoints(component);
    for (VyrQelTopPoint* partner : partners)
      delete partner;
  }
}

TEST(PointChains, RingsOfPointsAndSegmentsAndInsertions)
{
  VyrQelTopComp component;
  VyrQelTopPointServices::InitComp(&component);
  // A unit square with its first corner repeated at the end and a repeated second corner.
  VyrListPtrVyrQelTopPoint points;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})
    points.Append(NewPoint(x, y, &component));
  VyrQelTopPoint* kept = points[3];
  ASSERT_EQ(VyrQelTopPointServices::FilterPoints(points), S_OK);
  ASSERT_EQ(points.Size(), 4);
  EXPECT_EQ(points[2], kept);  // of each coincident pair the later one stays
  EXPECT_EQ(points[4]->coordinates[1], 1.0);
  ASSERT_EQ(VyrQelTopPointServices::SetPositions(points), S_OK);
  EXPECT_EQ(points[4]->number, 4);

  VyrQelTopComp* chained = &component;
  ASSERT_EQ(VyrQelTopPointServices::ChainPointsInContour(chained, points), S_OK);
  ASSERT_EQ(VyrQelTopPointServices::CreateAndChainEdges(&component), S_OK);
  EXPECT_EQ(RingLength(component), 4);

  // A point inserted on the last segment becomes the last point, its split half the last segment.
  VyrQelThinAreaEdge* last = component.lastSegment;
  VyrQelTopPoint* middle = NewPoint(0.0, 0.5, &component);
  auto* half = new VyrQelThinAreaEdge{};
  ASSERT_EQ(VyrQelTopPointServices::InsertPoint(middle, last), S_OK);
  ASSERT_EQ(VyrQelTopPointServices::InsertEdge(middle, last, half), S_OK);
  EXPECT_EQ(component.lastPoint, middle);
  EXPECT_EQ(component.lastSegment, half);
  EXPECT_EQ(last->end, middle);
  EXPECT_EQ(half->end, component.firstPoint);
  EXPECT_EQ(RingLength(component), 5);

  VyrQelTopPoint* other = NewPoint(5.0, 5.0);
  int same = 0;
  EXPECT_EQ(VyrQelTopPointServices::AreInSameComp(points[1], points[2], points[3], points[4], same), S_OK);
  EXPECT_EQ(same, 1);
  EXPECT_EQ(VyrQelTopPointServices::AreInSameComp(points[1], points[2], points[3], other, same), S_OK);
  EXPECT_EQ(same, 0);
  EXPECT_EQ(VyrQelTopPointServices::AreInSameComp(nullptr, points[2], points[3], other, same), E_INVALIDARG);
  EXPECT_EQ(same, 1);
  delete other;

  VyrListPtrVyrQelTopPoint empty;
  EXPECT_EQ(VyrQelTopPointServices::FilterPoints(empty), E_FAIL);
  EXPECT_EQ(VyrQelTopPointServices::SetPositions(empty), E_FAIL);
  FreeRing(component);
}

TEST(PointChains, ThinAreaFiltersAndQuadrilaterals)
{
  VyrQelThinArea area;
  ASSERT_EQ(VyrQelTopPointServices::InitThinArea(&area), S_OK);
  std::vector<VyrQelTopPoint*> corners{NewPoint(0, 0), NewPoint(1, 0), NewPoint(1, 1), NewPoint(0, 1)};
  int convex = 0;
  EXPECT_EQ(VyrQelTopPointServices::TestQuadrilateral(corners[0], corners[1], corners[2], corners[3], convex),
            S_OK);
  EXPECT_EQ(convex, 1);
  corners[2]->coordinates[0] = 0.2;  // the third corner pulled inside: a dart
  corners[2]->coordinates[1] = 0.2;
  EXPECT_EQ(VyrQelTopPointServices::TestQuadrilateral(corners[0], corners[1], corners[2], corners[3], convex),
            S_OK);
  EXPECT_EQ(convex, 0);
  corners[2]->coordinates[0] = 1.0;
  corners[2]->coordinates[1] = 1.0;
  corners[0]->angle = 300.0;
  EXPECT_EQ(VyrQelTopPointServices::TestQuadrilateral(corners[0], corners[1], corners[2], corners[3], convex),
            S_OK);
  EXPECT_EQ(convex, 0);

  // Three points are never filtered; four are when one pair is closer than the size.
  int filtered = 1;
  for (int i = 0; i < 3; ++i)
    area.points[i] = corners[i];
  area.numberOfPoints = 3;
  EXPECT_EQ(VyrQelTopPointServices::FilterThinArea(&area, 10.0, filtered), S_OK);
  EXPECT_EQ(filtered, 0);
  area.points[3] = corners[3];
  area.numberOfPoints = 4;
  EXPECT_EQ(VyrQelTopPointServices::FilterThinArea(&area, 1.5, filtered), S_OK);
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(VyrQelTopPointServices::FilterThinArea(&area, 0.5, filtered), S_OK);
  EXPECT_EQ(filtered, 0);
  area.points[2] = nullptr;
  EXPECT_EQ(VyrQelTopPointServices::FilterThinArea(&area, 0.5, filtered), E_FAIL);

  // Two isolated points become a four-point area.
  area.points[0] = corners[0];
  area.points[1] = corners[2];
  area.numberOfPoints = 2;
  VyrQelThinArea* areas[1] = {&area};
  ASSERT_EQ(VyrQelTopPointServices::RedefineThinArea(1, areas), S_OK);
  ASSERT_EQ(area.numberOfPoints, 4);
  EXPECT_EQ(area.points[1], corners[0]);
  EXPECT_EQ(area.points[2], corners[2]);
  for (VyrQelTopPoint* point : corners)
    delete point;
  delete[] area.points;
}

TEST(PointChains, TheCoordinatesOfAContourMatchItsPointRecords)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopDomain* domain = plate.Manager().GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  ASSERT_GE(contours.Size(), 1);
  const auto* contour = static_cast<const VyrQelTopDomainContour*>(contours.GetAt(0));

  VyrQelTopComp component;
  VyrQelTopComp* chained = &component;
  VyrListPtrVyrQelTopPoint points;
  int count = 0;
  double* coordinates = nullptr;
  ASSERT_EQ(VyrQelTopPointServices::GetContourDiscretization(contour, 0, count, coordinates, chained, points),
            S_OK);
  // The edges' curves meet end to end and the contour closes: the repeated points go from the
  // coordinates and from the records alike, so that both are indexed by one number.
  ASSERT_EQ(count, points.Size());
  ASSERT_GE(count, 4);
  for (int i = 1; i <= count; ++i)
  {
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(coordinates[3 * (i - 1) + k], points[i]->coordinates[k]);
    const VyrQelTopPoint* after = points[i == count ? 1 : i + 1];
    EXPECT_GT((VyrMathVector(after->coordinates) - VyrMathVector(points[i]->coordinates)).Norm(), 0.0);
    EXPECT_EQ(points[i]->component, &component);
  }
  EXPECT_EQ(component.numberOfPoints, count);
  EXPECT_EQ(RingLength(component), count);
  delete[] coordinates;
  FreeRing(component);
  ExpectTopologySound(plate.Manager());
}

TEST(PointChains, WidthsAndThinAreasOfAPlate)
{
  // A 100 by 50 plate: across its length the domain is 50 wide, across its width 100.
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  int count = 0;
  int numberOfComponents = 0;
  double* coordinates = nullptr;
  double* widths = nullptr;
  VyrQelTopComp** components = nullptr;
  ASSERT_EQ(VyrQelTopPointServices::ComputeWidths2(domain, count, numberOfComponents, coordinates, widths,
                                                   components),
            S_OK);
  ASSERT_EQ(numberOfComponents, 1);
  ASSERT_NE(components[0], nullptr);
  ASSERT_GE(count, 4);
  // The four corners look into the plate along their bisector and see no side across it: they keep no
  // width. Every other point sees the opposite side, 50 or 100 away.
  double narrowest = 1e300;
  int unmatched = 0;
  for (int i = 0; i < count; ++i)
  {
    if (widths[i] == std::numeric_limits<double>::max())
    {
      ++unmatched;
      continue;
    }
    EXPECT_TRUE(std::fabs(widths[i] - 50.0) < 1e-6 || std::fabs(widths[i] - 100.0) < 1e-6) << widths[i];
    narrowest = std::min(narrowest, widths[i]);
  }
  EXPECT_EQ(unmatched, 4);
  EXPECT_NEAR(narrowest, 50.0, 1e-6);
  // Every other point found its projection, which now lies in the chain too.
  EXPECT_EQ(components[0]->numberOfPoints, 2 * count - unmatched);
  EXPECT_EQ(RingLength(*components[0]), 2 * count - unmatched);

  // With a simplification size above the plate's width its length is one thin area.
  manager.GetMeshSpecs()->SetSimplificationSize(60.0);
  EXPECT_EQ(VyrQelTopPointServices::SuppressUselessPoints(&manager, components, numberOfComponents), S_OK);
  EXPECT_EQ(VyrQelTopPointServices::ReorderPointsInComp(&manager, components, numberOfComponents), S_OK);
  int numberOfAreas = 0;
  ASSERT_EQ(VyrQelTopPointServices::SetTags2(&manager, components, numberOfComponents, numberOfAreas), S_OK);
  ASSERT_GE(numberOfAreas, 1);
  VyrQelThinArea** areas = nullptr;
  ASSERT_EQ(VyrQelTopPointServices::BuildThinArea(components, numberOfComponents, numberOfAreas, areas),
            S_OK);
  for (int i = 0; i < numberOfAreas; ++i)
  {
    ASSERT_NE(areas[i], nullptr);
    EXPECT_GE(areas[i]->numberOfPoints, 1);
    EXPECT_LE(areas[i]->numberOfPoints, kVyrQelThinAreaRoom);
    EXPECT_EQ(areas[i]->points[0]->areaTag, i + 1);
    delete[] areas[i]->points;
    delete areas[i];
  }
  delete[] areas;
  // The segments still hold the points that the clean-up freed: only their ring is walked.
  VyrQelTopComp* component = components[0];
  component->lastSegment->next = nullptr;
  for (VyrQelThinAreaEdge* segment = component->firstSegment; segment;)
    delete std::exchange(segment, segment->next);
  component->lastPoint->next = nullptr;
  for (VyrQelTopPoint* point = component->firstPoint; point;)
    delete std::exchange(point, point->next);
  delete component;
  delete[] components;
  delete[] coordinates;
  delete[] widths;

  // Without a domain, and with nothing to tag.
  EXPECT_EQ(VyrQelTopPointServices::ComputeWidths2(nullptr, count, numberOfComponents, coordinates, widths,
                                                   components),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTopPointServices::BuildThinArea(nullptr, 0, 0, areas), S_FALSE);
  EXPECT_EQ(areas, nullptr);
  ExpectTopologySound(manager);
}

// A point whose chain turns straight back on itself has in-plane normals that cancel: it then looks
// along the way in. Here the way in runs along +x, so of the sides around the point only the one
// ahead of it, 3 away, lies within a right angle of that look; the two nearer sides, 2 away up and
// down to the left, lie behind it.
TEST(PointChains, APointWhoseChainTurnsBackLooksAlongTheWayIn)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTessSupport* support = plate.Manager().GetTessSupport();
  ASSERT_NE(support, nullptr);
  const double r = std::sqrt(2.0);
  // The chain of the point (50, 25): in from just behind it, out far along the way it came.
  const std::vector<std::vector<std::pair<double, double>>> chains = {
      {{50.0, 25.0}, {40.0, 25.0}, {50.0 - 5e-7, 25.0}},
      {{49.0 - r, 24.0 + r}, {51.0 - r, 26.0 + r}},
      {{49.0 - r, 26.0 - r}, {51.0 - r, 24.0 - r}},
      {{53.0, 20.0}, {53.0, 30.0}}};
  std::array<VyrQelTopComp, 4> components{};
  std::array<VyrQelTopComp*, 4> rings{};
  std::vector<double> coordinates;
  for (std::size_t c = 0; c < chains.size(); ++c)
  {
    VyrQelTopPointServices::InitComp(&components[c]);
    VyrListPtrVyrQelTopPoint points;
    for (auto [x, y] : chains[c])
    {
      points.Append(NewPoint(x, y, &components[c]));
      coordinates.insert(coordinates.end(), {x, y, 0.0});
    }
    rings[c] = &components[c];
    ASSERT_EQ(VyrQelTopPointServices::ChainPointsInContour(rings[c], points), S_OK);
    ASSERT_EQ(VyrQelTopPointServices::CreateAndChainEdges(&components[c]), S_OK);
  }
  VyrQelTopPoint* point = components[0].firstPoint;
  const int count = static_cast<int>(coordinates.size() / 3);
  std::vector<double> widths(static_cast<std::size_t>(count));
  double* out = widths.data();
  VyrQelTopPointServices::Widths2(count, coordinates.data(), rings.data(), 4, support, out);
  EXPECT_EQ(point->angle, 360.0);  // the way in is too short to tell
  EXPECT_NEAR(widths[0], 3.0, 1e-9);
  ASSERT_NE(point->partner, nullptr);
  EXPECT_NEAR(point->partner->coordinates[0], 53.0, 1e-9);
  EXPECT_NEAR(point->partner->coordinates[1], 25.0, 1e-9);
  for (VyrQelTopComp& component : components)
    FreeRing(component);
}

TEST(PointChains, TheEndOfAThinAreaIsPlacedWhereTheWidthReachesTheSize)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(4.0);
  // Parallel sides 2 apart at (a, c) and 6 apart at (b, d): the size 4 is reached half way.
  VyrQelTopComp component;
  VyrListPtrVyrQelTopPoint points;
  VyrQelTopPoint* b = NewPoint(10.0, -2.0, &component);
  VyrQelTopPoint* a = NewPoint(0.0, 0.0, &component);
  VyrQelTopPoint* c = NewPoint(0.0, 2.0, &component);
  VyrQelTopPoint* d = NewPoint(10.0, 4.0, &component);
  for (VyrQelTopPoint* point : {b, a, c, d})
    points.Append(point);
  VyrQelTopComp* chained = &component;
  ASSERT_EQ(VyrQelTopPointServices::ChainPointsInContour(chained, points), S_OK);
  a->areaTag = c->areaTag = 1;

  double p[3];
  double q[3];
  int found = 0;
  ASSERT_EQ(VyrQelTopPointServices::SearchExtremityByIteration(&manager, a, b, c, d, p, q, found), S_OK);
  EXPECT_EQ(found, 1);
  EXPECT_GT(std::hypot(q[0] - p[0], q[1] - p[1]), 4.0);

  VyrQelTopPoint* newP = nullptr;
  VyrQelTopPoint* newQ = nullptr;
  ASSERT_EQ(VyrQelTopPointServices::SearchExtremity(&manager, a, b, c, d, newP, newQ), S_OK);
  ASSERT_NE(newP, nullptr);
  ASSERT_NE(newQ, nullptr);
  EXPECT_NEAR(newP->coordinates[0], 5.0, 1e-12);
  EXPECT_NEAR(newP->coordinates[1], -1.0, 1e-12);
  EXPECT_NEAR(newQ->coordinates[0], 5.0, 1e-12);
  EXPECT_NEAR(newQ->coordinates[1], 3.0, 1e-12);
  EXPECT_EQ(newP->areaTag, 1);
  EXPECT_EQ(newP->number, -1);
  EXPECT_EQ(b->next, newP);
  EXPECT_EQ(newP->next, a);
  EXPECT_EQ(c->next, newQ);
  EXPECT_EQ(newQ->next, d);
  EXPECT_EQ(component.lastPoint, d);
  EXPECT_EQ(component.numberOfPoints, 6);

  // A pair already wider than the size is left alone.
  manager.GetMeshSpecs()->SetSimplificationSize(1.0);
  EXPECT_EQ(VyrQelTopPointServices::SearchExtremity(&manager, a, b, c, d, newP, newQ), S_FALSE);
  EXPECT_EQ(newP, nullptr);
  component.lastPoint->next = nullptr;
  for (VyrQelTopPoint* point = component.firstPoint; point;)
    delete std::exchange(point, point->next);
  ExpectTopologySound(manager);
}

// A strip 2 wide between y = 0 and y = 2 from x = 0 to x = 10, flaring to 6 wide at x = -10 and
// x = 20, as one closed chain: the four-point area of the strip gets both its ends moved out to
// where the width reaches the size 4, half way along each flare (x = -5 and x = 15); the new points
// join the chain between the old ends and their neighbours.
TEST(PointChains, BothEndsOfAFourPointAreaMoveOutToTheSize)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(4.0);
  VyrQelTopComp component;
  VyrQelTopPoint* b0 = NewPoint(-10.0, -2.0, &component);
  VyrQelTopPoint* p0 = NewPoint(0.0, 0.0, &component);
  VyrQelTopPoint* p1 = NewPoint(10.0, 0.0, &component);
  VyrQelTopPoint* d1 = NewPoint(20.0, -2.0, &component);
  VyrQelTopPoint* b2 = NewPoint(20.0, 4.0, &component);
  VyrQelTopPoint* p2 = NewPoint(10.0, 2.0, &component);
  VyrQelTopPoint* p3 = NewPoint(0.0, 2.0, &component);
  VyrQelTopPoint* d3 = NewPoint(-10.0, 4.0, &component);
  VyrListPtrVyrQelTopPoint points;
  for (VyrQelTopPoint* point : {b0, p0, p1, d1, b2, p2, p3, d3})
    points.Append(point);
  VyrQelTopComp* chained = &component;
  ASSERT_EQ(VyrQelTopPointServices::ChainPointsInContour(chained, points), S_OK);
  for (VyrQelTopPoint* point : {p0, p1, p2, p3})
    point->areaTag = 1;

  VyrQelThinArea area;
  ASSERT_EQ(VyrQelTopPointServices::InitThinArea(&area), S_OK);
  area.numberOfPoints = 4;
  std::copy_n(std::array{p0, p1, p2, p3}.begin(), 4, area.points);
  ASSERT_EQ(VyrQelTopPointServices::SetExactExtremity(&manager, &area), S_OK);

  const double expected[4][2] = {{-5.0, -1.0}, {15.0, -1.0}, {15.0, 3.0}, {-5.0, 3.0}};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_NE(area.points[i], nullptr);
    EXPECT_NEAR(area.points[i]->coordinates[0], expected[i][0], 1e-12);
    EXPECT_NEAR(area.points[i]->coordinates[1], expected[i][1], 1e-12);
    EXPECT_EQ(area.points[i]->areaTag, 1);
    EXPECT_EQ(area.points[i]->number, -1);
  }
  EXPECT_EQ(b0->next, area.points[0]);
  EXPECT_EQ(area.points[0]->next, p0);
  EXPECT_EQ(p1->next, area.points[1]);
  EXPECT_EQ(area.points[1]->next, d1);
  EXPECT_EQ(b2->next, area.points[2]);
  EXPECT_EQ(area.points[2]->next, p2);
  EXPECT_EQ(p3->next, area.points[3]);
  EXPECT_EQ(area.points[3]->next, d3);
  EXPECT_EQ(component.numberOfPoints, 12);

  // With a size below the new ends' width of 4 they stay where they are.
  manager.GetMeshSpecs()->SetSimplificationSize(3.0);
  VyrQelTopPoint* before[4] = {area.points[0], area.points[1], area.points[2], area.points[3]};
  EXPECT_EQ(VyrQelTopPointServices::SetExactExtremity(&manager, &area), S_FALSE);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(area.points[i], before[i]);
  EXPECT_EQ(component.numberOfPoints, 12);

  // An area without points, and one whose end has no neighbour beyond it.
  VyrQelThinArea empty;
  empty.numberOfPoints = 2;
  EXPECT_EQ(VyrQelTopPointServices::SetExactExtremity(&manager, &empty), E_FAIL);
  VyrQelTopPoint* lone = NewPoint(0.0, 0.0);
  VyrQelTopPoint* other = NewPoint(0.0, 1.0);
  VyrQelThinArea open;
  ASSERT_EQ(VyrQelTopPointServices::InitThinArea(&open), S_OK);
  open.numberOfPoints = 2;
  open.points[0] = lone;
  open.points[1] = other;
  EXPECT_EQ(VyrQelTopPointServices::SetExactExtremity(&manager, &open), E_FAIL);
  delete lone;
  delete other;
  delete[] open.points;
  delete[] area.points;
  component.lastPoint->next = nullptr;
  for (VyrQelTopPoint* point = component.firstPoint; point;)
    delete std::exchange(point, point->next);
  ExpectTopologySound(manager);
}

// A pair across a strip that flares out: 1 wide at (a, c), then 2, 3 and 5 wide one point further
// back on a's side and forward on c's. The pair moves out, tagging the points it takes, while the
// pair beyond is narrower than the size and wider than the pair itself.
TEST(PointChains, ATwoPointAreaMovesOutWhileThePairBeyondStaysNarrowAndWidens)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  struct Case
  {
    double size;
    int reached;  // how far out the pair ends
  };
  for (const Case& c : {Case{4.0, 2}, Case{10.0, 3}, Case{1.5, 0}})
  {
    SCOPED_TRACE(c.size);
    manager.GetMeshSpecs()->SetSimplificationSize(c.size);
    VyrQelTopComp component;
    std::array<VyrQelTopPoint*, 4> low{NewPoint(0.0, 0.0, &component), NewPoint(-1.0, 0.0, &component),
                                       NewPoint(-2.0, 0.0, &component), NewPoint(-3.0, 0.0, &component)};
    std::array<VyrQelTopPoint*, 4> high{NewPoint(0.0, 1.0, &component), NewPoint(-1.0, 2.0, &component),
                                        NewPoint(-2.0, 3.0, &component), NewPoint(-3.0, 5.0, &component)};
    VyrListPtrVyrQelTopPoint points;
    for (int k = 3; k >= 0; --k)
      points.Append(low[k]);
    for (VyrQelTopPoint* point : high)
      points.Append(point);
    VyrQelTopComp* chained = &component;
    ASSERT_EQ(VyrQelTopPointServices::ChainPointsInContour(chained, points), S_OK);
    low[0]->areaTag = high[0]->areaTag = 7;

    VyrQelThinArea area;
    ASSERT_EQ(VyrQelTopPointServices::InitThinArea(&area), S_OK);
    area.numberOfPoints = 2;
    area.points[0] = low[0];
    area.points[1] = high[0];
    ASSERT_EQ(VyrQelTopPointServices::SearchQuadrilateral(&manager, &area), S_OK);
    EXPECT_EQ(area.points[0], low[c.reached]);
    EXPECT_EQ(area.points[1], high[c.reached]);
    for (int k = 1; k < 4; ++k)
    {
      EXPECT_EQ(low[k]->areaTag, k <= c.reached ? 7 : 0) << k;
      EXPECT_EQ(high[k]->areaTag, k <= c.reached ? 7 : 0) << k;
    }
    delete[] area.points;
    component.lastPoint->next = nullptr;
    for (VyrQelTopPoint* point = component.firstPoint; point;)
      delete std::exchange(point, point->next);
  }
  ExpectTopologySound(manager);
}
