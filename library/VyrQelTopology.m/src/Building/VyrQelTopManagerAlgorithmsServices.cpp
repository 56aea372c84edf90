/*
 * Answers the washer check for a face contour with 0, whatever the contour.
 */
#include "VyrQelTopManagerAlgorithmsServices.h"

#include "VyrQelArrayOfPtr.h"

unsigned char VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(VyrQelTopFaceContour*)
{
  VYR_NOT_YET("washer conditions of holes");
  return 0;
}
