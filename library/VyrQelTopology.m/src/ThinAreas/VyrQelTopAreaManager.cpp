#include "VyrQelTopAreaManager.h"

#include "VyrQelTopArea.h"

#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopAreaManagerSimplification.h"

HRESULT VyrQelTopAreaManager::Initialize() { return VYR_NOT_YET("thin areas"); }

// No thin area is found yet: the chain is empty.
VyrQelTopArea* VyrQelTopAreaManager::GetFirstArea() const
{
  VYR_NOT_YET("thin areas");
  return nullptr;
}


int VyrQelTopArea::GetFlags() const
{
  VYR_NOT_YET("thin areas");
  return 0;
}

VyrQelTopDomain* VyrQelTopArea::GetDomain() const
{
  VYR_NOT_YET("thin areas");
  return nullptr;
}

VyrQelTopPositionOnArea* VyrQelTopArea::GetPtOnArea(int, int) const
{
  VYR_NOT_YET("thin areas");
  return nullptr;
}

VyrQelTopArea* VyrQelTopArea::GetNext() const
{
  VYR_NOT_YET("thin areas");
  return nullptr;
}

int VyrQelTopArea::IsClosedArea(int, double, int, double) const
{
  VYR_NOT_YET("thin areas");
  return 0;
}



HRESULT VyrQelTopAreaManagerSimplification::PrepareFeatures(VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("features before the simplification");
}


void VyrQelTopAreaManagerSimplification::InactivatePatterns(VyrQelTopManagerAlgorithms*,
                                                            VyrQelListOfTopologicalObject*)
{
  VYR_NOT_YET("corner patches of subdivided blends");
}

HRESULT VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(VyrQelTopManagerAlgorithms*,
                                                                 VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("small stiffeners inside fillet loops");
}

HRESULT VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(VyrQelTopManagerAlgorithms*)
{
  return VYR_NOT_YET("constraints of small darts");
}

HRESULT VyrQelTopAreaManagerSimplification::ManageHoleFeaturesInteractions()
{
  return VYR_NOT_YET("interactions of holes and fillets");
}


