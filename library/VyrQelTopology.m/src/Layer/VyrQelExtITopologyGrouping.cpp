// The regrouping of domains of the topology components: face clustering or domain grouping, and
// the edges at holes and cracks.

#include "VyrQelExtITopology.h"
#include "VyrPvqTopTools.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFacesClustering.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopFilletPartitioning.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace
{
// The trace object may be null, so the pointer is tested before it is asked anything. Code that
// prints goes through this test first, which is what allows it to dereference _Print without a
// check of its own.
bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

// The same bit as kDoubleEdge below. This one is tested on faces and the other on edges, so the
// two constants are not interchangeable although their values are equal.
constexpr int kCollapsedFace = 0x1000;
constexpr int kFaceToSew = 0x8000;
constexpr int kDoubleEdge = 0x1000;
// The bound is inclusive: 20 cracked faces leave their border edges alone, 21 make the crack
// treatment run.
constexpr std::size_t kFewCrackedFaces = 20;

constexpr double kMicroEdgeRatio = 0.25;  // of the topology size: the edges the second pass looks at
constexpr double kShortEdgeRatio = 0.5;  // of the topology size: an edge a singular vertex may lose
// About 1.047 steradians. The corner of a cube has a solid angle of pi/2, about 1.571, so it does
// not count as singular; only sharper corners do.
constexpr double kSingularSolidAngle = std::numbers::pi / 3.0;
constexpr double kFlatRimAngle = 5.0;  // degrees between the faces of an edge at a filled hole
constexpr double kStraightRimEdgeRatio = 0.1;  // curvature ratio below which an edge at a hole bends
// Times the square root of the support's sag (a length, not its square): the flatness allowed to
// a filled hole's rim.
constexpr double kPlaneToleranceFactor = 5.0;
constexpr int kContourLeftOut = 0x400000 | 0x800000;  // hole contours the hole treatment skips
// Contains the two bits of kActiveExternal plus 0x800. Both masks are compared with the whole
// result of IsFlagged, because one matching bit is not enough: the edge or vertex must have them
// all.
constexpr int kActiveExternalFree = 0x803;
constexpr int kActiveExternal = 0x3;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

void PrintActivationFailure(const VyrQelTopEdge* edge)
{
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("RegroupDomains: ActivateEdge %u failed!\n", edge->GetTag());
}

void PrintInactivationFailure(const VyrQelTopEdge* edge)
{
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("RegroupDomains: InactivateEdge %u failed!\n", edge->GetTag());
}

// The file and line macros expand here, so the text is what tells one logged failure from another.
// The callers return the result of the logging call as their own.
HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

// Inactivates every edge that both inactivation tests let go, never the last active edge, and
// returns the number of active edges left. lastEdge receives an edge that was kept because it would
// have been the last.
int InactivateInactivableEdges(VyrQelTopManager* manager, VyrQelTopModifier* modifier, VyrQelTopEdge*& lastEdge)
{
  // Counted once and then kept up to date by hand, so only a successful inactivation may lower it.
  // With three active edges that all pass the tests, the first two go, the third becomes lastEdge
  // and 1 is returned.
  int active = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
  lastEdge = nullptr;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (!edge->IsActive() || !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0) ||
        !VyrQelTopOperInactivateEdge::IsInactivable(edge))
      continue;
    // lastEdge is set only for an edge that passed both tests. When the last active edge fails
    // them, the count returned is still 1 but lastEdge stays null, and the caller must check both.
    if (active <= 1)
    {
      lastEdge = edge;
      continue;
    }
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
      PrintInactivationFailure(edge);
    else
      --active;
  }
  return active;
}

// The second pass of the face clustering: dangling micro edges go, and an inactive micro edge that
// reconnects a dangling end comes back. With a single active edge left (keepLast), that edge stays
// and every inactive edge at a dangling end comes back, however long.
void CleanMicroEdges(VyrQelTopManager* manager, VyrQelTopModifier* modifier, double size, bool keepLast)
{
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    // An edge without a curve on the support is left in its present state, before its length or
    // its vertices are looked at.
    if (!edge->GetCurveOnSupport())
      continue;
    // With a size of 10, edges longer than 2.5 are passed over. keepLast lifts this limit, which
    // is how a long inactive edge can come back in that mode.
    if (edge->GetLengthOnTess() > kMicroEdgeRatio * size && !keepLast)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    // The degrees are read again for each edge, not gathered beforehand, so the order of the edge
    // list matters: a change made for one edge can alter the verdict on a later neighbour.
    const short first = start->GetDegree(0);
    const short second = end->GetDegree(0);
    const bool dangling = first == 1 || second == 1;
    if (edge->IsActive())
    {
      if (keepLast || !dangling || !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
        continue;
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("RegroupDomains: InactivateEdge %u \n", edge->GetTag());
      VyrQelTopDomain* domain = nullptr;
      if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
        PrintInactivationFailure(edge);
    }
    else if (VyrQelTopOperActivateEdge::IsTopologicallyActivable(edge))
    {
      // Both ends must already be in use and at least one must dangle. Degrees 1 and 3 reconnect
      // and so do 1 and 1; 2 and 3 do not, as nothing dangles. Degrees 0 and 1 do not either, and
      // such an edge comes back only under keepLast.
      const bool reconnects = first >= 1 && second >= 1 && dangling;
      if (!(keepLast && dangling) && !reconnects)
        continue;
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("RegroupDomains: ActivateEdge %u \n", edge->GetTag());
      if (FAILED(modifier->ActivateEdge(edge, 0)))
        PrintActivationFailure(edge);
    }
  }
}

// The fillets in the ranges of the fillet rules are marked for the later steps, on an open topology.
void SearchFilletsInRules(VyrQelTopManager* manager, VyrQelTopManagerAlgorithms* algorithms)
{
  // On a closed surface no search is made, so both grouping methods go on without fillet marks
  // from the rules.
  if (manager->IsClosedSurfaceTopology())
    return;
  VyrQelTopFilletGrouping search;
  search.SearchFilletsInRules(algorithms, nullptr);
}

void PrintTotals(VyrQelTopManager* manager)
{
  if (!PrintOn())
    return;
  VyrQelTraceServices::_Print->TraPrint(
      "Total number of domains         : %d ( %d active)\n", manager->GetNumberOfDomain(),
      manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain));
  VyrQelTraceServices::_Print->TraPrint("Total number of domain contours : %d\n\n",
                                        manager->GetNumberOfContours());
}
}  // namespace

// Entry point of the regrouping. Once the first checks pass it returns S_OK whatever its steps
// return, so a grouping that fails does not keep the holes and cracks from being treated. An empty
// topology is a success with nothing to do.
HRESULT VyrQelExtITopology::RegroupDomains()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager || !GetTopologyManagerAlgorithms())
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0 || manager->GetNumberOfEdge() == 0)
    return S_OK;
  // Has to come before the grouping, which would otherwise decide on the edges of these domains
  // before they are constrained.
  ConstrainComplexPolyhedralDomainsBoundaries();
  if (IsNewGroupingActive(manager))
    GroupingDomains();
  else
    ClusteringFaces();
  // Runs after the grouping because it looks at edges and vertices that are still active, and
  // those are known only once the grouping has made its choice.
  InactivateEdgesConnectedToHoles();
  InactivateEdgesConnectedToInternalCracks();
  return S_OK;
}

// Clusters the faces, then thins the edges in two passes and finally restores edges at sharp
// vertices. The clustering is the only step whose failure ends the method early; an edge that
// cannot be changed is just traced and skipped.
HRESULT VyrQelExtITopology::ClusteringFaces()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0 || manager->GetNumberOfEdge() == 0)
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nBegin clustering faces :\n-------------------\n");
  const double start = VyrQelTimer(0);

  // One positive angle is enough. When neither is positive, no edge is touched and only the totals
  // are printed.
  if (specifications->GetMaxFaceCurvatureAngle() > 0.0 || specifications->GetMaxEdgeTangencyAngle() > 0.0)
  {
    VyrQelListOfTopologicalObject edges(1);
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      edges.Append(edge);
    // The clustering is given every edge of the manager, active or not, since the list above is
    // filled without a test.
    VyrQelTopFacesClustering clustering(algorithms);
    HRESULT result = clustering.Initialize(&edges, specifications->GetMaxSize(),
                                           specifications->GetMaxFaceCurvatureAngle(),
                                           specifications->GetMaxEdgeTangencyAngle(), 1);
    if (FAILED(result))
      return Log("\"Failed to initialize face clustering\"", result);
    result = clustering.Build();
    if (FAILED(result))
      return Log("\"Failed to build face clustering\"", result);

    SearchFilletsInRules(manager, algorithms);
    // Being static, the switch object is built on the first call that gets here and shared by
    // later ones.
    static const VyrSwitch noFilletPartitioning("VyrQelNoFilletPartitioning");
    if (!noFilletPartitioning.IsOn())
    {
      VyrQelTopFilletPartitioning partitioning;
      // Compared with S_OK rather than tested with SUCCEEDED, so a success code such as S_FALSE
      // also skips the partitioning. Leaving it out is no error for the clustering.
      if (partitioning.Initialize(algorithms, nullptr) == S_OK)
        partitioning.Compute();
    }

    VyrQelTopEdge* lastEdge = nullptr;
    const int active = InactivateInactivableEdges(manager, modifier, lastEdge);
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint("Vertices inactivation first pass : %f\n",
                                            VyrQelTimer(0) - start);
    const double secondStart = VyrQelTimer(0);
    // All three conditions are needed: a count of 1 alone does not say that the remaining edge
    // could have been removed, and a loop is left to the ordinary micro edge rules.
    const bool keepLast = active == 1 && lastEdge && !lastEdge->IsLoop();
    CleanMicroEdges(manager, modifier, specifications->GetMaxSize(), keepLast);
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint("Vertices inactivation second pass  cpu:%f (ms)\n\n",
                                            VyrQelTimer(0) - secondStart);
    // Comes last because it looks for vertices that the passes above left inactive; run earlier,
    // it would miss them and its restored edges could be removed again.
    ActivateSingularVertices();
  }
  PrintTotals(manager);
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nEnd clustering faces CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Alternative to ClusteringFaces, driven by the edge tangency angle and the curvature ratio. The
// grouping object must be initialized, preprocessed and computed in that order, and a failure in
// any of these three ends the method.
HRESULT VyrQelExtITopology::GroupingDomains()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  if (manager->GetNumberOfFace() == 0 || manager->GetNumberOfEdge() == 0)
    return S_OK;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nBegin grouping domains:\n-------------------\n");
  const double start = VyrQelTimer(0);
  const double angle = specifications->GetMaxEdgeTangencyAngle();
  const double ratio = specifications->GetCurvatureRatio();
  constexpr double kPi = 3.14159265358979323846;
  // The angle is in radians. An angle of 0.3 with a ratio of 0.2 runs the full grouping. An angle
  // of 3.15, or a ratio of 0, asks for no limit and removes every edge that may go. What remains,
  // such as an angle of 0 with a ratio of 0.2, or 0.3 with a ratio of 1, leaves the edges as they
  // are.
  if (angle > 0.0 && angle < kPi - 1e-8 && ratio > 0.0 && ratio < 0.99999999)
  {
    SearchFilletsInRules(manager, algorithms);
    VyrQelTopGrouping grouping(algorithms);
    HRESULT result = grouping.Initialize(VyrQelTopGrouping::kSweeperOptions, nullptr);
    if (FAILED(result))
      return Log("\"Failed to initialize new grouping\"", result);
    result = grouping.Preprocess();
    if (FAILED(result))
      return Log("\"Failed to preprocess new grouping\"", result);
    result = grouping.Compute(VyrQelTopGrouping::OneEdgeAtATime);
    if (FAILED(result))
      return Log("\"Failed to compute new grouping\"", result);
    grouping.PostProcess();
  }
  else if (angle >= kPi - 1e-8 || ratio <= 0.0)
  {
    VyrQelTopEdge* lastEdge = nullptr;
    // Without a modifier this branch changes nothing and the method still succeeds. lastEdge only
    // serves the call, as no second pass follows here.
    if (VyrQelTopModifier* modifier = algorithms->GetModifier())
      InactivateInactivableEdges(manager, modifier, lastEdge);
  }
  PrintTotals(manager);
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("\nEnd grouping domains CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Constrains the edges of each domain whose active tessellation has a positive genus, so that a
// domain with a handle keeps its boundary. Returns S_FALSE when the body is an exact topology, for
// which there is nothing to do.
HRESULT VyrQelExtITopology::ConstrainComplexPolyhedralDomainsBoundaries()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTessSupport* support = manager->GetTessSupport();
  // Each link of the chain may be null and passes null on, so the single test of body below covers
  // the support and its definition too.
  VyrQelSupportDefinition* definition = support ? support->GetSupportDefinition() : nullptr;
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!modifier || !body)
    return VYR_FAIL("no modifier, or the support has no body");
  // Only a body made of its tessellation can give a domain handles that its boundary must keep.
  if (VyrPvqTopTools::IsAWdnExactTopology(body))
    return S_FALSE;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    VyrQelArrayOfPtr tessFaces;
    domain->GetTessFaces(tessFaces);
    // Only active tessellation faces count towards the genus. They are copied to a vector because
    // GetGenus takes a count and a pointer to contiguous elements.
    std::vector<VyrQelTessFace*> current;
    for (VyrQelTessFace* tessFace : VyrTyped<VyrQelTessFace>(tessFaces))
      if (tessFace && tessFace->IsActive())
        current.push_back(tessFace);
    if (current.empty())
      continue;
    // A disc or a sphere has genus 0 and is skipped; a torus has genus 1, so a domain of that
    // shape gets its edges constrained.
    const int genus = support->GetGenus(static_cast<int>(current.size()), current.data());
    if (genus <= 0)
      continue;
    VyrQelListOfTopologicalObject edges;
    domain->GetEdges(edges, 1, 2);
    for (VyrQelTopologicalObject* edge : edges)
      if (edge)
        modifier->StreamConstraintState(edge, 1);
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint("VyrQelExtITopology::ConstrainComplexPolyhedralDomainsBoundaries: "
                                            "Contrainte des boundaries du domaine polyhedrique =%u, genus\xA8%i\n",
                                            domain->GetTag(), genus);
  }
  return S_OK;
}

namespace
{
// Whether a vertex is external and inactive: a vertex that the grouping took out of the boundaries.
bool IsInactiveExternal(const VyrQelTopVertex* vertex)
{
  return vertex && vertex->IsFlagged(VyrQelTopStatus::External) && !vertex->IsFlagged(VyrQelTopStatus::Active);
}

// The inactive external vertices on the first contours of the faces that cleaned holes left: their
// solid angle is the hole's, not a corner of the part.
int CollectVerticesAroundCleanedHoles(VyrQelTopManager* manager, VyrQelHashPTab& vertices)
{
  int added = 0;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    if (!face->IsActive() || !(face->HasStatus(VyrQelTopFaceStatus::CreatedInHole) || face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole)))
      continue;
    // Only the first contour is walked. Vertices on further contours of the same face are not
    // collected and stay candidates for the singular vertex search.
    const VyrQelTopFaceContour* contour = face->GetFirstContour();
    if (!contour)
      continue;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      contour->GetCurrentVerticesAt(i, start, end);
      // Neighbouring components share a vertex, so it is met more than once, and the table keeps
      // the count right: a contour of three edges gives six visits but adds at most three
      // vertices. The inactive external test comes first so that other vertices never enter the
      // table.
      for (VyrQelTopVertex* vertex : {start, end})
        if (IsInactiveExternal(vertex) && vertices.FindOrAdd(vertex) == 1)
          ++added;
    }
  }
  return added;
}

// Gives a singular vertex back its edges, but for a merge edge along a collapsed face and a short
// edge that would dangle from it; a vertex left on one edge loses that edge when it is short.
void ReactivateAround(VyrQelTopVertex* vertex, VyrQelTopModifier* modifier, double shortLength)
{
  VyrQelListOfTopologicalObject edges;
  // The edges are gathered before any of them is activated, so the loop works on a fixed list
  // while the topology changes.
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 2, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (!edge)
      continue;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)))
    {
      VyrQelListOfTopologicalObject faces;
      edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
      bool alongCollapsed = false;
      // A missing face counts as collapsed, so a merge edge with a null entry among its faces
      // stays inactive as well.
      for (VyrQelTopologicalObject* face : faces)
        alongCollapsed = alongCollapsed || !face || face->IsFlagged(kCollapsedFace);
      if (alongCollapsed)
        continue;
    }
    if (start->GetDegree(0) == 1 && edge->GetLengthOnTess() < shortLength)
      continue;
    if (FAILED(modifier->ActivateEdge(edge, 0)))
      PrintActivationFailure(edge);
  }
  // Read after the loop, so it reflects the edges that were just activated. Any other degree than
  // 1 means that there is no lone edge to judge.
  if (vertex->GetDegree(0) != 1)
    return;
  VyrQelListOfTopologicalObject active;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, active, 3, 0);
  // The list is checked although the degree is 1, because the two come from different queries.
  // With a size of 10 the short length is 5: an edge of 4 is removed, while one of exactly 5
  // stays.
  auto* edge = active.Size() > 0 ? static_cast<VyrQelTopEdge*>(active.GetAt(0)) : nullptr;
  if (!edge || edge->GetLengthOnTess() >= shortLength)
    return;
  VyrQelTopDomain* domain = nullptr;
  if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
    PrintInactivationFailure(edge);
  else if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("Singular vertex %u with all connected edges deactivated\n",
                                          vertex->GetTag());
}
}  // namespace

// Looks for external vertices that the grouping made inactive at sharp corners and gives them
// edges again, so that the corner is not lost from the boundaries. Vertices around cleaned holes
// are gathered first and left out.
HRESULT VyrQelExtITopology::ActivateSingularVertices()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return VYR_FAIL("no topology manager or no algorithms");
  if (manager->GetNumberOfFace() == 0)
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return VYR_FAIL("the algorithms have no modifier");
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  const double start = VyrQelTimer(0);
  const double shortLength = kShortEdgeRatio * specifications->GetMaxSize();

  VyrQelHashPTab aroundHoles(100, 192);
  const int added = CollectVerticesAroundCleanedHoles(manager, aroundHoles);
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("Number of vertices around cleaned holes:%d\n", added);

  int examined = 0;
  int singular = 0;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    if (!IsInactiveExternal(vertex) || aroundHoles.Locate(vertex))
      continue;
    ++examined;
    const double solidAngle = vertex->GetSolidAngle();
    // A negative angle is only reported here; the range test below then drops the vertex, as it
    // does for zero.
    if (solidAngle < 0.0 && PrintOn())
      VyrQelTraceServices::_Print->TraPrint("RegroupDomains: negative solid angle at vertex:%u, solid angle:%f\n",
                                            vertex->GetTag(), solidAngle);
    // The condition is written as a negated range, so a value that is not a number is skipped too.
    // An angle of 0.8 goes on, one of 1.2 does not.
    if (!(solidAngle > 0.0 && solidAngle < kSingularSolidAngle))
      continue;
    // Counts the vertices handed to ReactivateAround, even when it finds no edge that it may bring
    // back.
    ++singular;
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint("RegroupDomains: Singular vertex:%u, solid angle:%f\n", vertex->GetTag(),
                                            solidAngle);
    ReactivateAround(vertex, modifier, shortLength);
  }
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("Number of singular vertices reactivated : %d/%d  cpu:%f (ms)\n", singular,
                                          examined, VyrQelTimer(0) - start);
  return S_OK;
}

namespace
{
// The hole contour of a free external edge when the hole treatment applies to it: a plane contour
// of a face that a filled hole made, neither sewn nor collapsed, and not a flange.
VyrQelTopFaceContour* FilledPlaneHole(VyrQelTopManager* manager, VyrQelTopEdge* edge, double planeTolerance)
{
  VyrQelTopFaceContour* contour = manager->GetHoleContourContaining(edge, 0);
  if (!contour)
    contour = manager->GetHoleContourContaining(edge, 1);
  // A hole has several edges, and each of them leads to the same contour. The key marks a contour
  // that has been seen, so only the first edge gets an answer. The caller must have reserved the
  // key for face contours beforehand.
  if (!contour || contour->HasCurrentKey())
    return nullptr;
  // Set before the tests below, so that a rejected contour is not examined again from its other
  // edges.
  contour->SetCurrentKey();
  VyrQelTop2DHoleProperties* properties = contour->Get2DHoleProperties();
  // Identifying the shape is what attaches the properties to the contour, hence the second read
  // below. It is done only for a contour that has none yet.
  if (!properties && FAILED(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(contour)))
    return nullptr;
  properties = contour->Get2DHoleProperties();
  if (!properties || !properties->IsPlaneContour(planeTolerance) || contour->IsFlagged(kContourLeftOut) ||
      !VyrQelTopManagerAlgorithmsServices::CheckFlangeHole(contour))
    return nullptr;
  const VyrQelTopFace* face = contour->GetFace();
  if (!face || !face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) ||
      face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport) || face->HasStatus(VyrQelTopFaceStatus::Collapsed))
    return nullptr;
  return contour;
}

// The active external end vertices of the contour's current edges, once each.
std::vector<VyrQelTopVertex*> RimVertices(const VyrQelTopFaceContour* contour)
{
  VyrQelListOfTopologicalObject edges(1);
  contour->GetCurrentEdges(3, edges);
  std::vector<VyrQelTopVertex*> vertices;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The vertices keep the order in which they are first met. A closed rim of four edges gives
    // eight ends but at most four vertices.
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex && vertex->IsFlagged(kActiveExternal) == kActiveExternal &&
          std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
        vertices.push_back(vertex);
  }
  return vertices;
}

// The single radial edge that ties a rim vertex to the rest of the topology, when it runs flat and
// straight into a vertex where it is not needed: one with two edges beside it nearly aligned, or
// with another count than two or three edges. Null when the edge has to stay.
VyrQelTopEdge* NeedlessRadialEdge(VyrQelTopVertex* rim, double size, double vertexTangency)
{
  VyrQelListOfTopologicalObject connected;
  // Exactly one edge must be found. With none there is nothing to remove, and with several no
  // single edge ties the vertex to the rest.
  rim->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0x1003, 0);
  if (connected.Size() != 1)
    return nullptr;
  auto* edge = static_cast<VyrQelTopEdge*>(connected.GetAt(0));
  if (!edge || edge->IsFlagged(VyrQelTopStatus::Constraint))
    return nullptr;
  // A larger angle means that the edge lies on a real fold between its faces, so it has to stay.
  if (Degrees(edge->GetAngleBetweenFaces()) > kFlatRimAngle)
    return nullptr;
  unsigned char inverted = 0;
  // The two lengths passed in scale with the mesh size: for a size of 10 they are 1000 and 50. The
  // edge stays if the ratio is under 0.1 or if it comes back as inverted.
  if (edge->GetCurvatureRatio(100.0 * size, 5.0 * size, inverted) < kStraightRimEdgeRatio || inverted)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  VyrQelTopVertex* other = start == rim ? end : start;
  VyrQelListOfTopologicalObject around;
  other->GetConnected(VyrQelTopologicalDimension::Edge, around, 3, 0);
  const int count = around.Size();
  // Of two edges at the far vertex, removing this one would leave the other dangling.
  if (count == 2)
    return nullptr;
  if (count == 3)
  {
    std::vector<VyrQelTopEdge*> others;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(around))
      if (object && object != edge)
        others.push_back(object);
    // With a vertex tangency of 20 degrees, the two other edges must meet at 160 degrees or more
    // for the radial edge to go; at 150 they form a corner that it helps to hold. With four or
    // more edges at the vertex, no angle is checked.
    if (others.size() == 2 &&
        Degrees(other->GetAngle(others[0], others[1], -1.0, false, false, false)) < 180.0 - vertexTangency)
      return nullptr;
  }
  return edge;
}
}  // namespace

// Around each plane filled hole, removes the radial edges that NeedlessRadialEdge finds to be of
// no use. The contours are reached through their free external edges, and each is handled once
// thanks to the reserved key.
HRESULT VyrQelExtITopology::InactivateEdgesConnectedToHoles()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTessSupport* support = manager->GetTessSupport();
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  // Written as a negated comparison so that a size that is not a number is refused along with zero
  // and negative ones.
  if (!modifier || !support || !specifications || !(specifications->GetSimplificationSize() > 0.0) ||
      !(specifications->GetMaxSize() > 0.0))
    return VYR_FAIL("no modifier, support or specifications, or a size that is not positive");
  if (manager->GetSupportDimension() == 3 || !manager->GetExternalContours() || manager->GetExternalContours()->Size() == 0)
    return S_OK;

  const double size = specifications->GetMaxSize();
  // A sag value of 0.04 has a root of 0.2 and gives a tolerance of 1.0.
  const double planeTolerance = kPlaneToleranceFactor * std::sqrt(support->GetDiscretisationSag());
  // Converted once here because NeedlessRadialEdge compares its angles in degrees.
  const double vertexTangency = Degrees(specifications->GetMaxVertexTangencyAngle());
  manager->SetKeyReserved(VyrQelTopologicalDimension::FaceContour);
  // Releases the key on every way out of the method. The early returns above come before the
  // reservation, so they have nothing to release.
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::FaceContour); });
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (edge->IsFlagged(kActiveExternalFree) != kActiveExternalFree)
      continue;
    const VyrQelTopFaceContour* contour = FilledPlaneHole(manager, edge, planeTolerance);
    if (!contour)
      continue;
    // The rim vertices are copied to a vector before any edge is removed, so the changes made in
    // the loop do not disturb the walk.
    for (VyrQelTopVertex* rim : RimVertices(contour))
    {
      // Asked again for each rim vertex rather than for all of them at once, so that the verdict
      // is made on the topology as the previous removals left it.
      VyrQelTopEdge* radial = NeedlessRadialEdge(rim, size, vertexTangency);
      if (!radial)
        continue;
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelExtITopology::InactivateEdgesConnectedToHoles: Inactivate edge=%u \n", radial->GetTag());
      VyrQelTopDomain* domain = nullptr;
      modifier->InactivateEdge(radial, domain, 0, 1, nullptr);
    }
  }
  return S_OK;
}

// Removes the double border edges of cracked faces when there are many of them. S_FALSE means that
// the treatment does not apply, by topology version or by specification; S_OK is also returned
// when the cracked faces are too few.
HRESULT VyrQelExtITopology::InactivateEdgesConnectedToInternalCracks()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  if (manager->GetTopologyVersion() <= 2)
    return S_FALSE;
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return VYR_FAIL("no modifier or no mesh specifications");
  if (!specifications->IsSewAllButtonHoles())
    return S_FALSE;
  // Faces collapsed or identified to be sewn: past a few of them, their double border edges go.
  std::vector<VyrQelTopFace*> cracked;
  // The faces are gathered first because their number decides whether any edge goes. A face with
  // both flags is entered once.
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    if (face->IsFlagged(kCollapsedFace) || face->IsFlagged(kFaceToSew))
      cracked.push_back(face);
  if (cracked.size() <= kFewCrackedFaces)
    return S_OK;
  for (VyrQelTopFace* face : cracked)
  {
    VyrQelListOfTopologicalObject borders;
    face->GetBorderEdges(borders, 1);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(borders))
    {
      // The double edge flag alone decides here; the inactivation tests used by the clustering
      // passes are not consulted.
      if (!edge || !edge->IsFlagged(kDoubleEdge))
        continue;
      VyrQelTopDomain* domain = nullptr;
      modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
    }
  }
  return S_OK;
}
