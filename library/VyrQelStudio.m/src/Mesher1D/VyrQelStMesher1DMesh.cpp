// One-call meshing of an edge partition: its vertices, the distribution and the studio objects, with
// the nodes already placed on the partition kept where they are and joined.
#include "VyrQelStMesher1D.h"

#include "VyrFatalError.h"
#include "VyrIQelStPartition.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <functional>
#include <vector>

namespace
{
// How the chain closes: 0 between two vertices, 1 on one vertex, 2 without vertex.
enum Closure : int { Open = 0, OnOneVertex = 1, NoVertex = 2 };

enum class Run { Single, Segmented };

using Computation = std::function<HRESULT(VyrQelStMesher1D&)>;

// The nodes between which the chain runs. Both entries are the same node on a closed edge, and
// they may be null when there is no vertex.
struct Ends
{
  VyrQelStNode* Nodes[2] = {nullptr, nullptr};
  int Closure = Open;
};

VyrQelStNode* FirstNode(const VyrIQelStPartition* partition)
{
  return partition ? static_cast<VyrQelStNode*>(partition->GetFirst(0)) : nullptr;
}

// Meshes the vertex partitions and finds the two end nodes of the chain.
HRESULT MeshEnds(VyrIQelStPartition* partition, Ends& ends)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  // Two fathers that are the same partition mean a loop through one vertex. Any number other than
  // two is treated as a loop without vertex.
  if (n == 2)
  {
    if (!fathers || !fathers[0] || !fathers[1])
      return E_FAIL;
    ends.Closure = fathers[0] == fathers[1] ? OnOneVertex : Open;
  }
  else
    ends.Closure = NoVertex;
  // The vertices are meshed before FirstNode looks for their nodes below.
  for (unsigned int k = 0; k < n; ++k)
    VYR_TRY(VyrQelStServices::Mesh0D(fathers[k]));
  if (n == 2)
  {
    ends.Nodes[0] = FirstNode(fathers[0]);
    ends.Nodes[1] = FirstNode(fathers[1]);
  }
  else
    ends.Nodes[0] = ends.Nodes[1] = FirstNode(partition);
  return S_OK;
}

// Runs the mesher in its required order: limits, computation, then creation of the mesh. Unless
// both nodes exist, no limits are set here.
HRESULT RunOnce(VyrQelStMesher1D& mesher, VyrQelStNode* from, VyrQelStNode* to, const Computation& compute,
                int exportable)
{
  if (from && to)
  {
    VyrQelStNode* limits[2] = {from, to};
    VYR_TRY(mesher.SetLimits(limits));
  }
  VYR_TRY(compute(mesher));
  return mesher.Execute(exportable);
}

// Meshes every gap between consecutive nodes of the chain that no edge of the partition closes yet.
HRESULT RunSegmented(VyrQelStMesher1D& mesher, VyrIQelStPartition* partition, const Ends& ends,
                     const Computation& compute, int exportable)
{
  // The chain is the start node, the partition's own nodes in the order GetComposition lists them,
  // and the end node. Without vertex the first own node is repeated to close the loop: nodes p and
  // q give p, q, p and so two gaps.
  VyrQelStListOfObjects own;
  VYR_TRY(partition->GetComposition(VyrQelStTypeNode, own));
  std::vector<VyrQelStNode*> chain;
  if (ends.Closure != NoVertex)
    chain.push_back(ends.Nodes[0]);
  for (int i = 0; i < own.GetNumberOf(); ++i)
    chain.push_back(static_cast<VyrQelStNode*>(own[i]));
  if (ends.Closure != NoVertex)
    chain.push_back(ends.Nodes[1]);
  else if (!chain.empty())
    chain.push_back(chain.front());

  // Writing i + 1 < size keeps an empty chain from wrapping the unsigned size below zero.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
  {
    // Each gap starts the mesher over from its two nodes.
    if (!chain[i] || !chain[i + 1])
      return E_FAIL;
    VyrQelStObject* pair[2] = {chain[i], chain[i + 1]};
    VyrQelStEdge* existing = VyrQelStEdge::Find(2, pair, partition);
    // On a closed edge the same two nodes can be joined once in each direction, p to q and q to p.
    // The start node tells which of the two gaps the found edge fills.
    if (existing && existing->GetPartition() == partition &&
        (ends.Closure == Open || existing->GetStartNode() == chain[i]))
      continue;
    VYR_TRY(RunOnce(mesher, chain[i], chain[i + 1], compute, exportable));
  }
  return S_OK;
}

// Returns S_FALSE and changes nothing when the partition is already meshed. compute may run
// several times, once for each open gap, so it must not depend on an earlier run.
HRESULT MeshPartition(VyrIQelStPartition* partition, const Computation& compute, int exportable, bool progressive)
{
  if (partition->GetDimension() != 1)
    return E_UNEXPECTED;
  if (partition->GetMeshState() == VyrQelStMeshMeshed)
    return S_FALSE;
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(partition));
  // A progression spans the whole edge, so what the partition holds is cleared before the ends are
  // looked up.
  if (progressive)
    partition->Empty(0);
  Ends ends;
  VYR_TRY(MeshEnds(partition, ends));

  // A loop without vertex that holds one node has that node as both ends, so a single run closes
  // it.
  const bool single = progressive || partition->IsEmpty() ||
                      (ends.Closure == NoVertex && partition->GetNumberOf(VyrQelStTypeNode) == 1);
  if (single)
    VYR_TRY(RunOnce(mesher, ends.Nodes[0], ends.Nodes[1], compute, exportable));
  else
    VYR_TRY(RunSegmented(mesher, partition, ends, compute, exportable));

  // Runs that succeed do not prove that the edge is complete, so the partition's own state
  // decides.
  const VyrQelStMeshState state = partition->GetMeshState();
  if (state < VyrQelStMeshMeshed)
  {
    if (VyrTrace* print = VyrQelTraceServices::_Print)
    {
      if (progressive)
        print->TraPrint("VyrQelStMesher1D::Mesh Progres Fail Part:%d MestState:%d\n", partition->GetTag(), state);
      else
        print->TraPrint("VyrQelStMesher1D::Mesh Fail Part:%d MestState:%d\n", partition->GetTag(), state);
    }
    return VYR_FAIL("the partition is not meshed after its computation");
  }
  return S_OK;
}
}  // namespace

// The distribution is captured by value, so every run computes from the same settings.
HRESULT VyrQelStMesher1D::Mesh(VyrIQelStPartition* partition, VyrQelStIsoDistribution distribution, int exportable)
{
  if (!partition)
    VyrFatalErrorSimple("Partition", __FILE__, __LINE__);
  return MeshPartition(
      partition, [distribution](VyrQelStMesher1D& mesher) { return mesher.Compute(distribution); }, exportable,
      false);
}

// The trailing true selects the progressive path: the partition is emptied and meshed in one run.
HRESULT VyrQelStMesher1D::Mesh(VyrIQelStPartition* partition, ProgressSpec progression)
{
  if (!partition)
    VyrFatalErrorSimple("Partition", __FILE__, __LINE__);
  return MeshPartition(
      partition, [progression](VyrQelStMesher1D& mesher) { return mesher.Compute(progression, 0); }, 0, true);
}

// A null partition returns an error here, whereas the other two overloads call
// VyrFatalErrorSimple.
HRESULT VyrQelStMesher1D::Mesh(VyrIQelStPartition* partition, SagSpec spec)
{
  if (!partition)
    return E_UNEXPECTED;
  return MeshPartition(partition, [spec](VyrQelStMesher1D& mesher) { return mesher.Compute(spec); }, 0, false);
}
