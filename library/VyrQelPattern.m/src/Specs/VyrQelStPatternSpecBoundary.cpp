// The boundary of a pattern specification's face: each edge meshed with its imposed number of mesh
// edges (evenly, by the specification that owns it, or by propagating the opposite side's nodes),
// the propagated abscissas corrected where they would make elements too small or too large, and the
// edges split where they leave the geometry too far.
#include "VyrQelStPatternSpec.h"

#include "VyrHandOut.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelList.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace
{
// Values of "PropagationMode": 1 measures the abscissas along the curve of the opposite edges, 2
// along the edge's own curve, 3 along that same curve from positions offset by a height. An absent
// or zero attribute selects 2.
constexpr int kDefaultPropagationMode = 2;
constexpr int kPropagateAlongChain = 1;
constexpr int kPropagateAlongEdge = 2;
constexpr int kPropagateOffset = 3;
constexpr double kOffsetHeightFactor = 2.0;  // of "SizeValue", when "MaxHeight" is not positive

VyrTrace* Print()
{
  return VyrQelTraceServices::_Print;
}

VyrMathVector Position(const double* xyz)
{
  return {xyz[0], xyz[1], xyz[2]};
}

double Distance(const VyrQelPointOnSupport* a, const VyrQelPointOnSupport* b)
{
  return (Position(a->GetCoordinates()) - Position(b->GetCoordinates())).Norm();
}

double Distance(VyrQelStObject* a, VyrQelStObject* b)
{
  double p[3];
  double q[3];
  static_cast<VyrQelStNode*>(a)->GetCoordinates(p);
  static_cast<VyrQelStNode*>(b)->GetCoordinates(q);
  return (Position(p) - Position(q)).Norm();
}

const char* TypeName(const VyrBaseUnknown* spec)
{
  const VyrBaseUnknown* host = spec->GetExtendedObject();
  return host ? host->IsA() : spec->IsA();
}

// An edge is closed when it has no vertex, one, or twice the same.
bool IsClosed(VyrIQelStPartition* edge)
{
  unsigned int count = 0;
  VyrIQelStPartition** vertices = edge->GetFathers(count);
  return !vertices || count < 2 || vertices[0] == vertices[1];
}

// The curve is borrowed: a caller that will release it has to add a reference first, as
// ComputePropagatedAbscissas does.
VyrQelTessCurve* CurveOf(VyrIQelStPartition* edge)
{
  auto* line = dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl());
  return line ? line->GetCurve() : nullptr;
}

// A plain heap copy of an array made with new[], which is given back; null when there are no values
// or the copy cannot be had.
double* ToHeap(double*& values, int n)
{
  double* copy = nullptr;
  if (values && n > 0)
    VyrHandOut(std::span<const double>(values, static_cast<std::size_t>(n)), copy);
  // The source is freed and cleared even when no copy was made, so the caller must not delete it
  // again.
  delete[] values;
  values = nullptr;
  return copy;
}

// A mesher on the edge whose two ends are `end` (a closed edge's node) when it is given.
HRESULT DistributeOn(VyrQelStMesher1D& mesher, VyrIQelStPartition* edge, VyrQelStNode* end, int nbAbscissas,
                            double* abscissas)
{
  VYR_TRY(mesher.SetSupport(edge));
  if (end)
  {
    // A closed edge begins and ends at one node, so that node fills both limits.
    VyrQelStNode* ends[2] = {end, end};
    VYR_TRY(mesher.SetLimits(ends));
  }
  return mesher.Compute(nbAbscissas, abscissas);
}

// The computed points of a mesher, borrowed from it.
std::vector<VyrQelPointOnSupport*> ComputedPoints(VyrQelStMesher1D& mesher)
{
  int n = 0;
  VyrQelPointOnSupport** points = nullptr;
  if (FAILED(mesher.GetComputedPoints(n, points)))
    return {};
  std::vector<VyrQelPointOnSupport*> all(points, points ? points + n : points);
  // Deletes the array but not the points, which can be used as long as the mesher lives. A failure
  // gives an empty vector, which the callers catch by comparing its size with the number of nodes.
  delete[] points;
  return all;
}

// Whether the segments of the distribution and of the nodes differ beyond the mesh sizes.
bool IsOutOfSizes(double computed, double given, double minSize, double maxSize)
{
  // Passing a size limit is not enough: the segment must also stray from the facing one beyond the
  // tolerance. A short segment opposite a much shorter one is therefore kept. A limit of 0 or less
  // switches its half of the test off.
  return (minSize > 0.0 && computed < minSize && VyrQelStPatternSpec::kSmallerSizeTolerance * given > computed) ||
         (maxSize > 0.0 && computed > maxSize && computed > VyrQelStPatternSpec::kLargerSizeTolerance * given);
}

// Redistributes abscissas start .. end evenly between their neighbours, weighted by how much of its
// share each segment now takes.
void Redistribute(double* abscissas, const std::vector<VyrQelPointOnSupport*>& points, double length, int start,
                  int end)
{
  // The weights are taken before any abscissa moves, because the last loop overwrites the values
  // they come from. A segment that came out short for its share of the abscissas gets a weight
  // above the mean, and so a wider step.
  std::vector<double> weights;
  double sum = 0.0;
  for (int k = start; k <= end; ++k)
  {
    const double distance = Distance(points[static_cast<std::size_t>(k - 1)], points[static_cast<std::size_t>(k)]);
    const double weight = distance > 0.0 ? (abscissas[k] - abscissas[k - 1]) * length / distance : 0.0;
    weights.push_back(weight);
    sum += weight;
  }
  if (sum > 0.0)
  {
    const double mean = sum / static_cast<double>(weights.size());
    for (double& weight : weights)
      weight /= mean;
  }
  // The window has one segment more than it has abscissas. Weights average 1, so the moved
  // abscissas leave exactly one step for the last segment. With start 2, end 3, neighbours at 0.2
  // and 0.8 and equal weights, the step is 0.2 and the abscissas become 0.4 and 0.6.
  const double step = (abscissas[end + 1] - abscissas[start - 1]) / (end - start + 2);
  for (int k = start; k <= end; ++k)
    abscissas[k] = abscissas[k - 1] + step * weights[static_cast<std::size_t>(k - start)];
}
// One correction pass over the propagated distribution: segments of the computed points that are
// out of the sizes against the opposite side's (or, extended, too unlike them or their neighbours)
// open windows of abscissas that are spread again. True when a segment was bad.
bool CorrectOnce(double* abscissas, const std::vector<VyrQelPointOnSupport*>& points,
                 const VyrQelStListOfObjects& given, double length, double minSize, double maxSize, bool extended)
{
  const int n = static_cast<int>(points.size());
  const auto lengthsAt = [&](int j, double& along, double& across) {
    along = Distance(points[static_cast<std::size_t>(j - 1)], points[static_cast<std::size_t>(j)]);
    across = Distance(given[j - 1], given[j]);
  };
  const int last = extended ? n - 1 : n - 2;
  bool anyBad = false;
  bool open = false;
  int windowStart = 0;
  int windowEnd = 0;
  for (int j = 1; j <= last; ++j)
  {
    double along = 0.0;
    double across = 0.0;
    lengthsAt(j, along, across);
    // A facing segment of almost no length gives nothing to compare with, and across is a divisor
    // below.
    if (across <= VyrQelStPatternSpec::kLengthTolerance)
      continue;
    bool bad = IsOutOfSizes(along, across, minSize, maxSize);
    if (extended && !bad)
    {
      double previousAlong = along;
      double previousAcross = across;
      if (j > 1)
        lengthsAt(j - 1, previousAlong, previousAcross);
      // Compares how the lengths change from one segment to the next. If along goes from 4 to 2
      // while across stays at 3, the ratios are 2 and 1, and the segment is bad if the gradient
      // limit is under 2. The first segment is measured against itself.
      const double alongRatio = along > 0.0 ? previousAlong / along : 0.0;
      const double acrossRatio = previousAcross / across;
      bad = along > VyrQelStPatternSpec::kNewPropagationRatio * across || across > VyrQelStPatternSpec::kNewPropagationRatio * along ||
            alongRatio > VyrQelStPatternSpec::kNewPropagationGradient * acrossRatio || acrossRatio > VyrQelStPatternSpec::kNewPropagationGradient * alongRatio;
    }
    if (bad)
    {
      anyBad = true;
      // For a bad segment j the window covers abscissas j - 1 to j + 1, clipped to 1 and n - 2 so
      // that the two ends of the edge stay put. With n = 10 and segment 4 bad, it runs from 3 to
      // 5.
      if (!open)
        windowStart = j < 2 ? j : j - 1;
      open = true;
      windowEnd = j < n - 2 ? j + 1 : n - 2;
    }
    // The window waits before closing, so that another bad segment nearby widens it instead of
    // opening a second one. In the case of n = 10 and segment 4, it closes at segment 7 if
    // segments 5 to 7 are good.
    if (open && (j >= n - 2 || (!bad && j > windowEnd + 1)))
    {
      if (windowStart <= windowEnd)
        Redistribute(abscissas, points, length, windowStart, windowEnd);
      open = false;
    }
  }
  // The skip of a tiny facing segment also jumps over the closing test, so a window may still be
  // open here.
  if (open && windowStart <= windowEnd)
    Redistribute(abscissas, points, length, windowStart, windowEnd);
  return anyBad;
}

constexpr double kWholeChainRatio = 1e-6;  // of the chain's length: the positions reach both its ends

// The stretch of the chain of opposite edges between the first and the last position, with one
// reference. An edge on a side of several edges faces only part of that chain, and its nodes go at
// their shares of that part; the whole chain when the positions span it.
VyrQelTessCurve* StretchOfChain(VyrQelTessCurve* chain, VyrQelList<VyrQelPointOnSupport>& positions)
{
  const double length = chain->GetLength(-1);
  if (positions.Size() >= 2 && positions[0] && positions[positions.Size() - 1])
  {
    double closest[3] = {0.0, 0.0, 0.0};
    double first = 0.0;
    double last = 0.0;
    double distance = 0.0;
    chain->ClosestPoint(positions[0]->GetCoordinates(), closest, first, distance);
    chain->ClosestPoint(positions[positions.Size() - 1]->GetCoordinates(), closest, last, distance);
    // The positions may run either way along the chain, so the bounds are sorted. On a chain 100
    // long, projections at 60 and 20 give the part from 20 to 60; projections within 0.0001 of
    // both ends keep the whole chain.
    const double from = std::max(0.0, std::min(first, last));
    const double to = std::min(length, std::max(first, last));
    const double tolerance = kWholeChainRatio * length;
    if (to - from > tolerance && (from > tolerance || to < length - tolerance))
    {
      VyrQelTessCurve* part = nullptr;
      chain->Split(from, to, part);
      if (part)
        return part;
    }
  }
  // The added reference matches the new curve that Split yields, so the caller can release the
  // chain it passed in and still hold the result.
  chain->AddRef();
  return chain;
}
}  // namespace

// Calls MeshEdge along the loop and checks each result against _NbEdges, which
// ComputeNumberOfEdges has to vouch for first. MeshEdge chooses between propagation, the edge's
// own specification and an even distribution. For propagation, CollectOppositeNodes meshes the
// facing edges and gathers their nodes, ComputePropagatedAbscissas turns them into abscissas, and
// AdjustPropagation corrects these before the edge is meshed.
HRESULT VyrQelStPatternSpec::MeshBoundary(VyrIQelStPartition* face, int& nbEdges, double relativeSag)
{
  nbEdges = 0;
  if (!face)
    return E_INVALIDARG;
  VYR_TRY(ComputeNumberOfEdges());

  for (int i = 0; i < _Edges.GetNumberOf(); ++i)
  {
    const HRESULT meshed = MeshEdge(i, relativeSag);
    VyrIQelStPartition* edge = _Edges[i];
    if (!edge)
      return VYR_FAIL("a boundary edge of the pattern is missing");
    const int n = edge->GetNumberOf(1);
    // A non-impacting pattern takes over the count it finds, so the comparison below passes; an
    // impacting one insists on its own count.
    if (_NotImpacting)
      _NbEdges[i] = n;
    if (FAILED(meshed) || n != _NbEdges[i])
    {
      if (VyrTrace* print = Print())
        print->TraPrint("%s MeshBoundary Failed Partition: %d NbEdges :%d Spec: %d \n", TypeName(GetImpl()),
                        static_cast<int>(edge->GetTag()), n, _NbEdges[i]);
      return VYR_FAIL("a boundary edge failed to mesh or has not the pattern's number of edges");
    }
    nbEdges += n;
  }

  if (VyrQelStPatternValues::IntOr(this, "SplitForSag", 0) < 1)
    return nbEdges < 1 ? E_FAIL : S_OK;

  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the pattern has no studio");
  int splits = 0;
  for (int i = 0; i < _Edges.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* edge = _Edges[i];
    // Edges that another specification meshed are left as they are.
    if (!edge || edge->GetMeshState() == VyrQelStMeshEmpty || !(edge->IsActiveSpec(this) || !edge->GetActiveSpec()))
      continue;
    int count = 0;
    VYR_TRY(VyrQelStSplitEdge::SplitForSag(edge, 0.0, kSagSplitRelativeSag, studio->GetMinMeshSize(1), count));
    splits += count;
    // The count is read back so that ComputeMeshCondition imposes the number of the split edge and
    // not the old one.
    _NbEdges[i] = edge->GetNumberOf(1);
  }
  if (splits)
  {
    // Splitting turns one mesh edge into two, so the total grows by the number of splits.
    nbEdges += splits;
    if (VyrTrace* print = Print())
      print->TraPrint("***Split %d edges for sag*** \n", splits);
  }
  return nbEdges < 1 ? E_FAIL : S_OK;
}

HRESULT VyrQelStPatternSpec::MeshEdge(int edgeIndex, double relativeSag)
{
  VyrIQelStPartition* edge = _Edges[edgeIndex];
  if (!edge || !_NbEdges)
    return VYR_FAIL("a boundary edge of the pattern is missing");
  // An edge that already has its mesh and count is kept. CollectOppositeNodes relies on this: it
  // meshes edges ahead of their turn, and the later call from MeshBoundary finds them done.
  if (edge->GetMeshState() == VyrQelStMeshMeshed && edge->GetNumberOf(1) == _NbEdges[edgeIndex])
    return S_FALSE;

  VyrIQelStudio* studio = GetStudio();
  HRESULT result = S_OK;
  VyrIQelStSpec* active = edge->GetActiveSpec();
  // An edge without an active specification is treated as the pattern's own. A failed propagation
  // is not returned from here: the edge goes on to the even distribution below.
  if (edge->IsActiveSpec(this) || !active)
  {
    if (edge->IsSonsEmpty())
      edge->Empty(0);
    if (_Propagated && _Propagated[edgeIndex])
      result = MeshPropagatedEdge(edgeIndex);
  }
  else if (active->GetState() != VyrQelStSpecFailed)
  {
    VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
    if (!manager)
      return VYR_FAIL("the studio of the pattern has no specs manager");
    // The owner of the edge meshes it. An owner that has already failed is not run again, and the
    // even distribution takes over.
    result = manager->ExecuteSpec(active);
  }
  if (SUCCEEDED(result) && edge->GetMeshState() == VyrQelStMeshMeshed)
    return result;

  edge->Empty(0);
  VyrQelStIsoDistribution distribution;
  distribution.Reset();
  distribution.NbEdges = _NbEdges[edgeIndex];
  result = VyrQelStMesher1D::Mesh(edge, distribution, 0);
  if (FAILED(result))
    return result;

  if (studio && relativeSag > 0.0)
  {
    VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
    // Stays at -1 if the size map does not set it, and the split is then left out.
    // CollectOppositeNodes switches the split off altogether by passing a relativeSag of -1.
    int imposed = -1;
    if (sizeMap)
      sizeMap->IsSizeImposed(imposed);
    if (!sizeMap || imposed == 0 || imposed == 2)
    {
      const int optimizable = edge->IsTopoOpimizable();
      edge->SetTopoOptimizable(1, 0);
      int count = 0;
      const HRESULT split =
          VyrQelStSplitEdge::SplitForSag(edge, 0.0, relativeSag, studio->GetMinMeshSize(1), count);
      // Put back before the split's result is tested, so that a failure does not leave the edge
      // optimizable.
      edge->SetTopoOptimizable(optimizable, 0);
      if (FAILED(split))
        return split;
    }
  }

  const int n = edge->GetNumberOf(1);
  if (_NotImpacting)
    _NbEdges[edgeIndex] = n;
  if (edge->GetMeshState() == VyrQelStMeshMeshed && n != _NbEdges[edgeIndex])
    return VYR_FAIL("a boundary edge did not take the number of mesh edges of its pattern");
  return result;
}

// The nodes of the opposite side that the propagated edge takes, walked from that side's last edge
// back (the chain of their edges in loop order), each once, the first again at the end for a closed
// edge.
HRESULT VyrQelStPatternSpec::CollectOppositeNodes(int edgeIndex, VyrQelStListOfObjects& nodes,
                                                  VyrQelStListOfPartitions& chain)
{
  VyrIQelStPartition* edge = _Edges[edgeIndex];
  const int wanted = _NbEdges[edgeIndex];
  int side = -1;
  for (int k = 0; k < _NbSides && side < 0; ++k)
    if (edgeIndex >= _SideStart[k] && edgeIndex < _SideStart[k + 1])
      side = k;
  if (side < 0)
    return VYR_FAIL("a propagated edge lies on no side of the loop");
  // On a single loop of four sides, side 0 faces side 2 and side 1 faces side 3; with two loops,
  // each faces the other.
  const int opposite = _NbContours == 1 && _NbSides == 4 ? (side + 2) % 4 : (side + 1) % 2;
  if (opposite >= _NbSides)
    return VYR_FAIL("a propagated edge has no opposite side");
  const bool closed = IsClosed(edge);
  if (!closed && _NbContours == 2)
    return VYR_FAIL("a propagated edge between two loops is open");

  // The mesh edges that precede this edge on its own side have to be skipped on the facing side
  // too. With an offset of 5 and a last facing edge of 4, that edge is passed over, 1 remains, and
  // the next edge gives its nodes from index 1 on.
  int offset = 0;
  for (int e = _SideStart[side]; e < edgeIndex; ++e)
    offset += _NbEdges[e];
  for (int e = _SideStart[opposite + 1] - 1; e >= _SideStart[opposite] && nodes.GetNumberOf() < wanted + 1; --e)
  {
    if (_NbEdges[e] <= offset)
    {
      offset -= _NbEdges[e];
      continue;
    }
    VyrIQelStPartition* source = _Edges[e];
    if (!source)
      return VYR_FAIL("an edge of the opposite side is missing");
    // Refusing a propagated source that has no mesh yet keeps two facing edges from calling each
    // other endlessly through MeshEdge.
    if (source->GetMeshState() != VyrQelStMeshMeshed && _Propagated[e])
      return VYR_FAIL("the opposite side's edge is itself to be propagated");
    VYR_TRY(MeshEdge(e, -1.0));
    VyrQelStListOfObjects own(10);
    VYR_TRY(VyrQelExtIStPartition1D::GetAllNodes(source, own));
    // The walk goes against the loop, so the nodes of an edge that runs with the loop are turned
    // round.
    if (_Orientation[e] >= 0)
      own.Invert();
    for (int p = offset; p < own.GetNumberOf() && nodes.GetNumberOf() < wanted + 1; ++p)
      if (own[p] && !nodes.IsIn(own[p]))
        nodes.Add(own[p]);
    chain.Add(source);
    offset = 0;
  }
  // A closed edge of 4 mesh edges has 4 distinct nodes; repeating the first gives the 5 entries
  // that an open edge of that count has.
  if (closed && nodes.GetNumberOf() > 0)
    nodes.Add(nodes[0]);
  if (nodes.GetNumberOf() != wanted + 1 || nodes.GetNumberOf() < 3)
    return VYR_FAIL("the opposite side has not the nodes of the propagated edge");
  chain.Invert();
  return S_OK;
}

HRESULT VyrQelStPatternSpec::MeshPropagatedEdge(int edgeIndex)
{
  if (!_Propagated)
    return E_UNEXPECTED;
  VyrIQelStPartition* edge = _Edges[edgeIndex];
  if (!edge || !_NbEdges || !_SideStart || !_Orientation)
    return VYR_FAIL("a propagated edge of the pattern is missing");
  if (edge->GetMeshState() == VyrQelStMeshMeshed)
    return S_FALSE;
  if (_NbEdges[edgeIndex] < 2)
    return VYR_FAIL("a propagated edge must take two mesh edges at least");

  VyrQelStListOfObjects nodes(_NbEdges[edgeIndex] + 2);
  VyrQelStListOfPartitions chain(10);
  VYR_TRY(CollectOppositeNodes(edgeIndex, nodes, chain));

  int nbAbscissas = 0;
  double* abscissas = nullptr;
  VyrQelPointOnSupport* point = nullptr;
  VYR_TRY(ComputePropagatedAbscissas(edgeIndex, chain, nodes, nbAbscissas, abscissas, point));
  const VyrMallocPtr<double[]> owned(abscissas);
  // The nodes follow the loop direction of this edge; for an edge that runs against it they are
  // turned so that entry j faces computed point j. This waits until here because AdjustPropagation
  // turns its own copy.
  if (_Orientation[edgeIndex] < 0)
    nodes.Invert();
  if (nbAbscissas < 3 || !abscissas)
    return E_INVALIDARG;

  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the pattern has no studio");
  double size = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  studio->GetMeshSizes(size, minSize, maxSize);

  VyrQelStNode* end = nullptr;
  if (point)
  {
    VYR_TRY(edge->CreateNode(point, end));
    if (!end)
      return VYR_FAIL("no node could be made at the start of a closed propagated edge");
  }
  VyrQelStMesher1D mesher;
  VYR_TRY(DistributeOn(mesher, edge, end, nbAbscissas, abscissas));
  const std::vector<VyrQelPointOnSupport*> computed = ComputedPoints(mesher);
  if (static_cast<int>(computed.size()) != nodes.GetNumberOf())
    return VYR_FAIL("the propagated distribution has not the opposite side's number of nodes");
  // The last test before the edge is meshed, needed because the outcome of AdjustPropagation is
  // not passed on and its final pass may have moved abscissas without looking again. A refusal
  // sends MeshEdge to the even distribution.
  for (std::size_t j = 1; j < computed.size(); ++j)
  {
    if (!computed[j - 1] || !computed[j])
      return VYR_FAIL("the propagated distribution lost a point");
    const double along = Distance(computed[j - 1], computed[j]);
    const double given = Distance(nodes[static_cast<int>(j) - 1], nodes[static_cast<int>(j)]);
    if (along <= kLengthTolerance || given <= kLengthTolerance || IsOutOfSizes(along, given, minSize, maxSize))
      return VYR_FAIL("a propagated segment leaves the mesh sizes");
  }
  return mesher.Execute(0);
}

HRESULT VyrQelStPatternSpec::ComputePropagatedAbscissas(int edgeIndex, VyrQelStListOfPartitions& chain,
                                                        VyrQelStListOfObjects& nodes, int& nbAbscissas,
                                                        double*& abscissas, VyrQelPointOnSupport*& point)
{
  nbAbscissas = 0;
  abscissas = nullptr;
  point = nullptr;
  VyrIQelStPartition* edge = _Edges[edgeIndex];
  if (!edge)
    return VYR_FAIL("a propagated edge of the pattern is missing");
  // An edge without vertices has no fixed start, so its work point carries one. From here on, a
  // non-null point stands for this case.
  if (edge->GetNumberOfFathers() == 0)
    point = edge->GetWorkPoint();
  int mode = VyrQelStPatternValues::IntOr(this, "PropagationMode", 0);
  if (mode == 0)
    mode = kDefaultPropagationMode;

  VyrQelTessCurve* curve = nullptr;
  if (mode == kPropagateAlongChain)
  {
    std::vector<int> orientations;
    for (VyrIQelStPartition* link : chain)
    {
      const int index = _Edges.Find(link);
      if (index < 0 || !_Orientation)
        return VYR_FAIL("a source edge of the propagation is not on the loop");
      orientations.push_back(_Orientation[index]);
    }
    int count = 0;
    VyrIQelStPartition** links = chain.GetTable(count);
    VYR_TRY(VyrQelExtIStPartition1D::BuildGeometry(count, links, orientations.data(), curve));
    if (!curve)
      return VYR_FAIL("the source edges of the propagation make no curve");
  }
  else
  {
    curve = CurveOf(edge);
    if (!curve)
      return VYR_FAIL("a propagated edge has no curve");
    // The borrowed curve gets its own reference, so the single Release below fits both ways of
    // obtaining a curve.
    curve->AddRef();
  }

  static const VyrSwitch tracker("VyrQelStObjectTracker");
  VyrQelList<VyrQelPointOnSupport> positions;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    if (!node)
      continue;
    if (tracker.IsOn() && static_cast<unsigned int>(tracker.IntValue()) == node->GetInternalTag())
      if (VyrTrace* print = Print())
        print->TraPrint("Node found!!!");
    if (VyrQelPointOnSupport* position = node->GetPosition())
      positions.Append(position);
  }

  HRESULT result = S_OK;
  double* computed = nullptr;
  if (mode == kPropagateAlongChain && !point)
  {
    VyrQelTessCurve* stretch = StretchOfChain(curve, positions);
    curve->Release();
    curve = stretch;
  }
  if (mode == kPropagateAlongChain || mode == kPropagateAlongEdge)
  {
    // The start is placed at the first facing node and then located on the support, so that the
    // closed edge begins opposite that node.
    if (point && positions.Size() > 0)
    {
      point->SetCoordinates(positions[0]->GetCoordinates());
      point->LocateOnSupport(nullptr, 1);
    }
    // The chain follows the loop on the facing side, so an edge that runs with the loop runs
    // against the chain, and its abscissas have to be reversed.
    if (SUCCEEDED(VyrQelTessCurveServices::ComputeAbscissas(curve, positions, nbAbscissas, computed, point)) &&
        mode == kPropagateAlongChain && _Orientation[edgeIndex] == 1)
      VyrQelStMesher1D::ReverseDistribution(nbAbscissas, computed);
  }
  else if (mode == kPropagateOffset)
    result = ComputeOffsetAbscissas(curve, positions, point, nbAbscissas, computed);
  curve->Release();
  if (FAILED(result))
  {
    delete[] computed;
    nbAbscissas = 0;
    return result;
  }
  // With no values, as for a mode outside 1 to 3, this gives null and a count of 0, which
  // MeshPropagatedEdge answers with E_INVALIDARG.
  abscissas = ToHeap(computed, nbAbscissas);
  if (!abscissas)
    nbAbscissas = 0;
  // The result is ignored: if the correction fails, the abscissas go on as they stand and
  // MeshPropagatedEdge judges them.
  AdjustPropagation(edgeIndex, nodes, nbAbscissas, abscissas, point);
  return S_OK;
}

// The abscissas of the positions offset towards the face, and the closed edge's start point.
HRESULT VyrQelStPatternSpec::ComputeOffsetAbscissas(VyrQelTessCurve* curve, VyrQelList<VyrQelPointOnSupport>& positions,
                                                    VyrQelPointOnSupport* point, int& nbAbscissas, double*& computed)
{
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  partitions.FilterDimension(2);
  if (partitions.GetNumberOf() != 1)
    return VYR_FAIL("an offset propagation needs exactly one face");
  VyrIQelStPartition* face = partitions[0];
  VyrIQelStudio* studio = face->GetStudio();
  if (studio)
    studio->ActivateSupport(face);
  VyrQelPointOnSupport* facePoint = face->GetWorkPoint();
  if (!facePoint)
    return VYR_FAIL("the face of an offset propagation has no work point");
  double height = VyrQelStPatternValues::DoubleOr(this, "MaxHeight", 0.0);
  // A "SizeValue" of 5 gives a height of 10.
  if (height <= 0.0)
    height = kOffsetHeightFactor * VyrQelStPatternValues::DoubleOr(this, "SizeValue", 0.0);
  const int count = positions.Size();
  // On a closed edge the last position repeats the first, so the neighbour before the start is at
  // count - 2. For positions A B C D A, the start A gets D and B as neighbours.
  if (point && count >= 2)
    VyrQelTessCurveServices::ComputeOffsetedPoint(positions[0]->GetCoordinates(),
                                                  positions[count - 2]->GetCoordinates(),
                                                  positions[1]->GetCoordinates(), facePoint, height, point);
  VyrQelTessCurveServices::ComputeOffsetAbscissas(curve, positions, facePoint, height, nbAbscissas, computed, point);
  return S_OK;
}

// Tries the abscissas out on a mesher without executing it. Each pass computes the points,
// compares their spacing with that of the facing nodes and lets CorrectOnce move the abscissas in
// place. It ends when a pass finds nothing bad or after kMaxPropagationPasses, and reaching that
// limit still returns S_OK.
HRESULT VyrQelStPatternSpec::AdjustPropagation(int edgeIndex, VyrQelStListOfObjects& nodes, int nbAbscissas,
                                               double* abscissas, VyrQelPointOnSupport* point)
{
  if (edgeIndex < 0 || edgeIndex >= _Edges.GetNumberOf() || !abscissas)
    return E_INVALIDARG;
  VyrIQelStudio* studio = GetStudio();
  if (!studio || !_Orientation)
    return VYR_FAIL("the pattern has no studio or orientations");
  VyrIQelStPartition* edge = _Edges[edgeIndex];
  if (!edge)
    return VYR_FAIL("a propagated edge of the pattern is missing");

  VyrQelStListOfObjects given(nodes);
  if (_Orientation[edgeIndex] < 0)
    given.Invert();
  VyrQelStNode* end = nullptr;
  if (point)
  {
    edge->CreateNode(point, end);
    if (!end)
      return VYR_FAIL("no node could be made at the start of a closed propagated edge");
  }
  // The node made for the closed edge's ends goes on every way out.
  const auto removeEnd = [end](HRESULT result) {
    if (end)
      VyrQelStObject::Remove(end);
    return result;
  };

  double length = 0.0;
  VyrQelStServices::ComputeLength(edge, length);
  double size = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  studio->GetMeshSizes(size, minSize, maxSize);
  static const VyrSwitch newPropagation("VyrQelNewPropagation");
  const bool extended = newPropagation.IsOn();

  for (int pass = 0; pass < kMaxPropagationPasses; ++pass)
  {
    VyrQelStMesher1D mesher;
    const HRESULT computed = DistributeOn(mesher, edge, end, nbAbscissas, abscissas);
    if (FAILED(computed))
      return removeEnd(computed);
    const std::vector<VyrQelPointOnSupport*> points = ComputedPoints(mesher);
    const int n = static_cast<int>(points.size());
    // CorrectOnce uses one index for the points, the facing nodes and the abscissas, so the three
    // counts must agree.
    if (n != given.GetNumberOf() || n != nbAbscissas)
      return removeEnd(VYR_FAIL("the propagated distribution has not the number of nodes"));
    for (VyrQelPointOnSupport* p : points)
      if (!p)
        return removeEnd(VYR_FAIL("the propagated distribution lost a point"));

    const bool anyBad = CorrectOnce(abscissas, points, given, length, minSize, maxSize, extended);
    if (!anyBad)
      break;
  }
  return removeEnd(S_OK);
}
