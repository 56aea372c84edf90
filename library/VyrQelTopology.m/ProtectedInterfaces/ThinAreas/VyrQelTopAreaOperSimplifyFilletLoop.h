// The operator that simplifies thin strips running along a fillet loop, a fillet that closes on
// itself around a hole, a boss or a rib end. A narrow loop cannot keep its own row of elements, so
// one of its two main side wires, the one whose removal merges the fillet best with its neighbour,
// has its edges inactivated, and the small edges left around are cleaned up. Its candidates are
// the chains of thin areas whose first area lies along such a loop. One rule set chooses the side
// under the first kind of domain grouping, another under the new grouping. It counts the sides it
// chose and those whose inactivation failed, over the whole simplification run.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopAreaOperOnPropagation.h"

class VyrQelTopArea;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopFilletManager;

class VyrQelTopAreaOperSimplifyFilletLoop : public VyrQelTopAreaOperOnPropagation
{
public:
  VyrQelTopAreaOperSimplifyFilletLoop();
  ~VyrQelTopAreaOperSimplifyFilletLoop() override;

  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);

  // The common binding.
  HRESULT Reset(void* propagation) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // One chain per live area not already in a chain whose first area lies along a fillet loop; the
  // other chains are deleted at once. Nothing when bit 0x1 of the step's third parameter is set.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // The rating shared with the fillet-propagation and guides operators; a refused chain is deleted.
  bool IsToTreat(void* propagation, double& key, int flag) override;
  // Simplify, then the chain is deleted.
  HRESULT Execute() override;

  // The loop fillets along sides 1 and 2 of the chain's first area; none when there are more than two.
  void GetFilletLoops(const VyrQelTopFilletManager* manager, VyrQelTopAreaPropagation* propagation,
                      VyrQelArrayOfPtr& loops);
  HRESULT Simplify();
  // The side to inactivate, a wire the caller deletes, or none; under the first kind of grouping.
  HRESULT ChooseSideToInactivate(VyrQelTopArea* firstArea, int count, const VyrQelArrayOfPtr& fillets,
                                 VyrQelTopWire*& chosen);
  // The same under the new grouping.
  HRESULT ChooseSideToInactivateNewGrouping(int count, const VyrQelArrayOfPtr& fillets, VyrQelTopWire*& chosen);

  int GetNumberOfSidesToInactivate() const { return _SidesToInactivate; }
  int GetNumberOfSidesFailedToInactivate() const { return _SidesFailedToInactivate; }

private:
  VyrQelArrayOfPtr _Fillets;  // scratch: the fillets of one edge use
  int _SidesToInactivate = 0;
  int _SidesFailedToInactivate = 0;
};
