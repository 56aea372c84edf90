// One node of a tess face: where it is, its normal, the curvature and surface parameters the
// tessellation gave it, and its number.
//
// Geometry is kept in single precision to keep large supports small; every computation widens it to
// double first. The number is the node's index in its face when the face is filled, and after the
// support is stitched the global number shared by every copy of the same point: nodes are compared
// by number, never by address.
#pragma once

#include <cstdint>

struct VyrQelTessNode
{
  float xyz[3];     // coordinates in the support's global frame
  float normal[3];  // unit length once the face's normals are computed
  float curvature;  // the inverse of a length, never negative; 0 when not computed
  float uv[2];      // parameters of the point on its CAD face, or 0 when the tessellation has none
  std::int32_t number;
};
