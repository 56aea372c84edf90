#include "VyrQelTopOperCreateEdgeCoor.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeCoor, VyrQelTopOperCreateEdge, "VyrQelTopOperator062");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeCoor);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateEdgeCoor::VyrQelTopOperCreateEdgeCoor() : VyrQelTopOperCreateEdge(62)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateEdgeCoor::SetOperands(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                              VyrQelTopVertex*, VyrQelTopVertex*, const VyrRawColldouble&,
                                              int)
{
  VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateEdgeCoor::InternalCheck() { return VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCreateEdgeCoor::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateEdgeCoor::UnStream() { return VYR_NOT_YET("topology operators"); }

VyrQelTessCurve* VyrQelTopOperCreateEdgeCoor::GetRelimCurve()
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}
