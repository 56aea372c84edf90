// The shape tests that decide whether a sweep source domain can be meshed as a mapped grid: one
// loop with four corners (or three, split at a fourth, with relaxed sources), or a ring of two loops.
#include "VyrQelPHMIntproSweepVol.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kCornerMin = 20.0;          // degrees
constexpr double kRelaxedCornerMin = 7.0;    // degrees, relaxed sources
constexpr double kCornerMax = 130.0;         // degrees: above, the vertex lies inside a side
// Together with kCornerMax this leaves a refused band: 120 degrees is a corner, 160 lies inside a
// side, and 140 is neither and fails the domain.
constexpr double kStraightTolerance = 25.0;  // degrees from 180 inside a side
constexpr double kSplitMinDeviation = 7.0;   // degrees from straight for a fourth corner
constexpr double kRatioLimit = 2.0;
// Applies only to a domain whose fourth corner was split off, not to every domain with relaxed
// sources.
constexpr double kRelaxedRatioLimit = 8.0;
// Limit on the summed turning of a chain. A chain above it in both directions is refused; above it
// in one, it counts as curved.
constexpr double kMaxTurning = 1.05;         // radians
constexpr double kMaxTurningDifference = 1.74;
constexpr double kOblongRatio = 5.0;
constexpr double kRingStraight = 30.0;       // degrees from 180 on a ring loop
constexpr double kRingUniform = 0.2;
constexpr double kRingLengthRatio = 2.0;
// Relative difference allowed between the closest vertex distance and the gap worked out from the
// loop lengths.
constexpr double kRingGapTolerance = 0.2;
constexpr double kNormalMin = 0.087;
constexpr double kShortChord = 1e-10;
constexpr double kEndTolerance = 0.01;  // of an edge's length

struct Point
{
  double x[3] = {0.0, 0.0, 0.0};
};

void VertexPoint(const VyrQelTopVertex* vertex, double xyz[3]) { vertex->GetCoorFromGeom(xyz); }

// Whether the edge runs along the use (true) or against it; E_UNEXPECTED when neither end fits.
HRESULT UseRunsForward(VyrQelTopEdgeUse* use, bool& forward)
{
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  if (!edge || !start || !end)
    return E_UNEXPECTED;
  double origin[3];
  VYR_TRY(edge->LocatePointUseGeometry(0.0, origin));
  double a[3];
  double b[3];
  VertexPoint(start, a);
  VertexPoint(end, b);
  // The tolerance scales with the edge, so the test works alike for short and long edges. On a
  // closed edge both vertices are the same point, so the first test matches and the edge reads as
  // forward.
  const double tolerance = kEndTolerance * edge->GetLength(0);
  if (VyrMathPoint(origin).DistanceTo(a) <= tolerance)
    forward = true;
  else if (VyrMathPoint(origin).DistanceTo(b) <= tolerance)
    forward = false;
  else
    return E_UNEXPECTED;
  return S_OK;
}

// The fraction runs in the direction of the use. On an edge running against it, 0.25 along the use
// is read at 0.75 on the edge.
HRESULT PointAlongUse(VyrQelTopEdgeUse* use, double fraction, double xyz[3])
{
  bool forward = true;
  VYR_TRY(UseRunsForward(use, forward));
  return use->GetEdge()->LocatePointUseGeometry(forward ? fraction : 1.0 - fraction, xyz);
}

// Fails on a chord shorter than kShortChord, which has no usable direction and would make the
// division blow up.
HRESULT UnitChord(const double from[3], const double to[3], double unit[3])
{
  const double length = VyrMathPoint(from).DistanceTo(to);
  if (length < kShortChord)
    return E_FAIL;
  for (int d = 0; d < 3; ++d)
    unit[d] = (to[d] - from[d]) / length;
  return S_OK;
}

void Cross(const double a[3], const double b[3], double c[3])
{
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double Angle(VyrQelTopEdgeUse* use, VyrQelTopEdgeUse* next) { return use->GetOriented3DAngle(next, 1, 0.0, 0); }

std::vector<VyrQelTopEdgeUse*> ContourUses(VyrQelTopDomainContour* contour)
{
  std::vector<VyrQelTopEdgeUse*> uses;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    uses.push_back(contour->GetComponentAt(i));
  return uses;
}
}  // namespace

// Samples the chain, takes a reference normal from three spread samples, then adds up the angle
// between successive chords, in radians, by the side of that normal it turns to. An arc fills one
// sum, an S shape both. Success with two zero sums means too few samples or a chain with no clear
// bend.
HRESULT VyrQelPHMIntproSweepVol::ComputeTurning(int count, VyrQelTopEdgeUse* const* uses, bool closed,
                                                double& positive, double& negative)
{
  positive = 0.0;
  negative = 0.0;
  if (count < 1 || !uses)
    return E_UNEXPECTED;
  // About ten samples along the chain.
  const int budget = (closed ? 10 : 9) - count;
  // Start vertices take count of the samples, and the budget is shared among the edges. An open
  // chain of 4 edges has a budget of 5: one further point each, plus one extra on the first edge.
  // With the end vertex that makes 10.
  const int each = std::max(0, budget / count);
  int remainder = std::max(0, budget - each * count);
  std::vector<Point> samples;
  for (int e = 0; e < count; ++e)
  {
    VyrQelTopEdgeUse* use = uses[e];
    if (!use || !use->GetEdge())
      return E_UNEXPECTED;
    bool forward = true;
    VYR_TRY(UseRunsForward(use, forward));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    Point first;
    VertexPoint(start, first.x);
    samples.push_back(first);
    int further = each;
    if (remainder > 0)
    {
      ++further;
      --remainder;
    }
    VyrQelListOfTopologicalObject parents;
    if (SUCCEEDED(use->GetEdge()->GetParentEdges(parents)) && parents.Size() == 1)
      further = std::min(further, 3);
    // The divisor further + 1 keeps the points strictly inside the edge, since its start is
    // already sampled and its end comes as the next start.
    for (int j = 1; j <= further; ++j)
    {
      Point p;
      const double fraction = static_cast<double>(j) / (further + 1);
      VYR_TRY(use->GetEdge()->LocatePointUseGeometry(forward ? fraction : 1.0 - fraction, p.x));
      samples.push_back(p);
    }
    // A closed chain returns to its first sample by the modulo below; adding its end vertex would
    // repeat that point and give a chord of zero length.
    if (!closed && e == count - 1)
    {
      Point last;
      VertexPoint(end, last.x);
      samples.push_back(last);
    }
  }
  const int n = static_cast<int>(samples.size());
  if (n < 3)
    return S_OK;
  // A reference normal from chords over thirds of the samples.
  double normal[3] = {0.0, 0.0, 0.0};
  bool found = false;
  const int third = std::max(1, n / 3);
  // With 10 samples third is 3, so the first try joins samples 0, 3 and 6, and later tries shift
  // by one if that stretch is too straight. An open chain must stay within its samples, while a
  // closed one may wrap round.
  for (int start = 0; start < 3 && !found && start + 2 * third < n + (closed ? third : 0); ++start)
  {
    const Point& p0 = samples[start];
    const Point& p1 = samples[(start + third) % n];
    const Point& p2 = samples[(start + 2 * third) % n];
    double u[3];
    double v[3];
    if (FAILED(UnitChord(p0.x, p1.x, u)) || FAILED(UnitChord(p1.x, p2.x, v)))
      return VYR_FAIL("two samples of the loop coincide");
    Cross(u, v, normal);
    const double norm = VyrMathVector(normal).Norm();
    // The cross product of two unit chords has the sine of the angle between them as its length,
    // so nearly aligned chords give no dependable normal.
    if (norm > kNormalMin)
    {
      for (double& c : normal)
        c /= norm;
      found = true;
    }
  }
  if (!found)
    return S_OK;
  // The two ends of an open chain have a chord on one side only, so no turning is measured there.
  const int from = closed ? 0 : 1;
  const int to = closed ? n : n - 1;
  for (int i = from; i < to; ++i)
  {
    const Point& before = samples[(i - 1 + n) % n];
    const Point& at = samples[i];
    const Point& after = samples[(i + 1) % n];
    double u[3];
    double v[3];
    VYR_TRY(UnitChord(before.x, at.x, u));
    VYR_TRY(UnitChord(at.x, after.x, v));
    double w[3];
    Cross(u, v, w);
    // Rounding can lift the length of the product just above 1, where asin is undefined, hence the
    // min. Nine chords over an evenly sampled quarter circle turn 10 degrees at each of 8 inner
    // samples, 80 degrees or about 1.40 in all.
    const double turning = std::asin(std::min(1.0, VyrMathVector(w).Norm()));
    if (w[0] * normal[0] + w[1] * normal[1] + w[2] * normal[2] > 0.0)
      positive += turning;
    else
      negative += turning;
  }
  return S_OK;
}

// Walks the uses until half of length is spent; length has to be the sum of their edge lengths.
// For edges of 4 and 6, half is 5: the first edge leaves 1, and the point lies at 1/6 of the
// second.
HRESULT VyrQelPHMIntproSweepVol::GetLoopMidPoint(int count, VyrQelTopEdgeUse* const* uses, double length,
                                                 double point[3])
{
  if (count < 1 || !uses || !uses[0] || !uses[0]->GetEdge())
    return E_UNEXPECTED;
  // The middle of one edge is the same in both directions, so the use's orientation need not be
  // found.
  if (count == 1)
    return uses[0]->GetEdge()->LocatePointUseGeometry(0.5, point);
  double remaining = 0.5 * length;
  for (int e = 0; e < count; ++e)
  {
    VyrQelTopEdgeUse* use = uses[e];
    if (!use || !use->GetEdge())
      return E_UNEXPECTED;
    const double edgeLength = use->GetEdge()->GetLength(0);
    // A half length that falls on a vertex, as with two edges of 5, returns that vertex. This
    // keeps rounding from carrying the walk past the last edge.
    if (std::fabs(remaining - edgeLength) <= kEndTolerance * edgeLength)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      if (!end)
        return E_UNEXPECTED;
      VertexPoint(end, point);
      return S_OK;
    }
    if (remaining < edgeLength)
      return PointAlongUse(use, remaining / edgeLength, point);
    remaining -= edgeLength;
  }
  return VYR_FAIL("the half length runs past the last edge use of the loop");
}

// Marks the most bent vertex that is not yet a corner. Angles of 170, 160 and 175 there give the
// second, with a deviation of 20 degrees. Angles of 180 or more never qualify, and on a tie the
// first one wins.
bool VyrQelPHMIntproSweepVol::SplitSideAtSharpestVertex(const std::vector<double>& angles,
                                                        std::vector<bool>& corner)
{
  if (corner.size() != angles.size())
    return false;
  int sharpest = -1;
  double deviation = 0.0;
  for (std::size_t i = 0; i < angles.size(); ++i)
    if (!corner[i] && 180.0 - angles[i] > deviation)
    {
      deviation = 180.0 - angles[i];
      sharpest = static_cast<int>(i);
    }
  if (sharpest < 0 || deviation <= kSplitMinDeviation)
    return false;
  corner[static_cast<std::size_t>(sharpest)] = true;
  return true;
}

// Finds the corners, cuts the contour into four chains at them, then compares opposite sides by
// length and turning. The contents of sides can be used only when the result is true, as several
// tests fail after it has been partly filled.
bool VyrQelPHMIntproSweepVol::IsMappableSingleLoopDomain(VyrQelTopDomain* domain, MappableSides& sides) const
{
  sides = MappableSides{};
  VyrQelTopDomainContour* contour = nullptr;
  int active = 0;
  for (int c = 0; c < domain->GetNumberOfContour(); ++c)
    if (VyrQelTopDomainContour* candidate = domain->GetDomainContour(c); candidate && candidate->IsActive())
    {
      contour = candidate;
      ++active;
    }
  if (active != 1)
    return false;
  const std::vector<VyrQelTopEdgeUse*> uses = ContourUses(contour);
  const int n = static_cast<int>(uses.size());
  if (n < 4)
    return false;
  for (VyrQelTopEdgeUse* use : uses)
    if (!use || !use->GetEdge())
      return false;
  const double cornerMin = _RelaxedSources ? kRelaxedCornerMin : kCornerMin;
  // corner[i]: the vertex at the end of use i is a corner; angles kept for the three-corner split.
  std::vector<bool> corner(n, false);
  std::vector<double> angles(n, 180.0);
  int corners = 0;
  for (int i = 0; i < n; ++i)
  {
    const double angle = Angle(uses[i], uses[(i + 1) % n]);
    angles[i] = angle;
    if (angle < cornerMin)
      return false;
    if (angle > kCornerMax)
    {
      if (std::fabs(angle - 180.0) > kStraightTolerance)
        return false;
      continue;
    }
    corner[i] = true;
    if (++corners > 4)
      return false;
  }
  if (corners < 3)
    return false;
  // The walk starts with the contour's first use; the stretch after the last corner joins the
  // first side, so that side 0 starts at the last corner of the walk. A fourth corner split off
  // below divides a side and leaves that start where it is.
  int last = n - 1;
  // Ends without a bounds test because at least three corners are marked by now.
  while (!corner[last])
    --last;
  double ratioLimit = kRatioLimit;
  if (corners == 3)
  {
    // Three corners are accepted only with relaxed sources, and only if some other vertex bends
    // enough to serve as the fourth.
    if (!_RelaxedSources)
      return false;
    if (!SplitSideAtSharpestVertex(angles, corner))
      return false;
    corners = 4;
    ratioLimit = kRelaxedRatioLimit;
  }
  std::vector<std::vector<VyrQelTopEdgeUse*>> chains(4);
  int side = 0;
  for (int k = 1; k <= n; ++k)
  {
    const int i = (last + k) % n;
    chains[side].push_back(uses[i]);
    // The walk ends on use last, itself a corner, which closes side 3 and must not open another.
    // With 6 uses and corners at 0, 2, 3 and 4, the sides are uses 5 and 0, 1 and 2, 3, and 4.
    if (corner[i] && k < n)
      ++side;
  }
  for (int s = 0; s < 4; ++s)
    for (VyrQelTopEdgeUse* use : chains[s])
      sides.lengths[s] += use->GetEdge()->GetLength(0);
  for (int pair = 0; pair < 2; ++pair)
  {
    const double a = sides.lengths[pair];
    const double b = sides.lengths[pair + 2];
    // The zero test comes first and guards the division. Opposite sides of 10 and 21 fail the
    // normal limit of 2 but pass the relaxed one.
    if (a <= 0.0 || b <= 0.0 || std::max(a, b) / std::min(a, b) > ratioLimit)
      return false;
  }
  sides.sideCount = 4;
  double turning[4] = {0.0, 0.0, 0.0, 0.0};
  bool curved = false;
  for (int s = 0; s < 4; ++s)
  {
    const int count = static_cast<int>(chains[s].size());
    if (count > kMaxSideEdges || count < 1)
      return false;
    sides.edgeCounts[s] = count;
    for (int e = 0; e < count; ++e)
      sides.edgeUses[s][e] = chains[s][e];
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    chains[s][0]->GetCurrentVertices(start, end);
    // Corner s is where side s starts, so side s runs from corner s to corner s + 1, and side 3
    // back to corner 0. The seam test below relies on this.
    sides.corners[s] = start;
    double positive = 0.0;
    double negative = 0.0;
    if (FAILED(ComputeTurning(count, sides.edgeUses[s], false, positive, negative)))
      return false;
    if (positive > kMaxTurning && negative > kMaxTurning)
      return false;
    turning[s] = std::max(positive, negative);
    if (turning[s] > kMaxTurning)
      curved = true;
  }
  // Here ratioLimit also tells that the fourth corner was split off; such a domain is accepted
  // only if none of its sides is curved.
  if (curved && ratioLimit == kRelaxedRatioLimit)
    return false;
  // Opposite sides should bend by similar amounts. A side turning 1.40 facing a straight one still
  // passes, one turning 1.80 does not.
  if (std::fabs(turning[0] - turning[2]) > kMaxTurningDifference ||
      std::fabs(turning[1] - turning[3]) > kMaxTurningDifference)
    return false;
  if (curved)
  {
    const double a = 0.5 * (sides.lengths[0] + sides.lengths[2]);
    const double b = 0.5 * (sides.lengths[1] + sides.lengths[3]);
    // A long curved domain can fold so that its long sides drift apart midway. With mean lengths
    // of 60 and 10 the ratio is 6, and the midpoints of the long sides may be at most 30 apart.
    if (std::max(a, b) / std::min(a, b) >= kOblongRatio)
    {
      const int longer = a > b ? 0 : 1;
      double p[3];
      double q[3];
      if (FAILED(GetLoopMidPoint(sides.edgeCounts[longer], sides.edgeUses[longer], sides.lengths[longer], p)) ||
          FAILED(GetLoopMidPoint(sides.edgeCounts[longer + 2], sides.edgeUses[longer + 2],
                                 sides.lengths[longer + 2], q)))
        return false;
      if (VyrMathPoint(p).DistanceTo(q) > 3.0 * std::min(a, b))
        return false;
    }
  }
  // A face closed by a seam: two corners coincide pairwise and one side vanishes.
  auto clearFourth = [&sides]()
  {
    sides.edgeCounts[3] = 0;
    sides.lengths[3] = 0.0;
    sides.corners[3] = nullptr;
    for (VyrQelTopEdgeUse*& use : sides.edgeUses[3])
      use = nullptr;
  };
  // Sides 1 and 3 each start and end at one vertex, so they are closed loops, and sides 0 and 2
  // both run between those two vertices. Side 0 is dropped and the rest move down, leaving loop,
  // seam, loop.
  if (sides.corners[1] == sides.corners[2] && sides.corners[0] == sides.corners[3])
  {
    for (int s = 0; s < 3; ++s)
    {
      sides.edgeCounts[s] = sides.edgeCounts[s + 1];
      sides.lengths[s] = sides.lengths[s + 1];
      sides.corners[s] = sides.corners[s + 1];
      for (int e = 0; e < kMaxSideEdges; ++e)
        sides.edgeUses[s][e] = sides.edgeUses[s + 1][e];
    }
    sides.sideCount = 3;
    clearFourth();
  }
  else if (sides.corners[0] == sides.corners[1] && sides.corners[2] == sides.corners[3])
  {
    // Here sides 0 and 2 are the closed loops, so dropping side 3 gives the same loop, seam, loop
    // order without moving anything.
    sides.sideCount = 3;
    clearFourth();
  }
  return true;
}

// Accepts two smooth loops of similar length whose distance fits a ring, and returns them as two
// sides that start at facing vertices. No corners are filled in. As above, sides counts only when
// the result is true.
bool VyrQelPHMIntproSweepVol::IsMappableRingDomain(VyrQelTopDomain* domain, MappableSides& sides) const
{
  sides = MappableSides{};
  std::vector<VyrQelTopDomainContour*> contours;
  for (int c = 0; c < domain->GetNumberOfContour(); ++c)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(c); contour && contour->IsActive())
      contours.push_back(contour);
  if (contours.size() != 2)
    return false;
  std::vector<VyrQelTopEdgeUse*> loops[2];
  double lengths[2] = {0.0, 0.0};
  bool uniform = true;
  for (int l = 0; l < 2; ++l)
  {
    loops[l] = ContourUses(contours[l]);
    const int n = static_cast<int>(loops[l].size());
    if (n < 1 || n > 4)
      return false;
    double shortest = 0.0;
    double longest = 0.0;
    for (int i = 0; i < n; ++i)
    {
      if (!loops[l][i] || !loops[l][i]->GetEdge())
        return false;
      // A ring loop may have no corner: every joint must be within 30 degrees of straight. A loop
      // of one edge is measured against itself, where it closes.
      if (std::fabs(Angle(loops[l][i], loops[l][(i + 1) % n]) - 180.0) > kRingStraight)
        return false;
      const double length = loops[l][i]->GetEdge()->GetLength(0);
      lengths[l] += length;
      shortest = i == 0 ? length : std::min(shortest, length);
      longest = std::max(longest, length);
    }
    const double mean = lengths[l] / n;
    // Uniform means that the edge lengths of a loop differ by at most a fifth of their mean: 9,
    // 10, 10 and 11 pass, 8 and 12 do not. Both loops have to satisfy it.
    if (mean <= 0.0 || (longest - shortest) / mean > kRingUniform)
      uniform = false;
  }
  if (std::min(lengths[0], lengths[1]) <= 0.0 ||
      std::max(lengths[0], lengths[1]) > kRingLengthRatio * std::min(lengths[0], lengths[1]))
    return false;
  // The closest pair of start vertices, one on each loop.
  double closest = -1.0;
  VyrQelTopVertex* anchors[2] = {nullptr, nullptr};
  for (VyrQelTopEdgeUse* a : loops[0])
    for (VyrQelTopEdgeUse* b : loops[1])
    {
      VyrQelTopVertex* sa = nullptr;
      VyrQelTopVertex* ea = nullptr;
      VyrQelTopVertex* sb = nullptr;
      VyrQelTopVertex* eb = nullptr;
      a->GetCurrentVertices(sa, ea);
      b->GetCurrentVertices(sb, eb);
      if (!sa || !sb)
        return false;
      double pa[3];
      double pb[3];
      VertexPoint(sa, pa);
      VertexPoint(sb, pb);
      const double d = VyrMathPoint(pa).DistanceTo(pb);
      if (closest < 0.0 || d < closest)
      {
        closest = d;
        anchors[0] = sa;
        anchors[1] = sb;
      }
    }
  // For two concentric circles the length difference over 2 pi is the difference of the radii.
  // Lengths of 50.3 and 31.4 give a gap of about 3.
  const double gap = std::fabs(lengths[0] - lengths[1]) / (2.0 * kPi);
  // Refuses loops that touch at a start vertex and loops of equal length; the latter would also
  // make the division by gap below meaningless.
  if (!(closest > 0.0) || gap == 0.0)
    return false;
  // A gap of at least _Size is enough. A narrower ring needs uniform loops and a closest distance
  // near the gap: for a gap of 3, between about 2.4 and 3.6.
  if (!(gap >= _Size || (uniform && std::fabs(closest - gap) / gap <= kRingGapTolerance)))
    return false;
  sides.sideCount = 2;
  for (int l = 0; l < 2; ++l)
  {
    const int n = static_cast<int>(loops[l].size());
    int shift = -1;
    for (int i = 0; i < n && i < kMaxSideEdges; ++i)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      loops[l][i]->GetCurrentVertices(start, end);
      if (start == anchors[l])
      {
        shift = i;
        break;
      }
    }
    if (shift < 0)
      return false;
    sides.edgeCounts[l] = n;
    sides.lengths[l] = lengths[l];
    // Rotates the loop so that it starts at its anchor: with the anchor at use 2 of 4, the order
    // becomes 2, 3, 0, 1.
    for (int i = 0; i < n; ++i)
      sides.edgeUses[l][i] = loops[l][(shift + i) % n];
  }
  double p[3];
  double q[3];
  // The loops start at their closest vertices, so their halfway points should be near each other
  // too. A large distance there means that the loops are badly off centre or do not run alike.
  if (FAILED(GetLoopMidPoint(sides.edgeCounts[0], sides.edgeUses[0], lengths[0], p)) ||
      FAILED(GetLoopMidPoint(sides.edgeCounts[1], sides.edgeUses[1], lengths[1], q)) ||
      VyrMathPoint(p).DistanceTo(q) > 3.0 * closest)
    return false;
  for (int l = 0; l < 2; ++l)
  {
    double positive = 0.0;
    double negative = 0.0;
    // The loops are measured as closed, so the turn at the anchor counts as well. Only a loop that
    // bends strongly both ways is refused, since a round one has to turn far in one direction.
    if (FAILED(ComputeTurning(sides.edgeCounts[l], sides.edgeUses[l], true, positive, negative)))
      return false;
    if (positive > kMaxTurning && negative > kMaxTurning)
      return false;
  }
  return true;
}
