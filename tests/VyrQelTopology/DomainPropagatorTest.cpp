// Propagation of domains across shared edges: within an angle between the faces and, unless the
// propagation is free, across tangent edges only and into domains curved less than the limit.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainPropagator.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgePropagator.h"
#include "VyrQelTopVertex.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The number of domains propagated from each domain of the topology, in increasing order.
std::vector<int> PropagatedCounts(VyrQelTopManager& manager, unsigned char freePropagation, double limit)
{
  std::vector<int> counts;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    VyrQelTopDomainPropagator propagator(domain, freePropagation, limit);
    VyrQelListOfTopologicalObject domains;
    EXPECT_EQ(propagator.GetListOfDomains(domains), S_OK);
    EXPECT_EQ(domains.Size() > 0 ? domains.GetFastAt(0) : nullptr, domain);
    counts.push_back(domains.Size());
  }
  std::sort(counts.begin(), counts.end());
  return counts;
}
}  // namespace

TEST(DomainPropagator, CrossesTangentEdgesIntoDomainsCurvedLessThanTheLimit)
{
  // Two flat legs joined tangentially by a bend of radius 5 (curvature 0.2).
  VyrTestBuiltTopology bracket(VyrTestBodies::LBracket(), 5.0);
  ASSERT_EQ(bracket.built, S_OK);
  ASSERT_EQ(bracket.Active(VyrQelTopologicalDimension::Domain), 3);
  // Above the bend's curvature everything is reached from anywhere.
  EXPECT_EQ(PropagatedCounts(bracket.Manager(), 0, 0.5), (std::vector<int>{3, 3, 3}));
  // Below it a leg stays alone, while the bend reaches both flat legs.
  EXPECT_EQ(PropagatedCounts(bracket.Manager(), 0, 0.1), (std::vector<int>{1, 1, 3}));
  // Free propagation does not look at the curvature.
  EXPECT_EQ(PropagatedCounts(bracket.Manager(), 1, 0.1), (std::vector<int>{3, 3, 3}));
  bracket.algorithms.Remove();
}

TEST(DomainPropagator, FreePropagationCrossesFoldsBelowTheAngleLimitOnly)
{
  VyrTestBuiltTopology box(VyrTestBodies::Box(), 5.0);
  ASSERT_EQ(box.built, S_OK);
  ASSERT_EQ(box.Active(VyrQelTopologicalDimension::Domain), 6);
  // The box's edges fold by a right angle (1.5708 rad).
  EXPECT_EQ(PropagatedCounts(box.Manager(), 1, 1.6), std::vector<int>(6, 6));
  EXPECT_EQ(PropagatedCounts(box.Manager(), 1, 1.5), std::vector<int>(6, 1));
  // Without free propagation a fold is no tangent crossing.
  EXPECT_EQ(PropagatedCounts(box.Manager(), 0, 1.6), std::vector<int>(6, 1));
  box.algorithms.Remove();

  VyrQelTopDomainPropagator none(nullptr, 1, 1.0);
  VyrQelListOfTopologicalObject domains;
  EXPECT_EQ(none.GetListOfDomains(domains), E_INVALIDARG);
  EXPECT_EQ(domains.Size(), 0);
}

// The border of three squares side by side, 60 by 30, chained from its free edge (0, 0)-(20, 0):
// along the bottom within a small angle, round the whole border with a wide angle or none, and not
// at all when only inactive edges may follow a free start.
TEST(EdgePropagator, ChainsTheFreeBorderWithinTheAngleAndTheMask)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  auto at = [](const VyrQelTopVertex* vertex, double x, double y) {
    double p[3];
    vertex->GetCurrentCoor(p);
    return std::hypot(p[0] - x, p[1] - y) < 1e-6;
  };
  VyrQelTopEdge* start = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge && !start; edge = edge->GetNext())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (edge->IsActive() && a && b && ((at(a, 0, 0) && at(b, 20, 0)) || (at(a, 20, 0) && at(b, 0, 0))))
      start = edge;
  }
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->IsFree());

  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  const struct
  {
    const char* what;
    unsigned char useAngle;
    double angle;
    int mask;
    int edges;
    bool bottomOnly;
  } cases[] = {
      {"straight on along the bottom", 1, 10.0 * kDegree, VyrQelTopEdgePropagator::FreeEdges, 3, true},
      {"round the corners", 1, 100.0 * kDegree, VyrQelTopEdgePropagator::FreeEdges, 8, false},
      {"no angle", 0, 0.0, VyrQelTopEdgePropagator::FreeEdges | VyrQelTopEdgePropagator::InactiveEdges, 8,
       false},
      {"inactive edges only", 1, 100.0 * kDegree, VyrQelTopEdgePropagator::InactiveEdges, 1, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrQelTopEdgePropagator propagator(start, c.useAngle, c.angle, c.mask);
    VyrQelListOfTopologicalObject edges;
    ASSERT_EQ(propagator.GetListOfEdges(edges), S_OK);
    ASSERT_EQ(edges.Size(), c.edges);
    EXPECT_EQ(edges.GetAt(0), start);
    for (VyrQelTopologicalObject* object : edges)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      EXPECT_TRUE(edge->IsFree());
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      double pa[3];
      double pb[3];
      a->GetCurrentCoor(pa);
      b->GetCurrentCoor(pb);
      if (c.bottomOnly)
      {
        EXPECT_NEAR(pa[1], 0.0, 1e-6);
        EXPECT_NEAR(pb[1], 0.0, 1e-6);
      }
    }
    edges.RemoveDuplicate();
    EXPECT_EQ(edges.Size(), c.edges);
  }
}
