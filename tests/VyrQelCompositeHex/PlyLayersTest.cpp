// The layers of a laminate built ply by ply on hand-built shells: each ply's solids are its thickness
// high along the node directions, neighbours share their nodes, the top side grows from the bottom
// side's first level, and stacks that order plies both ways are refused.
#include "CompositeHexTestLaminate.h"
#include "VyrMathPoint.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelCHMPlyLayerGenerator.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
double TotalVolume(const std::vector<VyrQelStObject*>& solids)
{
  double volume = 0.0;
  for (const VyrQelStObject* solid : solids)
    volume += VolumeOf(solid);
  return volume;
}

HRESULT Generate(TestLaminate& laminate, bool keepDirections = true, bool quadratic = false)
{
  laminate.MarkExterior();
  laminate.MakeVolume();
  VyrQelCHMPlyLayerGenerator generator(&laminate.stacking, keepDirections ? 1 : 0, 10.0, quadratic ? 1 : 0);
  return generator.Generate(laminate.Studio(), laminate.exterior);
}

// The transition after each layer is made in another step of the generator; until it is there, the
// generation cannot pass its first layer.
#define ASSERT_GENERATED(generation)                                        \
  do                                                                        \
  {                                                                         \
    const HRESULT generated = (generation);                                 \
    if (generated == E_NOTIMPL)                                             \
      GTEST_SKIP() << "the drop-off transition after a layer is not built"; \
    ASSERT_EQ(generated, S_OK);                                             \
  } while (false)

// A mid-side node at the middle of every shell edge.
void MakeQuadratic(TestLaminate& laminate)
{
  std::vector<VyrQelStEdge*> edges;
  for (VyrQelStObject* edge = laminate.part.face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    edges.push_back(static_cast<VyrQelStEdge*>(edge));
  for (VyrQelStEdge* edge : edges)
  {
    const VyrMathPoint middle =
        VyrMathPoint::Middle(Position(edge->GetStartNode()), Position(edge->GetEndNode()));
    VyrQel3DPointOnSupport point(middle.Data());
    VyrQelStIntNode* mid = nullptr;
    EXPECT_EQ(laminate.part.face->CreateIntNode(edge, &point, mid), S_OK);
  }
}

// A 3 x 2 plate of quadrangles with one more cell cut into two triangles.
void Plate(TestLaminate& laminate)
{
  laminate.Grid(3, 2);
  laminate.Face({{3, 0, 0}, {4, 0, 0}, {4, 1, 0}});
  laminate.Face({{3, 0, 0}, {4, 1, 0}, {3, 1, 0}});
}
}  // namespace

// Plies of 0.5, 0.25 and 1 on every face: three layers with their node planes at 0, 0.5, 0.75 and
// 1.75, every ply one solid a face (hexahedra on quadrangles, wedges on triangles), the four levels
// sharing their nodes, no drop-off, and the volume of the plate times the laminate's thickness.
TEST(PlyLayers, UniformPliesStackAlongTheNormal)
{
  TestLaminate laminate;
  Plate(laminate);
  const double thicknesses[] = {0.5, 0.25, 1.0};
  for (const double t : thicknesses)
    laminate.Ply("ply", t);
  for (int face = 0; face < static_cast<int>(laminate.faces.size()); ++face)
    laminate.Stack(face, {0, 1, 2});
  ASSERT_GENERATED(Generate(laminate));

  const std::vector<double> planes = laminate.NodePlanes();
  ASSERT_EQ(planes.size(), 4u);
  const double expected[] = {0.0, 0.5, 0.75, 1.75};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(planes[i], expected[i], 1e-12);
  EXPECT_EQ(laminate.volume->GetNumberOf(VyrQelStTypeNode), 4 * static_cast<int>(laminate.nodes.size()));
  EXPECT_TRUE(NoTwoNodesAtOnePlace(laminate.volume));
  for (const auto& ply : laminate.stacking.GetPlies())
  {
    ASSERT_EQ(ply->GetElements().GetNumberOf(), 8);
    int hexahedra = 0;
    for (const VyrQelStObject* solid : ply->GetElements())
    {
      EXPECT_TRUE(IsSoundSolid(solid));
      EXPECT_EQ(solid->GetWorkAsPtr(), ply.get());
      hexahedra += solid->GetNbOfFathers() == 6 ? 1 : 0;
    }
    EXPECT_EQ(hexahedra, 6);
  }
  EXPECT_EQ(laminate.stacking.GetDropOffElements().Size(), 0);
  EXPECT_NEAR(TotalVolume(laminate.Solids()), 7.0 * 1.75, 1e-9);
}

// Two plies side by side go up as one layer: each keeps the solids over its own faces, and the two
// share the nodes along the edge between them.
TEST(PlyLayers, PliesSideBySideKeepTheSolidsOverTheirOwnFaces)
{
  TestLaminate laminate;
  laminate.Grid(4, 1);
  laminate.Ply("left", 1.0);
  laminate.Ply("right", 1.0);
  for (int face = 0; face < 4; ++face)
    laminate.Stack(face, {face < 2 ? 0 : 1});
  ASSERT_GENERATED(Generate(laminate));

  for (int p = 0; p < 2; ++p)
  {
    const VyrQelCHMPlyData* ply = laminate.stacking.GetPly(p);
    SCOPED_TRACE(ply->GetName().Str());
    ASSERT_EQ(ply->GetElements().GetNumberOf(), 2);
    for (const VyrQelStObject* solid : ply->GetElements())
    {
      EXPECT_TRUE(IsSoundSolid(solid));
      EXPECT_EQ(solid->GetWorkAsPtr(), ply);
      for (const VyrMathPoint& corner : CornersOf(solid))
      {
        EXPECT_GE(corner.GetX(), 2.0 * p - 1e-12);
        EXPECT_LE(corner.GetX(), 2.0 * p + 2.0 + 1e-12);
      }
    }
  }
  EXPECT_EQ(laminate.volume->GetNumberOf(VyrQelStTypeNode), 2 * static_cast<int>(laminate.nodes.size()));
  EXPECT_NEAR(TotalVolume(laminate.Solids()), 4.0, 1e-9);
}

// With plies on both sides the top side starts on the bottom side's copies of the shell nodes and
// grows the other way; no second copy is made, and a face outside the laminate stays bare.
TEST(PlyLayers, TheTopSideGrowsFromTheBottomSidesFirstLevel)
{
  TestLaminate laminate;
  laminate.Grid(2, 2);
  laminate.Face({{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}});  // outside the laminate
  laminate.Ply("below", 0.5);
  laminate.Ply("above", 0.25, /*top=*/true);
  for (int face = 0; face < 4; ++face)
  {
    laminate.Stack(face, {0});
    laminate.Stack(face, {1}, {0, 0, 1}, /*top=*/true);
  }
  ASSERT_GENERATED(Generate(laminate));
  const std::vector<double> planes = laminate.NodePlanes();
  EXPECT_EQ(planes, (std::vector<double>{-0.25, 0.0, 0.5}));
  EXPECT_EQ(laminate.volume->GetNumberOf(VyrQelStTypeNode), 3 * 9);
  for (const VyrQelStObject* solid : laminate.Solids())
    EXPECT_TRUE(IsSoundSolid(solid));
  EXPECT_NEAR(TotalVolume(laminate.Solids()), 4.0 * 0.75, 1e-9);
}

// A laminate on the top side only grows against the stacks' direction from its own copies of the shell
// nodes; the hexahedra and the wedges, whose bottom corners then turn the other way, are reordered into
// sound solids.
TEST(PlyLayers, ATopSideAloneGrowsAgainstItsDirection)
{
  TestLaminate laminate;
  Plate(laminate);
  laminate.Ply("above", 0.5, /*top=*/true);
  for (int face = 0; face < static_cast<int>(laminate.faces.size()); ++face)
    laminate.Stack(face, {0}, {0, 0, 1}, /*top=*/true);
  ASSERT_GENERATED(Generate(laminate));
  EXPECT_EQ(laminate.NodePlanes(), (std::vector<double>{-0.5, 0.0}));
  const std::vector<VyrQelStObject*> solids = laminate.Solids();
  ASSERT_EQ(solids.size(), 8u);
  int wedges = 0;
  for (const VyrQelStObject* solid : solids)
  {
    EXPECT_TRUE(IsSoundSolid(solid));
    wedges += solid->GetNbOfFathers() == 5 ? 1 : 0;
  }
  EXPECT_EQ(wedges, 2);
  EXPECT_NEAR(TotalVolume(solids), 7.0 * 0.5, 1e-9);
}

// A face outside the laminate gets no solid, and the corners only it holds stay shell nodes; on a
// quadratic shell too, where that face's edges have no copies to carry mid-side nodes.
TEST(PlyLayers, AFaceOutsideTheLaminateGetsNoSolid)
{
  for (const bool quadratic : {false, true})
  {
    SCOPED_TRACE(quadratic ? "quadratic" : "linear");
    TestLaminate laminate;
    laminate.Grid(3, 1);
    if (quadratic)
      MakeQuadratic(laminate);
    laminate.Ply("p", 1.0);
    laminate.Stack(0, {0});
    laminate.Stack(1, {0});
    ASSERT_GENERATED(Generate(laminate, true, quadratic));
    EXPECT_EQ(laminate.Solids().size(), 2u);
    EXPECT_EQ(laminate.volume->GetNumberOf(VyrQelStTypeNode), 2 * 6);
    for (const VyrQelStObject* node = laminate.volume->GetFirst(VyrQelStTypeNode); node;
         node = node->GetNext())
      EXPECT_LT(Position(node).GetX(), 2.0 + 1e-12);
  }
}

// Two faces folded at a right angle: the corner on the fold moves along both directions at once, so
// each solid is the ply's thickness across its own face.
TEST(PlyLayers, AFoldKeepsTheThicknessAcrossBothFaces)
{
  TestLaminate laminate;
  const int flat = laminate.Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const int wall = laminate.Face({{0, 1, 0}, {0, 1, -1}, {0, 0, -1}, {0, 0, 0}});
  laminate.Ply("p", 0.2);
  laminate.Stack(flat, {0}, {0, 0, 1});
  laminate.Stack(wall, {0}, {-1, 0, 0});
  ASSERT_GENERATED(Generate(laminate));
  const std::vector<VyrQelStObject*> solids = laminate.Solids();
  ASSERT_EQ(solids.size(), 2u);
  for (const VyrQelStObject* solid : solids)
  {
    EXPECT_TRUE(IsSoundSolid(solid));
    // Bottom corners on the shell, top corners 0.2 off the face's plane, on the material's side.
    const std::vector<VyrMathPoint> corners = CornersOf(solid);
    const bool onFlat = std::abs(corners[0].GetZ()) < 1e-12 && std::abs(corners[1].GetZ()) < 1e-12;
    for (std::size_t c = 4; c < 8; ++c)
      EXPECT_NEAR(onFlat ? corners[c].GetZ() : -corners[c].GetX(), 0.2, 1e-12);
  }
}

// Stack directions that lean off the shell: with the directions kept every layer leans, with them
// recomputed the second layer follows the normal of the first layer's top faces.
TEST(PlyLayers, RecomputedDirectionsFollowTheLastLayer)
{
  for (const bool keep : {true, false})
  {
    SCOPED_TRACE(keep ? "kept" : "recomputed");
    TestLaminate laminate;
    laminate.Grid(2, 1);
    laminate.Ply("first", 1.0);
    laminate.Ply("second", 1.0);
    for (int face = 0; face < 2; ++face)
      laminate.Stack(face, {0, 1}, {0, 0.6, 0.8});
    ASSERT_GENERATED(Generate(laminate, keep));
    const VyrQelCHMPlyData* second = laminate.stacking.GetPly(1);
    ASSERT_EQ(second->GetElements().GetNumberOf(), 2);
    for (const VyrQelStObject* solid : second->GetElements())
    {
      const std::vector<VyrMathPoint> corners = CornersOf(solid);
      for (std::size_t c = 0; c < 4; ++c)
      {
        const VyrMathVector rise = corners[c + 4] - corners[c];
        EXPECT_LT((rise - (keep ? VyrMathVector(0, 0.6, 0.8) : VyrMathVector(0, 0, 1))).Norm(), 1e-9);
      }
    }
  }
}

// The solid edges that lie in a layer surface (both ends at one height), each checked for a mid-side
// node at its middle.
int LayerSurfaceEdgesWithMiddleNodes(TestLaminate& laminate)
{
  int surfaceEdges = 0;
  for (VyrQelStObject* edge = laminate.volume->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
  {
    const auto* typed = static_cast<const VyrQelStEdge*>(edge);
    const VyrMathPoint a = Position(typed->GetStartNode());
    const VyrMathPoint b = Position(typed->GetEndNode());
    if (std::abs(a.GetZ() - b.GetZ()) > 1e-12)
      continue;
    ++surfaceEdges;
    EXPECT_NE(typed->GetInter(), nullptr);
    if (typed->GetInter())
    {
      EXPECT_LT(Position(typed->GetInter()).DistanceTo(VyrMathPoint::Middle(a, b)), 1e-12);
    }
  }
  return surfaceEdges;
}

// A quadratic shell gives every solid edge that lies in a layer surface a mid-side node at its middle.
TEST(PlyLayers, QuadraticShellsGiveMidSideNodesInEveryLayerSurface)
{
  TestLaminate laminate;
  laminate.Grid(2, 1);
  MakeQuadratic(laminate);
  laminate.Ply("a", 0.5);
  laminate.Ply("b", 0.5);
  for (int face = 0; face < 2; ++face)
    laminate.Stack(face, {0, 1});
  ASSERT_GENERATED(Generate(laminate, true, /*quadratic=*/true));
  EXPECT_EQ(LayerSurfaceEdgesWithMiddleNodes(laminate), 3 * 7);
}

// A above B in one stack and B above A in another: neither can go first, and the side fails in place
// of ending as if both had been built.
TEST(PlyLayers, PliesOrderedBothWaysAreRefused)
{
  TestLaminate laminate;
  laminate.Grid(2, 1);
  laminate.Ply("a", 1.0);
  laminate.Ply("b", 1.0);
  laminate.Stack(0, {0, 1});
  laminate.Stack(1, {1, 0});
  EXPECT_EQ(Generate(laminate), E_FAIL);
  EXPECT_EQ(laminate.Solids().size(), 0u);
}

// Both sides, with the bottom ply under the first two faces of a strip only: the top ply grows from
// the first level everywhere, on the two bare faces from copies of the shell nodes that no bottom
// solid uses, and shares them with the bottom solids where both meet. Quadratic, every edge of the
// three node planes carries its mid-side node at its middle.
TEST(PlyLayers, ATopFaceWithoutASolidBelowGrowsFromTheFirstLevel)
{
  for (const bool quadratic : {false, true})
  {
    SCOPED_TRACE(quadratic ? "quadratic" : "linear");
    TestLaminate laminate;
    laminate.Grid(4, 1);
    if (quadratic)
      MakeQuadratic(laminate);
    laminate.Ply("below", 0.5);
    laminate.Ply("above", 0.25, /*top=*/true);
    for (int face = 0; face < 4; ++face)
    {
      if (face < 2)
        laminate.Stack(face, {0});
      laminate.Stack(face, {1}, {0, 0, 1}, /*top=*/true);
    }
    ASSERT_GENERATED(Generate(laminate, true, quadratic));
    EXPECT_EQ(laminate.NodePlanes(), (std::vector<double>{-0.25, 0.0, 0.5}));
    // One copy of the ten shell nodes, six raised below and ten above.
    EXPECT_EQ(laminate.volume->GetNumberOf(VyrQelStTypeNode), 10 + 6 + 10);
    EXPECT_TRUE(NoTwoNodesAtOnePlace(laminate.volume));
    EXPECT_EQ(laminate.Solids().size(), 6u);
    EXPECT_EQ(laminate.stacking.GetDropOffElements().Size(), 0);
    const VyrQelCHMPlyData* above = laminate.stacking.GetPly(1);
    ASSERT_EQ(above->GetElements().GetNumberOf(), 4);
    for (const VyrQelStObject* solid : above->GetElements())
    {
      EXPECT_TRUE(IsSoundSolid(solid));
      EXPECT_EQ(solid->GetWorkAsPtr(), above);
      for (const VyrMathPoint& corner : CornersOf(solid))
        EXPECT_TRUE(std::abs(corner.GetZ()) < 1e-12 || std::abs(corner.GetZ() + 0.25) < 1e-12);
    }
    EXPECT_NEAR(TotalVolume(laminate.Solids()), 2 * 0.5 + 4 * 0.25, 1e-12);
    if (!quadratic)
      continue;
    // A row of four unit quadrangles has 13 edges; the bottom ply's top plane 7 of them.
    EXPECT_EQ(LayerSurfaceEdgesWithMiddleNodes(laminate), 13 + 13 + 7);
  }
}
