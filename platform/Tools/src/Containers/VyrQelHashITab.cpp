/*
 * Keeps a set of distinct ints in insertion order: a vector holds the values and a hash map gives
 * the position of each one in it. The two change together, so that _index[_values[i]] equals i
 * between calls.
 */
#include "VyrQelHashITab.h"

#include "VyrFatalError.h"

VyrQelHashITab::VyrQelHashITab(int size, int growth)
{
  Initialize(size, growth);
}

HRESULT VyrQelHashITab::Initialize(int size, int /*growth*/)
{
  Reset();
  if (size < 0)
    return E_INVALIDARG;
  _values.reserve(static_cast<std::size_t>(size));
  _index.reserve(static_cast<std::size_t>(size));
  return S_OK;
}

int VyrQelHashITab::FindOrAdd(int value, int* index)
{
  // emplace leaves an existing entry alone, so a duplicate gets its old position back.
  const auto [where, added] = _index.emplace(value, static_cast<int>(_values.size()));
  if (added)
    _values.push_back(value);
  if (index)
    *index = where->second;
  return added ? 1 : 0;
}

int VyrQelHashITab::Find(int value) const
{
  const auto where = _index.find(value);
  return where == _index.end() ? -1 : where->second;
}

HRESULT VyrQelHashITab::Remove(int value)
{
  const auto where = _index.find(value);
  if (where == _index.end())
    return S_FALSE;
  const int removed = where->second;
  _index.erase(where);
  _values.erase(_values.begin() + removed);
  // The values behind the removed one have moved down a place: taking 7 out of {5, 7, 9} leaves 9
  // at position 1.
  for (std::size_t i = static_cast<std::size_t>(removed); i < _values.size(); ++i)
    _index[_values[i]] = static_cast<int>(i);
  return S_OK;
}

void VyrQelHashITab::Reset()
{
  _values.clear();
  _index.clear();
}

int VyrQelHashITab::Get(int index) const
{
  if (index < 0 || index >= Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  return _values[static_cast<std::size_t>(index)];
}
