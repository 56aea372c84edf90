// The guides of a sweep technique: chains of lateral edges from a source vertex to a target vertex,
// searched per lateral side, built on demand, thinned out where the lateral surface stays mappable
// without them, and judged by how much and how evenly they turn.
#include "VyrQelMsbSweepVol.h"

#include "VyrMathPoint.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepGuidesLocal.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

using namespace VyrQelMsbSweepGuides;

namespace {

// In mesh sizes; both loops of a ring must be shorter than this for it to count as thin.
constexpr double kThinRingSizes = 8.0;
constexpr double kMaxTurn = 150.0 * kDegree;
constexpr double kEvenTurn = 60.0 * kDegree;
constexpr double kLongEdgeFraction = 0.1;
constexpr double kEvenRatio = 4.0;
constexpr double kTurnTolerance = 1e-12;
// Lies between the start value -1 and a true ratio, which is at least 0, so it tells whether any
// edge was measured.
constexpr double kSmallestRatio = -1e-6;

using VyrQelMsbWalks::EdgesAt;
using VyrQelMsbWalks::HasWork;
using VyrQelMsbWalks::SetWork;

}  // namespace

// Needs the work marks of the side's edges and vertices to be set. Each vertex of a source edge is
// given a guide if it has none yet; a guide already in the map, for example from a neighbouring
// side, serves this side too.
HRESULT VyrQelMsbSweepVol::FindGuidesOfLateralSide(VyrQelMsbSideDomain* side, VyrQelMapPtrToPtr& guideMap,
                                                   VyrQelArrayOfPtr& wholeSides)
{
  if (!side)
    return E_INVALIDARG;
  // Runs before any tracing, since it can reject the side and sets NoGuide marks on edges.
  VYR_TRY(CheckLateralSideEdges(side));
  VyrQelListOfTopologicalObject* boundary = side->GetExteriorEdges();
  if (!boundary)
    return VYR_FAIL("a lateral side has no boundary edges");
  VyrQelHashPTab bounds;
  for (VyrQelTopologicalObject* edge : *boundary)
    bounds.Insert(edge);

  // Vertices whose trace succeeded without yielding a guide. They are shared by neighbouring
  // boundary edges and would otherwise be traced again from the next one.
  VyrQelHashPTab handled;
  bool served = false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*boundary))
  {
    if (!HasWork(edge, VyrQelMsbWorkMark::Source))
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetVertices(ends[0], ends[1]);
    for (int k = 0; k < 2; ++k)
    {
      VyrQelTopVertex* vertex = ends[k];
      if (k == 1 && vertex == ends[0])
        continue;
      if (!HasWork(vertex, VyrQelMsbWorkMark::Source) || handled.IsIn(vertex))
        continue;
      if (!GuideOf(guideMap, vertex))
        VYR_TRY(TraceGuide(_Analysis.get(), side, _Guides, &bounds, vertex, 0, guideMap));
      if (GuideOf(guideMap, vertex))
        served = true;
      else
        handled.Insert(vertex);
    }
  }
  // Not one source vertex of the side has a guide, so the side is passed on as a whole.
  if (!served)
    wholeSides.Append(side);
  return S_OK;
}

// Rejects sides that can't be swept by clearing the meshable flag and failing, and marks edges
// that are unfit as guides. Lateral boundary edges are held to the same-end rule only when
// topology is respected.
HRESULT VyrQelMsbSweepVol::CheckLateralSideEdges(VyrQelMsbSideDomain* side)
{
  if (!side || !side->GetDomains())
    return E_INVALIDARG;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
    for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge)
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetVertices(a, b);
      const bool sourceA = HasWork(a, VyrQelMsbWorkMark::Source);
      const bool sourceB = HasWork(b, VyrQelMsbWorkMark::Source);
      const bool targetA = HasWork(a, VyrQelMsbWorkMark::Target);
      const bool targetB = HasWork(b, VyrQelMsbWorkMark::Target);
      if (_RespectTopology && HasWork(edge, VyrQelMsbWorkMark::LateralBoundary) &&
          ((sourceA && sourceB) || (targetA && targetB)))
      {
        _Meshable = 0;
        return VYR_FAIL("a lateral edge joins two vertices of one end");
      }
      if (!HasWork(edge, VyrQelMsbWorkMark::None))
        continue;
      if (targetA && targetB)
      {
        SetWork(edge, VyrQelMsbWorkMark::NoGuide);
        continue;
      }
      // The case of two target ends is done above, so equality here means that neither end is on
      // the target. What remains has exactly one target vertex.
      if (targetA == targetB)
        continue;
      VyrQelTopVertex* onTarget = targetA ? a : b;
      // Counts the GuideSearch edges at this one target vertex; a second one brings the count to 2
      // and makes the side unmeshable.
      int searched = 0;
      bool chord = false;
      for (VyrQelTopEdge* other : EdgesAt(onTarget))
      {
        VyrQelTopVertex* c = nullptr;
        VyrQelTopVertex* d = nullptr;
        other->GetVertices(c, d);
        if (HasWork(other, VyrQelMsbWorkMark::GuideSearch))
        {
          if (++searched >= 2 || HasWork(c, VyrQelMsbWorkMark::Target))
          {
            _Meshable = 0;
            return VYR_FAIL("a lateral side has edges that no guide can sweep");
          }
        }
        if (HasWork(c, VyrQelMsbWorkMark::Target) && HasWork(d, VyrQelMsbWorkMark::Target))
          chord = true;
      }
      if (chord)
        SetWork(edge, VyrQelMsbWorkMark::NoGuide);
    }
  return S_OK;
}

// Traces into a local array and map, leaving the technique's own guides alone, and hands the wire
// to the caller, who owns it. Null means that no guide could be built, including when fewer than
// two lateral sides hold the vertex.
VyrQelTopWire* VyrQelMsbSweepVol::BuildGuideFromVertex(VyrQelTopVertex* vertex)
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  if (!vertex || !analysis || analysis->GetNumberOfSides() == 0)
    return nullptr;
  std::vector<VyrQelMsbSideDomain*> holding;
  for (int i = 0; i < analysis->GetNumberOfSides(); ++i)
  {
    if (i == analysis->GetSourceIndex() || i == analysis->GetTargetIndex())
      continue;
    VyrQelMsbSideDomain* side = analysis->GetSideDomain(i);
    if (!side)
      continue;
    // The 1D sides are built on first need, as the search for the vertex below runs over them.
    if (side->GetNumberOf1DSides() == 0 && FAILED(side->Build1DSides(0, 0, nullptr)))
      return nullptr;
    bool holds = false;
    for (int k = 0; k < side->GetNumberOf1DSides() && !holds; ++k)
      holds = side->Get1DSide(k) && side->Get1DSide(k)->IsIn(vertex, 0) >= 0;
    // Two sides are enough to know that the vertex lies between lateral sides, so further ones
    // aren't stored; the trace uses the first.
    if (holds && holding.size() < 2)
      holding.push_back(side);
  }
  if (holding.size() < 2)
    return nullptr;
  VyrQelMsbSideDomain* side = holding.front();
  VyrQelHashPTab bounds;
  if (side->GetExteriorEdges())
    for (VyrQelTopologicalObject* edge : *side->GetExteriorEdges())
      bounds.Insert(edge);
  VyrQelArrayOfPtr found;
  VyrQelMapPtrToPtr map;
  const HRESULT traced = TraceGuide(analysis, side, found, &bounds, vertex, 0, map);
  // The array counts from 1, so this is its first guide. After a failed trace it is null, and the
  // loop below then deletes every wire found.
  VyrQelTopWire* guide = SUCCEEDED(traced) && found.Size() > 0 ? static_cast<VyrQelTopWire*>(found[1]) : nullptr;
  for (VyrQelTopWire* other : VyrTyped<VyrQelTopWire>(found))
    if (other != guide)
      delete other;
  return guide;
}

// A vertex without an opposite is skipped, so the result can be shorter than the input and the two
// lists must not be matched by position.
HRESULT VyrQelMsbSweepVol::GetGuideOppositeVertices(const VyrQelListOfTopologicalObject& vertices,
                                                    VyrQelListOfTopologicalObject& opposites)
{
  bool marked = false;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
  {
    if (!vertex)
      continue;
    VyrQelTopVertex* opposite = nullptr;
    for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(_Guides))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      GuideEnds(guide, start, end);
      if (start == vertex)
        opposite = end;
      else if (end == vertex)
        opposite = start;
      if (opposite)
        break;
    }
    if (!opposite && _PartialGuides)
    {
      // Marking is put off until a guide has to be built, and is done at most once per call.
      if (!marked)
      {
        VYR_TRY(MarkSideWork());
        marked = true;
      }
      if (VyrQelTopWire* guide = BuildGuideFromVertex(vertex))
      {
        opposite = OtherGuideEnd(guide, vertex);
        // Hands the new wire over to the technique's guides, where the search above can find it
        // for a later vertex, such as its own opposite.
        _Guides.Append(guide);
      }
    }
    if (opposite)
      opposites.Append(opposite);
  }
  return S_OK;
}

// True means that the guides don't pass: one turns too much or too unevenly, something can't be
// measured, or there are no guides at all. False needs every guide to be measured and within the
// limits.
bool VyrQelMsbSweepVol::CheckGuideAngles()
{
  if (_Guides.IsEmpty())
    return true;
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(_Guides))
  {
    if (!guide)
      return true;
    const int count = guide->GetNbEdge();
    double total = 0.0;
    double longestEdge = 0.0;
    std::vector<double> turns;
    std::vector<double> lengths;
    for (int i = 1; i <= count; ++i)
    {
      VyrQelTopEdge* edge = guide->GetEdge(i - 1, nullptr);
      if (!edge)
        return true;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetVertices(a, b);
      if (!a || !b)
        return true;
      const double turn = edge->GetTurningAngleUseGeom(kTurnTolerance);
      if (turn < 0.0 || std::isnan(turn))
        return true;
      total += turn;
      turns.push_back(turn);
      lengths.push_back(edge->GetLength(0));
      longestEdge = std::max(longestEdge, lengths.back());
      if (i < count)
      {
        VyrQelTopEdge* next = guide->GetEdge(i, nullptr);
        if (!next)
          return true;
        VyrQelTopVertex* c = nullptr;
        VyrQelTopVertex* d = nullptr;
        next->GetVertices(c, d);
        // Consecutive edges may run in either direction, so the joint is found by comparing all
        // four ends.
        VyrQelTopVertex* shared = (a == c || a == d) ? a : (b == c || b == d) ? b : nullptr;
        if (!shared)
          return true;
        const double angle = shared->GetAngle(edge, next, -kTurnTolerance, 1, 0, 0);
        if (std::isnan(angle))
          return true;
        // Adds the deviation from a straight joint: 170 and 190 degrees both add 10.
        total += std::fabs(angle - kPi);
      }
    }
    // Edges turning by 60 and 70 degrees with a kink of 30 between them make 160 and exceed the
    // limit of 150.
    if (total > kMaxTurn)
      return true;
    if (count >= 2 && total > kEvenTurn)
    {
      double smallest = -1.0;
      double largest = -1.0;
      for (std::size_t k = 0; k < turns.size(); ++k)
      {
        // Edges of at most a tenth of the longest are left out, as a small turn over a tiny length
        // would give a huge ratio; this also avoids a division by zero.
        if (lengths[k] <= kLongEdgeFraction * longestEdge || lengths[k] <= 0.0)
          continue;
        const double ratio = turns[k] / lengths[k];
        smallest = smallest < 0.0 ? ratio : std::min(smallest, ratio);
        largest = std::max(largest, ratio);
      }
      // Two edges of length 2 turning by 0.2 and 1.0 radians have ratios of 0.1 and 0.5. Their
      // total of about 69 degrees is above 60, and 0.5 exceeds 4 * 0.1, so the guide is uneven. A
      // straight edge beside a curved one is uneven as well, since its ratio is 0.
      if (smallest > kSmallestRatio && largest > kEvenRatio * smallest && largest >= 0.0)
        return true;
    }
  }
  return false;
}

// Only adds to the table, so entries from earlier calls remain. Inactive edges are passed over,
// and a length equal to the limit isn't short.
void VyrQelMsbSweepVol::GetShortEdges(double length, VyrQelHashPTab& edges) const
{
  VyrQelMsbSweepVolAnalysis* analysis = _Analysis.get();
  if (!analysis)
    return;
  VyrQelMsbSideDomain* source = analysis->GetSideDomain(analysis->GetSourceIndex());
  VyrQelMsbSideDomain* target = analysis->GetSideDomain(analysis->GetTargetIndex());
  if (!source || !target)
    return;
  const auto addShort = [&edges, length](const VyrQelTopEdge* edge) {
    if (edge && (edge->GetStatus() & 0x1) && edge->GetLength(0) < length)
      edges.Insert(edge);
  };
  for (VyrQelMsbSideDomain* side : {source, target})
    if (side->GetExteriorEdges())
      for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
        addShort(edge);
  // Side wires are read only if they have two or more edges; a short edge that forms a whole side
  // by itself isn't collected here.
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(_LateralDomains))
    if (domain)
      for (const VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(domain->GetSideWires()))
        if (wire && wire->GetNbEdge() >= 2)
          for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
            addShort(edge);
}

bool VyrQelMsbSweepVol::IsOnThinRingSide(const VyrQelTopWire* wire)
{
  if (!_Analysis || !wire || wire->GetNbEdge() == 0 || !wire->GetEdge(0, nullptr))
    return false;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  _Analysis->GetEdgeUses(wire->GetEdge(0, nullptr), first, second);
  VyrQelTopDomain* domain = first ? first->GetDomain() : nullptr;
  if (!domain || !second || !second->GetDomain())
    return false;
  VyrQelMsbSideDomain* side = _Analysis->GetSideOfDomain(domain);
  if (!side || side->GetNumberOfLoops() != 2)
    return false;
  double e1 = 0.0;
  double e2 = 0.0;
  // Lengths that can't be computed count as thin, which makes the guide removal more cautious:
  // ExaminePair then doesn't compare the pair on the strength of nearness alone.
  if (FAILED(side->GetTwoLoopsLength(e1, e2)))
    return true;
  // With a mesh size of 2 the limit is 16: loops of 15 and 12 are thin, loops of 15 and 17 are
  // not.
  return e1 < kThinRingSizes * _MeshSize && e2 < kThinRingSizes * _MeshSize;
}

// Active edges outside the table must have exactly two uses; one with a single use or with three
// fails the vertex. If no such edge is left to check, the result is true.
bool VyrQelMsbSweepVol::IsManifoldAtVertex(VyrQelTopVertex* vertex, VyrQelHashPTab& table)
{
  for (VyrQelTopEdge* edge : EdgesAt(vertex))
    if ((edge->GetStatus() & 0x1) && !table.IsIn(edge) && edge->GetNumberOfEdgeUse() != 2)
      return false;
  return true;
}
