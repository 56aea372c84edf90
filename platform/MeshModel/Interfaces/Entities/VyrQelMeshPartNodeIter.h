// Walks the nodes created in a mesh part, in tag order. The mesh must not change while it is walked.
//
//   for (VyrQelNode* node : VyrQelMeshPartNodeIter(part)) ...
#pragma once

#include <cstddef>

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelNode;

class VyrQelMeshPartNodeIter
{
public:
  explicit VyrQelMeshPartNodeIter(VyrIQelMeshPart* part);

  VyrQelNode* First();
  VyrQelNode* Next();

  class Iterator
  {
  public:
    VyrQelNode* operator*() const { return _current; }
    Iterator& operator++()
    {
      _current = _owner->Next();
      return *this;
    }
    bool operator==(const Iterator& other) const { return _current == other._current; }

  private:
    friend class VyrQelMeshPartNodeIter;
    VyrQelMeshPartNodeIter* _owner = nullptr;
    VyrQelNode* _current = nullptr;
  };
  Iterator begin();
  Iterator end() { return Iterator(); }

private:
  VyrIQelMeshPart* _part;
  VyrIQelMesh* _mesh = nullptr;
  int _tag = 0;
};
