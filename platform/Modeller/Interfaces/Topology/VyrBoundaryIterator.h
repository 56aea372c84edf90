// Walks the cells that bound a cell, one after another (VyrCell::CreateBoundaryIterator).
#pragma once

#include "VyrOrientation.h"

#include <vector>

class VyrCell;

class VyrBoundaryIterator
{
public:
  struct Item
  {
    VyrCell* cell = nullptr;
    VyrOrientation orientation = VyrOrientationSame;
    bool newLoop = false;  // the first edge of a loop of a face
  };

  explicit VyrBoundaryIterator(std::vector<Item> items) : _items(std::move(items)) {}

  // The next bounding cell (borrowed), null after the last one.
  VyrCell* Next(VyrOrientation* orientation = nullptr, bool* newLoop = nullptr)
  {
    if (_next >= _items.size())
      return nullptr;
    const Item& item = _items[_next++];
    if (orientation)
      *orientation = item.orientation;
    if (newLoop)
      *newLoop = item.newLoop;
    return item.cell;
  }

  void Reset() { _next = 0; }

private:
  std::vector<Item> _items;
  std::size_t _next = 0;
};
