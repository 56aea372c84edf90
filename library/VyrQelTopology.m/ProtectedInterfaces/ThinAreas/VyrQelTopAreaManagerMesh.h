// The thin areas of a topology kept for the meshing of strips: the strips narrower than 2.5 times
// the topology size, tidied so that each can be meshed with one row of elements (pointed ends made
// rectangular, gaps after the ends widened to one mesh size, strips too short or too pointed
// dropped). The topology layer's strip build turns every live area into a strip sub-geometry.
#pragma once

#include "VyrQelTopAreaManager.h"

class VyrQelListOfTopologicalObject;

class VyrQelTopAreaManagerMesh : public VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManagerMesh(VyrQelTopManagerAlgorithms* algorithms) : VyrQelTopAreaManager(algorithms)
  {}
  ~VyrQelTopAreaManagerMesh() override = default;

  // The topology size of the global specifications; 0.0 without them.
  double GetReferenceSize() const override;
  unsigned char IsAreaBad(VyrQelTopArea* area) override;

  using VyrQelTopAreaManager::Initialize;
  // Sets the width limit (2.5 times the reference size) and the collapse mode (off).
  HRESULT Initialize();
  // The whole strip computation over the domains of the topology less the excluded ones (may be
  // null).
  HRESULT ComputeAreas(const VyrQelListOfTopologicalObject* domainsToExclude);
  // Turns the pointed ends of the domain's areas into rectangular ends.
  HRESULT ImproveEndIsPointAreas(VyrQelTopDomain* domain);
  // Widens the gaps after an area's ends; neighbours receives a new list (the caller's) of the areas
  // whose gaps may have changed.
  HRESULT AdjustGapsAfterArea(VyrQelTopArea* area, VyrQelArrayOfPtr*& neighbours);
};
