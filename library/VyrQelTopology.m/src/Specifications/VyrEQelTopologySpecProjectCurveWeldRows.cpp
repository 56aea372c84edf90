// The weld rows and the extremities of the weld lines that the project-curve specification hands on.
#include "VyrEQelTopologySpecProjectCurve.h"

HRESULT VyrEQelTopologySpecProjectCurve::ConstrainSeamWeldExtremities(const VyrListPtrVyrCell&, const VyrQelListOfPath&,
                                                                      int, bool)
{
  return VYR_NOT_YET("extremities of weld lines");
}

HRESULT VyrEQelTopologySpecProjectCurve::ComputeFeatureInteractions(const VyrListPtrVyrCell&, const VyrQelListOfPath&,
                                                                    double, const double[3], VyrQelStSeedData&)
{
  return VYR_NOT_YET("rows of weld lines");
}

HRESULT VyrEQelTopologySpecProjectCurve::RemoveInterferingEdges(const VyrListPtrVyrCell&, const VyrQelListOfPath&,
                                                                double, const double[3], VyrQelStSeedData&)
{
  return VYR_NOT_YET("rows of weld lines");
}
