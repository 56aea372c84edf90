// A connected piece of a body: a lump of volumes (dimension 3), a shell of faces (2) or a wire of
// edges (1). Its cells are counted and taken from 1, each with its orientation in the domain.
#pragma once

#include "VyrOrientation.h"

#include <vector>

class VyrCell;

class VyrDomain
{
public:
  struct Member
  {
    VyrCell* cell = nullptr;
    VyrOrientation orientation = VyrOrientationSame;
  };

  VyrDomain(int dimension, std::vector<Member> members) : _dimension(dimension), _members(std::move(members))
  {}

  int GetDimension() const { return _dimension; }
  int GetNumberOfCells() const { return static_cast<int>(_members.size()); }
  // Cell `index` (1 to GetNumberOfCells), borrowed; null for any other index.
  VyrCell* GetCell(int index, VyrOrientation* orientation = nullptr) const
  {
    if (index < 1 || index > GetNumberOfCells())
      return nullptr;
    const Member& member = _members[static_cast<std::size_t>(index - 1)];
    if (orientation)
      *orientation = member.orientation;
    return member.cell;
  }

private:
  int _dimension = 0;
  std::vector<Member> _members;
};
