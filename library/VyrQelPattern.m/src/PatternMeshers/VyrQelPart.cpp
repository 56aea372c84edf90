// The quadrangle part templates: not written yet.
#include "VyrQelPart.h"

#include "VyrResult.h"

int VyrQelPart::Mesh(VyrIQelStPartition*, VyrQelStListOfPartitions&)
{
  VYR_NOT_YET("quadrangle part templates");
  return -1;
}

int VyrQelPart::ComputeAngle(int, int, const double*, double& angle)
{
  angle = -1.0;
  VYR_NOT_YET("quadrangle part templates: corner angles");
  return -1;
}
