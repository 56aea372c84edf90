/*
 * Creates the sweep services object from its late type and returns it in a handle, or a null
 * handle when creation fails.
 */
#include "VyrQelTopSweepServicesAccess.h"

#include "VyrFillDictionary.h"
#include "VyrInstantiate.h"

VYR_DEFINE_INTERFACE(VyrIQelTopSweepServices, "{F8207A51-7009-4D2D-89C1-D6596D4308E5}");

VyrIQelTopSweepServices_var VyrQelTopSweepServicesAccess::Get()
{
  VyrIQelTopSweepServices* services = nullptr;
  if (FAILED(VyrInstantiate(kLateType, services)) || !services)
    return nullptr;
  VyrIQelTopSweepServices_var handle;
  handle.Attach(services);
  return handle;
}
