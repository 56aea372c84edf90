// The mapped-free pattern on rectangles of the flat plate whose opposite sides differ, and the
// mapped-circular pattern on rings: the boundary balanced with duplicates, the grid meshed, the
// transitions placed where the layer settings ask, and the mesh sound.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatMappedCircular.h"
#include "VyrQelPatMappedFree.h"
#include "VyrQelPatStNode.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrStudioValidator.h"
#include "VyrTestPatternFace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
struct Loop
{
  explicit Loop(VyrTestPatternFace& plate)
  {
    const int count = plate.CountBoundaryNodes();
    nodes.assign(static_cast<std::size_t>(count), nullptr);
    tags.assign(static_cast<std::size_t>(count), -1);
    result = plate.pattern->OrderLoop(plate.cornerList, nodes.data(), tags.data(), count);
  }
  int Size() const { return static_cast<int>(nodes.size()); }
  HRESULT result = E_FAIL;
  std::vector<VyrQelStNode*> nodes;
  std::vector<int> tags;
};

VyrTestPatternFace::Layout Sides(std::vector<double> side0, std::vector<double> side1, std::vector<double> side2,
                                 std::vector<double> side3)
{
  VyrTestPatternFace::Layout layout;
  layout.abscissas = {side0, side1, side2, side3};
  return layout;
}

std::vector<double> Even(double length, int segments)
{
  std::vector<double> t;
  for (int k = 0; k <= segments; ++k)
    t.push_back(length * k / segments);
  return t;
}

struct Elements
{
  int triangles = 0;
  int quadrangles = 0;
  double area = 0.0;              // signed, along +z
  double smallestArea = 1e300;    // of a triangle or either half of a quadrangle
  std::vector<std::vector<const double*>> triangleNodes;
};

double Cross(const double* a, const double* b, const double* c)
{
  return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

Elements Count(VyrIQelStPartition* partition, bool up)
{
  Elements e;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    nodes.Reset();
    face->GetComposition(nodes);
    std::vector<const double*> xyz;
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
      xyz.push_back(static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates());
    const double sign = up ? 1.0 : -1.0;
    if (xyz.size() == 3)
    {
      ++e.triangles;
      const double a = sign * Cross(xyz[0], xyz[1], xyz[2]);
      e.area += a;
      e.smallestArea = std::min(e.smallestArea, a);
      e.triangleNodes.push_back(xyz);
    }
    else if (xyz.size() == 4)
    {
      ++e.quadrangles;
      const double a = sign * Cross(xyz[0], xyz[1], xyz[2]);
      const double b = sign * Cross(xyz[0], xyz[2], xyz[3]);
      e.area += a + b;
      e.smallestArea = std::min(e.smallestArea, std::max(std::min(a, b),
                                                         std::min(sign * Cross(xyz[0], xyz[1], xyz[3]),
                                                                  sign * Cross(xyz[1], xyz[2], xyz[3]))));
    }
  }
  return e;
}

// How many of the triangle's nodes lie on the line y = value.
int OnLine(const std::vector<const double*>& triangle, double y)
{
  int count = 0;
  for (const double* p : triangle)
    count += std::fabs(p[1] - y) < 1e-9 ? 1 : 0;
  return count;
}
}  // namespace

TEST(MappedFreePattern, ShortSidesTooShortToResolveLeaveOneTriangleAtEachDuplicate)
{
  // 40 x 20: side 0 of 4 segments against side 2 of 2; both short sides of 2.
  VyrTestPatternFace plate(Sides(Even(40, 4), Even(20, 2), Even(40, 2), Even(20, 2)));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMappedFree free(plate.pattern, -1.0, 10.0, 1.0);
  const int size = loop.Size();
  free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  ASSERT_EQ(free.Mesh(0), 0);

  EXPECT_EQ(free.DuplicateCounts[0], 0);
  EXPECT_EQ(free.DuplicateCounts[2], 2);
  EXPECT_EQ(free.SideCounts[0], 4);
  EXPECT_EQ(free.SideCounts[2], 4);
  const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
  // A 4 x 2 grid whose cells at the two duplicates are triangles, on side 2 (y = 30).
  EXPECT_EQ(e.triangles, 2);
  EXPECT_EQ(e.quadrangles, 6);
  for (const auto& triangle : e.triangleNodes)
    EXPECT_EQ(OnLine(triangle, 30.0), 1);
  EXPECT_NEAR(e.area, 800.0, 1e-9);
  EXPECT_GT(e.smallestArea, 0.0);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  // The boundary nodes are the loop's, unmoved.
  for (int k = 0; k < size; ++k)
    EXPECT_EQ(loop.nodes[static_cast<std::size_t>(k)]->GetCoordinates()[2], 0.0);
}

TEST(MappedFreePattern, AnImposedLayerCountDecidesWhichCollapsesCrossTheWholeWidth)
{
  // Side 0 of 6 against side 2 of 4: two collapses on side 2, whose neighbouring sides have 4.
  struct Case
  {
    int layers;
    double side;    // the y of the side each transition triangle touches
    int onTheSide;  // with how many nodes
  };
  const Case cases[] = {
      {4, 10.0, 2},  // the real count of side 2: every collapse resolved, each triangle resting on side 0
      {6, 30.0, 1},  // the balanced count: none resolved, each triangle pointing at its duplicate on side 2
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.layers);
    VyrTestPatternFace plate(Sides(Even(40, 6), Even(20, 4), Even(40, 4), Even(20, 4)));
    ASSERT_TRUE(plate.flat.IsReady());
    const Loop loop(plate);
    ASSERT_EQ(loop.result, S_OK);
    VyrQelPatMappedFree free(plate.pattern, -1.0, 10.0, 1.0);
    free.SetNbLayers(c.layers, -1);
    const int size = loop.Size();
    free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
    ASSERT_EQ(free.Mesh(0), 0);
    EXPECT_EQ(free.DuplicateCounts[2], 2);
    const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
    EXPECT_EQ(e.triangles, 2);
    for (const auto& triangle : e.triangleNodes)
      EXPECT_EQ(OnLine(triangle, c.side), c.onTheSide);
    EXPECT_NEAR(e.area, 800.0, 1e-9);
    EXPECT_GT(e.smallestArea, 0.0);
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
}

TEST(MappedFreePattern, TheDefaultAndSizedDepthsLeaveASoundMeshWithOneTransitionPerMissingSegment)
{
  struct Sizes
  {
    bool driven;
    double size, max, min;
  };
  // The last sizes make every line shorter than the smallest target: at least one segment a line.
  const Sizes settings[] = {{false, -1.0, 10.0, 1.0}, {true, 4.0, 8.0, 2.0}, {true, 100.0, 200.0, 90.0}};
  for (const Sizes& sizes : settings)
  for (const int shorter : {3, 4, 5})
  {
    SCOPED_TRACE(shorter);
    SCOPED_TRACE(sizes.size);
    VyrTestPatternFace plate(Sides(Even(40, 6), Even(20, 4), Even(40, shorter), Even(20, 4)));
    ASSERT_TRUE(plate.flat.IsReady());
    const Loop loop(plate);
    ASSERT_EQ(loop.result, S_OK);
    VyrQelPatMappedFree free(plate.pattern, sizes.size, sizes.max, sizes.min);
    free.SizeDriven = sizes.driven ? 1 : 0;
    const int size = loop.Size();
    free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
    ASSERT_EQ(free.Mesh(0), 0);
    EXPECT_EQ(free.DuplicateCounts[2], 6 - shorter);
    const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
    EXPECT_EQ(e.triangles, 6 - shorter);
    EXPECT_NEAR(e.area, 800.0, 1e-9);
    EXPECT_GT(e.smallestArea, 0.0);
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
}

TEST(MappedFreePattern, AMinimumSizeDrawsDownTheCollapsesThatMayNotStopBeforeALine)
{
  // 40 x 20, side 0 of 8 segments against side 2 of 4: four collapses on side 2, whose symmetric
  // profile gives the depths 2, 1, 1, 2 (in the order of side 2, from x = 50). The lines parallel
  // to side 2 are 40 long. Size 10 with the maximum 30 (target 26) wants 2 segments a line, with
  // the maximum 20 (target 18) 3: fewer than side 2's own 4, so no collapse has to stop early and
  // the maxima grow past the profile, but for the one that ends at line 1 when the short sides
  // have 3 segments. The minimum 7 (target 7.6) lets a line carry at most 5 segments: on each
  // line one collapse, the first with the lowest maximum beyond it, may stop before it and keeps
  // its depth; every other is drawn down to the line, no further than its maximum. Without a
  // minimum size the profile stands.
  struct Case
  {
    int across;  // segments of the short sides
    double maximum;
    double minimum;
    std::vector<int> depths;
  };
  const Case cases[] = {
      {4, 30.0, 7.0, {2, 1, 2, 3}},  // the first stops before line 1, the second before 2, the third before 3
      {4, 30.0, 0.0, {2, 1, 1, 2}},
      {3, 20.0, 7.0, {2, 2, 1, 2}},  // the third may not stop before line 2, but its maximum is 1
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.across << " across, minimum " << c.minimum);
    VyrTestPatternFace plate(Sides(Even(40, 8), Even(20, c.across), Even(40, 4), Even(20, c.across)));
    ASSERT_TRUE(plate.flat.IsReady());
    const Loop loop(plate);
    ASSERT_EQ(loop.result, S_OK);
    VyrQelPatMappedFree free(plate.pattern, 10.0, c.maximum, c.minimum);
    const int size = loop.Size();
    free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
    ASSERT_EQ(free.Mesh(0), 0);
    EXPECT_EQ(free.DuplicateCounts[2], 4);
    const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
    // Each transition's triangle stands on the first line its two columns no longer share.
    const double spacing = 20.0 / c.across;
    std::vector<std::pair<double, int>> found;  // the triangle's x, the depth of its collapse
    for (const auto& triangle : e.triangleNodes)
    {
      double x = 0.0;
      double lowest = 1e300;
      for (const double* p : triangle)
      {
        x += p[0] / 3.0;
        lowest = std::min(lowest, p[1]);
      }
      found.emplace_back(-x, static_cast<int>(std::lround((30.0 - lowest) / spacing)) - 1);
    }
    std::sort(found.begin(), found.end());
    std::vector<int> depths;
    for (const auto& [x, depth] : found)
      depths.push_back(depth);
    EXPECT_EQ(depths, c.depths);
    EXPECT_NEAR(e.area, 800.0, 1e-9);
    EXPECT_GT(e.smallestArea, 0.0);
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
}

TEST(MappedFreePattern, AMinimumLayerCountLeavesItsDuplicatesUnresolvedThoughAMinimumSizeDrawsThemDown)
{
  // The plate of the test above, 4 across, sizes 10, 30 and 7: without a layer setting every
  // collapse of side 2 reaches a line, and all but the first are drawn down to one. A minimum
  // number of layers m keeps m - 4 of side 2's duplicates unresolved all the same: their cells
  // stay triangles resting on side 2, at depth 0.
  struct Case
  {
    int minLayers;
    int unresolved;
  };
  const Case cases[] = {{5, 1}, {6, 2}, {8, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.minLayers);
    VyrTestPatternFace plate(Sides(Even(40, 8), Even(20, 4), Even(40, 4), Even(20, 4)));
    ASSERT_TRUE(plate.flat.IsReady());
    const Loop loop(plate);
    ASSERT_EQ(loop.result, S_OK);
    VyrQelPatMappedFree free(plate.pattern, 10.0, 30.0, 7.0);
    free.SetNbMinLayers(c.minLayers, -1);
    const int size = loop.Size();
    free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
    ASSERT_EQ(free.Mesh(0), 0);
    EXPECT_EQ(free.DuplicateCounts[2], 4);
    const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
    EXPECT_EQ(e.triangles, 4);
    const int onSide =
        static_cast<int>(std::count_if(e.triangleNodes.begin(), e.triangleNodes.end(),
                                       [](const auto& triangle) { return OnLine(triangle, 30.0) == 1; }));
    EXPECT_EQ(onSide, c.unresolved);
    EXPECT_NEAR(e.area, 800.0, 1e-9);
    EXPECT_GT(e.smallestArea, 0.0);
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
}

TEST(MappedFreePattern, ASideUsedUpAtCornerZeroTakesTheDuplicatesThere)
{
  // Side 2 of 4 segments whose middle nodes lie near corner 3, against side 0 of 2: walking side 2
  // uses side 0 up before its end, so corner 0 stands again at the start of side 0.
  VyrTestPatternFace plate(Sides(Even(40, 2), Even(20, 2), {0.0, 4.0, 32.0, 36.0, 40.0}, Even(20, 2)));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMappedFree free(plate.pattern, -1.0, 10.0, 1.0);
  const int size = loop.Size();
  free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  ASSERT_EQ(free.Mesh(0), 0);

  // Side 3 keeps its two segments; the duplicates all went to sides 0 and 2.
  EXPECT_EQ(free.SideCounts[1], 2);
  EXPECT_EQ(free.SideCounts[3], 2);
  EXPECT_EQ(free.SideCounts[0], free.SideCounts[2]);
  EXPECT_EQ(free.SideCounts[0] - free.DuplicateCounts[0], 2);
  EXPECT_EQ(free.SideCounts[2] - free.DuplicateCounts[2], 4);
  const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
  EXPECT_GT(e.triangles + e.quadrangles, 0);
  EXPECT_NEAR(e.area, 800.0, 1e-9);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
}

TEST(MappedFreePattern, ThreeCornersMeshAsAFanAndFiveCornersAreRefused)
{
  {
    // Corner 3 is no corner: a three-cornered domain whose first corner stands twice.
    VyrTestPatternFace plate(Sides(Even(40, 4), Even(20, 2), Even(40, 2), Even(20, 2)));
    ASSERT_TRUE(plate.flat.IsReady());
    Loop loop(plate);
    ASSERT_EQ(loop.result, S_OK);
    loop.tags[8] = 0;  // 4 + 2 + 2
    VyrQelPatMappedFree free(plate.pattern, -1.0, 10.0, 1.0);
    const int size = loop.Size();
    free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
    ASSERT_EQ(free.Mesh(0), 0);
    EXPECT_EQ(free.ElementKind, 'T');
    const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
    EXPECT_GT(e.triangles, 0);
    EXPECT_NEAR(e.area, 800.0, 1e-9);
    EXPECT_GT(e.smallestArea, 0.0);
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
  {
    VyrTestPatternFace plate(Sides(Even(40, 4), Even(20, 2), Even(40, 2), Even(20, 2)));
    ASSERT_TRUE(plate.flat.IsReady());
    Loop loop(plate);
    ASSERT_EQ(loop.result, S_OK);
    loop.tags[2] = 1;
    VyrQelPatMappedFree free(plate.pattern, -1.0, 10.0, 1.0);
    const int size = loop.Size();
    free.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
    EXPECT_EQ(free.Mesh(0), 1);
    EXPECT_EQ(plate.pattern->GetFirst(VyrQelStTypeFace), nullptr);
  }
}

namespace
{
// Two concentric loops about (50, 25) on the flat plate, made as nodes of the pattern partition:
// the outer one counterclockwise from angle 0, the inner one clockwise from angle 0.
struct Ring
{
  Ring(VyrTestPatternFace& plate, int outerCount, int innerCount) : plate(plate)
  {
    for (int k = 0; k < outerCount; ++k)
      Add(kOuter, 2.0 * std::numbers::pi * k / outerCount, k == 0);
    for (int k = 0; k < innerCount; ++k)
      Add(kInner, -2.0 * std::numbers::pi * k / innerCount, k == 0);
    sizes[0] = outerCount;
    sizes[1] = innerCount;
  }

  void Add(double radius, double angle, bool corner)
  {
    const double xyz[3] = {kX + radius * std::cos(angle), kY + radius * std::sin(angle), 0.0};
    VyrQel2DPointOnSupport point(plate.flat.support.get(), xyz);
    point.LocateOnSupport(nullptr, 0);
    nodes.push_back(plate.pattern->CreateFreeNode(&point, 1));
    tags.push_back(corner ? 1 : 0);
  }

  // The area between the two polygons.
  double Area() const
  {
    const auto polygon = [](int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n); };
    return polygon(sizes[0], kOuter) - polygon(sizes[1], kInner);
  }

  static constexpr double kX = 50.0;
  static constexpr double kY = 25.0;
  static constexpr double kOuter = 20.0;
  static constexpr double kInner = 10.0;
  VyrTestPatternFace& plate;
  std::vector<VyrQelStNode*> nodes;
  std::vector<int> tags;
  int sizes[2] = {0, 0};
};

int CountNodes(VyrIQelStPartition* partition)
{
  VyrQelStListOfObjects nodes(10);
  partition->GetComposition(VyrQelStTypeNode, nodes);
  return nodes.GetNumberOf();
}

// The smallest distance between two nodes of the partition.
double SmallestGap(VyrIQelStPartition* partition)
{
  VyrQelStListOfObjects nodes(10);
  partition->GetComposition(VyrQelStTypeNode, nodes);
  double gap = 1e300;
  for (int a = 0; a < nodes.GetNumberOf(); ++a)
    for (int b = a + 1; b < nodes.GetNumberOf(); ++b)
    {
      const double* p = static_cast<VyrQelStNode*>(nodes[a])->GetCoordinates();
      const double* q = static_cast<VyrQelStNode*>(nodes[b])->GetCoordinates();
      gap = std::min(gap, std::hypot(p[0] - q[0], p[1] - q[1]));
    }
  return gap;
}
}  // namespace

TEST(MappedCircularPattern, TwoLoopsOfSixteenWithTwoLayersCloseIntoARingOfQuadrangles)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  Ring ring(plate, 16, 16);
  VyrQelPatMappedCircular circular(plate.pattern, -1.0, 10.0);
  const int total = ring.sizes[0] + ring.sizes[1];
  circular.SetBoundary(total, ring.nodes.data(), ring.tags.data(), 2, ring.sizes);
  ASSERT_EQ(circular.Mesh(0), 0);

  const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
  EXPECT_EQ(e.quadrangles, 32);
  EXPECT_EQ(e.triangles, 0);
  EXPECT_EQ(CountNodes(plate.pattern), 48);
  EXPECT_GT(SmallestGap(plate.pattern), 1.0);
  EXPECT_NEAR(e.area, ring.Area(), 1e-9 * ring.Area());
  EXPECT_GT(e.smallestArea, 0.0);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
}

TEST(MappedCircularPattern, ImposedAbscissasPlaceTheSeamNodeAlongThePath)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  Ring ring(plate, 16, 16);
  VyrQelPatMappedCircular circular(plate.pattern, -1.0, 10.0);
  const double one[1] = {0.5};
  EXPECT_EQ(circular.SetAbscissas(1, one), E_INVALIDARG);
  EXPECT_EQ(circular.SetAbscissas(2, nullptr), E_INVALIDARG);
  const double abscissas[3] = {0.0, 0.25, 1.0};
  ASSERT_EQ(circular.SetAbscissas(3, abscissas), S_OK);
  const int total = ring.sizes[0] + ring.sizes[1];
  circular.SetBoundary(total, ring.nodes.data(), ring.tags.data(), 2, ring.sizes);
  ASSERT_EQ(circular.Mesh(0), 0);

  // The seam runs from (70, 25) to (60, 25): a quarter of the way is x = 67.5.
  VyrQelStListOfObjects nodes(10);
  plate.pattern->GetComposition(VyrQelStTypeNode, nodes);
  int found = 0;
  for (int k = 0; k < nodes.GetNumberOf(); ++k)
  {
    const double* p = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
    if (std::hypot(p[0] - 67.5, p[1] - 25.0) < 1e-6)
      ++found;
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(CountNodes(plate.pattern), 48);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
}

TEST(MappedCircularPattern, LoopsOfDifferentCountsTakeTheMappedFreePathAndKeepTheirNodes)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  Ring ring(plate, 16, 12);
  std::vector<std::array<double, 3>> before;
  for (VyrQelStNode* node : ring.nodes)
    before.push_back({node->GetCoordinates()[0], node->GetCoordinates()[1], node->GetCoordinates()[2]});
  VyrQelPatMappedCircular circular(plate.pattern, -1.0, 10.0);
  circular.NbLayers = 2;
  const int total = ring.sizes[0] + ring.sizes[1];
  circular.SetBoundary(total, ring.nodes.data(), ring.tags.data(), 2, ring.sizes);
  ASSERT_EQ(circular.Mesh(0), 0);

  const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
  EXPECT_GT(e.triangles, 0);
  EXPECT_LE(e.triangles, 4);
  EXPECT_NEAR(e.area, ring.Area(), 1e-9 * ring.Area());
  EXPECT_GT(e.smallestArea, 0.0);
  for (std::size_t k = 0; k < ring.nodes.size(); ++k)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(ring.nodes[k]->GetCoordinates()[c], before[k][static_cast<std::size_t>(c)]);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
}

TEST(MappedCircularPattern, NoLayerOrNoLoopsIsAFailure)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  {
    Ring ring(plate, 8, 8);
    VyrQelPatMappedCircular circular(plate.pattern, -1.0, 10.0);
    circular.NbLayers = 0;
    const int total = ring.sizes[0] + ring.sizes[1];
    circular.SetBoundary(total, ring.nodes.data(), ring.tags.data(), 2, ring.sizes);
    EXPECT_EQ(circular.Mesh(0), -1);
  }
  {
    VyrQelPatMappedCircular circular(plate.pattern, -1.0, 10.0);
    EXPECT_EQ(circular.Mesh(0), -1);  // no loops
  }
}

TEST(MappedCircularPattern, TooFewAbscissasSpaceTheLayersEvenly)
{
  // Three layers but two abscissas: the seam from (70, 25) to (60, 25) is cut in thirds.
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  Ring ring(plate, 16, 16);
  VyrQelPatMappedCircular circular(plate.pattern, -1.0, 10.0);
  circular.NbLayers = 3;
  const double abscissas[2] = {0.0, 0.9};
  ASSERT_EQ(circular.SetAbscissas(2, abscissas), S_OK);
  const int total = ring.sizes[0] + ring.sizes[1];
  circular.SetBoundary(total, ring.nodes.data(), ring.tags.data(), 2, ring.sizes);
  ASSERT_EQ(circular.Mesh(0), 0);

  VyrQelStListOfObjects nodes(10);
  plate.pattern->GetComposition(VyrQelStTypeNode, nodes);
  for (const double x : {70.0 - 10.0 / 3.0, 70.0 - 20.0 / 3.0})
  {
    int found = 0;
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
    {
      const double* p = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
      found += std::hypot(p[0] - x, p[1] - 25.0) < 1e-6 ? 1 : 0;
    }
    EXPECT_EQ(found, 1) << x;
  }
  const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
  EXPECT_EQ(e.quadrangles, 16 * 3);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
}

TEST(MappedCircularPattern, ARectangleWithAHoleClosesAroundIt)
{
  // A 60 x 40 rectangle about (50, 25), nodes every 10 counterclockwise from the middle of its right
  // side, round a hole of radius 10 of 20 or 16 segments.
  for (const int holeSegments : {20, 16})
  {
    SCOPED_TRACE(holeSegments);
    VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
    ASSERT_TRUE(plate.flat.IsReady());
    std::vector<VyrQelStNode*> nodes;
    std::vector<int> tags;
    const auto add = [&](double x, double y, bool corner) {
      const double xyz[3] = {x, y, 0.0};
      VyrQel2DPointOnSupport point(plate.flat.support.get(), xyz);
      point.LocateOnSupport(nullptr, 0);
      nodes.push_back(plate.pattern->CreateFreeNode(&point, 1));
      tags.push_back(corner ? 1 : 0);
    };
    std::vector<std::array<double, 2>> outer;
    for (double y = 25; y < 45; y += 10)
      outer.push_back({80, y});
    for (double x = 80; x > 20; x -= 10)
      outer.push_back({x, 45});
    for (double y = 45; y > 5; y -= 10)
      outer.push_back({20, y});
    for (double x = 20; x < 80; x += 10)
      outer.push_back({x, 5});
    for (double y = 5; y < 25; y += 10)
      outer.push_back({80, y});
    for (std::size_t k = 0; k < outer.size(); ++k)
      add(outer[k][0], outer[k][1], k == 0);
    for (int k = 0; k < holeSegments; ++k)
    {
      const double a = -2.0 * std::numbers::pi * k / holeSegments;
      add(50.0 + 10.0 * std::cos(a), 25.0 + 10.0 * std::sin(a), k == 0);
    }
    int sizes[2] = {static_cast<int>(outer.size()), holeSegments};
    ASSERT_EQ(sizes[0], 20);
    VyrQelPatMappedCircular circular(plate.pattern, -1.0, 10.0);
    circular.SetBoundary(sizes[0] + sizes[1], nodes.data(), tags.data(), 2, sizes);
    ASSERT_EQ(circular.Mesh(0), 0);

    const Elements e = Count(plate.pattern, plate.flat.NormalIsUp());
    const double hole = 0.5 * holeSegments * 100.0 * std::sin(2.0 * std::numbers::pi / holeSegments);
    EXPECT_NEAR(e.area, 2400.0 - hole, 1e-9 * 2400.0);
    EXPECT_GT(e.smallestArea, 0.0);
    if (holeSegments == 20)
    {
      EXPECT_EQ(e.quadrangles, 40);
    }
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
}
