// The small queries that the sources of the close-domain operator share: a vertex's current edges,
// the ends of an edge, distances and angles, and its traces and developer-log failures.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <numbers>
#include <string>
#include <vector>

class VyrQelTopCloseDomainServices
{
public:
  static constexpr const char* kSource = "VyrQelTopAreaOperCloseDomain";

  // The developer-log failure of the operator: E_FAIL. The text is logged between double quotes, as
  // every developer-log text is.
  static HRESULT LogError(int line, const char* text)
  {
    const std::string quoted = std::string("\"") + text + "\"";
    return VyrQelTraceServices::QelLogError(kSource, line, quoted.c_str(), E_FAIL);
  }
  // A trace when the topology print switch is on, and one whenever the print channel is.
  template <class... Values>
  static void Print(const char* format, Values... values)
  {
    if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint(format, values...);
  }
  template <class... Values>
  static void Trace(const char* format, Values... values)
  {
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint(format, values...);
  }

  static double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

  static VyrMathVector Coordinates(const VyrQelTopVertex* vertex)
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    return VyrMathVector(xyz);
  }
  static double Distance(const VyrQelTopVertex* a, const VyrQelTopVertex* b)
  {
    return (Coordinates(a) - Coordinates(b)).Norm();
  }

  // Active and external: a current edge or vertex of the topology.
  static bool Usable(const VyrQelTopologicalObject* object)
  {
    return object && object->HasStatus(VyrQelTopStatus::Active) && object->HasStatus(VyrQelTopStatus::External);
  }
  // The current edges of a vertex, once each (a merged edge stands for its pieces).
  static void ActiveEdgesOf(const VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
  {
    edges.RemoveAll();
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges,
                         Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
    edges.RemoveDuplicate();
  }
  static VyrQelTopEdge* EdgeAt(const VyrQelListOfTopologicalObject& edges, int i)
  {
    return static_cast<VyrQelTopEdge*>(edges.GetAt(i));
  }

  // The end of the edge that is not vertex; null when vertex is neither end.
  static VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start == vertex)
      return end;
    return end == vertex ? start : nullptr;
  }
  static bool HasEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start == vertex || end == vertex;
  }
  static bool IsFirstVertex(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start == vertex;
  }

  static double CurveLength(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }
  // The point of the edge's curve at abscissa; false without a curve.
  static bool PointAt(const VyrQelTopEdge* edge, double abscissa, double* xyz)
  {
    VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve)
      return false;
    int segment = 0;
    curve->GetCoorOnTess(abscissa, segment, xyz);
    return true;
  }

  static constexpr double kBandRatio = 1.5;        // of the minimum size, under the layers of a spec
  static constexpr double kBandOutside = 1.01;     // of the band: farther, the edge does not count
  static constexpr double kBandJustInside = 0.01;  // of the band: this little inside, it does not either
  static constexpr double kNoBand = -1.0;          // a bead's spec without layers

  // The spec of an edge, whether the edge counts for a proximity at distance (it does not when the
  // spec has no readable layers outside a bead, or when the point lies beyond the band of its
  // layers or just inside it), and the band.
  struct SpecFilter
  {
    bool counts = false;
    VyrIQelStSpec* spec = nullptr;
    double band = 0.0;
    int kind = 0;
  };

  // The layers of a spec and the band they give; counts stays false when the edge is to be skipped.
  static SpecFilter FilterBySpec(const VyrQelTopEdge* edge, double distance)
  {
    SpecFilter filter;
    VyrIQelStSpec* spec = nullptr;
    filter.kind = static_cast<int>(edge->HasASpec(spec, 1));
    if (filter.kind == 0 || !spec)
    {
      filter.counts = true;
      return filter;
    }
    VyrQelTopManager* manager = edge->GetTopManager();
    VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
    const double minimum = specifications ? specifications->GetSimplificationSize() : 0.0;
    const VyrUnicodeString layersName("SizeLayers");
    int count = 0;
    std::vector<double> layers;
    bool read = SUCCEEDED(spec->GetNumberOfValues(layersName, count)) && count >= 1;
    if (read)
    {
      layers.resize(static_cast<std::size_t>(count));
      read = SUCCEEDED(spec->GetLocalSpecification(layersName, count, layers.data()));
    }
    if (!read)
    {
      if (edge->IsInBead())
      {
        filter.counts = true;
        filter.spec = spec;
        filter.band = kNoBand;
      }
      return filter;
    }
    double band = kBandRatio * minimum;
    for (double layer : layers)
      band += layer;
    if (distance > kBandOutside * band)
      return filter;
    if (band - distance > 0.0 && band - distance < kBandJustInside * band)
      return filter;
    filter.counts = true;
    filter.spec = spec;
    filter.band = band;
    return filter;
  }
};
