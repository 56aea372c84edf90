// The layered placement of the two new corners of a quadrangle: for each corner, whether it is an
// existing front node (the element closes a corner or joins the next row), a point straight above
// the edge, or a point built at a target height and a target distance from the other new corner.
#include "VyrQelF2DFrontEdge.h"

#include "VyrMathVector.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelMath.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace
{
constexpr double kDegrees = 57.29577951308232;
constexpr double kBlocked = 0.1;        // a move this much shorter than asked met the support's border
constexpr double kFlatTolerance = 1.0;  // degrees from 180 of a flat node
constexpr double kNearlyFlat = 10.0;    // degrees from 180 of a node that hardly bends
constexpr double kShort = 0.8;          // of the mesh size
constexpr double kLong = 1.2;
constexpr double kTooFar = 1.4142136;
constexpr double kLengthMargin = 1e-10;
constexpr int kPasses = 100;
constexpr double kConverged = 1e-10;
constexpr double kAcceptable = 0.1;
constexpr double kInPlane = 1e-5;  // squared distance of a point to the circle's plane
constexpr double kRadiusTolerance = 0.001;
constexpr double kAngleTolerance = 1e-6;

bool Debugging()
{
  static const VyrSwitch frontalDebug("VyrQelFrontalDebug");
  return frontalDebug.IsOn();
}

void Debug(const char* format, ...)
{
  if (!Debugging() || !VyrQelTraceServices::_Print)
    return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  VyrQelTraceServices::_Print->TraPrint("%s", text);
}

VyrMathVector Position(const VyrQelPointOnSupport* point)
{
  const double* xyz = point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

VyrMathVector Position(const VyrQelF2DFrontNode* node) { return Position(node->Point); }

VyrMathVector Unit(const VyrMathVector& v)
{
  const double norm = v.Norm();
  return norm > DBL_EPSILON ? v * (1.0 / norm) : VyrMathVector(0.0, 0.0, 0.0);
}

VyrMathVector InwardOf(const VyrQelF2DFrontEdge* edge)
{
  return VyrMathVector(edge->Inward[0], edge->Inward[1], edge->Inward[2]);
}

void Coordinates(const VyrMathVector& v, double xyz[3]) { v.GetCoord(xyz); }

// Puts the point at the coordinates, located on its support.
void PutAt(VyrQelF2DPoint* point, const VyrMathVector& where)
{
  double xyz[3];
  Coordinates(where, xyz);
  point->SetCoordinates(xyz);
  double found = 0.0;
  point->LocateOnSupport(&found, 0);
}

void CopyOf(VyrQelF2DPoint* point, const VyrQelF2DFrontNode* node)
{
  point->Copy(node->Point);
  point->UpdateNormal();
}

// Places the point at `origin` moved along the direction by the distance, on the support.
void Offset(VyrQelF2DPoint* point, const VyrQelF2DPoint* origin, const VyrMathVector& direction, double distance)
{
  double vector[3];
  Coordinates(direction, vector);
  VyrQelF2DFrontEdge::PlacePoint(point, origin, vector, distance);
}

// The point on the support nearest to the coordinates: a copy of `reference` moved there.
VyrMathVector Located(const VyrQelF2DPoint* reference, const VyrMathVector& where)
{
  VyrQelF2DPoint work(*reference);
  PutAt(&work, where);
  return Position(&work);
}

// How each new corner is placed.
enum class Place
{
  Offset,         // straight above its end
  OnU,            // on the end U (X)
  OnV,            // stays on the end V (Y)
  OnUU,           // on the node after U (X)
  OnVV,           // on the node after V (Y)
  OnUUU,          // on the second node after U (Y)
  FromOther,      // X computed from Y
  PulledFromUU,   // X moved from UU towards the position of Y
  Computed,       // Y computed from X
  ComputedReset,  // Y computed from X, then X put back to its offset when it is C
  Middle,         // Y above the middle of UU and VV
  Parallel,       // Y beside UU along the edge
};

// The circle through three points: its centre, radius and plane normal.
struct Circle
{
  VyrMathVector centre;
  VyrMathVector normal;
  double radius = -1.0;

  Circle(const VyrMathVector& p1, const VyrMathVector& p0, const VyrMathVector& p2)
  {
    double a[3];
    double b[3];
    double c[3];
    double o[3] = {0.0, 0.0, 0.0};
    Coordinates(p1, a);
    Coordinates(p0, b);
    Coordinates(p2, c);
    radius = VyrQelMath::ComputeRadius(a, b, c, kRadiusTolerance, o);
    centre = VyrMathVector(o[0], o[1], o[2]);
    const VyrMathVector u1 = Unit(p1 - centre);
    const VyrMathVector u2 = Unit(p2 - centre);
    normal = Unit(u1 ^ u2);
    if (normal.SquareNorm() == 0.0)
      normal = Unit(u1 ^ Unit(p0 - centre));
  }

  // The foot of the point on the circle's plane, and the squared distance to it.
  VyrMathVector Project(const VyrMathVector& point, double& squareDistance) const
  {
    const double height = (point - centre) * normal;
    squareDistance = height * height;
    return point - normal * height;
  }
};
}  // namespace

int VyrQelF2DFrontEdge::PlacePoint(VyrQelF2DPoint* p, const VyrQelF2DPoint* q, const double direction[3],
                                   double distance)
{
  if (!p)
    return 0;
  if (distance == 0.0)
    return -1;
  const VyrMathVector unit = Unit(VyrMathVector(direction[0], direction[1], direction[2]));
  if (unit.SquareNorm() == 0.0)
    return -2;
  const VyrQelF2DPoint origin(q ? *q : *p);
  if (q && q != p)
    p->Copy(q);
  double vector[3];
  Coordinates(unit, vector);
  p->Displace(vector, distance, nullptr, VyrQelPointOnSupport::Geodesic);
  p->UpdateNormal();
  const double moved = (Position(p) - Position(&origin)).Norm();
  if (moved >= kBlocked * std::fabs(distance))
    return 1;
  // The support stopped the move: the point goes where it was asked to, in space.
  PutAt(p, Position(&origin) + unit * distance);
  p->UpdateNormal();
  return (Position(p) - Position(&origin)).Norm() < kBlocked * std::fabs(distance) ? -3 : 2;
}

int VyrQelF2DFrontEdge::ComputePosition(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1,
                                        const VyrQelF2DPoint* p2, const VyrQelF2DPoint* other, double angle,
                                        const double direction[3], double size, double position[3],
                                        double& heightTarget, double& distanceTarget)
{
  if (heightTarget == -1.0)
    heightTarget = size;
  if (distanceTarget == -1.0)
    distanceTarget = size;
  const double h = heightTarget;
  const double t = distanceTarget;
  const bool convex = angle < 180.0;
  const double gain = convex ? std::fabs(std::cos(angle / kDegrees)) : 1.0;
  const VyrMathVector start = Unit(VyrMathVector(direction[0], direction[1], direction[2]));
  const VyrMathVector base = Position(p0);
  const VyrMathVector q = Position(other);
  Debug("New Point ComputePosition \n");
  Debug(convex ? "\t convex \n" : "\t concave \n");
  const double* c1 = p1->GetCoordinates();
  const double* c2 = p2->GetCoordinates();
  Debug("\t p1 = %6.6f, %6.6f, %6.6f \n", c1[0], c1[1], c1[2]);
  Debug("\t p2 = %6.6f, %6.6f, %6.6f \n", c2[0], c2[1], c2[2]);

  // Without a solution the point is the plain offset.
  auto offset = [&] {
    Debug("\t ComputePosition cannot converge : offset\n");
    Coordinates(base + start * h, position);
    return -1;
  };

  const Circle circle(Position(p1), base, Position(p2));
  if (circle.radius < 0.0)
    return offset();
  const VyrMathVector& o = circle.centre;
  const double r0 = circle.radius;
  double qDistance = 0.0;
  const VyrMathVector qp = circle.Project(q, qDistance);
  Debug(" distN_2 = %6.6f \n", qDistance);
  Debug("\t Height: %6.2f, Radius: %6.2f, Dist=%6.2f \n", h, r0, t);

  if (qDistance < kInPlane)
  {
    // Q in the plane: the two circles of radii rho about O and t about Q meet where M may stand.
    const double root = std::sqrt(std::max(0.0, h * h - qDistance));
    const double rho = std::fabs(convex ? r0 - root : r0 + root);
    const VyrMathVector towards = qp - o;
    const double g = towards.Norm();
    const double tolerance = 1e-12 * std::max({1.0, rho, t, g});
    if (g >= std::fabs(rho - t) - tolerance && g <= rho + t + tolerance)
    {
      if (g <= DBL_EPSILON)
      {
        Debug("inf Solution (ref et C confondus) \n");
      }
      else
      {
        const VyrMathVector e = towards * (1.0 / g);
        VyrMathVector first;
        VyrMathVector second;
        if (std::fabs(g - std::fabs(rho - t)) <= tolerance || std::fabs(g - (rho + t)) <= tolerance)
        {
          Debug("1 Solution \n");
          first = o + e * rho;
          second = q - e * t;
        }
        else
        {
          Debug("2 Solutions \n");
          const double x = ((rho * rho - t * t) / (2.0 * g * g) + 0.5) * g;
          const double across = std::sqrt(std::max(0.0, rho * rho - x * x));
          const VyrMathVector w = e ^ circle.normal;
          first = o + e * x + w * across;
          second = o + e * x - w * across;
        }
        const VyrMathVector lift = q - qp;
        first = first + lift;
        second = second + lift;
        const VyrMathVector chosen = (first - base).Norm() < (second - base).Norm() ? first : second;
        Coordinates(Located(p0, chosen), position);
        Debug("\t M = %6.6f, %6.6f, %6.6f \n", position[0], position[1], position[2]);
        return 1;
      }
    }
    else
    {
      Debug("0 Solution \n");
      return offset();
    }
  }

  // Out of the plane, or not unique: move M until its height and distance errors vanish.
  VyrMathVector m = base + start * h;
  VyrMathVector best = m;
  double bestError = -1.0;
  for (int pass = 0; pass < kPasses; ++pass)
  {
    m = Located(p0, m);
    double mDistance = 0.0;
    const VyrMathVector mp = circle.Project(m, mDistance);
    const VyrMathVector u = Unit(mp - o);
    VyrMathVector k = o + u * r0;
    if (convex)
    {
      const VyrMathVector opposite = o - u * r0;
      double ko[3];
      double kp[3];
      double oc[3];
      double pc[3];
      double nc[3];
      Coordinates(k, ko);
      Coordinates(opposite, kp);
      Coordinates(o, oc);
      Coordinates(base, pc);
      Coordinates(circle.normal, nc);
      const double near = std::cos(VyrQelMath::GetAngle(oc, ko, pc, nc, kAngleTolerance) / kDegrees);
      const double far = std::cos(VyrQelMath::GetAngle(oc, kp, pc, nc, kAngleTolerance) / kDegrees);
      if (far >= near)
        k = opposite;
    }
    const double height = std::sqrt((mp - k).SquareNorm() + mDistance);
    const double distance = (q - m).Norm();
    const double eH = h - height;
    const double eD = t - distance;
    const double error = std::sqrt(eH * eH + eD * eD);
    Debug("\t Conv: %6.2f, H: %6.2f, D=%6.2f \n", error, height, distance);
    if (bestError < 0.0 || error < bestError)
    {
      bestError = error;
      best = m;
    }
    if (bestError < kConverged)
      break;
    if (pass < kPasses - 1)
      m = m + (Unit(m - k) * eH + Unit(m - q) * eD) * gain;
  }
  Coordinates(best, position);
  Debug("\t M = %6.6f, %6.6f, %6.6f \n", position[0], position[1], position[2]);
  if (bestError < kAcceptable)
    return 1;
  const double facing = Unit(best - base) * start;
  Debug("\t ComputePosition didn't converge : ");
  if (std::fabs(facing + 1.0) <= 0.1)
    Debug("DirU and DirR opposed \n");
  else if (std::fabs(facing - 1.0) <= 0.1)
    Debug("DirU and DirR in the same direction \n");
  else
    Debug("Other reason ? \n");
  return 0;
}

int VyrQelF2DFrontEdge::ComputeLayeredVertices(int& kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size)
{
  if (!c || !d || !Start || !End || !Start->Point || !End->Point || !Previous || !Next || !Previous->Previous ||
      !Next->Next)
    return -1;
  const double s = size;
  const bool uIsA = Start->FrontAngle <= End->FrontAngle;
  VyrQelF2DFrontNode* u = uIsA ? Start : End;
  VyrQelF2DFrontNode* v = uIsA ? End : Start;
  VyrQelF2DFrontEdge* uSide = uIsA ? Previous : Next;
  VyrQelF2DFrontEdge* vSide = uIsA ? Next : Previous;
  VyrQelF2DFrontNode* uu = uIsA ? Previous->Start : Next->End;
  VyrQelF2DFrontNode* vv = uIsA ? Next->End : Previous->Start;
  VyrQelF2DFrontNode* uuu = uIsA ? Previous->Previous->Start : Next->Next->End;
  VyrQelF2DFrontNode* vvv = uIsA ? Next->Next->End : Previous->Previous->Start;
  if (!uu || !vv || !uuu || !vvv || !uu->Point || !vv->Point || !uuu->Point || !vvv->Point)
    return -1;
  VyrQelF2DPoint* x = uIsA ? d : c;
  VyrQelF2DPoint* y = uIsA ? c : d;
  const bool xIsC = x == c;
  Debug(uIsA ? "angleB > angleA : X = D, Y = C, U = A, V = B\n" : "angleB < angleA : X = C, Y = D, U = B, V = A\n");

  const double aU = u->FrontAngle;
  const double aV = v->FrontAngle;
  const double aUU = uu->FrontAngle;
  const double aVV = vv->FrontAngle;
  const int lU = u->Point->Level;
  const int lV = v->Point->Level;
  const int lUU = uu->Point->Level;
  const int lVV = vv->Point->Level;
  const VyrMathVector pU = Position(u);
  const VyrMathVector pV = Position(v);
  const double length = (pV - pU).Norm();
  const double dUUVV = (Position(uu) - Position(vv)).Norm();
  const double dUUU = (pU - Position(uu)).Norm();
  const double dVUUU = (pV - Position(uuu)).Norm();
  auto flat = [](double angle) { return std::fabs(angle - 180.0) <= kFlatTolerance; };
  const bool uBends = !flat(aU);
  const bool vBends = !flat(aV);

  // The directions at U and V: along the bisector of a nearly flat node, else square to the edge.
  const VyrMathVector along = Position(End) - Position(Start);
  auto directionAt = [&](const VyrQelF2DFrontNode* node, const VyrQelF2DFrontEdge* side, double angle,
                         bool& bisector) {
    bisector = kind != 0 && 120.0 < angle && angle < 216.0;
    if (bisector)
      return Unit(InwardOf(this) + InwardOf(side));
    const VyrQelF2DPoint* point = node->Point;
    return Unit(VyrMathVector(point->Normal[0], point->Normal[1], point->Normal[2]) ^ along);
  };
  bool xBisector = false;
  bool yBisector = false;
  const VyrMathVector dirX = directionAt(u, uSide, aU, xBisector);
  const VyrMathVector dirY = directionAt(v, vSide, aV, yBisector);

  c->Level = d->Level = static_cast<std::int16_t>(std::min(lU, lV) + 1);
  c->Size = static_cast<float>(std::sqrt(End->Point->Size * s));
  d->Size = static_cast<float>(std::sqrt(Start->Point->Size * s));
  double heightX = s;
  double heightY = s;
  double distanceX = s;
  double distanceY = s;
  const int lowerQuality = 0;

  // Which rule places which corner.
  Place placeX = Place::Offset;
  Place placeY = Place::Offset;
  const bool levelStep = std::abs(lU - lV) == 1;
  const bool pivotU =
      aU <= 80.0 && vBends && levelStep && lUU > lU && lUU == lV &&
      ((std::fabs(aV - 180.0) >= kNearlyFlat &&
        std::fabs(Unit(Position(uuu) - Position(uu)) * Unit(Position(vv) - pV)) > 0.5) ||
       lU <= 0 || (lV <= 0 && aV <= 80.0));
  const bool pivotV =
      !pivotU && aV <= 80.0 && uBends && levelStep && lV < lVV && lVV == lU &&
      ((std::fabs(aU - 180.0) >= kNearlyFlat &&
        std::fabs(Unit(Position(vvv) - Position(vv)) * Unit(Position(uu) - pU)) > 0.5) ||
       (lU <= 0 && aU <= 80.0) || lV <= 0);
  if (pivotU)
  {
    placeX = Place::OnUU;
    placeY = Place::OnV;
    Debug("Pivot U || aU < 60 & aV < 60 : XenUU = %i, YenV = %i\n", 1, 1);
  }
  else if (pivotV)
  {
    placeX = Place::OnU;
    placeY = Place::OnVV;
    Debug("Pivot V : YenVV = %i, XenU = %i\n", 1, 1);
  }
  else if (aU <= 60.0)
  {
    placeX = Place::OnUU;
    placeY = aV > 60.0 && aV <= 120.0 ? Place::OnVV : Place::OnV;
    if (aV <= 60.0)
      Debug("Pivot U || aU < 60 & aV < 60 : XenUU = %i, YenV = %i\n", 1, 1);
    else
      Debug("aU < 60 : LowerElementQuality=%i, XenUU=%i, YenV=%i, YenVV=%i\n", lowerQuality, 1,
            placeY == Place::OnV, placeY == Place::OnVV);
  }
  else if (aU < 90.0 && (lU == 0 || lV == 0))
  {
    // At the border a sharp corner lowers the first row.
    placeX = Place::OnUU;
    placeY = Place::Offset;
    heightY = std::fabs(std::tan(aU / 2.0 / kDegrees)) * s;
    Debug("Border - Smaller Height : LowerElementQuality=%i, XenUU=%i, heightTergetT=%6.2f\n", lowerQuality, 1,
          heightY);
  }
  else if (aU > 120.0 && aU <= 150.0)
  {
    if (aV <= 150.0)
    {
      placeX = Place::OnUU;
      placeY = Place::Computed;
    }
    else if (!vBends)
    {
      placeX = Place::FromOther;
      placeY = Place::Offset;
    }
    else if (yBisector && (aVV < 120.0 || flat(aVV)))
    {
      placeX = Place::OnUU;
      placeY = Place::Offset;
    }
    else
    {
      placeX = Place::PulledFromUU;
      placeY = Place::ComputedReset;
    }
    if (aV <= 150.0)
      Debug("aU < 150 & aV < 150 : LowerElementQuality=%i, XenUU=%i, YfromUU=%i\n", lowerQuality,
            placeX == Place::OnUU, placeY == Place::Computed);
    else
      Debug("aU < 150 : LowerElementQuality=%i, XenUU=%i, XfromY=%i, XfromUU=%i, YfromX=%i\n", lowerQuality,
            placeX == Place::OnUU, placeX == Place::FromOther, placeX == Place::PulledFromUU,
            placeY == Place::ComputedReset);
  }
  else if (aU > 150.0)
  {
    const bool xFromY = uBends && xBisector;
    const bool yFromX = vBends && yBisector;
    if (xIsC ? xFromY : !yFromX && xFromY)
      placeX = Place::FromOther;
    else if (yFromX)
      placeY = Place::ComputedReset;
    Debug("aU > 150 & aV > 150 : LowerElementQuality=%i, XfromY=%i, YfromX=%i\n", lowerQuality,
          placeX == Place::FromOther, placeY == Place::ComputedReset);
  }
  else if (aV <= 120.0)
  {
    // 60 < aU <= 120: the next nodes close the element or carry it on.
    if (dUUVV < kShort * s)
    {
      placeX = Place::OnU;
      placeY = Place::OnV;
    }
    else if (dUUVV < kLong * s)
    {
      placeX = Place::OnUU;
      placeY = Place::OnVV;
    }
    else
    {
      placeX = Place::OnUU;
      placeY = Place::Middle;
    }
    Debug("aU < 120 & aV < 120 : LowerElementQuality=%i, PointFromUU_VV=%i, XenU=%i, XenUU=%i, YenV=%i, "
          "YenVV=%i\n",
          lowerQuality, placeY == Place::Middle, placeX == Place::OnU, placeX == Place::OnUU, placeY == Place::OnV,
          placeY == Place::OnVV);
  }
  else
  {
    placeX = Place::OnUU;
    if (aUU <= 120.0 && dVUUU < kLong * s)
      placeY = Place::OnUUU;
    else if (dUUVV < kLong * s)
      placeY = Place::OnVV;
    else if (aU <= 80.0)
    {
      if (length <= kShort * s + kLengthMargin)
        placeY = Place::OnV;
      else
        placeY = vBends ? Place::Computed : Place::Offset;
    }
    else if (aV < 150.0)
      placeY = Place::Middle;
    else if (aV >= 210.0)
      placeY = length > kLong * s ? Place::Parallel : Place::Offset;
    else if (dUUU > kLong * s + kLengthMargin)
    {
      placeX = vBends ? Place::PulledFromUU : Place::Offset;
      placeY = Place::Offset;
    }
    else
      placeY = vBends ? Place::Computed : Place::Offset;
    Debug("aU < 120 : LowerElementQuality=%i, PointFromUU_VV=%i, XenU=%i, XenUU=%i, YenV=%i, YenVV=%i, "
          "YenUUU=%i, YfromUU=%i\n",
          lowerQuality, placeY == Place::Middle, placeX == Place::OnU, placeX == Place::OnUU, placeY == Place::OnV,
          placeY == Place::OnVV, placeY == Place::OnUUU, placeY == Place::Computed);
  }

  // The placements: X first, except that X computed from Y needs Y's offset.
  double work[3];
  auto computeY = [&](bool plain) {
    if (length <= kShort * s)
      distanceY = kShort * s;
    if (plain && (dUUU <= kShort * s || aV >= 270.0))
      heightY = kShort * s;
    const VyrMathVector pX = Position(x);
    if ((pX - Position(vv)).Norm() > kLong * s || aVV >= 180.0)
    {
      dirY.GetCoord(work);
      double m[3];
      ComputePosition(v->Point, vv->Point, u->Point, x, aV, work, s, m, heightY, distanceY);
      const VyrMathVector pM(m[0], m[1], m[2]);
      Offset(y, x, pM - pX, distanceY);
      if ((Position(y) - pX).Norm() < kBlocked * s)
        Offset(y, v->Point, pM - pV, s);
    }
    else
      CopyOf(y, vv);
  };

  switch (placeX)
  {
  case Place::OnU:
    CopyOf(x, u);
    break;
  case Place::OnUU:
    CopyOf(x, uu);
    break;
  case Place::FromOther:
  {
    Offset(y, v->Point, dirY, s);
    if (length <= kShort * s)
      distanceX = kShort * s;
    const VyrMathVector pY = Position(y);
    if ((pY - Position(uu)).Norm() > kLong * s || aUU >= 180.0)
    {
      dirX.GetCoord(work);
      double m[3];
      ComputePosition(u->Point, v->Point, uu->Point, y, aU, work, s, m, heightX, distanceX);
      const VyrMathVector pM(m[0], m[1], m[2]);
      Offset(x, y, pM - pY, distanceX);
      if ((Position(x) - pY).Norm() < kBlocked * s)
        Offset(x, u->Point, pM - pU, s);
    }
    else
      CopyOf(x, uu);
    break;
  }
  case Place::PulledFromUU:
  {
    CopyOf(x, uu);
    dirY.GetCoord(work);
    double m[3];
    double height = heightY;
    ComputePosition(v->Point, vv->Point, u->Point, x, aV, work, s, m, height, distanceX);
    Offset(x, nullptr, VyrMathVector(m[0], m[1], m[2]) - Position(uu), distanceX);
    break;
  }
  default:
    Offset(x, u->Point, dirX, s);
    break;
  }

  switch (placeY)
  {
  case Place::OnV:
    CopyOf(y, v);
    break;
  case Place::OnVV:
    CopyOf(y, vv);
    break;
  case Place::OnUUU:
    CopyOf(y, uuu);
    break;
  case Place::Computed:
    computeY(true);
    break;
  case Place::ComputedReset:
    computeY(false);
    if (xIsC)
      Offset(x, u->Point, dirX, s);
    break;
  case Place::Middle:
  {
    PutAt(y, (Position(uu) + Position(vv)) * 0.5);
    double a[3];
    double b[3];
    double p[3];
    double foot[3];
    double t = 0.0;
    double w = 0.0;
    double squareDistance = 0.0;
    pU.GetCoord(a);
    pV.GetCoord(b);
    Position(y).GetCoord(p);
    VyrQelMath::ProjectPointOnSegment(a, b, p, 0.0, t, w, foot, squareDistance);
    const VyrMathVector pF(foot[0], foot[1], foot[2]);
    PutAt(y, pF + Unit(Position(y) - pF) * s);
    break;
  }
  case Place::Parallel:
    Offset(y, uu->Point, Unit(pV - pU), s);
    break;
  case Place::FromOther:
    break;  // placed with X
  default:
    if (placeX != Place::FromOther)
      Offset(y, v->Point, dirY, heightY);
    break;
  }

  // Free corners that stand too far from or too near to each other come back to a size.
  const bool xFree = placeX == Place::Offset || (placeX == Place::PulledFromUU && placeY == Place::ComputedReset);
  const bool yFree = placeY == Place::Offset || placeY == Place::Middle || placeY == Place::Parallel;
  if ((xFree && xIsC) || (yFree && !xIsC))
  {
    const bool moveX = xFree;
    VyrQelF2DPoint* moving = moveX ? x : y;
    const VyrQelF2DPoint* fixed = moveX ? y : x;
    const VyrMathVector e = Unit(pV - pU);
    const double gap = (Position(y) - Position(x)).Norm();
    const bool b1 = moveX ? vBends : uBends;
    const bool b2 = moveX ? uBends : vBends;
    const VyrMathVector way = moveX ? e * -1.0 : e;
    if (b1 && (gap > kTooFar * s || (gap > kLong * s && (b2 || length > kLong * s))))
    {
      Debug("CD too big \n");
      Offset(moving, fixed, way, std::clamp(kShort * gap, s, kLong * s));
    }
    else if (gap < kShort * s && lU != 0 && lV != 0)
    {
      Debug("CD too small \n");
      Offset(moving, fixed, way, kShort * s);
    }
  }
  c->UpdateNormal();
  d->UpdateNormal();
  return 0;
}
