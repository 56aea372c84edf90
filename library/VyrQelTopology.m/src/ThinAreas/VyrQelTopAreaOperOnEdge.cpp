// What the edge operators share: the sort metric of an edge from the thin areas along its two
// sides, the edges that face it across them, the edge that continues it through a vertex, and the
// chain of edges that must go with it when it is inactivated.
#include "VyrQelTopAreaOperOnEdge.h"

#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// The configuration bits of an edge step (the step's first parameter).
constexpr std::uint32_t kNoEdges = 0x10;
// The coverage bits are tested in ascending order in GetEdgeMetric, and an edge may qualify
// through any that are set. This one asks for 95% on both sides.
constexpr std::uint32_t kBothSidesCovered = 0x20;
// Asks for 95% on the better side and at least half on the other.
constexpr std::uint32_t kOneSideCovered = 0x40;
// Judges the edge by its combined coverage ratio instead of side by side, and is the one bit whose
// metric can exceed the length.
constexpr std::uint32_t kWholeEdgeCovered = 0x80;
// Asks for 95% on the better side and ignores the other.
constexpr std::uint32_t kBetterSideCovered = 0x100;

constexpr double kFullCover = 0.95;     // a side this covered counts as covered
constexpr double kMostlyCover = 0.75;   // covered when what is left is within a mesh size
constexpr double kHalfCover = 0.5;
constexpr double kBareCover = 0.1;
constexpr double kSmallGapShare = 0.05;  // an uncovered share this small yet longer than a mesh size

constexpr double kReferenceAngle = 150.0;  // degrees: a continuation is straighter than this
// 15 degrees, so the cosine a rival continuation must exceed is about 0.966.
constexpr double kDeviationAngle = std::numbers::pi / 12.0;
constexpr double kAlignedSearchRatio = 0.1;  // of the minimum size: tolerance of the projected angle
constexpr double kAlignedDistanceRatio = 1.5;
constexpr double kHalfTurn = 180.0;
// A flat edge measures 180 degrees, so the mean is asked for below 60 or above 300.
constexpr double kFlatAngleGap = 120.0;  // beyond this off a flat edge the mean angle is asked
constexpr double kQuarterTurn = 90.0;

// True when the value vanishes next to 1.0: 1e-17 counts as zero, 1e-15 does not.
bool IsZero(double value) { return 1.0 + value == 1.0; }

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Skips null objects. Duplicates are refused only by a list declared unique; other lists can
// receive the same object twice.
void Append(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  if (object && !(list.IsUnique() && list.Contains(object)))
    list.Append(object);
}

// Gives the edge that carries one side of an area, or null when a position is missing or the
// side's two positions lie on different edge uses.
VyrQelTopEdge* EdgeOfSide(const VyrQelTopArea& area, int side)
{
  VyrQelTopPositionOnArea* start = area.GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area.GetPtOnArea(side, 2);
  if (!start || !end || !start->IsOnSameEdgeUse(start, end) || !start->GetEdgeUse())
    return nullptr;
  return start->GetEdgeUse()->GetEdge();
}

// Gives back the same vertex for an edge closed on it.
VyrQelTopVertex* OtherEnd(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex ? end : start;
}

// The tangent of an edge at a vertex, pointing away from it.
VyrMathVector TangentAway(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, bool negateAtStart)
{
  double tangent[3] = {0.0, 0.0, 0.0};
  edge->GetTangentOnTess(vertex, tangent, 0.0, 0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  VyrMathVector result(tangent[0], tangent[1], tangent[2]);
  // For a tangent running from start to end, flipping at the end vertex makes it point away from
  // the vertex, and flipping at the start makes it point into it. The search uses the second form
  // for the chain edge arriving at the far end, so that a straight chain gives a cosine near 1.
  const bool negate = negateAtStart ? start == vertex : end == vertex;
  return negate ? -result : result;
}

double Clamp(double cosine) { return std::clamp(cosine, -1.0, 1.0); }
}  // namespace

VyrQelTopAreaOperOnEdge::VyrQelTopAreaOperOnEdge(int operatorType, int objectKind)
    : VyrQelTopAreaOperator(operatorType, objectKind)
{}

VyrQelTopAreaOperOnEdge::~VyrQelTopAreaOperOnEdge() { _CurrentEdge = nullptr; }

// Rates an edge by how well thin areas cover its two sides: a positive value when one of the
// configured criteria holds, -1 otherwise. SearchProlongingEdge uses the sign as its coverage
// test. A configuration without coverage bits gives -1 for every edge.
double VyrQelTopAreaOperOnEdge::GetEdgeMetric(VyrQelTopEdge* edge, std::uint32_t configuration)
{
  if (!edge || !_Manager)
    return -1.0;
  const double length = edge->GetLengthOnTess();
  if (IsZero(length) || (configuration & kNoEdges))
    return -1.0;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  VyrQelTopEdgeUse* first = uses.Next();
  if (!first)
    return -1.0;
  VyrQelTopEdgeUse* second = uses.Next();
  // Coverage is compared between two sides, so an edge with a single use is logged and refused.
  if (!second)
  {
    VYR_QEL_LOG_ERROR("\"Invalid radial edge\"", E_FAIL);
    return -1.0;
  }
  int count = 0;
  const double c1 = _Manager->GetEdgeUseBoundingRatio(first, count);
  const double c2 = _Manager->GetEdgeUseBoundingRatio(second, count);
  if (c1 < 0.0 || c2 < 0.0 || (IsZero(c1) && IsZero(c2)))
    return -1.0;
  // Ratios above 1 are capped, then sorted into the better and the poorer side, so the order of
  // the uses has no effect.
  double hi = std::max(std::min(1.0, c1), std::min(1.0, c2));
  double lo = std::min(std::min(1.0, c1), std::min(1.0, c2));
  const double mesh = _MeshSize;
  // Refuses a gap that is small in share but longer than a mesh size: at length 100 and mesh size
  // 1, a coverage of 0.97 leaves 3 uncovered.
  if ((1.0 - hi) * length > mesh && 1.0 - hi < kSmallGapShare)
    return -1.0;
  // Rounds a side up to full when what is left fits within a mesh size: at length 10 and mesh size
  // 1, a coverage of 0.92 leaves 0.8 and becomes 1.
  if (hi >= kMostlyCover && (1.0 - hi) * length <= mesh)
    hi = 1.0;
  if (lo >= kMostlyCover && (1.0 - lo) * length <= mesh)
    lo = 1.0;

  if ((configuration & kBothSidesCovered) && hi >= kFullCover && lo >= kFullCover)
    return length;
  if ((configuration & kOneSideCovered) && hi >= kFullCover && lo >= kHalfCover)
    return length;
  if (configuration & kWholeEdgeCovered)
  {
    // One full side with the other almost bare is refused outright, even when the better-side bit
    // is also set.
    if (hi >= kFullCover && lo < kBareCover)
      return -1.0;
    double ratio = 0.0;
    if (FAILED(_Manager->GetEdgeBoundingRatio(edge, ratio)) || IsZero(ratio))
      return -1.0;
    // Returns the sum of both sides, so an edge covered twice ranks above one covered once: at
    // length 10, sides of 1 and 0.4 give 14. If the combined ratio is too low, the better-side
    // test below still gets its turn.
    if ((ratio >= kMostlyCover && (1.0 - ratio) * length <= mesh) || ratio >= kFullCover)
      return (hi + lo) * length;
  }
  if ((configuration & kBetterSideCovered) && hi >= kFullCover)
    return length;
  return -1.0;
}

// Fills one list per side of the edge with the edges found across its thin areas. Both lists are
// emptied first, so they come back empty on null input, and the second stays empty when the edge
// has a single use.
void VyrQelTopAreaOperOnEdge::GetAreasAlongEdge(VyrQelTopEdge* edge, VyrQelTopAreaManager* manager,
                                                VyrQelListOfTopologicalObject& firstFacing,
                                                VyrQelListOfTopologicalObject& secondFacing)
{
  firstFacing.RemoveAll();
  secondFacing.RemoveAll();
  if (!edge || !manager)
    return;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  VyrQelListOfTopologicalObject* facing[2] = {&firstFacing, &secondFacing};
  for (VyrQelListOfTopologicalObject* list : facing)
  {
    VyrQelTopEdgeUse* use = uses.Next();
    if (!use)
      return;
    VyrQelArrayOfPtr areas;
    manager->GetAreasOnEdgeUse(use, &areas, 1);
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
    {
      if (!area || area->IsDeleted())
        continue;
      VyrQelTopEdge* e1 = EdgeOfSide(*area, 1);
      VyrQelTopEdge* e2 = EdgeOfSide(*area, 2);
      if (!e1 || !e2)
        continue;
      // The edge may be on either side of the area; the opposite side's edge is the one recorded.
      // Areas that touch it on neither side add nothing.
      if (e1 == edge)
        Append(*list, e2);
      else if (e2 == edge)
        Append(*list, e1);
    }
  }
}

namespace
{
// The best and second-best continuation of an edge at a vertex.
struct Continuation
{
  // The angles start at -1, so the first measured candidate always takes the place.
  VyrQelTopEdge* best = nullptr;
  double bestAngle = -1.0;
  VyrQelTopEdge* second = nullptr;
  double secondAngle = -1.0;
};
}  // namespace

// Adds to the list the edge that continues the given one through the vertex. It tries the real
// angle first, then the projected angle, and last, if allowed, an aligned edge reached across a
// gap. The caller's edge keys tell which edges already belong to the chain.
void VyrQelTopAreaOperOnEdge::SearchProlongingEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge,
                                                   std::uint32_t configuration,
                                                   VyrQelListOfTopologicalObject& edges,
                                                   unsigned char trustFreeOrInactive, unsigned char allowAligned,
                                                   unsigned char requireCoverage)
{
  if (!vertex || !edge || !_Manager || !edge->GetTopManager() || !edge->GetTopManager()->GetMeshSpecs())
    return;
  VyrQelTopManager* manager = edge->GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();

  _WorkList.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, 0, 0);
  // Copied because _WorkList is refilled for the far vertex below, while these candidates may be
  // needed again for the projected angle.
  const std::vector<VyrQelTopologicalObject*> connected(_WorkList.begin(), _WorkList.end());

  // The straightest continuations above the reference angle.
  Continuation found;
  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(connected))
  {
    if (!candidate || candidate == edge || edges.Contains(candidate) || !(candidate->GetLengthOnTess() > 0.0))
      continue;
    // The vertex measures in radians; the search keeps degrees, as the projected angle below does.
    const double radians = vertex->GetAngle(candidate, edge, -1.0, 0, 0, 0);
    if (radians == -1.0)
      continue;
    const double angle = radians * 180.0 / std::numbers::pi;
    if (!(angle > kReferenceAngle))
      continue;
    // A new best pushes the former one into second place: angles of 155, 170 and 160 end with 170
    // as best and 160 as second.
    if (angle > found.bestAngle)
    {
      found.second = found.best;
      found.secondAngle = found.bestAngle;
      found.best = candidate;
      found.bestAngle = angle;
    }
    else if (angle > found.secondAngle)
    {
      found.second = candidate;
      found.secondAngle = angle;
    }
  }

  // Of two, the one that runs along the chain's edge at the other end of the edge wins.
  if (found.best && found.second && found.second != found.best)
  {
    VyrQelTopVertex* far = OtherEnd(edge, vertex);
    VyrQelTopEdge* marked = nullptr;
    if (far)
    {
      _WorkList.RemoveAll();
      far->GetConnected(VyrQelTopologicalDimension::Edge, _WorkList, 0, 0);
      // An edge at the far end that carries the current key was already visited by the chain, so
      // it gives the direction the chain came from.
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(_WorkList))
        if (object && object != edge && object->HasCurrentKey())
        {
          marked = object;
          break;
        }
    }
    if (marked)
    {
      const VyrMathVector t0 = TangentAway(marked, far, /*negateAtStart=*/true);
      const VyrMathVector t1 = TangentAway(found.best, vertex, /*negateAtStart=*/false);
      const VyrMathVector t2 = TangentAway(found.second, vertex, /*negateAtStart=*/false);
      const double c1 = Clamp(t1 * t0);
      const double c2 = Clamp(t2 * t0);
      // The runner-up wins only if it lies within 15 degrees of the chain's direction and follows
      // it better than the best: cosines of 0.90 and 0.98 swap the two.
      if (c2 > std::cos(kDeviationAngle) && c2 > c1)
      {
        found.best = found.second;
        found.bestAngle = found.secondAngle;
      }
    }
  }

  // Without one, the edge whose projection continues the edge best.
  if (!found.best)
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(connected))
    {
      if (!candidate || edges.Contains(candidate) || !(candidate->GetLengthOnTess() > 0.0))
        continue;
      double angle = VyrQelTopMath::GetProjectedEdgesAngle(edge, candidate, vertex, this,
                                                           kAlignedSearchRatio * _MinSize);
      if (angle == -1.0)
        continue;
      // Folds a reflex angle back under the half turn, so that 200 degrees counts as 160.
      if (angle >= kHalfTurn)
        angle = 2.0 * kHalfTurn - angle;
      // Keeps the largest angle even below 150 degrees; the threshold is applied afterwards, and a
      // poor result leads on to the aligned search.
      if (std::fabs(angle) > found.bestAngle)
      {
        found.best = candidate;
        found.bestAngle = std::fabs(angle);
      }
    }

  // Whether an edge is covered enough by thin areas to go with the chain.
  const auto covered = [&](VyrQelTopEdge* candidate, bool byRatio) {
    if (byRatio)
    {
      double ratio = 0.0;
      return SUCCEEDED(_Manager->GetEdgeBoundingRatio(candidate, ratio)) && ratio > kFullCover;
    }
    return GetEdgeMetric(candidate, configuration) > 0.0;
  };

  if (found.best && found.bestAngle > kReferenceAngle)
  {
    // A free or inactive edge skips the coverage test when the caller trusts such edges.
    const bool current = found.best->IsActive() && !found.best->IsFree();
    if (current || !trustFreeOrInactive)
    {
      // With no configuration bits the metric is always -1, so coverage must come from the
      // combined ratio; free edges are measured that way too.
      const bool byRatio = configuration == 0 || found.best->IsFree();
      // Lack of coverage ends the search here, without trying an aligned edge instead.
      if (requireCoverage && !covered(found.best, byRatio))
        return;
    }
    Append(edges, found.best);
    return;
  }
  if (!allowAligned)
    return;

  VyrQelTopVertex* farVertex = nullptr;
  VyrQelTopEdge* aligned = nullptr;
  if (FAILED(VyrQelTopMath::GetAlignedEdge(vertex, edge, _MinSize, farVertex, aligned)) || !aligned ||
      aligned->IsFree() || !aligned->IsActive())
    return;
  // The limit is the allowed face curvature plus 90 degrees: a setting of 20 degrees asks for at
  // least 110 between the faces.
  const double limit = specifications->GetMaxFaceCurvatureAngle() * 180.0 / std::numbers::pi + kQuarterTurn;
  double angle = 0.0;
  if (manager->GetSupportDimension() == 3)
    angle = aligned->GetAngleBetweenFaces() * 180.0 / std::numbers::pi;
  // Outside dimension 3 the angle is still 0 here, so the mean is asked for as well. If that
  // computation fails, the angle measured before is kept.
  if (std::fabs(kHalfTurn - angle) > kFlatAngleGap)
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    if (SUCCEEDED(VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(aligned, _Manager, nullptr, nullptr, minimum,
                                                                                 maximum, mean, 1, -1.0, 0)))
      angle = mean;
  }
  if (angle < limit)
    return;
  if (requireCoverage && !covered(aligned, configuration == 0))
    return;
  if (!farVertex)
  {
    VYR_QEL_LOG_ERROR("\"Vertex not identified\"", E_FAIL);
    Append(edges, aligned);
    return;
  }
  VyrQelListOfTopologicalObject joining;
  // Looks for the edge that bridges the gap to the aligned one. If several join the two vertices,
  // the shortest is taken.
  vertex->GetCommonObjects(farVertex, VyrQelTopologicalDimension::Edge, joining, 0, nullptr);
  VyrQelTopEdge* shortest = nullptr;
  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(joining))
  {
    if (candidate && (!shortest || candidate->GetLengthOnTess() < shortest->GetLengthOnTess()))
      shortest = candidate;
  }
  double from[3] = {0.0, 0.0, 0.0};
  double to[3] = {0.0, 0.0, 0.0};
  vertex->GetCoor(from);
  farVertex->GetCoor(to);
  const VyrMathVector gap = VyrMathVector(to) - VyrMathVector(from);
  // The bridge is added only when it runs fairly straight: across a gap of 2, a length of 2.5 is
  // accepted and 3.2 is not. The aligned edge is added either way.
  if (shortest && kAlignedDistanceRatio * gap.Norm() > shortest->GetLengthOnTess())
    Append(edges, shortest);
  Append(edges, aligned);
  // Marks the far vertex as handled, so that ProlongInactivation does not search from it back
  // across the gap.
  farVertex->SetCurrentKey();
}

namespace
{
// The wires of a chain of edges, owned, each with its mark: 0 an open wire that closes nothing, 1
// closed or joining the ends of the edge's wire, 2 kept.
struct MarkedWires
{
  // Both vectors share their index and must grow together. The unique pointers take over the wires
  // handed out by the grouping and delete them on every return.
  std::vector<std::unique_ptr<VyrQelTopWire>> wires;
  std::vector<int> marks;
};
}  // namespace

// Collects the edges that should go with the given one, then groups them into wires and keeps
// either a closed loop through the edge or the open wires. The found flag is 1 only when a loop
// was kept. After an early return on a grouping error, the list still holds the ungrouped chain.
void VyrQelTopAreaOperOnEdge::ProlongInactivation(VyrQelTopEdge* edge, std::uint32_t configuration,
                                                  VyrQelListOfTopologicalObject& edges, unsigned char& found,
                                                  unsigned char trustFreeOrInactive)
{
  edges.RemoveAll();
  found = 0;
  if (!_Manager || !edge || !edge->GetTopManager())
    return;
  VyrQelTopManager* manager = edge->GetTopManager();
  Append(edges, edge);

  {
    // The edge key marks edges already expanded and the vertex key vertices already searched. The
    // block releases both before the vertex key is reserved again below with another meaning.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
    VyrQelTopEdge* current = edge;
    while (current)
    {
      VyrQelTopVertex* v1 = nullptr;
      VyrQelTopVertex* v2 = nullptr;
      current->GetCurrentVertices(v1, v2);
      // An edge without both vertices stops the growth altogether; what was gathered so far is
      // still grouped.
      if (!v1 || !v2)
        break;
      if (!current->HasCurrentKey())
        current->SetCurrentKey();
      for (VyrQelTopVertex* vertex : {v1, v2})
        if (!vertex->HasCurrentKey())
        {
          SearchProlongingEdge(vertex, current, configuration, edges, trustFreeOrInactive, 1, 1);
          vertex->SetCurrentKey();
        }
      current = nullptr;
      // Takes the next edge added but not yet expanded. Every turn marks one edge, so the loop
      // ends when the searches add no new ones.
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
        if (object && !object->HasCurrentKey())
        {
          current = object;
          break;
        }
    }
  }

  edges.RemoveDuplicate();
  VyrQelArrayOfPtr grouped;
  if (FAILED(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, grouped, 0, 0)) || grouped.IsEmpty())
  {
    if (VyrTrace* print = Print())
      print->TraPrint(" >>>>>>> ProlongInactivation : GroupEdgesInWire fail\n");
    // No owner has taken these wires yet, so any that a failed grouping produced are deleted by
    // hand.
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(grouped))
      delete wire;
    return;
  }
  MarkedWires chain;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(grouped))
  {
    chain.wires.emplace_back(wire);
    chain.marks.push_back(0);
  }

  // From here the key marks the two end vertices of the wire that contains the edge, which is how
  // the wires that close it are recognised.
  const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
  int own = -1;
  for (std::size_t i = 0; i < chain.wires.size(); ++i)
  {
    VyrQelTopWire* wire = chain.wires[i].get();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (wire)
      wire->GetVertices(start, end);
    if (!start || !end)
      continue;
    if (start == end)
      chain.marks[i] = 1;
    if (own < 0 && wire->IsIn(edge) >= 0)
    {
      own = static_cast<int>(i);
      start->SetCurrentKey();
      end->SetCurrentKey();
      // A wire closed on itself and holding the edge is already a complete loop, so no partner is
      // sought.
      if (start == end)
        chain.marks[i] = 2;
    }
  }
  // The edge was put first in the list, so its wire is expected first. The code below relies on
  // index 0 being that wire.
  if (own != 0)
  {
    VYR_QEL_LOG_ERROR("\"Edge not found in topWire\"", E_FAIL);
    return;
  }
  if (chain.marks[0] != 2)
  {
    if (!chain.wires[0])
    {
      VYR_QEL_LOG_ERROR("\"invalid NULL wire including edge\"", E_FAIL);
      return;
    }
    int longest = -1;
    for (std::size_t i = 1; i < chain.wires.size(); ++i)
    {
      VyrQelTopWire* wire = chain.wires[i].get();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (wire)
        wire->GetVertices(start, end);
      // A wire with both ends on marked vertices closes a loop with the edge's own wire.
      if (!start || !end || !start->HasCurrentKey() || !end->HasCurrentKey())
        continue;
      chain.marks[0] = 1;
      chain.marks[i] = 1;
      // Of several closing wires the longest is kept with the edge's wire; the others stay at mark
      // 1 and are left out of the result.
      if (longest < 0 || wire->GetLength() > chain.wires[static_cast<std::size_t>(longest)]->GetLength())
        longest = static_cast<int>(i);
    }
    if (longest > 0)
    {
      chain.marks[0] = 2;
      chain.marks[static_cast<std::size_t>(longest)] = 2;
    }
  }

  // The list is rebuilt from the marks. With marks 2, 1, 2 the first and third wires are returned
  // and found is 1; with marks 0, 1, 0 the two open wires are returned and found stays 0.
  edges.RemoveAll();
  const auto appendMarked = [&](int mark) {
    for (std::size_t i = 0; i < chain.wires.size(); ++i)
      if (chain.wires[i] && chain.marks[i] == mark)
        for (VyrQelTopologicalObject* object : chain.wires[i]->GetEdges())
          Append(edges, object);
  };
  appendMarked(2);
  if (!edges.IsEmpty())
    found = 1;
  else
    appendMarked(0);
}
