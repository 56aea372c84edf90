// The boundary mesh of a face partition that has no topology behind it: contours of studio nodes
// given one table at a time, as a generator hands over the rest of a front to another generator.
#pragma once

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQel2DPointOnSupport;
class VyrQelStNode;

class VyrQelStudioBoundaryMesh
{
public:
  VyrQelStudioBoundaryMesh() = default;
  virtual ~VyrQelStudioBoundaryMesh();

  HRESULT SetPartition(VyrIQelStPartition* partition);
  // The node count of every contour.
  HRESULT SetContours(int count, const int* sizes);
  // The nodes with their points on the support, in contour order.
  HRESULT SetNodes(int count, VyrQelStNode* const* nodes, VyrQel2DPointOnSupport* const* points);
  // Contour after contour, the index into the nodes of every contour position.
  HRESULT SetNodeIndices(int count, const int* indices);
};
