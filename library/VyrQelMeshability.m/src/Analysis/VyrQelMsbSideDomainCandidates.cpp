// Four sides for a side domain of five edges: the join of two neighbouring edges that best balances
// the opposite sides, and the alternative layouts of a five-cornered side tried one after another.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <array>
#include <cfloat>
#include <memory>
#include <numbers>

namespace {

constexpr double kNullLength = 1e-12;            // below this a side has no length to compare
// A score of exactly this value is rejected as well, since AddCandidateSides tests with >=.
constexpr double kCandidateMaxRatio = 2.0;       // a layout whose opposite sides differ more is rejected
constexpr double kCornerLimit = 150.0 * std::numbers::pi / 180.0;

// The ratio of the longer to the shorter length. A side of no length (or an unknown one, -1) is the
// worst possible match, never the best.
double Ratio(double x, double y)
{
  // An unknown length of -1 also falls below kNullLength, so the test keeps both zero and negative
  // values out of the division.
  const double smaller = std::min(x, y);
  if (smaller < kNullLength)
    return DBL_MAX;
  return std::max(x, y) / smaller;
}

// The worse of the two opposite pairs decides, so a good pair cannot hide a bad one. Sides of 4,
// 2, 2, 2 give ratios 2 and 1 and score 2; a perfect match scores 1.
double Score(const std::array<double, 4>& sides)
{
  return std::max(Ratio(sides[0], sides[2]), Ratio(sides[1], sides[3]));
}

}  // namespace

// Runs the search without a ratio limit. A layout with a side of no length still scores DBL_MAX
// and fails the strict comparison, so it is refused even here.
HRESULT VyrQelMsbSideDomain::Build1DSidesFiveEdges()
{
  double perimeter = 0.0;
  std::unique_ptr<std::vector<double>> lengths(GetExteriorEdgeLength(perimeter));
  if (!lengths)
    return VYR_FAIL("the exterior edge lengths are missing");
  return Build1DSidesFiveEdges(DBL_MAX, *lengths);
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFiveEdges(double ratioLimit, const std::vector<double>& lengths)
{
  if (lengths.size() != 5 || NumExteriorEdges() != 5)
    return VYR_FAIL("five exterior edges are needed");
  const auto& l = lengths;
  // Join j merges edges j and j+1 (join 0 merges edges 4 and 0); the candidates in their order.
  const std::array<std::array<double, 4>, 5> candidates = {{
    {l[4] + l[0], l[1], l[2], l[3]},
    {l[0] + l[1], l[2], l[3], l[4]},
    {l[0], l[1] + l[2], l[3], l[4]},
    {l[0], l[1], l[2] + l[3], l[4]},
    {l[0], l[1], l[2], l[3] + l[4]},
  }};
  int kept = -1;
  double keptScore = 0.0;
  for (int c = 0; c < 5; ++c)
  {
    const double score = Score(candidates[static_cast<std::size_t>(c)]);
    // The first layout kept has to beat ratioLimit, later ones have to beat the layout kept so
    // far. Both tests are strict, so a tie stays with the lower join number. Lengths 1, 1, 2, 2, 2
    // score 2 for join 0 and 1 for join 1, which is kept.
    if ((kept < 0 && score < ratioLimit) || (kept >= 0 && score < keptScore))
    {
      kept = c;
      keptScore = score;
    }
  }
  if (kept < 0)
    return VYR_FAIL("no join of two edges balances the opposite sides");

  // The side ranges, starting with the side that holds edge 0.
  std::array<std::pair<int, int>, 4> ranges;
  // Join 0 runs over the end of the edge list, from edge 4 through edge 0 up to vertex 1, which
  // the loop below cannot express.
  if (kept == 0)
    ranges = {{{4, 1}, {1, 2}, {2, 3}, {3, 4}}};
  else
  {
    const int joined = kept - 1;  // edges joined and joined + 1
    int k = 0;
    for (int i = 0; i < 5; ++i)
    {
      if (i == joined + 1)
        continue;
      // The joined side spans two edges and the edge after it is skipped. For join 1 this gives
      // {0,2}, {2,3}, {3,4} and {4,5}.
      ranges[static_cast<std::size_t>(k++)] = {i, i == joined ? i + 2 : i + 1};
    }
    for (auto& range : ranges)
      range.second %= 5;
  }
  // The earlier sides are dropped only once a join has been chosen, so a failed search leaves them
  // in place.
  ClearSides1D();
  for (const auto& [from, to] : ranges)
  {
    VyrQelTopWire* wire = CreateWire(*_ExteriorEdges, from, to == 0 ? 5 : to);
    if (!wire)
      break;
    // A wire that is not appended has no other owner here and must be deleted. The missing side
    // then shows up in the size check below.
    if (HasWire(wire))
      delete wire;
    else
      _Sides1D.Append(wire);
  }
  // The joined side counts two edges and the other three one each, 2 + 1 + 1 + 1 = 5. Anything
  // else clears the sides, so no partial set remains.
  int covered = 0;
  for (const VyrQelTopWire* wire : VyrTyped<const VyrQelTopWire>(_Sides1D))
    covered += wire->GetNbEdge();
  if (_Sides1D.Size() != 4 || covered != 5)
  {
    ClearSides1D();
    return VYR_FAIL("the joined sides do not cover the five edges");
  }
  return S_OK;
}

// Builds the layouts once. The flag is set before the checks, so a domain that does not qualify is
// not examined again; later calls answer from the stored list.
HRESULT VyrQelMsbSideDomain::BuildFiveCornerCandidates()
{
  if (_CandidatesBuilt)
    return _CandidateSides.IsEmpty() ? S_FALSE : S_OK;
  _CandidatesBuilt = 1;
  if (_NumberOfLoops != 1 || NumExteriorEdges() != 5)
    return S_FALSE;
  std::vector<double> angles;
  VyrQelListOfTopologicalObject vertices;
  int count = 0;
  std::unique_ptr<std::vector<unsigned char>> mask(GetConvexCornersOneLoop(kCornerLimit, count, angles, vertices));
  if (!mask || count != 5)
    return S_FALSE;
  // Leaving out one corner joins the two edges that meet there. A refused layout appends nothing,
  // so the result depends on whether the list is still empty at the end.
  for (int skipped = 0; skipped < 5; ++skipped)
  {
    std::vector<unsigned char> layout(5, 1);
    layout[static_cast<std::size_t>(skipped)] = 0;
    AddCandidateSides(layout);
  }
  return _CandidateSides.IsEmpty() ? S_FALSE : S_OK;
}

HRESULT VyrQelMsbSideDomain::AddCandidateSides(const std::vector<unsigned char>& cornerMask)
{
  std::vector<int> corners;
  for (std::size_t i = 0; i < cornerMask.size(); ++i)
    if (cornerMask[i])
      corners.push_back(static_cast<int>(i));
  const int count = NumExteriorEdges();
  if (corners.size() != 4 || static_cast<int>(cornerMask.size()) != count)
    return E_INVALIDARG;
  double perimeter = 0.0;
  std::unique_ptr<std::vector<double>> lengths(GetExteriorEdgeLength(perimeter));
  if (!lengths)
    return VYR_FAIL("the exterior edge lengths are missing");
  // Adds the edge lengths from one corner up to the next, wrapping past the last edge. With
  // corners 1, 2, 3 and 4, sum(4, 1) is the length of edge 4 plus that of edge 0.
  const auto sum = [&lengths, count](int from, int to) {
    double total = 0.0;
    for (int i = from; i != to; i = (i + 1) % count)
      total += (*lengths)[static_cast<std::size_t>(i)];
    return total;
  };
  const int p = corners[0];
  const int q = corners[1];
  const int r = corners[2];
  const int t = corners[3];
  const std::array<double, 4> sides = {sum(p, q), sum(q, r), sum(r, t), sum(t, p)};
  if (Score(sides) >= kCandidateMaxRatio)
    return S_FALSE;
  // The first range is the one that holds edge 0. If the first corner is not 0, that is the
  // wrapping range from t to p.
  const std::array<std::pair<int, int>, 4> ranges =
    p == 0 ? std::array<std::pair<int, int>, 4>{{{0, q}, {q, r}, {r, t}, {t, 0}}}
           : std::array<std::pair<int, int>, 4>{{{t, p}, {p, q}, {q, r}, {r, t}}};
  // The wires stay owned here until all four exist, so a failure halfway frees them and leaves no
  // incomplete group in _CandidateSides.
  std::array<std::unique_ptr<VyrQelTopWire>, 4> wires;
  for (std::size_t i = 0; i < 4; ++i)
  {
    wires[i].reset(CreateWire(*_ExteriorEdges, ranges[i].first, ranges[i].second));
    if (!wires[i])
      return S_FALSE;
  }
  // Once three sides are already present, the fourth is just the rest of the loop, so the layout
  // brings nothing new.
  if (HasWire(wires[0].get()) && HasWire(wires[1].get()) && HasWire(wires[2].get()))
    return S_FALSE;
  for (auto& wire : wires)
    _CandidateSides.Append(wire.release());
  return S_OK;
}

// Steps to the next layout and puts its four wires into _Sides1D; S_FALSE tells that none is left.
// The first step saves the present sides in _SavedSides.
HRESULT VyrQelMsbSideDomain::SelectNextCandidate()
{
  if (BuildFiveCornerCandidates() != S_OK)
    return S_FALSE;
  if (_CurrentCandidate < 0)
  {
    if (_CandidateSides.Size() < 4)
      return S_FALSE;
    _SavedSides.RemoveAll();
    _SavedSides.Append(_Sides1D);
  }
  ++_CurrentCandidate;
  if (_CandidateSides.Size() < 4 * (_CurrentCandidate + 1))
    return S_FALSE;
  // The wires taken out of the list here are still listed in _SavedSides or _CandidateSides.
  _Sides1D.RemoveAll();
  // The layouts lie in the list in groups of four, and operator[] counts from 1: layout 0 reads
  // entries 1 to 4, layout 1 entries 5 to 8.
  for (int k = 0; k < 4; ++k)
    _Sides1D.Append(_CandidateSides[4 * _CurrentCandidate + k + 1]);
  return S_OK;
}
