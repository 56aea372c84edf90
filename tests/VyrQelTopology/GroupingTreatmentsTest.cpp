// The treatments around the grouping: an insert whose boundary meets nothing else is taken into the
// domain around it, as an internal contour of that domain; the edges that leave a hole taking a
// washer are inactivated, and so is a short edge that leaves the contour around a washer squarely.
#include "ActiveEdges.h"
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopVertex.h"
#include "VyrTestMeshPart.h"
#include "VyrTestNoParameters.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"
#include "WasherRule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

TEST(GroupingTreatments, AnInsertWhoseBoundaryMeetsNothingElseIsRemovedAsAnInternalContour)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithInsert(
                                 100.0, 50.0, {{40.0, 15.0}, {60.0, 15.0}, {60.0, 35.0}, {40.0, 35.0}}),
                             10.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(20.0);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

  VyrQelTopGrouping grouping(&plate.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  int nbEdges = 0;
  EXPECT_EQ(grouping.InactivateInternalContours(nbEdges, 0), 1);
  ExpectTopologySound(plate.Manager());
  EXPECT_EQ(nbEdges, 4);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  // A second pass finds nothing more.
  EXPECT_EQ(grouping.InactivateInternalContours(nbEdges, 0), 0);
  EXPECT_EQ(nbEdges, 0);

  VyrQelTopGrouping alone(nullptr);
  EXPECT_EQ(alone.InactivateInternalContours(nbEdges, 0), -1);
}

TEST(GroupingTreatments, RemovingAnInternalContourCanUpdateTheQualityOfTheDomainItLeaves)
{
  // The same insert: asked to, the removal gives the one domain left its quality at once, which the
  // optimiser then reads from the domain; otherwise the domain waits to be evaluated.
  for (const unsigned char update : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(update));
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithInsert(
                                   100.0, 50.0, {{40.0, 15.0}, {60.0, 15.0}, {60.0, 35.0}, {40.0, 35.0}}),
                               10.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(20.0);
    VyrQelTopGrouping grouping(&plate.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    int nbEdges = 0;
    ASSERT_EQ(grouping.InactivateInternalContours(nbEdges, update), 1);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
    VyrQelTopDomain* left = nullptr;
    for (VyrQelTopDomain* domain = plate.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        left = domain;
    ASSERT_NE(left, nullptr);
    if (update)
    {
      EXPECT_GT(left->GetDbleQuality(), 0.0);
    }
    else
    {
      EXPECT_LT(left->GetDbleQuality(), 0.0);
    }
  }
}

namespace
{
// The contour of the only face made from a hole.
VyrQelTopFaceContour* HoleContour(VyrQelTopManager& manager)
{
  VyrQelTopFaceContour* found = nullptr;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      found = found ? nullptr : face->GetFirstContour();
  return found;
}

// The edges that meet the hole contour at one of its vertices without being part of it.
std::vector<VyrQelTopEdge*> EdgesLeaving(const VyrQelTopFaceContour& contour)
{
  VyrQelListOfTopologicalObject own(1);
  for (int i = 0; i < contour.GetNumberOfComponents(); ++i)
    own.Append(contour.GetEdgeAt(i));
  std::vector<VyrQelTopEdge*> leaving;
  for (VyrQelTopologicalObject* object : own)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
    {
      VyrQelListOfTopologicalObject connected(1);
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
      for (VyrQelTopologicalObject* edge : connected)
        if (!own.Contains(edge) && std::find(leaving.begin(), leaving.end(), edge) == leaving.end())
          leaving.push_back(static_cast<VyrQelTopEdge*>(edge));
    }
  }
  return leaving;
}
}  // namespace

TEST(GroupingTreatments, TheCutsLeavingAHoleAreInactivatedWhenAWasherRuleCoversTheHole)
{
  // A hole of diameter 20 whose two half circles end on straight cuts to the sides of the plate.
  struct Case
  {
    const char* name;
    bool characterised;
    bool withRule;
    double diameters[2];
    HRESULT result;
    bool inactivated;
  };
  const Case cases[] = {
      {"a rule covers the diameter", true, true, {10.0, 30.0}, S_OK, true},
      {"the only rule is for larger holes", true, true, {25.0, 40.0}, S_OK, false},
      {"no washer rule", true, false, {10.0, 30.0}, S_OK, false},
      {"the hole was never characterised", false, true, {10.0, 30.0}, E_FAIL, false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology plate(VyrBodyBuilder::HalvedRectangleWithHole(100.0, 60.0, 10.0), 5.0, nullptr,
                               /*holeContours=*/true);
    ASSERT_EQ(plate.built, S_OK);
    plate.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(20.0);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    plate.topology.rules = rules.Get();
    const unsigned char both[2] = {1, 1};
    if (test.withRule)
      AddWasherRule(*rules, both, test.diameters, 2, 1.0, 1.5);
    VyrQelTopFaceContour* hole = HoleContour(plate.Manager());
    ASSERT_NE(hole, nullptr);
    if (test.characterised)
    {
      ASSERT_EQ(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(hole), S_OK);
    }
    const std::vector<VyrQelTopEdge*> cuts = EdgesLeaving(*hole);
    ASSERT_EQ(cuts.size(), 2u);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

    VyrQelTopGrouping grouping(&plate.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    EXPECT_EQ(grouping.InactivateEdgesLinkedToWashers(), test.result);
    ExpectTopologySound(plate.Manager());
    for (const VyrQelTopEdge* cut : cuts)
      EXPECT_EQ(cut->IsActive(), !test.inactivated);
    // With both cuts gone the two halves are one ring around the hole.
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), test.inactivated ? 1 : 2);
  }

  VyrQelTopGrouping alone(nullptr);
  EXPECT_EQ(alone.InactivateEdgesLinkedToWashers(), E_FAIL);
  EXPECT_EQ(alone.InactivateEdgesNearWashers(), E_FAIL);
}

namespace
{
// The active edge between the two points, or null.
VyrQelTopEdge* EdgeBetween(VyrQelTopManager& manager, const VyrMathPoint& first, const VyrMathPoint& second)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!edge->IsActive() || !start || !end)
      continue;
    double from[3];
    double to[3];
    start->GetCurrentCoor(from);
    end->GetCurrentCoor(to);
    const auto near = [](const double* xyz, const VyrMathPoint& point) {
      return VyrMathPoint(xyz[0], xyz[1], xyz[2]).DistanceTo(point) < 1e-6;
    };
    if ((near(from, first) && near(to, second)) || (near(from, second) && near(to, first)))
      return edge;
  }
  return nullptr;
}
}  // namespace

TEST(GroupingTreatments, AnEdgeLeavingTheContourAroundAWasherSquarelyAndShortIsInactivated)
{
  // A hole of diameter 8 about (30, 20) in a face whose left side, x = 20, is straight but has
  // vertices at y = 10, 20 and 30 (the middle one at x = jointX): two strips of half a mesh size lie
  // against it, split by a radial edge from (0, radialY) to that middle vertex.
  struct Case
  {
    const char* name;
    double jointX;
    double radialY;
    double meshSize;
    double diameters[2];
    bool inactivated;
    const char* trace;
  };
  const Case cases[] = {
      {"square to the contour, short and near", 20.0, 20.0, 10.0, {5.0, 15.0}, true,
       "Total number of edges inactivated near washer: 1\n"},
      {"the only rule is for larger holes", 20.0, 20.0, 10.0, {10.0, 30.0}, false,
       "Total number of edges inactivated near washer: 0\n"},
      {"longer than three mesh sizes", 20.0, 20.0, 5.0, {5.0, 15.0}, false,
       "InactivateEdgesNearWashers edge too long edg="},
      {"leaving the contour at 63 degrees", 20.0, 10.0, 10.0, {5.0, 15.0}, false,
       "InactivateEdgesNearWashers Angle min at vertex"},
      {"at a corner of the contour", 24.0, 20.0, 10.0, {5.0, 15.0}, false,
       "InactivateEdgesNearWashers: suppress edge of inactivation edg="},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    std::vector<std::vector<std::array<double, 3>>> faces = {
        {{20, 0, 0}, {40, 0, 0}, {40, 40, 0}, {20, 40, 0}, {20, 30, 0}, {test.jointX, 20, 0}, {20, 10, 0}},
        {{0, 10, 0}, {20, 10, 0}, {test.jointX, 20, 0}, {0, test.radialY, 0}},
        {{0, test.radialY, 0}, {test.jointX, 20, 0}, {20, 30, 0}, {0, 30, 0}},
    };
    if (test.radialY == 10.0)
      faces[1].pop_back();
    VyrTestBuiltTopology plate(VyrBodyBuilder::PolygonSheetsWithHole(faces, 0, {30.0, 20.0}, 4.0), test.meshSize,
                               nullptr, /*holeContours=*/true);
    ASSERT_EQ(plate.built, S_OK);
    plate.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(20.0);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    plate.topology.rules = rules.Get();
    const unsigned char both[2] = {1, 1};
    AddWasherRule(*rules, both, test.diameters, 2, 0.5, 1.0);  // a washer 1.5 wide
    VyrQelTopFaceContour* hole = HoleContour(plate.Manager());
    ASSERT_NE(hole, nullptr);
    ASSERT_EQ(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(hole), S_OK);
    // The circle comes in two halves: one of its two vertices goes, leaving one closed edge.
    ASSERT_EQ(hole->GetNumberOfComponents(), 2);
    VyrQelTopVertex* joint = nullptr;
    VyrQelTopVertex* other = nullptr;
    hole->GetEdgeAt(0)->GetCurrentVertices(joint, other);
    VyrQelTopEdgeWire* circle = nullptr;
    ASSERT_EQ(plate.modifier->InactivateVertex(joint, circle, 1, nullptr), S_OK);
    VyrQelTopEdge* radial = EdgeBetween(plate.Manager(), VyrMathPoint(0, test.radialY, 0),
                                       VyrMathPoint(test.jointX, 20, 0));
    ASSERT_NE(radial, nullptr);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 3);

    VyrQelTopGrouping grouping(&plate.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] { result = grouping.InactivateEdgesNearWashers(); });
    EXPECT_EQ(result, S_OK);
    EXPECT_NE(printed.find(test.trace), std::string::npos) << printed;
    ExpectTopologySound(plate.Manager());
    EXPECT_EQ(radial->IsActive(), !test.inactivated);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), test.inactivated ? 2 : 3);
  }
}

// A plate of four squares about (20, 20). A flat shared side goes when both its ends are junctions
// of more than two edges: the two first sides do, the third no longer (its inner end is left with
// two edges); a free side never does. From the centre, the walk along a side goes on straight
// through the centre up to the next vertex that active edges still meet; a walk that must turn by
// a right angle fails.
TEST(GroupingTreatments, AFlatSideGoesBetweenJunctionsAndAWalkGoesOnStraight)
{
  const auto square = [](double x, double y) {
    return std::vector<std::array<double, 3>>{{x, y, 0.0}, {x + 20.0, y, 0.0}, {x + 20.0, y + 20.0, 0.0}, {x, y + 20.0, 0.0}};
  };
  VyrTestBuiltTopology plate(VyrBodyBuilder::PolygonSheets({square(0, 0), square(20, 0), square(0, 20), square(20, 20)}),
                             5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* down = ActiveEdgeBetween(manager, 20, 0, 20, 20);
  VyrQelTopEdge* up = ActiveEdgeBetween(manager, 20, 20, 20, 40);
  VyrQelTopEdge* left = ActiveEdgeBetween(manager, 0, 20, 20, 20);
  VyrQelTopEdge* right = ActiveEdgeBetween(manager, 20, 20, 40, 20);
  VyrQelTopEdge* free = ActiveEdgeBetween(manager, 0, 0, 20, 0);
  ASSERT_TRUE(down && up && left && right && free);
  VyrQelTopVertex* centre = VertexAt(manager, 20, 20);
  VyrQelTopVertex* side = VertexAt(manager, 0, 20);
  ASSERT_TRUE(centre && side);

  VyrQelTopGrouping grouping(&plate.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  EXPECT_FALSE(grouping.InactivateFlatEdge(free));
  EXPECT_FALSE(grouping.InactivateFlatEdge(nullptr));
  EXPECT_TRUE(grouping.InactivateFlatEdge(down));
  EXPECT_TRUE(grouping.InactivateFlatEdge(left));
  EXPECT_FALSE(grouping.InactivateFlatEdge(right));
  ExpectTopologySound(manager);
  EXPECT_FALSE(down->IsActive() || left->IsActive());
  EXPECT_TRUE(right->IsActive() && up->IsActive());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

  VyrQelListOfTopologicalObject followed(1);
  EXPECT_EQ(grouping.FollowingEdges(down, centre, followed), 1);
  ASSERT_EQ(followed.Size(), 1);
  EXPECT_EQ(followed.GetAt(0), up);
  followed.RemoveAll();
  EXPECT_EQ(grouping.FollowingEdges(left, side, followed), 0);
  EXPECT_EQ(grouping.FollowingEdges(nullptr, centre, followed), 0);
  EXPECT_EQ(grouping.FollowingEdges(down, nullptr, followed), 0);
}

// The counts the grouping starts from are the sheet's active objects. A sheet bent about an axis
// along y and cut across at y = 10: the arc where the two pieces of the bend meet runs round the
// bend's radius of 5 on both its sides, so it is curved along under a limit of 10 and not over one
// of 1; the straight line where two pieces of a leg meet is not, and a free side or a limit that is
// not positive counts as curved.
TEST(GroupingTreatments, TheStartingCountsAndTheSidesCurvedAlongBothUses)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::BentSheetCutAcross(20.0, 20.0, 20.0, 5.0, 2), 2.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopGrouping grouping(&sheet.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  int domains = 0, edges = 0, vertices = 0;
  grouping.GetInitiallyActiveEntities(domains, edges, vertices);
  EXPECT_EQ(domains, 6);
  EXPECT_EQ(edges, sheet.Active(VyrQelTopologicalDimension::Edge));
  EXPECT_EQ(vertices, sheet.Active(VyrQelTopologicalDimension::Vertex));

  // The shared sides across the bands, at y = 10: two straight ones on the legs and the arc.
  VyrQelTopEdge* arc = nullptr;
  VyrQelTopEdge* straight = nullptr;
  VyrQelTopEdge* free = nullptr;
  ForEachActiveEdgeWithEnds(manager, [&](VyrQelTopEdge* edge, const double* a, const double* b) {
    if (edge->GetNumberOfEdgeUse() == 1)
      free = edge;
    else if (std::abs(a[1] - 10.0) < 1e-6 && std::abs(b[1] - 10.0) < 1e-6)
      (std::abs(a[0] - b[0]) > 1e-6 && std::abs(a[2] - b[2]) > 1e-6 ? arc : straight) = edge;
    return false;
  });
  ASSERT_TRUE(arc && straight && free);
  EXPECT_EQ(grouping.IsParallelCurved(arc, 10.0), 1);
  EXPECT_EQ(grouping.IsParallelCurved(arc, 1.0), 0);
  EXPECT_EQ(grouping.IsParallelCurved(arc, 0.0), 1);
  EXPECT_EQ(grouping.IsParallelCurved(straight, 10.0), 0);
  EXPECT_EQ(grouping.IsParallelCurved(free, 1.0), 1);
  EXPECT_EQ(grouping.IsParallelCurved(nullptr, 1.0), 1);
}

TEST(GroupingTreatments, TheFacesOfTheListedActiveDomainsAloneAreMadeCurrent)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::BentSheetCutAcross(20.0, 20.0, 20.0, 5.0, 2), 2.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  const auto facesOf = [](VyrQelTopDomain* domain) {
    VyrQelArrayOfPtr faces;
    domain->GetTessFaces(faces);
    std::vector<VyrQelTessFace*> list;
    for (int i = 1; i <= faces.Size(); ++i)
      list.push_back(static_cast<VyrQelTessFace*>(faces[i]));
    return list;
  };
  const auto currentCount = [&manager]() {
    int count = 0;
    VyrQelTessFace** all = manager.GetTessSupport()->GetAllFaces(count);
    return static_cast<int>(std::count_if(all, all + count, [](VyrQelTessFace* face) { return face->IsActive(); }));
  };
  std::vector<VyrQelTopDomain*> before;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
      before.push_back(domain);
  ASSERT_EQ(before.size(), 6u);
  int allFaces = 0;
  manager.GetTessSupport()->GetAllFaces(allFaces);
  ASSERT_EQ(currentCount(), allFaces);

  // A domain switched off keeps its faces but is no longer one to show.
  VyrQelTopDomain* gone = before[0];
  VyrQelTopDomain* other = before[1];
  gone->SetNotActive();
  ASSERT_FALSE(gone->IsActive());

  VyrQelTopGrouping grouping(&sheet.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  // An inactive domain of the list brings none of its faces.
  VyrQelListOfTopologicalObject domains;
  domains.Append(gone);
  domains.Append(other);
  ASSERT_EQ(grouping.ActivateTessFaces(&domains), S_OK);
  const std::vector<VyrQelTessFace*> current = facesOf(other);
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(currentCount(), static_cast<int>(current.size()));
  for (VyrQelTessFace* face : current)
    EXPECT_TRUE(face->IsActive());
  for (VyrQelTessFace* face : facesOf(gone))
    EXPECT_FALSE(face->IsActive());

  // A list of inactive domains alone changes nothing; no list makes every face current again.
  VyrQelListOfTopologicalObject inactive;
  inactive.Append(gone);
  ASSERT_EQ(grouping.ActivateTessFaces(&inactive), S_OK);
  EXPECT_EQ(currentCount(), static_cast<int>(current.size()));
  ASSERT_EQ(grouping.ActivateTessFaces(nullptr), S_OK);
  EXPECT_EQ(currentCount(), allFaces);

  VyrQelTopGrouping unset(&sheet.algorithms);
  EXPECT_EQ(unset.ActivateTessFaces(nullptr), E_FAIL);
}

TEST(GroupingTreatments, ASlantedEdgeIsJudgedOnTheWireThatHoldsIt)
{
  // A square ring around a square hole, cut in two faces along two sides that are single-edge
  // wires of their own: the left cut square to the sides, the right one slanted.
  VyrTestBuiltTopology ring(VyrBodyBuilder::PolygonSheets(
                                {{{0, 15, 0}, {10, 15, 0}, {10, 20, 0}, {20, 20, 0}, {20, 15, 0}, {30, 10, 0},
                                  {30, 30, 0}, {0, 30, 0}},
                                 {{0, 15, 0}, {0, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 15, 0}, {20, 10, 0},
                                  {10, 10, 0}, {10, 15, 0}}}),
                            5.0);
  ASSERT_EQ(ring.built, S_OK);
  ring.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(20.0);
  ASSERT_EQ(ring.Active(VyrQelTopologicalDimension::Domain), 2);
  VyrQelTopEdge* square = ActiveEdgeBetween(ring.Manager(), 0, 15, 10, 15);
  VyrQelTopEdge* slanted = ActiveEdgeBetween(ring.Manager(), 20, 15, 30, 10);
  ASSERT_TRUE(square && slanted);

  VyrQelTopGrouping grouping(&ring.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  // Each cut is measured at its own ends, whichever of the two wires comes first.
  EXPECT_EQ(grouping.SlantedEdges(slanted), 1);
  EXPECT_EQ(grouping.SlantedEdges(square), -1);
}

// A 40 by 20 plate whose lower side is cut at (20, 0): with an angle between curves of 30 degrees
// the cut vertex between two collinear edges goes in the first pass and the second finds nothing
// more; the corners stay. A locked domain keeps the vertex, and so does an angle between curves of
// 0, under which no two edges continue each other.
TEST(GroupingTreatments, VerticesBetweenCollinearEdgesGoUnlessTheirDomainsAreLocked)
{
  const struct
  {
    const char* what;
    double curveAngle;  // degrees
    bool locked;
    int inactivated;
    int passes;
  } cases[] = {
      {"free domain", 30.0, false, 1, 2},
      {"locked domain", 30.0, true, 0, 1},
      {"no angle between curves", 0.0, false, 0, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrTestMeshPart part("plate");  // the parameters are read for a part
    VyrTestBuiltTopology plate(
        VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}}), 5.0,
        part.part);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrHandle<VyrTestCurveAngle> angle;
    angle.Attach(new VyrTestCurveAngle(c.curveAngle * std::numbers::pi / 180.0));
    plate.base.topology.parameters = angle.Get();
    plate.Manager().GetMeshSpecs()->LoadParameters();
    plate.base.topology.parameters = nullptr;
    VyrQelTopVertex* cut = VertexAt(plate.Manager(), 20.0, 0.0);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->IsActive());
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
    if (c.locked)
      for (VyrQelTopDomain* domain = plate.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
        if (domain->IsActive())
          domain->SetFlag(0x40);

    VyrQelTopGrouping grouping(&plate.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    int passes = -1;
    EXPECT_EQ(grouping.InactivateNativeVertices(20, passes), c.inactivated);
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(cut->IsActive() != 0, c.inactivated == 0);
    for (const auto& corner : {std::array<double, 2>{0, 0}, {40, 0}, {40, 20}, {0, 20}})
    {
      VyrQelTopVertex* vertex = VertexAt(plate.Manager(), corner[0], corner[1]);
      ASSERT_NE(vertex, nullptr);
      EXPECT_TRUE(vertex->IsActive());
    }
    ExpectTopologySound(plate.Manager());
  }
  VyrQelTopGrouping alone(nullptr);
  int passes = -1;
  EXPECT_EQ(alone.InactivateNativeVertices(20, passes), -1);
  EXPECT_EQ(passes, 1);
}
