// The last pass of the regrouping of domains on a topology that a whole request built: the straight
// cuts that tie a filled plane hole to the sides of the part go where the side runs on nearly
// straight; one that ends on a corner of the side, or is constrained, stays.
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelExtITopology.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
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
#include <functional>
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
// in the order of Cuts, which cuts are left active. beforeRegrouping, when given, runs on the
// manager just before that last regrouping.
void RegroupWithActiveCuts(VyrBody_var body, Along along, bool constrainFirst, std::vector<bool>& active,
                           const std::function<void(VyrQelTopManager&)>& beforeRegrouping = {})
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
  if (beforeRegrouping)
    beforeRegrouping(manager);
  EXPECT_EQ(topology->RegroupDomains(), S_OK);
  ExpectTopologySound(manager);
  for (VyrQelTopEdge* cut : cuts)
    active.push_back(cut->IsActive() != 0);
  mesher->Remove();
  mesher->Release();
}

// A 40 by 20 plate in two faces on either side of x = 20, around an octagonal hole about (20, 10);
// the bottom side turns at (20, y) by the angle whose tangent is -y / 20 on each side. The right
// face rises by `slope` along x from x = 20, so that it folds against the left one along the cuts.
VyrBody_var PlateAroundAHole(double y, double slope = 0.0)
{
  const auto right = [slope](double x, double yy) { return std::array<double, 3>{x, yy, slope * (x - 20.0)}; };
  const std::vector<std::vector<std::array<double, 3>>> faces = {
      {{0, 0, 0}, {20, y, 0}, {20, 6, 0}, {17, 7, 0}, {16, 10, 0}, {17, 13, 0}, {20, 14, 0}, {20, 20, 0},
       {0, 20, 0}},
      {right(20, y), right(40, 0), right(40, 20), right(20, 20), right(20, 14), right(23, 13), right(24, 10),
       right(23, 7), right(20, 6)}};
  return VyrBodyBuilder::PolygonSheets(faces);
}

// Sets the support's sag (a length) and makes every hole test its flatness again.
void SetSagAndForgetFlatness(VyrQelTopManager& manager, double sag)
{
  manager.GetTessSupport()->SetSag2(sag * sag);
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (VyrQelTopFaceContour* contour = face->GetFirstContour())
      if (VyrQelTop2DHoleProperties* properties = contour->Get2DHoleProperties())
        properties->RemoveStatus(VyrQelTop2DHoleProperties::HoleStatusPlaneContour |
                                 VyrQelTop2DHoleProperties::HoleStatusNotPlaneContour);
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

TEST(TopologyRegrouping, AFilledHoleIsFlatWithinFiveTimesTheRootOfTheSag)
{
  // The fold along the cuts lifts the hole's far corner (24, 10) by 4 slope: its rim leaves its
  // mean plane by between half the slope and four times it, about 1e-4. A sag of 8e-7 allows
  // 5 x sqrt(8e-7) = 4.5e-3, flat enough; a sag of 1e-12 allows 5e-6, too little. (Five times the
  // sag itself, 4e-6, would refuse both.)
  constexpr double kSlope = 1e-4;
  for (const auto& [sag, kept] : {std::pair{8e-7, false}, std::pair{1e-12, true}})
  {
    SCOPED_TRACE(sag);
    std::vector<bool> active;
    RegroupWithActiveCuts(PlateAroundAHole(0.0, kSlope), Along::Vertical, false, active,
                          [sag](VyrQelTopManager& manager) { SetSagAndForgetFlatness(manager, sag); });
    EXPECT_EQ(active, std::vector<bool>({kept, kept}));
  }
}
