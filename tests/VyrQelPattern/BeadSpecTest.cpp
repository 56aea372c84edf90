// The bead and half-bead specifications on polygon faces of the flat plate: the counts they put on
// the edges of their sides so that the patterns close, the layers of the open end, what they refuse,
// and a bead meshed whole; the advanced specifications cutting a bead into blocks, or leaving it to
// the studio when they cannot.
#include "PatternSpecFace.h"

#include "VyrEQelStBeadSpec.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitioningSpec.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTestPolygonFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kSize = 5.0;
using Points = VyrTestPolygonFace::Points;

// A polygon face of the plate, moved to (10, 20), and a spec of the late type on it whose corners
// are the polygon vertices listed.
struct SpecOnPolygon
{
  SpecOnPolygon(const char* lateType, Points points, const std::vector<int>& vertices,
                const std::vector<int>& specCorners)
      : polygon(Moved(std::move(points)), vertices)
  {
    if (!polygon.face)
      return;
    polygon.flat.test.studio->SetMeshSizes(kSize, 0.5, 8.0);
    manager = new VyrQelStSpecsManager();
    manager->Initialize(polygon.flat.test.studio);
    manager->Release();
    // As in a request, the studio meshes what no spec holds with the frontal quadrangles.
    VyrIQelStSpec* fallback = nullptr;
    EXPECT_EQ(manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", fallback), S_OK);
    if (fallback)
    {
      manager->SetDefaultSpec(fallback);
      fallback->Release();
    }
    EXPECT_EQ(manager->CreateSpec(lateType, spec), S_OK);
    if (!spec)
      return;
    spec->SetStudio(polygon.flat.test.studio);
    VyrQelStListOfPartitions on;
    on.Add(polygon.face);
    EXPECT_EQ(spec->SetPartitions(on), S_OK);
    const double size = kSize;
    EXPECT_EQ(spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size), S_OK);
    VyrQelStListOfPartitions corners;
    for (int k : specCorners)
      corners.Add(polygon.corners[k]);
    EXPECT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners), S_OK);
  }
  ~SpecOnPolygon()
  {
    if (spec)
      spec->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }
  SpecOnPolygon(const SpecOnPolygon&) = delete;
  SpecOnPolygon& operator=(const SpecOnPolygon&) = delete;

  static Points Moved(Points points)
  {
    for (auto& p : points)
      p = {p[0] + 10.0, p[1] + 20.0};
    return points;
  }

  void Int(const char* name, int value)
  {
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value), S_OK);
  }

  VyrIQelStPartition* Edge(unsigned int k)
  {
    unsigned int n = 0;
    VyrIQelStPartition** edges = polygon.face->GetFathers(n);
    return k < n ? edges[k] : nullptr;
  }

  // The count the spec imposes on each polygon edge, edge k running from vertex k to vertex k + 1.
  std::vector<int> Counts()
  {
    std::vector<int> counts;
    unsigned int n = 0;
    VyrIQelStPartition** edges = polygon.face->GetFathers(n);
    for (unsigned int k = 0; k < n; ++k)
    {
      VyrQelStSpecCondition condition;
      EXPECT_EQ(spec->ComputeMeshCondition(edges[k], condition), S_OK);
      counts.push_back(condition.NbElements);
    }
    return counts;
  }

  VyrTestPolygonFace polygon;
  VyrQelStSpecsManager* manager = nullptr;
  VyrIQelStSpec* spec = nullptr;
};

// The rhombus of diagonals 40 and 6, a point every 5 along its long diagonal.
Points Rhombus()
{
  Points points;
  for (int k = 0; k < 16; ++k)
  {
    const double x = k <= 8 ? 5.0 * k : 5.0 * (16 - k);
    const double y = 3.0 * (1.0 - std::fabs(x - 20.0) / 20.0);
    points.push_back({x, k <= 8 ? -y : y});
  }
  return points;
}

struct CountCase
{
  const char* name;
  Points points;
  std::vector<int> vertices;  // polygon points that are vertices
  std::vector<int> corners;   // vertices that are the bead's tips
  std::vector<int> expected;  // one count a polygon edge
};
}  // namespace

TEST(BeadSpec, ChoosesCountsThatCloseThePatternOnBothSides)
{
  // Lengths at size 5 give the counts: 15 and 25 make 3 and 5 on a loop of two edges.
  const std::vector<CountCase> cases = {
      // A loop of two edges drops its small odd counts by one: 2 and 4, then the common target 4.
      {"two edges 3 and 5", {{0.0, 0.0}, {15.0, 0.0}, {7.5, 10.0}}, {0, 1}, {0, 1}, {4, 4}},
      // 1 and 1: the target of 1 is raised to 2.
      {"target raised to 2", {{0.0, 0.0}, {4.0, 0.0}, {2.0, std::sqrt(5.0)}}, {0, 1}, {0, 1}, {2, 2}},
      // A kite of edges 5, 15, 15, 5 (counts 1, 3, 3, 1) lowers its long edges: 1, 2, 2, 1.
      {"four edges, case 1",
       {{0.0, 0.0}, {3.0, -4.0}, {3.0 + std::sqrt(209.0), 0.0}, {3.0, 4.0}},
       {0, 1, 2, 3},
       {0, 2},
       {1, 2, 2, 1}},
      // Edges 15, 5, 5, 15 (counts 3, 1, 1, 3) lower the first and the last: 2, 1, 1, 2.
      {"four edges, case 2",
       {{0.0, 0.0}, {std::sqrt(216.0), -3.0}, {std::sqrt(216.0) + 4.0, 0.0}, {std::sqrt(216.0), 3.0}},
       {0, 1, 2, 3},
       {0, 2},
       {2, 1, 1, 2}},
      // Six edges 5, 25, 5 and 5, 20, 5 (counts 1, 5, 1, 1, 4, 1): the middle edges lose one each
      // and the common target is 6, which both middle edges then take up to 4 again.
      {"six edges, case 3",
       {{0.0, 0.0},
        {1.0, -std::sqrt(24.0)},
        {26.0, -std::sqrt(24.0)},
        {27.0, 0.0},
        {23.5, std::sqrt(12.75)},
        {3.5, std::sqrt(12.75)}},
       {0, 1, 2, 3, 4, 5},
       {0, 3},
       {1, 4, 1, 1, 4, 1}},
  };
  for (const CountCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecOnPolygon bead("VyrQelStudioBeadSpecObj", c.points, c.vertices, c.corners);
    ASSERT_NE(bead.spec, nullptr);
    EXPECT_EQ(bead.Counts(), c.expected);
  }
}

TEST(BeadSpec, KeepsTheCountsOfMeshedSidesThatAgreeAndDropsThemWhenTheyDiffer)
{
  // A lens 40 long whose sides are one edge each, meshed already: the bottom in 6 segments, the top
  // in 6 or 4. Their lengths of about 40.1 take 8 elements at size 5 when free.
  const auto lens = [](int bottom, int top) {
    Points points{{0.0, 0.0}};
    for (int k = 1; k < bottom; ++k)
      points.push_back({40.0 * k / bottom, -1.0});
    points.push_back({40.0, 0.0});
    for (int k = top - 1; k >= 1; --k)
      points.push_back({40.0 * k / top, 1.0});
    return points;
  };
  const struct
  {
    const char* name;
    int top;
    bool freezeBottom;
    std::vector<int> expected;
  } cases[] = {
      {"both frozen, equal", 6, true, {6, 6}},      // the fixed counts stand
      {"both frozen, different", 4, true, {8, 8}},  // both dropped: the lengths decide
      {"only the top frozen", 4, false, {4, 4}},    // the free side follows the fixed one
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecOnPolygon bead("VyrQelStudioBeadSpecObj", lens(6, c.top), {0, 6}, {0, 1});
    ASSERT_NE(bead.spec, nullptr);
    if (c.freezeBottom)
      bead.Edge(0)->Freeze();
    bead.Edge(1)->Freeze();
    EXPECT_EQ(bead.Counts(), c.expected);
  }
}

TEST(HalfBeadSpec, PutsTheTipFirstWhateverTheOrderOfItsCorners)
{
  // The strip's tip (0, 0) faces its open end, the shortest of the three distances between the
  // corners: it becomes the first corner, and the counts are those of the tip given first.
  const Points strip = {{0.0, 0.0}, {30.0, -2.0}, {30.0, 2.0}};
  for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, {1, 2, 0}, {2, 0, 1}})
  {
    SCOPED_TRACE(order[0]);
    SpecOnPolygon half("VyrQelStudioHalfBeadSpecObj", strip, {0, 1, 2}, order);
    ASSERT_NE(half.spec, nullptr);
    half.Int("NbLayers", 3);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    EXPECT_EQ(half.spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecValid);
    VyrQelStListOfPartitions corners;
    half.spec->GetLocalSpecification(VyrUnicodeString("Corners"), corners);
    ASSERT_EQ(corners.GetNumberOf(), 3);
    EXPECT_EQ(corners[0], half.polygon.corners[0]);
    EXPECT_EQ(half.Counts(), (std::vector<int>{6, 3, 6}));
  }

  // Corners at equal distances keep their order.
  const Points equilateral = {{0.0, 0.0}, {30.0, 0.0}, {15.0, 15.0 * std::sqrt(3.0)}};
  SpecOnPolygon half("VyrQelStudioHalfBeadSpecObj", equilateral, {0, 1, 2}, {1, 2, 0});
  ASSERT_NE(half.spec, nullptr);
  VyrQelStSpecState state = VyrQelStSpecInvalid;
  EXPECT_EQ(half.spec->ComputeState(state), S_OK);
  VyrQelStListOfPartitions corners;
  half.spec->GetLocalSpecification(VyrUnicodeString("Corners"), corners);
  ASSERT_EQ(corners.GetNumberOf(), 3);
  EXPECT_EQ(corners[0], half.polygon.corners[1]);
  EXPECT_EQ(corners[1], half.polygon.corners[2]);
  EXPECT_EQ(corners[2], half.polygon.corners[0]);
}

TEST(BeadSpec, RefusesCornersThatDoNotCutTheLoopInTwoSides)
{
  // Three tips make three sides, which the bead pattern cannot read.
  SpecOnPolygon bead("VyrQelStudioBeadSpecObj", {{0.0, 0.0}, {30.0, 0.0}, {30.0, 10.0}, {0.0, 10.0}}, {0, 1, 2, 3},
                     {0, 1, 2});
  ASSERT_NE(bead.spec, nullptr);
  VyrQelStSpecCondition condition;
  EXPECT_EQ(bead.spec->ComputeMeshCondition(bead.Edge(0), condition), E_FAIL);
  EXPECT_EQ(bead.spec->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(bead.polygon.face->GetNumberOf(2), 0);
}

TEST(BeadSpec, MeshesALensShapedBeadWhole)
{
  // A bead 40 long and 6 wide, a rhombus with its tips at both ends, its sides meshed already
  // with the 8 elements that their length of 40.45 takes.
  SpecOnPolygon bead("VyrQelStudioBeadSpecObj", Rhombus(), {0, 8}, {0, 1});
  ASSERT_NE(bead.spec, nullptr);
  EXPECT_EQ(bead.spec->UpdateMesh(bead.polygon.face), E_FAIL);  // only its own face
  EXPECT_EQ(bead.polygon.face->GetNumberOf(2), 0);

  ASSERT_EQ(bead.spec->UpdateMesh(nullptr), S_OK);
  const std::vector<int> counts = bead.Counts();
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_EQ(bead.polygon.face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_TRUE(VyrTestCloses(bead.polygon.face, counts[0] + counts[1]));
  const VyrTestCensus census = VyrTestTakeCensus(bead.polygon.face, bead.polygon.flat.NormalIsUp());
  EXPECT_NEAR(census.area, 120.0, 1e-6);
  EXPECT_GT(census.smallest, 0.0);

  // Its statistics: no element above the flat studio's 150 degrees, in every column.
  VyrQelStatsTraces stats;
  stats.SetState(1);
  VyrQelStatsTraces* saved = VyrQelTraceServices::_Stats;
  VyrQelTraceServices::_Stats = &stats;
  EXPECT_EQ(bead.spec->DumpStatistics(), S_OK);
  VyrQelTraceServices::_Stats = saved;
  for (const int column : {5, 7, 8, 9, 10, 11, 12})
  {
    double value = -1.0;
    EXPECT_EQ(stats.GetColumnValue("RECOGNIZE_BEAD", column, value), S_OK) << column;
    EXPECT_EQ(value, 0.0) << column;
  }
}

TEST(HalfBeadSpec, PutsTheLayersOnTheOpenEndAndOneTargetOnTheLongSides)
{
  // A strip 30 long, closed at the tip (0, 0), open between (30, -2) and (30, 2): the long sides
  // share one target (30.07 / 5 gives 6), the open end takes the layers.
  const Points strip = {{0.0, 0.0}, {30.0, -2.0}, {30.0, 2.0}};
  SpecOnPolygon half("VyrQelStudioHalfBeadSpecObj", strip, {0, 1, 2}, {0, 1, 2});
  ASSERT_NE(half.spec, nullptr);
  half.Int("NbLayers", 3);
  EXPECT_EQ(half.Counts(), (std::vector<int>{6, 3, 6}));
  EXPECT_EQ(half.spec->UpdateMesh(half.polygon.face), E_FAIL);  // only its own face

}

namespace
{
// The value a column of the bead statistics takes from the spec's dump.
double BeadStatistic(VyrIQelStSpec* spec, int column)
{
  VyrQelStatsTraces stats;
  stats.SetState(1);
  VyrQelStatsTraces* saved = VyrQelTraceServices::_Stats;
  VyrQelTraceServices::_Stats = &stats;
  EXPECT_EQ(spec->DumpStatistics(), S_OK);
  VyrQelTraceServices::_Stats = saved;
  double value = -1.0;
  EXPECT_EQ(stats.GetColumnValue("RECOGNIZE_BEAD", column, value), S_OK) << column;
  return value;
}
}  // namespace

// The same strip with its sides meshed already in those counts: the half-bead pattern fills it,
// closed on its 15 boundary segments, without a bad element.
TEST(HalfBeadSpec, MeshesAStripWhoseSidesAreMeshedWhole)
{
  Points strip;
  for (int k = 0; k < 6; ++k)
    strip.push_back({5.0 * k, -2.0 * k / 6.0});
  for (int k = 0; k < 3; ++k)
    strip.push_back({30.0, -2.0 + 4.0 * k / 3.0});
  for (int k = 6; k > 0; --k)
    strip.push_back({5.0 * k, 2.0 * k / 6.0});
  SpecOnPolygon half("VyrQelStudioHalfBeadSpecObj", strip, {0, 6, 9}, {0, 1, 2});
  ASSERT_NE(half.spec, nullptr);
  half.Int("NbLayers", 3);
  ASSERT_EQ(half.spec->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(half.polygon.face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_TRUE(VyrTestCloses(half.polygon.face, 6 + 3 + 6));
  const VyrTestCensus census = VyrTestTakeCensus(half.polygon.face, half.polygon.flat.NormalIsUp());
  EXPECT_NEAR(census.area, 60.0, 1e-6);
  EXPECT_GT(census.smallest, 0.0);
  EXPECT_EQ(BeadStatistic(half.spec, 5), 0.0);  // NbBads
}

TEST(HalfBeadSpec, RefusesAnOpenEndOfMoreEdgesThanLayers)
{
  // The open end from (30, -2) to (30, 2) cut twice: three edges for two layers.
  const Points strip = {{0.0, 0.0}, {30.0, -2.0}, {30.0, -0.5}, {30.0, 0.5}, {30.0, 2.0}};
  SpecOnPolygon half("VyrQelStudioHalfBeadSpecObj", strip, {0, 1, 2, 3, 4}, {0, 1, 4});
  ASSERT_NE(half.spec, nullptr);
  half.Int("NbLayers", 2);
  VyrQelStSpecCondition condition;
  EXPECT_EQ(half.spec->ComputeMeshCondition(half.Edge(0), condition), E_FAIL);
  EXPECT_EQ(half.spec->UpdateMesh(nullptr), E_FAIL);
}

TEST(BeadSpec, BothBeadsRefuseFewerThanOneLayer)
{
  const struct
  {
    const char* lateType;
    Points points;
    std::vector<int> vertices;
    std::vector<int> corners;
  } cases[] = {{"VyrQelStudioBeadSpecObj", Rhombus(), {0, 8}, {0, 1}},
               {"VyrQelStudioHalfBeadSpecObj", {{0.0, 0.0}, {30.0, -2.0}, {30.0, 2.0}}, {0, 1, 2}, {0, 1, 2}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    SpecOnPolygon bead(c.lateType, c.points, c.vertices, c.corners);
    ASSERT_NE(bead.spec, nullptr);
    bead.Int("NbLayers", 0);
    VyrQelStSpecCondition condition;
    EXPECT_EQ(bead.spec->ComputeMeshCondition(bead.Edge(0), condition), E_FAIL);
    EXPECT_EQ(bead.spec->UpdateMesh(nullptr), E_FAIL);
    EXPECT_EQ(bead.polygon.face->GetNumberOf(2), 0);
  }
}

namespace
{
// Runs the spec's update with the statistics on; the number of failures it counted.
double UpdateCountingFailures(VyrIQelStSpec* spec, HRESULT& result)
{
  VyrQelStatsTraces stats;
  stats.SetState(1);
  VyrQelStatsTraces* saved = VyrQelTraceServices::_Stats;
  VyrQelTraceServices::_Stats = &stats;
  result = spec->UpdateMesh(nullptr);
  VyrQelTraceServices::_Stats = saved;
  double failed = 0.0;
  stats.GetColumnValue("RECOGNIZE_BEAD", 4, failed);
  return failed;
}

// A bead spec of the mesh size on the face with its tips at corners 0 and 2; null where the
// manager makes none.
VyrIQelStSpec* BeadAtCornersZeroAndTwo(PatternSpecFace& face)
{
  auto* manager = new VyrQelStSpecsManager();
  manager->Initialize(face.test.studio);
  manager->Release();
  VyrIQelStSpec* spec = nullptr;
  EXPECT_EQ(manager->CreateSpec("VyrQelStudioBeadSpecObj", spec), S_OK);
  if (!spec)
    return nullptr;
  spec->SetStudio(face.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(face.face);
  spec->SetPartitions(on);
  const double size = PatternSpecFace::kMeshSize;
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  VyrQelStListOfPartitions corners;
  corners.Add(face.corners[0]);
  corners.Add(face.corners[2]);
  spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
  return spec;
}
}  // namespace

TEST(BeadAdvSpec, CutsALensIntoBlocksAndMeshesItWhole)
{
  // The lens of 40 between its tips, 6 wide: a 20 x 6 body between two tips of length 10, 180 in
  // all. The bead computation cuts it into tip blocks and a body, meshed in the work studio and
  // brought back.
  const Points lens = {{0.0, 0.0}, {10.0, -3.0}, {30.0, -3.0}, {40.0, 0.0}, {30.0, 3.0}, {10.0, 3.0}};
  SpecOnPolygon bead("VyrQelStudioBeadAdvSpecObj", lens, {0, 3}, {0, 1});
  ASSERT_NE(bead.spec, nullptr);
  VyrQelStSpecState state = VyrQelStSpecInvalid;
  EXPECT_EQ(bead.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);

  HRESULT result = E_FAIL;
  EXPECT_EQ(UpdateCountingFailures(bead.spec, result), 0.0);
  EXPECT_EQ(result, S_OK);
  const VyrTestCensus census = VyrTestTakeCensus(bead.polygon.face, bead.polygon.flat.NormalIsUp());
  EXPECT_GT(census.triangles + census.quadrangles, 0);
  EXPECT_NEAR(census.area, 180.0, 1e-9 * 180.0);
  EXPECT_GT(census.smallest, 0.0);
  int boundary = 0;
  unsigned int n = 0;
  VyrIQelStPartition** edges = bead.polygon.face->GetFathers(n);
  for (unsigned int k = 0; k < n; ++k)
    boundary += edges[k]->GetNumberOf(VyrQelStTypeEdge);
  EXPECT_TRUE(VyrTestCloses(bead.polygon.face, boundary));
  EXPECT_EQ(bead.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecMeshed);
  EXPECT_EQ(BeadStatistic(bead.spec, 6), 0.0);  // just after its update nothing of the pattern is lost

  // Optimised, the good bead freezes its elements and, of its boundary nodes, the two nearest the
  // peaks of its caps: its tips. Reset, it no longer knows the peaks and freezes no node.
  const auto frozenNodes = [&] {
    std::vector<std::array<double, 2>> at;
    VyrQelStListOfPartitions all(10);
    bead.polygon.face->GetAllFathers(all);
    all.Add(bead.polygon.face);
    for (VyrIQelStPartition* p : all)
      for (VyrQelStObject* node = p->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
        if (node->IsFrozen())
        {
          const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
          at.push_back({xyz[0], xyz[1]});
          node->UnFreeze();
        }
    std::sort(at.begin(), at.end());
    return at;
  };
  ASSERT_EQ(bead.spec->OptimizeMesh(0), S_OK);
  const std::vector<std::array<double, 2>> tips = {{10.0, 20.0}, {50.0, 20.0}};
  EXPECT_EQ(frozenNodes(), tips);
  for (VyrQelStObject* element = bead.polygon.face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    EXPECT_TRUE(element->IsFrozen());
  ASSERT_EQ(bead.spec->ResetComputation(), S_OK);
  ASSERT_EQ(bead.spec->OptimizeMesh(0), S_OK);
  EXPECT_TRUE(frozenNodes().empty());

  // Two faces are not one bead.
  VyrQelStListOfPartitions two;
  two.Add(bead.polygon.face);
  two.Add(bead.polygon.flat.face);
  ASSERT_EQ(bead.spec->SetPartitions(two), S_OK);
  EXPECT_EQ(bead.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  EXPECT_EQ(bead.spec->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(bead.spec->OptimizeMesh(0), E_FAIL);
  EXPECT_EQ(bead.spec->AfterUpdate(), E_FAIL);
}

TEST(BeadAdvSpec, MeshesAGivenPartitionWithItsFathersAndLeavesAFaceWithoutASizeUnmeshed)
{
  const Points lens = {{0.0, 0.0}, {10.0, -3.0}, {30.0, -3.0}, {40.0, 0.0}, {30.0, 3.0}, {10.0, 3.0}};
  SpecOnPolygon bead("VyrQelStudioBeadAdvSpecObj", lens, {0, 3}, {0, 1});
  ASSERT_NE(bead.spec, nullptr);

  // A spec without a studio meshes nothing and has nothing to check after an update; with one but
  // without a size it leaves the face to the studio, and counts no failure of the cut.
  VyrIQelStSpec* bare = nullptr;
  ASSERT_EQ(bead.manager->CreateSpec("VyrQelStudioBeadAdvSpecObj", bare), S_OK);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(bare->AfterUpdate(), E_FAIL);
  bare->SetStudio(bead.polygon.flat.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(bead.polygon.face);
  ASSERT_EQ(bare->SetPartitions(on), S_OK);
  HRESULT result = E_FAIL;
  EXPECT_EQ(UpdateCountingFailures(bare, result), 0.0);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(bead.polygon.face->GetNumberOf(2), 0);
  VyrIQelStudio* work = nullptr;
  auto* partitioning = dynamic_cast<VyrQelStPartitioningSpec*>(bare->GetImpl());
  ASSERT_NE(partitioning, nullptr);
  EXPECT_EQ(partitioning->UpdateMeshInWorkStudio(bead.polygon.face, work), E_FAIL);
  EXPECT_EQ(work, nullptr);
  EXPECT_EQ(partitioning->UpdateMeshInWorkStudio(nullptr, work), E_INVALIDARG);
  bare->Release();

  // Given the face, the spec takes it with its boundary and meshes it whole.
  ASSERT_TRUE(SUCCEEDED(bead.spec->UpdateMesh(bead.polygon.face)));
  EXPECT_GT(bead.polygon.face->GetNumberOf(2), 0);
  VyrQelStSpecState state = VyrQelStSpecInvalid;
  EXPECT_EQ(bead.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecMeshed);
  VyrQelStListOfPartitions taken(10);
  ASSERT_EQ(bead.spec->GetPartitions(taken), S_OK);
  EXPECT_EQ(taken.GetNumberOf(), 1 + static_cast<int>(bead.polygon.face->GetNumberOfFathers()));
}

// Judged by angles that every element breaks, the bead is bad in every optimisation, which freezes
// its two tips: a middle one smooths it and leaves the frozen flags of its elements as they were;
// the last one also smooths its nodes freely and lets its elements go.
TEST(BeadAdvSpec, ABadBeadKeepsOnlyItsTipsFrozenAndIsFreedByTheLastOptimisation)
{
  const Points lens = {{0.0, 0.0}, {10.0, -3.0}, {30.0, -3.0}, {40.0, 0.0}, {30.0, 3.0}, {10.0, 3.0}};
  const char* names[] = {"MinAngle", "MaxAngle"};
  const double errors[] = {80.0, 100.0};
  const double warnings[] = {85.0, 95.0};
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, names, errors, warnings, nullptr, set), S_OK);
  VyrIQelCriteriaSet_var strict;
  strict.Attach(set);
  const std::vector<std::array<double, 2>> tips = {{10.0, 20.0}, {50.0, 20.0}};
  for (const int mode : {1, 3})
  {
    SCOPED_TRACE(mode);
    SpecOnPolygon bead("VyrQelStudioBeadAdvSpecObj", lens, {0, 3}, {0, 1});
    ASSERT_NE(bead.spec, nullptr);
    HRESULT result = E_FAIL;
    UpdateCountingFailures(bead.spec, result);
    ASSERT_EQ(result, S_OK);
    VyrIQelStudio* studio = bead.polygon.flat.test.studio;
    studio->SetCriteriaSet(strict.Get());
    VyrIQelStPartition* face = bead.polygon.face;
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
      element->Freeze(0);
    const int nbElements = face->GetNumberOf(VyrQelStTypeFace);
    ASSERT_GT(nbElements, 0);
    ASSERT_EQ(bead.spec->OptimizeMesh(mode), S_OK);
    std::vector<std::array<double, 2>> frozen;
    VyrQelStListOfPartitions all(10);
    face->GetAllFathers(all);
    all.Add(face);
    for (VyrIQelStPartition* p : all)
      for (VyrQelStObject* node = p->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
        if (node->IsFrozen())
        {
          const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
          frozen.push_back({xyz[0], xyz[1]});
        }
    std::sort(frozen.begin(), frozen.end());
    EXPECT_EQ(frozen, tips);
    int frozenElements = 0;
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
      frozenElements += element->IsFrozen() ? 1 : 0;
    EXPECT_EQ(frozenElements, mode == 3 ? 0 : nbElements);
    EXPECT_GT(VyrTestTakeCensus(face, bead.polygon.flat.NormalIsUp()).smallest, 0.0);
    studio->SetCriteriaSet(nullptr);
  }
}

TEST(BeadAdvSpec, LeavesTheFaceToTheStudioWhenItCannotCutTheBead)
{
  // A lens has no open end: the half-bead computation finds no side across from its tip. The
  // failure is counted, the update still succeeds and the face is left unmeshed for the studio's
  // default spec.
  const Points lens = {{0.0, 0.0}, {10.0, -3.0}, {30.0, -3.0}, {40.0, 0.0}, {30.0, 3.0}, {10.0, 3.0}};
  SpecOnPolygon bead("VyrQelStudioHalfBeadAdvSpecObj", lens, {0, 3}, {0, 1});
  ASSERT_NE(bead.spec, nullptr);
  HRESULT result = E_FAIL;
  EXPECT_EQ(UpdateCountingFailures(bead.spec, result), 1.0);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(bead.polygon.face->GetNumberOf(2), 0);
  VyrQelStSpecState state = VyrQelStSpecInvalid;
  EXPECT_EQ(bead.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
}

TEST(BeadSpec, MeasuresATipAlongAndAgainstTheLoop)
{
  // The 40 x 20 rectangle cut at corners 0 and 2; at corner 2, edge 1 (going up) ends and edge 2
  // (along -x) starts, running either way. With 4 and 8 elements the nodes beside the tip are 5
  // below and 5 left of it: their midpoint is 2.5 from it both ways.
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed);
    PatternSpecLayout layout;
    layout.reverseSide2 = reversed;
    PatternSpecFace face(layout);
    VyrIQelStSpec* spec = BeadAtCornersZeroAndTwo(face);
    ASSERT_NE(spec, nullptr);
    auto* bead = dynamic_cast<VyrEQelStBeadSpec*>(spec->GetImpl());
    ASSERT_NE(bead, nullptr);
    ASSERT_EQ(bead->ComputeNumberOfEdges(), S_OK);

    double height = -1.0;
    double t1 = -1.0;
    double t2 = -1.0;
    ASSERT_EQ(bead->ComputeCornerHeight(1, 2, 4, 8, height, &t1, &t2), S_OK);
    EXPECT_NEAR(height, std::sqrt(2.0) * 2.5, 1e-9);
    EXPECT_NEAR(t1, 15.0, 1e-9);
    EXPECT_NEAR(t2, reversed ? 35.0 : 5.0, 1e-9);
    EXPECT_EQ(bead->ComputeCornerHeight(1, 2, 0, 8, height, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(height, -1.0);

    // Fewer than three abscissas are left as they are.
    VyrQelStListOfObjects nodes;
    double two[2] = {0.0, 1.0};
    EXPECT_EQ(bead->AdjustPropagation(0, nodes, 2, two, nullptr), S_OK);
    EXPECT_EQ(two[1], 1.0);

    // Edge 0 (40 long) ends at corner 1, which is no tip: the opposite nodes 8 apart, its last
    // segment of 0.4 is too small, and the nodes after the last good segment are spread evenly.
    for (int k = 0; k < 6; ++k)
      nodes.Add(face.test.AddNode(face.face, 8.0 * k, 20.0));
    double t[6] = {0.0, 0.25, 0.5, 0.75, 0.99, 1.0};
    ASSERT_EQ(bead->AdjustPropagation(0, nodes, 6, t, nullptr), S_OK);
    const double spread[6] = {0.0, 0.25, 0.5, 0.75, 0.875, 1.0};
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(t[k], spread[k], 1e-12) << k;
    EXPECT_EQ(bead->AdjustPropagation(4, nodes, 6, t, nullptr), E_INVALIDARG);  // no edge of the sides
    spec->Release();
  }
}

TEST(BeadSpec, SearchesTipNodesThatReachAHeightWithinTheirMargins)
{
  // Corner 2 of the 40 x 20 rectangle: the nodes beside the tip start 5 from it on edge 1 (20 long,
  // ending at the tip) and on edge 2 (40 long, starting there), their midpoint 5/sqrt(2) from it.
  // Moved away from the tip alike, they reach a midpoint height h at 20 - h·sqrt(2) and h·sqrt(2).
  // At a right angle each round closes 0.85 of the gap, so the search ends within the tolerance
  // of a studio at the normal geometric scale.
  class ScaledStudio : public VyrQelStudioBase
  {
  public:
    double GetGeometricScale() override { return 1.0; }
  };
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed);
    PatternSpecLayout layout;
    layout.reverseSide2 = reversed;
    PatternSpecFace face(layout, new ScaledStudio(), new VyrQelStModifNotification());
    VyrIQelStSpec* spec = BeadAtCornersZeroAndTwo(face);
    ASSERT_NE(spec, nullptr);
    auto* bead = dynamic_cast<VyrEQelStBeadSpec*>(spec->GetImpl());
    ASSERT_NE(bead, nullptr);
    ASSERT_EQ(bead->ComputeNumberOfEdges(), S_OK);

    struct Case
    {
      const char* name;
      int e1;
      double height;
      double margin;
      HRESULT expected;
      double along;  // the distance of each node from the tip when found
    };
    const double start = 5.0;
    const Case cases[] = {
        {"reached already", 1, 3.0, 1.0, S_OK, start},
        {"raised to 6", 1, 6.0, 1.0, S_OK, 6.0 * std::sqrt(2.0)},
        {"raised to 6, too near the corner below", 1, 6.0, 12.0, E_FAIL, 0.0},
        {"higher than the edge reaches", 1, 20.0, 1.0, E_FAIL, 0.0},
        {"no height", 1, 0.0, 1.0, E_INVALIDARG, 0.0},
        {"no such edge", 9, 6.0, 1.0, E_INVALIDARG, 0.0},
    };
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.name);
      double t1 = 0.0;
      double t2 = 0.0;
      EXPECT_EQ(bead->SearchCornerAbscissas(c.e1, 2, c.height, c.margin, t1, t2), c.expected);
      if (c.expected != S_OK)
      {
        EXPECT_EQ(t1, -1.0);
        EXPECT_EQ(t2, -1.0);
        continue;
      }
      EXPECT_NEAR(t1, 20.0 - c.along, 1e-4);
      EXPECT_NEAR(t2, reversed ? 40.0 - c.along : c.along, 1e-4);
    }
    spec->Release();
  }
}

namespace
{
// The node coordinates of a meshed edge partition, from its start vertex to its end vertex.
std::vector<std::array<double, 3>> EdgeNodes(VyrIQelStPartition* edge)
{
  VyrQelStListOfObjects nodes(10);
  VyrQelExtIStPartition1D::GetAllNodes(edge, nodes);
  std::vector<std::array<double, 3>> xyz;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
  {
    std::array<double, 3> p{};
    static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates(p.data());
    xyz.push_back(p);
  }
  return xyz;
}

// Meshes each listed edge of the face at its parameters and freezes it, then meshes the bead's
// boundary, which gives its count of segments.
void FreezeAndMeshBoundary(VyrIQelStSpec* spec, PatternSpecFace& face,
                           const std::vector<std::pair<int, std::vector<double>>>& frozen, int& nbEdges)
{
  for (const auto& [edge, at] : frozen)
  {
    VyrQelStMesher1D mesher;
    ASSERT_EQ(mesher.SetSupport(face.edges[static_cast<std::size_t>(edge)]), S_OK);
    ASSERT_EQ(mesher.Compute(static_cast<int>(at.size()), const_cast<double*>(at.data())), S_OK);
    ASSERT_EQ(mesher.Execute(0), S_OK);
    face.edges[static_cast<std::size_t>(edge)]->Freeze();
  }
  auto* bead = dynamic_cast<VyrEQelStBeadSpec*>(spec->GetImpl());
  ASSERT_NE(bead, nullptr);
  ASSERT_EQ(bead->MeshBoundary(face.face, nbEdges, -1.0), S_OK);
}
}  // namespace

TEST(BeadSpec, ThinsTipsWhoseNodesWouldLieTooLowAndNotTooFar)
{
  // The 40 x 20 rectangle with its tips at corners 0 and 2, at size 5.5: 7 elements along 40 and 4
  // along 20 put the midpoint of the nodes beside each tip 3.80 from it, below 0.7 × 5.5 = 3.85.
  // With one element less on both edges it would be 4.71 high, and their elements (40 / 6 and
  // 20 / 3, 6.67 long) stay within a maximum size of 8: each tip loses an element on both sides.
  // Under a maximum size of 6 they would not, and the counts stand.
  const struct
  {
    double maxSize;
    std::vector<int> expected;  // bottom, right, top, left
  } cases[] = {{8.0, {6, 3, 6, 3}}, {6.0, {7, 4, 7, 4}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.maxSize);
    PatternSpecFace face;
    face.test.studio->SetMeshSizes(5.0, 0.5, c.maxSize);
    VyrIQelStSpec* spec = BeadAtCornersZeroAndTwo(face);
    ASSERT_NE(spec, nullptr);
    const double size = 5.5;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    std::vector<int> counts;
    for (VyrIQelStPartition* edge : face.edges)
    {
      VyrQelStSpecCondition condition;
      EXPECT_EQ(spec->ComputeMeshCondition(edge, condition), S_OK);
      counts.push_back(condition.NbElements);
    }
    EXPECT_EQ(counts, c.expected);
    spec->Release();
  }
}

TEST(BeadSpec, MovesTheNodesBesideALowTipUntilTheTipIsHighEnough)
{
  // Corner 2 of the 40 x 20 rectangle, edge 1 meshed in 4 and edge 2 in 8: the nodes beside the
  // tip are 5 from it, their midpoint 5/sqrt(2) = 3.54 high. At size 6 the tip must be 4.2 high:
  // both nodes go to 4.2·sqrt(2) from the tip, and the next ones halfway between them and the
  // fourth nodes. A frozen edge keeps every node where it is.
  class ScaledStudio : public VyrQelStudioBase
  {
  public:
    double GetGeometricScale() override { return 1.0; }
  };
  const double along = 4.2 * std::sqrt(2.0);
  for (const bool reversed : {false, true})
    for (const bool frozen : {false, true})
    {
      SCOPED_TRACE(std::string(reversed ? "edge 2 reversed" : "edge 2 along the loop") +
                   (frozen ? ", edge 1 frozen" : ""));
      PatternSpecLayout layout;
      layout.reverseSide2 = reversed;
      PatternSpecFace face(layout, new ScaledStudio(), new VyrQelStModifNotification());
      VyrIQelStSpec* spec = BeadAtCornersZeroAndTwo(face);
      ASSERT_NE(spec, nullptr);
      auto* bead = dynamic_cast<VyrEQelStBeadSpec*>(spec->GetImpl());
      ASSERT_NE(bead, nullptr);
      ASSERT_EQ(bead->ComputeNumberOfEdges(), S_OK);
      for (const auto& [edge, count] : {std::pair{face.edges[1], 4}, std::pair{face.edges[2], 8}})
      {
        VyrQelStIsoDistribution distribution;
        distribution.NbEdges = count;
        ASSERT_EQ(VyrQelStMesher1D::Mesh(edge, distribution, 0), S_OK);
        ASSERT_EQ(edge->GetNumberOf(1), count);
      }
      if (frozen)
        face.edges[1]->Freeze();
      const auto up = EdgeNodes(face.edges[1]);
      const auto back = EdgeNodes(face.edges[2]);

      EXPECT_EQ(bead->RelocateCornerNodes(face.face, 1, 2, 6.0, 1), S_OK);
      if (frozen)
      {
        EXPECT_EQ(EdgeNodes(face.edges[1]), up);
        EXPECT_EQ(EdgeNodes(face.edges[2]), back);
        spec->Release();
        continue;
      }
      // Edge 1 runs up the side x = 40 to the tip (40, 20).
      const auto moved = EdgeNodes(face.edges[1]);
      ASSERT_EQ(moved.size(), 5u);
      EXPECT_NEAR(moved[3][1], 20.0 - along, 1e-4);
      EXPECT_NEAR(moved[2][1], (20.0 - along + 5.0) / 2.0, 1e-4);
      EXPECT_NEAR(moved[1][1], 5.0, 1e-12);
      for (const auto& p : moved)
        EXPECT_NEAR(p[0], 40.0, 1e-9);
      // Edge 2 runs along y = 20 from the tip, or to it when reversed.
      auto left = EdgeNodes(face.edges[2]);
      ASSERT_EQ(left.size(), 9u);
      if (reversed)
        std::reverse(left.begin(), left.end());
      EXPECT_NEAR(left[1][0], 40.0 - along, 1e-4);
      EXPECT_NEAR(left[2][0], (40.0 - along + 25.0) / 2.0, 1e-4);
      EXPECT_NEAR(left[3][0], 25.0, 1e-12);
      for (const auto& p : left)
        EXPECT_NEAR(p[1], 20.0, 1e-9);

      // At size 5 the tip is high enough already: nothing more moves.
      EXPECT_EQ(bead->RelocateCornerNodes(face.face, 1, 2, 5.0, 1), S_OK);
      EXPECT_EQ(EdgeNodes(face.edges[1]), moved);
      spec->Release();
    }
}

TEST(BeadSpec, WidensTheSegmentsCrowdedAtAnEndThatIsNoTip)
{
  // The rectangle's tips are corners 0 and 2. Edge 0 (40 long) starts at a tip and ends at corner
  // 1, edge 1 (20 long) starts there and ends at the other tip. Each gets nodes crowded at corner
  // 1 against an opposite side of even segments S (5, then 2.5): the nodes past the last segment
  // near S are first spread evenly, then pushed back from corner 1 until every segment there is
  // S / 2 long, which leaves those nodes S / 2 apart.
  PatternSpecFace face;
  VyrIQelStSpec* spec = BeadAtCornersZeroAndTwo(face);
  ASSERT_NE(spec, nullptr);
  auto* bead = dynamic_cast<VyrEQelStBeadSpec*>(spec->GetImpl());
  ASSERT_NE(bead, nullptr);
  ASSERT_EQ(bead->ComputeNumberOfEdges(), S_OK);
  const struct
  {
    const char* name;
    int edge;
    double length;
    double opposite;  // the segments of the opposite side
    std::vector<double> at;
    std::vector<double> expected;
  } cases[] = {
      {"crowded at the end of edge 0",
       0,
       40.0,
       5.0,
       {0, 5, 10, 15, 20, 25, 30, 35, 36, 37, 38, 39, 40},
       {0, 5, 10, 15, 20, 22.5, 25, 27.5, 30, 32.5, 35, 37.5, 40}},
      {"crowded at the start of edge 1",
       1,
       20.0,
       2.5,
       {0, 0.5, 1, 1.5, 2, 2.5, 5, 7.5, 10, 12.5, 15, 17.5, 20},
       {0, 1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75, 10, 12.5, 15, 17.5, 20}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.at.size());
    VyrQelStListOfObjects nodes;
    for (int k = 0; k < n; ++k)
      nodes.Add(face.test.AddNode(face.face, c.opposite * k, 30.0));
    std::vector<double> t;
    for (const double at : c.at)
      t.push_back(at / c.length);
    ASSERT_EQ(bead->AdjustPropagation(c.edge, nodes, n, t.data(), nullptr), S_OK);
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(t[static_cast<std::size_t>(k)] * c.length, c.expected[static_cast<std::size_t>(k)], 1e-9) << k;
  }
  spec->Release();
}

TEST(BeadSpec, AFreeSideTakesTheNodesOfTheFrozenSideAcrossTheStrip)
{
  // The 40 x 10 rectangle with its tips at corners 0 and 1: side 0 is the bottom, side 1 goes up
  // the right, back along the top and down the left, 60 long, frozen with nodes 10, 8, 10, 12, 10
  // and 10 apart along it. The bottom follows its 6 segments and, with propagation on, takes its
  // nodes at the same shares of its length: x = 40 (60 - s) / 60 for a node s along side 1. Without
  // propagation the bottom is divided evenly.
  PatternSpecLayout layout;
  layout.height = 10.0;
  for (const int propagation : {0, 1})
  {
    SCOPED_TRACE(propagation);
    PatternSpecFace face(layout);
    VyrIQelStSpec* spec = BeadAtCornersZeroAndTwo(face);
    ASSERT_NE(spec, nullptr);
    VyrQelStListOfPartitions tips;
    tips.Add(face.corners[0]);
    tips.Add(face.corners[1]);
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Corners"), tips), S_OK);
    spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &propagation);
    int nbEdges = 0;
    ASSERT_NO_FATAL_FAILURE(FreezeAndMeshBoundary(
        spec, face, {{1, {0.0, 1.0}}, {2, {0.0, 0.2, 0.45, 0.75, 1.0}}, {3, {0.0, 1.0}}}, nbEdges));
    EXPECT_EQ(nbEdges, 12);

    std::vector<double> expected;
    int k = 0;
    for (const double along : {60.0, 50.0, 40.0, 28.0, 18.0, 10.0, 0.0})
      expected.push_back(propagation ? 40.0 * (60.0 - along) / 60.0 : 40.0 * k++ / 6.0);
    const auto bottom = EdgeNodes(face.edges[0]);
    ASSERT_EQ(bottom.size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j)
    {
      EXPECT_NEAR(bottom[j][0], expected[j], 1e-6) << j;
      EXPECT_NEAR(bottom[j][1], 0.0, 1e-9) << j;
    }
    spec->Release();
  }
}

TEST(BeadSpec, EachEdgeOfAFreeSideTakesItsShareOfTheFrozenSide)
{
  // The 40 x 20 rectangle with its tips at corners 0 and 2: side 0 is the bottom and the right, frozen
  // at x = 0, 5, 15, 30, 40 and y = 0, 10, 20; side 1 is the top and the left. Along the frozen side,
  // from its far end, the top's five nodes lie at 0, 10, 20, 30, 45 and the left's three at 45, 55,
  // 60: each edge of the free side places them at their shares of its own stretch of the chain of
  // the frozen side's edges that it faces.
  {
    constexpr int propagation = 1;  // along the chain of the opposite edges
    PatternSpecFace face;
    VyrIQelStSpec* spec = BeadAtCornersZeroAndTwo(face);
    ASSERT_NE(spec, nullptr);
    spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &propagation);
    int nbEdges = 0;
    ASSERT_NO_FATAL_FAILURE(FreezeAndMeshBoundary(
        spec, face, {{0, {0.0, 0.125, 0.375, 0.75, 1.0}}, {1, {0.0, 0.5, 1.0}}}, nbEdges));
    EXPECT_EQ(nbEdges, 12);

    const auto top = EdgeNodes(face.edges[2]);
    const std::vector<double> along = {0.0, 10.0, 20.0, 30.0, 45.0};
    ASSERT_EQ(top.size(), along.size());
    for (std::size_t j = 0; j < along.size(); ++j)
    {
      EXPECT_NEAR(top[j][0], 40.0 * (45.0 - along[j]) / 45.0, 1e-6) << j;
      EXPECT_NEAR(top[j][1], 20.0, 1e-9) << j;
    }
    const auto left = EdgeNodes(face.edges[3]);
    ASSERT_EQ(left.size(), 3u);
    for (std::size_t j = 0; j < left.size(); ++j)
    {
      EXPECT_NEAR(left[j][0], 0.0, 1e-9) << j;
      EXPECT_NEAR(left[j][1], 20.0 * (60.0 - std::vector<double>{45.0, 55.0, 60.0}[j]) / 15.0, 1e-6) << j;
    }
    spec->Release();
  }
}

TEST(BeadAdvSpec, FreezesAGoodBeadWhenItIsOptimised)
{
  SpecOnPolygon bead("VyrQelStudioBeadSpecObj", Rhombus(), {0, 8}, {0, 1});
  ASSERT_NE(bead.spec, nullptr);
  ASSERT_EQ(bead.spec->UpdateMesh(nullptr), S_OK);
  VyrIQelStSpec* advanced = nullptr;
  ASSERT_EQ(bead.manager->CreateSpec("VyrQelStudioBeadAdvSpecObj", advanced), S_OK);
  advanced->SetStudio(bead.polygon.flat.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(bead.polygon.face);
  ASSERT_EQ(advanced->SetPartitions(on), S_OK);

  // The flat studio rates only angles above 150 degrees bad: the bead has none.
  ASSERT_EQ(advanced->OptimizeMesh(0), S_OK);
  int elements = 0;
  for (VyrQelStObject* element = bead.polygon.face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    EXPECT_TRUE(element->IsFrozen());
    ++elements;
  }
  EXPECT_GT(elements, 0);
  unsigned int n = 0;
  VyrIQelStPartition** edges = bead.polygon.face->GetFathers(n);
  for (unsigned int k = 0; k < n; ++k)
    for (VyrQelStObject* edge = edges[k]->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      EXPECT_TRUE(edge->IsFrozen());
  advanced->Release();
}

TEST(BeadSpec, EveryLateTypeOfTheBeadAndDiscSpecsAndRulesIsAnswered)
{
  VyrTestStudio test;
  auto* manager = new VyrQelStSpecsManager();
  manager->Initialize(test.studio);
  manager->Release();
  const struct
  {
    const char* lateType;
    const char* kind;
  } specs[] = {{"VyrQelStudioBeadSpec", "VyrQelStudioBeadSpec"},
               {"VyrQelStudioBeadSpec_Memory", "VyrQelStudioBeadSpec"},
               {"VyrQelStudioBeadSpecObj", "VyrQelStudioBeadSpec"},
               {"VyrQelStudioHalfBeadSpec", "VyrQelStudioHalfBeadSpec"},
               {"VyrQelStudioHalfBeadSpec_Memory", "VyrQelStudioHalfBeadSpec"},
               {"VyrQelStudioHalfBeadSpecObj", "VyrQelStudioHalfBeadSpec"},
               {"VyrQelStudioBeadAdvSpec", "VyrQelStudioBeadAdvSpec"},
               {"VyrQelStudioBeadAdvSpecObj", "VyrQelStudioBeadAdvSpec"},
               {"VyrQelStudioHalfBeadAdvSpec", "VyrQelStudioHalfBeadAdvSpec"},
               {"VyrQelStudioHalfBeadAdvSpecObj", "VyrQelStudioHalfBeadAdvSpec"},
               // Only the studio's own disc type: made here, the user's types would take the
               // studio's base for the rest of the process, and a saved disc could not load.
               {"VyrQelStudioDiscSpecObj", "VyrQelStudioDiscSpec"}};
  for (const auto& [lateType, kind] : specs)
  {
    SCOPED_TRACE(lateType);
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(manager->CreateSpec(lateType, spec), S_OK);
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->GetImpl()->IsAKindOf(kind));
    spec->Release();
  }
  for (const char* lateType : {"VyrQelStBeadRule", "VyrQelStBeadRule_Default", "VyrQelStDiscRule",
                               "VyrQelStDiscRule_Volatile"})
  {
    SCOPED_TRACE(lateType);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
    ASSERT_NE(rule, nullptr);
    rule->Release();
  }
}
