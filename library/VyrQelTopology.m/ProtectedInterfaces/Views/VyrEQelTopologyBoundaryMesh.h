// The boundary mesh of a domain handed to the surface meshers: the studio nodes of its contours in
// order (then the nodes of its isolated vertices), their positions on the support, the contours'
// sizes and the boundary-layer sizes of hole contours and of their nodes (at most four each).
//
// SetStudio needs a studio (E_INVALIDARG) on a component that is a topology with a manager
// (E_FAIL). The getters hand out the object's own tables, valid until the next computation.
#pragma once

#include "VyrIQelBoundaryMesh.h"

#include <cstdint>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathBox;
class VyrQel2DPointOnSupport;
class VyrQelStEdge;
class VyrQelStNode;
class VyrQelTopDomain;
class VyrQelTopManager;

class VyrEQelTopologyBoundaryMesh : public VyrIQelBoundaryMesh
{
  VYR_DECLARE_CLASS(VyrEQelTopologyBoundaryMesh)

public:
  // Layer sizes kept per contour and per contour node.
  static constexpr int kMaxLayers = 4;

  VyrEQelTopologyBoundaryMesh();
  ~VyrEQelTopologyBoundaryMesh() override;

  HRESULT SetStudio(VyrIQelStudio* studio) override;
  HRESULT Reset() override;
  // status 0 on success; E_FAIL otherwise or when the domain or its partition is not found.
  HRESULT Compute(unsigned tag, int& status) override;
  VyrIQelStPartition* GetPartition() override;
  void ComputeBox(VyrMathBox& box) override;
  int GetNumberOfNodes() override { return _NumberOfNodes; }
  void GetNodes(int& count, VyrQelStNode**& nodes, VyrQel2DPointOnSupport*& points) override;
  void GetContours(int& count, int*& sizes) override;
  void GetContourNodeIndices(int& count, int*& indices) override;
  void GetContourLayers(int& count, int*& layerCounts, double*& layerSizes) override;
  void GetNodeLayers(int& count, int*& layerCounts, double*& layerSizes) override;

private:
  void FreeTables();

  double* _ContourLayerSizes = nullptr;     // kMaxLayers per contour
  double* _NodeLayerSizes = nullptr;        // kMaxLayers per contour node
  VyrQelTopManager* _TopManager = nullptr;  // referenced
  VyrQelTopDomain* _Domain = nullptr;
  VyrIQelStudio* _Studio = nullptr;  // referenced
  VyrIQelStPartition* _Partition = nullptr;
  VyrQelStNode** _Nodes = nullptr;
  VyrQel2DPointOnSupport* _NodePoints = nullptr;
  VyrQelStEdge** _Edges = nullptr;
  std::int32_t* _NodeIndices = nullptr;
  std::int32_t* _ContourSizes = nullptr;
  std::int32_t* _ContourLayerCounts = nullptr;
  std::int32_t* _NodeLayerCounts = nullptr;
  std::int32_t _NumberOfNodes = 0;
  std::int32_t _NumberOfEdges = 0;
  std::int32_t _NumberOfContours = 0;
  std::int32_t _NumberOfContourNodes = 0;
  std::int32_t _Computed = 0;
};
