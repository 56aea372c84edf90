/*
 * Creates a vertex on a face at the point of an external vertex and, unless that vertex came from
 * an edge, adds it to a domain as an isolated vertex. InternalCheck does more than check: it finds
 * the domain that Run works on, so it must come between SetOperands and Run. Stream and UnStream
 * carry the external vertex and the new-domain choice, from which the rest is worked out again.
 */
#include "VyrQelTopOperCreateVertexExplicit.h"

#include "VyrFillDictionary.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateVertexExplicit, VyrQelTopOperator, "VyrQelTopOperator083");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateVertexExplicit);

VyrQelTopOperCreateVertexExplicit::VyrQelTopOperCreateVertexExplicit() : VyrQelTopOperator(83)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperCreateVertexExplicit::SetOperands(VyrQelTopVertexExternal* external, int newDomain)
{
  _External = external;
  _NewDomain = newDomain;
  _CreatedVertex = nullptr;
  // Dropped with the old operands; Run fails until InternalCheck has found the domain for the new
  // vertex.
  _Domain = nullptr;
  Reset();
}

HRESULT VyrQelTopOperCreateVertexExplicit::InternalCheck()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!_External)
  {
    print->TraPrint("OperCreateVertexExplicit: Pas de _ExternalVertex\n");
    return VYR_FAIL("the operator has no external vertex");
  }
  const VyrQel2DPointOnSupport* point = _External->GetPointOnSupport();
  auto* face = static_cast<VyrQelTopFace*>(point->GetOwner());
  if (!face)
  {
    print->TraPrint("OperCreateVertexExplicit: Pas de Face pour ExternalVertex\n");
    return VYR_FAIL("the external vertex lies on no face");
  }
  // Kept for Run, which does not search for the domain itself.
  _Domain = face->GetDomainNew(point);
  if (!_Domain)
  {
    print->TraPrint("OperCreateVertexExplicit: Pas de Domain pour ExternalVertex\n");
    return VYR_FAIL("the external vertex lies in no domain of its face");
  }
  return S_OK;
}

HRESULT VyrQelTopOperCreateVertexExplicit::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!_External || !_Domain || !manager)
    return VYR_FAIL("the operator has no external point, domain or topology");
  _CreatedVertex = manager->CreateVertexOnFace(_External->GetPointOnSupport());
  if (!_CreatedVertex)
    return VYR_FAIL("the vertex could not be created on the face");
  _CreatedVertex->SetFlag(VyrQelTopStatus::External);
  manager->InvalidatePartitionManager();
  _CreatedVertex->SetFlag(VyrQelTopStatus::Modified);
  manager->RegisterObjectCreation(_CreatedVertex, -1);

  // Without this status the new vertex is created and registered, but this operator adds it to no
  // domain.
  if (_External->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
  {
    VyrQelTopDomain* domain = _Domain;
    // A new domain is made only when it is asked for with 1 and the vertex is not already isolated
    // in the domain found. With _NewDomain at 0 the vertex goes into the existing domain.
    if (_NewDomain == 1 && !domain->IsAnIsolatedVertex(_CreatedVertex))
    {
      unsigned char removed = 0;
      VyrQelTopDomain* created = domain->CreateDomainFrom(removed);
      if (!created)
        return VYR_FAIL("the new domain could not be created");
      manager->RegisterObjectCreation(created, -1);
      domain = created;
    }
    domain->AddIsolatedVertex(_CreatedVertex);
  }
  return S_OK;
}

void VyrQelTopOperCreateVertexExplicit::Stream()
{
  if (!_External)
    return;
  StreamOperatorVersion();
  // The domain is not written, since InternalCheck derives it from the external vertex. UnStream
  // must read the object and the integer in this same order.
  StreamTopObject(_External);
  StreamInt(&_NewDomain);
  if (_CreatedVertex)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u RVt%9u MaxOp%9u\n", IsA(), _External->GetTag(),
                                           _CreatedVertex->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateVertexExplicit::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* external = UnStreamTopObject();
  const int newDomain = UnStreamInt();
  // The order of the tests protects the casts: the dimension is known to be Vertex before the
  // object is treated as one, and the kind is known to be External before SetOperands receives it.
  if (!external || external->GetTopManager() != GetTopologyManager() ||
      external->GetDimension() != VyrQelTopologicalDimension::Vertex ||
      !static_cast<VyrQelTopVertex*>(external)->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVertexExternal*>(external), newDomain);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vt%9u MaxOp%9u\n", IsA(), external->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}
