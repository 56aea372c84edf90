// The guide measures of the technique base on real solids: circles through points and fitted to
// edges, the break test at a vertex, the distances between guide ends, and a guide traced up a box.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
// A technique whose computations do nothing: the guide measures are those of the base.
class Technique : public VyrQelMsbMeshableVol
{
public:
  Technique(VyrQelTopManager* manager, VyrQelTopRegion* region, double meshSize)
    : VyrQelMsbMeshableVol(manager, region, 0, 0, 0, meshSize)
  {
  }
  HRESULT Compute(VyrQelHashPTab*) override { return S_OK; }
  HRESULT Compute() override { return S_OK; }
};

VyrMathPoint At(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// The vertex of the box at the given corner.
VyrQelTopVertex* VertexAt(VyrTestRegionTopology& solid, const VyrMathPoint& point)
{
  for (VyrQelTopEdge* edge : solid.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    for (VyrQelTopVertex* vertex : {a, b})
      if (vertex && At(vertex).DistanceTo(point) < 1e-6)
        return vertex;
  }
  return nullptr;
}

VyrQelTopEdge* EdgeBetween(VyrTestRegionTopology& solid, const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  for (VyrQelTopEdge* edge : solid.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if ((a == first && b == second) || (a == second && b == first))
      return edge;
  }
  return nullptr;
}
}  // namespace

TEST(MeshableVolGuides, TheCircleThroughThreePointsHasTheirCentreAndAlignedPointsHaveNone)
{
  Technique technique(nullptr, nullptr, 1.0);
  // Points of a circle of radius 5 about (1, 2, 3) in a tilted plane.
  const VyrMathPoint centre(1.0, 2.0, 3.0);
  const VyrMathVector u = VyrMathVector(1.0, 1.0, 0.0).Normalized();
  const VyrMathVector w = VyrMathVector(-1.0, 1.0, 2.0).Normalized();
  const auto onCircle = [&](double angle) { return centre + u * (5.0 * std::cos(angle)) + w * (5.0 * std::sin(angle)); };
  VyrMathPoint found;
  double radius = 0.0;
  ASSERT_EQ(technique.GetCircleThroughPoints(onCircle(0.1), onCircle(1.7), onCircle(4.0), found, radius), S_OK);
  EXPECT_NEAR(radius, 5.0, 1e-9);
  EXPECT_NEAR(found.DistanceTo(centre), 0.0, 1e-9);
  // A right angle at the second point puts the centre halfway between the others.
  ASSERT_EQ(technique.GetCircleThroughPoints(VyrMathPoint(0, 0, 0), VyrMathPoint(4, 0, 0), VyrMathPoint(4, 3, 0),
                                             found, radius),
            S_OK);
  EXPECT_NEAR(radius, 2.5, 1e-12);

  struct Degenerate
  {
    const char* name;
    VyrMathPoint a, b, c;
  };
  for (const Degenerate& points : {Degenerate{"aligned", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
                                   Degenerate{"coincident", {2, 0, 0}, {2, 0, 0}, {5, 1, 0}}})
  {
    SCOPED_TRACE(points.name);
    EXPECT_EQ(technique.GetCircleThroughPoints(points.a, points.b, points.c, found, radius), E_FAIL);
  }
}

TEST(MeshableVolGuides, AStraightEdgeFitsTheLargeRadiusAndAnArcItsOwnCircle)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  Technique technique(&box.Manager(), box.Region(), 5.0);
  for (VyrQelTopEdge* edge : box.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    for (VyrQelTopVertex* vertex : {a, b})
    {
      VyrMathPoint centre;
      double radius = 0.0;
      VyrMathVector tangent;
      ASSERT_EQ(technique.FitEdgeCircleAtVertex(edge, vertex, centre, radius, tangent), S_OK);
      EXPECT_EQ(radius, 1e6);
      // The tangent points from the vertex into the edge.
      const VyrQelTopVertex* other = vertex == a ? b : a;
      EXPECT_NEAR(tangent.Normalized() * (At(other) - At(vertex)).Normalized(), 1.0, 1e-9);
    }
  }

  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(20.0, 10.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  Technique round(&cylinder.Manager(), cylinder.Region(), 5.0);
  int arcs = 0;
  for (VyrQelTopEdge* edge : cylinder.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if (!a || std::fabs(At(a).DistanceTo(At(b)) - edge->GetLength(0)) < 1e-6)
      continue;  // a straight seam
    ++arcs;
    VyrMathPoint centre;
    double radius = 0.0;
    VyrMathVector tangent;
    ASSERT_EQ(round.FitEdgeCircleAtVertex(edge, a, centre, radius, tangent), S_OK);
    EXPECT_NEAR(radius, 20.0, 1e-6);
    EXPECT_NEAR(std::hypot(centre.GetX(), centre.GetY()), 0.0, 1e-6);
    EXPECT_NEAR(centre.GetZ(), At(a).GetZ(), 1e-6);
  }
  EXPECT_GE(arcs, 2);
}

TEST(MeshableVolGuides, ACornerBreaksAGuideAndACollinearVertexDoesNot)
{
  // A box with an extra vertex in the middle of one bottom side.
  VyrTestRegionTopology block{VyrBodyBuilder::Prism({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 4.0)};
  ASSERT_EQ(block.built, S_OK);
  Technique technique(&block.Manager(), block.Region(), 2.0);

  VyrQelTopVertex* middle = VertexAt(block, VyrMathPoint(5, 0, 0));
  VyrQelTopVertex* left = VertexAt(block, VyrMathPoint(0, 0, 0));
  VyrQelTopVertex* right = VertexAt(block, VyrMathPoint(10, 0, 0));
  VyrQelTopVertex* back = VertexAt(block, VyrMathPoint(0, 10, 0));
  ASSERT_TRUE(middle && left && right && back);

  VyrQelListOfTopologicalObject straight;
  straight.Append(EdgeBetween(block, left, middle));
  straight.Append(EdgeBetween(block, middle, right));
  EXPECT_FALSE(technique.IsGuideBreakVertex(middle, straight));

  VyrQelListOfTopologicalObject corner;
  corner.Append(EdgeBetween(block, left, middle));
  corner.Append(EdgeBetween(block, left, back));
  EXPECT_TRUE(technique.IsGuideBreakVertex(left, corner));

  VyrQelListOfTopologicalObject single;
  single.Append(EdgeBetween(block, left, middle));
  EXPECT_FALSE(technique.IsGuideBreakVertex(left, single));
}

TEST(MeshableVolGuides, GuideEndsAreComparedAtBothEnds)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  Technique technique(&box.Manager(), box.Region(), 5.0);
  VyrQelTopVertex* a0 = VertexAt(box, VyrMathPoint(0, 0, 0));
  VyrQelTopVertex* a1 = VertexAt(box, VyrMathPoint(0, 0, 30));
  VyrQelTopVertex* b0 = VertexAt(box, VyrMathPoint(10, 0, 0));
  VyrQelTopVertex* b1 = VertexAt(box, VyrMathPoint(10, 0, 30));
  VyrQelTopVertex* c0 = VertexAt(box, VyrMathPoint(0, 20, 30));
  ASSERT_TRUE(a0 && a1 && b0 && b1 && c0);
  VyrQelTopWire first(EdgeBetween(box, a0, a1), 2, 1);
  VyrQelTopWire second(EdgeBetween(box, b0, b1), 2, 1);
  // Two parallel guides 10 apart: both measures are the square of their gap.
  EXPECT_NEAR(technique.GetGuideEndDistanceMin(&first, &second, a0, b0), 100.0, 1e-9);
  EXPECT_NEAR(technique.GetGuideEndDistanceMax(&first, &second, a0, b0), 100.0, 1e-9);
  // Crossed ends: each end faces the other guide's far end, across the diagonal.
  EXPECT_NEAR(technique.GetGuideEndDistanceMin(&first, &second, a0, b1), 1000.0, 1e-9);
  EXPECT_NEAR(technique.GetGuideEndDistanceMax(&first, &second, a0, b1), 1000.0, 1e-9);
  // Two guides meeting at a1: their given ends lie across the box, their other ends coincide.
  VyrQelTopWire top(EdgeBetween(box, a1, c0), 2, 1);
  EXPECT_NEAR(technique.GetGuideEndDistanceMax(&first, &top, a0, c0), 1300.0, 1e-9);
  EXPECT_NEAR(technique.GetGuideEndDistanceMin(&first, &top, a0, c0), 0.0, 1e-9);
  EXPECT_EQ(technique.GetGuideEndDistanceMax(nullptr, &second, a0, b0), 0.0);
  EXPECT_EQ(technique.GetGuideEndDistanceMin(&first, &second, a0, nullptr), 0.0);

  // Every box edge has two uses and the regions around the ends agree: the guides are manifold.
  EXPECT_TRUE(technique.IsManifoldGuide(&first));
  EXPECT_TRUE(technique.IsManifoldGuide(nullptr));
}

// Waits for the volume analysis' material angles (GetMaterialAngle of the analysis base).
TEST(MeshableVolGuides, DISABLED_AGuideRunsUpAVerticalEdgeOfABoxFromTheBottomToTheTop)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  Technique technique(&box.Manager(), box.Region(), 5.0);
  VyrQelMsbSweepVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  // Bottom edges and vertices are the source, the top the target, the vertical edges laterals.
  for (VyrQelTopEdge* edge : box.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    const double za = At(a).GetZ();
    const double zb = At(b).GetZ();
    const auto mark = [](double z) { return z < 1e-9 ? 1 : 2; };
    edge->SetWorkAsInt(std::fabs(za - zb) > 1e-9 ? 3 : mark(za));
    a->SetWorkAsInt(mark(za));
    b->SetWorkAsInt(mark(zb));
  }
  VyrQelTopDomain* front = nullptr;
  for (VyrQelTopDomain* domain : box.Domains())
  {
    VyrMathBox bounds;
    domain->Get3DBoundingBox(bounds, 0.0);
    if (std::fabs(bounds.GetHigh().GetY()) < 1e-6)
      front = domain;
  }
  ASSERT_NE(front, nullptr);
  VyrQelMsbSideDomain lateral(box.Region());
  ASSERT_EQ(lateral.AddFace(front), S_OK);
  VyrQelArrayOfPtr guides;
  VyrQelMapPtrToPtr vertexMap;
  VyrQelTopVertex* start = VertexAt(box, VyrMathPoint(0, 0, 0));
  ASSERT_EQ(technique.TraceGuide(&analysis, &lateral, guides, nullptr, start, 0, vertexMap), S_OK);
  ASSERT_EQ(guides.Size(), 1);
  auto* guide = static_cast<VyrQelTopWire*>(guides[1]);
  EXPECT_EQ(guide->GetNbEdge(), 1);
  EXPECT_NEAR(guide->GetLength(), 30.0, 1e-6);
  void* mapped = nullptr;
  EXPECT_GE(vertexMap.Lookup(start, mapped), 0);
  EXPECT_EQ(mapped, guide);
  double angle = 0.0;
  unsigned char marked = 1;
  technique.GetWireMaxMaterialAngle(&analysis, guide, angle, marked);
  EXPECT_NEAR(angle, std::numbers::pi / 2.0, 1e-9);
  EXPECT_EQ(marked, 0);
  delete guide;
}
