#include "VyrQelNode.h"

#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshStore.h"

#include <algorithm>

void VyrQelNode::GetCoordinates(double xyz[3]) const { std::copy(_coordinates, _coordinates + 3, xyz); }

VyrIQelMesh* VyrQelNode::GetMesh() const { return _meshPart ? _meshPart->GetMesh() : nullptr; }

int VyrQelNode::GetNumberOfLinkedElements() const
{
  int count = 0;
  for (const VyrQelElement* use = _firstUse; use; use = use->GetNextUse(use->GetLocalIndex(this)))
    ++count;
  return count;
}

int VyrQelNode::GetLinkedElements(VyrQelElement** elements) const
{
  int count = 0;
  for (VyrQelElement* use = _firstUse; use; use = use->GetNextUse(use->GetLocalIndex(this)))
    elements[count++] = use;
  return count;
}

std::uint16_t VyrQelNode::GetFlags() const
{
  const auto* store = static_cast<const VyrQelMeshStore*>(GetMesh());
  return store ? store->GetNodeFlags(this) : 0;
}

HRESULT VyrQelNode::SetFlags(std::uint16_t flags)
{
  auto* store = static_cast<VyrQelMeshStore*>(GetMesh());
  if (!store)
    return E_FAIL;
  store->SetNodeFlags(this, flags);
  return S_OK;
}

VyrQelNode* VyrQelNode::GetImageNode(VyrQelPath** path) const
{
  if (path)
    *path = nullptr;
  const auto* store = static_cast<const VyrQelMeshStore*>(GetMesh());
  return store ? store->GetImageNode(this) : nullptr;
}

HRESULT VyrQelNode::SetImageNode(VyrQelNode* image)
{
  auto* store = static_cast<VyrQelMeshStore*>(GetMesh());
  if (!store)
    return E_FAIL;
  store->SetImageNode(this, image);
  return image ? Set(VyrQelNodeFlag::OfEdges) : Clear(VyrQelNodeFlag::OfEdges);
}
