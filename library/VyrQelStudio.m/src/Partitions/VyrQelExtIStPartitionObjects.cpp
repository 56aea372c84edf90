// Studio partitions: the creation of nodes, edges, faces, regions and elements, and the emptying
// of a partition, with or without its spec.
#include "VyrQelExtIStPartition.h"

#include "VyrFatalError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitionTransaction.h"
#include "VyrQelStRegion.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecTools.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStStack.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kShortEdges = 12;  // the edges of a hexahedron
constexpr int kShortFaces = 6;   // the faces of a hexahedron

// A list of a few pointers, held in place up to its capacity and on the heap beyond.
template <class T, int Capacity>
class ShortList
{
public:
  // Set the size first and fill afterwards: elements are not carried over when the list passes its
  // capacity in either direction. With a capacity of 12, size 12 uses the array and size 13 the
  // vector.
  void Resize(int size)
  {
    _Size = size;
    if (size > Capacity)
      _Long.resize(static_cast<std::size_t>(size));
  }
  int Size() const { return _Size; }
  // The storage is chosen anew from the current size, so a pointer obtained here must not be kept
  // across a Resize.
  T* Data() { return _Size > Capacity ? _Long.data() : _Short.data(); }
  T& operator[](int i) { return Data()[i]; }

private:
  std::array<T, Capacity> _Short{};
  std::vector<T> _Long;
  int _Size = 0;
};
}  // namespace

// Creation --------------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition::CreateNode(VyrQelPointOnSupport* point, VyrQelStNode*& node)
{
  // The output is cleared before any check, so a caller that looks only at the node sees null
  // after a failure. The other creation methods do the same.
  node = nullptr;
  if (!_Studio)
    return E_UNEXPECTED;
  auto* created = new VyrQelStNode(this);
  const HRESULT initialized = created->Initialize(point);
  if (FAILED(initialized))
  {
    // The node has not yet entered the partition's lists, so deleting it is enough.
    delete created;
    return initialized;
  }
  // AddActive comes last: only a node that was initialized enters the partition's lists.
  const HRESULT added = AddActive(created);
  if (FAILED(added))
  {
    delete created;
    return added;
  }
  node = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateNode(double* coordinates, VyrQelStNode*& node, int mode)
{
  node = nullptr;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* point = CreatePoint();
  if (!point)
    return E_OUTOFMEMORY;
  point->SetCoordinates(coordinates);
  // The support is activated before the point is located on it, as the location works on the
  // active support.
  _Studio->ActivateSupport(this);
  HRESULT result = point->LocateOnSupport(nullptr, mode);
  if (SUCCEEDED(result))
    result = CreateNode(point, node);
  // The point belongs to this method and is deleted whether or not the node was made.
  delete point;
  return result;
}

HRESULT VyrQelExtIStPartition::CreateNode(const VyrQelStNode* source, VyrQelStNode*& node)
{
  node = nullptr;
  if (!source)
    return VYR_QEL_LOG_ERROR("\"Studio node is null\"", E_INVALIDARG);
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* position = source->GetPosition();
  // This is the partition's shared work point, not a new one, so it is not deleted here.
  VyrQelPointOnSupport* work = GetWorkPoint();
  if (!position || !work)
    return VYR_FAIL("the source node has no position or the partition no work point");
  // When both points lie on a surface the position is copied whole and no location is needed.
  // Otherwise only the coordinates can be taken over, and the point is located on this partition's
  // support.
  if (work->GetSupportDimension() == 2 && position->GetSupportDimension() == 2)
    work->Copy(position);
  else
  {
    work->SetCoordinates(position->GetCoordinates());
    work->LocateOnSupport(nullptr, work->GetSupportDimension() == 2 ? 0 : 1);
    // The location may have moved the point; writing the coordinates again keeps the new node
    // exactly where the source is.
    work->SetCoordinates(position->GetCoordinates());
  }
  VYR_TRY(CreateNode(work, node));
  // The new node remembers the node it was copied from. The cast only removes const to fit the
  // setter; the source is not changed here.
  node->SetExported(const_cast<VyrQelStNode*>(source));
  _Studio->Register(node);
  // The frozen state is carried over last, once the node is complete and registered.
  if (source->IsFrozen())
    node->Freeze(0);
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateEdge(int n, VyrQelStNode** nodes, VyrQelStEdge*& edge)
{
  edge = nullptr;
  if (GetDimension() < 1 || !_Studio)
    return VYR_QEL_LOG_ERROR("\"Invalid studio edge creation\"", E_UNEXPECTED);
  VyrQelStObject* ends[2] = {};
  VyrQelStObject* inter = nullptr;
  // Two nodes are taken as the ends in the order given. For another count the nodes are sorted:
  // null entries are skipped, an inter node becomes the mid-side node, and the others fill the
  // ends in order. Thus {a, m, b} with m inter gives the ends a and b and the mid-side node m,
  // while a third ordinary node makes the call fail.
  if (n == 2)
  {
    ends[0] = nodes[0];
    ends[1] = nodes[1];
  }
  else
  {
    int nbEnds = 0;
    for (int i = 0; i < n; ++i)
    {
      if (!nodes[i])
        continue;
      if (nodes[i]->IsInter())
        inter = nodes[i];
      else if (nbEnds < 2)
        ends[nbEnds++] = nodes[i];
      else
        return E_FAIL;
    }
  }
  auto* created = new VyrQelStEdge(this);
  HRESULT result = created->Initialize(2, ends);
  // The mid-side node can be attached only once the edge exists and is initialized. It is not
  // among the nodes given to Initialize, which gets the two ends only.
  if (SUCCEEDED(result) && inter)
    result = inter->SetSupport(created);
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    // Unlike a fresh node, an edge is tied to other objects that may already know it, so Remove
    // undoes the ties before the delete. Faces and regions are discarded in the same way.
    created->Remove();
    delete created;
    return result;
  }
  edge = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateFace(int n, VyrQelStEdge** edges, VyrQelStFace*& face)
{
  face = nullptr;
  // A face can be made in a face partition or in a volume one, but not in an edge or vertex
  // partition.
  if (GetDimension() < 2 || !_Studio)
    return VYR_QEL_LOG_ERROR("\"Invalid studio face creation\"", E_UNEXPECTED);
  ShortList<VyrQelStObject*, kShortEdges> fathers;
  // The edges are copied one by one because an array of edge pointers cannot be passed as an array
  // of object pointers. A negative count is held at zero.
  fathers.Resize(std::max(n, 0));
  for (int i = 0; i < n; ++i)
    fathers[i] = edges[i];
  auto* created = new VyrQelStFace(this);
  HRESULT result = created->Initialize(n, fathers.Data());
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    created->Remove();
    delete created;
    return result;
  }
  face = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateRegion(int n, VyrQelStObject* const* faces, VyrQelStObject*& region)
{
  region = nullptr;
  // Stricter than for edges and faces: only a partition of dimension 3 can hold regions.
  if (GetDimension() != 3 || !_Studio)
    return VYR_QEL_LOG_ERROR("\"Invalid studio region creation\"", E_UNEXPECTED);
  auto* created = new VyrQelStRegion(this);
  HRESULT result = created->Initialize(n, faces);
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    created->Remove();
    delete created;
    return result;
  }
  region = created;
  return S_OK;
}

HRESULT VyrQelExtIStPartition::CreateIntNode(VyrQelStObject* object, VyrQelPointOnSupport* point,
                                             VyrQelStIntNode*& node)
{
  node = nullptr;
  if (!_Studio)
    return E_UNEXPECTED;
  auto* created = new VyrQelStIntNode(this);
  HRESULT result = created->Initialize(point, object);
  if (SUCCEEDED(result))
    result = AddActive(created);
  if (FAILED(result))
  {
    delete created;
    return result;
  }
  // An object whose two fathers are the same node is degenerate: its ends coincide. Where the
  // studio allows such elements, the node made inside one is kept but not exported.
  if (object && _Studio->AllowDegenerateElement() && object->GetNbOfFathers() == 2)
  {
    short m = 0;
    VyrQelStObject** fathers = object->GetFathers(m);
    if (fathers[0] == fathers[1])
      created->Exportable(0);
  }
  node = created;
  return S_OK;
}

// The results of the creation methods are dropped: a failure shows as a null return, since each of
// them clears its output first. Regions and inter nodes are not made here and end in the error.
VyrQelStObject* VyrQelExtIStPartition::CreateObject(VyrQelStTypeOfObject type, int n, VyrQelStObject** fathers)
{
  switch (type)
  {
  case VyrQelStTypeNode:
  {
    VyrQelStNode* node = nullptr;
    // The cast selects the overload that takes a point; a bare nullptr would fit several of them.
    // The node is made without a position.
    CreateNode(static_cast<VyrQelPointOnSupport*>(nullptr), node);
    return node;
  }
  case VyrQelStTypeEdge:
  {
    VyrQelStEdge* edge = nullptr;
    std::vector<VyrQelStNode*> nodes;
    // The caller must pass fathers of the type just below: nodes for an edge, edges for a face.
    // The static casts do not check it.
    for (int i = 0; i < n; ++i)
      nodes.push_back(static_cast<VyrQelStNode*>(fathers[i]));
    CreateEdge(n, nodes.data(), edge);
    return edge;
  }
  case VyrQelStTypeFace:
  {
    VyrQelStFace* face = nullptr;
    std::vector<VyrQelStEdge*> edges;
    for (int i = 0; i < n; ++i)
      edges.push_back(static_cast<VyrQelStEdge*>(fathers[i]));
    CreateFace(n, edges.data(), face);
    return face;
  }
  default:
    VYR_QEL_LOG_ERROR("\"Studio object is null\"", E_FAIL);
    return nullptr;
  }
}

// Builds an element from the bottom up, edges first, then faces, then the region, and uses what
// already exists, so that neighbours share their edges. S_OK means that something was created,
// S_FALSE that it was all found. The nodes come in the local order of the connectivity.
HRESULT VyrQelExtIStPartition::CreateObject(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes,
                                            VyrQelStObject*& object, unsigned char reuse)
{
  object = nullptr;
  if (!connectivity)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  const int* description = connectivity->GetDescription(n);
  if (!description)
    return VYR_FAIL("the connectivity has no description");
  const int dimension = connectivity->GetDimension();
  bool created = false;
  // Copies of meshes call this for every element: the edges and faces of one element are held
  // on the stack, and only an element with more of them than a hexahedron goes to the heap.
  ShortList<VyrQelStEdge*, kShortEdges> edges;
  if (dimension >= 1)
  {
    const int nbEdges = connectivity->GetNumberOfEdges();
    if (nbEdges <= 0)
      return E_UNEXPECTED;
    edges.Resize(nbEdges);
    for (int k = 0; k < nbEdges; ++k)
    {
      int count = 0;
      const int* local = nullptr;
      VYR_TRY(connectivity->GetEdgeNodes(k, count, local));
      // The local list runs along the edge from end to end. For {0, 4, 1} the ends are nodes 0 and
      // 1 and the mid-side node is node 4; with two entries there is no mid-side node.
      VyrQelStNode* ends[2] = {nodes[local[0]], nodes[local[count - 1]]};
      VyrQelStObject* pair[2] = {ends[0], ends[1]};
      // Edges are looked up whatever reuse says, since an edge built twice would separate the
      // elements on its two sides.
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, this);
      VyrQelStNode* mid = count >= 3 ? nodes[local[1]] : nullptr;
      if (!edge)
      {
        // Only the ends are passed; the mid-side node is attached just below, once the edge is
        // there.
        VYR_TRY(CreateEdge(2, ends, edge));
        created = true;
        if (mid)
          VYR_TRY(mid->SetSupport(edge));
      }
      else if (mid && mid->IsInter() && !mid->GetInterSupport() && !edge->GetInter() &&
               mid->GetPartition() == edge->GetPartition())
        // An edge found without a mid-side node, made by a linear element, takes this one. An edge
        // of another partition, or one that holds a node already, keeps what it has.
        VYR_TRY(mid->SetSupport(edge));
      edges[k] = edge;
    }
    // For an element of dimension 1 this is the result. Higher dimensions replace it below.
    object = edges[0];
  }
  ShortList<VyrQelStObject*, kShortFaces> faces;
  if (dimension >= 2)
  {
    // An element of dimension 2 is its own single face, bounded by all of its edges; for a volume
    // the connectivity lists the faces and their edges.
    const int nbFaces = dimension == 2 ? 1 : connectivity->GetNumberOfFaces();
    faces.Resize(std::max(nbFaces, 0));
    ShortList<VyrQelStObject*, kShortEdges> bounding;
    ShortList<VyrQelStEdge*, kShortEdges> typed;
    for (int f = 0; f < nbFaces; ++f)
    {
      if (dimension == 2)
      {
        bounding.Resize(edges.Size());
        for (int i = 0; i < edges.Size(); ++i)
          bounding[i] = edges[i];
      }
      else
      {
        int count = 0;
        const int* local = nullptr;
        VYR_TRY(connectivity->GetFaceEdges(f, count, local));
        bounding.Resize(count);
        // The face refers to its edges by their rank in the element, so the edges must all have
        // been found or made before.
        for (int i = 0; i < count; ++i)
          bounding[i] = edges[local[i]];
      }
      // With reuse at 0 a new face is made even if one with the same edges exists. Edges and
      // regions are looked up in either case.
      VyrQelStFace* face = reuse ? VyrQelStFace::Find(bounding.Size(), bounding.Data(), this) : nullptr;
      if (!face)
      {
        typed.Resize(bounding.Size());
        // The downcast holds because bounding was filled from the list of edges only.
        for (int i = 0; i < bounding.Size(); ++i)
          typed[i] = static_cast<VyrQelStEdge*>(bounding[i]);
        VYR_TRY(CreateFace(typed.Size(), typed.Data(), face));
        created = true;
      }
      faces[f] = face;
    }
    object = faces[0];
  }
  if (dimension == 3)
  {
    VyrQelStObject* region = VyrQelStRegion::Find(faces.Size(), faces.Data());
    if (!region)
    {
      VYR_TRY(CreateRegion(faces.Size(), faces.Data(), region));
      created = true;
    }
    object = region;
  }
  // Only an element that reaches the dimension of the studio is switched to exported here. In a
  // studio of dimension 3 a face made on its own keeps the state it had.
  if (object && dimension >= _Studio->GetDimension())
    object->Exportable(1);
  return created ? S_OK : S_FALSE;
}

VyrQelStObject* VyrQelExtIStPartition::CreateElement(VyrIQelConnectivity* connectivity, int n, VyrQelStNode* const* nodes,
                                                     int& created)
{
  created = 0;
  VyrQelStObject* element = nullptr;
  const HRESULT result = CreateObject(connectivity, n, const_cast<VyrQelStNode**>(nodes), element, 1);
  if (FAILED(result))
    return nullptr;
  // S_FALSE is a success too: the element was found with its edges and faces, so created stays 0
  // although an element is returned. Only a failure gives null.
  created = result == S_OK ? 1 : 0;
  return element;
}

// Emptying --------------------------------------------------------------------------------------

void VyrQelExtIStPartition::RemoveObjects()
{
  // From regions down to nodes, so that an object goes only after those built on it.
  static const int kOrder[] = {VyrQelStTypeRegion, VyrQelStTypeFace, VyrQelStTypeEdge, VyrQelStTypeNode};
  for (int type : kOrder)
    while (_Last[type])
      VyrQelStObject::Remove(_Last[type]);
  while (_Last[VyrQelStTypeIntNode])
  {
    VyrQelStObject* inter = _Last[VyrQelStTypeIntNode];
    // A node carried by an object is removed through its carrier, so that the carrier does not
    // keep a pointer to it. A node without one is removed and taken out of the list directly.
    if (VyrQelStObject* carrier = inter->GetInterSupport())
      VyrQelStObject::RemoveInter(carrier);
    else
    {
      inter->Remove();
      RemoveActive(inter);
    }
  }
}

void VyrQelExtIStPartition::Empty(int withFathers)
{
  if (!_Studio)
    return;
  // Cleared even when the partition is already empty, as the return for that case comes after.
  Set(VyrQelStPartitionFlag::Optimized, 0);
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
  if (IsEmpty())
    return;
  // Counted after the test for emptiness, so emptying the same partition twice counts it once.
  if (GetDimension() == _Studio->GetDimension())
    _Studio->CountToRemesh();
  // One array holds the fathers first and the sons behind them: with 4 fathers and 2 sons, the
  // sons are at 4 and 5. They are emptied first because their objects rest on those of this
  // partition.
  for (std::uint32_t i = 0; i < _NbSons; ++i)
    _Fathers[_NbFathers + i]->Empty(withFathers);
  RemoveObjects();
  // On a failure the fathers and the specs are left alone.
  if (FAILED(_Studio->AddToRemesh(this)))
    return;
  if (withFathers)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      if (father->IsEmpty())
        continue;
      unsigned int n = 0;
      VyrIQelStPartition** sons = father->GetSons(n);
      // A father may bound several sons and can be emptied only when none of them still uses its
      // mesh. An edge between two faces thus stays until the second face is emptied. The father
      // then calls its sons in turn, which return early since they are empty.
      bool allEmpty = true;
      for (unsigned int k = 0; k < n; ++k)
        allEmpty = allEmpty && sons[k]->IsEmpty();
      if (allEmpty)
        father->Empty(withFathers);
      else if (GetDimension() == 3 && father->GetMeshState() == VyrQelStMeshInvalid)
      {
        // Another son still needs this father, whose mesh is invalid, so only the objects that
        // bound nothing are dropped, here and then in the father's own fathers.
        father->EmptyNonBoundingObjects();
        unsigned int m = 0;
        VyrIQelStPartition** grand = father->GetFathers(m);
        for (unsigned int k = 0; k < m; ++k)
          grand[k]->EmptyNonBoundingObjects();
      }
    }
  ImpactSpec(1);
}

// Brings the specs on this partition in line with its emptied mesh. Returns S_FALSE when there are
// none.
HRESULT VyrQelExtIStPartition::ImpactSpec(int checkTechnique)
{
  if (_NbSpecs == 0)
    return S_FALSE;
  for (std::uint32_t i = 0; i < _NbSpecs; ++i)
  {
    VyrIQelStSpec* spec = _Specs[i];
    // The position is the rank of this partition in the spec and indexes its compatibility table.
    // A spec that does not know the partition or has no table is skipped.
    const int position = FindPosition(spec);
    const VyrQelStSpecCompatibility* compatibility = spec ? spec->GetCompatibility() : nullptr;
    if (!compatibility || position < 0)
      continue;
    if (compatibility[position] != VyrQelStSpecAlone && compatibility[position] != VyrQelStSpecDeferred)
      continue;
    // A meshed spec falls back to valid, as its mesh is gone. The three technique types named
    // below are the exception and stay meshed.
    if (checkTechnique && spec->GetState() == VyrQelStSpecMeshed)
    {
      // A technique spec is told by the late type it was made for, not by its class name.
      const char* lateType = VyrQelStSpecTools::LateType(spec);
      // A string cannot be built from a null pointer, so a missing late type is replaced first;
      // such a spec matches none of the names.
      const std::string name = lateType ? lateType : "";
      if (name.find("VyrQelStudioPHMSweepTechSpec") == std::string::npos &&
          name.find("VyrQelStudioPHMFreeTechSpec") == std::string::npos &&
          name.find("VyrQelStudioPHMStructureTechSpec") == std::string::npos)
        spec->SetState(VyrQelStSpecValid);
    }
    // The display is updated for each spec that passed the compatibility test, whether or not its
    // state changed.
    if (VyrIQelStudio* studio = spec->GetStudio())
      if (VyrQelStSpecsManager* manager = studio->GetSpecManager())
        manager->UpdateVisuSpec(spec);
  }
  return S_OK;
}

// Differs from Empty in what it spares: a frozen partition is not touched, and a father with an
// active spec is emptied only when force is set. S_FALSE tells that the objects were left as they
// were, because the partition is frozen or, with skipIfEmpty, already empty.
HRESULT VyrQelExtIStPartition::EmptyWithSpec(int withFathers, int force, int skipIfEmpty)
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (IsFrozen())
    return S_FALSE;
  Set(VyrQelStPartitionFlag::Optimized, 0);
  Set(VyrQelStPartitionFlag::PostProcessed, 0);
  // Without skipIfEmpty an empty partition goes on, so that its sons, its fathers and its specs
  // are still handled.
  if (skipIfEmpty && IsEmpty())
    return S_FALSE;
  if (GetDimension() == _Studio->GetDimension())
    _Studio->CountToRemesh();
  for (std::uint32_t i = 0; i < _NbSons; ++i)
    _Fathers[_NbFathers + i]->EmptyWithSpec(withFathers, force, 1);
  if (!IsEmpty())
  {
    RemoveObjects();
    VYR_TRY(_Studio->AddToRemesh(this));
  }
  if (withFathers)
    for (std::uint32_t i = 0; i < _NbFathers; ++i)
    {
      VyrIQelStPartition* father = _Fathers[i];
      // Each reason to stop is tested per father, so one father that is kept does not hold back
      // the others.
      if (father->IsEmpty() || father->IsFrozen() || (!force && father->GetActiveSpec()))
        continue;
      unsigned int n = 0;
      VyrIQelStPartition** sons = father->GetSons(n);
      bool allEmpty = true;
      for (unsigned int k = 0; k < n; ++k)
        allEmpty = allEmpty && sons[k]->IsEmpty();
      if (allEmpty)
        VYR_TRY(father->EmptyWithSpec(withFathers, force, 1));
      else if (GetDimension() == 3 && father->GetMeshState() == VyrQelStMeshInvalid)
      {
        father->EmptyNonBoundingObjects();
        unsigned int m = 0;
        VyrIQelStPartition** grand = father->GetFathers(m);
        for (unsigned int k = 0; k < m; ++k)
          grand[k]->EmptyNonBoundingObjects();
      }
    }
  const HRESULT impact = ImpactSpec(1);
  // ImpactSpec returns S_FALSE when there is no spec. That is turned into S_OK so that S_FALSE
  // keeps its own meaning here.
  return FAILED(impact) ? impact : S_OK;
}

void VyrQelExtIStPartition::EmptyNonBoundingObjects()
{
  if (!_Studio)
    return;
  // Faces first, then edges, then nodes: removing a face can leave an edge without sons, which the
  // next pass then removes, and likewise for the nodes of that edge.
  for (int type : {VyrQelStTypeFace, VyrQelStTypeEdge, VyrQelStTypeNode})
  {
    VyrQelStObject* object = _First[type];
    while (object)
    {
      // Read before the object is touched, as Remove may destroy it.
      VyrQelStObject* next = object->GetNext();
      if (object->GetNbOfSons() == 0)
        VyrQelStObject::Remove(object);
      else if (type == VyrQelStTypeEdge && object->GetInter())
      {
        // This edge is still used but has a mid-side node. The node goes, unless the studio mixes
        // element orders and at least one user of the edge is of order 2 and so needs it.
        bool keep = false;
        if (_Studio->MixElementOrder())
        {
          short n = 0;
          VyrQelStObject** users = object->GetSons(n);
          for (int i = 0; users && i < n && !keep; ++i)
            keep = _Studio->ElementOrder(users[i]) == 2;
        }
        if (!keep)
          VyrQelStObject::RemoveInter(object);
      }
      object = next;
    }
  }
  // Set even if nothing was removed, so the partition is due for meshing after this call.
  _MeshState = VyrQelStMeshToCompute;
}

// Destroys the objects and resets the lists, but not the partition itself. The objects are deleted
// straight away, without the Remove step used in RemoveObjects, and neither fathers nor specs are
// told.
void VyrQelExtIStPartition::Delete(VyrQelExtIStPartition* partition)
{
  if (!partition)
    return;
  for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
  {
    VyrQelStObject* object = partition->_First[type];
    while (object)
    {
      // The link is taken first, as it cannot be read once the object is deleted.
      VyrQelStObject* next = object->GetNext();
      // An inactive object in an active list is reported, yet deleted like the others.
      if (!object->IsActive())
        VYR_QEL_LOG_ERROR("\"Studio object is not active\"", E_FAIL);
      delete object;
      object = next;
    }
    partition->_First[type] = partition->_Last[type] = nullptr;
    partition->_NbObjects[type] = 0;
  }
}
