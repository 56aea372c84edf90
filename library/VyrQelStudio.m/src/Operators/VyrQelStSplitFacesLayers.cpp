// The split of surface layers: thin strips meshed with one layer of faces are cut lengthwise into
// two to four layers, chain of crossing edges after chain, and the ends of the cuts are swapped for
// regularity.
#include "VyrQelStSplitFaces.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int kMinLayers = 2;
constexpr int kMaxLayers = 4;
constexpr int kDomainColour = 246;
constexpr int kMaxEdgesAroundNode = 16;
constexpr int kFinalSwapSweeps = 3;
// Three layers come from one cut over the whole width and a second one on side A only. Halving
// twice would give parts of 1/2, 1/4 and 1/4, so the middle nodes are moved with this ratio in
// between.
constexpr double kThirdLayerRatio = 1.0 / 3.0;

int ClampLayers(int layers) { return std::clamp(layers, kMinLayers, kMaxLayers); }

bool IsEdge(const VyrQelStObject* object) { return object && object->GetDimension() == 1; }

// True for a frozen partition, for one that is neither curve nor surface, and for one with an
// active specification while the studio is in editing mode.
bool Skipped(VyrIQelStPartition* partition, VyrIQelStudio* studio)
{
  const int dimension = partition->GetDimension();
  return partition->IsFrozen() || (dimension != 1 && dimension != 2) ||
         (studio && studio->GetEditingMode() && partition->GetActiveSpec());
}

int EdgeCount(VyrIQelStPartition* partition) { return partition->GetNumberOf(VyrQelStTypeEdge); }

VyrQelStEdge* Joining(VyrQelStObject* first, VyrQelStObject* second)
{
  if (!first || !second)
    return nullptr;
  VyrQelStObject* ends[2] = {first, second};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

// Appends without looking for duplicates. OrderListOfConnectedEdges depends on this when it counts
// how often a face occurs.
void FacesOf(const VyrQelStObject* edge, VyrQelStListOfObjects& faces)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2)
      faces.Add(sons[i]);
}

void TraceCounts(int before, int after, int identified, int split, int created, int tested, int executed)
{
  VyrTrace* trace = VyrQelTraceServices::_MshRef;
  if (trace && trace->IsActive())
    trace->TraPrint("Split Surface Layers: edges %d -> %d, identified %d, split %d, domains created %d tested %d "
                    "executed %d\n",
                    before, after, identified, split, created, tested, executed);
}

using NodePair = std::pair<VyrQelStNode*, VyrQelStNode*>;
}  // namespace

// Only tests one edge and cuts nothing itself: the result is that of the thin section test, and
// the list of found edges is dropped.
HRESULT VyrQelStSplitFaces::SplitSurfaceLayers(VyrQelStEdge* edge)
{
  if (!edge)
    return E_INVALIDARG;
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (edge->IsFrozen())
  {
    print->TraPrint("SplitSurfaceLayers: edge %u is frozen\n", edge->GetInternalTag());
    return VYR_FAIL("the edge is frozen");
  }
  VyrIQelStPartition* partition = edge->GetPartition();
  if (!partition)
    return E_INVALIDARG;
  if (partition->IsFrozen())
  {
    print->TraPrint("SplitSurfaceLayers: partition %u is frozen\n", partition->GetTag());
    return VYR_FAIL("the partition of the edge is frozen");
  }
  const int dimension = partition->GetDimension();
  if (dimension != 1 && dimension != 2)
  {
    print->TraPrint("SplitSurfaceLayers: partition %u of dimension %d\n", partition->GetTag(), dimension);
    return VYR_FAIL("the partition of the edge is neither a curve nor a surface");
  }
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  if (studio->GetEditingMode() && partition->GetActiveSpec())
  {
    print->TraPrint("SplitSurfaceLayers: partition %u has an active specification\n", partition->GetTag());
    return S_FALSE;
  }
  VyrQelStListOfObjects one(1);
  one.Add(edge);
  VyrQelStListOfObjects found(1);
  return IdentifyEdgesOnThinSectionInternal(one, found, true);
}

HRESULT VyrQelStSplitFaces::SplitSurfaceLayers(VyrIQelStPartition* partition, int& created, int& identified,
                                               int& tested, int& executed, bool execute, bool visualise, int nbLayers)
{
  created = identified = tested = executed = 0;
  if (!partition)
    return E_INVALIDARG;
  const int dimension = partition->GetDimension();
  if (partition->IsFrozen() || (dimension != 1 && dimension != 2))
    return VYR_FAIL("the partition is frozen or neither an edge nor a face");
  const int layers = ClampLayers(nbLayers);
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  if (studio->GetEditingMode() && partition->GetActiveSpec())
    return S_FALSE;

  VyrQelStListOfObjects edges(20);
  const HRESULT found = IdentifyEdgesOnThinSection(partition, edges);
  if (FAILED(found))
    return found;
  if (edges.GetNumberOf() == 0)
    return S_FALSE;
  // Each edge is cut once less than there are layers: 6 edges and 4 layers give 18.
  identified = (layers - 1) * edges.GetNumberOf();
  const int before = EdgeCount(partition);
  int split = 0;
  const HRESULT result =
      SplitSurfaceLayersInternal(edges, created, tested, executed, split, execute, visualise, layers);
  TraceCounts(before, EdgeCount(partition), identified, split, created, tested, executed);
  return result;
}

HRESULT VyrQelStSplitFaces::SplitSurfaceLayers(VyrIQelStudio* studio, int& created, int& identified, int& tested,
                                               int& executed, bool execute, bool visualise, int nbLayers)
{
  created = identified = tested = executed = 0;
  if (!studio)
    return E_INVALIDARG;
  const int layers = ClampLayers(nbLayers);

  VyrQelStListOfObjects all(50);
  VyrQelStListOfObjects partitionEdges(50);
  VyrQelStListOfObjects found(50);
  int before = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (Skipped(partition, studio))
      continue;
    if (!partition->GetStudio())
      return E_UNEXPECTED;
    partitionEdges.Reset();
    partition->GetComposition(VyrQelStTypeEdge, partitionEdges);
    const int n = partitionEdges.GetNumberOf();
    // Edges are counted even where the partition is not tested below, so that the figure covers
    // the same partitions as `after`.
    before += n;
    const bool surface = partition->GetDimension() == 2;
    // A curve is considered only when it is meshed with exactly one edge, which then spans its
    // whole length.
    if ((surface && n > 0) || (!surface && n == 1))
    {
      const HRESULT tested = IdentifyEdgesOnThinSectionInternal(partitionEdges, found, false);
      if (FAILED(tested))
        return tested;
      // Edges of all partitions are gathered before anything is cut, so the sort into domains sees
      // curve edges and surface edges together.
      all.Add(found);
    }
  }
  if (all.GetNumberOf() == 0)
    return S_FALSE;
  identified = (layers - 1) * all.GetNumberOf();
  int split = 0;
  const HRESULT result = SplitSurfaceLayersInternal(all, created, tested, executed, split, execute, visualise, layers);
  int after = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    if (!Skipped(partition, studio))
      after += EdgeCount(partition);
  TraceCounts(before, after, identified, split, created, tested, executed);
  return result;
}

namespace
{
// The edges at the ends of the cuts, kept for the final swaps.
void CollectEndPairs(VyrQelStNode* const extremes[2], VyrQelStListOfObjects* const records[3], int nbLists,
                     std::vector<NodePair>& pairs)
{
  // The lists must run in path order: the first record is paired with the start extreme and the
  // last record with the end extreme, and only if an edge joins them. Nodes are stored, not the
  // edge, because later cuts may replace it; SwapEndsForRegularity looks it up again.
  for (int end = 0; end < 2; ++end)
  {
    VyrQelStNode* x = extremes[end];
    if (!x)
      continue;
    for (int k = 0; k < nbLists; ++k)
    {
      VyrQelStListOfObjects& list = *records[k];
      const int n = list.GetNumberOf();
      if (n == 0)
        continue;
      auto* y = static_cast<VyrQelStNode*>(end == 0 ? list[0] : list[n - 1]);
      if (y && Joining(x, y))
        pairs.emplace_back(x, y);
    }
  }
}

void SwapEndsForRegularity(const std::vector<NodePair>& pairs)
{
  VyrQelStListOfObjects edges(20);
  std::vector<VyrIQelStPartition*> partitions;
  for (const NodePair& pair : pairs)
  {
    VyrQelStEdge* edge = Joining(pair.first, pair.second);
    VyrIQelStPartition* partition = edge ? edge->GetPartition() : nullptr;
    if (!partition || partition->GetDimension() < 2)
      continue;
    // Two pairs can lead to the same edge, and several edges to the same partition, so both lists
    // are kept free of duplicates.
    edges.FindOrAdd(edge);
    if (std::find(partitions.begin(), partitions.end(), partition) == partitions.end())
      partitions.push_back(partition);
  }
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
  // One swap can make another worthwhile, hence the repeated sweeps. A sweep without any swap ends
  // the work early, because the next one would meet the same mesh.
  for (int sweep = 0; sweep < kFinalSwapSweeps; ++sweep)
  {
    int swappedInSweep = 0;
    for (VyrIQelStPartition* partition : partitions)
    {
      int tried = 0;
      int swapped = 0;
      VyrQelStSwap::SwapForRegularity(partition, tried, swapped, &filter, 0, &edges);
      swappedInSweep += swapped;
    }
    if (swappedInSweep == 0)
      break;
  }
}
}  // namespace

// Sorts the edges into domains and cuts each domain chain by chain. `edges` must not be empty and
// is reordered. A failure inside a domain does not stop the others; it only keeps that domain out
// of `executed`.
HRESULT VyrQelStSplitFaces::SplitSurfaceLayersInternal(VyrQelStListOfObjects& edges, int& created, int& tested,
                                                       int& executed, int& split, bool execute, bool visualise,
                                                       int nbLayers)
{
  split = executed = tested = 0;
  if (edges.GetNumberOf() == 0)
    return E_INVALIDARG;
  VyrQelTraceServices::_Print->TraPrint("Split Surface Layers: %d layers expected\n", nbLayers);
  VyrQelStObject* first = edges[0];
  if (!first)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = first->GetPartition();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return E_UNEXPECTED;

  int nbDomains = 0;
  int* startArray = nullptr;
  const HRESULT sorted = SortObjectsByDomains(studio, edges, nbDomains, startArray, 0, 0);
  // Ownership is taken before the status is looked at, so the array is released on the early
  // return too.
  const std::unique_ptr<int[]> starts(startArray);
  if (FAILED(sorted) || nbDomains == 0)
    return sorted;
  created = nbDomains;
  VyrQelStVisu* visu = visualise ? studio->GetVisu() : nullptr;

  VyrQelStSplitFaces cut(studio, VyrQelStOperatorModeOptimization);
  VyrQelStMoveNode move(studio);
  std::vector<NodePair> endPairs;
  int minPasses = INT_MAX;
  int maxPasses = 0;
  int sumPasses = 0;
  VyrQelStListOfObjects chain(20);
  VyrQelStListOfObjects rest(20);
  VyrQelStListOfObjects nextLayers[2] = {VyrQelStListOfObjects(20), VyrQelStListOfObjects(20)};
  for (int d = 0; d < nbDomains; ++d)
  {
    // `starts` holds one entry more than there are domains: with 0, 4, 9 the second domain begins
    // at 4 and has 5 edges.
    const int from = starts[d];
    const int count = starts[d + 1] - from;
    if (visu)
      for (int i = 0; i < count; ++i)
        visu->ShowObject(edges[from + i], kDomainColour, i, 0, 0);
    if (!execute)
      continue;
    ++tested;
    bool good = true;
    chain.Reset();
    chain.Add(edges, from, count);
    int passes = 0;
    bool exhausted = false;
    // Each pass cuts one connected chain and leaves the other edges in `rest`. As a chain takes at
    // least one edge, `count` passes are enough, and the limit also ends the loop if nothing is
    // taken.
    for (int pass = 1; pass <= count; ++pass)
    {
      passes = pass;
      nextLayers[0].Reset();
      nextLayers[1].Reset();
      const bool ordered = SUCCEEDED(OrderListOfConnectedEdges(chain, rest));
      good = good && ordered;
      // Round 1 cuts the chain itself; rounds 2 and 3 cut the half edges on side A and side B that
      // round 1 has put into `nextLayers`. Two layers need round 1 only, three need rounds 1 and
      // 2, four need them all.
      for (int r = 1; ordered && r < nbLayers; ++r)
      {
        VyrQelStListOfObjects& source = r == 1 ? chain : nextLayers[r - 2];
        if (source.GetNumberOf() == 0)
          continue;
        VyrQelStNode* extremes[2] = {nullptr, nullptr};
        if (FAILED(FindExtremeNodes(source, extremes)) || !extremes[0] || !extremes[1])
        {
          good = false;
          continue;
        }
        cut.SetPath(extremes[0], source, extremes[1]);
        if (cut.IsReadyToSplit(nullptr) != S_OK || !cut._Studio)
        {
          good = false;
          continue;
        }
        // Execute is bypassed, so its conditions are met here: `source` is not empty and the
        // studio of the operator has just been tested.
        const HRESULT done = studio->IsSimplexOnly() ? cut.Execute3() : cut.Execute4();
        if (FAILED(done))
          good = false;
        // Counts the edges handed to the operator, including those of a cut that failed.
        split += source.GetNumberOf();
        if (r == 1 && nbLayers >= 3)
        {
          // Both lists are built in round 1, because the later rounds give the same operator
          // another path. The nodes are moved before round 2 cuts the side A part.
          GetEdgesFromNodes(*cut._MiddleRecords, *cut._SideANodes, nextLayers[0]);
          if (nbLayers == 4)
            GetEdgesFromNodes(*cut._MiddleRecords, *cut._SideBNodes, nextLayers[1]);
          else
            cut.MoveMiddleNodes(&move, kThirdLayerRatio);
        }
        const bool withRecords = cut._MiddleRecords->GetNumberOf() > 0;
        // No end pairs are kept when a whole domain is cut into two layers as one single chain. In
        // the other cases the ends of the cut are candidates for the final swaps.
        if (withRecords && !(rest.GetNumberOf() == 0 && pass == 1 && nbLayers == 2))
        {
          VyrQelStListOfObjects* const all[3] = {cut._SideARecords.get(), cut._SideBRecords.get(),
                                                 cut._MiddleRecords.get()};
          VyrQelStListOfObjects* const middleOnly[3] = {cut._MiddleRecords.get(), nullptr, nullptr};
          if (nbLayers == 2)
            CollectEndPairs(extremes, middleOnly, 1, endPairs);
          else
            CollectEndPairs(extremes, all, 3, endPairs);
        }
      }
      // A failed ordering also leaves `rest` empty and ends the loop here; `good` is false by
      // then, so the domain does not count as executed.
      if (rest.GetNumberOf() == 0)
      {
        exhausted = true;
        break;
      }
      chain = rest;
    }
    minPasses = std::min(minPasses, passes);
    maxPasses = std::max(maxPasses, passes);
    sumPasses += passes;
    if (good && exhausted)
      ++executed;
  }

  VyrTrace* trace = VyrQelTraceServices::_MshRef;
  if (trace && trace->IsActive() && tested > 0)
    trace->TraPrint("Split Surface Layers: passes min %d max %d mean %.2f\n", minPasses, maxPasses,
                    static_cast<double>(sumPasses) / nbDomains);
  // The final swaps start only from two recorded pairs upwards.
  if (endPairs.size() > 1)
    SwapEndsForRegularity(endPairs);
  return S_OK;
}

// Turns `edges` into one connected chain in walking order and puts what does not belong to it into
// `rest`. Two edges are neighbours when they share a face. Both lists are overwritten, and `rest`
// is empty after a failure.
HRESULT VyrQelStSplitFaces::OrderListOfConnectedEdges(VyrQelStListOfObjects& edges, VyrQelStListOfObjects& rest)
{
  rest.Reset();
  if (edges.GetNumberOf() == 0)
    return E_UNEXPECTED;
  VyrQelStListOfObjects faces(20);
  VyrQelStObject* boundaryFace = nullptr;
  for (VyrQelStObject* edge : edges)
  {
    if (!IsEdge(edge))
      return E_INVALIDARG;
    VyrQelStListOfObjects own(2);
    FacesOf(edge, own);
    // Remembers a face beside an edge that lies on a curve, as the starting point when no face
    // occurs just once.
    if (!boundaryFace && edge->GetSupportDimension() == 1 && own.GetNumberOf() > 0)
      boundaryFace = own[0];
    faces.Add(own);
  }
  if (faces.GetNumberOf() == 0)
    return E_UNEXPECTED;

  // An open chain starts at a face met once; a closed one at its boundary face, else anywhere.
  VyrQelStObject* start = nullptr;
  // A face between two edges of the list occurs twice, a face at an open end once. With F0 e0 F1
  // e1 F2, F1 is met twice and the walk starts at F0.
  for (VyrQelStObject* face : faces)
  {
    int seen = 0;
    for (VyrQelStObject* other : faces)
      seen += other == face ? 1 : 0;
    if (seen == 1)
    {
      start = face;
      break;
    }
  }
  // This also holds for a strip that ends on curves at both sides, where the outermost edges have
  // a single face each and no face is met once.
  const bool closed = start == nullptr;
  if (closed)
    start = boundaryFace ? boundaryFace : faces[0];

  // The copy must come before the reset, because the walk takes its edges out of `rest`.
  rest = edges;
  edges.Reset();
  VyrQelStListOfObjects visited(20);
  visited.Add(start);
  auto* current = static_cast<VyrQelStFace*>(start);
  unsigned char branching = 0;
  OrderListOfConnectedEdgesInternal(edges, rest, visited, current, branching);
  // With e0 on F1 only, e1 on F1 and F2, and e2 on F2 only, the first walk takes e0 and finds no
  // further face. The chain is inverted so that new edges follow its other end, and the second
  // walk from F1 adds e1 and e2.
  if (closed && !branching && rest.GetNumberOf() > 0)
  {
    // The other way round from the start face.
    edges.Invert();
    current = static_cast<VyrQelStFace*>(start);
    OrderListOfConnectedEdgesInternal(edges, rest, visited, current, branching);
  }
  return S_OK;
}

// Steps from face to edge to next face until no unvisited face or no remaining edge is left. Each
// taken edge leaves `rest`, so the walk ends. `branching` is only ever set to 1 here, and the
// caller clears it.
void VyrQelStSplitFaces::OrderListOfConnectedEdgesInternal(VyrQelStListOfObjects& chain, VyrQelStListOfObjects& rest,
                                                          VyrQelStListOfObjects& visitedFaces, VyrQelStFace*& current,
                                                          unsigned char& branching)
{
  while (current)
  {
    VyrQelStObject* taken = nullptr;
    short n = 0;
    VyrQelStObject** sides = current->GetFathers(n);
    const bool firstFace = chain.GetNumberOf() == 0;
    for (int i = 0; sides && i < n; ++i)
    {
      VyrQelStObject* edge = sides[i];
      if (!edge || !rest.IsIn(edge))
        continue;
      // The start face may hold two edges of the chain, one for each direction, so this is not a
      // branch. An edge on a curve is preferred; without one the last candidate is kept.
      if (firstFace)
      {
        taken = edge;
        if (edge->GetSupportDimension() == 1)
          break;
        continue;
      }
      // Past the first edge a face may offer only one way on. With two, neither is taken and both
      // stay in `rest` for a later pass.
      if (taken)
      {
        branching = 1;
        return;
      }
      taken = edge;
    }
    if (!taken)
      return;
    rest.Remove(taken);
    chain.Add(taken);
    VyrQelStListOfObjects faces(2);
    FacesOf(taken, faces);
    VyrQelStFace* next = nullptr;
    for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
      if (face != current && !visitedFaces.IsIn(face))
      {
        next = face;
        break;
      }
    current = next;
    if (current)
      visitedFaces.Add(current);
  }
}

// Collects the edges that join middle nodes to side nodes, in order along the cut, so that they
// can serve as the next path. `edges` is emptied first and stays empty if either node list is
// empty.
HRESULT VyrQelStSplitFaces::GetEdgesFromNodes(VyrQelStListOfObjects& middleNodes, VyrQelStListOfObjects& sideNodes,
                                              VyrQelStListOfObjects& edges)
{
  edges.Reset();
  if (middleNodes.GetNumberOf() == 0 || sideNodes.GetNumberOf() == 0)
    return E_INVALIDARG;
  struct Found
  {
    VyrQelStObject* edge;
    int position;
  };
  std::vector<VyrQelStObject*> aside;
  bool firstWithEdges = true;
  const int last = middleNodes.GetNumberOf() - 1;
  for (int m = 0; m <= last; ++m)
  {
    VyrQelStObject* middle = middleNodes[m];
    if (!middle)
      continue;
    std::vector<Found> found;
    short n = 0;
    VyrQelStObject** sons = middle->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
    {
      auto* edge = static_cast<VyrQelStEdge*>(sons[i]);
      if (!IsEdge(edge))
        continue;
      VyrQelStNode* other = edge->GetStartNode() == middle ? edge->GetEndNode() : edge->GetStartNode();
      // The position among the side nodes is the sort key; a negative one means that the other end
      // is not on this side.
      const int position = sideNodes.Find(other);
      if (position < 0)
        continue;
      found.push_back({edge, position});
      if (static_cast<int>(found.size()) == kMaxEdgesAroundNode)
      {
        VyrQelTraceServices::_Print->TraPrint("GetEdgesFromNodes: %d edges at node %u, no more are taken\n",
                                              kMaxEdgesAroundNode, middle->GetInternalTag());
        break;
      }
    }
    if (found.empty())
      continue;
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.position < b.position; });
    if (firstWithEdges)
    {
      firstWithEdges = false;
      // Only the unbroken run from the lowest position belongs at the start. With positions 0, 1
      // and 7, the edges to 0 and 1 are added, while the one to 7, which reaches back round a
      // closed cut, is set aside.
      std::size_t run = 1;
      while (run < found.size() && found[run].position == found[run - 1].position + 1)
        ++run;
      for (std::size_t i = 0; i < found.size(); ++i)
      {
        if (i < run)
          edges.Add(found[i].edge);
        else
          aside.push_back(found[i].edge);
      }
      continue;
    }
    for (const Found& each : found)
    {
      // From the last middle node an edge to side node 0 closes the ring, so it goes behind the
      // others although its position is the lowest.
      if (m == last && each.position == 0)
        aside.push_back(each.edge);
      else
        edges.Add(each.edge);
    }
  }
  // The edges set aside come last, those of the first middle node before that of the last one.
  for (VyrQelStObject* edge : aside)
    edges.Add(edge);
  return S_OK;
}
