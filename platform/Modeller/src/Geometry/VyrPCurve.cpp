/*
 * Evaluates a curve lying in a surface's parameter plane. Kernel coordinates are multiplied by the
 * U and V scales, matching VyrSurface, which divides its parameters by its own scales before
 * calling the kernel.
 */
#include "VyrPCurve.h"

#include "VyrCellShape.h"

VyrPCurve::VyrPCurve(const VyrSurface* surface, std::unique_ptr<VyrPCurveGeometry> geometry)
    : _surface(surface),
      _geometry(std::move(geometry))
{}

VyrPCurve::~VyrPCurve() = default;

void VyrPCurve::Eval(double t, double uv[2]) const
{
  const gp_Pnt2d point = _geometry->curve->Value(t);
  uv[0] = point.X() * _geometry->scaleU;
  uv[1] = point.Y() * _geometry->scaleV;
}

void VyrPCurve::Eval(const VyrCrvParam& parameter, VyrSurParam& surfaceParameter) const
{
  double uv[2];
  Eval(parameter.GetParam(), uv);
  surfaceParameter.SetParam(uv[0], uv[1], _surface);
}
