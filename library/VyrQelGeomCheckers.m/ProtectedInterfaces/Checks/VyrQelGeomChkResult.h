// A finding of a geometry check: reference counted, linked in its operator's list (the newest first)
// until it is detached, with named, typed attributes and a dump.
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

class VyrMathBox;
class VyrQelArrayOfPtr;
class VyrQelGeomChkOperator;

class VyrQelGeomChkResult
{
public:
  // Links the new result in front of `next` (which may be null), owned by `owner`.
  VyrQelGeomChkResult(VyrQelGeomChkResult* next, VyrQelGeomChkOperator* owner);
  VyrQelGeomChkResult(const VyrQelGeomChkResult&) = delete;
  VyrQelGeomChkResult& operator=(const VyrQelGeomChkResult&) = delete;

  unsigned int AddRef() { return ++_references; }
  // Deletes the result when the count reaches 0 (then 0 is returned).
  unsigned int Release();
  VyrQelGeomChkResult* GetNext() const { return _next; }
  VyrQelGeomChkResult* GetPrev() const { return _prev; }
  // The operator whose list holds the result; null once detached.
  VyrQelGeomChkOperator* GetOperator() const { return _owner; }

  // Takes the result out of its operator's list.
  virtual HRESULT Detach() = 0;
  virtual HRESULT GetBoundingBox(VyrMathBox& box) = 0;
  // Prints the result to the print channel.
  virtual void Dump() = 0;
  // The array is the result's (borrowed).
  virtual HRESULT GetArrayAttribute(const VyrUnicodeString& name, VyrQelArrayOfPtr*& array) = 0;
  virtual HRESULT GetPointerAttribute(const VyrUnicodeString& name, void*& pointer) = 0;
  virtual HRESULT GetDoubleAttribute(const VyrUnicodeString& name, double& value) = 0;
  virtual HRESULT GetIntAttribute(const VyrUnicodeString& name, int& value) = 0;

protected:
  virtual ~VyrQelGeomChkResult() = default;

  VyrQelGeomChkOperator* _owner;
  VyrQelGeomChkResult* _prev = nullptr;
  VyrQelGeomChkResult* _next;

private:
  friend class VyrQelGeomChkAttributedResult;  // unlinks its neighbours
  unsigned int _references = 1;
};
