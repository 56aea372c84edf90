// The bucket grid of the front mesher: front nodes, front edges and triangles indexed by position.
// Queries allocate their result arrays (delete[]), which the caller frees also for a count of 0.
#pragma once

#include <memory>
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

// The three lists of a cell; it deletes its links, not the items.
struct VyrQelF2DGridCell
{
  VyrQelF2DGridCell() = default;
  ~VyrQelF2DGridCell();
  VyrQelF2DGridCell(const VyrQelF2DGridCell&) = delete;
  VyrQelF2DGridCell& operator=(const VyrQelF2DGridCell&) = delete;

  VyrQelF2DGridLink<VyrQelF2DFrontNode>* Nodes = nullptr;
  VyrQelF2DGridLink<VyrQelF2DFrontEdge>* Edges = nullptr;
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

  double Box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double CellSize[3] = {1.0, 1.0, 1.0};
  std::vector<std::unique_ptr<VyrQelF2DGridCell>> Cells;
  int Nx = 1;
  int Ny = 1;
  int Nz = 1;
  int QueryStamp = 0;
};
