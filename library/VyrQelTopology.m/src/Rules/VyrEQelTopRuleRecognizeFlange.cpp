// The flange recognition rule.

#include "VyrEQelTopRuleRecognizeFlange.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelSort.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Finds the domains of a topology that have the form of a flange, a strip with one run of free
// border, and adds a geometric feature for them to the rules set. Execute checks the phase and the
// topology's components, then RecognizeFlanges puts the active domains without a feature through
// IsFlangeCandidate, which reads the contour's connectivity, and IsFlangeShape, which measures
// lengths, fillets, curvature and normals. Survivors are gathered first, sorted by how close their
// contour is to four right-angle corners, and turned into features in that order. Both tests
// answer through an output flag, not through their HRESULT.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeFlange, VyrIQelRule, "VyrQelTopRuleRecognizeFlanges",
                     "VyrQelTopRuleRecognizeFlanges_Default");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeFlange);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeFlange";
constexpr double kMinWidth = 0.0;              // the width range of every flange feature
constexpr double kMaxWidth = 20.0;
constexpr double kSharedToFreeRatio = 10.0;    // a strip joined along more than ten times its free border
constexpr double kFilletAreaRatio = 0.5;       // a domain mostly of fillet faces is a bend, not a flange
constexpr double kSampleSizeRatio = 0.5;       // curvature samples every half mesh size along an edge
constexpr int kMinSamples = 6;
constexpr double kFlatCurvature = 0.01;        // both principal curvatures below this: a flat sample
constexpr double kFlatSampleRatio = 0.5;
constexpr double kFoldDot = -0.9;              // normals turned by more than about 154 degrees: a fold
constexpr double kRightAngle = 90.0;           // degrees
constexpr double kRightAngleTolerance = 30.0;  // degrees
constexpr int kRectangleCorners = 4;
constexpr int kVertexMapSize = 192;
constexpr int kVertexMapGrowth = 100;
constexpr int kFlangeParameterPairs = 1;

// The domain's contour edges, each once, in contour order.
std::vector<VyrQelTopEdge*> ContourEdges(const VyrQelTopDomain& domain)
{
  // The search through the edges already kept drops an edge that the contours use twice, so the
  // length sums in IsFlangeShape count it once. Contours are read here whether active or not.
  std::vector<VyrQelTopEdge*> edges;
  for (int i = 0; i < domain.GetNumberOfContour(); ++i)
  {
    const VyrQelTopDomainContour* contour = domain.GetDomainContour(i);
    if (!contour)
      continue;
    for (int j = 0; j < contour->GetNumberOfComponents(); ++j)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(j);
          edge && std::find(edges.begin(), edges.end(), edge) == edges.end())
        edges.push_back(edge);
  }
  return edges;
}

// The single active contour of a domain, or null.
VyrQelTopDomainContour* ActiveContour(const VyrQelTopDomain& domain)
{
  // A domain with no active contour and one with two or more both give null, which the callers
  // take as not a flange.
  if (domain.GetNumberOfActiveContour() != 1)
    return nullptr;
  for (int i = 0; i < domain.GetNumberOfContour(); ++i)
    if (VyrQelTopDomainContour* contour = domain.GetDomainContour(i); contour && contour->IsActive())
      return contour;
  return nullptr;
}

// The point at distance from the vertex end of a use's edge, along the use; from the start of the
// use when atStart, else from its end.
bool PointAlongUse(const VyrQelTopEdgeUse& use, bool atStart, double distance, double xyz[3])
{
  const VyrQelTopEdge* edge = use.GetEdge();
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return false;
  const double length = edge->GetLengthOnTess();
  // An edge shorter than the distance gives its far end, so the abscissa stays within the edge.
  const double along = std::min(distance, length);
  // A positive use runs from the edge's start: its start is abscissa 0.
  const bool fromEdgeStart = (use.IsPositive() != 0) == atStart;
  int segment = 0;
  // On an edge of length 10 with distance 3, the start of a positive use gives abscissa 3. The
  // start of a reversed use gives 10 - 3 = 7, since that use begins at the edge's end.
  curve->GetCoorOnTess(fromEdgeStart ? along : length - along, segment, xyz);
  return true;
}

// The number of right-angle corners of the contour, measured at distance from each corner.
int RightAngleCorners(const VyrQelTopDomainContour& contour, double distance)
{
  int corners = 0;
  for (int i = 0; i < contour.GetNumberOfComponents(); ++i)
  {
    // The corner lies between this use and the one before it, so it is met once, at the use that
    // starts there. A corner with missing data is skipped and does not count.
    const VyrQelTopEdgeUse* use = contour.GetComponentAt(i);
    const VyrQelTopEdgeUse* previous = contour.GetPrevComponentAt(i);
    if (!use || !previous || !use->GetEdge() || !previous->GetEdge())
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    if (!start)
      continue;
    double p1[3];
    double p2[3];
    // One point lies ahead of the corner and the other behind it, so both vectors point away from
    // the corner. A straight passage then measures 180 degrees, not 0.
    if (!PointAlongUse(*use, /*atStart=*/true, distance, p1) || !PointAlongUse(*previous, /*atStart=*/false, distance, p2))
      continue;
    const VyrMathVector corner(start->GetPointOnSupport()->GetCoordinates());
    VyrMathVector toFirst = VyrMathVector(p1) - corner;
    VyrMathVector toSecond = VyrMathVector(p2) - corner;
    // A point that falls on the corner itself gives a zero vector, which has no direction to
    // measure.
    if (toFirst.Normalize() != 0 || toSecond.Normalize() != 0)
      continue;
    // Rounding can push the product of two unit vectors just past 1 or -1, where acos gives NaN;
    // the clamp prevents that.
    const double angle = std::acos(std::clamp(toFirst * toSecond, -1.0, 1.0)) * VyrRadianToDegree;
    // The comparison is strict: angles above 60 and below 120 degrees count, so 75 is a corner and
    // 120 is not.
    if (std::fabs(kRightAngle - angle) < kRightAngleTolerance)
      ++corners;
  }
  return corners;
}

// Whether no external edge of the domain's active contours carries a boundary-layer or
// external-curve weld specification.
bool HasNoBoundaryLayerEdge(const VyrQelTopDomain& domain)
{
  VyrQelListOfTopologicalObject edges;
  domain.GetEdges(edges, /*activeOnly=*/1, Mask(VyrQelTopStatus::External));
  for (int i = 0; i < edges.Size(); ++i)
  {
    const VyrQelTopologicalObject* edge = edges.GetFastAt(i);
    VyrIQelStSpec* spec = nullptr;
    // The first such edge settles the answer. A domain with no external edge passes.
    if (edge && edge->HasASpec(spec, 0) == VyrQelSpecOfType::BoundaryLayer)
      return false;
  }
  return true;
}

// The counts of the curvature samples of one use of an edge.
struct Samples
{
  // Counts the points where both the placement and the curvature evaluation worked. The flat ones
  // are a subset, so flat cannot exceed all.
  int all = 0;
  int flat = 0;
};

Samples SampleUse(const VyrQelTopEdge& edge, VyrQelTopEdgeUse* use, const std::vector<double>& abscissas)
{
  Samples samples;
  for (const double abscissa : abscissas)
  {
    VyrQel2DPointOnSupport point;
    // A point that cannot be placed is left out of both counts, so it does not shift the flat
    // ratio.
    if (FAILED(edge.PlacePointOnSupportFromUse(point, use, abscissa)))
      continue;
    double k1 = 0.0;
    double k2 = 0.0;
    VyrMathVector d1;
    VyrMathVector d2;
    unsigned char surfaceType = 0;
    if (FAILED(point.EvalMainCurvatureAndDirection(k1, k2, d1, d2, surfaceType)))
      continue;
    ++samples.all;
    // Both curvatures must be small. A cylinder is straight along its axis but curved around it:
    // with radius 10 it has a curvature of 0.1 and is not flat, while a radius above 100 passes as
    // flat.
    if (std::fabs(k1) < kFlatCurvature && std::fabs(k2) < kFlatCurvature)
      ++samples.flat;
  }
  return samples;
}
}  // namespace

VyrEQelTopRuleRecognizeFlange::VyrEQelTopRuleRecognizeFlange()
{
  // Paired with the destructor's call, which passes 2 for the same object and name.
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopRuleRecognizeFlange::~VyrEQelTopRuleRecognizeFlange()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Returns S_FALSE for a phase this rule does not act on and S_OK when there is nothing to do, so
// neither reads as a failure.
HRESULT VyrEQelTopRuleRecognizeFlange::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  if (!GetActivity())
    return S_OK;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  // Drops the reference obtained from the query as soon as the components are read, so none of the
  // returns below has to release it.
  topology->Release();
  if (!c.manager || !c.algorithms || !c.rules)
    return VYR_FAIL("the topology lacks its manager, algorithms or rules set");
  // An empty topology is a success with no flange, so this check comes before the mesh
  // specifications are demanded.
  if (!c.manager->GetFirstFace())
    return S_OK;
  if (!c.manager->GetMeshSpecs())
    return VYR_FAIL("the topology manager has no mesh specifications");
  // Before the simplification has run, the flanges are found after it.
  if (c.manager->GetStep() < VyrQelStepAutoSimplifDone && c.manager->IsSimplificationRequested() &&
      phase == VyrQelRulePhaseAfterMeshUpdate)
    return S_OK;

  const double start = VyrQelTimer(0);
  int flanges = 0;
  VYR_TRY(RecognizeFlanges(c.rules, c.algorithms, VyrQelShapeFlange, flanges));
  // With no flange found, even the banner and the MshRef line are left out.
  if (flanges == 0)
    return S_OK;
  VyrQelTopRuleFrame::Print("\nFlanges recognition rule:\n----------------------\n");
  VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFlange::Execute nbFlanges = %d\n", flanges);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFlange nbFlanges = %d\n", flanges);
  VyrQelTopRuleFrame::Print("\nEnd Flanges recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Scans in one loop and creates in a second, so the lookup of existing features never sees a
// flange added by the same run. A domain whose feature cannot be created is skipped, and count
// holds only the features really added.
HRESULT VyrEQelTopRuleRecognizeFlange::RecognizeFlanges(VyrQelRulesSet* rules, VyrQelTopManagerAlgorithms* algorithms,
                                                        int shape, int& count)
{
  count = 0;
  if (!rules || !algorithms || shape != VyrQelShapeFlange)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("the topology manager is missing or has no mesh specifications");
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);

  VyrQelListOfTopologicalObject candidates;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    VyrRawCollint tags;
    tags.Append(static_cast<int>(domain->GetTag()));
    const VyrRawCollint none;
    // A domain already tied to a feature is left alone. The lookup uses the same two lists, the
    // domain tag and an empty one, that CreateFlangeGeometricFeature stores as supports.
    if (rules->GetFeatureOnGeometry(tags, none))
      continue;
    domain->ActivateTessFaces();
    unsigned char candidate = 0;
    IsFlangeCandidate(domain, candidate);  // only the flag counts
    if (!candidate)
      continue;
    unsigned char flange = 0;
    // A failure inside the test leaves the flag at 0, so a domain that cannot be tested is skipped
    // and the scan goes on.
    IsFlangeShape(algorithms, domain, flange);
    if (!flange || !domain->IsActive() || !HasNoBoundaryLayerEdge(*domain))
      continue;
    candidates.Append(domain);
  }
  candidates.RemoveDuplicate();
  // The mesh size serves as the distance at which the corners are measured. If the sort fails, the
  // list keeps its old order and the features are still made.
  SortFlangeDomains(candidates, meshSize);

  for (int i = 0; i < candidates.Size(); ++i)
  {
    const VyrQelTopologicalObject* domain = candidates.GetFastAt(i);
    if (FAILED(CreateFlangeGeometricFeature(rules, domain->GetTag(), kMinWidth, kMaxWidth)))
      continue;
    ++count;
    VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFlange:: Domain %u candidate, minWidth =%f, maxWidth =%f\n",
                              domain->GetTag(), kMinWidth, kMaxWidth);
  }

  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  // The statistics are filled only once the automatic simplification step is reached, and then
  // also when count is 0.
  if (manager->GetStep() >= VyrQelStepAutoSimplifDone && statistics && statistics->IsActive())
    statistics->AddColumnAttrValue("RECOGNIZE_FLANGE", statistics->GetMaxColumnNumber("RECOGNIZE_FLANGE") + 1,
                                   "NbFlange", count, "SUM", "", 1, true);
  return S_OK;
}

// Decides from connectivity alone, without measuring. A refused domain returns S_OK with candidate
// left at 0; only a null or inactive domain is an error.
HRESULT VyrEQelTopRuleRecognizeFlange::IsFlangeCandidate(VyrQelTopDomain* domain, unsigned char& candidate)
{
  candidate = 0;
  if (!domain || !domain->IsActive())
    return E_INVALIDARG;
  VyrQelTopDomainContour* contour = ActiveContour(*domain);
  if (!contour)
    return S_OK;

  // Every vertex ends at most two contour edges, every edge has one use here, and the border has
  // both free and shared edges.
  VyrQelMapPtrToInt ends(kVertexMapSize, kVertexMapGrowth);
  int borderEdges = 0;
  int sharedEdges = 0;
  VyrQelTopEdgeUse* borderUse = nullptr;  // the contour's use of its first border edge
  int borderIndex = -1;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    // Inactive edges, and below those without both vertices, are passed over and count neither as
    // border nor as shared.
    if (!edge || !edge->IsActive())
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    for (VyrQelTopVertex* vertex : {start, end})
    {
      int counted = 0;
      // Both ends are checked before either is counted. This lets a closed edge, whose start and
      // end are the same vertex, raise that vertex from 0 to 2 in one go; a further edge at that
      // vertex then refuses the domain.
      if (ends.Lookup(vertex, counted) >= 0 && counted >= 2)
        return S_OK;
    }
    for (VyrQelTopVertex* vertex : {start, end})
    {
      int index = -1;
      // Gives the slot to write to, entering a new vertex with 0 before its count is raised.
      ends.FindOrAdd(vertex, 0, index);
      int counted = 0;
      ends.Lookup(vertex, counted);
      ends.ModifyValueAt(index, counted + 1);
    }
    int uses = 0;
    int usesHere = 0;
    VyrQelTopEdgeUseIterator iterator(edge, 1, nullptr);
    while (VyrQelTopEdgeUse* other = iterator.Next())
    {
      ++uses;
      if (other->GetDomain() == domain)
        ++usesHere;
    }
    // Two uses on this domain mean that it meets itself along the edge, as at the seam of a tube,
    // so it is not a simple strip.
    if (usesHere != 1)
      return S_OK;
    // With one use in all, the edge borders this domain only; a further use belongs to a neighbour
    // that shares it.
    if (uses == usesHere)
    {
      if (++borderEdges == 1)
      {
        borderUse = use;
        borderIndex = i;
      }
    }
    else
      ++sharedEdges;
  }
  // Without border edges the domain is closed in by neighbours, and without shared edges it hangs
  // on nothing. A flange needs both.
  if (borderEdges == 0 || sharedEdges == 0 || !borderUse)
    return S_OK;

  // Back to the start of the free run that holds the border use.
  const int count = contour->GetNumberOfComponents();
  // The contour may begin inside the free run, and starting there would cut the run in two. With
  // edges free, shared, shared, free, the border index is 0; stepping back to 3 reads free, free,
  // shared, shared, which is one run. Read from 0, the last edge would look like a second run. The
  // step limit keeps the walk finite on a closed contour.
  int first = borderIndex;
  for (int steps = 0; steps < count; ++steps)
  {
    const VyrQelTopEdgeUse* previous = contour->GetPrevComponentAt(first);
    if (!previous || !previous->GetEdge() || !previous->GetEdge()->IsFree())
      break;
    first = contour->GetPrevAt(first);
  }

  // Once forward around the contour: the free edges form one run.
  bool leftTheRun = false;
  int at = first;
  for (int steps = 0; steps < count; ++steps)
  {
    const VyrQelTopEdgeUse* use = contour->GetComponentAt(at);
    if (!use || !use->GetEdge())
      return S_OK;
    // Once a shared edge has been seen, a later free edge opens a second run: free, shared, free,
    // shared is refused at its third edge.
    if (!use->GetEdge()->IsFree())
      leftTheRun = true;
    else if (leftTheRun)
      return S_OK;
    if (!contour->GetNextComponentAt(at))
      return S_OK;
    at = contour->GetNextAt(at);
  }
  // After as many steps as there are components, a closed contour is back where the walk began.
  // Any other end position refuses the domain.
  candidate = at == first ? 1 : 0;
  return S_OK;
}

// Compares border lengths, then checks either fillet area or flatness, then looks for folds, and
// sets flange only on reaching the end. The plain return of 1 is S_FALSE, a refusal that the
// SUCCEEDED macro accepts, so the flag is what a caller must read.
HRESULT VyrEQelTopRuleRecognizeFlange::IsFlangeShape(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* domain,
                                                     unsigned char& flange)
{
  flange = 0;
  if (!algorithms || !domain || !domain->IsActive())
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!specifications || !support)
    return VYR_FAIL("no mesh specifications or tessellated support to test the domain on");
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);

  const std::vector<VyrQelTopEdge*> edges = ContourEdges(*domain);
  double freeLength = 0.0;
  double sharedLength = 0.0;
  // Free edges count whether active or not; the others count only when active.
  for (const VyrQelTopEdge* edge : edges)
    if (edge->IsFree())
      freeLength += edge->GetLengthOnTess();
    else if (edge->IsActive())
      sharedLength += edge->GetLengthOnTess();
  // With 5 of free border, a shared length of 50 still passes and 60 is refused. With no free
  // length at all, any shared length is refused.
  if (sharedLength > kSharedToFreeRatio * freeLength)
    return 1;

  // The answer picks one of two tests: the share of fillet area among the domain's faces, or the
  // curvature sampled along its border.
  if (domain->IsFacesEquivalent(0))
  {
    const VyrQelTopFilletManager* fillets = algorithms->GetFilletManager();
    if (!fillets)
      return VYR_FAIL("the algorithms have no fillet manager");
    double area = 0.0;
    double filletArea = 0.0;
    {
      // The reservation spans the block in which faces carry the current key. Marking the fillet
      // faces lets the area loop ask a face directly instead of searching the fillet list for it.
      const VyrQelTopKeyReservation key(manager, VyrQelTopologicalDimension::Face);
      VyrQelListOfTopologicalObject filletFaces;
      fillets->GetAllFaces(&filletFaces);
      for (int i = 0; i < filletFaces.Size(); ++i)
        if (VyrQelTopologicalObject* face = filletFaces.GetFastAt(i))
          face->SetCurrentKey();
      const VyrQelListOfTopologicalObject& faces = domain->GetFaces();
      for (int i = 0; i < faces.Size(); ++i)
      {
        const auto* face = static_cast<const VyrQelTopFace*>(faces.GetFastAt(i));
        if (!face)
          continue;
        area += face->GetArea();
        if (face->HasCurrentKey())
          filletArea += face->GetArea();
      }
      // Clears the marks while the key is still reserved, so they do not outlast the reservation.
      for (int i = 0; i < filletFaces.Size(); ++i)
        if (VyrQelTopologicalObject* face = filletFaces.GetFastAt(i))
          face->SetNotCurrentKey();
    }
    // With a total area of 10, fillets of 6 refuse the domain and fillets of 5 do not.
    if (filletArea > kFilletAreaRatio * area)
      return 1;
  }
  else
  {
    // The border of a flat strip is flat from either side.
    Samples total;
    for (const VyrQelTopEdge* edge : edges)
    {
      if (!edge->GetCurveOnSupport())
        continue;
      const double length = edge->GetLengthOnTess();
      const int n = std::max(VyrQelMath::ComputeNumberOfNode(length, kSampleSizeRatio * meshSize) + 1, kMinSamples);
      std::vector<double> abscissas;
      // Samples begin at the edge's start and stop one step short of its end: length 12 with n = 6
      // gives 0, 2, 4, 6, 8 and 10.
      for (int k = 0; k < n; ++k)
        abscissas.push_back(std::min(length, k * length / n));
      std::vector<Samples> perUse;
      VyrQelTopEdgeUseIterator iterator(const_cast<VyrQelTopEdge*>(edge), 1, nullptr);
      while (VyrQelTopEdgeUse* use = iterator.Next())
      {
        // The surface of a neighbour across the edge must not weigh in the verdict on this domain.
        if (use->GetDomain() != domain)
          continue;
        // An edge is expected to have at most two sides on one domain, so a third use ends the
        // test with an error and the flag still 0.
        if (perUse.size() == 2)
          return VYR_FAIL("an edge has more than two uses on one domain");
        perUse.push_back(SampleUse(*edge, use, abscissas));
      }
      if (perUse.size() == 1)
        total = {total.all + perUse[0].all, total.flat + perUse[0].flat};
      else if (perUse.size() == 2)
      {
        // When the domain lies on both sides of the edge, only the less flat side counts. With 4
        // flat samples of 10 on one side and 8 of 10 on the other, total grows by 4 flat and 10 in
        // all.
        const Samples& fewer = perUse[0].flat < perUse[1].flat ? perUse[0] : perUse[1];
        total = {total.all + fewer.all, total.flat + fewer.flat};
      }
    }
    // The first condition covers a border where no point could be sampled, as 0 < 0 is false and
    // the ratio alone would let it pass. Otherwise half is enough: 6 flat of 12 passes and 5 is
    // refused.
    if (total.flat == 0 || total.flat < kFlatSampleRatio * total.all)
      return 1;
  }

  // A strip that folds back on itself is no flange.
  domain->ActivateTessFaces();
  std::vector<VyrMathVector> normals;
  for (const VyrQelTopEdge* edge : edges)
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!edge->IsActive() || !curve)
      continue;
    double* xyz = nullptr;
    const int points = curve->GetCompactedCoordinates(xyz, nullptr);
    // Takes ownership of the coordinate array, so it is freed on the error return just below as
    // well as at the end of the turn.
    const std::unique_ptr<double[]> own(xyz);
    if (points <= 0 || !xyz)
      return E_UNEXPECTED;
    for (int i = 0; i < points; ++i)
    {
      VyrQel2DPointOnSupport point(support, xyz + 3 * i);
      // Points that cannot be located on the support, or have no direction there, add no normal.
      if (FAILED(point.LocateOnSupport(nullptr, 0)))
        continue;
      double direction[3];
      if (SUCCEEDED(point.EvalDirection(direction)))
        normals.emplace_back(direction);
    }
  }
  // Normals are compared in all pairs, not just between neighbours, so a strip that curls round
  // gradually is caught as well as a sharp fold. Starting at 1 means that fewer than two normals
  // cannot refuse the domain. The cost grows with the square of the number of points.
  double smallest = 1.0;
  for (std::size_t i = 0; i < normals.size(); ++i)
    for (std::size_t j = i + 1; j < normals.size(); ++j)
      smallest = std::min(smallest, normals[i] * normals[j]);
  if (smallest < kFoldDot)
    return 1;
  flange = 1;
  return S_OK;
}

// Rebuilds the list in sorted order and drops the domains that are null, inactive or without a
// single active contour. An empty list returns S_FALSE.
HRESULT VyrEQelTopRuleRecognizeFlange::SortFlangeDomains(VyrQelListOfTopologicalObject& domains, double distance)
{
  if (domains.Size() == 0)
    return S_FALSE;
  std::vector<VyrQelTopDomain*> kept;
  std::vector<int> keys;
  for (int i = 0; i < domains.Size(); ++i)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetFastAt(i));
    const VyrQelTopDomainContour* contour = domain && domain->IsActive() ? ActiveContour(*domain) : nullptr;
    if (!contour)
      continue;
    kept.push_back(domain);
    // The key is the distance from a rectangle: 0 for four right angles, 1 for three or five, 4
    // for none.
    keys.push_back(std::abs(RightAngleCorners(*contour, distance) - kRectangleCorners));
  }
  std::vector<int> order(kept.size(), 0);
  // The positions written to order index kept directly. The list is emptied only after the sort
  // has succeeded, so a failure leaves it as it was.
  VYR_TRY(VyrQelSort::SortTab(static_cast<int>(kept.size()), keys.data(), order.data()));
  domains.RemoveAll();
  for (const int i : order)
    domains.Append(kept[static_cast<std::size_t>(i)]);
  return S_OK;
}

// Builds a feature whose one support is the domain tag and whose parameters are the width range,
// then adds it to the rules set.
HRESULT VyrEQelTopRuleRecognizeFlange::CreateFlangeGeometricFeature(VyrQelRulesSet* rules, unsigned tag,
                                                                    double minWidth, double maxWidth)
{
  if (!rules)
    return VYR_FAIL("no rules set to add the flange to");
  // One pair is two numbers, the minimum and the maximum, which is what widths holds. A different
  // count for this shape would make the array the wrong size.
  if (VyrQelGeometricFeature::GetNumberOfParameters(VyrQelShapeFlange) != kFlangeParameterPairs)
    return VYR_QEL_LOG_ERROR("\"Invalid number of parameters\"", E_FAIL);
  VyrQelGeometricFeature* feature = new VyrQelGeometricFeature();
  feature->SetShape(VyrQelShapeFlange);
  const double widths[2] = {minWidth, maxWidth};
  VyrRawCollint tags;
  tags.Append(static_cast<int>(tag));
  const VyrRawCollint none;
  const VyrListPtr<VyrQelPointOnSupport> noPoints;
  // Later steps run only if the earlier ones succeeded, and result keeps the first failure. With
  // no early return, the Release below is reached in each case.
  HRESULT result = feature->SetGeometricParameters(kFlangeParameterPairs, widths);
  if (SUCCEEDED(result))
    result = feature->SetPoints(noPoints, none, 0);
  if (SUCCEEDED(result))
    result = feature->SetSupports(tags, none, nullptr, 0);
  if (SUCCEEDED(result))
    result = rules->AddGeometricFeature(feature);
  feature->Release();
  return result;
}
