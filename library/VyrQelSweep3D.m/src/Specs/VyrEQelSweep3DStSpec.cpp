/*
 * Registers the sweep spec as an extension of VyrQelBasicSweepStSpec, ties its two interfaces to
 * it, and reports construction and destruction to the trace services with codes 1 and 2.
 */
#include "VyrEQelSweep3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelSweep3DCapture.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSweep3DStSpec, VyrQelBasicSweepStSpec, "VyrQelSweep3DSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelSweep3DStSpec);
VYR_REGISTER_TIE(VyrIQelSweep3DCapture, VyrEQelSweep3DStSpec);

VyrEQelSweep3DStSpec::VyrEQelSweep3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DStSpec");
}

VyrEQelSweep3DStSpec::~VyrEQelSweep3DStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DStSpec");
}
