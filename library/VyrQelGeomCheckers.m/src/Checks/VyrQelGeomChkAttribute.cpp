/*
 * Implements attribute records that operators and results can chain in a singly linked list: Push
 * adds a record with its name and type, Find looks it up, and DestroyAll frees the chain. A setter
 * refuses a record of another type and marks the record as set once the value is stored. Getters
 * clear their output before testing the record, so a failed call leaves 0 or null and not the
 * caller's old value.
 */
#include "VyrQelGeomChkAttribute.h"

HRESULT VyrQelGeomChkAttribute::GetInt(int& value) const
{
  value = 0;
  if (!Holds(VyrQelGeomChkAttributeType::Int))
    return E_FAIL;
  value = _int;
  return S_OK;
}

HRESULT VyrQelGeomChkAttribute::SetInt(int value)
{
  if (_type != VyrQelGeomChkAttributeType::Int)
    return E_FAIL;
  _int = value;
  _set = true;
  return S_OK;
}

HRESULT VyrQelGeomChkAttribute::GetDouble(double& value) const
{
  value = 0.0;
  if (!Holds(VyrQelGeomChkAttributeType::Double))
    return E_FAIL;
  value = _double;
  return S_OK;
}

HRESULT VyrQelGeomChkAttribute::SetDouble(double value)
{
  if (_type != VyrQelGeomChkAttributeType::Double)
    return E_FAIL;
  _double = value;
  _set = true;
  return S_OK;
}

HRESULT VyrQelGeomChkAttribute::GetPointer(void*& value) const
{
  value = nullptr;
  if (!Holds(VyrQelGeomChkAttributeType::Pointer))
    return E_FAIL;
  value = _pointer;
  return S_OK;
}

HRESULT VyrQelGeomChkAttribute::SetPointer(void* value)
{
  if (_type != VyrQelGeomChkAttributeType::Pointer)
    return E_FAIL;
  _pointer = value;
  _set = true;
  return S_OK;
}

HRESULT VyrQelGeomChkAttribute::GetArray(VyrQelArrayOfPtr*& array) const
{
  array = nullptr;
  if (!Holds(VyrQelGeomChkAttributeType::Array) || !_array)
    return E_FAIL;
  // The array is lent: it stays the record's, and a later SetArray changes the same object.
  array = _array.get();
  return S_OK;
}

HRESULT VyrQelGeomChkAttribute::SetArray(const VyrQelArrayOfPtr* source, int replace)
{
  if (_type != VyrQelGeomChkAttributeType::Array || !source)
    return E_FAIL;
  // The first call copies the source whatever `replace` says, duplicate policy included. After
  // that, with {A} held and {B} given, replace 1 leaves {B} and other values leave {A, B}.
  // Appending the held array to itself is skipped.
  if (!_array)
  {
    _array = std::make_unique<VyrQelArrayOfPtr>(source->Size(), source->IsUnique() ? 1 : 0);
    _array->Append(*source);
  }
  else if (replace == 1)
    *_array = *source;  // a copy: the source's entries and its duplicate policy
  else if (source != _array.get())
    _array->Append(*source);
  _set = true;
  return S_OK;
}

VyrQelGeomChkAttribute* VyrQelGeomChkAttribute::Find(VyrQelGeomChkAttribute* head,
                                                     const VyrUnicodeString& name)
{
  for (VyrQelGeomChkAttribute* record = head; record; record = record->_next)
    if (record->_name == name)
      return record;
  return nullptr;
}

VyrQelGeomChkAttribute* VyrQelGeomChkAttribute::Find(VyrQelGeomChkAttribute* head,
                                                     const VyrUnicodeString& name,
                                                     VyrQelGeomChkAttributeType type)
{
  // Name and type must both match, so a record of the same name but another type is passed over.
  for (VyrQelGeomChkAttribute* record = head; record; record = record->_next)
    if (record->_name == name && record->_type == type)
      return record;
  return nullptr;
}

VyrQelGeomChkAttribute* VyrQelGeomChkAttribute::Push(VyrQelGeomChkAttribute*& head,
                                                     const VyrUnicodeString& name,
                                                     VyrQelGeomChkAttributeType type)
{
  // No search for an existing name is made; a duplicate pushed later hides the earlier one from
  // Find.
  auto* record = new VyrQelGeomChkAttribute(name, type);
  record->_next = head;
  head = record;
  return record;
}

void VyrQelGeomChkAttribute::DestroyAll(VyrQelGeomChkAttribute*& head)
{
  while (head)
  {
    // The link is read before its record is deleted; the head ends null.
    VyrQelGeomChkAttribute* next = head->_next;
    delete head;
    head = next;
  }
}
