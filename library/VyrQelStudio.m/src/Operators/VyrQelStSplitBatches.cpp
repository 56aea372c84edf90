// The quad-splitting batches of the studio optimisation: bad quadrangles of a partition, of a
// studio (a first-in first-out queue bounded by an attempt budget) and of a given list of faces.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplit.h"
#include "VyrQelStStack.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <memory>

namespace
{
// A lower _Worst is a better face here, and the comparison is strict: 0.49 keeps a quad of a
// quad-only partition whole, while 0.5 lets it go on to the split.
constexpr double kNoSimplexWorst = 0.5;    // a quad of a quad-only partition better than this stays
constexpr double kProjectionFactor = 5.0;  // of the studio's geometric tolerance
constexpr double kBudgetPerEdge = 1.5;
constexpr int kExecutedKind = 5;

// Fathers of a face are its edges, so four of them make a quadrangle; null answers false, which
// spares callers a separate test.
bool IsQuad(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 4; }

// Null infos skip the loop and count as no flag.
bool AnyThirdFlag(const VyrQelStQEInfo* infos)
{
  for (int i = 0; infos && i < infos->_NbElements; ++i)
    if (infos->_Elements[i]._Third)
      return true;
  return false;
}

// Whether a partition takes part in the studio form.
bool TakesPart(VyrIQelStPartition* partition, unsigned char invalidQuads)
{
  // Asking for invalid quads waives only the last test, the one on topology; partitions already
  // optimised or reserved for simplices stay out either way.
  return partition && partition->GetDimension() >= 2 && !partition->IsOptimized() && !partition->IsSimplexOnly() &&
         (invalidQuads || partition->IsTopoOpimizable());
}
}  // namespace

// Tries one quad through filters that go from cheap to costly, and returns S_OK whenever a filter
// keeps it whole. A caller therefore learns what happened from attempted and executed, not from
// the result, which fails only on bad arguments or a broken step.
HRESULT VyrQelStSplit::SplitQuad(VyrQelStSplit* split, VyrQelStFace* face, int& attempted, int& executed,
                                 const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack,
                                 unsigned char invalidQuads)
{
  attempted = 0;
  executed = 0;
  if (!split || !face)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = face->GetPartition();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return VYR_FAIL("the quadrangle to split lies in no studio");

  split->SetObject(face);
  if (split->TopologicalStatus() < VyrQelStOpTopologicallyValid)
    return S_OK;
  // A nonzero answer ends the work here: the quad stays.
  if (split->IsValidForSplit(filter, 0, invalidQuads))
    return S_OK;
  if (partition->IsNoSimplex() && !invalidQuads && split->_ShapeEvaluator)
  {
    // An evaluation that fails also keeps the quad, whereas SplitOneOfPartition goes on with the
    // split in that case.
    if (FAILED(split->_ShapeEvaluator->Evaluate()) || split->_ShapeEvaluator->GetInfos()->_Worst < kNoSimplexWorst)
      return S_OK;
  }
  // Counted before the geometrical check, so a quad refused by geometry still uses up the budget
  // of the studio form, while one stopped by the filters above costs nothing.
  attempted = 1;
  if (split->GeometricalStatus(1, 1, 1, filter, smoothing) < VyrQelStOpValid)
    return S_OK;
  if (invalidQuads)
  {
    if (!split->_Infos._InvalidQuad)
      return S_OK;
  }
  else
  {
    if (!split->_Evaluator)
      return VYR_FAIL("the split of the quadrangle has no quality evaluator");
    // The two triangles are the first records of every simulation. After a smoothing the evaluator
    // holds the chosen diagonal, smoothed, and must keep it for the execution.
    VyrQelStQualityEvaluator* evaluator = split->_Evaluator.get();
    if (!split->_Infos._NodesMoved &&
        (FAILED(split->LoadSimulate(evaluator, split->_Infos._Diagonal, 0)) || FAILED(evaluator->Evaluate())))
      return VYR_FAIL("the split of the quadrangle could not be simulated");
    const VyrQelStQEInfo* infos = evaluator->GetInfos();
    if (!infos || infos->_NbElements < 2)
      return VYR_FAIL("the simulated split did not give two triangles");
    // One acceptable triangle is enough: the split is dropped only when both are bad, so a bad and
    // a good one still go to Execute.
    if (infos->_Elements[0]._Bad && infos->_Elements[1]._Bad)
      return S_OK;
  }

  int count = 0;
  VYR_TRY(split->Execute(count, stack));
  executed = count;

  if (split->_Infos._NodesMoved && split->_Evaluator)
  {
    VyrQelStQualityEvaluator* evaluator = split->_Evaluator.get();
    int nbRecords = 0;
    VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(nbRecords);
    // For a geometric tolerance of 0.01 the projection works with 0.05.
    const double tolerance = kProjectionFactor * studio->GetGeometricTolerance();
    for (VyrQelStNode* node : split->_Infos._Nodes)
    {
      // A frozen node is given a null position on purpose, so that the test below skips it
      // together with nodes that have none, were not moved or already lie projected.
      VyrQelPointOnSupport* position = node->IsFrozen() ? nullptr : node->GetPosition();
      const int index = evaluator->Find(node);
      if (!position || index < 0 || !records || !records[index]._Moved || position->IsProjectedOnSupport())
        continue;
      // The projection works on a clone, so when it fails the node keeps the smoothed position it
      // already has.
      std::unique_ptr<VyrQelPointOnSupport> projected(position->Clone());
      if (SUCCEEDED(projected->ProjectOnGeometry(tolerance, nullptr)))
        node->SetPosition(projected.get());
    }
  }
  return S_OK;
}

HRESULT VyrQelStSplit::SplitQuads(VyrIQelStPartition* partition, int& attempted, int& executed,
                                  const VyrQelStQualityFilter* filter, int smoothing, unsigned char force)
{
  // Both counters are cleared before the arguments are checked, so they can be read after any
  // return.
  attempted = 0;
  executed = 0;
  if (!partition || !filter)
    return E_INVALIDARG;
  // Points and lines hold no faces; S_FALSE reports that nothing was done without being a failure.
  if (partition->GetDimension() < 2)
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");

  VyrQelStSplit split(studio, VyrQelStOperatorModeOptimization);
  VyrQelStObject* object = partition->GetFirst(VyrQelStTypeFace);
  while (object)
  {
    // The successor is read first because the split may remove this face, and its link with it.
    VyrQelStObject* next = object->GetNext();
    if (!IsQuad(object))
    {
      object = next;
      continue;
    }
    VyrQelStFace* quad = static_cast<VyrQelStFace*>(object);
    object = next;
    // Forcing reaches frozen quads too. The flag remembers that the freeze was lifted here, so
    // that it can be put back afterwards.
    const bool unfrozen = force && quad->IsFrozen();
    if (unfrozen)
      quad->UnFreeze();
    const HRESULT result = split.SplitOneOfPartition(quad, partition, filter, smoothing, force, attempted, executed);
    if (unfrozen)
    {
      // The freeze passes to the two triangles when the split took place, and returns to the quad
      // when it did not. This is done before the result is tested, so a failure does not skip it.
      if (split._Infos._NewTriangles[0] && split._Infos._NewTriangles[1])
      {
        split._Infos._NewTriangles[0]->Freeze(0);
        split._Infos._NewTriangles[1]->Freeze(0);
      }
      else if (!split._Infos._NewTriangles[0] && !split._Infos._NewTriangles[1])
      {
        quad->Freeze(0);
      }
    }
    if (FAILED(result))
      return result;
  }
  return S_OK;
}

HRESULT VyrQelStSplit::SplitOneOfPartition(VyrQelStFace* quad, VyrIQelStPartition* partition,
                                           const VyrQelStQualityFilter* filter, int smoothing, unsigned char force,
                                           int& attempted, int& executed)
{
  SetObject(quad);
  if (TopologicalStatus() < VyrQelStOpTopologicallyValid)
    return S_OK;
  // Counts each quad whose topology allows a split, even if the quality rules below then keep it;
  // SplitQuad counts later.
  ++attempted;
  if (!force)
  {
    if (IsValidForSplit(filter, 1, 0))
      return S_OK;
    if (partition->IsNoSimplex() && _ShapeEvaluator && SUCCEEDED(_ShapeEvaluator->Evaluate()))
    {
      const VyrQelStQEInfo* infos = _ShapeEvaluator->GetInfos();
      // With a worst value of 0.3 the quad stays if no element has its _Third flag set, and goes
      // on if one has.
      if (infos->_Worst < kNoSimplexWorst && !AnyThirdFlag(infos))
        return S_OK;
    }
  }
  else if (partition->IsNoSimplex() && _ShapeEvaluator && SUCCEEDED(LoadInitial(_ShapeEvaluator.get(), 0)) &&
           SUCCEEDED(_ShapeEvaluator->Evaluate()))
  {
    // Forced: the quad is judged alone by the same rule.
    const VyrQelStQEInfo* infos = _ShapeEvaluator->GetInfos();
    if (infos->_Worst < kNoSimplexWorst && !AnyThirdFlag(infos))
      return S_OK;
  }

  if (GeometricalStatus(0, 1, 1, filter, smoothing) < VyrQelStOpValid)
  {
    // A bad quad is split all the same, along its first free diagonal.
    VyrQelStListOfObjects nodes(4);
    if (FAILED(quad->GetComposition(nodes)) || nodes.GetNumberOf() != 4)
      return S_OK;
    bool found = false;
    // Two tries cover both diagonals: nodes 0 and 2 share one, nodes 1 and 3 the other, so
    // starting from node 2 or 3 would repeat a choice.
    for (int k = 0; k < 2 && !found; ++k)
    {
      SetObject(quad);
      SetSpliter(static_cast<VyrQelStNode*>(nodes[k]));
      found = TopologicalStatus() >= VyrQelStOpTopologicallyValid;
    }
    if (!found)
      return S_OK;
  }
  int count = 0;
  const HRESULT result = Execute(count, nullptr);
  // Added before the result is tested, so what Execute reported is counted even on failure.
  executed += count;
  return FAILED(result) ? result : S_OK;
}

HRESULT VyrQelStSplit::SplitQuads(VyrIQelStudio* studio, int& attempted, int& executed,
                                  const VyrQelStQualityFilter* filter, int smoothing, unsigned char invalidQuads)
{
  attempted = 0;
  executed = 0;
  if (!studio || !filter)
    return E_INVALIDARG;
  VyrQelStStack* created = nullptr;
  if (FAILED(studio->CreateStack(created)) || !created)
    return VYR_FAIL("the studio does not create a stack");
  // Takes ownership at once, so that each return below frees the stack.
  std::unique_ptr<VyrQelStStack> stack(created);

  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (!TakesPart(partition, invalidQuads))
      continue;
    // Pushing at the top and popping at the bottom gives first-in first-out order: the quads found
    // here come before whatever is pushed later.
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      if (IsQuad(face))
        stack->PushTop(face);
  }

  VyrQelStSplit split(studio, VyrQelStOperatorModeOptimization);
  // Taken once from the edge count before the first split and truncated: 101 edges give 151
  // attempts. Edges added by the splits do not raise it, which bounds the loop even if the queue
  // keeps growing.
  const int budget = static_cast<int>(kBudgetPerEdge * studio->GetNumberOf(VyrQelStTypeEdge));
  while (VyrQelStObject* popped = stack->PopBottom())
  {
    // Checked again at the pop, because the queue also goes to Execute and the mesh changes
    // between push and pop.
    if (!IsQuad(popped) || !TakesPart(popped->GetPartition(), invalidQuads))
      continue;
    VyrQelStFace* quad = static_cast<VyrQelStFace*>(popped);
    const bool unfrozen = invalidQuads && quad->IsFrozen();
    if (unfrozen)
      quad->UnFreeze();
    int tried = 0;
    int done = 0;
    const HRESULT result = SplitQuad(&split, quad, tried, done, filter, smoothing, stack.get(), invalidQuads);
    // Only a quad that was not split gets its freeze back; unlike in the partition form, the new
    // triangles are not frozen here.
    if (unfrozen && !split._Infos._NewTriangles[0] && !split._Infos._NewTriangles[1])
      quad->Freeze(0);
    attempted += tried;
    executed += done;
    if (FAILED(result))
      return result;
    // The test is strict and follows the count, so a budget of 151 stops the loop after attempt
    // 152. Running out is no error: the end of the batch is still reported below.
    if (attempted > budget)
      break;
  }
  // Freed before the debugger is called, as the queue is no longer needed.
  stack.reset();

  VyrQelDebugger* debugger = studio->GetDebugger();
  if (!debugger)
    return S_OK;
  VyrQelDebugEvent record;
  debugger->Poll(record);
  record.Kind = kExecutedKind;
  record.Name = "Optim_Split_Bads";
  debugger->Notify(record);
  debugger->Poll(record);
  // The answer polled after the notification becomes the studio's exit request, and S_FALSE then
  // tells the caller to stop although the splits are done.
  studio->ExitRequested(record.StopRequest ? 1 : 0);
  return studio->IsExitRequested() ? S_FALSE : S_OK;
}

HRESULT VyrQelStSplit::SplitQuads(VyrIQelStudio* studio, VyrQelStListOfObjects& faces,
                                  VyrIQelCriteriaSet* criteriaSet)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStSplit split(studio, VyrQelStOperatorModeOptimization);
  if (criteriaSet)
  {
    // The same criteria judge both the quad before the split and the triangles after it, which
    // makes the two worst values below comparable.
    VYR_TRY(split.SetCriteriaSet(criteriaSet));
    VYR_TRY(split.SetCriteriaSetForShape(criteriaSet));
  }
  int tested = 0;
  int executed = 0;
  for (VyrQelStObject* object : faces)
  {
    if (!object || object->GetDimension() != 2)
      continue;
    VyrQelStFace* face = static_cast<VyrQelStFace*>(object);
    split.SetObject(face);
    if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      continue;
    ++tested;
    // No filter and no smoothing are given here; the decision is left to the comparison of worst
    // values that follows.
    if (split.GeometricalStatus(0, 1, 1, nullptr, 0) != VyrQelStOpValid)
      continue;
    if (!split._ShapeEvaluator || !split._Evaluator || FAILED(split.LoadInitial(split._ShapeEvaluator.get(), 0)) ||
        FAILED(split._ShapeEvaluator->Evaluate()))
      continue;
    const double worstBefore = split._ShapeEvaluator->GetInfos()->_Worst;
    split._LoadedDiagonal = split._LoadedWithNeighbours = -1;
    if (FAILED(split.LoadSimulate(split._Evaluator.get(), split._Infos._Diagonal, 0)) ||
        FAILED(split._Evaluator->Evaluate()))
      continue;
    // A tie is split: going from 0.6 to 0.6 executes, going from 0.6 to 0.61 leaves the face
    // alone.
    if (split._Evaluator->GetInfos()->_Worst > worstBefore)
      continue;
    int count = 0;
    // A failed execution ends the whole batch, while the failed evaluations above only skip their
    // face. Splits already made remain.
    VYR_TRY(split.Execute(count, nullptr));
    executed += count;
  }
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("Split testes: %d Split executes: %d\n", tested, executed);
  return S_OK;
}
