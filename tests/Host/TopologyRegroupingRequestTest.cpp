// The last pass of the regrouping of domains on a topology that a whole request built: the straight
// cuts that tie a filled plane hole to the sides of the part go where the side runs on nearly
// straight; one that ends on a corner of the side, or is constrained, stays.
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

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// The line that the cuts from the hole to the sides follow: x = 20 or y = 10.
enum class Along
{
  Vertical,
  Horizontal
};

// The edges between two faces on that line, lowest (or leftmost) first.
std::vector<VyrQelTopEdge*> Cuts(VyrQelTopManager& manager, Along along)
{
  const int across = along == Along::Vertical ? 0 : 1;
  const double at = along == Along::Vertical ? 20.0 : 10.0;
  std::vector<std::pair<double, VyrQelTopEdge*>> found;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end || start == end || edge->GetNumberOfEdgeUse() != 2)
      continue;
    double a[3];
    double b[3];
    start->GetCurrentCoor(a);
    end->GetCurrentCoor(b);
    // Straight along the line: the half circles of a round hole end on it too.
    const double chord = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    if (std::fabs(a[across] - at) < 1e-6 && std::fabs(b[across] - at) < 1e-6 &&
        std::fabs(chord - edge->GetLengthOnTess()) < 1e-6)
      found.emplace_back(std::min(a[1 - across], b[1 - across]), edge);
  }
  std::sort(found.begin(), found.end());
  std::vector<VyrQelTopEdge*> cuts;
  for (const auto& [height, edge] : found)
    cuts.push_back(edge);
  return cuts;
}

// Builds the part's topology as a request does, activates its two cuts again, constrains the first
// one when asked, and runs the regrouping once more without any grouping of its own (a curvature
// ratio of 1 groups nothing), so that only its passes on holes and cracks can act. active tells,
// in the order of Cuts, which cuts are left active.
void RegroupWithActiveCuts(VyrBody_var body, Along along, bool constrainFirst, std::vector<bool>& active)
{
  active.clear();
  VyrTestHostPart part(body, "halved");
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

  std::vector<VyrQelTopEdge*> cuts = Cuts(manager, along);
  ASSERT_EQ(cuts.size(), 2u);
  for (VyrQelTopEdge* cut : cuts)
  {
    if (!cut->IsActive())
    {
      ASSERT_EQ(modifier->ActivateEdge(cut, 0), S_OK);
    }
  }
  cuts = Cuts(manager, along);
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
  for (VyrQelTopEdge* cut : cuts)
    active.push_back(cut->IsActive() != 0);
  mesher->Remove();
  mesher->Release();
}

// A 40 by 20 plate in two faces on either side of x = 20, around an octagonal hole about (20, 10);
// the bottom side turns at (20, y) by the angle whose tangent is -y / 20 on each side.
VyrBody_var PlateAroundAHole(double y)
{
  const std::vector<std::vector<std::array<double, 3>>> faces = {
      {{0, 0, 0}, {20, y, 0}, {20, 6, 0}, {17, 7, 0}, {16, 10, 0}, {17, 13, 0}, {20, 14, 0}, {20, 20, 0},
       {0, 20, 0}},
      {{20, y, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 14, 0}, {23, 13, 0}, {24, 10, 0}, {23, 7, 0},
       {20, 6, 0}}};
  return VyrBodyBuilder::PolygonSheets(faces);
}
}  // namespace

TEST(TopologyRegrouping, TheCutsOfAFilledHoleGoWhereTheSidesRunOnStraight)
{
  // The round hole's cuts end on the middles of the plate's straight left and right sides.
  std::vector<bool> active;
  RegroupWithActiveCuts(VyrBodyBuilder::HalvedRectangleWithHole(40.0, 20.0, 4.0), Along::Horizontal, false,
                        active);
  EXPECT_EQ(active, std::vector<bool>({false, false}));

  // The host's angle between curves is 10 degrees: a side that turns by 2 degrees runs on, one
  // that turns by 20 makes a corner that the cut must keep. The top side is straight.
  const double degree = std::numbers::pi / 180.0;
  for (const auto& [turn, kept] : {std::pair{2.0, false}, std::pair{20.0, true}})
  {
    SCOPED_TRACE(turn);
    RegroupWithActiveCuts(PlateAroundAHole(-20.0 * std::tan(0.5 * turn * degree)), Along::Vertical, false,
                          active);
    EXPECT_EQ(active, std::vector<bool>({kept, false}));
  }
}

TEST(TopologyRegrouping, AConstrainedCutOfAFilledHoleStays)
{
  std::vector<bool> active;
  RegroupWithActiveCuts(VyrBodyBuilder::HalvedRectangleWithHole(40.0, 20.0, 4.0), Along::Horizontal, true,
                        active);
  EXPECT_EQ(active, std::vector<bool>({true, false}));
}
