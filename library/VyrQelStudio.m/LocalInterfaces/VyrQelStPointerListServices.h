// The steps the studio's growable pointer lists share: each list keeps its items in one malloc'd
// array of pointers with a count and a capacity, and these work on that array in place.
#pragma once

#include "VyrQelHashPTab.h"

#include <cstdlib>

class VyrQelStPointerListServices
{
public:
  // Reallocates items to capacity slots; on failure items and capacity are left as they were.
  template <class T>
  static bool Grow(T**& items, int& capacity, int wanted)
  {
    auto* grown = static_cast<T**>(std::realloc(items, sizeof(T*) * wanted));
    if (!grown)
      return false;
    items = grown;
    capacity = wanted;
    return true;
  }

  // Moves the items that other holds to the front, in their order; returns how many.
  template <class T, class List>
  static int KeepWhereIn(T** items, int count, const List& other)
  {
    int kept = 0;
    for (int i = 0; i < count; ++i)
      if (other.IsIn(items[i]))
        items[kept++] = items[i];
    return kept;
  }

  // Moves the items of the dimension to the front, in their order; returns how many.
  template <class T>
  static int KeepOfDimension(T** items, int count, int dimension)
  {
    int kept = 0;
    for (int i = 0; i < count; ++i)
      if (items[i] && items[i]->GetDimension() == dimension)
        items[kept++] = items[i];
    return kept;
  }

  // Keeps the first place of every item, in their order; returns how many are left.
  template <class T>
  static int KeepFirstOfEach(T** items, int count)
  {
    if (count == 2)
      return items[0] == items[1] ? 1 : 2;
    VyrQelHashPTab seen(count, 0);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
      if (seen.IsIn(items[i]))
        continue;
      seen.FindOrAdd(items[i]);
      items[kept++] = items[i];
    }
    return kept;
  }

  // A new array of capacity slots holding the items of dimension 0 to 3, by dimension and then
  // in their order; n is how many it holds. Null when memory runs out.
  template <class T>
  static T** SortedByDimension(T* const* items, int count, int capacity, int& n)
  {
    n = 0;
    auto* sorted = static_cast<T**>(std::malloc(sizeof(T*) * capacity));
    if (!sorted)
      return nullptr;
    for (int dimension = 0; dimension <= 3; ++dimension)
      for (int i = 0; i < count; ++i)
        if (items[i] && items[i]->GetDimension() == dimension)
          sorted[n++] = items[i];
    return sorted;
  }
};
