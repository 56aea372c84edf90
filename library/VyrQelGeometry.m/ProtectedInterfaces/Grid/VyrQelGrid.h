// A regular grid of boxes over a region, for neighbour searches: objects are registered in every cell
// their box touches and found again by box queries.
//
// Cells and holders come from block allocators and are never freed one by one. Queries of basic
// triangles and edges write a visit stamp into the grid and into the objects, so a grid serves one
// thread at a time. Insertion and removal answer 0, or -1 when the box lies outside the grid.
#pragma once

#include "VyrQelManagerGridCell.h"
#include "VyrQelManagerObjectP.h"

#include <cstddef>

class VyrQelBasicEdge;
class VyrQelBasicTria;

class VyrQelGrid
{
public:
  // box: minimum x, y, z then maximum x, y, z. sizes are the smallest cell sizes wanted; a size below
  // the machine epsilon is set to 1 in place. The cell count stays within nbObjects.
  VyrQelGrid(double box[6], double sizes[3], int nbObjects);
  virtual ~VyrQelGrid();

  VyrQelGrid(const VyrQelGrid&) = delete;
  VyrQelGrid& operator=(const VyrQelGrid&) = delete;

  // Forgets every object; the visit stamp and the empty flag stay.
  void Empty();
  int InsertObject(void* object, const float box[6]);
  int RemoveObject(void* object, const float box[6]);

  // The objects of the cells the box touches, once per cell, in a new array the caller frees with
  // free(); 0 and null when the box lies outside the grid.
  void GetNeighborObjects(double box[6], int& count, void**& objects);
  // The basic triangles whose boxes overlap the box, each once, in the grid's own buffer (valid until
  // the next query).
  void GetNeighborBasicTrias(double box[6], int& count, VyrQelBasicTria**& trias);
  // The basic edges whose boxes overlap the box, each once, in a new array the caller frees with
  // free(); null when the box lies outside the grid.
  void GetNeighborBasicEdges(double box[6], int& count, VyrQelBasicEdge**& edges);

  // The range of cells a box covers, clamped to the grid; -1 when the box misses the grid.
  int GetBoxIndices(double box[6], int& i0, int& j0, int& k0, int& i1, int& j1, int& k1) const;
  // (ny k + j) nx + i, or -1 outside the grid.
  int CellNumber(int i, int j, int k) const;
  VyrQelGridCell** GetCells() const { return _cells; }
  int GetNbCells() const { return _nx * _ny * _nz; }
  void GetBox(double box[6]) const;
  int IsEmpty() const { return _empty; }
  void SetNotEmpty() { _empty = 0; }

private:
  void GrowResults(int needed);

  double _box[6];
  double _dx = 1.0;
  double _dy = 1.0;
  double _dz = 1.0;
  VyrQelGridCell** _cells = nullptr;
  VyrQelManagerGridCell _cellManager;
  VyrQelManagerObjectP _holderManager;
  // The range of the cells made since the grid was built or last emptied: first > last when none.
  std::size_t _firstMade = 1;
  std::size_t _lastMade = 0;
  void** _results = nullptr;
  int _nx = 0;
  int _ny = 0;
  int _nz = 0;
  int _stamp = 0;
  int _empty = 1;
  int _resultsCapacity = 1024;
};
