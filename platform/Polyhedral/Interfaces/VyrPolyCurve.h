// A polyhedral curve: a polyline of vertices numbered from 1 with a position layer.
#pragma once

#include "VyrPolyVertexIterator.h"
#include "VyrPolyVertexLayer.h"

#include <memory>

class VyrPolyCurve
{
public:
  explicit VyrPolyCurve(std::unique_ptr<VyrPolyVertexLayer> positions) : _positions(std::move(positions)) {}

  int GetNbVertices() const { return _positions ? _positions->GetNbVertices() : 0; }
  const VyrPolyVertexLayer* GetPositionLayer() const { return _positions.get(); }
  std::unique_ptr<VyrPolyVertexIterator> CreateVertexIterator() const
  {
    return std::make_unique<VyrPolyVertexIterator>(GetNbVertices());
  }

private:
  std::unique_ptr<VyrPolyVertexLayer> _positions;
};
