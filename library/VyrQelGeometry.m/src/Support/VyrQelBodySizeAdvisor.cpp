#include "VyrQelBodySizeAdvisor.h"

namespace
{
// A function-local static, so that an advisor registered while the library loads finds it made.
const VyrQelBodySizeAdvisor*& Registered()
{
  static const VyrQelBodySizeAdvisor* advisor = nullptr;
  return advisor;
}
}  // namespace

const VyrQelBodySizeAdvisor* VyrQelBodySizeAdvisor::Get() { return Registered(); }

void VyrQelBodySizeAdvisor::Register(const VyrQelBodySizeAdvisor* advisor) { Registered() = advisor; }
