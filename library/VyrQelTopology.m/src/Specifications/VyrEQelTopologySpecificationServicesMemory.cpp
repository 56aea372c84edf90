/*
 * Finds the topology of a specification by going from the stored specification to its local
 * specification, then to the mesh part and that part's "Topology" component.
 */
#include "VyrEQelTopologySpecificationServicesMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecificationServicesMemory, VyrIQelTopologySpecificationServices,
                     "VyrQelTopologySpecificationServices_Memory");
VYR_REGISTER_BOA(VyrIQelTopologySpecificationServices, VyrEQelTopologySpecificationServicesMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelTopologySpecificationServicesMemory";
}

VyrEQelTopologySpecificationServicesMemory::VyrEQelTopologySpecificationServicesMemory()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopologySpecificationServicesMemory::~VyrEQelTopologySpecificationServicesMemory()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  // The pointer is only cleared here, not released.
  _Specification = nullptr;
}

// The reference added by QueryInterface goes to the caller, who must release it. A missing step
// anywhere in the chain gives null, and the mesh part is released before its component is tested
// so that no exit leaks it.
VyrIQelTopology* VyrEQelTopologySpecificationServicesMemory::GetTopology()
{
  if (!_Specification)
    return nullptr;
  const VyrIQelLocalSpecification_var local(static_cast<VyrBaseUnknown*>(_Specification));
  if (!local)
    return nullptr;
  VyrIQelMeshPart* part = nullptr;
  if (FAILED(local->GetMeshPart(part)) || !part)
    return nullptr;
  VyrBaseUnknown* component = part->GetComponent("Topology");
  part->Release();
  if (!component)
    return nullptr;
  void* topology = nullptr;
  if (FAILED(component->QueryInterface(IID_VyrIQelTopology, &topology)))
    return nullptr;
  return static_cast<VyrIQelTopology*>(topology);
}
