// Stubs of the two thin-area managers' entries until their computations are written: each logs
// that it is missing, finds nothing and simplifies nothing. The same for the connection queries
// that the edits of areas call: no connected area.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopAreaManagerSimplification.h"

HRESULT VyrQelTopAreaManager::GetAreaLongitudinallyContiguous(VyrQelTopArea*, int, VyrQelTopArea*& contiguous,
                                                              int& contiguousEnd)
{
  contiguous = nullptr;
  contiguousEnd = 0;
  return VYR_NOT_YET("connections between thin areas");
}

HRESULT VyrQelTopAreaManager::GetAreasLongitudinallyConnected(VyrQelTopArea*, VyrQelTopPositionOnArea*,
                                                              VyrQelArrayOfPtr* positions, VyrQelArrayOfPtr* areas,
                                                              VyrQelArrayOfPtr&, unsigned char)
{
  if (positions)
    positions->RemoveAll();
  if (areas)
    areas->RemoveAll();
  VYR_NOT_YET("connections between thin areas");
  return S_OK;
}

double VyrQelTopAreaManagerMesh::GetReferenceSize() const
{
  VYR_NOT_YET("thin areas of strip meshing");
  return 0.0;
}

unsigned char VyrQelTopAreaManagerMesh::IsAreaBad(VyrQelTopArea*)
{
  VYR_NOT_YET("thin areas of strip meshing");
  return 0;
}

HRESULT VyrQelTopAreaManagerMesh::Initialize() { return VYR_NOT_YET("thin areas of strip meshing"); }

HRESULT VyrQelTopAreaManagerMesh::ComputeAreas(const VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("thin areas of strip meshing");
}

VyrQelTopAreaManagerSimplification::VyrQelTopAreaManagerSimplification(VyrQelTopManagerAlgorithms* algorithms)
    : VyrQelTopAreaManager(algorithms)
{
  _CollapseMode = 1;
}

VyrQelTopAreaManagerSimplification::~VyrQelTopAreaManagerSimplification() = default;

double VyrQelTopAreaManagerSimplification::GetReferenceSize() const
{
  VYR_NOT_YET("thin areas of the simplification");
  return 0.0;
}

unsigned char VyrQelTopAreaManagerSimplification::IsAreaBad(VyrQelTopArea*)
{
  VYR_NOT_YET("thin areas of the simplification");
  return 0;
}

HRESULT VyrQelTopAreaManagerSimplification::Initialize()
{
  return VYR_NOT_YET("thin areas of the simplification");
}

HRESULT VyrQelTopAreaManagerSimplification::PrepareFeatures(VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("features before the simplification");
}

HRESULT VyrQelTopAreaManagerSimplification::Simplify(const VyrQelListOfTopologicalObject*, unsigned char)
{
  return VYR_NOT_YET("topology simplification");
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

HRESULT VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality(VyrQelTopManagerAlgorithms*)
{
  return VYR_NOT_YET("vertices kept for the mesh quality");
}

HRESULT VyrQelTopAreaManagerSimplification::GetListOfBadHeightElements(VyrIQelStPartition*,
                                                                       VyrQelStListOfObjects&,
                                                                       VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("elements in the thin areas of a domain");
}
