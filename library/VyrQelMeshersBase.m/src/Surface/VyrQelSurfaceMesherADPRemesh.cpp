// Cleaning and remeshing of failed and invalid meshes. Not written yet: the global mesh passes here
// on every request, so no mesh is found invalid and nothing is remeshed.
#include "VyrQelSurfaceMesherADP.h"

#include "VyrQelStListOfPartitions.h"

HRESULT VyrQelSurfaceMesherADP::CleanInvalidMeshes(VyrQelStListOfPartitions&, int& count, int)
{
  VYR_NOT_YET("cleaning of invalid meshes");
  count = 0;
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::CleanInvalidQuadOnlyMeshes(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&,
                                                           int& count, int)
{
  VYR_NOT_YET("cleaning of invalid quadrangle meshes");
  count = 0;
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::ReMeshFailedDomains(int) { return VYR_NOT_YET("remeshing of failed domains"); }

HRESULT VyrQelSurfaceMesherADP::ReMeshInvalidMeshes(unsigned char, VyrQelStListOfPartitions*)
{
  return VYR_NOT_YET("remeshing of invalid meshes");
}

HRESULT VyrQelSurfaceMesherADP::UpdateTopology(int, double, int, VyrQelElement**, int& remeshed)
{
  VYR_NOT_YET("remeshing around interfering elements");
  remeshed = 0;
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::UnconstrainInvalidMeshes(VyrQelStListOfPartitions&, int& count)
{
  VYR_NOT_YET("unconstraining of invalid meshes");
  count = 0;
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::CheckMesh()
{
  VYR_NOT_YET("check of the surface mesh");
  return S_OK;
}
