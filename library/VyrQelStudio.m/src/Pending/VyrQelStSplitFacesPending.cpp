// The split of surface layers is not written yet: it splits nothing and says so.
#include "VyrQelStSplitFaces.h"

// Takes requests to split surface layers for an edge, a partition or a studio and passes back the
// result of VYR_NOT_YET, with no object read or changed.
HRESULT VyrQelStSplitFaces::SplitSurfaceLayers(VyrQelStEdge*)
{
  return VYR_NOT_YET("VyrQelStSplitFaces::SplitSurfaceLayers");
}

HRESULT VyrQelStSplitFaces::SplitSurfaceLayers(VyrIQelStPartition*, int& created, int& identified, int& tested,
                                               int& executed, bool, bool, int)
{
  // The four counters are overwritten, not added to: totals from an earlier call do not survive.
  created = identified = tested = executed = 0;
  return VYR_NOT_YET("VyrQelStSplitFaces::SplitSurfaceLayers");
}

HRESULT VyrQelStSplitFaces::SplitSurfaceLayers(VyrIQelStudio*, int& created, int& identified, int& tested,
                                               int& executed, bool, bool, int)
{
  created = identified = tested = executed = 0;
  return VYR_NOT_YET("VyrQelStSplitFaces::SplitSurfaceLayers");
}
