// The growable list of studio objects, with its hash index for lists searched often.
#include "VyrQelStListOfObjects.h"

#include "VyrMathBox.h"
#include "VyrQelHashPTab.h"
#include "VyrQelSort.h"
#include "VyrQelStObject.h"
#include "VyrQelStPointerListServices.h"
#include "VyrQelStStack.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Up to this count a search is a plain scan; beyond it `IsInFast` keeps a hash index.
constexpr int kLinearSearchLimit = 100;
}  // namespace

// Reserves no slots here. The step is the least growth of a full list, and the methods that append
// a single object refuse a step below 1.
VyrQelStListOfObjects::VyrQelStListOfObjects(int step) : _Step(step)
{
}

// Copies the pointers, not the objects, and leaves the hash index behind. If memory runs out, the
// new list is empty and the failure is only logged.
VyrQelStListOfObjects::VyrQelStListOfObjects(const VyrQelStListOfObjects& other) : _Step(other._Step)
{
  if (other._Count == 0)
    return;
  if (!Grow(other._Count))
  {
    VYR_QEL_LOG_ERROR("\"Invalid list\"", E_FAIL);
    return;
  }
  std::memcpy(_Items, other._Items, sizeof(VyrQelStObject*) * other._Count);
  _Count = other._Count;
}

VyrQelStListOfObjects& VyrQelStListOfObjects::operator=(const VyrQelStListOfObjects& other)
{
  if (this == &other)
    return *this;
  DropIndex();
  // Emptied before growing, so that Grow does not carry the old items into a new array; a failed
  // growth therefore leaves an empty list.
  _Count = 0;
  if (other._Count > _Capacity && !Grow(other._Count))
    return *this;
  if (other._Count)
    std::memcpy(_Items, other._Items, sizeof(VyrQelStObject*) * other._Count);
  _Count = other._Count;
  return *this;
}

VyrQelStListOfObjects::~VyrQelStListOfObjects()
{
  // The inline slots are part of the list itself; only an array from the heap may be freed.
  if (_Items != _Inline)
    std::free(_Items);
}

// Slots go from none, to the inline ones, to the heap, and never back. A failed allocation on
// leaving the inline slots changes nothing.
bool VyrQelStListOfObjects::Grow(int capacity)
{
  if (_Items && _Items != _Inline)
    return VyrQelStPointerListServices::Grow(_Items, _Capacity, capacity);
  if (capacity <= kInlineCapacity)
  {
    _Items = _Inline;
    _Capacity = capacity;
    return true;
  }
  auto* moved = static_cast<VyrQelStObject**>(std::malloc(sizeof(VyrQelStObject*) * capacity));
  if (!moved)
    return false;
  if (_Count > 0)
    std::memcpy(moved, _Items, sizeof(VyrQelStObject*) * _Count);
  _Items = moved;
  _Capacity = capacity;
  return true;
}

// Must be called by an edit that can change which objects are held while the count may later match
// the index again, because IsInFast judges the index by its size alone.
void VyrQelStListOfObjects::DropIndex()
{
  if (_Lookup)
    _Lookup->Reset();
}

int VyrQelStListOfObjects::GrownCapacity() const
{
  // By the step while the list is short, then by half of what it holds, so that a long list
  // filled one object at a time is not copied over and over.
  return std::max(_Capacity + _Step, _Capacity + _Capacity / 2);
}

int VyrQelStListOfObjects::Extend(int n)
{
  if (n <= _Capacity)
    return _Capacity;
  // Zero means that the growth failed, which is how FindOrAddIndexed reads it.
  return Grow(n) ? _Capacity : 0;
}

int VyrQelStListOfObjects::IsInFast(const VyrQelStObject* x)
{
  if (_Count <= kLinearSearchLimit)
    return IsIn(x);
  if (!_Lookup)
    _Lookup = std::make_unique<VyrQelHashPTab>(_Count, 0);
  // A different size shows that the index is out of date. After a reset of a 150-item list, for
  // example, the sizes differ and the items are entered again.
  if (_Lookup->Size() != _Count)
    for (int i = 0; i < _Count; ++i)
      _Lookup->FindOrAdd(_Items[i]);
  return _Lookup->IsIn(x) ? 1 : 0;
}

void VyrQelStListOfObjects::Invert()
{
  // The same objects stay in the list, so the index remains valid. With an odd count the middle
  // item is not touched.
  for (int i = 0, j = _Count - 1; i < j; ++i, --j)
    std::swap(_Items[i], _Items[j]);
}

VyrQelStListOfObjects& VyrQelStListOfObjects::operator&=(const VyrQelStListOfObjects& other)
{
  if (&other == this)
    return *this;
  DropIndex();
  _Count = VyrQelStPointerListServices::KeepWhereIn(_Items, _Count, other);
  return *this;
}

int VyrQelStListOfObjects::FilterDimension(int dimension)
{
  DropIndex();
  _Count = VyrQelStPointerListServices::KeepOfDimension(_Items, _Count, dimension);
  return _Count;
}

// S_FALSE means that there were too few items to repeat; S_OK does not tell whether a duplicate
// was found.
HRESULT VyrQelStListOfObjects::RemoveDuplicates()
{
  if (_Count < 2)
    return S_FALSE;
  DropIndex();
  _Count = VyrQelStPointerListServices::KeepFirstOfEach(_Items, _Count);
  return S_OK;
}

HRESULT VyrQelStListOfObjects::Replace(int i, VyrQelStObject* x)
{
  if (i < 0 || i >= _Count)
    return E_FAIL;
  // The count stays the same here, so without the reset the index would still match by size and
  // answer for the object just replaced.
  DropIndex();
  _Items[i] = x;
  return S_OK;
}

HRESULT VyrQelStListOfObjects::SortByDimension()
{
  if (_Count == 2 && (!_Items[0] || !_Items[1]))
    return E_FAIL;
  if (_Items != _Inline || _Count <= 2)
    return VyrQelStPointerListServices::SortByDimension(_Items, _Count, _Capacity);
  // The sort hands back a new array: the list's own slots take its items.
  VyrQelStObject** items = nullptr;
  int capacity = 0;
  if (!VyrQelStPointerListServices::Grow(items, capacity, _Capacity))
    return E_OUTOFMEMORY;
  std::memcpy(items, _Items, sizeof(VyrQelStObject*) * _Count);
  const HRESULT sorted = VyrQelStPointerListServices::SortByDimension(items, _Count, capacity);
  // The items are copied back even when the sort reports a failure, and its result is passed on to
  // the caller.
  std::memcpy(_Items, items, sizeof(VyrQelStObject*) * _Count);
  std::free(items);
  return sorted;
}

// Appends to the result without emptying it. A father shared by several items is added once, but
// fathers that the result held before the call are not checked. Null items are skipped.
HRESULT VyrQelStListOfObjects::GetAllFathers(VyrQelStListOfObjects& result) const
{
  VyrQelHashPTab seen(_Count > 0 ? _Count : 1, 0);
  VyrQelStListOfObjects fathers(10);
  for (int i = 0; i < _Count; ++i)
  {
    if (!_Items[i])
      continue;
    fathers.Reset();
    _Items[i]->GetAllFathers(fathers);
    for (VyrQelStObject* father : fathers)
    {
      if (seen.IsIn(father))
        continue;
      seen.FindOrAdd(father);
      VYR_TRY(result.Add(father));
    }
  }
  return S_OK;
}

int VyrQelStListOfObjects::Add(const VyrQelStListOfObjects& other)
{
  return Add(other, 0, other._Count);
}

int VyrQelStListOfObjects::Add(const VyrQelStListOfObjects& other, int start, int n)
{
  // A range that does not fit adds nothing and returns the unchanged count: start 3 with n 4 on a
  // list of 6 gives 7 > 6. Zero is returned when the growth fails.
  if (start < 0 || n <= 0 || start + n > other._Count)
    return _Count;
  DropIndex();
  if (_Count + n > _Capacity && !Grow(_Count + n))
    return 0;
  // `other` may be this list: its items are read after the growth, and the range lies before the
  // place it is copied to.
  std::memcpy(_Items + _Count, other._Items + start, sizeof(VyrQelStObject*) * n);
  _Count += n;
  return _Count;
}

HRESULT VyrQelStListOfObjects::Add(const VyrQelStStack& stack)
{
  int n = 0;
  VyrQelStObject** table = stack.GetTable(n);
  DropIndex();
  if (n <= 0)
    return _Items ? S_OK : E_OUTOFMEMORY;
  if (_Count + n > _Capacity && !Grow(_Count + n))
    return E_OUTOFMEMORY;
  std::memcpy(_Items + _Count, table, sizeof(VyrQelStObject*) * n);
  _Count += n;
  return S_OK;
}

HRESULT VyrQelStListOfObjects::AddGrowing(VyrQelStObject* object)
{
  if (!object)
    return E_INVALIDARG;
  if (_Step < 1)
    return E_UNEXPECTED;
  // An index in step with the items stays so with the one appended: a list that grows between its
  // searches is not hashed again from the start each time.
  const bool inStep = _Lookup && _Lookup->Size() == _Count;
  if (!inStep)
    DropIndex();
  // With a step of 10, a full list of 100 grows to max(110, 150) = 150 slots, and one of 10 grows
  // to max(20, 15) = 20.
  if (_Count >= _Capacity && !Grow(GrownCapacity()))
  {
    DropIndex();
    return E_OUTOFMEMORY;
  }
  _Items[_Count++] = object;
  if (inStep)
    _Lookup->FindOrAdd(object);
  return S_OK;
}

// Returns S_OK both when the object was already there and when it was added. It uses the index
// only if IsInFast has built one; otherwise it scans from the end, where the latest additions are.
HRESULT VyrQelStListOfObjects::FindOrAddIndexed(VyrQelStObject* object)
{
  if (!object)
    return E_INVALIDARG;
  if (_Step < 1)
    return E_UNEXPECTED;
  // An index in step with the items answers for them.
  if (_Lookup && _Lookup->Size() == _Count && _Count > kLinearSearchLimit)
  {
    if (_Lookup->IsIn(object))
      return S_OK;
  }
  else
  {
    for (int i = _Count - 1; i >= 0; --i)
      if (_Items[i] == object)
        return S_OK;
  }
  if (_Count >= _Capacity && Extend(GrownCapacity()) == 0)
    return VYR_FAIL("the list cannot grow");
  _Items[_Count++] = object;
  // The count has already gone up, so an index that was in step is now one short: 120 entries
  // against 121 items. Adding the object brings the two level again.
  if (_Lookup && _Lookup->Size() == _Count - 1)
    _Lookup->FindOrAdd(object);
  return S_OK;
}

HRESULT VyrQelStListOfObjects::Remove(const VyrQelStObject* object)
{
  const int i = Find(object);
  if (i < 0)
    return S_FALSE;
  DropIndex();
  // The ranges overlap, hence memmove. Removing item 1 of 5 moves 5 - 1 - 1 = 3 pointers down;
  // removing the last moves none.
  std::memmove(_Items + i, _Items + i + 1, sizeof(VyrQelStObject*) * (_Count - i - 1));
  --_Count;
  return S_OK;
}

// Reorders the first n items by their values and leaves the rest in place. If the sort fails, the
// list is unchanged.
HRESULT VyrQelStListOfObjects::Sort(int n, const double* values)
{
  if (n > _Count)
    return E_UNEXPECTED;
  if (n <= 0)
    return S_OK;
  std::vector<int> order(n);
  const HRESULT sorted = VyrQelSort::SortTab(n, values, order.data(), 0);
  if (FAILED(sorted))
    return sorted;
  // The old order is read from a copy, since writing in place would overwrite items still needed.
  // An order of {2, 0, 1} turns a, b, c into c, a, b.
  std::vector<VyrQelStObject*> items(_Items, _Items + n);
  for (int i = 0; i < n; ++i)
    _Items[i] = items[order[i]];
  DropIndex();
  return S_OK;
}

// An empty list gives S_FALSE and a null item E_FAIL, both with the box left empty.
HRESULT VyrQelStListOfObjects::ComputeBox(VyrMathBox& box) const
{
  box.SetToEmpty();
  if (_Count == 0)
    return S_FALSE;
  double low[3];
  double high[3];
  bool first = true;
  for (int i = 0; i < _Count; ++i)
  {
    if (!_Items[i])
      return E_FAIL;
    double min[3];
    double max[3];
    _Items[i]->GetBox(min, max);
    for (int k = 0; k < 3; ++k)
    {
      // The first item sets the bounds, which hold no value before it. On one axis, boxes 0 to 2
      // and 1 to 5 give 0 to 5.
      low[k] = first || min[k] < low[k] ? min[k] : low[k];
      high[k] = first || max[k] > high[k] ? max[k] : high[k];
    }
    first = false;
  }
  box.SetExtremities(low[0], high[0], low[1], high[1], low[2], high[2]);
  return S_OK;
}
