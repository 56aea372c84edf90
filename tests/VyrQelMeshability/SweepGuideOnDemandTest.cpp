#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

// A prism whose base has a corner on a straight edge: the lateral wall along that edge is two flat
// faces, one side of the sweep, split by an edge that runs up from the extra source vertex. A guide
// made on demand starts only at a vertex that two lateral sides hold: each true corner gets one, up
// its wall edge to the target, and the extra vertex, inside a single side, gets none.
TEST(SweepGuideOnDemand, OnlyAVertexHeldByTwoLateralSidesGetsAGuide)
{
  VyrTestRegionTopology prism{VyrBodyBuilder::Prism(
    std::vector<std::array<double, 3>>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}}, 3.0)};
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbSweepVol sweep(&prism.Manager(), prism.Region(), 0, 0, 1, 1.0);
  ASSERT_EQ(sweep.Compute(), S_OK);
  ASSERT_TRUE(sweep.GetSourceSide() && sweep.GetSourceSide()->GetExteriorEdges());
  int corners = 0;
  int inside = 0;
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*sweep.GetSourceSide()->GetExteriorEdges()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    double xyz[3] = {0.0, 0.0, 0.0};
    start->GetPointOnSupport()->GetGlobalCoordinates(xyz);
    const std::unique_ptr<VyrQelTopWire> guide(sweep.BuildGuideFromVertex(start));
    if (std::fabs(xyz[0] - 5.0) < 1e-9)
    {
      ++inside;
      EXPECT_FALSE(guide);
      continue;
    }
    ++corners;
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->GetNbEdge(), 1);
    EXPECT_NEAR(guide->GetLengthUseGeom(), 3.0, 1e-9);
  }
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(inside, 1);
}
