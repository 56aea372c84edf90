#include "VyrQelTopAreaManager.h"

#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopAreaManagerSimplification.h"

HRESULT VyrQelTopAreaManager::Initialize() { return VYR_NOT_YET("thin areas"); }

HRESULT VyrQelTopAreaManagerSimplification::Initialize()
{
  return VYR_NOT_YET("thin areas of the simplification");
}

HRESULT VyrQelTopAreaManagerMesh::Initialize() { return VYR_NOT_YET("thin areas of strip meshing"); }

HRESULT VyrQelTopAreaManagerSimplification::PrepareFeatures(VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("features before the simplification");
}

HRESULT VyrQelTopAreaManagerSimplification::Simplify(VyrQelListOfTopologicalObject*, int)
{
  return VYR_NOT_YET("topology simplification");
}

HRESULT VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality(VyrQelTopManagerAlgorithms*)
{
  return VYR_NOT_YET("vertices kept for the mesh quality");
}
