#include "VyrQelMeshDomainServices.h"

#include "VyrIQelMesh.h"
#include "VyrQelMeshDomain.h"

HRESULT VyrQelMeshDomainServices::SetFreezed(VyrQelMeshDomain* domain, int freezed, int withElements)
{
  if (!domain)
    return E_INVALIDARG;
  const bool wanted = freezed != 0;
  if (domain->_freezed == wanted)
    return S_FALSE;
  domain->_freezed = wanted;
  // The host redraws the domain's elements in their new state.
  if (withElements && domain->_mesh && domain->IsAlive())
    domain->_mesh->NotifyChanges();
  return S_OK;
}
