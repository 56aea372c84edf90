#include "VyrQelArrayOfPtr.h"

#include "VyrFatalError.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <utility>

VyrQelArrayOfPtr::VyrQelArrayOfPtr(int initialSize, int unique) : _unique(unique != 0)
{
  if (initialSize > 0)
    _items.reserve(static_cast<std::size_t>(initialSize));
}

VyrQelArrayOfPtr::VyrQelArrayOfPtr(const VyrQelArrayOfPtr& other) : _items(other._items), _unique(other._unique) {}

VyrQelArrayOfPtr& VyrQelArrayOfPtr::operator=(const VyrQelArrayOfPtr& other)
{
  if (&other == this)
    return *this;
  _items = other._items;
  _unique = other._unique;
  Forget();
  return *this;
}

VyrQelArrayOfPtr::VyrQelArrayOfPtr(VyrQelArrayOfPtr&& other) noexcept
    : _items(std::move(other._items)), _counts(std::move(other._counts)), _unique(other._unique),
      _counted(other._counted)
{
  other._items.clear();
  other._counted = false;  // its table went with the entries
}

VyrQelArrayOfPtr& VyrQelArrayOfPtr::operator=(VyrQelArrayOfPtr&& other) noexcept
{
  if (&other == this)
    return *this;
  _items = std::move(other._items);
  _unique = other._unique;
  _counts = std::move(other._counts);
  _counted = other._counted;
  other._items.clear();
  other._counted = false;  // its table went with the entries
  return *this;
}

const std::unordered_map<const void*, int>& VyrQelArrayOfPtr::Counts() const
{
  if (!_counted)
  {
    if (!_counts)
      _counts = std::make_unique<CountTable>();
    _counts->clear();
    _counts->reserve(_items.size());
    for (const void* pointer : _items)
      ++(*_counts)[pointer];
    _counted = true;
  }
  return *_counts;
}

void VyrQelArrayOfPtr::Forget()
{
  if (!_counted)
    return;
  _counts->clear();
  _counted = false;
}

void VyrQelArrayOfPtr::Counted(const void* pointer, int change)
{
  if (!_counted)
    return;
  const auto found = _counts->find(pointer);
  if (found == _counts->end())
    _counts->emplace(pointer, change);
  else if ((found->second += change) <= 0)
    _counts->erase(found);
}

void* VyrQelArrayOfPtr::operator[](int index) const
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  return _items[static_cast<std::size_t>(index - 1)];
}

void*& VyrQelArrayOfPtr::operator[](int index)
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  Forget();
  return _items[static_cast<std::size_t>(index - 1)];
}

HRESULT VyrQelArrayOfPtr::Append(void* pointer)
{
  if (_unique && Counts().contains(pointer))
    return S_FALSE;
  if (_items.size() >= static_cast<std::size_t>(INT_MAX))
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  _items.push_back(pointer);
  Counted(pointer, 1);
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::Append(const VyrQelArrayOfPtr& other)
{
  if (&other == this)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot Append itself\"", E_FAIL);
  if (_items.size() + other._items.size() > static_cast<std::size_t>(INT_MAX))
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  if (!_unique)
  {
    _items.insert(_items.end(), other._items.begin(), other._items.end());
    return S_OK;
  }
  Counts();
  for (void* pointer : other._items)
    if (_counts->emplace(pointer, 1).second)
      _items.push_back(pointer);
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::InsertAt(int index, void* pointer)
{
  if (index < 1 || index > Size() + 1)
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  if (_unique && Counts().contains(pointer))
    return S_FALSE;
  if (_items.size() >= static_cast<std::size_t>(INT_MAX))
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  _items.insert(_items.begin() + (index - 1), pointer);
  Counted(pointer, 1);
  return S_OK;
}

int VyrQelArrayOfPtr::Locate(const void* pointer) const
{
  const auto found = std::find(_items.begin(), _items.end(), pointer);
  return found == _items.end() ? 0 : static_cast<int>(found - _items.begin()) + 1;
}

void VyrQelArrayOfPtr::RemovePosition(int index)
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  Counted(_items[static_cast<std::size_t>(index - 1)], -1);
  _items.erase(_items.begin() + (index - 1));
}

HRESULT VyrQelArrayOfPtr::RemoveValue(const void* pointer)
{
  const int index = Locate(pointer);
  if (!index)
    return S_FALSE;
  RemovePosition(index);
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::RemoveDuplicate()
{
  std::unordered_set<const void*> seen;
  seen.reserve(_items.size());
  const auto kept = std::remove_if(_items.begin(), _items.end(), [&](void* p) { return !seen.insert(p).second; });
  _items.erase(kept, _items.end());
  Forget();
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::SetSize(int size)
{
  if (size < 0)
    return E_INVALIDARG;
  _items.resize(static_cast<std::size_t>(size), nullptr);
  Forget();
  return S_OK;
}

void VyrQelArrayOfPtr::Reserve(int size)
{
  if (size > 0)
    _items.reserve(static_cast<std::size_t>(size));
}

void VyrQelArrayOfPtr::Swap(int first, int second)
{
  // The entries held stay the same, so the count stays valid.
  if (first < 1 || first > Size() || second < 1 || second > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  std::swap(_items[static_cast<std::size_t>(first - 1)], _items[static_cast<std::size_t>(second - 1)]);
}

void VyrQelArrayOfPtr::Reverse()
{
  std::reverse(_items.begin(), _items.end());
}
