// Covering a sweep region with sides: faces with a hole bounded by sharp edges become the caps
// first (a side of three or more loops can only be the source or the target), then the remaining
// faces are grouped across smooth edges, each new side checked against the caps found.
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSweepRegion3D.h"
#include "VyrQelTopVolume.h"

#include <algorithm>
#include <memory>
#include <numbers>

namespace
{
// The flat angle of the last hole pass, when 135° and 150° found no cap.
constexpr double kLastPassFlatAngle = std::numbers::pi * 0.8888888888888888;
// A hole-loop edge this little above the pass angle is borderline: a larger angle may take it.
constexpr double kNearAngleFactor = 1.02;
// A side of this many loops or more has holes: it can only be a cap.
constexpr int kCapLoops = 3;
}  // namespace

// Empties the list first, then fills it from the volume's boundary or, without a volume, from all
// faces of the manager. The order found here is the order in which sides are started, and so it
// affects their indexes.
HRESULT VyrQelTopSweepRegion3D::GetRegionFaces(bool activeOnly, std::vector<VyrQelTopFace*>& faces) const
{
  faces.clear();
  if (_Volume)
  {
    std::unique_ptr<VyrQelTopBoundaryIterator> boundary(_Volume->CreateTopBoundaryIterator(0));
    if (!boundary)
      return VYR_FAIL("the faces of a sweep volume cannot be walked");
    while (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr))
      if (!activeOnly || object->IsActive())
        faces.push_back(static_cast<VyrQelTopFace*>(object));
    return S_OK;
  }
  if (!_Manager)
    return VYR_FAIL("a sweep region needs a volume or a topology manager");
  for (VyrQelTopFace* face = _Manager->GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (!activeOnly || face->IsActive())
      faces.push_back(face);
  return S_OK;
}

// Runs the hole pass at up to three angles, then groups the faces left over. S_OK with an index
// still at -1 is a normal result for a region without holed caps.
HRESULT VyrQelTopSweepRegion3D::IdentifySides(bool& classified)
{
  _SourceIndex = -1;
  _TargetIndex = -1;
  classified = false;
  VyrQelListOfTopologicalObject passFaces;
  VyrQelHashPTab passTable(std::max(GetRegionFaceCount(), 1), 0);

  const auto holePass = [&](double angle, bool& fatal, bool& retry) {
    // Both flags are cleared for each try; otherwise a borderline edge from an earlier angle would
    // still influence isFinal.
    fatal = retry = false;
    return _Volume ? IdentifySourceTargetWithHolesVol(passFaces, passTable, angle, _ConcavityLimit, false,
                                                      fatal, retry)
                   : IdentifySourceTargetWithHolesBody(passFaces, passTable, angle, _ConcavityLimit, false,
                                                       fatal, retry);
  };
  // A failed pass is final when it was fatal, or when it found two one-face caps that touch and
  // only a borderline edge spoke for a larger angle.
  const auto isFinal = [this](bool fatal, bool retry) {
    if (fatal)
      return true;
    if (_SourceIndex < 0 || _TargetIndex < 0 || !retry)
      return false;
    VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
    VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
    // A larger flat angle makes fewer edges smooth and can thereby separate caps of several faces.
    // A cap of a single face has nothing left to give up, so another pass would not help.
    return source && target && source->GetNumberFaces() == 1 && target->GetNumberFaces() == 1;
  };
  // The pass records and the sides must be emptied together: a face still in passTable would be
  // skipped although its side is gone. The cached edge angles stay, as they do not depend on the
  // pass angle.
  const auto restart = [&]() {
    passFaces.RemoveAll();
    passTable.Reset();
    ClearSides();
    _Sides.clear();
    _SourceIndex = -1;
    _TargetIndex = -1;
  };

  bool fatal = false;
  bool retry = false;
  HRESULT result = holePass(_MinFlatAngle, fatal, retry);
  const bool firstPassHeld = SUCCEEDED(result);
  // The tries run at 135°, 150° and 160° and stop at the first that holds. A failure of the last
  // one is returned below without asking isFinal.
  for (const double angle : {_StrictFlatAngle, kLastPassFlatAngle})
  {
    if (SUCCEEDED(result))
      break;
    if (isFinal(fatal, retry))
      return result;
    restart();
    result = holePass(angle, fatal, retry);
  }
  if (FAILED(result))
    return result;

  std::vector<VyrQelTopFace*> faces;
  VYR_TRY(GetRegionFaces(/*activeOnly=*/true, faces));
  // When the first pass failed, the other faces are grouped at 120° although the caps were built
  // at a larger angle. An edge of 128° then joins two laterals that 135° would have kept apart.
  const double flatAngle = firstPassHeld ? _MinFlatAngle : _RelaxedFlatAngle;
  for (VyrQelTopFace* face : faces)
    if (!passTable.Locate(face))
      VYR_TRY(BuildSideAndClassify(face, flatAngle, _ConcavityLimit, false, passFaces, passTable));

  // Set before the touch test, so the caller learns that all faces were sorted into sides even if
  // the caps turn out to be adjacent.
  classified = true;
  if (_SourceIndex >= 0 && _TargetIndex >= 0 && GetSide(_SourceIndex) && GetSide(_TargetIndex) &&
      GetSide(_SourceIndex)->CommonEdge(*GetSide(_TargetIndex)))
    return VYR_FAIL("the sweep source and target touch");
  return S_OK;
}

// A hole counts only if each edge of its loop is below the given angle; one smooth edge means the
// surface continues across it. The search ends at the first loop that qualifies. A concave edge
// met on the way is a failure, not just a missing hole.
HRESULT VyrQelTopSweepRegion3D::FaceHasHole(VyrQelTopFace* face, double angle, bool& hasHole, bool& nearAngle,
                                            bool& concave)
{
  if (!face)
    return E_INVALIDARG;
  hasHole = nearAngle = concave = false;
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
  {
    if (!contour->HasStatus(VyrQelTopStatus::Active) ||
        !contour->HasStatus(VyrQelTopFaceContourStatus::InternalContour))
      continue;
    bool sharp = true;
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count && sharp; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
        continue;
      double material = 0.0;
      VYR_TRY(GetMaterialAngle(edge, material));
      // Concavity has to be tested first: an angle above 210° is also above the flat angle and
      // would otherwise pass as smooth.
      if (material > _ConcavityLimit)
      {
        concave = true;
        return VYR_FAIL("a hole of the face has a concave edge");
      }
      // At 135° the borderline band ends at 137.7°. An edge of 136° is smooth now but sharp at
      // 150°, so it asks for another try; one of 140° lies outside the band and does not.
      if (material >= angle)
      {
        if (material < kNearAngleFactor * angle)
          nearAngle = true;
        sharp = false;
      }
    }
    if (sharp)
    {
      hasHole = true;
      return S_OK;
    }
  }
  return S_OK;
}

// Each edge is measured once and its mean angle kept. The same table is handed to the sides as
// they grow, so these tests and the growth use one set of values.
HRESULT VyrQelTopSweepRegion3D::GetMaterialAngle(VyrQelTopEdge* edge, double& angle)
{
  if (!edge)
    return E_INVALIDARG;
  if (_EdgeAngles.Lookup(edge, angle) >= 0)
    return S_OK;
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  VYR_TRY(edge->GetMaterialAngle(1, minimum, maximum, mean, 1, _Volume));
  angle = mean;
  if (_EdgeAngles.Add(edge, mean) < 0)
    return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT VyrQelTopSweepRegion3D::IdentifySourceTargetWithHolesVol(VyrQelListOfTopologicalObject& passFaces,
                                                                 VyrQelHashPTab& passTable, double flatAngle,
                                                                 double concavityLimit, bool noStop,
                                                                 bool& fatal, bool& retry)
{
  if (!_Volume)
    return VYR_FAIL("a volume hole pass without a volume");
  std::vector<VyrQelTopFace*> faces;
  VYR_TRY(GetRegionFaces(/*activeOnly=*/true, faces));
  return HolePass(faces, passFaces, passTable, flatAngle, concavityLimit, noStop, fatal, retry);
}

HRESULT VyrQelTopSweepRegion3D::IdentifySourceTargetWithHolesBody(VyrQelListOfTopologicalObject& passFaces,
                                                                  VyrQelHashPTab& passTable, double flatAngle,
                                                                  double concavityLimit, bool noStop,
                                                                  bool& fatal, bool& retry)
{
  if (!_Manager)
    return VYR_FAIL("a hole pass without a topology manager");
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = _Manager->GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (face->IsActive())
      faces.push_back(face);
  return HolePass(faces, passFaces, passTable, flatAngle, concavityLimit, noStop, fatal, retry);
}

// Builds a side from each face with a sharp hole, then judges the pair. On failure, fatal rules
// out another angle, while retry says that a larger one might change the result.
HRESULT VyrQelTopSweepRegion3D::HolePass(const std::vector<VyrQelTopFace*>& faces,
                                         VyrQelListOfTopologicalObject& passFaces, VyrQelHashPTab& passTable,
                                         double flatAngle, double concavityLimit, bool noStop, bool& fatal,
                                         bool& retry)
{
  for (VyrQelTopFace* face : faces)
  {
    // An earlier side of this pass may already have absorbed the face.
    if (passTable.Locate(face))
      continue;
    bool hasHole = false;
    bool nearAngle = false;
    bool concave = false;
    const HRESULT result = FaceHasHole(face, flatAngle, hasHole, nearAngle, concave);
    if (FAILED(result))
      return result;
    if (concave)
      return VYR_FAIL("a hole of the region has a concave edge");
    if (!hasHole)
    {
      // A borderline edge is noted only on a face without a hole, where a larger angle could still
      // make one.
      if (nearAngle)
        retry = true;
      continue;
    }
    VYR_TRY(BuildSideFromFaceWithHole(face, flatAngle, concavityLimit, noStop, passFaces, passTable, fatal,
                                      retry));
  }
  // A missing cap is no error by itself, as the region may have no holed caps. It becomes one only
  // when a borderline edge gives reason to try again.
  if (_SourceIndex < 0 || _TargetIndex < 0)
    return retry ? VYR_FAIL("a borderline hole edge may make a cap at a larger angle") : S_OK;
  VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
  VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
  if (source && target && source->CommonEdge(*target))
  {
    retry = true;
    return VYR_FAIL("the holed caps touch");
  }
  return S_OK;
}

// Grows a side from the holed face and appends it before judging it, so a refused side stays in
// the list until the caller restarts.
HRESULT VyrQelTopSweepRegion3D::BuildSideFromFaceWithHole(VyrQelTopFace* face, double flatAngle,
                                                          double /*concavityLimit*/, bool noStop,
                                                          VyrQelListOfTopologicalObject& passFaces,
                                                          VyrQelHashPTab& passTable, bool& fatal,
                                                          bool& /*retry*/)
{
  if (!face)
    return E_INVALIDARG;
  auto side = std::make_unique<VyrQelTopSideSweep3D>(flatAngle, _ConcavityLimit, _Volume);
  side->SetStopAtSharpEdge(noStop ? 0 : 1);
  VYR_TRY(side->SetFaceAndExtend(face, &passFaces, _EdgeAngles));
  // The plain pointer is taken before the move, which leaves the unique pointer empty.
  VyrQelTopSideSweep3D* built = side.get();
  const int index = GetNumSides();
  _Sides.push_back(std::move(side));

  // An outer loop and two holes make three. A side of two loops could be a cap with one hole or
  // the wall of a tube, so it stays undecided here.
  if (built->GetNumLoops() >= kCapLoops)
  {
    if (_SourceIndex < 0)
      _SourceIndex = index;
    else if (_TargetIndex < 0)
      _TargetIndex = index;
    else
    {
      // A sweep has room for two caps only, and this flag stops the tries at larger angles.
      fatal = true;
      return VYR_FAIL("a third holed cap");
    }
  }
  else if (built->GetNumLoops() == 1 && _SourceIndex >= 0 && _TargetIndex >= 0)
  {
    VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
    VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
    if (!source || !target || !built->CommonEdge(*source) || !built->CommonEdge(*target))
    {
      fatal = true;
      return VYR_FAIL("a lateral does not touch both holed caps");
    }
  }
  return AddToPass(*built, passFaces, passTable);
}

// Keeps the two records in step: the table answers whether a face is taken, the list is what the
// next side receives when it grows. A failed insert can leave part of the side recorded.
HRESULT VyrQelTopSweepRegion3D::AddToPass(VyrQelTopSideSweep3D& side,
                                          VyrQelListOfTopologicalObject& passFaces, VyrQelHashPTab& passTable)
{
  VyrQelListOfTopologicalObject* faces = side.GetFaceList();
  if (!faces)
    return S_OK;
  for (VyrQelTopologicalObject* face : *faces)
  {
    if (passTable.Insert(face) < 0)
      return VYR_FAIL("the faces of a pass cannot be recorded");
    passFaces.Append(face);
  }
  return S_OK;
}

// The counterpart of BuildSideFromFaceWithHole for the faces left after the hole pass. It has no
// fatal flag because no further angle follows, and it tests laterals of two loops as well as those
// of one. A lateral built while a cap is still unknown is not tested again here.
HRESULT VyrQelTopSweepRegion3D::BuildSideAndClassify(VyrQelTopFace* face, double flatAngle,
                                                     double /*concavityLimit*/, bool noStop,
                                                     VyrQelListOfTopologicalObject& passFaces,
                                                     VyrQelHashPTab& passTable)
{
  if (!face)
    return E_INVALIDARG;
  auto side = std::make_unique<VyrQelTopSideSweep3D>(flatAngle, _ConcavityLimit, _Volume);
  side->SetStopAtSharpEdge(noStop ? 0 : 1);
  VYR_TRY(side->SetFaceAndExtend(face, &passFaces, _EdgeAngles));
  VyrQelTopSideSweep3D* built = side.get();
  const int index = GetNumSides();
  _Sides.push_back(std::move(side));

  const int loops = built->GetNumLoops();
  if (loops > 2)
  {
    if (_SourceIndex < 0)
      _SourceIndex = index;
    else if (_TargetIndex < 0)
      _TargetIndex = index;
    else
      return VYR_FAIL("a third cap with holes");
  }
  // A closed side without a boundary loop touches nothing and needs no test.
  else if (loops > 0 && _SourceIndex >= 0 && _TargetIndex >= 0 && !AcceptableLateralSide(built))
  {
    return VYR_FAIL("a lateral does not touch both caps");
  }
  return AddToPass(*built, passFaces, passTable);
}

// A lateral must share an edge with both caps. Two loops are allowed so that the wall of a through
// hole, with one loop on each cap, is accepted.
bool VyrQelTopSweepRegion3D::AcceptableLateralSide(VyrQelTopSideSweep3D* side)
{
  if (!side || _SourceIndex < 0 || _TargetIndex < 0 || side->GetNumLoops() > 2)
    return false;
  VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
  VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
  return source && target && side->CommonEdge(*source) && side->CommonEdge(*target);
}
