#include "VyrQelTopLayerServices.h"

namespace
{
// Constant-initialised, so that a registration made while the topology loads is never overwritten.
constinit VyrQelTopLayerServices* registeredServices = nullptr;
}  // namespace

VyrQelTopLayerServices* VyrQelTopLayerServices::Get() { return registeredServices; }

void VyrQelTopLayerServices::Register(VyrQelTopLayerServices* services) { registeredServices = services; }
