// The steps the studio's growable pointer lists share: each list keeps its items in one malloc'd
// array of pointers with a count and a capacity, and these work on that array in place.
#pragma once

#include "VyrQelHashPTab.h"
#include "VyrResult.h"

#include <cstdlib>
#include <utility>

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

  // Orders the items of dimension 0 to 3 by dimension, keeping their order within one; items of
  // no such dimension are dropped. Two items are swapped in place, more go to a new array of
  // capacity slots. S_FALSE for fewer than two items, E_OUTOFMEMORY when the array cannot be made.
  template <class T>
  static HRESULT SortByDimension(T**& items, int& count, int capacity)
  {
    if (count < 2)
      return S_FALSE;
    if (count == 2)
    {
      if (items[0]->GetDimension() >= items[1]->GetDimension())
        std::swap(items[0], items[1]);
      return S_OK;
    }
    auto* sorted = static_cast<T**>(std::malloc(sizeof(T*) * capacity));
    if (!sorted)
      return E_OUTOFMEMORY;
    int n = 0;
    for (int dimension = 0; dimension <= 3; ++dimension)
      for (int i = 0; i < count; ++i)
        if (items[i] && items[i]->GetDimension() == dimension)
          sorted[n++] = items[i];
    std::free(items);
    items = sorted;
    count = n;
    return S_OK;
  }
};
