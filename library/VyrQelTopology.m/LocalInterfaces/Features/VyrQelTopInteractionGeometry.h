// Small measures on tessellated curves and topology that the feature interaction solver repeats:
// points and tangents at abscissas, closest points, edge ends, support normals, wire curves, the
// records of an intersection object, ancestor places and the mesh part's name for the traces.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"

#include <memory>
#include <string>
#include <vector>

class VyrQelTessSupport;
class VyrQelTopManager;
class VyrQelTopWire;

class VyrQelTopInteractionGeometry
{
public:
  struct ReleaseCurve
  {
    void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
  };
  using CurveHandle = std::unique_ptr<VyrQelTessCurve, ReleaseCurve>;

  struct Foot
  {
    double s = 0.0;  // abscissa on the curve
    double d = 0.0;  // distance
    VyrMathVector point;
  };

  static double Length(const VyrQelTessCurve* curve)
  {
    const int n = curve ? curve->GetNumberOfPoints() : 0;
    return n > 0 ? curve->GetAbscissa()[n - 1] : 0.0;
  }
  static VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
  {
    VyrMathVector p;
    int segment = 0;
    curve->GetCoorOnTess(s, segment, p.Data());
    return p;
  }
  static Foot Closest(const VyrQelTessCurve* curve, const VyrMathVector& p)
  {
    Foot foot;
    curve->ClosestPoint(p.Data(), foot.point.Data(), foot.s, foot.d);
    return foot;
  }
  // The unit tangent at s over a window of the tolerance; the zero vector when there is none.
  static VyrMathVector TangentAt(const VyrQelTessCurve* curve, double s, double tolerance)
  {
    VyrMathVector t;
    if (FAILED(curve->GetTangent(s, t.Data(), tolerance, 0)))
      return {};
    return t.Normalized();
  }
  static VyrMathVector EdgeTangentAt(const VyrQelTopEdge* edge, double s, double tolerance)
  {
    VyrMathVector t;
    if (FAILED(edge->GetTangentOnTess(s, t.Data(), tolerance, 0)))
      return {};
    return t.Normalized();
  }
  static VyrMathVector EdgeTangentAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex, double tolerance)
  {
    VyrMathVector t;
    if (FAILED(edge->GetTangentOnTess(vertex, t.Data(), tolerance, 0)))
      return {};
    return t.Normalized();
  }
  static VyrMathVector Coordinates(const VyrQelTopVertex* vertex)
  {
    VyrMathVector p;
    vertex->GetCurrentCoor(p.Data());
    return p;
  }
  // Both current end vertices, or false.
  static bool Ends(const VyrQelTopEdge* edge, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
  {
    start = end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start && end;
  }
  static VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start == vertex ? end : start;
  }
  // The support normal at the point; the zero vector where it cannot be located.
  static VyrMathVector NormalAt(VyrQelTessSupport* support, const VyrMathVector& p)
  {
    VyrQel2DPointOnSupport located(support, p.Data());
    double distance = 0.0;
    VyrMathVector n;
    if (FAILED(located.LocateOnSupport(&distance, 0)) || FAILED(located.EvalDirection(n.Data())))
      return {};
    return n.Normalized();
  }
  // One record of an intersection object: three abscissas on each curve, the distance and kinds.
  struct Record
  {
    double a[3] = {0, 0, 0};
    double b[3] = {0, 0, 0};
    double distance = 0.0;
    int k1 = 0;
    int k2 = 0;
  };
  static std::vector<Record> Records(const VyrQelTessCurveInt* intersections);
  // A fresh intersection object of the type over the two curves, holding the records, in target.
  static HRESULT Replace(std::unique_ptr<VyrQelTessCurveInt>& target, VyrQelTessCurve* reference,
                         VyrQelTessCurve* edgeCurve, VyrQelTessSupport* support, TessCurveIntersectionType type,
                         const std::vector<Record>& records);
  // The total length on the second curve that the records cover.
  static double CoveredLength(const VyrQelTessCurveInt* intersections);
  // The ancestor form of a place on an edge, which stays valid while the edge is cut.
  static void ToAncestor(VyrQelTopEdge*& edge, double& abscissa);
  // Whether the wire's two end vertices are one.
  static bool IsLoopWire(const VyrQelTopWire* wire);
  // The wire's curve, marked closed for a loop; null when it cannot be built.
  static CurveHandle WireCurve(const VyrQelTopWire* wire);
  static std::string MeshPartName(VyrQelTopManager* manager);
  // The length of the support's scale category.
  static double Scale(VyrQelTessSupport* support);

  // +1 when p lies on the left of the curve's direction t at q (seen along the normal n), else -1.
  static int Side(const VyrMathVector& n, const VyrMathVector& t, const VyrMathVector& q, const VyrMathVector& p)
  {
    return (n ^ t) * (p - q).Normalized() > 0.0 ? 1 : -1;
  }
};
