// The condensation operator: the collapse of one node onto another.
#include "VyrQelStCondensation.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStLineCornerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStOperatorDebugHook.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

namespace
{
const char* const kClassName = "VyrQelStCondensation";
// With 5 edges the collapse leaves 4 and is allowed; with 4 it would leave 3, and
// TopologicalStatus refuses it.
constexpr int kSmallestClosedCurve = 5;  // edges a closed curve needs so that 4 remain
constexpr double kLargestRelativeSag = 0.45;  // sag over chord length of a bent boundary edge

void TraceInvalidFace()
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelStCondensation::TopologicalStatus Invalid face to condense!!! \n");
}

// Fathers are the lower-dimensional objects that bound this one. No father at all, or the same
// father repeated, as in A, A, counts as closed; A, B counts as open.
bool IsClosedCurve(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  if (n == 0)
    return true;
  for (unsigned int i = 1; i < n; ++i)
    if (fathers[i] != fathers[0])
      return false;
  return true;
}

// Sons are the higher-dimensional objects built on this one, so for two edges this asks whether
// they bound a common face.
bool ShareASon(const VyrQelStObject* first, const VyrQelStObject* second)
{
  short n = 0;
  VyrQelStObject** sons = first->GetSons(n);
  for (int i = 0; i < n; ++i)
    if (second->IsASon(sons[i]))
      return true;
  return false;
}

// The other end of an edge.
VyrQelStNode* OtherEnd(const VyrQelStObject* edge, const VyrQelStObject* node)
{
  // The node passed in must be one of the ends: when it isn't the first end, the first end is
  // returned without a further check. Null means the edge doesn't have exactly two nodes.
  short n = 0;
  VyrQelStObject** ends = edge->GetFathers(n);
  if (n != 2)
    return nullptr;
  return static_cast<VyrQelStNode*>(ends[0] == node ? ends[1] : ends[0]);
}

// The edge joining two nodes in any partition.
VyrQelStEdge* EdgeBetween(VyrQelStNode* first, VyrQelStNode* second)
{
  // The null last argument puts no partition restriction on the search.
  VyrQelStObject* nodes[2] = {first, second};
  return VyrQelStEdge::Find(2, nodes, nullptr);
}
}  // namespace

VyrQelStCondensation::VyrQelStCondensation(VyrIQelStudio* studio, VyrQelStOperatorMode mode)
    : _ToBeDeleted(std::make_unique<VyrQelStListOfObjects>(10)),
      _ElementNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _RemovedElements(std::make_unique<VyrQelStListOfObjects>(10)),
      _KeptElements(std::make_unique<VyrQelStListOfObjects>(10)),
      _CommonFaces(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio),
      _Mode(mode)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // The array is indexed by the number of nodes of a face, so a record's count selects its
  // connectivity directly. Only 3 and 4 are filled, which is why faces of other sizes are refused
  // before any load.
  _Connectivities[3] = VyrQelConnectivityServices::GetConnectivity("TR3");
  _Connectivities[4] = VyrQelConnectivityServices::GetConnectivity("QD4");
  _InitialEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _SimulatedEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
}

VyrQelStCondensation::~VyrQelStCondensation() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// Starts a new trial and drops what was cached for the previous pair: status, smoothing flag,
// records and deletion list. The other methods work from these caches, so changing the nodes
// without this reset would mix two collapses.
void VyrQelStCondensation::SetNodes(VyrQelStNode* removed, VyrQelStNode* kept)
{
  _GivenRemoved = removed;
  _GivenKept = kept;
  _Removed = removed;
  _Kept = kept;
  _Edge = nullptr;
  _Status = VyrQelStOpNotComputed;
  _NbChanged = 0;
  _Smoothed = 0;
  _NbRecords = 0;
  _ToBeDeleted->Reset();
  _ToBeDeletedComputed = 0;
}

// Both evaluators are rebuilt and given the same criteria, because GeometricalStatus compares
// their figures directly.
HRESULT VyrQelStCondensation::SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet)
{
  _InitialEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _SimulatedEvaluator = std::make_unique<VyrQelStQualityEvaluator>(_Studio);
  _InitialEvaluator->SetCriteriaSet(criteriaSet);
  _SimulatedEvaluator->SetCriteriaSet(criteriaSet);
  return S_OK;
}

// The smoothing of a trial moves the kept node unless it is frozen or stands on a corner of its line.
bool VyrQelStCondensation::KeptNodeMayMove() const
{
  return _Kept && !_Kept->IsFrozen() && !VyrQelStSitsOnACornerOfItsLine(_Kept);
}

VyrQelStCondensation::OpStatus VyrQelStCondensation::TopologicalStatus()
{
  if (_Status != VyrQelStOpNotComputed)
    return _Status;
  // The pessimistic status is stored first, so each early return below leaves the pair refused.
  // The answer is cached, and a second call returns it without redoing the tests until SetNodes is
  // called.
  _Status = VyrQelStOpTopologicallyInvalid;
  if (!_Removed || !_Kept)
    return _Status;
  const bool optimisation = _Mode == VyrQelStOperatorModeOptimization;
  if (optimisation && _Removed->IsFrozen())
    return _Status;
  // A loop of the outline without vertices has its corners on its line: the optimisation must not
  // cut them off by taking such a node away along the line.
  if (optimisation && VyrQelStSitsOnACornerOfItsLine(_Removed))
    return _Status;
  const int removedDimension = _Removed->GetSupportDimension();
  // A node may only collapse onto one of equal or lower support dimension. An inner node (2) can
  // go onto a curve node (1), but a curve node taken onto an inner one gives 1 < 2 and is refused,
  // as the boundary would lose its point.
  if (removedDimension < _Kept->GetSupportDimension() || _Removed->IsExternal())
    return _Status;

  _Edge = EdgeBetween(_Removed, _Kept);
  if (_Edge)
  {
    VyrIQelStPartition* partition = _Edge->GetPartition();
    if (!partition || (optimisation && _Edge->IsFrozen()))
      return _Status;
    if (partition->GetDimension() == 1 && IsClosedCurve(partition) &&
        partition->GetNumberOf(VyrQelStTypeEdge) < kSmallestClosedCurve)
      return _Status;
    // Two boundary nodes (1) joined by an edge running through the inside (2) give 2 > 1 and are
    // refused: the collapse would pinch the surface together instead of shortening its boundary.
    if (_Edge->GetSupportDimension() > removedDimension)
      return _Status;
  }
  else if (removedDimension < 2)
  {
    // Without a joining edge only a node of support dimension 2 or more may go, for example across
    // the diagonal of a quadrangle. A curve node may only slide along an existing edge.
    return _Status;
  }

  // One record per face around the removed node, with the face it becomes.
  _KeptElements->Reset();
  _RemovedElements->Reset();
  _Kept->GetLinkedFaces(*_KeptElements, nullptr);
  _Removed->GetLinkedFaces(*_RemovedElements, nullptr);
  _NbChanged = 0;
  _NbRecords = 0;
  // Sized for all the faces at once, while _NbRecords counts only the records that were completed.
  // The loops over records elsewhere stop at _NbRecords, not at the size of the vector.
  _Records.assign(static_cast<std::size_t>(_RemovedElements->GetNumberOf()), ElementRecord());
  for (VyrQelStObject* face : *_RemovedElements)
  {
    ElementRecord& record = _Records[_NbRecords];
    record._Partition = face->GetPartition();
    // A partition holding a single face is refused whatever that face would become, so the
    // collapse can't empty it.
    if (!record._Partition || record._Partition->GetNumberOf(VyrQelStTypeFace) == 1)
      return _Status;
    _ElementNodes->Reset();
    if (FAILED(face->GetComposition(*_ElementNodes)))
      return _Status;
    const int count = _ElementNodes->GetNumberOf();
    if (count < 3 || count > 4)
      return _Status;
    record._InitialCount = count;
    record._Frozen = face->IsFrozen();
    for (int i = 0; i < count; ++i)
    {
      record._InitialNodes[i] = static_cast<VyrQelStNode*>((*_ElementNodes)[i]);
      // Positions are stored from 1, so that 0 can mean the node isn't in the face.
      if (record._InitialNodes[i] == _Removed)
        record._RemovedPosition = static_cast<std::int16_t>(i + 1);
      if (record._InitialNodes[i] == _Kept)
        record._KeptPosition = static_cast<std::int16_t>(i + 1);
    }
    record._HasEdge = _Edge && face->IsAFather(_Edge) ? 1 : 0;
    if (!record._RemovedPosition)
    {
      TraceInvalidFace();
      return _Status;
    }
    if (record._HasEdge)
    {
      // A quadrangle on the edge becomes a triangle by dropping the removed node. With nodes R, K,
      // A, B the result is K, A, B: the order is kept, and with it the direction of the face.
      if (count == 4)
      {
        int k = 0;
        for (int i = 0; i < count; ++i)
          if (record._InitialNodes[i] != _Removed)
            record._SimulatedNodes[k++] = record._InitialNodes[i];
        record._SimulatedCount = 3;
        ++_NbChanged;
      }
      else
      {
        // A triangle on the edge flattens to two nodes. Any count below 3 marks a face that
        // disappears: the loads skip it and Execute doesn't rebuild it.
        record._SimulatedCount = 2;
      }
    }
    else if (!record._KeptPosition)
    {
      // The face touches only the removed node, so it keeps its size and the kept node takes the
      // same place in the list. R, A, B becomes K, A, B.
      for (int i = 0; i < count; ++i)
        record._SimulatedNodes[i] = record._InitialNodes[i] == _Removed ? _Kept : record._InitialNodes[i];
      record._SimulatedCount = count;
      ++_NbChanged;
    }
    else
    {
      // The face holds both nodes but not an edge between them, as with opposite corners of a
      // quadrangle. It would fold onto itself, so it disappears.
      record._SimulatedCount = 0;
    }
    for (int i = 0; i < record._SimulatedCount && record._SimulatedCount >= 3; ++i)
      if (record._SimulatedNodes[i] == _Removed)
      {
        TraceInvalidFace();
        return _Status;
      }
    ++_NbRecords;
  }

  // Edges that would become one.
  short nbEdges = 0;
  // For a neighbour X, the edge R-X lands on K-X if that one exists. The tests below decide
  // whether the two may be merged.
  VyrQelStObject** edges = _Removed->GetSons(nbEdges);
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrQelStObject* moving = edges[i];
    if (moving == _Edge)
      continue;
    VyrQelStNode* other = OtherEnd(moving, _Removed);
    VyrQelStEdge* existing = other ? EdgeBetween(other, _Kept) : nullptr;
    if (!existing)
      continue;
    // In optimisation the two edges must bound a common face that lies between them; otherwise the
    // merge would glue together separate parts of the mesh.
    if (optimisation && (moving->GetNbOfSons() == 0 || !ShareASon(moving, existing)))
      return _Status;
    VyrIQelStPartition* movingPartition = moving->GetPartition();
    VyrIQelStPartition* existingPartition = existing->GetPartition();
    if (!movingPartition || !existingPartition)
      return _Status;
    const int d1 = movingPartition->GetDimension();
    const int d2 = existingPartition->GetDimension();
    // Edges of equal dimension merge only inside one partition. Two edges on different curves, or
    // in different surfaces, can't become one without losing a piece of the geometry.
    if (d1 == d2 && movingPartition != existingPartition)
      return _Status;
    // With unequal dimensions, the partition of lower dimension must bound the other one. A curve
    // edge (1) may absorb an inner edge (2) only if that surface is a son of the curve.
    if (d1 < d2 && !movingPartition->IsASon(existingPartition))
      return _Status;
    if (d1 > d2 && !existingPartition->IsASon(movingPartition))
      return _Status;
  }

  _CommonFaces->Reset();
  _Kept->GetCommonFaces(_Removed, *_CommonFaces, static_cast<const VyrIQelStPartition*>(nullptr));
  // Two or more faces shared by the nodes are accepted only when there are exactly two and both
  // carry the joining edge. A shared face off the edge would mean the nodes also meet elsewhere,
  // and the collapse would fold the mesh there.
  if (optimisation && _CommonFaces->GetNumberOf() >= 2)
  {
    if (!_Edge || _CommonFaces->GetNumberOf() != 2)
      return _Status;
    for (VyrQelStObject* face : *_CommonFaces)
      if (!face->IsAFather(_Edge))
        return _Status;
  }
  _Status = VyrQelStOpTopologicallyValid;
  return _Status;
}

// Fills the evaluator with the faces around the removed node as they are now. Needs the records
// made by TopologicalStatus.
HRESULT VyrQelStCondensation::LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  evaluator->Init();
  for (int r = 0; r < _NbRecords; ++r)
  {
    const ElementRecord& record = _Records[r];
    if (record._InitialCount < 3)
      continue;
    VYR_TRY(evaluator->AddElement(_Connectivities[record._InitialCount], record._InitialCount,
                                  record._InitialNodes, record._Partition));
  }
  if (withNeighbours)
    for (VyrQelStObject* face : *_KeptElements)
      if (!_RemovedElements->IsIn(face))
        VYR_TRY(evaluator->AddElement(face));
  return S_OK;
}

// Fills the evaluator with the same region as LoadInitial, but as it would be after the collapse.
// Nothing in the mesh changes; the simulated node lists stand in for the future faces.
HRESULT VyrQelStCondensation::LoadSimulate(VyrQelStQualityEvaluator* evaluator, int withNeighbours)
{
  if (!evaluator)
    return E_INVALIDARG;
  evaluator->Init();
  for (int r = 0; r < _NbRecords; ++r)
  {
    const ElementRecord& record = _Records[r];
    if (record._SimulatedCount < 3)
      continue;
    VYR_TRY(evaluator->AddElement(_Connectivities[record._SimulatedCount], record._SimulatedCount,
                                  record._SimulatedNodes, record._Partition));
  }
  if (withNeighbours)
    for (VyrQelStObject* face : *_KeptElements)
      if (!_RemovedElements->IsIn(face))
        VYR_TRY(evaluator->AddElement(face));
  return S_OK;
}

namespace
{
// Each node gets its angle computed and stored before the regularity is summed over the loaded
// faces. The sum is written only if all the steps succeed.
HRESULT RegularitySum(VyrQelStQualityEvaluator& evaluator, int weighted, double& sum)
{
  int count = 0;
  VyrQelStQualityEvaluator::QENode* nodes = evaluator.GetQENodes(count);
  for (int i = 0; i < count; ++i)
  {
    double angle = 0.0;
    VYR_TRY(evaluator.ComputeAngle(&nodes[i], angle));
    VYR_TRY(evaluator.SetAngle(&nodes[i], angle));
  }
  VYR_TRY(evaluator.ComputeRegularity(weighted));
  sum = evaluator.GetInfos()->_RegularitySum;
  return S_OK;
}
}  // namespace

VyrQelStCondensation::OpStatus VyrQelStCondensation::GeometricalStatus(int regularity, int orientation,
                                                                       int quality,
                                                                       const VyrQelStQualityFilter* filter,
                                                                       int smoothing)
{
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Status < VyrQelStOpTopologicallyValid)
    return _Status;
  // As in TopologicalStatus, the refusal is stored first, so a failed computation counts as a
  // refused collapse.
  _Status = VyrQelStOpGeometricallyInvalid;
  if (!_InitialEvaluator || !_SimulatedEvaluator)
    return _Status;

  if (orientation)
  {
    if (_NbRecords == 0)
      return _Status;
    // When no face survives in a changed form there is nothing to orient, and the test passes.
    if (_NbChanged > 0)
    {
      int oriented = 0;
      double worst = -1.0;
      if (FAILED(LoadSimulate(_SimulatedEvaluator.get(), 0)) ||
          FAILED(_SimulatedEvaluator->ComputeOrientation(oriented, worst, 0)) || !oriented)
        return _Status;
    }
  }

  // Both sums stay at 0 when regularity isn't asked for or no face changes, so the final
  // comparison 0 > 0 lets the collapse through.
  double initialSum = 0.0;
  double simulatedSum = 0.0;
  if (regularity && _NbChanged > 0)
  {
    const int weighted = _Studio && _Studio->GetOptimizeRegularity() > 0 ? 1 : 0;
    if (FAILED(LoadInitial(_InitialEvaluator.get(), 1)) ||
        FAILED(RegularitySum(*_InitialEvaluator, weighted, initialSum)))
      return _Status;
    if (FAILED(LoadSimulate(_SimulatedEvaluator.get(), 1)) ||
        FAILED(RegularitySum(*_SimulatedEvaluator, weighted, simulatedSum)))
      return _Status;
    _SimulatedEvaluator->Init();
  }

  if (quality)
  {
    if (!filter || !_Kept)
      return _Status;
    if (_NbChanged > 0)
    {
      // The neighbours are loaded only with smoothing: if the kept node moves, its other faces
      // change shape as well and must be judged in both states.
      if (FAILED(LoadInitial(_InitialEvaluator.get(), smoothing)) || FAILED(_InitialEvaluator->Evaluate()) ||
          FAILED(LoadSimulate(_SimulatedEvaluator.get(), smoothing)) ||
          FAILED(_SimulatedEvaluator->Evaluate()))
        return _Status;
      const VyrQelStQEInfo* initial = _InitialEvaluator->GetInfos();
      const VyrQelStQEInfo* simulated = _SimulatedEvaluator->GetInfos();
      // A lower figure is better here. The trial is worse when the filter selects it or when its
      // worst element is above the initial worst one.
      const auto worse = [&]() {
        return VyrQelStQualityEvaluator::IsSelected(simulated, filter) || simulated->_Worst > initial->_Worst;
      };
      if (smoothing && worse() && KeptNodeMayMove())
      {
        const int index = _SimulatedEvaluator->Find(_Kept);
        int count = 0;
        VyrQelStQualityEvaluator::QENode* nodes = _SimulatedEvaluator->GetQENodes(count);
        if (index >= 0)
        {
          // The smoothing starts from the node's present position and works on the evaluator's own
          // point. The mesh node stays where it is until Execute applies the result; _Smoothed
          // tells it to do so.
          _SimulatedEvaluator->SetPoint(&nodes[index], _Kept->GetPosition());
          _SimulatedEvaluator->Smooth(filter, 4);
          // The figures have to be computed again, since the comparison below reads them for the
          // smoothed position.
          _SimulatedEvaluator->Evaluate();
          _Smoothed = 1;
        }
      }
      // Better means a strictly lower average and a worst value that doesn't rise. From average
      // 2.0 and worst 5.0, a trial with 1.8 and 5.0 is better, one with 2.0 and 4.0 isn't. A trial
      // that isn't better still passes if it has no bad element.
      const bool notBetter =
          !(simulated->_Average < initial->_Average) || simulated->_Worst > initial->_Worst;
      if (notBetter && simulated->_NbBad != 0)
        return _Status;
    }
  }
  // An equal sum is accepted; only a rise refuses the collapse.
  if (simulatedSum > initialSum)
    return _Status;
  _Status = VyrQelStOpValid;
  return _Status;
}

// The list belongs to the operator and is built once per pair of nodes; callers get null when the
// collapse is topologically refused. It must first be asked for while the removed node still
// exists, since it is gathered from that node's sons.
VyrQelStListOfObjects* VyrQelStCondensation::GetObjectsToBeDeleted()
{
  if (_ToBeDeletedComputed)
    return _ToBeDeleted.get();
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Status == VyrQelStOpTopologicallyInvalid || !_Removed)
    return nullptr;
  _ToBeDeleted->Reset();
  _Removed->GetAllSons(*_ToBeDeleted);
  _ToBeDeleted->Add(_Removed);
  short nbEdges = 0;
  VyrQelStObject** edges = _Removed->GetSons(nbEdges);
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrQelStObject* moving = edges[i];
    if (moving == _Edge)
      continue;
    VyrQelStNode* other = OtherEnd(moving, _Removed);
    VyrQelStEdge* existing = other ? EdgeBetween(other, _Kept) : nullptr;
    // A boundary edge (1) landing on an inner one (2) takes its place, so the inner edge and its
    // sons join the list. In the opposite case the existing edge stays.
    if (existing && moving->GetSupportDimension() < existing->GetSupportDimension())
    {
      existing->GetAllSons(*_ToBeDeleted);
      _ToBeDeleted->Add(existing);
    }
  }
  _ToBeDeletedComputed = 1;
  return _ToBeDeleted.get();
}

int VyrQelStCondensation::WillBeDeleted(VyrQelStObject* object)
{
  VyrQelStListOfObjects* list = GetObjectsToBeDeleted();
  return list && list->IsIn(object) ? 1 : 0;
}

// Carries out the collapse in a fixed order: clean the stack, move the edges, remove the node,
// place the kept node, rebuild the faces. A refused pair gives S_FALSE with count 0. Only the
// topological status is computed here; a caller wanting the geometrical tests must run them first.
HRESULT VyrQelStCondensation::Execute(int& count, VyrQelStStack* stack)
{
  count = 0;
  if (_Status == VyrQelStOpNotComputed)
    TopologicalStatus();
  if (_Status < VyrQelStOpTopologicallyValid)
    return S_FALSE;
  if (!_Removed || !_Kept)
    return E_UNEXPECTED;
  // Read now because the removed node is gone by the time the debugger is notified.
  VyrIQelStPartition* removedPartition = _Removed->GetPartition();

  if (stack)
    if (VyrQelStListOfObjects* deleted = GetObjectsToBeDeleted())
      stack->Remove(deleted);

  // The edges of the removed node move onto the kept node; a boundary edge wins over an inner one.
  short nbEdges = 0;
  VyrQelStObject** edges = _Removed->GetSons(nbEdges);
  // The loop walks a copy of the list, as edges are created and replaced along the way.
  std::vector<VyrQelStObject*> moving(edges, edges + nbEdges);
  for (VyrQelStObject* edge : moving)
  {
    if (edge == _Edge)
      continue;
    VyrIQelStPartition* partition = edge->GetPartition();
    if (!partition)
      return VYR_FAIL("an edge of the removed node lies in no partition");
    short n = 0;
    VyrQelStObject** ends = edge->GetFathers(n);
    if (n != 2)
      return VYR_FAIL("an edge of the removed node has not two nodes");
    VyrQelStNode* nodes[2];
    for (int k = 0; k < 2; ++k)
      nodes[k] = ends[k] == _Removed ? _Kept : static_cast<VyrQelStNode*>(ends[k]);
    VyrQelStEdge* image = EdgeBetween(nodes[0], nodes[1]);
    // An image of equal or lower dimension already does the job: an inner edge (2) falling on a
    // boundary edge (1) is simply dropped. A missing image, or one of higher dimension, leads to a
    // new edge.
    if (image && edge->GetSupportDimension() >= image->GetSupportDimension())
      continue;
    VyrQelStEdge* created = nullptr;
    // The new edge is made in the partition of the old one, so a boundary edge stays on its curve.
    VYR_TRY(partition->CreateEdge(2, nodes, created));
    if (!created)
      return VYR_FAIL("the edge moved onto the kept node could not be made");
    if (image)
    {
      if (image->IsFrozen())
        created->Freeze(0);
      // The faces carried over are exported with the studio, like every other change made here.
      VYR_TRY(created->Replace(image, 0));
    }
    else
    {
      created->Exportable(edge->IsExported());
      if (edge->IsFrozen())
        created->Freeze(0);
    }
  }

  // Comes after the loop, which reads this node's edges, and before the faces are rebuilt. The
  // records can still be used, since their simulated lists no longer name this node.
  VyrQelStObject::Remove(_Removed);
  _Removed = nullptr;

  // Applies the position found by the trial smoothing. Without a committed position the node stays
  // in place.
  if (_Smoothed && !_Kept->IsFrozen() && _SimulatedEvaluator)
  {
    const int index = _SimulatedEvaluator->Find(_Kept);
    int nbNodes = 0;
    VyrQelStQualityEvaluator::QENode* nodes = _SimulatedEvaluator->GetQENodes(nbNodes);
    if (index >= 0 && nodes[index]._Committed)
      _Kept->SetPosition(nodes[index]._Committed);
  }

  // Rebuilds the surviving faces in their own partitions, carries over their frozen state and puts
  // them on the stack for further treatment.
  for (int r = 0; r < _NbRecords; ++r)
  {
    ElementRecord& record = _Records[r];
    if (record._SimulatedCount < 3)
      continue;
    VyrQelStObject* face = nullptr;
    VYR_TRY(record._Partition->CreateObject(
        const_cast<VyrIQelConnectivity*>(_Connectivities[record._SimulatedCount]), record._SimulatedCount,
        record._SimulatedNodes, face, 1));
    if (face && record._Frozen)
      face->Freeze(0);
    if (face && stack)
      stack->PushTop(face);
  }
  // The records are used up. As _Removed is now null, another Execute without SetNodes stops at
  // E_UNEXPECTED instead of building the faces twice.
  _NbRecords = 0;
  _Edge = nullptr;
  count = 1;
  if (!_Studio)
    return E_UNEXPECTED;  // the change is made; only the studio's debugger cannot be told
  return VyrQelStNotifyDebugger(_Studio, removedPartition, "Condensation");
}

// Looks at the curve edges that would move onto the kept node and refuses the collapse if one
// would bend too far from its chord. With a chord of 10, a sag of 4 gives 0.4 and passes, while 5
// gives 0.5 and is refused.
HRESULT VyrQelStCondensation::CheckCurvatureSag(unsigned char& accepted)
{
  accepted = 1;
  if (!_Removed)
    return S_FALSE;
  // _Edge is filled only by TopologicalStatus, so before that the joining edge is searched for
  // directly. It vanishes in the collapse and must not be measured.
  VyrQelStEdge* condensed = _Status == VyrQelStOpNotComputed ? EdgeBetween(_Removed, _Kept) : _Edge;
  short nbEdges = 0;
  VyrQelStObject** edges = _Removed->GetSons(nbEdges);
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrQelStObject* edge = edges[i];
    VyrIQelStPartition* partition = edge->GetPartition();
    if (edge == condensed || !partition || partition->GetDimension() != 1)
      continue;
    short n = 0;
    VyrQelStObject** ends = edge->GetFathers(n);
    if (n != 2)
      continue;
    // The edge as it will be: the kept node in the removed node's place.
    VyrQelStNode* image[2];
    for (int k = 0; k < 2; ++k)
      image[k] = ends[k] == _Removed ? _Kept : static_cast<VyrQelStNode*>(ends[k]);
    double sag = 0.0;
    double relativeSag = 0.0;
    // A sag that can't be computed doesn't refuse the collapse; the edge is passed over.
    if (FAILED(VyrQelStComputeSagBetween(partition, image[0], image[1], sag, relativeSag)))
      continue;
    if (relativeSag > kLargestRelativeSag)
    {
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("Maximal sag:%f\n", relativeSag);
      accepted = 0;
      break;
    }
  }
  return S_OK;
}
