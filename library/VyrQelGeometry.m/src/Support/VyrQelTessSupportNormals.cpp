// Normals at locations, the refinement of a location along the interpolated normal, and the solid
// angle of the support at a node.
#include "VyrQelTessSupport.h"

#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessNodeTriangleIterator.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleFrame.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
// Works on triangles whose surface normal is blended from the normals held at their three nodes.
// The blend serves both the evaluation at a location and an iterative search, which moves a
// location, across neighbouring triangles if need be, until the line along the blended normal
// passes close to a target point. That search works on local copies and writes them back through
// one closure. The solid angle does not use the blend: it turns once around a node, adds up the
// angles between consecutive triangles by their own normals, and answers -1.0 when the turn does
// not close properly.
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportNormal";
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kPi = 3.14159265358979323846;
// The square of this ratio is nearly 1 minus the ratio (0.38196 against 0.38197), which lets each
// narrowing of the search reuse one of its two trial points.
constexpr double kGolden = 0.61803;
constexpr int kIterationsPerPhase = 10;
constexpr int kMaximumCrossings = 4;

using Frame = VyrQelTessTriangleFrame;

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

// Weights the node normals by 1 - u - v, u and v. The sum is not normalised: it shortens where the
// node normals diverge, and it varies linearly with u and v, which the line search relies on.
VyrMathVector InterpolatedNormal(const VyrQelTessTriangle* triangle, double u, double v)
{
  return (1.0 - u - v) * triangle->nodes[0]->Normal() + u * triangle->nodes[1]->Normal() +
         v * triangle->nodes[2]->Normal();
}

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
}  // namespace

// With a null triangle or node, n keeps the caller's values. A blend shorter than kEpsilon is
// written as it is, so the result is not always of unit length.
void VyrQelTessSupport::EvalNormal(const VyrQelTessCoordinates& location, double n[3]) const
{
  const VyrQelTessTriangle* triangle = location.triangle;
  if (!triangle || !triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
    return;
  VyrMathVector normal = InterpolatedNormal(triangle, location.u, location.v);
  const double length = normal.Norm();
  if (length >= kEpsilon)
    normal /= length;
  normal.GetCoord(n);
}

// Squared length of the cross product of a + s da and b + s db. With a residual and a normal it is
// zero when they are parallel; for a unit normal it is the squared distance from the target to the
// line along that normal.
double VyrQelTessSupport::Cost(double s, const double a[3], const double da[3], const double b[3],
                               const double db[3])
{
  const VyrMathVector first = ToVector(a) + s * ToVector(da);
  const VyrMathVector second = ToVector(b) + s * ToVector(db);
  return (first ^ second).SquareNorm();
}

// Minimises the cross product of the residual (target minus surface point) and the blended normal
// by descent inside one triangle at a time. A step ending on a side leads to the neighbour, where
// the descent starts again with a new frame.
void VyrQelTessSupport::AdjustLocalCoordinates(const double p[3], VyrQelTessCoordinates* location,
                                               double projection[3])
{
  if (!location)
    return;
  const VyrMathVector target = ToVector(p);
  const double tolerance = _sag2 / 10.0;
  // The tolerance is a squared distance and this is a length, hence the root. A _sag2 of 0.001
  // gives a tolerance of 0.0001 and a minimum step of 0.0001.
  const double minimumStep = std::sqrt(tolerance) / 100.0;
  VyrQelTessTriangle* triangle = location->triangle;
  double u = location->u;
  double v = location->v;
  int crossings = 0;
  bool crossed = false;
  VyrQelTessTriangle* left = nullptr;  // the triangle just left
  int phase = 1;
  int iteration = 0;

  // Commits the last accepted triangle, u and v and computes the projection from them. A return
  // that bypasses this leaves the location and the projection as the caller passed them.
  auto finish = [&] {
    location->triangle = triangle;
    location->u = u;
    location->v = v;
    GetGlobalCoordinates(location, projection);
  };

  for (int guard = 0; guard < 1000; ++guard)
  {
    if (!triangle || !triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
      return;
    const Frame frame(triangle, Frame::Degenerate::Small);
    VyrMathVector residual = target - frame.Point(u, v);
    VyrMathVector normal = InterpolatedNormal(triangle, u, v);
    double cost = (residual ^ normal).SquareNorm();
    if (cost < tolerance)
    {
      // The start was already good enough if no side was crossed, so nothing is written, not even
      // the projection. After a crossing the location still names the old triangle and must be
      // updated.
      if (crossed)
        finish();
      return;
    }
    const VyrMathVector triangleNormal = frame.e1 ^ frame.e2;
    const VyrMathVector n0 = triangle->nodes[0]->Normal();
    const VyrMathVector dNu = triangle->nodes[1]->Normal() - n0;
    const VyrMathVector dNv = triangle->nodes[2]->Normal() - n0;
    // The preconditioner: the inverse of [[a, b], [b, c]].
    const double a = frame.a < kEpsilon ? 1e-12 : frame.a;
    double h = std::sqrt(std::max(frame.c - frame.b * frame.b / a, 0.0));
    if (h < kEpsilon)
      h = 1e-12;
    // With h * h = c - b * b / a, the determinant is a * h * h. For a = 4, b = 2, c = 5: h * h =
    // 4, g11 = 5/16, g12 = -2/16, g22 = 4/16.
    const double g11 = 1.0 / a + frame.b * frame.b / (a * a * h * h);
    const double g12 = -frame.b / (a * h * h);
    const double g22 = 1.0 / (h * h);

    bool enteredNewTriangle = false;
    bool sliding = false;
    VyrMathVector slide;
    for (; iteration < kIterationsPerPhase || phase == 1; ++iteration)
    {
      if (iteration >= kIterationsPerPhase)
      {
        if (phase == 2)
          break;
        // Ten preconditioned steps did not settle it, so up to ten more follow along the plain
        // gradient. The phase is kept across a crossing; only the iteration count restarts.
        phase = 2;
        iteration = 0;
      }
      const double cost0 = cost;
      const VyrMathVector cross = residual ^ normal;
      // Derivative of the cost by u, where the residual changes by -e1 and the normal by dNu. The
      // factor 2 is left out because the descent is normalised afterwards.
      const double gu = ((-frame.e1 ^ normal) + (residual ^ dNu)) * cross;
      const double gv = ((-frame.e2 ^ normal) + (residual ^ dNv)) * cross;
      VyrMathVector descent = phase == 1 ? -((g11 * gu + g12 * gv) * frame.e1 + (g12 * gu + g22 * gv) * frame.e2)
                                         : -(gu * frame.e1 + gv * frame.e2);
      if (sliding)
        descent = slide;
      if (descent.Normalize() < 0)
      {
        finish();
        return;
      }
      double du = 0.0;
      double dv = 0.0;
      {
        const double d1 = descent * frame.e1;
        const double d2 = descent * frame.e2;
        // Solves descent = du * e1 + dv * e2 from its dot products with both edges, since the
        // edges need be neither perpendicular nor of unit length. The descent itself has unit
        // length, so step parameters are distances.
        du = frame.inv * (frame.c * d1 - frame.b * d2);
        dv = frame.inv * (frame.a * d2 - frame.b * d1);
      }
      // The largest step inside the triangle and the side it leaves by.
      double tMax = 1e30;
      int exitSide = -1;
      if (du < -1e-30)
      {
        // Side 2 is u = 0, side 0 is v = 0 and side 1 is u + v = 1. For example, u = 0.2 with du =
        // -0.5 reaches side 2 at 0.4.
        tMax = -u / du;
        exitSide = 2;
      }
      if (dv < -1e-30 && -v / dv < tMax)
      {
        tMax = -v / dv;
        exitSide = 0;
      }
      if (du + dv > 1e-30 && (u + v - 1.0) / -(du + dv) < tMax)
      {
        tMax = (u + v - 1.0) / -(du + dv);
        exitSide = 1;
      }
      // Rounding can leave the location slightly outside the triangle, which would give a negative
      // step.
      tMax = std::max(tMax, 0.0);
      if (tMax <= 1e-6 && exitSide >= 0)
      {
        // The location already lies on the side it wants to leave by. Slides count here too, so
        // the fifth such event ends the search wherever it stands.
        ++crossings;
        int code = -1;
        VyrQelTessTriangle* next = triangle->GetNextActiveInAdjacency(exitSide, &code);
        if (crossings > kMaximumCrossings || !next)
        {
          finish();
          return;
        }
        if (next == left)
        {
          // Slide along the exit side rather than bounce back.
          VyrMathVector edge = exitSide == 0 ? frame.e1 : exitSide == 1 ? frame.e2 - frame.e1 : -frame.e2;
          if (edge * descent < 0.0)
            edge = -edge;
          slide = edge + 1e-5 * (triangleNormal ^ edge);
          sliding = true;
          --iteration;  // the slide is the same iteration taken again along the side, not a new one
          continue;
        }
        if (!next->nodes[0] || !next->nodes[1] || !next->nodes[2])
          return;
        // The crossing point by its parameter on the exit side: weight q at the kept node and 1 - q at
        // the other end of the side, both found in the neighbour by number, whichever way it runs
        // along the edge.
        const int kept = exitSide == 2 ? 2 : exitSide == 0 ? 0 : 1;
        const int other = exitSide == 2 ? 0 : exitSide == 0 ? 1 : 2;
        const double uExit = u + tMax * du;
        const double vExit = v + tMax * dv;
        // Leaving by side 1 at u = 0.3, v = 0.7 gives q = 0.3 for node 1. If the neighbour holds
        // that node as its node 2 and the other end as its node 1, the location becomes u = 0.7, v
        // = 0.3.
        const double q = exitSide == 2 ? vExit : exitSide == 0 ? 1.0 - uExit : uExit;
        const int keptNumber = triangle->nodes[kept]->number;
        const int otherNumber = triangle->nodes[other]->number;
        int index = 2;
        int otherIndex = -1;
        for (int k = 0; k < 3; ++k)
        {
          if (next->nodes[k]->number == keptNumber)
            index = k;
          else if (next->nodes[k]->number == otherNumber)
            otherIndex = k;
        }
        if (otherIndex >= 0 && otherIndex != index)
        {
          double weights[3] = {0.0, 0.0, 0.0};
          weights[index] = q;
          weights[otherIndex] = 1.0 - q;
          u = weights[1];
          v = weights[2];
        }
        else if (index == 0)
        {
          // The far end was not matched by number, so it is taken as the node before the kept one,
          // as when both triangles are oriented alike: here that is node 2, with weight 1 - q.
          u = 0.0;
          v = 1.0 - q;
        }
        else if (index == 1)
        {
          u = q;
          v = 0.0;
        }
        else
        {
          u = 1.0 - q;
          v = q;
        }
        left = triangle;
        triangle = next;
        crossed = true;
        enteredNewTriangle = true;
        iteration = 0;
        break;
      }
      if (tMax >= 1e30)
        tMax = 1.0;
      // Golden-section search of the cost along the step.
      const VyrMathVector exitNormal = InterpolatedNormal(triangle, u + tMax * du, v + tMax * dv);
      // The blend is linear along the step, so this constant rate gives the normal at each trial
      // point. The division holds because tMax is above 1e-6 here, or was set to 1.
      const VyrMathVector dNormal = (exitNormal - normal) / tMax;
      const double r[3] = {residual[0], residual[1], residual[2]};
      const double dr[3] = {-descent[0], -descent[1], -descent[2]};
      const double nn[3] = {normal[0], normal[1], normal[2]};
      const double dn[3] = {dNormal[0], dNormal[1], dNormal[2]};
      double low = 0.0;
      double high = tMax;
      double s1 = (1.0 - kGolden) * tMax;
      double s2 = kGolden * tMax;
      double f1 = Cost(s1, r, dr, nn, dn);
      double f2 = Cost(s2, r, dr, nn, dn);
      double step = -1.0;
      bool done = false;
      if (f1 < tolerance || f2 < tolerance)
      {
        step = f1 <= f2 ? s1 : s2;
        done = true;
      }
      for (int narrowing = 0; !done && narrowing < 30 && high - low >= minimumStep; ++narrowing)
      {
        if (f1 < f2)
        {
          // The minimum lies before s2, so the old s1 becomes the new s2 and only one cost is
          // evaluated. From [0, 1] the interval becomes [0, 0.61803], with trials at about 0.23607
          // and 0.38197.
          high = s2;
          s2 = s1;
          f2 = f1;
          s1 = high - kGolden * (high - low);
          f1 = Cost(s1, r, dr, nn, dn);
          if (f1 < tolerance)
          {
            step = s1;
            done = true;
          }
        }
        else
        {
          low = s1;
          s1 = s2;
          f1 = f2;
          s2 = low + kGolden * (high - low);
          f2 = Cost(s2, r, dr, nn, dn);
          if (f2 < tolerance)
          {
            step = s2;
            done = true;
          }
        }
      }
      double bestValue = 0.0;
      if (!done)
      {
        step = f1 <= f2 ? s1 : s2;
        bestValue = std::min(f1, f2);
        // No trial improves on the starting cost: u and v have not been moved yet, so the search
        // ends at the place before this step.
        if (bestValue > cost0)
        {
          finish();
          return;
        }
        // The trial points stay inside the interval, so its far end is tested separately. Taking
        // it puts the location on the exit side, which is what lets the next iteration cross.
        if (Cost(tMax, r, dr, nn, dn) < bestValue)
          step = tMax;
      }
      u += step * du;
      v += step * dv;
      residual = target - frame.Point(u, v);
      normal = InterpolatedNormal(triangle, u, v);
      cost = (residual ^ normal).SquareNorm();
      sliding = false;
      // Any real move forgets the triangle just left, so returning to it later is allowed; only an
      // immediate bounce is turned into a slide.
      left = nullptr;
      if (done)
      {
        finish();
        return;
      }
      if (phase == 2 && iteration + 1 >= kIterationsPerPhase)
      {
        finish();
        return;
      }
    }
    if (!enteredNewTriangle)
    {
      finish();
      return;
    }
  }
  finish();
}

// Area of the spherical polygon cut out by the triangles around the node: the sum of the angles
// between neighbours less (count - 2) pi. Three mutually perpendicular faces give 3 pi/2 - pi =
// pi/2; a flat node gives 2 pi. Every failure gives -1.0.
double VyrQelTessSupport::GetSolidAngle(VyrQelTessNode* node, VyrQelTessTriangle* first)
{
  if (!node || !first)
    return -1.0;
  int centre = -1;
  for (int k = 0; k < 3 && centre < 0; ++k)
    if (first->nodes[k] && first->nodes[k]->number == node->number)
      centre = k;
  if (centre < 0)
    return -1.0;
  const VyrMathVector position = node->Position();
  auto trace = [&position](const char* text) {
    if (VyrTrace* print = Print())
      print->TraPrint(text, position[0], position[1], position[2]);
  };

  VyrQelTessNodeTriangleIterator around(first, centre);
  int side = 0;
  int count = 0;
  double sum = 0.0;
  VyrMathVector firstNormal;
  VyrMathVector firstEdge;
  VyrMathVector previousNormal;
  VyrMathVector previousEdge;
  VyrQelTessTriangle* last = nullptr;
  for (VyrQelTessTriangle* triangle = around.Next(side); triangle; triangle = around.Next(side))
  {
    // The turn gives the first triangle again only when it did not close: it met a free or a
    // non-manifold side and went back the other way. Such a node has no solid angle.
    if (count > 0 && triangle == first)
    {
      trace("GetSolidAngle: Invalid loop around node of triangle at:%f,%f,%f\n");
      return -1.0;
    }
    ++count;
    double raw[3];
    triangle->GetNormal(raw);
    VyrMathVector normal = ToVector(raw);
    if (normal.Norm() < 1.1920928955078125e-07)
    {
      trace("GetSolidAngle: normal too small at node:%f,%f,%f\n");
      return -1.0;
    }
    normal.Normalize();
    const VyrQelTessNode* a = triangle->nodes[side];
    const VyrQelTessNode* b = nullptr;
    for (const VyrQelTessNode* candidate : triangle->nodes)
      if (candidate && candidate->number != node->number && candidate != a)
      {
        b = candidate;
        break;
      }
    if (!a || !b)
    {
      VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"node not found\"", E_FAIL);
      return -1.0;
    }
    if (count == 1)
    {
      if (triangle != first)
      {
        VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid first triangle\"", E_FAIL);
        return -1.0;
      }
      // There is no previous triangle to pair with yet; these values are kept to close the turn
      // against the last one.
      firstNormal = normal;
      firstEdge = a->Position() - position;
    }
    else
    {
      // Rounding can push the product of two unit normals just past 1, where acos has no value.
      const double c = std::clamp(previousNormal * normal, -1.0, 1.0);
      // Nearly opposite normals mean a fold whose angle is close to 0 or to 2 pi, and the sign
      // test below could hardly tell which.
      if (c < -0.999)
      {
        trace("GetSolidAngle: reversing of two consecutive normal around node:%f,%f,%f\n");
        return -1.0;
      }
      double theta = kPi - std::acos(c);
      // The previous triangle's edge rises on the side this normal points to, so the fold is
      // reentrant. Perpendicular normals give pi/2 for a convex fold and 3 pi/2 for a reentrant
      // one.
      if (previousEdge * normal > 0.0)
        theta = 2.0 * kPi - theta;
      sum += theta;
    }
    previousNormal = normal;
    previousEdge = b->Position() - position;
    last = triangle;
  }
  if (count == 0)
    return -1.0;
  if (last == first)
  {
    trace("GetSolidAngle: Invalid loop around node of triangle at:%f,%f,%f\n");
    return -1.0;
  }
  int shared = 0;
  for (const VyrQelTessNode* n : last->nodes)
    for (const VyrQelTessNode* m : first->nodes)
      if (n && m && n->number == m->number)
        ++shared;
  // The last and first triangles must have exactly one side in common, the node itself and one
  // more; otherwise the closing angle would pair triangles that do not meet.
  if (shared != 2)
  {
    trace("GetSolidAngle: Invalid close loop around node:%f,%f,%f\n");
    return -1.0;
  }
  const double c = std::clamp(previousNormal * firstNormal, -1.0, 1.0);
  if (c < -0.999)
  {
    trace("GetSolidAngle: reversing of two consecutive normal around node:%f,%f,%f\n");
    return -1.0;
  }
  // The loop added count - 1 angles; this one, between the last triangle and the first, completes
  // the polygon.
  double theta = kPi - std::acos(c);
  if (firstEdge * previousNormal > 0.0)
    theta = 2.0 * kPi - theta;
  sum += theta;
  return sum - (count - 2) * kPi;
}
