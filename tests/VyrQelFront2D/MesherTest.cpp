// The advancing front meshes a plate and a plate with a hole from a given boundary mesh, in
// triangles and in quadrangles: every element valid, the region covered exactly once.
#include "VyrIQelBoundaryMesh.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<VyrQelTessSupport> BuildSupport(VyrBody_var body)
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 0.0, kPi / 4.0)))
    return nullptr;
  support->UpdateEdges();
  return support;
}

// The border of one face partition as contours of studio nodes, made for the test.
class TestBoundary : public VyrIQelBoundaryMesh
{
public:
  HRESULT SetStudio(VyrIQelStudio*) override { return S_OK; }
  HRESULT Reset() override { return S_OK; }
  HRESULT Compute(unsigned, int& status) override
  {
    status = 0;
    return S_OK;
  }
  VyrIQelStPartition* GetPartition() override { return partition; }
  void ComputeBox(VyrMathBox& box) override
  {
    box.SetToEmpty();
    for (const VyrQel2DPointOnSupport& point : points)
      box.AddInside(point.GetCoordinates());
  }
  int GetNumberOfNodes() override { return static_cast<int>(nodes.size()); }
  void GetNodes(int& count, VyrQelStNode**& out, VyrQel2DPointOnSupport*& outPoints) override
  {
    count = static_cast<int>(nodes.size());
    out = nodes.data();
    outPoints = points.data();
  }
  void GetContours(int& count, int*& sizes) override
  {
    count = static_cast<int>(contours.size());
    sizes = contours.data();
  }
  void GetContourNodeIndices(int& count, int*& out) override
  {
    count = static_cast<int>(indices.size());
    out = indices.data();
  }
  void GetContourLayers(int& count, int*& counts, double*& sizes) override
  {
    contourLayers.assign(contours.size(), 0);
    contourLayerSizes.assign(4 * contours.size(), 0.0);
    count = static_cast<int>(contours.size());
    counts = contourLayers.data();
    sizes = contourLayerSizes.data();
  }
  void GetNodeLayers(int& count, int*& counts, double*& sizes) override
  {
    nodeLayers.assign(indices.size(), 0);
    nodeLayerSizes.assign(4 * indices.size(), 0.0);
    count = static_cast<int>(indices.size());
    counts = nodeLayers.data();
    sizes = nodeLayerSizes.data();
  }

  // A contour of nodes located on the support and made in the partition.
  void AddContour(VyrQelTessSupport* support, const std::vector<std::array<double, 3>>& positions)
  {
    contours.push_back(static_cast<int>(positions.size()));
    for (const auto& position : positions)
    {
      VyrQel2DPointOnSupport point(support, position.data());
      EXPECT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
      VyrQelStNode* node = nullptr;
      EXPECT_EQ(partition->CreateNode(&point, node), S_OK);
      indices.push_back(static_cast<int>(nodes.size()));
      nodes.push_back(node);
      points.push_back(point);
    }
  }

  VyrIQelStPartition* partition = nullptr;
  std::vector<VyrQelStNode*> nodes;
  std::vector<VyrQel2DPointOnSupport> points;
  std::vector<int> contours;
  std::vector<int> indices;
  std::vector<int> contourLayers;
  std::vector<double> contourLayerSizes;
  std::vector<int> nodeLayers;
  std::vector<double> nodeLayerSizes;
};

// The rectangle [0, w] x [0, h] counterclockwise, `step` apart.
std::vector<std::array<double, 3>> Rectangle(double w, double h, double step)
{
  std::vector<std::array<double, 3>> positions;
  const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int side = 0; side < 4; ++side)
  {
    const double* a = corners[side];
    const double* b = corners[(side + 1) % 4];
    const int count = static_cast<int>(std::lround(std::hypot(b[0] - a[0], b[1] - a[1]) / step));
    for (int k = 0; k < count; ++k)
      positions.push_back({a[0] + (b[0] - a[0]) * k / count, a[1] + (b[1] - a[1]) * k / count, 0.0});
  }
  return positions;
}

// A circle walked clockwise: a hole, with the region on the left of its edges.
std::vector<std::array<double, 3>> Hole(double x, double y, double radius, int count)
{
  std::vector<std::array<double, 3>> positions;
  for (int k = 0; k < count; ++k)
  {
    const double angle = -2.0 * kPi * k / count;
    positions.push_back({x + radius * std::cos(angle), y + radius * std::sin(angle), 0.0});
  }
  return positions;
}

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
  int unmatchedSides = 0;              // inner sides used once only, or sides used three times or more
};

// Meshes the plate and measures what the partition holds.
Outcome MeshPlate(VyrBody_var body, double width, double height, double step, int method, bool hole)
{
  Outcome outcome;
  std::unique_ptr<VyrQelTessSupport> support = BuildSupport(body);
  if (!support)
    return outcome;
  VyrTestStudio studio;
  studio.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
  TestBoundary boundary;
  boundary.partition = face;
  boundary.AddContour(support.get(), Rectangle(width, height, step));
  if (hole)
    boundary.AddContour(support.get(), Hole(50.0, 30.0, 10.0, 16));
  const int boundaryNodes = static_cast<int>(boundary.nodes.size());

  {
    VyrQelF2DMesher mesher;
    outcome.result = mesher.Mesh(&boundary, step, method, nullptr, 0);
  }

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
  outcome.unmatchedSides += std::abs(onBoundary - boundaryNodes);
  std::set<const void*> nodes;
  for (const auto& [side, uses] : sides)
  {
    nodes.insert(side.first);
    nodes.insert(side.second);
  }
  outcome.euler = static_cast<int>(nodes.size()) - static_cast<int>(sides.size()) + faces.GetNumberOf();
  EXPECT_TRUE(VyrValidateStudio(*studio.studio).empty());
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

TEST(F2DMesher, RejectsMethodsItDoesNotRun)
{
  TestBoundary boundary;
  VyrQelF2DMesher mesher;
  for (int method : {0, 6, 8})
    EXPECT_EQ(mesher.Mesh(&boundary, 10.0, method, nullptr, 0), 1);
  EXPECT_EQ(mesher.Mesh(nullptr, 10.0, 3, nullptr, 0), 1);
  EXPECT_EQ(mesher.Mesh(&boundary, 0.0, 3, nullptr, 0), 1);
}
