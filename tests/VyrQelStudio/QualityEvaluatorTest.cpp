// The quality evaluator on small studio meshes: what it loads, how it rates, and the measures that
// geometry fixes (edge-size deviation of a unit grid, regularity of a regular grid, node angles).
#include "VyrIQelConnectivity.h"
#include "VyrMathBox.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStEngineNodeAngle.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
void LoadFaces(VyrQelStQualityEvaluator& evaluator, VyrQelExtIStPartition* partition)
{
  evaluator.Init();
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    ASSERT_EQ(evaluator.AddElement(face), S_OK);
}

// The kept rating of an element is the plain one: every grade and the measures behind it.
void ExpectSameRating(const VyrQelStQEElement& kept, const VyrQelStQEElement& plain)
{
  EXPECT_EQ(kept._Quality, plain._Quality);
  EXPECT_EQ(kept._Second, plain._Second);
  EXPECT_EQ(kept._Bad, plain._Bad);
  EXPECT_EQ(kept._Warning, plain._Warning);
  EXPECT_EQ(kept._Third, plain._Third);
  EXPECT_EQ(kept._Fourth, plain._Fourth);
}

// Both evaluators, loaded and evaluated alike, rate every element alike.
void ExpectSameRatings(VyrQelStQualityEvaluator& kept, VyrQelStQualityEvaluator& plain)
{
  const VyrQelStQEInfo* a = kept.GetInfos();
  const VyrQelStQEInfo* b = plain.GetInfos();
  ASSERT_EQ(a->_NbElements, b->_NbElements);
  for (int i = 0; i < a->_NbElements; ++i)
  {
    SCOPED_TRACE(i);
    ExpectSameRating(a->_Elements[i], b->_Elements[i]);
  }
}

// A trial position of the node of record `index` in both evaluators: the elements around it are
// rated there anew, and alike.
void ExpectSameTrialRatings(VyrQelStQualityEvaluator& kept, VyrQelStQualityEvaluator& plain, int index,
                            const double trial[3])
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = kept.GetQENodes(count);
  VyrQelStQualityEvaluator::QENode* plainRecords = plain.GetQENodes(count);
  kept.ChangeCoordinates(trial, &records[index]);
  plain.ChangeCoordinates(trial, &plainRecords[index]);
  for (int k = 0; k < records[index]._NbElements; ++k)
  {
    VyrQelStQEElement& element = kept.GetInfos()->_Elements[records[index]._Elements[k]];
    VyrQelStQEElement& fresh = plain.GetInfos()->_Elements[plainRecords[index]._Elements[k]];
    element._Evaluated = 0;
    fresh._Evaluated = 0;
    ASSERT_EQ(kept.Evaluate(&element), S_OK);
    ASSERT_EQ(plain.Evaluate(&fresh), S_OK);
    ExpectSameRating(element, fresh);
  }
}

void MoveNode(VyrQelStNode* node, double x, double y)
{
  VyrQelPointOnSupport* point = node->GetPosition()->Clone();
  const double xyz[3] = {x, y, 0.0};
  point->SetCoordinates(xyz);
  node->SetPosition(point);
  delete point;
}
}  // namespace

TEST(QualityEvaluator, LoadsEachNodeAndEdgeOnceBelowAndAboveTheHashThreshold)
{
  struct Case
  {
    int nx;
    int ny;
  };
  // 2x2: 9 nodes and 12 edges stay below the switch to the hashes; 4x3 crosses it for both.
  for (const Case& size : {Case{2, 2}, Case{4, 3}})
  {
    SCOPED_TRACE(std::to_string(size.nx) + "x" + std::to_string(size.ny));
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, size.nx, size.ny);
    VyrQelStQualityEvaluator evaluator(test.studio);
    LoadFaces(evaluator, face);
    int nbNodes = 0;
    int nbEdges = 0;
    evaluator.GetQENodes(nbNodes);
    evaluator.GetQEEdges(nbEdges);
    EXPECT_EQ(nbNodes, (size.nx + 1) * (size.ny + 1));
    EXPECT_EQ(nbEdges, size.nx * (size.ny + 1) + size.ny * (size.nx + 1));
    EXPECT_EQ(evaluator.GetInfos()->_NbElements, size.nx * size.ny);
    // The same face again is refused, and an edge is found from either end.
    EXPECT_EQ(evaluator.AddElement(face->GetFirst(VyrQelStTypeFace)), S_FALSE);
    int count = 0;
    VyrQelStQualityEvaluator::QEEdge* edges = evaluator.GetQEEdges(count);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(evaluator.Find(edges[i]._Nodes[1], edges[i]._Nodes[0]), i);
  }
}

// The edge table is the same whenever it is read: read while loading, after loading, or after a
// reload, it lists the edges element after element, in the order of each element's edges.
TEST(QualityEvaluator, ReadsTheSameEdgeTableWhileLoadingAsAfter)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 4, 3);
  std::vector<VyrQelStObject*> faces;
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    faces.push_back(element);

  // The expected table, entered element after element as each is loaded.
  std::vector<std::pair<VyrQelStObject*, VyrQelStObject*>> expected;
  for (VyrQelStObject* element : faces)
  {
    VyrQelStListOfObjects nodes(4);
    ASSERT_EQ(element->GetComposition(nodes), S_OK);
    const int count = nodes.GetNumberOf();
    for (int i = 0; i < count; ++i)
    {
      VyrQelStObject* first = nodes[i];
      VyrQelStObject* second = nodes[(i + 1) % count];
      const bool known = std::any_of(expected.begin(), expected.end(), [&](const auto& edge) {
        return (edge.first == first && edge.second == second) || (edge.first == second && edge.second == first);
      });
      if (!known)
        expected.emplace_back(first, second);
    }
  }
  const auto expectTable = [&](VyrQelStQualityEvaluator& evaluator, std::size_t size) {
    int count = 0;
    VyrQelStQualityEvaluator::QEEdge* edges = evaluator.GetQEEdges(count);
    ASSERT_EQ(static_cast<std::size_t>(count), size);
    for (int i = 0; i < count; ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_EQ(edges[i]._Nodes[0], expected[static_cast<std::size_t>(i)].first);
      EXPECT_EQ(edges[i]._Nodes[1], expected[static_cast<std::size_t>(i)].second);
      EXPECT_EQ(evaluator.Find(edges[i]._Nodes[1], edges[i]._Nodes[0]), i);
    }
  };

  VyrQelStQualityEvaluator evaluator(test.studio);
  evaluator.Init();
  // Read after the first half: the edges of those elements alone, then all of them.
  const std::size_t half = faces.size() / 2;
  for (std::size_t i = 0; i < half; ++i)
    ASSERT_EQ(evaluator.AddElement(faces[i]), S_OK);
  int firstCount = 0;
  evaluator.GetQEEdges(firstCount);
  EXPECT_GT(firstCount, 0);
  EXPECT_LT(static_cast<std::size_t>(firstCount), expected.size());
  expectTable(evaluator, static_cast<std::size_t>(firstCount));
  for (std::size_t i = half; i < faces.size(); ++i)
    ASSERT_EQ(evaluator.AddElement(faces[i]), S_OK);
  expectTable(evaluator, expected.size());

  // A reload starts the table again.
  LoadFaces(evaluator, face);
  expectTable(evaluator, expected.size());
}

// An evaluator made after another is gone starts its nodes as a new one does, whatever the one
// before left on them: no working or committed point, no target angle, nothing moved, and the
// adjacency of its own load.
TEST(QualityEvaluator, AnEvaluatorMadeAfterAnotherStartsItsNodesAfresh)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 3);
  int count = 0;
  {
    VyrQelStQualityEvaluator first(test.studio);
    LoadFaces(first, face);
    VyrQelStQualityEvaluator::QENode* records = first.GetQENodes(count);
    for (int i = 0; i < count; ++i)
    {
      ASSERT_EQ(first.SetPoint(&records[i], records[i]._Node->GetPosition()), S_OK);
      ASSERT_EQ(first.SetAngle(&records[i], 45.0), S_OK);
      records[i]._Moved = 1;
    }
  }
  VyrQelStQualityEvaluator second(test.studio);
  LoadFaces(second, face);
  VyrQelStQualityEvaluator::QENode* records = second.GetQENodes(count);
  ASSERT_EQ(count, 16);
  int adjacency = 0;
  for (int i = 0; i < count; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i]._Point, nullptr);
    EXPECT_EQ(records[i]._Committed, nullptr);
    EXPECT_EQ(records[i]._Angle, -1.0);
    EXPECT_EQ(records[i]._Moved, 0);
    adjacency += records[i]._NbElements;
    for (int k = 0; k < records[i]._NbElements; ++k)
      EXPECT_LT(records[i]._Elements[static_cast<std::size_t>(k)], 9);
    EXPECT_EQ(second.SetPoint(&records[i], records[i]._Node->GetPosition()), S_OK);
  }
  EXPECT_EQ(adjacency, 4 * 9);
}

TEST(QualityEvaluator, RanksAGoodGridAndAShakenNodeRightly)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  VyrQelStQualityEvaluator evaluator(test.studio);
  ASSERT_EQ(evaluator.SetCriteriaSet(set), S_OK);
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  const VyrQelStQualityFilter warning{VyrQelStQualityFilter::BadOrWarning, 1.0};

  LoadFaces(evaluator, face);
  ASSERT_EQ(evaluator.Evaluate(), S_OK);
  EXPECT_EQ(evaluator.Evaluate(), S_FALSE);  // up to date
  const VyrQelStQEInfo* perfect = evaluator.GetInfos();
  EXPECT_EQ(perfect->_NbBad, 0);
  EXPECT_EQ(perfect->_NbWarning, 0);
  EXPECT_DOUBLE_EQ(perfect->_Worst, perfect->_Best);
  EXPECT_FALSE(VyrQelStQualityEvaluator::IsSelected(perfect, &warning));
  const double square = perfect->_Worst;

  // The centre node pulled to (0.2, 0.2) opens an angle of about 166 degrees in the two squares
  // beside the corner and makes the corner's square re-entrant (bad); the far square keeps its
  // angles below 120 degrees (good).
  MoveNode(nodes[4], 0.2, 0.2);
  LoadFaces(evaluator, face);
  ASSERT_EQ(evaluator.Evaluate(), S_OK);
  const VyrQelStQEInfo* shaken = evaluator.GetInfos();
  EXPECT_EQ(shaken->_NbBad, 3);
  EXPECT_TRUE(VyrQelStQualityEvaluator::IsSelected(shaken, &bad));
  EXPECT_GT(shaken->_Worst, square);
  EXPECT_NE(shaken->_Elements[shaken->_WorstIndex]._Bad, 0);
  EXPECT_EQ(shaken->_Elements[shaken->_BestIndex]._Bad, 0);
}

TEST(QualityEvaluator, ATrialPositionIsRatedWhereTheEnginesStandAndTheNodeStaysPut)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
  VyrQelStQualityEvaluator::RatingMemo memo;
  for (const bool kept : {false, true})
  {
    SCOPED_TRACE(kept ? "with a memo" : "without a memo");
    VyrQelStQualityEvaluator evaluator(test.studio);
    ASSERT_EQ(evaluator.SetCriteriaSet(set), S_OK);
    if (kept)
      evaluator.SetRatingMemo(&memo);
    LoadFaces(evaluator, face);
    ASSERT_EQ(evaluator.Evaluate(), S_OK);
    const double square = evaluator.GetInfos()->_Worst;
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
    const int index = evaluator.Find(nodes[4]);
    ASSERT_GE(index, 0);
    const double* at = nodes[4]->GetPosition()->GetCoordinates();
    const double stands[3] = {at[0], at[1], at[2]};

    // The centre node tried at (0.2, 0.2): three squares turn bad there.
    const double trial[3] = {0.2, 0.2, 0.0};
    evaluator.ChangeCoordinates(trial, &records[index]);
    ASSERT_EQ(evaluator.Evaluate(), S_OK);
    EXPECT_EQ(evaluator.GetInfos()->_NbBad, 3);
    EXPECT_GT(evaluator.GetInfos()->_Worst, square);
    const double* now = nodes[4]->GetPosition()->GetCoordinates();
    EXPECT_EQ(now[0], stands[0]);
    EXPECT_EQ(now[1], stands[1]);

    // Back where it stands: the grid is perfect again.
    evaluator.ChangeCoordinates(stands, &records[index]);
    ASSERT_EQ(evaluator.Evaluate(), S_OK);
    EXPECT_EQ(evaluator.GetInfos()->_NbBad, 0);
    EXPECT_DOUBLE_EQ(evaluator.GetInfos()->_Worst, square);
  }
}

TEST(QualityEvaluator, AKeptRatingIsAlwaysTheRatingOfTheElementAsItStands)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 4, 3);
  VyrIQelCriteriaSet_var angles = VyrTestMaxAngleCriteria();
  const char* names[] = {"MaxAngle"};
  const double errors[] = {100.0};
  const double warnings[] = {95.0};
  VyrIQelCriteriaSet* made = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, errors, warnings, nullptr, made),
            S_OK);
  VyrIQelCriteriaSet_var strict;
  strict.Attach(made);

  // Two evaluators share the memo, as a pass and its helpers do; a third rates afresh.
  VyrQelStQualityEvaluator::RatingMemo memo;
  VyrQelStQualityEvaluator first(test.studio);
  VyrQelStQualityEvaluator second(test.studio);
  VyrQelStQualityEvaluator plain(test.studio);
  first.SetRatingMemo(&memo);
  second.SetRatingMemo(&memo);
  // The sets change only where a step asks: between, the memo keeps what it rated.
  VyrIQelCriteriaSet* current = nullptr;
  const auto use = [&](VyrIQelCriteriaSet* set) {
    if (set == current)
      return;
    current = set;
    for (VyrQelStQualityEvaluator* evaluator : {&first, &second, &plain})
      ASSERT_EQ(evaluator->SetCriteriaSet(set), S_OK);
  };
  const auto expectSameRatings = [&](VyrQelStQualityEvaluator& kept) {
    LoadFaces(kept, face);
    LoadFaces(plain, face);
    ASSERT_EQ(kept.Evaluate(), S_OK);
    ASSERT_EQ(plain.Evaluate(), S_OK);
    ExpectSameRatings(kept, plain);
  };

  // Node 6 is inner (grid of 5 x 4 nodes): its four squares change with it and the others do not.
  const double x = nodes[6]->GetPosition()->GetCoordinates()[0];
  const double y = nodes[6]->GetPosition()->GetCoordinates()[1];
  struct Step
  {
    const char* what;
    double dx;
    double dy;
    bool strictSet;
  };
  for (const Step& step :
       {Step{"unmoved", 0.0, 0.0, false}, Step{"moved", 0.3, 0.25, false}, Step{"again", 0.3, 0.25, false},
        Step{"back", 0.0, 0.0, false}, Step{"other set", 0.3, 0.25, true},
        Step{"first set again", 0.3, 0.25, false}, Step{"moved under the other set", 0.1, -0.2, true}})
  {
    SCOPED_TRACE(step.what);
    MoveNode(nodes[6], x + step.dx, y + step.dy);
    VyrIQelCriteriaSet* set =
        step.strictSet ? static_cast<VyrIQelCriteriaSet*>(strict) : static_cast<VyrIQelCriteriaSet*>(angles);
    use(set);
    expectSameRatings(first);
    expectSameRatings(second);
  }

  // A trial move inside an evaluator: the engines move, the node does not; then back.
  LoadFaces(first, face);
  LoadFaces(plain, face);
  ASSERT_EQ(first.Evaluate(), S_OK);
  const int index = first.Find(nodes[6]);
  ASSERT_GE(index, 0);
  ASSERT_EQ(plain.Find(nodes[6]), index);
  const double* at = nodes[6]->GetPosition()->GetCoordinates();  // where the last step left it
  const double committed[3] = {at[0], at[1], 0.0};
  for (const double shift : {0.15, 0.0})
  {
    SCOPED_TRACE(shift);
    const double trial[3] = {committed[0] - shift, committed[1] + shift, 0.0};
    ExpectSameTrialRatings(first, plain, index, trial);
  }
}

TEST(QualityEvaluator, AKeptRatingStaysTheElementsRatingThroughGrowthRejectedTrialsAndAcceptedMoves)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // 384 squares: the memo's slots double twice while the first rating fills them.
  const int nx = 24;
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, nx, 16);
  VyrIQelCriteriaSet_var angles = VyrTestMaxAngleCriteria();
  VyrQelStQualityEvaluator::RatingMemo memo;
  VyrQelStQualityEvaluator kept(test.studio);
  VyrQelStQualityEvaluator plain(test.studio);
  ASSERT_EQ(kept.SetCriteriaSet(angles), S_OK);
  ASSERT_EQ(plain.SetCriteriaSet(angles), S_OK);
  kept.SetRatingMemo(&memo);
  const auto reloadAndCompare = [&] {
    LoadFaces(kept, face);
    LoadFaces(plain, face);
    ASSERT_EQ(kept.Evaluate(), S_OK);
    ASSERT_EQ(plain.Evaluate(), S_OK);
    ASSERT_EQ(kept.GetInfos()->_NbElements, 384);
    ExpectSameRatings(kept, plain);
  };

  VyrQelStNode* inner = nodes[5 * (nx + 1) + 7];
  const double x = inner->GetPosition()->GetCoordinates()[0];
  const double y = inner->GetPosition()->GetCoordinates()[1];
  for (const double accepted : {0.1, -0.15})
  {
    SCOPED_TRACE(accepted);
    reloadAndCompare();
    // Trials move the engines only; the last one tried is the one the studio then takes.
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = kept.GetQENodes(count);
    VyrQelStQualityEvaluator::QENode* plainRecords = plain.GetQENodes(count);
    const int index = kept.Find(inner);
    ASSERT_GE(index, 0);
    ASSERT_EQ(plain.Find(inner), index);
    for (const double shift : {0.3, 0.05, accepted})
    {
      SCOPED_TRACE(shift);
      const double trial[3] = {x + shift, y - 0.5 * shift, 0.0};
      ExpectSameTrialRatings(kept, plain, index, trial);
    }
    // All rejected: the engines go back to where the node stands.
    ASSERT_EQ(kept.MoveNode(inner->GetPosition(), &records[index]), S_OK);
    ASSERT_EQ(plain.MoveNode(inner->GetPosition(), &plainRecords[index]), S_OK);
    ASSERT_EQ(kept.Evaluate(), S_OK);
    ASSERT_EQ(plain.Evaluate(), S_OK);
    ExpectSameRatings(kept, plain);
    // A trial that nothing rated, then the node put there: its elements are rated there anew
    // (`plain` is made to rate all of them afresh).
    const double untried[3] = {x - 0.2, y + 0.1, 0.0};
    kept.ChangeCoordinates(untried, &records[index]);
    plain.ChangeCoordinates(untried, &plainRecords[index]);
    const std::unique_ptr<VyrQelPointOnSupport> there(inner->GetPosition()->Clone());
    there->SetCoordinates(untried);
    ASSERT_EQ(kept.MoveNode(there.get(), &records[index]), S_OK);
    ASSERT_EQ(plain.MoveNode(there.get(), &plainRecords[index]), S_OK);
    for (int i = 0; i < 384; ++i)
      plain.GetInfos()->_Elements[i]._Evaluated = 0;
    ASSERT_EQ(kept.Evaluate(), S_OK);
    ASSERT_EQ(plain.Evaluate(), S_OK);
    ExpectSameRatings(kept, plain);
    // Accepted after all: the studio node takes the last trial, and is loaded there.
    MoveNode(inner, x + accepted, y - 0.5 * accepted);
    reloadAndCompare();
    MoveNode(inner, x, y);
  }
  reloadAndCompare();
}

namespace
{
// Three squares in one face partition and, away from them, three triangles in another.
struct SquaresAndTriangles
{
  SquaresAndTriangles()
  {
    test.MakeQuadGrid(squares, 3, 1);
    VyrQelStNode* a = test.AddNode(halves, 10.0, 0.0);
    VyrQelStNode* b = test.AddNode(halves, 11.0, 0.0);
    VyrQelStNode* c = test.AddNode(halves, 10.0, 1.0);
    VyrQelStNode* d = test.AddNode(halves, 11.0, 1.0);
    VyrQelStNode* e = test.AddNode(halves, 12.0, 1.05);
    test.AddFace(halves, {a, b, c});
    test.AddFace(halves, {b, d, c});
    test.AddFace(halves, {b, e, d});
  }
  VyrTestStudio test;
  VyrQelExtIStPartition2D* squares = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* halves = test.AddFacePartition(2);
};
}  // namespace

TEST(QualityEvaluator, RecordsThatChangeKindFromOneLoadToTheNextRateAsAFreshEvaluator)
{
  SquaresAndTriangles parts;
  VyrTestStudio& test = parts.test;
  VyrQelExtIStPartition2D* squares = parts.squares;
  VyrQelExtIStPartition2D* halves = parts.halves;
  VyrIQelCriteriaSet_var angles = VyrTestMaxAngleCriteria();
  VyrQelStQualityEvaluator reused(test.studio);
  ASSERT_EQ(reused.SetCriteriaSet(angles), S_OK);
  // Squares, triangles, both mixed in either order: each record's engine changes kind in turn.
  const std::vector<std::vector<VyrQelExtIStPartition2D*>> loads = {
      {squares}, {halves}, {squares, halves}, {halves, squares}, {squares}, {halves}};
  for (std::size_t load = 0; load < loads.size(); ++load)
  {
    SCOPED_TRACE(load);
    VyrQelStQualityEvaluator fresh(test.studio);
    ASSERT_EQ(fresh.SetCriteriaSet(angles), S_OK);
    reused.Init();
    for (VyrQelExtIStPartition2D* partition : loads[load])
      for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      {
        ASSERT_EQ(reused.AddElement(face), S_OK);
        ASSERT_EQ(fresh.AddElement(face), S_OK);
      }
    ASSERT_EQ(reused.Evaluate(), S_OK);
    ASSERT_EQ(fresh.Evaluate(), S_OK);
    const VyrQelStQEInfo* kept = reused.GetInfos();
    const VyrQelStQEInfo* made = fresh.GetInfos();
    ASSERT_EQ(kept->_NbElements, made->_NbElements);
    for (int i = 0; i < kept->_NbElements; ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_EQ(kept->_Elements[i]._Connectivity, made->_Elements[i]._Connectivity);
      EXPECT_EQ(kept->_Elements[i]._Quality, made->_Elements[i]._Quality);
      EXPECT_EQ(kept->_Elements[i]._Bad, made->_Elements[i]._Bad);
      EXPECT_EQ(kept->_Elements[i]._Warning, made->_Elements[i]._Warning);
      EXPECT_EQ(kept->_Elements[i]._Engine->GetCharacteristicSize(),
                made->_Elements[i]._Engine->GetCharacteristicSize());
    }
    EXPECT_EQ(kept->_Worst, made->_Worst);
    EXPECT_EQ(kept->_Average, made->_Average);
  }
}

TEST(QualityEvaluator, EnginesSetAsideOffTheSupportServeOnlyRecordsOffIt)
{
  SquaresAndTriangles parts;
  VyrTestStudio& test = parts.test;
  VyrQelExtIStPartition2D* squares = parts.squares;
  VyrQelExtIStPartition2D* halves = parts.halves;
  VyrIQelCriteriaSet_var angles = VyrTestMaxAngleCriteria();
  VyrQelStQualityEvaluator evaluator(test.studio);
  ASSERT_EQ(evaluator.SetCriteriaSet(angles), S_OK);
  const auto onSupport = [&] {
    int count = 0;
    for (int i = 0; i < evaluator.GetInfos()->_NbElements; ++i)
      if (dynamic_cast<VyrQelGeometricalEnginePub*>(evaluator.GetInfos()->_Elements[i]._Engine))
        ++count;
    return count;
  };
  // Off the support, squares then triangles: the squares' engines are set aside.
  LoadFaces(evaluator, squares);
  LoadFaces(evaluator, halves);
  EXPECT_EQ(onSupport(), 0);
  // On the support the squares take engines of their own, not those set aside.
  evaluator.SetSupportMode(VyrQelStQualityEvaluator::OnSupport);
  LoadFaces(evaluator, squares);
  ASSERT_EQ(evaluator.GetInfos()->_NbElements, 3);
  EXPECT_EQ(onSupport(), 3);
  LoadFaces(evaluator, halves);
  EXPECT_EQ(onSupport(), 3);
  // Back off the support, the squares take plain engines again: those on the support were not kept.
  evaluator.SetSupportMode(VyrQelStQualityEvaluator::NoSupport);
  LoadFaces(evaluator, squares);
  ASSERT_EQ(evaluator.GetInfos()->_NbElements, 3);
  EXPECT_EQ(onSupport(), 0);
}

TEST(QualityEvaluator, EnginesLeftByEvaluatorsGoneRateAsNewOnes)
{
  SquaresAndTriangles parts;
  VyrTestStudio& test = parts.test;
  VyrQelExtIStPartition2D* squares = parts.squares;
  VyrQelExtIStPartition2D* halves = parts.halves;
  VyrIQelCriteriaSet_var angles = VyrTestMaxAngleCriteria();
  // Each load follows an evaluator that rated triangles and squares elsewhere and is gone.
  const std::vector<std::vector<VyrQelExtIStPartition2D*>> loads = {
      {squares}, {halves}, {halves, squares}, {squares, halves}};
  std::vector<const VyrQelGeometricalEngine*> left;
  for (std::size_t load = 0; load < loads.size(); ++load)
  {
    SCOPED_TRACE(load);
    {
      VyrQelStQualityEvaluator gone(test.studio);
      ASSERT_EQ(gone.SetCriteriaSet(angles), S_OK);
      for (VyrQelExtIStPartition2D* partition : {halves, squares})
        for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
          ASSERT_EQ(gone.AddElement(face), S_OK);
      ASSERT_EQ(gone.Evaluate(), S_OK);
      for (int i = 0; i < gone.GetInfos()->_NbElements; ++i)
        left.push_back(gone.GetInfos()->_Elements[i]._Engine);
    }
    VyrQelStQualityEvaluator next(test.studio);
    ASSERT_EQ(next.SetCriteriaSet(angles), S_OK);
    for (VyrQelExtIStPartition2D* partition : loads[load])
      for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        ASSERT_EQ(next.AddElement(face), S_OK);
    ASSERT_EQ(next.Evaluate(), S_OK);
    const VyrQelStQEInfo* infos = next.GetInfos();
    for (int i = 0; i < infos->_NbElements; ++i)
    {
      SCOPED_TRACE(i);
      const VyrQelStQEElement& element = infos->_Elements[i];
      EXPECT_NE(std::find(left.begin(), left.end(), element._Engine), left.end());
      // The same element on an engine made for it.
      VyrQelStListOfObjects nodes(4);
      ASSERT_EQ(element._Object->GetComposition(nodes), S_OK);
      std::vector<std::array<double, 3>> xyz(static_cast<std::size_t>(nodes.GetNumberOf()));
      std::vector<const double*> at;
      for (int n = 0; n < nodes.GetNumberOf(); ++n)
      {
        static_cast<VyrQelStNode*>(nodes[n])->GetCoordinates(xyz[static_cast<std::size_t>(n)].data());
        at.push_back(xyz[static_cast<std::size_t>(n)].data());
      }
      const std::unique_ptr<VyrQelGeometricalEngine> made(
          element._Object->GetConnectivity()->CreateGeometricalEngine());
      ASSERT_EQ(made->Init(at.data()), S_OK);
      VyrQelCriteriaEvaluation record;
      ASSERT_TRUE(SUCCEEDED(angles->Evaluate(*made, record)));
      EXPECT_EQ(element._Engine->GetConnectivity(), element._Object->GetConnectivity());
      EXPECT_EQ(element._Quality, record.Quality);
      EXPECT_EQ(element._Bad, record.NumberInError);
      EXPECT_EQ(element._Warning, record.NumberInWarning);
      EXPECT_EQ(element._Engine->GetCharacteristicSize(), made->GetCharacteristicSize());
    }
  }
}

TEST(QualityEvaluator, PushNodeAsksAgainWhetherAPartitionTakesSmoothingUnlessItsVerdictsAreKept)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  VyrQelStNode* centre = nodes[4];
  VyrIQelCriteriaSet_var angles = VyrTestMaxAngleCriteria();
  const VyrQelStQualityFilter all{VyrQelStQualityFilter::All, 1.0};
  // An operator that edits the studio between calls sees a partition that stops taking smoothing;
  // a pass that only moves nodes keeps the verdict it had.
  for (const bool kept : {false, true})
  {
    SCOPED_TRACE(kept);
    face->SetSmoothable(1, 0);
    VyrQelStQualityEvaluator evaluator(test.studio);
    ASSERT_EQ(evaluator.SetCriteriaSet(angles), S_OK);
    if (kept)
      evaluator.KeepPushVerdicts();
    LoadFaces(evaluator, face);
    ASSERT_EQ(evaluator.Evaluate(), S_OK);
    VyrQelStQEInfo infos = *evaluator.GetInfos();
    const auto pushed = [&] {
      VyrQelStStack* made = nullptr;
      EXPECT_EQ(test.studio->CreateStack(made), S_OK);
      std::unique_ptr<VyrQelStStack> stack(made);
      return evaluator.PushNode(stack.get(), centre, infos, &all, 0);
    };
    EXPECT_EQ(pushed(), 8);
    face->SetSmoothable(0, 0);
    EXPECT_EQ(pushed(), kept ? 8 : 0);
  }

  // Information without elements pushes nothing, not even the node.
  VyrQelStQualityEvaluator evaluator(test.studio);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  VyrQelStQEInfo none;
  EXPECT_EQ(evaluator.PushNode(stack.get(), centre, none, &all, 0), 0);
  EXPECT_EQ(stack->GetNumberOfObjects(), 0);
}

TEST(QualityEvaluator, ANodeThatARecordListsBeyondItsConnectivityMovesNothingAndIsReadNowhere)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* nodes[4] = {test.AddNode(face, 0.0, 0.0), test.AddNode(face, 1.0, 0.0),
                            test.AddNode(face, 0.0, 1.0), test.AddNode(face, 1.0, 1.0)};
  VyrIQelCriteriaSet_var angles = VyrTestMaxAngleCriteria();
  VyrQelStQualityEvaluator evaluator(test.studio);
  ASSERT_EQ(evaluator.SetCriteriaSet(angles), S_OK);
  // Four nodes for a triangle: the engine holds the first three.
  ASSERT_EQ(evaluator.AddElement(VyrQelConnectivityServices::GetConnectivity("TR3"), 4, nodes, face), S_OK);
  ASSERT_EQ(evaluator.Evaluate(), S_OK);
  const double rated = evaluator.GetInfos()->_Elements[0]._Quality;
  const int index = evaluator.Find(nodes[3]);
  ASSERT_GE(index, 0);
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  // Put where it stands and then elsewhere: the triangle stays as it is.
  const std::unique_ptr<VyrQelPointOnSupport> there(nodes[3]->GetPosition()->Clone());
  for (const double x : {1.0, 5.0})
  {
    SCOPED_TRACE(x);
    const double xyz[3] = {x, 1.0, 0.0};
    there->SetCoordinates(xyz);
    ASSERT_EQ(evaluator.MoveNode(there.get(), &records[index]), S_OK);
    ASSERT_EQ(evaluator.Evaluate(), S_OK);
    const VyrQelStQEElement& element = evaluator.GetInfos()->_Elements[0];
    EXPECT_EQ(element._Quality, rated);
    EXPECT_EQ(element._Engine->GetCoordinates(2)[1], 1.0);
  }
}

TEST(QualityEvaluator, AUnitGridDeviatesFromItsTargetSizeAsGeometrySays)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 2);
  VyrQelStQualityEvaluator evaluator(test.studio);
  LoadFaces(evaluator, face);
  EXPECT_EQ(evaluator.ComputeLambda(), S_FALSE);  // no target size yet
  int count = 0;
  VyrQelStQualityEvaluator::QEEdge* edges = evaluator.GetQEEdges(count);
  struct Case
  {
    double size;
    double lambda;
  };
  // r = min(L, t) / max(L, t) - 1 on every edge of length 1.
  for (const Case& c : {Case{1.0, 0.0}, Case{2.0, 0.5}, Case{0.5, 0.5}, Case{4.0, 0.75}})
  {
    for (int i = 0; i < count; ++i)
      evaluator.SetSize(&edges[i], c.size);
    ASSERT_EQ(evaluator.ComputeLambda(), S_OK);
    EXPECT_NEAR(evaluator.GetInfos()->_SizeDeviation, c.lambda, 1e-12);
    EXPECT_NEAR(evaluator.GetInfos()->_MeanLength, 1.0, 1e-12);
  }
}

TEST(QualityEvaluator, AnInnerNodeOfAQuadGridIsRegularAndTakesOneAngle)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  VyrQelStQualityEvaluator evaluator(test.studio);
  LoadFaces(evaluator, face);
  ASSERT_EQ(evaluator.ComputeRegularity(0), S_OK);
  EXPECT_EQ(evaluator.GetInfos()->_RegularitySum, 0.0);  // no node has an angle

  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  const int centre = evaluator.Find(nodes[4]);
  ASSERT_GE(centre, 0);
  double angle = 0.0;
  ASSERT_EQ(evaluator.ComputeAngle(&records[centre], angle), S_OK);
  EXPECT_NEAR(angle, 360.0, 1e-9);
  ASSERT_EQ(evaluator.SetAngle(&records[centre], angle), S_OK);
  EXPECT_EQ(evaluator.SetAngle(&records[centre], 90.0), E_UNEXPECTED);
  ASSERT_EQ(evaluator.ComputeRegularity(0), S_OK);
  EXPECT_EQ(evaluator.GetInfos()->_RegularitySum, 0.0);  // four quadrangles around a full turn

  // A corner of the grid has one quadrangle and a right angle: regular too.
  const int corner = evaluator.Find(nodes[0]);
  ASSERT_EQ(evaluator.ComputeAngle(&records[corner], angle), S_OK);
  EXPECT_NEAR(angle, 90.0, 1e-9);
}

TEST(QualityEvaluator, TheBoxHoldsEveryElementAndANodeIsRatedByItsWorstTurnedNeighbour)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 3, 2);
  VyrQelStQualityEvaluator evaluator(test.studio);
  VyrMathBox box;
  ASSERT_EQ(evaluator.ComputeBox(box), S_OK);
  EXPECT_TRUE(box.IsEmpty());
  LoadFaces(evaluator, face);
  ASSERT_EQ(evaluator.ComputeBox(box), S_OK);
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  const double expected[6] = {0.0, 3.0, 0.0, 2.0, 0.0, 0.0};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(limits[k], expected[k], 1e-12) << k;

  // The inner node (1, 1) has four squares; one vector a square, against the square's normal.
  ASSERT_EQ(evaluator.ComputeNormals(), 1);
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  const int inner = evaluator.Find(nodes[5]);
  ASSERT_GE(inner, 0);
  ASSERT_EQ(records[inner]._NbElements, 4);
  double up[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const double side = evaluator.ComputeOrientation(&records[inner], up);
  ASSERT_NEAR(std::fabs(side), 1.0, 1e-12);  // the squares are flat, turned one way
  double along[4][3];
  for (auto& vector : along)
    std::copy_n(std::array<double, 3>{0.0, 0.0, side}.data(), 3, vector);
  EXPECT_NEAR(evaluator.ComputeOrientation(&records[inner], along), 1.0, 1e-12);
  along[2][0] = 1.0;
  along[2][2] = 0.0;
  EXPECT_NEAR(evaluator.ComputeOrientation(&records[inner], along), 0.0, 1e-12);
  along[1][2] = -side;
  EXPECT_NEAR(evaluator.ComputeOrientation(&records[inner], along), -1.0, 1e-12);
  EXPECT_EQ(evaluator.ComputeOrientation(nullptr, along), 1.0);
  EXPECT_EQ(evaluator.ComputeOrientation(&records[inner], nullptr), 1.0);

  // Edges by their two nodes: a side of a square is found, a diagonal would come after the 17 sides.
  int index = -1;
  EXPECT_EQ(evaluator.FindOrAdd(nodes[1], nodes[0], index), 0);
  EXPECT_GE(index, 0);
  EXPECT_EQ(evaluator.FindOrAdd(nodes[0], nodes[5], index), 1);
  EXPECT_EQ(index, 17);
}

TEST(NodeAngleEngine, InnerNodesTurnFullyAndBoundaryNodesHalfway)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  VyrQelStEngineNodeAngle engine;
  double angle = 0.0;
  EXPECT_EQ(engine.GetAngle(nodes[4], angle), E_UNEXPECTED);
  EXPECT_EQ(angle, 360.0);
  ASSERT_EQ(engine.Compute(face), S_OK);
  ASSERT_EQ(engine.GetAngle(nodes[4], angle), S_OK);
  EXPECT_NEAR(angle, 360.0, 1e-9);
  ASSERT_EQ(engine.GetAngle(nodes[1], angle), S_OK);
  EXPECT_NEAR(angle, 180.0, 1e-9);
  ASSERT_EQ(engine.GetAngle(nodes[0], angle), S_OK);
  EXPECT_NEAR(angle, 90.0, 1e-9);
  EXPECT_EQ(engine.GetAngle(nullptr, angle), E_INVALIDARG);

  // A partition without nodes computes nothing and leaves the angles of the last one.
  VyrQelExtIStPartition2D* empty = test.AddFacePartition(2);
  EXPECT_EQ(engine.Compute(empty), S_FALSE);
  EXPECT_EQ(engine.Compute(empty), S_OK);
  ASSERT_EQ(engine.GetAngle(nodes[1], angle), S_OK);
  EXPECT_NEAR(angle, 180.0, 1e-9);
}

TEST(MeshAnalysis, APerfectGridIsRegularAndHasNoRotatingQuad)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 3, 3);
  double regularity = -1.0;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshRegularity(test.studio, regularity), S_OK);
  EXPECT_EQ(regularity, 0.0);
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshRegularity(face, regularity, 0), S_OK);
  EXPECT_EQ(regularity, 0.0);
  int irregularity = -1;
  int weight = -1;
  ASSERT_EQ(VyrQelStAnalyzeMesh::ComputeMeshRegularity(nodes[5], irregularity, nullptr, &weight), S_OK);
  EXPECT_EQ(irregularity, 0);
  EXPECT_EQ(VyrQelStAnalyzeMesh::ComputeMeshRegularity(static_cast<VyrQelStNode*>(nullptr), irregularity),
            E_INVALIDARG);

  int counts[4] = {-1, -1, -1, -1};
  ASSERT_EQ(VyrQelStComputeRotatingQuads(test.studio, counts[0], counts[1], counts[2], counts[3]), S_OK);
  for (int count : counts)
    EXPECT_EQ(count, 0);
}

namespace
{
// A criteria set that counts its references and is never freed by them, so that a count that falls
// to 0 is seen instead of freeing the set under its holder.
class CountedCriteriaSet final : public VyrIQelCriteriaSet
{
public:
  std::uint32_t AddRef() override { return ++references; }
  std::uint32_t Release() override
  {
    --references;
    lowest = std::min(lowest, references);
    return references;
  }
  const VyrUnicodeString& GetName() const override { return name; }
  void SetName(const VyrUnicodeString& given) override { name = given; }
  HRESULT Evaluate(VyrQelGeometricalEngine&, VyrQelCriteriaEvaluation&) const override { return S_FALSE; }
  int GetNumberOfCriteria() const override { return 0; }
  VyrIQelCriterion* GetCriterion(int) const override { return nullptr; }
  bool HasCriterion(const char*) const override { return false; }
  bool HasCriterion(const VyrIQelCriterion*) const override { return false; }
  HRESULT SetActivity(const VyrIQelCriterion*, int) override { return E_FAIL; }
  HRESULT GetActivity(const VyrIQelCriterion*, int&) const override { return E_FAIL; }
  HRESULT GetRecords(const VyrIQelCriterion*, int& count, const VyrQelCriterionRecord*& records) const override
  {
    count = 0;
    records = nullptr;
    return E_FAIL;
  }
  HRESULT GetRecord(const VyrIQelCriterion*, const VyrIQelConnectivity*,
                    const VyrQelCriterionRecord*& record) const override
  {
    record = nullptr;
    return E_FAIL;
  }
  HRESULT AddRecord(const VyrIQelCriterion*, const VyrQelCriterionRecord&) override { return E_FAIL; }
  HRESULT SetRecords(const VyrIQelCriterion*, int, const VyrQelCriterionRecord*) override { return E_FAIL; }
  HRESULT AddCriterion(const VyrIQelCriterion*, int) override { return E_FAIL; }
  HRESULT RemoveCriterion(const VyrIQelCriterion*) override { return E_FAIL; }
  void Reset() override {}
  void Dump() const override {}

  std::uint32_t references = 1;
  std::uint32_t lowest = 1;
  VyrUnicodeString name;
};
}  // namespace

// Given the set it already holds, and holds alone, the evaluator takes its new reference before it
// gives up the old one, so the set is never freed on the way.
TEST(QualityEvaluator, GivenTheSetItHoldsAloneTheEvaluatorKeepsIt)
{
  VyrTestStudio test;
  CountedCriteriaSet set;
  {
    VyrQelStQualityEvaluator evaluator(test.studio);
    ASSERT_EQ(evaluator.SetCriteriaSet(&set), S_OK);
    ASSERT_EQ(set.references, 2u);
    set.Release();  // the evaluator's reference is now the only one
    ASSERT_EQ(set.references, 1u);
    set.lowest = 1;
    EXPECT_EQ(evaluator.SetCriteriaSet(evaluator.GetCriteriaSet()), S_OK);
    EXPECT_EQ(set.lowest, 1u);
    EXPECT_EQ(set.references, 1u);
    EXPECT_EQ(evaluator.GetCriteriaSet(), &set);
    set.AddRef();  // ours again, for the evaluator to give its own back
  }
  EXPECT_EQ(set.references, 1u);
}

TEST(QualityEvaluator, WeightingLeavesOutANodeThatTouchesATriangle)
{
  // A node on the plate with a full turn of elements: three quadrangles (one too few), or one
  // quadrangle and four triangles (one too many). Both are irregular by one; weighted, a node
  // among triangles weighs nothing, one among quadrangles alone weighs 1, and so does a node off the
  // surface whatever its elements.
  struct Case
  {
    bool triangles;
    bool onLine;
    double weighted;
  };
  for (const Case& c : {Case{false, false, 1.0}, Case{true, false, 0.0}, Case{true, true, 1.0}})
  {
    SCOPED_TRACE(testing::Message() << c.triangles << c.onLine);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* centre = c.onLine ? VyrTestFlatStudio::NodeOnLine(flat.test.AddLinePartition(7), 50.0, 25.0)
                                    : flat.Node(50.0, 25.0);
    ASSERT_EQ(centre->GetSupportDimension(), c.onLine ? 1 : 2);
    std::vector<VyrQelStNode*> ring;
    for (int k = 0; k < 6; ++k)
    {
      const double a = k * std::acos(-1.0) / 3.0;
      ring.push_back(flat.Node(50.0 + 10.0 * std::cos(a), 25.0 + 10.0 * std::sin(a)));
    }
    flat.Face({centre, ring[0], ring[1], ring[2]});
    if (c.triangles)
      for (int k = 2; k < 6; ++k)
        flat.Face({centre, ring[static_cast<std::size_t>(k)], ring[static_cast<std::size_t>((k + 1) % 6)]});
    else
    {
      flat.Face({centre, ring[2], ring[3], ring[4]});
      flat.Face({centre, ring[4], ring[5], ring[0]});
    }
    VyrQelStQualityEvaluator evaluator(flat.test.studio);
    LoadFaces(evaluator, flat.face);
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
    const int index = evaluator.Find(centre);
    ASSERT_GE(index, 0);
    double angle = 0.0;
    ASSERT_EQ(evaluator.ComputeAngle(&records[index], angle), S_OK);
    EXPECT_NEAR(angle, 360.0, 1e-6);
    ASSERT_EQ(evaluator.SetAngle(&records[index], angle), S_OK);
    ASSERT_EQ(evaluator.ComputeRegularity(0), S_OK);
    EXPECT_EQ(evaluator.GetInfos()->_RegularitySum, 1.0);
    EXPECT_EQ(evaluator.GetInfos()->_Regularity, 1.0);
    ASSERT_EQ(evaluator.ComputeRegularity(1), S_OK);
    EXPECT_EQ(evaluator.GetInfos()->_RegularitySum, c.weighted);
    // The studio's regularity setting turns the weighting on as well.
    flat.test.studio->SetOptimizeRegularity(1);
    ASSERT_EQ(evaluator.ComputeRegularity(0), S_OK);
    EXPECT_EQ(evaluator.GetInfos()->_RegularitySum, c.weighted);
    flat.test.studio->SetOptimizeRegularity(0);
  }
}
