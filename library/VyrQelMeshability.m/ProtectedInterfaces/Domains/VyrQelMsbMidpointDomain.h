// A structured domain of up to eight sides, filled by a midpoint pattern.
#pragma once

#include "VyrQelMsbStructuredDomain.h"

class VyrQelMsbMidpointDomain : public VyrQelMsbStructuredDomain
{
public:
  static constexpr int kMaxSides = 8;

  VyrQelMsbMidpointDomain(const VyrQelListOfTopologicalObject& faces, VyrQelTopRegion* region);
  explicit VyrQelMsbMidpointDomain(VyrQelTopRegion* region);
  VyrQelMsbMidpointDomain(VyrQelTopDomain* face, VyrQelTopRegion* region);
  ~VyrQelMsbMidpointDomain() override;

  HRESULT InitFromTags(const VyrRawCollint& tags, int& cursor) override;
};
