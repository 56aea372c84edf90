#include "VyrQelTopStudioServices.h"

namespace
{
// Constant-initialised, so that a registration made while the studio loads is never overwritten.
constinit VyrQelTopStudioServices* registeredServices = nullptr;
}  // namespace

VyrQelTopStudioServices* VyrQelTopStudioServices::Get() { return registeredServices; }

void VyrQelTopStudioServices::Register(VyrQelTopStudioServices* services) { registeredServices = services; }
