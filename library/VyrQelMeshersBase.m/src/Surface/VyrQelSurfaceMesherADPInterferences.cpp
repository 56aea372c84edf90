// Cleaning of interferences between elements. Not written yet: the global mesh passes here on every
// request, so no element is found interfering.
#include "VyrQelSurfaceMesherADP.h"

#include "VyrQelMapPtrToPtr.h"

HRESULT VyrQelSurfaceMesherADP::CleanInterferences(double, int& count, VyrQelElement**& elements, int, int)
{
  VYR_NOT_YET("interference cleaning");
  count = 0;
  elements = nullptr;
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::RemeshDomainsOfIntersectingElements(double, int, VyrQelElement**&, int& remeshed)
{
  remeshed = 0;
  return VYR_NOT_YET("remeshing of the domains of intersecting elements");
}

HRESULT VyrQelSurfaceMesherADP::GetListOfPartitionsBoundingBox(int, VyrQelElement**, VyrQelMapPtrToPtr&)
{
  return VYR_NOT_YET("boxes of the partitions of intersecting elements");
}
