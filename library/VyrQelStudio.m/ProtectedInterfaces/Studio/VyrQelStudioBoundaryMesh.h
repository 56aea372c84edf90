// The boundary mesh of a face partition that has no topology behind it: contours of studio nodes
// given one table at a time, as a generator hands over the rest of a front to another generator,
// or computed from a face partition of a studio (`Compute`). It is the studio's boundary mesh,
// reference counted; the getters hand out its own tables, valid until the next fill.
#pragma once

#include "VyrIQelBoundaryMesh.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathBox;
class VyrQel2DPointOnSupport;
class VyrQelStNode;

class VyrQelStudioBoundaryMesh : public VyrIQelBoundaryMesh
{
  VYR_DECLARE_CLASS(VyrQelStudioBoundaryMesh)

public:
  // The layer sizes kept per contour and per node.
  static constexpr int kMaxLayers = 4;

  VyrQelStudioBoundaryMesh();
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

private:
  // Frees the tables and clears the partition; the studio stays held.
  void FreeTables();
  void ZeroContourLayers();

  std::vector<double> _ContourLayerSizes;
  std::vector<double> _NodeLayerSizes;
  std::vector<VyrQelStNode*> _Nodes;
  std::vector<VyrQel2DPointOnSupport> _Points;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStPartition* _Partition = nullptr;
  std::vector<std::int32_t> _NodeIndices;
  std::vector<std::int32_t> _ContourNbNodes;
  std::vector<std::int32_t> _ContourNbLayers;
  std::vector<std::int32_t> _NodeNbLayers;
  std::int32_t _NbContours = 0;
  std::int32_t _NbNodes = 0;
  std::int32_t _NbNodeIndices = 0;
};
