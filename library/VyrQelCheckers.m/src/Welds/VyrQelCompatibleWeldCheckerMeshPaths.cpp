// The compatible weld checker's node sets read from the existing mesh along a weld's wire, in place
// of a simulated seeding: the mesh edges associated with the wire's CAD edges, chained into paths.
#include "VyrQelCompatibleWeldChecker.h"

#include "VyrCell.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelEdge.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGeomWire.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathOfNodes.h"
#include "VyrQelPathServices.h"
#include "VyrQelWorkAccess.h"

#include <memory>
#include <vector>

namespace
{
constexpr int kHashGrowth = 80;
constexpr int kMarked = 1;  // the work mark of the parts whose mesh edges are read

// An end node of the mesh edges and the (at most two) nodes it is joined to, with each edge's mid node.
struct NodeLinks
{
  // Link keeps neighbours at two entries at most, so the nodes and their links can only form open
  // chains or closed loops.
  VyrQelNode* node = nullptr;
  std::vector<std::pair<VyrQelNode*, VyrQelNode*>> neighbours;  // (neighbour, mid node)
};

// The mesh edges of marked parts associated with the CAD edge on the path.
void AppendLinkedEdges(VyrIQelAssociativity& associativity, VyrQelPath* path, VyrCell* edge,
                       const VyrQelWorkAccess& work, std::vector<VyrQelEdge>& edges)
{
  VyrQelListOfFEEntities sets;
  // A failed query adds no mesh edge for this CAD edge and is not reported; the caller sees a
  // failure of this kind only as fewer edges, or S_FALSE when none remain.
  if (associativity.GetAssociatedEntities(path, edge, sets) != S_OK)
    return;
  for (VyrQelFEEntities* set : sets)
  {
    if (!set || set->GetType() != VyrQelFEEntityType::Edges)
      continue;
    for (int k = 0; k < set->GetNumberOfEntities(); ++k)
    {
      const VyrQelEdge& meshEdge = set->GetEdges()[k];
      // The mark is looked up through the edge's element, so edges of parts left at 0 by
      // ComputePathOfNodes are dropped here.
      if (meshEdge.GetElement() && work.GetPartWork(meshEdge.GetElement()) == kMarked)
        edges.push_back(meshEdge);
    }
  }
}

// Chains the edges through their end nodes. E_FAIL when a node joins three different nodes.
HRESULT Link(const std::vector<VyrQelEdge>& edges, std::vector<NodeLinks>& links)
{
  // Two end nodes per edge bound the number of distinct nodes. The table numbers nodes in order of
  // first insertion, and that number is the node's index in links.
  VyrQelHashPTab numbers(2 * static_cast<int>(edges.size()), kHashGrowth);
  auto recordOf = [&](VyrQelNode* node) -> NodeLinks& {
    // FindOrAdd gives 1 for a node met for the first time, so a record is pushed exactly when a
    // number is given out and the two stay in step.
    if (numbers.FindOrAdd(node) == 1)
      links.push_back(NodeLinks{node, {}});
    return links[static_cast<std::size_t>(numbers.Find(node))];
  };
  auto join = [&](VyrQelNode* from, VyrQelNode* to, VyrQelNode* mid) {
    NodeLinks& record = recordOf(from);
    // An edge read twice, for example through two associated sets, must not count as a second
    // neighbour. The mid node of the first reading is kept.
    for (const auto& [neighbour, unused] : record.neighbours)
      if (neighbour == to)
        return S_OK;
    if (record.neighbours.size() == 2)
      return VYR_FAIL("a node of the weld's mesh edges joins three others");
    record.neighbours.emplace_back(to, mid);
    return S_OK;
  };
  for (const VyrQelEdge& edge : edges)
  {
    std::vector<VyrQelNode*> nodes;
    if (FAILED(VyrQelMeshModelServices::GetNodes(edge, nodes)) || nodes.size() < 2)
      continue;
    VyrQelNode* first = nodes.front();
    VyrQelNode* last = nodes.back();
    // With three nodes or more the second one is taken as the mid node; a two-node edge has a null
    // mid.
    VyrQelNode* mid = nodes.size() > 2 ? nodes[1] : nullptr;
    // Each edge is recorded from both ends, so a chain can be walked in either direction and
    // Unlink has to be called twice per edge.
    VYR_TRY(join(first, last, mid));
    VYR_TRY(join(last, first, mid));
  }
  return S_OK;
}

void Unlink(std::vector<NodeLinks>& links, VyrQelHashPTab& numbers, VyrQelNode* from, VyrQelNode* to)
{
  // The node must already be in the table, since its number is used as an index without a test.
  auto& neighbours = links[static_cast<std::size_t>(numbers.Find(from))].neighbours;
  for (auto it = neighbours.begin(); it != neighbours.end(); ++it)
    if (it->first == to)
    {
      neighbours.erase(it);
      return;
    }
}
}  // namespace

HRESULT VyrQelCompatibleWeldChecker::ComputePathOfNodes(VyrQelGeomWire* wire, VyrIQelMeshPart* part, int& count,
                                                        VyrQelPathOfNodes*& paths)
{
  count = 0;
  paths = nullptr;
  if (!wire)
    return E_INVALIDARG;
  if (!_manager)
    return E_UNEXPECTED;
  if (wire->GetSupports().Size() == 0 || wire->GetNumberOfEdges() == 0)
    return VYR_FAIL("the weld's wire has no support or no edge");
  VyrIQelAssociativity* associativity = _manager->GetAssociativity();
  VyrIQelMesh* mesh = _manager->GetMesh();
  if (!associativity || !mesh)
    return VYR_FAIL("the mesh manager has no associativity or no mesh");

  VyrQelWorkAccess work(mesh, VyrQelMeshPartWork);
  if (!work.IsValid())
    return VYR_FAIL("the mesh part work slot is taken");
  // With a part, the other parts go to 0 and only this one is marked. Without one, the initial
  // value itself is the mark, so edges of the whole mesh pass the filter.
  if (part)
  {
    VYR_TRY(work.InitializeAsInt(0));
    VYR_TRY(work.SetWork(part, kMarked));
  }
  else
    VYR_TRY(work.InitializeAsInt(kMarked));

  VyrQelPath* support = wire->GetSupports()[1];
  if (!support)
    return VYR_FAIL("the weld's wire has no first support");
  // The geometry is named as the mesher named it: the body's path and the edge within it.
  VyrQelPath* working = VyrQelPathServices::GetScope(support, 0);
  if (!working)
    return VYR_FAIL("the weld's support path has no body");
  std::vector<VyrQelEdge> edges;
  VyrListPtrVyrCell& cells = wire->GetCells();
  for (int e = 1; e <= cells.Size(); ++e)
    AppendLinkedEdges(*associativity, working, cells[e], work, edges);
  working->Release();
  // A wire without mesh edges is not an error: S_FALSE comes back with count at 0 and paths null.
  if (edges.empty())
    return S_FALSE;

  std::vector<NodeLinks> links;
  VYR_TRY(Link(edges, links));
  // Link's own table is gone by now. Adding the nodes again in the order of links gives them the
  // same numbers, which the walk below uses as indices.
  VyrQelHashPTab numbers(2 * static_cast<int>(edges.size()), kHashGrowth);
  for (const NodeLinks& record : links)
    numbers.FindOrAdd(record.node);

  // A chain uses up at least one edge, so there can be no more chains than edges.
  const int capacity = static_cast<int>(edges.size());
  auto chains = std::make_unique<VyrQelPathOfNodes[]>(static_cast<std::size_t>(capacity));
  VyrQelPath* named = part ? part->GetSupport(1) : nullptr;
  while (count < capacity)
  {
    // A node with one neighbour is the end of an open chain and is preferred; starting inside
    // would split the chain in two. For A-B-C the walk starts at A, not B. When no such end is
    // left, the remaining links are loops and may start at any linked node.
    const NodeLinks* start = nullptr;
    for (const NodeLinks& record : links)
      if (record.neighbours.size() == 1)
      {
        start = &record;
        break;
      }
    if (!start)
      for (const NodeLinks& record : links)
        if (!record.neighbours.empty())
        {
          start = &record;
          break;
        }
    if (!start)
      break;
    VyrQelPathOfNodes& chain = chains[static_cast<std::size_t>(count)];
    chain.SetPath(named ? named : support);
    VyrQelNode* node = start->node;
    while (true)
    {
      auto& neighbours = links[static_cast<std::size_t>(numbers.Find(node))].neighbours;
      if (neighbours.empty())
        break;
      // The pair is copied, not bound by reference, because Unlink erases it from the vector
      // before next is used.
      const auto [next, mid] = neighbours.front();
      if (FAILED(chain.AddEdge(node, mid, next)))
      {
        if (named)
          named->Release();
        return VYR_FAIL("a mesh edge does not continue the weld's chain");
      }
      // Removing the link from both ends keeps the walk from turning back and makes it stop: a
      // loop ends when it returns to its start, whose links are then used up.
      Unlink(links, numbers, node, next);
      Unlink(links, numbers, next, node);
      node = next;
    }
    ++count;
  }
  if (named)
    named->Release();
  // Ownership of the array passes to the caller, who frees it with delete[], as
  // SimulateMeshCreation does.
  paths = chains.release();
  return S_OK;
}

HRESULT VyrQelCompatibleWeldChecker::SimulateMeshCreation(int n, VyrQelGeomWire** wires, VyrIQelMeshPart* part,
                                                          VyrQelListOfFEEntities*& entities, int& differing)
{
  entities = nullptr;
  differing = 0;
  if (!wires || !part || n == 0 || !wires[0] || (n == 2 && !wires[1]))
    return E_INVALIDARG;
  // The first pass reads the chains of the whole mesh, with a null part, only to compare their
  // node counts. Chains of 5 and 7 nodes, on one wire or on two, set countsDiffer.
  bool countsDiffer = false;
  int reference = -1;
  for (int w = 0; w < n; ++w)
  {
    int count = 0;
    VyrQelPathOfNodes* paths = nullptr;
    ComputePathOfNodes(wires[w], nullptr, count, paths);
    for (int p = 0; p < count; ++p)
    {
      if (reference < 0)
        reference = paths[p].GetNumberOfNodes();
      else if (paths[p].GetNumberOfNodes() != reference)
        countsDiffer = true;
    }
    delete[] paths;
  }
  for (int w = 0; w < n; ++w)
  {
    int count = 0;
    VyrQelPathOfNodes* paths = nullptr;
    ComputePathOfNodes(wires[w], part, count, paths);
    for (int p = 0; p < count; ++p)
    {
      // The counts above include mid nodes; the sets handed out for the part hold what is left
      // once these are removed.
      paths[p].RemoveMidNodes();
      // The list is created with the first chain, so entities stays null, with S_OK, when the part
      // has no mesh edge on the wires.
      if (!entities)
        entities = new VyrQelListOfFEEntities();
      VyrQelFEEntities* set = paths[p].GetNodeSet();
      entities->Append(set);
      set->Release();
      // The difference is reported only if the part itself has a chain; otherwise differing stays
      // 0 whatever the first pass found.
      if (countsDiffer)
        differing = 1;
    }
    delete[] paths;
  }
  return S_OK;
}
