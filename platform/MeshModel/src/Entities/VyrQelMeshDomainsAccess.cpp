/*
 * Files the elements of a mesh's domains under their domain tags, so that GetElements answers by
 * lookup; Compute has to run first.
 */
#include "VyrQelMeshDomainsAccess.h"

#include "VyrIQelMesh.h"
#include "VyrQelMeshDomain.h"

HRESULT VyrQelMeshDomainsAccess::Compute(VyrIQelMesh* mesh)
{
  // Cleared before the check, so a null mesh leaves an empty index and not the previous one.
  _elements.clear();
  if (!mesh)
    return E_INVALIDARG;
  for (VyrQelMeshDomain* domain = mesh->GetFirstDomain(); domain; domain = domain->GetNext())
    _elements[domain->GetTag()] = domain->GetElements();
  return S_OK;
}

HRESULT VyrQelMeshDomainsAccess::GetElements(int domainTag, int& count, VyrQelElement* const*& elements) const
{
  count = 0;
  elements = nullptr;
  const auto found = _elements.find(domainTag);
  if (found == _elements.end())
    return S_FALSE;
  count = static_cast<int>(found->second.size());
  elements = found->second.data();
  return S_OK;
}
