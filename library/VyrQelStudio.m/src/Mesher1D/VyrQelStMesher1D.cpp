// The 1D mesher of an edge chain: its limits, the uniform, abscissa, isometric and progressive
// placements of the inner points, the single-edge check, the creation of the studio nodes and edges
// and the read-outs of what was computed.
#include "VyrQelStMesher1D.h"

#include "VyrFatalError.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathConstants.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelError.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kClassName = "VyrQelStMesher1D";
constexpr const char* kBeamCatalog = "VyrQelBeamError";

// The correction of the isometric count applies only after `SetLimits` on an empty partition or on
// a chain closed on one node.
constexpr std::int16_t kLimitsGiven = 2;
// Values of _correctionMode once SetLimits has run. Reset puts it at 0, which also leaves the
// correction off, since the isometric placement tests for kCorrectionOn alone.
constexpr std::int16_t kCorrectionOff = 1;
constexpr std::int16_t kCorrectionOn = 2;

// Sags and sizes of the single-edge correction, relative to the target size and the minimum size.
constexpr double kSingleEdgeSagRatio = 0.2;
constexpr double kSingleEdgeLengthRatio = 0.8;
constexpr double kSingleEdgeMinSizes = 3.0;
// Relative sag that CheckMesh accepts on a partition without end vertices: the arc may be longer
// than its chord by a tenth of the arc's length.
constexpr double kLoopSagLimit = 0.1;

// The turning angle in degrees at `p` between the edges a -> p and p -> b; 0 when straight on.
double TurningAngle(const VyrQelPointOnSupport* a, const VyrQelPointOnSupport* p, const VyrQelPointOnSupport* b)
{
  // Directions (1, 0, 0) and then (0, 1, 0) give a cosine of 0 and so 90 degrees. The clamp keeps
  // rounding from pushing the cosine past 1, where acos has no value, and an edge of zero length
  // counts as straight on.
  VyrMathVector in = VyrMathVector(p->GetCoordinates()) - VyrMathVector(a->GetCoordinates());
  VyrMathVector out = VyrMathVector(b->GetCoordinates()) - VyrMathVector(p->GetCoordinates());
  const double lengths = in.Norm() * out.Norm();
  const double cosine = lengths > 0.0 ? std::clamp((in * out) / lengths, -1.0, 1.0) : 1.0;
  return std::acos(cosine) * VyrRadianToDegree;
}

void Trace(const char* text)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("%s", text);
}

// The cast is unchecked: it relies on GetFirst(0) yielding a node. Null means no partition or no
// node on it yet, and callers treat both alike.
VyrQelStNode* FirstNode(const VyrIQelStPartition* partition)
{
  return partition ? static_cast<VyrQelStNode*>(partition->GetFirst(0)) : nullptr;
}

// Not exactly two distinct vertex partitions.
bool IsClosed(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  return n != 2 || !fathers || fathers[0] == fathers[1];
}
}  // namespace

VyrQelStMesher1D::VyrQelStMesher1D()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelStMesher1D::~VyrQelStMesher1D()
{
  // Reset must come before the array is deleted, because it walks _points to delete the computed
  // points. It leaves the array and the work point, which are freed here.
  Reset();
  delete[] _points;
  _points = nullptr;
  delete _workPoint;
  _workPoint = nullptr;
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

void VyrQelStMesher1D::DeleteComputedPoints()
{
  // The array and its capacity stay for the next computation; only the points in it go.
  for (int i = 0; i < _count; ++i)
  {
    delete _points[i];
    _points[i] = nullptr;
  }
  _count = 0;
}

// Goes back to the state just after SetSupport. The limit nodes are forgotten but not deleted, as
// the mesher does not own them. The work point survives and decides whether a new computation may
// start.
void VyrQelStMesher1D::Reset()
{
  delete _start;
  _start = nullptr;
  delete _end;
  _end = nullptr;
  DeleteComputedPoints();
  _limitsGiven = 0;
  _correctionMode = 0;
  _limitNodes[0] = _limitNodes[1] = nullptr;
  _state = _workPoint ? Ready : NoSupport;
}

void VyrQelStMesher1D::ReserveExactly(int n)
{
  // The old points are dropped first, so a larger array needs no copying. The array is not shrunk:
  // a capacity of 12 also serves a request for 5.
  DeleteComputedPoints();
  if (_capacity >= n)
    return;
  delete[] _points;
  _points = new VyrQelPointOnSupport*[static_cast<std::size_t>(n)]();
  _capacity = n;
}

HRESULT VyrQelStMesher1D::AppendPoint(VyrQelPointOnSupport* point)
{
  // Takes over the point. A null one is reported as lack of memory, so callers can pass the result
  // of Clone directly.
  if (!point)
    return E_OUTOFMEMORY;
  if (_count >= _capacity)
  {
    // The capacity goes 0, 10, 30, 70, so a point added beyond the reserved number, such as the
    // middle point of CheckMesh, still finds room.
    const int capacity = 2 * _capacity + 10;
    auto* grown = new VyrQelPointOnSupport*[static_cast<std::size_t>(capacity)]();
    std::copy(_points, _points + _count, grown);
    delete[] _points;
    _points = grown;
    _capacity = capacity;
  }
  _points[_count++] = point;
  return S_OK;
}

VyrIQelStudio* VyrQelStMesher1D::GetStudio() const
{
  return _partition ? _partition->GetStudio() : nullptr;
}

VyrBaseUnknown* VyrQelStMesher1D::GetBase() const
{
  VyrIQelStudio* studio = GetStudio();
  return studio ? studio->GetBase() : nullptr;
}

HRESULT VyrQelStMesher1D::SetSupport(const VyrIQelStPartition* partition)
{
  // The mesher creates objects through the partition it is given.
  _partition = const_cast<VyrIQelStPartition*>(partition);
  if (!_partition)
    return VYR_FAIL("no partition is given");
  // The work point is replaced before Reset runs, because Reset reads it to choose between Ready
  // and NoSupport. If the creation fails, it is null and the mesher ends up without support.
  delete _workPoint;
  _workPoint = _partition->CreatePoint();
  if (!_workPoint)
  {
    Reset();
    return E_OUTOFMEMORY;
  }
  Reset();
  _facePoint = nullptr;
  return S_OK;
}

HRESULT VyrQelStMesher1D::SetLimits(VyrQelStNode* nodes[2])
{
  if (!_partition)
    return E_UNEXPECTED;
  // Incomplete limits are not an error: nothing is changed, and ComputeLimits can still take the
  // ends from the partition's vertices.
  if (!nodes || !nodes[0] || !nodes[1])
    return S_FALSE;
  Reset();
  // Has to follow Reset, which clears the flag. Once it is set, ComputeLimits keeps these limits
  // and works out only the length.
  _limitsGiven = kLimitsGiven;
  for (int k = 0; k < 2; ++k)
  {
    _limitNodes[k] = nodes[k];
    VyrQelPointOnSupport*& limit = k == 0 ? _start : _end;
    delete limit;
    limit = nullptr;
    // The limit is a clone, so moving it to an end of the curve leaves the node's own position
    // alone.
    const VyrQelPointOnSupport* position = nodes[k]->GetPosition();
    if (position)
      limit = position->Clone();
    if (!limit)
      return E_OUTOFMEMORY;
    // A vertex node stands at an end of the chain's curve.
    if (nodes[k]->GetPartition() != _partition)
      limit->SetBoundaryPosition(_workPoint, k == 0 ? -1 : 1);
  }
  // The condition of the choice is the whole "or" expression, as || binds tighter than the
  // conditional operator.
  _correctionMode = _partition->IsEmpty() || nodes[0] == nodes[1] ? kCorrectionOn : kCorrectionOff;
  return S_OK;
}

HRESULT VyrQelStMesher1D::ComputeLimits()
{
  if (!_partition)
    return E_UNEXPECTED;
  if (VyrIQelStudio* studio = GetStudio())
    studio->ActivateSupport(_partition);
  // Without limits from SetLimits, the ends come from the partition's fathers. A vertex that has
  // no node yet leaves its limit node null; the limit is then put on the boundary side itself, and
  // Execute makes the node later.
  if (_limitsGiven == 0)
  {
    unsigned int n = 0;
    VyrIQelStPartition** fathers = _partition->GetFathers(n);
    for (unsigned int k = 0; k < 2; ++k)
    {
      const int side = k == 0 ? -1 : 1;
      VyrQelPointOnSupport*& limit = k == 0 ? _start : _end;
      if (!limit)
      {
        if (!_workPoint)
          return E_OUTOFMEMORY;
        limit = _workPoint->Clone();
        if (!limit)
          return E_OUTOFMEMORY;
      }
      VyrQelStNode* node = n != 0 && fathers && k < n ? FirstNode(fathers[k]) : nullptr;
      _limitNodes[k] = node;
      if (node)
      {
        VyrQelPointOnSupport* position = node->GetPosition();
        if (!position)
          VyrFatalErrorSimple("lpoint", __FILE__, __LINE__);
        // The node's position is matched to the end of the curve first and then copied back, so
        // the limit carries the result.
        position->SetBoundaryPosition(limit, side);
        limit->Copy(position);
      }
      else
        limit->SetBoundaryPosition(nullptr, side);
    }
  }
  if (!_start || !_end)
    return E_UNEXPECTED;
  // The nodes are equal when the chain closes on one node, and also when neither end has a node
  // yet. Both cases take the length of the whole partition; in the closed case the distance
  // between two coinciding limits would not measure it.
  if (_limitNodes[0] == _limitNodes[1])
    return VyrQelStServices::ComputeLength(_partition, _length);
  return _start->ComputeDistance(_end, _length, nullptr);
}

HRESULT VyrQelStMesher1D::ComputePoints(int n, EdgeStatistics& statistics)
{
  statistics = EdgeStatistics();
  // No chord is longer than the curve it spans, so the whole length is a fitting start for the
  // minimum.
  statistics.Smallest = _length;
  if (n < 1)
    return VYR_FAIL("fewer than one edge is asked for");
  if (!_partition)
    return E_UNEXPECTED;
  // This also deletes the points of an earlier pass, which lets the isometric placement call the
  // method a second time with a corrected count.
  ReserveExactly(n);

  double sum = 0.0;
  auto measure = [&](const VyrQelPointOnSupport* from, const VyrQelPointOnSupport* to) {
    const double straight = VyrMathPoint(from->GetCoordinates()).DistanceTo(to->GetCoordinates());
    sum += straight;
    statistics.Smallest = std::min(statistics.Smallest, straight);
    statistics.Largest = std::max(statistics.Largest, straight);
    double curved = 0.0;
    double sag = 0.0;
    if (SUCCEEDED(from->ComputeDistance(to, curved, &sag)) && curved > 0.0)
    {
      statistics.LargestSag = std::max(statistics.LargestSag, sag);
      // The share of the arc that the chord cuts off: an arc of 10 with a chord of 9 gives 0.1.
      // Edges whose distance cannot be computed add to the sizes but not to the sags.
      statistics.LargestRelativeSag = std::max(statistics.LargestRelativeSag, (curved - straight) / curved);
    }
  };

  // n edges need n - 1 inner points: for n = 4 they stand at 0.25, 0.5 and 0.75. The last edge, up
  // to _end, is measured after the loop.
  const double step = 1.0 / n;
  double t = step;
  VyrQelPointOnSupport* previous = _start;
  for (int i = 1; i < n && _workPoint; ++i)
  {
    if (!previous)
      return E_UNEXPECTED;
    if (_workPoint->PositionBetween(_start, _end, t, 0) <= 0)
    {
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("VyrQelStMesher1D::Compute Bad orientation Parition :%d \n", _partition->GetTag());
      return VYR_FAIL("a point cannot be placed between the partition's ends");
    }
    VyrQelPointOnSupport* point = _workPoint->Clone();
    VYR_TRY(AppendPoint(point));
    measure(previous, point);
    previous = point;
    t += step;
  }
  if (!previous || !_workPoint || !_end)
    return E_UNEXPECTED;
  measure(previous, _end);
  // This is the mean chord, so n times it gives back the length of the polyline, which the
  // correction of the count uses.
  statistics.Mean = sum / n;
  return S_OK;
}

HRESULT VyrQelStMesher1D::Compute(int n, double* abscissas)
{
  if (_state == NoSupport)
    return VYR_FAIL("the mesher has no support");
  // Computed points are kept and the new arguments ignored. Another distribution takes effect only
  // after the state has been reset, as SetSupport and SetLimits do.
  if (_state >= Computed)
    return S_OK;
  VYR_TRY(ComputeLimits());
  // n counts the nodes with both ends, so a closed partition needs n of at least 4, which makes
  // three edges.
  if (IsClosed(_partition) && n - 1 <= 2)
    return VYR_FAIL("a closed partition would get fewer than three edges");
  if (n > 2 && !abscissas)
    return E_INVALIDARG;
  ReserveExactly(n - 1);
  // The first and last entries stand for the limits and are not read. The others go to
  // PositionBetween as they are, so they must be fractions of the way and not lengths. With n = 2
  // there is no inner point and the array may be null.
  for (int i = 1; i <= n - 2; ++i)
  {
    // A point that cannot be placed would repeat the previous one: the distribution is refused.
    if (!_workPoint || _workPoint->PositionBetween(_start, _end, abscissas[i], 0) <= 0)
      return VYR_FAIL("an abscissa cannot be placed after the previous point");
    VyrQelPointOnSupport* point = _workPoint->Clone();
    VYR_TRY(AppendPoint(point));
  }
  _state = Computed;
  return S_OK;
}

HRESULT VyrQelStMesher1D::Compute(VyrQelStIsoDistribution distribution)
{
  if (_state == NoSupport)
    return VYR_FAIL("the mesher has no support");
  if (_state >= Computed)
    return S_OK;
  if (!_partition)
    return E_UNEXPECTED;
  VYR_TRY(ComputeLimits());

  int count = 0;
  // A positive size wins over a number of edges; the number counts only when no size is given.
  // With neither, the error is reported.
  if (distribution.NbEdges != 0 && distribution.Size <= 0.0)
    count = distribution.NbEdges;
  else
  {
    if (distribution.Size <= 0.0)
    {
      VyrQelError::ReportError("Mesh1DERR_0002", kBeamCatalog, GetBase(), 2);
      return E_UNEXPECTED;
    }
    const int inner = VyrQelMath::ComputeNumberOfNode(_length, distribution.Size);
    // k inner nodes split the length into k + 1 edges, so 3 nodes make 4 edges. A negative result
    // falls back to a single edge.
    count = inner < 0 ? 1 : inner + 1;
  }
  const int n = std::max(count, static_cast<int>(distribution.MinNbEdges));
  EdgeStatistics statistics;
  VYR_TRY(ComputePoints(n, statistics));

  VyrIQelStudio* studio = GetStudio();
  const double minSize = studio ? studio->GetMinMeshSize(1) : 0.0;
  if (distribution.Size > 0.0 && _correctionMode == kCorrectionOn)
  {
    const double size = distribution.Size;
    int delta = 0;
    if (n > distribution.MinNbEdges)
    {
      // Compares the length of the polyline with the target size. Ten edges of mean 1.2 for a size
      // of 1 give 12 + 0.5 - 10 = 2.5, so two edges are added. The cast cuts towards zero: a mean
      // of 0.8 gives -1.5 and takes away one edge.
      delta = static_cast<int>(n * statistics.Mean / size + 0.5 - n);
      // If the count would stay as it is but an edge is shorter than the studio's minimum, one
      // edge is dropped to lengthen the others.
      if (delta == 0 && minSize > statistics.Smallest)
        delta = -1;
    }
    else if (n == distribution.MinNbEdges)
    {
      // At the minimum count only a single edge can be split. For a size of 10 and a minimum size
      // of 1, its sag must exceed 2 and its chord must exceed both 3 and 8; the result is two
      // edges.
      const bool sagging = statistics.LargestSag > kSingleEdgeSagRatio * size;
      const bool long_enough = statistics.Smallest > kSingleEdgeMinSizes * minSize &&
                               statistics.Smallest > kSingleEdgeLengthRatio * size;
      delta = sagging && n == 1 && long_enough ? 1 : 0;
    }
    // A chain keeps at least one edge, whatever the correction asks.
    if (delta != 0)
      VYR_TRY(ComputePoints(std::max({n + delta, static_cast<int>(distribution.MinNbEdges), 1}), statistics));
  }
  // A limit of 0 leaves the sag test out, except for a partition without end vertices, where
  // CheckMesh brings its own limit. The state changes only after this, so a failure does not count
  // as computed.
  VYR_TRY(CheckMesh(0.0, minSize));
  _state = Computed;
  return S_OK;
}

HRESULT VyrQelStMesher1D::Compute(ProgressSpec progression, int even)
{
  if (_state == NoSupport)
    return VYR_FAIL("the mesher has no support");
  if (_state >= Computed)
    return S_OK;
  VYR_TRY(ComputeLimits());
  Trace("\nVyrQelStMesher1D::Compute: call NodesProgressiveDistribution\n");
  int n = progression.NbEdges - 1;
  double* nodes = nullptr;
  VYR_TRY(NodesProgressiveDistribution(progression.Law, progression.Symmetric, 0.0, _length,
                                       progression.FirstSize, progression.LastSize, progression.Ratio,
                                       progression.Growth, n, nodes, even));
  // The distribution hands over an array made with new[], and from here on every return frees it.
  const std::unique_ptr<double[]> owned(nodes);
  // From here n is read as the number of nodes with both ends, which is why the loop below stops
  // at n - 2 and the closed case is tested on n - 1 edges.
  if (!nodes || n < 2)
    return VYR_FAIL("the progression gives fewer than two nodes");
  if (IsClosed(_partition) && n - 1 <= 2)
    return VYR_FAIL("a closed partition would get fewer than three edges");
  ReserveExactly(n - 1);
  for (int i = 1; i <= n - 2; ++i)
  {
    if (!_workPoint)
      return E_UNEXPECTED;
    // Points on a curve are placed by their abscissa: no hint of where to start is needed.
    _workPoint->PositionBetween(_start, _end, _length > 0.0 ? nodes[i] / _length : 0.0, 0);
    VYR_TRY(AppendPoint(_workPoint->Clone()));
  }
  _state = Computed;
  return S_OK;
}

HRESULT VyrQelStMesher1D::CheckMesh(double sagLimit, double minSize)
{
  // The check concerns a chain that would become a single edge between two known nodes. With an
  // inner point, or with an end node still to be made, there is nothing to compare.
  if (_count > 0 || !_limitNodes[0] || !_limitNodes[1])
    return S_OK;
  VyrQelStObject* ends[2] = {_limitNodes[0], _limitNodes[1]};
  VyrQelStEdge* existing = VyrQelStEdge::Find(2, ends, nullptr);
  bool addMiddle = false;
  if (existing)
  {
    VyrIQelStPartition* owner = existing->GetPartition();
    const bool loop = owner && owner->GetNumberOfFathers() == 0;
    if (loop)
      Trace("VyrQelStMesher1D::CheckMesh EdgeLoop \n");
    // An edge on these two nodes that belongs to another partition, or to a loop, would be met
    // again by this chain's only edge. A middle point gives the chain two edges of its own.
    addMiddle = owner != _partition || loop;
  }
  if (!addMiddle)
  {
    if (sagLimit > 0.0)
    {
      const double straight = VyrMathPoint(_start->GetCoordinates()).DistanceTo(_end->GetCoordinates());
      const double sag = _length > 0.0 ? (_length - straight) / _length : 0.0;
      // An arc of 10 with a chord of 8 has a relative sag of 0.2. The two new chords together are
      // at least as long as the old one, so a chord above twice the minimum size keeps their mean
      // above that size.
      if (sag > sagLimit && (minSize <= 0.0 || straight > 2.0 * minSize))
      {
        if (VyrTrace* print = VyrQelTraceServices::_Print)
          print->TraPrint("VyrQelStMesher1D::Check AddPoint SagPro on edge:%f Limit:%f \n", sag, sagLimit);
        addMiddle = true;
      }
    }
    else if (!existing)
    {
      if (!_partition)
        return E_UNEXPECTED;
      // Calls itself once at most: the limit is positive the second time, so the sag branch is
      // taken and this one is not reached.
      if (_partition->GetNumberOfFathers() == 0)
        return CheckMesh(kLoopSagLimit, minSize);
    }
  }
  if (addMiddle && _workPoint)
  {
    _workPoint->PositionBetween(_start, _end, 0.5, 0);
    VYR_TRY(AppendPoint(_workPoint->Clone()));
  }
  return S_OK;
}

HRESULT VyrQelStMesher1D::Execute(int exportable)
{
  if (_state < Computed)
    return VYR_FAIL("the points are not computed yet");
  if (!_partition)
    return E_UNEXPECTED;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = _partition->GetFathers(nbFathers);
  // Both end nodes must exist before the first edge is made. Ends found by ComputeLimits or given
  // to SetLimits are used as they are.
  for (unsigned int k = 0; k < 2; ++k)
  {
    if (_limitNodes[k])
      continue;
    // A partition without vertices gets one node of its own at _start. The second end shares it,
    // and so the chain closes on itself.
    if (nbFathers == 0)
    {
      if (k == 0)
      {
        VyrQelStNode* node = nullptr;
        const HRESULT created = _partition->CreateNode(_start, node);
        if (FAILED(created))
          return created;
        if (!node)
          return E_OUTOFMEMORY;
        _limitNodes[0] = node;
      }
      else
        _limitNodes[1] = _limitNodes[0];
      continue;
    }
    VyrIQelStPartition* vertex = fathers && k < nbFathers ? fathers[k] : nullptr;
    if (!vertex)
      return E_UNEXPECTED;
    // The vertex is meshed first because its node is looked up right after; a vertex that still
    // has no node is caught by the test after the loop.
    VYR_TRY(VyrQelStServices::Mesh0D(vertex));
    _limitNodes[k] = FirstNode(vertex);
  }
  if (!_limitNodes[0] || !_limitNodes[1])
    return VYR_FAIL("an end vertex of the partition has no node");

  // False when the edge was not made: `Execute` then ends with the creation's own result.
  auto join = [&](VyrQelStNode* from, VyrQelStNode* to, HRESULT& created) -> bool {
    VyrQelStNode* pair[2] = {from, to};
    VyrQelStEdge* edge = nullptr;
    created = _partition->CreateEdge(2, pair, edge);
    if (FAILED(created) || !edge)
      return false;
    if (exportable != 0)
      edge->Exportable(1);
    return true;
  };

  HRESULT created = S_OK;
  VyrQelStNode* previous = _limitNodes[0];
  // Each new node is joined to the one before it, so two inner points give the edges first-p1,
  // p1-p2 and, after the loop, p2-last.
  for (int i = 0; i < _count; ++i)
  {
    VyrQelStNode* node = nullptr;
    created = _partition->CreateNode(_points[i], node);
    if (FAILED(created))
      return created;
    if (!node)
      return E_OUTOFMEMORY;
    if (!join(previous, node, created))
      return created;
    previous = node;
  }
  // Without inner points the last edge runs between the two end nodes, and a neighbouring
  // partition may already have it. It is refused then, as the edge would belong to two partitions.
  VyrQelStObject* last[2] = {previous, _limitNodes[1]};
  VyrQelStEdge* existing = VyrQelStEdge::Find(2, last, nullptr);
  if (existing && existing->GetPartition() != _partition)
  {
    VyrIQelStudio* studio = GetStudio();
    VyrQelError::ReportError("Mesh1DERR_0004", kBeamCatalog, studio ? studio->GetBase() : nullptr, 3);
    return VYR_FAIL("the last edge already exists on another partition");
  }
  if (!join(previous, _limitNodes[1], created))
    return created;
  _state = Executed;
  return S_OK;
}

HRESULT VyrQelStMesher1D::GetComputedPoints(int& n, VyrQelPointOnSupport**& points)
{
  // The caller gets a new array to delete, but the points in it stay the mesher's and are valid
  // only until the next reset. The order is start, inner points, end.
  n = _count + 2;
  points = new VyrQelPointOnSupport*[static_cast<std::size_t>(n)];
  points[0] = _start;
  std::copy(_points, _points + _count, points + 1);
  points[n - 1] = _end;
  return S_OK;
}

HRESULT VyrQelStMesher1D::GetEdgesLength(int& n, double*& lengths)
{
  n = 0;
  lengths = nullptr;
  // A chain with no inner point is refused here, although it may still stand for one edge.
  if (_count < 1)
    return E_FAIL;
  // The caller frees the array with delete[]. It holds straight distances, not arc lengths; of its
  // _count + 2 places the first _count + 1 are filled and counted in n.
  lengths = new double[static_cast<std::size_t>(_count + 2)]();
  const VyrQelPointOnSupport* previous = _start;
  for (int i = 0; i < _count; ++i)
  {
    lengths[i] = VyrMathPoint(previous->GetCoordinates()).DistanceTo(_points[i]->GetCoordinates());
    previous = _points[i];
  }
  lengths[_count] = VyrMathPoint(previous->GetCoordinates()).DistanceTo(_end->GetCoordinates());
  n = _count + 1;
  return S_OK;
}

HRESULT VyrQelStMesher1D::GetEdgesAngle(int& n, double*& angles)
{
  n = 0;
  angles = nullptr;
  if (_count < 1)
    return VYR_FAIL("the mesher has no edges");
  if (!_partition)
    return E_UNEXPECTED;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = _partition->GetFathers(nbFathers);
  // Checked before the allocation, so that a failure leaves angles null and n at 0.
  if (nbFathers == 2 && (!fathers || !fathers[0] || !fathers[1]))
    return VYR_FAIL("an end vertex of the partition is missing");
  angles = new double[static_cast<std::size_t>(_count + 2)]();
  for (int i = 0; i < _count; ++i)
  {
    const VyrQelPointOnSupport* before = i == 0 ? _start : _points[i - 1];
    const VyrQelPointOnSupport* after = i + 1 < _count ? _points[i + 1] : _end;
    // One angle in degrees for each inner point, between the edges that meet there.
    angles[n++] = TurningAngle(before, _points[i], after);
  }
  // A closed chain also turns at its seam. The start point stands for the end as well, so the
  // angle lies between the last and the first inner point, and n becomes _count + 1.
  if (IsClosed(_partition))
    angles[n++] = TurningAngle(_points[_count - 1], _start, _points[0]);
  return S_OK;
}

void VyrQelStMesher1D::GetMeshSizes(double& mean, double& minimum, double& maximum)
{
  mean = minimum = maximum = 0.0;
  if (_count < 1)
    return;
  double sum = 0.0;
  // The minimum starts from a real edge, because the 0 set above would win every comparison.
  minimum = VyrMathPoint(_start->GetCoordinates()).DistanceTo(_points[0]->GetCoordinates());
  const VyrQelPointOnSupport* previous = _start;
  for (int i = 0; i <= _count; ++i)
  {
    const VyrQelPointOnSupport* next = i < _count ? _points[i] : _end;
    const double length = VyrMathPoint(previous->GetCoordinates()).DistanceTo(next->GetCoordinates());
    sum += length;
    minimum = std::min(minimum, length);
    maximum = std::max(maximum, length);
    previous = next;
  }
  // _count inner points make _count + 1 edges. With no inner point all three results stay 0.
  mean = sum / (_count + 1);
}

HRESULT VyrQelStMesher1D::MeshExtremities(VyrQelStNode* nodes[2], int& closure)
{
  nodes[0] = nodes[1] = nullptr;
  closure = 1;
  if (!_partition)
    return E_UNEXPECTED;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = _partition->GetFathers(nbFathers);
  if (nbFathers == 2)
  {
    if (!fathers || !fathers[0] || !fathers[1])
      return VYR_FAIL("an end vertex of the partition is missing");
    // closure is 0 for two distinct vertices, 1 when both ends are the same vertex and 2 when the
    // partition does not have exactly two fathers.
    closure = fathers[0] == fathers[1] ? 1 : 0;
  }
  else
    closure = 2;
  for (unsigned int k = 0; k < nbFathers; ++k)
    VYR_TRY(VyrQelStServices::Mesh0D(fathers[k]));
  if (nbFathers == 2)
  {
    nodes[0] = FirstNode(fathers[0]);
    nodes[1] = FirstNode(fathers[1]);
    return S_OK;
  }
  // Without two vertices both ends are the partition's own first node. None is created here, and
  // S_FALSE tells the caller that there is none yet.
  nodes[0] = nodes[1] = FirstNode(_partition);
  return nodes[0] ? S_OK : S_FALSE;
}

HRESULT VyrQelStMesher1D::FindParallelEdges(VyrIQelStPartition* partition,
                                            std::vector<VyrIQelStPartition*>& edges)
{
  edges.clear();
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
  // Sharing both ends only has a meaning with two vertices; the one caller here has already dealt
  // with closed partitions.
  if (nbFathers != 2 || !fathers || !fathers[0] || !fathers[1])
    return E_FAIL;
  unsigned int nbFirst = 0;
  VyrIQelStPartition** first = fathers[0]->GetSons(nbFirst);
  unsigned int nbSecond = 0;
  VyrIQelStPartition** second = fathers[1]->GetSons(nbSecond);
  // In the order of the second vertex: the first of equal lengths is the one kept as the shorter.
  for (unsigned int i = 0; second && i < nbSecond; ++i)
  {
    VyrIQelStPartition* edge = second[i];
    // Only curves count, and each one once, even if the vertex lists it twice.
    if (!edge || edge->GetDimension() != 1 || std::find(edges.begin(), edges.end(), edge) != edges.end())
      continue;
    if (first && std::find(first, first + nbFirst, edge) != first + nbFirst)
      edges.push_back(edge);
  }
  return S_OK;
}

HRESULT VyrQelStMesher1D::ComputeMinMeshEdge(VyrIQelStPartition* partition, int& minEdges)
{
  // The minimum is how many edges keep a partition from falling together with itself or a
  // neighbour: 3 when closed, 1 when it alone joins its two vertices, and otherwise 1 or 2.
  minEdges = 1;
  if (!partition)
    return E_UNEXPECTED;
  if (partition->GetDimension() != 1)
    return E_INVALIDARG;
  if (IsClosed(partition))
  {
    minEdges = 3;
    return S_OK;
  }
  std::vector<VyrIQelStPartition*> shared;
  VYR_TRY(FindParallelEdges(partition, shared));
  // The partition itself is expected among the edges of its two vertices, so an empty list means
  // that the fathers and sons do not agree.
  if (shared.empty())
    return VYR_FAIL("no parallel edges are found for the edge");
  if (shared.size() == 1)
    return S_OK;
  VyrIQelStPartition* shortest = nullptr;
  double shortestLength = 0.0;
  for (VyrIQelStPartition* edge : shared)
  {
    double length = 0.0;
    VYR_TRY(VyrQelStServices::ComputeLength(edge, length));
    // The strict comparison keeps the first of equal lengths, so one partition alone is the
    // shortest.
    if (!shortest || length < shortestLength)
    {
      shortest = edge;
      shortestLength = length;
    }
  }
  // One partition may take the straight edge between the shared nodes; the others need an inner
  // point to stay apart from it. For lengths 5, 5 and 8, the first 5 gets 1 and the other two get
  // 2.
  minEdges = shortest == partition ? 1 : 2;
  return S_OK;
}
