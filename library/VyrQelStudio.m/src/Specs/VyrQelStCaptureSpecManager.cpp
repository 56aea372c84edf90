#include "VyrQelStCaptureSpecManager.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelEdge.h"
#include "VyrHandle.h"
#include "VyrQelElement.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{
constexpr const char* kCensusName = "VyrQelStCaptureSpecManager";

// The host mesh of the studio of mesh that a spec belongs to, or null.
VyrQelStudioOfMesh* StudioOfMeshOf(VyrIQelStSpec* spec)
{
  VyrIQelStudio* studio = spec ? spec->GetStudio() : nullptr;
  return studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
}

// The elements of a host mesh by their tag.
std::unordered_map<int, VyrQelElement*> ElementsByTag(VyrIQelMesh* mesh)
{
  std::unordered_map<int, VyrQelElement*> elements;
  for (VyrQelMeshDomain* domain = mesh->GetFirstDomain(); domain; domain = domain->GetNext())
    for (VyrQelElement* element : domain->GetElements())
      if (element)
        elements.emplace(element->GetTag(), element);
  return elements;
}

// The specification is registered with its specs manager when it holds an internal tag.
bool IsRegistered(VyrIQelStSpec* spec)
{
  return spec->GetInternalTag() != 0;
}
}  // namespace

VyrQelStCaptureSpecManager::VyrQelStCaptureSpecManager(VyrQelStSpecsManager* manager) : _SpecsManager(manager)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrQelStCaptureSpecManager::~VyrQelStCaptureSpecManager()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  Reset();
}

bool VyrQelStCaptureSpecManager::IsCaptureSpec(VyrIQelStSpec* spec)
{
  VyrBaseUnknown* impl = spec ? spec->GetImpl() : nullptr;
  const char* type = impl ? impl->IsA() : nullptr;
  return type && std::string_view(type).find("Capture") != std::string_view::npos;
}

HRESULT VyrQelStCaptureSpecManager::RegisterSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_SpecsManager)
    return E_UNEXPECTED;
  if (!IsCaptureSpec(spec))
    return S_FALSE;
  _CaptureSpecs.AddUnique(spec);
  if (!_NodeTable || !_NodePartitions)
    return ComputeNodesPartitionsTab();
  if (!IsRegistered(spec))
    return S_FALSE;
  VyrQelList<VyrIQelStSpec> scratch;
  return CheckNodes(spec, _NodeTable, _NodePartitions, scratch);
}

HRESULT VyrQelStCaptureSpecManager::UnRegisterSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_SpecsManager)
    return E_UNEXPECTED;
  if (!IsCaptureSpec(spec))
    return S_FALSE;
  // The table is rebuilt on the next demand.
  delete _NodeTable;
  _NodeTable = nullptr;
  delete _NodePartitions;
  _NodePartitions = nullptr;
  const int before = _CaptureSpecs.Size();
  _CaptureSpecs.Remove(spec);
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelStCaptureSpecManager::UnRegisterSpec : %x %s \n",
                                          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(spec)),
                                          spec->GetImpl()->IsA());
  return _CaptureSpecs.Size() < before ? S_OK : E_UNEXPECTED;
}

void VyrQelStCaptureSpecManager::Reset()
{
  _CaptureSpecs.RemoveAll();
  delete _NodeTable;
  _NodeTable = nullptr;
  delete _NodePartitions;
  _NodePartitions = nullptr;
}

HRESULT VyrQelStCaptureSpecManager::CheckAllCapture(VyrQelList<VyrIQelStSpec>& badSpecs)
{
  if (!_SpecsManager)
    return E_UNEXPECTED;
  badSpecs.RemoveAll();
  const double start = VyrQelTimer(0);
  HRESULT result = S_FALSE;
  if (const int count = _CaptureSpecs.Size(); count > 0)
  {
    VyrQelHashPTab table(2 * count, 80);
    VyrQelStListOfPartitions partitions(2 * count);
    for (VyrIQelStSpec* spec : _CaptureSpecs)
    {
      if (!spec)
        break;
      if (!IsRegistered(spec))
        continue;
      result = CheckNodes(spec, &table, &partitions, badSpecs);
      if (FAILED(result))
        break;
    }
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\nCheck des captures de maillage: HRESULT= %d Bad Specs= %d \n",
                                          static_cast<int>(result), badSpecs.Size());
  if (VyrQelTraceServices::_Perfo)
    VyrQelTraceServices::_Perfo->TraPrint(" Cpu= %f \n", VyrQelTimer(0) - start);
  return result;
}

HRESULT VyrQelStCaptureSpecManager::CheckMeshSizes(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  for (VyrIQelStSpec* spec : _CaptureSpecs)
  {
    if (!spec)
      break;
    // A spec that cannot check its sizes keeps them: the check only warns.
    if (IsRegistered(spec))
      spec->CheckMeshSizes(studio);
  }
  return S_OK;
}

HRESULT VyrQelStCaptureSpecManager::GetNodesPartitionsTab(VyrQelHashPTab*& table,
                                                          VyrQelStListOfPartitions*& partitions)
{
  table = nullptr;
  partitions = nullptr;
  if (_CaptureSpecs.Size() == 0)
    return S_FALSE;
  HRESULT result = S_OK;
  if (!_NodeTable || !_NodePartitions)
  {
    result = ComputeNodesPartitionsTab();
    if (FAILED(result))
      return result;
  }
  table = _NodeTable;
  partitions = _NodePartitions;
  return result;
}

HRESULT VyrQelStCaptureSpecManager::ComputeNodesPartitionsTab()
{
  if (!_SpecsManager || _NodeTable || _NodePartitions)
    return E_UNEXPECTED;
  _NodeTable = new (std::nothrow) VyrQelHashPTab(100, 80);
  _NodePartitions = new (std::nothrow) VyrQelStListOfPartitions(10);
  if (!_NodeTable || !_NodePartitions)
    return E_OUTOFMEMORY;
  if (_CaptureSpecs.Size() == 0)
    return S_FALSE;
  HRESULT result = S_FALSE;
  for (VyrIQelStSpec* spec : _CaptureSpecs)
  {
    if (!spec)
      break;
    if (!IsRegistered(spec))
      continue;
    VyrQelList<VyrIQelStSpec> scratch;
    result = CheckNodes(spec, _NodeTable, _NodePartitions, scratch);
    if (FAILED(result))
      break;
  }
  return result;
}

HRESULT VyrQelStCaptureSpecManager::CheckNodes(VyrIQelStSpec* spec, VyrQelHashPTab* table,
                                               VyrQelStListOfPartitions* partitions,
                                               VyrQelList<VyrIQelStSpec>& badSpecs)
{
  if (!spec || !table || !partitions)
    return E_INVALIDARG;
  VyrQelStListOfPartitions own(10);
  if (FAILED(spec->GetPartitions(own)))
    return VYR_FAIL("the spec's partitions cannot be read");
  if (own.GetNumberOf() == 0)
    return E_UNEXPECTED;

  VyrIQelStPartition* vertices[2] = {nullptr, nullptr};
  VyrQelNode* ends[2] = {nullptr, nullptr};
  VYR_TRY(GetVertices(spec, vertices, ends));

  // A node goes to the first partition that claims it; a second partition claiming it makes the
  // spec bad, and with it the capture spec that holds the first partition.
  const auto claim = [&](VyrQelNode* node, VyrIQelStPartition* owner) -> HRESULT {
    const int added = table->FindOrAdd(node);
    if (added < 0)
      return E_OUTOFMEMORY;
    if (added == 1)
      return partitions->Add(owner);
    VyrIQelStPartition* recorded = (*partitions)[table->Find(node)];
    if (recorded == owner)
      return S_OK;
    badSpecs.AddUnique(spec);
    if (VyrIQelStSpec* active = recorded ? recorded->GetActiveSpec() : nullptr;
        active && active != spec && active->GetImpl()->IsAKindOf("VyrQelStudioCaptureSpecObj"))
      badSpecs.AddUnique(active);
    return S_OK;
  };

  for (int i = 0; i < 2; ++i)
    if (ends[i] && FAILED(claim(ends[i], vertices[i])))
      return E_OUTOFMEMORY;

  VyrIQelStPartition* owner = nullptr;
  bool hasEdge = false;
  for (VyrIQelStPartition* partition : own)
    if (partition && partition->GetDimension() == 1)
    {
      owner = partition;
      hasEdge = true;
      break;
    }
  if (!hasEdge)
    return S_OK;
  if (!owner)
    return E_UNEXPECTED;
  const auto isEnd = [&ends](const VyrQelNode* node) { return node == ends[0] || node == ends[1]; };

  int edgeCount = 0;
  VyrQelEdge* edges = nullptr;
  const HRESULT read = GetEdges(spec, edgeCount, edges);
  const std::unique_ptr<VyrQelEdge[]> ownedEdges(edges);
  VYR_TRY(read);
  HRESULT queried = S_OK;
  for (int i = 0; i < edgeCount; ++i)
  {
    std::vector<VyrQelNode*> nodes;
    queried = VyrQelMeshModelServices::GetNodes(edges[i], nodes);
    for (VyrQelNode* node : nodes)
      if (node && !isEnd(node) && FAILED(claim(node, owner)))
        return E_OUTOFMEMORY;
  }
  if (FAILED(queried))
    return queried;

  int nodeCount = 0;
  VyrQelNode** internal = nullptr;
  const HRESULT listed = GetNodes(spec, nodeCount, internal);
  const std::unique_ptr<VyrQelNode*[]> ownedNodes(internal);
  VYR_TRY(listed);
  for (int i = 0; i < nodeCount; ++i)
    if (internal[i] && !isEnd(internal[i]) && FAILED(claim(internal[i], owner)))
      return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT VyrQelStCaptureSpecManager::GetEdges(VyrIQelStSpec* spec, int& count, VyrQelEdge*& edges)
{
  count = 0;
  edges = nullptr;
  if (!spec)
    return E_INVALIDARG;
  VyrQelStudioOfMesh* studio = StudioOfMeshOf(spec);
  VyrIQelMesh* mesh = studio ? studio->GetMesh() : nullptr;
  if (!mesh)
    return E_UNEXPECTED;
  int n = 0;
  if (FAILED(spec->GetNumberOfValues(VyrUnicodeString("MeshEdges"), n)) || n <= 0)
    return S_OK;
  std::unique_ptr<VyrQelEdge[]> records(new (std::nothrow) VyrQelEdge[static_cast<std::size_t>(n)]);
  std::unique_ptr<int[]> tags(new (std::nothrow) int[static_cast<std::size_t>(n)]);
  std::unique_ptr<int[]> numbers(new (std::nothrow) int[static_cast<std::size_t>(n)]);
  if (!records || !tags || !numbers)
    return E_OUTOFMEMORY;
  for (int i = 0; i < n; ++i)
    tags[i] = numbers[i] = 0;
  spec->GetLocalSpecification(VyrUnicodeString("MeshEdges"), n, tags.get());
  spec->GetLocalSpecification(VyrUnicodeString("EdgesNumber"), n, numbers.get());
  const std::unordered_map<int, VyrQelElement*> byTag = ElementsByTag(mesh);
  int resolved = 0;
  for (; resolved < n; ++resolved)
  {
    const auto found = byTag.find(tags[resolved]);
    if (found == byTag.end())
      break;
    records[resolved] = VyrQelEdge(found->second, numbers[resolved]);
  }
  count = resolved;
  edges = records.release();
  return resolved == n ? S_OK : E_FAIL;
}

HRESULT VyrQelStCaptureSpecManager::GetNodes(VyrIQelStSpec* spec, int& count, VyrQelNode**& nodes)
{
  count = 0;
  nodes = nullptr;
  if (!spec)
    return E_INVALIDARG;
  VyrQelStudioOfMesh* studio = StudioOfMeshOf(spec);
  VyrIQelMesh* mesh = studio ? studio->GetMesh() : nullptr;
  if (!mesh)
    return E_UNEXPECTED;
  int n = 0;
  if (FAILED(spec->GetNumberOfValues(VyrUnicodeString("InternalNodes"), n)) || n <= 0)
    return S_OK;
  std::unique_ptr<VyrQelNode*[]> found(new (std::nothrow) VyrQelNode*[static_cast<std::size_t>(n)]);
  std::unique_ptr<int[]> tags(new (std::nothrow) int[static_cast<std::size_t>(n)]);
  if (!found || !tags)
    return E_OUTOFMEMORY;
  for (int i = 0; i < n; ++i)
    tags[i] = 0;
  spec->GetLocalSpecification(VyrUnicodeString("InternalNodes"), n, tags.get());
  int resolved = 0;
  for (; resolved < n; ++resolved)
  {
    VyrQelNode* node = mesh->FindNode(tags[resolved]);
    if (!node)
      break;
    found[resolved] = node;
  }
  count = resolved;
  nodes = found.release();
  return resolved == n ? S_OK : E_FAIL;
}

HRESULT VyrQelStCaptureSpecManager::GetVertices(VyrIQelStSpec* spec, VyrIQelStPartition* partitions[2],
                                                VyrQelNode* nodes[2])
{
  partitions[0] = partitions[1] = nullptr;
  nodes[0] = nodes[1] = nullptr;
  if (!spec)
    return E_INVALIDARG;
  VyrQelStListOfPartitions own(10);
  if (FAILED(spec->GetPartitions(own)))
    return VYR_FAIL("the spec's partitions cannot be read");
  std::vector<VyrIQelStPartition*> vertices;
  for (VyrIQelStPartition* partition : own)
    if (partition && partition->GetDimension() == 0)
      vertices.push_back(partition);
  if (vertices.empty())
    return S_OK;
  VyrQelStudioOfMesh* studio = StudioOfMeshOf(spec);
  VyrIQelMesh* mesh = studio ? studio->GetMesh() : nullptr;
  if (!mesh)
    return E_UNEXPECTED;
  int tag = 0;
  bool firstRead = false;
  if (SUCCEEDED(spec->GetLocalSpecification(VyrUnicodeString("FirstNode"), 1, &tag)))
  {
    nodes[0] = mesh->FindNode(tag);
    partitions[0] = vertices[0];
    firstRead = true;
  }
  if (SUCCEEDED(spec->GetLocalSpecification(VyrUnicodeString("LastNode"), 1, &tag)))
  {
    nodes[1] = mesh->FindNode(tag);
    // An edge closed on one vertex lists that vertex once: both ends are on it.
    partitions[1] = firstRead && vertices.size() > 1 ? vertices[1] : vertices[0];
  }
  return S_OK;
}

HRESULT VyrQelStCaptureSpecManager::GetCapturedMeshParts(VyrQelListOfMeshPart*& parts)
{
  parts = nullptr;
  if (!_SpecsManager)
    return E_UNEXPECTED;
  if (_CaptureSpecs.Size() == 0)
    return S_FALSE;
  parts = new (std::nothrow) VyrQelListOfMeshPart();
  if (!parts)
    return E_OUTOFMEMORY;
  HRESULT result = S_OK;
  for (VyrIQelStSpec* spec : _CaptureSpecs)
  {
    if (!spec)
      break;
    VyrQelListOfMeshPart sub;
    result = GetCapturedMeshParts(spec, sub);
    if (FAILED(result))
    {
      delete parts;
      parts = nullptr;
      return result;
    }
    for (VyrIQelMeshPart* part : sub)
      parts->AppendUnique(part);
  }
  return result;
}

HRESULT VyrQelStCaptureSpecManager::GetCapturedMeshParts(VyrIQelStSpec* spec, VyrQelListOfMeshPart& parts)
{
  parts.RemoveAll();
  if (!spec)
    return E_INVALIDARG;
  VyrQelStudioOfMesh* studio = StudioOfMeshOf(spec);
  VyrIQelMesh* mesh = studio ? studio->GetMesh() : nullptr;
  VyrIQelMeshPartPrivate* ownPart = studio ? studio->GetMeshPart() : nullptr;
  if (!mesh || !ownPart)
    return VYR_FAIL("the spec's studio has no mesh or mesh part");
  VyrHandle<VyrIQelMeshManager> model;
  model.Attach(ownPart->GetMeshManager());
  if (!model)
    return VYR_FAIL("the mesh part has no mesh manager");
  VyrQelListOfMeshPart all;
  VYR_TRY(model->GetMeshParts(all));
  VyrQelWorkAccess work(mesh, VyrQelMeshPartWork);
  for (VyrIQelMeshPart* part : all)
    if (part)
      work.SetWork(part, 0);

  VyrQelHashPTab elements(100, 80);
  const auto collect = [&elements](VyrQelElement* element) {
    return !element || elements.FindOrAdd(element) >= 0;
  };
  const auto collectLinked = [&collect](VyrQelNode* node) {
    if (!node)
      return true;
    std::vector<VyrQelElement*> linked(static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
    const int n = linked.empty() ? 0 : node->GetLinkedElements(linked.data());
    for (int i = 0; i < n; ++i)
      if (!collect(linked[i]))
        return false;
    return true;
  };

  // A reading that fails leaves its part of the collection empty: the records that GetEdges and
  // GetNodes resolved before the first identifier that names nothing are dropped.
  int edgeCount = 0;
  VyrQelEdge* edges = nullptr;
  if (FAILED(GetEdges(spec, edgeCount, edges)))
    edgeCount = 0;
  const std::unique_ptr<VyrQelEdge[]> ownedEdges(edges);
  for (int i = 0; i < edgeCount; ++i)
    if (!collect(edges[i].GetElement()))
      return E_OUTOFMEMORY;
  int nodeCount = 0;
  VyrQelNode** internal = nullptr;
  if (FAILED(GetNodes(spec, nodeCount, internal)))
    nodeCount = 0;
  const std::unique_ptr<VyrQelNode*[]> ownedNodes(internal);
  for (int i = 0; i < nodeCount; ++i)
    if (!collectLinked(internal[i]))
      return E_OUTOFMEMORY;
  VyrIQelStPartition* vertices[2] = {nullptr, nullptr};
  VyrQelNode* ends[2] = {nullptr, nullptr};
  if (FAILED(GetVertices(spec, vertices, ends)))
    ends[0] = ends[1] = nullptr;
  for (VyrQelNode* end : ends)
    if (!collectLinked(end))
      return E_OUTOFMEMORY;

  VyrIQelMeshPart* own = ownPart->GetMeshPart();
  for (const VyrQelElement* element : VyrTyped<const VyrQelElement>(elements))
  {
    VyrQelMeshDomain* domain = element ? element->GetMeshDomain() : nullptr;
    VyrIQelMeshPart* part = domain ? domain->GetMeshPart() : nullptr;
    if (!part || work.GetWork(part) != 0 || (own && own->IsEqual(part)))
      continue;
    VyrHandle<VyrIQelMeshPartPrivate> privatePart(part);
    if (!privatePart || !privatePart->HasMesh())
      continue;
    parts.Append(part);
    work.SetWork(part, 1);
  }
  return S_OK;
}
