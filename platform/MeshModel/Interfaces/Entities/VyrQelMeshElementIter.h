// Walks the elements of a whole mesh: domain after domain in its chain, each domain's elements
// in order. The mesh must not change while it is walked.
//
//   for (VyrQelElement* element : VyrQelMeshElementIter(mesh)) ...
//   VyrQelMeshElementIter it(mesh); for (VyrQelElement* e = it.First(); e; e = it.Next()) ...
#pragma once

#include <cstddef>
#include <iterator>

class VyrIQelMesh;
class VyrQelElement;
class VyrQelMeshDomain;

class VyrQelMeshElementIter
{
public:
  explicit VyrQelMeshElementIter(VyrIQelMesh* mesh);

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
    friend class VyrQelMeshElementIter;
    VyrQelMeshElementIter* _owner = nullptr;
    VyrQelElement* _current = nullptr;
  };
  Iterator begin();
  Iterator end() { return Iterator(); }

private:
  VyrIQelMesh* _mesh;
  VyrQelMeshDomain* _domain = nullptr;
  std::size_t _index = 0;
};
