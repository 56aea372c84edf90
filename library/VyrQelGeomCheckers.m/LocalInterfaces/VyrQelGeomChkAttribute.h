// A named, typed value of a geometry check operator or result. The records of one object form a
// single list, newest first; a lookup takes the first record of a name.
//
// Access is typed: a getter zeroes its output, then fails (E_FAIL) when the record holds another
// type or no value yet; a setter fails when the type differs, else stores the value.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <memory>

enum class VyrQelGeomChkAttributeType : int {
  Int = 0,
  Double = 1,
  Pointer = 3,
  Array = 4,
};

class VyrQelGeomChkAttribute
{
public:
  VyrQelGeomChkAttribute(const VyrUnicodeString& name, VyrQelGeomChkAttributeType type)
      : _name(name),
        _type(type)
  {}

  const VyrUnicodeString& GetName() const { return _name; }
  VyrQelGeomChkAttributeType GetType() const { return _type; }

  HRESULT GetInt(int& value) const;
  HRESULT SetInt(int value);
  HRESULT GetDouble(double& value) const;
  HRESULT SetDouble(double value);
  HRESULT GetPointer(void*& value) const;
  HRESULT SetPointer(void* value);
  // The record's array (borrowed).
  HRESULT GetArray(VyrQelArrayOfPtr*& array) const;
  // The first assignment makes an array of the source's duplicate policy holding a copy of it; a
  // later one replaces the array by a copy (replace 1) or appends the source to it (replace 0), by
  // the array's own rules. E_FAIL for no source.
  HRESULT SetArray(const VyrQelArrayOfPtr* source, int replace);

  // The list: the first record of a name, of a name and type; the record put at the head; all of
  // them destroyed.
  static VyrQelGeomChkAttribute* Find(VyrQelGeomChkAttribute* head, const VyrUnicodeString& name);
  static VyrQelGeomChkAttribute* Find(VyrQelGeomChkAttribute* head, const VyrUnicodeString& name,
                                      VyrQelGeomChkAttributeType type);
  static VyrQelGeomChkAttribute* Push(VyrQelGeomChkAttribute*& head, const VyrUnicodeString& name,
                                      VyrQelGeomChkAttributeType type);
  static void DestroyAll(VyrQelGeomChkAttribute*& head);

private:
  bool Holds(VyrQelGeomChkAttributeType type) const { return _type == type && _set; }

  VyrUnicodeString _name;
  VyrUnicodeString _second;  // kept empty
  std::unique_ptr<VyrQelArrayOfPtr> _array;
  double _double = 0.0;
  void* _pointer = nullptr;
  VyrQelGeomChkAttribute* _next = nullptr;
  int _int = 0;
  VyrQelGeomChkAttributeType _type;
  bool _set = false;
};
