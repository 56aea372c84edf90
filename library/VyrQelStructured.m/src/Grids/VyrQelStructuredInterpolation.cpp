#include "VyrQelStructuredInterpolation.h"

HRESULT Interpolate3D(int, int, int, const std::array<int, 3>&, const double* const[14], double[3])
{
  return VYR_NOT_YET("structured grids: interpolation");
}

HRESULT Interpolate2D(int, int, int, int, const double* const[8], double[3])
{
  return VYR_NOT_YET("structured grids: interpolation");
}
