// The depenetrations a depenetration run found: reference counted (made with one reference, destroyed
// by the last Release), numbered from 1.
#pragma once

#include "VyrPolyInterfDepenetration.h"

#include <memory>
#include <vector>

class VyrPolyInterfDepenetrationList
{
public:
  VyrPolyInterfDepenetrationList() = default;
  VyrPolyInterfDepenetrationList(const VyrPolyInterfDepenetrationList&) = delete;
  VyrPolyInterfDepenetrationList& operator=(const VyrPolyInterfDepenetrationList&) = delete;

  void AddRef() { ++_references; }
  void Release()
  {
    if (--_references == 0)
      delete this;
  }

  int Size() const { return static_cast<int>(_items.size()); }
  // Depenetration `i` (1-based); null outside.
  VyrPolyInterfDepenetration* Get(int i) const
  {
    return i >= 1 && i <= Size() ? _items[static_cast<std::size_t>(i - 1)].get() : nullptr;
  }
  void Append(std::unique_ptr<VyrPolyInterfDepenetration> item) { _items.push_back(std::move(item)); }

private:
  ~VyrPolyInterfDepenetrationList() = default;
  std::vector<std::unique_ptr<VyrPolyInterfDepenetration>> _items;
  int _references = 1;
};
