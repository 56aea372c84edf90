// Small helpers shared by the sources of the split step: the traces and the log of its failures, the
// model-scale epsilon, points and lengths along a curve, and the vertices a step meets.
#pragma once

#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <cstdint>

namespace VyrQelTopSplitStepLocal
{
constexpr const char* kSource = "VyrQelTopSplitStep";
constexpr double kTiny = 2.220446049250313e-16;
constexpr double kScaleEpsilon = 1e-6;      // of the model scale

using Dimension = VyrQelTopologicalDimension;

template <class... Values>
void Print(const char* format, Values... values)
{
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

inline void LogError(int line, const char* text) { VyrQelTraceServices::QelLogError(kSource, line, text, E_FAIL); }

// An address as the traces print it.
inline unsigned Address(const void* pointer)
{
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

inline void PointAt(const VyrQelTessCurve* curve, double abscissa, double xyz[3])
{
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
}

inline double LengthOf(const VyrQelTessCurve* curve) { return curve ? curve->GetLength(-1) : 0.0; }

// 1e-6 times the model scale of the topology's support (1 without support).
inline double ScaleEpsilon(const VyrQelTopManager* manager)
{
  double scale = 1.0;
  if (manager && manager->GetTessSupport())
    scale = VyrTolerance::ConvertScaleCategoryToScale(manager->GetTessSupport()->GetScale());
  return kScaleEpsilon * scale;
}

inline VyrQelTopVertex* CurrentOf(VyrQelTopVertex* vertex) { return vertex ? vertex->GetCurrentVertex() : nullptr; }

// The vertex an edge names near a position, or null.
inline VyrQelTopVertex* VertexNear(VyrQelTopEdge* edge, double abscissa, double tolerance)
{
  const double length = edge ? edge->GetLengthOnTess() : 0.0;
  if (length <= 0.0)
    return nullptr;
  VyrQelTopVertex* vertex = nullptr;
  return VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, abscissa / length, tolerance, vertex) && vertex ? vertex
                                                                                                      : nullptr;
}
}  // namespace VyrQelTopSplitStepLocal
