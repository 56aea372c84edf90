// The rule set of a mesher: its rules in execution order, the criteria sets they name, and the
// geometric features that recognition registered for the meshing rules.
//
// Reference counted. The set holds one reference on each rule, criteria set and feature. Queries
// append to lists of any kind that has `Append(T*)` (`VyrQelList<VyrIQelRule>`, `VyrListPtr` ...),
// in rule-set order.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrQelRuleFilter.h"
#include "VyrRawCollint.h"
#include "VyrUnicodeString.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class VyrIQelCriteriaSet;
class VyrIQelRule;
class VyrQelGeometricFeature;

class VyrQelRulesSet : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelRulesSet)

public:
  VyrQelRulesSet() = default;
  ~VyrQelRulesSet() override;

  // The kind of rules the set holds ("VyrQelSurfQuadRule" ...), as its file gives it.
  void SetType(const VyrUnicodeString& type) { _type = type; }
  const VyrUnicodeString& GetType() const { return _type; }

  // Rules, in order.
  int GetNumberOfRules() const { return static_cast<int>(_rules.size()); }
  // Rule `index` (1-based), borrowed; null out of range.
  VyrIQelRule* GetRule(int index) const;
  // Appends the rule (one reference taken) and makes the set its rule set. E_INVALIDARG for null;
  // S_FALSE when the rule is in the set already.
  HRESULT AddRule(VyrIQelRule* rule);
  // Takes the rule out (its reference released). E_FAIL when it is not in the set.
  HRESULT RemoveRule(VyrIQelRule* rule);
  // Exchanges the places of two rules of the set. E_INVALIDARG when one is not in the set.
  HRESULT Swap(VyrIQelRule* first, VyrIQelRule* second);

  // The rules that pass the filter, appended in rule-set order. S_FALSE when none passes.
  template <class List>
  HRESULT GetRules(List& rules, const VyrQelRuleFilter& filter) const
  {
    HRESULT result = S_FALSE;
    for (VyrIQelRule* rule : _rules)
      if (filter.Matches(rule))
      {
        rules.Append(rule);
        result = S_OK;
      }
    return result;
  }

  // The first rule that declares a parameter of that name, or null.
  VyrIQelRule* LocateParameter(const char* name) const;

  // Criteria sets by name (borrowed); E_FAIL and null for a name the set does not hold.
  HRESULT GetCriteriaSet(const char* name, VyrIQelCriteriaSet*& set) const;
  VyrIQelCriteriaSet* GetCriteriaSet(const char* name) const;
  // Adds or replaces the criteria set of that name (one reference taken).
  HRESULT AddCriteriaSet(const char* name, VyrIQelCriteriaSet* set);
  int GetNumberOfCriteriaSets() const { return static_cast<int>(_criteriaSets.size()); }
  const VyrUnicodeString& GetCriteriaSetName(int index) const;  // 1-based

  // Geometric features: added (one reference taken, the set becomes their rule set), queried by
  // shape, found by the geometry they rest on, and all released at once before a new run of the
  // recognition rules.
  HRESULT AddGeometricFeature(VyrQelGeometricFeature* feature);
  template <class List>
  HRESULT GetGeometricFeatures(List& features, int shape) const
  {
    for (VyrQelGeometricFeature* feature : _features)
      if (HasShape(feature, shape))
        features.Append(feature);
    return S_OK;
  }
  int GetNumberOfGeometricFeatures() const { return static_cast<int>(_features.size()); }
  // The feature of the set that rests on exactly these tags, or null.
  VyrQelGeometricFeature* GetFeatureOnGeometry(const VyrRawCollint& tags, const VyrRawCollint& secondTags) const;
  void ResetGeometricFeatures();

  // Same type, same criteria set names, and rules equal one by one.
  bool IsEqual(const VyrQelRulesSet& other) const;

private:
  static bool HasShape(const VyrQelGeometricFeature* feature, int shape);
  int Find(const VyrIQelRule* rule) const;

  VyrUnicodeString _type;
  std::vector<VyrIQelRule*> _rules;
  std::vector<std::pair<VyrUnicodeString, VyrIQelCriteriaSet*>> _criteriaSets;
  std::vector<VyrQelGeometricFeature*> _features;
  // The same features, to tell at once whether one is held; looked up only, never walked, so
  // their addresses order nothing.
  std::unordered_set<const VyrQelGeometricFeature*> _heldFeatures;
  // The features by the geometry they rest on, each list in the order of _features, so that a
  // lookup by geometry does not compare every feature; built again when a held feature's supports
  // changed since.
  void IndexFeature(VyrQelGeometricFeature* feature) const;
  struct GeometryKeyHash
  {
    std::size_t operator()(const std::vector<int>& key) const noexcept;
  };
  mutable std::unordered_map<std::vector<int>, std::vector<VyrQelGeometricFeature*>, GeometryKeyHash>
      _featuresByGeometry;
  mutable bool _indexed = false;
  mutable unsigned long long _indexedEdition = 0;
};

using VyrQelRulesSet_var = VyrHandle<VyrQelRulesSet>;
