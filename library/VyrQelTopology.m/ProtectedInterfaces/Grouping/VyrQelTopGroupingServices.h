// The grouping's measures offered to other subsystems: the curvature ratio along an edge, the
// two lock criteria of an edge, the quality of a domain, and the inactivable common edges of two
// domains with the quality of their union.
#pragma once

#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopDomain;
class VyrQelTopEdge;

class VyrQelTopGroupingServices
{
public:
  // -1.0 when it cannot be computed. maxRadius and curvedLimit are lengths.
  static double ComputeEdgeCurvatureRatio(VyrQelTopEdge* edge, double maxRadius, double curvedLimit,
                                          double* largestRadius, bool* inverted,
                                          unsigned char equalAlongTest);
  // faceAngle in degrees (negative when none).
  static void ComputeEdgeLockCriteria(VyrQelTopEdge* edge, double meshSize, double* faceAngle,
                                      double* curvatureRatio, bool* inverted, unsigned char equalAlongTest);
  static HRESULT ComputeDomainQuality(VyrQelTopDomain* domain, int& nbCorners, double& quality);
  static HRESULT GetInactivableCommonEdges(VyrQelTopDomain* domains[2], double minRatio, int* nbCorners,
                                           double* quality, VyrQelListOfTopologicalObject* edges);
};
