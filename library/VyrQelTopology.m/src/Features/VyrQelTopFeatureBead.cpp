/*
 * Recognises beads among the work features of a topology, then locates the vertices of a bead,
 * traces its dimensions and matches them against meshing rules. ComputeBeads marks each work
 * feature as tested, passes it to CheckBeadValidity and, when it is accepted, creates a bead that
 * copies its data. Code that needs the topology reaches it through one chain, from feature manager
 * to manager algorithms to top manager, and stops early when a link is missing. Measurements start
 * from a temporary skin filled with the feature's faces.
 */
#include "VyrQelTopFeatureBead.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopBeadTools.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <cfloat>
#include <memory>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureBead, VyrQelTopFeatureTypeBead);

namespace
{
using namespace VyrQelTopBeadTools;

constexpr std::uint32_t kTestedByBead = 0x1;  // context bit of the work features
constexpr std::uint32_t kTakenByBead = 0x1;   // type bit of the work features
constexpr double kWidthRatio = 6.0;           // of the topology size: the widest bead
constexpr double kShortContourRatio = 10.0;   // of the topology size: a shorter outline is measured whole

// The rules of a late type in the rule set, appended to found.
void AppendRules(const VyrQelRulesSet* set, const char* type, int active, VyrQelList<VyrIQelRule>& found)
{
  VyrQelRuleFilter filter;
  filter.Type = type;
  filter.Active = active;
  // Filled apart from found, which already holds the rules of the types asked for earlier.
  VyrQelList<VyrIQelRule> rules;
  set->GetRules(rules, filter);
  for (VyrIQelRule* rule : rules)
    found.Append(rule);
}

VyrQelRulesSet* RulesSetOf(const VyrQelTopFeature* feature, HRESULT& failure)
{
  // The code is set ahead of each stage, so an early return carries the right one: E_UNEXPECTED
  // without a feature manager, E_FAIL when a later link of the chain is missing, S_OK only once
  // the set is found.
  failure = E_UNEXPECTED;
  VyrQelTopFeatureManager* features = feature->GetFeatureManager();
  if (!features)
    return nullptr;
  failure = E_FAIL;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (set)
    failure = S_OK;
  return set;
}
}  // namespace

VyrQelTopFeatureBead::VyrQelTopFeatureBead(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                           std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
  // A new bead has two vertex slots, both with tag 0.
  SetNbVertices(2);
  const std::uint32_t none[2] = {0, 0};
  SetTagVertices(none);
}

VyrQelTopFeatureBead::~VyrQelTopFeatureBead() { Remove(); }

// Each argument points to two values, the minimum first and the maximum second, which is the order
// DumpDimensions prints.
void VyrQelTopFeatureBead::SetDimensions(const double* length, const double* width, const double* height)
{
  for (int k = 0; k < 2; ++k)
  {
    _Length[k] = length[k];
    _Width[k] = width[k];
    _Height[k] = height[k];
  }
}

void VyrQelTopFeatureBead::GetDimensions(double* length, double* width, double* height) const
{
  for (int k = 0; k < 2; ++k)
  {
    length[k] = _Length[k];
    width[k] = _Width[k];
    height[k] = _Height[k];
  }
}

void VyrQelTopFeatureBead::DumpDimensions(const VyrQelTopFeature* feature, const char* head, const char* tail)
{
  VyrQelTopFeatureManager* features = feature->GetFeatureManager();
  if (!features)
    return;
  VyrQelTraceServices::_Print->TraPrint(head, feature->GetTag());
  // The qualified name bypasses any override. Dispatching to the bead's own Dump would come
  // straight back here and never end.
  feature->VyrQelTopFeature::Dump();
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  if (!algorithms)
    return;
  VyrQelTopSkin skin(algorithms, 1);
  if (FAILED(feature->GetAllFaces(&skin)))
    return;
  VyrQelList<VyrQelPointOnSupport> points;
  feature->GetPoints(points);
  // Only a dart is measured as a dart; every other feature type is measured as a bead.
  const VyrQelGeometricFeatureShape shape =
      feature->GetFeatureType() == VyrQelTopFeatureTypeDart ? VyrQelShapeDart : VyrQelShapeBead;
  double length[2];
  double width[2];
  double height[2];
  if (SUCCEEDED(ComputeDimensions(algorithms, shape, &skin, points, length, width, height)))
  {
    VyrQelTraceServices::_Print->TraPrint(
        " LengthMin=%f, lengthMax=%f , widthMin=%f, widthMax=%f, heightMin=%f, heightMax=%f \n", length[0],
        length[1], width[0], width[1], height[0], height[1]);
    VyrQelTraceServices::_Print->TraPrint("%s", tail);
  }
}

void VyrQelTopFeatureBead::Dump() const
{
  DumpDimensions(this, " \n******* Dump Bead = %u  ***********\n", " ****** Fin Dump Bead  ********\n");
}

// Gives two vertices on a short outline and one for each stored point on a longer one. The
// caller's array needs three doubles per vertex, so at least six. On failure count stays 0.
HRESULT VyrQelTopFeatureBead::LocateVertices(int& count, double* coordinates)
{
  count = 0;
  VyrQelTopFeatureManager* features = GetFeatureManager();
  if (!features)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("the topology has no mesh specifications");
  VyrQelTopSkin skin(algorithms, 1);
  VYR_TRY(GetAllFaces(&skin));
  VyrQelTopWire* contour = skin.GetExternalContour();
  const CurveRef curve(contour ? contour->BuildCurve(1) : nullptr);
  if (!curve)
    return VYR_FAIL("a bead's outline has no polyline");
  const double topologySize = specs->GetMaxSize();
  // With a topology size of 5, an outline of up to 50 is measured whole, and a longer one relies
  // on the points stored on the feature.
  if (CurveLength(curve.get()) <= kShortContourRatio * topologySize)
  {
    double* xyz = nullptr;
    int n = curve->GetCoordinates(xyz);
    // Takes ownership before the first test, so the array is freed on each return below.
    const std::unique_ptr<double[]> owned(xyz);
    if (!xyz)
      return VYR_FAIL("a bead's outline gives no coordinates");
    // Filtering works in place and may lower n, so the diameter must be computed afterwards with
    // the new count.
    VYR_TRY(VyrQelMath::FilterCoordinates(n, xyz));
    int i = 0;
    int j = 0;
    if (VyrQelMath::Diameter(n, xyz, i, j) < 0.0)
      return VYR_FAIL("a bead's outline has fewer than two points");
    for (int k = 0; k < 3; ++k)
    {
      // Diameter returns the indices of two points; each point takes three consecutive doubles, so
      // point i starts at 3 * i.
      coordinates[k] = xyz[3 * i + k];
      coordinates[3 + k] = xyz[3 * j + k];
    }
    count = 2;
    return S_OK;
  }
  VyrQelList<VyrQelPointOnSupport> points;
  GetPoints(points);
  for (const VyrQelPointOnSupport* point : points)
  {
    // The first null point ends the list, and count keeps the vertices written so far.
    if (!point)
      break;
    point->GetCoordinates(coordinates + 3 * count);
    ++count;
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureBead::BeadRules(const VyrQelTopFeature* feature, VyrQelList<VyrIQelRule>& rules)
{
  // Emptied before the rule set is looked up, so a failure leaves no rules from an earlier call.
  rules.RemoveAll();
  HRESULT failure = S_OK;
  const VyrQelRulesSet* set = RulesSetOf(feature, failure);
  if (!set)
    return failure;
  AppendRules(set, "VyrQelTopSuppressBeadRule", 1, rules);
  AppendRules(set, "VyrQelStBeadRule", 1, rules);
  AppendRules(set, "VyrQelStBeadRule_Default", 1, rules);
  return S_OK;
}

HRESULT VyrQelTopFeatureBead::GetRules(VyrQelList<VyrIQelRule>& rules) { return BeadRules(this, rules); }

// Returns 1 as soon as one rule's selection accepts the measured feature. An empty rule list, a
// missing manager or a failed measurement all give 0, so the caller cannot tell them from a
// feature out of scope.
int VyrQelTopFeatureBead::InScope(VyrQelTopFeature* feature, VyrQelList<VyrIQelRule>& rules,
                                  VyrQelGeometricFeatureShape shape)
{
  VyrQelTopFeatureManager* features = feature->GetFeatureManager();
  VyrQelTopManagerAlgorithms* algorithms = features ? features->GetTopManagerAlgorithms() : nullptr;
  if (rules.Size() == 0 || !algorithms)
    return 0;
  VyrQelTopSkin skin(algorithms, 1);
  if (FAILED(feature->GetAllFaces(&skin)))
    return 0;
  VyrQelList<VyrQelPointOnSupport> points;
  feature->GetPoints(points);
  double length[2];
  double width[2];
  double height[2];
  const VyrQelGeometricFeatureShape measured = shape == VyrQelShapeDart ? VyrQelShapeDart : VyrQelShapeBead;
  if (FAILED(VyrQelTopFeatureServices::ComputeFeatureDimensions(algorithms, measured, &skin, points, length, width,
                                                                height)))
    return 0;
  // The probe is a temporary geometric feature that carries the measured ranges to the rule
  // selections. The scope exit releases it on the early return from the loop as well as at the
  // end.
  auto* probe = new VyrQelGeometricFeature();
  const VyrScopeExit release([probe] { probe->Release(); });
  probe->SetShape(shape);
  // Three minimum and maximum pairs in the order width, height, length. This differs from the
  // order of the arguments above, and swapping pairs would test a width against a length range.
  const double ranges[6] = {width[0], width[1], height[0], height[1], length[0], length[1]};
  probe->SetGeometricParameters(3, ranges);
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && probe->IsInScope(selection))
      return 1;
  }
  return 0;
}

int VyrQelTopFeatureBead::IsInScope(VyrQelList<VyrIQelRule> rules) { return InScope(this, rules, VyrQelShapeBead); }

HRESULT VyrQelTopFeatureAlgorithms::ComputeBeads()
{
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("bead recognition without topology or global specifications");
  const double start = VyrQelTimer(0);
  const double topologySize = specs->GetMaxSize();
  // Without a positive size no width or node count can be judged: no bead.
  if (topologySize > 0.0)
    for (VyrQelTopFeature* work = _Manager->GetFirstFeature(VyrQelTopFeatureTypeWork); work; work = work->GetNext())
    {
      // Must come before the check, which returns at once with valid at 0 when this bit is
      // missing.
      work->AddContext(kTestedByBead);
      unsigned char valid = 0;
      // With a size of 5 the width limit is 30. A failed check only skips this work feature, so
      // one unusable outline does not stop the recognition of the others.
      const HRESULT checked = VyrQelTopFeatureBead::CheckBeadValidity(work, kWidthRatio * topologySize, DBL_MAX,
                                                                      DBL_MAX, valid);
      if (FAILED(checked) || !valid)
        continue;
      if (VyrQelTopFeature* bead = _Manager->CreateFeature(VyrQelTopFeatureTypeBead))
        bead->CopyData(work);
      work->AddType(kTakenByBead);
    }
  // Each check activates the faces of its own skin on this same manager, so the activation is set
  // again for all faces once the loop is over.
  manager->ActivateAllTessFace(0, nullptr);
  VyrQelTraceServices::_Print->TraPrint("Time for beads recognition          : %.3f (ms)\n", VyrQelTimer(0) - start);
  return S_OK;
}
