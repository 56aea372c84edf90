// The guide removal of a sweep technique, in its normal and its aggressive variant: the guides that
// the lateral surface stays mappable without are taken out, sharp and close ones first kept.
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

constexpr double kSharpGuide = 120.0 * kDegree;       // a guide along an edge sharper than this
constexpr double kSharpPair = (180.0 + 5.0) * kDegree;  // two guides at most this together are sharp
// In radians, like the angles it is compared with. Both guides of a pair must lie within this band
// around a straight angle before ChooseRemoval weighs them by radius deviation.
constexpr double kFlatBand = 5.0 * kDegree;
constexpr double kCornerGuide = (90.0 + 2.5) * kDegree;
constexpr double kStraightTurn = 60.0 * kDegree;
constexpr double kFilterTie = 0.1;
constexpr double kFlatnessTie = 0.01;
constexpr double kCloseFraction = 0.5;                // of the mesh size: close guides
// Yields a quarter of the mesh size in both uses: ExaminePair multiplies it into the square of
// half the size, (0.5 * 0.5 * size)², while NearUnguidedEndVertex applies it to the size itself.
constexpr double kSharpCloseFraction = 0.25;
constexpr double kBandLow = 0.95;
constexpr double kBandHigh = 1.05;
constexpr double kEqualGuides = 1.1;
constexpr double kGapFactor = 0.64;                   // 0.8 squared

// The switch is a function-local static, so it is constructed on the first call and shared by
// later ones.
const VyrSwitch& AggressiveRemoval()
{
  static const VyrSwitch aggressive("PHMRemoveGuidesAggressive");
  return aggressive;
}

using VyrQelMsbWalks::EdgesAt;
using VyrQelMsbWalks::HasWork;

VyrMathPoint Coordinates(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// For a closed edge, both ends are the same vertex and that vertex itself comes back. A vertex
// that is not on the edge gets the first end, so callers pass one that they reached the edge from.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetVertices(a, b);
  return a == vertex ? b : a;
}

int ActiveEdgeCount(VyrQelTopVertex* vertex)
{
  int count = 0;
  for (VyrQelTopEdge* edge : EdgesAt(vertex))
    if (edge->GetStatus() & 0x1)
      ++count;
  return count;
}

// The steps of the guide removal of one sweep technique, in its normal and its aggressive variant.
class GuideSimplification
{
public:
  GuideSimplification(VyrQelMsbSweepVol& technique, VyrQelMapPtrToPtr& map, VyrQelArrayOfPtr& loops,
                      VyrQelHashPTab* endVertices, VyrQelArrayOfPtr& wholeSides, bool aggressive)
    : _Technique(technique), _Map(map), _Loops(loops), _EndVertices(endVertices), _WholeSides(wholeSides),
      _Aggressive(aggressive), _Size(technique.GetMeshSize())
  {
  }

  // Without a positive mesh size or without guides there is nothing to measure against, and the
  // call succeeds with no change. Both end boundaries go into one set, so later tests ask only
  // whether an edge belongs to an end, not to which one.
  HRESULT Run()
  {
    VyrQelArrayOfPtr& guides = Guides();
    if (_Size <= 0.0 || guides.IsEmpty())
      return S_OK;
    _Analysis = _Technique.GetAnalysis();
    if (!_Analysis)
      return E_UNEXPECTED;
    _Source = _Analysis->GetSideDomain(_Analysis->GetSourceIndex());
    _Target = _Analysis->GetSideDomain(_Analysis->GetTargetIndex());
    if (!_Source || !_Target || !_Source->GetExteriorEdges() || !_Target->GetExteriorEdges())
      return VYR_FAIL("the guide removal needs the boundary edges of both ends");
    for (VyrQelTopologicalObject* edge : *_Source->GetExteriorEdges())
      _EndEdges.Insert(edge);
    for (VyrQelTopologicalObject* edge : *_Target->GetExteriorEdges())
      _EndEdges.Insert(edge);
    // Keyed by guide pointer. ForgetGuide drops the entry of each deleted guide, so a later wire
    // at the same address can't pick up a stale value.
    _Filter.Initialize(guides.Size(), 0);
    for (const VyrQelTopWire* loop : VyrTyped<VyrQelTopWire>(_Loops))
      if (loop)
        VYR_TRY(SimplifyLoop(loop));
    return S_OK;
  }

private:
  // The technique hands its guides out as const; the cast lets ForgetGuide take entries out of
  // that same array instead of a copy.
  VyrQelArrayOfPtr& Guides() { return const_cast<VyrQelArrayOfPtr&>(_Technique.GetGuides()); }

  // Two guided vertices that follow each other on a loop, with their guides. A stay flag keeps its
  // guide out of ChooseRemoval; SingleGuideTests does not read the flags and may still remove that
  // guide.
  struct Pair
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    VyrQelTopWire* guideA = nullptr;
    VyrQelTopWire* guideB = nullptr;
    double angleA = 0.0;
    double angleB = 0.0;
    bool stayA = false;
    bool stayB = false;
  };

  HRESULT SimplifyLoop(const VyrQelTopWire* loop)
  {
    // Each removal restarts the loop; each one takes a guide away, so this ends.
    for (bool restart = true; restart;)
    {
      restart = false;
      // Rebuilt on every pass, because a removal deletes a guide and takes its vertices out of the
      // map. Vertices without a guide are left out, and one that the loop lists twice enters once.
      std::vector<VyrQelTopVertex*> ring;
      VyrQelListOfTopologicalObject vertices;
      loop->GetAllVertices(vertices, 0);
      for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
        if (GuideOf(_Map, vertex) && std::find(ring.begin(), ring.end(), vertex) == ring.end())
          ring.push_back(vertex);
      // Also reached after pair removals: a ring of three can shrink to two and then to one, and
      // the last guide is judged here because it has no neighbour left to compare with.
      if (ring.size() == 1)
        return SingleGuideOfLoop(ring.front());
      const std::size_t count = ring.size();
      // The modulo closes the ring, so the last vertex is paired with the first. With two vertices
      // the pair is examined in both orders, (0,1) and (1,0). An empty ring skips the loop and
      // ends the work.
      for (std::size_t i = 0; i < count && count >= 2 && !restart; ++i)
      {
        Pair pair;
        pair.a = ring[i];
        pair.b = ring[(i + 1) % count];
        pair.guideA = GuideOf(_Map, pair.a);
        pair.guideB = GuideOf(_Map, pair.b);
        bool removed = false;
        VYR_TRY(ExaminePair(loop, pair, removed));
        restart = removed;
      }
    }
    return S_OK;
  }

  // Sorts the pair by the gap between its guides, collects the reasons for each to stay, and
  // removes at most one. Wherever the pair gives no ground for a removal by comparison, the guides
  // may still be tested one by one in SingleGuideTests.
  HRESULT ExaminePair(const VyrQelTopWire* loop, Pair& pair, bool& removed)
  {
    removed = false;
    if (!pair.guideA || !pair.guideB || pair.guideA == pair.guideB)
      return SingleGuideTests(pair, removed);
    unsigned char flag = 0;
    _Technique.GetWireMaxMaterialAngle(_Analysis, pair.guideA, pair.angleA, flag);
    _Technique.GetWireMaxMaterialAngle(_Analysis, pair.guideB, pair.angleB, flag);

    const double close = kCloseFraction * _Size;
    // A squared distance, which is why it is compared with squares. For a mesh size of 8, guides
    // are close when d is below 16, that is, nearer than 4.
    const double d = _Technique.GetGuideEndDistanceMin(pair.guideA, pair.guideB, pair.a, pair.b);
    const double loopLength = VyrQelMsbServices::GetWireLength(loop, pair.a, pair.b);
    bool inBetween = false;
    if (d < close * close)
    {
      pair.stayA = !_Technique.IsManifoldGuide(pair.guideA);
      pair.stayB = !_Technique.IsManifoldGuide(pair.guideB);
    }
    else if (!_Aggressive)
    {
      // A whole mesh size or more apart, the normal variant no longer compares the two guides with
      // each other.
      if (d >= _Size * _Size)
        return SingleGuideTests(pair, removed);
      inBetween = true;
      const bool smoothA = !_Technique.IsNonSmoothGuide(_Analysis, pair.guideA);
      const bool smoothB = !_Technique.IsNonSmoothGuide(_Analysis, pair.guideB);
      // Between half and one mesh size, comparison needs more: the largest gap must also stay
      // below the size, at least one guide must be non-smooth, and the loop piece between them
      // must have a positive length below the size. Failing that, only the single tests remain.
      if (_Technique.GetGuideEndDistanceMax(pair.guideA, pair.guideB, pair.a, pair.b) >= _Size * _Size ||
          (smoothA && smoothB) || loopLength <= 0.0 || loopLength >= _Size || _Technique.IsOnThinRingSide(pair.guideA))
        return SingleGuideTests(pair, removed);
      pair.stayA = smoothA || !_Technique.IsManifoldGuide(pair.guideA);
      pair.stayB = smoothB || !_Technique.IsManifoldGuide(pair.guideB);
    }
    else
    {
      inBetween = true;
      AggressiveStays(pair, d);
      const bool near = loopLength > 0.0 && loopLength < _Size && !_Technique.IsOnThinRingSide(pair.guideA);
      // Guides that aren't near along the loop can still be compared when they cross a regular
      // ring. If that fails too, the pair is left as it is, without the single tests that the
      // normal variant would run.
      if (!near && !RingBandHolds(loop, pair))
        return S_OK;
    }

    // The tuple carries a pointer to the flag, so the assignment reaches the pair although the
    // loop variable is a copy. The end boundary edges are passed as the table to ignore, leaving
    // the other edges at the vertex to decide.
    for (auto [guide, vertex, stay] : {std::tuple{pair.guideA, pair.a, &pair.stayA},
                                       std::tuple{pair.guideB, pair.b, &pair.stayB}})
      if (!*stay && !_Technique.IsManifoldAtVertex(vertex, _EndEdges))
        *stay = true;
    if (_EndVertices)
      EndVertexStays(pair, inBetween ? _Size : close);

    if (pair.stayA && pair.stayB)
      return S_OK;
    // With a mesh size of 8, close is 4 and this is 0.25 * 16 = 4, a distance of 2. A guide below
    // 120 degrees can therefore lose the comparison only if the gap is at most a quarter of the
    // size.
    const double sharpGap = kSharpCloseFraction * close * close;
    if (!pair.stayA && pair.angleA < kSharpGuide && d > sharpGap)
      pair.stayA = true;
    if (!pair.stayB && pair.angleB < kSharpGuide && d > sharpGap)
      pair.stayB = true;
    if (pair.stayA && pair.stayB)
      return S_OK;
    // Angles of 90 and 95 degrees add up to the limit of 185 and are not weighed against each
    // other; 100 and 130 go on to ChooseRemoval.
    if (pair.angleA + pair.angleB <= kSharpPair)
      return SingleGuideTests(pair, removed);
    VyrQelTopWire* loser = ChooseRemoval(pair);
    VyrQelTopVertex* loopVertex = loser == pair.guideA ? pair.a : pair.b;
    // Deletes the losing guide, so the pair holds a dead pointer from here on. The removed flag
    // makes SimplifyLoop build a new ring instead of going on with the old one.
    VYR_TRY(Remove(loser, loopVertex));
    removed = true;
    return S_OK;
  }

  // Sets both flags afresh. A guide stays if it is smooth, turns by more than 60 degrees, or ends
  // at a break vertex of either end, or if the gap is below the mesh size and its loop vertex has
  // more active edges than the other's.
  void AggressiveStays(Pair& pair, double d)
  {
    const auto stays = [&](VyrQelTopWire* guide, VyrQelTopVertex* vertex, VyrQelTopVertex* otherVertex) {
      if (!_Technique.IsNonSmoothGuide(_Analysis, guide))
        return true;
      // Strictly more: with 5 active edges against 4 the first guide stays, while equal counts
      // protect neither.
      if (d < _Size * _Size && ActiveEdgeCount(vertex) > ActiveEdgeCount(otherVertex))
        return true;
      double turn = 0.0;
      // A turning angle that can't be computed counts as no turn, so it gives no reason to stay.
      const bool turning = SUCCEEDED(VyrQelMsbServices::GetTurningAngle(guide, turn)) && turn > kStraightTurn;
      return turning || _Technique.IsGuideBreakVertex(vertex, *_Source->GetExteriorEdges()) ||
             _Technique.IsGuideBreakVertex(OtherGuideEnd(guide, vertex), *_Target->GetExteriorEdges());
    };
    pair.stayA = stays(pair.guideA, pair.a, pair.b);
    pair.stayB = stays(pair.guideB, pair.b, pair.a);
  }

  // Accepts a ring whose guides differ by at most 10 percent in length and whose area matches a
  // plain band: mean loop length times the straight distance between the guide's ends. Loops of 10
  // and 12 at a distance of 5 give 55; an area of 54 passes (51.3 to 56.7), an area of 50 does not
  // (47.5 to 52.5).
  bool RingBandHolds(const VyrQelTopWire* loop, const Pair& pair)
  {
    double shortest = -1.0;
    double longest = 0.0;
    VyrQelListOfTopologicalObject vertices;
    loop->GetAllVertices(vertices, 0);
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
      if (VyrQelTopWire* guide = GuideOf(_Map, vertex))
      {
        shortest = shortest < 0.0 ? guide->GetLength() : std::min(shortest, guide->GetLength());
        longest = std::max(longest, guide->GetLength());
      }
    if (shortest < 0.0 || longest > kEqualGuides * shortest)
      return false;
    VyrQelMsbSideDomain* side = SideBeside(pair.guideA);
    double e1 = 0.0;
    double e2 = 0.0;
    if (!side || side->GetNumberOfLoops() != 2 || FAILED(side->GetTwoLoopsLength(e1, e2)))
      return false;
    const double area = side->GetArea();
    if (area <= 0.0)
      return false;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    GuideEnds(pair.guideA, start, end);
    if (!start || !end)
      return false;
    const double band = (e1 + e2) / 2.0 * Coordinates(start).DistanceTo(Coordinates(end));
    return kBandLow * area < band && band < kBandHigh * area;
  }

  // The shortest end-side edge at the vertex.
  double ShortestEndEdge(VyrQelTopVertex* vertex)
  {
    // Stays at -1 when no end edge meets the vertex; EndVertexStays tests for that, so a missing
    // edge isn't taken for a very short one.
    double shortest = -1.0;
    for (VyrQelTopEdge* edge : EdgesAt(vertex))
      if (_EndEdges.IsIn(edge))
        shortest = shortest < 0.0 ? edge->GetLength(0) : std::min(shortest, edge->GetLength(0));
    return shortest;
  }

  // Protects guides that end at a vertex of the given table. The normal variant asks for a short
  // end edge there; the aggressive one counts the protected ends and, with just one, looks at the
  // other guide too. It only adds reasons to stay and never clears a flag.
  void EndVertexStays(Pair& pair, double limit)
  {
    const auto ends = [&](VyrQelTopWire* guide, int& inTable, VyrQelTopVertex*& found) {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      GuideEnds(guide, start, end);
      inTable = 0;
      found = nullptr;
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && _EndVertices->IsIn(vertex))
        {
          ++inTable;
          if (!found)
            found = vertex;
        }
    };
    // Copied before the loop so that the verdict on the first guide can't influence the second. If
    // neither stays yet and each has one protected end, both end up staying; a live flag would
    // send the second guide to the gap comparison instead.
    const bool stayA = pair.stayA;
    const bool stayB = pair.stayB;
    for (int k = 0; k < 2; ++k)
    {
      VyrQelTopWire* guide = k == 0 ? pair.guideA : pair.guideB;
      VyrQelTopWire* other = k == 0 ? pair.guideB : pair.guideA;
      bool& stay = k == 0 ? pair.stayA : pair.stayB;
      const bool otherStays = k == 0 ? stayB : stayA;
      if (stay)
        continue;
      int inTable = 0;
      VyrQelTopVertex* vertex = nullptr;
      ends(guide, inTable, vertex);
      if (!_Aggressive)
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        GuideEnds(guide, start, end);
        for (VyrQelTopVertex* protectedEnd : {start, end})
        {
          if (!protectedEnd || !_EndVertices->IsIn(protectedEnd))
            continue;
          const double shortest = ShortestEndEdge(protectedEnd);
          stay = stay || (shortest >= 0.0 && shortest < limit);
        }
        continue;
      }
      if (inTable == 2)
        stay = true;
      else if (inTable == 1)
      {
        if (!otherStays)
          stay = true;
        else
        {
          // The gap between the two guides at the protected end against the gap at the other end.
          VyrQelTopVertex* otherNear = nullptr;
          VyrQelTopVertex* s = nullptr;
          VyrQelTopVertex* e = nullptr;
          GuideEnds(other, s, e);
          VyrQelTopVertex* far = OtherGuideEnd(guide, vertex);
          // The guides may run in opposite directions, so the ends are matched by their Source
          // mark: equal marks mean that the other guide's start lies on the same end as the
          // protected vertex.
          const bool sameEnd = HasWork(vertex, VyrQelMsbWorkMark::Source) == HasWork(s, VyrQelMsbWorkMark::Source);
          otherNear = sameEnd ? s : e;
          VyrQelTopVertex* otherFar = sameEnd ? e : s;
          if (otherNear && otherFar && far)
          {
            const double nearGap = Coordinates(vertex).SquareDistanceTo(Coordinates(otherNear));
            const double farGap = Coordinates(far).SquareDistanceTo(Coordinates(otherFar));
            // The factor is squared because the gaps are. A near gap of 5 and a far gap of 4.5
            // give 16 <= 20.25 and the guide stays; with a far gap of 3, 16 exceeds 9 and it may
            // go.
            stay = nearGap * kGapFactor <= farGap;
          }
        }
      }
    }
  }

  // Expects at least one guide that is free to go, which ExaminePair ensures by returning early
  // when both stay. If just one stays, the other is the answer at once.
  VyrQelTopWire* ChooseRemoval(const Pair& pair)
  {
    if (pair.stayA)
      return pair.guideB;
    if (pair.stayB)
      return pair.guideA;
    const double flatA = std::fabs(kPi - pair.angleA);
    const double flatB = std::fabs(kPi - pair.angleB);
    if (flatA <= kFlatBand && flatB <= kFlatBand)
    {
      double mA = 0.0;
      double mB = 0.0;
      _Technique.GetGuideRadiusDeviation(pair.guideA, _Filter, mA);
      _Technique.GetGuideRadiusDeviation(pair.guideB, _Filter, mB);
      // With deviations of opposite sign the guide with the positive one goes, whatever their
      // sizes.
      if (mA * mB < 0.0)
        return mA < 0.0 ? pair.guideB : pair.guideA;
      if (std::fabs(mA - mB) < kFilterTie)
      {
        const auto edgeCount = [](const VyrQelTopWire* guide) {
          VyrQelTopVertex* start = nullptr;
          VyrQelTopVertex* end = nullptr;
          GuideEnds(guide, start, end);
          return ActiveEdgeCount(start) + ActiveEdgeCount(end);
        };
        // Nearly equal deviations are settled by the active edges at both guide ends: the guide
        // with fewer goes. Equal counts fall through to the comparison of absolute deviations.
        const int countA = edgeCount(pair.guideA);
        const int countB = edgeCount(pair.guideB);
        if (countA != countB)
          return countA > countB ? pair.guideB : pair.guideA;
      }
      return std::fabs(mA) > std::fabs(mB) ? pair.guideB : pair.guideA;
    }
    // Here at least one guide is outside the flat band. The one closer to 180 degrees goes: of 178
    // and 150 degrees, the first. Within 0.01 radians of each other, the second guide of the pair
    // goes.
    if (std::fabs(flatA - flatB) < kFlatnessTie)
      return pair.guideB;
    return flatA < flatB ? pair.guideA : pair.guideB;
  }

  // A guide near a corner of its end: one of its ends lies close to an end vertex without guide.
  bool NearUnguidedEndVertex(VyrQelTopWire* guide, double angle)
  {
    // Sharp guides need a closer neighbour. With a mesh size of 8, a guide of 100 degrees is
    // tested against a distance of 2, one of 130 degrees against 4.
    const double fraction = angle < kSharpGuide ? kSharpCloseFraction : kCloseFraction;
    const double limit = fraction * _Size;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    GuideEnds(guide, start, end);
    for (VyrQelTopVertex* vertex : {start, end})
    {
      if (!vertex)
        continue;
      for (VyrQelTopEdge* edge : EdgesAt(vertex))
      {
        if (!_EndEdges.IsIn(edge))
          continue;
        VyrQelTopVertex* neighbour = OtherEnd(edge, vertex);
        if (!neighbour || GuideOf(_Map, neighbour) || _Technique.HasConsistentRegionsAt(neighbour))
          continue;
        if (Coordinates(vertex).SquareDistanceTo(Coordinates(neighbour)) < limit * limit)
          return true;
      }
    }
    return false;
  }

  // Measures the angles again, since ExaminePair can come here before it has filled those of the
  // pair. It stops after the first removal: the same guide may stand in both places and would
  // otherwise be used after its deletion.
  HRESULT SingleGuideTests(const Pair& pair, bool& removed)
  {
    removed = false;
    for (auto [guide, vertex] : {std::pair{pair.guideA, pair.a}, std::pair{pair.guideB, pair.b}})
    {
      if (!guide)
        continue;
      double angle = 0.0;
      unsigned char flag = 0;
      _Technique.GetWireMaxMaterialAngle(_Analysis, guide, angle, flag);
      if (angle > kCornerGuide && _Technique.IsManifoldGuide(guide) && NearUnguidedEndVertex(guide, angle))
      {
        VYR_TRY(Remove(guide, vertex));
        removed = true;
        return S_OK;
      }
    }
    return S_OK;
  }

  // The last guide of a loop goes only if it also turns by less than 60 degrees; an unknown turn
  // keeps it. No sides are merged here, as the domains on both flanks must already belong to one
  // side.
  HRESULT SingleGuideOfLoop(VyrQelTopVertex* vertex)
  {
    VyrQelTopWire* guide = GuideOf(_Map, vertex);
    if (!guide || guide->GetNbEdge() == 0)
      return S_OK;
    double angle = 0.0;
    unsigned char flag = 0;
    _Technique.GetWireMaxMaterialAngle(_Analysis, guide, angle, flag);
    double turn = 0.0;
    if (angle <= kCornerGuide || !_Technique.IsManifoldGuide(guide) || !NearUnguidedEndVertex(guide, angle) ||
        FAILED(VyrQelMsbServices::GetTurningAngle(guide, turn)) || turn >= kStraightTurn)
      return S_OK;
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    // The first edge stands for the whole guide when its neighbouring domains are looked up.
    _Analysis->GetEdgeUses(guide->GetEdge(0, nullptr), first, second);
    VyrQelTopDomain* d1 = first ? first->GetDomain() : nullptr;
    VyrQelTopDomain* d2 = second ? second->GetDomain() : nullptr;
    VyrQelMsbSideDomain* side = d1 ? _Analysis->GetSideOfDomain(d1) : nullptr;
    if (!side || !d2 || _Analysis->GetSideOfDomain(d2) != side)
      return S_OK;
    // The side now has to be handled without this guide, so it joins the list that
    // FindGuidesOfLateralSide fills with sides that no guide serves.
    _WholeSides.Append(side);
    ForgetGuide(guide);
    return S_OK;
  }

  VyrQelMsbSideDomain* SideBeside(const VyrQelTopWire* guide)
  {
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    VyrQelTopEdge* edge = guide && guide->GetNbEdge() > 0 ? guide->GetEdge(0, nullptr) : nullptr;
    if (!edge)
      return nullptr;
    _Analysis->GetEdgeUses(edge, first, second);
    VyrQelTopDomain* domain = first ? first->GetDomain() : nullptr;
    return domain ? _Analysis->GetSideOfDomain(domain) : nullptr;
  }

  // The delete comes last: the map, the guide array and the filter must drop the pointer first, or
  // GuideOf would return a freed wire. The caller's pointer is dead afterwards.
  void ForgetGuide(VyrQelTopWire* guide)
  {
    VyrQelListOfTopologicalObject vertices;
    guide->GetAllVertices(vertices, 0);
    for (VyrQelTopologicalObject* vertex : vertices)
      _Map.Remove(vertex);
    Guides().RemoveValue(guide);
    _Filter.Remove(guide);
    delete guide;
  }

  // The merge comes first because it still needs the guide and its entry in the array. If it
  // fails, the error returns before anything is forgotten.
  HRESULT Remove(VyrQelTopWire* guide, VyrQelTopVertex*)
  {
    VYR_TRY(_Analysis->MergeSidesAcrossGuide(guide, Guides(), _Source, _Target));
    // The merge may renumber the sides: the ends are read again.
    _Source = _Analysis->GetSideDomain(_Analysis->GetSourceIndex());
    _Target = _Analysis->GetSideDomain(_Analysis->GetTargetIndex());
    ForgetGuide(guide);
    return S_OK;
  }

  VyrQelMsbSweepVol& _Technique;
  VyrQelMapPtrToPtr& _Map;
  VyrQelArrayOfPtr& _Loops;
  // May be null; the protection of end vertices is then skipped.
  VyrQelHashPTab* _EndVertices;
  VyrQelArrayOfPtr& _WholeSides;
  bool _Aggressive;
  double _Size;
  VyrQelMsbSweepVolAnalysis* _Analysis = nullptr;
  VyrQelMsbSideDomain* _Source = nullptr;
  VyrQelMsbSideDomain* _Target = nullptr;
  // Filled once in Run from both ends and kept through later merges, unlike the source and target
  // pointers.
  VyrQelHashPTab _EndEdges;
  VyrQelMapPtrToDouble _Filter;
};

}  // namespace

HRESULT VyrQelMsbSweepVol::SimplifyGuides(VyrQelMapPtrToPtr& guideMap, VyrQelArrayOfPtr& loops,
                                          VyrQelHashPTab* endVertices, VyrQelArrayOfPtr& wholeSides)
{
  if (AggressiveRemoval().IsOn())
    return SimplifyGuidesAggressive(guideMap, loops, endVertices, wholeSides);
  GuideSimplification simplification(*this, guideMap, loops, endVertices, wholeSides, false);
  return simplification.Run();
}

// Runs the aggressive variant whatever the switch says, so it can also be called directly.
HRESULT VyrQelMsbSweepVol::SimplifyGuidesAggressive(VyrQelMapPtrToPtr& guideMap, VyrQelArrayOfPtr& loops,
                                                    VyrQelHashPTab* endVertices, VyrQelArrayOfPtr& wholeSides)
{
  GuideSimplification simplification(*this, guideMap, loops, endVertices, wholeSides, true);
  return simplification.Run();
}
