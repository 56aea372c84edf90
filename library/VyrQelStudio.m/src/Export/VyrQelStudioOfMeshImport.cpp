// Host meshes brought into a studio of mesh: elements, entity sets, mesh parts, domains and whole
// meshes, and objects copied from another studio of the same host mesh. Every imported object
// keeps the host entity it comes from, so that the next export updates that entity.
#include "VyrQelStudioOfMesh.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelFEEntities.h"
#include "VyrQelHashITab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshDomainsAccess.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStNode.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

namespace
{
// Sizes the fixed host array in CreateFaceOfElement, which refuses a face with a larger node count
// before it writes to that array.
constexpr int kMaxElementNodes = 27;
// A set bit hides a face, so 0x3F stands for bits 0 to 5 all set. An element with four faces and
// mask 0x0F does not match this value; the face loops then skip its faces one by one and make
// nothing.
constexpr unsigned kAllFacesHidden = 0x3F;  // the six face bits of a volume element

// The cast is unchecked. The caller must pass an object of dimension 0, because the exported
// entity of any other object imported here is a VyrQelElement.
VyrQelNode* HostNode(const VyrQelStObject* object)
{
  return object ? static_cast<VyrQelNode*>(object->GetExported()) : nullptr;
}

// The nodes of the studio list as studio nodes, for the partition's creation calls.
std::vector<VyrQelStNode*> NodesOf(const VyrQelStListOfObjects& list)
{
  // The order of the list is kept, since the partition pairs the nodes with the connectivity by
  // position.
  std::vector<VyrQelStNode*> nodes;
  for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(list))
    nodes.push_back(object);
  return nodes;
}

// "StudioERR_0006" on the mesh part whose element could not be imported. The import still fails
// when the error could be registered.
HRESULT ReportImportFailure(VyrIQelMeshPart* part, HRESULT failure)
{
  // The local reference is released only after the error has been registered, whatever the
  // outcome. The value returned is a failure when the caller passes one, so an import loop can
  // return it directly and stop.
  auto* error = new VyrQelError("StudioERR_0006", "VyrQelStudioError");
  error->SetInformationOnErrorType(2);
  error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(part));
  const HRESULT registered = error->Register(part);
  error->Release();
  return FAILED(registered) ? registered : failure;
}

HRESULT PartitionFor(VyrQelStudioOfMesh* studio, VyrIQelStPartition*& partition)
{
  // A partition given by the caller is used as it is. Otherwise the studio makes a work partition
  // of its own dimension and hands it back through the reference, so one call before an import
  // loop serves all its elements.
  if (partition)
    return S_OK;
  return studio->CreateWorkPartition(studio->GetDimension(), partition);
}

// The studio object of one face of a volume element, its nodes made from the element's host nodes
// with the given link mode, shared with nodes already made or not (unique). The connectivity has
// node kinds. The result is the partition's; created stays null when it makes none.
HRESULT CreateFaceOfElement(VyrQelStudioOfMesh* studio, VyrIQelStPartition* partition, VyrQelElement* element,
                            VyrIQelConnectivity* connectivity, int face, int linkMode, unsigned char unique,
                            VyrQelStObject*& created)
{
  // The face lists its nodes as local indices of the element, and both the host nodes and the node
  // kinds are picked through them. A face with local nodes 4, 5, 6 takes element nodes 4, 5, 6 and
  // kinds[4], kinds[5], kinds[6], stored at positions 0, 1, 2 to match the face's own
  // connectivity.
  created = nullptr;
  const int* kinds = connectivity->GetNodeKinds();
  int count = 0;
  const int* local = nullptr;
  VyrIQelConnectivity* faceConnectivity = connectivity->GetFaceConnectivity(face);
  if (FAILED(connectivity->GetFaceNodes(face, count, local)) || !faceConnectivity || count > kMaxElementNodes)
    return VYR_FAIL("an element face has no connectivity or more nodes than an element can have");
  VyrQelNode* hosts[kMaxElementNodes] = {};
  std::vector<int> faceKinds(count);
  for (int i = 0; i < count; ++i)
  {
    hosts[i] = element->GetNode(local[i]);
    faceKinds[static_cast<std::size_t>(i)] = kinds[local[i]];
  }
  VyrQelStListOfObjects nodes;
  VYR_TRY(
      studio->CreateNodes(partition, count, hosts, nodes, faceKinds.data(), 0, linkMode, nullptr, unique));
  std::vector<VyrQelStNode*> list = NodesOf(nodes);
  // The last argument is the one through which CreateElement passes its reuse flag; faces are
  // requested with 1.
  return partition->CreateObject(faceConnectivity, count, list.data(), created, 1);
}
}  // namespace

// Elements --------------------------------------------------------------------------------------

HRESULT VyrQelStudioOfMesh::CreateElement(VyrIQelStPartition* partition, VyrQelElement* element,
                                          VyrQelStObject*& object, int facesOnly, int reuse, int dimension)
{
  // Brings in one host element either whole or, for a volume with facesOnly, as its visible faces.
  // S_FALSE means the element was skipped without error. After faces are made the result is S_OK
  // but object stays null, so callers must not take a null object for a failure.
  object = nullptr;
  if (!partition || !element)
    return E_INVALIDARG;
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  if (!connectivity || !connectivity->GetDescription())
    return VYR_FAIL("the element's connectivity has no description");
  const int own = connectivity->GetDimension();
  // A negative dimension accepts every element. With dimension 2, a volume element (own 3) is
  // skipped and a face element (own 2) is imported.
  if (dimension >= 0 && dimension != own)
    return S_FALSE;
  const bool volume = own == 3;
  if (facesOnly && volume && (element->GetFaceMask() & kAllFacesHidden) == kAllFacesHidden)
    return S_FALSE;
  const int* kinds = connectivity->GetNodeKinds();
  if (!kinds)
    return VYR_FAIL("the element's connectivity has no node kinds");

  // Elements of lower dimension have no hidden faces to drop, so with facesOnly they still go
  // through the whole-element path below.
  if (facesOnly && volume)
  {
    for (int face = 0; face < connectivity->GetNumberOfFaces(); ++face)
    {
      // Bit i of the mask hides face i: with mask 0x05 faces 0 and 2 are skipped and the others
      // are made.
      if (element->GetFaceMask() & (1u << face))
        continue;
      VyrQelStObject* created = nullptr;
      const HRESULT result = CreateFaceOfElement(this, partition, element, connectivity, face, 1, 0, created);
      if (FAILED(result))
        return result;
      // Several faces can point to the same host element. They get the link only, while the
      // whole-element path also registers its object in the studio.
      if (result == S_OK && created)
        created->SetExported(element);
    }
    return S_OK;
  }

  const int n = element->GetNumberOfNodes();
  // The kinds are copied because CreateNodes takes a writable array; the connectivity must supply
  // at least n of them.
  std::vector<int> nodeKinds(kinds, kinds + n);
  VyrQelStListOfObjects nodes;
  // The studio nodes must exist before the object, which is built from them. A failure of
  // CreateObject therefore comes after the nodes were made.
  VYR_TRY(CreateNodes(partition, n, element->GetNodes(), nodes, nodeKinds.data(), 0, 1, nullptr, 1));
  std::vector<VyrQelStNode*> list = NodesOf(nodes);
  VYR_TRY(partition->CreateObject(connectivity, n, list.data(), object, static_cast<unsigned char>(reuse)));
  if (object)
  {
    object->SetExported(element);
    Register(object);
  }
  return S_OK;
}

HRESULT VyrQelStudioOfMesh::CreateElementFaces(VyrIQelStPartition* partition, VyrQelElement* element,
                                               VyrQelStListOfObjects& faces)
{
  // Makes the visible faces of an element for use inside the studio only. Unlike CreateElement it
  // sets no link from a face to the host element, and it uses link mode 2 for the nodes.
  if (!partition || !element)
    return E_INVALIDARG;
  if ((element->GetFaceMask() & kAllFacesHidden) == kAllFacesHidden)
    return S_FALSE;
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  if (!connectivity || !connectivity->GetDescription() || !connectivity->GetNodeKinds())
    return VYR_FAIL("the element's connectivity has no description or node kinds");
  for (int face = 0; face < connectivity->GetNumberOfFaces(); ++face)
  {
    if (element->GetFaceMask() & (1u << face))
      continue;
    VyrQelStObject* created = nullptr;
    VYR_TRY(CreateFaceOfElement(this, partition, element, connectivity, face, 2, 0, created));
    if (created)
    {
      // The face is marked as not exportable, since the host mesh already holds the element it
      // belongs to. Faces are appended to the list, so entries the caller had there remain, as do
      // those added before a failure.
      created->Exportable(0);
      faces.Add(created);
    }
  }
  return S_OK;
}

HRESULT VyrQelStudioOfMesh::CreateStFace(VyrIQelStPartition* partition, VyrQelElement* element, int localFace,
                                         VyrQelStFace*& face)
{
  // Makes one face by its local number. The face mask is not consulted, so a hidden face can be
  // requested too, and a partition that returns no face counts as a failure here, whereas
  // CreateElement passes over it.
  face = nullptr;
  if (!partition || !element || localFace < 0)
    return E_INVALIDARG;
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  if (!connectivity || !connectivity->GetNodeKinds())
    return VYR_FAIL("the element has no connectivity or no node kinds");
  VyrQelStObject* created = nullptr;
  const HRESULT result =
      CreateFaceOfElement(this, partition, element, connectivity, localFace, 1, 1, created);
  if (FAILED(result))
    return result;
  if (result == S_OK && created)
    created->SetExported(element);
  face = static_cast<VyrQelStFace*>(created);
  return face ? S_OK : VYR_FAIL("the partition made no face of the element");
}

// Nodes by tag ----------------------------------------------------------------------------------

HRESULT VyrQelStudioOfMesh::CreateNodesFromTag(VyrIQelStPartition* partition, int n, const int* tags,
                                               VyrQelStListOfObjects& nodes, int* kinds, int locateMode, int linkMode)
{
  // All tags are resolved before CreateNodes is called, so an unknown tag fails the call with no
  // studio node made.
  if (!partition || !_Mesh)
    return E_UNEXPECTED;
  std::vector<VyrQelNode*> hosts;
  try
  {
    hosts.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  }
  catch (const std::bad_alloc&)
  {
    // The allocation error is turned into an HRESULT here, so it does not leave the method as an
    // exception.
    return OutOfMemory();
  }
  for (int i = 0; i < n; ++i)
    if (!(hosts[static_cast<std::size_t>(i)] = _Mesh->FindNode(tags[i])))
      return VYR_FAIL("a tag names no node of the mesh");
  return CreateNodes(partition, n, hosts.data(), nodes, kinds, locateMode, linkMode, nullptr, 1);
}

HRESULT VyrQelStudioOfMesh::DeleteNodesFromTag(int n, const int* tags)
{
  // Tags that name no node are passed over. The deletion is not undone on failure: if the third
  // tag names a node that still has elements, the nodes of the first two are already gone.
  if (!_Mesh)
    return VYR_FAIL("the studio has no mesh");
  for (int i = 0; i < n; ++i)
  {
    VyrQelNode* host = _Mesh->FindNode(tags[i]);
    if (!host)
      continue;
    if (host->GetNumberOfLinkedElements() > 0)
      return VYR_FAIL("a node to delete still has elements");
    // A studio node tied to the host node lets it go first, so that it keeps no dangling link.
    if (VyrQelStNode* node = VyrQelStudioBase::FindStNode(static_cast<void*>(host)))
    {
      // The node is unregistered while it still has its host link, because FindStNode looks studio
      // nodes up by that host entity. Only then is the link cleared, and the host node is deleted
      // last.
      UnRegister(node);
      node->SetExported(nullptr);
    }
    if (FAILED(_Mesh->DeleteNode(host)))
      return VYR_FAIL("the mesh does not delete a node");
  }
  return S_OK;
}

// Entity sets, mesh parts, domains and meshes ---------------------------------------------------

HRESULT VyrQelStudioOfMesh::ImportFEEntities(VyrQelStudioOfMesh* studio, VyrQelListOfFEEntities& entities,
                                             VyrIQelStPartition* partition, int reuse)
{
  // Imports the element sets of the list and ignores sets of other entities. Volumes come in as
  // visible faces. The result is that of the last element, so S_FALSE is possible when that
  // element was skipped; callers should test it with FAILED.
  if (!studio)
    return E_INVALIDARG;
  VYR_TRY(PartitionFor(studio, partition));
  HRESULT result = S_OK;
  for (VyrQelFEEntities* set : entities)
  {
    if (!set || set->GetType() != VyrQelFEEntityType::Elements)
      continue;
    VyrQelElement* const* elements = set->GetElements();
    for (int i = 0; i < set->GetNumberOfEntities(); ++i)
    {
      VyrQelStObject* object = nullptr;
      result = studio->CreateElement(partition, elements[i], object, 1, reuse, -1);
      if (FAILED(result))
        return ReportImportFailure(elements[i]->GetMeshPart(), result);
    }
  }
  return result;
}

HRESULT VyrQelStudioOfMesh::ImportMeshParts(VyrQelStudioOfMesh* studio, VyrQelListOfMeshPart& meshParts,
                                            VyrIQelStPartition* partition, int reuse, int dimension,
                                            VyrQelHashITab* filter)
{
  // Works like ImportFEEntities on whole mesh parts, with two ways to narrow the import: the
  // element dimension and a filter of element positions within a part.
  if (!studio)
    return E_INVALIDARG;
  VYR_TRY(PartitionFor(studio, partition));
  HRESULT result = S_OK;
  for (VyrIQelMeshPart* part : meshParts)
  {
    if (!part)
      continue;
    int number = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    {
      // The position is counted before the filter is applied and starts again at 0 for each part.
      // A filter holding 0 and 2 takes the first and the third element of every part.
      const int index = number++;
      if (filter && !filter->IsIn(index))
        continue;
      VyrQelStObject* object = nullptr;
      result = studio->CreateElement(partition, element, object, 1, reuse, dimension);
      if (FAILED(result))
        return ReportImportFailure(part, result);
    }
  }
  return result;
}

namespace
{
HRESULT LoadElements(VyrQelStudioOfMesh& studio, VyrIQelStPartition* partition, int count,
                     VyrQelElement* const* elements)
{
  // Unlike CreateElement with facesOnly, this brings volumes in whole and looks at no face mask.
  // It stops at the first null element or failure, and the elements loaded before that stay in the
  // partition.
  for (int i = 0; i < count; ++i)
  {
    VyrQelElement* element = elements[i];
    if (!element)
      return E_INVALIDARG;
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    if (!connectivity || !connectivity->GetDescription() || !connectivity->GetNodeKinds())
      return VYR_FAIL("an element's connectivity has no description or node kinds");
    const int n = element->GetNumberOfNodes();
    std::vector<int> kinds(connectivity->GetNodeKinds(), connectivity->GetNodeKinds() + n);
    VyrQelStListOfObjects nodes;
    VYR_TRY(studio.CreateNodes(partition, n, element->GetNodes(), nodes, kinds.data(), 0, 1, nullptr, 1));
    std::vector<VyrQelStNode*> list = NodesOf(nodes);
    VyrQelStObject* object = nullptr;
    VYR_TRY(partition->CreateObject(connectivity, n, list.data(), object, 1));
    if (object)
    {
      object->SetExported(element);
      studio.Register(object);
    }
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelStudioOfMesh::LoadMeshDomain(VyrIQelStPartition* partition, VyrQelMeshDomain* domain,
                                           VyrQelMeshDomainsAccess* access)
{
  if (!partition || !domain)
    return E_UNEXPECTED;
  // With an access object the elements are looked up there by the domain's tag; without one the
  // domain's own array is read.
  int count = 0;
  VyrQelElement* const* elements = nullptr;
  if (access)
    access->GetElements(domain->GetTag(), count, elements);
  else
  {
    count = domain->GetNumberOfElements();
    elements = domain->GetElements().data();
  }
  const HRESULT result = LoadElements(*this, partition, count, elements);
  if (FAILED(result))
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelStudioOfMesh::LoadMeshDomain Domain: %x Tag:%d HR:%d\n",
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(domain)),
                                          domain->GetTag(), static_cast<int>(result));
    return result;
  }
  return S_OK;
}

HRESULT VyrQelStudioOfMesh::ImportMeshDomain(VyrIQelStPartition* partition, unsigned int tag, int load,
                                             VyrQelMeshDomainsAccess* access)
{
  // S_FALSE covers two cases: the mesh has no domain of this tag, or the domain was attached to
  // the partition but load is 0. Elements are made only when load is set.
  if (!partition)
    return E_UNEXPECTED;
  VyrQelMeshDomain* domain = _Mesh ? _Mesh->FindDomain(static_cast<int>(tag)) : nullptr;
  if (!domain)
    return S_FALSE;
  // The partition must take its reference before the one from the search is released; in the other
  // order the domain could be destroyed before LoadMeshDomain reads it.
  SetMeshDomain(partition, domain);
  domain->Release();  // the reference of the search; the partition keeps its own
  if (!load)
    return S_FALSE;
  return LoadMeshDomain(partition, domain, access);
}

HRESULT VyrQelStudioOfMesh::ImportMesh(VyrQelStudioOfMesh* studio, VyrIQelMesh* mesh)
{
  // All domains of the mesh go into one work partition of dimension 3, whatever the dimension of
  // the studio. The first failing domain ends the import, and the duration is traced only after a
  // complete one.
  if (!studio || !mesh)
    return E_INVALIDARG;
  const double start = VyrQelTimer(0);
  VyrIQelStPartition* partition = nullptr;
  VYR_TRY(studio->CreateWorkPartition(3, partition));
  for (VyrQelMeshDomain* domain = mesh->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    const HRESULT result = LoadElements(*studio, partition, domain->GetNumberOfElements(), domain->GetElements().data());
    if (FAILED(result))
    {
      VyrQelTraceServices::_Print->TraPrint("VyrQelStudioOfMesh::LoadMeshDomain Domain: %x Tag:%d HR:%d\n",
                                            static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(domain)),
                                            domain->GetTag(), static_cast<int>(result));
      return result;
    }
  }
  VyrQelTraceServices::_Perfo->TraPrint(" Mesh Import in QelStudio : %f\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Copies from another studio of the same host mesh ----------------------------------------------

HRESULT VyrQelStudioOfMesh::ImportObject(VyrIQelStPartition* partition, VyrQelStObject* source,
                                         VyrQelStObject*& object, VyrQelPointOnSupport* point, int mode)
{
  // A node is copied directly, and any other object is rebuilt from its nodes, which are imported
  // first through a nested call. The mode sets the copied node's tie to the host node: 1 and 2
  // link and register it, 2 also moves it to the host coordinates, and 3 marks it external.
  object = nullptr;
  if (!partition || !source)
    return E_INVALIDARG;
  // The cast gives null for a studio of another kind. That stops only the import of elements,
  // since the node branch does not use it.
  auto* sourceStudio = dynamic_cast<VyrQelStudioOfMesh*>(source->GetPartition()->GetStudio());
  if (source->GetDimension() == 0)
  {
    // A node of this studio that already stands for the same host node is returned as it is, so
    // neighbouring objects share their common nodes.
    if (VyrQelStNode* known = VyrQelStudioBase::FindStNode(source->GetExported()))
    {
      object = known;
      return S_OK;
    }
    if (!point)
      return E_INVALIDARG;
    // The host node first: a copy made before a failure here would stay in the partition, linked to
    // nothing, and a later export would give it a host node of its own.
    if (!source->GetExported())
      source->Export(0);
    VyrQelNode* host = HostNode(source);
    if (!host)
      return VYR_FAIL("the imported node has no node in the host mesh");
    VyrQelStNode* created = nullptr;
    HRESULT result = S_OK;
    if (source->IsInter())
    {
      VyrQelStIntNode* inner = nullptr;
      result = partition->CreateIntNode(nullptr, point, inner);
      created = inner;
    }
    else
      result = partition->CreateNode(point, created);
    if (FAILED(result) || !created)
      return result;
    if (mode == 2)
    {
      VyrQelPointOnSupport* work = partition->GetWorkPoint();
      if (work)
      {
        // The work point first takes the whole position on the support, then only its coordinates
        // are replaced by those of the host node.
        work->Copy(point);
        work->SetCoordinates(host->GetCoordinates());
        created->SetPosition(work);
      }
    }
    if (mode == 1 || mode == 2)
    {
      created->SetExported(host);
      Register(created);
    }
    else if (mode == 3)
      SetExternal(created, host);
    object = created;
    return S_OK;
  }

  if (!sourceStudio)
    return VYR_FAIL("the object to import has no source studio");
  int edges = 0;
  int nodeCount = 0;
  // This call also fills the source studio's _ExportNodes, from which the host nodes are read
  // below, so it has to come first.
  VYR_TRY(sourceStudio->FindMeshNodes(source, edges, nodeCount, nullptr));
  VyrIQelConnectivity* connectivity = ComputeConnectivity(source->GetType(), edges, nodeCount);
  if (!connectivity)
    return VYR_FAIL("no connectivity for the imported object");
  VyrQelPointOnSupport* work = partition->GetWorkPoint();
  if (!work)
    return VYR_FAIL("the partition has no work point");
  // A local copy is taken, so the loop does not depend on the source studio's array while nodes
  // are being imported and possibly exported.
  std::vector<VyrQelNode*> hosts(sourceStudio->_ExportNodes, sourceStudio->_ExportNodes + nodeCount);
  // This list is shared by the studio. The nested ImportObject calls in the loop take the node
  // branch and return before they reach this point, so they do not reset it.
  VyrQelStListOfObjects& nodes = GetWorkNodes();
  nodes.Reset();
  for (VyrQelNode* host : hosts)
  {
    VyrQelStObject* node = VyrQelStudioBase::FindStNode(static_cast<void*>(host));
    if (!node)
    {
      VyrQelStNode* sourceNode = sourceStudio->VyrQelStudioBase::FindStNode(static_cast<void*>(host));
      if (sourceNode && sourceNode->GetPosition())
      {
        work->SetCoordinates(sourceNode->GetPosition()->GetCoordinates());
        // In mode 1 the copied coordinates are located on the partition's support, so the new node
        // gets its place there.
        if (mode == 1)
        {
          ActivateSupport(partition);
          work->LocateOnSupport(nullptr, 1);
        }
        VyrQelStObject* copy = nullptr;
        VYR_TRY(ImportObject(partition, sourceNode, copy, work, mode));
        node = copy;
      }
    }
    if (!node)
      return VYR_FAIL("a node of the imported object could not be imported");
    nodes.Add(node);
  }

  // Two nodes of an edge partition go in the curve's direction.
  if (partition->GetDimension() == 1 && nodes.GetNumberOf() >= 2)
  {
    // The work point is set on one end of the curve and the distance of each node from it is
    // measured. With distances 7.5 and 2.0 the two nodes change places. A node without a position
    // keeps distance 0.0.
    work->SetBoundaryPosition(nullptr, -1);
    unsigned int nbFathers = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
    double distances[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>(nodes[i]);
      VyrQelPointOnSupport* position = node->GetPosition();
      if (!position)
        continue;
      // A node lying on a vertex has no place along the curve of its own, so its end is derived
      // from the vertex partition: the first father gives -1, otherwise 1.
      if (position->Is0DPointOnSupport())
        position->SetBoundaryPosition(work, nbFathers == 2 && node->GetPartition() == fathers[0] ? -1 : 1);
      work->ComputeDistance(position, distances[i], nullptr);
    }
    if (distances[0] > distances[1])
    {
      VyrQelStObject* first = nodes[0];
      nodes.Replace(0, nodes[1]);
      nodes.Replace(1, first);
    }
  }

  std::vector<VyrQelStNode*> list = NodesOf(nodes);
  // Success is judged by the object and not by the returned HRESULT.
  partition->CreateObject(connectivity, static_cast<int>(list.size()), list.data(), object, 1);
  if (!object)
    return VYR_FAIL("the imported object could not be made");
  if (source->IsFrozen())
    object->Freeze(0);
  return S_OK;
}

HRESULT VyrQelStudioOfMesh::Export(VyrQelStudioOfMesh* other)
{
  // Copies everything into another studio whose partitions are paired with these by tag. Objects
  // copied before a failure remain there. A node that the other studio does not know and that has
  // no position ends the export with E_INVALIDARG.
  if (!other)
    return E_INVALIDARG;
  for (VyrIQelStPartition* partition = GetFirstPartition(); partition; partition = partition->GetNext())
  {
    VyrIQelStPartition* target = other->GetPartition(partition->GetTag());
    if (!target)
      return VYR_FAIL("a partition has no partition of the same tag in the other studio");
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
      {
        // A node new to the other studio is made at the source node's position.
        VyrQelPointOnSupport* point =
            object->GetDimension() == 0 ? static_cast<VyrQelStNode*>(object)->GetPosition() : nullptr;
        VyrQelStObject* copy = nullptr;
        VYR_TRY(other->ImportObject(target, object, copy, point, 3));
      }
  }
  return S_OK;
}
