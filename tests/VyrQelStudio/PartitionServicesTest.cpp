// Partition services on small studios: contours of a face with a hole, connected sets, domains
// and the mesh check, orientation propagation; and the marks and gates of the optimisation.
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStFace.h"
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
#include <memory>
#include <string>
#include <vector>

namespace
{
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
  for (unsigned int i = 0; i < 4; ++i)
    outer[i] = Edge(test, 10 + i, v[i], v[(i + 1) % 4]);
  VyrIQelStPartition* hole = Edge(test, 20, nullptr, nullptr);
  VyrQelExtIStPartition2D* face = Face(test, 30, {outer[0], outer[1], outer[2], outer[3], hole});

  VyrQelStListOfPartitions contours;
  int* starts = nullptr;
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
  auto* stray = new VyrQelExtIStPartition1D();
  stray->SetTag(2);
  VyrIQelStPartition* end[1] = {v};
  int orientation[1] = {1};
  stray->Initialize(test.studio, 1, end, orientation);
  stray->Release();
  VyrIQelStPartition* hole = Edge(test, 3, nullptr, nullptr);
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
    EXPECT_EQ(starts[count], 2);
    EXPECT_EQ(contours.GetNumberOf(), 2);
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
  delete[] starts;
  EXPECT_EQ(elements.GetNumberOf(), 4);
  face->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_EQ(face->CheckMesh(0), 0);

  // Every face visited once; a face reversed by hand is put back in line with its neighbours.
  VyrQelStObject* first = face->GetFirst(VyrQelStTypeFace);
  VyrQelStObject* second = first->GetNext();
  short n = 0;
  VyrQelStObject** edges = second->GetFathers(n);
  const int orientation = second->GetOrientation(edges[0]);
  second->InverseOrientation();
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
  EXPECT_GE(face->CheckMesh(0), 1);
  ExpectStudioSound(*test.studio);
}

TEST(PartitionServices, NodesLiftedOffThePlateAreCountedAsNotLocatedAndLeftWhereTheyAre)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(2, 1, 10.0, 20.0, 20.0);
  auto counted = [&]() { return VyrTestPrinted([&] { EXPECT_EQ(flat.face->IsLocatedOnSupport(0), S_OK); }); };
  EXPECT_NE(counted().find(" 0 nodes are not located"), std::string::npos);

  // Within three times the geometric tolerance a node still counts as located; far above it does not.
  const double tolerance = flat.test.studio->GetGeometricTolerance();
  struct Lift
  {
    std::size_t node;
    double height;
  };
  for (const Lift& lift : {Lift{1, 2.0 * tolerance}, Lift{4, 5.0}, Lift{5, 0.5}})
  {
    double xyz[3];
    std::copy_n(nodes[lift.node]->GetPosition()->GetCoordinates(), 3, xyz);
    xyz[2] = lift.height;
    nodes[lift.node]->GetPosition()->SetCoordinates(xyz);
  }
  EXPECT_NE(counted().find(" 2 nodes are not located"), std::string::npos);
  EXPECT_DOUBLE_EQ(nodes[4]->GetPosition()->GetCoordinates()[2], 5.0);

  auto* detached = new VyrQelExtIStPartition2D();
  EXPECT_EQ(detached->IsLocatedOnSupport(0), E_UNEXPECTED);
  detached->Release();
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
  for (int i = 0; i + 1 < 6; ++i)
    EXPECT_TRUE(meet(edges[i], edges[i + 1])) << i;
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
