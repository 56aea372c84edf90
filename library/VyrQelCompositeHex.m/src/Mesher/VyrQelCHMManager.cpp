// One composite hex request: the import of the shell, its checks, the thickness of its nodes and the
// choice of the generation.
#include "VyrQelCHMManager.h"

#include "VyrIQelMesh.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelStudioOfMesh.h"

VyrQelCHMManager::VyrQelCHMManager(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports)
    : _part(part),
      _supports(supports)
{}

VyrQelCHMManager::~VyrQelCHMManager()
{
  ClearAll();
  _part = nullptr;
  _supports = nullptr;
}

HRESULT VyrQelCHMManager::Initialize(VyrQelHashITab*) { return VYR_NOT_YET("layers: the import of the shell"); }
HRESULT VyrQelCHMManager::Check(VyrIQelMeshPart*) { return VYR_NOT_YET("layers: the checks of the shell"); }

void VyrQelCHMManager::SetStackingMgr(std::unique_ptr<VyrQelCHMStackingMgr> stacking)
{
  if (stacking)
    _stacking = std::move(stacking);
}

HRESULT VyrQelCHMManager::SetThicknessFromElements(int, VyrQelElement* const*, const double*, const double*, double)
{
  return VYR_NOT_YET("layers: the thickness of the shell nodes");
}

HRESULT VyrQelCHMManager::GenerateMesh(VyrTrace*) { return VYR_NOT_YET("layers: the generation"); }

int VyrQelCHMManager::GetNumOfPlies() const { return _stacking ? _stacking->GetNumOfPlies() : 0; }

HRESULT VyrQelCHMManager::GetPlyModelData(int, VyrQelListOfFEEntities&, VyrUnicodeString&)
{
  return VYR_NOT_YET("layers: the solids of a ply");
}

HRESULT VyrQelCHMManager::GetDropOffElemList(VyrQelListOfFEEntities&)
{
  return VYR_NOT_YET("layers: the drop-off solids");
}

VyrQelStudioOfMesh* VyrQelCHMManager::GetStudio() const { return _studio; }

HRESULT VyrQelCHMManager::CheckMeshOrder(VyrIQelMeshPart*) { return VYR_NOT_YET("layers: the order check"); }
HRESULT VyrQelCHMManager::CheckElemShape(VyrIQelMeshPart*) { return VYR_NOT_YET("layers: the shape check"); }
HRESULT VyrQelCHMManager::CheckElemOrientation(VyrIQelMeshPart*) { return VYR_NOT_YET("layers: the orientation check"); }

void VyrQelCHMManager::ClearAll()
{
  if (_studio)
    _studio->Remove();
  _studio = nullptr;
  _mesh = nullptr;
  _thicknessMap.reset();
}

HRESULT VyrQelCHMManager::AddMidSideNodes2D() { return VYR_NOT_YET("layers: the shell's mid-side nodes"); }
HRESULT VyrQelCHMManager::Create3DPartition() { return VYR_NOT_YET("layers: the volume partition"); }
HRESULT VyrQelCHMManager::Export() { return VYR_NOT_YET("layers: the export"); }
HRESULT VyrQelCHMManager::SetExported2D(int, std::uint8_t) { return VYR_NOT_YET("layers: the shell's export flags"); }
HRESULT VyrQelCHMManager::ResetExported() { return VYR_NOT_YET("layers: the faces' export flags"); }
HRESULT VyrQelCHMManager::GenerateMeshUniform(int) { return VYR_NOT_YET("layers: uniform layers"); }
HRESULT VyrQelCHMManager::GenerateMeshOneLayerPerPly() { return VYR_NOT_YET("layers: one layer per ply"); }
HRESULT VyrQelCHMManager::GetParameters(std::uint8_t&, double&) { return VYR_NOT_YET("layers: the ply parameters"); }
void VyrQelCHMManager::SetActiveStEntities(VyrQelInflate3DOffset*) { VYR_NOT_YET("layers: the active shell objects"); }
HRESULT VyrQelCHMManager::SetExteriorElemFromStack() { return VYR_NOT_YET("layers: the faces without stack"); }
HRESULT VyrQelCHMManager::SplitSingleLayerEelements(int) { return VYR_NOT_YET("layers: the split of the layer"); }

HRESULT VyrQelCHMManager::RemoveSingleLayerElements(const VyrQelStListOfObjects&, const VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("layers: the removal of the single layer");
}

HRESULT VyrQelCHMManager::GetQelElemFromStElem(const VyrQelStListOfObjects&, VyrQelListOfFEEntities&)
{
  return VYR_NOT_YET("layers: the host elements of solids");
}

HRESULT VyrQelCHMManager::MapQelElemToStElem(VyrQelMapPtrToPtr&) { return VYR_NOT_YET("layers: the element map"); }

HRESULT VyrQelCHMManager::RecordFacesEdges(const VyrQelStListOfObjects&, VyrQelHashPTab&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("layers: the faces and edges of solids");
}

HRESULT VyrQelCHMManager::BuildUniqueFatherList(const VyrQelStListOfObjects&, VyrQelStListOfObjects&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("layers: the faces of solids");
}

HRESULT VyrQelCHMManager::RemoveObjects(const VyrQelStListOfObjects&) { return VYR_NOT_YET("layers: the removal"); }
