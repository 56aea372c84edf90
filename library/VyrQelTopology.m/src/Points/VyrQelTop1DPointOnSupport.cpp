// A point on support bound to a topological edge at an abscissa along its tessellated curve.
#include "VyrQelTop1DPointOnSupport.h"

#include "VyrMemoryPool.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>

namespace
{
constexpr const char* kSource = "VyrQelTop1DPointOnSupport";
}  // namespace

void* VyrQelTop1DPointOnSupport::operator new(std::size_t size)
{
  return VyrMemoryPool::Named("VyrQelTop1DPointOnSupport", sizeof(VyrQelTop1DPointOnSupport)).Allocate(size);
}

void VyrQelTop1DPointOnSupport::operator delete(void* storage)
{
  VyrMemoryPool::Named("VyrQelTop1DPointOnSupport", sizeof(VyrQelTop1DPointOnSupport))
      .Free(storage, sizeof(VyrQelTop1DPointOnSupport));
}

VyrQelTop1DPointOnSupport::VyrQelTop1DPointOnSupport(VyrQelTopEdge* edge, VyrQelTessSupport* support)
    : VyrQel2DPointOnSupport(support, nullptr),
      _Edge(edge)
{}

VyrQelTop1DPointOnSupport::VyrQelTop1DPointOnSupport(VyrQelTopEdge* edge, double abscissa,
                                                     const VyrQel2DPointOnSupport* location)
    : VyrQel2DPointOnSupport(location ? *location : VyrQel2DPointOnSupport()),
      _Abscissa(abscissa),
      _Edge(edge),
      _Index(0)
{}

VyrQelTop1DPointOnSupport::~VyrQelTop1DPointOnSupport() { _Edge = nullptr; }

HRESULT VyrQelTop1DPointOnSupport::Copy(const VyrQelPointOnSupport* other)
{
  if (!other || other->GetSupportDimension() >= 2)
    return VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid Argument\"", E_INVALIDARG);
  const auto* point = static_cast<const VyrQelTop1DPointOnSupport*>(other);
  VyrQel2DPointOnSupport::operator=(*point);
  _Abscissa = point->_Abscissa;
  _Edge = point->_Edge;
  _Index = point->_Index;
  return S_OK;
}

VyrQelPointOnSupport* VyrQelTop1DPointOnSupport::Clone() const
{
  auto* clone = new VyrQelTop1DPointOnSupport(_Edge, _Abscissa, this);
  return clone;
}

void VyrQelTop1DPointOnSupport::GetGlobalCoordinates(double xyz[3]) const
{
  VyrQelTessCurve* curve = _Edge ? _Edge->GetCurveOnSupport() : nullptr;
  if (!curve)
  {
    VyrQel2DPointOnSupport::GetGlobalCoordinates(xyz);
    return;
  }
  int segment = 0;
  curve->GetCoorOnTess(_Abscissa, segment, xyz);
}

bool VyrQelTop1DPointOnSupport::GetParamOnCurve(double& t) const
{
  t = _Abscissa;
  return true;
}

HRESULT VyrQelTop1DPointOnSupport::EvalDirection(double direction[3]) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  if (_Edge)
    _Edge->GetTangentOnTess(_Abscissa, direction, -1.0, 0);
  return S_OK;
}

void VyrQelTop1DPointOnSupport::Dump() const
{
  const double* xyz = GetCoordinates();
  VyrQelTraceServices::_Print->TraPrint(
      "VyrQelTop1DPointOnSupport :%u  IsLocatedOnSupport:%d  TopEdge:%x  Abs:%f  Coor:%f %f %f\n",
      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), IsLocatedOnSupport(), _Edge ? _Edge->GetTag() : 0u,
      _Abscissa, xyz[0], xyz[1], xyz[2]);
}
