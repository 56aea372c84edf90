// The generalised sweep spec's node columns: the source rings, the lateral node columns from which
// the layer count follows, the match of an existing mesh over the target faces, and the
// revolution attributes.
#include "VyrEQelGenSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Moves a raw start array into the ring starts (`count` + 1 entries).
void TakeStarts(int* starts, int count, std::vector<int>& into)
{
  // Ownership is taken before the copy, so the array is freed even when the assignment throws.
  const std::unique_ptr<int[]> owned(starts);
  // A null array gives an empty range and so an empty vector, which the caller detects by its
  // size.
  into.assign(starts, starts + (starts ? count + 1 : 0));
}

// Whether the volume uses `face` reversed; E_FAIL when the face does not bound the volume.
HRESULT IsReversedIn(VyrIQelStPartition* volume, VyrIQelStPartition* face, bool& reversed)
{
  // The position counts from 1 and 0 means no father, hence the minus one below; a null volume
  // takes the same way out as a foreign face.
  const unsigned int position = volume ? volume->IsAFather(face) : 0;
  if (position == 0)
    return E_FAIL;
  reversed = volume->GetFatherOrientation(position - 1) < 0;
  return S_OK;
}
}  // namespace

// Numbers the source nodes ring by ring, boundary ring first; the lateral columns and the target
// match rely on these indices. S_FALSE, which is a success code, means that a source is not meshed
// yet and leaves rings and counts as they were.
HRESULT VyrEQelGenSweepStSpec::ComputeSourceLayerNodes()
{
  const int nbSources = _SourcePartitions.GetNumberOf();
  if (nbSources < 1 || !_VolumePartition)
    return E_UNEXPECTED;
  VyrIQelStPartition* first = _SourcePartitions[0];
  if (nbSources == 1 && (!first || first->GetDimension() != 2))
    return VYR_FAIL("the one source partition is not a face");
  // The per-face computation serves only a single face that touches the laterals at every edge; a
  // single face that does not goes the way of several sources.
  const bool singleFace = nbSources == 1 && TouchesLateralsAtEveryEdge(first);
  VyrQelHashPTab* table = nullptr;
  int* starts = nullptr;
  int nbRings = 0;
  HRESULT computed = S_OK;
  if (singleFace)
  {
    auto* face = dynamic_cast<VyrQelExtIStPartition2D*>(first);
    if (!face)
      return VYR_FAIL("the source face is not a 2D partition");
    if (first->GetMeshState() < VyrQelStMeshMeshed)
      return S_FALSE;
    bool reversed = false;
    VYR_TRY(IsReversedIn(_VolumePartition, first, reversed));
    VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(first, reversed ? 1 : 0));
    computed = face->ComputeLayerNodes(table, starts, nbRings, 0);
  }
  else
  {
    VyrQelStListOfObjects faces;
    for (VyrIQelStPartition* source : _SourcePartitions)
    {
      if (!source || source->GetMeshState() < VyrQelStMeshMeshed)
        return S_FALSE;
      bool reversed = false;
      VYR_TRY(IsReversedIn(_VolumePartition, source, reversed));
      // Each source is oriented by its own use in the volume, as two sources may be used in
      // opposite senses.
      VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(source, reversed ? 1 : 0));
      VYR_TRY(source->GetComposition(VyrQelStTypeFace, faces));
    }
    computed = VyrQelStComputeLayerNodes(GetStudio(), faces, table, nbRings, starts);
  }
  // Table and starts are taken over before the result is checked, so a failed computation does not
  // leak them.
  _SourceNodes.reset(table);
  TakeStarts(starts, nbRings, _RingStarts);
  VYR_TRY(computed);
  _NbRings = nbRings;
  // Entries 1 and _NbRings are read below, so the vector must hold one entry more than there are
  // rings.
  if (_NbRings < 1 || static_cast<int>(_RingStarts.size()) < _NbRings + 1)
    return VYR_FAIL("the source layer has no rings");
  // The layer arrays wait for the layer count, which the lateral meshes give.
  _NbBoundaryNodes = _RingStarts[1];
  // The last start is the end of the last ring: starts 0, 8, 12, 13 mean three rings, 8 boundary
  // nodes and 13 nodes in all.
  _NbNodes = _RingStarts[static_cast<std::size_t>(_NbRings)];
  return S_OK;
}

// Derives the layer count from the number of lateral nodes, then climbs from the source boundary
// one node layer at a time. Afterwards entry k * B + i of _LateralNodes is the node of column i in
// layer k. The source rings must have been computed first.
HRESULT VyrEQelGenSweepStSpec::BuildLateralNodeColumns()
{
  VyrIQelStudio* studio = GetStudio();
  if (_SourcePartitions.GetNumberOf() < 1 || !_SourceNodes || _SourceNodes->Size() < 1 || !studio)
    return E_UNEXPECTED;

  VyrQelHashPTab lateral;
  bool anyFace = false;
  for (VyrIQelStPartition* partition : _LateralList)
  {
    if (!partition || partition->GetDimension() != 2)
      continue;
    VyrQelStListOfObjects faces;
    VYR_TRY(partition->GetComposition(VyrQelStTypeFace, faces));
    for (int f = 0; f < faces.GetNumberOf(); ++f)
    {
      VyrQelStListOfObjects nodes;
      if (!faces[f] || FAILED(faces[f]->GetComposition(nodes)))
        continue;
      anyFace = true;
      // Nodes shared by neighbouring mesh faces have to count once, because the size of this table
      // is divided by B below.
      for (int n = 0; n < nodes.GetNumberOf(); ++n)
        if (lateral.Insert(nodes[n]) < 0)
          return E_OUTOFMEMORY;
    }
  }
  if (!anyFace)
    return E_UNEXPECTED;

  // The lateral meshes hold whole node layers of the source boundary: without a boundary there is
  // nothing to count them by.
  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  if (B < 1)
    return VYR_FAIL("the source mesh has no boundary node to count the lateral node layers by");
  const int nbLateral = lateral.Size();
  if (nbLateral % B != 0)
    return VYR_FAIL("the lateral meshes do not hold whole node layers of the source boundary");
  // K counts node layers, one more than sweep layers: 40 lateral nodes over 8 boundary nodes give
  // K = 5 and 4 sweep layers. A layer count that is already set is checked against K, not
  // replaced.
  const int K = nbLateral / B;
  if (_NbLayers < 1)
    _NbLayers = K - 1;
  else if (K != _NbLayers + 1)
    return VYR_FAIL("the lateral meshes do not hold one node layer a sweep layer");

  VYR_TRY(AllocateLayers());
  try
  {
    _Displacements.assign(3 * static_cast<std::size_t>(N), 0.0F);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // The cap keeps the 64-bit node count within int before it is narrowed.
  const int capacity = static_cast<int>(std::min<std::int64_t>(_NbAllNodes, std::numeric_limits<int>::max() / 2));
  _LateralNodes.reset(new (std::nothrow) VyrQelHashPTab(capacity, 0));
  if (!_LateralNodes)
    return E_OUTOFMEMORY;

  // Layer 0 is the boundary ring in source order, which fixes the column numbers for all the
  // layers above.
  for (int i = 0; i < B; ++i)
    if (_LateralNodes->Insert(_SourceNodes->Get(i)) < 0)
      return studio->OutOfMemory();
  for (int i = 0; i < N; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(_SourceNodes->Get(i));
    if (!node)
      return E_UNEXPECTED;
    // Layer 0 takes all N source nodes, the inner rings included, while the columns hold boundary
    // nodes only.
    _LayerNodes[static_cast<std::size_t>(i)] = node;
    node->GetCenter(PositionOf(0, i));
  }
  for (int k = 1; k < K; ++k)
  {
    for (int i = 0; i < B; ++i)
    {
      // With B = 8, k = 2 and i = 3 this reads entry 11, and its successor is appended as entry
      // 19, the same column one layer up.
      auto* node = static_cast<VyrQelStNode*>(_LateralNodes->Get((k - 1) * B + i));
      if (!node)
        return VYR_FAIL("a lateral node of the previous layer is missing");
      VyrQelStListOfObjects linked;
      (void)node->GetLinkedNodes(linked);
      for (int j = 0; j < linked.GetNumberOf(); ++j)
      {
        VyrQelStObject* next = linked[j];
        // The layers below and the node's own layer are already in the table, so a lateral
        // neighbour not yet in it lies in the next layer. The test against the lateral set keeps
        // the walk from turning into the source's inner nodes.
        if (next && !_LateralNodes->IsIn(next) && lateral.IsIn(next))
        {
          if (_LateralNodes->Insert(next) < 0)
            return studio->OutOfMemory();
          break;
        }
      }
    }
    // A column without a successor appends nothing and would shift the columns after it, so the
    // size is checked before the next layer is read by index.
    if (_LateralNodes->Size() != (k + 1) * B)
      return VYR_FAIL("a lateral node column does not go on in the next node layer");
  }
  return S_OK;
}

// Fills _TargetNodes so that equal indices in it and in _SourceNodes name counterparts. The match
// uses mesh connectivity alone, no coordinates, and needs the lateral columns built first. S_FALSE
// means that a target is not meshed, so there is nothing to match.
HRESULT VyrEQelGenSweepStSpec::LoadTargetMesh()
{
  // Cleared first, so that every early return reports no given target mesh.
  _TargetGiven = 0;
  VyrIQelStudio* studio = GetStudio();
  if (_SourcePartitions.GetNumberOf() < 1 || _TargetList.GetNumberOf() < 1 || !studio || !_LateralNodes)
    return E_UNEXPECTED;
  if (!_SourceNodes || _SourceNodes->Size() < 1)
    return VYR_FAIL("the source layer has no nodes");
  for (VyrIQelStPartition* target : _TargetList)
  {
    if (!target || target->GetDimension() != 2)
      return VYR_FAIL("a target partition is not a face");
    if (target->GetMeshState() != VyrQelStMeshMeshed)
      return S_FALSE;
    bool reversed = false;
    VYR_TRY(IsReversedIn(_VolumePartition, target, reversed));
    VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(target, reversed ? 1 : 0));
  }

  const int B = _NbBoundaryNodes;
  const int N = _NbNodes;
  const int L = _NbLayers;
  if (_TargetNodes)
    _TargetNodes->Reset();
  else
  {
    _TargetNodes.reset(new (std::nothrow) VyrQelHashPTab(N, 0));
    if (!_TargetNodes)
      return E_OUTOFMEMORY;
  }
  VyrQelHashPTab targetTable;
  for (VyrIQelStPartition* target : _TargetList)
  {
    VyrQelStListOfObjects nodes;
    VYR_TRY(target->GetComposition(VyrQelStTypeNode, nodes));
    VyrQelStListOfObjects faces;
    VYR_TRY(target->GetComposition(VyrQelStTypeFace, faces));
    for (int f = 0; f < faces.GetNumberOf(); ++f)
    {
      VyrQelStListOfObjects corners;
      if (faces[f] && SUCCEEDED(faces[f]->GetComposition(corners)))
        for (int n = 0; n < corners.GetNumberOf(); ++n)
          if (targetTable.Insert(corners[n]) < 0)
            return E_OUTOFMEMORY;
    }
  }

  // The target boundary is the top layer of the lateral columns, in column order.
  for (int i = 0; i < B; ++i)
  {
    // With 4 layers and 8 boundary nodes these are entries 32 to 39, the last 8 of 40.
    VyrQelStObject* node = static_cast<VyrQelStObject*>(_LateralNodes->Get(L * B + i));
    if (!node)
      return E_UNEXPECTED;
    if (_TargetNodes->Insert(node) < 0)
      return studio->OutOfMemory();
  }

  // Ring by ring, each source node is matched with the target node that keeps its neighbourhood.
  for (int r = 1; r < _NbRings; ++r)
    for (int j = _RingStarts[r]; j < _RingStarts[r + 1]; ++j)
    {
      auto* source = static_cast<VyrQelStNode*>(_SourceNodes->Get(j));
      if (!source)
        return E_UNEXPECTED;
      VyrQelStListOfObjects sourceNeighbours;
      VYR_TRY(source->GetLinkedNodesByFaces(sourceNeighbours, _SourcePartitions));
      std::vector<VyrQelStNode*> matched;
      std::vector<int> matchedIndices;
      for (int m = 0; m < sourceNeighbours.GetNumberOf(); ++m)
      {
        const int index = _SourceNodes->Find(sourceNeighbours[m]);
        // Only neighbours from earlier rings count, as their counterparts are settled; with starts
        // 0, 8, 12, 13, a node of ring 1 looks at indices 0 to 7.
        if (index >= 0 && index < _RingStarts[r])
        {
          matched.push_back(static_cast<VyrQelStNode*>(_TargetNodes->Get(index)));
          matchedIndices.push_back(index);
        }
      }
      // The candidates are drawn from around the first counterpart, so a node without a neighbour
      // in an earlier ring cannot be matched.
      if (matched.empty() || !matched[0])
        return E_UNEXPECTED;
      VyrQelStListOfObjects candidates;
      VYR_TRY(matched[0]->GetLinkedNodesByFaces(candidates, _TargetList));
      VyrQelStNode* chosen = nullptr;
      for (int c = 0; c < candidates.GetNumberOf() && !chosen; ++c)
      {
        auto* candidate = static_cast<VyrQelStNode*>(candidates[c]);
        // A target node already taken is skipped: the match stays one to one, and the insertion
        // below lands at index j.
        if (!candidate || !targetTable.IsIn(candidate) || _TargetNodes->IsIn(candidate))
          continue;
        bool fits = true;
        for (std::size_t t = 0; t < matched.size() && fits; ++t)
        {
          VyrQelStListOfObjects common;
          // First test: the candidate shares a mesh face with the counterpart of every earlier
          // source neighbour.
          fits = matched[t] && SUCCEEDED(candidate->GetCommonFaces(matched[t], common, _TargetList)) &&
                 common.GetNumberOf() > 0;
        }
        VyrQelStListOfObjects around;
        if (fits && FAILED(candidate->GetLinkedNodesByFaces(around, _TargetList)))
          fits = false;
        for (int m = 0; m < around.GetNumberOf() && fits; ++m)
        {
          const int index = _TargetNodes->Find(around[m]);
          if (index < 0 || index >= _RingStarts[r])
            continue;  // matched in this ring, or not matched: not tested
          // Second test, the converse: the candidate may have no earlier-ring neighbour that the
          // source node lacks.
          if (std::find(matched.begin(), matched.end(), around[m]) == matched.end())
          {
            fits = false;
            break;
          }
          // Third test: the pair must be joined by an edge on both sides or on neither. Opposite
          // corners of a quadrangle share a face but no edge, so the face test alone would not
          // tell them from adjacent ones.
          VyrQelStObject* targetPair[2] = {candidate, around[m]};
          VyrQelStObject* sourcePair[2] = {source, static_cast<VyrQelStObject*>(_SourceNodes->Get(index))};
          const bool targetJoined = VyrQelStEdge::Find(2, targetPair, nullptr) != nullptr;
          const bool sourceJoined = VyrQelStEdge::Find(2, sourcePair, nullptr) != nullptr;
          fits = targetJoined == sourceJoined;
        }
        // The first candidate that fits ends the search, and later nodes do not reopen the choice.
        if (fits)
          chosen = candidate;
      }
      if (!chosen)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrEQelGenSweepStSpec::LoadTargetMesh Incompatible Node Target:%d Source:%d\n",
            static_cast<int>(matched[0]->GetExternalTag()), static_cast<int>(source->GetExternalTag()));
        // The partly filled table is dropped, so no incomplete match outlives the failure.
        _TargetNodes.reset();
        return VYR_FAIL("the existing target mesh does not match the source mesh");
      }
      if (_TargetNodes->Insert(chosen) < 0)
        return studio->OutOfMemory();
    }
  VyrQelTraceServices::_Print->TraPrint("VyrEQelGenSweepStSpec::LoadTargetMesh Compatible Target:%d Source:%d \n",
                                        _TargetNodes->Size(), N);
  // Set only once every ring has found its counterparts.
  _TargetGiven = 1;
  return S_OK;
}

// Returns S_OK in every case; _Revolution alone tells whether the attributes were complete. It has
// to follow the settling of the layer count.
HRESULT VyrEQelGenSweepStSpec::ReadRevolutionAttributes()
{
  _Revolution = 0;
  int revolved = 0;
  if (FAILED(GetLocalSpecification("RevolvedGuides", 1, &revolved)) || revolved != 1)
    return S_OK;
  // A read that fails midway may leave some of these members already written, so they count only
  // when _Revolution is 1.
  if (FAILED(GetLocalSpecification("AxisOfRevolution", 3, _AxisDirection)) ||
      FAILED(GetLocalSpecification("CenterOfRevolution", 3, _AxisOrigin)) ||
      FAILED(GetLocalSpecification("AngleOfRevolution", 1, &_AngleOfRevolution)))
    return S_OK;
  int nbAngles = 0;
  // One angle is expected for each node layer, both ends included: 4 sweep layers need 5 angles.
  if (FAILED(GetLocalSpecification("NumRevolvedLayers", 1, &nbAngles)) || nbAngles != _NbLayers + 1)
    return S_OK;
  try
  {
    // The vector gets its full size here because the read below writes straight into its storage.
    _LayerAngles.assign(static_cast<std::size_t>(nbAngles), 0.0);
  }
  catch (const std::bad_alloc&)
  {
    _LayerAngles = {};
    return S_OK;
  }
  if (SUCCEEDED(GetLocalSpecification("LayerRevolutionAngles", nbAngles, _LayerAngles.data())))
    _Revolution = 1;
  return S_OK;
}
