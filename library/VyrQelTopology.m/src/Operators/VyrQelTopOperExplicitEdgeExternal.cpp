/*
 * Ties an external edge to the list of edges that realise it, and marks both sides. Operands come
 * from SetOperands, called directly or through UnStream, and InternalCheck refuses a missing
 * external edge or a null list entry. Run depends on that check, since it calls AddRef on the
 * listed edges without testing them. It registers the objects it will change, swaps the references
 * held by the external edge, and only then sets flags and links.
 */
#include "VyrQelTopOperExplicitEdgeExternal.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdint>
#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperExplicitEdgeExternal, VyrQelTopOperator, "VyrQelTopOperator082");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperExplicitEdgeExternal);

namespace
{
// The bits that the explicitation sets on the edges that realise an external edge.
constexpr int kExplicitationEdgeBits =
    Mask(VyrQelTopEdgeStatus::FromSpecExternal) | Mask(VyrQelTopStatus::Modified);
}  // namespace

VyrQelTopOperExplicitEdgeExternal::VyrQelTopOperExplicitEdgeExternal() : VyrQelTopOperator(82)
{
  _Edges = std::make_unique<VyrQelListOfTopologicalObject>(1);
  SetRecordVersions(0, 0);
  Reset();
}

VyrQelTopOperExplicitEdgeExternal::~VyrQelTopOperExplicitEdgeExternal() = default;

void VyrQelTopOperExplicitEdgeExternal::SetOperands(VyrQelTopEdgeExternal* external,
                                                    const VyrQelListOfTopologicalObject& edges)
{
  _External = external;
  _Edges->RemoveAll();
  for (VyrQelTopologicalObject* edge : edges)
    _Edges->VyrQelArrayOfPtr::Append(edge);
  _EdgeCount = _Edges->Size();
  Reset();
}

HRESULT VyrQelTopOperExplicitEdgeExternal::InternalCheck()
{
  if (!_External)
    return VYR_FAIL("the operator has no external edge");
  for (VyrQelTopologicalObject* edge : *_Edges)
    if (!edge)
      return VYR_FAIL("an edge of the list is null");
  return S_OK;
}

HRESULT VyrQelTopOperExplicitEdgeExternal::Run()
{
  VyrQelTopManager* manager = _External ? _External->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  // The end vertices are fetched before anything changes, because they are registered together
  // with the edges and flagged at the very end. Either may be null, so both loops over ends test
  // for it.
  _External->GetCurrentVertices(ends[0], ends[1]);
  for (VyrQelTopologicalObject* edge : *_Edges)
    manager->RegisterObjectModification(edge, -1);
  manager->RegisterObjectModification(_External, -1);
  for (VyrQelTopVertex* end : ends)
    if (end)
      manager->RegisterObjectModification(end, -1);

  // The external edge holds a reference on each of its explicitation edges.
  VyrQelListOfTopologicalObject& held = _External->ExplicitationEdges();
  for (VyrQelTopologicalObject* edge : held)
    if (edge)
      edge->Release();
  held.RemoveAll();
  // Locate gives a value above 0 for an edge already in held, so a duplicate is taken once: the
  // list A, B, A leaves A and B in held with one reference each. The release loop above gives back
  // one reference per entry, so the two must stay in step.
  for (VyrQelTopologicalObject* edge : *_Edges)
    if (held.Locate(edge) <= 0)
    {
      held.VyrQelArrayOfPtr::Append(edge);
      edge->AddRef();
    }

  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_Edges))
  {
    edge->SetNotFlag(VyrQelTopStatus::Unconstraint);
    edge->SetFlag(VyrQelTopStatus::Constraint);
    manager->InvalidatePartitionManager();
    edge->SetFlag(kExplicitationEdgeBits);
    edge->AddExternalLink(_External);
  }
  _External->SetFlag(VyrQelTopEdgeExternalStatus::Explicit);
  _External->SetNotFlag(VyrQelTopStatus::External);
  manager->InvalidatePartitionManager();
  _External->SetFlag(VyrQelTopStatus::Modified);
  for (VyrQelTopVertex* end : ends)
    if (end)
    {
      manager->InvalidatePartitionManager();
      end->SetFlag(VyrQelTopStatus::Modified);
    }
  return S_OK;
}

void VyrQelTopOperExplicitEdgeExternal::Stream()
{
  // The count is taken from the list again, so that the number written equals the number of edges
  // that follow it.
  _EdgeCount = _Edges->Size();
  StreamOperatorVersion();
  StreamTopObject(_External);
  StreamInt(&_EdgeCount);
  for (VyrQelTopologicalObject* edge : *_Edges)
    StreamTopObject(edge);
  VyrTrace* trace = VyrQelTraceServices::_MshRef;
  trace->TraPrint("Stream   %-40s NbEdge%9u MaxOp%9u\n", IsA(), static_cast<unsigned>(_EdgeCount), GetMaxStreamNumber());
  for (VyrQelTopologicalObject* edge : *_Edges)
    trace->TraPrint("  Ed  %9u\n", edge->GetTag());
  trace->TraPrint("  EdEx%9u\n", _External ? _External->GetTag() : 0u);
}

HRESULT VyrQelTopOperExplicitEdgeExternal::UnStream()
{
  UnStreamOperatorVersion(4);
  _Edges->RemoveAll();
  VyrQelTopologicalObject* external = UnStreamTopObject();
  int count = 0;
  // The order of the tests matters: the dimension is checked before the cast to VyrQelTopEdge, and
  // the edge kind before the later cast to VyrQelTopEdgeExternal. The count is read last, once the
  // external edge has been accepted.
  if (!external || external->GetTopManager() != GetTopologyManager() ||
      external->GetDimension() != VyrQelTopologicalDimension::Edge ||
      !static_cast<VyrQelTopEdge*>(external)->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)) ||
      !UnStreamCount(sizeof(std::uint32_t), count))
    return VYR_FAIL("the streamed external edge or its count is invalid");
  // The edges go into a local list first, so SetOperands runs only for a whole record. If an entry
  // is refused, _Edges stays empty and _External keeps its earlier value.
  VyrQelListOfTopologicalObject edges(1);
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopologicalObject* edge = UnStreamTopObject();
    if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge)
      return VYR_FAIL("a streamed edge is not an edge");
    edges.VyrQelArrayOfPtr::Append(edge);
  }
  SetOperands(static_cast<VyrQelTopEdgeExternal*>(external), edges);
  VyrTrace* trace = VyrQelTraceServices::_MshRef;
  trace->TraPrint("UnStream %-40s NbEdge%9u MaxOp%9u\n", IsA(), static_cast<unsigned>(_Edges->Size()),
                  GetMaxStreamNumber());
  for (VyrQelTopologicalObject* edge : *_Edges)
    trace->TraPrint("  Ed%9u\n", edge->GetTag());
  trace->TraPrint("  EdEx%9u\n", external->GetTag());
  return S_OK;
}
