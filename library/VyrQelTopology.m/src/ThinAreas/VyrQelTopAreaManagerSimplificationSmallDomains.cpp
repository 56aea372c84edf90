// The small domains left by the simplification: lenses of two nearly equal edges, tiny triangles,
// short contours. Each is merged into one edge, cleaned as a triangle, or joined to its smallest
// neighbour.
#include "VyrIQelMeshPart.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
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
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Looks for small domains one at a time and removes each by the means that suits its number of
// edges. CleanSmallDomains drives the loop: GetNextSmallDomain hands it a domain with its single
// active contour, and three-edged ones go to CleanTriangleMicroDomains. The others are merged or
// joined to a neighbour. The two sides share the domain key: a domain that could not be treated is
// marked with it, and the search passes over marked domains while the key is reserved. Without
// that mark the loop would be given the same domain again. Size limits are multiples of the
// simplification size.
constexpr double kSharpFold = 80.0;  // degrees
constexpr double kPointEdgeRatio = 0.0001;  // of the scale factor: ends that stand at one place

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

double CurveLength(const VyrQelTessCurve* curve)
{
  return curve->GetLength(curve->GetNumberOfPoints() - 1);
}

// A missing mesh part or a missing mesh component counts as no hex mesher.
bool IsHexMesher(VyrQelTopManager* manager)
{
  if (VyrIQelMeshPart* part = manager->GetMeshPart())
    if (VyrBaseUnknown* mesher = part->GetComponent("Mesh"))
      return mesher->IsAKindOf("VyrQelPartitionHexMesher");
  return false;
}

// The share of the simplification size within which the two edges of a lens count as equal.
double LensTolerance(VyrQelTopEdge* first, VyrQelTopEdge* second, bool solid, bool hexMesher)
{
  // With a simplification size of 2, two edges of degree 3 or more are equal within 1.8.
  // Otherwise, or with the hex mesher, the limit is 0.1 on a solid and 1.6 elsewhere.
  if (first->GetDegree(0) >= 3 && second->GetDegree(0) >= 3 && !hexMesher)
    return 0.9;
  return solid ? 0.05 : 0.8;
}

// The two edges of a two-use contour with their curves; false when one is missing.
bool LensEdges(VyrQelTopDomainContour* contour, VyrQelTopEdge*& first, VyrQelTopEdge*& second)
{
  // The contour must have two components; the callers test this first. The edges may be set even
  // when the result is false, so they are to be used only after true.
  VyrQelTopEdgeUse* a = contour->GetComponentAt(0);
  VyrQelTopEdgeUse* b = contour->GetComponentAt(1);
  first = a ? a->GetEdge() : nullptr;
  second = b ? b->GetEdge() : nullptr;
  return first && second && first->GetCurveOnSupport() && second->GetCurveOnSupport();
}

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
}  // namespace

// Each call starts again from the first domain, because the treatment between two calls changes
// the topology and a kept position might no longer hold. The contour is set only together with a
// returned domain and is null otherwise.
VyrQelTopDomain* VyrQelTopAreaManagerSimplification::GetNextSmallDomain(VyrQelTopDomainContour*& contour)
{
  contour = nullptr;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return nullptr;
  const double s = specifications->GetSimplificationSize();
  const bool solid = manager->GetSupportDimension() == 3;
  const bool hexMesher = IsHexMesher(manager);
  const VyrQelHashPTab* excluded = _ExcludedDomains.get();
  // Marks count only while a clean-up holds the domain key.
  const bool marked = manager->IsKeyReserved(VyrQelTopologicalDimension::Domain) != 0;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive() || (marked && domain->HasCurrentKey()))
      continue;
    VyrQelTopDomainContour* single = domain->HasMonoContourActive();
    if (!single || (excluded && excluded->IsIn(domain)))
      continue;
    bool equal = false;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    const bool lens = single->GetNumberOfComponents() == 2;
    if (lens)
    {
      if (!LensEdges(single, first, second))
        continue;
      // Equal edges make the lens small whatever its length: both length tests below let it
      // through.
      equal = first->GetCurveOnSupport()->IsEqual(second->GetCurveOnSupport(),
                                                   s * LensTolerance(first, second, solid, hexMesher)) != 0;
    }
    const double length = single->GetLengthOnTess();
    // With s = 2 on a surface, a contour shorter than 12 is small at once, one from 12 to 18 only
    // if it is a narrow lens, and a longer one only if its edges are equal. On a solid the limit
    // is 6, which already lies under 12, so the distance test is not reached.
    const double limit = (solid ? 3.0 : 9.0) * s;
    if (!(length <= limit || equal))
      continue;
    bool small = equal || length < 6.0 * s;
    if (!small && lens && first != second)
    {
      // The lens is narrow when its greatest width is under s. A negative result is not taken as a
      // width, and a lens made of one edge used twice is not measured.
      const double distance =
          VyrQelTopologyServices::GetLensMaxDistance(first->GetCurveOnSupport(), second->GetCurveOnSupport(), 2.0 * s, -s);
      small = distance >= 0.0 && distance < s;
    }
    if (!small)
      continue;
    contour = single;
    return domain;
  }
  return nullptr;
}

// Returns the number of lens merges, not of all domains cleaned, or -1 when the modifier or the
// specifications cannot be had. The domain key is reserved for the whole loop and released after
// it; the loop has no return inside, so an exit added there would have to release the key too.
int VyrQelTopAreaManagerSimplification::CleanSmallDomains()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!modifier || !specifications)
    return -1;
  const bool hexMesher = IsHexMesher(manager);
  const bool solid = manager->GetSupportDimension() == 3;
  const double s = specifications->GetSimplificationSize();
  VyrTrace* print = Print();
  if (print)
    print->TraPrint("\nStart cleaning small domains\n----------------------------\n\n");
  const double start = VyrQelTimer(0);
  manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  int total = 0;
  int cleaned = 0;
  int merges = 0;
  int failures = 0;

  VyrQelTopDomainContour* contour = nullptr;
  while (VyrQelTopDomain* domain = GetNextSmallDomain(contour))
  {
    ++total;
    const auto fail = [&]() {
      // The mark keeps GetNextSmallDomain from offering this domain again, which is what lets the
      // loop end. Every branch that gives up has to come through here.
      domain->SetCurrentKey();
      ++failures;
    };
    const int n = contour->GetNumberOfComponents();
    bool equal = false;
    if (n == 3)
    {
      if (print)
        print->TraPrint(" small triangular domain being processed: %u\n", domain->GetTag());
      // A triangle is finished here in either case; it does not go on to the join with a neighbour
      // below. Both 0 (no edge removed) and -1 (not suited) count as failure.
      if (CleanTriangleMicroDomains(contour) <= 0)
        fail();
      continue;
    }
    if (n == 2)
    {
      if (print)
        print->TraPrint(" small lens domain being processed: %u\n", domain->GetTag());
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      if (!LensEdges(contour, first, second))
      {
        fail();
        continue;
      }
      equal = first->GetCurveOnSupport()->IsEqual(second->GetCurveOnSupport(),
                                                   s * LensTolerance(first, second, solid, hexMesher)) != 0;
      // Edges of degree 3 or more cannot be taken away by the join below, which accepts degree 2
      // only, so two equal ones are merged into one instead.
      if (equal && first->GetDegree(0) >= 3 && second->GetDegree(0) >= 3 && !solid)
      {
        // The tags are read before the merge, which may leave neither edge usable for the trace.
        const unsigned firstTag = first->GetTag();
        const unsigned secondTag = second->GetTag();
        VyrQelTopEdge* merged = nullptr;
        if (SUCCEEDED(modifier->MergeEdge(first, second, 0, domain, merged)))
        {
          ++merges;
          ++cleaned;
          if (print)
            print->TraPrint(" Small domain cleaned by merge of edge %u and edge %u\n", firstTag, secondTag);
        }
        else
          fail();
        continue;
      }
    }
    else if (n == 1)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(0);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
      if (!curve)
      {
        fail();
        continue;
      }
      // A contour of one edge is compared with itself: the curve is cut at mid-length, and if the
      // halves match within 0.05 s the edge runs out and back along one path. That sets the same
      // flag as a lens of equal edges and later spares a solid the fold test.
      VyrQelTessCurve* halves[2] = {nullptr, nullptr};
      curve->Split(0.5 * CurveLength(curve), halves[0], halves[1]);
      const bool split = halves[0] && halves[1];
      if (split)
        equal = halves[0]->IsEqual(halves[1], 0.05 * s) != 0;
      // The halves belong to this code and are released as soon as they are compared, one alone as
      // well if the cut gave only one. The outcome is kept in a flag for that reason.
      for (VyrQelTessCurve* half : halves)
        if (half)
          half->Release();
      if (!split)
      {
        fail();
        continue;
      }
    }
    else if (print)
      print->TraPrint(" small domain with %d components being processed: %u\n", n, domain->GetTag());

    // Joined to the neighbour of shortest contour across the edges they share.
    std::vector<VyrQelTopEdge*> shared;
    // Suppose two edges border a contour of length 40 and a third borders one of length 25: the
    // second contour is chosen, and only the third edge is removed.
    VyrQelTopDomainContour* neighbour = nullptr;
    double shortest = 0.0;
    for (int i = 0; i < n; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
        continue;
      shared.push_back(edge);
      VyrQelTopEdgeUse* firstUse = edge->GetFirstUse();
      VyrQelTopEdgeUse* secondUse = firstUse ? firstUse->GetNextRadial() : nullptr;
      VyrQelTopDomainContour* firstOwner = firstUse ? firstUse->GetContour() : nullptr;
      VyrQelTopDomainContour* secondOwner = secondUse ? secondUse->GetContour() : nullptr;
      // An edge whose second use has no active contour offers no neighbour, but it stays in the
      // shared list.
      if (secondUse && (!secondOwner || !secondOwner->IsActive()))
        continue;
      // This contour may hold either the first or the second use, so the owner that is not this
      // contour is taken. An edge with both uses in this contour, or with a single use, leaves
      // only this contour and is passed over.
      VyrQelTopDomainContour* across = secondOwner && secondOwner != contour ? secondOwner : firstOwner;
      if (!across || across == contour)
        continue;
      const double length = across->GetLengthOnTess();
      if (!neighbour || length < shortest)
      {
        neighbour = across;
        shortest = length;
      }
    }
    if (!neighbour)
    {
      fail();
      continue;
    }
    // The edges are gathered before any of them is removed, since each removal changes the contour
    // being read. Degree 2 keeps out edges on which still other domains meet.
    VyrQelListOfTopologicalObject edges(1);
    for (int i = 0; i < neighbour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = neighbour->GetEdgeAt(i);
      if (edge && edge->GetDegree(0) == 2 && std::find(shared.begin(), shared.end(), edge) != shared.end())
        edges.Append(edge);
    }
    bool sharp = false;
    // Joining across a marked fold of a solid would flatten it, so one sharp edge refuses the
    // whole join. An angle of 1.5 radians is about 86 degrees and refuses; 1.3 is about 74 and
    // passes. A zero or negative angle stays under the limit without conversion.
    if (solid && !equal)
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
      {
        const double angle = object->GetAngleBetweenFaces();
        if ((angle > 0.0 ? Degrees(angle) : angle) > kSharpFold)
          sharp = true;
      }
    if (sharp)
    {
      fail();
      continue;
    }
    // One removed edge is enough for the domain to count as cleaned, even if others fail.
    bool any = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      const unsigned tag = edge->GetTag();
      VyrQelTopDomain* joined = nullptr;
      if (SUCCEEDED(modifier->InactivateInternalEdge(edge, this, 1, joined, 0.0)))
      {
        any = true;
        if (print)
          print->TraPrint(" Small domain cleaned by edge inactivation:%u\n", tag);
      }
    }
    if (any)
      ++cleaned;
    else
      fail();
  }

  manager->SetKeyReleased(VyrQelTopologicalDimension::Domain);
  if (print)
  {
    print->TraPrint("\nNumber of small domains treated(%d/%d)\n", cleaned, total);
    print->TraPrint("Number of small domains in treatment failure:%d\n", failures);
    print->TraPrint("End of cleaning small domains CPU =%f (ms)\n\n", VyrQelTimer(0) - start);
  }
  return merges;
}

// Returns -1 when the triangle is not suited, otherwise the number of edges removed, which may be
// 0. The corner vertices left with degree 2 are then inactivated where possible, whatever that
// number is.
int VyrQelTopAreaManagerSimplification::CleanTriangleMicroDomains(VyrQelTopDomainContour* contour)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!contour || !modifier || !specifications)
    return -1;
  // On a solid, or when the count of free or non-manifold edges is zero, the edge is chosen by
  // length and not by the angles it would leave.
  const bool closed = manager->GetSupportDimension() == 3 || manager->GetNumberOfFreeOrNonManifoldEdges(1) == 0;
  const double s = specifications->GetSimplificationSize();
  const double topologySize = specifications->GetMaxSize();
  if (contour->GetNumberOfComponents() != 3)
    return -1;

  VyrQelTopEdge* edges[3] = {};
  VyrQelTopVertex* corners[3] = {};
  double lengths[3] = {};
  int shortest = -1;
  for (int i = 0; i < 3; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    if (!use || !use->GetEdge())
      return -1;
    edges[i] = use->GetEdge();
    VyrQelTopVertex* end = nullptr;
    // Corner i is the start of use i, so edge i runs from corner i to the next one. The table of
    // meeting edges further down relies on this numbering.
    use->GetCurrentVertices(corners[i], end);
    lengths[i] = edges[i]->GetLengthOnTess();
    if (shortest < 0 || lengths[i] < lengths[shortest])
      shortest = i;
  }
  if (shortest < 0 || lengths[0] + lengths[1] + lengths[2] > 3.0 * topologySize || !corners[0] || !corners[1] ||
      !corners[2])
    return -1;
  const double* p[3];
  for (int i = 0; i < 3; ++i)
    p[i] = corners[i]->GetPointOnSupport()->GetCoordinates();
  // The smallest height tells how flat the triangle is. Sides of 10, 10 and 1 have a smallest
  // height of about 1, so the triangle is treated for s = 2 and left for s = 0.5.
  if (VyrQelMath::ComputeMinTriangleHeight(p[0], p[1], p[2]) > s)
    return -1;

  int degrees[3];
  for (int i = 0; i < 3; ++i)
    degrees[i] = corners[i]->GetDegree(0);
  // The shortest edge, then the shorter of the two others.
  const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  const int a = others[shortest][0];
  const int b = others[shortest][1];
  // For lengths 5, 1 and 4 the shortest is edge 1, the others are 0 and 2, and the order becomes
  // 1, 2, 0.
  int order[3] = {shortest, a, b};
  if (lengths[b] < lengths[a])
  {
    order[1] = b;
    order[2] = a;
  }
  // A constrained edge or one that carries a specification must stay. This is asked again before
  // each removal because an earlier one can change whether the next edge may go.
  const auto eligible = [](VyrQelTopEdge* edge) {
    VyrIQelStSpec* spec = nullptr;
    return edge && !edge->HasStatus(VyrQelTopStatus::Constraint) &&
           edge->HasASpec(spec, 1) == VyrQelSpecOfType::None &&
           VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0);
  };
  VyrTrace* print = Print();
  const auto inactivate = [&](VyrQelTopEdge* edge) {
    VyrQelTopDomain* joined = nullptr;
    if (SUCCEEDED(modifier->InactivateInternalEdge(edge, this, 0, joined, 0.0)))
      return true;
    if (print)
      print->TraPrint("CleanTriangleMicroDomains: Failed to inactivate Edge : %u\n", edge->GetTag());
    return false;
  };
  // The first eligible edge, in order, that does not fold sharply goes. An edge of no length
  // joins the triangle to its neighbour through a point only: the two other sides then lie one on
  // the other as a slit of no width in the joined domain, so such an edge is left for the micro
  // edge passes to collapse and one of the other sides goes instead.
  const double pointEdge = kPointEdgeRatio * specifications->GetScaleFactor();
  // Removes at most one edge: when a removal fails the next edge is tried, and the first success
  // ends the search.
  const auto loop = [&](const int* sequence) {
    for (int k = 0; k < 3; ++k)
    {
      VyrQelTopEdge* edge = edges[sequence[k]];
      if (!eligible(edge) || lengths[sequence[k]] <= pointEdge)
        continue;
      const double angle = edge->GetAngleBetweenFaces();
      if ((angle > 0.0 ? Degrees(angle) : angle) > kSharpFold)
        continue;
      if (inactivate(edge))
        return 1;
    }
    return 0;
  };

  int result = 0;
  // A corner of degree 2 or less also leads to the choice by length.
  bool caseB = closed || degrees[0] <= 2 || degrees[1] <= 2 || degrees[2] <= 2;
  if (!caseB)
  {
    // The edge whose removal leaves the straightest sides.
    double scores[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    // Removing an edge makes the sides before and after it neighbours at both its ends. The score
    // adds how far each new angle is from straight: 170 and 175 degrees give 10 + 5, or 15 degrees
    // (about 0.26 in radians), and the lowest score wins.
    for (int i = 0; i < 3; ++i)
    {
      if (!eligible(edges[i]))
        continue;
      VyrQelTopEdgeUse* u1 = edges[i]->GetFirstUse();
      VyrQelTopEdgeUse* u2 = u1 ? u1->GetNextRadial() : nullptr;
      VyrQelTopDomainContour* c1 = u1 ? u1->GetContour() : nullptr;
      VyrQelTopDomainContour* c2 = u2 ? u2->GetContour() : nullptr;
      if (!c1 || !c2)
        continue;
      VyrQelTopEdgeUse* p1 = c1->GetPrevComponent(u1);
      VyrQelTopEdgeUse* n1 = c1->GetNextComponent(u1);
      VyrQelTopEdgeUse* p2 = c2->GetPrevComponent(u2);
      VyrQelTopEdgeUse* n2 = c2->GetNextComponent(u2);
      if (!p1 || !n1 || !p2 || !n2 || !p1->GetEdge() || !n1->GetEdge() || !p2->GetEdge() || !n2->GetEdge())
        continue;
      VyrQelTopVertex* va = nullptr;
      VyrQelTopVertex* vb = nullptr;
      u1->GetCurrentVertices(va, vb);
      if (!va || !vb)
        continue;
      // The second contour is taken to run along the edge the other way, so its next use starts
      // where this edge starts and its previous use ends where this edge ends.
      const double alpha = va->GetAngle(p1->GetEdge(), n2->GetEdge(), -1.0, 0, 0, 0);
      const double beta = vb->GetAngle(n1->GetEdge(), p2->GetEdge(), -1.0, 0, 0, 0);
      scores[i] = std::fabs(std::numbers::pi - beta) + std::fabs(std::numbers::pi - alpha);
    }
    int best = -1;
    for (int i = 0; i < 3; ++i)
      if (scores[i] < DBL_MAX && (best < 0 || scores[i] < scores[best]))
        best = i;
    // No edge could be scored, so the choice falls back on length. When a best edge exists but no
    // removal succeeds, there is no such second attempt.
    if (best < 0)
      caseB = true;
    else
    {
      const int previous = (best + 2) % 3;
      const int next = (best + 1) % 3;
      // The best edge comes first, then the others by score, ties going to the next one. With edge
      // 2 best, next is 0 and previous is 1. An edge without a score holds the largest value and
      // so does not come before a scored one.
      const int sequence[3] = {best, scores[next] <= scores[previous] ? next : previous,
                               scores[next] <= scores[previous] ? previous : next};
      if (print)
        print->TraPrint("CleanTriangleMicroDomains: Traitement du DomainContour : %u\n", contour->GetTag());
      result = loop(sequence);
    }
  }
  if (caseB)
  {
    if (print)
      print->TraPrint("CleanTriangleMicroDomains: Traitement du DomainContour : %u\n", contour->GetTag());
    result = 0;
    // With two or three corners of degree 2, every edge that may go is tried, not just the first
    // that succeeds. With none, a single edge goes; with exactly one, the two edges that meet at
    // that corner are tried.
    const int flat = (degrees[0] == 2) + (degrees[1] == 2) + (degrees[2] == 2);
    if (flat >= 2)
    {
      for (int k = 0; k < 3; ++k)
        if (eligible(edges[order[k]]) && inactivate(edges[order[k]]))
          ++result;
    }
    else if (flat == 0)
      result = loop(order);
    else
    {
      // Row k names the edges that end and start at corner k: corner 0 has edges 0 and 2, corner 1
      // has 0 and 1, corner 2 has 1 and 2.
      const int meeting[3][2] = {{0, 2}, {0, 1}, {1, 2}};
      const int k = degrees[0] == 2 ? 0 : degrees[1] == 2 ? 1 : 2;
      for (int edge : meeting[k])
        if (eligible(edges[edge]) && inactivate(edges[edge]))
          ++result;
    }
  }

  // The degree is read afresh, since the values stored earlier date from before the removals. A
  // failure here is only traced and leaves the result as it is.
  for (VyrQelTopVertex* corner : corners)
    if (corner->IsActive() && corner->GetDegree(0) == 2 &&
        VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(corner, 1, 1))
    {
      VyrQelTopEdgeWire* wire = nullptr;
      if (FAILED(modifier->InactivateVertex(corner, wire, 1, nullptr)) && print)
        print->TraPrint("CleanTriangleMicroDomains: Failed to inactivate Vertex: %u\n", corner->GetTag());
    }
  return result;
}
