// The composite hex mesher's entry: the checks of the support parts and the request sequence.
#include "VyrQelCompositeHexMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrQelCHMManager.h"

VYR_DEFINE_CLASS(VyrQelCompositeHexMesherADP, VyrQelExtIMesher);

VyrQelCompositeHexMesherADP::VyrQelCompositeHexMesherADP() = default;

VyrQelCompositeHexMesherADP::~VyrQelCompositeHexMesherADP() = default;

HRESULT VyrQelCompositeHexMesherADP::Mesh(VyrIQelMeshPart* part)
{
  return GlobalMesh(part, /*check=*/1, /*trace=*/1);
}

HRESULT VyrQelCompositeHexMesherADP::Check(VyrIQelMeshPart*) { return VYR_NOT_YET("layers: the check of the supports"); }

int VyrQelCompositeHexMesherADP::IsATypeOf(VyrIQelMeshPart*, const VyrUnicodeString& type)
{
  return type == "3D" ? 1 : 0;
}

HRESULT VyrQelCompositeHexMesherADP::BuildElemGroups(VyrIQelMeshPart*, VyrQelCHMManager*) { return S_OK; }

HRESULT VyrQelCompositeHexMesherADP::BuildThicknessData(VyrIQelMeshPart*, VyrQelListOfMeshPart*, VyrQelCHMManager*,
                                                        VyrQelHashITab*)
{
  return S_OK;
}

HRESULT VyrQelCompositeHexMesherADP::GlobalMesh(VyrIQelMeshPart*, int, int)
{
  return VYR_NOT_YET("layers: the composite hex request");
}
