// The local operators on small patches: what they change, what they refuse, and that the studio
// stays sound (Euler's formula of a disc, links that agree).
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStOrientationRepair.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelStUnzip.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

TEST(Merge, TwoTrianglesOnADiagonalBecomeTheirSquare)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStNode* c = test.AddNode(face, 1, 1);
  VyrQelStNode* d = test.AddNode(face, 0, 1);
  // Meshers make their faces exportable; only those are merged.
  test.AddFace(face, {a, b, c})->Exportable(1);
  test.AddFace(face, {a, c, d})->Exportable(1);
  VyrQelStEdge* diagonal = test.EdgeBetween(face, a, c);
  ASSERT_NE(diagonal, nullptr);

  VyrQelStMerge merge(test.studio, VyrQelStOperatorModeEdition);
  merge.SetObject(diagonal);
  ASSERT_EQ(merge.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  int count = 0;
  ASSERT_EQ(merge.Execute(count, nullptr), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(merge.Execute(count, nullptr), S_FALSE);  // once per object
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 1);
  EXPECT_EQ(VyrTestCountFaces(face, 4), 1);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 4);
  ASSERT_NE(merge.GetInfos()._NewElement, nullptr);
  VyrQelStListOfObjects nodes(10);
  merge.GetInfos()._NewElement->GetComposition(nodes);
  EXPECT_EQ(nodes.GetNumberOf(), 4);
  EXPECT_EQ(VyrTestEuler(face), 1);
  ExpectStudioSound(*test.studio);
}

// Two sound triangles whose union is concave at one corner are not merged, even with a filter that
// selects only elements that cannot be rated (the coarse mesh of the quad split merges so); the two
// triangles of a square still are.
TEST(Merge, NeverMakesAQuadrangleConcaveWhateverItsFilter)
{
  const VyrQelStQualityFilter lenient{VyrQelStQualityFilter::ThirdFlag, 1.0};
  struct Case
  {
    const char* name;
    double x;  // of the third corner: at 4 the four make a square, at 0.8 an arrowhead
    int merged;
  };
  for (const Case& row : {Case{"square", 4.0, 1}, Case{"arrowhead", 0.8, 0}})
  {
    SCOPED_TRACE(row.name);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    // a, b, c, d in turn round the union; the diagonal a-c is the edge to merge across.
    constexpr double kX = 40.0;
    constexpr double kY = 25.0;
    VyrQelStNode* a = flat.Node(kX, kY);
    VyrQelStNode* b = flat.Node(kX + 2, kY - 2);
    VyrQelStNode* c = flat.Node(kX + row.x, kY);
    VyrQelStNode* d = flat.Node(kX + 2, kY + 2);
    flat.Face({a, b, c});
    flat.Face({a, c, d});
    const double area = VyrTestArea(flat.face);
    int attempted = 0;
    int executed = 0;
    ASSERT_EQ(VyrQelStMerge::MergeTrias(flat.face, attempted, executed, &lenient, 0, 1, nullptr, 0), S_OK);
    EXPECT_EQ(attempted, 1);
    EXPECT_EQ(executed, row.merged);
    EXPECT_EQ(VyrTestCountFaces(flat.face, 4), row.merged);
    EXPECT_EQ(VyrTestCountFaces(flat.face, 3), 2 - 2 * row.merged);
    EXPECT_NEAR(VyrTestArea(flat.face), area, 1e-9);
    ExpectStudioSound(*flat.test.studio);
  }
}

// A null criteria set leaves the merge's evaluator without one, although the studio has a set that a
// new evaluator would take; a set given again is the one it rates with.
TEST(Merge, ANullCriteriaSetLeavesTheEvaluatorWithoutOne)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrIQelCriteriaSet* studioSet = flat.test.studio->GetCriteriaSet();
  ASSERT_NE(studioSet, nullptr);
  VyrQelStMerge merge(flat.test.studio, VyrQelStOperatorModeEdition);
  EXPECT_EQ(merge.GetInfos()._Evaluator->GetCriteriaSet(), studioSet);
  EXPECT_EQ(merge.SetCriteriaSet(nullptr), S_OK);
  EXPECT_EQ(merge.GetInfos()._Evaluator->GetCriteriaSet(), nullptr);
  EXPECT_EQ(merge.SetCriteriaSet(studioSet), S_OK);
  EXPECT_EQ(merge.GetInfos()._Evaluator->GetCriteriaSet(), studioSet);
}

TEST(Merge, WithoutStudioTheChangeIsMadeAndReportedUnexpected)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStNode* c = test.AddNode(face, 1, 1);
  VyrQelStNode* d = test.AddNode(face, 0, 1);
  test.AddFace(face, {a, b, c})->Exportable(1);
  test.AddFace(face, {a, c, d})->Exportable(1);

  VyrQelStMerge merge(nullptr, VyrQelStOperatorModeEdition);
  merge.SetObject(test.EdgeBetween(face, a, c));
  // No evaluator: every geometrical test fails, the topological one still holds.
  EXPECT_EQ(merge.GeometricalStatus(0, 0, 1, nullptr, 0), VyrQelStOpGeometricallyInvalid);
  int count = 0;
  EXPECT_EQ(merge.Execute(count, nullptr), E_UNEXPECTED);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(VyrTestCountFaces(face, 4), 1);
  ExpectStudioSound(*test.studio);
}

namespace
{
// Remembers what it was shown and asks to stop.
struct StoppingDebugger : VyrQelDebugger
{
  StoppingDebugger() { RequestStop(true); }
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    kind = record.Kind;
    name = record.Name;
    tag = record.Tag;
    return VyrQelDebugger::Notify(record);
  }
  int kind = 0;
  VyrUnicodeString name;
  unsigned int tag = 0;
};
}  // namespace

TEST(Merge, ADebuggerThatAsksToStopFailsTheExecutionAfterTheChange)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(7);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStNode* c = test.AddNode(face, 1, 1);
  VyrQelStNode* d = test.AddNode(face, 0, 1);
  test.AddFace(face, {a, b, c})->Exportable(1);
  test.AddFace(face, {a, c, d})->Exportable(1);
  StoppingDebugger debugger;
  test.studio->SetDebugger(&debugger);

  VyrQelStMerge merge(test.studio, VyrQelStOperatorModeEdition);
  merge.SetObject(test.EdgeBetween(face, a, c));
  int count = 0;
  EXPECT_EQ(merge.Execute(count, nullptr), E_FAIL);
  test.studio->SetDebugger(nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(VyrTestCountFaces(face, 4), 1);
  EXPECT_EQ(debugger.kind, 5);
  EXPECT_EQ(debugger.name, VyrUnicodeString("Merge"));
  EXPECT_EQ(debugger.tag, face->GetTag());
  ExpectStudioSound(*test.studio);
}

TEST(Merge, RefusesAnEdgeWithoutTwoTriangles)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  VyrQelStMerge merge(test.studio, VyrQelStOperatorModeOptimization);
  // The edge between two squares, and a boundary edge with one square.
  for (VyrQelStEdge* edge :
       {test.EdgeBetween(face, nodes[1], nodes[4]), test.EdgeBetween(face, nodes[0], nodes[1])})
  {
    merge.SetObject(edge);
    EXPECT_EQ(merge.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
    int count = -1;
    EXPECT_EQ(merge.Execute(count, nullptr), S_FALSE);
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2);
  ExpectStudioSound(*test.studio);
}

// Candidates are kept when they are an edge or a node that can be merged, and ordered by the value
// that the criterion names: by regularity, the diagonal whose square leaves only squares around it
// goes first; by quality, the square before the kite; without a criterion, in the order given.
TEST(Merge, SortCandidatesKeepsTheMergeableOnesInTheOrderOfTheirCriterion)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // A row of five unit squares at y = 10; the first two and the last but one are split along
  // their rising diagonals, the middle and the last are squares. A kite above it, split too.
  std::vector<VyrQelStNode*> low;
  std::vector<VyrQelStNode*> high;
  for (int i = 0; i <= 5; ++i)
  {
    low.push_back(flat.Node(10.0 + i, 10.0));
    high.push_back(flat.Node(10.0 + i, 11.0));
  }
  std::vector<VyrQelStEdge*> diagonals;
  for (int i = 0; i < 5; ++i)
  {
    if (i == 2 || i == 4)
    {
      flat.Face({low[i], low[i + 1], high[i + 1], high[i]});
      continue;
    }
    flat.Face({low[i], low[i + 1], high[i + 1]});
    flat.Face({low[i], high[i + 1], high[i]});
    diagonals.push_back(flat.test.EdgeBetween(flat.face, low[i], high[i + 1]));
  }
  VyrQelStNode* k0 = flat.Node(30.0, 30.0);
  VyrQelStNode* k1 = flat.Node(34.0, 30.0);
  VyrQelStNode* k2 = flat.Node(30.0, 34.0);
  VyrQelStNode* k3 = flat.Node(29.0, 32.0);
  flat.Face({k0, k1, k2});
  flat.Face({k0, k2, k3});
  VyrQelStEdge* kite = flat.test.EdgeBetween(flat.face, k0, k2);
  VyrQelStEdge* between = flat.test.EdgeBetween(flat.face, low[2], high[2]);  // a square and a triangle
  for (VyrQelStEdge* edge : diagonals)
    ASSERT_NE(edge, nullptr);
  ASSERT_NE(kite, nullptr);
  ASSERT_NE(between, nullptr);
  VyrQelStObject* element = flat.face->GetFirst(VyrQelStTypeFace);

  VyrQelStMerge merge(flat.test.studio, VyrQelStOperatorModeOptimization);
  struct Case
  {
    const char* name;
    VyrQelStSortCriterion criterion;
    std::vector<VyrQelStObject*> given;
    std::vector<VyrQelStObject*> sorted;
  };
  const Case cases[] = {
      // Only the third diagonal's square has squares alone around its nodes.
      {"regularity", VyrQelStSortRegularity, {diagonals[0], diagonals[2], diagonals[1]}, {diagonals[2]}},
      {"quality", VyrQelStSortQuality, {kite, between, element, high[0], diagonals[0]}, {diagonals[0], kite}},
      {"none",
       VyrQelStSortNone,
       {kite, low[3], diagonals[1], between, diagonals[0]},
       {kite, diagonals[1], diagonals[0]}},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    VyrQelStListOfObjects candidates(10);
    for (VyrQelStObject* object : row.given)
      candidates.Add(object);
    ASSERT_EQ(merge.SortCandidates(candidates, row.criterion), S_OK);
    if (row.criterion == VyrQelStSortRegularity)
    {
      ASSERT_EQ(candidates.GetNumberOf(), 3);
      EXPECT_EQ(candidates[0], row.sorted[0]);
      continue;
    }
    ASSERT_EQ(candidates.GetNumberOf(), static_cast<int>(row.sorted.size()));
    for (std::size_t i = 0; i < row.sorted.size(); ++i)
      EXPECT_EQ(candidates[static_cast<int>(i)], row.sorted[i]) << i;
  }
  VyrQelStListOfObjects empty(10);
  EXPECT_EQ(merge.SortCandidates(empty, VyrQelStSortNone), E_INVALIDARG);
  EXPECT_EQ(VyrTestCountFaces(flat.face, 3), 8);  // sorting merges nothing
}

// The edge batch may merge frozen triangles when asked to unfreeze them: what it makes is frozen,
// and triangles it leaves are frozen again. Without unfreeze it leaves them alone.
TEST(Merge, TheEdgeBatchFreezesWhatItMakesOrWhatItUnfroze)
{
  const VyrQelStQualityFilter lenient{VyrQelStQualityFilter::ThirdFlag, 1.0};
  struct Case
  {
    const char* name;
    double x;  // of the third corner: at 4 the four make a square, at 0.8 an arrowhead
    bool bothFrozen;
    unsigned char unfreeze;
    int attempted;
    int executed;
  };
  for (const Case& row : {Case{"square", 4.0, true, 1, 1, 1}, Case{"one frozen", 4.0, false, 1, 1, 1},
                          Case{"arrowhead", 0.8, true, 1, 1, 0}, Case{"kept frozen", 4.0, true, 0, 0, 0}})
  {
    SCOPED_TRACE(row.name);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* a = flat.Node(40.0, 25.0);
    VyrQelStNode* b = flat.Node(42.0, 23.0);
    VyrQelStNode* c = flat.Node(40.0 + row.x, 25.0);
    VyrQelStNode* d = flat.Node(42.0, 27.0);
    VyrQelStFace* first = flat.Face({a, b, c});
    VyrQelStFace* second = flat.Face({a, c, d});
    first->Freeze(0);
    if (row.bothFrozen)
      second->Freeze(0);
    VyrQelStMerge merge(flat.test.studio, VyrQelStOperatorModeOptimization);
    int attempted = -1;
    int executed = -1;
    ASSERT_EQ(VyrQelStMerge::MergeTrias(flat.test.EdgeBetween(flat.face, a, c), &merge, attempted, executed,
                                        &lenient, 0, row.unfreeze, nullptr, 0),
              S_OK);
    EXPECT_EQ(attempted, row.attempted);
    EXPECT_EQ(executed, row.executed);
    if (row.executed)
    {
      ASSERT_NE(merge.GetInfos()._NewElement, nullptr);
      EXPECT_TRUE(merge.GetInfos()._NewElement->IsFrozen());
      EXPECT_EQ(VyrTestCountFaces(flat.face, 4), 1);
    }
    else
    {
      EXPECT_TRUE(first->IsFrozen());
      EXPECT_EQ(second->IsFrozen() != 0, row.bothFrozen);
      EXPECT_EQ(VyrTestCountFaces(flat.face, 3), 2);
    }
    ExpectStudioSound(*flat.test.studio);
  }
}

// Removing a node between two quadrangles takes the node and everything made on it off the stack
// the caller hands over, and leaves the rest there; a node between two triangles is not merged.
TEST(Merge, ANodeBetweenTwoQuadranglesLeavesTheStackWithNothingItRemoved)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 2, 0);
  VyrQelStNode* c = test.AddNode(face, 2, 2);
  VyrQelStNode* d = test.AddNode(face, 0, 2);
  VyrQelStNode* n = test.AddNode(face, 0.8, 1.2);
  VyrQelStFace* first = test.AddFace(face, {n, a, b, c});
  VyrQelStFace* second = test.AddFace(face, {n, c, d, a});
  first->Exportable(1);
  second->Exportable(1);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  for (VyrQelStObject* object : std::initializer_list<VyrQelStObject*>{
           b, n, first, test.EdgeBetween(face, n, a), second, test.EdgeBetween(face, n, c), c})
    ASSERT_EQ(stack->PushTop(object), 1);

  VyrQelStMerge merge(test.studio, VyrQelStOperatorModeOptimization);
  merge.SetObject(n);
  ASSERT_EQ(merge.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  int count = 0;
  ASSERT_EQ(merge.Execute(count, stack.get()), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(stack->PopTop(), c);
  EXPECT_EQ(stack->PopTop(), b);
  EXPECT_EQ(stack->PopTop(), nullptr);
  ASSERT_NE(merge.GetInfos()._NewElement, nullptr);
  VyrQelStListOfObjects nodes(10);
  merge.GetInfos()._NewElement->GetComposition(nodes);
  ASSERT_EQ(nodes.GetNumberOf(), 4);
  const VyrQelStObject* expected[] = {a, b, c, d};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(nodes[i], expected[i]) << i;
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);
  ExpectStudioSound(*test.studio);

  // The diagonal's end between the two triangles of a square.
  VyrQelExtIStPartition2D* other = test.AddFacePartition(2);
  VyrQelStNode* p = test.AddNode(other, 5, 0);
  VyrQelStNode* q = test.AddNode(other, 6, 0);
  VyrQelStNode* r = test.AddNode(other, 6, 1);
  VyrQelStNode* s = test.AddNode(other, 5, 1);
  test.AddFace(other, {p, q, r})->Exportable(1);
  test.AddFace(other, {p, r, s})->Exportable(1);
  merge.SetObject(p);
  EXPECT_EQ(merge.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(merge.Execute(count, nullptr), S_FALSE);
  EXPECT_EQ(VyrTestCountFaces(other, 3), 2);
}

TEST(Condensation, CollapsingAnInnerEdgeTurnsItsSquaresIntoTriangles)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  VyrQelStCondensation condensation(test.studio, VyrQelStOperatorModeEdition);
  // The centre node onto the middle of the bottom side.
  condensation.SetNodes(nodes[4], nodes[1]);
  ASSERT_EQ(condensation.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  VyrQelStListOfObjects* deleted = condensation.GetObjectsToBeDeleted();
  ASSERT_NE(deleted, nullptr);
  EXPECT_TRUE(condensation.WillBeDeleted(nodes[4]));
  EXPECT_FALSE(condensation.WillBeDeleted(nodes[1]));
  int count = 0;
  ASSERT_EQ(condensation.Execute(count, nullptr), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 8);
  EXPECT_EQ(VyrTestCountFaces(face, 3), 2);  // the squares on the collapsed edge
  EXPECT_EQ(VyrTestCountFaces(face, 4), 2);  // the squares beyond, rebuilt on the kept node
  EXPECT_EQ(VyrTestEuler(face), 1);
  ExpectStudioSound(*test.studio);
}

// Collapsing a line node onto its neighbour on the line moves its other line edge onto an inner
// edge of the face: a line edge takes that inner edge's place, keeps its frozen mark and bounds
// the face beyond, and the objects that go leave the stack.
TEST(Condensation, AlongALineTheLineEdgeReplacesTheInnerEdgeItFallsOn)
{
  VyrTestStudio test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(2, line);
  // Six nodes on the line (five edges, as the line has no end vertices), a sliver (l1, l2, l3)
  // under the inner edge l1-l3 and a fan round p above.
  std::vector<VyrQelStNode*> l;
  for (double x : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0})
    l.push_back(test.AddNode(line, x, 0.0));
  for (std::size_t k = 0; k + 1 < l.size(); ++k)
    test.EdgeBetween(line, l[k], l[k + 1]);
  VyrQelStNode* p = test.AddNode(face, 2.0, 1.0);
  test.AddFace(face, {l[1], l[2], l[3]});
  VyrQelStFace* kept = test.AddFace(face, {l[0], l[1], p});
  test.AddFace(face, {l[1], l[3], p});
  test.AddFace(face, {l[3], l[4], p});
  VyrQelStEdge* inner = test.EdgeBetween(face, l[1], l[3]);
  ASSERT_NE(inner, nullptr);
  inner->Freeze(0);
  VyrQelStEdge* moving = test.EdgeBetween(line, l[1], l[2]);
  // The faces are to be exported; the operator leaves the export to its studio.
  for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    f->Exportable(1);
  ExpectStudioSound(*test.studio);

  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  for (VyrQelStObject* object : std::initializer_list<VyrQelStObject*>{moving, inner, kept})
    ASSERT_EQ(stack->PushTop(object), 1);

  VyrQelStCondensation condensation(test.studio, VyrQelStOperatorModeOptimization);
  condensation.SetNodes(l[2], l[3]);
  ASSERT_EQ(condensation.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(condensation.WillBeDeleted(inner), 1);
  EXPECT_EQ(condensation.WillBeDeleted(moving), 1);
  EXPECT_EQ(condensation.WillBeDeleted(kept), 0);
  int count = 0;
  ASSERT_EQ(condensation.Execute(count, stack.get()), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(stack->PopTop(), kept);
  EXPECT_EQ(stack->PopTop(), nullptr);

  VyrQelStObject* ends[2] = {l[1], l[3]};
  VyrQelStEdge* replaced = VyrQelStEdge::Find(2, ends, nullptr);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->GetPartition(), static_cast<VyrIQelStPartition*>(line));
  EXPECT_TRUE(replaced->IsFrozen());
  ASSERT_EQ(replaced->GetNbOfSons(), 1);
  short nbSons = 0;
  VyrQelStObject* carried = replaced->GetSons(nbSons)[0];
  EXPECT_TRUE(carried->IsExported());
  EXPECT_EQ(carried->GetExported(), nullptr);
  EXPECT_EQ(line->GetNumberOf(VyrQelStTypeEdge), 4);
  EXPECT_EQ(line->GetNumberOf(VyrQelStTypeNode), 5);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 3);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 4);  // l0-p, l1-p, l3-p, l4-p
  ExpectStudioSound(*test.studio);
}

namespace
{
// The rungs of the top strip of a grid of nx by 2 squares: its edges from row 1 to row 2.
VyrQelStListOfObjects TopRungs(VyrTestStudio& test, VyrQelExtIStPartition2D* face,
                               const std::vector<VyrQelStNode*>& nodes, int nx, const std::vector<int>& columns)
{
  VyrQelStListOfObjects rungs;
  for (int i : columns)
    rungs.Add(test.EdgeBetween(face, nodes[static_cast<std::size_t>(nx + 1 + i)],
                               nodes[static_cast<std::size_t>(2 * (nx + 1) + i)]));
  return rungs;
}
}  // namespace

TEST(Condensation, AChainOfRungsCollapsesItsStripOntoOneSide)
{
  constexpr int nx = 3;
  constexpr double size = 5.0;
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(nx, 2, size, 10.0, 10.0);
  VyrQelStListOfObjects rungs = TopRungs(flat.test, flat.face, nodes, nx, {0, 1, 2, 3});
  // A ratio beyond the rung repositions nothing: the kept nodes stay on their row.
  ASSERT_EQ(VyrQelStCondensation::CondenseNodes(rungs, 2.0, 0), S_OK);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeNode), 8);
  int onARow = 0;
  for (VyrQelStObject* node = flat.face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    const double y = static_cast<VyrQelStNode*>(node)->GetCoordinates()[1];
    for (int row = 0; row <= 2; ++row)
      onARow += std::abs(y - (10.0 + row * size)) < 1e-9 ? 1 : 0;
  }
  EXPECT_EQ(onARow, 8);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), nx);
  EXPECT_EQ(VyrTestCountFaces(flat.face, 4), nx);
  EXPECT_EQ(VyrTestEuler(flat.face), 1);
  ExpectStudioSound(*flat.test.studio);
}

TEST(Condensation, AChainOfRungsPlacesTheKeptNodesAtTheRatio)
{
  constexpr int nx = 3;
  constexpr double size = 5.0;
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(nx, 2, size, 10.0, 10.0);
  VyrQelStListOfObjects rungs = TopRungs(flat.test, flat.face, nodes, nx, {0, 1, 2, 3});
  ASSERT_EQ(VyrQelStCondensation::CondenseNodes(rungs, 0.5, 0), S_OK);
  ASSERT_EQ(flat.face->GetNumberOf(VyrQelStTypeNode), 8);
  // The kept nodes stand halfway across the strip that went.
  int halfway = 0;
  for (VyrQelStObject* node = flat.face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    if (std::abs(static_cast<VyrQelStNode*>(node)->GetCoordinates()[1] - (10.0 + 1.5 * size)) < 1e-9)
      ++halfway;
  EXPECT_EQ(halfway, nx + 1);
  ExpectStudioSound(*flat.test.studio);
}

TEST(Condensation, AChainThatIsNoPathIsRefusedUnchanged)
{
  constexpr int nx = 3;
  struct Case
  {
    const char* what;
    std::vector<int> columns;
    HRESULT expected;
  };
  for (const Case& c : {Case{"nothing to condense", {}, S_FALSE},
                        Case{"a rung that does not follow the previous one", {0, 2}, E_FAIL},
                        Case{"the same rung twice", {1, 1}, E_FAIL}})
  {
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    const std::vector<VyrQelStNode*> nodes = flat.Grid(nx, 2, 5.0, 10.0, 10.0);
    VyrQelStListOfObjects rungs = TopRungs(flat.test, flat.face, nodes, nx, c.columns);
    EXPECT_EQ(VyrQelStCondensation::CondenseNodes(rungs, 0.5, 0), c.expected) << c.what;
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeNode), 12) << c.what;
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 2 * nx) << c.what;
  }
}

TEST(Condensation, RefusesWhatItMayNotChange)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  VyrQelStCondensation condensation(test.studio, VyrQelStOperatorModeOptimization);
  condensation.SetNodes(nullptr, nodes[4]);
  EXPECT_EQ(condensation.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  // A frozen node stays where it is when optimising.
  nodes[4]->Freeze(0);
  condensation.SetNodes(nodes[4], nodes[1]);
  EXPECT_EQ(condensation.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  int count = -1;
  EXPECT_EQ(condensation.Execute(count, nullptr), S_FALSE);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 4);
  ExpectStudioSound(*test.studio);
}

// Pairs that no collapse may join: two line nodes without an edge between them, two nodes that
// share two faces without an edge or with a face that does not hold it (when optimising), and
// edges of two face partitions that would become one.
TEST(Condensation, RefusesPairsItCannotJoinSoundly)
{
  struct Case
  {
    const char* name;
    VyrQelStOperatorMode mode;
    // Builds the patch and gives the removed and the kept node.
    std::function<std::pair<VyrQelStNode*, VyrQelStNode*>(VyrTestStudio&)> build;
    VyrQelStCondensation::OpStatus editing;  // the status in interactive edition
  };
  const auto twoQuadranglesOnTwoSides = [](VyrTestStudio& test) {
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStNode* a = test.AddNode(face, 0, 0);
    VyrQelStNode* b = test.AddNode(face, 2, 0);
    VyrQelStNode* c = test.AddNode(face, 2, 2);
    VyrQelStNode* d = test.AddNode(face, 0, 2);
    VyrQelStNode* n = test.AddNode(face, 0.8, 1.2);
    test.AddFace(face, {n, a, b, c});
    test.AddFace(face, {n, c, d, a});
    return std::make_pair(a, c);  // both quadrangles hold a and c, no edge joins them
  };
  const Case cases[] = {
      {"line nodes without an edge", VyrQelStOperatorModeOptimization,
       [](VyrTestStudio& test) {
         VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
         VyrQelExtIStPartition2D* face = test.AddFacePartition(2, line);
         std::vector<VyrQelStNode*> l;
         for (double x : {0.0, 1.0, 2.0, 3.0})
           l.push_back(test.AddNode(line, x, 0.0));
         for (std::size_t k = 0; k + 1 < l.size(); ++k)
           test.EdgeBetween(line, l[k], l[k + 1]);
         VyrQelStNode* p = test.AddNode(face, 1.5, 1.0);
         for (std::size_t k = 0; k + 1 < l.size(); ++k)
           test.AddFace(face, {l[k], l[k + 1], p});
         return std::make_pair(l[0], l[2]);
       },
       VyrQelStOpTopologicallyInvalid},
      {"two faces without an edge", VyrQelStOperatorModeOptimization, twoQuadranglesOnTwoSides,
       VyrQelStOpTopologicallyValid},
      {"two faces, one without the edge", VyrQelStOperatorModeOptimization,
       [](VyrTestStudio& test) {
         VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
         VyrQelStNode* a = test.AddNode(face, 0, 0);
         VyrQelStNode* b = test.AddNode(face, 1, 0);
         VyrQelStNode* c = test.AddNode(face, 1, 1);
         VyrQelStNode* d = test.AddNode(face, 0, 1);
         VyrQelStNode* e = test.AddNode(face, 2, 2);
         test.AddFace(face, {a, b, c, d});
         test.AddFace(face, {a, e, c});  // its edge a-c is a diagonal of the square
         return std::make_pair(a, c);
       },
       VyrQelStOpTopologicallyValid},
      {"edges of two face partitions", VyrQelStOperatorModeEdition,
       [](VyrTestStudio& test) {
         // Two faces on either side of a line o-m-k; the one above has an edge o-k.
         VyrQelExtIStPartition1D* line = test.AddLinePartition(3);
         VyrQelExtIStPartition2D* below = test.AddFacePartition(1, line);
         VyrQelExtIStPartition2D* above = test.AddFacePartition(2, line);
         VyrQelStNode* o = test.AddNode(line, 0, 0);
         VyrQelStNode* m = test.AddNode(line, 1, 0);
         VyrQelStNode* k = test.AddNode(line, 2, 0);
         test.EdgeBetween(line, o, m);
         test.EdgeBetween(line, m, k);
         VyrQelStNode* r = test.AddNode(below, 1, -1);
         VyrQelStNode* z = test.AddNode(above, 1, 2);
         test.AddFace(below, {r, k, m});
         test.AddFace(below, {r, m, o});
         test.AddFace(above, {o, m, k});
         test.AddFace(above, {o, k, z});  // r-o would fall on o-k of the other partition
         return std::make_pair(r, k);
       },
       VyrQelStOpTopologicallyInvalid},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    for (VyrQelStOperatorMode mode : {row.mode, VyrQelStOperatorModeEdition})
    {
      VyrTestStudio test;
      const auto [removed, kept] = row.build(test);
      ASSERT_NE(removed, nullptr);
      ASSERT_NE(kept, nullptr);
      const unsigned int faces = test.studio->GetNumberOf(VyrQelStTypeFace);
      VyrQelStCondensation condensation(test.studio, mode);
      condensation.SetNodes(removed, kept);
      const VyrQelStCondensation::OpStatus expected =
          mode == VyrQelStOperatorModeEdition ? row.editing : VyrQelStOpTopologicallyInvalid;
      EXPECT_EQ(condensation.TopologicalStatus(), expected) << mode;
      if (expected != VyrQelStOpTopologicallyInvalid)
        continue;
      EXPECT_EQ(condensation.GetObjectsToBeDeleted(), nullptr);
      int count = -1;
      EXPECT_EQ(condensation.Execute(count, nullptr), S_FALSE);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(test.studio->GetNumberOf(VyrQelStTypeFace), faces);
      ExpectStudioSound(*test.studio);
    }
  }
}

TEST(Unzip, OneFanOfANodeGetsANodeOfItsOwn)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 1);
  // The middle bottom node carries the two squares; the left one moves to a copy of it.
  VyrQelStListOfObjects fan(10);
  fan.Add(face->GetFirst(VyrQelStTypeFace));
  VyrQelStUnzip unzip;
  unzip.SetData(nodes[1], fan);
  ASSERT_EQ(unzip.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  ASSERT_EQ(unzip.Execute(), S_OK);
  ASSERT_NE(unzip.GetNewNode(), nullptr);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 7);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2);
  EXPECT_EQ(unzip.GetNewFaces()->GetNumberOf(), 1);

  // All the faces of a node leave nothing to separate.
  VyrQelStListOfObjects all(10);
  nodes[0]->GetLinkedFaces(all, nullptr);
  VyrQelStUnzip whole;
  whole.SetData(nodes[0], all);
  EXPECT_EQ(whole.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(whole.Execute(), E_FAIL);
  ExpectStudioSound(*test.studio);

  // A face that does not touch the node is no part of its fan: nothing is separated.
  VyrTestStudio wide;
  VyrQelExtIStPartition2D* plate = wide.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = wide.MakeQuadGrid(plate, 3, 2);
  VyrQelStNode* centre = grid[5];  // (1, 1), with four squares
  VyrQelStListOfObjects around(10);
  centre->GetLinkedFaces(around, nullptr);
  ASSERT_EQ(around.GetNumberOf(), 4);
  VyrQelStObject* apart = nullptr;
  for (VyrQelStObject* object = plate->GetFirst(VyrQelStTypeFace); object && !apart;
       object = object->GetNext())
    if (!around.IsIn(object))
      apart = object;
  ASSERT_NE(apart, nullptr);
  VyrQelStListOfObjects mixed(10);
  mixed.Add(around[0]);
  mixed.Add(apart);
  VyrQelStUnzip stray;
  stray.SetData(centre, mixed);
  EXPECT_EQ(stray.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(stray.Execute(), E_FAIL);
  EXPECT_EQ(plate->GetNumberOf(VyrQelStTypeNode), 12);
  EXPECT_EQ(plate->GetNumberOf(VyrQelStTypeFace), 6);
  ExpectStudioSound(*wide.studio);
}

TEST(CondensationBatches, PartitionsTheyDoNotApplyToAreLeftAlone)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  const VyrQelStQualityFilter everything{VyrQelStQualityFilter::All, 1.0};
  int attempted = -1;
  int executed = -1;
  // A filter that selects everything has no bad element to look for.
  EXPECT_EQ(VyrQelStCondensation::CondenseElements(face, attempted, executed, &everything, 0), S_FALSE);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  // Free edges live on edge partitions: the level form finds nothing to do on a face partition, the
  // filter form says it does not apply.
  EXPECT_EQ(VyrQelStCondensation::CondenseTrianglesFE(face, attempted, executed, 0, nullptr), S_OK);
  EXPECT_EQ(VyrQelStCondensation::CondenseTrianglesFE(face, attempted, executed, &everything, 1, nullptr, 0),
            S_FALSE);
  EXPECT_EQ(VyrQelStCondensation::CondenseTrianglesFE(face, attempted, executed, -1, nullptr), E_INVALIDARG);
  // A regular grid has no rotating configuration to relieve.
  EXPECT_EQ(VyrQelStCondensation::CondenseRotatingTrias(face, attempted, executed, -1, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStCondensation::CondenseRotatingTrias(face, attempted, executed, 0, nullptr), S_OK);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 4);
  ExpectStudioSound(*test.studio);
}

// Three quadrangles turn round the inner node of a hexagon: the batch condenses one of the node's
// edges. A debugger that asks to stop fails that execution after the change, and the batch goes on
// without trying the node again: its edges went with it.
TEST(CondensationBatches, RotatingTrianglesLeaveANodeOnceItsCondensationExecuted)
{
  for (const bool stop : {false, true})
  {
    SCOPED_TRACE(stop);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    std::vector<VyrQelStNode*> ring;
    for (int k = 0; k < 6; ++k)
      ring.push_back(
          flat.Node(50.0 + 10.0 * std::cos(k * M_PI / 3.0), 25.0 + 10.0 * std::sin(k * M_PI / 3.0)));
    VyrQelStNode* centre = flat.Node(50.0, 25.0);
    flat.Face({centre, ring[0], ring[1], ring[2]});
    flat.Face({centre, ring[2], ring[3], ring[4]});
    flat.Face({centre, ring[4], ring[5], ring[0]});
    StoppingDebugger debugger;
    debugger.RequestStop(stop);
    flat.test.studio->SetDebugger(&debugger);
    int attempted = 0;
    int executed = 0;
    EXPECT_EQ(VyrQelStCondensation::CondenseRotatingTrias(flat.face, attempted, executed, 0, nullptr), S_OK);
    flat.test.studio->SetDebugger(nullptr);
    EXPECT_EQ(attempted, 1);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(debugger.GetNumberOfEvents(), 1);
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeNode), 6);
    EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 3);
    ExpectStudioSound(*flat.test.studio);
  }
}

TEST(FreeObjects, FreeNodesGoUnlessFrozenAndTheBoundaryFreezes)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  face->GetFirst(VyrQelStTypeFace)->Exportable(1);  // an element, as meshers make them
  test.AddNode(face, 5, 5);
  VyrQelStNode* held = test.AddNode(face, 6, 6);
  held->Freeze(0);
  ASSERT_EQ(VyrQelStDeleteFreeNodes(test.studio, 0), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 5);  // the square's four and the frozen one
  ASSERT_EQ(VyrQelStDeleteFreeNodes(test.studio, 1), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(VyrQelStDeleteFreeNodes(nullptr, 0), E_UNEXPECTED);

  // Every edge of a single square bounds one face: all are frozen, with their nodes.
  VyrQelStFixBoundary(test.studio);
  for (VyrQelStObject* edge = face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    EXPECT_TRUE(edge->IsFrozen());
  for (VyrQelStNode* node : nodes)
    EXPECT_TRUE(node->IsFrozen());
  ExpectStudioSound(*test.studio);
}

TEST(FreeObjects, FreeEdgesGoUnlessAnElementOrFrozenAndEdgesOfFacesStay)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 1, 1);
  VyrQelStNode* far = test.AddNode(face, 5, 5);
  VyrQelStEdge* plain = test.EdgeBetween(face, nodes[0], far);
  VyrQelStEdge* bar = test.EdgeBetween(face, nodes[1], far);
  bar->Exportable(1);  // a bar element of the mesh
  VyrQelStEdge* held = test.EdgeBetween(face, nodes[2], far);
  held->Freeze(0);
  ASSERT_TRUE(plain && bar && held);
  ASSERT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 7);

  VyrQelStDeleteFreeEdges(test.studio, 0);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 6);  // the square's four, the bar, the frozen one
  VyrQelStObject* pair[2] = {nodes[0], far};
  EXPECT_EQ(VyrQelStEdge::Find(2, pair, face), nullptr);
  VyrQelStDeleteFreeEdges(test.studio, 1);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 5);
  pair[0] = nodes[1];
  EXPECT_EQ(VyrQelStEdge::Find(2, pair, face), bar);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 1);
  VyrQelStDeleteFreeEdges(nullptr, 1);
  ExpectStudioSound(*test.studio);
}

TEST(OrientationRepair, ASoundPartitionIsLeftAsItIs)
{
  EXPECT_EQ(VyrQelStOrientationRepair::RepairOrientation(nullptr), E_UNEXPECTED);
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  ASSERT_EQ(VyrQelStOrientationRepair::RepairOrientation(face), S_OK);
  for (int i = 0; i < 9; ++i)
  {
    const double* xyz = nodes[i]->GetCoordinates();
    EXPECT_EQ(xyz[0], i % 3);
    EXPECT_EQ(xyz[1], i / 3);
  }
  ExpectStudioSound(*test.studio);
}

TEST(OrientationRepair, AnElementTurnedOverOnTheSupportIsSmoothedBackIntoPlace)
{
  // A 4 by 4 grid of squares of side 10 whose middle node (40, 30) has slipped past the row below
  // it to (36, 13): the square at its lower left is turned over. In a partition that may not be
  // smoothed nothing moves and the square stays turned over.
  for (const int smoothable : {1, 0})
  {
    SCOPED_TRACE(smoothable);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    std::vector<VyrQelStNode*> nodes;
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i)
      {
        const bool middle = i == 2 && j == 2;
        nodes.push_back(flat.Node(middle ? 36.0 : 20.0 + 10.0 * i, middle ? 13.0 : 10.0 + 10.0 * j));
        ASSERT_NE(nodes.back(), nullptr);
      }
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * 5 + i)]; };
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        ASSERT_NE(flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}), nullptr);
    ASSERT_LT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
    flat.face->SetSmoothable(smoothable, 0);
    const auto before = VyrTestNodePositions(flat.face);

    ASSERT_EQ(VyrQelStOrientationRepair::RepairOrientation(flat.face), S_OK);
    if (smoothable)
    {
      EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
    }
    else
    {
      EXPECT_LT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
      EXPECT_EQ(VyrTestNodePositions(flat.face), before);
    }
    EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
    ExpectStudioSound(*flat.test.studio);
  }
}
