// Stubs of the simplification's pre-treatments and feature preparation until they are written:
// each logs that it is missing and changes nothing.
#include "VyrQelTopAreaManagerSimplification.h"

HRESULT VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(VyrQelTopManagerAlgorithms*)
{
  return VYR_NOT_YET("constraints of small darts");
}

HRESULT VyrQelTopAreaManagerSimplification::ManageHoleFeaturesInteractions()
{
  return VYR_NOT_YET("interactions of holes and fillets");
}

