/*
 * Entry point of the checkers: owns the geometry manager and holds one operator for each of the
 * three checks. Initialize must come first, since an operator is made on its first request and
 * only while a manager exists. A new Initialize, Remove and the destructor release the operators
 * before the geometry they work on.
 */
#include "VyrQelGeometryCheckers.h"

#include "VyrQelGeomChkOperInclusions.h"
#include "VyrQelGeomChkOperNonManifold.h"
#include "VyrQelGeomChkOperSmallFacesAngle.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTraceServices.h"

VyrQelGeometryCheckers::VyrQelGeometryCheckers()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelGeometryCheckers");
}

VyrQelGeometryCheckers::~VyrQelGeometryCheckers()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelGeometryCheckers");
  Remove();
}

HRESULT VyrQelGeometryCheckers::Initialize(const VyrQelListOfPath* paths)
{
  if (!paths || paths->IsEmpty())
    return VYR_QEL_LOG_ERROR("\"Invalid number od support\"", E_FAIL);
  // A second initialisation drops the former geometry and operators, so operators have to be
  // requested again after it.
  if (_manager)
    Remove();
  _manager = new VyrQelGeomDBManager;
  return _manager->Initialize(*paths);
}

template <class Operator>
VyrQelGeomChkOperator* VyrQelGeometryCheckers::Requested(VyrQelGeomChkOperator*& held)
{
  if (!_manager)
  {
    VYR_QEL_LOG_ERROR("\"Checker object must be initialized before operator request\"", E_FAIL);
    return nullptr;
  }
  // Made once and then shared: later requests return the same operator with the attributes already
  // set on it.
  if (!held)
  {
    auto* made = new Operator(this);
    made->Init();
    held = made;
  }
  return held;
}

VyrQelGeomChkOperator* VyrQelGeometryCheckers::GetNonManifoldOperator()
{
  return Requested<VyrQelGeomChkOperNonManifold>(_nonManifold);
}

VyrQelGeomChkOperator* VyrQelGeometryCheckers::GetSmallFacesAngleOperator()
{
  return Requested<VyrQelGeomChkOperSmallFacesAngle>(_smallFacesAngle);
}

VyrQelGeomChkOperator* VyrQelGeometryCheckers::GetInclusionsOperator()
{
  return Requested<VyrQelGeomChkOperInclusions>(_inclusions);
}

void VyrQelGeometryCheckers::Remove()
{
  if (!_manager)
    return;
  // The operators go before the manager because their results point to edges and faces that the
  // manager's destructor removes. An operator kept alive by a caller finds no manager afterwards.
  for (VyrQelGeomChkOperator** held : {&_nonManifold, &_smallFacesAngle, &_inclusions})
    if (*held)
    {
      (*held)->Clean();
      // A caller may hold a reference of its own: the operator must not reach this facade again.
      if (auto* attributed = dynamic_cast<VyrQelGeomChkAttributedOperator*>(*held))
        attributed->ForgetCheckers();
      (*held)->Release();
      *held = nullptr;
    }
  delete _manager;
  _manager = nullptr;
}

void VyrQelGeometryCheckers::RemoveOperator(VyrQelGeomChkOperator*& checkOperator)
{
  if (!_manager || !checkOperator)
    return;
  checkOperator->Clean();
  checkOperator->Release();
  checkOperator = nullptr;
}
