// Thin solids swept across their thickness: the narrow faces form closed lateral shells of
// four-sided strips of even thickness, everything else merges into two parts, the new source and
// target, and the rules by side count choose between them.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSweepRegion3D.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <numbers>
#include <utility>

namespace
{
// The largest thickness of a wall over its smallest.
constexpr double kThicknessRatio = 3.0;
// A hole wall thicker than this share of the longest loop around it is no hole through a plate.
constexpr double kHoleThicknessShare = 0.03;
// Two loop lengths within this factor are equal: the side is the wall of a hole.
constexpr double kEqualLoops = 1.02;
// The new source and target may differ in area by this factor.
constexpr double kPartAreaRatio = 1.33;

// The test is the same in either order: 100 and 101.5 are equal because 101.5 is within 102, while
// 100 and 103 are not.
bool EqualLoops(double first, double second)
{
  return first <= kEqualLoops * second && second <= kEqualLoops * first;
}
}  // namespace

// Thickness limits are gathered first, then each side is classed as lateral shell or as part of
// the source or target, and only then is the side list replaced. The generic indices refer to the
// sides as they stand on entry; sides built on the way are appended, so those indices stay valid
// until the replacement.
HRESULT VyrQelTopSweepRegion3D::ApplyThinVolumeSTAR(bool& thin, int genericSource, int genericTarget)
{
  _SourceIndex = -1;
  _TargetIndex = -1;
  double longest = -1.0;
  VYR_TRY(MapFacePtrsToSides());
  VyrQelListOfTopologicalObject faces;
  // This list holds the faces that already belong to a side. BuildSide bars them from new sides
  // and adds to the list as it goes.
  for (const std::unique_ptr<VyrQelTopSideSweep3D>& side : _Sides)
    if (side && side->GetFaceList())
      faces.Append(*side->GetFaceList());

  // Both values are starting marks for a running minimum and maximum. A max still below zero tells
  // InitializeSideClassifications that no hole wall has been measured.
  double min = DBL_MAX;
  double max = -1.0;
  if (!IsThinSolidFromHoles(faces, min, max, kHoleThicknessShare, kThicknessRatio, longest))
    return VYR_FAIL("the solid is not thin against its holes");
  if (!thin)
    VYR_TRY(
        BuildRemainingSidesVerifyThickness(faces, min, max, kHoleThicknessShare, kThicknessRatio, longest));

  // Sides may have been added above, so the classes are sized only now, one per side. A failure of
  // the next call is ignored: the sides it did not reach stay LateralCandidate, and the shell
  // search deals with them.
  std::vector<SideClassification> classes(_Sides.size(), LateralCandidate);
  (void)InitializeSideClassifications(classes.data(), kThicknessRatio, min, max);
  VYR_TRY(
      IdentifyClosedLateralShells(classes.data(), genericSource, genericTarget, kThicknessRatio, min, max));
  int first = -1;
  int second = -1;
  VYR_TRY(MergeConnectedSourceTargetSides(classes.data(), first, second));
  // The two parts were appended behind the classified sides. Moving them out and cutting the list
  // back to the size of `classes` makes each class match its side again.
  std::unique_ptr<VyrQelTopSideSweep3D> parts[2] = {std::move(_Sides[static_cast<std::size_t>(first)]),
                                                    std::move(_Sides[static_cast<std::size_t>(second)])};
  _Sides.resize(classes.size());

  const double firstShare = GetFractionOfMeshedFaces(parts[0].get());
  const double secondShare = GetFractionOfMeshedFaces(parts[1].get());
  if (_MeshedFacesDecisive)
  {
    // The old sides are still in place here, so the generic index can be looked up; an index out
    // of range counts as a share of 0. With a generic share of 0.4, parts of 0.2 and 0.6 are
    // accepted, and the second is put first.
    const double genericShare = genericSource >= 0 && genericSource < GetNumSides()
                                    ? GetFractionOfMeshedFaces(GetSide(genericSource))
                                    : 0.0;
    if (!(firstShare > genericShare || secondShare > genericShare))
      return VYR_FAIL("the thin parts are less meshed than the generic source");
    if (secondShare > firstShare)
      std::swap(parts[0], parts[1]);
  }

  VYR_TRY(ReplaceSidesByShellsAndParts(classes, parts));

  VyrQelTopSideSweep3D* source = _SourceIndex >= 0 ? GetSide(_SourceIndex) : nullptr;
  VyrQelTopSideSweep3D* target = _TargetIndex >= 0 ? GetSide(_TargetIndex) : nullptr;
  if (source && target)
  {
    const double sourceArea = source->GetArea();
    const double targetArea = target->GetArea();
    // Areas of 100 and 130 are close enough, while 100 and 140 are not, since the larger may reach
    // 133.
    if (sourceArea > kPartAreaRatio * targetArea || targetArea > kPartAreaRatio * sourceArea)
      return VYR_FAIL("the thin source and target differ in area");
    if (firstShare > 0.0 || secondShare > 0.0)
    {
      // The more meshed part ends as the source, whichever of the two the rules made the source:
      // the shares compared are those of the chosen source and target, not of the parts' order.
      if (GetFractionOfMeshedFaces(target) > GetFractionOfMeshedFaces(source))
        std::swap(_SourceIndex, _TargetIndex);
    }
    else
    {
      // With no meshed face in either part, face and edge counts decide the order.
      FlipSourceTargetIfBetter();
    }
  }
  return S_OK;
}

// The replacement can be undone: `old` keeps every side that is not a shell, and the shells are
// only lent to the new list until a rule has found a pair. `classes` needs one entry for each old
// side.
HRESULT
VyrQelTopSweepRegion3D::ReplaceSidesByShellsAndParts(const std::vector<SideClassification>& classes,
                                                     std::unique_ptr<VyrQelTopSideSweep3D> (&parts)[2])
{
  // The new list: the lateral shells as they stand, then the two parts.
  std::vector<std::unique_ptr<VyrQelTopSideSweep3D>> old = std::move(_Sides);
  _Sides.clear();
  for (std::size_t i = 0; i < old.size(); ++i)
    if (classes[i] == LateralShell)
      _Sides.push_back(std::move(old[i]));
  _Sides.push_back(std::move(parts[0]));
  _Sides.push_back(std::move(parts[1]));
  // Both tables were sized for the old number of sides and would be read with the wrong row
  // length.
  _Adjacency.reset();
  _Degrees.reset();
  HRESULT result = MapFacePtrsToSides();
  if (SUCCEEDED(result))
    result = IdentifySourceTargetSidesFromConnTable();
  if (SUCCEEDED(result))
    return S_OK;  // the old sides that are neither shells nor parts go with `old`

  // Give the shells back to their places and drop the parts.
  std::size_t next = 0;
  // Shells were moved out in ascending order, so counting up returns each one to its slot: shells
  // from 1, 3 and 4 stand at 0, 1 and 2, with the parts at 3 and 4. This holds as long as the
  // rules do not reorder _Sides.
  for (std::size_t i = 0; i < old.size(); ++i)
    if (classes[i] == LateralShell)
      old[i] = std::move(_Sides[next++]);
  // The assignment destroys the two parts that are still in the new list, and the tables are
  // dropped once more because they describe that list.
  _Sides = std::move(old);
  _Adjacency.reset();
  _Degrees.reset();
  _SourceIndex = -1;
  _TargetIndex = -1;
  (void)MapFacePtrsToSides();
  return VYR_FAIL("no rule chose between the thin parts");
}

// Two passes are needed because a wall is judged against the longest loop, which must first be
// collected from all sides. min, max and longestLoop carry on from the caller's values and are
// handed back widened.
bool VyrQelTopSweepRegion3D::IsThinSolidFromHoles(VyrQelListOfTopologicalObject& faces, double& min,
                                                  double& max, double holeLimit, double ratio,
                                                  double& longestLoop)
{
  // The longest loop of the plate: a cap's longest loop, or the longer of two unequal loops.
  for (int i = 0; i < GetNumSides(); ++i)
  {
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    if (!side)
      continue;
    if (side->GetNumLoops() > 2)
    {
      longestLoop = std::max(longestLoop, side->GetLongestExteriorLoop());
    }
    else if (side->GetNumLoops() == 2)
    {
      double first = 0.0;
      double second = 0.0;
      if (FAILED(side->GetTwoLoopsLength(first, second)))
        continue;
      // Loops of 100 and 60 offer 100 as the length of the plate. Loops of 61 and 60 are within
      // the factor 1.02, so they belong to a hole wall and offer nothing.
      if (first > longestLoop && first > kEqualLoops * second)
        longestLoop = first;
      else if (second > longestLoop && second > kEqualLoops * first)
        longestLoop = second;
    }
  }
  // Every hole wall must be thin against the plate.
  for (int i = 0; i < GetNumSides(); ++i)
  {
    // Judging a wall can append neighbouring sides to _Sides, and the loop then reaches these as
    // well. The pointer outlasts such growth because the list owns each side through a unique_ptr.
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    if (!side || side->GetNumLoops() != 2)
      continue;
    double first = 0.0;
    double second = 0.0;
    if (FAILED(side->GetTwoLoopsLength(first, second)))
      return false;
    if (EqualLoops(first, second) && IsUnAcceptableHole(side, faces, min, max, holeLimit, ratio, longestLoop))
      return false;
  }
  return true;
}

// True means rejection, and a measurement that fails counts as one. min, max and longestLoop are
// updated in place, so a wall is judged together with all walls measured before it.
bool VyrQelTopSweepRegion3D::IsUnAcceptableHole(VyrQelTopSideSweep3D* side,
                                                VyrQelListOfTopologicalObject& faces, double& min,
                                                double& max, double holeLimit, double ratio,
                                                double& longestLoop)
{
  if (!side)
    return true;
  double tmin = 0.0;
  double tmax = 0.0;
  if (FAILED(side->GetThinSideThickness(tmin, tmax, ratio, DBL_MAX)))
    return true;
  min = std::min(min, tmin);
  max = std::max(max, tmax);
  // With a ratio of 3, a wall of 1 to 2 followed by one of 2 to 3.5 fails: together they run from
  // 1 to 3.5, above the limit of 3.
  if (max > ratio * min)
    return true;
  // Until a loop is known the comparison is put off, and the neighbours below supply the first
  // one. A longest loop of 200 allows walls up to 0.03 * 200 = 6.
  if (longestLoop > 0.0 && max > holeLimit * longestLoop)
    return true;
  std::vector<VyrQelTopSideSweep3D*> neighbours;
  if (FAILED(GetNeigboringSides(side, neighbours, faces)))
    return true;
  for (VyrQelTopSideSweep3D* neighbour : neighbours)
  {
    const double loop = neighbour->GetLongestExteriorLoop();
    if (loop > longestLoop)
    {
      longestLoop = loop;
      // This test matters when no loop was known before; otherwise max already passed against a
      // shorter loop and fits the longer one too.
      if (max > holeLimit * loop)
        return true;
    }
  }
  return false;
}

HRESULT VyrQelTopSweepRegion3D::BuildRemainingSidesVerifyThickness(VyrQelListOfTopologicalObject& faces,
                                                                   double& min, double& max, double holeLimit,
                                                                   double ratio, double& longestLoop)
{
  std::vector<VyrQelTopFace*> region;
  VYR_TRY(GetRegionFaces(/*activeOnly=*/false, region));
  for (VyrQelTopFace* face : region)
  {
    // BuildSide enters each face it gathers in the map, so the active faces of a side grown
    // earlier in this loop are passed over when their turn comes.
    int index = -1;
    if (face->IsActive() && _FaceToSide.Lookup(face, index) >= 0)
      continue;
    if (FAILED(BuildSideVerifyThickness(face, faces, min, max, holeLimit, ratio, longestLoop)))
      return VYR_FAIL("a remaining side of the thin solid is not thin");
  }
  return S_OK;
}

// Only a two-loop side with equal loops and no non-manifold vertex is tested as a hole wall. A
// side with three or more loops just offers its longest loop, and one with a single loop passes
// untested.
HRESULT VyrQelTopSweepRegion3D::BuildSideVerifyThickness(VyrQelTopFace* face,
                                                         VyrQelListOfTopologicalObject& faces, double& min,
                                                         double& max, double holeLimit, double ratio,
                                                         double& longestLoop)
{
  if (!face)
    return VYR_FAIL("no face to build a side from");
  VYR_TRY(BuildSide(face, faces));
  // A successful BuildSide leaves the new side last in the list.
  VyrQelTopSideSweep3D* side = _Sides.back().get();
  if (side->GetNumLoops() >= 3)
  {
    longestLoop = std::max(longestLoop, side->GetLongestExteriorLoop());
  }
  else if (side->GetNumLoops() == 2 && !side->HasNonManifoldVertex())
  {
    double first = 0.0;
    double second = 0.0;
    if (SUCCEEDED(side->GetTwoLoopsLength(first, second)) && EqualLoops(first, second) &&
        IsUnAcceptableHole(side, faces, min, max, holeLimit, ratio, longestLoop))
      return VYR_FAIL("a hole wall too thick for a thin plate");
  }
  return S_OK;
}

// The new side grows from `face` without entering any face in `faces`, then adds its own faces
// there, so no later side can take them.
HRESULT VyrQelTopSweepRegion3D::BuildSide(VyrQelTopFace* face, VyrQelListOfTopologicalObject& faces)
{
  auto side = std::make_unique<VyrQelTopSideSweep3D>(_MinFlatAngle, _ConcavityLimit, _Volume);
  VYR_TRY(side->SetFaceAndExtend(face, &faces, _EdgeAngles));
  // The index is read before the push and is therefore the place the side will have; the map
  // entries below depend on it.
  const int index = GetNumSides();
  if (VyrQelListOfTopologicalObject* grown = side->GetFaceList())
    for (VyrQelTopologicalObject* object : *grown)
    {
      faces.Append(object);
      _FaceToSide.Add(object, index);
    }
  _Sides.push_back(std::move(side));
  return S_OK;
}

// Collects each side across the exterior edges once, without the side itself, and builds those
// that do not exist yet. `faces` therefore grows along with _Sides, and callers must expect new
// sides after this call.
HRESULT VyrQelTopSweepRegion3D::GetNeigboringSides(VyrQelTopSideSweep3D* side,
                                                   std::vector<VyrQelTopSideSweep3D*>& sides,
                                                   VyrQelListOfTopologicalObject& faces)
{
  VyrQelListOfTopologicalObject* edges = side ? side->GetExteriorEdges() : nullptr;
  if (!edges)
    return S_OK;
  const auto output = [&sides](VyrQelTopSideSweep3D* found) {
    if (std::find(sides.begin(), sides.end(), found) == sides.end())
      sides.push_back(found);
  };
  // The side that holds a face, or null when none does.
  const auto sideOf = [this](VyrQelTopFace* face) -> VyrQelTopSideSweep3D* {
    int index = -1;
    if (_FaceToSide.Lookup(face, index) < 0 || index < 0 || index >= GetNumSides())
      return nullptr;
    return _Sides[static_cast<std::size_t>(index)].get();
  };
  const auto seen = [&](VyrQelTopSideSweep3D* found) {
    return found == side || std::find(sides.begin(), sides.end(), found) != sides.end();
  };
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*edges))
  {
    VyrQelTopEdgeUse* firstUse = nullptr;
    VyrQelTopEdgeUse* secondUse = nullptr;
    if (!GetRegionEdgeUses(object, firstUse, secondUse))
      continue;
    VyrQelTopFace* first = firstUse->GetFace();
    VyrQelTopFace* second = secondUse->GetFace();
    // An edge used twice by one face has no neighbour across it.
    if (first == second)
      continue;
    VyrQelTopSideSweep3D* firstSide = sideOf(first);
    // Of the two faces at an exterior edge one belongs to the given side, so a face that no side
    // holds must be the neighbour. The second face need not be looked at then.
    if (!firstSide)
    {
      VYR_TRY(BuildSide(first, faces));
      output(_Sides.back().get());
      continue;
    }
    if (!seen(firstSide))
    {
      output(firstSide);
      continue;
    }
    // Reaching this point means that the first face lies in the given side or in one already
    // listed, so the second face may lead to something new.
    VyrQelTopSideSweep3D* secondSide = sideOf(second);
    if (!secondSide)
    {
      VYR_TRY(BuildSide(second, faces));
      output(_Sides.back().get());
    }
    else if (!seen(secondSide))
    {
      output(secondSide);
    }
  }
  return S_OK;
}

// Two-loop sides are settled at once by thickness and convexity when a band is known. Single-loop
// strips stay LateralCandidate, because only the walk around the plate can tell whether they
// close; everything else becomes SourceTargetPart.
HRESULT VyrQelTopSweepRegion3D::InitializeSideClassifications(SideClassification* classes, double ratio,
                                                              double& min, double& max)
{
  if (!classes)
    return VYR_FAIL("no side classification");
  // The thickest band wall that still wraps around the plate.
  double band = -1.0;
  // Without a measured hole wall the band comes from the thinnest two-loop side: a smallest
  // thickness of 2 and a ratio of 3 give 6. If there is no such side, the band stays negative.
  if (max < 0.0)
  {
    double smallest = DBL_MAX;
    for (const std::unique_ptr<VyrQelTopSideSweep3D>& side : _Sides)
    {
      if (!side || side->GetNumLoops() != 2)
        continue;
      double tmin = 0.0;
      double tmax = 0.0;
      VYR_TRY(side->GetThinSideThickness(tmin, tmax, ratio, DBL_MAX));
      smallest = std::min(smallest, tmin);
    }
    if (smallest < DBL_MAX)
      band = smallest * ratio;
  }
  else
  {
    band = min * ratio;
  }

  for (int i = 0; i < GetNumSides(); ++i)
  {
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    if (!side)
      continue;
    const int loops = side->GetNumLoops();
    // A lateral strip needs four 1D sides, which fewer than four edges cannot supply.
    if (loops >= 3 || side->NumExteriorEdges() < 4 || side->HasNonManifoldVertex())
    {
      classes[i] = SourceTargetPart;
      continue;
    }
    double tmin = 0.0;
    double tmax = 0.0;
    if (loops == 2)
    {
      if (!side->Is1DSideConvex(_EdgeAngles, 0) || !side->Is1DSideConvex(_EdgeAngles, 1))
      {
        classes[i] = SourceTargetPart;
        continue;
      }
      if (band <= 0.0)
        continue;
      VYR_TRY(side->GetThinSideThickness(tmin, tmax, ratio, DBL_MAX));
      // The class is final either way, so the shell walk will neither start from a two-loop side
      // classed here nor pass through it.
      classes[i] = tmax <= band ? LateralShell : SourceTargetPart;
      continue;
    }
    bool strip = false;
    // WalkLateralShell starts out through 1D side 0, so 1D sides 1 and 3 are the borders that must
    // be convex. If that fails or the strip is uneven, the other pair is tried and the side
    // flipped, which makes 0 and 2 take over that role.
    if (SUCCEEDED(side->GetThinSideThickness(tmin, tmax, ratio, DBL_MAX)))
    {
      if (side->Is1DSideConvex(_EdgeAngles, 1) && side->Is1DSideConvex(_EdgeAngles, 3) &&
          tmax <= ratio * tmin)
        strip = true;
      else if (side->Is1DSideConvex(_EdgeAngles, 0) && side->Is1DSideConvex(_EdgeAngles, 2) &&
               SUCCEEDED(side->Flip1DSides()) && side->GetMaxThickness() <= ratio * side->GetMinThickness())
        strip = true;
    }
    if (!strip)
      classes[i] = SourceTargetPart;
  }
  return S_OK;
}

// Follows neighbouring strips from `start` and collects their indices in `chain`, with the extreme
// thicknesses in wmin and wmax. The outputs are reset for each of the two attempts, and they are
// meaningful only on success.
HRESULT VyrQelTopSweepRegion3D::WalkLateralShell(const SideClassification* classes, int start, double ratio,
                                                 std::vector<int>& chain, double& wmin, double& wmax)
{
  VyrQelTopSideSweep3D* first = GetSide(start);
  if (!first)
    return VYR_FAIL("no side to walk a lateral shell from");
  const int n = GetNumSides();
  const auto walk = [&]() {
    chain.clear();
    wmin = first->GetMinThickness();
    wmax = first->GetMaxThickness();
    VyrQelTopSideSweep3D* current = first;
    int index = start;
    int side1D = 0;
    // Each side enters the chain once, so the walk ends within n steps.
    for (;;)
    {
      wmin = std::min(wmin, current->GetMinThickness());
      // Checking at every step ends the walk at the first strip that makes the shell uneven: 1 to
      // 2 followed by 1.5 to 3.2 exceeds the limit of 3.
      wmax = std::max(wmax, current->GetMaxThickness());
      if (wmax > ratio * wmin)
        return false;
      if (static_cast<int>(chain.size()) == n - 1)
        return true;
      // The start is left out of the search because a return to it is the closure tested below.
      // Running into a later member, as in 4, 5, 6, 5, forms a loop that misses the start and is
      // rejected.
      if (std::find(chain.begin() + (chain.empty() ? 0 : 1), chain.end(), index) != chain.end())
        return false;
      chain.push_back(index);
      int nextIndex = -1;
      int entered = -1;
      // Sides already placed in a shell or in a part also stop the walk, so two shells cannot
      // share a strip.
      VyrQelTopSideSweep3D* next = GetNextLateralSide(current, index, side1D, nextIndex, entered);
      if (!next || classes[nextIndex] != LateralCandidate)
        return false;
      // The walk leaves each strip by the 1D side opposite the one it came in through, which keeps
      // it going around the plate in one direction.
      side1D = VyrQelTopSideSweep3D::GetOppSideIndex(entered);
      if (next == first)
        return true;
      current = next;
      index = nextIndex;
    }
  };
  if (walk())
    return S_OK;
  // Leave through the other pair of 1D sides.
  if (!first->Is1DSideConvex(_EdgeAngles, 0) || !first->Is1DSideConvex(_EdgeAngles, 2))
    return VYR_FAIL("the lateral shell does not close");
  // Flipping exchanges the two pairs, which is why 1D sides 0 and 2 had to be convex first: they
  // become the borders of the strip.
  VYR_TRY(first->Flip1DSides());
  return walk() ? S_OK : VYR_FAIL("the lateral shell does not close");
}

// Without a generic pair every remaining candidate is tried as a start; with one, a single shell
// is walked from the generic source and has to contain the target.
HRESULT VyrQelTopSweepRegion3D::IdentifyClosedLateralShells(SideClassification* classes, int& source,
                                                            int& target, double ratio, double& min,
                                                            double& max)
{
  if (!classes)
    return VYR_FAIL("no side classification");
  std::vector<int> chain;
  double wmin = 0.0;
  double wmax = 0.0;
  if (source < 0 || target < 0)
  {
    for (int i = 0; i < GetNumSides(); ++i)
    {
      if (classes[i] != LateralCandidate)
        continue;
      // A failed walk condemns only its start. The other strips it crossed remain candidates and
      // get their own turn as a start.
      if (FAILED(WalkLateralShell(classes, i, ratio, chain, wmin, wmax)))
      {
        classes[i] = SourceTargetPart;
        continue;
      }
      // All shells must fit one common range. A first shell of 1 to 2 and a second of 2 to 3.5
      // span 1 to 3.5, too much for a ratio of 3, so the second start becomes a part.
      min = std::min(min, wmin);
      max = std::max(max, wmax);
      if (max <= ratio * min)
        for (const int k : chain)
          classes[k] = LateralShell;
      else
        classes[i] = SourceTargetPart;
    }
    return S_OK;
  }

  if (source >= GetNumSides() || target >= GetNumSides() || !GetSide(source) ||
      classes[source] == SourceTargetPart || classes[target] == SourceTargetPart)
    return VYR_FAIL("the generic pair cannot start a lateral shell");
  // A two-loop source closes around the plate by itself, so no walk is needed and every side
  // outside the pair goes to the parts.
  if (GetSide(source)->GetNumLoops() == 2)
  {
    for (int i = 0; i < GetNumSides(); ++i)
      if (i != source && i != target)
        classes[i] = SourceTargetPart;
    return S_OK;
  }
  VYR_TRY(WalkLateralShell(classes, source, ratio, chain, wmin, wmax));
  if (wmax > ratio * wmin)
    return VYR_FAIL("the lateral shell is not of even thickness");
  for (const int k : chain)
    classes[k] = LateralShell;
  if (classes[target] != LateralShell)
    return VYR_FAIL("the generic target is not in the lateral shell");
  // Strips outside the shell must not stay candidates, since MergeConnectedSourceTargetSides fails
  // on any that are left.
  for (int i = 0; i < GetNumSides(); ++i)
    if (classes[i] == LateralCandidate)
      classes[i] = SourceTargetPart;
  return S_OK;
}

// The whole 1D side must border one single 1D side of one neighbour. Null is returned, with both
// output indices at -1, when its edges lead to different sides or to different 1D sides of the
// same one.
VyrQelTopSideSweep3D* VyrQelTopSweepRegion3D::GetNextLateralSide(VyrQelTopSideSweep3D* side, int index,
                                                                 int side1D, int& nextIndex, int& nextSide1D)
{
  nextIndex = -1;
  nextSide1D = -1;
  VyrQelTopWire* wire = side ? side->Get1DSide(side1D) : nullptr;
  if (!wire || wire->GetNbEdge() == 0)
    return nullptr;
  VyrQelTopSideSweep3D* other = nullptr;
  int otherIndex = -1;
  int number = -1;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    int found = -1;
    VyrQelTopSideSweep3D* across = GetOtherSide(index, edge, found);
    if (!across || (other && across != other))
      return nullptr;
    const int holding = across->Get1DSideIndex(edge);
    if (holding < 0 || (other && holding != number))
      return nullptr;
    // The first edge fixes the neighbour and the 1D side entered, so the corners are checked once;
    // later edges only have to agree with it.
    if (!other)
    {
      // The other side's 1D sides beside the one entered must turn at convex corners.
      int before = -1;
      int after = -1;
      VyrQelTopSideSweep3D::GetNgbrSidesIndex(holding, before, after);
      if (!across->Get1DSide(before) || !across->Get1DSide(after) ||
          !across->Is1DSideConvex(_EdgeAngles, before) || !across->Is1DSideConvex(_EdgeAngles, after))
        return nullptr;
      other = across;
      otherIndex = found;
      number = holding;
    }
  }
  nextIndex = otherIndex;
  nextSide1D = number;
  return other;
}

// The edge must belong to side `index`: the side of the first use is returned when it differs from
// `index`, otherwise that of the second. An edge with both faces in the same side therefore
// returns that side itself.
VyrQelTopSideSweep3D* VyrQelTopSweepRegion3D::GetOtherSide(int index, VyrQelTopEdge* edge,
                                                           int& otherIndex) const
{
  otherIndex = -1;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (!edge || !GetRegionEdgeUses(edge, first, second) || !first->GetFace() || !second->GetFace())
    return nullptr;
  int found = -1;
  if (_FaceToSide.Lookup(first->GetFace(), found) < 0)
    return nullptr;
  if (found == index && _FaceToSide.Lookup(second->GetFace(), found) < 0)
    return nullptr;
  if (found < 0 || found >= GetNumSides())
    return nullptr;
  otherIndex = found;
  return _Sides[static_cast<std::size_t>(found)].get();
}

// The faces of the SourceTargetPart sides are regrouped into two connected parts, appended to
// _Sides at the returned indices. `classes` does not cover them, so the caller has to take them
// out before matching classes to sides again.
HRESULT VyrQelTopSweepRegion3D::MergeConnectedSourceTargetSides(SideClassification* classes, int& first,
                                                                int& second)
{
  first = second = -1;
  if (!classes || !_Manager)
    return VYR_FAIL("no classification or manager to merge the thin parts");
  // A marked face belongs to a shell or to a part already grown. The reservation is held until the
  // method returns, which covers both calls of `grow`.
  const VyrQelTopKeyReservation marks(_Manager, VyrQelTopologicalDimension::Face);
  const int n = GetNumSides();
  int partSides = 0;
  int faceCount = 0;
  for (int i = 0; i < n; ++i)
  {
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    if (classes[i] == LateralCandidate)
      return VYR_FAIL("a side of the thin solid is left unplaced");
    if (!side)
      continue;
    if (classes[i] == SourceTargetPart)
    {
      ++partSides;
      faceCount += side->GetNumberFaces();
    }
    else if (VyrQelListOfTopologicalObject* faces = side->GetFaceList())
    {
      // The shells must be marked before any part grows, because these marks are what separates
      // one cap from the other.
      for (VyrQelTopologicalObject* face : *faces)
        face->SetCurrentKey();
    }
  }
  if (partSides < 2)
    return VYR_FAIL("fewer than two parts for the thin source and target");

  // Every edge is flat for a part: it takes every connected face without a mark.
  const auto grow = [this, classes, n](std::unique_ptr<VyrQelTopSideSweep3D>& part) {
    // The seed is the first part side whose first face carries no mark. The second call thus skips
    // what the first part took and starts on the other side of the shells.
    for (int i = 0; i < n; ++i)
    {
      VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
      VyrQelListOfTopologicalObject* faces = side ? side->GetFaceList() : nullptr;
      if (classes[i] != SourceTargetPart || !faces || faces->Size() == 0 || faces->GetAt(0)->HasCurrentKey())
        continue;
      // A flat angle of 0 and a concavity limit of a full turn let the part spread over sharp and
      // concave edges alike.
      part = std::make_unique<VyrQelTopSideSweep3D>(0.0, 2.0 * std::numbers::pi, _Volume);
      if (FAILED(part->SetFaceAndExtend(static_cast<VyrQelTopFace*>(faces->GetAt(0)), _EdgeAngles)))
        return false;
      if (VyrQelListOfTopologicalObject* grown = part->GetFaceList())
        for (VyrQelTopologicalObject* face : *grown)
          face->SetCurrentKey();
      return true;
    }
    return false;
  };
  std::unique_ptr<VyrQelTopSideSweep3D> parts[2];
  // Matching counts show that the parts cover the remaining sides: parts of 7 and 5 faces account
  // for 12, while a total of 13 means that a further piece lies apart from both.
  if (!grow(parts[0]) || !grow(parts[1]) ||
      parts[0]->GetNumberFaces() + parts[1]->GetNumberFaces() != faceCount)
    return VYR_FAIL("the rest of the thin solid is not two connected parts");
  if (parts[0]->GetNumberFaces() > 1 && parts[1]->GetNumberFaces() == 1)
    std::swap(parts[0], parts[1]);
  else if (parts[0]->GetNumberEdges() < parts[1]->GetNumberEdges())
    std::swap(parts[0], parts[1]);
  // Each index is read before its push and so names the slot that the part is about to fill.
  first = GetNumSides();
  _Sides.push_back(std::move(parts[0]));
  second = GetNumSides();
  _Sides.push_back(std::move(parts[1]));
  return S_OK;
}
