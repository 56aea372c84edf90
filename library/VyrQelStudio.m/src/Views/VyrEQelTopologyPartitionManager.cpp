// The studio partitions of a meshing topology: one per active region and domain, and per active and
// external edge and vertex, each linked to the partitions of its boundary.

#include "VyrEQelTopologyPartitionManager.h"

#include "VyrEQelTopStPartition0D.h"
#include "VyrEQelTopStPartition1D.h"
#include "VyrEQelTopStPartition2D.h"
#include "VyrEQelTopStPartition3D.h"
#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtITopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdlib>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopologyPartitionManager, VyrIQelStPartitionManager, "VyrQelTopology",
                     "VyrQelTopologyObj", "VyrQelTopology_Memory", "VyrQelPartitionHexTopology",
                     "VyrQelPartitionHexTopologyObj");
VYR_REGISTER_BOA(VyrIQelStPartitionManager, VyrEQelTopologyPartitionManager);

namespace
{
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;
constexpr int kActiveExternal = kActive | kExternal;
constexpr int kConstraint = 0x10;
constexpr int kHasExternalVertex = 0x1000;
constexpr int kExternalVertexMark = 0x4000;

HRESULT Log(const char* text, HRESULT hr = E_FAIL)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

void Trace(const char* format, unsigned value)
{
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPrint(format, value);
}

bool IsActiveExternal(const VyrQelTopologicalObject* object)
{
  return (object->GetStatus() & kActiveExternal) == kActiveExternal;
}

bool IsActive(const VyrQelTopologicalObject* object) { return (object->GetStatus() & kActive) != 0; }

// Removing a partition: its mesh goes with its fathers' links, then the partition itself.
void RemovePartition(VyrIQelStPartition* partition)
{
  partition->Empty(1);
  partition->Remove();
}

// The partition object stands for one topological object; the creator's reference goes once the
// studio holds it.
template <class Partition>
Partition* MakePartition(VyrQelTopManager* manager, VyrQelTopologicalObject* object)
{
  auto* partition = new (std::nothrow) Partition();
  if (!partition)
    return nullptr;
  partition->SetTopManager(manager);
  partition->SetBase(object);
  partition->SetTag(object->GetTag());
  return partition;
}

// The topology component that the extension lives on, with a reference, or null.
VyrIQelTopology* QueryTopology(VyrBaseUnknown* self)
{
  VyrIQelTopology* topology = nullptr;
  if (FAILED(self->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))))
    return nullptr;
  return topology;
}

// The phase-2 rules of the topology, when it has a rule set.
void RunPhase2Rules(VyrIQelTopology* topology)
{
  if (!topology->GetRulesSet())
    return;
  if (auto* implementation = dynamic_cast<VyrQelExtITopology*>(topology->GetImpl()))
    implementation->ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
}

VyrQelExtITopology* Implementation(VyrIQelTopology* topology)
{
  return topology ? dynamic_cast<VyrQelExtITopology*>(topology->GetImpl()) : nullptr;
}
}  // namespace

VyrEQelTopologyPartitionManager::VyrEQelTopologyPartitionManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologyPartitionManager");
}

VyrEQelTopologyPartitionManager::~VyrEQelTopologyPartitionManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologyPartitionManager");
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  if (_TopManager)
  {
    _TopManager->SetPartitionManager(nullptr);
    _TopManager->Release();
  }
  _TopManager = nullptr;
  _State = NotSynchronized;
}

HRESULT VyrEQelTopologyPartitionManager::Initialize(VyrIQelStudio* studio)
{
  _State = NotSynchronized;
  if (_Studio)
    return S_FALSE;
  if (!studio)
    return VYR_FAIL("no studio is given");
  _Studio = studio;
  _Studio->AddRef();
  VyrIQelTopology* topology = QueryTopology(this);
  if (!topology)
    return VYR_FAIL("the partition manager is not a topology");
  VyrQelTopManager* manager = topology->GetTopologyManager();
  topology->Release();
  if (!manager)
    return Log("\"Failed to find topology manager\"");
  _TopManager = manager;
  _TopManager->AddRef();
  _TopManager->SetPartitionManager(this);
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::Invalidate()
{
  if (_State == NotSynchronized)
    return S_FALSE;
  _State = NotSynchronized;
  SetFeaturesState(FeaturesToRebuild);
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::SynchronizePartitions()
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (_State > NotSynchronized)
    return S_FALSE;
  if (_Synchronization == 0)
    return S_OK;
  return Synchronize();
}

HRESULT VyrEQelTopologyPartitionManager::ApplyUpdateRequest()
{
  if (_Synchronization == 0)
    return S_FALSE;
  if (!_UpdateRequested)
    return S_OK;
  _UpdateRequested = false;
  Invalidate();
  return SynchronizePartitions();
}

HRESULT VyrEQelTopologyPartitionManager::Remove()
{
  if (_Studio)
    _Studio->Release();
  _Studio = nullptr;
  if (_TopManager)
  {
    _TopManager->SetPartitionManager(nullptr);
    _TopManager->Release();
  }
  _TopManager = nullptr;
  _State = NotSynchronized;
  return S_OK;
}

void VyrEQelTopologyPartitionManager::SetMode(int) {}

VyrIQelStPartition* VyrEQelTopologyPartitionManager::GetPartition(unsigned tag)
{
  if (!_Studio || !_TopManager)
    return nullptr;
  return _Studio->GetPartition(tag);
}

void VyrEQelTopologyPartitionManager::SetFeaturesState(int state)
{
  _FeaturesState = state;
  if (!_Studio)
    return;
  if (auto* subsets = dynamic_cast<VyrQelStudioSubsetManager*>(_Studio->GetSubsetManager()))
    subsets->Reset();
}

void VyrEQelTopologyPartitionManager::GetNumberOfMissingPartitions(unsigned& count)
{
  count = 0;
  if (!_Studio || !_TopManager)
    return;
  const auto missing = [&](VyrQelTopologicalObject* first, int mask) {
    for (VyrQelTopologicalObject* object = first; object; object = object->GetNext())
      if ((object->GetStatus() & mask) == mask && !_Studio->GetPartition(object->GetTag()))
        ++count;
  };
  missing(_TopManager->GetFirstRegion(), kActive);
  missing(_TopManager->GetFirstDomain(), kActive);
  missing(_TopManager->GetFirstEdge(), kActiveExternal);
  missing(_TopManager->GetFirstVertex(), kActiveExternal);
}

unsigned VyrEQelTopologyPartitionManager::GetNewTag(unsigned tag)
{
  if (_TopManager)
    if (const VyrQelTopologyStreamResult* result = _TopManager->GetTopologyStreamResult();
        result && result->IsUpdated())
      return result->GetNewTag(tag);
  return tag;
}

// -- Creating partitions -------------------------------------------------------------------------

bool VyrEQelTopologyPartitionManager::IsRetained(VyrQelTopVertex* vertex)
{
  if (!vertex || !IsActiveExternal(vertex))
    return false;
  if (_Studio && _Studio->GetDimension() < 2)
    return true;
  _WorkList.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, kActiveExternal, 0);
  if (_WorkList.Size() != 1 || !static_cast<VyrQelTopEdge*>(_WorkList.GetAt(0))->IsLoop())
    return true;
  if (VyrQelTopManager* manager = vertex->GetTopManager())
    if (VyrIQelStPartition* existing = manager->GetPartitionFromTag(vertex->GetTag());
        existing && existing->GetMeshState() == VyrQelStMeshMeshed)
      return true;
  if (vertex->GetStatus() & kHasExternalVertex)
    if (const VyrQelListOfTopologicalObject* links = vertex->GetExternalLink())
      for (VyrQelTopologicalObject* external : *links)
        if (external && (external->GetStatus() & kExternalVertexMark))
          return true;
  return (vertex->GetStatus() & kConstraint) != 0;
}

VyrIQelStPartition* VyrEQelTopologyPartitionManager::CreatePartition0D(VyrQelTopVertex* vertex)
{
  if (!_Studio || !_TopManager || !vertex)
    return nullptr;
  if (VyrIQelStPartition* existing = _Studio->GetPartition(vertex->GetTag()))
    return existing;
  if (vertex->GetTag() == 0)
  {
    Log("\" Fail to Create 0D Partition: tag = 0\"");
    return nullptr;
  }
  auto* partition = MakePartition<VyrEQelTopStPartition0D>(_TopManager, vertex);
  if (!partition)
    return nullptr;
  partition->Initialize(_Studio, 0, nullptr, nullptr);
  if (VyrQelPointOnSupport* point = partition->CreatePoint())
  {
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    vertex->GetGeometry(cell, path);
    if (!cell)
      partition->SetNoAssociativity(1);
    delete point;
  }
  partition->Release();
  return partition;
}

VyrIQelStPartition* VyrEQelTopologyPartitionManager::CreatePartition1D(VyrQelTopEdge* edge)
{
  if (!_Studio || !_TopManager || !edge)
    return nullptr;
  if (VyrIQelStPartition* existing = _Studio->GetPartition(edge->GetTag()))
    return existing;
  if (edge->GetTag() == 0)
  {
    Log("\" Fail to Create 1D Partition: tag = 0\"");
    return nullptr;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve)
    return nullptr;

  VyrIQelStPartition* fathers[2] = {nullptr, nullptr};
  int orientations[2] = {-1, 1};
  unsigned count = 0;
  if (start == end && !IsRetained(start))
    curve->SetClose();
  else
  {
    curve->SetOpen();
    fathers[0] = CreatePartition0D(start);
    fathers[1] = CreatePartition0D(end);
    count = 2;
  }

  auto* partition = MakePartition<VyrEQelTopStPartition1D>(_TopManager, edge);
  if (!partition)
    return nullptr;
  partition->Initialize(_Studio, count, count ? fathers : nullptr, count ? orientations : nullptr);

  VyrQelTessSupport* support = _Studio->GetGeomSupport();
  if (!support)
  {
    partition->Release();
    return nullptr;
  }
  auto* geometry = new VyrQelTessGeometryCurve(support);
  geometry->SetTessCurve(curve);
  int basicCount = 0;
  VyrQelTessCurve** basics = nullptr;
  if (SUCCEEDED(edge->GetBasicTessCurves(basicCount, basics)) && basics)
  {
    geometry->SetTessCurves(basicCount, basics);
    for (int i = 0; i < basicCount; ++i)
      if (basics[i])
        basics[i]->Release();
    std::free(basics);
  }
  const HRESULT set = partition->SetGeometry(geometry);
  geometry->Release();
  partition->Release();
  if (FAILED(set))
  {
    Log("\" Fail to SetGeometry \"");
    return nullptr;
  }
  return partition;
}

VyrIQelStPartition* VyrEQelTopologyPartitionManager::CreatePartition2D(VyrQelTopDomain* domain)
{
  if (!_Studio || !domain)
    return nullptr;
  if (VyrIQelStPartition* existing = _Studio->GetPartition(domain->GetTag()))
    return existing;
  if (domain->GetTag() == 0)
  {
    Log("\" Fail to Create 2D Partition: tag = 0\"");
    return nullptr;
  }

  std::vector<VyrIQelStPartition*> fathers;
  std::vector<int> orientations;
  {
    std::unique_ptr<VyrQelTopBoundaryIterator> boundary(domain->CreateTopBoundaryIterator(kActiveExternal));
    if (boundary)
    {
      short orientation = 1;
      short newLoop = 0;
      while (VyrQelTopologicalObject* item = boundary->Next(&orientation, &newLoop))
      {
        VyrIQelStPartition* father = nullptr;
        if (item->GetDimension() == VyrQelTopologicalDimension::Edge)
          father = CreatePartition1D(static_cast<VyrQelTopEdge*>(item));
        else if (item->GetDimension() == VyrQelTopologicalDimension::Vertex &&
                 static_cast<VyrQelTopVertex*>(item)->GetDegree(0) == 0)
        {
          Trace("VyrEQelTopologyPartitionManager: IsolatedVertex: %u \n", item->GetTag());
          father = CreatePartition0D(static_cast<VyrQelTopVertex*>(item));
        }
        else
          continue;
        if (!father)
          return nullptr;
        if (fathers.size() == fathers.capacity())
        {
          fathers.reserve(fathers.size() + 10);
          orientations.reserve(orientations.size() + 10);
        }
        fathers.push_back(father);
        orientations.push_back(orientation);
      }
    }
  }

  auto* partition = MakePartition<VyrEQelTopStPartition2D>(_TopManager, domain);
  if (!partition)
    return nullptr;
  partition->Initialize(_Studio, static_cast<unsigned>(fathers.size()), fathers.empty() ? nullptr : fathers.data(),
                        orientations.empty() ? nullptr : orientations.data());
  partition->Release();

  VyrQelArrayOfPtr faces;
  domain->GetTessFaces(faces);
  if (faces.Size() == 0)
  {
    partition->SetNoAssociativity(1);
    SetFathersSupportFaces(partition);
    return partition;
  }
  VyrQelTessSupport* support = _Studio->GetGeomSupport();
  if (!support)
    return nullptr;
  auto* surface = new (std::nothrow) VyrQelTessSurface(support);
  if (!surface)
    return nullptr;
  std::vector<VyrQelTessFace*> tessFaces;
  tessFaces.reserve(static_cast<std::size_t>(faces.Size()));
  for (int i = 1; i <= faces.Size(); ++i)
    tessFaces.push_back(static_cast<VyrQelTessFace*>(faces[i]));
  if (FAILED(surface->SetTessFaces(static_cast<int>(tessFaces.size()), tessFaces.data())))
  {
    surface->Release();
    return nullptr;
  }
  surface->SetBoundaryEquivalent(domain->IsFacesEquivalent(1) != 0);
  const HRESULT set = partition->SetGeometry(surface);
  surface->Release();
  if (FAILED(set))
  {
    Log("\" Fail to SetGeometry \"");
    return nullptr;
  }
  SetFathersSupportFaces(partition);
  return partition;
}

VyrIQelStPartition* VyrEQelTopologyPartitionManager::CreatePartition3D(VyrQelTopRegion* region)
{
  if (!_Studio || !region)
    return nullptr;
  if (VyrIQelStPartition* existing = _Studio->GetPartition(region->GetTag()))
    return existing;
  if (region->GetTag() == 0)
  {
    Log("\" Fail to Create 3D Partition: tag = 0\"");
    return nullptr;
  }
  std::vector<VyrIQelStPartition*> fathers;
  std::vector<int> orientations;
  {
    std::unique_ptr<VyrQelTopBoundaryIterator> boundary(region->CreateTopBoundaryIterator(kActive));
    if (boundary)
    {
      short orientation = 1;
      short newLoop = 0;
      while (VyrQelTopologicalObject* item = boundary->Next(&orientation, &newLoop))
      {
        if (item->GetDimension() != VyrQelTopologicalDimension::Domain)
          continue;
        VyrIQelStPartition* father = CreatePartition2D(static_cast<VyrQelTopDomain*>(item));
        if (!father)
          return nullptr;
        fathers.push_back(father);
        orientations.push_back(orientation);
      }
    }
  }
  auto* partition = MakePartition<VyrEQelTopStPartition3D>(_TopManager, region);
  if (!partition)
    return nullptr;
  partition->Initialize(_Studio, static_cast<unsigned>(fathers.size()), fathers.empty() ? nullptr : fathers.data(),
                        orientations.empty() ? nullptr : orientations.data());
  partition->Release();
  return partition;
}

void VyrEQelTopologyPartitionManager::CollectTessFaces(VyrQelTopologicalObject* object, VyrQelArrayOfPtr& faces)
{
  _WorkList.RemoveAll();
  object->GetConnected(VyrQelTopologicalDimension::Domain, _WorkList, kActive, 0);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(_WorkList))
    if (domain)
      domain->GetTessFaces(faces);
}

HRESULT VyrEQelTopologyPartitionManager::SetFathersSupportFaces(VyrIQelStPartition* partition)
{
  VyrQelStListOfPartitions fathers;
  partition->GetAllFathers(fathers);
  for (int i = 0; i < fathers.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* father = fathers[i];
    if (!father || father->GetDimension() >= 2)
      continue;
    VyrQelTopologicalObject* object = _TopManager ? _TopManager->GetObjectFromStreamNumber(father->GetTag()) : nullptr;
    if (!object)
      continue;
    VyrQelArrayOfPtr faces;
    HRESULT set = S_OK;
    if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
    {
      if (!IsActiveExternal(object))
        continue;
      CollectTessFaces(object, faces);
      unsigned count = 0;
      VyrIQelStPartition** vertices = father->GetFathers(count);
      for (unsigned k = 0; k < count && vertices; ++k)
      {
        VyrIQelStPartition* vertexPartition = vertices[k];
        if (!vertexPartition || vertexPartition->GetDimension() != 0)
          continue;
        VyrQelTopologicalObject* vertex = _TopManager->GetObjectFromStreamNumber(vertexPartition->GetTag());
        if (vertex && vertex->GetDimension() == VyrQelTopologicalDimension::Vertex && IsActiveExternal(vertex))
          CollectTessFaces(vertex, faces);
      }
      auto* curve = dynamic_cast<VyrQelTessGeometryCurve*>(father->GetGeometry());
      if (faces.Size() > 0 && curve)
      {
        std::vector<VyrQelTessFace*> list;
        for (int k = 1; k <= faces.Size(); ++k)
          list.push_back(static_cast<VyrQelTessFace*>(faces[k]));
        set = curve->SetTessFaces(static_cast<int>(list.size()), list.data());
      }
    }
    else if (object->GetDimension() == VyrQelTopologicalDimension::Vertex)
    {
      if (!IsActiveExternal(object))
        continue;
      CollectTessFaces(object, faces);
      if (faces.Size() == 0)
        continue;
      auto* surface = dynamic_cast<VyrQelTessSurface*>(father->GetGeometry());
      if (!father->GetGeometry())
      {
        VyrQelTessSupport* support = _Studio->GetGeomSupport();
        if (!support)
          return S_OK;
        surface = new (std::nothrow) VyrQelTessSurface(support);
        if (!surface)
          return E_OUTOFMEMORY;
        father->SetGeometry(surface);
        surface->Release();
      }
      if (surface)
      {
        std::vector<VyrQelTessFace*> list;
        for (int k = 1; k <= faces.Size(); ++k)
          list.push_back(static_cast<VyrQelTessFace*>(faces[k]));
        set = surface->SetTessFaces(static_cast<int>(list.size()), list.data());
      }
    }
    if (FAILED(set))
      return VYR_FAIL("the surface does not take the faces of its bounding partitions");
  }
  return S_OK;
}

// -- Passes -----------------------------------------------------------------------------------------

HRESULT VyrEQelTopologyPartitionManager::UpdatePartitions(VyrQelMapUIntToPtr* map)
{
  if (!_Studio || !_TopManager)
    return E_UNEXPECTED;
  return CreateMissingPartitions(map);
}

HRESULT VyrEQelTopologyPartitionManager::CreateMissingPartitions(VyrQelMapUIntToPtr* map)
{
  if (!_Studio || !_TopManager)
    return VYR_FAIL("the partition manager has no studio or topology manager");
  const auto enter = [&](VyrQelTopologicalObject* object) {
    if (map && object->GetTag() != 0)
      map->Add(object->GetTag(), object);
    return object->GetTag() != 0;
  };
  const auto missing = [&](VyrQelTopologicalObject* object) { return !_Studio->GetPartition(object->GetTag()); };

  for (VyrQelTopologicalObject* object = _TopManager->GetFirstRegion(); object; object = object->GetNext())
    if (enter(object) && IsActive(object) && missing(object) &&
        !CreatePartition3D(static_cast<VyrQelTopRegion*>(object)))
      return VYR_FAIL("a missing volume partition cannot be created");
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstDomain(); object; object = object->GetNext())
    if (enter(object) && IsActive(object) && missing(object) &&
        !CreatePartition2D(static_cast<VyrQelTopDomain*>(object)))
      return VYR_FAIL("a missing face partition cannot be created");
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstEdge(); object; object = object->GetNext())
    if (enter(object) && IsActiveExternal(object) && missing(object) &&
        !CreatePartition1D(static_cast<VyrQelTopEdge*>(object)))
      return VYR_FAIL("a missing edge partition cannot be created");
  for (VyrQelTopologicalObject* object = _TopManager->GetFirstVertex(); object; object = object->GetNext())
    enter(object);
  return S_OK;
}

bool VyrEQelTopologyPartitionManager::IsValid(VyrQelTopologicalObject* object, VyrIQelStPartition* partition,
                                               int filter, bool regions)
{
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary;
  if (regions)
    boundary.reset(static_cast<VyrQelTopRegion*>(object)->CreateTopBoundaryIterator(filter));
  else
    boundary.reset(static_cast<VyrQelTopDomain*>(object)->CreateTopBoundaryIterator(filter));
  if (!boundary)
    return false;
  VyrQelStListOfPartitions items(10);
  short orientation = 1;
  short newLoop = 0;
  while (VyrQelTopologicalObject* item = boundary->Next(&orientation, &newLoop))
  {
    const VyrQelTopologicalDimension dimension = item->GetDimension();
    const bool expected = regions ? dimension == VyrQelTopologicalDimension::Domain
                                  : (dimension == VyrQelTopologicalDimension::Edge ||
                                     dimension == VyrQelTopologicalDimension::Vertex);
    if (!expected || !item->GetTopManager())
      return false;
    VyrIQelStPartition* itemPartition = item->GetTopManager()->GetPartitionFromTag(item->GetTag());
    if (!itemPartition)
      return false;
    items.Add(itemPartition);
  }
  unsigned count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  if (static_cast<unsigned>(items.GetNumberOf()) != count)
    return false;
  for (unsigned i = 0; i < count; ++i)
    if (!fathers || !items.IsIn(fathers[i]))
      return false;
  return true;
}

HRESULT VyrEQelTopologyPartitionManager::RemoveObsoletePartitions(unsigned& visited)
{
  visited = 0;
  struct Kind
  {
    VyrQelTopologicalDimension dimension;
    VyrQelTopologicalObject* first;
    const char* invalid;
  };
  const Kind kinds[] = {
      {VyrQelTopologicalDimension::Vertex, _TopManager->GetFirstVertex(),
       "\"Invalid operand Number for TopVertex\""},
      {VyrQelTopologicalDimension::Edge, _TopManager->GetFirstEdge(), "\"Invalid operand Number for TopEdge\""},
      {VyrQelTopologicalDimension::Domain, _TopManager->GetFirstDomain(),
       "\"Invalid operand Number for TopDomain\""},
      {VyrQelTopologicalDimension::Region, _TopManager->GetFirstRegion(),
       "\"Invalid operand Number for TopRegion\""},
  };
  VyrQelListOfTopologicalObject objects;
  VyrQelListOfTopologicalObject connected(1);
  for (const Kind& kind : kinds)
  {
    objects.RemoveAll();
    _TopManager->GetListOfUnChained(kind.dimension, objects);
    for (VyrQelTopologicalObject* object = kind.first; object; object = object->GetNext())
      objects.Append(object);
    objects.RemoveDuplicate();

    for (VyrQelTopologicalObject* object : objects)
    {
      if (!object)
        continue;
      ++visited;
      if (object->GetTag() == 0)
        return Log(kind.invalid);
      VyrIQelStPartition* partition = _Studio->GetPartition(object->GetTag());
      switch (kind.dimension)
      {
      case VyrQelTopologicalDimension::Vertex:
        if (partition)
        {
          if (!IsActiveExternal(object))
            RemovePartition(partition);
        }
        else if (IsActiveExternal(object))
        {
          connected.RemoveAll();
          object->GetConnected(VyrQelTopologicalDimension::Edge, connected, kActiveExternal, 0);
          bool loopOnly = false;
          if (connected.Size() == 1)
          {
            VyrQelTopVertex* start = nullptr;
            VyrQelTopVertex* end = nullptr;
            static_cast<VyrQelTopEdge*>(connected.GetAt(0))->GetCurrentVertices(start, end);
            loopOnly = start == end;
          }
          if (!loopOnly)
            for (VyrQelTopologicalObject* edge : connected)
              if (VyrIQelStPartition* edgePartition = edge ? _Studio->GetPartition(edge->GetTag()) : nullptr)
                RemovePartition(edgePartition);
        }
        break;
      case VyrQelTopologicalDimension::Edge:
      {
        if (partition && !IsActiveExternal(object))
          RemovePartition(partition);
        VyrQelTopVertex* ends[2] = {nullptr, nullptr};
        static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(ends[0], ends[1]);
        for (VyrQelTopVertex* vertex : ends)
          if (vertex && !IsRetained(vertex))
            if (VyrIQelStPartition* vertexPartition = _Studio->GetPartition(vertex->GetTag()))
              RemovePartition(vertexPartition);
        break;
      }
      case VyrQelTopologicalDimension::Domain:
        if (partition && !(IsActive(object) && IsValid(object, partition, kActiveExternal, false)))
          RemovePartition(partition);
        break;
      default:
        if (partition && !(IsActive(object) && IsValid(object, partition, kActive, true)))
          RemovePartition(partition);
        break;
      }
    }
    objects.RemoveAll();
  }
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::Synchronize()
{
  if (_State > NotSynchronized)
    return S_FALSE;
  if (!_TopManager || !_Studio)
    return E_UNEXPECTED;
  if (!_TopManager->IsTopologyComputed())
    return S_OK;

  unsigned visited = 0;
  if (FAILED(RemoveObsoletePartitions(visited)))
    return VYR_FAIL("the obsolete partitions cannot be removed");
  VyrQelMapUIntToPtr map(static_cast<int>(visited));
  if (FAILED(CreateMissingPartitions(&map)))
    return VYR_FAIL("the missing partitions cannot be created");

  VyrIQelStPartition* partition = _Studio->GetFirstPartition();
  while (partition)
  {
    VyrIQelStPartition* next = partition->GetNext();
    partition->DeleteSubGeometries();
    const unsigned tag = partition->GetTag();
    void* found = nullptr;
    const char* warning = nullptr;
    if (tag == 0)
      warning = "Warning: Partition without tag\n";
    else if (map.Lookup(tag, found) < 0)
      warning = "Warning: Partition active sans topologie Tag:%d\n";
    else if (!found || !IsActive(static_cast<VyrQelTopologicalObject*>(found)))
      warning = "Warning: Partition sur topologie inactive Tag:%d\n";
    if (!warning)
    {
      partition = next;
      continue;
    }
    Trace(warning, tag);
    partition->Dump(0);
    RemovePartition(partition);
    partition = _Studio->GetFirstPartition();
  }

  VyrQelStListOfPartitions all;
  _Studio->GetAllPartitions(all);
  all.SortByDimension();
  VyrRawCollint tags;
  for (int i = 0; i < all.GetNumberOf(); ++i)
    if (all[i])
      tags.Append(static_cast<int>(all[i]->GetTag()));
  _Studio->SortPartitions(tags);
  _State = Synchronized;
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::Update()
{
  if (!_TopManager || !_Studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _Studio->GetSpecManager();
  VyrQelTopGlobalSpecifications* global = _TopManager->GetMeshSpecs();
  if (!specs || !global)
    return VYR_FAIL("the studio has no spec manager or the topology no global specifications");
  const bool waitForSimplification =
      global->IsSimplificationRequested() && !_TopManager->IsSimplificationComputed();

  if (_State >= RulesRun && _FeaturesState == RulesToRun)
  {
    VyrIQelTopology* topology = QueryTopology(this);
    if (!topology)
      return VYR_FAIL("the partition manager's component gives no topology");
    RunPhase2Rules(topology);
    topology->Release();
    SetFeaturesState(FeaturesToRebuild);
  }
  if (_State == Complete)
    return S_FALSE;
  if (_State == RulesRun)
  {
    if (waitForSimplification)
      return S_FALSE;
    VyrIQelTopology* topology = QueryTopology(this);
    if (!topology)
      return VYR_FAIL("the partition manager's component gives no topology");
    if (VyrQelExtITopology* implementation = Implementation(topology))
    {
      if (specs->GetStripOptimization())
        implementation->BuildStrips();
      implementation->BuildPoints();
    }
    topology->Release();
    _State = Complete;
    return S_FALSE;
  }

  if (_State == NotSynchronized)
  {
    const HRESULT synchronized = Synchronize();
    if (FAILED(synchronized))
      return VYR_FAIL("the partitions could not be synchronised with the topology");
  }
  VyrIQelTopology* topology = QueryTopology(this);
  if (!topology)
    return VYR_FAIL("the partition manager's component gives no topology");
  State state = Complete;
  if (waitForSimplification)
    state = RulesRun;
  else if (VyrQelExtITopology* implementation = Implementation(topology))
  {
    if (specs->GetStripOptimization())
      implementation->BuildStrips();
    implementation->BuildPoints();
  }
  RunPhase2Rules(topology);
  topology->Release();
  SetFeaturesState(FeaturesToRebuild);
  _State = state;
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionManager::UpdateGeometricFeatures()
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (_State < Synchronized || _FeaturesState > FeaturesToRebuild)
    return S_FALSE;
  if (!_TopManager)
    return VYR_FAIL("the partition manager has no topology manager");
  auto* subsets = dynamic_cast<VyrQelStudioSubsetManager*>(_Studio->GetSubsetManager());
  if (!subsets)
    return S_OK;
  VyrIQelTopology* topology = QueryTopology(this);
  if (!topology)
    return VYR_FAIL("the partition manager's component gives no topology");
  VyrQelRulesSet* rules = topology->GetRulesSet();
  topology->Release();
  if (!rules)
    return S_FALSE;

  VyrQelList<VyrQelGeometricFeature> listA;
  if (VyrIQelLocalSpecificationAccess_var access(_Studio); access)
  {
    VyrListValVyrBaseUnknown_var locals;
    access->GetSpecifications("VyrQelStudioFilletSpec", locals);
    for (int i = 1; i <= locals.Size(); ++i)
      if (VyrIQelTopologySpecification_var specification(locals[i]); specification)
        specification->RecognizeFeatures(listA);
  }

  const auto runRules = [&](const char* type) {
    VyrQelRuleFilter filter;
    filter.Component = "Topology";
    filter.Type = type;
    filter.Active = 1;
    VyrQelList<VyrIQelRule> found;
    rules->GetRules(found, filter);
    for (int i = 0; i < found.Size(); ++i)
    {
      VyrIQelRule* rule = found[i];
      if (!rule)
        break;
      rule->Execute(this, static_cast<VyrQelRuleProcessPhase>(2));
    }
  };
  VyrQelList<VyrQelGeometricFeature> listB;
  rules->GetGeometricFeatures(listB, 15);
  if (listB.Size() == 0)
  {
    runRules("VyrQelTopRuleRecognizeFilletRib");
    rules->GetGeometricFeatures(listB, 15);
  }
  const int ribs = listB.Size();
  rules->GetGeometricFeatures(listB, 6);
  if (listB.Size() == ribs)
  {
    runRules("VyrQelTopRuleRecognizeFillet");
    rules->GetGeometricFeatures(listB, 6);
  }

  _TopManager->ActivateAllTessFace(0, nullptr);
  for (int i = 0; i < listA.Size(); ++i)
  {
    VyrQelGeometricFeature* feature = listA[i];
    if (!feature)
      break;
    subsets->AddGeometricFeature(feature);
    feature->Release();
  }
  for (int i = 0; i < listB.Size(); ++i)
  {
    VyrQelGeometricFeature* feature = listB[i];
    if (!feature)
      break;
    feature->AddRef();
    subsets->AddGeometricFeature(feature);
    feature->Release();
  }
  const HRESULT updated = subsets->Update();
  if (FAILED(updated))
    return updated;
  _FeaturesState = SubsetUpToDate;
  return S_OK;
}
