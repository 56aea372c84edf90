// Makes the checker object of each cell of the geometry database: a vertex, an edge, a face or, for
// any other dimension, a volume, each knowing its manager.
#pragma once

#include "VyrQelGeomDatabaseCellFactory.h"

class VyrQelGeomDBManager;

class VyrQelGeomDBCellFactory : public VyrQelGeomDatabaseCellFactory
{
public:
  explicit VyrQelGeomDBCellFactory(VyrQelGeomDBManager* manager) : _manager(manager) {}

  VyrQelGeomCell* CreateCell(int dimension) override;
  void DeleteCell(VyrQelGeomCell* cell) override;

private:
  VyrQelGeomDBManager* _manager;
};
