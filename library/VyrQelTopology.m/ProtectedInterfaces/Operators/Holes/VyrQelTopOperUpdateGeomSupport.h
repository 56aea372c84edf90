// Operator 010: gives every hole face a tessellation, filling the tessellation hole bounded by its
// contour with a new tess face, so that a hole inactivated later can be meshed like any face. It
// first removes the inactive faces the load left, and afterwards brings the support's grid,
// vertices and edge curves up to date.
#pragma once

#include "VyrQelTopOperator.h"

class VyrQelTopOperUpdateGeomSupport : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperUpdateGeomSupport)

public:
  VyrQelTopOperUpdateGeomSupport();

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  HRESULT TesselateHoles();
};
