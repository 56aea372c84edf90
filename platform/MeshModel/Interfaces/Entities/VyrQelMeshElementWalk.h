// The walk that the element iterators of a mesh and of a mesh part share: domain after domain in
// the mesh's chain, each domain's elements in order, over the domains of one part only when a part
// is given. The mesh must not change while it is walked.
#pragma once

#include <cstddef>
#include <iterator>

class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelMeshDomain;

class VyrQelMeshElementWalk
{
public:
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
    friend class VyrQelMeshElementWalk;
    VyrQelMeshElementWalk* _owner = nullptr;
    VyrQelElement* _current = nullptr;
  };
  Iterator end() { return Iterator(); }

protected:
  explicit VyrQelMeshElementWalk(const VyrIQelMeshPart* only) : _only(only) {}

  // Starts over at the first element from domain on.
  VyrQelElement* Start(VyrQelMeshDomain* domain);
  // An iterator standing on first, an element this walk has just started at.
  Iterator At(VyrQelElement* first);

private:
  VyrQelElement* Settle();

  const VyrIQelMeshPart* _only;
  VyrQelMeshDomain* _domain = nullptr;
  std::size_t _index = 0;
};
