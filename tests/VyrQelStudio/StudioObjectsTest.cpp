// The studio data model on small meshes built in code: creation, search, orientation, removal,
// lists, stacks and the partition hierarchy.
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelFace.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStNodeIndex.h"
#include "VyrQelStObjectGrid.h"
#include "VyrQelStStack.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSurface.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestBoxSide.h"
#include "VyrTestPrinted.h"
#include "VyrTestReportedErrors.h"
#include "VyrTestStudio.h"
#include "VyrTestViewer.h"

#include <gtest/gtest.h>
#include <vector>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <unordered_map>

namespace
{
// Every pairing of a face's edge with the face's node order: +1 or -1, never 0.
void ExpectOriented(VyrQelStFace* face)
{
  // A face's fathers are its edges. GetFathers writes their number into n and returns the array,
  // so n has a usable value only after this call.
  short n = 0;
  VyrQelStObject** edges = face->GetFathers(n);
  for (int i = 0; i < n; ++i)
    EXPECT_NE(face->GetOrientation(edges[i]), 0);
}
}  // namespace

// Grids of three sizes are compared with counts worked out by formula. For 3 by 2 that gives 4 * 3
// = 12 nodes, 3 * 3 + 2 * 4 = 17 edges and 6 faces, and 12 - 17 + 6 = 1. The sizes differ in nx
// and ny, so swapping the two in the builder or in a formula shows up.
TEST(StudioObjects, AQuadGridHasTheCountsOfAGridAndItsLinksAgree)
{
  struct Case
  {
    int nx;
    int ny;
  };
  for (const Case& size : {Case{1, 1}, Case{3, 2}, Case{5, 4}})
  {
    SCOPED_TRACE(std::to_string(size.nx) + "x" + std::to_string(size.ny));
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, size.nx, size.ny);
    const int nodes = (size.nx + 1) * (size.ny + 1);
    // Horizontal edges come in ny + 1 rows of nx, vertical ones in nx + 1 columns of ny. An edge
    // between two squares is counted once, so a builder that gave each square its own four edges
    // would fail here.
    const int edges = size.nx * (size.ny + 1) + size.ny * (size.nx + 1);
    const int faces = size.nx * size.ny;
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), nodes);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), edges);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), faces);
    EXPECT_EQ(nodes - edges + faces, 1);  // Euler's formula of a disc
    // The partition is the only one with a mesh, so the studio's total must equal its count. The
    // cast is there because the studio counts in unsigned int.
    EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeFace), static_cast<unsigned int>(faces));
    ExpectStudioSound(*test.studio);
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
    {
      ExpectOriented(static_cast<VyrQelStFace*>(object));
      double center[3];
      object->GetCenter(center);
      // Taking the floor away leaves the place within the square, so one expected value serves the
      // whole grid: a centre at x = 3.5 gives 0.5, as does one at x = 0.5. Only x is compared.
      EXPECT_NEAR(center[0] - std::floor(center[0]), 0.5, 1e-12);  // the centre of a unit square
    }
  }
}

// Two triangles stand on the edge a-b. With (a, b, c) and (b, a, d) they run it in opposite senses
// and the validator is silent. With (a, b, c) and (a, b, d) both run it from a to b, which must
// give exactly one report.
TEST(StudioValidator, ReportsNeighboursThatRunTheirCommonEdgeTheSameWay)
{
  for (const bool turned : {false, true})
  {
    SCOPED_TRACE(turned);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStNode* a = test.AddNode(face, 0, 0);
    VyrQelStNode* b = test.AddNode(face, 1, 0);
    VyrQelStNode* c = test.AddNode(face, 0, 1);
    // d lies below the edge and c above it, so the triangles do not overlap and the sense of the
    // common edge is the one thing that changes between the two rounds.
    VyrQelStNode* d = test.AddNode(face, 1, -1);
    test.AddFace(face, {a, b, c});
    test.AddFace(face, turned ? std::vector<VyrQelStNode*>{a, b, d} : std::vector<VyrQelStNode*>{b, a, d});
    const std::vector<std::string> faults = VyrValidateStudio(*test.studio);
    // This has to be an ASSERT: faults[0] is read below, which would be out of range on an empty
    // vector.
    ASSERT_EQ(faults.size(), turned ? 1u : 0u);
    if (turned)
    {
      EXPECT_NE(faults[0].find("orientation"), std::string::npos);
    }
  }
}

// The grid has nodes 0 1 2 in its lower row and 3 4 5 above. A search by nodes must not depend on
// their order, and it must find nothing for two nodes that belong to one square without being
// joined by an edge.
TEST(StudioObjects, ElementsAreFoundFromTheirNodesWhicheverComesFirst)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  VyrQelStObject* forward[2] = {nodes[0], nodes[1]};
  VyrQelStObject* backward[2] = {nodes[1], nodes[0]};
  VyrQelStEdge* edge = VyrQelStEdge::Find(2, forward, face);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(VyrQelStEdge::Find(2, backward, face), edge);
  // The generic search of the sons must reach the same object as the edge's own search, here
  // without naming a partition.
  EXPECT_EQ(VyrQelStObject::FindSon(2, backward, nullptr), edge);
  // Nodes 0 and 4 are opposite corners of the left square. Both belong to it, but no edge joins
  // them, so null is the right answer.
  VyrQelStObject* diagonal[2] = {nodes[0], nodes[4]};
  EXPECT_EQ(VyrQelStEdge::Find(2, diagonal, face), nullptr);

  double direction[3];
  // The edge has length 1, so the returned value and the squared length of the vector both come
  // out as 1. A longer edge would be needed to tell a normalised vector from a plain difference of
  // the ends.
  EXPECT_DOUBLE_EQ(edge->Direction(direction), 1.0);
  EXPECT_DOUBLE_EQ(direction[0] * direction[0] + direction[1] * direction[1], 1.0);

  // The two squares share the edge between nodes 1 and 4, and no other.
  VyrQelStObject* first = face->GetFirst(VyrQelStTypeFace);
  // The faces are taken in the order the partition lists them. The checks on the shared edge hold
  // for either order, since both squares have it.
  auto* left = static_cast<VyrQelStFace*>(first);
  auto* right = static_cast<VyrQelStFace*>(first->GetNext());
  int places[2] = {-1, -1};
  VyrQelStEdge* shared = left->GetCommonEdge(right, places);
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->IsAFather(nodes[1]) && shared->IsAFather(nodes[4]));
  // Neighbours of one orientation run their common edge in opposite senses.
  EXPECT_EQ(left->GetOrientation(shared), -right->GetOrientation(shared));
  // One of the four edges of the left square is shared with the right one, and the other three
  // have a single face: 4 - 1 = 3.
  EXPECT_EQ(VyrQelStObject::GetNbOfBoundary(left), 3);
}

TEST(StudioObjects, TheAngleOfTwoEdgesIsTakenAtTheirCommonNodeFromAStraightLine)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // 3 4 5
  // 0 1 2
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  // Looks up the edge by node numbers and makes nothing, so a pair that is not joined gives null.
  // The ASSERT_TRUE in the loop catches that before the edge is used.
  auto edge = [&](int a, int b)
  {
    VyrQelStObject* ends[2] = {nodes[static_cast<std::size_t>(a)], nodes[static_cast<std::size_t>(b)]};
    return VyrQelStEdge::Find(2, ends, face);
  };
  const double normal[3] = {0.0, 0.0, 1.0};
  // The edge a-b is asked for its angle with c-d. The answer is the turn at the common node: 0-1
  // and 1-2 run on in a line and give 0, not 180, while 0-1 and 1-4 meet at a right corner and
  // give 90.
  struct Case
  {
    int a, b, c, d;
    double angle;
  };
  // Either edge may be the one asked, and the common node may be the start or the end of either.
  for (const Case& c : {Case{0, 1, 1, 2, 0.0}, Case{1, 2, 0, 1, 0.0}, Case{0, 1, 1, 4, 90.0}, Case{1, 4, 0, 1, 90.0},
                        Case{1, 4, 4, 5, 90.0}, Case{3, 4, 4, 5, 0.0}})
  {
    SCOPED_TRACE(testing::Message() << c.a << "-" << c.b << " with " << c.c << "-" << c.d);
    VyrQelStEdge* first = edge(c.a, c.b);
    VyrQelStEdge* second = edge(c.c, c.d);
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->GetAngle(second, normal), c.angle, 1e-9);
  }
  // Without a second edge the answer is -1. It cannot be 0, which already stands for two edges in
  // line.
  EXPECT_EQ(edge(0, 1)->GetAngle(nullptr, normal), -1.0);
}

// A host hexahedron is built, then one of its sides and one of its edges are turned into studio
// objects in both senses. The same side asked for twice must give the same face, and objects made
// later must reuse the studio nodes that already stand for the host nodes.
TEST(StudioObjects, AStudioFaceOrEdgeIsMadeOnTheNodesOfAHostElementsSideInEitherOrientation)
{
  // One unit hexahedron of the host mesh.
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  ASSERT_EQ(manager->CreateMeshPart("block", "3D", nullptr, part), S_OK);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  VyrQelNode* corners[8] = {};
  for (int k = 0; k < 8; ++k)
  {
    // Corners 0 to 3 go round the bottom as (0,0), (1,0), (1,1), (0,1), and 4 to 7 repeat them at
    // z = 1; k = 6 gives (1,1,1). The element is made on the corners in this order, so changing it
    // would change the shape of its sides.
    const double xyz[3] = {static_cast<double>((k == 1 || k == 2 || k == 5 || k == 6) ? 1 : 0),
                           static_cast<double>((k == 2 || k == 3 || k == 6 || k == 7) ? 1 : 0),
                           static_cast<double>(k >= 4 ? 1 : 0)};
    mesh->CreateNode(part, xyz, corners[k]);
  }
  VyrIQelConnectivity* hexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  VyrQelElement* element = nullptr;
  mesh->CreateElement(domain, hexahedron, 8, corners, element);
  // This gives up the test's own hold on the domain. The element made in it is still used until
  // the end of the test.
  domain->Release();
  ASSERT_NE(element, nullptr);
  {
    // The studio lives in a block of its own so that it is gone before the part and the manager
    // are released below. Its objects refer to the host nodes and the host element.
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    // The host face's nodes in the connectivity's order, and the turn of the studio face along them.
    int count = 0;
    const int* local = nullptr;
    ASSERT_EQ(hexahedron->GetFaceNodes(0, count, local), S_OK);
    ASSERT_EQ(count, 4);
    // Tells which way a studio face runs round the host side: 1 in the connectivity's order, -1
    // against it, 0 when the nodes do not match. With A = local[0] and B = local[1], a face
    // walking C A B D has B after A and gives 1; one walking B A D C has B before A and gives -1.
    const auto runs = [&](VyrQelStFace* made)
    {
      VyrQelStListOfObjects around(4);
      made->GetComposition(around);
      std::vector<const void*> hosts;
      for (int i = 0; i < around.GetNumberOf(); ++i)
        hosts.push_back(around[i]->GetExported());
      const auto first = std::find(hosts.begin(), hosts.end(), element->GetNode(local[0]));
      // A face may start at any corner, so the place of the first host node is looked up. Leaving
      // here on a wrong size also keeps the steps modulo 4 below within the vector.
      if (hosts.size() != 4 || first == hosts.end())
        return 0;
      const std::size_t at = static_cast<std::size_t>(first - hosts.begin());
      if (hosts[(at + 1) % 4] == element->GetNode(local[1]))
        return 1;
      // Adding 3 modulo 4 steps back one place without going below zero, which matters because the
      // index is unsigned: from place 0 it gives 3.
      return hosts[(at + 3) % 4] == element->GetNode(local[1]) ? -1 : 0;
    };

    // The side is named by its element and its local number, 0. CreateFace takes a pointer to a
    // non-const face, hence the const_cast at each call.
    const VyrQelFace side(element, 0);
    VyrQelStFace* made = nullptr;
    // Starts at a value the call does not give back, so the 1 expected below must have been
    // written by it.
    int created = -1;
    // The 1 just before the null is the sense asked for, along the connectivity's order; the call
    // with -1 further down asks for the opposite one.
    ASSERT_EQ(test.studio->CreateFace(face, const_cast<VyrQelFace*>(&side), made, created, 0, 1, 1, nullptr), S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(made->GetExported(), element);
    EXPECT_EQ(runs(made), 1);
    // The same side again: its nodes are known, the face is found and nothing is made.
    VyrQelStFace* again = nullptr;
    EXPECT_EQ(test.studio->CreateFace(face, const_cast<VyrQelFace*>(&side), again, created, 0, 1, 1, nullptr),
              S_FALSE);
    // The counter still held 1 from the first call, so this also shows that a search that finds
    // the face sets it back to 0.
    EXPECT_EQ(created, 0);
    EXPECT_EQ(again, made);
    EXPECT_EQ(face->CreateFace(const_cast<VyrQelFace*>(&side)), made);  // the partition's own form
    // Three requests for the same side have been made, yet the partition has just the four
    // corners: the host nodes were recognised, not made anew.
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);

    // Turned the other way, in a partition of its own, on the nodes already known.
    VyrQelExtIStPartition2D* other = test.AddFacePartition(2);
    VyrQelStFace* turned = nullptr;
    ASSERT_EQ(test.studio->CreateFace(other, const_cast<VyrQelFace*>(&side), turned, created, 0, 0, -1, nullptr),
              S_OK);
    ASSERT_NE(turned, nullptr);
    // Both faces stand on the same four nodes but belong to separate partitions, so the one in
    // partition 1 must not be handed back for partition 2.
    EXPECT_NE(turned, made);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(runs(turned), -1);
    // The turned face uses the studio nodes that partition 1 already holds for these host nodes,
    // so partition 2 owns a face and no node.
    EXPECT_EQ(other->GetNumberOf(VyrQelStTypeNode), 0);

    // An edge of the element: a bar between the ends of the local edge, either way.
    ASSERT_EQ(hexahedron->GetEdgeNodes(0, count, local), S_OK);
    // From here local holds the nodes of an edge. The lambda runs reads local through its
    // reference, so it must not be called after this point.
    const VyrQelEdge bar(element, 0);
    VyrQelStEdge* edge = nullptr;
    ASSERT_EQ(test.studio->CreateEdge(face, const_cast<VyrQelEdge*>(&bar), edge, created, 0, 1, -1, nullptr), S_OK);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(created, 1);
    short n = 0;
    VyrQelStObject** ends = edge->GetFathers(n);
    ASSERT_EQ(n, 2);
    // With the sense -1 the bar starts at the last local node of the edge and ends at the first.
    // Using count - 1 for the last one keeps this independent of how many nodes the edge lists.
    EXPECT_EQ(ends[0]->GetExported(), element->GetNode(local[count - 1]));
    EXPECT_EQ(ends[1]->GetExported(), element->GetNode(local[0]));
    // As with the face, the exported entity of the bar is the whole host element, not its edge.
    EXPECT_EQ(edge->GetExported(), element);

    // A side without element is refused.
    const VyrQelFace orphan(nullptr, 0);
    EXPECT_EQ(test.studio->CreateFace(face, const_cast<VyrQelFace*>(&orphan), made, created, 0, 1, 1, nullptr),
              E_UNEXPECTED);
    // The variable made still pointed to the first face before the call, so null here shows that a
    // refused request clears its output.
    EXPECT_EQ(made, nullptr);
  }
  part->Release();
  manager->Release();
}

// The grid has 9 nodes, 12 edges and 4 faces. Taking out its centre must leave the 8 outer nodes
// and the 8 edges of the outline, with no face at all, since each of the four squares has the
// centre as a corner.
TEST(StudioObjects, RemovingANodeTakesItsEdgesAndFacesAndLeavesTheRestSound)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  // The counts are asked of the class, not of this studio, so the test compares the number alive
  // before and after instead of expecting a fixed total.
  unsigned int created = 0;
  unsigned int alive = 0;
  VyrQelStObject::GetCounts(created, alive);
  // The centre node of a 2 by 2 grid carries 4 edges and 4 faces.
  VyrQelStObject::Remove(nodes[4]);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 8);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 8);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  unsigned int aliveAfter = 0;
  VyrQelStObject::GetCounts(created, aliveAfter);
  // One node, four edges and four faces have gone: 1 + 4 + 4 = 9.
  EXPECT_EQ(alive - aliveAfter, 9u);  // outside a transaction the objects are destroyed
  ExpectStudioSound(*test.studio);
}

TEST(StudioObjects, FacesWalkTheirNodesWhateverWayTheirEdgesRunAndAreFoundFromThem)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* p = test.AddNode(face, 0, 0);
  VyrQelStNode* q = test.AddNode(face, 1, 0);
  VyrQelStNode* r = test.AddNode(face, 0, 1);
  // A triangle on (p -> q), (r -> q), (r -> p), and a quadrangle sharing (p -> q) the other way.
  VyrQelStEdge* edges[3] = {test.EdgeBetween(face, p, q), test.EdgeBetween(face, r, q), test.EdgeBetween(face, r, p)};
  // The face must walk p, q, r although its second edge is stored from r to q. The order of the
  // edges decides the walk, and the direction of each edge only decides the sign of its
  // orientation.
  VyrQelStFace* triangle = nullptr;
  ASSERT_EQ(face->CreateFace(3, edges, triangle), S_OK);
  VyrQelStListOfObjects nodes(10);
  ASSERT_EQ(triangle->GetComposition(nodes), S_OK);
  ASSERT_EQ(nodes.GetNumberOf(), 3);
  // The walk starts at p because the first edge runs from p to q. The second edge is then taken
  // from q to r against its own direction, and the third from r back to p along it, which gives
  // the signs 1, -1, 1 below.
  EXPECT_EQ(nodes[0], p);
  EXPECT_EQ(nodes[1], q);
  EXPECT_EQ(nodes[2], r);
  EXPECT_EQ(triangle->GetOrientation(edges[0]), 1);
  EXPECT_EQ(triangle->GetOrientation(edges[1]), -1);
  EXPECT_EQ(triangle->GetOrientation(edges[2]), 1);
  EXPECT_EQ(triangle->GetConnectivity(), VyrQelStFace::GetConnectivity(VyrQelStFace::Tr3));

  VyrQelStNode* below = test.AddNode(face, 1, -1);
  VyrQelStNode* far = test.AddNode(face, 0, -1);
  // Listing q before p makes the quadrangle run the common edge against its stored direction. The
  // triangle runs it from p to q, so the two are neighbours of one orientation, which the
  // validator asks for.
  VyrQelStFace* quadrangle = test.AddFace(face, {q, p, far, below});
  ASSERT_NE(quadrangle, nullptr);
  EXPECT_EQ(quadrangle->GetConnectivity(), VyrQelStFace::GetConnectivity(VyrQelStFace::Qd4));
  ExpectStudioSound(*test.studio);

  // Found from their edges in any order, and only where they are.
  VyrQelStObject* rotated[3] = {edges[2], edges[0], edges[1]};
  EXPECT_EQ(VyrQelStFace::Find(3, rotated, face), triangle);
  short n = 0;
  VyrQelStObject** around = quadrangle->GetFathers(n);
  // The order is turned in a copy, so the array that GetFathers returned stays as it was.
  VyrQelStObject* reversed[4] = {around[3], around[2], around[1], around[0]};
  EXPECT_EQ(VyrQelStFace::Find(4, reversed, face), quadrangle);
  // One side of the quadrangle and two of the triangle: each edge has a face, but no face has all
  // three.
  VyrQelStObject* mixed[3] = {around[1], edges[1], edges[2]};
  EXPECT_EQ(VyrQelStFace::Find(3, mixed, face), nullptr);

  // Removing the shared edge takes both faces and leaves the other edges and every node.
  ASSERT_EQ(VyrQelStObject::Remove(edges[0]), S_OK);
  // Before the removal there are six edges, three of the triangle and three added by the
  // quadrangle, and five nodes. One edge goes with both faces, which leaves five edges and five
  // nodes.
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 5);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 5);
  ExpectStudioSound(*test.studio);
}

// A face is built from its edges through the generic creation whatever their number: at and past
// the count an element's links are held in place for (a hexahedron's twelve edges).
TEST(StudioObjects, AFaceMadeFromManyEdgesKeepsEveryEdgeInItsOrder)
{
  // 12 and 13 lie on the two sides of the number of links held in place; 3 is far below it and 30
  // well above.
  for (const int sides : {3, 12, 13, 30})
  {
    SCOPED_TRACE(std::to_string(sides) + " sides");
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes;
    for (int i = 0; i < sides; ++i)
    {
      const double angle = 2.0 * M_PI * i / sides;
      nodes.push_back(test.AddNode(face, std::cos(angle), std::sin(angle)));
    }
    std::vector<VyrQelStObject*> edges;
    // The modulo closes the polygon: with 12 sides the last edge runs from node 11 to node 0. Each
    // edge runs the way the face walks, so the face can keep nodes and edges in step.
    for (int i = 0; i < sides; ++i)
      edges.push_back(test.EdgeBetween(face, nodes[i], nodes[(i + 1) % sides]));
    // The generic form returns the object itself, with null for a failure, and leaves no status to
    // look at.
    VyrQelStObject* made = face->CreateObject(VyrQelStTypeFace, sides, edges.data());
    ASSERT_NE(made, nullptr);
    short n = 0;
    VyrQelStObject** fathers = made->GetFathers(n);
    ASSERT_EQ(n, sides);
    for (int i = 0; i < sides; ++i)
      EXPECT_EQ(fathers[i], edges[static_cast<std::size_t>(i)]) << i;
    // The list starts with room for 10 and has to grow for the faces of 12 sides and more.
    VyrQelStListOfObjects around(10);
    ASSERT_EQ(made->GetComposition(around), S_OK);
    ASSERT_EQ(around.GetNumberOf(), sides);
    for (int i = 0; i < sides; ++i)
      EXPECT_EQ(around[i], nodes[static_cast<std::size_t>(i)]) << i;
    // The search by edges must also cope with a face whose number of fathers is past the place
    // held for them.
    EXPECT_EQ(VyrQelStFace::Find(sides, edges.data(), face), made);
    ExpectStudioSound(*test.studio);
  }
}

// An edge whose two ends are one node is found only while the studio allows degenerate elements;
// an ordinary edge is found from its ends under either setting.
TEST(StudioObjects, ALoopEdgeIsFoundOnlyWhileDegenerateElementsAreAllowed)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStEdge* ordinary = test.EdgeBetween(face, a, b);
  // Both places name the same node. Creating such an edge works here before the test has set
  // anything about degenerate elements; the setting is tried on the searches.
  VyrQelStNode* ends[2] = {a, a};
  VyrQelStEdge* loop = nullptr;
  ASSERT_EQ(face->CreateEdge(2, ends, loop), S_OK);
  VyrQelStObject* same[2] = {a, a};
  VyrQelStObject* apart[2] = {b, a};
  // The last round turns the setting on again, which shows that the loop was merely passed over in
  // the round with 0 and not removed.
  for (const int allowed : {1, 0, 1})
  {
    SCOPED_TRACE(allowed);
    test.studio->SetAllowDegenerateElement(static_cast<unsigned char>(allowed));
    EXPECT_EQ(VyrQelStEdge::Find(2, same, face), allowed ? loop : nullptr);
    EXPECT_EQ(VyrQelStEdge::Find(2, same, nullptr), allowed ? loop : nullptr);
    // The ends are given in the opposite order to the one the edge was made with, and the loop on
    // node a must not get in the way of the ordinary edge.
    EXPECT_EQ(VyrQelStEdge::Find(2, apart, face), ordinary);
  }
}

// Compares two ways of matching. The plain search is content when enough father places of a son
// are among the objects asked for; the degenerate one also wants each object asked for to be a
// father of the son.
TEST(StudioObjects, TheSonSearchCountsEachFatherPlaceAndTellsALoopApartOnlyInDegenerateMode)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStNode* ends[2] = {a, a};
  VyrQelStEdge* loop = nullptr;
  ASSERT_EQ(face->CreateEdge(2, ends, loop), S_OK);
  VyrQelStObject* same[2] = {a, a};
  VyrQelStObject* apart[2] = {a, b};
  // No edge joins a and b here, so the loop is the single candidate. For {a, b} its two places
  // both hold a, which makes two hits out of two in the plain search, while b remains unmatched in
  // the degenerate one.
  for (const int degenerate : {0, 1})
  {
    SCOPED_TRACE(degenerate);
    test.studio->SetAllowDegenerateElement(static_cast<unsigned char>(degenerate));
    // The generic search finds the loop from {a, a} under either setting, unlike the edge's own
    // search, which gives null while degenerate elements are not allowed.
    EXPECT_EQ(VyrQelStObject::FindSon(2, same, nullptr), loop);
    // Both father places of the loop are among {a, b}: only the degenerate search asks for both.
    EXPECT_EQ(VyrQelStObject::FindSon(2, apart, nullptr), degenerate ? nullptr : loop);
  }
}

// An edge keeps its links in one array: its two ends, then the inner node if there is one, then
// its sons. The test follows that array while an inner node comes, goes and comes again, and
// checks that the son is still found.
TEST(StudioObjects, AnInnerNodeSitsBetweenFathersAndSonsAndGoesWithItsCarrier)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStEdge* edge = test.EdgeBetween(face, nodes[0], nodes[1]);
  short nbSons = 0;
  // The bottom edge of a single square has that square as its one son. It is remembered here
  // because its place in the array shifts when the inner node is put in before it.
  VyrQelStObject* son = edge->GetSons(nbSons)[0];
  ASSERT_EQ(nbSons, 1);

  const double middle[3] = {0.5, 0, 0};
  VyrQel3DPointOnSupport point(middle);
  VyrQelStIntNode* inner = nullptr;
  ASSERT_EQ(face->CreateIntNode(edge, &point, inner), S_OK);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(edge->GetInter(), inner);
  EXPECT_EQ(inner->GetInterSupport(), edge);
  EXPECT_EQ(edge->GetNbOfObjects(), 4);  // two nodes, the inner node, one face
  // Places 0 and 1 hold the ends, so the inner node sits at 2 and the face moves on to 3. GetSons
  // must start after the inner node, which the next line checks.
  EXPECT_EQ(edge->GetSupport()[2], inner);
  EXPECT_EQ(edge->GetSons(nbSons)[0], son);
  EXPECT_EQ(edge->Check(), 0);
  EXPECT_EQ(inner->Check(), 0);

  // An inner node is not removed on its own.
  EXPECT_EQ(VyrQelStObject::Remove(inner), S_FALSE);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeIntNode), 1);

  // The way to take an inner node off is through its carrier; the node's own removal was refused
  // above.
  ASSERT_EQ(VyrQelStObject::RemoveInter(edge), S_OK);
  EXPECT_EQ(edge->GetInter(), nullptr);
  // Back from four links to three. The son has moved down to the place the inner node had, and
  // GetSons must follow.
  EXPECT_EQ(edge->GetNbOfObjects(), 3);
  EXPECT_EQ(edge->GetSons(nbSons)[0], son);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeIntNode), 0);

  // Given again, it leaves with the edge.
  ASSERT_EQ(face->CreateIntNode(edge, &point, inner), S_OK);
  ASSERT_EQ(VyrQelStObject::Remove(edge), S_OK);
  // The square goes as well, since the removed edge was one of its sides.
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeIntNode), 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  ExpectStudioSound(*test.studio);
}

TEST(StudioObjects, ANodeTakesThePlaceOfAnotherInEveryElementBuiltOnIt)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  VyrQelStNode* old = nodes[1];  // on three edges and two squares
  // The new node stands exactly where the old one is, so the squares keep their shape and only the
  // links change. The partition has seven nodes until the replacement.
  VyrQelStNode* taking = test.AddNode(face, 1, 0);
  // The call is made on the node that takes over, and the argument is the one that leaves.
  ASSERT_EQ(taking->Replace(old, 0), S_OK);
  // All three edges of the old node have become sons of the new one. The counts below show that
  // they were carried over and not made a second time: 7 edges and 2 faces as before, and 6 nodes
  // again.
  EXPECT_EQ(taking->GetNbOfSons(), 3);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 6);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 7);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2);
  for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
  {
    VyrQelStListOfObjects corners(4);
    object->GetComposition(corners);
    EXPECT_TRUE(corners.IsIn(taking));
    // The replaced node has left the mesh; from the replacement on, old serves just as a pointer
    // to look for.
    EXPECT_FALSE(corners.IsIn(old));
  }
  ExpectStudioSound(*test.studio);
}

TEST(StudioObjects, ANodeKnowsTheAnglesFacesAndNodesAroundIt)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  // A regular mesh of squares has one square for each 90 degrees around a node: 360 / 90 = 4
  // inside, 2 on a side and 1 at a corner. The grid has these numbers, so the regularity, which
  // measures the departure from them, is 0 at all three.
  struct Case
  {
    int node;
    double angle;
  };
  // Inside, on a side and at a corner of the grid: each node has as many squares as its angle wants.
  for (const Case& c : {Case{4, 360.0}, Case{1, 180.0}, Case{0, 90.0}})
  {
    SCOPED_TRACE(c.node);
    VyrQelStNode* node = nodes[static_cast<std::size_t>(c.node)];
    EXPECT_NEAR(node->GetAngle(), c.angle, 1e-9);
    EXPECT_NEAR(node->GetRegularity(), 0.0, 1e-12);
  }

  VyrQelStNode* centre = nodes[4];
  VyrQelStListOfObjects linked(10);
  // Node 8 is the upper right corner of the grid, not joined to the centre by an edge. If the call
  // added to the list without emptying it, the count would be 5.
  linked.Add(nodes[8]);  // emptied first
  EXPECT_EQ(centre->GetLinkedNodes(linked), 4);
  ASSERT_EQ(linked.GetNumberOf(), 4);
  for (int i : {1, 3, 5, 7})
    EXPECT_TRUE(linked.IsIn(nodes[static_cast<std::size_t>(i)])) << i;

  VyrQelStListOfObjects common(10);
  // A null partition leaves the search open to faces of any partition. The centre and node 1 are
  // joined by an edge between two squares, hence two common faces.
  ASSERT_EQ(centre->GetCommonFaces(nodes[1], common, static_cast<const VyrIQelStPartition*>(nullptr)), S_OK);
  EXPECT_EQ(common.GetNumberOf(), 2);
  // Emptied so that the next count covers the second call alone. The centre and node 0 are
  // opposite corners of a single square.
  common.Reset();
  ASSERT_EQ(centre->GetCommonFaces(nodes[0], common, face), S_OK);
  EXPECT_EQ(common.GetNumberOf(), 1);

  // The lower left square shares two nodes with the lower right one, and one of them with the
  // upper left one: that is their common node.
  std::vector<VyrQelStFace*> squares;
  for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
    squares.push_back(static_cast<VyrQelStFace*>(object));
  ASSERT_EQ(squares.size(), 4u);
  VyrQelStFace* others[2] = {squares[1], squares[2]};
  EXPECT_EQ(squares[0]->GetCommonNode(2, others), centre);
  // With one neighbour alone there are two common nodes, 1 and 4. The answer is null, not an
  // arbitrary one of the two.
  EXPECT_EQ(squares[0]->GetCommonNode(1, others), nullptr);
}

TEST(StudioObjects, RingsOfNodesGrowLayerByLayer)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 4, 4);
  // The rings go through the elements to export, as a mesher leaves them.
  for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
    object->Exportable(1);
  // The grid has five nodes in a row, so number 12 is the third node of the third row, two squares
  // away from each side. That leaves room for exactly two full layers.
  VyrQelStNode* centre = nodes[12];
  // The counts are running totals: layer k takes the places from counts[k] up to, but not
  // including, counts[k + 1]. With two layers {0, 1, 9, 25} puts the centre at 0, the first ring
  // at 1 to 8 and the second at 9 to 24; the totals are 1, 3 * 3 and 5 * 5.
  struct Case
  {
    int layers;
    std::vector<int> counts;
  };
  for (const Case& c : {Case{0, {0, 1}}, Case{1, {0, 1, 9}}, Case{2, {0, 1, 9, 25}}})
  {
    SCOPED_TRACE(c.layers);
    VyrQelStListOfObjects ring(10);
    // An array for n layers needs n + 2 entries: the leading 0, one total for the centre and one
    // for each layer. They start at -1, so an entry left unwritten shows.
    std::vector<int> counts(static_cast<std::size_t>(c.layers + 2), -1);
    ASSERT_EQ(centre->GetLayerNodes(c.layers, ring, nullptr, 0, counts.data()), S_OK);
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(ring.GetNumberOf(), c.counts.back());
    EXPECT_EQ(ring[0], centre);
  }
  VyrQelStListOfObjects ring(10);
  // A negative number of layers is refused, while 0 is valid and gives the node alone.
  EXPECT_EQ(centre->GetLayerNodes(-1, ring, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(StudioObjects, UserFlagsAnswerTheirMaskAndTransactionMarksExcludeEachOther)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* node = test.AddNode(face, 0, 0);
  node->FlagOn(2);
  // The answer is the bit of the flag, not 1: flag 2 gives 1 << 2 = 4. Callers may test it for
  // zero but must not compare it with 1.
  EXPECT_EQ(node->Flag(2), 4);
  EXPECT_EQ(node->Flag(1), 0);
  node->FlagOff(2);
  EXPECT_EQ(node->Flag(2), 0);
  // Flags run from 0 to 5, matching the six slots a studio hands out. A number past them throws.
  EXPECT_THROW(node->Flag(6), std::exception);

  node->CreatedInTransaction(3);
  // The second mark takes the place of the first together with its position, 3 giving way to 4. An
  // object is thus marked as created or as deleted, not both.
  node->DeletedInTransaction(4);
  EXPECT_FALSE(node->IsCreatedInTransaction());
  EXPECT_TRUE(node->IsDeletedInTransaction());
  EXPECT_EQ(node->GetPositionTransaction(), 4);
  node->ResetFromTransaction();
  // -1 means no transaction; 0 could be taken for a position.
  EXPECT_EQ(node->GetPositionTransaction(), -1);
  std::string name;
  node->GetName(name);
  EXPECT_EQ(name, "Node" + std::to_string(node->GetInternalTag()));
}

TEST(StudioLists, KeepOrderWithoutDuplicatesAndAnswerMembershipOnLongLists)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // 16 nodes in a row and 11 rows make the 176.
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 15, 10);  // 176 nodes
  VyrQelStListOfObjects list(10);
  // The first pass adds and the second finds. Both answer S_OK, so the status does not tell the
  // two apart; the number of items afterwards does.
  for (VyrQelStNode* node : nodes)
    ASSERT_EQ(list.FindOrAdd(node), S_OK);
  for (VyrQelStNode* node : nodes)
    ASSERT_EQ(list.FindOrAdd(node), S_OK);
  ASSERT_EQ(list.GetNumberOf(), static_cast<int>(nodes.size()));
  for (std::size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(list[static_cast<int>(i)], nodes[i]);
  EXPECT_EQ(list.IsInFast(nodes.back()), 1);
  list.Remove(nodes.back());
  EXPECT_EQ(list.IsInFast(nodes.back()), 0);
  // An index outside the list gives null instead of reading past the items.
  EXPECT_EQ(list[-1], nullptr);
  EXPECT_EQ(list.Add(nullptr), E_INVALIDARG);

  VyrQelStListOfObjects mixed(10);
  mixed.Add(face->GetFirst(VyrQelStTypeFace));
  mixed.Add(nodes[0]);
  mixed.Add(face->GetFirst(VyrQelStTypeEdge));
  mixed.Add(nodes[0]);
  // Node 0 is in the list twice, so four items become three. They are then out of order on
  // purpose, face, node, edge, and the sort must bring them to dimensions 0, 1, 2.
  EXPECT_EQ(mixed.RemoveDuplicates(), S_OK);
  EXPECT_EQ(mixed.GetNumberOf(), 3);
  EXPECT_EQ(mixed.SortByDimension(), S_OK);
  EXPECT_EQ(mixed[0]->GetDimension(), 0);
  EXPECT_EQ(mixed[1]->GetDimension(), 1);
  EXPECT_EQ(mixed[2]->GetDimension(), 2);
}

// A range of a list appended to the same list, with the growth that moves its items.
TEST(StudioLists, ARangeOfAListAppendsToTheSameList)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 3, 3);
  // The list grows one item at a time, so appending a range has to enlarge the storage that is
  // also being read. The source must be read from where the items are after the growth, not from
  // an address taken before it.
  VyrQelStListOfObjects list(1);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(list.Add(nodes[static_cast<std::size_t>(i)]), S_OK);
  // The numbers are a start and a count, and the answer is the new length: places 1, 2 and 3 are
  // appended to five items, which makes 8. The form that adds one object answers with a status
  // instead.
  EXPECT_EQ(list.Add(list, 1, 3), 8);
  // The whole list onto itself: the range ends exactly where the appended items begin, so the
  // count must be fixed before the copying starts.
  EXPECT_EQ(list.Add(list, 0, 8), 16);
  // Places 10 to 16 are asked for and the last valid one is 15. The range is not cut down to the
  // six items that exist; the whole request is dropped and the length stays 16.
  EXPECT_EQ(list.Add(list, 10, 7), 16);  // past the end: nothing
  const int expected[16] = {0, 1, 2, 3, 4, 1, 2, 3, 0, 1, 2, 3, 4, 1, 2, 3};
  ASSERT_EQ(list.GetNumberOf(), 16);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(list[i], nodes[static_cast<std::size_t>(expected[i])]) << i;
}

// Short lists keep their items in the list itself and longer ones on the heap: copies, assignments
// both ways, growth past the inline slots and the sort by dimension keep every item in its place.
TEST(StudioLists, CopiesAssignmentsAndGrowthKeepTheItemsOnBothSidesOfTheInlineSlots)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 6, 6);  // 49 nodes
  // Returns a list by value, so a failed addition can only be noted with EXPECT: the fatal ASSERT
  // macros need a function that returns void.
  auto filled = [&](int count, int step) {
    VyrQelStListOfObjects list(step);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(list.Add(nodes[static_cast<std::size_t>(i)]), S_OK);
    return list;
  };
  // An ASSERT in this lambda ends the lambda and not the test, so the caller goes on after a wrong
  // length. The items are not read in that case.
  auto holds = [&](const VyrQelStListOfObjects& list, int count, int first) {
    ASSERT_EQ(list.GetNumberOf(), count);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(list[i], nodes[static_cast<std::size_t>(first + i)]) << i;
  };
  for (const int count : {0, 3, 10, 11, 40})
    for (const int step : {1, 10, 25})
    {
      SCOPED_TRACE(std::to_string(count) + " by " + std::to_string(step));
      const VyrQelStListOfObjects list = filled(count, step);
      holds(list, count, 0);
      const VyrQelStListOfObjects copy(list);
      holds(copy, count, 0);
      // A short and a longer list are overwritten by each count, and then overwrite it in turn.
      // This covers assignments that shrink, grow or empty the target, such as 40 items onto 2 and
      // 2 items onto 40.
      for (const int other : {2, 12})
      {
        VyrQelStListOfObjects assigned = filled(other, step);
        assigned = list;
        holds(assigned, count, 0);
        VyrQelStListOfObjects back = list;
        // The source is a temporary that is gone after this statement. The list must own its items
        // by then; storage still shared with the temporary would be dangling when holds reads it.
        back = filled(other, step);
        holds(back, other, 0);
      }
    }
  // Three objects of three dimensions in the inline slots, sorted: nodes, then edges, then faces.
  VyrQelStListOfObjects mixed(10);
  mixed.Add(face->GetFirst(VyrQelStTypeFace));
  mixed.Add(face->GetFirst(VyrQelStTypeEdge));
  mixed.Add(nodes[0]);
  mixed.Add(nodes[1]);
  // The sort must also be stable: both nodes have dimension 0 and keep the order in which they
  // were added.
  EXPECT_EQ(mixed.SortByDimension(), S_OK);
  ASSERT_EQ(mixed.GetNumberOf(), 4);
  EXPECT_EQ(mixed[0], nodes[0]);
  EXPECT_EQ(mixed[1], nodes[1]);
  EXPECT_EQ(mixed[2]->GetDimension(), 1);
  EXPECT_EQ(mixed[3]->GetDimension(), 2);
}

// The hash index of a long list must answer as the plain scan through every change between searches:
// appends that keep it in step, a duplicate that puts it out of step, and the changes that drop it.
TEST(StudioLists, IndexedMembershipFollowsEveryChange)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 15, 10);  // 176 nodes
  VyrQelStListOfObjects list(10);
  // IsIn serves as the reference for IsInFast. Looping over all 176 nodes also asks for those that
  // are not in the list, so a stale entry of the index is caught as well as a lost one.
  auto agrees = [&](const char* step) {
    for (VyrQelStNode* node : nodes)
      ASSERT_EQ(list.IsInFast(node), list.IsIn(node)) << step;
  };
  // Searches are mixed in with the additions: the first is at i = 105, the next at 112, and so on
  // up to 147. An index built by one search must therefore take in the nodes added before the
  // next.
  for (std::size_t i = 0; i < 150; ++i)
  {
    list.Add(nodes[i]);
    if (i > 100 && i % 7 == 0)
      agrees("appends");
  }
  agrees("appends");
  // Node 3 is now in the list twice, so the number of items and the number of distinct ones
  // differ. An index that relies on the two being equal must notice this.
  list.Add(nodes[3]);
  agrees("a duplicate");
  list.Add(nodes[160]);
  agrees("an append after a duplicate");
  list.RemoveDuplicates();
  list.Add(nodes[161]);
  list.FindOrAdd(nodes[162]);
  agrees("appends after the duplicate left");
  list.Remove(nodes[161]);
  agrees("a removal");
  // The first item is overwritten in place. The length does not change, so the index cannot tell
  // from the length that node 0 has left and node 170 has come.
  list.Replace(0, nodes[170]);
  agrees("a replacement");
  // Turning the order keeps the membership but moves the items, so an index that remembers places
  // is out of date. The addition that follows must not go into such an index.
  list.Invert();
  list.Add(nodes[171]);
  agrees("an append after the order turned");
  list.Reset();
  // After the reset the list holds one item; any other node still found comes from an index that
  // was not dropped.
  list.Add(nodes[0]);
  agrees("a reset");
}

TEST(StudioLists, TheNodeIndexFindsWhatAPlainMapFindsThroughEveryChange)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 10, 10);
  // Host entities as a pool lays them out, with the null entity among them; enough of them that the
  // index grows several times and its runs wrap around the end of its array.
  std::vector<char> pool(48 * 400);
  // The entities are 400 addresses 48 bytes apart and the null one, 401 keys in all. They are used
  // as keys and not read through, so plain bytes are enough to stand behind them.
  std::vector<const void*> entities{nullptr};
  for (std::size_t i = 0; i < 400; ++i)
    entities.push_back(pool.data() + 48 * i);

  VyrQelStNodeIndex index;
  std::unordered_map<const void*, VyrQelStNode*> plain;
  // Compares the size first, then asks for each of the 401 entities, the absent ones included, for
  // which the index must answer null.
  auto agrees = [&](int step) {
    ASSERT_EQ(index.Size(), plain.size()) << step;
    for (const void* entity : entities)
    {
      const auto known = plain.find(entity);
      ASSERT_EQ(index.Find(entity), known == plain.end() ? nullptr : known->second) << step;
    }
  };
  // The seed is fixed, so a failure comes back at the same step on every run.
  std::mt19937 random(7);
  for (int step = 0; step < 6000; ++step)
  {
    // The first 3000 steps draw from all 401 entities to make the index grow. The rest draw from
    // the first 133 (401 / 3), so the same keys are removed and set again many times while the
    // others stay in place and must remain reachable.
    const void* entity = entities[random() % (step < 3000 ? entities.size() : entities.size() / 3)];
    // About one step in three removes. The entity may be absent, in which case index and map must
    // both stay unchanged.
    if (random() % 3 == 0)
    {
      index.Remove(entity);
      plain.erase(entity);
    }
    else
    {
      VyrQelStNode* node = nodes[random() % nodes.size()];
      // Setting an entity that is already known replaces its node and must not raise the size,
      // just as the assignment to the map does.
      index.Set(entity, node);
      plain[entity] = node;
    }
    if (step % 50 == 0)
      agrees(step);
  }
  agrees(-1);
  for (const void* entity : entities)
  {
    // Setting a null node counts as a removal, so the map erases the entity; storing a null in it
    // would leave the sizes different.
    index.Set(entity, nullptr);
    plain.erase(entity);
  }
  agrees(-2);
  index.Set(entities[5], nodes[5]);
  index.Clear();
  EXPECT_EQ(index.Find(entities[5]), nullptr);
  EXPECT_EQ(index.Size(), 0u);
}

// The dumps of an object and of a stack print addresses as plain hexadecimal numbers.
TEST(StudioStacks, TheDumpsOfAnObjectAndAStackPrintAddressesInHexadecimal)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  // CreateStack hands the stack over to the caller. As the pointer is declared after the studio,
  // it is destroyed first, while the studio that gave the stack its slot still exists.
  std::unique_ptr<VyrQelStStack> stack(made);
  EXPECT_EQ(stack->PushTop(nodes[0]), 1);
  const std::string printed = VyrTestPrinted([&] {
    nodes[0]->Dump();
    stack->Dump();
  });
  // The patterns follow the printed text letter by letter, its spelling and blanks included, so a
  // change in a dump has to be made here as well. [0-9a-f]+ right after the label matches neither
  // a 0x prefix nor capital digits.
  const char* const lines[] = {
      "Dump of Node[0-9]+ Adress: [0-9a-f]+ \n",
      "\nNext: [0-9a-f]+ Previous: [0-9a-f]+ NbOfSons: [0-9]+ NbOfFathers: [0-9]+ ExportedEntity: [0-9a-f]+\n",
      "\n Son 0 = [^\n]*  Adress :[0-9a-f]+ ExternalTag :",
      "Dump of StStack : [0-9a-f]+ \n",
      "\nTopElement : 1 Bottom: 0  Stack : [0-9a-f]+ \n",
  };
  for (const char* line : lines)
    EXPECT_TRUE(std::regex_search(printed, std::regex(line))) << line << "\n" << printed;
}

TEST(StudioStacks, HoldAnObjectOnceAndSkipTheHolesThatRemovalLeaves)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  for (VyrQelStNode* node : nodes)
    EXPECT_EQ(stack->PushTop(node), 1);
  // A second push of an object still held answers 0 and leaves the stack as it was, with four
  // objects.
  EXPECT_EQ(stack->PushTop(nodes[0]), 0);
  EXPECT_EQ(stack->GetNumberOfObjects(), 4);
  // The object leaves from the middle of the storage without moving the others; its place becomes
  // a hole that the pops must step over.
  EXPECT_EQ(stack->Remove(nodes[3]), 1);
  EXPECT_FALSE(stack->IsIn(nodes[3]));
  EXPECT_EQ(stack->PopTop(), nodes[2]);  // the hole of node 3 is skipped
  // The two ends move towards each other: 2 from the top, 0 from the bottom, then 1 as the last.
  // After that the stack answers null.
  EXPECT_EQ(stack->PopBottom(), nodes[0]);
  EXPECT_EQ(stack->PopTop(), nodes[1]);
  EXPECT_EQ(stack->PopTop(), nullptr);

  // Six slots at most; a freed slot is available again.
  std::vector<std::unique_ptr<VyrQelStStack>> others;
  // Five more stacks and the one above fill the six slots, so the next request must be refused.
  for (int i = 0; i < 5; ++i)
  {
    VyrQelStStack* other = nullptr;
    ASSERT_EQ(test.studio->CreateStack(other), S_OK);
    others.emplace_back(other);
  }
  VyrQelStStack* refused = nullptr;
  EXPECT_EQ(test.studio->CreateStack(refused), E_FAIL);
  // Destroying the last stack is what gives its slot back.
  others.pop_back();
  VyrQelStStack* again = nullptr;
  EXPECT_EQ(test.studio->CreateStack(again), S_OK);
  // This stack was not given to a smart pointer, so it is deleted by hand, before the studio goes.
  delete again;
}

TEST(StudioFlags, SixSlotsAreHandedOutInOrderAndAFreedOneComesBackFirst)
{
  VyrTestStudio test;
  // The owners are known by their addresses alone. There is one more of them than there are slots.
  int owners[7] = {};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(test.studio->GetFlag(&owners[i]), i);
  EXPECT_EQ(test.studio->GetFlag(&owners[6]), -1);
  ASSERT_EQ(test.studio->FreeFlag(2), S_OK);
  EXPECT_EQ(test.studio->GetFlag(&owners[6]), 2);
  // An owner that already has slot 2 is not given it again: each call asks for a new slot, and
  // none is left.
  EXPECT_EQ(test.studio->GetFlag(&owners[6]), -1);
  // The valid slots are 0 to 5, so the two numbers just outside are refused.
  EXPECT_EQ(test.studio->FreeFlag(-1), E_INVALIDARG);
  EXPECT_EQ(test.studio->FreeFlag(6), E_INVALIDARG);
}

TEST(StudioStacks, AStackInVisualModeShowsWhatItTakesAndErasesWhatItGivesBack)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();  // the handle holds it
  // A plain pointer used to read what the viewer has recorded; the handle above keeps the viewer
  // alive.
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);

  // In the normal mode nothing is shown.
  stack->PushTop(nodes[0]);
  EXPECT_TRUE(seen->objects.empty());
  // The mode applies from here on. Node 0 is already in the stack and is not shown afterwards,
  // which is why three objects are expected below and not four.
  stack->SetMode(1);
  for (int i = 1; i < 4; ++i)
    stack->PushTop(nodes[static_cast<std::size_t>(i)]);
  ASSERT_EQ(seen->objects.size(), 3u);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(seen->objects[static_cast<std::size_t>(i)].first, nodes[static_cast<std::size_t>(i) + 1]);
    EXPECT_EQ(seen->objects[static_cast<std::size_t>(i)].second, 0);
  }
  EXPECT_EQ(stack->PopTop(), nodes[3]);
  EXPECT_EQ(stack->PopBottom(), nodes[0]);
  // Node 0 is erased although it was never shown: in visual mode a pop erases whatever it gives
  // back, without asking how it came in.
  EXPECT_EQ(seen->erased, (std::vector<VyrQelStObject*>{nodes[3], nodes[0]}));

  // Back to the normal mode: what the stack still holds is erased from the view, and its first
  // slot, emptied from the bottom, is passed over.
  seen->erased.clear();
  stack->SetMode(0);
  EXPECT_EQ(seen->erased, (std::vector<VyrQelStObject*>{nodes[1], nodes[2]}));
  // Leaving the visual mode clears the view but not the stack, which still holds nodes 1 and 2.
  EXPECT_EQ(stack->GetNumberOfObjects(), 2);
  seen->erased.clear();
  EXPECT_EQ(stack->PopTop(), nodes[2]);
  EXPECT_TRUE(seen->erased.empty());
  // The studio lets go of the viewer before the handle, declared after the studio, is destroyed.
  test.studio->SetVisu(nullptr);
}

// Only objects marked for export are stacked. The bar is made after the squares and still comes
// first, so the order is by kind and not by age.
TEST(StudioStacks, APartitionStacksItsElementsEdgesFirstAndLeavesTheRest)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  auto* left = face->GetFirst(VyrQelStTypeFace);
  auto* right = left->GetNext();
  right->Exportable(1);
  VyrQelStNode* far = test.AddNode(face, 5, 5);
  VyrQelStEdge* bar = test.EdgeBetween(face, nodes[2], far);
  bar->Exportable(1);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  // The 1 is a status and not a count; two objects are on the stack. The plain sides of the
  // squares are edges too but are not marked, so they stay out.
  ASSERT_EQ(face->GetElements(*stack), 1);
  ASSERT_EQ(stack->GetNumberOfObjects(), 2);
  EXPECT_EQ((*stack)[0], bar);
  EXPECT_EQ((*stack)[1], right);
  EXPECT_FALSE(stack->IsIn(left));
}

TEST(StudioStacks, AnObjectRemovedWhileListedIsNotHandedOutAfterwards)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 1, 1);
  VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace);
  VyrQelStObject* edge = face->GetFirst(VyrQelStTypeEdge);
  ASSERT_NE(quad, nullptr);
  ASSERT_NE(edge, nullptr);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  EXPECT_EQ(stack->PushTop(quad), 1);
  // Removing the edge takes the quadrangle built on it along; the stack must forget it.
  EXPECT_EQ(VyrQelStObject::Remove(edge), S_OK);
  // Null also shows that nothing else was left on the stack: the quadrangle had been its one
  // object.
  EXPECT_EQ(stack->PopTop(), nullptr);
}

TEST(StudioPartitions, AfterARemovalEveryOtherTagStillFindsItsOwnPartition)
{
  // Removing a partition closes the gap in the tag table; the later tags must keep their partitions.
  VyrTestStudio test;
  std::vector<VyrQelExtIStPartition0D*> vertices;
  for (unsigned int tag = 1; tag <= 5; ++tag)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    // The tag is given before Initialize, which enters the partition in the studio, where it is
    // then looked up by that tag.
    vertex->SetTag(tag);
    ASSERT_EQ(vertex->Initialize(test.studio, 0, nullptr, nullptr), S_OK);
    // The test gives up its own reference at once. The studio keeps the partition alive, so the
    // plain pointers in the vector are good until the partition is removed.
    vertex->Release();
    vertices.push_back(vertex);
  }
  for (unsigned int removed : {2u, 4u})
  {
    VyrQelExtIStPartition0D* gone = vertices[removed - 1];
    // Remove makes the studio drop its reference. The extra one keeps the object alive until the
    // call has returned.
    gone->AddRef();
    ASSERT_EQ(gone->Remove(), S_OK);
    gone->Release();
    // The table of expected answers follows: a removed tag must give null. In the second round tag
    // 4 no longer stands at its first place, because the removal of tag 2 moved the later ones
    // down.
    vertices[removed - 1] = nullptr;
    for (unsigned int tag = 1; tag <= 5; ++tag)
      EXPECT_EQ(test.studio->GetPartition(tag), vertices[tag - 1]) << "tag " << tag << " after removing " << removed;
  }
  // -1 asks for partitions of any dimension: 5 - 2 = 3.
  EXPECT_EQ(test.studio->GetNumberOfPartitions(-1), 3u);
  ExpectStudioSound(*test.studio);
}

TEST(StudioPartitions, ObjectsKnowTheirAncestorsAndPartitionsOnACommonFatherAreBrothers)
{
  VyrTestStudio test;
  unsigned int tag = 0;
  // The studio holds the partition once Initialize has run, so the lambda can release it and still
  // return a usable pointer.
  const auto vertex = [&]()
  {
    auto* made = new VyrQelExtIStPartition0D();
    made->SetTag(++tag);
    made->Initialize(test.studio, 0, nullptr, nullptr);
    made->Release();
    return made;
  };
  const auto edge = [&](VyrIQelStPartition* a, VyrIQelStPartition* b)
  {
    auto* made = new VyrQelExtIStPartition1D();
    made->SetTag(++tag);
    VyrIQelStPartition* fathers[2] = {a, b};
    // The first father is the start of the edge, with -1, and the second its end, with 1.
    int orientations[2] = {-1, 1};
    made->Initialize(test.studio, 2, fathers, orientations);
    made->Release();
    return made;
  };
  VyrQelExtIStPartition0D* a = vertex();
  VyrQelExtIStPartition0D* b = vertex();
  VyrQelExtIStPartition0D* c = vertex();
  VyrQelExtIStPartition0D* d = vertex();
  VyrQelExtIStPartition1D* ab = edge(a, b);
  VyrQelExtIStPartition1D* bc = edge(b, c);
  VyrQelExtIStPartition1D* cd = edge(c, d);
  // ab and bc meet in vertex b, while ab and cd have no vertex in common. Brotherhood goes both
  // ways, unlike the ancestry checked further down.
  EXPECT_EQ(ab->IsABrother(bc), 1u);
  EXPECT_EQ(bc->IsABrother(ab), 1u);
  EXPECT_EQ(ab->IsABrother(cd), 0u);
  EXPECT_EQ(ab->IsABrother(nullptr), 0u);

  // A square's face has its edges and their nodes above it, and no node of the next square.
  VyrQelExtIStPartition2D* face = test.AddFacePartition(++tag);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  auto* left = static_cast<VyrQelStFace*>(face->GetFirst(VyrQelStTypeFace));
  ASSERT_NE(left, nullptr);
  VyrQelStEdge* bottom = test.EdgeBetween(face, nodes[0], nodes[1]);
  EXPECT_EQ(left->IsAnAncestor(bottom), 1);
  EXPECT_EQ(left->IsAnAncestor(nodes[0]), 1);
  // The left square stands on nodes 0, 1, 4 and 3. Nodes are two steps up, reached through its
  // edges; node 2 belongs to the right square alone.
  EXPECT_EQ(left->IsAnAncestor(nodes[4]), 1);
  EXPECT_EQ(left->IsAnAncestor(nodes[2]), 0);
  // The question has a direction: the edge is above the face, so the face is not above the edge.
  EXPECT_EQ(bottom->IsAnAncestor(left), 0);
  EXPECT_EQ(left->IsAnAncestor(nullptr), 0);
}

TEST(StudioPartitions, FathersKnowTheirSonsAndRemovingAFatherRemovesItsSons)
{
  VyrTestStudio test;
  auto* start = new VyrQelExtIStPartition0D();
  start->SetTag(1);
  start->Initialize(test.studio, 0, nullptr, nullptr);
  auto* end = new VyrQelExtIStPartition0D();
  end->SetTag(2);
  end->Initialize(test.studio, 0, nullptr, nullptr);
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(3);
  VyrIQelStPartition* fathers[2] = {start, end};
  int orientations[2] = {-1, 1};
  ASSERT_EQ(edge->Initialize(test.studio, 2, fathers, orientations), S_OK);
  // A partition that is already set up answers S_FALSE and is not entered again; the count of
  // three below would show a second entry.
  EXPECT_EQ(edge->Initialize(test.studio, 2, fathers, orientations), S_FALSE);
  // The three references of the test are given up after the edge has been linked to its fathers.
  // From here the studio keeps the partitions.
  start->Release();
  end->Release();
  edge->Release();

  EXPECT_EQ(test.studio->GetNumberOfPartitions(-1), 3u);
  EXPECT_EQ(test.studio->GetPartition(3), edge);
  EXPECT_EQ(edge->GetFatherOrientation(0), -1);
  EXPECT_EQ(edge->GetFatherOrientation(1), 1);
  // The argument is the relative asked about: the edge is a son and a descendant of start, and end
  // is an ancestor of the edge.
  EXPECT_EQ(start->IsASon(edge), 1u);
  EXPECT_EQ(edge->IsAnAncestor(end), 1u);
  EXPECT_EQ(start->IsADescendant(edge), 1u);
  EXPECT_EQ(std::string(edge->GetName()), "Partition3");
  ExpectStudioSound(*test.studio);

  // Needed because start is released by the studio during its own removal and is still used until
  // the call returns.
  start->AddRef();
  EXPECT_EQ(start->Remove(), S_OK);
  EXPECT_EQ(test.studio->GetPartition(3), nullptr);
  EXPECT_EQ(test.studio->GetPartition(1), nullptr);
  // Removing the start vertex takes the edge along, since the edge cannot stand without one of its
  // fathers. The other vertex stays and must have forgotten the edge, as the next check shows.
  EXPECT_EQ(test.studio->GetNumberOfPartitions(-1), 1u);
  EXPECT_EQ(end->GetNumberOfSons(), 0u);
  start->Release();
}

TEST(StudioPartitions, EmptyingAFacePartitionTakesItsMeshAndResetsItsState)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(7);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshEmpty);
  // A 3 by 3 grid has 24 edges, and the 12 on its outline belong to one square each.
  test.MakeQuadGrid(face, 3, 3);
  // All objects lie in the one partition, so the boundary edges are used once: incomplete.
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshIncomplete);
  // A face partition of a surface studio counts among the top partitions to remesh when it is
  // emptied; emptying it again, when there is nothing left, does not count.
  test.studio->ResetToRemesh();
  face->Empty(0);
  // The counter was set to 0 before the mesh was emptied, so 1 stands for this one partition. The
  // second call finds nothing to remove and leaves it at 1.
  EXPECT_EQ(test.studio->GetNumberToRemesh(), 1u);
  face->Empty(0);
  EXPECT_EQ(test.studio->GetNumberToRemesh(), 1u);
  EXPECT_TRUE(face->IsEmpty());
  EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeNode), 0u);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshEmpty);
  ExpectStudioSound(*test.studio);
  // A new mesh is needed because emptying an empty partition would not count. With the counter
  // reset, the 1 below can only come from EmptyWithSpec.
  test.MakeQuadGrid(face, 1, 1);
  test.studio->ResetToRemesh();
  EXPECT_EQ(face->EmptyWithSpec(0, 0, 1), S_OK);
  EXPECT_EQ(test.studio->GetNumberToRemesh(), 1u);
}

namespace
{
// A curve geometry that says when it is deleted.
class WatchedGeometry : public VyrQelTessGeometryCurve
{
public:
  // Takes the flag by reference and clears nothing: the caller must have set it to false.
  explicit WatchedGeometry(bool& deleted) : VyrQelTessGeometryCurve(nullptr), _Deleted(deleted) {}
  // Runs when the last reference is released, which makes the moment of deletion visible from
  // outside.
  ~WatchedGeometry() override { _Deleted = true; }

private:
  // Refers to a variable of the test, so the geometry must be gone before that variable is.
  bool& _Deleted;
};
}  // namespace

TEST(StudioPartitions, GivingAPartitionTheGeometryItAlreadyHoldsKeepsItAlive)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(7);
  bool deleted = false;
  auto* geometry = new WatchedGeometry(deleted);
  // The new object starts with the test's reference, and the partition adds its own, which makes
  // two. The Release that follows leaves the partition's alone.
  EXPECT_EQ(face->SetGeometry(geometry), S_OK);
  geometry->Release();  // the partition now holds the only reference
  // A setter that released the old geometry before taking the new one would bring the count to 0
  // here and delete the object it is about to keep.
  EXPECT_EQ(face->SetGeometry(geometry), S_OK);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(face->GetGeometry(), geometry);
  // The partition gives up the last reference, so the deletion must happen within this call. It
  // also has to happen before the test ends, because the flag is destroyed before the studio that
  // owns the partition.
  EXPECT_EQ(face->SetGeometry(nullptr), S_OK);
  EXPECT_TRUE(deleted);
}

TEST(StudioPartitions, DroppingTheNonBoundingObjectsKeepsWhatTheSonsUseAndMidSideNodesOnlyForQuadraticUsers)
{
  struct Case
  {
    const char* name;
    unsigned char mixed;
    int order;
    int innerNodes;  // left on the used edge
  };
  // A mid-side node is kept when two things hold: the studio mixes element orders and the users
  // are quadratic. The first case has order 2 without mixing and the last has mixing with order 1,
  // and each loses the node.
  for (const Case& c : {Case{"one element order", 0, 2, 0}, Case{"mixed, quadratic users", 1, 2, 1},
                        Case{"mixed, linear users", 1, 1, 0}})
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    test.studio->SetMixElementOrder(c.mixed);
    test.studio->SetElementOrder(c.order);
    // The boundary partition holds the nodes and edges of a unit square, a mid-side node on its
    // bottom edge and a dangling edge out to a node of its own; the face partition its quadrangle.
    auto* boundary = test.AddLinePartition(2);
    // The boundary partition is given as father of the face partition, so the face can be built on
    // the boundary's nodes and edges.
    auto* face = test.AddFacePartition(1, boundary);
    std::vector<VyrQelStNode*> corners;
    for (const auto& xy : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}})
      corners.push_back(test.AddNode(boundary, xy[0], xy[1]));
    for (std::size_t i = 0; i < 4; ++i)
      ASSERT_NE(test.EdgeBetween(boundary, corners[i], corners[(i + 1) % 4]), nullptr);
    ASSERT_NE(test.AddFace(face, corners), nullptr);
    // The quadrangle found its four sides in the father partition, so the face partition has made
    // no edge of its own.
    ASSERT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 0);
    VyrQelStEdge* bottom = test.EdgeBetween(boundary, corners[0], corners[1]);
    const double middle[3] = {0.5, 0, 0};
    VyrQel3DPointOnSupport point(middle);
    VyrQelStIntNode* inner = nullptr;
    ASSERT_EQ(boundary->CreateIntNode(bottom, &point, inner), S_OK);
    // The fifth node hangs on the square by one edge and is used by no face. Edge and node must
    // both go, which takes the boundary from 5 edges and 5 nodes to 4 and 4.
    VyrQelStNode* loose = test.AddNode(boundary, 2, 0);
    ASSERT_NE(test.EdgeBetween(boundary, corners[1], loose), nullptr);
    ASSERT_EQ(boundary->GetNumberOf(VyrQelStTypeEdge), 5);

    boundary->EmptyNonBoundingObjects();
    EXPECT_EQ(boundary->GetNumberOf(VyrQelStTypeEdge), 4);
    EXPECT_EQ(boundary->GetNumberOf(VyrQelStTypeNode), 4);
    EXPECT_EQ(boundary->GetNumberOf(VyrQelStTypeIntNode), c.innerNodes);
    // Reading the bottom edge is allowed here because the quadrangle uses it, so it is among the
    // four that stay.
    EXPECT_EQ(bottom->GetInter() != nullptr, c.innerNodes == 1);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 1);
    ExpectStudioSound(*test.studio);

    // The face partition's quadrangle is used by nothing: it goes, and so does what it used.
    face->EmptyNonBoundingObjects();
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
    // The order matters: the edges of the boundary have lost their user only now that the face
    // partition has dropped its quadrangle. In the first call on the boundary the same four edges
    // were kept.
    boundary->EmptyNonBoundingObjects();
    EXPECT_EQ(boundary->GetNumberOf(VyrQelStTypeEdge), 0);
    EXPECT_EQ(boundary->GetNumberOf(VyrQelStTypeNode), 0);
  }
}

TEST(ObjectGrid, APointFindsEveryFaceWhoseCentreIsWithinACellAndNothingOutside)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 5, 5);
  std::vector<VyrQelStObject*> quads;
  for (VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
    quads.push_back(quad);
  ASSERT_EQ(quads.size(), 25u);

  constexpr double kTolerance = 0.1;
  VyrQelStObjectGrid grid(kTolerance);
  // A grid with no object to size its cells by is refused, and the same grid can still be filled
  // afterwards.
  EXPECT_EQ(grid.FillGrid(0, quads.data()), E_FAIL);
  ASSERT_EQ(grid.FillGrid(static_cast<int>(quads.size()), quads.data()), S_OK);

  // A cell is half the largest quadrangle plus the tolerance; the 27 cells around the point's own
  // reach at least one cell on every side.
  const double cell = 0.5 + kTolerance;
  // The first point is the centre of the middle square: its neighbours' centres are 1.0 away, more
  // than the cell of 0.6, so one face is required. The second, near a corner, is 0.3 and 0.4 from
  // the centre (0.5, 4.5), and that face must be found too.
  const std::array<double, 3> points[] = {{2.5, 2.5, 0.0}, {0.2, 4.9, 0.0}};
  for (const std::array<double, 3>& point : points)
  {
    const double* at = point.data();
    VyrQelStListOfObjects near;
    ASSERT_EQ(grid.GetObjectsAtLocation(at, near), S_OK);
    for (VyrQelStObject* quad : quads)
    {
      double low[3];
      double high[3];
      quad->GetBox(low, high);
      // This asks only that near faces are present. Faces further away may be in the answer as
      // well, since the search takes whole cells, and the test does not object to them.
      if (std::fabs(0.5 * (low[0] + high[0]) - at[0]) < cell && std::fabs(0.5 * (low[1] + high[1]) - at[1]) < cell)
      {
        EXPECT_TRUE(near.IsIn(quad)) << at[0] << " " << at[1];
      }
    }
    // Each face comes once: a bucket is visited once.
    VyrQelStListOfObjects once = near;
    once.RemoveDuplicates();
    EXPECT_EQ(once.GetNumberOf(), near.GetNumberOf());
  }

  VyrQelStListOfObjects outside;
  // The squares end at x = 5 and the nearest centre is at 4.5, so the point is 2.5 away, more than
  // four cells of 0.6. That is no error: the status is S_OK and the list is empty.
  const double beyond[3] = {7.0, 2.0, 0.0};
  ASSERT_EQ(grid.GetObjectsAtLocation(beyond, outside), S_OK);
  EXPECT_EQ(outside.GetNumberOf(), 0);
  ExpectStudioSound(*test.studio);
}

TEST(StudioSupport, OnlyTheCurrentPartitionIsSkippedAndNoneIsOnceTheStudioForgetsIt)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* first = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* second = test.AddFacePartition(2);
  VyrQelStudioBase& studio = *test.studio;
  // 1 when the partition's support is activated, 0 when it was the current one and still active.
  EXPECT_EQ(studio.ActivateSupport(first), 1);
  // The second request in a row is the one that can be skipped, because nothing has changed since
  // the first.
  EXPECT_EQ(studio.ActivateSupport(first), 0);
  EXPECT_EQ(studio.GetCurrentPartition(), first);
  EXPECT_EQ(studio.ActivateSupport(second), 1);
  // The first partition was active before, but the second has taken its place in between. Only the
  // latest is remembered, so this is a real activation again.
  EXPECT_EQ(studio.ActivateSupport(first), 1);
  studio.ResetActivePartition(1);
  EXPECT_EQ(studio.GetCurrentPartition(), nullptr);
  // The same partition as before the reset. Without the reset this would have answered 0.
  EXPECT_EQ(studio.ActivateSupport(first), 1);
  EXPECT_EQ(studio.ActivateSupport(first), 0);
  EXPECT_EQ(studio.ActivateSupport(second), 1);
  EXPECT_EQ(studio.ActivateSupport(second), 0);
  // Asking for no partition answers 1 but does not replace the current one, which stays the
  // second.
  EXPECT_EQ(studio.ActivateSupport(nullptr), 1);
  EXPECT_EQ(studio.GetCurrentPartition(), second);
}

TEST(StudioSupport, TheCurrentPartitionIsActivatedAgainOnceItsSupportWasSwitchedAway)
{
  // A face partition on a surface of the support: other faces made current behind the studio's back
  // leave it current but no longer active, and asking for it activates its surface again.
  VyrTestBoxSide side;
  ASSERT_TRUE(side.IsReady());
  VyrQelTessSurface* surface = side.surface;
  {
    // The studio is in an inner block so that the partition lets go of the surface before the box
    // side that provides it is destroyed.
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    // Without a geometry there would be no surface whose state could be checked; this is what ties
    // the partition to one that can be switched away.
    face->SetGeometry(surface);
    VyrQelStudioBase& studio = *test.studio;
    EXPECT_EQ(studio.ActivateSupport(face), 1);
    EXPECT_TRUE(surface->IsActive());
    EXPECT_EQ(studio.ActivateSupport(face), 0);
    side.support->SetAllCurrentFaces();
    // Checked with ASSERT because the rest is meaningless if the surface is still active: the
    // studio would then rightly skip it.
    ASSERT_FALSE(surface->IsActive());
    EXPECT_EQ(studio.GetCurrentPartition(), face);
    // The partition is still the current one, so comparing partitions alone would give 0 and leave
    // the wrong faces active. The state of the surface has to be looked at as well.
    EXPECT_EQ(studio.ActivateSupport(face), 1);
    EXPECT_TRUE(surface->IsActive());
    EXPECT_EQ(studio.ActivateSupport(face), 0);
  }
}

TEST(StudioObjects, AStudioWithoutAHostMeshHasNothingToExportFindOrImport)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* node = test.AddNode(face, 0, 0);
  VyrQelStListOfPartitions partitions(10);
  partitions.Add(face);
  VyrIQelStudio* studio = test.studio;
  // FindStNode also has a form that takes a void pointer, so the null is given a type to choose
  // between them.
  EXPECT_EQ(studio->FindStNode(static_cast<VyrBaseUnknown*>(nullptr)), nullptr);
  EXPECT_EQ(studio->FindStEdge(nullptr), nullptr);
  EXPECT_EQ(studio->FindStFace(nullptr), nullptr);
  // The forms of Export do not fail alike: the one for a list of partitions returns a status,
  // while those for a single object and for a number throw. Callers need to be ready for both.
  EXPECT_EQ(studio->Export(partitions, 1), E_NOINTERFACE);
  EXPECT_THROW(studio->Export(node), std::exception);
  EXPECT_THROW(studio->Export(1), std::exception);
  EXPECT_EQ(studio->DeleteExportedEntity(node), E_NOINTERFACE);
  EXPECT_EQ(studio->ReplaceExternal(node, nullptr), E_NOINTERFACE);
  EXPECT_EQ(studio->GetExternalTag(node), 0u);
  // The calls that would update or reset something already made have nothing to do and succeed;
  // Import, BuildGeomSupport and AddQuadraticPartition answer that they are not implemented.
  EXPECT_EQ(studio->UpdateAssociativity(), S_OK);
  EXPECT_EQ(studio->ExportAssociativity(), S_OK);
  VyrIQelStPartition* imported = nullptr;
  EXPECT_EQ(studio->Import(face, imported, 0, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(studio->BuildGeomSupport(nullptr), E_NOTIMPL);
  EXPECT_EQ(studio->OpenEdition(), S_OK);
  EXPECT_EQ(studio->FlagExternalObjects(1), S_OK);
  EXPECT_EQ(studio->ResetExportedEntities(1), S_OK);
  EXPECT_EQ(studio->AddQuadraticPartition(face), E_NOTIMPL);
  studio->ClearQuadraticPartitions();
  EXPECT_EQ(studio->GetQuadraticPartitions(), nullptr);
  // The studio is as it was.
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 1);
  ExpectStudioSound(*test.studio);
}

TEST(StudioObjects, TheElementsOfANodeAreItsExportedDescendantsAndAFailedAdditionBelowItsSonsIsReturned)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 4, 4);
  for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
    object->Exportable(1);
  // The faces around the centre node lie below its edges, which are not exported.
  VyrQelStNode* centre = nodes[12];
  VyrQelStListOfObjects elements(10);
  ASSERT_EQ(centre->GetAllElements(elements), S_OK);
  // Each square at the centre has two edges that start there, so it is reached twice on the way
  // down. It must be listed once: 4 and not 8.
  EXPECT_EQ(elements.GetNumberOf(), 4);
  // A list that refuses to grow refuses the first face, two levels down.
  VyrQelStListOfObjects refusing(0);
  // The failure arises in the list while the search is below the edges. It must come back through
  // both levels and not be lost behind an S_OK.
  EXPECT_EQ(centre->GetAllElements(refusing), E_UNEXPECTED);
  EXPECT_EQ(refusing.GetNumberOf(), 0);
}

TEST(StudioPartitions, TheStudioWideMarksAndResetsReachEveryPartition)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* meshed = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* empty = test.AddFacePartition(2);
  VyrIQelStudio* studio = test.studio;
  // The state is set by hand; the partition has no mesh at all. The marks look at the stated
  // state.
  meshed->SetMeshState(VyrQelStMeshMeshed);
  for (VyrQelExtIStPartition2D* face : {meshed, empty})
  {
    // Each partition is also given itself as exported entity, a value that is easy to recognise
    // when the reset is checked at the end.
    face->Freeze();
    face->SetExported(face);
  }
  ASSERT_EQ(studio->UnFreeze(), S_OK);
  EXPECT_EQ(meshed->IsFrozen() + empty->IsFrozen(), 0);

  // Only a meshed partition is marked post-processed; the studio is when all are.
  studio->PostProcessed();
  EXPECT_EQ(meshed->IsPostProcessed(), 1);
  EXPECT_EQ(empty->IsPostProcessed(), 0);
  EXPECT_EQ(studio->IsPostProcessed(), 0);
  // Called on the partition itself, the mark is set without regard to its mesh state. That
  // completes the set, and the studio now answers 1.
  empty->PostProcessed();
  EXPECT_EQ(studio->IsPostProcessed(), 1);
  studio->UnPostProcessed();
  EXPECT_EQ(meshed->IsPostProcessed() + empty->IsPostProcessed(), 0);

  // A mesh state that no longer holds is computed again once the studio resets them.
  empty->SetMeshState(VyrQelStMeshMeshed);
  // The stated value is returned as it is, although the partition is empty. Until the studio
  // resets the states, nothing compares it with the contents.
  EXPECT_EQ(empty->GetMeshState(), VyrQelStMeshMeshed);
  studio->ResetMeshState();
  EXPECT_EQ(empty->GetMeshState(), VyrQelStMeshEmpty);

  studio->ResetExported(empty);
  // The reset is given one partition and must leave the other alone.
  EXPECT_EQ(meshed->GetExported(), meshed);
  EXPECT_EQ(empty->GetExported(), nullptr);
  // Takes away the reference the partition has to itself before the studio is destroyed.
  meshed->SetExported(nullptr);
}

TEST(StudioObjects, AnInnerNodeRefusesASecondCarrierAndACarrierASecondInnerNode)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStEdge* bottom = test.EdgeBetween(face, nodes[0], nodes[1]);
  VyrQelStEdge* top = test.EdgeBetween(face, nodes[2], nodes[3]);
  const double middle[3] = {0.5, 0.0, 0.0};
  VyrQel3DPointOnSupport point(middle);
  VyrQelStIntNode* inner = nullptr;
  ASSERT_EQ(face->CreateIntNode(bottom, &point, inner), S_OK);
  const double high[3] = {0.5, 1.0, 0.0};
  VyrQel3DPointOnSupport other(high);
  VyrQelStIntNode* second = nullptr;
  ASSERT_EQ(face->CreateIntNode(top, &other, second), S_OK);

  // Each refusal is a user error that gives the centre of the object concerned.
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(inner->SetSupport(bottom), S_FALSE);  // its own carrier again
  EXPECT_EQ(inner->SetSupport(top), E_UNEXPECTED);
  EXPECT_EQ(bottom->SetSupport(top), E_UNEXPECTED);  // an edge is no inner node
  EXPECT_EQ(bottom->SetInter(second), E_UNEXPECTED);
  EXPECT_EQ(inner->SetSupport(nullptr), E_UNEXPECTED);
  EXPECT_EQ(bottom->SetInter(nullptr), E_INVALIDARG);
  // Six calls leave three reports, so not every one of them reports. The third report has y = 1,
  // the height of the top edge and its inner node; the other two lie at the bottom.
  EXPECT_EQ(VyrTestReportedErrors("|", true), (std::vector<std::string>{"StudioERR_0004|   0.500|   0.000|   0.000",
                                                         "StudioERR_0003|   0.500|   0.000|   0.000",
                                                         "StudioERR_0001|   0.500|   1.000|   0.000"}));
  VyrQelErrorServices::ClearReportedErrors();
  // The refused calls must have changed nothing: both pairs are still linked as they were made.
  EXPECT_EQ(bottom->GetInter(), inner);
  EXPECT_EQ(top->GetInter(), second);
  ExpectStudioSound(*test.studio);
}

// A carrier that refuses a free inner node leaves it free: the node names no carrier that does not
// hold it, and it can still go to one that takes it.
TEST(StudioObjects, AnInnerNodeRefusedByItsCarrierStaysFree)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* other = test.AddFacePartition(2);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 1, 1);
  const std::vector<VyrQelStNode*> far = test.MakeQuadGrid(other, 1, 1);
  VyrQelStEdge* bottom = test.EdgeBetween(face, grid[0], grid[1]);
  VyrQelStEdge* top = test.EdgeBetween(face, grid[2], grid[3]);
  const double low[3] = {0.5, 0.0, 0.0};
  VyrQel3DPointOnSupport lowPoint(low);
  VyrQelStIntNode* held = nullptr;
  ASSERT_EQ(face->CreateIntNode(bottom, &lowPoint, held), S_OK);

  VyrQel3DPointOnSupport freePoint(low);
  VyrQelStIntNode* loose = nullptr;
  // Without a carrier the inner node is made free, so its link can be tried out in separate steps.
  ASSERT_EQ(face->CreateIntNode(nullptr, &freePoint, loose), S_OK);
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(loose->SetSupport(bottom), E_UNEXPECTED);  // the carrier holds another
  // Looked at after each refusal: a node that wrote down its carrier before the carrier agreed
  // would name one that does not hold it.
  EXPECT_EQ(loose->GetInterSupport(), nullptr);
  EXPECT_EQ(loose->SetSupport(test.EdgeBetween(other, far[0], far[1])), E_FAIL);  // another partition
  EXPECT_EQ(loose->GetInterSupport(), nullptr);
  // The success also shows that the two refusals left no trace on the node, as one that already
  // had a carrier would be turned away here.
  EXPECT_EQ(loose->SetSupport(top), S_OK);
  EXPECT_EQ(loose->GetInterSupport(), top);
  EXPECT_EQ(top->GetInter(), loose);
  EXPECT_EQ(bottom->GetInter(), held);

  // A quadratic element whose new edges would carry an inner node of another partition fails, and
  // the node stays free.
  VyrIQelConnectivity* bar = VyrQelStEdge::GetConnectivity(VyrQelStEdge::Bar3);
  ASSERT_NE(bar, nullptr);
  int count = 0;
  const int* local = nullptr;
  ASSERT_EQ(bar->GetEdgeNodes(0, count, local), S_OK);
  ASSERT_EQ(count, 3);
  const double side[3] = {1.0, 0.5, 0.0};
  VyrQel3DPointOnSupport sidePoint(side);
  VyrQelStIntNode* stranger = nullptr;
  ASSERT_EQ(other->CreateIntNode(nullptr, &sidePoint, stranger), S_OK);
  // The array is filled through local because the element expects its nodes in the connectivity's
  // order: local[0] and local[2] are the ends and local[1] the middle.
  VyrQelStNode* nodes[3] = {};
  nodes[local[0]] = grid[0];
  nodes[local[1]] = stranger;
  nodes[local[2]] = grid[3];  // a diagonal: no edge joins these yet
  VyrQelStObject* element = nullptr;
  // Any failure code will do; what counts is that the creation does not report success with an
  // edge lacking its middle node.
  EXPECT_TRUE(FAILED(face->CreateObject(bar, 3, nodes, element, 1)));
  EXPECT_EQ(stranger->GetInterSupport(), nullptr);
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(StudioObjects, AQuadraticElementOnEdgesThatExistGivesEachFreeEdgeItsMidSideNode)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 1, 1);
  // The grid numbers its nodes row by row, so the last two are exchanged to go round the square:
  // (0,0), (1,0), (1,1), (0,1).
  const std::vector<VyrQelStNode*> corners = {grid[0], grid[1], grid[3], grid[2]};
  VyrIQelConnectivity* quadratic = VyrQelStFace::GetConnectivity(VyrQelStFace::Qd8);
  ASSERT_NE(quadratic, nullptr);
  ASSERT_EQ(quadratic->GetNumberOfEdges(), 4);

  // The bottom edge already carries an inner node of its own; the other three carry none.
  VyrQelStEdge* bottom = test.EdgeBetween(face, grid[0], grid[1]);
  const double low[3] = {0.5, 0.0, 0.0};
  VyrQel3DPointOnSupport lowPoint(low);
  VyrQelStIntNode* held = nullptr;
  ASSERT_EQ(face->CreateIntNode(bottom, &lowPoint, held), S_OK);

  // The element's nodes in the connectivity's order: the corners, then a free inner node in the
  // middle place of every edge.
  std::vector<VyrQelStNode*> nodes(8, nullptr);
  // Edges and mids are filled in step, so place k of both belongs to local edge k of the
  // connectivity.
  std::vector<VyrQelStEdge*> edges;
  std::vector<VyrQelStIntNode*> mids;
  for (int k = 0; k < 4; ++k)
  {
    int count = 0;
    const int* local = nullptr;
    ASSERT_EQ(quadratic->GetEdgeNodes(k, count, local), S_OK);
    ASSERT_EQ(count, 3);
    // Each corner is written twice, once for each of the two edges that meet there, with the same
    // node both times. The corners come first in the numbering, so these indices stay below 4.
    nodes[local[0]] = corners[local[0]];
    nodes[local[2]] = corners[local[2]];
    const double* a = corners[local[0]]->GetCoordinates();
    const double* b = corners[local[2]]->GetCoordinates();
    const double middle[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.0};
    VyrQel3DPointOnSupport point(middle);
    VyrQelStIntNode* mid = nullptr;
    // The middle nodes are made free. Creating the element is what must attach them.
    ASSERT_EQ(face->CreateIntNode(nullptr, &point, mid), S_OK);
    nodes[local[1]] = mid;
    mids.push_back(mid);
    edges.push_back(test.EdgeBetween(face, corners[local[0]], corners[local[2]]));
  }

  VyrQelStObject* element = nullptr;
  ASSERT_TRUE(SUCCEEDED(face->CreateObject(quadratic, 8, nodes.data(), element, 1)));
  // The element had to find the four edges of the square; making quadratic ones beside them would
  // raise the count.
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 4);
  for (std::size_t k = 0; k < 4; ++k)
    if (edges[k] == bottom)
    {
      // The bottom edge keeps the inner node it had, and the one offered for it stays free. The
      // creation succeeds all the same, so a caller must not assume that each middle node it
      // passed has been used.
      EXPECT_EQ(bottom->GetInter(), held);
      EXPECT_EQ(mids[k]->GetInterSupport(), nullptr);
    }
    else
    {
      EXPECT_EQ(edges[k]->GetInter(), mids[k]) << "edge " << k;
      EXPECT_EQ(mids[k]->GetInterSupport(), edges[k]) << "edge " << k;
    }

  // Built again, the element finds everything in place.
  VyrQelStObject* again = nullptr;
  // S_FALSE says that the element was found and not made. It counts as success in SUCCEEDED, so
  // code that needs to know the difference must compare the value itself.
  EXPECT_EQ(face->CreateObject(quadratic, 8, nodes.data(), again, 1), S_FALSE);
  EXPECT_EQ(again, element);
}

TEST(StudioPartitions, StudiosTakeTheNextSerialTagAndTheHighestPartitionTagOnlyRises)
{
  VyrTestStudio first;
  VyrTestStudio second;
  EXPECT_GT(second.studio->GetTag(), first.studio->GetTag());
  // The highest tag is shared by all studios of the process, and other tests may have raised it.
  // The tags used here are therefore counted from its present value.
  const unsigned int before = VyrQelStudioBase::GetHighestPartitionTag();
  first.AddFacePartition(before + 50);
  EXPECT_EQ(VyrQelStudioBase::GetHighestPartitionTag(), before + 50);
  // The lower tag goes to another studio: neither that nor its smaller value may bring the mark
  // down from before + 50.
  second.AddFacePartition(before + 10);
  EXPECT_EQ(VyrQelStudioBase::GetHighestPartitionTag(), before + 50);

  // The geometric resolution is the support's, 0 without one.
  EXPECT_EQ(first.studio->GetGeometricResolution(), 0.0);
  const VyrTestBoxSide side;
  ASSERT_TRUE(side.IsReady());
  second.studio->SetGeomSupport(side.support.get());
  EXPECT_DOUBLE_EQ(second.studio->GetGeometricResolution(), side.support->GetGeometricResolution());
  EXPECT_GT(second.studio->GetGeometricResolution(), 0.0);
  // The side is declared after the studios and destroyed before them, so the studio must drop its
  // support here.
  second.studio->SetGeomSupport(nullptr);
}

TEST(StudioObjects, ANodeHasNoEdgeSagQualityOrOrientationOfItsOwnAndAnEdgeIsItsOwnEdge)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStNode* node = nodes[0];
  VyrQelStListOfObjects edges(4);
  EXPECT_EQ(node->GetEdges(edges), S_OK);
  EXPECT_EQ(edges.GetNumberOf(), 0);
  // The starting values, -1 here and 7 for the status below, cannot be mistaken for answers: the
  // zeros must have been written by the calls, even though the sag is reported as not implemented.
  double sag = -1.0;
  EXPECT_EQ(node->ComputeSag(sag, nullptr), E_NOTIMPL);
  EXPECT_EQ(sag, 0.0);
  std::uint32_t status = 7;
  node->GetQuality(status);
  EXPECT_EQ(status, 0u);
  // No father at all is answered with 0, while an object that is not a father of the node throws.
  EXPECT_EQ(node->GetOrientation(nullptr), 0);
  VyrQelStEdge* edge = test.EdgeBetween(face, nodes[0], nodes[1]);
  EXPECT_THROW(node->GetOrientation(edge), std::exception);  // a node has no father
  ASSERT_EQ(edge->GetEdges(edges), S_OK);
  ASSERT_EQ(edges.GetNumberOf(), 1);
  EXPECT_EQ(edges[0], edge);
}

TEST(StudioPartitions, TheStudioListsTheTagsOfThePartitionsMadeAndRemovedWhileItsListsAreSet)
{
  VyrTestStudio test;
  test.AddFacePartition(1);  // before the lists: in neither
  // The list of created partitions belongs to the studio, which makes it on request. The list of
  // deleted ones belongs to the caller and is merely lent to it.
  ASSERT_EQ(test.studio->CreateListOfCreatedPartitions(), S_OK);
  VyrRawCollint deleted;
  ASSERT_EQ(test.studio->SetListOfDeletedPartitions(&deleted), S_OK);
  VyrQelExtIStPartition2D* second = test.AddFacePartition(2);
  test.AddFacePartition(3);
  second->AddRef();
  second->Remove();
  second->Release();
  const VyrRawCollint* created = test.studio->GetListOfCreatedPartitions();
  ASSERT_NE(created, nullptr);
  // Partition 2 was made and then removed and appears in both lists: a removal does not take the
  // tag out of the list of created ones.
  ASSERT_EQ(created->Size(), 2);
  // This collection counts from 1, so [1] is its first entry.
  EXPECT_EQ((*created)[1], 2);
  EXPECT_EQ((*created)[2], 3);
  ASSERT_EQ(deleted.Size(), 1);
  EXPECT_EQ(deleted[1], 2);
  EXPECT_EQ(test.studio->GetPartition(2), nullptr);
  // The studio must forget the borrowed list, which is destroyed before it; a partition removed
  // later would otherwise be noted in a list that no longer exists.
  test.studio->SetListOfDeletedPartitions(nullptr);
}

// An edge given more than two nodes takes its inner node as mid-side node and the others as its
// ends; a third end, or an object the partition's dimension cannot hold, is refused.
TEST(StudioObjects, AnEdgeOfThreeNodesCarriesItsInnerOneAndEachPartitionMakesOnlyWhatItsDimensionHolds)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 1, 1);
  const int edgesBefore = face->GetNumberOf(VyrQelStTypeEdge);

  const double centre[3] = {0.5, 0.5, 0.0};
  VyrQel3DPointOnSupport point(centre);
  VyrQelStIntNode* inner = nullptr;
  ASSERT_EQ(face->CreateIntNode(nullptr, &point, inner), S_OK);
  // The inner node stands between the two ends. It is recognised by its kind, so the edge has two
  // fathers and one inner node, not three ends.
  VyrQelStNode* diagonal[3] = {grid[0], inner, grid[3]};
  VyrQelStEdge* edge = nullptr;
  ASSERT_EQ(face->CreateEdge(3, diagonal, edge), S_OK);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->GetInter(), inner);
  EXPECT_EQ(inner->GetInterSupport(), edge);
  // The new edge is found from its two corners like any other, so the middle node plays no part in
  // the search.
  EXPECT_EQ(test.EdgeBetween(face, grid[0], grid[3]), edge);

  VyrQelStNode* threeEnds[3] = {grid[1], grid[2], grid[3]};
  // Starts with a pointer that is not null and is not read through, so the null expected after the
  // refusal must come from the call.
  VyrQelStEdge* refused = reinterpret_cast<VyrQelStEdge*>(grid[1]);
  EXPECT_EQ(face->CreateEdge(3, threeEnds, refused), E_FAIL);
  EXPECT_EQ(refused, nullptr);
  // One more than before for the diagonal; the refused edge has left nothing behind.
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), edgesBefore + 1);

  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(2);
  ASSERT_EQ(vertex->Initialize(test.studio, 0, nullptr, nullptr), S_OK);
  vertex->Release();
  VyrQelExtIStPartition1D* line = test.AddLinePartition(3);
  VyrQelStNode* ends[2] = {grid[0], grid[1]};
  VyrQelStEdge* noEdge = nullptr;
  // Each partition is asked for something one dimension above its own: an edge in a vertex
  // partition, a face in a line and a region in a face. The refusals come back as a status, with
  // the outputs still null.
  EXPECT_EQ(vertex->CreateEdge(2, ends, noEdge), E_UNEXPECTED);
  VyrQelStEdge* faceEdges[1] = {edge};
  VyrQelStFace* noFace = nullptr;
  EXPECT_EQ(line->CreateFace(1, faceEdges, noFace), E_UNEXPECTED);
  VyrQelStObject* faces[1] = {grid[0]};
  VyrQelStObject* noRegion = nullptr;
  EXPECT_EQ(face->CreateRegion(1, faces, noRegion), E_UNEXPECTED);
  EXPECT_EQ(noEdge, nullptr);
  EXPECT_EQ(noFace, nullptr);
  EXPECT_EQ(noRegion, nullptr);

  // By type: a node without a position, and nothing for a type that is not a node, edge or face.
  VyrQelStObject* node = line->CreateObject(VyrQelStTypeNode, 0, nullptr);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetDimension(), 0);
  // The node is counted in the partition although it was made without a position.
  EXPECT_EQ(line->GetNumberOf(VyrQelStTypeNode), 1);
  // The form by type has no status, so null is the whole answer for a kind it does not make.
  EXPECT_EQ(line->CreateObject(VyrQelStTypeRegion, 0, nullptr), nullptr);
  ExpectStudioSound(*test.studio);
}
