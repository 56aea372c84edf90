// A growable list of studio objects in insertion order (duplicates allowed except through
// `FindOrAdd`). Appending one object grows a full list by its growth step, or by half of what it
// holds once that is more; appending a list or a range grows it to the size needed. A failed growth
// leaves the list unchanged. A list of up to kInlineCapacity slots keeps them in the list itself,
// a longer one on the heap. `IsInFast` builds a hash index of the items on first need and keeps it
// in step with later changes, for lists that are searched often. The list never owns the objects.
#pragma once

#include "VyrResult.h"

#include <memory>

class VyrMathBox;
class VyrQelHashPTab;
class VyrQelStObject;
class VyrQelStStack;

class VyrQelStListOfObjects
{
public:
  explicit VyrQelStListOfObjects(int step = 10);
  VyrQelStListOfObjects(const VyrQelStListOfObjects& other);
  VyrQelStListOfObjects& operator=(const VyrQelStListOfObjects& other);
  ~VyrQelStListOfObjects();

  // Null for an index out of range.
  VyrQelStObject* operator[](int i) const { return i >= 0 && i < _Count ? _Items[i] : nullptr; }
  VyrQelStObject** GetTable(int& n) const
  {
    n = _Count;
    return _Items;
  }
  int GetNumberOf() const { return _Count; }
  void Reset()
  {
    _Count = 0;
    if (_Lookup)
      DropIndex();
  }
  int Extend(int n);
  int Find(const VyrQelStObject* x) const
  {
    for (int i = 0; i < _Count; ++i)
      if (_Items[i] == x)
        return i;
    return -1;
  }
  int IsIn(const VyrQelStObject* x) const { return Find(x) >= 0 ? 1 : 0; }
  int IsInFast(const VyrQelStObject* x);
  void Invert();
  VyrQelStListOfObjects& operator&=(const VyrQelStListOfObjects& other);
  int FilterDimension(int dimension);
  HRESULT RemoveDuplicates();
  HRESULT Replace(int i, VyrQelStObject* x);
  HRESULT SortByDimension();
  HRESULT GetAllFathers(VyrQelStListOfObjects& result) const;

  int Add(const VyrQelStListOfObjects& other);
  int Add(const VyrQelStListOfObjects& other, int start, int n);
  HRESULT Add(const VyrQelStStack& stack);
  // Appending and the search before it are inlined while the list has room and no hash index;
  // the rest (errors, growth, the index) is in the source.
  HRESULT Add(VyrQelStObject* object)
  {
    if (!object || _Step < 1 || _Lookup || _Count >= _Capacity)
      return AddGrowing(object);
    _Items[_Count++] = object;
    return S_OK;
  }
  HRESULT FindOrAdd(VyrQelStObject* object)
  {
    if (!object || _Step < 1 || _Lookup)
      return FindOrAddIndexed(object);
    for (int i = _Count - 1; i >= 0; --i)
      if (_Items[i] == object)
        return S_OK;
    if (_Count >= _Capacity)
      return FindOrAddIndexed(object);
    _Items[_Count++] = object;
    return S_OK;
  }
  HRESULT Remove(const VyrQelStObject* object);
  HRESULT Sort(int n, const double* values);
  HRESULT ComputeBox(VyrMathBox& box) const;

  VyrQelStObject** begin() const { return _Items; }
  VyrQelStObject** end() const { return _Items + _Count; }

private:
  // Most lists the studio's queries fill hold a few objects: these need no allocation.
  static constexpr int kInlineCapacity = 10;

  bool Grow(int capacity);
  // The capacity after the list grows to take one more object.
  int GrownCapacity() const;
  HRESULT AddGrowing(VyrQelStObject* object);
  HRESULT FindOrAddIndexed(VyrQelStObject* object);
  void DropIndex();

  int _Capacity = 0;
  int _Count = 0;
  int _Step;
  VyrQelStObject** _Items = nullptr;  // null until the first growth, then _Inline or the heap's
  std::unique_ptr<VyrQelHashPTab> _Lookup;
  VyrQelStObject* _Inline[kInlineCapacity];
};
