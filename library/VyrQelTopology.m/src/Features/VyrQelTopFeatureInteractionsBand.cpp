// The band of the feature interaction solver on the topology near one reference wire: the
// confusions of the edges of each wire to modify kept up to date, the band propagated from their
// vertices into the edges around, and the parts of the edges inside the band turned into cut and
// removal requests (with the connection pairs of a weld).
#include "VyrQelTopFeatureInteractions.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopInteractionGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>

namespace
{
using Geometry = VyrQelTopInteractionGeometry;
using Dim = VyrQelTopologicalDimension;
using Position = VyrQelTopFeatureInteractions::Position;
using Proximity = VyrQelTopFeatureInteractions::Proximity;
using Record = VyrQelTopInteractionGeometry::Record;

// Multiplied by the support's scale, this gives the slack within which PropagateBand takes an edge
// as wholly covered (c > L - e5) or as hardly covered at all (c < e5).
constexpr double kScaleEpsilon5 = 1e-05;   // of the scale
constexpr double kSizeEpsilon = 1e-05;     // of the mesh size
// Bound on the absolute cosine between the reference and the edge: below it the two directions
// differ by more than 75 degrees, and the edge counts as running across the wire.
constexpr double kAcrossCosine = 0.2588190451025;  // cos 75 degrees
constexpr double kConnectionSpan = 0.707;  // of the distance, added to the layers
constexpr int kMaxConnections = 2;
constexpr int kActiveExternal = 0x1 | 0x2;
}  // namespace

// Rebuilds the confusions of the wire's own edges that have a record in the map. With crossings,
// the edge is split at them and each piece is tested at its middle; without crossings, the side
// flags decide for the whole edge. It has to run before PropagateBand, which relies on the Treated
// flag set here to leave these edges alone.
HRESULT VyrQelTopFeatureInteractions::UpdateConfusions(VyrQelTessCurve* reference, VyrQelTopWire* wire,
                                                       ProximityMap& map)
{
  if (!reference || !wire)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  const double R = BandRadius();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    Proximity* record = edge ? map.Find(edge) : nullptr;
    VyrQelTessCurve* edgeCurve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!record)
      continue;
    // Set before the curve is tested, so that even an edge without a curve on the support is
    // passed over by the propagation.
    record->status |= Proximity::Treated;
    if (!edgeCurve)
      continue;
    const double L = Geometry::Length(edgeCurve);
    const std::vector<Record> crossings = Geometry::Records(record->crossings.get());
    if (crossings.empty())
    {
      // Without crossings the edge lies on one side: outside it loses its confusions, inside it
      // gets one over its full length. With neither flag the confusions already in the record stay
      // as they are.
      if (record->Has(Proximity::OutsideSide))
        record->confusions.reset();
      else if (record->Has(Proximity::InsideSide))
      {
        Record whole;
        // The reference abscissas come from projecting the two ends of the edge, so t0 may be
        // greater than t1 when the edge runs against the reference.
        const double t0 = Geometry::Closest(reference, Geometry::PointAt(edgeCurve, 0.0)).s;
        const double t1 = Geometry::Closest(reference, Geometry::PointAt(edgeCurve, L)).s;
        whole.a[0] = t0;
        whole.a[1] = t1;
        whole.a[2] = t0;
        whole.b[1] = L;
        VYR_TRY(Geometry::Replace(record->confusions, reference, edgeCurve, support, TessCurveConfusion, {whole}));
      }
      continue;
    }
    // The two ends of the edge are added to the crossings so that the pieces cover all of it. With
    // L = 10 and crossings at 7 and 3, the sorted cuts are 0, 3, 7, 10 and the pieces are tested
    // at 1.5, 5 and 8.5.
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
      // One test at the middle is enough as long as the crossings hold each passage over the band
      // border, since a piece then stays on one side. A middle exactly at distance R counts as
      // outside.
      if (foot.d >= R)
        continue;
      Record piece;
      // The three reference abscissas are all the foot of the middle point; ComputeEdgeRequests
      // later reads a[2] to tell whether the confusion is near an end of the wire.
      piece.a[0] = piece.a[1] = piece.a[2] = foot.s;
      piece.b[0] = cuts[k];
      piece.b[1] = cuts[k + 1];
      piece.b[2] = m;
      inside.push_back(piece);
    }
    VYR_TRY(Geometry::Replace(record->confusions, reference, edgeCurve, support, TessCurveConfusion, inside));
  }
  return S_OK;
}

// Walks depth first from each vertex of the wire over the connected edges and corrects their
// confusions according to the distance of the starting vertex. A walk goes past an edge only
// through a record that it has just marked Treated, so a record lets it pass at most once and the
// walk ends, also around closed loops of edges.
HRESULT VyrQelTopFeatureInteractions::PropagateBand(VyrQelTessCurve* reference, VyrQelTopWire* wire,
                                                    ProximityMap& map)
{
  if (!reference || !wire)
    return E_INVALIDARG;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !support)
    return E_UNEXPECTED;
  const double e5 = kScaleEpsilon5 * Geometry::Scale(support);
  const double R = BandRadius();
  const double H = _Height;
  const double d = _Distance;
  // Distances are always measured to the reference curve and not along the edges, so they can be
  // compared whatever path the walk took.
  auto distanceOf = [&](const VyrQelTopVertex* v) { return Geometry::Closest(reference, Geometry::Coordinates(v)).d; };
  // Replaces all confusions of the record by a single one from one abscissa to the other, with its
  // middle as the representative point.
  auto wholeEdge = [&](Proximity* record, VyrQelTessCurve* edgeCurve, double from, double to) {
    Record piece;
    piece.b[0] = from;
    piece.b[1] = to;
    piece.b[2] = 0.5 * (from + to);
    return Geometry::Replace(record->confusions, reference, edgeCurve, support, TessCurveConfusion, {piece});
  };

  VyrQelListOfTopologicalObject vertices;
  wire->GetAllVertices(vertices, 0);
  for (VyrQelTopVertex* S : VyrTyped<VyrQelTopVertex>(vertices))
  {
    // The distance of the starting vertex governs the whole walk: edges reached later are still
    // compared with dS, not with the distance of the vertex U they were reached from.
    const double dS = distanceOf(S);
    std::vector<VyrQelTopVertex*> stack{S};
    while (!stack.empty())
    {
      VyrQelTopVertex* U = stack.back();
      stack.pop_back();
      VyrQelListOfTopologicalObject edges;
      U->GetConnected(Dim::Edge, edges, kActiveExternal, 0);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        Proximity* record = map.Find(edge);
        if (record)
        {
          // Edges of the wire marked by UpdateConfusions stop here too, so what was computed for
          // them is not overwritten. The flag stays in the map from one starting vertex to the
          // next.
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

        // The starting vertex is in the ring just beyond one distance from the layers: with a
        // height of 2 and a distance of 1, dS is between 3 and 4, both excluded. An edge going
        // nearer to the reference is then taken as a whole, and another one loses its confusions.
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
            // The covered length has to be read before the reset, because it also decides whether
            // to walk on. A partly covered edge loses its pieces here and gets its full length
            // back below; the walk goes past it only when almost nothing was covered.
            const double c = Geometry::CoveredLength(record->confusions.get());
            if (c < L - e5)
              record->confusions.reset();
            if (c < e5)
              stack.push_back(Y);
          }
          // Reached with no confusion in three cases: a record just added, one that was empty, or
          // one just reset for partial cover. An edge that was already covered in full keeps what
          // it has.
          if (!record->confusions || record->confusions->GetNbInt() == 0)
            VYR_TRY(wholeEdge(record, edgeCurve, 0.0, L));
        }
        else if (dS <= R && !closer)
        {
          // The starting vertex is within the band and the edge does not come nearer than it. Only
          // edges already in the map are corrected here; none is added.
          if (!record)
            continue;
          const bool hasConfusions = record->confusions && record->confusions->GetNbInt() > 0;
          const double c = Geometry::CoveredLength(record->confusions.get());
          // The inside flag lets the walk go on without touching the confusions, while an outside
          // edge always loses them and is passed only if they covered it in full.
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
            const std::vector<Record> crossings = Geometry::Records(record->crossings.get());
            // A single crossing on the edge tells exactly where it leaves the band, so the
            // confusion can be trimmed to it. With none or several, the crossings are dropped and
            // the confusions stay.
            const bool one = crossings.size() == 1 && crossings[0].b[2] >= 0.0 && crossings[0].b[2] <= L;
            if (!one)
              record->crossings.reset();
            else
            {
              const double x = crossings[0].b[2];
              // The start of the edge tells which side of the crossing is kept: with L = 10 and x
              // = 4, a start nearer than R gives 0 to 4, otherwise 4 to 10.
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

// Turns each confusion into two cuts and a removal, the gaps between confusions into removals of
// negative abscissa, and, for a weld or a seed, adds pairs of positions to be joined by a path.
// Nothing is edited here: ExecuteTopologyModification consumes the requests and positions.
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
  const bool closedWire = Geometry::IsLoopWire(wire);
  const bool weldCase = _Weld || _Seed;
  VyrQelListOfTopologicalObject wireVertices;
  wire->GetAllVertices(wireVertices, 0);
  auto isWireVertex = [&](const VyrQelTopVertex* v) {
    for (VyrQelTopologicalObject* w : wireVertices)
      if (w == v)
        return true;
    return false;
  };
  // The abscissa is stored on the ancestor edge, which lets the request be found again after other
  // cuts have split the current edge. The sign is applied after that conversion because it is a
  // mark, not a place: negative means a part outside the band, and the reader takes the absolute
  // value.
  auto request = [&](VyrQelTopEdge* edge, double abscissa, int kind, double sign) {
    Position p;
    p.abscissa = 0.0;
    p.edge = edge;
    p.edgeAbscissa = abscissa;
    Geometry::ToAncestor(p.edge, p.edgeAbscissa);
    p.edgeAbscissa *= sign;
    p.kind = kind;
    _Requests.push_back(p);
  };
  auto onEdge = [](VyrQelTopEdge* edge, double abscissa, int kind) {
    Position p;
    p.edge = edge;
    p.edgeAbscissa = abscissa;
    // The point must be taken before the conversion below, which changes the abscissa to one that
    // no longer refers to this edge's curve.
    p.point = Geometry::PointAt(edge->GetCurveOnSupport(), abscissa);
    Geometry::ToAncestor(p.edge, p.edgeAbscissa);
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
    // The end of the edge that lies on the wire, if there is one; the first end wins when both do.
    // It decides between a connection leaving the wire and one passing around it.
    VyrQelTopVertex* EW = isWireVertex(a) ? a : isWireVertex(b) ? b : nullptr;
    std::vector<Record> confusions = Geometry::Records(record->confusions.get());
    const int n = static_cast<int>(confusions.size());
    const double L = Geometry::Length(c2);

    if (closedWire && n > 1)
    {
      // Sorts indices instead of the records, since the position i + 1 is needed to write each
      // confusion back to its own place in the record.
      std::vector<int> order(n);
      for (int i = 0; i < n; ++i)
        order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return confusions[i].b[0] < confusions[j].b[0]; });
      for (int k = 0; k + 1 < n; ++k)
      {
        Record& previous = confusions[order[k]];
        Record& next = confusions[order[k + 1]];
        // Overlapping neighbours are both trimmed to the middle of the overlap: 0 to 6 and 4 to 10
        // become 0 to 5 and 5 to 10. Otherwise the cuts of one would fall inside the other.
        if (previous.b[1] > next.b[0])
          previous.b[1] = next.b[0] = 0.5 * (previous.b[1] + next.b[0]);
      }
      for (int i = 0; i < n; ++i)
      {
        double distance = confusions[i].distance;
        int k1 = confusions[i].k1, k2 = confusions[i].k2;
        record->confusions->SetInt(i + 1, confusions[i].a, confusions[i].b, distance, k1, k2);
      }
    }

    struct Candidate
    {
      int type = 1;
      // Points into the local vector of confusions, as do the entries of byKey, so that vector
      // must not be resized once they are filled.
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
      // Only an open wire is measured: either the edge ends on the wire and has one confusion, or
      // the confusion is near a wire end and the edge has at most two. If two confusions qualify,
      // c, span and x keep the values of the later one.
      if (!closedWire && ((EW && n == 1) || (nearWireEnd && n < 3)))
      {
        const VyrMathVector tr = Geometry::TangentAt(c1, k.a[2], 0.001);
        const VyrMathVector te = Geometry::TangentAt(c2, k.b[2], 0.001);
        c = tr * te;
        span = std::fabs(k.b[1] - k.b[0]);
        // The end farther from the closest approach; b0 when both are as far.
        x = std::fabs(k.b[0] - k.b[2]) < std::fabs(k.b[1] - k.b[2]) ? k.b[1] : k.b[0];
        measured = true;
        if (!EW && std::fabs(c) < kAcrossCosine && span > kConnectionSpan * d + H &&
            static_cast<int>(connections.size()) < kMaxConnections)
          connections.push_back({k.distance >= 0.5 * d ? 2 : 1, &k});
      }
    }

    // The pieces along the edge: inside the band (positive) and between or after (negative).
    std::stable_sort(byKey.begin(), byKey.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
    // Example with L = 10 and confusions 2 to 4 and 6 to 8: the removals are asked at -1, 3, -5, 7
    // and -9. Gaps no longer than eM give no request.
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
    // An edge that ends on the wire never has candidates in connections, so when this test fails
    // for it the other branch adds nothing.
    if (measured && std::fabs(c) < kAcrossCosine && span > kConnectionSpan * d + H && EW && x >= 0.0 && v >= 0.0)
    {
      // Leave the wire orthogonally from the vertex nearest to where the edge meets it.
      VyrQelTopEdge* near = nullptr;
      // sigma starts at the vertex's own abscissa and is handed to the distance computation to be
      // updated.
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
      // The vertex itself and its neighbours compete by their distance to sigma. The comparison is
      // strict, so on a tie the earlier entry wins, and EW is the first.
      for (double candidate : around)
        if (std::fabs(candidate - sigma) < std::fabs(chosen - sigma))
          chosen = candidate;
      // A neighbour inside the wire is approached only halfway, while a wire end is taken as it
      // is: with a wire of 20 and v = 8, choosing 12 gives 10 but choosing 20 gives 20.
      const double target = chosen >= eM && chosen <= LW - eM ? 0.5 * (chosen + v) : chosen;
      VyrQelTopEdge* wireEdge = nullptr;
      double wireEdgeAbscissa = 0.0;
      if (SUCCEEDED(wire->GetAbscissa(target, wireEdge, wireEdgeAbscissa)) && wireEdge &&
          wireEdge->GetCurveOnSupport())
      {
        // The two positions have to be adjacent and counted as one group of two, because the later
        // step reads the positions as a flat list cut up by the group sizes. The path runs from
        // the wire to the edge.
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
        // The pair is dropped when either end is nearer than the layers' height to the reference
        // point of the confusion, as the path around could not clear the layers there.
        if ((Geometry::PointAt(c2, b0) - P0).Norm() < H || (Geometry::PointAt(c2, b1) - P0).Norm() < H)
          continue;
        // The sum counts on the two deviation kinds being numbered right after Orthogonal, the
        // first for type 1 and the second for type 2.
        const int kind = Position::Orthogonal + candidate.type;
        _Positions.push_back(onEdge(edge, b0, kind));
        _Positions.push_back(onEdge(edge, b1, kind));
        _GroupSizes.push_back(2);
        _GroupDirections.push_back(0);
      }
  }
  return S_OK;
}
