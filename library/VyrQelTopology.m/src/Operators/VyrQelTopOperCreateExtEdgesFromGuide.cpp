#include "VyrQelTopOperCreateExtEdgesFromGuide.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExtEdgesFromGuide, VyrQelTopOperCreateExtEdgesFromVyrEdge,
                     "VyrQelTopOperator066");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExtEdgesFromGuide);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateExtEdgesFromGuide::VyrQelTopOperCreateExtEdgesFromGuide()
    : VyrQelTopOperCreateExtEdgesFromVyrEdge(66)
{
  SetRecordVersions(11, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateExtEdgesFromGuide::~VyrQelTopOperCreateExtEdgesFromGuide() = default;

void VyrQelTopOperCreateExtEdgesFromGuide::SetInputs(VyrEdge*, VyrQelPath*, double, int, std::uint32_t, int,
                                                     const VyrQelTopConstructData&, const VyrQelTopWireData&)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateExtEdgesFromGuide::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::Run() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::PrepareGuide(VyrQelTopOperCreateExtEdgesFromGuide*)
{
  return VYR_NOT_YET("topology operators");
}

VyrQelTessCurve* VyrQelTopOperCreateExtEdgesFromGuide::TessellateVyrEdge(VyrEdge*, VyrQelPath*, double)
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildChainCurve(int, VyrEdge**, VyrQelPath**, const int*,
                                                              double, VyrQelTessCurve*&, VyrQelTessCurve**&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeGuideRange(VyrEdge*, int, VyrEdge**, const int*,
                                                                VyrQelPath**, VyrQelTessCurve*,
                                                                VyrQelTessCurve*, double&, double&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::CollectSupportBoundaries(VyrQelTopManager*, VyrBody*,
                                                                       VyrQelPath*, const VyrMathBox&,
                                                                       VyrListPtrVyrCell&, int&,
                                                                       VyrRawCollint&, VyrRawCollint&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ChainBoundaryEdges(VyrQelTopManager*, VyrListPtrVyrCell&, int&,
                                                                 VyrRawCollint&, VyrRawCollint&)
{
  return VYR_NOT_YET("topology operators");
}

int VyrQelTopOperCreateExtEdgesFromGuide::IsInProximity(VyrQelTessCurve*, VyrQelTessCurve*, double, double,
                                                        double, VyrQelTessCurve*&, double&)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

VyrQelTessSupport* VyrQelTopOperCreateExtEdgesFromGuide::CreateTemporarySupport(VyrQelPath*, double)
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildExternalCurves(VyrQelTopManager*, VyrQelTessCurve*, double,
                                                                  double, VyrEdge*, int, VyrEdge**,
                                                                  const int*, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeBoundaryOffsetCurve(VyrQelTessSupport*, VyrQelTessCurve*,
                                                                         VyrQelTessSupport*, VyrQelTessCurve*,
                                                                         int, const int /*options*/[], int,
                                                                         double, VyrQelTessCurve*&,
                                                                         VyrQelTessCurve*&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetStatistics(VyrQelTessSupport*, VyrQelTessCurve*,
                                                                      VyrQelTessSupport*, VyrQelTessCurve*,
                                                                      double&, double&, double&, double&,
                                                                      double&, double&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildOffsetCurves(VyrQelTopManager*, VyrQelTessSupport*,
                                                                VyrQelTessCurve*, VyrQelTessSupport*,
                                                                VyrQelTessCurve*, VyrQelTessCurve*, double,
                                                                const int /*options*/[], double,
                                                                VyrQelTessCurve* /*offsets*/[], int&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetSideFromCurves(VyrQelTopManager*,
                                                                          VyrQelTessSupport*,
                                                                          VyrQelTessCurve*, VyrQelTessCurve*,
                                                                          VyrQelTessCurve*, double, int&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetSideFromSupport(VyrQelTessSupport*,
                                                                           VyrQelTessCurve*,
                                                                           VyrQelTessSupport*,
                                                                           VyrQelTessCurve*, double, int&)
{
  return VYR_NOT_YET("topology operators");
}

VyrQelTessCurve* VyrQelTopOperCreateExtEdgesFromGuide::ExtractGuidePortion(VyrEdge*, double, double, int,
                                                                           VyrEdge**, const int*,
                                                                           VyrQelTessCurve*)
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}

void VyrQelTopOperCreateExtEdgesFromGuide::ClearSupports() { VYR_NOT_YET("topology operators"); }
