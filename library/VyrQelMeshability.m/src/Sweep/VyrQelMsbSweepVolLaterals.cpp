// The lateral domains of a sweep technique: its lateral surface cut into mapped domains between the
// guides (four-sided, or rings between a source loop and a target loop), split where one domain does
// not map, and the shared domains recorded. The merges are in VyrQelMsbSweepVolLateralMerges.cpp.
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
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

// Cuts the lateral surface of a sweep into mapped domains and stores them in _LateralDomains. The
// full route finds guides on the lateral sides, marks the source, simplifies the guides unless the
// topology is to be respected, floods bands of faces between guides and merges at T-junctions; the
// fast route builds domains just for sides shared with another region and for free rings. Work
// marks carry the state: LateralBoundary on a face means still free, Barrier means taken, and
// Barrier on an edge stops the flood. A group of faces becomes one domain or is split, depending
// on what it shares with other regions. Afterwards, groups with mixed sharing have their shared
// faces recorded.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kCreaseAngle = 160.0 * kDegree;      // a lateral side creased below this needs all guides
constexpr double kSplitTurn = 250.0 * kDegree;        // a guide turning more splits its group
constexpr double kMappableTurn = 250.0 * kDegree;
constexpr int kMinLateralRoom = 32;
constexpr int kFullMapFactor = 16;
constexpr int kFastMapFactor = 8;
constexpr int kSharedRoom = 4;
constexpr int kBlockSides = 6;
constexpr int kRingAnalysisSides = 3;

// The switch is built once, on the first call, and shared by the calls that decide on splitting.
const VyrSwitch& AggressiveRemoval()
{
  static const VyrSwitch aggressive("PHMRemoveGuidesAggressive");
  return aggressive;
}

using VyrQelMsbWalks::HasWork;
using VyrQelMsbWalks::SetWork;

// The cast is there for the lookup, which uses the vertex as a key only. Null means that no guide
// starts at this vertex.
VyrQelTopWire* GuideOf(VyrQelMapPtrToPtr& map, const VyrQelTopVertex* vertex)
{
  void* guide = nullptr;
  return map.Lookup(const_cast<VyrQelTopVertex*>(vertex), guide) >= 0 ? static_cast<VyrQelTopWire*>(guide) : nullptr;
}

// Emptying the list afterwards keeps it from holding deleted pointers.
void DeleteDomains(VyrQelArrayOfPtr& domains)
{
  for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(domains))
    delete domain;
  domains.RemoveAll();
}

// Whether a domain is shared with another region, and with which.
VyrQelTopRegion* OtherRegionOf(VyrQelTopDomain* domain, const VyrQelTopRegion* region)
{
  return domain && domain->IsShared() ? VyrQelMsbServices::GetOtherRegion(domain, region) : nullptr;
}

// How a group of faces borders other regions. It is uniform when its faces are all free or all
// shared with one and the same region; an empty group counts as uniform.
struct GroupKind
{
  bool anyShared = false;
  bool anyFree = false;
  bool uniform = true;
};

// A face whose other region cannot be found counts as free. Faces shared with R1 and R1 are
// uniform, while R1 and R2, or R1 and a free face, are not.
GroupKind Classify(const VyrQelListOfTopologicalObject& group, const VyrQelTopRegion* region)
{
  GroupKind kind;
  const VyrQelTopRegion* other = nullptr;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(group))
  {
    const VyrQelTopRegion* across = OtherRegionOf(domain, region);
    if (!across)
    {
      kind.anyFree = true;
      continue;
    }
    if (kind.anyShared && across != other)
      kind.uniform = false;
    kind.anyShared = true;
    other = across;
  }
  if (kind.anyShared && kind.anyFree)
    kind.uniform = false;
  return kind;
}

}  // namespace

// Decides whether the fast route would be too coarse. This is so when a sweep of fewer than six
// sides, with a single-loop target, has a lateral side of several faces with a crease, or when a
// lateral side has a mixed interface. At the limit of 160 degrees, an inner edge of 150 counts as
// a crease and one of 170 does not.
bool VyrQelMsbSweepVol::NeedToBuildAllGuides()
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  if (!analysis)
    return false;
  const int n = analysis->GetNumberOfSides();
  const int source = analysis->GetSourceIndex();
  const int target = analysis->GetTargetIndex();
  VyrQelMsbSideDomain* targetSide = analysis->GetSideDomain(target);
  if (n < kBlockSides && targetSide && targetSide->GetNumberOfLoops() == 1)
    for (int i = 0; i < n; ++i)
    {
      VyrQelMsbSideDomain* side = analysis->GetSideDomain(i);
      if (i == source || i == target || !side || side->GetNumberOfFaces() <= 1)
        continue;
      if (side->HasInternalEdgeBelow(kCreaseAngle, analysis->GetAngleCache()))
      {
        VyrQelTraceServices::_MshRef->TraPrint(
          "Force full meshability caluclations - NeedToBuildAllGuides return TRUE \n");
        return true;
      }
    }
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = analysis->GetSideDomain(i);
    if (i != source && i != target && side && side->IsMixedInterface())
      return true;
  }
  return false;
}

// Takes the fast route if it was asked for and nothing calls for all guides. Otherwise the steps
// build on one another: guides are found before they are simplified, the Source marks come before
// the bands that read them, and the T-junction merge needs the finished domains.
HRESULT VyrQelMsbSweepVol::BuildGuidesAndLaterals(VyrQelHashPTab* endVertices)
{
  if (_FastCalculation && !NeedToBuildAllGuides())
    return BuildLateralsFast();
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  if (!analysis)
    return E_UNEXPECTED;
  const int n = analysis->GetNumberOfSides();
  // With 10 sides the room is 32 and the map gets 512 places; with 40 sides it is 40 and 640.
  const int room = std::max(kMinLateralRoom, n);
  _LateralDomains.Reserve(room);
  VyrQelMapPtrToPtr guideMap(kFullMapFactor * room);
  VyrQelArrayOfPtr wholeSides;

  const int source = analysis->GetSourceIndex();
  const int target = analysis->GetTargetIndex();
  for (int i = 0; i < n; ++i)
    if (i != source && i != target)
      if (VyrQelMsbSideDomain* side = analysis->GetSideDomain(i))
        VYR_TRY(FindGuidesOfLateralSide(side, guideMap, wholeSides));

  VyrQelMsbSideDomain* sourceSide = analysis->GetSideDomain(source);
  if (!sourceSide || !sourceSide->GetExteriorEdges())
    return VYR_FAIL("the sweep source has no boundary edges");
  VyrQelArrayOfPtr loops;
  // The loops belong to this method, and the guard frees them on the early failure returns as
  // well.
  const VyrScopeExit freeLoops([&loops] {
    for (VyrQelTopWire* loop : VyrTyped<VyrQelTopWire>(loops))
      delete loop;
  });
  VYR_TRY(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(
    *sourceSide->GetExteriorEdges(), loops, VyrQelTopManagerAlgorithmsServices::ThroughDegreeTwo, 0));
  // Vertices are marked along with edges, because CreateLateralDomain finds the source loop and
  // the guides' starting corners by their vertices.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*sourceSide->GetExteriorEdges()))
  {
    SetWork(edge, VyrQelMsbWorkMark::Source);
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (edge)
      edge->GetVertices(a, b);
    SetWork(a, VyrQelMsbWorkMark::Source);
    SetWork(b, VyrQelMsbWorkMark::Source);
  }
  if (!_RespectTopology)
    VYR_TRY(SimplifyGuides(guideMap, loops, endVertices, wholeSides));
  // Marked after the simplification, so that the flood stops at the guides still in _Guides and
  // runs across the edges of those dropped from it.
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(_Guides))
    for (VyrQelTopologicalObject* edge : guide->GetEdges())
      SetWork(edge, VyrQelMsbWorkMark::Barrier);
  VYR_TRY(BuildLateralDomains(loops, guideMap, wholeSides, endVertices));
  return MergeLateralDomainsAtTVertices();
}

// Leaves a free lateral side without a domain unless it has two loops, and records in
// _PartialGuides that the guides are incomplete. A side with at least one shared face gets guides
// and is divided below.
HRESULT VyrQelMsbSweepVol::BuildLateralsFast()
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  if (!analysis)
    return E_UNEXPECTED;
  _PartialGuides = true;
  const int n = analysis->GetNumberOfSides();
  _Guides.Reserve(n);
  VyrQelMapPtrToPtr guideMap(kFastMapFactor * n);
  const int source = analysis->GetSourceIndex();
  const int target = analysis->GetTargetIndex();
  std::vector<VyrQelMsbSideDomain*> shared;
  VyrQelArrayOfPtr wholeSides;
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = analysis->GetSideDomain(i);
    if (i == source || i == target || !side || !side->GetDomains())
      continue;
    bool sharesDomain = false;
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
      sharesDomain = sharesDomain || OtherRegionOf(domain, _Region);
    if (sharesDomain)
    {
      VYR_TRY(FindGuidesOfLateralSide(side, guideMap, wholeSides));
      shared.push_back(side);
    }
    else if (side->GetNumberOfLoops() == 2)
    {
      // A free side with two loops is a ring running from one loop to the other, so it becomes a
      // domain at once, without a search for guides.
      VyrQelMsbMappedDomain* ring = CreateLateralDomain(*side->GetDomains(), guideMap);
      if (!ring)
        return VYR_FAIL("a ring lateral side gives no lateral domain");
      _LateralDomains.Append(ring);
    }
  }
  if (shared.empty())
    return S_OK;
  // Guide edges and free faces must both be marked before the first side is divided, since the
  // flood relies on the two kinds of mark.
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(_Guides))
    for (VyrQelTopologicalObject* edge : guide->GetEdges())
      SetWork(edge, VyrQelMsbWorkMark::Barrier);
  for (VyrQelMsbSideDomain* side : shared)
    for (VyrQelTopologicalObject* domain : *side->GetDomains())
      SetWork(domain, VyrQelMsbWorkMark::LateralBoundary);
  // The last argument drops bands that have no shared face.
  for (VyrQelMsbSideDomain* side : shared)
    VYR_TRY(BuildLateralDomainsOfSide(side, guideMap, 1));
  return S_OK;
}

namespace {

bool DomainHasEdge(const VyrQelTopDomain* domain, const VyrQelTopEdge* edge)
{
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
    if (use->GetEdge() == edge)
      return true;
  return false;
}

// The lateral band that starts at a guide, flooded across every edge that is no guide. Of the two
// domains beside the guide's first edge, the band takes the one along the given source edge (the
// loop edge that leaves the guide's vertex), else the first still free: taking both would join the
// bands on either side of the guide into one group bounded by three guides.
HRESULT FloodGroup(VyrQelMsbSweepVol& technique, VyrQelTopWire* guide, const VyrQelTopEdge* along,
                   VyrQelListOfTopologicalObject& group)
{
  VyrQelTopEdge* first = guide && guide->GetNbEdge() > 0 ? guide->GetEdge(0, nullptr) : nullptr;
  if (!first)
    return VYR_FAIL("a guide has no first edge");
  VyrQelTopEdgeUse* a = nullptr;
  VyrQelTopEdgeUse* b = nullptr;
  VyrQelMsbServices::GetEdgeUse(first, technique.GetRegion(), a, b);
  VyrQelTopDomain* seed = nullptr;
  for (VyrQelTopEdgeUse* use : {a, b})
  {
    VyrQelTopDomain* domain = use ? use->GetDomain() : nullptr;
    if (!HasWork(domain, VyrQelMsbWorkMark::LateralBoundary))
      continue;
    // Suppose both faces beside the guide are free and the source edge borders the second. The
    // first is taken as seed, then replaced by the second, which has the edge while the first has
    // not. Without a source edge the first one stays.
    if (!seed || (along && DomainHasEdge(domain, along) && !DomainHasEdge(seed, along)))
      seed = domain;
  }
  // An empty group is no error: the faces beside the guide have been taken by earlier bands, and
  // the callers pass on.
  if (!seed)
    return S_OK;
  SetWork(seed, VyrQelMsbWorkMark::Barrier);
  group.Append(seed);
  // The group is its own queue. Faces are appended while it is walked, so its size is read afresh
  // at each step; the loop ends when no free neighbour is left.
  for (int i = 0; i < group.Size(); ++i)
    VYR_TRY(technique.AddNeighbourLateralDomains(static_cast<VyrQelTopDomain*>(group.GetFastAt(i)), group));
  return S_OK;
}

}  // namespace

// Marks the lateral faces as free, floods a band from each source vertex that has a guide, and
// finally treats the sides that were left whole. The source and target faces get no such mark,
// which is what keeps a band from spilling over the ends of the sweep.
HRESULT VyrQelMsbSweepVol::BuildLateralDomains(VyrQelArrayOfPtr& loops, VyrQelMapPtrToPtr& guideMap,
                                               VyrQelArrayOfPtr& wholeSides, VyrQelHashPTab* endVertices)
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  const int n = analysis ? analysis->GetNumberOfSides() : 0;
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = analysis->GetSideDomain(i);
    if (i == analysis->GetSourceIndex() || i == analysis->GetTargetIndex() || !side || !side->GetDomains())
      continue;
    for (VyrQelTopologicalObject* domain : *side->GetDomains())
      SetWork(domain, VyrQelMsbWorkMark::LateralBoundary);
  }
  for (const VyrQelTopWire* loop : VyrTyped<VyrQelTopWire>(loops))
  {
    VyrQelListOfTopologicalObject vertices;
    loop->GetAllVertices(vertices, 0);
    for (int k = 0; k < vertices.Size(); ++k)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetFastAt(k));
      VyrQelTopWire* guide = GuideOf(guideMap, vertex);
      if (!guide)
        continue;
      // Edge k of the loop leaves its vertex k.
      const VyrQelTopEdge* leaving = k < loop->GetNbEdge() ? loop->GetEdge(k, nullptr) : nullptr;
      VyrQelListOfTopologicalObject group;
      VYR_TRY(FloodGroup(*this, guide, leaving, group));
      if (group.Size() > 0)
        VYR_TRY(AddLateralDomainGroup(guide, group, guideMap, endVertices, 0));
    }
  }
  // A band flooded from a guide crosses every edge that is no guide, so it may already hold the faces
  // of a side the guide search left whole: such a side is not given its domains a second time.
  for (VyrQelMsbSideDomain* side : VyrTyped<VyrQelMsbSideDomain>(wholeSides))
  {
    // A side counts as taken when it has faces and they all carry the Barrier mark.
    bool taken = side->GetDomains() && !side->GetDomains()->IsEmpty();
    if (taken)
      for (VyrQelTopologicalObject* domain : *side->GetDomains())
        taken = taken && HasWork(domain, VyrQelMsbWorkMark::Barrier);
    if (!taken)
      VYR_TRY(AddLateralSide(side, guideMap, endVertices));
  }
  return S_OK;
}

// Adds the free faces across the edges of one face, skipping guide edges. A face is marked as
// taken the moment it is added, so it enters a group once even if several edges lead to it; the
// starting face carries the mark already and is not added again.
HRESULT VyrQelMsbSweepVol::AddNeighbourLateralDomains(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& group)
{
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
  {
    VyrQelTopEdge* edge = use->GetEdge();
    if (!edge || HasWork(edge, VyrQelMsbWorkMark::Barrier))
      continue;
    VyrQelTopEdgeUse* a = nullptr;
    VyrQelTopEdgeUse* b = nullptr;
    VyrQelMsbServices::GetEdgeUse(edge, _Region, a, b);
    for (VyrQelTopEdgeUse* around : {a, b})
    {
      VyrQelTopDomain* neighbour = around ? around->GetDomain() : nullptr;
      if (HasWork(neighbour, VyrQelMsbWorkMark::LateralBoundary))
      {
        SetWork(neighbour, VyrQelMsbWorkMark::Barrier);
        group.Append(neighbour);
      }
    }
  }
  return S_OK;
}

// Starts bands from the source edges of this side, trying the guides at both ends of an edge. The
// edge is passed on so that the band falls on its side of the guide.
HRESULT VyrQelMsbSweepVol::BuildLateralDomainsOfSide(VyrQelMsbSideDomain* side, VyrQelMapPtrToPtr& guideMap,
                                                     unsigned char onlyShared)
{
  if (!side)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject* boundary = side->GetExteriorEdges();
  bool formed = false;
  if (boundary)
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*boundary))
    {
      if (!HasWork(edge, VyrQelMsbWorkMark::Source))
        continue;
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* vertex : ends)
      {
        VyrQelTopWire* guide = HasWork(vertex, VyrQelMsbWorkMark::Source) ? GuideOf(guideMap, vertex) : nullptr;
        if (!guide)
          continue;
        VyrQelListOfTopologicalObject group;
        VYR_TRY(FloodGroup(*this, guide, edge, group));
        if (group.Size() == 0)
          continue;
        // Set before the group is handled, so a band dropped for having no shared face still
        // counts, and the whole side is not tried afterwards.
        formed = true;
        VYR_TRY(AddLateralDomainGroup(guide, group, guideMap, nullptr, onlyShared));
      }
    }
  // The side taken whole is a fall-back whose failure leaves the side without lateral domain.
  if (!formed)
    AddLateralSide(side, guideMap, nullptr);
  return S_OK;
}

// Turns one band into a single domain or into several. With onlyShared set, a band without shared
// faces is accepted without a domain.
HRESULT VyrQelMsbSweepVol::AddLateralDomainGroup(VyrQelTopWire* guide, VyrQelListOfTopologicalObject& group,
                                                 VyrQelMapPtrToPtr& guideMap, VyrQelHashPTab* endVertices,
                                                 unsigned char onlyShared)
{
  const GroupKind kind = Classify(group, _Region);
  if (onlyShared && !kind.anyShared)
    return S_OK;
  bool split = false;
  // A single face is never split. Two faces shared with the same region stay together when the
  // switch is on and are split when it is off; a shared face beside a free one is split in both
  // cases, as is any larger group when the topology is respected.
  if (group.Size() > 1)
    split = AggressiveRemoval().IsOn() ? (_RespectTopology || !kind.uniform) : (_RespectTopology || kind.anyShared);
  if (!split && guide && group.Size() >= 2)
  {
    double turn = 0.0;
    // Even a group that may stay whole is split if its guide turns too far: a turn of 270 degrees
    // exceeds the limit of 250, one of 180 does not. A turn that cannot be computed does not
    // split.
    split = SUCCEEDED(VyrQelMsbServices::GetTurningAngle(guide, turn)) && turn > kSplitTurn;
  }
  if (split)
  {
    const HRESULT result = SplitLateralGroup(group, guide, guideMap, endVertices, 0);
    if (SUCCEEDED(result))
      return result;
    // A failed split adds nothing to _LateralDomains, so the group can still be taken whole
    // without its faces being covered twice. This is barred where the split was compulsory, for
    // respected topology or mixed sharing.
    if (!_RespectTopology && kind.uniform)
      return AddLateralDomainFromFaces(group, guideMap);
    return result;
  }
  VyrQelMsbMappedDomain* domain = CreateLateralDomain(group, guideMap);
  if (!domain)
    return VYR_FAIL("a lateral group gives no mapped domain");
  _LateralDomains.Append(domain);
  return S_OK;
}

// Treats a side that has no guide of its own. Several faces must be split if the topology is
// respected or their sharing is mixed; if they are all shared with one region they stay together.
HRESULT VyrQelMsbSweepVol::AddLateralSide(VyrQelMsbSideDomain* side, VyrQelMapPtrToPtr& guideMap,
                                          VyrQelHashPTab* endVertices)
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  if (!side || !side->GetDomains() || !analysis)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject& domains = *side->GetDomains();
  const GroupKind kind = Classify(domains, _Region);
  if (domains.Size() >= 2 && (_RespectTopology || !kind.uniform))
    return SplitLateralGroup(domains, nullptr, guideMap, endVertices, 0);
  if (domains.Size() >= 2 && kind.anyShared)
    return AddLateralDomainFromFaces(domains, guideMap);
  // With three sides, the source, the target and this one, the side goes round the whole sweep.
  // Only then is a split tried for its own sake, and in strict form, so that a result with short
  // sides is given up for the single domain below.
  if (analysis->GetNumberOfSides() != kRingAnalysisSides)
    return AddLateralDomainFromFaces(domains, guideMap);
  if (!analysis->IsIrregularRingLateral(side) &&
      SUCCEEDED(SplitLateralGroup(domains, nullptr, guideMap, endVertices, 1)))
    return S_OK;
  if (kind.uniform)
    return AddLateralDomainFromFaces(domains, guideMap);
  return SplitLateralGroup(domains, nullptr, guideMap, endVertices, 0);
}

// Tries groups of consistent neighbours first, if the topology is free and the switch is on, and
// falls back to one domain per face. The first attempt adds its domains only on success, so the
// second starts with nothing left over.
HRESULT VyrQelMsbSweepVol::SplitLateralGroup(VyrQelListOfTopologicalObject& group, VyrQelTopWire* guide,
                                             VyrQelMapPtrToPtr& guideMap, VyrQelHashPTab* endVertices,
                                             unsigned char strict)
{
  if (!_RespectTopology && AggressiveRemoval().IsOn() &&
      SUCCEEDED(SplitLateralGroupByNeighbours(group, guide, guideMap, strict)))
    return S_OK;
  return SplitLateralGroupPerFace(group, endVertices, strict);
}

// Works on a private list, all or nothing: one face that cannot be mapped discards the domains
// built so far, and _LateralDomains is touched only at the very end.
HRESULT VyrQelMsbSweepVol::SplitLateralGroupPerFace(VyrQelListOfTopologicalObject& group, VyrQelHashPTab* endVertices,
                                                    unsigned char strict)
{
  VyrQelArrayOfPtr candidates;
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(group))
  {
    VyrQelMsbMappedDomain* domain = VyrQelMsbServices::BuildMappableDomain(face, _Region, kMappableTurn);
    if (!domain)
    {
      DeleteDomains(candidates);
      return VYR_FAIL("a lateral face cannot be mapped");
    }
    candidates.Append(domain);
  }
  // The strict test comes before the merge, so short sides refuse the split instead of being
  // repaired.
  if (!OrientLateralDomains(candidates) || (strict && HasShortLateralSides(candidates)))
  {
    DeleteDomains(candidates);
    return VYR_FAIL("the mapped lateral faces do not fit together");
  }
  // Merging joins faces into one domain, so it is left out when the topology has to be respected.
  // After a strict split it can still act, on sides between half and the full mesh size.
  if (!_RespectTopology)
  {
    const HRESULT merged = MergeShortLateralSides(candidates, endVertices);
    if (FAILED(merged))
    {
      DeleteDomains(candidates);
      return merged;
    }
  }
  // From here on _LateralDomains owns the candidates, so they must not be deleted with the local
  // list.
  _LateralDomains.Append(candidates);
  return S_OK;
}

// Gathers around each unused face the neighbours consistent with it and maps them as one domain.
// The used set keeps a face already placed from starting another group. Unlike the split per face,
// it does not merge short sides afterwards.
HRESULT VyrQelMsbSweepVol::SplitLateralGroupByNeighbours(VyrQelListOfTopologicalObject& group, VyrQelTopWire* guide,
                                                         VyrQelMapPtrToPtr&, unsigned char strict)
{
  VyrQelArrayOfPtr candidates;
  VyrQelHashPTab used;
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(group))
  {
    if (!face || used.IsIn(face))
      continue;
    VyrQelListOfTopologicalObject faces;
    VyrQelHashPTab visited;
    const HRESULT collected = VyrQelMsbServices::GetNgbrDomConsistentVol(face, _Region, faces, group, visited);
    if (FAILED(collected))
    {
      DeleteDomains(candidates);
      return collected;
    }
    // The face itself joins after the search, so a face without consistent neighbours still forms
    // a group of one.
    faces.Append(face);
    VyrQelMsbMappedDomain* domain = VyrQelMsbServices::BuildMappableDomain(faces, _Region, guide, kMappableTurn);
    if (!domain)
    {
      DeleteDomains(candidates);
      return VYR_FAIL("a group of consistent lateral faces cannot be mapped");
    }
    candidates.Append(domain);
    for (VyrQelTopologicalObject* taken : faces)
      used.Insert(taken);
  }
  if (!OrientLateralDomains(candidates) || (strict && HasShortLateralSides(candidates)))
  {
    DeleteDomains(candidates);
    return VYR_FAIL("the mapped lateral groups do not fit together");
  }
  _LateralDomains.Append(candidates);
  return S_OK;
}

// Builds the domain from the group's boundary loops and its guides. Two guides and one loop give a
// four-sided domain, two loops with one guide a seamed ring, two loops without guide a ring closed
// at the nearest vertices; other combinations give null. The caller owns the result and decides
// whether null is an error or calls for another attempt.
VyrQelMsbMappedDomain* VyrQelMsbSweepVol::CreateLateralDomain(VyrQelListOfTopologicalObject& group,
                                                              VyrQelMapPtrToPtr& guideMap)
{
  auto* domain = new VyrQelMsbMappedDomain(group, _Region);
  const auto invalid = [domain]() -> VyrQelMsbMappedDomain* {
    delete domain;
    return nullptr;
  };
  if (FAILED(domain->BuildBoundaryWires()) || !domain->GetLoop(0))
    return invalid();
  VyrQelTopWire* outer = domain->GetLoop(0);
  VyrQelTopWire* inner = domain->GetLoop(1);
  const auto vertexList = [](const VyrQelTopWire* wire) {
    VyrQelListOfTopologicalObject vertices;
    if (wire)
      wire->GetAllVertices(vertices, 0);
    return vertices;
  };
  VyrQelListOfTopologicalObject outerVertices = vertexList(outer);
  bool outerOnSource = false;
  for (VyrQelTopologicalObject* vertex : outerVertices)
    outerOnSource = outerOnSource || HasWork(vertex, VyrQelMsbWorkMark::Source);
  // The walk for guides must begin on the source. The inner loop is used when the outer one has no
  // vertex marked Source.
  VyrQelTopWire* start = outerOnSource || !inner ? outer : inner;

  VyrQelListOfTopologicalObject corners;
  VyrQelTopWire* guides[2] = {nullptr, nullptr};
  int guideCount = 0;
  const VyrQelListOfTopologicalObject startVertices = vertexList(start);
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(startVertices))
  {
    VyrQelTopWire* guide = HasWork(vertex, VyrQelMsbWorkMark::Source) ? GuideOf(guideMap, vertex) : nullptr;
    if (!guide)
      continue;
    // A third guide would mean that the group spans more than one band.
    if (guideCount == 2)
      return invalid();
    guides[guideCount++] = guide;
    corners.Append(vertex);
  }
  const auto targetEnd = [](const VyrQelTopWire* guide) -> VyrQelTopVertex* {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    guide->GetVertices(a, b);
    if (HasWork(a, VyrQelMsbWorkMark::Target))
      return a;
    return HasWork(b, VyrQelMsbWorkMark::Target) ? b : nullptr;
  };
  const int loops = domain->GetLoopCount();
  if (guideCount == 2)
  {
    // Two guides bound a strip open at both sides, which has a single loop; a second loop would be
    // a hole.
    if (loops != 1)
      return invalid();
    // The end of the second guide comes before that of the first, so the corners run round the
    // boundary. With guides from s0 to t0 and from s1 to t1 the order is s0, s1, t1, t0, and
    // successive corners are joined by the source, guide 1, the target and guide 0.
    if (VyrQelTopVertex* end = targetEnd(guides[1]))
      corners.Append(end);
    if (VyrQelTopVertex* end = targetEnd(guides[0]))
      corners.Append(end);
    // A guide without an end on the target leaves a corner short, and the domain is refused.
    if (corners.Size() != VyrQelMsbMappedDomain::kMaxSides)
      return invalid();
    domain->SetPattern(VyrQelMsbMappedDomain::Pattern::FourSides);
    if (FAILED(domain->SetCorners(corners)))
      return invalid();
    return domain;
  }
  if (loops != 2)
    return invalid();
  VyrQelTopWire* other = start == inner ? outer : inner;
  if (guideCount == 0)
    return SUCCEEDED(domain->BuildClosedSidesAtClosestVertices()) ? domain : invalid();
  if (VyrQelTopVertex* end = targetEnd(guides[0]))
    corners.Append(end);
  if (corners.Size() != 2)
    return invalid();
  // The ring is cut open along its one guide: the source loop is closed at the guide's start, the
  // other loop at its target end, and the guide joins them as the seam.
  auto* s = static_cast<VyrQelTopVertex*>(corners.GetAt(0));
  auto* t = static_cast<VyrQelTopVertex*>(corners.GetAt(1));
  VyrQelArrayOfPtr wires;
  wires.Append(VyrQelMsbServices::BuildClosedWire(start, s));
  wires.Append(VyrQelMsbServices::BuildWire(guides[0], s));
  wires.Append(VyrQelMsbServices::BuildClosedWire(other, t));
  bool built = true;
  for (const void* wire : wires)
    built = built && wire;
  // The wires not null are still owned here, so a partial set has to be deleted along with the
  // domain.
  if (!built)
  {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
      delete wire;
    return invalid();
  }
  domain->SetPattern(VyrQelMsbMappedDomain::Pattern::SeamedRing);
  if (FAILED(domain->AddCornersAndSideWires(corners, wires)))
    return invalid();
  return domain;
}

// Prefers the corners given by the guides and, where they do not fit, lets the mapping service
// look for sides without a guide. An error is returned only after both have failed.
HRESULT VyrQelMsbSweepVol::AddLateralDomainFromFaces(VyrQelListOfTopologicalObject& group, VyrQelMapPtrToPtr& guideMap)
{
  VyrQelMsbMappedDomain* domain = CreateLateralDomain(group, guideMap);
  if (!domain)
    domain = VyrQelMsbServices::BuildMappableDomain(group, _Region, nullptr, kMappableTurn);
  if (!domain)
    return VYR_FAIL("a lateral group gives no mapped domain");
  _LateralDomains.Append(domain);
  return S_OK;
}

// Records the shared faces of a group with mixed sharing; its free faces are left out. A group
// shared with R1, with nothing and with R2 adds two faces, while one shared wholly with R1 adds
// none.
HRESULT VyrQelMsbSweepVol::RecordSharedDomains(const VyrQelListOfTopologicalObject& group)
{
  const GroupKind kind = Classify(group, _Region);
  if (!kind.anyShared || kind.uniform)
    return S_OK;
  // The list is created at the first such face group, so a null pointer means that no mixed group
  // has been met.
  if (!_IncompatibleDomains)
  {
    _IncompatibleDomains = new VyrQelListOfTopologicalObject(1);
    _IncompatibleDomains->SetSize(kSharedRoom, -1);
  }
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(group))
    if (OtherRegionOf(domain, _Region))
      _IncompatibleDomains->Append(domain);
  return S_OK;
}

// Covers the target first and then the lateral domains. A target of a single face is passed over,
// since one face cannot have mixed sharing.
HRESULT VyrQelMsbSweepVol::RecordSharedTargetDomains()
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  VyrQelMsbSideDomain* target = analysis ? analysis->GetSideDomain(analysis->GetTargetIndex()) : nullptr;
  if (target && target->GetDomains() && target->GetNumberOfFaces() >= 2)
    VYR_TRY(RecordSharedDomains(*target->GetDomains()));
  return RecordSharedLateralDomains();
}

// Reads the faces from the domains in _LateralDomains, so it has to run once these are final:
// merging two domains can turn two uniform groups into a mixed one.
HRESULT VyrQelMsbSweepVol::RecordSharedLateralDomains()
{
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    if (domain && domain->GetFaces().Size() >= 2)
      VYR_TRY(RecordSharedDomains(domain->GetFaces()));
  return S_OK;
}
