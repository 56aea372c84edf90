/*
 * Provides the reference counting, named attributes, result list and run state that the checks
 * build on. Setting an accepted attribute puts the state back to NotRun, so the next Run computes
 * again; BeginRun then clears the old results before the check adds new ones at the head of the
 * list. The geometry is reached through the facade in _checkers, and without it there is no
 * manager and no run.
 */
#include "VyrQelGeomChkAttribute.h"
#include "VyrQelGeomChkAttributedOperator.h"
#include "VyrQelGeomChkResult.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeometryCheckers.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

unsigned int VyrQelGeomChkOperator::Release()
{
  if (--_references > 0)
    return _references;
  delete this;
  return 0;
}

VyrQelGeomChkAttributedOperator::~VyrQelGeomChkAttributedOperator()
{
  VyrQelGeomChkAttribute::DestroyAll(_attributes);
  _checkers = nullptr;
  ClearResults();
  _names.RemoveAll();
}

HRESULT VyrQelGeomChkAttributedOperator::Accepted(const VyrUnicodeString& name)
{
  if (_names.Contains(name))
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("Invalid naname attribute for operator: %s\n", name.ConvertToChar());
  return E_FAIL;
}

HRESULT VyrQelGeomChkAttributedOperator::SetIntAttribute(const VyrUnicodeString& name, int value)
{
  VYR_TRY(Accepted(name));
  // Reset even when the value does not change, so setting an attribute again forces a new run.
  _state = VyrQelGeomChkState::NotRun;
  VyrQelGeomChkAttribute* record =
      VyrQelGeomChkAttribute::Find(_attributes, name, VyrQelGeomChkAttributeType::Int);
  if (!record)
    record = VyrQelGeomChkAttribute::Push(_attributes, name, VyrQelGeomChkAttributeType::Int);
  return record->SetInt(value);
}

HRESULT VyrQelGeomChkAttributedOperator::SetDoubleAttribute(const VyrUnicodeString& name, double value)
{
  VYR_TRY(Accepted(name));
  _state = VyrQelGeomChkState::NotRun;
  VyrQelGeomChkAttribute* record =
      VyrQelGeomChkAttribute::Find(_attributes, name, VyrQelGeomChkAttributeType::Double);
  if (!record)
    record = VyrQelGeomChkAttribute::Push(_attributes, name, VyrQelGeomChkAttributeType::Double);
  return record->SetDouble(value);
}

HRESULT VyrQelGeomChkAttributedOperator::GetIntAttribute(const VyrUnicodeString& name, int& value)
{
  value = 0;
  const VyrQelGeomChkAttribute* record = VyrQelGeomChkAttribute::Find(_attributes, name);
  return record ? record->GetInt(value) : E_FAIL;
}

HRESULT VyrQelGeomChkAttributedOperator::GetDoubleAttribute(const VyrUnicodeString& name, double& value)
{
  value = 0.0;
  const VyrQelGeomChkAttribute* record = VyrQelGeomChkAttribute::Find(_attributes, name);
  return record ? record->GetDouble(value) : E_FAIL;
}

HRESULT VyrQelGeomChkAttributedOperator::ClearResults()
{
  // Detach moves _first on, which is what ends the loop. Release comes after it, so a result that
  // a caller still references lives on without an owner.
  while (VyrQelGeomChkResult* result = GetFirstResult())
  {
    result->Detach();
    result->Release();
  }
  _first = _last = nullptr;
  return S_OK;
}

VyrQelGeomDBManager* VyrQelGeomChkAttributedOperator::GetManager() const
{
  return _checkers ? _checkers->GetGeomDBManager() : nullptr;
}

// Returns S_OK when the check may start, S_FALSE when the results of a finished run still hold,
// and a failure otherwise. Running is set before the manager and database are tested, so a run
// that fails leaves it set, and the next call is refused until the state is reset, as the setters
// do.
HRESULT VyrQelGeomChkAttributedOperator::BeginRun(bool needsDatabase)
{
  if (_state == VyrQelGeomChkState::Done)
    return S_FALSE;
  if (_state == VyrQelGeomChkState::Running)
    return VYR_FAIL("the previous run of the check stopped before its end");
  ClearResults();
  _state = VyrQelGeomChkState::Running;
  VyrQelGeomDBManager* manager = GetManager();
  if (!manager)
    return VYR_FAIL("the check has no initialised facade");
  if (needsDatabase && !manager->GetGeomDatabase())
    return VYR_FAIL("the check has no geometry to examine");
  return S_OK;
}

void VyrQelGeomChkAttributedOperator::Added(VyrQelGeomChkResult* result)
{
  // The result must already be linked to the former head. Adding A and then B gives the list B, A,
  // with _last staying on A.
  _first = result;
  if (!_last)
    _last = result;
  ++_count;
}
