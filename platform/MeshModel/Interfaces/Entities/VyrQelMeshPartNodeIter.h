// Walks the nodes of a mesh part, in tag order. The mesh must not change while it is walked.
//
//   for (VyrQelNode* node : VyrQelMeshPartNodeIter(part)) ...
//
// By default the walk meets the nodes created in the part. With `Used` it also meets the nodes
// that the part's elements take from other parts, so that a node joining two parts is met by both.
#pragma once

#include <cstddef>

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelNode;

class VyrQelMeshPartNodeIter
{
public:
  enum class Scope
  {
    Created,  // the nodes created in the part
    Used,     // those and the nodes of other parts that its elements use
  };

  explicit VyrQelMeshPartNodeIter(VyrIQelMeshPart* part, Scope scope = Scope::Created);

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
  bool Meets(const VyrQelNode* node) const;

  VyrIQelMeshPart* _part;
  Scope _scope;
  VyrIQelMesh* _mesh = nullptr;
  int _tag = 0;
};
