// A vertex of the checker database, with its coordinates in the model frame.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelGeomObject.h"
#include "VyrResult.h"

class VyrQelArrayOfPtr;

class VyrQelGeomVertex : public VyrQelGeomObject
{
  VYR_DECLARE_POOL(VyrQelGeomVertex)

public:
  explicit VyrQelGeomVertex(VyrQelGeomDBManager* manager) : VyrQelGeomObject(manager) {}

  // Reads the point and places it by the database's transformation. E_FAIL, the coordinates left at
  // 0, without manager, database, transformation, vertex or point.
  HRESULT SetCoordinates();
  void GetCoordinates(double xyz[3]) const;

  // Appends the edges the vertex bounds (the array is not cleared; a unique array skips those it
  // holds).
  void GetConnectedEdges(VyrQelArrayOfPtr& edges) const;
  // The faces around the vertex, each once (the array is cleared first).
  void GetConnectedFaces(VyrQelArrayOfPtr& faces) const;

  void Dump() override;

private:
  double _xyz[3] = {0.0, 0.0, 0.0};
};
