#include "VyrQelTopOperInactivateVertex.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateVertex, VyrQelTopOperator, "VyrQelTopOperator031");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateVertex);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperInactivateVertex::VyrQelTopOperInactivateVertex() : VyrQelTopOperator(31)
{
  _Domains = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(2, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperInactivateVertex::~VyrQelTopOperInactivateVertex() = default;

void VyrQelTopOperInactivateVertex::SetOperands(VyrQelTopVertex*, int) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperInactivateVertex::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateVertex::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateVertex::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateVertex::Run() { return VYR_NOT_YET("topology operators"); }

int VyrQelTopOperInactivateVertex::GetActiveEdges(VyrQelTopVertex*, VyrQelTopEdge*&, VyrQelTopEdge*&)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

bool VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(VyrQelTopVertex*, int, int)
{
  VYR_NOT_YET("topology operators");
  return false;
}

int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex*, double, double)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex*, VyrQelTopEdge*,
                                                              VyrQelTopEdge*, double, double)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

short VyrQelTopOperInactivateVertex::IsTangentAlongContour(VyrQelTopVertex*, double, double)
{
  VYR_NOT_YET("topology operators");
  return short{};
}

int VyrQelTopOperInactivateVertex::GetMappedCornerIndex(VyrQelTopVertex*, VyrIQelStSpec*, VyrIQelStPartition*)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

HRESULT VyrQelTopOperInactivateVertex::Inactivate(VyrQelTopVertex*, VyrQelTopEdgeWire*&)
{
  return VYR_NOT_YET("topology operators");
}
