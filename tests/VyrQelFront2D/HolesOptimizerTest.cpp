// The mesh flow optimiser around holes: what it needs to start, the tags and positions of a hole
// loop, the checks that refuse an imposed quadrangle, and the candidates it hands the front once.
#include "FrontFixtures.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCircularHole.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHole.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DOblongHole.h"
#include "VyrQelF2DPoint.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using FrontFixtures::Boundary;

namespace
{
const std::vector<std::array<double, 2>> kOuter = {{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}};
const std::vector<std::array<double, 2>> kHole = {{1.5, 1.5}, {1.5, 2.5}, {2.5, 2.5}, {2.5, 1.5}};

// A front of the outer square and, when asked, the square hole, an optimiser on it with a face
// partition of a test studio of mesh size 1 on the plate's support, and free nodes for candidates.
struct Optimizer
{
  explicit Optimizer(bool withHole = true, int perSide = 1)
  {
    if (withHole)
      boundary.AddLoop(kHole, 1);
    boundary.AddLoop(kOuter, perSide);
    EXPECT_EQ(boundary.Build(front, grid), 0);
    studio.studio->SetMeshSizes(1.0, 0.1, 2.0);
    studio.studio->SetGeomSupport(support.get());
    partition = studio.AddFacePartition(1);
    EXPECT_EQ(optimizer.Init(partition, &front, &mesh, &grid), S_OK);
  }
  ~Optimizer()
  {
    optimizer.ImposedElements.clear();
    for (auto& node : free)
      node->Point = nullptr;
  }

  VyrQelF2DFrontNode* Free(double x, double y)
  {
    VyrQelF2DPoint& point = points.emplace_back();
    const double xyz[3] = {x, y, 0.0};
    point.SetCoordinates(xyz);
    point.Normal[2] = 1.0;
    free.push_back(std::make_unique<VyrQelF2DFrontNode>(&point));
    return free.back().get();
  }
  void Impose(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* c, VyrQelF2DFrontNode* d)
  {
    auto element = std::make_unique<VyrQelF2DImposedElement>();
    element->Nodes[0] = a;
    element->Nodes[1] = b;
    element->Nodes[2] = c;
    element->Nodes[3] = d;
    for (VyrQelF2DFrontNode* node : element->Nodes)
      optimizer.ElementNodes.Insert(node);
    optimizer.ImposedElements.push_back(std::move(element));
  }
  int Check(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b, VyrQelF2DFrontNode* c, VyrQelF2DFrontNode* d)
  {
    VyrQelF2DFrontNode* const nodes[4] = {a, b, c, d};
    return optimizer.CheckImposedElement(nodes);
  }
  // The loop of the hole: the one with four edges when the outer loop has more.
  VyrQelF2DFrontComp* HoleLoop() const
  {
    for (VyrQelF2DFrontComp* loop = front.FirstComp; loop; loop = loop->Next)
      if (loop->Identifier == 0)
        return loop;
    return nullptr;
  }

  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  Boundary boundary;
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  VyrQelF2DMesh mesh;
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = nullptr;
  VyrQelF2DHolesMeshFlowOptimizer optimizer;
  std::deque<VyrQelF2DPoint> points;
  std::vector<std::unique_ptr<VyrQelF2DFrontNode>> free;
};
}  // namespace

TEST(F2DHolesOptimizer, StartsOnAFrontWithLoopsAndAPartitionOfAStudio)
{
  Optimizer made;
  ASSERT_NE(made.support, nullptr);
  EXPECT_EQ(made.optimizer.Size, 1.0);
  EXPECT_EQ(made.optimizer.MinSize, 0.1);
  EXPECT_EQ(made.optimizer.MaxSize, 2.0);
  EXPECT_EQ(made.optimizer.DescriptorCapacity, made.front.CompCount + 1);

  VyrQelF2DHolesMeshFlowOptimizer other;
  EXPECT_EQ(other.Init(nullptr, &made.front, &made.mesh, &made.grid), E_INVALIDARG);
  EXPECT_EQ(other.Init(made.partition, &made.front, &made.mesh, nullptr), E_INVALIDARG);
  VyrQelF2DFront empty;
  EXPECT_EQ(other.Init(made.partition, &empty, &made.mesh, &made.grid), E_FAIL);
  EXPECT_EQ(other.Size, -1.0);

  // Without a recognised hole nothing is imposed.
  int imposed = 1;
  EXPECT_EQ(other.ComputeImposedElements(imposed), 0);
  EXPECT_EQ(imposed, 0);
}

TEST(F2DHolesOptimizer, AHoleLoopTakesItsTagsAndItsPositionsOutside)
{
  Optimizer made;
  VyrQelF2DFrontComp* hole = made.HoleLoop();
  ASSERT_NE(hole, nullptr);
  ASSERT_EQ(hole->EdgeCount, 4);
  VyrQelF2DFrontEdge* first = hole->FirstEdge;
  EXPECT_EQ(made.optimizer.AddHoleDescriptor(nullptr, first, 1, 0.5, nullptr, nullptr, 0), E_INVALIDARG);
  ASSERT_EQ(made.optimizer.AddHoleDescriptor(hole, first, 1, 0.5, first->Next, nullptr, 0), S_OK);
  ASSERT_EQ(made.optimizer.Descriptors.size(), 1u);
  const VyrQelF2DHoleDescriptor& descriptor = *made.optimizer.Descriptors[0];
  EXPECT_EQ(descriptor.NodeCount, 4);
  EXPECT_EQ(descriptor.Anchors[0], 1);
  EXPECT_EQ(descriptor.Anchors[1], -1);
  VyrQelF2DFrontEdge* edge = first;
  for (int k = 0; k < 4; ++k, edge = edge->Next)
  {
    EXPECT_EQ(edge->Start->Tag, k);
    EXPECT_EQ(made.optimizer.DescriptorOf(edge->Start), 0);
    // A corner of the hole goes 0.5 further from its centre, along the diagonal.
    const double* p = descriptor.Positions[k];
    EXPECT_NEAR(std::hypot(p[0] - 2.0, p[1] - 2.0), std::sqrt(0.5) + 0.5, 1e-9);
  }
  // The outer loop has no descriptor.
  EXPECT_EQ(made.optimizer.DescriptorOf(made.front.FirstComp->FirstEdge->Start), -1);

  // The hole, smaller than the mesh size, gets its washer: a square of 12 outer nodes around it
  // and a ring of 4 corner and 4 side quadrangles imposed on the front.
  const int nodes = made.front.NodeCount;
  int imposed = 0;
  EXPECT_EQ(made.optimizer.ComputeImposedElements(imposed), 0);
  EXPECT_EQ(imposed, 1);
  ASSERT_EQ(made.optimizer.Washers.size(), 1u);
  ASSERT_NE(made.optimizer.Washers[0], nullptr);
  EXPECT_EQ(made.optimizer.Washers[0]->OuterCount, 12);
  EXPECT_EQ(made.optimizer.ImposedElements.size(), 8u);
  EXPECT_EQ(made.front.NodeCount, nodes + 12);
  EXPECT_TRUE(made.optimizer.NewNodes.IsEmpty());
  edge = first;
  for (int k = 0; k < 4; ++k, edge = edge->Next)
    EXPECT_EQ(edge->Imposed, 1);
  EXPECT_TRUE(hole->Has(VyrQelF2DFrontCompFlag::ImposedElements));
}

// A hole of another kind keeps its descriptor but gets no washer, so no imposed element: a node
// made for an outer point that nothing used goes with its point all the same.
TEST(F2DHolesOptimizer, ANodeLeftNewGoesWhenNoWasherTakesIt)
{
  Optimizer made;
  VyrQelF2DFrontComp* hole = made.HoleLoop();
  ASSERT_NE(hole, nullptr);
  ASSERT_EQ(made.optimizer.AddHoleDescriptor(hole, hole->FirstEdge, VyrQelF2DOtherCircularHole, 0.5, nullptr,
                                             nullptr, -1),
            S_OK);
  auto* point = new VyrQelF2DPoint();
  const double xyz[3] = {2.0, 0.5, 0.0};
  point->SetCoordinates(xyz);
  point->Normal[2] = 1.0;
  made.mesh.AppendPoint(point);
  auto* node = new VyrQelF2DFrontNode(point);
  made.front.AddNode(node);
  made.grid.InsertNode(node);
  made.optimizer.NewNodes.Insert(node);
  const int nodes = made.front.NodeCount;
  const int points = made.mesh.PointCount;

  int imposed = 1;
  EXPECT_EQ(made.optimizer.ComputeImposedElements(imposed), 0);
  EXPECT_EQ(imposed, 0);
  EXPECT_TRUE(made.optimizer.ImposedElements.empty());
  EXPECT_TRUE(made.optimizer.NewNodes.IsEmpty());
  EXPECT_EQ(made.front.NodeCount, nodes - 1);
  EXPECT_EQ(made.mesh.PointCount, points - 1);
}

TEST(F2DHolesOptimizer, ChecksRefuseQuadranglesThatWouldSpoilTheMesh)
{
  Optimizer made;
  Optimizer* o = &made;
  VyrQelF2DFrontNode* n00 = o->Free(0.0, 0.0);
  VyrQelF2DFrontNode* n10 = o->Free(1.0, 0.0);
  VyrQelF2DFrontNode* n11 = o->Free(1.0, 1.0);
  VyrQelF2DFrontNode* n01 = o->Free(0.0, 1.0);

  // Alone, before any element is imposed.
  EXPECT_EQ(o->Check(n00, n10, n11, n01), 0);
  EXPECT_EQ(o->Check(n00, n10, n10, n01), 1);                                    // a repeated node
  EXPECT_EQ(o->Check(n00, n10, n01, n11), 2);                                    // twisted
  EXPECT_EQ(o->Check(o->Free(0, 0), o->Free(2, 1), o->Free(0, 2), o->Free(0.5, 1)), 10);  // folded
  VyrQelF2DHolesMeshFlowOptimizer unset;
  EXPECT_EQ(unset.CheckImposedElement(std::array<VyrQelF2DFrontNode*, 4>{n00, n10, n11, n01}.data()), 1);

  // Against the unit square imposed.
  o->Impose(n00, n10, n11, n01);
  struct Case
  {
    const char* name;
    std::array<VyrQelF2DFrontNode*, 4> nodes;
    int refusal;
  };
  const Case cases[] = {
      {"three shared nodes", {n00, n10, n11, o->Free(-1.0, 1.5)}, 5},
      {"two at opposite corners of the imposed one", {n00, o->Free(1.5, -0.5), n11, o->Free(-0.5, 1.5)}, 6},
      {"two at opposite corners of the candidate", {n00, o->Free(0.5, -1.0), n10, o->Free(0.5, 1.0)}, 7},
      {"a node inside the imposed one", {o->Free(0.5, 0.5), o->Free(2, 0.5), o->Free(2, 2), o->Free(0.5, 2)}, 8},
      {"an imposed node inside", {o->Free(-1, -1), o->Free(0.5, -1), o->Free(0.5, 0.5), o->Free(-1, 0.5)}, 9},
      {"a side across the imposed one",
       {o->Free(0.5, -1), o->Free(0.6, -1), o->Free(0.6, 2), o->Free(0.5, 2)},
       11},
      {"beside it, sharing a side", {n10, o->Free(2, 0), o->Free(2, 1), n11}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(o->Check(c.nodes[0], c.nodes[1], c.nodes[2], c.nodes[3]), c.refusal);
  }

  // A side that two imposed elements share already.
  o->Impose(n10, n00, o->Free(0.0, -1.0), o->Free(1.0, -1.0));
  EXPECT_EQ(o->Check(n00, n10, o->Free(1.5, 0.5), o->Free(-0.5, 0.5)), 3);

  // A node that four imposed elements hold.
  Optimizer around;
  VyrQelF2DFrontNode* centre = around.Free(1, 1);
  VyrQelF2DFrontNode* ring[8] = {around.Free(0, 0), around.Free(1, 0), around.Free(2, 0), around.Free(2, 1),
                                 around.Free(2, 2), around.Free(1, 2), around.Free(0, 2), around.Free(0, 1)};
  for (int q = 0; q < 4; ++q)
    around.Impose(ring[2 * q], ring[2 * q + 1], centre, ring[(2 * q + 7) % 8]);
  EXPECT_EQ(around.Check(centre, around.Free(3, 3), around.Free(2, 4), around.Free(0.5, 3)), 4);
}

TEST(F2DHolesOptimizer, ASideAcrossAWasherJoinsNodesThatAreNotNeighbours)
{
  Optimizer made;
  VyrQelF2DFrontComp* hole = made.HoleLoop();
  ASSERT_NE(hole, nullptr);
  VyrQelF2DFrontNode* contour[4];
  VyrQelF2DFrontEdge* edge = hole->FirstEdge;
  for (int k = 0; k < 4; ++k, edge = edge->Next)
  {
    contour[k] = edge->Start;
    made.optimizer.NodeWashers.Add(contour[k], &made);  // any washer: the same for all four
  }
  auto at = [](const VyrQelF2DFrontNode* node, int axis) { return node->Point->GetCoordinates()[axis]; };
  // Across the diagonal: refused; along a side of the contour: accepted, away from the hole.
  VyrQelF2DFrontNode* a = contour[0];
  VyrQelF2DFrontNode* c = contour[2];
  const double mx = (at(a, 0) + at(c, 0)) / 2.0;
  const double my = (at(a, 1) + at(c, 1)) / 2.0;
  VyrQelF2DFrontNode* beyond = made.Free(mx + 1.5 * (at(c, 1) - my), my - 1.5 * (at(c, 0) - mx));
  VyrQelF2DFrontNode* across = made.Free(mx - 0.2 * (at(c, 1) - my), my + 0.2 * (at(c, 0) - mx));
  EXPECT_EQ(made.Check(a, c, beyond, across), 10);
}

TEST(F2DHolesOptimizer, AnImposedElementIsHandedToTheFrontOnce)
{
  // A loop of four edges closed by the element: kind 0 with the loop's four edges.
  Optimizer made(/*withHole=*/false);
  VyrQelF2DFrontEdge* edge = made.front.FirstComp->FirstEdge;
  VyrQelF2DFrontNode* third = edge->Next->End;
  VyrQelF2DFrontNode* fourth = edge->Previous->Start;
  made.Impose(edge->Start, edge->End, third, fourth);
  VyrQelF2DImposedElement* found = nullptr;
  int position = -1;
  int index = -1;
  EXPECT_EQ(made.optimizer.FindImposedElement(edge, found, position, index), 1);
  EXPECT_NE(found, nullptr);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(index, 0);
  int imposed = -1;
  std::unique_ptr<VyrQelF2DCandQuad> candidate(made.optimizer.GetImposedElement(edge, imposed));
  ASSERT_NE(candidate, nullptr);
  EXPECT_EQ(imposed, 1);
  EXPECT_EQ(candidate->Type, 0);
  EXPECT_EQ(candidate->A, edge->Start);
  EXPECT_EQ(candidate->B, edge->End);
  EXPECT_EQ(candidate->C, third);
  EXPECT_EQ(candidate->D, fourth);
  EXPECT_EQ(candidate->EdgeBC, edge->Next);
  EXPECT_EQ(candidate->EdgeCD, edge->Next->Next);
  EXPECT_EQ(candidate->EdgeDA, edge->Previous);
  EXPECT_TRUE(made.optimizer.ImposedElements.empty());
  EXPECT_EQ(made.optimizer.GetImposedElement(edge, imposed), nullptr);

  // A node shared between washers makes the element not imposed.
  made.Impose(edge->Start, edge->End, third, fourth);
  fourth->Flags = 2;
  candidate.reset(made.optimizer.GetImposedElement(edge, imposed));
  ASSERT_NE(candidate, nullptr);
  EXPECT_EQ(imposed, 0);
  fourth->Flags = 0;

  // Two elements on the edge in the same direction: neither is handed out, both stay.
  made.Impose(edge->Start, edge->End, third, fourth);
  made.Impose(edge->Start, edge->End, made.Free(3.0, 2.0), made.Free(1.0, 2.0));
  EXPECT_EQ(made.optimizer.FindImposedElement(edge, found, position, index), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(made.optimizer.GetImposedElement(edge, imposed), nullptr);
  EXPECT_EQ(made.optimizer.ImposedElements.size(), 2u);

  // Removing a node takes every element that holds it.
  made.Impose(edge->Next->Start, third, made.Free(5.0, 5.0), made.Free(4.5, 5.0));
  EXPECT_EQ(made.optimizer.RemoveImposedElementsOfNode(nullptr), 1);
  EXPECT_EQ(made.optimizer.RemoveImposedElementsOfNode(edge->Start), 0);
  EXPECT_EQ(made.optimizer.ImposedElements.size(), 1u);
  made.optimizer.ClearImposedElements();
  EXPECT_TRUE(made.optimizer.ImposedElements.empty());
}

TEST(F2DHolesOptimizer, AnElementFarFromTheFrontIsHandedAsItStands)
{
  // Its third and fourth nodes are on no front edge near the element: kind 12.
  Optimizer made(/*withHole=*/false, /*perSide=*/2);
  VyrQelF2DFrontEdge* edge = made.front.FirstComp->FirstEdge;
  const double* a = edge->Start->Point->GetCoordinates();
  const double* b = edge->End->Point->GetCoordinates();
  VyrQelF2DFrontNode* third = made.Free(b[0], b[1] + 1.0);
  VyrQelF2DFrontNode* fourth = made.Free(a[0], a[1] + 1.0);
  made.Impose(edge->Start, edge->End, third, fourth);
  int imposed = 0;
  std::unique_ptr<VyrQelF2DCandQuad> candidate(made.optimizer.GetImposedElement(edge, imposed));
  ASSERT_NE(candidate, nullptr);
  EXPECT_EQ(candidate->Type, 12);
  EXPECT_EQ(candidate->C, third);
  EXPECT_EQ(candidate->D, fourth);
  EXPECT_EQ(candidate->EdgeBC, nullptr);
  EXPECT_EQ(imposed, 1);
}

TEST(F2DFrontHoles, ALoopIsNonPlanarWhenMostOfItsNormalsLeanOffItsPlane)
{
  Optimizer made;
  VyrQelF2DFrontComp* hole = made.HoleLoop();
  ASSERT_NE(hole, nullptr);
  EXPECT_FALSE(made.front.IsNonPlanarComp(hole));
  // Two of four leaning are not more than half; three are.
  VyrQelF2DFrontEdge* edge = hole->FirstEdge;
  for (int k = 0; k < 3; ++k, edge = edge->Next)
  {
    VyrQelF2DPoint* point = edge->Start->Point;
    point->Normal[0] = 1.0;
    point->Normal[2] = 0.0;
    EXPECT_EQ(made.front.IsNonPlanarComp(hole), k == 2);
  }
  EXPECT_FALSE(made.front.IsNonPlanarComp(nullptr));

  // Without a studio partition the front has nothing to optimise around.
  EXPECT_EQ(made.front.OptimizeHoles(nullptr, &made.mesh, &made.grid, 1.0), 1);
}

TEST(F2DHolesOptimizer, AWashersRingBecomesImposedElementsAndItsUnusedNodesGo)
{
  Optimizer made;
  VyrQelF2DFrontComp* hole = made.HoleLoop();
  ASSERT_NE(hole, nullptr);
  VyrQelF2DHole washer;
  VyrQelF2DFrontNode* contour[4];
  VyrQelF2DFrontEdge* edge = hole->FirstEdge;
  for (int k = 0; k < 4; ++k, edge = edge->Next)
  {
    contour[k] = edge->Start;
    washer.ContourNodes[k] = contour[k];
    made.optimizer.NodeWashers.Add(contour[k], &washer);
  }
  washer.ContourCount = 4;

  // Outer nodes as the washer makes them: on the front's node list and in the grid, not yet used.
  auto outer = [&made](double x, double y) {
    auto* point = new VyrQelF2DPoint();
    const double xyz[3] = {x, y, 0.0};
    point->SetCoordinates(xyz);
    point->Normal[2] = 1.0;
    made.mesh.AppendPoint(point);
    auto* node = new VyrQelF2DFrontNode(point);
    made.front.AddNode(node);
    made.grid.InsertNode(node);
    made.optimizer.NewNodes.Insert(node);
    return node;
  };
  VyrQelF2DFrontNode* ring[4];
  for (int k = 0; k < 4; ++k)
  {
    const double* c = contour[k]->Point->GetCoordinates();
    ring[k] = outer(2.0 + 2.0 * (c[0] - 2.0), 2.0 + 2.0 * (c[1] - 2.0));  // the corner twice as far out
  }
  VyrQelF2DFrontNode* stray[2] = {outer(2.0, 0.5), outer(2.0, 0.6)};
  const int nodes = made.front.NodeCount;
  const int points = made.mesh.PointCount;

  // The ring of four quadrangles on the hole's sides, and a fifth one, twisted, that is refused.
  std::vector<VyrQelF2DFrontNode*> table;
  for (int k = 0; k < 4; ++k)
    table.insert(table.end(), {contour[k], contour[(k + 1) % 4], ring[(k + 1) % 4], ring[k]});
  table.insert(table.end(), {contour[0], ring[0], stray[1], stray[0]});
  ASSERT_EQ(made.optimizer.CreateImposedElements(&washer, 5, table.data()), 0);
  EXPECT_EQ(made.optimizer.ImposedElements.size(), 4u);
  EXPECT_TRUE(hole->Has(VyrQelF2DFrontCompFlag::ImposedElements));
  for (VyrQelF2DFrontNode* node : contour)
    EXPECT_EQ(node->Outgoing->Imposed, 1);
  // The stray nodes are gone with their points; the ring's stay and are no longer new.
  EXPECT_EQ(made.front.NodeCount, nodes - 2);
  EXPECT_EQ(made.mesh.PointCount, points - 2);
  for (VyrQelF2DFrontNode* node : ring)
    EXPECT_FALSE(made.optimizer.NewNodes.IsIn(node));

  // The front edge of the hole is handed the element on it, away from the rest of the front.
  int imposed = 0;
  std::unique_ptr<VyrQelF2DCandQuad> candidate(made.optimizer.GetImposedElement(hole->FirstEdge, imposed));
  ASSERT_NE(candidate, nullptr);
  EXPECT_EQ(imposed, 1);
  EXPECT_EQ(candidate->Type, 12);
  EXPECT_EQ(candidate->C, ring[1]);
  EXPECT_EQ(candidate->D, ring[0]);
  EXPECT_EQ(made.optimizer.ImposedElements.size(), 3u);
}

TEST(F2DHolesOptimizer, ARunOutOfOrderAlongTheFrontDropsEveryNodeANeighbourDisowns)
{
  // The hole's loop runs A, B, C, D; the tags of B and C are swapped, so that the slots read A, C,
  // B, D. In a run that holds every node both neighbours are checked for each node, also after the
  // first drop: no node keeps both, and the washer stands on the descriptor's positions alone.
  Optimizer made;
  VyrQelF2DFrontComp* hole = made.HoleLoop();
  ASSERT_NE(hole, nullptr);
  VyrQelF2DFrontEdge* first = hole->FirstEdge;
  ASSERT_EQ(made.optimizer.AddHoleDescriptor(hole, first, 1, 0.5, nullptr, nullptr, 0), S_OK);
  VyrQelF2DFrontNode* run[4];
  VyrQelF2DFrontEdge* edge = first;
  for (int k = 0; k < 4; ++k, edge = edge->Next)
    run[k] = edge->Start;
  std::swap(run[1]->Tag, run[2]->Tag);
  const int offsets[2] = {0, 4};
  ASSERT_EQ(made.optimizer.BuildHoles(1, offsets, run), 0);
  ASSERT_EQ(made.optimizer.Washers.size(), 1u);
  const VyrQelF2DHole* washer = made.optimizer.Washers[0].get();
  ASSERT_NE(washer, nullptr);
  ASSERT_EQ(washer->ContourCount, 4);
  const VyrQelF2DHoleDescriptor& descriptor = *made.optimizer.Descriptors[0];
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(washer->ContourNodes[k], nullptr) << "slot " << k;
    for (int axis = 0; axis < 2; ++axis)
      EXPECT_NEAR(washer->ContourCoordinates[k][axis], descriptor.Positions[k][axis], 1e-9) << "slot " << k;
  }
}

namespace
{
// A front of the outer square and the given hole loops, an optimiser on it as `Optimizer` makes
// one, and a descriptor of the given type for each hole loop, in the order of the loops.
struct Holes
{
  Holes(const std::vector<std::vector<std::array<double, 2>>>& loops, const std::vector<int>& types)
  {
    for (const auto& loop : loops)
      boundary.AddLoop(loop, 1);
    boundary.AddLoop(kOuter, 4);
    EXPECT_EQ(boundary.Build(front, grid), 0);
    studio.studio->SetMeshSizes(1.0, 0.1, 2.0);
    studio.studio->SetGeomSupport(support.get());
    partition = studio.AddFacePartition(1);
    EXPECT_EQ(optimizer.Init(partition, &front, &mesh, &grid), S_OK);
    for (std::size_t l = 0; l < loops.size(); ++l)
      for (VyrQelF2DFrontComp* loop = front.FirstComp; loop; loop = loop->Next)
        if (loop->Identifier == static_cast<int>(l))
        {
          VyrQelF2DFrontEdge* across = loop->FirstEdge;
          for (int k = 0; k < loop->EdgeCount / 2; ++k)
            across = across->Next;
          EXPECT_EQ(optimizer.AddHoleDescriptor(loop, loop->FirstEdge, types[l], 0.25, loop->FirstEdge, across, 0),
                    S_OK);
          std::vector<VyrQelF2DFrontNode*> nodes;
          VyrQelF2DFrontEdge* edge = loop->FirstEdge;
          for (int k = 0; k < loop->EdgeCount; ++k, edge = edge->Next)
            nodes.push_back(edge->Start);
          runs.push_back(nodes);
        }
  }

  // Builds the washers of the runs, each cut to `keep` of its first nodes when positive.
  int Build(int keep = 0)
  {
    std::vector<VyrQelF2DFrontNode*> nodes;
    std::vector<int> offsets{0};
    for (const auto& run : runs)
    {
      const int length = keep > 0 ? std::min(keep, static_cast<int>(run.size())) : static_cast<int>(run.size());
      nodes.insert(nodes.end(), run.begin(), run.begin() + length);
      offsets.push_back(static_cast<int>(nodes.size()));
    }
    return optimizer.BuildHoles(static_cast<int>(runs.size()), offsets.data(), nodes.data());
  }

  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  Boundary boundary;
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  VyrQelF2DMesh mesh;
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = nullptr;
  VyrQelF2DHolesMeshFlowOptimizer optimizer;
  std::vector<std::vector<VyrQelF2DFrontNode*>> runs;
};

const std::vector<std::array<double, 2>> kOblong = {{1.0, 1.75}, {1.0, 2.25}, {2.0, 2.25}, {3.0, 2.25},
                                                    {3.0, 1.75}, {2.0, 1.75}};
}  // namespace

// Which runs get a washer: a run of one node none; a circular hole only when its nodes stand
// regularly, an oblong one also when they do not, and with nodes lost along the front on the
// descriptor's positions; a hole of another type is kept with no washer.
TEST(F2DHolesOptimizer, EachRunGetsTheWasherOfItsHoleType)
{
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 2>> loop;
    int type;
    int keep;  // nodes of the run, all when 0
    int entries;
    const char* kind;  // "circular", "oblong" or "" for no washer
  };
  const Case cases[] = {
      {"regular circular", kHole, 1, 0, 1, "circular"},
      {"one node", kHole, 1, 1, 0, ""},
      {"irregular circular", kOblong, 1, 0, 0, ""},
      {"irregular oblong", kOblong, 2, 0, 1, "oblong"},
      {"oblong with lost nodes", kOblong, 2, 4, 1, "oblong"},
      {"other type", kHole, 5, 0, 1, ""},
      {"other type with lost nodes", kHole, 5, 3, 0, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Holes holes({c.loop}, {c.type});
    ASSERT_EQ(holes.runs.size(), 1u);
    ASSERT_EQ(holes.Build(c.keep), 0);
    ASSERT_EQ(holes.optimizer.Washers.size(), static_cast<std::size_t>(c.entries));
    if (c.entries == 0)
      continue;
    VyrQelF2DHole* washer = holes.optimizer.Washers[0].get();
    const std::string kind = !washer                                         ? ""
                             : dynamic_cast<VyrQelF2DOblongHole*>(washer)    ? "oblong"
                             : dynamic_cast<VyrQelF2DCircularHole*>(washer) ? "circular"
                                                                             : "base";
    EXPECT_EQ(kind, c.kind);
    if (washer && c.keep > 0)
    {
      for (int k = c.keep; k < washer->ContourCount; ++k)
        EXPECT_EQ(washer->ContourNodes[k], nullptr) << k;
    }
  }
}

// Two washers side by side, of two holes: their facing sides are matched, so that outer points of
// the one are chained to outer points of the other.
TEST(F2DHolesOptimizer, WashersOfNeighbouringHolesShareTheNodesOfTheirFacingSides)
{
  const std::vector<std::array<double, 2>> left = {{0.8, 1.6}, {0.8, 2.4}, {1.6, 2.4}, {1.6, 1.6}};
  const std::vector<std::array<double, 2>> right = {{2.4, 1.6}, {2.4, 2.4}, {3.2, 2.4}, {3.2, 1.6}};
  Holes holes({left, right}, {1, 1});
  ASSERT_EQ(holes.runs.size(), 2u);
  ASSERT_EQ(holes.Build(), 0);
  ASSERT_EQ(holes.optimizer.Washers.size(), 2u);
  VyrQelF2DHole* a = holes.optimizer.Washers[0].get();
  VyrQelF2DHole* b = holes.optimizer.Washers[1].get();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  int chained = 0;
  for (int i = 0; i < a->OuterCount; ++i)
    chained += a->IsChainedTo(i, b) ? 1 : 0;
  EXPECT_GT(chained, 0);
}

// The candidate that realises an imposed element takes the front edges that already run along its
// sides: by which of the element's far nodes are the front's neighbours of the edge, or are joined
// by a front edge of their own.
TEST(F2DHolesOptimizer, TheImposedCandidateTakesTheFrontEdgesAlongItsSides)
{
  struct Case
  {
    int kind;
    int third;   // node of the loop, counted from the edge's start, or -1 for a free node
    int fourth;
    std::array<int, 3> edges;  // the candidate's edges BC, CD and DA as edges of the loop, -1 for none
  };
  const Case cases[] = {
      {1, 2, 7, {1, -1, 7}}, {3, 2, 3, {1, 2, -1}}, {2, 6, 7, {-1, 6, 7}},
      {11, 4, 5, {-1, 4, -1}}, {7, -1, 7, {-1, -1, 7}}, {8, 2, -1, {1, -1, -1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    Optimizer made(/*withHole=*/false, /*perSide=*/2);
    std::vector<VyrQelF2DFrontEdge*> edges;
    VyrQelF2DFrontEdge* edge = made.front.FirstComp->FirstEdge;
    for (int k = 0; k < made.front.FirstComp->EdgeCount; ++k, edge = edge->Next)
      edges.push_back(edge);
    ASSERT_EQ(edges.size(), 8u);
    VyrQelF2DFrontNode* third = c.third >= 0 ? edges[c.third]->Start : made.Free(2.5, 1.5);
    VyrQelF2DFrontNode* fourth = c.fourth >= 0 ? edges[c.fourth]->Start : made.Free(1.5, 1.5);
    made.Impose(edges[0]->Start, edges[0]->End, third, fourth);
    int imposed = 0;
    std::unique_ptr<VyrQelF2DCandQuad> candidate(made.optimizer.GetImposedElement(edges[0], imposed));
    ASSERT_NE(candidate, nullptr);
    EXPECT_EQ(candidate->Type, c.kind);
    EXPECT_EQ(imposed, 1);
    EXPECT_EQ(candidate->C, third);
    EXPECT_EQ(candidate->D, fourth);
    const VyrQelF2DFrontEdge* sides[3] = {candidate->EdgeBC, candidate->EdgeCD, candidate->EdgeDA};
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(sides[s], c.edges[s] >= 0 ? edges[c.edges[s]] : nullptr) << s;
    EXPECT_TRUE(made.optimizer.ImposedElements.empty());
  }
}
