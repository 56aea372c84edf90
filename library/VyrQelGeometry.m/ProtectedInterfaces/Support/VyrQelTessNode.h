// One node of a tess face: where it is, its normal, the curvature and surface parameters the
// tessellation gave it, and its number.
//
// Geometry is kept in single precision to keep large supports small; every computation widens it to
// double first. The number is the node's index in its face when the face is filled, and after the
// support is stitched the global number shared by every copy of the same point: nodes are compared
// by number, never by address. Whoever writes a node's coordinates or number then calls its face's
// NoteChange: the support keeps answers computed from them (its box, the genera of face sets).
#pragma once

#include <cstdint>

#include "VyrMathVector.h"

struct VyrQelTessNode
{
  float xyz[3];     // coordinates in the support's global frame
  float normal[3];  // unit length once the face's normals are computed
  float curvature;  // the inverse of a length, never negative; 0 when not computed
  float uv[2];      // parameters of the point on its CAD face, or 0 when the tessellation has none
  std::int32_t number;

  // The coordinates and the normal widened to double, for computing.
  VyrMathVector Position() const { return {xyz[0], xyz[1], xyz[2]}; }
  VyrMathVector Normal() const { return {normal[0], normal[1], normal[2]}; }
  void SetPosition(const VyrMathVector& p)
  {
    xyz[0] = static_cast<float>(p[0]);
    xyz[1] = static_cast<float>(p[1]);
    xyz[2] = static_cast<float>(p[2]);
  }
  void SetNormal(const VyrMathVector& n)
  {
    normal[0] = static_cast<float>(n[0]);
    normal[1] = static_cast<float>(n[1]);
    normal[2] = static_cast<float>(n[2]);
  }
};
