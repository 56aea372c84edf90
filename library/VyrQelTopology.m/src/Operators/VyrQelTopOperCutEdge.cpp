#include "VyrQelTopOperCutEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCutEdge, VyrQelTopOperator, "VyrQelTopOperator060");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCutEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCutEdge::VyrQelTopOperCutEdge() : VyrQelTopOperator(60)
{
  SetRecordVersions(2, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCutEdge::SetOperands(VyrQelTopEdge*, double, int) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCutEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCutEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCutEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCutEdge::Run() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCutEdge::CutEdge(VyrQelTopEdge*, double, int, bool, bool, VyrQelTopEdge*&,
                                      VyrQelTopEdge*&, VyrQelTopVertex*&, std::uint32_t&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCutEdge::PrepareCutEdge(VyrQelTopEdge*, double, int, bool, bool, VyrQelTopEdge*&, short&,
                                             VyrQelTopEdge*&, short&, VyrQelTopVertex*&, std::uint32_t&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCutEdge::UpdateContourOnCutOrVertexActivation(VyrQelTopManagerAlgorithms*,
                                                                   VyrQelTopEdge*, int, VyrQelTopEdge*, short,
                                                                   VyrQelTopEdge*, short, VyrQelTopVertex*,
                                                                   VyrQelTopEdge*, VyrQelTopDomainContour*,
                                                                   std::uint32_t)
{
  return VYR_NOT_YET("topology operators");
}
