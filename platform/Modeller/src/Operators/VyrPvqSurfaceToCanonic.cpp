#include "VyrPvqSurfaceToCanonic.h"

#include "VyrCellShape.h"
#include "VyrSurface.h"

#include <GeomAdaptor_Surface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
// The surface under trims, where the elementary kind shows.
Handle(Geom_Surface) Basis(const Handle(Geom_Surface)& surface)
{
  Handle(Geom_Surface) basis = surface;
  while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
    basis = trimmed->BasisSurface();
  return basis;
}
}  // namespace

VyrPvqSurfaceToCanonic::VyrPvqSurfaceToCanonic(VyrGeoFactory* factory, const VyrSurface* surface, double tolerance)
    : _factory(factory),
      _surface(surface),
      _tolerance(tolerance)
{}

VyrPvqSurfaceToCanonic::~VyrPvqSurfaceToCanonic() = default;

int VyrPvqSurfaceToCanonic::Run()
{
  if (!_surface || _surface->GetGeometry().surface.IsNull() || !(_tolerance > 0.0))
    return 1;
  _result.reset();
  Handle(Geom_Surface) found = Basis(_surface->GetGeometry().surface);
  if (Handle(Geom_ElementarySurface)::DownCast(found).IsNull())
  {
    try
    {
      ShapeCustom_Surface converter(found);
      found = converter.ConvertToAnalytical(_tolerance, Standard_False);
    }
    catch (const Standard_Failure&)
    {
      found.Nullify();
    }
  }
  if (found.IsNull())
    return 0;
  auto geometry = std::make_unique<VyrSurfaceGeometry>();
  geometry->surface = found;
  found->Bounds(geometry->uLow, geometry->uHigh, geometry->vLow, geometry->vHigh);
  const double far = std::numeric_limits<double>::max();
  geometry->uLow = std::max(geometry->uLow, -far);
  geometry->vLow = std::max(geometry->vLow, -far);
  geometry->uHigh = std::min(geometry->uHigh, far);
  geometry->vHigh = std::min(geometry->vHigh, far);
  _result = std::make_unique<VyrSurface>(_factory, std::move(geometry));
  return 0;
}

VyrSurface* VyrPvqSurfaceToCanonic::GetResult(const VyrSurLimits* /*limits*/) const
{
  if (!_result)
    return nullptr;
  return new VyrSurface(_factory, std::make_unique<VyrSurfaceGeometry>(_result->GetGeometry()));
}

VyrPvqSurfaceToCanonic* VyrPvqCreateSurfaceToCanonic(VyrGeoFactory* factory, VyrSoftwareConfiguration* /*configuration*/,
                                                     const VyrSurface* surface, double tolerance, int /*skill*/)
{
  if (!factory || !surface)
    return nullptr;
  return new VyrPvqSurfaceToCanonic(factory, surface, tolerance);
}
