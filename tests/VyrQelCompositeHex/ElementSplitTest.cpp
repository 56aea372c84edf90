// The cut of single-layer solids into equal layers, on hand-built layers of unit hexahedra and wedges
// between z = 0 and z = 1.
#include "CompositeHexTestSolids.h"
#include "VyrMathPoint.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelCHMElemSplitter.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <array>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace
{
// A row of unit cells along x, y in [0, 1], z in [0, 1]: hexahedra, or each cell cut into two wedges.
struct Layer
{
  VyrTestPartStudio part{"layer"};
  VyrQelExtIStPartition3D* volume = nullptr;
  VyrQelStListOfObjects solids;
  std::map<std::array<int, 3>, VyrQelStNode*> nodes;

  explicit Layer(int columns, bool wedges = false)
  {
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(2);
    volume->Initialize(part.test->studio, 0, nullptr, nullptr);
    volume->Release();
    for (int c = 0; c < columns; ++c)
      if (wedges)
      {
        Make("WE6",
             {At(c, 0, 0), At(c + 1, 0, 0), At(c + 1, 1, 0), At(c, 0, 1), At(c + 1, 0, 1), At(c + 1, 1, 1)});
        Make("WE6", {At(c, 0, 0), At(c + 1, 1, 0), At(c, 1, 0), At(c, 0, 1), At(c + 1, 1, 1), At(c, 1, 1)});
      }
      else
        Make("HE8", {At(c, 0, 0), At(c + 1, 0, 0), At(c + 1, 1, 0), At(c, 1, 0), At(c, 0, 1), At(c + 1, 0, 1),
                     At(c + 1, 1, 1), At(c, 1, 1)});
  }
  VyrQelStNode* At(int x, int y, int z)
  {
    VyrQelStNode*& node = nodes[{x, y, z}];
    if (!node)
      node = part.test->AddNode(volume, x, y, z);
    return node;
  }
  void Make(const char* connectivity, std::vector<VyrQelStNode*> corners)
  {
    VyrQelStObject* element = nullptr;
    ASSERT_EQ(volume->CreateObject(VyrQelConnectivityServices::GetConnectivity(connectivity),
                                   static_cast<int>(corners.size()), corners.data(), element, 1),
              S_OK);
    solids.Add(element);
  }
  // A mid-side node at the middle of every edge (but `except`).
  void MakeQuadratic(const VyrQelStEdge* except = nullptr)
  {
    std::vector<VyrQelStEdge*> edges;
    for (VyrQelStObject* edge = volume->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      if (edge != except)
        edges.push_back(static_cast<VyrQelStEdge*>(edge));
    for (VyrQelStEdge* edge : edges)
    {
      const VyrMathPoint middle =
          VyrMathPoint::Middle(Position(edge->GetStartNode()), Position(edge->GetEndNode()));
      VyrQel3DPointOnSupport point(middle.Data());
      VyrQelStIntNode* mid = nullptr;
      ASSERT_EQ(volume->CreateIntNode(edge, &point, mid), S_OK);
    }
  }
  VyrQelStudioOfMesh* Studio() { return static_cast<VyrQelStudioOfMesh*>(part.test->studio); }
  int NodeCount() const { return volume->GetNumberOf(VyrQelStTypeNode); }
};

// The z of a solid's corners, lowest and highest.
std::pair<double, double> Span(const VyrQelStObject* solid)
{
  VyrQelStListOfObjects corners(8);
  solid->GetComposition(corners);
  double low = 1e300;
  double high = -1e300;
  for (const VyrQelStObject* corner : corners)
  {
    low = std::min(low, Position(corner).GetZ());
    high = std::max(high, Position(corner).GetZ());
  }
  return {low, high};
}
}  // namespace

// Stacks of neighbours share the nodes on their common edges, each layer is a third of the height and
// sound, and every new node sits at a third of its edge.
TEST(ElementSplit, NeighboursShareTheirLayerNodes)
{
  struct Case
  {
    const char* name;
    int columns;
    bool wedges;
    int layers;
    int created;  // new nodes: the edges across the thickness times n - 1
  };
  const Case cases[] = {
      {"one hexahedron in two", 1, false, 2, 4},
      {"two hexahedra in three", 2, false, 3, 12},
      {"four wedges in three", 2, true, 3, 12},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Layer layer(c.columns, c.wedges);
    const int before = layer.NodeCount();
    VyrQelCHMElemSplitter splitter(layer.Studio(), nullptr, 0);
    ASSERT_EQ(splitter.Split(layer.solids, c.layers), S_OK);
    const VyrQelStListOfObjects& made = splitter.GetCreatedElements();
    ASSERT_EQ(made.GetNumberOf(), c.layers * layer.solids.GetNumberOf());
    EXPECT_EQ(layer.NodeCount() - before, c.created);
    for (const VyrQelStObject* solid : made)
    {
      EXPECT_TRUE(IsSoundSolid(solid));
      const auto [low, high] = Span(solid);
      EXPECT_NEAR(high - low, 1.0 / c.layers, 1e-12);
      EXPECT_NEAR(low * c.layers, std::round(low * c.layers), 1e-9);
    }
    EXPECT_TRUE(NoTwoNodesAtOnePlace(layer.volume));
  }
}

// An edge across the thickness made from the top down is walked backwards: the first layer still
// starts on the first face.
TEST(ElementSplit, AnEdgeStoredTopDownIsWalkedBackwards)
{
  Layer layer(0);
  VyrQelStNode* top = layer.At(0, 0, 1);
  VyrQelStNode* bottom = layer.At(0, 0, 0);
  VyrQelStNode* ends[2] = {top, bottom};
  VyrQelStEdge* reversed = nullptr;
  ASSERT_EQ(layer.volume->CreateEdge(2, ends, reversed), S_OK);
  layer.Make("HE8", {bottom, layer.At(1, 0, 0), layer.At(1, 1, 0), layer.At(0, 1, 0), top, layer.At(1, 0, 1),
                     layer.At(1, 1, 1), layer.At(0, 1, 1)});
  VyrQelCHMElemSplitter splitter(layer.Studio(), nullptr, 0);
  ASSERT_EQ(splitter.Split(layer.solids, 4), S_OK);
  for (int k = 0; k < 4; ++k)
  {
    SCOPED_TRACE(k);
    const VyrQelStObject* solid = splitter.GetCreatedElements()[k];
    EXPECT_TRUE(IsSoundSolid(solid));
    EXPECT_NEAR(Span(solid).first, 0.25 * k, 1e-12);
  }
}

// Quadratic solids give quadratic layers whose every mid-side node is at the middle of its edge; an
// element with one linear edge is cut linearly.
TEST(ElementSplit, QuadraticSolidsKeepMidSideNodesAtTheirEdgesMiddles)
{
  for (const bool wedges : {false, true})
  {
    SCOPED_TRACE(wedges ? "wedges" : "hexahedra");
    Layer layer(2, wedges);
    layer.MakeQuadratic();
    VyrQelCHMElemSplitter splitter(layer.Studio(), nullptr, 1);
    ASSERT_EQ(splitter.Split(layer.solids, 2), S_OK);
    const VyrQelStListOfObjects& made = splitter.GetCreatedElements();
    ASSERT_EQ(made.GetNumberOf(), 2 * layer.solids.GetNumberOf());
    for (const VyrQelStObject* solid : made)
    {
      EXPECT_TRUE(IsSoundSolid(solid));
      VyrQelStListOfObjects edges(12);
      ASSERT_EQ(solid->GetEdges(edges), S_OK);
      ASSERT_EQ(edges.GetNumberOf(), wedges ? 9 : 12);
      for (const VyrQelStObject* object : edges)
      {
        const auto* edge = static_cast<const VyrQelStEdge*>(object);
        ASSERT_NE(edge->GetInter(), nullptr);
        const VyrMathPoint middle =
            VyrMathPoint::Middle(Position(edge->GetStartNode()), Position(edge->GetEndNode()));
        EXPECT_LT(Position(edge->GetInter()).DistanceTo(middle), 1e-12);
      }
    }
  }

  Layer linear(1);
  linear.MakeQuadratic(static_cast<VyrQelStEdge*>(linear.volume->GetFirst(VyrQelStTypeEdge)));
  VyrQelCHMElemSplitter splitter(linear.Studio(), nullptr, 1);
  ASSERT_EQ(splitter.Split(linear.solids, 2), S_OK);
  for (const VyrQelStObject* solid : splitter.GetCreatedElements())
  {
    VyrQelStListOfObjects edges(12);
    ASSERT_EQ(solid->GetEdges(edges), S_OK);
    int quadratic = 0;
    for (const VyrQelStObject* edge : edges)
      quadratic += edge->GetInter() ? 1 : 0;
    EXPECT_LT(quadratic, edges.GetNumberOf());
  }
}

// A neighbour made upside down (its first face on top) shares a lateral face with a hexahedron made
// the right way up: both stacks are sound and every mid-side node sits at the middle of its edge.
TEST(ElementSplit, AnUpsideDownNeighbourReadsTheSharedFaceFromItsOwnSide)
{
  Layer layer(1);
  layer.Make("HE8", {layer.At(1, 0, 1), layer.At(1, 1, 1), layer.At(2, 1, 1), layer.At(2, 0, 1),
                     layer.At(1, 0, 0), layer.At(1, 1, 0), layer.At(2, 1, 0), layer.At(2, 0, 0)});
  layer.MakeQuadratic();
  VyrQelCHMElemSplitter splitter(layer.Studio(), nullptr, 1);
  ASSERT_EQ(splitter.Split(layer.solids, 3), S_OK);
  ASSERT_EQ(splitter.GetCreatedElements().GetNumberOf(), 6);
  for (const VyrQelStObject* solid : splitter.GetCreatedElements())
  {
    EXPECT_TRUE(IsSoundSolid(solid));
    VyrQelStListOfObjects edges(12);
    ASSERT_EQ(solid->GetEdges(edges), S_OK);
    for (const VyrQelStObject* object : edges)
    {
      const auto* edge = static_cast<const VyrQelStEdge*>(object);
      ASSERT_NE(edge->GetInter(), nullptr);
      const VyrMathPoint middle =
          VyrMathPoint::Middle(Position(edge->GetStartNode()), Position(edge->GetEndNode()));
      EXPECT_LT(Position(edge->GetInter()).DistanceTo(middle), 1e-12);
    }
  }
}

// Refusals: fewer than two layers, a solid that is neither hexahedron nor wedge, and a layer count
// whose stores would pass what can be held, refused before anything is made.
TEST(ElementSplit, RefusesWhatItCannotCut)
{
  Layer layer(1);
  const int nodes = layer.NodeCount();
  VyrQelCHMElemSplitter splitter(layer.Studio(), nullptr, 0);
  EXPECT_EQ(splitter.Split(layer.solids, 1), E_FAIL);
  EXPECT_EQ(splitter.Split(layer.solids, INT_MAX / 2), E_OUTOFMEMORY);
  EXPECT_EQ(layer.NodeCount(), nodes);
  EXPECT_EQ(splitter.GetCreatedElements().GetNumberOf(), 0);

  VyrQelStObject* tetrahedron = nullptr;
  std::vector<VyrQelStNode*> corners = {layer.At(3, 0, 0), layer.At(4, 0, 0), layer.At(3, 1, 0),
                                        layer.At(3, 0, 1)};
  ASSERT_EQ(layer.volume->CreateObject(VyrQelConnectivityServices::GetConnectivity("TE4"), 4, corners.data(),
                                       tetrahedron, 1),
            S_OK);
  VyrQelStListOfObjects mixed;
  mixed.Add(tetrahedron);
  EXPECT_EQ(VyrQelCHMElemSplitter(layer.Studio(), nullptr, 0).Split(mixed, 2), E_FAIL);
}

namespace
{
// A flat shell of quadrangles and two triangles inflated once into a layer from z = -1 to z = 1.
struct InflatedShell
{
  VyrTestStudio test{new VyrQelStudioOfMesh(), new VyrQelStModifNotification()};
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelExtIStPartition3D* volume = nullptr;
  int shellNodes = 0;
  VyrQelStListOfObjects solids;

  explicit InflatedShell(bool quadratic)
  {
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(2);
    VyrIQelStPartition* fathers[1] = {face};
    int orientations[1] = {1};
    volume->Initialize(test.studio, 1, fathers, orientations);
    volume->Release();
    const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 3, 2);
    VyrQelStNode* right = test.AddNode(face, 4, 0);
    VyrQelStNode* corner = test.AddNode(face, 4, 1);
    test.AddFace(face, {grid[3], right, corner});
    test.AddFace(face, {grid[3], corner, grid[7]});
    shellNodes = face->GetNumberOf(VyrQelStTypeNode);
    if (quadratic)
    {
      std::vector<VyrQelStEdge*> edges;
      for (VyrQelStObject* edge = face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edges.push_back(static_cast<VyrQelStEdge*>(edge));
      for (VyrQelStEdge* edge : edges)
      {
        const VyrMathPoint middle =
            VyrMathPoint::Middle(Position(edge->GetStartNode()), Position(edge->GetEndNode()));
        VyrQel3DPointOnSupport point(middle.Data());
        VyrQelStIntNode* mid = nullptr;
        EXPECT_EQ(face->CreateIntNode(edge, &point, mid), S_OK);
      }
    }
    VyrQelInflate3DThicknessMap map(64);
    for (int type : {VyrQelStTypeNode, VyrQelStTypeIntNode})
      for (VyrQelStObject* node = face->GetFirst(type); node; node = node->GetNext())
        EXPECT_EQ(map.SetThicknessOfNode(node, 1.0, 1.0), S_OK);
    VyrQelInflate3DOffset offset(Studio(), nullptr, &map, quadratic ? 1 : 0);
    EXPECT_EQ(offset.CreateLayerNodes(), S_OK);
    EXPECT_EQ(offset.CreateLayerElements(), S_OK);
    for (VyrQelStObject* solid = volume->GetFirst(VyrQelStTypeRegion); solid; solid = solid->GetNext())
      solids.Add(solid);
  }
  VyrQelStudioOfMesh* Studio() { return static_cast<VyrQelStudioOfMesh*>(test.studio); }
};
}  // namespace

// The shell inflated once and cut in four: four times the solids, five times the shell's nodes (the
// neighbours share every new node), node planes at z = -1 + k / 2; quadratic, every mid-side node at
// the middle of its edge.
TEST(ElementSplit, AnInflatedShellCutInFourHasFiveTimesItsNodes)
{
  for (const bool quadratic : {false, true})
  {
    SCOPED_TRACE(quadratic ? "quadratic" : "linear");
    InflatedShell shell(quadratic);
    ASSERT_EQ(shell.solids.GetNumberOf(), 8);
    VyrQelCHMElemSplitter splitter(shell.Studio(), nullptr, quadratic ? 2 : 1);
    ASSERT_EQ(splitter.Split(shell.solids, 4), S_OK);
    const VyrQelStListOfObjects& made = splitter.GetCreatedElements();
    ASSERT_EQ(made.GetNumberOf(), 4 * 8);
    EXPECT_EQ(shell.volume->GetNumberOf(VyrQelStTypeNode), 5 * shell.shellNodes);
    std::set<long> planes;
    for (VyrQelStObject* node = shell.volume->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      const double level = (Position(node).GetZ() + 1.0) * 2.0;
      EXPECT_NEAR(level, std::round(level), 1e-12);
      planes.insert(std::lround(level));
    }
    EXPECT_EQ(planes, (std::set<long>{0, 1, 2, 3, 4}));
    double volume = 0.0;
    for (const VyrQelStObject* solid : made)
    {
      EXPECT_TRUE(IsSoundSolid(solid));
      volume += VolumeOf(solid);
      if (!quadratic)
        continue;
      VyrQelStListOfObjects edges(12);
      ASSERT_EQ(solid->GetEdges(edges), S_OK);
      for (const VyrQelStObject* object : edges)
      {
        const auto* edge = static_cast<const VyrQelStEdge*>(object);
        ASSERT_NE(edge->GetInter(), nullptr);
        const VyrMathPoint middle =
            VyrMathPoint::Middle(Position(edge->GetStartNode()), Position(edge->GetEndNode()));
        EXPECT_LT(Position(edge->GetInter()).DistanceTo(middle), 1e-12);
      }
    }
    EXPECT_NEAR(volume, 7.0 * 2.0, 1e-9);
  }
}
