// The cut of a row of faces along the path: every path edge gets a middle node, then the new
// triangles are turned (triangle rows) or merged back into quadrangles (other rows).
#include "VyrQelStSplitFaces.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrResult.h"
#include "VyrTyped.h"

namespace
{
// Mode handed to UpdateMesh for the nodes that Recombine and CloseLoop insert inside a face.
constexpr VyrQelStMoveNode::Mode kLocalRepair{5, 0, 1, 0, 0};

VyrQelStEdge* Joining(VyrQelStObject* first, VyrQelStObject* second)
{
  if (!first || !second)
    return nullptr;
  VyrQelStObject* ends[2] = {first, second};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

// `from` without the objects of `without`.
void RemoveAll(VyrQelStListOfObjects& from, const VyrQelStListOfObjects& without)
{
  // Remove is repeated until it stops returning S_OK, so an object listed twice loses both
  // entries. The two lists must be distinct, because `from` shrinks while `without` is walked.
  for (VyrQelStObject* object : without)
    while (from.Remove(object) == S_OK)
    {
    }
}

bool IsTriangleOnly(VyrIQelStPartition* partition) { return partition && partition->IsSimplexOnly(); }

// Gives null for an empty slot or an object that is not of dimension 1. The index is not checked
// here, so callers keep it below the size of the path.
VyrQelStEdge* EdgeAt(VyrQelStListOfObjects& path, int i)
{
  VyrQelStObject* object = path[i];
  return object && object->GetDimension() == 1 ? static_cast<VyrQelStEdge*>(object) : nullptr;
}
}  // namespace

// The path must hold an entry, since Execute3 and Execute4 both read entry 0 at once.
// SplitSurfaceLayersInternal calls those two directly and makes its own checks first.
HRESULT VyrQelStSplitFaces::Execute()
{
  if (_Path->GetNumberOf() == 0 || !_Studio)
    return E_INVALIDARG;
  return _Studio->IsSimplexOnly() ? Execute3() : Execute4();
}

// `swap` is only passed on to the record of the new node: it is 1 when Execute3 splits an edge
// whose swap has failed, otherwise 0. After a failure `newNode` is null.
HRESULT VyrQelStSplitFaces::SplitEdge(VyrQelStEdge* edge, VyrQelStNode*& newNode, int swap)
{
  newNode = nullptr;
  if (!edge || !_Studio)
    return E_INVALIDARG;
  // The end nodes are read before the split, because the edge is not relied on once Execute has
  // changed the mesh.
  VyrQelStNode* first = edge->GetStartNode();
  VyrQelStNode* second = edge->GetEndNode();
  VyrQelStSplitEdge split(_Studio, _Mode);
  split.SplitMode = VyrQelStSplitEdge::TriangleSplit;
  split.SetObject(edge, nullptr);
  if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid || FAILED(split.Execute()))
    return VYR_FAIL("the edge split is not valid or does not execute");
  newNode = split.GetInfos()._NewNode;
  // A path edge whose nodes are not on the two sides leaves no record.
  if (first && second && newNode &&
      ((_SideANodes->IsIn(first) && _SideBNodes->IsIn(second)) ||
       (_SideANodes->IsIn(second) && _SideBNodes->IsIn(first))))
    ClassifyNodesOfSplit(first, second, newNode, swap);
  return S_OK;
}

HRESULT VyrQelStSplitFaces::SwapEdge(VyrQelStEdge* edge)
{
  if (!edge || !_Studio)
    return E_INVALIDARG;
  VyrQelStSwap swap(_Studio, _Mode);
  swap.SetObject(edge);
  if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid)
    return VYR_FAIL("the edge to swap is topologically invalid");
  int done = 0;
  if (FAILED(swap.Execute(done, nullptr)) || done <= 0)
    return VYR_FAIL("the swap of the edge failed");
  return S_OK;
}

// The edge is looked up from its nodes, so callers can name an edge that a split has just created
// without holding a pointer to it.
HRESULT VyrQelStSplitFaces::RemoveEdge(VyrQelStNode* first, VyrQelStNode* second)
{
  if (!first || !second || !_Studio)
    return E_INVALIDARG;
  VyrQelStEdge* edge = Joining(first, second);
  if (!edge)
    return VYR_FAIL("no edge joins the two nodes");
  VyrQelStMerge merge(_Studio, _Mode);
  merge.SetObject(edge);
  int done = 0;
  if (FAILED(merge.Execute(done, nullptr)) || done <= 0)
    return VYR_FAIL("the edge between the two nodes could not be merged away");
  return S_OK;
}

// Even entries are split and the odd ones between them swapped. In an open path of five, 0 is
// split, then 2 is split and 1 swapped, then 4 is split and 3 swapped. Once both neighbours are
// split, entry 1 lies between two triangles whose tips are the new middle nodes, so its swap joins
// these nodes.
HRESULT VyrQelStSplitFaces::Execute3()
{
  VyrQelStListOfObjects& path = *_Path;
  const int n = path.GetNumberOf();
  VyrQelStNode* made = nullptr;
  VYR_TRY(SplitEdge(EdgeAt(path, 0), made, 0));
  int i = 2;
  for (; i < n; i += 2)
  {
    VyrQelStEdge* edge = EdgeAt(path, i);
    VyrQelStEdge* previous = EdgeAt(path, i - 1);
    if (!edge || !previous)
      return E_INVALIDARG;
    bool changed = false;
    // In a closed path with an odd count the last entry meets entry 0, which is already split. A
    // swap is therefore tried first, and a split only if it fails.
    if (_Loop && i == n - 1)
      changed = SwapEdge(edge) == S_OK;
    if (!changed)
      changed = SplitEdge(edge, made, 0) == S_OK;
    if (changed && FAILED(SwapEdge(previous)))
      SplitEdge(previous, made, 1);
  }
  // An entry is left over only for an even count: n = 4 ends the loop with i = 4 and leaves entry
  // 3, while n = 5 ends with i = 6 and 5 is out of range. In a closed path entry 3 lies between
  // the split entries 2 and 0, so it is swapped.
  const int remaining = i - 1;
  if (remaining < n)
  {
    VyrQelStEdge* edge = EdgeAt(path, remaining);
    if (!edge)
      return E_INVALIDARG;
    VYR_TRY(_Loop ? SwapEdge(edge) : SplitEdge(edge, made, 0));
  }
  return S_OK;
}

// Merges the triangles between two successive middle nodes. `linkedNodes` are the nodes ahead of
// `previous`, gathered before the current edge was split; `edgeNodes` are the ends of that edge.
// `previous` is replaced when a node is inserted.
HRESULT VyrQelStSplitFaces::Recombine(VyrQelStNode*& previous, VyrQelStNode* current, VyrQelStListOfObjects& edgeNodes,
                                      VyrQelStListOfObjects& linkedNodes)
{
  if (!_Studio)
    return E_INVALIDARG;
  if (!previous || linkedNodes.GetNumberOf() == 0)
    return S_OK;
  const int outside = CompareLists(edgeNodes, linkedNodes);
  // The path leaves the face by an edge that holds all the linked nodes. In a quadrangle a b c d
  // cut from ab to cd, the middle of ab is linked to c and d, and removing both links leaves two
  // quadrangles.
  if (outside == 0)
  {
    // The triangles on both sides of each edge from the previous middle node become a quadrangle.
    for (VyrQelStNode* linked : VyrTyped<VyrQelStNode>(linkedNodes))
      VYR_TRY(RemoveEdge(previous, linked));
    return S_OK;
  }
  if (outside >= 2)
    return VYR_FAIL("the node lies outside the split on two sides");
  if (linkedNodes.GetNumberOf() > 2)
    return E_INVALIDARG;
  VyrQelStNode* onEdge = nullptr;
  VyrQelStNode* other = nullptr;
  for (VyrQelStNode* linked : VyrTyped<VyrQelStNode>(linkedNodes))
  {
    if (edgeNodes.IsIn(linked))
      onEdge = linked;
    else
      other = linked;
  }
  if (!onEdge || !other)
    return VYR_FAIL("the node has no neighbour on the edge or off it");
  // The path turns inside the face. In a quadrangle a b c d cut from ab to bc, the middle m of ab
  // is linked to c (on the edge) and d (off it). Splitting mc at p and removing the links from m
  // to the middle of bc, from p to c and from m to d leaves three quadrangles around p.
  VyrQelStNode* inserted = nullptr;
  VYR_TRY(SplitEdge(Joining(previous, onEdge), inserted, 0));
  RemoveEdge(previous, current);
  if (inserted)
    RemoveEdge(inserted, onEdge);
  RemoveEdge(previous, other);
  if (!inserted)
    return E_INVALIDARG;
  VyrQelStMoveNode::UpdateMesh(_Studio, inserted, kLocalRepair);
  // The current middle node is now joined to the inserted node and no longer to the old
  // `previous`, so Execute4 must drop the inserted one from the linked nodes.
  previous = inserted;
  return S_OK;
}

HRESULT VyrQelStSplitFaces::Execute4()
{
  VyrQelStListOfObjects& path = *_Path;
  const int n = path.GetNumberOf();
  VyrQelStEdge* firstEdge = EdgeAt(path, 0);
  VyrQelStListOfObjects edgeNodes(2);
  VyrQelStListOfObjects outer(4);
  VyrQelStListOfObjects linked(10);
  if (!firstEdge || FAILED(firstEdge->GetComposition(edgeNodes)))
    return VYR_FAIL("the path's first edge is missing or has no nodes");
  // The partition, the edge nodes and the outer nodes are all taken before the first split, which
  // changes the edge and the faces around it.
  VyrIQelStPartition* firstPartition = firstEdge->GetPartition();

  // The nodes of the face beyond the first path edge, outside the row.
  if (n > 1)
    if (VyrQelStFace* beyond = GetOppositeFace(firstEdge, EdgeAt(path, 1)))
    {
      beyond->GetComposition(outer);
      RemoveAll(outer, edgeNodes);
    }

  VyrQelStNode* firstMiddle = nullptr;
  VYR_TRY(SplitEdge(firstEdge, firstMiddle, 0));
  if (firstMiddle)
    firstMiddle->GetLinkedNodes(linked);
  // Only the nodes ahead of the first middle node may stay, since Recombine treats each linked
  // node as part of the face between two path edges.
  RemoveAll(linked, edgeNodes);
  RemoveAll(linked, outer);

  VyrQelStNode* previous = firstMiddle;
  VyrQelStNode* lastMiddle = firstMiddle;
  for (int i = 1; i < n; ++i)
  {
    VyrQelStEdge* edge = EdgeAt(path, i);
    if (!edge)
      return E_INVALIDARG;
    // Must precede the split, as Recombine needs the ends of the whole edge. After the last turn
    // the list still holds the ends of the last edge, which CloseLoop uses.
    edgeNodes.Reset();
    edge->GetComposition(edgeNodes);
    VyrIQelStPartition* partition = edge->GetPartition();
    VyrQelStNode* middle = nullptr;
    VYR_TRY(SplitEdge(edge, middle, 0));
    if (partition && !partition->IsSimplexOnly())
      VYR_TRY(Recombine(previous, middle, edgeNodes, linked));
    linked.Reset();
    if (middle)
      middle->GetLinkedNodes(linked);
    linked.Remove(previous);
    RemoveAll(linked, edgeNodes);
    previous = middle;
    lastMiddle = middle;
  }

  if (!_Loop)
    return CloseOpenEnds(firstMiddle, lastMiddle, outer, linked);
  if (!firstPartition || IsTriangleOnly(firstPartition) || !firstMiddle)
    return S_OK;
  CloseLoop(firstMiddle, lastMiddle, outer, edgeNodes);
  return S_OK;
}

// If the face beyond is a quadrangle, `outer` holds two nodes. One is taken off the list and keeps
// its link to the middle node; the link to the other is removed, which leaves a triangle and a
// quadrangle.
HRESULT VyrQelStSplitFaces::CloseOpenEnds(VyrQelStNode* firstMiddle, VyrQelStNode* lastMiddle,
                                          VyrQelStListOfObjects& outer, VyrQelStListOfObjects& linked)
{
  // Start: the face beyond the first edge keeps a triangle at the start node, the rest merges back.
  if (outer.GetNumberOf() > 0)
  {
    if (outer.Remove(_Start) != S_OK)
      outer.Remove(outer[0]);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(outer))
    {
      if (!node || !firstMiddle || !_Studio)
        return E_INVALIDARG;
      if (!Joining(firstMiddle, node))
        return VYR_FAIL("no edge joins the middle node to an outer node at the first end");
      VYR_TRY(RemoveEdge(firstMiddle, node));
    }
  }
  // End: likewise around the end node.
  if (_Start)
    linked.Remove(_Start);
  if (linked.GetNumberOf() > 0 && linked.Remove(_End) != S_OK)
    linked.Remove(linked[0]);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(linked))
  {
    if (!node || !lastMiddle || !_Studio)
      return E_INVALIDARG;
    if (!Joining(lastMiddle, node))
      return VYR_FAIL("no edge joins the middle node to an outer node at the last end");
    VYR_TRY(RemoveEdge(lastMiddle, node));
  }
  return S_OK;
}

// Does for the face between the last and the first path edge what Recombine does inside the row,
// with the first middle node as the previous one and the last as the current one. It returns no
// status, and steps already done stay when it stops early.
void VyrQelStSplitFaces::CloseLoop(VyrQelStNode* firstMiddle, VyrQelStNode* lastMiddle, VyrQelStListOfObjects& outer,
                                   VyrQelStListOfObjects& lastEdgeNodes)
{
  const int outside = CompareLists(lastEdgeNodes, outer);
  if (outside == 0)
  {
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(outer))
      if (!Joining(firstMiddle, node) || RemoveEdge(firstMiddle, node) != S_OK)
        return;
    return;
  }
  const int count = outer.GetNumberOf();
  if (outside != 1 || count < 1 || count > 2)
    return;
  VyrQelStNode* onLast = nullptr;
  VyrQelStNode* other = nullptr;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(outer))
  {
    if (lastEdgeNodes.IsIn(node))
      onLast = node;
    else
      other = node;
  }
  if (!onLast)
    return;
  VyrQelStNode* inserted = nullptr;
  if (FAILED(SplitEdge(Joining(firstMiddle, onLast), inserted, 0)))
    return;
  if (Joining(firstMiddle, lastMiddle))
    RemoveEdge(firstMiddle, lastMiddle);
  if (inserted)
    RemoveEdge(inserted, onLast);
  RemoveEdge(firstMiddle, other);
  if (inserted)
    VyrQelStMoveNode::UpdateMesh(_Studio, inserted, kLocalRepair);
}
