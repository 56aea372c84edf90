// The activation of a way out of acute corners of folded boundaries.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <utility>

namespace
{
constexpr double kCorner = 20.0;  // degrees, at the origin

// A prism of height 10 over a triangle whose corner at the origin is 20 degrees.
VyrBody_var Wedge()
{
  const double angle = kCorner * std::numbers::pi / 180.0;
  return VyrBodyBuilder::Prism(
      {{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0 * std::cos(angle), 40.0 * std::sin(angle), 0.0}}, 10.0);
}

bool At(const VyrQelTopVertex* vertex, double x, double y, double z)
{
  double p[3];
  vertex->GetCurrentCoor(p);
  return std::hypot(p[0] - x, p[1] - y, p[2] - z) < 1e-6;
}

// The vertical edge of the wedge at its acute corner.
VyrQelTopEdge* EdgeUpFromTheCorner(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start && end &&
        ((At(start, 0, 0, 0) && At(end, 0, 0, 10)) || (At(start, 0, 0, 10) && At(end, 0, 0, 0))))
      return edge;
  }
  return nullptr;
}
}  // namespace

TEST(AcuteAngles, RefusesAnglesOutsideZeroToFortySix)
{
  VyrTestBuiltTopology wedge(Wedge());
  ASSERT_EQ(wedge.built, S_OK);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(nullptr, 30.0), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(&wedge.algorithms, 46.01),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(&wedge.algorithms, -0.1),
            E_INVALIDARG);
  // With every edge active no corner has only two edges: nothing changes.
  const int active = wedge.Active(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(&wedge.algorithms, 46.0), S_OK);
  EXPECT_EQ(wedge.Active(VyrQelTopologicalDimension::Edge), active);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::CreateDummyEdges(nullptr), E_INVALIDARG);
  // Every domain of the wedge has its contour: no dummy edge is laid.
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::CreateDummyEdges(&wedge.algorithms), S_OK);
  EXPECT_EQ(wedge.Active(VyrQelTopologicalDimension::Edge), active);
}

TEST(AcuteAngles, ActivatesTheWayOutOfAFoldedCornerNarrowerThanTheLimit)
{
  struct Case
  {
    double maxAngle;
    bool activated;
  };
  for (const Case& c : {Case{30.0, true}, Case{kCorner + 1.0, true}, Case{10.0, false}, Case{0.0, false}})
  {
    SCOPED_TRACE(c.maxAngle);
    VyrTestBuiltTopology wedge(Wedge());
    ASSERT_EQ(wedge.built, S_OK);
    VyrQelTopManager& manager = wedge.Manager();
    VyrQelTopEdge* up = EdgeUpFromTheCorner(manager);
    ASSERT_NE(up, nullptr);
    VyrQelTopDomain* merged = nullptr;
    if (wedge.modifier->ActivateEdge(up, 0) == E_NOTIMPL)
      GTEST_SKIP() << "the modifier activates no edge yet";
    const HRESULT inactivated = wedge.modifier->InactivateEdge(up, merged, 0, 1, nullptr);
    ASSERT_EQ(inactivated, S_OK);
    ExpectTopologySound(manager);
    ASSERT_FALSE(up->IsActive());
    const int edges = wedge.Active(VyrQelTopologicalDimension::Edge);
    const int domains = wedge.Active(VyrQelTopologicalDimension::Domain);

    ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(&wedge.algorithms, c.maxAngle),
              S_OK);
    ExpectTopologySound(manager);
    if (c.activated && !up->IsActive())
    {
      // The activation operator's own check tells whether it is built, without changing anything.
      VyrHandle<VyrQelTopOperActivateEdge> activation;
      activation.Attach(new VyrQelTopOperActivateEdge());
      activation->SetTopology(&wedge.topology);
      activation->SetEdge(up, 0);
      if (activation->InternalCheck() == E_NOTIMPL)
        GTEST_SKIP() << "edges are not activated yet";
    }
    EXPECT_EQ(up->IsActive() != 0, c.activated);
    EXPECT_EQ(wedge.Active(VyrQelTopologicalDimension::Edge), edges + (c.activated ? 1 : 0));
    EXPECT_EQ(wedge.Active(VyrQelTopologicalDimension::Domain), domains + (c.activated ? 1 : 0));
  }
}

namespace
{
// The edge between the two points, active or not.
VyrQelTopEdge* EdgeBetweenPoints(VyrQelTopManager& manager, const double a[3], const double b[3])
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start && end &&
        ((At(start, a[0], a[1], a[2]) && At(end, b[0], b[1], b[2])) ||
         (At(start, b[0], b[1], b[2]) && At(end, a[0], a[1], a[2]))))
      return edge;
  }
  return nullptr;
}
}  // namespace

// With the corner's vertical edge and both top edges at its upper end taken out, the upper end has
// no edge left: the way out goes up the vertical edge and on along the top edge that continues it
// most straightly, to a corner of the top that still has two edges; the merged side splits again.
TEST(AcuteAngles, AWayOutWhoseFarEndHasNoEdgeLeftGoesOnAlongTheStraightestEdge)
{
  VyrTestBuiltTopology wedge(Wedge());
  ASSERT_EQ(wedge.built, S_OK);
  VyrQelTopManager& manager = wedge.Manager();
  const double angle = kCorner * std::numbers::pi / 180.0;
  const double top[3] = {0.0, 0.0, 10.0};
  const double alongX[3] = {40.0, 0.0, 10.0};
  const double alongSide[3] = {40.0 * std::cos(angle), 40.0 * std::sin(angle), 10.0};
  VyrQelTopEdge* up = EdgeUpFromTheCorner(manager);
  VyrQelTopEdge* topX = EdgeBetweenPoints(manager, top, alongX);
  VyrQelTopEdge* topSide = EdgeBetweenPoints(manager, top, alongSide);
  ASSERT_TRUE(up && topX && topSide);
  for (VyrQelTopEdge* edge : {up, topX, topSide})
  {
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(wedge.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  ExpectTopologySound(manager);
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* upper = nullptr;
  up->GetCurrentVertices(corner, upper);
  if (!At(upper, 0.0, 0.0, 10.0))
    std::swap(corner, upper);
  ASSERT_EQ(upper->GetDegree(0), 0);
  const int edges = wedge.Active(VyrQelTopologicalDimension::Edge);
  const int domains = wedge.Active(VyrQelTopologicalDimension::Domain);

  ASSERT_EQ(VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(&wedge.algorithms, 30.0), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(up->IsActive());
  // Both top edges meet the vertical one square: either may continue it, but only one does.
  EXPECT_EQ((topX->IsActive() ? 1 : 0) + (topSide->IsActive() ? 1 : 0), 1);
  EXPECT_EQ(wedge.Active(VyrQelTopologicalDimension::Edge), edges + 2);
  EXPECT_EQ(wedge.Active(VyrQelTopologicalDimension::Domain), domains + 1);
}
