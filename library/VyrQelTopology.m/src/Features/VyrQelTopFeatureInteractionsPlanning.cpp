// The planning of the feature interaction solver for one reference wire: which chains of edges
// intrude into the band (the wires to modify), where their new vertices go on the band border,
// which parts of the edges near the wire lie inside the band, and the cut and removal requests that
// take those parts away.
#include "VyrQelTopFeatureInteractions.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInteractionGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace
{
using Geometry = VyrQelTopInteractionGeometry;
using Dim = VyrQelTopologicalDimension;
using Position = VyrQelTopFeatureInteractions::Position;
using Proximity = VyrQelTopFeatureInteractions::Proximity;
using Record = VyrQelTopInteractionGeometry::Record;

constexpr double kScaleEpsilon3 = 0.001;   // of the scale
constexpr double kShortCandidate = 0.05;   // of the mesh size: an edge this short may be modified anyway
constexpr double kWireTangentWindow = 0.01;  // of the wire's length
constexpr double kNearBorderEdge = 0.01;   // of the mesh size
constexpr double kSamePlaceRatio = 0.5;    // of the band radius
// From this topology version on, vertices are looked up with mask 0x2 alone, a closed wire may
// keep a position at both of its ends, and the positions of a closed wire are not rotated.
constexpr unsigned kTopologyVersionWithSharedVertices = 4;
constexpr int kActiveExternal = 0x1 | 0x2;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Stretches of one wire inside the band, as abscissas along that wire. starts[k] and ends[k]
// belong together, so both vectors must keep the same length; side holds for the whole wire.
struct Intervals
{
  std::vector<double> starts;
  std::vector<double> ends;
  int side = 0;
};

// The vector must own its wires. It is emptied afterwards so that no dangling pointer stays
// reachable.
void DeleteWires(std::vector<VyrQelTopWire*>& wires)
{
  for (VyrQelTopWire* wire : wires)
    delete wire;
  wires.clear();
}

// The caller owns the wires returned and has to delete them. Null entries of the grouping are
// dropped, so callers need not test for them.
std::vector<VyrQelTopWire*> Group(const VyrQelListOfTopologicalObject& edges)
{
  std::vector<VyrQelTopWire*> wires;
  if (edges.Size() == 0)
    return wires;
  VyrQelArrayOfPtr grouped;
  VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, grouped, 0, 1);
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(grouped))
    if (wire)
      wires.push_back(wire);
  return wires;
}
}  // namespace

// Runs the steps in a fixed order, since each one reads what the earlier ones left in the map or
// in toModify. A failing step skips all later ones, but the cleanup still runs and the result is
// S_OK; error codes are returned only for a null wire or one without a curve.
HRESULT VyrQelTopFeatureInteractions::ComputeModifications(VyrQelTopWire* wire, const std::vector<VyrQelTopEdge*>& nearby,
                                                           const WireSet& vertices)
{
  if (!wire)
    return E_INVALIDARG;
  ProximityMap map;
  // Owned by this method once ComputeWiresToModify has filled it.
  std::vector<VyrQelTopWire*> toModify;
  const Geometry::CurveHandle reference = Geometry::WireCurve(wire);
  if (!reference)
  {
    // The given wires were meant for this reference wire: they go with it.
    for (VyrQelTopWire* given : VyrTyped<VyrQelTopWire>(_GivenWires))
      delete given;
    _GivenWires.RemoveAll();
    return E_UNEXPECTED;
  }
  if (SUCCEEDED(ComputeProximities(reference.get(), nearby, map)) &&
      SUCCEEDED(ComputeWiresToModify(wire, reference.get(), nearby, map, vertices, toModify)) &&
      SUCCEEDED(ComputeOffsetPositions(reference.get(), toModify, map)))
  {
    // Two separate loops over the same map: each wire has gone through UpdateConfusions before the
    // band is propagated from the first one.
    for (VyrQelTopWire* modified : toModify)
      UpdateConfusions(reference.get(), modified, map);
    for (VyrQelTopWire* modified : toModify)
      PropagateBand(reference.get(), modified, map);
    // Also reached when no wire has to be modified, because the steps above succeed with an empty
    // list.
    ComputeEdgeRequests(wire, map);
  }
  // The wires can go now: the positions kept in the members refer to edges and vertices, not to
  // these wires.
  DeleteWires(toModify);
  // Given wires that were never taken over are deleted too, and forgotten, so that a second
  // reference wire cannot delete them again.
  for (VyrQelTopWire* given : VyrTyped<VyrQelTopWire>(_GivenWires))
    delete given;
  _GivenWires.RemoveAll();
  return S_OK;
}

// Collects candidate wires, either grouped from nearby edges or given from outside, then thins
// them out until no two wires on the same side of the reference cover the same part of it. The
// wires appended to toModify pass to the caller, who deletes them.
HRESULT VyrQelTopFeatureInteractions::ComputeWiresToModify(VyrQelTopWire* wire, VyrQelTessCurve* reference,
                                                           const std::vector<VyrQelTopEdge*>& nearby,
                                                           ProximityMap& map, const WireSet& vertices,
                                                           std::vector<VyrQelTopWire*>& toModify)
{
  if (!wire || !reference)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager || !manager->GetMeshSpecs() || !manager->GetMeshPart() || !manager->GetTessSupport())
    return E_UNEXPECTED;
  const std::string part = Geometry::MeshPartName(manager);
  const double M = MeshSize();
  const double L = Geometry::Length(reference);

  VyrQelListOfTopologicalObject candidates(1);
  std::vector<VyrQelTopWire*> wires;
  if (_GivenWires.IsEmpty())
  {
    for (VyrQelTopEdge* edge : nearby)
    {
      const Proximity* record = map.Find(edge);
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      // An edge is left out if it has no proximity record, if its ends cannot be obtained, or if
      // it touches one of the excluded vertices.
      if (!record || !Geometry::Ends(edge, a, b) || vertices.count(a) || vertices.count(b))
        continue;
      // Short edges count even when they do not graze the band: with a mesh size of 10, an edge
      // shorter than 0.5 is a candidate.
      if (record->Has(Proximity::Grazing) || edge->GetLengthOnTess() < kShortCandidate * M)
        candidates.Append(edge);
    }
    wires = Group(candidates);
  }
  else
  {
    // The solver takes the given wires over.
    for (VyrQelTopWire* given : VyrTyped<VyrQelTopWire>(_GivenWires))
      if (given)
        wires.push_back(given);
    // This forgets the pointers without deleting the wires. If they stayed here,
    // ComputeModifications would delete them a second time in its final cleanup.
    _GivenWires.RemoveAll();
  }

  // A wire of which every edge projects onto an end of the reference curve lies beyond it.
  auto dropBeyondEnds = [&] {
    for (VyrQelTopWire*& candidate : wires)
    {
      // One edge with a record that is not beyond the ends is enough to keep the whole wire. An
      // edge without a record does not count in its favour.
      bool within = false;
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidate->GetEdges()))
        if (const Proximity* record = map.Find(edge); record && !record->Has(Proximity::BeyondEnds))
          within = true;
      if (!within)
      {
        delete candidate;
        candidate = nullptr;
      }
    }
    std::erase(wires, nullptr);
  };
  // Given wires leave the candidate list empty, so they are not put through this test.
  if (candidates.Size() > 0)
    dropBeyondEnds();

  // Wires are compared in pairs through their projections on the reference. The loop ends when at
  // most one wire is left or when a pass suppresses nothing.
  while (wires.size() > 1)
  {
    // What one wire covers of the reference curve, as ranges of reference abscissas that run
    // upwards, so that overlap becomes a plain comparison of numbers.
    struct Projection
    {
      int side = 0;
      std::vector<std::pair<double, double>> pieces;
    };
    std::vector<Projection> projections(wires.size());
    for (std::size_t i = 0; i < wires.size(); ++i)
    {
      Intervals band;
      ComputeWireIntervals(reference, wires[i], map, band.starts, band.ends, band.side);
      projections[i].side = band.side;
      const Geometry::CurveHandle curve(wires[i]->BuildCurve(1));
      // A wire without a curve gets no pieces, so it neither suppresses another wire nor is
      // suppressed.
      if (!curve)
        continue;
      // 0 means not known yet. The direction is taken from the first usable stretch and then
      // reused for all the others of this wire.
      int orientation = 0;
      for (std::size_t k = 0; k < band.starts.size(); ++k)
      {
        const double S = band.starts[k];
        const double E = band.ends[k];
        const double t1 = Geometry::Closest(reference, Geometry::PointAt(curve.get(), S)).s;
        const double t2 = Geometry::Closest(reference, Geometry::PointAt(curve.get(), E)).s;
        // A stretch that projects onto a single point has no extent. Without this test it would
        // satisfy to <= from below and be split as if it went round the whole reference.
        if (std::fabs(t1 - t2) < DBL_EPSILON)
          continue;
        if (orientation == 0)
        {
          const double middle = 0.5 * (S + E);
          const VyrMathVector tangent =
              Geometry::TangentAt(curve.get(), middle, kWireTangentWindow * wires[i]->GetLength());
          const double t = Geometry::Closest(reference, Geometry::PointAt(curve.get(), middle)).s;
          // The sign of the dot product of the two tangents, taken at the middle of the stretch,
          // tells whether the wire runs with the reference (1) or against it (-1).
          orientation = tangent * Geometry::TangentAt(reference, t, 0.001) < 0.0 ? -1 : 1;
        }
        const double from = orientation == 1 ? t1 : t2;
        const double to = orientation == 1 ? t2 : t1;
        // Followed in the direction of the reference, the stretch passes its origin and is cut in
        // two there. With L = 100, from = 90 and to = 10 give the pieces 90 to 100 and 0 to 10.
        if (to <= from)
        {
          projections[i].pieces.emplace_back(from, L);
          projections[i].pieces.emplace_back(0.0, to);
        }
        else
          projections[i].pieces.emplace_back(from, to);
      }
    }

    bool suppressed = false;
    // The edges leave the candidates before the wire is deleted, because they are read from it.
    // The slot is set to null rather than erased, which keeps wires and projections aligned by
    // index during the pass.
    auto suppress = [&](std::size_t index) {
      VyrQelTopWire* gone = wires[index];
      for (VyrQelTopologicalObject* edge : gone->GetEdges())
        candidates.RemoveValue(edge);
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTopFeatureInteractions::ComputeWiresToModify: suppression du wire=%u, meshPart %s\n",
                        gone->GetTag(), part.c_str());
      delete gone;
      wires[index] = nullptr;
      suppressed = true;
    };
    for (std::size_t i = 0; i < wires.size(); ++i)
    {
      bool iGone = false;
      for (const auto& [a, b] : projections[i].pieces)
      {
        for (std::size_t j = i + 1; !iGone && j < wires.size(); ++j)
        {
          if (!wires[j] || !wires[i] || projections[j].side != projections[i].side)
            continue;
          for (const auto& [c, e] : projections[j].pieces)
          {
            // Strict comparisons: pieces that merely touch do not overlap. For 0 to 10 against 10
            // to 20, b > c is 10 > 10, which is false. The null test is needed because an earlier
            // piece may just have suppressed wire j.
            if (!wires[j] || !(e > a && b > c))
              continue;
            // The middle of the common part: pieces 0 to 10 and 6 to 20 share 6 to 10, so the
            // wires are compared at abscissa 8.
            const VyrMathVector p = Geometry::PointAt(reference, 0.5 * (std::max(a, c) + std::min(b, e)));
            auto distanceTo = [&](VyrQelTopWire* x) {
              VyrQelTopEdge* onEdge = nullptr;
              double edgeAbscissa = 0.0, distance = DBL_MAX, closest[3];
              x->ComputeDistance(p.Data(), onEdge, edgeAbscissa, distance, closest, nullptr);
              return distance;
            };
            // The wire nearer to the reference at that point stays. On equal distances wire i
            // goes, and its remaining pieces need no further look.
            if (distanceTo(wires[i]) < distanceTo(wires[j]))
              suppress(j);
            else
            {
              suppress(i);
              iGone = true;
              break;
            }
          }
        }
        if (iGone)
          break;
      }
    }
    std::erase(wires, nullptr);
    if (!suppressed)
      break;
    DeleteWires(wires);
    wires = Group(candidates);
  }

  if (!wires.empty())
  {
    if (VyrTrace* print = Print())
    {
      print->TraPrint("VyrQelTopFeatureInteractions::ComputeWiresToModify: %i wires found, meshPart %s\n",
                      static_cast<int>(wires.size()), part.c_str());
      for (std::size_t w = 0; w < wires.size(); ++w)
        for (int e = 0; e < wires[w]->GetNbEdge(); ++e)
          if (VyrQelTopEdge* edge = wires[w]->GetEdge(e, nullptr))
            print->TraPrint("edge[%i] = %u of wire %i, meshPart %s\n", e, edge->GetTag(), static_cast<int>(w),
                            part.c_str());
    }
    // Only the pointers are copied; from here on the caller owns the wires.
    toModify.insert(toModify.end(), wires.begin(), wires.end());
  }
  return S_OK;
}

// Works in three passes: match the border crossings of nearby edges to the wires, add positions
// where wires end inside the band, then sort each wire's positions and append them as one group to
// _Positions, with its size and direction in _GroupSizes and _GroupDirections.
HRESULT VyrQelTopFeatureInteractions::ComputeOffsetPositions(VyrQelTessCurve* reference,
                                                             const std::vector<VyrQelTopWire*>& toModify,
                                                             ProximityMap& map)
{
  // With nothing to modify, no crossing can lead to a new vertex, so all of them are dropped from
  // the map.
  if (toModify.empty())
  {
    for (auto& entry : map.Entries())
      entry.second->crossings.reset();
    return S_OK;
  }
  if (!reference)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !support || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const bool shared = manager->GetTopologyVersion() >= kTopologyVersionWithSharedVertices;
  const int connectedMask = shared ? 0x2 : kActiveExternal;
  const double M = MeshSize();
  const double R = BandRadius();
  const double e3 = kScaleEpsilon3 * Geometry::Scale(support);
  const double L = Geometry::Length(reference);
  const bool referenceClosed = reference->IsClose() != 0;
  // Tells whether an abscissa lies within e3 of either end of a curve of the given length; used
  // for the reference as well as for the wires. With length 100 and e3 = 0.01, both 0.005 and
  // 99.995 are at an end.
  auto atEnd = [&](double s, double length) { return s < e3 || s > length - e3; };

  // Working data of one wire, in the order of toModify. The curve may be null, so each pass tests
  // it before use.
  struct Planned
  {
    VyrQelTopWire* wire = nullptr;
    Intervals band;
    Geometry::CurveHandle curve;
    double length = 0.0;
    bool closed = false;
    std::vector<Position> positions;
  };
  std::vector<Planned> planned(toModify.size());
  for (std::size_t i = 0; i < toModify.size(); ++i)
  {
    Planned& x = planned[i];
    x.wire = toModify[i];
    ComputeWireIntervals(reference, x.wire, map, x.band.starts, x.band.ends, x.band.side);
    x.curve = Geometry::WireCurve(x.wire);
    x.closed = Geometry::IsLoopWire(x.wire);
    x.length = Geometry::Length(x.curve.get());
  }

  // Where the nearby edges cross the band border, on the side of a wire to modify.
  for (auto& [edge, record] : map.Entries())
  {
    VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
    if (!record->crossings || !edgeCurve)
      continue;
    std::vector<Record> matched;
    for (const Record& crossing : Geometry::Records(record->crossings.get()))
    {
      // The third value of b is used as the abscissa on the edge's own curve.
      const double ek = crossing.b[2];
      const VyrMathVector P = Geometry::PointAt(edgeCurve, ek);
      const Geometry::Foot Q = Geometry::Closest(reference, P);
      const VyrMathVector T = Geometry::TangentAt(reference, Q.s, 0.001);
      const VyrMathVector N = Geometry::NormalAt(support, Q.point);
      // At an end of the reference, the crossing point may lie ahead of the curve rather than
      // beside it. The side is then judged from the point of the edge nearest to that end.
      const VyrMathVector sideFrom = atEnd(Q.s, L) ? Geometry::Closest(edgeCurve, Q.point).point : P;
      const int side = Geometry::Side(N, T, Q.point, sideFrom);
      const VyrMathVector away = (P - Q.point).Normalized();
      bool isMatched = false;
      for (std::size_t i = 0; i < planned.size(); ++i)
      {
        Planned& x = planned[i];
        if (x.band.side != side || !x.curve)
          continue;
        const Geometry::Foot Z = Geometry::Closest(x.curve.get(), P);
        // The foot on the wire has to lie on the same side of Q as the crossing. A negative
        // product means that the wire is behind the reference as seen from P.
        if ((Z.point - Q.point) * away < 0.0)
          continue;
        for (std::size_t k = 0; k < x.band.starts.size(); ++k)
        {
          // The foot must fall in a stretch inside the band, widened by e3 at both ends so that a
          // crossing right at its limit is not lost.
          if (!(x.band.starts[k] - e3 <= Z.s && Z.s <= x.band.ends[k] + e3))
            continue;
          if (!x.closed && atEnd(Z.s, x.length))
          {
            const VyrMathVector tangent = Geometry::TangentAt(x.curve.get(), Z.s, 0.001);
            // At the end of an open wire the closest point is also the end for anything lying
            // further on. The crossing is accepted only if it is seen almost at a right angle to
            // the wire.
            if (std::fabs((P - Z.point).Normalized() * tangent) >= e3)
              continue;  // beyond the end of the wire to modify
          }
          isMatched = true;
          Position p;
          p.abscissa = Z.s;
          p.edge = edge;
          p.edgeAbscissa = ek;
          p.point = P;
          p.kind = Position::Offset;
          x.positions.push_back(p);
          // Leaves the stretches but not the loop over the wires: a crossing gives at most one
          // position per wire, yet may serve several wires.
          break;
        }
      }
      if (isMatched)
        matched.push_back(crossing);
    }
    // The record keeps only the crossings that gave a position; those matched by no wire disappear
    // from the map.
    if (matched.empty())
      record->crossings.reset();
    else
      VYR_TRY(Geometry::Replace(record->crossings, reference, edgeCurve, support, TessCurvePointIntersection, matched));
  }

  // Where the wires to modify end inside the band, a position on the band border.
  for (Planned& x : planned)
  {
    VyrQelTopVertex* startVertex = nullptr;
    VyrQelTopVertex* endVertex = nullptr;
    x.wire->GetCurrentVertices(startVertex, endVertex);
    // A closed wire along a closed reference has no end to treat, so its positions come from
    // crossings alone.
    if (!startVertex || !endVertex || !x.curve || (x.closed && referenceClosed))
      continue;
    for (std::size_t k = 0; k < x.band.starts.size(); ++k)
    {
      // One stretch can supply both ends: when the whole wire is inside the band, it starts at 0
      // and stops at the full length.
      std::vector<std::pair<double, VyrQelTopVertex*>> ends;
      if (x.band.starts[k] < e3)
        ends.emplace_back(0.0, startVertex);
      if (x.band.ends[k] > x.length - e3)
        ends.emplace_back(x.length, endVertex);
      for (auto [s, vertex] : ends)
      {
        VyrMathVector P = Geometry::PointAt(x.curve.get(), s);
        Geometry::Foot Q = Geometry::Closest(reference, P);
        // The wire runs past the end of the reference here. The position is moved back to the
        // point of the wire nearest to that end, and s follows it.
        if (atEnd(Q.s, L))
        {
          const Geometry::Foot back = Geometry::Closest(x.curve.get(), Q.point);
          P = back.point;
          s = back.s;
        }
        // Starts from the foot on the reference and goes out by the band radius towards the wire.
        // With R = 2 and P at 0.5 from Q, O lies at 2 from Q in the same direction.
        VyrMathVector O = Q.point + R * (P - Q.point).Normalized();
        {
          VyrQel2DPointOnSupport onSupport(support, O.Data());
          double distance = 0.0;
          // The straight offset may leave the support, so O is replaced by its located point. If
          // locating fails, the straight offset is kept.
          if (SUCCEEDED(onSupport.LocateOnSupport(&distance, 0)))
            onSupport.GetCoordinates(O.Data());
        }
        VyrQelListOfTopologicalObject around;
        vertex->GetConnected(Dim::Edge, around, connectedMask, 0);
        VyrQelTopEdge* best = nullptr;
        Geometry::Foot bestFoot;
        bestFoot.d = DBL_MAX;
        for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(around))
        {
          // Edges of the wire itself are passed over: the position has to land on another edge
          // that meets the wire at this vertex.
          if (x.wire->IsIn(candidate) >= 0 || !candidate->GetCurveOnSupport())
            continue;
          const Geometry::Foot foot = Geometry::Closest(candidate->GetCurveOnSupport(), O);
          // An inactive edge is accepted only if it passes very close to O: within 0.1 for a mesh
          // size of 10.
          if (!candidate->IsActive() && foot.d >= kNearBorderEdge * M)
            continue;
          if (foot.d < bestFoot.d)
          {
            bestFoot = foot;
            best = candidate;
          }
        }
        Position p;
        p.abscissa = s;
        p.point = O;
        p.kind = Position::Offset;
        // If no edge qualifies, the position is still added, with its point but without an edge.
        if (best && bestFoot.s >= 0.0)
        {
          const VyrMathVector t = Geometry::TangentAt(x.curve.get(), s, 0.001);
          // O is shifted only along the wire's tangent, up to the level of the edge's nearest
          // point, before it is projected on the edge. This serves to find the abscissa; the
          // stored point remains O.
          const VyrMathVector projected = O + ((bestFoot.point - O) * t) * t;
          const double uF = Geometry::Closest(best->GetCurveOnSupport(), projected).s;
          bool known = false;
          // A position already planned on the same edge nearby makes this one redundant. With R =
          // 2 the limit is 1: edge abscissas 5 and 5.8 count as one place, 5 and 6 do not.
          for (const Position& other : x.positions)
            if (other.edge == best && std::fabs(other.edgeAbscissa - uF) < kSamePlaceRatio * R)
            {
              // The start and end of a closed wire coincide in space, so they would look like
              // duplicates. With shared vertices both are kept.
              const bool bothEnds = shared && x.closed &&
                                    ((other.abscissa < e3 && s > x.length - e3) ||
                                     (s < e3 && other.abscissa > x.length - e3));
              if (!bothEnds)
                known = true;
            }
          if (known)
            continue;
          p.edge = best;
          p.edgeAbscissa = uF;
        }
        x.positions.push_back(p);
      }
    }
  }

  // Each group in order along its wire, with the stretches inside the band flagged.
  for (Planned& x : planned)
  {
    // A wire with fewer than two positions gives no group, so there can be fewer groups than wires
    // to modify.
    if (x.positions.size() < 2 || !x.curve)
      continue;
    // Read before sorting, which may bring another position to the front. The direction of the
    // group is measured here.
    const double firstBuilt = x.positions.front().abscissa;
    std::stable_sort(x.positions.begin(), x.positions.end(),
                     [](const Position& p, const Position& q) { return p.abscissa < q.abscissa; });
    bool fullyCovered = false;
    if (x.closed)
    {
      double covered = 0.0;
      bool fromOrigin = false, toEnd = false;
      for (std::size_t k = 0; k < x.band.starts.size(); ++k)
      {
        covered += x.band.ends[k] - x.band.starts[k];
        fromOrigin = fromOrigin || x.band.starts[k] < e3;
        toEnd = toEnd || x.band.ends[k] > x.length - e3;
      }
      // The stretches together reach the full length, within e3.
      fullyCovered = covered >= x.length - e3;
      // The band runs across the origin of the closed wire. Moving the last position to the front
      // makes the sequence begin before the origin: 10, 40, 90 becomes 90, 10, 40.
      if (!shared && fromOrigin && toEnd)
        std::rotate(x.positions.begin(), x.positions.end() - 1, x.positions.end());
    }
    // Middle of the way from one position to the next. On a closed wire a smaller current abscissa
    // means that the origin is passed: with length 100, 90 and 20 give 90 + 30 / 2 = 105, which is
    // brought back to 5.
    auto middle = [&](double previous, double current) {
      if (x.closed && current < previous)
      {
        double m = previous + (current - previous + x.length) / 2.0;
        return m > x.length ? m - x.length : m;
      }
      return 0.5 * (previous + current);
    };
    auto inBand = [&](double s) { return Geometry::Closest(reference, Geometry::PointAt(x.curve.get(), s)).d < R; };

    const std::size_t first = _Positions.size();
    // Each position is taken as a copy, so moving its edge to the ancestor leaves the planned list
    // as it was.
    for (Position p : x.positions)
    {
      if (p.edge && p.edgeAbscissa >= 0.0)
        Geometry::ToAncestor(p.edge, p.edgeAbscissa);
      // The inside flag describes the stretch from a position to the next one, so it can be set
      // only when the next one is known. The size test keeps the last position of the previous
      // group untouched.
      if (_Positions.size() > first && inBand(middle(_Positions.back().abscissa, p.abscissa)))
        _Positions.back().inside = 1;
      _Positions.push_back(p);
    }
    // The first position is repeated at the end so that the group also describes the stretch that
    // closes the loop. The copy starts with no vertex and no flag, and it is counted: three
    // positions give a group of four.
    if (x.closed && fullyCovered)
    {
      Position copy = _Positions[first];
      copy.vertex = nullptr;
      copy.inside = 0;
      if (inBand(middle(_Positions.back().abscissa, copy.abscissa)))
        _Positions.back().inside = 1;
      _Positions.push_back(copy);
    }
    // The sizes are what separates the groups in the flat _Positions list, so they must be
    // appended in the same order.
    _GroupSizes.push_back(static_cast<int>(_Positions.size() - first));
    const VyrMathVector along = Geometry::TangentAt(x.curve.get(), firstBuilt, 0.001);
    const double t = Geometry::Closest(reference, Geometry::PointAt(x.curve.get(), firstBuilt)).s;
    // 1 if the wire runs with the reference at the first built position, -1 if against it; a
    // product of zero counts as 1.
    _GroupDirections.push_back(along * Geometry::TangentAt(reference, t, 0.001) >= 0.0 ? 1 : -1);
  }
  return S_OK;
}
