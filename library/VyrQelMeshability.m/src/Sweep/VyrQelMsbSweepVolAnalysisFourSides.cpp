// The sweep ends of a region grouped into four sides: either two sides that touch all three others
// (a split cylinder, a half cylinder), whose two other sides are the ends, or a ring of four sides (a
// tube, a washer), where the shape decides which pair of opposite sides is swept between.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrIQelTopology.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kFourSides = 4;
constexpr double kWidthSpread = 2.0;         // longest across a side at most twice its shortest
constexpr double kWidthFactor = 5.0;         // of the mean width: a lateral band this high is long
constexpr double kManyTurns = 3.0 * std::numbers::pi;  // 540 degrees of turning along a 1D side
// The band height that PreferSecondPair derives from a lateral's area must beat its measured mean
// width by at least 1.1 percent; a mean width of 10 needs a band height of 10.11 or more.
constexpr double kWidthMargin = 1.011;
constexpr double kLoopLengthSpread = 0.9;    // ring loop lengths within 10 percent
constexpr double kBandAreaSpread = 0.81;     // a ring's area against its loop length times its width
constexpr double kHeightSpread = 0.9;        // shortest height at least 0.9 of the longest
constexpr double kTinyLength = 1e-12;
constexpr double kChordCosine = 0.989;       // about 8.5 degrees off the chord

// Connected pieces of a set of edges, joined through their vertices.
int CountEdgeLoops(const VyrQelListOfTopologicalObject& edges)
{
  // Union-find over the edges: each starts as its own root, edges sharing a vertex are merged, and
  // the roots left are the pieces. Edges (v1,v2), (v2,v3), (v4,v5) give 2. An open chain counts as
  // one piece just like a closed loop, and an empty list gives 0.
  const int count = edges.Size();
  std::vector<int> parent(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    parent[static_cast<std::size_t>(i)] = i;
  const auto root = [&parent](int i) {
    while (parent[static_cast<std::size_t>(i)] != i)
      i = parent[static_cast<std::size_t>(i)];
    return i;
  };
  std::vector<std::array<VyrQelTopVertex*, 2>> ends(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    // The ends start out null, so a null list entry touches nothing and counts as a piece of its
    // own.
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(i));
    if (edge)
      edge->GetVertices(ends[static_cast<std::size_t>(i)][0], ends[static_cast<std::size_t>(i)][1]);
  }
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
    {
      const auto& a = ends[static_cast<std::size_t>(i)];
      const auto& b = ends[static_cast<std::size_t>(j)];
      // The null checks keep two edges that both lack a vertex from being joined through the
      // missing one.
      const bool touch = (a[0] && (a[0] == b[0] || a[0] == b[1])) || (a[1] && (a[1] == b[0] || a[1] == b[1]));
      if (touch)
        parent[static_cast<std::size_t>(root(i))] = root(j);
    }
  int pieces = 0;
  for (int i = 0; i < count; ++i)
    if (root(i) == i)
      ++pieces;
  return pieces;
}

VyrMathPoint Coordinates(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// Whether the point lies on the chord from start to end, seen from the point.
bool OnChord(const VyrMathPoint& point, const VyrMathPoint& start, const VyrMathPoint& end, bool& tiny)
{
  // Both vectors point from the end side towards the start, so they are parallel when the point
  // lies between the two. With start 0 and end 10, point 4 gives -4 and -6, cosine 1; point 12
  // gives -12 and 2, cosine -1.
  const VyrMathVector toStart = start - point;
  const VyrMathVector fromEnd = point - end;
  // A point on top of either end has no usable direction to normalize, so it is reported through
  // tiny and the answer is false.
  tiny = toStart.Norm() < kTinyLength || fromEnd.Norm() < kTinyLength;
  if (tiny)
    return false;
  return toStart.Normalized() * fromEnd.Normalized() >= kChordCosine;
}

// The width range across a side. Without neighbouring sides the measure does not build the 1D sides
// of a one-loop side, so they are built first, all four of them.
HRESULT WidthAcross(VyrQelMsbSideDomain* side, double& shortest, double& longest)
{
  if (side->GetNumberOfLoops() == 1)
    VYR_TRY(side->Build1DSides(1, 0, nullptr));
  return side->GetSideThickness(shortest, longest, nullptr, nullptr, DBL_MAX, DBL_MAX);
}

// The point halfway along the edge's tessellation; false for an edge without curve on support.
bool MiddleOnTessellation(const VyrQelTopEdge* edge, VyrMathPoint& middle)
{
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return false;
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, xyz);
  middle = VyrMathPoint(xyz);
  return true;
}

}  // namespace

// Finds the candidate ends from the neighbour counts, then checks them: they must not touch, must
// have equally many boundary wires and must be orderable. Failures after the choice can leave the
// indices set, so the result has to be tested before the indices are used.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifyFourSides()
{
  // Cleared first so that the early failures below leave no ends from a former run.
  _SourceIndex = -1;
  _TargetIndex = -1;
  const int n = GetNumberOfSides();
  // The adjacency is read as a flat 4 by 4 table, so its size is checked before the lambda below
  // indexes it.
  if (n != kFourSides || _AdjacencySize != kFourSides)
    return VYR_FAIL("the four-side rule needs the adjacency of four sides");
  const auto adjacent = [this](int i, int j) {
    // Row by row: sides 2 and 3 are looked up at 2 * 4 + 3 = 11.
    return _SideAdjacency[static_cast<std::size_t>(i * _AdjacencySize + j)] != 0;
  };
  const auto mixed = [this](int i) {
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    return side && side->IsMixedInterface();
  };

  // The number of sides with three neighbours tells the layouts apart: two means a split or half
  // cylinder, none means a ring.
  std::vector<int> threeNeighbours;
  for (int i = 0; i < n; ++i)
  {
    const int count = GetSideNeighbourCount(i);
    if (count != 2 && count != 3)
      return VYR_FAIL("a side of a four-sided region touches fewer than two or all other sides");
    if (count == 3)
      threeNeighbours.push_back(i);
  }
  // Four sides that all touch each other, as on a tetrahedron, also end here, since no pair is
  // left that could serve as separate ends.
  if (threeNeighbours.size() > 2)
    return VYR_FAIL("three sides of a four-sided region touch all others");
  // With a symmetric adjacency this cannot occur: 3 + 2 + 2 + 2 = 9 is odd, while each contact is
  // counted twice.
  if (threeNeighbours.size() == 1)
    return VYR_FAIL("only one side of a four-sided region touches all others");

  bool ring = false;
  if (threeNeighbours.size() == 2)
  {
    std::vector<int> ends;
    for (int i = 0; i < n; ++i)
      if (i != threeNeighbours[0] && i != threeNeighbours[1])
        ends.push_back(i);
    // The two remaining sides have two neighbours each, and those are the two laterals, so the
    // ends cannot touch each other.
    _SourceIndex = ends[0];
    _TargetIndex = ends[1];
    // A lateral has to be mappable only when topology is respected or its interface is mixed. If
    // it is not, the method returns S_OK with both indices at -1, so a caller must look at the
    // indices as well as the result.
    for (int lateral : threeNeighbours)
      if ((_RespectTopology || mixed(lateral)) &&
          !CanMapSideBetween(GetSideDomain(lateral), GetSideDomain(_SourceIndex), GetSideDomain(_TargetIndex)))
      {
        _SourceIndex = -1;
        _TargetIndex = -1;
        return S_OK;
      }
  }
  else
  {
    ring = true;
    // Sides under no mapping constraint keep their 1, so the flag means "may serve as a lateral",
    // not that a mapping was tested.
    std::array<unsigned char, kFourSides> mappable{1, 1, 1, 1};
    for (int i = 0; i < n; ++i)
    {
      if (!_RespectTopology && !mixed(i))
        continue;
      // If this side becomes a lateral, its two neighbours in the ring are the ends, so the
      // mapping is tested between them.
      std::vector<int> neighbours;
      for (int j = 0; j < n && neighbours.size() < 2; ++j)
        if (j != i && adjacent(i, j))
          neighbours.push_back(j);
      if (neighbours.size() < 2)
        return VYR_FAIL("a ring side lacks one of its two neighbours");
      if (!CanMapSideBetween(GetSideDomain(i), GetSideDomain(neighbours[0]), GetSideDomain(neighbours[1])))
        mappable[static_cast<std::size_t>(i)] = 0;
    }
    // The laterals are an opposite pair. In the ring 0-1-2-3, if 0 and 1 are both unmappable, each
    // of the pairs 0,2 and 1,3 holds one of them and neither choice of ends can work.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (adjacent(i, j) && !mappable[static_cast<std::size_t>(i)] && !mappable[static_cast<std::size_t>(j)])
          return VYR_FAIL("two neighbouring ring sides cannot be mapped as laterals");

    // Splits the sides by the cached or the freshly computed flat ring test; a missing side counts
    // as not flat.
    const auto partition = [this, n](std::vector<int>& flat, std::vector<int>& others, bool fresh) {
      flat.clear();
      others.clear();
      for (int i = 0; i < n; ++i)
      {
        VyrQelMsbSideDomain* side = GetSideDomain(i);
        const bool isFlat = side && (fresh ? side->IsFlatRing() : side->IsFlatRingCached());
        (isFlat ? flat : others).push_back(i);
      }
    };
    // Two flat rings decide with the shape tests; any other count takes the fixed pairing of side 0.
    const auto decideOnRings = [&](int f0, int f1) {
      std::vector<int> others;
      for (int i = 0; i < n; ++i)
        if (i != f0 && i != f1)
          others.push_back(i);
      const int n0 = others[0];
      const int n1 = others[1];
      const bool laterals = mappable[static_cast<std::size_t>(n0)] && mappable[static_cast<std::size_t>(n1)];
      // When topology is respected and a flat ring cannot be a lateral, the flat rings stay the
      // ends even if the shape tests prefer the other pair.
      const bool ringsUnmappable =
        _RespectTopology && (!mappable[static_cast<std::size_t>(f0)] || !mappable[static_cast<std::size_t>(f1)]);
      // The shape tests run only if both other sides can be laterals; otherwise n0 becomes the
      // source straight away.
      _SourceIndex = laterals && (!PreferSecondPair(f0, f1, n0, n1) || ringsUnmappable) ? f0 : n0;
      _TargetIndex = -1;
      // The target is looked up by adjacency and not taken as f1 or n1, because the two rings
      // passed in may be neighbours. In a ring, the one side not touching the source is its
      // opposite.
      for (int i = 0; i < n && _TargetIndex < 0; ++i)
        if (i != _SourceIndex && !adjacent(i, _SourceIndex))
          _TargetIndex = i;
    };
    // Pairs side 0 with its opposite o and leaves p and q as the other pair. In the ring 0-1-2-3,
    // side 0 touches 1 and 3, and 1 touches 2 but not 3, so the last case gives o = 2, p = 1, q =
    // 3.
    const auto decideFixed = [&]() -> HRESULT {
      int o = -1;
      int p = -1;
      int q = -1;
      if (!adjacent(0, 1))
      {
        if (!adjacent(0, 2) || !adjacent(1, 2) || adjacent(2, 3))
          return VYR_FAIL("the four ring sides are not paired as a ring");
        o = 1, p = 2, q = 3;
      }
      else if (adjacent(0, 2) && !adjacent(0, 3))
        o = 3, p = 1, q = 2;
      else if (adjacent(1, 2) && !adjacent(1, 3))
        o = 2, p = 1, q = 3;
      else
        return VYR_FAIL("the four ring sides are not paired as a ring");
      _SourceIndex = 0;
      _TargetIndex = o;
      if (PreferSecondPair(0, o, p, q))
      {
        // Switching the ends to p and q turns 0 and o into laterals. With topology respected, both
        // must then be mappable between p and q, or the first pairing is kept.
        const bool keep = _RespectTopology &&
                          !(CanMapSideBetween(GetSideDomain(0), GetSideDomain(p), GetSideDomain(q)) &&
                            CanMapSideBetween(GetSideDomain(o), GetSideDomain(p), GetSideDomain(q)));
        if (!keep)
        {
          _SourceIndex = p;
          _TargetIndex = q;
        }
      }
      return S_OK;
    };

    std::vector<int> flat;
    std::vector<int> others;
    partition(flat, others, false);
    if (flat.empty())
      return VYR_FAIL("no side of a four-sided ring is a flat ring");
    if (flat.size() == 2)
    {
      // Two flat rings that touch cannot both be ends, so the cached answers are doubted and the
      // flat ring test is run afresh.
      if (adjacent(flat[0], flat[1]))
      {
        // Remembered before the new partition clears the list. If the fresh test leaves a single
        // ring other than this one, the two are still decided on as a pair.
        const int secondRing = flat[1];
        partition(flat, others, true);
        if (flat.size() == 2)
          decideOnRings(flat[0], flat[1]);
        else if (flat.size() == 1 && flat[0] != secondRing)
          decideOnRings(flat[0], secondRing);
        else
          VYR_TRY(decideFixed());
      }
      else
        decideOnRings(flat[0], flat[1]);
    }
    else if (flat.size() == 1)
    {
      // A single flat ring is accepted only if every side of the region has two loops.
      for (int i = 0; i < n; ++i)
        if (!GetSideDomain(i) || GetSideDomain(i)->GetNumberOfLoops() != 2)
          return VYR_FAIL("a ring region with one flat ring has a side without two loops");
      VYR_TRY(decideFixed());
    }
    else
      VYR_TRY(decideFixed());
  }

  // Clears the ends of a ring only; with the split cylinder layout, the indices stay set when the
  // boundary comparison fails.
  const auto reset = [this, ring] {
    if (ring)
    {
      _SourceIndex = -1;
      _TargetIndex = -1;
    }
  };
  if (_SourceIndex < 0 || _TargetIndex < 0)
  {
    _SourceIndex = -1;
    _TargetIndex = -1;
    return VYR_FAIL("the four-side rule found no ends");
  }
  if (adjacent(_SourceIndex, _TargetIndex))
    return VYR_FAIL("the two ends of a four-sided region touch");
  VyrIQelTopology* topology = _TopManager ? _TopManager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!algorithms)
  {
    _SourceIndex = -1;
    _TargetIndex = -1;
    return VYR_FAIL("the four-side rule needs the topology's algorithm layer");
  }
  // Merges the faces of all the side's domains into one skin and counts its boundary wires: a disc
  // has one, a washer two, so a disc cannot be paired with a washer. A missing side contributes no
  // faces.
  const auto boundaryWires = [algorithms](VyrQelMsbSideDomain* side) {
    VyrQelTopSkin skin(algorithms, 1);
    if (side && side->GetDomains())
      for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
        if (domain)
          skin.AddFaces(domain->GetFaces());
    return skin.GetNbBoundaryWires();
  };
  if (boundaryWires(GetSideDomain(_SourceIndex)) != boundaryWires(GetSideDomain(_TargetIndex)))
  {
    reset();
    return VYR_FAIL("the two ends of a four-sided region have different boundaries");
  }

  if (!GetSideDomain(_SourceIndex) || !GetSideDomain(_TargetIndex))
    return VYR_FAIL("an end of a four-sided region is missing");
  if (!OrderSourceTarget())
    return VYR_FAIL("the ends of a four-sided region cannot be ordered");
  // Only the laterals are tested for dangling edges; the two ends are exempt.
  if (_RespectTopology)
    for (int i = 0; i < n; ++i)
      if (i != _SourceIndex && i != _TargetIndex && GetSideDomain(i) && GetSideDomain(i)->HasFreeEdgeEnd())
        return VYR_FAIL("a lateral side has a dangling edge");
  return S_OK;
}

// True means that c and d should be the ends instead of a and b. A break in a lateral decides for
// c and d at once; after that each test can veto the change, and a failed measurement also keeps a
// and b.
bool VyrQelMsbSweepVolAnalysis::PreferSecondPair(int a, int b, int c, int d)
{
  if (a < 0 || b < 0)
    return false;
  if (LateralBreaksBetween(a, b, c, d))
    return true;
  VyrQelMsbSideDomain* sideA = GetSideDomain(a);
  VyrQelMsbSideDomain* sideB = GetSideDomain(b);
  VyrQelMsbSideDomain* sideC = GetSideDomain(c);
  VyrQelMsbSideDomain* sideD = GetSideDomain(d);
  if (!sideA || !sideB || !sideC || !sideD)
    return false;
  // With topology respected, the change is refused when both laterals consist of several domains.
  if (_RespectTopology && sideC->GetNumberOfDomains() != 1 && sideD->GetNumberOfDomains() != 1)
    return false;
  double height = 0.0;
  // Laterals of even height already suit a sweep from a to b, so the pair is kept. Only the
  // verdict matters here, not the height itself.
  if (CheckLateralHeights(a, b, kFourSides, height))
    return false;

  double minA = 0.0;
  double maxA = 0.0;
  double minB = 0.0;
  double maxB = 0.0;
  if (FAILED(WidthAcross(sideA, minA, maxA)) || FAILED(WidthAcross(sideB, minB, maxB)))
    return false;
  // Each end must be fairly even in width, and the two comparable. Widths of 1 to 1.8 on a and 1
  // to 2.5 on b fail, as 2.5 exceeds twice b's shortest.
  if (maxA > kWidthSpread * minA || maxB > kWidthSpread * minB || maxA > kWidthSpread * maxB ||
      maxB > kWidthSpread * maxA)
    return false;

  // The boundary is one closed wire when the loop through its first edge holds all its edges; a ring's
  // boundary is two loops and never is.
  const auto closedWire = [](VyrQelMsbSideDomain* side) {
    VyrQelListOfTopologicalObject* exterior = side->GetExteriorEdges();
    auto* first = exterior && exterior->Size() > 0 ? static_cast<VyrQelTopEdge*>(exterior->GetFastAt(0)) : nullptr;
    VyrQelTopWire* wire = first ? side->CreateExteriorClosedWire(first) : nullptr;
    const bool exists = wire && wire->GetNbEdge() == exterior->Size();
    // The wire is made for this test alone and is deleted here; exterior is only read when a wire
    // exists, hence not null.
    delete wire;
    return exists;
  };
  const bool closedC = closedWire(sideC);
  const bool closedD = closedWire(sideD);
  if (closedC && closedD)
    return false;

  // Five times the mean of the four end widths: 1, 2, 1 and 2 average 1.5, so a lateral has to be
  // at least 7.5 high.
  const double width = kWidthFactor * (minA + maxA + minB + maxB) / 4.0;
  // A ring's band height: its area over its mean loop length.
  const auto measure = [](VyrQelMsbSideDomain* side, double& meanWidth, double& bandHeight) {
    double minimum = 0.0;
    double maximum = 0.0;
    double first = 0.0;
    double second = 0.0;
    if (FAILED(WidthAcross(side, minimum, maximum)) || FAILED(side->GetTwoLoopsLength(first, second)))
      return false;
    const double area = side->GetArea();
    if (area <= 0.0)
      return false;
    meanWidth = (minimum + maximum) / 2.0;
    // For a cylinder of radius 1 and height 10, the area of about 62.8 over loops of about 6.28
    // gives 10.
    bandHeight = area / ((first + second) / 2.0);
    return true;
  };
  double widthC = 0.0;
  double heightC = 0.0;
  if (!measure(sideC, widthC, heightC) || width > heightC)
    return false;
  double turn0 = 0.0;
  double turn1 = 0.0;
  // A lateral that winds more than one and a half turns along either 1D side settles it without
  // measuring d. If an angle cannot be had, the shortcut is skipped and the width tests go on.
  if (SUCCEEDED(sideC->GetTurningAngle(0, turn0)) && SUCCEEDED(sideC->GetTurningAngle(1, turn1)) &&
      (turn0 > kManyTurns || turn1 > kManyTurns))
    return true;
  if (widthC * kWidthMargin > heightC)
    return false;
  double widthD = 0.0;
  double heightD = 0.0;
  if (!measure(sideD, widthD, heightD))
    return false;
  return widthD * kWidthMargin <= heightD && width <= heightD;
}

// Walks from a towards b over one lateral, front by front, and reports a break when the shared
// edges or a later front fall into several pieces. Failures and missing sides count as no break.
bool VyrQelMsbSweepVolAnalysis::LateralBreaksBetween(int a, int b, int c, int d)
{
  if (a < 0 || b < 0 || c < 0 || d < 0 || !_TopManager)
    return false;
  VyrQelMsbSideDomain* sideA = GetSideDomain(a);
  VyrQelMsbSideDomain* sideB = GetSideDomain(b);
  VyrQelMsbSideDomain* sideC = GetSideDomain(c);
  VyrQelMsbSideDomain* sideD = GetSideDomain(d);
  if (!sideA || !sideB || !sideC || !sideD)
    return false;
  // The lateral with fewer domains is walked; on a tie it is c.
  VyrQelMsbSideDomain* walked = sideD->GetNumberOfDomains() < sideC->GetNumberOfDomains() ? sideD : sideC;

  VyrQelTopManager* manager = _TopManager;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  // Releases the domain key on every way out below, including the early returns.
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Domain); });
  VyrQelListOfTopologicalObject fromA;
  VyrQelListOfTopologicalObject fromB;
  if (FAILED(GetCommonExteriorEdges(sideA, walked, fromA)) || FAILED(GetCommonExteriorEdges(sideB, walked, fromB)))
    return false;
  if (CountEdgeLoops(fromA) >= 2 || CountEdgeLoops(fromB) >= 2)
    return true;

  // The walk is bounded by the lateral's edge count. With 12 edges and fronts of 4, steps goes 4,
  // 8, 12 and the loop stops after three rounds, even if b was not reached.
  const int limit = walked->GetNumberEdges();
  VyrQelListOfTopologicalObject front = fromA;
  for (int steps = 0; steps < limit && front.Size() > 0;)
  {
    VyrQelListOfTopologicalObject next;
    unsigned char reached = 0;
    // Arriving at b with the front still in one piece means that the lateral does not break.
    if (FAILED(WalkLateralFaces(front, walked, sideB, next, reached)) || reached)
      return false;
    if (CountEdgeLoops(next) > 1)
      return true;
    steps += std::max(1, front.Size());
    front = next;
  }
  return false;
}

// Checks whether the sides other than first and second span one nearly constant height. Straight
// 1D sides supply it for one-loop sides, the thickness across for the others.
bool VyrQelMsbSweepVolAnalysis::CheckLateralHeights(int first, int second, int count, double& height)
{
  height = -1.0;
  VyrQelMsbSideDomain* s1 = GetSideDomain(first);
  VyrQelMsbSideDomain* s2 = GetSideDomain(second);
  if (!s1 || !s2 || !s1->GetExteriorEdges() || s1->NumExteriorEdges() == 0)
    return false;
  VyrQelListOfTopologicalObject* edges = s1->GetEdgeList();
  if (!edges)
    return false;
  // Vertices of the first end, used to recognise the wires that leave it. Null entries may get in,
  // so the lookup rejects a null vertex itself.
  std::vector<const VyrQelTopVertex*> onFirst;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*edges))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (edge)
      edge->GetVertices(a, b);
    onFirst.push_back(a);
    onFirst.push_back(b);
  }
  const auto isOnFirst = [&onFirst](const VyrQelTopVertex* vertex) {
    return vertex && std::find(onFirst.begin(), onFirst.end(), vertex) != onFirst.end();
  };

  double shortest = DBL_MAX;
  double longest = -1.0;
  int values = 0;
  // Heights of 10 and 9.5 agree at 0.95; 10 and 8.9 do not. The lower bound on the longest also
  // keeps the division away from zero.
  const auto heightsAgree = [&]() { return longest >= kTinyLength && shortest / longest >= kHeightSpread; };
  for (int k = 0; k < count && k < GetNumberOfSides(); ++k)
  {
    if (k == first || k == second)
      continue;
    VyrQelMsbSideDomain* side = GetSideDomain(k);
    if (!side || FAILED(side->Build1DSides(0, 1, nullptr)))
      return false;
    if (side->GetNumberOfLoops() == 1)
    {
      for (int i = 0; i < side->GetNumberOf1DSides() && i < kFourSides; ++i)
      {
        VyrQelTopWire* wire = side->Get1DSide(i);
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        if (wire)
          wire->GetVertices(a, b);
        // A wire spans the height only if exactly one of its ends is on the first side. Both on it
        // means it runs along that end, neither means it does not start there.
        if (isOnFirst(a) == isOnFirst(b))
          continue;
        double length = 0.0;
        if (!GetStraightWireLength(wire, length))
          return false;
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
        // A single wire has nothing to be compared with, so the test starts with the second value.
        if (++values > 1 && !heightsAgree())
          return false;
      }
      continue;
    }
    double loop1 = 0.0;
    double loop2 = 0.0;
    if (FAILED(side->GetTwoLoopsLength(loop1, loop2)) || loop1 < kLoopLengthSpread * loop2 ||
        loop2 < kLoopLengthSpread * loop1)
      return false;
    double minimum = 0.0;
    double maximum = 0.0;
    if (FAILED(side->GetSideThickness(minimum, maximum, nullptr, nullptr, DBL_MAX, DBL_MAX)))
      return false;
    // A two-loop side enters its whole thickness range, so an uneven one can fail the height test
    // by itself.
    shortest = std::min(shortest, minimum);
    longest = std::max(longest, maximum);
    ++values;
    const double area = side->GetArea();
    if (area > 0.0)
    {
      // Loops of 10 and a thickness of 2 give a band of 20, so the real area must lie between 16.2
      // and about 24.7. A side without positive area skips this test.
      const double band = (loop1 + loop2) / 2.0 * (minimum + maximum) / 2.0;
      if (area < kBandAreaSpread * band || band < kBandAreaSpread * area)
        return false;
    }
    if (!heightsAgree())
      return false;
  }
  // The midpoint of the extremes, not an average over all values. The result is true with a height
  // of -1 when nothing was measured, so true alone does not promise a height.
  height = values > 0 ? (shortest + longest) / 2.0 : -1.0;
  return true;
}

// Sums the edge lengths of a wire that is straight within the chord tolerance. On failure length
// stays 0.
bool VyrQelMsbSweepVolAnalysis::GetStraightWireLength(const VyrQelTopWire* wire, double& length)
{
  length = 0.0;
  if (!wire)
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetVertices(start, end);
  if (!start || !end)
    return false;
  const VyrMathPoint p0 = Coordinates(start);
  const VyrMathPoint p1 = Coordinates(end);
  VyrQelListOfTopologicalObject vertices;
  wire->GetAllVertices(vertices, 0);
  bool tiny = false;
  // With only the two end vertices there is nothing in between to test, and the edge test below
  // decides alone.
  if (vertices.Size() > 2)
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      if (!vertex || vertex == start || vertex == end)
        continue;
      // An inner vertex that coincides with a wire end also counts as not straight, because
      // OnChord returns false for it.
      if (!OnChord(Coordinates(vertex), p0, p1, tiny))
        return false;
    }
  double total = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    if (!edge)
      return false;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if (!a || !b)
      return false;
    const double edgeLength = edge->GetLength(0);
    VyrMathPoint middle;
    // Catches edges that bend between their vertices. The middle of a half circle sees its ends at
    // a right angle, cosine 0, and fails; an arc of up to about 17 degrees passes. A closed edge
    // gives cosine -1 and fails too.
    if (!MiddleOnTessellation(edge, middle) || !OnChord(middle, Coordinates(a), Coordinates(b), tiny))
      return false;
    total += edgeLength;
  }
  length = total;
  return true;
}
