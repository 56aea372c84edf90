// The advanced half-bead specification: the advanced bead one under its own kind name, which the
// traces and the bead computation read.
#include "VyrEQelStHalfBeadAdvSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelStHalfBeadAdvSpec, VyrEQelStBeadAdvSpec, VyrEQelStHalfBeadAdvSpec::kLateType,
                     VyrEQelStHalfBeadAdvSpec::kObjLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStHalfBeadAdvSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStHalfBeadAdvSpec";
}  // namespace

VyrEQelStHalfBeadAdvSpec::VyrEQelStHalfBeadAdvSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  _KindName = VyrString(kHalfBeadKind);
}

VyrEQelStHalfBeadAdvSpec::~VyrEQelStHalfBeadAdvSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStHalfBeadAdvSpec::DumpStatistics()
{
  return VyrEQelStBeadAdvSpec::DumpStatistics();
}
