// The sweep 3D spec's target face: an existing target mesh kept when it matches the source node for
// node, otherwise a new one diffused from the target boundary and located on the target support,
// its smoothing, and the least-squares road that computes target and inner layers together.
#include "VyrEQelSweep3DStSpec.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStOrientationRepair.h"
#include "VyrQelStServices.h"
#include "VyrQelStSmooth.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{
// The largest change of one component between two displacements.
float LargestChange(const float* a, const float* b)
{
  // Taking the largest component avoids a square root, and one component above the tolerance is
  // enough to keep the iteration going.
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

// Whether two nodes are joined by a mesh edge.
bool Joined(VyrQelStNode* a, VyrQelStNode* b)
{
  // Two nodes can share a face without sharing an edge, as the opposite corners of a quad do. The
  // matching below needs that difference.
  VyrQelStObject* const pair[2] = {a, b};
  return VyrQelStEdge::Find(2, pair, nullptr) != nullptr;
}

// Every face of a partition marked exportable or not.
void MarkFacesExportable(VyrIQelStPartition* partition, int on)
{
  // A partition whose faces cannot be listed is left unchanged and the failure is not reported.
  VyrQelStListOfObjects faces(100);
  if (FAILED(partition->GetComposition(VyrQelStTypeFace, faces)))
    return;
  for (int f = 0; f < faces.GetNumberOf(); ++f)
    if (faces[f])
      faces[f]->Exportable(on);
}
}  // namespace

// Tries to pair the existing target mesh with the source, so that index j means partner nodes in
// both tables. The boundary is paired first, then the interior from the outer ring inwards. S_OK
// with _TargetGiven set means a full match; S_FALSE means the mesh cannot be used, which is not an
// error.
HRESULT VyrEQelSweep3DStSpec::LoadTargetMesh()
{
  VyrIQelStudio* studio = GetStudio();
  if (_SourcePartitions.GetNumberOf() < 1 || !_TargetPartition || !studio)
    return E_UNEXPECTED;
  if (!_SourceNodes || _SourceNodes->Size() < 1)
    return S_FALSE;
  // A table emptied holds no target any more: an earlier match must not outlive it.
  _TargetGiven = 0;
  if (_TargetNodes)
    _TargetNodes->Reset();
  else
  {
    _TargetNodes.reset(new (std::nothrow) VyrQelHashPTab(std::max(_NbNodes, 1), 0));
    if (!_TargetNodes)
      return E_OUTOFMEMORY;
  }

  if (_TargetPartition->GetMeshState() < VyrQelStMeshMeshed)
    return S_FALSE;
  VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(_TargetPartition));

  // The pairing walks the neighbours within one source face, so a sweep with several sources does
  // not try to keep its target mesh.
  if (_SourcePartitions.GetNumberOf() != 1)
    return S_FALSE;
  VyrIQelStPartition* source = _SourcePartitions[0];
  if (!source || source->GetDimension() != 2)
    return VYR_FAIL("the source of a sweep whose target mesh is tried is not a face");
  unsigned int nbSourceEdges = 0;
  VyrIQelStPartition** sourceEdges = source->GetFathers(nbSourceEdges);
  for (unsigned int i = 0; i < nbSourceEdges; ++i)
  {
    // Each source edge needs a lateral face among its sons, since the target edges are paired with
    // the source edges through the laterals.
    bool lateral = false;
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = sourceEdges[i] ? sourceEdges[i]->GetSons(nbSons) : nullptr;
    for (unsigned int j = 0; j < nbSons && !lateral; ++j)
      lateral = GetSweepRole(sons[j]) == VyrQelSweepRoleLateral;
    if (!lateral)
      return S_FALSE;
  }

  // The target boundary, in the order of the source's ring 0.
  VyrQelStListOfPartitions targetEdges;
  VyrRawCollint orientations;
  VYR_TRY(GetTargetEdges(targetEdges, orientations));
  VyrQelStListOfObjects nodes(100);
  for (int e = 0; e < targetEdges.GetNumberOf(); ++e)
  {
    VyrIQelStPartition* edge = targetEdges[e];
    // Edges are compared pair by pair: a differing number of mesh edges rules out a node to node
    // match before any node is inserted for that edge.
    if (!edge || !sourceEdges[e] || edge->GetNumberOf(1) != sourceEdges[e]->GetNumberOf(1))
      return S_FALSE;
    const bool forward = orientations[e + 1] > 0;  // the collection counts from one
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
    // Only the starting corner is added, because the other end is the start of the next edge. An
    // edge without two ends has no such corner to add.
    if (nbEnds == 2)
    {
      VyrIQelStPartition* start = forward ? ends[0] : ends[1];
      VyrQelStObject* corner = start ? start->GetFirst(VyrQelStTypeNode) : nullptr;
      if (!corner)
        return E_UNEXPECTED;
      if (_TargetNodes->Insert(corner) < 0)
        return studio->OutOfMemory();
    }
    nodes.Reset();
    VYR_TRY(edge->GetComposition(VyrQelStTypeNode, nodes));
    const int count = nodes.GetNumberOf();
    // Reversed edges are read from the back, so the target nodes follow the direction of the
    // source ring: with 4 nodes the order is 3, 2, 1, 0.
    for (int m = 0; m < count; ++m)
      if (_TargetNodes->Insert(nodes[forward ? m : count - 1 - m]) < 0)
        return studio->OutOfMemory();
  }

  // A boundary that does not give one node a source boundary node would shift every index after it.
  if (_TargetNodes->Size() != _NbBoundaryNodes)
    return S_FALSE;

  // The interior, ring by ring: each source node is matched with a target node around the targets
  // of its neighbours in earlier rings that has the same valence and the same edges towards them.
  VyrQelStListOfObjects neighbours(20);
  VyrQelStListOfObjects candidates(20);
  VyrQelStListOfObjects around(20);
  VyrQelStListOfObjects common(4);
  std::vector<VyrQelStNode*> matched;
  // Ring 0 is already paired, so the walk starts at ring 1 and each ring relies on the pairs of
  // the rings before it.
  for (int r = 1; r < _NbRings; ++r)
  {
    const int ringStart = _RingStarts[static_cast<std::size_t>(r)];
    for (int j = ringStart; j < _RingStarts[static_cast<std::size_t>(r) + 1]; ++j)
    {
      auto* s = static_cast<VyrQelStNode*>(_SourceNodes->Get(j));
      if (!s)
        return E_UNEXPECTED;
      neighbours.Reset();
      VYR_TRY(s->GetLinkedNodesByFaces(neighbours, source));
      matched.clear();
      for (int m = 0; m < neighbours.GetNumberOf(); ++m)
      {
        const int index = _SourceNodes->Find(neighbours[m]);
        // Only nodes of earlier rings count, as their partners are settled. Neighbours in the same
        // ring are left out, whether or not they have been paired already.
        if (index >= 0 && index < ringStart)
          matched.push_back(static_cast<VyrQelStNode*>(_TargetNodes->Get(index)));
      }
      // Each inner node must touch an earlier ring; without a paired neighbour there would be no
      // place to search.
      if (matched.empty() || !matched[0])
        return E_UNEXPECTED;

      candidates.Reset();
      // Searching around one paired neighbour is enough, because the partner must share a face
      // with every one of them.
      VYR_TRY(matched[0]->GetLinkedNodesByFaces(candidates, _TargetPartition));
      VyrQelStNode* taken = nullptr;
      for (int c = 0; c < candidates.GetNumberOf() && !taken; ++c)
      {
        auto* candidate = static_cast<VyrQelStNode*>(candidates[c]);
        // This drops nodes that belong to another partition, such as the boundary, nodes already
        // paired and nodes with a different number of sons.
        if (!candidate || candidate->GetPartition() != _TargetPartition || _TargetNodes->IsIn(candidate) ||
            candidate->GetNbOfSons() != s->GetNbOfSons())
          continue;
        bool fits = true;
        for (VyrQelStNode* t : matched)
        {
          common.Reset();
          // First direction of the test: the candidate must share a target face with the partner
          // of every earlier neighbour of the source node.
          fits = t && SUCCEEDED(candidate->GetCommonFaces(t, common, _TargetPartition)) &&
                 common.GetNumberOf() > 0;
          if (!fits)
            break;
        }
        around.Reset();
        if (fits && FAILED(candidate->GetLinkedNodesByFaces(around, _TargetPartition)))
          fits = false;
        for (int m = 0; m < around.GetNumberOf() && fits; ++m)
        {
          auto* neighbour = static_cast<VyrQelStNode*>(around[m]);
          const int index = _TargetNodes->Find(neighbour);
          if (index < 0 || index >= ringStart)
            continue;  // not matched yet, or matched in this ring
          // Opposite direction: an earlier neighbour of the candidate must also be one of the
          // source node's, and be joined in the same way. A pair linked by an edge on one side and
          // only across a face on the other is refused.
          fits =
              std::find(matched.begin(), matched.end(), neighbour) != matched.end() &&
              Joined(candidate, neighbour) == Joined(s, static_cast<VyrQelStNode*>(_SourceNodes->Get(index)));
        }
        // The first candidate that fits is final. There is no backtracking, so a choice that leads
        // to a dead end later makes the whole match fail.
        if (fits)
          taken = candidate;
      }
      if (!taken)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrEQelSweep3DStSpec::LoadTargetMesh Incompatible Node Target:%d Source:%d\n",
            matched[0]->GetExternalTag(), s->GetExternalTag());
        // The partial table is dropped so that later size tests cannot take it for a target.
        _TargetNodes.reset();
        return S_FALSE;
      }
      // Insertion order gives the partner the same index as source node j, which is why one
      // missing node ends the whole match.
      if (_TargetNodes->Insert(taken) < 0)
        return studio->OutOfMemory();
    }
  }
  VyrQelTraceServices::_Print->TraPrint(
      "VyrEQelSweep3DStSpec::LoadTargetMesh Compatible Target:%d Source:%d \n", _TargetNodes->Size(),
      _NbNodes);
  // Set only here, once every ring has been paired; SetTargetMesh reads it to skip creating a
  // target.
  _TargetGiven = 1;
  return S_OK;
}

// Builds a new target mesh from displacements relative to the source layer. The boundary and a
// first guess are loaded, then the interior points are relaxed on the support until they settle,
// and the mesh is created from them.
HRESULT VyrEQelSweep3DStSpec::ComputeTargetMesh()
{
  VyrIQelStudio* studio = GetStudio();
  if (!_TargetPartition || !studio || !_LateralNodes)
    return E_UNEXPECTED;
  const double start = VyrQelTimer(0);
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  const int L = _NbLayers;
  // Only the interior points, from index B on, are deleted here; the boundary entries are left
  // alone.
  for (std::size_t i = std::max(B, 0); i < _TargetPoints.size(); ++i)
    delete _TargetPoints[i];
  try
  {
    _TargetPoints.assign(static_cast<std::size_t>(N) + 1, nullptr);
  }
  catch (const std::bad_alloc&)
  {
    // The old entries have just been deleted, so the array is emptied rather than left holding
    // dangling pointers.
    _TargetPoints = {};
    return E_OUTOFMEMORY;
  }
  studio->ActivateSupport(_TargetPartition);
  VYR_TRY(LoadTargetBoundary());
  _TargetPartition->Empty(0);
  // The first B entries belong to the boundary, so new points are created for the interior only.
  for (int i = B; i < N; ++i)
  {
    _TargetPoints[i] = _TargetPartition->CreatePoint();
    if (!_TargetPoints[i])
      return E_OUTOFMEMORY;
  }
  VYR_TRY(SweepLayer(PositionOf(0, 0), PositionOf(L, 0)));

  // Gauss-Seidel on the target support: each interior point follows its weighted neighbours and is
  // located again, the new displacement used at once by the rows after it.
  const float tolerance = static_cast<float>(2.0 * studio->GetGeometricTolerance());
  // The limit grows with the depth of the mesh, as a change on the boundary needs several sweeps
  // to reach the innermost ring. With 4 rings it is 30 sweeps.
  const int limit = (_NbRings + 2) * 5;
  // Starting at twice the tolerance lets the first sweep run.
  float change = 2.0F * tolerance;
  int iterations = 0;
  float* D = _Displacements.data();
  const double* S = PositionOf(0, 0);
  while (change > tolerance)
  {
    ++iterations;
    // The counter is raised before the test, so with a limit of 30 all 30 sweeps run and the break
    // leaves the counter at 31.
    if (iterations - 1 >= limit)
      break;
    change = 0.0F;
    for (int i = B; i < N; ++i)
    {
      float sum[3] = {0.0F, 0.0F, 0.0F};
      // The weights of node i are the entries from _WeightRows[i] up to, but not including,
      // _WeightRows[i + 1]. Boundary displacements are read here but never written by this loop,
      // so they hold the solution in place.
      for (int e = _WeightRows[i]; e < _WeightRows[i + 1]; ++e)
      {
        const float* d = D + 3 * static_cast<std::size_t>(_WeightColumns[e]);
        for (int c = 0; c < 3; ++c)
          sum[c] += _Weights[e] * d[c];
      }
      double P[3];
      for (int c = 0; c < 3; ++c)
        P[c] = S[3 * i + c] + static_cast<double>(sum[c]);
      VyrQelPointOnSupport* point = _TargetPoints[i];
      if (!point)
        return E_UNEXPECTED;
      point->SetCoordinates(P);
      int located = point->IsLocatedOnSupport();
      // In the first sweep the later points of the row have not been placed yet, so borrowing a
      // neighbour's location starts with the second.
      if (!located && iterations > 1)
      {
        // A point that cannot be placed alone starts from a located neighbour of its row.
        for (int e = _WeightRows[i]; e < _WeightRows[i + 1]; ++e)
        {
          VyrQelPointOnSupport* other = _TargetPoints[static_cast<std::size_t>(_WeightColumns[e])];
          // Only a neighbour located on a face can lend its location; one that lies on an edge or
          // a vertex is passed over.
          if (other && other->GetSupportDimension() == 2 && other->IsLocatedOnSupport())
          {
            point->CopyLocation(other, 1);
            located = 1;
            break;
          }
        }
      }
      point->LocateOnSupport(nullptr, located);
      // The coordinates are read back because placing the point on the support can move it away
      // from the weighted position.
      point->GetCoordinates(P);
      float updated[3];
      for (int c = 0; c < 3; ++c)
        updated[c] = static_cast<float>(P[c] - S[3 * i + c]);
      float* own = D + 3 * static_cast<std::size_t>(i);
      // The change is measured before the old displacement is overwritten; after the copy it would
      // be zero.
      change = std::max(change, LargestChange(updated, own));
      std::copy(updated, updated + 3, own);
    }
  }
  if (iterations >= limit)
    VyrQelTraceServices::_Print->TraPrint(
        "VyrEQelSweep3DStSpec::ComputeTargetMesh Iterations:%d NbLayers:%d NonConvergence:%f Sag:%f\n",
        iterations, _NbRings, static_cast<double>(change), static_cast<double>(tolerance));
  VyrQelTraceServices::_Perfo->TraPrint("VyrEQelSweep3DStSpec::ComputeTargetMesh Cpu: %f \n",
                                        VyrQelTimer(0) - start);
  return CreateTargetMesh(_TargetPartition, _TargetPoints.data());
}

// Smooths the target mesh in place when the smoothing level is above 1 and returns S_FALSE
// otherwise. Orientation is repaired first, and a failed repair skips the smoothing.
HRESULT VyrEQelSweep3DStSpec::TargetSmoothing()
{
  VyrIQelStudio* studio = GetStudio();
  if (!_TargetPartition || !studio)
    return E_UNEXPECTED;
  if (_Smoothing <= 1)
    return S_FALSE;
  _TargetPartition->SetSmoothable(1, 0);
  // The faces are marked exportable for the smoothing only. The mark is removed at the end whether
  // or not the steps between succeed, so no early return may be added in between.
  MarkFacesExportable(_TargetPartition, 1);

  HRESULT result = VyrQelStOrientationRepair::RepairOrientation(_TargetPartition);
  if (SUCCEEDED(result))
  {
    const double start = VyrQelTimer(0);
    VyrIQelCriteriaSet* criteria = nullptr;
    result = VyrQelStServices::BuildCriteriaSet("VyrQelStMeshQuadFree", criteria, 0);
    int tested = 0;
    int executed = 0;
    if (SUCCEEDED(result))
    {
      // The three modes run in this order, each on the mesh left by the one before, and the first
      // failure stops the sequence.
      const VyrQelStSmooth::SmoothMode modes[] = {VyrQelStQualityEvaluator::Laplacian,
                                                  VyrQelStQualityEvaluator::SmartLaplacian,
                                                  VyrQelStQualityEvaluator::Gradient};
      for (const VyrQelStSmooth::SmoothMode mode : modes)
      {
        result = VyrQelStSmooth::Smooth(_TargetPartition, tested, executed, 1, mode, 1, criteria,
                                        VyrQelStQualityEvaluator::NoSupport);
        if (FAILED(result))
          break;
      }
    }
    VyrQelTraceServices::_Print->TraPrint("VyrEQelSweep3DStSpec::TargetSmoothing NbTested:%d NbExecuted:%d\n",
                                          tested, executed);
    VyrQelTraceServices::_Perfo->TraPrint("VyrEQelSweep3DStSpec::TargetSmoothing Cpu: %f \n",
                                          VyrQelTimer(0) - start);
    // The criteria are released after a failed smoothing too; the null test covers the case where
    // they were never built.
    if (criteria)
      criteria->Release();
  }
  MarkFacesExportable(_TargetPartition, 0);
  return result;
}

// Computes target and inner layers together: it prepares the lateral columns, source faces and
// boundary layers, sweeps the layers, settles and creates the target if none was kept, and then
// blends the layers with it.
HRESULT VyrEQelSweep3DStSpec::SetTargetMesh()
{
  VyrIQelStudio* studio = GetStudio();
  if (!_TargetPartition || !studio)
    return E_UNEXPECTED;
  VYR_TRY(BuildLateralNodeColumns());
  VYR_TRY(BuildSourceFaces());
  VyrQelStListOfPartitions targets;
  VYR_TRY(targets.Add(_TargetPartition));
  VYR_TRY(InitializeTargetLayer(targets));
  VYR_TRY(LoadBoundaryLayers());
  try
  {
    // Three floats per node, all zero: 100 nodes take 300 entries. The array is indexed by 3 * i,
    // as in ComputeTargetMesh.
    _Displacements.assign(3 * static_cast<std::size_t>(_NbNodes), 0.0F);
  }
  catch (const std::bad_alloc&)
  {
    _Displacements = {};
    return E_OUTOFMEMORY;
  }

  VyrQelSweep3DLeastSqr leastSquares(_NbNodes, _NbBoundaryNodes);
  VyrQelSweep3DLayerQuality quality(_SourceNodes.get(), _LateralNodes.get(), _NbNodes, _NbBoundaryNodes);
  VYR_TRY(quality.Initialize(_Positions.data()));
  _QualityMode = 1;
  bool relaxed = false;
  VYR_TRY(SweepLayers(leastSquares, quality, relaxed));

  // A target paired by LoadTargetMesh is kept as it is, so placement, smoothing and creation are
  // skipped and only the blending remains.
  if (!_TargetGiven)
  {
    if (!_TargetPartition || _TargetPoints.empty() || !studio)
      return E_UNEXPECTED;
    const double start = VyrQelTimer(0);
    bool smooth = true;
    bool thinPlaced = false;
    if (relaxed)
    {
      // It starts as true so that a projection that fails before setting it still leads to
      // smoothing.
      bool refused = true;
      if (FAILED(ProjectTargetLayer(refused)))
      {
        // A refused projection: the thin placement gives the smoothing its start; whatever it
        // could not place, the smoothing places from the layer sweep's guess.
        (void)PlaceThinTarget();
        // This prevents a second thin placement below, which would repeat the work just done.
        thinPlaced = true;
      }
      // A projection that was accepted makes the smoothing unnecessary.
      smooth = refused;
    }
    if (smooth && !thinPlaced && IsThinSweep())
      (void)PlaceThinTarget();
    if (smooth)
      VYR_TRY(SmoothTargetWeightedDistance(quality));
    VyrQelTraceServices::_Perfo->TraPrint("VyrEQelSweep3DStSpec::SetTargetMesh Cpu: %f \n",
                                          VyrQelTimer(0) - start);
    // The mesh is created only once the points have their final positions, and before the blending
    // that follows.
    VYR_TRY(CreateTargetMesh(_TargetPartition, _TargetPoints.data()));
  }
  return BlendWithTarget(leastSquares, quality);
}
