// The sweep 3D spec's node columns along the lateral faces, the target layer choice, the inner
// layers blended between source and target, and the thin-sweep test.
#include "VyrEQelSweep3DStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace
{
const char kSpecFile[] = "VyrQelAlgorithmsServant/VyrQelSweep3D.m/src/VyrEQelSweep3DStSpec";
}  // namespace

// Follows the lateral mesh from the source boundary up to the target, one layer at a time. The
// table ends up as layers laid end to end: entry k * nbBoundary + i is the node above boundary
// node i on layer k. ComputeInnerLayers reads it by that formula.
HRESULT VyrEQelSweep3DStSpec::BuildLateralNodeColumns()
{
  VyrIQelStudio* studio = GetStudio();
  if (_SourcePartitions.GetNumberOf() < 1 || !_SourceNodes || _SourceNodes->Size() < 1 || !studio)
    return E_UNEXPECTED;
  const int nbBoundary = _NbBoundaryNodes;
  // Columns are counted in multiples of the boundary: without a boundary there is nothing to follow.
  if (nbBoundary < 1)
    return VYR_FAIL("the source layer has no boundary nodes");
  _Displacements = {};
  // The 64-bit node count is capped at 1073741824 so that it fits the int capacity.
  const int capacity = static_cast<int>(std::min<std::int64_t>(_NbAllNodes, 1 << 30));
  _LateralNodes.reset(new (std::nothrow) VyrQelHashPTab(capacity, 0));
  if (!_LateralNodes)
    return E_OUTOFMEMORY;
  // Boundary nodes lead the source numbering, so the first nbBoundary entries form layer 0 of the
  // columns.
  for (int i = 0; i < nbBoundary; ++i)
    if (_LateralNodes->Insert(_SourceNodes->Get(i)) < 0)
      return studio->OutOfMemory();
  if (static_cast<std::int64_t>(_LayerNodes.size()) < _NbNodes)
    return E_UNEXPECTED;
  for (int i = 0; i < _NbNodes; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes->Get(i));
    if (!node)
      return E_UNEXPECTED;
    _LayerNodes[static_cast<std::size_t>(i)] = node;
    node->GetCenter(PositionOf(0, i));
  }
  for (int k = 1; k <= _NbLayers; ++k)
  {
    const int from = (k - 1) * nbBoundary;
    for (int i = 0; i < nbBoundary; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>(_LateralNodes->Get(from + i));
      if (!node)
        return VYR_FAIL("a lateral node of the previous layer is missing");
      VyrQelStListOfObjects linked;
      (void)node->GetLinkedNodes(linked);
      for (int j = 0; j < linked.GetNumberOf(); ++j)
      {
        VyrQelStObject* next = linked[j];
        // The whole previous layer is already in the table, so neighbours beside or below the node
        // are rejected, as are source nodes. What is left is the node one layer up. Inserting a
        // layer out of order would let a sideways neighbour pass as the next one.
        if (next && !_LateralNodes->IsIn(next) && !_SourceNodes->IsIn(next))
        {
          if (_LateralNodes->Insert(next) < 0)
            return studio->OutOfMemory();
          break;
        }
      }
    }
    // With 12 boundary nodes the table must hold 48 after layer 3. A column that found no new
    // neighbour would shift the later entries, so the walk stops here.
    if (_LateralNodes->Size() != (k + 1) * nbBoundary)
      return VYR_FAIL("a layer of lateral nodes does not have one node per boundary node");
  }
  return S_OK;
}

// Fills the last layer either by meshing the target or, when its mesh is reusable, by taking over
// its nodes. Entry i of _TargetNodes must then match source node i, because the inner layers blend
// the two by index.
HRESULT VyrEQelSweep3DStSpec::ComputeTarget()
{
  if (!_TargetPartition || !GetStudio())
    return E_UNEXPECTED;
  VYR_TRY(BuildLateralNodeColumns());
  VYR_TRY(BuildSourceFaces());
  int status = 0;
  VYR_TRY(GetPartitionStatus(_TargetPartition, status));
  if (status != VyrQelSweepStatusReusable)
    return ComputeTargetMesh();
  if (!_TargetNodes || _TargetNodes->Size() != _NbNodes)
    return E_UNEXPECTED;
  const std::size_t last = static_cast<std::size_t>(_NbLayers) * static_cast<std::size_t>(_NbNodes);
  for (int i = 0; i < _NbNodes; ++i)
    _LayerNodes[last + static_cast<std::size_t>(i)] = static_cast<VyrQelStNode*>(_TargetNodes->Get(i));
  return S_OK;
}

// Finds, for each source edge, the edge across its lateral face, and the sign with which it runs
// around the target. Edges and orientations are appended in step, so both lists share one index.
HRESULT VyrEQelSweep3DStSpec::GetTargetEdges(VyrQelStListOfPartitions& edges, VyrRawCollint& orientations)
{
  if (_SourcePartitions.GetNumberOf() != 1 || !_TargetPartition)
    return E_UNEXPECTED;
  VyrIQelStPartition* source = _SourcePartitions[0];
  if (!source)
    return VYR_FAIL("the source partition is null");
  unsigned int nbEdges = 0;
  VyrIQelStPartition** sourceEdges = source->GetFathers(nbEdges);
  for (unsigned int i = 0; i < nbEdges; ++i)
  {
    VyrIQelStPartition* edge = sourceEdges[i];
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = edge ? edge->GetSons(nbSons) : nullptr;
    VyrIQelStPartition* lateral = nbSons > 0 ? sons[0] : nullptr;
    // The order of the sons is not fixed: if the first one is the source itself, the second is the
    // lateral face.
    if (lateral == source)
      lateral = nbSons > 1 ? sons[1] : nullptr;
    if (!lateral || lateral->GetDimension() != 2)
      return VyrQelTraceServices::QelLogError(kSpecFile, 1868, "Invalid Sweep Topology", E_UNEXPECTED);
    const unsigned int nbFathers = lateral->GetNumberOfFathers();
    if (nbFathers != 2 && nbFathers != 4)
      return VyrQelTraceServices::QelLogError(kSpecFile, 1873, "Invalid Sweep Topology", E_UNEXPECTED);
    const unsigned int p = lateral->IsAFather(edge);
    if (p == 0)
      return VyrQelTraceServices::QelLogError(kSpecFile, 1876, "Invalid Sweep Topology", E_UNEXPECTED);
    // IsAFather counts from 1 and the fathers array from 0. With four edges, p = 1 gives index 2
    // and p = 4 gives index 1; with two edges, p = 1 gives 1 and p = 2 gives 0.
    const unsigned int opposite = nbFathers == 4 ? (p + 1) % 4 : p % 2;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = lateral->GetFathers(n);
    VYR_TRY(edges.Add(fathers[opposite]));
    const int sigma = source->GetFatherOrientation(i) > 0 ? 1 : -1;
    const int a = lateral->GetFatherOrientation(p - 1) > 0 ? 1 : -1;
    const int b = lateral->GetFatherOrientation(opposite) > 0 ? 1 : -1;
    // Three positive orientations give -1; turning any one of them round gives +1.
    orientations.Append(-(sigma * a * b));
  }
  return S_OK;
}

// Computes each inner layer twice, swept from the source and from the target, and mixes the two by
// the layer's abscissa. With a single layer there is nothing between the ends and the loop does
// not run.
HRESULT VyrEQelSweep3DStSpec::ComputeInnerLayers()
{
  if (!_LateralNodes)
    return E_UNEXPECTED;
  double* raw = nullptr;
  VYR_TRY(ComputeLayerAbscissas(raw));
  const std::unique_ptr<double[]> abscissas(raw);
  const int nbNodes = _NbNodes;
  const int nbBoundary = _NbBoundaryNodes;
  // Positions are read again from the target nodes, since UpdateMesh smooths the target between
  // ComputeTarget and this call.
  for (int i = 0; i < nbNodes; ++i)
    if (VyrQelStNode* node = _LayerNodes[static_cast<std::size_t>(_NbLayers) * nbNodes + i])
      node->GetCenter(PositionOf(_NbLayers, i));
  std::vector<double> fromSource;
  std::vector<double> fromTarget;
  try
  {
    fromSource.assign(3 * static_cast<std::size_t>(nbNodes), 0.0);
    fromTarget.assign(3 * static_cast<std::size_t>(nbNodes), 0.0);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (int k = 1; k < _NbLayers; ++k)
  {
    for (int i = 0; i < nbBoundary; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>(_LateralNodes->Get(k * nbBoundary + i));
      if (!node)
        continue;
      _LayerNodes[static_cast<std::size_t>(k) * nbNodes + i] = node;
      double* position = PositionOf(k, i);
      node->GetCenter(position);
      // Both sweeps start from the same boundary positions, those of the lateral nodes, so they
      // differ only inside the layer.
      std::copy(position, position + 3, fromSource.data() + 3 * i);
      std::copy(position, position + 3, fromTarget.data() + 3 * i);
    }
    VYR_TRY(SweepLayer(PositionOf(0, 0), fromSource.data()));
    VYR_TRY(SweepLayer(PositionOf(_NbLayers, 0), fromTarget.data()));
    // At a = 0.25 a coordinate of 10 from the target and 8 from the source gives 8.5, so layers
    // near the source follow the source.
    const double a = abscissas[k];
    for (int i = nbBoundary; i < nbNodes; ++i)
    {
      double* position = PositionOf(k, i);
      for (int c = 0; c < 3; ++c)
        position[c] = a * fromTarget[3 * i + c] + (1.0 - a) * fromSource[3 * i + c];
    }
  }
  return S_OK;
}

bool VyrEQelSweep3DStSpec::IsThinSweep()
{
  if (_ThinComputed)
    return _ThinSweep != 0;
  // Marked as computed before the tests, so an early return is remembered as not thin too.
  _ThinComputed = 1;
  _ThinSweep = 0;
  double a = 0.0;
  if (!_TargetPartition || _Positions.empty() || FAILED(ComputeSourceArea(a)))
    return false;
  VyrQelTessGeometry* geometry = _TargetPartition->GetGeometry();
  double b = 0.0;
  if (!geometry || FAILED(geometry->EstimateSurface(b)))
    return false;
  // Areas that differ by more than a factor of two are not treated as thin, whatever the height.
  if (a > 2.0 * b || b > 2.0 * a)
    return false;
  // Radius of the disc whose area is the mean of both ends; a mean of 314.16 gives 10.
  const double radius = std::sqrt(((a + b) / 2.0) / std::numbers::pi);
  double largest = -1.0;
  double height = 0.0;
  for (int i = 0; i < _NbBoundaryNodes; ++i)
  {
    double squares = 0.0;
    double lengths = 0.0;
    for (int k = 0; k < _NbLayers; ++k)
    {
      const double* p = PositionOf(k, i);
      const double* q = PositionOf(k + 1, i);
      const double d2 = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]);
      squares += d2;
      lengths += std::sqrt(d2);
    }
    // The column is chosen by its sum of squared steps, but its plain length is kept: steps of 1
    // and 3 compare as 10 and give a height of 4. Starting from -1 lets even a column of zero
    // length be taken.
    if (squares > largest)
    {
      largest = squares;
      height = lengths;
    }
  }
  const double ratio = std::max(a, b) / std::min(a, b);
  // Equal areas give 0.19, cut to 0.1; a ratio of 1.7 gives 0.064 and a ratio of 2 gives 0.01.
  // With radius 10 and equal areas the sweep is thin below a height of 1.
  const double c = std::clamp(0.37 - 0.18 * ratio, 0.01, 0.1);
  _ThinSweep = c * radius > height ? 1 : 0;
  return _ThinSweep != 0;
}
