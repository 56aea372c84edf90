// The operator that takes away an edge bordered by thin areas: the edge goes with the chain of
// edges that prolongs it, so that the strip merges into the domain beside it; a short edge gives
// up one of its end vertices instead. Edges on a cusp of a free border and sharp features stay.
// Under the configuration that looks at the better-covered side only, it chooses between the
// edge's chain and the chain facing it across the strip.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaOperOnEdge.h"

class VyrQelTopAreaOperSimplifyEdge : public VyrQelTopAreaOperOnEdge
{
public:
  VyrQelTopAreaOperSimplifyEdge();
  ~VyrQelTopAreaOperSimplifyEdge() override;

  // The base binding; a failure is returned unchanged, any success as S_OK.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);

  // E_INVALIDARG without manager or edge; binds the edge and empties the lists.
  HRESULT Reset(void* edge) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // Every active, external double edge, unless the step's first parameter excludes edges.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // An inactivable edge whose metric under the step's configuration is 0 or more.
  bool IsToTreat(void* edge, double& key, int flag) override;
  // Inactivates what the heuristic chose, then the small edges left dangling. E_UNEXPECTED without
  // manager, edge or step; E_FAIL without topology; S_FALSE when nothing was chosen.
  HRESULT Execute() override;

private:
  HRESULT ComputeHeuristic();
  void SearchVertexToInactivate(double lengthLimit);
  HRESULT CheckAngleBetweenFaces(double angleLimit, double minSize, double meshSize);
  HRESULT ChooseChainToInactivate(const VyrQelListOfTopologicalObject& chainA,
                                  const VyrQelListOfTopologicalObject& chainB);
  bool IsSharpenableEdge(VyrQelTopEdge* edge);
  // Whether a vertex of the edge sits on a cusp of a free border (two free edges at under 5 degrees).
  bool IsOnFreeBorderCusp(VyrQelTopVertex* vertex);

  VyrQelListOfTopologicalObject _ToInactivate;  // edges and, for a short edge, a vertex
  unsigned char _ClosedChain = 0;               // the chain closes on itself or is closed by another
};
