// What the rules make of beads and half-beads: meshed as their own domain (with two vertices at the
// ends of a half-bead's free arc), or removed from the topology with their hole filled.
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBeadTools.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <vector>

namespace
{
using namespace VyrQelTopBeadTools;

// Compared with the support dimension to decide whether the contour edges of removed beads are
// reported.
constexpr int kSolid = 3;
constexpr double kCutToleranceRatio = 0.1;  // of the topology size: an end this near an edge end reuses it
constexpr std::uint32_t kOnClosedFillet = 0x4;  // type bit of the work features made for fillet loops

// The values are passed as plain integers to ManageFeatureConstraints. FilterBeads uses -1 beside
// them for a bead that no rule takes.
enum Decision : int
{
  Suppress = 0,
  Mesh = 1,
};

// Adds to the list without emptying it, so that several calls can gather rules of different types,
// as ProcessBeads does for the bead rules and their defaults. Within one type the order given by
// the rules set is kept.
void AppendRules(const VyrQelRulesSet* set, const char* type, int active, VyrQelList<VyrIQelRule>& found)
{
  VyrQelRuleFilter filter;
  filter.Type = type;
  filter.Active = active;
  VyrQelList<VyrIQelRule> rules;
  set->GetRules(rules, filter);
  for (VyrIQelRule* rule : rules)
    found.Append(rule);
}

// The first rule whose selection holds the geometric feature; null when none does.
VyrIQelRule* FirstRuleTaking(const VyrQelList<VyrIQelRule>& rules, const VyrQelGeometricFeature* feature)
{
  // List order is priority. A null rule, or one whose selection cannot be read, is passed over
  // without ending the search.
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && feature->IsInScope(selection))
      return rule;
  }
  return nullptr;
}

// Each dimension is a pair of lower and upper bound. The defaults span the whole range of a
// double, so a dimension that was never measured is unbounded rather than zero.
struct Dimensions
{
  double length[2] = {-DBL_MAX, DBL_MAX};
  double width[2] = {-DBL_MAX, DBL_MAX};
  double height[2] = {-DBL_MAX, DBL_MAX};

  // The ranges as the geometric features order them: width, height, length.
  void Ranges(double ranges[6]) const
  {
    // A width of 4 to 5, a height of 2 to 3 and a length of 20 to 20 come out as 4, 5, 2, 3, 20,
    // 20. This differs from the order of the members and of ComputeDimensions, so the pairs must
    // not be passed on directly.
    const double values[6] = {width[0], width[1], height[0], height[1], length[0], length[1]};
    std::copy(values, values + 6, ranges);
  }
};

// The feature's faces and its dimensions of the shape.
HRESULT Measure(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* feature,
                VyrQelGeometricFeatureShape shape, VyrQelTopSkin& skin, Dimensions& dimensions)
{
  // The faces are collected first because the computation below reads them from the skin. The
  // caller keeps the filled skin.
  VYR_TRY(feature->GetAllFaces(&skin));
  VyrQelList<VyrQelPointOnSupport> points;
  feature->GetPoints(points);
  return VyrQelTopFeature::ComputeDimensions(algorithms, shape, &skin, points, dimensions.length, dimensions.width,
                                             dimensions.height);
}

// A geometric feature of the shape carrying the dimensions; the caller releases it.
VyrQelGeometricFeature* Probe(VyrQelGeometricFeatureShape shape, const Dimensions& dimensions)
{
  auto* probe = new VyrQelGeometricFeature();
  probe->SetShape(shape);
  double ranges[6];
  dimensions.Ranges(ranges);
  // Three parameters, each a pair, hence the six values.
  probe->SetGeometricParameters(3, ranges);
  return probe;
}

// The vertex at a point of the domain's boundary: the nearest edge is cut there, or an end within
// tolerance is taken.
HRESULT VertexAt(VyrQelTopModifier* modifier, VyrQelTopDomain* domain, const VyrMathVector& point, double tolerance,
                 VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  VyrQelListOfTopologicalObject edges;
  // Listed anew on each call, because the cut made for one vertex can change the edges on which
  // the next is placed.
  domain->GetEdges(edges, 1, 2);
  if (edges.Size() == 0)
    return VYR_FAIL("a bead domain without edge");
  VyrQelTopEdge* best = nullptr;
  double bestDistance = DBL_MAX;
  double bestRatio = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    const double length = curve ? CurveLength(curve) : 0.0;
    // Written as a negation so that a NaN length is rejected too. It also protects the division by
    // the length further down.
    if (!(length >= kTiny))
      continue;
    double closest[3];
    // The negative starting values act as markers: if either is still negative after the call, the
    // edge has no usable closest point and is skipped.
    double s = -1.0;
    double distance = -1.0;
    curve->ClosestPoint(point.Data(), closest, s, distance);
    if (s < 0.0 || distance < 0.0)
      continue;
    // A lone edge is taken whatever its distance.
    if (edges.Size() == 1 || distance < bestDistance)
    {
      best = edge;
      bestDistance = distance;
      // Rounding can carry the position slightly past the end of the curve; the clamp keeps the
      // ratio within 0 to 1.
      bestRatio = std::clamp(s / length, 0.0, 1.0);
    }
  }
  if (!best)
    return VYR_FAIL("no edge of the bead domain near a vertex to place");
  const double length = best->GetLengthOnTess();
  // The tolerance is passed on only near an end. With length 100 and tolerance 2, a point at ratio
  // 0.5 is 50 from both ends and is cut with tolerance 0, exactly there. At ratio 0.01 it is 1
  // from the start, so the tolerance of 2 is passed and that end can be reused.
  const double cutTolerance =
      tolerance < length * bestRatio && tolerance < length - length * bestRatio ? 0.0 : tolerance;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  const std::int16_t cut = modifier->CutEdgeOrBetter(best, bestRatio, cutTolerance, vertex, first, second, kind);
  // A result above 2 counts as failure, and so does a result without a vertex, so on success the
  // caller has a vertex to use.
  if (cut > 2 || !vertex)
    return VYR_FAIL("a bead vertex could not be placed on its domain");
  return S_OK;
}
}  // namespace

// Gathers the suppression rules and the mesh rules once, then runs the beads and the half-beads
// through FilterBeads in turn. The status of those runs is not tested, so trouble with the beads
// does not keep the half-beads from being treated.
HRESULT VyrQelTopFeatureServices::ProcessBeads(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  // A missing rules set is an error here, whereas ProcessBeadsRemoval takes it as nothing to do.
  if (!features || !set)
    return VYR_FAIL("bead processing without topology, features or rules");
  VyrQelList<VyrIQelRule> suppression;
  AppendRules(set, "VyrQelTopSuppressBeadRule", 0, suppression);
  VyrQelList<VyrIQelRule> beadRules;
  AppendRules(set, "VyrQelStBeadRule", 0, beadRules);
  // The defaults join the same list. FilterBeads asks just whether some rule takes the bead, so
  // the order of the two types does not change the outcome.
  AppendRules(set, "VyrQelStBeadRule_Default", 0, beadRules);
  FilterBeads(algorithms, suppression, beadRules, features->GetFirstFeature(VyrQelTopFeatureTypeBead), VyrQelShapeBead);
  // Half-beads are measured and matched as beads here; FilterBeads tells them apart by the type of
  // the first feature.
  FilterBeads(algorithms, suppression, beadRules, features->GetFirstFeature(VyrQelTopFeatureTypeHalfBead),
              VyrQelShapeBead);
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::FilterBeads(VyrQelTopManagerAlgorithms* algorithms,
                                              VyrQelList<VyrIQelRule>& suppressionRules,
                                              VyrQelList<VyrIQelRule>& beadRules, VyrQelTopFeature* first,
                                              VyrQelGeometricFeatureShape shape)
{
  // Tested before the other arguments: an empty feature list is a success.
  if (!first)
    return S_OK;
  if (!algorithms || shape != VyrQelShapeBead)
    return E_INVALIDARG;
  if (!algorithms->GetTopManager() || !algorithms->GetFeatureManager())
    return VYR_FAIL("bead filtering without topology or features");
  // Read once from the head and applied to the whole chain, so the chain must hold features of a
  // single type.
  const VyrQelTopFeatureType type = first->GetFeatureType();
  for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
  {
    VyrQelTopSkin skin(algorithms, 1);
    Dimensions dimensions;
    // A bead that cannot be measured is left untouched and the walk goes on.
    if (FAILED(Measure(algorithms, feature, VyrQelShapeBead, skin, dimensions)))
      continue;
    VyrQelGeometricFeature* probe = Probe(VyrQelShapeBead, dimensions);
    const VyrScopeExit release([probe] { probe->Release(); });
    int decision = -1;
    // Suppression is asked first, so a bead taken by both kinds of rule is suppressed and not
    // meshed.
    if (FirstRuleTaking(suppressionRules, probe))
      decision = Suppress;
    else if (FirstRuleTaking(beadRules, probe))
      decision = Mesh;
    if (decision < 0)
      continue;
    VyrQelTopDomain* domain = nullptr;
    // The constraints are managed for both decisions, but a suppressed bead stops here: no
    // vertices, tags or dimensions are stored for it.
    if (FAILED(ManageFeatureConstraints(algorithms, feature, decision, domain, nullptr)) || !domain ||
        decision == Suppress)
      continue;
    if (type == VyrQelTopFeatureTypeHalfBead)
    {
      // This call stores the tags and dimensions of a half-bead itself, so the steps below are for
      // full beads.
      CreateBeadsVertices(algorithms, feature, domain);
      continue;
    }
    // The bead is measured again with a fresh skin after its constraints were managed, and these
    // values, not those used for the rule match, are stored.
    Dimensions measured;
    VyrQelTopSkin again(algorithms, 1);
    if (FAILED(Measure(algorithms, feature, VyrQelShapeBead, again, measured)))
      continue;
    // A full bead gets no end vertices, so its tags are written as zeros.
    const std::uint32_t none[VyrQelTopFeature::kMaxVertexTags] = {};
    feature->SetTagVertices(none);
    feature->SetDimensions(measured.length, measured.width, measured.height);
    feature->SetTagDomain(domain->GetTag());
  }
  return S_OK;
}

// Locates the ends of the arc, places a vertex at each on the domain's boundary, constrains both
// and writes the result on the feature. The feature's tags and dimensions are written last, so a
// failure on the way leaves them as they were.
HRESULT VyrQelTopFeatureServices::CreateBeadsVertices(VyrQelTopManagerAlgorithms* algorithms,
                                                      VyrQelTopFeature* feature, VyrQelTopDomain* domain)
{
  if (!algorithms || !feature || !domain)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!modifier || !specs)
    return VYR_FAIL("bead vertices without topology, modifier or global specifications");
  // With a maximum size of 20, an edge end within 2 of the wanted point can be reused instead of
  // cutting off a tiny edge.
  const double tolerance = kCutToleranceRatio * specs->GetMaxSize();
  VyrQelTopSkin skin(algorithms, 1);
  if (FAILED(feature->GetAllFaces(&skin)) || skin.GetNbFaces() == 0)
    return VYR_FAIL("a bead without faces");

  int count = 0;
  // Sized for the largest number of vertices a feature can keep, three coordinates each, although
  // just the first two points are used below.
  double coordinates[3 * VyrQelTopFeature::kMaxVertexTags] = {};
  VYR_TRY(feature->LocateVertices(count, coordinates));
  // Both ends of the free arc are needed; a feature that locates fewer gets no vertex.
  if (count < 2)
    return VYR_FAIL("a bead located fewer than two vertices");
  VyrQelTopVertex* vertices[2] = {nullptr, nullptr};
  // The points are placed one after the other, so the second search runs on the boundary as the
  // first cut left it.
  for (int k = 0; k < 2; ++k)
    VYR_TRY(VertexAt(modifier, domain, VyrMathVector(coordinates + 3 * k), tolerance, vertices[k]));
  // Constrained after both are placed, so a failure on the second does not leave the first one
  // constrained.
  for (VyrQelTopVertex* vertex : vertices)
    modifier->StreamConstraintState(vertex, 1);

  Dimensions dimensions;
  VyrQelList<VyrQelPointOnSupport> points;
  feature->GetPoints(points);
  VYR_TRY(VyrQelTopFeature::ComputeDimensions(algorithms, VyrQelShapeBead, &skin, points, dimensions.length,
                                              dimensions.width, dimensions.height));
  // The two ends fill the first slots; the remaining tags are zero, as for a bead without
  // vertices.
  std::uint32_t tags[VyrQelTopFeature::kMaxVertexTags] = {vertices[0]->GetTag(), vertices[1]->GetTag(), 0, 0};
  feature->SetTagVertices(tags);
  feature->SetTagDomain(domain->GetTag());
  feature->SetDimensions(dimensions.length, dimensions.width, dimensions.height);
  return S_OK;
}

// Selects the beads that a rule takes and whose contour can really be filled, by trying the fill
// and discarding its face. The trial activates tessellation faces and does not reset them;
// ProcessBeadsRemoval does that after the deletions. The four output lists are emptied first, even
// when the arguments are refused.
HRESULT VyrQelTopFeatureServices::FilterBeadsToRemove(VyrQelTopManagerAlgorithms* algorithms,
                                                      VyrQelList<VyrIQelRule>& rules, VyrQelTopFeature* first,
                                                      VyrQelGeometricFeatureShape shape,
                                                      VyrQelList<VyrQelTopFeature>& features,
                                                      VyrQelList<VyrIQelRule>& featureRules,
                                                      VyrQelListOfTopologicalObject& faces,
                                                      VyrQelListOfTopologicalObject& edges)
{
  features.RemoveAll();
  featureRules.RemoveAll();
  faces.RemoveAll();
  edges.RemoveAll();
  if (!algorithms || (shape != VyrQelShapeHalfBead && shape != VyrQelShapeBead))
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("bead removal without topology or support");
  const bool solid = manager->GetSupportDimension() == kSolid;

  for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
  {
    VyrQelTopSkin skin(algorithms, 1);
    if (FAILED(feature->GetAllFaces(&skin)))
      continue;
    VyrQelTopWire* contour = skin.GetExternalContour();
    if (!contour || contour->GetNbEdge() < 1)
      continue;
    bool free = false;
    // An edge of degree 1 has no face on its other side. A bead with such an edge on its contour
    // is not considered for removal.
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(contour->GetEdges()))
      free = free || (object && object->GetDegree(1) == 1);
    if (free)
      continue;
    Dimensions dimensions;
    VyrQelList<VyrQelPointOnSupport> points;
    feature->GetPoints(points);
    if (FAILED(VyrQelTopFeature::ComputeDimensions(algorithms, VyrQelShapeBead, &skin, points, dimensions.length,
                                                   dimensions.width, dimensions.height)))
      continue;
    VyrQelGeometricFeature* probe = Probe(VyrQelShapeBead, dimensions);
    const VyrScopeExit release([probe] { probe->Release(); });
    // The rule is looked up before the fill is tried, so beads that no rule takes do not cost a
    // trial.
    VyrIQelRule* rule = FirstRuleTaking(rules, probe);
    if (!rule)
      continue;

    // Parallel arrays: entry i of each describes the same contour edge. A face with three edges on
    // the contour is therefore listed three times.
    std::vector<VyrEdge*> cadEdges;
    std::vector<short> orientations;
    std::vector<VyrQelTessFace*> tessFaces;
    bool complete = true;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(contour->GetEdges()))
    {
      VyrCell* cell = edge ? edge->GetVyrCell(0) : nullptr;
      // The inside use leads to the bead's own face, whose tessellation is activated. The use on
      // the other side gives the orientation handed to the fill.
      VyrQelTopEdgeUse* inside = edge ? skin.GetEdgeUse(edge, 0, true) : nullptr;
      VyrQelTopFace* face = inside ? inside->GetFace() : nullptr;
      VyrQelTopEdgeUse* outside = edge ? skin.GetEdgeUse(edge, 1, true) : nullptr;
      if (!cell || cell->GetDimension() != 1 || !face || !face->GetTessFace() || !outside)
      {
        // One edge without its CAD edge, face or outside use rejects the whole bead, since the
        // contour would no longer be closed.
        complete = false;
        break;
      }
      cadEdges.push_back(static_cast<VyrEdge*>(cell));
      orientations.push_back(outside->IsFlagged(0x1) ? 1 : -1);
      tessFaces.push_back(face->GetTessFace());
    }
    if (!complete)
      continue;
    // Has to precede the fill, which is tried with these faces activated.
    manager->ActivateAllTessFace(static_cast<int>(tessFaces.size()), tessFaces.data());
    VyrQelTessFace* filled = nullptr;
    const int result =
        support->FillHole(static_cast<int>(cadEdges.size()), cadEdges.data(), orientations.data(), 0, filled);
    // The face was just a test and is removed whether or not the fill succeeded. A result of 0
    // means success.
    if (filled)
      support->SuppressFace(filled);
    if (result != 0)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFeatureServices::FilterBeadsToRemove : FillHole failed for feature:%u\n", feature->GetTag());
      continue;
    }
    // Appended together, so that featureRules[i] is the rule for features[i]; the caller checks
    // that the sizes agree.
    features.Append(feature);
    featureRules.Append(rule);
    for (VyrQelTopologicalObject* face : skin.GetFaceList())
      faces.Append(face);
    // On a support of dimension 3 the edge list stays empty.
    if (!solid)
      for (VyrQelTopologicalObject* edge : contour->GetEdges())
        edges.Append(edge);
  }
  return S_OK;
}

// Runs one full pass for beads and then one for half-beads, so the half-beads are filtered on the
// topology left by the first pass. In a pass the dependent features and fillets go first, then the
// beads, then the faces are flagged and their surroundings recomputed. The clearing of the bead
// and work features at the end also runs when no rule was found.
HRESULT VyrQelTopFeatureServices::ProcessBeadsRemoval(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology)
    return VYR_FAIL("bead removal without topology");
  VyrQelRulesSet* set = topology->GetRulesSet();
  if (!set)
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopFeatureManager* featureManager = algorithms->GetFeatureManager();
  if (!modifier || !algorithms->GetFilletManager() || !featureManager)
    return VYR_FAIL("bead removal without modifier, fillets or features");

  VyrQelList<VyrIQelRule> rules;
  AppendRules(set, "VyrQelTopSuppressBeadRule", 1, rules);
  if (rules.Size() > 0)
  {
    struct Pass
    {
      VyrQelTopFeatureType type;
      VyrQelGeometricFeatureShape shape;
      const char* trace;
    };
    const Pass passes[] = {
        {VyrQelTopFeatureTypeBead, VyrQelShapeBead, "VyrQelTopFeatureServices::ProcessBeadsRemoval:Suppress bead = %u \n"},
        {VyrQelTopFeatureTypeHalfBead, VyrQelShapeHalfBead,
         "VyrQelTopFeatureServices::ProcessBeadsRemoval:Suppress half-bead = %u \n"},
    };
    for (const Pass& pass : passes)
    {
      VyrQelList<VyrQelTopFeature> removed;
      VyrQelList<VyrIQelRule> removing;
      VyrQelListOfTopologicalObject faces;
      VyrQelListOfTopologicalObject edges;
      FilterBeadsToRemove(algorithms, rules, featureManager->GetFirstFeature(pass.type), pass.shape, removed, removing,
                          faces, edges);
      if (removed.Size() != removing.Size())
        return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Invalid rule definition\"", E_FAIL);
      faces.RemoveDuplicate();
      const int n = faces.Size();
      // Dependent features are deleted only when some faces remain: with 12 faces removed out of
      // 200 they go, with 12 out of 12 this block is skipped.
      if (n < manager->GetNumberOfFace())
      {
        // Features resting on the removed faces go with them.
        const VyrQelTopFeatureType touched[] = {VyrQelTopFeatureType3DHole, VyrQelTopFeatureTypeRevolute,
                                                VyrQelTopFeatureTypeLogo, VyrQelTopFeatureTypeFlangeHole,
                                                VyrQelTopFeatureTypeWork};
        for (VyrQelTopFeatureType type : touched)
        {
          VyrQelList<VyrQelTopFeature> found;
          FilterFeaturesToRemove(algorithms, nullptr, type, found, faces);
          for (VyrQelTopFeature* feature : found)
          {
            if (!feature)
              break;
            // As in the removal of 3D holes, the elementary features are deleted before the hole
            // that owns them.
            if (type == VyrQelTopFeatureType3DHole)
              static_cast<VyrQelTopFeature3DHole*>(feature)->DeleteElementaryFeatures();
            featureManager->DeleteFeature(feature);
          }
        }
        VyrQelTopFeature* work = featureManager->GetFirstFeature(VyrQelTopFeatureTypeWork);
        while (work)
        {
          // Read before the deletion, after which the feature can no longer be asked for its
          // successor.
          VyrQelTopFeature* next = work->GetNext();
          if (work->IsType(kOnClosedFillet))
            featureManager->DeleteFeature(work);
          work = next;
        }
      }
      modifier->DeleteFilletsFromFaces(&faces);
      for (VyrQelTopFeature* feature : removed)
      {
        if (!feature)
          break;
        // The picture and the trace both read the feature, so they come before its deletion. A
        // picture that fails does not stop the removal.
        CreateGeometricFeatureForBeadVisu(algorithms, pass.shape, feature);
        VyrQelTraceServices::_Print->TraPrint(pass.trace, feature->GetTag());
        featureManager->DeleteFeature(feature);
      }
      // Clears the activation left by the trial fills; an empty list stands for no particular
      // faces.
      manager->ActivateAllTessFace(0, nullptr);

      VyrQelListOfTopologicalObject around(1);
      for (int index = 0; index < n; ++index)
      {
        auto* face = static_cast<VyrQelTopFace*>(faces.GetAt(index));
        if (!face)
          continue;
        modifier->StreamTopologicalFlag(face, -1, 0);
        const std::unique_ptr<VyrQelTopBoundaryIterator> boundary(face->CreateTopBoundaryIterator(0));
        if (!boundary)
          continue;
        while (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr))
        {
          // The iterator can also return objects that are not edges, and the cast below is valid
          // for edges alone.
          if (object->GetDimension() != VyrQelTopologicalDimension::Edge)
            continue;
          auto* edge = static_cast<VyrQelTopEdge*>(object);
          // Follows the flagging of the face. An edge between two removed faces is treated again
          // after the second is flagged, so its last state is the one recorded.
          edge->SetTopologicalState();
          VyrQelTopVertex* start = nullptr;
          VyrQelTopVertex* end = nullptr;
          edge->GetCurrentVertices(start, end);
          around.Append(edge);
          if (start && end)
          {
            around.Append(start);
            around.Append(end);
          }
        }
      }
      // Kept apart from the loop over the faces so that the recorded statuses are the final ones.
      for (VyrQelTopologicalObject* object : around)
        modifier->StreamTopologicalFlag(object, object->GetStatus(), 1);
    }
  }
  // Whatever is left of these three types is deleted, including beads that no rule selected. The
  // early returns above skip this.
  for (VyrQelTopFeatureType type : {VyrQelTopFeatureTypeBead, VyrQelTopFeatureTypeHalfBead, VyrQelTopFeatureTypeWork})
  {
    VyrQelTopFeature* head = featureManager->GetFirstFeature(type);
    featureManager->DeleteAll(head);
  }
  return S_OK;
}

// Records a geometric feature with the bead's measured dimensions and the tags of its CAD faces.
// Unlike the picture of a hole, which stores the range of the rule, this one measures the bead, so
// it must run while the bead and its faces still exist.
HRESULT VyrQelTopFeatureServices::CreateGeometricFeatureForBeadVisu(VyrQelTopManagerAlgorithms* algorithms,
                                                                    VyrQelGeometricFeatureShape shape,
                                                                    VyrQelTopFeature* feature)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!feature || !manager || !modifier)
    return VYR_FAIL("a bead picture without feature, topology or modifier");
  VyrQelTopSkin skin(algorithms, 1);
  feature->GetAllFaces(&skin);
  Dimensions dimensions;
  VyrQelList<VyrQelPointOnSupport> points;
  feature->GetPoints(points);
  if (FAILED(VyrQelTopFeature::ComputeDimensions(algorithms, shape, &skin, points, dimensions.length,
                                                 dimensions.width, dimensions.height)))
    dimensions = Dimensions{};
  double ranges[6];
  dimensions.Ranges(ranges);
  if (skin.GetNbFaces() == 0)
    return VYR_FAIL("a removed bead without faces");
  VyrRawColl<int> cadFaces;
  // Faces without a CAD face are left out of the tags.
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    if (const VyrQelTopFace* face = skin.GetFace(index))
      if (const VyrFace* cad = face->GetVyrFace())
        cadFaces.Append(static_cast<int>(cad->GetPersistentTag()));
  const VyrRawColl<int> none;
  return modifier->CreateGeometricFeature(shape, 3, ranges, &none, &cadFaces, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr)
             ? S_OK
             : E_FAIL;
}
