// The choice of the source and target sides of a sweep region: the rule for the side count, the
// repairs of the side partition when no rule fits, the concavity check and the final ordering of
// the pair.
#include "VyrQelTopSweepRegion3D.h"

#include "VyrMathConstants.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopSideSweep3D.h"

#include <new>
#include <utility>

namespace
{
// Small sides merge across edges at least this flat.
constexpr double kMergeFlatAngle = 110.0 / VyrRadianToDegree;
}  // namespace

// The rule for the side count runs first; only when that rule fails are the sides merged and,
// failing that, split. A pair that the first rule finds but VerifySourceTargtGeometry rejects ends
// the search without a repair.
HRESULT VyrQelTopSweepRegion3D::IdentifySourceTargetSides()
{
  if (_SourceIndex >= 0 && _TargetIndex >= 0) {
    VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
    VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
    if (!source || !target || source->GetNumLoops() != target->GetNumLoops())
      return VYR_FAIL("the source and target sides are missing or have different loop counts");
  }
  if (_Sides.empty())
    return VYR_FAIL("the region has no sides");
  const int n = static_cast<int>(_Sides.size());

  HRESULT result = MapFacePtrsToSides();
  if (FAILED(result))
    return result;
  result = BuildSideConnectivityTable();
  if (FAILED(result))
    return result;

  result = GetSourceTargetSidesFromTopology();
  if (SUCCEEDED(result)) {
    result = VerifySourceTargtGeometry();
  } else {
    bool repaired = false;
    // A four-side rule may leave a rejected pair behind; a source of several loops then rules
    // out the merge.
    const bool keepPair = n == 4 && _SourceIndex >= 0 && GetSide(_SourceIndex) &&
                          GetSide(_SourceIndex)->GetNumLoops() != 1;
    // Three sides or fewer are not merged; control goes straight to the split.
    if (n > 3 && !keepPair) {
      HRESULT step = AdjustSidesRelaxMinFlatAngle(kMergeFlatAngle);
      if (SUCCEEDED(step))
        step = ResetSideConnectivityTable();
      // A merge changes the number of sides, and with it the row length of the adjacency table, so
      // the table is reset and rebuilt before the rules run again.
      if (SUCCEEDED(step))
        step = BuildSideConnectivityTable();
      if (SUCCEEDED(step))
        step = GetSourceTargetSidesFromTopology();
      if (SUCCEEDED(step))
        step = VerifySourceTargtGeometry();
      if (SUCCEEDED(step)) {
        repaired = true;
        result = S_OK;
      } else {
        result = step;
      }
    }
    if (!repaired) {
      bool changed = false;
      const HRESULT split = BreakSidesIncreaseFlatCnvxTol(changed);
      // When the split succeeds but changes nothing, the result stays the failure of the last rule
      // or merge tried.
      if (SUCCEEDED(split) && changed)
        result = IdentifySourceTargetSidesFromConnTable();
      else if (FAILED(split))
        result = split;
    }
  }

  if (FAILED(result) || _SourceIndex < 0 || _TargetIndex < 0)
    return result;
  // Face and edge counts order the pair only when both sides have equal shares of meshed faces.
  if (!SelectSourceTargetFromMeshedFaces())
    FlipSourceTargetIfBetter();
  return result;
}

HRESULT VyrQelTopSweepRegion3D::GetSourceTargetSidesFromTopology()
{
  switch (_Sides.size()) {
  case 3:
    return IdentifySourceTarget3Sides();
  case 4:
    return IdentifySourceTarget4Sides();
  case 5:
    return IdentifySourceTarget5Sides();
  case 6:
    return IdentifySourceTarget6Sides();
  default:
    return IdentifySourceTargetNSides();
  }
}

// The face-to-side map is not renewed here; whoever changes the sides runs MapFacePtrsToSides
// before this call.
HRESULT VyrQelTopSweepRegion3D::IdentifySourceTargetSidesFromConnTable()
{
  HRESULT result = BuildSideConnectivityTable();
  if (FAILED(result))
    return result;
  result = GetSourceTargetSidesFromTopology();
  if (FAILED(result))
    return result;
  return VerifySourceTargtGeometry();
}

// Each single-loop side of degree below four gives its faces to the neighbour across its flattest
// suitable edge. Merged sides are erased only at the end, because _FaceToSide and _Degrees speak
// in the old indices throughout the loop.
HRESULT VyrQelTopSweepRegion3D::AdjustSidesRelaxMinFlatAngle(double /*angle*/)
{
  if (!_Degrees || _Sides.empty())
    return VYR_FAIL("the region has no sides or degrees");
  const int n = static_cast<int>(_Sides.size());
  // Where each merged side's faces went, so that a later merge into it reaches the side that
  // finally holds them instead of one about to be destroyed.
  std::vector<int> mergedInto(static_cast<std::size_t>(n), -1);
  bool merged = false;

  for (int i = 0; i < n; ++i) {
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    if (!side || side->GetNumLoops() != 1 || _Degrees[i] < 0 || _Degrees[i] >= 4)
      continue;
    VyrQelListOfTopologicalObject* edges = side->GetExteriorEdges();
    if (!edges)
      continue;
    VyrQelTopEdge* best = nullptr;
    double bestAngle = 0.0;
    for (int e = 0; e < edges->Size(); ++e) {
      auto* edge = static_cast<VyrQelTopEdge*>(edges->GetAt(e));
      double angle = 0.0;
      if (_EdgeAngles.Lookup(edge, angle) < 0)
        return VYR_FAIL("an edge of a side has no measured angle");
      // With a concavity limit above 140 degrees, edges of 95, 120 and 140 degrees give the last:
      // 95 is under the merge angle and 120 is beaten.
      if (angle >= kMergeFlatAngle && angle < _ConcavityLimit && angle > bestAngle) {
        bestAngle = angle;
        best = edge;
      }
    }
    if (!best)
      continue;

    VyrQelTopFace* across = side->GetFaceNotInSide(best);
    if (!across)
      return VYR_FAIL("no face lies across the side's flattest edge");
    int j = -1;
    if (_FaceToSide.Lookup(across, j) < 0 || j < 0 || j >= n || !_Sides[static_cast<std::size_t>(j)])
      return VYR_FAIL("the face across the side's flattest edge belongs to no side");
    // If side 1 went into side 4 and side 3 now leads to side 1, the faces of side 3 go to side 4.
    while (mergedInto[static_cast<std::size_t>(j)] >= 0)
      j = mergedInto[static_cast<std::size_t>(j)];
    // A side recorded as merged into itself would keep the loop above from ending.
    if (j == i)
      continue;

    VyrQelTopSideSweep3D* into = _Sides[static_cast<std::size_t>(j)].get();
    VyrQelListOfTopologicalObject* faces = side->GetFaceList();
    if (faces) {
      for (int f = 0; f < faces->Size(); ++f) {
        const HRESULT result = into->AddFace(static_cast<VyrQelTopFace*>(faces->GetAt(f)), _EdgeAngles);
        if (FAILED(result))
          return result;
      }
    }
    _Degrees[i] = -1;
    mergedInto[static_cast<std::size_t>(i)] = j;
    merged = true;
  }

  if (!merged)
    return VYR_FAIL("no side could be merged into a neighbour");
  // Erasing from the back keeps the lower indices in step with _Degrees; the map is then renewed
  // because the remaining sides have moved.
  for (int i = n - 1; i >= 0; --i)
    if (_Degrees[i] == -1)
      _Sides.erase(_Sides.begin() + i);
  return MapFacePtrsToSides();
}

HRESULT VyrQelTopSweepRegion3D::BreakSidesIncreaseFlatCnvxTol(bool& changed)
{
  if (!_Degrees)
    return E_INVALIDARG;
  changed = false;
  // New pieces are appended behind the first m sides, so the loops and _Degrees, which has no
  // entry for a piece, stay within m.
  const int m = static_cast<int>(_Sides.size());

  for (int i = 0; i < m; ++i) {
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    if (!side || side->GetNumberFaces() <= 1)
      continue;
    // The faces of all other sides are barred, so a piece can grow only within side i.
    VyrQelListOfTopologicalObject excluded;
    for (int k = 0; k < m; ++k) {
      VyrQelTopSideSweep3D* other = _Sides[static_cast<std::size_t>(k)].get();
      if (k != i && other && other->GetFaceList())
        excluded.Append(*other->GetFaceList());
    }

    VyrQelListOfTopologicalObject* faces = side->GetFaceList();
    const int count = faces ? faces->Size() : 0;
    VyrQelHashPTab regrouped;
    for (int f = 0; f < count; ++f) {
      auto* face = static_cast<VyrQelTopFace*>(faces->GetAt(f));
      if (regrouped.Locate(face))
        continue;
      auto piece = std::make_unique<VyrQelTopSideSweep3D>(_StrictFlatAngle, _ConcavityLimit, _Volume);
      const HRESULT result = piece->SetFaceAndExtend(face, &excluded, _EdgeAngles);
      if (FAILED(result))
        return result;
      VyrQelListOfTopologicalObject* grown = piece->GetFaceList();
      const int grownCount = grown ? grown->Size() : 0;
      // Grown faces enter both collections: `regrouped` stops them from starting another piece,
      // and `excluded` stops a later piece from taking them.
      for (int g = 0; g < grownCount; ++g) {
        regrouped.Insert(grown->GetAt(g));
        excluded.Append(grown->GetAt(g));
      }
      // For a side of five faces, a first piece of five ends the loop with nothing changed. A
      // first piece of three is kept, and the two faces left over start one or two more pieces.
      if (f == 0 && grownCount == side->GetNumberFaces())
        break;  // the side regrows whole at the stricter angle: it stays as it is
      _Sides.push_back(std::move(piece));
      changed = true;
      _Degrees[i] = -1;
    }
  }

  if (!changed)
    return S_OK;
  for (int i = m - 1; i >= 0; --i)
    if (_Degrees[i] == -1)
      _Sides.erase(_Sides.begin() + i);
  return MapFacePtrsToSides();
}

HRESULT VyrQelTopSweepRegion3D::VerifySourceTargtGeometry()
{
  VyrQelTopSideSweep3D* source = _SourceIndex >= 0 ? GetSide(_SourceIndex) : nullptr;
  VyrQelTopSideSweep3D* target = _TargetIndex >= 0 ? GetSide(_TargetIndex) : nullptr;
  if (!source || !target)
    return VYR_FAIL("the region has no source or no target side");
  if (source->BoundedByConcaveEdge() || target->BoundedByConcaveEdge())
    return VYR_FAIL("the source or the target is bounded by a concave edge");
  return S_OK;
}

// True means that the shares settled the order and the source has the larger one. Equal shares
// give false, yet 0.5 against 0.5 still sets _MeshedFacesDecisive, which ApplyThinVolumeSTAR reads
// later.
bool VyrQelTopSweepRegion3D::SelectSourceTargetFromMeshedFaces()
{
  if (_SourceIndex < 0 || _TargetIndex < 0)
    return false;
  const double fs = GetFractionOfMeshedFaces(GetSide(_SourceIndex));
  const double ft = GetFractionOfMeshedFaces(GetSide(_TargetIndex));
  if (fs > 0.0 || ft > 0.0)
    _MeshedFacesDecisive = true;
  if (fs == ft)
    return false;
  if (fs < ft)
    std::swap(_SourceIndex, _TargetIndex);
  return true;
}

void VyrQelTopSweepRegion3D::FlipSourceTargetIfBetter()
{
  VyrQelTopSideSweep3D* source = _SourceIndex >= 0 ? GetSide(_SourceIndex) : nullptr;
  VyrQelTopSideSweep3D* target = _TargetIndex >= 0 ? GetSide(_TargetIndex) : nullptr;
  if (!source || !target)
    return;
  // A single-face source facing a target of several faces changes places with it; in the other
  // cases the side with more edges becomes the source, and a tie changes nothing.
  if (target->GetNumberFaces() > 1 && source->GetNumberFaces() == 1) {
    std::swap(_SourceIndex, _TargetIndex);
    return;
  }
  if (source->GetNumberEdges() < target->GetNumberEdges())
    std::swap(_SourceIndex, _TargetIndex);
}

// Only the candidates that share the largest meshed fraction survive. If the array cannot be
// allocated, the candidates stay as they came, so the filter can be skipped without a failure.
void VyrQelTopSweepRegion3D::ValidateMeshedSides(unsigned char* candidates, int count)
{
  if (!candidates || count <= 0)
    return;
  std::unique_ptr<double[]> shares(new (std::nothrow) double[static_cast<std::size_t>(count)]);
  if (!shares)
    return;
  double largest = 0.0;
  for (int i = 0; i < count; ++i) {
    shares[i] = candidates[i] ? GetFractionOfMeshedFaces(GetSide(i)) : 0.0;
    if (candidates[i] && shares[i] > largest)
      largest = shares[i];
  }
  if (largest > 0.0)
    _MeshedFacesDecisive = true;
  // Shares of 0.5, 0.2 and 0.5 keep the first and third. With no meshed face the largest share is
  // 0 and nobody is dropped; the holder of the largest share stays in either case.
  for (int i = 0; i < count; ++i)
    if (candidates[i] && shares[i] < largest)
      candidates[i] = 0;
}
