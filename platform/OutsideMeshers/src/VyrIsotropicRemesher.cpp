#include "VyrIsotropicRemesher.h"

HRESULT VyrIsotropicRemesher::Remesh(const VyrRemeshMesh&, const VyrRemeshSettings&, VyrRemeshMesh& output)
{
  output = VyrRemeshMesh();
  return VYR_NOT_YET("the isotropic remesher");
}

int VyrIsotropicRemesher::CountIntersectingFaces(const VyrRemeshMesh&)
{
  VYR_NOT_YET("the intersection count of the isotropic remesher");
  return 0;
}
