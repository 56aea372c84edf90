#include "VyrQelTopManagerAlgorithmsServices.h"

#include "VyrQelArrayOfPtr.h"

unsigned char VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(VyrQelTopFaceContour*)
{
  VYR_NOT_YET("washer conditions of holes");
  return 0;
}

HRESULT
VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(VyrQelTopManagerAlgorithms* algorithms,
                                                                 double maxAngle)
{
  if (!algorithms || maxAngle < 0.0 || maxAngle > 46.0)
    return E_INVALIDARG;
  return VYR_NOT_YET("edges at acute angles");
}
