// Reads of a flat sheet whose edges run along x, for the thin-area tests: the abscissa of a
// position, the active edge along x at a height, a use of an edge and a position at x on it.
#pragma once

#include "ActiveEdges.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"

#include <cmath>
#include <memory>

inline double X(VyrQelTopPositionOnArea* position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position->GetCoor(xyz);
  return xyz[0];
}

// The first active edge of a sheet that runs along x at height y, or null.
inline VyrQelTopEdge* EdgeAlongX(VyrQelTopManager& manager, double y)
{
  VyrQelTopEdge* found = nullptr;
  ForEachActiveEdgeWithEnds(manager, [&](VyrQelTopEdge* edge, const double* a, const double* b) {
    if (std::fabs(a[1] - y) < 1e-9 && std::fabs(b[1] - y) < 1e-9 && std::fabs(a[0] - b[0]) > 1e-9)
      found = edge;
    return found != nullptr;
  });
  return found;
}

inline VyrQelTopEdgeUse* UseOf(VyrQelTopEdge* edge)
{
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  return uses.Next();
}

// A position at x on a use of an edge that runs along x.
inline std::unique_ptr<VyrQelTopPositionOnArea> AtX(VyrQelTopEdgeUse* use, double x)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetEdge()->GetCurrentVertices(start, end);
  double a[3];
  start->GetCurrentCoor(a);
  return std::make_unique<VyrQelTopPositionOnArea>(use, std::fabs(x - a[0]), nullptr, 0);
}
