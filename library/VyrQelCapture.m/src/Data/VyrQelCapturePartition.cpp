// The capture partition: the capture nodes and edges of one chain, chained into paths, the best
// paths kept where they overlap, bridged where they leave gaps, and completed by the good edges that
// interfere with nothing.
#include "VyrQelCapturePartition.h"

#include "VyrHandOut.h"
#include "VyrIQelStudio.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelCaptureEdgeView.h"
#include "VyrQelNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <set>
#include <vector>

namespace
{
// Turns the mesh edges and nodes near a chain into the set to capture. FindOrCreateCaptureNode and
// CreateCaptureEdge fill the partition, with one node per mesh node, so the later steps can
// compare node pointers to see whether two edges or paths meet. GetMeshToCapture then groups the
// edges into paths, has FilterAllPath choose among them, and lends its local list to
// AddNonInterferingEdges through `_Chosen`. GetNodesToCapture works apart from that on the nodes,
// leaving out those on an edge flagged as kept, so that flag has to be set before it runs.
constexpr const char* kCensusName = "VyrQelCapturePartition";
// An edge is good when its DirectionRatio is strictly above this value; at exactly 0.5 it still
// counts as poor.
constexpr double kGoodRatio = 0.5;
// Good edges continue each other only when the path turns by less than 60 degrees between them.
constexpr double kStraightCosine = 0.5;
constexpr double kEqualityRatio = 0.001;  // of the shortest edge, for overlaps
// With a spacing of 22, nodes at most 2 apart along the chain are thinned to one.
constexpr double kNodeSpacingRatio = 1.0 / 11.0;

template <class... Args>
void Trace(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

VyrQelCaptureEdgeView View(VyrQelStObject* edge)
{
  return VyrQelCaptureEdgeView{static_cast<VyrQelCaptureEdge*>(edge)};
}

// The cosine between two edges through their shared node.
double CosineThrough(VyrQelCaptureEdge* a, VyrQelCaptureEdge* b, VyrQelStObject* shared)
{
  // Gives the vector from the shared node to the edge's other end, and returns its length so that
  // the caller can normalise the product.
  auto away = [shared](VyrQelCaptureEdge* edge, double direction[3]) {
    const VyrQelCaptureEdgeView view{edge};
    VyrQelCaptureNode* from = view.Node(0) == shared ? view.Node(0) : view.Node(1);
    VyrQelCaptureNode* to = view.Node(0) == shared ? view.Node(1) : view.Node(0);
    double length = 0.0;
    for (int k = 0; k < 3; ++k)
    {
      direction[k] = to->GetCoordinates()[k] - from->GetCoordinates()[k];
      length += direction[k] * direction[k];
    }
    return std::sqrt(length);
  };
  double u[3];
  double v[3];
  const double lu = away(a, u);
  const double lv = away(b, v);
  // A zero-length edge has no direction. The answer -1 fails both thresholds used by
  // GetMeshToCapture, so such an edge ends the path.
  if (lu <= 0.0 || lv <= 0.0)
    return -1.0;
  // The edges continue each other when their directions away from the node are opposite.
  return -(u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv);
}

// The other edge at a node of exactly two edges.
VyrQelCaptureEdge* OtherEdge(VyrQelStObject* node, VyrQelCaptureEdge* edge)
{
  // Null sons and sons that are not edges are not counted. An end node (one edge) and a branching
  // node (three or more) both give null, which is where a path stops.
  short n = 0;
  VyrQelStObject** sons = node->GetSons(n);
  int count = 0;
  VyrQelCaptureEdge* other = nullptr;
  for (short i = 0; i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == 1)
    {
      ++count;
      if (sons[i] != edge)
        other = static_cast<VyrQelCaptureEdge*>(sons[i]);
    }
  return count == 2 ? other : nullptr;
}

VyrQelStObject* OtherNode(VyrQelCaptureEdge* edge, VyrQelStObject* node)
{
  const VyrQelCaptureEdgeView view{edge};
  return view.Node(0) == node ? view.Node(1) : view.Node(0);
}
}  // namespace

VyrQelCapturePartition::VyrQelCapturePartition()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrQelCapturePartition::~VyrQelCapturePartition()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

const char* VyrQelCapturePartition::IsA() const
{
  return "CapturePartition";
}

VyrQelPointOnSupport* VyrQelCapturePartition::CreatePoint() const
{
  return new VyrQel3DPointOnSupport();
}

// Returns null when the edge can't be initialized or added to the partition; AddActive is tried
// only after Initialize succeeded.
VyrQelCaptureEdge* VyrQelCapturePartition::CreateCaptureEdge(int n, VyrQelStNode** nodes)
{
  auto* edge = new VyrQelCaptureEdge(this);
  if (!edge)
  {
    if (GetStudio())
      GetStudio()->OutOfMemory();
    return nullptr;
  }
  // The nodes are copied into an array of the base pointer type, since an array of VyrQelStNode
  // pointers does not convert to one of VyrQelStObject pointers.
  std::vector<VyrQelStObject*> ends(nodes, nodes + n);
  if (FAILED(edge->Initialize(n, ends.data())) || FAILED(AddActive(edge)))
  {
    VyrQelStObject::Remove(edge);
    return nullptr;
  }
  return edge;
}

// Looks the mesh node up in the studio before making anything, so two edges that share a mesh node
// get the same capture node. The path walk and the overlap tests depend on this, as they compare
// node pointers.
VyrQelCaptureNode* VyrQelCapturePartition::FindOrCreateCaptureNode(VyrQelNode* meshNode)
{
  VyrIQelStudio* studio = GetStudio();
  if (!meshNode || !studio)
    return nullptr;
  if (VyrQelStNode* known = studio->FindStNode(static_cast<void*>(meshNode)))
    return static_cast<VyrQelCaptureNode*>(known);
  VyrQelPointOnSupport* point = CreatePoint();
  auto* node = point ? new VyrQelCaptureNode(this) : nullptr;
  if (!node)
  {
    delete point;
    studio->OutOfMemory();
    return nullptr;
  }
  point->SetCoordinates(meshNode->GetCoordinates());
  // The result is kept aside because the point is only a carrier for the coordinates and is
  // deleted whether or not the node took them.
  const HRESULT made = node->Initialize(point);
  delete point;
  if (FAILED(made) || FAILED(AddActive(node)))
  {
    delete node;
    return nullptr;
  }
  // Register receives the node alone, so the mesh node must already be set on it for later lookups
  // by mesh node to find it.
  node->SetExported(meshNode);
  studio->Register(node);
  return node;
}

// Mode 1 sorts by start abscissa, any other mode by the middle. An edge from 2 to 6 gets the key 2
// in mode 1 and 4 otherwise.
HRESULT VyrQelCapturePartition::SortEdges(VyrQelStListOfObjects& edges, int mode)
{
  const int n = edges.GetNumberOf();
  if (n <= 1)
    return S_OK;
  std::vector<double> keys(n);
  for (int i = 0; i < n; ++i)
  {
    const VyrQelCaptureEdgeView view = View(edges[i]);
    keys[i] = mode == 1 ? view.Start() : 0.5 * (view.Start() + view.End());
  }
  return edges.Sort(n, keys.data());
}

// On success `records` is a malloc'ed array that the caller must free, or null when the partition
// has no edges. `count` can be lower than the number of chosen edges, because an edge without a
// Record is skipped.
HRESULT VyrQelCapturePartition::GetMeshToCapture(int& count, VyrQelEdge*& records, int closed)
{
  count = 0;
  records = nullptr;
  if (GetNumberOf(VyrQelStTypeEdge) == 0)
    return S_OK;

  // Paths: runs of edges that continue each other through nodes of two edges.
  std::set<VyrQelStObject*> visited;
  std::vector<VyrQelStListOfObjects> paths;
  for (VyrQelStObject* object = GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
  {
    auto* start = static_cast<VyrQelCaptureEdge*>(object);
    if (visited.count(start))
      continue;
    const VyrQelCaptureEdgeView startView{start};
    // An edge that fails this test neither starts nor extends a path, so it can't enter the
    // result.
    if (!startView.Forward())
    {
      Trace("Abscisses incoherentes dans GetMeshToCapture AbscDeb < AbscFin! \n");
      continue;
    }
    visited.insert(start);
    VyrQelStListOfObjects path;
    path.Add(start);
    // A crossing edge stays a path of its own; the walk below refuses crossing neighbours too.
    if (!startView.Crossing())
    {
      const bool good = start->DirectionRatio > kGoodRatio;
      // Poor edges accept any turn short of a full fold-back. At a right angle the cosine is 0: a
      // good path stops there (0 <= 0.5), a poor one goes on (0 > -1).
      const double threshold = good ? kStraightCosine : -1.0;
      // The path grows from each end of the start edge in turn. On a closed loop the visited set
      // ends the walk.
      for (int side = 0; side < 2; ++side)
      {
        VyrQelCaptureEdge* current = start;
        VyrQelStObject* node = startView.Node(side);
        while (node)
        {
          VyrQelCaptureEdge* next = OtherEdge(node, current);
          if (!next || visited.count(next))
            break;
          const VyrQelCaptureEdgeView nextView{next};
          if (!nextView.Forward() || nextView.Crossing() || (next->DirectionRatio > kGoodRatio) != good ||
              CosineThrough(current, next, node) <= threshold)
            break;
          auto* shared = static_cast<VyrQelCaptureNode*>(node);
          auto* before = static_cast<VyrQelCaptureNode*>(OtherNode(current, node));
          auto* after = static_cast<VyrQelCaptureNode*>(OtherNode(next, node));
          // The shared node must lie strictly between its two neighbours along the chain.
          // Abscissas 0, 5, 10 pass; 0, 10, 5 stop the path, since 10 is not between 0 and 5.
          const double low = std::min(before->Abscissa, after->Abscissa);
          const double high = std::max(before->Abscissa, after->Abscissa);
          if (!(shared->Abscissa > low && shared->Abscissa < high))
          {
            Trace("Abscisses incoherentes dans GetMeshToCapture\n");
            break;
          }
          // Marked only after all the tests, so an edge refused here can still start its own path
          // later.
          visited.insert(next);
          path.Add(next);
          current = next;
          node = after;
        }
      }
    }
    // The second side was appended after the first, so the list is not yet in chain order.
    SortEdges(path, 0);
    paths.push_back(path);
  }

  // Each path as a record, then filtered.
  std::vector<Path> records_(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i)
  {
    Path& record = records_[i];
    double sum = 0.0;
    // Stays 1 only if all the edges are good; one poor edge makes it 0, and FilterAllPath then
    // uses the path only as a possible bridge.
    record.Quality = 1;
    for (VyrQelStObject* object : paths[i])
    {
      const VyrQelCaptureEdgeView view = View(object);
      // Three samples per edge: both ends and the middle. An inner node of a path counts once for
      // each of its two edges.
      sum += view.First()->Distance + view.Last()->Distance + view.Edge->MiddleDistance;
      if (view.Start() < record.StartAbscissa)
      {
        record.StartAbscissa = view.Start();
        record.FirstNode = view.First();
      }
      if (view.End() > record.EndAbscissa)
      {
        record.EndAbscissa = view.End();
        record.LastNode = view.Last();
      }
      record.Length += view.Length();
      if (record.NbEdges == 0 || view.Length() < record.ShortestEdge)
        record.ShortestEdge = view.Length();
      if (view.Edge->DirectionRatio <= kGoodRatio)
        record.Quality = 0;
      ++record.NbEdges;
    }
    // The mean distance per edge, so long paths are not penalised. The tiny term keeps it above
    // zero even for a perfect fit, because the filter marks a beaten path by negating this value,
    // and a negated zero would not test as negative.
    record.Criterion = (sum + 1e-20) / std::max(record.NbEdges, 1);
    // The edge's own start and end are taken as they are, whatever the comparisons above left in
    // the record.
    if (record.NbEdges == 1 && View(paths[i][0]).Crossing())
    {
      record.Crossing = 1;
      const VyrQelCaptureEdgeView view = View(paths[i][0]);
      record.StartAbscissa = view.Start();
      record.EndAbscissa = view.End();
      record.FirstNode = view.First();
      record.LastNode = view.Last();
    }
    record.DominatedBy = static_cast<int>(i);  // the path's own index until the filter sorts
  }
  int nbPaths = static_cast<int>(records_.size());
  VYR_TRY(FilterAllPath(nbPaths, records_.data(), closed));

  VyrQelStListOfObjects chosen;
  for (int i = 0; i < nbPaths; ++i)
  {
    // The filter reorders and shortens the records, so position i no longer matches `paths`. If
    // path 2 comes out first, records_[0].DominatedBy is 2.
    const VyrQelStListOfObjects& path = paths[records_[i].DominatedBy];
    // The filter sets Reversed only on bridges of one edge, so flipping that edge is enough.
    if (records_[i].Reversed && path.GetNumberOf() == 1)
      View(path[0]).Reverse();
    chosen.Add(path);
  }
  // Points to a local list, so it must be cleared before this method returns; don't add an early
  // return between here and the reset.
  _Chosen = &chosen;
  const int before = chosen.GetNumberOf();
  AddNonInterferingEdges();
  _Chosen = nullptr;
  if (chosen.GetNumberOf() > before)
    Trace(" GetMeshEdgeToCapture: Ajout de %d edges non interf\351rentes \n", chosen.GetNumberOf() - before);

  // One element more than needed, so the request is never for zero bytes, for which malloc may
  // return null and look like a lack of memory.
  records = static_cast<VyrQelEdge*>(std::malloc(sizeof(VyrQelEdge) * (chosen.GetNumberOf() + 1)));
  if (!records)
    return E_OUTOFMEMORY;
  for (VyrQelCaptureEdge* object : VyrTyped<VyrQelCaptureEdge>(chosen))
    if (VyrQelEdge* record = object->Record)
      records[count++] = *record;
  return S_OK;
}

// Works on a copy sorted by start abscissa: the good paths compete where they overlap, then poor
// paths may bridge the remaining gaps. On return the first `count` entries of `paths` hold the
// kept ones in start order, each with the index the caller had put in DominatedBy.
HRESULT VyrQelCapturePartition::FilterAllPath(int& count, Path* paths, int closed)
{
  // The caller hands each path's own index in `DominatedBy`; it travels with the record while sorting.
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [paths](int a, int b) { return paths[a].StartAbscissa < paths[b].StartAbscissa; });
  std::vector<Path> sorted;
  std::vector<int> source;
  for (int i : order)
  {
    sorted.push_back(paths[i]);
    source.push_back(paths[i].DominatedBy);
    // From here on DominatedBy is an index into `sorted`, or -1 for none; the caller's index waits
    // in `source`.
    sorted.back().DominatedBy = -1;
  }
  // Overlaps are judged within a thousandth of the shortest edge of all the paths.
  double shortest = std::numeric_limits<double>::max();
  for (const Path& path : sorted)
    if (path.NbEdges > 0)
      shortest = std::min(shortest, path.ShortestEdge);
  // With a shortest edge of 2 the tolerance is 0.002; with no edge at all it is 0.
  const double e = kEqualityRatio * (shortest == std::numeric_limits<double>::max() ? 0.0 : shortest);
  const int n = static_cast<int>(sorted.size());

  // Expects `a` to come before `b` in start order. Paths that join at a node don't overlap: if `a`
  // ends at 10 and `b` starts at 10, they compete only when those end nodes differ.
  auto overlap = [&](const Path& a, const Path& b) {
    if (!a.Crossing && !b.Crossing)
      return !(b.StartAbscissa > a.EndAbscissa + e || b.FirstNode == a.LastNode);
    // A crossing path can meet `a` at either end. With `b` from 95 round to 5, an `a` from 10 to
    // 90 is clear of it, but an `a` from 3 to 90 meets its end, unless they share that node.
    if (!a.Crossing && b.Crossing)
    {
      const bool after = !(b.StartAbscissa > a.EndAbscissa + e) && b.FirstNode != a.LastNode;
      const bool before = !(a.StartAbscissa - e > b.EndAbscissa) && b.LastNode != a.FirstNode;
      return after || before;
    }
    if (a.Crossing && b.Crossing)
      return b.FirstNode != a.LastNode;
    return true;
  };
  // Compares the live good paths pairwise; the lower criterion, that is the nearer path, wins. On
  // a tie the shorter one wins, and the earlier one if the lengths match too. Poor paths neither
  // beat nor get beaten.
  auto dominance = [&]() {
    for (int i = 0; i < n; ++i)
    {
      if (sorted[i].Criterion < 0.0 || sorted[i].Quality == 0)
        continue;
      for (int j = i + 1; j < n; ++j)
      {
        if (sorted[j].Criterion < 0.0 || sorted[j].Quality == 0 || !overlap(sorted[i], sorted[j]))
          continue;
        int loser = j;
        int winner = i;
        if (sorted[i].Criterion == sorted[j].Criterion)
        {
          Trace("Egalite des criteres dans FilterAllPath \n");
          if (sorted[j].Length < sorted[i].Length)
            std::swap(loser, winner);
        }
        else if (sorted[j].Criterion < sorted[i].Criterion)
          std::swap(loser, winner);
        // The sign is the mark for "beaten", and the value survives so the path can be restored.
        sorted[loser].Criterion = -sorted[loser].Criterion;
        sorted[loser].DominatedBy = winner;
        // A beaten path must not go on to beat others in this pass.
        if (loser == i)
          break;
      }
    }
  };
  // A path beaten only by a path that was itself beaten gets another chance. Say A (0.3) overlaps
  // B (0.2), and B overlaps C (0.1), but A and C are apart: A loses to B and B to C, then A is
  // restored, meets no live rival in the next pass, and A and C remain.
  for (;;)
  {
    dominance();
    unsigned restored = 0;
    // Restoring acts at once: a path restored here counts as live for the paths tested after it.
    for (Path& path : sorted)
      if (path.Criterion < 0.0 && path.Quality != 0 && path.DominatedBy >= 0 &&
          sorted[path.DominatedBy].Criterion < 0.0)
      {
        path.Criterion = -path.Criterion;
        path.DominatedBy = -1;
        ++restored;
      }
    if (restored == 0)
      break;
    Trace("Convergence Filter Captured MeshEdge %u \n", restored);
  }

  // Bridges between consecutive kept paths.
  auto bridge = [&](const Path& q, const Path& p, double gap) {
    for (int r = 0; r < n; ++r)
    {
      Path& candidate = sorted[r];
      if (candidate.Quality != 0 || candidate.Criterion < 0.0 || candidate.Length < gap / 3.0)
        continue;
      // The edge runs from `p` back to `q`, so it is marked for the caller to turn round.
      if (candidate.NbEdges == 1 && candidate.FirstNode == p.FirstNode && candidate.LastNode == q.LastNode)
      {
        candidate.Quality = 2;
        candidate.Reversed = 1;
        return;
      }
      if (candidate.NbEdges < 3 && candidate.FirstNode == q.LastNode && candidate.LastNode == p.FirstNode)
      {
        // Quality 2 passes the final selection but not the test for 1 in the loop below, so a
        // bridge is never itself bridged.
        candidate.Quality = 2;
        return;
      }
    }
  };
  int previous = -1;
  int firstKept = -1;
  for (int i = 0; i < n; ++i)
  {
    if (sorted[i].Criterion < 0.0 || sorted[i].Quality != 1)
      continue;
    if (firstKept < 0)
      firstKept = i;
    if (previous >= 0 && sorted[i].FirstNode != sorted[previous].LastNode)
      bridge(sorted[previous], sorted[i], sorted[i].StartAbscissa - sorted[previous].EndAbscissa);
    previous = i;
  }
  // Round the closing point, from the last kept path to the first: one path alone is bridged to itself.
  if (closed && firstKept >= 0 && sorted[firstKept].FirstNode != sorted[previous].LastNode)
    bridge(sorted[previous], sorted[firstKept], sorted[firstKept].StartAbscissa - sorted[previous].EndAbscissa);

  // Kept paths never outnumber the incoming ones, so they fit in the caller's array. Beaten paths
  // and unused poor ones drop out here.
  count = 0;
  for (int i = 0; i < n; ++i)
    if (sorted[i].Criterion >= 0.0 && sorted[i].Quality != 0)
    {
      paths[count] = sorted[i];
      paths[count].DominatedBy = source[i];
      ++count;
    }
  return S_OK;
}

// Completes the list behind `_Chosen` with good edges that don't interfere with any edge they are
// compared with, and leaves it sorted by start abscissa. It needs `_Chosen` set by the caller.
HRESULT VyrQelCapturePartition::AddNonInterferingEdges()
{
  if (!_Chosen)
    return E_UNEXPECTED;
  VyrQelStListOfObjects& chosen = *_Chosen;
  std::set<VyrQelStObject*> chosenSet(chosen.begin(), chosen.end());
  VyrQelStListOfObjects edges;
  double shortest = std::numeric_limits<double>::max();
  bool anyCrossing = false;
  for (VyrQelStObject* object = GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
  {
    const VyrQelCaptureEdgeView view = View(object);
    if (!view.Forward())
      continue;
    edges.Add(object);
    shortest = std::min(shortest, view.Length());
    anyCrossing = anyCrossing || view.Crossing();
  }
  SortEdges(edges, 1);
  const double e = kEqualityRatio * (edges.GetNumberOf() > 0 ? shortest : 0.0);
  const int n = edges.GetNumberOf();
  // Without a crossing edge this is the last index; with no edges it is -1 and the loops don't
  // run.
  int firstCrossing = n - 1;
  for (int i = 0; i < n; ++i)
    if (View(edges[i]).Crossing())
    {
      firstCrossing = i;
      break;
    }
  std::set<VyrQelStObject*> rejected;
  std::vector<VyrQelStObject*> added;
  for (int i = 0; i < n; ++i)
  {
    VyrQelStObject* x = edges[i];
    // A rejected edge is not examined, so it can't reject others in its turn.
    if (rejected.count(x))
      continue;
    const VyrQelCaptureEdgeView vx = View(x);
    bool interferes = false;
    for (int j = i + 1; j < n; ++j)
    {
      VyrQelStObject* y = edges[j];
      const VyrQelCaptureEdgeView vy = View(y);
      // The edges are sorted by start, so past the end of x only crossing edges can still
      // interfere.
      const bool inWindow = vy.Start() <= vx.End() + e || vx.Crossing() || j >= firstCrossing;
      if (!inWindow)
      {
        if (!anyCrossing)
          break;
        if (j < firstCrossing)
        {
          // The loop's increment lands on the first crossing edge: from j = 4 with firstCrossing =
          // 9, j becomes 8, then 9.
          j = firstCrossing - 1;
          continue;
        }
      }
      const bool xChosen = chosenSet.count(x) != 0;
      const bool yChosen = chosenSet.count(y) != 0;
      // The path filter has already settled these two against each other.
      if (xChosen && yChosen)
        continue;
      // The same overlap rules as in FilterAllPath, applied to single edges.
      bool hit = false;
      if (!vx.Crossing() && !vy.Crossing())
        hit = vy.Start() <= vx.End() + e && vy.First() != vx.Last();
      else if (vx.Crossing() && vy.Crossing())
        hit = vy.First() != vx.Last();
      else if (vy.Crossing())
        hit = (vy.Start() <= vx.End() + e && vy.First() != vx.Last()) ||
              (!(vx.Start() - e > vy.End()) && vy.Last() != vx.First());
      else
        hit = true;
      // A y is rejected only when x interferes with it.
      if (hit)
      {
        interferes = true;
        // A chosen edge is never rejected, whatever it meets.
        if (!yChosen)
          rejected.insert(y);
      }
    }
    if (!interferes && !chosenSet.count(x) && vx.Edge->DirectionRatio > kGoodRatio)
      added.push_back(x);
  }
  // Added after the loop, so `chosenSet` stays the set the filter chose throughout the
  // comparisons.
  for (VyrQelStObject* x : added)
    chosen.Add(x);
  return SortEdges(chosen, 1);
}

void VyrQelCapturePartition::FilterNodes(std::vector<VyrQelCaptureNode*>& nodes, double spacing)
{
  // Nodes closer than a fraction of the spacing along the chain: the one nearer to the chain stays.
  if (nodes.size() <= 1)
    return;
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](VyrQelCaptureNode* a, VyrQelCaptureNode* b) { return a->Abscissa < b->Abscissa; });
  std::vector<VyrQelCaptureNode*> kept;
  for (VyrQelCaptureNode* node : nodes)
  {
    // Compares with the last kept node, not the last one seen. With a limit of 1 and abscissas 0,
    // 0.8 and 1.6, the third stays if 0 was kept, but competes with 0.8 if that one had replaced
    // 0.
    if (!kept.empty() && node->Abscissa - kept.back()->Abscissa <= spacing * kNodeSpacingRatio)
    {
      if (node->Distance < kept.back()->Distance)
        kept.back() = node;
      continue;
    }
    kept.push_back(node);
  }
  nodes.swap(kept);
}

// Takes nodes strictly nearer than the tolerance that aren't on a kept edge, thins them by spacing
// and, when `_Trace` is zero, drops one of two candidates joined by an edge.
HRESULT VyrQelCapturePartition::GetNodesToCapture(int& count, VyrQelNode**& nodes, double tolerance, double spacing)
{
  count = 0;
  nodes = nullptr;
  std::vector<VyrQelCaptureNode*> candidates;
  for (VyrQelStObject* object = GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    auto* node = static_cast<VyrQelCaptureNode*>(object);
    if (node->Distance >= tolerance)
      continue;
    bool onCurveEdge = false;
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    for (short i = 0; i < n && !onCurveEdge; ++i)
      if (sons[i] && sons[i]->GetDimension() == 1 &&
          static_cast<VyrQelCaptureEdge*>(sons[i])->Has(VyrQelCaptureEdgeFlag::Kept))
        onCurveEdge = true;
    if (!onCurveEdge)
      candidates.push_back(node);
  }

  FilterNodes(candidates, spacing);

  if (!_Trace)
  {
    std::set<VyrQelCaptureNode*> keptSet(candidates.begin(), candidates.end());
    std::set<VyrQelStObject*> met;
    std::set<VyrQelCaptureNode*> dropped;
    for (VyrQelCaptureNode* node : candidates)
    {
      short n = 0;
      VyrQelStObject** sons = node->GetSons(n);
      for (short i = 0; i < n; ++i)
      {
        // The first meeting only records the edge; a second one means it was reached from both of
        // its ends.
        if (!sons[i] || sons[i]->GetDimension() != 1 || met.insert(sons[i]).second)
          continue;
        short m = 0;
        VyrQelStObject** ends = sons[i]->GetFathers(m);
        if (m != 2)
          continue;
        auto* a = static_cast<VyrQelCaptureNode*>(ends[0]);
        auto* b = static_cast<VyrQelCaptureNode*>(ends[1]);
        // The farther node goes, the second one on a tie. Each pair is judged on the full set: in
        // a chain a-b-c with distances 1, 2 and 3, b falls to a and c falls to b, so only a stays.
        if (keptSet.count(a) && keptSet.count(b))
          dropped.insert(a->Distance > b->Distance ? a : b);
      }
    }
    std::vector<VyrQelCaptureNode*> thinned;
    for (VyrQelCaptureNode* node : candidates)
      if (!dropped.count(node))
        thinned.push_back(node);
    candidates.swap(thinned);
  }

  std::vector<VyrQelNode*> meshNodes;
  meshNodes.reserve(candidates.size());
  for (VyrQelCaptureNode* node : candidates)
    meshNodes.push_back(node->GetMeshNode());
  return VyrHandOut(meshNodes, nodes, count);
}
