// The representation-manager services: the mesh part of an object of a mesh request, then the
// interface asked of that part's representation manager.
#include "VyrEQelRepManagerServicesMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelTopManager.h"

VYR_DEFINE_EXTENSION(VyrEQelRepManagerServicesMemory, VyrIQelRepManagerServices,
                     "VyrQelRepManagerServicesMemoryImpl");
VYR_REGISTER_BOA(VyrIQelRepManagerServices, VyrEQelRepManagerServicesMemory);

namespace
{
template <class Interface>
Interface* Query(VyrBaseUnknown* object, const IID& iid)
{
  Interface* found = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&found))))
    return nullptr;
  return found;
}

VyrBaseUnknown* QueryAny(VyrBaseUnknown* object, const IID& iid)
{
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &found)))
    return nullptr;
  return static_cast<VyrBaseUnknown*>(found);
}

// The mesh part of the object, with a reference for the caller; the first kind of object that the
// object answers decides. `known` is false when a mesher without studio ends the search.
VyrIQelMeshPart* MeshPartOf(VyrBaseUnknown* object, bool& known)
{
  known = true;
  if (auto* topology = Query<VyrIQelTopology>(object, IID_VyrIQelTopology))
  {
    VyrQelTopManager* manager = topology->GetTopologyManager();
    VyrIQelMeshPart* part = manager ? manager->GetMeshPart() : nullptr;
    topology->Release();
    if (part)
      part->AddRef();
    return part;
  }
  if (auto* mesher = Query<VyrIQelAdvancedMesher>(object, IID_VyrIQelAdvancedMesher))
  {
    VyrIQelStudio* studio = mesher->GetStudio();
    mesher->Release();
    if (!studio)
    {
      known = false;
      return nullptr;
    }
    return Query<VyrIQelMeshPart>(studio->GetBase(), IID_VyrIQelMeshPart);
  }
  if (auto* spec = Query<VyrIQelLocalSpecification>(object, IID_VyrIQelLocalSpecification))
  {
    VyrIQelMeshPart* part = nullptr;
    spec->GetMeshPart(part);
    spec->Release();
    return part;
  }
  return Query<VyrIQelMeshPart>(object, IID_VyrIQelMeshPart);
}
}  // namespace

VyrEQelRepManagerServicesMemory::VyrEQelRepManagerServicesMemory() = default;

VyrEQelRepManagerServicesMemory::~VyrEQelRepManagerServicesMemory() = default;

VyrBaseUnknown* VyrEQelRepManagerServicesMemory::GetRepManager(VyrBaseUnknown* object, const IID& iid)
{
  bool known = true;
  VyrIQelMeshPart* part = MeshPartOf(object, known);
  if (!known)
    return nullptr;
  if (part)
  {
    VyrBaseUnknown* manager = part->GetComponent(RepManagerComponent);
    part->Release();
    return QueryAny(manager, iid);
  }
  auto* meshManager = Query<VyrIQelMeshManager>(object, IID_VyrIQelMeshManager);
  if (!meshManager)
    return nullptr;
  VyrBaseUnknown* answer = QueryAny(meshManager, iid);
  meshManager->Release();
  return answer;
}

void* VyrEQelRepManagerServicesMemory::GetMeshData(VyrBaseUnknown* object)
{
  auto* mesh = Query<VyrIQelMesh>(object, IID_VyrIQelMesh);
  if (!mesh)
    return nullptr;
  // The object keeps the mesh alive; the caller gets no reference.
  mesh->Release();
  return mesh;
}

HRESULT VyrEQelRepManagerServicesMemory::Refresh() { return S_OK; }

bool VyrEQelRepManagerServicesMemory::IsActive() { return true; }
