// The operator that takes guide edges out of thin areas: a guide edge that forms a side of the
// first area of a chain, or that meets one of its corners at a guiding vertex, only forces small
// elements into the strip. It is inactivated, with its end vertices where they may go, and loses
// its guiding bit.
#pragma once

#include "VyrQelTopAreaOperOnPropagation.h"

class VyrQelTopAreaOperSimplifyGuides : public VyrQelTopAreaOperOnPropagation
{
public:
  VyrQelTopAreaOperSimplifyGuides();
  ~VyrQelTopAreaOperSimplifyGuides() override;

  // The base binding; S_OK whatever it answers.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);

  // The common binding, its failure returned.
  HRESULT Reset(void* propagation) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // One chain of its own area per live area not in a chain whose side edges, or the edges at its
  // guiding corner vertices, guide; the others are deleted at once. The manager's chains and the
  // candidates are emptied first.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // The common rating; a refused chain is deleted.
  bool IsToTreat(void* propagation, double& key, int flag) override;
  // Simplify, then the chain is deleted with its areas listed as impacted.
  HRESULT Execute() override;

  HRESULT Simplify();
  // Inactivates the guide edges of the work list; edges and vertices receive how many went.
  HRESULT InactivateEdges(int& edges, int& vertices);
};
