/*
 * Ties the mesher class to its base and reports each object to the trace services on construction
 * and destruction, where Remove follows the report.
 */
#include "VyrQelPartitionHexMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_CLASS(VyrQelPartitionHexMesherADP, VyrQelExtIRulesMesher);

VyrQelPartitionHexMesherADP::VyrQelPartitionHexMesherADP()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelPartitionHexMesherADP");
}

VyrQelPartitionHexMesherADP::~VyrQelPartitionHexMesherADP()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelPartitionHexMesherADP");
  Remove();
}

