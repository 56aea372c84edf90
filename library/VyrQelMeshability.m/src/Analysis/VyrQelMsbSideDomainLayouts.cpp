// Four 1D sides for a loop of many corners: from its shortest side, the opposite side chosen where
// the perimeter balances; or from its longest side, the two sides beside it as short as the corners allow.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopWire.h"
#include "VyrTolerance.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kMaxRatio = 1e6;           // a ratio limit beyond this measures nothing
constexpr double kScaleTolerance = 1e-6;    // of the model scale
constexpr double kLowShare = 0.429;         // where the opposite side may start, of what is left
constexpr double kHighShare = 0.57;         // and where it must have started

// A side from a corner of the mask forward to the next one: positions [from, to), to = 0 at the end.
struct Run
{
  int from = -1;
  int to = -1;
  double length = 0.0;
};

// With mask 1,0,1,0 and lengths 2,3,4,5 the runs are [0,2) of length 5 and [2,0) of length 9. A
// lone corner at position 0 gives one run from 0 to 0 with the length of the whole loop; both
// builders then find nothing left for the other sides and fail.
std::vector<Run> RunsBetweenCorners(const std::vector<unsigned char>& mask, const std::vector<double>& lengths)
{
  std::vector<Run> runs;
  const int count = static_cast<int>(mask.size());
  for (int i = 0; i < count; ++i)
  {
    if (!mask[static_cast<std::size_t>(i)])
      continue;
    Run run{i, -1, lengths[static_cast<std::size_t>(i)]};
    int k = i + 1;
    for (; k < count && !mask[static_cast<std::size_t>(k)]; ++k)
      run.length += lengths[static_cast<std::size_t>(k)];
    if (k == count && !mask[0])
      continue;  // the run across the end of the list counts only when position 0 is a corner
    run.to = k == count ? 0 : k;
    runs.push_back(run);
  }
  return runs;
}

}  // namespace

HRESULT VyrQelMsbSideDomain::InstallFourSides(const int ranges[4][2])
{
  ClearSides1D();
  const int count = NumExteriorEdges();
  for (int i = 0; i < 4; ++i)
  {
    // Callers may give positions past the end of the loop, and the modulo folds them back: with 10
    // edges, {8, 12} becomes 8 to 2. The count must not be zero, which both builders check before
    // they get here.
    VyrQelTopWire* wire = CreateWire(*_ExteriorEdges, ranges[i][0] % count, ranges[i][1] % count);
    if (!wire)
      break;
    // A wire the side already holds is not appended, so it has to be deleted here. The size test
    // below then rejects the layout.
    if (HasWire(wire))
      delete wire;
    else
      _Sides1D.Append(wire);
  }
  int covered = 0;
  for (const VyrQelTopWire* wire : VyrTyped<const VyrQelTopWire>(_Sides1D))
    covered += wire->GetNbEdge();
  // Both tests are needed: four wires may still overlap or leave a gap, and the edge counts may
  // add up with fewer wires. A wire that could not be created is also caught here.
  if (_Sides1D.Size() != 4 || covered != count)
  {
    ClearSides1D();
    return VYR_FAIL("the four sides do not cover the loop");
  }
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromShortestSide(double ratioLimit, const std::vector<double>& lengths,
                                                          double perimeter, const std::vector<unsigned char>& mask,
                                                          bool& fallback)
{
  fallback = false;
  const int count = NumExteriorEdges();
  // Entry i of the mask and of the lengths belongs to exterior edge i, so both must be as long as
  // the list of edges.
  if (count == 0 || static_cast<int>(mask.size()) != count || static_cast<int>(lengths.size()) != count)
    return E_INVALIDARG;
  const std::vector<Run> runs = RunsBetweenCorners(mask, lengths);
  const Run* shortest = nullptr;
  for (const Run& run : runs)
    if (!shortest || run.length < shortest->length)
      shortest = &run;
  if (!shortest)
    return VYR_FAIL("no side between two corners");
  const int a = shortest->from;
  const int b = shortest->to;
  const double s = shortest->length;
  // The rest of the loop in order after the shortest side, as exterior positions.
  std::vector<int> rest;
  // With 10 edges, a = 2 and b = 4 this gives 4 to 9, then 0 and 1. Entry p is exterior position
  // (b + p) % count, which is why the offsets found below are simply added to b.
  for (int i = b; i != a; i = (i + 1) % count)
    rest.push_back(i);

  double tolerance = kScaleTolerance;
  if (VyrQelTopManager* manager = _ExteriorEdges->GetAt(0)->GetTopManager())
    if (VyrQelTessSupport* support = manager->GetTessSupport())
      tolerance = kScaleTolerance * VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  // The cap keeps the product below finite when the caller passes DBL_MAX for "no limit".
  const double limit = std::min(ratioLimit, kMaxRatio);
  // The opposite side must stay shorter than this.
  const double d = limit * s;
  // With perimeter 100, shortest side 10 and ratio 2, d is 20, low is 70 * 0.429 = 30.03 and high
  // is 80 * 0.57 = 45.6. A large ratio makes low negative; it then becomes just under s, so a
  // corner exactly s away still qualifies.
  double low = (perimeter - s - d) * kLowShare;
  if (low < 0.0)
    low = s - tolerance;
  const double high = (perimeter - 2.0 * s) * kHighShare;

  // The window of corners where the opposite side may start.
  int windowStart = -1;
  int windowEnd = -1;
  double passed = 0.0;
  for (std::size_t p = 0; p < rest.size(); ++p)
  {
    if (passed > high)
    {
      fallback = true;
      break;
    }
    const bool corner = mask[static_cast<std::size_t>(rest[p])] != 0;
    if (windowStart < 0 && passed > low && corner)
      windowStart = static_cast<int>(p);
    if (windowStart >= 0 && corner)
      windowEnd = static_cast<int>(p);
    // Added last, so during each turn the sum is the distance from the end of the shortest side to
    // the start of this edge. In the example above, corners at 25, 35, 44 and 60 give a window
    // from 35 to 44.
    passed += lengths[static_cast<std::size_t>(rest[p])];
  }
  if (windowStart < 0)
    return VYR_FAIL("no corner where the opposite side may start");
  windowEnd = std::max(windowEnd, windowStart + 1);

  // The shortest side from a corner of the window to the next corner, shorter than d.
  int q = -1;
  int r = -1;
  double best = d;
  const int restCount = static_cast<int>(rest.size());
  for (int p = windowStart; p <= windowEnd && p < restCount; ++p)
  {
    if (!mask[static_cast<std::size_t>(rest[static_cast<std::size_t>(p)])])
      continue;
    double length = lengths[static_cast<std::size_t>(rest[static_cast<std::size_t>(p)])];
    int k = p + 1;
    for (; k < restCount && !mask[static_cast<std::size_t>(rest[static_cast<std::size_t>(k)])]; ++k)
      length += lengths[static_cast<std::size_t>(rest[static_cast<std::size_t>(k)])];
    // The side must end at a corner before the rest runs out, or nothing would remain for the
    // fourth side.
    if (k < restCount && length < best)
    {
      best = length;
      q = p;
      r = k;
    }
  }
  // An offset of 0 would start the opposite side right at the end of the shortest one and leave
  // the side between them empty.
  if (q <= 0 || r < 0)
    return VYR_FAIL("no opposite side shorter than the ratio allows");
  // With 10 edges, a = 2, b = 4, q = 3 and r = 5 the sides are 2 to 4, 4 to 7, 7 to 9 and 9 round
  // to 2, with 2, 3, 2 and 3 edges.
  const int ranges[4][2] = {{a, b == 0 ? count : b}, {b, b + q}, {b + q, b + r}, {b + r, a == 0 ? count : a}};
  return InstallFourSides(ranges);
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromLongestSide(double ratioLimit, const std::vector<double>& lengths,
                                                         const std::vector<unsigned char>& mask)
{
  const int count = NumExteriorEdges();
  if (count == 0 || static_cast<int>(mask.size()) != count || static_cast<int>(lengths.size()) != count)
    return E_INVALIDARG;
  const std::vector<Run> runs = RunsBetweenCorners(mask, lengths);
  const Run* longest = nullptr;
  for (const Run& run : runs)
    if (!longest || run.length > longest->length)
      longest = &run;
  if (!longest)
    return VYR_FAIL("no side between two corners");
  const int a = longest->from;
  const int b = longest->to;
  std::vector<int> rest;
  for (int i = b; i != a; i = (i + 1) % count)
    rest.push_back(i);
  const int restCount = static_cast<int>(rest.size());
  const auto isCorner = [&](int p) { return mask[static_cast<std::size_t>(rest[static_cast<std::size_t>(p)])] != 0; };
  int f = -1;
  // Offset 0 is the end of the longest side and a corner itself, so the search starts at 1. The
  // first corner found makes the side after the longest one as short as it can be.
  for (int p = 1; p <= restCount - 3 && f < 0; ++p)
    if (isCorner(p))
      f = p;
  int g = -1;
  // The same from the other end. With 8 positions left and corners at 0, 2, 5 and 7, f is 2 and g
  // is 7, which gives sides of 2, 5 and 1 edges. When f is the only corner left, no g exists and
  // the layout fails.
  for (int p = restCount - 1; p >= 3 && p > f && g < 0; --p)
    if (isCorner(p))
      g = p;
  if (f < 0 || g < 0)
  {
    ClearSides1D();
    return VYR_FAIL("no corners beside the longest side");
  }
  const int ranges[4][2] = {{a, b == 0 ? count : b}, {b, b + f}, {b + f, b + g}, {b + g, a == 0 ? count : a}};
  VYR_TRY(InstallFourSides(ranges));
  const double limit = std::min(ratioLimit, kMaxRatio);
  // The lengths are read from the installed wires, so this check has to follow InstallFourSides,
  // and a refusal has to clear the sides again.
  const double l0 = GetSide1DLength(Get1DSide(0));
  const double l1 = GetSide1DLength(Get1DSide(1));
  const double l2 = GetSide1DLength(Get1DSide(2));
  const double l3 = GetSide1DLength(Get1DSide(3));
  if (l0 > l2 * limit || l1 > l3 * limit || l3 > l1 * limit)
  {
    ClearSides1D();
    return VYR_FAIL("the sides beside the longest one are out of proportion");
  }
  return S_OK;
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromShortestSide()
{
  double perimeter = 0.0;
  std::unique_ptr<std::vector<double>> lengths(GetExteriorEdgeLength(perimeter));
  std::vector<double> angles;
  VyrQelListOfTopologicalObject vertices;
  int count = 0;
  // The mask and the lengths come back as owned pointers, and either may be null, which is tested
  // before they are dereferenced.
  std::unique_ptr<std::vector<unsigned char>> mask(
    GetConvexCornersOneLoop(150.0 * M_PI / 180.0, count, angles, vertices));
  if (!lengths || !mask)
    return E_INVALIDARG;
  bool fallback = false;
  // DBL_MAX stands for no ratio limit and is cut to kMaxRatio inside. The fallback flag is not
  // passed on to the caller of this overload.
  return Build1DSidesFromShortestSide(DBL_MAX, *lengths, perimeter, *mask, fallback);
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromLongestSide()
{
  double perimeter = 0.0;
  std::unique_ptr<std::vector<double>> lengths(GetExteriorEdgeLength(perimeter));
  std::vector<double> angles;
  VyrQelListOfTopologicalObject vertices;
  int count = 0;
  std::unique_ptr<std::vector<unsigned char>> mask(
    GetConvexCornersOneLoop(150.0 * M_PI / 180.0, count, angles, vertices));
  if (!lengths || !mask)
    return E_INVALIDARG;
  return Build1DSidesFromLongestSide(DBL_MAX, *lengths, *mask);
}
