// The last pass of the regrouping of domains on a topology that a whole request built: the straight
// cuts that tie a filled plane hole to the sides of the part go, a constrained one stays.
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelExtITopology.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The edges of the plate cut along y = 10 that run from its hole to its sides.
std::vector<VyrQelTopEdge*> Cuts(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopEdge*> cuts;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end || start == end)
      continue;
    double a[3];
    double b[3];
    start->GetCurrentCoor(a);
    end->GetCurrentCoor(b);
    // Straight from the hole (radius 4 about (20, 10)) to a side: 16 long, where the half circles
    // that end on the same line are 4 pi long.
    if (std::fabs(a[1] - 10.0) < 1e-6 && std::fabs(b[1] - 10.0) < 1e-6 &&
        std::fabs(edge->GetLengthOnTess() - 16.0) < 1e-6)
      cuts.push_back(edge);
  }
  return cuts;
}

// Builds the part's topology as a request does, activates its two cuts again, constrains the first
// of them when asked, and runs the regrouping once more without any grouping of its own (a curvature
// ratio of 1 groups nothing), so that only its passes on holes and cracks can act.
void RegroupWithActiveCuts(bool constrainFirst, int& activeCuts, bool& firstActive)
{
  activeCuts = -1;
  firstActive = false;
  VyrTestHostPart part(VyrBodyBuilder::HalvedRectangleWithHole(40.0, 20.0, 4.0), "halved");
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) && found);
  auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  ASSERT_EQ(mesher->Init(part.Part()), S_OK);
  ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK);
  auto* topology = dynamic_cast<VyrQelExtITopology*>(mesher->GetTopology());
  ASSERT_NE(topology, nullptr);
  VyrQelTopManager& manager = *topology->GetTopologyManager();
  VyrQelTopModifier* modifier = topology->GetTopologyManagerAlgorithms()->GetModifier();
  ASSERT_NE(modifier, nullptr);

  std::vector<VyrQelTopEdge*> cuts = Cuts(manager);
  ASSERT_EQ(cuts.size(), 2u);
  for (VyrQelTopEdge* cut : cuts)
  {
    if (!cut->IsActive())
    {
      ASSERT_EQ(modifier->ActivateEdge(cut, 0), S_OK);
    }
  }
  cuts = Cuts(manager);
  ASSERT_EQ(cuts.size(), 2u);
  for (VyrQelTopEdge* cut : cuts)
  {
    ASSERT_TRUE(cut->IsActive());
  }
  if (constrainFirst)
  {
    ASSERT_EQ(modifier->StreamConstraintState(cuts[0], 1), S_OK);
  }
  ExpectTopologySound(manager);

  manager.GetMeshSpecs()->SetCurvatureRatio(1.0);
  EXPECT_EQ(topology->RegroupDomains(), S_OK);
  ExpectTopologySound(manager);
  activeCuts = 0;
  for (VyrQelTopEdge* cut : Cuts(manager))
    activeCuts += cut->IsActive() ? 1 : 0;
  firstActive = cuts[0]->IsActive() != 0;
  mesher->Remove();
  mesher->Release();
}
}  // namespace

TEST(TopologyRegrouping, TheCutsOfAFilledHoleGoWhereTheSidesRunOnStraight)
{
  // Each cut ends on a side of the plate whose two halves meet at 180 degrees.
  int active = -1;
  bool first = true;
  RegroupWithActiveCuts(false, active, first);
  EXPECT_EQ(active, 0);
  EXPECT_FALSE(first);
}

TEST(TopologyRegrouping, AConstrainedCutOfAFilledHoleStays)
{
  int active = -1;
  bool first = false;
  RegroupWithActiveCuts(true, active, first);
  EXPECT_TRUE(first);
  EXPECT_EQ(active, 1);
}
