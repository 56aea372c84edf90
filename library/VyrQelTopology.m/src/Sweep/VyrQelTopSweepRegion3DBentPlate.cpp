// Bent thin plates: their large faces turn gently, so that at 135° the narrow faces merge with
// them. The sides are identified again at 150°, growing across sharp edges, and the rules by side
// count choose without repair.
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSweepRegion3D.h"

#include <algorithm>
#include <utility>

// Discards whatever sides the earlier strategies left and partitions the region anew: holed faces
// first, then the rest, then the maps, then the choice by side count. After a failure the side
// list and indexes are not usable, so the caller restores its saved partition.
HRESULT VyrQelTopSweepRegion3D::ApplyThinBendedPlateAlg()
{
  ClearSides();
  _Sides.clear();
  VyrQelListOfTopologicalObject passFaces;
  VyrQelHashPTab passTable(std::max(GetRegionFaceCount(), 1), 0);
  _SourceIndex = -1;
  _TargetIndex = -1;

  bool fatal = false;
  bool retry = false;
  const bool noStop = true;
  VYR_TRY(_Volume ? IdentifySourceTargetWithHolesVol(passFaces, passTable, _StrictFlatAngle, _ConcavityLimit,
                                                     noStop, fatal, retry)
                  : IdentifySourceTargetWithHolesBody(passFaces, passTable, _StrictFlatAngle, _ConcavityLimit,
                                                      noStop, fatal, retry));
  if ((_SourceIndex < 0 || _TargetIndex < 0) && retry)
    return VYR_FAIL("a borderline hole edge in a bent plate");
  if (_SourceIndex >= 0 && _TargetIndex >= 0 && GetSide(_SourceIndex)->CommonEdge(*GetSide(_TargetIndex)))
    return VYR_FAIL("the holed caps of a bent plate touch");

  std::vector<VyrQelTopFace*> faces;
  VYR_TRY(GetRegionFaces(/*activeOnly=*/true, faces));
  // Each new side records its faces in passTable, so a face already absorbed by a neighbour does
  // not start a second side.
  for (VyrQelTopFace* face : faces)
    if (!passTable.Locate(face))
      VYR_TRY(BuildSideAndClassify(face, _StrictFlatAngle, _ConcavityLimit, noStop, passFaces, passTable));

  VYR_TRY(MapFacePtrsToSides());
  VYR_TRY(BuildSideConnectivityTable());
  // Two caps need at least one lateral between them.
  if (GetNumSides() < 3)
    return VYR_FAIL("a bent plate of fewer than three sides");
  VYR_TRY(GetSourceTargetSidesFromTopology());

  if (_SourceIndex < 0 || _TargetIndex < 0)
    return VYR_FAIL("no source and target on the bent plate");
  VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
  VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
  if (!source || !target || source->BoundedByConcaveEdge() || target->BoundedByConcaveEdge())
    return VYR_FAIL("a cap of the bent plate is bounded by a concave edge");

  // The side with the larger meshed share becomes the source: shares of 0 and 0.5 swap the pair.
  // Equal shares, such as two zeros, leave the choice to the shape.
  const double sourceShare = GetFractionOfMeshedFaces(source);
  const double targetShare = GetFractionOfMeshedFaces(target);
  if (sourceShare > 0.0 || targetShare > 0.0)
    _MeshedFacesDecisive = true;
  if (sourceShare != targetShare)
  {
    if (targetShare > sourceShare)
      std::swap(_SourceIndex, _TargetIndex);
    return S_OK;
  }
  // A side of several faces is preferred as source over a single face. Otherwise the one with more
  // edges wins, so one face of 4 edges against one of 6 swaps.
  if (target->GetNumberFaces() > 1 && source->GetNumberFaces() == 1)
    std::swap(_SourceIndex, _TargetIndex);
  else if (target->GetNumberEdges() > source->GetNumberEdges())
    std::swap(_SourceIndex, _TargetIndex);
  return S_OK;
}
