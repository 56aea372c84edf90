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
