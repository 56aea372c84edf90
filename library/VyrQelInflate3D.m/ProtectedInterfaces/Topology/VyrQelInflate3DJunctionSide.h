// One wing of a junction after unzipping: a chain of node copies in the junction's order, between
// two vertex copies, with the in-face direction of each node that the shrinker writes.
#pragma once

#include "VyrQelInflate3DEdgeChain.h"

#include <array>
#include <vector>

class VyrQelInflate3DJunction;

class VyrQelInflate3DJunctionSide : public VyrQelInflate3DEdgeChain
{
public:
  // Appends itself to the junction's sides (which own it) and copies its type; `junction` may be null.
  explicit VyrQelInflate3DJunctionSide(VyrQelInflate3DJunction* junction);
  ~VyrQelInflate3DJunctionSide() override;

  VyrQelInflate3DJunction* GetJunction() const { return _junction; }

  // E_FAIL outside 0..node count - 1 or when nothing is stored.
  HRESULT GetVector(int index, std::array<double, 3>& vector) const;
  // E_FAIL outside 0..node count - 1; the store is made on first use.
  HRESULT SetVector(int index, const std::array<double, 3>& vector);
  HRESULT SetVector(int index, double x, double y, double z);
  // At the start node for the start record, the end node for the end record; E_FAIL for another
  // record, S_OK doing nothing for none.
  HRESULT SetEndVector(const VyrQelInflate3DVertexRecord* record, const std::array<double, 3>& vector);

private:
  VyrQelInflate3DJunction* _junction = nullptr;  // the owner
  std::vector<double> _vectors;                  // three a chain node
};
