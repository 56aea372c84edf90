/*
 * Gives a face its surface and limits, built from the kernel's face on first request and kept
 * until ForgetGeometry. The surface's parameters are rescaled so that a unit step is close to a
 * unit of length, and the face's box is stored in those scaled parameters.
 */
#include "VyrFace.h"

#include "VyrCellShape.h"
#include "VyrFillDictionary.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <gp_Vec.hxx>

VYR_DEFINE_CLASS(VyrFace, VyrCell);

namespace
{
constexpr int kScaleSamples = 5;  // a grid of samples a direction over the face's box

// The mean length of the surface's derivative along u and v over the box: the factors that bring
// the parameters close to arc length.
void ArcLengthScales(const Handle(Geom_Surface) & surface, double u1, double u2, double v1, double v2,
                     double& scaleU, double& scaleV)
{
  double sumU = 0.0, sumV = 0.0;
  int count = 0;
  for (int i = 0; i < kScaleSamples; ++i)
    for (int j = 0; j < kScaleSamples; ++j)
    {
      // Samples the middle of each grid step: over 0 to 10 they fall at 1, 3, 5, 7 and 9, never on
      // the box's border, where a surface may degenerate.
      const double u = u1 + (u2 - u1) * (i + 0.5) / kScaleSamples;
      const double v = v1 + (v2 - v1) * (j + 0.5) / kScaleSamples;
      gp_Pnt point;
      gp_Vec du, dv;
      surface->D1(u, v, point, du, dv);
      sumU += du.Magnitude();
      sumV += dv.Magnitude();
      ++count;
    }
  scaleU = sumU / count;
  scaleV = sumV / count;
  constexpr double kSmallest = 1e-9;  // a collapsed direction keeps its own parameter
  // Written as a negated comparison so that NaN also falls back to 1.
  if (!(scaleU > kSmallest) || !std::isfinite(scaleU))
    scaleU = 1.0;
  if (!(scaleV > kSmallest) || !std::isfinite(scaleV))
    scaleV = 1.0;
}
}  // namespace

struct VyrFace::Geometry
{
  std::unique_ptr<VyrSurface> surface;
};

VyrFace::VyrFace(VyrBody* body, int dimension, std::uint32_t tag, std::unique_ptr<VyrCellShape> shape)
    : VyrCell(body, dimension, tag, std::move(shape))
{}

VyrFace::~VyrFace() = default;

void VyrFace::ForgetGeometry() { _geometry.reset(); }

VyrFace::Geometry& VyrFace::GetGeometry() const
{
  if (_geometry)
    return *_geometry;
  // Set before the conversion, so a failure is remembered as a null surface rather than retried at
  // each call.
  _geometry = std::make_unique<Geometry>();
  if (!GetBody())  // the geometry lives with its body's factory
    return *_geometry;
  try
  {
    const TopoDS_Face& face = TopoDS::Face(GetShape().shape);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (!surface.IsNull())
    {
      auto geometry = std::make_unique<VyrSurfaceGeometry>();
      geometry->surface = surface;
      double u1, u2, v1, v2;
      BRepTools::UVBounds(face, u1, u2, v1, v2);
      ArcLengthScales(surface, u1, u2, v1, v2, geometry->scaleU, geometry->scaleV);
      // The box needs the final scales: on a cylinder of radius 10, u from 0 to 2 has a derivative
      // of length 10, so scaleU is 10 and uHigh becomes 20.
      geometry->uLow = u1 * geometry->scaleU;
      geometry->uHigh = u2 * geometry->scaleU;
      geometry->vLow = v1 * geometry->scaleV;
      geometry->vHigh = v2 * geometry->scaleV;
      _geometry->surface = std::make_unique<VyrSurface>(GetFactory(), std::move(geometry));
    }
  }
  catch (const Standard_Failure&)
  {
    _geometry->surface.reset();
  }
  return *_geometry;
}

VyrSurface* VyrFace::GetSurface(short* sense) const
{
  if (sense)
    *sense = 1;
  return GetGeometry().surface.get();
}

void VyrFace::GetLimits(VyrSurLimits& limits) const
{
  // Without a surface the limits are reset to their default, so the caller never keeps stale
  // values.
  if (VyrSurface* surface = GetSurface())
    surface->GetLimits(limits);
  else
    limits = VyrSurLimits();
}
