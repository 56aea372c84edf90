// A cell of the geometry database (VyrQelGeomDatabase): one topological cell of the modeller (vertex,
// edge, face or volume) of a support, with its geometry and its orientation sign. Checkers derive
// their own cell kinds from it and the database makes them through its cell factory.
#pragma once

class VyrCell;
class VyrCurve;
class VyrQelGeomDatabase;
class VyrQelPath;
class VyrSurface;

class VyrQelGeomCell
{
public:
  VyrQelGeomCell() = default;
  virtual ~VyrQelGeomCell() = default;
  VyrQelGeomCell(const VyrQelGeomCell&) = delete;
  VyrQelGeomCell& operator=(const VyrQelGeomCell&) = delete;

  // The modeller's cell (borrowed; its body is held by the database's support path).
  VyrCell* GetTopologicalObject() const { return _cell; }
  int GetDimension() const;
  // The geometry: the edge's curve or the face's surface (null for vertices and volumes); a vertex's
  // point is read from the vertex itself.
  VyrCurve* GetCurve() const;
  VyrSurface* GetSurface() const;
  const void* GetGeometricObject() const;
  // +1 when the cell runs along its geometry, -1 against it.
  int GetOrientation() const { return _orientation; }
  // The support path through which the cell is seen, and the database.
  VyrQelPath* GetPath() const { return _path; }
  VyrQelGeomDatabase* GetDatabase() const { return _database; }

private:
  friend class VyrQelGeomDatabase;
  VyrCell* _cell = nullptr;
  VyrQelPath* _path = nullptr;
  VyrQelGeomDatabase* _database = nullptr;
  int _orientation = 1;
};
