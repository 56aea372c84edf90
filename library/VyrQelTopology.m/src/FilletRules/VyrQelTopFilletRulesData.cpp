// A sample record of a fillet domain: its points, path, cached measures and curvature evaluations.
#include "VyrQelTopFilletRulesData.h"

#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <string>
#include <utility>

namespace
{

// Compared with magnitudes of curvature, so the sign plays no part. EvaluateRadius uses it to keep
// a zero curvature from being inverted into a radius.
constexpr double kZeroCurvature = 1e-15;        // below this a curvature is no curvature
constexpr double kCurvatureThresholdFactor = 100.0;  // of the mesh size: flatter than this is flat
constexpr double kTangentSpan = 0.001;           // the path tangent is averaged over this length
constexpr double kSnapTolerance = 0.001;         // a width near a bound is taken just inside it
constexpr double kShownInfiniteRadius = 1e6;     // the dumps show larger radii as infinite

// The arguments sit inside the test, so they are evaluated only while a print service is active.
// An argument with a side effect, such as a getter that fills its cache, does nothing otherwise.
#define VYR_FRD_PRINT(...)                                \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The point must not be null, since it is dereferenced at once; callers test their pointers first.
VyrMathVector CoordinatesOf(const VyrQel2DPointOnSupport* point)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  point->GetGlobalCoordinates(xyz);
  return VyrMathVector(xyz);
}

// The dot product is a cosine only when both vectors have unit length. The clamp absorbs rounding:
// 1.0000000002 would otherwise turn std::acos into NaN in GetAngle.
double ClampedCosine(const VyrMathVector& a, const VyrMathVector& b) { return std::clamp(a * b, -1.0, 1.0); }

constexpr double kClearOfSides = 1e-4;  // of a triangle's weights: no neighbour can also hold the point

// Relocates a work point just set on a path, walking from the triangle under the path's segment: the
// point lies in it or next to it, where its previous place may be across the fillet. A point found
// clear of its triangle's sides lies in that triangle alone, where any walk ends; one found on or
// near a side, where the arrival decides between two triangles, is walked to again from its previous
// place, as are a point not yet located, a path without triangles and a support searched by its grid.
void LocateOnPath(VyrQel2DPointOnSupport* point, const double xyz[3], const VyrQelTessCurve* path, int segment,
                  const VyrQelTessSupport* support, VyrQel2DPointOnSupport& previous)
{
  // The array is indexed by path segment, so the index is checked against the path's point count
  // before it is read.
  VyrQelTessTriangle* const* triangles = path->GetTriangles();
  VyrQelTessTriangle* start =
      triangles && segment >= 0 && segment < path->GetNumberOfPoints() ? triangles[segment] : nullptr;
  if (!start || !point->IsLocatedOnSupport() || support->IsGridActive())
  {
    point->LocateOnSupport(nullptr, 0);
    return;
  }
  // The first walk overwrites the point's location, so the earlier one is saved to let the second
  // walk start from it. The caller owns this holder, which lets one object serve a whole sampling
  // loop.
  previous.CopyLocation(point, 1);
  // The three barycentric weights are u, v and 1-u-v, and the smallest tells how near a side is.
  // With u=0.2 and v=0.3 the smallest is 0.2 and the result is kept; with u=0.3 and v=0.69995 the
  // third weight is 0.00005, so the walk is done again.
  if (SUCCEEDED(point->LocateOnSupport(start, nullptr, 0)) && point->GetTessTriangle() &&
      std::min({point->GetU(), point->GetV(), 1.0 - point->GetU() - point->GetV()}) >= kClearOfSides)
    return;
  // The old location is put back before the coordinates are set again, so that the second walk
  // aims at the path point but starts from where the point was before.
  point->CopyLocation(&previous, 1);
  point->SetCoordinates(xyz);
  point->LocateOnSupport(nullptr, 0);
}

// A pooled copy of a work point: its coordinates and its location.
VyrQel2DPointOnSupport* CopyPoint(const VyrQel2DPointOnSupport* point)
{
  // The copy belongs to the caller. Records store these copies and delete them in their
  // destructor, so a work point can go on moving without disturbing the samples already taken.
  auto* copy = new VyrQel2DPointOnSupport();
  double xyz[3] = {0.0, 0.0, 0.0};
  point->GetGlobalCoordinates(xyz);
  copy->SetCoordinates(xyz);
  copy->CopyLocation(point, 1);
  return copy;
}

}  // namespace

// The previous record is taken as the tail of the list: its _Next is overwritten, and what it
// pointed to is not carried over to the new record.
VyrQelTopFilletRulesData::VyrQelTopFilletRulesData(VyrQelTopFilletRulesDataManager* manager,
                                                   VyrQelTopFilletRulesData* previous, std::uint32_t status)
    : _Manager(manager), _Status(status)
{
  if (previous)
  {
    previous->_Next = this;
    _Prev = previous;
  }
}

// Frees the two end points and the evaluation points, and drops the one reference held on the
// path. Edges, lateral side, zone and manager are borrowed and left alone. The neighbours in the
// list are not relinked, so whoever deletes a record must read its next one beforehand, as the
// manager's Reset does.
VyrQelTopFilletRulesData::~VyrQelTopFilletRulesData()
{
  if (_Path)
    _Path->Release();
  _Path = nullptr;
  delete _StartPoint;
  delete _EndPoint;
  _StartPoint = _EndPoint = nullptr;
  // The loop visits the whole array and not just the slots counted by _NbEvaluations; deleting a
  // null point has no effect.
  for (Evaluation& evaluation : _Evaluations)
  {
    delete evaluation.point;
    evaluation.point = nullptr;
  }
  _Next = _Prev = nullptr;
  _NbEvaluations = _NbLongitudinalEvaluations = _NbPlaneEvaluations = 0;
  _State = FilletRulesDataCreated;
}

// Arguments are checked before a field is changed, so a refused call leaves the record as it was.
// An abscissa of 0, the very start of a side or edge, is valid. It expects a newly created record,
// because the points and path are assigned without releasing earlier ones.
HRESULT VyrQelTopFilletRulesData::Initialize(double startSideAbscissa, double endSideAbscissa,
                                             VyrQelTopEdge* startEdge, double startEdgeAbscissa,
                                             VyrQelTopEdge* endEdge, double endEdgeAbscissa,
                                             VyrQelTopWire* lateralSide, VyrQel2DPointOnSupport* startPoint,
                                             VyrQel2DPointOnSupport* endPoint, VyrQelTessCurve* path, std::uint32_t tag)
{
  if (!_Manager || !startPoint || !endPoint || !path)
    return VYR_FAIL("a sample needs its manager, two points and a path");
  if (startSideAbscissa < 0.0 || endSideAbscissa < 0.0 || startEdgeAbscissa < 0.0 || endEdgeAbscissa < 0.0)
    return VYR_FAIL("a sample abscissa is negative");

  _StartEdge = startEdge;
  _EndEdge = endEdge;
  _StartSideAbscissa = startSideAbscissa;
  _EndSideAbscissa = endSideAbscissa;
  _StartEdgeAbscissa = startEdgeAbscissa;
  _EndEdgeAbscissa = endEdgeAbscissa;
  _LateralSide = lateralSide;
  _Tag = tag;
  _Zone = nullptr;
  _StartPoint = CopyPoint(startPoint);
  _EndPoint = CopyPoint(endPoint);
  // The path is shared and not copied. This reference is given back by the destructor, or by
  // CopyGeomInfos when it replaces the path.
  path->AddRef();
  _Path = path;
  // This state opens the record to AddRadiusEval and EvaluateRadius, and lets the width, path
  // length and angle be measured on demand.
  _State = FilletRulesDataInitialized;
  return S_OK;
}

// Stores one sample in the next free slot, with its own copy of the point. EvaluateRadius passes
// the smaller radius first and the larger second, an order that GetRadii and AreAllRadiiInRange
// depend on.
HRESULT VyrQelTopFilletRulesData::AddRadiusEval(VyrQel2DPointOnSupport* point, double firstRadius, double secondRadius,
                                                int longitudinal, bool onPlane)
{
  // The state must be exactly the initialized one, so no sample can be added once EvaluateRadius
  // has closed the record.
  if (_State != FilletRulesDataInitialized)
    return VYR_QEL_LOG_ERROR("Invalid state to add radius eval", E_FAIL);
  if (_NbEvaluations >= kMaxEvaluations)
    return VYR_QEL_LOG_ERROR("Max eval reached", E_FAIL);
  if (!point)
    return E_FAIL;
  Evaluation& evaluation = _Evaluations[static_cast<std::size_t>(_NbEvaluations)];
  evaluation.point = CopyPoint(point);
  evaluation.firstRadius = firstRadius;
  evaluation.secondRadius = secondRadius;
  evaluation.onPlane = onPlane;
  // The value is added as a count, so 0 or a negative value contributes nothing. Just the total is
  // kept, not which sample it came from.
  if (longitudinal > 0)
    _NbLongitudinalEvaluations += longitudinal;
  if (onPlane)
    ++_NbPlaneEvaluations;
  ++_NbEvaluations;
  return S_OK;
}

// Samples the curvature at up to n inner points of the path and stores a radius pair for each one
// that can be evaluated. The work point belongs to the caller and is left at the last position
// tried. The number stored can be lower than n, so readers should go by the evaluation count.
HRESULT VyrQelTopFilletRulesData::EvaluateRadius(int n, VyrQel2DPointOnSupport* workPoint, int* directionRequest)
{
  if (_State != FilletRulesDataInitialized)
    return VYR_QEL_LOG_ERROR("Invalid state to evaluate radius", E_FAIL);
  if (!workPoint || !_Path || n < 1 || !_StartPoint || !_EndPoint || _StartSideAbscissa < 0.0 ||
      _EndSideAbscissa < 0.0 || !_Manager)
    return VYR_FAIL("the record lacks its work point, path, ends, side abscissas or manager");
  VyrQelTessSupport* support = _Manager->GetTessSupport();
  const VyrMathTransformation* transformation = support ? support->GetTransformation() : nullptr;
  const double meshSize = _Manager->GetMeshSize();
  VyrQelTopDomain* domain = _Manager->GetTopDomain();
  if (!transformation || !(meshSize > 0.0) || !domain)
    return VYR_FAIL("no transformation, mesh size or domain");

  // With a mesh size of 5 the threshold is 1/500 = 0.002, so a curvature whose radius is above 500
  // counts as flat.
  const double threshold = 1.0 / (kCurvatureThresholdFactor * meshSize);
  const bool planeDomain = domain->IsOnPlane() != 0;
  const double length = GetPathLength();
  VyrQel2DPointOnSupport previous;
  for (int i = 1; i <= n; ++i)
  {
    // Dividing by n+1 spaces the samples evenly and keeps them off both ends of the path: with a
    // length of 8 and n=3 they fall at 2, 4 and 6.
    const double s = length * i / (n + 1);
    int segment = 0;
    double xyz[3] = {0.0, 0.0, 0.0};
    _Path->GetCoorOnTess(s, segment, xyz);
    workPoint->SetCoordinates(xyz);
    LocateOnPath(workPoint, xyz, _Path, segment, support, previous);
    // On a plane domain the curvature is known beforehand, so the evaluation is skipped and both
    // radii are recorded as infinite.
    if (planeDomain)
    {
      AddRadiusEval(workPoint, kInfiniteRadius, kInfiniteRadius, 0, true);
      continue;
    }
    double k1 = 0.0;
    double k2 = 0.0;
    VyrMathVector d1;
    VyrMathVector d2;
    unsigned char planeFlag = 0;
    // A point whose curvature cannot be evaluated is passed over without ending the loop, which
    // leaves fewer samples in the record.
    if (FAILED(workPoint->EvalMainCurvatureAndDirection(k1, k2, d1, d2, planeFlag)))
      continue;
    // The directions go through the support's transformation before they are compared with the
    // path's tangent further down.
    d1 = *transformation * d1;
    d2 = *transformation * d2;
    // The curvatures are signed against the face's normal: a fillet is as curved whichever way it
    // bends, so they are thresholded, ordered and inverted by their magnitude.
    if (std::abs(k1) < threshold)
      k1 = 0.0;
    if (std::abs(k2) < threshold)
      k2 = 0.0;
    // The flag from the evaluator is widened: a point with both curvatures under the threshold is
    // a plane one too. If just one is flattened, as on a cylinder, the point stays curved and its
    // second radius is infinite.
    bool onPlane = planeFlag != 0;
    if (k1 == 0.0 && k2 == 0.0)
      onPlane = true;
    double kMin = std::abs(k1);
    double kMax = std::abs(k2);
    VyrMathVector dMin = d1;
    VyrMathVector dMax = d2;
    // The directions are swapped along with the curvatures so that they stay paired. With k1=-0.5
    // and k2=0.1, kMin becomes 0.1 and kMax 0.5, which gives a first radius of 2 and a second of
    // 10.
    if (kMin > kMax)
    {
      std::swap(kMin, kMax);
      std::swap(dMin, dMax);
    }
    int longitudinal = 0;
    // directionRequest is a mere switch: it is tested for null, but its value is neither read nor
    // written.
    if (directionRequest && kMax > kZeroCurvature)
    {
      double tangent[3] = {0.0, 0.0, 0.0};
      if (SUCCEEDED(_Path->GetTangent(s, tangent, kTangentSpan, 0)))
      {
        const VyrMathVector along(tangent);
        // The result is 1 when the path follows the direction of least curvature more closely than
        // that of greatest curvature. Magnitudes are compared because a principal direction and
        // its opposite are the same direction. If the tangent cannot be had, the result stays 0.
        longitudinal = std::abs(ClampedCosine(dMin, along)) > std::abs(ClampedCosine(dMax, along)) ? 1 : 0;
      }
    }
    const double firstRadius = kMax < kZeroCurvature ? kInfiniteRadius : 1.0 / kMax;
    const double secondRadius = kMin < kZeroCurvature ? kInfiniteRadius : 1.0 / kMin;
    AddRadiusEval(workPoint, firstRadius, secondRadius, longitudinal, onPlane);
  }
  // Closes the record even when some points gave no sample; a second EvaluateRadius is then
  // refused.
  _State = FilletRulesDataEvaluated;
  return S_OK;
}

// The straight distance between the end points, measured at the first request and cached. The
// value -1.0 marks a width not yet measured, and is what the caller gets before the record is
// initialized.
double VyrQelTopFilletRulesData::GetWidth()
{
  if (_State >= FilletRulesDataInitialized && _Width == -1.0 && _StartPoint && _EndPoint)
  {
    const VyrMathVector chord = CoordinatesOf(_EndPoint) - CoordinatesOf(_StartPoint);
    _Width = std::sqrt(chord * chord);
  }
  return _Width;
}

// Measured once and cached, with a negative value standing for not yet measured. The path follows
// the surface, so its length can exceed the chord that GetWidth returns.
double VyrQelTopFilletRulesData::GetPathLength()
{
  if (_State >= FilletRulesDataInitialized && _PathLength < 0.0 && _Path)
    _PathLength = _Path->GetLength(-1);
  return _PathLength;
}

// The angle between the directions at the two end points, in degrees. std::acos gives 0 to 180
// degrees, so a cached value above 360 can only mean not measured. When a direction cannot be
// evaluated that mark remains, and the next call tries again.
double VyrQelTopFilletRulesData::GetAngle()
{
  if (_State >= FilletRulesDataInitialized && _Angle > 360.0 && _StartPoint && _EndPoint)
  {
    double start[3] = {0.0, 0.0, 0.0};
    double end[3] = {0.0, 0.0, 0.0};
    if (SUCCEEDED(_StartPoint->EvalDirection(start)) && SUCCEEDED(_EndPoint->EvalDirection(end)))
      _Angle = Degrees(std::acos(ClampedCosine(VyrMathVector(start), VyrMathVector(end))));
  }
  return _Angle;
}

// Both distances are -1 when there is no other record or when it is this one. By abscissa,
// positions of 12 and 15 on a side are 3 apart; otherwise the straight distance between the points
// is taken.
void VyrQelTopFilletRulesData::GetDistances(VyrQelTopFilletRulesData* other, double& startDistance,
                                            double& endDistance, bool byAbscissa)
{
  startDistance = endDistance = -1.0;
  if (!other || other == this)
    return;
  if (byAbscissa)
  {
    startDistance = std::abs(_StartSideAbscissa - other->_StartSideAbscissa);
    endDistance = std::abs(_EndSideAbscissa - other->_EndSideAbscissa);
    return;
  }
  // The two sides are handled separately, so a missing point on one gives -1 there and leaves the
  // other distance valid.
  const auto distance = [](const VyrQel2DPointOnSupport* a, const VyrQel2DPointOnSupport* b) {
    if (!a || !b)
      return -1.0;
    const VyrMathVector d = CoordinatesOf(a) - CoordinatesOf(b);
    return std::sqrt(d * d);
  };
  startDistance = distance(_StartPoint, other->_StartPoint);
  endDistance = distance(_EndPoint, other->_EndPoint);
}

// The values array must have room for as many radii as the record has evaluations. The count
// restarts at 0, whereas planeCount is added to, so the caller has to set it first.
HRESULT VyrQelTopFilletRulesData::GetRadii(int& count, StatType type, double* values, int& planeCount,
                                           bool excludePlane)
{
  count = 0;
  if (_NbEvaluations < 1)
    return VYR_FAIL("the record has no evaluation");
  if (type != StatType::MinRadius && type != StatType::MaxRadius)
    return VYR_FAIL("the statistic is neither the minimum nor the maximum radius");
  for (int i = 0; i < _NbEvaluations; ++i)
  {
    const Evaluation& evaluation = _Evaluations[static_cast<std::size_t>(i)];
    // Counting comes before the exclusion, so plane samples are reported even when their radii are
    // left out: with four samples, one of them on a plane and excluded, count is 3 and planeCount
    // grows by 1.
    if (evaluation.onPlane)
      ++planeCount;
    if (excludePlane && evaluation.onPlane)
      continue;
    values[count++] = type == StatType::MinRadius ? evaluation.firstRadius : evaluation.secondRadius;
  }
  return S_OK;
}

bool VyrQelTopFilletRulesData::IsWidthInRange(double min, double max, double tolerance)
{
  const double width = GetWidth();
  if (width < 0.0)
    return false;
  // A record already in a zone is no longer a candidate, unless it carries the interpolation
  // status.
  if (_Zone && !HasStatus(FilletRulesDataInterpolateEval))
    return false;
  if (min <= width && width <= max)
    return true;
  // A width just outside a bound is moved just inside it. With min 10 and tolerance 0.05, a width
  // of 9.8 misses by about 0.0204 and is taken as 10.01; with max 20, a width of 20.5 misses by
  // 0.025 and is taken as 19.98.
  double taken = width;
  if (width < min && min / width - 1.0 < tolerance)
    taken = min * (1.0 + kSnapTolerance);
  else if (width > max && width / max - 1.0 < tolerance)
    taken = max - max * kSnapTolerance;
  // The moved width is tested against both bounds again, so a range narrower than the shift still
  // refuses it: from 10 to 10.005, the 10.01 taken is too large.
  return min <= taken && taken <= max;
}

// Tests the smaller radius of the samples, bounds included, and one sample outside is enough to
// fail. A plane sample holds kInfiniteRadius and therefore fails a maximum below that value. A
// record in a zone or without samples is refused.
bool VyrQelTopFilletRulesData::AreAllRadiiInRange(double min, double max) const
{
  if (_Zone || _NbEvaluations < 1)
    return false;
  for (int i = 0; i < _NbEvaluations; ++i)
  {
    const double radius = _Evaluations[static_cast<std::size_t>(i)].firstRadius;
    if (radius < min || radius > max)
      return false;
  }
  return true;
}

// Takes over measures and radii but not the evaluation points, which stay this record's own. That
// is why both records must hold the same number of samples: slot i keeps its point and receives
// the other's radii.
HRESULT VyrQelTopFilletRulesData::CopyEvaluations(const VyrQelTopFilletRulesData* other)
{
  if (!other || other->_NbEvaluations != _NbEvaluations)
    return E_FAIL;
  _Width = other->_Width;
  _Angle = other->_Angle;
  _NbEvaluations = other->_NbEvaluations;
  _NbLongitudinalEvaluations = other->_NbLongitudinalEvaluations;
  _NbPlaneEvaluations = other->_NbPlaneEvaluations;
  for (std::size_t i = 0; i < static_cast<std::size_t>(_NbEvaluations); ++i)
  {
    _Evaluations[i].firstRadius = other->_Evaluations[i].firstRadius;
    _Evaluations[i].secondRadius = other->_Evaluations[i].secondRadius;
    _Evaluations[i].onPlane = other->_Evaluations[i].onPlane;
  }
  return S_OK;
}

// Takes the place of another record: the end points are cloned, while the path is shared through a
// new reference. The other must be a different record, because this one's points and path are
// given up before the other's are read.
HRESULT VyrQelTopFilletRulesData::CopyGeomInfos(const VyrQelTopFilletRulesData* other)
{
  if (!other)
    return E_FAIL;
  if (_Path)
    _Path->Release();
  _Path = nullptr;
  delete _StartPoint;
  delete _EndPoint;
  _StartPoint = other->_StartPoint ? static_cast<VyrQel2DPointOnSupport*>(other->_StartPoint->Clone()) : nullptr;
  _EndPoint = other->_EndPoint ? static_cast<VyrQel2DPointOnSupport*>(other->_EndPoint->Clone()) : nullptr;
  if (other->_Path)
  {
    other->_Path->AddRef();
    _Path = other->_Path;
  }
  _StartEdge = other->_StartEdge;
  _EndEdge = other->_EndEdge;
  _StartEdgeAbscissa = other->_StartEdgeAbscissa;
  _EndEdgeAbscissa = other->_EndEdgeAbscissa;
  _StartSideAbscissa = other->_StartSideAbscissa;
  _EndSideAbscissa = other->_EndSideAbscissa;
  // The lateral side and the zone are replaced only where this record already has one; a record
  // without them does not acquire them here.
  if (_LateralSide)
    _LateralSide = other->_LateralSide;
  if (_Zone)
    _Zone = other->_Zone;
  return S_OK;
}

// Finds the edge vertices lying within the tolerance of the sample's two ends. Success does not
// mean that a vertex was found: callers must test the pointers, which stay null with an abscissa
// of -1 when none is near.
HRESULT VyrQelTopFilletRulesData::GetNearVertices(double tolerance, VyrQelTopVertex*& startVertex,
                                                  double& startSideAbscissa, VyrQelTopVertex*& endVertex,
                                                  double& endSideAbscissa)
{
  startVertex = endVertex = nullptr;
  startSideAbscissa = endSideAbscissa = -1.0;
  VyrQelTopWire* startSide = _Manager ? _Manager->GetStartSide() : nullptr;
  VyrQelTopWire* endSide = _Manager ? _Manager->GetEndSide() : nullptr;
  if (!startSide || !endSide || tolerance <= 0.0 || !_StartEdge || !_EndEdge)
    return E_FAIL;
  // A sample taken at an extremity reports no near vertex and still succeeds.
  if (HasStatus(FilletRulesDataExtremityEval))
    return S_OK;
  const auto near = [tolerance](VyrQelTopEdge* edge, double abscissa, VyrQelTopWire* side, VyrQelTopVertex*& vertex,
                                double& sideAbscissa) {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetCurrentVertices(first, second);
    const double length = edge->GetLengthOnTess();
    // On an edge of length 50 with tolerance 0.5, abscissa 0.3 gives the first vertex, 49.7 the
    // second and 20 none. On an edge shorter than twice the tolerance both tests can hold, and the
    // first vertex wins.
    if (abscissa < tolerance)
      vertex = first;
    else if (abscissa > length - tolerance)
      vertex = second;
    // The abscissa returned is that of the vertex on the whole side, not that of the sample on its
    // edge.
    if (vertex)
      sideAbscissa = side->GetAbsc(vertex);
  };
  near(_StartEdge, _StartEdgeAbscissa, startSide, startVertex, startSideAbscissa);
  near(_EndEdge, _EndEdgeAbscissa, endSide, endVertex, endSideAbscissa);
  return S_OK;
}

// The clone belongs to the caller; null is returned when the record has no point on that side.
VyrQelPointOnSupport* VyrQelTopFilletRulesData::CloneSidePoint(bool onStartSide) const
{
  const VyrQel2DPointOnSupport* point = onStartSide ? _StartPoint : _EndPoint;
  return point ? point->Clone() : nullptr;
}

void VyrQelTopFilletRulesData::Dump()
{
  // Leaves before a measure is asked for. With a print service active, the dump may fill the width
  // and angle caches, which is why it is not const.
  if (!VyrQelTraceServices::_Print)
    return;
  VYR_FRD_PRINT("\n********** Begin dump of VyrQelTopFilletRulesData **********\n");
  VYR_FRD_PRINT("FilletRulesData Tag : %u\n", _Tag);
  VyrQelTopDomain* domain = _Manager ? _Manager->GetTopDomain() : nullptr;
  VYR_FRD_PRINT("FilletRulesData in domain : %u\n", domain ? domain->GetTag() : 0u);
  const auto side = [](const char* label, const VyrQelTopWire* wire) {
    if (!wire)
    {
      VYR_FRD_PRINT("%s : NULL\n", label);
      return;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    VYR_FRD_PRINT("%s %s : %u, vertices %u, %u, length=%f\n", label,
                  start && start == end ? "(loop)" : "(not loop)", wire->GetTag(), start ? start->GetTag() : 0u,
                  end ? end->GetTag() : 0u, wire->GetLength());
  };
  side("Start wire side", _Manager ? _Manager->GetStartSide() : nullptr);
  side("End   wire side", _Manager ? _Manager->GetEndSide() : nullptr);
  side("Lateral side", _LateralSide);
  VYR_FRD_PRINT("Edge On start side : %u\n", _StartEdge ? _StartEdge->GetTag() : 0u);
  VYR_FRD_PRINT("Edge On end   side : %u\n", _EndEdge ? _EndEdge->GetTag() : 0u);
  const auto point = [](const char* label, const VyrQel2DPointOnSupport* p) {
    if (!p)
    {
      VYR_FRD_PRINT("%s : NULL\n", label);
      return;
    }
    const VyrMathVector xyz = CoordinatesOf(p);
    VYR_FRD_PRINT("%s : %f, %f, %f\n", label, xyz[0], xyz[1], xyz[2]);
  };
  point("Point on start side", _StartPoint);
  point("Point on end side", _EndPoint);
  VYR_FRD_PRINT("Abscissa on start side : %f\n", _StartSideAbscissa);
  VYR_FRD_PRINT("Abscissa on end   side : %f\n", _EndSideAbscissa);
  VYR_FRD_PRINT("Width between start and end sides : %f mm\n", GetWidth());
  VYR_FRD_PRINT("Angle between start and end sides : %f degres\n", GetAngle());
  VYR_FRD_PRINT("FilletRulesData status:");
  static constexpr std::pair<std::uint32_t, const char*> kNames[] = {
      {FilletRulesDataInterpolateEval, " FilletRulesDataInterpolateEval"},
      {FilletRulesDataInternalEval, " FilletRulesDataInternalEval"},
      {FilletRulesDataLoopEval, " FilletRulesDataLoopEval"},
      {FilletRulesDataExtremityEval, " FilletRulesDataExtremityEval"},
      {FilletRulesDataLimitEval, " FilletRulesDataLimitEval"},
  };
  // The status is a set of bits, so several names can be printed one after the other.
  for (const auto& [bit, name] : kNames)
    if (_Status & bit)
      VYR_FRD_PRINT("%s", name);
  VYR_FRD_PRINT("\n%s\n", _Zone ? "Is in FilletRuleZone" : "Not in FilletRuleZone");
  VYR_FRD_PRINT("Number of internal Radius Eval : %d\n", _NbEvaluations);
  for (int i = 0; i < _NbEvaluations; ++i)
  {
    const double radius = _Evaluations[static_cast<std::size_t>(i)].firstRadius;
    if (radius > kShownInfiniteRadius)
      VYR_FRD_PRINT("R= Infinite\n");
    else
      VYR_FRD_PRINT("R= %f\n", radius);
  }
  VYR_FRD_PRINT("Number of eval points on plane surface : %d\n", _NbPlaneEvaluations);
  VYR_FRD_PRINT("********** End dump of VyrQelTopFilletRulesData **********\n");
}

// The mask selects what is drawn: 0x1 the end points, 0x2 the path, 0x4 the normals at the ends,
// 0x8 the numbered samples, and one or more bits of 0x70 the labels with width and radius. Nothing
// is drawn without a debug interface or without both end points.
void VyrQelTopFilletRulesData::Visualize(int mask, int mode, double first, double second, VyrBaseUnknown* /*bag*/)
{
  VyrIQelTopologyVisuDebug* visu = _Manager ? _Manager->GetVIsuInterface() : nullptr;
  if (!visu || !_StartPoint || !_EndPoint)
    return;
  using Colour = VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor;
  Colour colour = static_cast<Colour>(247);
  // The order of the tests sets the precedence: a record that is both a limit and an interpolated
  // one takes the colour of the limit.
  if (_Status & (FilletRulesDataToRemove | FilletRulesDataLimitEval))
    colour = static_cast<Colour>(249);
  else if (_Status & (FilletRulesDataExtremityEval | FilletRulesDataLoopEval))
    colour = static_cast<Colour>(243);
  else if (_Status & FilletRulesDataInterpolateEval)
    colour = static_cast<Colour>(245);

  const VyrMathVector start = CoordinatesOf(_StartPoint);
  const VyrMathVector end = CoordinatesOf(_EndPoint);
  char text[128];
  if (mask & 0x1)
  {
    visu->DrawPoint(start.Data(), colour, 1, 0);
    visu->DrawPoint(end.Data(), colour, 1, 0);
    // Mode 1 shows the two values as integers, cutting off decimals so that 7.9 reads 7; mode 2
    // shows four decimals. In other modes the points carry no text.
    if (mode == 1)
    {
      std::snprintf(text, sizeof text, "%d", static_cast<int>(first));
      visu->DrawText(start.Data(), text, colour, VyrIQelTopologyVisuDebug::TopLeft);
      std::snprintf(text, sizeof text, "%d", static_cast<int>(second));
      visu->DrawText(end.Data(), text, colour, VyrIQelTopologyVisuDebug::TopLeft);
    }
    else if (mode == 2)
    {
      std::snprintf(text, sizeof text, "%.4f", first);
      visu->DrawText(start.Data(), text, colour, VyrIQelTopologyVisuDebug::TopLeft);
      std::snprintf(text, sizeof text, "%.4f", second);
      visu->DrawText(end.Data(), text, colour, VyrIQelTopologyVisuDebug::TopLeft);
    }
  }
  if ((mask & 0x2) && _Path)
  {
    double* xyz = nullptr;
    // GetCoordinates hands over an array that is freed below. It holds x, y, z in turn, so point i
    // starts at 3*i; four points give three lines, and a count of 0 or 1 gives none.
    const int count = _Path->GetCoordinates(xyz);
    for (int i = 0; i + 1 < count; ++i)
      visu->DrawLine(xyz + 3 * i, xyz + 3 * (i + 1), colour, 1);
    delete[] xyz;
  }
  if (mask & 0x4)
  {
    constexpr double kNormalLength = 3.0;
    double normal[3] = {0.0, 0.0, 0.0};
    // The scaled vector is a temporary that lives until the end of the full expression, so its
    // data remains valid during the call.
    if (SUCCEEDED(_StartPoint->EvalDirection(normal)))
      visu->DrawVector(start.Data(), (VyrMathVector(normal) * kNormalLength).Data(), colour);
    if (SUCCEEDED(_EndPoint->EvalDirection(normal)))
      visu->DrawVector(end.Data(), (VyrMathVector(normal) * kNormalLength).Data(), colour);
  }
  for (int i = 0; i < _NbEvaluations; ++i)
  {
    const Evaluation& evaluation = _Evaluations[static_cast<std::size_t>(i)];
    if (!evaluation.point)
      continue;
    const VyrMathVector at = CoordinatesOf(evaluation.point);
    if (mask & 0x8)
    {
      visu->DrawPoint(at.Data(), colour, 1, 0);
      std::snprintf(text, sizeof text, "%d", i);
      visu->DrawText(at.Data(), text, colour, VyrIQelTopologyVisuDebug::TopLeft);
    }
    if (mask & 0x70)
    {
      // With tag 12, sample 0, width 8 and radius 2.5 the label reads T12(0,W=8.000,R=2.5000).
      if (evaluation.firstRadius > kShownInfiniteRadius)
        std::snprintf(text, sizeof text, "T%u(%d,W=%.3f,R=Infinite)", _Tag, i, GetWidth());
      else
        std::snprintf(text, sizeof text, "T%u(%d,W=%.3f,R=%.4f)", _Tag, i, GetWidth(), evaluation.firstRadius);
      std::string label(text);
      std::erase_if(label, [](char c) { return c == ' ' || c == '\t'; });
      visu->DrawText(at.Data(), label.c_str(), colour, VyrIQelTopologyVisuDebug::TopLeft);
    }
  }
}
