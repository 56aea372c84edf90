// The meshing parameters of a front spec, copied into every partition it meshes. Sizes and sags are
// lengths; the method code is one of `VyrQelFrontMethod`.
#pragma once

#include <cstdint>

enum VyrQelFrontMethod : std::int32_t {
  VyrQelFrontTria = 3,       // triangles (front-mesher mode 0)
  VyrQelFrontal = 4,         // quadrangle-dominant (mode 1)
  VyrQelFrontQuadOnly = 5,   // quadrangles only (mode 2)
  VyrQelFrontQuadSplit = 6,  // quadrangles only, by comparison of a mapped, a quadrangle and a split mesh
  VyrQelFrontNewFrontal = 7  // layered (mode 4)
};

struct VyrQelFrontMeshParameters
{
  double MeshSize = 0.0;
  double AbsoluteSag = 0.0;
  double ProportionalSag = 0.0;
  double MinSize = 0.0;
  std::int32_t Method = VyrQelFrontal;
};
