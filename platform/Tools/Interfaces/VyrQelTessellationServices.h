// The polyline of a CAD edge: its curve sampled between the edge's ends so that the polyline stays
// within a sag of the curve and no segment is longer than a step.
#pragma once

#include "VyrResult.h"

class VyrEdge;
class VyrMathTransformation;

class VyrQelTessellationServices
{
public:
  // The points from the edge's start vertex to its end vertex, each mapped by the transformation when
  // one is given: `count` points in a new array of 3 count doubles (the caller frees it with
  // delete[]). The sag is the largest distance allowed between a segment and the curve; `maxStep`,
  // when positive, the longest segment. A sag below the modeller's resolution counts as the
  // resolution. E_INVALIDARG for a null edge or a sag that is not positive, E_FAIL for an edge
  // without curve.
  static HRESULT ComputeEdgeTessellation(VyrEdge* edge, double sag, double maxStep,
                                         const VyrMathTransformation* transformation, int& count, double*& points);
};
