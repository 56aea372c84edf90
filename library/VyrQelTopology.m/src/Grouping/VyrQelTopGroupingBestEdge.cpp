// The best edge of a simulated inactivation and its application: the simulation of each candidate,
// the local configuration checks, and the edits that inactivate the chosen edges.
#include "VyrMathConstants.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>

namespace
{
// HasStatus takes plain integer masks, so the enumerators are cast and combined here once.
// IsLocked tests this mark, and candidates that carry it are skipped before any simulation is run.
constexpr int kLockMark = static_cast<int>(VyrQelTopStatus::PermanentlyLocked);
// The status mask that the simulation and both edit loops test on an edge before they touch it.
// The edit loops test it again for each edge, because an earlier inactivation in the same loop may
// have changed the status of the edges still to come.
constexpr int kProperEdge = static_cast<int>(VyrQelTopStatus::Active) | static_cast<int>(VyrQelTopStatus::External) |
                            static_cast<int>(VyrQelTopEdgeStatus::Double);

bool IsLocked(const VyrQelTopologicalObject* object) { return object->HasStatus(kLockMark) != 0; }
}  // namespace

// ---- The best edge and its application -------------------------------------------------------------

HRESULT VyrQelTopGrouping::SimulateBestQuality(const VyrQelListOfTopologicalObject& candidates,
                                               unsigned char recompute, VyrQelTopEdge*& best, double& bestGain,
                                               VyrQelListOfTopologicalObject& edges,
                                               VyrQelListOfTopologicalObject& sharingDomains,
                                               VyrQelListOfTopologicalObject& impactedDomains,
                                               VyrQelListOfTopologicalObject& impactedContours)
{
  // The outputs are reset first, so when no candidate wins the caller gets a null edge, a gain of
  // 0 and four empty lists rather than the results of an earlier call.
  best = nullptr;
  bestGain = 0.0;
  edges.RemoveAll();
  sharingDomains.RemoveAll();
  impactedDomains.RemoveAll();
  impactedContours.RemoveAll();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidates))
  {
    if (!edge)
      continue;
    if (!edge->HasStatus(kProperEdge) || IsLocked(edge))
    {
      VyrQelTraceServices::_Print->TraPrint("SimulateQualityAndInactivateEdges: Edge=%u Has not good status\n",
                                            edge->GetTag());
      continue;
    }
    // Fresh lists for each candidate, so that what one simulation collected can't leak into the
    // lists kept for another.
    VyrQelListOfTopologicalObject going;
    VyrQelListOfTopologicalObject sharing;
    VyrQelListOfTopologicalObject impacted;
    VyrQelListOfTopologicalObject contours;
    double gain = -1.0;
    unsigned char better = 0;
    if (FAILED(SimulateEdgeInactivation(edge, going, recompute, sharing, impacted, contours, gain, better)))
    {
      // With a check flag above 1 a failed simulation ends the whole search, and the outputs may
      // then still hold the best candidate found before it. Otherwise the failure is printed and
      // the candidate is passed over.
      if (_CheckFlag > 1)
        return VYR_QEL_LOG_ERROR("SimulateEdgeInactivation failed", E_FAIL);
      VyrQelTraceServices::_Print->TraPrint("SimulateEdgeInactivation return E_FAIL for edge %u\n", edge->GetTag());
      continue;
    }
    // The comparison is strict and bestGain starts at 0, so a gain of 0 never wins and the earlier
    // candidate is kept on a tie. With gains 0.2, 0.5 and 0.5, all marked better, the second
    // candidate is the result.
    if (better && gain > bestGain)
    {
      best = edge;
      bestGain = gain;
      edges = going;
      sharingDomains = sharing;
      impactedDomains = impacted;
      impactedContours = contours;
    }
  }
  return S_OK;
}

// One step of the search: finds the best candidate, applies its inactivation, then updates the
// quality of the active domains that came out of it. When nothing improves, the step still
// succeeds with nbInactivated at 0, and the treated domain, if given, is taken out of further
// treatment.
HRESULT VyrQelTopGrouping::SimulateQualityAndInactivateEdges(VyrQelListOfTopologicalObject& candidates,
                                                             int& nbInactivated, VyrQelTopDomain* treated)
{
  nbInactivated = 0;
  VyrQelTopEdge* best = nullptr;
  double gain = 0.0;
  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  VYR_TRY(SimulateBestQuality(candidates, 0, best, gain, edges, sharing, impacted, contours));
  if (!best && treated)
  {
    treated->SetToExclude(1);
    // RemoveValue is repeated until it no longer reports S_OK, so a domain listed more than once
    // is removed completely and can't come up again.
    while (_DomainsToTreat.RemoveValue(treated) == S_OK)
      ;
  }
  // This must precede InactivateEdges, since the merge can free contours named in this list.
  // Without a best edge the list is empty.
  ResetImpactedContourQuality(contours);
  VyrQelListOfTopologicalObject newDomains;
  if (best)
  {
    VYR_TRY(InactivateEdges(edges, sharing, newDomains, nbInactivated));
  }
  else if (_Verbose == 1)
  {
    VyrQelTraceServices::_Print->TraPrint("Number of tested edges                              : %d\n",
                                          candidates.Size());
    VyrQelTraceServices::_Print->TraPrint("Impossible to increase quality for domain           : %u\n",
                                          treated ? treated->GetTag() : 0u);
  }
  if (newDomains.Size() > 0)
  {
    // A failure here does not undo the edit: the edges stay inactivated and nbInactivated still
    // tells how many, while the error goes back to the caller.
    const HRESULT updated = UpdateDomainsQuality(newDomains, impacted, &sharing);
    if (FAILED(updated))
    {
      VyrQelTraceServices::_Print->TraPrint("Failed to update domains quality after inactivation of edge: %u\n",
                                            best ? best->GetTag() : 0u);
      VyrQelTraceServices::_Print->TraPrint("Number of inactivated edges                                : %d\n",
                                            nbInactivated);
      return updated;
    }
  }
  return S_OK;
}

// Looks at a pair of edges and returns in edges the group whose inactivation gains most. Nothing
// is inactivated. A return of 1 with an empty list means that each active edge of the pair is
// still held by a lock after the relaxation below. S_OK with an empty list means that no
// inactivation would improve the quality.
HRESULT VyrQelTopGrouping::CheckLocalConfiguration(const VyrQelListOfTopologicalObject& twoEdges,
                                                   VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  if (_Status != Initialised || twoEdges.Size() != 2)
    return VYR_FAIL("the grouping is not initialised, or not two edges are given");
  // The reasons are stored in the order of the active edges, not by position in the pair. If only
  // the second edge is active, its reason goes into slot 0 and slot 1 keeps
  // VyrQelLockNotApplicable, so the pair tests below don't match.
  int reasons[2] = {VyrQelLockNotApplicable, VyrQelLockNotApplicable};
  int active = 0;
  bool allPositive = true;
  // A limit of -1.0 is passed for a criterion whose option is off. The curvature ratio below
  // follows the same convention, and one of its three options is enough to pass the real value.
  const double faceAngleLimit = HasCStatus(VyrQelTopGroupingOption::UseAngleBetweenFaces) ? _AngleBetweenFaces : -1.0;
  const bool useRatio = HasCStatus(VyrQelTopGroupingOption::UseCurvatureDiscontinuity) ||
                        HasCStatus(VyrQelTopGroupingOption::LockCurvatureInversion) ||
                        HasCStatus(VyrQelTopGroupingOption::LockSmallCurvatureRadius);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(twoEdges))
  {
    if (!edge || !edge->IsActive())
      continue;
    const int reason = IsNeededToLock(edge, _MeshSize, faceAngleLimit, useRatio ? _CurvatureRatio : -1.0, 1);
    if (active < 2)
      reasons[active] = reason;
    ++active;
    // Only a positive value counts as a reason to lock. One active edge without such a reason is
    // enough to skip the relaxation and go straight to the simulation.
    if (reason <= 0)
      allPositive = false;
  }
  if (active == 0)
    return VYR_FAIL("neither of the two edges is active");

  // The curvature reasons that hold both edges are relaxed for this check and its search.
  const std::uint32_t saved = _Options;
  if (allPositive)
  {
    // True for inversion with inversion, and for inversion with discontinuity in either order.
    // These pairs drop only the inversion lock. Two discontinuities are handled by the next test,
    // which drops only the discontinuity option, so at most one option is removed.
    const bool inversions = (reasons[0] == VyrQelLockCurvatureInversion &&
                             (reasons[1] == VyrQelLockCurvatureInversion ||
                              reasons[1] == VyrQelLockCurvatureDiscontinuity)) ||
                            (reasons[0] == VyrQelLockCurvatureDiscontinuity &&
                             reasons[1] == VyrQelLockCurvatureInversion);
    if (inversions)
      RemoveCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::LockCurvatureInversion));
    if (reasons[0] == VyrQelLockCurvatureDiscontinuity && reasons[1] == VyrQelLockCurvatureDiscontinuity)
      RemoveCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseCurvatureDiscontinuity));
    bool allLocked = true;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(twoEdges))
    {
      if (!edge || !edge->IsActive())
        continue;
      int reason = 0;
      // A permanently locked edge counts as locked without a new test. For the others the test
      // runs under the relaxed options, and a result of 1 means that the edge stays locked.
      if (!IsLocked(edge) && ApplyLockTest(edge, reason) != 1)
        allLocked = false;
    }
    if (allLocked)
    {
      _Options = saved;
      return 1;
    }
  }

  VyrQelTopEdge* best = nullptr;
  double gain = 0.0;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  // The result is kept instead of being returned at once, because the options must be restored on
  // failure too. The recompute flag is 1 here, whereas the searches that go on to edit pass 0.
  const HRESULT result = SimulateBestQuality(twoEdges, 1, best, gain, edges, sharing, impacted, contours);
  _Options = saved;
  if (FAILED(result))
    edges.RemoveAll();
  return result;
}

// Inactivates one given edge along with the group its simulation collects, provided the quality
// improves. A lower quality is not an error: the call returns S_OK with an empty list, so the
// caller must look at inactivated to know whether anything changed.
HRESULT VyrQelTopGrouping::InactivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& inactivated)
{
  inactivated.RemoveAll();
  if (!edge)
    return VYR_FAIL("no edge is given");
  VyrTrace& print = *VyrQelTraceServices::_Print;
  int reason = 0;
  if (!IsValidEdgeForInactivation(edge, reason))
  {
    // A positive reason tells that a lock refuses the edge; otherwise it is unfit for another
    // cause. Only the message differs, as both cases fail before any simulation.
    if (reason > 0)
      print.TraPrint("Edge: %u LOCKED, no valid for inactivation \n", edge->GetTag());
    else
      print.TraPrint("Edge: %u no valid for inactivation \n", edge->GetTag());
    return VYR_FAIL("the edge is not valid for inactivation");
  }
  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  double gain = -1.0;
  unsigned char better = 0;
  if (FAILED(SimulateEdgeInactivation(edge, edges, 0, sharing, impacted, contours, gain, better)))
    return VYR_FAIL("the edge's inactivation could not be simulated");
  if (!better)
  {
    print.TraPrint("Lower quality for edge inactivation           : %u\n", edge->GetTag());
    print.TraPrint("Number of inactivated edges                          : %d\n", 0);
    return S_OK;
  }
  // The merge frees the contours it absorbs, so the caches are reset while every impacted contour
  // stands; the edit itself neither reads nor writes them, and the contour that absorbs the others
  // keeps its reset cache.
  ResetImpactedContourQuality(contours);
  VyrQelListOfTopologicalObject newDomains;
  int count = 0;
  VYR_TRY(InactivateEdges(edges, sharing, newDomains, count));
  inactivated.Append(edges);
  if (newDomains.Size() > 0)
  {
    const HRESULT updated = UpdateDomainsQuality(newDomains, impacted, &sharing);
    if (FAILED(updated))
    {
      print.TraPrint("Failed to update domains quality after inactivation of edge: %u\n", edge->GetTag());
      print.TraPrint("Total number of inactivated edges                          : %d\n", count);
      return updated;
    }
  }
  print.TraPrint("Number of inactivated edges                          : %d\n", count);
  return S_OK;
}

// Applies the edits for a group of edges and collects the active domains they create. It stops at
// the first edge the modifier fails on. Edges done before that stay inactivated and are counted in
// nbInactivated, while newDomains has not yet been filtered.
HRESULT VyrQelTopGrouping::InactivateEdges(const VyrQelListOfTopologicalObject& edges,
                                           const VyrQelListOfTopologicalObject& sharingDomains,
                                           VyrQelListOfTopologicalObject& newDomains, int& nbInactivated)
{
  static_cast<void>(sharingDomains);
  nbInactivated = 0;
  newDomains.RemoveAll();
  // What was sampled before the edit does not hold after it.
  _SampleCache.Clear();
  // The guard clears the cache again on each return, including the failures, so samples taken
  // while the edits were under way are not reused later.
  const VyrScopeExit forget([this] { _SampleCache.Clear(); });
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!modifier || !_TopManager)
    return E_FAIL;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  if (_Verbose == 1)
    print.TraPrint("Number of connected edges to inactivate       : %d\n", edges.Size());
  int toGo = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    if (!edge->HasStatus(kProperEdge))
    {
      print.TraPrint("curEdge=%u to inactivate with invalid status\n", edge->GetTag());
      continue;
    }
    ++toGo;
    VyrQelTopDomain* domain = nullptr;
    VyrQelListOfTopologicalObject created;
    if (const HRESULT inactivated = modifier->InactivateEdge(edge, domain, 1, 1, &created); FAILED(inactivated))
    {
      print.TraPrint("Failed to inactivate edge                     : %u\n", edge->GetTag());
      return inactivated;
    }
    // The edge is recorded once, however often it is inactivated over several calls.
    if (_EdgesToBrowse.Locate(edge) == 0)
      _EdgesToBrowse.Append(edge);
    ++nbInactivated;
    int activeCreated = 0;
    for (VyrQelTopologicalObject* made : created)
      if (made && made->IsActive())
      {
        newDomains.Append(made);
        ++activeCreated;
      }
    if (_Verbose == 1)
    {
      print.TraPrint("Edge Inactivated                              : %u\n", edge->GetTag());
      print.TraPrint("Number of new created domains                 : %d\nDomains= ", created.Size());
      for (int i = 0; i < created.Size(); ++i)
      {
        const VyrQelTopologicalObject* made = created.GetFastAt(i);
        const unsigned tag = made ? made->GetTag() : 0u;
        const char state = made && made->IsActive() ? 'A' : 'I';
        print.TraPrint(i + 1 < created.Size() ? "%u (%c), " : "%u (%c)\n", tag, state);
      }
      print.TraPrint("Number of new created active domains          : %d\n", activeCreated);
    }
  }
  // Domains made by one inactivation may be swallowed by the next.
  VyrQelListOfTopologicalObject standing;
  for (VyrQelTopologicalObject* made : newDomains)
    if (made && made->IsActive() && standing.Locate(made) == 0)
      standing.Append(made);
  newDomains = standing;
  if (_Verbose == 1)
  {
    print.TraPrint("Total number of inactivated edges             : %u\n", static_cast<unsigned>(nbInactivated));
    print.TraPrint("Total number of new created domains           : %d\n", newDomains.Size());
  }
  if (nbInactivated != toGo)
    print.TraPrint("nbEdgesToInactivate=%d, NbInacivatedEdges : %d\n", toGo, nbInactivated);
  return S_OK;
}

// Inactivates the edges without any simulation or quality test, then the end vertices that are no
// longer needed. An edge with an unsuitable status is counted as a failure and the work goes on,
// so E_FAIL at the end can come after many edits. A failure of the modifier stops at once, before
// any vertex is treated.
HRESULT VyrQelTopGrouping::InactivateFullEdges(const VyrQelListOfTopologicalObject& edges, int& nbInactivated)
{
  nbInactivated = 0;
  _SampleCache.Clear();
  const VyrScopeExit forget([this] { _SampleCache.Clear(); });
  VyrQelTopModifier* modifier = _Algorithms ? _Algorithms->GetModifier() : nullptr;
  if (!modifier)
    return E_FAIL;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  int failures = 0;
  VyrQelListOfTopologicalObject vertices;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The ends are read before the edge is inactivated and before its status is tested, so the
    // vertices of a refused edge are considered too. A vertex shared by several edges is kept once
    // and therefore tried once.
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex && vertices.Locate(vertex) == 0)
        vertices.Append(vertex);
    if (!edge->HasStatus(kProperEdge))
    {
      print.TraPrint("curEdge=%u to inactivate with invalid status\n", edge->GetTag());
      ++failures;
      continue;
    }
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
    {
      print.TraPrint("Failed to inactivate edge                     : %u\n", edge->GetTag());
      return VYR_QEL_LOG_ERROR("Failed to inactivate edge", E_FAIL);
    }
    if (_EdgesToBrowse.Locate(edge) == 0)
      _EdgesToBrowse.Append(edge);
    ++nbInactivated;
  }

  // The vertices left between two edges that continue each other go as well. The angle rule takes
  // the cosine of the angle between curves.
  const double cosLimit = std::cos(_AngleBetweenCurves * VyrPI / 180.0);
  int vertexCount = 0;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
  {
    // The topological test comes first, and the geometric one is asked only if it passes. A
    // geometric result of zero or below leaves the vertex in place.
    if (!VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 0, 1) ||
        VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosLimit, 0.0) <= 0)
      continue;
    VyrQelTopEdgeWire* wire = nullptr;
    // A vertex that can't be inactivated is only reported. It doesn't change the returned result,
    // which depends on the edges alone.
    if (FAILED(modifier->InactivateVertex(vertex, wire, 1, nullptr)))
      print.TraPrint("VyrQelTopGrouping::InactivateVertices : Failed to inactivate vertex Vt %u\n", vertex->GetTag());
    else
      ++vertexCount;
  }
  print.TraPrint("Inactivation Step:\n");
  print.TraPrint("Total number of edges to inactivate       : %d\n", edges.Size());
  print.TraPrint("Total number of inactivated edges         : %d\n", nbInactivated);
  print.TraPrint("Total number of inactivated vertices      : %d\n", vertexCount);
  if (failures > 0)
  {
    print.TraPrint("nbEdgesFailToInactivate=%d\n", failures);
    return VYR_QEL_LOG_ERROR("Edges inactivation failed for at least one edge", E_FAIL);
  }
  return S_OK;
}
