// Crossings of two curves, cutting a curve at abscissas, and the mean curve of two curves.
#include "VyrQelTessCurve.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCurve";
constexpr double kEpsilon = 2.220446049250313e-16;

VyrMathVector ToVector(const double* p)
{
  return VyrMathVector(p[0], p[1], p[2]);
}

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
// Running lengths of a work copy of a point list, after pulling each spike (a short segment on which
// the polyline turns back by more than about 114 degrees) onto its nearer neighbour.
std::vector<double> RunningLengthsWithoutSpikes(int n, double* points, double limit)
{
  constexpr double kTurnBack = 0.4;  // dot product of the unit vectors back and on from a vertex
  std::vector<double> running(static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i < n; ++i)
  {
    double* here = points + 3 * i;
    double in = (ToVector(here) - ToVector(here - 3)).Norm();
    if (i + 1 < n)
    {
      const double out = (ToVector(here + 3) - ToVector(here)).Norm();
      if (in > kEpsilon && out > kEpsilon && (in < limit || out < limit))
      {
        const VyrMathVector back = (ToVector(here - 3) - ToVector(here)) / in;
        const VyrMathVector on = (ToVector(here + 3) - ToVector(here)) / out;
        if (back * on > kTurnBack)
        {
          // The copy leaves a segment of zero length, which the caller skips. On a line with
          // vertices at 0, 5 and 4.995 and a limit of 0.01, the middle one moves to 4.995 and the
          // running lengths become 0, 4.995, 4.995 instead of ending at 5.005.
          std::copy(out > in ? here - 3 : here + 3, (out > in ? here - 3 : here + 3) + 3, here);
          in = (ToVector(here) - ToVector(here - 3)).Norm();
        }
      }
    }
    running[static_cast<std::size_t>(i)] = running[static_cast<std::size_t>(i - 1)] + in;
  }
  return running;
}
}  // namespace

// Appends a record for each pair of segments found within tolerance, with abscissas expressed on
// the original curves. The caller must have set up the result, as it is not initialised here,
// unlike in GetIntersections. The ranges must be non-empty and lie within the curves' lengths.
HRESULT VyrQelTessCurve::ComputeIntersections(VyrQelTessCurve* other, double s0, double s1, double t0, double t1,
                                              double tolerance, VyrQelTessCurveInt* result, unsigned char flag) const
{
  constexpr double kThisSpikeLimit = 0.01;
  constexpr double kOtherSpikeLimit = 0.001;
  const double l0 = GetLength(-1);
  const double l1 = other ? other->GetLength(-1) : 0.0;
  if (!other || !result || s0 >= s1 || t0 >= t1 || s0 < 0.0 || s0 > l0 || s1 < 0.0 || s1 > l0 || t0 < 0.0 ||
      t0 > l1 || t1 < 0.0 || t1 > l1 || tolerance < 0.0)
    return E_INVALIDARG;
  double* first = nullptr;
  double* second = nullptr;
  const int n0 = GetCompactedCoordinates(first, nullptr);
  const std::unique_ptr<double[]> own0(first);
  const int n1 = other->GetCompactedCoordinates(second, nullptr);
  const std::unique_ptr<double[]> own1(second);
  if (!first || !second)
    return E_OUTOFMEMORY;
  if (n0 < 2 || n1 < 2)
    return VYR_FAIL("a curve has under two compacted points");
  const std::vector<double> c0 = RunningLengthsWithoutSpikes(n0, first, kThisSpikeLimit);
  const std::vector<double> c1 = RunningLengthsWithoutSpikes(n1, second, kOtherSpikeLimit);
  // Compacting and pulling spikes can change the length, so running lengths are scaled back to the
  // curve's own. With l0 = 10 and a working length of 9.8, the working abscissa 4.9 becomes 5.0.
  // The fallback of 1 avoids dividing by a zero length.
  const double r0 = c0.back() > kEpsilon ? l0 / c0.back() : 1.0;
  const double r1 = c1.back() > kEpsilon ? l1 / c1.back() : 1.0;

  for (int i = 0; i + 1 < n0; ++i)
  {
    const double from0 = c0[static_cast<std::size_t>(i)];
    const double to0 = c0[static_cast<std::size_t>(i + 1)];
    if (from0 > s1)
      break;
    if (to0 - from0 <= kEpsilon || to0 < s0)
      continue;
    const double* a1 = first + 3 * i;
    const double* b1 = first + 3 * (i + 1);
    const VyrMathVector middle1 = 0.5 * (ToVector(a1) + ToVector(b1));
    const double half1 = 0.5 * (ToVector(b1) - ToVector(a1)).Norm();
    for (int j = 0; j + 1 < n1; ++j)
    {
      const double from1 = c1[static_cast<std::size_t>(j)];
      const double to1 = c1[static_cast<std::size_t>(j + 1)];
      if (from1 > t1)
        break;
      if (to1 - from1 <= kEpsilon || to1 < t0)
        continue;
      const double* a2 = second + 3 * j;
      const double* b2 = second + 3 * (j + 1);
      const VyrMathVector middle2 = 0.5 * (ToVector(a2) + ToVector(b2));
      const double half2 = 0.5 * (ToVector(b2) - ToVector(a2)).Norm();
      // Cheap rejection by bounding spheres around the segment middles. With half lengths 1 and 2
      // and a tolerance of 0.1, segments whose middles are more than 3.1 apart cannot come within
      // tolerance.
      if ((middle1 - middle2).Norm() - half1 - half2 - tolerance > 0.0)
        continue;
      double o[6];
      int kind = 0;
      // o[0] to o[2] are read as start, closest point and end along the first segment, o[3] to
      // o[5] likewise on the second, measured from the segment's start. The return value is a
      // squared distance, hence the squared tolerance below.
      const double d2 = VyrQelMath::SegmentSegmentConfusion(a1, b1, a2, b2, tolerance, flag, o[0], o[1], o[2], o[3],
                                                            o[4], o[5], kind);
      if (d2 >= tolerance * tolerance)
        continue;
      // A segment may reach over the limits of the range, so the stretch is cut to it. With from0
      // = 1.5, o[0] = 0.2, r0 = 1 and s0 = 2, the start 1.7 is raised to 2.
      const double start1 = std::max(s0, (o[0] + from0) * r0);
      const double end1 = std::min(s1, (o[2] + from0) * r0);
      const double min1 = std::clamp((o[1] + from0) * r0, s0, s1);
      const double start2 = std::max(t0, (o[3] + from1) * r1);
      const double end2 = std::min(t1, (o[5] + from1) * r1);
      const double min2 = std::clamp((o[4] + from1) * r1, t0, t1);
      result->Append(start1, end1, min1, start2, end2, min2, std::sqrt(d2), 0, kind);
    }
  }
  return S_OK;
}

// Strict counterpart of ComputeIntersections, for crossings well inside their segments and at a
// clear angle. It initialises the result itself. The first unclear crossing within the ranges
// makes the whole call fail, so crossings appended before it must not be used.
HRESULT VyrQelTessCurve::GetIntersections(VyrQelTessCurve* other, double s0, double s1, double t0, double t1,
                                          double tolerance, VyrQelTessCurveInt* result) const
{
  const double l0 = GetLength(-1);
  const double l1 = other ? other->GetLength(-1) : 0.0;
  if (!other || !result || s1 <= s0 || t1 <= t0 || s0 < 0.0 || s1 > l0 || t0 < 0.0 || t1 > l1 || tolerance < 0.0)
    return E_INVALIDARG;
  VYR_TRY(result->Initialize(const_cast<VyrQelTessCurve*>(this), other, nullptr, TessCurvePointIntersection));
  double* first = nullptr;
  double* second = nullptr;
  const int n0 = GetCoordinates(first);
  const int n1 = other->GetCoordinates(second);
  const std::unique_ptr<double[]> own0(first);
  const std::unique_ptr<double[]> own1(second);
  if (n0 < 2 || n1 < 2)
    return VYR_FAIL("a curve has under two points");
  std::vector<double> c0(static_cast<std::size_t>(n0), 0.0);
  std::vector<double> c1(static_cast<std::size_t>(n1), 0.0);
  for (int i = 1; i < n0; ++i)
    c0[static_cast<std::size_t>(i)] = c0[static_cast<std::size_t>(i - 1)] + (ToVector(first + 3 * i) - ToVector(first + 3 * (i - 1))).Norm();
  for (int j = 1; j < n1; ++j)
    c1[static_cast<std::size_t>(j)] = c1[static_cast<std::size_t>(j - 1)] + (ToVector(second + 3 * j) - ToVector(second + 3 * (j - 1))).Norm();
  // A value other than 0 ends both loops: 1 and 2 mean a crossing at a segment end of this or the
  // other curve, 3 and 4 a direction that cannot be normalised, 5 nearly parallel segments, 6 a
  // failed append.
  int diagnostic = 0;
  for (int i = 0; i + 1 < n0 && diagnostic == 0; ++i)
  {
    const double from0 = c0[static_cast<std::size_t>(i)];
    const double to0 = c0[static_cast<std::size_t>(i + 1)];
    if (to0 - from0 <= kEpsilon || to0 < s0 || from0 > s1)
      continue;
    const double* a1 = first + 3 * i;
    const double* b1 = first + 3 * (i + 1);
    for (int j = 0; j + 1 < n1 && diagnostic == 0; ++j)
    {
      const double from1 = c1[static_cast<std::size_t>(j)];
      const double to1 = c1[static_cast<std::size_t>(j + 1)];
      if (to1 - from1 <= kEpsilon || to1 < t0 || from1 > t1)
        continue;
      const double* a2 = second + 3 * j;
      const double* b2 = second + 3 * (j + 1);
      double p1[3];
      double p2[3];
      const double d2 = VyrQelMath::EdgeEdgeDistance2(a1, b1, a2, b2, 1e-06, p1, p2);
      if (d2 >= tolerance * tolerance)
        continue;
      const double along1 = (ToVector(p1) - ToVector(a1)).Norm();
      const double along2 = (ToVector(p2) - ToVector(a2)).Norm();
      const double e1 = from0 + along1;
      const double e2 = from1 + along2;
      // This comes before the tests for a clean crossing, so an unclear one outside the ranges
      // does not fail the call.
      if (e1 < s0 || e1 > s1 || e2 < t0 || e2 > t1)
        continue;
      const double alpha = along1 / (to0 - from0);
      const double gamma = along2 / (to1 - from1);
      VyrMathVector u1 = ToVector(b1) - ToVector(a1);
      VyrMathVector u2 = ToVector(b2) - ToVector(a2);
      // A crossing at an inner vertex would turn up on both segments that share it, so the outer
      // millionth at either end of a segment is refused. On a segment of length 2, along1 = 0.5
      // gives alpha = 0.25, which passes.
      if (alpha < 1e-06 || alpha > 0.999999)
      {
        diagnostic = 1;
        if (VyrTrace* print = Print())
          print->TraPrint("GetIntersections: Intersection non franche alpha = %f ,absc1 = %f \n", alpha, from0);
      }
      else if (gamma < 1e-06 || gamma > 0.999999)
      {
        diagnostic = 2;
        if (VyrTrace* print = Print())
          print->TraPrint("GetIntersections: Intersection non franche gamma = %f ,absc2 = %f \n", gamma, from1);
      }
      else if (u1.Normalize() < 0)
        diagnostic = 3;
      else if (u2.Normalize() < 0)
        diagnostic = 4;
      else if (std::fabs(u1 * u2) > 0.95)
      {
        diagnostic = 5;
        if (VyrTrace* print = Print())
          print->TraPrint("GetIntersections: Intersection parallele cos = %f \n", std::fabs(u1 * u2));
      }
      else
      {
        // Half the stretch that stays within tolerance, by Pythagoras, for segments at right
        // angles. With tolerance 0.05 and distance 0.03, w is 0.04; for from0 = 10 and along1 = 1
        // the record runs from 10.96 to 11.04, unless the segment or the range ends sooner.
        const double w = std::sqrt(std::fabs(tolerance * tolerance - d2));
        const double len1 = to0 - from0;
        const double len2 = to1 - from1;
        const HRESULT appended = result->Append(
          std::max(s0, from0 + std::max(0.0, along1 - w)), std::min(s1, from0 + std::min(len1, along1 + w)), e1,
          std::max(t0, from1 + std::max(0.0, along2 - w)), std::min(t1, from1 + std::min(len2, along2 + w)), e2,
          std::sqrt(d2), 0, 0);
        if (FAILED(appended))
          diagnostic = 6;
      }
    }
  }
  if (diagnostic != 0)
  {
    result->Remove();
    // Causes 1, 2 and 5 were traced with their values where they were found, so the remaining ones
    // are reported here.
    if (diagnostic == 3 || diagnostic == 4 || diagnostic == 6)
      if (VyrTrace* print = Print())
        print->TraPrint("GetIntersections: Intersection non franche Diagnostic = %d \n", diagnostic);
    return VYR_FAIL("the curves do not cross cleanly");
  }
  return S_OK;
}

// Both pieces are new curves owned by the caller. Both stay null when s is not strictly inside the
// curve, when there is a single point, or when the triangles of a curve by face nodes cannot be
// found. The negated test also refuses a NaN abscissa.
void VyrQelTessCurve::Split(double s, VyrQelTessCurve*& first, VyrQelTessCurve*& second)
{
  first = nullptr;
  second = nullptr;
  const double length = GetLength(-1);
  if (!(s > 0.0 && s < length) || _numberOfPoints == 1)
    return;
  VyrQelTessTriangle** triangles = nullptr;
  std::unique_ptr<VyrQelTessTriangle*[]> temporary;
  if (_kind == ByFaceNodes)
  {
    // UpdateInternal builds a new array that must be freed here, whereas GetTriangles gives the
    // curve's own, which must not be. The call comes before coordinates and abscissas are read, as
    // it may drop a face and rebuild them.
    temporary.reset(UpdateInternal());
    triangles = temporary.get();
    if (!triangles)
      return;
  }
  else if (_kind == OnTriangles)
    triangles = GetTriangles();
  int k = 0;
  // The search stops at the last segment, so k + 1 is a valid vertex. With abscissas 0, 4 and 10,
  // s = 6 gives k = 1 and t = 1/3, while s = 4 stays on segment 0 with t = 1.
  while (k < _numberOfPoints - 2 && s > _abscissa[k + 1])
    ++k;
  const float span = _abscissa[k + 1] - _abscissa[k];
  const double t = span > kEpsilon ? (s - _abscissa[k]) / span : (k == 0 ? 1.0 : 0.0);
  const VyrMathVector a(_coordinates[3 * k], _coordinates[3 * k + 1], _coordinates[3 * k + 2]);
  const VyrMathVector b(_coordinates[3 * k + 3], _coordinates[3 * k + 4], _coordinates[3 * k + 5]);
  const VyrMathVector x = a + t * (b - a);
  // The indices of each piece; -1 stands for the cut point.
  std::vector<int> head;
  for (int i = 0; i <= k; ++i)
    head.push_back(i);
  // A cut within the first thousandth of segment k is taken as vertex k, which already ends the
  // head; one more point would add a tiny segment. With k = 2 the head is then 0, 1, 2. At k = 0
  // the cut is kept so that the head has two points.
  if (!(t <= 0.001 && head.size() + 1 >= 3 && _abscissa[k] > 0.0f))
    head.push_back(-1);
  std::vector<int> tail{-1};
  // A cut almost on vertex k + 1 replaces that vertex, provided another one follows to give the
  // tail two points. With 6 points, k = 2 and t = 0.9995, the tail is the cut, 4, 5.
  const bool dropNext = 1.0 - t <= 0.001 && _numberOfPoints - k >= 3;
  for (int i = dropNext ? k + 2 : k + 1; i < _numberOfPoints; ++i)
    tail.push_back(i);
  auto build = [&](const std::vector<int>& indices) -> VyrQelTessCurve* {
    const int n = static_cast<int>(indices.size());
    if (_kind == FreeCoordinates)
    {
      std::vector<double> xyz;
      for (int index : indices)
        if (index < 0)
          xyz.insert(xyz.end(), {x[0], x[1], x[2]});
        else
          xyz.insert(xyz.end(), {_coordinates[3 * index], _coordinates[3 * index + 1], _coordinates[3 * index + 2]});
      return new VyrQelTessCurve(n, xyz.data(), 1, nullptr);
    }
    auto* coordinates = new float[static_cast<std::size_t>(4 * n)];
    auto** pieceTriangles = new VyrQelTessTriangle*[static_cast<std::size_t>(n)];
    for (int i = 0; i < n; ++i)
    {
      const int index = indices[static_cast<std::size_t>(i)];
      for (int c = 0; c < 3; ++c)
        coordinates[3 * i + c] = index < 0 ? static_cast<float>(x[c]) : _coordinates[3 * index + c];
      // The cut takes the triangle of vertex k + 1 in both pieces. This agrees with GetMainOwner,
      // where the segment leading up to a vertex counts for that vertex's face.
      pieceTriangles[i] = triangles ? triangles[index < 0 ? k + 1 : index] : nullptr;
    }
    return new VyrQelTessCurve(n, coordinates, pieceTriangles);
  };
  first = build(head);
  second = build(tail);
}

// Gives the stretch between two abscissas as a new curve owned by the caller, or null if the
// limits leave the curve. s0 must not exceed s1, because the search for s1 starts at the segment
// of s0.
void VyrQelTessCurve::Split(double s0, double s1, VyrQelTessCurve*& part)
{
  part = nullptr;
  if (s0 < 0.0 || s1 > GetLength(-1) || _numberOfPoints == 1 || _numberOfPoints < 2)
    return;
  VyrQelTessTriangle** triangles = nullptr;
  std::unique_ptr<VyrQelTessTriangle*[]> temporary;
  if (_kind == ByFaceNodes)
  {
    temporary.reset(UpdateInternal());
    triangles = temporary.get();
    if (!triangles)
      return;
  }
  else if (_kind == OnTriangles)
    triangles = GetTriangles();
  auto locate = [this](double s, int from, int& k, double& t) {
    k = from;
    while (k < _numberOfPoints - 2 && s > _abscissa[k + 1])
      ++k;
    const float span = _abscissa[k + 1] - _abscissa[k];
    t = span > kEpsilon ? (s - _abscissa[k]) / span : (k == 0 ? 1.0 : 0.0);
  };
  auto pointAt = [this](int k, double t) {
    const VyrMathVector a(_coordinates[3 * k], _coordinates[3 * k + 1], _coordinates[3 * k + 2]);
    const VyrMathVector b(_coordinates[3 * k + 3], _coordinates[3 * k + 4], _coordinates[3 * k + 5]);
    return a + t * (b - a);
  };
  int k0 = 0;
  int k1 = 0;
  double t0 = 0.0;
  double t1 = 0.0;
  locate(s0, 0, k0, t0);
  locate(s1, k0, k1, t1);
  const VyrMathVector x0 = pointAt(k0, t0);
  const VyrMathVector x1 = pointAt(k1, t1);
  // -1 and -2 stand for the two cut points; each carries the triangle of the vertex it replaces.
  std::vector<int> indices{-1};
  int firstTriangle = k0;
  for (int i = k0 + 1; i <= k1; ++i)
    indices.push_back(i);
  indices.push_back(-2);
  // Vertex k0 + 1 is dropped when the first cut lies almost on it, and the cut takes over its
  // triangle. With k0 = 1 and k1 = 3, the list -1, 2, 3, -2 becomes -1, 3, -2. The size test keeps
  // both cut points in the list.
  if (1.0 - t0 <= 0.001 && indices.size() >= 3)
  {
    indices.erase(indices.begin() + 1);
    firstTriangle = k0 + 1;
  }
  int lastTriangle = std::min(k1 + 1, _numberOfPoints - 1);
  // Vertex k1 gives way in the same manner to a second cut almost on it. From -1, 2, 3, -2 with k1
  // = 3, entry 3 goes and the cut takes triangle 3 instead of 4.
  if (t1 <= 0.001 && indices.size() >= 3 && _abscissa[k1] > 0.0f && indices[indices.size() - 2] >= 0)
  {
    lastTriangle = indices[indices.size() - 2];
    indices.erase(indices.end() - 2);
  }
  const int n = static_cast<int>(indices.size());
  if (_kind == FreeCoordinates)
  {
    std::vector<double> xyz;
    for (int index : indices)
    {
      const VyrMathVector p = index == -1 ? x0 : index == -2 ? x1 : VyrMathVector(_coordinates[3 * index], _coordinates[3 * index + 1], _coordinates[3 * index + 2]);
      xyz.insert(xyz.end(), {p[0], p[1], p[2]});
    }
    part = new VyrQelTessCurve(n, xyz.data(), 1, nullptr);
    return;
  }
  auto* coordinates = new float[static_cast<std::size_t>(4 * n)];
  auto** pieceTriangles = new VyrQelTessTriangle*[static_cast<std::size_t>(n)];
  for (int i = 0; i < n; ++i)
  {
    const int index = indices[static_cast<std::size_t>(i)];
    const VyrMathVector p = index == -1 ? x0 : index == -2 ? x1 : VyrMathVector(_coordinates[3 * index], _coordinates[3 * index + 1], _coordinates[3 * index + 2]);
    for (int c = 0; c < 3; ++c)
      coordinates[3 * i + c] = static_cast<float>(p[c]);
    const int from = index == -1 ? firstTriangle : index == -2 ? lastTriangle : index;
    pieceTriangles[i] = triangles ? triangles[from] : nullptr;
  }
  part = new VyrQelTessCurve(n, coordinates, pieceTriangles);
}

// Pairs points at equal fractions of the two lengths and averages them. Both curves must be of one
// kind, on triangles or with free coordinates, so a curve by face nodes has to go through Update
// first. The caller owns the result.
VyrQelTessCurve* VyrQelTessCurve::Merge(const VyrQelTessCurve* other, const VyrQel2DPointOnSupport* start,
                                        const VyrQel2DPointOnSupport* end, int orientation) const
{
  if (!other || !start || !end)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid argument\"", E_FAIL);
    return nullptr;
  }
  if (_kind != other->_kind || (_kind != OnTriangles && _kind != FreeCoordinates))
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid Type\"", E_FAIL);
    return nullptr;
  }
  const double l0 = GetLength(-1);
  const double l1 = other->GetLength(-1);
  // True for a length too small to change 1.0 in double precision; both lengths are divisors
  // below.
  if (l0 + 1.0 == 1.0 || l1 + 1.0 == 1.0)
    return nullptr;
  const int n0 = _numberOfPoints;
  const int n1 = other->_numberOfPoints;
  const bool reversed = orientation < 0;
  std::vector<VyrMathVector> points;
  points.push_back(VyrMathVector(start->GetCoordinates()));
  int i = 1;
  int j = reversed ? n1 - 2 : 1;
  auto vertexOf = [](const VyrQelTessCurve* curve, int index) {
    const float* c = curve->_coordinates + 3 * index;
    return VyrMathVector(c[0], c[1], c[2]);
  };
  auto relativeOther = [&](int index) {
    return reversed ? 1.0 - other->_abscissa[index] / l1 : other->_abscissa[index] / l1;
  };
  int segment0 = 0;
  int segment1 = 0;
  // Merges the inner vertices of both curves by rising fraction, one mean point for each.
  // Fractions 0.3 and 0.7 here and 0.5 there are taken as 0.3, 0.5, 0.7, which makes n0 + n1 - 2 =
  // 5 points with the two ends. An exhausted curve gets 2.0, beyond a real fraction, so the other
  // goes on alone.
  while ((i <= n0 - 2) || (reversed ? j >= 1 : j <= n1 - 2))
  {
    const bool haveI = i <= n0 - 2;
    const bool haveJ = reversed ? j >= 1 : j <= n1 - 2;
    const double u = haveI ? _abscissa[i] / l0 : 2.0;
    const double w = haveJ ? relativeOther(j) : 2.0;
    double partner[3];
    if (u <= w)
    {
      // Rising fractions let the search resume at the last segment found. On a reversed curve the
      // abscissa falls instead, so the search starts from segment 0 again.
      int hint = reversed ? 0 : segment1;
      other->GetCoorOnTess(reversed ? l1 - u * l1 : u * l1, hint, partner);
      if (!reversed)
        segment1 = hint;
      points.push_back(0.5 * (vertexOf(this, i) + ToVector(partner)));
      ++i;
    }
    else
    {
      GetCoorOnTess(w * l0, segment0, partner);
      points.push_back(0.5 * (vertexOf(other, j) + ToVector(partner)));
      j += reversed ? -1 : 1;
    }
  }
  points.push_back(VyrMathVector(end->GetCoordinates()));
  const int n = static_cast<int>(points.size());
  VyrQel2DPointOnSupport working(*start);
  std::vector<VyrQelTessTriangle*> triangles(static_cast<std::size_t>(n), nullptr);
  triangles.front() = start->GetTessTriangle();
  triangles.back() = end->GetTessTriangle();
  // The mean of two points on a surface need not lie on it, so inner points are located on the
  // support through one copy of start and read back with their triangles. The two ends are taken
  // as given.
  for (int k = 1; k + 1 < n; ++k)
  {
    working.SetCoordinates(points[static_cast<std::size_t>(k)].Data());
    working.LocateOnSupport(nullptr, 1);
    points[static_cast<std::size_t>(k)] = VyrMathVector(working.GetCoordinates());
    triangles[static_cast<std::size_t>(k)] = working.GetTessTriangle();
  }
  if (_kind == FreeCoordinates)
  {
    std::vector<double> xyz;
    for (const VyrMathVector& p : points)
      xyz.insert(xyz.end(), {p[0], p[1], p[2]});
    return new VyrQelTessCurve(n, xyz.data(), 1, nullptr);
  }
  auto* coordinates = new float[static_cast<std::size_t>(4 * n)];
  auto** owned = new VyrQelTessTriangle*[static_cast<std::size_t>(n)];
  for (int k = 0; k < n; ++k)
  {
    for (int c = 0; c < 3; ++c)
      coordinates[3 * k + c] = static_cast<float>(points[static_cast<std::size_t>(k)][c]);
    owned[k] = triangles[static_cast<std::size_t>(k)];
  }
  return new VyrQelTessCurve(n, coordinates, owned);
}
