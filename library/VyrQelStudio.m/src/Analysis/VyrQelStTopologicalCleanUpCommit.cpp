// The topological clean-up's judgement of a domain's new mesh and its commit: the mesh is rated,
// exported to the studio in place of the old faces, and the pass over the domains remeshes them one
// by one.
//
// The commit exports the new mesh before it takes the old faces away, and takes the new mesh back
// when a face of it could not be made, so that a failed commit leaves the domain as it was.
#include "VyrFatalError.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelStEdge.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kRemeshBudget = 500000;  // faces times domains
constexpr double kDeviationLimit = 0.2;
constexpr double kLambdaSlack = 1.1;
constexpr int kSmoothingIterations = 4;
constexpr int kExecutedKind = 5;

bool VerboseRemesh()
{
  // The switch object is built on the first call and reused afterwards; its state is asked afresh
  // each time.
  static const VyrSwitch verbose("VyrQelVerboseKWB");
  return verbose.IsOn();
}

bool InStudio(VyrQelStObject* object, VyrIQelStudio* studio)
{
  // A null object, or one that belongs to no partition, counts as outside the studio, so the ends
  // of an evaluator record can be passed without a check.
  VyrIQelStPartition* partition = object ? object->GetPartition() : nullptr;
  return partition && partition->GetStudio() == studio;
}
}  // namespace

// ---- Validation --------------------------------------------------------------------------------

HRESULT VyrQelStTopologicalCleanUp::FillEvaluator(int smoothing)
{
  // Restarts the evaluator and loads the new faces of the work partition. With smoothing on, the
  // studio faces that touch the contour from outside are loaded as well, because moving a boundary
  // node reshapes them too. ValidateDomain calls it before the regularity check and again before
  // the quality check, so each rates a fresh set of elements.
  VYR_TRY(_Evaluator->Init());
  for (VyrQelStObject* face = _WorkPartition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    VYR_TRY(_Evaluator->AddElement(face));
  if (!smoothing)
    return S_OK;
  VyrQelStListOfObjects around(10);
  VyrQelStListOfObjects added(10);
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* node : *_Contour)
  {
    around.Reset();
    node->GetAllElements(around);
    for (VyrQelStObject* element : around)
    {
      // The domain's own old faces are to be replaced and must not be rated. A neighbour along a
      // contour edge is met from both ends of that edge, and the added list keeps it from being
      // loaded twice.
      if (element->GetDimension() != 2 || _Faces->IsIn(element) || added.IsIn(element))
        continue;
      added.Add(element);
      nodes.Reset();
      element->GetComposition(nodes);
      std::vector<VyrQelStNode*> mapped;
      for (VyrQelStNode* elementNode : VyrTyped<VyrQelStNode>(nodes))
      {
        // Contour nodes are swapped for their work copies so that neighbour and new faces meet at
        // the same nodes in the evaluator. A quadrangle with two nodes on the contour is loaded
        // with two copies and two studio nodes, which stand for themselves.
        VyrQelStNode* copy = _WorkStudio->FindStNode(static_cast<void*>(elementNode));
        mapped.push_back(copy ? copy : elementNode);
      }
      _Evaluator->AddElement(element->GetConnectivity(), static_cast<int>(mapped.size()), mapped.data(),
                             element->GetPartition());
    }
  }
  return S_OK;
}

// Judges the new mesh and leaves the verdict in _State: below 2 there is nothing to judge, 2 is a
// mesh awaiting judgement, 3 is rejected and 4 is accepted. A state of 0 first triggers the
// evaluation. A verdict already given is returned unchanged, so the caller must set _State back to
// 0 to have a domain judged again.
int VyrQelStTopologicalCleanUp::ValidateDomain(int checkRegularity, int checkQuality,
                                               const VyrQelStQualityFilter* filter, int smoothing)
{
  if (_State == 0 && EvaluateDomain(1, 1) < 2)
    return _State;
  if (_State < 2)
    return _State;
  if (_State != 2)
    return _State;
  // Rejection is set first, so that every early return below leaves the mesh rejected. Only the
  // quality and smoothing steps can raise the state to 4; passing the regularity check is not
  // enough.
  _State = 3;
  if (!filter || !_WorkStudio || !_Partition || !_Studio || !_WorkPartition || !_Evaluator)
    return _State;
  const int faceCount = _WorkPartition->GetNumberOf(VyrQelStTypeFace);

  // Gives the edges of the new mesh their target size, recomputes lambda and tells whether the
  // sizes are acceptable. It reads the evaluator as it stands, so it has to run after Evaluate.
  const auto sizesAndLambda = [&]() {
    int edges = 0;
    VyrQelStQualityEvaluator::QEEdge* records = _Evaluator->GetQEEdges(edges);
    for (int i = 0; records && i < edges; ++i)
    {
      // The evaluator also holds the studio's elements around the domain: only edges between two
      // work nodes can be edges of the work partition.
      VyrQelStObject* ends[2] = {records[i]._Nodes[0], records[i]._Nodes[1]};
      if (InStudio(ends[0], _WorkStudio) && InStudio(ends[1], _WorkStudio) &&
          VyrQelStEdge::Find(2, ends, _WorkPartition))
        _Evaluator->SetSize(&records[i], _Studio->GetMeshSize());
    }
    _Evaluator->ComputeLambda();
    const VyrQelStQEInfo* infos = _Evaluator->GetInfos();
    // Both limits must be passed for a refusal. With _Lambda at 0.3 the second limit is 0.33: a
    // deviation of 0.32 is accepted and 0.35 is refused. With _Lambda at 0.1 the first limit
    // decides, and 0.15 is accepted although it is above 0.11.
    return !(infos && infos->_SizeDeviation > kDeviationLimit && infos->_SizeDeviation > kLambdaSlack * _Lambda);
  };

  if (checkRegularity)
  {
    if (FAILED(FillEvaluator(smoothing)) || FAILED(_Evaluator->Evaluate()))
      return _State;
    const VyrQelStQEInfo* infos = _Evaluator->GetInfos();
    if (!infos)
      return _State;
    // The filter selects meshes with too many bad elements, so a mesh that is not selected is a
    // good one. The same reading holds for the two later calls.
    if (!VyrQelStQualityEvaluator::IsSelected(faceCount, infos->_Elements, filter))
    {
      int count = 0;
      VyrQelStQualityEvaluator::QENode* records = _Evaluator->GetQENodes(count);
      for (int i = 0; records && i < count; ++i)
      {
        VyrQelStNode* node = records[i]._Node;
        bool contourCopy = false;
        // A contour node is known to the evaluator by its work copy, hence the search through
        // FindStNode. Such nodes keep the angle -1, as does a record without a node; the others
        // get a computed angle.
        for (VyrQelStObject* contourNode : *_Contour)
          contourCopy = contourCopy || _WorkStudio->FindStNode(static_cast<void*>(contourNode)) == node;
        double angle = -1.0;
        if (node && !contourCopy)
          _Evaluator->ComputeAngle(&records[i], angle);
        _Evaluator->SetAngle(&records[i], angle);
      }
      _Evaluator->ComputeRegularity(0);
      // The new mesh must not be more irregular than the sum held for the domain. Equal sums go on
      // to the next check.
      if (_IrregularitySum < _Evaluator->GetInfos()->_RegularitySum)
        return _State;
    }
  }

  if (checkQuality)
  {
    if (FAILED(FillEvaluator(smoothing)) || FAILED(_Evaluator->Evaluate()))
      return _State;
    const VyrQelStQEInfo* infos = _Evaluator->GetInfos();
    if (!infos)
      return _State;
    if (!VyrQelStQualityEvaluator::IsSelected(faceCount, infos->_Elements, filter))
    {
      _State = 4;
      if (sizesAndLambda())
        return _State;
      // Sizes that stray too far are rejected, but smoothing, when allowed, may still bring them
      // back: it is tried below as for a mesh with bad elements.
      _State = 3;
    }
  }

  if (smoothing)
  {
    VyrQelStListOfObjects candidates(10);
    for (VyrQelStObject* node = _WorkPartition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      candidates.Add(node);
    // Boundary nodes are not all in the work partition, so they are added to its nodes before
    // points are handed out.
    candidates.Add(*_NewBoundary);
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = _Evaluator->GetQENodes(count);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(candidates))
    {
      // A node on a corner of its line gets no point: sliding it along the line would cut the corner
      // off.
      if (node->IsFrozen() || !node->GetPosition() || VyrQelStSitsOnACornerOfItsLine(node))
        continue;
      const int index = _Evaluator->Find(node);
      VyrIQelStPartition* own = node->GetPartition();
      auto* origin = own ? static_cast<VyrIQelStPartition*>(own->GetExported()) : nullptr;
      // The node's work partition leads back to the studio partition it stands for, and that one
      // decides whether the node may slide. A node on a partition of dimension 0 stays put, as
      // does a node the evaluator does not know.
      if (index < 0 || !records || !origin || origin->GetDimension() <= 0 || !origin->IsSmoothable() ||
          origin->IsFrozen())
        continue;
      _Evaluator->SetPoint(&records[index], node->GetPosition());
    }
    _Evaluator->Smooth(filter, kSmoothingIterations);
    // Tells ExportSolution to copy the moved points onto the work nodes before it exports them.
    _Smoothed = 1;
    _Evaluator->Evaluate();
    const VyrQelStQEInfo* infos = _Evaluator->GetInfos();
    // The element count is judged again after smoothing, and then the sizes; a mesh must pass both
    // to end in state 4.
    if (!infos || VyrQelStQualityEvaluator::IsSelected(faceCount, infos->_Elements, filter))
      return _State;
    _State = 4;
    if (!sizesAndLambda())
      _State = 3;
  }
  return _State;
}

// ---- Execution ---------------------------------------------------------------------------------

HRESULT VyrQelStTopologicalCleanUp::ExportSolution(VyrQelStStack* stack)
{
  // The work objects that stand for studio objects already; the others are new.
  std::vector<VyrQelStObject*> created;
  // The list must be taken before the export, which gives the new objects counterparts too;
  // afterwards they could not be told from the objects that had one from the start.
  for (VyrIQelStPartition* partition = _WorkStudio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (int type : {VyrQelStTypeNode, VyrQelStTypeEdge, VyrQelStTypeFace})
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
        if (!object->GetExported())
          created.push_back(object);

  if (_Smoothed)
  {
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = _Evaluator->GetQENodes(count);
    VyrQelStListOfObjects moved(10);
    for (VyrQelStObject* node = _WorkPartition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      moved.Add(node);
    moved.Add(*_NewBoundary);
    // Smoothed positions live in the evaluator's records until here. They are written to the work
    // nodes before the export, and only for nodes that really moved.
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(moved))
    {
      const int index = _Evaluator->Find(node);
      if (node->IsFrozen() || !node->GetPosition() || index < 0 || !records || !records[index]._Moved ||
          !records[index]._Point)
        continue;
      node->SetPosition(records[index]._Point);
    }
  }

  // The new mesh first, beside the old one.
  const HRESULT exported = _WorkStudio->Export(1);
  bool complete = SUCCEEDED(exported);
  // A successful return code is not enough: each new face must also have its counterpart in the
  // studio.
  for (VyrQelStObject* face = _WorkPartition->GetFirst(VyrQelStTypeFace); complete && face; face = face->GetNext())
    complete = face->GetExported() != nullptr;
  if (!complete)
  {
    // Take back what the export made, sons first, so that the old faces stay as they were.
    std::vector<VyrQelStObject*> made;
    for (VyrQelStObject* object : created)
      if (auto* counterpart = static_cast<VyrQelStObject*>(object->GetExported()))
      {
        made.push_back(counterpart);
        // Clearing the link makes the work object count as new again, and leaves it no pointer to
        // an object about to be removed.
        object->SetExported(nullptr);
      }
    // Faces, then edges, then nodes: an edge can be free of sons only once the faces on it are
    // gone, and a node only once its edges are.
    std::stable_sort(made.begin(), made.end(),
                     [](const VyrQelStObject* a, const VyrQelStObject* b) { return a->GetDimension() > b->GetDimension(); });
    // An object that still has sons is in use elsewhere and stays. The stack drops its entry
    // before the object goes, so it never holds a removed one.
    for (VyrQelStObject* object : made)
      if (object->GetNbOfSons() == 0)
      {
        if (stack)
          stack->Remove(object);
        VyrQelStObject::Remove(object);
      }
    return E_FAIL;
  }

  // Then the old faces go, with their fathers that no new face uses.
  VyrQelStListOfObjects kept(10);
  // A work face may stand for a studio face that already existed, so the kept list protects such
  // faces from the removal below.
  for (VyrQelStObject* face = _WorkPartition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    kept.Add(static_cast<VyrQelStObject*>(face->GetExported()));
  VyrQelStListOfObjects fathers(10);
  // The fathers are collected while the faces still exist, since a removed face can no longer be
  // asked for them.
  for (VyrQelStObject* face : *_Faces)
    if (!kept.IsIn(face))
      face->GetAllFathers(fathers);
  // An edge between two old faces is gathered from both and must be removed only once.
  fathers.RemoveDuplicates();
  for (VyrQelStObject* face : *_Faces)
  {
    if (kept.IsIn(face))
      continue;
    if (stack)
      stack->Remove(face);
    VyrQelStObject::Remove(face);
  }
  fathers.SortByDimension();
  for (int i = fathers.GetNumberOf() - 1; i >= 0; --i)
  {
    // A father with sons left is still used by a new face or by a neighbour outside the domain.
    // Edges have to go before their nodes, or the nodes would still count them as sons and stay
    // behind.
    VyrQelStObject* father = fathers[i];
    if (father->GetNbOfSons() != 0)
      continue;
    if (stack)
      stack->Remove(father);
    VyrQelStObject::Remove(father);
  }
  return S_OK;
}

// Commits the current domain and reports it to the debugger if there is one. S_FALSE means that
// there was no evaluated mesh to commit. The check for state 4 is left to the caller, as
// RemeshDomains does.
HRESULT VyrQelStTopologicalCleanUp::ExecuteDomain(VyrQelStStack* stack)
{
  if (_State < 2)
    return S_FALSE;
  if (!_WorkStudio || !_WorkPartition)
    return E_FAIL;
  VYR_TRY(ExportSolution(stack));
  if (_Partition->GetMeshState() != VyrQelStMeshMeshed && _Partition->GetNumberOfFathers() != 0)
    VyrFatalErrorSimple("VyrQelStTopologicalCleanUp", __FILE__, __LINE__);

  VyrQelDebugger* debugger = _Studio->GetDebugger();
  if (!debugger)
    return S_OK;
  VyrQelDebugEvent record;
  debugger->Poll(record);
  if (record.BoxRequest)
  {
    record.Box1.SetToEmpty();
    // The box of the new mesh is built only on request, by adding the low and high corners of each
    // face's box.
    for (VyrQelStObject* face = _WorkPartition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      double low[3];
      double high[3];
      face->GetBox(low, high);
      record.Box1.AddInside(low);
      record.Box1.AddInside(high);
    }
  }
  record.Kind = kExecutedKind;
  record.Name = "CleanUp";
  record.Tag = _Partition->GetTag();
  debugger->Notify(record);
  // The second poll picks up a stop asked for in answer to the notification. E_FAIL then ends the
  // caller's pass, while the mesh committed above stays.
  debugger->Poll(record);
  return record.StopRequest ? E_FAIL : S_OK;
}

// ---- Remeshing pass ----------------------------------------------------------------------------

HRESULT VyrQelStTopologicalCleanUp::RemeshDomains(VyrIQelStPartition* partition, int& attempted, int& executed,
                                                  const VyrQelStQualityFilter* filter, int smoothing, int weighting,
                                                  int checkTriangles, int checkContour)
{
  // Works through a local clean-up object, so the caller's own domains are not touched. The
  // attempted counter counts methods that gave a mesh, not domains: one domain can add two to it,
  // but at most one to executed.
  attempted = executed = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return S_OK;
  VyrQelStTopologicalCleanUp local(studio);
  VYR_TRY(local.InitWorkStudio());
  local._Weighting = weighting;
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  VYR_TRY(local.DetectDomains(partition, count, records, nullptr, nullptr, 0));
  if (count == 0)
    return S_OK;
  // The product is formed in long long so that it cannot overflow an int. With 1000 faces, 500
  // domains are still taken on and 501 make the pass return S_FALSE with nothing changed.
  if (static_cast<long long>(partition->GetNumberOf(VyrQelStTypeFace)) * count > kRemeshBudget)
    return S_FALSE;

  // The loop runs over a copy, so it does not depend on _Domains staying the same during the calls
  // below.
  const std::vector<VyrQelStCleanUpDomain*> domains(local._Domains);
  for (VyrQelStCleanUpDomain* record : domains)
  {
    local.SetCurrentDomain(record);
    for (int method : {MapFree, Automatic})
    {
      local._Method = method;
      // Without this reset the verdict on the first method would be returned for the second one.
      local._State = 0;
      const int evaluated = local.EvaluateDomain(checkTriangles, checkContour);
      if (evaluated >= 2)
        ++attempted;
      if (evaluated < 2 || local.ValidateDomain(1, 1, filter, smoothing) != 4)
        continue;
      const HRESULT done = local.ExecuteDomain(nullptr);
      ++executed;
      // The record still lists the old faces, which the commit takes away, so it is emptied once
      // the domain is done.
      ClearDomainRecord(record);
      if (VerboseRemesh())
      {
        const char* line = "*** Meshing method used: VyrQelStMesherTypeAuto (default when out of scope).\n";
        if (method == Mapped)
          line = "*** Meshing method used: VyrQelStMesherTypeMap.\n";
        else if (method == MapFree)
          line = "*** Meshing method used: VyrQelStMesherTypeMapFree.\n";
        else if (method == Automatic)
          line = "*** Meshing method used: VyrQelStMesherTypeAuto.\n";
        VyrQelTraceServices::_Print->TraPut(line);
      }
      if (FAILED(done))
        return VYR_FAIL("the domain that passed its checks is not remeshed");
      // The first method that passes settles the domain; Automatic is tried only when MapFree gave
      // no accepted mesh.
      break;
    }
  }
  return S_OK;
}
