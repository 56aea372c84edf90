// Stub of the edge's search of its nearest internal vertex until it is written: it logs that it is
// missing and finds none.
#include "VyrQelTopEdge.h"
#include "VyrResult.h"

VyrQelTopVertex* VyrQelTopEdge::SearchNearestInternalVertex(double, double& distance, double*, double&) const
{
  distance = -1.0;
  VYR_NOT_YET("edge cut checks");
  return nullptr;
}
