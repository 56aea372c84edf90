#include "VyrQelTopOperModifyDomainActivity.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperModifyDomainActivity, VyrQelTopOperator, "VyrQelTopOperator048");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperModifyDomainActivity);

VyrQelTopOperModifyDomainActivity::VyrQelTopOperModifyDomainActivity() : VyrQelTopOperator(48)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperModifyDomainActivity::SetOperands(VyrQelTopDomain* domain, int activity)
{
  _Domain = domain;
  _Activity = activity;
  Reset();
}

HRESULT VyrQelTopOperModifyDomainActivity::InternalCheck()
{
  if (!_Domain)
    return E_INVALIDARG;
  if (_Domain->GetTag() == 0)
    return VYR_FAIL("the domain has been deleted");
  if (!GetTopologyManager())
    return E_UNEXPECTED;
  return S_OK;
}

HRESULT VyrQelTopOperModifyDomainActivity::Run()
{
  if (!_Domain)
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->RegisterObjectModification(_Domain, -1);
  if (_Activity != 0)
  {
    // An activation sets the domain active and marks it, nothing else. The inactivation's clean-up
    // would set the domain's own contours not active and its faces' tessellation faces inactive,
    // undoing what was asked; no caller of the system asks for an activation, and what an
    // inactivation took from the edges (External) and vertices cannot be told apart from what other
    // operators took, so no mirror image of it is made either.
    if (_Domain->IsActive())
      return S_FALSE;
    _Domain->SetActive();
    _Domain->SetModified(1);
    return S_OK;
  }
  if (!_Domain->IsActive())
    return S_FALSE;
  _Domain->SetNotActive();

  // What only this domain held leaves the current topology with it.
  VyrQelListOfTopologicalObject edges;
  _Domain->GetEdges(edges, 0, 0);
  edges.RemoveDuplicate();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    int activeUses = 0;
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomainContour* contour = use->GetContour();
      VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
      if (domain && domain->IsActive())
        ++activeUses;
    }
    manager->RegisterObjectModification(edge, -1);
    if (activeUses == 0)
      edge->SetNotFlag(VyrQelTopStatus::External);
    edge->SetModified(1);
  }

  // The domain lists its contours among its parents.
  const int parents = _Domain->GetNumberOfParents();
  for (int i = 0; i < parents; ++i)
  {
    VyrQelTopologicalObject* contour = _Domain->GetParentAt(i);
    if (!contour || contour->GetDimension() != VyrQelTopologicalDimension::DomainContour)
      continue;
    manager->RegisterObjectModification(contour, -1);
    if (contour->IsActive())
      contour->SetNotActive();
  }

  VyrQelListOfTopologicalObject vertices;
  _Domain->GetVertices(vertices);
  vertices.RemoveDuplicate();
  for (VyrQelTopologicalObject* vertex : vertices)
  {
    manager->RegisterObjectModification(vertex, -1);
    // A vertex left without an external edge leaves the current topology too.
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected,
                         static_cast<int>(VyrQelTopStatus::External), 0);
    if (connected.Size() == 0)
      vertex->SetNotFlag(VyrQelTopStatus::External);
    vertex->SetModified(1);
  }

  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(_Domain->GetFaces()))
  {
    if (face && face->GetNbDomain(0) == 1 && face->GetIemeDomain(0) == _Domain && face->GetTessFace())
      face->GetTessFace()->SetState(0);
  }
  _Domain->SetModified(1);
  return S_OK;
}

void VyrQelTopOperModifyDomainActivity::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Domain);
  StreamInt(&_Activity);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Dom%9u MaxOp%9u\n", IsA(),
                                         _Domain ? _Domain->GetTag() : 0u, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperModifyDomainActivity::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int activity = UnStreamInt();
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Domain)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopDomain*>(object), activity);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Dom%9u MaxOp%9u\n", IsA(), object->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}
