// Operator 012: gives every hole of the topology its shape analysis: the hole contour of each hole
// face gets its 2D hole properties, with its sides identified and its shape classified as
// rectangular, circular (with its diameter) or oblong (with its length and width); the sides of
// the external contours are identified too. Failures of single holes are only traced.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopFaceContour;

class VyrQelTopOperIdentify2DHoles : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperIdentify2DHoles)

public:
  VyrQelTopOperIdentify2DHoles();

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // The properties with the sides identified; S_OK when the contour already has them.
  static HRESULT ComputeHoleSides(VyrQelTopFaceContour* contour);
  // The properties with the sides and the shape classified.
  static HRESULT IdentifyHoleShape(VyrQelTopFaceContour* contour);
};
