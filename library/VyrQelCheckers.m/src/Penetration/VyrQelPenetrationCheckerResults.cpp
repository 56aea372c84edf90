// The penetration checker's results: per-part findings, interference states on the elements of the
// caller's parts, copies of the penetrating solid elements, and the zones handed to the caller.
#include "VyrQelPenetrationChecker.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelHashITab.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPenetrationCheckData.h"
#include "VyrQelPenetrationPartResult.h"
#include "VyrQelPenetrationZone.h"
#include "VyrQelShellInflation.h"
#include "VyrQelSort.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <new>
#include <unordered_map>

namespace
{
constexpr int kZoneSetSize = 100;
constexpr int kMeshReferenceTrace = 5;

VyrIQelMeshPart* PartOf(void* value) { return static_cast<VyrIQelMeshPart*>(value); }

// The highest record type of every recorded element of a key.
std::unordered_map<int, int> HighestTypes(const VyrQelPenetrationCheckData& data, int key)
{
  VyrRawCollint elements, zones, types, others;
  VyrListPtrVyrQelPenetrationData records;
  std::unordered_map<int, int> highest;
  // A key without readable records gives an empty map, which callers treat as no findings.
  if (FAILED(data.GetRecords(key, elements, zones, types, others, records)))
    return highest;
  for (int i = 1; i <= elements.Size(); ++i)
  {
    // A new entry starts at 0, so the first type replaces it; records of type 1 and then 3 on one
    // element leave 3.
    int& type = highest[elements[i]];
    type = std::max(type, types[i]);
  }
  return highest;
}

// The vector of a finding: depth x direction, (0, 0, 0) without penetration data.
void VectorOf(const VyrQelPenetrationData* data, double vector[3])
{
  for (int k = 0; k < 3; ++k)
    vector[k] = data ? data->depth * data->direction[k] : 0.0;
}
}  // namespace

// With 0 only the per-part table goes and the records behind it stay. StoreResult depends on this,
// because the data it is about to store may point to records that NewRecord handed out.
void VyrQelPenetrationChecker::CleanResult(int all)
{
  if (all)
    _results.clear();
  _partResults.reset();
  _nbPartResults = 0;
}

// Replaces the per-part table with the findings in data. The old table is dropped first, so after
// a failure there is no table rather than an outdated one.
HRESULT VyrQelPenetrationChecker::StoreResult(const VyrQelMapUIntToPtr* keys, const VyrQelPenetrationCheckData* data)
{
  CleanResult(0);
  if (!keys || !data || keys->Count() < 1)
    return E_INVALIDARG;
  try
  {
    // One slot for each key is the upper limit; _nbPartResults tells how many of them are in use,
    // packed from the front.
    _partResults.reset(new VyrQelPenetrationPartResult[static_cast<std::size_t>(keys->Count())]);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (const auto& entry : *keys)
  {
    if (!entry.value)
      continue;
    VyrQelPenetrationPartResult& result = _partResults[static_cast<std::size_t>(_nbPartResults)];
    // The slot may still hold the key of a previous part that had no findings.
    result = VyrQelPenetrationPartResult();
    result.key = static_cast<int>(entry.key);
    VyrRawCollint others;
    data->GetRecords(result.key, result.elements, result.zones, result.types, others, result.data);
    // A part without findings leaves its slot to the next one.
    if (!result.types.IsEmpty())
      ++_nbPartResults;
  }
  return S_OK;
}

// Marks the elements of the caller's own parts with the most severe type recorded for them.
// Elements without a finding are left untouched.
HRESULT VyrQelPenetrationChecker::Store2dResult(const VyrQelMapUIntToPtr* keys, const VyrQelPenetrationCheckData* data)
{
  if (!keys || !data)
    return E_INVALIDARG;
  for (const auto& entry : *keys)
  {
    VyrIQelMeshPart* part = PartOf(entry.value);
    if (!part)
      continue;
    const std::unordered_map<int, int> highest = HighestTypes(*data, static_cast<int>(entry.key));
    if (highest.empty())
      continue;
    int number = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    {
      // The number has to advance for every element, found or not, as it is the element's position
      // in the iteration.
      const auto found = highest.find(number++);
      if (found != highest.end())
        VyrQelElementServices::SetInterference(element, found->second);
    }
  }
  return S_OK;
}

// Copies the penetrating solid elements from the work parts into the caller's output parts, so
// that they remain when the work model is gone. Outputs and made are matched by key; outputs
// without a solid or without findings are skipped.
HRESULT VyrQelPenetrationChecker::Store3dResult(const VyrQelMapUIntToPtr* outputs, const VyrQelMapUIntToPtr* made,
                                                const VyrQelPenetrationCheckData* data)
{
  if (!outputs || !made || !data)
    return E_INVALIDARG;
  for (const auto& entry : *outputs)
  {
    VyrIQelMeshPart* output = PartOf(entry.value);
    if (!output)
      continue;
    void* value = nullptr;
    VyrIQelMeshPart* solid = made->Lookup(entry.key, value) >= 0 ? PartOf(value) : nullptr;
    if (!solid)
      continue;
    // One type an element: the first record of it that the table takes.
    std::unordered_map<int, int> types;
    {
      VyrRawCollint elements, zones, recordTypes, others;
      VyrListPtrVyrQelPenetrationData records;
      data->GetRecords(static_cast<int>(entry.key), elements, zones, recordTypes, others, records);
      // Unlike HighestTypes, emplace ignores a later record of the same element: types 2 and then
      // 3 leave 2.
      for (int i = 1; i <= elements.Size(); ++i)
        types.emplace(elements[i], recordTypes[i]);
    }
    std::vector<VyrQelElement*> flagged;
    int number = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(solid))
    {
      const auto found = types.find(number++);
      if (found == types.end())
        continue;
      // The mark on the work element is read back below when its copy is marked.
      VyrQelElementServices::SetInterference(element, found->second);
      flagged.push_back(element);
    }
    if (flagged.empty())
      continue;

    std::vector<VyrQelNode*> nodes;
    VyrQelMeshModelServices::GetNodesOfElements(flagged, nodes);
    // Tested before the edition is opened, so this return has nothing to close.
    VyrIQelMesh* mesh = output->GetMesh();
    if (!mesh)
      return E_OUTOFMEMORY;
    VyrQelShellInflation::OpenEdition(output);
    // From here on a failure is kept in result and not returned at once, because the domain must
    // be released and the edition closed first.
    HRESULT result = S_OK;
    // Maps each solid node to its copy, so that neighbouring elements still share their nodes in
    // the output.
    std::unordered_map<const VyrQelNode*, VyrQelNode*> copies;
    for (VyrQelNode* node : nodes)
    {
      VyrQelNode* copy = nullptr;
      if (FAILED(mesh->CreateNode(output, node->GetCoordinates(), copy)) || !copy)
      {
        result = E_OUTOFMEMORY;
        break;
      }
      copies.emplace(node, copy);
    }
    VyrQelMeshDomain* domain = nullptr;
    if (SUCCEEDED(result) && (FAILED(mesh->CreateDomain(output, domain)) || !domain))
      result = E_OUTOFMEMORY;
    for (std::size_t e = 0; SUCCEEDED(result) && e < flagged.size(); ++e)
    {
      VyrQelElement* element = flagged[e];
      if (!element->GetConnectivity() || element->GetNumberOfNodes() < 1)
        continue;
      std::vector<VyrQelNode*> corners;
      // Relies on the node list above covering every corner of the flagged elements, which is why
      // a failed node copy stops the work before any element is made.
      for (int k = 0; k < element->GetNumberOfNodes(); ++k)
        corners.push_back(copies[element->GetNode(k)]);
      VyrQelElement* copy = nullptr;
      if (SUCCEEDED(mesh->CreateElement(domain, element->GetConnectivity(), static_cast<int>(corners.size()),
                                        corners.data(), copy)) &&
          copy)
        VyrQelElementServices::SetInterference(copy, VyrQelElementServices::GetInterference(element));
    }
    if (domain)
      domain->Release();
    VyrQelShellInflation::CloseEdition(output);
    if (FAILED(result))
      return result;
  }
  return S_OK;
}

// Regroups the findings from one table per part into one entry per zone, then sorts each zone by
// part. The array is allocated with new[] and handed over; the checker keeps no pointer to it.
HRESULT VyrQelPenetrationChecker::GetZonesAsResult(int& nbZones, VyrQelPenetrationZone*& zones)
{
  nbZones = 0;
  zones = nullptr;
  if (!_partResults || _nbPartResults < 1)
    return S_OK;

  // Zones numbered in the order of their first finding.
  VyrQelHashITab numbers(kZoneSetSize, 0);
  // The set keeps each zone once and gives it an index from 0: zones 7, 3, 7 become indices 0 and
  // 1, with a count of 2. The array can only be sized after this first pass.
  for (int r = 0; r < _nbPartResults; ++r)
  {
    const VyrQelPenetrationPartResult& result = _partResults[static_cast<std::size_t>(r)];
    if (result.key > 0 && !result.elements.IsEmpty())
      for (const int zone : result.zones)
        numbers.Insert(zone);
  }
  const int count = numbers.Size();
  if (count < 1)
    return S_OK;
  try
  {
    zones = new VyrQelPenetrationZone[static_cast<std::size_t>(count)];
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  nbZones = count;

  for (int r = 0; r < _nbPartResults; ++r)
  {
    const VyrQelPenetrationPartResult& result = _partResults[static_cast<std::size_t>(r)];
    if (result.key <= 0)
      continue;
    for (int i = 1; i <= result.elements.Size(); ++i)
    {
      // A finding without a zone number belongs to no entry and is dropped.
      const int index = i <= result.zones.Size() ? numbers.Find(result.zones[i]) : -1;
      if (index < 0)
        continue;
      VyrQelPenetrationZone& zone = zones[index];
      const VyrQelPenetrationData* data = i <= result.data.Size() ? result.data[i] : nullptr;
      double vector[3];
      VectorOf(data, vector);
      zone.items.push_back(result.elements[i]);
      // A missing type is stored as 0 and missing data as a zero vector, so that items, types and
      // vectors stay in step.
      zone.types.push_back(i <= result.types.Size() ? result.types[i] : 0);
      // Holds only for the zone's very first finding, because the key is appended at the end of
      // this pass. If that finding has no data, firstVector is left as it was, even when later
      // ones have some.
      if (zone.partKeys.empty() && data)
        std::copy(vector, vector + 3, zone.firstVector);
      zone.vectors.insert(zone.vectors.end(), vector, vector + 3);
      zone.partKeys.push_back(result.key);
    }
  }

  VyrTrace* print = _verbose > 0 ? VyrQelTraceServices::_Print : nullptr;
  for (int z = 0; z < count; ++z)
  {
    VyrQelPenetrationZone& zone = zones[z];
    const auto n = static_cast<int>(zone.items.size());
    if (n < 1)
      continue;
    // SortTab works on doubles, so the keys are copied; order receives the positions of the
    // findings by part key.
    std::vector<double> keys(zone.partKeys.begin(), zone.partKeys.end());
    std::vector<int> order(static_cast<std::size_t>(n));
    if (FAILED(VyrQelSort::SortTab(n, keys.data(), order.data(), 0)))
      return E_OUTOFMEMORY;
    VyrQelPenetrationZone sorted;
    for (const int at : order)
    {
      const auto k = static_cast<std::size_t>(at);
      sorted.partKeys.push_back(zone.partKeys[k]);
      sorted.items.push_back(zone.items[k]);
      sorted.types.push_back(zone.types[k]);
      // Each finding owns three consecutive values: position 2 takes those at 6, 7 and 8.
      sorted.vectors.insert(sorted.vectors.end(), zone.vectors.begin() + 3 * at, zone.vectors.begin() + 3 * at + 3);
    }
    // Counts the runs of equal keys, which works only on sorted keys and before the duplicates go:
    // 1, 1, 4 gives the counts 2 and 1.
    for (std::size_t k = 0; k < sorted.partKeys.size(); ++k)
      if (k == 0 || sorted.partKeys[k] != sorted.partKeys[k - 1])
        sorted.itemCounts.push_back(1);
      else
        ++sorted.itemCounts.back();
    // Now partKeys and itemCounts have one entry per part, while items, types and vectors still
    // have one per finding. The counts are what tells a reader where each part's findings begin.
    sorted.partKeys.erase(std::unique(sorted.partKeys.begin(), sorted.partKeys.end()), sorted.partKeys.end());
    // The assignment below replaces the whole zone, so this vector has to be carried over by hand.
    std::copy(zone.firstVector, zone.firstVector + 3, sorted.firstVector);
    zone = std::move(sorted);

    if (!print)
      continue;
    const auto parts = static_cast<int>(zone.partKeys.size());
    // Only unusual zones are reported; one with two or three meshes prints nothing.
    if (parts == 1)
      print->TraPrint("\nZone %d with single mesh  %d !!! \n", z, zone.partKeys.front());
    else if (parts == 0)
      print->TraPrint("\nZone %d with no mesh !!! \n", z);
    else if (parts > 3)
      print->TraPrint("\nZone %d with %d meshes !!! \n", z, parts);
  }

  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  if (reference && _verbose > 0 && VyrQelTraceServices::IsTraceActive(kMeshReferenceTrace))
  {
    reference->TraPrint("Number of zones: %d\n", count);
    for (int z = 0; z < count; ++z)
    {
      const VyrQelPenetrationZone& zone = zones[z];
      reference->TraPrint("Zone: %3d ", z);
      reference->TraPrint("* Mesh: ");
      for (const int key : zone.partKeys)
        reference->TraPrint("%3d ", key);
      int byType[3] = {0, 0, 0};
      // Types outside 1 to 3, such as the 0 of a missing type, are left out of the columns but
      // stay in the total.
      for (const int type : zone.types)
        if (type >= 1 && type <= 3)
          ++byType[type - 1];
      reference->TraPrint("* Elem: %3d ( %3d %3d %3d )\n", static_cast<int>(zone.items.size()), byType[0], byType[1],
                          byType[2]);
    }
  }
  return S_OK;
}
