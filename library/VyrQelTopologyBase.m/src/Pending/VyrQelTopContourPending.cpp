// Stubs of data-model queries that the hole services call, until their bodies are written: each logs
// that it is missing and answers that nothing was found.
#include "VyrQelTopContour.h"
#include "VyrQelTopEdge.h"
#include "VyrResult.h"

double VyrQelTopContour::GetOffsetLength(double, int) const
{
  VYR_NOT_YET("VyrQelTopContour::GetOffsetLength");
  return -1.0;
}
