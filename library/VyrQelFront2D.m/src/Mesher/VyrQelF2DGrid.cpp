// The bucket grid of the front mesher: lazily created cells of front nodes, front edges and
// triangles, and queries that report each item once through a query stamp.
#include "VyrQelF2DGrid.h"

#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int kNodeStart = 16;
constexpr int kEdgeStart = 16;
constexpr int kTriangleStart = 128;
constexpr double kNearWidening = 2.0;  // the wider cube of the node searches, in half-widths

template <class Item>
void DeleteLinks(VyrQelF2DGridLink<Item>* link)
{
  while (link)
  {
    VyrQelF2DGridLink<Item>* next = link->Next;
    delete link;
    link = next;
  }
}

template <class Item>
void Push(VyrQelF2DGridLink<Item>*& head, Item* item)
{
  head = new VyrQelF2DGridLink<Item>{item, head};
}

// Unlinks the item; false when the list does not hold it.
template <class Item>
bool Unlink(VyrQelF2DGridLink<Item>*& head, const Item* item)
{
  for (VyrQelF2DGridLink<Item>** link = &head; *link; link = &(*link)->Next)
    if ((*link)->Value == item)
    {
      VyrQelF2DGridLink<Item>* found = *link;
      *link = found->Next;
      delete found;
      return true;
    }
  return false;
}

// Erases the newest entry of `item`, the one a search meets first; false when there is none.
template <class Entry, class Item>
bool EraseNewest(std::vector<Entry>& entries, const Item* item, Item* Entry::*member)
{
  const auto found = std::find_if(entries.rbegin(), entries.rend(),
                                  [item, member](const Entry& entry) { return entry.*member == item; });
  if (found == entries.rend())
    return false;
  entries.erase(std::next(found).base());
  return true;
}

// A growable result array of the query, handed to the caller (delete[]).
template <class Item>
class Results
{
public:
  explicit Results(int start) : _capacity(start), _items(new Item*[start]) {}
  void Add(Item* item)
  {
    if (_count == _capacity)
    {
      Item** grown = new Item*[2 * _capacity];
      std::copy(_items, _items + _count, grown);
      delete[] _items;
      _items = grown;
      _capacity *= 2;
    }
    _items[_count++] = item;
  }
  void Hand(int& count, Item**& items)
  {
    count = _count;
    items = _items;
    _items = nullptr;
  }
  ~Results() { delete[] _items; }

private:
  int _count = 0;
  int _capacity;
  Item** _items;
};

bool BoxesMeet(const double a[6], const double b[6])
{
  return a[0] <= b[3] && b[0] <= a[3] && a[1] <= b[4] && b[1] <= a[4] && a[2] <= b[5] && b[2] <= a[5];
}

bool InsideBox(const double inner[6], const double outer[6])
{
  return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] <= inner[2] && inner[3] <= outer[3] &&
         inner[4] <= outer[4] && inner[5] <= outer[5];
}

bool InsideCube(const double xyz[3], const double cube[6])
{
  return xyz[0] >= cube[0] && xyz[0] <= cube[3] && xyz[1] >= cube[1] && xyz[1] <= cube[4] && xyz[2] >= cube[2] &&
         xyz[2] <= cube[5];
}
}  // namespace

VyrQelF2DGridCell::~VyrQelF2DGridCell()
{
  DeleteLinks(Triangles);
}

VyrQelF2DGrid::~VyrQelF2DGrid() = default;

int VyrQelF2DGrid::Initialize(const double box[6], const double cellSizes[3], int cellBudget)
{
  std::copy(box, box + 6, Box);
  const double extent[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
  const double volume = extent[0] * extent[1] * extent[2];
  // All three sizes grow by one factor when the wanted cells would exceed the budget.
  double factor = 1.0;
  if (volume > 0.0)
    factor = std::min(1.0, std::cbrt(cellBudget * cellSizes[0] * cellSizes[1] * cellSizes[2] / volume));
  int* counts[3] = {&Nx, &Ny, &Nz};
  for (int axis = 0; axis < 3; ++axis)
  {
    int count = 1;
    if (cellSizes[axis] > DBL_EPSILON)
      count = static_cast<int>(extent[axis] * factor / cellSizes[axis]);
    *counts[axis] = std::max(count, 1);
    CellSize[axis] = extent[axis] / *counts[axis];
  }
  Cells.clear();
  Cells.resize(static_cast<std::size_t>(Nx) * Ny * Nz);
  _nearValid = false;
  _incoming.clear();
  _insertions = 0;
  _incomingFollowsCells = true;
  return 0;
}

int VyrQelF2DGrid::InsertNode(VyrQelF2DFrontNode* node)
{
  if (!node || !node->Point)
    return 1;
  const std::ptrdiff_t index = NodeCell(node);
  if (index < 0)
    return 1;
  if (!Cells[index])
    Cells[index] = std::make_unique<VyrQelF2DGridCell>();
  _nearValid = false;
  const double* xyz = node->Point->GetCoordinates();
  Cells[index]->Nodes.push_back({{xyz[0], xyz[1], xyz[2]}, node});
  return 0;
}

int VyrQelF2DGrid::RemoveNode(VyrQelF2DFrontNode* node)
{
  if (!node || !node->Point)
    return 1;
  const std::ptrdiff_t index = NodeCell(node);
  if (index < 0 || !Cells[index])
    return 1;
  _nearValid = false;
  return EraseNewest(Cells[index]->Nodes, node, &VyrQelF2DGridNodeEntry::Node) ? 0 : 1;
}

int VyrQelF2DGrid::InsertEdge(VyrQelF2DFrontEdge* edge)
{
  if (!edge)
    return 1;
  VyrQelF2DGridEdgeEntry entry;
  std::copy(edge->Box, edge->Box + 6, entry.Box);
  entry.Edge = edge;
  const int status = ForEachCell(edge->Box, true, [&entry](VyrQelF2DGridCell& cell) {
    cell.Edges.push_back(entry);
    return true;
  });
  // Only a box that is not finite fails, before any cell takes the edge.
  if (status == 0)
    KeepInsertion(edge, entry.Box);
  return status;
}

int VyrQelF2DGrid::RemoveEdge(VyrQelF2DFrontEdge* edge)
{
  if (!edge)
    return 1;
  int erased = 0;
  const int status = ForEachCell(edge->Box, false, [edge, &erased](VyrQelF2DGridCell& cell) {
    if (!EraseNewest(cell.Edges, edge, &VyrQelF2DGridEdgeEntry::Edge))
      return false;
    ++erased;
    return true;
  });
  ForgetInsertion(edge, status, erased);
  return status;
}

void VyrQelF2DGrid::KeepInsertion(VyrQelF2DFrontEdge* edge, const double box[6])
{
  if (!edge->End)
    return;
  IncomingEntry entry;
  std::copy(box, box + 6, entry.Box);
  const int counts[3] = {Nx, Ny, Nz};
  for (int axis = 0; axis < 3; ++axis)
    entry.Low[axis] = std::clamp(CellIndex(box[axis], axis), 0, counts[axis] - 1);
  entry.Edge = edge;
  entry.Rank = ++_insertions;
  _incoming[edge->End].push_back(entry);
}

void VyrQelF2DGrid::ForgetInsertion(VyrQelF2DFrontEdge* edge, int status, int erased)
{
  if (status != 0)
  {
    // A removal that stopped at its first cell changed nothing; one that stopped later left the
    // edge in its other cells.
    if (erased > 0)
      _incomingFollowsCells = false;
    return;
  }
  const auto found = edge->End ? _incoming.find(edge->End) : _incoming.end();
  if (found == _incoming.end())
  {
    _incomingFollowsCells = false;
    return;
  }
  std::vector<IncomingEntry>& entries = found->second;
  const auto newest = std::find_if(entries.rbegin(), entries.rend(),
                                   [edge](const IncomingEntry& entry) { return entry.Edge == edge; });
  // The cells of the edge's box now may not be those it went in with.
  if (newest == entries.rend() || !std::equal(newest->Box, newest->Box + 6, edge->Box))
  {
    _incomingFollowsCells = false;
    return;
  }
  entries.erase(std::next(newest).base());
}

int VyrQelF2DGrid::InsertTriangle(VyrQelF2DTriangle* triangle)
{
  if (!triangle)
    return 1;
  const double box[6] = {triangle->Box[0], triangle->Box[1], triangle->Box[2],
                         triangle->Box[3], triangle->Box[4], triangle->Box[5]};
  return ForEachCell(box, true, [triangle](VyrQelF2DGridCell& cell) {
    Push(cell.Triangles, triangle);
    return true;
  });
}

int VyrQelF2DGrid::RemoveTriangle(VyrQelF2DTriangle* triangle)
{
  if (!triangle)
    return 1;
  const double box[6] = {triangle->Box[0], triangle->Box[1], triangle->Box[2],
                         triangle->Box[3], triangle->Box[4], triangle->Box[5]};
  return ForEachCell(box, false,
                     [triangle](VyrQelF2DGridCell& cell) { return Unlink(cell.Triangles, triangle); });
}

void VyrQelF2DGrid::FillNearNodes(const double point[3], double halfWidth)
{
  const double wide = kNearWidening * halfWidth;
  const double cube[6] = {point[0] - wide, point[1] - wide, point[2] - wide,
                          point[0] + wide, point[1] + wide, point[2] + wide};
  _nearNodes.clear();
  _nearValid = false;
  const int status = ForEachCell(
      cube, false,
      [&](VyrQelF2DGridCell& cell) {
        for (auto entry = cell.Nodes.crbegin(); entry != cell.Nodes.crend(); ++entry)
          if (InsideCube(entry->Xyz, cube))
            _nearNodes.push_back(*entry);
        return true;
      },
      /*skipMissing=*/true);
  if (status != 0)
    return;
  std::copy(cube, cube + 6, _nearCube);
  _nearValid = true;
}

int VyrQelF2DGrid::FindNodes(const double point[3], double halfWidth, int& count, VyrQelF2DFrontNode**& nodes)
{
  const double cube[6] = {point[0] - halfWidth, point[1] - halfWidth, point[2] - halfWidth,
                          point[0] + halfWidth, point[1] + halfWidth, point[2] + halfWidth};
  if (halfWidth >= 0.0 && std::isfinite(halfWidth) && !(_nearValid && InsideBox(cube, _nearCube)))
    FillNearNodes(point, halfWidth);
  if (halfWidth >= 0.0 && _nearValid && InsideBox(cube, _nearCube))
  {
    // Room for all the nearer nodes, so that the array never grows.
    Results<VyrQelF2DFrontNode> found(std::max(kNodeStart, static_cast<int>(_nearNodes.size())));
    for (const VyrQelF2DGridNodeEntry& entry : _nearNodes)
      if (InsideCube(entry.Xyz, cube))
        found.Add(entry.Node);
    found.Hand(count, nodes);
    return 0;
  }
  // The cells' own search, for the cubes that no wider one holds.
  Results<VyrQelF2DFrontNode> found(kNodeStart);
  const int status = ForEachCell(
      cube, false,
      [&](VyrQelF2DGridCell& cell) {
        for (auto entry = cell.Nodes.crbegin(); entry != cell.Nodes.crend(); ++entry)
          if (InsideCube(entry->Xyz, cube))
            found.Add(entry->Node);
        return true;
      },
      /*skipMissing=*/true);
  found.Hand(count, nodes);
  return status;
}

int VyrQelF2DGrid::FindEdges(const double point[3], double halfWidth, int& count, VyrQelF2DFrontEdge**& edges)
{
  const double cube[6] = {point[0] - halfWidth, point[1] - halfWidth, point[2] - halfWidth,
                          point[0] + halfWidth, point[1] + halfWidth, point[2] + halfWidth};
  const int stamp = ++QueryStamp;
  Results<VyrQelF2DFrontEdge> found(kEdgeStart);
  const int status = ForEachCell(
      cube, false,
      [&](VyrQelF2DGridCell& cell) {
        // An edge's box is the same in every cell: an edge that misses the cube here misses it in
        // all, and only the edges that meet it need the stamp.
        for (auto entry = cell.Edges.crbegin(); entry != cell.Edges.crend(); ++entry)
        {
          if (!BoxesMeet(entry->Box, cube))
            continue;
          VyrQelF2DFrontEdge* edge = entry->Edge;
          if (edge->QueryStamp == stamp)
            continue;
          edge->QueryStamp = stamp;
          found.Add(edge);
        }
        return true;
      },
      /*skipMissing=*/true);
  found.Hand(count, edges);
  return status;
}

int VyrQelF2DGrid::FindIncomingEdges(const VyrQelF2DFrontNode* node, double halfWidth,
                                     std::span<VyrQelF2DFrontEdge* const>& edges)
{
  _incomingEdges.clear();
  edges = {};
  const double* point = node->Point->GetCoordinates();
  const double cube[6] = {point[0] - halfWidth, point[1] - halfWidth, point[2] - halfWidth,
                          point[0] + halfWidth, point[1] + halfWidth, point[2] + halfWidth};
  if (!std::all_of(cube, cube + 6, [](double bound) { return std::isfinite(bound); }))
    return 1;
  if (!_incomingFollowsCells)
  {
    int count = 0;
    VyrQelF2DFrontEdge** found = nullptr;
    const int status = FindEdges(point, halfWidth, count, found);
    const std::unique_ptr<VyrQelF2DFrontEdge*[]> owned(found);
    for (int i = 0; i < count; ++i)
      if (found[i]->End == node)
        _incomingEdges.push_back(found[i]);
    edges = _incomingEdges;
    return status;
  }
  const auto kept = _incoming.find(node);
  if (kept == _incoming.end())
    return 0;
  const IncomingEntry* only = nullptr;
  int meeting = 0;
  for (const IncomingEntry& entry : kept->second)
    if (BoxesMeet(entry.Box, cube))
    {
      only = &entry;
      ++meeting;
    }
  if (meeting <= 1)
  {
    if (only)
      _incomingEdges.push_back(only->Edge);
    edges = _incomingEdges;
    return 0;
  }
  // The search visits the cells of the cube z outermost, x innermost, and each cell's edges newest
  // first: an edge comes out in the first of those cells that it lies in, the lowest cell of both
  // ranges.
  const int counts[3] = {Nx, Ny, Nz};
  int low[3];
  for (int axis = 0; axis < 3; ++axis)
    low[axis] = std::clamp(CellIndex(cube[axis], axis), 0, counts[axis] - 1);
  _incomingFound.clear();
  for (const IncomingEntry& entry : kept->second)
  {
    if (!BoxesMeet(entry.Box, cube))
      continue;
    IncomingFound found;
    for (int axis = 0; axis < 3; ++axis)
      found.Cell[2 - axis] = std::max(low[axis], entry.Low[axis]);
    found.Rank = entry.Rank;
    found.Edge = entry.Edge;
    _incomingFound.push_back(found);
  }
  std::sort(_incomingFound.begin(), _incomingFound.end(), [](const IncomingFound& a, const IncomingFound& b) {
    if (!std::equal(a.Cell, a.Cell + 3, b.Cell))
      return std::lexicographical_compare(a.Cell, a.Cell + 3, b.Cell, b.Cell + 3);
    return a.Rank > b.Rank;
  });
  // An edge inserted twice comes out once, where its first entry is met.
  for (const IncomingFound& found : _incomingFound)
    if (std::find(_incomingEdges.begin(), _incomingEdges.end(), found.Edge) == _incomingEdges.end())
      _incomingEdges.push_back(found.Edge);
  edges = _incomingEdges;
  return 0;
}

int VyrQelF2DGrid::FindTriangles(const float box[6], int& count, VyrQelF2DTriangle**& triangles)
{
  const double query[6] = {box[0], box[1], box[2], box[3], box[4], box[5]};
  const int stamp = ++QueryStamp;
  Results<VyrQelF2DTriangle> found(kTriangleStart);
  const int status = ForEachCell(
      query, false,
      [&](VyrQelF2DGridCell& cell) {
        for (auto* link = cell.Triangles; link; link = link->Next)
        {
          VyrQelF2DTriangle* triangle = link->Value;
          if (triangle->QueryStamp == stamp)
            continue;
          triangle->QueryStamp = stamp;
          const double other[6] = {triangle->Box[0], triangle->Box[1], triangle->Box[2],
                                   triangle->Box[3], triangle->Box[4], triangle->Box[5]};
          if (BoxesMeet(other, query))
            found.Add(triangle);
        }
        return true;
      },
      /*skipMissing=*/true);
  found.Hand(count, triangles);
  return status;
}

int VyrQelF2DGrid::CellIndex(double value, int axis) const
{
  const int counts[3] = {Nx, Ny, Nz};
  // Along a flat axis the one cell holds the plane; values off it are outside.
  if (CellSize[axis] <= 0.0)
    return value == Box[axis] ? 0 : (value < Box[axis] ? -1 : counts[axis]);
  // Bounded before the conversion, so that far values stay outside without overflowing.
  const double index =
      std::clamp((value - Box[axis]) / CellSize[axis], -1.0, static_cast<double>(counts[axis]));
  return static_cast<int>(index);
}

std::ptrdiff_t VyrQelF2DGrid::NodeCell(const VyrQelF2DFrontNode* node) const
{
  const double* xyz = node->Point->GetCoordinates();
  const int i = CellIndex(xyz[0], 0);
  const int j = CellIndex(xyz[1], 1);
  const int k = CellIndex(xyz[2], 2);
  if (i < 0 || i >= Nx || j < 0 || j >= Ny || k < 0 || k >= Nz)
    return -1;
  return (static_cast<std::ptrdiff_t>(Ny) * k + j) * Nx + i;
}
