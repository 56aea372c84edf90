// The rules mesher object of the quadrangle surface mesher (see VyrEQelSurfaceMesherMemory).
#pragma once

#include "VyrEQelSurfaceMesherMemory.h"

class VyrEQelSurfaceQuadRulesMesherMemory : public VyrEQelSurfaceMesherMemory
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceQuadRulesMesherMemory)

public:
  VyrEQelSurfaceQuadRulesMesherMemory();
  ~VyrEQelSurfaceQuadRulesMesherMemory() override;
};
