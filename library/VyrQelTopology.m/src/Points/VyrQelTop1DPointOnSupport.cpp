// A point on support bound to a topological edge at an abscissa along its tessellated curve.
#include "VyrQelTop1DPointOnSupport.h"

#include "VyrCrvLimits.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrMemoryPool.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelCUV.h"
#include "VyrQelList.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSurLimits.h"
#include "VyrTolerance.h"
#include "VyrVertex.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelTop1DPointOnSupport";
}  // namespace

namespace
{
// Looked up once: a pool lives as long as the program.
VyrMemoryPool& PoolOfTop1DPointOnSupport()
{
  static VyrMemoryPool& pool =
      VyrMemoryPool::Named("VyrQelTop1DPointOnSupport", sizeof(VyrQelTop1DPointOnSupport));
  return pool;
}
}  // namespace

void* VyrQelTop1DPointOnSupport::operator new(std::size_t size)
{
  return PoolOfTop1DPointOnSupport().Allocate(size);
}

void VyrQelTop1DPointOnSupport::operator delete(void* storage)
{
  // The size given back is that of this class; the derived VyrQelTop0DPointOnSupport has its own
  // pair of operators for that reason.
  PoolOfTop1DPointOnSupport().Free(storage, sizeof(VyrQelTop1DPointOnSupport));
}

VyrQelTop1DPointOnSupport::VyrQelTop1DPointOnSupport(VyrQelTopEdge* edge, VyrQelTessSupport* support)
    : VyrQel2DPointOnSupport(support, nullptr),
      _Edge(edge)
{}

// Without a location the point starts from a default 2D one. The abscissa is stored as given,
// without a check against the edge's curve.
VyrQelTop1DPointOnSupport::VyrQelTop1DPointOnSupport(VyrQelTopEdge* edge, double abscissa,
                                                     const VyrQel2DPointOnSupport* location)
    : VyrQel2DPointOnSupport(location ? *location : VyrQel2DPointOnSupport()),
      _Abscissa(abscissa),
      _Edge(edge),
      _Index(0)
{}

VyrQelTop1DPointOnSupport::~VyrQelTop1DPointOnSupport() { _Edge = nullptr; }

HRESULT VyrQelTop1DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  // Points of the bare support's curves and vertices have low dimensions too but no edge to copy.
  const auto* point = dynamic_cast<const VyrQelTop1DPointOnSupport*>(other);
  // Dimensions below 2 are let through, so an edge point can also take the edge and abscissa that
  // a vertex point holds.
  if (!other || other->GetSupportDimension() >= 2 || !point)
    return VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid Argument\"", E_INVALIDARG);
  VyrQel2DPointOnSupport::operator=(*point);
  _Abscissa = point->_Abscissa;
  _Edge = point->_Edge;
  _Index = point->_Index;
  return S_OK;
}

VyrQelPointOnSupport* VyrQelTop1DPointOnSupport::Clone() const
{
  // Passing this object as the location copies its 2D part; the index starts again at 0, whereas
  // Copy carries it over. The caller owns the clone.
  auto* clone = new VyrQelTop1DPointOnSupport(_Edge, _Abscissa, this);
  return clone;
}

void VyrQelTop1DPointOnSupport::GetGlobalCoordinates(double xyz[3]) const
{
  // The stored coordinates stand without an edge or a curve, and under a curve that has no points
  // (which writes nothing): the point has no other position then.
  GetCoordinates(xyz);
  VyrQelTessCurve* curve = _Edge ? _Edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return;
  int segment = 0;
  curve->GetCoorOnTess(_Abscissa, segment, xyz);
}

bool VyrQelTop1DPointOnSupport::GetParamOnCurve(double& t) const
{
  // The parameter is a length along the tessellated curve, not the parameter of a CAD curve, and
  // it is given even when the point has no edge.
  t = _Abscissa;
  return true;
}

HRESULT VyrQelTop1DPointOnSupport::EvalDirection(double direction[3]) const
{
  // The direction stays zero without an edge and S_OK is still returned, so callers must allow for
  // a zero vector.
  direction[0] = direction[1] = direction[2] = 0.0;
  if (_Edge)
    _Edge->GetTangentOnTess(_Abscissa, direction, -1.0, 0);
  return S_OK;
}

void VyrQelTop1DPointOnSupport::Dump() const
{
  const double* xyz = GetCoordinates();
  // The address is cut to an unsigned int to match %u, so on a 64-bit platform only its low 32
  // bits are printed. Tag 0 stands for no edge.
  VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTop1DPointOnSupport :%u  IsLocatedOnSupport:%d  TopEdge:%x  Abs:%f  Coor:%f %f %f\n",
      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), IsLocatedOnSupport(), _Edge ? _Edge->GetTag() : 0u,
      _Abscissa, xyz[0], xyz[1], xyz[2]);
}

// -- Where the edge lies ------------------------------------------------------------------------------

namespace
{
// Displace refuses a direction whose norm is not above this, before it divides by the norm.
constexpr double kZeroDirection = 2.220446049250313e-16;
// In straight mode Displace stops correcting once the error is at most this share of the reference
// size: for a size of 100, an error of 1 is accepted.
constexpr double kChordMatchRatio = 0.01;  // of the reference size
constexpr int kChordMatchPasses = 4;

// The length of the curve: its last cumulated length.
double CurveLength(const VyrQelTessCurve& curve)
{
  // The lengths are cumulated from the first point: with 0, 3 and 7 at three points, index 2 gives
  // 7. A curve without points gives 0.0, which avoids index -1.
  return curve.GetNumberOfPoints() > 0 ? curve.GetLength(curve.GetNumberOfPoints() - 1) : 0.0;
}

// A wire topology has no faces, hence no triangles to locate on.
bool HasFaces(const VyrQelTopManager& manager) { return manager.GetFirstFace() != nullptr; }

// The tessellated face of the first use of edge whose face at abscissa is active; merge and external
// edges give none.
VyrQelTessFace* StartFace(VyrQelTopEdge& edge, double abscissa)
{
  // A null from here is not an error: the callers then search without a start face or from a
  // reference point's location.
  if (edge.IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)) ||
      edge.IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
    return nullptr;
  VyrQelTopEdgeUseIterator uses(&edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    // Inactive faces are passed over, so the answer depends on the order of the uses: the first
    // active one wins.
    if (const VyrQelTopFace* face = use->GetFace(abscissa, local, localAbscissa); face && face->IsActive())
      return face->GetTessFace();
  }
  return nullptr;
}

}  // namespace

VyrQelTopManager* VyrQelTop1DPointOnSupport::Manager() const { return _Edge ? _Edge->GetTopManager() : nullptr; }

VyrQelTessCurve* VyrQelTop1DPointOnSupport::Curve() const { return _Edge ? _Edge->GetCurveOnSupport() : nullptr; }

// Puts the coordinates where the abscissa says. Curve() is used without a test, so each caller
// must have made sure that there is one. The face location is not updated; LocateAtAbscissa does
// that afterwards.
void VyrQelTop1DPointOnSupport::MoveToCurve()
{
  // A curve without points writes nothing: the point then stays where it is.
  double xyz[3] = {X(), Y(), Z()};
  int segment = 0;
  Curve()->GetCoorOnTess(_Abscissa, segment, xyz);
  VyrQelPointOnSupport::SetCoordinates(xyz);
}

// Measures forward from this point to the other one, so swapping the two gives another answer.
// Both must lie on the same edge, and the distance is 0.0 on failure.
HRESULT VyrQelTop1DPointOnSupport::ComputeDistance(const VyrQelPointOnSupport* other, double& distance,
                                                   double* sag) const
{
  distance = 0.0;
  const VyrQelTessCurve* curve = Curve();
  const auto* point = dynamic_cast<const VyrQelTop1DPointOnSupport*>(other);
  if (!_Edge || !point || point->_Edge != _Edge || point->_Abscissa < 0.0 || !curve)
    return E_UNEXPECTED;
  const double from = _Abscissa;
  double to = point->_Abscissa;
  // Distances, interpolation and motion go round the start of the curve only when the curve is marked
  // closed: a loop edge whose vertex holds a node of the mesh keeps an open curve, and stops there.
  if (to < from)
  {
    if (!curve->IsClose())
      return VYR_FAIL("the second point lies before the first on a curve that is not closed");
    // On a closed curve of length 10, from 8 to 3 the end becomes 13 and the distance 5, through
    // the start of the curve.
    to += CurveLength(*curve);
  }
  distance = to - from;
  // The sag gets the other point's own abscissa, not the one raised by a length above.
  return sag ? curve->ComputeSag(from, point->_Abscissa, *sag) : S_OK;
}

// Works in two steps: the closest point of the curve gives the abscissa and coordinates, then the
// triangles near it give the face location. A negative mode stops after the first step.
HRESULT VyrQelTop1DPointOnSupport::LocateOnSupport(double* distance, int mode)
{
  if (!_Edge)
    return E_UNEXPECTED;
  ResetProjection();
  const VyrQelTessCurve* curve = Curve();
  // A curve without points finds nothing: the point then stays where it is.
  double projected[3] = {X(), Y(), Z()};
  double away = 0.0;
  if (curve)
    curve->ClosestPoint(GetCoordinates(), projected, _Abscissa, away);
  VyrQelTessSupport* support = GetSupport();
  // Outside the geometry the 2D location sets the coordinates and the distance; the abscissa found
  // just above is kept.
  if (support && support->IsOutsideGeometry())
    return VyrQel2DPointOnSupport::LocateOnSupport(distance, mode);
  if (curve)
  {
    // Without a curve the distance is not written, so the caller's value remains.
    if (distance)
      *distance = away;
    VyrQelPointOnSupport::SetCoordinates(projected);
  }
  if (mode < 0)
    return S_OK;
  const VyrQelTopManager* manager = Manager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  if (!HasFaces(*manager))
    return S_OK;
  // The results of both searches are dropped: S_OK from here does not tell that a face was found.
  if (support && support->IsGridActive() && support->GetGrid())
    LocateOnSupportFromGrid(nullptr, support->GetGrid(), 0, nullptr);
  else
    VyrQel2DPointOnSupport::LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), mode, 0, nullptr);
  return S_OK;
}

HRESULT VyrQelTop1DPointOnSupport::LocateOn2DSupport(double* xyz, double abscissa, int mode)
{
  if (!xyz)
    return E_INVALIDARG;
  if (!_Edge)
    return E_UNEXPECTED;
  // The abscissa and the coordinates are both taken from the caller and not compared, so the
  // caller must pass a pair that belongs together.
  _Abscissa = abscissa;
  VyrQelPointOnSupport::SetCoordinates(xyz);
  const VyrQelTopManager* manager = Manager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  if (!HasFaces(*manager))
    return S_OK;
  return VyrQel2DPointOnSupport::LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), mode, 0, nullptr);
}

HRESULT VyrQelTop1DPointOnSupport::LocateNearsSegments(const double p1[3], const double p2[3], double& distance)
{
  // Set before the checks, so that a failure cannot be read as a segment that touches the curve.
  distance = DBL_MAX;
  const VyrQelTessCurve* curve = Curve();
  if (!_Edge || !curve)
    return E_UNEXPECTED;
  const int n = curve->GetNumberOfPoints();
  // The coordinates lie flat, three per point: point 2 starts at index 6.
  std::vector<double> points(static_cast<std::size_t>(3 * n));
  for (int i = 0; i < n; ++i)
    curve->GetCoordinatesAt(i, &points[static_cast<std::size_t>(3 * i)]);
  const double segment = VyrMathPoint(p1).DistanceTo(p2);
  // Searches the whole curve, from 0 to its length, and writes the abscissa directly into this
  // point. The coordinates follow only on success, through MoveToCurve.
  const HRESULT found = VyrQelMath::EdgeCurveDistance(p1, p2, n, points.data(), 0.0, CurveLength(*curve), segment,
                                                      _Abscissa, distance);
  if (FAILED(found))
    return found;
  ResetProjection();
  MoveToCurve();
  return S_OK;
}

// Finds the face location for an abscissa and coordinates already set, so it comes last in the
// methods that move the point. The edge and its manager must exist: callers test them first. It
// gives 1 whatever the search finds.
int VyrQelTop1DPointOnSupport::LocateAtAbscissa(VyrQelTessFace* startFace)
{
  VyrQelTopManager* manager = Manager();
  if (!HasFaces(*manager))
  {
    _Edge->LocatePoint(_Abscissa, this);
    return 1;
  }
  VyrQel2DPointOnSupport::LocateOnSupport(startFace, 1, 0, nullptr);
  return 1;
}

int VyrQelTop1DPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport*, int side)
{
  // A side of 0 names no end and is refused here, whereas the vertex point takes it as the end.
  // The first argument is not read.
  if (side == 0 || !_Edge)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
    return 0;
  }
  if (!Manager())
    return 0;
  ResetProjection();
  // The start of the edge is abscissa 0 even without a curve; its end needs the curve's length.
  const VyrQelTessCurve* curve = Curve();
  if (side < 0)
    _Abscissa = 0.0;
  else if (curve)
    _Abscissa = CurveLength(*curve);
  if (curve)
    MoveToCurve();
  // The start face is looked up only when the topology has faces; a wire is located by the edge
  // itself.
  return LocateAtAbscissa(HasFaces(*Manager()) ? StartFace(*_Edge, _Abscissa) : nullptr);
}

// Sets the abscissa at the share coef of the way from p1 to p2, then the coordinates, then the
// face location, since each step uses the one before. It returns -1 when something needed is
// missing and -2 when a point is not on this edge.
int VyrQelTop1DPointOnSupport::PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                                               const VyrQelPointOnSupport* reference, double coef, int check)
{
  if (!p1 || !p2 || !_Edge)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
    return -1;
  }
  if (!Manager())
    return -1;
  // A vertex point first goes to the end of this edge it stands at.
  if (p1->Is0DPointOnSupport())
    const_cast<VyrQelPointOnSupport*>(p1)->SetBoundaryPosition(this, -1);
  // The cast lets the vertex point take this edge and an abscissa, so the caller's point changes
  // although it is passed as const. On a loop, the sides -1 and +1 give the same vertex the
  // abscissa 0 as p1 and the full length as p2.
  if (p2->Is0DPointOnSupport())
    const_cast<VyrQelPointOnSupport*>(p2)->SetBoundaryPosition(this, +1);
  const auto* first = dynamic_cast<const VyrQelTop1DPointOnSupport*>(p1);
  const auto* second = dynamic_cast<const VyrQelTop1DPointOnSupport*>(p2);
  if (!first || !second || first->_Edge != _Edge || second->_Edge != _Edge)
    return -2;
  const VyrQelTessCurve* curve = Curve();
  if (!curve)
    return -1;
  ResetProjection();

  const double a1 = first->_Abscissa;
  const double a2 = second->_Abscissa;
  const double length = CurveLength(*curve);
  const bool closed = curve->IsClose() != 0;
  // On a curve of length 10 with coef 0.5, from 2 to 6 the step is 2 and leads to 4; the
  // alternative of 7 leads to 9.
  double step = (a2 - a1) * coef;
  // The position reached the other way round the curve, offered to the check below.
  double alternative = (length - a1 + a2) * coef;
  if (a2 <= a1)
  {
    if (closed)
    {
      // On a closed curve, p2 at or before p1 means going through the start. With length 10, from
      // 8 to 4 at coef 0.5, the step is 3 and the sum 11 is folded to 1 below. Equal abscissas
      // mean a whole round.
      step = (length - a1 + a2) * coef;
      alternative = (a2 - a1) * coef;
    }
    else
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTop1DPointOnSupport::PositionBetween Support:%d Invalid Points: %f %f Length:%f\n",
          static_cast<int>(_Edge->GetTag()), a1, a2, length);
      // Equal steps leave nothing to compare, so the check below is skipped.
      alternative = step;
    }
  }
  _Abscissa = a1 + step;
  double other = a1 + alternative;
  // With coef between 0 and 1 neither sum falls below 0, so only passing the end needs folding.
  if (_Abscissa > length)
    _Abscissa -= length;
  if (other > length)
    other -= length;

  if (check && other != _Abscissa)
  {
    // Where the start of a closed curve lies between the points, abscissas alone may point the
    // wrong way round. The straight interpolation between the two points decides: the candidate
    // nearer to it wins, and a tie keeps the chosen one.
    const VyrMathVector straight =
        (1.0 - coef) * VyrMathVector(p1->GetCoordinates()) + coef * VyrMathVector(p2->GetCoordinates());
    // Without points on the curve both stay at the point and the chosen position is kept.
    double chosenPoint[3] = {X(), Y(), Z()};
    double otherPoint[3] = {X(), Y(), Z()};
    int segment = 0;
    curve->GetCoorOnTess(_Abscissa, segment, chosenPoint);
    curve->GetCoorOnTess(other, segment, otherPoint);
    if (VyrMathPoint(otherPoint).DistanceTo(straight.Data()) <
        VyrMathPoint(chosenPoint).DistanceTo(straight.Data()))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTop1DPointOnSupport::PositionBetween Support=%d Inversion d'abscisse= %f %f , coef=%f, "
          "Length=%f, _Absc=%f, absc=%f\n",
          static_cast<int>(_Edge->GetTag()), a1, a2, coef, length, _Abscissa, other);
      _Abscissa = other;
    }
  }

  VyrQelTessSupport* support = GetSupport();
  // The 2D method then sets the position from the two points; the abscissa chosen above remains.
  if (support && support->IsOutsideGeometry())
    return VyrQel2DPointOnSupport::PositionBetween(p1, p2, coef, 0);
  MoveToCurve();
  if (!HasFaces(*Manager()))
    return LocateAtAbscissa(nullptr);
  if (!reference)
  {
    // Without a reference, an active face beside the edge starts the search; if there is none, the
    // location of p1 does.
    if (VyrQelTessFace* face = StartFace(*_Edge, _Abscissa))
      return LocateAtAbscissa(face);
    reference = p1;
  }
  // Must come before the search, which gets no start face and so relies on the copied location.
  CopyLocation(reference, 1);
  return LocateAtAbscissa(nullptr);
}

int VyrQelTop1DPointOnSupport::PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                                               double coef, int check)
{
  if (!p1 || !p2 || !_Edge)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
    return -1;
  }
  return PositionBetween(p1, p2, nullptr, coef, check);
}

// Moves the point along its edge by the part of the displacement that follows the tangent. The
// result is the signed length along the curve or, in straight mode, the distance between the old
// and new positions, which is not negative. Without an edge, curve or usable direction nothing
// moves and 0.0 is returned.
double VyrQelTop1DPointOnSupport::Displace(const double direction[3], double distance, double* out,
                                           VyrQelPointOnSupport::DistanceMode mode)
{
  const VyrMathVector along(direction);
  const VyrQelTessCurve* curve = Curve();
  VyrQelTopManager* manager = Manager();
  const double norm = along.Norm();
  if (!_Edge || norm <= kZeroDirection || !curve || !manager || !manager->GetTessSupport())
    return 0.0;
  const double reference = VyrTolerance::ConvertScaleCategoryToScale(manager->GetTessSupport()->GetScale());

  VyrMathVector tangent;
  EvalDirection(tangent.Data());
  // This is a cosine as long as the tangent has unit length. A direction at 60 degrees to the edge
  // and a distance of 10 move the point by 5; an opposite direction gives a negative move.
  const double cosine = (tangent * along) / norm;
  double moved = cosine * distance;
  ResetProjection();
  // The old position and abscissa are kept because the chord and the shortened move below are
  // measured from them.
  const double before[3] = {X(), Y(), Z()};
  const double start = _Abscissa;
  _Abscissa += moved;

  const double length = CurveLength(*curve);
  const bool closed = curve->IsClose() != 0;
  // On a curve of length 10, a move of 5 from 8 reaches 13: a closed curve gives 3, an open one
  // stops at 10 and the move becomes 2. One length is taken off, which is enough while the move is
  // no longer than the curve.
  if (moved > 0.0 && _Abscissa > length)
  {
    if (closed)
      _Abscissa -= length;
    else
    {
      _Abscissa = length;
      moved = length - start;
    }
  }
  else if (moved < 0.0 && _Abscissa < 0.0)
  {
    if (closed)
      _Abscissa += length;
    else
    {
      _Abscissa = 0.0;
      moved = -start;
    }
  }

  VyrQelTessSupport* support = GetSupport();
  // Tested before MoveToCurve, so the 2D method starts from the old coordinates and applies the
  // full displacement itself.
  if (support && support->IsOutsideGeometry())
    return VyrQel2DPointOnSupport::Displace(direction, distance, out, mode);
  MoveToCurve();
  double chord = VyrMathPoint(before).DistanceTo(GetCoordinates());
  // On a bent curve the chord is shorter than the path along it, so the abscissa is corrected by
  // what is missing: for a move of 5 and a projected chord of 4.6, by 0.4. The limit on passes
  // ends the loop when the error does not shrink enough.
  if (mode == VyrQelPointOnSupport::Straight)
    for (int pass = 0; pass < kChordMatchPasses && std::fabs(moved - chord * cosine) > kChordMatchRatio * reference;
         ++pass)
    {
      _Abscissa += moved - chord * cosine;
      MoveToCurve();
      chord = VyrMathPoint(before).DistanceTo(GetCoordinates());
    }
  LocateAtAbscissa(nullptr);
  return mode == VyrQelPointOnSupport::Straight ? chord : moved;
}

// Gives the CAD cell of the ancestor edge at this abscissa, then the external cells linked to
// edges met on the way there. Cells and paths are appended in pairs and must stay parallel. An
// ancestor without a cell gives S_FALSE and leaves both lists as they were.
HRESULT VyrQelTop1DPointOnSupport::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (!_Edge)
    return VYR_FAIL("the point lies on no edge");
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = 0.0;
  VyrQelListOfTopologicalObject collected(1);
  _Edge->GetAncestorEdge(_Abscissa, ancestor, ancestorAbscissa, specEdge, 1, &collected);
  if (!ancestor)
    return VYR_FAIL("the edge has no ancestor edge at the abscissa");
  VyrCell* cell = ancestor->GetVyrCell(ancestorAbscissa);
  if (!cell)
    return S_FALSE;
  VyrQelPath* path = ancestor->GetSupport();
  if (!path)
    return VYR_FAIL("the ancestor edge has no support");
  cells.Append(cell);
  paths.Append(path);

  // The external edges linked to the edges made from an external specification on the way.
  std::vector<const VyrQelTopologicalObject*> taken = {ancestor};
  for (int i = 0; i < collected.Size(); ++i)
  {
    // The dimension has to be tested before the edge's own members are called, because the
    // collected list can hold other topological objects.
    const auto* edge = static_cast<const VyrQelTopEdge*>(collected.GetFastAt(i));
    if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge ||
        !edge->HasStatus(VyrQelTopEdgeStatus::FromSpecExternal) || !edge->GetExternalLink())
      continue;
    const VyrQelListOfTopologicalObject& links = *edge->GetExternalLink();
    for (int j = 0; j < links.Size(); ++j)
    {
      const auto* external = static_cast<const VyrQelTopEdge*>(links.GetFastAt(j));
      // Several collected edges may link to the same external edge; the list of taken ones, which
      // starts with the ancestor, keeps each from being appended twice.
      if (!external || std::find(taken.begin(), taken.end(), external) != taken.end())
        continue;
      VyrCell* externalCell = external->GetVyrCell(0.0);
      VyrQelPath* externalPath = external->GetSupport();
      if (!externalCell || !externalPath)
        continue;
      cells.Append(externalCell);
      paths.Append(externalPath);
      taken.push_back(external);
    }
  }
  return S_OK;
}

// -- Projection on the CAD geometry ---------------------------------------------------------------------

namespace
{
// Used when a point already accepted within the real tolerance is put back on a face, so that the
// distance does not refuse it.
constexpr double kUnboundedTolerance = 1e100;

bool IsCurveRecord(const VyrQelTopGeometryData& record) { return record.GetCell() && record.GetDimension() == 1; }
bool IsFaceRecord(const VyrQelTopGeometryData& record) { return record.GetCell() && record.GetDimension() == 2; }

// The path of a record as the distance queries take it: only external records bring theirs.
VyrQelPath* PathOf(const VyrQelTopGeometryData& record)
{
  return record.IsGeometryExternal() ? record.GetSupport() : nullptr;
}

// A vertex between an external curve and another curve: the middle of their closest points, when it
// lies within the tolerance of xyz.
bool ProjectBetweenCurves(const VyrQelList<VyrQelTopGeometryData>& records, const VyrQelTessSupport& support,
                          double tolerance, double xyz[3])
{
  for (int i = 0; i < records.Size(); ++i)
  {
    const VyrQelTopGeometryData* first = records[i];
    if (!IsCurveRecord(*first) || !first->IsGeometryExternal())
      continue;
    // Starting at i + 1 takes each pair once, with the external curve as the earlier record. The
    // order that SortGeometries leaves therefore decides which pairs are tried.
    for (int j = i + 1; j < records.Size(); ++j)
    {
      const VyrQelTopGeometryData* second = records[j];
      if (!IsCurveRecord(*second))
        continue;
      auto* firstEdge = dynamic_cast<VyrEdge*>(first->GetCell());
      auto* secondEdge = dynamic_cast<VyrEdge*>(second->GetCell());
      VyrCurve* firstCurve = firstEdge ? firstEdge->GetCurve() : nullptr;
      VyrCurve* secondCurve = secondEdge ? secondEdge->GetCurve() : nullptr;
      // One curve under one support would meet itself everywhere. The same curve under two
      // supports is kept as a valid pair.
      if (!firstCurve || !secondCurve || (firstCurve == secondCurve && first->GetSupport() == second->GetSupport()))
        continue;
      double a[3];
      double b[3];
      double distance = DBL_MAX;
      // The query takes a pointer, so it gets a copy and the tolerance stays unchanged for the
      // next pairs.
      double bound = tolerance;
      if (FAILED(support.DistanceCurveCurve(firstCurve, secondCurve, PathOf(*first), PathOf(*second), a, b, distance,
                                            &bound)))
        continue;
      const VyrMathVector middle = 0.5 * (VyrMathVector(a) + VyrMathVector(b));
      // The tolerance applies to the distance from the point to the middle: closest points at x =
      // 0 and 0.2 give 0.1, which is compared with xyz. That position is written only on success.
      if ((middle - VyrMathVector(xyz)).Norm() <= tolerance)
      {
        middle.GetCoord(xyz);
        return true;
      }
    }
  }
  return false;
}

// The first record, in order, whose cell lies within the tolerance of xyz, which moves there.
const VyrQelTopGeometryData* ProjectOnFirstRecord(const VyrQelList<VyrQelTopGeometryData>& records,
                                                  const VyrQelTessSupport& support, double tolerance, bool curvesAndFaces,
                                                  double xyz[3], VyrQelCUV* cuv)
{
  const VyrMathPoint point(xyz);
  for (int i = 0; i < records.Size(); ++i)
  {
    const VyrQelTopGeometryData* record = records[i];
    VyrCell* cell = record->GetCell();
    // An edge point skips vertex records, so that it is not drawn to a CAD vertex near the end of
    // its edge.
    if (!cell || (curvesAndFaces && record->GetDimension() == 0))
      continue;
    double closest[3] = {0.0, 0.0, 0.0};
    double distance = DBL_MAX;
    double parameter = 0.0;
    // The value -1 marks a parameter that the cell does not have: a vertex leaves both, a curve
    // fills the first, a face fills both.
    VyrQelUV uv{-1.0, -1.0};
    // Stays a failure for a cell without a usable curve or surface, so that such a record is
    // skipped.
    HRESULT measured = E_FAIL;
    if (auto* vertex = dynamic_cast<VyrVertex*>(cell))
      measured = support.DistancePointVertex(point, vertex, PathOf(*record), closest, distance);
    else if (auto* edge = dynamic_cast<VyrEdge*>(cell); edge && edge->GetCurve())
    {
      VyrCrvLimits limits;
      edge->GetLimits(limits);
      measured = support.DistancePointCurve(point, edge, PathOf(*record), closest, distance, nullptr, nullptr, &limits,
                                            &parameter);
      uv = VyrQelUV{parameter, -1.0};
    }
    else if (auto* face = dynamic_cast<VyrFace*>(cell); face && face->GetSurface())
    {
      VyrSurLimits limits;
      face->GetLimits(limits);
      measured = support.DistancePointSurface(point, face->GetSurface(), closest, distance, nullptr, nullptr, &limits,
                                              &uv);
    }
    // The first record within the tolerance wins, not the nearest: at distances 0.05 and 0.01 with
    // tolerance 0.1 the first is taken. A distance equal to the tolerance is refused, so tolerance
    // 0 accepts nothing.
    if (FAILED(measured) || distance >= tolerance)
      continue;
    std::copy(closest, closest + 3, xyz);
    if (cuv)
    {
      cuv->cell = cell;
      cuv->uv = uv;
    }
    return record;
  }
  return nullptr;
}

void DeleteRecords(VyrQelList<VyrQelTopGeometryData>& records)
{
  for (int i = 0; i < records.Size(); ++i)
    delete records[i];
  records.RemoveAll();
}
}  // namespace

// Tries the records in stages: the meeting of two curves for a vertex point, then the first record
// close enough, then the 2D projection on the faces. It takes over the records and deletes them
// before it returns, so the caller must not use them afterwards.
HRESULT VyrQelTop1DPointOnSupport::ProjectOnRecords(VyrQelTessSupport& tessSupport,
                                                    VyrQelList<VyrQelTopGeometryData>& records, double tolerance,
                                                    VyrQelCUV* cuv, bool vertexPoint)
{
  VyrQelTessSupport* support = &tessSupport;
  // Must come first, because both searches below depend on the order of the records.
  VyrQelTopGeometryData::SortGeometries(records);
  int vertices = 0;
  int externalVertices = 0;
  int curves = 0;
  int externalCurves = 0;
  int faces = 0;
  int externalFaces = 0;
  VyrQelTopGeometryData::GeometriesInfos(records, vertices, externalVertices, curves, externalCurves, faces,
                                         externalFaces);
  // The counts come apart by the external flag: faces counts the object's own face records only.
  const bool ownFaces = faces > 0;

  double xyz[3] = {X(), Y(), Z()};
  bool found = false;
  bool reproject = false;
  // A vertex on no CAD vertex where two curves meet, one of them at least external.
  if (vertexPoint && vertices + externalVertices == 0 && curves + externalCurves >= 2 && externalCurves >= 1 &&
      ProjectBetweenCurves(records, *support, tolerance, xyz))
  {
    found = true;
    // The middle of two curves need not lie on a face, and no cell has been stored in cuv yet, so
    // the 2D projection follows.
    reproject = true;
  }
  if (!found)
    if (const VyrQelTopGeometryData* winner =
            ProjectOnFirstRecord(records, *support, tolerance, !vertexPoint, xyz, cuv))
    {
      found = true;
      // A point drawn to an external curve or vertex is put back on a face when the object has
      // faces of its own. An external face is final.
      reproject = ownFaces && winner->IsGeometryExternal() && winner->GetDimension() < 2;
    }
  if (found)
    VyrQelPointOnSupport::SetCoordinates(xyz);

  if (!found || reproject)
  {
    // The last of the object's own faces in sorted order gives the 2D projection its face to start
    // on.
    const VyrQelTopGeometryData* lastFace = nullptr;
    for (int i = 0; i < records.Size(); ++i)
      if (IsFaceRecord(*records[i]) && !records[i]->IsGeometryExternal())
        lastFace = records[i];
    if (lastFace)
      VyrQel2DPointOnSupport::LocateOnSupport(support->GetTessFace(dynamic_cast<VyrFace*>(lastFace->GetCell())), 0, 0,
                                              nullptr);
    else if (!found)
      LocateOnSupport(nullptr, 0);
    // Replaces the earlier success: if the point cannot be put back, the result is a failure even
    // though its coordinates have moved. S_FALSE counts as a failure too.
    found = VyrQel2DPointOnSupport::ProjectOnGeometry(reproject ? kUnboundedTolerance : tolerance, cuv) == S_OK;
  }
  DeleteRecords(records);
  return found ? S_OK : E_FAIL;
}

HRESULT VyrQelTop1DPointOnSupport::ProjectOnGeometry(double tolerance, VyrQelCUV* cuv)
{
  VyrQelTessSupport* support = GetSupport();
  if ((support && support->IsOutsideGeometry()) || IsProjectedOnSupport())
    return S_FALSE;
  // Marked before the checks, so a failed attempt also makes later calls answer S_FALSE, until a
  // move or a new location resets the mark.
  MarkProjected();
  if (tolerance < 0.0)
    return E_INVALIDARG;
  if (!_Edge)
    return VYR_FAIL("the point lies on no edge");
  VyrQelTopManager* manager = Manager();
  if (!manager || !manager->GetTessSupport())
    return VYR_FAIL("no topology manager or no tessellated support");
  VyrQelList<VyrQelTopGeometryData> records;
  if (FAILED(_Edge->GetGeometries(_Abscissa, records)))
  {
    // A failed read may leave some records in the list, and this method still owns them.
    DeleteRecords(records);
    return VYR_FAIL("the edge's geometries at the abscissa could not be read");
  }
  // The last argument marks an edge point: it leaves out the meeting of curves and the vertex
  // records.
  return ProjectOnRecords(*manager->GetTessSupport(), records, tolerance, cuv, false);
}
