// The front moves over each element: loops close, split and merge, and the counts of nodes, edges
// and loops stay those of the rings; the edges are chosen side by side and level by level.
#include "FrontFixtures.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DPoint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

using FrontFixtures::Boundary;

namespace
{
const std::vector<std::array<double, 2>> kSquare = {{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}};

// The steps along the ring from `from` to an edge that ends (starts) at `node`, one edge at a time.
int StepsForwardToEnd(const VyrQelF2DFrontEdge* from, const VyrQelF2DFrontNode* node)
{
  const int count = from->Component ? from->Component->EdgeCount : 0;
  const VyrQelF2DFrontEdge* edge = from;
  for (int steps = 0; steps < count && edge; ++steps, edge = edge->Next)
    if (edge->End == node)
      return steps;
  return -1;
}

int StepsBackToStart(const VyrQelF2DFrontEdge* from, const VyrQelF2DFrontNode* node)
{
  const int count = from->Component ? from->Component->EdgeCount : 0;
  const VyrQelF2DFrontEdge* edge = from;
  for (int steps = 0; steps < count && edge; ++steps, edge = edge->Previous)
    if (edge->Start == node)
      return steps;
  return -1;
}

// The walks of every edge of the front to every node of it count the steps of a plain walk.
void ExpectWalksAsStepByStep(const VyrQelF2DFront& front)
{
  for (const VyrQelF2DFrontComp* component = front.FirstComp; component; component = component->Next)
  {
    const VyrQelF2DFrontEdge* edge = component->FirstEdge;
    for (int i = 0; i < component->EdgeCount && edge; ++i, edge = edge->Next)
      for (const VyrQelF2DFrontNode* node = front.FirstNode; node; node = node->Next)
      {
        ASSERT_EQ(edge->IndexOfEnd(node), StepsForwardToEnd(edge, node));
        ASSERT_EQ(edge->IndexOfStart(node), StepsBackToStart(edge, node));
      }
  }
}

// Every ring closes after as many edges as its loop counts, its edges name the loop, and the
// front's counts are the sums over the rings; the nodes on the front are those the edges use, and
// each loop's count of the counted priority group is that of its ring.
void ExpectSound(const VyrQelF2DFront& front)
{
  int edges = 0;
  int loops = 0;
  std::set<const VyrQelF2DFrontNode*> used;
  for (const VyrQelF2DFrontComp* component = front.FirstComp; component; component = component->Next)
  {
    ++loops;
    const VyrQelF2DFrontEdge* edge = component->FirstEdge;
    ASSERT_NE(edge, nullptr);
    int inCountedGroup = 0;
    for (int i = 0; i < component->EdgeCount; ++i, edge = edge->Next)
    {
      EXPECT_EQ(edge->Component, component);
      EXPECT_EQ(edge->Next->Previous, edge);
      EXPECT_EQ(edge->End, edge->Next->Start);
      used.insert(edge->Start);
      inCountedGroup += edge->PriorityGroup == front.CountedGroup ? 1 : 0;
    }
    EXPECT_EQ(edge, component->FirstEdge);
    if (front.CountedGroup != 0)
    {
      EXPECT_EQ(component->CountedGroupEdges, inCountedGroup);
    }
    edges += component->EdgeCount;
  }
  EXPECT_EQ(loops, front.CompCount);
  EXPECT_EQ(edges, front.EdgeCount);
  EXPECT_EQ(static_cast<int>(used.size()), front.NodeCount);
  ExpectWalksAsStepByStep(front);
}

VyrQelF2DFrontNode* NodeAt(const VyrQelF2DFront& front, double x, double y)
{
  for (VyrQelF2DFrontNode* node = front.FirstNode; node; node = node->Next)
    if (std::fabs(node->Point->GetCoordinates()[0] - x) < 1e-9 && std::fabs(node->Point->GetCoordinates()[1] - y) < 1e-9)
      return node;
  return nullptr;
}

VyrQelF2DFrontEdge* EdgeFrom(const VyrQelF2DFrontNode* node) { return node ? node->Outgoing : nullptr; }

// The pick by priority as it is defined: for each group from the current one (1 at first) to one
// past the count, the first edge of that group, loops in list order and edges in ring order.
const VyrQelF2DFrontEdge* FirstOfTheLowestGroup(const VyrQelF2DFront& front)
{
  for (int group = std::max(front.CurrentPriorityGroup, 1); group <= front.PriorityGroupCount + 1; ++group)
    for (const VyrQelF2DFrontComp* component = front.FirstComp; component; component = component->Next)
    {
      const VyrQelF2DFrontEdge* edge = component->FirstEdge;
      for (int i = 0; i < component->EdgeCount && edge; ++i, edge = edge->Next)
        if (edge->PriorityGroup == group)
          return edge;
    }
  return nullptr;
}

// Each edge of the loop takes the group that `groupOf` gives its start point.
template <class GroupOf>
void SetGroups(VyrQelF2DFrontComp* component, GroupOf groupOf)
{
  VyrQelF2DFrontEdge* edge = component->FirstEdge;
  for (int i = 0; i < component->EdgeCount; ++i, edge = edge->Next)
  {
    const double* at = edge->Start->Point->GetCoordinates();
    edge->PriorityGroup = groupOf(at[0], at[1]);
  }
}
}  // namespace

TEST(F2DFrontUpdates, ATriangleOfTheWrongKindOnALoopOfFourFails)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 1);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DFrontEdge* base = front.FirstComp->FirstEdge;
  VyrQelF2DCandTria closing(VyrQelF2DTriaClosing, base->Start, base->End, base->Next->End, base, base->Next,
                            base->Previous);
  EXPECT_EQ(front.AddTriangle(&closing, &grid, 0, 0), 1);
}

// A triangle that would take a side off the front must find it beside its base: a side of another
// loop (as a stale edge pair at a node met twice offers) is refused and the front left as it was.
TEST(F2DFrontUpdates, ASideThatDoesNotFollowTheBaseIsRefused)
{
  for (const int type : {VyrQelF2DTriaPrevious, VyrQelF2DTriaNext})
  {
    SCOPED_TRACE(type);
    Boundary boundary;
    boundary.AddLoop(kSquare, 2);
    boundary.AddLoop({{1.5, 1.0}, {1.5, 3.0}, {2.5, 3.0}, {2.5, 1.0}}, 1);  // a hole, clockwise
    VyrQelF2DFront front;
    VyrQelF2DGrid grid;
    ASSERT_EQ(boundary.Build(front, grid), 0);
    front.InitCoveredAngles();
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 2.0, 0.0));  // (2, 0) to (4, 0)
    VyrQelF2DFrontEdge* hole = EdgeFrom(NodeAt(front, 2.5, 1.0));  // (2.5, 1) to (1.5, 1)
    ASSERT_NE(base, nullptr);
    ASSERT_NE(hole, nullptr);
    const bool previous = type == VyrQelF2DTriaPrevious;
    VyrQelF2DFrontNode* corner = previous ? hole->Start : hole->End;
    VyrQelF2DCandTria taking(type, base->Start, base->End, corner, base, previous ? nullptr : hole,
                             previous ? hole : nullptr);
    const int edges = front.EdgeCount;
    const int nodes = front.NodeCount;
    EXPECT_EQ(front.AddTriangle(&taking, &grid, 0, 0), 1);
    EXPECT_EQ(front.EdgeCount, edges);
    EXPECT_EQ(front.NodeCount, nodes);
    EXPECT_EQ(front.CompCount, 2);
    ExpectSound(front);
  }
}

TEST(F2DFrontUpdates, TrianglesCloseALoopOfThree)
{
  Boundary boundary;
  boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {2.0, 3.0}}, 1);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DFrontEdge* base = front.FirstComp->FirstEdge;
  VyrQelF2DCandTria closing(VyrQelF2DTriaClosing, base->Start, base->End, base->Next->End, base, base->Next,
                            base->Previous);
  ASSERT_EQ(front.AddTriangle(&closing, &grid, 0, 0), 0);
  EXPECT_EQ(front.EdgeCount, 0);
  EXPECT_EQ(front.NodeCount, 0);
  EXPECT_EQ(front.CompCount, 0);
  EXPECT_EQ(front.FirstNode, nullptr);
}

TEST(F2DFrontUpdates, AnElementToAnotherLoopMergesAndToItsOwnLoopSplits)
{
  {
    SCOPED_TRACE("merge");
    Boundary boundary;
    boundary.AddLoop(kSquare, 2);
    boundary.AddLoop({{1.5, 1.0}, {1.5, 3.0}, {2.5, 3.0}, {2.5, 1.0}}, 1);  // a hole, clockwise
    VyrQelF2DFront front;
    VyrQelF2DGrid grid;
    ASSERT_EQ(boundary.Build(front, grid), 0);
    front.InitCoveredAngles();
    ASSERT_EQ(front.CompCount, 2);
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 2.0, 0.0));  // (2, 0) to (4, 0)
    VyrQelF2DFrontNode* corner = NodeAt(front, 2.5, 1.0);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(corner, nullptr);
    VyrQelF2DFrontComp* outer = base->Component;
    VyrQelF2DCandTria toHole(VyrQelF2DTriaFrontNode, base->Start, base->End, corner, base, nullptr, nullptr);
    ASSERT_EQ(front.AddTriangle(&toHole, &grid, 0, 0), 0);
    EXPECT_EQ(front.CompCount, 1);
    EXPECT_EQ(front.FirstComp, outer);
    EXPECT_EQ(outer->EdgeCount, 8 + 4 + 1);  // the base gives way to two sides
    ExpectSound(front);
  }
  {
    SCOPED_TRACE("split");
    Boundary boundary;
    boundary.AddLoop(kSquare, 2);
    VyrQelF2DFront front;
    VyrQelF2DGrid grid;
    ASSERT_EQ(boundary.Build(front, grid), 0);
    front.InitCoveredAngles();
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 0.0, 0.0));  // (0, 0) to (2, 0)
    VyrQelF2DFrontNode* top = NodeAt(front, 2.0, 4.0);
    VyrQelF2DCandTria across(VyrQelF2DTriaFrontNode, base->Start, base->End, top, base, nullptr, nullptr);
    ASSERT_EQ(front.AddTriangle(&across, &grid, 0, 0), 0);
    ASSERT_EQ(front.CompCount, 2);
    EXPECT_EQ(front.FirstComp->EdgeCount + front.LastComp->EdgeCount, 8 + 1);
    EXPECT_NE(front.LastComp->Identifier, -1);
    ExpectSound(front);

    // The node is now met twice and has no edge pair: the next element to it finds the wedge it
    // lies in, and splits the right-hand loop again.
    EXPECT_EQ(top->Valence, 4);
    EXPECT_EQ(top->Incoming, nullptr);
    VyrQelF2DFrontEdge* right = EdgeFrom(NodeAt(front, 4.0, 0.0));  // (4, 0) to (4, 2)
    ASSERT_NE(right, nullptr);
    VyrQelF2DFrontComp* rightLoop = right->Component;
    const int rightEdges = rightLoop->EdgeCount;
    VyrQelF2DCandTria again(VyrQelF2DTriaFrontNode, right->Start, right->End, top, right, nullptr, nullptr);
    ASSERT_EQ(front.AddTriangle(&again, &grid, 0, 0), 0);
    EXPECT_EQ(front.CompCount, 3);
    EXPECT_EQ(rightLoop->EdgeCount + front.LastComp->EdgeCount, rightEdges + 1);
    ExpectSound(front);
  }
}

// Loops long enough that the walks along them count far steps: through a merge, a split, a new
// quadrangle and a triangle taken back, every walk counts what a step-by-step walk counts.
TEST(F2DFrontUpdates, WalksAlongLongLoopsCountTheStepsThroughEveryChange)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 8);                                               // 32 edges of 0.5
  boundary.AddLoop({{1.5, 1.0}, {1.5, 3.0}, {2.5, 3.0}, {2.5, 1.0}}, 6);  // a hole, clockwise
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  ExpectSound(front);
  // The points of new corners stay with the front to the end.
  VyrQelF2DPoint pointC;
  VyrQelF2DPoint pointD;

  {
    SCOPED_TRACE("merge");
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 2.0, 0.0));
    VyrQelF2DFrontNode* corner = NodeAt(front, 2.5, 1.0);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(corner, nullptr);
    VyrQelF2DCandTria toHole(VyrQelF2DTriaFrontNode, base->Start, base->End, corner, base, nullptr, nullptr);
    ASSERT_EQ(front.AddTriangle(&toHole, &grid, 0, 0), 0);
    ASSERT_EQ(front.CompCount, 1);
    ExpectSound(front);
  }
  {
    SCOPED_TRACE("split");
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 0.0, 0.0));
    VyrQelF2DFrontNode* top = NodeAt(front, 0.5, 4.0);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(top, nullptr);
    VyrQelF2DCandTria across(VyrQelF2DTriaFrontNode, base->Start, base->End, top, base, nullptr, nullptr);
    ASSERT_EQ(front.AddTriangle(&across, &grid, 0, 0), 0);
    ASSERT_EQ(front.CompCount, 2);
    ExpectSound(front);
  }
  {
    SCOPED_TRACE("quadrangle");
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 3.0, 0.0));
    ASSERT_NE(base, nullptr);
    pointC = *base->End->Point;
    pointD = *base->Start->Point;
    const double c[3] = {3.5, 0.5, 0.0};
    const double d[3] = {3.0, 0.5, 0.0};
    pointC.SetCoordinates(c);
    pointD.SetCoordinates(d);
    VyrQelF2DFrontNode nodeC(&pointC);
    VyrQelF2DFrontNode nodeD(&pointD);
    VyrQelF2DCandQuad quad(6, base->Start, base->End, &nodeC, &nodeD, base, nullptr, nullptr, nullptr);
    ASSERT_EQ(front.AddQuadPlain(&quad, &grid), 0);
    ExpectSound(front);
  }
  {
    SCOPED_TRACE("triangle taken back");
    VyrQelF2DMesh mesh;
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 1.0, 0.0));
    ASSERT_NE(base, nullptr);
    VyrQelF2DPoint apexPoint(*base->Start->Point);
    const double xyz[3] = {1.25, 0.4, 0.0};
    apexPoint.SetCoordinates(xyz);
    VyrQelF2DFrontNode apex(&apexPoint);
    VyrQelF2DCandTria triangle(VyrQelF2DTriaNewPoint, base->Start, base->End, &apex, base, nullptr, nullptr);
    ASSERT_EQ(mesh.AddTriangle(&triangle, &grid), 0);
    ASSERT_EQ(front.AddTriangle(&triangle, &grid, 0, 0), 0);
    ExpectSound(front);
    VyrQelF2DCandTria reopening(mesh.FirstTriangle, &grid);
    ASSERT_EQ(front.AddMeshTriangle(&reopening, &grid), 0);
    ASSERT_EQ(mesh.RemoveTriangle(&reopening, &grid), 0);
    ExpectSound(front);
  }
}

// A merge counts the steps of the joined loop afresh: the outer loop's walks were counted before its
// ring took in the hole's, and after the merge every walk counts what a step-by-step walk counts.
TEST(F2DFrontUpdates, AMergedLoopCountsItsStepsAfresh)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 8);                                           // 32 edges of 0.5
  boundary.AddLoop({{1.5, 1.0}, {1.5, 3.0}, {2.5, 3.0}, {2.5, 1.0}}, 6);  // a hole of 24
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  ExpectWalksAsStepByStep(front);  // both loops counted
  VyrQelF2DFrontComp* outer = front.FirstComp;
  VyrQelF2DFrontComp* hole = outer->Next;
  ASSERT_NE(hole, nullptr);
  ASSERT_EQ(outer->EdgeCount, 32);
  // The rings join the way an element between them joins them: each edge after the cut takes the
  // other ring's next edge.
  VyrQelF2DFrontEdge* cut = EdgeFrom(NodeAt(front, 2.0, 0.0));
  VyrQelF2DFrontEdge* holeCut = EdgeFrom(NodeAt(front, 2.5, 1.0));
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(holeCut, nullptr);
  ASSERT_EQ(cut->Component, outer);
  ASSERT_EQ(holeCut->Component, hole);
  VyrQelF2DFrontEdge* afterCut = cut->Next;
  VyrQelF2DFrontEdge* afterHoleCut = holeCut->Next;
  cut->Next = afterHoleCut;
  afterHoleCut->Previous = cut;
  holeCut->Next = afterCut;
  afterCut->Previous = holeCut;
  ASSERT_EQ(front.MergeComp(outer, hole, cut), 0);
  ASSERT_EQ(front.CompCount, 1);
  ASSERT_EQ(outer->EdgeCount, 56);
  ExpectWalksAsStepByStep(front);
}

TEST(F2DFrontUpdates, AQuadrangleWithTwoNewCornersAdvancesTheFront)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 2);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 2.0, 0.0));
  VyrQelF2DFrontEdge* after = base->Next;
  VyrQelF2DPoint pointC(*base->End->Point);
  VyrQelF2DPoint pointD(*base->Start->Point);
  const double c[3] = {3.0, 1.0, 0.0};
  const double d[3] = {2.0, 1.0, 0.0};
  pointC.SetCoordinates(c);
  pointD.SetCoordinates(d);
  VyrQelF2DFrontNode nodeC(&pointC);
  VyrQelF2DFrontNode nodeD(&pointD);
  VyrQelF2DCandQuad quad(6, base->Start, base->End, &nodeC, &nodeD, base, nullptr, nullptr, nullptr);
  const int nodes = front.NodeCount;
  const int edges = front.EdgeCount;
  ASSERT_EQ(front.AddQuadPlain(&quad, &grid), 0);
  EXPECT_EQ(front.NodeCount, nodes + 2);
  EXPECT_EQ(front.EdgeCount, edges + 2);  // three new sides for the base
  EXPECT_EQ(front.FirstComp->FirstEdge, after);
  EXPECT_NE(quad.C, &nodeC);  // the front made nodes of its own on the points
  EXPECT_EQ(quad.C->Point, &pointC);
  ExpectSound(front);
}

TEST(F2DFrontUpdates, ATriangleTakenBackGivesTheFrontItsFormerLoop)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 1);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DMesh mesh;
  VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 0.0, 0.0));
  VyrQelF2DPoint apexPoint(*base->Start->Point);
  const double xyz[3] = {2.0, 1.0, 0.0};
  apexPoint.SetCoordinates(xyz);
  VyrQelF2DFrontNode apex(&apexPoint);
  VyrQelF2DCandTria triangle(VyrQelF2DTriaNewPoint, base->Start, base->End, &apex, base, nullptr, nullptr);
  ASSERT_EQ(mesh.AddTriangle(&triangle, &grid), 0);
  ASSERT_EQ(front.AddTriangle(&triangle, &grid, 0, 0), 0);
  EXPECT_EQ(front.EdgeCount, 5);
  EXPECT_EQ(front.NodeCount, 5);

  // The triangle returns to the front: its two sides leave, the base comes back, the apex goes.
  VyrQelF2DCandTria reopening(mesh.FirstTriangle, &grid);
  EXPECT_EQ(reopening.SideIsNew[0], 1);
  EXPECT_EQ(reopening.SideIsNew[1], 0);
  EXPECT_EQ(reopening.SideIsNew[2], 0);
  ASSERT_EQ(front.AddMeshTriangle(&reopening, &grid), 0);
  ASSERT_EQ(mesh.RemoveTriangle(&reopening, &grid), 0);
  EXPECT_EQ(front.EdgeCount, 4);
  EXPECT_EQ(front.NodeCount, 4);
  EXPECT_EQ(front.CompCount, 1);
  EXPECT_EQ(mesh.TriangleCount, 0);
  EXPECT_EQ(NodeAt(front, 2.0, 1.0), nullptr);
  ExpectSound(front);
}

// A triangle that touches the front nowhere, taken back, opens a loop of its own: a new last loop
// numbered by the loop count, with three new nodes whose covered angles are the full turn less
// the triangle's corner.
TEST(F2DFrontUpdates, ATriangleAwayFromTheFrontTakenBackOpensALoopOfItsOwn)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 1);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DMesh mesh;
  std::array<VyrQelF2DPoint, 3> points;
  const double corners[3][3] = {{1.0, 1.0, 0.0}, {3.0, 1.0, 0.0}, {1.0, 3.0, 0.0}};
  for (int k = 0; k < 3; ++k)
  {
    points[k] = *front.FirstNode->Point;
    points[k].SetCoordinates(corners[k]);
  }
  VyrQelF2DFrontNode a(&points[0]);
  VyrQelF2DFrontNode b(&points[1]);
  VyrQelF2DFrontNode c(&points[2]);
  VyrQelF2DCandTria inner(VyrQelF2DTriaClosing, &a, &b, &c, nullptr, nullptr, nullptr);
  ASSERT_EQ(mesh.AddTriangle(&inner, &grid), 0);

  VyrQelF2DCandTria reopening(mesh.FirstTriangle, &grid);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(reopening.NodeIsNew[k], 1);
    EXPECT_EQ(reopening.SideIsNew[k], 1);
  }
  VyrQelF2DFrontComp* outer = front.FirstComp;
  ASSERT_EQ(front.AddMeshTriangle(&reopening, &grid), 0);
  ASSERT_EQ(mesh.RemoveTriangle(&reopening, &grid), 0);
  EXPECT_EQ(front.CompCount, 2);
  EXPECT_EQ(front.NodeCount, 7);
  EXPECT_EQ(front.EdgeCount, 7);
  ASSERT_EQ(front.FirstComp, outer);
  VyrQelF2DFrontComp* opened = outer->Next;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(front.LastComp, opened);
  EXPECT_EQ(opened->Identifier, 1);
  EXPECT_EQ(opened->EdgeCount, 3);
  EXPECT_EQ(outer->EdgeCount, 4);
  const double covered[3] = {270.0, 315.0, 315.0};
  for (int k = 0; k < 3; ++k)
  {
    VyrQelF2DFrontNode* node = NodeAt(front, corners[k][0], corners[k][1]);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node, &a);
    EXPECT_EQ(node->Point, &points[k]);
    EXPECT_EQ(node->Outgoing->Component, opened);
    EXPECT_NEAR(node->CoveredAngle, covered[k], 1e-9);
  }
  ExpectSound(front);
  a.Point = b.Point = c.Point = nullptr;
}

// A triangle to a far node of its own loop cuts the loop in two; taken back, it joins the two
// loops again at that node into the loop the front had before, with its base back on it.
TEST(F2DFrontUpdates, ATriangleTakenBackAcrossTwoLoopsJoinsThemIntoOne)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 8);  // 32 edges of 0.5
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DMesh mesh;
  VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 1.5, 0.0));  // (1.5, 0) to (2, 0)
  VyrQelF2DFrontNode* top = NodeAt(front, 2.0, 4.0);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(top, nullptr);
  VyrQelF2DCandTria across(VyrQelF2DTriaFrontNode, base->Start, base->End, top, base, nullptr, nullptr);
  ASSERT_EQ(mesh.AddTriangle(&across, &grid), 0);
  ASSERT_EQ(front.AddTriangle(&across, &grid, 0, 0), 0);
  ASSERT_EQ(front.CompCount, 2);
  ASSERT_EQ(front.EdgeCount, 33);
  EXPECT_EQ(top->Valence, 4);
  ExpectSound(front);

  VyrQelF2DCandTria reopening(mesh.FirstTriangle, &grid);
  ASSERT_EQ(front.AddMeshTriangle(&reopening, &grid), 0);
  ASSERT_EQ(mesh.RemoveTriangle(&reopening, &grid), 0);
  EXPECT_EQ(front.CompCount, 1);
  EXPECT_EQ(front.EdgeCount, 32);
  EXPECT_EQ(front.NodeCount, 32);
  EXPECT_EQ(front.FirstComp->EdgeCount, 32);
  EXPECT_EQ(top->Valence, 2);
  VyrQelF2DFrontEdge* back = EdgeFrom(NodeAt(front, 1.5, 0.0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->End, NodeAt(front, 2.0, 0.0));
  ExpectSound(front);
}

// A triangle to a node of a hole joins the hole's loop to the outer one; taken back, the joined loop
// passes twice through that node and splits there into the two loops the front had before.
TEST(F2DFrontUpdates, ATriangleTakenBackFromAHoleSplitsTheJoinedLoopAgain)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 8);                                           // 32 edges of 0.5
  boundary.AddLoop({{1.5, 1.0}, {1.5, 3.0}, {2.5, 3.0}, {2.5, 1.0}}, 6);  // a hole of 24
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DMesh mesh;
  VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 1.5, 0.0));  // (1.5, 0) to (2, 0)
  VyrQelF2DFrontNode* top = NodeAt(front, 2.0, 1.0);             // on the hole's lower side
  ASSERT_NE(base, nullptr);
  ASSERT_NE(top, nullptr);
  VyrQelF2DCandTria across(VyrQelF2DTriaFrontNode, base->Start, base->End, top, base, nullptr, nullptr);
  ASSERT_EQ(mesh.AddTriangle(&across, &grid), 0);
  ASSERT_EQ(front.AddTriangle(&across, &grid, 0, 0), 0);
  ASSERT_EQ(front.CompCount, 1);
  ASSERT_EQ(front.EdgeCount, 57);
  EXPECT_EQ(top->Valence, 4);
  ExpectSound(front);

  VyrQelF2DCandTria reopening(mesh.FirstTriangle, &grid);
  ASSERT_EQ(front.AddMeshTriangle(&reopening, &grid), 0);
  ASSERT_EQ(mesh.RemoveTriangle(&reopening, &grid), 0);
  EXPECT_EQ(front.CompCount, 2);
  EXPECT_EQ(front.EdgeCount, 56);
  EXPECT_EQ(front.NodeCount, 56);
  EXPECT_EQ(top->Valence, 2);
  ASSERT_NE(front.FirstComp->Next, nullptr);
  EXPECT_EQ(front.LastComp, front.FirstComp->Next);
  const std::set<int> counts = {front.FirstComp->EdgeCount, front.FirstComp->Next->EdgeCount};
  EXPECT_EQ(counts, (std::set<int>{24, 32}));
  VyrQelF2DFrontEdge* back = EdgeFrom(NodeAt(front, 1.5, 0.0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->End, NodeAt(front, 2.0, 0.0));
  EXPECT_NE(back->Component, top->Outgoing->Component);
  ExpectSound(front);
}

TEST(F2DFrontPriorities, LongStraightSidesComeFirstAndShortOnesFollowTheirCorners)
{
  for (int perSide : {12, 11})
  {
    SCOPED_TRACE(perSide);
    Boundary boundary;
    boundary.AddLoop(kSquare, perSide);
    VyrQelF2DFront front;
    VyrQelF2DGrid grid;
    ASSERT_EQ(boundary.Build(front, grid), 0);
    front.InitCoveredAngles();
    front.ComputePriorities(1);
    std::set<int> groups;
    const VyrQelF2DFrontEdge* edge = front.FirstComp->FirstEdge;
    for (int i = 0; i < front.FirstComp->EdgeCount; ++i, edge = edge->Next)
      groups.insert(edge->PriorityGroup);
    if (perSide == 12)
    {
      EXPECT_EQ(groups, std::set<int>{1});
    }
    else
    {
      EXPECT_EQ(groups.size(), 4u);  // one group a side, from corner to corner
    }
  }
}

TEST(F2DFrontPriorities, AStraightRunGoesOnThroughItsCorners)
{
  // Left, bottom and right sides along the axes, 7 edges each, then a slanted top: the straight
  // edges make one run of 21 from the top round to the top again, long enough to keep group 1,
  // though no side alone is.
  Boundary boundary;
  boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 6.0}}, 7);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  front.ComputePriorities(1);

  std::vector<std::set<int>> sides(4);
  const VyrQelF2DFrontEdge* edge = front.FirstComp->FirstEdge;
  for (int i = 0; i < front.FirstComp->EdgeCount; ++i, edge = edge->Next)
    sides[static_cast<std::size_t>(i / 7)].insert(edge->PriorityGroup);
  for (std::size_t straight : {0u, 1u, 3u})
    EXPECT_EQ(sides[straight], std::set<int>{1}) << straight;
  ASSERT_EQ(sides[2].size(), 1u);
  EXPECT_EQ(*sides[2].begin(), 2);  // after the straight group, the side between its corners
}

TEST(F2DFrontPriorities, ALoopThatClosesOnAStraightRunKeepsItsLastSideApartFromItsFirst)
{
  // The loop starts on a flat node just after a long straight run along x: its first side rises at
  // 5 degrees, and the last side between corners is D2 (two collinear halves, 24 edges), then the
  // straight runs down and along x close the loop. D2 does not meet the first side, so the two keep
  // their own groups, and D2, the longest side between corners, comes right after the straight runs.
  const double rise = 5.0 * 3.14159265358979323846 / 180.0;
  const std::array<double, 2> start = {2.0, 0.0};
  const std::array<double, 2> end = {start[0] + 2.0 * std::cos(rise), 2.0 * std::sin(rise)};
  const std::vector<std::array<double, 2>> corners = {start,      end,        {end[0], 2.5}, {2.5, 3.5},
                                                      {1.25, 3.25}, {0.0, 3.0}, {0.0, 0.0}};
  Boundary boundary;
  boundary.AddLoop(corners, 12);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  front.ComputePriorities(1);

  // The groups of the sides, from the loop's first edge: 12 edges a side.
  std::vector<std::set<int>> sides(corners.size());
  const VyrQelF2DFrontEdge* edge = front.FirstComp->FirstEdge;
  for (int i = 0; i < front.FirstComp->EdgeCount; ++i, edge = edge->Next)
    sides[static_cast<std::size_t>(i / 12)].insert(edge->PriorityGroup);
  for (std::size_t straight : {1u, 5u, 6u})
    EXPECT_EQ(sides[straight], std::set<int>{1}) << straight;
  EXPECT_EQ(sides[3], std::set<int>{2});
  EXPECT_EQ(sides[4], std::set<int>{2});
  ASSERT_EQ(sides[0].size(), 1u);
  ASSERT_EQ(sides[2].size(), 1u);
  EXPECT_NE(*sides[0].begin(), *sides[2].begin());
  EXPECT_EQ(std::set<int>({*sides[0].begin(), *sides[2].begin()}), std::set<int>({3, 4}));
  EXPECT_EQ(front.PriorityGroupCount, 4);
}

TEST(F2DFrontSelection, RowsOfBoundaryLayersComeFirstLevelByLevel)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 2);
  boundary.loopLayers = {2};
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  EXPECT_EQ(front.CurrentLevel, -2);
  front.InitCoveredAngles();
  const VyrQelF2DFrontEdge* edge = front.SelectEdge(&grid);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->Start->Point->Level, -2);
  EXPECT_EQ(edge->End->Point->Level, -2);
  EXPECT_EQ(front.CurrentLevel, -2);
  const VyrQelF2DFrontEdge* byPriority = front.SelectEdgeByPriority(&grid, 1);
  ASSERT_NE(byPriority, nullptr);
  EXPECT_EQ(byPriority->Start->Point->Level, -2);
}

TEST(F2DFrontSelection, ThePickByPriorityIsTheFirstEdgeOfTheLowestGroupAsLoopsMergeAndSplit)
{
  auto expectPick = [](VyrQelF2DFront& front, VyrQelF2DGrid& grid) {
    const VyrQelF2DFrontEdge* expected = FirstOfTheLowestGroup(front);
    EXPECT_EQ(front.SelectEdgeByPriority(&grid, 0), expected);
    ExpectSound(front);
  };
  {
    SCOPED_TRACE("merge");
    Boundary boundary;
    boundary.AddLoop(kSquare, 2);
    boundary.AddLoop({{1.5, 1.0}, {1.5, 3.0}, {2.5, 3.0}, {2.5, 1.0}}, 1);
    VyrQelF2DFront front;
    VyrQelF2DGrid grid;
    ASSERT_EQ(boundary.Build(front, grid), 0);
    front.InitCoveredAngles();
    // The outer loop in groups 3 and 4, the hole in group 2 but one side in 4: no edge of group 1.
    front.PriorityGroupCount = 4;
    SetGroups(front.FirstComp, [](double x, double) { return x < 2.0 ? 3 : 4; });
    SetGroups(front.LastComp, [](double x, double y) { return x > 2.0 && y > 2.0 ? 4 : 2; });
    expectPick(front, grid);
    EXPECT_EQ(front.CurrentPriorityGroup, 2);
    expectPick(front, grid);

    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 2.0, 0.0));
    VyrQelF2DFrontNode* corner = NodeAt(front, 2.5, 1.0);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(corner, nullptr);
    VyrQelF2DCandTria toHole(VyrQelF2DTriaFrontNode, base->Start, base->End, corner, base, nullptr, nullptr);
    ASSERT_EQ(front.AddTriangle(&toHole, &grid, 0, 0), 0);
    ASSERT_EQ(front.CompCount, 1);
    expectPick(front, grid);

    // With group 2 used up the pick moves on to the next group found. The groups are written by
    // hand here, so the loops count again.
    SetGroups(front.FirstComp, [](double x, double) { return x < 2.0 ? 3 : 4; });
    front.CountedGroup = 0;
    expectPick(front, grid);
    EXPECT_EQ(front.CurrentPriorityGroup, 3);
  }
  {
    SCOPED_TRACE("split");
    Boundary boundary;
    boundary.AddLoop(kSquare, 2);
    VyrQelF2DFront front;
    VyrQelF2DGrid grid;
    ASSERT_EQ(boundary.Build(front, grid), 0);
    front.InitCoveredAngles();
    front.PriorityGroupCount = 2;
    SetGroups(front.FirstComp,
              [](double x, double y) { return (x >= 2.0 && y < 4.0) || (x == 0.0 && y == 4.0) ? 2 : 1; });
    front.CurrentPriorityGroup = 2;
    expectPick(front, grid);

    // A triangle from the bottom to the top cuts the loop in two, each with edges of group 2.
    VyrQelF2DFrontEdge* base = EdgeFrom(NodeAt(front, 0.0, 0.0));
    VyrQelF2DFrontNode* top = NodeAt(front, 2.0, 4.0);
    VyrQelF2DCandTria across(VyrQelF2DTriaFrontNode, base->Start, base->End, top, base, nullptr, nullptr);
    ASSERT_EQ(front.AddTriangle(&across, &grid, 0, 0), 0);
    ASSERT_EQ(front.CompCount, 2);
    expectPick(front, grid);
    EXPECT_EQ(front.SelectEdgeByPriority(&grid, 0)->Component, front.FirstComp);
  }
}

// An edge on which the mesher found no element waits for the next group; when that is the group
// being picked, the pick still takes the first of its edges in loop order.
TEST(F2DFrontSelection, AnEdgeDeferredIntoTheCurrentGroupIsPickedInLoopOrder)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 2);
  boundary.AddLoop({{1.5, 1.0}, {1.5, 3.0}, {2.5, 3.0}, {2.5, 1.0}}, 1);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  // The outer loop in group 1, the hole in group 2, and the pick has moved on to group 2.
  front.PriorityGroupCount = 2;
  SetGroups(front.FirstComp, [](double, double) { return 1; });
  SetGroups(front.LastComp, [](double, double) { return 2; });
  front.CurrentPriorityGroup = 2;
  ASSERT_EQ(front.SelectEdgeByPriority(&grid, 0)->Component, front.LastComp);

  VyrQelF2DFrontEdge* deferred = front.FirstComp->FirstEdge;
  front.DeferEdge(deferred);
  EXPECT_EQ(deferred->PriorityGroup, 2);
  ExpectSound(front);
  EXPECT_EQ(front.SelectEdgeByPriority(&grid, 0), deferred);
}

TEST(F2DFrontSelection, ANodeTriedTooOftenIsPassedOver)
{
  Boundary boundary;
  boundary.AddLoop(kSquare, 1);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  front.InitCoveredAngles();
  VyrQelF2DFrontNode* first = front.FirstNode;
  first->RotationCount = 11;
  const VyrQelF2DFrontEdge* edge = front.SelectEdgeAtNode(&grid, nullptr, 1.0);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(front.LastNode, first);
  EXPECT_EQ(first->RotationCount, 12);
  // Of the two edges at the node taken, the older one.
  VyrQelF2DFrontNode* taken = front.FirstNode;
  EXPECT_EQ(edge, taken->Incoming->Identifier < taken->Outgoing->Identifier ? taken->Incoming : taken->Outgoing);
}

// A failed update may leave a loop that counts more edges than its ring holds, or that starts in
// another loop's ring: the front is still taken down with each edge deleted once.
TEST(F2DFrontUpdates, AFrontWithMiscountedLoopsIsDeletedWholeOnce)
{
  Boundary boundary;
  boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 2);
  boundary.AddLoop({{1.0, 1.0}, {1.0, 3.0}, {3.0, 3.0}, {3.0, 1.0}}, 1);
  auto front = std::make_unique<VyrQelF2DFront>();
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(*front, grid), 0);
  ASSERT_EQ(front->CompCount, 2);
  VyrQelF2DFrontComp* outer = front->FirstComp;
  VyrQelF2DFrontComp* inner = outer->Next;
  ASSERT_NE(inner, nullptr);
  // The inner ring's own edges are no longer reachable from the front: the test gives them back.
  std::vector<VyrQelF2DFrontEdge*> orphans;
  VyrQelF2DFrontEdge* orphan = inner->FirstEdge;
  for (int i = 0; i < inner->EdgeCount && orphan; ++i, orphan = orphan->Next)
    orphans.push_back(orphan);
  outer->EdgeCount += 5;
  inner->FirstEdge = outer->FirstEdge->Next;
  front.reset();
  for (VyrQelF2DFrontEdge* edge : orphans)
    delete edge;
  SUCCEED();
}
