// The topology's use of the rules of its mesh part's rule set: runs the feature recognition rules
// of one kind (3D holes, beads, darts, fillet ribs, flange holes) for a phase, running a default
// recognition rule once when the set has none of that kind but has rules for that kind of
// feature; turns recognised features into topological objects; reads single values of
// specification rules.
//
// Static services. The Execute services run the rules in list order and leave them in rules;
// failures counts the rules whose Execute failed, which is no failure of the service (S_OK). E_FAIL
// without topology, rule set or the default rule. Values not found are -1.0.
#pragma once

#include "VyrQelList.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrResult.h"

class VyrIQelRule;
class VyrIQelTopology;
class VyrQelListOfTopologicalObject;
class VyrQelRulesSet;
class VyrQelTopManagerAlgorithms;

class VyrQelTopRulesServices
{
public:
  static HRESULT Execute3DHoleRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                    VyrQelList<VyrIQelRule>& rules, int& failures);
  static HRESULT ExecuteBeadRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                  VyrQelList<VyrIQelRule>& rules, int& failures);
  static HRESULT ExecuteDartRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                  VyrQelList<VyrIQelRule>& rules, int& failures);
  static HRESULT ExecuteFilletRibRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                       VyrQelList<VyrIQelRule>& rules, int& failures);
  static HRESULT ExecuteFlangeHoleRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                        VyrQelList<VyrIQelRule>& rules, int& failures);

  // The flange-hole rules of the set and the free boundary edges of the flange-hole features.
  static HRESULT GetArrayOfFlangeHole(VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rulesSet,
                                      VyrQelList<VyrIQelRule>& rules,
                                      VyrQelListOfTopologicalObject& freeEdges);
  static HRESULT GetDomainsFromFilletRibs(VyrQelTopManagerAlgorithms* algorithms,
                                          VyrQelListOfTopologicalObject& domains);

  // Values of the nodal deviation rule ("MaxDeviationFromBoundary", "MaxDeviationFromSurface",
  // "MaxDeviationFromConstraint").
  static HRESULT GetMaxDeviationFromBoundaryValue(VyrIQelTopology* topology, double& value);
  static HRESULT GetMaxDeviationFromSurfaceValue(VyrIQelTopology* topology, double& value);
  static HRESULT GetMaxNodeDisplacementValue(VyrIQelTopology* topology, double& value);
  // The largest upper bound of the mesh-around-hole rules.
  static HRESULT GetMaxMeshAroundHoleValue(VyrIQelTopology* topology, double& value, unsigned char& found);
  // 1 when value lies strictly inside the range of one of the rules' selections.
  static unsigned char IsInFlangeHoleScope(VyrQelList<VyrIQelRule>& rules, double value);
};
