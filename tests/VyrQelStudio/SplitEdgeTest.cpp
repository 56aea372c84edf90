// The split-edge operator on small patches: a node at the middle of an edge, the faces rebuilt on it
// from triangles or as a quadrangle and a triangle, and what it refuses.
#include "VyrIQelCriteriaSet.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

TEST(SplitEdge, ABoundaryEdgeOfATriangleGetsItsMiddleNode)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 2, 0);
  VyrQelStNode* c = test.AddNode(face, 1, 1);
  test.AddFace(face, {a, b, c});
  VyrQelStEdge* bottom = test.EdgeBetween(face, a, b);
  bottom->Exportable(1);

  VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeOptimization);
  split.SetObject(bottom, nullptr);
  ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(split.GetInfos()._NbFaces, 1);
  EXPECT_EQ(split.GetInfos()._NbNewElements[0], 2);
  EXPECT_TRUE(split.WillBeDeleted(bottom));
  EXPECT_TRUE(split.WillBeDeleted(face->GetFirst(VyrQelStTypeFace)));
  EXPECT_FALSE(split.WillBeDeleted(test.EdgeBetween(face, b, c)));
  ASSERT_EQ(split.Execute(), S_OK);

  VyrQelStNode* middle = split.GetInfos()._NewNode;
  ASSERT_NE(middle, nullptr);
  const double* at = middle->GetCoordinates();
  EXPECT_NEAR(at[0], 1.0, 1e-12);
  EXPECT_NEAR(at[1], 0.0, 1e-12);
  EXPECT_EQ(VyrTestCountFaces(face, 3), 2);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 5);
  EXPECT_EQ(VyrTestJoining(a, b), nullptr);
  ASSERT_NE(VyrTestJoining(a, middle), nullptr);
  ASSERT_NE(VyrTestJoining(middle, b), nullptr);
  EXPECT_TRUE(VyrTestJoining(a, middle)->IsExported());  // the halves keep the edge's export
  EXPECT_NE(VyrTestJoining(c, middle), nullptr);
  ExpectStudioSound(*test.studio);
}

TEST(SplitEdge, TheNeighboursLoadedAroundTheSplitTakeEveryElementOfTheNodesAround)
{
  // A bar element hangs from the apex of the triangle whose base is split: both configurations
  // loaded with neighbours hold it, so its far node is in the evaluator.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 2, 0);
  VyrQelStNode* c = test.AddNode(face, 1, 1);
  VyrQelStNode* d = test.AddNode(face, 1, 2);
  test.AddFace(face, {a, b, c});
  test.EdgeBetween(face, c, d)->Exportable(1);
  VyrQelStEdge* bottom = test.EdgeBetween(face, a, b);
  bottom->Exportable(1);

  VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeOptimization);
  split.SetObject(bottom, nullptr);
  ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  VyrQelStQualityEvaluator evaluator(test.studio);
  for (const int withNeighbours : {0, 1})
  {
    ASSERT_EQ(split.LoadInitial(&evaluator, withNeighbours), S_OK);
    EXPECT_EQ(evaluator.Find(d) >= 0, withNeighbours == 1) << withNeighbours;
    ASSERT_EQ(split.LoadSimulate(&evaluator, a, withNeighbours), S_OK);
    EXPECT_EQ(evaluator.Find(d) >= 0, withNeighbours == 1) << withNeighbours;
  }
}

TEST(SplitEdge, AnInnerEdgeOfTwoSquaresGivesSixTrianglesOrAQuadAndATriangleEach)
{
  struct Case
  {
    std::uint32_t mode;
    int triangles;
    int quads;
  };
  for (const Case& one : {Case{VyrQelStSplitEdge::TriangleSplit, 6, 0}, Case{VyrQelStSplitEdge::QuadSplit, 2, 2}})
  {
    SCOPED_TRACE(one.mode);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
    VyrQelStEdge* inner = test.EdgeBetween(face, nodes[1], nodes[4]);
    VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeOptimization);
    split.SetObject(inner, nullptr);
    split.SplitMode = one.mode;
    ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    ASSERT_EQ(split.Execute(), S_OK);
    EXPECT_EQ(VyrTestCountFaces(face, 3), one.triangles);
    EXPECT_EQ(VyrTestCountFaces(face, 4), one.quads);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 7);
    ExpectStudioSound(*test.studio);
  }
}

TEST(SplitEdge, APreferredNodeTakesTheTriangleOfAQuadSplit)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStEdge* bottom = test.EdgeBetween(face, nodes[0], nodes[1]);
  for (VyrQelStNode* preferred : {nodes[0], nodes[1]})
  {
    VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeEdition);
    split.SetObject(bottom, nullptr);
    split.SplitMode = VyrQelStSplitEdge::QuadSplit;
    split.PreferredNode = preferred;
    ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    const int side = split.GetInfos()._Sides[0];
    // The quadrangle runs (0, 1, 3, 2): its edge 0 starts at node 0, so node 0 gives side 0.
    EXPECT_EQ(side, preferred == nodes[0] ? 0 : 1);
    bool inTriangle = false;
    for (int k = 0; k < 2; ++k)
      inTriangle = inTriangle || split.GetInfos()._Triangles[0][0][k] == preferred;
    EXPECT_TRUE(inTriangle);
    split.ResetPoint();
  }
  // Nothing was executed: the pre-created nodes went away again.
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);
  ExpectStudioSound(*test.studio);
}

// A unit square with a triangle against its left side: the bottom edge is split in quad mode.
TEST(SplitEdge, AQuadSplitPutsItsTriangleAgainstANeighbourTriangleOrMergesWithIt)
{
  for (const bool withNeighbour : {false, true})
  {
    SCOPED_TRACE(withNeighbour);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStNode* a = test.AddNode(face, 0, 0);
    VyrQelStNode* b = test.AddNode(face, 1, 0);
    VyrQelStNode* c = test.AddNode(face, 1, 1);
    VyrQelStNode* d = test.AddNode(face, 0, 1);
    VyrQelStNode* apex = test.AddNode(face, -1, 0.5);
    test.AddFace(face, {a, b, c, d});
    VyrQelStFace* left = test.AddFace(face, {a, d, apex});
    VyrQelStEdge* side = test.EdgeBetween(face, d, a);
    VyrQelStListOfObjects neighbours(1);
    neighbours.Add(left);

    VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeOptimization);
    split.SetObject(test.EdgeBetween(face, a, b), withNeighbour ? &neighbours : nullptr);
    split.SplitMode = VyrQelStSplitEdge::QuadSplit;
    ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    EXPECT_EQ(split.GetInfos()._Sides[0], 0);  // the triangle goes to the side (d, a)
    EXPECT_EQ(split.GetInfos()._NbNewElements[0], withNeighbour ? 0 : 1);
    EXPECT_EQ(split.WillBeDeleted(side) != 0, withNeighbour);
    EXPECT_EQ(split.WillBeDeleted(left) != 0, withNeighbour);
    ASSERT_EQ(split.Execute(), S_OK);

    VyrQelStNode* middle = split.GetInfos()._NewNode;
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(VyrTestCountFaces(face, 3), withNeighbour ? 0 : 2);
    EXPECT_EQ(VyrTestCountFaces(face, 4), withNeighbour ? 2 : 1);
    EXPECT_EQ(VyrTestJoining(d, a) != nullptr, !withNeighbour);
    EXPECT_NE(VyrTestJoining(d, middle), nullptr);
    ExpectStudioSound(*test.studio);
  }
}

// The same square and triangle, the triangle frozen: merging it away would delete it, which an
// optimisation may not do, so the split is refused there; an edition merges it as before.
TEST(SplitEdge, AQuadSplitMergesAFrozenNeighbourTriangleOnlyInAnEdition)
{
  for (const VyrQelStOperatorMode mode : {VyrQelStOperatorModeOptimization, VyrQelStOperatorModeEdition})
  {
    SCOPED_TRACE(static_cast<int>(mode));
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStNode* a = test.AddNode(face, 0, 0);
    VyrQelStNode* b = test.AddNode(face, 1, 0);
    VyrQelStNode* c = test.AddNode(face, 1, 1);
    VyrQelStNode* d = test.AddNode(face, 0, 1);
    VyrQelStNode* apex = test.AddNode(face, -1, 0.5);
    test.AddFace(face, {a, b, c, d});
    VyrQelStFace* left = test.AddFace(face, {a, d, apex});
    left->Freeze(0);
    VyrQelStListOfObjects neighbours(1);
    neighbours.Add(left);

    VyrQelStSplitEdge split(test.studio, mode);
    split.SetObject(test.EdgeBetween(face, a, b), &neighbours);
    split.SplitMode = VyrQelStSplitEdge::QuadSplit;
    if (mode == VyrQelStOperatorModeOptimization)
    {
      EXPECT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
      EXPECT_EQ(split.Execute(), E_FAIL);
      EXPECT_EQ(VyrTestCountFaces(face, 3), 1);
      EXPECT_EQ(VyrTestCountFaces(face, 4), 1);
    }
    else
    {
      ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
      ASSERT_EQ(split.Execute(), S_OK);
      EXPECT_EQ(VyrTestCountFaces(face, 3), 0);
      EXPECT_EQ(VyrTestCountFaces(face, 4), 2);
    }
    ExpectStudioSound(*test.studio);
  }
}

TEST(SplitEdge, RefusesFrozenObjectsWhenOptimisingAndNullOnes)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStEdge* bottom = test.EdgeBetween(face, nodes[0], nodes[1]);
  bottom->Freeze(0);
  VyrQelStSplitEdge optimise(test.studio, VyrQelStOperatorModeOptimization);
  optimise.SetObject(bottom, nullptr);
  EXPECT_EQ(optimise.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(optimise.Execute(), E_FAIL);
  EXPECT_EQ(optimise.GetObjectsToBeDeleted(), nullptr);
  {
    VyrQelStSplitEdge edit(test.studio, VyrQelStOperatorModeEdition);
    edit.SetObject(bottom, nullptr);
    EXPECT_EQ(edit.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  }  // its pre-created node leaves with it
  optimise.SetObject(nullptr, nullptr);
  EXPECT_EQ(optimise.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 1);
  ExpectStudioSound(*test.studio);
}

TEST(SplitEdge, RefusesAnEdgeOfAFaceItCannotRebuildAndChangesNothing)
{
  // A pentagon and a triangle on their common edge: the pentagon could not be rebuilt on the new
  // node, so the split is refused before anything is created.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 2, 0);
  VyrQelStNode* c = test.AddNode(face, 3, 1);
  VyrQelStNode* d = test.AddNode(face, 1, 2);
  VyrQelStNode* e = test.AddNode(face, -1, 1);
  VyrQelStNode* below = test.AddNode(face, 1, -1);
  ASSERT_NE(test.AddFace(face, {a, b, c, d, e}), nullptr);
  ASSERT_NE(test.AddFace(face, {b, a, below}), nullptr);
  VyrQelStEdge* shared = test.EdgeBetween(face, a, b);
  for (std::uint32_t mode : {VyrQelStSplitEdge::TriangleSplit, VyrQelStSplitEdge::QuadSplit})
  {
    VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeEdition);
    split.SetObject(shared, nullptr);
    split.SplitMode = mode;
    EXPECT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
    EXPECT_EQ(split.Execute(), E_FAIL);
    EXPECT_EQ(split.GetObjectsToBeDeleted(), nullptr);
  }
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 6);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 7);
  EXPECT_EQ(VyrTestCountFaces(face, 5), 1);
  EXPECT_EQ(VyrTestCountFaces(face, 3), 1);
  ExpectStudioSound(*test.studio);

  // The triangle's other edges still split.
  VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeEdition);
  split.SetObject(test.EdgeBetween(face, a, below), nullptr);
  EXPECT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  split.ResetPoint();
}

TEST(SplitEdge, WithoutAnEvaluatorTheGeometricCheckAnswersInvalidAndAForcedSplitStillRuns)
{
  // The small studio has no criteria set, so the operator has no evaluator to judge with.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  VyrQelStEdge* inner = test.EdgeBetween(face, nodes[1], nodes[4]);
  VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeOptimization);
  ASSERT_EQ(split.GetInfos()._Evaluator, nullptr);
  split.SetObject(inner, nullptr);
  EXPECT_EQ(split.GeometricalStatus(0, 0, 0, nullptr, 0), VyrQelStOpGeometricallyInvalid);
  EXPECT_EQ(split.GeometricalStatus(1, 1, 1, nullptr, 0), VyrQelStOpGeometricallyInvalid);
  VyrQelStQualityEvaluator* none = nullptr;
  EXPECT_EQ(split.LoadInitial(none, 0), E_INVALIDARG);
  EXPECT_EQ(split.LoadSimulate(none, nodes[0], 0), E_INVALIDARG);
  EXPECT_EQ(VyrTestCountFaces(face, 4), 2);
  // An edit forced through a geometrically invalid answer is carried out.
  ASSERT_EQ(split.Execute(), S_OK);
  EXPECT_EQ(VyrTestCountFaces(face, 3), 6);
  ExpectStudioSound(*test.studio);
}

TEST(SplitEdge, SagSplitsNeedALimitAndLeaveMeshedEdgesAlone)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 1, 1);
  int count = -1;
  EXPECT_EQ(VyrQelStSplitEdge::SplitForSag(face, 0.0, -1.0, 0.0, count), S_FALSE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(VyrQelStSplitEdge::SplitForSag(nullptr, 1.0, 0.0, 0.0, count), E_INVALIDARG);
  // Every edge here carries a face: nothing is split whatever the limit.
  face->SetTopoOptimizable(1, 0);
  EXPECT_EQ(VyrQelStSplitEdge::SplitForSag(face, 1e-9, 1e-9, 0.0, count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 4);
}

namespace
{
// An edge partition on a half circle of radius 1 from (-1, 0) over (0, 1) to (1, 0), bounded by two
// vertex partitions, with one studio edge, the chord, between its ends.
struct HalfCircle
{
  VyrQelExtIStPartition1D* arc = nullptr;
  VyrQelStNode* start = nullptr;
  VyrQelStNode* end = nullptr;
};

HalfCircle MakeHalfCircle(VyrTestStudio& test)
{
  const auto vertex = [&](unsigned int tag, double x) {
    auto* made = new VyrQelExtIStPartition0D();
    made->SetTag(tag);
    made->Initialize(test.studio, 0, nullptr, nullptr);
    made->Release();
    VyrQel0DPointOnSupport point;
    const double xyz[3] = {x, 0.0, 0.0};
    point.SetCoordinates(xyz);
    VyrQelStNode* node = nullptr;
    made->CreateNode(&point, node);
    return std::make_pair(made, node);
  };
  auto [left, start] = vertex(1, -1.0);
  auto [right, end] = vertex(2, 1.0);
  std::vector<double> xyz;
  const int nbPoints = 65;
  for (int i = 0; i < nbPoints; ++i)
  {
    const double angle = M_PI * (1.0 - static_cast<double>(i) / (nbPoints - 1));
    xyz.insert(xyz.end(), {std::cos(angle), std::sin(angle), 0.0});
  }
  auto* curve = new VyrQelTessCurve(nbPoints, xyz.data(), 1, nullptr);
  auto* arc = new VyrQelExtIStPartition1D();
  arc->SetTag(3);
  VyrIQelStPartition* ends[2] = {left, right};
  int orientations[2] = {1, 1};
  arc->Initialize(test.studio, 2, ends, orientations);
  arc->SetGeometry(curve);
  curve->Release();
  arc->Release();
  arc->SetTopoOptimizable(1, 0);
  if (start && end)
    test.EdgeBetween(arc, start, end);
  return {arc, start, end};
}
}  // namespace

TEST(SplitEdge, AChordOfAHalfCircleIsSplitForSagAtTheTopOfTheArc)
{
  VyrTestStudio test;
  const auto [arc, start, end] = MakeHalfCircle(test);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  ASSERT_EQ(arc->GetNumberOf(VyrQelStTypeEdge), 1);

  int count = -1;
  // The sag of the chord is the radius, 1; a limit of 1.5 keeps it, as does a minimum size of half
  // the arc's length (twice it is not below the support length).
  ASSERT_EQ(VyrQelStSplitEdge::SplitForSag(arc, 1.5, 0.0, 0.0, count), S_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(VyrQelStSplitEdge::SplitForSag(arc, 0.5, 0.0, 0.5 * M_PI, count), S_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(VyrQelStSplitEdge::SplitForSag(arc, 0.5, 0.0, 0.0, count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(arc->GetNumberOf(VyrQelStTypeEdge), 2);
  ASSERT_EQ(arc->GetNumberOf(VyrQelStTypeNode), 1);
  const double* top = static_cast<VyrQelStNode*>(arc->GetFirst(VyrQelStTypeNode))->GetCoordinates();
  EXPECT_NEAR(top[0], 0.0, 1e-6);
  EXPECT_NEAR(top[1], 1.0, 1e-3);
  // The relative limit: the halves' sag over their length is about 0.21.
  ASSERT_EQ(VyrQelStSplitEdge::SplitForSag(arc, 0.0, 0.1, 0.0, count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(arc->GetNumberOf(VyrQelStTypeEdge), 4);
  ExpectStudioSound(*test.studio);
}

TEST(SplitEdge, MeasuringAnEdgeOfAFaceLeavesItsNodesOnTheBoundaryCurveWhereTheyAre)
{
  // The top of the arc is a node on the curve; face edges run from it to the arc's right end and
  // from the left end to it. The sag of each is asked for, as the geometry splits ask it of every
  // edge of a face: the node on the curve keeps its place (it was once moved to the start or the end
  // of its curve) and so do the vertices.
  VyrTestStudio test;
  const auto [arc, start, end] = MakeHalfCircle(test);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  int count = -1;
  ASSERT_EQ(VyrQelStSplitEdge::SplitForSag(arc, 0.5, 0.0, 0.0, count), S_OK);
  ASSERT_EQ(count, 1);
  auto* top = static_cast<VyrQelStNode*>(arc->GetFirst(VyrQelStTypeNode));
  ASSERT_NE(top, nullptr);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(4);
  for (VyrQelStEdge* edge : {test.EdgeBetween(face, top, end), test.EdgeBetween(face, start, top)})
  {
    ASSERT_NE(edge, nullptr);
    double sag = -1.0;
    double along = -1.0;
    edge->ComputeSag(sag, &along);
    const double* at = top->GetCoordinates();
    EXPECT_NEAR(at[0], 0.0, 1e-6);
    EXPECT_NEAR(at[1], 1.0, 1e-3);
    EXPECT_NEAR(start->GetCoordinates()[0], -1.0, 1e-12);
    EXPECT_NEAR(end->GetCoordinates()[0], 1.0, 1e-12);
  }
  // The chord's halves on the arc itself are still measured along the curve, a quarter circle each.
  for (VyrQelStObject* object = arc->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
  {
    double sag = -1.0;
    double along = -1.0;
    ASSERT_EQ(static_cast<VyrQelStEdge*>(object)->ComputeSag(sag, &along), S_OK);
    EXPECT_NEAR(along, 0.25 * 2.0 * M_PI, 1e-2);
  }
}

TEST(SplitEdge, TheQualityAndBoundaryBatchesLeaveWhatTheyMayNotTouch)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  int attempted = -1;
  int count = -1;
  // Quadrangles: the shape splits are for triangle-only partitions.
  EXPECT_EQ(VyrQelStSplitEdge::SplitForQuality(face, attempted, count, nullptr, 0), S_FALSE);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(VyrQelStSplitEdge::SplitForQuality(nullptr, attempted, count, nullptr, 0), E_INVALIDARG);
  // Without a criteria set the shapes cannot be rated.
  face->SetSimplexOnly(1);
  EXPECT_EQ(VyrQelStSplitEdge::SplitForQuality(face, attempted, count, nullptr, 0), E_FAIL);

  // The boundary splits work on an edge partition bounding one face partition, never on a face
  // partition, and not where triangles are forbidden.
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  EXPECT_EQ(VyrQelStSplitEdge::SplitBoundaryEdges(face, attempted, count, &bad, 1, 0, 0), S_OK);
  EXPECT_EQ(count, 0);
  face->SetSimplexOnly(0);
  face->SetNoSimplex(1);
  EXPECT_EQ(VyrQelStSplitEdge::SplitBoundaryEdges(face, attempted, count, &bad, 1, 0, 0), S_FALSE);
  EXPECT_EQ(VyrQelStSplitEdge::SplitBoundaryEdges(nullptr, attempted, count, -1), E_FAIL);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 4);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 12);
}

TEST(SplitEdge, TheEditingSplitLeavesATriangleAtTheChosenEndOrNothing)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStEdge* bottom = test.EdgeBetween(face, nodes[0], nodes[1]);
  bottom->Freeze(0);
  EXPECT_EQ(VyrQelStSplitEdge::SplitAndMerge(test.studio, bottom, nodes[1], VyrQelStOperatorModeOptimization),
            nullptr);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 1);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(VyrQelStSplitEdge::SplitAndMerge(test.studio, nullptr, nodes[1], VyrQelStOperatorModeEdition), nullptr);

  VyrQelStNode* middle = VyrQelStSplitEdge::SplitAndMerge(test.studio, bottom, nodes[1], VyrQelStOperatorModeEdition);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(VyrTestCountFaces(face, 3), 1);
  EXPECT_EQ(VyrTestCountFaces(face, 4), 1);
  for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    if (f->GetNbOfFathers() == 3)
    {
      VyrQelStListOfObjects corners(10);
      f->GetComposition(corners);
      EXPECT_TRUE(corners.IsIn(nodes[1]));
      EXPECT_TRUE(corners.IsIn(middle));
    }
  ExpectStudioSound(*test.studio);
}

TEST(SplitEdge, TheOverConnectionSplitsLeaveRegularQuadrangles)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 3);
  int count = -1;
  int merged = -1;
  ASSERT_EQ(VyrQelStSplitEdge::SplitEdges(face, count, merged, nullptr, 0), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(merged, 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 9);
  face->SetNoSimplex(1);
  EXPECT_EQ(VyrQelStSplitEdge::SplitEdges(face, count, merged, nullptr, 0), S_FALSE);
  EXPECT_EQ(VyrQelStSplitEdge::SplitEdges(nullptr, count, merged, nullptr, 0), E_INVALIDARG);
}

TEST(SplitEdge, AHubOfSixTrianglesIsOverConnectedAndARegularGridIsNot)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  face->SetTopoOptimizable(1, 0);
  VyrQelStNode* hub = test.AddNode(face, 0, 0);
  std::vector<VyrQelStNode*> rim;
  for (int k = 0; k < 6; ++k)
    rim.push_back(test.AddNode(face, std::cos(k * M_PI / 3), std::sin(k * M_PI / 3)));
  for (int k = 0; k < 6; ++k)
    test.AddFace(face, {hub, rim[k], rim[(k + 1) % 6]});
  VyrQelStListOfObjects edges(10);
  VyrQelStNode* node = nullptr;
  VyrQelStQualityEvaluator* unused = nullptr;
  EXPECT_TRUE(VyrQelStSplitEdge::IsValidForOverconnectedTreatment(test.studio, VyrTestJoining(rim[0], hub), unused, edges,
                                                                  node));
  EXPECT_EQ(node, hub);
  EXPECT_EQ(edges.GetNumberOf(), 6);
  EXPECT_FALSE(VyrQelStSplitEdge::IsValidForOverconnectedTreatment(test.studio, VyrTestJoining(rim[0], rim[1]), unused,
                                                                   edges, node));
  EXPECT_EQ(edges.GetNumberOf(), 0);

  VyrQelStListOfObjects none(10);
  double regularity = 0.0;
  EXPECT_EQ(VyrQelStSplitEdge::RegularityAroundNode(test.studio, none, regularity), E_INVALIDARG);
  EXPECT_EQ(regularity, -1.0);

  VyrTestStudio grid;
  VyrQelExtIStPartition2D* squares = grid.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = grid.MakeQuadGrid(squares, 2, 2);
  VyrQelStListOfObjects centre(10);
  centre.Add(nodes[4]);
  ASSERT_EQ(VyrQelStSplitEdge::RegularityAroundNode(grid.studio, centre, regularity), S_OK);
  EXPECT_NEAR(regularity, 0.0, 1e-12);
}

TEST(SplitEdge, TheGeometrySplitsWorkOnFacePartitionsOnly)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  int examined = -1;
  int count = -1;
  EXPECT_EQ(VyrQelStSplitEdge::SplitForGeometry(static_cast<VyrIQelStPartition*>(nullptr), examined, count, nullptr,
                                                nullptr),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStSplitEdge::SplitForGeometry(static_cast<VyrIQelStudio*>(nullptr), examined, count), E_INVALIDARG);
  // Free points have no support to deviate from: nothing is split.
  ASSERT_EQ(VyrQelStSplitEdge::SplitForGeometry(test.studio, examined, count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 4);
}

TEST(SplitEdge, TheOverConnectedNodeTreatmentLeavesARegularGridAlone)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  int attempted = -1;
  int count = -1;
  ASSERT_EQ(VyrQelStSplitEdge::SplitEdgeAroundOverconnectedNode(face, attempted, count), S_OK);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 4);
  face->SetNoSimplex(1);
  EXPECT_EQ(VyrQelStSplitEdge::SplitEdgeAroundOverconnectedNode(face, attempted, count), S_FALSE);
  EXPECT_EQ(VyrQelStSplitEdge::SplitEdgeAroundOverconnectedNode(nullptr, attempted, count), E_INVALIDARG);
}

TEST(SplitEdge, TwoCloseParallelBoundaryEdgesInterfereAboveTheMinimumSize)
{
  struct Case
  {
    double minSize;
    int splits;
  };
  // At 7 the second edge is split first; the second pass then finds the first edge (10) against a
  // half (5) of the second still too close, and splits it too. At 7.1 neither is long enough.
  for (const Case& one : {Case{7.0, 1}, Case{7.1, 0}})
  {
    SCOPED_TRACE(one.minSize);
    // A face partition bounded by two edge partitions, each with one edge of length 10, 0.9 apart.
    VyrTestStudio test;
    VyrQelExtIStPartition1D* sides[2] = {};
    for (int k = 0; k < 2; ++k)
    {
      sides[k] = new VyrQelExtIStPartition1D();
      sides[k]->SetTag(static_cast<unsigned int>(k + 1));
      sides[k]->Initialize(test.studio, 0, nullptr, nullptr);
      sides[k]->Release();
      sides[k]->SetTopoOptimizable(1, 0);
      VyrQelStNode* a = test.AddNode(sides[k], 0, 0.9 * k);
      VyrQelStNode* b = test.AddNode(sides[k], 10, 0.9 * k);
      ASSERT_NE(test.EdgeBetween(sides[k], a, b), nullptr);
    }
    VyrIQelStPartition* fathers[2] = {sides[0], sides[1]};
    int orientations[2] = {1, -1};
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(3);
    face->Initialize(test.studio, 2, fathers, orientations);
    face->Release();

    int count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitForInterference(face, one.minSize, count), S_OK);
    EXPECT_EQ(count, 2 * one.splits);
    EXPECT_EQ(sides[0]->GetNumberOf(VyrQelStTypeEdge), 1 + one.splits);
    EXPECT_EQ(sides[1]->GetNumberOf(VyrQelStTypeEdge), 1 + one.splits);
  }
  int count = -1;
  EXPECT_EQ(VyrQelStSplitEdge::SplitForInterference(nullptr, 1.0, count), E_UNEXPECTED);
}

TEST(SplitEdge, AnInterferingEdgeOfAQuadrangleOnlyNeighbourIsLeftWhole)
{
  // The two close parallel edges of 10, 0.9 apart, as above; the upper one already carries a
  // quadrangle of a neighbouring face partition. Splitting it would rebuild that quadrangle from
  // three triangles, which a studio or a partition of quadrangles only does not take.
  struct Case
  {
    const char* name;
    bool studioQuadOnly;
    bool neighbourQuadOnly;
    int splits;
    int triangles;
  };
  const Case cases[] = {
      {"triangles allowed", false, false, 2, 3},
      {"studio of quadrangles", true, false, 0, 0},
      {"neighbour of quadrangles", false, true, 0, 0},
  };
  for (const Case& one : cases)
  {
    SCOPED_TRACE(one.name);
    VyrTestStudio test;
    test.studio->SetNoSimplex(one.studioQuadOnly ? 1 : 0);
    VyrQelExtIStPartition1D* sides[2] = {};
    VyrQelStNode* ends[2][2] = {};
    for (int k = 0; k < 2; ++k)
    {
      sides[k] = new VyrQelExtIStPartition1D();
      sides[k]->SetTag(static_cast<unsigned int>(k + 1));
      sides[k]->Initialize(test.studio, 0, nullptr, nullptr);
      sides[k]->Release();
      sides[k]->SetTopoOptimizable(1, 0);
      ends[k][0] = test.AddNode(sides[k], 0, 0.9 * k);
      ends[k][1] = test.AddNode(sides[k], 10, 0.9 * k);
      ASSERT_NE(test.EdgeBetween(sides[k], ends[k][0], ends[k][1]), nullptr);
    }
    VyrIQelStPartition* fathers[2] = {sides[0], sides[1]};
    int orientations[2] = {1, -1};
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(3);
    face->Initialize(test.studio, 2, fathers, orientations);
    face->Release();

    VyrQelExtIStPartition2D* neighbour = test.AddFacePartition(4);
    neighbour->SetNoSimplex(one.neighbourQuadOnly ? 1 : 0);
    VyrQelStNode* c = test.AddNode(neighbour, 10, 1.9);
    VyrQelStNode* d = test.AddNode(neighbour, 0, 1.9);
    VyrQelStEdge* edges[4] = {test.EdgeBetween(sides[1], ends[1][0], ends[1][1]),
                              test.EdgeBetween(neighbour, ends[1][1], c), test.EdgeBetween(neighbour, c, d),
                              test.EdgeBetween(neighbour, d, ends[1][0])};
    VyrQelStFace* quad = nullptr;
    ASSERT_EQ(neighbour->CreateFace(4, edges, quad), S_OK);
    ASSERT_NE(quad, nullptr);

    int count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitForInterference(face, 7.0, count), S_OK);
    EXPECT_EQ(count, one.splits);
    EXPECT_EQ(sides[1]->GetNumberOf(VyrQelStTypeEdge), 1 + one.splits / 2);
    EXPECT_EQ(VyrTestCountFaces(neighbour, 3), one.triangles);
    EXPECT_EQ(VyrTestCountFaces(neighbour, 4), one.triangles ? 0 : 1);
  }
}

TEST(SplitEdge, AnEdgeThatMayChangeIsSplitAgainstAFixedEdgeTooClose)
{
  // A face partition bounded by a fixed side (two edges or more, not optimisable) along y = 0 and a
  // side that may change along y = 0.4. A fixed edge is never split; the edge that may change is,
  // when it is the longer of an interfering pair.
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 2>> fixed;
    std::vector<std::array<double, 2>> free;
    int splits;
  };
  const Case cases[] = {
      // One edge of 10 over two fixed edges of 5: it is split once, and its halves are no longer.
      {"long free edge", {{0, 0}, {5, 0}, {10, 0}}, {{0, 0.4}, {10, 0.4}}, 1},
      // Two edges of 4 over a fixed edge of 10 that turns away at its end: nothing may be split.
      {"long fixed edge", {{0, 0}, {10, 0}, {10, -3}}, {{1, 0.4}, {5, 0.4}, {9, 0.4}}, 0},
  };
  for (const Case& one : cases)
  {
    SCOPED_TRACE(one.name);
    VyrTestStudio test;
    VyrQelExtIStPartition1D* sides[2] = {};
    for (int k = 0; k < 2; ++k)
    {
      sides[k] = new VyrQelExtIStPartition1D();
      sides[k]->SetTag(static_cast<unsigned int>(k + 1));
      sides[k]->Initialize(test.studio, 0, nullptr, nullptr);
      sides[k]->Release();
      sides[k]->SetTopoOptimizable(k == 0 ? 0 : 1, 0);
      VyrQelStNode* previous = nullptr;
      for (const auto& point : k == 0 ? one.fixed : one.free)
      {
        VyrQelStNode* node = test.AddNode(sides[k], point[0], point[1]);
        if (previous)
        {
          ASSERT_NE(test.EdgeBetween(sides[k], previous, node), nullptr);
        }
        previous = node;
      }
    }
    VyrIQelStPartition* fathers[2] = {sides[0], sides[1]};
    int orientations[2] = {1, -1};
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(3);
    face->Initialize(test.studio, 2, fathers, orientations);
    face->Release();

    const int fixedEdges = sides[0]->GetNumberOf(VyrQelStTypeEdge);
    const int freeEdges = sides[1]->GetNumberOf(VyrQelStTypeEdge);
    int count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitForInterference(face, 1.0, count), S_OK);
    EXPECT_EQ(count, one.splits);
    EXPECT_EQ(sides[0]->GetNumberOf(VyrQelStTypeEdge), fixedEdges);
    EXPECT_EQ(sides[1]->GetNumberOf(VyrQelStTypeEdge), freeEdges + one.splits);
  }
}

namespace
{
// An empty face partition bounded by a triangle of three straight edge partitions with one studio
// edge each: (0, 0) to (40, 0), on to (0, 30) and back, of lengths 40, 50 and 30.
struct TriangleContour
{
  TriangleContour()
  {
    const double corners[3][3] = {{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {0.0, 30.0, 0.0}};
    VyrIQelStPartition* vertices[3];
    VyrQelStNode* nodes[3];
    for (int i = 0; i < 3; ++i)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetTag(static_cast<unsigned int>(i + 1));
      vertex->Initialize(test.studio, 0, nullptr, nullptr);
      vertex->Release();
      VyrQel0DPointOnSupport point;
      point.SetCoordinates(corners[i]);
      nodes[i] = nullptr;
      vertex->CreateNode(&point, nodes[i]);
      vertices[i] = vertex;
    }
    std::vector<VyrIQelStPartition*> bounds;
    for (int i = 0; i < 3; ++i)
    {
      const int j = (i + 1) % 3;
      const double ends[6] = {corners[i][0], corners[i][1], 0.0, corners[j][0], corners[j][1], 0.0};
      auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
      auto* side = new VyrQelExtIStPartition1D();
      side->SetTag(static_cast<unsigned int>(10 + i));
      VyrIQelStPartition* fathers[2] = {vertices[i], vertices[j]};
      int orientations[2] = {-1, 1};
      side->Initialize(test.studio, 2, fathers, orientations);
      side->SetGeometry(curve);
      curve->Release();
      side->Release();
      side->SetTopoOptimizable(1, 0);
      test.EdgeBetween(side, nodes[i], nodes[j]);
      sides.push_back(side);
      bounds.push_back(side);
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(20);
    std::vector<int> orientations(bounds.size(), 1);
    face->Initialize(test.studio, static_cast<unsigned int>(bounds.size()), bounds.data(), orientations.data());
    face->Release();
  }

  std::vector<int> EdgesBySide() const
  {
    std::vector<int> counts;
    for (VyrQelExtIStPartition1D* side : sides)
      counts.push_back(side->GetNumberOf(VyrQelStTypeEdge));
    return counts;
  }

  VyrTestStudio test;
  std::vector<VyrQelExtIStPartition1D*> sides;
  VyrQelExtIStPartition2D* face = nullptr;
};
}  // namespace

TEST(SplitEdge, TheParitySplitsMakeTheContourEvenAndAtTheTopLevelEverySideAndSixEdges)
{
  struct Case
  {
    int level;
    short splits;
    std::vector<int> edges;
  };
  // Levels 1 and 2 split the longest side once, as no side has more than one edge; level 3 splits
  // every odd side, which makes the contour six edges long and even.
  for (const Case& c : {Case{1, 1, {1, 2, 1}}, Case{2, 1, {1, 2, 1}}, Case{3, 3, {2, 2, 2}}})
  {
    SCOPED_TRACE(c.level);
    TriangleContour triangle;
    short count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitForParity(triangle.face, count, c.level), S_OK);
    EXPECT_EQ(count, c.splits);
    EXPECT_EQ(triangle.EdgesBySide(), c.edges);
    ExpectStudioSound(*triangle.test.studio);
  }
}

TEST(SplitEdge, TheParitySplitsLeaveFrozenEdgesAndStillSucceed)
{
  TriangleContour triangle;
  for (VyrQelExtIStPartition1D* side : triangle.sides)
    side->GetFirst(VyrQelStTypeEdge)->Freeze(0);
  short count = -1;
  EXPECT_EQ(VyrQelStSplitEdge::SplitForParity(triangle.face, count, 3), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(triangle.EdgesBySide(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(VyrQelStSplitEdge::SplitForParity(nullptr, count, 1), E_UNEXPECTED);
}

TEST(SplitEdge, TheLongestEdgeSplitPrefersAnEdgeThatBoundsOneFace)
{
  TriangleContour triangle;
  // A second face on the longest side: the next longest, bounding one face only, goes first.
  auto* other = new VyrQelExtIStPartition2D();
  other->SetTag(21);
  VyrIQelStPartition* fathers[1] = {triangle.sides[1]};
  int orientations[1] = {-1};
  other->Initialize(triangle.test.studio, 1, fathers, orientations);
  other->Release();
  VyrQelStListOfObjects edges;
  for (VyrQelExtIStPartition1D* side : triangle.sides)
    edges.Add(side->GetFirst(VyrQelStTypeEdge));
  VyrQelStSplitEdge split(triangle.test.studio, VyrQelStOperatorModeOptimization);
  short count = 0;
  ASSERT_EQ(VyrQelStSplitEdge::SplitLongestEdge(&split, edges, 1, count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(triangle.EdgesBySide(), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(edges.GetNumberOf(), 2);
  // Three more attempts: the shortest side, bounding one face, before the shared one, then
  // nothing is left to try.
  EXPECT_EQ(VyrQelStSplitEdge::SplitLongestEdge(&split, edges, 3, count), S_FALSE);
  EXPECT_EQ(triangle.EdgesBySide(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(VyrQelStSplitEdge::SplitLongestEdge(nullptr, edges, 1, count), E_INVALIDARG);
}

TEST(SplitEdge, ABadlyShapedTriangleIsSplitAcrossItsLongestEdgeOnlyWhenBothHalvesAreWellShaped)
{
  // A flat cap on a 20 long edge above a large triangle: the cap's shape factor, 4 sqrt(3) area over
  // the sum of its squared sides, is 0.092 at a height of 0.8 and its halves' 0.138; at a height of
  // 0.3 the halves would be 0.052, not above 0.1, so nothing is split.
  struct Case
  {
    double height;
    int count;
  };
  for (const Case& c : {Case{0.8, 1}, Case{0.3, 0}})
  {
    SCOPED_TRACE(c.height);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.face->SetSimplexOnly(1);
    VyrQelStNode* left = flat.Node(20, 20);
    VyrQelStNode* right = flat.Node(40, 20);
    flat.Face({left, right, flat.Node(30, 20 + c.height)});
    flat.Face({right, left, flat.Node(30, 10)});
    int attempted = -1;
    int count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitForQuality(flat.face, attempted, count, nullptr, 0), S_OK);
    EXPECT_EQ(attempted, 1);  // the large triangle is well shaped
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), c.count ? 4 : 2);
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeNode), c.count ? 5 : 4);
    if (c.count)
    {
      VyrQelStObject* ends[2] = {left, right};
      EXPECT_EQ(VyrQelStEdge::Find(2, ends, nullptr), nullptr);
      bool middle = false;
      for (VyrQelStObject* node = flat.face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      {
        const double* xyz = static_cast<VyrQelStNode*>(node)->GetCoordinates();
        middle = middle || (std::fabs(xyz[0] - 30.0) < 1e-6 && std::fabs(xyz[1] - 20.0) < 1e-6);
      }
      EXPECT_TRUE(middle);
    }
    ExpectStudioSound(*flat.test.studio);
    EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  }
}

TEST(SplitEdge, ASplitThatLeavesABadTriangleIsTakenWhenSmoothingTheNewNodeMendsIt)
{
  // Two triangles on a 10 long edge, apexes near its left end: a node at the middle of the edge
  // makes a corner of 153 degrees with the right apex, above the 150 the studio finds bad.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.face->SetSimplexOnly(1);
  VyrQelStNode* a = flat.Node(20, 20);
  VyrQelStNode* b = flat.Node(30, 20);
  flat.Face({a, b, flat.Node(21, 22)});
  flat.Face({b, a, flat.Node(21, 18)});
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  VyrQelStSplitEdge split(flat.test.studio, VyrQelStOperatorModeOptimization);
  split.SetObject(VyrTestJoining(a, b), nullptr);
  ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(split.GeometricalStatus(0, 1, 1, &bad, 0), VyrQelStOpGeometricallyInvalid);
  EXPECT_EQ(split.GetInfos()._Smoothed, 0);
  ASSERT_EQ(split.GeometricalStatus(0, 1, 1, &bad, 1), VyrQelStOpValid);
  EXPECT_EQ(split.GetInfos()._Smoothed, 1);
  ASSERT_EQ(split.Execute(), S_OK);

  // The new node stands where the smoothing put it, off the middle towards the apexes, and no
  // triangle is bad.
  VyrQelStNode* made = split.GetInfos()._NewNode;
  ASSERT_NE(made, nullptr);
  EXPECT_LT(made->GetCoordinates()[0], 25.0 - 0.1);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 4);
  VyrQelStQualityEvaluator evaluator(flat.test.studio);
  for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    evaluator.Init();
    ASSERT_EQ(evaluator.AddElement(face), S_OK);
    evaluator.Evaluate();
    ASSERT_NE(evaluator.GetInfos(), nullptr);
    EXPECT_EQ(evaluator.GetInfos()->_NbBad, 0);
  }
  ExpectStudioSound(*flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
}

namespace
{
// A geometry evaluator that finds every face bad, and a split operator that judges the simulated
// faces by the length of their edges, so that every split of a longest edge is an improvement.
struct EveryFaceBadForTheGeometry
{
  explicit EveryFaceBadForTheGeometry(VyrQelStudioBase* studio)
      : evaluator(studio), split(studio, VyrQelStOperatorModeOptimization)
  {
    const char* names[] = {"MaxLength"};
    const double tiny[] = {1e-6};
    const double unit[] = {1.0};
    VyrIQelCriteriaSet* made = nullptr;
    if (FAILED(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, tiny, tiny, nullptr, made)))
      return;
    everyFaceBad.Attach(made);
    if (FAILED(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, unit, unit, nullptr, made)))
      return;
    lengths.Attach(made);
    evaluator.SetCriteriaSet(everyFaceBad);
    ready = split.SetCriteriaSet(lengths) == S_OK;
  }

  VyrIQelCriteriaSet_var everyFaceBad;
  VyrIQelCriteriaSet_var lengths;
  VyrQelStQualityEvaluator evaluator;
  VyrQelStSplitEdge split;
  bool ready = false;
};
}  // namespace

// Every face is bad for the geometry set and every split of a longest edge shortens the longest
// edge, so the faces around each new node keep the work stack full: only the iteration limit of
// four times the starting faces stops the splits, one face short of it. The triangle stands where
// the ways along its edges on the plate have no sag, so that no rounding picks the edge to split,
// and each face examined is split.
TEST(SplitEdge, TheGeometrySplitsExamineOneFaceFewerThanFourTimesTheStartingFaces)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Face({flat.Node(20, 10), flat.Node(40, 10), flat.Node(30, 20)});
  EveryFaceBadForTheGeometry rating(flat.test.studio);
  ASSERT_TRUE(rating.ready);

  int examined = -1;
  int count = -1;
  ASSERT_EQ(VyrQelStSplitEdge::SplitForGeometry(flat.face, examined, count, &rating.evaluator, &rating.split), S_OK);
  EXPECT_EQ(examined, 9);  // three triangles of three edges
  EXPECT_EQ(count, 3);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 4);
  ExpectStudioSound(*flat.test.studio);
}

// Only an edge longer along the geometry than 1.4 times the studio's smallest mesh size may be
// split: of the triangle's sides of 20 and twice 10 sqrt 2, a smallest size of 14 leaves the longest
// side alone long enough, and the two halves it makes are not; one of 14.5 leaves none, and the
// triangle, examined once, stays as it is.
TEST(SplitEdge, TheGeometrySplitsTakeOnlyEdgesLongerThanTheSmallestMeshSizeAllows)
{
  struct Case
  {
    double minSize;
    int examined;
    int splits;
  };
  for (const Case& expected : {Case{14.0, 9, 1}, Case{14.5, 3, 0}})
  {
    SCOPED_TRACE(expected.minSize);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.test.studio->SetMinMeshSize(expected.minSize);
    flat.Face({flat.Node(20, 10), flat.Node(40, 10), flat.Node(30, 20)});
    EveryFaceBadForTheGeometry rating(flat.test.studio);
    ASSERT_TRUE(rating.ready);

    int examined = -1;
    int count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitForGeometry(flat.face, examined, count, &rating.evaluator, &rating.split),
              S_OK);
    EXPECT_EQ(examined, expected.examined);
    EXPECT_EQ(count, expected.splits);
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 1 + expected.splits);
    ExpectStudioSound(*flat.test.studio);
  }
}

// An evaluator that rates on the support has the partition made the studio's support while the
// faces are rated and split; the partition current before is current again afterwards.
TEST(SplitEdge, TheGeometrySplitsOnTheSupportGiveTheStudioBackItsCurrentPartition)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Face({flat.Node(20, 10), flat.Node(40, 10), flat.Node(30, 20)});
  VyrQelExtIStPartition2D* other = flat.test.AddFacePartition(2);
  flat.test.studio->ActivateSupport(other);
  ASSERT_EQ(flat.test.studio->GetCurrentPartition(), other);
  EveryFaceBadForTheGeometry rating(flat.test.studio);
  ASSERT_TRUE(rating.ready);
  rating.evaluator.SetSupportMode(VyrQelStQualityEvaluator::OnSupport);

  int examined = -1;
  int count = -1;
  ASSERT_EQ(VyrQelStSplitEdge::SplitForGeometry(flat.face, examined, count, &rating.evaluator, &rating.split), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 4);
  EXPECT_EQ(flat.test.studio->GetCurrentPartition(), other);
  ExpectStudioSound(*flat.test.studio);
}

// A face partition whose surface is flat cannot leave it: the same face that the splits above
// refine is left as it is, and the call says that it did nothing.
TEST(SplitEdge, TheGeometrySplitsLeaveAFacePartitionOnAFlatSurfaceAlone)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  int nbFaces = 0;
  VyrQelTessFace** plate = flat.support->GetAllFaces(nbFaces);
  ASSERT_GT(nbFaces, 0);
  auto* surface = new VyrQelTessSurface(flat.support.get());
  surface->SetTessFaces(nbFaces, plate);
  flat.face->SetGeometry(surface);
  surface->Release();
  int flatness = 0;
  ASSERT_EQ(surface->EstimateFlatness(flatness, nullptr, nullptr), S_OK);
  ASSERT_GT(flatness, 0);
  flat.Face({flat.Node(20, 10), flat.Node(40, 10), flat.Node(30, 20)});
  EveryFaceBadForTheGeometry rating(flat.test.studio);
  ASSERT_TRUE(rating.ready);

  int examined = -1;
  int count = -1;
  EXPECT_EQ(VyrQelStSplitEdge::SplitForGeometry(flat.face, examined, count, &rating.evaluator, &rating.split),
            S_FALSE);
  EXPECT_EQ(examined, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 1);
  ExpectStudioSound(*flat.test.studio);
}

TEST(SplitEdge, AFreeBoundaryEdgeIsSplitWhenItsEndsHoldTwoOtherBoundaryEdgesOrMore)
{
  // On the plate, the triangle a b c has one boundary edge, a b; its neighbours over b c and c a
  // leave one boundary edge at b and one at a. A second triangle touching a alone adds two more at
  // a. The outer nodes are frozen, so a b is the only boundary edge that may be split. The boundary
  // edges other than a b met at a and b are counted together up to two: a b is split with one or
  // with three of them at a.
  for (const bool touching : {false, true})
  {
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrTestStudio& test = flat.test;
    VyrQelExtIStPartition1D* line = test.AddLinePartition(11);
    VyrQelExtIStPartition2D* face = test.AddFacePartition(12, line);
    const auto node = [&](double x, double y) { return flat.NodeOn(face, 30.0 + 10.0 * x, 20.0 + 10.0 * y); };
    const auto triangle = [&](std::vector<VyrQelStNode*> corners) {
      if (!flat.NormalIsUp())
        std::reverse(corners.begin(), corners.end());
      VyrQelStFace* made = test.AddFace(face, corners);
      if (made)
        made->Exportable(1);
      return made;
    };
    VyrQelStNode* a = node(0, 0);
    VyrQelStNode* b = node(2, 0);
    VyrQelStNode* c = node(1, 1);
    VyrQelStNode* h = node(2.5, 1.2);
    VyrQelStNode* k = node(-0.5, 1.2);
    ASSERT_NE(triangle({a, b, c}), nullptr);
    ASSERT_NE(triangle({b, h, c}), nullptr);
    ASSERT_NE(triangle({c, k, a}), nullptr);
    std::vector<VyrQelStNode*> frozen = {h, k};
    if (touching)
    {
      VyrQelStNode* d = node(-1, -1);
      VyrQelStNode* g = node(0, -1);
      ASSERT_NE(triangle({a, d, g}), nullptr);
      frozen.insert(frozen.end(), {d, g});
    }
    for (VyrQelStNode* outer : frozen)
      outer->Freeze(0);

    VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeOptimization);
    split.SplitMode = VyrQelStSplitEdge::QuadSplit;
    VyrQelStMerge merge(test.studio, VyrQelStOperatorModeOptimization);
    VyrQelStCondensation condensation(test.studio, VyrQelStOperatorModeOptimization);
    int attempted = -1;
    int count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitBoundaryEdges(line, a, &split, &merge, &condensation, attempted, count,
                                                    nullptr, 0, 1, 0),
              S_OK)
        << touching;
    EXPECT_EQ(attempted, 1) << touching;
    EXPECT_EQ(count, 1) << touching;
    ExpectStudioSound(*test.studio);
  }
}

TEST(SplitEdge, ABoundaryEdgePassingCloseToAVertexIsSplitAboveTheMinimumSize)
{
  // A face partition bounded by one edge of length 10 along y = 0 and by a vertex whose node lies
  // above the edge's middle: closer than a tenth of the edge, the edge is split when it is at
  // least 1.4142 times the minimum size.
  struct Case
  {
    const char* name;
    double height;
    double minSize;
    int splits;
  };
  for (const Case& one : {Case{"close", 0.5, 1.0, 1}, Case{"a tenth away", 1.0, 1.0, 0},
                          Case{"too short for the minimum size", 0.5, 7.1, 0}})
  {
    SCOPED_TRACE(one.name);
    VyrTestStudio test;
    auto* side = new VyrQelExtIStPartition1D();
    side->SetTag(1);
    side->Initialize(test.studio, 0, nullptr, nullptr);
    side->Release();
    side->SetTopoOptimizable(1, 0);
    VyrQelStNode* a = test.AddNode(side, 0, 0);
    VyrQelStNode* b = test.AddNode(side, 10, 0);
    ASSERT_NE(test.EdgeBetween(side, a, b), nullptr);
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(2);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    vertex->SetTopoOptimizable(1, 0);
    const double above[3] = {5.0, one.height, 0.0};
    VyrQel0DPointOnSupport point;
    point.SetCoordinates(above);
    VyrQelStNode* apex = nullptr;
    ASSERT_EQ(vertex->CreateNode(&point, apex), S_OK);
    VyrIQelStPartition* fathers[2] = {side, vertex};
    int orientations[2] = {1, 1};
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(3);
    face->Initialize(test.studio, 2, fathers, orientations);
    face->Release();

    int count = -1;
    ASSERT_EQ(VyrQelStSplitEdge::SplitForInterference(face, one.minSize, count), S_OK);
    EXPECT_EQ(count, one.splits);
    EXPECT_EQ(side->GetNumberOf(VyrQelStTypeEdge), 1 + one.splits);
    EXPECT_EQ(vertex->GetNumberOf(VyrQelStTypeNode), 1);
  }
}

TEST(SplitEdge, AtTheSecondQualityLevelTheSmoothingOfASplitAlsoMovesTheUnfrozenNodesAround)
{
  // A flat diamond on the 10 long edge a-b, its apexes c and e 0.4 off the edge near a: every
  // split of a-b leaves triangles with corners near 180 degrees until smoothed. At level 1 only the
  // new node moves, at level 2 the apexes too; a and b are frozen and stay.
  for (const int level : {1, 2})
  {
    SCOPED_TRACE(level);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.face->SetSimplexOnly(1);
    VyrQelStNode* a = flat.Node(20, 20);
    VyrQelStNode* b = flat.Node(30, 20);
    VyrQelStNode* c = flat.Node(22, 20.4);
    VyrQelStNode* e = flat.Node(22, 19.6);
    flat.Face({a, b, c});
    flat.Face({b, a, e});
    a->Freeze(0);
    b->Freeze(0);
    const auto before = VyrTestNodePositions(flat.face);
    const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
    VyrQelStSplitEdge split(flat.test.studio, VyrQelStOperatorModeOptimization);
    split.SetObject(VyrTestJoining(a, b), nullptr);
    ASSERT_EQ(split.GeometricalStatus(0, 1, level, &bad, 1), VyrQelStOpValid);
    EXPECT_EQ(split.GetInfos()._Smoothed, 1);
    ASSERT_EQ(split.Execute(), S_OK);

    const auto after = VyrTestNodePositions(flat.face);
    for (VyrQelStNode* node : {a, b, c, e})
    {
      const bool moved = after.at(node->GetInternalTag()) != before.at(node->GetInternalTag());
      EXPECT_EQ(moved, level == 2 && !node->IsFrozen()) << node->GetInternalTag();
    }
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 4);
    ExpectStudioSound(*flat.test.studio);
    EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  }
}

TEST(SplitEdge, AnEdgeOfNineFacesSplitsAndOneOfTenOrBoundToAnOutsideEntityDoesNot)
{
  // Triangles fanned round the edge a-b, their apexes on a circle about it.
  constexpr double kPi = 3.141592653589793;
  for (const int nbFaces : {9, 10})
  {
    SCOPED_TRACE(nbFaces);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStNode* a = test.AddNode(face, 0, 0, 0);
    VyrQelStNode* b = test.AddNode(face, 2, 0, 0);
    for (int k = 0; k < nbFaces; ++k)
    {
      const double angle = 2.0 * kPi * k / nbFaces;
      test.AddFace(face, {a, b, test.AddNode(face, 1, std::cos(angle), std::sin(angle))})->Exportable(1);
    }
    VyrQelStEdge* edge = test.EdgeBetween(face, a, b);
    ASSERT_EQ(edge->GetNbOfSons(), nbFaces);
    VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeEdition);
    split.SetObject(edge, nullptr);
    if (nbFaces < VyrQelStSplitEdge::kMaxFaces)
    {
      ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
      ASSERT_EQ(split.Execute(), S_OK);
      EXPECT_EQ(VyrTestCountFaces(face, 3), 2 * nbFaces);
    }
    else
    {
      EXPECT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
      EXPECT_EQ(split.Execute(), E_FAIL);
      EXPECT_EQ(VyrTestCountFaces(face, 3), nbFaces);
    }
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode),
              2 + nbFaces + (nbFaces < VyrQelStSplitEdge::kMaxFaces ? 1 : 0));
  }

  // An edge bound to an entity of an outside mesh is not split.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStEdge* bottom = test.EdgeBetween(face, nodes[0], nodes[1]);
  int outside = 0;
  ASSERT_EQ(test.studio->SetExternal(bottom, &outside), S_OK);
  ASSERT_TRUE(bottom->IsExternal());
  VyrQelStSplitEdge split(test.studio, VyrQelStOperatorModeEdition);
  split.SetObject(bottom, nullptr);
  EXPECT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);
}
