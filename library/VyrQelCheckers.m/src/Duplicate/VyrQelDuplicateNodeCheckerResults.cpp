// The duplicate node checker's answers: zones, summaries, highlights, positions, linked elements and
// part names.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMsgCatalog.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelDuplicateNodeChecker.h"
#include "VyrQelElement.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrQelSelectionServices.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kZoneMargin = 0.1;
constexpr int kTableGrowth = 80;
constexpr int kNameGrowth = 32;
// Corresponds to a distance of about 0.000345 in the unit of the coordinates.
constexpr float kSamePosition = 1.1920929e-7f;  // squared distance of two positions shown as one

// Calls `visit` with every group of the list, up to its first null entry.
template <class Visit>
void ForEachGroup(const VyrQelList<VyrQelDuplicateNode>& groups, Visit visit)
{
  for (VyrQelDuplicateNode* group : groups)
  {
    if (!group)
      break;
    visit(group);
  }
}
}  // namespace

// Boxes and groups are appended together, so zone k of the result is `_zoneGroups[k]`. Each box
// encloses all nodes of its group, since duplicate nodes need not coincide exactly.
HRESULT VyrQelDuplicateNodeChecker::BuildZones(int& nbZones, VyrMathBox**& boxes)
{
  nbZones = 0;
  boxes = nullptr;
  FreeZoneBoxes();
  _zoneGroups.clear();
  if (_nbSubsetsInShow < 1)
    return S_FALSE;
  _zoneBoxes.reserve(static_cast<std::size_t>(_nbSubsetsInShow));
  ForEachGroup(_groups, [this](VyrQelDuplicateNode* group) {
    if (!group->shown)
      return;
    VyrMathBox* box = new VyrMathBox(kLargest, -kLargest, kLargest, -kLargest, kLargest, -kLargest);
    for (std::uint32_t i = 0; i < group->count; ++i)
      if (const double* xyz = GetCoordinates(group->nodes[i]))
        VyrQelCheckerServices::UpdateBox(box, xyz, kZoneMargin);
    _zoneBoxes.push_back(box);
    _zoneGroups.push_back(group);
  });
  _nbZones = static_cast<int>(_zoneBoxes.size());
  return HandOutZones(nbZones, boxes);
}

// Walks the groups in the same order and with the same shown test as `BuildZones`, so text k
// belongs to zone k. A summary that fails still keeps its place.
HRESULT VyrQelDuplicateNodeChecker::BuildInfos(int& nbInfos, VyrListValVyrUnicodeString*& infos)
{
  nbInfos = 0;
  infos = nullptr;
  if (_nbSubsetsInShow < 1)
    return S_FALSE;
  infos = new VyrListValVyrUnicodeString[static_cast<std::size_t>(_nbSubsetsInShow)];
  ForEachGroup(_groups, [&](VyrQelDuplicateNode* group) {
    if (group->shown && nbInfos < _nbSubsetsInShow)
      GetSummary(group, infos[nbInfos++]);
  });
  return S_OK;
}

HRESULT VyrQelDuplicateNodeChecker::HilightZone(int zone, int& count, VyrBaseUnknown**& selections,
                                                VyrQelPath**& paths)
{
  count = 0;
  selections = nullptr;
  paths = nullptr;
  if (_nbZones == 0)
    return S_FALSE;
  if (zone < 0 || zone >= _nbZones)
    return E_INVALIDARG;
  // The boxes outlive a new `Init` or `Check`, the groups behind them do not.
  const VyrQelDuplicateNode* group = static_cast<std::size_t>(zone) < _zoneGroups.size()
                                         ? _zoneGroups[static_cast<std::size_t>(zone)]
                                         : nullptr;
  if (!group)
    return VYR_FAIL("a zone without its group");
  if (group->count == 0)
    return S_FALSE;
  if (!group->nodes)
    return VYR_FAIL("a group without its nodes");
  selections = new VyrBaseUnknown*[group->count];
  paths = new VyrQelPath*[group->count];
  for (std::uint32_t i = 0; i < group->count; ++i)
  {
    VyrQelNode* node = group->nodes[i];
    paths[i] = GetPath(node->GetMesh());
    selections[i] = VyrQelSelectionServices::CreateSelectedNode(node);
  }
  // Set last, so `count` is 0 on every early return. The caller receives both arrays, and an entry
  // of `paths` is null when the node's mesh has no path.
  count = static_cast<int>(group->count);
  return S_OK;
}

void* VyrQelDuplicateNodeChecker::GetDuplicate(const void* object, const double*)
{
  VyrQelDuplicateNode* found = nullptr;
  if (!object)
    return nullptr;
  // The walk cannot be stopped from inside `visit`; once a group is found, the `!found` test makes
  // the remaining calls do nothing. A node whose group is not shown gives null.
  ForEachGroup(_groups, [&](VyrQelDuplicateNode* group) {
    for (std::uint32_t i = 0; i < group->count && !found && group->shown; ++i)
      if (group->nodes[i] == object)
        found = group;
  });
  return found;
}

// Writes three texts for each pair of node and mesh part: the node's rank in the group, its
// coordinates, the part name. If node 0 belongs to parts A and B and node 1 to part C, that gives
// three rows, nine texts. The two lookup tables are built on first use.
HRESULT VyrQelDuplicateNodeChecker::GetSummary(void* group, VyrListValVyrUnicodeString& summary)
{
  summary = VyrListValVyrUnicodeString();
  if (!group)
    return E_INVALIDARG;
  if (!_linkedNodes)
    BuildLinkedElements();
  if (!_partTable)
    BuildMeshPartsName();
  // Either builder can return without making its table, when there are no duplicate nodes or no
  // parts, so the pointers are tested rather than the results.
  if (!_linkedNodes || !_partTable)
    return E_UNEXPECTED;

  const double factor = LengthFactor(_nbManagers > 0 ? _managers[0] : nullptr);
  const auto* record = static_cast<const VyrQelDuplicateNode*>(group);
  for (std::uint32_t k = 0; k < record->count; ++k)
  {
    const VyrQelNode* node = record->nodes[k];
    if (!node)
      continue;
    VyrUnicodeString position;
    position.BuildFromNum(k, "%u");
    const VyrUnicodeString coordinates = CoordinatesMessage("NodeCoordinates", GetCoordinates(node), factor);
    // The rank in the table is also the rank in `_linked`. A node that no element uses is not in
    // the table and gets no row.
    const int index = _linkedNodes->Find(node);
    if (index < 0)
      continue;
    std::vector<int> names;
    const VyrQelLinkedElems* linked = _linked[static_cast<std::size_t>(index)];
    for (std::uint32_t e = 0; e < linked->count; ++e)
    {
      const VyrQelElement* element = linked->elements[e];
      // Elements with work value 0 are passed over, so a part reached only through them is not
      // named.
      const VyrQelMeshDomain* domain = element->GetWork() != 0 ? element->GetMeshDomain() : nullptr;
      VyrIQelMeshPart* part = domain ? domain->GetMeshPart() : nullptr;
      const int name = part ? _partTable->Find(part) : -1;
      // A node usually has several elements in the same part; comparing ranks keeps one row per
      // part.
      if (name >= 0 && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
    for (const int name : names)
    {
      summary.Append(position);
      summary.Append(coordinates);
      summary.Append(_partNames[static_cast<std::size_t>(name)]);
    }
  }
  return S_OK;
}

// Without group, gives one position per shown group, the mean of its nodes. With a group, gives
// the positions of its nodes, leaving out those that practically coincide with one already kept.
// In both cases the caller receives the array and must read no more than `count` triples.
HRESULT VyrQelDuplicateNodeChecker::GetPositions(int& count, float*& positions, void* group)
{
  count = 0;
  positions = nullptr;
  if (!group)
  {
    if (_nbSubsetsInShow < 1)
      return S_FALSE;
    positions = new float[3 * static_cast<std::size_t>(_nbSubsetsInShow)];
    ForEachGroup(_groups, [&](const VyrQelDuplicateNode* each) {
      // The array has room for `_nbSubsetsInShow` triples, and the test on `count` keeps the walk
      // within it.
      if (!each->shown || each->count == 0 || count >= _nbSubsetsInShow)
        return;
      double sum[3] = {0.0, 0.0, 0.0};
      for (std::uint32_t i = 0; i < each->count; ++i)
      {
        const double* xyz = GetCoordinates(each->nodes[i]);
        for (int k = 0; k < 3; ++k)
          sum[k] += xyz[k];
      }
      // Empty groups were turned away above, so the divisor is at least 1.
      const double inverse = 1.0 / each->count;
      for (int k = 0; k < 3; ++k)
        positions[3 * count + k] = static_cast<float>(sum[k] * inverse);
      ++count;
    });
    return S_OK;
  }

  const auto* record = static_cast<const VyrQelDuplicateNode*>(group);
  if (record->count < 2)
    return E_UNEXPECTED;
  // Sized for the case where all positions differ; `count` can end up lower.
  positions = new float[3 * static_cast<std::size_t>(record->count)];
  for (std::uint32_t i = 0; i < record->count; ++i)
  {
    const double* xyz = GetCoordinates(record->nodes[i]);
    const float point[3] = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                            static_cast<float>(xyz[2])};
    bool known = false;
    for (int p = 0; p < count && !known; ++p)
    {
      double squared = 0.0;
      for (int k = 0; k < 3; ++k)
      {
        const double d = static_cast<double>(positions[3 * p + k]) - static_cast<double>(point[k]);
        squared += d * d;
      }
      // Two nodes 0.0002 apart give 0.00000004 and are merged; at 0.001 the square is 0.000001 and
      // both stay. The comparison is with kept positions only, so the node order can influence the
      // result.
      known = static_cast<float>(squared) < kSamePosition;
    }
    if (known)
      continue;
    for (int k = 0; k < 3; ++k)
      positions[3 * count + k] = point[k];
    ++count;
  }
  return S_OK;
}

void VyrQelDuplicateNodeChecker::GetDuplicateNodes(VyrQelList<VyrQelDuplicateNode>& groups) const
{
  groups = _groups;
}

// Both results remain the checker's: entry i of `linked` holds the elements of node i of the
// table. If there are no duplicate nodes, the build returns S_FALSE, and the caller gets S_OK with
// two null pointers.
HRESULT VyrQelDuplicateNodeChecker::GetLinkedElementsOfNode(VyrQelLinkedElems**& linked,
                                                            VyrQelHashPTab*& nodes)
{
  linked = nullptr;
  nodes = nullptr;
  if (!_linkedNodes)
  {
    const HRESULT built = BuildLinkedElements();
    if (FAILED(built))
      return built;
  }
  linked = _linked.empty() ? nullptr : _linked.data();
  nodes = _linkedNodes.get();
  return S_OK;
}

// Follows the same pattern as `GetLinkedElementsOfNode`: name i belongs to part i of the table,
// and both stay the checker's. Without parts the pointers are null although the result is S_OK.
HRESULT VyrQelDuplicateNodeChecker::GetMeshPartsName(VyrUnicodeString*& names, VyrQelHashPTab*& parts)
{
  names = nullptr;
  parts = nullptr;
  if (!_partTable)
  {
    const HRESULT built = BuildMeshPartsName();
    if (FAILED(built))
      return built;
  }
  names = _partNames.empty() ? nullptr : _partNames.data();
  parts = _partTable.get();
  return S_OK;
}

// Goes through all elements of all meshes and records, for each node flagged as duplicate, the
// elements that use it. The table stays null when there are no duplicate nodes.
HRESULT VyrQelDuplicateNodeChecker::BuildLinkedElements()
{
  FreeLinkedElements();
  _linkedNodes.reset();
  const int count = _nbObjectsGlobal;
  if (count == 0)
    return S_FALSE;
  _linked.reserve(static_cast<std::size_t>(count));
  _linkedNodes = std::make_unique<VyrQelHashPTab>(count, kTableGrowth);
  for (VyrIQelMesh* mesh : _meshes)
  {
    if (!mesh)
      continue;
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      for (int n = 0; n < element->GetNumberOfNodes(); ++n)
      {
        const VyrQelNode* node = element->GetNode(n);
        if (!node->Has(VyrQelNodeFlag::CheckerDuplicate))
          continue;
        // A result of 1 means that the node is new and took the next rank. Its record must be
        // appended at once, otherwise the ranks in the table and in `_linked` drift apart.
        if (_linkedNodes->FindOrAdd(node) == 1)
        {
          auto* linked = new VyrQelLinkedElems();
          linked->elements = new VyrQelElement*[2]();
          linked->elements[0] = element;
          linked->count = 1;
          linked->capacity = 2;
          _linked.push_back(linked);
          continue;
        }
        VyrQelLinkedElems* linked = _linked[static_cast<std::size_t>(_linkedNodes->Find(node))];
        // Starts with two places and gains two whenever full, so the third element leads to 4 and
        // the fifth to 6.
        if (linked->count == linked->capacity)
        {
          auto* grown = new VyrQelElement*[linked->capacity + 2]();
          std::copy(linked->elements, linked->elements + linked->count, grown);
          delete[] linked->elements;
          linked->elements = grown;
          linked->capacity += 2;
        }
        linked->elements[linked->count++] = element;
      }
  }
  return S_OK;
}

HRESULT VyrQelDuplicateNodeChecker::BuildMeshPartsName()
{
  _partNames.clear();
  _partTable.reset();
  if (_nbParts == 0)
    return S_FALSE;
  _partTable = std::make_unique<VyrQelHashPTab>(_nbParts, kNameGrowth);
  _partNames.reserve(static_cast<std::size_t>(_nbParts));
  for (int i = 0; i < _nbMeshes; ++i)
  {
    VyrIQelMeshManager* manager = _managers[static_cast<std::size_t>(i)];
    if (!manager || !_meshes[static_cast<std::size_t>(i)])
      continue;
    VyrQelListOfMeshPart parts;
    manager->GetMeshParts(parts);
    // The name is appended just when the part enters the table, which keeps the ranks equal. A
    // part met again adds neither an entry nor a name.
    for (VyrIQelMeshPart* part : parts)
      if (part && _partTable->FindOrAdd(part) == 1)
        _partNames.push_back(CreateName(part));
  }
  return S_OK;
}

VyrUnicodeString VyrQelDuplicateNodeChecker::CreateName(VyrIQelMeshPart* part) const
{
  VyrQelPath* path = nullptr;
  if (!part || FAILED(VyrQelPathFactory::BuildFromObject(part, path)) || !path)
    return VyrMsgCatalog::BuildMessage("VyrQelCheckerMsg", "InvalidSupport");
  // The path is needed only to build the name and is released here. A part without path gets the
  // message text instead, so its place in `_partNames` is still filled.
  VyrUnicodeString name = VyrQelPathServices::BuildName(path, -1, nullptr);
  path->Release();
  return name;
}

// Compares each node of A with each of B and gathers both nodes of every close pair, so the cost
// grows with `countA` times `countB`. The caller receives the array; S_FALSE means that no pair
// was close enough.
HRESULT VyrQelDuplicateNodeChecker::GetClosestNodes(int countA, VyrQelNode* const* nodesA, int countB,
                                                    VyrQelNode* const* nodesB, int& count,
                                                    VyrQelNode**& nodes) const
{
  count = 0;
  nodes = nullptr;
  if (countA < 1 || countB < 1 || !nodesA || !nodesB)
    return E_INVALIDARG;
  const double threshold = Threshold();
  VyrQelHashPTab close(countA + countB, kTableGrowth);
  for (int a = 0; a < countA; ++a)
    for (int b = 0; b < countB; ++b)
    {
      const VyrQelNode* p = nodesA[a];
      const VyrQelNode* q = nodesB[b];
      if (!p || !q)
        continue;
      const double* u = GetCoordinates(p);
      const double* v = GetCoordinates(q);
      const double dx = u[0] - v[0];
      const double dy = u[1] - v[1];
      const double dz = u[2] - v[2];
      // The squared distance is compared directly, so `Threshold` has to give a squared length:
      // with 0.01, nodes 0.05 apart pass (0.0025) and nodes exactly 0.1 apart are meant to be
      // outside.
      if (dx * dx + dy * dy + dz * dz < threshold)
      {
        // The table takes each node once, even if it is close to several others, and its size
        // becomes the result count.
        close.FindOrAdd(p);
        close.FindOrAdd(q);
      }
    }
  if (close.IsEmpty())
    return S_FALSE;
  count = close.Size();
  nodes = new VyrQelNode*[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i)
    nodes[i] = static_cast<VyrQelNode*>(close.Get(i));
  return S_OK;
}
