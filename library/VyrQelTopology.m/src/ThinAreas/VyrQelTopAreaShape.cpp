// Whether a thin area would make a good element, and whether topology crosses it.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Compared with the absolute cosine in IsValidQuad, so a corner of 75 degrees (0.259) passes,
// while 50 degrees (0.643) and 130 degrees (-0.643) both fail.
constexpr double kQuadCosine = 0.5;        // corners between 60 and 120 degrees
constexpr double kTriangleCosine = 0.866;  // base angles above 30 degrees
constexpr double kLoopCover = 0.8;         // of a loop's length: a side that covers the loop
constexpr double kRunEnd = 0.01;           // of a run: a side's middle that close to the run's end
constexpr int kMaxRuns = 2;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }
}  // namespace

// The shapes without a usable element are ruled out first, so an area that also matches the
// triangle flags still gives 0. The triangle test comes before the quad test because a collapsed
// side or a pointed end leaves three distinct corners, while the quad test measures four.
unsigned char VyrQelTopArea::IsValidElement()
{
  constexpr int kNoElement = VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1 | VyrQelTopAreaIsHalfClosed2 |
                             VyrQelTopAreaIsClosed | VyrQelTopAreaIsHalfClosed1HalfPoint2 |
                             VyrQelTopAreaIsHalfClosed2HalfPoint1;
  constexpr int kTriangle = VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2 | kVyrQelTopAreaPointedMask;
  if (Is(kNoElement))
    return 0;
  if (Is(kTriangle))
    return IsValidTriangle();
  return IsValidQuad(kQuadCosine, 0);
}

// Takes the cosine at the four corners, each between its own side and the line to the facing
// position. With signedTest set, a corner passes above cosLimit, so a limit of 0.5 asks for less
// than 60 degrees; otherwise its absolute value must stay under the limit. One failing corner is
// enough to refuse the area, and an area without a manager is logged and accepted.
unsigned char VyrQelTopArea::IsValidQuad(double cosLimit, int signedTest)
{
  if (!_Manager)
  {
    VYR_QEL_LOG_ERROR("\"Missing Attribute\"", E_FAIL);
    return 1;
  }
  // The first argument is the position at the corner, the other two are the ends of its arms.
  // Start faces start and end faces end, so the sides are taken as running the same way.
  const double corners[4] = {
      _Manager->GetCosinus(_Start1, _End1, _Start2), _Manager->GetCosinus(_Start2, _End2, _Start1),
      _Manager->GetCosinus(_End1, _Start1, _End2), _Manager->GetCosinus(_End2, _Start2, _End1)};
  for (double cosine : corners)
  {
    // A value below -1 is no cosine. It is refused before the limit is looked at, whatever limit
    // the caller gave.
    if (cosine < -1.0)
      return 0;
    // Both comparisons are written as negations so that a NaN cosine, for which every comparison
    // is false, refuses the area instead of passing it.
    if (signedTest ? !(cosine > cosLimit) : !(std::fabs(cosine) < cosLimit))
      return 0;
  }
  return 1;
}

// Reduces the area to a tip and a base a-b, then tests the two base angles. The tip itself needs
// no test: with both base angles above 30 and at most 90 degrees, it stays under 120.
unsigned char VyrQelTopArea::IsValidTriangle()
{
  if (!_Manager)
  {
    VYR_QEL_LOG_ERROR("\"Missing Attribute\"", E_FAIL);
    return 1;
  }
  VyrQelTopPositionOnArea* tip = nullptr;
  VyrQelTopPositionOnArea* a = nullptr;
  VyrQelTopPositionOnArea* b = nullptr;
  if (Is(VyrQelTopAreaIsHalfPoint1))
  {
    // Side 1 has shrunk to a point, so either of its positions can stand for the tip, and side 2
    // is the base.
    tip = _Start1;
    a = _Start2;
    b = _End2;
  }
  else if (Is(VyrQelTopAreaIsHalfPoint2))
  {
    tip = _Start2;
    a = _Start1;
    b = _End1;
  }
  else if (Is(VyrQelTopAreaIsEnd1Pointe))
  {
    // The sides meet at their starts here, so the base joins the two end positions; the next
    // branch is the mirror case.
    tip = _Start1;
    a = _End1;
    b = _End2;
  }
  else if (Is(VyrQelTopAreaIsEnd2Pointe))
  {
    tip = _End1;
    a = _Start1;
    b = _Start2;
  }
  else
  {
    VYR_QEL_LOG_ERROR("\"No triangle found\"", E_FAIL);
    return 1;
  }
  const double atB = _Manager->GetCosinus(b, a, tip);
  const double atA = _Manager->GetCosinus(a, b, tip);
  // A negative cosine is an obtuse base angle, which leans the tip out beyond the base. Base
  // angles of 40 and 70 degrees (0.766 and 0.342) pass both tests; one of 25 degrees (0.906) fails
  // the limit below.
  if (atB < 0.0 || atA < 0.0)
    return 0;
  return atB < kTriangleCosine && atA < kTriangleCosine;
}

// Returns 1 whenever the question does not arise: a deleted, pointed or not plainly open area, a
// side without a use, or sides on different contours. A 0 therefore means a real conflict with the
// contour order, and it is traced.
unsigned char VyrQelTopArea::IsValidAtVertex() const
{
  if (IsDeleted() || (_Status & kVyrQelTopAreaKindMask) != VyrQelTopAreaIsOpen ||
      Is(kVyrQelTopAreaPointedMask))
    return 1;
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  if (!use1 || !use2 || !use1->GetContour() || use1->GetContour() != use2->GetContour())
    return 1;
  // Two sides that meet at a vertex must follow each other there in the contour.
  bool valid = true;
  // At a shared start, side 2 has to arrive where side 1 leaves, so use1 follows use2; at a shared
  // end the roles swap. The ends are looked at only when the starts share no vertex.
  VyrQelTopVertex* start = _Start1->GetVertex();
  VyrQelTopVertex* end = _End1->GetVertex();
  if (start && start == _Start2->GetVertex())
    valid = use2->GetNextInContour() == use1;
  else if (end && end == _End2->GetVertex())
    valid = use1->GetNextInContour() == use2;
  if (valid)
    return 1;
  Print().TraPrint("IsValidAtVertex for thin area :%u\n", static_cast<unsigned>(_Tag));
  return 0;
}

// Looks for an edge that joins opposite corners of the area, and so runs from one side to the
// other through it. Returns 1 when such an edge is found, 0 also when the corners or edges needed
// for the search are absent.
unsigned char VyrQelTopArea::HasSidesCrossingEdge() const
{
  if ((_Status & kVyrQelTopAreaKindMask) != VyrQelTopAreaIsOpen ||
      Is(kVyrQelTopAreaPointedMask | VyrQelTopAreaIsClosed))
    return 0;
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  VyrQelTopEdge* edge1 = use1 ? use1->GetEdge() : nullptr;
  VyrQelTopEdge* edge2 = use2 ? use2->GetEdge() : nullptr;
  if (!edge1 || !edge2)
    return 0;
  VyrQelTopVertex* from = _Start1->GetVertex();
  VyrQelTopVertex* to = _End2->GetVertex();
  // The other diagonal is tried only if this one lacks two distinct vertices, not if its search
  // finds no edge.
  if (!from || !to || from == to)
  {
    from = _End1->GetVertex();
    to = _Start2->GetVertex();
    if (!from || !to || from == to)
      return 0;
  }
  VyrQelListOfTopologicalObject joining;
  from->GetCommonObjects(to, VyrQelTopologicalDimension::Edge, joining, 0, nullptr);
  // Two or more joining edges leave the diagonal ambiguous, so exactly one is required. The list
  // is indexed from 1.
  if (joining.Size() != 1)
    return 0;
  auto* diagonal = static_cast<VyrQelTopEdge*>(joining[1]);
  if (!diagonal || !diagonal->IsActive() || !diagonal->IsExternal() || diagonal == edge1 || diagonal == edge2)
    return 0;
  int side1 = 1;
  int side2 = 2;
  // When both sides run along more than 80 percent of closed edges, the joining edge is not
  // counted as crossing. Both loops have to be covered; one alone does not lift the finding.
  if (edge1->IsLoop() && edge2->IsLoop() && GetLength(side1) > kLoopCover * edge1->GetLengthOnTess() &&
      GetLength(side2) > kLoopCover * edge2->GetLengthOnTess())
    return 0;
  Print().TraPrint("Edge %u crossing thin area :%u\n", diagonal->GetTag(), static_cast<unsigned>(_Tag));
  return 1;
}

namespace
{
// The steps of VyrQelTopArea::IsCrossingTopology: the contour's uses of edges it runs along twice
// (a slit) split it into at most two runs of simple uses; the area straddles the slit when its
// sides sit at the far ends of the two runs.
class SlitAcrossArea
{
public:
  // The steps depend on each other: FindDoubledEdges must succeed before the slit test and
  // CollectRuns, which read its results, and SidesAtTheFarEnds needs the runs. Both uses must be
  // non-null and lie on the contour. The object owns none of these pointers.
  SlitAcrossArea(VyrQelTopDomainContour* contour, VyrQelTopEdgeUse* use1, VyrQelTopEdgeUse* use2)
      : _Contour(contour),
        _Use1(use1),
        _Use2(use2)
  {}

  // Notes the edges the contour uses at least twice and the index of the first such use. For uses
  // a b s c d s, _Doubled becomes {s} and _FirstDoubled 2. Fails if there is none, or if a side of
  // the area lies on a doubled edge itself.
  bool FindDoubledEdges()
  {
    const int count = _Contour->GetNumberOfComponents();
    std::vector<VyrQelTopEdge*> edges;  // the edge of each use, null for none, in the contour's order
    edges.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdgeUse* use = _Contour->GetComponentAt(i);
      edges.push_back(use ? use->GetEdge() : nullptr);
    }
    // The same edges sorted, so that the uses of one edge are counted by a search, not a walk of
    // the contour for each of its uses; only counts are read from it.
    std::vector<VyrQelTopEdge*> sorted(edges);
    // std::less gives a total order even for pointers to unrelated objects, which a plain < does
    // not promise. The search below must use the same order.
    std::sort(sorted.begin(), sorted.end(), std::less<>());
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdge* edge = edges[static_cast<std::size_t>(i)];
      if (!edge || !edge->IsActive() || !edge->IsExternal())
        continue;
      const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), edge, std::less<>());
      if (last - first < 2)
        continue;
      if (edge == _Use1->GetEdge() || edge == _Use2->GetEdge())
        return false;
      if (_FirstDoubled < 0)
        _FirstDoubled = i;
      if (!_Doubled.Contains(edge))
        _Doubled.Append(edge);
    }
    return !_Doubled.IsEmpty();
  }

  // The doubled edges form one wire whose ends each start two uses of the contour.
  bool DoubledEdgesFormOneSlit() const
  {
    VyrQelArrayOfPtr wires;
    const HRESULT grouped = VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(_Doubled, wires, 0, 1);
    std::vector<std::unique_ptr<VyrQelTopWire>> owned;
    // The wires are taken over before the result is checked, so they are freed on every return
    // path.
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
      owned.emplace_back(wire);
    if (FAILED(grouped) || owned.size() != 1 || !owned.front())
      return false;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    owned.front()->GetCurrentVertices(start, end);
    // Two uses start at an end where the slit meets the rest of the contour: the slit's own and
    // the one going on. At a dangling tip just the returning slit use starts, so such a slit is
    // refused.
    return start && end && UsesStartingAt(start) == 2 && UsesStartingAt(end) == 2;
  }

  // Walks the contour once from the first doubled use, so that no run is cut in two by the end of
  // the component list. For a b s c d s the walk reads s c d s a b and gives the runs c d and a b.
  // A third run makes it fail.
  bool CollectRuns()
  {
    const int count = _Contour->GetNumberOfComponents();
    bool inRun = false;
    for (int k = 0; k < count; ++k)
    {
      VyrQelTopEdgeUse* use = _Contour->GetComponentAt((_FirstDoubled + k) % count);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      // Skipped uses add no length and do not end the current run.
      if (!edge || !edge->IsActive() || !edge->IsExternal())
        continue;
      if (_Doubled.Contains(edge))
      {
        inRun = false;
        continue;
      }
      if (!inRun)
      {
        if (static_cast<int>(_Runs.size()) == kMaxRuns)
          return false;
        // A run begins where its first use begins: at abscissa 0 of the edge for a positive use,
        // at the full edge length for a reversed one.
        _Runs.push_back({use, use->IsPositive() ? 0.0 : edge->GetLengthOnTess(), 0.0});
        inRun = true;
      }
      Run& run = _Runs.back();
      run.length += edge->GetLengthOnTess();
      if (use == _Use1)
        _Run1 = static_cast<int>(_Runs.size()) - 1;
      if (use == _Use2)
        _Run2 = static_cast<int>(_Runs.size()) - 1;
    }
    return true;
  }

  // Measures along the contour from each run's start to the middle of its side. In a run of length
  // 100, a middle at 0.5 is near the start (0.5 < 0.01 * 99.5), one at 2 is not.
  bool SidesAtTheFarEnds(double middle1, double middle2) const
  {
    if (_Run1 < 0 || _Run2 < 0 || _Run1 == _Run2)
      return false;
    const Run& run1 = _Runs[static_cast<std::size_t>(_Run1)];
    const Run& run2 = _Runs[static_cast<std::size_t>(_Run2)];
    const double d1 = _Contour->GetDistanceBetween(run1.first, run1.startAbscissa, _Use1, middle1);
    const double d2 = _Contour->GetDistanceBetween(run2.first, run2.startAbscissa, _Use2, middle2);
    const double rest1 = run1.length - d1;
    const double rest2 = run2.length - d2;
    // In the order slit, run, slit, run, the two starts follow different uses of the slit, and the
    // two ends come before different ones, so both pairs lie across it. A start paired with an end
    // borders the same use, which is why the mixed cases are left out.
    return (d1 < kRunEnd * rest1 && d2 < kRunEnd * rest2) || (rest1 < kRunEnd * d1 && rest2 < kRunEnd * d2);
  }

private:
  struct Run
  {
    VyrQelTopEdgeUse* first;
    double startAbscissa;  // of the start of its first use, on that use's edge
    double length;
  };

  int UsesStartingAt(VyrQelTopVertex* vertex) const
  {
    int uses = 0;
    for (int i = 0; i < _Contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = _Contour->GetComponentAt(i);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (use)
        use->GetCurrentVertices(start, end);
      if (start == vertex)
        ++uses;
    }
    return uses;
  }

  VyrQelTopDomainContour* _Contour;
  VyrQelTopEdgeUse* _Use1;
  VyrQelTopEdgeUse* _Use2;
  VyrQelListOfTopologicalObject _Doubled;
  int _FirstDoubled = -1;
  std::vector<Run> _Runs;
  int _Run1 = -1;
  int _Run2 = -1;
};
}  // namespace

// Applies to open areas and to those with one side shrunk to a point, provided both sides lie on
// one contour.
unsigned char VyrQelTopArea::IsCrossingTopology()
{
  const int kind = _Status & kVyrQelTopAreaKindMask;
  if (IsDeleted() || Is(kVyrQelTopAreaPointedMask) ||
      (kind != VyrQelTopAreaIsOpen && kind != VyrQelTopAreaIsHalfPoint1 && kind != VyrQelTopAreaIsHalfPoint2))
    return 0;
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  VyrQelTopDomainContour* contour = use1 ? use1->GetContour() : nullptr;
  if (!use2 || !contour || use2->GetContour() != contour || !use1->GetEdge() || !use2->GetEdge())
    return 0;
  SlitAcrossArea slit(contour, use1, use2);
  // The short circuit keeps the required order: each step runs only if the previous one succeeded.
  if (!slit.FindDoubledEdges() || !slit.DoubledEdgesFormOneSlit() || !slit.CollectRuns())
    return 0;
  const double middle1 = 0.5 * (_Start1->GetAbscissa() + _End1->GetAbscissa());
  const double middle2 = 0.5 * (_Start2->GetAbscissa() + _End2->GetAbscissa());
  if (!slit.SidesAtTheFarEnds(middle1, middle2))
    return 0;
  Print().TraPrint("IsCrossingTopology for thin area :%u\n", static_cast<unsigned>(_Tag));
  return 1;
}
