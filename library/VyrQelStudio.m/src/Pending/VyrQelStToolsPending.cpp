// Studio tool functions that are declared and called but not written yet.
#include "VyrQelStTools.h"

HRESULT VyrQelStBadElementsFreedomHistogram(VyrIQelStudio*)
{
  return VYR_NOT_YET("VyrQelStBadElementsFreedomHistogram");
}

HRESULT VyrQelStTriasFreedomHistogram(VyrIQelStudio*) { return VYR_NOT_YET("VyrQelStTriasFreedomHistogram"); }

HRESULT VyrQelStNodesDegreesHistogram(VyrIQelStudio*, int) { return VYR_NOT_YET("VyrQelStNodesDegreesHistogram"); }

HRESULT VyrQelStFixBadElements(VyrIQelStudio*, int) { return VYR_NOT_YET("VyrQelStFixBadElements"); }
