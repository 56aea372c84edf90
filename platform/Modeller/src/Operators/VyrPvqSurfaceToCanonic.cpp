#include "VyrPvqSurfaceToCanonic.h"

#include "VyrCellShape.h"
#include "VyrModellerError.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <limits>

struct VyrPvqSurfaceToCanonic::Result
{
  Handle(Geom_Surface) surface;
};

namespace
{
constexpr int kGridSamples = 5;  // per parameter, to bound the face on the recognised surface
}  // namespace

VyrPvqSurfaceToCanonic::VyrPvqSurfaceToCanonic(VyrGeoFactory* factory, const VyrSurface* surface, double resolution)
    : _factory(factory),
      _surface(surface),
      _resolution(resolution)
{}

VyrPvqSurfaceToCanonic::~VyrPvqSurfaceToCanonic() = default;

void VyrPvqSurfaceToCanonic::Run()
{
  _result.reset();
  if (!_surface || _surface->IsAKindOf("VyrElementarySurface"))
    return;
  Handle(Geom_Surface) basis = _surface->GetGeometry().surface;
  if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis); !trimmed.IsNull())
    basis = trimmed->BasisSurface();
  Handle(Geom_Surface) found;
  try
  {
    ShapeCustom_Surface converter(basis);
    found = converter.ConvertToAnalytical(_resolution > 0.0 ? _resolution : 1e-3, Standard_False);
    if (!found.IsNull() && _deviationCheck && converter.Gap() > std::max(_resolution, 1e-3))
      found.Nullify();
  }
  catch (const Standard_Failure& failure)
  {
    throw VyrModellerError(std::string("surface to canonic: ") + failure.GetMessageString());
  }
  if (found.IsNull())
    return;
  int kind = 0;
  switch (GeomAdaptor_Surface(found).GetType())
  {
  case GeomAbs_Plane:
    kind = kPlane;
    break;
  case GeomAbs_Cylinder:
    kind = kCylinder;
    break;
  case GeomAbs_Cone:
    kind = kCone;
    break;
  case GeomAbs_Sphere:
    kind = kSphere;
    break;
  case GeomAbs_Torus:
    kind = kTorus;
    break;
  default:
    return;
  }
  if (_kinds != 0 && (_kinds & kind) == 0)
    return;
  _result = std::make_unique<Result>();
  _result->surface = found;
}

std::unique_ptr<VyrSurface> VyrPvqSurfaceToCanonic::GetResult(const VyrSurLimits& limits) const
{
  if (!_result)
    return nullptr;
  auto geometry = std::make_unique<VyrSurfaceGeometry>();
  geometry->surface = _result->surface;
  double uLow = 0.0, vLow = 0.0, uHigh = 0.0, vHigh = 0.0;
  if (limits.IsEmpty() || _faceLimitsOnly)
  {
    VyrSurLimits face;
    _surface->GetLimits(face);
    face.GetExtremities(uLow, vLow, uHigh, vHigh);
  }
  else
    limits.GetExtremities(uLow, vLow, uHigh, vHigh);
  // The recognised surface has parameters of its own: bound the face on it by projecting a grid
  // of the face's points.
  double lowU = std::numeric_limits<double>::max(), lowV = lowU;
  double highU = std::numeric_limits<double>::lowest(), highV = highU;
  try
  {
    for (int i = 0; i < kGridSamples; ++i)
      for (int j = 0; j < kGridSamples; ++j)
      {
        const double u = uLow + (uHigh - uLow) * i / (kGridSamples - 1);
        const double v = vLow + (vHigh - vLow) * j / (kGridSamples - 1);
        double xyz[3];
        _surface->EvalPoint(VyrSurParam(u, v, _surface), xyz);
        GeomAPI_ProjectPointOnSurf projection(gp_Pnt(xyz[0], xyz[1], xyz[2]), _result->surface);
        if (projection.NbPoints() == 0)
          continue;
        double pu = 0.0, pv = 0.0;
        projection.LowerDistanceParameters(pu, pv);
        lowU = std::min(lowU, pu);
        lowV = std::min(lowV, pv);
        highU = std::max(highU, pu);
        highV = std::max(highV, pv);
      }
  }
  catch (const Standard_Failure&)
  {}
  if (highU >= lowU && highV >= lowV)
  {
    geometry->uLow = lowU;
    geometry->vLow = lowV;
    geometry->uHigh = highU;
    geometry->vHigh = highV;
  }
  return std::make_unique<VyrSurface>(_factory, std::move(geometry));
}

std::unique_ptr<VyrPvqSurfaceToCanonic> VyrPvqCreateSurfaceToCanonic(VyrGeoFactory* factory,
                                                                      VyrSoftwareConfiguration* /*configuration*/,
                                                                      const VyrSurface* surface, double resolution,
                                                                      int /*skill*/)
{
  if (!factory || !surface)
    return nullptr;
  return std::make_unique<VyrPvqSurfaceToCanonic>(factory, surface, resolution);
}
