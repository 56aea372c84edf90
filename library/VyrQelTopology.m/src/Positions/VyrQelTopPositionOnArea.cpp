// A position on one side of a thin area: construction, coordinates, measures along its edge use,
// comparisons and moves. The updates across topology edits are in VyrQelTopPositionOnAreaUpdates.cpp.

#include "VyrQelTopPositionOnArea.h"

#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kDefaultRatio = 2.0;  // the shortening factor of ComputeNextPoint when none is usable
constexpr int kMaxShortenings = 64;    // the shortening moves vanish long before

HRESULT Log(int line, const char* text)
{
  return VyrQelTraceServices::QelLogError("VyrQelTopPositionOnArea", line, text, E_FAIL);
}

// Abscissas are measured along the edge, while distances and directions in this class follow the
// use. This test decides at each crossing between the two whether a sign flips or the ends swap.
bool IsPositive(const VyrQelTopEdgeUse* use) { return use->IsPositive() != 0; }

bool HasPendingUpdate(VyrQelTopPositionOnArea::ParamKind kind)
{
  return kind == VyrQelTopPositionOnArea::DoubleParam || kind == VyrQelTopPositionOnArea::PointerParam ||
         kind == VyrQelTopPositionOnArea::IntegerParam;
}
}  // namespace

// The edge is taken from the use, so the two agree from the start. A null use gives a null edge,
// which is why the methods below test both before they work. Abscissa and vertex are stored as
// given, without checking that they match.
VyrQelTopPositionOnArea::VyrQelTopPositionOnArea(VyrQelTopEdgeUse* edgeUse, double abscissa, VyrQelTopVertex* vertex,
                                                 int fixState)
  : VyrQelTopPositionOnEdge(edgeUse ? edgeUse->GetEdge() : nullptr, abscissa, vertex),
    _EdgeUse(edgeUse),
    _FixState(fixState)
{
}

VyrQelTopPositionOnArea::VyrQelTopPositionOnArea(const VyrQelTopPositionOnArea& other)
  : VyrQelTopPositionOnEdge(other),
    _EdgeUse(other._EdgeUse),
    _Attribute(other._Attribute),
    _SegmentIndex(other._SegmentIndex),
    _FixState(other._FixState)
{
  GetCoord(_Coordinates);  // recomputed, yet not marked cached
}

VyrQelTopPositionOnArea::~VyrQelTopPositionOnArea()
{
  _EdgeUse = nullptr;
  _ParamKind = NoParam;
  _Attribute = _SegmentIndex = _Cached = _FixState = 0;
}

// Returns the index of the tessellation segment that holds the position and writes its
// coordinates. With no edge use or no curve it returns 0 and leaves the caller's array untouched,
// so the array should be initialised beforehand.
int VyrQelTopPositionOnArea::GetCoor(double coordinates[3])
{
  if (!_EdgeUse)
    return 0;
  // The curve is evaluated only when the cache flag is down. Any code that changes _Abscissa or
  // _Edge must therefore reset _Cached, as the Move methods do, or the old point would be
  // returned.
  if (!_Cached)
  {
    const VyrQelTessCurve* curve = _EdgeUse->GetEdge() ? _EdgeUse->GetEdge()->GetCurveOnSupport() : nullptr;
    if (!curve)
      return 0;
    int segment = 0;
    curve->GetCoorOnTess(_Abscissa, segment, _Coordinates);
    _SegmentIndex = segment;
    _Cached = 1;
  }
  std::memcpy(coordinates, _Coordinates, sizeof(_Coordinates));
  return _SegmentIndex;
}

HRESULT VyrQelTopPositionOnArea::GetNormal(double normal[3]) const
{
  if (!_EdgeUse)
    return E_FAIL;
  return _EdgeUse->GetNormalOnTess(_Abscissa, normal, nullptr);
}

// Evaluates the plane equation at the position. The sign tells the side, and the value is a true
// distance only if the plane's normal has unit length: plane {0, 0, 1, -5} and a point at z = 7
// give 2.
double VyrQelTopPositionOnArea::CompareToPlane(const double plane[4]) const
{
  double xyz[3] = {0.0, 0.0, 0.0};
  GetCoord(xyz);
  return plane[0] * xyz[0] + plane[1] * xyz[1] + plane[2] * xyz[2] + plane[3];
}

// Signed distance from this position to the other, counted in the direction of the use. From
// abscissa 2 to abscissa 5 it is 3 on a positive use and -3 on a reversed one. DBL_MAX marks
// failure, so callers must not do arithmetic on it unchecked.
double VyrQelTopPositionOnArea::GetDistance(const VyrQelTopPositionOnArea* other) const
{
  if (!_EdgeUse || !other || other->_EdgeUse != _EdgeUse)
  {
    Log(__LINE__, "\"Null Pointer on Object or EdgeUse are different\"");
    return DBL_MAX;
  }
  return IsPositive(_EdgeUse) ? other->_Abscissa - _Abscissa : _Abscissa - other->_Abscissa;
}

// Signed like GetDistance: the way to the end of the use is positive, the way to its start
// negative. At abscissa 3 on an edge of length 10, a positive use gives 7 and -3, a reversed use 3
// and -7.
double VyrQelTopPositionOnArea::GetDistanceToExtremity(bool toEnd) const
{
  if (!_EdgeUse || !_Edge)
  {
    Log(__LINE__, "\"Missing Attribute EdgeUse or Edge\"");
    return DBL_MAX;
  }
  const double length = _Edge->GetLengthOnTess();
  if (toEnd)
    return IsPositive(_EdgeUse) ? length - _Abscissa : _Abscissa;
  return IsPositive(_EdgeUse) ? -_Abscissa : _Abscissa - length;
}

short VyrQelTopPositionOnArea::IsBetween(const VyrQelTopPositionOnArea* first, const VyrQelTopPositionOnArea* second,
                                         double tolerance) const
{
  if (!first || !second || first->_EdgeUse != _EdgeUse || second->_EdgeUse != _EdgeUse)
    return 0;
  return IsBetweenAbsc(first, second, tolerance);
}

// Two positions at the same place still differ here when their parameter kinds differ.
int VyrQelTopPositionOnArea::IsEqual(const VyrQelTopPositionOnArea* other, double tolerance) const
{
  if (!other || other->_ParamKind != _ParamKind)
    return 0;
  return VyrQelTopPositionOnEdge::IsEqual(other, tolerance);
}

int VyrQelTopPositionOnArea::IsSame(const VyrQelTopPositionOnArea* other, double tolerance) const
{
  if (!other)
    return 0;
  // A vertex settles the question alone, whatever the edge uses or parameter kinds, because
  // positions on different edges can meet at one vertex. If just one of the two has a vertex, they
  // are not the same.
  if (other->_Vertex)
    return _Vertex == other->_Vertex ? 1 : 0;
  if (_Vertex)
    return 0;
  if (other->_EdgeUse != _EdgeUse || other->_ParamKind != _ParamKind)
    return 0;
  return VyrQelTopPositionOnEdge::IsEqual(other, tolerance);
}

short VyrQelTopPositionOnArea::IsOnSameEdgeUse(const VyrQelTopPositionOnArea* first,
                                               const VyrQelTopPositionOnArea* second) const
{
  if (!first)
    return 0;
  // The second position is optional: when null, the first alone decides. A null first gives 0 even
  // if the second would match.
  if (!second)
    return first->_EdgeUse == _EdgeUse ? 1 : 0;
  return first->_EdgeUse == _EdgeUse && second->_EdgeUse == _EdgeUse ? 1 : 0;
}

short VyrQelTopPositionOnArea::IsExtremity(double tolerance) const
{
  if (!_Edge || !_EdgeUse)
    return Inside;
  const double length = _Edge->GetLengthOnTess();
  const bool nearLow = _Abscissa <= tolerance;
  const bool nearHigh = _Abscissa >= length - tolerance;
  const bool positive = IsPositive(_EdgeUse);
  // Both flags can be set at once on a short edge: with length 1 and tolerance 0.6, abscissa 0.5
  // is near both ends.
  short flags = Inside;
  if (positive ? nearLow : nearHigh)
    flags |= AtUseStart;
  if (positive ? nearHigh : nearLow)
    flags |= AtUseEnd;
  return flags;
}

// Places the position relative to two bounds, in the direction of the use: -1 before the first, 1
// on it, 0 between, 2 on the last, -2 beyond. With bounds 2 and 8 and tolerance 0.1 on a positive
// use, abscissas 1, 2.05, 5, 8 and 9 give -1, 1, 0, 2 and -2. The bounds may come in either order.
short VyrQelTopPositionOnArea::IsExtremity(const VyrQelTopPositionOnArea* first, const VyrQelTopPositionOnArea* second,
                                           double tolerance) const
{
  if (!_EdgeUse)
    return 0;
  if (first && second && first->_EdgeUse == _EdgeUse && second->_EdgeUse == _EdgeUse)
  {
    const double low = std::min(first->_Abscissa, second->_Abscissa);
    const double high = std::max(first->_Abscissa, second->_Abscissa);
    const double a = _Abscissa;
    const bool positive = IsPositive(_EdgeUse);
    if (a < low - tolerance)
      return positive ? -1 : -2;
    if (std::fabs(a - low) <= tolerance)
      return positive ? 1 : 2;
    if (std::fabs(a - high) <= tolerance)
      return positive ? 2 : 1;
    if (a > high + tolerance)
      return positive ? -2 : -1;
    return 0;
  }
  if (!_Edge || _Edge->GetLengthOnTess() <= 0.0)
    return 0;
  // Without two bounds on this use, the ends of the edge serve instead, and the flags come back
  // negated. Callers must not read this result with the meanings of the bounded case.
  return static_cast<short>(-IsExtremity(tolerance));
}

// Moves by a signed distance along the use and stops at the bounds, or at the edge's ends if none
// are given. The result speaks of abscissas, not of the use: 2 for the high limit, 1 for the low
// one, 0 in between. On a reversed use, a forward move thus stops with 1.
short VyrQelTopPositionOnArea::Move(double distance, double tolerance, const VyrQelTopPositionOnArea* lowerBound,
                                    const VyrQelTopPositionOnArea* upperBound)
{
  if (!_EdgeUse || !_Edge)
    return 0;
  const double length = _Edge->GetLengthOnTess();
  double low = 0.0;
  double high = 0.0;
  if (!lowerBound && !upperBound)
    high = length;
  else if (lowerBound && upperBound && lowerBound->_EdgeUse == _EdgeUse && upperBound->_EdgeUse == _EdgeUse)
  {
    low = std::min(lowerBound->_Abscissa, upperBound->_Abscissa);
    high = std::max(lowerBound->_Abscissa, upperBound->_Abscissa);
  }
  _Abscissa += IsPositive(_EdgeUse) ? distance : -distance;
  short result = 0;
  // Landing within the tolerance of a limit snaps onto it, so no tiny remainder is left. The high
  // limit is tested first and wins when the limits are closer than the tolerance.
  if (_Abscissa >= high - tolerance)
  {
    _Abscissa = high;
    result = 2;
  }
  else if (_Abscissa < low + tolerance)
  {
    _Abscissa = low;
    result = 1;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  // The vertex depends on the edge's ends, not on the bounds: a position stopped at an inner bound
  // has none.
  _Vertex = _Abscissa >= length - tolerance ? end : _Abscissa <= tolerance ? start : nullptr;
  _Cached = 0;
  return result;
}

// Jumps to an end of the use: its end for a positive direction, its start for zero or a negative
// one. On a reversed use, the end lies at abscissa 0.
void VyrQelTopPositionOnArea::Move(int direction, double tolerance)
{
  if (!_EdgeUse || !_Edge)
    return;
  const double length = _Edge->GetLengthOnTess();
  const bool towardHigh = (direction > 0) == IsPositive(_EdgeUse);
  if (towardHigh)
    _Abscissa = std::max(_Abscissa, length);
  else
    _Abscissa = std::min(_Abscissa, 0.0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  _Vertex = _Abscissa >= length - tolerance ? end : start;
  _Cached = 0;
}

// Takes over the other's place, including its edge and use, so the two may start on different
// edges. _FixState stays this position's own.
void VyrQelTopPositionOnArea::Move(const VyrQelTopPositionOnArea* other)
{
  if (!other)
    return;
  _Abscissa = other->_Abscissa;
  _Edge = other->_Edge;
  _SegmentIndex = other->_SegmentIndex;
  _Vertex = other->_Vertex;
  _EdgeUse = other->_EdgeUse;
  _Attribute = other->_Attribute;
  _Cached = 0;
  // For other kinds, this position keeps the parameter and kind it already had.
  if (HasPendingUpdate(other->_ParamKind))
  {
    _Param = other->_Param;
    _ParamKind = other->_ParamKind;
  }
}

// Sets an abscissa measured along the edge, regardless of the use's direction. Values near or past
// an end are clamped to it and receive its vertex: with length 10 and tolerance 0.1, 9.95 becomes
// 10 with the end vertex. The low end is tested first, so it wins on an edge shorter than the
// tolerance.
HRESULT VyrQelTopPositionOnArea::MoveAbsc(double abscissa, double tolerance)
{
  if (!_Edge)
  {
    Log(__LINE__, "\"Null Pointer on Object\"");
    return E_NOTIMPL;
  }
  _Cached = 0;
  const double length = _Edge->GetLengthOnTess();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  _Vertex = nullptr;
  _Abscissa = abscissa;
  if (abscissa <= tolerance)
  {
    _Abscissa = 0.0;
    _Vertex = start;
  }
  else if (abscissa >= length - tolerance)
  {
    _Abscissa = length;
    _Vertex = end;
  }
  return S_OK;
}

// Projects the target onto the edge's tangent and moves by that amount. This is a single linear
// step, so on a curved edge it approaches the closest point without necessarily reaching it. It
// returns -1 when something needed is missing, otherwise the result of Move.
short VyrQelTopPositionOnArea::MoveClosest(const double target[3], double tolerance,
                                           const VyrQelTopPositionOnArea* lowerBound,
                                           const VyrQelTopPositionOnArea* upperBound)
{
  if (!_Edge || !_EdgeUse || !target)
    return -1;
  const VyrQelTopManager* manager = _Edge->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return -1;
  // This default direction stays in place when the edge yields no tangent or a zero one.
  double tangent[3] = {1.0, 0.0, 0.0};
  double sampled[3] = {0.0, 0.0, 0.0};
  // At the position's own abscissa: an inner position has no vertex to ask the edge about.
  if (SUCCEEDED(_Edge->GetTangentOnTess(_Abscissa, sampled, specifications->GetMaxSize(), 0)) &&
      (sampled[0] != 0.0 || sampled[1] != 0.0 || sampled[2] != 0.0))
    std::memcpy(tangent, sampled, sizeof(sampled));
  double along = 0.0;
  for (int c = 0; c < 3; ++c)
    along += (target[c] - _Coordinates[c]) * tangent[c];
  // The projection is measured along the edge, but Move expects a distance along the use and
  // applies the sign again. Without the flip here, a reversed use would move away from the target.
  return Move((IsPositive(_EdgeUse) ? 1.0 : -1.0) * along, tolerance, lowerBound, upperBound);
}

// Passes from a vertex to the neighbouring use on the contour. An inner position is left as it is,
// with success.
HRESULT VyrQelTopPositionOnArea::MoveEdgeUse()
{
  if (!_Vertex)
    return S_OK;
  if (!_EdgeUse || !_Edge || !_EdgeUse->GetContour())
    return VYR_FAIL("the position lacks its edge use, edge or contour");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _EdgeUse->GetCurrentVertices(start, end);
  const double length = _Edge->GetLengthOnTess();
  bool backward = false;
  // When the use starts and ends at the same vertex, the vertex cannot tell which end is meant, so
  // the nearer end decides. On a positive use of length 10, abscissa 0 goes backward and abscissa
  // 10 forward.
  if (start == end)
    backward = IsPositive(_EdgeUse) ? _Abscissa < length - _Abscissa : _Abscissa > length - _Abscissa;
  else
    backward = _Vertex == start;
  const VyrQelTopDomainContour* contour = _EdgeUse->GetContour();
  VyrQelTopEdgeUse* next = backward ? contour->GetPrevComponent(_EdgeUse) : contour->GetNextComponent(_EdgeUse);
  VyrQelTopEdge* edge = next ? next->GetEdge() : nullptr;
  if (!edge)
    return VYR_FAIL("no edge next on the contour");
  // Nothing is changed until the neighbour and its edge are known, so a failure leaves the
  // position intact. _Vertex is kept, since the contour joins the two uses there.
  _EdgeUse = next;
  _Edge = edge;
  const double newLength = edge->GetLengthOnTess();
  const bool positive = IsPositive(next);
  // Going backward enters the previous use at its end, going forward enters the next one at its
  // start. Either lies at abscissa 0 or at the full length, depending on that use's direction.
  _Abscissa = backward ? (positive ? newLength : 0.0) : (positive ? 0.0 : newLength);
  _SegmentIndex = 0;
  _Cached = 0;
  return S_OK;
}

// Puts next at a signed step from this position, then draws it back while the edge folds between
// them, that is, while the distance along it exceeds the factor times a chord still above
// chordLimit. Both must be on the same use, otherwise the result is -999.
short VyrQelTopPositionOnArea::ComputeNextPoint(VyrQelTopPositionOnArea* next, double step, double ratio,
                                                double chordLimit, double tolerance) const
{
  if (!next || next->_EdgeUse != _EdgeUse || !_Edge)
    return -999;
  const double half = 0.5 * _Edge->GetLengthOnTess();
  // A step is limited to half the edge, so one call cannot run from one end to the other.
  if (std::fabs(step) > half)
    step = step < 0.0 ? -half : half;
  // The distance already between the two is subtracted, so where next stood before does not
  // matter.
  short result = next->Move(step - GetDistance(next), tolerance, nullptr, nullptr);
  const double moved = GetDistance(next);
  const double factor = ratio <= 1.0 ? kDefaultRatio : ratio;
  double here[3] = {0.0, 0.0, 0.0};
  double there[3] = {0.0, 0.0, 0.0};
  GetCoord(here);
  next->GetCoord(there);
  double chord = VyrMathPoint(here).DistanceTo(there);
  double divisor = factor;
  for (int pass = 0; pass < kMaxShortenings && chord > chordLimit && std::fabs(GetDistance(next)) > factor * chord;
       ++pass)
  {
    // Each pass takes back a smaller share of the first move. With factor 2 and a first move of 8,
    // the passes take back 4, then 2, leaving next at 4, then 2 from here.
    result = next->Move(-moved / divisor, tolerance, nullptr, nullptr);
    next->GetCoord(there);
    chord = VyrMathPoint(here).DistanceTo(there);
    divisor *= factor;
  }
  return result;
}

namespace
{
// A point on the support at a position, located on the face of the position's use. The edge locates
// a point from where it stands, so it stands at the position first: left at the edge's first vertex,
// every path between two positions would run between the ends of their edges.
HRESULT PlaceOnUseFace(const VyrQelTopPositionOnArea& position, VyrQel2DPointOnSupport& point)
{
  VyrQelTopEdge* edge = position.GetEdge();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !start->GetPointOnSupport())
    return E_FAIL;
  // The start vertex's point serves as a base already tied to the support; its coordinates are
  // then replaced by the position's.
  point = *start->GetPointOnSupport();
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoord(xyz);
  point.SetCoordinates(xyz);
  return edge->GetPointOnSupportFromUse(&point, position.GetEdgeUse(), position.GetAbscissa());
}
}  // namespace

// Builds the path on the support between two positions and gives two points on it, at ratio and 1
// - ratio of its length. With length 8 and ratio 0.25 they lie at 2 and 6. The path is handed to
// the caller and not released here.
VyrQelTessCurve* VyrQelTopPositionOnArea::ComputeTess(const VyrQelTopPositionOnArea* other, double ratio, double& length,
                                                      double points[2][3]) const
{
  // The outputs are cleared first, so a null return comes with zero length and zero points.
  length = 0.0;
  std::memset(points, 0, 6 * sizeof(double));
  if (!_Edge || !_EdgeUse || !_Edge->GetCurveOnSupport() || !_Edge->GetTopManager() || !other || !other->_Edge)
    return nullptr;
  VyrQel2DPointOnSupport from;
  VyrQel2DPointOnSupport to;
  if (FAILED(PlaceOnUseFace(*this, from)) || FAILED(PlaceOnUseFace(*other, to)))
    return nullptr;
  VyrQelTessCurve* path = from.ComputePath(&to, nullptr);
  if (!path)
    return nullptr;
  length = path->GetLength(-1);
  const double at[2] = {ratio * length, (1.0 - ratio) * length};
  for (int k = 0; k < 2; ++k)
  {
    int segment = 0;
    double xyz[3];
    path->GetCoorOnTess(at[k], segment, xyz);
    // The search starts from the nearer end of the path, already located: on a face with many holes
    // a walk from the support's first triangle rarely arrives and ends in a search of every triangle.
    VyrQel2DPointOnSupport located(k == 0 ? from : to);
    located.SetCoordinates(xyz);
    located.LocateOnSupport(nullptr, 0);
    located.GetCoordinates(points[k]);
  }
  return path;
}
