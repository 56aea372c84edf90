// Parts that share nodes, and the polyhedral bodies made of them.
//
// A part stands for itself in the tables: the host's mesh part is one object whatever interface it
// is reached by.
#include "VyrQelSharedNodesManager.h"

#include "VyrIPolySurface.h"
#include "VyrMapOfIntToInt.h"
#include "VyrPolyBody.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelNodeProtected.h"

namespace
{
constexpr int kMapSize = 32;
constexpr int kPositionTableSize = 80;

// The position of every shared node in the part's own node order (-1 where it is not met), in the
// order of the shared set.
void AppendPositions(VyrIQelMeshPart* part, const std::set<VyrQelNode*, VyrQelSharedNodesGroup::ByTag>& shared,
                     VyrRawCollint& positions)
{
  // Each shared node starts at -1 and is overwritten with its place in the part's walk. If the
  // part's nodes come as A, B, C, D and the shared set is ordered D, B, the result is 3, 1. Both
  // sides of a group are built from the same set, so entries of equal rank in nodes1 and nodes2
  // stand for the same node.
  VyrQelMapPtrToInt table(kPositionTableSize, static_cast<int>(shared.size()));
  for (VyrQelNode* node : shared)
    table.Add(node, -1);
  int position = 0;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    const int index = table.Find(node);
    if (index >= 0)
      table.ModifyValueAt(index, position);
    // Nodes that are not shared are counted too, so the position is the one in the part's full
    // node order.
    ++position;
  }
  for (const auto& entry : table)
    positions.Append(entry.value);
}

void AppendSide(const VyrQelSharedPolyData& data, const VyrRawCollint& nodes, std::vector<int>& indices,
                std::vector<VyrPolyBody*>& bodies, std::vector<VyrIPolySurface*>& surfaces,
                VyrRawCollint& vertices)
{
  indices.insert(indices.end(), data.indices.begin(), data.indices.end());
  // The pointers are passed on without AddRef: they are backed by the manager's own references,
  // which end with Reset.
  bodies.insert(bodies.end(), data.bodies.begin(), data.bodies.end());
  surfaces.insert(surfaces.end(), data.surfaces.begin(), data.surfaces.end());
  // Without a map the positions go out unchanged. With one, a position it lacks is left out, so
  // the vertex list can be shorter than the node list.
  for (const int position : nodes)
  {
    int vertex = position;
    if (data.nodeMap && !data.nodeMap->Find(position, vertex))
      continue;
    vertices.Append(vertex);
  }
}
}  // namespace

bool VyrQelSharedNodesGroup::ByTag::operator()(const VyrQelNode* a, const VyrQelNode* b) const
{
  // Two nodes with the same tag count as one entry of the set.
  return a->GetTag() < b->GetTag();
}

VyrQelSharedNodesManager::VyrQelSharedNodesManager() = default;

VyrQelSharedNodesManager::~VyrQelSharedNodesManager() { Reset(); }

HRESULT VyrQelSharedNodesManager::ComputeSharedNodes(const VyrQelListOfMeshPart* parts)
{
  if (!parts || parts->IsEmpty())
    return E_INVALIDARG;
  // The arguments are checked first, so a null or empty list leaves earlier results in place.
  Reset();
  _polyData = std::make_unique<VyrQelMapPtrToPtr>(kMapSize, parts->Size());
  _pairs = std::make_unique<VyrQelHashBPTab>(2 * parts->Size(), 1);
  // A part that cannot be walked only misses its groups.
  for (VyrIQelMeshPart* part : *parts)
    if (part)
      ComputeGroups(part);
  UpdateGroups();
  return S_OK;
}

HRESULT VyrQelSharedNodesManager::ComputeGroups(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  if (!_pairs || !_polyData)
    return VYR_FAIL("shared nodes: no pair table");
  bool seen = false;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    if (!node || node->Has(VyrQelNodeFlag::NotShared))
      continue;
    seen = true;
    const std::unique_ptr<VyrQelListOfMeshPart> holders = VyrQelNodeProtected::GetMeshPartsOfNode(node);
    if (!holders)
      continue;
    for (VyrIQelMeshPart* other : *holders)
    {
      if (!other || other == part)
        continue;
      int index = -1;
      const int added = _pairs->FindOrAdd(part, other, &index);
      if (added < 0 || index < 0)
        return E_OUTOFMEMORY;
      // The index from the pair table is also the group's number, so the vector grows to reach it.
      if (static_cast<std::size_t>(index) >= _groups.size())
        _groups.resize(static_cast<std::size_t>(index) + 1);
      VyrQelSharedNodesGroup& group = _groups[static_cast<std::size_t>(index)];
      if (!group.part1)
      {
        group.part1 = part;
        group.part2 = other;
      }
      // Recorded while walking the part that made the group; its partner's walk adds nothing.
      if (group.part1 == part)
        group.shared.insert(node);
      _nbGroups = _pairs->Size();
    }
  }
  // The null value marks a walked part that has no body yet; AddPolyData fills it in. A partner
  // met through a node but absent from the list gets a group, but no entry here.
  if (seen && !_polyData->IsIn(part))
    _polyData->Add(part, nullptr);
  return S_OK;
}

// Runs once the walks are over, when the shared sets are complete. It appends to nodes1 and
// nodes2, so a second run without Reset would double them.
void VyrQelSharedNodesManager::UpdateGroups()
{
  for (VyrQelSharedNodesGroup& group : _groups)
  {
    // Also passes over slots made by the resize alone, whose part pointers are still null.
    if (group.shared.empty())
      continue;
    AppendPositions(group.part1, group.shared, group.nodes1);
    AppendPositions(group.part2, group.shared, group.nodes2);
  }
}

HRESULT VyrQelSharedNodesManager::AddPolyData(VyrIQelMeshPart* part, int bodyIndex, VyrPolyBody* body,
                                              VyrIPolySurface* surface, const VyrMapOfIntToInt* nodeMap)
{
  if (!part || bodyIndex < 0 || !body || !surface)
    return E_INVALIDARG;
  if (!_polyData)
    return VYR_FAIL("shared nodes: no poly-data map");
  void* found = nullptr;
  const int index = _polyData->Lookup(part, found);
  // A part that ComputeSharedNodes did not register is ignored without an error, and no reference
  // is taken.
  if (index < 0)
    return S_OK;
  auto* data = static_cast<VyrQelSharedPolyData*>(found);
  if (!data)
  {
    data = new VyrQelSharedPolyData();
    // Stored in the map at once, because Reset finds and deletes the record through the map.
    _polyData->ModifyValueAt(index, data);
  }
  // The three lists grow together: the same rank in them means the same call. The references taken
  // here are given back in Reset.
  data->indices.push_back(bodyIndex);
  body->AddRef();
  data->bodies.push_back(body);
  surface->AddRef();
  data->surfaces.push_back(surface);
  // The first map given stands for every body of the part.
  if (nodeMap && !data->nodeMap)
    data->nodeMap = std::make_unique<VyrMapOfIntToInt>(*nodeMap);
  return S_OK;
}

HRESULT VyrQelSharedNodesManager::GetPolyData(int group, std::vector<int>& indices1,
                                              std::vector<VyrPolyBody*>& bodies1,
                                              std::vector<VyrIPolySurface*>& surfaces1, VyrRawCollint& vertices1,
                                              std::vector<int>& indices2, std::vector<VyrPolyBody*>& bodies2,
                                              std::vector<VyrIPolySurface*>& surfaces2,
                                              VyrRawCollint& vertices2) const
{
  // With no groups the call succeeds whatever number is passed, and the outputs stay as they were.
  if (_nbGroups == 0 || !_polyData)
    return S_OK;
  if (group < 0 || group >= _nbGroups || static_cast<std::size_t>(group) >= _groups.size())
    return E_INVALIDARG;
  const VyrQelSharedNodesGroup& found = _groups[static_cast<std::size_t>(group)];
  void* data1 = nullptr;
  if (!found.part1 || _polyData->Lookup(found.part1, data1) < 0 || !data1)
    return VYR_FAIL("shared nodes: the group's first part has no body");
  // Adds to the caller's lists without clearing them.
  AppendSide(*static_cast<const VyrQelSharedPolyData*>(data1), found.nodes1, indices1, bodies1, surfaces1,
             vertices1);
  void* data2 = nullptr;
  if (!found.part2 || _polyData->Lookup(found.part2, data2) < 0 || !data2)
    return VYR_FAIL("shared nodes: the group's second part has no body");
  AppendSide(*static_cast<const VyrQelSharedPolyData*>(data2), found.nodes2, indices2, bodies2, surfaces2,
             vertices2);
  return S_OK;
}

void VyrQelSharedNodesManager::Reset()
{
  // The map holds plain pointers, so the records and the references in them must be given up
  // before the map itself goes.
  if (_polyData)
    for (const auto& entry : *_polyData)
    {
      auto* data = static_cast<VyrQelSharedPolyData*>(entry.value);
      if (!data)
        continue;
      for (VyrPolyBody* body : data->bodies)
        body->Release();
      for (VyrIPolySurface* surface : data->surfaces)
        surface->Release();
      delete data;
    }
  _polyData.reset();
  _pairs.reset();
  _groups.clear();
  _nbGroups = 0;
}
