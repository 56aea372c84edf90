// The transfer of the source mesh onto the target for one pairing of their contour nodes: layers of
// source nodes, neighbour weights, the contour displacement spread inward, placement on the target
// support and the target's nodes and faces in the source's pattern.
#include "VyrQelStCopyMesh.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Carries the source mesh onto the target once their contour nodes are paired. Source nodes are
// numbered from 0 to n-1 with the c contour nodes first, and that number indexes the weights,
// displacements, positions and face pattern alike. Contour displacements are known from the
// pairing; the inner ones start at their mean, are smoothed by weighted averages over neighbours,
// then corrected as each point is put on the target support. ComputeCopy runs these steps in a
// fixed order, and GenerateTargetNodesAndElements afterwards turns the positions and the pattern
// into target nodes and faces.
constexpr int kDisplacementSweeps = 10;
constexpr int kPlacementSweeps = 15;
constexpr int kMaxFaceNodes = 4;

}  // namespace

// The order matters: LoadSourceMesh sets the numbering that the weights and the pattern refer to,
// and AddTargetContourNodes sizes and fills the coordinates from which the displacements are
// taken. No target node or face is created here.
HRESULT VyrQelStCopyMesh::ComputeCopy()
{
  if (!_TargetWork || !_SourceWork || !_Studio)
    return E_UNEXPECTED;
  if (_DumpLevel != 0)
    VyrQelTraceServices::_Print->TraPut("\n--> Compute Copy\n");
  _Visu = _Studio->GetVisu();
  VYR_TRY(LoadSourceMesh());
  VYR_TRY(GetLinkedNodes());
  VYR_TRY(GetTargetPattern());
  VYR_TRY(AddTargetContourNodes());
  const auto n = static_cast<std::size_t>(_NbSourceNodes);
  // Both pointers go into the same array: its first 3n values are the source coordinates, the next
  // 3n the target's. On entry only the contour part of the target half is filled.
  VYR_TRY(ComputeTargetDisplacementCoordinates(_Coordinates.data(), _Coordinates.data() + 3 * n));
  return LocatePointsOnGeometry();
}

// Numbers the source nodes in the order of the layer table, which all later indices rely on. The
// source must already be meshed.
HRESULT VyrQelStCopyMesh::LoadSourceMesh()
{
  if (!_SourceWork)
    return E_UNEXPECTED;
  if (_SourceWork->GetMeshState() < 4)
    return VYR_FAIL("the source is not meshed");
  VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(_SourceWork));
  VyrQelStListOfObjects faces;
  VYR_TRY(_SourceWork->GetComposition(VyrQelStTypeFace, faces));
  _NbFaces = faces.GetNumberOf();
  VyrQelHashPTab* table = nullptr;
  int nbLayers = 0;
  int* layerStarts = nullptr;
  const HRESULT layered = VyrQelStComputeLayerNodes(_WorkStudio, faces, table, nbLayers, layerStarts);
  // Both results are taken into owners before the status is tested, so that they are freed on the
  // failure path too.
  const std::unique_ptr<VyrQelHashPTab> ownedTable(table);
  const std::unique_ptr<int[]> ownedStarts(layerStarts);
  VYR_TRY(layered);
  if (!table || !layerStarts)
    return VYR_FAIL("the source's layers of nodes are not computed");
  // The entry after the last layer's start is the total number of nodes: starts of 0, 8 and 12 for
  // two layers give 12 nodes.
  _NbSourceNodes = layerStarts[nbLayers];
  _SourceNodes.Reset();
  for (int i = 0; i < _NbSourceNodes; ++i)
    VYR_TRY(_SourceNodes.Add(static_cast<VyrQelStObject*>(table->Get(i))));
  return S_OK;
}

// Builds, for each inner node, the list of nodes sharing a face with it and their weights, which
// add up to 1. Node i owns the entries from _NeighbourStart[i] up to, but not including,
// _NeighbourStart[i + 1]. Contour nodes keep empty ranges, since their displacement is imposed and
// not averaged.
HRESULT VyrQelStCopyMesh::GetLinkedNodes()
{
  if (!_Studio)
    return E_UNEXPECTED;
  const auto tol = static_cast<float>(_Studio->GetGeometricTolerance());
  if (tol <= 0.0f)
    return E_UNEXPECTED;
  const int n = _NbSourceNodes;
  const int c = _SourceContourNodes.GetNumberOf();
  _NeighbourStart.assign(static_cast<std::size_t>(n) + 1, 0);
  _Neighbours.clear();
  _Weights.clear();
  _Neighbours.reserve(static_cast<std::size_t>(n));
  _Weights.reserve(static_cast<std::size_t>(n));
  VyrQelStListOfObjects faces;
  VyrQelStListOfObjects corners;
  for (int i = c; i < n; ++i)
  {
    const int start = static_cast<int>(_Neighbours.size());
    _NeighbourStart[static_cast<std::size_t>(i)] = start;
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes[i]);
    if (!node)
      return E_UNEXPECTED;
    faces.Reset();
    node->GetLinkedFaces(faces, _SourceWork);
    for (VyrQelStObject* face : faces)
    {
      corners.Reset();
      if (!face)
        continue;
      face->GetComposition(corners);
      for (VyrQelStNode* corner : VyrTyped<VyrQelStNode>(corners))
      {
        if (!corner || corner == node)
          continue;
        const int j = _SourceNodes.Find(corner);
        if (j < 0)
          return E_UNEXPECTED;
        // The weight is the inverse of the distance, which is held to at least the tolerance so
        // that coincident nodes do not divide by zero.
        const float w =
            1.0f / std::max(static_cast<float>(
                                VyrMathPoint(node->GetCoordinates()).DistanceTo(corner->GetCoordinates())),
                            tol);
        // The search begins at this node's own entries. A neighbour met through two faces adds its
        // weight twice: inside a grid of unit squares, the four side neighbours get 2 each and the
        // four diagonal ones 0.707, so after division by 10.83 they weigh about 0.185 and 0.065.
        const auto found = std::find(_Neighbours.begin() + start, _Neighbours.end(), j);
        if (found != _Neighbours.end())
          _Weights[static_cast<std::size_t>(found - _Neighbours.begin())] += w;
        else
        {
          _Neighbours.push_back(j);
          _Weights.push_back(w);
        }
      }
    }
    float sum = 0.0f;
    for (std::size_t k = static_cast<std::size_t>(start); k < _Weights.size(); ++k)
      sum += _Weights[k];
    // A node without neighbours has no sum to divide by and keeps an empty range.
    if (sum != 0.0f)
      for (std::size_t k = static_cast<std::size_t>(start); k < _Weights.size(); ++k)
        _Weights[k] *= 1.0f / sum;
  }
  _NeighbourStart[static_cast<std::size_t>(n)] = static_cast<int>(_Neighbours.size());
  return S_OK;
}

// Stores each source face as node numbers, in the same start-and-entries layout as the neighbours.
// The pattern does not depend on the pairing, so it is built once and a later call returns
// S_FALSE.
HRESULT VyrQelStCopyMesh::GetTargetPattern()
{
  if (!_PatternStart.empty())
    return S_FALSE;
  if (!_SourceWork)
    return E_UNEXPECTED;
  VyrQelStListOfObjects faces;
  VYR_TRY(_SourceWork->GetComposition(VyrQelStTypeFace, faces));
  _NbFaces = faces.GetNumberOf();
  _PatternStart.assign(static_cast<std::size_t>(_NbFaces) + 1, 0);
  _PatternNodes.clear();
  _PatternNodes.reserve(static_cast<std::size_t>(kMaxFaceNodes) * static_cast<std::size_t>(_NbFaces));
  VyrQelStListOfObjects nodes;
  // A failure empties the pattern again; otherwise the next call would take a half-built one for
  // finished.
  const auto fail = [this]
  {
    _PatternStart.clear();
    _PatternNodes.clear();
    return VYR_FAIL("a source face is missing, has a node off the source, or has too many nodes");
  };
  for (int f = 0; f < _NbFaces; ++f)
  {
    _PatternStart[static_cast<std::size_t>(f)] = static_cast<int>(_PatternNodes.size());
    if (!faces[f])
      return fail();
    nodes.Reset();
    faces[f]->GetComposition(nodes);
    // Faces are stored in the reverse of their source node order; the generated faces are oriented
    // from the target support at the end.
    nodes.Invert();
    for (VyrQelStObject* node : nodes)
    {
      const int index = _SourceNodes.Find(node);
      if (index < 0)
        return fail();
      _PatternNodes.push_back(index);
    }
  }
  _PatternStart[static_cast<std::size_t>(_NbFaces)] = static_cast<int>(_PatternNodes.size());
  if (static_cast<int>(_PatternNodes.size()) > kMaxFaceNodes * _NbFaces)
    return fail();
  return S_OK;
}

HRESULT VyrQelStCopyMesh::AddTargetContourNodes()
{
  if (!_TargetWork || !_Studio)
    return E_UNEXPECTED;
  const int n = _NbSourceNodes;
  const int c = _SourceContourNodes.GetNumberOf();
  // The table owns its points, so those of an earlier pairing are deleted before it is refilled
  // with nulls.
  for (VyrQelPointOnSupport* point : _Positions)
    delete point;
  _Positions.assign(static_cast<std::size_t>(n) + 1, nullptr);
  // Nodes and coordinates hold the source in their first half and the target in their second: the
  // target counterpart of node i is at n + i.
  _Nodes.assign(2 * static_cast<std::size_t>(n) + 1, nullptr);
  _Coordinates.assign(6 * static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes[i]);
    if (!node)
      return E_UNEXPECTED;
    _Nodes[static_cast<std::size_t>(i)] = node;
    node->GetCoordinates(&_Coordinates[3 * static_cast<std::size_t>(i)]);
  }
  _WorkStudio->ActivateSupport(_TargetWork);
  for (int k = 0; k < c && k < n; ++k)
  {
    // The layer order may differ from the contour order, so the pair is found through the contour
    // list: if node 0 stands at place 3 there, its target is _TargetContourNodes[3]. A node among
    // the first c that is not on the contour breaks the numbering and stops the copy.
    const int p = _SourceContourNodes.Find(_SourceNodes[k]);
    if (p < 0)
      return E_UNEXPECTED;
    auto* target = static_cast<VyrQelStNode*>(_TargetContourNodes[p]);
    if (!target)
      return E_UNEXPECTED;
    VyrQelPointOnSupport* position = target->GetPosition();
    if (!position)
      return VYR_FAIL("a target contour node has no position");
    // The clone belongs to _Positions, so the target node's own position is left alone.
    VyrQelPointOnSupport* clone = position->Clone();
    if (!clone)
      return E_OUTOFMEMORY;
    clone->LocateOnSupport(nullptr, 1);
    _Positions[static_cast<std::size_t>(k)] = clone;
    _Nodes[static_cast<std::size_t>(n + k)] = target;
    target->GetCoordinates(&_Coordinates[3 * static_cast<std::size_t>(n + k)]);
  }
  return S_OK;
}

// Gives 0 for a node with an empty range. Contour nodes may be among the neighbours, which is how
// their displacement spreads inward.
float VyrQelStCopyMesh::WeightedDisplacement(int node, int component) const
{
  float d = 0.0f;
  for (int k = _NeighbourStart[static_cast<std::size_t>(node)]; k < _NeighbourStart[static_cast<std::size_t>(node) + 1];
       ++k)
    d += _Weights[static_cast<std::size_t>(k)] *
         _Displacements[3 * static_cast<std::size_t>(_Neighbours[static_cast<std::size_t>(k)]) +
                        static_cast<std::size_t>(component)];
  return d;
}

HRESULT VyrQelStCopyMesh::ComputeTargetDisplacementCoordinates(const double* source, double* target)
{
  if (!_Studio)
    return E_UNEXPECTED;
  const int n = _NbSourceNodes;
  const int c = std::min(_SourceContourNodes.GetNumberOf(), n);
  if (_Displacements.size() != 3 * static_cast<std::size_t>(n))
    _Displacements.assign(3 * static_cast<std::size_t>(n), 0.0f);
  float mean[3] = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < c; ++k)
    for (int a = 0; a < 3; ++a)
    {
      const auto at = 3 * static_cast<std::size_t>(k) + static_cast<std::size_t>(a);
      _Displacements[at] = static_cast<float>(target[at] - source[at]);
      mean[a] += _Displacements[at];
    }
  if (c > 0)
    for (float& m : mean)
      m /= static_cast<float>(c);
  // Inner nodes start from the mean contour displacement, which is already the answer, up to
  // rounding, when the contour is merely translated. Without a positive tolerance the sweeps are
  // skipped and this mean is what is applied.
  for (int i = c; i < n; ++i)
    for (int a = 0; a < 3; ++a)
      _Displacements[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(a)] = mean[a];

  const auto tol = static_cast<float>(_Studio->GetGeometricTolerance());
  if (tol > 0.0f)
    for (int sweep = 0; sweep < kDisplacementSweeps; ++sweep)
    {
      float change = 0.0f;
      for (int i = c; i < n; ++i)
        for (int a = 0; a < 3; ++a)
        {
          const float d = WeightedDisplacement(i, a);
          float& stored = _Displacements[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(a)];
          change = std::max(change, std::fabs(d - stored));
          // Stored at once, so that nodes later in the same sweep already average the new value.
          stored = d;
        }
      if (change <= tol)
        break;
    }
  _Visu = _Studio->GetVisu();
  for (int i = c; i < n; ++i)
    for (int a = 0; a < 3; ++a)
    {
      const auto at = 3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(a);
      target[at] = source[at] + static_cast<double>(_Displacements[at]);
    }
  return S_OK;
}

// Repeats the averaging with each inner point put on the support after its move. The result is
// left in _Positions and _Displacements; the target half of _Coordinates keeps the places found
// before this step.
HRESULT VyrQelStCopyMesh::LocatePointsOnGeometry()
{
  if (!_Studio)
    return E_UNEXPECTED;
  const auto tol = static_cast<float>(_Studio->GetGeometricTolerance());
  const int n = _NbSourceNodes;
  const int c = std::min(_SourceContourNodes.GetNumberOf(), n);
  for (int i = c; i < n; ++i)
  {
    if (!_TargetWork)
      return E_UNEXPECTED;
    VyrQelPointOnSupport* point = _TargetWork->CreatePoint();
    if (!point)
      return E_OUTOFMEMORY;
    delete _Positions[static_cast<std::size_t>(i)];
    _Positions[static_cast<std::size_t>(i)] = point;
  }
  if (tol <= 0.0f)
    return S_OK;
  float change = 0.0f;
  // The first sweep runs in any case; the others run only while some component still moves by more
  // than twice the tolerance.
  for (int sweep = 0; sweep < kPlacementSweeps && (sweep == 0 || change > 2.0f * tol); ++sweep)
  {
    change = 0.0f;
    for (int i = c; i < n; ++i)
    {
      const double* s = &_Coordinates[3 * static_cast<std::size_t>(i)];
      double x[3];
      for (int a = 0; a < 3; ++a)
        x[a] = s[a] + static_cast<double>(WeightedDisplacement(i, a));
      VyrQelPointOnSupport* point = _Positions[static_cast<std::size_t>(i)];
      point->SetCoordinates(x);
      int located = point->IsLocatedOnSupport();
      // From the second sweep on, a point without a location borrows that of its first neighbour
      // located on a face. In the first sweep, inner neighbours later in the order have not been
      // placed yet.
      if (sweep > 0 && !located)
        for (int k = _NeighbourStart[static_cast<std::size_t>(i)];
             k < _NeighbourStart[static_cast<std::size_t>(i) + 1]; ++k)
        {
          const VyrQelPointOnSupport* other =
              _Positions[static_cast<std::size_t>(_Neighbours[static_cast<std::size_t>(k)])];
          if (other && other->GetSupportDimension() == 2 && other->IsLocatedOnSupport())
          {
            point->CopyLocation(other, 1);
            located = 1;
            break;
          }
        }
      point->LocateOnSupport(nullptr, located);
      double placed[3];
      point->GetCoordinates(placed);
      for (int a = 0; a < 3; ++a)
      {
        float& stored = _Displacements[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(a)];
        const auto d = static_cast<float>(placed[a] - s[a]);
        change = std::max(change, std::fabs(d - stored));
        // The displacement kept is that of the point as placed on the support, not the plain
        // average, so the neighbours' next averages follow the geometry.
        stored = d;
      }
    }
  }
  return S_OK;
}

// Expects AddTargetContourNodes and GetTargetPattern to have run. The positions are indexed like
// the source nodes, and those of the contour are not read because their target nodes already
// exist.
HRESULT VyrQelStCopyMesh::GenerateTargetNodesAndElements(VyrIQelStPartition* target, VyrQelPointOnSupport** positions)
{
  if (!positions || _Nodes.empty() || _PatternStart.empty() || !target)
    return E_UNEXPECTED;
  const int n = _NbSourceNodes;
  const int c = std::min(_SourceContourNodes.GetNumberOf(), n);
  for (int i = c; i < n; ++i)
  {
    if (!positions[i])
      return E_UNEXPECTED;
    VyrQelStNode* node = nullptr;
    VYR_TRY(target->CreateNode(positions[i], node));
    _Nodes[static_cast<std::size_t>(n + i)] = node;
  }
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  VyrQelStNode* nodes[kMaxFaceNodes] = {};
  for (int f = 0; f < _NbFaces; ++f)
  {
    const int first = _PatternStart[static_cast<std::size_t>(f)];
    const int count = _PatternStart[static_cast<std::size_t>(f) + 1] - first;
    // The pattern was checked only on its total, which a face of five nodes can pass beside a
    // triangle (5 + 3 = 8 for two faces). This check protects the fixed array below.
    if (count > kMaxFaceNodes)
      return VYR_FAIL("a face of the pattern has more nodes than a face holds");
    // With n = 12 and c = 8, a face 0, 1, 9, 8 takes entries 12, 13, 21 and 20: two existing
    // contour nodes and two created above.
    for (int k = 0; k < count; ++k)
      nodes[k] = _Nodes[static_cast<std::size_t>(n + _PatternNodes[static_cast<std::size_t>(first + k)])];
    VyrQelStObject* face = nullptr;
    VYR_TRY(target->CreateObject(count == 3 ? triangle : quadrangle, count, nodes, face, 0));
  }
  const HRESULT oriented = VyrQelExtIStPartition2D::OrientMeshFromSupport(target);
  if (!_Studio)
    return E_UNEXPECTED;
  _Studio->Export(1);
  // The result of the orientation is returned only now, so the export takes place even when it
  // failed.
  return oriented;
}
