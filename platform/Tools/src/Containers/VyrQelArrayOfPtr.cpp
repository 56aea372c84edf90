#include "VyrQelArrayOfPtr.h"

#include "VyrFatalError.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

VyrQelArrayOfPtr::VyrQelArrayOfPtr(int initialSize, int unique) : _unique(unique != 0)
{
  if (initialSize > 0)
    _items.reserve(static_cast<std::size_t>(initialSize));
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
  return _items[static_cast<std::size_t>(index - 1)];
}

HRESULT VyrQelArrayOfPtr::Append(void* pointer)
{
  if (_unique && Locate(pointer) > 0)
    return S_FALSE;
  if (_items.size() >= static_cast<std::size_t>(INT_MAX))
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  _items.push_back(pointer);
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
  std::unordered_set<const void*> held(_items.begin(), _items.end());
  for (void* pointer : other._items)
    if (held.insert(pointer).second)
      _items.push_back(pointer);
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::InsertAt(int index, void* pointer)
{
  if (index < 1 || index > Size() + 1)
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  if (_unique && Locate(pointer) > 0)
    return S_FALSE;
  if (_items.size() >= static_cast<std::size_t>(INT_MAX))
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  _items.insert(_items.begin() + (index - 1), pointer);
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
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::SetSize(int size)
{
  if (size < 0)
    return E_INVALIDARG;
  _items.resize(static_cast<std::size_t>(size), nullptr);
  return S_OK;
}

void VyrQelArrayOfPtr::Reserve(int size)
{
  if (size > 0)
    _items.reserve(static_cast<std::size_t>(size));
}

void VyrQelArrayOfPtr::Swap(int first, int second)
{
  std::swap((*this)[first], (*this)[second]);
}

void VyrQelArrayOfPtr::Reverse()
{
  std::reverse(_items.begin(), _items.end());
}
