// The ends of a fillet: the start and end sides or vertices that close its chain of shapes, found
// for one shape, a ring or a chain, and lengthened along the boundary to the next real corner.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

using namespace VyrQelTopFilletTools;

namespace
{
constexpr double kStraightVertexAngle = 170.0;  // degrees: a vertex inside a straight line
// Both limits are exclusive: a corner of 90 degrees qualifies, one of exactly 60 or 120 does not.
constexpr double kCornerLowAngle = 60.0;        // degrees: a corner that may close a dart
constexpr double kCornerHighAngle = 120.0;
constexpr double kExtensionStopAngle = 150.0;  // degrees: the walk along the boundary stops here
constexpr double kExtensionMaxTurning = 90.0;  // degrees: an end side that turns more is kept
constexpr int kExtensionMaxEdges = 2;
constexpr double kTurningToleranceRatio = 1e-6;  // of the curve's length

// Both ends of a side meet its fillet's boundary at a corner, and the side is straight inside.
bool IsDartSide(const VyrQelTopWire* side, const VyrQelTopWire* boundary)
{
  if (!side)
    return false;
  VyrQelListOfTopologicalObject vertices;
  side->GetAllVertices(vertices, 0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  side->GetCurrentVertices(start, end);
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
  {
    // The end vertices are left out here because their angle inside the side says nothing; below
    // they are measured in the boundary.
    if (!vertex || vertex == start || vertex == end)
      continue;
    if (Degrees(AngleInWire(side, vertex)) <= kStraightVertexAngle)
      return false;
  }
  for (VyrQelTopVertex* vertex : {start, end})
  {
    const double angle = Degrees(AngleInWire(boundary, vertex));
    if (!(angle > kCornerLowAngle && angle < kCornerHighAngle))
      return false;
  }
  return true;
}
}  // namespace

// The sides or vertices that close the fillet, found before they are stored.
struct VyrQelTopFillet::Extremities
{
  // The wires are owned here, while the vertices are borrowed from the topology. An end is
  // described by a side or by a vertex, and both may stay empty.
  std::unique_ptr<VyrQelTopWire> start;
  std::unique_ptr<VyrQelTopWire> end;
  VyrQelTopVertex* startVertex = nullptr;
  VyrQelTopVertex* endVertex = nullptr;
  std::vector<std::unique_ptr<VyrQelTopWire>> internal;  // joining edges of a ring
};

// ---- Extremities ----------------------------------------------------------------------------------

HRESULT VyrQelTopFillet::ExtremitiesOfOneShape(VyrQelTopShape* shape, Extremities& found) const
{
  // The number of boundary wires and then of sides decides: a ring is cut at a joining edge, one
  // or two sides give end vertices, three or four give a side and what lies opposite, and five or
  // more may give dart sides. A shape without boundary has no ends, which is not an error.
  const int boundaries = shape->GetNbBoundaryWires();
  if (boundaries == 0)
    return S_OK;
  if (boundaries >= 2)
  {
    VyrQelListOfTopologicalObject joining;
    VYR_TRY(GetInternalEdgesFromBoundaries(shape, joining));
    if (joining.Size() == 0)
      return VYR_FILLET_FAIL("the ring has no joining edge");
    for (int i = 0; i < joining.Size(); ++i)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(joining.GetAt(i));
      auto wire = std::make_unique<VyrQelTopWire>(edge, 1, 1);
      if (i == 0)
      {
        // The first joining edge closes the ring on both ends, so start and end are the same edge.
        // The copy must be made before the wire is moved into start.
        found.end = std::make_unique<VyrQelTopWire>(*wire);
        found.start = std::move(wire);
      }
      else
        found.internal.push_back(std::move(wire));
    }
    return S_OK;
  }

  const std::vector<VyrQelTopWire*> sides = Sides(shape, 1);
  const int count = static_cast<int>(sides.size());
  if (count == 1 || count == 2)
  {
    if (sides[0])
      sides[0]->GetCurrentVertices(found.startVertex, found.endVertex);
    return S_OK;
  }
  if (count == 3 || count == 4)
  {
    const std::vector<VyrQelTopWire*> special = SpecialSides(shape);
    // The first special side is preferred as start, with the first side of the shape as fallback.
    VyrQelTopWire* start = !special.empty() && special[0] ? special[0] : sides[0];
    VyrQelTopWire* opposite = nullptr;
    VyrQelTopVertex* oppositeVertex = nullptr;
    shape->GetOppositeSide(start, 0, opposite, oppositeVertex);
    found.start = Copy(start);
    found.end = Copy(opposite);
    // A four-sided shape typically ends in a side and a triangle in a vertex, so the vertex is
    // stored just when there is no opposite side.
    found.endVertex = opposite ? nullptr : oppositeVertex;
    return S_OK;
  }
  static const VyrSwitch noDart("VyrQelNoDartComputation");
  if (count >= 5 && !IsClosedBody() && !noDart.IsOn())
  {
    auto* self = const_cast<VyrQelTopFillet*>(this);
    const VyrQelArrayOfPtr* wires = self->GetBoundaryWires();
    const auto* boundary = wires && wires->Size() > 0 ? static_cast<const VyrQelTopWire*>((*wires)[1]) : nullptr;
    // The two sides are tested independently, so a fillet may get one end, both or none here.
    if (IsDartSide(sides[0], boundary))
      found.start = Copy(sides[0]);
    if (IsDartSide(sides[1], boundary))
      found.end = Copy(sides[1]);
  }
  return S_OK;
}

HRESULT VyrQelTopFillet::ExtremitiesOfShapes(Extremities& found) const
{
  // Without joining sides there is nothing to measure the ends from, so the fillet is left without
  // ends.
  if (_InternalSides.empty())
    return S_OK;
  const unsigned char open = IsClosedBody() ? 0 : 1;
  VyrQelTopWire* opposite = nullptr;
  // The start is what lies opposite the first joining side in the front shape, and the end is
  // found likewise in the back shape. If a side is found, the vertex is cleared, so that an end is
  // not described twice.
  _Shapes.front()->GetOppositeSide(_InternalSides.front().get(), open, opposite, found.startVertex);
  found.start = Copy(opposite);
  if (found.start)
    found.startVertex = nullptr;
  opposite = nullptr;
  _Shapes.back()->GetOppositeSide(_InternalSides.back().get(), open, opposite, found.endVertex);
  found.end = Copy(opposite);
  if (found.end)
    found.endVertex = nullptr;
  return S_OK;
}

// Lengthens an end side of a three-sided end shape along the boundary, over up to two edges, to
// the next real corner of the boundary.
void VyrQelTopFillet::ExtendEndSide(VyrQelTopShape* shape, std::unique_ptr<VyrQelTopWire>& side, const char* trace)
{
  const VyrQelArrayOfPtr* wires = GetBoundaryWires();
  if (!shape || shape->GetNbSides() != 3 || !side || !wires || wires->Size() != 1)
    return;
  // This array counts from 1, so index 1 is its single wire; the lists read with GetAt count from
  // 0.
  const auto* boundary = static_cast<const VyrQelTopWire*>((*wires)[1]);
  if (!boundary)
    return;
  double turning = 0.0;
  if (VyrQelTessCurve* curve = side->BuildCurve(1))
  {
    const double tolerance = kTurningToleranceRatio * side->GetLength();
    // The tolerance is passed squared: a side of length 10 gives 1e-5 and so 1e-10.
    turning = curve->GetTurningAngle(tolerance * tolerance);
    curve->Release();
  }
  if (Degrees(turning) >= kExtensionMaxTurning)
    return;

  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  VyrQelTopEdge* endEdges[2] = {nullptr, nullptr};
  side->GetExtremities(ends[0], endEdges[0], ends[1], endEdges[1]);
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopVertex* vertex = ends[k];
    // An end that already sits at a corner of the boundary stays. It is moved just when it lies in
    // a nearly straight stretch, above 170 degrees.
    if (!vertex || Degrees(AngleInWire(boundary, vertex)) <= kStraightVertexAngle)
      continue;
    VyrQelTopEdge* previous = nullptr;
    VyrQelTopEdge* next = nullptr;
    if (FAILED(boundary->GetPrevNext(vertex, previous, next)))
      continue;
    // Walk away from the side, in the boundary's direction or against it.
    const bool forward = endEdges[k] == previous;
    // If the side's last edge is not one of the two boundary edges at this vertex, there is no
    // direction in which to continue it.
    if (!forward && endEdges[k] != next)
      continue;
    VyrQelTopEdge* edge = forward ? next : previous;
    std::vector<VyrQelTopEdge*> walked;
    double stopAngle = -1.0;
    VyrQelTopVertex* at = vertex;
    // With boundary angles of 165 and then 140 degrees, two edges are walked and the walk stops at
    // 140. With 165 and 160 no corner is reached within two edges, stopAngle stays at -1 and this
    // end is not lengthened.
    while (edge && static_cast<int>(walked.size()) < kExtensionMaxEdges)
    {
      walked.push_back(edge);
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      edge->GetCurrentVertices(first, second);
      // Steps to the other end of the edge, whichever way the edge itself is oriented.
      at = first == at ? second : first;
      const double angle = Degrees(AngleInWire(boundary, at));
      if (angle <= kExtensionStopAngle)
      {
        stopAngle = angle;
        break;
      }
      VyrQelTopEdge* before = nullptr;
      VyrQelTopEdge* after = nullptr;
      if (FAILED(boundary->GetPrevNext(at, before, after)))
        break;
      edge = forward ? after : before;
    }
    if (stopAngle < 0.0)
      continue;
    VyrQelListOfTopologicalObject edges;
    if (k == 0)
    {
      // The wire needs its edges in sequence. At the first end the walked edges come before the
      // side and in reverse: walked e1, e2 and side s give e2, e1, s. At the second end they
      // follow as s, e1, e2.
      for (auto it = walked.rbegin(); it != walked.rend(); ++it)
        edges.Append(*it);
      for (VyrQelTopologicalObject* own : side->GetEdges())
        edges.Append(own);
    }
    else
    {
      for (VyrQelTopologicalObject* own : side->GetEdges())
        edges.Append(own);
      for (VyrQelTopEdge* extra : walked)
        edges.Append(extra);
    }
    if (VyrQelTopWire* longer = VyrQelTopWire::CreateWire(edges))
    {
      // Replacing the wire frees the old one, so its ends are read again before the second end is
      // handled. If no wire could be built, the side stays as it was.
      side.reset(longer);
      VyrQelTraceServices::_Print->TraPrint(trace, static_cast<int>(_Tag), stopAngle);
      side->GetExtremities(ends[0], endEdges[0], ends[1], endEdges[1]);
    }
  }
}

// Finds the ends first and stores them last. The shapes must be in chain order and, for more than
// one shape, the joining sides must be set, since the ends are measured from them.
HRESULT VyrQelTopFillet::ComputeExtremities()
{
  VyrQelTopManagerAlgorithms* algorithms = GetAlgorithms();
  if (!algorithms)
    return E_UNEXPECTED;
  if (!algorithms->GetTopManager())
    return VYR_FILLET_FAIL("no topology manager");
  if (_Shapes.empty())
    return VYR_FILLET_FAIL("the fillet has no shape");

  // Results are gathered in a local object, so a failure in the search returns before the stored
  // ends are touched.
  Extremities found;
  if (_Shapes.size() == 1)
    VYR_TRY(ExtremitiesOfOneShape(_Shapes.front(), found));
  else
    VYR_TRY(ExtremitiesOfShapes(found));
  // A lone ring's joining edges are found anew at every computation.
  if (_Shapes.size() == 1)
    _InternalSides.clear();
  for (auto& internal : found.internal)
    _InternalSides.push_back(std::move(internal));

  bool startChanged = false;
  bool endChanged = false;
  // A one-shape fillet keeps the ends just found; lengthening applies to the two end shapes of a
  // chain.
  if (_Shapes.size() > 1)
  {
    const VyrQelTopWire* before = found.start.get();
    ExtendEndSide(_Shapes.front(), found.start,
                  "VyrQelTopFillet::ComputeExtremities: Modification start side du fillet = %i, angle = %f \n");
    startChanged = found.start.get() != before;
    before = found.end.get();
    ExtendEndSide(_Shapes.back(), found.end,
                  "VyrQelTopFillet::ComputeExtremities: Modification end side du fillet = %i, angle = %f \n");
    endChanged = found.end.get() != before;
  }

  SetStartSide(found.start.get());
  SetEndSide(found.end.get());
  _StartVertex = found.startVertex;
  _EndVertex = found.endVertex;
  // Dumped after both sides and both vertices are stored, so that the output shows the new ends
  // together.
  if (startChanged)
    Dump();
  if (endChanged)
    Dump();
  return S_OK;
}
