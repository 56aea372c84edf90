// A quadrangle made by the front mesher: its corners in candidate order.
#pragma once

#include "VyrMemoryPool.h"

class VyrQelF2DPoint;

struct VyrQelF2DQuad
{
  VYR_DECLARE_POOL(VyrQelF2DQuad)
public:
  void Reset() { *this = VyrQelF2DQuad(); }

  VyrQelF2DPoint* P[4] = {nullptr, nullptr, nullptr, nullptr};
  VyrQelF2DQuad* Next = nullptr;
  int Index = 0;
  int Flags = 0;  // bit 0: frozen
};
