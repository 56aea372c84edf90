// A portion of a domain contour between two positions on it, with the contour's curve between them.

#include "VyrQelTopWireOnContour.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Multiplied by the scale factor to give a distance: with a scale factor of 1.0, a point counts as
// on the wire when it is less than 0.001 from it.
constexpr double kOnSideRatio = 0.001;  // of the topology's scale factor

// Without a trace printer installed, nothing is printed. The arguments go on as they are, so their
// types have to match the format.
void Print(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// The caller passes its own __LINE__, so that the trace points at the failing branch and not at
// this helper.
void Log(int line, const char* text) { VyrQelTraceServices::QelLogError("VyrQelTopWireOnContour", line, text, E_FAIL); }

// A missing contour, manager or specifications object gives 1.0, which leaves the tolerances
// derived from it usable as absolute lengths.
double ScaleFactorOf(const VyrQelTopDomainContour* contour)
{
  const VyrQelTopManager* manager = contour ? contour->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  return specifications ? specifications->GetScaleFactor() : 1.0;
}

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

// The position must not be null. The copy is a new object on the same contour, which the caller
// has to delete.
VyrQelTopPositionOnContour* CopyOf(const VyrQelTopPositionOnContour* position)
{
  return VyrQelTopPositionOnContour::CreatePositionOnContour(position->GetContour(), position->GetAbsOnContour(),
                                                             position->GetPositionOnEdge());
}

// The edge and vertex formats take one unsigned tag, 0 standing for none; the point format takes
// three doubles. Coordinates are asked for only when the position has a position on an edge.
void DumpEnd(const VyrQelTopPositionOnContour* position, const char* title, const char* edgeLine,
             const char* vertexLine, const char* pointLine)
{
  Print(title);
  Print("  absOnContour= %f\n", position->GetAbsOnContour());
  Print(edgeLine, TagOf(position->GetEdge()));
  Print(vertexLine, TagOf(position->GetVertex()));
  if (position->GetPositionOnEdge())
  {
    double xyz[3];
    position->GetCoordinates(xyz);
    Print(pointLine, xyz[0], xyz[1], xyz[2]);
  }
}
}  // namespace

// Takes ownership of both positions. They must be two distinct heap objects, since the destructor
// deletes each of them.
VyrQelTopWireOnContour::VyrQelTopWireOnContour(VyrQelTopPositionOnContour* start, VyrQelTopPositionOnContour* end)
  : _Start(start), _End(end)
{
}

VyrQelTopWireOnContour::~VyrQelTopWireOnContour()
{
  delete _Start;
  delete _End;
  if (_Curve)
    _Curve->Release();
}

// The wire works on copies, so the caller keeps its two positions and may delete them afterwards.
// The result is a new wire that belongs to the caller, or null.
VyrQelTopWireOnContour* VyrQelTopWireOnContour::CreateWireOnContour(const VyrQelTopPositionOnContour* first,
                                                                    const VyrQelTopPositionOnContour* last)
{
  if (!first || !last)
  {
    Log(__LINE__, "\"Invalid NULL position on contour \"");
    return nullptr;
  }
  if (!first->GetContour())
    return nullptr;
  // Abscissas are measured along one contour, so two positions on different contours would bound
  // no common portion.
  if (last->GetContour() != first->GetContour())
  {
    Log(__LINE__, "\"First and last position of wireOnContour are not in same contour\"");
    return nullptr;
  }
  // Held by smart pointers until both copies exist; if the second fails, the first is freed on
  // return.
  std::unique_ptr<VyrQelTopPositionOnContour> start(CopyOf(first));
  std::unique_ptr<VyrQelTopPositionOnContour> end(CopyOf(last));
  if (!start || !end)
    return nullptr;
  return new VyrQelTopWireOnContour(start.release(), end.release());
}

// The positions handed out still belong to the wire: they die with it and must not be deleted by
// the caller.
void VyrQelTopWireOnContour::GetExtremities(VyrQelTopPositionOnContour*& start, VyrQelTopPositionOnContour*& end) const
{
  start = _Start;
  end = _End;
}

VyrQelTopDomainContour* VyrQelTopWireOnContour::GetContour() const
{
  if (_Start)
    return _Start->GetContour();
  return _End ? _End->GetContour() : nullptr;
}

// The wire has no tag of its own: it answers with that of the edge its start lies on, so two wires
// starting on the same edge share a tag. 0 means no such edge.
std::uint32_t VyrQelTopWireOnContour::GetTag() const
{
  if (!_Start || !_Start->GetContour())
    return 0;
  const VyrQelTopPositionOnEdge* position = _Start->GetPositionOnEdge();
  return position && position->GetEdge() ? position->GetEdge()->GetTag() : 0;
}

// Built on the first call and kept in _Curve, so later changes to the extremities do not reach it.
// The wire keeps its reference and releases it in the destructor; callers get a borrowed pointer.
// A failure is not remembered, and the next call tries again.
VyrQelTessCurve* VyrQelTopWireOnContour::GetTessCurve()
{
  if (_Curve)
    return _Curve;
  if (!_Start || !_End)
  {
    Log(__LINE__, "\"Invalid null position\"");
    return nullptr;
  }
  VyrQelTopDomainContour* contour = _Start->GetContour();
  if (!contour)
    return nullptr;
  const double tolerance = ScaleFactorOf(contour);
  VyrQelTessCurve* whole = contour->GetTessSupport();
  if (!whole)
    return nullptr;
  // The range is cut to the contour's curve: on a contour of length 10, positions at -1 and 12
  // give 0 and 10.
  const double from = std::max(0.0, _Start->GetAbsOnContour());
  const double to = std::min(_End->GetAbsOnContour(), whole->GetLength(-1));
  double* points = nullptr;
  const int count = whole->GetCoordinates(from, to, points, tolerance, -1.0);
  // Frees the array that GetCoordinates allocated, also when fewer than two points came back and
  // no curve is made.
  const std::unique_ptr<double[]> own(points);
  if (count >= 2)
    _Curve = new VyrQelTessCurve(count, points, 1, nullptr);
  whole->Release();
  return _Curve;
}

// Builds the curve if need be; -1.0 means there is none, which differs from a real length of zero.
double VyrQelTopWireOnContour::GetLengthOnTess()
{
  const VyrQelTessCurve* curve = GetTessCurve();
  return curve ? curve->GetLength(-1) : -1.0;
}

// Lists the edges from the start's to the end's, following the contour's order of uses. With
// missing extremities the caller's list is left untouched; with no edge position on either end it
// comes back empty.
void VyrQelTopWireOnContour::GetArrayOfEdges(VyrQelListOfTopologicalObject& edges) const
{
  if (!_Start || !_End)
    return;
  edges.RemoveAll();
  const VyrQelTopDomainContour* contour = _Start->GetContour();
  const VyrQelTopPositionOnEdge* first = _Start->GetPositionOnEdge();
  const VyrQelTopPositionOnEdge* last = _End->GetPositionOnEdge();
  if (!contour || !first || !last)
    return;
  VyrQelTopEdge* firstEdge = first->GetEdge();
  const VyrQelTopEdge* lastEdge = last->GetEdge();
  // Both ends on one edge give that edge alone, without walking the contour.
  if (firstEdge && firstEdge == lastEdge)
  {
    edges.Append(firstEdge);
    return;
  }
  const VyrQelTopEdgeUse* use = nullptr;
  for (int i = 0; i < contour->GetNumberOfComponents() && !use; ++i)
    if (contour->GetComponentAt(i) && contour->GetComponentAt(i)->GetEdge() == firstEdge)
      use = contour->GetComponentAt(i);
  edges.Append(firstEdge);
  if (!use)
    return;
  // Bounded by the number of uses, so that a last edge off the contour ends the walk.
  for (int step = 0; step < contour->GetNumberOfComponents(); ++step)
  {
    // If the contour's uses are E1 E2 E3 E4 and E4 is followed by E1, a wire from E3 to E1 gives
    // E3, E4, E1. Uses without an edge are stepped over.
    use = contour->GetNextComponent(use);
    if (!use)
      return;
    if (VyrQelTopEdge* edge = use->GetEdge())
    {
      edges.Append(edge);
      if (edge == lastEdge)
        return;
    }
  }
}

// Decides by distance in space and not by comparing abscissas: the contour's point at the abscissa
// is projected on the wire's curve. An abscissa outside the contour's length, or a missing curve,
// answers 0.
unsigned char VyrQelTopWireOnContour::IsAbsOnWireSide(double contourAbscissa) const
{
  VyrQelTopDomainContour* contour = GetContour();
  if (!contour)
    return 0;
  if (contourAbscissa < 0.0 || contourAbscissa > contour->GetLengthOnTess())
    return 0;
  VyrQelTessCurve* whole = contour->GetTessSupport();
  if (!whole)
    return 0;
  // The curve is built lazily, so this const method may fill _Curve; hence the cast.
  VyrQelTessCurve* side = const_cast<VyrQelTopWireOnContour*>(this)->GetTessCurve();
  if (!side)
  {
    whole->Release();
    return 0;
  }
  const double tolerance = ScaleFactorOf(contour) * kOnSideRatio;
  double point[3];
  int segment = 0;
  whole->GetCoorOnTess(contourAbscissa, segment, point);
  // GetTessSupport's reference is given back on each path, here as soon as the point is known.
  whole->Release();
  double closest[3];
  double abscissa = 0.0;
  double distance = 0.0;
  side->ClosestPoint(point, closest, abscissa, distance);
  return distance < tolerance ? 1 : 0;
}

// On success the two outputs point at the wires' own positions, which the caller must not delete;
// otherwise both are null.
unsigned char VyrQelTopWireOnContour::AreConnected(const VyrQelTopWireOnContour* a, const VyrQelTopWireOnContour* b,
                                                   VyrQelTopPositionOnContour*& positionOfA,
                                                   VyrQelTopPositionOnContour*& positionOfB)
{
  positionOfA = positionOfB = nullptr;
  if (!a || !b || !a->_Start || !a->_End || !b->_Start || !b->_End)
    return 0;
  // A wire compared with itself is connected by definition, and its two ends are given without
  // checking that they meet.
  if (a == b)
  {
    positionOfA = a->_Start;
    positionOfB = a->_End;
    return 1;
  }
  // The first matching pair wins. For two halves of a closed contour, which meet at both ends, the
  // start of a with the end of b is reported, as it comes before the end of a with the start of b.
  VyrQelTopPositionOnContour* const pairs[4][2] = {
      {a->_Start, b->_Start}, {a->_Start, b->_End}, {a->_End, b->_Start}, {a->_End, b->_End}};
  for (const auto& pair : pairs)
    if (VyrQelTopPositionOnContour::AreOnSameLocation(pair[0], pair[1]))
    {
      positionOfA = pair[0];
      positionOfB = pair[1];
      return 1;
    }
  return 0;
}

void VyrQelTopWireOnContour::Dump() const
{
  // The dump asks for the curve and may therefore build and keep it, as a call to GetTessCurve
  // would.
  auto* self = const_cast<VyrQelTopWireOnContour*>(this);
  Print(" \n******* Begin TopWireOnContour dump ***********\n");
  Print("Tag of wire : %u\n", GetTag());
  const VyrQelTessCurve* curve = self->GetTessCurve();
  Print("length of : %f\n", curve ? curve->GetLength(-1) : -1.0);
  VyrQelTopDomainContour* contour = GetContour();
  if (!contour)
  {
    Print("No contour found\n");
    Print(" ******* End   TopWireOnContour dump ***********\n");
    return;
  }
  Print("wire on contour: %u (length=%f)\n", contour->GetTag(), contour->GetLengthOnTess());
  if (!_Start || !_End)
  {
    Print("No extremities found\n");
    Print(" ******* End   TopWireOnContour dump ***********\n");
    return;
  }
  DumpEnd(_Start, "First position on contour\n", "  First edge on wire on contour : %u\n",
          "  First vertex on wire on contour : %u\n", "  First point coordinates         : %f, %f, %f\n");
  DumpEnd(_End, "\nLast position on contour\n", "  Last edge on wire on contour : %u\n",
          "  Last vertex on wire on contour : %u\n", "  Last point coordinates         : %f, %f, %f\n");
  VyrQelListOfTopologicalObject edges;
  GetArrayOfEdges(edges);
  Print("\nDump list of %d current edges seen in wireOnContour:\n", edges.Size());
  for (int i = 0; i < edges.Size(); ++i)
  {
    const auto* edge = static_cast<const VyrQelTopEdge*>(edges.GetFastAt(i));
    if (!edge)
    {
      Print(" current edge NULL in position %d in wireOnContour\n", i);
      continue;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    Print(" current edge %u (%c,%c) (%s),(V%u, V%u), len=%f\n", edge->GetTag(),
          edge->IsActive() ? 'A' : 'I', edge->IsExternal() ? 'E' : 'N', edge->IsA(), TagOf(start), TagOf(end),
          edge->GetLengthOnTess());
  }
  Print(" ******* End   TopWireOnContour dump ***********\n");
}
