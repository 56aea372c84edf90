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

constexpr double kScaleEpsilon3 = 0.001;   // of the scale
constexpr double kScaleEpsilon5 = 1e-05;   // of the scale
constexpr double kSizeEpsilon = 1e-05;     // of the mesh size
constexpr double kShortCandidate = 0.05;   // of the mesh size: an edge this short may be modified anyway
constexpr double kWireTangentWindow = 0.01;  // of the wire's length
constexpr double kNearBorderEdge = 0.01;   // of the mesh size
constexpr double kSamePlaceRatio = 0.5;    // of the band radius
constexpr double kAcrossCosine = 0.2588190451025;  // cos 75 degrees
constexpr double kConnectionSpan = 0.707;  // of the distance, added to the layers
constexpr int kMaxConnections = 2;
constexpr unsigned kTopologyVersionWithSharedVertices = 4;
constexpr int kActiveExternal = 0x1 | 0x2;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

std::string MeshPartName(VyrQelTopManager* manager)
{
  if (!manager || !manager->GetMeshPart())
    return {};
  return VyrQelTraceServices::BuildNLSName(reinterpret_cast<VyrBaseUnknown*>(manager->GetMeshPart())).ConvertToChar();
}

double Scale(VyrQelTessSupport* support) { return VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()); }

bool IsLoopWire(const VyrQelTopWire* wire)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  return start && start == end;
}

Geometry::CurveHandle WireCurve(const VyrQelTopWire* wire)
{
  Geometry::CurveHandle curve(wire->BuildCurve(1));
  if (curve && IsLoopWire(wire))
    curve->SetClose();
  return curve;
}

struct Record
{
  double a[3] = {0, 0, 0};
  double b[3] = {0, 0, 0};
  double distance = 0.0;
  int k1 = 0;
  int k2 = 0;
};

std::vector<Record> Records(const VyrQelTessCurveInt* intersections)
{
  std::vector<Record> all;
  for (int i = 1; intersections && i <= intersections->GetNbInt(); ++i)
  {
    Record r;
    if (SUCCEEDED(intersections->GetInt(i, r.a, r.b, r.distance, r.k1, r.k2)))
      all.push_back(r);
  }
  return all;
}

// A fresh intersection object over the same curves as model, with the given records.
HRESULT Replace(std::unique_ptr<VyrQelTessCurveInt>& target, VyrQelTessCurve* reference, VyrQelTessCurve* edgeCurve,
                VyrQelTessSupport* support, TessCurveIntersectionType type, const std::vector<Record>& records)
{
  auto replaced = std::make_unique<VyrQelTessCurveInt>();
  VYR_TRY(replaced->Initialize(reference, edgeCurve, support, type));
  for (const Record& r : records)
    VYR_TRY(replaced->Append(r.a[0], r.a[1], r.a[2], r.b[0], r.b[1], r.b[2], r.distance, r.k1, r.k2));
  target = std::move(replaced);
  return S_OK;
}

// The total length on the edge that its confusions cover.
double CoveredLength(const Proximity* record)
{
  double covered = 0.0;
  for (const Record& r : Records(record ? record->confusions.get() : nullptr))
    covered += std::fabs(r.b[1] - r.b[0]);
  return covered;
}

// The ancestor form of a place on an edge, which stays valid while the edge is cut.
void ToAncestor(VyrQelTopEdge*& edge, double& abscissa)
{
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = 0.0;
  if (SUCCEEDED(edge->GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 0, nullptr)) && ancestor)
  {
    edge = ancestor;
    abscissa = ancestorAbscissa;
  }
}

struct Intervals
{
  std::vector<double> starts;
  std::vector<double> ends;
  int side = 0;
};

void DeleteWires(std::vector<VyrQelTopWire*>& wires)
{
  for (VyrQelTopWire* wire : wires)
    delete wire;
  wires.clear();
}

std::vector<VyrQelTopWire*> Group(const VyrQelListOfTopologicalObject& edges)
{
  std::vector<VyrQelTopWire*> wires;
  if (edges.Size() == 0)
    return wires;
  VyrQelArrayOfPtr grouped;
  VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, grouped, 0, 1);
  for (void* wire : grouped)
    if (wire)
      wires.push_back(static_cast<VyrQelTopWire*>(wire));
  return wires;
}
}  // namespace

HRESULT VyrQelTopFeatureInteractions::ComputeModifications(VyrQelTopWire* wire, const std::vector<VyrQelTopEdge*>& nearby,
                                                           const WireSet& vertices)
{
  if (!wire)
    return E_INVALIDARG;
  ProximityMap map;
  std::vector<VyrQelTopWire*> toModify;
  const Geometry::CurveHandle reference = WireCurve(wire);
  if (!reference)
  {
    // The given wires were meant for this reference wire: they go with it.
    for (void* given : _GivenWires)
      delete static_cast<VyrQelTopWire*>(given);
    _GivenWires.RemoveAll();
    return E_UNEXPECTED;
  }
  if (SUCCEEDED(ComputeProximities(reference.get(), nearby, map)) &&
      SUCCEEDED(ComputeWiresToModify(wire, reference.get(), nearby, map, vertices, toModify)) &&
      SUCCEEDED(ComputeOffsetPositions(reference.get(), toModify, map)))
  {
    for (VyrQelTopWire* modified : toModify)
      UpdateConfusions(reference.get(), modified, map);
    for (VyrQelTopWire* modified : toModify)
      PropagateBand(reference.get(), modified, map);
    ComputeEdgeRequests(wire, map);
  }
  DeleteWires(toModify);
  // Given wires that were never taken over are deleted too, and forgotten, so that a second
  // reference wire cannot delete them again.
  for (void* given : _GivenWires)
    delete static_cast<VyrQelTopWire*>(given);
  _GivenWires.RemoveAll();
  return S_OK;
}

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
  const std::string part = MeshPartName(manager);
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
      if (!record || !Geometry::Ends(edge, a, b) || vertices.count(a) || vertices.count(b))
        continue;
      if (record->Has(Proximity::Grazing) || edge->GetLengthOnTess() < kShortCandidate * M)
        candidates.Append(edge);
    }
    wires = Group(candidates);
  }
  else
  {
    // The solver takes the given wires over.
    for (void* given : _GivenWires)
      if (given)
        wires.push_back(static_cast<VyrQelTopWire*>(given));
    _GivenWires.RemoveAll();
  }

  // A wire of which every edge projects onto an end of the reference curve lies beyond it.
  auto dropBeyondEnds = [&] {
    for (VyrQelTopWire*& candidate : wires)
    {
      bool within = false;
      for (VyrQelTopologicalObject* edge : candidate->GetEdges())
        if (const Proximity* record = map.Find(static_cast<VyrQelTopEdge*>(edge));
            record && !record->Has(Proximity::BeyondEnds))
          within = true;
      if (!within)
      {
        delete candidate;
        candidate = nullptr;
      }
    }
    std::erase(wires, nullptr);
  };
  if (candidates.Size() > 0)
    dropBeyondEnds();

  while (wires.size() > 1)
  {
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
      if (!curve)
        continue;
      int orientation = 0;
      for (std::size_t k = 0; k < band.starts.size(); ++k)
      {
        const double S = band.starts[k];
        const double E = band.ends[k];
        const double t1 = Geometry::Closest(reference, Geometry::PointAt(curve.get(), S)).s;
        const double t2 = Geometry::Closest(reference, Geometry::PointAt(curve.get(), E)).s;
        if (std::fabs(t1 - t2) < DBL_EPSILON)
          continue;
        if (orientation == 0)
        {
          const double middle = 0.5 * (S + E);
          const VyrMathVector tangent =
              Geometry::TangentAt(curve.get(), middle, kWireTangentWindow * wires[i]->GetLength());
          const double t = Geometry::Closest(reference, Geometry::PointAt(curve.get(), middle)).s;
          orientation = tangent * Geometry::TangentAt(reference, t, 0.001) < 0.0 ? -1 : 1;
        }
        const double from = orientation == 1 ? t1 : t2;
        const double to = orientation == 1 ? t2 : t1;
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
            if (!wires[j] || !(e > a && b > c))
              continue;
            const VyrMathVector p = Geometry::PointAt(reference, 0.5 * (std::max(a, c) + std::min(b, e)));
            auto distanceTo = [&](VyrQelTopWire* x) {
              VyrQelTopEdge* onEdge = nullptr;
              double edgeAbscissa = 0.0, distance = DBL_MAX, closest[3];
              x->ComputeDistance(p.Data(), onEdge, edgeAbscissa, distance, closest, nullptr);
              return distance;
            };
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
    toModify.insert(toModify.end(), wires.begin(), wires.end());
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureInteractions::ComputeOffsetPositions(VyrQelTessCurve* reference,
                                                             const std::vector<VyrQelTopWire*>& toModify,
                                                             ProximityMap& map)
{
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
  const double e3 = kScaleEpsilon3 * Scale(support);
  const double L = Geometry::Length(reference);
  const bool referenceClosed = reference->IsClose() != 0;
  auto atEnd = [&](double s, double length) { return s < e3 || s > length - e3; };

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
    x.curve = WireCurve(x.wire);
    x.closed = IsLoopWire(x.wire);
    x.length = Geometry::Length(x.curve.get());
  }

  // Where the nearby edges cross the band border, on the side of a wire to modify.
  for (auto& [edge, record] : map.Entries())
  {
    VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
    if (!record->crossings || !edgeCurve)
      continue;
    std::vector<Record> matched;
    for (const Record& crossing : Records(record->crossings.get()))
    {
      const double ek = crossing.b[2];
      const VyrMathVector P = Geometry::PointAt(edgeCurve, ek);
      const Geometry::Foot Q = Geometry::Closest(reference, P);
      const VyrMathVector T = Geometry::TangentAt(reference, Q.s, 0.001);
      const VyrMathVector N = Geometry::NormalAt(support, Q.point);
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
        if ((Z.point - Q.point) * away < 0.0)
          continue;
        for (std::size_t k = 0; k < x.band.starts.size(); ++k)
        {
          if (!(x.band.starts[k] - e3 <= Z.s && Z.s <= x.band.ends[k] + e3))
            continue;
          if (!x.closed && atEnd(Z.s, x.length))
          {
            const VyrMathVector tangent = Geometry::TangentAt(x.curve.get(), Z.s, 0.001);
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
          break;
        }
      }
      if (isMatched)
        matched.push_back(crossing);
    }
    if (matched.empty())
      record->crossings.reset();
    else
      VYR_TRY(Replace(record->crossings, reference, edgeCurve, support, TessCurvePointIntersection, matched));
  }

  // Where the wires to modify end inside the band, a position on the band border.
  for (Planned& x : planned)
  {
    VyrQelTopVertex* startVertex = nullptr;
    VyrQelTopVertex* endVertex = nullptr;
    x.wire->GetCurrentVertices(startVertex, endVertex);
    if (!startVertex || !endVertex || !x.curve || (x.closed && referenceClosed))
      continue;
    for (std::size_t k = 0; k < x.band.starts.size(); ++k)
    {
      std::vector<std::pair<double, VyrQelTopVertex*>> ends;
      if (x.band.starts[k] < e3)
        ends.emplace_back(0.0, startVertex);
      if (x.band.ends[k] > x.length - e3)
        ends.emplace_back(x.length, endVertex);
      for (auto [s, vertex] : ends)
      {
        VyrMathVector P = Geometry::PointAt(x.curve.get(), s);
        Geometry::Foot Q = Geometry::Closest(reference, P);
        if (atEnd(Q.s, L))
        {
          const Geometry::Foot back = Geometry::Closest(x.curve.get(), Q.point);
          P = back.point;
          s = back.s;
        }
        VyrMathVector O = Q.point + R * (P - Q.point).Normalized();
        {
          VyrQel2DPointOnSupport onSupport(support, O.Data());
          double distance = 0.0;
          if (SUCCEEDED(onSupport.LocateOnSupport(&distance, 0)))
            onSupport.GetCoordinates(O.Data());
        }
        VyrQelListOfTopologicalObject around;
        vertex->GetConnected(Dim::Edge, around, connectedMask, 0);
        VyrQelTopEdge* best = nullptr;
        Geometry::Foot bestFoot;
        bestFoot.d = DBL_MAX;
        for (VyrQelTopologicalObject* object : around)
        {
          auto* candidate = static_cast<VyrQelTopEdge*>(object);
          if (x.wire->IsIn(candidate) >= 0 || !candidate->GetCurveOnSupport())
            continue;
          const Geometry::Foot foot = Geometry::Closest(candidate->GetCurveOnSupport(), O);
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
        if (best && bestFoot.s >= 0.0)
        {
          const VyrMathVector t = Geometry::TangentAt(x.curve.get(), s, 0.001);
          const VyrMathVector projected = O + ((bestFoot.point - O) * t) * t;
          const double uF = Geometry::Closest(best->GetCurveOnSupport(), projected).s;
          bool known = false;
          for (const Position& other : x.positions)
            if (other.edge == best && std::fabs(other.edgeAbscissa - uF) < kSamePlaceRatio * R)
            {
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
    if (x.positions.size() < 2 || !x.curve)
      continue;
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
      fullyCovered = covered >= x.length - e3;
      if (!shared && fromOrigin && toEnd)
        std::rotate(x.positions.begin(), x.positions.end() - 1, x.positions.end());
    }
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
    for (Position p : x.positions)
    {
      if (p.edge && p.edgeAbscissa >= 0.0)
        ToAncestor(p.edge, p.edgeAbscissa);
      if (_Positions.size() > first && inBand(middle(_Positions.back().abscissa, p.abscissa)))
        _Positions.back().inside = 1;
      _Positions.push_back(p);
    }
    if (x.closed && fullyCovered)
    {
      Position copy = _Positions[first];
      copy.vertex = nullptr;
      copy.inside = 0;
      if (inBand(middle(_Positions.back().abscissa, copy.abscissa)))
        _Positions.back().inside = 1;
      _Positions.push_back(copy);
    }
    _GroupSizes.push_back(static_cast<int>(_Positions.size() - first));
    const VyrMathVector along = Geometry::TangentAt(x.curve.get(), firstBuilt, 0.001);
    const double t = Geometry::Closest(reference, Geometry::PointAt(x.curve.get(), firstBuilt)).s;
    _GroupDirections.push_back(along * Geometry::TangentAt(reference, t, 0.001) >= 0.0 ? 1 : -1);
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureInteractions::UpdateConfusions(VyrQelTessCurve* reference, VyrQelTopWire* wire,
                                                       ProximityMap& map)
{
  if (!reference || !wire)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  const double R = BandRadius();
  for (VyrQelTopologicalObject* object : wire->GetEdges())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    Proximity* record = edge ? map.Find(edge) : nullptr;
    VyrQelTessCurve* edgeCurve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!record)
      continue;
    record->status |= Proximity::Treated;
    if (!edgeCurve)
      continue;
    const double L = Geometry::Length(edgeCurve);
    const std::vector<Record> crossings = Records(record->crossings.get());
    if (crossings.empty())
    {
      if (record->Has(Proximity::OutsideSide))
        record->confusions.reset();
      else if (record->Has(Proximity::InsideSide))
      {
        Record whole;
        const double t0 = Geometry::Closest(reference, Geometry::PointAt(edgeCurve, 0.0)).s;
        const double t1 = Geometry::Closest(reference, Geometry::PointAt(edgeCurve, L)).s;
        whole.a[0] = t0;
        whole.a[1] = t1;
        whole.a[2] = t0;
        whole.b[1] = L;
        VYR_TRY(Replace(record->confusions, reference, edgeCurve, support, TessCurveConfusion, {whole}));
      }
      continue;
    }
    std::vector<double> cuts{0.0};
    for (const Record& c : crossings)
      cuts.push_back(c.b[2]);
    cuts.push_back(L);
    std::stable_sort(cuts.begin(), cuts.end());
    std::vector<Record> inside;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
    {
      const double m = 0.5 * (cuts[k] + cuts[k + 1]);
      const Geometry::Foot foot = Geometry::Closest(reference, Geometry::PointAt(edgeCurve, m));
      if (foot.d >= R)
        continue;
      Record piece;
      piece.a[0] = piece.a[1] = piece.a[2] = foot.s;
      piece.b[0] = cuts[k];
      piece.b[1] = cuts[k + 1];
      piece.b[2] = m;
      inside.push_back(piece);
    }
    VYR_TRY(Replace(record->confusions, reference, edgeCurve, support, TessCurveConfusion, inside));
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureInteractions::PropagateBand(VyrQelTessCurve* reference, VyrQelTopWire* wire,
                                                    ProximityMap& map)
{
  if (!reference || !wire)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !support)
    return E_UNEXPECTED;
  const double e5 = kScaleEpsilon5 * Scale(support);
  const double R = BandRadius();
  const double H = _Height;
  const double d = _Distance;
  auto distanceOf = [&](const VyrQelTopVertex* v) { return Geometry::Closest(reference, Geometry::Coordinates(v)).d; };
  auto wholeEdge = [&](Proximity* record, VyrQelTessCurve* edgeCurve, double from, double to) {
    Record piece;
    piece.b[0] = from;
    piece.b[1] = to;
    piece.b[2] = 0.5 * (from + to);
    return Replace(record->confusions, reference, edgeCurve, support, TessCurveConfusion, {piece});
  };

  VyrQelListOfTopologicalObject vertices;
  wire->GetAllVertices(vertices, 0);
  for (VyrQelTopologicalObject* object : vertices)
  {
    auto* S = static_cast<VyrQelTopVertex*>(object);
    const double dS = distanceOf(S);
    std::vector<VyrQelTopVertex*> stack{S};
    while (!stack.empty())
    {
      VyrQelTopVertex* U = stack.back();
      stack.pop_back();
      VyrQelListOfTopologicalObject edges;
      U->GetConnected(Dim::Edge, edges, kActiveExternal, 0);
      for (VyrQelTopologicalObject* item : edges)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(item);
        Proximity* record = map.Find(edge);
        if (record)
        {
          if (record->Has(Proximity::Treated))
            continue;
          record->status |= Proximity::Treated;
        }
        VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        if (!edgeCurve || !Geometry::Ends(edge, a, b) || IsTransverse(edge))
          continue;
        const double L = Geometry::Length(edgeCurve);
        VyrQelTopVertex* Y = a == U ? b : a;
        const bool closer = distanceOf(Y) < dS;

        if (H + d < dS && dS < H + 2.0 * d)
        {
          if (!closer)
          {
            if (record)
              record->confusions.reset();
            continue;
          }
          if (!record)
            record = map.Add(edge);
          if (record->confusions && record->confusions->GetNbInt() > 0)
          {
            const double c = CoveredLength(record);
            if (c < L - e5)
              record->confusions.reset();
            if (c < e5)
              stack.push_back(Y);
          }
          if (!record->confusions || record->confusions->GetNbInt() == 0)
            VYR_TRY(wholeEdge(record, edgeCurve, 0.0, L));
        }
        else if (dS <= R && !closer)
        {
          if (!record)
            continue;
          const bool hasConfusions = record->confusions && record->confusions->GetNbInt() > 0;
          const double c = CoveredLength(record);
          if (record->Has(Proximity::InsideSide))
            stack.push_back(Y);
          else if (record->Has(Proximity::OutsideSide))
          {
            if (hasConfusions)
            {
              if (c > L - e5)
                stack.push_back(Y);
              record->confusions.reset();
            }
          }
          else if (hasConfusions)
          {
            if (c > L - e5)
              stack.push_back(Y);
            const std::vector<Record> crossings = Records(record->crossings.get());
            const bool one = crossings.size() == 1 && crossings[0].b[2] >= 0.0 && crossings[0].b[2] <= L;
            if (!one)
              record->crossings.reset();
            else
            {
              const double x = crossings[0].b[2];
              const bool startInside = Geometry::Closest(reference, Geometry::PointAt(edgeCurve, 0.0)).d < R;
              VYR_TRY(startInside ? wholeEdge(record, edgeCurve, 0.0, x) : wholeEdge(record, edgeCurve, x, L));
            }
          }
        }
        else if (!closer && record)
          record->confusions.reset();
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureInteractions::ComputeEdgeRequests(VyrQelTopWire* wire, ProximityMap& map)
{
  if (!wire)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const double M = MeshSize();
  const double eM = kSizeEpsilon * M;
  const double H = _Height;
  const double d = _Distance;
  const double LW = wire->GetLength();
  const bool closedWire = IsLoopWire(wire);
  const bool weldCase = _Weld || _Seed;
  VyrQelListOfTopologicalObject wireVertices;
  wire->GetAllVertices(wireVertices, 0);
  auto isWireVertex = [&](const VyrQelTopVertex* v) {
    for (VyrQelTopologicalObject* w : wireVertices)
      if (w == v)
        return true;
    return false;
  };
  auto request = [&](VyrQelTopEdge* edge, double abscissa, int kind, double sign) {
    Position p;
    p.abscissa = 0.0;
    p.edge = edge;
    p.edgeAbscissa = abscissa;
    ToAncestor(p.edge, p.edgeAbscissa);
    p.edgeAbscissa *= sign;
    p.kind = kind;
    _Requests.push_back(p);
  };
  auto onEdge = [](VyrQelTopEdge* edge, double abscissa, int kind) {
    Position p;
    p.edge = edge;
    p.edgeAbscissa = abscissa;
    p.point = Geometry::PointAt(edge->GetCurveOnSupport(), abscissa);
    ToAncestor(p.edge, p.edgeAbscissa);
    p.kind = kind;
    return p;
  };

  for (auto& [edge, record] : map.Entries())
  {
    if (IsTransverse(edge) || !record->confusions || record->confusions->GetNbInt() < 1)
      continue;
    VyrQelTessCurve* c1 = nullptr;
    VyrQelTessCurve* c2 = nullptr;
    void* support = nullptr;
    TessCurveIntersectionType type = TessCurveConfusion;
    record->confusions->GetData(c1, c2, support, type);
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (!c1 || !c2 || !Geometry::Ends(edge, a, b))
      continue;
    VyrQelTopVertex* EW = isWireVertex(a) ? a : isWireVertex(b) ? b : nullptr;
    std::vector<Record> confusions = Records(record->confusions.get());
    const int n = static_cast<int>(confusions.size());
    const double L = Geometry::Length(c2);

    if (closedWire && n > 1)
    {
      std::vector<int> order(n);
      for (int i = 0; i < n; ++i)
        order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return confusions[i].b[0] < confusions[j].b[0]; });
      for (int k = 0; k + 1 < n; ++k)
      {
        Record& previous = confusions[order[k]];
        Record& next = confusions[order[k + 1]];
        if (previous.b[1] > next.b[0])
          previous.b[1] = next.b[0] = 0.5 * (previous.b[1] + next.b[0]);
      }
      for (int i = 0; i < n; ++i)
      {
        double distance = confusions[i].distance;
        int k1 = 0, k2 = 0;
        record->confusions->SetInt(i + 1, confusions[i].a, confusions[i].b, distance, k1, k2);
      }
    }

    struct Candidate
    {
      int type = 1;
      const Record* confusion = nullptr;
    };
    std::vector<Candidate> connections;
    bool measured = false;
    double c = 0.0, span = 0.0, x = -1.0;
    std::vector<std::pair<double, const Record*>> byKey;
    for (const Record& k : confusions)
    {
      request(edge, k.b[0], Position::Cut, 1.0);
      request(edge, k.b[1], Position::Cut, 1.0);
      byKey.emplace_back(0.5 * (k.b[0] + k.b[1]), &k);
      const bool nearWireEnd = k.a[2] < eM || k.a[2] > LW - eM;
      if (!closedWire && ((EW && n == 1) || (nearWireEnd && n < 3)))
      {
        const VyrMathVector tr = Geometry::TangentAt(c1, k.a[2], 0.001);
        const VyrMathVector te = Geometry::TangentAt(c2, k.b[2], 0.001);
        c = tr * te;
        span = std::fabs(k.b[1] - k.b[0]);
        x = std::fabs(k.b[0] - k.b[2]) <= std::fabs(k.b[1] - k.b[2]) ? k.b[1] : k.b[0];
        measured = true;
        if (!EW && std::fabs(c) < kAcrossCosine && span > kConnectionSpan * d + H &&
            static_cast<int>(connections.size()) < kMaxConnections)
          connections.push_back({k.distance >= 0.5 * d ? 2 : 1, &k});
      }
    }

    // The pieces along the edge: inside the band (positive) and between or after (negative).
    std::stable_sort(byKey.begin(), byKey.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
    double reached = 0.0;
    for (const auto& [key, k] : byKey)
    {
      const double from = std::min(k->b[0], k->b[1]);
      const double to = std::max(k->b[0], k->b[1]);
      if (from - reached > eM)
        request(edge, 0.5 * (reached + from), Position::Removal, -1.0);
      request(edge, key, Position::Removal, 1.0);
      reached = std::max(reached, to);
    }
    if (L - reached > eM)
      request(edge, 0.5 * (reached + L), Position::Removal, -1.0);

    if (!weldCase)
      continue;
    const auto abscissa = EW ? _VertexAbscissas.find(EW) : _VertexAbscissas.end();
    const double v = abscissa != _VertexAbscissas.end() ? abscissa->second : -1.0;
    if (measured && std::fabs(c) < kAcrossCosine && span > kConnectionSpan * d + H && EW && x >= 0.0 && v >= 0.0)
    {
      // Leave the wire orthogonally from the vertex nearest to where the edge meets it.
      VyrQelTopEdge* near = nullptr;
      double edgeAbscissa = 0.0, distance = 0.0, closest[3], sigma = v;
      const VyrMathVector atEW = Geometry::Coordinates(EW);
      wire->ComputeDistance(atEW.Data(), near, edgeAbscissa, distance, closest, &sigma);
      std::vector<double> around{v};
      const int count = wireVertices.Size();
      for (int i = 0; i < count; ++i)
        if (wireVertices.GetAt(i) == EW)
        {
          for (int step : {-1, 1})
          {
            int j = i + step;
            if (closedWire)
              j = (j + count) % count;
            if (j < 0 || j >= count)
              continue;
            const auto found = _VertexAbscissas.find(static_cast<VyrQelTopVertex*>(wireVertices.GetAt(j)));
            if (found != _VertexAbscissas.end())
              around.push_back(found->second);
          }
          break;
        }
      double chosen = around.front();
      for (double candidate : around)
        if (std::fabs(candidate - sigma) < std::fabs(chosen - sigma))
          chosen = candidate;
      const double target = chosen >= eM && chosen <= LW - eM ? 0.5 * (chosen + v) : chosen;
      VyrQelTopEdge* wireEdge = nullptr;
      double wireEdgeAbscissa = 0.0;
      if (SUCCEEDED(wire->GetAbscissa(target, wireEdge, wireEdgeAbscissa)) && wireEdge &&
          wireEdge->GetCurveOnSupport())
      {
        _Positions.push_back(onEdge(wireEdge, wireEdgeAbscissa, Position::Orthogonal));
        _Positions.push_back(onEdge(edge, x, Position::Orthogonal));
        _GroupSizes.push_back(2);
        _GroupDirections.push_back(0);
      }
    }
    else
      for (const Candidate& candidate : connections)
      {
        const VyrMathVector P0 = Geometry::PointAt(c1, candidate.confusion->a[2]);
        const double b0 = candidate.confusion->b[0];
        const double b1 = candidate.confusion->b[1];
        if ((Geometry::PointAt(c2, b0) - P0).Norm() < H || (Geometry::PointAt(c2, b1) - P0).Norm() < H)
          continue;
        const int kind = Position::Orthogonal + candidate.type;
        _Positions.push_back(onEdge(edge, b0, kind));
        _Positions.push_back(onEdge(edge, b1, kind));
        _GroupSizes.push_back(2);
        _GroupDirections.push_back(0);
      }
  }
  return S_OK;
}
