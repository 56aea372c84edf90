// The operator that removes a whole side of a chain of thin areas at once: in every area it puts
// vertices at both ends of the side to remove and inactivates that side's edge, so that the strip
// merges with the domain beyond it. Which side goes comes from the simplification criteria of the
// areas and, when they say nothing, from the fillet side choices. Solid supports are left alone.
#pragma once

#include "VyrQelTopAreaOperOnPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"

class VyrQelTopAreaOperSimplifyFullPropagation : public VyrQelTopAreaOperOnPropagation
{
public:
  // Which side of a chain to remove, if any.
  enum Configuration : int {
    kBothSidesStay = -1,
    kUndecided = 0,
    kLeave = 1,
    kRemoveSide1 = 2,
    kRemoveSide2 = 3,
    kCornersOfSide1 = 4,  // outcomes of the criteria that nothing acts on
    kCornersOfSide2 = 5,
  };

  VyrQelTopAreaOperSimplifyFullPropagation();
  ~VyrQelTopAreaOperSimplifyFullPropagation() override;

  // E_INVALIDARG for a null chain, else the common binding.
  HRESULT Reset(void* propagation) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // One new chain per live area not yet in one, built across contour edges shorter than 1.02 x the
  // reference size; the area-to-chain map is emptied first. Nothing when the step builds no chains.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // A chain rated by its metric whose configuration removes a side; a refused chain is deleted.
  bool IsToTreat(void* propagation, double& key, int flag) override;
  // Simplifies the current chain, then deletes it; answers the simplification's result.
  HRESULT Execute() override;

  HRESULT Simplify();
  HRESULT ComputeConfiguration(VyrQelTopAreaPropagation* propagation, int& configuration);
  HRESULT CreateVertices(int configuration);
  HRESULT InactivateSides(int configuration);

private:
  VyrQelTopAreaSimplificationCriteria _Criteria;
};
