// Stub of the projection of a CAD curve on the support until the projection is written: it logs
// that it is missing and projects nothing.
#include "VyrQelTopProjectCurve.h"
#include "VyrResult.h"

HRESULT VyrQelTopProjectCurve::Project(VyrQelTessSupport*, VyrEdge*, VyrQelPath*, VyrQelTessCurve*, double, int,
                                       VyrQelArrayOfPtr&, int, int)
{
  return VYR_NOT_YET("projection of CAD curves on the topology");
}
