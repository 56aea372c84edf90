// The boundary of a vertex, which is empty: Next always answers null.
#pragma once

#include "VyrQelTopBoundaryIterator.h"

class VyrQelTopVertex;

class VyrQelTopVertexBoundaryIterator : public VyrQelTopBoundaryIterator
{
public:
  VyrQelTopVertexBoundaryIterator() = default;
  ~VyrQelTopVertexBoundaryIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, int filter) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation, short* newLoop) override;

private:
  VyrQelTopVertex* _Object = nullptr;
};
