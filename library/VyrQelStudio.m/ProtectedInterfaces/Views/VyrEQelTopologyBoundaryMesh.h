// The boundary mesh of a domain handed to the surface meshers: the studio nodes of its contours in
// order (then the nodes of its isolated vertices), their positions on the support, the contours'
// sizes and the boundary-layer sizes of hole contours and of their nodes (at most four each).
//
// SetStudio needs a studio (E_INVALIDARG) on a component that is a topology with a manager
// (E_FAIL). The getters hand out the object's own tables, valid until the next computation.
#pragma once

#include "VyrIQelBoundaryMesh.h"

#include "VyrQel2DPointOnSupport.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrMathBox;
class VyrQelStEdge;
class VyrQelStNode;
class VyrEQelTopologyPartitionManager;
class VyrQelTopDomain;
class VyrQelTopEdgeUse;
class VyrQelTopVertex;
class VyrQelTopManager;

class VyrEQelTopologyBoundaryMesh : public VyrIQelBoundaryMesh
{
  VYR_DECLARE_CLASS(VyrEQelTopologyBoundaryMesh)

public:
  // Layer sizes kept per contour and per contour node.
  static constexpr int kMaxLayers = 4;
  // A contour node farther than this share of the studio's mesh size from its use's start vertex is
  // off that vertex.
  static constexpr double kPositionTolerance = 0.05;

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
  struct Visit;
  void FreeTables();
  int GetBoundaryMesh();
  int ComputeSizeAlloc(int& contours, int& nodeBound, int& segmentBound);
  int CheckDegenerateContour(int uses, int vertices, int ownNodes);
  static bool CheckAngle(const double* p, const double* a, const double* b, double tolerance);
  void ClearNodeNumbers();
  static void AttachBoundaryLayers(const std::vector<VyrQelStNode*>& walked,
                                   std::unordered_map<const VyrQelStNode*, VyrIQelStSpec*>& specs,
                                   std::unordered_set<const VyrQelStNode*>* welds = nullptr);
  void PlaceOnUseFace(VyrQelTopEdgeUse* use, VyrQelStNode* node, VyrQel2DPointOnSupport& position,
                      bool firstOfUse, double tolerance, const std::unordered_set<const VyrQelStNode*>& welds) const;
  int StartClosedDomain();
  int CheckBoundaryMesh() const;
  void AddIsolatedVertices();
  VyrQelStNode* GetOrCreateMeshNode(VyrEQelTopologyPartitionManager* partitions, VyrQelTopVertex* vertex);

  std::vector<double> _ContourLayerSizes;   // kMaxLayers per contour
  std::vector<double> _NodeLayerSizes;      // kMaxLayers per contour node
  VyrQelTopManager* _TopManager = nullptr;  // referenced
  VyrQelTopDomain* _Domain = nullptr;
  VyrIQelStudio* _Studio = nullptr;  // referenced
  VyrIQelStPartition* _Partition = nullptr;
  std::vector<VyrQelStNode*> _Nodes;
  std::vector<VyrQel2DPointOnSupport> _NodePoints;
  std::vector<VyrQelStEdge*> _Edges;
  std::vector<std::int32_t> _NodeIndices;
  std::vector<std::int32_t> _ContourSizes;
  std::vector<std::int32_t> _ContourLayerCounts;
  std::vector<std::int32_t> _NodeLayerCounts;
  std::int32_t _NumberOfNodes = 0;
  std::int32_t _NumberOfEdges = 0;
  std::int32_t _NumberOfContours = 0;
  std::int32_t _NumberOfContourNodes = 0;
  std::int32_t _Computed = 0;
};
