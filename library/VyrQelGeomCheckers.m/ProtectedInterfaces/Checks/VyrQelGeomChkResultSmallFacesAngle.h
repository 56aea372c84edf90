// A pair of faces meeting at a small angle: "EdgeForAngle" (pointer to the VyrQelGeomEdge),
// "ArrayOfFaces" (the two faces) and "AngleValue" (double: the mean angle between their normals
// along the edge, in degrees; 0 where it could not be evaluated).
#pragma once

#include "VyrQelGeomChkAttributedResult.h"

class VyrQelGeomChkResultSmallFacesAngle : public VyrQelGeomChkAttributedResult
{
public:
  using VyrQelGeomChkAttributedResult::VyrQelGeomChkAttributedResult;

  void Dump() override;
};
