/*
 * Keeps ordered rules, named criteria sets and geometric features, each under one counted
 * reference, and finds features by their support tags. The hash index for that search is built at
 * the first lookup, extended as features are added and rebuilt once the supports edition has
 * moved. Public positions count from 1, those of Find from 0.
 */
#include "VyrQelRulesSet.h"

#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelRule.h"
#include "VyrQelGeometricFeature.h"

#include <algorithm>
#include <cstdint>

VYR_DEFINE_CLASS(VyrQelRulesSet, VyrBaseUnknown);

VyrQelRulesSet::~VyrQelRulesSet()
{
  ResetGeometricFeatures();
  for (auto& [name, set] : _criteriaSets)
    set->Release();
  for (VyrIQelRule* rule : _rules)
  {
    // The back pointer is cleared before Release, because a rule held elsewhere outlives this set
    // and one held only here is gone afterwards.
    rule->SetRulesSet(nullptr);
    rule->Release();
  }
}

int VyrQelRulesSet::Find(const VyrIQelRule* rule) const
{
  const auto at = std::find(_rules.begin(), _rules.end(), rule);
  return at == _rules.end() ? -1 : static_cast<int>(at - _rules.begin());
}

VyrIQelRule* VyrQelRulesSet::GetRule(int index) const
{
  if (index < 1 || index > GetNumberOfRules())
    return nullptr;
  return _rules[static_cast<std::size_t>(index - 1)];
}

HRESULT VyrQelRulesSet::AddRule(VyrIQelRule* rule)
{
  if (!rule)
    return E_INVALIDARG;
  // A repeated rule takes no second reference, so the single Release on removal balances.
  if (Find(rule) >= 0)
    return S_FALSE;
  rule->AddRef();
  rule->SetRulesSet(this);
  _rules.push_back(rule);
  return S_OK;
}

HRESULT VyrQelRulesSet::RemoveRule(VyrIQelRule* rule)
{
  const int index = Find(rule);
  if (index < 0)
    return E_FAIL;
  _rules.erase(_rules.begin() + index);
  rule->SetRulesSet(nullptr);
  rule->Release();
  return S_OK;
}

HRESULT VyrQelRulesSet::Swap(VyrIQelRule* first, VyrIQelRule* second)
{
  const int a = Find(first);
  const int b = Find(second);
  if (a < 0 || b < 0)
    return E_INVALIDARG;
  std::swap(_rules[static_cast<std::size_t>(a)], _rules[static_cast<std::size_t>(b)]);
  return S_OK;
}

// The first rule in list order that knows the name wins, so Swap can change the answer.
VyrIQelRule* VyrQelRulesSet::LocateParameter(const char* name) const
{
  if (!name)
    return nullptr;
  for (VyrIQelRule* rule : _rules)
    if (rule->GetParameterNumber(name) >= 0)
      return rule;
  return nullptr;
}

VyrIQelCriteriaSet* VyrQelRulesSet::GetCriteriaSet(const char* name) const
{
  if (!name)
    return nullptr;
  for (const auto& [setName, set] : _criteriaSets)
    if (setName == name)
      return set;
  return nullptr;
}

HRESULT VyrQelRulesSet::GetCriteriaSet(const char* name, VyrIQelCriteriaSet*& set) const
{
  set = GetCriteriaSet(name);
  return set ? S_OK : E_FAIL;
}

HRESULT VyrQelRulesSet::AddCriteriaSet(const char* name, VyrIQelCriteriaSet* set)
{
  if (!name || !*name || !set)
    return E_INVALIDARG;
  // Taken before the old set is released, so adding the same set again under its name cannot
  // destroy it. A replacement keeps its position.
  set->AddRef();
  for (auto& [setName, held] : _criteriaSets)
    if (setName == name)
    {
      held->Release();
      held = set;
      return S_OK;
    }
  _criteriaSets.emplace_back(name, set);
  return S_OK;
}

const VyrUnicodeString& VyrQelRulesSet::GetCriteriaSetName(int index) const
{
  static const VyrUnicodeString none;
  if (index < 1 || index > GetNumberOfCriteriaSets())
    return none;
  return _criteriaSets[static_cast<std::size_t>(index - 1)].first;
}

HRESULT VyrQelRulesSet::AddGeometricFeature(VyrQelGeometricFeature* feature)
{
  if (!feature)
    return E_INVALIDARG;
  if (!_heldFeatures.insert(feature).second)
    return S_FALSE;
  feature->AddRef();
  feature->SetRulesSet(this);
  // Paired with the -1 in ResetGeometricFeatures; SetSupports relies on the held count to decide
  // whether to advance the edition.
  feature->SetHeld(1);
  _features.push_back(feature);
  // A stale index is left alone, since the next lookup rebuilds it with this feature included.
  if (_indexed && _indexedEdition == VyrQelGeometricFeature::SupportsEdition())
    IndexFeature(feature);  // the last one, so its list keeps the order of the features
  return S_OK;
}

std::size_t VyrQelRulesSet::GeometryKeyHash::operator()(const std::vector<int>& key) const noexcept
{
  // FNV-1a over the tags' bytes.
  std::size_t hash = 14695981039346656037ull;
  for (const int tag : key)
  {
    // The unsigned copy lets negative tags shift predictably. Bytes go in lowest first: 258 feeds
    // 2, 1, 0, 0.
    auto bits = static_cast<std::uint32_t>(tag);
    for (int byte = 0; byte < 4; ++byte, bits >>= 8)
    {
      hash ^= bits & 0xffu;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

void VyrQelRulesSet::IndexFeature(VyrQelGeometricFeature* feature) const
{
  std::vector<int> key = feature->GeometryKey();
  // Features without supports have an empty key and stay out of the index, so no lookup returns
  // them.
  if (!key.empty())
    _featuresByGeometry[std::move(key)].push_back(feature);
}

bool VyrQelRulesSet::HasShape(const VyrQelGeometricFeature* feature, int shape)
{
  return feature->GetShape() == shape;
}

VyrQelGeometricFeature* VyrQelRulesSet::GetFeatureOnGeometry(const VyrRawCollint& tags, const VyrRawCollint& secondTags) const
{
  // The edition is shared by all features, so a change to one held by another set also causes a
  // rebuild here.
  if (!_indexed || _indexedEdition != VyrQelGeometricFeature::SupportsEdition())
  {
    _featuresByGeometry.clear();
    _featuresByGeometry.reserve(_features.size());
    for (VyrQelGeometricFeature* feature : _features)
      IndexFeature(feature);
    _indexed = true;
    _indexedEdition = VyrQelGeometricFeature::SupportsEdition();
  }
  const auto found = _featuresByGeometry.find(VyrQelGeometricFeature::GeometryKey(tags, secondTags));
  // When several features share the geometry, the one added earliest is returned.
  return found == _featuresByGeometry.end() || found->second.empty() ? nullptr : found->second.front();
}

void VyrQelRulesSet::ResetGeometricFeatures()
{
  for (VyrQelGeometricFeature* feature : _features)
  {
    // A feature added to another set later points to that set, and this link must survive the
    // reset.
    if (feature->GetRulesSet() == this)
      feature->SetRulesSet(nullptr);
    feature->SetHeld(-1);
    feature->Release();
  }
  _features.clear();
  _heldFeatures.clear();
  _featuresByGeometry.clear();
  _indexed = false;
}

// Rules are compared pairwise in order, criteria sets by name and position only, and geometric
// features not at all.
bool VyrQelRulesSet::IsEqual(const VyrQelRulesSet& other) const
{
  if (_type != other._type || _rules.size() != other._rules.size() || _criteriaSets.size() != other._criteriaSets.size())
    return false;
  for (std::size_t i = 0; i < _criteriaSets.size(); ++i)
    if (_criteriaSets[i].first != other._criteriaSets[i].first)
      return false;
  for (std::size_t i = 0; i < _rules.size(); ++i)
    if (!_rules[i]->IsEqual(other._rules[i]))
      return false;
  return true;
}
