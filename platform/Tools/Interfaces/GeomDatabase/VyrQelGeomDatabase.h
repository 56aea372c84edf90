// A small boundary-representation database of the supports to check: one cell object per vertex,
// edge, face and volume of the CAD geometry that a list of support paths designates, made by a cell
// factory, with iteration by dimension in a repeatable order and the adjacency between cells.
//
// Cells of one dimension are kept in the order they are met: path by path, each path's cells by
// decreasing dimension in the modeller's tag order, then the cells on their boundaries.
#pragma once

#include "VyrMathTransformation.h"
#include "VyrResult.h"

#include <span>
#include <unordered_map>
#include <vector>

class VyrCell;
class VyrQelGeomCell;
class VyrQelGeomDatabaseCellFactory;
class VyrQelListOfPath;
class VyrQelPath;

class VyrQelGeomDatabase
{
public:
  // The factory is borrowed; it must outlive the database's cells.
  explicit VyrQelGeomDatabase(VyrQelGeomDatabaseCellFactory* factory);
  ~VyrQelGeomDatabase();
  VyrQelGeomDatabase(const VyrQelGeomDatabase&) = delete;
  VyrQelGeomDatabase& operator=(const VyrQelGeomDatabase&) = delete;

  // Loads the cells of the supports (a cell met through two paths is kept once, with the first).
  // E_FAIL without factory, when a path designates no geometry or the factory makes no cell (the
  // database is then emptied); E_INVALIDARG for an empty list.
  HRESULT SetSupports(const VyrQelListOfPath& paths);

  // Cells of a dimension (0 to 3): their number, the cell at a one-based index (null outside), and
  // all of them for range-for.
  int GetNumberOfCells(int dimension) const;
  VyrQelGeomCell* GetCell(int dimension, int index) const;
  std::span<VyrQelGeomCell* const> GetCells(int dimension) const;
  // The first cell of any dimension (volumes first), null for an empty database.
  VyrQelGeomCell* GetFirstCell() const;
  // The database's cell of a modeller cell, or null.
  VyrQelGeomCell* Find(const VyrCell* cell) const;
  // Deletes the cells of a dimension (through the factory).
  void RemoveCells(int dimension);

  // The placement of the supports (that of the first path), null before SetSupports.
  const VyrMathTransformation* GetTransformation() const { return _hasTransformation ? &_transformation : nullptr; }

  // Adjacency inside the database. Towards lower dimensions: the cells on the boundary of a cell, in
  // boundary order, each with its orientation there (+1 or -1). Towards higher dimensions: the cells
  // of `dimension` that a cell bounds, in the modeller's order. Cells outside the database are left
  // out.
  struct Bound
  {
    VyrQelGeomCell* cell = nullptr;
    int orientation = 1;
  };
  std::vector<Bound> GetBoundary(const VyrQelGeomCell* cell) const;
  std::vector<VyrQelGeomCell*> GetBorderCells(const VyrQelGeomCell* cell, int dimension) const;
  std::vector<VyrQelGeomCell*> GetIncidentCells(const VyrQelGeomCell* cell, int dimension) const;

private:
  HRESULT AddCell(VyrCell* cell, VyrQelPath* path);
  void Clear();

  VyrQelGeomDatabaseCellFactory* _factory;
  std::vector<VyrQelGeomCell*> _cells[4];
  std::unordered_map<const VyrCell*, VyrQelGeomCell*> _byCell;  // only looked up, never walked
  std::vector<VyrQelPath*> _paths;                              // referenced
  VyrMathTransformation _transformation;
  bool _hasTransformation = false;
};
