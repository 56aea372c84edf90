// A geometry check: a reference-counted operator with named parameters that runs once and keeps its
// findings as a doubly linked list of results, the most recent first.
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

class VyrQelGeomChkResult;

class VyrQelGeomChkOperator
{
public:
  VyrQelGeomChkOperator() = default;
  VyrQelGeomChkOperator(const VyrQelGeomChkOperator&) = delete;
  VyrQelGeomChkOperator& operator=(const VyrQelGeomChkOperator&) = delete;

  unsigned int AddRef() { return ++_references; }
  // Deletes the operator when the count reaches 0 (then 0 is returned).
  unsigned int Release();

  VyrQelGeomChkResult* GetFirstResult() const { return _first; }
  VyrQelGeomChkResult* GetLastResult() const { return _last; }
  int GetResultCount() const { return _count; }

  virtual HRESULT Run() = 0;
  // Called by the facade before it releases the operator.
  virtual HRESULT Clean() = 0;
  virtual HRESULT SetDoubleAttribute(const VyrUnicodeString& name, double value) = 0;
  virtual HRESULT SetIntAttribute(const VyrUnicodeString& name, int value) = 0;
  virtual HRESULT GetDoubleAttribute(const VyrUnicodeString& name, double& value) = 0;
  virtual HRESULT GetIntAttribute(const VyrUnicodeString& name, int& value) = 0;

protected:
  virtual ~VyrQelGeomChkOperator() = default;

private:
  friend class VyrQelGeomChkResult;
  friend class VyrQelGeomChkAttributedResult;
  friend class VyrQelGeomChkAttributedOperator;
  VyrQelGeomChkResult* _first = nullptr;
  VyrQelGeomChkResult* _last = nullptr;
  int _count = 0;
  unsigned int _references = 1;
};
