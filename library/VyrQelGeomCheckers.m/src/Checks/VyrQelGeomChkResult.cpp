/*
 * Holds the findings of a check as nodes of a doubly linked list, each with named attributes of
 * type int, double, pointer or array. A check fills a result through the setters, and dumps and
 * callers read it back by the same names. Detach takes the node out of the list and cuts it from
 * its owner, after which it has no manager. The iterator walks the owner's list from either end,
 * and the bounding boxes are gathered from the entity arrays.
 */
#include "VyrQelGeomChkResult.h"

#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomChkAttribute.h"
#include "VyrQelGeomChkAttributedOperator.h"
#include "VyrQelGeomChkAttributedResult.h"
#include "VyrQelGeomChkResultIter.h"
#include "VyrQelGeomObject.h"
#include "VyrQelGeometryCheckers.h"
#include "VyrTyped.h"

#include <algorithm>

// Sets the neighbour's back pointer only; the owner's _first, _last and _count are updated in its
// Added.
VyrQelGeomChkResult::VyrQelGeomChkResult(VyrQelGeomChkResult* next, VyrQelGeomChkOperator* owner)
    : _owner(owner),
      _next(next)
{
  if (next)
    next->_prev = this;
}

unsigned int VyrQelGeomChkResult::Release()
{
  if (--_references > 0)
    return _references;
  delete this;
  return 0;
}

VyrQelGeomChkAttributedResult::VyrQelGeomChkAttributedResult(VyrQelGeomChkResult* next,
                                                             VyrQelGeomChkOperator* owner)
    : VyrQelGeomChkResult(next, owner)
{}

VyrQelGeomChkAttributedResult::~VyrQelGeomChkAttributedResult()
{
  VyrQelGeomChkAttribute::DestroyAll(_attributes);
  // A result can be released while it is still in the list, and the owner would then keep a
  // pointer to a deleted node.
  Detach();
}

HRESULT VyrQelGeomChkAttributedResult::Detach()
{
  // A null _owner marks a result already out of the list, so a second call changes nothing and
  // _count drops once per result.
  if (!_owner)
    return S_OK;
  // In a list A, B, C, detaching B makes A and C neighbours, and detaching A moves the owner's
  // _first to B.
  if (_prev)
    _prev->_next = _next;
  if (_next)
    _next->_prev = _prev;
  if (_owner->_first == this)
    _owner->_first = _next;
  if (_owner->_last == this)
    _owner->_last = _prev;
  --_owner->_count;
  _prev = _next = nullptr;
  _owner = nullptr;
  return S_OK;
}

VyrQelGeomDBManager* VyrQelGeomChkAttributedResult::GetManager() const
{
  // The owner is stored as the base operator type, while the facade belongs to the attributed one,
  // hence the cast. The answer is null once the result is detached or the operator has lost its
  // facade.
  const auto* owner = dynamic_cast<const VyrQelGeomChkAttributedOperator*>(_owner);
  return owner && owner->GetCheckers() ? owner->GetCheckers()->GetGeomDBManager() : nullptr;
}

// Grows the box passed in without emptying it first, so the caller decides what it starts from. A
// result with none of the three arrays leaves it as it was and still returns S_OK.
HRESULT VyrQelGeomChkAttributedResult::GetBoundingBox(VyrMathBox& box)
{
  for (const char* name : {"ArrayOfVertices", "ArrayOfEdges", "ArrayOfFaces"})
  {
    VyrQelArrayOfPtr* entities = nullptr;
    if (FAILED(GetArrayAttribute(name, entities)))
      continue;
    for (VyrQelGeomObject* entity : VyrTyped<VyrQelGeomObject>(std::as_const(*entities)))
    {
      if (!entity)
        continue;
      VyrMathBox own;
      entity->Get3DBoundingBox(own);
      if (!own.IsEmpty())
        box.AddInside(own);
    }
  }
  return S_OK;
}

HRESULT VyrQelGeomChkAttributedResult::GetArrayAttribute(const VyrUnicodeString& name,
                                                         VyrQelArrayOfPtr*& array)
{
  array = nullptr;
  const VyrQelGeomChkAttribute* record = VyrQelGeomChkAttribute::Find(_attributes, name);
  return record ? record->GetArray(array) : E_FAIL;
}

HRESULT VyrQelGeomChkAttributedResult::GetPointerAttribute(const VyrUnicodeString& name, void*& pointer)
{
  pointer = nullptr;
  const VyrQelGeomChkAttribute* record = VyrQelGeomChkAttribute::Find(_attributes, name);
  return record ? record->GetPointer(pointer) : E_FAIL;
}

HRESULT VyrQelGeomChkAttributedResult::GetDoubleAttribute(const VyrUnicodeString& name, double& value)
{
  value = 0.0;
  const VyrQelGeomChkAttribute* record = VyrQelGeomChkAttribute::Find(_attributes, name);
  return record ? record->GetDouble(value) : E_FAIL;
}

HRESULT VyrQelGeomChkAttributedResult::GetIntAttribute(const VyrUnicodeString& name, int& value)
{
  value = 0;
  const VyrQelGeomChkAttribute* record = VyrQelGeomChkAttribute::Find(_attributes, name);
  return record ? record->GetInt(value) : E_FAIL;
}

namespace
{
// The first record of the name when it has the type, else a new one at the head.
VyrQelGeomChkAttribute* RecordFor(VyrQelGeomChkAttribute*& head, const VyrUnicodeString& name,
                                  VyrQelGeomChkAttributeType type)
{
  VyrQelGeomChkAttribute* record = VyrQelGeomChkAttribute::Find(head, name);
  if (record && record->GetType() == type)
    return record;
  // A record of another type under this name is not converted: the new one goes in front of it and
  // is the one that later lookups by name find.
  return VyrQelGeomChkAttribute::Push(head, name, type);
}
}  // namespace

HRESULT VyrQelGeomChkAttributedResult::SetIntAttribute(const VyrUnicodeString& name, int value)
{
  return RecordFor(_attributes, name, VyrQelGeomChkAttributeType::Int)->SetInt(value);
}

HRESULT VyrQelGeomChkAttributedResult::SetDoubleAttribute(const VyrUnicodeString& name, double value)
{
  return RecordFor(_attributes, name, VyrQelGeomChkAttributeType::Double)->SetDouble(value);
}

HRESULT VyrQelGeomChkAttributedResult::SetPointerAttribute(const VyrUnicodeString& name, void* pointer)
{
  return RecordFor(_attributes, name, VyrQelGeomChkAttributeType::Pointer)->SetPointer(pointer);
}

HRESULT VyrQelGeomChkAttributedResult::SetArrayAttribute(const VyrUnicodeString& name,
                                                         const VyrQelArrayOfPtr* array, int replace)
{
  return RecordFor(_attributes, name, VyrQelGeomChkAttributeType::Array)->SetArray(array, replace);
}

const VyrMathBox* VyrQelGeomChkAttributedResult::GetFacesBox()
{
  if (_facesBox)
    return _facesBox.get();
  VyrQelArrayOfPtr* faces = nullptr;
  // Without a face array nothing is cached, so a call made after the array is set can still
  // succeed.
  if (FAILED(GetArrayAttribute("ArrayOfFaces", faces)))
    return nullptr;
  _facesBox = std::make_unique<VyrMathBox>();
  _facesBox->SetToEmpty();
  for (VyrQelGeomObject* face : VyrTyped<VyrQelGeomObject>(std::as_const(*faces)))
  {
    const VyrCell* cell = face ? face->GetTopologicalObject() : nullptr;
    if (!cell)
      continue;
    VyrMathBox own;
    cell->GetBoundingBox(own);
    if (!own.IsEmpty())
      _facesBox->AddInside(own);
  }
  return _facesBox.get();
}

// The longest side of the box: sides of 2, 5 and 3 give 5. The value -1 says that there is no face
// array.
double VyrQelGeomChkAttributedResult::GetFacesBoxSize()
{
  const VyrMathBox* box = GetFacesBox();
  if (!box)
    return -1.0;
  return std::max({box->GetSize(0), box->GetSize(1), box->GetSize(2)});
}

double VyrQelGeomChkAttributedResult::GetFacesBoxVolume()
{
  const VyrMathBox* box = GetFacesBox();
  return box ? box->Volume() : -1.0;
}

VyrQelGeomChkResultIter::~VyrQelGeomChkResultIter()
{
  _owner = nullptr;
  _backward = _forward = nullptr;
}

VyrQelGeomChkResult* VyrQelGeomChkResultIter::NextResult()
{
  if (!_owner)
    return nullptr;
  // A null cursor means the start: after the last result the call returns null, and the one after
  // that begins again at the first. PrevResult has its own cursor, so it does not step back from
  // this one.
  _forward = _forward ? _forward->GetNext() : _owner->GetFirstResult();
  return _forward;
}

VyrQelGeomChkResult* VyrQelGeomChkResultIter::PrevResult()
{
  if (!_owner)
    return nullptr;
  _backward = _backward ? _backward->GetPrev() : _owner->GetLastResult();
  return _backward;
}
