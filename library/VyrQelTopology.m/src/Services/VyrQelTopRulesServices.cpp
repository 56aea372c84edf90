#include "VyrQelTopRulesServices.h"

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

HRESULT VyrQelTopRulesServices::Execute3DHoleRules(VyrIQelTopology*, VyrQelRuleProcessPhase,
                                                   VyrQelList<VyrIQelRule>&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::ExecuteBeadRules(VyrIQelTopology*, VyrQelRuleProcessPhase,
                                                 VyrQelList<VyrIQelRule>&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::ExecuteDartRules(VyrIQelTopology*, VyrQelRuleProcessPhase,
                                                 VyrQelList<VyrIQelRule>&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::ExecuteFilletRibRules(VyrIQelTopology*, VyrQelRuleProcessPhase,
                                                      VyrQelList<VyrIQelRule>&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::ExecuteFlangeHoleRules(VyrIQelTopology*, VyrQelRuleProcessPhase,
                                                       VyrQelList<VyrIQelRule>&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::GetArrayOfFlangeHole(VyrQelTopManagerAlgorithms*, VyrQelRulesSet*,
                                                     VyrQelList<VyrIQelRule>&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::GetDomainsFromFilletRibs(VyrQelTopManagerAlgorithms*,
                                                         VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::GetMaxDeviationFromBoundaryValue(VyrIQelTopology*, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::GetMaxDeviationFromSurfaceValue(VyrIQelTopology*, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::GetMaxNodeDisplacementValue(VyrIQelTopology*, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopRulesServices::GetMaxMeshAroundHoleValue(VyrIQelTopology*, double&, unsigned char&)
{
  return VYR_NOT_YET("topology services");
}

unsigned char VyrQelTopRulesServices::IsInFlangeHoleScope(VyrQelList<VyrIQelRule>&, double)
{
  VYR_NOT_YET("topology services");
  return 0;
}
