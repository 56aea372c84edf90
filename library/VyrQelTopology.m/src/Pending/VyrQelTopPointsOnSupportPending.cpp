// Stubs of the motions, locations and projections of the points on topological vertices and edges
// until they are written: each logs that it is missing and answers a failure or no change.
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrResult.h"

HRESULT VyrQelTop1DPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return VYR_NOT_YET("points on topological edges");
}

HRESULT VyrQelTop0DPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return VYR_NOT_YET("points on topological vertices");
}
