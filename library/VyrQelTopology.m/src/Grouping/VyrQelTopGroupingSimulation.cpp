// Simulated edge inactivation: the records of the domain that an inactivation would make, the
// search of the edges that go with an edge and the comparison of the qualities before and after. The
// choice of the best edge and the edits that apply it are in VyrQelTopGroupingBestEdge.cpp.
#include "VyrMathBox.h"
#include "VyrQel1DQualityServices.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingContour.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>

namespace
{
constexpr int kMaxEntries = 20;  // domains in a configuration before or after an inactivation
constexpr int kLockMark = static_cast<int>(VyrQelTopStatus::PermanentlyLocked);
constexpr int kFourCorners = 4;
// Debug drawings during simulations: the visualisation flags and the colours of the current
// domains, of the simulated union and of the re-simulated impacted domains.
constexpr std::uint32_t kVisuQuality = 0x20;
constexpr std::uint32_t kVisuSampling = 0x40;
constexpr int kCurrentColour = 247;
constexpr int kUnionColour = 242;
constexpr int kImpactedColour = 244;

bool IsLocked(const VyrQelTopologicalObject* object) { return object->HasStatus(kLockMark) != 0; }

// A missing vertex has degree 0, so an edge lacking one never passes a test for three or more
// edges at that end.
int DegreeOf(const VyrQelTopVertex* vertex) { return vertex ? vertex->GetDegree(0) : 0; }

// One configuration of domains: a quality, a weight and a corner count for each.
struct Configuration
{
  // Refuses the entry after the twentieth and leaves the configuration unchanged, so callers have
  // to check the result. The weight of 1 lets all domains count alike.
  bool Add(double quality, int corners)
  {
    if (count >= kMaxEntries)
      return false;
    qualities[count] = quality;
    weights[count] = 1.0;
    this->corners[count] = corners;
    ++count;
    return true;
  }
  // Add raises this, but SimulateEdgeInactivation also sets it directly after the arrays have been
  // filled from outside.
  int count = 0;
  double qualities[kMaxEntries] = {};
  double weights[kMaxEntries] = {};
  int corners[kMaxEntries] = {};
};

// The vertices at the ends of the edges to go that keep exactly two other edges which may be
// joined: the inactivation smooths them away.
void CollectInactivableVertices(VyrQelTopManager* manager, const VyrQelListOfTopologicalObject& edges,
                                VyrQelListOfTopologicalObject& vertices)
{
  const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (edge)
      edge->GetCurrentVertices(start, end);
    // A closed edge has one vertex at both ends, which cannot be smoothed by removing it, so it is
    // passed over.
    if (!start || !end || start == end)
      continue;
    for (VyrQelTopVertex* vertex : {start, end})
    {
      if (vertex->HasCurrentKey(vertexKey.Key()))
        continue;
      vertex->SetCurrentKey(vertexKey.Key());
      VyrQelListOfTopologicalObject around;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
      // What is left in around afterwards are the edges that would still meet at the vertex, which
      // is what the count of two is about.
      for (VyrQelTopologicalObject* gone : edges)
        while (around.RemoveValue(gone) == S_OK)
          ;
      if (around.Size() == 2 &&
          VyrQelTopModifier::IsGeometricallyInactivable(vertex, static_cast<VyrQelTopEdge*>(around.GetFastAt(0)),
                                                        static_cast<VyrQelTopEdge*>(around.GetFastAt(1))))
        vertices.Append(vertex);
    }
  }
}

VyrQelTopVertex* EndOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end;
}
}  // namespace

// ---- Records of simulated domains -----------------------------------------------------------------

VyrQelTopEdgeUse* VyrQelTopGrouping::FindNextUse(VyrQelTopEdgeUse* use, VyrQelTopVertex* vertex, int key,
                                                 VyrQelListOfTopologicalObject& scratch, void* pool)
{
  // The pool arrives untyped but has to be a VyrQelArrayOfPtr holding the uses not yet chained.
  const auto* uses = static_cast<const VyrQelArrayOfPtr*>(pool);
  if (!vertex || !uses)
    return nullptr;
  // One list serves all the calls of a chaining run; its former content is lost here.
  scratch.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, scratch, 0, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(scratch))
  {
    // The key is set on the edges that remain, so a removed edge at this vertex is skipped without
    // searching a list.
    if (!edge || !edge->HasCurrentKey(static_cast<unsigned>(key)))
      continue;
    for (VyrQelTopEdgeUse* candidate = edge->GetFirstUse(); candidate; candidate = candidate->GetNextRadial())
    {
      // The pool check rules out uses already placed in a contour as well as uses that other
      // domains have on the same edge.
      if (candidate == use || !uses->Contains(candidate))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      candidate->GetCurrentVertices(start, end);
      if (!start || !end)
        return nullptr;
      // Direction matters: the next use has to start where the last one ended. A use of the same
      // edge that runs the other way ends at this vertex and is passed over.
      if (start == vertex)
        return candidate;
    }
  }
  return nullptr;
}

VyrQelTopGroupingDomain* VyrQelTopGrouping::ComputeSimulatedConfiguration(
    VyrQelTopDomain* domains[2], VyrQelTopGroupingDomain::Type type, double meshSize, double maxMeshSize,
    double cornerAngle, const VyrQelListOfTopologicalObject& removedEdges,
    const VyrQelListOfTopologicalObject& smoothVertices, VyrQelListOfTopologicalObject& touchedContours,
    unsigned char& planar)
{
  // Set to 1 at the very end at the earliest, so a caller that gets null also reads 0.
  planar = 0;
  if (!domains || (!domains[0] && !domains[1]))
    return nullptr;
  VyrQelTopManager* manager = domains[0] ? domains[0]->GetTopManager() : nullptr;
  if (!manager && domains[1])
    manager = domains[1]->GetTopManager();
  if (!manager)
    return nullptr;
  // The record is owned here until release at the end, so each early return also destroys the
  // contours' owner rather than leaving it behind.
  std::unique_ptr<VyrQelTopGroupingDomain> record(
      CreateNewDomain(manager, type, meshSize, maxMeshSize, cornerAngle, removedEdges, smoothVertices));
  if (!record)
    return nullptr;

  // The uses of both domains; the union is plane only when both are.
  bool onPlane = true;
  VyrQelArrayOfPtr uses;
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopDomain* domain = domains[i];
    // Callers pass one domain in both slots when there is no second one, as
    // SimulateQualityOnImpactedDomain does; its uses must be taken once.
    if (!domain || (i == 1 && domain == domains[0]))
      continue;
    if (!domain->IsOnPlane())
      onPlane = false;
    domain->GetListOfEdgeUse(uses, 1);
  }

  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  VyrQelArrayOfPtr remaining;
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses))
  {
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    // A use of a removed edge is dropped, but it marks its contour as touched, since that loop is
    // now open. The list is added to and not reset, so contours that the caller already had in it
    // count as touched too.
    if (removedEdges.Locate(edge) > 0)
    {
      if (VyrQelTopDomainContour* contour = use->GetContour(); contour && touchedContours.Locate(contour) == 0)
        touchedContours.Append(contour);
      continue;
    }
    // FindNextUse recognises the remaining edges by this key, so all of them must be marked before
    // the chaining below starts.
    edge->SetCurrentKey(edgeKey.Key());
    remaining.Append(use);
  }

  // Untouched contours keep their uses, and their quality cache, whole.
  VyrQelArrayOfPtr pool;
  {
    // A contour is met again through each of its uses; the key lets it be recorded the first time
    // and skipped afterwards.
    const VyrQelTopKeyReservation contourKey(manager, VyrQelTopologicalDimension::DomainContour);
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(remaining))
    {
      VyrQelTopDomainContour* contour = use->GetContour();
      if (contour && touchedContours.Locate(contour) > 0)
      {
        pool.Append(use);
        continue;
      }
      if (!contour || contour->HasCurrentKey(contourKey.Key()))
        continue;
      contour->SetCurrentKey(contourKey.Key());
      if (!CreateNewContour(record.get(), contour))
        return nullptr;
    }
  }

  // The uses of touched contours are chained into new contours across the removed edges.
  VyrQelListOfTopologicalObject scratch;
  // Each turn builds one closed contour and takes at least one use out of the pool, so the loop
  // ends. Two squares that share one edge have eight uses; two go with the edge, and the other six
  // are chained into a single contour. A union that closes around a hole takes several turns.
  while (pool.Size() > 0)
  {
    VyrQelTopGroupingContour* chained = CreateNewContour(record.get(), nullptr);
    if (!chained)
      return nullptr;
    auto* first = static_cast<VyrQelTopEdgeUse*>(pool.GetFirst());
    VyrQelTopEdgeUse* current = first;
    while (current)
    {
      chained->GetEdgeUses().Append(current);
      // Taken out before the search for the next use, so that the same use cannot be found again
      // and the walk cannot circle for ever.
      pool.RemoveValue(current);
      VyrQelTopVertex* end = EndOf(current);
      VyrQelTopEdgeUse* next = nullptr;
      // At a vertex that is smoothed away the next use is sought among the edges around the
      // vertex, not through the contour's own link.
      if (end && smoothVertices.Locate(end) > 0)
        next = FindNextUse(current, end, static_cast<int>(edgeKey.Key()), scratch, &pool);
      else
      {
        // The old successor holds as long as it is still in the pool. Where it belonged to a
        // removed edge, the walk crosses to the use that starts at the same vertex, which may lie
        // in the other domain.
        next = current->GetNextInContour();
        if (!next || !pool.Contains(next))
          next = end ? FindNextUse(current, end, static_cast<int>(edgeKey.Key()), scratch, &pool) : nullptr;
      }
      current = next == first ? nullptr : next;
    }
    // One contour that fails the check discards the whole simulated domain, as the quality of a
    // broken loop would mean nothing.
    if (chained->CheckContour(removedEdges) != 0)
    {
      VyrQelTraceServices::_Print->TraPrint("Check new contour failed\n");
      chained->Dump(true);
      return nullptr;
    }
  }
  planar = onPlane ? 1 : 0;
  // Ownership passes to the caller, who has to delete the record.
  return record.release();
}

// ---- Candidates and the edges that go with an edge -------------------------------------------------

void VyrQelTopGrouping::SearchAllInactivableEdgesOfDomain(VyrQelTopDomain* domain,
                                                          VyrQelListOfTopologicalObject& candidates)
{
  // Emptied before the checks, so a null, inactive or locked domain yields no candidates rather
  // than old ones.
  candidates.RemoveAll();
  if (!domain)
    return;
  if (!domain->IsActive() || IsLocked(domain))
  {
    VYR_QEL_LOG_ERROR("Not valid domain", E_FAIL);
    return;
  }
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      int reason = 0;
      // ApplyLockTest returns 0 for an edge that may go. Locate keeps an edge that the domain uses
      // on both sides from being listed twice.
      if (edge && !IsLocked(edge) && ApplyLockTest(edge, reason) == 0 && candidates.Locate(edge) == 0)
        candidates.Append(edge);
    }
  }
}

// Returns S_FALSE, which is no error, when the edges must stay. The list may already hold some
// candidates by then, so callers have to go by the result and not by its size.
HRESULT VyrQelTopGrouping::SearchEdgesToInactivate(VyrQelTopEdge* edge, VyrQelTopDomain* domains[2],
                                                   VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  if (!edge || !edge->GetTopManager())
    return VYR_FAIL("the edge is missing or has no topology");
  if (!domains || !domains[0] || !domains[1])
    return VYR_QEL_LOG_ERROR("Invalid null domain", E_FAIL);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the edge lacks a current vertex");

  // A locked edge, or one that the lock test locks or cannot judge.
  auto keeps = [this](VyrQelTopEdge* candidate) {
    int reason = 0;
    return IsLocked(candidate) || ApplyLockTest(candidate, reason) != 0;
  };

  // Where three or more edges meet at both ends, the edge can go alone. Otherwise its neighbour at
  // a vertex of degree 2 would be left dangling, so the common edges of the two domains are
  // gathered together.
  if (DegreeOf(start) >= 3 && DegreeOf(end) >= 3)
  {
    if (!keeps(edge))
      edges.Append(edge);
  }
  else
  {
    VyrQelListOfTopologicalObject common;
    domains[0]->GetCommonObjects(domains[1], VyrQelTopologicalDimension::Edge, common, 0);
    if (common.Size() == 0)
    {
      VyrQelTraceServices::_Print->TraPrint("None connected edges between domains: %u and %u from edge: %u\n",
                                            domains[0]->GetTag(), domains[1]->GetTag(), edge->GetTag());
      return VYR_QEL_LOG_ERROR("None Connected edges between domains", E_FAIL);
    }
    bool found = false;
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(common))
    {
      if (!candidate)
        continue;
      // Noted before the lock check, so that a locked starting edge is not reported as absent from
      // the common edges.
      if (candidate == edge)
        found = true;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      candidate->GetCurrentVertices(first, second);
      if (keeps(candidate))
      {
        // A kept edge inside a chain of degree-2 vertices holds the whole chain.
        if (first != second && (DegreeOf(first) == 2 || DegreeOf(second) == 2))
          return S_FALSE;
        // A kept edge outside such a chain stays by itself and does not hold back the others.
        continue;
      }
      // Each edge is judged by its own end vertices.
      if (candidate != edge && DegreeOf(first) > 2 && DegreeOf(second) > 2)
        continue;
      // No walk along the chain is made: a common edge with an end of degree 2 or less is taken
      // wherever it lies between the two domains. For A-B-C with degrees 3, 2 and 3, both edges
      // are gathered, starting from either one.
      edges.Append(candidate);
    }
    // The given edge has to be one of those that the two domains share; otherwise the list would
    // describe some other inactivation.
    if (!found)
      return VYR_QEL_LOG_ERROR("Initial edge no found", E_FAIL);
  }

  if (edges.Size() == 0)
    return S_FALSE;
  // Component 0 skips the test below.
  if (const unsigned short component = edge->GetConnexComponent())
  {
    // A whole connected component is never removed.
    int activeInComponent = 0;
    bool otherRemains = false;
    for (VyrQelTopEdge* other = edge->GetTopManager()->GetFirstEdge(); other; other = other->GetNext())
    {
      if (!other->IsActive() || other->GetConnexComponent() != component)
        continue;
      ++activeInComponent;
      // One active edge of the component that is not on the list is enough to let the inactivation
      // go on.
      if (other != edge && edges.Locate(other) == 0)
        otherRemains = true;
    }
    if (!otherRemains)
      return S_FALSE;
    for (int i = 0; i < 2; ++i)
    {
      VyrQelTopDomain* domain = domains[i];
      if (i == 1 && domain == domains[0])
        break;
      VyrQelListOfTopologicalObject contours;
      domain->GetActiveContours(contours);
      if (contours.Size() != 1)
        continue;
      const int uses = static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(0))->GetNumberOfComponents();
      if (uses == edges.Size() && uses == activeInComponent)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "Cannot inactivate all edges of connex component (nbedges=%d) in domain:%u\n", edges.Size(),
            domain->GetTag());
        break;
      }
    }
  }
  return S_OK;
}

// ---- Simulation ----------------------------------------------------------------------------------

HRESULT VyrQelTopGrouping::SimulateEdgeInactivation(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& edges,
                                                    unsigned char recompute,
                                                    VyrQelListOfTopologicalObject& sharingDomains,
                                                    VyrQelListOfTopologicalObject& impactedDomains,
                                                    VyrQelListOfTopologicalObject& impactedContours, double& gain,
                                                    unsigned char& better)
{
  // Weighs the domains as they are against simulated ones and reports the verdict in better. The
  // outputs are reset first, so a failure or an S_FALSE on the way leaves better at 0.
  better = 0;
  gain = -1.0;
  edges.RemoveAll();
  sharingDomains.RemoveAll();
  impactedDomains.RemoveAll();
  impactedContours.RemoveAll();
  VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
  if (!manager || !_Algorithms)
    return VYR_FAIL("no edge, topology or algorithms");
  VyrTrace& print = *VyrQelTraceServices::_Print;
  if (_Verbose >= 1)
    print.TraPrint("\n\nBegin to simulate inactivation for edge %u\n\n", edge->GetTag());

  // Before: the domains on both sides of the edge.
  Configuration before;
  Configuration after;
  int contourCounts[kMaxEntries] = {};
  // Fills the first entries of the arrays directly, without going through Add, which is why count
  // is set by hand once the number of domains is known to be 1 or 2.
  VYR_TRY(ComputeSharingDomainsFromEdge(edge, sharingDomains, recompute, before.qualities, before.weights,
                                        before.corners, contourCounts, kMaxEntries));
  const int nbSharing = sharingDomains.Size();
  if (nbSharing != 1 && nbSharing != 2)
  {
    print.TraPrint("Number of domains sharing edge %u: %d\n", edge->GetTag(), nbSharing);
    return VYR_QEL_LOG_ERROR("Invalid number of shared domains for edge", E_FAIL);
  }
  before.count = nbSharing;
  // With a single sharing domain the index nbSharing - 1 is 0, so both sides are that domain and
  // the later code needs no special case.
  VyrQelTopDomain* sides[2] = {static_cast<VyrQelTopDomain*>(sharingDomains.GetFastAt(0)),
                               static_cast<VyrQelTopDomain*>(sharingDomains.GetFastAt(nbSharing - 1))};

  // S_FALSE is handed on as it is: nothing was simulated, and the caller can tell this from an
  // error.
  const HRESULT searched = SearchEdgesToInactivate(edge, sides, edges);
  if (FAILED(searched) || searched == S_FALSE)
    return searched;

  VyrQelListOfTopologicalObject vertices;
  CollectInactivableVertices(manager, edges, vertices);

  // Impacted: the other domains around the vertices that go.
  VyrQelListOfTopologicalObject around(1);
  for (VyrQelTopologicalObject* vertex : vertices)
    vertex->GetConnected(VyrQelTopologicalDimension::Domain, around, 0, 0);
  // The two sides are left out because the union replaces them. Locate drops a domain that is met
  // again around a second vertex.
  for (VyrQelTopologicalObject* domain : around)
    if (domain && domain != sides[0] && domain != sides[1] && impactedDomains.Locate(domain) == 0)
      impactedDomains.Append(domain);
  // Without this option the impacted domains are still listed for the caller, but their qualities
  // take no part in the comparison.
  const bool useImpacted = HasCStatus(VyrQelTopGroupingOption::UseImpactedDomains);
  if (useImpacted)
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(impactedDomains))
    {
      if (!domain->IsActive())
        continue;
      // The stored values are used without being computed again, so a negative one, which stands
      // for no value, has to stop the comparison.
      if (domain->GetDbleQuality() < 0.0 || domain->GetIntQuality() < 0)
        return VYR_QEL_LOG_ERROR("Invalid domain quality", E_FAIL);
      // The sharing domains take one or two of the twenty entries, which leaves room for at least
      // eighteen impacted ones.
      if (!before.Add(domain->GetDbleQuality(), domain->GetIntQuality()))
        return VYR_QEL_LOG_ERROR("Max alloc reached for tab alloc", E_FAIL);
    }

  // After: the union, once for each domain it replaces.
  unsigned char planar = 0;
  {
    std::unique_ptr<VyrQelTopGroupingDomain> simulated(
        ComputeSimulatedConfiguration(sides, VyrQelTopGroupingDomain::UnionOfDomains, _MeshSize, _MaxMeshSize,
                                      _CornerAngle, edges, vertices, impactedContours, planar));
    if (!simulated)
      return VYR_FAIL("the union of the domains could not be simulated");
    // Has to come before ComputeQuality so that samples already taken for earlier simulations can
    // be used again.
    simulated->SetSampleCache(&_SampleCache);
    // Clears the flag for zero, negative and NaN alike, which switches off the rule for plane
    // domains near the end.
    if (!(_AngleBetweenFaces > 0.0))
      planar = 0;
    int corners = -1;
    double quality = -1.0;
    VYR_TRY(simulated->ComputeQuality(IsDebugModActive(), HasCStatus(VyrQelTopGroupingOption::CountCornersByAngle),
                                      corners, quality));
    if (quality < 0.0)
      return VYR_QEL_LOG_ERROR("Invalid simulated domain quality", E_FAIL);
    if (_Verbose >= 1)
      print.TraPrint("SimulateEdgeInactivation: Quality new simulated domain before edge %u inactivation: "
                     "nbVertices=%d, quality=%f\n",
                     edge->GetTag(), corners, quality);
    // Entering the union once per sharing domain keeps both configurations equally long. Two sides
    // with qualities 0.4 and 0.8 and a union of 0.7 are compared as (0.4, 0.8) against (0.7, 0.7);
    // a single entry would give the impacted domains more weight after than before.
    for (int i = 0; i < nbSharing; ++i)
      after.Add(quality, corners);
    // Debug drawings: the domains as they are, and the union where the edge goes.
    if (HasVisuFlag(kVisuQuality))
    {
      for (int i = 0; i < nbSharing; ++i)
        VisualizeDomainQuality(sides[i], sides[i]->GetIntQuality(), sides[i]->GetDbleQuality(), kCurrentColour);
      // The union has no domain of its own to draw on, so its figures go to the centre of the box
      // around the edge.
      VyrMathBox box;
      edge->Get3DBoundingBox(box, 0.0);
      double middle[3];
      box.GetCenter().GetCoord(middle);
      VisualizeDomainQuality(middle, corners, quality, kUnionColour);
    }
    if (HasVisuFlag(kVisuSampling))
      for (int i = 0; i < nbSharing; ++i)
        VisualizeSampling(sides[i], kCurrentColour);
    simulated->VisualizeQuality(GetVisuFlag(), _Bag);
  }

  if (useImpacted)
  {
    VyrQelListOfTopologicalObject kept;
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(impactedDomains))
    {
      // The same filter as for the configuration before, so that both sides of the comparison
      // cover the same domains.
      if (!domain->IsActive())
        continue;
      kept.Append(domain);
      int corners = -1;
      double quality = -1.0;
      // A failure for one impacted domain ends the whole simulation, as a comparison lacking that
      // domain would be lopsided.
      VYR_TRY(SimulateQualityOnImpactedDomain(domain, vertices, impactedContours, corners, quality));
      if (_Verbose >= 1)
        print.TraPrint("SimulateEdgeInactivation: Simulated Quality impactedDomain:%u, oldQuality=%f, qualityI=%f, "
                       "nbVerticesI=%d\n",
                       domain->GetTag(), domain->GetDbleQuality(), quality, corners);
      if (!after.Add(quality, corners))
        return VYR_QEL_LOG_ERROR("Max alloc reached for tab alloc", E_FAIL);
      if (HasVisuFlag(kVisuQuality))
        VisualizeDomainQuality(domain, corners, quality, kImpactedColour);
    }
    // Inactive domains drop out of the caller's list here, which happens when the option is on.
    impactedDomains = kept;
  }

  // The decision.
  double meanBefore = -1.0;
  double meanAfter = -1.0;
  const int criterion = VyrQel1DQualityServices::QualityCriterion(
      before.count, before.qualities, before.weights, after.count, after.qualities, after.weights, meanBefore,
      meanAfter);
  // Holds the mean quality after the inactivation, not the difference from before, and is set even
  // if better stays 0.
  gain = meanAfter;
  const bool qualityCriterion = HasCStatus(VyrQelTopGroupingOption::UseQualityCriterion);
  const bool verticesCriterion = HasCStatus(VyrQelTopGroupingOption::UseVerticesCriterion);
  // Becomes true when the quality criterion alone has settled the matter; better then keeps its 0.
  bool decided = false;
  if (qualityCriterion)
  {
    if (criterion < 0)
    {
      print.TraPrint("QualityCriterion computation failed\n");
      return VYR_FAIL("the quality criterion could not be computed");
    }
    // Any result but 1 is a refusal that neither the vertices nor the plane rule can overturn. A
    // result of 1 is not yet a yes: it passes the decision to the steps below.
    decided = criterion != 1;
  }
  if (!decided)
  {
    // With neither criterion switched on, the inactivation is accepted without any comparison.
    if (qualityCriterion || verticesCriterion)
    {
      // If the quality criterion is on by itself, 1 stands in for the vertices' agreement, so the
      // test for four-sided domains still applies.
      const int vertex = verticesCriterion ? VyrQel1DQualityServices::VerticesCriterion(
                                                 before.count, before.corners, after.count, after.corners)
                                           : 1;
      if (vertex < 0)
      {
        print.TraPrint("VerticesCriterion computation failed\n");
        return VYR_FAIL("the vertices criterion could not be computed");
      }
      if (vertex == 1)
      {
        // Two four-sided domains, one of them with holes, are better kept apart.
        const int first = before.corners[0];
        const int second = before.count > 1 ? before.corners[1] : before.corners[0];
        const int contoursA = contourCounts[0];
        // The -1 makes the test below false for a single sharing domain. That matters because
        // corners[1] may then belong to an impacted domain.
        const int contoursB = nbSharing > 1 ? contourCounts[1] : -1;
        // Four corners on both sides with contour counts of 1 and 2 are kept apart. Counts of 1
        // and 1, or of 2 and 2, do not hold the inactivation back.
        const bool fourSidedWithHole = first == kFourCorners && second == kFourCorners &&
                                       ((contoursA == 1 && contoursB > 1) || (contoursB == 1 && contoursA > 1));
        better = fourSidedWithHole ? 0 : 1;
      }
    }
    else
      better = 1;
    // Being static, the switch object is built the first time control gets here and serves all
    // later simulations.
    static const VyrSwitch planeDomains("VyrQelGroupingPlaneDomains");
    // Can turn a refusal by the vertices or by the four-sided test into a yes, provided the union
    // is plane and the mean has strictly risen: 0.60 to 0.61 is enough, an equal mean is not.
    if (planeDomains.IsOn() && !better && planar && meanAfter > meanBefore)
      better = 1;
  }

  if (_Verbose >= 1)
  {
    PrintSimulationQuality(edge, nbSharing, sharingDomains, edges, vertices, impactedDomains);
    print.TraPrint("Number of domains configuration before inactivation: %d\n", before.count);
    print.TraPrint("Mean quality before inactivation                   : %f\n", meanBefore);
    // The union was entered twice for two sharing domains, so one is taken off to print the real
    // number: two sides and one impacted domain give three entries but two domains.
    print.TraPrint("Number of domains configuration after inactivation : %d\n",
                   nbSharing == 2 ? after.count - 1 : after.count);
    print.TraPrint("Mean quality simulation after  inactivation        : %f\n", meanAfter);
    print.TraPrint(better ? "Better quality configuration                       : TRUE\n"
                          : "Better quality configuration                       : FALSE\n");
  }
  return S_OK;
}

// Gives the quality that a neighbouring domain would have once the smoothed vertices are gone. It
// builds a simulated record with no removed edges and scores it the same way as the union, so that
// the two results can be compared.
HRESULT VyrQelTopGrouping::SimulateQualityOnImpactedDomain(VyrQelTopDomain* domain,
                                                           const VyrQelListOfTopologicalObject& smoothVertices,
                                                           VyrQelListOfTopologicalObject& touchedContours,
                                                           int& nbCorners, double& quality)
{
  nbCorners = 0;
  quality = 0.0;
  if (!domain || !_Algorithms)
    return VYR_FAIL("no domain or no algorithms");
  // With no vertex to go the domain stays as it is, and its stored figures are taken over provided
  // neither is negative.
  if (smoothVertices.Size() == 0)
  {
    if (domain->GetDbleQuality() < 0.0 || domain->GetIntQuality() < 0)
      return VYR_QEL_LOG_ERROR("Invalid domain quality", E_FAIL);
    nbCorners = domain->GetIntQuality();
    quality = domain->GetDbleQuality();
    return S_OK;
  }
  // The same domain fills both slots; ComputeSimulatedConfiguration passes over the second.
  VyrQelTopDomain* alone[2] = {domain, domain};
  unsigned char planar = 0;
  VyrQelListOfTopologicalObject none;
  std::unique_ptr<VyrQelTopGroupingDomain> simulated(
      ComputeSimulatedConfiguration(alone, VyrQelTopGroupingDomain::VerticesInactivated, _MeshSize, _MaxMeshSize,
                                    _CornerAngle, none, smoothVertices, touchedContours, planar));
  if (!simulated)
    return VYR_FAIL("the domain without its vertices could not be simulated");
  // Shares its samples with the union simulated before, which may run along the same edge uses.
  simulated->SetSampleCache(&_SampleCache);
  VYR_TRY(simulated->ComputeQuality(IsDebugModActive(), HasCStatus(VyrQelTopGroupingOption::CountCornersByAngle),
                                    nbCorners, quality));
  if (quality < 0.0)
    return VYR_QEL_LOG_ERROR("Invalid simulated domain quality", E_FAIL);
  simulated->VisualizeQuality(GetVisuFlag(), _Bag);
  return S_OK;
}

void VyrQelTopGrouping::PrintSimulationQuality(VyrQelTopEdge* edge, int nbSharing,
                                               const VyrQelListOfTopologicalObject& sharingDomains,
                                               const VyrQelListOfTopologicalObject& edges,
                                               const VyrQelListOfTopologicalObject& vertices,
                                               const VyrQelListOfTopologicalObject& impactedDomains) const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nSummary of edge inactivation simulation : %u\n", edge ? edge->GetTag() : 0u);
  auto domainAt = [&](int i) { return static_cast<const VyrQelTopDomain*>(sharingDomains.GetFastAt(i)); };
  // An invalid quality is logged but does not stop the summary, which prints the negative value as
  // it is.
  for (int i = 0; i < nbSharing && i < sharingDomains.Size(); ++i)
    if (domainAt(i)->GetDbleQuality() < 0.0)
      VYR_QEL_LOG_ERROR("Invalid domain quality", E_FAIL);
  if (nbSharing == 2 && sharingDomains.Size() >= 2)
    print.TraPrint("Number of domain(s) sharing edge              : 2 (%u, (%u, %.5f)) (%u, (%u, %.5f))\n",
                   domainAt(0)->GetTag(), static_cast<unsigned>(domainAt(0)->GetIntQuality()),
                   domainAt(0)->GetDbleQuality(), domainAt(1)->GetTag(),
                   static_cast<unsigned>(domainAt(1)->GetIntQuality()), domainAt(1)->GetDbleQuality());
  else if (sharingDomains.Size() >= 1)
    print.TraPrint("Number of domain(s) sharing edge              : 1 (%u, (%u, %.5f))\n", domainAt(0)->GetTag(),
                   static_cast<unsigned>(domainAt(0)->GetIntQuality()), domainAt(0)->GetDbleQuality());
  // Tags listed as (a, b, c) or (a).
  auto printTags = [&](const VyrQelListOfTopologicalObject& objects) {
    // Tags 5, 7 and 9 print as (5, 7, 9), a single 5 as (5). An empty list prints nothing, not
    // even a line break.
    const int n = objects.Size();
    for (int i = 0; i < n; ++i)
    {
      // A null entry is shown as tag 0, so the brackets still close where it is the last one.
      const unsigned tag = objects.GetFastAt(i) ? objects.GetFastAt(i)->GetTag() : 0u;
      if (n == 1)
        print.TraPrint("(%u)\n", tag);
      else if (i == 0)
        print.TraPrint("(%u, ", tag);
      else if (i == n - 1)
        print.TraPrint("%u)\n", tag);
      else
        print.TraPrint("%u, ", tag);
    }
  };
  // The three lists follow one another without headings, so their order is what tells edges,
  // vertices and impacted domains apart in the trace.
  printTags(edges);
  printTags(vertices);
  printTags(impactedDomains);
}
