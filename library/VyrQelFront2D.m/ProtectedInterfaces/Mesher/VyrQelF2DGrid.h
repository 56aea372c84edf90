// The bucket grid of the front mesher: front nodes, front edges and triangles indexed by position.
// Queries allocate their result arrays (delete[]), which the caller frees also for a count of 0.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class VyrQelF2DFrontEdge;
class VyrQelF2DFrontNode;
class VyrQelF2DTriangle;

// One item in a cell's list.
template <class Item>
struct VyrQelF2DGridLink
{
  Item* Value = nullptr;
  VyrQelF2DGridLink* Next = nullptr;
};

// A node of a cell with the place it was inserted at, so that a search reads the cell's nodes in
// one run of memory. A node moves only between its removal and its next insertion.
struct VyrQelF2DGridNodeEntry
{
  double Xyz[3] = {0.0, 0.0, 0.0};
  VyrQelF2DFrontNode* Node = nullptr;
};

// A front edge of a cell with its box as it was inserted. An edge's box changes only between its
// removal and its next insertion.
struct VyrQelF2DGridEdgeEntry
{
  double Box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  VyrQelF2DFrontEdge* Edge = nullptr;
};

// The three lists of a cell; it deletes its triangle links, not the items. Nodes and edges are kept
// oldest first and read newest first.
struct VyrQelF2DGridCell
{
  VyrQelF2DGridCell() = default;
  ~VyrQelF2DGridCell();
  VyrQelF2DGridCell(const VyrQelF2DGridCell&) = delete;
  VyrQelF2DGridCell& operator=(const VyrQelF2DGridCell&) = delete;

  std::vector<VyrQelF2DGridNodeEntry> Nodes;
  std::vector<VyrQelF2DGridEdgeEntry> Edges;
  VyrQelF2DGridLink<VyrQelF2DTriangle>* Triangles = nullptr;
};

class VyrQelF2DGrid
{
public:
  VyrQelF2DGrid() = default;
  ~VyrQelF2DGrid();
  VyrQelF2DGrid(const VyrQelF2DGrid&) = delete;
  VyrQelF2DGrid& operator=(const VyrQelF2DGrid&) = delete;

  // `box` is minimum x, y, z then maximum x, y, z; at most `cellBudget` cells.
  int Initialize(const double box[6], const double cellSizes[3], int cellBudget);
  int InsertNode(VyrQelF2DFrontNode* node);
  int InsertEdge(VyrQelF2DFrontEdge* edge);
  int InsertTriangle(VyrQelF2DTriangle* triangle);
  int RemoveNode(VyrQelF2DFrontNode* node);
  int RemoveEdge(VyrQelF2DFrontEdge* edge);
  int RemoveTriangle(VyrQelF2DTriangle* triangle);
  int FindNodes(const double point[3], double halfWidth, int& count, VyrQelF2DFrontNode**& nodes);
  int FindEdges(const double point[3], double halfWidth, int& count, VyrQelF2DFrontEdge**& edges);
  int FindTriangles(const float box[6], int& count, VyrQelF2DTriangle**& triangles);
  // The edges that end at the node among those FindEdges finds around the node's point, in its
  // order; the span holds until the next call. Answered from the edges kept by their end node as
  // they are inserted and removed, with the boxes they were inserted with; once the cells no longer
  // hold what that table says (an edge taken out of only some of its cells, or with a box other
  // than it went in with), by FindEdges. 1 when the cube is not finite, as FindEdges.
  int FindIncomingEdges(const VyrQelF2DFrontNode* node, double halfWidth, std::span<VyrQelF2DFrontEdge* const>& edges);

private:
  // One insertion of an edge, kept under the edge's end node: the box it went in with, the lowest
  // cell of that box (x, y, z) and its rank among all insertions, which is its place in each of its
  // cells.
  struct IncomingEntry
  {
    double Box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int Low[3] = {0, 0, 0};
    VyrQelF2DFrontEdge* Edge = nullptr;
    std::uint64_t Rank = 0;
  };
  // An edge found around a node: the first cell of the search that holds it (z, y, x), then
  // newest first.
  struct IncomingFound
  {
    int Cell[3] = {0, 0, 0};
    std::uint64_t Rank = 0;
    VyrQelF2DFrontEdge* Edge = nullptr;
  };
  void KeepInsertion(VyrQelF2DFrontEdge* edge, const double box[6]);
  void ForgetInsertion(VyrQelF2DFrontEdge* edge, int status, int erased);

  int CellIndex(double value, int axis) const;
  // The cell of a node's point; -1 outside the grid.
  std::ptrdiff_t NodeCell(const VyrQelF2DFrontNode* node) const;
  // Runs `visit` on every cell of the box's clamped index ranges, z outermost. With `create` missing
  // cells are made; with `skipMissing` they are passed over; otherwise a missing cell, or a visit that
  // answers false, ends with 1.
  template <class Visit>
  int ForEachCell(const double box[6], bool create, Visit visit, bool skipMissing = false);
  // Fills the nodes of a wider cube around a search, in the order of a search.
  void FillNearNodes(const double point[3], double halfWidth);

  // The nodes of the last wider cube, in search order: the searches inside it take theirs from
  // these until a node enters or leaves the grid. A node lies in one cell, so the nodes of a smaller
  // cube come out of these in the order of their own search.
  std::vector<VyrQelF2DGridNodeEntry> _nearNodes;
  double _nearCube[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  bool _nearValid = false;

  // The insertions of the edges in the cells by end node, oldest first (looked up, never walked).
  std::unordered_map<const VyrQelF2DFrontNode*, std::vector<IncomingEntry>> _incoming;
  std::uint64_t _insertions = 0;
  bool _incomingFollowsCells = true;
  std::vector<IncomingFound> _incomingFound;
  std::vector<VyrQelF2DFrontEdge*> _incomingEdges;

public:
  double Box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double CellSize[3] = {1.0, 1.0, 1.0};
  std::vector<std::unique_ptr<VyrQelF2DGridCell>> Cells;
  int Nx = 1;
  int Ny = 1;
  int Nz = 1;
  int QueryStamp = 0;
};

template <class Visit>
int VyrQelF2DGrid::ForEachCell(const double box[6], bool create, Visit visit, bool skipMissing)
{
  for (int bound = 0; bound < 6; ++bound)
    if (!std::isfinite(box[bound]))
      return 1;
  const int counts[3] = {Nx, Ny, Nz};
  int low[3];
  int high[3];
  for (int axis = 0; axis < 3; ++axis)
  {
    low[axis] = std::clamp(CellIndex(box[axis], axis), 0, counts[axis] - 1);
    high[axis] = std::clamp(CellIndex(box[axis + 3], axis), 0, counts[axis] - 1);
  }
  for (int k = low[2]; k <= high[2]; ++k)
    for (int j = low[1]; j <= high[1]; ++j)
      for (int i = low[0]; i <= high[0]; ++i)
      {
        std::unique_ptr<VyrQelF2DGridCell>& cell = Cells[(static_cast<std::size_t>(Ny) * k + j) * Nx + i];
        if (!cell)
        {
          if (skipMissing)
            continue;
          if (!create)
            return 1;
          cell = std::make_unique<VyrQelF2DGridCell>();
        }
        if (!visit(*cell))
          return 1;
      }
  return 0;
}
