// The faces that two vertices both see. A vertex lists its common edges and domains itself, but not
// its common faces: these come from the faces each vertex sees.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologicalObject.h"

namespace VyrQelTopVertexFacesLocal
{
// The faces seen by a vertex, each once.
inline VyrQelListOfTopologicalObject FacesOf(VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject faces(1);
  vertex->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
  return faces;
}

// The faces of the first list that the second holds too, each once, in the first list's order.
inline VyrQelListOfTopologicalObject CommonFaces(const VyrQelListOfTopologicalObject& first,
                                                 const VyrQelListOfTopologicalObject& second)
{
  VyrQelListOfTopologicalObject common(1);
  for (VyrQelTopologicalObject* face : first)
    if (face && second.Contains(face))
      common.Append(face);
  return common;
}
}  // namespace VyrQelTopVertexFacesLocal
