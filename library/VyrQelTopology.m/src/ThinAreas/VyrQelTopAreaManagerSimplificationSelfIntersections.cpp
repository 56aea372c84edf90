// The folds of the simplified topology: an edge of a contour that leaves its predecessor's vertex
// along the predecessor itself, so that the two run on top of each other, loses the shorter one.
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <numbers>

namespace
{
// Finds folds in one phase and removes them in a second. RemoveSelfIntersections walks the
// contours of the active domains that are not excluded and stores each suspect pair of consecutive
// uses, then goes through the stored pairs and inactivates one edge of each that qualifies. No
// edge is removed during the walk, so the contours can be indexed without their uses shifting.
// ConfusionLength is the geometric test: it samples one edge against the other by steps, and a
// positive result makes a pair. The second phase reads owners and statuses again, since an earlier
// removal may have altered them.
constexpr int kPairGrowth = 80;

double CurveLength(const VyrQelTessCurve* curve)
{
  return curve->GetLength(curve->GetNumberOfPoints() - 1);
}

// The length along which the use's edge runs on the previous edge from their shared vertex, or a
// negative value when the two part within a mesh edge.
double ConfusionLength(VyrQelTopEdgeUse* use, VyrQelTopEdge* previous, VyrQelTopVertex* vertex, int uses,
                       double topologySize, double simplificationSize, double& hmin, double& distance)
{
  // Both curves are used untested, so the caller must check them first. The distance is written
  // only once the angle has passed, and hmin only when the edges are seen to part; until then the
  // caller's values stand.
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  VyrQelTessCurve* other = previous->GetCurveOnSupport();
  const double l1 = CurveLength(curve);
  const double l2 = CurveLength(other);
  // For a simplification size of 2, the edges count as together within 0.04 and the walk advances
  // by 0.2.
  const double tolerance = 0.02 * simplificationSize;
  const double step = 0.1 * simplificationSize;
  // The angle is measured over a length that neither edge falls short of. The limit of 0.04 pi is
  // 7.2 degrees, and the negated comparison also rejects an angle that is not a number.
  const double angle = vertex->GetAngle(previous, edge, std::min(l2, std::min(l1, 0.5 * simplificationSize)), 0, 0, 0);
  if (!(angle < 0.04 * std::numbers::pi))
    return -1.0;

  const bool positive = use->IsPositive() != 0;
  const auto distanceAt = [&](double walked, bool& atEnd) {
    // Abscissas run from the start of the curve, so a use that runs against its edge begins at l1.
    // With l1 = 30, 5 walked from the vertex is abscissa 25. Clamping keeps the sample on the
    // curve, and atEnd tells the caller that the far end has been reached.
    const double wanted = positive ? walked : l1 - walked;
    const double abscissa = std::clamp(wanted, 0.0, l1);
    atEnd = abscissa <= 0.0 || abscissa >= l1;
    double point[3];
    int segment = 0;
    curve->GetCoorOnTess(abscissa, segment, point);
    double closest[3];
    double at = 0.0;
    double d = 0.0;
    other->ClosestPoint(point, closest, at, d);
    return d;
  };
  // Half a topology size is walked before the first sample, since two edges leaving one vertex at
  // a small angle are close there anyway. With a size of 10 the first sample is at 5.
  double walked = 0.5 * topologySize;
  bool atEnd = false;
  distance = distanceAt(walked, atEnd);
  if (!(distance < tolerance))
    return -1.0;
  // The loop ends because the walk grows until the clamped abscissa reaches an end. That needs a
  // positive step; a simplification size of zero makes the tolerance zero too, and the test above
  // then returns before the loop.
  for (;;)
  {
    walked += step;
    distance = distanceAt(walked, atEnd);
    if (distance > tolerance)
    {
      // They part here: a fold when they ran together over more than a mesh edge of either.
      const int k1 = VyrQelMath::ComputeNumberOfNode(l1, topologySize);
      const int k2 = VyrQelMath::ComputeNumberOfNode(l2, topologySize);
      if (k1 < 0 || k2 < 0)
        return -1.0;
      // With k nodes inside, an edge is cut into k + 1 mesh edges. For l1 = 30 with 2 nodes and l2
      // = 12 with none, h1 is 10, h2 is 12 and hmin is 10, so a common run of 12 is a fold and one
      // of 9 is not.
      const double h1 = l1 / (k1 + 1);
      const double h2 = l2 / (k2 + 1);
      hmin = std::min(h1, h2);
      // In a contour of two uses without inner nodes, half the longer edge is enough. Lengths 8
      // and 10 lower hmin from 8 to 5, while lengths 4 and 10 leave it at 4.
      if (uses == 2 && k1 == 0 && k2 == 0)
        hmin = std::min(hmin, 0.5 * std::max(h1, h2));
      // The last sample still within the tolerance was one step back.
      const double confusion = walked - step;
      return confusion > hmin ? confusion : -1.0;
    }
    // Tested after the distance, so that a parting seen at the very end still counts. Edges that
    // are together right up to that end give no length.
    if (atEnd)
      return -1.0;
  }
}
}  // namespace

// Returns the number of edges inactivated, 0 when there is no active edge, or -1 when the modifier
// or the specifications cannot be had.
int VyrQelTopAreaManagerSimplification::RemoveSelfIntersections()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!modifier || !specifications)
    return -1;
  const double topologySize = specifications->GetMaxSize();
  const double simplificationSize = specifications->GetSimplificationSize();
  const int activeEdges = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
  if (activeEdges <= 0)
    return 0;
  VyrTrace* print = VyrQelTraceServices::_Print;
  VyrQelMapPtrToPtr pairs;
  pairs.Initialize(activeEdges, kPairGrowth);

  // Detection, contour by contour, at the vertex each use starts from.
  const VyrQelHashPTab* excluded = _ExcludedDomains.get();
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive() || (excluded && excluded->IsIn(domain)))
      continue;
    for (int c = 0; c < domain->GetNumberOfContour(); ++c)
    {
      VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
      const int uses = contour ? contour->GetNumberOfComponents() : 0;
      if (!contour || contour->GetDimension() != VyrQelTopologicalDimension::DomainContour ||
          !contour->IsActive() || uses == 1 || uses == 0)
        continue;
      // A contour is a closed loop, so the last use precedes the first. With 4 uses the pairs are
      // 3-0, 0-1, 1-2 and 2-3. A contour of one use is left out above because its only edge would
      // be its own predecessor.
      VyrQelTopEdgeUse* previousUse = contour->GetComponentAt(uses - 1);
      VyrQelTopEdge* previous = previousUse ? previousUse->GetEdge() : nullptr;
      if (!previous)
        continue;
      for (int i = 0; i < uses; ++i)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        VyrQelTopVertex* vertex = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (use)
          use->GetCurrentVertices(vertex, end);
        // An edge that follows itself would lie on itself along its whole length and pass for a
        // fold, so it is left out, as is a start vertex of degree 1. The edge before may be null
        // here when its use had none.
        if (edge && previous && edge != previous && vertex && vertex->GetDegree(0) != 1 &&
            edge->GetCurveOnSupport() && previous->GetCurveOnSupport())
        {
          double hmin = 0.0;
          double distance = 0.0;
          const double confusion = ConfusionLength(use, previous, vertex, uses, topologySize, simplificationSize,
                                                   hmin, distance);
          if (confusion > 0.0)
          {
            // A contour of two uses can give the same two edges twice, once from each vertex, with
            // the roles swapped. The status test in the removal phase then drops the second entry
            // if the first one removed an edge.
            pairs.Add(previousUse, use);
            if (print)
              print->TraPrint(" RemoveSelfIntersections: D\351tection d'une confusion au vertex = %u ,lmin = %f, "
                              "lEdgeMin = %f ,distance = %f \n",
                              vertex->GetTag(), confusion, hmin, distance);
          }
        }
        previous = edge;
        previousUse = use;
      }
    }
  }

  // Removal: the shorter of each pair that may go.
  int count = 0;
  for (int i = 0; i < pairs.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!pairs.GetElement(i, key, value) || !key || !value)
      continue;
    auto* first = static_cast<VyrQelTopEdgeUse*>(key);
    auto* second = static_cast<VyrQelTopEdgeUse*>(value);
    VyrQelTopDomainContour* contour = first->GetContour();
    if (!contour || contour != second->GetContour() || !contour->IsActive())
      continue;
    VyrQelTopDomain* domain = first->GetDomain();
    if (!domain || domain != second->GetDomain() || !domain->IsActive())
      continue;
    VyrQelTopEdge* edges[2] = {first->GetEdge(), second->GetEdge()};
    bool sound = true;
    for (VyrQelTopEdge* edge : edges)
      sound = sound && edge && edge->HasStatus(VyrQelTopStatus::Active) &&
              edge->HasStatus(VyrQelTopStatus::External) && edge->GetCurveOnSupport();
    if (!sound)
      continue;
    const double l1 = edges[0]->GetLengthOnTess();
    const double l2 = edges[1]->GetLengthOnTess();
    // Only an edge shorter than three topology sizes may go. With a size of 10, a length of 29 can
    // be a candidate and 30 cannot.
    const bool secondCandidate =
        l2 < 3.0 * topologySize && VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edges[1], 1, 0);
    const bool firstCandidate =
        l1 < 3.0 * topologySize && VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edges[0], 1, 0);
    VyrQelTopEdge* chosen = nullptr;
    // Length decides only between two candidates, and equal lengths choose the first. With lengths
    // 12 and 25 the first goes, but if only the second can be inactivated, it goes although it is
    // longer.
    if (firstCandidate && secondCandidate)
      chosen = l2 < l1 ? edges[1] : edges[0];
    else if (firstCandidate)
      chosen = edges[0];
    else if (secondCandidate)
      chosen = edges[1];
    if (!chosen)
      continue;
    VyrQelTopDomain* merged = nullptr;
    if (SUCCEEDED(modifier->InactivateEdge(chosen, merged, 0, 1, nullptr)))
    {
      ++count;
      if (print)
        print->TraPrint(" RemoveSelfIntersections: Inactivation de l'edge = %u \n", chosen->GetTag());
    }
    else if (print)
      print->TraPrint("RemoveSelfIntersections: Failed to inactivate edge : %u\n", chosen->GetTag());
  }
  pairs.Reset();
  return count;
}
