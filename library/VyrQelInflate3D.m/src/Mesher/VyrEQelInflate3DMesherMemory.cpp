// The inflation mesher on the host's mesher features: mesher, mesh-part factory and element map.
#include "VyrEQelInflate3DMesherMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelInflate3DElementMap.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrQelTraceServices.h"

// Adds the mesher object to VyrQelInflate3DMesherADP and ties it to three interfaces, so one
// instance serves as mesher, part factory and element map. Its own methods keep no state: they
// report success or nothing to give.
VYR_DEFINE_EXTENSION(VyrEQelInflate3DMesherMemory, VyrQelInflate3DMesherADP, "VyrQelInflationMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelInflate3DMesherMemory);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrEQelInflate3DMesherMemory);
VYR_REGISTER_TIE(VyrIQelInflate3DElementMap, VyrEQelInflate3DMesherMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelInflate3DMesherMemory";
}  // namespace

VyrEQelInflate3DMesherMemory::VyrEQelInflate3DMesherMemory()
{
  // The constructor passes 1 and the destructor 2 with the same pointer and class name, so the two
  // records can be paired.
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelInflate3DMesherMemory::~VyrEQelInflate3DMesherMemory()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelInflate3DMesherMemory::CloseEdition() { return S_OK; }

HRESULT VyrEQelInflate3DMesherMemory::Remove() { return S_OK; }

HRESULT VyrEQelInflate3DMesherMemory::IsMeshingBodies(VyrIQelMeshPart*, unsigned char& meshingBodies)
{
  meshingBodies = 0;
  return S_OK;
}

HRESULT VyrEQelInflate3DMesherMemory::GetMeshedBodies(VyrIQelMeshPart*, VyrQelListOfPath*& bodies)
{
  // S_FALSE passes a SUCCEEDED test, so a caller has to look at the pointer or compare with S_OK
  // before it reads the list.
  bodies = nullptr;
  return S_FALSE;
}

HRESULT VyrEQelInflate3DMesherMemory::InitializeMeshPart(VyrIQelMeshPart*) { return S_OK; }

VyrBaseUnknown* VyrEQelInflate3DMesherMemory::CreateMeshPartComponent(const VyrString& name)
{
  // The match is exact: "mesh" or an empty name gives null.
  return name == "Mesh" ? GetExtendedObject() : nullptr;
}
