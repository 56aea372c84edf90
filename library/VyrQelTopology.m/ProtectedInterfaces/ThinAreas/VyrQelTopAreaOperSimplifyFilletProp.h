// The operator that simplifies thin strips lying along a fillet propagation, a chain of fillets
// linked end to end. A propagation narrower than the minimum size cannot keep a row of elements of
// its own, so one of its two main side wires is chosen, by how much of each is covered by thin
// areas on either side, how much of it may not go, the angle between the faces along it and the
// area of the faces beside it, and its edges are inactivated; the small edges left are cleaned up.
// Its candidates are the chains of thin areas whose first area lies along a fillet propagation.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopAreaOperOnPropagation.h"

class VyrQelTopAreaManagerSimplification;
class VyrQelTopFilletPropagationManager;

class VyrQelTopAreaOperSimplifyFilletProp : public VyrQelTopAreaOperOnPropagation
{
public:
  // The measures of one main side: lengths along it and the ratios over its covered length.
  struct SideRatios
  {
    double activeLength = 0.0;
    double externalLength = 0.0;
    double coveredLength = 0.0;  // of the edges that carry thin-area coverage
    double outerRatio = 0.0;     // thin-area coverage of the outer uses
    double filletRatio = 0.0;    // thin-area coverage of the uses on the fillet's side
    double edgeRatio = 0.0;      // thin-area coverage of the edges
    double meanAngle = 0.0;      // between the faces along the side, degrees
    double lockedRatio = 0.0;    // length that may not be inactivated
    double faceArea = 0.0;       // of the faces along the outer uses
  };

  VyrQelTopAreaOperSimplifyFilletProp();
  ~VyrQelTopAreaOperSimplifyFilletProp() override;

  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);

  // The common binding.
  HRESULT Reset(void* propagation) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // One chain per live area not already in a chain whose first area sees a fillet propagation;
  // the other chains are deleted at once. Nothing when bit 0x1 of the step's third parameter is set.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // The rating shared with the fillet-loop and guides operators; a refused chain is deleted.
  bool IsToTreat(void* propagation, double& key, int flag) override;
  // Simplify, then the chain is deleted.
  HRESULT Execute() override;

  // The fillet propagations seen along sides 1 and 2 of the chain's first area, each once; none
  // when an edge use of it meets two or more.
  void GetFilletPropagations(const VyrQelTopFilletPropagationManager* manager, VyrQelTopAreaPropagation* propagation,
                             VyrQelArrayOfPtr& found);
  HRESULT Simplify();
  // The side to inactivate (a wire the caller deletes), or none. angle comes in as the flatness
  // limit of a one-edge side and goes out as the chosen side's mean face angle when the coverage
  // rules chose it.
  HRESULT ChooseSideToInactivate(int count, const VyrQelArrayOfPtr& propagations, VyrQelTopWire*& chosen,
                                 double& angle);
  // The measures of a side from its outer uses and the uses on the fillet's side.
  HRESULT ComputeSideRatios(const VyrQelArrayOfPtr& outerUses, const VyrQelArrayOfPtr& filletUses,
                            SideRatios& ratios);

private:
  VyrQelArrayOfPtr _FilletPropagations;  // scratch: those of one edge use
};
