// Filling a hole between two boundaries: an annular gap between a square frame and a square island
// in z = 0 is closed by a bridge of two triangles and the fill of the loop it makes.
#include "GeometryFixtures.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleEdge.h"
#include "VyrSupportValidator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GeometryFixtures;

namespace
{
// The frame [0, 4]² less [1, 3]² (face 0, nodes 0-7) and the island [1.5, 2.5]² (face 1, nodes
// 8-11), all facing +z; the gap between them is an annulus of area 3.
struct Annulus
{
  HandMadeSupport support;
  VyrQelTessFace* frame = nullptr;
  VyrQelTessFace* island = nullptr;
  Annulus()
  {
    HandFace outer =
      MakeFace(&support, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}},
               {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}});
    HandFace inner = MakeFace(&support, {{1.5, 1.5, 0}, {2.5, 1.5, 0}, {2.5, 2.5, 0}, {1.5, 2.5, 0}},
                              {{0, 1, 2}, {0, 2, 3}});
    for (int k = 0; k < 4; ++k)
      inner.face->GetNodes()[k].number = 8 + k;
    support.Adopt(outer);
    support.Adopt(inner);
    support.Ready(12, 10, 12);
    frame = support.Face(0);
    island = support.Face(1);
    frame->ComputeBox();
    island->ComputeBox();
  }
};

// Twice the area of a triangle in z = 0, positive when it faces +z.
double DoubleArea(const VyrQelTessTriangle& triangle)
{
  double n[3];
  triangle.GetNormal(n);
  return n[2];
}

// Every side of every triangle of the support is shared by exactly two triangles (both ways round
// the ring) except the frame's four outer sides.
void ExpectWatertight(HandMadeSupport& support)
{
  int free = 0;
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  for (int f = 0; f < count; ++f)
    for (int t = 0; faces[f] && t < faces[f]->GetNumberOfTriangles(); ++t)
    {
      VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
      EXPECT_GT(DoubleArea(triangle), 1e-9) << f << " " << t;
      for (int side = 0; side < 3; ++side)
      {
        int code = -1;
        VyrQelTessTriangle* across = triangle.GetNextAnEdgeInAdjacency(side, &code);
        if (!across)
        {
          ++free;
          continue;
        }
        ASSERT_GE(code, 0);
        ASSERT_LE(code, 2);
        EXPECT_EQ(across->GetNextAnEdgeInAdjacency(code), &triangle);
        EXPECT_EQ(across->nodes[code]->number, triangle.nodes[(side + 1) % 3]->number);
        EXPECT_EQ(across->nodes[(code + 1) % 3]->number, triangle.nodes[side]->number);
      }
    }
  EXPECT_EQ(free, 4);
  ExpectSupportSound(support);
}
}  // namespace

TEST(FillEntries, TheGapBetweenTwoBoundariesIsFilledWatertight)
{
  Annulus annulus;
  // The frame's inner side from (3, 1) to (1, 1) and the island's side from (1.5, 1.5) to (2.5, 1.5).
  VyrQelTessTriangleEdge first{&annulus.frame->GetTriangles()[1], 1};
  VyrQelTessTriangleEdge second{&annulus.island->GetTriangles()[0], 0};
  VyrQelTessFace* filling = nullptr;
  ASSERT_EQ(annulus.support.FillHoleBetweenBoundaries(first, second, filling, 2), 0);
  ASSERT_NE(filling, nullptr);
  EXPECT_FALSE(filling->HasCadFace());
  // The first face got its bridge back out.
  EXPECT_EQ(annulus.frame->GetNumberOfTriangles(), 8);
  double area = 0.0;
  int bridge = 0;
  for (int t = 0; t < filling->GetNumberOfTriangles(); ++t)
  {
    area += 0.5 * DoubleArea(filling->GetTriangles()[t]);
    bridge += filling->GetTriangles()[t].mark == static_cast<int>(VyrQelTessTriangleMark::HoleFill);
  }
  EXPECT_NEAR(area, 3.0, 1e-6);
  EXPECT_GE(bridge, 2);
  EXPECT_EQ(annulus.support.GetNbTriangles(), 10 + filling->GetNumberOfTriangles());
  EXPECT_NEAR(Area(annulus.support), 16.0, 1e-5);
  ExpectWatertight(annulus.support);
}

TEST(FillEntries, BadSidesBetweenBoundariesAreRefused)
{
  Annulus annulus;
  VyrQelTessTriangle* t = annulus.frame->GetTriangles();
  VyrQelTessFace* filling = annulus.frame;
  const VyrQelTessTriangleEdge cases[][2] = {
    {{nullptr, 1}, {&annulus.island->GetTriangles()[0], 0}},
    {{&t[1], 3}, {&annulus.island->GetTriangles()[0], 0}},
    {{&t[1], 1}, {nullptr, 0}},
    {{&t[1], 1}, {&annulus.island->GetTriangles()[0], -1}},
  };
  for (const auto& pair : cases)
  {
    VyrQelTessTriangleEdge first = pair[0];
    VyrQelTessTriangleEdge second = pair[1];
    EXPECT_EQ(annulus.support.FillHoleBetweenBoundaries(first, second, filling, 2), 1);
    EXPECT_EQ(filling, nullptr);
  }
  EXPECT_EQ(annulus.frame->GetNumberOfTriangles(), 8);
  EXPECT_EQ(annulus.support.GetNbTriangles(), 10);
}

TEST(FillEntries, TwoCornersBridgeTheGapAndTheRestIsZipped)
{
  Annulus annulus;
  // Points on the frame's inner side y = 1 and on the island's side y = 1.5; corners 0 and 2.
  const double points[] = {2.0, 1.0, 0.0, 2.0, 1.2, 0.0, 2.0, 1.5, 0.0};
  int corners[2] = {0, 2};
  VyrQelTessFace* filling = annulus.support.FillHole(3, points, corners);
  ASSERT_NE(filling, nullptr);
  // The bridge stays in the frame's face, the rest is in the new face.
  EXPECT_EQ(annulus.frame->GetNumberOfTriangles(), 10);
  double bridge = 0.0;
  for (int t = 8; t < 10; ++t)
  {
    EXPECT_EQ(annulus.frame->GetTriangles()[t].mark, static_cast<int>(VyrQelTessTriangleMark::HoleFill));
    bridge += 0.5 * DoubleArea(annulus.frame->GetTriangles()[t]);
  }
  EXPECT_NEAR(bridge, 0.75, 1e-6);
  EXPECT_NEAR(Area(annulus.support), 16.0, 1e-5);
  ExpectWatertight(annulus.support);
  // The bridge holds nodes of the island's face: when that face makes room, they follow.
  annulus.island->Grow(10, 0);
  const VyrQelTessNode* islandNodes = annulus.island->GetNodes();
  for (int t = 8; t < 10; ++t)
    for (const VyrQelTessNode* node : annulus.frame->GetTriangles()[t].nodes)
    {
      const bool inFrame = node >= annulus.frame->GetNodes() && node < annulus.frame->GetNodes() + 8;
      const bool inIsland = node >= islandNodes && node < islandNodes + annulus.island->GetNumberOfNodes();
      EXPECT_TRUE(inFrame || inIsland);
    }
  ExpectWatertight(annulus.support);

  // A corner beyond the points, or a corner off the boundary, gives no face.
  Annulus other;
  int outside[2] = {0, 3};
  EXPECT_EQ(other.support.FillHole(3, points, outside), nullptr);
  const double inland[] = {2.0, 1.0, 0.0, 0.5, 0.25, 0.0};
  int both[2] = {0, 1};
  EXPECT_EQ(other.support.FillHole(2, inland, both), nullptr);
  EXPECT_EQ(other.frame->GetNumberOfTriangles(), 8);
}

TEST(FillEntries, GrowingATessFaceKeepsItsRingsAndMovesOnlyWhatIsFull)
{
  Annulus annulus;
  VyrQelTessFace* frame = annulus.frame;
  VyrQelTessNode* nodes = frame->GetNodes();
  frame->Grow(0, 3);
  EXPECT_EQ(frame->GetNodes(), nodes);  // only the triangles moved
  VyrQelTessTriangle* triangles = frame->GetTriangles();
  for (int k = 0; k < 3; ++k)
    EXPECT_NE(frame->AddTriangle(), nullptr);
  EXPECT_EQ(frame->AddTriangle(), nullptr);
  for (int k = 0; k < 3; ++k)
    frame->DeleteTriangle(8);
  frame->Grow(0, 3);
  EXPECT_EQ(frame->GetTriangles(), triangles);  // room enough: nothing moved
  frame->Grow(2, 0);
  EXPECT_NE(frame->GetNodes(), nodes);
  EXPECT_EQ(frame->GetNumberOfNodes(), 8);
  for (int t = 0; t < 8; ++t)
    for (const VyrQelTessNode* node : frame->GetTriangles()[t].nodes)
      EXPECT_TRUE(node >= frame->GetNodes() && node < frame->GetNodes() + 8);
  int freeSides = 0;
  for (int t = 0; t < 8; ++t)
    for (int side = 0; side < 3; ++side)
    {
      int code = -1;
      VyrQelTessTriangle* across = frame->GetTriangles()[t].GetNextAnEdgeInAdjacency(side, &code);
      if (!across)
        ++freeSides;
      else
        EXPECT_EQ(across->GetNextAnEdgeInAdjacency(code), &frame->GetTriangles()[t]);
    }
  EXPECT_EQ(freeSides, 8);
}
