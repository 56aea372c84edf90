// Queries on a host node that the mesh's own services answer.
#pragma once

#include <memory>

class VyrQelListOfMeshPart;
class VyrQelNode;

class VyrQelNodeProtected
{
public:
  VyrQelNodeProtected() = delete;

  // The mesh parts that hold the node: the part it was made in, then the parts of the elements that
  // use it, each once, in that order. Null for a null node.
  static std::unique_ptr<VyrQelListOfMeshPart> GetMeshPartsOfNode(const VyrQelNode* node);
};
