// Meshes a four-sided domain (contour 0, four corners, equal opposite sides) with a structured grid
// of quadrangles. MeshCircular meshes a domain whose corners coincide in pairs (an annulus opened
// along a seam) row by row. Every caller takes a non-zero result as a failure.
#pragma once

#include "VyrQelPatternMesher.h"

class VyrQelPatMapped : public VyrQelPatternMesher
{
public:
  explicit VyrQelPatMapped(VyrIQelStPartition* support) : VyrQelPatternMesher(support) {}
  ~VyrQelPatMapped() override;

  // 0; 3 without support; 5 without studio; 1 when the grid cannot be computed. The option is not read.
  int Mesh(std::int16_t option) override;
  bool IsConstantSectionSweep(int N, int M, const double* boundary) override;

  // 0; -1 without contours, -3 without support, -5 without studio; 1 not four-sided or no grid;
  // 6 a row cut failed; 7 the rest not four-sided; 8 placing a row failed; else a smoothing's code.
  int MeshCircular(std::int16_t option);
  // The quadrangles of a node grid; always 0.
  int CreateElements(VyrQelStNode** grid, int N, int M);
};
