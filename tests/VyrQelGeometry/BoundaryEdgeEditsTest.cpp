// The ring of free sides around a square of two triangles: ear geometry, hole normal, cutting an
// edge, collapsing it again and refusing to merge nodes already joined.
#include "GeometryFixtures.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrSupportValidator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GeometryFixtures;

namespace
{
struct Support : VyrQelTessSupport
{
  using VyrQelTessSupport::ComputeNormal;
  using VyrQelTessSupport::ComputeTriangleParams;
  using VyrQelTessSupport::CondenseNodes;
  using VyrQelTessSupport::SplitEdge;
  int& Nodes() { return _numberOfNodes; }
};

int RingSize(VyrQelTessBoundaryEdge* start)
{
  int n = 0;
  VyrQelTessBoundaryEdge* edge = start;
  do
  {
    ++n;
    edge = edge->GetNext();
  } while (edge != start && n < 100);
  return n;
}

double Area(VyrQelTessFace* face)
{
  double area = 0.0;
  for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
  {
    double n[3];
    face->GetTriangles()[t].GetNormal(n);
    area += 0.5 * n[2];
  }
  return area;
}

// The square (0,0)-(1,1) of triangles (0,1,2) and (0,2,3); its ring runs clockwise seen from +z.
struct Square
{
  Square()
  {
    support.Nodes() = 4;
    hand = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    VyrQelTessFace* face = hand.face.get();
    face->GetNodes()[1].uv[0] = 1.0f;
    VyrQelTessTriangle* t = face->GetTriangles();
    first = new VyrQelTessBoundaryEdge(nullptr, &t[0], 1);  // 1 -> 0
    new VyrQelTessBoundaryEdge(first, &t[1], 3);            // 0 -> 3
    new VyrQelTessBoundaryEdge(first, &t[1], 2);            // 3 -> 2
    new VyrQelTessBoundaryEdge(first, &t[0], 2);            // 2 -> 1
  }
  ~Square()
  {
    while (first->GetNext() != first)
      delete first->GetNext();
    delete first;
  }
  Support support;
  HandFace hand;
  VyrQelTessBoundaryEdge* first = nullptr;
};
}  // namespace

TEST(BoundaryEdgeEdits, EarsAndTheHoleNormal)
{
  Square square;
  VyrQelTessBoundaryEdge* second = square.first->GetNext();  // 0 -> 3, after 1 -> 0
  square.support.ComputeTriangleParams(second);
  EXPECT_NEAR(second->_radius2, 0.5, 1e-12);
  EXPECT_NEAR(second->_centre[0], 0.5, 1e-12);
  EXPECT_NEAR(second->_centre[1], 0.5, 1e-12);
  EXPECT_NEAR(second->_coefficients[0], 1.0, 1e-12);

  square.support.ComputeNormal(square.first);
  VyrQelTessBoundaryEdge* edge = square.first;
  do
  {
    EXPECT_NEAR(edge->_normal[2], -1.0, 1e-12);
    edge = edge->GetNext();
  } while (edge != square.first);
}

TEST(BoundaryEdgeEdits, ACutEdgeCollapsesBackToTheSquare)
{
  Square square;
  VyrQelTessFace* face = square.hand.face.get();
  VyrQelTessBoundaryEdge* edge = square.first;  // 1 -> 0
  VyrQelTessBoundaryEdge* before = edge->GetPrevious();
  VyrQelTessBoundaryEdge* cut = square.support.SplitEdge(edge, 0.25, nullptr);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(RingSize(edge), 5);
  EXPECT_EQ(edge->GetPrevious(), cut);
  EXPECT_EQ(cut->GetPrevious(), before);
  EXPECT_EQ(face->GetNumberOfTriangles(), 3);
  EXPECT_NEAR(Area(face), 1.0, 1e-6);
  ExpectSupportSound(square.support, {face});
  // The new node: a quarter of the way from the edge's start, its values shared out the same way,
  // a new number.
  const VyrQelTessNode* node = edge->GetNode();
  EXPECT_NEAR(node->xyz[0], 0.75, 1e-6);
  EXPECT_NEAR(node->uv[0], 0.75, 1e-6);
  EXPECT_EQ(node->number, 4);
  EXPECT_EQ(square.support.Nodes(), 5);
  EXPECT_NEAR(edge->_start[0], 0.75, 1e-12);
  EXPECT_NEAR(cut->_start[0], 1.0, 1e-12);

  // The flat ear of the two halves.
  square.support.ComputeTriangleParams(edge);
  EXPECT_EQ(edge->_radius2, 1e50);
  EXPECT_NEAR(edge->_centre[0], 0.75, 1e-12);

  // Mode 0 moves the end of the cut piece onto its start: the square again.
  VyrQelTessBoundaryEdge* survivor = cut->GetNext();
  ASSERT_EQ(cut->Collapse(0), 1);
  EXPECT_EQ(RingSize(survivor), 4);
  EXPECT_EQ(face->GetNumberOfTriangles(), 2);
  EXPECT_NEAR(Area(face), 1.0, 1e-6);
  EXPECT_NEAR(survivor->_start[0], 1.0, 1e-6);
  EXPECT_EQ(survivor->GetNode()->number, 1);
  ExpectSupportSound(square.support, {face});
  square.first = survivor;
}

TEST(BoundaryEdgeEdits, NodesJoinedBySideAreNotMerged)
{
  Square square;
  VyrQelTessBoundaryEdge* edge1 = square.first;             // node 1
  VyrQelTessBoundaryEdge* edge2 = square.first->GetNext();  // node 0
  EXPECT_EQ(square.support.CondenseNodes(edge1, edge2), 0);
  EXPECT_EQ(square.support.CondenseNodes(nullptr, edge2), 0);
  EXPECT_EQ(edge2->GetNode()->number, 0);
}

// Collapsing an edge of the ear (0,2,3) of the square: the two edges that stay around the lost
// triangle are re-seated on free sides of the other triangle, each running from the node where
// the ring's previous edge ends to the node where its next edge starts.
TEST(BoundaryEdgeEdits, ACollapsedEarLeavesAConnectedRing)
{
  for (const bool collapseLast : {false, true})
  {
    SCOPED_TRACE(collapseLast ? "the ear's second edge" : "the ear's first edge");
    Square square;
    VyrQelTessFace* face = square.hand.face.get();
    VyrQelTessBoundaryEdge* first = square.first->GetNext();  // 0 -> 3, on the ear
    VyrQelTessBoundaryEdge* edge = collapseLast ? first->GetNext() : first;
    VyrQelTessBoundaryEdge* survivor = edge->GetNext()->GetNext();
    ASSERT_EQ(edge->Collapse(0), 1);
    square.first = survivor;
    ASSERT_EQ(RingSize(survivor), 3);
    EXPECT_EQ(face->GetNumberOfTriangles(), 1);
    VyrQelTessBoundaryEdge* ring = survivor;
    do
    {
      SCOPED_TRACE(ring->GetNode()->number);
      VyrQelTessTriangle* triangle = ring->GetTriangle();
      ASSERT_NE(triangle, nullptr);
      const int side = ring->GetSide();
      EXPECT_EQ(triangle->GetNextAnEdgeInAdjacency(side), nullptr);
      EXPECT_EQ(triangle->nodes[side]->number, ring->GetNext()->GetNode()->number);
      ring = ring->GetNext();
    } while (ring != survivor);
  }
}

// Two single triangles whose boundary nodes are brought together: moving the node of the second
// would turn its triangle over, so whichever edge comes first, the node of the first triangle is
// the one that moves, onto the other's place and number.
TEST(BoundaryEdgeEdits, TheNodeThatMovesIsTheOneWhoseTrianglesKeepTheirSide)
{
  for (const bool firstTriangleFirst : {true, false})
  {
    SCOPED_TRACE(firstTriangleFirst);
    Support support;
    support.Nodes() = 6;
    HandFace one = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    HandFace two = MakeFace(&support, {{1.1, 0, 0}, {1.05, 1, 0}, {1.05, -1, 0}}, {{0, 1, 2}});
    for (int k = 0; k < 3; ++k)
      two.face->GetNodes()[k].number = 3 + k;
    auto* moving = new VyrQelTessBoundaryEdge(nullptr, one.face->GetTriangles(), 1);   // at node 1
    auto* staying = new VyrQelTessBoundaryEdge(nullptr, two.face->GetTriangles(), 3);  // at node 3
    ASSERT_EQ(moving->GetNode()->number, 1);
    ASSERT_EQ(staying->GetNode()->number, 3);
    EXPECT_EQ(firstTriangleFirst ? support.CondenseNodes(moving, staying)
                                 : support.CondenseNodes(staying, moving),
              1);
    const VyrQelTessNode& moved = one.face->GetNodes()[1];
    EXPECT_EQ(moved.number, 3);
    EXPECT_NEAR(moved.xyz[0], 1.1, 1e-6);
    EXPECT_EQ(moved.xyz[1], 0.0f);
    const VyrQelTessNode& kept = two.face->GetNodes()[0];
    EXPECT_EQ(kept.number, 3);
    EXPECT_NEAR(kept.xyz[0], 1.1, 1e-6);
    // The edge whose node moved starts where it now is.
    EXPECT_NEAR(moving->_start[0], 1.1, 1e-6);
    delete moving;
    delete staying;
  }
}

// Collapsing the free side from A (1, 0) to B (0, 0) of the triangle (B, A, C) with C at (0, 1):
// beside it lie (C, A, R) in A's fan and (B, C, W) in B's. Moving A onto B flattens the first when R
// is on the line x = 0, moving B onto A flattens the second when W is on the line through C and A.
// The node whose move keeps its fan is the one that moves; when neither does, nothing changes.
TEST(BoundaryEdgeEdits, TheCollapseMovesTheNodeWhoseFanKeepsItsSideOrNone)
{
  const VyrMathVector flatForA{0, 2, 0};
  const VyrMathVector fineForA{1, 1, 0};
  const VyrMathVector flatForB{-1, 2, 0};
  const VyrMathVector fineForB{-1, 0, 0};
  struct Case
  {
    const char* name;
    VyrMathVector r;
    VyrMathVector w;
    int result;
    int moved;  // the node that moved: 0 for A, 1 for B, -1 for none
  };
  const Case cases[] = {
    {"both moves flatten a triangle", flatForA, flatForB, 0, -1},
    {"only B's move does", fineForA, flatForB, 1, 0},
    {"only A's move does", flatForA, fineForB, 1, 1},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    Support support;
    const VyrMathVector a{1, 0, 0};
    const VyrMathVector b{0, 0, 0};
    HandFace hand = MakeFace(&support, {a, b, {0, 1, 0}, test.r, test.w}, {{1, 0, 2}, {2, 0, 3}, {1, 2, 4}});
    VyrQelTessFace* face = hand.face.get();
    VyrQelTessTriangle* t = face->GetTriangles();
    // R -> A on (C, A, R), A -> B on the triangle, B -> W on (B, C, W).
    auto* before = new VyrQelTessBoundaryEdge(nullptr, &t[1], 2);
    auto* edge = new VyrQelTessBoundaryEdge(before, &t[0], 1);
    auto* after = new VyrQelTessBoundaryEdge(before, &t[2], 3);
    ASSERT_EQ(edge->GetNode()->number, 0);
    ASSERT_EQ(after->GetNode()->number, 1);
    ASSERT_EQ(edge->Collapse(1), test.result);
    // The face's triangles may have moved up: each side triangle is found again by its third node.
    auto holding = [face](const VyrQelTessNode* node) -> VyrQelTessTriangle* {
      for (int k = 0; k < face->GetNumberOfTriangles(); ++k)
        if (face->GetTriangles()[k].nodes[2] == node)
          return &face->GetTriangles()[k];
      return nullptr;
    };
    VyrQelTessTriangle* fanOfA = holding(&face->GetNodes()[3]);
    VyrQelTessTriangle* fanOfB = holding(&face->GetNodes()[4]);
    ASSERT_NE(fanOfA, nullptr);
    ASSERT_NE(fanOfB, nullptr);
    const VyrQelTessNode* nodeA = fanOfA->nodes[1];
    const VyrQelTessNode* nodeB = fanOfB->nodes[0];
    if (test.moved < 0)
    {
      EXPECT_EQ(RingSize(before), 3);
      EXPECT_EQ(nodeA->Position(), a);
      EXPECT_EQ(nodeB->Position(), b);
      EXPECT_EQ(nodeA->number, 0);
      EXPECT_EQ(nodeB->number, 1);
      EXPECT_EQ(face->GetNumberOfTriangles(), 3);
      delete edge;
    }
    else
    {
      // The node that moved is where the other was, with its number; the two triangles beside the
      // lost one meet.
      const VyrMathVector where = test.moved == 0 ? b : a;
      const int number = test.moved == 0 ? 1 : 0;
      EXPECT_EQ(nodeA->Position(), where);
      EXPECT_EQ(nodeB->Position(), where);
      EXPECT_EQ(nodeA->number, number);
      EXPECT_EQ(nodeB->number, number);
      EXPECT_EQ(RingSize(before), 2);
      EXPECT_EQ(fanOfA->GetNextAnEdgeInAdjacency(0), fanOfB);
      EXPECT_EQ(fanOfB->GetNextAnEdgeInAdjacency(0), fanOfA);
      // The edges on either side start and end at the node that stayed.
      EXPECT_EQ(VyrMathVector(before->_start) + VyrMathVector(before->_vector), where);
      EXPECT_EQ(VyrMathVector(after->_start), where);
    }
    delete before;
    delete after;
  }
}
