// Queries on the associativity for the meshers that build on finished meshes: the element faces that
// lie on a piece of geometry, and the element edges or faces that entity sets hold.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrBaseUnknown;
class VyrQelEdge;
class VyrQelFEEntities;
class VyrQelFace;
class VyrQelPath;

class VyrQelAssociativityServices
{
public:
  // The element faces associated with the geometry that `path` designates: with each of its cells
  // (the whole body when it names none), as the associativity holds them under the path itself or,
  // when it holds none there, under the path of its body. Each face is given once, in the order the
  // associativity gives them. `faces` is a new array for the caller (delete[]), null when `count` is
  // 0. E_INVALIDARG for a null associativity or path, E_FAIL when the object is no associativity.
  // `mode` is kept for the host's callers.
  static HRESULT GetFacesLinkedTo(VyrBaseUnknown* associativity, VyrQelPath* path, int& count, VyrQelFace*& faces,
                                  int mode);

  // Appends the element edges (faces) of a set to `edges` (`faces`): nothing for a null set or a set
  // of another kind. Returns how many were appended.
  static int AppendEdges(const VyrQelFEEntities* set, std::vector<VyrQelEdge>& edges);
  static int AppendFaces(const VyrQelFEEntities* set, std::vector<VyrQelFace>& faces);
};
