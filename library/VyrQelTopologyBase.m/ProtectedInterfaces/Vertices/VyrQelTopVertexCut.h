// The vertex at which an edge was cut. Its hierarchical parent is the cut edge, and it keeps its
// position on that edge as a ratio of the edge's length (0 at the start, 1 at the end).
#pragma once

#include "VyrQelTopVertex.h"
#include "VyrMemoryPool.h"

class VyrQelTopVertexCut : public VyrQelTopVertex
{
  VYR_DECLARE_CLASS(VyrQelTopVertexCut)
  VYR_DECLARE_POOL(VyrQelTopVertexCut)

public:
  VyrQelTopVertexCut(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus);
  ~VyrQelTopVertexCut() override;

  // Places the vertex at ratio on edge and locates it. E_FAIL for a null edge.
  HRESULT Init(VyrQelTopEdge* edge, double ratio, int mode);
  double GetRatio() const { return _Ratio; }

  // The faces of the parent edge.
  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int ignored) const override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  void Dump() const override;
  VyrQelTopVertex* GetLinkedObject(unsigned char flag, VyrQelTopEdge*& edge, double& abscissa,
                                   VyrQelTopVertex*& vertex, VyrQelTopEdge*& externalEdge) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelTopVertex::GetSupports;
  // Up to two records of the CAD edges around the cut, else one fallback record.
  HRESULT GetSupportEdges(int mode, VyrQelArrayOfPtr& records, int option) const override;
  bool IsVertexType(int kind) const override;
  // The CAD cell of the parent edge at the vertex.
  VyrCell* GetGeometry() const override;
  using VyrQelTopVertex::GetGeometry;
  void ComputeTessCoor(double tolerance, int mode) override;
  // The point of the parent edge at the ratio.
  void ComputeCoor(double tolerance) override;

private:
  VyrQelTopEdge* GetParentEdge() const;

  double _Ratio = 0.0;
};
