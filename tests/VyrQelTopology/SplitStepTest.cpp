// Split paths: chains of steps cut along a curve, validated against the domains of a plate of two
// faces, and the crossed edge cut to give a step its start vertex.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSplitStep.h"
#include "VyrQelTopVertex.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
VyrQelTessCurve* Segment(const double from[3], const double to[3])
{
  const double xyz[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
  return new VyrQelTessCurve(2, xyz, 1, nullptr);
}

// Deletes a chain the way its users do: the steps after the first, then the first with its curve.
void Destroy(VyrQelTopSplitStep* first)
{
  first->RemoveSteps();
  if (first->GetCurve())
    first->GetCurve()->Release();
  delete first;
}

struct Plate
{
  Plate() : built(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0)
  {
    built.base.topology.SetAlgorithms(&built.algorithms);
  }
  VyrTestBuiltTopology built;
};
}  // namespace

TEST(SplitStep, ACutSplitsTheCurveAndInsertsAStepAndTheEndsGiveDegenerateParts)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* middle = VertexAt(manager, 30.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 0.0);
  ASSERT_TRUE(start && middle && end);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {60.0, 0.0, 0.0};

  auto* path = new VyrQelTopSplitStep(start, end, Segment(a, b));
  EXPECT_EQ(path->GetNbSteps(), 2);
  EXPECT_DOUBLE_EQ(path->GetLength(), 60.0);
  EXPECT_EQ(path->Check(), VyrQelTopSplitStep::WellFormed);
  EXPECT_EQ(path->GetAbscissa(), -1.0);
  EXPECT_EQ(path->GetNext()->GetAbscissa(), 1.0);

  // In the middle: two pieces that keep the length, the new step on the vertex.
  ASSERT_EQ(path->Cut(30.0, nullptr, -1.0, middle), 0);
  ASSERT_EQ(path->GetNbSteps(), 3);
  EXPECT_NEAR(path->GetCurve()->GetLength(-1), 30.0, 1e-5);
  EXPECT_EQ(path->GetNext()->GetVertex(), middle);
  EXPECT_EQ(path->GetNext()->GetAbscissa(), 1.0);
  EXPECT_NEAR(path->GetLength(), 60.0, 1e-5);

  // At the start: this step keeps no curve and the new one takes it whole.
  VyrQelTopSplitStep* second = path->GetNext();
  VyrQelTessCurve* whole = second->GetCurve();
  EXPECT_EQ(second->Cut(0.0, nullptr, -1.0, middle), 1);
  EXPECT_EQ(second->GetCurve(), nullptr);
  EXPECT_EQ(second->GetNext()->GetCurve(), whole);
  // Beyond the end: the new step gets no curve.
  VyrQelTopSplitStep* third = second->GetNext();
  EXPECT_EQ(third->Cut(100.0, nullptr, -1.0, end), 2);
  EXPECT_EQ(third->GetCurve(), whole);
  EXPECT_EQ(third->GetNext()->GetCurve(), nullptr);
  // Without curve nothing can be cut.
  EXPECT_EQ(second->Cut(1.0, nullptr, -1.0, middle), -36);
  EXPECT_EQ(path->GetNbSteps(), 5);
  path->RemoveStep(second);
  EXPECT_EQ(path->GetNbSteps(), 4);
  Destroy(path);

  // A chain whose last step starts on an edge has no end vertex.
  auto* open = new VyrQelTopSplitStep(Segment(a, b), start, nullptr, -1.0);
  EXPECT_EQ(open->Check(), VyrQelTopSplitStep::NoEndVertex);
  EXPECT_EQ(open->GetNbSteps(), 1);
  Destroy(open);

  // A chain without an end vertex ends on a step with no start, which is told once.
  VyrTestDevLogCapture log;
  auto* endless = new VyrQelTopSplitStep(start, nullptr, Segment(a, b));
  EXPECT_EQ(log.Count("VyrQelTopSplitStep::VyrQelTopSplitStep ( CrossEdge = NULL et Vertex = NULL ) "), 1);
  EXPECT_EQ(endless->GetNbSteps(), 2);
  EXPECT_EQ(endless->Check(), VyrQelTopSplitStep::NoEndVertex);
  Destroy(endless);
}

TEST(SplitStep, ADiagonalThroughTwoDomainsIsCutWhereItCrossesTheirCommonEdgeWhichThenGetsAVertex)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 30.0);
  ASSERT_TRUE(start && end);
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  ASSERT_NE(inner, nullptr);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {60.0, 30.0, 0.0};
  const double length = std::hypot(60.0, 30.0);
  const double tolerance = 0.5;

  auto* path = new VyrQelTopSplitStep(start, end, Segment(a, b));
  ASSERT_EQ(path->ValidatePathInDomains(tolerance, 1), 0);
  ASSERT_EQ(path->GetNbSteps(), 3);
  EXPECT_NEAR(path->GetLength(), length, 1e-4);
  const VyrQelTopSplitStep* crossing = path->GetNext();
  ASSERT_EQ(crossing->GetCrossedEdge(), inner);
  EXPECT_EQ(crossing->GetVertex(), nullptr);
  EXPECT_NEAR(crossing->GetAbscissa(), 15.0, tolerance);  // the crossing is half-way up the edge
  EXPECT_NEAR(path->GetCurve()->GetLength(-1), 0.5 * length, tolerance);
  // Valid as it stands: a second validation changes nothing.
  ASSERT_EQ(path->ValidatePathInDomains(tolerance, 1), 0);
  EXPECT_EQ(path->GetNbSteps(), 3);

  // Both domains hold the crossing step's ends.
  VyrQelListOfTopologicalObject domains;
  ASSERT_EQ(crossing->GetConnectedDomains(tolerance, domains), 0);
  domains.RemoveDuplicate();
  EXPECT_EQ(domains.Size(), 2);

  // The crossed edge is cut there: the step starts on a new vertex, in the middle of the edge.
  const int vertices = plate.built.Active(VyrQelTopologicalDimension::Vertex);
  VyrQelTopVertex* made = nullptr;
  VyrQelTopSplitStep* step = path->GetNext();
  ASSERT_EQ(step->CreateStartVertex(plate.built.modifier, tolerance, inner, step->GetAbscissa(), made, start, end), 0);
  ExpectTopologySound(manager);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(step->GetVertex(), made);
  double xyz[3];
  made->GetCurrentCoor(xyz);
  EXPECT_NEAR(xyz[0], 30.0, 1e-6);
  EXPECT_NEAR(xyz[1], 15.0, tolerance);
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Vertex), vertices + 1);
  // A step that has its vertex is not cut again.
  EXPECT_EQ(step->CreateStartVertex(plate.built.modifier, tolerance, inner, 15.0, made, start, end), -57);
  EXPECT_EQ(step->CreateStartVertex(nullptr, tolerance, inner, 15.0, made, start, end), -54);
  Destroy(path);
}

namespace
{
// A step cut on an edge other than the one it crosses: the edge is dumped even while topology
// printing is off, and the cut is made all the same. Runs in a process of its own, where no print
// switch exists before. 0 when all holds, else a code that tells what did not.
int DumpsAnEdgeThatNoLongerStandsForTheCrossedEdgeWhileTheTopologyIsSilent()
{
  if (VyrQelTopPrint::Get())
    return 2;
  Plate plate;
  if (plate.built.built != S_OK)
    return 3;
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* corner = VertexAt(manager, 30.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 30.0);
  if (!start || !corner || !end)
    return 4;
  VyrQelListOfTopologicalObject bottom;
  start->GetCommonObjects(corner, VyrQelTopologicalDimension::Edge, bottom, 0, nullptr);
  if (bottom.Size() != 1)
    return 5;
  auto* other = static_cast<VyrQelTopEdge*>(bottom.GetAt(0));
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {60.0, 30.0, 0.0};
  const double tolerance = 0.5;
  auto* path = new VyrQelTopSplitStep(start, end, Segment(a, b));
  if (path->ValidatePathInDomains(tolerance, 1) != 0)
    return 6;
  VyrQelTopSplitStep* step = path->GetNext();
  if (step->GetCrossedEdge() != LastSharedEdge(manager))
    return 7;

  VyrQelTopVertex* made = nullptr;
  short result = -1;
  const std::string printed = VyrTestPrinted([&] {
    result = step->CreateStartVertex(plate.built.modifier, tolerance, other, 15.0, made, start, end);
  });
  int failed = 0;
  if (printed.find("TopTag " + std::to_string(other->GetTag()) + " ") == std::string::npos)
    failed |= 8;
  if (printed.find("pas en phase") != std::string::npos)  // the trace itself stays silent
    failed |= 16;
  double xyz[3] = {-1.0, -1.0, -1.0};
  if (made)
    made->GetCurrentCoor(xyz);
  const bool onTheBottom = std::abs(xyz[0] - 15.0) < 1e-6 && std::abs(xyz[1]) < 1e-6;
  if (result != 0 || !made || step->GetVertex() != made || !onTheBottom)
    failed |= 32;
  Destroy(path);
  return failed;
}
}  // namespace

TEST(SplitStepDeathTest, CreateStartVertexDumpsAnEdgeThatNoLongerStandsForTheCrossedEdge)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(DumpsAnEdgeThatNoLongerStandsForTheCrossedEdgeWhileTheTopologyIsSilent()),
              ::testing::ExitedWithCode(0), "");
}

TEST(SplitStep, AStraightPathInsideOneDomainStaysAsItIs)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 30.0, 30.0);
  ASSERT_TRUE(start && end);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {30.0, 30.0, 0.0};
  auto* path = new VyrQelTopSplitStep(start, end, Segment(a, b));
  // Its ends touch the domain's edges, which does not count; nothing lies across it.
  EXPECT_EQ(path->ValidatePathInDomains(0.5, 0), 0);
  EXPECT_EQ(path->GetNbSteps(), 2);
  EXPECT_NEAR(path->GetLength(), std::hypot(30.0, 30.0), 1e-4);
  EXPECT_EQ(path->ValidatePath(nullptr, 0.5, 1, 1, 1), 0);
  Destroy(path);
}

TEST(SplitStep, APathAlongTheBoundaryIsCutAtTheVertexItPassesAndEachPieceRunsAlongOneEdge)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* middle = VertexAt(manager, 30.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 0.0);
  ASSERT_TRUE(start && middle && end);
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {60.0, 0.0, 0.0};
  auto* path = new VyrQelTopSplitStep(start, end, Segment(a, b));
  // The vertex half-way is a step of its own; each half lies along one boundary edge from vertex
  // to vertex, which is no conflict.
  ASSERT_EQ(path->ValidatePathInDomains(0.5, 1), 0);
  ASSERT_EQ(path->GetNbSteps(), 3);
  EXPECT_EQ(path->GetNext()->GetVertex(), middle);
  EXPECT_NEAR(path->GetCurve()->GetLength(-1), 30.0, 1e-4);
  EXPECT_NEAR(path->GetLength(), 60.0, 1e-4);
  Destroy(path);
}

TEST(SplitStep, ComputePathCutsAtTheCrossingOfADomainEdgeAndNotAtTheStartVertexOwnEdges)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 30.0);
  ASSERT_TRUE(start && end);
  VyrQelListOfTopologicalObject domains;
  start->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  ASSERT_EQ(domains.Size(), 1);
  auto* left = static_cast<VyrQelTopDomain*>(domains.GetAt(0));
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {60.0, 30.0, 0.0};
  auto* path = new VyrQelTopSplitStep(start, end, Segment(a, b));
  EXPECT_EQ(path->ComputePath(nullptr, 0.5, 0.5), E_INVALIDARG);
  ASSERT_TRUE(SUCCEEDED(path->ComputePath(left, 0.5, 0.5)));
  ASSERT_EQ(path->GetNbSteps(), 3);
  const VyrQelTopSplitStep* crossing = path->GetNext();
  ASSERT_NE(crossing->GetCrossedEdge(), nullptr);
  EXPECT_EQ(crossing->GetCrossedEdge()->GetNumberOfEdgeUse(), 2);  // the edge between the faces
  EXPECT_NEAR(crossing->GetAbscissa(), 15.0, 1e-3);
  EXPECT_NEAR(path->GetCurve()->GetLength(-1), 0.5 * std::hypot(60.0, 30.0), 1e-3);
  EXPECT_NEAR(path->GetLength(), std::hypot(60.0, 30.0), 1e-3);
  Destroy(path);
}

namespace
{
VyrQelTessCurve* Polyline(const std::vector<std::array<double, 2>>& points)
{
  std::vector<double> xyz;
  for (const auto& point : points)
    xyz.insert(xyz.end(), {point[0], point[1], 0.0});
  return new VyrQelTessCurve(static_cast<int>(points.size()), xyz.data(), 1, nullptr);
}

// The point of the plane z = 0 at an abscissa along a straight edge, from its first current vertex.
std::array<double, 2> OnEdge(const VyrQelTopEdge* edge, double abscissa)
{
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  double a[3];
  double b[3];
  ends[0]->GetCurrentCoor(a);
  ends[1]->GetCurrentCoor(b);
  const double ratio = abscissa / edge->GetLengthOnTess();
  return {a[0] + ratio * (b[0] - a[0]), a[1] + ratio * (b[1] - a[1])};
}
}  // namespace

TEST(SplitStep, APathThatJoinsAnEdgeOnTheWayIsCutWhereItJoinsAndWhereItLeaves)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 30.0);
  VyrQelTopVertex* end = VertexAt(manager, 30.0, 30.0);
  VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0.0, 0.0, 30.0, 0.0);
  ASSERT_TRUE(start && end && bottom);
  // Down to the bottom side, along it within a tenth of the tolerance, and up again.
  auto* path = new VyrQelTopSplitStep(start, end, Polyline({{0.0, 30.0}, {10.0, 0.1}, {25.0, 0.1}, {30.0, 30.0}}));
  ASSERT_EQ(path->ValidatePathInDomains(0.5, 1), 0);
  ASSERT_EQ(path->GetNbSteps(), 4);
  const VyrQelTopSplitStep* joins = path->GetNext();
  const VyrQelTopSplitStep* leaves = joins->GetNext();
  ASSERT_EQ(joins->GetCrossedEdge(), bottom);
  ASSERT_EQ(leaves->GetCrossedEdge(), bottom);
  EXPECT_NEAR(OnEdge(bottom, joins->GetAbscissa())[0], 10.0, 0.1);
  EXPECT_NEAR(OnEdge(bottom, leaves->GetAbscissa())[0], 25.0, 0.1);
  EXPECT_EQ(leaves->GetNext()->GetVertex(), end);
  EXPECT_NEAR(joins->GetCurve()->GetLength(-1), 15.0, 0.1);
  Destroy(path);
}

TEST(SplitStep, APathAlongAnEdgeBeyondItsEndIsCutAgainAtThatEnd)
{
  // The path runs from one corner along the lower side, whose last short piece is shorter than the
  // half tolerance: the whole path lies along the long piece, which it leaves at the piece's end.
  // A long piece is told by the length of the contact, a short one by the geometry of its end.
  struct Case
  {
    double pieceEnd;
    double sideEnd;
  };
  for (const Case& c : {Case{29.8, 30.0}, Case{3.0, 3.2}})
  {
    SCOPED_TRACE(c.pieceEnd);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0},
                                                             {c.pieceEnd, 0.0, 0.0},
                                                             {c.sideEnd, 0.0, 0.0},
                                                             {c.sideEnd, 30.0, 0.0},
                                                             {0.0, 30.0, 0.0}}),
                               5.0);
    built.base.topology.SetAlgorithms(&built.algorithms);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
    VyrQelTopVertex* end = VertexAt(manager, c.sideEnd, 0.0);
    VyrQelTopEdge* piece = ActiveEdgeBetween(manager, 0.0, 0.0, c.pieceEnd, 0.0);
    ASSERT_TRUE(start && end && piece);
    auto* path = new VyrQelTopSplitStep(start, end, Polyline({{0.0, 0.0}, {c.sideEnd, 0.0}}));
    ASSERT_EQ(path->ValidatePathInDomains(0.5, 1), 0);
    ASSERT_EQ(path->GetNbSteps(), 3);
    const VyrQelTopSplitStep* atEnd = path->GetNext();
    ASSERT_EQ(atEnd->GetCrossedEdge(), piece);
    EXPECT_NEAR(OnEdge(piece, atEnd->GetAbscissa())[0], c.pieceEnd, 1e-4);
    EXPECT_NEAR(path->GetCurve()->GetLength(-1), c.pieceEnd, 1e-4);
    EXPECT_NEAR(path->GetLength(), c.sideEnd, 1e-4);
    Destroy(path);
  }
}

TEST(SplitStep, AContactInTheMiddleOfACurveIsCutUnlessAnActiveExternalVertexStandsThere)
{
  // The curve rises to within a tenth of the tolerance of the upper side and comes down again.
  // Without the vertex pass, a contact at the side's middle vertex is tolerated and one elsewhere
  // cuts the curve on the side; with it, the vertex itself becomes a step.
  struct Case
  {
    double apex;
    unsigned char vertexFlag;
    int steps;
    bool onVertex;
  };
  for (const Case& c : {Case{15.0, 0, 2, false}, Case{10.0, 0, 3, false}, Case{15.0, 1, 3, true}})
  {
    SCOPED_TRACE(testing::Message() << c.apex << " " << int{c.vertexFlag});
    VyrTestBuiltTopology built(SquareWithMidSideVertices(), 5.0);
    built.base.topology.SetAlgorithms(&built.algorithms);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
    VyrQelTopVertex* end = VertexAt(manager, 30.0, 0.0);
    VyrQelTopVertex* middle = VertexAt(manager, 15.0, 30.0);
    VyrQelTopEdge* upperLeft = ActiveEdgeBetween(manager, 0.0, 30.0, 15.0, 30.0);
    ASSERT_TRUE(start && end && middle && upperLeft);
    VyrQelListOfTopologicalObject domains;
    start->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    ASSERT_EQ(domains.Size(), 1);
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetAt(0));
    auto* path = new VyrQelTopSplitStep(start, end, Polyline({{0.0, 0.0}, {c.apex, 29.9}, {30.0, 0.0}}));
    ASSERT_EQ(path->ValidatePath(domain, 0.5, 1, 1, c.vertexFlag), 0);
    ASSERT_EQ(path->GetNbSteps(), c.steps);
    if (c.steps == 3)
    {
      const VyrQelTopSplitStep* cut = path->GetNext();
      if (c.onVertex)
        EXPECT_EQ(cut->GetVertex(), middle);
      else
      {
        ASSERT_EQ(cut->GetCrossedEdge(), upperLeft);
        EXPECT_NEAR(OnEdge(upperLeft, cut->GetAbscissa())[0], c.apex, 0.1);
      }
    }
    Destroy(path);
  }
}

TEST(SplitStep, AStartVertexNearAnEdgeEndSnapsToItUnlessThatEndCouldGoAndIsNoEndOfThePath)
{
  // A step crosses the square's lower left side 0.2 from one of its ends. The corner could never
  // be inactivated, so the cut snaps to it; the straight middle vertex of the side could, so the
  // cut is made where asked, unless that vertex is an end of the path itself.
  struct Case
  {
    double x;
    bool middleEndsThePath;
    double expected;
    bool made;
  };
  for (const Case& c : {Case{14.8, true, 15.0, false}, Case{14.8, false, 14.8, true}, Case{0.2, false, 0.0, false}})
  {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.middleEndsThePath);
    VyrTestBuiltTopology built(SquareWithMidSideVertices(), 5.0);
    built.base.topology.SetAlgorithms(&built.algorithms);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopVertex* middle = VertexAt(manager, 15.0, 0.0);
    VyrQelTopEdge* side = ActiveEdgeBetween(manager, 0.0, 0.0, 15.0, 0.0);
    ASSERT_TRUE(middle && side);
    const double abscissa = OnEdge(side, 0.0)[0] < 1.0 ? c.x : 15.0 - c.x;
    const double a[3] = {c.x, 0.0, 0.0};
    const double b[3] = {c.x, 30.0, 0.0};
    auto* step = new VyrQelTopSplitStep(Segment(a, b), nullptr, side, abscissa);
    const int vertices = built.Active(VyrQelTopologicalDimension::Vertex);
    VyrQelTopVertex* vertex = nullptr;
    ASSERT_EQ(step->CreateStartVertex(built.modifier, 0.5, side, abscissa, vertex,
                                      c.middleEndsThePath ? middle : nullptr, nullptr),
              0);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(step->GetVertex(), vertex);
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    EXPECT_NEAR(xyz[0], c.expected, 1e-6);
    EXPECT_NEAR(xyz[1], 0.0, 1e-6);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Vertex), vertices + (c.made ? 1 : 0));
    ExpectTopologySound(manager);
    Destroy(step);
  }
}
