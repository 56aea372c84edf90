// One face definition of a curve of a CAD edge: a tess face and the indices, in that face's node
// array, of the nodes along the curve in the order of its points.
//
// A variable-length record in one raw block (Create and Destroy); it has no destructor.
#pragma once

#include <cstdint>

class VyrQelTessFace;

struct VyrQelTessCurveByFaceNodesData
{
  VyrQelTessFace* face;
  std::int32_t count;
  std::int32_t nodes[1];  // count entries

  // A record with room for count indices, or null when it cannot be allocated.
  static VyrQelTessCurveByFaceNodesData* Create(VyrQelTessFace* face, int count);
  static void Destroy(VyrQelTessCurveByFaceNodesData* record);
};
