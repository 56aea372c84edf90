// The criteria by which the simplification judges the sides of a thin area. Only the measure of the
// angles between the faces along an edge is declared here.
#pragma once

#include "VyrResult.h"

class VyrQelTopAreaManager;
class VyrQelTopEdge;

class VyrQelTopAreaSimplificationCriteria
{
public:
  // The minimum, maximum and mean angles between the two faces along a double edge, in degrees,
  // sampled at max(floor(L / topology size) + 1, 3) places between the optional bounds (lengths
  // along the edge). A negative offset derives the sampling distance: half the simplification
  // size, or less where the thin areas of manager on the edge are narrower. E_FAIL, with minimum
  // the largest double, maximum the most negative one and mean 0, for a null edge, an edge that is
  // not double or has no length, or missing global specifications.
  static HRESULT ComputeAngleBetweenFaces(VyrQelTopEdge* edge, VyrQelTopAreaManager* manager, double* lower,
                                          double* upper, double& minimum, double& maximum, double& mean,
                                          unsigned char samplingFlag, double offset, unsigned char lastFlag);
};
