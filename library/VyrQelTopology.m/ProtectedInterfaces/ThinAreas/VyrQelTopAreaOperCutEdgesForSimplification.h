// The operator that cuts an edge with thin areas along both of its sides at the two ends of the
// stretch that they cover together, so that the stretch becomes an edge of its own which the next
// steps find covered over its whole length and simplify. It only cuts, and never within a mesh
// size of an end of the edge it cuts.
#pragma once

#include "VyrQelTopAreaOperOnEdge.h"

class VyrQelTopPositionOnArea;

class VyrQelTopAreaOperCutEdgesForSimplification : public VyrQelTopAreaOperOnEdge
{
public:
  VyrQelTopAreaOperCutEdgesForSimplification();
  ~VyrQelTopAreaOperCutEdgesForSimplification() override;

  // The base binding; a failure is returned unchanged, any success as S_OK.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);

  // E_INVALIDARG without manager or edge; binds the edge, empties the lists, forgets the stretch.
  HRESULT Reset(void* edge) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // Every active, external edge that is not free, unless the step's first parameter excludes them.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // The covered stretch as key, kept when it is longer than the maximum size and both its ends lie
  // on the edge.
  bool IsToTreat(void* edge, double& key, int flag) override;
  // Cuts the edge at the start of the stretch, then at its end. E_INVALIDARG without manager,
  // edge or stretch; E_FAIL for abscissas out of order or off the edge; a refused cut is no failure.
  HRESULT Execute() override;

  // The length of the longest stretch that thin areas on both sides of the edge cover together,
  // with the positions where it starts and ends; -1.0 when there is none.
  double GetBorderedPortion(VyrQelTopEdge* edge, VyrQelTopPositionOnArea*& start, VyrQelTopPositionOnArea*& end);

private:
  VyrQelTopPositionOnArea* _Start = nullptr;  // borrowed from a thin area
  VyrQelTopPositionOnArea* _End = nullptr;
};
