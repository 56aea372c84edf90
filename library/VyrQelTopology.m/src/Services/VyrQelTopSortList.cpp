/*
 * Keeps objects, with a value and a double key, in a circular singly linked list ordered by key,
 * ascending or descending. A sentinel node closes the ring, so an empty list is a sentinel linked
 * to itself and walks stop on meeting it. Initialize must succeed before nodes are created or
 * inserted, and RemoveAll undoes it. Single entries go through CreateNode and then Insert, while
 * Sort merges whole arrays and replaces the entries of objects already listed. Linked nodes belong
 * to the list.
 */
#include "VyrQelTopSortList.h"

#include "VyrMathSortedArray.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTraceServices.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Sort compares it with the absolute difference of two keys. When both keys are 1 or more,
// distinct doubles lie at least this far apart, so there only equal keys count as the same.
constexpr double kEpsilon = 2.220446049250313e-16;

HRESULT NotInitialised()
{
  return VyrQelTraceServices::QelLogError("VyrQelTopSortList", __LINE__, "\"Initialisation not done\"",
                                          E_FAIL);
}
}  // namespace

VyrQelTopSortList::~VyrQelTopSortList() { RemoveAll(); }

HRESULT VyrQelTopSortList::Initialize(int option)
{
  RemoveAll();
  // RemoveAll has already run, so a refused option leaves the list empty and uninitialised,
  // whatever it held before.
  if (option != Ascending && option != Descending)
    return VyrQelTraceServices::QelLogError("VyrQelTopSortList", __LINE__, "\"Invalid sorted option\"",
                                            E_FAIL);
  _Sentinel = new VyrQelTopSortListNode();
  const double largest = std::numeric_limits<double>::max();
  _Sentinel->key = option == Ascending ? largest : -largest;
  _Sentinel->next = _Sentinel;
  _Option = option;
  _Initialized = 1;
  return S_OK;
}

void VyrQelTopSortList::RemoveAll()
{
  if (_Sentinel)
  {
    VyrQelTopSortListNode* node = _Sentinel->next;
    while (node && node != _Sentinel)
    {
      VyrQelTopSortListNode* const next = node->next;
      delete node;
      node = next;
    }
    delete _Sentinel;
    _Sentinel = nullptr;
  }
  _Count = 0;
  _Initialized = 0;
}

// The node comes back unlinked and belongs to the caller until Insert links it. A null object
// gives null without a log entry.
VyrQelTopSortListNode* VyrQelTopSortList::CreateNode(void* object, int value, double key)
{
  if (!_Initialized)
  {
    NotInitialised();
    return nullptr;
  }
  if (!object)
    return nullptr;
  auto* node = new VyrQelTopSortListNode();
  node->key = key;
  node->object = object;
  node->value = value;
  return node;
}

void VyrQelTopSortList::Insert(VyrQelTopSortListNode* node)
{
  if (!node || !_Initialized)
    return;
  // The sentinel's key bounds every other key, so the walk stops before it at the latest.
  VyrQelTopSortListNode* current = _Sentinel;
  if (_Count > 0)
  {
    // Both walks stop at an equal key, so a new node goes in front of the entries that share its
    // key. With keys 1, 3, 3 ascending, another 3 lands right after the 1.
    if (_Option == Ascending)
      while (current->next != _Sentinel && node->key > current->next->key)
        current = current->next;
    else if (_Option == Descending)
      while (current->next != _Sentinel && current->next->key > node->key)
        current = current->next;
  }
  // The object is compared with the entry right after the insertion point, not with the whole
  // list. On a match the links and the count stay as they were.
  if (current->next != _Sentinel && current->next->object == node->object)
    return;
  node->next = current->next;
  current->next = node;
  ++_Count;
}

void VyrQelTopSortList::RemoveObject(const void* object)
{
  if (!_Initialized)
  {
    NotInitialised();
    return;
  }
  for (VyrQelTopSortListNode* previous = _Sentinel; previous->next != _Sentinel; previous = previous->next)
  {
    VyrQelTopSortListNode* node = previous->next;
    if (node->object != object)
      continue;
    previous->next = node->next;
    delete node;
    --_Count;
    return;
  }
}

void VyrQelTopSortList::GetNodeData(const VyrQelTopSortListNode* node, void*& object, void*& value,
                                    double& key) const
{
  if (!_Initialized)
  {
    NotInitialised();
    return;
  }
  // No node reads as the end of the order: the key is the one the sentinel holds.
  if (!node)
  {
    const double largest = std::numeric_limits<double>::max();
    object = nullptr;
    value = nullptr;
    key = _Option == Ascending ? largest : -largest;
    return;
  }
  object = node->object;
  value = reinterpret_cast<void*>(node->value);
  key = node->key;
}

void VyrQelTopSortList::GetNodeValues(const VyrQelTopSortListNode* node, void*& object, int& value,
                                      double& key) const
{
  if (!_Initialized)
  {
    NotInitialised();
    return;
  }
  if (!node)
  {
    const double largest = std::numeric_limits<double>::max();
    object = nullptr;
    value = -1;
    key = _Option == Ascending ? largest : -largest;
    return;
  }
  object = node->object;
  value = static_cast<int>(node->value);
  key = node->key;
}

int VyrQelTopSortList::GetNumberOfNodes(int filter) const
{
  if (!_Sentinel)
    return 0;
  if (!_Initialized)
  {
    NotInitialised();
    return 0;
  }
  // A filter of 0 means no filter. With values 3, 3, 5 a filter of 3 gives 2, and 0 gives 3.
  if (filter == 0)
    return _Count;
  int count = 0;
  for (const VyrQelTopSortListNode* node = _Sentinel->next; node != _Sentinel; node = node->next)
    if (static_cast<int>(node->value) == filter)
      ++count;
  return count;
}

VyrQelTopSortListNode* VyrQelTopSortList::GetHead() const
{
  if (!_Sentinel || _Sentinel->next == _Sentinel)
    return nullptr;
  return _Sentinel->next;
}

void VyrQelTopSortList::Sort(int count, void* const* objects, void* const* pointerValues,
                             const int* intValues, const double* keys, int hashSize)
{
  if (!_Initialized)
  {
    NotInitialised();
    return;
  }
  // Exactly one of the two value arrays must be given; both or neither leaves the list unchanged.
  if (count < 1 || !objects || !keys || (pointerValues == nullptr) == (intValues == nullptr))
    return;

  // The new nodes, and their (key, entry) pairs sorted by key.
  std::vector<VyrQelTopSortListNode*> nodes(static_cast<std::size_t>(count), nullptr);
  std::vector<double> pairs;
  pairs.reserve(static_cast<std::size_t>(2 * count));
  for (int i = 0; i < count; ++i)
  {
    if (!objects[i])
      continue;
    auto* node = new VyrQelTopSortListNode();
    node->key = keys[i];
    node->object = objects[i];
    node->value = pointerValues ? reinterpret_cast<std::int64_t>(pointerValues[i]) : intValues[i];
    nodes[static_cast<std::size_t>(i)] = node;
    pairs.push_back(keys[i]);
    pairs.push_back(static_cast<double>(i));
  }
  const int sorted = static_cast<int>(pairs.size() / 2);
  VyrMathSortedArray::VyrMathDoubleSort(pairs.data(), sorted, 2, 1, 0);

  VyrQelMapPtrToPtr listed(hashSize + _Count + 100);
  for (VyrQelTopSortListNode* node = _Sentinel->next; node != _Sentinel; node = node->next)
  {
    int index = 0;
    listed.FindOrAdd(node->object, node, index);
  }

  for (int k = 0; k < sorted; ++k)
  {
    // Descending order reads the ascending pairs from the back: with three pairs, k = 0 takes rank
    // 2. When an object occurs twice in the input with different keys, the later one handled wins,
    // so the largest key stays in ascending order and the smallest in descending.
    const int rank = _Option == Ascending ? k : sorted - 1 - k;
    VyrQelTopSortListNode* node =
        nodes[static_cast<std::size_t>(pairs[static_cast<std::size_t>(2 * rank + 1)])];
    void* existing = nullptr;
    if (listed.Lookup(node->object, existing) < 0 || !existing)
    {
      Insert(node);
      listed.Add(node->object, node);
      continue;
    }
    auto* old = static_cast<VyrQelTopSortListNode*>(existing);
    // With the same key the old entry stays, and so does its old value.
    if (std::fabs(old->key - node->key) < kEpsilon)
    {
      delete node;
      continue;
    }
    for (VyrQelTopSortListNode* previous = _Sentinel; previous->next != _Sentinel; previous = previous->next)
    {
      if (previous->next != old)
        continue;
      previous->next = old->next;
      delete old;
      --_Count;
      break;
    }
    Insert(node);
    listed.ModifyValue(node->object, node);
  }
}
