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
