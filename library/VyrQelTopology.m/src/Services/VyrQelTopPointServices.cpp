#include "VyrQelTopPointServices.h"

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

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

HRESULT VyrQelTopPointServices::Init(VyrQelTopPoint*) { return VYR_NOT_YET("topology services"); }

HRESULT VyrQelTopPointServices::InitComp(VyrQelTopComp*) { return VYR_NOT_YET("topology services"); }

HRESULT VyrQelTopPointServices::InitEdge(VyrQelThinAreaEdge*) { return VYR_NOT_YET("topology services"); }

HRESULT VyrQelTopPointServices::InitThinArea(VyrQelThinArea*) { return VYR_NOT_YET("topology services"); }

HRESULT VyrQelTopPointServices::CheckComp(const VyrQelTopComp*, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::AreInSameComp(const VyrQelTopPoint*, const VyrQelTopPoint*,
                                              const VyrQelTopPoint*, const VyrQelTopPoint*, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SetPositions(VyrListPtrVyrQelTopPoint&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::ChainPointsInContour(VyrQelTopComp*&, VyrListPtrVyrQelTopPoint&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::CreateAndChainEdges(VyrQelTopComp*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::FilterPoints(VyrListPtrVyrQelTopPoint&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::GetContourDiscretization(const VyrQelTopDomainContour*, int, int&, double*&,
                                                         VyrQelTopComp*&, VyrListPtrVyrQelTopPoint&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::InsertPoint(VyrQelTopPoint*, VyrQelThinAreaEdge*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::InsertEdge(VyrQelTopPoint*, VyrQelThinAreaEdge*, VyrQelThinAreaEdge*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::ComputeWidths2(const VyrQelTopDomain*, int&, int&, double*&, double*&,
                                               VyrQelTopComp**&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::Widths2(int, const double*, VyrQelTopComp**, int, VyrQelTessSupport*,
                                        double*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::CreateProjPoint2(VyrQelTessSupport*, VyrQelTopPoint*, VyrQelThinAreaEdge*,
                                                 double, const double /*projection*/[], VyrQelTopPoint*&,
                                                 VyrQelTopComp*&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SuppressUselessPoints(VyrQelTopManager*, VyrQelTopComp**, int)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::ReorderPointsInComp(VyrQelTopManager*, VyrQelTopComp**, int)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SetTags2(VyrQelTopManager*, VyrQelTopComp**, int, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::BuildThinArea(VyrQelTopComp**, int, int, VyrQelThinArea**&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::RedefineThinArea(int, VyrQelThinArea**)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::FilterThinArea(VyrQelThinArea*, double, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::TestQuadrilateral(const VyrQelTopPoint*, const VyrQelTopPoint*,
                                                  const VyrQelTopPoint*, const VyrQelTopPoint*, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SearchQuadrilateral(VyrQelTopManager*, VyrQelThinArea*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SearchExtremity(VyrQelTopManager*, VyrQelTopPoint*, VyrQelTopPoint*,
                                                VyrQelTopPoint*, VyrQelTopPoint*, VyrQelTopPoint*&,
                                                VyrQelTopPoint*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SearchExtremityByIteration(VyrQelTopManager*, VyrQelTopPoint*,
                                                           VyrQelTopPoint*, VyrQelTopPoint*, VyrQelTopPoint*,
                                                           double /*p*/[], double /*q*/[], int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SetExactExtremity(VyrQelTopManager*, VyrQelThinArea*)
{
  return VYR_NOT_YET("topology services");
}
