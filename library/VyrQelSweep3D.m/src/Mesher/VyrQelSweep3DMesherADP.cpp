/*
 * Announces the mesher to the trace services on construction and destruction, the latter before
 * Remove gives up what it holds.
 */
#include "VyrQelSweep3DMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_CLASS(VyrQelSweep3DMesherADP, VyrQelExtIRulesMesher);

VyrQelSweep3DMesherADP::VyrQelSweep3DMesherADP()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelSweep3DMesherADP");
}

VyrQelSweep3DMesherADP::~VyrQelSweep3DMesherADP()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelSweep3DMesherADP");
  Remove();
}
