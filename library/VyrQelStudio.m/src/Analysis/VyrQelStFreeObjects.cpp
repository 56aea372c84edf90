// Free and frozen objects of a studio: freezing the boundary, removing edges and nodes that no
// element uses, and showing what is frozen.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
constexpr int kFrozenFaceColour = 3;
constexpr int kFrozenEdgeColour = 97;
constexpr int kFrozenNodeColour = 0;
}  // namespace

// An edge with exactly two sons counts as interior and is skipped. Border edges with one son,
// edges with none and edges shared by three or more are all frozen together with their end nodes.
void VyrQelStFixBoundary(VyrIQelStudio* studio)
{
  if (!studio)
    return;
  int frozen = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      if (edge->GetNbOfSons() == 2)
        continue;
      edge->Freeze(0);
      short n = 0;
      VyrQelStObject** nodes = edge->GetFathers(n);
      for (int i = 0; i < n; ++i)
        nodes[i]->Freeze(0);
    }
  // The count needs its own pass because neighbouring edges freeze the same node: a closed loop of
  // 4 border edges makes 8 node freezes but gives 4 here. Nodes that were frozen before the call
  // are counted too.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      frozen += node->IsFrozen() ? 1 : 0;
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(" VyrQelStFixBoundary  NbFrozen Nodes: %8d  \n", frozen);
}

void VyrQelStDeleteFreeEdges(VyrIQelStudio* studio, int frozenToo)
{
  if (!studio)
    return;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge);
    while (edge)
    {
      // The successor is read first, because the edge can no longer be asked for it once removed.
      VyrQelStObject* next = edge->GetNext();
      // An exported edge stays even without a son, and frozenToo does not override that; it lifts
      // only the protection of frozen edges.
      if (edge->GetNbOfSons() == 0 && !edge->IsExported() && (!edge->IsFrozen() || frozenToo))
        VyrQelStObject::Remove(edge);
      edge = next;
    }
  }
}

HRESULT VyrQelStDeleteFreeNodes(VyrIQelStudio* studio, int frozenToo)
{
  if (!studio)
    return E_UNEXPECTED;
  int removed = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode);
    while (node)
    {
      VyrQelStObject* next = node->GetNext();
      // A node in use by an element is kept whatever frozenToo says. Nodes have no export test,
      // unlike edges.
      if (!node->HasLinkedElement() && (!node->IsFrozen() || frozenToo))
      {
        VyrQelStObject::Remove(node);
        ++removed;
      }
      node = next;
    }
  }
  if (removed)
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint(" VyrQelStDeleteFreeNodes : %d \n", removed);
  return S_OK;
}

HRESULT VyrQelStShowFrozen(VyrIQelStudio* studio, VyrQelStVisu* visu)
{
  if (!studio || !visu)
    return E_INVALIDARG;
  // Rows are drawn in this order within each partition, so a frozen node is shown after the frozen
  // edges and faces of its partition.
  static constexpr struct
  {
    VyrQelStTypeOfObject type;
    int colour;
  } kShown[] = {{VyrQelStTypeFace, kFrozenFaceColour},
                {VyrQelStTypeEdge, kFrozenEdgeColour},
                {VyrQelStTypeNode, kFrozenNodeColour}};
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (const auto& shown : kShown)
      for (VyrQelStObject* object = partition->GetFirst(shown.type); object; object = object->GetNext())
        if (object->IsFrozen())
          visu->ShowEntity(object, shown.colour);
  return S_OK;
}
