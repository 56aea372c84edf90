// The default rules of the rules mesher: feature rules for beads, flanges and fillets, the fillet
// removal rule, and the volatile rules of automatic mapped meshing.
#include "VyrQelExtIRulesMesher.h"

#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRuleMaking.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>

namespace
{
// The pair count sets how far the flange defaults reach: 40 pairs cover widths from 0 to about
// 40.5 times the mesh size, which is √(40·41).
constexpr int kFlangePairs = 40;
constexpr int kFirstFilletLayers = 2;
constexpr int kLastFilletLayers = 11;
constexpr double kBeadLowRatio = 2.2;    // of the minimum size
constexpr double kBeadHighRatio = 6.0;   // of the size
constexpr double kRemoveFilletRatio = 5.0;
constexpr double kRemoveFilletSecondBound = 4.001;
constexpr double kSmall3DHoleRatio = 0.7;  // of the size
constexpr double kUnbounded = 1e20;

// The feature defaults are added for shapes 2 and 7 only, while mapped meshing is ruled out by
// shape 4 alone.
enum ElementShape : int
{
  kTriangles = 1,
  kQuadDominant = 2,
  kNoMappedMeshing = 4,
  kNewFrontal = 7,
};

// Whether the host object of the mesher (or the mesher itself without one) is of that kind.
bool IsMesherOfKind(const VyrBaseUnknown* mesher, const char* kind)
{
  // The extended object is asked first because the mesher may be an extension of it, and the kind
  // names tested here are those of host objects.
  const VyrBaseUnknown* host = mesher->GetExtendedObject();
  return (host ? host : mesher)->IsAKindOf(kind);
}

// The mesher's parameter access, or null.
VyrIQelParameterAccess_var ParameterAccessOf(VyrBaseUnknown* mesher)
{
  VyrIQelParameterAccess_var access;
  VyrIQelParameterAccess* found = nullptr;
  if (SUCCEEDED(mesher->QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&found))))
    access.Attach(found);
  return access;
}

// What the first surface mesher rule of the set gives when the mesher has no parameter access.
struct MesherRuleValues
{
  int shape = kTriangles;
  bool shapeRead = false;
  double size = 0.0;
  double minimum = 0.0;
};

// S_FALSE when the set has no surface mesher rule.
HRESULT ReadMesherRule(const VyrQelRulesSet* rules, MesherRuleValues& values)
{
  const VyrQelList<VyrIQelRule> found = VyrQelRuleMaking::Find(rules, nullptr, "VyrQelSurfaceMesherRule");
  VyrIQelRule* rule = found[0];
  if (!rule)
    return S_FALSE;
  int count = 0;
  VYR_TRY(rule->GetNumberOfValues("ElementShape", count));
  // A shape with no value or with several leaves the triangle default. The results of the two size
  // reads are not checked, so a missing size does not make the function fail.
  if (count == 1)
    values.shapeRead = SUCCEEDED(rule->GetParameter("ElementShape", 1, &values.shape));
  rule->GetParameter("MeshSizeValue", 1, &values.size);
  rule->GetParameter("MinMeshSizeValue", 1, &values.minimum);
  return S_OK;
}

// A mesh rule of a shape and range with one integer parameter.
HRESULT AddSelectedRule(VyrQelRulesSet* rules, const char* type, int shape, double low, double high,
                        const char* parameter, int value)
{
  // A null parameter name means that the rule gets its selection only and the value is ignored, as
  // for beads. The new rule is handed over to AddAndRelease, so it is not released here.
  VyrIQelRule* rule = VyrQelRuleMaking::CreateRule(type);
  if (!rule)
    return E_FAIL;
  VyrQelRuleMaking::Select(rule, shape, true, low, high);
  if (parameter)
    rule->SetParameter(parameter, 1, &value);
  return VyrQelRuleMaking::AddAndRelease(rules, rule);
}

HRESULT AddPlainRule(VyrQelRulesSet* rules, const char* type)
{
  VyrIQelRule* rule = VyrQelRuleMaking::CreateRule(type);
  if (!rule)
    return E_FAIL;
  return VyrQelRuleMaking::AddAndRelease(rules, rule);
}

void Print(const char* text)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}

// The range of the n-th rule of a family of consecutive ranges: [size √(n(n−1)), size √(n(n+1))].
double LowerBound(double size, int n) { return size * std::sqrt(static_cast<double>(n) * (n - 1)); }
// The upper bound for n equals the lower bound for n + 1, so the ranges join without a gap. With
// size 10, n = 1 covers 0 to 14.14 and n = 2 covers 14.14 to 24.49. At 14.14, one row is √2 times
// too wide and two rows are √2 times too narrow, so that is where the count changes.
double UpperBound(double size, int n) { return size * std::sqrt(static_cast<double>(n) * (n + 1)); }
}  // namespace

// Adds the feature defaults for shapes 2 and 7, with sizes from the parameter access or, without
// one, from the first surface mesher rule. S_FALSE tells that this kind of mesher takes no
// defaults; BuildRulesSet counts it as success and goes on.
HRESULT VyrQelExtIRulesMesher::AddDefaultRules()
{
  if (!_rulesSet)
    return E_UNEXPECTED;
  if (IsMesherOfKind(this, "VyrQelSurfaceRulesMesher_Memory") || IsMesherOfKind(this, "VyrQelOrphanRulesMesher_Memory"))
    return S_FALSE;

  int shape = kTriangles;
  double size = 0.0;
  double minimum = 0.0;
  const VyrIQelParameterAccess_var access = ParameterAccessOf(this);
  if (access)
  {
    access->GetParameter("ElementShape", shape);
    access->GetParameter("MeshSize", size);
    access->GetParameter("MinLength", minimum);
    // Meshers may name their sizes differently, so the second pair of names is tried, but only
    // when the first pair gave nothing at all. One size other than zero is enough to keep the
    // first pair.
    if (size == 0.0 && minimum == 0.0)
    {
      access->GetParameter("MeshSizeValue", size);
      access->GetParameter("MinMeshSizeValue", minimum);
    }
  }
  else
  {
    MesherRuleValues values;
    const HRESULT read = ReadMesherRule(_rulesSet, values);
    // No surface mesher rule means that there are no sizes to derive defaults from, which is not
    // an error.
    if (read != S_OK)
      return FAILED(read) ? read : S_OK;
    shape = values.shape;
    size = values.size;
    minimum = values.minimum;
  }

  if (shape != kQuadDominant && shape != kNewFrontal)
    return S_OK;
  // Without a parameter access the switches cannot be read: every default is then kept.
  unsigned char flangesDisabled = 0;
  unsigned char beadsDisabled = 0;
  unsigned char filletsDisabled = 0;
  if (access)
  {
    access->GetParameter("DefaultFlangesDisabled", flangesDisabled);
    access->GetParameter("DefaultBeadsDisabled", beadsDisabled);
    access->GetParameter("DefaultFilletsDisabled", filletsDisabled);
  }
  // The defaults are a convenience: a feature whose defaults cannot be added is meshed plainly.
  if (!beadsDisabled)
    AddBeadsDefaultRules(minimum, size);
  if (!flangesDisabled)
    AddFlangesDefaultRules(size);
  static const VyrSwitch noDefaultFillets("VyrQelDisabledFilletsDefaultRules");
  if (!filletsDisabled && !noDefaultFillets.IsOn())
    AddFilletsDefaultRules(size);
  static const VyrSwitch removeFillets("VyrQelAddRemoveFilletRule");
  if (removeFillets.IsOn())
    AddRemoveFilletRule(minimum, size);
  return S_OK;
}

// Adds one bead rule for widths from 2.2 times the minimum size to 6 times the size, less what
// suppression rules already take. A bead rule in the set takes precedence, and then nothing is
// added.
HRESULT VyrQelExtIRulesMesher::AddBeadsDefaultRules(double minimumSize, double size)
{
  if (!_rulesSet)
    return E_UNEXPECTED;
  if (size <= 0.0 || minimumSize < 0.0)
    return E_INVALIDARG;
  if (VyrQelRuleMaking::Find(_rulesSet, nullptr, "VyrQelStBeadRule", VyrQelShapeBead).Size() > 0)
    return S_OK;
  static const VyrSwitch testEnvironment("VyrQelTestEnvironment");
  static const VyrSwitch addBeadRule("VyrQelAddDefaultBeadRule");
  // In the test environment the default bead rule has to be asked for by its own switch.
  if (testEnvironment.IsOn() && !addBeadRule.IsOn())
    return S_OK;

  double low = kBeadLowRatio * minimumSize;
  const double high = kBeadHighRatio * size;
  const VyrQelList<VyrIQelRule> suppressions = VyrQelRuleMaking::Find(_rulesSet, nullptr, "VyrQelTopSuppressBeadRule");
  // Each suppression with an upper bound lifts the lower limit to that bound; its own lower bound
  // plays no part. With minimum 1 and size 5 the range is 2.2 to 30, and a suppression up to 10
  // leaves 10 to 30. One without upper bound lifts the limit to 60, which ends the loop and leaves
  // no rule to add.
  for (int i = 0; i < suppressions.Size() && low < high; ++i)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (!suppressions[i] || FAILED(suppressions[i]->GetSelection(selection)) || !selection)
      continue;
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    selection->GetParameterRange(0, flags, range);
    // A suppression without upper bound covers every bead.
    low = flags[1] ? std::max(low, range[1]) : 2.0 * high;
  }
  if (low >= high)
    return S_OK;

  Print("VyrQelExtIRulesMesher::AddDefaultRules:Creation d'une regle de bead par defaut\n");
  VYR_TRY(AddPlainRule(_rulesSet, "VyrQelTopRuleRecognizeBead_Default"));
  return AddSelectedRule(_rulesSet, "VyrQelStBeadRule_Default", VyrQelShapeBead, low, high, nullptr, 0);
}

// Adds pairs of a recognition rule and a mesh rule, the n-th pair asking for at least n rows in
// its range of widths. Any flange mesh rule already in the set keeps all of them out.
HRESULT VyrQelExtIRulesMesher::AddFlangesDefaultRules(double size)
{
  if (!_rulesSet)
    return E_UNEXPECTED;
  if (size <= 0.0)
    return E_INVALIDARG;
  if (VyrQelRuleMaking::Find(_rulesSet, "Mesh", "VyrQelStMeshFlangesRule").Size() > 0)
    return S_OK;
  Print("VyrQelExtIRulesMesher::AddDefaultRules:Creation d'une regle de Flange par defaut\n");
  // The recognition rule alone would register flanges that no rule meshes: both kinds or neither.
  VyrIQelRule* meshRule = VyrQelRuleMaking::CreateRule("VyrQelStMeshFlangesRule_Default");
  if (!meshRule)
    return VYR_FAIL("the default flange rule could not be made");
  meshRule->Release();
  for (int n = 1; n <= kFlangePairs; ++n)
  {
    VYR_TRY(AddPlainRule(_rulesSet, "VyrQelTopRuleRecognizeFlanges_Default"));
    VYR_TRY(AddSelectedRule(_rulesSet, "VyrQelStMeshFlangesRule_Default", VyrQelShapeFlange, LowerBound(size, n),
                            UpperBound(size, n), "NbMinRows", n));
  }
  return S_OK;
}

// Works as the flange defaults do, with a fixed number of layers per range. The partition hex
// mesher gets none, and a fillet rule already in the set keeps them all out.
HRESULT VyrQelExtIRulesMesher::AddFilletsDefaultRules(double size)
{
  if (IsMesherOfKind(this, "VyrQelPartitionHexMesher"))
    return S_OK;
  if (!_rulesSet)
    return E_UNEXPECTED;
  if (size <= 0.0)
    return E_INVALIDARG;
  if (VyrQelRuleMaking::Find(_rulesSet, "Mesh", "VyrQelStFilletRule").Size() > 0)
    return S_OK;
  Print("VyrQelExtIRulesMesher::AddDefaultRules:Creation d'une regle de Fillet par defaut\n");
  for (int n = kFirstFilletLayers; n <= kLastFilletLayers; ++n)
  {
    VYR_TRY(AddPlainRule(_rulesSet, "VyrQelTopRuleRecognizeFillet"));
    VYR_TRY(AddSelectedRule(_rulesSet, "VyrQelStFilletRule_Default", VyrQelShapeFillet, LowerBound(size, n),
                            UpperBound(size, n), "NbLayers", n));
  }
  return S_OK;
}

// Adds an active-off suppression rule for fillets up to 5 times the size wide, so up to 20 for
// size 4. The minimum size has no influence. A rule that cannot be created is passed over with
// S_OK.
HRESULT VyrQelExtIRulesMesher::AddRemoveFilletRule(double, double size)
{
  if (!_rulesSet)
    return E_UNEXPECTED;
  VyrIQelRule* rule = VyrQelRuleMaking::CreateRule("VyrQelTopSuppressFilletRule", /*active=*/false);
  if (!rule)
    return S_OK;
  auto* selection = new VyrQelFeatureSelection();
  selection->SetType(VyrQelShapeFilletToRemove);
  // Both flags are set because each range is bounded below and above.
  const unsigned char flags[2] = {1, 1};
  const double widths[2] = {0.0, kRemoveFilletRatio * size};
  const double second[2] = {0.0, kRemoveFilletSecondBound};
  selection->SetParameterRange(0, flags, widths);
  selection->SetParameterRange(1, flags, second);
  rule->SetSelection(selection);
  selection->Release();
  _rulesSet->AddRule(rule);
  rule->Release();
  return S_OK;
}

// Adds the volatile rules that let simple regions be meshed in a mapped way: 3D holes, fillets if
// switched on, and rectangles. Nothing is added when automatic mapping is off or the shape is 4. A
// failure on the way leaves the rules added so far in the set, and BuildRulesSet passes the
// failure on.
HRESULT VyrQelExtIRulesMesher::AddDefaultRulesForMappedMeshing()
{
  if (!_rulesSet)
    return E_UNEXPECTED;
  static const VyrSwitch skipAutoMap("VyrQelSkipAutoMap");
  // BuildRulesSet tests the same switch before calling; the test here covers other callers.
  if (skipAutoMap.IsOn())
    return S_FALSE;
  if (IsMesherOfKind(this, "VyrQelSurfaceRulesMesher_Memory") || IsMesherOfKind(this, "VyrQelOrphanRulesMesher_Memory"))
    return S_FALSE;

  bool autoMap = false;
  int shape = kTriangles;
  double size = 0.0;
  double minimum = 0.0;
  const VyrIQelParameterAccess_var access = ParameterAccessOf(this);
  unsigned char autoMapValue = 0;
  // Only when "AutoMap" cannot be read does the surface mesher rule decide, and then mapping is on
  // for triangles only. The sizes read from that rule are starting values, which an access can
  // still replace further down.
  if (access && SUCCEEDED(access->GetParameter("AutoMap", autoMapValue)))
    autoMap = autoMapValue != 0;
  else
  {
    MesherRuleValues values;
    const HRESULT read = ReadMesherRule(_rulesSet, values);
    if (read != S_OK)
      return FAILED(read) ? read : S_OK;
    shape = values.shape;
    size = values.size;
    minimum = values.minimum;
    autoMap = shape == kTriangles;
  }
  static const VyrSwitch forceAutoMap("VyrQelForceAutoMap");
  // The switch turns mapping on whatever was read, but shape 4 still prevents it below.
  if (forceAutoMap.IsOn())
    autoMap = true;
  if (access)
    access->GetParameter("ElementShape", shape);
  if (shape == kNoMappedMeshing || !autoMap)
    return S_OK;
  if (access)
  {
    access->GetParameter("MeshSize", size);
    access->GetParameter("MinSize", minimum);
  }

  // Recognition is added only when no rule of the set deals with 3D holes yet; the two mesh rules
  // below are added in either case.
  if (VyrQelRuleMaking::Find(_rulesSet, nullptr, nullptr, VyrQelShape3DHole).Size() == 0)
    VYR_TRY(AddPlainRule(_rulesSet, "VyrQelTopRuleRecognize3DHole_Volatile"));
  // The two rules meet at 0.7 times the size. With size 10, holes up to 7 ask for at least 4
  // elements and larger ones for at least 6.
  VYR_TRY(AddSelectedRule(_rulesSet, "VyrQelStMesh3DHoleRule_Volatile", VyrQelShape3DHole, 0.0,
                          kSmall3DHoleRatio * size, "NbMinElements", 4));
  VYR_TRY(AddSelectedRule(_rulesSet, "VyrQelStMesh3DHoleRule_Volatile", VyrQelShape3DHole,
                          kSmall3DHoleRatio * size, kUnbounded, "NbMinElements", 6));

  static const VyrSwitch autoFilletRule("VyrQelAutoFilletRule");
  // Stays null when some rule of the set already deals with fillets; every path below has to allow
  // for that.
  VyrIQelRule* recognizeFillet = nullptr;
  if (VyrQelRuleMaking::Find(_rulesSet, nullptr, nullptr, VyrQelShapeFillet).Size() == 0)
  {
    recognizeFillet = VyrQelRuleMaking::CreateRule("VyrQelTopRuleRecognizeFillet");
    if (!recognizeFillet)
      return VYR_FAIL("the fillet recognition rule could not be made");
  }
  VyrIQelRule* fillet = VyrQelRuleMaking::CreateRule("VyrQelStFilletRule_Volatile");
  if (!fillet)
  {
    if (recognizeFillet)
      recognizeFillet->Release();
    return VYR_FAIL("the fillet rule could not be made");
  }
  // The larger of a size-based and a minimum-based bound is taken at each end, so small fillets
  // are left out when the minimum size is large. Size 10 with minimum 2 gives 5 to 15; with
  // minimum 6 it gives 12 to 18.
  VyrQelRuleMaking::Select(fillet, VyrQelShapeFillet, true, std::max(0.5 * size, 2.0 * minimum),
                           std::max(1.5 * size, 3.0 * minimum));
  const int minLayers = 2;
  fillet->SetParameter("NbMinLayers", 1, &minLayers);
  // Both fillet rules exist by now, so each branch must either hand them over to the set or
  // release them. The recognition rule is added first, and if that fails only the fillet rule is
  // still held here.
  if (autoFilletRule.IsOn())
  {
    const HRESULT added = recognizeFillet ? VyrQelRuleMaking::AddAndRelease(_rulesSet, recognizeFillet) : S_OK;
    if (FAILED(added))
    {
      fillet->Release();
      return added;
    }
    VYR_TRY(VyrQelRuleMaking::AddAndRelease(_rulesSet, fillet));
  }
  else
  {
    if (recognizeFillet)
      recognizeFillet->Release();
    fillet->Release();
  }

  static const VyrSwitch skipRectangle("VyrQelAutoMapSkipRectangle");
  VyrIQelRule* rectangle = VyrQelRuleMaking::CreateRule("VyrQelTopRuleRecognizeRectangle");
  if (!rectangle)
    return VYR_FAIL("the rectangle recognition rule could not be made");
  const double deviation = 0.0;
  rectangle->SetParameter("MaxDeviation", 1, &deviation);
  VyrIQelRule* autoMapRule = VyrQelRuleMaking::CreateRule("VyrQelStAutoMapRule");
  if (!autoMapRule)
  {
    rectangle->Release();
    return VYR_FAIL("the automatic mapping rule could not be made");
  }
  // The range from 0 to 1e20 lets rectangles of practically any size be mapped, with at least one
  // layer.
  VyrQelRuleMaking::Select(autoMapRule, VyrQelShapeRectangle, true, 0.0, kUnbounded);
  const int rows = 1;
  autoMapRule->SetParameter("NbMinLayers", 1, &rows);
  // The rectangle recognition and the mapping rule go in together or not at all; with the switch
  // on, both are released.
  if (!skipRectangle.IsOn())
  {
    const HRESULT added = VyrQelRuleMaking::AddAndRelease(_rulesSet, rectangle);
    if (FAILED(added))
    {
      autoMapRule->Release();
      return added;
    }
    VYR_TRY(VyrQelRuleMaking::AddAndRelease(_rulesSet, autoMapRule));
  }
  else
  {
    rectangle->Release();
    autoMapRule->Release();
  }
  // The rules just added have not been ordered yet, so the whole set is sorted before it is handed
  // back.
  return SortRules();
}
