// The surface mesher's size map and local sizes. Not written yet: every request passes here, so the
// studio keeps the sizes it has and no size map is made.
#include "VyrQelSurfaceMesherADP.h"

HRESULT VyrQelSurfaceMesherADP::CreateSizeMap()
{
  VYR_NOT_YET("size map of the surface mesher");
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::SetLocalSizes()
{
  VYR_NOT_YET("local sizes of the surface mesher");
  return S_OK;
}
