// The edges of a vertex; with a volume or a region as context, only the edges that have a face of
// the volume or a domain of the region.
#pragma once

#include "VyrQelTopBoundedIterator.h"

class VyrQelTopVertex;

class VyrQelTopVertexBoundedIterator : public VyrQelTopBoundedIterator
{
public:
  VyrQelTopVertexBoundedIterator();
  ~VyrQelTopVertexBoundedIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation) override;

private:
  VyrQelTopVertex* _Object = nullptr;
  int _Count = 0;
  int _Position = 0;
};
