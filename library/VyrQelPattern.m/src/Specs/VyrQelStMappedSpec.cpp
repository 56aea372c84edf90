// The mapped specification base: a structured grid between four corners. Its counts make opposite
// sides carry equal totals (with the points imposed inside the face and a bridge chain taken into
// account), its boundary is meshed edge by edge to those counts, the grid is made by the mapped
// pattern in a work studio and exported, and the two long sides of an elongated face may have their
// node distributions evened out first. A face of two contours goes to the mapped-circular base.
#include "VyrQelStMappedSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatMapped.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStMappedAttributes.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

// Meshes a four-sided face as a structured grid, or passes the work to the mapped-circular base
// when there are two contours and no corner. ComputeNumberOfEdges runs first and caches the
// ordered loop, the side starts, the flags and one count per edge; UpdateMesh then evens out long
// sides, meshes each boundary edge to its count and calls Mesh2D for the inside. Opposite sides, 0
// with 2 and 1 with 3, must end with equal totals, which the file-local helpers settle through
// SideSums. Both the grid and the smoothing work on temporary copies, released on each way out,
// and results reach the real studio by an export.
VYR_DEFINE_CLASS(VyrQelStMappedSpec, VyrQelStMappedCircularSpec);

namespace
{
constexpr const char* kCensusName = "VyrQelStMappedSpec";
constexpr int kSides = 4;
constexpr int kMeshed = 4;                      // a partition's mesh state once it is fully meshed
constexpr double kImposedPointSizeRatio = 3.0;  // of the size: the reach of the imposed points' placement
constexpr double kElongation = 3.0;             // side length ratio above which a face is elongated
// Serves as the zero threshold of the divisions in SmoothLongSides: a denominator at or below it
// gives a ratio of 0 instead of a division.
constexpr double kRatioEpsilon = 2.220446049250313e-16;
constexpr double kRatioDropLimit = 0.33;  // a smoothed ratio may not fall below this share of the old

using Values = VyrQelStMappedAttributes;

// May be null, so callers test the pointer before they print.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

std::int32_t* HeapInts(int n)
{
  // Calloc gives zeroed flags, and asking for at least one element keeps null as a sign of failed
  // allocation even when n is 0. The array has to be released with std::free.
  return static_cast<std::int32_t*>(
      std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(std::int32_t)));
}

void Free(std::int32_t*& array)
{
  // The caller's pointer is nulled as well, so calling this twice on one member does nothing the
  // second time, and later null tests on the member hold.
  std::free(array);
  array = nullptr;
}

VyrIQelStPartition* FirstFace(VyrIQelStSpec* spec)
{
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(spec->GetPartitions(partitions)))
    return nullptr;
  // The specification may hold edges or vertices beside its face, so only partitions of dimension
  // 2 are kept before the first is taken. Callers test the result for null.
  partitions.FilterDimension(2);
  return partitions[0];
}

// The first node of a partition (the node of a vertex partition), or null.
VyrQelStObject* FirstNode(VyrIQelStPartition* partition)
{
  if (!partition)
    return nullptr;
  VyrQelStListOfObjects nodes(10);
  if (FAILED(partition->GetComposition(VyrQelStTypeNode, nodes)))
    return nullptr;
  return nodes[0];
}

// The per-side sums of the four-sided counts.
struct SideSums
{
  std::array<int, kSides> fixed{};    // F: imposed on the side's edges
  std::array<int, kSides> free{};     // S: computed counts of the free edges
  std::array<int, kSides> nbFree{};   // K: free edges
  std::array<int, kSides> minimum{};  // M: imposed points (and the bridge floor)
  // The common total of a pair, written to both opposite sides by BalancePair and handed to
  // DistributeEdgeCounts.
  std::array<int, kSides> target{};   // T
};
}  // namespace

VyrQelStMappedSpec::VyrQelStMappedSpec() : VyrQelStMappedCircularSpec(4, 1, 0, 1)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrQelStMappedSpec::~VyrQelStMappedSpec() { VyrQelTraceServices::RegisterObject(2, this, kCensusName); }

// State ------------------------------------------------------------------------------------------

HRESULT VyrQelStMappedSpec::ComputeState(VyrQelStSpecState& state)
{
  // Set before the contour test, so that a shape that does not give four sides is answered as
  // invalid with S_OK: that is a normal answer, not an error.
  state = VyrQelStSpecInvalid;
  if (!SetShapeFromContours(kSides))
    return S_OK;
  // Both fields are cleared before the base's ComputeState runs, and only once the contours have
  // been accepted.
  _Param4 = 0;
  _NotImpacting = 0;
  return VyrQelStPatternSpec::ComputeState(state);
}

// Counts -----------------------------------------------------------------------------------------

namespace
{
// A side released from what its edges imposed: all its edges become free.
void ReleaseSide(int s, const std::int32_t* sideStart, const std::vector<int>& computed,
                 std::vector<int>& imposed, SideSums& sums)
{
  const auto k = static_cast<std::size_t>(s);
  // Example: a side of two edges imposed at 4 and 4, with computed counts 3 and 5, goes from fixed
  // 8, free 0 and no free edge to fixed 0, free 8 and two free edges.
  sums.fixed[k] = 0;
  sums.nbFree[k] = sideStart[s + 1] - sideStart[s];
  sums.free[k] = 0;
  for (int i = sideStart[s]; i < sideStart[s + 1]; ++i)
  {
    // The sum is rebuilt over the whole side, not just the edges released now, because edges that
    // were already free are counted in it too. The imposed entries are zeroed since
    // DistributeEdgeCounts reads them edge by edge.
    sums.free[k] += computed[static_cast<std::size_t>(i)];
    imposed[static_cast<std::size_t>(i)] = 0;
  }
}

// Opposite sides a and b get one target.
void BalancePair(int a, int b, const std::int32_t* sideStart, const std::vector<int>& computed,
                 std::vector<int>& imposed, SideSums& sums)
{
  const auto ka = static_cast<std::size_t>(a);
  const auto kb = static_cast<std::size_t>(b);
  // Two fully imposed sides leave nothing to adjust, so they are kept only if they agree and each
  // exceeds its minimum. Totals of 6 and 8 release both sides; so do 4 and 4 when one side has a
  // minimum of 4, because 4 is less than 4 + 1.
  if (sums.nbFree[ka] == 0 && sums.nbFree[kb] == 0 &&
      (sums.fixed[ka] != sums.fixed[kb] || sums.fixed[ka] < sums.minimum[ka] + 1 ||
       sums.fixed[kb] < sums.minimum[kb] + 1))
  {
    ReleaseSide(a, sideStart, computed, imposed, sums);
    ReleaseSide(b, sideStart, computed, imposed, sums);
  }
  // A side with p imposed points needs p + 1 edges to have p nodes strictly between its corners.
  // With a minimum of 3, a free sum of 2 is raised to 4; a free sum of 0 is left alone, as that
  // side has nothing computed to raise.
  for (const std::size_t k : {ka, kb})
    if (sums.free[k] != 0 && sums.free[k] < sums.minimum[k] + 1)
      sums.free[k] = sums.minimum[k] + 1;

  // With free edges on both sides the larger total wins, and the other side makes up the
  // difference on its free edges. Fixed 2 plus free 5 against fixed 0 plus free 6 gives 7 for
  // both.
  int target = 0;
  if (sums.nbFree[ka] > 0 && sums.nbFree[kb] > 0)
    target = std::max(sums.fixed[ka] + sums.free[ka], sums.fixed[kb] + sums.free[kb]);
  else
  {
    // f has free edges; with none on either side f is the second of the pair.
    const int f = sums.nbFree[ka] > 0 ? a : b;
    // x is the side whose imposed total the other has to meet. If neither side has a free edge,
    // their fixed totals are equal by now, so the next test holds and the target is that total.
    const int x = f == a ? b : a;
    const auto kf = static_cast<std::size_t>(f);
    const auto kx = static_cast<std::size_t>(x);
    // Each free edge of f needs at least one mesh edge. If x is fixed at 5 while f has two free
    // edges and 1 fixed, 5 >= 3 holds and f spreads 4 over its free edges.
    if (sums.fixed[kx] >= sums.nbFree[kf] + sums.fixed[kf])
      target = sums.fixed[kx];
    else
    {
      // x imposes too little for f, so x gives up its imposed counts and f alone sets the target.
      // If x is fixed at 2 while f has two free edges, 1 fixed and a minimum of 0, the target is
      // max(3, 1) = 3.
      ReleaseSide(x, sideStart, computed, imposed, sums);
      target = std::max(sums.nbFree[kf] + sums.fixed[kf], sums.minimum[kf] + 1);
    }
  }
  // Writing one value to both sides is what guarantees the equal totals that the grid needs.
  sums.target[ka] = target;
  sums.target[kb] = target;
}

// The points imposed inside the face (its vertex partitions among its fathers) placed on its sides:
// side s must carry at least as many nodes as it has points.
HRESULT ReadImposedPoints(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners, double size,
                          std::array<int, kSides>& minimum)
{
  // Vertices normally bound edges, so a father of dimension 0 directly on the face is a point
  // imposed inside it. Without any, the minimums keep the zeros they were initialised with and no
  // placement is asked for.
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = face->GetFathers(nbFathers);
  int nbInnerVertices = 0;
  for (unsigned int f = 0; fathers && f < nbFathers; ++f)
    if (fathers[f] && fathers[f]->GetDimension() == 0)
      ++nbInnerVertices;
  if (nbInnerVertices == 0)
    return S_OK;

  double* points = nullptr;
  int counts[kSides] = {0, 0, 0, 0};
  const HRESULT placed = VyrQelPatternMesher::ComputePositionOnBoundary(
      face, corners, size / kImposedPointSizeRatio, points, counts);
  // Takes ownership before the result is tested, so the array is deleted on failure too.
  const std::unique_ptr<double[]> ownPoints(points);
  VYR_TRY(placed);
  // Side after side, one x, y, z triple a point.
  int offset = 0;
  for (int s = 0; s < kSides; ++s)
  {
    // The count goes in unchanged; the extra edge that p points need is added by BalancePair.
    minimum[static_cast<std::size_t>(s)] = counts[s];
    if (counts[s] <= 0)
      continue;
    VyrTrace* print = Print();
    if (print)
      print->TraPrint("Side: %d NbImposedPoints: %d\n", s, counts[s]);
    // The offset runs on across sides because the points lie in one flat array. With counts 2, 0,
    // 1, 0 the point of side 2 has offset 2, so its coordinates start at index 6.
    for (int p = 0; p < counts[s]; ++p, ++offset)
      if (print && points)
      {
        const double* xyz = points + 3 * offset;
        print->TraPrint("ImposedPoints coordinates = %.3f %.3f %.3f \n", xyz[0], xyz[1], xyz[2]);
      }
  }
  return S_OK;
}

// Whether a boundary edge's count is imposed, and by how much: by its own mesh when that mesh holds
// (in a 3D studio, for a frozen edge, while loading, or without impact when another face already
// uses it), else by another specification active on it.
bool ImposedOnEdge(VyrIQelStSpec* spec, VyrIQelStPartition* face, VyrIQelStPartition* edge, bool meshHolds,
                   int impactMode, int& count)
{
  const bool meshed = edge->GetMeshState() == kMeshed;
  const int nb1D = edge->GetNumberOf(1);
  // A meshed edge without any mesh edge imposes nothing by its mesh and falls through to the test
  // of its active specification.
  if (meshed && (meshHolds || edge->IsFrozen() || (impactMode == 0 && !edge->IsSonsEmpty(face))) && nb1D != 0)
  {
    count = nb1D;
    return true;
  }
  // An edge that nobody holds, or that this specification holds itself, is free. The count is then
  // left as the caller set it, which is 0 in ComputeNumberOfEdges.
  VyrIQelStSpec* active = edge->GetActiveSpec();
  if (!active || edge->IsActiveSpec(spec))
    return false;
  // For a meshed edge held by another specification the existing count stands; only an unmeshed
  // edge needs the holder to be asked what it is going to make.
  count = nb1D;
  if (!meshed)
  {
    VyrQelStSpecCondition condition;
    active->ComputeMeshCondition(edge, condition);
    count = condition.NbElements;
  }
  return true;
}
}  // namespace

HRESULT VyrQelStMappedSpec::ComputeNumberOfEdges()
{
  // The circular case has no corners and so no opposite sides to balance; the base computes its
  // counts its own way.
  if (_NbCorners == 0 && _NbContours == 2)
    return VyrQelStMappedCircularSpec::ComputeNumberOfEdges();
  // The counts are computed once. The flag is raised at the very end, so an attempt that fails
  // part way is started afresh by the next call.
  if (_EdgesComputed)
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;

  // Results of an earlier attempt go before anything can fail, so after a failure _NbEdges is null
  // and not a stale array that no longer matches the boundary.
  Free(_NbEdges);
  Free(_Marked);
  Free(_Propagated);
  VyrIQelStPartition* face = FirstFace(this);
  if (!face)
    return VYR_FAIL("the mapped specification has no face");

  _Corners.Reset();
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("Corners"), _Corners));
  _NbCorners = _Corners.GetNumberOf();
  _Bridges.Reset();
  _NbBridges = 0;

  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions pinched(10);
  if (FAILED(VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, _NbBridges, cracks, _Bridges, pinched)))
    return VYR_FAIL("the cracks and bridges of the mapped face could not be computed");
  // A grid between four corners can absorb one bridge chain at most, and only when the corners are
  // given. Cracks and pinched vertices are refused before any count is made.
  if (cracks.GetNumberOf() > 0 || pinched.GetNumberOf() > 0 || _NbBridges > 1 ||
      (_NbBridges > 0 && _NbCorners != 4))
    return VYR_FAIL("the mapped face has a crack, a pinched vertex or bridges it cannot take");

  // Must be read before the imposed points, whose placement distance is a share of it, and before
  // the edge counts.
  double size = 0.0;
  if (FAILED(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size)))
    return VYR_FAIL("the mapped specification has no size");

  SideSums sums;
  if (FAILED(ReadImposedPoints(face, _Corners, size, sums.minimum)))
    return VYR_FAIL("the points imposed inside the mapped face could not be placed on its sides");

  // Propagation depends on exactly one value being stored under the name; the value itself is not
  // read here.
  int nbPropagation = 0;
  const bool propagation =
      SUCCEEDED(GetNumberOfValues(VyrUnicodeString("PropagationMode"), nbPropagation)) && nbPropagation == 1;
  int ignoreSizeMap = 0;
  Values::ReadPresent(this, "IgnoreSizeMap", ignoreSizeMap);
  // Perpetuity overrides the attribute, whatever was read above.
  if (GetPerpetuity())
    ignoreSizeMap = 1;
  const int impactMode = GetImpactMode();
  const int loading = IsLoading();

  // The counts below read four sides: a "Corners" list that cuts the loop otherwise is refused.
  VYR_TRY(OrderBoundaryLoop(face, _Corners, kSides));
  if (_NbCorners != kSides)
    return VYR_FAIL("a mapped face needs four corners");
  const int n = _Edges.GetNumberOf();
  // At least one element, so that the data pointers handed on below refer to real storage even for
  // an empty loop.
  const auto size_n = static_cast<std::size_t>(std::max(n, 1));
  std::vector<double> lengths(size_n, 0.0);
  std::vector<int> imposed(size_n, 0);
  std::vector<int> computed(size_n, 0);
  // These two arrays outlive the call, unlike the vectors above: _Marked is read again by
  // SmoothSideDistributions. They are freed at the start of the next computation.
  _Marked = HeapInts(n);
  _Propagated = HeapInts(n);
  if (!_Marked || !_Propagated)
    return E_OUTOFMEMORY;

  for (int s = 0; s < _NbCorners; ++s)
  {
    const auto k = static_cast<std::size_t>(s);
    // Side s owns the edges from _SideStart[s] up to, but not including, _SideStart[s + 1], so the
    // array has one entry more than there are sides.
    for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
    {
      const auto e = static_cast<std::size_t>(i);
      VyrIQelStPartition* edge = _Edges[i];
      if (!edge)
        return VYR_FAIL("a boundary edge of the mapped face is missing");
      int minimum = 0;
      VYR_TRY(VyrQelStMesher1D::GetNbEdges(edge, size, lengths[e], computed[e], minimum, 0.0, ignoreSizeMap));
      // When a bridge exists, a side with at least one ordinary edge gets a minimum of 2 and so
      // aims at 3 edges or more, while a side made of bridge edges alone keeps its own minimum.
      if (_NbBridges > 0 && !_Bridges.IsIn(edge))
        sums.minimum[k] = std::max(sums.minimum[k], 2);

      // An imposed edge adds to the fixed sum and stays unmarked. Any other adds its computed
      // count to the free sum and is marked, which later lets its nodes be moved.
      if (ImposedOnEdge(this, face, edge, studio->GetDimension() > 2 || loading, impactMode, imposed[e]))
        sums.fixed[k] += imposed[e];
      else
      {
        sums.free[k] += computed[e];
        ++sums.nbFree[k];
        _Marked[i] = 1;
      }
    }
  }

  // The two pairs share no side, so their order does not matter. Both must be balanced before the
  // distribution, which takes the targets and the sums as changed by any release.
  BalancePair(0, 2, _SideStart, computed, imposed, sums);
  BalancePair(1, 3, _SideStart, computed, imposed, sums);

  int* counts = nullptr;
  VYR_TRY(DistributeEdgeCounts(lengths.data(), _SideStart, kSides, sums.target.data(), sums.fixed.data(),
                               sums.nbFree.data(), imposed.data(), counts));
  // Stored only after success. The member is later given to Free, so the array must come from the
  // malloc family.
  _NbEdges = counts;

  if (propagation)
  {
    static const VyrSwitch newPropagation("VyrQelNewPropagation");
    if (!newPropagation.IsOn())
    {
      // (s + 2) % kSides is the opposite side; for s = 3 it is 1. A side with one free edge facing
      // a side with none takes its count from across, so its flag moves from marked to propagated.
      // The sums are those left by BalancePair.
      for (int s = 0; s < _NbCorners; ++s)
        if (sums.nbFree[static_cast<std::size_t>(s)] == 1 &&
            sums.nbFree[static_cast<std::size_t>((s + 2) % kSides)] == 0)
        {
          _Propagated[_SideStart[s]] = 1;
          _Marked[_SideStart[s]] = 0;
        }
    }
    else
    {
      VYR_TRY(MarkFixedSides(_NbSides, _SideStart, lengths.data(), sums.target.data(), sums.nbFree.data(),
                             _Propagated));
      // In this branch a single propagated edge clears the marks of the whole boundary, not just
      // its own. No edge can then be made smoothable in SmoothSideDistributions.
      if (std::any_of(_Propagated, _Propagated + n, [](std::int32_t flag) { return flag != 0; }))
        std::fill(_Marked, _Marked + n, 0);
    }
  }
  _EdgesComputed = 1;
  return S_OK;
}

// Update -----------------------------------------------------------------------------------------

HRESULT VyrQelStMappedSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  // The face comes from the specification's own partitions, so the argument has to be null.
  if (partition)
    return VYR_FAIL("the mapped specification meshes its own face, not a given partition");
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  if (!AcceptsSizeMap())
    return VYR_FAIL("the mapped specification does not take the studio's size map");

  VyrIQelStPartition* face = FirstFace(this);
  if (!face)
    return VYR_FAIL("the mapped specification has no face");
  VYR_TRY(ComputeNumberOfEdges());
  // Needs the side starts, orientations and marks made by the call above, and has to precede the
  // boundary meshing below. S_FALSE, a success code, means there was nothing to even out.
  VYR_TRY(SmoothSideDistributions(face));

  const int nbEdges = _Edges.GetNumberOf();
  if (nbEdges == 0 || !_NbEdges)
    return VYR_FAIL("the mapped face has no boundary edge");
  int total = 0;
  for (int i = 0; i < nbEdges; ++i)
  {
    VyrIQelStPartition* edge = _Edges[i];
    const HRESULT meshed = MeshEdge(i, -1.0);
    const int nb1D = edge ? edge->GetNumberOf(1) : 0;
    // The count is compared even when meshing reports success: one edge off its count would make
    // opposite sides unequal, and the grid could not be built.
    if (FAILED(meshed) || !edge || nb1D != _NbEdges[i])
    {
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelStMappedSpec::MeshBoundary Failed Partition: %d NbEdges :%d Spec: %d \n",
                        edge ? static_cast<int>(edge->GetTag()) : 0, nb1D, _NbEdges[i]);
      return VYR_FAIL("a boundary edge of the mapped face does not carry its count");
    }
    // The boundary is settled from here on; the nodes read for the grid must stay where they are.
    edge->SetSmoothable(0, 0);
    total += nb1D;
  }
  // Around a closed loop there are as many nodes as mesh edges, which is why this total is passed
  // on as the number of boundary nodes. Sides of 3, 5, 3 and 5 edges give 16 of each.
  if (total == 0)
    return VYR_FAIL("the boundary of the mapped face carries no mesh edge");
  VYR_TRY(Mesh2D(face, total));

  int splitMode = 0;
  Values::ReadPresent(this, "SplitMode", splitMode);
  if (splitMode == 1)
  {
    static const VyrSwitch splitCheckSwitch("VyrQelSplitCheck");
    static const VyrSwitch splitCheckDefault("VyrQelSplitCheckDefault");
    int splitCheck = 0;
    Values::ReadPresent(this, "SplitCheck", splitCheck);
    // The check is left out only if the attribute is not positive, the first switch is off and the
    // default switch is on. With the default switch off it is made whatever the other two say.
    bool check = splitCheck > 0 || splitCheckSwitch.IsOn();
    if (!splitCheckDefault.IsOn())
      check = true;
    VYR_TRY(VyrQelPatternMesher::SplitLargeAngles(face, true, check));
  }

  int condensed = 0;
  // Runs after the split, so that it sees the final elements. The number condensed decides whether
  // the face may still be smoothed, and then only in a studio of dimension below 3.
  VYR_TRY(VyrQelPatternMesher::CondenseElements(face, &condensed));
  face->ResetAttributes();
  face->SetSmoothable(condensed > 0 && studio->GetDimension() < 3 ? 1 : 0, 1);
  face->SetTopoOptimizable(0, 1);
  // Reached only when all steps succeeded, so a failed update leaves the time stamp as it was.
  return UpdateTimeStamp();
}

HRESULT VyrQelStMappedSpec::Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes)
{
  if (_NbCorners == 0 && _NbContours == 2)
    return MeshDomain(face, nbBoundaryNodes);
  if (!face)
    return E_INVALIDARG;
  // The scope guard does not exist yet at this point, so whatever a failed build left behind is
  // released by hand.
  const HRESULT built = BuildWorkPartition(face);
  if (FAILED(built))
  {
    ReleaseWorkPartition();
    return built;
  }
  // Declared first, so that the pattern goes before its work partition.
  const VyrScopeExit release([this] { ReleaseWorkPartition(); });
  // Prints the face and the result, then hands the same result back, so that each failure can be
  // traced and returned in one expression.
  const auto traceFailure = [face](HRESULT result) {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelStMappedSpec::Mesh2D Partition: %d NbElement: %d  HR: %d\n",
                      static_cast<int>(face->GetTag()), face->GetNumberOf(2), static_cast<int>(result));
    return result;
  };
  if (!_PatPartition || nbBoundaryNodes < 1)
    return traceFailure(VYR_FAIL("the mapped pattern has no work partition or no boundary"));
  // Both arrays are filled by OrderLoop and given to the pattern as raw pointers. They are
  // declared before the pattern and so outlive it.
  const auto n = static_cast<std::size_t>(nbBoundaryNodes);
  std::vector<VyrQelStNode*> nodes(n, nullptr);
  std::vector<int> cornerFlags(n, 0);

  const auto pattern = std::make_unique<VyrQelPatMapped>(_PatPartition);
  int constantSection = 0;
  Values::ReadPresent(this, "AllowCnstSectSweep", constantSection);
  int constantSectionTwoDirs = 0;
  Values::ReadPresent(this, "AllowCnstSectSweepTwoDirs", constantSectionTwoDirs);
  int controlledSmoothing = 0;
  Values::ReadPresent(this, "ApplyControlledSmoothing", controlledSmoothing);
  pattern->ControlledSmoothing = controlledSmoothing == 1;

  const HRESULT ordered =
      _PatPartition->OrderLoop(_Corners, nodes.data(), cornerFlags.data(), nbBoundaryNodes);
  if (FAILED(ordered))
    return traceFailure(ordered);

  const int loopSize = nbBoundaryNodes;
  pattern->SetBoundary(nbBoundaryNodes, nodes.data(), cornerFlags.data(), 1, &loopSize);
  // The four corner entries name only two distinct vertices, each taken twice in a row around the
  // loop, so one pair of opposite sides starts and ends on the same vertex. Such a face is meshed
  // as a ring and not as an open grid.
  const bool collapsed =
      _Corners.GetNumberOf() == kSides && ((_Corners[0] == _Corners[1] && _Corners[2] == _Corners[3]) ||
                                           (_Corners[0] == _Corners[3] && _Corners[1] == _Corners[2]));
  int answer = 0;
  if (collapsed)
    answer = pattern->MeshCircular(0);
  else
  {
    pattern->AllowConstantSection = constantSection == 1;
    pattern->AllowConstantSectionTwoDirs = constantSectionTwoDirs == 1;
    answer = pattern->Mesh(0);
  }
  if (answer != 0)
    return traceFailure(E_FAIL);

  // Comes after the test of the answer, so a pattern that failed exports nothing from the work
  // studio.
  _WorkStudio->Export(1);
  static const VyrSwitch condenseSwitch("VyrQelCondenseLayersForQuality");
  int condense = 0;
  Values::ReadPresent(this, "CondenseForQuality", condense);
  if (condense > 0 || condenseSwitch.IsOn())
  {
    // The row lengths are asked of the pattern while it and its work partition are still alive;
    // both go when the method returns.
    int nbRows = 0;
    double* rowLengths = nullptr;
    pattern->GetAbscissas(nbRows, rowLengths);
    CondenseLayers(nbRows, rowLengths, 1);
  }
  return S_OK;
}

// Long sides -------------------------------------------------------------------------------------

HRESULT VyrQelStMappedSpec::SmoothSideDistributions(VyrIQelStPartition* face)
{
  if (_NbCorners == 0 && _NbContours == 2)
    return VyrQelStMappedCircularSpec::SmoothSideDistributions(face);
  if (!face)
    return E_INVALIDARG;
  // Unless an edge is marked there is no node that may move, and the cost of a work studio is
  // saved.
  int marked = 0;
  HasMarkedEdge(marked);
  if (!marked)
    return S_FALSE;

  VyrIQelStudio* work = nullptr;
  VYR_TRY(BuildWorkStudioOfStudio(face, work));
  // The work studio goes on every way out.
  const VyrScopeExit release([work] {
    work->Remove();
    work->Release();
  });
  VyrIQelStPartition* image = work->FindStPartition(face);
  if (!image || _Corners.GetNumberOf() < kSides)
    return VYR_FAIL("the mapped face has no copy in the work studio");

  std::array<VyrQelStListOfPartitions, kSides> sidePartitions;
  std::array<VyrQelStListOfObjects, kSides> sideNodes;
  for (int s = 0; s < kSides; ++s)
  {
    const auto k = static_cast<std::size_t>(s);
    // A side that begins on the bridge is left out: its lists stay empty, it counts for no length,
    // and none of its edges is exported.
    if (_NbBridges > 0 && _SideStart[s] < _SideStart[s + 1] && _Bridges.IsIn(_Edges[_SideStart[s]]))
      continue;
    // The row of side s starts at the node of corner s. Each edge then adds its inner nodes and
    // its end vertex, so a side of one edge with 4 mesh edges gives 5 nodes in order.
    VyrQelStObject* start = FirstNode(work->FindStPartition(_Corners[s]));
    if (!start)
      return VYR_FAIL("a corner of the mapped face has no node in the work studio");
    sideNodes[k].Add(start);
    for (int i = _SideStart[s]; i < _SideStart[s + 1]; ++i)
    {
      VyrIQelStPartition* edge = _Edges[i];
      VyrIQelStPartition* edgeImage = edge ? work->FindStPartition(edge) : nullptr;
      if (!edgeImage)
        return VYR_FAIL("a side edge of the mapped face has no copy in the work studio");
      VyrIQelStSpec* active = edge->GetActiveSpec();
      // Only a marked edge that no other specification holds may have its nodes moved.
      // SmoothLongSides exports just the edges flagged here.
      const bool smoothable = _Marked[i] && (!active || edge->IsActiveSpec(this));
      edgeImage->SetSmoothable(smoothable ? 1 : 0, 0);
      sidePartitions[k].Add(edgeImage);

      VyrQelStListOfObjects inner(10);
      if (FAILED(edgeImage->GetComposition(VyrQelStTypeNode, inner)))
        return VYR_FAIL("the nodes of a side edge could not be read");
      // Brings the nodes into the direction of the loop when the edge runs against it; otherwise
      // the row would jump back and forth between edges.
      if (_Orientation[i] < 0)
        inner.Invert();
      sideNodes[k].Add(inner);

      unsigned int nbEnds = 0;
      VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
      VyrIQelStPartition* end = nullptr;
      // Following the edge forward ends on its second vertex, following it backward on its first.
      // A closed edge with a single vertex ends where it began.
      if (ends && nbEnds >= 2)
        end = _Orientation[i] > 0 ? ends[1] : ends[0];
      else if (ends && nbEnds == 1)
        end = ends[0];
      VyrQelStObject* endNode = FirstNode(end ? work->FindStPartition(end) : nullptr);
      if (!endNode)
        return VYR_FAIL("the end vertex of a side edge has no node in the work studio");
      sideNodes[k].Add(endNode);
    }
  }
  int exported = 0;
  return SmoothLongSides(image, exported, sidePartitions, sideNodes);
}

namespace
{
// The mean ratio of a side's edges followed by the ratios of the row's first `inner` inner nodes.
HRESULT ComputeRatios(const VyrQelStListOfPartitions& side, const VyrQelStListOfObjects& row, int inner,
                      std::vector<double>& values)
{
  double mean = 0.0;
  VYR_TRY(VyrQelExtIStPartition1D::ComputeMeanRatio(side, mean));
  values.push_back(mean);
  double* ratios = nullptr;
  VYR_TRY(VyrQelExtIStPartition1D::ComputeNodeRatio(row, ratios));
  // The two end nodes have no ratio. Missing values are filled with 0, so each call adds inner + 1
  // entries and the lists made before and after smoothing match index by index. A row of 6 nodes
  // gives 5 entries.
  const int available = std::max(row.GetNumberOf() - 2, 0);
  for (int j = 0; j < inner; ++j)
    values.push_back(ratios && j < available ? ratios[j] : 0.0);
  delete[] ratios;
  return S_OK;
}
}  // namespace

HRESULT VyrQelStMappedSpec::SmoothLongSides(VyrIQelStPartition* workFace, int& exported,
                                            std::array<VyrQelStListOfPartitions, 4>& sidePartitions,
                                            std::array<VyrQelStListOfObjects, 4>& sideNodes)
{
  if (!workFace)
    return E_INVALIDARG;
  exported = 0;
  std::array<double, kSides> length{};
  for (std::size_t k = 0; k < kSides; ++k)
    for (VyrIQelStPartition* edge : sidePartitions[k])
    {
      double l = 0.0;
      if (FAILED(VyrQelStServices::ComputeLength(edge, l)))
        return VYR_FAIL("the length of a side edge could not be measured");
      length[k] += l;
    }
  const auto ratio = [](double a, double b) { return b > kRatioEpsilon ? a / b : 0.0; };
  // r[q] compares the longer side of the other pair with the shorter side of pair q. For lengths
  // 10, 2, 10, 2 this gives r[0] = 0.2 and r[1] = 5, so the face is elongated and sides 0 and 2
  // are the long ones.
  const std::array<double, 2> r = {ratio(std::max(length[1], length[3]), std::min(length[0], length[2])),
                                   ratio(std::max(length[0], length[2]), std::min(length[1], length[3]))};
  if (r[0] < kElongation && r[1] < kElongation)
    return S_FALSE;

  for (std::size_t q = 0; q < 2; ++q)
  {
    VyrQelStListOfObjects& rowA = sideNodes[q];
    VyrQelStListOfObjects& rowB = sideNodes[q + 2];
    // Skips the short pair, r[1] = 5 in the example above, and a row that has no inner node to
    // move.
    if (r[q] > kElongation || rowA.GetNumberOf() <= 2)
      continue;
    // Opposite sides run in opposite directions around the loop. Once inverted, node i of one row
    // faces node i of the other, as the strip of quads needs.
    rowB.Invert();
    // Removes what the previous pair left in the work face, so that the smoothing sees one strip
    // only.
    workFace->Empty(0);
    // Smoothing is an improvement and not a requirement: a failure here or below ends the loop,
    // keeps what an earlier pair exported and still returns S_OK.
    if (FAILED(BuildQuadStrip(workFace, rowA, rowB)))
      break;
    const int inner = rowA.GetNumberOf() - 2;
    std::vector<double> before;
    if (FAILED(ComputeRatios(sidePartitions[q], rowA, inner, before)) ||
        FAILED(ComputeRatios(sidePartitions[q + 2], rowB, inner, before)))
      break;
    int moved = 0;
    if (FAILED(VyrQelPatStPartition::Smooth(workFace, &moved, 0)))
      break;
    if (moved == 0)
      continue;
    std::vector<double> after;
    if (FAILED(ComputeRatios(sidePartitions[q], rowA, inner, after)) ||
        FAILED(ComputeRatios(sidePartitions[q + 2], rowB, inner, after)))
      break;
    int dropped = 0;
    for (std::size_t v = 0; v < before.size() && v < after.size(); ++v)
    {
      // A node ratio going from 0.9 to 0.27 gives 0.3, below the limit, and counts as dropped. An
      // old ratio of about zero gives 0 and counts as dropped too.
      const double change = before[v] > kRatioEpsilon ? after[v] / before[v] : 0.0;
      if (change < kRatioDropLimit)
        ++dropped;
    }
    // One dropped value is enough to give up the pair; its moved nodes then stay in the work
    // studio and the real edges keep their distribution.
    if (dropped != 0)
      continue;
    for (const std::size_t k : {q, q + 2})
      for (VyrIQelStPartition* edge : sidePartitions[k])
        if (edge->IsSmoothable())
        {
          edge->Export();
          ++exported;
        }
  }
  return S_OK;
}
