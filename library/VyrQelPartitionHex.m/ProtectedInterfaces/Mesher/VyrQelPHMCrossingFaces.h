// The face elements of a surface mesh that cross one another: a triangle or quadrangle that pierces
// another, or lies over it in its plane. Such a surface cannot bound a volume mesh, so the faces of a
// free volume are searched for them before the volume is filled. Elements that touch only along a
// shared edge or at a shared node do not cross; quadrangles are taken as two triangles.
#pragma once

#include <utility>
#include <vector>

class VyrIQelStPartition;
class VyrQelStObject;

class VyrQelPHMCrossingFaces
{
public:
  using Pair = std::pair<VyrQelStObject*, VyrQelStObject*>;

  // The pairs of face elements of the partitions that cross, each once, in the order of the
  // partitions and of their elements (the first of a pair comes first). Null partitions and elements
  // without positions are skipped.
  static std::vector<Pair> Find(const std::vector<VyrIQelStPartition*>& faces);
};
