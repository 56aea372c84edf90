// Studio tool functions that are declared and called but not written yet.
#include "VyrQelStListOfObjects.h"
#include "VyrQelStTools.h"

HRESULT VyrQelStFixBadElements(VyrIQelStudio*, int) { return VYR_NOT_YET("VyrQelStFixBadElements"); }

// The triangle-regularity analysis is not written yet: every triangle reads as regular.
HRESULT VyrQelStTriasRegularity(VyrQelStFace*, int& count, int& type, VyrQelStListOfObjects& objects)
{
  count = 0;
  type = 0;
  objects.Reset();
  VYR_NOT_YET("VyrQelStTriasRegularity");
  return S_FALSE;
}
