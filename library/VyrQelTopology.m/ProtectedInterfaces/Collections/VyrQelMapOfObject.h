// An insertion-ordered map from an object to one value: an integer, a double or a pointer.
//
// The keys live in the pointer array under the map (optionally unique: a key held once); the
// values in a block beside them, moved with their keys. The value type is fixed by the first Add
// or InsertAt and never changes, not even by Reset. A call of the wrong type logs its message
// ("Invalid Lookup int type" and the like) and yields -1, false or nothing; an index out of range
// logs "Invalid argument" where the operation says so. Nothing here is fatal.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapValueStore.h"
#include "VyrResult.h"

class VyrQelMapOfObject : public VyrQelArrayOfPtr
{
public:
  explicit VyrQelMapOfObject(unsigned char unique = 0);
  VyrQelMapOfObject(const VyrQelMapOfObject&) = delete;
  VyrQelMapOfObject& operator=(const VyrQelMapOfObject&) = delete;
  ~VyrQelMapOfObject() override;

  HRESULT Add(const void* key, int value);
  HRESULT Add(const void* key, double value);
  HRESULT Add(const void* key, void* value);
  // Inserts before the zero-based index (the count appends).
  HRESULT InsertAt(int index, const void* key, int value);
  HRESULT InsertAt(int index, const void* key, double value);
  HRESULT InsertAt(int index, const void* key, void* value);
  // The position of the first entry with the key and its value; -1 when absent.
  int Lookup(const void* key, int& value) const;
  int Lookup(const void* key, double& value) const;
  int Lookup(const void* key, void*& value) const;
  bool GetElement(int index, const void*& key, int& value) const;
  bool GetElement(int index, const void*& key, double& value) const;
  bool GetElement(int index, const void*& key, void*& value) const;
  bool ModifyValue(const void* key, int value);
  bool ModifyValue(const void* key, double value);
  bool ModifyValue(const void* key, void* value);
  bool ModifyValueAt(int index, int value);
  bool ModifyValueAt(int index, double value);
  bool ModifyValueAt(int index, void* value);
  // The position the key had, -1 when absent.
  int Remove(const void* key);
  int RemoveAt(int index);
  void Swap(int i, int j);
  void Reset();
  // Reserves room for n entries, unless the map has room for them already.
  void SetSize(int n);
  int GetCount() const { return Size(); }
  void GetData(int& count, const void* const*& keys, const int*& values) const;
  void GetData(int& count, const void* const*& keys, const double*& values) const;
  void GetData(int& count, const void* const*& keys, void* const*& values) const;
  // A copy with the same flag, keys, type and values; the caller owns it.
  VyrQelMapOfObject* Clone() const;
  // Copies the keys into target; with removeDuplicates 1 the target then drops its duplicates.
  void CloneArrayOfPtr(VyrQelArrayOfPtr& target, unsigned char removeDuplicates) const;
  const VyrQelArrayOfPtr* GetArrayOfPtr() const { return this; }
  VyrQelMapValueType GetValueType() const { return _Values.GetType(); }
  void Dump() const;

private:
  VyrQelMapValueStore _Values;
};
