// The base of the area operators whose candidates are chains of thin areas (object kind 2). Beside
// the operator protocol it offers the binding of the current chain, a default candidate list, the
// common rating of a chain (which also drops short isolated strips whose sides run smoothly), the
// inactivation and the locking of the edges of a wire, and the vertices along one side of a chain.
// It edits the topology only in InactivateWireEdges.
#pragma once

#include "VyrQelTopAreaOperator.h"

class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTopAreaPropagation;
class VyrQelTopWire;

class VyrQelTopAreaOperOnPropagation : public VyrQelTopAreaOperator
{
public:
  VyrQelTopAreaOperOnPropagation(unsigned operatorType, unsigned objectKind);
  ~VyrQelTopAreaOperOnPropagation() override;

  // The common binding, which derived operators install or call: E_FAIL for a null chain or
  // without manager; otherwise the chain becomes current and the modified lists are emptied.
  HRESULT Reset(void* propagation) override = 0;
  // The default candidates: every live thin area of the manager, with the operator as value;
  // nothing without manager or step. Stores the step.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // The common rating of a chain, which derived operators call. With a non-zero flag only the key
  // decides (key >= 0).
  bool IsToTreat(void* propagation, double& key, int flag) override = 0;

  // Inactivates every current active edge of the wire through the area-aware edits; failed
  // receives the number of edges that could not be, vertices the current end vertices of those
  // that were. E_INVALIDARG without wire, E_FAIL without topology manager.
  HRESULT InactivateWireEdges(VyrQelTopWire* wire, int& failed, VyrQelArrayOfPtr& vertices);
  // Sets or clears a lock bit on the current edges of the wire: 1 sets 0x40, -1 clears it, 2 sets
  // 0x80, -2 clears it; any other mode or a null wire does nothing.
  void LockWireEdges(VyrQelTopWire* wire, int mode);
  // The vertices along side 1 or 2 of the chain; keepEnds keeps the chain's two end vertices.
  HRESULT GetSideVertices(VyrQelTopAreaPropagation* propagation, int side, unsigned char keepEnds,
                          VyrQelListOfTopologicalObject& vertices);

  VyrQelTopAreaPropagation* GetCurrentPropagation() const { return _CurrentPropagation; }

protected:
  VyrQelTopAreaPropagation* _CurrentPropagation = nullptr;  // the chain being treated, set by Reset
};
