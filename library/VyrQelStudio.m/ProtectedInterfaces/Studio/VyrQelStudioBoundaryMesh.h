// The boundary mesh of a face partition that has no topology behind it: contours of studio nodes
// given one table at a time, as a generator hands over the rest of a front to another generator.
// It is the studio's boundary mesh, reference counted.
#pragma once

#include "VyrIQelBoundaryMesh.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathBox;
class VyrQel2DPointOnSupport;
class VyrQelStNode;

class VyrQelStudioBoundaryMesh : public VyrIQelBoundaryMesh
{
  VYR_DECLARE_CLASS(VyrQelStudioBoundaryMesh)

public:
  VyrQelStudioBoundaryMesh() = default;
  ~VyrQelStudioBoundaryMesh() override;

  HRESULT SetStudio(VyrIQelStudio* studio) override;
  HRESULT Reset() override;
  HRESULT Compute(unsigned tag, int& status) override;
  VyrIQelStPartition* GetPartition() override;
  void ComputeBox(VyrMathBox& box) override;
  int GetNumberOfNodes() override;
  void GetNodes(int& count, VyrQelStNode**& nodes, VyrQel2DPointOnSupport*& points) override;
  void GetContours(int& count, int*& sizes) override;
  void GetContourNodeIndices(int& count, int*& indices) override;
  void GetContourLayers(int& count, int*& layerCounts, double*& layerSizes) override;
  void GetNodeLayers(int& count, int*& layerCounts, double*& layerSizes) override;

  HRESULT SetPartition(VyrIQelStPartition* partition);
  // The node count of every contour.
  HRESULT SetContours(int count, const int* sizes);
  // The nodes with their points on the support, in contour order.
  HRESULT SetNodes(int count, VyrQelStNode* const* nodes, VyrQel2DPointOnSupport* const* points);
  // Contour after contour, the index into the nodes of every contour position.
  HRESULT SetNodeIndices(int count, const int* indices);
};
