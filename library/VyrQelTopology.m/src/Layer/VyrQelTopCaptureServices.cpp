#include "VyrQelTopCaptureServices.h"

namespace
{
// Constant-initialised, so that a registration made while the capture loads is never overwritten.
constinit VyrQelTopCaptureServices* registeredServices = nullptr;
}  // namespace

VyrQelTopCaptureServices* VyrQelTopCaptureServices::Get() { return registeredServices; }

void VyrQelTopCaptureServices::Register(VyrQelTopCaptureServices* services) { registeredServices = services; }
