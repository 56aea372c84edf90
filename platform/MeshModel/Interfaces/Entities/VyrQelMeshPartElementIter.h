// Walks the elements of a mesh part: domain after domain in the mesh's chain, each domain's elements
// in order. The part must not change while it is walked.
//
//   for (VyrQelElement* element : VyrQelMeshPartElementIter(part)) ...
//   VyrQelMeshPartElementIter it(part); for (VyrQelElement* e = it.First(); e; e = it.Next()) ...
#pragma once

#include <cstddef>
#include <iterator>

class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelMeshDomain;

class VyrQelMeshPartElementIter
{
public:
  explicit VyrQelMeshPartElementIter(VyrIQelMeshPart* part);

  VyrQelElement* First();
  VyrQelElement* Next();

  class Iterator
  {
  public:
    using value_type = VyrQelElement*;
    using difference_type = std::ptrdiff_t;
    VyrQelElement* operator*() const { return _current; }
    Iterator& operator++()
    {
      _current = _owner->Next();
      return *this;
    }
    bool operator==(const Iterator& other) const { return _current == other._current; }

  private:
    friend class VyrQelMeshPartElementIter;
    VyrQelMeshPartElementIter* _owner = nullptr;
    VyrQelElement* _current = nullptr;
  };
  Iterator begin();
  Iterator end() { return Iterator(); }

private:
  VyrIQelMeshPart* _part;
  VyrQelMeshDomain* _domain = nullptr;
  std::size_t _index = 0;
};
