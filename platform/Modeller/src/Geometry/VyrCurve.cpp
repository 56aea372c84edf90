/*
 * Answers questions about one kernel curve: its type name, parameter limits, points, derivatives
 * and circle data. Type queries build a GeomAdaptor_Curve on the spot, so the kernel geometry
 * stays the single source for them. EvalPoint and EvalFirstDerivative both go through Eval, which
 * absorbs kernel failures and hands back zeros for what could not be computed. The curve takes
 * over the geometry record passed to its constructor.
 */
#include "VyrCurve.h"

#include "VyrCellShape.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"

#include <GeomAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <cstring>
#include <gp_Circ.hxx>
#include <limits>

namespace
{
void Copy(const gp_XYZ& from, double to[3])
{
  to[0] = from.X();
  to[1] = from.Y();
  to[2] = from.Z();
}
}  // namespace

VyrCurve::VyrCurve(VyrGeoFactory* factory, std::unique_ptr<VyrCurveGeometry> geometry)
    : _factory(factory),
      _geometry(std::move(geometry))
{}

VyrCurve::~VyrCurve() = default;

const char* VyrCurve::GetTypeName() const
{
  // The adaptor looks through a trimmed curve to its basis, so an arc cut from a circle is still
  // named VyrCircle. Offset curves and other kinds without a case take the generic name.
  switch (GeomAdaptor_Curve(_geometry->curve).GetType())
  {
  case GeomAbs_Line:
    return "VyrLine";
  case GeomAbs_Circle:
    return "VyrCircle";
  case GeomAbs_Ellipse:
    return "VyrEllipse";
  case GeomAbs_Hyperbola:
    return "VyrHyperbola";
  case GeomAbs_Parabola:
    return "VyrParabola";
  case GeomAbs_BezierCurve:
  case GeomAbs_BSplineCurve:
    return "VyrNurbsCurve";
  default:
    return "VyrCurve";
  }
}

// The generic name matches whatever the geometry is; any other name must equal the concrete type.
// A null name gives false.
bool VyrCurve::IsATypeOf(const char* typeName) const
{
  return typeName && (std::strcmp(typeName, "VyrCurve") == 0 || std::strcmp(typeName, GetTypeName()) == 0);
}

void VyrCurve::GetLimits(VyrCrvLimits& limits) const
{
  double first = _geometry->curve->FirstParameter();
  double last = _geometry->curve->LastParameter();
  // The kernel marks an open end with a value near 2e100. It is replaced by the largest double, so
  // an unbounded line reports about -1.8e308 to 1.8e308.
  if (Precision::IsInfinite(first))
    first = -std::numeric_limits<double>::max();
  if (Precision::IsInfinite(last))
    last = std::numeric_limits<double>::max();
  limits.SetExtremities(first, last, this);
}

void VyrCurve::Eval(const VyrCrvParam& parameter, VyrCrvEvalCommand command, double point[3],
                    double firstDerivative[3], double secondDerivative[3]) const
{
  gp_Pnt position;
  gp_Vec d1, d2;
  const double t = parameter.GetParam();
  try
  {
    switch (command)
    {
    case VyrCrvEvalCommand::EvalPoint:
      _geometry->curve->D0(t, position);
      break;
    case VyrCrvEvalCommand::EvalFirstDerivative:
    // D1 yields the point in either case; the copy at the end decides whether the caller receives
    // it.
    case VyrCrvEvalCommand::EvalPointAndFirstDerivative:
      _geometry->curve->D1(t, position, d1);
      break;
    case VyrCrvEvalCommand::EvalUpToSecondDerivative:
      _geometry->curve->D2(t, position, d1, d2);
      break;
    }
  }
  catch (const Standard_Failure&)
  {
    // A derivative the kernel cannot define (an offset curve at a cusp) stays a zero vector, which
    // callers take for a degenerate point; the point itself is still evaluated when it can be.
    d1 = gp_Vec();
    d2 = gp_Vec();
    position = gp_Pnt();
    try
    {
      _geometry->curve->D0(t, position);
    }
    catch (const Standard_Failure&)
    {}
  }
  // Null outputs are skipped. A derivative buffer passed with a command that does not compute it
  // is filled with zeros, because d1 and d2 start as zero vectors.
  if (point && command != VyrCrvEvalCommand::EvalFirstDerivative)
    Copy(position.XYZ(), point);
  if (firstDerivative)
    Copy(d1.XYZ(), firstDerivative);
  if (secondDerivative)
    Copy(d2.XYZ(), secondDerivative);
}

void VyrCurve::EvalPoint(const VyrCrvParam& parameter, VyrMathPoint& point) const
{
  double xyz[3];
  Eval(parameter, VyrCrvEvalCommand::EvalPoint, xyz);
  point.SetCoord(xyz);
}

void VyrCurve::EvalFirstDerivative(const VyrCrvParam& parameter, VyrMathVector& derivative) const
{
  double d1[3];
  Eval(parameter, VyrCrvEvalCommand::EvalFirstDerivative, nullptr, d1);
  derivative.SetCoord(d1);
}

double VyrCurve::GetTolerance() const { return _geometry->tolerance; }

// The three outputs are written only when the curve is a circle; on false they keep the caller's
// values.
bool VyrCurve::GetCircle(double center[3], double axis[3], double& radius) const
{
  GeomAdaptor_Curve adaptor(_geometry->curve);
  if (adaptor.GetType() != GeomAbs_Circle)
    return false;
  const gp_Circ circle = adaptor.Circle();
  Copy(circle.Location().XYZ(), center);
  Copy(circle.Axis().Direction().XYZ(), axis);
  radius = circle.Radius();
  return true;
}
