#include "VyrQelTopOperCreateEdgeBetween.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeBetween, VyrQelTopOperCreateEdge, "VyrQelTopOperator061");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeBetween);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateEdgeBetween::VyrQelTopOperCreateEdgeBetween() : VyrQelTopOperCreateEdge(61)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateEdgeBetween::SetOperands(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                                 VyrQelTopDomain*,
                                                 VyrQelTopologicalObject* const /*objects*/[], int,
                                                 const int /*integers*/[], const double /*reals*/[], int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateEdgeBetween::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateEdgeBetween::UnStream() { return VYR_NOT_YET("topology operators"); }

VyrQelTessCurve* VyrQelTopOperCreateEdgeBetween::GetRelimCurve()
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}
