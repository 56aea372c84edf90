// A triangle made by the front mesher, or a triangle of its search list: corners, normal (not
// normalised) and a single-precision box for the grid.
#pragma once

#include "VyrMemoryPool.h"

class VyrQelF2DPoint;

class VyrQelF2DTriangle
{
  VYR_DECLARE_POOL(VyrQelF2DTriangle)
public:
  VyrQelF2DTriangle() = default;
  // Computes normal and box.
  VyrQelF2DTriangle(VyrQelF2DPoint* p0, VyrQelF2DPoint* p1, VyrQelF2DPoint* p2);
  void Update();
  // Clears points, link and stamp.
  void Reset();

  double Normal[3] = {0.0, 0.0, 0.0};  // (P1 - P0) x (P2 - P0)
  VyrQelF2DPoint* P[3] = {nullptr, nullptr, nullptr};
  VyrQelF2DTriangle* Next = nullptr;
  float Box[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  int QueryStamp = 0;
  int Index = 0;
  int Flags = 0;  // bit 0: frozen
};
