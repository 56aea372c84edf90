// A line of vertices of a polyhedral surface: the vertex numbers, in order, along which an edge
// of the face runs.
#pragma once

#include <memory>
#include <vector>

class VyrPolySurfaceVertexLine
{
public:
  static std::unique_ptr<VyrPolySurfaceVertexLine> New(std::vector<int> vertices)
  {
    return std::make_unique<VyrPolySurfaceVertexLine>(std::move(vertices));
  }
  explicit VyrPolySurfaceVertexLine(std::vector<int> vertices) : _vertices(std::move(vertices)) {}

  int GetNbVertices() const { return static_cast<int>(_vertices.size()); }
  // The surface vertex number at position `i` (1-based); 0 outside the line.
  int GetVertex(int i) const
  {
    return i >= 1 && i <= GetNbVertices() ? _vertices[static_cast<std::size_t>(i - 1)] : 0;
  }

private:
  std::vector<int> _vertices;
};
