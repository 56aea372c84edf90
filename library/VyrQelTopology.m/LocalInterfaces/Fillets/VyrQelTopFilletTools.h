// Small helpers shared by the fillet sources: the sides of a shape as a vector, wire equality edge
// by edge, the body closure test and the angle of a wire at one of its vertices.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"

#include <memory>
#include <numbers>
#include <vector>

// E_FAIL with its reason in the developer log.
#define VYR_FILLET_FAIL(reason) VYR_QEL_LOG_ERROR(reason, E_FAIL)

namespace VyrQelTopFilletTools
{
// The sides of a shape (GetSides with mode), empty when it has none; the wires stay the shape's.
inline std::vector<VyrQelTopWire*> Sides(const VyrQelTopShape* shape, int mode)
{
  std::vector<VyrQelTopWire*> result;
  VyrQelTopWire** sides = nullptr;
  int count = 0;
  if (shape)
    shape->GetSides(sides, count, mode);
  if (sides && count > 0)
    result.assign(sides, sides + count);
  delete[] sides;
  return result;
}

inline std::vector<VyrQelTopWire*> SpecialSides(const VyrQelTopShape* shape)
{
  std::vector<VyrQelTopWire*> result;
  VyrQelTopWire** sides = nullptr;
  int count = 0;
  if (shape)
    shape->GetSpecialSides(sides, count);
  if (sides && count > 0)
    result.assign(sides, sides + count);
  delete[] sides;
  return result;
}

// The same edges, in any order, and the same length.
inline bool SameEdges(const VyrQelTopWire* first, const VyrQelTopWire* second)
{
  return first && second && first->IsEqual(second, 0);
}

// A copy of a wire with edges, null otherwise.
inline std::unique_ptr<VyrQelTopWire> Copy(const VyrQelTopWire* wire)
{
  if (!wire || wire->GetNbEdge() < 1)
    return nullptr;
  return std::make_unique<VyrQelTopWire>(*wire);
}

// A solid support, or a sheet without free or non-manifold edge.
inline bool IsClosedBody(const VyrQelTopManager* manager)
{
  return manager && (manager->GetSupportDimension() == 3 || manager->GetNumberOfFreeOrNonManifoldEdges(1) == 0);
}

// The angle of a wire at one of its vertices, between the CAD tangents of its edges before and
// after; 2 pi when one of them is missing.
inline double AngleInWire(const VyrQelTopWire* wire, VyrQelTopVertex* vertex)
{
  VyrQelTopEdge* previous = nullptr;
  VyrQelTopEdge* next = nullptr;
  if (!wire || !vertex || FAILED(wire->GetPrevNext(vertex, previous, next)) || !previous || !next)
    return 2.0 * std::numbers::pi;
  return vertex->GetAngle(previous, next, 0.0, 1, 0, 0);
}

inline double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
inline double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
}  // namespace VyrQelTopFilletTools
