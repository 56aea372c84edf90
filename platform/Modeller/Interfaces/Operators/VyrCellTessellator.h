// Tessellates edges alone, to a sag and an angle (for supports made of edges): the same cut of an
// edge as the body's tessellation gives a wire edge.
#pragma once

#include "VyrResult.h"

#include <map>
#include <vector>

class VyrEdge;

class VyrCellTessellator
{
public:
  VyrCellTessellator(VyrEdge* first, double sag, double angle);

  void AddEdge(VyrEdge* edge);
  HRESULT Run();
  // The points of an edge (x, y, z each), from its start vertex to its end; false for an edge
  // that was not added or before Run. `points` stays owned by the tessellator.
  bool GetEdge(const VyrEdge* edge, int& count, const double*& points) const;

private:
  std::vector<VyrEdge*> _edges;
  double _sag;
  double _angle;
  std::map<const VyrEdge*, std::vector<double>> _points;
};
