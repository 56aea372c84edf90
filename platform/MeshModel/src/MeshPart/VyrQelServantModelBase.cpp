/*
 * Holds one mesh manager for its lifetime and gives it out as the root object, null when creation
 * failed.
 */
#include "VyrQelServantModelBase.h"

#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelMeshManagerServices.h"

VyrQelServantModelBase::VyrQelServantModelBase(int)
{
  if (FAILED(VyrQelMeshManagerServices::CreateManager(_manager)))
    _manager = nullptr;
}

VyrQelServantModelBase::~VyrQelServantModelBase()
{
  if (!_manager)
    return;
  // Indices are 1-based, so the count names the last part; a failed removal must break, or the
  // loop would never end.
  while (_manager->GetNumberOfMeshParts() > 0)
    if (FAILED(_manager->RemoveMeshPart(_manager->GetMeshPart(_manager->GetNumberOfMeshParts()))))
      break;
  _manager->Release();
}

VyrBaseUnknown* VyrQelServantModelBase::GetRootObject() const { return _manager; }
