/*
 * Holds a fillet as an ordered chain of shapes, with the cross lines between them and a side or a
 * vertex at each end, on top of a skin that holds the faces. Initialize opens the chain for
 * additions and Remove empties it again; additions made while it is closed are ignored. The two
 * ends drive the rest: they cut the boundary into main sides, decide whether the fillet loops, and
 * say which way round two chains are joined. Measures are stored by ComputeGeometricalData and
 * read back by the getters, the sharpening test and the dump.
 */
#include "VyrQelTopFillet.h"

#include "VyrHandOut.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace VyrQelTopFilletTools;

namespace
{
constexpr int kInitialCapacity = 15;
constexpr double kSharpeningAngle = std::numbers::pi / 4.0;
constexpr double kSharpeningSizeRatio = 0.707;  // of the minimum mesh size
// Fractions of a side's length. The ends themselves are not sampled.
constexpr double kSampleAbscissas[] = {0.25, 0.5, 0.75};

// The support normal on the fillet's face that carries the edge, at an abscissa along the edge.
HRESULT NormalOnEdge(VyrQelTopSkin& skin, VyrQelTopEdge* edge, double edgeAbscissa, double normal[3])
{
  // The use of the edge on this skin selects the face whose normal is wanted, since an edge can
  // border several faces.
  VyrQelTopEdgeUse* use = edge ? skin.GetEdgeUse(edge, 1, 0) : nullptr;
  if (!use || !edge->GetCurveOnSupport())
    return VYR_FAIL("the edge has no use on the skin or no curve on the support");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !start->GetPointOnSupport())
    return VYR_FAIL("the edge's start vertex has no point on the support");
  double xyz[3];
  int segment = 0;
  edge->GetCurveOnSupport()->GetCoorOnTess(edgeAbscissa, segment, xyz);
  // The start vertex's point serves as a template: it is copied, then moved to the sampled
  // position, so the vertex's own point is not disturbed.
  VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
  point.SetCoordinates(xyz);
  VYR_TRY(edge->GetPointOnSupportFromUse(&point, use, edgeAbscissa));
  return point.EvalDirection(normal);
}

double AngleBetween(const double first[3], const double second[3])
{
  const double dot = first[0] * second[0] + first[1] * second[1] + first[2] * second[2];
  // Both vectors must have unit length for this to be an angle. Rounding can push the product of
  // two equal directions to 1.0000001, where acos returns NaN, so it is clamped first. The result
  // is in radians, from 0 to pi.
  return std::acos(std::clamp(dot, -1.0, 1.0));
}

// Looks at the two extremities of the wire only; a vertex in its middle does not count. A null
// wire or vertex gives false.
bool HoldsVertex(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (!wire || !vertex)
    return false;
  wire->GetCurrentVertices(start, end);
  return vertex == start || vertex == end;
}

}  // namespace

VyrQelTopFillet::VyrQelTopFillet(VyrQelTopManagerAlgorithms* algorithms, std::uint32_t tag)
    : VyrQelTopSkin(algorithms, 1), _Tag(tag)
{}

VyrQelTopFillet::~VyrQelTopFillet() { Remove(); }

// Empties the chain and opens it for additions. Faces already in the skin, the extremities and the
// measures are left alone, which is why BlendFillets calls Remove first.
HRESULT VyrQelTopFillet::Initialize()
{
  _Shapes.clear();
  _InternalSides.clear();
  _Shapes.reserve(kInitialCapacity);
  _InternalSides.reserve(kInitialCapacity);
  _Allocated = true;
  return S_OK;
}

void VyrQelTopFillet::ClearMeasures()
{
  _SmallestRadius = _LargestRadius = 0.0;
  _SmallestAngle = _LargestAngle = 0.0;
  _SmallestSurfacicWidth = _LargestSurfacicWidth = 0.0;
  _SmallestWidth = _LargestWidth = 0.0;
}

void VyrQelTopFillet::ClearExtremities()
{
  // The sides are owned by the fillet and go with it, while the vertices are only referred to and
  // are just forgotten.
  _StartSide.reset();
  _EndSide.reset();
  _StartVertex = nullptr;
  _EndVertex = nullptr;
}

void VyrQelTopFillet::Remove()
{
  _Shapes.clear();
  _Shapes.shrink_to_fit();
  _InternalSides.clear();
  _InternalSides.shrink_to_fit();
  // From here AddShape and AddInternalSide do nothing until Initialize is called again.
  _Allocated = false;
  ClearExtremities();
  ClearMeasures();
  Reset();
}

bool VyrQelTopFillet::IsClosedBody() const
{
  return VyrQelTopFilletTools::IsClosedBody(GetAlgorithms() ? GetAlgorithms()->GetTopManager() : nullptr);
}

// ---- The chain ------------------------------------------------------------------------------------

void VyrQelTopFillet::AddShape(VyrQelTopShape* shape, short atFront)
{
  if (!shape || !_Allocated || !shape->GetListOfTopFaces())
    return;
  // A shape goes in whole or not at all: one face already in the skin is enough to turn it away.
  // This also keeps the same shape from entering the chain twice, and it happens without any
  // message.
  for (int i = 0; i < shape->GetNbFaces(); ++i)
    if (VyrQelTopFace* face = shape->GetFace(i); face && IsIn(face) >= 0)
      return;
  for (int i = 0; i < shape->GetNbFaces(); ++i)
    if (VyrQelTopFace* face = shape->GetFace(i))
      AddFace(face);
  // The flag sets the place in the chain only; the faces were added to the skin in the same way
  // for either end.
  if (atFront)
    _Shapes.insert(_Shapes.begin(), shape);
  else
    _Shapes.push_back(shape);
}

void VyrQelTopFillet::AddShapes(VyrQelTopShape** shapes, int count, const VyrQelArrayOfPtr& internalSides,
                                int reverse)
{
  // Shapes count from 0 and internal sides from 1, hence the two index formulas. With three items
  // in reverse, shapes are read 2, 1, 0 and sides 3, 2, 1. Both lists must be turned together, or
  // the cross lines would no longer follow the order of the shapes.
  for (int k = 0; shapes && k < count; ++k)
    if (VyrQelTopShape* shape = shapes[reverse ? count - 1 - k : k])
      AddShape(shape, 0);
  const int sides = internalSides.Size();
  for (int k = 1; k <= sides; ++k)
    if (auto* side = static_cast<VyrQelTopWire*>(internalSides[reverse ? sides + 1 - k : k]))
      AddInternalSide(side, 0);
}

void VyrQelTopFillet::AddInternalSide(VyrQelTopWire* side, short atFront)
{
  if (!side || !_Allocated)
    return;
  // The fillet keeps its own copy, so the caller's wire stays the caller's and may belong to
  // another fillet, as it does in BlendFillets.
  auto copy = std::make_unique<VyrQelTopWire>(*side);
  if (atFront)
    _InternalSides.insert(_InternalSides.begin(), std::move(copy));
  else
    _InternalSides.push_back(std::move(copy));
}

// The index counts from 0, unlike the array filled by GetInternalSides, which counts from 1. An
// index out of range is ignored.
void VyrQelTopFillet::RemoveInternalSide(int index)
{
  if (index < 0 || index >= static_cast<int>(_InternalSides.size()))
    return;
  _InternalSides.erase(_InternalSides.begin() + index);
}

void VyrQelTopFillet::RemoveShape(VyrQelTopShape* shape)
{
  VyrQelTopManager* manager = GetAlgorithms() ? GetAlgorithms()->GetTopManager() : nullptr;
  if (!shape || !manager || _Shapes.empty())
    return;
  // Only the first or last shape can leave, so the chain never gets a gap. A shape in the middle,
  // or one that is not in the chain, leaves the fillet unchanged.
  if (_Shapes.front() == shape)
    _Shapes.erase(_Shapes.begin());
  else if (_Shapes.back() == shape)
    _Shapes.pop_back();
  else
    return;
  for (int i = 0; i < shape->GetNbFaces(); ++i)
    if (VyrQelTopFace* face = shape->GetFace(i))
      RemoveFace(face);

  const std::vector<VyrQelTopWire*> sides = Sides(shape, 0);
  if (sides.empty())
    return;
  {
    // The reservation must stay alive for both steps below: the removed shape's edges are marked
    // with the current key, then the internal sides are tested for that mark. This finds shared
    // edges without comparing each pair of wires.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    for (const VyrQelTopWire* side : sides)
      for (VyrQelTopologicalObject* edge : side ? side->GetEdges() : VyrQelListOfTopologicalObject())
        if (edge)
          edge->SetCurrentKey();
    // One marked edge is enough to drop an internal side, because it then touched the removed
    // shape and no longer separates two shapes of the chain.
    std::erase_if(_InternalSides, [](const std::unique_ptr<VyrQelTopWire>& internal) {
      for (VyrQelTopologicalObject* edge : internal->GetEdges())
        if (edge && edge->HasCurrentKey())
          return true;
      return false;
    });
  }
  // The chain now stops somewhere else, so the old ends no longer describe it. They must be set
  // again before GetMainSides, which fails without them.
  ClearExtremities();
}

void VyrQelTopFillet::SetStartSide(VyrQelTopWire* side) { _StartSide = Copy(side); }

void VyrQelTopFillet::SetEndSide(VyrQelTopWire* side) { _EndSide = Copy(side); }

// The caller releases the array with std::free, as JoinCandidates does. The shapes in it are the
// chain's own and must not be freed with it.
void VyrQelTopFillet::GetShapes(VyrQelTopShape**& shapes, int& count) const
{
  VyrHandOut(_Shapes, shapes, count);
}

// The wires are lent, not copied: they stay valid only while the fillet keeps these internal
// sides. Whatever the array held before is dropped.
void VyrQelTopFillet::GetInternalSides(VyrQelArrayOfPtr& sides) const
{
  sides.RemoveAll();
  for (const auto& side : _InternalSides)
    sides.Append(side.get());
}

short VyrQelTopFillet::ShapeIsIn(const VyrQelTopShape* shape) const
{
  // Returns 1 when the shape is in the chain with all its faces in the skin, and 0 when it is not
  // in the chain. A null shape gives -1, and so does a chained shape with a face missing from the
  // skin.
  if (!shape)
    return -1;
  if (std::find(_Shapes.begin(), _Shapes.end(), shape) == _Shapes.end())
    return 0;
  for (int i = 0; i < shape->GetNbFaces(); ++i)
    if (VyrQelTopFace* face = shape->GetFace(i); face && IsIn(face) < 0)
      return -1;
  return 1;
}

// ---- Main sides and rings ------------------------------------------------------------------------

HRESULT VyrQelTopFillet::GetMainSides(VyrQelTopWire* sides[2], int orientations[2]) const
{
  sides[0] = sides[1] = nullptr;
  orientations[0] = orientations[1] = 1;
  VyrQelTopManager* manager = GetAlgorithms() ? GetAlgorithms()->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  // Each end needs a side or a vertex, otherwise there is nowhere to cut the boundary.
  if ((!_StartVertex && !_StartSide) || (!_EndVertex && !_EndSide))
    return VYR_FILLET_FAIL("the fillet has no start or no end");

  // Everything that marks an end of the fillet goes into one list, vertices and edges alike, and
  // the boundary is cut where it meets them. What remains between the two ends is the pair of main
  // sides.
  VyrQelListOfTopologicalObject stops(1);
  for (VyrQelTopVertex* vertex : {_StartVertex, _EndVertex})
    if (vertex)
      stops.Append(vertex);
  for (const VyrQelTopWire* side : {_StartSide.get(), _EndSide.get()})
    for (VyrQelTopologicalObject* edge : side ? side->GetEdges() : VyrQelListOfTopologicalObject())
      if (edge)
        stops.Append(edge);

  // These are the two vertices from which the main sides leave. A start side running from V1 to V2
  // gives {V1, V2}, while a fillet that starts in a point V gives {V, V}. When both are set, the
  // side wins.
  VyrQelTopVertex* ends[2] = {_StartVertex, _StartVertex};
  if (_StartSide)
    _StartSide->GetCurrentVertices(ends[0], ends[1]);
  if (!ends[0] || !ends[1])
    return VYR_FILLET_FAIL("the start of the fillet has lost a vertex");

  // GetBoundaryWires is called through a non-const object, though this method is const for its
  // callers.
  auto* self = const_cast<VyrQelTopFillet*>(this);
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  self->GetBoundaryWires(wires, count);
  // Stands as the result for any number of boundary wires other than one or two.
  HRESULT result = E_FAIL;
  // With a single boundary wire, one cut gives both main sides.
  if (count == 1)
    result = VyrQelTopManagerServices::DisAssembleWire(manager, wires[0], &stops, 0, ends, sides);
  else if (count == 2)
  {
    // With two boundary wires each gives one main side: the first piece is kept and the spare one
    // deleted.
    VyrQelTopWire* pieces[2] = {nullptr, nullptr};
    result = VyrQelTopManagerServices::DisAssembleWire(manager, wires[0], &stops, 1, ends, pieces);
    sides[0] = pieces[0];
    delete pieces[1];
    if (SUCCEEDED(result))
    {
      // The old pointers are already handed out or deleted. Without this reset, a second call that
      // left them untouched would lead to a double delete.
      pieces[0] = pieces[1] = nullptr;
      result = VyrQelTopManagerServices::DisAssembleWire(manager, wires[1], &stops, -1, ends, pieces);
      sides[1] = pieces[0];
      delete pieces[1];
    }
  }
  delete[] wires;

  for (int k = 0; k < 2; ++k)
  {
    // Only a side made of one edge gets its direction checked here; the others keep 1.
    if (!sides[k] || sides[k]->GetNbEdge() != 1)
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(sides[k]->GetEdges().GetAt(0));
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    if (edge)
      edge->GetCurrentVertices(first, second);
    // The edge runs backwards when its first vertex is not one of the start vertices. With ends
    // {V1, V2}, an edge from V7 to V1 gives -1 and one from V1 to V7 keeps 1. A closed edge, with
    // the same vertex twice, also keeps 1.
    if (first && first != second && first != ends[0] && first != ends[1])
      orientations[k] = -1;
  }
  return result;
}

HRESULT VyrQelTopFillet::GetInternalEdgesFromBoundaries(VyrQelTopShape* shape,
                                                        VyrQelListOfTopologicalObject& edges) const
{
  if (!shape)
    return E_INVALIDARG;
  const VyrQelArrayOfPtr* wires = shape->GetBoundaryWires();
  if (!wires || wires->Size() < 1)
    return VYR_FILLET_FAIL("the shape has no boundary");
  // Only a ring, with two boundaries and at least two sides, has edges to look for. Any other
  // shape that has a boundary succeeds with the list untouched.
  if (wires->Size() == 2 && shape->GetNbSides() >= 2)
  {
    auto* first = static_cast<VyrQelTopWire*>((*wires)[1]);
    auto* second = static_cast<VyrQelTopWire*>((*wires)[2]);
    if (first && second)
      first->GetConnectedEdgesTo(second, edges);
    edges.RemoveDuplicate();
    if (edges.Size() == 0)
      return VYR_FILLET_FAIL("no edge joins the two boundaries of the ring");
  }
  return S_OK;
}

// ---- Measures -------------------------------------------------------------------------------------

HRESULT VyrQelTopFillet::ComputeFilletRadii(VyrQelMapPtrToDouble& smallRadii, VyrQelMapPtrToDouble& largeRadii,
                                            double& smallest, double& largest)
{
  if (GetNbFaces() < 1)
    return VYR_FILLET_FAIL("the fillet has no face");
  bool first = true;
  for (int i = 0; i < GetNbFaces(); ++i)
  {
    VyrQelTopFace* face = GetFace(i);
    if (!face)
      continue;
    double r1 = 0.0;
    double r2 = 0.0;
    // The maps act as a cache of radii by face. If either value is missing, both are computed
    // again, and the results are not written back to the maps. A face whose radii cannot be
    // computed is passed over.
    if (smallRadii.Lookup(face, r1) < 0 || largeRadii.Lookup(face, r2) < 0)
      if (FAILED(face->ComputeRadii(r1, r2, nullptr)))
        continue;
    // The first usable face sets both values, whatever the caller had in them. Signs are dropped:
    // faces with radii (-2, 3) and (1.5, -4) give a smallest of 2, then 1.5, and a largest of 3,
    // then 4.
    if (first)
    {
      smallest = std::abs(r1);
      largest = std::abs(r2);
      first = false;
      continue;
    }
    smallest = std::min(smallest, std::abs(r1));
    largest = std::max(largest, std::abs(r2));
  }
  return S_OK;
}

// Measures how far the support normal turns across the fillet. Points are taken along one long
// side of each shape, the nearest point on the opposite side is found, and the normals at both are
// compared. The angles are in radians.
HRESULT VyrQelTopFillet::ComputeAngle(double& smallest, double& largest)
{
  smallest = DBL_MAX;
  largest = 0.0;
  if (_Shapes.empty())
    return VYR_FILLET_FAIL("the fillet has no shape");
  // A fillet made of one four-sided shape can be wider than it is long, and its longest sides are
  // then its two ends. The angle would be measured along the fillet instead of across it.
  const bool oneFourSided = _Shapes.size() == 1 && _Shapes.front() && _Shapes.front()->GetNbSides() == 4 &&
                            _StartSide && _EndSide && !SameEdges(_StartSide.get(), _EndSide.get());
  const auto isEnd = [this](const VyrQelTopWire* side) {
    return SameEdges(side, _StartSide.get()) || SameEdges(side, _EndSide.get());
  };
  for (VyrQelTopShape* shape : _Shapes)
  {
    // A shape with a single side has no opposite side to compare with.
    if (!shape || shape->GetNbSides() == 1)
      continue;
    VyrQelTopWire* a = nullptr;
    VyrQelTopWire* b = nullptr;
    if (FAILED(shape->GetLongestSides(b, a)) || !a || !b)
      continue;
    if (oneFourSided && isEnd(a) && isEnd(b))
    {
      std::vector<VyrQelTopWire*> others;
      for (VyrQelTopWire* side : Sides(shape, 0))
        if (side && side != a && side != b && !SameEdges(side, a) && !SameEdges(side, b) && others.size() < 2)
          others.push_back(side);
      if (others.size() < 2)
        continue;
      // The two remaining sides replace the ends, the longer one carrying the sample points. For a
      // fillet 2 long and 5 wide, the sides of length 5 are the ends, and those of length 2 are
      // used instead.
      b = others[0]->GetLength() >= others[1]->GetLength() ? others[0] : others[1];
      a = b == others[0] ? others[1] : others[0];
    }
    // On a side of length 8 the samples lie at 2, 4 and 6. A sample that fails is skipped and the
    // others still count.
    for (double ratio : kSampleAbscissas)
    {
      VyrQelTopEdge* edgeB = nullptr;
      double abscissaB = 0.0;
      double point[3];
      if (FAILED(b->GetAbscissa(ratio * b->GetLength(), edgeB, abscissaB)) || !edgeB ||
          FAILED(b->GetCoor(ratio * b->GetLength(), point)))
        continue;
      VyrQelTopEdge* edgeA = nullptr;
      double abscissaA = 0.0;
      double distance = 0.0;
      double closest[3];
      if (FAILED(a->ComputeDistance(point, edgeA, abscissaA, distance, closest, nullptr)) || !edgeA)
        continue;
      double normalB[3];
      double normalA[3];
      if (FAILED(NormalOnEdge(*this, edgeB, abscissaB, normalB)) ||
          FAILED(NormalOnEdge(*this, edgeA, abscissaA, normalA)))
        continue;
      const double angle = AngleBetween(normalA, normalB);
      smallest = std::min(smallest, angle);
      largest = std::max(largest, angle);
    }
  }
  return S_OK;
}

void VyrQelTopFillet::MeasureCrossLine(const VyrQelTopWire* wire, bool& measured)
{
  if (!wire)
    return;
  // The length follows the surface, while the width is the straight gap between the two
  // extremities. A quarter circle of radius 10 has a length of about 15.7 and a width of about
  // 14.1.
  const double length = wire->GetLength();
  const double width = std::abs(wire->GetDistanceBetweenExtremities());
  _SmallestSurfacicWidth = std::min(_SmallestSurfacicWidth, length);
  _LargestSurfacicWidth = std::max(_LargestSurfacicWidth, length);
  _SmallestWidth = std::min(_SmallestWidth, width);
  _LargestWidth = std::max(_LargestWidth, width);
  // Set but never cleared here, so one flag can serve a whole run of wires.
  measured = true;
}

HRESULT VyrQelTopFillet::ComputeGeometricalData(VyrQelMapPtrToDouble& smallRadii, VyrQelMapPtrToDouble& largeRadii)
{
  if (!_Allocated)
    return VYR_FILLET_FAIL("the fillet is not initialised");
  // Each smallest value starts at the top and each largest at zero, so that the first measurement
  // replaces both.
  _SmallestRadius = _SmallestAngle = _SmallestSurfacicWidth = _SmallestWidth = DBL_MAX;
  _LargestRadius = _LargestAngle = _LargestSurfacicWidth = _LargestWidth = 0.0;
  VYR_TRY(ComputeFilletRadii(smallRadii, largeRadii, _SmallestRadius, _LargestRadius));
  VYR_TRY(ComputeAngle(_SmallestAngle, _LargestAngle));
  bool measured = false;
  // The cross lines between shapes are preferred for the widths. The two ends serve only when
  // there are none, as in a fillet of one shape.
  if (!_InternalSides.empty())
    for (const auto& side : _InternalSides)
      MeasureCrossLine(side.get(), measured);
  else
    for (const VyrQelTopWire* side : {_StartSide.get(), _EndSide.get()})
      MeasureCrossLine(side, measured);
  // Nothing was measured, so DBL_MAX is still in place; both widths are brought down to 0.
  if (!measured)
    _SmallestSurfacicWidth = _SmallestWidth = 0.0;
  return S_OK;
}

// This and the three getters below only hand back stored values: they are 0 after Remove, until
// ComputeGeometricalData runs.
void VyrQelTopFillet::GetFilletRadii(double& smallest, double& largest) const
{
  smallest = _SmallestRadius;
  largest = _LargestRadius;
}

void VyrQelTopFillet::GetFilletAngle(double& smallest, double& largest) const
{
  smallest = _SmallestAngle;
  largest = _LargestAngle;
}

void VyrQelTopFillet::GetFilletSurfacicWidth(double& smallest, double& largest) const
{
  smallest = _SmallestSurfacicWidth;
  largest = _LargestSurfacicWidth;
}

void VyrQelTopFillet::GetFilletWidth(double& smallest, double& largest) const
{
  smallest = _SmallestWidth;
  largest = _LargestWidth;
}

// ---- Tests ----------------------------------------------------------------------------------------

int VyrQelTopFillet::IsLoop(unsigned char withVertices) const
{
  // With a side at both ends the answer is settled here: 1 if they have the same edges, 0 if not.
  // The vertex cases below are reached only when a side is missing, and only if the caller asks
  // for them.
  if (_StartSide && _EndSide)
    return SameEdges(_StartSide.get(), _EndSide.get()) ? 1 : 0;
  if (withVertices != 1)
    return 0;
  // The code tells how the loop closes: 2 for one vertex at both ends, 3 for a start vertex on the
  // end side, 4 for an end vertex on the start side.
  if (_StartVertex && _EndVertex)
    return _StartVertex == _EndVertex ? 2 : 0;
  if (_StartVertex && _EndSide)
    return HoldsVertex(_EndSide.get(), _StartVertex) ? 3 : 0;
  if (_EndVertex && _StartSide)
    return HoldsVertex(_StartSide.get(), _EndVertex) ? 4 : 0;
  if (!_StartVertex && !_EndVertex)
    return 0;
  // One end has a vertex and the other has nothing, so the question has no answer. The result is
  // -1, which a caller testing for non-zero would take for a loop.
  if ((_StartVertex && !_EndSide) || (_EndVertex && !_StartSide))
  {
    VyrQelTraceServices::_Print->TraPrint("Invalid fillet topology\n");
    return -1;
  }
  return 0;
}

bool VyrQelTopFillet::CanBeSharpened() const
{
  VyrQelTopManager* manager = GetAlgorithms() ? GetAlgorithms()->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return false;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);
  // Needs the measures of ComputeGeometricalData. The fillet must turn by more than 45 degrees and
  // be small next to the mesh: with a minimum size of 4 the limit is 2.828, so a largest radius of
  // 2 passes and one of 3 does not.
  return _LargestAngle > kSharpeningAngle && kSharpeningSizeRatio * minSize > std::abs(_LargestRadius);
}

// ---- Joining --------------------------------------------------------------------------------------

namespace
{
std::vector<VyrQelTopWire*> JoinCandidates(const VyrQelTopFillet* fillet)
{
  // A chain of several shapes can be joined only at its two ends, and an end that is a vertex
  // offers no side. A single shape can be joined across any of its sides.
  if (fillet->GetNbShapes() > 1)
  {
    std::vector<VyrQelTopWire*> ends;
    for (VyrQelTopWire* side : {fillet->GetStartSide(), fillet->GetEndSide()})
      if (side)
        ends.push_back(side);
    return ends;
  }
  VyrQelTopShape** shapes = nullptr;
  int count = 0;
  fillet->GetShapes(shapes, count);
  std::vector<VyrQelTopWire*> sides = count == 1 ? Sides(shapes[0], 0) : std::vector<VyrQelTopWire*>();
  // Only the array is released; the shapes it listed still belong to the chain.
  std::free(shapes);
  return sides;
}
}  // namespace

HRESULT VyrQelTopFillet::BlendFillets(const VyrQelTopFillet* first, const VyrQelTopFillet* second)
{
  // This fillet is emptied before the arguments are read, so neither of them may be this fillet.
  Remove();
  if (!first || !second)
    return VYR_FILLET_FAIL("a fillet to join is missing");
  const std::vector<VyrQelTopWire*> firstCandidates = JoinCandidates(first);
  const std::vector<VyrQelTopWire*> secondCandidates = JoinCandidates(second);
  // Without candidates there is no side to join across: two chains that share none stay apart.
  if (firstCandidates.empty() || secondCandidates.empty())
    return VYR_FILLET_FAIL("a fillet to join has no candidate side");
  VyrQelTopWire* common = nullptr;
  for (VyrQelTopWire* candidate : firstCandidates)
  {
    for (VyrQelTopWire* other : secondCandidates)
      if (SameEdges(candidate, other))
      {
        common = candidate;
        break;
      }
    if (common)
      break;
  }
  if (!common)
    return VYR_FILLET_FAIL("the two fillets share no side");
  // The first chain must finish at the common side and the second must begin there. If A-B-C
  // starts at the common side it is read C, B, A, and if D-E ends there it is read E, D, which
  // gives C, B, A, E, D.
  const int reverseFirst = SameEdges(common, first->GetStartSide()) ? 1 : 0;
  const int reverseSecond = SameEdges(common, second->GetEndSide()) ? 1 : 0;

  VYR_TRY(Initialize());
  VyrQelTopShape** shapes = nullptr;
  int count = 0;
  first->GetShapes(shapes, count);
  if (count == 0)
    return VYR_FILLET_FAIL("the first fillet has no shape");
  VyrQelArrayOfPtr sides;
  first->GetInternalSides(sides);
  AddShapes(shapes, count, sides, reverseFirst);
  std::free(shapes);
  // The shared side is now a cross line between two shapes. It has to be added between the two
  // AddShapes calls to take its place in the order of the internal sides.
  AddInternalSide(common, 0);
  second->GetShapes(shapes, count);
  if (count == 0)
    return VYR_FILLET_FAIL("the second fillet has no shape");
  second->GetInternalSides(sides);
  AddShapes(shapes, count, sides, reverseSecond);
  std::free(shapes);
  // The extremities and measures are still empty at this point. The caller has to set the ends and
  // compute the measures before using them.
  return S_OK;
}

// ---- Pass key -------------------------------------------------------------------------------------

bool VyrQelTopFillet::HasCurrentKey() const
{
  const VyrQelTopFilletManager* manager = GetAlgorithms() ? GetAlgorithms()->GetFilletManager() : nullptr;
  // A fillet is marked when its key equals the manager's. Once the manager moves to another key,
  // the old marks stop counting without a visit to each fillet.
  return manager && _Key == manager->GetCurrentKey();
}

void VyrQelTopFillet::SetCurrentKey()
{
  if (const VyrQelTopFilletManager* manager = GetAlgorithms() ? GetAlgorithms()->GetFilletManager() : nullptr)
    _Key = manager->GetCurrentKey();
}

void VyrQelTopFillet::SetNotCurrentKey()
{
  const VyrQelTopFilletManager* manager = GetAlgorithms() ? GetAlgorithms()->GetFilletManager() : nullptr;
  const std::uint32_t current = manager ? manager->GetCurrentKey() : 0;
  // Any value other than the current key unmarks the fillet; with a current key of 7 it becomes 6.
  // The test against 0 covers a missing manager and keeps the unsigned subtraction from wrapping
  // round.
  if (current != 0 && _Key == current)
    _Key = current - 1;
}

// ---- Dump -----------------------------------------------------------------------------------------

namespace
{
void PrintSide(VyrTrace& print, const char* name, const VyrQelTopWire* side)
{
  print.TraPrint("%s:", name);
  // A missing side still prints its name and ends the line, so the layout of the dump does not
  // change.
  if (side)
    for (const VyrQelTopologicalObject* edge : side->GetEdges())
      if (edge)
        print.TraPrint(" %u", edge->GetTag());
  print.TraPrint("\n");
}
}  // namespace

void VyrQelTopFillet::Dump() const
{
  // An empty chain prints nothing, and the call to front() below relies on this test.
  if (_Shapes.empty())
    return;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin Dump Fillet  ***********\n");
  print.TraPrint("Tag: %u\n", _Tag);
  PrintSide(print, "Start side", _StartSide.get());
  PrintSide(print, "End side", _EndSide.get());
  // A tag of 0 stands for an end without a vertex.
  print.TraPrint("Start vertex: %u\n", _StartVertex ? _StartVertex->GetTag() : 0U);
  print.TraPrint("End vertex: %u\n", _EndVertex ? _EndVertex->GetTag() : 0U);
  print.TraPrint("In rules range: %d\n", static_cast<int>(_InRulesRange));
  // IsLoop can print its own message, which then appears in the middle of the dump.
  print.TraPrint("IsLoop: %d\n", IsLoop(1));
  print.TraPrint("Number of shapes: %d\n", GetNbShapes());
  const VyrQelTopShape* first = _Shapes.front();
  const VyrQelTopFace* firstFace = first ? first->GetFace(0) : nullptr;
  print.TraPrint("First shape: %d faces, first face %u\n", first ? first->GetNbFaces() : 0,
                 firstFace ? firstFace->GetTag() : 0U);
  // Adds up the faces of the whole skin, not just those of the first shape.
  double area = 0.0;
  for (int i = 0; i < GetNbFaces(); ++i)
    if (const VyrQelTopFace* face = GetFace(i))
      area += face->GetArea();
  print.TraPrint("Estimated area: %f\n", area);
  if (_Shapes.size() == 1 && first)
    print.TraPrint("Number of sides: %d\n", first->GetNbSides());
  print.TraPrint("Number of internal sides: %d\n", static_cast<int>(_InternalSides.size()));
  print.TraPrint("Radii: %f %f\n", _SmallestRadius, _LargestRadius);
  // Angles are stored in radians and turned into degrees only for printing.
  print.TraPrint("Angles: %f %f\n", Degrees(_SmallestAngle), Degrees(_LargestAngle));
  print.TraPrint("Widths: %f %f\n", _SmallestWidth, _LargestWidth);
  print.TraPrint("Opening angle: %f\n", Degrees(_LargestAngle));
  print.TraPrint(" \n******* End Dump Fillet  ***********\n");
}
