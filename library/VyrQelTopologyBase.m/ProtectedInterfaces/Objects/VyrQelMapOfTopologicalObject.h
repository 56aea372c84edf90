// An insertion-ordered map from a topological object to one value: an integer, a double or a
// pointer. It is also a list of topological objects (its keys), with that list's operations.
//
// Same rules as VyrQelMapOfObject: the value type is fixed by the first Add, wrong-type calls log
// their message and fail softly, an index out of range logs "Invalid argument". It has no InsertAt
// and no Clone; AppendInListOfTopologicalObjects hands its keys to a list.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapValueStore.h"
#include "VyrResult.h"

class VyrQelTopologicalObject;

class VyrQelMapOfTopologicalObject : public VyrQelListOfTopologicalObject
{
public:
  explicit VyrQelMapOfTopologicalObject(unsigned char unique = 0);
  VyrQelMapOfTopologicalObject(const VyrQelMapOfTopologicalObject&) = delete;
  VyrQelMapOfTopologicalObject& operator=(const VyrQelMapOfTopologicalObject&) = delete;
  ~VyrQelMapOfTopologicalObject() override;

  HRESULT Add(const VyrQelTopologicalObject* key, int value);
  HRESULT Add(const VyrQelTopologicalObject* key, double value);
  HRESULT Add(const VyrQelTopologicalObject* key, void* value);
  int Lookup(const VyrQelTopologicalObject* key, int& value) const;
  int Lookup(const VyrQelTopologicalObject* key, double& value) const;
  int Lookup(const VyrQelTopologicalObject* key, void*& value) const;
  bool GetElement(int index, const VyrQelTopologicalObject*& key, int& value) const;
  bool GetElement(int index, const VyrQelTopologicalObject*& key, double& value) const;
  bool GetElement(int index, const VyrQelTopologicalObject*& key, void*& value) const;
  bool ModifyValue(const VyrQelTopologicalObject* key, int value);
  bool ModifyValue(const VyrQelTopologicalObject* key, double value);
  bool ModifyValue(const VyrQelTopologicalObject* key, void* value);
  bool ModifyValueAt(int index, int value);
  bool ModifyValueAt(int index, double value);
  bool ModifyValueAt(int index, void* value);
  int Remove(const VyrQelTopologicalObject* key);
  int RemoveAt(int index);
  void Swap(int i, int j);
  void Reset();
  void SetSize(int n);
  int GetCount() const { return Size(); }
  void GetData(int& count, VyrQelTopologicalObject* const*& keys, const int*& values) const;
  void GetData(int& count, VyrQelTopologicalObject* const*& keys, const double*& values) const;
  void GetData(int& count, VyrQelTopologicalObject* const*& keys, void* const*& values) const;
  // Appends every key to the list (a unique list then drops its duplicates).
  void AppendInListOfTopologicalObjects(VyrQelListOfTopologicalObject& list) const;
  VyrQelMapValueType GetValueType() const { return _Values.GetType(); }
  void Dump() const;

private:
  VyrQelMapValueStore _Values;
};
