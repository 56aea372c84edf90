// The geometry of a wire on the tessellation: points, tangents, angles, turning, curves, distances,
// hole areas and curvature radii along the wire.

#include "VyrMallocPtr.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrMathPoint.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrMathVector.h"
#include "VyrQelTopManager.h"
#include "VyrResult.h"
#include "VyrTolerance.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// A step of 10 is tried as 10, 10.5 and 11.025.
constexpr double kChordGrowth = 1.05;      // growth of the trial step when a chord is too short
constexpr double kChordAccepted = 0.05;    // a chord within 5 % of the step is accepted
// Times the wanted step, as the first best error, so that an ordinary first trial is kept. With a
// zero step the best error starts at 0, and no trial can beat it.
constexpr double kChordInitialError = 1000.0;
constexpr int kChordTries = 3;
constexpr double kZeroCurvature = 1e-6;  // times the scale
// The inverse of kInfiniteRadius once the scale is applied, so the radius does not jump at the
// threshold: a curvature of 1e-15 / scale gives 1e15 * scale either way.
constexpr double kFlatCurvature = 1e-15;  // over the scale
constexpr double kInfiniteRadius = 1e15;  // times the scale

// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
// clamping gives 0 instead. The result lies between 0 and pi.
double ClippedAcos(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

// The wire point at about `step` from a reference point, searched by trial abscissas start + step,
// start + 1.05 step ... (`sign` gives the direction); false when a trial point cannot be read.
bool FindChordPoint(const VyrQelTopWire& wire, double start, double step, int sign, const double reference[3],
                    double point[3], double& lastStep)
{
  double best = step * kChordInitialError;
  // Until a trial point is kept the chord has no length (a zero step keeps none).
  std::memcpy(point, reference, 3 * sizeof(double));
  for (int attempt = 0; attempt < kChordTries; ++attempt)
  {
    double abscissa = start + sign * step;
    bool last = false;
    // Past an extremity the trial is made at the extremity itself, and it is the last one, since a
    // larger step would land on the same point.
    if (sign < 0 && abscissa <= 0.0)
    {
      abscissa = 0.0;
      last = true;
    }
    else if (sign > 0 && abscissa >= wire.GetLength())
    {
      abscissa = wire.GetLength();
      last = true;
    }
    double trial[3];
    if (FAILED(wire.GetCoor(abscissa, trial)))
      return false;
    // The chord is compared with the step as grown so far, so its target grows along with the
    // abscissa. GetTangent differs in keeping the wanted chord fixed.
    const double error = std::fabs(VyrMathPoint(trial).DistanceTo(reference) - step);
    if (error < best)
    {
      best = error;
      std::memcpy(point, trial, sizeof(trial));
      if (last)
        break;
    }
    else if (last)
      break;
    // For a step of 10, a chord of 9.7 is off by 0.3, under the 0.5 allowed, and ends the search.
    if (error < kChordAccepted * step)
      break;
    step *= kChordGrowth;
  }
  // Written only at the end, so a caller may pass one variable both as step, which is taken by
  // value, and as lastStep. If no trial is accepted or stopped at an extremity, the step has grown
  // three times: 10 gives about 11.58.
  lastStep = step;
  return true;
}
// The support of the topology of a wire's first edge, or null.
VyrQelTessSupport* SupportOf(const VyrQelTopWire& wire)
{
  const VyrQelTopologicalObject* first = wire.GetNbEdge() > 0 ? wire.GetEdges().GetFastAt(0) : nullptr;
  const VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  return manager ? manager->GetTessSupport() : nullptr;
}

// The closest point of the wire's edges to a point; false without an edge with a curve.
bool ClosestOnWire(const VyrQelTopWire& wire, const double point[3], double closest[3], double& distance)
{
  distance = DBL_MAX;
  bool found = false;
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(wire.GetEdges()))
  {
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    double projected[3];
    double abscissa = 0.0;
    double gap = 0.0;
    curve->ClosestPoint(point, projected, abscissa, gap);
    // The strict comparison keeps the first edge among equally near ones. The closest point is
    // written only here, so it stays untouched when the function returns false.
    if (gap < distance)
    {
      distance = gap;
      std::memcpy(closest, projected, sizeof(projected));
      found = true;
    }
  }
  return found;
}

// The radii of the two principal curvatures: the smaller from the larger curvature.
void RadiiOf(double k1, double k2, double scale, bool absolute, double& minRadius, double& maxRadius)
{
  // The curvatures are parameters taken by value, so cleaning them through pointers leaves the
  // caller's values alone. Noise is set to zero before the sign is dropped.
  for (double* k : {&k1, &k2})
  {
    if (std::fabs(*k) < kZeroCurvature * scale)
      *k = 0.0;
    if (absolute)
      *k = std::fabs(*k);
  }
  const double kmax = std::max(k1, k2);
  const double kmin = std::min(k1, k2);
  // A negative curvature also falls below the threshold and gives the infinite radius. At scale 1,
  // curvatures 0.5 and -0.25 give radii 2 and 1e15 when signed, but 2 and 4 when absolute.
  const auto radius = [scale](double k) { return k < kFlatCurvature / scale ? kInfiniteRadius * scale : 1.0 / k; };
  minRadius = radius(kmax);
  maxRadius = radius(kmin);
}
}  // namespace

HRESULT VyrQelTopWire::GetCoor(double wireAbscissa, double coordinates[3]) const
{
  // Cleared first, so that a failing call leaves zeros and not stale values. Both ends of the
  // wire, 0 and _Length, are valid abscissas.
  coordinates[0] = coordinates[1] = coordinates[2] = 0.0;
  if (wireAbscissa < 0.0 || wireAbscissa > _Length)
    return E_UNEXPECTED;
  if (GetNbEdge() == 0)
    return VYR_FAIL("the wire has no edge");
  VyrQelTopEdge* edge = nullptr;
  double edgeAbscissa = 0.0;
  // The wire abscissa is turned into an edge and an abscissa on that edge, which is what the
  // edge's curve understands.
  if (FAILED(GetAbscissa(wireAbscissa, edge, edgeAbscissa)) || !edge)
    return VYR_FAIL("no edge of the wire at the abscissa");
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve)
    return VYR_FAIL("the edge has no curve on the support");
  int segment = 0;
  curve->GetCoorOnTess(edgeAbscissa, segment, coordinates);
  return S_OK;
}

HRESULT VyrQelTopWire::GetTangent(double wireAbscissa, double delta, double tangent[3]) const
{
  // The tangent is the unit chord from the point at the abscissa to a point about delta further
  // along. A negative delta looks back, so the vector then points towards the start of the wire.
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  if (wireAbscissa < 0.0 || wireAbscissa > _Length)
    return VYR_FAIL("the abscissa is outside the wire");
  double origin[3];
  VYR_TRY(GetCoor(wireAbscissa, origin));

  // The wanted chord stays fixed while the signed step grows: a delta of -2 tries offsets -2, -2.1
  // and -2.205, each time for a chord of 2.
  const double wanted = std::fabs(delta);
  double best = wanted * kChordInitialError;
  double step = delta;
  // Until a trial point is kept the chord has no length: a zero delta gives no direction.
  double target[3] = {origin[0], origin[1], origin[2]};
  for (int attempt = 0; attempt < kChordTries; ++attempt)
  {
    double abscissa = wireAbscissa + step;
    bool last = false;
    if (abscissa < 0.0 || abscissa > _Length)
    {
      // A trial beyond an extremity is moved onto it and ends the search, as larger steps would
      // give the same point.
      abscissa = std::clamp(abscissa, 0.0, _Length);
      last = true;
    }
    VyrQelTopEdge* edge = nullptr;
    double edgeAbscissa = 0.0;
    if (FAILED(GetAbscissa(abscissa, edge, edgeAbscissa)) || !edge || !edge->GetCurveOnSupport())
      return VYR_FAIL("no edge with a curve on the support at the abscissa");
    double trial[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(edgeAbscissa, segment, trial);
    const double error = std::fabs(VyrMathPoint(trial).DistanceTo(origin) - wanted);
    if (error < best)
    {
      best = error;
      std::memcpy(target, trial, sizeof(trial));
      if (last)
        break;
    }
    else if (last)
      break;
    if (error < kChordAccepted * wanted)
      break;
    step *= kChordGrowth;
  }
  for (int c = 0; c < 3; ++c)
    tangent[c] = target[c] - origin[c];
  // The length is tested before the division; it is zero when no trial was kept or when the kept
  // point coincides with the origin.
  const double norm = VyrMathVector(tangent).Norm();
  if (norm <= DBL_EPSILON)
    return VYR_FAIL("the chord along the wire has no length");
  for (int c = 0; c < 3; ++c)
    tangent[c] /= norm;
  return S_OK;
}

double VyrQelTopWire::GetAngle(const VyrQelTopWire* other, double distance) const
{
  if (!other)
    return -1.0;
  double d = distance;
  // Without a distance given, a tenth of the shorter wire is used, so the chord fits both: lengths
  // 50 and 8 give 0.8. Wires too short for that give -1.
  if (d <= 0.0)
  {
    d = std::min(0.1 * _Length, 0.1 * other->_Length);
    if (d < DBL_EPSILON)
      return -1.0;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopVertex* otherStart = nullptr;
  VyrQelTopVertex* otherEnd = nullptr;
  GetCurrentVertices(start, end);
  other->GetCurrentVertices(otherStart, otherEnd);
  // The start is matched first, missing vertices included: a start that stands on no vertex and
  // meets a missing extremity of the other wire leaves no vertex to measure at.
  bool atStart = false;
  if (start == otherStart || start == otherEnd)
    atStart = true;
  else if (end != otherStart && end != otherEnd)
    return -1.0;
  VyrQelTopVertex* shared = atStart ? start : end;
  double tangent[3];
  // The tangent is taken from the shared vertex into the wire: forward from abscissa 0, or
  // backward from _Length. The other wire is treated alike, so two wires that continue each other
  // in a straight line give pi, and a fold gives 0.
  if (!shared || FAILED(atStart ? GetTangent(0.0, d, tangent) : GetTangent(_Length, -d, tangent)))
    return -1.0;
  double otherTangent[3];
  // The end is tested first, so another wire that starts and ends at the shared vertex is measured
  // from its end.
  const HRESULT otherHr = shared == otherEnd ? other->GetTangent(other->_Length, -d, otherTangent)
                                             : other->GetTangent(0.0, d, otherTangent);
  if (FAILED(otherHr))
    return -1.0;
  double angle = ClippedAcos(VyrMathVector(tangent).Dot(otherTangent));
  if (angle > std::numbers::pi)
    angle = 2.0 * std::numbers::pi - angle;
  return angle;
}

double VyrQelTopWire::GetAngle(const VyrQelTopVertex* vertex, double distance, unsigned char centred) const
{
  if (!vertex || distance < 0.0)
    return -1.0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  // The vertex must lie inside the wire, because the angle needs a chord on both sides of it.
  if (!start || !end || vertex == start || vertex == end)
    return -1.0;

  // The centre: the projection of the vertex on the nearest edge, as a wire abscissa.
  double centre[3];
  vertex->GetCoor(centre);
  double best = DBL_MAX;
  double centreAbscissa = 0.0;
  double before = 0.0;
  for (int i = 0; i < GetNbEdge(); ++i)
  {
    int orientation = 0;
    const VyrQelTopEdge* edge = GetEdge(i, &orientation);
    if (!edge)
      continue;
    const double length = edge->GetLengthOnTess();
    if (const VyrQelTessCurve* curve = edge->GetCurveOnSupport())
    {
      double closest[3];
      double abscissa = 0.0;
      double gap = 0.0;
      curve->ClosestPoint(centre, closest, abscissa, gap);
      if (gap < best)
      {
        best = gap;
        // The curve's abscissa runs in the edge's own direction, so it is counted from the other
        // end when the wire runs against the edge. With 20 before the edge, a length of 10 and an
        // abscissa of 3, the centre is at 23, or at 27 when reversed.
        centreAbscissa = before + (orientation > 0 ? abscissa : length - abscissa);
      }
    }
    // Added for an edge without a curve too, so that the abscissas of the following edges stay
    // right.
    before += length;
  }
  // The chords start from the vertex's own coordinates, not from its projection, unless the centre
  // is replaced below.
  double k[3] = {centre[0], centre[1], centre[2]};
  // The wire must be at least twice the distance long, or no centre would have room on both sides.
  if (centred == 1 && _Length >= 2.0 * distance)
  {
    double moved = centreAbscissa;
    // The centre slides just far enough to leave the distance on both sides: on a wire of length
    // 10 with a distance of 3, a centre at 1 moves to 3 and one at 9 moves to 7.
    if (moved - distance < 0.0)
      moved = distance;
    else if (moved + distance > _Length)
      moved = _Length - distance;
    moved = std::clamp(moved, 0.0, _Length);
    double point[3];
    // The abscissa and the point change together or not at all, so they still match if the point
    // cannot be read.
    if (SUCCEEDED(GetCoor(moved, point)))
    {
      centreAbscissa = moved;
      std::memcpy(k, point, sizeof(point));
    }
  }

  double backward[3];
  double forward[3];
  double step = distance;
  // The step that ends the backward search is the first one tried forward, which keeps the two
  // chords comparable.
  if (!FindChordPoint(*this, centreAbscissa, step, -1, k, backward, step))
    return -1.0;
  if (!FindChordPoint(*this, centreAbscissa, step, 1, k, forward, step))
    return -1.0;
  double u[3];
  double w[3];
  for (int c = 0; c < 3; ++c)
  {
    // Both vectors leave the centre, so a straight wire gives pi, and sharper corners give smaller
    // angles.
    u[c] = backward[c] - k[c];
    w[c] = forward[c] - k[c];
  }
  const double nu = VyrMathVector(u).Norm();
  const double nw = VyrMathVector(w).Norm();
  // This also catches a distance of zero, for which no trial point is kept.
  if (nu <= DBL_EPSILON || nw <= DBL_EPSILON)
    return -1.0;
  return ClippedAcos(VyrMathVector(u).Dot(w) / (nu * nw));
}

double VyrQelTopWire::GetTurningAngle(double fromAbscissa, double toAbscissa, double step, double tolerance) const
{
  // Invalid input returns -1, while a wire with nothing to turn returns 0, so callers can tell the
  // two apart.
  if (tolerance < 0.0 || fromAbscissa < 0.0 || toAbscissa < 0.0 || fromAbscissa > toAbscissa || GetNbEdge() == 0)
    return -1.0;
  VyrQelTessCurve* curve = BuildCurve(0, GetNbEdge());
  if (!curve)
    return -1.0;
  const double length = curve->GetLength(-1);
  // True when the length is too small to change 1.0 in double arithmetic, that is, zero for
  // practical purposes.
  if (length + 1.0 == 1.0)
  {
    curve->Release();
    return 0.0;
  }
  // A window ending a hair past the curve, within a millionth of the tolerance, is accepted; the
  // sampling below clips it to the length. The curve is released on each way out.
  if (toAbscissa > length + tolerance * 1e-6)
  {
    curve->Release();
    return -1.0;
  }
  double* points = nullptr;
  const int count = curve->GetCoordinates(fromAbscissa, std::min(toAbscissa, length), points, tolerance, step);
  curve->Release();
  // The points are freed with delete[] on the returns that follow, and they are read after the
  // curve has been released.
  const std::unique_ptr<double[]> own(points);
  // Two points make one segment, which has no corner.
  if (count <= 2)
    return 0.0;

  double sum = 0.0;
  for (int i = 0; i + 2 < count; ++i)
  {
    double u[3];
    double w[3];
    for (int c = 0; c < 3; ++c)
    {
      u[c] = points[3 * (i + 1) + c] - points[3 * i + c];
      w[c] = points[3 * (i + 2) + c] - points[3 * (i + 1) + c];
    }
    // A segment that cannot be normalized has no direction, so its corner adds nothing to the sum.
    if (FAILED(VyrQelMath::Normalize(u)) || FAILED(VyrQelMath::Normalize(w)))
      continue;
    // The angles are unsigned, so left and right turns add up instead of cancelling.
    sum += ClippedAcos(VyrMathVector(u).Dot(w));
  }
  const double* first = points;
  const double* last = points + 3 * (count - 1);
  // A closed wire also turns where its end meets its start, but only if the window covers the
  // whole loop, hence the test on the points. A square sampled as 5 points has 3 inner corners;
  // this one brings the sum from 1.5 pi to 2 pi.
  if (IsLoop() && VyrMathPoint(first).DistanceTo(last) < tolerance * 1e-8)
  {
    double u[3];
    double w[3];
    for (int c = 0; c < 3; ++c)
    {
      u[c] = last[c] - points[3 * (count - 2) + c];
      w[c] = points[3 + c] - first[c];
    }
    if (SUCCEEDED(VyrQelMath::Normalize(u)) && SUCCEEDED(VyrQelMath::Normalize(w)))
      sum += ClippedAcos(VyrMathVector(u).Dot(w));
  }
  return sum;
}

VyrQelTessCurve* VyrQelTopWire::BuildCurve(int orientation) const
{
  if (GetNbEdge() == 0)
    return nullptr;
  VyrQelTessCurve* curve = BuildCurve(0, GetNbEdge());
  // Only -1 reverses the curve; other values return it in the wire's direction. The caller
  // releases the result.
  if (!curve || orientation != -1)
    return curve;
  VyrQelTessCurve* const parts[1] = {curve};
  const int reversed[1] = {-1};
  // The reversed curve is built from the forward one as its single part, after which the forward
  // one is released.
  auto* result = new VyrQelTessCurve(1, parts, reversed);
  curve->Release();
  return result;
}

VyrQelTessCurve* VyrQelTopWire::BuildCurve(int first, int last) const
{
  if (GetNbEdge() == 0)
    return nullptr;
  std::vector<VyrQelTessCurve*> parts;
  std::vector<int> orientations;
  // The range excludes last and is clipped to the wire, so out-of-range indices are harmless.
  // Edges without a curve or points are left out, and their neighbours are joined as they come.
  for (int i = std::max(first, 0); i < last && i < GetNbEdge(); ++i)
  {
    int orientation = 0;
    const VyrQelTopEdge* edge = GetEdge(i, &orientation);
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve || curve->GetNumberOfPoints() < 1)
      continue;
    // These curves belong to their edges and are not released here; only the new joined curve is
    // handed to the caller.
    parts.push_back(curve);
    orientations.push_back(orientation);
  }
  if (parts.empty())
    return nullptr;
  return new VyrQelTessCurve(static_cast<int>(parts.size()), parts.data(), orientations.data());
}

// Here distance comes before edgeAbscissa, the reverse of the overload below. Both are doubles, so
// a swap would compile without complaint.
HRESULT VyrQelTopWire::ComputeDistance(const VyrQel2DPointOnSupport* point, VyrQelTopEdge*& edge, double& distance,
                                       double& edgeAbscissa, double /*closest*/[3], double* wireAbscissa) const
{
  edge = nullptr;
  edgeAbscissa = 0.0;
  distance = DBL_MAX;
  if (wireAbscissa)
    *wireAbscissa = -1.0;
  if (!point)
    return E_INVALIDARG;
  if (GetNbEdge() == 0)
    return VYR_FAIL("the wire has no edge");
  double xyz[3];
  point->GetCoordinates(xyz);
  // The nearest edge as for a point in space; this form gives neither the closest point nor the
  // abscissa along the wire.
  return ComputeDistance(xyz, edge, edgeAbscissa, distance, nullptr, nullptr);
}

HRESULT VyrQelTopWire::ComputeDistance(const double point[3], VyrQelTopEdge*& edge, double& edgeAbscissa,
                                       double& distance, double closest[3], double* wireAbscissa) const
{
  edge = nullptr;
  edgeAbscissa = 0.0;
  distance = DBL_MAX;
  if (wireAbscissa)
    *wireAbscissa = -1.0;
  if (GetNbEdge() == 0)
    return E_FAIL;
  // The value -1 is kept for a wire without edges; with edges it is 0 until a nearest edge is
  // found.
  if (wireAbscissa)
    *wireAbscissa = 0.0;
  int found = -1;
  for (int i = 0; i < GetNbEdge(); ++i)
  {
    auto* candidate = static_cast<VyrQelTopEdge*>(GetEdges().GetFastAt(i));
    const VyrQelTessCurve* curve = candidate ? candidate->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    double projected[3];
    double abscissa = 0.0;
    double gap = 0.0;
    curve->ClosestPoint(point, projected, abscissa, gap);
    // On a tie, such as a point nearest to a vertex shared by two edges, the edge that comes first
    // in the wire is kept.
    if (gap < distance)
    {
      edge = candidate;
      distance = gap;
      edgeAbscissa = abscissa;
      if (closest)
        std::memcpy(closest, projected, sizeof(projected));
      found = i;
    }
  }
  if (wireAbscissa && found >= 0)
  {
    // The length before the edge is added to the abscissa measured in the wire's direction: with 5
    // before a reversed edge of length 4 and an edge abscissa of 1, the result is 8. If no edge
    // has a curve this is skipped and S_OK comes with a null edge, which callers must test.
    double before = 0.0;
    double after = 0.0;
    GetAbscissa(found, before, after);
    int orientation = 0;
    GetEdge(found, &orientation);
    *wireAbscissa = before + (orientation < 0 ? edge->GetLengthOnTess() - edgeAbscissa : edgeAbscissa);
  }
  return S_OK;
}

double VyrQelTopWire::ComputeHoleSurface() const
{
  // IsHole is asked without its count of uses: being closed with free edges is enough here. The
  // value -1 means no surface.
  if (!IsHole(0) || GetNbEdge() == 0)
    return -1.0;
  std::vector<VyrQelTessCurve*> curves;
  std::vector<short> orientations;
  for (int i = 0; i < GetNbEdge(); ++i)
  {
    int orientation = 0;
    const VyrQelTopEdge* edge = GetEdge(i, &orientation);
    if (!edge)
      return -1.0;
    curves.push_back(edge->GetCurveOnSupport());
    // The two arrays run in parallel, one entry per edge in wire order; the support takes the
    // orientations as shorts.
    orientations.push_back(static_cast<short>(orientation));
  }
  return VyrQelTessSupport::ComputeHoleSurface(static_cast<int>(curves.size()), curves.data(), orientations.data());
}

double VyrQelTopWire::GetDistanceBetweenExtremities() const
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  // A wire without two end vertices gives -1, which no real distance can be. The positions are the
  // current ones of the vertices.
  if (!start || !end)
    return -1.0;
  double a[3];
  double b[3];
  start->GetCurrentCoor(a);
  end->GetCurrentCoor(b);
  return VyrMathPoint(a).DistanceTo(b);
}

HRESULT VyrQelTopWire::GetRadii(int& count, double*& radii, double*& points) const
{
  // On success the caller owns both arrays and frees them with delete[]; points holds three values
  // per radius. They are allocated after the last failure return, so a refused call leaves null
  // pointers and a zero count.
  count = 0;
  radii = nullptr;
  points = nullptr;
  if (GetNbEdge() == 0)
    return VYR_FAIL("the wire has no edge");
  int capacity = 0;
  for (const VyrQelTopEdge* object : VyrTyped<const VyrQelTopEdge>(GetEdges()))
    if (const auto* edge = object; edge && edge->GetCurveOnSupport())
      capacity += edge->GetCurveOnSupport()->GetNumberOfPoints();
  // The number of curve points only serves to refuse early and to reserve memory; the final count
  // is that of the radii really obtained.
  if (capacity < 2)
    return VYR_FAIL("the wire's curves have fewer than two points");
  std::vector<double> allRadii;
  std::vector<double> allPoints;
  allRadii.reserve(static_cast<std::size_t>(capacity));
  allPoints.reserve(3 * static_cast<std::size_t>(capacity));
  for (int i = 0; i < GetNbEdge(); ++i)
  {
    int orientation = 0;
    const VyrQelTopEdge* edge = GetEdge(i, &orientation);
    if (!edge)
      continue;
    int edgeCount = 0;
    double* edgeRadii = nullptr;
    double* ratios = nullptr;
    double* edgePoints = nullptr;
    const HRESULT computed = edge->ComputeRadii(edgeCount, edgeRadii, ratios, edgePoints, 0);
    // The edge's arrays come from malloc.
    const VyrMallocPtr<double[]> ownRadii(edgeRadii);
    const VyrMallocPtr<double[]> ownRatios(ratios);
    const VyrMallocPtr<double[]> ownPoints(edgePoints);
    // The owners are set up before this test, so the arrays of a skipped edge are freed as well.
    // The ratios are not used beyond that.
    if (FAILED(computed) || !edgeRadii || !edgePoints)
      continue;
    for (int j = 0; j < edgeCount; ++j)
    {
      // An edge run backwards is read from its last point, so radii and points follow the wire:
      // with 4 points the order is 3, 2, 1, 0.
      const int at = orientation > 0 ? j : edgeCount - 1 - j;
      allRadii.push_back(edgeRadii[at]);
      allPoints.insert(allPoints.end(), edgePoints + 3 * at, edgePoints + 3 * at + 3);
    }
  }
  if (allRadii.size() < 2)
    return VYR_FAIL("the wire gives fewer than two radii");
  count = static_cast<int>(allRadii.size());
  radii = new double[allRadii.size()];
  points = new double[allPoints.size()];
  std::copy(allRadii.begin(), allRadii.end(), radii);
  std::copy(allPoints.begin(), allPoints.end(), points);
  return S_OK;
}

HRESULT VyrQelTopWire::GetCrvRadiusOnTess(double fromAbscissa, double toAbscissa, double step, double tolerance,
                                          double& minRadius, double& maxRadius, double& meanRadius,
                                          double* deviation) const
{
  if (deviation)
    *deviation = -1.0;
  // The value -1 marks results that were not computed, in case of an early return.
  minRadius = maxRadius = meanRadius = -1.0;
  if (tolerance < 0.0 || fromAbscissa < 0.0 || toAbscissa < 0.0 || fromAbscissa > toAbscissa)
    return E_INVALIDARG;
  if (GetNbEdge() == 0)
    return VYR_FAIL("the wire has no edges");
  VyrQelTessCurve* curve = BuildCurve(0, GetNbEdge());
  if (!curve)
    return VYR_FAIL("the wire gives no curve");
  const double length = curve->GetLength(-1);
  // The window may not pass the end at all, unlike in GetTurningAngle, which allows a small
  // excess.
  if (length + 1.0 == 1.0 || toAbscissa > length)
  {
    curve->Release();
    return VYR_FAIL("the wire has no length, or the window lies past its end");
  }
  double* points = nullptr;
  const int count = curve->GetCoordinates(fromAbscissa, toAbscissa, points, tolerance, step);
  curve->Release();
  const std::unique_ptr<double[]> own(points);
  if (count < 2)
    return VYR_FAIL("the window of the wire holds fewer than two points");
  // Two points form a straight segment, so the radius is reported as DBL_MAX, without spread.
  if (count == 2)
  {
    minRadius = maxRadius = meanRadius = DBL_MAX;
    if (deviation)
      *deviation = 0.0;
    return S_OK;
  }
  minRadius = DBL_MAX;
  maxRadius = -DBL_MAX;
  double sum = 0.0;
  int counted = 0;
  std::vector<double> kept;
  for (int i = 0; i + 2 < count; ++i)
  {
    const double radius =
        VyrQelMath::ComputeRadius(points + 3 * i, points + 3 * (i + 1), points + 3 * (i + 2), tolerance * 1e-6, nullptr);
    // A negative value means that the three points gave no radius; it enters none of the
    // statistics.
    if (radius < 0.0)
      continue;
    kept.push_back(radius);
    // Once the sum has reached DBL_MAX, further radii no longer enter the mean, but they still
    // count for the minimum, the maximum and the deviation.
    if (sum < DBL_MAX)
    {
      sum += radius;
      ++counted;
    }
    minRadius = std::min(minRadius, radius);
    maxRadius = std::max(maxRadius, radius);
  }
  if (counted == 0)
    return VYR_FAIL("no radius could be measured along the wire");
  meanRadius = sum / counted;
  // The spread is taken over all kept radii and divided by their number, not by one less: radii 2
  // and 4 have mean 3 and deviation 1.
  if (deviation)
  {
    double squares = 0.0;
    for (const double radius : kept)
      squares += (radius - meanRadius) * (radius - meanRadius);
    *deviation = std::sqrt(squares / static_cast<double>(kept.size()));
  }
  return S_OK;
}

HRESULT VyrQelTopWire::GetCrvRadius(const VyrQelTopWire* other, int& samples, double* coordinates, double* minRadii,
                                    double* maxRadii, unsigned char absolute) const
{
  // On entry samples is the number wanted, and the arrays must have room for it, with three
  // coordinates per sample. On return it is the number obtained.
  if (!other || samples < 1 || !minRadii || !maxRadii)
    return VYR_FAIL("no other wire, samples or radius arrays");
  VyrQelTessSupport* support = SupportOf(*other);
  if (!support)
    return VYR_FAIL("the other wire has no tessellated support");
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  int produced = 0;
  for (int k = 1; k <= samples; ++k)
  {
    // Dividing by samples + 1 keeps the samples off both extremities: a length of 10 with 4
    // samples gives 2, 4, 6 and 8.
    const double abscissa = std::clamp(_Length * k / (samples + 1), 0.0, _Length);
    double p[3];
    if (FAILED(GetCoor(abscissa, p)))
      continue;
    double q[3];
    double distance = 0.0;
    if (!ClosestOnWire(*other, p, q, distance))
      continue;
    // The curvature is measured halfway between the two wires. That midpoint need not lie on the
    // support, so it is located there before the evaluation.
    const double middle[3] = {0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1]), 0.5 * (p[2] + q[2])};
    VyrQel2DPointOnSupport point(support, middle);
    if (FAILED(point.LocateOnSupport(nullptr, 0)))
      continue;
    double k1 = 0.0;
    double k2 = 0.0;
    VyrMathVector d1;
    VyrMathVector d2;
    unsigned char surfaceFlag = 0;
    if (FAILED(point.EvalMainCurvatureAndDirection(k1, k2, d1, d2, surfaceFlag)))
      continue;
    // Results are stored at produced, not at k, so a failed sample leaves no gap in the arrays.
    RadiiOf(k1, k2, scale, absolute != 0, minRadii[produced], maxRadii[produced]);
    if (coordinates)
      point.GetCoordinates(coordinates + 3 * produced);
    ++produced;
  }
  if (produced < samples)
    samples = produced;
  return S_OK;
}

HRESULT VyrQelTopWire::GetRadiusAnglesWidthOnRectangle(VyrQelTopDomainContour*, const VyrQelTopWire* other,
                                                       int& samples, int innerPoints, double* widths, double* angles,
                                                       double* minRadii, double* maxRadii, int& flagged, int* counts,
                                                       double* coordinates) const
{
  flagged = 0;
  if (!other || samples < 1 || !widths)
    return VYR_FAIL("no other wire, samples or width array");
  VyrQelTessSupport* support = SupportOf(*other);
  if (!support)
    return VYR_FAIL("the other wire has no tessellated support");
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  // The longer wire is sampled and the shorter one is projected on, whichever of them the call was
  // made on. With equal lengths the other wire is sampled.
  const VyrQelTopWire& longer = _Length > other->_Length ? *this : *other;
  const VyrQelTopWire& shorter = _Length > other->_Length ? *other : *this;
  // Lengths 30 and 10 still pass, 31 and 10 do not.
  if (longer._Length > 3.0 * shorter._Length)
    return VYR_FAIL("one wire is over three times as long as the other");

  int produced = 0;
  int radii = 0;
  for (int k = 1; k <= samples; ++k)
  {
    const double abscissa = std::clamp(longer._Length * k / (samples + 1), 0.0, longer._Length);
    double p[3];
    if (FAILED(longer.GetCoor(abscissa, p)))
      continue;
    double q[3];
    double distance = 0.0;
    if (!ClosestOnWire(shorter, p, q, distance))
      continue;
    VyrQel2DPointOnSupport atP(support, p);
    VyrQel2DPointOnSupport atQ(support, q);
    atP.LocateOnSupport(nullptr, 0);
    atQ.LocateOnSupport(nullptr, 0);
    if (angles)
    {
      double n1[3] = {0.0, 0.0, 0.0};
      double n2[3] = {0.0, 0.0, 0.0};
      atP.EvalDirection(n1);
      atQ.EvalDirection(n2);
      // The angle between the directions of the support at the two facing points; it shares its
      // index with the width stored just below.
      angles[produced] = ClippedAcos(VyrMathVector(n1).Dot(n2));
    }
    widths[produced] = distance;
    ++produced;

    // Widths and angles are complete at this point. The curvature between the wires is measured
    // only if inner points and both radius arrays are given.
    if (innerPoints <= 0 || !minRadii || !maxRadii)
      continue;
    if (VyrQelTessCurve* path = atP.ComputePath(&atQ, nullptr))
    {
      const double pathLength = path->GetLength(-1);
      for (int j = 1; j <= innerPoints; ++j)
      {
        double xyz[3];
        int segment = 0;
        // Inner points divide the path evenly without its ends: a path of 12 with 3 of them is
        // read at 3, 6 and 9.
        path->GetCoorOnTess(pathLength * j / (innerPoints + 1), segment, xyz);
        VyrQel2DPointOnSupport inner(support, xyz);
        if (FAILED(inner.LocateOnSupport(nullptr, 0)))
          continue;
        double k1 = 0.0;
        double k2 = 0.0;
        VyrMathVector d1;
        VyrMathVector d2;
        unsigned char surfaceFlag = 0;
        if (FAILED(inner.EvalMainCurvatureAndDirection(k1, k2, d1, d2, surfaceFlag)))
          continue;
        // A flagged point is counted but still delivers its radii.
        if (surfaceFlag)
          ++flagged;
        // The inner results of all samples are packed one after another, so the radius arrays need
        // room for samples * innerPoints entries. The curvatures are taken as absolute values
        // here.
        RadiiOf(k1, k2, scale, true, minRadii[radii], maxRadii[radii]);
        if (coordinates)
          inner.GetCoordinates(coordinates + 3 * radii);
        ++radii;
      }
      path->Release();
    }
    // As produced has already advanced, the entry is a running total, and counts needs samples + 1
    // places. With 3 inner points per sample, counts[1] is 3 and counts[2] is 6. If the caller
    // sets counts[0] to 0, sample s owns the entries from counts[s] up to counts[s + 1].
    if (counts)
      counts[produced] = radii;  // the caller keeps counts[0]
  }
  // Skipped samples lower the number returned, and S_OK is given even if none was obtained, so
  // callers must read samples before using the arrays.
  if (produced < samples)
    samples = produced;
  return S_OK;
}
