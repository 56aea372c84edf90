// A studio edge between two nodes: its start node and its end node, in that order, which is its
// orientation. Its sons are the faces that use it. The class keeps the element connectivities of
// edges ("BAR", "BAR3"), fetched once when a studio starts.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"

class VyrIQelStudio;
class VyrQelStNode;

class VyrQelStEdge : public VyrQelStObject
{
  VYR_DECLARE_POOL(VyrQelStEdge)

public:
  enum Connectivity : int
  {
    Bar = 0,
    Bar3 = 1,
  };

  explicit VyrQelStEdge(VyrQelExtIStPartition* partition);

  int GetDimension() const override { return 1; }
  const char* IsA() const override;
  int GetType() const override { return VyrQelStTypeEdge; }
  VyrIQelConnectivity* GetConnectivity() const override;
  HRESULT GetComposition(VyrQelStListOfObjects& nodes) const override;
  HRESULT GetEdges(VyrQelStListOfObjects& edges) const override;
  std::size_t SizeOf() const override;
  int Check() const override;
  int ComputePosition(VyrQelPointOnSupport* point, int mode) const override;
  HRESULT ComputeSag(double& sag, double* length) const override;
  ~VyrQelStEdge() override;

  // Needs the partition's studio (else E_UNEXPECTED); the nodes get the edge as a son.
  HRESULT Initialize(int n, VyrQelStObject* const* nodes);
  // The ends, walked by every operator: defined here so that they inline.
  VyrQelStNode* GetStartNode() const
  {
    short n = 0;
    VyrQelStObject** fathers = GetFathers(n);
    return fathers && n > 0 ? static_cast<VyrQelStNode*>(fathers[0]) : nullptr;
  }
  VyrQelStNode* GetEndNode() const
  {
    short n = 0;
    VyrQelStObject** fathers = GetFathers(n);
    return fathers && n > 1 ? static_cast<VyrQelStNode*>(fathers[1]) : nullptr;
  }
  // The unit direction from start to end; returns the length (0 and a null direction for an
  // edge without nodes).
  double Direction(double* dir) const;
  // The angle between two edges at their common node; -1 when `other` is null or a node misses.
  double GetAngle(const VyrQelStEdge* other, const double* normal) const;
  // The edge between nodes[0] and nodes[1], in `partition` when given; `n` is not used.
  static VyrQelStEdge* Find(int n, VyrQelStObject* const* nodes, const VyrIQelStPartition* partition);

  static void Init(VyrIQelStudio* studio);
  static VyrIQelConnectivity* GetConnectivity(Connectivity which);
};
