// A point on support bound to a topological vertex: it does not move, and answers the vertex's
// geometry and coordinates.
#include "VyrQelTop0DPointOnSupport.h"

#include "VyrMemoryPool.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr const char* kSource = "VyrQelTop0DPointOnSupport";
}  // namespace

void* VyrQelTop0DPointOnSupport::operator new(std::size_t size)
{
  return VyrMemoryPool::Named("VyrQelTop0DPointOnSupport", sizeof(VyrQelTop0DPointOnSupport)).Allocate(size);
}

void VyrQelTop0DPointOnSupport::operator delete(void* storage)
{
  VyrMemoryPool::Named("VyrQelTop0DPointOnSupport", sizeof(VyrQelTop0DPointOnSupport))
      .Free(storage, sizeof(VyrQelTop0DPointOnSupport));
}

VyrQelTop0DPointOnSupport::VyrQelTop0DPointOnSupport(VyrQelTopVertex* vertex, VyrQelTessSupport* support)
    : VyrQelTop1DPointOnSupport(nullptr, support),
      _Vertex(vertex)
{}

VyrQelTop0DPointOnSupport::VyrQelTop0DPointOnSupport(VyrQelTopVertex* vertex, const VyrQel2DPointOnSupport* location)
    : VyrQelTop1DPointOnSupport(nullptr, 0.0, location),
      _Vertex(vertex)
{}

VyrQelTop0DPointOnSupport::~VyrQelTop0DPointOnSupport() { _Vertex = nullptr; }

HRESULT VyrQelTop0DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  if (!other || other->GetSupportDimension() != 0)
    return VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
  VYR_TRY(VyrQelTop1DPointOnSupport::Copy(other));
  _Vertex = static_cast<const VyrQelTop0DPointOnSupport*>(other)->_Vertex;
  return S_OK;
}

VyrQelPointOnSupport* VyrQelTop0DPointOnSupport::Clone() const { return new VyrQelTop0DPointOnSupport(_Vertex, this); }

HRESULT VyrQelTop0DPointOnSupport::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  return _Vertex ? _Vertex->GetGeometries(paths, cells) : E_FAIL;
}

double VyrQelTop0DPointOnSupport::Displace(const double[3], double, double*, VyrQelPointOnSupport::DistanceMode)
{
  return 0.0;
}

void VyrQelTop0DPointOnSupport::GetGlobalCoordinates(double xyz[3]) const
{
  if (!_Vertex)
  {
    VyrQel2DPointOnSupport::GetGlobalCoordinates(xyz);
    return;
  }
  _Vertex->GetGeometricCoor(xyz);
}

HRESULT VyrQelTop0DPointOnSupport::GetDirection(double direction[3]) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  return S_OK;
}

void VyrQelTop0DPointOnSupport::GetGeometry(VyrQelPath*& path, VyrCell*& cell) const
{
  path = nullptr;
  cell = nullptr;
  if (_Vertex)
    _Vertex->GetGeometry(cell, path);
}
