// The advancing front meshes a plate and a plate with a hole from a given boundary mesh, in
// triangles and in quadrangles: every element valid, the region covered exactly once.
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTessSupport.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

struct Outcome
{
  int result = -100;
  int triangles = 0;
  int quads = 0;
  double area = 0.0;
  double smallestArea = 1e300;  // of an element, along +z: positive when it is not turned over
  double largestArea = 0.0;
  int reflexCorners = 0;
  int euler = 0;  // nodes - sides + faces
  std::vector<double> holeDistances;  // of every node, from the hole's centre
  int unmatchedSides = 0;  // inner sides used once only, or sides used three times or more
  std::multiset<std::vector<std::array<long long, 2>>> elements;  // each by its corners, in micrometres
};

// What the face partition holds: its elements, their areas and corners, and how their sides
// pair up; `boundaryNodes` is the number of boundary sides expected (none checked when negative).
void MeasureFace(VyrQelExtIStPartition2D* face, int boundaryNodes, Outcome& outcome)
{
  VyrQelStListOfObjects faces;
  face->GetComposition(VyrQelStTypeFace, faces);
  std::map<std::pair<const void*, const void*>, int> sides;
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    auto* element = static_cast<VyrQelStFace*>(faces[i]);
    VyrQelStListOfObjects nodes;
    VyrQelStListOfObjects edges;
    element->GetNodesAndEdges(nodes, edges);
    const int n = nodes.GetNumberOf();
    (n == 3 ? outcome.triangles : outcome.quads) += 1;
    std::vector<std::array<double, 3>> xyz;
    for (int k = 0; k < n; ++k)
    {
      const double* c = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
      xyz.push_back({c[0], c[1], c[2]});
    }
    std::vector<std::array<long long, 2>> corners;
    for (const auto& p : xyz)
      corners.push_back({std::llround(p[0] * 1e3), std::llround(p[1] * 1e3)});
    std::sort(corners.begin(), corners.end());
    outcome.elements.insert(corners);
    double elementArea = 0.0;
    for (int k = 0; k < n; ++k)
    {
      const auto& p = xyz[k];
      const auto& q = xyz[(k + 1) % n];
      const auto& r = xyz[(k + n - 1) % n];
      const double cross = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
      outcome.reflexCorners += cross <= 0.0 ? 1 : 0;
      elementArea += 0.5 * (p[0] * q[1] - q[0] * p[1]);
      const void* u = nodes[k];
      const void* v = nodes[(k + 1) % n];
      ++sides[u < v ? std::make_pair(u, v) : std::make_pair(v, u)];
    }
    outcome.area += elementArea;
    outcome.smallestArea = std::min(outcome.smallestArea, elementArea);
    outcome.largestArea = std::max(outcome.largestArea, elementArea);
  }
  // Every side is shared by two elements but the boundary's, which have one.
  int onBoundary = 0;
  for (const auto& [side, uses] : sides)
  {
    if (uses == 1)
      ++onBoundary;
    else if (uses != 2)
      ++outcome.unmatchedSides;
  }
  if (boundaryNodes >= 0)
    outcome.unmatchedSides += std::abs(onBoundary - boundaryNodes);
  std::set<const void*> nodes;
  for (const auto& [side, uses] : sides)
  {
    nodes.insert(side.first);
    nodes.insert(side.second);
  }
  outcome.euler = static_cast<int>(nodes.size()) - static_cast<int>(sides.size()) + faces.GetNumberOf();
  for (const void* node : nodes)
  {
    const double* xyz = static_cast<const VyrQelStNode*>(node)->GetCoordinates();
    outcome.holeDistances.push_back(std::hypot(xyz[0] - 50.0, xyz[1] - 30.0));
  }
}

// Meshes the plate and measures what the partition holds.
Outcome MeshPlate(VyrBody_var body, double width, double height, double step, int method, bool hole,
                  bool graded = false, int holeLayers = 0, bool zoneOnly = false,
                  std::vector<double> holeLayerSizes = {2.0, 3.0, 0.0, 0.0}, bool ordered = false)
{
  Outcome outcome;
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(body, graded ? 5.0 : 0.0);
  if (!support)
    return outcome;
  // Graded: sizes from 3 at the middle of the plate up to the mesh size, growing by 1.2.
  VyrQelTessSizeMap* sizeMap = nullptr;
  if (graded)
  {
    sizeMap = new VyrQelTessSizeMap(support.get(), 0.1, step, 0.0, 0.0);
    sizeMap->SetTransitionSpeed(1.2);
    const double middle[3] = {50.0, 25.0, 0.0};
    VyrQel2DPointOnSupport centre(support.get(), middle);
    centre.LocateOnSupport(nullptr, 0);
    sizeMap->SetSizeOnPoint(&centre, 3.0, -1.0);
  }
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
  VyrTestBoundaryMesh boundary;
  boundary.partition = face;
  EXPECT_TRUE(boundary.AddContour(support.get(), VyrTestRectangle(width, height, step)));
  if (hole)
  {
    EXPECT_TRUE(boundary.AddContour(support.get(), VyrTestHole(50.0, 30.0, 10.0, 16)));
    boundary.contourLayers = {0, holeLayers};
    boundary.contourLayerSizes = {0.0, 0.0, 0.0, 0.0};
    boundary.contourLayerSizes.insert(boundary.contourLayerSizes.end(), holeLayerSizes.begin(), holeLayerSizes.end());
  }
  const int boundaryNodes = static_cast<int>(boundary.nodes.size());

  {
    VyrQelF2DMesher mesher;
    mesher.SetOrderedWrite(ordered ? 1 : 0);
    outcome.result = zoneOnly ? mesher.MeshBoundaryZone(&boundary, step, nullptr, 1, 0)
                              : mesher.Mesh(&boundary, step, method, sizeMap, 0);
  }
  if (sizeMap)
    sizeMap->Release();

  MeasureFace(face, zoneOnly ? -1 : boundaryNodes, outcome);
  ExpectStudioSound(*studio.studio);
  studio.studio->SetGeomSupport(nullptr);
  return outcome;
}
}  // namespace

TEST(F2DMesher, MeshesPlatesInEveryModeWithValidElements)
{
  struct Case
  {
    const char* name;
    int method;
    bool hole;
  };
  const Case cases[] = {{"triangles", 3, false},      {"quad-dominant", 4, false}, {"quads only", 5, false},
                        {"triangles, hole", 3, true}, {"quad-dominant, hole", 4, true}, {"quads only, hole", 5, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Outcome outcome = c.hole ? MeshPlate(VyrTestBodies::PlateWithHole(), 100.0, 60.0, 10.0, c.method, true)
                                   : MeshPlate(VyrTestBodies::Plate(), 100.0, 50.0, 10.0, c.method, false);
    EXPECT_EQ(outcome.result, 0);
    const double area = c.hole ? 6000.0 : 5000.0;
    // The hole's polygon of 16 sides takes a little less than its circle.
    const double holeArea = c.hole ? 0.5 * 16 * 100.0 * std::sin(2.0 * kPi / 16) : 0.0;
    EXPECT_NEAR(outcome.area, area - holeArea, 1e-6 * area);
    EXPECT_GT(outcome.smallestArea, 0.0);
    // Quadrangles only around the hole may keep one reflex corner at a far node: the mean of the
    // corner qualities lets it through.
    EXPECT_LE(outcome.reflexCorners, c.method == 5 && c.hole ? 2 : 0);
    EXPECT_EQ(outcome.unmatchedSides, 0);
    EXPECT_EQ(outcome.euler, c.hole ? 0 : 1);  // a disc, or a ring around the hole
    if (c.method == 3)
    {
      EXPECT_EQ(outcome.quads, 0);
    }
    else
    {
      EXPECT_GT(outcome.quads, outcome.triangles);
    }
    if (c.method == 5)
    {
      EXPECT_EQ(outcome.triangles, 0);
    }
    // The rectangle in quadrangles is the perfect grid of its boundary nodes.
    if (c.method != 3 && !c.hole)
    {
      EXPECT_EQ(outcome.quads, 50);
      EXPECT_NEAR(outcome.smallestArea, 100.0, 1e-6);
      EXPECT_NEAR(outcome.largestArea, 100.0, 1e-6);
    }
  }
}

// Written in the order the elements were made, the mesh holds the same elements.
TEST(F2DMesher, TheOrderedWriteGivesTheSameElements)
{
  for (int method : {3, 4})
  {
    SCOPED_TRACE(method);
    const auto mesh = [method](bool ordered) {
      return MeshPlate(VyrTestBodies::PlateWithHole(), 100.0, 60.0, 10.0, method, true, false, 0, false,
                       {2.0, 3.0, 0.0, 0.0}, ordered);
    };
    const Outcome plain = mesh(false);
    const Outcome ordered = mesh(true);
    EXPECT_EQ(ordered.result, 0);
    EXPECT_GT(ordered.elements.size(), 0u);
    EXPECT_EQ(ordered.elements, plain.elements);
    EXPECT_EQ(ordered.unmatchedSides, 0);
  }
}

// A flat ring far narrower than its edges, as round a small hole through a thin wall: in
// quadrangles only the front still covers it once with sound elements. With as many nodes on
// both circles it closes in quadrangles; with 8 and 6 the quadrangles that keep every loop even
// all have a corner near 180 degrees or cross the inner circle, so the parity rule's low but
// positive rating lets one split a loop into two odd ones, each closed by a triangle. Rated 0
// instead, those splits would leave the front only concave quadrangles to close the ring with.
TEST(F2DMesher, AThinRingInQuadranglesOnlyIsCoveredOnce)
{
  struct Case
  {
    int outer;
    int inner;
    int triangles;
  };
  for (const Case& c : {Case{8, 8, 0}, Case{8, 6, 2}})
  {
    SCOPED_TRACE(c.inner);
    std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
    ASSERT_NE(support, nullptr);
    VyrTestStudio studio;
    studio.studio->SetGeomSupport(support.get());
    VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
    VyrTestBoundaryMesh boundary;
    boundary.partition = face;
    // Radii 20 and 16.2 at size 16: the ring is a quarter of an edge wide.
    std::vector<std::array<double, 3>> outer = VyrTestHole(50.0, 25.0, 20.0, c.outer);
    std::reverse(outer.begin() + 1, outer.end());  // counterclockwise
    ASSERT_TRUE(boundary.AddContour(support.get(), outer));
    ASSERT_TRUE(boundary.AddContour(support.get(), VyrTestHole(50.0, 25.0, 16.2, c.inner)));
    Outcome outcome;
    {
      VyrQelF2DMesher mesher;
      outcome.result = mesher.Mesh(&boundary, 16.0, 5, nullptr, 0);
    }
    MeasureFace(face, c.outer + c.inner, outcome);
    EXPECT_EQ(outcome.result, 0);
    auto polygon = [](int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * kPi / n); };
    EXPECT_NEAR(outcome.area, polygon(c.outer, 20.0) - polygon(c.inner, 16.2), 1e-6);
    EXPECT_GT(outcome.smallestArea, 0.0);
    EXPECT_EQ(outcome.reflexCorners, 0);
    EXPECT_EQ(outcome.unmatchedSides, 0);
    EXPECT_EQ(outcome.euler, 0);
    EXPECT_EQ(outcome.triangles, c.triangles);
    ExpectStudioSound(*studio.studio);
    studio.studio->SetGeomSupport(nullptr);
  }
}

TEST(F2DMesher, FollowsASizeMap)
{
  for (int method : {3, 4})
  {
    SCOPED_TRACE(method);
    const Outcome uniform = MeshPlate(VyrTestBodies::Plate(), 100.0, 50.0, 10.0, method, false);
    const Outcome graded = MeshPlate(VyrTestBodies::Plate(), 100.0, 50.0, 10.0, method, false, true);
    EXPECT_EQ(graded.result, 0);
    EXPECT_NEAR(graded.area, 5000.0, 1e-6 * 5000.0);
    EXPECT_GT(graded.smallestArea, 0.0);
    EXPECT_EQ(graded.unmatchedSides, 0);
    EXPECT_EQ(graded.euler, 1);
    // Smaller elements at the middle: more of them, the smallest much smaller.
    EXPECT_GT(graded.triangles + graded.quads, uniform.triangles + uniform.quads);
    EXPECT_LT(graded.smallestArea, 0.5 * uniform.smallestArea);
  }
}

TEST(F2DMesher, GrowsRowsOfBoundaryLayersAroundAHole)
{
  for (int method : {3, 4, 5, 7})
  {
    SCOPED_TRACE(method);
    const Outcome outcome = MeshPlate(VyrTestBodies::PlateWithHole(), 100.0, 60.0, 10.0, method, true, false, 2);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_NEAR(outcome.area, 6000.0 - 0.5 * 16 * 100.0 * std::sin(2.0 * kPi / 16), 1e-3);
    EXPECT_GT(outcome.smallestArea, 0.0);
    EXPECT_EQ(outcome.unmatchedSides, 0);
    EXPECT_EQ(outcome.euler, 0);
    // Two rows of 16 nodes around the hole, 2 and then 3 further out along the bisectors; the
    // node where a row closes may stand a little apart.
    std::map<int, int> rows;
    for (double distance : outcome.holeDistances)
      for (auto [row, from, to] : {std::tuple{1, 11.5, 12.5}, std::tuple{2, 13.5, 15.5}})
        if (distance > from && distance < to)
          ++rows[row];
    EXPECT_EQ(rows[1], 16);
    EXPECT_EQ(rows[2], 16);
  }
}

TEST(F2DMesher, RowsBeyondTheFourthTakeTheLastLayerSize)
{
  // Six rows of 1, 1, 1, 0.5, then 0.5 and 0.5 again: the loop keeps four sizes.
  const Outcome outcome = MeshPlate(VyrTestBodies::PlateWithHole(), 100.0, 60.0, 10.0, 4, true, false, 6, true,
                                    {1.0, 1.0, 1.0, 0.5});
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.quads, 6 * 16);
  EXPECT_GT(outcome.smallestArea, 0.0);
  // The sixth row stands at 10 + 3 x 1 + 3 x 0.5; the node where it closes may stand apart.
  int sixthRow = 0;
  for (double distance : outcome.holeDistances)
  {
    sixthRow += std::fabs(distance - 14.5) < 0.1 ? 1 : 0;
    EXPECT_LT(distance, 15.5);
  }
  EXPECT_GE(sixthRow, 15);
}

TEST(F2DMesher, MeshesOnlyTheBoundaryZoneWhenAsked)
{
  const Outcome outcome = MeshPlate(VyrTestBodies::PlateWithHole(), 100.0, 60.0, 10.0, 4, true, false, 2, true);
  EXPECT_EQ(outcome.result, 0);
  // The two rows around the hole, and nothing else.
  EXPECT_EQ(outcome.quads, 32);
  EXPECT_EQ(outcome.triangles, 0);
  EXPECT_GT(outcome.smallestArea, 0.0);
  for (double distance : outcome.holeDistances)
    EXPECT_LT(distance, 15.5);
}

TEST(F2DMesher, TheBoundaryZoneHandsTheRestOfTheFrontOver)
{
  // Two rows of layers of 2 and 3 around the hole of radius 10: the rest of the face is bounded by
  // the plate's 32 boundary nodes and the 16 nodes of the second row, 15 from the hole's centre.
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::PlateWithHole());
  ASSERT_NE(support, nullptr);
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
  VyrTestBoundaryMesh boundary;
  boundary.partition = face;
  ASSERT_TRUE(boundary.AddContour(support.get(), VyrTestRectangle(100.0, 60.0, 10.0)));
  ASSERT_TRUE(boundary.AddContour(support.get(), VyrTestHole(50.0, 30.0, 10.0, 16)));
  boundary.contourLayers = {0, 2};
  boundary.contourLayerSizes = {0.0, 0.0, 0.0, 0.0, 2.0, 3.0, 0.0, 0.0};
  auto* inner = new VyrQelStudioBoundaryMesh();
  {
    VyrQelF2DMesher mesher;
    ASSERT_EQ(mesher.MeshBoundaryZone(&boundary, 10.0, inner, 1, 0), 0);
  }
  EXPECT_EQ(inner->GetPartition(), face);
  int contours = 0;
  int* sizes = nullptr;
  inner->GetContours(contours, sizes);
  ASSERT_EQ(contours, 2);
  std::vector<int> counts(sizes, sizes + contours);
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<int>{16, 32}));
  int count = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  inner->GetNodes(count, nodes, points);
  ASSERT_EQ(count, 48);
  int onSecondRow = 0;
  for (int i = 0; i < count; ++i)
  {
    ASSERT_NE(nodes[i], nullptr);
    const double* at = points[i].GetCoordinates();
    EXPECT_EQ(std::vector<double>(at, at + 3),
              std::vector<double>(nodes[i]->GetCoordinates(), nodes[i]->GetCoordinates() + 3));
    onSecondRow += std::fabs(std::hypot(at[0] - 50.0, at[1] - 30.0) - 15.0) < 0.1 ? 1 : 0;
  }
  EXPECT_GE(onSecondRow, 15);
  int layers = 0;
  int* layerCounts = nullptr;
  double* layerSizes = nullptr;
  inner->GetContourLayers(layers, layerCounts, layerSizes);
  ASSERT_EQ(layers, 2);
  EXPECT_EQ(layerCounts[0] + layerCounts[1], 0);
  inner->Release();
}

namespace
{
// Meshes one contour of the plate; the result and the number of faces written.
std::pair<int, int> MeshContour(const std::vector<std::array<double, 3>>& positions, int method, int keepOnFailure)
{
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrTestBoundaryMesh boundary;
  boundary.partition = studio.AddFacePartition(1);
  EXPECT_TRUE(boundary.AddContour(support.get(), positions));
  int result = 0;
  {
    VyrQelF2DMesher mesher;
    mesher.SetKeepOnFailure(keepOnFailure);
    result = mesher.Mesh(&boundary, 10.0, method, nullptr, 0);
  }
  VyrQelStListOfObjects faces;
  boundary.partition->GetComposition(VyrQelStTypeFace, faces);
  studio.studio->SetGeomSupport(nullptr);
  return {result, faces.GetNumberOf()};
}
}  // namespace

TEST(F2DMesher, ABoundaryThatCrossesItselfIsRefusedBeforeAnyElement)
{
  const std::vector<std::array<double, 3>> bowtie = {{10, 10, 0}, {30, 30, 0}, {30, 10, 0}, {10, 30, 0}};
  for (int method : {3, 4, 5})
  {
    SCOPED_TRACE(method);
    EXPECT_EQ(MeshContour(bowtie, method, 1), std::make_pair(-1, 0));
  }
}

// Two nodes: a loop of two edges that no element closes without a fold, whatever the method; the
// triangles that close it lie on the same three nodes, and the one face written from them has two
// free sides.
TEST(F2DMesher, AFailedMeshIsWrittenOnlyWhenAskedFor)
{
  const std::vector<std::array<double, 3>> pair = {{10, 10, 0}, {30, 10, 0}};
  for (int method : {3, 4, 5, 7})
  {
    SCOPED_TRACE(method);
    const auto [keptResult, kept] = MeshContour(pair, method, 1);
    EXPECT_EQ(keptResult, 6);
    EXPECT_GT(kept, 0);
    EXPECT_EQ(MeshContour(pair, method, 0), std::make_pair(6, 0));
  }
}

// A point made ahead of the front starts with the use count of the point it was copied from, so
// the counts grow row after row: in a plate of ten rows of quadrangles they pass 20 although no
// node has more than a few elements. Sized by a map at 5 with the mesher's size 2, the mean side
// is above twice that size, and the mesh reads as too coarse.
TEST(F2DMesher, UseCountsCarriedFromRowToRowMakeAFineGridTooCoarseForASmallerSize)
{
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  VyrQelTessSizeMap* sizeMap = new VyrQelTessSizeMap(support.get(), 0.1, 5.0, 0.0, 0.0);
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
  VyrTestBoundaryMesh boundary;
  boundary.partition = face;
  ASSERT_TRUE(boundary.AddContour(support.get(), VyrTestRectangle(100.0, 50.0, 5.0)));
  int result = 0;
  {
    VyrQelF2DMesher mesher;
    result = mesher.Mesh(&boundary, 2.0, 5, sizeMap, 0);
  }
  sizeMap->Release();
  EXPECT_EQ(result, 5);

  // Written all the same (the mesher keeps a failed mesh by default): quadrangles of about 5, no
  // node in more than 6 of them, so two uses an element would have stayed below 20.
  Outcome outcome;
  MeasureFace(face, static_cast<int>(boundary.nodes.size()), outcome);
  EXPECT_EQ(outcome.triangles, 0);
  EXPECT_NEAR(outcome.area, 5000.0, 1e-6 * 5000.0);
  EXPECT_EQ(outcome.unmatchedSides, 0);
  std::map<const void*, int> elementsAt;
  VyrQelStListOfObjects faces;
  face->GetComposition(VyrQelStTypeFace, faces);
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    VyrQelStListOfObjects nodes;
    VyrQelStListOfObjects edges;
    static_cast<VyrQelStFace*>(faces[i])->GetNodesAndEdges(nodes, edges);
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
      ++elementsAt[nodes[k]];
  }
  int most = 0;
  for (const auto& [node, count] : elementsAt)
    most = std::max(most, count);
  EXPECT_LE(most, 6);
  ExpectStudioSound(*studio.studio);
  studio.studio->SetGeomSupport(nullptr);
}

TEST(F2DMesher, MeshesAHalfTubeOnItsCurvedSupport)
{
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Tube());
  ASSERT_NE(support, nullptr);
  // The half y >= 0 of the tube of radius 10 and length 40: arcs of 6 edges, sides of 8.
  constexpr int kArc = 6;
  constexpr int kSide = 8;
  std::vector<std::array<double, 3>> positions;
  for (int k = 0; k < kArc; ++k)
    positions.push_back({10 * std::cos(kPi * k / kArc), 10 * std::sin(kPi * k / kArc), 0.0});
  for (int k = 0; k < kSide; ++k)
    positions.push_back({-10.0, 0.0, 40.0 * k / kSide});
  for (int k = 0; k < kArc; ++k)
    positions.push_back({-10 * std::cos(kPi * k / kArc), 10 * std::sin(kPi * k / kArc), 40.0});
  for (int k = 0; k < kSide; ++k)
    positions.push_back({10.0, 0.0, 40.0 - 40.0 * k / kSide});
  // The facets of a polygon of 6 sides about the axis.
  const double facets = 40.0 * kArc * 2.0 * 10.0 * std::sin(kPi / (2 * kArc));
  for (int method : {3, 4, 5})
  {
    SCOPED_TRACE(method);
    VyrTestStudio studio;
    studio.studio->SetGeomSupport(support.get());
    VyrTestBoundaryMesh boundary;
    boundary.partition = studio.AddFacePartition(1);
    EXPECT_TRUE(boundary.AddContour(support.get(), positions));
    {
      VyrQelF2DMesher mesher;
      EXPECT_EQ(mesher.Mesh(&boundary, 5.0, method, nullptr, 0), 0);
    }
    VyrQelStListOfObjects faces;
    boundary.partition->GetComposition(VyrQelStTypeFace, faces);
    double area = 0.0;
    for (int i = 0; i < faces.GetNumberOf(); ++i)
    {
      VyrQelStListOfObjects nodes;
      VyrQelStListOfObjects edges;
      faces[i]->GetNodesAndEdges(nodes, edges);
      std::vector<VyrMathVector> corners;
      for (int k = 0; k < nodes.GetNumberOf(); ++k)
      {
        const double* xyz = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
        corners.emplace_back(xyz[0], xyz[1], xyz[2]);
        EXPECT_NEAR(std::hypot(xyz[0], xyz[1]), 10.0, 0.05);  // on the tube
      }
      // Fanned from the first corner, every triangle faces out of the tube.
      VyrMathVector centre(0.0, 0.0, 0.0);
      for (const VyrMathVector& corner : corners)
        centre += corner * (1.0 / corners.size());
      const VyrMathVector outward(centre.GetX(), centre.GetY(), 0.0);
      for (std::size_t k = 1; k + 1 < corners.size(); ++k)
      {
        const VyrMathVector normal = (corners[k] - corners[0]) ^ (corners[k + 1] - corners[0]);
        EXPECT_GT(normal * outward, 0.0);
        area += 0.5 * normal.Norm();
      }
    }
    EXPECT_NEAR(area, facets, 0.01 * facets);
    if (method != 3)
    {
      EXPECT_EQ(faces.GetNumberOf(), kArc * kSide);  // the grid of the boundary nodes
    }
    studio.studio->SetGeomSupport(nullptr);
  }
}

TEST(F2DMesher, MeshesSphericalCapsWhoseNormalsTurn)
{
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Sphere());
  ASSERT_NE(support, nullptr);
  // Caps of the sphere of radius 10 above z, bounded by a circle walked counterclockwise from above.
  for (double z : {5.0, 0.0, -5.0})
    for (int method : {3, 4, 5})
    {
      SCOPED_TRACE(::testing::Message() << "z " << z << ", method " << method);
      std::vector<std::array<double, 3>> positions;
      const double r = std::sqrt(100.0 - z * z);
      const int n = static_cast<int>(std::lround(2 * kPi * r / 2.0));
      for (int k = 0; k < n; ++k)
        positions.push_back({r * std::cos(2 * kPi * k / n), r * std::sin(2 * kPi * k / n), z});
      VyrTestStudio studio;
      studio.studio->SetGeomSupport(support.get());
      VyrTestBoundaryMesh boundary;
      boundary.partition = studio.AddFacePartition(1);
      EXPECT_TRUE(boundary.AddContour(support.get(), positions));
      {
        VyrQelF2DMesher mesher;
        EXPECT_EQ(mesher.Mesh(&boundary, 2.0, method, nullptr, 0), 0);
      }
      VyrQelStListOfObjects faces;
      boundary.partition->GetComposition(VyrQelStTypeFace, faces);
      double area = 0.0;
      int inward = 0;
      for (int i = 0; i < faces.GetNumberOf(); ++i)
      {
        VyrQelStListOfObjects nodes;
        VyrQelStListOfObjects edges;
        faces[i]->GetNodesAndEdges(nodes, edges);
        std::vector<VyrMathVector> corners;
        for (int k = 0; k < nodes.GetNumberOf(); ++k)
        {
          const double* xyz = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
          corners.emplace_back(xyz[0], xyz[1], xyz[2]);
          EXPECT_NEAR(corners.back().Norm(), 10.0, 0.05);  // on the sphere
        }
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        {
          const VyrMathVector normal = (corners[k] - corners[0]) ^ (corners[k + 1] - corners[0]);
          area += 0.5 * normal.Norm();
          inward += normal * corners[0] <= 0.0 ? 1 : 0;
        }
      }
      // The facets take a little less than the cap.
      const double cap = 2 * kPi * 10 * (10 - z);
      EXPECT_LT(area, cap);
      EXPECT_GT(area, 0.97 * cap);
      if (method == 3)
      {
        EXPECT_EQ(inward, 0);  // every triangle faces out of the sphere
      }
      studio.studio->SetGeomSupport(nullptr);
    }
}

TEST(F2DMesher, RejectsMethodsItDoesNotRun)
{
  VyrTestBoundaryMesh boundary;
  VyrQelF2DMesher mesher;
  for (int method : {0, 6, 8})
    EXPECT_EQ(mesher.Mesh(&boundary, 10.0, method, nullptr, 0), 1);
  EXPECT_EQ(mesher.Mesh(nullptr, 10.0, 3, nullptr, 0), 1);
  EXPECT_EQ(mesher.Mesh(&boundary, 0.0, 3, nullptr, 0), 1);
}

TEST(F2DMesher, TwoSeparateGroupsOfFacesAreReportedAndKept)
{
  // Two squares apart in one boundary: both are meshed, as two groups of faces.
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  ASSERT_NE(support, nullptr);
  auto square = [](double x) {
    return std::vector<std::array<double, 3>>{{x, 10, 0},      {x + 10, 10, 0}, {x + 20, 10, 0},
                                              {x + 20, 20, 0}, {x + 20, 30, 0}, {x + 10, 30, 0},
                                              {x, 30, 0},      {x, 20, 0}};
  };
  for (int method : {3, 4})
  {
    SCOPED_TRACE(method);
    VyrTestStudio studio;
    studio.studio->SetGeomSupport(support.get());
    VyrTestBoundaryMesh boundary;
    boundary.partition = studio.AddFacePartition(1);
    ASSERT_TRUE(boundary.AddContour(support.get(), square(10.0)));
    ASSERT_TRUE(boundary.AddContour(support.get(), square(60.0)));
    {
      VyrQelF2DMesher mesher;
      EXPECT_EQ(mesher.Mesh(&boundary, 10.0, method, nullptr, 0), 7);
    }
    VyrQelStListOfObjects faces;
    boundary.partition->GetComposition(VyrQelStTypeFace, faces);
    EXPECT_GE(faces.GetNumberOf(), 2);
    studio.studio->SetGeomSupport(nullptr);
  }
}


// A node of the plate inside it with no edge, as a user point gives: the triangles reach it from the
// front's usual candidates, and no corner at it is narrower than that front makes there.
TEST(F2DMesher, APointInsideAPlateIsReachedByTheUsualTriangles)
{
  struct Case
  {
    double x, y, step;
    double smallestAngle;  // degrees, of the corners at the point
  };
  const Case cases[] = {{37.0, 21.0, 10.0, 41.24}, {37.0, 21.0, 5.0, 45.70}, {50.0, 25.0, 5.0, 42.16}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " step " << c.step);
    std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
    ASSERT_TRUE(support);
    VyrTestStudio studio;
    studio.studio->SetGeomSupport(support.get());
    VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
    VyrTestBoundaryMesh boundary;
    boundary.partition = face;
    ASSERT_TRUE(boundary.AddContour(support.get(), VyrTestRectangle(100.0, 50.0, c.step)));
    const double at[3] = {c.x, c.y, 0.0};
    VyrQel2DPointOnSupport point(support.get(), at);
    ASSERT_TRUE(SUCCEEDED(point.LocateOnSupport(nullptr, 0)));
    VyrQelStNode* inside = nullptr;
    ASSERT_TRUE(SUCCEEDED(face->CreateNode(&point, inside)));
    boundary.nodes.push_back(inside);
    boundary.points.push_back(point);
    {
      VyrQelF2DMesher mesher;
      EXPECT_EQ(mesher.Mesh(&boundary, c.step, 3, nullptr, 0), 0);
    }

    VyrQelStListOfObjects faces;
    face->GetComposition(VyrQelStTypeFace, faces);
    double area = 0.0;
    double smallest = 180.0;
    int atPoint = 0;
    for (int i = 0; i < faces.GetNumberOf(); ++i)
    {
      VyrQelStListOfObjects nodes;
      VyrQelStListOfObjects edges;
      static_cast<VyrQelStFace*>(faces[i])->GetNodesAndEdges(nodes, edges);
      ASSERT_EQ(nodes.GetNumberOf(), 3);
      VyrMathVector p[3];
      for (int k = 0; k < 3; ++k)
        p[k] = VyrMathVector(static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates());
      area += 0.5 * ((p[1] - p[0]) ^ (p[2] - p[0]))[2];
      for (int k = 0; k < 3; ++k)
        if (nodes[k] == inside)
        {
          ++atPoint;
          const VyrMathVector u = p[(k + 1) % 3] - p[k];
          const VyrMathVector v = p[(k + 2) % 3] - p[k];
          smallest = std::min(smallest, std::acos(u * v / (u.Norm() * v.Norm())) * 180.0 / kPi);
        }
    }
    EXPECT_NEAR(area, 5000.0, 1e-6 * 5000.0);
    EXPECT_GE(atPoint, 3);
    EXPECT_NEAR(smallest, c.smallestAngle, 0.01);
    ExpectStudioSound(*studio.studio);
    studio.studio->SetGeomSupport(nullptr);
  }
}

// A plate's region with a slit of next to no width at a corner, as a face whose outline runs down
// one side of a cut and back up the other leaves: the front must close the slit with a sliver and
// turn no triangle over across the corner at the slit's mouth.
TEST(F2DMesher, ASlitOfNoWidthIsClosedWithoutATriangleTurnedOver)
{
  const double width = 6e-6;  // between the slit's sides
  const double left = 10.0 - width;
  std::vector<std::array<double, 3>> outline = {{left, 19.0, 0.0}, {10.0, 20.0, 0.0}};
  for (double x = 12.0; x <= 40.0; x += 2.0)
    outline.push_back({x, 20.0, 0.0});
  for (double y = 22.0; y <= 40.0; y += 2.0)
    outline.push_back({40.0, y, 0.0});
  for (double x = 38.0; x > 10.0; x -= 2.0)
    outline.push_back({x, 40.0, 0.0});
  for (double y = 40.0; y > 20.0; y -= 2.0)
    outline.push_back({left, y, 0.0});
  const double expected = 30.0 * 20.0 + width * 21.0 - 0.5 * width * 1.0;

  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  ASSERT_TRUE(support);
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
  VyrTestBoundaryMesh boundary;
  boundary.partition = face;
  ASSERT_TRUE(boundary.AddContour(support.get(), outline));
  {
    VyrQelF2DMesher mesher;
    EXPECT_EQ(mesher.Mesh(&boundary, 2.0, 3, nullptr, 0), 0);
  }
  Outcome outcome;
  MeasureFace(face, static_cast<int>(outline.size()), outcome);
  EXPECT_GT(outcome.smallestArea, 0.0);
  EXPECT_NEAR(outcome.area, expected, 1e-9 * expected);
  EXPECT_EQ(outcome.unmatchedSides, 0);
  EXPECT_EQ(outcome.euler, 1);
  ExpectStudioSound(*studio.studio);
  studio.studio->SetGeomSupport(nullptr);
}

namespace
{
// A triangle of the plate walked clockwise: the front grows outwards and blocks itself. Meshed in
// triangles, failed meshes kept; the result, the number of faces written and whether the studio is
// sound.
std::tuple<int, int, bool> MeshOutwardTriangle()
{
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrTestBoundaryMesh boundary;
  boundary.partition = studio.AddFacePartition(1);
  boundary.AddContour(support.get(), {{10, 10, 0}, {20, 25, 0}, {30, 10, 0}});
  int result = 0;
  {
    VyrQelF2DMesher mesher;
    result = mesher.Mesh(&boundary, 10.0, 3, nullptr, 0);
  }
  VyrQelStListOfObjects faces;
  boundary.partition->GetComposition(VyrQelStTypeFace, faces);
  const bool sound = VyrValidateStudio(*studio.studio).empty();
  studio.studio->SetGeomSupport(nullptr);
  return {result, faces.GetNumberOf(), sound};
}

// With the deletion switch, run in a process of its own that reads it: the triangles that block
// the front go back into it and the loop goes on, so the written mesh is not the one of the plain
// run (whose face count the parent hands over); the loop still ends, and the studio stays sound.
int MeshOutwardTriangleWithDeletion()
{
  const char* plain = std::getenv("VyrQelTestPlainFaces");
  const auto [result, faces, sound] = MeshOutwardTriangle();
  return plain && result == 6 && faces != std::atoi(plain) && sound ? 0 : 1;
}
}  // namespace

TEST(F2DMesher, TheDeletionSwitchTakesBlockingTrianglesBackIntoTheFront)
{
  if (std::getenv("VyrQelF2DDeletion") && !std::getenv("VyrQelTestPlainFaces"))
    GTEST_SKIP() << "the deletion switch is set for the whole run";
  if (!std::getenv("VyrQelF2DDeletion"))
  {
    const auto [result, faces, sound] = MeshOutwardTriangle();
    EXPECT_EQ(result, 6);
    EXPECT_GT(faces, 0);
    EXPECT_TRUE(sound);
    setenv("VyrQelTestPlainFaces", std::to_string(faces).c_str(), 1);
    setenv("VyrQelF2DDeletion", "1", 1);  // read when the child meshes its first triangle
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(MeshOutwardTriangleWithDeletion()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelF2DDeletion");
  unsetenv("VyrQelTestPlainFaces");
}
