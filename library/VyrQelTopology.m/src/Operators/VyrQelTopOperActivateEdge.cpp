#include "VyrQelTopOperActivateEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperActivateEdge, VyrQelTopOperator, "VyrQelTopOperator032");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperActivateEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperActivateEdge::VyrQelTopOperActivateEdge() : VyrQelTopOperator(32)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperActivateEdge::SetEdge(VyrQelTopEdge*, int) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperActivateEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::Run() { return VYR_NOT_YET("topology operators"); }

bool VyrQelTopOperActivateEdge::IsTopologicallyActivable(VyrQelTopEdge*)
{
  VYR_NOT_YET("topology operators");
  return false;
}

short VyrQelTopOperActivateEdge::Cut(VyrQelTopManagerAlgorithms*, VyrQelTopDomainContour*, VyrQelTopVertex*,
                                     short, VyrQelTopEdgeUse*, VyrQelTopDomainContour*&, short)
{
  VYR_NOT_YET("topology operators");
  return short{};
}

HRESULT VyrQelTopOperActivateEdge::SplitContourInDomains(VyrQelTopDomainContour*, VyrQelTopEdgeUse*,
                                                         VyrQelTopEdgeUse*, VyrQelTopDomain*&,
                                                         VyrQelTopDomain*&)
{
  return VYR_NOT_YET("topology operators");
}

short VyrQelTopOperActivateEdge::CutUpdate(VyrQelTopManagerAlgorithms*, VyrQelTopDomain*, VyrQelTopDomain*,
                                           VyrQelTopDomain*)
{
  VYR_NOT_YET("topology operators");
  return short{};
}

HRESULT VyrQelTopOperActivateEdge::IsPointInside(const VyrQelTopEdgeUse*, double,
                                                 const VyrQel2DPointOnSupport*, const VyrQelTopEdgeUse*,
                                                 double, int&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperActivateEdge::GetLocalDomain(VyrQelTopEdge*, double, VyrQelTopVertex*,
                                                  const VyrQel2DPointOnSupport*, const VyrQelTopEdgeUse*,
                                                  double, VyrQelTopDomain*&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperActivateEdge::Activate() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateEdge::ComputeClosestPairs(VyrQelTopDomain*, VyrQelTopDomain*, VyrQelTopDomain*,
                                                       int, ClosestPairs&)
{
  return VYR_NOT_YET("topology operators");
}

VyrQelTopFace* VyrQelTopOperActivateEdge::GetReferenceFace(VyrQelTopDomainContour*, VyrQelTopDomain*,
                                                           VyrQelTopDomain*)
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}

HRESULT VyrQelTopOperActivateEdge::BuildSideSkins(VyrQelTopManagerAlgorithms*, VyrQelTopDomain*,
                                                  VyrQelMapPtrToPtr&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperActivateEdge::GetCandidateContours(VyrQelTopDomain*, VyrQelTopDomainContour*,
                                                        VyrQelMapPtrToPtr&, int&,
                                                        VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology operators");
}
