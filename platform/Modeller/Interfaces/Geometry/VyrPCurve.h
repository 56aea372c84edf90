// The p-curve of an edge on a face: the edge in the face's (scaled) surface parameters, with the
// same parameter as the edge's 3D curve.
#pragma once

#include "VyrCrvParam.h"
#include "VyrSurParam.h"

#include <memory>

class VyrSurface;
struct VyrPCurveGeometry;

class VyrPCurve
{
public:
  VyrPCurve(const VyrSurface* surface, std::unique_ptr<VyrPCurveGeometry> geometry);
  ~VyrPCurve();

  const VyrSurface* GetSurface() const { return _surface; }

  // The surface parameter of the p-curve at a parameter of the edge's curve.
  void Eval(const VyrCrvParam& parameter, VyrSurParam& surfaceParameter) const;
  void Eval(double t, double uv[2]) const;

private:
  const VyrSurface* _surface;
  std::unique_ptr<VyrPCurveGeometry> _geometry;
};
