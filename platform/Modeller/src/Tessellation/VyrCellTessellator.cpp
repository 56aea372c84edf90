/*
 * Cuts a set of distinct edges to one sag and angle and keeps the points by edge; edges are added
 * first, then Run fills the store that GetEdge reads.
 */
#include "VyrCellTessellator.h"

#include "VyrEdge.h"
#include "VyrEdgeCut.h"

#include <algorithm>

VyrCellTessellator::VyrCellTessellator(VyrEdge* first, double sag, double angle) : _sag(sag), _angle(angle)
{
  AddEdge(first);
}

void VyrCellTessellator::AddEdge(VyrEdge* edge)
{
  if (edge && std::find(_edges.begin(), _edges.end(), edge) == _edges.end())
    _edges.push_back(edge);
}

HRESULT VyrCellTessellator::Run()
{
  // The negated test also fails a NaN sag; points of an earlier run then remain.
  if (!(_sag > 0.0))
    return E_FAIL;
  _points.clear();
  for (VyrEdge* edge : _edges)
  {
    const auto cut = VyrCutEdgeAlone(*edge, _sag, 0.0, _angle);
    if (cut.size() < 2)
      return E_FAIL;
    std::vector<double>& flat = _points[edge];
    for (const auto& point : cut)
      flat.insert(flat.end(), point.begin(), point.end());
  }
  return S_OK;
}

bool VyrCellTessellator::GetEdge(const VyrEdge* edge, int& count, const double*& points) const
{
  const auto found = _points.find(edge);
  if (found == _points.end())
  {
    count = 0;
    points = nullptr;
    return false;
  }
  // Three doubles make a point, so 12 give a count of 4. The pointer looks into _points and dies
  // with the next successful start of Run.
  count = static_cast<int>(found->second.size() / 3);
  points = found->second.data();
  return true;
}
