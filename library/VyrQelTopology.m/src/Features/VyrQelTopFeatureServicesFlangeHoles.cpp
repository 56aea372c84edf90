// The flange holes made their own ring domains under the meshing rules, or suppressed under the
// suppression rules.
#include "VyrQelTopFeatureServices.h"

#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathPoint.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureFaceRemoval.h"
#include "VyrQelTopFeatureFlangeHole.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrScopeExit.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kMeshRuleType = "VyrQelStMeshFlangeHoleRule";
constexpr const char* kSuppressRuleType = "VyrQelTopRuleSuppressFlangeHole";
constexpr double kPairingRatio = 0.01;  // of the topology size: a lip vertex close enough to use
constexpr int kFree = static_cast<int>(VyrQelTopEdgeStatus::Free);
constexpr int kRemovedFace = 0x20;
// What CutEdgeOrBetter answers for an edge cut or a vertex reused; more means it could not.
constexpr int kLastGoodCut = 2;

void RulesOfType(const VyrQelRulesSet* set, const char* type, int active, VyrQelList<VyrIQelRule>& rules)
{
  VyrQelRuleFilter filter;
  filter.Type = type;
  filter.Active = active;
  set->GetRules(rules, filter);
}

// The flange hole's measure as a rule sees it; null when it cannot be made.
VyrQelGeometricFeature* Measure(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* hole, double topologySize,
                                bool checked)
{
  // The caller owns the result and must release it. With checked false a failure to gather or
  // measure would be let through and the parameters used as they stand; both callers pass true.
  VyrQelTopSkin skin(algorithms, 0);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  const HRESULT gathered = hole->GetAllFaces(&skin);
  const HRESULT measured = VyrQelTopFeatureFlangeHole::ComputeParameters(algorithms->GetTopManager(), skin,
                                                                         topologySize, minHeight, maxHeight, diameter);
  if (checked && (FAILED(gathered) || FAILED(measured)))
    return nullptr;
  auto* feature = new VyrQelGeometricFeature();
  feature->SetShape(VyrQelShapeFlangeHole);
  // Each parameter is a pair of equal bounds, and the height is the largest one. Diameter 8 with
  // heights from 3 to 5 gives {8, 8, 5, 5}.
  const double pairs[4] = {diameter, diameter, maxHeight, maxHeight};
  if (FAILED(feature->SetGeometricParameters(2, pairs)))
  {
    // The caller gets null here and could not release the feature itself.
    feature->Release();
    return nullptr;
  }
  return feature;
}

// The order of the list sets the priority: when two rules take the hole, the earlier one wins. A
// rule whose selection fails or is null is passed over.
VyrIQelRule* FirstRuleTaking(const VyrQelList<VyrIQelRule>& rules, const VyrQelGeometricFeature* feature)
{
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && feature->IsInScope(selection))
      return rule;
  }
  return nullptr;
}

// Lets PairVertices tell the base from the lip. allFree starts true and one edge that is not free
// clears it, so a contour without edges counts as free with length 0.
struct ContourMeasure
{
  VyrQelTopDomainContour* contour = nullptr;
  double length = 0.0;
  bool allFree = true;
};

ContourMeasure MeasureContour(VyrQelTopDomainContour* contour)
{
  ContourMeasure measure{contour, 0.0, true};
  for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(index);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    measure.length += edge->GetLengthOnTess();
    // The flag cannot come back once lost. Edges of 3 (free), 4 (not free) and 5 (free) give
    // length 12 and allFree false.
    measure.allFree = measure.allFree && edge->IsFlagged(kFree) > 0;
  }
  return measure;
}

// One constrained vertex on each contour of the collar's domain, facing each other: the base
// vertex and the point of the lip nearest to it (cut there unless a lip vertex is close enough).
HRESULT PairVertices(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* domain)
{
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!modifier || !specs)
    return VYR_FAIL("the topology has no modifier or no global specifications");
  // With a maximum size of 20 the tolerance is 0.2. It decides whether an end of the lip edge is
  // near enough to be used instead of a cut, and is handed to the cut itself.
  const double tolerance = kPairingRatio * specs->GetMaxSize();

  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  // Mode 2 of ManageFeatureConstraints also accepts a domain with one contour, so this case can
  // occur. Both entries are read below without a further test.
  if (contours.Size() != 2 || !contours.GetAt(0) || !contours.GetAt(1))
    return VYR_FAIL("the collar's domain has not two active contours");
  const ContourMeasure first = MeasureContour(static_cast<VyrQelTopDomainContour*>(contours.GetAt(0)));
  const ContourMeasure second = MeasureContour(static_cast<VyrQelTopDomainContour*>(contours.GetAt(1)));
  const ContourMeasure* base = nullptr;
  const ContourMeasure* lip = nullptr;
  if (first.allFree != second.allFree)
  {
    lip = first.allFree ? &first : &second;
    base = first.allFree ? &second : &first;
  }
  else
  {
    // When free edges do not tell the contours apart, the longer one is the base: 30 against 24
    // makes the 30 the base. Equal lengths make the second one the base, as the comparison is
    // strict.
    base = first.length > second.length ? &first : &second;
    lip = base == &first ? &second : &first;
  }

  VyrQelTopVertex* baseVertex = nullptr;
  for (int index = 0; index < base->contour->GetNumberOfComponents() && !baseVertex; ++index)
    if (VyrQelTopEdgeUse* use = base->contour->GetComponentAt(index))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      baseVertex = start;  // the first use that has a start vertex gives it
    }
  if (!baseVertex)
    return VYR_FAIL("the base contour of the collar has no vertex");
  double point[3];
  baseVertex->GetCurrentCoor(point);

  // Searches the lip edges for the point closest to the base vertex, keeping the edge, the
  // abscissa along it and the point together. An abscissa of -1 marks that nothing was found.
  VyrQelTopEdge* nearest = nullptr;
  double nearestAbscissa = -1.0;
  double nearestDistance = DBL_MAX;
  double nearestPoint[3] = {0.0, 0.0, 0.0};
  for (int index = 0; index < lip->contour->GetNumberOfComponents(); ++index)
  {
    VyrQelTopEdgeUse* use = lip->contour->GetComponentAt(index);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    // Skipping edges of almost no length also keeps the division by GetLengthOnTess at the cut
    // from being one by zero.
    if (!curve || edge->GetLengthOnTess() < DBL_EPSILON)
      continue;
    double closest[3];
    double abscissa = 0.0;
    double distance = DBL_MAX;
    curve->ClosestPoint(point, closest, abscissa, distance);
    // Strict, so the first of two equally near edges is kept, as when the closest point is a
    // vertex that both share.
    if (distance < nearestDistance)
    {
      nearest = edge;
      nearestAbscissa = abscissa;
      nearestDistance = distance;
      nearestPoint[0] = closest[0];
      nearestPoint[1] = closest[1];
      nearestPoint[2] = closest[2];
    }
  }
  if (!nearest || nearestAbscissa < 0.0)
    return VYR_FAIL("no lip edge faces the base vertex");

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  nearest->GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the lip edge has lost a vertex");
  // Read before the cut, which may change the edge. start likewise still names the former vertex
  // afterwards.
  const bool loop = nearest->IsLoop() != 0;
  double startXyz[3];
  double endXyz[3];
  start->GetCurrentCoor(startXyz);
  end->GetCurrentCoor(endXyz);
  const double toStart = (VyrMathPoint(nearestPoint) - VyrMathPoint(startXyz)).HypotNorm();
  const double toEnd = (VyrMathPoint(nearestPoint) - VyrMathPoint(endXyz)).HypotNorm();

  // With both ends at least the tolerance away the edge is cut; with both within it the nearer end
  // is used; otherwise the one within it is. For a tolerance of 0.2, distances 4 and 6 cut the
  // edge, 0.1 and 0.05 give end, and 0.1 and 9.9 give start.
  VyrQelTopVertex* target = nullptr;
  if (toStart >= tolerance && toEnd >= tolerance)
  {
    VyrQelTopEdge* cutFirst = nullptr;
    VyrQelTopEdge* cutSecond = nullptr;
    int kind = 0;
    // The abscissa is a length along the edge while the cut is given a fraction: 4 on an edge of
    // length 10 becomes 0.4. The two edges and the kind that come back are not used.
    const int cut = modifier->CutEdgeOrBetter(nearest, nearestAbscissa / nearest->GetLengthOnTess(), tolerance,
                                              target, cutFirst, cutSecond, kind);
    // Past a cut or a reused vertex the lip edge is left as it was: its former vertex stays, and
    // a vertex that the answer still names (one it could not activate) is paired all the same.
    if (cut <= kLastGoodCut)
    {
      if (!target)
        return VYR_FAIL("the lip edge could not be cut in front of the base vertex");
      // A loop begins and ends at one vertex. Once target lies on it, the former vertex is
      // inactivated so that target takes its place instead of leaving two.
      if (loop)
      {
        VyrQelTopEdgeWire* wire = nullptr;
        modifier->InactivateVertex(start, wire, 1, nullptr);
      }
    }
  }
  else if (toStart <= tolerance && toEnd <= tolerance)
    target = toStart < toEnd ? start : end;
  else
    target = toStart <= tolerance ? start : end;
  if (!target)
    return VYR_FAIL("no lip vertex faces the base vertex");
  // The base comes first; if the lip vertex then cannot be constrained, the base vertex stays
  // constrained and the failure is returned.
  VYR_TRY(modifier->StreamConstraintState(baseVertex, 1));
  return modifier->StreamConstraintState(target, 1);
}
}  // namespace

HRESULT VyrQelTopFeatureServices::ProcessFlangeHoles(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!features || !set)
    return VYR_FAIL("the topology has no feature manager or no rule set");
  VyrQelList<VyrIQelRule> rules;
  RulesOfType(set, kMeshRuleType, 0, rules);
  FilterFlangeHoles(algorithms, rules, features->GetFirstFeature(VyrQelTopFeatureTypeFlangeHole),
                    VyrQelShapeFlangeHole);
  return S_OK;
}

// Each hole is measured, matched with a rule, given its domain and then its vertices. A hole that
// fails one of the first three steps is left there and the loop goes on, so S_OK does not tell how
// many were handled.
HRESULT VyrQelTopFeatureServices::FilterFlangeHoles(VyrQelTopManagerAlgorithms* algorithms,
                                                    VyrQelList<VyrIQelRule>& rules, VyrQelTopFeature* firstHole,
                                                    VyrQelGeometricFeatureShape shape)
{
  if (!firstHole)
    return S_OK;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("the topology has no global specifications");
  if (shape != VyrQelShapeFlangeHole)
    return E_INVALIDARG;
  if (!algorithms->GetFeatureManager())
    return VYR_FAIL("the topology has no feature manager");

  for (VyrQelTopFeature* hole = firstHole; hole; hole = hole->GetNext())
  {
    VyrQelGeometricFeature* measure = Measure(algorithms, hole, specs->GetMaxSize(), true);
    if (!measure)
      continue;
    const VyrScopeExit release([measure] { measure->Release(); });
    if (!FirstRuleTaking(rules, measure))
      continue;
    VyrQelTopDomain* domain = nullptr;
    // Mode 2 constrains the boundary and lets the domain have two contours, base and lip. Success
    // with a null domain is possible, hence the separate test.
    if (FAILED(ManageFeatureConstraints(algorithms, hole, 2, domain, nullptr)) || !domain ||
        !algorithms->GetModifier())
      continue;
    // The result is not read: a domain that cannot be paired, such as one with a single contour,
    // stays as made, without the facing vertices.
    PairVertices(algorithms, domain);
  }
  return S_OK;
}

// Makes the vertex pair for a domain that already exists. The feature is required but not read
// further, as the pairing works from the domain's contours; a failure of the pairing is returned
// as E_FAIL.
HRESULT VyrQelTopFeatureServices::CreateFlangeHolesVertices(VyrQelTopManagerAlgorithms* algorithms,
                                                            VyrQelTopFeature* feature, VyrQelTopDomain* domain)
{
  if (!algorithms || !feature || !domain)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager || !algorithms->GetModifier() || !manager->GetMeshSpecs())
    return VYR_FAIL("the topology has no manager, modifier or global specifications");
  return FAILED(PairVertices(algorithms, domain)) ? E_FAIL : S_OK;
}

// The order of the steps matters. Fillets are removed first, the geometric features are created
// while the holes can still be measured, then the faces are inactivated, and last each hole is
// filled and its feature deleted. No rule set or no matching rule is a success with nothing
// changed.
HRESULT VyrQelTopFeatureServices::ProcessFlangeHolesRemoval(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology)
    return VYR_FAIL("the topology has no manager or no component");
  VyrQelRulesSet* set = topology->GetRulesSet();
  if (!set)
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!modifier || !features || !algorithms->GetFilletManager())
    return VYR_FAIL("the topology has no modifier, feature manager or fillet manager");

  VyrQelList<VyrIQelRule> rules;
  RulesOfType(set, kSuppressRuleType, 1, rules);
  if (rules.Size() == 0)
    return S_OK;
  VyrQelList<VyrQelTopFeature> holes;
  VyrQelList<VyrIQelRule> holeRules;
  VyrQelListOfTopologicalObject faces;
  FilterFlangeHolesToRemove(algorithms, rules, features->GetFirstFeature(VyrQelTopFeatureTypeFlangeHole),
                            VyrQelShapeFlangeHole, holes, holeRules, faces);
  // The two lists are parallel, with entry i of one belonging to entry i of the other, so
  // differing sizes end the work before the topology is touched.
  if (holes.Size() != holeRules.Size())
  {
    VyrQelTraceServices::QelLogError("VyrQelTopFeatureServices", __LINE__, "\"Invalid rule definition\"", E_FAIL);
    return VYR_FAIL("the flange holes and their rules do not pair up");
  }

  // Faces are gathered hole by hole, so two holes that share a face can list it twice.
  faces.RemoveDuplicate();
  modifier->DeleteFilletsFromFaces(&faces);
  for (VyrQelTopFeature* hole : holes)
  {
    if (!hole)
      break;
    CreateGeometricFeatureForFlangeHoleVisu(algorithms, hole);
  }

  VyrQelTopInactivateFeatureFaces(modifier, faces, kRemovedFace);

  for (VyrQelTopFeature* hole : holes)
  {
    if (!hole)
      break;
    VyrQelTopSkin skin(algorithms, 1);
    hole->GetAllFaces(&skin);
    VyrQelTopFace* filled = nullptr;
    // The faces come from the hole's own feature, so deleting that feature has to wait until this
    // call is done.
    modifier->CreateFaceWithHole(skin.GetFaceList(), filled);
    VyrQelTopFeature* doomed = hole;
    features->DeleteFeature(doomed);
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::FilterFlangeHolesToRemove(VyrQelTopManagerAlgorithms* algorithms,
                                                            VyrQelList<VyrIQelRule>& rules,
                                                            VyrQelTopFeature* firstHole,
                                                            VyrQelGeometricFeatureShape shape,
                                                            VyrQelList<VyrQelTopFeature>& holes,
                                                            VyrQelList<VyrIQelRule>& holeRules,
                                                            VyrQelListOfTopologicalObject& faces)
{
  // The outputs are emptied before the checks, so a failure leaves no entries from an earlier
  // call.
  holes.RemoveAll();
  holeRules.RemoveAll();
  faces.RemoveAll();
  if (!algorithms || shape != VyrQelShapeFlangeHole)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the topology has no manager");
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!specs)
    return S_OK;
  if (!manager->GetTessSupport())
    return VYR_FAIL("the topology has no support");
  for (VyrQelTopFeature* hole = firstHole; hole; hole = hole->GetNext())
  {
    VyrQelGeometricFeature* measure = Measure(algorithms, hole, specs->GetMaxSize(), true);
    if (!measure)
      continue;
    const VyrScopeExit release([measure] { measure->Release(); });
    VyrIQelRule* rule = FirstRuleTaking(rules, measure);
    if (!rule)
      continue;
    // The hole and its rule are added together, which keeps the two lists the same length. Holes
    // with 3 and 2 faces give two holes, two rules and one flat list of five faces.
    holes.Append(hole);
    holeRules.Append(rule);
    VyrQelTopSkin skin(algorithms, 0);
    hole->GetAllFaces(&skin);
    for (int index = 0; index < skin.GetNbFaces(); ++index)
      faces.Append(skin.GetFace(index));
  }
  return S_OK;
}

// Must be called while the hole still has its faces, as both the dimensions and the supports are
// read from them. Without global specifications it creates nothing and answers S_OK.
HRESULT VyrQelTopFeatureServices::CreateGeometricFeatureForFlangeHoleVisu(VyrQelTopManagerAlgorithms* algorithms,
                                                                          VyrQelTopFeature* feature)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!feature || !manager || !modifier)
    return VYR_FAIL("no feature, topology manager or modifier");
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!specs)
    return S_OK;
  VyrQelTopSkin skin(algorithms, 0);
  feature->GetAllFaces(&skin);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  VyrQelTopFeatureFlangeHole::ComputeParameters(manager, skin, specs->GetMaxSize(), minHeight, maxHeight, diameter);
  const double pairs[4] = {diameter, diameter, maxHeight, maxHeight};
  if (skin.GetNbFaces() == 0)
    return VYR_FAIL("the flange hole has no face");
  VyrRawColl<int> supports;
  // A face without an underlying VyrFace adds no tag, so supports can be shorter than the skin, or
  // even empty.
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    if (VyrQelTopFace* face = skin.GetFace(index); face && face->GetVyrFace())
      supports.Append(static_cast<int>(face->GetVyrFace()->GetTag()));
  const VyrRawColl<int> none;
  if (!modifier->CreateGeometricFeature(VyrQelShapeFlangeHole, 2, pairs, &none, &supports, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr))
    return VYR_FAIL("the flange hole's geometric feature was not created");
  return S_OK;
}
