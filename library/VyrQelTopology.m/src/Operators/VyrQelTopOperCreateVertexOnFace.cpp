/*
 * Creates a vertex on the tessellated support from three coordinates and settles which domain it
 * is meant for, the given one or a new one made from it. Run locates the point, creates and
 * registers the vertex, then sets the result domain, but does not add the vertex to it. Stream and
 * UnStream carry the domain, the new-domain choice and the coordinates, so a replayed operator has
 * to be run again to get its vertex.
 */
#include "VyrQelTopOperCreateVertexOnFace.h"

#include "VyrFillDictionary.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateVertexOnFace, VyrQelTopOperator, "VyrQelTopOperator084");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateVertexOnFace);

VyrQelTopOperCreateVertexOnFace::VyrQelTopOperCreateVertexOnFace() : VyrQelTopOperator(84)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperCreateVertexOnFace::SetOperands(VyrQelTopDomain* domain, const double coordinates[3], int newDomain)
{
  _Domain = domain;
  // The values are copied, so the caller's array may go away afterwards; a null array gives the
  // origin (0, 0, 0).
  for (int k = 0; k < 3; ++k)
    _Coordinates[k] = coordinates ? coordinates[k] : 0.0;
  _NewDomain = newDomain;
  _CreatedVertex = nullptr;
  _ResultDomain = nullptr;
  Reset();
}

HRESULT VyrQelTopOperCreateVertexOnFace::InternalCheck()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!_Domain)
  {
    print->TraPrint("OperCreateVertexExplicit: Pas de Domain\n");
    return VYR_FAIL("the operator has no domain");
  }
  if (_Domain->GetNumberOfFaces(1) < 1)
  {
    print->TraPrint("OperCreateVertexExplicit: Pas de face pour le domaine\n");
    return VYR_FAIL("the domain has no face");
  }
  return S_OK;
}

HRESULT VyrQelTopOperCreateVertexOnFace::Run()
{
  // The manager comes from the domain, and a missing domain, manager or support all end in the one
  // failure below.
  VyrQelTopManager* manager = _Domain ? _Domain->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the topology has no tessellated support");
  // The locating call receives neither the domain nor a face, so the domain takes part in it only
  // through this activation, which has to come first.
  _Domain->ActivateTessFaces();
  VyrQel2DPointOnSupport point(support, _Coordinates);
  point.LocateOnSupport(nullptr, 0);
  _CreatedVertex = manager->CreateVertexOnFace(&point);
  if (!_CreatedVertex)
    return VYR_FAIL("the vertex could not be created on the face");
  _CreatedVertex->SetFlag(VyrQelTopStatus::External);
  manager->InvalidatePartitionManager();
  _CreatedVertex->SetFlag(VyrQelTopStatus::Modified);
  manager->RegisterObjectCreation(_CreatedVertex, -1);

  // The modifier adds the vertex to the resulting domain.
  _ResultDomain = _Domain;
  // Any value other than 1 keeps the given domain. If the new domain cannot be made, _ResultDomain
  // stays null although the vertex is already created and registered.
  if (_NewDomain == 1)
  {
    unsigned char removed = 0;
    _ResultDomain = _Domain->CreateDomainFrom(removed);
    if (!_ResultDomain)
      return VYR_FAIL("the new domain could not be created");
    manager->RegisterObjectCreation(_ResultDomain, -1);
  }
  return S_OK;
}

void VyrQelTopOperCreateVertexOnFace::Stream()
{
  if (!_Domain)
    return;
  StreamOperatorVersion();
  StreamTopObject(_Domain);
  StreamInt(&_NewDomain);
  for (const double& coordinate : _Coordinates)
    StreamDouble(&coordinate);
  if (_CreatedVertex)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Do%9u RVt%9u MaxOp%9u\n", IsA(), _Domain->GetTag(),
                                           _CreatedVertex->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateVertexOnFace::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* domain = UnStreamTopObject();
  // All values are read before any is tested, in the order Stream wrote them: domain, integer,
  // three doubles. A refused domain thus still leaves the whole record consumed.
  const int newDomain = UnStreamInt();
  double coordinates[3];
  for (double& coordinate : coordinates)
    coordinate = UnStreamDouble();
  if (!domain || domain->GetTopManager() != GetTopologyManager() ||
      domain->GetDimension() != VyrQelTopologicalDimension::Domain)
    return E_FAIL;
  // The local array ends with this function, which is fine because SetOperands copies it.
  SetOperands(static_cast<VyrQelTopDomain*>(domain), coordinates, newDomain);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Do%9u MaxOp%9u\n", IsA(), domain->GetTag(), GetMaxStreamNumber());
  return S_OK;
}
