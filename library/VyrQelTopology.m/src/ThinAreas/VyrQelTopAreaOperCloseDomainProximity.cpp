// The search half of the close-domain operator: the nearest point of the boundary of a vertex's
// domains, found within a radius that grows to three times the search distance, with the mesh spec
// of the facing edge when it counts (the layers around a hole widen the edge into a band).
#include "VyrQelTopAreaOperCloseDomain.h"

#include "VyrIQelStSpec.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopCloseDomainServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using Services = VyrQelTopCloseDomainServices;

constexpr int kRadiusSteps = 3;             // the radius grows to 3 x the search distance
// An abscissa within this margin of either end of a piece counts as lying on that end's vertex.
constexpr double kPieceEndTolerance = 1e-6;
constexpr double kDirectPathRatio = 3.0;    // of the distance: a path this short is accepted as it is
// Fractions of the path length at which a long path is tested against the domain.
constexpr double kPathSamples[] = {0.25, 0.5, 0.75};
constexpr double kPathTangentTolerance = 0.001;

// The domains of the edge uses of the vertex's active edges, once each.
void DomainsOfEdges(const VyrQelListOfTopologicalObject& edges, VyrQelListOfTopologicalObject& domains)
{
  // An edge whose uses lie in the same domain, or two edges bordering the same domain, add it only
  // once, so a caller searches each domain a single time.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      if (VyrQelTopDomain* domain = use->GetDomain(); domain && !domains.Contains(domain))
        domains.Append(domain);
  }
}

// The edge uses of an edge that lie in a domain.
std::vector<VyrQelTopEdgeUse*> UsesIn(const VyrQelTopEdge* edge, const VyrQelTopDomain* domain)
{
  // A null edge gives an empty list. The uses keep their radial order, and several come back when
  // the same domain lies on more than one side of the edge.
  std::vector<VyrQelTopEdgeUse*> uses;
  for (VyrQelTopEdgeUse* use = edge ? edge->GetFirstUse() : nullptr; use; use = use->GetNextRadial())
    if (use->GetDomain() == domain)
      uses.push_back(use);
  return uses;
}

// The best and the second candidates of a scan.
struct Candidate
{
  // While this is false, value and record mean nothing, and Compete takes the first entry whatever
  // its value.
  bool set = false;
  double value = 0.0;
  VyrQelTopCloseDomainProximity record;
};

// The old best moves down to second when it is beaten. With values 5, 3, 4 the best goes 5 then 3,
// and second goes 5 then 4. Comparisons are strict, so on equal values the one measured first
// stays ahead.
void Compete(Candidate& best, Candidate& second, double value, const VyrQelTopCloseDomainProximity& record)
{
  if (!best.set || value < best.value)
  {
    second = best;
    best = {true, value, record};
  }
  else if (!second.set || value < second.value)
    second = {true, value, record};
}

// A straight path on the support between two points, null when there is none.
VyrQelTessCurve* SupportPath(const VyrQel2DPointOnSupport* from, const VyrQel2DPointOnSupport* to)
{
  // The caller owns the returned path and has to Release it, or hand it to a record whose Free
  // does so.
  return from->ComputeSymetricPath(to, nullptr);
}
}  // namespace

// Accepts null. Only the path is released with the record: edge, domain and spec are plain
// references that stay valid for whoever copied them out.
void VyrQelTopCloseDomainProximity::Free(VyrQelTopCloseDomainProximity* record)
{
  if (!record)
    return;
  if (record->path)
    record->path->Release();
  delete record;
}

namespace
{
// A boundary edge of the domain, or the far end of a dangling vertex's edge, measured from the
// vertex: its record and the value it competes with. None depends on the search radius.
struct Measured
{
  double value = 0.0;
  VyrQelTopCloseDomainProximity record;
};

// Measures, in the order of the domain's boundary, every edge that does not carry the current key
// and counts by its spec, then the far dangling end; the vertex's edges carry the key already.
HRESULT MeasureDomainProximity(VyrQelTopDomain* domain, VyrQelTopVertex* vertex,
                               VyrQelListOfTopologicalObject& vertexEdges, std::vector<Measured>& measured)
{
  // The edge key must be reserved and set on the vertex's edges before this runs. The function
  // marks further edges but neither reserves nor releases the key.
  measured.clear();
  if (!domain || !vertex)
    return VYR_FAIL("no domain or vertex is given");
  if (!domain->GetTopManager())
    return E_UNEXPECTED;
  double xyz[3];
  vertex->GetCurrentCoor(xyz);

  // Without an iterator the boundary contributes nothing, and only the far dangling end can still
  // be measured.
  if (std::unique_ptr<VyrQelTopBoundaryIterator> boundary{domain->CreateTopBoundaryIterator(3)})
    while (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr))
    {
      // The key test drops the vertex's own edges, which touch the vertex and would otherwise win
      // at a distance of about zero. It also drops a boundary edge that the iterator returns a
      // second time.
      if (object->GetDimension() != VyrQelTopologicalDimension::Edge || object->HasCurrentKey())
        continue;
      // Marked before the curve and the spec are looked at, so an edge rejected below is not
      // examined again either.
      object->SetCurrentKey();
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      if (!curve)
        continue;
      VyrQelTopCloseDomainProximity record;
      double d = 0.0;
      curve->ClosestPoint(xyz, record.point, record.abscissa, d);
      // The filter judges the edge by its plain distance. An edge that does not count is left out
      // altogether, so it cannot hide a farther one that does.
      const Services::SpecFilter filter = Services::FilterBySpec(edge, d);
      if (!filter.counts)
        continue;
      record.distance = d;
      record.edge = edge;
      record.domain = domain;
      record.spec = filter.spec;
      record.band = filter.band;
      record.specKind = filter.kind;
      // The competing value is asked for last, once the spec and the band are in the record. The
      // plain distance stays available beside it.
      measured.push_back({record.EffectiveDistance(), record});
    }

  // A dangling vertex also faces the other dangling end of its own edge.
  if (vertexEdges.Size() == 1)
  {
    // This edge carries the key, so the boundary loop has skipped it and its far end has to be
    // added by hand.
    auto* edge = static_cast<VyrQelTopEdge*>(vertexEdges.GetAt(0));
    if (!edge)
      return Services::LogError(__LINE__, "Invalid NULL edge");
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The vertex has to be one end of the edge, otherwise neither the other end nor the abscissa
    // below would make sense.
    if (start != vertex && end != vertex)
      return Services::LogError(__LINE__, "Invalid vertices for edge");
    VyrQelTopVertex* other = start == vertex ? end : start;
    if (other && other->GetDegree(0) == 1)
    {
      VyrQelTopCloseDomainProximity record;
      other->GetCurrentCoor(record.point);
      // Measured in a straight line through space, not along the edge. No spec filter applies
      // here, so this same distance is the competing value.
      record.distance = (VyrMathPoint(xyz) - VyrMathPoint(record.point)).HypotNorm();
      record.edge = edge;
      record.domain = domain;
      // The far end sits at the full length when the vertex is the start, and at 0 when the vertex
      // is the end. On an edge of length 8 seen from its start, the abscissa is 8.
      record.abscissa = start == vertex ? edge->GetLengthOnTess() : 0.0;
      measured.push_back({record.distance, record});
    }
  }
  return S_OK;
}

// The two nearest of the measured within twice the radius compete, in the order measured; those
// within the radius are recorded.
void KeepNearest(const std::vector<Measured>& measured, double distance, unsigned char keepSecond,
                 std::vector<VyrQelTopCloseDomainProximity*>& records)
{
  // With a radius of 10 and values 8, 15 and 25, the 25 does not compete, 8 becomes best and 15
  // second, and only 8 is recorded because 15 lies beyond the radius.
  Candidate best;
  Candidate second;
  for (const Measured& candidate : measured)
    if (candidate.value <= 2.0 * distance)
      Compete(best, second, candidate.value, candidate.record);
  // A non-zero keepSecond withholds the best, so only the runner-up can be recorded. Each recorded
  // entry is a heap copy that the owner of the list must give to Free.
  if (best.set && best.value <= distance && keepSecond == 0)
    records.push_back(new VyrQelTopCloseDomainProximity(best.record));
  if (second.set && second.value <= distance)
    records.push_back(new VyrQelTopCloseDomainProximity(second.record));
}
}  // namespace

HRESULT VyrQelTopAreaOperCloseDomain::ScanDomainProximity(
    VyrQelTopDomain* domain, VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& vertexEdges,
    double distance, unsigned char keepSecond, std::vector<VyrQelTopCloseDomainProximity*>& records)
{
  // One pass at a single radius. It leaves the edge key alone, so the caller must have reserved it
  // and marked the vertex's edges beforehand.
  std::vector<Measured> measured;
  VYR_TRY(MeasureDomainProximity(domain, vertex, vertexEdges, measured));
  KeepNearest(measured, distance, keepSecond, records);
  return S_OK;
}

HRESULT VyrQelTopAreaOperCloseDomain::SearchProximityInDomain(VyrQelTopDomain* domain, VyrQelTopVertex* vertex,
                                                              VyrQelListOfTopologicalObject& vertexEdges,
                                                              double distance, unsigned char keepSecond,
                                                              std::vector<VyrQelTopCloseDomainProximity*>& records)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager)
    return E_FAIL;
  // The list may already hold records from other domains. Both the stop test and the rollback
  // below look only at what is added after this point.
  const std::size_t before = records.size();
  // The closest points and the spec filter do not depend on the radius: the boundary is measured
  // once, on the first radius, under the edges' key, and each radius lets the same list compete.
  std::vector<Measured> measured;
  HRESULT scanned = S_OK;
  for (int k = 1; k <= kRadiusSteps; ++k)
  {
    if (k == 1)
    {
      // A key that is already reserved is logged, and the search goes on.
      if (manager->IsKeyReserved(VyrQelTopologicalDimension::Edge))
        Services::LogError(__LINE__, "Key already reserved");
      manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
      // The marks must be set after the reservation and before the measuring, which relies on them
      // to pass over the vertex's own edges.
      for (VyrQelTopologicalObject* edge : vertexEdges)
        if (edge)
          edge->SetCurrentKey();
      scanned = MeasureDomainProximity(domain, vertex, vertexEdges, measured);
      // Released straight after the first round, even if measuring failed, since later rounds read
      // only the measured list.
      if (!manager->IsKeyReserved(VyrQelTopologicalDimension::Edge))
        Services::LogError(__LINE__, "Freeing not reserved key");
      else
        manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    }
    // With a search distance of 5 and the nearest edge at 12, radii 5 and 10 record nothing and
    // radius 15 records it.
    if (SUCCEEDED(scanned))
      KeepNearest(measured, k * distance, keepSecond, records);
    // The first radius that records something ends the search, so a larger one never adds the same
    // entries again.
    if (FAILED(scanned) || records.size() > before)
      break;
  }
  if (FAILED(scanned))
  {
    // On failure the list is returned as it came in: entries added here are freed, earlier ones
    // still belong to the caller.
    for (std::size_t i = before; i < records.size(); ++i)
      VyrQelTopCloseDomainProximity::Free(records[i]);
    records.resize(before);
    return scanned;
  }
  // Finding nothing within the largest radius is also a success, with the list unchanged.
  return S_OK;
}

bool VyrQelTopAreaOperCloseDomain::IsValidProximity(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& vertexEdges,
                                                    const VyrQelTopCloseDomainProximity* record)
{
  // Answers whether the vertex really faces the recorded point through the domain. The tests run
  // from cheap to costly: a shared face, then a neighbouring piece of a composite edge, then a
  // path over the support.
  if (!record || !vertex)
    return false;
  // Only a vertex with exactly one edge is examined further. For others the nearest candidate is
  // accepted as it stands.
  if (vertexEdges.Size() != 1)
    return true;
  VyrQelTopManager* manager = vertex->GetTopManager();
  auto* first = static_cast<VyrQelTopEdge*>(vertexEdges.GetAt(0));
  if (!manager || !manager->GetTessSupport() || !first)
    return false;
  // The active faces found at the vertex on either side of its only edge. Meeting one of them
  // again at the facing edge shows that no other edge lies between.
  VyrQelListOfTopologicalObject faces(1);
  for (VyrQelTopEdgeUse* use = first->GetFirstUse(); use; use = use->GetNextRadial())
    if (VyrQelTopFace* face = use->GetFace(vertex); face && face->IsActive())
      faces.Append(face);

  VyrQelTopEdge* facing = record->edge;
  if (!facing || !facing->IsActive())
  {
    Services::LogError(__LINE__, "Invalid status for edge to cut");
    return false;
  }
  const double t = record->abscissa;
  // Both ends are allowed: 0 and the full length are ordinary results for a closest point or a far
  // dangling end.
  if (t < 0.0 || t > facing->GetLengthOnTess())
  {
    Services::LogError(__LINE__, "Invalid curvilign abscissa");
    return false;
  }
  VyrQelTopDomain* domain = record->domain;
  if (!domain)
    return false;
  const std::vector<VyrQelTopEdgeUse*> uses = UsesIn(facing, domain);
  for (VyrQelTopEdgeUse* use : uses)
  {
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    VyrQelTopFace* face = use->GetFace(t, local, localAbscissa);
    if (face && face->IsActive() && faces.Contains(face))
      return true;
  }
  // A point at the end of one piece of a composite edge may face V through the next piece.
  if (facing->GetNumberOfComponents() > 1)
  {
    double pieceAbscissa = 0.0;
    int index = -1;
    if (VyrQelTopEdge* piece = facing->GetComponent(t, pieceAbscissa, &index))
    {
      VyrQelTopVertex* end = nullptr;
      VyrQelTopVertex* start = nullptr;
      piece->GetCurrentVertices(start, end);
      // On a piece of length 10, abscissa 9.9999995 selects the end vertex, while abscissa 5
      // selects none and the loop below does not run.
      VyrQelTopVertex* shared = pieceAbscissa < kPieceEndTolerance                                 ? start
                                : piece->GetLengthOnTess() - pieceAbscissa < kPieceEndTolerance ? end
                                                                                                : nullptr;
      // Only the other pieces that touch the shared vertex are tried, and only through their uses
      // in the recorded domain.
      for (int i = 0; shared && i < facing->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* other = nullptr;
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        int orientation = 1;
        if (FAILED(facing->GetComponentAt(i, other, a, b, orientation)) || !other || other == piece ||
            (a != shared && b != shared))
          continue;
        for (VyrQelTopEdgeUse* use = other->GetFirstUse(); use; use = use->GetNextRadial())
          if (use->GetDomain() == domain)
            if (VyrQelTopFace* face = use->GetFace(vertex); face && face->IsActive() && faces.Contains(face))
              return true;
      }
    }
  }

  // Otherwise the straight way from V to the point must stay in the domain.
  VyrQel2DPointOnSupport* from = vertex->GetPointOnSupport();
  // No path can be computed from an unlocated vertex, so the candidate is accepted after logging.
  // SearchProximity treats the same state as an error when a path is wanted.
  if (!from->IsLocatedOnSupport())
  {
    Services::LogError(__LINE__, "pt1 non located on support");
    return true;
  }
  // The first use that yields both a point and a path decides the answer. Later uses are tried
  // only when placing the point or computing the path fails.
  for (VyrQelTopEdgeUse* use : uses)
  {
    VyrQel2DPointOnSupport to;
    if (FAILED(facing->PlacePointOnSupportFromUse(to, use, t)))
      continue;
    VyrQelTessCurve* path = SupportPath(from, &to);
    if (!path)
      continue;
    const double length = path->GetLength(-1);
    bool inside = true;
    // The comparison uses the plain distance. At distance 2 a path of length 5 passes unsampled,
    // while one of length 7 exceeds 6 and is sampled at 1.75, 3.5 and 5.25.
    if (length > kDirectPathRatio * record->distance)
      for (double ratio : kPathSamples)
      {
        double xyz[3];
        int segment = 0;
        path->GetCoorOnTess(ratio * length, segment, xyz);
        VyrQel2DPointOnSupport sample(manager->GetTessSupport(), xyz);
        // A sample that cannot be located on the support is ignored. Only a located one with no
        // tessellation face, or with a face outside the domain, rejects the path.
        if (SUCCEEDED(sample.LocateOnSupport(nullptr, 0)) && sample.IsLocatedOnSupport())
        {
          VyrQelTessFace* tessFace = sample.GetTessFace();
          if (!tessFace || domain->IsIn(tessFace) < 0)
          {
            inside = false;
            break;
          }
        }
      }
    path->Release();
    return inside;
  }
  // Reached when no use gave a path, so nothing shows that the point can be reached and it is
  // refused.
  return false;
}

HRESULT VyrQelTopAreaOperCloseDomain::SearchProximity(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopVertex* vertex,
                                                      double distance, VyrQelHashPTab* excluded,
                                                      unsigned char keepSecond, unsigned char wantPath,
                                                      VyrQelTopCloseDomainProximity*& record)
{
  // Cleared first, because a success with a null record is how the caller learns that nothing was
  // found.
  record = nullptr;
  if (!vertex)
    return E_FAIL;
  (void)algorithms;
  VyrQelListOfTopologicalObject edges(1);
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
  VyrQelListOfTopologicalObject domains(1);
  DomainsOfEdges(edges, domains);
  if (domains.Size() == 0)
    return Services::LogError(__LINE__, "None or More than two domains\n");

  std::vector<VyrQelTopCloseDomainProximity*> records;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    // Excluded domains are passed over without error. If all of them are excluded, the result is a
    // success with no record.
    if (excluded && excluded->Locate(domain))
      continue;
    const HRESULT searched = SearchProximityInDomain(domain, vertex, edges, distance, keepSecond, records);
    if (FAILED(searched))
    {
      // The failing search has already removed its own entries, so these are the ones gathered
      // from earlier domains.
      for (VyrQelTopCloseDomainProximity* each : records)
        VyrQelTopCloseDomainProximity::Free(each);
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint("VyrQelTopAreaOperCloseDomain::Execute : Fail to analyze configuration for domain : %u\n",
                        domain->GetTag());
      return searched;
    }
  }

  VyrQelTopCloseDomainProximity* chosen = nullptr;
  // The distance test comes first so that the costly validity check runs only on a candidate that
  // would win. With 4 valid, then 3 invalid, then 5, the choice stays at 4.
  for (VyrQelTopCloseDomainProximity* each : records)
    if ((!chosen || each->EffectiveDistance() < chosen->EffectiveDistance()) && IsValidProximity(vertex, edges, each))
      chosen = each;
  // From here one record at most is alive, and every exit must either hand it over or free it.
  for (VyrQelTopCloseDomainProximity* each : records)
    if (each != chosen)
      VyrQelTopCloseDomainProximity::Free(each);
  if (!chosen)
  {
    Services::Trace("None proximity found\n");
    return S_OK;
  }
  if (!wantPath)
  {
    record = chosen;
    return S_OK;
  }

  // The output record is still null whenever this runs, so the caller never receives the freed
  // one.
  const auto fail = [&chosen](int line, const char* text) {
    VyrQelTopCloseDomainProximity::Free(chosen);
    return Services::LogError(line, text);
  };
  if (!chosen->edge)
    return fail(__LINE__, "invalid null edge in proximity");
  if (!chosen->domain)
    return fail(__LINE__, "invalid null domain in proximity");
  auto* first = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  VyrQel2DPointOnSupport target;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (first)
    first->GetCurrentVertices(start, end);
  // The vertex's own edges are never measured on the boundary, so finding its edge here means the
  // far dangling end was chosen. The path then aims at that end vertex directly instead of at a
  // point placed through an edge use.
  if (first && chosen->edge == first && (start == vertex || end == vertex))
  {
    VyrQelTopVertex* other = start == vertex ? end : start;
    if (!other)
      return fail(__LINE__, "Invalid vertices for edge");
    target = *other->GetPointOnSupport();
  }
  else
  {
    // The first use in the domain fixes the side from which the point is approached. Other uses
    // are not tried if placing it fails.
    const std::vector<VyrQelTopEdgeUse*> uses = UsesIn(chosen->edge, chosen->domain);
    if (uses.empty() || FAILED(chosen->edge->PlacePointOnSupportFromUse(target, uses.front(), chosen->abscissa)))
      return fail(__LINE__, "No valid edgeuse found in domain");
  }
  if (!vertex->GetPointOnSupport()->IsLocatedOnSupport())
    return fail(__LINE__, "pt1 non located on support");
  // The path can be null while the call still succeeds, so a caller that asked for it must check.
  // It belongs to the record and goes with its Free.
  chosen->path = SupportPath(vertex->GetPointOnSupport(), &target);
  record = chosen;
  return S_OK;
}

HRESULT VyrQelTopAreaOperCloseDomain::FindProximity(VyrQelTopVertex* vertex, double distance,
                                                    VyrQelTopCloseDomainProximity*& record, unsigned char wantPath)
{
  record = nullptr;
  // The operator's own edge list is only checked here. SearchProximity collects the edges again
  // from the vertex.
  if (!vertex || _Edges.Size() == 0)
    return E_FAIL;
  if (!_Edges.GetAt(0))
    return Services::LogError(__LINE__, "Invalid NULL edge");
  // Passing 0 for keepSecond asks for the nearest candidate rather than the runner-up.
  return SearchProximity(_Algorithms, vertex, distance, ExcludedDomains(), 0, wantPath, record);
}

HRESULT VyrQelTopAreaOperCloseDomain::GetProximity(VyrQelTopVertex* vertex, VyrQelTopEdge*& edge, double& abscissa,
                                                   double& distance, VyrQelTopDomain*& domain, VyrIQelStSpec*& spec,
                                                   int& specKind, double& band)
{
  // These values remain when nothing is found, and that case returns success too. Callers should
  // test edge first, since the lowest double left in distance would pass for a very near point.
  edge = nullptr;
  domain = nullptr;
  spec = nullptr;
  specKind = 0;
  abscissa = std::numeric_limits<double>::max();
  distance = -std::numeric_limits<double>::max();
  band = Services::kNoBand;
  VyrQelTopCloseDomainProximity* record = nullptr;
  // The mesh size is the search distance, so the search reaches up to three mesh sizes. No path is
  // requested.
  const HRESULT found = FindProximity(vertex, _MeshSize, record, 0);
  if (FAILED(found))
  {
    VyrQelTopCloseDomainProximity::Free(record);
    return found;
  }
  if (!record)
    return found;
  const auto fail = [&record](int line, const char* text) {
    VyrQelTopCloseDomainProximity::Free(record);
    return Services::LogError(line, text);
  };
  // The outputs are written only after these checks, so a failure leaves them at their defaults.
  if (!record->edge || !record->edge->IsActive())
    return fail(__LINE__, "Invalid status for edge to cut");
  if (!record->domain || !record->domain->IsActive())
    return fail(__LINE__, "Invalid domain");
  if (record->abscissa < 0.0 || record->abscissa > record->edge->GetLengthOnTess())
    return fail(__LINE__, "Invalid curvilign abscissa");
  edge = record->edge;
  domain = record->domain;
  abscissa = record->abscissa;
  // This is the plain distance, not the effective one by which the candidates competed. The band
  // is returned separately.
  distance = record->distance;
  // Without a spec, specKind stays 0 and band stays at kNoBand.
  if (record->spec)
  {
    spec = record->spec;
    specKind = record->specKind;
    band = record->band;
  }
  VyrQelTopCloseDomainProximity::Free(record);
  return found;
}

double VyrQelTopAreaOperCloseDomain::GetAngleToEdgePoint(VyrQelTopVertex* vertex, VyrQelTopEdge* a, VyrQelTopEdge* b,
                                                         double abscissa, unsigned char tangentOfA,
                                                         unsigned char supportPath, VyrQelTopDomain* domain)
{
  // Every failure returns -1, which cannot be confused with a result, as valid angles run from 0
  // to 180 degrees.
  if (!vertex || !a || !b || (supportPath && !domain))
    return -1.0;
  VyrQelTessCurve* curve = b->GetCurveOnSupport();
  if (!curve)
    return -1.0;
  double q[3];
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, q);
  double reference[3];
  // The reference direction is either the tangent of a at the vertex or the tangent of b at the
  // abscissa, and the other direction below is chosen to match.
  if (FAILED(tangentOfA ? a->GetTangentOnTess(vertex, reference, -1.0, 0)
                        : b->GetTangentOnTess(abscissa, reference, -1.0, 0)))
    return -1.0;
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  double way[3] = {q[0] - xyz[0], q[1] - xyz[1], q[2] - xyz[2]};
  if (!supportPath)
  {
    // A point that coincides with the vertex gives no direction. The chord is scaled to unit
    // length because the dot product below is read as a cosine.
    const double norm = VyrMathVector(way).Norm();
    if (norm <= 0.0)
      return -1.0;
    for (double& c : way)
      c /= norm;
  }
  else
  {
    VyrQel2DPointOnSupport* from = vertex->GetPointOnSupport();
    if (!from->IsLocatedOnSupport())
    {
      Services::LogError(__LINE__, "pt1 non located on support");
      return -1.0;
    }
    const std::vector<VyrQelTopEdgeUse*> uses = UsesIn(b, domain);
    VyrQel2DPointOnSupport to;
    if (uses.empty() || FAILED(b->PlacePointOnSupportFromUse(to, uses.front(), abscissa)))
    {
      Services::LogError(__LINE__, "No valid edgeuse found in domain");
      return -1.0;
    }
    VyrQelTessCurve* path = SupportPath(from, &to);
    if (!path)
      return -1.0;
    // The path's tangent replaces the chord. It is taken at the path's start when compared with a
    // at the vertex, and at its end when compared with b, so both directions belong to the same
    // place.
    const HRESULT tangent =
        path->GetTangent(tangentOfA ? 0.0 : path->GetLength(-1), way, kPathTangentTolerance, 0);
    // Released before the result is tested, so the failing exit does not leak the path.
    path->Release();
    if (FAILED(tangent))
      return -1.0;
  }
  // Rounding can push the dot product of two parallel unit vectors slightly past 1, where acos
  // would return NaN. A product of 0.5 gives 60 degrees, and -1 gives 180.
  const double angle = std::acos(std::clamp(VyrMathVector(reference).Dot(way), -1.0, 1.0));
  const double folded = angle > std::numbers::pi ? 2.0 * std::numbers::pi - angle : angle;
  return folded * 180.0 / std::numbers::pi;
}
