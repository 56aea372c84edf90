// The merge operator and its batches.
#include "VyrQelStMerge.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStOperatorDebugHook.h"
#include "VyrQelStOperatorPasses.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <vector>

namespace
{
const char* const kClassName = "VyrQelStMerge";

// Maps a node count to the connectivity of the merged face: 3 gives a triangle, 4 a quadrangle,
// and every other count null. Callers test for null before they load or create anything.
VyrIQelConnectivity* ConnectivityFor(int nbNodes)
{
  if (nbNodes == 3)
    return VyrQelConnectivityServices::GetConnectivity("TR3");
  if (nbNodes == 4)
    return VyrQelConnectivityServices::GetConnectivity("QD4");
  return nullptr;
}

// The edges of a face are its fathers in this model, so their number tells a triangle (3) from a
// quadrangle (4). A null face counts as 0 and fits neither.
int NumberOfEdges(const VyrQelStObject* face) { return face ? face->GetNbOfFathers() : 0; }

VyrQelStNode* NodeAt(const VyrQelStListOfObjects& nodes, int i)
{
  return static_cast<VyrQelStNode*>(nodes[i]);
}

// Compares pointers, not coordinates, and returns -1 when the node is absent. Callers must test
// for that before using the result in modulo arithmetic.
int PositionOf(const VyrQelStListOfObjects& nodes, const VyrQelStObject* node)
{
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    if (nodes[i] == node)
      return i;
  return -1;
}
}  // namespace

// One operator serves many candidates: SetObject picks an edge or a node, TopologicalStatus
// derives the nodes of the merged face, GeometricalStatus judges that face in the evaluator, and
// Execute changes the mesh. Without a studio no evaluator is made here, and GeometricalStatus then
// stops at geometrically invalid.
VyrQelStMerge::VyrQelStMerge(VyrIQelStudio* studio, VyrQelStOperatorMode mode)
    : _FaceNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _Neighbours(std::make_unique<VyrQelStListOfObjects>(10)),
      _Faces(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio),
      _Mode(mode)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  if (_Studio)
    _Infos._Evaluator = new VyrQelStQualityEvaluator(_Studio);
}

VyrQelStMerge::~VyrQelStMerge()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  // The evaluator is held by a raw owning pointer, so it is freed here and in SetCriteriaSet.
  // Deleting null is harmless when none was made.
  delete _Infos._Evaluator;
}

// Selects the edge between two triangles as the object to remove. A null edge returns early and
// leaves the former selection and its status in place.
void VyrQelStMerge::SetObject(VyrQelStEdge* edge)
{
  if (!edge)
    return;
  _Infos._Object = edge;
  _Edge = edge;
  _Node = nullptr;
  VyrQelStFace* faces[2] = {nullptr, nullptr};
  int count = 0;
  // Only an edge with exactly two faces can vanish, and in optimization mode a frozen edge is left
  // alone. Otherwise count stays 0, the face list ends up empty, and TopologicalStatus answers
  // invalid.
  if (edge->GetNbOfSons() == 2 && !(_Mode == VyrQelStOperatorModeOptimization && edge->IsFrozen()))
  {
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    faces[0] = static_cast<VyrQelStFace*>(sons[0]);
    faces[1] = static_cast<VyrQelStFace*>(sons[1]);
    count = 2;
  }
  SetFaces(count, faces);
}

// Selects a node to remove together with the edges that meet there. _Infos._Object is set to null
// here, so only _Node tells that a node is selected.
void VyrQelStMerge::SetObject(VyrQelStNode* node)
{
  if (!node)
    return;
  _Node = node;
  _Edge = nullptr;
  _Infos._Object = nullptr;
  VyrQelStFace* faces[2] = {nullptr, nullptr};
  int count = 0;
  if (!(_Mode == VyrQelStOperatorModeOptimization && node->IsFrozen()))
  {
    // _FaceNodes serves as scratch space for the faces linked to the node. TopologicalStatus later
    // resets the same list and fills it with nodes, so its content must not be relied on between
    // calls.
    _FaceNodes->Reset();
    node->GetLinkedFaces(*_FaceNodes, nullptr);
    // With three or more faces around the node, removing it would leave a hole that one triangle
    // or quadrangle made from two faces cannot fill.
    if (_FaceNodes->GetNumberOf() == 2)
    {
      faces[0] = static_cast<VyrQelStFace*>((*_FaceNodes)[0]);
      faces[1] = static_cast<VyrQelStFace*>((*_FaceNodes)[1]);
      count = 2;
    }
  }
  SetFaces(count, faces);
}

// Clears what was computed for the previous object and sorts the new faces by shape. Returning the
// status to not computed forces a fresh topological check, and clearing _NewElement lets Execute
// run again. A quadrangle and a triangle, for example, give _NbQuads 1 and _NbTrias 1.
void VyrQelStMerge::SetFaces(int count, VyrQelStFace* const* faces)
{
  _Infos._Status = VyrQelStOpNotComputed;
  _Infos._NewElement = nullptr;
  _Infos._Smoothed = 0;
  _NbQuads = 0;
  _NbTrias = 0;
  _NbNodes = 0;
  for (VyrQelStNode*& node : _NewNodes)
    node = nullptr;
  _Trias[0] = _Trias[1] = nullptr;
  _Quads[0] = _Quads[1] = nullptr;
  _Faces->Reset();
  for (int i = 0; i < count; ++i)
  {
    VyrQelStFace* face = faces[i];
    if (!face)
      continue;
    _Faces->Add(face);
    const int edges = NumberOfEdges(face);
    // A face with another number of edges is kept in _Faces but enters neither array. The counts
    // then fail the tests in TopologicalStatus, which refuses the merge.
    if (edges == 3 && _NbTrias < 2)
      _Trias[_NbTrias++] = face;
    else if (edges == 4 && _NbQuads < 2)
      _Quads[_NbQuads++] = face;
  }
}

HRESULT VyrQelStMerge::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet)
{
  // The evaluator's records go with it, and Execute reads smoothed positions from those records.
  // The criteria set is therefore to be chosen before GeometricalStatus, not between it and
  // Execute.
  delete _Infos._Evaluator;
  _Infos._Evaluator = new VyrQelStQualityEvaluator(_Studio);
  // A null set takes back the studio's set that the new evaluator starts with: it stays without one.
  _Infos._Evaluator->SetCriteriaSet(criteriaSet);
  return S_OK;
}

// Decides whether the selection can be merged and, if so, fills _NewNodes in the order in which
// they go round the merged face. The result is cached in _Infos._Status until SetFaces resets it,
// so repeated calls cost nothing.
VyrQelStMerge::OpStatus VyrQelStMerge::TopologicalStatus()
{
  if (_Infos._Status != VyrQelStOpNotComputed)
    return _Infos._Status;
  // The status is set to invalid first, so that each early return below leaves the right answer
  // behind. It becomes valid only at the end.
  _Infos._Status = VyrQelStOpTopologicallyInvalid;
  if (_Faces->GetNumberOf() == 0)
    return _Infos._Status;

  // The merged face is created in the partition of the first face, so all the faces must belong to
  // it. A merge across two partitions would move surface from one to the other.
  _Partition = (*_Faces)[0]->GetPartition();
  for (VyrQelStObject* face : *_Faces)
  {
    if (_Mode == VyrQelStOperatorModeOptimization && face->IsFrozen())
      return _Infos._Status;
    if (!face->IsExported() || face->GetPartition() != _Partition)
      return _Infos._Status;
  }

  if (_Edge)
  {
    // The edge must lie on a support of dimension 2 or more and separate exactly two triangles. An
    // edge on a curve has a support of dimension 1 and is refused, which keeps the curve's mesh
    // whole.
    if (_Edge->GetSupportDimension() < 2 || _NbTrias != 2 || _NbQuads != 0)
      return _Infos._Status;
    VyrQelStListOfObjects second(10);
    _FaceNodes->Reset();
    if (FAILED(_Trias[0]->GetComposition(*_FaceNodes)) || FAILED(_Trias[1]->GetComposition(second)))
      return _Infos._Status;
    if (_FaceNodes->GetNumberOf() != 3 || second.GetNumberOf() != 3)
      return _Infos._Status;
    int places[2] = {-1, -1};
    if (!_Trias[0]->GetCommonEdge(_Trias[1], places) || places[0] < 0 || places[1] < 0)
      return _Infos._Status;
    // Edge i of a triangle joins its nodes i and i+1. With triangles A B C and B A D sharing edge
    // 0 of both, the lines below take B, C and A from the first and D from the second. The
    // quadrangle B C A D goes round the pair without crossing the removed edge A B.
    const int e1 = places[0];
    const int e2 = places[1];
    _NewNodes[0] = NodeAt(*_FaceNodes, (e1 + 1) % 3);
    _NewNodes[1] = NodeAt(*_FaceNodes, (e1 + 2) % 3);
    _NewNodes[2] = NodeAt(*_FaceNodes, e1);
    _NewNodes[3] = NodeAt(second, (e2 + 2) % 3);
    _NbNodes = 4;
  }
  else if (_Node)
  {
    if (_Node->GetSupportDimension() < 2)
      return _Infos._Status;
    // Two faces around one node can merge in two ways: two quadrangles give a quadrangle, and a
    // quadrangle with a triangle gives a triangle. Two triangles would leave only two corners.
    const bool twoQuads = _NbQuads == 2 && _NbTrias == 0;
    const bool quadAndTria = _NbQuads == 1 && _NbTrias == 1;
    if (!twoQuads && !quadAndTria)
      return _Infos._Status;
    _FaceNodes->Reset();
    if (FAILED(_Quads[0]->GetComposition(*_FaceNodes)) || _FaceNodes->GetNumberOf() != 4)
      return _Infos._Status;
    const int i = PositionOf(*_FaceNodes, _Node);
    if (i < 0)
      return _Infos._Status;
    // Walks round the first quadrangle from the node after the removed one. For N A B C with N at
    // position 0 this takes A, B and C, which is already the whole result when the other face is
    // the triangle N C A.
    for (int k = 0; k < 3; ++k)
      _NewNodes[k] = NodeAt(*_FaceNodes, (i + 1 + k) % 4);
    _NbNodes = 3;
    if (twoQuads)
    {
      VyrQelStListOfObjects second(10);
      if (FAILED(_Quads[1]->GetComposition(second)) || second.GetNumberOf() != 4)
        return _Infos._Status;
      const int j = PositionOf(second, _Node);
      if (j < 0)
        return _Infos._Status;
      // The fourth corner is the one opposite the removed node in the second quadrangle. For N C D
      // A with N at position 0 it is D, and the merged face becomes A B C D.
      _NewNodes[3] = NodeAt(second, (j + 2) % 4);
      _NbNodes = 4;
    }
  }
  else
  {
    return _Infos._Status;
  }
  _Infos._Status = VyrQelStOpTopologicallyValid;
  return _Infos._Status;
}

// Adds the elements that touch the future face without belonging to the merge. LoadInitial and
// LoadSimulate both use it, so the states before and after are measured with the same
// surroundings. It relies on _NewNodes, so TopologicalStatus must have succeeded before.
HRESULT VyrQelStMerge::AddNeighbours(VyrQelStQualityEvaluator& evaluator)
{
  _Neighbours->Reset();
  VyrQelStListOfObjects around(10);
  for (int k = 0; k < _NbNodes; ++k)
  {
    around.Reset();
    _NewNodes[k]->GetAllElements(around);
    // An element that shares an edge with the merged face is met at both of its nodes. The second
    // test keeps it from being loaded, and so counted, twice.
    for (VyrQelStObject* element : around)
      if (!_Faces->IsIn(element) && !_Neighbours->IsIn(element))
        _Neighbours->Add(element);
  }
  for (VyrQelStObject* element : *_Neighbours)
  {
    const HRESULT added = evaluator.AddElement(element);
    if (FAILED(added))
      return added;
  }
  return S_OK;
}

// Loads the evaluator with the mesh as it stands: the present faces and, on request, their
// neighbours. Init comes first because the evaluator still holds the elements of the last check.
HRESULT VyrQelStMerge::LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  evaluator->Init();
  for (VyrQelStObject* face : *_Faces)
    VYR_TRY(evaluator->AddElement(face));
  return withNeighbours ? AddNeighbours(*evaluator) : S_OK;
}

// Loads the state after the merge. The merged face is described by its connectivity and node list
// alone, so no mesh object is created and the present faces are simply not loaded.
HRESULT VyrQelStMerge::LoadSimulate(VyrQelStQualityEvaluator* evaluator, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  VyrIQelConnectivity* connectivity = ConnectivityFor(_NbNodes);
  if (!connectivity)
    return VYR_FAIL("no connectivity has the merged face's number of nodes");
  evaluator->Init();
  VYR_TRY(evaluator->AddElement(connectivity, _NbNodes, _NewNodes, _Partition));
  return withNeighbours ? AddNeighbours(*evaluator) : S_OK;
}

namespace
{
// Every node of the new element takes its computed angle as target; the regularity sum follows.
HRESULT SimulatedRegularitySum(VyrQelStQualityEvaluator& evaluator, VyrQelStNode* const* nodes, int nbNodes,
                               double* angles, int weighted, double& sum)
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
  for (int k = 0; k < nbNodes; ++k)
  {
    // Records are stored in the evaluator's own order, so each node has to be looked up and its
    // position in the array is not k.
    const int index = evaluator.Find(nodes[k]);
    if (index < 0)
      return VYR_FAIL("the evaluator holds no record of a node of the merge");
    double angle = 0.0;
    VYR_TRY(evaluator.ComputeAngle(&records[index], angle));
    angles[k] = angle;
    VYR_TRY(evaluator.SetAngle(&records[index], angle));
  }
  // Must follow the loop: the regularity depends on the target angles, and all the nodes of the
  // merge need theirs set first.
  VYR_TRY(evaluator.ComputeRegularity(weighted));
  const VyrQelStQEInfo* infos = evaluator.GetInfos();
  if (!infos)
    return VYR_FAIL("the regularity of the merge gave no quality");
  sum = infos->_RegularitySum;
  return S_OK;
}
}  // namespace

// Runs up to three checks, each switched on by its flag: orientation, regularity against the
// present mesh, then quality with smoothing as a second chance. The first refusal ends the method.
// Each check loads the evaluator anew, because the one before may have left other elements in it.
VyrQelStMerge::OpStatus VyrQelStMerge::GeometricalStatus(unsigned char regularity, unsigned char orientation,
                                                         unsigned char quality,
                                                         const VyrQelStQualityFilter* filter, int smoothing)
{
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return _Infos._Status;
  // Stays geometrically invalid through every early return below, evaluator failures included.
  // Only the last line turns it to valid.
  _Infos._Status = VyrQelStOpGeometricallyInvalid;
  VyrQelStQualityEvaluator* evaluator = _Infos._Evaluator;
  if (!evaluator)
    return _Infos._Status;
  VyrIQelConnectivity* connectivity = ConnectivityFor(_NbNodes);
  if (!connectivity)
    return _Infos._Status;

  if (orientation)
  {
    evaluator->Init();
    if (FAILED(evaluator->AddElement(connectivity, _NbNodes, _NewNodes, _Partition)))
      return _Infos._Status;
    int oriented = 0;
    double worst = -1.0;
    if (FAILED(evaluator->ComputeOrientation(oriented, worst, 1)) || !oriented)
      return _Infos._Status;
  }

  if (regularity)
  {
    // The weighted form is used as soon as the studio's regularity option reaches 1.
    // SortCandidates applies the same rule, so its order agrees with this check.
    const int weighted = _Studio && _Studio->GetOptimizeRegularity() >= 1 ? 1 : 0;
    double initial = 0.0;
    double simulated = 0.0;
    // Both sums are taken over the same nodes and neighbours, which makes them comparable. The
    // second call overwrites _Angles, so the angles left there are those of the simulated merge.
    if (FAILED(LoadInitial(evaluator, 1)) ||
        FAILED(SimulatedRegularitySum(*evaluator, _NewNodes, _NbNodes, _Angles, weighted, initial)))
      return _Infos._Status;
    if (FAILED(LoadSimulate(evaluator, 1)) ||
        FAILED(SimulatedRegularitySum(*evaluator, _NewNodes, _NbNodes, _Angles, weighted, simulated)))
      return _Infos._Status;
    // A lower sum is better. Going from 6 to 4 gives a gain of 2 and passes, going from 4 to 6
    // gives -2 and is refused, and an unchanged sum passes. The gain is stored even when the merge
    // is refused.
    _Infos._RegularityGain = initial - simulated;
    if (simulated > initial)
      return _Infos._Status;
  }

  if (quality)
  {
    // The new face is evaluated without its neighbours, so a poor element nearby cannot cause the
    // refusal at this stage.
    evaluator->Init();
    if (FAILED(evaluator->AddElement(connectivity, _NbNodes, _NewNodes, _Partition)) ||
        FAILED(evaluator->Evaluate()))
      return _Infos._Status;
    const VyrQelStQEInfo* infos = evaluator->GetInfos();
    // A quadrangle flat, concave or folded at a corner is refused as the filter's choice would be,
    // whatever the filter: the batches that merge with a lenient filter (the coarse mesh of the quad
    // split) would otherwise turn two sound triangles into a quadrangle that has no shape.
    const auto worstSelected = [&]() {
      // A negative index means that no worst element was found, so there is nothing to refuse.
      if (infos->_WorstIndex < 0)
        return false;
      const VyrQelStQEElement& worst = infos->_Elements[infos->_WorstIndex];
      return worst._Quality >= VyrQelCriteriaEvaluation::kFoldedQuality ||
             VyrQelStQualityEvaluator::IsSelected(&worst, filter);
    };
    if (worstSelected())
    {
      // Without smoothing a selected face ends the check. With it, the neighbours are loaded too,
      // since moving a corner of the new face also changes the shape of the elements around it.
      if (!smoothing || FAILED(LoadSimulate(evaluator, smoothing)))
        return _Infos._Status;
      int count = 0;
      VyrQelStQualityEvaluator::QENode* records = evaluator->GetQENodes(count);
      for (int k = 0; k < _NbNodes; ++k)
      {
        // A node on a corner of its line gets no point: sliding it along the line would cut the
        // corner off.
        if (_NewNodes[k]->IsFrozen() || VyrQelStSitsOnACornerOfItsLine(_NewNodes[k]))
          continue;
        const int index = evaluator->Find(_NewNodes[k]);
        if (index >= 0)
          evaluator->SetPoint(&records[index], _NewNodes[k]->GetPosition());
      }
      evaluator->Smooth(filter, 4);
      evaluator->Evaluate();
      // Tells Execute that the evaluator holds new positions to copy to the nodes. The mesh nodes
      // are given those positions only there. The test that follows covers the neighbours as well,
      // as they are now loaded.
      _Infos._Smoothed = 1;
      if (worstSelected())
        return _Infos._Status;
    }
  }
  _Infos._Status = VyrQelStOpValid;
  return _Infos._Status;
}

// Replaces the selected edge or node and its faces by one new face. It asks for topological
// validity only, so a caller that cares about shape must check GeometricalStatus itself. S_FALSE
// means that nothing was changed, and count is 1 once the face has been created.
HRESULT VyrQelStMerge::Execute(int& count, VyrQelStStack* stack)
{
  count = 0;
  // A second call for the same selection does nothing, as the selected object is already gone.
  if (_Infos._NewElement)
    return S_FALSE;
  if (_Infos._Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Infos._Status < VyrQelStOpTopologicallyValid)
    return S_FALSE;
  if (!_Partition)
    return E_UNEXPECTED;
  // Looked up before anything is removed, so that an unsupported number of nodes fails with the
  // mesh still intact.
  VyrIQelConnectivity* connectivity = ConnectivityFor(_NbNodes);
  if (!connectivity)
    return VYR_FAIL("no connectivity has the merged face's number of nodes");

  // The caller's stack may still list the objects about to go. They are taken out while they
  // exist, otherwise the stack would keep pointers to removed objects.
  if (stack)
  {
    if (_Edge)
    {
      short n = 0;
      VyrQelStObject** sons = _Edge->GetSons(n);
      for (int i = n - 1; i >= 0; --i)
        stack->Remove(sons[i]);
      stack->Remove(_Edge);
    }
    else if (_Node)
    {
      VyrQelStListOfObjects sons(10);
      _Node->GetAllSons(sons);
      stack->Remove(&sons);
      stack->Remove(_Node);
    }
  }

  // Removing the edge or node takes the faces built on it along, so the old faces are not removed
  // one by one. The nodes in _NewNodes are not touched.
  VyrQelStObject* removed = _Edge ? static_cast<VyrQelStObject*>(_Edge) : static_cast<VyrQelStObject*>(_Node);
  VyrQelStObject::Remove(removed);
  // The selected object no longer exists, so every pointer to it is dropped at once. The next
  // merge has to start with SetObject.
  _Edge = nullptr;
  _Node = nullptr;
  _Infos._Object = nullptr;

  if (_Infos._Smoothed && _Infos._Evaluator)
  {
    int nbRecords = 0;
    VyrQelStQualityEvaluator::QENode* records = _Infos._Evaluator->GetQENodes(nbRecords);
    for (int k = 0; k < _NbNodes; ++k)
    {
      if (_NewNodes[k]->IsFrozen())
        continue;
      const int index = _Infos._Evaluator->Find(_NewNodes[k]);
      // A position is applied only if the smoothing moved the record and committed a point for it.
      // Other nodes stay where they are.
      if (index >= 0 && records[index]._Moved && records[index]._Committed)
        _NewNodes[k]->SetPosition(records[index]._Committed);
    }
  }

  VyrQelStObject* element = nullptr;
  VYR_TRY(_Partition->CreateObject(connectivity, _NbNodes, _NewNodes, element, 1));
  _Infos._NewElement = element;
  count = 1;
  if (!_Studio)
    return E_UNEXPECTED;  // the change is made; only the studio's debugger cannot be told
  return VyrQelStNotifyDebugger(_Studio, _Partition, "Merge");
}

// Filters as well as sorts: candidates that are null, neither node nor edge, or not topologically
// mergeable are dropped, even when no order is asked for. The list is rewritten in place, and the
// operator is left set on the last candidate tried, so callers must call SetObject again.
HRESULT VyrQelStMerge::SortCandidates(VyrQelStListOfObjects& candidates, VyrQelStSortCriterion criterion)
{
  const int total = candidates.GetNumberOf();
  if (total == 0)
    return E_INVALIDARG;
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(total));
  VyrQelStListOfObjects kept(10);
  const int weighted = _Studio && _Studio->GetOptimizeRegularity() >= 1 ? 1 : 0;
  for (VyrQelStObject* candidate : candidates)
  {
    if (!candidate)
      continue;
    const int dimension = candidate->GetDimension();
    if (dimension == 0)
      SetObject(static_cast<VyrQelStNode*>(candidate));
    else if (dimension == 1)
      SetObject(static_cast<VyrQelStEdge*>(candidate));
    else
      continue;
    if (TopologicalStatus() < VyrQelStOpTopologicallyValid)
      continue;

    double value = 0.0;
    VyrQelStQualityEvaluator* evaluator = _Infos._Evaluator;
    VyrIQelConnectivity* connectivity = ConnectivityFor(_NbNodes);
    // Each real criterion needs an evaluator and a connectivity, whereas VyrQelStSortNone measures
    // nothing and needs neither.
    if (criterion != VyrQelStSortNone && (!evaluator || !connectivity))
      continue;
    if (criterion == VyrQelStSortOrientation)
    {
      evaluator->Init();
      int oriented = 0;
      double worst = -1.0;
      if (SUCCEEDED(evaluator->AddElement(connectivity, _NbNodes, _NewNodes, _Partition)))
        evaluator->ComputeOrientation(oriented, worst, 1);
      // If the element cannot be loaded, the value stays at its starting -1 and the candidate is
      // kept. The other two criteria drop a candidate they cannot measure.
      value = worst;
    }
    else if (criterion == VyrQelStSortRegularity)
    {
      // The key is the regularity sum after the merge, neighbours included, not the gain over the
      // present mesh.
      if (FAILED(LoadSimulate(evaluator, 1)) ||
          FAILED(SimulatedRegularitySum(*evaluator, _NewNodes, _NbNodes, _Angles, weighted, value)))
        continue;
    }
    else if (criterion == VyrQelStSortQuality)
    {
      evaluator->Init();
      if (FAILED(evaluator->AddElement(connectivity, _NbNodes, _NewNodes, _Partition)) ||
          FAILED(evaluator->Evaluate()))
        continue;
      value = evaluator->GetInfos()->_Worst;
    }
    // The candidate and its value are added together, so entry i of values always belongs to entry
    // i of kept, as Sort needs.
    kept.Add(candidate);
    values.push_back(value);
  }
  candidates.Reset();
  candidates.Add(kept);
  if (candidates.GetNumberOf() >= 2 && criterion != VyrQelStSortNone)
    return candidates.Sort(candidates.GetNumberOf(), values.data());
  return S_OK;
}

// Tries one edge with an operator supplied by the caller, so that a batch need not build one per
// edge. attempted is 1 when the topology allows the merge, and executed is 1 when it was also
// made.
HRESULT VyrQelStMerge::MergeTrias(VyrQelStEdge* edge, VyrQelStMerge* merge, int& attempted, int& executed,
                                  const VyrQelStQualityFilter* filter, int smoothing, unsigned char unfreeze,
                                  VyrQelStStack* stack, unsigned char regularity)
{
  attempted = 0;
  executed = 0;
  if (!edge || !merge)
    return E_INVALIDARG;

  VyrQelStObject* sons[2] = {nullptr, nullptr};
  int wasFrozen[2] = {0, 0};
  // The faces are thawed before the operator sees them, because in optimization mode
  // TopologicalStatus refuses frozen faces. Their state is noted for the end, and the edge itself
  // is not thawed.
  if (unfreeze && edge->GetNbOfSons() == 2)
  {
    short n = 0;
    VyrQelStObject** all = edge->GetSons(n);
    for (int i = 0; i < 2; ++i)
    {
      sons[i] = all[i];
      wasFrozen[i] = sons[i]->IsFrozen();
      if (wasFrozen[i])
        sons[i]->UnFreeze();
    }
  }

  merge->SetObject(edge);
  if (merge->TopologicalStatus() >= VyrQelStOpTopologicallyValid)
  {
    ++attempted;
    if (merge->GeometricalStatus(regularity, 1, 1, filter, smoothing) == VyrQelStOpValid)
    {
      int count = 0;
      VYR_TRY(merge->Execute(count, stack));
      executed += count;
    }
  }

  // If either triangle was frozen, the new face inherits the state. The old faces are gone by
  // then, so the sons are used only when no merge was made, and only those frozen before are
  // frozen again.
  if (wasFrozen[0] || wasFrozen[1])
  {
    if (VyrQelStObject* element = merge->GetInfos()._NewElement)
      element->Freeze(0);
    else
      for (int i = 0; i < 2; ++i)
        if (wasFrozen[i])
          sons[i]->Freeze(0);
  }
  return S_OK;
}

HRESULT VyrQelStMerge::MergeTrias(VyrIQelStPartition* partition, int& attempted, int& executed,
                                  const VyrQelStQualityFilter* filter, int smoothing, unsigned char unfreeze,
                                  VyrQelStStack* stack, unsigned char regularity)
{
  attempted = 0;
  executed = 0;
  VyrIQelStudio* studio = nullptr;
  // No studio means that there is nothing to work on, and the result code then says whether that
  // is an error or simply nothing to do.
  const HRESULT ready = VyrQelStOperatorPasses::StudioToOptimize(partition, studio);
  if (!studio)
    return ready;

  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  VyrQelStListOfObjects candidates(10);
  VYR_TRY(partition->GetComposition(VyrQelStTypeEdge, candidates));
  if (candidates.GetNumberOf() == 0)
    return S_OK;
  // With regularity the candidates are put in order by their simulated sum. Without it the call
  // only weeds out the edges that cannot be merged, leaving the others in their order.
  if (regularity)
  {
    VYR_TRY(merge.SortCandidates(candidates, VyrQelStSortRegularity));
  }
  else
  {
    VYR_TRY(merge.SortCandidates(candidates, VyrQelStSortNone));
  }

  for (VyrQelStEdge* candidate : VyrTyped<VyrQelStEdge>(candidates))
  {
    // A merge removes only its own edge (with its two faces), so the later candidates stay valid.
    int tried = 0;
    int done = 0;
    VYR_TRY(MergeTrias(candidate, &merge, tried, done, filter, smoothing, unfreeze, stack, regularity));
    attempted += tried;
    executed += done;
  }
  return S_OK;
}

// Runs the batch above with the filters that ByLevel derives from the level, with smoothing
// switched on and regularity taken from the studio. A level of -1 is refused.
HRESULT VyrQelStMerge::MergeTrias(VyrIQelStPartition* partition, int& attempted, int& executed, int level,
                                  unsigned char unfreeze, VyrQelStStack* stack)
{
  attempted = 0;
  executed = 0;
  if (!partition || level == -1)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  const unsigned char regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  return VyrQelStOperatorPasses::ByLevel(
      level, attempted, executed, [&](const VyrQelStQualityFilter* filter, int& tried, int& done) {
        return MergeTrias(partition, tried, done, filter, 1, unfreeze, stack, regularity);
      });
}

// Goes through the partition's nodes and removes those with only two faces around them. Topology
// alone decides here: no geometrical check is made and no position is smoothed.
HRESULT VyrQelStMerge::MergeQuads(VyrIQelStPartition* partition, int& attempted, int& executed)
{
  attempted = 0;
  executed = 0;
  VyrIQelStudio* studio = nullptr;
  const HRESULT ready = VyrQelStOperatorPasses::StudioToOptimize(partition, studio);
  if (!studio)
    return ready;

  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode);
  while (node)
  {
    // Read before the merge, since Execute removes the node and its link to the next one with it.
    VyrQelStObject* next = node->GetNext();
    merge.SetObject(static_cast<VyrQelStNode*>(node));
    if (merge.TopologicalStatus() >= VyrQelStOpTopologicallyValid)
    {
      ++attempted;
      int count = 0;
      VYR_TRY(merge.Execute(count, nullptr));
      executed += count;
    }
    node = next;
  }
  return S_OK;
}
