// The database of the CAD cells that the geometry checks examine: one checker object per vertex,
// edge, face and volume of the supports, built once over the platform's geometry database, with the
// model's resolution and placement.
#pragma once

#include "VyrResult.h"
#include "VyrSoftwareConfiguration.h"

#include <memory>

class VyrGeoFactory;
class VyrMathTransformation;
class VyrQelGeomDatabase;
class VyrQelGeomDBCellFactory;
class VyrQelListOfPath;
class VyrTopData;

class VyrQelGeomDBManager
{
public:
  VyrQelGeomDBManager();
  ~VyrQelGeomDBManager();
  VyrQelGeomDBManager(const VyrQelGeomDBManager&) = delete;
  VyrQelGeomDBManager& operator=(const VyrQelGeomDBManager&) = delete;

  // Loads the supports and places every vertex. S_OK at once when the database exists already;
  // E_FAIL when the supports do not load or hold no cell of a body.
  HRESULT Initialize(const VyrQelListOfPath& paths);

  VyrQelGeomDatabase* GetGeomDatabase() const { return _database.get(); }
  VyrSoftwareConfiguration* GetSoftwareConfiguration() const { return _configuration; }
  // The resolution of the model's geometric factory; -1 without factory.
  double GetTolerance() const;
  // The placement of the bodies under check, null without database.
  const VyrMathTransformation* GetTransFormation() const;

private:
  HRESULT LoadGeometry(const VyrQelListOfPath& paths);

  // The factory first, so that it outlives the cells the database gives back to it.
  std::unique_ptr<VyrQelGeomDBCellFactory> _cellFactory;
  std::unique_ptr<VyrQelGeomDatabase> _database;
  VyrSoftwareConfiguration_var _configuration;
  std::unique_ptr<VyrTopData> _topData;
  VyrGeoFactory* _geoFactory = nullptr;  // of the first cell's body, which the supports' paths hold
};
