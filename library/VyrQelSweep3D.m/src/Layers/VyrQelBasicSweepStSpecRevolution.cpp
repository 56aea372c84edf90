// The revolution sweep: when the guides are arcs about one axis, every node layer is the layer
// before turned about the axis by the difference of their layer angles. The boundary nodes follow
// where the lateral meshes allow it; a turn that would stretch the lateral edges, lay an edge along
// a guide or open the source corners is undone, and the caller falls back to the layer sweep.
#include "VyrQelBasicSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kShortSquare = 1e-16;  // a squared length that gives no direction
constexpr double kShortVector = 1e-12;
// A turned lateral edge keeps its squared length between (2/3)² and (4/3)² of the present one.
constexpr double kShortestStretch = 0.4444;
constexpr double kLongestStretch = 1.7777;
constexpr double kQuarterSquared = 0.0625;  // (1/4)²: a quarter of a distance, in squares
constexpr double kGuideCosine = 0.819;      // cos 35°: an edge this close to the guide lies along it
// Corner angles of the turned layers may open or close by 15°, less near flat and near closed.
constexpr double kCornerSlack = kPi / 12.0;
constexpr double kWideCorner = 3.0 * kPi / 4.0;
constexpr double kNarrowCorner = kPi / 4.0;

// A node that a volume element already stands on: one of its faces has a son. The turn leaves it.
bool IsFixed(const VyrQelStNode* node)
{
  VyrQelStListOfObjects faces;
  node->GetLinkedFaces(faces, nullptr);
  for (int f = 0; f < faces.GetNumberOf(); ++f)
    if (faces[f] && faces[f]->GetNbOfSons() > 0)
      return true;
  return false;
}

VyrMathVector CoordinatesOf(const VyrQelStNode* node)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  node->GetCoordinates(xyz);
  return VyrMathVector(xyz);
}

// The turns R(k) of layer k − 1 onto layer k, k = 1 to L, about `axis`.
std::vector<VyrMathTransformation> LayerTurns(const std::vector<double>& angles, int layers, const VyrMathLine& axis)
{
  std::vector<VyrMathTransformation> turns(static_cast<std::size_t>(layers) + 1);
  for (int k = 1; k <= layers && static_cast<std::size_t>(k) < angles.size(); ++k)
    turns[static_cast<std::size_t>(k)] = VyrMathTransformation(angles[k] - angles[k - 1], axis);
  return turns;
}

VyrMathVector Turned(const VyrMathTransformation& turn, const double* position)
{
  double out[3];
  turn.ApplyToPoint(position, out);
  return VyrMathVector(out);
}

// The turned place `r` keeps the node on its side of `neighbour` (a guide neighbour on another
// partition) and at least a quarter of its distance to it.
bool KeepsSideOf(const VyrQelStNode* neighbour, const VyrMathVector& r, const VyrMathVector& x)
{
  const VyrMathVector a = CoordinatesOf(neighbour);
  if ((a - r) * (a - x) <= 0.0)
    return false;
  return (a - r).SquareNorm() >= kQuarterSquared * (a - x).SquareNorm();
}
}  // namespace

bool VyrQelBasicSweepStSpec::IsRevolution()
{
  return _Revolution != 0 && _NbLayers >= 3 && !_LayerAngles.empty();
}

HRESULT VyrQelBasicSweepStSpec::SweepByRevolution()
{
  if (_LayerAngles.empty() || _Positions.empty())
    return E_UNEXPECTED;
  VYR_TRY(BuildSourceFaces());
  const VyrMathPoint origin(_AxisOrigin);
  const VyrMathVector direction(_AxisDirection);
  const VyrMathLine forward(origin, direction);
  const VyrMathLine backward(origin, -direction);
  if (_LayerAngles.size() < 2 || _NbNodes < 1 || _NbLayers < 1)
    return E_UNEXPECTED;
  // The sense of the axis is the one that brings node 0 of the source onto its place in layer 1.
  const double theta = _LayerAngles[1] - _LayerAngles[0];
  const VyrMathVector q(PositionOf(1, 0));
  const VyrMathVector plus = Turned(VyrMathTransformation(theta, forward), PositionOf(0, 0));
  const VyrMathVector minus = Turned(VyrMathTransformation(theta, backward), PositionOf(0, 0));
  if ((minus - q).SquareNorm() > (plus - q).SquareNorm())
    return RotateLayers(forward);
  return RotateLayers(backward);
}

HRESULT VyrQelBasicSweepStSpec::RotateLayers(const VyrMathLine& axis)
{
  VyrIQelStudio* studio = GetStudio();
  if (_LayerAngles.empty() || _Positions.empty() || !studio || !_LateralNodes)
    return E_UNEXPECTED;
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  const int L = _NbLayers;
  if (static_cast<int>(_LayerAngles.size()) < L + 1)
    return E_UNEXPECTED;
  const std::vector<VyrMathTransformation> turns = LayerTurns(_LayerAngles, L, axis);
  auto nodeAt = [&](int k, int i) { return _LayerNodes[static_cast<std::size_t>(k) * N + i]; };

  std::vector<double> minimum;
  std::vector<double> saved;
  try
  {
    minimum.assign(static_cast<std::size_t>(B) * L + 1, 0.0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  if (!CheckRotatedLayers(axis, minimum.data()))
    return VYR_FAIL("the rotated layers fail their check against the axis");
  try
  {
    saved.assign(3 * static_cast<std::size_t>(B) * L + 1, 0.0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (int k = 1; k <= L - 1; ++k)
    for (int i = 0; i < B; ++i)
    {
      VyrQelStNode* node = nodeAt(k, i);
      if (!node)
        return E_UNEXPECTED;
      node->GetCoordinates(saved.data() + 3 * ((static_cast<std::size_t>(k) - 1) * B + i));
    }
  const int lastInterior = _TargetGiven ? L - 1 : L;

  // Boundary pass: each inner boundary node takes the turned place of its predecessor when the
  // guide neighbours on other faces allow it; the partitions that refuse are put back whole.
  VyrQelHashPTab refused;
  bool touched = false;
  for (int k = 1; k <= L - 1; ++k)
    for (int i = 0; i < B; ++i)
    {
      VyrQelStNode* node = nodeAt(k, i);
      VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
      if (!partition)
        continue;
      studio->ActivateSupport(partition);
      const VyrMathVector r = Turned(turns[static_cast<std::size_t>(k)], PositionOf(k - 1, i));
      if (IsFixed(node))
        continue;
      touched = true;
      if (IsRotationAcceptable(node, r.Data(), k, i))
      {
        double* position = PositionOf(k, i);
        r.GetCoord(position);
        if (VyrQelPointOnSupport* point = node->GetPosition())
        {
          point->SetCoordinates(position);
          point->LocateOnSupport(nullptr, 1);
        }
      }
      else if (refused.Insert(partition) < 0)
        return E_OUTOFMEMORY;
    }
  RestorePartitionNodes(refused, saved.data());
  if (touched && !CheckLayerEdgeAngles())
  {
    RestoreBoundaryNodes(saved.data());
    return VYR_FAIL("the layer edges make bad angles after the rotation");
  }

  // The partitions whose nodes moved by more than a quarter of their shortest lateral edge are
  // those the corner test may put back.
  VyrQelHashPTab moved;
  CollectMovedPartitions(saved, minimum, moved);

  for (int k = 1; k <= lastInterior; ++k)
    for (int i = B; i < N; ++i)
      Turned(turns[static_cast<std::size_t>(k)], PositionOf(k - 1, i)).GetCoord(PositionOf(k, i));

  if (!moved.IsEmpty())
  {
    VyrQelMapPtrToInt sourceIndex(N + 1);
    try
    {
      for (int i = 0; i < N && _SourceNodes; ++i)
        sourceIndex.Add(_SourceNodes->Get(i), i);
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
    if (!CheckCornerAngles(sourceIndex))
    {
      RestorePartitionNodes(moved, saved.data());
      if (!CheckCornerAngles(sourceIndex))
      {
        RestoreBoundaryNodes(saved.data());
        return VYR_FAIL("the corner angles stay bad after the moved nodes are restored");
      }
    }
  }
  return S_OK;
}

bool VyrQelBasicSweepStSpec::CheckRotatedLayers(const VyrMathLine& axis, const double* minimumDistances)
{
  if (!minimumDistances || !_LateralNodes)
    return false;
  const int B = _NbBoundaryNodes;
  const int L = _NbLayers;
  auto* minimum = const_cast<double*>(minimumDistances);  // filled for the caller
  const std::vector<VyrMathTransformation> turns = LayerTurns(_LayerAngles, L, axis);
  int j = 0;
  for (int k = 1; k <= L - 1; ++k)
    for (int i = 0; i < B; ++i)
    {
      VyrQelStNode* node = _LayerNodes[static_cast<std::size_t>(k) * _NbNodes + i];
      if (!node)
        continue;
      const VyrMathVector x = CoordinatesOf(node);
      const VyrMathVector r = Turned(turns[static_cast<std::size_t>(k)], PositionOf(k - 1, i));
      double& shortest = minimum[j++];
      shortest = -1.0;
      VyrQelStListOfObjects linked;
      node->GetLinkedNodes(linked);
      for (int m = 0; m < linked.GetNumberOf(); ++m)
      {
        auto* neighbour = static_cast<VyrQelStNode*>(linked[m]);
        if (!neighbour || !_LateralNodes->IsIn(neighbour))
          continue;
        const VyrMathVector at = CoordinatesOf(neighbour);
        const double d = (x - at).SquareNorm();
        const double e = (r - at).SquareNorm();
        if (shortest < 0.0 || d < shortest)
          shortest = d;
        if (e < kShortestStretch * d || e > kLongestStretch * d)
          return false;
      }
    }
  return true;
}

bool VyrQelBasicSweepStSpec::IsRotationAcceptable(VyrQelStNode* node, const double* rotated, int layer, int index)
{
  if (!node || !_LateralNodes || !rotated)
    return false;
  const VyrMathVector x = CoordinatesOf(node);
  const VyrMathVector r(rotated);
  const VyrIQelStPartition* partition = node->GetPartition();
  const VyrQelStNode* previous = _LayerNodes[static_cast<std::size_t>(layer - 1) * _NbNodes + index];
  if (previous && previous->GetPartition() != partition && !KeepsSideOf(previous, r, x))
    return false;
  if (layer >= _NbLayers)
    return true;
  const VyrQelStNode* next = _LayerNodes[static_cast<std::size_t>(layer + 1) * _NbNodes + index];
  return !(next && next->GetPartition() != partition && !KeepsSideOf(next, r, x));
}

bool VyrQelBasicSweepStSpec::CheckLayerEdgeAngles()
{
  if (!_LateralNodes)
    return false;
  const int L = _NbLayers;
  if (L < 2)
    return true;
  const int N = _NbNodes;
  for (int k = 1; k <= L - 1; ++k)
    for (int i = 0; i < _NbBoundaryNodes; ++i)
    {
      VyrQelStNode* fixed = _LayerNodes[static_cast<std::size_t>(k) * N + i];
      if (!fixed || !IsFixed(fixed))
        continue;
      VyrQelStNode* previous = _LayerNodes[static_cast<std::size_t>(k - 1) * N + i];
      VyrQelStNode* next = _LayerNodes[static_cast<std::size_t>(k + 1) * N + i];
      if (!previous || !next)
        return false;
      const VyrMathVector f = CoordinatesOf(fixed);
      const VyrMathVector g = CoordinatesOf(previous) - f;
      if (g.SquareNorm() < kShortSquare)
        return false;
      const VyrMathVector u = g / std::sqrt(g.SquareNorm());
      VyrQelStListOfObjects linked;
      fixed->GetLinkedNodes(linked);
      for (int m = 0; m < linked.GetNumberOf(); ++m)
      {
        auto* neighbour = static_cast<VyrQelStNode*>(linked[m]);
        if (!neighbour || !_LateralNodes->IsIn(neighbour) || IsFixed(neighbour) || neighbour == previous ||
            neighbour == next)
          continue;
        const VyrMathVector e = CoordinatesOf(neighbour) - f;
        if (e.SquareNorm() < kShortSquare)
          return false;
        if (std::fabs(u * e / std::sqrt(e.SquareNorm())) > kGuideCosine)
          return false;
      }
    }
  return true;
}

bool VyrQelBasicSweepStSpec::CheckCornerAngles(VyrQelMapPtrToInt& sourceIndex)
{
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  if (B >= N)
    return true;
  if (!_SourceNodes)
    return false;
  for (int i = B; i < N; ++i)
  {
    auto* vertex = static_cast<VyrQelStNode*>(_SourceNodes->Get(i));
    if (!vertex)
      continue;
    VyrQelStListOfObjects faces;
    vertex->GetLinkedFaces(faces, nullptr);
    for (int f = 0; f < faces.GetNumberOf(); ++f)
    {
      VyrQelStObject* face = faces[f];
      if (!face || GetSweepRole(face->GetPartition()) != VyrQelSweepRoleSource)
        continue;
      short nbEdges = 0;
      VyrQelStObject** edges = face->GetFathers(nbEdges);
      if (!edges || nbEdges < 1)
        continue;
      // The corner's two sides: the other ends of the face's two edges at the vertex.
      VyrQelStObject* ends[2] = {nullptr, nullptr};
      int found = 0;
      for (int e = 0; e < nbEdges; ++e)
      {
        short n = 0;
        VyrQelStObject** nodes = edges[e] ? edges[e]->GetFathers(n) : nullptr;
        if (!nodes || n < 2 || (nodes[0] != vertex && nodes[1] != vertex))
          continue;
        if (found == 2)
          return false;
        ends[found++] = nodes[0] == vertex ? nodes[1] : nodes[0];
      }
      if (found < 2)
        continue;
      int a = -1;
      int b = -1;
      if (sourceIndex.Lookup(ends[0], a) < 0 || sourceIndex.Lookup(ends[1], b) < 0)
        return false;
      double apex[3];
      double p1[3];
      double p2[3];
      vertex->GetCoordinates(apex);
      static_cast<VyrQelStNode*>(ends[0])->GetCoordinates(p1);
      static_cast<VyrQelStNode*>(ends[1])->GetCoordinates(p2);
      double initial = 0.0;
      if (FAILED(ComputeAngle(apex, p1, p2, initial)))
        return false;
      for (int k = 1; k <= _NbLayers - 1; ++k)
      {
        double angle = 0.0;
        if (FAILED(ComputeAngle(PositionOf(k, i), PositionOf(k, a), PositionOf(k, b), angle)))
          return false;
        if (angle > initial)
        {
          const double slack = angle < kWideCorner ? kCornerSlack : (kPi - angle) / 3.0;
          if (angle > initial + slack)
            return false;
        }
        else if (angle < initial)
        {
          const double slack = angle > kNarrowCorner ? kCornerSlack : angle / 3.0;
          if (angle < initial - slack)
            return false;
        }
      }
    }
  }
  return true;
}

HRESULT VyrQelBasicSweepStSpec::ComputeAngle(const double* apex, const double* p1, const double* p2, double& angle)
{
  angle = 0.0;
  if (!apex || !p1 || !p2)
    return E_UNEXPECTED;
  const VyrMathVector o(apex);
  const VyrMathVector u = VyrMathVector(p1) - o;
  const VyrMathVector v = VyrMathVector(p2) - o;
  const double lu = std::sqrt(u.SquareNorm());
  const double lv = std::sqrt(v.SquareNorm());
  if (lu < kShortVector || lv < kShortVector)
    return VYR_FAIL("a side of the angle is too short");
  const double c = (u / lu) * (v / lv);
  angle = c < -1.0 ? kPi : (c > 1.0 ? 0.0 : std::acos(c));
  return S_OK;
}

void VyrQelBasicSweepStSpec::RestorePartitionNodes(VyrQelHashPTab& partitions, const double* saved)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio || !saved || partitions.IsEmpty() || _NbLayers < 2)
    return;
  const double* entry = saved;
  for (int k = 1; k <= _NbLayers - 1; ++k)
    for (int i = 0; i < _NbBoundaryNodes; ++i, entry += 3)
    {
      VyrQelStNode* node = _LayerNodes[static_cast<std::size_t>(k) * _NbNodes + i];
      VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
      VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
      if (!partition || !point || !partitions.IsIn(partition))
        continue;
      point->SetCoordinates(entry);
      std::copy(entry, entry + 3, PositionOf(k, i));
      studio->ActivateSupport(partition);
      point->LocateOnSupport(nullptr, 1);
    }
}

void VyrQelBasicSweepStSpec::RestoreBoundaryNodes(const double* saved)
{
  if (!saved || _NbLayers < 2)
    return;
  const double* entry = saved;
  for (int k = 1; k <= _NbLayers - 1; ++k)
    for (int i = 0; i < _NbBoundaryNodes; ++i, entry += 3)
    {
      VyrQelStNode* node = _LayerNodes[static_cast<std::size_t>(k) * _NbNodes + i];
      VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
      if (!point)
        continue;
      point->SetCoordinates(entry);
      std::copy(entry, entry + 3, PositionOf(k, i));
    }
}

void VyrQelBasicSweepStSpec::CollectMovedPartitions(const std::vector<double>& saved,
                                                    const std::vector<double>& minimum, VyrQelHashPTab& moved)
{
  const int B = _NbBoundaryNodes;
  std::size_t slot = 0;
  for (int k = 1; k <= _NbLayers - 1; ++k)
    for (int i = 0; i < B; ++i)
    {
      VyrQelStNode* node = _LayerNodes[static_cast<std::size_t>(k) * _NbNodes + i];
      if (!node)
        continue;
      const double shortest = minimum[slot++];
      VyrIQelStPartition* partition = node->GetPartition();
      if (!partition || IsFixed(node))
        continue;
      // A node without lateral neighbours (shortest −1) counts as moved.
      const VyrMathVector before(saved.data() + 3 * ((static_cast<std::size_t>(k) - 1) * B + i));
      if ((CoordinatesOf(node) - before).SquareNorm() > kQuarterSquared * shortest && moved.Insert(partition) < 0)
        return;  // out of memory: what was collected is used
    }
}
