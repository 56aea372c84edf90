// One inflation request, from the shell's import into a studio to the export of the solids.
#include "VyrQelInflate3DManager.h"

#include "VyrIQelMesh.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessMPSupportManager.h"

VyrQelInflate3DManager::VyrQelInflate3DManager(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports)
    : _part(part),
      _supports(supports)
{}

VyrQelInflate3DManager::~VyrQelInflate3DManager()
{
  ClearAll();
  _part = nullptr;
  _supports = nullptr;
}

HRESULT VyrQelInflate3DManager::Initialize(VyrQelHashITab*) { return VYR_NOT_YET("inflate: manager set-up"); }

HRESULT VyrQelInflate3DManager::Check(VyrIQelMeshPart*) const { return VYR_NOT_YET("inflate: shell checks"); }

HRESULT VyrQelInflate3DManager::SetUniformThickness(double, double)
{
  return VYR_NOT_YET("inflate: uniform thickness");
}

HRESULT VyrQelInflate3DManager::SetThicknessFromElements(int, VyrQelElement**, const double*, const double*,
                                                         double)
{
  return VYR_NOT_YET("inflate: thickness from the shell elements");
}

void VyrQelInflate3DManager::SetNumberLayers(int layers) { _layers = layers; }

HRESULT VyrQelInflate3DManager::InflateMesh(VyrQelListOfFEEntities*, VyrTrace*)
{
  return VYR_NOT_YET("inflate: the inflation");
}

VyrQelStudioOfMesh* VyrQelInflate3DManager::GetStudio() const { return _studio; }

void VyrQelInflate3DManager::ClearAll()
{
  _thicknessMap.reset();
  _supportManager.reset();
  _studio = nullptr;
  _mesh = nullptr;
}
