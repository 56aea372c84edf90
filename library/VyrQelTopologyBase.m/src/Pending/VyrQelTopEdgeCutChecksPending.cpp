// Stubs of the edge's cut checks until they are written: each logs that it is missing and proposes
// no existing vertex.
#include "VyrQelTopEdge.h"
#include "VyrResult.h"

short VyrQelTopEdge::IsCutEdgeOrBetterPossible(VyrQelTopEdge*, double, double, VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  VYR_NOT_YET("edge cut checks");
  return 0;
}

VyrQelTopVertex* VyrQelTopEdge::SearchNearestInternalVertex(double, double& distance, double*, double&) const
{
  distance = -1.0;
  VYR_NOT_YET("edge cut checks");
  return nullptr;
}
