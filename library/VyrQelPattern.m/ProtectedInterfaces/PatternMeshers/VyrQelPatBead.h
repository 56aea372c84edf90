// Meshes the face of a bead (a long narrow rib with two pointed ends, its corners): each pointed end
// as a fan of triangles from the tip, the body as a mapped block whose width carries the number of
// layers. The contours cut off stay in the contour list until the pattern goes.
#pragma once

#include "VyrQelPatternMesher.h"

class VyrQelPatContour;
class VyrQelPatContourSegment;

class VyrQelPatBead : public VyrQelPatternMesher
{
public:
  explicit VyrQelPatBead(VyrIQelStPartition* support) : VyrQelPatternMesher(support) {}
  ~VyrQelPatBead() override;

  // 0; 1 with fewer than two corners (reported); -1 on a structural failure; else the mapped block's
  // result. The option goes to the mapped block.
  int Mesh(std::int16_t option) override;
  // E_FAIL below 1, the number unchanged.
  virtual HRESULT SetNbLayers(int count);

  // Raises a number of layers of 3 where the bead calls for it.
  HRESULT ComputeNumberOfLayers(VyrIQelStudio* studio, VyrQelPatContour* contour,
                                VyrQelPatContourSegment* start);

  int NbLayers = 2;  // segments of every cross line
};
