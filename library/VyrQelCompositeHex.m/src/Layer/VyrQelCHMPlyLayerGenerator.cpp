// The generator of the one-layer-per-ply mode: both sides of the laminate, one layer a virtual ply.
#include "VyrQelCHMPlyLayerGenerator.h"

#include "VyrIQelStPartition.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMesh.h"

#include <memory>

namespace
{
constexpr int kFacePartition = 2;

int CountShellFaces(VyrQelStudioOfMesh* studio)
{
  int faces = 0;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == kFacePartition)
      faces += partition->GetNumberOf(VyrQelStTypeFace);
  return faces;
}
}  // namespace

VyrQelCHMPlyLayerGenerator::VyrQelCHMPlyLayerGenerator(VyrQelCHMStackingMgr* stacking,
                                                       std::uint8_t keepDirections, double ratio,
                                                       std::uint8_t quadratic)
    : VyrQelCHMLayerGenerator(stacking, keepDirections, ratio, quadratic)
{}

VyrQelCHMPlyLayerGenerator::~VyrQelCHMPlyLayerGenerator() = default;

// The bottom side first, from copies of the shell nodes; then the top side, from the same copies when
// there was a bottom side.
HRESULT VyrQelCHMPlyLayerGenerator::Generate(VyrQelStudioOfMesh* studio, const VyrQelHashPTab& exteriorFaces)
{
  if (!studio || !_stacking)
    return E_INVALIDARG;
  VYR_TRY(SetSolidPartition(studio));
  _stacking->SetActivePlies();
  _stacking->BuildPlyDependencies();
  _stacking->IdentifyTopBottomPlies();  // refused entries leave the side lists short; the sides say so
  VYR_TRY(ComputeBoundaryEdges(studio));
  const int faces = CountShellFaces(studio);
  _stacking->InitializeDropOffSolidElements(faces);

  std::unique_ptr<VyrQelCHMLayer> bottom;
  if (_stacking->HasBottomStacks())
  {
    bottom = std::make_unique<VyrQelCHMLayer>();
    VYR_TRY(bottom->Initialize(studio, exteriorFaces, faces));
    VYR_TRY(BuildFirstLevel(*bottom));
    VYR_TRY(InflateSide(bottom.get(), /*top=*/false));
  }
  if (_stacking->HasTopStacks())
  {
    auto top = std::make_unique<VyrQelCHMLayer>();
    VYR_TRY(top->Initialize(studio, exteriorFaces, faces));
    if (bottom)
    {
      _twoSided = 1;
      VYR_TRY(ShareFirstLevel(*bottom, *top));
    }
    else
      VYR_TRY(BuildFirstLevel(*top));
    VYR_TRY(InflateSide(top.get(), /*top=*/true));
  }
  // Drop-offs built on bare faces of a one-sided laminate go; the result does not change the mesh's.
  if (_exteriorDropOff && !_twoSided)
    _stacking->RemoveExteriorDropOffElements();
  return S_OK;
}
