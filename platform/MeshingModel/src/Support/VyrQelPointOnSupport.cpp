#include "VyrQelPointOnSupport.h"

#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>

namespace
{
// How a point is placed on a surface from where it stands: a walk from its location, then a search
// of the faces only when the walk ends on an edge between two of them.
constexpr int kLocateFromLocation = 1;

// How the mesh model's engines read points on a support: their global coordinates, and the normal
// of the surface under them.
class PointOnSupportAccess final : public VyrQelGeometricalEnginePub::PointAccess
{
public:
  HRESULT GetCoordinates(const VyrQelPointOnSupport* point, double xyz[3]) const override
  {
    if (!point || !xyz)
      return E_INVALIDARG;
    point->GetGlobalCoordinates(xyz);
    return S_OK;
  }

  // A point of the surface itself gives its own direction. A point on a curve or at a vertex gives
  // the curve's tangent or nothing, whatever kind it derives from: the normal is then the surface's
  // where the point stands, found by a point of the surface placed there, on the surface's faces.
  // They must be the support's current faces, else the point could land on a face of another
  // geometry.
  HRESULT GetNormal(const VyrQelPointOnSupport* point, VyrQelTessGeometry* geometry,
                    double normal[3]) const override
  {
    if (!point || !normal)
      return E_INVALIDARG;
    if (point->GetSupportDimension() == 2 && point->Is2DPointOnSupport())
      return point->EvalDirection(normal);
    if (!geometry || geometry->GetDimension() != 2 || !geometry->IsActive())
      return E_FAIL;
    VyrQelPointOnSupport* created = nullptr;
    if (FAILED(geometry->CreatePoint(created)) || !created)
      return E_FAIL;
    const std::unique_ptr<VyrQelPointOnSupport> onSurface(created);
    double xyz[3];
    point->GetGlobalCoordinates(xyz);
    onSurface->SetCoordinates(xyz);
    onSurface->CopyLocation(point, 0);  // a start for the walk, when the point has a place on the faces
    VYR_TRY(onSurface->LocateOnSupport(nullptr, kLocateFromLocation));
    return onSurface->EvalDirection(normal);
  }
};

const PointOnSupportAccess thePointAccess;

// Installed before any engine can be asked to read a point.
const struct InstallPointAccess
{
  InstallPointAccess() { VyrQelGeometricalEnginePub::SetPointAccess(&thePointAccess); }
} theInstallation;
}  // namespace

VyrQelPointOnSupport::VyrQelPointOnSupport(const double xyz[3])
{
  SetCoordinates(xyz);
}

VyrQelPointOnSupport::~VyrQelPointOnSupport() = default;

HRESULT VyrQelPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  if (!other)
    return E_INVALIDARG;
  SetCoordinates(other->_xyz);
  return S_OK;
}

HRESULT VyrQelPointOnSupport::CopyLocation(const VyrQelPointOnSupport* other, int)
{
  return other ? S_FALSE : E_INVALIDARG;
}

VyrQelPointOnSupport* VyrQelPointOnSupport::Clone() const
{
  return new VyrQelPointOnSupport(_xyz);
}

void VyrQelPointOnSupport::SetCoordinates(const double xyz[3])
{
  if (!xyz)
    return;
  for (int i = 0; i < 3; ++i)
    _xyz[i] = xyz[i];
}

int VyrQelPointOnSupport::GetSupportDimension() const
{
  return -1;
}

HRESULT VyrQelPointOnSupport::GetGeometries(VyrQelListOfPath&, VyrListPtrVyrCell&) const
{
  return S_FALSE;
}

int VyrQelPointOnSupport::PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                                          const VyrQelPointOnSupport* p3, double a, int mode)
{
  if (!p1 || !p2 || !p3)
    return 0;
  // On the median from p1: weight a on p1, the rest shared by p2 and p3.
  const double share = (1.0 - a) * 0.5;
  double xyz[3];
  for (int i = 0; i < 3; ++i)
    xyz[i] = a * p1->_xyz[i] + share * (p2->_xyz[i] + p3->_xyz[i]);
  SetCoordinates(xyz);
  double distance = 0.0;
  LocateOnSupport(&distance, mode);
  return 1;
}

int VyrQelPointOnSupport::PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2, double ratio, int)
{
  if (!p1 || !p2)
    return 0;
  double xyz[3];
  for (int i = 0; i < 3; ++i)
    xyz[i] = (1.0 - ratio) * p1->_xyz[i] + ratio * p2->_xyz[i];
  SetCoordinates(xyz);
  return 1;
}

unsigned char VyrQelPointOnSupport::IsEqual(const VyrQelPointOnSupport* other) const
{
  if (!other)
    return 0;
  return other->_xyz[0] == _xyz[0] && other->_xyz[1] == _xyz[1] && other->_xyz[2] == _xyz[2] ? 1 : 0;
}

HRESULT VyrQelPointOnSupport::LocateOnSupport(double* distance, int)
{
  if (distance)
    *distance = 0.0;
  return S_FALSE;
}

HRESULT VyrQelPointOnSupport::ProjectOnGeometry(double, VyrQelCUV*)
{
  return S_FALSE;
}

HRESULT VyrQelPointOnSupport::ComputeDistance(const VyrQelPointOnSupport* other, double& distance, double* sag) const
{
  if (!other)
    return E_INVALIDARG;
  double squares = 0.0;
  for (int i = 0; i < 3; ++i)
    squares += (other->_xyz[i] - _xyz[i]) * (other->_xyz[i] - _xyz[i]);
  distance = std::sqrt(squares);
  if (sag)
    *sag = 0.0;
  return S_OK;
}

double VyrQelPointOnSupport::Displace(const double[3], double, double* sag, DistanceMode)
{
  if (sag)
    *sag = 0.0;
  return 0.0;
}

HRESULT VyrQelPointOnSupport::EvalDirection(double direction[3]) const
{
  if (direction)
    direction[0] = direction[1] = direction[2] = 0.0;
  return E_FAIL;
}

void VyrQelPointOnSupport::Dump() const
{
  VyrTrace* trace = VyrQelTraceServices::_Print;
  if (trace && trace->IsActive())
    trace->TraPrint("Point on support (dimension %d): %.9g %.9g %.9g\n", GetSupportDimension(), _xyz[0], _xyz[1], _xyz[2]);
}

int VyrQelPointOnSupport::IsLocatedOnSupport() const
{
  return 0;
}

int VyrQelPointOnSupport::IsProjectedOnSupport() const
{
  return 0;
}

void VyrQelPointOnSupport::ResetLocation() {}

int VyrQelPointOnSupport::SetBoundaryPosition(const VyrQelPointOnSupport*, int)
{
  return 0;
}

HRESULT VyrQelPointOnSupport::LocateNearsSegments(const double[3], const double[3], double& distance)
{
  distance = 0.0;
  return S_FALSE;
}

unsigned char VyrQelPointOnSupport::Is3DPointOnSupport() const
{
  return 0;
}

unsigned char VyrQelPointOnSupport::Is2DPointOnSupport() const
{
  return 0;
}

unsigned char VyrQelPointOnSupport::Is1DPointOnSupport() const
{
  return 0;
}

unsigned char VyrQelPointOnSupport::Is0DPointOnSupport() const
{
  return 0;
}

void VyrQelPointOnSupport::ResetProjection() {}

HRESULT VyrQelPointOnSupport::ProjectOnSupport(double*, double, double* distance)
{
  if (distance)
    *distance = 0.0;
  return S_FALSE;
}

int VyrQelPointOnSupport::CheckPosition(double, double* distance)
{
  if (distance)
    *distance = 0.0;
  return 1;
}

void VyrQelPointOnSupport::GetGlobalCoordinates(double xyz[3]) const
{
  GetCoordinates(xyz);
}

void VyrQelPointOnSupport::GetCoordinates(double xyz[3]) const
{
  for (int i = 0; i < 3; ++i)
    xyz[i] = _xyz[i];
}

int VyrQelPointOnSupport::CheckSupport(const VyrQelTessSupport* support) const
{
  const VyrQelTessSupport* mine = GetSupport();
  return mine && support && mine != support ? 1 : 0;
}

VyrQelTessSupport* VyrQelPointOnSupport::GetSupport() const
{
  return nullptr;
}
