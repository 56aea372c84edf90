// The common part of the thin-area operators: binding to the simplification manager, the upkeep of
// the areas after a treatment, the routing of what a treatment touched, and the clean-up of small
// dangling edges and flat two-edge vertices left behind by the edits.
#include "VyrQelTopAreaOperator.h"

#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <numbers>

namespace
{
constexpr double kFlatVertexAngle = 0.75 * std::numbers::pi;  // radians: a vertex flatter than this merges away
constexpr double kMicroEdgeRatio = 1.01;                      // of the minimum size: a dangling edge this short goes
constexpr double kCleanUpAngleLimit = 120.0;                  // degrees, for the inactivation of a dangling edge
constexpr double kNoAngle = -1.0;                             // GetAngle's answer when it cannot measure
constexpr int kFullyActive = 0x1 | 0x2;
constexpr int kLockBits = 0x40 | 0x80;

VyrTrace* TopPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

bool IsFullyActive(const VyrQelTopologicalObject* object)
{
  return object && (object->GetStatus() & kFullyActive) == kFullyActive;
}

bool IsLocked(const VyrQelTopologicalObject* object) { return (object->GetStatus() & kLockBits) != 0; }

// Drops the empty entries and the second sight of an object, keeping the order.
void Compact(VyrQelListOfTopologicalObject& list)
{
  list.RemoveDuplicate();
  for (int i = list.Size(); i >= 1; --i)
    if (!list[i])
      list.RemovePosition(i);
}

// Adds the non-null objects of a list or array to the map, each with the operator as value.
template <class Range, class Accept>
void AddAll(VyrQelMapPtrToPtr& map, const Range& objects, VyrQelTopAreaOperator* oper, Accept accept)
{
  int index = 0;
  for (auto* object : objects)
    if (object && accept(object))
      map.FindOrAdd(object, oper, index);
}
}  // namespace

VyrQelTopAreaOperator::VyrQelTopAreaOperator(int operatorType, int objectKind)
    : _OperatorType(operatorType), _ObjectKind(objectKind)
{}

VyrQelTopAreaOperator::~VyrQelTopAreaOperator()
{
  _Manager = nullptr;
  _Step = nullptr;
}

HRESULT VyrQelTopAreaOperator::Init(VyrQelTopAreaManagerSimplification* manager)
{
  _Manager = manager;
  if (!manager)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("the simplification manager has no algorithm layer");
  VyrQelTopManager* topology = algorithms->GetTopManager();
  if (!topology)
    return VYR_FAIL("the simplification manager has no topology");
  const VyrQelTopGlobalSpecifications* specifications = topology->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no global specifications");

  _MinSize = specifications->GetSimplificationSize();
  _MeshSize = specifications->GetMaxSize();
  _MaxSize = 1.5 * specifications->GetMaxSize();
  _EdgeTangencyAngle = specifications->GetMaxEdgeTangencyAngle();
  _AngleLimit = manager->GetAngleLimit();
  _MaxDisplacementFromConstraint = specifications->GetMaxNodeDeviationFromConstraint();
  _MaxDeviationFromBoundary = specifications->GetMaxNodeDeviationFromBoundary();
  _ScaleFactor = specifications->GetScaleFactor();
  _ClosedSurface = topology->IsClosedSurfaceTopology();
  return S_OK;
}

HRESULT VyrQelTopAreaOperator::UpdateAreas()
{
  if (!_Manager)
    return E_INVALIDARG;
  return _Manager->UpdateAreasAfterModification(_ModifiedAreas, _ModifiedEdges);
}

void VyrQelTopAreaOperator::GetImpactedObjects(VyrQelMapPtrToPtr* impacted)
{
  if (!impacted)
    return;
  impacted->Reset();
  if (!_Step || !_Manager)
    return;

  if (!_ModifiedEdges.IsEmpty())
    if (VyrQelTopAreaOperator* edgeOperator = _Step->GetOperator(kEdges))
      AddAll(*impacted, _ModifiedEdges, edgeOperator, [](VyrQelTopologicalObject*) { return true; });

  if (_ModifiedAreas.IsEmpty())
    return;
  if (VyrQelTopAreaOperator* areaOperator = _Step->GetOperator(kAreas))
    AddAll(*impacted, _ModifiedAreas, areaOperator,
           [](void* area) { return !static_cast<VyrQelTopArea*>(area)->IsDeleted(); });

  if (VyrQelTopAreaOperator* chainOperator = _Step->GetOperator(kPropagations))
  {
    VyrQelArrayOfPtr propagations;
    if (SUCCEEDED(_Manager->UpdateListOfPropagations(_Step, _ModifiedAreas, propagations)))
      AddAll(*impacted, propagations, chainOperator, [](void*) { return true; });
  }
}

void VyrQelTopAreaOperator::CleanUpSmallEdges(VyrQelListOfTopologicalObject& vertices, int flag)
{
  if (!_Manager)
    return;
  // A loop of passes rather than a pass calling the next: a long chain of dangling edges is
  // unwound without growing the stack.
  for (;;)
  {
    Compact(vertices);
    if (vertices.IsEmpty() || !_Manager->GetTopManagerAlgorithms())
    {
      vertices.RemoveAll();
      return;
    }
    for (int i = 0; i < vertices.Size(); ++i)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
      if (!vertex)
        continue;
      // The entry is cleared before anything is appended, so that a unique list takes the vertex
      // again when it must be judged once more.
      vertices[i + 1] = nullptr;

      _WorkList.RemoveAll();
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, kFullyActive, 0);
      if (_WorkList.Size() == 2)
      {
        if (flag == 1 && !IsLocked(vertex))
          InactivateVtxFromAngle(vertex, kFlatVertexAngle);
        continue;
      }
      if (_WorkList.Size() != 1)
        continue;

      auto* edge = static_cast<VyrQelTopEdge*>(_WorkList.GetAt(0));
      if (!edge || edge->IsFree())
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      VyrQelTopVertex* other = start == vertex ? end : start;

      if (!VyrQelTopAreaOperMicroEdge::IsMicroEdge(edge, kMicroEdgeRatio * _MinSize, _MeshSize))
        continue;
      if (other->GetDegree(0) == 2 && flag == 1 && !IsLocked(vertex) &&
          SUCCEEDED(InactivateVtxFromAngle(other, kFlatVertexAngle)))
      {
        // The edge grew by the merge: the vertex is judged again with it.
        vertices.Append(vertex);
        continue;
      }

      if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
        continue;
      VyrQelTopDomain* domain = nullptr;
      const unsigned tag = edge->GetTag();
      if (FAILED(VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges,
                                                        kCleanUpAngleLimit, 0)))
      {
        if (VyrTrace* print = TopPrint())
          print->TraPrint("-VyrQelTopAreaOperSimplifyEdge::CleanUpSmallEdges : Echec Inactivate edge %u  \n", tag);
        continue;
      }
      if (vertex == start && IsFullyActive(end))
        vertices.Append(end);
      else if (start != vertex && IsFullyActive(start))
        vertices.Append(start);
      if (VyrTrace* print = TopPrint())
        print->TraPrint("-VyrQelTopAreaOperSimplifyEdge::CleanUpSmallEdges : Inactivate edge %u  \n", tag);
    }
  }
}

HRESULT VyrQelTopAreaOperator::InactivateVtxFromAngle(VyrQelTopVertex* vertex, double angleLimit)
{
  if (!vertex || vertex->GetDegree(0) != 2 || !IsFullyActive(vertex))
    return E_INVALIDARG;
  _WorkList.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, kFullyActive, 0);
  if (_WorkList.Size() != 2 || !_WorkList.GetAt(0) || !_WorkList.GetAt(1))
    return VYR_FAIL("a degree-2 vertex has not two active edges");
  const double angle = vertex->GetAngle(static_cast<VyrQelTopEdge*>(_WorkList.GetAt(0)),
                                        static_cast<VyrQelTopEdge*>(_WorkList.GetAt(1)), kNoAngle, 0, 0, 0);
  if (angle == kNoAngle || angle <= angleLimit)
    return VYR_FAIL("the angle at the vertex is unknown or within the limit");

  VyrQelTopEdgeWire* merged = nullptr;
  const unsigned tag = vertex->GetTag();
  if (SUCCEEDED(VyrQelTopAreaOperTools::InactivateVertex(_Manager, vertex, merged, &_ModifiedAreas, &_ModifiedEdges, 0)))
  {
    if (VyrTrace* print = TopPrint())
      print->TraPrint("-VyrQelTopAreaOperSimplifyEdge::InactivateVtxFromAngle : Inactivate vertex=%u\n", tag);
    return S_OK;
  }
  if (VyrTrace* print = TopPrint())
    print->TraPrint("-VyrQelTopAreaOperSimplifyEdge::InactivateVtxFromAngle : Echec Inactivate vertex=%u\n", tag);
  return VYR_FAIL("the vertex could not be inactivated");
}
