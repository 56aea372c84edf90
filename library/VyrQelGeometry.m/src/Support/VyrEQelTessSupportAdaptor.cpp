// The common body of the tessellated-support extensions: the support they own, the sag version, and
// the reading of the parameters that the kinds of topology derive their tessellation from.
#include "VyrEQelTessSupportAdaptor.h"

#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelBodySizeAdvisor.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <new>

VYR_DEFINE_CLASS(VyrEQelTessSupportAdaptor, VyrIQelTessSupport);

VyrEQelTessSupportAdaptor::VyrEQelTessSupportAdaptor()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessSupportAdaptor");
}

VyrEQelTessSupportAdaptor::~VyrEQelTessSupportAdaptor()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessSupportAdaptor");
  delete _support;
  _support = nullptr;
  _sagVersion = -1;
}

HRESULT VyrEQelTessSupportAdaptor::CreateSupport(VyrQelSupportDefinition* definition)
{
  if (_support || !definition)
    return E_FAIL;
  _support = new (std::nothrow) VyrQelTessSupport();
  if (!_support)
    return E_OUTOFMEMORY;
  return _support->SetSupport(definition);
}

void VyrEQelTessSupportAdaptor::ResetSagVersion()
{
  _sagVersion = -1;
}

void VyrEQelTessSupportAdaptor::RemoveSupport()
{
  delete _support;
  _support = nullptr;
  _sagVersion = -1;
}

int VyrEQelTessSupportAdaptor::GetSagVersion()
{
  return _sagVersion;
}

std::uint32_t VyrEQelTessSupportAdaptor::GetSagStamp(VyrBaseUnknown*, int)
{
  return 0xFFFFFFFFu;
}

VyrQelTessSupport* VyrEQelTessSupportAdaptor::GetSupport()
{
  return _support;
}

HRESULT VyrEQelTessSupportAdaptor::StartParameters(int& version, int highest, int defaultVersion)
{
  if (!_support || _sagVersion != -1 || static_cast<unsigned int>(version) > static_cast<unsigned int>(highest))
    return E_FAIL;
  if (version == 0)
    version = defaultVersion;
  return S_OK;
}

VyrHandle<VyrIQelParameterAccess> VyrEQelTessSupportAdaptor::MesherParameters(VyrBaseUnknown* mesher)
{
  return mesher ? VyrHandle<VyrIQelParameterAccess>(mesher) : VyrHandle<VyrIQelParameterAccess>();
}

VyrHandle<VyrIQelParameterAccess> VyrEQelTessSupportAdaptor::TopologyParameters() const
{
  VyrBaseUnknown* topology = GetExtendedObject();
  return topology ? VyrHandle<VyrIQelParameterAccess>(topology) : VyrHandle<VyrIQelParameterAccess>();
}

double VyrEQelTessSupportAdaptor::ReadDouble(VyrIQelParameterAccess* access, const char* name)
{
  double value = 0.0;
  if (access)
    access->GetParameter(name, value);
  return value;
}

int VyrEQelTessSupportAdaptor::ReadInt(VyrIQelParameterAccess* access, const char* name)
{
  int value = 0;
  if (access)
    access->GetParameter(name, value);
  return value;
}

bool VyrEQelTessSupportAdaptor::ReadSwitch(VyrIQelParameterAccess* access, const char* name)
{
  unsigned char value = 0;
  if (access)
    access->GetParameter(name, value);
  return value != 0;
}

std::uint32_t VyrEQelTessSupportAdaptor::ReadStamp(VyrIQelParameterAccess* access, const char* name)
{
  unsigned int stamp = 0;
  if (access)
    access->GetParameterStamp(name, stamp);
  return stamp;
}

bool VyrEQelTessSupportAdaptor::IsSagDriven(VyrBaseUnknown* mesher)
{
  VyrHandle<VyrIQelParameterAccess> access = MesherParameters(mesher);
  if (!access)
    return false;
  if (ReadInt(access, "ElementShape") != 1)
    return false;
  if (ReadSwitch(access, "AbsoluteSag") || ReadSwitch(access, "ProportionalSag"))
    return true;
  VyrHandle<VyrIQelLocalSpecificationAccess> specifications(mesher);
  if (!specifications)
    return false;
  VyrListValVyrBaseUnknown_var localSizes;
  return SUCCEEDED(specifications->GetSpecifications("VyrQelLocalSpecLocalSize", localSizes)) &&
         localSizes.Size() > 0;
}

double VyrEQelTessSupportAdaptor::CapStep(double step) const
{
  VyrQelSupportDefinition* definition = _support ? _support->GetSupportDefinition() : nullptr;
  if (!definition)
    return step;
  const VyrQelBodySizeAdvisor* advisor = VyrQelBodySizeAdvisor::Get();
  double recommended = 0.0;
  if (advisor && SUCCEEDED(advisor->GetRecommendedSize(definition->GetBody(), recommended)))
    return std::min(recommended, step);
  return step;
}
