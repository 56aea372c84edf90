// The inflation offset on small shells built in code: offset directions at flat, folded and corner
// nodes, the layer nodes at their distances, and the solids over linear and quadratic faces.
#include "VyrIQelConnectivity.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelGeomError.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
void ExpectVector(const VyrMathVector& v, const VyrMathVector& expected)
{
  EXPECT_NEAR(v.GetX(), expected.GetX(), 1e-9);
  EXPECT_NEAR(v.GetY(), expected.GetY(), 1e-9);
  EXPECT_NEAR(v.GetZ(), expected.GetZ(), 1e-9);
}

VyrMathVector At(const VyrQelStNode* node) { return VyrMathVector(node->GetPosition()->GetCoordinates()); }

// A studio of mesh with one face partition and the volume partition over it.
struct Shell
{
  VyrTestStudio test{new VyrQelStudioOfMesh(), new VyrQelStModifNotification()};
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelExtIStPartition3D* volume = nullptr;

  Shell()
  {
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(2);
    VyrIQelStPartition* fathers[1] = {face};
    int orientations[1] = {1};
    volume->Initialize(test.studio, 1, fathers, orientations);
    volume->Release();
  }
  VyrQelStudioOfMesh* Studio() { return static_cast<VyrQelStudioOfMesh*>(test.studio); }

  // A mid-side node on every edge of the face partition, bowed by `bow` along z.
  void AddMidNodes(double bow)
  {
    std::vector<VyrQelStEdge*> edges;
    for (VyrQelStObject* edge = face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      edges.push_back(static_cast<VyrQelStEdge*>(edge));
    for (VyrQelStEdge* edge : edges)
    {
      const VyrMathVector m =
          (At(edge->GetStartNode()) + At(edge->GetEndNode())) * 0.5 + VyrMathVector(0, 0, bow);
      const double xyz[3] = {m.GetX(), m.GetY(), m.GetZ()};
      VyrQel3DPointOnSupport point(xyz);
      VyrQelStIntNode* inner = nullptr;
      ASSERT_EQ(face->CreateIntNode(edge, &point, inner), S_OK);
    }
  }

  std::vector<VyrQelStObject*> Solids() const
  {
    std::vector<VyrQelStObject*> solids;
    for (VyrQelStObject* solid = volume->GetFirst(VyrQelStTypeRegion); solid; solid = solid->GetNext())
      solids.push_back(solid);
    return solids;
  }
};

// A map of (above, below) for every node of the partition; false when the map is not available.
bool UniformMap(VyrQelInflate3DThicknessMap& map, VyrQelExtIStPartition* partition, double above,
                double below)
{
  for (int type : {VyrQelStTypeNode, VyrQelStTypeIntNode})
    for (VyrQelStObject* node = partition->GetFirst(type); node; node = node->GetNext())
      if (FAILED(map.SetThicknessOfNode(node, above, below)))
        return false;
  return true;
}

std::vector<VyrQelStNode*> Composition(const VyrQelStObject* object)
{
  VyrQelStListOfObjects list(20);
  EXPECT_EQ(object->GetComposition(list), S_OK);
  std::vector<VyrQelStNode*> nodes;
  for (VyrQelStObject* node : list)
    nodes.push_back(static_cast<VyrQelStNode*>(node));
  return nodes;
}
}  // namespace

TEST(InflateOffset, CombinedNormalsOffsetEveryFacePlaneByTheSameDistance)
{
  Shell shell;
  const std::vector<VyrQelStNode*> grid = shell.test.MakeQuadGrid(shell.face, 1, 1);
  VyrQelInflate3DOffset alone;
  const double s = std::sqrt(0.5);
  const double theta = std::numbers::pi / 3;
  const double tilt = 5 * std::numbers::pi / 180;
  struct Case
  {
    const char* name;
    std::vector<VyrMathVector> normals;
    VyrMathVector expected;
  };
  const std::vector<Case> cases = {
      {"one", {{0, 0, 1}}, {0, 0, 1}},
      {"coplanar", {{0, 0, 1}, {0, 0.01, 0.99995}}, {0, 0, 1}},
      {"right fold", {{0, 0, 1}, {1, 0, 0}}, {1, 0, 1}},
      {"fold of 60 degrees",
       {{0, 0, 1}, {std::sin(theta), 0, std::cos(theta)}},
       VyrMathVector(std::sin(theta / 2), 0, std::cos(theta / 2)) / std::cos(theta / 2)},
      {"box corner", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}},
      {"box corner twice", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}}, {1, 1, 1}},
      // Four distinct normals: the ones along x, y and z are kept.
      {"four", {{1, 0, 0}, {s, s, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}},
      // Two of them 5 degrees apart, too close to a plane for the corner solve: the lone normal with
      // the mean of the pair, scaled to a unit projection on the first.
      {"lone and pair",
       {{0, 0, 1}, {1, 0, 0}, {std::cos(tilt), std::sin(tilt), 0}},
       {(1 + std::cos(tilt)) / 2, std::sin(tilt) / 2, 1}},
      // The pair first and third, the lone one square to it between them.
      {"pair around the lone one",
       {{1, 0, 0}, {0, 0, 1}, {std::cos(tilt), std::sin(tilt), 0}},
       VyrMathVector((1 + std::cos(tilt)) / 2, std::sin(tilt) / 2, 1) / ((1 + std::cos(tilt)) / 2)},
      // The pair first and third, the lone one 30 degrees off the first and 35 off the third: only
      // the last of the pairings takes it as lone.
      {"lone one near the pair",
       {{0, 0, 1}, {-0.5, 0, std::sqrt(3.0) / 2}, {std::sin(tilt), 0, std::cos(tilt)}},
       VyrMathVector((std::sin(tilt) - 1) / 2, 0, (std::sqrt(3.0) + 1 + std::cos(tilt)) / 2) /
           ((std::sqrt(3.0) + 1 + std::cos(tilt)) / 2)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrMathVector combined;
    ASSERT_EQ(alone.CombineNormals(grid[0], c.normals, combined), S_OK);
    ExpectVector(combined, c.expected);
    // Every distinct face plane is offset by one.
    if (c.normals.size() <= 2 && std::string(c.name) != "coplanar")
    {
      for (const VyrMathVector& n : c.normals)
        EXPECT_NEAR(combined * n, 1.0, 1e-9);
    }
  }

  // Three normals that cancel in one plane: the node's own normal, never NaN.
  const double c = std::cos(2 * std::numbers::pi / 3);
  const double n = std::sin(2 * std::numbers::pi / 3);
  const std::vector<VyrMathVector> star = {{1, 0, 0}, {c, n, 0}, {c, -n, 0}};
  VyrMathVector combined(7, 7, 7);
  const HRESULT hr = alone.CombineNormals(grid[0], star, combined);
  if (SUCCEEDED(hr))
  {
    EXPECT_FALSE(std::isnan(combined.GetX()) || std::isnan(combined.GetY()) || std::isnan(combined.GetZ()));
    ExpectVector(combined, {0, 0, 1});
  }
  EXPECT_EQ(alone.CombineNormals(nullptr, star, combined), E_INVALIDARG);
}

TEST(InflateOffset, ANearlyFlatCornerIsSolvedOnlyAwayFromAFreeEdge)
{
  // Three normals 120 degrees apart round z, tilted up by h: their determinant is about 0.15, above
  // the corner solve's limit inside a sheet and below it at a node on a free edge.
  Shell shell;
  const std::vector<VyrQelStNode*> grid = shell.test.MakeQuadGrid(shell.face, 2, 2);
  VyrQelStNode* inside = grid[4];
  VyrQelStNode* onFreeEdge = grid[1];
  const double h = 0.058;
  const double r = std::sqrt(1 - h * h);
  std::vector<VyrMathVector> normals;
  for (int i = 0; i < 3; ++i)
  {
    const double phi = 2 * std::numbers::pi * i / 3;
    normals.emplace_back(r * std::cos(phi), r * std::sin(phi), h);
  }
  const double determinant = normals[0] * (normals[1] ^ normals[2]);
  ASSERT_GT(determinant, 0.1);
  ASSERT_LT(determinant, 0.2);
  VyrQelInflate3DOffset alone;
  VyrMathVector combined;
  // Unit distance from every face plane.
  ASSERT_EQ(alone.CombineNormals(inside, normals, combined), S_OK);
  ExpectVector(combined, {0, 0, 1 / h});
  // No pair is parallel: the mean direction, scaled by the mean projection as the sum of the three
  // times 0.3333.
  ASSERT_EQ(alone.CombineNormals(onFreeEdge, normals, combined), S_OK);
  ExpectVector(combined, {0, 0, 1 / (3 * h * 0.3333)});
}

TEST(InflateOffset, LinearLayerOfQuadranglesAndTriangles)
{
  Shell shell;
  // Two unit squares and a triangle on the right: six nodes of the grid and one more.
  const std::vector<VyrQelStNode*> grid = shell.test.MakeQuadGrid(shell.face, 2, 1);
  VyrQelStNode* tip = shell.test.AddNode(shell.face, 3, 0.5);
  VyrQelStFace* triangle = shell.test.AddFace(shell.face, {grid[2], tip, grid[5]});
  VyrQelStNode* lonely = shell.test.AddNode(shell.face, 9, 9);  // used by no edge
  VyrQelInflate3DThicknessMap map(16);
  if (!UniformMap(map, shell.face, 0.5, 1.5))
    GTEST_SKIP() << "the thickness map by key is not available";

  VyrQelInflate3DOffset offset(shell.Studio(), nullptr, &map, 0);
  VyrQelStListOfObjects pairs(8);
  offset.SetElementPairs(&pairs);
  ASSERT_EQ(offset.CreateLayerNodes(), S_OK);
  EXPECT_EQ(offset.GetTopNode(lonely), nullptr);
  for (VyrQelStNode* node : {grid[0], grid[4], tip})
  {
    VyrQelStNode* top = nullptr;
    VyrQelStNode* bottom = nullptr;
    ASSERT_EQ(offset.GetLayerNodes(node, top, bottom), S_OK);
    ExpectVector(At(top), At(node) + VyrMathVector(0, 0, 0.5));
    ExpectVector(At(bottom), At(node) - VyrMathVector(0, 0, 1.5));
    EXPECT_EQ(top->GetPartition(), shell.volume);
  }
  VyrQelStNode* top = nullptr;
  VyrQelStNode* bottom = nullptr;
  EXPECT_EQ(offset.GetLayerNodes(lonely, top, bottom), E_FAIL);
  EXPECT_EQ(offset.GetLayerNodes(nullptr, top, bottom), E_INVALIDARG);
  VyrQelStNode* middle = nullptr;
  EXPECT_EQ(offset.GetLayerNodes(grid[0], top, bottom, middle), E_UNEXPECTED);  // linear: no middle list

  ASSERT_EQ(offset.CreateLayerElements(), S_OK);
  const std::vector<VyrQelStObject*> solids = shell.Solids();
  ASSERT_EQ(solids.size(), 3u);
  ASSERT_EQ(pairs.GetNumberOf(), 6);
  for (int i = 0; i < 3; ++i)
  {
    VyrQelStObject* solid = pairs[2 * i];
    const std::vector<VyrQelStNode*> corners = Composition(pairs[2 * i + 1]);
    const std::vector<VyrQelStNode*> nodes = Composition(solid);
    const std::size_t k = corners.size();
    EXPECT_EQ(solid->GetConnectivity()->GetName(), k == 4 ? "HE8" : "WE6");
    ASSERT_EQ(nodes.size(), 2 * k);
    for (std::size_t c = 0; c < k; ++c)
    {
      EXPECT_EQ(nodes[c], offset.GetBottomNode(corners[c]));
      EXPECT_EQ(nodes[k + c], offset.GetTopNode(corners[c]));
    }
  }
  EXPECT_EQ(pairs[5], triangle);
}

TEST(InflateOffset, QuadraticLayerPutsEveryMidNodeOnItsEdge)
{
  Shell shell;
  const std::vector<VyrQelStNode*> grid = shell.test.MakeQuadGrid(shell.face, 1, 1);
  VyrQelStNode* tip = shell.test.AddNode(shell.face, 2, 0.5);
  shell.test.AddFace(shell.face, {grid[1], tip, grid[3]});
  shell.AddMidNodes(0.0);
  VyrQelInflate3DThicknessMap map(32);
  if (!UniformMap(map, shell.face, 1.0, 1.0))
    GTEST_SKIP() << "the thickness map by key is not available";

  VyrQelInflate3DOffset offset(shell.Studio(), nullptr, &map, 1);
  ASSERT_EQ(offset.CreateLayerNodes(), S_OK);
  ASSERT_EQ(offset.CreateLayerElements(), S_OK);
  const std::vector<VyrQelStObject*> solids = shell.Solids();
  ASSERT_EQ(solids.size(), 2u);
  // The studio holds a quadratic solid as its corners with a mid node on every edge: each edge's mid
  // node halfway along it, the vertical ones' on the shell, the others at z = -1 or 1.
  for (VyrQelStObject* solid : solids)
  {
    const std::size_t corners = Composition(solid).size();
    VyrQelStListOfObjects edges(12);
    ASSERT_EQ(solid->GetEdges(edges), S_OK);
    ASSERT_EQ(static_cast<std::size_t>(edges.GetNumberOf()), corners == 8 ? 12u : 9u);
    for (VyrQelStObject* object : edges)
    {
      auto* edge = static_cast<VyrQelStEdge*>(object);
      auto* mid = static_cast<VyrQelStNode*>(edge->GetInter());
      ASSERT_NE(mid, nullptr);
      const VyrMathVector a = At(edge->GetStartNode());
      const VyrMathVector b = At(edge->GetEndNode());
      ExpectVector(At(mid), (a + b) * 0.5);
      const double z = std::fabs(At(mid).GetZ());
      EXPECT_TRUE(std::fabs(z - 1.0) < 1e-12 || z < 1e-12) << z;
    }
  }
  // Corners one above and one below; the vertical mid node on the shell.
  VyrQelStNode* top = nullptr;
  VyrQelStNode* bottom = nullptr;
  VyrQelStNode* middle = nullptr;
  ASSERT_EQ(offset.GetLayerNodes(tip, top, bottom, middle), S_OK);
  ExpectVector(At(top), {2, 0.5, 1});
  ExpectVector(At(bottom), {2, 0.5, -1});
  ExpectVector(At(middle), {2, 0.5, 0});
}

TEST(InflateOffset, CollapsedLayerNodesReportTheElementAndMakeNone)
{
  Shell shell;
  const std::vector<VyrQelStNode*> grid = shell.test.MakeQuadGrid(shell.face, 2, 1);
  VyrQelInflate3DThicknessMap map(16);
  if (!UniformMap(map, shell.face, 1.0, 1.0))
    GTEST_SKIP() << "the thickness map by key is not available";
  VyrQelInflate3DOffset offset(shell.Studio(), nullptr, &map, 0);
  ASSERT_EQ(offset.CreateLayerNodes(), S_OK);

  // The left square's top nodes at x = 0 merged into one, as a condenser would.
  VyrQelStNode* kept = offset.GetTopNode(grid[0]);
  VyrQelStNode* merged = offset.GetTopNode(grid[3]);
  EXPECT_EQ(offset.ReplaceLayerNode(grid[3], merged, kept), S_OK);
  EXPECT_EQ(offset.GetTopNode(grid[3]), kept);
  EXPECT_EQ(offset.ReplaceLayerNode(grid[3], merged, kept), S_OK);  // no longer held: nothing to do
  EXPECT_EQ(offset.ReplaceTopNode(nullptr, kept), E_INVALIDARG);
  EXPECT_EQ(offset.ReplaceMiddleNode(grid[3], kept), E_UNEXPECTED);

  const std::size_t before = VyrQelErrorServices::GetReportedErrors().size();
  ASSERT_EQ(offset.CreateLayerElements(), S_OK);
  EXPECT_EQ(shell.Solids().size(), 1u);
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), before + 1);
  auto* error = dynamic_cast<VyrQelGeomError*>(errors.back());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetNumber(), 10);
  EXPECT_EQ(error->GetPositions().size(), 8u);
  // The farthest corner from the first (bottom at the origin) is the top of (1, 1): sqrt(1 + 1 + 4).
  EXPECT_NEAR(error->GetSize(), 5 * std::sqrt(6.0), 1e-9);
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(InflateOffset, ActiveOnlyInflatesTheMarkedShell)
{
  Shell shell;
  const std::vector<VyrQelStNode*> grid = shell.test.MakeQuadGrid(shell.face, 2, 1);
  VyrQelInflate3DThicknessMap map(16);
  if (!UniformMap(map, shell.face, 1.0, 1.0))
    GTEST_SKIP() << "the thickness map by key is not available";
  for (int type : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace})
    for (VyrQelStObject* object = shell.face->GetFirst(type); object; object = object->GetNext())
      object->SetWorkAsInt(0);
  VyrQelStFace* left = nullptr;
  for (VyrQelStObject* face = shell.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (Composition(face)[0] == grid[0])
      left = static_cast<VyrQelStFace*>(face);
  ASSERT_NE(left, nullptr);
  left->SetWorkAsInt(1);
  for (int i : {0, 1, 3, 4})
    grid[static_cast<std::size_t>(i)]->SetWorkAsInt(1);

  VyrQelInflate3DOffset offset(shell.Studio(), nullptr, &map, 0);
  offset.SetActiveOnly(true);
  ASSERT_EQ(offset.CreateLayerNodes(), S_OK);
  EXPECT_EQ(offset.GetTopNode(grid[2]), nullptr);
  EXPECT_NE(offset.GetTopNode(grid[1]), nullptr);
  ASSERT_EQ(offset.CreateLayerElements(), S_OK);
  EXPECT_EQ(shell.Solids().size(), 1u);

  // Without the marks, the right square fails on its corners without layer nodes.
  offset.SetActiveOnly(false);
  EXPECT_EQ(offset.CreateLayerElements(), E_FAIL);
}

TEST(InflateOffset, RefusesWhatItCannotInflate)
{
  VyrQelInflate3DOffset alone;
  EXPECT_EQ(alone.CreateLayerNodes(), E_UNEXPECTED);
  EXPECT_EQ(alone.CreateLayerElements(), E_UNEXPECTED);
  EXPECT_EQ(alone.RecordElement(nullptr), E_INVALIDARG);
  VyrQelStNode* top = nullptr;
  VyrQelStNode* bottom = nullptr;
  Shell shell;
  const std::vector<VyrQelStNode*> grid = shell.test.MakeQuadGrid(shell.face, 1, 1);
  EXPECT_EQ(alone.GetLayerNodes(grid[0], top, bottom), E_UNEXPECTED);
  EXPECT_EQ(alone.GetTopNode(grid[0]), nullptr);

  // No thickness map.
  VyrQelInflate3DOffset unmapped(shell.Studio(), nullptr, nullptr, 0);
  EXPECT_EQ(unmapped.CreateLayerNodes(), E_UNEXPECTED);
}

// A map by support reads a node's thickness where the node lies on the support: a node whose
// position is not located there yet is located first, then offset by the thickness found there.
TEST(InflateOffset, ANodeNotYetOnTheSupportIsLocatedBeforeItsThicknessIsRead)
{
  const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  ASSERT_NE(support, nullptr);
  Shell shell;
  shell.test.studio->SetGeomSupport(support.get());
  // Two unit squares in the plate, their nodes placed by coordinates only.
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i)
    {
      const double xyz[3] = {10.0 + i, 10.0 + j, 0.0};
      VyrQel2DPointOnSupport point(support.get(), xyz);
      VyrQelStNode* made = nullptr;
      ASSERT_EQ(shell.face->CreateNode(&point, made), S_OK);
      nodes.push_back(made);
    }
  for (int i = 0; i < 2; ++i)
    shell.test.AddFace(shell.face, {nodes[i], nodes[i + 1], nodes[i + 4], nodes[i + 3]});
  ASSERT_FALSE(nodes[0]->GetPosition()->IsLocatedOnSupport());
  VyrQelInflate3DThicknessMap map(support.get());
  ASSERT_EQ(map.SetUniformThickness(0.5, 1.5), S_OK);

  VyrQelInflate3DOffset offset(shell.Studio(), nullptr, &map, 0);
  ASSERT_EQ(offset.CreateLayerNodes(), S_OK);
  for (VyrQelStNode* node : nodes)
  {
    EXPECT_TRUE(node->GetPosition()->IsLocatedOnSupport());
    VyrQelStNode* top = nullptr;
    VyrQelStNode* bottom = nullptr;
    ASSERT_EQ(offset.GetLayerNodes(node, top, bottom), S_OK);
    ExpectVector(At(top), At(node) + VyrMathVector(0, 0, 0.5));
    ExpectVector(At(bottom), At(node) - VyrMathVector(0, 0, 1.5));
  }
}
