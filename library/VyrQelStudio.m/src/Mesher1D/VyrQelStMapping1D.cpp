// The 1D mapping: the chains of transmitters and receivers, the fractions of the transmitter nodes,
// and the nodes and edges it creates in the receivers. Their transfer by ratio or along a direction
// lives in VyrQelStMapping1DTransfer.cpp.
#include "VyrQelStMapping1D.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStMapping1DLocal.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

using namespace VyrQelStMapping1DLocal;

namespace
{
constexpr const char* kCatalog = "VyrQelStudioError";

// The unit vector from the first end of a chain to its second (zero for a closed chain).
void EndToEnd(VyrIQelStPartition* const ends[2], double direction[3])
{
  // The zero set here is also the result when an end is missing or both centers coincide, so the
  // division below never sees a zero length. OrientFromLimits relies on this: a zero vector gives
  // a dot product of 0, which counts as the forward direction.
  direction[0] = direction[1] = direction[2] = 0.0;
  if (!ends[0] || !ends[1])
    return;
  double a[3] = {};
  double b[3] = {};
  ends[0]->EstimateCenter(a);
  ends[1]->EstimateCenter(b);
  const double length = VyrMathPoint(a).DistanceTo(b);
  if (length <= 0.0)
    return;
  for (int k = 0; k < 3; ++k)
    direction[k] = (b[k] - a[k]) / length;
}
}  // namespace

VyrQelStMapping1D::VyrQelStMapping1D()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStMapping1D");
}

VyrQelStMapping1D::~VyrQelStMapping1D()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStMapping1D");
  // The points are deleted first, while this object still holds its references to the curves. The
  // loop after it drops the one reference kept for each entry of _curves.
  ClearComputed();
  for (VyrQelTessCurve* curve : _curves)
    curve->Release();
}

// Frees the points, which this object owns, and empties every table indexed along with them. Point
// arrays handed out earlier by GetComputedPoints hold these same pointers, so their entries dangle
// after this call.
void VyrQelStMapping1D::ClearComputed()
{
  for (VyrQelPointOnSupport* point : _points)
    delete point;
  _points.clear();
  _fractions.clear();
  _pointOffsets.clear();
  _ranges.clear();
  _rangePartitions.clear();
  _pointCount = 0;
}

void VyrQelStMapping1D::ReportError(const char* key) const
{
  VyrQelError::ReportError(key, kCatalog, _studio ? _studio->GetBase() : nullptr, 3);
}

HRESULT VyrQelStMapping1D::SetReceivers(const VyrQelStListOfPartitions& receivers)
{
  // Going back to NotEvaluated makes the next TopologicalStatus run its checks again instead of
  // returning the stored result. It also makes the result getters return 0 until Compute succeeds
  // again.
  _status = NotEvaluated;
  _receivers = receivers;
  if (receivers.GetNumberOf() > 0 && receivers[0])
    _studio = receivers[0]->GetStudio();
  return S_OK;
}

HRESULT VyrQelStMapping1D::SetTransmitters(const VyrQelStListOfPartitions& transmitters)
{
  _status = NotEvaluated;
  _transmitters = transmitters;
  if (transmitters.GetNumberOf() > 0 && transmitters[0])
    _studio = transmitters[0]->GetStudio();
  return S_OK;
}

// Chains ------------------------------------------------------------------------------------------

HRESULT VyrQelStMapping1D::OrderChain(const VyrQelStListOfPartitions& partitions, Chain& chain)
{
  chain = Chain();
  chain.partitions = partitions;
  if (chain.partitions.GetNumberOf() == 0)
    return VYR_FAIL("the chain has no partitions");
  // The list is sorted in place, so from here on the orientations and cumulative values are
  // indexed by the ordered position, not by the position in the caller's list.
  VYR_TRY(VyrQelExtIStPartition1D::OrderByContinuity(chain.partitions, chain.ends));
  // In an open chain the walk carries the end reached so far. A partition whose first end matches
  // it runs forward (1), otherwise it is reversed (-1). For example, with partitions A-B and C-B
  // walked from A, the first gets 1 and moves to B, the second gets -1 and moves to C.
  VyrIQelStPartition* current = chain.ends[0];
  for (VyrIQelStPartition* partition : chain.partitions)
  {
    if (!partition)
      return E_UNEXPECTED;
    VyrIQelStPartition* first = nullptr;
    VyrIQelStPartition* second = nullptr;
    Ends(partition, first, second);
    if (!chain.IsClosed() && first == current)
    {
      chain.orientations.push_back(1);
      current = second;
    }
    else
    {
      chain.orientations.push_back(-1);
      current = first;
    }
  }
  double* cumulative = nullptr;
  VYR_TRY(VyrQelExtIStPartition1D::ComputeLength(chain.partitions, cumulative, nullptr));
  // The values are copied, one per partition, so that the array received from ComputeLength can be
  // freed at once. Entry j is the position of the far end of partition j, which ComputeAbscissas
  // compares against a range of 0 to 1.
  chain.cumulative.assign(cumulative, cumulative + chain.partitions.GetNumberOf());
  delete[] cumulative;
  return S_OK;
}

HRESULT VyrQelStMapping1D::ReceiverChain(int set, Chain& chain) const
{
  VyrQelStListOfPartitions partitions;
  // Set s covers the receivers from _setOffsets[s] up to, but not including, _setOffsets[s + 1].
  // With offsets 0, 2, 5, set 1 holds receivers 2, 3 and 4. _receivers itself is never reordered;
  // each call sorts its own copy.
  for (int i = _setOffsets[static_cast<std::size_t>(set)]; i < _setOffsets[static_cast<std::size_t>(set) + 1]; ++i)
    partitions.Add(_receivers[i]);
  return OrderChain(partitions, chain);
}

VyrQelStMapping1D::OpStatus VyrQelStMapping1D::TopologicalStatus()
{
  // A status above NotEvaluated is returned as it stands, so the checks run once until a setter
  // resets it. This depends on the declared order of the OpStatus values.
  if (_status > NotEvaluated)
    return _status;
  // Set in advance so that each early return below leaves the mapping marked invalid; only the end
  // of the method raises it to TopoValid.
  _status = TopoInvalid;
  if (_transmitters.GetNumberOf() == 0)
    return _status;
  // A partition cannot be both source and target of the mapping, so one shared entry is enough to
  // stop here.
  for (VyrIQelStPartition* receiver : _receivers)
    if (_transmitters.IsIn(receiver))
      return _status;

  int count = 0;
  int* starts = nullptr;
  // Only the number of sets matters for the transmitters, so the offsets are freed unread. They
  // must form exactly one connected chain, while the receivers may form several.
  const HRESULT split = VyrQelExtIStPartition::ComputeSetOfPartition(_transmitters, count, starts);
  delete[] starts;
  Chain transmitters;
  if (FAILED(split) || count != 1 || FAILED(OrderChain(_transmitters, transmitters)))
  {
    ReportError("Mapping1dERR_0010");
    return _status;
  }
  // The ordered list replaces the one given by the caller, so later uses of _transmitters start
  // from the chain order.
  _transmitters = transmitters.partitions;
  if (_receivers.GetNumberOf() == 0)
    return _status;

  starts = nullptr;
  count = 0;
  bool ordered = SUCCEEDED(VyrQelExtIStPartition::ComputeSetOfPartition(_receivers, count, starts)) && count >= 1;
  _setCount = ordered ? count : 0;
  // If the split failed, the length is 0 and the offsets become empty, matching a _setCount of 0.
  // Otherwise there is one more offset than there are sets, the last one closing the last set.
  _setOffsets.assign(starts, starts + (ordered ? count + 1 : 0));
  delete[] starts;
  for (int set = 0; set < _setCount && ordered; ++set)
  {
    Chain chain;
    ordered = SUCCEEDED(ReceiverChain(set, chain));
  }
  if (!ordered)
  {
    ReportError("Mapping1dERR_0011");
    return _status;
  }
  if (FAILED(OrientFromLimits()) || FAILED(ComputeCurves()) || _curves.empty())
    return _status;
  _status = TopoValid;
  return _status;
}

// Gives each receiver chain a sign by comparing its end-to-end direction with that of the
// transmitters. With a reference of (1, 0, 0), a chain pointing to (-0.6, 0.8, 0) has a dot
// product of -0.6 and gets -1. Perpendicular chains and chains without a direction get 1.
HRESULT VyrQelStMapping1D::OrientFromLimits()
{
  Chain transmitters;
  VYR_TRY(OrderChain(_transmitters, transmitters));
  double reference[3];
  EndToEnd(transmitters.ends, reference);
  _orientations.assign(static_cast<std::size_t>(_setCount), 1);
  for (int set = 0; set < _setCount; ++set)
  {
    Chain chain;
    VYR_TRY(ReceiverChain(set, chain));
    double direction[3];
    EndToEnd(chain.ends, direction);
    const double dot = reference[0] * direction[0] + reference[1] * direction[1] + reference[2] * direction[2];
    _orientations[static_cast<std::size_t>(set)] = dot >= 0.0 ? 1 : -1;
  }
  return S_OK;
}

HRESULT VyrQelStMapping1D::ComputeCurves()
{
  for (int set = 0; set < _setCount; ++set)
  {
    Chain chain;
    VYR_TRY(ReceiverChain(set, chain));
    if (chain.partitions.GetNumberOf() == 0)
      return VYR_FAIL("a receivers' chain has no partitions");
    int n = 0;
    VyrIQelStPartition** table = chain.partitions.GetTable(n);
    VyrQelTessCurve* curve = nullptr;
    VYR_TRY(VyrQelExtIStPartition1D::BuildGeometry(n, table, chain.orientations.data(), curve));
    if (!curve)
      return VYR_FAIL("no curve is built along the receivers' chain");
    // _curves keeps one reference per distinct curve, which the destructor releases. When
    // BuildGeometry returns a curve already in the list, the extra reference is given back here.
    if (std::find(_curves.begin(), _curves.end(), curve) == _curves.end())
      _curves.push_back(curve);
    else
      curve->Release();
  }
  return S_OK;
}

// The result is the diagonal of the box enclosing both the curve and all transmitters, not the
// shortest gap between them. A curve box from (0, 0, 0) to (3, 0, 0) with a transmitter at (0, 4,
// 0) gives 5.
HRESULT VyrQelStMapping1D::ComputeCurvesDistance(VyrQelTessCurve* curve, double& distance) const
{
  distance = 0.0;
  if (!curve || _transmitters.GetNumberOf() == 0)
    return E_FAIL;
  float low[3];
  float high[3];
  curve->GetBoundingBox(low, high);
  double lower[3] = {low[0], low[1], low[2]};
  double upper[3] = {high[0], high[1], high[2]};
  for (VyrIQelStPartition* transmitter : _transmitters)
  {
    VyrMathBox box;
    VYR_TRY(transmitter->ComputeBox(box));
    for (int k = 0; k < 3; ++k)
    {
      lower[k] = std::min(lower[k], box.GetLow()[k]);
      upper[k] = std::max(upper[k], box.GetHigh()[k]);
    }
  }
  distance = static_cast<float>(VyrMathPoint(lower).DistanceTo(upper));
  return S_OK;
}

// Fractions -------------------------------------------------------------------------------------

HRESULT VyrQelStMapping1D::ComputeAbscissas(std::vector<double>& fractions)
{
  fractions.clear();
  if (_transmitters.GetNumberOf() == 0)
    return VYR_FAIL("the mapping has no transmitters");
  Chain chain;
  VYR_TRY(OrderChain(_transmitters, chain));
  std::vector<double> all;
  const int k = chain.partitions.GetNumberOf();
  for (int j = 0; j < k; ++j)
  {
    VyrIQelStPartition* partition = chain.partitions[j];
    VyrIQelStSpec* spec = partition->GetActiveSpec();
    if (!spec)
      return VYR_FAIL("a transmitter has no active spec");
    const double base = j > 0 ? chain.cumulative[static_cast<std::size_t>(j) - 1] : 0.0;
    const double length = chain.cumulative[static_cast<std::size_t>(j)] - base;
    int q = 0;
    double* f = nullptr;
    VYR_TRY(spec->ComputeAbscissa(partition, q, f));
    const std::unique_ptr<double[]> owned(f);
    if (chain.orientations[static_cast<std::size_t>(j)] > 0)
      for (int i = 0; i < q; ++i)
        all.push_back(base + length * f[i]);
    else
      for (int i = q - 1; i >= 0; --i)
        all.push_back(base + (1.0 - f[i]) * length);
    VyrIQelStPartition* first = nullptr;
    VyrIQelStPartition* second = nullptr;
    Ends(partition, first, second);
    VyrIQelStPartition* far = chain.orientations[static_cast<std::size_t>(j)] > 0 ? second : first;
    // The vertex pushed below separates two partitions, so the final end of the chain must not add
    // one.
    if ((!chain.IsClosed() && far == chain.ends[1]) || j + 1 == k)
      break;
    all.push_back(chain.cumulative[static_cast<std::size_t>(j)]);
  }
  // Only interior positions are kept. For open chains, Execute takes the nodes at both ends from
  // the end vertices, so a fraction of 0 or 1 would place a second node there.
  for (double value : all)
    if (value > 0.0 && value < 1.0)
      fractions.push_back(value);
  return S_OK;
}

HRESULT VyrQelStMapping1D::ComputeCoordinates(const std::vector<double>& fractions,
                                              std::vector<VyrQelPointOnSupport*>& positions,
                                              VyrQelPointOnSupport*& start)
{
  // Clearing drops the pointers without deleting the points, so a caller must free those of an
  // earlier call first. The points created below are likewise left to the caller.
  positions.clear();
  start = nullptr;
  if (fractions.empty() || _transmitters.GetNumberOf() == 0)
    return VYR_FAIL("no fractions or no transmitters to place them on");
  Chain chain;
  VYR_TRY(OrderChain(_transmitters, chain));
  int n = 0;
  VyrIQelStPartition** table = chain.partitions.GetTable(n);
  VyrQelTessCurve* curve = nullptr;
  VYR_TRY(VyrQelExtIStPartition1D::BuildGeometry(n, table, chain.orientations.data(), curve));
  if (!curve)
    return VYR_FAIL("no curve is built along the transmitters' chain");
  const double length = curve->GetLength(-1);
  for (double fraction : fractions)
  {
    // The fraction is scaled to a length along the curve: 0.25 on a curve of length 80 gives 20.
    positions.push_back(new VyrQel1DPointOnSupport(curve, fraction * length));
  }
  if (chain.IsClosed())
  {
    start = chain.partitions[0]->CreatePoint();
    if (start && start->Is1DPointOnSupport())
      start->SetBoundaryPosition(start, -1);
  }
  // The positions keep naming the curve: the direction propagation reads only their coordinates.
  curve->Release();
  return S_OK;
}

// Finds, for each vertex between two partitions of an open chain, the index of the nearest
// fraction. With cumulative values 0.4 and 1.0 and fractions 0.2, 0.45, 0.7, the single inner
// vertex gets index 1. A closed chain succeeds with no indices.
HRESULT VyrQelStMapping1D::ComputeInternalPositions(const Chain& chain, const std::vector<double>& fractions,
                                                    std::vector<int>& indices) const
{
  indices.clear();
  if (fractions.empty())
    return E_INVALIDARG;
  if (chain.IsClosed())
    return S_OK;
  const int k = chain.partitions.GetNumberOf();
  int previous = -1;
  for (int j = 0; j + 1 < k; ++j)
  {
    const double vertex = chain.cumulative[static_cast<std::size_t>(j)];
    int best = -1;
    double gap = DBL_MAX;
    // The strict comparison keeps the lower index when two fractions are equally near.
    for (std::size_t i = 0; i < fractions.size(); ++i)
      if (std::fabs(fractions[i] - vertex) < gap)
      {
        gap = std::fabs(fractions[i] - vertex);
        best = static_cast<int>(i);
      }
    // Indices must strictly increase, so two vertices can never claim the same fraction. Too few
    // fractions for the number of inner vertices therefore ends in failure.
    if (best < 0 || best <= previous)
      return VYR_FAIL("no fraction after the previous one lies near a vertex");
    indices.push_back(best);
    previous = best;
  }
  return S_OK;
}

// Compute and results ---------------------------------------------------------------------------

HRESULT VyrQelStMapping1D::Compute(VyrQelStMapping1DMode mode, const double* direction)
{
  if (TopologicalStatus() < TopoValid)
  {
    ReportError("Mapping1dERR_0001");
    return E_FAIL;
  }
  // The status is lowered before any work and becomes Valid only after the propagation succeeds,
  // so a failed run is not left marked as valid.
  _status = GeomInvalid;
  std::vector<double> t;
  HRESULT result = ComputeAbscissas(t);
  if (SUCCEEDED(result))
  {
    if (_studio)
      _studio->ResetActivePartition(0);
    switch (mode)
    {
    case OnRatio:
      result = PropagateOnRatio(t);
      break;
    case OnDirectionClosest:
      // The null pointer tells PropagateOnDirection that no direction is imposed. The mode with a
      // given direction fails on null instead of falling back to this case.
      result = PropagateOnDirection(t, nullptr);
      break;
    case OnDirectionGiven:
      result = direction ? PropagateOnDirection(t, direction) : E_FAIL;
      break;
    default:
      result = E_UNEXPECTED;
      break;
    }
  }
  if (FAILED(result))
  {
    ReportError("Mapping1dERR_0002");
    return result;
  }
  _status = Valid;
  return result;
}

// The index returned selects a pair in _ranges: the first point of the receiver and the position
// just past its last one. The same pair indexes _fractions and _points, so these tables must stay
// aligned.
int VyrQelStMapping1D::FindRange(const VyrIQelStPartition* receiver) const
{
  for (std::size_t i = 0; i < _rangePartitions.size(); ++i)
    if (_rangePartitions[i] == receiver)
      return static_cast<int>(i);
  return -1;
}

int VyrQelStMapping1D::GetNbEdges(VyrIQelStPartition* receiver) const
{
  if (!receiver || _status < Valid)
    return 0;
  const int range = FindRange(receiver);
  if (range < 0)
    return 0;
  // The range counts interior points only, and n of them cut the receiver into n + 1 edges. A
  // range of 3 to 7 has 4 points and gives 5 edges; an empty range still gives one.
  return _ranges[2 * static_cast<std::size_t>(range) + 1] - _ranges[2 * static_cast<std::size_t>(range)] + 1;
}

int VyrQelStMapping1D::GetAbscissas(VyrIQelStPartition* receiver, double*& abscissas) const
{
  abscissas = nullptr;
  if (!receiver || _status < Valid)
    return 0;
  const int range = FindRange(receiver);
  if (range < 0)
    return 0;
  const int first = _ranges[2 * static_cast<std::size_t>(range)];
  const int n = _ranges[2 * static_cast<std::size_t>(range) + 1] - first;
  if (n <= 0)
    return 0;
  // The caller receives its own copy and must free it with delete[].
  abscissas = new (std::nothrow) double[static_cast<std::size_t>(n)];
  if (!abscissas)
    return E_OUTOFMEMORY;
  std::copy(_fractions.begin() + first, _fractions.begin() + first + n, abscissas);
  return n;
}

// On success, count is the number of receiver sets, not of points; the number of points is
// offsets[count]. The caller frees both arrays with delete[] but must not delete the points, which
// stay owned by this object.
HRESULT VyrQelStMapping1D::GetComputedPoints(int& count, VyrQelPointOnSupport**& points, int*& offsets) const
{
  count = 0;
  points = nullptr;
  offsets = nullptr;
  if (_setCount == 0 || _pointCount == 0)
    return VYR_FAIL("the mapping has computed no points");
  points = new (std::nothrow) VyrQelPointOnSupport*[static_cast<std::size_t>(_pointCount)];
  offsets = new (std::nothrow) int[static_cast<std::size_t>(_setCount) + 1];
  if (!points || !offsets)
  {
    delete[] points;
    delete[] offsets;
    points = nullptr;
    offsets = nullptr;
    return E_OUTOFMEMORY;
  }
  std::copy(_points.begin(), _points.end(), points);
  std::copy(_pointOffsets.begin(), _pointOffsets.begin() + _setCount + 1, offsets);
  count = _setCount;
  return S_OK;
}

// Execution -------------------------------------------------------------------------------------

HRESULT VyrQelStMapping1D::Execute(int exportable)
{
  if (_status < Valid)
    return VYR_FAIL("the mapping is not valid");
  for (int set = 0; set < _setCount; ++set)
  {
    Chain chain;
    VYR_TRY(ReceiverChain(set, chain));
    VyrQelStNode* startNode = nullptr;
    VyrQelStNode* chainEnd = nullptr;
    if (!chain.IsClosed())
    {
      if (!chain.ends[0])
        return VYR_FAIL("the open chain has no start node");
      // The end vertex is meshed before its node is read, since the first edge needs that node to
      // start from.
      VYR_TRY(VyrQelStServices::Mesh0D(chain.ends[0]));
      startNode = static_cast<VyrQelStNode*>(chain.ends[0]->GetFirst(VyrQelStTypeNode));
      if (!startNode)
        return E_UNEXPECTED;
    }
    else
    {
      VyrQelPointOnSupport* first = _points[static_cast<std::size_t>(_pointOffsets[static_cast<std::size_t>(set)])];
      VYR_TRY(chain.partitions[0]->CreateNode(first, startNode));
      if (!startNode)
        return E_UNEXPECTED;
      // A closed chain has no end vertex to supply a node, so the node made from the set's first
      // point serves as both start and finish.
      chainEnd = startNode;
    }
    VyrIQelStPartition* current = chain.ends[0];
    const int k = chain.partitions.GetNumberOf();
    for (int j = 0; j < k; ++j)
    {
      VyrIQelStPartition* partition = chain.partitions[j];
      if (!partition)
        return E_UNEXPECTED;
      VyrQelStNode* endNode = chainEnd;
      if (!chain.IsClosed())
      {
        VyrIQelStPartition* first = nullptr;
        VyrIQelStPartition* second = nullptr;
        Ends(partition, first, second);
        // The far end is whichever end is not the one just reached, so partitions stored in either
        // direction are walked correctly. It becomes the near end of the next partition.
        VyrIQelStPartition* far = first == current ? second : first;
        if (!far)
          return E_UNEXPECTED;
        VYR_TRY(VyrQelStServices::Mesh0D(far));
        endNode = static_cast<VyrQelStNode*>(far->GetFirst(VyrQelStTypeNode));
        if (!endNode)
          return E_UNEXPECTED;
        current = far;
      }
      VyrQelStNode* previous = startNode;
      const int range = FindRange(partition);
      // A partition without a range gets an empty one, so the loop below is skipped and a single
      // edge joins its two end nodes.
      const int from = range >= 0 ? _ranges[2 * static_cast<std::size_t>(range)] : 0;
      const int to = range >= 0 ? _ranges[2 * static_cast<std::size_t>(range) + 1] : 0;
      const auto link = [&](VyrQelStNode* a, VyrQelStNode* b) -> HRESULT {
        VyrQelStNode* nodes[2] = {a, b};
        VyrQelStEdge* edge = nullptr;
        VYR_TRY(partition->CreateEdge(2, nodes, edge));
        if (!edge)
          return VYR_FAIL("no mesh edge could be made along the chain");
        if (exportable)
          edge->Exportable(1);
        return S_OK;
      };
      // Each interior point becomes a node linked to the one before it. The edge to the end node
      // is made after the loop, so 3 points give 3 edges here and a fourth below.
      for (int i = from; i < to; ++i)
      {
        VyrQelStNode* node = nullptr;
        VYR_TRY(partition->CreateNode(_points[static_cast<std::size_t>(i)], node));
        if (!node)
          return VYR_FAIL("no node could be made along the chain");
        VYR_TRY(link(previous, node));
        previous = node;
      }
      VyrQelStObject* pair[2] = {previous, endNode};
      // With no interior points, the pair is just the two end nodes, which another partition may
      // already join by an edge. That case stops the execution; an existing edge on this same
      // partition does not.
      if (VyrQelStEdge* existing = VyrQelStEdge::Find(2, pair, nullptr); existing && existing->GetPartition() != partition)
        return VYR_FAIL("the chain's last mesh edge already lies on another partition");
      VYR_TRY(link(previous, endNode));
      // The next partition starts from the node this one ended on, which keeps the mesh connected
      // along the chain.
      startNode = endNode;
    }
  }
  return S_OK;
}
