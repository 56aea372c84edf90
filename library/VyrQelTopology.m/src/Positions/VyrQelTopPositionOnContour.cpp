// A point of a domain contour: its abscissa along the contour and the position on edge that holds it.

#include "VyrQelTopPositionOnContour.h"

#include "VyrQelTessSupport.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

namespace
{
constexpr double kRelativeVertexTolerance = 0.001;  // of the support's scale

// Writes whenever a trace sink exists, and does nothing without one.
void Print(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

HRESULT Log(int line, const char* text)
{
  return VyrQelTraceServices::QelLogError("VyrQelTopPositionOnContour", line, text, E_FAIL);
}

// The position on the contour's edge at a contour abscissa, snapped to a vertex within tolerance.
VyrQelTopPositionOnEdge* LocateOnContour(VyrQelTopDomainContour* contour, double abscissa, double tolerance)
{
  // The contour turns its own abscissa into an edge use and an abscissa along that use's edge. No
  // use, no edge or a missing current end gives null.
  VyrQelTopEdgeUse* use = nullptr;
  double edgeAbscissa = 0.0;
  contour->GetComponentFromAbs(abscissa, use, edgeAbscissa);
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  const double length = edge->GetLengthOnTess();
  // With length 10 and tolerance 0.1, 0.05 becomes 0 at the start vertex and 9.95 becomes 10 at
  // the end vertex. The start is tested first, so it wins on an edge too short to separate the
  // two. The caller owns the new object.
  if (edgeAbscissa < tolerance)
    return new VyrQelTopPositionOnEdge(edge, 0.0, start);
  if (edgeAbscissa > length - tolerance)
    return new VyrQelTopPositionOnEdge(edge, length, end);
  return new VyrQelTopPositionOnEdge(edge, edgeAbscissa, nullptr);
}
}  // namespace

// Takes ownership of positionOnEdge, which the destructor deletes; the contour is only referenced.
VyrQelTopPositionOnContour::VyrQelTopPositionOnContour(VyrQelTopDomainContour* contour, double abscissa,
                                                       double scale, VyrQelTopPositionOnEdge* positionOnEdge)
  : _Abscissa(abscissa), _Scale(scale), _Contour(contour), _PositionOnEdge(positionOnEdge)
{
}

VyrQelTopPositionOnContour::~VyrQelTopPositionOnContour()
{
  _Contour = nullptr;
  delete _PositionOnEdge;
}

// Checks its input, then builds the position from a copy of the given edge position or from one
// located on the contour. A null return means failure: a null contour, an abscissa out of range or
// a vertex foreign to its edge is also logged, while a missing support is silent.
VyrQelTopPositionOnContour* VyrQelTopPositionOnContour::CreatePositionOnContour(
    VyrQelTopDomainContour* contour, double abscissa, VyrQelTopPositionOnEdge* positionOnEdge)
{
  if (!contour)
  {
    Log(__LINE__, "\"Invalid NULL contour\"");
    return nullptr;
  }
  const VyrQelTopManager* manager = contour->GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return nullptr;
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  // Both limits are accepted, so 0 and the full contour length are valid.
  if (abscissa < 0.0 || abscissa > contour->GetLengthOnTess())
  {
    Log(__LINE__, "\"Invalid abscissa on contour\"");
    return nullptr;
  }

  VyrQelTopPositionOnEdge* own = nullptr;
  if (positionOnEdge)
  {
    VyrQelTopEdge* edge = positionOnEdge->GetEdge();
    VyrQelTopVertex* vertex = positionOnEdge->GetVertex();
    // The vertex can only be checked when the given position has both an edge and a vertex; it
    // must then be one of the edge's current ends.
    if (edge && vertex)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (vertex != start && vertex != end)
      {
        Log(__LINE__, "\" vtx not found in edge\"");
        return nullptr;
      }
    }
    // The copy leaves the caller's object with the caller, as the new position deletes its own.
    own = new VyrQelTopPositionOnEdge(*positionOnEdge);
  }
  else
  {
    // The snapping distance follows the model's scale: a scale of 100 gives 0.1.
    own = LocateOnContour(contour, abscissa, kRelativeVertexTolerance * scale);
    if (!own)
      return nullptr;
  }
  return new VyrQelTopPositionOnContour(contour, abscissa, scale, own);
}

// Positions on different contours, or a null one, do not match. Two vertices are compared before
// abscissas, so on a closed contour abscissa 0 and the full length match when both hold the same
// vertex.
bool VyrQelTopPositionOnContour::AreOnSameLocation(const VyrQelTopPositionOnContour* first,
                                                   const VyrQelTopPositionOnContour* second)
{
  if (!first || !second || first->_Contour != second->_Contour)
    return false;
  if (first == second)
    return true;
  const VyrQelTopVertex* firstVertex = first->GetVertex();
  const VyrQelTopVertex* secondVertex = second->GetVertex();
  if (firstVertex && secondVertex)
    return firstVertex == secondVertex;
  // Reached when at least one position has no vertex. The comparison is exact, without tolerance.
  return first->_Abscissa == second->_Abscissa;
}

// The vertex's current coordinates take priority over the point computed on the edge's curve.
// Without an edge position the result is the origin.
void VyrQelTopPositionOnContour::GetCoordinates(double coordinates[3]) const
{
  coordinates[0] = coordinates[1] = coordinates[2] = 0.0;
  if (!_PositionOnEdge)
    return;
  if (const VyrQelTopVertex* vertex = _PositionOnEdge->GetVertex())
    vertex->GetCurrentCoor(coordinates);
  else
    _PositionOnEdge->GetCoord(coordinates);
}

// Null when there is no edge position, so callers must test the result.
VyrQelTopEdge* VyrQelTopPositionOnContour::GetEdge() const
{
  return _PositionOnEdge ? _PositionOnEdge->GetEdge() : nullptr;
}

VyrQelTopVertex* VyrQelTopPositionOnContour::GetVertex() const
{
  return _PositionOnEdge ? _PositionOnEdge->GetVertex() : nullptr;
}

// Prints placeholders for what is absent: tag 0 and length -1 without a contour, tag 0 without an
// edge or vertex.
void VyrQelTopPositionOnContour::Dump() const
{
  Print(" \n******* Begin PositionOnContour dump ***********\n");
  Print("Contour : %u (length= %f\n", _Contour ? _Contour->GetTag() : 0u,
        _Contour ? _Contour->GetLengthOnTess() : -1.0);
  Print("Abscissa on contour = %f\n", _Abscissa);
  if (_PositionOnEdge)
  {
    double xyz[3];
    GetCoordinates(xyz);
    Print("Coordinates at position : x=%f, y=%f, z=%f\n", xyz[0], xyz[1], xyz[2]);
    Print("  Edge seen by pointOnEdge : %u\n", GetEdge() ? GetEdge()->GetTag() : 0u);
    Print("  Vertex seen by pointOnEdge : %u\n", GetVertex() ? GetVertex()->GetTag() : 0u);
  }
  Print(" ******* End   PositionOnContour dump ***********\n");
}
