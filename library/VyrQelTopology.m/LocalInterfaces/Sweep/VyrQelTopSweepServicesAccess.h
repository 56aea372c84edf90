// Reaches the sweep mesher's services from the topology, through the late type that the sweep
// module registers, so that the topology includes nothing of the module above it.
#pragma once

#include "VyrIQelTopSweepServices.h"

class VyrQelTopSweepServicesAccess
{
public:
  // The late type of the services.
  static constexpr const char* kLateType = "VyrQelTopSweepServices";

  // A new services object, or null when the sweep module is not there.
  static VyrIQelTopSweepServices_var Get();
};
