// The small-angle check: one result for every pair of faces that meet along an edge at a mean angle
// below the limit (faces folded back onto each other, knife edges). Around an edge of three faces or
// more the pairs form a cycle. Parameter: "LimitAngle" (double), in degrees, strictly between 0 and
// 180.
#pragma once

#include "VyrQelGeomChkAttributedOperator.h"

class VyrQelGeomChkOperSmallFacesAngle : public VyrQelGeomChkAttributedOperator
{
public:
  using VyrQelGeomChkAttributedOperator::VyrQelGeomChkAttributedOperator;

  HRESULT Run() override;
  HRESULT Clean() override { return S_OK; }
  HRESULT DeclareAttributes() override;
};
