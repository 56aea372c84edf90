// The vertex lines of a face's tessellation, one per edge of the face, in the order of the face's
// boundary. Lines run along their edge (VyrEdge::GetOrientationCode is 1), from its start vertex
// to its end vertex.
#pragma once

#include "VyrPolySurfaceVertexLine.h"

#include <memory>
#include <utility>
#include <vector>

class VyrEdge;

class VyrMapOfEdgeToPolySurfaceVertexLine
{
public:
  using Entry = std::pair<VyrEdge*, VyrPolySurfaceVertexLine*>;

  void Insert(VyrEdge* edge, std::unique_ptr<VyrPolySurfaceVertexLine> line)
  {
    _entries.emplace_back(edge, line.get());
    _lines.push_back(std::move(line));
  }
  int Size() const { return static_cast<int>(_entries.size()); }
  // The line of an edge, null when the edge does not bound the face.
  VyrPolySurfaceVertexLine* Find(const VyrEdge* edge) const
  {
    for (const Entry& entry : _entries)
      if (entry.first == edge)
        return entry.second;
    return nullptr;
  }

  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

private:
  std::vector<Entry> _entries;
  std::vector<std::unique_ptr<VyrPolySurfaceVertexLine>> _lines;
};
