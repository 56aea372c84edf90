// The growable list of studio partitions.
#include "VyrQelStListOfPartitions.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelHashPTab.h"
#include "VyrQelSort.h"
#include "VyrQelStPointerListServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The step is the number of slots by which the single-partition Add and FindOrAdd extend a full
// list. Below 1 they cannot extend it, while the calls that add a whole list still can.
VyrQelStListOfPartitions::VyrQelStListOfPartitions(int step) : _Step(step)
{
}

VyrQelStListOfPartitions::VyrQelStListOfPartitions(const VyrQelStListOfPartitions& other) : _Step(other._Step)
{
  *this = other;
}

VyrQelStListOfPartitions& VyrQelStListOfPartitions::operator=(const VyrQelStListOfPartitions& other)
{
  if (this == &other)
    return *this;
  // The count is dropped before growing, so a failed allocation leaves an empty list, not the old
  // contents posing as a copy. The step is not assigned: this list keeps its own.
  _Count = 0;
  if (other._Count > _Capacity && !Grow(other._Count))
    return *this;
  if (other._Count)
    std::memcpy(_Items, other._Items, sizeof(VyrIQelStPartition*) * other._Count);
  _Count = other._Count;
  return *this;
}

VyrQelStListOfPartitions::~VyrQelStListOfPartitions()
{
  // Releases the array of pointers, not the partitions in it. As std::free is used, the array must
  // come from malloc or realloc.
  std::free(_Items);
}

bool VyrQelStListOfPartitions::Grow(int capacity)
{
  return VyrQelStPointerListServices::Grow(_Items, _Capacity, capacity);
}

VyrIQelStPartition* VyrQelStListOfPartitions::operator[](int i) const
{
  // Null stands for an index outside the list as well as for an entry that is null, which Replace
  // allows.
  return i >= 0 && i < _Count ? _Items[i] : nullptr;
}

int VyrQelStListOfPartitions::Extend(int n)
{
  if (n <= _Capacity)
    return _Capacity;
  // Gives the capacity, never the number of entries. 0 reports a failed growth, which FindOrAdd
  // tests for.
  return Grow(n) ? _Capacity : 0;
}

int VyrQelStListOfPartitions::Find(const VyrIQelStPartition* x) const
{
  for (int i = 0; i < _Count; ++i)
    if (_Items[i] == x)
      return i;
  return -1;
}

int VyrQelStListOfPartitions::IsIn(const VyrIQelStPartition* x) const
{
  // Scans from the end, so a partition added lately is found soonest; the answer does not depend
  // on the direction.
  for (int i = _Count - 1; i >= 0; --i)
    if (_Items[i] == x)
      return 1;
  return 0;
}

int VyrQelStListOfPartitions::GetNumberOfMentions(const VyrIQelStPartition* x) const
{
  int n = 0;
  for (int i = 0; i < _Count; ++i)
    n += _Items[i] == x ? 1 : 0;
  return n;
}

void VyrQelStListOfPartitions::Invert()
{
  for (int i = 0, j = _Count - 1; i < j; ++i, --j)
    std::swap(_Items[i], _Items[j]);
}

VyrQelStListOfPartitions& VyrQelStListOfPartitions::operator&=(const VyrQelStListOfPartitions& other)
{
  if (&other == this)
    return *this;
  // The service works on the array in place and gives the new count; the capacity stays, so later
  // additions can use the freed slots.
  _Count = VyrQelStPointerListServices::KeepWhereIn(_Items, _Count, other);
  return *this;
}

int VyrQelStListOfPartitions::FilterDimension(int dimension)
{
  _Count = VyrQelStPointerListServices::KeepOfDimension(_Items, _Count, dimension);
  return _Count;
}

HRESULT VyrQelStListOfPartitions::RemoveDuplicates()
{
  // Fewer than two entries cannot repeat, which S_FALSE reports. S_OK means the pass was made, not
  // that something was removed.
  if (_Count < 2)
    return S_FALSE;
  _Count = VyrQelStPointerListServices::KeepFirstOfEach(_Items, _Count);
  return S_OK;
}

HRESULT VyrQelStListOfPartitions::Replace(int i, VyrIQelStPartition* x)
{
  if (i < 0 || i >= _Count)
    return E_FAIL;
  // The new entry may be null, although Add refuses null. That is why other methods test the
  // entries before using them.
  _Items[i] = x;
  return S_OK;
}

HRESULT VyrQelStListOfPartitions::SortByDimension()
{
  if (_Count == 2 && (!_Items[0] || !_Items[1]))
    return VYR_QEL_LOG_ERROR("\"Partition is null\"", E_INVALIDARG);
  return VyrQelStPointerListServices::SortByDimension(_Items, _Count, _Capacity);
}

HRESULT VyrQelStListOfPartitions::GetAllFathers(VyrQelStListOfPartitions& result) const
{
  // Remembers the fathers handed out so far, so one shared by two entries is added once: if p and
  // q both have f, it is added for p and skipped for q. The table starts empty, so what result
  // held on entry is not taken into account.
  VyrQelHashPTab seen(_Count > 0 ? _Count : 1, 0);
  VyrQelStListOfPartitions fathers(10);
  for (int i = 0; i < _Count; ++i)
  {
    if (!_Items[i])
      continue;
    // The working list is reused, so it is emptied for each entry; otherwise earlier fathers would
    // be walked through again.
    fathers.Reset();
    VYR_TRY(_Items[i]->GetAllFathers(fathers));
    for (VyrIQelStPartition* father : fathers)
    {
      if (seen.IsIn(father))
        continue;
      seen.FindOrAdd(father);
      if (FAILED(result.Add(father)))
        return E_FAIL;
    }
  }
  return S_OK;
}

int VyrQelStListOfPartitions::Add(const VyrQelStListOfPartitions& other)
{
  if (other._Count == 0)
    return _Count;
  // Grows straight to the needed size, without regard to the step. 0 reports failure, but it is
  // also the count when both lists are empty.
  if (_Count + other._Count > _Capacity && !Grow(_Count + other._Count))
    return 0;
  // The other list may be this one, so the entries are copied after the growth, when its array is
  // the current one, and before the count changes. Adding {a, b} to itself gives {a, b, a, b}.
  std::vector<VyrIQelStPartition*> copy(other._Items, other._Items + other._Count);
  std::memcpy(_Items + _Count, copy.data(), sizeof(VyrIQelStPartition*) * copy.size());
  _Count += static_cast<int>(copy.size());
  return _Count;
}

int VyrQelStListOfPartitions::Add(int dimension, const VyrQelStListOfPartitions& other)
{
  if (dimension < 0)
    return 0;
  // The matches are gathered first, so the growth can be sized exactly and this list may be its
  // own source. Null entries are left out, and with no match the count comes back unchanged.
  std::vector<VyrIQelStPartition*> kept;
  for (int i = 0; i < other._Count; ++i)
    if (other._Items[i] && other._Items[i]->GetDimension() == dimension)
      kept.push_back(other._Items[i]);
  if (kept.empty())
    return _Count;
  if (_Count + static_cast<int>(kept.size()) > _Capacity && !Grow(_Count + static_cast<int>(kept.size())))
    return 0;
  std::memcpy(_Items + _Count, kept.data(), sizeof(VyrIQelStPartition*) * kept.size());
  _Count += static_cast<int>(kept.size());
  return _Count;
}

HRESULT VyrQelStListOfPartitions::Add(VyrIQelStPartition* partition)
{
  if (!partition)
    return VYR_QEL_LOG_ERROR("\"Partition is null\"", E_INVALIDARG);
  // A full list of capacity 10 with step 10 grows to 20. Repeated partitions are accepted here;
  // FindOrAdd is the one that looks for them.
  if (_Count >= _Capacity && (_Step < 1 || !Grow(_Capacity + _Step)))
    return E_FAIL;
  _Items[_Count++] = partition;
  return S_OK;
}

HRESULT VyrQelStListOfPartitions::Add(VyrIQelStudio* studio, const VyrRawCollint& tags, int duplicates)
{
  if (!studio)
    return E_UNEXPECTED;
  // The tag array counts from 1; the trace message below gives the position counted from 0.
  for (int i = 1; i <= tags.Size(); ++i)
  {
    VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned int>(tags[i]));
    if (!partition)
    {
      VyrQelTraceServices::_Print->TraPrint("Tag list: %d position:%d have no Partition for: %d\n", tags.Size(),
                                            i - 1, tags[i]);
      // The partitions of the earlier tags stay in the list: a failure does not undo them.
      return VYR_FAIL("a tag of the list has no partition in the studio");
    }
    VYR_TRY(duplicates ? Add(partition) : FindOrAdd(partition));
  }
  return S_OK;
}

HRESULT VyrQelStListOfPartitions::FindOrAdd(VyrIQelStPartition* partition)
{
  if (!partition)
    return VYR_QEL_LOG_ERROR("\"Partition is null\"", E_INVALIDARG);
  // Comes before the capacity test, so a partition already held succeeds even in a full list that
  // cannot grow. The scan is linear, so building a long list this way takes quadratic time.
  if (IsIn(partition))
    return S_OK;
  if (_Count >= _Capacity)
  {
    if (_Step < 1)
      return VYR_QEL_LOG_ERROR("\"Invalid list increment\"", E_FAIL);
    if (Extend(_Capacity + _Step) == 0)
      return E_FAIL;
  }
  _Items[_Count++] = partition;
  return S_OK;
}

HRESULT VyrQelStListOfPartitions::FillTags(VyrRawCollint& tags) const
{
  // The old tags are discarded. Null entries and those with tag 0 are skipped, so positions in
  // tags can differ from those in the list: tags 5, 0, 7 give 5, 7.
  tags.RemoveAll();
  for (int i = 0; i < _Count; ++i)
    if (_Items[i] && _Items[i]->GetTag() != 0)
      tags.Append(static_cast<int>(_Items[i]->GetTag()));
  return S_OK;
}

HRESULT VyrQelStListOfPartitions::Remove(const VyrIQelStPartition* partition, int all)
{
  // Closes the gaps in place and keeps the order. Without all, just the first match goes, so
  // removing a from {a, b, a} leaves {b, a}. S_FALSE tells that there was no match.
  int kept = 0;
  bool removed = false;
  for (int i = 0; i < _Count; ++i)
  {
    if (_Items[i] == partition && (all || !removed))
    {
      removed = true;
      continue;
    }
    _Items[kept++] = _Items[i];
  }
  _Count = kept;
  return removed ? S_OK : S_FALSE;
}

HRESULT VyrQelStListOfPartitions::SortFromValues(int n, double* values, int reorderValues, int order)
{
  // Sorts the first n entries and leaves the rest where they are; values must hold at least n
  // numbers.
  if (n > _Count)
    return E_UNEXPECTED;
  if (n < 1)
    return S_FALSE;
  std::vector<int> indices(n);
  VYR_TRY(VyrQelSort::SortTab(n, values, indices.data(), order));
  // Both copies are needed because the loop writes into the arrays it would otherwise read from.
  // With entries {a, b, c} and indices {1, 2, 0}, the list becomes {b, c, a}; the values follow in
  // the same way when reorderValues is set.
  std::vector<VyrIQelStPartition*> items(_Items, _Items + n);
  std::vector<double> copy(values, values + n);
  for (int i = 0; i < n; ++i)
  {
    _Items[i] = items[indices[i]];
    if (reorderValues)
      values[i] = copy[indices[i]];
  }
  return S_OK;
}
