#include "VyrQelTopAreaManager.h"

#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopAreaManagerSimplification.h"

HRESULT VyrQelTopAreaManager::Initialize() { return VYR_NOT_YET("thin areas"); }

HRESULT VyrQelTopAreaManagerSimplification::Initialize()
{
  return VYR_NOT_YET("thin areas of the simplification");
}

HRESULT VyrQelTopAreaManagerMesh::Initialize() { return VYR_NOT_YET("thin areas of strip meshing"); }
