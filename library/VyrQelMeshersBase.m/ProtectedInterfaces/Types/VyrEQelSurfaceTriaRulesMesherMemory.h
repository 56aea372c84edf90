// The rules mesher object of the triangle surface mesher (see VyrEQelSurfaceMesherMemory).
#pragma once

#include "VyrEQelSurfaceMesherMemory.h"

class VyrEQelSurfaceTriaRulesMesherMemory : public VyrEQelSurfaceMesherMemory
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceTriaRulesMesherMemory)

public:
  VyrEQelSurfaceTriaRulesMesherMemory();
  ~VyrEQelSurfaceTriaRulesMesherMemory() override;
};
