// The duplicate node checker's preparation and search: grid, clustering by distance, units of
// clusters and the groups.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelDuplicateNodeChecker.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelGrid.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMath.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelWorkAccess.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kMaxGridCells = 0x200000;
constexpr int kMapGrowth = 80;
// Added to the squared tolerance: nodes closer than its root (about 3.45e-4) are one place even at
// tolerance 0.
constexpr double kPlaceEpsilon = 1.1920928955078125e-7;  // 2^-23

template <class Visit>
void ForEachNode(VyrIQelMesh* mesh, Visit visit)
{
  VyrQelMeshNodeIter nodes(mesh);
  for (VyrQelNode* node = nodes.NextNode(); node; node = nodes.NextNode())
    visit(node);
}

using Record = VyrQelDuplicateNodeChecker::NodesOfGroup;

// Follows the parent links up to the record that has none and reports through steps how many links
// that took, 0 for a record that is its own root. The walk ends because the joins further down
// only hang one root under a different root, which cannot close a circle.
Record* Root(Record* record, int* steps = nullptr)
{
  int count = 0;
  while (record->parent)
  {
    record = record->parent;
    ++count;
  }
  if (steps)
    *steps = count;
  return record;
}
}  // namespace

VyrQelDuplicateNodeChecker::VyrQelDuplicateNodeChecker(int nbManagers, VyrIQelMeshManager* const* managers,
                                                       const VyrQelListOfPath* paths)
    : VyrQelDuplicateChecker(nbManagers, managers, paths)
{}

VyrQelDuplicateNodeChecker::~VyrQelDuplicateNodeChecker() { Empty(); }

// The limit for squared distances, so that no root is needed for each pair of nodes. A tolerance
// of 0.1 gives 0.01 plus the epsilon, and a pair must lie strictly below it.
double VyrQelDuplicateNodeChecker::Threshold() const { return _distance * _distance + kPlaceEpsilon; }

// Gives the position a node is searched at: the placed copy that HashNodes wrote into _moved, or
// else the node's own coordinates. A result that points into _moved must not be kept beyond Empty,
// which clears that buffer.
const double* VyrQelDuplicateNodeChecker::GetCoordinates(const VyrQelNode* node) const
{
  if (!node)
    return nullptr;
  // The pointer mark is the checker's only while it points into its own buffer: after `Empty` it
  // may still hold an old address.
  const auto* moved = static_cast<const double*>(node->GetWorkPointer());
  if (moved && !_moved.empty() && moved >= _moved.data() && moved < _moved.data() + _moved.size())
    return moved;
  return node->GetCoordinates();
}

// Null for a null node and for a node that ended up in no cluster. The map holds plain pointers
// into _records, so the answers are good only between the filling and the reset of both in
// HashNodes.
VyrQelDuplicateNodeChecker::NodesOfGroup* VyrQelDuplicateNodeChecker::GroupOf(const VyrQelNode* node) const
{
  void* record = nullptr;
  if (!node || _groupOfNode.Lookup(const_cast<VyrQelNode*>(node), record) < 0)
    return nullptr;
  return static_cast<NodesOfGroup*>(record);
}

int VyrQelDuplicateNodeChecker::Empty()
{
  _moved.clear();
  _nodesOfEdges.clear();
  _zoneGroups.clear();
  _partNames.clear();
  _partTable.reset();
  _linkedNodes.reset();
  _groupOfNode.Reset();
  _workOfNode.Reset();
  FreeLinkedElements();
  FreeNodes();
  _records.clear();
  _grid.reset();
  for (VyrIQelMesh* mesh : _meshes)
    if (mesh)
      mesh->Release();
  _meshes.clear();
  _nbMeshes = 0;
  _nbMoved = 0;
  _nbParts = 0;
  _pathMesh = nullptr;
  _transformationMesh = nullptr;
  // The zone boxes stay readable until the next `BuildZones`; only the groups behind them go.
  return S_OK;
}

// Frees the groups and their arrays but not the nodes listed there, which the groups only point
// to.
void VyrQelDuplicateNodeChecker::FreeNodes()
{
  for (VyrQelDuplicateNode* group : _groups)
  {
    if (!group)
      break;
    delete[] group->nodes;
    delete group;
  }
  _groups.RemoveAll();
}

void VyrQelDuplicateNodeChecker::FreeLinkedElements()
{
  for (VyrQelLinkedElems* linked : _linked)
    if (linked)
    {
      delete[] linked->elements;
      delete linked;
    }
  _linked.clear();
}

// Drops the results of the last search and keeps what Init built: the meshes, the pairs of edge
// nodes, the size of _moved and the grid itself. The grid is emptied because HashNodes inserts the
// nodes again, and _nbMoved returns to 0 so that placed coordinates fill the buffer from its
// start.
void VyrQelDuplicateNodeChecker::ResetSearch()
{
  ResetCounters();
  _nbMoved = 0;
  if (_grid)
    _grid->Empty();
  _zoneGroups.clear();
  FreeLinkedElements();
  _linkedNodes.reset();
  _partNames.clear();
  _partTable.reset();
  FreeNodes();
  _groupOfNode.Reset();
  _records.clear();
  _workOfNode.Initialize(kMapGrowth, _nbNodes);
}

// Takes a reference on each mesh, held until Empty, and builds what all later checks share.
// S_FALSE means there is nothing to search: no manager, no node or no part. No grid exists then.
HRESULT VyrQelDuplicateNodeChecker::Init()
{
  Empty();
  ResetCounters();
  if (!IsPossible())
    return E_FAIL;
  _nbNodes = 0;
  _nbNodesOfEdges = 0;
  _nbMeshes = _nbManagers;
  if (_nbMeshes < 1)
    return S_FALSE;
  // A manager without a mesh leaves a null slot instead of being skipped, so that index i means
  // the same in _meshes, _managers and _transformations.
  _meshes.assign(static_cast<std::size_t>(_nbMeshes), nullptr);
  _nbParts = 0;
  for (int i = 0; i < _nbMeshes; ++i)
  {
    VyrIQelMeshManager* manager = _managers[static_cast<std::size_t>(i)];
    VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
    if (!mesh)
      continue;
    mesh->AddRef();
    _meshes[static_cast<std::size_t>(i)] = mesh;
    _nbNodes += mesh->GetNumberOfNodes();
    VyrQelListOfMeshPart parts;
    manager->GetMeshParts(parts);
    _nbParts += parts.Size();
  }
  if (_nbNodes < 1)
    return S_FALSE;
  // Three coordinates for every node, the most that placing can need. The size must stay fixed
  // during a search, since nodes hold pointers into this buffer.
  _moved.assign(3 * static_cast<std::size_t>(_nbNodes), 0.0);
  VYR_TRY(_workOfNode.Initialize(kMapGrowth, _nbNodes));
  if (_nbParts == 0)
    return S_FALSE;
  VYR_TRY(InitGrid());
  const HRESULT edges = ComputeNodesOfEdges();
  // Meshes without edge nodes are a normal case, so the S_FALSE of ComputeNodesOfEdges becomes
  // S_OK here.
  return FAILED(edges) ? edges : S_OK;
}

HRESULT VyrQelDuplicateNodeChecker::InitGrid()
{
  double minimum = 0.0;
  double maximum = 0.0;
  double average = 0.0;
  VYR_TRY(VyrQelCheckerServices::GetMeshSizes(_nbMeshes, _meshes.data(), minimum, maximum, average, 1, 0));
  if (maximum <= 0.0 || average <= 0.0 || minimum > maximum)
    return VYR_FAIL("the meshes have no edge to size the node grid");
  _avgSize = average;
  // Cells are twice the average size wide and the box grows by twice the maximum on each side.
  // With an average of 5 and a maximum of 8, cells measure 10 and the box gains 16 at both ends of
  // every axis.
  double cells[3] = {2.0 * average, 2.0 * average, 2.0 * average};
  double box[6];
  VYR_TRY(VyrQelCheckerServices::GetMeshBox(_nbMeshes, _meshes.data(), box, _transformations.data()));
  for (int k = 0; k < 3; ++k)
  {
    box[k] -= 2.0 * maximum;
    box[k + 3] += 2.0 * maximum;
  }
  _grid = std::make_unique<VyrQelGrid>(box, cells, kMaxGridCells);
  return S_OK;
}

HRESULT VyrQelDuplicateNodeChecker::ComputeNodesOfEdges()
{
  _nodesOfEdges.clear();
  _nbNodesOfEdges = 0;
  for (VyrIQelMesh* mesh : _meshes)
    if (mesh)
      ForEachNode(mesh, [&](VyrQelNode* node) {
        if (node->Has(VyrQelNodeFlag::OfEdges))
          _nodesOfEdges.emplace_back(node, node->GetImageNode());
      });
  _nbNodesOfEdges = static_cast<int>(_nodesOfEdges.size());
  return _nbNodesOfEdges == 0 ? S_FALSE : S_OK;
}

// Carries the work of each part down to its elements and nodes. A node shared by several elements
// keeps the highest value: between an element of work 1 and one of work 2 it gets 2, whichever
// comes first. Check later reads 0 as left out, above 0 as counted and above 1 as counted among
// the shown.
HRESULT VyrQelDuplicateNodeChecker::FilterMeshParts()
{
  for (int i = 0; i < _nbMeshes; ++i)
  {
    VyrIQelMesh* mesh = _meshes[static_cast<std::size_t>(i)];
    if (!mesh)
      continue;
    VyrQelWorkAccess partAccess(mesh, VyrQelMeshPartWork);
    VyrQelWorkAccess elementAccess(mesh, VyrQelElementWork);
    VyrQelWorkAccess nodeAccess(mesh, VyrQelNodeWork);
    if (!partAccess.IsValid() || !elementAccess.IsValid() || !nodeAccess.IsValid())
      return VYR_FAIL("a work slot of a mesh is taken");
    elementAccess.InitializeAsInt(0);
    // Clears the marks of an earlier check. An old one could still point into _moved, pass the
    // range test in GetCoordinates and give a node coordinates that are no longer its own.
    nodeAccess.InitializeAsPointer(nullptr);
    ClassifyParts(_managers[static_cast<std::size_t>(i)], partAccess);
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      const int work = partAccess.GetPartWork(element);
      elementAccess.SetWork(element, work);
      for (int n = 0; n < element->GetNumberOfNodes(); ++n)
      {
        VyrQelNode* node = element->GetNode(n);
        int stored = 0;
        const int index = _workOfNode.Lookup(node, stored);
        if (index < 0)
          _workOfNode.Add(node, work);
        else if (stored < work)
          _workOfNode.ModifyValueAt(index, work);
      }
    }
  }
  return S_OK;
}

// The order of the steps matters: the work values decide which nodes may be clustered, and the
// counters and element states at the end read the CheckerDuplicate flags that CreateDuplicates
// sets during HashNodes.
HRESULT VyrQelDuplicateNodeChecker::Check()
{
  if (_nbNodes <= 0)
    return S_FALSE;
  StartCheckTrace("\nDuplicate Node Checker::Check...\n");
  // Every check searches afresh: nothing of an earlier check is kept or added to.
  ResetSearch();
  VYR_TRY(FilterMeshParts());

  for (VyrIQelMesh* mesh : _meshes)
  {
    if (!mesh)
      continue;
    // The seen flag serves as a filter first. All nodes start as seen, and only those of elements
    // with work get the flag cleared, so the clustering passes over the rest without a test of its
    // own.
    ForEachNode(mesh, [](VyrQelNode* node) {
      node->Set(VyrQelNodeFlag::CheckerSeen);
      node->Clear(VyrQelNodeFlag::CheckerDuplicate);
    });
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      if (element->GetWork() != 0)
        for (int n = 0; n < element->GetNumberOfNodes(); ++n)
          element->GetNode(n)->Clear(VyrQelNodeFlag::CheckerSeen);
  }

  VYR_TRY(HashNodes());

  for (VyrIQelMesh* mesh : _meshes)
    if (mesh)
      ForEachNode(mesh, [this](VyrQelNode* node) {
        int work = 0;
        if (!node->Has(VyrQelNodeFlag::CheckerDuplicate) || _workOfNode.Lookup(node, work) < 0)
          return;
        // A duplicate node of work 1 counts only in the global total, one of work 2 in both
        // totals.
        if (work > 0)
          ++_nbObjectsGlobal;
        if (work > 1)
          ++_nbObjectsInShow;
      });
  for (const VyrQelDuplicateNode* group : _groups)
  {
    if (!group)
      break;
    ++_nbSubsetsGlobal;
    if (group->shown)
      ++_nbSubsetsInShow;
  }
  for (VyrIQelMesh* mesh : _meshes)
    if (mesh)
      for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      {
        // Every element gets a state, which overwrites that of an earlier check. One duplicate
        // node is enough for state 1, also on an element of work 0 that shares the node with a
        // selected one.
        int state = VyrQelElementServices::kNoInterference;
        for (int n = 0; n < element->GetNumberOfNodes() && state == 0; ++n)
          if (element->GetNode(n)->Has(VyrQelNodeFlag::CheckerDuplicate))
            state = 1;
        VyrQelElementServices::SetInterference(element, state);
      }

  EndCheckTrace("  NbNodes                   = %d\n", _nbNodes);
  return S_OK;
}

// Runs the search proper: place the nodes and fill the grid, cluster by distance, join the nodes
// that belong together into units, then turn clusters with several units into groups. The records
// and their map exist only for the joining and are dropped at the end, as the groups refer to
// nodes and not to records.
HRESULT VyrQelDuplicateNodeChecker::HashNodes()
{
  if (_nbNodes == 0)
    return S_FALSE;
  if (!_grid)
    return E_UNEXPECTED;

  for (int i = 0; i < _nbMeshes; ++i)
  {
    VyrIQelMesh* mesh = _meshes[static_cast<std::size_t>(i)];
    if (!mesh)
      continue;
    const VyrMathTransformation* placement = _transformations[static_cast<std::size_t>(i)];
    ForEachNode(mesh, [&](VyrQelNode* node) {
      int work = 0;
      if (_workOfNode.Lookup(node, work) < 0 || work == 0)
        return;
      const double* xyz = node->GetCoordinates();
      if (placement && 3 * (_nbMoved + 1) <= static_cast<int>(_moved.size()))
      {
        // Each placed node takes the next three doubles: with two nodes placed before it, a node
        // writes to 6, 7 and 8. The pointer mark leads GetCoordinates to them.
        double* slot = _moved.data() + 3 * _nbMoved++;
        VyrQelMath::Transform(xyz, *placement, slot);
        node->SetWorkPointer(slot);
        xyz = slot;
      }
      const float box[6] = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                            static_cast<float>(xyz[2]), static_cast<float>(xyz[0]),
                            static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
      _grid->InsertObject(node, box);
    });
  }

  int nbSubsets = 0;
  std::vector<int> offsets;
  std::vector<VyrQelNode*> clustered;
  const HRESULT subsets = ComputeSubsetsOfNodes(nbSubsets, offsets, clustered);
  if (FAILED(subsets) || nbSubsets == 0)
    return subsets;

  const int count = offsets[static_cast<std::size_t>(nbSubsets)];
  // Sized once for all clustered nodes, before the first address goes into the map. Any later
  // growth would move the records and break both the map and the parent links.
  _records.assign(static_cast<std::size_t>(count), NodesOfGroup{});
  VYR_TRY(_groupOfNode.Initialize(kMapGrowth, count));
  for (int s = 0; s < nbSubsets; ++s)
    for (int k = offsets[static_cast<std::size_t>(s)]; k < offsets[static_cast<std::size_t>(s) + 1]; ++k)
    {
      NodesOfGroup& record = _records[static_cast<std::size_t>(k)];
      record.subset = s;
      _groupOfNode.Add(clustered[static_cast<std::size_t>(k)], &record);
    }

  VYR_TRY(FilterNodesOfEdges());
  VYR_TRY(FilterNodesOfElements());
  // Shortens each chain to a single link, because CreateDuplicates looks only one parent up to
  // find a node's root.
  for (NodesOfGroup& record : _records)
    if (record.parent)
      record.parent = Root(&record);
  VYR_TRY(CreateDuplicates(nbSubsets, offsets, clustered));
  _records.clear();
  _groupOfNode.Reset();
  return S_OK;
}

// Grows each cluster from a seed through neighbours of neighbours, so nearness is passed on: at
// tolerance 0.1, nodes at x = 0, 0.08 and 0.16 form one cluster although its ends are 0.16 apart.
// Cluster s occupies nodes from offsets[s] up to but not including offsets[s + 1]. Nodes without a
// neighbour are not listed.
HRESULT VyrQelDuplicateNodeChecker::ComputeSubsetsOfNodes(int& nbSubsets, std::vector<int>& offsets,
                                                          std::vector<VyrQelNode*>& nodes)
{
  nbSubsets = 0;
  if (!_grid)
    return E_UNEXPECTED;
  if (_nbNodes == 0)
    return S_FALSE;
  nodes.clear();
  nodes.reserve(static_cast<std::size_t>(_nbNodes));
  // One offset more than there are nodes is ample, since a cluster has at least two nodes. The
  // first entry stays 0 as the start of cluster 0.
  offsets.assign(static_cast<std::size_t>(_nbNodes) + 1, 0);
  std::vector<VyrQelNode*> queue;
  queue.reserve(static_cast<std::size_t>(_nbNodes));

  const double threshold = Threshold();
  // The query reaches as far as the test below does: at tolerance 0 that is the root of the
  // epsilon, so that nodes on either side of a cell wall meet.
  const double reach = std::sqrt(threshold);
  for (VyrIQelMesh* mesh : _meshes)
  {
    if (!mesh)
      continue;
    ForEachNode(mesh, [&](VyrQelNode* seed) {
      if (seed->Has(VyrQelNodeFlag::CheckerSeen))
        return;
      // Set before the query, which would otherwise return the seed as its own neighbour.
      seed->Set(VyrQelNodeFlag::CheckerSeen);
      queue.clear();
      queue.push_back(seed);
      const std::size_t start = nodes.size();
      bool seedOut = false;
      for (std::size_t taken = 0; taken < queue.size(); ++taken)
      {
        VyrQelNode* current = queue[taken];
        const double* c = GetCoordinates(current);
        double box[6] = {c[0] - reach, c[1] - reach, c[2] - reach, c[0] + reach, c[1] + reach, c[2] + reach};
        int count = 0;
        void** candidates = nullptr;
        _grid->GetNeighborObjects(box, count, candidates);
        for (int k = 0; k < count; ++k)
        {
          auto* other = static_cast<VyrQelNode*>(candidates[k]);
          if (!other || other->Has(VyrQelNodeFlag::CheckerSeen) ||
              !(VyrMathPoint(c).SquareDistanceTo(GetCoordinates(other)) < threshold))
            continue;
          other->Set(VyrQelNodeFlag::CheckerSeen);
          queue.push_back(other);
          nodes.push_back(other);
          // The seed is listed only once it has a neighbour, right after the first one. For A with
          // neighbour B, and C reached from B, the order is B, A, C.
          if (current == seed && !seedOut)
          {
            nodes.push_back(seed);
            seedOut = true;
          }
        }
        std::free(candidates);
      }
      if (nodes.size() > start)
        offsets[static_cast<std::size_t>(++nbSubsets)] = static_cast<int>(nodes.size());
    });
  }
  return S_OK;
}

// Joins a node with its image node when both lie in one cluster, so that such a pair counts as one
// unit and not as duplicates of each other. A null image has no record and is passed over.
HRESULT VyrQelDuplicateNodeChecker::FilterNodesOfEdges()
{
  for (const auto& [node, image] : _nodesOfEdges)
  {
    NodesOfGroup* own = GroupOf(node);
    NodesOfGroup* other = GroupOf(image);
    if (!own || !other || own->subset != other->subset)
      continue;
    NodesOfGroup* first = Root(own);
    NodesOfGroup* second = Root(other);
    if (second != first)
      second->parent = first;
  }
  return S_OK;
}

// Joins the nodes of one element that fell into the same cluster. A small element whose nodes all
// lie within the tolerance thus makes one unit and, alone in its cluster, reports nothing.
HRESULT VyrQelDuplicateNodeChecker::FilterNodesOfElements()
{
  for (VyrIQelMesh* mesh : _meshes)
  {
    if (!mesh)
      continue;
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      const int count = element->GetNumberOfNodes();
      for (int j = 0; j < count; ++j)
      {
        NodesOfGroup* record = GroupOf(element->GetNode(j));
        if (!record)
          continue;
        int depth = 0;
        NodesOfGroup* root = Root(record, &depth);
        if (j == count - 1)
          break;
        int foreign = 0;
        for (int m = j + 1; m < count; ++m)
        {
          NodesOfGroup* later = GroupOf(element->GetNode(m));
          if (!later)
            continue;
          if (later->subset != root->subset)
          {
            // Counts later nodes that sit in other clusters. With none, everything after j is
            // already joined and the element is done. For clusters 0, 1, 0, 1 the first node joins
            // the third, and a further round is needed to join the second with the fourth.
            ++foreign;
            continue;
          }
          int laterDepth = 0;
          NodesOfGroup* laterRoot = Root(later, &laterDepth);
          if (laterRoot == root)
            continue;
          // The tree whose node lies less deep goes under the other, which keeps chains short. In
          // the other case the root of node j changes and its own depth grows by one, so both are
          // updated for the next node.
          if (laterDepth < depth)
            laterRoot->parent = root;
          else
          {
            root->parent = laterRoot;
            root = laterRoot;
            ++depth;
          }
        }
        if (foreign == 0)
          break;
      }
    }
  }
  return S_OK;
}

// Makes a group of each cluster that still has two or more units. The group lists all nodes of the
// cluster, unit after unit: units {A, B} and {C} give a count of 3 and the order A, B, C.
HRESULT VyrQelDuplicateNodeChecker::CreateDuplicates(int nbSubsets, const std::vector<int>& offsets,
                                                     const std::vector<VyrQelNode*>& nodes)
{
  if (nbSubsets < 1)
    return E_INVALIDARG;
  for (int s = 0; s < nbSubsets; ++s)
  {
    const int begin = offsets[static_cast<std::size_t>(s)];
    const int end = offsets[static_cast<std::size_t>(s) + 1];
    if (end - begin < 1)
      return VYR_FAIL("an empty cluster of nodes");

    VyrQelHashPTab roots(end - begin, kMapGrowth);
    for (int k = begin; k < end; ++k)
    {
      NodesOfGroup* record = GroupOf(nodes[static_cast<std::size_t>(k)]);
      if (record && !record->parent)
        roots.FindOrAdd(record);
    }
    if (roots.Size() < 2)
      continue;

    // The nodes of each unit together, units in the order of their roots.
    std::vector<std::vector<VyrQelNode*>> units(static_cast<std::size_t>(roots.Size()));
    for (int k = begin; k < end; ++k)
    {
      VyrQelNode* node = nodes[static_cast<std::size_t>(k)];
      NodesOfGroup* record = GroupOf(node);
      // One step up is enough after the shortening in HashNodes. The root is sure to be in roots,
      // as joins never cross clusters.
      NodesOfGroup* root = record->parent ? record->parent : record;
      units[static_cast<std::size_t>(roots.Find(root))].push_back(node);
    }

    // A cluster whose nodes all have the same image node, and not a null one, makes no group.
    VyrQelNode* sharedImage = nodes[static_cast<std::size_t>(begin)]->GetImageNode();
    bool oneImage = sharedImage != nullptr;
    for (int k = begin + 1; k < end && oneImage; ++k)
      oneImage = nodes[static_cast<std::size_t>(k)]->GetImageNode() == sharedImage;
    if (oneImage)
      continue;

    auto* group = new VyrQelDuplicateNode();
    group->count = static_cast<std::uint32_t>(end - begin);
    group->nodes = new VyrQelNode*[group->count];
    std::uint32_t at = 0;
    for (const std::vector<VyrQelNode*>& unit : units)
      for (VyrQelNode* node : unit)
      {
        group->nodes[at++] = node;
        int work = 0;
        if (_workOfNode.Lookup(node, work) >= 0)
        {
          // One node of work above 1 makes the whole group count as shown.
          if (work > 1)
            group->shown = 1;
          node->Set(VyrQelNodeFlag::CheckerDuplicate);
        }
      }
    _groups.Append(group);
  }
  return S_OK;
}
