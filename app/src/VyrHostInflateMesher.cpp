/*
 * Plugs a layered mesher into the library's inflation adapter: the thickness step passes the layer
 * count to the manager, and the group step records which group each solid came from. The count
 * lives in a file-wide variable, so it has to be set before the request and holds for every
 * instance.
 */
#include "VyrHostInflateMesher.h"

#include "VyrFillDictionary.h"
#include "VyrHostMemoryMesher.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrMetaClass.h"
#include "VyrQelFEEntities.h"
#include "VyrQelInflate3DManager.h"
#include "VyrQelListOfFEEntities.h"

VYR_DEFINE_EXTENSION(VyrHostInflateMesher, VyrQelInflate3DMesherADP, "VyrHostInflateLayersMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostInflateMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostInflateMesher);

namespace
{
int gLayers = 1;
}  // namespace

void VyrHostInflateMesher::DeclareLateTypes()
{
  // The library's own type is declared here too, because the single-layer path makes its feature
  // with it.
  VyrMetaClass::LateType("VyrQelInflationMesher_Memory", "VyrQelMesher_Memory");
  VyrMetaClass::LateType(kLateType, "VyrQelMesher_Memory");
}

void VyrHostInflateMesher::SetLayers(int layers)
{
  gLayers = layers;
}

VyrHostInflateMesher::~VyrHostInflateMesher() = default;

HRESULT VyrHostInflateMesher::IsMeshingBodies(VyrIQelMeshPart*, unsigned char& meshingBodies)
{
  return VyrHostMemoryMesher::IsMeshingBodies(meshingBodies);
}

HRESULT VyrHostInflateMesher::GetMeshedBodies(VyrIQelMeshPart*, VyrQelListOfPath*& bodies)
{
  return VyrHostMemoryMesher::GetMeshedBodies(bodies);
}

HRESULT VyrHostInflateMesher::InitializeMeshPart(VyrIQelMeshPart*)
{
  return S_OK;
}

VyrBaseUnknown* VyrHostInflateMesher::CreateMeshPartComponent(const VyrString& name)
{
  return VyrHostMemoryMesher::MeshComponent(GetExtendedObject(), name);
}

HRESULT VyrHostInflateMesher::BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                                                 VyrQelInflate3DManager* manager, VyrQelHashITab* filter)
{
  // The inherited step fills the manager first; if it fails, the layer count is not set and the
  // failure is returned.
  VYR_TRY(VyrQelInflate3DMesherADP::BuildThicknessData(part, supports, manager, filter));
  manager->SetNumberLayers(gLayers);
  return S_OK;
}

HRESULT VyrHostInflateMesher::BuildElemGroups(VyrIQelMeshPart*, VyrQelInflate3DManager* manager)
{
  // Starts afresh, so the map describes the last request only.
  _groups.clear();
  Keep(manager->GetDomainElems(), kLayerGroup);
  // Runs second on purpose of order: an element found in both lists ends up in the junction group,
  // since Keep overwrites.
  Keep(manager->GetJunctionElems(), kJunctionGroup);
  return S_OK;
}

void VyrHostInflateMesher::Keep(const VyrQelListOfFEEntities& sets, int group)
{
  for (const VyrQelFEEntities* set : sets)
    for (int i = 0; set && i < set->GetNumberOfEntities(); ++i)
      _groups[set->GetElements()[i]] = group;
}
