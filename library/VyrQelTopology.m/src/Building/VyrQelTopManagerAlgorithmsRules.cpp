// The rule queries of the algorithm layer: which meshing rules of the topology's rule set act on
// fillets, fillet ribs, rectangles, holes with washers and oblong holes, and their ranges.

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

#include <limits>

namespace
{
constexpr const char* kAutoMapRule = "VyrQelStAutoMapRule";
constexpr const char* kFilletRule = "VyrQelStFilletRule";
constexpr const char* kVolatileFilletRule = "VyrQelStFilletRule_Volatile";
constexpr const char* kDefaultFilletRule = "VyrQelStFilletRule_Default";
constexpr const char* kFilletRibRule = "VyrQelStFilletRibRule";
constexpr const char* kWasherRule = "VyrQelStMeshAroundHoleRule";
constexpr double kUnbounded = std::numeric_limits<double>::max();

// The cast is there because GetRulesSet is called on a non-const topology. A null topology gives
// null, which the queries below turn into their own "no rules set" result.
VyrQelRulesSet* RulesOf(const VyrIQelTopology* topology)
{
  return topology ? const_cast<VyrIQelTopology*>(topology)->GetRulesSet() : nullptr;
}

// The active rules of a late type (and of a family, and a shape, when given), appended to rules.
int Collect(VyrQelRulesSet* rules, const char* lateType, VyrQelList<VyrIQelRule>& found,
            const char* family = nullptr, int shape = 0)
{
  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Type = lateType;
  if (family)
    filter.Component = family;
  filter.Shape = shape;
  filter.Active = 1;
  rules->GetRules(found, filter);
  // The size includes whatever the list held before the call, so a caller passing a list that is
  // not empty must subtract the old size, as HasWasherRules does.
  return found.Size();
}

// A range of a selection: an unset lower bound is 0, an unset upper bound the largest double.
void GetRange(const VyrQelFeatureSelection* selection, int parameter, double range[2])
{
  unsigned char flags[2] = {0, 0};
  double bounds[2] = {0.0, 0.0};
  selection->GetParameterRange(parameter, flags, bounds);
  // The flags decide, not the values: flags {1, 0} with bounds {5, 0} give 5 up to the largest
  // double, not an upper bound of 0.
  range[0] = flags[0] ? bounds[0] : 0.0;
  range[1] = flags[1] ? bounds[1] : kUnbounded;
}

// Reads the value at index 1, the first one, and gives 0 when there is none or it cannot be read.
// A stored 0 therefore looks the same as a missing value.
int FirstInt(const VyrIQelRule* rule, const char* name)
{
  int count = 0;
  int value = 0;
  if (SUCCEEDED(rule->GetNumberOfValues(name, count)) && count > 0 &&
      SUCCEEDED(rule->GetParameter(name, 1, &value)))
    return value;
  return 0;
}

// Tells ExtractRanges how many shape parameters to accept and whether a radius is required
// whatever their number.
enum class RangeKind {
  AutoMap,
  Fillet,
  FilletRib,
};

// The width and radius ranges of the rules, rule after rule; layers when asked for.
HRESULT ExtractRanges(const VyrQelList<VyrIQelRule>& rules, RangeKind kind, int shape, int& nb,
                      double*& widths, double*& radii, int** layers, bool withMinimumLayers)
{
  nb = rules.Size();
  if (nb == 0 || !rules[0])
    return S_OK;
  const int parameters = VyrQelGeometricFeature::GetNumberOfParameters(shape);
  // The limits are not the same: a shape with three parameters passes for AutoMap and Fillet but
  // is refused for FilletRib.
  const bool tooMany = kind == RangeKind::AutoMap  ? parameters >= 4
                       : kind == RangeKind::Fillet ? parameters > 3
                                                   : parameters >= 3;
  if (tooMany)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Invalid number of parameters\"", E_FAIL);
  const int width = VyrQelGeometricFeature::GetParameterNumber(shape, "Width");
  if (width < 0)
    return VYR_FAIL("the shape has no width parameter");
  // A rib needs a radius whatever its parameter count; the other two kinds expect one only when
  // the shape has exactly three parameters. Otherwise the radius number stays at -1.
  const bool radiusExpected = kind == RangeKind::FilletRib || parameters == 3;
  const int radius = radiusExpected ? VyrQelGeometricFeature::GetParameterNumber(shape, "Radius") : -1;
  if (radiusExpected && radius < 0)
    return VYR_FAIL("the shape has no radius parameter");

  // Ranges are packed as lower and upper bound, so entry k takes slots 2k and 2k+1, and 3 rules
  // need 6 doubles. The arrays are sized for the full list even if some rules are skipped. They
  // are handed to the caller, who must free them with delete[].
  widths = new double[2 * static_cast<std::size_t>(nb)];
  radii = new double[2 * static_cast<std::size_t>(nb)];
  if (layers)
    *layers = new int[static_cast<std::size_t>(nb)];
  // Next free entry. It moves on only after a rule has been written, so skipped rules leave no gap
  // and the final value becomes nb.
  int stored = 0;
  for (int i = 0; i < rules.Size(); ++i)
  {
    VyrIQelRule* rule = rules[i];
    VyrQelFeatureSelection* selection = nullptr;
    if (!rule || FAILED(rule->GetSelection(selection)) || !selection)
      continue;
    if (!radiusExpected)
    {
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"No radiusParamter\"", E_FAIL);
      nb = stored;
      return VYR_FAIL("the rule has a radius where none is expected");
    }
    GetRange(selection, width, widths + 2 * stored);
    GetRange(selection, radius, radii + 2 * stored);
    if (layers)
    {
      int count = FirstInt(rule, "NbLayers");
      const int minimum = withMinimumLayers ? FirstInt(rule, "NbMinLayers") : 0;
      // The sign carries the meaning: NbLayers 3 without a minimum is stored as 3, while
      // NbMinLayers 2 is stored as -2 whatever NbLayers says.
      if (minimum > 0)
        count = -minimum;  // at least that many layers
      (*layers)[stored] = count;
    }
    ++stored;
  }
  nb = stored;
  return S_OK;
}
}  // namespace

// The list is emptied first, so it holds just this query's result. A count of 0 means that no rule
// matched, and -1 that there is no rules set to ask.
int VyrQelTopManagerAlgorithms::HasAutomapRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  VyrQelRulesSet* set = RulesOf(_Topology);
  return set ? Collect(set, kAutoMapRule, rules) : -1;
}

int VyrQelTopManagerAlgorithms::HasDefaultFilletRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  VyrQelRulesSet* set = RulesOf(_Topology);
  return set ? Collect(set, kDefaultFilletRule, rules) : -1;
}

int VyrQelTopManagerAlgorithms::HasUserFilletRibRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  VyrQelRulesSet* set = RulesOf(_Topology);
  // E_FAIL is negative as an int, so callers can test for a missing rules set with "< 0", just as
  // with the queries that return -1.
  return set ? Collect(set, kFilletRibRule, rules) : static_cast<int>(E_FAIL);
}

int VyrQelTopManagerAlgorithms::HasUserFilletRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  VyrQelRulesSet* set = RulesOf(_Topology);
  return set ? Collect(set, kFilletRule, rules) : static_cast<int>(E_FAIL);
}

int VyrQelTopManagerAlgorithms::HasVolatileFilletRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  VyrQelRulesSet* set = RulesOf(_Topology);
  return set ? Collect(set, kVolatileFilletRule, rules) : -1;
}

// Unlike the other queries, this one keeps what the list already holds and returns only the number
// added: a list of 2 that grows to 5 gives 3. A missing rules set counts as 0, not as a negative
// value.
int VyrQelTopManagerAlgorithms::HasWasherRules(VyrQelList<VyrIQelRule>& rules)
{
  VyrQelRulesSet* set = RulesOf(_Topology);
  if (!set)
    return 0;
  const int before = rules.Size();
  return Collect(set, kWasherRule, rules, "Mesh") - before;
}

int VyrQelTopManagerAlgorithms::HasOblongHoleRules(VyrQelList<VyrIQelRule>& rules,
                                                   const VyrUnicodeString& lateType)
{
  rules.RemoveAll();
  VyrQelRulesSet* set = RulesOf(_Topology);
  if (!set)
    return static_cast<int>(E_FAIL);
  VyrQelList<VyrIQelRule> found;
  const int count = Collect(set, lateType.ConvertToChar(), found, nullptr, VyrQelShapeOblongHole);
  return count;
}

HRESULT VyrQelTopManagerAlgorithms::GetAutoMapRules(int& nb, double*& widths, double*& radii)
{
  nb = 0;
  widths = radii = nullptr;
  VyrQelList<VyrIQelRule> rules;
  if (HasAutomapRules(rules) < 0)
  {
    // A missing rules set is reported through nb, not through the HRESULT: S_OK with -1 differs
    // from S_OK with 0, where no rule matched. Callers must check nb before using the arrays,
    // which are null here.
    nb = -1;
    return S_OK;
  }
  return ExtractRanges(rules, RangeKind::AutoMap, VyrQelShapeRectangle, nb, widths, radii, nullptr, false);
}

HRESULT VyrQelTopManagerAlgorithms::GetFilletRules(unsigned char /*flag*/, int& nb, double*& widths,
                                                   double*& radii, int*& nbLayers)
{
  nb = 0;
  widths = radii = nullptr;
  nbLayers = nullptr;
  VyrQelList<VyrIQelRule> rules;
  // The results of these queries can be ignored: without a rules set the lists stay empty, and
  // ExtractRanges then returns S_OK with nb at 0 and null arrays.
  HasUserFilletRules(rules);
  VyrQelList<VyrIQelRule> volatileRules;
  HasVolatileFilletRules(volatileRules);
  for (int i = 0; i < volatileRules.Size(); ++i)
  {
    // A rule found by both queries must appear once, or its range would be stored twice.
    bool known = false;
    for (int k = 0; k < rules.Size() && !known; ++k)
      known = rules[k] == volatileRules[i];
    if (!known)
      rules.Append(volatileRules[i]);
  }
  // Default rules are a fallback only; a single user or volatile rule is enough to leave them out.
  if (rules.Size() == 0)
    HasDefaultFilletRules(rules);
  return ExtractRanges(rules, RangeKind::Fillet, VyrQelShapeFillet, nb, widths, radii, &nbLayers, true);
}

HRESULT VyrQelTopManagerAlgorithms::GetFilletRibRules(int& nb, double*& widths, double*& radii,
                                                      int*& nbLayers)
{
  nb = 0;
  widths = radii = nullptr;
  nbLayers = nullptr;
  VyrQelList<VyrIQelRule> rules;
  // A missing rules set leaves nb at 0 here, not at -1 as in GetAutoMapRules.
  if (HasUserFilletRibRules(rules) < 0)
    return S_OK;
  return ExtractRanges(rules, RangeKind::FilletRib, VyrQelShapeFilletRib, nb, widths, radii, &nbLayers,
                       false);
}

HRESULT VyrQelTopManagerAlgorithms::GetHoleWasherRules(int& nb, double*& minDiameters, double*& maxDiameters,
                                                       double*& heights)
{
  nb = 0;
  minDiameters = maxDiameters = heights = nullptr;
  VyrQelRulesSet* set = RulesOf(_Topology);
  VyrQelTopManager* manager = GetTopManager();
  if (!_Topology || !set)
    return VYR_FAIL("no topology or no rules set");
  if (!manager)
    return E_UNEXPECTED;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  // Only minimumSize is used below, as the height of a row whose own height is 0. A negative one
  // is refused because it would shrink the washer.
  double meshSize = 0.0;
  double minimumSize = 0.0;
  double maximumSize = 0.0;
  specifications->GetMeshSizes(meshSize, minimumSize, maximumSize);
  if (minimumSize < 0.0)
    return VYR_FAIL("the minimum size is negative");

  VyrQelList<VyrIQelRule> rules;
  if (HasWasherRules(rules) <= 0)
    return S_OK;
  const int diameter = VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeHole, "Diameter");
  if (diameter < 0)
    return VYR_FAIL("the hole shape has no diameter parameter");
  // Sized for the full list, while nb counts the entries really filled. The caller must free the
  // three arrays with delete[], even when the rules were all skipped and nb is 0.
  const auto count = static_cast<std::size_t>(rules.Size());
  minDiameters = new double[count];
  maxDiameters = new double[count];
  heights = new double[count];
  // These strings are the keys passed to GetParameter, so their spelling is part of the lookup.
  static constexpr const char* kHeights[] = {"Heigth1", "Heigth2", "Heigth3"};
  for (int i = 0; i < rules.Size(); ++i)
  {
    VyrIQelRule* rule = rules[i];
    VyrQelFeatureSelection* selection = nullptr;
    if (!rule || FAILED(rule->GetSelection(selection)) || !selection)
      continue;
    unsigned char flags[2] = {0, 0};
    double bounds[2] = {0.0, 0.0};
    selection->GetParameterRange(diameter, flags, bounds);
    // A rule that bounds the diameter on neither side is dropped; it would otherwise be stored as
    // a range covering any hole.
    if (!flags[0] && !flags[1])
      continue;
    int rowValues = 0;
    if (FAILED(rule->GetNumberOfValues("NbRows", rowValues)))
      continue;
    // The count serves as the index, so the last NbRows value is the one read. With no value, rows
    // stays 0 and the rule is still stored, with a height of 0.
    int rows = 0;
    if (rowValues > 0 && FAILED(rule->GetParameter("NbRows", rowValues, &rows)))
      continue;
    // With rows, all three heights must be readable, though only those of the first rows add up.
    double height = 0.0;
    bool readable = true;
    for (int row = 0; rows != 0 && row < 3 && readable; ++row)
    {
      double value = 0.0;
      readable = SUCCEEDED(rule->GetParameter(kHeights[row], 1, &value));
      // With minimumSize 2, two rows and heights 5, 0 and 4, the sum is 5 + 2 = 7; the 4 is read
      // but not added. More than three rows add no more than three do.
      if (row < rows)
        height += value == 0.0 ? minimumSize : value;
    }
    if (!readable)
      continue;
    minDiameters[nb] = flags[0] ? bounds[0] : 0.0;
    maxDiameters[nb] = flags[1] ? bounds[1] : kUnbounded;
    heights[nb] = height;
    ++nb;
  }
  return S_OK;
}
