// The studio of a host mesh part: its life on the part, the host domains of its partitions, the
// host entities of its objects, the studio objects found from host entities, and the external
// objects it shares with the rest of an existing mesh.
#include "VyrQelStudioOfMesh.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelSelectedEdge.h"
#include "VyrIQelSelectedFace.h"
#include "VyrIQelSelectedNode.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelFace.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshDomainServices.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// The manager constructor and Initialize both create the node table from this pair, so a studio
// made by CreateItself ends up with the same table as one made from a manager.
constexpr int kNodeTableBuckets = 100;
constexpr int kNodeTableGrowth = 80;
constexpr int kQuadraticTableBuckets = 8;
constexpr int kQuadraticTableGrowth = 8;

// The kinds of a mesh part, tested in this order, and the studio dimension each gives.
struct PartKind
{
  const char* name;
  int dimension;
};
// With dimension 4, AddActive creates a domain ahead of need only for partitions of dimension 4 or
// more.
constexpr PartKind kPartKinds[] = {{"1D", 1}, {"2D", 2}, {"3D", 3}, {"Connection", 4}};

// The cast is unchecked: it relies on the partition's exported slot holding a mesh domain or null.
// The pointer is borrowed, so a caller that keeps it must add a reference.
VyrQelMeshDomain* DomainOf(VyrIQelStPartition* partition)
{
  return static_cast<VyrQelMeshDomain*>(partition->GetExported());
}

// Valid for objects of dimension 0 only, whose exported slot holds a host node. Any other object
// holds a host element there and goes through HostElement.
VyrQelNode* HostNode(const VyrQelStObject* object)
{
  return object ? static_cast<VyrQelNode*>(object->GetExported()) : nullptr;
}

VyrQelElement* HostElement(const VyrQelStObject* object)
{
  return object ? static_cast<VyrQelElement*>(object->GetExported()) : nullptr;
}

// Every object of every chain of every partition of the studio.
template <class Visit>
void ForEachObject(VyrQelStudioBase& studio, Visit visit)
{
  // The next object is read after the visit, so a visitor may change the object but must not
  // unlink it from its chain.
  for (VyrIQelStPartition* partition = studio.GetFirstPartition(); partition; partition = partition->GetNext())
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
        visit(partition, type, object);
}
}  // namespace

// Leaves the studio without mesh, part or node table; Initialize supplies all three.
VyrQelStudioOfMesh::VyrQelStudioOfMesh()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStudioOfMesh");
}

VyrQelStudioOfMesh::VyrQelStudioOfMesh(VyrIQelMeshManager* manager)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStudioOfMesh");
  if (manager)
  {
    // The studio takes its own reference on the mesh, given back in Remove. A null manager is
    // accepted and leaves the mesh to Initialize.
    _Mesh = manager->GetMesh();
    if (_Mesh)
      _Mesh->AddRef();
  }
  SetNodeTable(new VyrQelHashPTab(kNodeTableBuckets, kNodeTableGrowth));
}

VyrQelStudioOfMesh::~VyrQelStudioOfMesh()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStudioOfMesh");
  // Inside a destructor the call resolves to this class's Remove, which releases the part and the
  // mesh. Remove does not touch the quadratic table, so it is deleted separately below.
  Remove();
  delete _QuadraticPartitions;
  _QuadraticPartitions = nullptr;
}

VyrBaseUnknown* VyrQelStudioOfMesh::CreateItself() const
{
  return new VyrQelStudioOfMesh();
}

// Lifecycle -------------------------------------------------------------------------------------

HRESULT VyrQelStudioOfMesh::Initialize(VyrBaseUnknown* base, VyrQelPath* path)
{
  if (!base)
    return VYR_FAIL("no base is given");
  VyrBaseUnknown* answer = nullptr;
  if (FAILED(base->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&answer))) || !answer)
    return VYR_FAIL("the base is not a private mesh part");
  // The old part is released only after the new base has answered, so a failed query leaves the
  // studio on its previous part. Initializing again with the same part also works, because the
  // query has just taken a second reference.
  if (_MeshPartPrivate)
    _MeshPartPrivate->Release();
  _MeshPartPrivate = static_cast<VyrIQelMeshPartPrivate*>(answer);
  VyrIQelMeshManager* manager = _MeshPartPrivate->GetMeshManager();
  if (!manager)
    return VYR_FAIL("the mesh part has no mesh manager");
  VyrIQelMesh* mesh = manager->GetMesh();
  // The manager came with a reference and is needed just long enough to reach the mesh.
  manager->Release();
  if (!mesh)
    return VYR_FAIL("the mesh manager has no mesh");
  // The new mesh is referenced before the old one is released. When the mesh is unchanged, its
  // reference count stays as it was.
  if (mesh != _Mesh)
  {
    mesh->AddRef();
    if (_Mesh)
      _Mesh->Release();
    _Mesh = mesh;
  }
  // Present already when the studio was built from a manager, missing after the default
  // constructor.
  if (!GetNodeTable())
    SetNodeTable(new VyrQelHashPTab(kNodeTableBuckets, kNodeTableGrowth));
  // The first kind that matches wins. A part that matches none leaves the studio's dimension as it
  // was.
  for (const PartKind& kind : kPartKinds)
    if (_MeshPartPrivate->IsATypeOf(kind.name))
    {
      SetDimension(kind.dimension);
      break;
    }
  // The table holds bare partition addresses, so entries listed before this initialization must
  // not survive into it.
  ClearQuadraticPartitions();
  return VyrQelStudioBase::Initialize(base, path);
}

HRESULT VyrQelStudioOfMesh::Remove()
{
  // The buffer was grown with realloc in FindMeshNodes, so it goes back with free, and its size
  // returns to 0 so that the next export allocates afresh.
  std::free(_ExportNodes);
  _ExportNodes = nullptr;
  _ExportNodesSize = 0;
  // The base removal runs while the part and the mesh are still held; releasing them first could
  // leave it working on objects already gone. Both pointers are cleared after release, so the
  // destructor's call after an explicit Remove releases nothing twice here.
  const HRESULT result = VyrQelStudioBase::Remove();
  if (_MeshPartPrivate)
  {
    _MeshPartPrivate->Release();
    _MeshPartPrivate = nullptr;
  }
  if (_Mesh)
  {
    _Mesh->Release();
    _Mesh = nullptr;
  }
  return result;
}

HRESULT VyrQelStudioOfMesh::OpenEdition()
{
  // S_FALSE counts as success, so a studio without a part passes a FAILED test.
  return _MeshPartPrivate ? _MeshPartPrivate->OpenEdition(1) : S_FALSE;
}

// Partitions and domains ------------------------------------------------------------------------

HRESULT VyrQelStudioOfMesh::AddActive(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_UNEXPECTED;
  // In a studio of dimension 2, a partition of dimension 2 takes its domain now, while one of
  // dimension 1 gets none until GetMeshDomain is called for it. A domain that cannot be made does
  // not stop the activation.
  if (partition->GetDimension() >= GetDimension())
    GetMeshDomain(partition);
  return VyrQelStudioBase::AddActive(partition);
}

HRESULT VyrQelStudioOfMesh::RemoveActive(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_UNEXPECTED;
  // The partition's reference on its domain is given back, but the exported tag is left in place.
  // If the partition becomes active again, GetMeshDomain can look up the same domain by that tag.
  if (VyrQelMeshDomain* domain = DomainOf(partition))
  {
    domain->Release();
    partition->SetExported(nullptr);
  }
  return VyrQelStudioBase::RemoveActive(partition);
}

// Looks for the domain in three places, in this order: the live one the partition already holds,
// the mesh's domain with the partition's tag, then a newly created one. The result is borrowed
// from the partition and can be null.
VyrQelMeshDomain* VyrQelStudioOfMesh::GetMeshDomain(VyrIQelStPartition* partition)
{
  if (!partition)
    return nullptr;
  if (VyrQelMeshDomain* domain = DomainOf(partition))
  {
    if (domain->IsAlive())
      return domain;
    // The part's mesh was cleared after the partition took its domain: elements created in the dead
    // domain would be refused, so the partition takes a new one.
    ResetExported(partition);
  }
  if (!_Mesh)
    return nullptr;
  VyrQelMeshDomain* domain = nullptr;
  // Tag 0 stands for no domain, as SetMeshDomain writes it, so it is not looked up.
  const unsigned int tag = *partition->GetPExportedTag();
  if (tag != 0)
    domain = _Mesh->FindDomain(static_cast<int>(tag));
  if (!domain && _MeshPartPrivate)
    _Mesh->CreateDomain(_MeshPartPrivate->GetMeshPart(), domain);
  // The pointer, not a return code, decides whether creation succeeded; a failed creation leaves
  // the partition unchanged.
  if (!domain)
    return nullptr;
  SetMeshDomain(partition, domain);
  domain->Release();  // the creation reference; the partition keeps its own
  return DomainOf(partition);
}

void VyrQelStudioOfMesh::SetMeshDomain(VyrIQelStPartition* partition, VyrQelMeshDomain* domain)
{
  if (!partition)
    return;
  // Referencing the new domain before releasing the old one keeps the domain alive when both are
  // the same.
  if (domain)
    domain->AddRef();
  if (VyrQelMeshDomain* old = DomainOf(partition))
    old->Release();
  partition->SetExported(domain);
  // The tag must follow the domain: FindStPartition compares the two, and GetMeshDomain uses the
  // tag to find the domain again.
  partition->SetExportedTag(domain ? static_cast<unsigned int>(domain->GetTag()) : 0);
}

void VyrQelStudioOfMesh::ResetExported(VyrIQelStPartition* partition)
{
  if (!partition)
    return;
  if (VyrQelMeshDomain* domain = DomainOf(partition))
    domain->Release();
  // Unlike SetMeshDomain with null, this keeps the tag.
  partition->SetExported(nullptr);
}

HRESULT VyrQelStudioOfMesh::GetDomainStamps(int& count, int*& tags, int*& stamps)
{
  // Partitions are walked twice, first to size the arrays and then to fill them; count ends equal
  // to the number of partitions that hold a domain. A partition without a domain gets no entry, so
  // positions do not match partition numbers.
  count = 0;
  int withDomain = 0;
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
    if (DomainOf(partition))
      ++withDomain;
  // The extra element keeps the arrays valid when no partition has a domain. The caller owns both
  // and frees them with delete[].
  tags = new int[static_cast<std::size_t>(withDomain + 1)];
  stamps = new int[static_cast<std::size_t>(withDomain + 1)];
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
    if (VyrQelMeshDomain* domain = DomainOf(partition))
    {
      tags[count] = domain->GetTag();
      stamps[count] = static_cast<int>(domain->GetStamp());
      ++count;
    }
  return S_OK;
}

VyrIQelStPartition* VyrQelStudioOfMesh::FindStPartition(void* exported)
{
  if (!exported)
    return nullptr;
  auto* domain = static_cast<VyrQelMeshDomain*>(exported);
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // The address is compared before the domain is read, so a pointer that belongs to no partition
    // simply finds nothing.
    if (partition->GetExported() != exported)
      continue;
    // A mismatch ends the search with null instead of trying the remaining partitions.
    if (*partition->GetPExportedTag() != static_cast<unsigned int>(domain->GetTag()))
    {
      VYR_QEL_LOG_ERROR("\"Partition tag different of MeshDomain tag\"", E_FAIL);
      return nullptr;
    }
    return partition;
  }
  return nullptr;
}

HRESULT VyrQelStudioOfMesh::Empty(int keepFrozen)
{
  // The host domains of frozen partitions are thawed before the base empties the studio. When
  // keepFrozen is set they are left alone.
  if (!keepFrozen)
    for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
      if (partition->IsFrozen())
        if (VyrQelMeshDomain* domain = DomainOf(partition))
          VyrQelMeshDomainServices::SetFreezed(domain, 0, 0);
  return VyrQelStudioBase::Empty(keepFrozen);
}

HRESULT VyrQelStudioOfMesh::UnFreeze()
{
  bool any = false;
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->IsFrozen())
    {
      partition->UnFreeze();
      any = true;
    }
  // The mesh is notified once, after the whole loop, and not at all when nothing was frozen.
  if (any && _Mesh)
    _Mesh->NotifyChanges();
  return S_OK;
}

// Quadratic partitions --------------------------------------------------------------------------

HRESULT VyrQelStudioOfMesh::AddQuadraticPartition(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_UNEXPECTED;
  // The table is created at the first listing. While it is null, ElementOrder answers with the
  // studio's own order straight away.
  if (!_QuadraticPartitions)
    _QuadraticPartitions = new VyrQelHashPTab(kQuadraticTableBuckets, kQuadraticTableGrowth);
  // FindOrAdd makes a repeated listing harmless: the partition keeps a single entry.
  if (_QuadraticPartitions->FindOrAdd(partition) < 0)
    return E_OUTOFMEMORY;
  return S_OK;
}

void VyrQelStudioOfMesh::ClearQuadraticPartitions()
{
  delete _QuadraticPartitions;
  _QuadraticPartitions = nullptr;
}

VyrQelHashPTab* VyrQelStudioOfMesh::GetQuadraticPartitions()
{
  // Null until a partition is listed. The studio keeps ownership, and the pointer is dead after
  // ClearQuadraticPartitions or a new Initialize.
  return _QuadraticPartitions;
}

int VyrQelStudioOfMesh::ElementOrder(VyrQelStObject* object)
{
  // Only a face can depart from the studio's order, and only after a partition has been listed as
  // quadratic.
  if (!object || object->GetType() != VyrQelStTypeFace || !_QuadraticPartitions)
    return GetElementOrder();
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  if (!sons || n == 0)
    return GetElementOrder();
  bool listed = false;
  bool unlisted = false;
  for (int i = 0; i < n; ++i)
  {
    if (!sons[i])
      continue;
    if (_QuadraticPartitions->IsIn(sons[i]->GetPartition()))
      listed = true;
    else
      unlisted = true;
  }
  if (unlisted)
    return listed ? 2 : 1;
  return listed ? 2 : GetElementOrder();
}

// Studio objects and host entities --------------------------------------------------------------

HRESULT VyrQelStudioOfMesh::Register(VyrQelStObject* object)
{
  if (!object)
    return E_UNEXPECTED;
  // S_FALSE is a success code: edges, faces and elements are not registered here but are found
  // through their nodes.
  if (object->GetDimension() != 0)
    return S_FALSE;
  // The studio node is later looked up by its host node, so a node without one cannot be
  // registered.
  VyrQelNode* host = HostNode(object);
  if (!host)
    return E_UNEXPECTED;
  // Only E_UNEXPECTED from the base counts as failure; its other answers all become S_OK.
  if (VyrQelStudioBase::Register(object) == E_UNEXPECTED)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelStudioOfMesh::Register Failed Node Tag:%d \n", host->GetTag());
    return E_UNEXPECTED;
  }
  return S_OK;
}

VyrQelStNode* VyrQelStudioOfMesh::FindStNode(VyrBaseUnknown* component)
{
  if (!component)
    return nullptr;
  VyrHandle<VyrIQelSelectedNode> selected(component);
  // The cast to void* selects the base lookup by host node address. A component that is not a
  // selected node gives null.
  return selected ? VyrQelStudioBase::FindStNode(static_cast<void*>(selected->GetNode())) : nullptr;
}

VyrQelStEdge* VyrQelStudioOfMesh::FindStEdge(VyrBaseUnknown* component)
{
  if (!component)
    return nullptr;
  VyrHandle<VyrIQelSelectedEdge> selected(component);
  if (!selected)
    return nullptr;
  // A host edge is no object of its own: it is an element and a local edge number, which the
  // overload below turns into two end nodes.
  const VyrQelEdge edge = selected->GetEdge();
  return FindStEdge(edge.GetElement(), edge.GetLocalNumber());
}

VyrQelStFace* VyrQelStudioOfMesh::FindStFace(VyrBaseUnknown* component)
{
  if (!component)
    return nullptr;
  VyrHandle<VyrIQelSelectedFace> selected(component);
  if (!selected)
    return nullptr;
  const VyrQelFace face = selected->GetFace();
  return FindStFace(face.GetElement(), face.GetLocalNumber());
}

VyrQelStEdge* VyrQelStudioOfMesh::FindStEdge(VyrQelElement* element, int localEdge)
{
  if (!element || !element->GetConnectivity())
    return nullptr;
  int count = 0;
  const int* local = nullptr;
  if (FAILED(element->GetConnectivity()->GetEdgeNodes(localEdge, count, local)) || count < 2)
    return nullptr;
  // The first and last entries of the local list are the ends and whatever lies between is
  // skipped. For a list of three, such as 0, 4, 1, the code takes 0 and 1.
  VyrQelStObject* ends[2] = {VyrQelStudioBase::FindStNode(static_cast<void*>(element->GetNode(local[0]))),
                             VyrQelStudioBase::FindStNode(static_cast<void*>(element->GetNode(local[count - 1])))};
  // An end with no studio node means that the edge does not belong to this studio.
  if (!ends[0] || !ends[1])
    return nullptr;
  return VyrQelStEdge::Find(2, ends, nullptr);
}

bool VyrQelStudioOfMesh::FindStEdges(VyrQelElement* element, int localFace, int& count, VyrQelStEdge** edges)
{
  // The caller must give room for all edges of the face. The count is raised before each lookup is
  // tested, so after a false return it includes the null entry and must not be used.
  count = 0;
  if (!element || !element->GetConnectivity() || !edges)
    return false;
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  int n = 0;
  const int* local = nullptr;
  if (connectivity->GetDimension() == 2)
  {
    // A surface element is its own face: its edges in order.
    if (localFace != 0)
      return false;
    n = connectivity->GetNumberOfEdges();
    for (int e = 0; e < n; ++e)
      if (!(edges[count++] = FindStEdge(element, e)))
        return false;
    return true;
  }
  // For other elements the face yields local edge numbers of the element, and each one goes
  // through FindStEdge.
  if (FAILED(connectivity->GetFaceEdges(localFace, n, local)))
    return false;
  for (int e = 0; e < n; ++e)
    if (!(edges[count++] = FindStEdge(element, local[e])))
      return false;
  return true;
}

VyrQelStFace* VyrQelStudioOfMesh::FindStFace(VyrQelElement* element, int localFace)
{
  constexpr int kMaxFaceEdges = 12;
  VyrQelStEdge* edges[kMaxFaceEdges] = {};
  int count = 0;
  if (!FindStEdges(element, localFace, count, edges))
    return nullptr;
  // An array of edge pointers cannot be passed as an array of object pointers, so the entries are
  // copied one by one.
  VyrQelStObject* objects[kMaxFaceEdges] = {};
  for (int i = 0; i < count; ++i)
    objects[i] = edges[i];
  return VyrQelStFace::Find(count, objects, nullptr);
}

VyrQelStObject* VyrQelStudioOfMesh::FindElement(VyrQelElement* element)
{
  if (!element || !element->GetConnectivity())
    return nullptr;
  const int n = element->GetNumberOfNodes();
  std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>(n), nullptr);
  // Nodes stay in the host's local order, which is the order the connectivity describes. One node
  // unknown to the studio is enough to say that the element is not there.
  for (int i = 0; i < n; ++i)
    if (!(nodes[static_cast<std::size_t>(i)] = VyrQelStudioBase::FindStNode(static_cast<void*>(element->GetNode(i)))))
      return nullptr;
  return VyrQelStudioBase::FindElement(element->GetConnectivity(), n, nodes.data());
}

// Fills _ExportNodes with the host nodes of the object, corners first and then one mid node per
// edge. A quadratic triangle gets its corners in slots 0 to 2 and its mid nodes in 3 to 5, so
// nodeCount is 6. The buffer belongs to the studio and the next call overwrites it. If given, tags
// needs room for corners plus edges.
HRESULT VyrQelStudioOfMesh::FindMeshNodes(VyrQelStObject* object, int& edgeCount, int& nodeCount, int* tags)
{
  edgeCount = 0;
  nodeCount = 0;
  if (!object || !object->GetPartition() || object->GetPartition()->GetStudio() != this)
    return E_INVALIDARG;
  // These lists are shared by the whole studio, so they are emptied before use and their contents
  // last only until something else borrows them.
  VyrQelStListOfObjects& nodes = GetWorkNodes();
  VyrQelStListOfObjects& edges = GetWorkEdges();
  nodes.Reset();
  edges.Reset();
  VYR_TRY(object->GetNodesAndEdges(nodes, edges));
  edgeCount = edges.GetNumberOf();
  const int corners = nodes.GetNumberOf();
  // Mid node slots are counted even if the object turns out linear: a triangle always asks for 3 +
  // 3 = 6. The buffer grows but does not shrink before Remove.
  const unsigned int needed = static_cast<unsigned int>(corners + edgeCount);
  if (needed > _ExportNodesSize)
  {
    auto* grown = static_cast<VyrQelNode**>(std::realloc(_ExportNodes, sizeof(VyrQelNode*) * needed));
    // When realloc fails the old block is still valid and still owned by _ExportNodes, so nothing
    // is lost.
    if (!grown)
      return E_OUTOFMEMORY;
    _ExportNodes = grown;
    _ExportNodesSize = needed;
  }
  for (int i = 0; i < corners; ++i)
  {
    VyrQelNode* host = HostNode(nodes[i]);
    if (!host)
      return VYR_FAIL("a corner node has no node in the mesh");
    _ExportNodes[i] = host;
    if (tags)
      tags[i] = host->GetTag();
  }
  nodeCount = corners;
  // A linear object ends here with its corners only, though edgeCount still tells how many edges
  // it has.
  if (ElementOrder(object) < 2)
    return S_OK;
  for (int e = 0; e < edgeCount; ++e)
  {
    VyrQelStObject* edge = edges[e];
    VyrQelStObject* inner = edge->GetInter();
    VyrQelNode* host = inner ? HostNode(inner) : nullptr;
    short n = 0;
    VyrQelStObject** ends = edge->GetFathers(n);
    // A collapsed edge of a degenerate element takes its one node as mid node, inner node or not.
    if (AllowDegenerateElement() && n >= 2 && ends[0] == ends[1])
      host = HostNode(ends[0]);
    else if (!inner)
    {
      if (VyrBaseUnknown* base = GetBase())
      {
        // The error is attached to the studio's base and the creation reference is then dropped.
        // Without a base, only the failure code is returned.
        auto* error = new VyrQelError("StudioERR_0002", "VyrQelStudioError");
        error->SetInformationOnErrorType(2);
        error->Register(base);
        error->Release();
      }
      return VYR_FAIL("an edge of the element has no mid node");
    }
    if (!host)
      return VYR_FAIL("an edge's mid node has no node in the mesh");
    _ExportNodes[nodeCount] = host;
    if (tags)
      tags[nodeCount] = host->GetTag();
    // Raised after the slot is filled, so after a failure nodeCount still tells how many entries
    // are valid.
    ++nodeCount;
  }
  return S_OK;
}

unsigned int VyrQelStudioOfMesh::GetExternalTag(VyrQelStObject* object)
{
  // 0 means that the object has no host entity.
  if (!object || !object->GetExported())
    return 0;
  // The dimension decides which type the exported pointer is cast to, so it must be tested before
  // the tag is read.
  if (object->GetDimension() == 0)
    return static_cast<unsigned int>(HostNode(object)->GetTag());
  return static_cast<unsigned int>(HostElement(object)->GetTag());
}

VyrBaseUnknown* VyrQelStudioOfMesh::GetMeshPart(VyrQelStObject* object)
{
  if (!object || object->GetDimension() == 0)
    return nullptr;
  VyrQelElement* host = HostElement(object);
  // An object without its own host element, such as an edge that was not exported, takes the part
  // of the first element built on it that has one.
  if (!host)
  {
    VyrQelStListOfObjects elements;
    object->GetAllElements(elements);
    for (VyrQelStObject* element : elements)
      if ((host = HostElement(element)))
        break;
  }
  return host ? host->GetMeshPart() : nullptr;
}

// External objects ------------------------------------------------------------------------------

HRESULT VyrQelStudioOfMesh::SetExternal(VyrQelStObject* object, void* external)
{
  if (!object)
    return S_OK;
  auto* host = static_cast<VyrQelNode*>(external);
  const bool node = object->GetDimension() == 0;
  // A host node from outside this mesh is ignored: the call succeeds and the object keeps its
  // former state.
  if (node && host && (!_Mesh || !_Mesh->Contains(host)))
    return S_OK;
  // Unregistering comes before the exported pointer changes, because the node is registered under
  // its old host.
  if (object->GetExported())
    UnRegister(object);
  if (node)
  {
    if (host)
    {
      object->SetExported(host);
      // A tied node already exists in the mesh and must not be exported again; the null case below
      // makes it exportable without taking its host away.
      object->Exportable(0);
    }
    else
      object->Exportable(1);
  }
  else if (external)
    object->SetExported(external);
  VyrQelStudioBase::SetExternal(object, external);
  // An untied node keeps its host node, so it stays registered for it.
  if (node && object->GetExported())
    Register(object);
  return S_OK;
}

HRESULT VyrQelStudioOfMesh::ReplaceExternal(VyrQelStObject* object, void* external)
{
  if (!object)
    return E_INVALIDARG;
  // S_FALSE tells the caller that the object already had this host, and the mesh has not been
  // opened for edition.
  if (object->GetExported() == external)
    return S_FALSE;
  OpenEdition();
  if (object->GetDimension() != 0)
    return S_OK;
  VyrQelStListOfObjects elements;
  object->GetAllElements(elements);
  // The host elements on the old node go first. That takes them off its linked elements, so the
  // test below can tell whether anyone else still uses the node.
  for (VyrQelStObject* element : elements)
  {
    DeleteExportedEntity(element);
    element->SetExported(nullptr);
  }
  if (VyrQelNode* old = HostNode(object))
  {
    UnRegister(object);
    object->SetExported(nullptr);
    // The old node is deleted only when no host element is linked to it, so a node shared with the
    // rest of the mesh stays.
    if (_Mesh && old->GetNumberOfLinkedElements() == 0)
      _Mesh->DeleteNode(old);
  }
  return SetExternal(object, external);
}

namespace
{
// How many studio elements are built on the object.
int StudioUses(VyrQelStObject* object)
{
  VyrQelStListOfObjects elements;
  // -1 keeps a failed query apart from an object that no element uses, which gives 0.
  if (FAILED(object->GetAllElements(elements)))
    return -1;
  return elements.GetNumberOf();
}
}  // namespace

HRESULT VyrQelStudioOfMesh::FlagExternalObjects(unsigned char withEdges)
{
  std::vector<VyrQelNode*> remembered;
  // The inner node of an edge is compared with the uses of its edge, hence the two arguments. For
  // a corner node both are the same object.
  auto flag = [&](VyrQelStObject* node, VyrQelStObject* usedBy) -> HRESULT
  {
    VyrQelNode* host = HostNode(node);
    if (!host || host->GetNumberOfLinkedElements() == 0)
      return S_OK;
    const int uses = StudioUses(usedBy);
    if (uses < 0)
      return E_FAIL;
    // More linked host elements than studio elements means that something outside the studio uses
    // the node. With 6 linked and 4 in the studio it becomes external; with 4 and 4 a node that
    // was external is released again.
    if (host->GetNumberOfLinkedElements() > uses)
    {
      // Setting the node's own host again changes no geometry; it marks the node as external and
      // keeps it registered.
      SetExternal(node, host);
      remembered.push_back(host);
    }
    else if (node->IsExternal())
    {
      SetExternal(node, nullptr);
      node->UnFreeze();
      node->Exportable(1);
    }
    return S_OK;
  };
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
  {
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      VYR_TRY(flag(node, node));
    // Only partitions with inner nodes need the walk over their edges.
    if (partition->GetNumberOf(VyrQelStTypeIntNode) > 0)
      for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        if (VyrQelStObject* inner = edge->GetInter())
          VYR_TRY(flag(inner, edge));
  }
  if (!withEdges || remembered.empty())
    return S_OK;

  std::vector<int> offsets;
  std::vector<VyrQelElement*> linked;
  // The elements linked to remembered[r] are linked[offsets[r]] up to, but not including,
  // linked[offsets[r + 1]].
  VYR_TRY(VyrQelMeshModelServices::ComputeLinkedElementsOfNodes(remembered, offsets, linked));
  auto isRemembered = [&](VyrQelNode* host)
  { return std::find(remembered.begin(), remembered.end(), host) != remembered.end(); };
  for (std::size_t r = 0; r < remembered.size(); ++r)
  {
    VyrQelStNode* node = VyrQelStudioBase::FindStNode(static_cast<void*>(remembered[r]));
    if (!node)
      continue;
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    for (int s = 0; sons && s < n; ++s)
    {
      VyrQelStObject* edge = sons[s];
      // An edge is reached from both of its ends; once tied from the first, it is passed over at
      // the second.
      if (!edge || edge->GetDimension() != 1 || edge->IsExternal())
        continue;
      short m = 0;
      VyrQelStObject** ends = edge->GetFathers(m);
      // Both ends must have been flagged during this call; being external from earlier is not
      // enough.
      if (m != 2 || !ends[0]->IsExternal() || !ends[1]->IsExternal() || !isRemembered(HostNode(ends[0])) ||
          !isRemembered(HostNode(ends[1])))
        continue;
      VyrQelNode* a = HostNode(ends[0]);
      VyrQelNode* b = HostNode(ends[1]);
      // Counts the host elements around this node that contain both ends of the edge. With 2 of
      // them and a single studio object built on the edge, one lies outside the studio.
      int both = 0;
      for (int i = offsets[r]; i < offsets[r + 1]; ++i)
      {
        VyrQelElement* element = linked[static_cast<std::size_t>(i)];
        if (element->GetLocalIndex(a) >= 0 && element->GetLocalIndex(b) >= 0)
          ++both;
      }
      short faces = 0;
      edge->GetSons(faces);
      if (both > faces && offsets[r + 1] > offsets[r])
        SetExternal(edge, linked[static_cast<std::size_t>(offsets[r])]);
    }
  }
  return S_OK;
}

HRESULT VyrQelStudioOfMesh::ResetExportedEntities(unsigned char keepExternal)
{
  const int dimension = GetDimension();
  ForEachObject(*this, [&](VyrIQelStPartition*, int, VyrQelStObject* object) {
    if (keepExternal && object->IsExternal())
      return;
    // The object is unregistered while it still has its host, the key it was registered under.
    // Clearing the pointer first would leave a stale entry in the table.
    if (object->GetExported())
      UnRegister(object);
    object->SetExported(nullptr);
    // In a studio of dimension 2, nodes and faces become exportable again while edges keep their
    // setting. No host entity is deleted here.
    if (object->GetDimension() == 0 || object->GetDimension() == dimension)
      object->Exportable(1);
  });
  return S_OK;
}
