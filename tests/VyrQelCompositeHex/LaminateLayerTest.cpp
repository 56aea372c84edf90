// The layer of a laminate side: one layer face a shell face and one layer node a face corner, the
// layer nodes that share a shell node, and the inflation directions of faces and nodes.
#include "CompositeHexTestLaminate.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMLayerNode.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
VyrQelCHMLayerNode* NodeOn(const VyrQelCHMLayerFace& face, const VyrQelStNode* shell)
{
  for (VyrQelCHMLayerNode* node : face.GetNodes())
    if (node->GetShellNode() == shell)
      return node;
  return nullptr;
}
}  // namespace

// Four quadrangles round a node: four layer nodes stand on it, each with the three others as
// siblings; the face without a stack takes no part; the top side's faces grow against their stacks.
TEST(LaminateLayer, CornersOfOneShellNodeAreSiblings)
{
  TestLaminate laminate;
  laminate.Grid(2, 2);
  laminate.Ply("p", 1.0);
  laminate.Ply("q", 1.0, /*top=*/true);
  for (const int face : {0, 1})
    laminate.Stack(face, {0});
  laminate.Stack(2, {1}, {0, 0, 1}, /*top=*/true);
  laminate.MarkExterior();

  VyrQelCHMLayer layer;
  ASSERT_EQ(layer.Initialize(laminate.Studio(), laminate.exterior, 4), S_OK);
  ASSERT_EQ(layer.GetLayerFaces().size(), 4u);
  EXPECT_EQ(layer.GetLayerNodes().size(), 16u);
  EXPECT_FALSE(layer.GetLayerFace(laminate.faces[3])->IsStacked());
  EXPECT_TRUE(layer.GetLayerFace(laminate.faces[0])->IsStacked());

  VyrQelStNode* centre = laminate.Node({1, 1, 0});
  std::vector<VyrQelCHMLayerNode*> atCentre;
  ASSERT_EQ(layer.GetLayerNodesAtShellNode(centre, atCentre), S_OK);
  ASSERT_EQ(atCentre.size(), 4u);
  std::vector<VyrQelCHMLayerNode*> siblings;
  ASSERT_EQ(layer.GetSiblingNodes(atCentre[0], siblings), S_OK);
  EXPECT_EQ(siblings.size(), 3u);
  for (const VyrQelCHMLayerNode* sibling : siblings)
    EXPECT_NE(sibling, atCentre[0]);

  // A corner's edge neighbours are the layer nodes at the far ends of its faces' edges.
  std::vector<VyrQelCHMLayerNode*> neighbours;
  ASSERT_EQ(layer.GetEdgeNeighbourNodes(atCentre[0], neighbours), S_OK);
  EXPECT_EQ(neighbours.size(), 8u);

  ASSERT_EQ(layer.SetFaceDirections(laminate.stacking, /*top=*/true), S_OK);
  const VyrQelCHMLayerFace* topFace = layer.GetLayerFace(laminate.faces[2]);
  EXPECT_TRUE(topFace->HasStackOnSide());
  EXPECT_EQ(topFace->GetDirection(), VyrMathVector(0, 0, -1));
  EXPECT_FALSE(layer.GetLayerFace(laminate.faces[0])->HasStackOnSide());
}

// A node where two stacked faces fold at a right angle moves along the sum of their directions, so
// that a move of one keeps one from each face; a node of one face follows that face; a node whose
// faces have no stack on this side takes the shell's own normal.
TEST(LaminateLayer, NodeDirectionsKeepTheThicknessAcrossEveryFace)
{
  TestLaminate laminate;
  const int flat = laminate.Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const int wall = laminate.Face({{0, 1, 0}, {0, 1, -1}, {0, 0, -1}, {0, 0, 0}});
  const int beyond = laminate.Face({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
  laminate.Ply("p", 1.0);
  laminate.Stack(flat, {0}, {0, 0, 1});
  laminate.Stack(wall, {0}, {-1, 0, 0});
  laminate.Stack(beyond, {0}, {0, 0, 1}, /*top=*/true);
  VyrQelCHMLayer layer;
  ASSERT_EQ(layer.Initialize(laminate.Studio(), laminate.exterior, 3), S_OK);
  ASSERT_EQ(layer.SetFaceDirections(laminate.stacking, /*top=*/false), S_OK);
  ASSERT_EQ(layer.ComputeNodeDirections(), S_OK);

  const VyrQelCHMLayerFace& flatFace = *layer.GetLayerFace(laminate.faces[flat]);
  const VyrMathVector fold = NodeOn(flatFace, laminate.Node({0, 0, 0}))->GetDirection();
  EXPECT_NEAR(fold * VyrMathVector(0, 0, 1), 1.0, 1e-12);
  EXPECT_NEAR(fold * VyrMathVector(-1, 0, 0), 1.0, 1e-12);
  EXPECT_NEAR(fold.Norm(), std::numbers::sqrt2, 1e-12);
  const VyrMathVector plain = NodeOn(flatFace, laminate.Node({1, 0, 0}))->GetDirection();
  EXPECT_LT((plain - VyrMathVector(0, 0, 1)).Norm(), 1e-12);

  // The corner (2, 0) stands only on the face whose stack is on the other side.
  const VyrQelCHMLayerFace& beyondFace = *layer.GetLayerFace(laminate.faces[beyond]);
  const VyrMathVector own = NodeOn(beyondFace, laminate.Node({2, 0, 0}))->GetDirection();
  EXPECT_NEAR(std::abs(own.GetZ()), 1.0, 1e-9);
  EXPECT_NEAR(std::hypot(own.GetX(), own.GetY()), 0.0, 1e-9);
}

// Directions combine at most sixteen faces: a fan of seventeen triangles round a node is refused, on
// the first layer and on later ones.
TEST(LaminateLayer, MoreThanSixteenFacesAtANodeAreRefused)
{
  for (const int fan : {16, 17})
  {
    SCOPED_TRACE(fan);
    TestLaminate laminate;
    laminate.Ply("p", 1.0);
    for (int i = 0; i < fan; ++i)
    {
      const double a = 2.0 * std::numbers::pi * i / fan;
      const double b = 2.0 * std::numbers::pi * ((i + 1) % fan) / fan;
      // The rim points are rounded so that the faces of the fan meet on the same nodes.
      const auto rim = [](double angle) {
        return std::array<double, 3>{std::round(1e9 * std::cos(angle)) / 1e9,
                                     std::round(1e9 * std::sin(angle)) / 1e9, 0.0};
      };
      laminate.Stack(laminate.Face({{0, 0, 0}, rim(a), rim(b)}), {0});
    }
    VyrQelCHMLayer layer;
    ASSERT_EQ(layer.Initialize(laminate.Studio(), laminate.exterior, fan), S_OK);
    ASSERT_EQ(layer.SetFaceDirections(laminate.stacking, /*top=*/false), S_OK);
    EXPECT_EQ(layer.ComputeNodeDirections(), fan > 16 ? E_FAIL : S_OK);
    // So are the later layers' directions.
    std::vector<VyrQelCHMLayerFace*> faces;
    for (const auto& face : layer.GetLayerFaces())
      faces.push_back(face.get());
    EXPECT_EQ(layer.UpdateNodeDirections(faces), fan > 16 ? E_FAIL : S_OK);
  }
}

// Later layers take their directions from the current faces' normals, turned to the side the face
// grows to, and the nodes combine those of the faces built so far.
TEST(LaminateLayer, LaterLayersFollowTheNormalsOfTheirCurrentFaces)
{
  TestLaminate laminate;
  const int flat = laminate.Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // Made the other way round: its own normal points down, against its stack.
  const int sloped = laminate.Face({{1, 0, 0}, {1, 1, 0}, {2, 1, 1}, {2, 0, 1}});
  laminate.Ply("p", 1.0);
  laminate.Stack(flat, {0}, {0, 0, 1});
  laminate.Stack(sloped, {0}, {0, 0, 1});
  VyrQelCHMLayer layer;
  ASSERT_EQ(layer.Initialize(laminate.Studio(), laminate.exterior, 2), S_OK);
  ASSERT_EQ(layer.SetFaceDirections(laminate.stacking, /*top=*/false), S_OK);
  std::vector<VyrQelCHMLayerFace*> faces = {layer.GetLayerFace(laminate.faces[flat]),
                                            layer.GetLayerFace(laminate.faces[sloped])};
  ASSERT_EQ(layer.UpdateFaceDirections(faces), S_OK);
  const VyrMathVector up = VyrMathVector(-1, 0, 1) / std::numbers::sqrt2;
  EXPECT_LT((faces[0]->GetDirection() - VyrMathVector(0, 0, 1)).Norm(), 1e-12);
  EXPECT_LT((faces[1]->GetDirection() - up).Norm(), 1e-12);

  // Only the sloped face is in this layer: its corners on the fold still combine both faces, which an
  // earlier layer holds; the far corners follow the sloped face alone.
  faces[0]->SetInVirtualPly();
  ASSERT_EQ(layer.UpdateNodeDirections({faces[1]}), S_OK);
  const VyrMathVector fold = NodeOn(*faces[1], laminate.Node({1, 0, 0}))->GetDirection();
  EXPECT_NEAR(fold * VyrMathVector(0, 0, 1), 1.0, 1e-12);
  EXPECT_NEAR(fold * up, 1.0, 1e-12);
  EXPECT_LT((NodeOn(*faces[1], laminate.Node({2, 0, 1}))->GetDirection() - up).Norm(), 1e-12);
  EXPECT_TRUE(faces[1]->IsInVirtualPly());
}
