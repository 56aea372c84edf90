/*
 * Keeps the edges that bound a work feature and its own copy of an internal wire. The edge list is
 * created by Initialize and dropped by Remove, so edges given outside that span are ignored
 * without an error. The wire can be set independently of that list, and Remove releases it too.
 */
#include "VyrQelTopFeatureWork.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureWork, VyrQelTopFeatureTypeWork);

VyrQelTopFeatureWork::VyrQelTopFeatureWork(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                           std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureWork::~VyrQelTopFeatureWork() { Remove(); }

HRESULT VyrQelTopFeatureWork::Initialize()
{
  VYR_TRY(VyrQelTopFeature::Initialize());
  // A repeated Initialize keeps the edges already collected.
  if (!_BoundingEdges)
    _BoundingEdges = std::make_unique<VyrQelListOfTopologicalObject>(1);
  return S_OK;
}

void VyrQelTopFeatureWork::Remove()
{
  _InternalWire.reset();
  _BoundingEdges.reset();
  VyrQelTopFeature::Remove();
}

void VyrQelTopFeatureWork::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump Work = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump Work  ********\n");
}

void VyrQelTopFeatureWork::SetListOfBoundingEdges(const VyrQelListOfTopologicalObject* edges)
{
  if (!edges || !_BoundingEdges)
    return;
  // Edges are added to those already held, with no check for repeats: two calls with the same 3
  // edges leave 6 entries.
  for (VyrQelTopologicalObject* edge : *edges)
    if (edge)
      _BoundingEdges->Append(edge);
}

HRESULT VyrQelTopFeatureWork::SetInternalWire(const VyrQelTopWire* wire)
{
  if (!wire || wire->GetNbEdge() < 1)
    return VYR_FAIL("the wire is missing or has no edge");
  const VyrQelListOfTopologicalObject& edges = wire->GetEdges();
  auto* first = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  if (!first)
    return VYR_FAIL("the wire's first edge is null");
  // The constructor takes the first edge, so the loop starts at 1: a wire of 4 edges needs 3 calls
  // to AddEdge. The member is replaced once the copy is complete, so a rejected wire leaves the
  // earlier one in place.
  auto copy = std::make_unique<VyrQelTopWire>(first, wire->GetNbEdge(), 0);
  for (int index = 1; index < edges.Size(); ++index)
    copy->AddEdge(static_cast<VyrQelTopEdge*>(edges.GetFastAt(index)), 0);
  _InternalWire = std::move(copy);
  return S_OK;
}
