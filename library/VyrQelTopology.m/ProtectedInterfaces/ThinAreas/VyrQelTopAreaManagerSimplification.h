// The thin areas of a topology kept for the simplification.
#pragma once

#include "VyrQelTopAreaManager.h"

class VyrQelTopAreaManagerSimplification : public VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManagerSimplification(VyrQelTopManagerAlgorithms* algorithms)
      : VyrQelTopAreaManager(algorithms)
  {}
  HRESULT Initialize() override;
};
