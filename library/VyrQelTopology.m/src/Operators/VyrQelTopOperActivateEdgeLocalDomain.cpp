// The side of a domain contour on which a point lies, told by walking a path on the support from
// the contour to the point: the domain found next to the contour where the path leaves it, and
// whether the path crosses the domain's boundary on its way.
#include "VyrQelTopOperActivateEdge.h"

#include "VyrMallocPtr.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Lengths below this fraction of the scale factor count as zero, for the edge and for what remains
// of the path.
constexpr double kEpsilonOfScale = 1e-5;
constexpr double kToleranceOfSize = 0.01;
constexpr double kShortPathRatio = 0.01;   // of the tolerance
constexpr double kTangentStepRatio = 10.0;  // of the tolerance
constexpr double kReferenceStepRatio = 0.1;  // of the tolerance, on each side of a vertex
// About 18 degrees: a path closer than that to the edge's direction runs along the edge and shows
// no side.
constexpr double kTangentCosine = 0.95;
// About 102 degrees from the material direction; a small lean outwards is still accepted.
constexpr double kOutwardsCosine = -0.2;
// Places the near point a tenth beyond the sag, so that it clears the gap between the curve and
// the tessellated support.
constexpr double kSagMargin = 1.1;
constexpr double kCrossingDistance = 0.0005;
// A walk never takes more steps than this many times the uses of the faces it meets.
constexpr int kWalkBoundFactor = 4;

bool Printing() { return VyrQelTopPrint::Get() != nullptr; }

// The arguments are evaluated even when printing is off, so they must be valid on every path that
// reaches a trace.
template <class... Args>
void PrintIf(const char* format, Args... args)
{
  if (Printing())
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

// The faces around the point of an edge at abscissa: those of the vertex when there is one, else
// the active faces that the edge's uses bound there; each once.
void FacesAround(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex, std::vector<VyrQelTopFace*>& faces)
{
  faces.clear();
  // Drops null faces and repeats. The lists are short enough for a linear search.
  auto add = [&faces](VyrQelTopFace* face) {
    if (face && std::find(faces.begin(), faces.end(), face) == faces.end())
      faces.push_back(face);
  };
  // At a vertex the connected faces are taken as they come, without the activity test that the
  // edge branch applies.
  if (vertex)
  {
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Face, connected, 0, 0);
    for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(connected))
      add(object);
    return;
  }
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    VyrQelTopFace* face = use->GetFace(abscissa, local, localAbscissa);
    if (face && face->IsActive())
      add(face);
  }
}

bool Contains(const std::vector<VyrQelTopFace*>& faces, const VyrQelTopFace* face)
{
  return std::find(faces.begin(), faces.end(), face) != faces.end();
}

// One of the two walks of GetLocalDomain over the ordered uses around the point: the first active
// contour met.
HRESULT WalkToContour(VyrQelTopFace* face, VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
                      VyrQelArrayOfPtr uses, VyrQelArrayOfPtr currentUses, bool closed, int index, int step,
                      VyrQelTopDomainContour*& found)
{
  // Stays null on every failure, so the caller cannot mistake an earlier result for a new one.
  found = nullptr;
  VyrQelTopManager* manager = face->GetTopManager();
  // Keeps a walk that meets no active contour from circling for ever. Six uses and ten faces allow
  // 240 steps, and a crossing into another face counts as one too. The bound is fixed at entry,
  // from the first face's uses.
  const int bound = kWalkBoundFactor * std::max(1, currentUses.Size()) *
                    std::max(1, manager ? manager->GetNumberOfFace() : 1);
  for (int steps = 0; steps < bound; ++steps)
  {
    const int count = currentUses.Size();
    // index counts from 0 while the arrays are read from 1, hence the index + 1 further down and
    // uses[1] for the first use.
    if (index < 0 || index >= count)
    {
      const bool pastEnd = index >= count;
      // All uses round the point are in this one list, so the walk wraps and keeps its parity.
      // With six uses, going up from 5 leads to 1, and going down from 0 leads to 4.
      if (closed)
        index = pastEnd ? 1 : count - 2;
      else
      {
        // Across the end use's edge into the neighbouring face.
        if (uses.Size() == 0)
          return VYR_FAIL("the face at the vertex has no border uses");
        auto* end = static_cast<VyrQelTopEdgeUse*>(pastEnd ? uses[uses.Size()] : uses[1]);
        VyrQelTopEdge* crossed = end ? end->GetEdge() : nullptr;
        if (!crossed)
          return VYR_FAIL("a border use at the vertex has no edge");
        // The neighbouring face is looked up at the middle of the crossed edge, away from its
        // ends, where several faces may meet.
        const double half = 0.5 * crossed->GetLengthOnTess();
        VyrQelTopFace* next = nullptr;
        VyrQelTopEdgeUse* neighbour = nullptr;
        VyrQelTopEdgeUseIterator around(crossed, 0, nullptr);
        while (VyrQelTopEdgeUse* use = around.Next())
        {
          if (use == end)
            continue;
          VyrQelTopEdgeUse* local = nullptr;
          double localAbscissa = 0.0;
          VyrQelTopFace* candidate = use->GetFace(half, local, localAbscissa);
          if (candidate && candidate->IsActive() && candidate != face)
          {
            next = candidate;
            neighbour = use;
            break;
          }
        }
        if (!next)
          return VYR_FAIL("no other face lies across the border edge");
        double* abscissas = nullptr;
        unsigned char nextClosed = 0;
        // Reloads uses and currentUses for the neighbouring face. Both are value parameters, so
        // the walk goes on in its own lists.
        const HRESULT ordered = next->GetOrderedListOfEdgeUse(edge, abscissa, vertex, uses, currentUses, abscissas,
                                                             nextClosed, nullptr, nullptr, 0.0, nullptr);
        // Takes over the array before any test, so that the failure returns below release it too.
        const VyrMallocPtr<double[]> owned(abscissas);
        if (!abscissas)
          return VYR_FAIL("the face across the border gives no uses at the vertex");
        if (FAILED(ordered))
          return ordered;
        // Uses of opposite sign on the shared edge mean both faces are ordered alike, and the walk
        // keeps its direction: past the end it resumes at 1 going up, before the start at size - 2
        // going down. Equal signs mean opposite orders, and the direction turns.
        const bool same = (end->IsPositive() != 0) == (neighbour->IsPositive() != 0);
        if ((same && !pastEnd) || (!same && pastEnd))
        {
          index = 1;
          step = 2;
        }
        else
        {
          index = currentUses.Size() - 2;
          step = -2;
        }
      }
      // The new index is tested against the new list before it is used.
      continue;
    }
    auto* use = static_cast<VyrQelTopEdgeUse*>(currentUses[index + 1]);
    VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
    if (!contour)
      return VYR_FAIL("a use at the vertex lies on no contour");
    // An inactive contour does not bound the domain here and is stepped over.
    if (contour->IsActive())
    {
      found = contour;
      return S_OK;
    }
    index += step;
  }
  return VYR_FAIL("the walk round the vertex found no contour");
}
}  // namespace

// Sets inside to 1 when the point lies on the side of the use's domain, to -1 when it lies on
// another's. It stays 0 with S_FALSE when no verdict is possible, and also with S_OK when the path
// crosses a boundary, so callers must test the value and not just the return code.
HRESULT VyrQelTopOperActivateEdge::IsPointInside(const VyrQelTopEdgeUse* use, double abscissa,
                                                 const VyrQel2DPointOnSupport* point, const VyrQelTopEdgeUse* pointUse,
                                                 double pointAbscissa, int& inside)
{
  inside = 0;
  if (!use || !point || !pointUse)
    return E_INVALIDARG;
  VyrQelTopDomainContour* contour = use->GetContour();
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopEdge* edge = use->GetEdge();
  // Each pointer above is null if the one before it is, so a non-null support also vouches for the
  // contour, domain and manager used below.
  if (!support || !specifications || !edge || !edge->IsExternal() || !edge->GetCurveOnSupport())
    return VYR_FAIL("the use's edge is not external with a curve, or the manager lacks its support");
  const double length = edge->GetLengthOnTess();
  if (abscissa > length || contour->GetNumberOfComponents() < 1)
    return VYR_FAIL("the abscissa lies past the edge, or the contour is empty");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the use's edge has lost a current vertex");

  const double epsilon = kEpsilonOfScale * specifications->GetScaleFactor();
  const double tolerance = kToleranceOfSize * specifications->GetMaxSize();
  const double sag = std::sqrt(support->GetSag2());
  // Also protects the division by length just below.
  if (length < epsilon)
    return S_FALSE;
  VyrQelTopVertex* vertex = nullptr;
  // A vertex set here means the abscissa is treated as lying at that vertex, and the tests below
  // then look at all that surrounds it instead of the one edge.
  VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, abscissa / length, tolerance, vertex);

  // The path from the contour to the point.
  auto* ownUse = const_cast<VyrQelTopEdgeUse*>(use);
  VyrQel2DPointOnSupport from(*start->GetPointOnSupport());
  double onEdge[3];
  int segment = 0;
  edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, onEdge);
  from.SetCoordinates(onEdge);
  if (FAILED(edge->GetPointOnSupportFromUse(&from, ownUse, abscissa)))
    return VYR_FAIL("the point on the edge cannot be placed on the support");
  const double* q = from.GetCoordinates();
  const double* p = point->GetCoordinates();
  // The path runs from the contour to the point, so abscissa 0 on it is the contour side. The
  // crossing test at the end relies on this.
  VyrQelTessCurve* path = from.ComputePath(point, nullptr);
  if (!path)
  {
    const double straight = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                      (p[2] - q[2]) * (p[2] - q[2]));
    PrintIf("VyrQelTopOperActivateEdge::IsPointInside : ComputePath KO dist = %f ds Domain %u: ptDeb ( %f, %f ,%f) "
            "ptFin ( %f, %f ,%f) \n",
            straight, TagOf(domain), q[0], q[1], q[2], p[0], p[1], p[2]);
    return S_FALSE;
  }
  // The curve is reference counted and is given back with Release, not delete, on every return
  // below.
  const std::unique_ptr<VyrQelTessCurve, void (*)(VyrQelTessCurve*)> owned(path,
                                                                            [](VyrQelTessCurve* c) { c->Release(); });
  const double pathLength = path->GetLength(-1);
  // With a tolerance of 0.1 a path under 0.001 is too short to have a direction.
  if (pathLength < kShortPathRatio * tolerance)
  {
    PrintIf("VyrQelTopOperActivateEdge::IsPointInside : ComputePath longueur = %f dans Domain %u \n", pathLength,
            TagOf(domain));
    return S_FALSE;
  }

  // The path must leave the contour across it, and into the material at a free border.
  double leaving[3] = {0.0, 0.0, 0.0};
  // The direction is taken over ten tolerances.
  path->GetTangent(0.0, leaving, kTangentStepRatio * tolerance, 0);
  struct Reference
  {
    VyrQelTopEdgeUse* use;
    double abscissa;
  };
  // Places on the contour with which the path's direction is compared. At a vertex the tangent may
  // jump, so a place just before and one just after stand in for it; a step that fails is left
  // out.
  std::vector<Reference> references;
  if (!vertex)
    references.push_back({ownUse, abscissa});
  else
    for (double step : {-kReferenceStepRatio * tolerance, kReferenceStepRatio * tolerance})
    {
      VyrQelTopEdgeUse* stepped = nullptr;
      double steppedAbscissa = 0.0;
      if (SUCCEEDED(contour->ComputeStep(use, abscissa, step, stepped, steppedAbscissa)) && stepped)
        references.push_back({stepped, steppedAbscissa});
    }
  // Only an edge with a single use has a side without material, so the outwards test is limited to
  // it.
  const bool freeBorder = edge->GetDegree(0) == 1;
  for (const Reference& reference : references)
  {
    VyrQelTopEdge* referenceEdge = reference.use->GetEdge();
    double tangent[3] = {0.0, 0.0, 0.0};
    // The absolute value catches a path that follows the edge either way.
    if (referenceEdge &&
        SUCCEEDED(referenceEdge->GetTangentOnTess(reference.abscissa, tangent,
                                                  kReferenceStepRatio * tolerance, 0)) &&
        std::fabs(VyrMathVector(leaving).Dot(tangent)) > kTangentCosine)
    {
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Path tangent au d\xe9part pour l'edge %u dans Domain %u, "
              "ps = %f \n",
              TagOf(referenceEdge), TagOf(domain), reference.abscissa);
      return S_FALSE;
    }
    double material[3] = {0.0, 0.0, 0.0};
    if (freeBorder &&
        SUCCEEDED(reference.use->GetMatDirOnTess(reference.abscissa, kReferenceStepRatio * tolerance,
                                                 material, nullptr)) &&
        VyrMathVector(leaving).Dot(material) < kOutwardsCosine)
    {
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Path part d'un bord libre %u \xe0 l'ext\xe9rieur du Domain "
              "%u : (ps = %f )\n",
              TagOf(edge), TagOf(domain), reference.abscissa);
      return S_FALSE;
    }
  }

  // A point just off the contour along the path, and the face it lies on.
  const double along = std::min(std::max(tolerance, kSagMargin * sag), pathLength);
  VyrQel2DPointOnSupport near(support, nullptr);
  path->LocatePoint(&near, along, nullptr);
  // The near point has reached the end of the path, so it is the tested point itself, and it is
  // placed on the face that the point's own use gives.
  if (pathLength - along < epsilon)
  {
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    VyrQelTopFace* face = pointUse->GetFace(pointAbscissa, local, localAbscissa);
    if (face && face->GetTessFace())
      near.LocateOnSupport(face->GetTessFace(), 0, 0, nullptr);
  }
  const double* n = near.GetCoordinates();
  // The direction is not used afterwards; it is normalised only to find out whether the near point
  // has really left the contour.
  double direction[3] = {n[0] - q[0], n[1] - q[1], n[2] - q[2]};
  if (FAILED(VyrQelMath::Normalize(direction)) || !near.GetTessTriangle())
    return S_FALSE;
  auto* face = static_cast<VyrQelTopFace*>(near.GetOwner());
  if (!face)
    return S_FALSE;

  // The local verdict: the domain next to the contour on the path's side.
  auto askLocalDomain = [&]() -> HRESULT {
    std::vector<VyrQelTopFace*> faces;
    FacesAround(edge, abscissa, vertex, faces);
    if (faces.empty())
      return VYR_FAIL("no face lies around the edge at the abscissa");
    // The local ordering round the edge can only place a point on one of the faces that touch it
    // there.
    if (!Contains(faces, face))
    {
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Point non visible pour edge = %u ,absc = %f, vertex = %u \n",
              TagOf(edge), abscissa, TagOf(vertex));
      return S_FALSE;
    }
    VyrQelTopDomain* local = nullptr;
    // A failure here only means that the side cannot be told, so it becomes S_FALSE and not an
    // error.
    if (FAILED(GetLocalDomain(edge, abscissa, vertex, &near, pointUse, pointAbscissa, local)))
    {
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Echec GetLocalDomain pour edge = %u ,absc = %f, vertex = "
              "%u \n",
              TagOf(edge), abscissa, TagOf(vertex));
      return S_FALSE;
    }
    if (local && !local->IsActive())
    {
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Domain non actif trouv\xe9 edge = %u ,absc = %f, vertex = "
              "%u \n",
              TagOf(edge), abscissa, TagOf(vertex));
      return S_FALSE;
    }
    // GetLocalDomain gives a domain whenever it succeeds, so -1 means that another domain lies
    // there.
    inside = local == domain ? 1 : -1;
    return S_OK;
  };
  HRESULT local = S_OK;
  if (!vertex)
  {
    // An edge with the same domain on both sides, or an inactive one, needs no local search:
    // whichever way the path leaves, it starts in this domain.
    if (edge->IsActive() && edge->IsMonoDomain() == 0)
      local = askLocalDomain();
    else
      inside = 1;
  }
  else if (vertex->IsExternal())
  {
    // The same shortcut at a vertex: if each use of each edge there belongs to this domain, every
    // direction leads into it. An inactive vertex or one of degree 1 is accepted without the scan,
    // and a use without contour counts as foreign.
    bool allInDomain = true;
    if (vertex->IsActive() && vertex->GetDegree(0) != 1)
    {
      VyrQelListOfTopologicalObject edges;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
      {
        VyrQelTopEdgeUseIterator uses(object, 0, nullptr);
        while (VyrQelTopEdgeUse* around = uses.Next())
          if (!around->GetContour() || around->GetContour()->GetDomain() != domain)
            allInDomain = false;
      }
    }
    if (allInDomain)
      inside = 1;
    else
      local = askLocalDomain();
  }
  else
    local = askLocalDomain();
  // Without a local verdict there is nothing for a crossing to cancel, so the costly search is
  // left out.
  if (local != S_OK)
    return local;

  // A path that crosses the domain's boundary on its way turns the local verdict into no verdict.
  VyrMathBox pathBox;
  path->Get3DBoundingBox(pathBox);
  VyrQelListOfTopologicalObject edges;
  domain->GetEdges(edges, 1, 2);
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTessCurve* curve = other->GetCurveOnSupport();
    VyrMathBox box;
    // Crossing an edge that has this domain on both sides does not leave the domain.
    if (other->IsMonoDomain() != 0 || !curve)
      continue;
    curve->Get3DBoundingBox(box);
    // A cheap box test spares the curve intersection for edges far from the path.
    if (!box.IsIntersecting(pathBox, tolerance))
      continue;
    const double otherLength = curve->GetLength(-1);
    VyrQelTessCurveInt crossings;
    // If the crossings with one edge cannot be computed, the path cannot be vouched for, and the
    // local verdict is withdrawn.
    if (FAILED(crossings.Initialize(path, curve, other, TessCurvePointIntersection)) ||
        FAILED(path->ComputeIntersections(curve, 0.0, pathLength, 0.0, otherLength, tolerance, &crossings, 0)))
    {
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Echec ComputeIntersections pour l'edge %u dans Domain %u \n",
              TagOf(other), TagOf(domain));
      inside = 0;
      return S_FALSE;
    }
    if (FAILED(crossings.Compute(tolerance)))
    {
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Echec au compute de l'intersection pour l'edge %u dans "
              "Domain %u \n",
              TagOf(other), TagOf(domain));
      inside = 0;
      return S_FALSE;
    }
    VyrQelTopVertex* otherStart = nullptr;
    VyrQelTopVertex* otherEnd = nullptr;
    other->GetCurrentVertices(otherStart, otherEnd);
    // The path starts on this edge or at this vertex, so the start itself shows up as a crossing.
    const bool nearStart = other == edge || (vertex && (otherStart == vertex || otherEnd == vertex));
    for (int i = 1; i <= crossings.GetNbInt(); ++i)
    {
      double onPath[3] = {0.0, 0.0, 0.0};
      double onEdge[3] = {0.0, 0.0, 0.0};
      double distance = 0.0;
      int kind1 = 0;
      int kind2 = 0;
      if (FAILED(crossings.GetInt(i, onPath, onEdge, distance, kind1, kind2)))
        continue;
      // The third value is the abscissa along the curve, here that of the path; onEdge[2] is the
      // one along the edge.
      const double pathAbscissa = onPath[2];
      // With a tolerance of 0.1, a crossing at 0.03 on the starting edge is the start itself and
      // is ignored; the same crossing on an unrelated edge counts.
      if (nearStart && pathAbscissa < tolerance)
      {
        if (pathAbscissa > epsilon)
          PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Intersection proche absc = %f de la premi\xe8re "
                  "extr\xe9mit\xe9 du path pour l'edge %u ds Domain %u \n",
                  pathAbscissa, TagOf(other), TagOf(domain));
        continue;
      }
      // The first true crossing settles it, and the remaining edges are not examined. OutsideOf
      // then keeps its own answer, since 0 contradicts nothing.
      if (distance <= kCrossingDistance)
      {
        PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Inversion du positionnement pour edge = %u ,absc = %f, "
                "vertex = %u intersection avec edge = %u, abscPath = %f ( length path = %f), abscEdge = %f ( length "
                "edge = %f), dist = %f, ptDeb ( %f, %f ,%f) ptFin ( %f, %f ,%f)\n",
                TagOf(edge), abscissa, TagOf(vertex), TagOf(other), pathAbscissa, pathLength, onEdge[2], otherLength,
                distance, q[0], q[1], q[2], p[0], p[1], p[2]);
        inside = 0;
        return S_OK;
      }
      // The curves pass near each other without meeting; this is traced and the search goes on.
      PrintIf("VyrQelTopOperActivateEdge::IsPointInside : Intersection trop distante pour edge = %u ,absc = %f, "
              "vertex = %u intersection avec edge = %u, abscPath = %f ( length path = %f), abscEdge = %f ( length "
              "edge = %f), dist = %f, ptDeb ( %f, %f ,%f) ptFin ( %f, %f ,%f)\n",
              TagOf(edge), abscissa, TagOf(vertex), TagOf(other), pathAbscissa, pathLength, onEdge[2], otherLength,
              distance, q[0], q[1], q[2], p[0], p[1], p[2]);
    }
  }
  return S_OK;
}

// Finds the domain in which the point lies next to the edge, by placing it among the ordered uses
// of its face and walking both ways to the nearest active contour. The domain stays null on
// failure.
HRESULT VyrQelTopOperActivateEdge::GetLocalDomain(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex,
                                                  const VyrQel2DPointOnSupport* point,
                                                  const VyrQelTopEdgeUse* pointUse, double pointAbscissa,
                                                  VyrQelTopDomain*& domain)
{
  domain = nullptr;
  if (!edge || !edge->IsActive())
    return E_INVALIDARG;
  // A missing point, or one not placed on a triangle, gives no face and fails below.
  auto* face = point && point->GetTessTriangle() ? static_cast<VyrQelTopFace*>(point->GetOwner()) : nullptr;
  if (!face)
    return VYR_FAIL("the point lies on no face");
  std::vector<VyrQelTopFace*> faces;
  FacesAround(edge, abscissa, vertex, faces);
  if (faces.empty())
    return VYR_FAIL("no face lies around the edge at the abscissa");
  if (!Contains(faces, face))
  {
    PrintIf("VyrQelTopOperActivateEdge::GetLocalDomain : Point non visible pour edge = %u ,absc = %f, vertex = %u \n",
            TagOf(edge), abscissa, TagOf(vertex));
    return VYR_FAIL("the point is not visible from the edge");
  }

  VyrQelArrayOfPtr uses;
  VyrQelArrayOfPtr currentUses;
  double* abscissas = nullptr;
  unsigned char closed = 0;
  // A position still negative after the call means the point was not placed among the uses.
  int position = -1;
  const HRESULT ordered = face->GetOrderedListOfEdgeUse(edge, abscissa, vertex, uses, currentUses, abscissas, closed,
                                                       point, pointUse, pointAbscissa, &position);
  // Frees the array on all returns below; the abscissas are used only to see that the call
  // delivered.
  const VyrMallocPtr<double[]> owned(abscissas);
  if (!abscissas || position < 0)
    return VYR_FAIL("the face gives no ordered uses at the point");
  if (FAILED(ordered))
    return ordered;

  // The nearest active contour on either side of the point: they must be one.
  VyrQelTopDomainContour* before = nullptr;
  VyrQelTopDomainContour* after = nullptr;
  // The point lies between two neighbouring uses. With position 2, one walk tries 2, 0 and on
  // downwards, the other 3, 5 and on upwards.
  VYR_TRY(WalkToContour(face, edge, abscissa, vertex, uses, currentUses, closed != 0, position, -2, before));
  VYR_TRY(WalkToContour(face, edge, abscissa, vertex, uses, currentUses, closed != 0, position + 1, 2, after));
  // Two different contours leave open which one bounds the point's surroundings, so no domain is
  // given.
  if (!before || before != after)
    return VYR_FAIL("the point lies between two different contours");
  domain = before->GetDomain();
  // Success therefore comes with a domain, which IsPointInside relies on when it compares.
  return domain ? S_OK : E_FAIL;
}
