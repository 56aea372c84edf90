// The swap operator on small patches: the diagonal of two triangles turned when it improves them and
// kept when it would spoil them, the checks that refuse a swap, the polygons of larger pairs, and
// the batch that rids a partition of a bad element.
#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelDebugger.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Meshers make their faces exportable; the operators see only those.
void Export(VyrQelExtIStPartition* partition)
{
  for (VyrQelStObject* f = partition->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    f->Exportable(1);
}

// A flat kite a(0,0) b(1,-0.2) c(2,0) d(1,0.2) cut along a-c (long: two triangles with an angle of
// about 157 degrees, in error) or along b-d (short: its largest angles are about 79 degrees).
struct Kite
{
  explicit Kite(bool longDiagonal)
  {
    set = VyrTestMaxAngleCriteria();
    test.studio->SetCriteriaSet(set);
    face = test.AddFacePartition(1);
    a = test.AddNode(face, 0, 0);
    b = test.AddNode(face, 1, -0.2);
    c = test.AddNode(face, 2, 0);
    d = test.AddNode(face, 1, 0.2);
    if (longDiagonal)
    {
      test.AddFace(face, {a, b, c});
      test.AddFace(face, {a, c, d});
      diagonal = test.EdgeBetween(face, a, c);
    }
    else
    {
      test.AddFace(face, {a, b, d});
      test.AddFace(face, {b, c, d});
      diagonal = test.EdgeBetween(face, b, d);
    }
    Export(face);
  }

  VyrTestStudio test;
  VyrIQelCriteriaSet_var set;
  VyrQelExtIStPartition2D* face = nullptr;
  VyrQelStNode* a = nullptr;
  VyrQelStNode* b = nullptr;
  VyrQelStNode* c = nullptr;
  VyrQelStNode* d = nullptr;
  VyrQelStEdge* diagonal = nullptr;
};

int BadElements(VyrIQelStudio* studio, VyrQelExtIStPartition* partition)
{
  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.SetCriteriaSet(studio->GetCriteriaSet());
  evaluator.Init();
  for (VyrQelStObject* f = partition->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    evaluator.AddElement(f);
  evaluator.Evaluate();
  return evaluator.GetInfos()->_NbBad;
}
}  // namespace

TEST(Swap, TurnsTheDiagonalOfTwoFlatTrianglesAndStacksTheirOuterEdges)
{
  Kite kite(true);
  ASSERT_NE(kite.diagonal, nullptr);
  EXPECT_EQ(BadElements(kite.test.studio, kite.face), 2);

  VyrQelStSwap swap(kite.test.studio, VyrQelStOperatorModeOptimization);
  swap.SetObject(kite.diagonal);
  ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(swap.GetInfos()._NbPolygonNodes, 4);
  EXPECT_EQ(swap.GetInfos()._Combination, 1);  // two triangles have one other diagonal
  ASSERT_EQ(swap.GeometricalStatus(0, 0, 1, nullptr, 0), VyrQelStOpValid);
  VyrQelStListOfObjects* deleted = swap.GetObjectsToBeDeleted();
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted->GetNumberOf(), 3);  // the two faces and the edge

  VyrQelStStack* stack = nullptr;
  ASSERT_EQ(kite.test.studio->CreateStack(stack), S_OK);
  std::unique_ptr<VyrQelStStack> owned(stack);
  stack->PushTop(kite.diagonal);
  int done = 0;
  ASSERT_EQ(swap.Execute(done, stack), S_OK);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(swap.Execute(done, stack), S_FALSE);  // once per object
  EXPECT_EQ(done, 0);

  VyrQelStEdge* turned = swap.GetInfos()._NewEdge;
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned, VyrTestJoining(kite.b, kite.d));
  VyrQelStObject* ends[2] = {kite.a, kite.c};
  EXPECT_EQ(VyrQelStEdge::Find(2, ends, nullptr), nullptr);
  EXPECT_EQ(kite.face->GetNumberOf(VyrQelStTypeFace), 2);
  EXPECT_EQ(kite.face->GetNumberOf(VyrQelStTypeEdge), 5);
  for (VyrQelStObject* f = kite.face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    EXPECT_TRUE(f->IsExported());
  EXPECT_EQ(BadElements(kite.test.studio, kite.face), 0);
  // The four outer edges are stacked again, the new diagonal is not, the old one left the stack.
  int stacked = 0;
  for (int i = 0; i < stack->GetNumberOfObjects(); ++i)
    stacked += (*stack)[i] ? 1 : 0;
  EXPECT_EQ(stacked, 4);
  EXPECT_FALSE(stack->IsIn(turned));
  for (VyrQelStNode* n : {kite.a, kite.c})
    for (VyrQelStNode* m : {kite.b, kite.d})
      EXPECT_TRUE(stack->IsIn(VyrTestJoining(n, m)));
  ExpectStudioSound(*kite.test.studio);
}

TEST(Swap, KeepsADiagonalWhoseSwapWouldSpoilTheTriangles)
{
  Kite kite(false);
  VyrQelStSwap swap(kite.test.studio, VyrQelStOperatorModeOptimization);
  swap.SetObject(kite.diagonal);
  ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(swap.GeometricalStatus(0, 0, 1, nullptr, 0), VyrQelStOpGeometricallyInvalid);
  EXPECT_EQ(swap.QualityStatus(0), 0);
  // Execute does not judge: it turns the chosen diagonal of a valid pair. The batch asks first.
  int tried = 0;
  int swapped = 0;
  ASSERT_EQ(VyrQelStSwap::Swaps(kite.face, tried, swapped, 0), S_OK);
  EXPECT_EQ(swapped, 0);
  EXPECT_NE(VyrTestJoining(kite.b, kite.d), nullptr);
  ExpectStudioSound(*kite.test.studio);
}

// A dart a b c d on the plate, cut along a-c, outside it: the triangle a-b-c is folded over a-c-d.
// Asked for orientation only, the swap turns the pair for its orientation alone; asked also for
// regularity while no node has an angle (no deviation to reduce), it refuses at once.
TEST(Swap, AFoldedPairTurnsForItsOrientationAloneAndNotForANullDeviation)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* a = flat.Node(10, 10);
  VyrQelStNode* b = flat.Node(12, 11);
  VyrQelStNode* c = flat.Node(14, 10);
  VyrQelStNode* d = flat.Node(12, 14);
  flat.Face({a, b, c});
  flat.Face({a, c, d});
  VyrQelStEdge* diagonal = VyrTestJoining(a, c);
  ASSERT_NE(diagonal, nullptr);
  ASSERT_LE(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);

  VyrQelStSwap swap(flat.test.studio, VyrQelStOperatorModeOptimization);
  swap.SetObject(diagonal);
  EXPECT_EQ(swap.GeometricalStatus(1, 1, 0, nullptr, 0), VyrQelStOpGeometricallyInvalid);
  swap.SetObject(diagonal);
  ASSERT_EQ(swap.GeometricalStatus(0, 1, 0, nullptr, 0), VyrQelStOpValid);
  EXPECT_EQ(swap.GetInfos()._Combination, 1);
  int done = 0;
  ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
  EXPECT_EQ(done, 1);
  EXPECT_NE(VyrTestJoining(b, d), nullptr);
  EXPECT_EQ(VyrTestJoining(a, c), nullptr);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*flat.test.studio);
}

TEST(Swap, RefusesWhatItMayNotTurn)
{
  Kite kite(true);
  VyrQelStSwap optimise(kite.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStSwap edit(kite.test.studio, VyrQelStOperatorModeEdition);

  // A boundary edge has one face; no edge at all is refused too.
  optimise.SetObject(kite.test.EdgeBetween(kite.face, kite.a, kite.b));
  EXPECT_EQ(optimise.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  optimise.SetObject(nullptr);
  EXPECT_EQ(optimise.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  int done = -1;
  EXPECT_EQ(optimise.Execute(done, nullptr), S_FALSE);
  EXPECT_EQ(done, 0);

  // A frozen face stops the optimisation, not the edition.
  short n = 0;
  kite.diagonal->GetSons(n)[0]->Freeze(0);
  optimise.SetObject(kite.diagonal);
  EXPECT_EQ(optimise.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  edit.SetObject(kite.diagonal);
  EXPECT_EQ(edit.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  kite.diagonal->GetSons(n)[0]->UnFreeze();

  // The other diagonal already stands: turning would make it twice.
  kite.test.EdgeBetween(kite.face, kite.b, kite.d);
  VyrQelStObject* ends[2] = {kite.b, kite.d};
  ASSERT_NE(VyrQelStEdge::Find(2, ends, nullptr), nullptr);
  optimise.SetObject(kite.diagonal);
  EXPECT_EQ(optimise.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(kite.face->GetNumberOf(VyrQelStTypeFace), 2);
}

TEST(Swap, APairOfSquaresTurnsOnAnImposedNodeAndNotOntoItsOwnEdge)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  Export(face);
  VyrQelStEdge* middle = test.EdgeBetween(face, nodes[1], nodes[4]);
  VyrQelStSwap swap(test.studio, VyrQelStOperatorModeEdition);
  swap.SetObject(middle);
  ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  ASSERT_EQ(swap.GetInfos()._NbPolygonNodes, 6);
  const VyrQelStSwap::OpInfos& infos = swap.GetInfos();

  // P0 and P3 are the edge's own ends: imposing one of them asks for the edge that stands.
  for (int i : {0, 3})
  {
    swap.SetObject(middle);
    swap.TopologicalStatus();
    VyrQelStNode* imposed = infos._Polygon[i];
    swap.SetObject(middle);
    swap.SetSwaper(imposed);
    EXPECT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyInvalid) << i;
  }
  // A point nearer the edge's first node than half its length imposes P1, a farther one P2.
  for (const std::pair<double, int>& one : {std::pair{0.3, 1}, std::pair{0.7, 2}})
  {
    swap.SetObject(middle);
    swap.TopologicalStatus();
    const double* at = middle->GetStartNode()->GetCoordinates();
    const double* to = middle->GetEndNode()->GetCoordinates();
    const double x = at[0] + one.first * (to[0] - at[0]);
    const double y = at[1] + one.first * (to[1] - at[1]);
    ASSERT_EQ(swap.SetSwaper(x, y, at[2]), S_OK);
    EXPECT_EQ(swap.GetInfos()._Status, VyrQelStOpNotComputed);
    ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid) << one.first;
    EXPECT_EQ(infos._Combination, one.second) << one.first;
  }
  swap.SetObject(middle);
  swap.TopologicalStatus();
  VyrQelStNode* imposed = infos._Polygon[1];
  swap.SetObject(middle);
  swap.SetSwaper(imposed);
  ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(infos._Combination, 1);
  VyrQelStNode* diagonal[2] = {nullptr, nullptr};
  ASSERT_EQ(VyrQelStSwap::GetSwapNodes(1, 6, infos._Polygon, diagonal), S_OK);
  EXPECT_EQ(VyrQelStSwap::GetSwapNodes(1, 7, infos._Polygon, diagonal), E_FAIL);
  int done = 0;
  ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
  ASSERT_EQ(done, 1);
  VyrQelStObject* ends[2] = {imposed, infos._Polygon[4]};
  EXPECT_EQ(infos._NewEdge, VyrQelStEdge::Find(2, ends, nullptr));
  EXPECT_NE(infos._NewEdge, nullptr);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 7);
  ExpectStudioSound(*test.studio);
}

TEST(Swap, ATriangleBesideASquareMovesAcrossItOnAPoint)
{
  // The unit square (0,0)-(1,1) and the triangle above it, apex (0.5, 2).
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStNode* c = test.AddNode(face, 1, 1);
  VyrQelStNode* d = test.AddNode(face, 0, 1);
  VyrQelStNode* apex = test.AddNode(face, 0.5, 2);
  test.AddFace(face, {a, b, c, d});
  test.AddFace(face, {d, c, apex});
  Export(face);
  VyrQelStEdge* shared = test.EdgeBetween(face, c, d);
  VyrQelStSwap swap(test.studio, VyrQelStOperatorModeEdition);
  swap.SetObject(shared);
  ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  const VyrQelStSwap::OpInfos& infos = swap.GetInfos();
  ASSERT_EQ(infos._NbPolygonNodes, 5);
  EXPECT_EQ(infos._Polygon[0], apex);

  // The reference node is the edge's end that is P1; a point within a quarter of the edge's length
  // from it imposes P1, at 0.6 of the length P3, exactly a quarter P2 and beyond three quarters P4.
  struct Case
  {
    double fraction;
    int expected;
  };
  for (const Case& one : {Case{0.1, 1}, Case{0.6, 3}, Case{0.25, 2}, Case{0.9, 4}})
  {
    swap.SetObject(shared);
    swap.TopologicalStatus();
    VyrQelStNode* reference = shared->GetStartNode() == infos._Polygon[1] ? shared->GetStartNode()
                                                                          : shared->GetEndNode();
    const double* at = reference->GetCoordinates();
    ASSERT_EQ(swap.SetSwaper(at[0], at[1] - one.fraction, at[2]), S_OK);
    EXPECT_EQ(swap.GetInfos()._Status, VyrQelStOpNotComputed);
    ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    EXPECT_EQ(infos._Combination, one.expected) << one.fraction;
  }

  // Imposing the far corner of the square: the triangle moves down onto it.
  swap.SetObject(shared);
  swap.SetSwaper(a);
  ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  int done = 0;
  ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
  ASSERT_EQ(done, 1);
  int triangles = 0;
  int quads = 0;
  for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
  {
    triangles += f->GetNbOfFathers() == 3 ? 1 : 0;
    quads += f->GetNbOfFathers() == 4 ? 1 : 0;
    if (f->GetNbOfFathers() == 3)
    {
      VyrQelStListOfObjects composition(10);
      f->GetComposition(composition);
      EXPECT_TRUE(composition.IsIn(a));
      EXPECT_FALSE(composition.IsIn(apex));
    }
  }
  EXPECT_EQ(triangles, 1);
  EXPECT_EQ(quads, 1);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 6);
  ExpectStudioSound(*test.studio);
}

TEST(Swap, ATriangleBesideASquareChoosesByQualityAmongItsCombinations)
{
  // A square of side 10 on the plate and a flat triangle on its top side, apex 1 above the side's
  // middle: the triangle's angle at the apex (about 157 degrees) is in error. Without an imposed
  // node the quality choice weighs the four other combinations and takes one whose elements are
  // all sound. The move-node operator first asks for the orientation check alone: it finds the
  // pentagon's other cuts well oriented without choosing one, and the quality choice follows.
  for (const bool orientationFirst : {false, true})
  {
    SCOPED_TRACE(orientationFirst ? "after the orientation check" : "quality alone");
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* a = flat.Node(10, 10);
    VyrQelStNode* b = flat.Node(20, 10);
    VyrQelStNode* c = flat.Node(20, 20);
    VyrQelStNode* d = flat.Node(10, 20);
    VyrQelStNode* apex = flat.Node(15, 21);
    flat.Face({a, b, c, d});
    flat.Face({d, c, apex});
    VyrIQelStudio* studio = flat.test.studio;
    ASSERT_EQ(BadElements(studio, flat.face), 1);
    VyrQelStSwap swap(studio, VyrQelStOperatorModeEdition);
    swap.SetObject(VyrTestJoining(c, d));
    const VyrQelStSwap::OpInfos& infos = swap.GetInfos();
    if (orientationFirst)
    {
      EXPECT_EQ(swap.GeometricalStatus(), VyrQelStOpValid);
      EXPECT_LT(infos._Combination, 0);
      EXPECT_EQ(infos._Status, VyrQelStOpValid);
    }
    // The quality choice computes the topological status itself when it is not known yet.
    EXPECT_EQ(swap.QualityStatus(0), 1);
    ASSERT_EQ(infos._NbPolygonNodes, 5);
    EXPECT_GE(infos._Combination, 1);
    EXPECT_EQ(infos._Status, orientationFirst ? VyrQelStOpValid : VyrQelStOpTopologicallyValid);
    int done = 0;
    ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
    ASSERT_EQ(done, 1);
    EXPECT_EQ(BadElements(studio, flat.face), 0);
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 2);
    EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
    ExpectStudioSound(*studio);
  }
}

TEST(Swap, TheGeometryBatchRidsAPartitionOfItsFlatTriangles)
{
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::BadOrWarning, 1.0};
  // Without a filter the analysis selects nothing and nothing is examined.
  {
    Kite kite(true);
    int tried = -1;
    int swapped = -1;
    ASSERT_EQ(VyrQelStSwap::SwapForGeometry(kite.face, tried, swapped, nullptr, kite.set), S_OK);
    EXPECT_EQ(tried, 0);
    EXPECT_EQ(swapped, 0);
    EXPECT_EQ(VyrQelStSwap::SwapForGeometry(nullptr, tried, swapped, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(VyrQelStSwap::Swaps(nullptr, tried, swapped, 0), E_INVALIDARG);
    // A line partition has no pairs of faces: both batches leave it at once.
    VyrQelExtIStPartition1D* line = kite.test.AddLinePartition(2);
    EXPECT_EQ(VyrQelStSwap::Swaps(line, tried, swapped, 0), S_FALSE);
    EXPECT_EQ(VyrQelStSwap::SwapForGeometry(line, tried, swapped, &bad, kite.set), S_FALSE);
    EXPECT_EQ(tried, 0);
    EXPECT_EQ(swapped, 0);
  }
  Kite kite(true);
  int tried = 0;
  int swapped = 0;
  ASSERT_EQ(VyrQelStSwap::SwapForGeometry(kite.face, tried, swapped, &bad, kite.set), S_OK);
  EXPECT_GE(tried, 1);
  EXPECT_EQ(swapped, 1);
  EXPECT_EQ(BadElements(kite.test.studio, kite.face), 0);
  EXPECT_NE(VyrTestJoining(kite.b, kite.d), nullptr);
  EXPECT_EQ(kite.face->GetNumberOf(VyrQelStTypeEdge), 5);
  ExpectStudioSound(*kite.test.studio);
  // The good pair that results is left alone by a second run.
  ASSERT_EQ(VyrQelStSwap::SwapForGeometry(kite.face, tried, swapped, &bad, kite.set), S_OK);
  EXPECT_EQ(swapped, 0);
}

namespace
{
// Notes, when the first swap is told, whether a given diagonal stands by then.
struct FirstSwapWatcher : VyrQelDebugger
{
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    if (!told)
      watchedStoodFirst = VyrTestJoining(ends[0], ends[1]) != nullptr;
    told = true;
    return VyrQelDebugger::Notify(record);
  }
  VyrQelStNode* ends[2] = {nullptr, nullptr};
  bool told = false;
  bool watchedStoodFirst = false;
};
}  // namespace

TEST(Swap, TheBadElementsBatchTurnsTheWorstPairFirst)
{
  // Two flat kites apart on the plate, each cut along its long diagonal: the first nearly flat
  // (largest angle about 168.6 degrees), the second less so (about 157.4 degrees).
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  std::vector<std::vector<VyrQelStNode*>> kites;
  for (const auto& [x, half] : {std::pair{30.0, 2.0}, std::pair{10.0, 1.0}})
  {
    VyrQelStNode* a = flat.Node(x, 25);
    VyrQelStNode* b = flat.Node(x + 10, 25 - half);
    VyrQelStNode* c = flat.Node(x + 20, 25);
    VyrQelStNode* d = flat.Node(x + 10, 25 + half);
    flat.Face({a, b, c});
    flat.Face({a, c, d});
    kites.push_back({a, b, c, d});
  }
  VyrIQelStudio* studio = flat.test.studio;
  EXPECT_EQ(BadElements(studio, flat.face), 4);

  FirstSwapWatcher watcher;
  watcher.ends[0] = kites[1][1];
  watcher.ends[1] = kites[1][3];
  studio->SetDebugger(&watcher);
  int tried = 0;
  int swapped = 0;
  const HRESULT result = VyrQelStSwap::Swaps(flat.face, tried, swapped, 0);
  studio->SetDebugger(nullptr);
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(swapped, 2);
  EXPECT_TRUE(watcher.told);
  EXPECT_TRUE(watcher.watchedStoodFirst);
  EXPECT_EQ(BadElements(studio, flat.face), 0);
  ExpectStudioSound(*studio);
}

namespace
{
// Keeps the last event it is told of.
struct SwapRecorder : VyrQelDebugger
{
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    last = record;
    return VyrQelDebugger::Notify(record);
  }
  VyrQelDebugEvent last;
};
}  // namespace

TEST(Swap, AnExecutedSwapIsToldToTheDebuggerWhichMayAskForTheBoxAndAStop)
{
  // A stop asked for fails the execution, but the swap made stays; the partition's box (here the
  // plate's) is computed only when it is asked for.
  struct Case
  {
    bool boxes;
    bool stop;
  };
  for (const Case& one : {Case{false, false}, Case{true, false}, Case{true, true}})
  {
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* a = flat.Node(10, 25);
    VyrQelStNode* b = flat.Node(20, 24);
    VyrQelStNode* c = flat.Node(30, 25);
    VyrQelStNode* d = flat.Node(20, 26);
    flat.Face({a, b, c});
    flat.Face({a, c, d});
    SwapRecorder debugger;
    debugger.RequestBoxes(one.boxes);
    debugger.RequestStop(one.stop);
    flat.test.studio->SetDebugger(&debugger);
    VyrQelStSwap swap(flat.test.studio, VyrQelStOperatorModeEdition);
    swap.SetObject(VyrTestJoining(a, c));
    ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    int done = 0;
    const HRESULT result = swap.Execute(done, nullptr);
    flat.test.studio->SetDebugger(nullptr);
    EXPECT_EQ(result, one.stop ? E_FAIL : S_OK) << one.boxes << one.stop;
    EXPECT_EQ(done, 1);
    EXPECT_NE(VyrTestJoining(b, d), nullptr);
    EXPECT_EQ(VyrTestJoining(a, c), nullptr);
    EXPECT_EQ(debugger.GetNumberOfEvents(), 1);
    EXPECT_EQ(debugger.last.Kind, 5);
    EXPECT_EQ(debugger.last.Name, VyrUnicodeString("Swap"));
    EXPECT_EQ(debugger.last.Tag, flat.face->GetTag());
    EXPECT_EQ(debugger.last.Box1.IsEmpty(), !one.boxes);
    if (one.boxes)
    {
      EXPECT_NEAR(debugger.last.Box1.GetLow()[0], 0.0, 1e-6);
      EXPECT_NEAR(debugger.last.Box1.GetHigh()[0], VyrTestFlatStudio::kWidth, 1e-6);
      EXPECT_NEAR(debugger.last.Box1.GetHigh()[1], VyrTestFlatStudio::kHeight, 1e-6);
    }
    ExpectStudioSound(*flat.test.studio);
  }
}

namespace
{
// A face partition whose element creation fails on the given call, counted from `Arm`.
class FailingPartition : public VyrQelExtIStPartition2D
{
public:
  using VyrQelExtIStPartition2D::CreateObject;
  HRESULT CreateObject(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes, VyrQelStObject*& object,
                       unsigned char reuse) override
  {
    if (++_Calls == _FailAt)
    {
      object = nullptr;
      return E_OUTOFMEMORY;
    }
    return VyrQelExtIStPartition2D::CreateObject(connectivity, n, nodes, object, reuse);
  }
  void Arm(int failAt)
  {
    _Calls = 0;
    _FailAt = failAt;
  }

private:
  int _Calls = 0;
  int _FailAt = -1;
};
}  // namespace

TEST(Swap, ASwapWhoseFacesCannotBeMadeLeavesThePairAndFails)
{
  // The first or the second new face fails: either way the kite keeps its two faces on a-c.
  for (int failAt : {1, 2})
  {
    VyrTestStudio test;
    auto* face = new FailingPartition();
    face->SetTag(1);
    face->Initialize(test.studio, 0, nullptr, nullptr);
    face->Release();
    VyrQelStNode* a = test.AddNode(face, 0, 0);
    VyrQelStNode* b = test.AddNode(face, 1, -0.2);
    VyrQelStNode* c = test.AddNode(face, 2, 0);
    VyrQelStNode* d = test.AddNode(face, 1, 0.2);
    test.AddFace(face, {a, b, c});
    test.AddFace(face, {a, c, d});
    Export(face);
    VyrQelStStack* made = nullptr;
    ASSERT_EQ(test.studio->CreateStack(made), S_OK);
    std::unique_ptr<VyrQelStStack> stack(made);
    VyrQelStSwap swap(test.studio, VyrQelStOperatorModeEdition);
    swap.SetObject(VyrTestJoining(a, c));
    ASSERT_EQ(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    face->Arm(failAt);
    int done = -1;
    EXPECT_EQ(swap.Execute(done, stack.get()), E_FAIL) << failAt;
    EXPECT_EQ(done, 0);
    EXPECT_EQ(swap.GetInfos()._NewEdge, nullptr);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2) << failAt;
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 5);
    EXPECT_NE(VyrTestJoining(a, c), nullptr);
    EXPECT_EQ(VyrTestJoining(b, d), nullptr);
    // What stays on the stack is still in the studio.
    for (VyrQelStObject* edge = stack->PopTop(); edge; edge = stack->PopTop())
      EXPECT_TRUE(edge->IsActive());
    ExpectStudioSound(*test.studio);
  }
}

TEST(Swap, WithoutACriteriaSetTheEvaluationsRefuse)
{
  // No criteria set, hence no evaluator: the checks answer as for a missing evaluator and nothing
  // is chosen or changed.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, -0.2);
  VyrQelStNode* c = test.AddNode(face, 2, 0);
  VyrQelStNode* d = test.AddNode(face, 1, 0.2);
  test.AddFace(face, {a, b, c});
  test.AddFace(face, {a, c, d});
  Export(face);
  ASSERT_EQ(test.studio->GetCriteriaSet(), nullptr);
  VyrQelStSwap swap(test.studio, VyrQelStOperatorModeOptimization);
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::BadOrWarning, 1.0};
  swap.SetObject(VyrTestJoining(a, c));
  EXPECT_EQ(swap.GeometricalStatus(1, 1, 1, &bad, 1), VyrQelStOpGeometricallyInvalid);
  swap.SetObject(VyrTestJoining(a, c));
  EXPECT_EQ(swap.GeometricalStatus(), VyrQelStOpGeometricallyInvalid);
  swap.SetObject(VyrTestJoining(a, c));
  swap.TopologicalStatus();
  EXPECT_EQ(swap.QualityStatus(1), 0);
  EXPECT_EQ(swap.LoadSimulate(nullptr, 1, 0), E_INVALIDARG);
  EXPECT_NE(VyrTestJoining(a, c), nullptr);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2);
}

TEST(Swap, TheIrregularTrianglesBatchMovesASplitSquareAwayFromItsDiagonal)
{
  // A row of three squares of side 10 on the plate whose middle one is cut from (30,10) to (40,20):
  // both ends of the cut bear both triangles, which makes them irregular. The right square, which
  // the swap replaces, is made either last or right after the first triangle, so that the walk
  // over the faces would take it next.
  for (const bool rightSquareNext : {false, true})
  {
    SCOPED_TRACE(rightSquareNext);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    std::vector<VyrQelStNode*> bottom;
    std::vector<VyrQelStNode*> top;
    for (int i = 0; i < 4; ++i)
    {
      bottom.push_back(flat.Node(20.0 + 10.0 * i, 10.0));
      top.push_back(flat.Node(20.0 + 10.0 * i, 20.0));
    }
    flat.Face({bottom[0], bottom[1], top[1], top[0]});
    flat.Face({bottom[1], bottom[2], top[2]});
    if (rightSquareNext)
      flat.Face({bottom[2], bottom[3], top[3], top[2]});
    flat.Face({bottom[1], top[2], top[1]});
    if (!rightSquareNext)
      flat.Face({bottom[2], bottom[3], top[3], top[2]});
    VyrQelExtIStPartition2D* face = flat.face;
    const auto trianglesAt = [](VyrQelStNode* node) {
      VyrQelStListOfObjects around(4);
      node->GetAllElements(around);
      int count = 0;
      for (VyrQelStObject* f : around)
        count += f->GetNbOfFathers() == 3 ? 1 : 0;
      return count;
    };
    ASSERT_EQ(trianglesAt(bottom[1]), 2);

    const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
    int tried = -1;
    int swapped = -1;
    EXPECT_EQ(VyrQelStSwap::SwapForRemoveIrrTriangles(nullptr, tried, swapped, &bad, 0, nullptr), E_INVALIDARG);
    ASSERT_EQ(VyrQelStSwap::SwapForRemoveIrrTriangles(face, tried, swapped, &bad, 0, nullptr), S_OK);
    // The first triangle goes across the right square onto (50,10): the cut's ends bear one
    // triangle each, and the second triangle is then left as it is.
    EXPECT_EQ(tried, 1);
    EXPECT_EQ(swapped, 1);
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(trianglesAt(bottom[static_cast<std::size_t>(i)]), i == 0 ? 0 : 1) << i;
      EXPECT_EQ(trianglesAt(top[static_cast<std::size_t>(i)]), i == 0 ? 0 : 1) << i;
    }
    EXPECT_GT(VyrTestSmallestArea(face, flat.NormalIsUp()), 0.0);
    EXPECT_EQ(VyrTestCountFaces(face, 3), 2);
    EXPECT_EQ(VyrTestCountFaces(face, 4), 2);
    ExpectStudioSound(*flat.test.studio);
  }
}

TEST(Swap, TheRegularityBatchKeepsTheCallersEdgesInStepWithItsSwaps)
{
  // Squares of side 10 cut along alternating diagonals: inner nodes of eight triangles beside
  // nodes of four.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  constexpr int n = 4;
  VyrQelStNode* at[n + 1][n + 1];
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      at[i][j] = flat.Node(10.0 + 10.0 * i, 5.0 + 10.0 * j);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      if ((i + j) % 2 == 0)
      {
        flat.Face({at[i][j], at[i + 1][j], at[i + 1][j + 1]});
        flat.Face({at[i][j], at[i + 1][j + 1], at[i][j + 1]});
      }
      else
      {
        flat.Face({at[i][j], at[i + 1][j], at[i][j + 1]});
        flat.Face({at[i + 1][j], at[i + 1][j + 1], at[i][j + 1]});
      }
    }
  VyrQelStListOfObjects edges(64);
  for (VyrQelStObject* e = flat.face->GetFirst(VyrQelStTypeEdge); e; e = e->GetNext())
    edges.Add(e);
  const int count = edges.GetNumberOf();
  int tried = 0;
  int swapped = 0;
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::BadOrWarning, 1.0};
  const HRESULT result = VyrQelStSwap::SwapForRegularity(flat.face, tried, swapped, &filter, 0, &edges);
  ASSERT_EQ(result, S_OK);
  EXPECT_GT(swapped, 0);
  EXPECT_GE(tried, swapped);
  // The list holds the partition's edges as they now are: each swapped edge gave its place to the
  // new diagonal.
  std::set<VyrQelStObject*> now;
  for (VyrQelStObject* e = flat.face->GetFirst(VyrQelStTypeEdge); e; e = e->GetNext())
    now.insert(e);
  std::set<VyrQelStObject*> listed;
  for (VyrQelStObject* e : edges)
    listed.insert(e);
  EXPECT_EQ(edges.GetNumberOf(), count);
  EXPECT_EQ(listed, now);
  ExpectStudioSound(*flat.test.studio);
}
