// A topology built for a body and a support path outside any mesh part, with its own tessellated
// support.
#include "VyrQelTopologyMemory.h"

#include "VyrBody.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

#include <numbers>

namespace
{
constexpr const char* kCensusName = "VyrQelTopologyMemory";
constexpr int kCensusRegister = 1;
constexpr int kCensusUnregister = 2;
constexpr double kUnknownSize = -1.0;
constexpr double kSagOfSize = 0.01;
constexpr double kRepairOfSize = 0.1;
constexpr double kStepOfSize = 10.0;
}  // namespace

VyrQelTopologyMemory::VyrQelTopologyMemory() { VyrQelTraceServices::RegisterObject(kCensusRegister, this, kCensusName); }

VyrQelTopologyMemory::~VyrQelTopologyMemory()
{
  VyrQelTraceServices::RegisterObject(kCensusUnregister, this, kCensusName);
  if (_Topology)
  {
    _Topology->Remove();
    _Topology->Release();
    _Topology = nullptr;
  }
  _Support.reset();
}

HRESULT VyrQelTopologyMemory::Init()
{
  VyrBaseUnknown* object = new VyrObject("VyrQelTopologyObj");
  VyrIQelTopology* topology = nullptr;
  object->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology));
  object->Release();
  if (!topology)
    return E_FAIL;
  _Topology = topology;
  return S_OK;
}

HRESULT VyrQelTopologyMemory::SetSupport(VyrBody* body, VyrQelPath* path, int, VyrRawColl<VyrCell*>* const&)
{
  if (!body || !path || !_Topology)
    return E_INVALIDARG;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  _Support = std::make_unique<VyrQelTessSupport>();
  _Support->SetSupport(definition);
  definition->Release();

  VyrIQelParameterAccess* access = nullptr;
  _Topology->QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access));
  if (!access)
    return VYR_FAIL("the topology has no parameter access");
  double size = kUnknownSize;
  if (FAILED(access->GetParameter("GeometrySizeValue", size)))
    size = kUnknownSize;
  access->Release();
  // A negative sag and step would be raised only to the modeller's resolution, a tessellation that
  // does not end on a body of any size; a zero size takes the support's own bounds.
  if (size < 0.0)
    return VYR_FAIL("the topology has no geometry size to tessellate at");
  VYR_TRY(_Support->SetParameters(0.0, size * kSagOfSize, size * kRepairOfSize, 0, size * kStepOfSize,
                                  std::numbers::pi / 2.0));
  _Topology->Initialize(nullptr, _Support.get());
  return S_OK;
}

HRESULT VyrQelTopologyMemory::Build()
{
  if (!_Topology)
    return E_FAIL;
  VYR_TRY(_Topology->Load());
  VYR_TRY(_Topology->Build());
  VYR_TRY(_Topology->Simplify());
  return S_OK;
}
