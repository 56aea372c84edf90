// Helpers shared by the sources of the shortest paths: the hash of a pointer, and the costs and
// predecessors of a search.
#pragma once

#include "VyrQelStListOfObjects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VyrQelStudioOfMeshServicesPathsLocal
{
inline std::size_t Hash(const void* pointer)
{
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(pointer) >> 3) * 0x9E3779B97F4A7C15ull);
}

// The costs and predecessors of a search. The start is recorded with the cost 0 and counts as
// settled from the beginning. Each object reached has a record, numbered in the order reached; a
// settled object keeps its cost negated.
class SearchState
{
public:
  explicit SearchState(const VyrQelStObject* start) : _start(start)
  {
    _slots.assign(kFirstSlots, -1);
    Record(const_cast<VyrQelStObject*>(start), 0.0, nullptr);
  }

  bool IsSettled(const VyrQelStObject* object) const
  {
    if (object == _start)
      return true;
    const int index = Find(object);
    return index >= 0 && std::signbit(_records[static_cast<std::size_t>(index)].cost);
  }
  double CostOf(const VyrQelStObject* object) const
  {
    const int index = Find(object);
    return index < 0 ? 0.0 : std::fabs(_records[static_cast<std::size_t>(index)].cost);
  }
  // Records the object reached from `from` at `cost`, or lowers its cost.
  void Offer(VyrQelStObject* object, VyrQelStObject* from, double cost)
  {
    const int index = Find(object);
    if (index < 0)
    {
      _pending.push_back(Record(object, cost, from));
      return;
    }
    Reached& known = _records[static_cast<std::size_t>(index)];
    if (cost < known.cost)
    {
      known.cost = cost;
      known.from = from;
      _pending.push_back(index);
    }
  }
  void Settle(VyrQelStObject* object)
  {
    if (object == _start)
      return;
    const int index = Find(object);
    if (index >= 0)
      _records[static_cast<std::size_t>(index)].cost = -std::fabs(_records[static_cast<std::size_t>(index)].cost);
  }
  // The unsettled object of the smallest cost plus estimate, the first reached on ties.
  // The estimate of an object must not change during the search.
  template <class Estimate>
  VyrQelStObject* Cheapest(Estimate estimate)
  {
    if (!_scan)
    {
      for (const int index : _pending)
      {
        const Reached& reached = _records[static_cast<std::size_t>(index)];
        if (std::signbit(reached.cost) || reached.object == _start)
          continue;
        const double value = reached.cost + estimate(reached.object);
        if (std::isnan(value))
        {
          _scan = true;
          break;
        }
        _queue.push_back(Queued{value, index, reached.cost, reached.object});
        std::push_heap(_queue.begin(), _queue.end(), Later{});
      }
      _pending.clear();
    }
    if (!_scan)
    {
      while (!_queue.empty())
      {
        const Queued& top = _queue.front();
        const double cost = _records[static_cast<std::size_t>(top.index)].cost;
        if (!std::signbit(cost) && cost == top.cost)
          return top.object;
        std::pop_heap(_queue.begin(), _queue.end(), Later{});
        _queue.pop_back();
      }
      return nullptr;
    }
    VyrQelStObject* best = nullptr;
    double bestValue = 0.0;
    for (const Reached& reached : _records)
    {
      if (reached.object == _start || std::signbit(reached.cost))
        continue;
      const double value = reached.cost + estimate(reached.object);
      if (!best || value < bestValue)
      {
        best = reached.object;
        bestValue = value;
      }
    }
    return best;
  }
  VyrQelStObject* PredecessorOf(const VyrQelStObject* object) const
  {
    const int index = Find(object);
    return index < 0 ? nullptr : _records[static_cast<std::size_t>(index)].from;
  }
  // The objects from the end's predecessor back to the start, both ends excluded.
  void ReadBack(const VyrQelStObject* end, VyrQelStListOfObjects& path) const
  {
    for (VyrQelStObject* object = PredecessorOf(end); object && object != _start; object = PredecessorOf(object))
      path.Add(object);
  }

private:
  static constexpr std::size_t kFirstSlots = 256;  // a power of two

  // An object reached, its cost (negated once settled) and where it was reached from.
  struct Reached
  {
    VyrQelStObject* object;
    double cost;
    VyrQelStObject* from;
  };
  // A cost as it was offered, with its value (cost plus estimate) and the object's record number.
  struct Queued
  {
    double value;
    int index;
    double cost;
    VyrQelStObject* object;
  };
  // Heap order: the smallest value on top, the smaller record number on ties.
  // (An object rather than a function, so that the heap's comparisons are inlined.)
  struct Later
  {
    bool operator()(const Queued& a, const Queued& b) const
    {
      return a.value > b.value || (a.value == b.value && a.index > b.index);
    }
  };

  // The slot of the object in the open-addressing index, or the free slot that ends its probe.
  std::size_t Slot(const VyrQelStObject* object) const
  {
    const std::size_t mask = _slots.size() - 1;
    std::size_t at = Hash(object) & mask;
    while (_slots[at] >= 0 && _records[static_cast<std::size_t>(_slots[at])].object != object)
      at = (at + 1) & mask;
    return at;
  }
  int Find(const VyrQelStObject* object) const { return _slots[Slot(object)]; }
  int Record(VyrQelStObject* object, double cost, VyrQelStObject* from)
  {
    const int index = static_cast<int>(_records.size());
    _records.push_back(Reached{object, cost, from});
    if (2 * _records.size() >= _slots.size())
    {
      // Kept at most half full: twice as large, every record entered again.
      _slots.assign(2 * _slots.size(), -1);
      for (std::size_t i = 0; i < _records.size(); ++i)
        _slots[Slot(_records[i].object)] = static_cast<int>(i);
    }
    else
      _slots[Slot(object)] = index;
    return index;
  }

  const VyrQelStObject* _start;
  std::vector<Reached> _records;
  std::vector<int> _slots;    // record numbers, -1 free
  std::vector<int> _pending;  // record numbers offered or lowered since the last choice
  std::vector<Queued> _queue;
  bool _scan = false;
};
}  // namespace VyrQelStudioOfMeshServicesPathsLocal
