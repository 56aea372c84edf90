// The criteria by which the simplification judges the sides of a thin area. Only the measures of the
// angles between the faces and their normals along an edge, and the sharpenable-edge test, are
// declared here.
#pragma once

#include "VyrRawColldouble.h"
#include "VyrResult.h"

class VyrQelTopAreaManager;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;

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
  // The share of the use's double edge along which the normals of its two faces make more than
  // angle degrees, sampled as above at offset from the edge; values receives the angles. A
  // negative offset derives it as above. E_INVALIDARG for a null use; E_FAIL when its edge is
  // missing, not double or without length, or the specifications are missing.
  static HRESULT ComputeAngleBetweenNormals(VyrQelTopEdgeUse* use, VyrQelTopAreaManager* manager, double angle,
                                            double& ratio, VyrRawColldouble*& values, double offset, double* lower,
                                            double* upper, unsigned char flag);
  // Whether a fully active double edge, not inverted within 5 x size and whose faces meet at most
  // at min(10 degrees, angleLimit radians), has a use along which more than 90 % of the normals
  // turn by more than 150 degrees.
  static bool IsSharpenableEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge, double size, double angleLimit,
                                double offset);
};
