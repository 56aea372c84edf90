// A point of an edge, by its abscissa along the edge's tessellation and the end vertex it sits at.

#include "VyrQelTopPositionOnEdge.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <cmath>

namespace
{
constexpr double kRelativeLengthTolerance = 1e-10;  // of the topology's scale factor

// What a dump writes, whatever the trace settings.
void PrintAlways(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// What a failed check or a missing edge says, written only while the topology prints.
void Print(const char* format, auto... values)
{
  if (VyrQelTopPrint::Get())
    PrintAlways(format, values...);
}

// The scale factor of the topology that owns the vertex, else the edge; 1 without one.
double ScaleOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  const VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager && edge)
    manager = edge->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  return specifications ? specifications->GetScaleFactor() : 1.0;
}
}  // namespace

VyrQelTopPositionOnEdge::VyrQelTopPositionOnEdge() = default;

// A failed check does not stop the construction: the object keeps the values it was given, and the
// failure is dumped and logged. The const_cast lets a position built from a const edge later hand
// out a modifiable one.
VyrQelTopPositionOnEdge::VyrQelTopPositionOnEdge(const VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex)
  : _Abscissa(abscissa), _Edge(const_cast<VyrQelTopEdge*>(edge)), _Vertex(vertex)
{
  const short check = Check();
  if (check == Valid)
    return;
  Dump();
  Print("Check KO dans le constructeur de VyrQelTopPositionOnEdge : chk=%d\n", check);
  if (_Edge)
    _Edge->Dump();
  if (_Vertex)
    _Vertex->Dump();
  VyrQelTraceServices::QelLogError("VyrQelTopPositionOnEdge", __LINE__,
                                   "\"Check KO dans le constructeur de VyrQelTopPositionOnEdge\\n\"", E_FAIL);
}

// Replaces all three values without running Check, unlike the constructor and SetVertex.
void VyrQelTopPositionOnEdge::Reset(const VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex)
{
  _Edge = const_cast<VyrQelTopEdge*>(edge);
  _Abscissa = abscissa;
  _Vertex = vertex;
}

short VyrQelTopPositionOnEdge::Check() const
{
  // Without an edge the abscissa is held to the range 0 to 1, and the vertex is not examined.
  if (!_Edge)
    return _Abscissa < 0.0 || _Abscissa > 1.0 ? AbscissaOutOfUnit : Valid;
  const double tolerance = kRelativeLengthTolerance * ScaleOf(_Edge, _Vertex);
  // The lower limit is exact, while the upper one has slack for rounding in the summed length: a
  // scale factor of 1000 allows 1e-7 beyond the end.
  if (_Abscissa < 0.0 || _Abscissa > _Edge->GetLengthOnTess() + tolerance)
    return AbscissaOutOfEdge;
  if (_Vertex)
  {
    // Only membership among the edge's current ends is tested, not whether the abscissa lies at
    // that end.
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    _Edge->GetCurrentVertices(start, end);
    if (_Vertex != start && _Vertex != end)
      return VertexNotAnEnd;
  }
  return Valid;
}

// Returns 0 on success, -1 for a null array, -2 without an edge and -3 without a curve. The array
// is zeroed for -2 but left untouched for -3, so callers that ignore the code should initialise
// it. The point comes from the abscissa, not from the vertex.
int VyrQelTopPositionOnEdge::GetCoord(double coordinates[3]) const
{
  if (!coordinates)
    return -1;
  if (!_Edge)
  {
    coordinates[0] = coordinates[1] = coordinates[2] = 0.0;
    Print(" VyrQelTopPositionOnEdge::GetCoord  : no Edge !\n");
    return -2;
  }
  const VyrQelTessCurve* curve = _Edge->GetCurveOnSupport();
  if (!curve)
    return -3;
  int segment = 0;
  curve->GetCoorOnTess(_Abscissa, segment, coordinates);
  return 0;
}

short VyrQelTopPositionOnEdge::IsBetweenAbsc(const VyrQelTopPositionOnEdge* first, const VyrQelTopPositionOnEdge* second,
                                             double tolerance) const
{
  if (!first || !second || first->_Edge != second->_Edge)
    return 0;
  const double a = _Abscissa;
  const double a1 = first->_Abscissa;
  const double a2 = second->_Abscissa;
  // The two bounds may come in either order: 5 lies between 8 and 2 through the second test. The
  // tolerance widens the interval at both ends.
  const bool inside = (a1 - tolerance <= a && a <= a2 + tolerance) || (a2 - tolerance <= a && a <= a1 + tolerance);
  return inside ? 1 : 0;
}

// Returns 1 for a match on the same edge, 2 for a match through a vertex shared by different
// edges, and 0 otherwise.
int VyrQelTopPositionOnEdge::IsEqual(const VyrQelTopPositionOnEdge* other, double tolerance) const
{
  if (!other)
    return 0;
  if (_Edge != other->_Edge)
  {
    VyrQelTopVertex* here = IsExtremity(tolerance);
    return here && here == other->IsExtremity(tolerance) ? 2 : 0;
  }
  // On an open edge a vertex settles the question. On a closed one the same vertex stands at both
  // ends, so the abscissas must decide, and 0 and the full length count as different.
  if (_Edge && _Vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    _Edge->GetCurrentVertices(start, end);
    if (start != end)
      return _Vertex == other->_Vertex ? 1 : 0;
  }
  return std::fabs(other->_Abscissa - _Abscissa) <= tolerance ? 1 : 0;
}

// A stored vertex is returned at once, whatever the abscissa; otherwise the vertex is deduced from
// the distance to the ends.
VyrQelTopVertex* VyrQelTopPositionOnEdge::IsExtremity(double tolerance) const
{
  if (_Vertex)
    return _Vertex;
  if (!_Edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  const double length = _Edge->GetLengthOnTess();
  const bool nearStart = _Abscissa < tolerance;
  const bool nearEnd = _Abscissa > length - tolerance;
  // On an edge shorter than twice the tolerance both tests can hold, and the nearer end wins:
  // length 1, tolerance 0.8 and abscissa 0.6 give the end.
  if (nearStart && nearEnd)
    return _Abscissa >= 0.5 * length ? end : start;
  if (nearStart)
    return start;
  if (nearEnd)
    return end;
  return nullptr;
}

// The vertex is stored even when the check fails; the failure is only printed.
void VyrQelTopPositionOnEdge::SetVertex(VyrQelTopVertex* vertex)
{
  _Vertex = vertex;
  const short check = Check();
  if (check != Valid)
    Print("VyrQelTopPositionOnEdge:: SetVertex : rc = %d\n", check);
}

// A point at the position: on the vertex when there is one or the position lies within half the
// simplification size of an end, else on the edge, kept that far inside the edge near its ends.
VyrQelPointOnSupport* VyrQelTopPositionOnEdge::CreatePointOnSupport() const
{
  // Support and simplification size come from the topology of the vertex, or of the edge when
  // there is no vertex. If either is missing, no point is created.
  VyrQelTopManager* manager = _Vertex ? _Vertex->GetTopManager() : _Edge ? _Edge->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!support || !specifications)
    return nullptr;
  const double size = specifications->GetSimplificationSize();
  // Creates a point at the vertex's current coordinates. A null vertex, as when the edge lacks a
  // current end, gives null.
  auto onVertex = [support](VyrQelTopVertex* vertex) -> VyrQelPointOnSupport* {
    if (!vertex)
      return nullptr;
    auto* point = new VyrQelTop0DPointOnSupport(vertex, support);
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    point->SetCoordinates(xyz);
    return point;
  };
  if (_Vertex)
    return onVertex(_Vertex);

  const VyrQelTessCurve* curve = _Edge ? _Edge->GetCurveOnSupport() : nullptr;
  if (!curve || curve->GetNumberOfPoints() < 1)
    return nullptr;
  const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  // With size 2 and length 10, abscissas up to 1 go to the start vertex and those from 9 on to the
  // end vertex. The start is tested first, so it wins on a very short edge.
  if (_Abscissa <= 0.5 * size)
    return onVertex(start);
  if (_Abscissa >= length - 0.5 * size)
    return onVertex(end);

  VyrQel2DPointOnSupport location;
  curve->LocatePoint(&location, _Abscissa, nullptr);
  auto* point = new VyrQelTop1DPointOnSupport(_Edge, _Abscissa, &location);
  // Still with size 2 and length 10, a point between 1 and 2 is moved forward by 1 and one between
  // 8 and 9 back by 1, away from the nearby vertex. If the direction cannot be evaluated, the
  // point stays where it is and is still returned.
  if (_Abscissa <= size || _Abscissa >= length - size)
  {
    double direction[3] = {0.0, 0.0, 0.0};
    if (SUCCEEDED(point->EvalDirection(direction)))
      point->Displace(direction, _Abscissa <= size ? 0.5 * size : -0.5 * size, nullptr,
                      VyrQelPointOnSupport::Geodesic);
  }
  return point;
}

void VyrQelTopPositionOnEdge::Dump() const
{
  PrintAlways(" \n******* Begin TopPositionOnEdge dump ***********\n");
  PrintAlways("Parameter on parent edge (%u) p = %f (l %f)\n", _Edge ? _Edge->GetTag() : 0u, _Abscissa,
              _Edge ? _Edge->GetLengthOnTess() : 0.0);
  // The return code of GetCoord is ignored, so the zeros set here are what prints when the edge
  // has no curve.
  double xyz[3] = {0.0, 0.0, 0.0};
  GetCoord(xyz);
  PrintAlways("Coordinates at position : x=%f, y=%f, z=%f\n", xyz[0], xyz[1], xyz[2]);
  PrintAlways(" ******* End   TopPositionOnEdge dump ***********\n");
}

VyrQelTopPositionOnEdge::~VyrQelTopPositionOnEdge()
{
  // The edge and vertex are not owned, so the pointers are cleared and nothing is deleted. An
  // abscissa of -1 is a value that Check rejects.
  _Abscissa = -1.0;
  _Edge = nullptr;
  _Vertex = nullptr;
}
