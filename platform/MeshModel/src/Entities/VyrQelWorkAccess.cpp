#include "VyrQelWorkAccess.h"

#include "VyrEQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManager.h"
#include "VyrQelMeshStore.h"
#include "VyrQelNode.h"

namespace
{
VyrQelMeshStore* StoreOf(VyrIQelMesh* mesh) { return dynamic_cast<VyrQelMeshStore*>(mesh); }
}  // namespace

VyrQelWorkAccess::VyrQelWorkAccess(VyrIQelMesh* mesh, VyrQelWorkType type) : _mesh(mesh), _type(type)
{
  if (VyrQelMeshStore* store = StoreOf(mesh))
    _reserved = store->ReserveWork(type);
}

VyrQelWorkAccess::~VyrQelWorkAccess()
{
  if (_reserved)
    StoreOf(_mesh)->FreeWork(_type);
}

bool VyrQelWorkAccess::IsAvailable(VyrIQelMesh* mesh, VyrQelWorkType type)
{
  VyrQelMeshStore* store = StoreOf(mesh);
  return store && store->IsWorkFree(type);
}

HRESULT VyrQelWorkAccess::InitializeAsInt(int value)
{
  if (!_reserved)
    return E_UNEXPECTED;
  VyrQelMeshStore* store = StoreOf(_mesh);
  switch (_type)
  {
  case VyrQelNodeWork:
    for (int tag = 1; tag <= store->GetLastNodeTag(); ++tag)
      if (VyrQelNode* node = store->FindNode(tag))
        node->SetWork(value);
    return S_OK;
  case VyrQelElementWork:
    for (VyrQelElement* element : VyrQelMeshElementIter(store))
      element->SetWork(value);
    return S_OK;
  case VyrQelMeshPartWork:
    if (VyrIQelMeshManager* manager = store->GetManager())
      for (int i = 1; i <= manager->GetNumberOfMeshParts(); ++i)
        SetWork(manager->GetMeshPart(i), value);
    return S_OK;
  }
  return E_UNEXPECTED;
}

HRESULT VyrQelWorkAccess::InitializeAsPointer(void* value)
{
  if (!_reserved)
    return E_UNEXPECTED;
  VyrQelMeshStore* store = StoreOf(_mesh);
  switch (_type)
  {
  case VyrQelNodeWork:
    for (int tag = 1; tag <= store->GetLastNodeTag(); ++tag)
      if (VyrQelNode* node = store->FindNode(tag))
        node->SetWorkPointer(value);
    return S_OK;
  case VyrQelElementWork:
    for (VyrQelElement* element : VyrQelMeshElementIter(store))
      element->SetWorkPointer(value);
    return S_OK;
  case VyrQelMeshPartWork:
    break;
  }
  return E_UNEXPECTED;
}

int VyrQelWorkAccess::GetWork(const VyrQelNode* node) const { return node ? node->GetWork() : 0; }

int VyrQelWorkAccess::GetWork(const VyrQelElement* element) const { return element ? element->GetWork() : 0; }

int VyrQelWorkAccess::GetWork(const VyrIQelMeshPart* part) const
{
  const auto* kept = dynamic_cast<const VyrEQelMeshPart*>(part);
  return kept ? kept->GetWork() : 0;
}

HRESULT VyrQelWorkAccess::SetWork(VyrQelNode* node, int value)
{
  if (!_reserved || _type != VyrQelNodeWork)
    return E_UNEXPECTED;
  if (!node)
    return E_INVALIDARG;
  node->SetWork(value);
  return S_OK;
}

HRESULT VyrQelWorkAccess::SetWork(VyrQelElement* element, int value)
{
  if (!_reserved || _type != VyrQelElementWork)
    return E_UNEXPECTED;
  if (!element)
    return E_INVALIDARG;
  element->SetWork(value);
  return S_OK;
}

HRESULT VyrQelWorkAccess::SetWork(VyrIQelMeshPart* part, int value)
{
  if (!_reserved || _type != VyrQelMeshPartWork)
    return E_UNEXPECTED;
  auto* kept = dynamic_cast<VyrEQelMeshPart*>(part);
  if (!kept)
    return E_INVALIDARG;
  kept->SetWork(value);
  return S_OK;
}

int VyrQelWorkAccess::GetPartWork(const VyrQelElement* element) const
{
  return element ? GetWork(element->GetMeshPart()) : 0;
}
