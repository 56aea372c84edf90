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

namespace
{
// Degrees of the front angles that the rules compare against.
constexpr double kStraightAngle = 180.0;
constexpr double kSharpAngle = 60.0;     // a node this sharp closes the element on its neighbour
constexpr double kPivotAngle = 80.0;     // a node this sharp may pivot the element onto the next row
constexpr double kRightAngle = 90.0;
constexpr double kOpenAngle = 120.0;
constexpr double kWideAngle = 150.0;
constexpr double kReflexAngle = 210.0;
constexpr double kDeepReflexAngle = 270.0;
constexpr double kBisectorFrom = 120.0;  // between these a corner goes along the bisector of its node
constexpr double kBisectorTo = 216.0;
constexpr double kPivotCosine = 0.5;     // the rows on both sides of a pivot run this parallel

bool Flat(double angle) { return std::fabs(angle - kStraightAngle) <= kFlatTolerance; }

// The steps of VyrQelF2DFrontEdge::ComputeLayeredVertices, over the state they share: the nodes
// around the edge seen from its sharper end U (X the corner above U, Y the one above V), the
// directions at U and V, the rule that places each corner, the placements, and the correction of
// free corners that stand too far apart or too close.
class LayeredCorners
{
public:
  LayeredCorners(VyrQelF2DFrontEdge& edge, int& kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size)
      : edge_(edge), kind_(kind), c_(c), d_(d), s_(size), heightX_(size), heightY_(size), distanceX_(size),
        distanceY_(size)
  {
  }

  int Build()
  {
    if (!FindNodes())
      return -1;
    Measure();
    ChooseDirections();
    SizeCorners();
    ChooseRules();
    PlaceX();
    PlaceY();
    BringFreeCornersToSize();
    c_->UpdateNormal();
    d_->UpdateNormal();
    return 0;
  }

private:
  bool FindNodes()
  {
    VyrQelF2DFrontEdge& e = edge_;
    uIsA_ = e.Start->FrontAngle <= e.End->FrontAngle;
    u_ = uIsA_ ? e.Start : e.End;
    v_ = uIsA_ ? e.End : e.Start;
    uSide_ = uIsA_ ? e.Previous : e.Next;
    vSide_ = uIsA_ ? e.Next : e.Previous;
    uu_ = uIsA_ ? e.Previous->Start : e.Next->End;
    vv_ = uIsA_ ? e.Next->End : e.Previous->Start;
    uuu_ = uIsA_ ? e.Previous->Previous->Start : e.Next->Next->End;
    vvv_ = uIsA_ ? e.Next->Next->End : e.Previous->Previous->Start;
    if (!uu_ || !vv_ || !uuu_ || !vvv_ || !uu_->Point || !vv_->Point || !uuu_->Point || !vvv_->Point)
      return false;
    x_ = uIsA_ ? d_ : c_;
    y_ = uIsA_ ? c_ : d_;
    xIsC_ = x_ == c_;
    Debug(uIsA_ ? "angleB > angleA : X = D, Y = C, U = A, V = B\n" : "angleB < angleA : X = C, Y = D, U = B, V = A\n");
    return true;
  }

  void Measure()
  {
    aU_ = u_->FrontAngle;
    aV_ = v_->FrontAngle;
    aUU_ = uu_->FrontAngle;
    aVV_ = vv_->FrontAngle;
    lU_ = u_->Point->Level;
    lV_ = v_->Point->Level;
    lUU_ = uu_->Point->Level;
    lVV_ = vv_->Point->Level;
    pU_ = Position(u_);
    pV_ = Position(v_);
    length_ = (pV_ - pU_).Norm();
    dUUVV_ = (Position(uu_) - Position(vv_)).Norm();
    dUUU_ = (pU_ - Position(uu_)).Norm();
    dVUUU_ = (pV_ - Position(uuu_)).Norm();
    uBends_ = !Flat(aU_);
    vBends_ = !Flat(aV_);
  }

  // The direction at a node: along the bisector of a nearly flat node, else square to the edge.
  VyrMathVector DirectionAt(const VyrQelF2DFrontNode* node, const VyrQelF2DFrontEdge* side, double angle,
                            const VyrMathVector& along, bool& bisector) const
  {
    bisector = kind_ != 0 && kBisectorFrom < angle && angle < kBisectorTo;
    if (bisector)
      return Unit(InwardOf(&edge_) + InwardOf(side));
    const VyrQelF2DPoint* point = node->Point;
    return Unit(VyrMathVector(point->Normal[0], point->Normal[1], point->Normal[2]) ^ along);
  }

  void ChooseDirections()
  {
    const VyrMathVector along = Position(edge_.End) - Position(edge_.Start);
    dirX_ = DirectionAt(u_, uSide_, aU_, along, xBisector_);
    dirY_ = DirectionAt(v_, vSide_, aV_, along, yBisector_);
  }

  void SizeCorners()
  {
    c_->Level = d_->Level = static_cast<std::int16_t>(std::min(lU_, lV_) + 1);
    c_->Size = static_cast<float>(std::sqrt(edge_.End->Point->Size * s_));
    d_->Size = static_cast<float>(std::sqrt(edge_.Start->Point->Size * s_));
  }

  // Which rule places which corner.
  void ChooseRules()
  {
    const bool levelStep = std::abs(lU_ - lV_) == 1;
    const bool pivotU = PivotsAtU(levelStep);
    const bool pivotV = !pivotU && PivotsAtV(levelStep);
    if (pivotU)
    {
      placeX_ = Place::OnUU;
      placeY_ = Place::OnV;
      Debug("Pivot U || aU < 60 & aV < 60 : XenUU = %i, YenV = %i\n", 1, 1);
    }
    else if (pivotV)
    {
      placeX_ = Place::OnU;
      placeY_ = Place::OnVV;
      Debug("Pivot V : YenVV = %i, XenU = %i\n", 1, 1);
    }
    else if (aU_ <= kSharpAngle)
      RulesForSharpU();
    else if (aU_ < kRightAngle && (lU_ == 0 || lV_ == 0))
    {
      // At the border a sharp corner lowers the first row.
      placeX_ = Place::OnUU;
      placeY_ = Place::Offset;
      heightY_ = std::fabs(std::tan(aU_ / 2.0 / kDegrees)) * s_;
      Debug("Border - Smaller Height : LowerElementQuality=%i, XenUU=%i, heightTergetT=%6.2f\n", kLowerQuality, 1,
            heightY_);
    }
    else if (aU_ > kOpenAngle && aU_ <= kWideAngle)
      RulesForOpenU();
    else if (aU_ > kWideAngle)
      RulesForWideU();
    else if (aV_ <= kOpenAngle)
      RulesForSquareCorners();
    else
      RulesForOpenV();
  }

  bool PivotsAtU(bool levelStep) const
  {
    return aU_ <= kPivotAngle && vBends_ && levelStep && lUU_ > lU_ && lUU_ == lV_ &&
           ((std::fabs(aV_ - kStraightAngle) >= kNearlyFlat &&
             std::fabs(Unit(Position(uuu_) - Position(uu_)) * Unit(Position(vv_) - pV_)) > kPivotCosine) ||
            lU_ <= 0 || (lV_ <= 0 && aV_ <= kPivotAngle));
  }

  bool PivotsAtV(bool levelStep) const
  {
    return aV_ <= kPivotAngle && uBends_ && levelStep && lV_ < lVV_ && lVV_ == lU_ &&
           ((std::fabs(aU_ - kStraightAngle) >= kNearlyFlat &&
             std::fabs(Unit(Position(vvv_) - Position(vv_)) * Unit(Position(uu_) - pU_)) > kPivotCosine) ||
            (lU_ <= 0 && aU_ <= kPivotAngle) || lV_ <= 0);
  }

  void RulesForSharpU()
  {
    placeX_ = Place::OnUU;
    placeY_ = aV_ > kSharpAngle && aV_ <= kOpenAngle ? Place::OnVV : Place::OnV;
    if (aV_ <= kSharpAngle)
      Debug("Pivot U || aU < 60 & aV < 60 : XenUU = %i, YenV = %i\n", 1, 1);
    else
      Debug("aU < 60 : LowerElementQuality=%i, XenUU=%i, YenV=%i, YenVV=%i\n", kLowerQuality, 1,
            placeY_ == Place::OnV, placeY_ == Place::OnVV);
  }

  void RulesForOpenU()
  {
    if (aV_ <= kWideAngle)
    {
      placeX_ = Place::OnUU;
      placeY_ = Place::Computed;
    }
    else if (!vBends_)
    {
      placeX_ = Place::FromOther;
      placeY_ = Place::Offset;
    }
    else if (yBisector_ && (aVV_ < kOpenAngle || Flat(aVV_)))
    {
      placeX_ = Place::OnUU;
      placeY_ = Place::Offset;
    }
    else
    {
      placeX_ = Place::PulledFromUU;
      placeY_ = Place::ComputedReset;
    }
    if (aV_ <= kWideAngle)
      Debug("aU < 150 & aV < 150 : LowerElementQuality=%i, XenUU=%i, YfromUU=%i\n", kLowerQuality,
            placeX_ == Place::OnUU, placeY_ == Place::Computed);
    else
      Debug("aU < 150 : LowerElementQuality=%i, XenUU=%i, XfromY=%i, XfromUU=%i, YfromX=%i\n", kLowerQuality,
            placeX_ == Place::OnUU, placeX_ == Place::FromOther, placeX_ == Place::PulledFromUU,
            placeY_ == Place::ComputedReset);
  }

  void RulesForWideU()
  {
    const bool xFromY = uBends_ && xBisector_;
    const bool yFromX = vBends_ && yBisector_;
    if (xIsC_ ? xFromY : !yFromX && xFromY)
      placeX_ = Place::FromOther;
    else if (yFromX)
      placeY_ = Place::ComputedReset;
    Debug("aU > 150 & aV > 150 : LowerElementQuality=%i, XfromY=%i, YfromX=%i\n", kLowerQuality,
          placeX_ == Place::FromOther, placeY_ == Place::ComputedReset);
  }

  // Both ends between sharp and open: the next nodes close the element or carry it on.
  void RulesForSquareCorners()
  {
    if (dUUVV_ < kShort * s_)
    {
      placeX_ = Place::OnU;
      placeY_ = Place::OnV;
    }
    else if (dUUVV_ < kLong * s_)
    {
      placeX_ = Place::OnUU;
      placeY_ = Place::OnVV;
    }
    else
    {
      placeX_ = Place::OnUU;
      placeY_ = Place::Middle;
    }
    Debug("aU < 120 & aV < 120 : LowerElementQuality=%i, PointFromUU_VV=%i, XenU=%i, XenUU=%i, YenV=%i, "
          "YenVV=%i\n",
          kLowerQuality, placeY_ == Place::Middle, placeX_ == Place::OnU, placeX_ == Place::OnUU,
          placeY_ == Place::OnV, placeY_ == Place::OnVV);
  }

  void RulesForOpenV()
  {
    placeX_ = Place::OnUU;
    if (aUU_ <= kOpenAngle && dVUUU_ < kLong * s_)
      placeY_ = Place::OnUUU;
    else if (dUUVV_ < kLong * s_)
      placeY_ = Place::OnVV;
    else if (aU_ <= kPivotAngle)
    {
      if (length_ <= kShort * s_ + kLengthMargin)
        placeY_ = Place::OnV;
      else
        placeY_ = vBends_ ? Place::Computed : Place::Offset;
    }
    else if (aV_ < kWideAngle)
      placeY_ = Place::Middle;
    else if (aV_ >= kReflexAngle)
      placeY_ = length_ > kLong * s_ ? Place::Parallel : Place::Offset;
    else if (dUUU_ > kLong * s_ + kLengthMargin)
    {
      placeX_ = vBends_ ? Place::PulledFromUU : Place::Offset;
      placeY_ = Place::Offset;
    }
    else
      placeY_ = vBends_ ? Place::Computed : Place::Offset;
    Debug("aU < 120 : LowerElementQuality=%i, PointFromUU_VV=%i, XenU=%i, XenUU=%i, YenV=%i, YenVV=%i, "
          "YenUUU=%i, YfromUU=%i\n",
          kLowerQuality, placeY_ == Place::Middle, placeX_ == Place::OnU, placeX_ == Place::OnUU,
          placeY_ == Place::OnV, placeY_ == Place::OnVV, placeY_ == Place::OnUUU, placeY_ == Place::Computed);
  }

  // The placements: X first, except that X computed from Y needs Y's offset.
  void PlaceX()
  {
    switch (placeX_)
    {
    case Place::OnU:
      CopyOf(x_, u_);
      break;
    case Place::OnUU:
      CopyOf(x_, uu_);
      break;
    case Place::FromOther:
      PlaceXFromY();
      break;
    case Place::PulledFromUU:
    {
      CopyOf(x_, uu_);
      dirY_.GetCoord(work_);
      double m[3];
      double height = heightY_;
      VyrQelF2DFrontEdge::ComputePosition(v_->Point, vv_->Point, u_->Point, x_, aV_, work_, s_, m, height,
                                          distanceX_);
      Offset(x_, nullptr, VyrMathVector(m[0], m[1], m[2]) - Position(uu_), distanceX_);
      break;
    }
    default:
      Offset(x_, u_->Point, dirX_, s_);
      break;
    }
  }

  void PlaceXFromY()
  {
    Offset(y_, v_->Point, dirY_, s_);
    if (length_ <= kShort * s_)
      distanceX_ = kShort * s_;
    const VyrMathVector pY = Position(y_);
    if ((pY - Position(uu_)).Norm() > kLong * s_ || aUU_ >= kStraightAngle)
    {
      dirX_.GetCoord(work_);
      double m[3];
      VyrQelF2DFrontEdge::ComputePosition(u_->Point, v_->Point, uu_->Point, y_, aU_, work_, s_, m, heightX_,
                                          distanceX_);
      const VyrMathVector pM(m[0], m[1], m[2]);
      Offset(x_, y_, pM - pY, distanceX_);
      if ((Position(x_) - pY).Norm() < kBlocked * s_)
        Offset(x_, u_->Point, pM - pU_, s_);
    }
    else
      CopyOf(x_, uu_);
  }

  void PlaceY()
  {
    switch (placeY_)
    {
    case Place::OnV:
      CopyOf(y_, v_);
      break;
    case Place::OnVV:
      CopyOf(y_, vv_);
      break;
    case Place::OnUUU:
      CopyOf(y_, uuu_);
      break;
    case Place::Computed:
      ComputeY(true);
      break;
    case Place::ComputedReset:
      ComputeY(false);
      if (xIsC_)
        Offset(x_, u_->Point, dirX_, s_);
      break;
    case Place::Middle:
      PlaceYAboveMiddle();
      break;
    case Place::Parallel:
      Offset(y_, uu_->Point, Unit(pV_ - pU_), s_);
      break;
    case Place::FromOther:
      break;  // placed with X
    default:
      if (placeX_ != Place::FromOther)
        Offset(y_, v_->Point, dirY_, heightY_);
      break;
    }
  }

  // Y at its target height and distance from X, or on VV when VV is near X and not reflex.
  void ComputeY(bool plain)
  {
    if (length_ <= kShort * s_)
      distanceY_ = kShort * s_;
    if (plain && (dUUU_ <= kShort * s_ || aV_ >= kDeepReflexAngle))
      heightY_ = kShort * s_;
    const VyrMathVector pX = Position(x_);
    if ((pX - Position(vv_)).Norm() > kLong * s_ || aVV_ >= kStraightAngle)
    {
      dirY_.GetCoord(work_);
      double m[3];
      VyrQelF2DFrontEdge::ComputePosition(v_->Point, vv_->Point, u_->Point, x_, aV_, work_, s_, m, heightY_,
                                          distanceY_);
      const VyrMathVector pM(m[0], m[1], m[2]);
      Offset(y_, x_, pM - pX, distanceY_);
      if ((Position(y_) - pX).Norm() < kBlocked * s_)
        Offset(y_, v_->Point, pM - pV_, s_);
    }
    else
      CopyOf(y_, vv_);
  }

  // Y a size above the edge, over the middle of UU and VV.
  void PlaceYAboveMiddle()
  {
    PutAt(y_, (Position(uu_) + Position(vv_)) * 0.5);
    double a[3];
    double b[3];
    double p[3];
    double foot[3];
    double t = 0.0;
    double w = 0.0;
    double squareDistance = 0.0;
    pU_.GetCoord(a);
    pV_.GetCoord(b);
    Position(y_).GetCoord(p);
    VyrQelMath::ProjectPointOnSegment(a, b, p, 0.0, t, w, foot, squareDistance);
    const VyrMathVector pF(foot[0], foot[1], foot[2]);
    PutAt(y_, pF + Unit(Position(y_) - pF) * s_);
  }

  // Free corners that stand too far from or too near to each other come back to a size.
  void BringFreeCornersToSize()
  {
    const bool xFree =
        placeX_ == Place::Offset || (placeX_ == Place::PulledFromUU && placeY_ == Place::ComputedReset);
    const bool yFree = placeY_ == Place::Offset || placeY_ == Place::Middle || placeY_ == Place::Parallel;
    if (!((xFree && xIsC_) || (yFree && !xIsC_)))
      return;
    const bool moveX = xFree;
    VyrQelF2DPoint* moving = moveX ? x_ : y_;
    const VyrQelF2DPoint* fixed = moveX ? y_ : x_;
    const VyrMathVector e = Unit(pV_ - pU_);
    const double gap = (Position(y_) - Position(x_)).Norm();
    const bool b1 = moveX ? vBends_ : uBends_;
    const bool b2 = moveX ? uBends_ : vBends_;
    const VyrMathVector way = moveX ? e * -1.0 : e;
    if (b1 && (gap > kTooFar * s_ || (gap > kLong * s_ && (b2 || length_ > kLong * s_))))
    {
      Debug("CD too big \n");
      Offset(moving, fixed, way, std::clamp(kShort * gap, s_, kLong * s_));
    }
    else if (gap < kShort * s_ && lU_ != 0 && lV_ != 0)
    {
      Debug("CD too small \n");
      Offset(moving, fixed, way, kShort * s_);
    }
  }

  static constexpr int kLowerQuality = 0;  // traced: no rule lowers the element quality

  VyrQelF2DFrontEdge& edge_;
  const int& kind_;
  VyrQelF2DPoint* const c_;
  VyrQelF2DPoint* const d_;
  const double s_;  // the mesh size

  bool uIsA_ = false;
  VyrQelF2DFrontNode* u_ = nullptr;
  VyrQelF2DFrontNode* v_ = nullptr;
  VyrQelF2DFrontEdge* uSide_ = nullptr;
  VyrQelF2DFrontEdge* vSide_ = nullptr;
  VyrQelF2DFrontNode* uu_ = nullptr;
  VyrQelF2DFrontNode* vv_ = nullptr;
  VyrQelF2DFrontNode* uuu_ = nullptr;
  VyrQelF2DFrontNode* vvv_ = nullptr;
  VyrQelF2DPoint* x_ = nullptr;
  VyrQelF2DPoint* y_ = nullptr;
  bool xIsC_ = false;

  double aU_ = 0.0, aV_ = 0.0, aUU_ = 0.0, aVV_ = 0.0;  // front angles
  int lU_ = 0, lV_ = 0, lUU_ = 0, lVV_ = 0;          // levels
  VyrMathVector pU_;
  VyrMathVector pV_;
  double length_ = 0.0;
  double dUUVV_ = 0.0, dUUU_ = 0.0, dVUUU_ = 0.0;
  bool uBends_ = false;
  bool vBends_ = false;

  VyrMathVector dirX_;
  VyrMathVector dirY_;
  bool xBisector_ = false;
  bool yBisector_ = false;
  double heightX_, heightY_, distanceX_, distanceY_;
  Place placeX_ = Place::Offset;
  Place placeY_ = Place::Offset;
  double work_[3] = {0.0, 0.0, 0.0};
};
}  // namespace

int VyrQelF2DFrontEdge::ComputeLayeredVertices(int& kind, VyrQelF2DPoint* c, VyrQelF2DPoint* d, double size)
{
  if (!c || !d || !Start || !End || !Start->Point || !End->Point || !Previous || !Next || !Previous->Previous ||
      !Next->Next)
    return -1;
  LayeredCorners corners(*this, kind, c, d, size);
  return corners.Build();
}
