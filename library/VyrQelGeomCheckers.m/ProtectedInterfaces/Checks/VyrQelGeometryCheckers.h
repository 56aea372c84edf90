// The entry of the CAD checks before meshing: initialised on the supports to check, it builds their
// checker database and hands out three operators (inclusions, non-manifold edges, small angles
// between faces), each made on the first request and kept, with one reference, until the next
// Initialize or the facade's end.
#pragma once

#include "VyrResult.h"

class VyrQelGeomChkOperator;
class VyrQelGeomDBManager;
class VyrQelListOfPath;

class VyrQelGeometryCheckers
{
public:
  VyrQelGeometryCheckers();
  virtual ~VyrQelGeometryCheckers();
  VyrQelGeometryCheckers(const VyrQelGeometryCheckers&) = delete;
  VyrQelGeometryCheckers& operator=(const VyrQelGeometryCheckers&) = delete;

  // Clears a previous initialisation, then builds the database. E_FAIL for no list or an empty one,
  // else the database's result (the manager stays even when it failed).
  HRESULT Initialize(const VyrQelListOfPath* paths);
  VyrQelGeomDBManager* GetGeomDBManager() const { return _manager; }

  // The operators; null before Initialize. No reference is added for the caller.
  VyrQelGeomChkOperator* GetNonManifoldOperator();
  VyrQelGeomChkOperator* GetSmallFacesAngleOperator();
  VyrQelGeomChkOperator* GetInclusionsOperator();
  // Cleans and releases the caller's reference on an operator and sets the pointer to null. An
  // operator obtained from the facade must have been given a reference of the caller's first
  // (AddRef): the facade keeps its own until the next Initialize.
  void RemoveOperator(VyrQelGeomChkOperator*& checkOperator);

private:
  void Remove();
  template <class Operator>
  VyrQelGeomChkOperator* Requested(VyrQelGeomChkOperator*& held);

  VyrQelGeomDBManager* _manager = nullptr;  // owned
  VyrQelGeomChkOperator* _nonManifold = nullptr;
  VyrQelGeomChkOperator* _smallFacesAngle = nullptr;
  VyrQelGeomChkOperator* _inclusions = nullptr;
};
