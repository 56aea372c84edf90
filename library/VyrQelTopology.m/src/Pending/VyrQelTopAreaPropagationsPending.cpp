// Stubs of the manager's chains of thin areas and of its upkeep after an operator's edits until they
// are written: each logs that it is missing; the chains are neither made nor found.
#include "VyrQelTopAreaManagerSimplification.h"

HRESULT VyrQelTopAreaManagerSimplification::UpdateAreasAfterModification(VyrQelArrayOfPtr&,
                                                                          VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("thin-area upkeep after a simplification edit");
}

HRESULT VyrQelTopAreaManagerSimplification::UpdateListOfPropagations(VyrQelTopAreaSimplificationStep*,
                                                                      VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("chains of thin areas");
}

VyrQelTopAreaPropagation* VyrQelTopAreaManagerSimplification::CreatePropagation(VyrQelTopArea*, int, double)
{
  VYR_NOT_YET("chains of thin areas");
  return nullptr;
}

void VyrQelTopAreaManagerSimplification::DeletePropagation(VyrQelTopAreaPropagation*& propagation,
                                                           VyrQelArrayOfPtr*)
{
  VYR_NOT_YET("chains of thin areas");
  propagation = nullptr;
}

VyrQelTopAreaPropagation* VyrQelTopAreaManagerSimplification::GetPropagation(VyrQelTopArea*)
{
  VYR_NOT_YET("chains of thin areas");
  return nullptr;
}
