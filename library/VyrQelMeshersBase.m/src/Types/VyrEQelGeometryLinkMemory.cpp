// The geometry link of topology meshers' local specifications: its paths resolved into topological
// objects and studio partitions.
#include "VyrEQelGeometryLinkMemory.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelTopology.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"

#include <new>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelGeometryLinkMemory, VyrIQelGeometryLink, "VyrQelGeometryLinkMemory");
VYR_REGISTER_BOA(VyrIQelGeometryLink, VyrEQelGeometryLinkMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelGeometryLinkMemory";
}  // namespace

VyrEQelGeometryLinkMemory::VyrEQelGeometryLinkMemory() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelGeometryLinkMemory::~VyrEQelGeometryLinkMemory() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// Replaces the former links instead of adding to them. Nothing resolved is kept, so the next query
// works from the new paths.
HRESULT VyrEQelGeometryLinkMemory::SetLinks(const VyrQelListOfPath& paths)
{
  _paths = paths;
  return S_OK;
}

// The caller's list is emptied first and ends up with the stored paths alone.
HRESULT VyrEQelGeometryLinkMemory::GetLinks(VyrQelListOfPath& paths)
{
  paths.RemoveAll();
  paths.Append(_paths);
  return S_OK;
}

HRESULT VyrEQelGeometryLinkMemory::GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths)
{
  count = 0;
  cells = nullptr;
  paths = nullptr;
  return E_NOTIMPL;
}

// Adds the object of each path to the list. An object that is already topological goes in
// directly; the others go through their cells, which the topology translates. The topology is
// required even when no path needs it.
HRESULT VyrEQelGeometryLinkMemory::ResolvePaths(VyrIQelTopology* topology, const VyrQelListOfPath& paths,
                                                VyrQelListOfTopologicalObject& list)
{
  if (!topology)
    return E_FAIL;
  HRESULT result = S_OK;
  for (VyrQelPath* path : paths)
  {
    // A null path, or one that leads to no object, is passed over and does not fail the
    // resolution.
    VyrBaseUnknown* object = path ? path->GetLastObject() : nullptr;
    if (!object)
      continue;
    // The cast below needs the concrete class, so the kind is asked of the implementation and not
    // of the interface pointer.
    VyrBaseUnknown* impl = object->GetImpl();
    if (impl && impl->IsAKindOf("VyrQelTopologicalObject"))
    {
      list.Append(static_cast<VyrQelTopologicalObject*>(impl));
      continue;
    }
    // Cells: through the cell query, whose pairs the topology maps to its objects.
    int count = 0;
    VyrCell** cells = nullptr;
    VyrQelPath** cellPaths = nullptr;
    result = GetLinkedCells(count, cells, cellPaths);
    // One path whose cells cannot be had ends the whole resolution, and the paths after it are not
    // looked at.
    if (FAILED(result))
      return result;
    // The two lists run in parallel: the same index means the same pair. If the second of three
    // pairs lacks its path, pairs 0 and 2 end up at 0 and 1 in both.
    VyrListPtrVyrCell found;
    std::vector<VyrQelPath*> foundPaths;
    for (int i = 0; i < count; ++i)
      if (cells[i] && cellPaths[i])
      {
        found.Append(cells[i]);
        foundPaths.push_back(cellPaths[i]);
      }
    if (!foundPaths.empty())
      result = topology->GetTopologicalObject(found, foundPaths.data(), 1, list);
    // Runs over all the pairs, also those left out above, because a pair with one half missing
    // still holds a reference on the other.
    for (int i = 0; i < count; ++i)
    {
      if (cells[i])
        cells[i]->Release();
      if (cellPaths[i])
        cellPaths[i]->Release();
    }
    delete[] cells;
    delete[] cellPaths;
  }
  // Several paths can lead to the same object, which must be handed out once.
  list.RemoveDuplicate();
  return result;
}

// Resolves the stored paths against the topology of the part that owns the specification. S_FALSE
// with a null array means that nothing was found. The caller frees the array with delete[]; no
// reference is added to the objects in it.
HRESULT VyrEQelGeometryLinkMemory::GetTopologicalObjects(VyrIQelLocalSpecification* spec, int& count,
                                                         VyrQelTopologicalObject**& objects)
{
  count = 0;
  objects = nullptr;
  if (!spec)
    return E_INVALIDARG;
  VyrIQelMeshPart* part = nullptr;
  if (FAILED(spec->GetMeshPart(part)) || !part)
    return E_UNEXPECTED;
  VyrBaseUnknown* component = part->GetComponent("Topology");
  part->Release();
  if (!component)
    return E_UNEXPECTED;
  // A component that is no topology resolves nothing: the resolution fails on it.
  VyrIQelTopology* topology = nullptr;
  if (FAILED(component->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))))
    topology = nullptr;
  VyrQelListOfTopologicalObject list(1);
  const HRESULT resolved = ResolvePaths(topology, _paths, list);
  // The topology is needed until the paths are resolved, and is released before a failure can
  // leave the method.
  if (topology)
    topology->Release();
  VYR_TRY(resolved);
  if (list.Size() == 0)
    return S_FALSE;
  // Sized for the whole list, while the count grows only with the entries that are not null, so it
  // can end up below the allocated size.
  objects = new (std::nothrow) VyrQelTopologicalObject*[static_cast<std::size_t>(list.Size())];
  if (!objects)
    return E_OUTOFMEMORY;
  for (VyrQelTopologicalObject* object : list)
    if (object)
      objects[count++] = object;
  return S_OK;
}

// Turns each topological object into the studio partition that its manager holds under the
// object's tag. The caller frees the array with delete[], also after a failure that hands one out.
HRESULT VyrEQelGeometryLinkMemory::GetPartitions(VyrIQelLocalSpecification* spec, int& count,
                                                 VyrIQelStPartition**& partitions)
{
  count = 0;
  partitions = nullptr;
  if (!spec)
    return E_INVALIDARG;
  int objectCount = 0;
  VyrQelTopologicalObject** objects = nullptr;
  const HRESULT found = GetTopologicalObjects(spec, objectCount, objects);
  VYR_TRY(found);
  // S_FALSE from the query above is no failure and arrives here with a count of 0 and a null
  // array, which delete[] accepts.
  if (objectCount == 0)
  {
    delete[] objects;
    return S_FALSE;
  }
  // One slot for each object is the upper limit. An object without a manager or without a
  // partition takes none: five objects of which three have partitions give a count of 3.
  partitions = new (std::nothrow) VyrIQelStPartition*[static_cast<std::size_t>(objectCount)];
  if (!partitions)
  {
    delete[] objects;
    return E_OUTOFMEMORY;
  }
  HRESULT result = S_OK;
  for (int i = 0; i < objectCount; ++i)
  {
    VyrQelTopologicalObject* object = objects[i];
    if (!object)
    {
      // What was gathered stays with its count, for the caller.
      result = E_FAIL;
      break;
    }
    if (VyrQelTopManager* manager = object->GetTopManager())
      if (VyrIQelStPartition* partition = manager->GetPartitionFromTag(object->GetTag()))
        partitions[count++] = partition;
  }
  delete[] objects;
  // When no object has a partition the result is S_OK with a null array, so the count has to be
  // tested and not the return code alone.
  if (count == 0 && SUCCEEDED(result))
  {
    delete[] partitions;
    partitions = nullptr;
  }
  return result;
}
