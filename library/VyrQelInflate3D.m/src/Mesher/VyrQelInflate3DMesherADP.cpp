// The inflation mesher's entry: checks of the support parts, the thickness of every shell element and
// the run of one manager.
#include "VyrQelInflate3DMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrQelInflate3DManager.h"

VYR_DEFINE_CLASS(VyrQelInflate3DMesherADP, VyrQelExtIMesher);

VyrQelInflate3DMesherADP::VyrQelInflate3DMesherADP() = default;

VyrQelInflate3DMesherADP::~VyrQelInflate3DMesherADP() = default;

HRESULT VyrQelInflate3DMesherADP::Mesh(VyrIQelMeshPart* part)
{
  return GlobalMesh(part, /*check=*/1, /*trace=*/1, nullptr, nullptr);
}

HRESULT VyrQelInflate3DMesherADP::BuildMapping(VyrIQelMeshPart* part, VyrQelListOfFEEntities* list,
                                               VyrQelHashITab* filter)
{
  return GlobalMesh(part, /*check=*/0, /*trace=*/0, list, filter);
}

HRESULT VyrQelInflate3DMesherADP::Check(VyrIQelMeshPart*) { return VYR_NOT_YET("inflate: support check"); }

int VyrQelInflate3DMesherADP::IsATypeOf(VyrIQelMeshPart*, const VyrUnicodeString& type)
{
  return type == "3D" ? 1 : 0;
}

HRESULT VyrQelInflate3DMesherADP::BuildElemGroups(VyrIQelMeshPart*, VyrQelInflate3DManager*) { return S_OK; }

HRESULT VyrQelInflate3DMesherADP::BuildThicknessData(VyrIQelMeshPart*, VyrQelListOfMeshPart*,
                                                     VyrQelInflate3DManager*, VyrQelHashITab*)
{
  return VYR_NOT_YET("inflate: thickness of the shell elements");
}

HRESULT VyrQelInflate3DMesherADP::GlobalMesh(VyrIQelMeshPart*, int, int, VyrQelListOfFEEntities*,
                                             VyrQelHashITab*)
{
  return VYR_NOT_YET("inflate: the inflation request");
}
