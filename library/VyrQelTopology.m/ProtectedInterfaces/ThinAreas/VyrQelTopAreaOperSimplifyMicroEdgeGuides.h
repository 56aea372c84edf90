// The operator that takes out guide edges shorter than the micro-edge limit, then tries their end
// vertices, so that a guide curve leaves no useless small element behind.
#pragma once

#include "VyrQelTopAreaOperOnEdge.h"

class VyrQelTopAreaOperSimplifyMicroEdgeGuides : public VyrQelTopAreaOperOnEdge
{
public:
  VyrQelTopAreaOperSimplifyMicroEdgeGuides();
  ~VyrQelTopAreaOperSimplifyMicroEdgeGuides() override;

  // The base binding; a failure is returned unchanged, any success as S_OK.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);

  // E_FAIL for a null edge, E_INVALIDARG without manager; binds the edge and empties the lists.
  HRESULT Reset(void* edge) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // The guide micro edges, and the micro edges at their end vertices.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // An inactivable guide micro edge, keyed by its length.
  bool IsToTreat(void* edge, double& key, int flag) override;
  HRESULT Execute() override;

  // A micro edge for 1.001 x the minimum size and the mesh size.
  bool IsMicroGuideEdge(VyrQelTopEdge* edge) const;
};
