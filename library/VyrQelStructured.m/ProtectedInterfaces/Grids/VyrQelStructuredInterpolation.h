// Transfinite interpolation in a block and in a quadrangular patch, from the points on their
// boundary.
#pragma once

#include <array>

#include "VyrResult.h"

// The position of grid node `index` of a block whose largest indices are I, J and K, from 14 points
// of its boundary.
HRESULT Interpolate3D(int I, int J, int K, const std::array<int, 3>& index, const double* const points[14],
                      double position[3]);
// The position of node (i, j) of a patch whose largest indices are I and J, from 8 points of its
// boundary.
HRESULT Interpolate2D(int I, int J, int i, int j, const double* const points[8], double position[3]);
