// The searches of the fillet grouping: thin lens-shaped domains, micro-edges, the edges around an
// edge, the best configuration of edges to inactivate, and the iterations that apply them.
#include "VyrQelTopFilletGrouping.h"

#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <vector>

// The arguments are evaluated only when _Trace is set, so they must have no side effects. The
// macro reads _Trace by name and therefore works in the methods, not in the free functions below.
// The do-while makes it one statement, usable in an unbraced if.
#define VYR_FILLET_GROUPING_TRACE(...)                      \
  do                                                        \
  {                                                         \
    if (_Trace)                                             \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__);   \
  } while (0)

namespace
{
constexpr int kActiveExternal = 0x1 | 0x2;
// Asked of the neighbours of a micro-edge; the micro-edge itself is tested with the shorter mask.
constexpr int kActiveExternalDouble = kActiveExternal | 0x1000;
constexpr double kLensAngle = 60.0;  // degrees: the largest angle at a tip of a lens

// The curves of a contour between two vertices, released on every way out.
struct Sides
{
  VyrQelTessCurve* first = nullptr;
  VyrQelTessCurve* second = nullptr;
  ~Sides()
  {
    // Either pointer may still be null when the construction of the curves failed.
    if (first)
      first->Release();
    if (second)
      second->Release();
  }
};

double CurveLength(const VyrQelTessCurve* curve)
{
  // GetLength takes a point index, so the last of 10 points is asked for as 9. A curve without
  // points has length 0 instead of asking for index -1.
  return curve->GetNumberOfPoints() > 0 ? curve->GetLength(curve->GetNumberOfPoints() - 1) : 0.0;
}

HRESULT LogError(const char* text) { return VYR_QEL_LOG_ERROR(text, E_FAIL); }

// The active domains on the sides of an edge, once each.
VyrQelListOfTopologicalObject DomainsAround(const VyrQelTopEdge* edge)
{
  // An edge with the same domain on both sides gives a list of one. SearchBestConfiguration relies
  // on this size to tell a dividing edge from one that lies inside a domain.
  VyrQelListOfTopologicalObject domains(1);
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
    if (VyrQelTopDomain* domain = use->GetDomain(); domain && domain->IsActive())
      domains.Append(domain);
  return domains;
}

// The end vertex of edge other than vertex; null when it has none.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // A closed edge returns the given vertex itself, so a caller that walks along edges has to test
  // for that.
  return start == vertex ? end : start;
}

bool HasEndOfDegree(const VyrQelTopEdge* edge, int degree)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return (start && start->GetDegree(0) == degree) || (end && end->GetDegree(0) == degree);
}
}  // namespace

// Looks for domains with two corners whose sides lie closer together than _SmallLength. The caller
// reads done first: 1 means no such domain, 0 means at least one. Edges in direct can be
// inactivated at once, those in candidates still have to go through SearchBestConfiguration.
HRESULT VyrQelTopFilletGrouping::SearchMicroDomains(int mode, const VyrQelListOfTopologicalObject& boundary,
                                                    int& done, VyrQelListOfTopologicalObject& direct,
                                                    VyrQelListOfTopologicalObject& candidates)
{
  // Outputs are reset before the first return, so a failure leaves empty lists and done at 1.
  direct.RemoveAll();
  candidates.RemoveAll();
  done = 1;
  if (_TopologySize <= 0.0 || _SmallLength <= 0.0)
    return VYR_FAIL("no topology size or small length");
  VyrQelListOfTopologicalObject domains;
  VYR_TRY(GetDomains(mode == 1 ? 1 : 2, domains));

  struct Lens
  {
    VyrQelTopDomainContour* contour;
    double width;
    VyrQelTopVertex* tipA;
    VyrQelTopVertex* tipB;
  };
  std::vector<Lens> lenses;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
    if (!contour)
      continue;
    int corners = 0;
    double quality = 0.0;
    // The corner count is the cheap filter; the tip angles and the curves are worked out only for
    // domains that have exactly two.
    if (FAILED(VyrQelTopGroupingServices::ComputeDomainQuality(domain, corners, quality)) || corners != 2)
      continue;
    VyrQelTopVertex* tipA = nullptr;
    VyrQelTopVertex* tipB = nullptr;
    // The tips must be two distinct vertices, since the contour is split between them into two
    // curves.
    if (!contour->IsLensCandidate(kLensAngle, tipA, tipB) || !tipA || !tipB || tipA == tipB)
      continue;
    // Declared inside the loop, so the curves are released at the end of each turn; a lens keeps
    // only its contour, width and tips.
    Sides sides;
    if (FAILED(contour->BuildTessCurvesBetweenTwoVertices(tipA, tipB, sides.first, sides.second)) || !sides.first ||
        !sides.second)
      continue;
    const bool firstShorter = CurveLength(sides.first) < CurveLength(sides.second);
    const VyrQelTessCurve* shorter = firstShorter ? sides.first : sides.second;
    const VyrQelTessCurve* longer = firstShorter ? sides.second : sides.first;
    double point[3] = {0.0, 0.0, 0.0};
    double abscissa = 0.0;
    double width = DBL_MAX;
    // The width is the distance at the point of the shorter side that is farthest from the longer
    // one. The negated test also turns away a width that is not a number, and one equal to
    // _SmallLength.
    if (FAILED(shorter->MostDistantPointOnCurve(longer, point, abscissa, width)) || !(width < _SmallLength))
      continue;
    lenses.push_back({contour, width, tipA, tipB});
  }
  if (lenses.empty())
    return S_OK;

  // Set as soon as one lens exists, even if both lists turn out empty below; the caller then goes
  // on to its next pass.
  done = 0;
  VyrQelListOfTopologicalObject proposed;
  for (const Lens& lens : lenses)
    for (int i = 0; i < lens.contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopVertex* p = nullptr;
      VyrQelTopVertex* q = nullptr;
      lens.contour->GetCurrentVerticesAt(i, p, q);
      VyrQelTopEdge* edge = lens.contour->GetEdgeAt(i);
      // Only edges that touch tipA are considered. Taking away one side at a single tip is enough
      // to open the lens, and boundary edges must stay.
      if (!edge || (p != lens.tipA && q != lens.tipA) || boundary.Contains(edge))
        continue;
      // An edge is direct only if it runs from tip to tip by itself, its lens is narrower than
      // _MinSize and both its ends join at least three edges. A side split into several edges goes
      // to the proposed ones.
      const bool tips = (p == lens.tipA && q == lens.tipB) || (p == lens.tipB && q == lens.tipA);
      if (lens.width < _MinSize && p && q && p->GetDegree(0) >= 3 && q->GetDegree(0) >= 3 && tips)
        direct.Append(edge);
      else
        proposed.Append(edge);
    }
  // The direct edges skip this check; the proposed ones are kept only if they may be inactivated,
  // and once each.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(proposed))
    if (IsInactivableEdge(edge) && !candidates.Contains(edge))
      candidates.Append(edge);
  return S_OK;
}

// Finds the shortest edge not yet excluded and tells the caller how to get rid of it. A vertex in
// found.vertices means that joining two edges there will do; otherwise found.candidates holds
// neighbouring edges to try. When done stays at 1, no edge is short enough.
HRESULT VyrQelTopFilletGrouping::SearchMicroEdge(int mode, const VyrQelListOfTopologicalObject& boundary, int& done,
                                                 MicroEdge& found)
{
  found.edge = nullptr;
  found.candidates.RemoveAll();
  found.vertices.RemoveAll();
  done = 1;
  VyrQelListOfTopologicalObject looked(1);
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(mode == 1 ? _BoundaryEdges : _InternalEdges))
    if (object)
    {
      VyrQelListOfTopologicalObject current;
      // The stored edges are not measured themselves. Their current edges are gathered anew at
      // each call, because the caller changes the topology between two calls.
      object->GetCurrentEdges(3, current, nullptr);
      looked.Append(current);
    }
  if (looked.Size() == 0)
    return S_OK;

  VyrQelTopEdge* micro = nullptr;
  double shortest = DBL_MAX;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(looked))
  {
    if (!edge || !edge->HasStatus(kActiveExternal) || _ExcludedEdges.Contains(edge))
      continue;
    // In mode 0, edges that touch the boundary are passed over in every step but 4.
    if (mode == 0 && _Step != 4)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (IsTouchingEdges(start, boundary) || IsTouchingEdges(end, boundary))
        continue;
    }
    const double length = edge->GetLengthOnTess();
    // On equal lengths the first edge met is kept.
    if (!micro || length < shortest)
    {
      micro = edge;
      shortest = length;
    }
  }
  // An edge exactly as long as _SmallLength still counts as a micro-edge, whereas a lens must be
  // strictly narrower.
  if (!micro || shortest > _SmallLength)
    return S_OK;
  VYR_FILLET_GROUPING_TRACE("******* Smallest edge found: %u, length= %f\n", micro->GetTag(), shortest);
  found.edge = micro;
  done = 0;

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  micro->GetCurrentVertices(start, end);
  // Just two edges meet at such a vertex, so removing it joins the micro-edge to its neighbour and
  // no domain has to change.
  const auto loose = [](const VyrQelTopVertex* vertex) {
    return vertex && vertex->HasStatus(kActiveExternal) && vertex->GetDegree(0) == 2;
  };
  // The start vertex has priority, and only the selected vertex is checked against the kept ones.
  // If it must be kept, the search goes on with the edges around.
  VyrQelTopVertex* vertex = loose(start) ? start : (loose(end) ? end : nullptr);
  if (vertex && !_KeptVertices.Contains(vertex))
  {
    found.vertices.Append(vertex);
    return S_OK;
  }

  VyrQelListOfTopologicalObject domains;
  VYR_TRY(GetDomainsOfEdge(micro, mode, domains));
  if (domains.Size() == 0)
    return LogError("None domain seen by edge");
  const HRESULT around = GetEdgesAroundEdge(micro, boundary, domains, found.candidates);
  if (FAILED(around))
  {
    found.candidates.RemoveAll();
    return around;
  }
  // With nothing to try around it, the edge is excluded; otherwise the next call would find it
  // again as the shortest.
  if (found.candidates.Size() == 0)
    _ExcludedEdges.Append(micro);
  return S_OK;
}

// Collects the edges just before and just after the given one in the contours of its domains, then
// keeps those that may be inactivated. Fails if a domain does not contain the edge, since the
// domains are expected to come from that edge.
HRESULT VyrQelTopFilletGrouping::GetEdgesAroundEdge(VyrQelTopEdge* edge, const VyrQelListOfTopologicalObject& boundary,
                                                    const VyrQelListOfTopologicalObject& domains,
                                                    VyrQelListOfTopologicalObject& candidates) const
{
  candidates.RemoveAll();
  if (!edge)
    return VYR_FAIL("no micro-edge");
  struct Position
  {
    VyrQelTopDomainContour* contour;
    int index;
  };
  std::vector<Position> positions;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    // Counted over all contours of one domain. An edge with the same domain on both sides appears
    // twice, which is valid; a third appearance is an error.
    int uses = 0;
    for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
    {
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
        if (contour->GetEdgeAt(i) == edge)
        {
          if (++uses > 2)
            return LogError("Invalid topology");
          positions.push_back({contour, i});
        }
    }
    if (uses == 0)
      return LogError("None contour found");
  }

  const auto eligible = [&boundary](const VyrQelTopEdge* neighbour) {
    return neighbour && !boundary.Contains(neighbour) && neighbour->HasStatus(kActiveExternalDouble);
  };
  VyrQelListOfTopologicalObject around(1);
  for (const Position& position : positions)
  {
    VyrQelTopEdgeUse* previousUse = position.contour->GetPrevComponentAt(position.index);
    VyrQelTopEdgeUse* nextUse = position.contour->GetNextComponentAt(position.index);
    VyrQelTopEdge* previous = previousUse ? previousUse->GetEdge() : nullptr;
    VyrQelTopEdge* next = nextUse ? nextUse->GetEdge() : nullptr;
    if (eligible(previous))
      around.Append(previous);
    // In a contour of two edges the previous and the next one are the same, so it is tested once.
    if (next != previous && eligible(next))
      around.Append(next);
  }

  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(around))
  {
    if (_ExcludedEdges.Contains(candidate) || boundary.Contains(candidate))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    candidate->GetCurrentVertices(start, end);
    const bool startTouches = IsTouchingEdges(start, boundary);
    const bool endTouches = IsTouchingEdges(end, boundary);
    bool keep = false;
    // The tests get stricter as the candidate moves away from the boundary. With both ends
    // touching it, or in step 3, the edge is kept without further checks. With one end touching it
    // must be inactivable, and with none it must also be free of a curvature inversion.
    if ((startTouches && endTouches) || _Step == 3)
      keep = true;
    else if (!IsInactivableEdge(candidate))
      keep = false;
    else if (startTouches || endTouches)
      keep = true;
    else
      keep = !IsInCurvatureInversion(candidate);
    if (keep)
      candidates.Append(candidate);
  }
  return S_OK;
}

// Simulates, for each candidate, the merge of the two domains it separates and keeps the
// acceptable results. An edge inside a single domain needs no comparison: it is returned alone at
// once and overrides what was accepted before. If nothing is acceptable, the method succeeds with
// chosen empty.
HRESULT VyrQelTopFilletGrouping::SearchBestConfiguration(const VyrQelListOfTopologicalObject& candidates,
                                                         const VyrQelListOfTopologicalObject& boundary,
                                                         VyrQelListOfTopologicalObject& chosen)
{
  chosen.RemoveAll();
  if (candidates.Size() == 0)
    return S_OK;
  const auto touches = [&boundary](const VyrQelTopEdge* edge) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return IsTouchingEdges(start, boundary) || IsTouchingEdges(end, boundary);
  };
  // Clears chosen first, so the result is this one edge whatever came before.
  const auto alone = [&chosen](VyrQelTopologicalObject* edge) {
    chosen.RemoveAll();
    chosen.Append(edge);
    return S_OK;
  };
  const auto notTwoDomains = [] { return LogError("Number of domains different of two"); };

  struct Configuration
  {
    VyrQelListOfTopologicalObject edges;
    int mark;  // 1 or 0 for a single edge that leaves four corners, -1 otherwise, -2 for none
  };
  std::vector<Configuration> accepted;
  int best = -1;
  double bestQuality = -1.0;
  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(candidates))
  {
    const VyrQelListOfTopologicalObject domains = DomainsAround(candidate);
    if (domains.Size() == 2)
    {
      VyrQelTopDomain* pair[2] = {static_cast<VyrQelTopDomain*>(domains.GetFastAt(0)),
                                  static_cast<VyrQelTopDomain*>(domains.GetFastAt(1))};
      int cornersBefore = 0;
      for (VyrQelTopDomain* domain : pair)
      {
        int corners = 0;
        double quality = 0.0;
        VyrQelTopGroupingServices::ComputeDomainQuality(domain, corners, quality);
        VYR_FILLET_GROUPING_TRACE("VyrQelTopFilletGrouping::SearchBestConfiguration: EdgeToTest=%u, domain=%u, "
                                  "nbVerticesBefore=%d, qualityBefore=%f\n",
                                  candidate->GetTag(), domain->GetTag(), corners, quality);
        cornersBefore += corners;
      }
      // Compared below with the corners of the merged domain: neighbours with 4 and 3 corners give
      // 3.5.
      const double meanBefore = 0.5 * cornersBefore;
      VyrQelListOfTopologicalObject edges(1);
      int corners = 0;
      double quality = 0.0;
      // Returns the common edges of the pair that would go together, with the corners and quality
      // of the domain left after the merge. A ratio of 0.0 is passed when the curvature check is
      // off.
      if (FAILED(VyrQelTopGroupingServices::GetInactivableCommonEdges(
              pair, _CurvatureRatioCheck ? _MinCurvatureRatio : 0.0, &corners, &quality, &edges)))
        continue;
      VYR_FILLET_GROUPING_TRACE(
          "VyrQelTopFilletGrouping::SearchBestConfiguration: simulated quality: nbVertices=%d, quality=%f\n", corners,
          quality);
      bool rejected = false;
      bool oneTouching = false;
      for (VyrQelTopEdge* commonEdge : VyrTyped<VyrQelTopEdge>(edges))
      {
        // One unsuitable edge rejects the whole set, since the common edges are inactivated
        // together. Curvature inversion counts only for edges away from the boundary.
        const bool touching = touches(commonEdge);
        if (boundary.Contains(commonEdge) || !IsInactivableEdge(commonEdge) ||
            (!touching && IsInCurvatureInversion(commonEdge)))
          rejected = true;
        oneTouching = oneTouching || (edges.Size() == 1 && touching);
      }
      if (rejected)
        continue;
      // Four corners are always accepted. Otherwise at least three are needed, and no more than
      // the mean before: 5 corners pass after 6 and 4, whose mean is 5, but not after 4 and 4.
      // Beyond step 2, fewer corners pass too, as does any number when the only common edge
      // touches the boundary.
      const bool accept = (_Step > 2 && (corners <= 4 || oneTouching)) || corners == 4 ||
                          (corners >= 3 && meanBefore >= corners);
      if (!accept)
        continue;
      int mark = -1;
      if (edges.Size() == 1 && corners == 4)
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        static_cast<VyrQelTopEdge*>(edges.GetFastAt(0))->GetCurrentVertices(start, end);
        // Degree 3 at both ends means that two edges remain at each vertex once this one is gone.
        // That is the preferred case in the final choice.
        if (!start || !end)
          mark = -2;
        else
          mark = start->GetDegree(0) == 3 && end->GetDegree(0) == 3 ? 1 : 0;
      }
      bool known = false;
      // Several candidates can lie between the same two domains and lead to the same set. Equal
      // size and inclusion are enough to compare sets without repeated edges. A duplicate would
      // upset the test for exactly two configurations at the end.
      for (const Configuration& configuration : accepted)
        known = known || (configuration.edges.Size() == edges.Size() && [&] {
                  for (VyrQelTopologicalObject* e : edges)
                    if (!configuration.edges.Contains(e))
                      return false;
                  return true;
                }());
      if (known)
        continue;
      accepted.push_back({edges, mark});
      // The comparison is strict, so the first of two equal qualities stays the best.
      if (quality > bestQuality)
      {
        bestQuality = quality;
        best = static_cast<int>(accepted.size()) - 1;
      }
    }
    else if (domains.Size() == 1)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      candidate->GetCurrentVertices(start, end);
      // A missing vertex counts as degree 0 and so matches neither of the two cases below.
      const int d1 = start ? start->GetDegree(0) : 0;
      const int d2 = end ? end->GetDegree(0) : 0;
      // An edge free at both ends is connected to nothing else and can go by itself.
      if (d1 == 1 && d2 == 1)
      {
        VYR_FILLET_GROUPING_TRACE("EdgeToTest monodomain (1-1): %u, number of domains: %d\n", candidate->GetTag(),
                                  domains.Size());
        return alone(candidate);
      }
      // An edge with one free end, attached at the other to a vertex of degree 3 or more, can go
      // without merging domains, provided the edge confirms that it has a single domain.
      if ((d1 == 1 && d2 >= 3) || (d2 == 1 && d1 >= 3))
      {
        if (!candidate->IsMonoDomain())
          return notTwoDomains();
        VYR_FILLET_GROUPING_TRACE("EdgeToTest monodomain (1-n) : %u, number of domains: %d\n", candidate->GetTag(),
                                  domains.Size());
        return alone(candidate);
      }
      // A dangling chain: first an edge that ends free, then a walk along degree-2 vertices.
      for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(candidates))
        if (other != candidate && HasEndOfDegree(other, 1))
          return alone(other);
      // The walk starts from every candidate, not just from the current one, and in both
      // directions.
      for (VyrQelTopEdge* first : VyrTyped<VyrQelTopEdge>(candidates))
      {
        VyrQelTopVertex* ends[2] = {nullptr, nullptr};
        first->GetCurrentVertices(ends[0], ends[1]);
        for (VyrQelTopVertex* vertex : ends)
        {
          if (!vertex || vertex->GetDegree(0) != 2)
            continue;
          VyrQelTopEdge* current = first;
          VyrQelListOfTopologicalObject passed(1);
          // The list of passed vertices stops the walk on a closed loop of degree-2 vertices.
          while (vertex && !passed.Contains(vertex))
          {
            passed.Append(vertex);
            VyrQelListOfTopologicalObject connected;
            vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
            VyrQelTopEdge* onward = nullptr;
            VyrQelTopVertex* onwardEnd = nullptr;
            for (VyrQelTopEdge* nextEdge : VyrTyped<VyrQelTopEdge>(connected))
            {
              if (!nextEdge || nextEdge == current)
                continue;
              // The edge with the free end is the one returned, so a dangling chain is taken away
              // from its tip, one edge at a time over successive calls.
              if (HasEndOfDegree(nextEdge, 1))
                return alone(nextEdge);
              VyrQelTopVertex* far = OtherEnd(nextEdge, vertex);
              // The walk goes on only through another vertex of degree 2. The test against vertex
              // excludes a closed edge; if no way on is found, onwardEnd stays null and the loop
              // ends.
              if (!onward && far && far != vertex && far->GetDegree(0) == 2)
              {
                onward = nextEdge;
                onwardEnd = far;
              }
            }
            current = onward;
            vertex = onwardEnd;
          }
        }
      }
      return notTwoDomains();
    }
    else
    {
      VYR_FILLET_GROUPING_TRACE("EdgeToTest: %u, number of domains: %d\n", candidate->GetTag(), domains.Size());
      return notTwoDomains();
    }
  }

  // With exactly two configurations marked 1 and 0, the mark overrides the quality: a set marked 1
  // with quality 0.6 is preferred to one marked 0 with 0.9. In the other cases the best quality
  // wins.
  if (accepted.size() == 2 && accepted[0].mark >= -1 && accepted[1].mark >= -1 &&
      ((accepted[0].mark == 1 && accepted[1].mark == 0) || (accepted[0].mark == 0 && accepted[1].mark == 1)))
    chosen.Append(accepted[accepted[0].mark == 1 ? 0 : 1].edges);
  else if (best >= 0)
    chosen.Append(accepted[best].edges);
  chosen.RemoveDuplicate();
  return S_OK;
}

// Runs two phases, first the lens-shaped domains until none is left, then the micro-edges. Each
// pass applies at most one choice and searches again, because every inactivation changes the
// domains, degrees and boundary that the searches look at.
HRESULT VyrQelTopFilletGrouping::Iterate(int mode, Counts& counts)
{
  counts = {};
  const char* const name = mode == 1 ? "IterateOnBoundaryEdges" : "IterateOnInternalEdges";
  // Each phase gets as many passes as there were edges in the list, so it ends even when a pass
  // changes nothing.
  const int limit = mode == 1 ? _BoundaryEdges.Size() : _InternalEdges.Size();
  // The totals are increased only after a successful inactivation, so they describe what was
  // really applied.
  const auto apply = [this, &counts](const VyrQelListOfTopologicalObject& edges) {
    Counts done;
    VYR_TRY(InactivateEdges(edges, done));
    counts.edges += done.edges;
    counts.vertices += done.vertices;
    return S_OK;
  };

  for (int iteration = 0; iteration < limit; ++iteration)
  {
    VYR_FILLET_GROUPING_TRACE("=======  %s: micro-domains: iter= %d\n", name, iteration);
    PurgeExcludedEdges();
    const VyrQelListOfTopologicalObject boundary = GetCurrentEdges(1);
    int done = 1;
    VyrQelListOfTopologicalObject direct(1);
    VyrQelListOfTopologicalObject candidates(1);
    // A failure here only uses up the pass, while a failed inactivation or a failed search for the
    // best configuration ends the method.
    if (FAILED(SearchMicroDomains(mode, boundary, done, direct, candidates)))
      continue;
    if (done == 1)
      break;
    // Direct edges go first and alone; candidates found in the same pass are dropped and searched
    // again on the changed topology.
    if (direct.Size() > 0)
      VYR_TRY(apply(direct));
    else if (candidates.Size() > 0)
    {
      VyrQelListOfTopologicalObject chosen(1);
      VYR_TRY(SearchBestConfiguration(candidates, boundary, chosen));
      VYR_TRY(apply(chosen));
    }
  }

  for (int iteration = 0; iteration < limit; ++iteration)
  {
    VYR_FILLET_GROUPING_TRACE("=======  %s: micro-edge: iter= %d\n", name, iteration);
    PurgeExcludedEdges();
    const VyrQelListOfTopologicalObject boundary = GetCurrentEdges(1);
    int done = 1;
    MicroEdge found;
    VYR_TRY(SearchMicroEdge(mode, boundary, done, found));
    // A vertex to remove takes the whole pass; its edges are measured again in the next one, after
    // they have been joined.
    if (found.vertices.Size() > 0)
    {
      int inactivated = 0;
      VYR_TRY(InactivateDegreeTwoVertices(found.vertices, _MaxVertexTangencyAngle, inactivated));
      counts.vertices += inactivated;
      continue;
    }
    if (done == 1)
      return S_OK;
    // SearchMicroEdge has already excluded this edge, so the next pass goes to the next shortest
    // one.
    if (found.candidates.Size() == 0)
      continue;
    VyrQelListOfTopologicalObject chosen(1);
    VYR_TRY(SearchBestConfiguration(found.candidates, boundary, chosen));
    // No configuration was acceptable. Without the exclusion, the following passes would pick the
    // same shortest edge until the limit is reached.
    if (chosen.Size() == 0)
      _ExcludedEdges.Append(found.edge);
    else
      VYR_TRY(apply(chosen));
  }
  // Reached when the passes are used up, which is not treated as an error even if micro-edges
  // remain.
  return S_OK;
}
