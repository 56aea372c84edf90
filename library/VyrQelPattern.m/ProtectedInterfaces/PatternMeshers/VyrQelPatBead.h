// Meshes the face of a bead (a long narrow rib with two pointed ends, its corners): each pointed end
// as a fan of triangles from the tip, the body as a mapped block whose width carries the number of
// layers. The contours cut off stay in the contour list until the pattern goes.
#pragma once

#include "VyrQelPatternMesher.h"

#include <vector>

class VyrQelPatContour;
class VyrQelPatContourSegment;
class VyrQelPatStPartition;
class VyrQelStNode;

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

protected:
  // The n + 1 nodes of a line across the bead from p to q, its n - 1 inner nodes new free nodes of
  // the partition spread evenly along the shortest path on the support (along the chord without
  // one); the ends are located with `locateMode`. Empty when a node cannot be made.
  std::vector<VyrQelStNode*> CrossLine(VyrQelPatStPartition* partition, VyrQelStNode* p, VyrQelStNode* q,
                                       int n, int locateMode);
  // A bead of four nodes: two fans from the opposite nodes c0 and b2 onto the diagonal b1 - b3.
  int MeshFourNodes(VyrQelPatStPartition* partition, VyrQelPatContour* contour);
  // n triangles from the apex over n consecutive segments from `from`, turning with the contour.
  void Fan(VyrQelPatStPartition* partition, VyrQelStNode* apex, VyrQelPatContourSegment* from, int n);
};
