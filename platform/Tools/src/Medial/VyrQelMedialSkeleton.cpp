/*
 * Gives read access to a medial skeleton's edges by zero-based index and ends the object's life
 * when its last reference goes. An edge out of range counts as empty: the getters return 0.
 */
#include "VyrQelMedialSkeleton.h"

std::uint32_t VyrQelMedialSkeleton::Release()
{
  const std::uint32_t left = --_references;
  if (left == 0)
    delete this;
  return left;
}

// The pointer is lent from the edge's own storage, and the count returned is of doubles, not of
// points.
int VyrQelMedialSkeleton::GetEdgeCoordinates(int edge, const double*& coordinates) const
{
  coordinates = nullptr;
  if (edge < 0 || edge >= GetNumberOfEdges())
    return 0;
  const Edge& e = _edges[static_cast<std::size_t>(edge)];
  coordinates = e.coordinates.data();
  return static_cast<int>(e.coordinates.size());
}

int VyrQelMedialSkeleton::GetEdgeNumberOfBoundaryPoints(int edge) const
{
  if (edge < 0 || edge >= GetNumberOfEdges())
    return 0;
  return static_cast<int>(_edges[static_cast<std::size_t>(edge)].points.size());
}

int VyrQelMedialSkeleton::GetEdgeBoundaryPoints(int edge, int index, VyrQelMedialBoundaryPoint& point) const
{
  // A bad edge has a count of 0, so this one test also guards the edge access below; `point` is
  // then left untouched.
  if (index < 0 || index >= GetEdgeNumberOfBoundaryPoints(edge))
    return 0;
  const Edge& e = _edges[static_cast<std::size_t>(edge)];
  point = e.points[static_cast<std::size_t>(index)];
  return e.reached[static_cast<std::size_t>(index)];
}
