// Membership answers that are a position or -1: an object at position 0 is a member, a missing one
// is not. Each case puts the telling object first in its domain or skin, or leaves it out, so that
// reading the position as a yes or no would change what the operator does.
#include "ActivateEdgeAccess.h"
#include "SimplificationSheet.h"
#include "VyrBodyBuilder.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopAreaOperCloseDomain.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopSkin.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrTopologyValidator.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double kMinSize = 0.5;

// A wedge (0,0)-(20,0)-(20,2) in the plane z = 0 on a face hanging down from its lower side, with
// further faces as the body has them; its one pointed thin area found with elements of the given
// size.
struct Wedge : SimplificationSheet
{
  Wedge(VyrBody_var body, double elementSize) : SimplificationSheet(body, 5.0, kMinSize, true)
  {
    if (!ready)
      return;
    Manager().GetMeshSpecs()->SetDebugTopologySize(2.0);
    manager = std::make_unique<VyrQelTopAreaManagerSimplification>(&built.algorithms);
    ready = SUCCEEDED(manager->Initialize()) && Compute() == 1;
    if (!ready)
      return;
    tip = LiveAreas().front();
    ready = tip->Is(kVyrQelTopAreaPointedMask);
    domains = Active(VyrQelTopologicalDimension::Domain);
    Manager().GetMeshSpecs()->SetDebugTopologySize(elementSize);
  }

  // The tip's chain treated by the propagation operator alone, as a step of the simplification.
  HRESULT Treat(VyrQelTopAreaOperSimplifyPropagation& oper)
  {
    if (FAILED(oper.Init(manager.get())))
      return E_FAIL;
    auto step = std::make_unique<VyrQelTopAreaSimplificationStep>("test step", manager.get(), nullptr);
    step->AddOperator(&oper);
    step->SetSortOption(2);
    step->SetParameters(16, 16, 8, 4, 0);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    VyrQelTopAreaPropagation* chain = manager->GetPropagation(tip);
    double key = 0.0;
    if (!chain || !oper.IsToTreat(chain, key, 0) || FAILED(oper.Reset(chain)))
      return E_FAIL;
    return oper.Execute();
  }

  VyrQelTopArea* tip = nullptr;
  int domains = 0;
};

struct Extent
{
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
};

Extent ExtentOf(const VyrQelTopFace* face)
{
  VyrMathBox box;
  Extent extent;
  if (SUCCEEDED(face->Get3DBoundingBox(box, 0.0)))
    box.GetLimits(extent.xmin, extent.xmax, extent.ymin, extent.ymax, extent.zmin, extent.zmax);
  return extent;
}

std::vector<VyrQelTopFace*> FacesWhere(VyrQelTopManager& manager, const std::function<bool(const Extent&)>& keep)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (face->IsActive() && keep(ExtentOf(face)))
      faces.push_back(face);
  return faces;
}

bool Holds(const std::vector<VyrQelTopFace*>& faces, const VyrQelTopFace* face)
{
  return std::find(faces.begin(), faces.end(), face) != faces.end();
}

// Every active edge between two of the faces inactivated, so that they make one domain.
HRESULT MergeFaces(VyrTestBuiltTopology& built, const std::vector<VyrQelTopFace*>& faces)
{
  std::vector<VyrQelTopEdge*> between;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->IsActive() || edge->GetNumberOfEdgeUse() != 2)
      continue;
    bool inside = true;
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && inside; use = use->GetNextRadial())
      inside = Holds(faces, use->GetFace());
    if (inside)
      between.push_back(edge);
  }
  for (VyrQelTopEdge* edge : between)
  {
    VyrQelTopDomain* merged = nullptr;
    if (edge->IsActive() && FAILED(built.modifier->InactivateEdge(edge, merged, 0, 1, nullptr)))
      return E_FAIL;
  }
  return S_OK;
}

VyrQelTopVertex* VertexAt(VyrQelTopManager& manager, const std::array<double, 3>& at)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    vertex->GetCoor(xyz);
    if (std::hypot(xyz[0] - at[0], xyz[1] - at[1], xyz[2] - at[2]) < 1e-6)
      return vertex;
  }
  return nullptr;
}
}  // namespace

// At the far end (20, 0) of the wedge's lower side the fold test weighs the wedge's own face
// against the face beyond the border that starts there: that face hangs down from the face below
// and folds back onto it, but lies square to the wedge, and the lower side goes. The two faces
// folded onto each other are neither the wedge's nor alone its neighbour's, and the wedge's face,
// the first of its domain, counts as its own.
TEST(FirstPositionMembership, TheFoldTestAtTheFarEndWeighsOnlyTheTwoDomainsFaces)
{
  Wedge sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, -10}, {40, 0, -10}, {40, 0, 0}, {0, 0, 0}},
                                             {{0, 0, 0}, {20, 0, 0}, {20, 2, 0}},
                                             {{20, 0, 0}, {40, 0, 0}, {40, 1, -10}, {20, 1, -10}}}),
              25.0);
  ASSERT_TRUE(sheet.ready);
  VyrQelTopAreaOperSimplifyPropagation oper;
  EXPECT_EQ(sheet.Treat(oper), S_OK);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), sheet.domains - 1);
  ExpectTopologySound(sheet.Manager());
}

// A blind hole drilled into a block's top face, its wall and flat bottom merged with the top into
// one domain: the hole's mouth, an inner contour of the top, seeds a side skin with the two halves of
// the wall, and the skin grows across them to the bottom, which the mouth does not touch.
TEST(FirstPositionMembership, ASideSkinGrowsFromTheFacesOnItsSeedContourToTheFacesBeyond)
{
  VyrBodyBuilder::Hole blind;
  blind.x = 15.0;
  blind.y = 10.0;
  blind.diameter = 6.0;
  blind.depth = 6.0;
  VyrTestBuiltTopology block(VyrBodyBuilder::DrilledBlock(30.0, 20.0, 12.0, {blind}), 5.0);
  ASSERT_EQ(block.built, S_OK);
  const auto inHole = [](const Extent& e) { return e.xmin > 11.9 && e.xmax < 18.1 && e.zmin > 5.9; };
  const std::vector<VyrQelTopFace*> hole = FacesWhere(block.Manager(), inHole);
  const std::vector<VyrQelTopFace*> bottom =
      FacesWhere(block.Manager(), [&](const Extent& e) { return inHole(e) && e.zmax < 6.1; });
  const std::vector<VyrQelTopFace*> top =
      FacesWhere(block.Manager(), [](const Extent& e) { return e.zmin > 11.9 && e.xmax - e.xmin > 29.0; });
  ASSERT_EQ(bottom.size(), 1u);
  ASSERT_EQ(top.size(), 1u);
  ASSERT_GE(hole.size(), 3u);  // the wall in halves, and the bottom

  std::vector<VyrQelTopFace*> merged = hole;
  merged.push_back(top[0]);
  ASSERT_EQ(MergeFaces(block, merged), S_OK);
  ASSERT_EQ(top[0]->GetNumberOfDomain(), 1);
  VyrQelTopDomain* domain = top[0]->GetIemeDomain(0);
  ASSERT_EQ(domain->GetNumberOfFaces(1), static_cast<int>(merged.size()));
  ExpectTopologySound(block.Manager());

  VyrQelMapPtrToPtr faceToSkin;
  VyrQelListOfTopologicalObject skins(1);
  ASSERT_EQ(VyrTestActivateEdgeAccess::BuildSideSkins(&block.algorithms, domain, faceToSkin, skins), S_OK);
  ASSERT_EQ(skins.Size(), 1);
  auto& skinArray = static_cast<VyrQelArrayOfPtr&>(skins);
  auto* skin = static_cast<VyrQelTopSkin*>(skinArray.GetFirst());
  EXPECT_EQ(skin->GetNbFaces(), static_cast<int>(hole.size()));
  for (VyrQelTopFace* face : hole)
  {
    void* mapped = nullptr;
    EXPECT_GE(faceToSkin.Lookup(face, mapped), 0);
    EXPECT_EQ(mapped, skin);
  }
  EXPECT_FALSE(faceToSkin.IsIn(top[0]));
  for (VyrQelTopSkin* built : VyrTyped<VyrQelTopSkin>(skinArray))
    delete built;
}

// At a vertex of a plate's lower side, where two coplanar squares merged into one domain meet a wall
// of another domain standing on that side, the angle between the domain's faces is that of the two
// squares alone; the wall counts only when no domain is given.
TEST(FirstPositionMembership, TheAngleBetweenFacesAtAVertexWeighsOnlyTheDomainsFaces)
{
  SimplificationSheet sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                           {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}},
                                                           {{0, 0, 0}, {0, 0, 10}, {20, 0, 10}, {20, 0, 0}, {10, 0, 0}}}),
                            5.0, kMinSize, true);
  ASSERT_TRUE(sheet.ready);
  VyrQelTopEdge* between = sheet.EdgeBetween({10, 0, 0}, {10, 10, 0});
  ASSERT_NE(between, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(sheet.built.modifier->InactivateEdge(between, merged, 0, 1, nullptr), S_OK);
  const std::vector<VyrQelTopFace*> plate =
      FacesWhere(sheet.Manager(), [](const Extent& e) { return e.zmax < 1e-6; });
  const std::vector<VyrQelTopFace*> wall =
      FacesWhere(sheet.Manager(), [](const Extent& e) { return e.zmax > 9.9; });
  ASSERT_EQ(plate.size(), 2u);
  ASSERT_EQ(wall.size(), 1u);
  VyrQelTopDomain* domain = plate[0]->GetIemeDomain(0);
  ASSERT_EQ(domain, plate[1]->GetIemeDomain(0));
  VyrQelTopVertex* vertex = VertexAt(sheet.Manager(), {10, 0, 0});
  ASSERT_NE(vertex, nullptr);

  VyrQelTopAreaOperCloseDomain oper;
  EXPECT_NEAR(oper.AngleBetweenFacesOfVertex(vertex, domain), 0.0, 1e-6);
  EXPECT_EQ(oper.AngleBetweenFacesOfVertex(vertex, wall[0]->GetIemeDomain(0)), 0.0);  // one face
  EXPECT_NEAR(oper.AngleBetweenFacesOfVertex(vertex, nullptr), 90.0, 1e-6);
}

// A sheet folded back by 160 degrees along x = 10: its lower layer z = 0 cut along y = 5, that cut
// inactivated beyond (4, 5), so that (4, 5) dangles into the layer, and the first 5 of the upper
// layer merged with it into one domain; the rest of the upper layer is another domain. Facing the
// vertex across the fold, the edge between the two parts of the upper layer lies about 2.2 away;
// the way there on the support runs round the fold, more than three times as long, and its samples
// all lie on the domain's faces, one of them on its first: the proximity holds.
TEST(FirstPositionMembership, AProximityAcrossAFoldHoldsWhenTheWayRoundStaysOnTheDomainsFaces)
{
  SimplificationSheet sheet(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {4, 5, 0}, {0, 5, 0}},
                                     {{0, 5, 0}, {4, 5, 0}, {10, 5, 0}, {10, 10, 0}, {0, 10, 0}},
                                     {{10, 0, 0}, {5.301537, 0, 1.710101}, {5.301537, 10, 1.710101}, {10, 10, 0}, {10, 5, 0}},
                                     {{5.301537, 0, 1.710101}, {0.603074, 0, 3.420201}, {0.603074, 10, 3.420201}, {5.301537, 10, 1.710101}}}),
      5.0, kMinSize, true);
  ASSERT_TRUE(sheet.ready);
  const std::vector<std::pair<SimplificationSheet::Point, SimplificationSheet::Point>> joined = {
      {{4, 5, 0}, {10, 5, 0}}, {{10, 0, 0}, {10, 5, 0}}, {{10, 5, 0}, {10, 10, 0}}};
  for (const auto& [from, to] : joined)
  {
    VyrQelTopEdge* edge = sheet.EdgeBetween(from, to);
    ASSERT_NE(edge, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(sheet.built.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  VyrQelTopVertex* vertex = VertexAt(sheet.Manager(), {4, 5, 0});
  VyrQelTopEdge* dangling = sheet.EdgeBetween({0, 5, 0}, {4, 5, 0});
  VyrQelTopEdge* facing = sheet.EdgeBetween({5.301537, 0, 1.710101}, {5.301537, 10, 1.710101});
  ASSERT_TRUE(vertex && dangling && facing);
  ExpectTopologySound(sheet.Manager());

  VyrQelListOfTopologicalObject edges(1);
  edges.Append(dangling);
  VyrQelTopCloseDomainProximity record;
  record.edge = facing;
  record.abscissa = 5.0;
  const VyrMathPoint facingPoint(5.301537, 5.0, 1.710101);
  record.distance = (facingPoint - VyrMathPoint(4.0, 5.0, 0.0)).Norm();
  record.domain = dangling->GetFirstUse()->GetDomain();
  ASSERT_NE(record.domain, nullptr);
  EXPECT_TRUE(VyrQelTopAreaOperCloseDomain::IsValidProximity(vertex, edges, &record));
}

// Two stars of three edges inside one domain, a plate of six faces merged into one, 0.3 apart along
// y = 5: the junction (9.85, 5) faces the other star's centre (10.15, 5), an external vertex of
// degree 3 within the minimum size. Each star is a contour of the domain made of its centre's edges
// alone, so the two contours close the junction already and no edge joins the centres.
TEST(FirstPositionMembership, AJunctionBesideAnotherStarsCentreIsLeftWhenBothContoursAreTheirs)
{
  constexpr double kLeft = 9.85;
  constexpr double kRight = 10.15;
  SimplificationSheet sheet(
      VyrBodyBuilder::PolygonSheets(
          {{{0, 0, 0}, {kLeft, 0, 0}, {kLeft, 2, 0}, {kLeft, 5, 0}, {5, 5, 0}, {0, 5, 0}},
           {{0, 5, 0}, {5, 5, 0}, {kLeft, 5, 0}, {kLeft, 8, 0}, {kLeft, 10, 0}, {0, 10, 0}},
           {{kLeft, 0, 0}, {kRight, 0, 0}, {kRight, 2, 0}, {kRight, 5, 0}, {kLeft, 5, 0}, {kLeft, 2, 0}},
           {{kLeft, 5, 0}, {kRight, 5, 0}, {kRight, 8, 0}, {kRight, 10, 0}, {kLeft, 10, 0}, {kLeft, 8, 0}},
           {{kRight, 0, 0}, {20, 0, 0}, {20, 5, 0}, {15, 5, 0}, {kRight, 5, 0}, {kRight, 2, 0}},
           {{kRight, 5, 0}, {15, 5, 0}, {20, 5, 0}, {20, 10, 0}, {kRight, 10, 0}, {kRight, 8, 0}}}),
      5.0, kMinSize, true);
  ASSERT_TRUE(sheet.ready);
  using Point = SimplificationSheet::Point;
  const std::vector<std::pair<Point, Point>> inactivated = {
      {{0, 5, 0}, {5, 5, 0}},           {{kLeft, 0, 0}, {kLeft, 2, 0}},   {{kLeft, 8, 0}, {kLeft, 10, 0}},
      {{kLeft, 5, 0}, {kRight, 5, 0}},  {{kRight, 0, 0}, {kRight, 2, 0}}, {{kRight, 8, 0}, {kRight, 10, 0}},
      {{15, 5, 0}, {20, 5, 0}}};
  for (const auto& [from, to] : inactivated)
  {
    VyrQelTopEdge* edge = sheet.EdgeBetween(from, to);
    ASSERT_NE(edge, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(sheet.built.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopVertex* junction = VertexAt(sheet.Manager(), {kLeft, 5, 0});
  VyrQelTopVertex* centre = VertexAt(sheet.Manager(), {kRight, 5, 0});
  ASSERT_TRUE(junction && centre);
  ASSERT_EQ(junction->GetDegree(0), 3);
  ASSERT_EQ(centre->GetDegree(0), 3);
  ExpectTopologySound(sheet.Manager());

  VyrQelTopAreaOperCloseDomain oper;
  ASSERT_EQ(oper.Init(&sheet.built.algorithms, 2, 3, nullptr, nullptr), S_OK);
  VyrQelListOfTopologicalObject output;
  VyrQelListOfTopologicalObject candidates;
  ASSERT_EQ(oper.Reset(junction, &output, &candidates), S_OK);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(oper.Execute(0), S_OK);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(sheet.EdgeBetween({kLeft, 5, 0}, {kRight, 5, 0}), nullptr);
  ExpectTopologySound(sheet.Manager());
}
