#include "VyrQelTopFilletGrouping.h"

HRESULT VyrQelTopFilletGrouping::Initialize(VyrQelTopManagerAlgorithms* algorithms)
{
  _Algorithms = algorithms;
  return S_OK;
}

HRESULT VyrQelTopFilletGrouping::SetObjects(const VyrQelListOfTopologicalObject&,
                                            const VyrQelListOfTopologicalObject&,
                                            const VyrQelListOfTopologicalObject&,
                                            const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("fillet grouping");
}

HRESULT VyrQelTopFilletGrouping::Execute() { return VYR_NOT_YET("fillet grouping"); }

HRESULT VyrQelTopFilletGrouping::SetDomains(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("fillet grouping");
}

HRESULT VyrQelTopFilletGrouping::ComputeDomainsData(int) { return VYR_NOT_YET("fillet grouping"); }

HRESULT VyrQelTopFilletGrouping::Create1DSubGeometries() { return VYR_NOT_YET("fillet sub-geometries"); }

HRESULT VyrQelTopFilletGrouping::SearchFilletsInRules(VyrQelTopManagerAlgorithms*, const VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("fillets in the ranges of the fillet rules");
}
