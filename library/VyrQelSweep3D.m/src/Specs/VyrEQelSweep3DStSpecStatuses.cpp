// The sweep 3D spec's partition statuses: which existing meshes of the swept volume can be kept,
// the source rings the layers are built from, and the capture report of the kept and replaced faces.
#include "VyrEQelSweep3DStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace
{
const char kSpecFile[] = "VyrQelAlgorithmsServant/VyrQelSweep3D.m/src/VyrEQelSweep3DStSpec";
// A layered lateral face shows at most four runs of equal role along its boundary.
constexpr int kMaxRuns = 4;

// Moves a raw start array into the base's ring starts (`count` + 1 entries).
void TakeStarts(int* starts, int count, std::vector<int>& into)
{
  // Ownership is taken before the copy, so the raw array is freed even if the assignment throws. A
  // null array leaves the ring starts empty, which the caller detects by size.
  const std::unique_ptr<int[]> owned(starts);
  into.assign(starts, starts + (starts ? count + 1 : 0));
}
}  // namespace

// Numbers the nodes of the source mesh ring by ring and derives the node counts from that
// numbering. One face that touches laterals at every edge goes through its own partition; any
// other source is handled as a flat list of mesh faces. S_FALSE means that a source has no mesh
// yet.
HRESULT VyrEQelSweep3DStSpec::ComputeSourceLayerNodes()
{
  const int nbSources = _SourcePartitions.GetNumberOf();
  if (nbSources < 1)
    return E_UNEXPECTED;
  VyrIQelStPartition* first = _SourcePartitions[0];
  if (nbSources == 1 && (!first || first->GetDimension() != 2))
    return VYR_FAIL("the one source partition is not a face");
  // The first partition is used only when it is the sole source, and by then the check above has
  // shown that it is a non-null face.
  const bool singleFace = nbSources == 1 && TouchesLateralsAtEveryEdge(first);
  VyrQelHashPTab* table = nullptr;
  int* starts = nullptr;
  int nbRings = 0;
  if (singleFace)
  {
    auto* face = dynamic_cast<VyrQelExtIStPartition2D*>(first);
    if (!face)
      return VYR_FAIL("the source face is not a 2D partition");
    if (first->GetMeshState() < VyrQelStMeshMeshed)
      return S_FALSE;
    VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(first));
    const HRESULT computed = face->ComputeLayerNodes(table, starts, nbRings, 0);
    // The table and the starts are handed to their owners before the result is tested, so a failed
    // computation does not leak what it had already allocated.
    _SourceNodes.reset(table);
    TakeStarts(starts, nbRings, _RingStarts);
    VYR_TRY(computed);
  }
  else
  {
    VyrQelStListOfObjects faces;
    for (VyrIQelStPartition* source : _SourcePartitions)
    {
      // Every source must be meshed, because rings built from only some of the faces would give
      // wrong counts for the whole sweep.
      if (!source || source->GetMeshState() < VyrQelStMeshMeshed)
        return S_FALSE;
      VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(source));
      VYR_TRY(source->GetComposition(VyrQelStTypeFace, faces));
    }
    const HRESULT computed = VyrQelStComputeLayerNodes(GetStudio(), faces, table, nbRings, starts);
    _SourceNodes.reset(table);
    TakeStarts(starts, nbRings, _RingStarts);
    VYR_TRY(computed);
  }
  _NbRings = nbRings;
  // One entry more than the number of rings is required: the last one closes the last ring and is
  // read below as the node total.
  if (_NbRings < 1 || static_cast<int>(_RingStarts.size()) < _NbRings + 1)
    return VYR_FAIL("the source layer has no rings");
  // Ring 0 is the boundary, so the start of ring 1 is the number of boundary nodes. With starts 0,
  // 8, 12, 13 there are 3 rings, 8 boundary nodes and 13 nodes in all.
  _NbBoundaryNodes = _RingStarts[1];
  _NbNodes = _RingStarts[static_cast<std::size_t>(_NbRings)];
  // A sweep of n layers has n + 1 levels of nodes: 4 layers over 13 nodes give 65. The cast comes
  // first so that the product is formed in 64 bits and cannot overflow an int.
  _NbAllNodes = (static_cast<std::int64_t>(_NbLayers) + 1) * _NbNodes;
  return AllocateLayers();
}

// Gives each partition of the sweep a status from its role and its mesh state. The array is filled
// in the order of GetPartitions, and the other methods index it in that same order.
HRESULT VyrEQelSweep3DStSpec::ComputePartitionStatuses()
{
  (void)ResetComputation();
  VyrQelStListOfPartitions partitions;
  VYR_TRY(GetPartitions(partitions));
  const int count = partitions.GetNumberOf();
  // At least one entry is allocated, so the pointer is non-null even for an empty list. It must be
  // set before the loop: lateral faces call GetPartitionStatus, which would start this computation
  // again on a null array.
  _Statuses.reset(new (std::nothrow) int[static_cast<std::size_t>(std::max(count, 1))]());
  if (!_Statuses)
    return E_OUTOFMEMORY;
  VYR_TRY(ComputeSourceLayerNodes());

  for (int p = 0; p < count; ++p)
  {
    VyrIQelStPartition* partition = partitions[p];
    int& status = _Statuses[static_cast<std::size_t>(p)];
    status = VyrQelSweepStatusNone;
    const int role = GetSweepRole(partition);
    if (role == VyrQelSweepRoleNone)
      continue;
    const int state = partition->GetMeshState();
    // In this range the mesh state itself is stored as the status, so the two sets of values have
    // to stay aligned.
    if (state >= VyrQelStMeshEmpty && state <= VyrQelStMeshInvalid)
    {
      status = state;
      continue;
    }
    if (state != VyrQelStMeshMeshed)
      continue;
    const int dimension = partition->GetDimension();
    switch (role)
    {
    case VyrQelSweepRoleSource:
      status = VyrQelSweepStatusReusable;
      break;
    case VyrQelSweepRoleTarget:
      if (dimension == 0)
        status = VyrQelSweepStatusReusable;
      else if (dimension == 1)
      {
        // Sons are the partitions of higher dimension and fathers those that bound a partition.
        // The sons of a target edge are thus the faces it borders, and the lateral one is the one
        // that is not the target.
        unsigned int nbSons = 0;
        VyrIQelStPartition** sons = partition->GetSons(nbSons);
        VyrIQelStPartition* lateral = nbSons > 0 ? sons[0] : nullptr;
        if (lateral == _TargetPartition)
          lateral = nbSons > 1 ? sons[1] : nullptr;
        if (!lateral || lateral->GetDimension() != 2)
          return VyrQelTraceServices::QelLogError(kSpecFile, 575, "Invalid Sweep Topology", E_UNEXPECTED);
        // The lateral face links this target edge to its source edges. Source edges with 6 and 4
        // mesh edges, for example, need a target edge with 10, or the layers could not connect
        // node to node.
        int sourceEdges = 0;
        unsigned int nbFathers = 0;
        VyrIQelStPartition** fathers = lateral->GetFathers(nbFathers);
        for (unsigned int i = 0; i < nbFathers; ++i)
          if (GetSweepRole(fathers[i]) == VyrQelSweepRoleSource)
            sourceEdges += fathers[i]->GetNumberOf(1);
        status = sourceEdges == partition->GetNumberOf(1) ? VyrQelSweepStatusReusable : VyrQelSweepStatusNotReusable;
      }
      else
      {
        status = VyrQelSweepStatusNotReusable;
        VYR_TRY(LoadTargetMesh());
        if (!_TargetGiven)
        {
          const int failed = 1;
          (void)SetLocalSpecification("TargetCaptureFailed", 1, &failed);
        }
        // LoadTargetMesh can stop with a partly filled table or with none, so the mesh is kept
        // only when every source node has its partner.
        if (_TargetNodes && _TargetNodes->Size() == _NbNodes)
          status = VyrQelSweepStatusReusable;
      }
      break;
    case VyrQelSweepRoleLateral:
      if (dimension == 1)
      {
        if (_NbLayersSpec < 0)
          return E_UNEXPECTED;
        // A lateral line carries one mesh edge per layer: with 5 layers specified, a line with 4
        // or 6 edges is replaced.
        status = partition->GetNumberOf(1) == _NbLayersSpec ? VyrQelSweepStatusReusable
                                                            : VyrQelSweepStatusNotReusable;
      }
      else
      {
        // Replacement is the starting answer, and each early break below leaves it in place.
        status = VyrQelSweepStatusNotReusable;
        VyrQelStListOfPartitions fathers;
        VYR_TRY(partition->GetFathers(fathers));
        int lowest = VyrQelSweepStatusReusable;
        for (VyrIQelStPartition* father : fathers)
        {
          int fatherStatus = 0;
          // The statuses of the fathers come from the array being filled, so the edges have to
          // precede their faces in the partition list. A father not visited yet still reads as the
          // initial zero.
          VYR_TRY(GetPartitionStatus(father, fatherStatus));
          lowest = std::min(lowest, fatherStatus);
        }
        if (lowest != VyrQelSweepStatusReusable)
          break;
        const int nbFathers = fathers.GetNumberOf();
        std::vector<int> roles(static_cast<std::size_t>(nbFathers));
        for (int i = 0; i < nbFathers; ++i)
          roles[static_cast<std::size_t>(i)] = GetSweepRole(fathers[i]);
        // Start the boundary where the role changes: the trailing run sharing the first father's
        // role goes to the front.
        int trailing = 0;
        // Example: roles source, lateral, target, lateral, source have one trailing match, and
        // moving it to the front gives source, source, lateral, target, lateral. That makes four
        // runs, where the unrotated list would show five.
        while (trailing < nbFathers && roles[static_cast<std::size_t>(nbFathers - 1 - trailing)] == roles[0])
          ++trailing;
        VyrQelStListOfPartitions rotated(std::max(nbFathers, 1));
        std::vector<int> rotatedRoles;
        // When all fathers share one role there is no change to start from, so the order is kept
        // as it is.
        if (trailing < nbFathers)
          for (int i = 0; i < nbFathers; ++i)
          {
            // Adding nbFathers keeps the left operand of the remainder from going negative: with 5
            // fathers and 1 trailing, position 0 reads father 4 and position 1 reads father 0.
            const int from = (i - trailing + nbFathers) % nbFathers;
            (void)rotated.Add(fathers[from]);
            rotatedRoles.push_back(roles[static_cast<std::size_t>(from)]);
          }
        else
        {
          (void)rotated.Add(fathers);
          rotatedRoles = roles;
        }
        int sourceEdges = 0;
        // The extra entry holds the end of the last run, so run k spans runStarts[k] up to
        // runStarts[k + 1] even when all four runs are used.
        int runStarts[kMaxRuns + 1] = {0, 0, 0, 0, 0};
        int nbRuns = 0;
        bool tooManyRuns = false;
        for (int i = 0; i < nbFathers && !tooManyRuns; ++i)
        {
          if (rotatedRoles[static_cast<std::size_t>(i)] == VyrQelSweepRoleSource)
            sourceEdges += rotated[i]->GetNumberOf(1);
          if (i == 0 || rotatedRoles[static_cast<std::size_t>(i)] != rotatedRoles[static_cast<std::size_t>(i - 1)])
          {
            if (nbRuns == kMaxRuns)
              tooManyRuns = true;  // outside the layered pattern: the mesh is replaced
            else
              runStarts[nbRuns++] = i;
          }
        }
        if (tooManyRuns)
          break;
        runStarts[nbRuns] = nbFathers;
        // A layered face has one mesh face per source edge and layer: 6 source edges and 5 layers
        // make 30. The right count does not prove a regular grid, hence the mapped mesh test that
        // follows.
        if (partition->GetNumberOf(2) == sourceEdges * _NbLayersSpec)
        {
          int nbAlong = 0;
          int nbAcross = 0;
          if (VyrQelExtIStPartition2D::IsMappedMesh(partition, rotated, nbRuns, runStarts, nbAlong, nbAcross))
            status = VyrQelSweepStatusReusable;
        }
        else
        {
          const int failed = 1;
          (void)SetLocalSpecification("LateralCaptureFailed", 1, &failed);
        }
      }
      break;
    default:
      // Any other role that carries a mesh has no reuse rule here, so its mesh is replaced.
      status = VyrQelSweepStatusNotReusable;
      break;
    }
  }
  return S_OK;
}

// Looks a partition up by tag and computes the statuses on first use. A partition outside the
// sweep gives E_UNEXPECTED, with the status left at none.
HRESULT VyrEQelSweep3DStSpec::GetPartitionStatus(VyrIQelStPartition* partition, int& status)
{
  status = VyrQelSweepStatusNone;
  if (!partition)
    return E_INVALIDARG;
  if (!_Statuses)
    VYR_TRY(ComputePartitionStatuses());
  const unsigned int* tags = GetPartitionTags();
  const unsigned int count = GetNumberOfPartitions();
  const unsigned int tag = partition->GetTag();
  for (unsigned int i = 0; tags && i < count; ++i)
    if (tags[i] == tag)
    {
      // The tags must be in the same order as the list from GetPartitions, since the position of
      // the tag is used directly as the index of the status.
      status = _Statuses[i];
      return S_OK;
    }
  return E_UNEXPECTED;
}

// Reports every partition with a code: 0 for kept, 1 for replaced, 2 for other, 3 for volumes and
// null entries. It also counts the mesh faces in each group. On success the caller owns the table
// and the codes; both are null when the list is empty.
HRESULT VyrEQelSweep3DStSpec::GetMeshCaptureStatus(VyrQelHashPTab*& partitions, VyrQelStListOfPartitions& list,
                                                   unsigned int*& codes, int& keptFaces, int& replacedFaces,
                                                   int& otherFaces)
{
  partitions = nullptr;
  codes = nullptr;
  keptFaces = 0;
  replacedFaces = 0;
  otherFaces = 0;
  list.Reset();
  if (_SourcePartitions.GetNumberOf() < 1)
    return VYR_FAIL("the sweep has no source partitions");
  VYR_TRY(GetPartitions(list));
  const int count = list.GetNumberOf();
  if (count < 1)
    return S_OK;
  if (!_Statuses)
    VYR_TRY(ComputePartitionStatuses());
  // Both arrays stay in local owners until the end, so an early return frees them and the outputs
  // remain null.
  std::unique_ptr<VyrQelHashPTab> table(new (std::nothrow) VyrQelHashPTab(count, 0));
  std::unique_ptr<unsigned int[]> owned(new (std::nothrow) unsigned int[static_cast<std::size_t>(count)]);
  if (!table || !owned)
    return E_OUTOFMEMORY;
  for (int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* partition = list[i];
    (void)table->Insert(partition);
    // 3 means not coded yet. It is above every real code, so it never wins when the lowest code is
    // taken.
    owned[static_cast<std::size_t>(i)] = 3;
    if (!partition || partition->GetDimension() != 2)
      continue;
    const int status = _Statuses[static_cast<std::size_t>(i)];
    const int faces = partition->GetNumberOf(2);
    if (status == VyrQelSweepStatusReusable)
      keptFaces += faces;
    else if (status == VyrQelSweepStatusNotReusable)
      replacedFaces += faces;
    else if (status == VyrQelSweepStatusMeshedInPart || status == VyrQelSweepStatusDefects)
      otherFaces += faces;
  }
  // The walk runs backwards so that faces, which come after their edges in the list, are coded
  // before the edges and vertices that take their code from them.
  for (int i = count - 1; i >= 0; --i)
  {
    VyrIQelStPartition* partition = list[i];
    if (!partition || partition->GetDimension() >= 3)
      continue;
    unsigned int lowest = 3;
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = partition->GetSons(nbSons);
    for (unsigned int j = 0; j < nbSons; ++j)
    {
      const int at = table->Find(sons[j]);
      // The position in the table serves as the index into the codes, which relies on partitions
      // having been inserted in list order. Sons outside the sweep are not found and are ignored.
      if (at >= 0 && at < count && owned[static_cast<std::size_t>(at)] < lowest)
        lowest = owned[static_cast<std::size_t>(at)];
    }
    // With no coded son the partition's own status decides. This is the case of a face, whose
    // volume stays at 3. An edge between a kept face (0) and a replaced one (1) gets 0.
    if (lowest >= 3)
    {
      const int status = _Statuses[static_cast<std::size_t>(i)];
      lowest = status == VyrQelSweepStatusReusable ? 0u : status == VyrQelSweepStatusNotReusable ? 1u : 2u;
    }
    owned[static_cast<std::size_t>(i)] = lowest;
  }
  partitions = table.release();
  codes = owned.release();
  return S_OK;
}
