// The face table of the skin coating: a hash set of (solid, local face) with dense indices, the rank
// at which each face was entered, which is also the slot of its skin.
#include "VyrQelCoating2DMeshMethods.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{

constexpr int kGrowthExtra = 10;     // entries added beyond a quarter at each growth
constexpr double kGrowthRatio = 1.25;

}  // namespace

// The smallest node tag does not depend on the order in which the face lists its nodes, so nodes
// 12, 7, 30, 9 give 7 from any starting corner. Different faces may share a hash; Find separates
// them by element and local face. Tags must stay unchanged while a face is stored, since the hash
// is recomputed and not kept in the entry.
int VyrQelCoating2DMeshMethods::FaceHash(const VyrQelElement* element, int localFace)
{
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  int count = 0;
  const int* local = nullptr;
  if (!connectivity || FAILED(connectivity->GetFaceNodes(localFace, count, local)) || count < 1)
    return -1;
  int smallest = INT_MAX;
  for (int k = 0; k < count; ++k)
    if (const VyrQelNode* node = element->GetNode(local[k]))
      smallest = std::min(smallest, node->GetTag());
  return smallest == INT_MAX ? -1 : smallest;
}

int VyrQelCoating2DMeshMethods::Hash() const
{
  // A table with no buckets yet gives -1, which lets Find report a miss before the first growth.
  return _bucketCount > 0 && _currentHash >= 0 ? _currentHash % _bucketCount : -1;
}

// The key alone does not select the bucket: _currentHash must already hold the hash of this same
// face, as FindOrAddFace sets it.
int VyrQelCoating2DMeshMethods::Find(const Entry& key) const
{
  const int bucket = Hash();
  if (bucket < 0)
    return -1;
  for (int e = _bucketHeads[static_cast<std::size_t>(bucket)]; e >= 0; e = _entries[static_cast<std::size_t>(e)].next)
    if (_entries[static_cast<std::size_t>(e)].element == key.element &&
        _entries[static_cast<std::size_t>(e)].face == key.face)
      return e;
  return -1;
}

int VyrQelCoating2DMeshMethods::FindOrAdd(const Entry& key, int& index, bool& grown)
{
  grown = false;
  index = Find(key);
  if (index >= 0)
    return 0;
  index = Add(key, grown);
  return index >= 0 ? 1 : -1;
}

int VyrQelCoating2DMeshMethods::Add(const Entry& key, bool& grown)
{
  grown = false;
  if (_freeHead < 0)
  {
    // A full table of 100 entries grows to 10 + 125 = 135.
    const int wanted = _capacity == 0 ? _initialCapacity
                                      : kGrowthExtra + static_cast<int>(kGrowthRatio * static_cast<double>(_capacity));
    if (FAILED(Update(std::max(wanted, _capacity + 1))))
      return -1;
    grown = true;
  }
  const int e = _freeHead;
  Entry& entry = _entries[static_cast<std::size_t>(e)];
  _freeHead = entry.next;
  // The bucket is taken only after a possible growth, because Update changes the divisor: hash 137
  // falls in bucket 37 of 100 but in bucket 2 of 135.
  const int bucket = Hash();
  entry = {key.element, key.face, _bucketHeads[static_cast<std::size_t>(bucket)]};
  _bucketHeads[static_cast<std::size_t>(bucket)] = e;
  _highWater = std::max(_highWater, e + 1);
  return e;
}

HRESULT VyrQelCoating2DMeshMethods::Update(int capacity)
{
  if (capacity <= _capacity)
    return VYR_FAIL("the face table can only grow");
  const int hash = _currentHash;  // the face being entered keeps its hash through the rebuild
  const int used = _capacity;
  _entries.resize(static_cast<std::size_t>(capacity));
  // New slots are chained in ascending order, so Add hands out consecutive indices, and the last
  // one links to whatever was still free.
  for (int e = used; e < capacity; ++e)
    _entries[static_cast<std::size_t>(e)] = {nullptr, -1, e + 1 < capacity ? e + 1 : _freeHead};
  _freeHead = used;
  _capacity = capacity;
  _bucketCount = capacity;
  _bucketHeads.assign(static_cast<std::size_t>(_bucketCount), -1);
  // Every stored face goes again under the bucket of its own hash, so that it stays findable.
  for (int e = 0; e < used; ++e)
  {
    Entry& entry = _entries[static_cast<std::size_t>(e)];
    if (!entry.element)
      continue;
    _currentHash = FaceHash(entry.element, entry.face);
    const int bucket = Hash();
    entry.next = _bucketHeads[static_cast<std::size_t>(bucket)];
    _bucketHeads[static_cast<std::size_t>(bucket)] = e;
  }
  _currentHash = hash;
  return S_OK;
}

// Returns 2 when the face was added and the table grew, 1 when it was added without growth, 0 when
// it was already there, and -1 on failure. After a 2, arrays kept parallel to the entries may need
// resizing.
int VyrQelCoating2DMeshMethods::FindOrAddFace(VyrQelElement* element, int localFace, int& index, bool add)
{
  index = -1;
  if (!element || localFace < 0)
    return -1;
  _currentHash = FaceHash(element, localFace);
  if (_currentHash < 0)
    return -1;
  const Entry key{element, localFace, -1};
  if (!add)
  {
    index = Find(key);
    // A pure lookup returns -1 even on a hit, so the result is read from index alone.
    return -1;
  }
  bool grown = false;
  const int added = FindOrAdd(key, index, grown);
  if (added <= 0)
    return added;
  return grown ? 2 : 1;
}

int VyrQelCoating2DMeshMethods::FindFace(VyrQelElement* element, int localFace)
{
  int index = -1;
  FindOrAddFace(element, localFace, index, false);
  return index;
}
