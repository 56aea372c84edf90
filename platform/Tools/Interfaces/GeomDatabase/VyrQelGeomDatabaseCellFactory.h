// What the geometry database asks for one cell object per topological cell: a cell of a dimension
// (0 vertex, 1 edge, 2 face, 3 volume), and its deletion.
#pragma once

class VyrQelGeomCell;

class VyrQelGeomDatabaseCellFactory
{
public:
  virtual ~VyrQelGeomDatabaseCellFactory() = default;
  // A new cell object, or null when it cannot be made.
  virtual VyrQelGeomCell* CreateCell(int dimension) = 0;
  // Gives back a cell made by CreateCell (by default with delete).
  virtual void DeleteCell(VyrQelGeomCell* cell);
};
