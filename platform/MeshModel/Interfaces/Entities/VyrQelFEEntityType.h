// The kinds of finite-element entities that a set holds.
#pragma once

enum class VyrQelFEEntityType : int {
  Nodes = 1,
  Edges = 2,  // element edges: an element and the local number of the edge
  Faces = 3,  // element faces: an element and the local number of the face
  Elements = 4,
};
