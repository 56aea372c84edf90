// The rules mesher object of the generic surface rules mesher: its release and the components it
// makes for its mesh parts.
#include "VyrEQelSurfaceMesherMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStreamListener.h"
#include "VyrObject.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSurfaceMesherMemory, VyrQelExtIRulesMesher, "VyrQelSurfaceRulesMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelSurfaceMesherMemory);
VYR_REGISTER_TIE(VyrIQelAdvancedMesher, VyrEQelSurfaceMesherMemory);
VYR_REGISTER_TIE(VyrIQelStreamListener, VyrEQelSurfaceMesherMemory);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrEQelSurfaceMesherMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceMesherMemory";
}  // namespace

VyrEQelSurfaceMesherMemory::VyrEQelSurfaceMesherMemory()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfaceMesherMemory::~VyrEQelSurfaceMesherMemory()
{
  if (_topologyComponent)
    _topologyComponent->Release();
  _topologyComponent = nullptr;
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceMesherMemory::Remove()
{
  if (_topologyComponent)
    _topologyComponent->Release();
  _topologyComponent = nullptr;

  VyrIQelLocalSpecificationAccess* access = nullptr;
  if (SUCCEEDED(QueryInterface(IID_VyrIQelLocalSpecificationAccess, reinterpret_cast<void**>(&access))) && access)
  {
    access->RemoveSpecification(nullptr);
    access->Release();
  }
  // The rule set stays until the next request builds a new one or the object goes.
  return VyrQelGenericMesher::Remove();
}

HRESULT VyrEQelSurfaceMesherMemory::InitializeMeshPart(VyrIQelMeshPart*) { return S_OK; }

VyrBaseUnknown* VyrEQelSurfaceMesherMemory::CreateMeshPartComponent(const VyrString& name)
{
  if (name == "Mesh")
    return GetImpl(0);
  if (name == "Topology")
  {
    // The part keeps the component with a reference of its own; this object keeps the creation one.
    if (!_topologyComponent)
      _topologyComponent = new VyrObject("VyrQelSurfaceRulesTopology_Memory", "VyrQelTopology_Memory");
    return _topologyComponent;
  }
  return nullptr;
}
