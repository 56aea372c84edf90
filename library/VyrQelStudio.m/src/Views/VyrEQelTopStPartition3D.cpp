// The studio partition of a topological region.

#include "VyrEQelTopStPartition3D.h"

#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrVolume.h"

// Gives the studio the geometry of one topological region: the tag is resolved through the counted
// topology manager, then the region's support path and its volume are appended as a pair. A
// manager must be set beforehand, otherwise the query returns E_UNEXPECTED.
VYR_DEFINE_EXTENSION(VyrEQelTopStPartition3D, VyrQelExtIStPartition3D, "VyrQelTopRegion");
VYR_REGISTER_BOA(VyrIQelStPartition, VyrEQelTopStPartition3D);

VyrEQelTopStPartition3D::VyrEQelTopStPartition3D() = default;

VyrEQelTopStPartition3D::~VyrEQelTopStPartition3D() { SetTopManager(nullptr); }

void VyrEQelTopStPartition3D::SetTopManager(VyrQelTopManager* manager)
{
  // Retaining before releasing keeps the manager alive when it is set twice; the destructor passes
  // null, which only releases.
  if (manager)
    manager->AddRef();
  if (_TopManager)
    _TopManager->Release();
  _TopManager = manager;
}

HRESULT VyrEQelTopStPartition3D::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VyrQelTopologicalObject* object = _TopManager->GetObjectFromStreamNumber(GetTag());
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Region)
    return VYR_FAIL("the partition's tag names no region of the topology");
  auto* region = static_cast<VyrQelTopRegion*>(object);
  VyrQelPath* path = region->GetSupport();
  VyrQelTopVolume* volume = region->GetVolume();
  // Path and volume go in together or not at all, so the two lists stay aligned; a region lacking
  // either one adds nothing and still succeeds.
  if (path && volume && volume->GetVyrVolume())
  {
    paths.Append(path);
    cells.Append(volume->GetVyrVolume());
  }
  return S_OK;
}
