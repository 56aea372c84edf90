/*
 * Answers the geometry link for test objects, turning CAD cells and their paths into cell lists,
 * topological objects or studio partitions. A connector stores its pairs of cell and path when it
 * is made, while a specification gathers its pairs afresh from its connector list at each request.
 * Both then go through the same ListCells, ListObjects and ListPartitions, the last starting from
 * the objects that the second finds through the topology manager of the specification's part. The
 * arrays belong to the caller; cells and paths come with a reference, objects and partitions
 * without.
 */
#include "VyrTestConnector.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelTopology.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrResult.h"
#include "VyrVertex.h"
#include "VyrVolume.h"

#include <string>

namespace
{
// Must be the same name as in the definition of VyrEQelTestConnectorLink as an extension, or the
// connectors made here would not find their link.
constexpr const char* kConnectorType = "VyrTestConnector";

// The topology manager of the specification's part, or null.
VyrQelTopManager* ManagerOf(VyrIQelLocalSpecification* specification)
{
  VyrIQelMeshPart* part = nullptr;
  if (!specification || FAILED(specification->GetMeshPart(part)) || !part)
    return nullptr;
  VyrBaseUnknown* component = part->GetComponent("Topology");
  part->Release();
  void* found = nullptr;
  if (!component || FAILED(component->QueryInterface(IID_VyrIQelTopology, &found)) || !found)
    return nullptr;
  auto* topology = static_cast<VyrIQelTopology*>(found);
  // The manager is handed back without a reference, so callers use it and do not release it.
  VyrQelTopManager* manager = topology->GetTopologyManager();
  topology->Release();
  return manager;
}

// The objects of the current topology that stand for a cell.
void ObjectsOf(VyrQelTopManager* manager, VyrCell* cell, VyrQelPath* path, VyrQelListOfTopologicalObject& objects)
{
  if (auto* vertex = dynamic_cast<VyrVertex*>(cell))
  {
    VyrQelTopVertex* top = manager->GetTopVertex(vertex, path, 0, 0);
    // A vertex that has no current one adds nothing, so the list may end up shorter than the
    // cells.
    if (VyrQelTopVertex* current = top ? top->GetCurrentVertex() : nullptr)
      objects.Append(current);
  }
  else if (auto* edge = dynamic_cast<VyrEdge*>(cell))
  {
    VyrQelListOfTopologicalObject edges;
    // One CAD edge may be cut into several basic edges, and several of these may lead to the same
    // current edge, hence the removal of duplicates below.
    manager->GetBasicTopEdges(edge, path, edges, 0, nullptr);
    VyrQelListOfTopologicalObject currents;
    for (int i = 0; i < edges.Size(); ++i)
      static_cast<VyrQelTopEdge*>(edges.GetAt(i))->GetCurrentEdges(0, currents, nullptr);
    currents.RemoveDuplicate();
    // The list gathers over all the cells of a request, so an edge that an earlier cell already
    // brought is left out: two CAD edges merged into one current edge give it once. Locate answers
    // zero or less for an object not in the list.
    for (int i = 0; i < currents.Size(); ++i)
      if (objects.Locate(currents.GetAt(i)) <= 0)
        objects.Append(currents.GetAt(i));
  }
  else if (auto* face = dynamic_cast<VyrFace*>(cell))
  {
    VyrQelTopFace* top = manager->GetTopFaceFromVyrFace(face, path);
    // A face is represented by its first domain alone, and by nothing when it has none.
    if (VyrQelTopDomain* domain = top && top->GetNumberOfDomain() > 0 ? top->GetIemeDomain(0) : nullptr)
      objects.Append(domain);
  }
  else if (auto* volume = dynamic_cast<VyrVolume*>(cell))
  {
    // The active regions built on the volume.
    VyrQelTopVolume* top = manager->GetTopVolume(volume, path);
    // Regions are not reached from the volume but by walking all those of the manager; when the
    // volume has no counterpart in the topology, the walk does not start.
    for (VyrQelTopRegion* region = top ? manager->GetFirstRegion() : nullptr; region; region = region->GetNext())
      if (region->GetVolume() == top && region->IsActive())
        objects.Append(region);
  }
}

// The caller gets two arrays to delete and one reference to release on each cell and each path.
// The extra slot keeps the arrays allocated even without pairs, but it is not filled, so readers
// must go by the count: 2 pairs give arrays of 3 slots and a count of 2.
HRESULT ListCells(const std::vector<std::pair<VyrCell*, VyrQelPath*>>& pairs, int& count, VyrCell**& cells,
                  VyrQelPath**& paths)
{
  count = static_cast<int>(pairs.size());
  cells = new VyrCell*[pairs.size() + 1];
  paths = new VyrQelPath*[pairs.size() + 1];
  for (int i = 0; i < count; ++i)
  {
    cells[i] = pairs[i].first;
    paths[i] = pairs[i].second;
    cells[i]->AddRef();
    paths[i]->AddRef();
  }
  return S_OK;
}

// The objects of the current topology that stand for the cells, in a new array (no references: the
// manager keeps them).
HRESULT ListObjects(VyrIQelLocalSpecification* specification,
                    const std::vector<std::pair<VyrCell*, VyrQelPath*>>& pairs, int& count,
                    VyrQelTopologicalObject**& objects)
{
  // Both results are set before anything can fail, so a caller that gets E_FAIL holds a null array
  // and a zero count.
  count = 0;
  objects = nullptr;
  VyrQelTopManager* manager = ManagerOf(specification);
  if (!manager)
    return E_FAIL;
  VyrQelListOfTopologicalObject found;
  for (const auto& [cell, path] : pairs)
    ObjectsOf(manager, cell, path, found);
  // Here the extra slot closes the array with a null. When no object is found the call still
  // succeeds, with an array of that one null entry to delete.
  objects = new VyrQelTopologicalObject*[found.Size() + 1];
  for (int i = 0; i < found.Size(); ++i)
    objects[count++] = found.GetAt(i);
  objects[count] = nullptr;
  return S_OK;
}

// The studio partitions of those objects, which their studio keeps, as a geometry link gives them: an
// object that has none (a vertex the topology no longer uses, say) is passed over, the count is that of
// the partitions found, and without any the array is left null.
HRESULT ListPartitions(VyrIQelLocalSpecification* specification,
                       const std::vector<std::pair<VyrCell*, VyrQelPath*>>& pairs, int& count,
                       VyrIQelStPartition**& partitions)
{
  count = 0;
  partitions = nullptr;
  int objectCount = 0;
  VyrQelTopologicalObject** objects = nullptr;
  // ListObjects fails only before it allocates, so a return at this point leaves no array behind.
  VYR_TRY(ListObjects(specification, pairs, objectCount, objects));
  VyrQelTopManager* manager = ManagerOf(specification);
  // Sized for the case where every object has a partition, and zeroed: with 3 objects of which one
  // has no partition, the array has 4 slots, the count is 2 and the last two slots stay null.
  partitions = new VyrIQelStPartition*[static_cast<std::size_t>(objectCount) + 1]();
  for (int i = 0; i < objectCount; ++i)
    if (VyrIQelStPartition* partition = manager->GetPartitionFromTag(objects[i]->GetTag()))
      partitions[count++] = partition;
  delete[] objects;
  if (count == 0)
  {
    delete[] partitions;
    partitions = nullptr;
  }
  return S_OK;
}
}  // namespace

// The connector's link: its cells, each under a path narrowed to it.
class VyrEQelTestConnectorLink : public VyrIQelGeometryLink
{
  VYR_DECLARE_CLASS(VyrEQelTestConnectorLink)

public:
  ~VyrEQelTestConnectorLink() override { Clear(); }

  // Replaces the cells held so far. A cell for which no sub-path can be built is dropped silently,
  // so the link may hold fewer cells than it was given.
  void Set(VyrQelPath* bodyPath, const std::vector<VyrCell*>& cells)
  {
    Clear();
    for (VyrCell* cell : cells)
      if (VyrQelPath* path = VyrQelPathServices::BuildSubPath(bodyPath, cell))
      {
        // The pair owns a reference on both: the cell's is taken here, the path's is the one
        // BuildSubPath handed over. Clear releases the two together.
        cell->AddRef();
        _pairs.emplace_back(cell, path);
      }
  }
  HRESULT GetTopologicalObjects(VyrIQelLocalSpecification* specification, int& count,
                                VyrQelTopologicalObject**& objects) override
  {
    return ListObjects(specification, _pairs, count, objects);
  }
  HRESULT GetPartitions(VyrIQelLocalSpecification* specification, int& count,
                        VyrIQelStPartition**& partitions) override
  {
    return ListPartitions(specification, _pairs, count, partitions);
  }
  HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) override
  {
    return ListCells(_pairs, count, cells, paths);
  }

private:
  void Clear()
  {
    for (auto& [cell, path] : _pairs)
    {
      cell->Release();
      path->Release();
    }
    _pairs.clear();
  }
  std::vector<std::pair<VyrCell*, VyrQelPath*>> _pairs;
};

VYR_DEFINE_EXTENSION(VyrEQelTestConnectorLink, VyrIQelGeometryLink, "VyrTestConnector");
VYR_REGISTER_BOA(VyrIQelGeometryLink, VyrEQelTestConnectorLink);

// A memory specification's own link, and that of the host's face capture specification: the cells of
// its connectors that carry no link of their own.
class VyrEQelTestSpecificationLink : public VyrIQelGeometryLink
{
  VYR_DECLARE_CLASS(VyrEQelTestSpecificationLink)

public:
  HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) override
  {
    std::vector<std::pair<VyrCell*, VyrQelPath*>> pairs;
    VyrQelListOfPath held;
    Collect(pairs, held);
    return ListCells(pairs, count, cells, paths);
  }
  HRESULT GetTopologicalObjects(VyrIQelLocalSpecification* specification, int& count,
                                VyrQelTopologicalObject**& objects) override
  {
    std::vector<std::pair<VyrCell*, VyrQelPath*>> pairs;
    VyrQelListOfPath held;
    Collect(pairs, held);
    return ListObjects(specification, pairs, count, objects);
  }
  HRESULT GetPartitions(VyrIQelLocalSpecification* specification, int& count,
                        VyrIQelStPartition**& partitions) override
  {
    std::vector<std::pair<VyrCell*, VyrQelPath*>> pairs;
    VyrQelListOfPath held;
    Collect(pairs, held);
    return ListPartitions(specification, pairs, count, partitions);
  }

private:
  // The pairs borrow their paths from `held`, which must therefore live as long as the pairs are
  // read; this is why each caller declares it beside them.
  void Collect(std::vector<std::pair<VyrCell*, VyrQelPath*>>& pairs, VyrQelListOfPath& held)
  {
    // The supports are asked of the specification that this link extends. If it is not one, or the
    // list cannot be had, no pair is added, and GetLinkedCells then succeeds with a count of 0.
    const VyrIQelLocalSpecification_var local(static_cast<VyrBaseUnknown*>(this));
    VyrQelListOfPath connectors;
    if (!local || FAILED(local->GetSupports("ConnectorList", connectors)))
      return;
    // This list counts from 1, unlike the lists of topological objects above, which are read from
    // 0.
    for (int i = 1; i <= connectors.Size(); ++i)
    {
      VyrQelPath* connector = connectors[i];
      if (!connector)
        continue;
      // Only cells that the path itself designates are taken, so a path made by
      // VyrTestConnectorPath, whose leaf is just given the connector, is not opened through that
      // connector's link.
      for (VyrCell* cell : connector->GetCells())
        if (VyrQelPath* path = VyrQelPathServices::BuildSubPath(connector, cell))
        {
          // The list keeps its own reference, so the one from BuildSubPath is released and the
          // pair takes the pointer back from the list's last position, which is its size.
          held.Append(path);
          path->Release();
          pairs.emplace_back(cell, held[held.Size()]);
        }
    }
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestSpecificationLink, VyrIQelGeometryLink, "VyrQelLocalSpecification_Memory",
                     "VyrQelStudioFaceCaptureSpec");
VYR_REGISTER_BOA(VyrIQelGeometryLink, VyrEQelTestSpecificationLink);

// The failing connector's link: it hands over an array it has begun and then fails.
class VyrEQelTestFailingLink : public VyrIQelGeometryLink
{
  VYR_DECLARE_CLASS(VyrEQelTestFailingLink)

public:
  HRESULT GetTopologicalObjects(VyrIQelLocalSpecification*, int& count, VyrQelTopologicalObject**& objects) override
  {
    // The count stays 0 although an array is handed over, so a caller cannot rely on the count to
    // know whether there is something to delete.
    count = 0;
    objects = new VyrQelTopologicalObject*[1]();
    return E_FAIL;
  }
  HRESULT GetPartitions(VyrIQelLocalSpecification*, int& count, VyrIQelStPartition**& partitions) override
  {
    count = 0;
    partitions = new VyrIQelStPartition*[1]();
    return E_FAIL;
  }
  HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) override
  {
    // This answer leaves two arrays to delete, one for the cells and one for the paths.
    count = 0;
    cells = new VyrCell*[1]();
    paths = new VyrQelPath*[1]();
    return E_FAIL;
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestFailingLink, VyrIQelGeometryLink, "VyrTestFailingConnector");
VYR_REGISTER_BOA(VyrIQelGeometryLink, VyrEQelTestFailingLink);

VyrBaseUnknown* VyrTestMakeFailingConnector() { return new VyrObject("VyrTestFailingConnector"); }

// The cells are stored in the extension behind the link, not in the connector object. The
// interface has no way to set them, so the cast reaches the implementation; if the query fails or
// answers with another class, the connector is returned without cells.
VyrBaseUnknown* VyrTestMakeConnector(VyrQelPath* bodyPath, const std::vector<VyrCell*>& cells)
{
  auto* connector = new VyrObject(kConnectorType);
  void* found = nullptr;
  if (SUCCEEDED(connector->QueryInterface(IID_VyrIQelGeometryLink, &found)) && found)
  {
    auto* link = static_cast<VyrIQelGeometryLink*>(found);
    if (auto* implementation = dynamic_cast<VyrEQelTestConnectorLink*>(link))
      implementation->Set(bodyPath, cells);
    link->Release();
  }
  return connector;
}

VyrQelPath* VyrTestConnectorPath(VyrBaseUnknown* connector)
{
  // The path holds the connector without the body above it; the way to the body lies in the paths
  // that the connector's link keeps for its cells.
  auto* path = new VyrQelPath;
  path->AddObject(connector);
  return path;
}

VyrQelPath* VyrTestCellsPath(VyrQelPath* bodyPath, const std::vector<VyrCell*>& cells)
{
  // Works on a clone, so that the caller's body path does not gain the leaf and the cells.
  VyrQelPath* path = bodyPath->Clone();
  // One leaf object serves all the paths made here and is kept until the process ends. Its type is
  // none of those given a link in this code.
  static VyrObject* const geometry = new VyrObject("VyrTestGeometry");
  path->AddObject(geometry);
  path->SetCells(cells);
  return path;
}

// For "X", the first call puts X below the memory specification and the second puts X_Memory below
// X, so that both descend from the type to which VyrEQelTestSpecificationLink is attached.
void VyrTestDeclareSpecificationType(const char* lateType)
{
  VyrMetaClass::LateType(lateType, "VyrQelLocalSpecification_Memory");
  VyrMetaClass::LateType((std::string(lateType) + "_Memory").c_str(), lateType);
}

// The parent is the plain local specification, to which this code attaches no link. Such a type
// answers from its "ConnectorList" only if it is itself named in the link's definition, as the
// face capture specification is.
void VyrTestDeclareSavedSpecificationType(const char* lateType)
{
  VyrMetaClass::LateType(lateType, "VyrQelLocalSpecification");
  VyrMetaClass::LateType((std::string(lateType) + "_Memory").c_str(), lateType);
}
