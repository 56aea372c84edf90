// The thin areas of a topology kept for the meshing of strips.
#pragma once

#include "VyrQelTopAreaManager.h"

class VyrQelTopAreaManagerMesh : public VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManagerMesh(VyrQelTopManagerAlgorithms* algorithms) : VyrQelTopAreaManager(algorithms)
  {}
  HRESULT Initialize() override;
  // Finds the areas of the topology's domains.
  HRESULT ComputeAreas(int mode, int option);
};
