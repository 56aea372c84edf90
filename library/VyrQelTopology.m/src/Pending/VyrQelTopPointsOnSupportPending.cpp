// Stubs of the motions, locations and projections of the points on topological vertices and edges
// until they are written: each logs that it is missing and answers a failure or no change.
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrResult.h"

HRESULT VyrQelTop1DPointOnSupport::GetGeometries(VyrQelListOfPath&, VyrListPtrVyrCell&) const
{
  return VYR_NOT_YET("points on topological edges");
}

int VyrQelTop1DPointOnSupport::PositionBetween(const VyrQelPointOnSupport*, const VyrQelPointOnSupport*,
                                               const VyrQelPointOnSupport*, double, int)
{
  VYR_NOT_YET("points on topological edges");
  return -1;
}

int VyrQelTop1DPointOnSupport::PositionBetween(const VyrQelPointOnSupport*, const VyrQelPointOnSupport*, double, int)
{
  VYR_NOT_YET("points on topological edges");
  return -1;
}

HRESULT VyrQelTop1DPointOnSupport::LocateOnSupport(double*, int) { return VYR_NOT_YET("points on topological edges"); }

HRESULT VyrQelTop1DPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return VYR_NOT_YET("points on topological edges");
}

HRESULT VyrQelTop1DPointOnSupport::ComputeDistance(const VyrQelPointOnSupport*, double&, double*) const
{
  return VYR_NOT_YET("points on topological edges");
}

double VyrQelTop1DPointOnSupport::Displace(const double[3], double, double*, VyrQelPointOnSupport::DistanceMode)
{
  VYR_NOT_YET("points on topological edges");
  return 0.0;
}

int VyrQelTop1DPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport*, int)
{
  VYR_NOT_YET("points on topological edges");
  return -1;
}

HRESULT VyrQelTop1DPointOnSupport::LocateNearsSegments(const double[3], const double[3], double&)
{
  return VYR_NOT_YET("points on topological edges");
}

HRESULT VyrQelTop1DPointOnSupport::LocateOn2DSupport(double*, double, int)
{
  return VYR_NOT_YET("points on topological edges");
}

HRESULT VyrQelTop0DPointOnSupport::LocateOnSupport(double*, int) { return VYR_NOT_YET("points on topological vertices"); }

HRESULT VyrQelTop0DPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return VYR_NOT_YET("points on topological vertices");
}

int VyrQelTop0DPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport*, int)
{
  VYR_NOT_YET("points on topological vertices");
  return -1;
}
