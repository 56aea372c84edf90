// The representation manager of an object's mesh part, through the registered services.
#include "VyrQelRepManagerServices.h"

#include "VyrHandle.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrObject.h"

namespace
{
// The late type on which the library registers its representation-manager services.
constexpr const char* kServicesLateType = "VyrQelRepManagerServicesMemoryImpl";
}  // namespace

VyrBaseUnknown* VyrQelRepManagerServices::GetRepManagerFromFeature(VyrBaseUnknown* feature, const IID& iid)
{
  if (!feature)
    return nullptr;
  auto* host = new VyrObject(kServicesLateType);
  VyrBaseUnknown* manager = nullptr;
  if (const VyrHandle<VyrIQelRepManagerServices> services(host); services)
    manager = services->GetRepManager(feature, iid);
  host->Release();
  return manager;
}
