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

HRESULT VyrQelTopFilletManager::GetFilletProperties(VyrQelTopEdgeUse*, double, double, double& fraction1,
                                                    double& fraction2, double first[3], double second[3],
                                                    double third[3], double& value) const
{
  fraction1 = fraction2 = value = 0.0;
  for (int k = 0; k < 3; ++k)
    first[k] = second[k] = third[k] = 0.0;
  return VYR_NOT_YET("fillet handling");
}
