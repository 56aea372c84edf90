// Small services around a studio: criteria sets read from the reference files, work studios over
// some partitions, lengths of edge partitions, copies of partitions with their mesh, and the simple
// meshes of vertices and edges.
#include "VyrQelStServices.h"

#include "VyrFileSystem.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrResources.h"

#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// The folders where reference files are looked for, read once per process: the resources folder
// that comes with the library, then the folders of the "VyrReffilesPath" setting, in order.
const VyrListVal<VyrUnicodeString>& ReferenceFolders()
{
  static const VyrListVal<VyrUnicodeString> folders = VyrResources::ReffilesPath();
  return folders;
}

// The first file of that exact name in the "FEM" sub-folder of the reference folders; empty when
// no folder has it.
VyrUnicodeString FindReferenceFile(const std::string& name)
{
  for (const VyrUnicodeString& folder : ReferenceFolders())
  {
    const VyrUnicodeString directory = VyrFileSystem::Join(folder, "FEM");
    VyrListVal<VyrUnicodeString> entries;
    if (FAILED(VyrFileSystem::ListDirectory(directory, entries)))
      continue;
    for (const VyrUnicodeString& entry : entries)
    {
      const VyrUnicodeString path = VyrFileSystem::Join(directory, entry);
      if (VyrFileSystem::FileName(path).Str() == name)
        return path;
    }
  }
  return VyrUnicodeString();
}

// The sets already read, by file name. Work studios load the same few sets again and again, so a
// set is read once and handed out as a copy, which a fresh read would give as it stands: the same
// criteria in the same order, with their activity and records. A kept set holds while the file and
// every folder searched before it show the same stamp, so that a file edited, replaced, or shadowed
// by a new one in an earlier folder is read again. Stamps too close to the read prove nothing yet.
class KeptSets
{
public:
  static KeptSets& Shared()
  {
    static KeptSets kept;
    return kept;
  }

  // A copy of the kept set of that file name, or null when it has to be read.
  VyrIQelCriteriaSet* Copy(const std::string& file)
  {
    const std::lock_guard guard(_lock);
    const auto found = _sets.find(file);
    if (found == _sets.end() || found->second.Stamps != StampsOf(found->second.Path))
      return nullptr;
    VyrIQelCriteriaSet* copy = nullptr;
    VyrQelCriteriaSetServicesPrivate::BuildWithCopy(found->second.Set.Get(), copy, nullptr, nullptr, 1);
    return copy;
  }

  // Keeps a copy of a set just read from `path`, when the stamps can tell a later change.
  void Keep(const std::string& file, const VyrUnicodeString& path, const VyrIQelCriteriaSet* set)
  {
    const std::lock_guard guard(_lock);
    _sets.erase(file);
    std::vector<VyrFileSystem::Stamp> stamps = StampsOf(path);
    for (const VyrFileSystem::Stamp& stamp : stamps)
      if (VyrFileSystem::IsRecent(stamp))
        return;
    VyrIQelCriteriaSet* copy = nullptr;
    if (FAILED(VyrQelCriteriaSetServicesPrivate::BuildWithCopy(set, copy, nullptr, nullptr, 1)) || !copy)
      return;
    Entry& entry = _sets[file];
    entry.Path = path;
    entry.Stamps = std::move(stamps);
    entry.Set.Attach(copy);
  }

private:
  struct Entry
  {
    VyrUnicodeString Path;
    std::vector<VyrFileSystem::Stamp> Stamps;
    VyrIQelCriteriaSet_var Set;
  };

  // The stamps of the "FEM" folders searched up to the one of `path`, then of the file itself.
  static std::vector<VyrFileSystem::Stamp> StampsOf(const VyrUnicodeString& path)
  {
    std::vector<VyrFileSystem::Stamp> stamps;
    const VyrUnicodeString own = VyrFileSystem::Folder(path);
    for (const VyrUnicodeString& folder : ReferenceFolders())
    {
      const VyrUnicodeString directory = VyrFileSystem::Join(folder, "FEM");
      VyrFileSystem::GetStamp(directory, stamps.emplace_back());
      if (directory.Str() == own.Str())
        break;
    }
    VyrFileSystem::GetStamp(path, stamps.emplace_back());
    return stamps;
  }

  std::mutex _lock;
  std::map<std::string, Entry> _sets;
};

// The text of the mesh method that the studio recorded for a partition, when there is one.
bool FindDomainMethod(VyrIQelStPartition* partition, VyrString& method)
{
  VyrIQelStudio* studio = partition->GetStudio();
  auto* base = studio ? dynamic_cast<VyrQelStudioBase*>(studio->GetImpl()) : nullptr;
  if (!base || base->GetDomainsNumber() == 0)
    return false;
  const VyrRawCollint* tags = base->GetDomainTags();
  const VyrQelList<VyrString>* texts = base->GetDomainsInfos();
  if (!tags || !texts)
    return false;
  const int index = tags->Locate(static_cast<int>(partition->GetTag()));
  if (index == 0 || !(*texts)[index - 1])
    return false;
  method = *(*texts)[index - 1];
  return true;
}
}  // namespace

HRESULT VyrQelStServices::BuildCriteriaSet(const char* name, VyrIQelCriteriaSet*& set, unsigned char dump)
{
  set = nullptr;
  if (ReferenceFolders().Size() == 0)
    return E_FAIL;
  const std::string file = std::string(name ? name : "") + "_Optim.xml";
  set = KeptSets::Shared().Copy(file);
  HRESULT loaded = S_OK;
  if (!set)
  {
    const VyrUnicodeString path = FindReferenceFile(file);
    loaded = VyrQelCriteriaSetServices::LoadSet(path, set, 0);
    if (SUCCEEDED(loaded) && set)
      KeptSets::Shared().Keep(file, path, set);
  }
  if (dump && set)
    VyrQelCriteriaSetServicesPrivate::Dump(set);
  return loaded;
}

HRESULT VyrQelStServices::BuildCriteriaSetForGeometry(VyrIQelCriteriaSet* source, VyrIQelCriteriaSet*& set)
{
  set = nullptr;
  if (!source)
    return E_INVALIDARG;
  VyrQelCriteriaSetServicesPrivate::BuildWithCopy(source, set, nullptr, nullptr, 1);
  if (!set)
    return VYR_FAIL("the criteria set cannot be copied");
  const VyrIQelCriterion* deviation = VyrQelCriterionServices::GetCriterion("VyrQelFaceDeviationCriterion");
  if (!deviation)
    return VYR_FAIL("the face deviation criterion is not registered");
  if (set->HasCriterion(deviation))
    set->SetActivity(deviation, 1);
  else
    set->AddCriterion(deviation, 1);
  for (const char* type : {"TR3", "QD4"})
  {
    VyrQelCriterionRecord record;
    record.Connectivity = VyrQelConnectivityServices::GetConnectivity(type);
    record.Kind = VyrQelCriterionRecord::kPerElementType;
    record.FirstLimit = 45.0;
    record.SecondLimit = 20.0;
    record.Flag = 1;
    record.Values = {5.0, 180.0};
    set->AddRecord(deviation, record);
  }
  return S_OK;
}

HRESULT VyrQelStServices::BuildWorkStudio(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                          VyrIQelStudio*& workStudio)
{
  workStudio = nullptr;
  if (!studio)
    return E_INVALIDARG;
  VYR_TRY(NewWorkStudio(workStudio));
  workStudio->Initialize(studio, nullptr);
  VyrQelStListOfPartitions sorted(partitions);
  sorted.SortByDimension();
  for (VyrIQelStPartition* partition : sorted)
  {
    VyrIQelStPartition* created = nullptr;
    const HRESULT imported = workStudio->Import(partition, created, 1, 0, nullptr);
    if (FAILED(imported) || !created)
      return FAILED(imported) ? imported : E_FAIL;
  }
  return S_OK;
}

HRESULT VyrQelStServices::NewWorkStudio(VyrIQelStudio*& workStudio)
{
  workStudio = nullptr;
  auto* host = new (std::nothrow) VyrObject("QelStudioOfStudio");
  if (!host)
    return E_OUTOFMEMORY;
  void* found = nullptr;
  const HRESULT queried = host->QueryInterface(IID_VyrIQelStudio, &found);
  host->Release();
  if (FAILED(queried))
    return queried;
  if (!found)
    return VYR_FAIL("the new host is not a studio");
  workStudio = static_cast<VyrIQelStudio*>(found);
  return S_OK;
}

HRESULT VyrQelStServices::ComputeLength(const VyrIQelStPartition* edge, double& length)
{
  if (!edge)
    return E_INVALIDARG;
  const auto* line = dynamic_cast<const VyrQelExtIStPartition1D*>(const_cast<VyrIQelStPartition*>(edge)->GetImpl());
  const VyrQelTessCurve* curve = line && edge->GetDimension() == 1 ? line->GetCurve() : nullptr;
  if (!curve || curve->GetNumberOfPoints() < 1 || !curve->GetAbscissa())
    return E_UNEXPECTED;
  length = curve->GetAbscissa()[curve->GetNumberOfPoints() - 1];
  return S_OK;
}

namespace
{
// The place of a node in the node chain of an edge partition. On a closed chain the vertex node
// stands both first and last: the edge that closes the chain ends there, so the place nearer to the
// edge's other node is taken; elsewhere it is the node's first place.
int PlaceInChain(const VyrQelStListOfObjects& chain, VyrQelStObject* node, VyrQelStObject* other)
{
  const int place = chain.Find(node);
  const int last = chain.GetNumberOf() - 1;
  if (place != 0 || last < 1 || chain[last] != node)
    return place;
  const int near = chain.Find(other);
  return near >= 0 && last - near < near ? last : place;
}
}  // namespace

HRESULT VyrQelStServices::CopyPartitions(VyrQelStListOfPartitions& sources, VyrQelStListOfPartitions& targets,
                                         unsigned char withMesh)
{
  const int count = sources.GetNumberOf();
  if (count != targets.GetNumberOf())
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    targets[i]->CopyAttributes(sources[i]);
  if (!withMesh)
    return S_OK;

  // Sizing, the method text and the table of copied nodes.
  std::size_t capacity = 0;
  VyrIQelStPartition* busiest = nullptr;
  for (VyrIQelStPartition* source : sources)
  {
    capacity += static_cast<std::size_t>(source->GetNumberOf(0)) + 2;
    if (!busiest || source->GetNumberOf(2) > busiest->GetNumberOf(2))
      busiest = source;
  }
  VyrString method("NewMesh1");
  if (busiest)
    FindDomainMethod(busiest, method);
  std::unordered_map<VyrQelStObject*, VyrQelStNode*> copies;
  copies.reserve(capacity + 1);
  const auto enter = [&](VyrQelStObject* node, VyrQelStNode* copy) -> HRESULT {
    if (copies.size() >= capacity)
      return VYR_FAIL("more nodes are copied than were counted");
    copies.emplace(node, copy);
    return S_OK;
  };

  // Nodes; the end nodes of an edge are shared with its vertex partitions, not copied.
  for (int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* source = sources[i];
    VyrIQelStPartition* target = targets[i];
    VyrQelPointOnSupport* point = target->GetWorkPoint();
    if (!point)
      return E_OUTOFMEMORY;
    for (VyrQelStObject* object = source->GetFirst(0); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      const VyrQelPointOnSupport* position = node->GetPosition();
      if (!position)
        return E_UNEXPECTED;
      if (target->GetDimension() == 2)
        point->Copy(position);
      else
      {
        point->SetCoordinates(position->GetCoordinates());
        VYR_TRY(point->LocateOnSupport(nullptr, 0));
      }
      VyrQelStNode* copy = nullptr;
      target->CreateNode(point, copy);
      if (!copy)
        return E_OUTOFMEMORY;
      VYR_TRY(enter(node, copy));
      if (node->IsFrozen())
        copy->Freeze(0);
      if (node->Flag(0))
        copy->FlagOn(0);
      node->TrackerCheck();
    }
    if (source->GetDimension() == 1)
    {
      unsigned int n = 0;
      VyrIQelStPartition** ends = source->GetFathers(n);
      for (unsigned int k = 0; k < n; ++k)
        for (VyrQelStObject* object = ends[k] ? ends[k]->GetFirst(0) : nullptr; object; object = object->GetNext())
          if (!copies.count(object))
            VYR_TRY(enter(object, static_cast<VyrQelStNode*>(object)));
    }
  }

  // A node that no source holds lies on a partition that stays (a boundary edge or vertex of the
  // domains): the copies share it, as they share the end nodes of an edge.
  const auto copied = [&copies](VyrQelStObject* node) -> VyrQelStNode* {
    const auto found = copies.find(node);
    return found == copies.end() ? nullptr : found->second;
  };
  const auto translate = [&copied](VyrQelStObject* node) -> VyrQelStNode* {
    VyrQelStNode* copy = copied(node);
    return copy ? copy : static_cast<VyrQelStNode*>(node);
  };

  // Edges: those of an edge in the direction of the target's nodes, the inner edges of a face
  // partition as they stand, so that the faces find their sides.
  for (int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* source = sources[i];
    VyrIQelStPartition* target = targets[i];
    const int dimension = source->GetDimension();
    if (dimension != 1 && dimension != 2)
      continue;
    VyrQelStListOfObjects order(10);
    if (dimension == 1)
      VyrQelExtIStPartition1D::GetAllNodes(target, order);
    for (VyrQelStObject* object = source->GetFirst(1); object; object = object->GetNext())
    {
      auto* edge = static_cast<VyrQelStEdge*>(object);
      short n = 0;
      VyrQelStObject** fathers = edge->GetFathers(n);
      std::vector<VyrQelStNode*> nodes;
      for (short k = 0; k < n; ++k)
        nodes.push_back(dimension == 1 ? copied(fathers[k]) : translate(fathers[k]));
      if (dimension == 1 && nodes.size() == 2 &&
          PlaceInChain(order, nodes[1], nodes[0]) < PlaceInChain(order, nodes[0], nodes[1]))
        std::swap(nodes[0], nodes[1]);
      VyrQelStEdge* copy = nullptr;
      VYR_TRY(target->CreateEdge(static_cast<int>(nodes.size()), nodes.data(), copy));
      if (copy && edge->IsFrozen())
        copy->Freeze(0);
    }
  }

  // Faces, on the target edges that join the copied nodes.
  VyrIQelStudio* methodStudio = busiest ? busiest->GetStudio() : nullptr;
  for (int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* source = sources[i];
    VyrIQelStPartition* target = targets[i];
    for (VyrQelStObject* object = source->GetFirst(2); object; object = object->GetNext())
    {
      short n = 0;
      VyrQelStObject** edges = object->GetFathers(n);
      std::vector<VyrQelStEdge*> sides;
      for (short k = 0; k < n; ++k)
      {
        short m = 0;
        VyrQelStObject** ends = edges[k]->GetFathers(m);
        VyrQelStObject* pair[2] = {nullptr, nullptr};
        for (short e = 0; e < m && e < 2; ++e)
          pair[e] = translate(ends[e]);
        VyrQelStEdge* side = pair[0] && pair[1] ? VyrQelStEdge::Find(2, pair, nullptr) : nullptr;
        if (!side)
          return VYR_FAIL("a copied edge's ends are joined by no edge of the copy");
        sides.push_back(side);
      }
      VyrQelStFace* copy = nullptr;
      const HRESULT created = target->CreateFace(static_cast<int>(sides.size()), sides.data(), copy);
      if (methodStudio)
        methodStudio->AddDomainInfo(target, method);
      if (FAILED(created))
        return created;
      if (copy)
      {
        if (object->IsFrozen())
          copy->Freeze(0);
        copy->Exportable(1);
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelStServices::AppendLinkedPartitions(VyrIQelGeometryLink* link,
                                                 VyrIQelLocalSpecification* specification,
                                                 VyrQelStListOfPartitions& partitions)
{
  if (!link)
    return E_INVALIDARG;
  int count = 0;
  VyrIQelStPartition** linked = nullptr;
  const HRESULT listed = link->GetPartitions(specification, count, linked);
  if (SUCCEEDED(listed))
    for (int i = 0; i < count && linked; ++i)
      if (linked[i])
        partitions.Add(linked[i]);
  delete[] linked;
  return listed;
}

HRESULT VyrQelStServices::Mesh0D(VyrIQelStPartition* vertex)
{
  if (!vertex)
    return E_INVALIDARG;
  if (vertex->GetDimension() != 0)
    return E_UNEXPECTED;
  if (vertex->GetFirst(0))
    return S_FALSE;
  if (VyrIQelStSpec* active = vertex->GetActiveSpec())
  {
    VyrIQelStudio* studio = vertex->GetStudio();
    VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
    if (!manager)
      return VYR_FAIL("the vertex's studio has no spec manager");
    return manager->ExecuteSpec(active);
  }
  VyrQelPointOnSupport* point = vertex->CreatePoint();
  if (!point)
    return E_OUTOFMEMORY;
  const HRESULT located = point->LocateOnSupport(nullptr, 1);
  HRESULT result = located;
  if (SUCCEEDED(located))
  {
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(point, node);
    if (!node)
      result = E_OUTOFMEMORY;
  }
  delete point;
  return result;
}

HRESULT VyrQelStServices::Mesh1D(VyrIQelStPartition* edge, int numberOfElements)
{
  return VyrQelStMesher1D::Mesh(edge, VyrQelStIsoDistribution{.Size = 0.0, .NbEdges = numberOfElements, .MinNbEdges = 0}, 0);
}
