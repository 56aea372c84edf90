// The bead and half-bead patterns on narrow faces of the flat plate with pointed ends: fans at the
// tips, a mapped block between the lines across, the number of layers raised where the bead is wide
// for the largest size, and the cut end of a half-bead brought back to its own count.
#include "VyrQelPatBead.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatHalfBead.h"
#include "VyrError.h"
#include "VyrQelErrorServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestPolygonFace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Points = VyrTestPolygonFace::Points;

constexpr double kWidth = 4.0;  // across the bead, y = 23 to 27
constexpr int kSideNodes = 10;  // on each long side, every 4 from x = 12 to 48

// The bead from (10, 25) to (50, 25): two pointed ends, long sides of 9 square cells of the width.
Points Bead()
{
  Points points = {{10, 25}};
  for (int i = 0; i < kSideNodes; ++i)
    points.push_back({12.0 + 4 * i, 23});
  points.push_back({50, 25});
  for (int i = 0; i < kSideNodes; ++i)
    points.push_back({48.0 - 4 * i, 27});
  return points;
}

// The half-bead: the tip at (10, 25), the cut end x = 50 of `cut` segments between its corners.
Points HalfBead(int cut)
{
  Points points = {{10, 25}};
  for (int i = 0; i < kSideNodes; ++i)
    points.push_back({12.0 + 4 * i, 23});
  for (int k = 0; k <= cut; ++k)
    points.push_back({50, 23 + kWidth * k / cut});
  for (int i = 0; i < kSideNodes; ++i)
    points.push_back({48.0 - 4 * i, 27});
  return points;
}

struct Boundary
{
  Boundary(VyrTestPolygonFace& face, int count)
  {
    nodes.assign(static_cast<std::size_t>(count), nullptr);
    tags.assign(static_cast<std::size_t>(count), -1);
    result = face.pattern->OrderLoop(face.corners, nodes.data(), tags.data(), count);
  }
  void Give(VyrQelPatBead& bead)
  {
    int size = static_cast<int>(nodes.size());
    bead.SetBoundary(size, nodes.data(), tags.data(), 1, &size);
  }
  HRESULT result = E_FAIL;
  std::vector<VyrQelStNode*> nodes;
  std::vector<int> tags;
};

// The area of the polygon, counterclockwise.
double Area(const Points& points)
{
  double area = 0.0;
  for (std::size_t k = 0; k < points.size(); ++k)
  {
    const auto& p = points[k];
    const auto& q = points[(k + 1) % points.size()];
    area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
  }
  return area;
}

void ExpectSound(VyrTestPolygonFace& face, const Points& points, const VyrTestCensus& census)
{
  EXPECT_NEAR(census.area, Area(points), 1e-9 * Area(points));
  EXPECT_GT(census.smallest, 0.0);
  EXPECT_TRUE(VyrTestCloses(face.pattern, static_cast<int>(points.size())));
  EXPECT_TRUE(StudioIsSound(*face.work.studio));
}
}  // namespace

TEST(BeadPattern, FansAtBothTipsAndAMappedBodyCoverTheBead)
{
  const Points points = Bead();
  VyrTestPolygonFace face(points, {0, kSideNodes + 1});
  ASSERT_TRUE(face.flat.IsReady());
  Boundary boundary(face, static_cast<int>(points.size()));
  ASSERT_EQ(boundary.result, S_OK);
  VyrQelPatBead bead(face.pattern);
  boundary.Give(bead);
  ASSERT_EQ(bead.Mesh(0), 0);

  // Two layers: two triangles at each tip, 9 x 2 quadrangles between the lines across.
  const VyrTestCensus census = VyrTestTakeCensus(face.pattern, face.flat.NormalIsUp());
  EXPECT_EQ(census.triangles, 4);
  EXPECT_EQ(census.quadrangles, (kSideNodes - 1) * 2);
  ExpectSound(face, points, census);
}

TEST(BeadPattern, FourNodesMakeTwoFansOntoTheDiagonal)
{
  // A rhombus with its pointed ends at (10, 25) and (30, 25).
  const Points points = {{10, 25}, {20, 20}, {30, 25}, {20, 30}};
  VyrTestPolygonFace face(points, {0, 2});
  ASSERT_TRUE(face.flat.IsReady());
  Boundary boundary(face, 4);
  ASSERT_EQ(boundary.result, S_OK);
  VyrQelPatBead bead(face.pattern);
  boundary.Give(bead);
  ASSERT_EQ(bead.Mesh(0), 0);

  const VyrTestCensus census = VyrTestTakeCensus(face.pattern, face.flat.NormalIsUp());
  EXPECT_EQ(census.triangles, 4);
  EXPECT_EQ(census.quadrangles, 0);
  ExpectSound(face, points, census);
  // The diagonal's one new node is its middle.
  int middles = 0;
  for (VyrQelStObject* node = face.pattern->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
    middles += std::fabs(xyz[0] - 20.0) < 1e-9 && std::fabs(xyz[1] - 25.0) < 1e-9 ? 1 : 0;
  }
  EXPECT_EQ(middles, 1);
}

TEST(BeadPattern, BoundariesItCannotCutFailAndMakeNothing)
{
  const Points triangle = {{10, 25}, {20, 20}, {20, 30}};
  struct Row
  {
    std::string name;
    Points points;
    std::vector<int> corners;
    std::vector<int> keep;  // the corners whose mark stays; the others are cleared
    int expected;
  };
  const std::vector<Row> rows = {
      {"one corner", Bead(), {0, kSideNodes + 1}, {0}, 1},
      {"three nodes", triangle, {0, 1}, {0, 1}, -1},
      {"three corners", Bead(), {0, 5, kSideNodes + 1}, {0, 5, kSideNodes + 1}, -1},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    VyrTestPolygonFace face(row.points, row.corners);
    ASSERT_TRUE(face.flat.IsReady());
    Boundary boundary(face, static_cast<int>(row.points.size()));
    ASSERT_EQ(boundary.result, S_OK);
    // Only the kept corners stay marked: the loop starts at the first, in polygon order.
    std::vector<int> marks(row.points.size(), 0);
    for (int c : row.keep)
      marks[static_cast<std::size_t>(c - row.corners[0])] = 1;
    boundary.tags = marks;
    VyrQelPatBead bead(face.pattern);
    boundary.Give(bead);
    EXPECT_EQ(bead.Mesh(0), row.expected);
    EXPECT_EQ(face.pattern->GetFirst(VyrQelStTypeFace), nullptr);
  }
}

TEST(BeadPattern, LayersAreAtLeastOne)
{
  VyrTestPolygonFace face(Bead(), {0, kSideNodes + 1});
  VyrQelPatBead bead(face.pattern);
  EXPECT_EQ(bead.SetNbLayers(0), E_FAIL);
  EXPECT_EQ(bead.NbLayers, 2);
  EXPECT_EQ(bead.SetNbLayers(1), S_OK);
  EXPECT_EQ(bead.NbLayers, 1);
}

TEST(BeadPattern, ThreeLayersGrowWhereTheBeadIsTooWideForTheLargestSize)
{
  // A width of 4 over 3 layers exceeds a largest size of 1.05 everywhere; 4 layers fit it.
  struct Row
  {
    double size, smallest, largest;
    int layers;
  };
  for (const Row& row : {Row{1.0, 0.1, 1.05, 4}, Row{1.0, 0.1, 2.0, 3}})
  {
    SCOPED_TRACE(row.largest);
    const Points points = Bead();
    VyrTestPolygonFace face(points, {0, kSideNodes + 1});
    ASSERT_TRUE(face.flat.IsReady());
    ASSERT_EQ(face.flat.test.studio->SetMeshSizes(row.size, row.smallest, row.largest), S_OK);
    Boundary boundary(face, static_cast<int>(points.size()));
    ASSERT_EQ(boundary.result, S_OK);
    VyrQelPatBead bead(face.pattern);
    ASSERT_EQ(bead.SetNbLayers(3), S_OK);
    boundary.Give(bead);
    ASSERT_EQ(bead.Mesh(0), 0);
    EXPECT_EQ(bead.NbLayers, row.layers);
    const VyrTestCensus census = VyrTestTakeCensus(face.pattern, face.flat.NormalIsUp());
    EXPECT_EQ(census.triangles, 2 * row.layers);
    EXPECT_EQ(census.quadrangles, (kSideNodes - 1) * row.layers);
    ExpectSound(face, points, census);
  }
}

TEST(BeadPattern, ALayerCountThatFitsNoMoreOfTheBeadThanThreeLeavesThree)
{
  // Pairs at x < limit are 4 wide (too wide for three layers of at most 1.05, fit for four), the
  // others 1.2 (fit for three layers of at least 0.35, too narrow for four): three stays unless
  // four fits more pairs.
  struct Row
  {
    int widePairs;
    int layers;
  };
  for (const Row& row : {Row{5, 3}, Row{4, 3}, Row{6, 4}})
  {
    SCOPED_TRACE(row.widePairs);
    const double limit = 12.0 + 4 * row.widePairs - 2.0;
    const auto top = [limit](double x) { return x < limit ? 27.0 : 24.2; };
    Points points = {{10, 25}};
    for (int i = 0; i < kSideNodes; ++i)
      points.push_back({12.0 + 4 * i, 23});
    points.push_back({50, 23.6});
    for (int i = 0; i < kSideNodes; ++i)
      points.push_back({48.0 - 4 * i, top(48.0 - 4 * i)});
    VyrTestPolygonFace face(points, {0, kSideNodes + 1});
    ASSERT_TRUE(face.flat.IsReady());
    ASSERT_EQ(face.flat.test.studio->SetMeshSizes(1.0, 0.35, 1.05), S_OK);
    Boundary boundary(face, static_cast<int>(points.size()));
    ASSERT_EQ(boundary.result, S_OK);
    VyrQelPatBead bead(face.pattern);
    ASSERT_EQ(bead.SetNbLayers(3), S_OK);
    boundary.Give(bead);
    VyrQelPatContour* contour = bead.Contours->Contours[0];
    ASSERT_EQ(bead.ComputeNumberOfLayers(face.flat.test.studio, contour, contour->First), S_OK);
    EXPECT_EQ(bead.NbLayers, row.layers);
  }
}

TEST(BeadPattern, OnlyThreeLayersAreAdapted)
{
  VyrTestPolygonFace face(Bead(), {0, kSideNodes + 1});
  ASSERT_TRUE(face.flat.IsReady());
  VyrQelPatBead bead(face.pattern);
  EXPECT_EQ(bead.ComputeNumberOfLayers(nullptr, nullptr, nullptr), S_OK);
  bead.NbLayers = 3;
  EXPECT_EQ(bead.ComputeNumberOfLayers(nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST(HalfBeadPattern, ARaisedCountIsBroughtBackToTheCutSide)
{
  // The cut side carries 3 segments; the sizes ask 3, 4, 5 or 6 layers across the width of 4. A
  // raise of one or two leaves a strip at the cut end, a larger one is undone.
  struct Row
  {
    double size, largest;
    int layers;          // across the body
    int stripTriangles;  // at the cut end
  };
  const int cut = 3;
  for (const Row& row : {Row{1.0, 2.0, 3, 0}, Row{1.0, 1.05, 4, 1}, Row{0.8, 0.9, 5, 2}, Row{0.65, 0.7, 3, 0}})
  {
    SCOPED_TRACE(row.largest);
    const Points points = HalfBead(cut);
    VyrTestPolygonFace face(points, {0, kSideNodes + 1, kSideNodes + 1 + cut});
    ASSERT_TRUE(face.flat.IsReady());
    ASSERT_EQ(face.flat.test.studio->SetMeshSizes(row.size, 0.1, row.largest), S_OK);
    Boundary boundary(face, static_cast<int>(points.size()));
    ASSERT_EQ(boundary.result, S_OK);
    boundary.tags[0] = VyrQelPatContourVertex::Tip;
    VyrQelPatHalfBead bead(face.pattern);
    ASSERT_EQ(bead.SetNbLayers(cut), S_OK);
    boundary.Give(bead);
    ASSERT_EQ(bead.Mesh(0), 0);

    const VyrTestCensus census = VyrTestTakeCensus(face.pattern, face.flat.NormalIsUp());
    const bool strip = row.layers != cut;
    // The tip's fan; the body of 10 cells along, or 9 and the strip's quadrangles along the cut side.
    EXPECT_EQ(census.triangles, row.layers + row.stripTriangles);
    EXPECT_EQ(census.quadrangles, strip ? (kSideNodes - 1) * row.layers + cut : kSideNodes * cut);
    ExpectSound(face, points, census);
  }
}

TEST(HalfBeadPattern, ACutSideOfAnotherCountGetsNoStrip)
{
  // Three layers raised to four, but the cut side carries two segments.
  const Points points = HalfBead(2);
  VyrTestPolygonFace face(points, {0, kSideNodes + 1, kSideNodes + 3});
  ASSERT_TRUE(face.flat.IsReady());
  ASSERT_EQ(face.flat.test.studio->SetMeshSizes(1.0, 0.1, 1.05), S_OK);
  Boundary boundary(face, static_cast<int>(points.size()));
  ASSERT_EQ(boundary.result, S_OK);
  boundary.tags[0] = VyrQelPatContourVertex::Tip;
  VyrQelPatHalfBead bead(face.pattern);
  ASSERT_EQ(bead.SetNbLayers(3), S_OK);
  boundary.Give(bead);
  EXPECT_EQ(bead.Mesh(0), -1);
  // The tip's fan and the body are made, the strip is left empty.
  const VyrTestCensus census = VyrTestTakeCensus(face.pattern, face.flat.NormalIsUp());
  EXPECT_EQ(census.triangles, 4);
  EXPECT_EQ(census.quadrangles, (kSideNodes - 1) * 4);
  EXPECT_TRUE(StudioIsSound(*face.work.studio));
}

TEST(HalfBeadPattern, ABoundaryWithOneCornerIsReportedAndMakesNothing)
{
  const int cut = 3;
  const Points points = HalfBead(cut);
  VyrTestPolygonFace face(points, {0, kSideNodes + 1, kSideNodes + 1 + cut});
  ASSERT_TRUE(face.flat.IsReady());
  Boundary boundary(face, static_cast<int>(points.size()));
  ASSERT_EQ(boundary.result, S_OK);
  boundary.tags[0] = VyrQelPatContourVertex::Tip;
  boundary.tags[kSideNodes + 1] = boundary.tags[1];  // one end of the cut side is no corner
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelPatHalfBead bead(face.pattern);
  ASSERT_EQ(bead.SetNbLayers(cut), S_OK);
  boundary.Give(bead);
  EXPECT_EQ(bead.Mesh(0), 1);
  bool reported = false;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    reported = reported || error->GetKey() == "PatBeadERR_0001";
  EXPECT_TRUE(reported);
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(VyrTestTakeCensus(face.pattern, face.flat.NormalIsUp()).triangles, 0);
  EXPECT_EQ(face.pattern->GetFirst(VyrQelStTypeFace), nullptr);
}
