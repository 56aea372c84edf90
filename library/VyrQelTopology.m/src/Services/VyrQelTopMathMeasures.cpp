/*
 * Measures contours given as flat arrays of points on a tessellated support, and the bending of
 * edges. Widths finds for a contour point the nearest place on an opposite segment, Heights reads
 * the sag of the path on the support between the two, and Dimensions runs both in that order and
 * picks one width and one height for the outline. The largest double marks a missing measure in
 * all three. The other methods stand apart: a squareness test on four corners, the curvature of an
 * edge at a parameter, and a comparison of two edges' curvatures at their common vertex.
 */
#include "VyrCrvEvalCommand.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopMath.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
// Stands for "no measure found": Widths and Heights fill their results with it first, and Heights
// and NearestMeasured test for it.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kAngleTolerance = 1e-6;
constexpr double kSquareDeviation = 80.0;  // degrees a thin-area side may leave square
constexpr double kVertexAngleTolerance = 0.0087266463;  // radians: edges this close to straight go on

// The unit vector, or the vector as it is when it is too short to normalise.
VyrMathVector Unit(const VyrMathVector& a)
{
  const double n = a.Norm();
  // A zero vector stays zero, which the curvature comparison needs for a straight edge: its
  // binormal is zero, and so is its curvature vector.
  return n < kEpsilon ? a : (1.0 / n) * a;
}

// Angle of (a, b) seen from origin against the reference q, folded into (-180, 180].
double SignedAngle(const VyrMathVector& origin, const VyrMathVector& a, const VyrMathVector& q,
                   const VyrMathVector& normal)
{
  double angle = VyrQelMath::GetAngle(origin.Data(), q.Data(), a.Data(), normal.Data(), kAngleTolerance);
  // The sign tells on which side of q the place lies: 350 becomes -10 while 10 stays 10. Widths
  // multiplies two of these to learn whether a segment crosses the bisector.
  if (angle > 180.0)
    angle -= 360.0;
  return angle;
}

// The run of points of the contour that holds point `index`: all points when no counts are given.
void ContourAround(int index, int count, int numberOfContours, const int* countsPerContour, int& start, int& size)
{
  start = 0;
  size = count;
  if (numberOfContours <= 0 || !countsPerContour)
    return;
  int first = 0;
  for (int c = 0; c < numberOfContours; ++c)
  {
    // With counts 4 and 3, index 5 fails against 4, first moves to 4, and 5 < 7 gives start 4 and
    // size 3. An index past the last run leaves the whole array as the answer.
    if (index < first + countsPerContour[c])
    {
      start = first;
      size = countsPerContour[c];
      return;
    }
    first += countsPerContour[c];
  }
}

// The measure of point `index`, or, when it has none, that of the closest point of its contour
// that has one (the earlier first on a tie); the largest double when no point has any. On an
// outline folded across faces, as a dart's two faces meet along its ridge, the point half way
// between the diameter's ends may find no opposite side while its neighbours do.
double NearestMeasured(const std::vector<double>& values, int index, int start, int size)
{
  const double own = values[static_cast<std::size_t>(index)];
  if (own < kLargest || size <= 0)
    return own;
  const int k = index - start;
  // Half the size in both directions reaches round the whole contour: 5 points need steps 1 and 2.
  // With an even size the last step meets the same point twice, which does no harm.
  for (int step = 1; step <= size / 2; ++step)
    for (const int shift : {-step, step})
    {
      // The remainder of a negative number is negative in C++, hence the added size: for k = 0,
      // shift = -1 and size 5, -1 becomes 4, the last point of the contour.
      const double value = values[static_cast<std::size_t>(start + ((k + shift) % size + size) % size)];
      if (value < kLargest)
        return value;
    }
  return own;
}
}  // namespace

// Works in two passes: the first gives each contour point its support normal, its angle in degrees
// and a unit bisector pointing into the domain, the second searches the segments of all contours,
// holes included, for the nearest foot in front of that bisector. The caller supplies room for
// count widths and 3 * count opposite coordinates. A point without an opposite side keeps the
// largest double in both, and the call still succeeds.
HRESULT VyrQelTopMath::Widths(int count, const double* coordinates, const VyrQelTopPoint*,
                              VyrQel2DPointOnSupport**, int numberOfContours, const int* countsPerContour,
                              VyrQelTessSupport* support, double*& opposite, double*& widths)
{
  if (count < 3 || !coordinates || !support || !opposite || !widths)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
  {
    widths[i] = kLargest;
    opposite[3 * i] = opposite[3 * i + 1] = opposite[3 * i + 2] = kLargest;
  }
  // The contours: consecutive runs of points, each closed on itself.
  std::vector<int> starts;
  std::vector<int> sizes;
  if (numberOfContours > 0 && countsPerContour)
  {
    int start = 0;
    for (int c = 0; c < numberOfContours; ++c)
    {
      starts.push_back(start);
      sizes.push_back(countsPerContour[c]);
      start += countsPerContour[c];
    }
  }
  else
  {
    starts.push_back(0);
    sizes.push_back(count);
  }

  std::vector<VyrMathVector> normals(static_cast<std::size_t>(count));
  std::vector<VyrMathVector> bisectors(static_cast<std::size_t>(count));
  std::vector<double> angles(static_cast<std::size_t>(count), 0.0);
  for (int i = 0; i < count; ++i)
  {
    // Located first: a point not yet located answers the normal of the support's first triangle.
    VyrQel2DPointOnSupport point(support, coordinates + 3 * i);
    point.LocateOnSupport(nullptr, 0);
    double direction[3] = {0.0, 0.0, 1.0};
    point.EvalDirection(direction);
    normals[static_cast<std::size_t>(i)] = VyrMathVector(direction);
  }
  for (std::size_t c = 0; c < starts.size(); ++c)
  {
    const int start = starts[c];
    const int size = sizes[c];
    for (int k = 0; k < size; ++k)
    {
      const int i = start + k;
      // Adding size before the remainder keeps the index from going negative: k = 0 in a run of 4
      // gives 3, so the first point follows the last one.
      const int previous = start + (k + size - 1) % size;
      const int next = start + (k + 1) % size;
      const VyrMathVector p(coordinates + 3 * i);
      const VyrMathVector before(coordinates + 3 * previous);
      const VyrMathVector after(coordinates + 3 * next);
      const VyrMathVector& n = normals[static_cast<std::size_t>(i)];
      // The sweep goes from the next point to the previous one about the normal, so it covers the
      // material side. A corner at (0,0) reached from (0,1) and left towards (1,0), with the
      // normal along z, gives 90; a reentrant corner gives more than 180.
      angles[static_cast<std::size_t>(i)] =
          VyrQelMath::GetAngle(p.Data(), after.Data(), before.Data(), n.Data(), kAngleTolerance);
      const VyrMathVector a = p - before;
      const VyrMathVector b = after - p;
      // Contours run with their material on the left about the support normal: the normal crossed
      // with the way in and the way out points into the domain, as the point chains take it.
      VyrMathVector bisector = Unit(n.Cross(a)) + Unit(n.Cross(b));
      // The two inward directions cancel where the contour turns straight back on itself. The way
      // in then replaces them, since the angle tests below need a reference that is not zero.
      if (bisector.Norm() < kEpsilon)
        bisector = a;
      bisectors[static_cast<std::size_t>(i)] = Unit(bisector);
    }
  }

  for (int i = 0; i < count; ++i)
  {
    const double angle = angles[static_cast<std::size_t>(i)];
    // A corner sharper than square gets no width, so Heights passes over it too and
    // NearestMeasured has to look at its neighbours.
    if (angle < 90.0)
      continue;
    const VyrMathVector p(coordinates + 3 * i);
    const VyrMathVector q = p + bisectors[static_cast<std::size_t>(i)];
    const VyrMathVector& n = normals[static_cast<std::size_t>(i)];
    // The allowance in degrees for a segment that lies wholly on one side of the bisector. A
    // reentrant corner sees a wider fan: 270 allows 45, while a straight run of 180 allows 1.
    const double threshold = angle > 180.0 ? (angle - 180.0) / 2.0 : 1.0;
    for (std::size_t c = 0; c < starts.size(); ++c)
    {
      const int start = starts[c];
      const int size = sizes[c];
      for (int k = 0; k < size; ++k)
      {
        const int j = start + k;
        const int j1 = start + (k + 1) % size;
        // The two segments that meet at the point would project onto the point itself, at distance
        // zero.
        if (j == i || j1 == i)
          continue;
        const VyrMathVector a(coordinates + 3 * j);
        const VyrMathVector b(coordinates + 3 * j1);
        const double grow = widths[static_cast<std::size_t>(i)];
        // The segment's box grown by the width found so far must hold the point.
        if (grow < kLargest)
        {
          // A cheap rejection before the projection: with a width of 5 already found, a point at x
          // = 7 beside a box that ends at x = 1 is at least 6 away, so the segment cannot improve
          // it.
          const bool outside = p.GetX() < std::min(a.GetX(), b.GetX()) - grow ||
                               p.GetX() > std::max(a.GetX(), b.GetX()) + grow ||
                               p.GetY() < std::min(a.GetY(), b.GetY()) - grow ||
                               p.GetY() > std::max(a.GetY(), b.GetY()) + grow ||
                               p.GetZ() < std::min(a.GetZ(), b.GetZ()) - grow ||
                               p.GetZ() > std::max(a.GetZ(), b.GetZ()) + grow;
          if (outside)
            continue;
        }
        double projection[3] = {0.0, 0.0, 0.0};
        double t = 0.0;
        double u = 0.0;
        double squared = 0.0;
        if (VyrQelMath::ProjectPointOnSegment(a.Data(), b.Data(), p.Data(), 0.0, t, u, projection, squared) !=
            0)
          continue;
        const VyrMathVector proj(projection);
        // The point lies on this segment, as where contours touch or repeat a place, so the
        // segment is no opposite side.
        if (squared < kEpsilon)
          continue;
        const double distance = std::sqrt(squared);
        if (distance >= widths[static_cast<std::size_t>(i)])
          continue;
        double seen = std::fabs(SignedAngle(p, proj, q, n));
        // More than 90 degrees from the bisector means the foot lies behind the point, outside the
        // domain as seen from there.
        if (seen > 90.0)
          continue;
        const double e1 = SignedAngle(p, a, q, n);
        const double e2 = SignedAngle(p, b, q, n);
        // Ends at -10 and 30 degrees straddle the bisector and the segment is taken. Ends at 20
        // and 50 lie on one side, so it is taken just when its foot is within the threshold of the
        // bisector.
        if (e1 * e2 > 0.0 && seen > threshold)
          continue;
        widths[static_cast<std::size_t>(i)] = distance;
        opposite[3 * i] = proj.GetX();
        opposite[3 * i + 1] = proj.GetY();
        opposite[3 * i + 2] = proj.GetZ();
      }
    }
  }
  return S_OK;
}

// Expects the opposite places that Widths wrote for the same points. Each height is the sag
// reported by the support path from the opposite place to the point; it stays at the largest
// double when there is no opposite place, no path, or a path that fails the length test.
HRESULT VyrQelTopMath::Heights(int count, const double* coordinates, VyrQelTessSupport* support,
                               const double* opposite, double*& heights)
{
  if (count < 3 || !coordinates || !support || !opposite || !heights)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
  {
    heights[i] = kLargest;
    const double* p = coordinates + 3 * i;
    const double* o = opposite + 3 * i;
    if (p[0] == kLargest || p[1] == kLargest || p[2] == kLargest || o[0] == kLargest || o[1] == kLargest ||
        o[2] == kLargest)
      continue;
    const double distance = VyrMathPoint(p).DistanceTo(o);
    VyrQel2DPointOnSupport from(support, o);
    VyrQel2DPointOnSupport to(support, p);
    from.LocateOnSupport(nullptr, 0);
    to.LocateOnSupport(nullptr, 0);
    double sag = 0.0;
    VyrQelTessCurve* path = from.ComputeSymetricPath(&to, &sag);
    if (!path)
      continue;
    const int points = path->GetNumberOfPoints();
    const double length = points > 0 ? path->GetLength(points - 1) : 0.0;
    // A path on the support cannot be shorter than the straight line between its ends, so a
    // shorter one did not join them and its sag is dropped. The small allowance absorbs rounding
    // on a flat support, where both lengths agree.
    if (distance - 1.1920928955078125e-7 <= length)
      heights[i] = sag;
    // The path is given back whether or not its sag was kept.
    path->Release();
  }
  return S_OK;
}

// The width and height are those of the point half way (by index) between the diameter's two ends,
// or of the closest point of its contour that has them.
HRESULT VyrQelTopMath::Dimensions(int count, const double* coordinates, VyrQel2DPointOnSupport** points2D,
                                  int numberOfContours, const int* countsPerContour,
                                  VyrQelTessSupport* support, double& diameter, double& width, double& height)
{
  if (count < 3 || !coordinates)
    return E_INVALIDARG;
  int first = 0;
  int second = 0;
  diameter = VyrQelMath::Diameter(count, coordinates, first, second);
  std::vector<double> opposite(static_cast<std::size_t>(3 * count));
  std::vector<double> widths(static_cast<std::size_t>(count));
  std::vector<double> heights(static_cast<std::size_t>(count));
  double* oppositeData = opposite.data();
  double* widthData = widths.data();
  double* heightData = heights.data();
  // Heights reads the opposite places that Widths fills in, so the order is fixed. The diameter
  // has already been written to the caller when this fails.
  if (FAILED(Widths(count, coordinates, nullptr, points2D, numberOfContours, countsPerContour, support,
                    oppositeData, widthData)) ||
      FAILED(Heights(count, coordinates, support, oppositeData, heightData)))
    return VYR_FAIL("the widths or heights of the contours could not be computed");
  // Integer halving: ends 3 and 8 give point 5.
  const int middle = (first + second) / 2;
  int start = 0;
  int size = count;
  ContourAround(middle, count, numberOfContours, countsPerContour, start, size);
  width = NearestMeasured(widths, middle, start, size);
  height = NearestMeasured(heights, middle, start, size);
  return S_OK;
}

// Compares the two sides joining points 0 to 3 and 1 to 2 with the direction given at each of
// their ends. The area is dropped when a direction runs nearly along its side. A side or direction
// without length also drops it, yet returns S_OK, so callers must read keep and not just the
// result.
HRESULT VyrQelTopMath::FilterThinArea(int count, const double points[][3], const double directions[][3],
                                      int& keep)
{
  keep = 1;
  if (count != 4 || !points || !directions)
    return E_INVALIDARG;
  double angles[4] = {0.0, 0.0, 0.0, 0.0};
  for (int corner = 0; corner < 4; ++corner)
  {
    const VyrMathVector side = corner == 0 || corner == 3
                                   ? VyrMathVector(points[3]) - VyrMathVector(points[0])
                                   : VyrMathVector(points[2]) - VyrMathVector(points[1]);
    const VyrMathVector direction(directions[corner]);
    const double sideNorm = side.Norm();
    const double directionNorm = direction.Norm();
    if (sideNorm < kEpsilon || directionNorm < kEpsilon)
    {
      keep = 0;
      return S_OK;
    }
    // Rounding can push the quotient just past 1, where acos gives a NaN; the comparison below
    // would then be false and the area would be kept.
    const double cosine = std::clamp(side.Dot(direction) / (sideNorm * directionNorm), -1.0, 1.0);
    angles[corner] = std::acos(cosine) * 180.0 / std::numbers::pi;
  }
  VyrQelTraceServices::_Print->TraPrint("    angles = %f %f %f %f\n", angles[0], angles[1], angles[2],
                                        angles[3]);
  // An angle of 5 is 85 away from square and drops the area; 10 is exactly 80 away and keeps it.
  for (const double angle : angles)
    if (std::fabs(angle - 90.0) > kSquareDeviation)
      keep = 0;
  return S_OK;
}

// Uses |d1 x d2| / |d1|^3, which does not depend on how fast the curve is parameterised. A circle
// of radius 2 run by its angle has both derivatives of length 2, so 4 / 8 = 0.5. The
// transformation affects just the optional point.
HRESULT VyrQelTopMath::ComputeCurvature(VyrEdge* edge, const VyrMathTransformation* transformation,
                                        const VyrCrvParam& parameter, double& curvature, double* point)
{
  curvature = 0.0;
  if (!edge || !transformation)
    return E_INVALIDARG;
  VyrCurve* curve = edge->GetCurve();
  if (!curve)
    return VYR_FAIL("the edge has no curve");
  double p[3] = {0.0, 0.0, 0.0};
  double d1[3] = {0.0, 0.0, 0.0};
  double d2[3] = {0.0, 0.0, 0.0};
  curve->Eval(parameter, VyrCrvEvalCommand::EvalUpToSecondDerivative, p, d1, d2);
  const double speed = VyrMathVector(d1).Norm();
  // The cube is tested as well because it is the divisor: a speed of 1e-6 passes the first test,
  // but its cube of 1e-18 does not pass the second.
  if (speed < kEpsilon || speed * speed * speed < kEpsilon)
    return VYR_FAIL("the curve has no speed at the parameter");
  curvature = (VyrMathVector(d1).Cross(VyrMathVector(d2))).Norm() / (speed * speed * speed);
  if (point)
  {
    if (transformation->IsIdentity())
    {
      point[0] = p[0];
      point[1] = p[1];
      point[2] = p[2];
    }
    else
    {
      transformation->ApplyToPoint(p, point);
    }
  }
  return S_OK;
}

// Finds the shared vertex, checks that the edges run on from each other there, then compares their
// curvatures as vectors, so that both size and direction of bending count. Angles are in radians.
HRESULT VyrQelTopMath::CheckEdgesCurvatureDiscontinuity(double ratio, double maxAngle, VyrEdge* first,
                                                        VyrEdge* second,
                                                        const VyrMathTransformation* transformation,
                                                        double& firstCurvature, double& secondCurvature,
                                                        int& continuous)
{
  continuous = 0;
  firstCurvature = 0.0;
  secondCurvature = 0.0;
  if (ratio <= 0.0 || !first || !second || !transformation)
    return E_INVALIDARG;

  // The common vertex, with its parameter on each edge.
  VyrCrvParam parameters[2][2];
  VyrVertex* ends[2][2] = {};
  for (int e = 0; e < 2; ++e)
    for (int end = 0; end < 2; ++end)
      ends[e][end] = (e == 0 ? first : second)->GetVertex(end, &parameters[e][end]);
  int atFirst = -1;
  int atSecond = -1;
  // Vertices match by pointer, not by position. Two edges that share both ends are compared at the
  // first edge's end 0 if that one matches.
  for (int end = 0; end < 2 && atFirst < 0; ++end)
    for (int other = 0; other < 2; ++other)
      if (ends[0][end] && ends[0][end] == ends[1][other])
      {
        atFirst = end;
        atSecond = other;
        break;
      }
  if (atFirst < 0)
    return VYR_FAIL("the two edges share no vertex");

  // The deviation of the two edges at the vertex, from their tangents leaving it; within the
  // angular tolerance the edges go on from each other.
  VyrCurve* curves[2] = {first->GetCurve(), second->GetCurve()};
  if (!curves[0] || !curves[1])
    return VYR_FAIL("an edge has no curve");
  const int at[2] = {atFirst, atSecond};
  VyrMathVector points[2];
  VyrMathVector firstDerivatives[2];
  VyrMathVector secondDerivatives[2];
  VyrMathVector tangents[2];
  for (int e = 0; e < 2; ++e)
  {
    curves[e]->Eval(parameters[e][at[e]], VyrCrvEvalCommand::EvalUpToSecondDerivative, points[e].Data(),
                    firstDerivatives[e].Data(), secondDerivatives[e].Data());
    const VyrMathVector t = Unit(firstDerivatives[e]);
    // The derivative at end 0 already leads away from the vertex; at end 1 it leads into it and is
    // turned round.
    tangents[e] = at[e] == 0 ? t : -1.0 * t;
  }
  const double cosine = std::clamp(tangents[0].Dot(tangents[1]), -1.0, 1.0);
  // Edges that go straight on leave the vertex in opposite directions: the cosine is -1, acos
  // gives pi and the deviation is 0. A square corner gives pi / 2.
  double deviation = std::numbers::pi - std::acos(cosine);
  if (deviation < kVertexAngleTolerance)
    deviation = 0.0;
  if (deviation > maxAngle)
    return S_OK;  // a corner: neither curvature is measured

  VyrMathVector curvatureVectors[2];
  double curvatures[2] = {0.0, 0.0};
  for (int e = 0; e < 2; ++e)
  {
    VYR_TRY(ComputeCurvature(e == 0 ? first : second, transformation, parameters[e][at[e]], curvatures[e],
                             nullptr));
    const VyrMathVector binormal = Unit(firstDerivatives[e].Cross(secondDerivatives[e]));
    // Reversing an edge flips both its tangent and its binormal, so their product keeps its
    // direction. The two vectors can therefore be compared however the edges are oriented.
    curvatureVectors[e] = curvatures[e] * Unit(firstDerivatives[e]).Cross(binormal);
  }
  firstCurvature = curvatures[0];
  secondCurvature = curvatures[1];
  // With ratio 0.1, curvatures 0.5 and 0.46 bending the same way differ by 0.04, within 0.05, and
  // count as continuous. Bending opposite ways with 0.5 each gives 1.0 and fails. Two straight
  // edges compare 0 with 0 and pass.
  const double difference = (curvatureVectors[0] - curvatureVectors[1]).Norm();
  continuous = difference <= ratio * std::max(curvatureVectors[0].Norm(), curvatureVectors[1].Norm()) ? 1 : 0;
  return S_OK;
}
