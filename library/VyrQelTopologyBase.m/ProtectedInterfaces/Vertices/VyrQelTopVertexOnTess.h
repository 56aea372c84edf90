// A vertex placed on the tessellation of the support.
#pragma once

#include "VyrQelTopVertex.h"
#include "VyrMemoryPool.h"

class VyrQelTopVertexOnTess : public VyrQelTopVertex
{
  VYR_DECLARE_CLASS(VyrQelTopVertexOnTess)
  VYR_DECLARE_POOL(VyrQelTopVertexOnTess)

public:
  // The vertex's point becomes a copy of point, with its location, when given.
  VyrQelTopVertexOnTess(VyrQelTopVertex* next, VyrQelTopManager* manager, const VyrQel2DPointOnSupport* point,
                        int initialStatus);
  ~VyrQelTopVertexOnTess() override;

  void Dump() const override;
  bool IsVertexType(int kind) const override;
  void ComputeTessCoor(double tolerance, int mode) override;
};
