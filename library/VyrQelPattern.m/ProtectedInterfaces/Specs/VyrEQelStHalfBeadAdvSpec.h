// The advanced half-bead specification: the advanced bead one with the kind name "HalfBead".
//
// Late types "VyrQelStudioHalfBeadAdvSpec", "VyrQelStudioHalfBeadAdvSpecObj".
#pragma once

#include "VyrEQelStBeadAdvSpec.h"

class VyrEQelStHalfBeadAdvSpec : public VyrEQelStBeadAdvSpec
{
  VYR_DECLARE_CLASS(VyrEQelStHalfBeadAdvSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStudioHalfBeadAdvSpec";
  static constexpr const char kObjLateType[] = "VyrQelStudioHalfBeadAdvSpecObj";

  VyrEQelStHalfBeadAdvSpec();
  ~VyrEQelStHalfBeadAdvSpec() override;

  HRESULT DumpStatistics() override;  // the bead one's
};
