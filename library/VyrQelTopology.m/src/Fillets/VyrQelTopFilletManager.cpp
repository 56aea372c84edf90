#include "VyrQelTopFilletManager.h"

VyrQelTopFilletManager::VyrQelTopFilletManager(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{}

VyrQelTopFilletManager::~VyrQelTopFilletManager() = default;

HRESULT VyrQelTopFilletManager::Initialize()
{
  _NumberOfFillets = 0;
  return S_OK;
}

// Fillet recognition is not built yet: no fillet is found.
HRESULT VyrQelTopFilletManager::Compute(int)
{
  VYR_NOT_YET("fillet handling");
  return S_OK;
}

int VyrQelTopFilletManager::GetNbFillets() const { return _NumberOfFillets; }

// No fillet is removed while none is recognised: the table has no empty entries.
int VyrQelTopFilletManager::GetNumberOfFillets() const { return _NumberOfFillets; }

HRESULT VyrQelTopFilletManager::RemoveFrom(const VyrQelListOfTopologicalObject&, int& count)
{
  count = 0;
  VYR_NOT_YET("fillet handling");
  return S_OK;
}

HRESULT VyrQelTopFilletManager::GetAllFilletBoundaryEdges(VyrQelTopEdge**& edges, int& count, double*& angles, int)
{
  edges = nullptr;
  angles = nullptr;
  count = 0;
  VYR_NOT_YET("fillet handling");
  return S_OK;
}

VyrQelHashPTab* VyrQelTopFilletManager::GetAllFillets(int& count) const
{
  count = 0;
  VYR_NOT_YET("fillet handling");
  return nullptr;
}

VyrQelTopFillet* VyrQelTopFilletManager::GetFilletFromFace(const VyrQelTopFace*) const
{
  VYR_NOT_YET("fillet handling");
  return nullptr;
}

HRESULT VyrQelTopFilletManager::GetShapeFromFace(const VyrQelTopFace*, VyrQelTopShape*& shape) const
{
  shape = nullptr;
  VYR_NOT_YET("fillet handling");
  return S_OK;
}
