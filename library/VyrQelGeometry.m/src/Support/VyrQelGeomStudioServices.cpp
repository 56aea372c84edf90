#include "VyrQelGeomStudioServices.h"

namespace
{
// Constant-initialised, so that a registration made while the studio loads is never overwritten.
constinit const VyrQelGeomStudioServices* registeredServices = nullptr;
}  // namespace

const VyrQelGeomStudioServices* VyrQelGeomStudioServices::Get() { return registeredServices; }

void VyrQelGeomStudioServices::Register(const VyrQelGeomStudioServices* services)
{
  registeredServices = services;
}
