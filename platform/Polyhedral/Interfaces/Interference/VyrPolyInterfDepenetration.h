// One depenetration of two bodies that clash: for every vertex of either body that lies inside the
// other, the vector (placed) that brings it onto the other's surface by the shortest way, lengthened
// by its body's sag.
#pragma once

#include "VyrMathVector.h"

#include <vector>

class VyrPolyCell;

class VyrPolyInterfDepenetration
{
public:
  struct Entry
  {
    VyrPolyCell* vertex;  // a vertex of the body (its cell tag is the vertex number)
    int operand;          // the operand number the body was given
    VyrMathVector vector;
  };

  int GetNbEntries() const { return static_cast<int>(_entries.size()); }
  // Entry `i` (1-based); null outside.
  const Entry* GetEntry(int i) const
  {
    return i >= 1 && i <= GetNbEntries() ? &_entries[static_cast<std::size_t>(i - 1)] : nullptr;
  }
  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

  void Append(const Entry& entry) { _entries.push_back(entry); }

private:
  std::vector<Entry> _entries;
};
