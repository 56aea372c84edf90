// Small helpers shared by the sources of the seam-weld side of the project-curve specification: the
// rows' reach, the traces, unit vectors, curve lengths, edge ends and tangents, the inactivable test
// of a vertex, and the weld's wires as topology wires.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace VyrQelTopWeldRowsLocal
{
constexpr double kRowReachRatio = 0.9;       // of the mesh size, added to the rows' height

inline VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

inline bool Unit(const double from[3], const double to[3], double u[3])
{
  for (int i = 0; i < 3; ++i)
    u[i] = to[i] - from[i];
  return SUCCEEDED(VyrQelMath::Normalize(u));
}

inline double CurveLength(const VyrQelTessCurve* curve)
{
  const int n = curve ? curve->GetNumberOfPoints() : 0;
  return n > 0 ? curve->GetAbscissa()[n - 1] : 0.0;
}

inline VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  return a == vertex ? b : a;
}

// The tangent of an edge at one of its ends, pointing out of the edge.
inline bool TangentAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex, double tangent[3])
{
  return SUCCEEDED(edge->GetTangentOnTess(vertex, tangent, 0.0, 0)) && SUCCEEDED(VyrQelMath::Normalize(tangent));
}

inline bool IsInactivable(VyrQelTopVertex* vertex)
{
  return vertex && VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 2);
}

// The seam weld's wires as topology wires, with the vertices where they touch.
struct WeldWires
{
  ~WeldWires()
  {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
      delete wire;
  }
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject vertices;
};
}  // namespace VyrQelTopWeldRowsLocal
