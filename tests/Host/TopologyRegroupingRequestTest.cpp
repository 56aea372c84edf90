// The last pass of the regrouping of domains on a topology that a whole request built: the straight
// cuts that tie a filled plane hole to the sides of the part go where the side runs on nearly
// straight; one that ends on a corner of the side, or is constrained, stays. And the pass on
// cracks: past a few cracked faces, their double border edges go. Without a curvature ratio or an
// angle limit, the grouping merges every domain that it may.
#include "VyrTestHostPart.h"
#include "VyrHostOptions.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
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
#include "VyrScopeExit.h"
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

// The straight edges between two faces whose ends both have coordinate `across` equal to `at`,
// lowest (or leftmost) first.
std::vector<VyrQelTopEdge*> SharedEdgesOnLine(VyrQelTopManager& manager, int across, double at)
{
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

// Opens the advanced mesher of the part and builds its support, as a request does: `mesher` is set
// as soon as it is found, so that the caller can let it go whatever fails after.
void BuildTheSupport(VyrTestHostPart& part, VyrIQelAdvancedMesher*& mesher, VyrQelExtITopology*& topology)
{
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) && found);
  mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  ASSERT_EQ(mesher->Init(part.Part()), S_OK);
  ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK);
  topology = dynamic_cast<VyrQelExtITopology*>(mesher->GetTopology());
  ASSERT_NE(topology, nullptr);
}

// Removes and releases the mesher that BuildTheSupport found, if it found one.
void LetGo(VyrIQelAdvancedMesher* mesher)
{
  if (mesher)
  {
    mesher->Remove();
    mesher->Release();
  }
}

// The edges between two faces on the line of the cuts.
std::vector<VyrQelTopEdge*> Cuts(VyrQelTopManager& manager, Along along)
{
  return along == Along::Vertical ? SharedEdgesOnLine(manager, 0, 20.0) : SharedEdgesOnLine(manager, 1, 10.0);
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
  VyrIQelAdvancedMesher* mesher = nullptr;
  VyrQelExtITopology* topology = nullptr;
  const VyrScopeExit release([&mesher] { LetGo(mesher); });
  ASSERT_NO_FATAL_FAILURE(BuildTheSupport(part, mesher, topology));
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

namespace
{
// A row of `count` squares of side 10 along x, one face each.
VyrBody_var RowOfSquares(int count)
{
  std::vector<std::vector<std::array<double, 3>>> faces;
  for (int i = 0; i < count; ++i)
  {
    const double x = 10.0 * i;
    faces.push_back({{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}});
  }
  return VyrBodyBuilder::PolygonSheets(faces);
}

// The faces of the manager ordered by the x of their centre.
std::vector<VyrQelTopFace*> FacesAlongX(VyrQelTopManager& manager)
{
  std::vector<std::pair<double, VyrQelTopFace*>> found;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    if (SUCCEEDED(face->Get3DBoundingBox(box, 0.0)))
      found.emplace_back(0.5 * (box.GetLow().GetX() + box.GetHigh().GetX()), face);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<VyrQelTopFace*> faces;
  for (const auto& [x, face] : found)
    faces.push_back(face);
  return faces;
}

// The single edge between two faces on each line x = xs[i], made active again where it is not, in
// `sides` in the order of xs.
void ActivateSidesAt(VyrQelTopManager& manager, VyrQelTopModifier& modifier, const std::vector<double>& xs,
                     std::vector<VyrQelTopEdge*>& sides)
{
  for (const double x : xs)
  {
    const std::vector<VyrQelTopEdge*> on = SharedEdgesOnLine(manager, 0, x);
    ASSERT_EQ(on.size(), 1u);
    if (!on[0]->IsActive())
    {
      ASSERT_EQ(modifier.ActivateEdge(on[0], 0), S_OK);
    }
    sides.push_back(SharedEdgesOnLine(manager, 0, x).at(0));
    ASSERT_TRUE(sides.back()->IsActive());
  }
}
}  // namespace

// When the host asks to sew cracks and more than twenty faces are collapsed or to be sewn, the
// double edges on their borders (the sides they share with another face) go; at twenty the pass
// leaves them. A side between two faces that are neither stays.
TEST(TopologyRegrouping, PastTwentyCrackedFacesTheirSharedSidesGo)
{
  constexpr int kCollapsed = 0x1000;  // face status
  constexpr int kToSew = 0x8000;      // face status
  constexpr int kSquares = 23;
  for (const auto& [cracked, goes] : {std::pair{20, false}, std::pair{21, true}})
  {
    SCOPED_TRACE(cracked);
    VyrHostOptions options;
    options.Command = VyrHostCommand::Surface;
    options.Size = 5.0;
    options.Settings = {{"SewAllButtonHoles", "on"}};
    VyrTestHostPart part(RowOfSquares(kSquares), "row", options);
    VyrIQelAdvancedMesher* mesher = nullptr;
    VyrQelExtITopology* topology = nullptr;
    const VyrScopeExit release([&mesher] { LetGo(mesher); });
    ASSERT_NO_FATAL_FAILURE(BuildTheSupport(part, mesher, topology));
    VyrQelTopManager& manager = *topology->GetTopologyManager();
    VyrQelTopModifier* modifier = topology->GetTopologyManagerAlgorithms()->GetModifier();
    ASSERT_NE(modifier, nullptr);
    ASSERT_GT(manager.GetTopologyVersion(), 2u);
    ASSERT_TRUE(manager.GetMeshSpecs()->IsSewAllButtonHoles());

    // The sides after the first and the second square (on cracked faces) and before the last one
    // (between two sound faces), made active again.
    std::vector<VyrQelTopEdge*> sides;
    ASSERT_NO_FATAL_FAILURE(ActivateSidesAt(manager, *modifier, {10.0, 20.0, 10.0 * (kSquares - 1)}, sides));
    ExpectTopologySound(manager);

    const std::vector<VyrQelTopFace*> faces = FacesAlongX(manager);
    ASSERT_EQ(faces.size(), static_cast<std::size_t>(kSquares));
    for (int i = 0; i < cracked; ++i)
      faces[static_cast<std::size_t>(i)]->SetFlag(i % 2 ? kToSew : kCollapsed);

    // A curvature ratio of 1 groups nothing, so that only the passes on holes and cracks act.
    manager.GetMeshSpecs()->SetCurvatureRatio(1.0);
    EXPECT_EQ(topology->RegroupDomains(), S_OK);
    EXPECT_EQ(sides[0]->IsActive() != 0, !goes);
    EXPECT_EQ(sides[1]->IsActive() != 0, !goes);
    EXPECT_TRUE(sides[2]->IsActive());
    for (VyrQelTopFace* face : faces)
      face->SetNotFlag(kCollapsed | kToSew);
    ExpectTopologySound(manager);
  }
}

namespace
{
// Two squares of side 10 folded at a right angle along x = 10.
VyrBody_var FoldedSquares()
{
  return VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                        {{10, 0, 0}, {10, 0, 10}, {10, 10, 10}, {10, 10, 0}}});
}
}  // namespace

// Without a curvature ratio (zero or below), or with faces allowed to meet at any angle (180
// degrees), the domain grouping has nothing to weigh faces by and merges every domain it may: each
// edge that the inactivation tests let go is inactivated, a right-angled fold too. A ratio of 1
// leaves the domains as they are, and the grouping itself keeps the fold.
TEST(TopologyRegrouping, WithoutACurvatureRatioOrAnAngleLimitEveryInactivableEdgeGoes)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    std::vector<double> sides;  // x of the inner edges
    double ratio;
    double angle;  // degrees between faces; 0 leaves the request's own
    bool kept;
  };
  const auto row = [] { return RowOfSquares(3); };
  const Case cases[] = {
      {"row, ratio 1", row, {10.0, 20.0}, 1.0, 0.0, true},
      {"row, ratio 0", row, {10.0, 20.0}, 0.0, 0.0, false},
      {"row, ratio -0.5", row, {10.0, 20.0}, -0.5, 0.0, false},
      {"fold, grouped", FoldedSquares, {10.0}, 0.5, 0.0, true},
      {"fold, any angle", FoldedSquares, {10.0}, 0.5, 180.0, false},
      {"fold, ratio 0", FoldedSquares, {10.0}, 0.0, 0.0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHostPart part(c.body(), "grouped");
    VyrIQelAdvancedMesher* mesher = nullptr;
    VyrQelExtITopology* topology = nullptr;
    const VyrScopeExit release([&mesher] { LetGo(mesher); });
    ASSERT_NO_FATAL_FAILURE(BuildTheSupport(part, mesher, topology));
    VyrQelTopManager& manager = *topology->GetTopologyManager();
    ASSERT_TRUE(VyrQelExtITopology::IsNewGroupingActive(&manager));
    VyrQelTopModifier* modifier = topology->GetTopologyManagerAlgorithms()->GetModifier();
    ASSERT_NE(modifier, nullptr);

    // The edges between the squares, made active again: a domain a square.
    std::vector<VyrQelTopEdge*> sides;
    ASSERT_NO_FATAL_FAILURE(ActivateSidesAt(manager, *modifier, c.sides, sides));
    ExpectTopologySound(manager);
    const int squares = static_cast<int>(c.sides.size()) + 1;
    ASSERT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), squares);
    const int active = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);

    manager.GetMeshSpecs()->SetCurvatureRatio(c.ratio);
    if (c.angle > 0.0)
      manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(c.angle);
    EXPECT_EQ(topology->RegroupDomains(), S_OK);
    ExpectTopologySound(manager);
    for (VyrQelTopEdge* side : sides)
      EXPECT_EQ(side->IsActive() != 0, c.kept);
    // The sides of the part stay: only the inner edges may go.
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge),
              c.kept ? active : active - static_cast<int>(sides.size()));
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), c.kept ? squares : 1);
  }
}

// The face that fills the hole decides too: once sewn on the support, or collapsed, its hole is
// left out of the pass and both cuts stay.
TEST(TopologyRegrouping, TheCutsOfASewnOrCollapsedFilledHoleStay)
{
  for (const auto& [status, kept] :
       {std::pair{0, false}, std::pair{static_cast<int>(VyrQelTopFaceStatus::SewnOnTessSupport), true},
        std::pair{static_cast<int>(VyrQelTopFaceStatus::Collapsed), true}})
  {
    SCOPED_TRACE(status);
    int marked = 0;
    std::vector<bool> active;
    RegroupWithActiveCuts(VyrBodyBuilder::HalvedRectangleWithHole(40.0, 20.0, 4.0), Along::Horizontal, false,
                          active, [status, &marked](VyrQelTopManager& manager) {
                            for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
                              if (status != 0 && face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
                              {
                                face->SetFlag(status);
                                ++marked;
                              }
                          });
    EXPECT_EQ(marked, status != 0 ? 1 : 0);
    EXPECT_EQ(active, std::vector<bool>({kept, kept}));
  }
}
