#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExtEdgesFromVyrEdge, VyrQelTopOperator, "VyrQelTopOperator065");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExtEdgesFromVyrEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateExtEdgesFromVyrEdge::VyrQelTopOperCreateExtEdgesFromVyrEdge() : VyrQelTopOperator(65)
{
  _CreatedEdges = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(11, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateExtEdgesFromVyrEdge::VyrQelTopOperCreateExtEdgesFromVyrEdge(std::uint32_t operatorNumber)
    : VyrQelTopOperator(operatorNumber)
{
  _CreatedEdges = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(11, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateExtEdgesFromVyrEdge::~VyrQelTopOperCreateExtEdgesFromVyrEdge() = default;

void VyrQelTopOperCreateExtEdgesFromVyrEdge::SetOperands(VyrEdge*, VyrQelPath*, VyrQelArrayOfPtr*, double,
                                                         int, std::uint32_t, unsigned char, int,
                                                         const VyrQelTopConstructData&,
                                                         const VyrQelTopWireData&)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateExtEdgesFromVyrEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::Run() { return VYR_NOT_YET("topology operators"); }

VyrQelTopProjectCurve* VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(VyrQelTopManager*, VyrEdge*,
                                                                               VyrQelPath*)
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}

HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::CreateExternalEdges(VyrQelTopManager*, VyrQelArrayOfPtr*, int,
                                                                    double, VyrEdge*, VyrQelPath*, int, bool,
                                                                    int, VyrQelTopProjectCurve*&, int&,
                                                                    VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::LocateExtremities(VyrEdge*, VyrVertex*, VyrVertex*,
                                                                  VyrQelPath*, VyrQelTopManager*, bool,
                                                                  VyrQelTessCurve*, VyrQelTessCurve*, double,
                                                                  int, VyrQelTopVertexExternal*&,
                                                                  VyrQelTopVertexExternal*&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::UpdateTessCurve(VyrQelTopVertex*, VyrQelTopVertex*, double,
                                                                VyrQelTessCurve*, int, int&)
{
  return VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateExtEdgesFromVyrEdge::ClearInputs() { VYR_NOT_YET("topology operators"); }
