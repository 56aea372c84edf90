// The studio partitions of a meshing topology: one per active region and domain, and per active and
// external edge and vertex, each linked to the partitions of its boundary.

#include "VyrEQelTopologyPartitionManager.h"

#include "VyrEQelTopologyPartitionManagerLocal.h"
#include "VyrEQelTopStPartition0D.h"
#include "VyrEQelTopStPartition1D.h"
#include "VyrEQelTopStPartition2D.h"
#include "VyrEQelTopStPartition3D.h"
#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace VyrEQelTopologyPartitionManagerLocal;

VYR_DEFINE_EXTENSION(VyrEQelTopologyPartitionManager, VyrIQelStPartitionManager, "VyrQelTopology",
                     "VyrQelTopologyObj", "VyrQelTopology_Memory", "VyrQelPartitionHexTopology",
                     "VyrQelPartitionHexTopologyObj");
VYR_REGISTER_BOA(VyrIQelStPartitionManager, VyrEQelTopologyPartitionManager);

namespace
{
// Status bits that IsRetained tests. kConstraint and kHasExternalVertex are read on the vertex
// itself, while kExternalVertexMark is read on the objects its external link lists.
constexpr int kConstraint = 0x10;
constexpr int kHasExternalVertex = 0x1000;
constexpr int kExternalVertexMark = 0x4000;

// The partition object stands for one topological object; the creator's reference goes once the
// studio holds it.
template <class Partition>
Partition* MakePartition(VyrQelTopManager* manager, VyrQelTopologicalObject* object)
{
  // The caller gets one reference and must release it after Initialize. The tag has to be set here
  // because the studio looks partitions up by tag, and the Create methods rely on that lookup to
  // avoid making a second partition for the same object. Gives null when the allocation fails.
  auto* partition = new (std::nothrow) Partition();
  if (!partition)
    return nullptr;
  partition->SetTopManager(manager);
  partition->SetBase(object);
  partition->SetTag(object->GetTag());
  return partition;
}

}  // namespace

VyrEQelTopologyPartitionManager::VyrEQelTopologyPartitionManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologyPartitionManager");
}

VyrEQelTopologyPartitionManager::~VyrEQelTopologyPartitionManager()
{
  // Same teardown as Remove. Both leave the two pointers null, so a Remove followed by destruction
  // releases nothing twice. The topology manager is told to drop its link to this object before
  // its reference goes, otherwise it would keep pointing at a destroyed partition manager.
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
  // The state goes back to NotSynchronized even when a studio is already held and the call ends
  // with S_FALSE, so the next synchronisation runs again in full.
  _State = NotSynchronized;
  if (_Studio)
    return S_FALSE;
  if (!studio)
    return VYR_FAIL("no studio is given");
  _Studio = studio;
  _Studio->AddRef();
  // QueryTopology hands over a reference that is released as soon as the manager has been read.
  // The manager then gets a reference of its own, given back by Remove or the destructor.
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
  // When nothing is synchronised yet, the features state is left alone too, so the subset manager
  // is not reset by repeated calls.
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
  // S_FALSE means the partitions already match the topology. With _Synchronization at zero the
  // call succeeds without doing anything. Update calls Synchronize directly and is not held back
  // by that switch.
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
  // The flag is cleared before the work, so one request gives one synchronisation whatever its
  // result. Invalidate must come first, because SynchronizePartitions returns at once while the
  // state is above NotSynchronized.
  _UpdateRequested = false;
  Invalidate();
  return SynchronizePartitions();
}

HRESULT VyrEQelTopologyPartitionManager::Remove()
{
  // Once the studio is gone GetPartition gives null and the Create methods refuse to work, until
  // Initialize is given a studio again.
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
  // Changing the state through here also resets the subset manager, when the studio has one of the
  // expected type. UpdateGeometricFeatures writes _FeaturesState directly instead, since a call to
  // this method would reset the subsets it has just filled.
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
  // Counts the objects of a chain that have all the bits of the mask and no partition under their
  // tag. Regions and domains need to be active, edges and vertices must pass the stricter active
  // and external mask, as in the creation pass.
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
  // The tag comes back unchanged without a topology manager, without a stream result, or when that
  // result is not marked as updated.
  if (_TopManager)
    if (const VyrQelTopologyStreamResult* result = _TopManager->GetTopologyStreamResult();
        result && result->IsUpdated())
      return result->GetNewTag(tag);
  return tag;
}

// -- Creating partitions -------------------------------------------------------------------------

bool VyrEQelTopologyPartitionManager::IsRetained(VyrQelTopVertex* vertex)
{
  // Decides whether a vertex needs a 0D partition of its own. The one case where it may not is a
  // vertex whose single active external edge is a loop, such as the seam point of a circle.
  // CreatePartition1D then closes the curve without end points, and RemoveObsoletePartitions
  // removes a vertex partition that is left over. A null, inactive or non-external vertex is not
  // retained.
  if (!vertex || !IsActiveExternal(vertex))
    return false;
  if (_Studio && _Studio->GetDimension() < 2)
    return true;
  // _WorkList is a member that CollectTessFaces also clears and fills, so its content must not be
  // expected to survive a call to either method.
  _WorkList.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, kActiveExternal, 0);
  // Two edges meeting at the vertex, no edge at all, or one edge with two different ends each make
  // the vertex retained. The tests below concern the lone loop.
  if (_WorkList.Size() != 1 || !static_cast<VyrQelTopEdge*>(_WorkList.GetAt(0))->IsLoop())
    return true;
  // A seam vertex that already carries a mesh is kept, since dropping its partition would drop
  // that mesh.
  if (VyrQelTopManager* manager = vertex->GetTopManager())
    if (VyrIQelStPartition* existing = manager->GetPartitionFromTag(vertex->GetTag());
        existing && existing->GetMeshState() == VyrQelStMeshMeshed)
      return true;
  // The loop's vertex is also kept when one of its external links carries the mark, or failing
  // that when its own constraint bit is set.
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
  // An existing partition is returned as it is, so the method can be called once per edge end and
  // still give one partition per vertex.
  if (VyrIQelStPartition* existing = _Studio->GetPartition(vertex->GetTag()))
    return existing;
  // Tag 0 is refused because the tag is the key under which the partition is found again.
  if (vertex->GetTag() == 0)
  {
    Log("\" Fail to Create 0D Partition: tag = 0\"");
    return nullptr;
  }
  auto* partition = MakePartition<VyrEQelTopStPartition0D>(_TopManager, vertex);
  if (!partition)
    return nullptr;
  partition->Initialize(_Studio, 0, nullptr, nullptr);
  // The point serves here as a test and is deleted at once. When it exists but the vertex has no
  // cell in its geometry, the partition is marked as having no associativity.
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

  // The start vertex bounds the edge with orientation -1 and the end vertex with 1.
  VyrIQelStPartition* fathers[2] = {nullptr, nullptr};
  int orientations[2] = {-1, 1};
  unsigned count = 0;
  // A loop whose vertex is not retained becomes a closed curve with no fathers, so count stays 0
  // and Initialize gets null arrays. A loop whose vertex is retained is open: the second
  // CreatePartition0D finds the partition made by the first, and the edge has that same father
  // twice, with orientations -1 and 1.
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
  // The basic curves arrive as an allocated array of references. Each non-null curve is released
  // and the array freed once the geometry has been given them. When the call fails or gives no
  // array, the geometry keeps just the main curve.
  if (SUCCEEDED(edge->GetBasicTessCurves(basicCount, basics)) && basics)
  {
    geometry->SetTessCurves(basicCount, basics);
    for (int i = 0; i < basicCount; ++i)
      if (basics[i])
        basics[i]->Release();
    std::free(basics);
  }
  // The result is kept aside so that the two local references are dropped on success and on
  // failure alike.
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

  // The boundary is walked first and its partitions created on the way, so the face can be
  // initialised with its complete list of fathers. fathers and orientations are filled in step:
  // entry i of one belongs to entry i of the other.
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
        // A vertex becomes a direct father of the face when its degree is 0, that is when no edge
        // would bring it in. Other vertices are skipped here because they are reached through
        // their edges.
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
        // One boundary object without a partition abandons the whole face. The partitions already
        // created for its neighbours on the boundary are not undone, and a later attempt finds
        // them by tag.
        if (!father)
          return nullptr;
        // Room grows ten at a time: the first father reserves 10 places, and the eleventh, finding
        // size and capacity both at 10, reserves 20.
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
  // A face without tessellated faces still gets a partition, with no geometry and marked as not
  // associative. Its edges and vertices are still given the faces of their other domains.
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
  // VyrQelArrayOfPtr is indexed from 1 to Size() included, while the vector built from it starts
  // at 0.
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
  // Works like CreatePartition2D one dimension up: the domains on the boundary become the fathers,
  // and creating them creates their edges and vertices in turn. No geometry is set on a volume
  // partition.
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
  // The array is passed on to each active domain around the object and is not cleared here.
  // SetFathersSupportFaces counts on this to gather the faces of an edge and of its end vertices
  // in one array.
  _WorkList.RemoveAll();
  object->GetConnected(VyrQelTopologicalDimension::Domain, _WorkList, kActive, 0);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(_WorkList))
    if (domain)
      domain->GetTessFaces(faces);
}

HRESULT VyrEQelTopologyPartitionManager::SetFathersSupportFaces(VyrIQelStPartition* partition)
{
  // Gives the edge and vertex partitions bounding a face the tessellated faces of all active
  // domains around them, not just those of this face. An edge shared by two faces is therefore
  // handled again when the second face is created, with the list gathered afresh.
  VyrQelStListOfPartitions fathers;
  partition->GetAllFathers(fathers);
  for (int i = 0; i < fathers.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* father = fathers[i];
    if (!father || father->GetDimension() >= 2)
      continue;
    // The partition's tag is used as the stream number that leads back to its topological object.
    // A father whose object is not found is skipped.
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
      // The faces around the end vertices are added to those along the edge. If edge AB borders
      // two faces and a third touches it at A alone, the third is in the list as well.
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
      // A vertex partition starts without geometry, so the first visit creates a surface to carry
      // the faces and later visits reuse it. When the father already has a geometry of another
      // type, surface stays null and that geometry is left untouched.
      if (!father->GetGeometry())
      {
        VyrQelTessSupport* support = _Studio->GetGeomSupport();
        if (!support)
          return S_OK;
        surface = new (std::nothrow) VyrQelTessSurface(support);
        if (!surface)
          return E_OUTOFMEMORY;
        // The local reference goes right after the hand-over, so the father must hold its own for
        // the surface to be usable below.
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
    // set is still S_OK when a father had no faces or no suitable geometry to receive them, so
    // this stops the loop just for a refusal.
    if (FAILED(set))
      return VYR_FAIL("the surface does not take the faces of its bounding partitions");
  }
  return S_OK;
}
