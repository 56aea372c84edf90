/*
 * Ties the spec to its basic sweep base and its VyrIQelStSpec interface, and reports each instance
 * to the trace services, code 1 on construction, 2 on destruction.
 */
#include "VyrEQelGenSweepStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelGenSweepStSpec, VyrQelBasicSweepStSpec, "VyrQelGenSweepSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelGenSweepStSpec);

VyrEQelGenSweepStSpec::VyrEQelGenSweepStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelGenSweepStSpec");
}

VyrEQelGenSweepStSpec::~VyrEQelGenSweepStSpec()
{
  _VolumeTable.Reset();
  _VolumePartition = nullptr;
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelGenSweepStSpec");
}
