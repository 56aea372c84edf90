// Projection of CAD vertices, CAD edges and tessellated curves onto the current faces of the support:
// points, and the solution curves of the runs of a curve that project within reach.
#include "VyrQelTessSupport.h"

#include "VyrEdge.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveSol.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleFrame.h"
#include "VyrQelTessellationServices.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportProject";
// Segments shorter than this have no usable direction; the fold test below skips them before
// Normalize would divide by a length near zero.
constexpr double kEpsilon = 2.220446049250313e-16;

using Frame = VyrQelTessTriangleFrame;

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

// Gives null when no trace is set or the trace is inactive, so that callers compute the distances
// they print inside a single test and pay nothing for them otherwise.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

}  // namespace

// -- Vertices ------------------------------------------------------------------------------------------

VyrQel2DPointOnSupport* VyrQelTessSupport::Project(VyrQelPath* path, VyrVertex* vertex, double maxDistance)
{
  if (!path || !vertex)
    return nullptr;
  double local[3];
  if (!vertex->GetPoint(local))
    return nullptr;
  // Starts as the untransformed point, because ApplyToPoint is skipped for an identity placement
  // and p must hold coordinates in either case.
  double p[3] = {local[0], local[1], local[2]};
  if (!path->GetTransformation().IsIdentity())
    path->GetTransformation().ApplyToPoint(local, p);
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  double projection[3] = {0.0, 0.0, 0.0};
  // The largest double is taken as the sign that the search found no place; projection and
  // location are then not used.
  if (GetLocalCoordinates(p, &location, nullptr, 0, projection, 0) >= std::numeric_limits<double>::max())
    return nullptr;
  double d2 = (ToVector(projection) - ToVector(p)).SquareNorm();
  // The costlier adjustment is kept for points more than 5 repair tolerances away (25 on squares)
  // and up to about 5% beyond the reach, so that a near miss can still be pulled in. With
  // maxDistance 10 the squared limit is 110: a first distance of 10.4 (108.16) is adjusted, 10.5
  // (110.25) is not.
  if (25.0 * _repairTolerance2 < d2 && d2 < 1.1 * maxDistance * maxDistance)
  {
    AdjustLocalCoordinates(p, &location, projection);
    d2 = (ToVector(projection) - ToVector(p)).SquareNorm();
  }
  // A distance equal to maxDistance is accepted here, whereas UnitProject treats equality as out
  // of reach.
  if (d2 > maxDistance * maxDistance)
    return nullptr;
  auto* point = new VyrQel2DPointOnSupport(this, projection);
  point->SetTessCoordinates(location);
  return point;
}

// -- Curves ------------------------------------------------------------------------------------------------

namespace
{
// Runs the projection of a point list chunk by chunk into the solutions.
template <class UnitProjectFunction>
void Drive(int n, UnitProjectFunction unit)
{
  // unit answers with the number of points it used up, a negative value to stop, or 0 for no
  // progress. The point at the returned index opens the next chunk, so neighbouring chunks share
  // it: with n = 10 and an answer of 4, the next call gets k = 4 and remaining = 6.
  int k = 0;
  int remaining = n;
  // Bounds the number of rounds, since a unit function that moves its points could otherwise keep
  // the loop busy without end.
  for (int guard = 0; guard < 4 * n + 4; ++guard)
  {
    int r = unit(k, remaining);
    if (r == 0)
    {
      // UnitProject answers 0 after it has moved the first point of the chunk, so the same call is
      // worth repeating on the new coordinates. A second 0 drops that point, otherwise k would
      // never advance.
      r = unit(k, remaining);
      if (r == 0)
      {
        ++k;
        --remaining;
        if (remaining < 2)
          return;
        continue;
      }
    }
    if (r < 0)
      return;
    remaining -= r;
    k += r;
    if (remaining < 2)
      return;
  }
}
}  // namespace

VyrQelTessCurveSol* VyrQelTessSupport::Project(VyrQelTessCurve* curve, double maxDistance, double tolerance,
                                              int mode, int check)
{
  if (!curve)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid arguments\"", E_FAIL);
    return nullptr;
  }
  auto* solutions = new VyrQelTessCurveSol();
  double* points = nullptr;
  const int n = curve->GetCompactedCoordinates(points, nullptr);
  // The array from GetCompactedCoordinates is released here with delete[]. UnitProject may shift
  // points in it, so it has to stay writable and alive until Drive has ended.
  const std::unique_ptr<double[]> own(points);
  Drive(n, [&](int k, int remaining) {
    int count = remaining;
    return UnitProject(solutions, count, points + 3 * k, nullptr, maxDistance, tolerance, mode, check);
  });
  // An empty result is deleted and reported as null, so a caller that gets an object can count on
  // at least one solution in it.
  if (solutions->GetNbSol() < 1)
  {
    delete solutions;
    return nullptr;
  }
  return solutions;
}

VyrQelTessCurveSol* VyrQelTessSupport::Project(VyrQelPath* path, VyrEdge* edge, double maxDistance, double tolerance,
                                              int mode)
{
  if (!path || !edge)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid arguments\"", E_FAIL);
    return nullptr;
  }
  // The step is half the sag, coarsened so that the edge gives no more than about 50000 steps,
  // then raised just above the geometric resolution. With a sag of 0.02 and a length of 1000, the
  // step 0.01 would cover only 500 in 50000 steps, so it becomes 0.02. The resolution test comes
  // last and therefore wins.
  double step = std::sqrt(_sag2) / 2.0;
  const double length = VyrQelWdnServices::GetLength(edge, _configuration);
  if (50000.0 * step < length)
    step = length / 50000.0;
  const double resolution = GetGeometricResolution();
  if (step < resolution)
    step = 1.01 * resolution;
  int n = 0;
  double* raw = nullptr;
  if (FAILED(VyrQelTessellationServices::ComputeEdgeTessellation(edge, step, 5.0 * step, nullptr, n, raw)) || !raw)
    return nullptr;
  std::vector<VyrMathVector> points;
  for (int i = 0; i < n; ++i)
    points.emplace_back(raw + 3 * i);
  delete[] raw;
  // Points where the polyline turns back on itself go.
  for (bool removed = true; removed && points.size() >= 3;)
  {
    // The scan starts over after each removal, because the neighbours of the remaining points have
    // changed and may now form a new fold. The two end points are never candidates.
    removed = false;
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
    {
      VyrMathVector back = points[i - 1] - points[i];
      VyrMathVector on = points[i + 1] - points[i];
      if (back.Norm() < kEpsilon || on.Norm() < kEpsilon)
        continue;
      back.Normalize();
      on.Normalize();
      // Both vectors leave the middle point, so a straight passage gives about -1 and a fold about
      // 1. The limit 0.999 catches turns back within roughly 2.6 degrees.
      if (back * on > 0.999)
      {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
    }
  }
  const VyrMathTransformation& placement = path->GetTransformation();
  std::vector<double> coordinates;
  for (const VyrMathVector& point : points)
  {
    // Filled with the unplaced coordinates first, which are already the right ones when the
    // placement is the identity.
    double placed[3];
    point.GetCoord(placed);
    if (!placement.IsIdentity())
      placement.ApplyToPoint(point.Data(), placed);
    coordinates.insert(coordinates.end(), placed, placed + 3);
  }
  auto* solutions = new VyrQelTessCurveSol();
  const int count = static_cast<int>(points.size());
  // The last argument 0 switches off the second search that UnitProject makes for points lying
  // beyond a free side. With fewer than two points UnitProject answers -1 at once and the result
  // is null.
  Drive(count, [&](int k, int remaining) {
    int chunk = remaining;
    return UnitProject(solutions, chunk, coordinates.data() + 3 * k, nullptr, maxDistance, tolerance, mode, 0);
  });
  if (solutions->GetNbSol() < 1)
  {
    delete solutions;
    return nullptr;
  }
  return solutions;
}

// Projects the points in order until one run on the support has ended, trims the run at the free
// sides, joins its projections by paths and appends at most one curve to solutions. The answer is
// the index at which the next chunk has to start, or -1 when the list is used up or the arguments
// are unusable. count is read but not changed, while one input point may be moved for the next
// chunk.
int VyrQelTessSupport::UnitProject(VyrQelTessCurveSol* solutions, int& count, double* points, double* directions,
                                   double maxDistance, double tolerance, int mode, int check)
{
  const int n = count;
  if (!solutions || !points || n < 2)
    return -1;
  std::vector<VyrQelProjectCurve> work(static_cast<std::size_t>(n));
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(_scaleCategory);
  const double loopTolerance = 0.001 * scale;
  // First and last point closer than the scaled tolerance make the curve a loop, whose projection
  // has to close as well.
  const bool closed = VyrMathPoint(points).DistanceTo(points + 3 * (n - 1)) < loopTolerance;
  const double reach2 = maxDistance * maxDistance;
  const double tolerance2 = tolerance * tolerance;
  const double near2 = 7.5 * _repairTolerance2;
  // Carried from point to point: a search receives the location left by the one before. This is
  // why the points are treated in order and why each correction below also updates it.
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  // These four stay -1 until set. runStart opens the run, firstInvalid is the first lost point
  // after it, firstTooFar the first point out of reach before it, and chunkEnd stops the loop.
  // With points 2 to 4 in reach, 5 and 6 too far and 7 in reach again, runStart is 1, firstInvalid
  // 5 and chunkEnd 6.
  int runStart = -1;
  int firstInvalid = -1;
  int firstTooFar = -1;
  int chunkEnd = -1;
  auto P = [points](int i) { return points + 3 * i; };

  auto project = [&](int i, int searchMode) {
    VyrQelProjectCurve& record = work[static_cast<std::size_t>(i)];
    if (directions)
      GetLocalDirCoordinates(P(i), directions + 3 * i, tolerance2, &location, record.projection);
    else
      GetLocalCoordinates(P(i), &location, nullptr, searchMode, record.projection, 0);
    record.location = location;
  };

  for (int i = 0; i < n && chunkEnd < 0; ++i)
  {
    // The first point has no predecessor to start from and so gets another search mode than the
    // rest. In mode 1 both end points get mode 3, the one also used for the repeated searches
    // below.
    int searchMode = i == 0 ? 0 : 1;
    if (mode == 1)
      searchMode = (i == 0 || i == n - 1) ? 3 : 1;
    project(i, searchMode);
    VyrQelProjectCurve& record = work[static_cast<std::size_t>(i)];
    double delta2 = (ToVector(record.projection) - ToVector(P(i))).SquareNorm();
    // Same idea as for vertices: adjust when the distance is noticeable but not hopeless. It is
    // skipped when the projection follows given directions, as the nearest place is then not what
    // is wanted.
    if (!directions && near2 < delta2 && delta2 < 1.1 * reach2)
    {
      AdjustLocalCoordinates(P(i), &location, record.projection);
      record.location = location;
      delta2 = (ToVector(record.projection) - ToVector(P(i))).SquareNorm();
    }
    if (closed && i == n - 1 &&
        VyrMathPoint(work[0].projection).DistanceTo(record.projection) > loopTolerance)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTessSupport::UnitProject: Correction sur courbe en boucle dist:%f\n",
                        VyrMathPoint(work[0].projection).DistanceTo(record.projection));
      // The last point takes over both position and location of the first, so that the projected
      // loop ends in the triangle where it began.
      std::copy(work[0].projection, work[0].projection + 3, record.projection);
      record.location = work[0].location;
      location = record.location;
    }
    if (!directions && searchMode != 3 && delta2 > near2 && location.triangle)
    {
      // A projection that did not follow the normal is searched again everywhere.
      double normal[3] = {0.0, 0.0, 0.0};
      EvalNormal(location, normal);
      const VyrMathVector offset = ToVector(record.projection) - ToVector(P(i));
      // 1 means that the offset is parallel to the normal, as for a foot inside a triangle. Below
      // 0.5 it leans more than 60 degrees away. A zero offset counts as parallel and avoids the
      // division.
      const double cosine = offset.Norm() > 0.0 ? std::fabs(ToVector(normal) * offset / offset.Norm()) : 1.0;
      if (cosine < 0.5)
      {
        double weights[3];
        const int position = ComputePositionOnTriangle(record.projection, location.triangle, weights);
        // position - 1 serves as side index. An oblique offset is to be expected at a free side,
        // where the support ends, but not at a side with an active neighbour, where the search
        // could have gone on.
        const bool onSideWithNeighbour = position > 0 && location.triangle->GetNextActiveInAdjacency(position - 1);
        if (position < 0 || onSideWithNeighbour)
        {
          const double old2 = delta2;
          project(i, 3);
          delta2 = (ToVector(record.projection) - ToVector(P(i))).SquareNorm();
          // Taken as smaller over larger, so it notices a change in either direction. It decides
          // about the trace alone; the new projection has already replaced the old one.
          const double ratio = std::max(old2, delta2) > 0.0 ? std::min(old2, delta2) / std::max(old2, delta2) : 1.0;
          if (ratio < 1.0 - loopTolerance)
            if (VyrTrace* print = Print())
              print->TraPrint("VyrQelTessSupport::UnitProject: Rattrap GetLocalCoordinates en mode accurate "
                              "dist2=%f, dist2p=%f, pscal=%f, pos=%i\n",
                              delta2, old2, cosine, position);
        }
      }
    }
    // Gives a point that seems to lie beyond a free side one more search before it can end the
    // run.
    if (check > 0 && GetPositionOnBoundary(P(i), record.projection, &location, tolerance2) < 0)
    {
      const double old2 = delta2;
      project(i, 3);
      delta2 = (ToVector(record.projection) - ToVector(P(i))).SquareNorm();
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTessSupport::UnitProject: Rattrap GetLocalCoordinates en mode CheckIsOnBoundary "
                        "dist2=%f, dist2p=%f\n",
                        delta2, old2);
    }
    // The start is handled at i = 1 because it needs the projection of point 1, and the end at n -
    // 1 for the same reason with point n - 2. With two points there is no separate neighbour for
    // each end, hence n > 2.
    if (n > 2 && !directions && near2 < delta2 && delta2 < 1.1 * reach2 && location.triangle &&
        (i == 1 || i == n - 1))
    {
      // An end segment along the normal: the end point is projected again from its neighbour's
      // projection moved by that segment.
      const bool atStart = i == 1;
      VyrQelProjectCurve& end = work[static_cast<std::size_t>(atStart ? 0 : n - 1)];
      // Points outwards, from the neighbour to the end point. The test against 0.99 keeps its
      // sign, so it accepts segments within about 8 degrees of the normal on the normal's own
      // side, not the opposite ones.
      const VyrMathVector segment =
        atStart ? ToVector(P(0)) - ToVector(P(1)) : ToVector(P(n - 1)) - ToVector(P(n - 2));
      double normal[3] = {0.0, 0.0, 0.0};
      EvalNormal(atStart ? end.location : location, normal);
      const double length = segment.Norm();
      if (end.location.triangle && length > 0.0 && ToVector(normal) * segment / length > 0.99)
      {
        const double* neighbour = atStart ? work[1].projection : work[static_cast<std::size_t>(n - 2)].projection;
        const VyrMathVector from = ToVector(neighbour) + segment;
        double before[3];
        std::copy(end.projection, end.projection + 3, before);
        VyrQelTessCoordinates seated = atStart ? end.location : location;
        GetLocalCoordinates(from.Data(), &seated, nullptr, 3, end.projection, 0);
        end.location = seated;
        // Record 0 got its boundary code in the previous round, so it must be recomputed after the
        // move. The code of the last point is computed further down in this round.
        if (atStart)
          end.boundary =
            static_cast<std::int16_t>(GetPositionOnBoundary(P(0), end.projection, &end.location, tolerance2));
        else
        {
          // Here the end is the current point, so the running location and distance must follow
          // it; otherwise the tests below would judge the old projection.
          location = seated;
          delta2 = (ToVector(record.projection) - ToVector(P(i))).SquareNorm();
        }
        if (VyrTrace* print = Print())
          print->TraPrint(atStart ? "VyrQelTessSupport::UnitProject: Rattrap GetLocalCoordinates extremite deb, "
                                    "xyzp=(%f, %f, %f), xyz2= (%f, %f, %f)\n"
                                  : "VyrQelTessSupport::UnitProject: Rattrap GetLocalCoordinates extremite fin, "
                                    "xyzp=(%f, %f, %f), xyz2= (%f, %f, %f)\n",
                          before[0], before[1], before[2], end.projection[0], end.projection[1], end.projection[2]);
      }
    }
    record.location = location;
    // Invalid until both the boundary test and the reach test have been passed;
    // GetPreciseIntersection relies on this mark.
    record.validity = -1;
    record.boundary = static_cast<std::int16_t>(GetPositionOnBoundary(P(i), record.projection, &location, tolerance2));

    if (record.boundary < 0)
    {
      if (runStart >= 0)
      {
        if (firstInvalid < 0)
          firstInvalid = i;
        // Crossing a free side ends the chunk at once, and the next one starts at this very point.
        // A point out of reach does not: the loop then runs on until a point is in reach again,
        // which puts the chunk end just before it.
        chunkEnd = i;
      }
      continue;
    }
    // A point left on no current face (none of them has triangles) has no place on the support: the
    // start triangle of the search may lie on a face switched off, and it counts as out of reach.
    const VyrQelTessTriangle* seat = location.triangle;
    if (delta2 >= reach2 || !seat || !seat->face || !seat->face->IsActive())
    {
      if (runStart >= 0)
      {
        if (firstInvalid < 0)
          firstInvalid = i;
      }
      else if (firstTooFar < 0)
        firstTooFar = i;
      continue;
    }
    record.validity = 1;
    if (runStart < 0)
    {
      // The run opens one point early, because the curve comes onto the support somewhere between
      // point i - 1 and point i; GetPreciseIntersection then looks for the crossing on that
      // segment.
      runStart = i > 0 ? i - 1 : 0;
      if (!directions)
      {
        VyrQelProjectCurve& start = work[static_cast<std::size_t>(runStart)];
        // Only a direction is needed: the overall heading from the run start to the last point,
        // applied at the projected start. FindBetterPosition uses it to seat a start lying on a
        // shared side or node in the triangle that the curve is about to enter.
        const VyrMathVector towards = ToVector(start.projection) + (ToVector(P(n - 1)) - ToVector(P(runStart)));
        VyrQelTessCoordinates seated = start.location;
        if (start.location.triangle && FindBetterPosition(&seated, towards.Data(), 1))
        {
          start.location = seated;
          // The stored projection has to follow the new location, and the current point is
          // searched again because its search had begun from the old seat.
          GetGlobalCoordinates(&seated, start.projection);
          location = seated;
          project(i, searchMode);  // from the re-seated start, as the point was searched first
        }
      }
    }
    else if (firstInvalid >= 0)
      chunkEnd = i - 1;
  }
  // Defaults for what the loop did not meet. Without a run, runStart and firstInvalid both become
  // n - 1, which skips the whole join below, and the answer becomes -1.
  if (firstInvalid < 0)
    firstInvalid = n - 1;
  if (runStart < 0)
    runStart = n - 1;
  if (chunkEnd < 0)
    chunkEnd = n - 1;
  if (firstTooFar < 0)
    firstTooFar = runStart;
  int result = chunkEnd == n - 1 ? -1 : chunkEnd;

  VyrQelTessCurve* curve = nullptr;
  int runEnd = firstInvalid;
  if (runStart != firstInvalid && work[static_cast<std::size_t>(runStart)].location.triangle)
  {
    int start = runStart;
    // The start is trimmed before the end, because its final index limits the backward walk from
    // the other side. Both calls may change the index and the location, so the projections are
    // refreshed afterwards.
    GetPreciseIntersection(0, start, firstInvalid, 1, points, work.data());
    GetGlobalCoordinates(&work[static_cast<std::size_t>(start)].location, work[static_cast<std::size_t>(start)].projection);
    runEnd = firstInvalid;
    GetPreciseIntersection(n - 1, runEnd, start, -1, points, work.data());
    GetGlobalCoordinates(&work[static_cast<std::size_t>(runEnd)].location, work[static_cast<std::size_t>(runEnd)].projection);
    runStart = start;

    // Join the projections of the run by paths on the support; the second pass is a retry after a
    // failed join whose reverse path gave a better place for the point after it.
    for (int pass = 0; pass < 2; ++pass)
    {
      int failedAt = -1;
      // If the join fails at k, the run is cut to end at k, its end is trimmed against the
      // boundary, and the join is built again from the beginning. The trim can bring the end back
      // before k, in which case the second attempt may succeed.
      for (int attempt = 0; attempt < 2; ++attempt)
      {
        // The path buffer is a member shared with ComputePathInternal and GetProjectedCurve. It
        // has to be emptied and seeded with the run start here, or points of an earlier path would
        // end up in this curve.
        _numberOfPathPoints = 0;
        const VyrQelProjectCurve& first = work[static_cast<std::size_t>(runStart)];
        AddPoint(first.location.triangle, first.location.u, first.location.v);
        failedAt = -1;
        for (int k = runStart + 1; k <= runEnd; ++k)
        {
          VyrQelProjectCurve& a = work[static_cast<std::size_t>(k - 1)];
          VyrQelProjectCurve& b = work[static_cast<std::size_t>(k)];
          bool failed = !a.location.triangle || !b.location.triangle;
          // In mode 1 a projected step more than ten times as long as the step of the curve is
          // taken as a jump to another part of the support and not joined: points 2 apart with
          // projections 25 apart fail, since 25 > 20.
          if (!failed && mode == 1 &&
              VyrMathPoint(b.projection).DistanceTo(a.projection) >
                  10.0 * VyrMathPoint(P(k)).DistanceTo(P(k - 1)))
          {
            if (VyrTrace* print = Print())
              print->TraPrint(
                  "VyrQelTessSupport::UnitProject: ComputePathInternal0 not done distc:%f, distp:%f\n",
                  VyrMathPoint(P(k)).DistanceTo(P(k - 1)),
                  VyrMathPoint(b.projection).DistanceTo(a.projection));
            failed = true;
          }
          if (!failed)
            failed =
              ComputePathInternal(&a.location, a.projection, &b.location, b.projection, nullptr, 0, 1, scale) == 0;
          if (failed)
          {
            failedAt = k;
            break;
          }
        }
        if (failedAt < 0 || attempt == 1)
          break;
        result = chunkEnd = failedAt;
        runEnd = failedAt;
        GetPreciseIntersection(n - 1, runEnd, runStart, -1, points, work.data());
      }
      // Built even after a failed join, so the part before the failure is kept. A curve from the
      // second pass replaces that of the first, whose reference is released.
      if (VyrQelTessCurve* built = GetProjectedCurve(std::sqrt(_sag2) / 2.0))
      {
        if (curve)
          curve->Release();
        curve = built;
      }
      if (failedAt < 0)
        break;

      // The join failed at k: try the way back from k to the point before it.
      const int k = failedAt;
      VyrQelProjectCurve& a = work[static_cast<std::size_t>(k - 1)];
      VyrQelProjectCurve& b = work[static_cast<std::size_t>(k)];
      // The path buffer is reused for the way back, which is possible because the curve above has
      // its own copy of the points.
      _numberOfPathPoints = 0;
      if (mode == 1 && VyrMathPoint(b.projection).DistanceTo(a.projection) >
                           10.0 * VyrMathPoint(P(k)).DistanceTo(P(k - 1)))
      {
        if (VyrTrace* print = Print())
          print->TraPrint(
              "VyrQelTessSupport::UnitProject: ComputePathInternal1 not done distc:%f, distp:%f\n",
              VyrMathPoint(P(k)).DistanceTo(P(k - 1)), VyrMathPoint(b.projection).DistanceTo(a.projection));
      }
      else if (a.location.triangle && b.location.triangle)
        ComputePathInternal(&b.location, b.projection, &a.location, a.projection, nullptr, 0, 1, scale);
      // The way back gave nothing to continue from, so the next chunk starts plainly at k, or the
      // list ends if k was its last point.
      if (_numberOfPathPoints == 0)
      {
        chunkEnd = k;
        result = k == n - 1 ? -1 : k;
        break;
      }
      double reached[3] = {0.0, 0.0, 0.0};
      GetGlobalCoordinates(&_pathLocations[_numberOfPathPoints - 1], reached);
      if (curve || pass == 1)
      {
        // The next chunk starts from where the way back ended.
        for (int c = 0; c < 3; ++c)
          P(k - 1)[c] += reached[c] - a.projection[c];
        result = k - 1;
        break;
      }
      // Nothing has been built yet, so the second pass tries the join again with point k seated
      // where the way back ended.
      b.location = _pathLocations[_numberOfPathPoints - 1];
      std::copy(reached, reached + 3, b.projection);
    }
  }

  // Both lengths are measured on the input points, not on the projected curve. The first covers
  // the chunk from the first point out of reach, the second the run alone. With points 1 apart,
  // firstTooFar 0, chunkEnd 6 and a run from 1 to 5, they are 6 and 4.
  double inputLength = 0.0;
  for (int k = firstTooFar; k < chunkEnd && k + 1 < n; ++k)
    inputLength += VyrMathPoint(P(k)).DistanceTo(P(k + 1));
  double projectedLength = 0.0;
  for (int k = runStart; k < runEnd && k + 1 < n; ++k)
    projectedLength += VyrMathPoint(P(k)).DistanceTo(P(k + 1));
  if (curve)
  {
    double stats[2] = {inputLength, projectedLength};
    solutions->Append(curve, stats);
    curve->Release();
  }
  return result;
}

// Tells how p lies to the free sides at its location; tolerance is a squared distance. 0 means on
// no free side. 1 to 3 name a side the foot of p has passed by no more than the tolerance, 4 to 6
// the same side with the foot inside or practically on it. Negative codes mean too far out: -code
// - 1, so side number 2 gives -3, and -1 names no side.
int VyrQelTessSupport::GetPositionOnBoundary(const double p[3], const double*, VyrQelTessCoordinates* location,
                                             double tolerance) const
{
  if (!location || !location->triangle)
    return 0;
  VyrQelTessTriangle* triangle = location->triangle;
  if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
    return 0;
  const Frame frame(triangle, Frame::Degenerate::Small);
  // The foot of p on the plane of the triangle, with its unclamped local coordinates.
  double uq = 0.0;
  double vq = 0.0;
  frame.Local(ToVector(p) - frame.p0, uq, vq);
  const VyrMathVector q = frame.Point(uq, vq);
  double qxyz[3];
  q.GetCoord(qxyz);
  const double weights[3] = {1.0 - location->u - location->v, location->u, location->v};
  const double footWeights[3] = {1.0 - uq - vq, uq, vq};
  int code = 0;
  for (int i = 0; i < 3; ++i)
  {
    // Side i + 1 lies opposite node i, so a weight near zero at node i puts the location on that
    // side. Sides with an active neighbour are no boundary and are passed over.
    const int side = (i + 1) % 3;
    if (triangle->GetNextActiveInAdjacency(side) || weights[i] > 0.0001)
      continue;
    code = side + 1;
    const double e = ComputeEdgeDistance(qxyz, triangle, side + 1);
    if (e > tolerance)
      return -code - 1;
    if (footWeights[i] >= 0.0 || (tolerance > 0.0 && e / tolerance <= 0.0001))
      code = side + 4;
  }
  for (int i = 0; i < 3; ++i)
  {
    if (weights[i] <= 0.9999)
      continue;
    int next = 0;
    // A turn that closes, or that ends on a free side of this triangle (which the test of the sides
    // has just weighed), leaves the node out: only a boundary met in another triangle counts.
    if (GetNextTriangleOnBoundary(triangle, i + 1, next, 1, nullptr) == triangle)
      continue;
    if (!triangle->nodes[i])
      return -1;
    // At a node the foot must also be close to the node itself, since a point can be near the
    // extension of a side and still far from the support.
    if ((q - triangle->nodes[i]->Position()).SquareNorm() > tolerance)
      return -code - 1;
  }
  return code;
}

// Moves index from an end of the run towards stop until the segment from index to index + step
// crosses a free side, and puts the location of that record on the crossing. It serves both ends:
// step 1 from the start, step -1 from the end. When no crossing can be computed, the location is
// left as it is.
void VyrQelTessSupport::GetPreciseIntersection(int first, int& index, int stop, int step, double*& points,
                                               VyrQelProjectCurve* work)
{
  auto code = [work](int i) { return static_cast<int>(work[i].boundary); };
  // Not on a boundary, so there is nothing to cut. A point lost by distance alone is given up for
  // its neighbour inside the run.
  if (code(index) == 0)
  {
    if (work[index].validity == -1 && index != stop)
      index += step;
    return;
  }
  if ((index != first || code(index) < 0) && index != stop - step)
  {
    for (int look = index; look != stop - step; look += step)
    {
      // Skips points that are still outside and stops at the last one before a point on the
      // support. Starting at 2 with codes -2, -3, 0 for points 2 to 4, index becomes 3, and
      // segment 3 to 4 is the one to cut.
      const int c = code(look + step);
      if (c == 0 || (c >= 4 && c <= 6))
      {
        if (look > 0)
          index = look;
        break;
      }
    }
  }
  // Remembers the sense of turning around the boundary. A change of sense would lead back to the
  // side just left, so it ends the search.
  int turning = 0;
  for (int guard = 0; guard < 1000 && index != stop; ++guard)
  {
    const int c = code(index);
    if (c == 0 || c == -1)
      return;
    // Undoes the coding of GetPositionOnBoundary to a side index from 0 to 2: the codes 2, 5 and
    // -3 all give 1.
    const int side = ((c > 0 ? c - 1 : -2 - c) % 3 + 3) % 3;
    VyrQelProjectCurve& record = work[index];
    VyrQelTessTriangle* triangle = record.location.triangle;
    if (!triangle || triangle->GetNextActiveInAdjacency(side) || !triangle->nodes[0] || !triangle->nodes[1] ||
        !triangle->nodes[2])
      return;
    const Frame frame(triangle, Frame::Degenerate::Small);
    const int next = index + step;
    if (next < 0 || (step > 0 && next > std::max(stop, first)) || (step < 0 && next < std::min(stop, first)))
      return;
    double u0 = 0.0;
    double v0 = 0.0;
    double u1 = 0.0;
    double v1 = 0.0;
    frame.Local(ToVector(points + 3 * index) - frame.p0, u0, v0);
    frame.Local(ToVector(points + 3 * next) - frame.p0, u1, v1);
    // Side s from corner s to corner s + 1, corners (0, 0), (1, 0), (0, 1).
    const double corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    const double* c0 = corners[side];
    const double* c1 = corners[(side + 1) % 3];
    const double ax = u1 - u0;
    const double ay = v1 - v0;
    const double bx = c1[0] - c0[0];
    const double by = c1[1] - c0[1];
    const double dot = ax * bx + ay * by;
    // In local coordinates the segment runs within about 6 degrees of the side, so the crossing
    // would be badly determined.
    if (dot * dot >= 0.99 * (ax * ax + ay * ay) * (bx * bx + by * by))
      return;
    const double det = ax * (-by) - ay * (-bx);
    if (det == 0.0)
      return;
    const double rx = c0[0] - u0;
    const double ry = c0[1] - v0;
    // Solves start + t * segment = c0 + sigma * side. On side 0, a segment from (0.25, -0.5) to
    // (0.25, 0.5) gives det = 1, t = 0.5 and sigma = 0.25, hence the location (0.25, 0).
    const double t = (rx * (-by) - ry * (-bx)) / det;
    const double sigma = (ax * ry - ay * rx) / det;
    if (t < 0.0001)
      return;
    if (t > 0.9999)
    {
      // The crossing lies at or past the next point, so the following segment is tried against the
      // same record data of that point.
      index += step;
      continue;
    }
    if (sigma >= 0.0001 && sigma <= 0.9999)
    {
      record.location.u = c0[0] + sigma * bx;
      record.location.v = c0[1] + sigma * by;
      return;
    }
    // The segment passes beside this side: before its first corner (sigma near 0 or less) or after
    // its second. The search goes on with the next boundary side around that corner.
    const int direction = sigma < 0.0001 ? 1 : -1;
    if (turning != 0 && turning != direction)
      return;
    turning = direction;
    const int corner = sigma < 0.0001 ? side : (side + 1) % 3;
    int nextSide = 0;
    VyrQelTessTriangle* around = GetNextTriangleOnBoundary(triangle, side + 1, nextSide, direction, nullptr);
    // The boundary cannot be followed further, so the location is pinned to the corner itself.
    if (!around)
    {
      record.location.u = corners[corner][0];
      record.location.v = corners[corner][1];
      return;
    }
    // The same node has another local index in the next triangle and is found there by its number.
    const int number = triangle->nodes[corner]->number;
    int k = 0;
    for (int m = 0; m < 3; ++m)
      if (around->nodes[m] && around->nodes[m]->number == number)
        k = m;
    record.location = {corners[k][0], corners[k][1], around};
    // Stores the side number in the form the loop decodes, so the next round tests the same
    // segment against the new side.
    record.boundary = static_cast<std::int16_t>(nextSide);
  }
}

// Turns the path buffer into a curve after thinning it in place. An empty path, or one that
// shrinks to a single point, gives null.
VyrQelTessCurve* VyrQelTessSupport::GetProjectedCurve(double tolerance)
{
  if (_numberOfPathPoints <= 0)
    return nullptr;
  for (int i = 0; i < _numberOfPathPoints; ++i)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    GetGlobalCoordinates(&_pathLocations[i], xyz);
    for (int k = 0; k < 3; ++k)
      _pathCoordinates[i][k] = static_cast<float>(xyz[k]);
    _pathTriangles[i] = _pathLocations[i].triangle;
  }
  auto at = [this](int i) {
    return VyrMathVector(_pathCoordinates[i][0], _pathCoordinates[i][1], _pathCoordinates[i][2]);
  };
  std::vector<int> kept{0};
  for (int i = 1; i < _numberOfPathPoints; ++i)
  {
    const VyrMathVector last = at(kept.back());
    // Points closer than 1e-7 to the last kept one are duplicates and would give segments without
    // direction.
    if ((at(i) - last).SquareNorm() < 1e-14)
      continue;
    // A point is a candidate for removal only if the next one is in the same triangle, so the
    // points where the path changes triangle survive and the curve stays on the mesh.
    if (i + 1 < _numberOfPathPoints && _pathTriangles[i + 1] == _pathTriangles[i])
    {
      // An inner point dropped when every point since the last kept one lies near the chord. Near the
      // segment, not its line: a path that turns back must keep its turn, and a chord of no length
      // (a return to the last kept point) keeps only what lies within the tolerance of that point.
      const VyrMathVector chord = at(i + 1) - last;
      const double chord2 = chord.SquareNorm();
      bool near = true;
      // Tests the points dropped earlier as well, not just point i, so that small deviations
      // cannot add up along a slow bend.
      for (int j = kept.back() + 1; j <= i && near; ++j)
      {
        const VyrMathVector d = at(j) - last;
        const double along = d * chord;
        if (along <= 0.0)
          near = d.SquareNorm() <= tolerance * tolerance;
        else if (along >= chord2)
          near = (at(j) - at(i + 1)).SquareNorm() <= tolerance * tolerance;
        else
          near = (d ^ chord).SquareNorm() <= tolerance * tolerance * chord2;
      }
      if (near)
        continue;
    }
    kept.push_back(i);
  }
  const int count = static_cast<int>(kept.size());
  for (int i = 0; i < count; ++i)
  {
    // from is never smaller than i, so compacting upwards in the same arrays does not overwrite an
    // entry still to be read.
    const int from = kept[static_cast<std::size_t>(i)];
    _pathLocations[i] = _pathLocations[from];
    std::copy(_pathCoordinates[from], _pathCoordinates[from] + 3, _pathCoordinates[i]);
    _pathTriangles[i] = _pathTriangles[from];
  }
  _numberOfPathPoints = count;
  if (count == 1)
    return nullptr;
  auto* coordinates = new float[static_cast<std::size_t>(4 * count)];
  auto** triangles = new VyrQelTessTriangle*[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i)
  {
    std::copy(_pathCoordinates[i], _pathCoordinates[i] + 3, coordinates + 3 * i);
    triangles[i] = _pathTriangles[i];
  }
  return new VyrQelTessCurve(count, coordinates, triangles);
}

// Half the length of the summed cross products of successive points, the area enclosed by closed
// planar curves wherever the origin lies. The square (0,0), (1,0), (1,1), (0,1), (0,0) sums to 2
// and gives 1. No closing segment is added, so the curves must close by themselves or together. A
// negative orientation walks a curve backwards and flips the sign of its share.
double VyrQelTessSupport::ComputeHoleSurface(int nbCurves, VyrQelTessCurve** curves, short* orientations)
{
  VyrMathVector sum;
  for (int c = 0; c < nbCurves && curves; ++c)
  {
    const VyrQelTessCurve* curve = curves[c];
    if (!curve)
      continue;
    const int n = curve->GetNumberOfPoints();
    const bool backwards = orientations && orientations[c] < 0;
    for (int i = 0; i + 1 < n; ++i)
    {
      double a[3];
      double b[3];
      curve->GetCoordinatesAt(backwards ? n - 1 - i : i, a);
      curve->GetCoordinatesAt(backwards ? n - 2 - i : i + 1, b);
      sum += ToVector(a) ^ ToVector(b);
    }
  }
  return sum.Norm() / 2.0;
}

VyrQelTessFace* VyrQelTessSupport::CreateEmptyTessFace()
{
  // Room must be made before the new face is written at the index _numberOfFaces.
  AddFaces(1);
  auto* face = new VyrQelTessFace(this, nullptr, 0, 0, 1);
  _faces[_numberOfFaces++] = face;
  NoteChange();
  return face;
}
