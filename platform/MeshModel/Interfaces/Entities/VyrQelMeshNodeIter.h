// Walks the live nodes of a whole mesh in tag order. The mesh must not change while it is walked.
//
//   VyrQelMeshNodeIter it(mesh); for (VyrQelNode* node = it.NextNode(); node; node = it.NextNode()) ...
#pragma once

class VyrIQelMesh;
class VyrQelNode;

class VyrQelMeshNodeIter
{
public:
  explicit VyrQelMeshNodeIter(VyrIQelMesh* mesh) : _mesh(mesh) {}

  // The next node, or null once every node was given (and for a null mesh).
  VyrQelNode* NextNode();

private:
  VyrIQelMesh* _mesh;
  int _tag = 0;
};
