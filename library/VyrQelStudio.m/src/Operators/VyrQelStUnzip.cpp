// The unzip operator: a copy of a node takes over some of its faces.
#include "VyrQelStUnzip.h"

#include "VyrIQelStPartition.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <vector>

namespace
{
// Splits a node by rebuilding the chosen faces on a second node at the same position. Execute
// checks the topology, creates the node, then copies the edges that join the old node to the
// chosen faces, builds the new faces on those copies and, if RemoveOldEntities is set, removes the
// originals. _TargetEdges and _NewEdges are parallel lists: the same index gives an edge and its
// copy, and the later steps rely on it.
const char* const kClassName = "VyrQelStUnzip";

// Whether every face on the edge is one of the elements.
bool AllFacesAreElements(const VyrQelStObject* edge, const VyrQelStListOfObjects& elements)
{
  short n = 0;
  VyrQelStObject** faces = edge->GetSons(n);
  for (int i = 0; i < n; ++i)
    if (!elements.IsIn(faces[i]))
      return false;
  // An edge without faces gives false, so it is not taken for one to remove.
  return n > 0;
}
}  // namespace

VyrQelStUnzip::VyrQelStUnzip()
    : _Elements(std::make_unique<VyrQelStListOfObjects>(10)),
      _NewFaces(std::make_unique<VyrQelStListOfObjects>(10)),
      _TargetEdges(std::make_unique<VyrQelStListOfObjects>(10)),
      _NewEdges(std::make_unique<VyrQelStListOfObjects>(10)),
      _Pairs(std::make_unique<VyrQelStListOfObjects>(10))
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelStUnzip::~VyrQelStUnzip() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

void VyrQelStUnzip::SetData(VyrQelStNode* node, VyrQelStListOfObjects& elements)
{
  // A null node leaves the earlier node and elements in place.
  if (!node)
    return;
  _Node = node;
  _Elements->Reset();
  _Elements->Add(elements);
}

VyrQelStUnzip::OpStatus VyrQelStUnzip::TopologicalStatus()
{
  // The first result is kept, and later calls return it without examining the node or elements
  // again.
  if (_Status != VyrQelStOpNotComputed)
    return _Status;
  _Status = VyrQelStOpTopologicallyInvalid;
  if (!_Node || _Elements->GetNumberOf() == 0 || _Node->IsInter())
    return _Status;
  VyrQelStListOfObjects linked(10);
  _Node->GetLinkedFaces(linked, nullptr);
  // At least one face must stay on the old node: with six linked faces, two elements can be split
  // off, but all six cannot.
  if (linked.GetNumberOf() <= _Elements->GetNumberOf())
    return _Status;
  for (VyrQelStObject* element : *_Elements)
    if (!linked.IsIn(element))
      return _Status;
  _Status = VyrQelStOpTopologicallyValid;
  return _Status;
}

HRESULT VyrQelStUnzip::Execute()
{
  if (TopologicalStatus() != VyrQelStOpTopologicallyValid)
    return VYR_FAIL("the unzip is not topologically valid");
  // CreateNewFaces and IdentifyNewRemoveEdges only append, so their lists are emptied here.
  _NewFaces->Reset();
  _Pairs->Reset();
  VYR_TRY(CreateNewNode());
  if (!_NewNode)
    return E_UNEXPECTED;
  return UnzipAtNode();
}

HRESULT VyrQelStUnzip::CreateNewNode()
{
  _NewNode = nullptr;
  VyrIQelStPartition* partition = _Node->GetPartition();
  if (!partition)
    return E_UNEXPECTED;
  return partition->CreateNode(_Node->GetPosition(), _NewNode);
}

// The order matters: edges are copied from the targets, faces are built on the copies, and removal
// comes last because the earlier steps still read the original faces and edges.
HRESULT VyrQelStUnzip::UnzipAtNode()
{
  if (!_NewNode)
    return E_UNEXPECTED;
  VYR_TRY(SetTargetEdges());
  VYR_TRY(CreateNewEdges());
  VYR_TRY(CreateNewFaces());
  if (RemoveOldEntities)
    VYR_TRY(RemoveOrigEntities());
  return S_OK;
}

HRESULT VyrQelStUnzip::SetTargetEdges()
{
  _TargetEdges->Reset();
  short n = 0;
  VyrQelStObject** edges = _Node->GetSons(n);
  for (int i = 0; i < n; ++i)
  {
    short nbFaces = 0;
    VyrQelStObject** faces = edges[i]->GetSons(nbFaces);
    for (int k = 0; k < nbFaces; ++k)
      if (_Elements->IsIn(faces[k]))
      {
        _TargetEdges->Add(edges[i]);
        // One chosen face is enough; stopping here enters the edge once even when both its faces
        // are chosen.
        break;
      }
  }
  return _TargetEdges->GetNumberOf() > 0 ? S_OK : E_FAIL;
}

HRESULT VyrQelStUnzip::CreateNewEdges()
{
  _NewEdges->Reset();
  for (VyrQelStObject* target : *_TargetEdges)
  {
    VyrIQelStPartition* partition = target->GetPartition();
    short n = 0;
    VyrQelStObject** ends = target->GetFathers(n);
    if (!partition || n != 2)
      return E_UNEXPECTED;
    VyrQelStNode* nodes[2];
    // Only the split node is replaced, and the ends keep their order: an edge from A to the old
    // node becomes one from A to the new node.
    for (int k = 0; k < 2; ++k)
      nodes[k] = ends[k] == _Node ? _NewNode : static_cast<VyrQelStNode*>(ends[k]);
    VyrQelStEdge* edge = nullptr;
    VYR_TRY(partition->CreateEdge(2, nodes, edge));
    if (!edge)
      return E_UNEXPECTED;
    _NewEdges->Add(edge);
  }
  return S_OK;
}

HRESULT VyrQelStUnzip::CreateNewFaces()
{
  if (_TargetEdges->GetNumberOf() != _NewEdges->GetNumberOf())
    return VYR_FAIL("the target edges and the new edges do not pair");
  std::vector<VyrQelStObject*> edges;
  for (VyrQelStObject* element : *_Elements)
  {
    short n = 0;
    VyrQelStObject** fathers = element->GetFathers(n);
    // Works on a copy, so the original face keeps its own edges.
    edges.assign(fathers, fathers + n);
    for (VyrQelStObject*& edge : edges)
    {
      // Edges that are not targets stay shared. A triangle with two edges at the node gets two
      // copies and keeps its third edge. Two chosen faces with a common target edge receive the
      // same copy and so remain joined.
      const int index = _TargetEdges->Find(edge);
      if (index >= 0)
        edge = (*_NewEdges)[index];
    }
    VyrIQelStPartition* partition = element->GetPartition();
    if (!partition)
      return E_UNEXPECTED;
    VyrQelStObject* face = partition->CreateObject(VyrQelStTypeFace, n, edges.data());
    if (!face)
      return VYR_FAIL("a face could not be made on the new edges");
    _NewFaces->Add(face);
    if (FaceMap)
    {
      void* value = nullptr;
      // The new face takes over the original's value only if the original has an entry.
      if (FaceMap->Lookup(element, value) >= 0)
        FaceMap->Add(face, value);
    }
  }
  return S_OK;
}

HRESULT VyrQelStUnzip::IdentifyNewRemoveEdges()
{
  for (int i = 0; i < _TargetEdges->GetNumberOf(); ++i)
  {
    VyrQelStObject* target = (*_TargetEdges)[i];
    if (!AllFacesAreElements(target, *_Elements))
      continue;
    VyrQelStObject* created = (*_NewEdges)[i];
    if (!created)
      return E_UNEXPECTED;
    // Each pair is stored as the new edge followed by the old one.
    _Pairs->Add(created);
    _Pairs->Add(target);
  }
  return S_OK;
}

HRESULT VyrQelStUnzip::RemoveOrigEntities()
{
  // The edges to remove are decided before their faces go.
  VyrQelStListOfObjects freed(10);
  for (int i = 0; i < _TargetEdges->GetNumberOf(); ++i)
  {
    VyrQelStObject* target = (*_TargetEdges)[i];
    // An edge that also carries a face outside the elements stays, since that face still needs it.
    if (!AllFacesAreElements(target, *_Elements))
      continue;
    if (!(*_NewEdges)[i])
      return E_UNEXPECTED;
    freed.Add(target);
  }
  // Faces go before the edges they are built on.
  for (VyrQelStObject* element : *_Elements)
    VYR_TRY(VyrQelStObject::Remove(element));
  for (VyrQelStObject* edge : freed)
    VYR_TRY(VyrQelStObject::Remove(edge));
  return S_OK;
}
