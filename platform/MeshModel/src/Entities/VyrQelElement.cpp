/*
 * Answers an element's questions about its surroundings through the domain that holds it; without
 * a domain, part, mesh and companion come back null. Companions are kept by the mesh store, not in
 * the element.
 */
#include "VyrQelElement.h"

#include "VyrQelMeshDomain.h"
#include "VyrQelMeshStore.h"

int VyrQelElement::GetLocalIndex(const VyrQelNode* node) const
{
  for (int i = 0; i < _nodeCount; ++i)
    if (_nodes[i] == node)
      return i;
  return -1;
}

VyrIQelMeshPart* VyrQelElement::GetMeshPart() const { return _domain ? _domain->GetMeshPart() : nullptr; }

VyrIQelMesh* VyrQelElement::GetMesh() const { return _domain ? _domain->GetMesh() : nullptr; }

VyrQelElement* VyrQelElement::GetCompanion() const
{
  // Requires the mesh to be a VyrQelMeshStore; a null mesh stays null through the cast.
  const auto* store = static_cast<const VyrQelMeshStore*>(GetMesh());
  return store ? store->GetCompanion(this) : nullptr;
}

HRESULT VyrQelElement::SetCompanion(VyrQelElement* companion)
{
  auto* store = static_cast<VyrQelMeshStore*>(GetMesh());
  if (!store)
    return E_FAIL;
  store->SetCompanion(this, companion);
  return S_OK;
}
