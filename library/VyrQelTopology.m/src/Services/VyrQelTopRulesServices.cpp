// The topology's use of the rule set of its mesh part: runs of the feature recognition rules,
// features turned into topological objects, and single values read from specification rules.

#include "VyrQelTopRulesServices.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopologicalObject.h"
#include "VyrRawCollint.h"
#include "VyrTyped.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace
{
// Selects rules from a topology's rule set, either to run them or to read values from them. A
// recognition run executes the active rules of one feature kind and falls back on a default rule
// when other rules need such features but none recognises them. Recognised features are then
// traced through their support tags to free edges or domains of the topology. The remaining
// queries reduce rule parameters and selection ranges to a single number or a yes or no. The rule
// lists and counters passed in are reset by the recognition runs before they are filled.
constexpr const char* kTopologyComponent = "Topology";
constexpr const char* kFlangeHoleMeshRule = "VyrQelStMeshFlangeHoleRule";
constexpr const char* kNodalDeviationRule = "VyrQelStNodalDeviationRule";
constexpr const char* kMeshAroundHoleRule = "VyrQelStMeshAroundHoleRule";
// Stands for a missing upper bound, both in the value returned and in comparisons.
constexpr double kUnbounded = std::numeric_limits<double>::max();

// One kind of recognition: the rule types that recognise it, the shapes of the features that other
// rules work on, and the rule that recognises them when the set has none.
struct RecognitionKind
{
  // An initializer_list only views its array. The arrays live as long as the constants below
  // because those are brace-initialised in place at namespace scope; a kind built inside a
  // function would lose its arrays when that function returns.
  std::initializer_list<const char*> Types;
  std::initializer_list<int> Shapes;
  const char* DefaultType;
};

const RecognitionKind k3DHoles{{"VyrQelTopRuleRecognize3DHole", "VyrQelTopRuleRecognize3DHole_Volatile"},
                               {VyrQelShape3DHole},
                               "VyrQelTopRuleRecognize3DHole_Volatile"};
const RecognitionKind kBeads{{"VyrQelTopRuleRecognizeBead", "VyrQelTopRuleRecognizeBead_Default"},
                             {VyrQelShapeBead, VyrQelShapeHalfBead},
                             "VyrQelTopRuleRecognizeBead_Default"};
const RecognitionKind kDarts{{"VyrQelTopRuleRecognizeDart"}, {VyrQelShapeDart}, "VyrQelTopRuleRecognizeDart"};
const RecognitionKind kFilletRibs{
    {"VyrQelTopRuleRecognizeFilletRib"}, {VyrQelShapeFilletRib}, "VyrQelTopRuleRecognizeFilletRib"};
const RecognitionKind kFlangeHoles{
    {"VyrQelTopRuleRecognizeFlangeHole"}, {VyrQelShapeFlangeHole}, "VyrQelTopRuleRecognizeFlangeHole"};

// A filter on active rules of a late type, the family left open.
VyrQelRuleFilter ActiveRulesOfType(const char* lateType)
{
  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Type = lateType;
  filter.Active = 1;
  return filter;
}

// When rules of the set work on features of the kind but none recognises them, the default
// recognition runs once so that the features exist for them.
HRESULT RunDefaultRecognition(VyrIQelTopology* topology, VyrQelRulesSet* rulesSet, const RecognitionKind& kind,
                              VyrQelRuleProcessPhase phase, VyrQelList<VyrIQelRule>& rules)
{
  // This filter sets no component, unlike the one in RunRecognition, so a rule that works on the
  // shape counts whatever component it belongs to.
  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Active = 1;
  for (const int shape : kind.Shapes)
  {
    filter.Shape = shape;
    rulesSet->GetRules(rules, filter);
  }
  // No active rule needs such features, so the cost of a recognition is spared and the run
  // succeeds with an empty list.
  if (rules.Size() == 0)
    return S_OK;

  VyrIQelRule* recognition = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(kind.DefaultType, recognition)) || !recognition)
    return E_FAIL;
  recognition->SetActivity(1);
  recognition->Execute(topology, phase);  // its own failure is no failure of the run
  // The rule was created for this one run and is not handed to the caller, so its reference is
  // given back here.
  recognition->Release();
  // The list held the rules that use the features, not rules that recognise them; it is emptied so
  // that the caller does not take them for recognition rules.
  rules.RemoveAll();
  return S_OK;
}

// Fills `rules` with the active recognition rules of the kind and executes them. A failing rule is
// only counted, so S_OK can come with failures above 0: three rules of which one fails give S_OK
// and 1. After a default run the list is empty and the count is 0.
HRESULT RunRecognition(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase, VyrQelList<VyrIQelRule>& rules,
                       int& failures, const RecognitionKind& kind)
{
  failures = 0;
  rules.RemoveAll();
  VyrQelRulesSet* rulesSet = topology ? topology->GetRulesSet() : nullptr;
  if (!rulesSet)
    return E_FAIL;

  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Component = kTopologyComponent;
  filter.Active = 1;
  for (const char* type : kind.Types)
  {
    // The same filter and list serve every type of the kind, so the default run is considered only
    // after all the types have been asked for.
    filter.Type = type;
    rulesSet->GetRules(rules, filter);
  }
  if (rules.Size() == 0)
    return RunDefaultRecognition(topology, rulesSet, kind, phase, rules);

  for (VyrIQelRule* rule : rules)
  {
    if (!rule)
      break;
    if (FAILED(rule->Execute(topology, phase)))
      ++failures;
  }
  return S_OK;
}

// The value of a nodal deviation parameter, -1.0 when the rule does not switch it on.
HRESULT ReadNodalDeviation(VyrIQelTopology* topology, const char* name, double& value)
{
  // The -1.0 is set before any check, so it also remains when the topology is null or has no rule
  // set; the latter still returns S_OK.
  value = -1.0;
  if (!topology)
    return E_INVALIDARG;
  VyrQelRulesSet* rulesSet = topology->GetRulesSet();
  if (!rulesSet)
    return S_OK;
  VyrQelList<VyrIQelRule> rules;
  rulesSet->GetRules(rules, ActiveRulesOfType(kNodalDeviationRule));
  // Only the first active rule is consulted; further rules of the type have no influence.
  if (VyrIQelRule* rule = rules[0])
  {
    double deviation = -1.0;
    unsigned char used = 0;
    // The parameter is read twice under one name, first as a switch and then as a number, the type
    // of the pointer telling which. The number is read only when the switch is on.
    if (SUCCEEDED(rule->GetParameter(name, 1, &used)) && used)
      rule->GetParameter(name, 1, &deviation);
    value = deviation;
  }
  return S_OK;
}

// The range of parameter 0 of a rule's selection; false when the rule has no readable one.
bool ReadFirstRange(VyrIQelRule* rule, unsigned char flags[2], double range[2])
{
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(rule->GetSelection(selection)) || !selection)
    return false;
  // The two flags tell whether the lower and the upper bound are set; callers must look at them
  // before using the matching entry of the range.
  return SUCCEEDED(selection->GetParameterRange(0, flags, range));
}

// The faces that a flange-hole feature rests on: the faces named by its tags, or all the faces of
// the first domain named, which ends the scan.
void CollectFeatureFaces(VyrQelTopManager* manager, const VyrRawCollint& tags, VyrQelTopSkin& skin)
{
  VyrQelListOfTopologicalObject& faces = skin.GetFaceList();
  // The tags are counted from 1, unlike the rule lists, whose first entry is 0.
  for (int i = 1; i <= tags.Size(); ++i)
  {
    if (tags[i] == 0)
      continue;
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[i]));
    if (!object)
      continue;
    if (object->GetDimension() == VyrQelTopologicalDimension::Face)
    {
      if (!faces.Contains(object))
        faces.Append(object);
    }
    else if (object->GetDimension() == VyrQelTopologicalDimension::Domain)
    {
      const auto* domain = static_cast<VyrQelTopDomain*>(object);
      // The scan stops at the first domain even if it has no faces. For tags naming a face, a
      // domain and another face, the result is the first face and the faces of the domain; the
      // last tag is not read.
      if (domain->GetNumberOfFaces(1) > 0)
        for (VyrQelTopologicalObject* face : domain->GetFaces())
          if (face && !faces.Contains(face))
            faces.Append(face);
      break;
    }
  }
  // The face list was changed directly, so the skin's boundary must be marked stale; otherwise
  // GetAllEdges could work from a boundary that does not match these faces.
  skin.GetFlags() &= ~VyrQelTopSkin::kBoundaryUpToDate;
}
}  // namespace

HRESULT VyrQelTopRulesServices::Execute3DHoleRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                                   VyrQelList<VyrIQelRule>& rules, int& failures)
{
  return RunRecognition(topology, phase, rules, failures, k3DHoles);
}

HRESULT VyrQelTopRulesServices::ExecuteBeadRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                                 VyrQelList<VyrIQelRule>& rules, int& failures)
{
  return RunRecognition(topology, phase, rules, failures, kBeads);
}

HRESULT VyrQelTopRulesServices::ExecuteDartRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                                 VyrQelList<VyrIQelRule>& rules, int& failures)
{
  return RunRecognition(topology, phase, rules, failures, kDarts);
}

HRESULT VyrQelTopRulesServices::ExecuteFilletRibRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                                      VyrQelList<VyrIQelRule>& rules, int& failures)
{
  return RunRecognition(topology, phase, rules, failures, kFilletRibs);
}

HRESULT VyrQelTopRulesServices::ExecuteFlangeHoleRules(VyrIQelTopology* topology, VyrQelRuleProcessPhase phase,
                                                       VyrQelList<VyrIQelRule>& rules, int& failures)
{
  return RunRecognition(topology, phase, rules, failures, kFlangeHoles);
}

// Collects the free edges around the supports of the flange-hole features, but only when an active
// flange-hole mesh rule exists; without one the edge list stays empty and the call succeeds.
// `rules` returns the mesh rules found.
HRESULT VyrQelTopRulesServices::GetArrayOfFlangeHole(VyrQelTopManagerAlgorithms* algorithms,
                                                     VyrQelRulesSet* rulesSet, VyrQelList<VyrIQelRule>& rules,
                                                     VyrQelListOfTopologicalObject& freeEdges)
{
  freeEdges.RemoveAll();
  rules.RemoveAll();
  // A null at any link gives a null manager, so the one test below covers the algorithms as well.
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!rulesSet || !manager)
    return E_FAIL;

  rulesSet->GetRules(rules, ActiveRulesOfType(kFlangeHoleMeshRule));
  if (rules.Size() == 0)
    return S_OK;

  VyrQelList<VyrQelGeometricFeature> features;
  rulesSet->GetGeometricFeatures(features, VyrQelShapeFlangeHole);
  for (VyrQelGeometricFeature* feature : features)
  {
    if (!feature)
      break;
    // Each feature gets its own skin, so the boundary edges are those of its faces alone and not
    // of all features together.
    VyrQelTopSkin skin(algorithms, 1);
    VyrRawCollint tags;
    VyrRawCollint secondTags;
    if (FAILED(feature->GetSupports(tags, secondTags, nullptr, 0)) || tags.Size() == 0)
      continue;
    CollectFeatureFaces(manager, tags, skin);

    VyrQelListOfTopologicalObject internalEdges;
    VyrQelListOfTopologicalObject boundaryEdges;
    skin.GetAllEdges(internalEdges, boundaryEdges, 1);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(boundaryEdges))
    {
      // An edge on the skin's boundary may still border other faces of the topology; the status
      // bit keeps only the free ones.
      if (edge && (edge->GetStatus() & static_cast<int>(VyrQelTopEdgeStatus::Free)))
        freeEdges.Append(edge);  // a unique list keeps each edge once
    }
  }
  features.RemoveAll();
  return S_OK;
}

// Gathers the domains that fillet-rib features rest on. Features without supports, or whose first
// support is not a domain, are passed over without an error.
HRESULT VyrQelTopRulesServices::GetDomainsFromFilletRibs(VyrQelTopManagerAlgorithms* algorithms,
                                                         VyrQelListOfTopologicalObject& domains)
{
  domains.RemoveAll();
  VyrIQelTopology* topology = algorithms ? algorithms->GetTopology() : nullptr;
  VyrQelTopManager* manager = topology ? algorithms->GetTopManager() : nullptr;
  // Each step depends on the one before, so testing the rule set alone proves that the topology
  // and the manager exist too.
  VyrQelRulesSet* rulesSet = manager ? topology->GetRulesSet() : nullptr;
  if (!rulesSet)
    return E_FAIL;

  VyrQelList<VyrQelGeometricFeature> features;
  rulesSet->GetGeometricFeatures(features, VyrQelShapeFilletRib);
  for (VyrQelGeometricFeature* feature : features)
  {
    if (!feature)
      break;
    VyrRawCollint tags;
    VyrRawCollint secondTags;
    if (FAILED(feature->GetSupports(tags, secondTags, nullptr, 0)) || tags.Size() == 0)
      continue;
    // Only the first support tag is looked at; the index starts at 1.
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[1]));
    if (object && object->GetDimension() == VyrQelTopologicalDimension::Domain)
      domains.Append(object);  // a unique list keeps each domain once
  }
  features.RemoveAll();
  return S_OK;
}

HRESULT VyrQelTopRulesServices::GetMaxDeviationFromBoundaryValue(VyrIQelTopology* topology, double& value)
{
  return ReadNodalDeviation(topology, "MaxDeviationFromBoundary", value);
}

HRESULT VyrQelTopRulesServices::GetMaxDeviationFromSurfaceValue(VyrIQelTopology* topology, double& value)
{
  return ReadNodalDeviation(topology, "MaxDeviationFromSurface", value);
}

HRESULT VyrQelTopRulesServices::GetMaxNodeDisplacementValue(VyrIQelTopology* topology, double& value)
{
  // The parameter read here is named after the constraint, although the method speaks of node
  // displacement.
  return ReadNodalDeviation(topology, "MaxDeviationFromConstraint", value);
}

// Returns the largest upper bound among the active rules. Upper bounds 5 and 8 give 8; one more
// rule without an upper bound gives the largest double. `found` separates a true 0 from the case
// that no rule had a readable range.
HRESULT VyrQelTopRulesServices::GetMaxMeshAroundHoleValue(VyrIQelTopology* topology, double& value,
                                                          unsigned char& found)
{
  value = 0.0;
  found = 0;
  if (!topology)
    return E_INVALIDARG;
  VyrQelRulesSet* rulesSet = topology->GetRulesSet();
  if (!rulesSet)
    return VYR_FAIL("the topology has no rules set");

  VyrQelList<VyrIQelRule> rules;
  rulesSet->GetRules(rules, ActiveRulesOfType(kMeshAroundHoleRule));
  if (rules.Size() == 0)
    return S_OK;
  double best = 0.0;
  for (VyrIQelRule* rule : rules)
  {
    if (!rule)
      break;
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    if (!ReadFirstRange(rule, flags, range))
      continue;
    found = 1;
    if (!flags[1])
    {
      // Nothing can exceed an open upper bound, so the remaining rules need not be read.
      best = kUnbounded;
      break;
    }
    best = std::max(best, range[1]);
  }
  value = best;
  return S_OK;
}

// Tells whether the value lies strictly inside the range of at least one rule. For a range of 2 to
// 10, 5 is in scope while 2 and 10 are not. A negative value is never in scope.
unsigned char VyrQelTopRulesServices::IsInFlangeHoleScope(VyrQelList<VyrIQelRule>& rules, double value)
{
  if (value < 0.0)
    return 0;
  for (VyrIQelRule* rule : rules)
  {
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    // A null entry is skipped here, whereas the other loops over rules end at the first one.
    if (!rule || !ReadFirstRange(rule, flags, range))
      continue;
    // Missing bounds become 0 and the largest double. Since the comparison is strict, a value of 0
    // is outside a range without a lower bound.
    const double minimum = flags[0] ? range[0] : 0.0;
    const double maximum = flags[1] ? range[1] : kUnbounded;
    if (minimum < value && value < maximum)
      return 1;
  }
  return 0;
}
