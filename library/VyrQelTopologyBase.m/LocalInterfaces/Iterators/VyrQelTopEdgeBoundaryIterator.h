// The current start vertex (orientation 1) and end vertex (-1) of an edge; a closed edge gives its
// vertex twice.
#pragma once

#include "VyrQelTopBoundaryIterator.h"

class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopEdgeBoundaryIterator : public VyrQelTopBoundaryIterator
{
public:
  VyrQelTopEdgeBoundaryIterator() = default;
  ~VyrQelTopEdgeBoundaryIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, int filter) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation, short* newLoop) override;

private:
  VyrQelTopEdge* _Object = nullptr;
  VyrQelTopVertex* _Start = nullptr;
  VyrQelTopVertex* _End = nullptr;  // pending
  int _State = 0;  // 0 not started, 1 start given, 2 done
};
