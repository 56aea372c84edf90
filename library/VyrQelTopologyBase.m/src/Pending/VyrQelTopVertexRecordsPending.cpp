// Stub of the vertex's geometry records until they are written: it logs that it is missing and
// answers that no record was produced.
#include "VyrQelList.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopVertex.h"
#include "VyrResult.h"

HRESULT VyrQelTopVertex::GetGeometries(VyrQelList<VyrQelTopGeometryData>&) const
{
  return VYR_NOT_YET("geometry records of a topological vertex");
}
