// The six-side rule of a sweep region: a box-like volume whose caps are found by the lateral
// turning angles, then by equal areas, then by the thinnest or longest side.
#include "VyrQelTopSweepRegion3D.h"

#include "VyrQelTopSideSweep3D.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
constexpr double kLateralTurningLimit = 2.617;  // radians, a little under 150°
constexpr double kPairedTurningRatio = 1.2;
constexpr double kAreaTolerance = 0.05;
constexpr double kThinRatioLimit = 3.0;
constexpr double kSmallestThickness = 1e-12;
}  // namespace

// The tests run in a fixed order, and the first that settles on one pair ends the search with the
// result in _SourceIndex and _TargetIndex. _Adjacency and _Degrees must describe the present six
// sides, so BuildSideConnectivityTable has to run first.
HRESULT VyrQelTopSweepRegion3D::IdentifySourceTarget6Sides()
{
  if (!_Adjacency || !_Degrees)
    return VYR_FAIL("the region has no side adjacency or degrees");
  _SourceIndex = _TargetIndex = -1;
  if (_Sides.size() != 6)
    return VYR_FAIL("the region does not have six sides");
  const int n = 6;
  // The table is stored row by row: for sides 2 and 3 of six the entry is 2 * 6 + 3 = 15.
  auto adj = [this, n](int i, int j) { return _Adjacency[static_cast<std::size_t>(i * n + j)] != 0; };
  auto loops = [this](int i) { return _Sides[static_cast<std::size_t>(i)]->GetNumLoops(); };
  // The first other side not adjacent to side i, or -1.
  auto opposite = [&](int i) {
    // A side of a box touches four of the other five, which leaves one answer; with a lower degree
    // several sides could qualify, and the lowest index wins.
    for (int j = 0; j < n; ++j)
      if (j != i && !adj(j, i))
        return j;
    return -1;
  };
  auto pairWithOpposite = [&](int source) {
    const int target = opposite(source);
    if (target < 0)
      return VYR_FAIL("a six-sided region's side has no opposite side");
    _SourceIndex = source;
    _TargetIndex = target;
    return S_OK;
  };

  bool allFour = true;
  for (int i = 0; i < n; ++i) {
    if (loops(i) > 4)
      return VYR_FAIL("a side of the region has more than four loops");
    if (_Degrees[i] != 4)
      allFour = false;
  }

  // Without six sides of degree four, the caps are the two degree-four sides with holes. A
  // degree-four side with one loop is passed over, and a third one with holes makes the choice
  // ambiguous.
  if (!allFour) {
    for (int i = 0; i < n; ++i) {
      if (_Degrees[i] == 4 && loops(i) > 1) {
        if (_SourceIndex < 0)
          _SourceIndex = i;
        else if (_TargetIndex < 0)
          _TargetIndex = i;
        else
          return VYR_FAIL("more than two sides with holes could be source or target");
      } else if ((_Degrees[i] == 2 && loops(i) != 2) || (_Degrees[i] == 3 && loops(i) != 1)) {
        return VYR_FAIL("a side's loops do not fit its degree");
      }
    }
    if (_TargetIndex < 0 || _SourceIndex < 0 || adj(_SourceIndex, _TargetIndex)) {
      _SourceIndex = _TargetIndex = -1;
      return VYR_FAIL("the sides with holes are missing or adjacent");
    }
    return S_OK;
  }

  // A box: drop every concave side together with its opposite.
  unsigned char candidates[6] = {1, 1, 1, 1, 1, 1};
  for (int i = 0; i < n; ++i)
    if (loops(i) != 1)
      return VYR_FAIL("a side of the box has more than one loop");
  for (int i = 0; i < n; ++i) {
    if (!candidates[i] || !_Sides[static_cast<std::size_t>(i)]->BoundedByConcaveEdge())
      continue;
    candidates[i] = 0;
    const int j = opposite(i);
    if (j >= 0)
      candidates[j] = 0;
  }
  auto countCandidates = [&]() {
    int count = 0;
    for (int i = 0; i < n; ++i)
      count += candidates[i] ? 1 : 0;
    return count;
  };
  const int left = countCandidates();
  if (left < 2)
    return VYR_FAIL("fewer than two sides of the box are convex");
  // Concave sides were dropped together with their opposites, so the two left face each other and
  // the lower index becomes the source.
  if (left == 2) {
    for (int i = 0; i < n; ++i)
      if (candidates[i])
        return pairWithOpposite(i);
  }

  if (!_ThinAnalysis) {
    int failed[2] = {-1, -1};
    int failures = 0;
    // A side unfit as a lateral wall has to be a cap, so all six sides are tested, also those
    // dropped above as concave. Three failures point to no single pair, so the count stops there
    // and the later tests decide.
    for (int i = 0; i < n && failures < 3; ++i) {
      if (!Acceptable6SidedLateralSideGeom(_Sides[static_cast<std::size_t>(i)].get())) {
        if (failures < 2)
          failed[failures] = i;
        ++failures;
      }
    }
    if (failures == 2 && !adj(failed[0], failed[1])) {
      _SourceIndex = failed[0];
      _TargetIndex = failed[1];
      return S_OK;
    }
    if (failures == 1 && pairWithOpposite(failed[0]) == S_OK)
      return S_OK;
    if (failures == 1)
      return VYR_FAIL("only one side of the box is unfit as a lateral side");
  }

  // Candidates with a smaller share of meshed faces than the best one are cleared here, so one
  // side of an opposite pair may stay while the other goes.
  ValidateMeshedSides(candidates, n);

  // Caps of nearly equal areas.
  unsigned char paired[6] = {0, 0, 0, 0, 0, 0};
  int qualifying = 0;
  int areaSource = -1;
  int areaTarget = -1;
  // Each opposite pair is compared once, and the opposite need not be a candidate itself. Areas
  // 100 and 96 differ by 4, under the limit of 5, and qualify; 100 and 94 do not.
  for (int i = 0; i < n; ++i) {
    if (!candidates[i] || paired[i])
      continue;
    const int j = opposite(i);
    if (j < 0)
      continue;
    paired[i] = paired[j] = 1;
    const double ai = _Sides[static_cast<std::size_t>(i)]->GetArea();
    const double aj = _Sides[static_cast<std::size_t>(j)]->GetArea();
    const double larger = ai > aj ? ai : aj;
    if (std::fabs(ai - aj) < kAreaTolerance * larger) {
      if (qualifying == 0) {
        areaSource = i;
        areaTarget = j;
      }
      ++qualifying;
    }
  }
  // In a cube all three pairs qualify, which decides nothing, so only a single match is taken.
  if (qualifying == 1) {
    _SourceIndex = areaSource;
    _TargetIndex = areaTarget;
    return S_OK;
  }

  // The thinnest side, or the widest even one, or the one with the longest boundary.
  double ratioLimit = kThinRatioLimit;
  double bestWidth = -1.0;
  int widest = -1;
  int source = -1;
  for (int i = 0; i < n; ++i) {
    if (!candidates[i])
      continue;
    double min = 0.0;
    double max = 0.0;
    if (FAILED(GetThinSideThickness6Sides(i, min, max)))
      continue;
    // Raising the limit to each ratio found lets the greatest win: thicknesses 1 to 4 give 4,
    // above the starting limit of 3, while 1 to 2 competes by its smallest thickness instead. The
    // measurement fails below kSmallestThickness, so min is never zero here.
    if (max / min > ratioLimit) {
      source = i;
      ratioLimit = max / min;
    } else if (min > bestWidth) {
      bestWidth = min;
      widest = i;
    }
  }
  if (source < 0)
    source = widest;
  // One successful measurement already sets source or widest, so the boundary length counts only
  // when none succeeded.
  if (source < 0) {
    double longest = 0.0;
    for (int i = 0; i < n; ++i) {
      if (!candidates[i])
        continue;
      const double length = _Sides[static_cast<std::size_t>(i)]->GetLengthExteriorEdges();
      if (length > longest) {
        longest = length;
        source = i;
      }
    }
  }
  if (source < 0)
    return VYR_FAIL("no side of the box can be the source");
  return pairWithOpposite(source);
}

bool VyrQelTopSweepRegion3D::Acceptable6SidedLateralSideGeom(VyrQelTopSideSweep3D* side)
{
  if (!side || side->GetNumLoops() != 1 || FAILED(side->Build1DSides()))
    return false;
  double t[4] = {0.0, 0.0, 0.0, 0.0};
  for (int k = 0; k < 4; ++k)
    if (FAILED(side->GetTurningAngle(k, t[k])))
      return false;
  if (t[0] <= kLateralTurningLimit && t[1] <= kLateralTurningLimit && t[2] <= kLateralTurningLimit &&
      t[3] <= kLateralTurningLimit)
    return true;
  // An opposite pair with a strongly turning side must turn alike on both.
  auto pairPasses = [](double a, double b) {
    if (a < kLateralTurningLimit && b < kLateralTurningLimit)
      return true;
    const double larger = a > b ? a : b;
    const double smaller = a > b ? b : a;
    return larger <= kPairedTurningRatio * smaller;
  };
  return pairPasses(t[0], t[2]) && pairPasses(t[1], t[3]);
}

// The side is measured between two pairs of opposite neighbours, and the direction with the
// smaller minimum is returned.
HRESULT VyrQelTopSweepRegion3D::GetThinSideThickness6Sides(int index, double& min, double& max)
{
  if (!_Adjacency)
    return E_INVALIDARG;
  const int n = static_cast<int>(_Sides.size());
  if (index < 0 || index >= n || !_Sides[static_cast<std::size_t>(index)])
    return VYR_FAIL("the side index is out of range or the side is missing");
  VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(index)].get();
  auto adj = [this, n](int i, int j) { return _Adjacency[static_cast<std::size_t>(i * n + j)] != 0; };
  // The first side after `from`, other than `index`, not adjacent to `from`.
  auto acrossFrom = [&](int from) {
    // p and r are each the lowest index of their pair around the side, so looking only past `from`
    // is enough. With opposite pairs 0-1, 2-3 and 4-5 and index 2, p is 0, q is 1, r is 4 and t is
    // 5.
    for (int j = from + 1; j < n; ++j)
      if (j != index && !adj(j, from))
        return j;
    return -1;
  };

  int p = -1;
  for (int j = 0; j < n && p < 0; ++j)
    if (j != index && adj(index, j))
      p = j;
  const int q = p >= 0 ? acrossFrom(p) : -1;
  if (p < 0 || q < 0)
    return VYR_FAIL("the side has no adjacent side with an opposite");
  side->ClearSides1D();
  HRESULT result = side->GetSideThickness(min, max, _Sides[static_cast<std::size_t>(p)].get(),
                                          _Sides[static_cast<std::size_t>(q)].get(), DBL_MAX, DBL_MAX);
  if (FAILED(result))
    return result;
  if (min < kSmallestThickness)
    return VYR_FAIL("the side is thinner than the smallest thickness one way");

  int r = -1;
  for (int j = p + 1; j < n && r < 0; ++j)
    if (j != index && j != q && adj(index, j))
      r = j;
  const int t = r >= 0 ? acrossFrom(r) : -1;
  if (r < 0 || t < 0)
    return VYR_FAIL("the side has no second adjacent side with an opposite");
  side->ReorderSide0As1();
  side->InitThickness();
  double min2 = 0.0;
  double max2 = 0.0;
  result = side->GetSideThickness(min2, max2, _Sides[static_cast<std::size_t>(r)].get(),
                                  _Sides[static_cast<std::size_t>(t)].get(), DBL_MAX, DBL_MAX);
  if (FAILED(result))
    return result;
  if (min2 < kSmallestThickness)
    return VYR_FAIL("the side is thinner than the smallest thickness the other way");
  // Both values move together so that max / min stays the ratio of one direction: 2 to 3 one way
  // and 1 to 4 the other give 1 to 4.
  if (min > min2) {
    min = min2;
    max = max2;
  }
  return S_OK;
}
