// The walk of the side-by-side filter over the guided vertices of one source wire.
#pragma once

#include <cstddef>
#include <vector>

namespace VyrQelTopSweepSideBySide
{
enum Dropped : int { None = 0, First = 1, Second = 2 };

// One pass over the vertices in wire order: each one is paired with the next, the last with the
// first, and `choose` (p, q) answers which of the two it dropped. A dropped vertex leaves the list
// and the pass goes on with the vertex after the pair; the pass ends with the last vertex, also
// when the one after it (the first) was dropped. Whether the pass dropped any.
template <class T, class Choose>
bool Pass(std::vector<T>& vertices, Choose&& choose)
{
  bool droppedAny = false;
  std::size_t i = 0;
  while (vertices.size() >= 2 && i < vertices.size())
  {
    const std::size_t next = (i + 1) % vertices.size();
    const Dropped dropped = choose(vertices[i], vertices[next]);
    if (dropped == None)
    {
      ++i;
      continue;
    }
    droppedAny = true;
    const std::size_t erased = dropped == First ? i : next;
    vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(erased));
    // Dropping the first vertex moves the one at i onto i: the next pair starts there. Dropping the
    // second moves the pair's end there, so the walk steps past it; at the last vertex the dropped
    // second was the list's first, and the list now ends at i.
    if (erased > i)
      ++i;
  }
  return droppedAny;
}
}  // namespace VyrQelTopSweepSideBySide
