// Partition services on small studios: contours of a face with a hole, connected sets, domains
// and the mesh check, orientation propagation; and the marks and gates of the optimisation.
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Makes a vertex partition without fathers. The helper drops its own reference before it returns,
// so the caller gets a borrowed pointer that lives on with the studio. Each vertex made here
// starts at the origin: tests built on it rest on which partitions share a vertex, not on where
// the vertices lie.
VyrQelExtIStPartition0D* Vertex(VyrTestStudio& test, unsigned int tag)
{
  auto* vertex = new VyrQelExtIStPartition0D();
  const double origin[3] = {0.0, 0.0, 0.0};
  vertex->SetGeometry(origin, nullptr);
  vertex->SetTag(tag);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  return vertex;
}

// Makes an edge partition that runs from a, taken with -1, to b, taken with 1. With a null the
// edge has no fathers and stands for a closed curve. The choice looks at a alone, so pass both
// vertices or neither: a null b beside a real a would be handed on as a father.
VyrQelExtIStPartition1D* Edge(VyrTestStudio& test, unsigned int tag, VyrIQelStPartition* a, VyrIQelStPartition* b)
{
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(tag);
  VyrIQelStPartition* fathers[2] = {a, b};
  int orientations[2] = {-1, 1};
  edge->Initialize(test.studio, a ? 2 : 0, a ? fathers : nullptr, a ? orientations : nullptr);
  edge->Release();
  return edge;
}

// Makes a face partition bounded by the given fathers, in the order given and each with
// orientation 1. A test that needs another orientation has to build its face by hand. An empty
// list gives a face without boundary.
VyrQelExtIStPartition2D* Face(VyrTestStudio& test, unsigned int tag, std::vector<VyrIQelStPartition*> fathers)
{
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(tag);
  std::vector<int> orientations(fathers.size(), 1);
  face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
  face->Release();
  return face;
}
}  // namespace

TEST(PartitionServices, AFaceWithAHoleHasTwoContoursAndSeparateBodiesMakeSeparateSets)
{
  VyrTestStudio test;
  VyrIQelStPartition* v[4];
  for (unsigned int i = 0; i < 4; ++i)
    v[i] = Vertex(test, i + 1);
  VyrIQelStPartition* outer[4];
  // The modulo closes the ring: edge 3 runs from v[3] back to v[0].
  for (unsigned int i = 0; i < 4; ++i)
    outer[i] = Edge(test, 10 + i, v[i], v[(i + 1) % 4]);
  // Without vertices nothing links this edge to the outer four, so it has to form a contour by
  // itself.
  VyrIQelStPartition* hole = Edge(test, 20, nullptr, nullptr);
  VyrQelExtIStPartition2D* face = Face(test, 30, {outer[0], outer[1], outer[2], outer[3], hole});

  VyrQelStListOfPartitions contours;
  int* starts = nullptr;
  // The starts have one entry more than there are contours: contour i covers the entries from
  // starts[i] up to, not including, starts[i + 1]. Here they are 0, 4, 5: four outer edges, then
  // the hole. The caller owns the array.
  ASSERT_EQ(face->GetContours(contours, starts, 0), 2);
  const std::unique_ptr<int[]> owned(starts);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], 4);
  EXPECT_EQ(starts[2], 5);
  EXPECT_EQ(contours[4], hole);
  EXPECT_EQ(face->CheckItSelf(), 0);

  // A second body with its own vertices: two sets.
  VyrIQelStPartition* w0 = Vertex(test, 40);
  VyrIQelStPartition* w1 = Vertex(test, 41);
  VyrIQelStPartition* apart = Edge(test, 42, w0, w1);
  VyrQelStListOfPartitions edges;
  // The order is mixed on purpose. outer[0] (v0, v1) and outer[2] (v2, v3) share no vertex and
  // belong together only through outer[1] (v1, v2), which comes last, while apart stands between
  // them. The sets are right only if late links still join earlier edges.
  for (VyrIQelStPartition* edge : {outer[0], apart, outer[2], outer[1]})
    edges.Add(edge);
  int count = 0;
  int* sets = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition::ComputeSetOfPartition(edges, count, sets), S_OK);
  const std::unique_ptr<int[]> ownedSets(sets);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(sets[0], 0);
  EXPECT_EQ(sets[1], 3);  // outer[0], outer[1] (through v1), outer[2] (through v2)
  EXPECT_EQ(sets[2], 4);
  // The list itself is reordered so that each set is contiguous: apart went in at index 1 and now
  // stands at 3, where the second set starts.
  EXPECT_EQ(edges[3], apart);
  VyrQelStListOfPartitions empty;
  EXPECT_EQ(VyrQelExtIStPartition::ComputeSetOfPartition(empty, count, sets), E_UNEXPECTED);
}

// An edge partition with one end vertex is no contour edge: it is counted in the contour it
// follows, here the hole's, or opens the first contour when it comes first.
TEST(PartitionServices, AnEdgeWithOneEndStaysInTheContourItFollows)
{
  VyrTestStudio test;
  VyrIQelStPartition* v = Vertex(test, 1);
  // Built by hand, since the Edge helper gives an edge two end vertices or none.
  auto* stray = new VyrQelExtIStPartition1D();
  stray->SetTag(2);
  VyrIQelStPartition* end[1] = {v};
  int orientation[1] = {1};
  stray->Initialize(test.studio, 1, end, orientation);
  stray->Release();
  VyrIQelStPartition* hole = Edge(test, 3, nullptr, nullptr);
  // Both faces are made in the same studio on the same two edges, hence their different tags. Only
  // the order of the fathers differs between the passes.
  for (const bool strayFirst : {false, true})
  {
    SCOPED_TRACE(strayFirst ? "the stray edge first" : "the hole first");
    VyrQelExtIStPartition2D* face =
        strayFirst ? Face(test, 10, {stray, hole}) : Face(test, 11, {hole, stray});
    VyrQelStListOfPartitions contours;
    int* starts = nullptr;
    const int count = face->GetContours(contours, starts, 0);
    const std::unique_ptr<int[]> owned(starts);
    // First the stray edge opens a contour and the hole, a closed curve, starts its own.
    ASSERT_EQ(count, strayFirst ? 2 : 1);
    EXPECT_EQ(starts[0], 0);
    // The entry after the last contour is the total number of edges, whatever the split: starts[2]
    // with the stray edge first, starts[1] with the hole first.
    EXPECT_EQ(starts[count], 2);
    EXPECT_EQ(contours.GetNumberOf(), 2);
  }
}

TEST(PartitionServices, HardPointsOpenContoursOfTheirOwnOnlyWhenAsked)
{
  VyrTestStudio test;
  VyrIQelStPartition* v[4];
  for (unsigned int i = 0; i < 4; ++i)
    v[i] = Vertex(test, i + 1);
  std::vector<VyrIQelStPartition*> fathers;
  for (unsigned int i = 0; i < 4; ++i)
    fathers.push_back(Edge(test, 10 + i, v[i], v[(i + 1) % 4]));
  VyrIQelStPartition* hardPoint = Vertex(test, 20);
  // The hard point is a father of the face itself and an end of none of its edges, so no contour
  // edge leads to it.
  fathers.push_back(hardPoint);
  VyrQelExtIStPartition2D* face = Face(test, 30, fathers);

  for (const int withVertices : {0, 1})
  {
    SCOPED_TRACE(withVertices ? "with vertices" : "without vertices");
    VyrQelStListOfPartitions contours;
    int* starts = nullptr;
    // Without vertices the hard point is left out of the list altogether: four entries, starts 0
    // and 4. With them it follows the edges as a contour of one entry: five entries, starts 0, 4
    // and 5.
    const int count = face->GetContours(contours, starts, withVertices);
    const std::unique_ptr<int[]> owned(starts);
    ASSERT_EQ(count, withVertices ? 2 : 1);
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(starts[1], 4);
    EXPECT_EQ(contours.GetNumberOf(), withVertices ? 5 : 4);
    if (withVertices)
    {
      EXPECT_EQ(starts[2], 5);
      EXPECT_EQ(contours[4], hardPoint);
    }
  }
}

TEST(PartitionServices, AVertexStandsOnTheLastPointItIsGiven)
{
  VyrTestStudio test;
  VyrQelExtIStPartition0D* vertex = Vertex(test, 1);  // at the origin
  const double moved[3] = {1.0, 2.0, 3.0};
  // The helper gave the origin before Initialize; this second call comes after it and has to
  // replace that point.
  vertex->SetGeometry(moved, nullptr);
  // Starts at the old position, so a call that wrote nothing would fail the comparison below.
  double centre[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(vertex->EstimateCenter(centre), S_OK);
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(centre[k], moved[k]) << k;
}

TEST(PartitionServices, AFatherTakenTwiceInOneDirectionIsAHierarchyFault)
{
  // A seam is used once in each direction; twice in the same one weighs 8.
  VyrTestStudio test;
  VyrIQelStPartition* seam = Edge(test, 1, nullptr, nullptr);
  struct Case
  {
    const char* name;
    int second;
    int faults;
  };
  unsigned int tag = 10;
  for (const Case& c : {Case{"a seam", -1, 0}, Case{"the same direction twice", 1, 8}})
  {
    SCOPED_TRACE(c.name);
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    VyrIQelStPartition* fathers[2] = {seam, seam};
    int orientations[2] = {1, c.second};
    face->Initialize(test.studio, 2, fathers, orientations);
    face->Release();
    // Both uses are counted whatever their direction, so the two cases agree here and the
    // orientations alone decide the fault below.
    EXPECT_EQ(face->GetNbFatherUses(seam), 2);
    EXPECT_EQ(face->CheckItSelf(), c.faults);
  }
}

TEST(PartitionServices, AnObjectIsChainedOnceAndOnlyAnActiveOneIsRemoved)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* node = test.AddNode(face, 0, 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(face->AddActive(nullptr), E_INVALIDARG);
  // The node was chained when it was made. Refusing it here keeps the chain whole: chained again,
  // it could become its own successor and a walk over the nodes would never end. The count, the
  // head and the missing successor are checked for that reason.
  EXPECT_EQ(face->AddActive(node), E_UNEXPECTED);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 1);
  EXPECT_EQ(face->GetFirst(VyrQelStTypeNode), node);
  EXPECT_EQ(node->GetNext(), nullptr);

  // Built with the face as its partition but never added to its chain: naming the partition is not
  // enough to be removed from it. The face does not hold this node, so the test deletes it.
  auto* loose = new VyrQelStNode(face);
  EXPECT_EQ(face->RemoveActive(loose), E_FAIL);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 1);
  delete loose;
  ExpectStudioSound(*test.studio);
}

TEST(PartitionServices, ObjectsPutAsideComeBackAfterThoseMadeSince)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  // Putting aside empties the active chain, so the count and the first node no longer show a and
  // b, though the face still holds them.
  ASSERT_EQ(face->ReleaseDiscrtRep(), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 0);
  EXPECT_EQ(face->GetFirst(VyrQelStTypeNode), nullptr);
  EXPECT_EQ(face->IsEmpty(), 0);  // the objects put aside still count
  EXPECT_EQ(face->ReleaseDiscrtRep(), S_OK);  // nothing more to put aside

  VyrQelStNode* c = test.AddNode(face, 2, 0);
  // What matters is whether active objects are waiting. The call before this one had none and
  // succeeded although a and b were aside; now c is active and would need a second set, which is
  // refused. c stays active.
  EXPECT_EQ(face->ReleaseDiscrtRep(), E_UNEXPECTED);  // a set is aside already
  face->ActivateAllDiscrtReps();
  ASSERT_EQ(face->GetNumberOf(VyrQelStTypeNode), 3);
  const VyrQelStNode* expected[3] = {c, a, b};
  int k = 0;
  for (VyrQelStObject* node = face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext(), ++k)
  {
    // Guards the array: a chain that came back too long or closed on itself stops the test instead
    // of reading past expected.
    ASSERT_LT(k, 3);
    EXPECT_EQ(node, expected[k]) << k;
    EXPECT_EQ(node->GetExtPartition(), face) << k;
  }
  // The joint between the two chains has to be linked backwards as well; the walk above followed
  // the forward links only.
  EXPECT_EQ(a->GetPrevious(), c);
  ExpectStudioSound(*test.studio);
}

TEST(PartitionServices, TheMeshStateTellsAnIncompleteFromAnInvalidMesh)
{
  // A partition without bounding partitions owns every edge of its faces, so each edge is inner.
  struct Case
  {
    const char* name;
    std::function<void(VyrTestStudio&, VyrQelExtIStPartition2D*)> build;
    VyrQelStMeshState state;
  };
  const Case cases[] = {
      {"a quadrangle whose edges bound it alone",
       [](VyrTestStudio& test, VyrQelExtIStPartition2D* face) { test.MakeQuadGrid(face, 1, 1); },
       VyrQelStMeshIncomplete},
      {"three triangles on one edge",
       [](VyrTestStudio& test, VyrQelExtIStPartition2D* face)
       {
         // Edge ab ends up with three faces, more than two sides can take. The other edges carry
         // one face each, which by itself would be incomplete as in the case before, so the
         // invalid edge outweighs them.
         VyrQelStNode* a = test.AddNode(face, 0, 0);
         VyrQelStNode* b = test.AddNode(face, 1, 0);
         test.AddFace(face, {a, b, test.AddNode(face, 0.5, 1)});
         test.AddFace(face, {b, a, test.AddNode(face, 0.5, -1)});
         test.AddFace(face, {a, b, test.AddNode(face, 0.5, 0, 1)});
       },
       VyrQelStMeshInvalid},
      {"a triangle on edges of another partition beside one of its own",
       [](VyrTestStudio& test, VyrQelExtIStPartition2D* face)
       {
         // This line partition is not a father of the face, so a triangle on its edges rests on a
         // boundary the face does not have.
         VyrQelExtIStPartition1D* line = test.AddLinePartition(2);
         VyrQelStNode* a = test.AddNode(face, 0, 0);
         VyrQelStNode* b = test.AddNode(face, 1, 0);
         VyrQelStNode* c = test.AddNode(face, 0, 1);
         VyrQelStEdge* edges[3] = {test.EdgeBetween(line, a, b), test.EdgeBetween(line, b, c),
                                   test.EdgeBetween(line, c, a)};
         VyrQelStFace* apart = nullptr;
         // A failed ASSERT leaves only this lambda; the loop below would still go on to compare
         // the state.
         ASSERT_EQ(face->CreateFace(3, edges, apart), S_OK);
         test.AddFace(face, {test.AddNode(face, 5, 0), test.AddNode(face, 6, 0), test.AddNode(face, 5, 1)});
       },
       VyrQelStMeshInvalid},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    c.build(test, face);
    EXPECT_EQ(face->GetMeshState(), c.state);
  }
}

TEST(PartitionServices, DomainsOrientationAndTheMeshCheckOfAFacePartition)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  VyrQelStListOfObjects elements;
  int* starts = nullptr;
  EXPECT_EQ(face->ComputeDomains(elements, starts, 0), 1);
  // The caller owns the starts, and the same pointer is filled again further down.
  delete[] starts;
  EXPECT_EQ(elements.GetNumberOf(), 4);
  face->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_EQ(face->CheckMesh(0), 0);

  // Every face visited once; a face reversed by hand is put back in line with its neighbours.
  VyrQelStObject* first = face->GetFirst(VyrQelStTypeFace);
  VyrQelStObject* second = first->GetNext();
  short n = 0;
  VyrQelStObject** edges = second->GetFathers(n);
  // Any edge of the second face will do: reversing the face turns its orientation on each of them,
  // so one remembered value shows whether it was put back.
  const int orientation = second->GetOrientation(edges[0]);
  second->InverseOrientation();
  // The walk starts from the first face, which was not reversed and so serves as the reference.
  // The result is the number of faces reached: all four of the 2 by 2 grid.
  EXPECT_EQ(face->OrientFrom(first), 4);
  EXPECT_EQ(second->GetOrientation(edges[0]), orientation);

  // A second piece far away: two domains, and the check counts the extra one.
  VyrQelStNode* a = test.AddNode(face, 10, 0);
  VyrQelStNode* b = test.AddNode(face, 11, 0);
  VyrQelStNode* c = test.AddNode(face, 11, 1);
  test.AddFace(face, {a, b, c});
  VyrQelStListOfObjects again;
  EXPECT_EQ(face->ComputeDomains(again, starts, 0), 2);
  delete[] starts;
  face->SetMeshState(VyrQelStMeshMeshed);
  // Only a lower bound: the extra domain must count, and the loose triangle may bring other faults
  // with it.
  EXPECT_GE(face->CheckMesh(0), 1);
  ExpectStudioSound(*test.studio);
}

TEST(PartitionServices, NodesLiftedOffThePlateAreCountedAsNotLocatedAndLeftWhereTheyAre)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(2, 1, 10.0, 20.0, 20.0);
  // The number of nodes off the support is read from the printed text, since the call returns S_OK
  // whether or not there are such nodes.
  auto counted = [&]() { return VyrTestPrinted([&] { EXPECT_EQ(flat.face->IsLocatedOnSupport(0), S_OK); }); };
  // The space before the number keeps a count such as 10 from matching.
  EXPECT_NE(counted().find(" 0 nodes are not located"), std::string::npos);

  // Within three times the geometric tolerance a node still counts as located; far above it does not.
  const double tolerance = flat.test.studio->GetGeometricTolerance();
  struct Lift
  {
    std::size_t node;
    double height;
  };
  // Node 1 is lifted by twice the tolerance, under the limit of three, and still counts as
  // located. Nodes 4 and 5 are far above it, which gives the 2 expected below.
  for (const Lift& lift : {Lift{1, 2.0 * tolerance}, Lift{4, 5.0}, Lift{5, 0.5}})
  {
    double xyz[3];
    std::copy_n(nodes[lift.node]->GetPosition()->GetCoordinates(), 3, xyz);
    xyz[2] = lift.height;
    nodes[lift.node]->GetPosition()->SetCoordinates(xyz);
  }
  EXPECT_NE(counted().find(" 2 nodes are not located"), std::string::npos);
  EXPECT_DOUBLE_EQ(nodes[4]->GetPosition()->GetCoordinates()[2], 5.0);

  // Never initialised, so it belongs to no studio. The Release below gives back the reference held
  // since its creation.
  auto* detached = new VyrQelExtIStPartition2D();
  EXPECT_EQ(detached->IsLocatedOnSupport(0), E_UNEXPECTED);
  detached->Release();
}

TEST(PartitionServices, ProjectionBringsMidNodesOntoThePlateAndLeavesFrozenOnesAlone)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const double lift = 2.0 * flat.test.studio->GetGeometricTolerance();
  // With no lift, a projected node and one left alone would have the same height and the checks
  // below could not tell them apart.
  ASSERT_GT(lift, 0.0);
  VyrQelStNode* a = flat.Node(10, 10);
  VyrQelStNode* b = flat.Node(20, 10);
  VyrQelStNode* c = flat.Node(20, 20);
  // A mid node a little above each edge, not located yet; the second one frozen.
  const auto midNode = [&](VyrQelStNode* from, VyrQelStNode* to) {
    // The point stays owned by the lambda and is deleted when it returns.
    const std::unique_ptr<VyrQelPointOnSupport> point(flat.face->CreatePoint());
    double xyz[3];
    for (int k = 0; k < 3; ++k)
      xyz[k] = 0.5 * (from->GetPosition()->GetCoordinates()[k] + to->GetPosition()->GetCoordinates()[k]);
    xyz[2] = lift;
    point->SetCoordinates(xyz);
    VyrQelStIntNode* inner = nullptr;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A failure shows
    // again in the null checks after the calls.
    EXPECT_EQ(flat.face->CreateIntNode(flat.test.EdgeBetween(flat.face, from, to), point.get(), inner), S_OK);
    return inner;
  };
  VyrQelStIntNode* free = midNode(a, b);
  VyrQelStIntNode* frozen = midNode(b, c);
  ASSERT_NE(free, nullptr);
  ASSERT_NE(frozen, nullptr);
  frozen->Freeze(0);

  int count = -1;
  ASSERT_EQ(flat.face->ProjectOnSupport(count), S_OK);
  EXPECT_GE(count, 1);
  EXPECT_TRUE(free->GetPosition()->IsProjectedOnSupport());
  EXPECT_NEAR(free->GetPosition()->GetCoordinates()[2], 0.0, 1e-9);
  EXPECT_FALSE(frozen->GetPosition()->IsProjectedOnSupport());
  EXPECT_DOUBLE_EQ(frozen->GetPosition()->GetCoordinates()[2], lift);
  ASSERT_EQ(flat.face->ProjectOnSupport(count), S_OK);
  // The frozen node is still not projected but is passed over again, so it does not keep the count
  // above zero.
  EXPECT_EQ(count, 0);  // all projected already
}

TEST(StudioOptimisation, MarksFollowChangesAndGatesLeaveAPartitionAlone)
{
  VyrTestStudio test;
  VyrIQelStPartition* v0 = Vertex(test, 1);
  VyrIQelStPartition* v1 = Vertex(test, 2);
  VyrQelExtIStPartition1D* edge = Edge(test, 3, v0, v1);
  VyrQelExtIStPartition2D* face = Face(test, 4, {edge});
  VyrQelExtIStPartition2D* other = Face(test, 5, {});

  // A change on the edge marks its face, not the other one.
  test.studio->ResetHasBeenModified();
  edge->SetChanged();
  // Hands the edge's change on to the face it bounds and clears the edge's own mark. The other
  // face has no fathers, so no change can reach it.
  test.studio->UpdateToOptimFlags();
  EXPECT_EQ(face->GetToOptimize(), 1);
  EXPECT_EQ(other->GetToOptimize(), 0);
  EXPECT_EQ(edge->GetModified(), 0);
  EXPECT_TRUE(test.studio->NeedsOptim(face));
  EXPECT_FALSE(test.studio->NeedsOptim(other));
  EXPECT_TRUE(test.studio->NeedsOptim(edge));  // edges are always optimised

  // Not optimisable topologically: no operator runs.
  face->SetTopoOptimizable(0, 0);
  int attempted = 0;
  int executed = 0;
  // The gate is not an error: the face is still marked for optimisation, yet the call succeeds
  // with both counts at zero.
  EXPECT_EQ(face->OptimizeMeshFromStudio(0, attempted, executed, 3, 0, 0, 1), S_OK);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);

  // Without criteria set nothing is optimised; without recognition services no hole is protected.
  EXPECT_EQ(test.studio->Optimize(0, nullptr, 0), S_FALSE);
  VyrQelStListOfPartitions holes;
  EXPECT_EQ(test.studio->DisableSmoothingForHoles(holes), S_FALSE);
}

TEST(PartitionServices, TheStudiosFreeContoursChainItsEdgesOfOneFaceWithTheirOrientations)
{
  // Two square faces side by side share the edge v1-v2; the six others are the free boundary.
  VyrTestStudio test;
  VyrIQelStPartition* v[6];
  for (unsigned int i = 0; i < 6; ++i)
    v[i] = Vertex(test, i + 1);
  VyrIQelStPartition* e[7];
  // The left square is v0 v1 v2 v3 and the right one v1 v4 v5 v2. Edge 1 is the shared side; the
  // free chain runs v0, v1, v4, v5, v2, v3 and back, over edges 0, 4, 5, 6, 2 and 3.
  const int ends[7][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 5}, {5, 2}};
  for (unsigned int i = 0; i < 7; ++i)
    e[i] = Edge(test, 10 + i, v[ends[i][0]], v[ends[i][1]]);
  // The left face uses its top edge backwards; the faces list their edges out of order.
  auto* left = new VyrQelExtIStPartition2D();
  left->SetTag(30);
  VyrIQelStPartition* leftEdges[4] = {e[2], e[0], e[3], e[1]};
  int leftOrientations[4] = {-1, 1, 1, 1};
  left->Initialize(test.studio, 4, leftEdges, leftOrientations);
  left->Release();
  Face(test, 31, {e[5], e[1], e[6], e[4]});

  int count = -1;
  VyrQelStListOfPartitions edges;
  int* ranges = nullptr;
  int* orientations = nullptr;
  ASSERT_EQ(test.studio->GetContours(count, edges, ranges, orientations), S_OK);
  // Taken over at once: the same pointers are passed to the empty studio below, which sets them to
  // null.
  const std::unique_ptr<int[]> ownedRanges(ranges);
  const std::unique_ptr<int[]> ownedOrientations(orientations);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(ranges[0], 0);
  ASSERT_EQ(ranges[1], 6);
  ASSERT_EQ(edges.GetNumberOf(), 6);
  EXPECT_FALSE(edges.IsIn(e[1]));
  // Each edge of the chain meets the next at a vertex.
  const auto meet = [](VyrIQelStPartition* a, VyrIQelStPartition* b) {
    unsigned int n = 0;
    unsigned int m = 0;
    VyrIQelStPartition** first = a->GetFathers(n);
    VyrIQelStPartition** second = b->GetFathers(m);
    for (unsigned int i = 0; i < n; ++i)
      for (unsigned int j = 0; j < m; ++j)
        if (first[i] == second[j])
          return true;
    return false;
  };
  // Compares neighbours in the list only, so the contour may begin at any of its edges.
  for (int i = 0; i + 1 < 6; ++i)
    EXPECT_TRUE(meet(edges[i], edges[i + 1])) << i;
  // Each free edge keeps the orientation it has in its one face: -1 for the top edge of the left
  // square, 1 for the other five.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(orientations[i], edges[i] == e[2] ? -1 : 1) << i;

  // A studio without free edge has no contour.
  VyrTestStudio empty;
  ASSERT_EQ(empty.studio->GetContours(count, edges, ranges, orientations), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(edges.GetNumberOf(), 0);
  EXPECT_EQ(ranges, nullptr);
  EXPECT_EQ(orientations, nullptr);
}

// An edge of a line partition bounding one face partition carries one face of it; a second face on
// the same edge is a mesh fault of the line partition, counted once.
TEST(PartitionServices, AnEdgeCarryingMoreFacesThanItsPartitionHasSonsIsAMeshFault)
{
  VyrTestStudio test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
  // The line bounds this one face partition, so each of its mesh edges may carry one face.
  VyrQelExtIStPartition2D* face = test.AddFacePartition(2, line);
  VyrQelStNode* a = test.AddNode(line, 0, 0);
  VyrQelStNode* b = test.AddNode(line, 1, 0);
  VyrQelStNode* above = test.AddNode(face, 0.5, 1);
  VyrQelStNode* below = test.AddNode(face, 0.5, -1);
  VyrQelStNode* ends[2] = {a, b};
  VyrQelStEdge* shared = nullptr;
  ASSERT_EQ(line->CreateEdge(2, ends, shared), S_OK);
  line->SetMeshState(VyrQelStMeshMeshed);

  VyrQelStEdge* upper[3] = {shared, test.EdgeBetween(face, b, above), test.EdgeBetween(face, above, a)};
  VyrQelStFace* first = nullptr;
  ASSERT_EQ(face->CreateFace(3, upper, first), S_OK);
  EXPECT_EQ(line->CheckMesh(0), 0);

  // The second triangle uses the same edge from the other side. In a mesh inside one face two
  // triangles on an edge are normal; here the edge lies on a boundary with a single face
  // partition.
  VyrQelStEdge* lower[3] = {shared, test.EdgeBetween(face, a, below), test.EdgeBetween(face, below, b)};
  VyrQelStFace* second = nullptr;
  ASSERT_EQ(face->CreateFace(3, lower, second), S_OK);
  EXPECT_EQ(line->CheckMesh(0), 1);
}

// A node copied from nothing or from a node without position, and the mid node of a degenerate edge, which the host gets only
// when the studio keeps no degenerate elements.
TEST(PartitionServices, ANodeIsCopiedOnlyWithAPositionAndADegenerateEdgesMidNodeStaysHome)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* bare = nullptr;
  // The cast picks the overload, as a plain nullptr would fit both. A missing point is accepted
  // and gives a node without position, while a missing node to copy is refused below.
  ASSERT_EQ(face->CreateNode(static_cast<VyrQelPointOnSupport*>(nullptr), bare), S_OK);
  ASSERT_NE(bare, nullptr);
  // Starts from a real node, so the null checked after each failed call shows that the call
  // cleared it.
  VyrQelStNode* copy = bare;
  EXPECT_EQ(face->CreateNode(static_cast<const VyrQelStNode*>(nullptr), copy), E_INVALIDARG);
  EXPECT_EQ(copy, nullptr);
  copy = bare;
  EXPECT_EQ(face->CreateNode(static_cast<const VyrQelStNode*>(bare), copy), E_FAIL);  // no position
  EXPECT_EQ(copy, nullptr);

  VyrQelStNode* ends[3] = {test.AddNode(face, 0, 0), test.AddNode(face, 1, 0), test.AddNode(face, 2, 0)};
  for (const unsigned char degenerate : {0, 1})
  {
    // An unsigned char would be printed as a character, not as a number.
    SCOPED_TRACE(static_cast<int>(degenerate));
    // Set before the edge and its mid node are made, since the export is decided under this
    // setting.
    test.studio->SetAllowDegenerateElement(degenerate);
    // The same node at both ends makes the edge degenerate.
    VyrQelStNode* twice[2] = {ends[0], ends[0]};
    VyrQelStEdge* loop = nullptr;
    ASSERT_EQ(face->CreateEdge(2, twice, loop), S_OK);
    VyrQelStIntNode* mid = nullptr;
    ASSERT_EQ(face->CreateIntNode(loop, nullptr, mid), S_OK);
    ASSERT_NE(mid, nullptr);
    VyrQelStIntNode* other = nullptr;
    // The comparison edge differs in each pass, from node 0 to 2 and then from 1 to 2, so it has
    // no mid node yet. It is a proper edge, and its mid node is exported under both settings.
    ASSERT_EQ(face->CreateIntNode(test.EdgeBetween(face, ends[degenerate], ends[2]), nullptr, other), S_OK);
    EXPECT_NE(other->IsExported(), 0);
    EXPECT_EQ(mid->IsExported() != 0, degenerate == 0);
  }
  test.studio->SetAllowDegenerateElement(0);
}
