// The merges of a sweep technique's lateral domains: across short sides, at T-junctions and along
// chains of edges, and the pairing of the lateral domains' sides.
#include "VyrQelMsbSweepVol.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

// Joins neighbouring lateral domains into larger ones, along two routes. The short-side route
// works on a candidate list handed in by the caller: a side shorter than the mesh size makes its
// domain merge with a neighbour across a nearly flat side. The T-junction route works on
// _LateralDomains: it marks edges and vertices, collects the corners where three lateral
// boundaries meet, pairs the domains' sides outward from the source, then merges the domains
// beside chains of marked edges. Its steps read the marks and the face map left by earlier ones,
// so their order matters. Merged inputs are deleted, so no pointer to them may outlive a merge.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kMergeLow = 150.0 * kDegree;         // a short side is merged across a flat edge only
constexpr double kMergeHigh = 190.0 * kDegree;
constexpr double kShortSide = 0.5;                    // of the mesh size
// Also a fraction of the mesh size: for a mesh size of 10, an edge counts as short below 0.5, a
// whole side below 5.
constexpr double kShortEdge = 0.05;

using VyrQelMsbWalks::EdgesAt;
using VyrQelMsbWalks::HasWork;
using VyrQelMsbWalks::SetWork;

// The vertex must be an end of the edge; for a stranger the first end comes back. On a closed edge
// both ends are the same vertex, so the walk in ChainEdgesByWork sees its start again and stops at
// once.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetVertices(a, b);
  return a == vertex ? b : a;
}

double EdgeSum(const VyrQelTopWire* wire)
{
  double length = 0.0;
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    if (edge)
      length += edge->GetLength(1);
  return length;
}
}  // namespace

// Errs towards true: a missing wire, a missing edge or an edge without both vertices counts as
// short, so a strict split is refused rather than accepted on incomplete topology. Null domains
// are passed over.
bool VyrQelMsbSweepVol::HasShortLateralSides(const VyrQelArrayOfPtr& domains) const
{
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(domains))
  {
    if (!domain)
      continue;
    for (const VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(domain->GetSideWires()))
    {
      if (!wire || wire->GetLength() < kShortSide * _MeshSize)
        return true;
      for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
      {
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        if (edge)
          edge->GetVertices(a, b);
        if (!a || !b)
          return true;
        // A tiny edge matters only between two distinct vertices that both have more than two
        // edges. A closed edge, or one ending at a degree-two vertex, does not count here.
        if (edge->GetLength(0) < kShortEdge * _MeshSize && a != b && a->GetDegree(0) > 2 && b->GetDegree(0) > 2)
          return true;
      }
    }
  }
  return false;
}

// Walks the candidates by 1-based position and merges a domain that has a short side. The merged
// domain goes to the end of the list, so the same walk reaches it later and may merge it again. On
// failure the list still owns its domains, and the caller deletes them.
HRESULT VyrQelMsbSweepVol::MergeShortLateralSides(VyrQelArrayOfPtr& domains, VyrQelHashPTab* endVertices)
{
  if (domains.Size() <= 1)
    return S_OK;
  // Each merge replaces two candidates by one, so the walk ends.
  for (int i = 1; i <= domains.Size();)
  {
    auto* domain = static_cast<VyrQelMsbMappedDomain*>(domains[i]);
    int merged = -1;
    if (domain && domain->GetNumberOfSideWires() == VyrQelMsbMappedDomain::kMaxSides)
      VYR_TRY(MergeShortLateralSide(domain, domains, endVertices, merged));
    if (merged < 0)
    {
      ++i;
      continue;
    }
    // The position is looked up afresh because the neighbour has just left the list and may have
    // stood before this domain. With [A, B, C] and B merged into A, the list becomes [B, C, AB]; B
    // is now at 1, and once it is removed the walk goes on from 1 with C.
    const int position = domains.Locate(domain);
    if (position > 0)
      domains.RemovePosition(position);
    delete domain;
    i = position > 0 ? position : i;
  }
  return S_OK;
}

// Performs at most one merge. On success the result has been appended and the neighbour removed
// and deleted, while the domain itself is still listed: the caller must remove and delete it. A
// merged value below zero means that nothing changed.
HRESULT VyrQelMsbSweepVol::MergeShortLateralSide(VyrQelMsbMappedDomain* domain, VyrQelArrayOfPtr& domains,
                                                 VyrQelHashPTab* endVertices, int& merged)
{
  merged = -1;
  if (!domain || domain->GetNumberOfSideWires() != VyrQelMsbMappedDomain::kMaxSides || domains.Size() <= 1)
    return S_OK;
  for (int i = 0; i < VyrQelMsbMappedDomain::kMaxSides; ++i)
  {
    const VyrQelTopWire* wire = domain->GetSideWire(i);
    const double length = wire ? EdgeSum(wire) : 0.0;
    if (!wire || length >= _MeshSize)
      continue;
    // With a mesh size of 10, a side of length 4 gives 0 and merges across any flat enough side, a
    // side of 7 gives 1 and must pass the further tests of IsGuideSideRejected, and a side of 10
    // or more is not treated as short.
    const int strictness = length >= kShortSide * _MeshSize ? 1 : 0;
    int previous = -1;
    int next = -1;
    domain->GetAdjacentSides(i, previous, next);
    // The merge goes across a side next to the short one, since that lets the short side grow by
    // the neighbour's matching side. The list may grow during the loop, so it is walked by index.
    std::vector<int> tried{previous, next};
    bool widen = false;
    for (std::size_t k = 0; k < tried.size(); ++k)
    {
      const int j = tried[k];
      if (j < 0 || IsGuideSideRejected(domain, j, kMergeLow, kMergeHigh, endVertices, strictness))
        continue;
      int index = -1;
      unsigned char countsDiffer = 0;
      auto* neighbour =
        static_cast<VyrQelMsbMappedDomain*>(domain->FindNeighbourDomain(j, domains, index, countsDiffer));
      // A neighbour whose counts differ cannot be merged. The first time this happens on an
      // adjacent side, the short side itself and the side opposite are queued as further places to
      // merge across; the flag keeps them from being queued twice.
      if (neighbour && countsDiffer && k < 2 && !widen)
      {
        widen = true;
        tried.push_back(i);
        tried.push_back(domain->GetOppositeSide(i));
        continue;
      }
      if (!neighbour || countsDiffer)
        continue;
      VYR_TRY(AddMatchedLateralDomain(domain, neighbour, domains));
      // The neighbour may go only now, after the merged domain has been built from it. Had the
      // merge failed, the return above would have left both inputs in the list.
      domains.RemoveValue(neighbour);
      delete neighbour;
      merged = index;
      return S_OK;
    }
  }
  return S_OK;
}

// Tells whether a domain must not be merged across this side. A missing analysis, wire or edge
// rejects it, and so does an edge ending at one of the end vertices, which a merge would otherwise
// swallow.
bool VyrQelMsbSweepVol::IsGuideSideRejected(VyrQelMsbMappedDomain* domain, int side, double minimumAngle,
                                            double maximumAngle, VyrQelHashPTab* endVertices, int strictness)
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  const VyrQelTopWire* wire = domain ? domain->GetSideWire(side) : nullptr;
  if (!analysis || !wire)
    return true;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    if (!edge)
      return true;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if (endVertices && (endVertices->IsIn(a) || endVertices->IsIn(b)))
      return true;
    double angle = 0.0;
    // An angle that cannot be computed does not reject the side. With the limits of 150 and 190
    // degrees, 180 passes while 140 and 200 are refused.
    if (SUCCEEDED(analysis->GetMaterialAngle(edge, angle)) && (angle < minimumAngle || angle > maximumAngle))
      return true;
  }
  // The stricter level adds a condition for sides that are only moderately short: the side must
  // also be a non-smooth guide or lie on a thin ring side.
  if (strictness == 0)
    return false;
  if (IsNonSmoothGuide(analysis, wire))
    return false;
  return !IsOnThinRingSide(wire);
}

// Appends the merged domain but leaves both inputs listed and alive, so the caller has to dispose
// of them. On failure the list is unchanged.
HRESULT VyrQelMsbSweepVol::AddMatchedLateralDomain(VyrQelMsbMappedDomain* domain, VyrQelMsbMappedDomain* neighbour,
                                                   VyrQelArrayOfPtr& domains)
{
  auto* merged = new VyrQelMsbMappedDomain(_Region);
  const HRESULT result = merged->MergeDomains(domain, neighbour);
  if (FAILED(result))
  {
    delete merged;
    return result;
  }
  domains.Append(merged);
  return S_OK;
}

// Needs both the source and the target side, because the marks laid on them separate true
// T-junctions from ordinary corners at the ends of the sweep. With fewer than two lateral domains
// there is nothing to merge.
HRESULT VyrQelMsbSweepVol::MergeLateralDomainsAtTVertices()
{
  if (_LateralDomains.Size() <= 1)
    return S_OK;
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  VyrQelMsbSideDomain* source = analysis ? analysis->GetSideDomain(analysis->GetSourceIndex()) : nullptr;
  VyrQelMsbSideDomain* target = analysis ? analysis->GetSideDomain(analysis->GetTargetIndex()) : nullptr;
  if (!source || !target)
    return VYR_FAIL("the T-junctions of the laterals need both ends");
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    MarkLateralDomain(domain, 1);
  MarkSide(source, VyrQelMsbWorkMark::Source);
  MarkSide(target, VyrQelMsbWorkMark::Target);
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    MarkLateralDomain(domain, 0);

  VyrQelListOfTopologicalObject tVertices(1);
  // Collected before the pairing below, which puts Source marks on side edges, while the search
  // counts edges marked LateralBoundary.
  VYR_TRY(GetLateralTVertices(tVertices));
  if (tVertices.Size() == 0)
    return S_OK;
  VyrQelMapPtrToPtr faceMap;
  VYR_TRY(MapFacesToLateralDomains(faceMap));
  VYR_TRY(PairLateralDomainSides(faceMap));

  VyrQelHashPTab handled;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(tVertices))
  {
    if (handled.IsIn(vertex))
      continue;
    // After the pairing, a Source edge at the T-junction belongs to a paired side that runs across
    // the laterals. Without one there is no chain to follow and the vertex is left alone.
    VyrQelTopEdge* first = nullptr;
    for (VyrQelTopEdge* edge : EdgesAt(vertex))
      if (!first && HasWork(edge, VyrQelMsbWorkMark::Source))
        first = edge;
    if (!first)
      continue;
    VyrQelTopWire chain(first, 8, 1);
    VYR_TRY(ChainEdgesByWork(&chain, vertex, VyrQelMsbWorkMark::Source));
    // A chain that closes on itself is not merged, but its vertices are still recorded as handled
    // below.
    if (!chain.IsLoop())
    {
      VyrQelHashPTab chainVertices;
      VYR_TRY(CollectChainVertices(vertex, chainVertices));
      VyrQelListOfTopologicalObject edges;
      if (CollectChainEdges(&chain, chainVertices, edges))
        VYR_TRY(MergeLateralDomainsAlongChain(edges, faceMap));
    }
    VyrQelListOfTopologicalObject onChain;
    // T-junctions further along the same chain are settled with it, so they must not start the
    // chain again.
    chain.GetAllVertices(onChain, 0);
    for (VyrQelTopologicalObject* done : onChain)
      handled.Insert(done);
    handled.Insert(vertex);
  }
  return S_OK;
}

// Looks at the ends of the side wires and keeps those off the source and target where exactly
// three LateralBoundary edges meet. Where two meet the boundary simply runs on, and where four
// meet it crosses. Several wires share a corner, hence the test against duplicates.
HRESULT VyrQelMsbSweepVol::GetLateralTVertices(VyrQelListOfTopologicalObject& vertices)
{
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    for (const VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(domain->GetSideWires()))
    {
      if (!wire)
        continue;
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      wire->GetVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* vertex : ends)
      {
        if (!vertex || HasWork(vertex, VyrQelMsbWorkMark::Source) || HasWork(vertex, VyrQelMsbWorkMark::Target))
          continue;
        int marked = 0;
        for (VyrQelTopEdge* edge : EdgesAt(vertex))
          if (HasWork(edge, VyrQelMsbWorkMark::LateralBoundary))
            ++marked;
        if (marked == 3 && !vertices.Contains(vertex))
          vertices.Append(vertex);
      }
    }
  return S_OK;
}

// The map is emptied first because this also runs after a merge, when its old entries point to
// deleted domains.
HRESULT VyrQelMsbSweepVol::MapFacesToLateralDomains(VyrQelMapPtrToPtr& faceMap)
{
  faceMap.Reset();
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    if (domain)
      for (VyrQelTopologicalObject* face : domain->GetFaces())
        faceMap.Add(face, domain);
  return S_OK;
}

// Finds in each domain the side lying on the source, makes it the current side and lets
// PropagateCurrentSide carry the choice to neighbouring domains through a stack. Domains reached
// that way are visited and are not searched for a source side again.
HRESULT VyrQelMsbSweepVol::PairLateralDomainSides(VyrQelMapPtrToPtr& faceMap)
{
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    if (domain)
      domain->SetCurrentSide(-1);
  VyrQelHashPTab visited;
  std::vector<VyrQelTopEdge*> collected;
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
  {
    if (!domain || visited.IsIn(domain))
      continue;
    int sourceSide = -1;
    for (int k = 0; k < domain->GetNumberOfSideWires() && sourceSide < 0; ++k)
    {
      const VyrQelTopWire* wire = domain->GetSideWire(k);
      if (!wire)
        continue;
      int marked = 0;
      const int count = wire->GetNbEdge();
      for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
        if (HasWork(edge, VyrQelMsbWorkMark::Source))
          ++marked;
      // A side must lie on the source wholly or not at all. Of three edges, three marked make it
      // the source side, none sends the search to the next wire, and two are a failure.
      if (marked > 0 && marked < count)
        return VYR_FAIL("a lateral side wire lies partly on the source");
      if (count > 0 && marked == count)
        sourceSide = k;
    }
    if (sourceSide < 0)
      continue;
    domain->SetCurrentSide(sourceSide);
    visited.Insert(domain);
    VyrQelArrayOfPtr stack;
    stack.Append(domain);
    int stackCount = 1;
    while (stackCount > 0 && stack.Size() > 0)
    {
      auto* current = static_cast<VyrQelMsbMappedDomain*>(stack.GetLast());
      stack.RemovePosition(stack.Size());
      stackCount = stack.Size();
      if (const VyrQelTopWire* wire = current->GetSideWire(current->GetCurrentSide()))
        for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
          collected.push_back(edge);
      if (!PropagateCurrentSide(current, faceMap, visited, stack, stackCount))
        return VYR_FAIL("the sides of the lateral domains do not pair up");
      stackCount = stack.Size();
    }
  }
  // The marks wait until all domains are paired. Laid during the walk, they would make a paired
  // side look like a source side, or like one lying partly on the source, to a domain examined
  // later.
  for (VyrQelTopEdge* edge : collected)
    SetWork(edge, VyrQelMsbWorkMark::Source);
  return S_OK;
}

// Extends the chain from its last edge, away from the start vertex, through edges bearing the
// mark. It ends back at the start, where no marked edge follows, or at an edge already held; two
// possible continuations are an error.
HRESULT VyrQelMsbSweepVol::ChainEdgesByWork(VyrQelTopWire* chain, VyrQelTopVertex* start, VyrQelMsbWorkMark mark)
{
  if (!chain || chain->GetNbEdge() == 0)
    return E_INVALIDARG;
  VyrQelTopEdge* last = chain->GetEdge(chain->GetNbEdge() - 1, nullptr);
  VyrQelTopVertex* far = OtherEnd(last, start);
  // Every step adds an edge not yet in the chain, so the walk ends.
  while (far && far != start)
  {
    VyrQelTopEdge* next = nullptr;
    for (VyrQelTopEdge* edge : EdgesAt(far))
    {
      if (edge == last || !HasWork(edge, mark))
        continue;
      if (next)
        return VYR_FAIL("a chain of marked edges branches");
      next = edge;
    }
    if (!next || chain->IsIn(next) >= 0)
      break;
    chain->AddEdge(next, 0);
    far = OtherEnd(next, far);
    last = next;
  }
  return S_OK;
}

// Gathers the vertices on the lateral boundary chains leaving a T-junction. A third such chain is
// an error, since one of the three boundaries met there should by now carry the Source mark
// instead.
HRESULT VyrQelMsbSweepVol::CollectChainVertices(VyrQelTopVertex* vertex, VyrQelHashPTab& vertices)
{
  int chains = 0;
  for (VyrQelTopEdge* edge : EdgesAt(vertex))
  {
    if (!HasWork(edge, VyrQelMsbWorkMark::LateralBoundary))
      continue;
    if (++chains > 2)
      return VYR_FAIL("more than two lateral chains leave a T-junction");
    VyrQelTopWire chain(edge, 8, 1);
    VYR_TRY(ChainEdgesByWork(&chain, vertex, VyrQelMsbWorkMark::LateralBoundary));
    VyrQelListOfTopologicalObject onChain;
    chain.GetAllVertices(onChain, 0);
    for (VyrQelTopologicalObject* object : onChain)
      vertices.Insert(object);
  }
  return S_OK;
}

// Picks one edge for each stretch of the chain between vertices of the given set; the merge then
// takes in the domains beside it. False means no merge: the chain starts off the set, holds a
// closed or missing edge, or never meets the set again.
bool VyrQelMsbSweepVol::CollectChainEdges(const VyrQelTopWire* chain, const VyrQelHashPTab& vertices,
                                          VyrQelListOfTopologicalObject& edges)
{
  const int count = chain ? chain->GetNbEdge() : 0;
  if (count == 0 || vertices.IsEmpty())
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  chain->GetVertices(start, end);
  if (!vertices.IsIn(start))
    return false;
  // The 1-based index of the edge that opens the current stretch.
  int pending = 1;
  bool any = false;
  for (int i = 1; i <= count; ++i)
  {
    VyrQelTopEdge* edge = chain->GetEdge(i - 1, nullptr);
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (edge)
      edge->GetVertices(a, b);
    if (!edge || a == b)
      return false;
    const bool inA = vertices.IsIn(a);
    const bool inB = vertices.IsIn(b);
    if (inA && inB)
    {
      edges.Append(edge);
      any = true;
      pending = i + 1;
    }
    else if (i != pending && (inA || inB) && pending <= count)
    {
      edges.Append(chain->GetEdge(pending - 1, nullptr));
      any = true;
      pending = i + 1;
    }
  }
  if (!any)
    return false;
  // A last stretch that never returns to the set still gives its opening edge, provided an earlier
  // stretch was found.
  if (pending <= count)
    edges.Append(chain->GetEdge(pending - 1, nullptr));
  return true;
}

// Gathers the domains on both sides of the given edges and builds one domain from them. The old
// ones are removed and deleted only after that has succeeded, so a failure leaves _LateralDomains
// as it was.
HRESULT VyrQelMsbSweepVol::MergeLateralDomainsAlongChain(const VyrQelListOfTopologicalObject& edges,
                                                         VyrQelMapPtrToPtr& faceMap)
{
  VyrQelArrayOfPtr merged(0, 1);
  const auto domainsBeside = [&](VyrQelTopEdge* edge, VyrQelMsbMappedDomain*& first) -> HRESULT {
    VyrQelTopEdgeUse* a = nullptr;
    VyrQelTopEdgeUse* b = nullptr;
    VyrQelMsbServices::GetEdgeUse(edge, _Region, a, b);
    first = nullptr;
    for (VyrQelTopEdgeUse* use : {a, b})
    {
      void* domain = nullptr;
      VyrQelTopDomain* face = use ? use->GetDomain() : nullptr;
      if (!face || faceMap.Lookup(face, domain) < 0 || !domain)
        return VYR_FAIL("a face beside a chain has no lateral domain");
      if (!first)
        first = static_cast<VyrQelMsbMappedDomain*>(domain);
      merged.Append(domain);
    }
    return S_OK;
  };
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelMsbMappedDomain* first = nullptr;
    VYR_TRY(domainsBeside(edge, first));
    // The whole side holding the edge is followed, because the domains across it may change from
    // one edge to the next and must all join the merge.
    const VyrQelTopWire* side = first->GetSideWire(first->GetSideIndex(edge));
    if (!side)
      continue;
    for (VyrQelTopEdge* along : VyrTyped<VyrQelTopEdge>(side->GetEdges()))
    {
      VyrQelMsbMappedDomain* ignored = nullptr;
      VYR_TRY(domainsBeside(along, ignored));
    }
  }
  auto* domain = new VyrQelMsbMappedDomain(_Region);
  const HRESULT built = domain->MergeDomains(merged);
  if (FAILED(built))
  {
    delete domain;
    return built;
  }
  for (VyrQelMsbMappedDomain* old : VyrTyped<VyrQelMsbMappedDomain>(merged))
  {
    _LateralDomains.RemoveValue(old);
    delete old;
  }
  _LateralDomains.Append(domain);
  // The map still names the domains just deleted, and the next chain looks its faces up there.
  return MapFacesToLateralDomains(faceMap);
}
