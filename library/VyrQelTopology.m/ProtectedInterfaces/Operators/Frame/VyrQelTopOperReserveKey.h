// Operator 027: reserves or releases the marking key of a topological dimension in the topology
// manager. Only a replay creates it.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelTopOperReserveKey : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperReserveKey)

public:
  VyrQelTopOperReserveKey();

  // dimension 0 to 7; reserve 1 reserves, 0 releases.
  void SetOperands(std::int16_t dimension, std::int16_t reserve);
  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  std::int16_t _Dimension = 0;
  std::int16_t _Reserve = 0;
};
