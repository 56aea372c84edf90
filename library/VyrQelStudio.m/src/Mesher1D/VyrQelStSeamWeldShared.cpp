// Partitions that several seam welds run over are meshed once: every weld that holds one must give
// it the same number of edges. The numbers are agreed here, and each wire moves, inserts or removes
// nodes so that its shared partitions take them.
#include "VyrQelStSeamWeld.h"

#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStSeamWeldNodes.h"
#include "VyrQelStSeamWeldWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace Nodes = VyrQelStSeamWeldNodes;

namespace
{
// Gives back the trace only while it is active, so callers test one pointer before printing.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

// A temporary weld of another specification, ordered into wires.
struct OtherWeld
{
  // Orders the specification's partitions into wires: wire w takes the partitions from starts[w]
  // up to, not including, starts[w + 1]. The partitions count from 0 and the orientations from 1,
  // so partition k goes with orientations[k + 1]. When valid is false, the callers skip the weld
  // and do not read these lists.
  explicit OtherWeld(VyrBaseUnknown* spec) { valid = SUCCEEDED(weld.ComputePartitions(spec, partitions, orientations, wireCount, starts)); }
  // The array from ComputePartitions belongs to this object. A copy would free it a second time,
  // which is why instances are held through unique_ptr.
  ~OtherWeld() { delete[] starts; }
  VyrQelStSeamWeld weld;
  VyrQelStListOfPartitions partitions;
  VyrRawCollint orientations;
  int wireCount = 0;
  int* starts = nullptr;
  bool valid = false;
};

// Whether the wire's last partition ends where its first begins.
bool IsClosedWire(const VyrQelStListOfPartitions& partitions, const VyrRawCollint& orientations, int first, int last)
{
  // A positive orientation runs from the first father to the second, another one the opposite way.
  // A single partition with vertices V1 and V2 is thus open, while one whose two fathers are the
  // same vertex is closed.
  VyrIQelStPartition* a = partitions[first];
  VyrIQelStPartition* b = partitions[last];
  unsigned int na = 0, nb = 0;
  VyrIQelStPartition** fa = a ? a->GetFathers(na) : nullptr;
  VyrIQelStPartition** fb = b ? b->GetFathers(nb) : nullptr;
  // Without end vertices there is nothing to compare: a partition with no fathers is a loop in
  // itself and closes the wire only when it is alone in it.
  if (na < 2 || nb < 2 || !fa || !fb)
    return na == 0 && first == last;
  VyrIQelStPartition* start = orientations[first + 1] > 0 ? fa[0] : fa[1];
  VyrIQelStPartition* end = orientations[last + 1] > 0 ? fb[1] : fb[0];
  return start && start == end;
}
}  // namespace

// Works in two passes: the first collects the partitions met more than once, the second cuts each
// valid weld's wires into runs of them. Run r takes runPartitions from runStarts[r] up to
// runStarts[r + 1] and comes from wire runWires[r] of runSpecs[r]. The caller owns the three
// arrays and frees them with delete[]. With no shared partition they stay null and the result is
// S_OK.
HRESULT VyrQelStSeamWeld::GetDuplicatedPartitions(VyrQelArrayOfPtr& specs, VyrQelHashPTab& duplicated,
                                                  VyrQelStListOfPartitions& runPartitions, int& runCount,
                                                  int*& runStarts, VyrBaseUnknown**& runSpecs, int*& runWires)
{
  _duplicated.Reset();
  duplicated.Reset();
  runPartitions.Reset();
  runCount = 0;
  runStarts = nullptr;
  runSpecs = nullptr;
  runWires = nullptr;

  std::vector<std::unique_ptr<OtherWeld>> welds;
  VyrQelHashPTab seen(100, 32);
  VyrQelStListOfPartitions found;
  int total = 0;
  for (VyrBaseUnknown* baseUnknown : VyrTyped<VyrBaseUnknown>(specs))
  {
    // Stopping here, and storing invalid welds as well, keeps welds[s] in step with specs[s + 1],
    // which the second pass relies on.
    if (!baseUnknown)
      break;
    auto other = std::make_unique<OtherWeld>(baseUnknown);
    if (other->valid)
      for (int k = 0; k < other->partitions.GetNumberOf(); ++k)
      {
        VyrIQelStPartition* partition = other->partitions[k];
        // The second meeting makes a partition shared, whether it comes from another weld or from
        // the same one.
        if (seen.Locate(partition))
          found.Add(partition);
        else
          seen.FindOrAdd(partition);
      }
    total += other->partitions.GetNumberOf();
    welds.push_back(std::move(other));
  }
  // A partition met three times was added twice, so the list is reduced before it is counted.
  found.RemoveDuplicates();
  if (found.GetNumberOf() == 0)
    return S_OK;
  if (VyrTrace* print = Print())
    print->TraPrint("VyrQelStSeamWeld::GetDuplicatedPartitions: Number of duplicated partitions = %d \n",
                    found.GetNumberOf());
  for (int k = 0; k < found.GetNumberOf(); ++k)
  {
    // The member keeps the set for UpdateWithImposedNumberOfEdges; the argument gives the caller
    // its own copy, which stays complete when an entry is later taken out of the member.
    _duplicated.FindOrAdd(found[k]);
    duplicated.FindOrAdd(found[k]);
  }

  // Room for one run per partition, plus the closing entry that runStarts needs.
  runStarts = new (std::nothrow) int[static_cast<std::size_t>(total) + 1];
  runSpecs = new (std::nothrow) VyrBaseUnknown*[static_cast<std::size_t>(total) + 1];
  runWires = new (std::nothrow) int[static_cast<std::size_t>(total) + 1];
  if (!runStarts || !runSpecs || !runWires)
  {
    delete[] runStarts;
    delete[] runSpecs;
    delete[] runWires;
    runStarts = nullptr;
    runSpecs = nullptr;
    runWires = nullptr;
    return E_OUTOFMEMORY;
  }
  runStarts[0] = 0;
  for (std::size_t s = 0; s < welds.size(); ++s)
  {
    const OtherWeld& other = *welds[s];
    if (!other.valid)
      continue;
    for (int w = 0; w < other.wireCount; ++w)
    {
      const int first = other.starts[w];
      const int count = other.starts[w + 1] - first;
      if (count <= 0)
        continue;
      // The flags and the runs made from them count from the wire's start, hence the first +
      // position below.
      std::vector<bool> shared(static_cast<std::size_t>(count));
      for (int k = 0; k < count; ++k)
        shared[static_cast<std::size_t>(k)] = _duplicated.Locate(other.partitions[first + k]);
      const bool closed = IsClosedWire(other.partitions, other.orientations, first, first + count - 1);
      for (const std::vector<int>& run : Nodes::SharedRuns(shared, closed))
      {
        for (int position : run)
          runPartitions.Add(other.partitions[first + position]);
        // The array of specifications counts from 1, the vector of welds from 0.
        runSpecs[runCount] = static_cast<VyrBaseUnknown*>(specs[static_cast<int>(s) + 1]);
        runWires[runCount] = w;
        ++runCount;
        // Written after the increment, so each entry ends one run and starts the next: runs of 2
        // and 3 partitions give 0, 2, 5.
        runStarts[runCount] = runPartitions.GetNumberOf();
      }
    }
  }
  return S_OK;
}

// Fills edgeMap with one number for each shared partition that needs one. Each run's wire is
// computed again with its own weld's seed. A wire made up entirely of shared partitions settles
// the number for its open partitions directly; the other wires only propose candidates, which are
// averaged at the end.
HRESULT VyrQelStSeamWeld::ComputeImposedNumberOfEdges(VyrBaseUnknown* spec, VyrQelMapPtrToInt& edgeMap)
{
  edgeMap.Initialize(32, 100);
  if (!spec)
    return E_INVALIDARG;
  VyrQelArrayOfPtr specs;
  const HRESULT all = GetAllSpecs(spec, specs);
  if (FAILED(all))
    return all;
  VyrQelHashPTab duplicated(100, 32);
  VyrQelStListOfPartitions runPartitions;
  int runCount = 0;
  int* runStarts = nullptr;
  VyrBaseUnknown** runSpecs = nullptr;
  int* runWires = nullptr;
  // A failure to allocate leaves the shared set filled but runCount at 0, so the loops below do
  // nothing and the error is returned at the end. The three holders take the arrays at once so
  // that each return frees them.
  HRESULT result = GetDuplicatedPartitions(specs, duplicated, runPartitions, runCount, runStarts, runSpecs, runWires);
  const std::unique_ptr<int[]> holdStarts(runStarts);
  const std::unique_ptr<VyrBaseUnknown*[]> holdSpecs(runSpecs);
  const std::unique_ptr<int[]> holdWires(runWires);
  if (duplicated.IsEmpty())
    return result;

  std::map<VyrIQelStPartition*, std::vector<int>> candidates;
  // Keeps the order in which partitions were first met; the map is sorted by address, which can
  // differ from one execution to the next.
  std::vector<VyrIQelStPartition*> order;
  std::unique_ptr<OtherWeld> other;
  VyrBaseUnknown* previous = nullptr;
  for (int r = 0; r < runCount; ++r)
  {
    VyrBaseUnknown* runSpec = runSpecs[r];
    if (!runSpec)
    {
      result = E_INVALIDARG;
      continue;
    }
    // Runs of one specification follow each other, so its temporary weld is built once and reused
    // until the specification changes.
    if (runSpec != previous || !other)
    {
      previous = runSpec;
      if (!VyrIQelLocalSpecification_var(runSpec))
      {
        other.reset();
        result = E_FAIL;
        continue;
      }
      other = std::make_unique<OtherWeld>(runSpec);
      if (!other->valid)
      {
        result = E_FAIL;
        continue;
      }
      result = S_OK;
    }
    if (!other || !other->valid)
      continue;
    const int w = runWires[r];
    if (w < 0 || w >= other->wireCount)
      continue;
    VyrQelStListOfPartitions wire;
    VyrRawCollint orientations;
    for (int k = other->starts[w]; k < other->starts[w + 1]; ++k)
    {
      // The wire is copied whole, free partitions included, because the nodes are laid along the
      // complete wire and not along the run alone.
      wire.Add(other->partitions[k]);
      orientations.Append(other->orientations[k + 1]);
    }
    int shared = 0;
    for (int k = 0; k < wire.GetNumberOf(); ++k)
      shared += duplicated.Locate(wire[k]) ? 1 : 0;
    VyrQelStSeedData seed;
    InitializeSeed(runSpec, seed);
    other->weld.UpdateSeed(seed);
    VyrRawCollint edges;
    // This count comes before the agreement: it goes through ComputePointsLocation, whereas
    // UpdateWithImposedNumberOfEdges is called from ComputePoints. A wire that cannot be counted
    // gives no candidates.
    if (FAILED(other->weld.GetComputedNumberOfEdges(wire, orientations, edges)) || edges.Size() != wire.GetNumberOf())
      continue;
    const bool whole = shared == wire.GetNumberOf();
    for (int k = 0; k < wire.GetNumberOf(); ++k)
    {
      VyrIQelStPartition* partition = wire[k];
      if (!duplicated.Locate(partition))
        continue;
      unsigned int nf = 0;
      VyrIQelStPartition** fathers = partition->GetFathers(nf);
      int index = 0;
      // Closed partitions do not take this path even in a wholly shared wire; they go through the
      // candidates, where agreement between the welds is checked.
      if (whole && nf >= 2 && fathers && fathers[0] != fathers[1])
        edgeMap.FindOrAdd(partition, edges[k + 1], index);
      else if (!edgeMap.IsIn(partition))
      {
        if (!candidates.count(partition))
          order.push_back(partition);
        candidates[partition].push_back(edges[k + 1]);
      }
    }
  }
  for (VyrIQelStPartition* partition : order)
  {
    // A wholly shared wire may have settled the number after other wires had proposed theirs; the
    // settled number stands.
    if (edgeMap.IsIn(partition))
      continue;
    const std::vector<int>& values = candidates[partition];
    int smallest = 1000000000, largest = -1;
    double sum = 0.0;
    for (int v : values)
    {
      smallest = std::min(smallest, v);
      largest = std::max(largest, v);
      sum += v;
    }
    unsigned int nf = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(nf);
    const bool closed = nf == 0 || (nf >= 2 && fathers && fathers[0] == fathers[1]);
    // When all welds already give a closed partition the same number, nothing needs imposing.
    // Removing it from the member makes the update treat it as a free partition.
    if (closed && smallest == largest)
    {
      _duplicated.Remove(partition);
      continue;
    }
    // Rounds the mean to the nearest whole number, halves upwards: 4 and 5 give 5, while 4, 4 and
    // 5 give 4.
    int index = 0;
    edgeMap.FindOrAdd(partition, static_cast<int>(sum / static_cast<double>(values.size()) + 0.5), index);
  }
  return result;
}

// Locates the nodes without creating points and counts the edges between vertices. The counts
// start at index 1, one for each partition in wire order.
HRESULT VyrQelStSeamWeld::GetComputedNumberOfEdges(const VyrQelStListOfPartitions& partitions,
                                                   const VyrRawCollint& orientations, VyrRawCollint& edges)
{
  edges.RemoveAll();
  // A temporary weld has no studio set by its constructor here, so the first partition supplies
  // it; ComputePointsLocation refuses to work without one.
  if (!_studio && partitions.GetNumberOf() > 0 && partitions[0])
    _studio = partitions[0]->GetStudio();
  if (!_studio)
    return E_INVALIDARG;
  if (partitions.GetNumberOf() == 0)
    return E_UNEXPECTED;
  WireNodes wire;
  VYR_TRY(ComputePointsLocation(partitions, orientations, wire));
  if (wire.n < 1)
    return E_INVALIDARG;
  return ComputeNumberOfEdges(wire.locations.data(), wire.n, wire.closure, edges);
}

HRESULT VyrQelStSeamWeld::ComputeNumberOfEdges(const int* locations, int n, int closure, VyrRawCollint& edges)
{
  return Nodes::ComputeNumberOfEdges(locations, n, closure, edges);
}

HRESULT VyrQelStSeamWeld::MoveNode(int vertex, int m, int direction, int n, const double* vertexAbscissas,
                                   double* abscissas, int* locations)
{
  return Nodes::MoveNode(vertex, m, direction, n, vertexAbscissas, abscissas, locations);
}

HRESULT VyrQelStSeamWeld::MoveNodeLocation(int vertex, int m, int n, const double* vertexAbscissas, double* abscissas,
                                           int* locations)
{
  return Nodes::MoveNodeLocation(vertex, m, n, vertexAbscissas, abscissas, locations);
}

// The vertex abscissas are ignored. The vectors and counters come by reference because the
// insertion changes them, so a caller must not keep data() pointers across this call.
HRESULT VyrQelStSeamWeld::InsertNode(int partition, int m, int& n, int& capacity, const double*,
                                     std::vector<double>& abscissas, std::vector<int>& locations, VyrRawCollint& fixed)
{
  return Nodes::InsertNode(partition, m, n, capacity, abscissas, locations, fixed);
}

HRESULT VyrQelStSeamWeld::RemoveNode(int partition, int m, int& n, const double*, double* abscissas, int* locations,
                                     VyrRawCollint& fixed)
{
  return Nodes::RemoveNode(partition, m, n, abscissas, locations, fixed);
}

// Treats each run of neighbouring shared partitions in turn. If no node is fixed and a free
// partition adjoins the run, the vertices slide along the existing nodes and n stays the same;
// otherwise nodes are inserted or removed inside the run. A negative locations entry marks a node
// between vertices, any other names the vertex there. A last pass evens out the spacing.
HRESULT VyrQelStSeamWeld::UpdateWithImposedNumberOfEdges(const VyrQelStListOfPartitions& partitions, int& n,
                                                         int& capacity, int closure, const double* vertexAbscissas,
                                                         std::vector<double>& abscissas, std::vector<int>& locations,
                                                         VyrRawCollint& fixed)
{
  if (n == 0 || capacity == 0 || !vertexAbscissas || abscissas.empty() || locations.empty() || closure > 2)
    return E_INVALIDARG;
  if (_duplicated.IsEmpty())
    return S_OK;
  const int m = partitions.GetNumberOf();
  std::vector<bool> shared(static_cast<std::size_t>(m));
  bool any = false;
  for (int p = 0; p < m; ++p)
    any |= shared[static_cast<std::size_t>(p)] = _duplicated.Locate(partitions[p]);
  if (!any)
    return S_OK;

  // Refreshes E from the current nodes and tells whether there is one count per partition. It must
  // be called again after moves, since sliding a vertex changes the counts on both its sides.
  auto counts = [&](std::vector<int>& E) {
    VyrRawCollint raw;
    ComputeNumberOfEdges(locations.data(), n, closure, raw);
    E.clear();
    for (int i = 1; i <= raw.Size(); ++i)
      E.push_back(raw[i]);
    return static_cast<int>(E.size()) == m;
  };
  std::vector<int> E;
  if (!counts(E))
    return S_FALSE;
  if (HasImposedDistribution(partitions))
    return S_OK;
  // The targets start from the present counts, so a shared partition without an imposed number
  // keeps its own.
  std::vector<int> T(E);
  for (int p = 0; p < m; ++p)
  {
    int imposed = 0;
    if (_imposedEdges.Lookup(partitions[p], imposed) >= 0)
      T[static_cast<std::size_t>(p)] = imposed;
  }
  VyrTrace* print = Print();
  // Direction 1 puts the vertex on a later node and -1 on an earlier one. The data() pointers are
  // fetched at each call because InsertNode can reallocate the vectors.
  auto move = [&](int v, int direction) {
    return SUCCEEDED(MoveNode(v, m, direction, n, vertexAbscissas, abscissas.data(), locations.data()));
  };
  auto moveLocation = [&](int v) { MoveNodeLocation(v, m, n, vertexAbscissas, abscissas.data(), locations.data()); };

  // Goes from left to right and corrects each partition by its right-hand vertex, handing the
  // difference to the next one. With targets 4, 4 and counts 3, 5, moving the middle vertex one
  // node on gives 4, 4. This comes out only if the run's total is already right.
  auto perPartition = [&](int f, int l) {
    for (int p = f; p <= l; ++p)
    {
      if (!counts(E))
        continue;
      int d = T[static_cast<std::size_t>(p)] - E[static_cast<std::size_t>(p)];
      if (d == 0)
      {
        moveLocation(p);
        moveLocation(p + 1);
        continue;
      }
      // The number of attempts is fixed beforehand, so a vertex that refuses to move cannot keep
      // the loop going.
      for (int attempts = std::abs(d); attempts > 0 && d != 0; --attempts)
        if (move(p + 1, d > 0 ? 1 : -1))
          d += d > 0 ? -1 : 1;
    }
  };

  for (int f = 0; f < m;)
  {
    if (!shared[static_cast<std::size_t>(f)])
    {
      ++f;
      continue;
    }
    // The run stops at the ends of the list, also on a closed wire.
    int l = f;
    while (l + 1 < m && shared[static_cast<std::size_t>(l + 1)])
      ++l;
    // Work on an earlier run may have changed these counts.
    counts(E);
    int diff = 0;
    for (int p = f; p <= l; ++p)
      diff += T[static_cast<std::size_t>(p)] - E[static_cast<std::size_t>(p)];

    int available = 0;
    bool freeLeft = false, freeRight = false;
    // Free partitions up to the next shared one can give up edges. The wire's first partition
    // counts only while it would keep at least one: with 3 edges it can serve a difference of 2
    // but not of 3. The right side follows the same rule.
    for (int p = f - 1; p >= 0 && !shared[static_cast<std::size_t>(p)]; --p)
      if (p != 0 || diff < E[0])
      {
        available += E[static_cast<std::size_t>(p)];
        freeLeft = true;
      }
    for (int p = l + 1; p < m && !shared[static_cast<std::size_t>(p)]; ++p)
      if (p != m - 1 || E[static_cast<std::size_t>(m - 1)] > diff)
      {
        available += E[static_cast<std::size_t>(p)];
        freeRight = true;
      }

    // Sliding a vertex takes over nodes already there, which is ruled out once some of them are
    // fixed.
    if (fixed.IsEmpty() && (freeLeft || freeRight))
    {
      if (diff == 0)
      {
        moveLocation(f);
        moveLocation(l + 1);
        perPartition(f, l);
      }
      else if (diff <= available)
      {
        // Each pass moves both ends by one node where possible, sharing the change between the two
        // sides. A difference of 3 takes left and right in the first pass and left in the second.
        // The difference is tested again between the sides so that the second does not overshoot.
        for (int pass = std::abs(diff); pass > 0 && diff != 0; --pass)
        {
          if (diff < 0)
          {
            if (freeLeft && diff != 0 && move(f, 1))
              ++diff;
            if (freeRight && diff != 0 && move(l + 1, -1))
              ++diff;
          }
          else
          {
            if (freeLeft && diff != 0 && move(f, -1))
              --diff;
            if (freeRight && diff != 0 && move(l + 1, 1))
              --diff;
          }
        }
        // The inner vertices can be settled only once the run as a whole has its number of edges.
        if (diff == 0)
          perPartition(f, l);
        else if (print)
          print->TraPrint("VyrQelStSeamWeld::UpdateWithImposedNumberOfEdges : failed to move node remaining=%d \n", diff);
      }
    }
    else
    {
      for (int p = f; p <= l; ++p)
      {
        counts(E);
        int d = T[static_cast<std::size_t>(p)] - E[static_cast<std::size_t>(p)];
        // Only successful steps reduce d, so what is left after the attempts is what the trace
        // reports.
        for (int attempts = std::abs(d); attempts > 0 && d != 0; --attempts)
        {
          const HRESULT done =
              d > 0 ? InsertNode(p, m, n, capacity, vertexAbscissas, abscissas, locations, fixed)
                    : RemoveNode(p, m, n, vertexAbscissas, abscissas.data(), locations.data(), fixed);
          if (SUCCEEDED(done))
            d += d > 0 ? -1 : 1;
        }
        if (d != 0 && print)
          print->TraPrint(
              "VyrQelStSeamWeld::UpdateWithImposedNumberOfEdges : failed to insert or remove node for partition = %u, remaining=%d \n",
              partitions[p] ? partitions[p]->GetTag() : 0u, d);
      }
      moveLocation(f);
      moveLocation(l + 1);
    }
    f = l + 1;
  }

  // Even spacing inside the shared partitions, between their fixed nodes.
  std::vector<int> vertexNodes;
  // Partition p lies between vertexNodes[p] and vertexNodes[p + 1]. A loop without vertices takes
  // the first and last nodes, and on a closed wire the last node is added to end the last
  // partition.
  if (closure == 2)
    vertexNodes = {0, n - 1};
  else
  {
    for (int i = 0; i < n; ++i)
      if (locations[static_cast<std::size_t>(i)] >= 0)
        vertexNodes.push_back(i);
    if (closure == 1)
      vertexNodes.push_back(n - 1);
  }
  for (int p = 0; p < m; ++p)
  {
    if (!shared[static_cast<std::size_t>(p)] || p + 1 >= static_cast<int>(vertexNodes.size()))
      continue;
    const int s = vertexNodes[static_cast<std::size_t>(p)];
    const int e = vertexNodes[static_cast<std::size_t>(p) + 1];
    if (e - s <= 1)
      continue;
    int a = s;
    // Spreads the nodes piece by piece so that fixed ones stay put: between nodes 4 and 10 with
    // node 7 fixed, 4 to 7 and 7 to 10 are spaced separately. Reaching e closes the last piece.
    for (int k = s + 1; k <= e; ++k)
      if (k == e || fixed.Contains(k))
      {
        if (k - a > 1)
          Nodes::SpreadEvenly(abscissas.data(), a, k);
        a = k;
      }
  }
  return S_OK;
}
