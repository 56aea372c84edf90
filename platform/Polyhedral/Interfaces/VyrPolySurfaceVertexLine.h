// A line of vertices of a polyhedral surface: the vertex numbers, in order, along which an edge
// of the face runs.
//
// Two ways to make one: `New(vertices)` for a line owned by whoever holds it, and
// `New(surface, first, last)` for a reference-counted line on a surface (released with Release), to
// which vertices are then added one by one.
#pragma once

#include "VyrIPolyCurve.h"

#include <memory>
#include <vector>

class VyrIPolySurface;

class VyrPolySurfaceVertexLine : public VyrIPolyCurve
{
public:
  static std::unique_ptr<VyrPolySurfaceVertexLine> New(std::vector<int> vertices)
  {
    return std::make_unique<VyrPolySurfaceVertexLine>(std::move(vertices));
  }
  // A line on `surface` from vertex `first` to vertex `last`, or empty when both are 0.
  static VyrPolySurfaceVertexLine* New(VyrIPolySurface* surface, int first, int last)
  {
    auto* line = new VyrPolySurfaceVertexLine(first || last ? std::vector<int>{first, last} : std::vector<int>{});
    line->_surface = surface;
    return line;
  }
  explicit VyrPolySurfaceVertexLine(std::vector<int> vertices) : _vertices(std::move(vertices)) {}

  int GetNbVertices() const override { return static_cast<int>(_vertices.size()); }
  int GetVertex(int i) const override
  {
    return i >= 1 && i <= GetNbVertices() ? _vertices[static_cast<std::size_t>(i - 1)] : 0;
  }
  void AddVertex(int vertex) { _vertices.push_back(vertex); }
  // The surface the line was made on; null for a line made from its numbers alone.
  VyrIPolySurface* GetSurface() const { return _surface; }

private:
  std::vector<int> _vertices;
  VyrIPolySurface* _surface = nullptr;  // not referenced: the line lives on its surface
};
