// The simplification driver of the topology components.

#include "VyrBaseUnknown.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelTopologyCheckQuality.h"
#include "VyrQelExtITopology.h"

#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelThinArea.h"
#include "VyrQelThinAreaEdge.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopComp.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPoint.h"
#include "VyrQelTopPointServices.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>
#include <utility>

namespace
{
// Marks the manager while SimplifyTopology works on it. SimplifyTopology reads the flag before
// setting it, so that a nested run does not clear it for the outer one.
constexpr int kSimplificationInProgress = 0x4;

// Both tests are needed because the trace object may be absent as well as inactive. Callers go
// through this before they dereference _Print.
bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

constexpr int kFreeEdge = 0x800;
constexpr int kExplicitFromExternal = 0x8000;
constexpr int kConstraintCleared = -16;  // clears the constraint bit 0x10
// Multiplied by the maximum size of the specifications: a maximum size of 10 gives a tolerance of
// 0.05. The same tolerance separates short edges from long ones and bounds the gap between the two
// long ones.
constexpr double kCoincidenceRatio = 0.005;  // of the topology size
// Both angle limits are strict in AngleClass, so edges at exactly 10 or 80 degrees belong to the
// middle class and do not qualify a sliver.
constexpr double kFlatEdgeAngle = 10.0;  // degrees between the faces of an edge
constexpr double kSharpEdgeAngle = 80.0;
// The quotient is 1 for a disc and about 0.785 for a square. A 30 by 1 rectangle gives 4 pi * 30 /
// 62^2, about 0.098, and counts as thin; a 29 by 1 rectangle gives about 0.101 and does not.
constexpr double kThinDomainQuotient = 0.1;  // 4 pi area / perimeter^2

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The active contours of a domain, in the domain's order.
std::vector<VyrQelTopDomainContour*> ActiveContours(const VyrQelTopDomain* domain)
{
  // Copying the pointers out lets callers deactivate contours while walking the result, without
  // disturbing the domain's own indexing.
  std::vector<VyrQelTopDomainContour*> contours;
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i); contour && contour->IsActive())
      contours.push_back(contour);
  return contours;
}

// An edge made explicit from external edges may go only when every one of them comes from the
// automatic curve capture: a curve the user asked for stays.
bool MayRemoveExplicitEdge(const VyrQelTopEdge* edge)
{
  if (!edge->IsFlagged(kExplicitFromExternal))
    return true;
  const VyrQelListOfTopologicalObject* links = edge->GetExternalLink();
  // With no link list, or with an empty one, nothing ties the edge to a requested curve, so it may
  // go.
  if (!links)
    return true;
  for (int i = 0; i < links->Size(); ++i)
  {
    const auto* external = dynamic_cast<const VyrQelTopEdgeExternal*>(links->GetAt(i));
    // A link that is not an external edge counts against removal too: an unknown origin is treated
    // like a user's curve.
    if (!external || !external->GetCreationFlag())
      return false;
  }
  return true;
}

// Returns -1 for a flat edge, 1 for a sharp one and 0 in between. SliverEdge needs the pair -1 and
// 1, so 5 and 85 degrees qualify while 5 and 60 do not.
int AngleClass(VyrQelTopEdge* edge)
{
  const double angle = Degrees(edge->GetAngleBetweenFaces());
  if (angle < kFlatEdgeAngle)
    return -1;
  return angle > kSharpEdgeAngle ? 1 : 0;
}

// Whether the point half-way along one curve lies within tolerance of the other curve.
bool MiddleNear(const VyrQelTessCurve* from, const VyrQelTessCurve* to, double tolerance)
{
  double middle[3];
  int segment = 0;
  // The middle is taken by arc length, not by point index, so uneven tessellation does not shift
  // it.
  from->GetCoorOnTess(0.5 * from->GetLength(-1), segment, middle);
  double closest[3];
  double abscissa = 0.0;
  double distance = 0.0;
  to->ClosestPoint(middle, closest, abscissa, distance);
  return distance <= tolerance;
}

// The edge that closes a sliver domain: the single active contour of at most four uses is two long
// edges nearly on top of each other, with no short edge, one short edge, or two short edges facing
// each other between them. The flat long edge goes when the other one is sharp. Null when the domain
// is no sliver or its edge has to stay.
VyrQelTopEdge* SliverEdge(const VyrQelTopDomain* domain, double tolerance)
{
  // A second active contour means the domain has a hole, and its outer contour alone would not
  // describe a sliver.
  const std::vector<VyrQelTopDomainContour*> contours = ActiveContours(domain);
  if (contours.size() != 1)
    return nullptr;
  const VyrQelTopDomainContour* contour = contours.front();
  // Uses without an edge stay in this count but enter neither the long nor the short tally. A
  // contour with such a gap therefore fails the exact combinations tested below.
  const int uses = contour->GetNumberOfComponents();
  if (uses > 4)
    return nullptr;
  VyrQelTopEdge* longEdges[2] = {nullptr, nullptr};
  int shortPositions[2] = {0, 0};
  int longCount = 0;
  int shortCount = 0;
  for (int i = 0; i < uses; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    // An edge whose length equals the tolerance counts as long.
    if (edge->GetLengthOnTess() < tolerance)
    {
      // A third short edge, like a third long one further down, rules the shape out at once and
      // also keeps the index inside the two-element array.
      if (shortCount == 2)
        return nullptr;
      shortPositions[shortCount++] = i;
    }
    else
    {
      if (longCount == 2)
        return nullptr;
      longEdges[longCount++] = edge;
    }
  }
  if (longCount != 2 || !longEdges[0] || !longEdges[1])
    return nullptr;
  // With four uses the short edges must alternate with the long ones. Positions 0 and 2, or 1 and
  // 3, differ by 2 and pass; 0 and 1 differ by 1, and 0 and 3 by 3, and both pairs are neighbours
  // on the closed contour.
  const bool candidate = (uses == 2 && shortCount == 0) || (uses == 3 && shortCount == 1) ||
                         (uses == 4 && shortCount == 2 && std::abs(shortPositions[1] - shortPositions[0]) == 2);
  if (!candidate)
    return nullptr;

  // If one edge is used twice by the contour, both entries are the same edge with the same class,
  // so the search below finds nothing to remove.
  const int classes[2] = {AngleClass(longEdges[0]), AngleClass(longEdges[1])};
  VyrQelTopEdge* removed = nullptr;
  for (int k = 0; k < 2 && !removed; ++k)
    if (classes[k] == -1 && classes[1 - k] == 1 && MayRemoveExplicitEdge(longEdges[k]))
      removed = longEdges[k];
  // The topological test comes before the curve distances, so the geometry is examined only for an
  // edge that could really be taken out.
  if (!removed || !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(removed, 1, 0))
    return nullptr;
  const VyrQelTessCurve* first = longEdges[0]->GetCurveOnSupport();
  const VyrQelTessCurve* second = longEdges[1]->GetCurveOnSupport();
  // The test runs both ways because closeness of middles is not symmetric: the middle of a
  // straight curve may touch a bulging one while the top of the bulge lies far from the straight
  // curve.
  if (!first || !second || !MiddleNear(first, second, tolerance) || !MiddleNear(second, first, tolerance))
    return nullptr;
  return removed;
}

// Takes a thin domain out: its contours, the given edges (the free ones only when freeOnly), the
// vertices those edges leave without edge, and the domain itself. Nothing is recorded in the stream.
void InactivateThinDomain(VyrQelTopDomain* domain, const std::vector<VyrQelTopDomainContour*>& contours,
                          const VyrQelListOfTopologicalObject& edges, bool freeOnly)
{
  for (VyrQelTopDomainContour* contour : contours)
    contour->SetNotActive();
  // Vertices are gathered first and judged after the loop. Their degree has to reflect all the
  // edges taken out here, and neighbouring edges share vertices, hence the duplicate check.
  std::vector<VyrQelTopVertex*> vertices;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge || (freeOnly && !edge->IsFlagged(kFreeEdge)))
      continue;
    edge->SetNotActive();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex && std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
        vertices.push_back(vertex);
  }
  // A vertex still held by another edge has a degree above zero and stays active, which keeps the
  // neighbouring domains connected.
  for (VyrQelTopVertex* vertex : vertices)
    if (vertex->GetDegree(0) == 0)
      vertex->SetNotActive();
  domain->SetNotActive();
}
}  // namespace

// Runs the stages in order: thin domains, build if needed, running step, pre-processing,
// simplification, post-processing, done step, rules, partitions. A failure in one of the three
// middle stages skips the remaining ones but not the closing work, and is returned at the end.
HRESULT VyrQelExtITopology::Simplify()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  // This comes before the request test, so thin domains are handled even when no simplification
  // was asked for. The result is ignored: S_FALSE only says that the switch is off.
  RemoveThinDomains();
  if (!manager->IsSimplificationRequested())
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  const int step = static_cast<int>(manager->GetStep());
  // Step 40 is streamed at the end of this method, so a second call returns here without
  // simplifying again.
  if (step >= 40)
    return S_OK;
  // Only a topology below step 20 is built here. One at 20 to 39, including one left at the
  // running step 30, goes straight on to simplification.
  if (step < 20)
  {
    const HRESULT built = Build();
    if (FAILED(built))
      return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Failed to load Topology\"", built);
  }
  if (PrintOn())
  {
    VyrQelTraceServices::_Print->TraPut(1, "SIMPLIFY TOPOLOGY ");
    VyrQelTraceServices::_Print->TraPut(2, "\n");
  }
  if (FAILED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(30))))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelExtITopology::Simplify StreamStep ( VyrQelStepAutoSimplifRunning) KO\n");
    return VYR_FAIL("the simplification's running step could not be streamed");
  }
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  // The switch replaces the simplification size for this run only: a factor of 0.5 with a maximum
  // size of 10 gives 5. The previous size is kept first so that it can be put back.
  static const VyrSwitch sizeFactor("VyrQelSimplificationSizeFactor");
  const double keptSize = specifications->GetSimplificationSize();
  if (sizeFactor.IsOn())
    specifications->SetSimplificationSize(sizeFactor.DoubleValue() * specifications->GetMaxSize());

  const double start = VyrQelTimer(0);
  VyrQelListOfTopologicalObject objects;
  HRESULT result = PreProcessSimplification(objects);
  if (SUCCEEDED(result))
    result = SimplifyTopology(&objects);
  if (SUCCEEDED(result))
    result = PostProcessSimplification();
  const double elapsed = VyrQelTimer(0) - start;
  // Restored before the done step is streamed, so the early return on a streaming failure cannot
  // leave the overridden size in the specifications.
  if (sizeFactor.IsOn())
    specifications->SetSimplificationSize(keptSize);

  // Streamed even when result holds a failure, so the step moves past the running one in either
  // case.
  if (FAILED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(40))))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelExtITopology::Simplify StreamStep ( VyrQelStepAutoSimplifDone) KO\n");
    return VYR_FAIL("the simplification's done step could not be streamed");
  }
  manager->Dump(0);
  double allocated = 0.0;
  double used = 0.0;
  manager->SizeOf(allocated, used, 0);
  if (PrintOn())
  {
    // The allocated size picks the unit for both figures, which keeps them comparable. With
    // 2097152 bytes allocated and 524288 used, the trace shows 2.0/0.5 MB.
    const bool mega = allocated > 1048576.0;
    const bool kilo = allocated > 1024.0;
    const double divisor = mega ? 1048576.0 : kilo ? 1024.0 : 1.0;
    VyrQelTraceServices::_Print->TraPrint("\nSIMPLIFY TOPOLOGY    CPU : %8.3f (ms)           DATABASE MEMORY "
                                          "(Alloc./Used) : %6.1f/%6.1f (%s)\n\n",
                                          elapsed, allocated / divisor, used / divisor,
                                          mega   ? "MB"
                                          : kilo ? "KB"
                                                 : "Bytes");
    VyrQelTraceServices::_Print->TraPrint("\nSIMPLIFY TOPOLOGY    CPU : %8.3f (ms)\n", elapsed);
  }
  ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));

  // The studio's partitions follow the simplified topology.
  VyrIQelStPartitionManager* partitions = nullptr;
  // A failure here takes precedence over result, because it returns before the stored value is
  // reached.
  if (FAILED(QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) || !partitions)
    return VYR_FAIL("the topology has no studio partition manager");
  partitions->SynchronizePartitions();
  partitions->Release();
  return result;
}

// Pre-processing fills objects and this method hands the same list to the area manager, first for
// the features and then for the simplification itself. Once the collaborators exist it returns
// S_OK.
HRESULT VyrQelExtITopology::SimplifyTopology(VyrQelListOfTopologicalObject* objects)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopAreaManagerSimplification* areas = algorithms ? algorithms->GetAreaSimplification() : nullptr;
  if (!manager || !areas)
    return E_UNEXPECTED;
  // Only the call that raised the flag lowers it. When the flag was already set on entry, it stays
  // set for whoever set it.
  const bool wasRunning = manager->IsFlagged(kSimplificationInProgress) != 0;
  manager->SetFlag(kSimplificationInProgress);
  VyrQelTopGrouping::ResetFlags(manager);
  areas->Initialize();
  areas->PrepareFeatures(objects);
  areas->Simplify(objects, 0);
  // Done after the last use of areas; the local pointer should not be used beyond this call.
  algorithms->CreateAreaSimplification(1);
  if (!wasRunning)
    manager->SetNotFlag(kSimplificationInProgress);
  return S_OK;
}

// Works in three passes: sliver removal, edge concatenation, then vertex reactivation. The
// concatenation therefore sees the edges that remain once the slivers are merged away.
HRESULT VyrQelExtITopology::PostProcessSimplification()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return VYR_FAIL("no topology manager or no algorithms");
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications || !manager->GetTopology())
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint(
        "\nSimplification Post-processing:\n-----------------------------\n");
  if (manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1)
  {
    // A closed topology: the slivers left between two nearly coincident edges go, one at a time,
    // and the walk starts again on the changed domains. An edge that cannot be inactivated is left.
    const double tolerance = kCoincidenceRatio * specifications->GetMaxSize();
    // Only a successful inactivation asks for another walk, and it takes one edge out of the
    // topology. The loop thus ends after the first walk that removes nothing.
    bool restart = true;
    while (restart)
    {
      restart = false;
      for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain && !restart; domain = domain->GetNext())
      {
        if (!domain->IsActive())
          continue;
        VyrQelTopEdge* edge = SliverEdge(domain, tolerance);
        if (!edge)
          continue;
        // The constraint is lifted through the modifier before the inactivation is attempted,
        // since the edge chosen may be one made explicit from a captured curve.
        modifier->StreamTopologicalFlag(edge, kConstraintCleared, 0);
        VyrQelTopDomain* merged = nullptr;
        // Failure is not an error for the whole pass: the walk simply goes on with the next
        // domain.
        if (FAILED(modifier->InactivateEdge(edge, merged, 0, 1, nullptr)))
          continue;
        if (PrintOn())
          VyrQelTraceServices::_Print->TraPrint("VyrQelExtITopology::PostProcessSimplificationn: Inactivation d'une "
                                                "edge explicitation d'une capture automatique : tag = %u\n",
                                                edge->GetTag());
        restart = true;
      }
    }
  }
  // An angle of zero, or one within rounding of it, turns concatenation off.
  if (specifications->GetMaxVertexTangencyAngle() > 1e-6)
  {
    int count = 0;
    modifier->ConcateEdge(specifications->GetMaxVertexTangencyAngle(),
                          specifications->GetSimplificationSize(), count, 0.1 * specifications->GetMaxSize(),
                          0, 0, 1, nullptr);
  }
  VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality(algorithms);

  // A debugging aid: with topology printing on, the host's quality checks report on the result.
  if (VyrQelTopPrint::Get())
    if (const VyrIQelTopologyCheckQuality_var checks(static_cast<VyrBaseUnknown*>(manager->GetTopology())); checks)
    {
      checks->CheckContours();
      checks->CheckEdges();
      checks->CheckSmallEdges();
      checks->CheckVertices();
      checks->CheckDomains();
      checks->CheckAngles();
      for (const int kind : {2, 4, 8, 16, 8192})
        checks->CheckKind(kind);
      checks->Report();
    }
  return S_OK;
}

// Handles two shapes: a narrow domain with one contour along a free boundary, and a ring with two
// contours around a hole. Domains with no active contour or more than two are left alone. Returns
// S_FALSE when the switch is off.
HRESULT VyrQelExtITopology::RemoveThinDomains()
{
  static const VyrSwitch removeThinDomains("VyrQelRemoveThinDomains");
  if (!removeThinDomains.IsOn())
    return S_FALSE;
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_FAIL;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    const std::vector<VyrQelTopDomainContour*> contours = ActiveContours(domain);
    if (contours.size() == 1)
    {
      // A narrow domain along a free boundary: its area is small for its perimeter.
      VyrQelTopDomainContour* contour = contours.front();
      const double perimeter = contour->GetLengthOnTess();
      double freeLength = 0.0;
      // The curves and orientations are parallel arrays in contour order; entry i of one must
      // describe the same use as entry i of the other. Both are filled only for uses that have an
      // edge.
      std::vector<VyrQelTessCurve*> curves;
      std::vector<short> orientations;
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        if (!edge)
          continue;
        if (edge->IsFlagged(kFreeEdge))
          freeLength += edge->GetLengthOnTess();
        curves.push_back(edge->GetCurveOnSupport());
        orientations.push_back(use->IsPositive() ? 1 : -1);
      }
      // Without any free length the domain is enclosed by neighbours and is kept. A zero perimeter
      // would divide by zero below, and one missing curve would leave the boundary open for the
      // area computation.
      if (freeLength < DBL_EPSILON || perimeter <= 0.0 ||
          std::find(curves.begin(), curves.end(), nullptr) != curves.end())
        continue;
      const double area = VyrQelTessSupport::ComputeHoleSurface(static_cast<int>(curves.size()), curves.data(),
                                                                orientations.data());
      // The quotient has no unit, so the test depends on the shape of the domain and not on its
      // size.
      if (4.0 * std::numbers::pi * area / (perimeter * perimeter) > kThinDomainQuotient)
        continue;
      VyrQelListOfTopologicalObject edges;
      contour->GetCurrentEdges(0, edges);
      // Only the free edges go: the others still bound neighbouring domains.
      InactivateThinDomain(domain, contours, edges, true);
    }
    else if (contours.size() == 2)
    {
      // A ring around a hole of a face: the ring goes with the hole's edges.
      VyrQelTopFaceContour* hole = nullptr;
      // The first edge of each contour is tried in turn and the first hole found is kept. If
      // neither contour yields one, the domain is not treated as a ring.
      for (VyrQelTopDomainContour* contour : contours)
        if (VyrQelTopEdge* first = contour->GetEdgeAt(0); first && !hole)
          hole = manager->GetHoleContourContaining(first, 0);
      if (!hole)
        continue;
      VyrQelListOfTopologicalObject edges;
      hole->GetCurrentEdges(0, edges);
      // Here the hole's edges go whether or not they carry the free flag.
      InactivateThinDomain(domain, contours, edges, false);
    }
  }
  return S_OK;
}

// Computes widths per domain, turns the resulting chains into thin areas and then releases
// everything. When the switch is off it returns S_OK without touching a domain.
HRESULT VyrQelExtITopology::NewThinAreaCode()
{
  if (!GetTopologyManager())
    return E_UNEXPECTED;
  static const VyrSwitch newThinArea("VyrQelNewThinArea");
  if (!newThinArea.IsOn())
    return S_OK;
  // The thin areas found on the chains of points are only traced: everything is freed after each domain.
  VyrQelTopManager* manager = GetTopologyManager();
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    // All outputs start at zero or null so that the cleanup at the bottom can run after a failed
    // or partial computation.
    int count = 0;
    int numberOfComponents = 0;
    double* coordinates = nullptr;
    double* widths = nullptr;
    VyrQelTopComp** components = nullptr;
    VyrQelThinArea** areas = nullptr;
    int numberOfAreas = 0;
    const bool computed = SUCCEEDED(VyrQelTopPointServices::ComputeWidths2(domain, count, numberOfComponents,
                                                                          coordinates, widths, components)) &&
                          count >= 1 && coordinates && widths && components;
    if (!computed)
    {
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint(" Echec de calcul de Widths sur le domaine %d\n", domain->GetTag());
    }
    else
    {
      delete[] coordinates;
      delete[] widths;
      // The arrays are no longer needed by the steps below, which work on the components. Nulling
      // them makes the common cleanup at the end delete null instead of freeing them twice.
      coordinates = widths = nullptr;
      // A failing step is traced but does not stop the ones after it, nor does it change the
      // returned result.
      const auto report = [](HRESULT result, const char* text) {
        if (FAILED(result) && PrintOn())
          VyrQelTraceServices::_Print->TraPrint("%s", text);
      };
      report(VyrQelTopPointServices::SuppressUselessPoints(manager, components, numberOfComponents),
             " Echec de suppression des points\n");
      report(VyrQelTopPointServices::ReorderPointsInComp(manager, components, numberOfComponents),
             " Echec de Reorder des points\n");
      report(VyrQelTopPointServices::SetTags2(manager, components, numberOfComponents, numberOfAreas),
             " Echec de Reorder de SetTags2\n");
      report(VyrQelTopPointServices::BuildThinArea(components, numberOfComponents, numberOfAreas, areas),
             " Echec de BuildThinArea\n");
      for (int i = 0; areas && i < numberOfAreas; ++i)
        if (areas[i])
          report(VyrQelTopPointServices::SetExactExtremity(manager, areas[i]), " Echec de SetExactExtremity\n");
    }
    for (int i = 0; areas && i < numberOfAreas; ++i)
      if (areas[i])
      {
        // The point array belongs to the area here and has to be freed before the area that holds
        // its pointer.
        delete[] areas[i]->points;
        delete areas[i];
      }
    delete[] areas;
    for (int i = 0; components && i < numberOfComponents; ++i)
    {
      VyrQelTopComp* component = components[i];
      if (!component)
        continue;
      // Cutting the link after the last segment guarantees an end if the chain closes on itself;
      // otherwise the deletion would come back to a freed first segment. The points get the same
      // treatment.
      if (component->lastSegment)
        component->lastSegment->next = nullptr;
      // The exchange reads the next pointer before the current segment is deleted, so no freed
      // memory is read to advance.
      for (VyrQelThinAreaEdge* segment = component->firstSegment; segment;)
        delete std::exchange(segment, segment->next);
      if (component->lastPoint)
        component->lastPoint->next = nullptr;
      for (VyrQelTopPoint* point = component->firstPoint; point;)
        delete std::exchange(point, point->next);
      delete component;
    }
    delete[] components;
    delete[] coordinates;
    delete[] widths;
  }
  return S_OK;
}

// Degenerated domains are removed first, even when it turns out that there are no empty cells to
// manage.
HRESULT VyrQelExtITopology::ManageEmptyCompositeLaminate()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!algorithms || !GetMeshPart())
    return E_UNEXPECTED;
  algorithms->RemoveDegeneratedDomains();
  VyrBaseUnknown* component = GetMeshPart()->GetComponent("Topology");
  if (!component)
    return VYR_FAIL("the mesh part has no topology component");
  VyrRawCollPV emptyCells;
  // A component without composite information, or one that reports no composite data, leaves the
  // list empty and leads to S_OK below.
  if (VyrIQelCompositeDataInfo_var info(component); info && info->IsCompositeData())
    info->GetCompositeEntries(emptyCells);
  if (emptyCells.Size() == 0)
    return S_OK;
  return algorithms->ManageEmptyCompositeLaminate(emptyCells);
}
