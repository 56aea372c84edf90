/*
 * Decides whether a hole contour can take a washer, finds the contour that a washer along given
 * edges follows, and gets hole properties computed for contours that lack them. The hole
 * properties stored on the contour are the shared state: a method that finds them missing asks
 * VyrQelTopOperIdentify2DHoles to compute them, then reads them back from the contour. The corner
 * search goes through the washer check first, so a contour the check refuses never reaches the
 * corner computation. The contour search also marks edges with the manager's edge key and clears
 * those marks on each way out.
 */
#include "VyrQelTopManagerAlgorithmsServices.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Whether a hole can carry a washer, which contour a washer along given edges follows, whether a
// hole lies on a flange, and the shape analysis of a contour.

namespace
{
constexpr int kRadialEdgeMask = 0x1003;  // active, external and double
constexpr double kSharpFold = 80.0;      // degrees between the faces of a sharp edge

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// True when adding the length to 1.0 changes nothing, which in double precision means below about
// 1e-16. It keeps a zero length out of the ratio of two edge lengths.
bool Negligible(double length) { return length + 1.0 == 1.0; }

bool ExtendedWasher()
{
  // The switch object is built on the first call only, but IsOn is asked on each call.
  static const VyrSwitch noExtended("VyrQelNoExtendedWasher");
  return !noExtended.IsOn();
}

// The current edges of a contour, each once.
VyrQelListOfTopologicalObject CurrentEdges(const VyrQelTopContour* contour)
{
  VyrQelListOfTopologicalObject edges;
  contour->GetCurrentEdges(3, edges);
  edges.RemoveDuplicate();
  return edges;
}

// A straight edge leaving the vertex at about a right angle from the hole's edge, at least the
// simplification size long.
bool PassesRadialTest(VyrQelTopEdge* radial, VyrQelTopVertex* vertex, VyrQelTopEdge* holeEdge, double size)
{
  const double angle = Degrees(vertex->GetAngle(holeEdge, radial, -1.0, 0, 0, 0));
  if (angle < 80.0 || angle > 100.0)
    return false;
  // The length must reach size before the second tangent is read, so that both size and length -
  // size fall within the edge.
  const double length = radial->GetLengthOnTess();
  if (length < size)
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  radial->GetCurrentVertices(start, end);
  // A closed edge has the hole's vertex at both ends and cannot lead away from it.
  if (!start || !end || start == end)
    return false;
  double atVertex[3];
  double further[3];
  // Straightness compares the tangent at the vertex with the one at distance size from it. The
  // position runs from the edge's start: with length 10 and size 2 it is 2 when the vertex is the
  // start and 8 when it is the end.
  if (FAILED(radial->GetTangent(vertex, atVertex, 0)) ||
      FAILED(radial->GetTangentOnTess(start == vertex ? size : length - size, further, -1.0, 0)))
    return false;
  const double dot = atVertex[0] * further[0] + atVertex[1] * further[1] + atVertex[2] * further[2];
  // Rounding can push the product just past 1, where acos gives NaN; the comparison would then
  // refuse a perfectly straight edge, hence the clamp. The 10 degree limit means a product of at
  // least about 0.985.
  return Degrees(std::acos(std::clamp(dot, -1.0, 1.0))) <= 10.0;
}

// The single radial edge at a vertex, null when there is none or more than one.
VyrQelTopEdge* RadialEdgeAt(VyrQelTopVertex* vertex, int& count)
{
  // The count is handed back because null alone does not tell a vertex without radial edges from
  // one with several.
  VyrQelListOfTopologicalObject radials;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, radials, kRadialEdgeMask, 0);
  count = radials.Size();
  return count == 1 ? static_cast<VyrQelTopEdge*>(radials.GetFastAt(0)) : nullptr;
}

HRESULT ComputeHoleShape(VyrQelTopFaceContour* contour)
{
  const HRESULT computed = VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(contour);
  if (FAILED(computed))
    VyrQelTraceServices::_Print->TraPrint("Compute hole shape failed for hole:%u\n", contour->GetTag());
  return computed;
}
}  // namespace

// Answers 1 or 0. Two layouts can pass: one closed edge, or two edges of equal length that share
// both ends. Missing hole properties are computed and stay on the contour, so the call can change
// it even when the answer is 0.
unsigned char VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(VyrQelTopFaceContour* contour)
{
  if (!contour)
    return 0;
  // The properties are read again after a successful analysis, because success alone is not taken
  // as proof that they exist.
  if (!contour->Get2DHoleProperties() &&
      (FAILED(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(contour)) || !contour->Get2DHoleProperties()))
    return 0;
  if (contour->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned) || contour->IsAnEdgeAR())
    return 0;
  const VyrQelTopFace* face = contour->GetFace();
  const VyrQelTopManager* manager = face ? face->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return 0;
  // The same size is later the minimum length of a radial edge and the distance over which its
  // straightness is judged, so it must be positive.
  const double size = specifications->GetSimplificationSize();
  if (size <= 0.0 || !face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) ||
      face->HasStatus(VyrQelTopFaceStatus::Collapsed) || face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
    return 0;
  const VyrQelListOfTopologicalObject edges = CurrentEdges(contour);
  if (edges.Size() == 1)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || start != end)
      return 0;
    const short degree = start->GetDegree(0);
    // With the extended washer switched off, the degree of the vertex alone decides and no radial
    // edge is examined.
    if (!ExtendedWasher())
      return degree < 3 ? 1 : 0;
    if (degree >= 4)
      return 0;
    int count = 0;
    VyrQelTopEdge* radial = RadialEdgeAt(start, count);
    // No radial edge is fine for a hole of one edge. With several, radial is null and the return
    // below answers 0.
    if (count == 0)
      return 1;
    return radial && PassesRadialTest(radial, start, edge, size) ? 1 : 0;
  }
  if (edges.Size() != 2 || !ExtendedWasher())
    return 0;
  auto* first = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
  auto* second = static_cast<VyrQelTopEdge*>(edges.GetFastAt(1));
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  VyrQelTopVertex* a2 = nullptr;
  VyrQelTopVertex* b2 = nullptr;
  first->GetCurrentVertices(a1, b1);
  second->GetCurrentVertices(a2, b2);
  // Both ends of the first edge must be ends of the second, in either order, since the two edges
  // may run in opposite directions.
  if (!a1 || !b1 || !a2 || !b2 || (a1 != a2 && a1 != b2) || (b1 != a2 && b1 != b2))
    return 0;
  const double length1 = first->GetLengthOnTess();
  const double length2 = second->GetLengthOnTess();
  if (Negligible(length1) || Negligible(length2))
    return 0;
  // The lengths may differ by about one part in a thousand: 10 against 10.005 gives 0.9995 and
  // passes, 10 against 10.02 gives 0.998 and fails.
  const double ratio = length1 / length2;
  if (ratio < 0.999 || ratio > 1.001)
    return 0;
  for (VyrQelTopVertex* vertex : {a1, b1})
  {
    int count = 0;
    VyrQelTopEdge* radial = RadialEdgeAt(vertex, count);
    // Unlike the one-edge case, a vertex without a radial edge is refused here: both ends need
    // exactly one, and it must pass the test.
    if (!radial || !PassesRadialTest(radial, vertex, first, size))
      return 0;
  }
  return 1;
}

// Edges lying on a hole give that hole's contour, provided it has or gets its properties.
// Otherwise double edges are needed, and the answer is the active domain contour made of exactly
// the listed edges. Null means no usable contour.
VyrQelTopContour* VyrQelTopManagerAlgorithmsServices::IsAValidContourForWasher(const VyrQelListOfTopologicalObject& edges)
{
  if (edges.Size() == 0 || !edges.GetFastAt(0) ||
      edges.GetFastAt(0)->GetDimension() != VyrQelTopologicalDimension::Edge)
    return nullptr;
  auto* firstEdge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
  VyrQelTopManager* manager = firstEdge->GetTopManager();
  if (!manager)
    return nullptr;

  // Locals are destroyed in reverse order, so unmark clears the marks while this reservation and
  // the marked vector still exist. Keep the three declarations in this order.
  const VyrQelTopKeyReservation key(manager, VyrQelTopologicalDimension::Edge);
  std::vector<VyrQelTopEdge*> marked;
  struct Unmark
  {
    std::vector<VyrQelTopEdge*>& edges;
    ~Unmark()
    {
      for (VyrQelTopEdge* edge : edges)
        edge->SetNotCurrentKey();
    }
  } unmark{marked};

  int doubles = 0;
  VyrQelTopFaceContour* hole = nullptr;
  for (VyrQelTopologicalObject* object : edges)
  {
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge)
      return nullptr;
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    // Listed edges that are inactive or not external stay unmarked, so no domain contour
    // containing them can match below.
    if (edge->IsActive() && edge->IsExternal())
    {
      edge->SetCurrentKey();
      marked.push_back(edge);
    }
    if (edge->IsDouble())
      ++doubles;
    else if (VyrQelTopFaceContour* contour = edge->IsInHoleContour(1))
    {
      // Edges taken from two different holes do not describe one washer.
      if (hole && hole != contour)
        return nullptr;
      hole = contour;
    }
  }
  if (hole)
  {
    if (!hole->Get2DHoleProperties() && FAILED(ComputeHoleShape(hole)))
      return nullptr;
    return hole->Get2DHoleProperties() ? hole : nullptr;
  }
  if (doubles == 0 || (edges.Size() == 1 && !firstEdge->IsLoop()))
    return nullptr;

  struct Candidate
  {
    VyrQelTopContour* contour;
    double offsetLength;
  };
  std::vector<Candidate> candidates;
  // A contour made of all the listed edges must use the first one, so walking the uses of that
  // edge finds every possible match.
  for (VyrQelTopEdgeUse* use = firstEdge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    if (!contour || !contour->IsActive())
      continue;
    const VyrQelListOfTopologicalObject current = CurrentEdges(contour);
    // The contour's edges are free of duplicates. Equal counts plus a mark on each edge therefore
    // mean the same set, and a list naming an edge twice cannot match.
    if (current.Size() != edges.Size())
      continue;
    bool allMarked = true;
    for (VyrQelTopologicalObject* edge : current)
      allMarked = allMarked && edge && edge->HasCurrentKey();
    if (!allMarked)
      continue;
    VyrQelTessCurve* polyline = contour->GetTessSupport();
    const int points = polyline ? polyline->GetNumberOfPoints() : 0;
    if (polyline)
      polyline->Release();
    // The test comes before the append: two matching contours are accepted, a third makes the
    // choice ambiguous and ends the search.
    if (points < 1 || candidates.size() == 2)
      return nullptr;
    candidates.push_back({contour, contour->GetOffsetLength(-1.0, points)});
  }
  if (candidates.empty())
    return nullptr;
  const Candidate* taken = &candidates.front();
  if (candidates.size() == 2)
  {
    for (const Candidate& candidate : candidates)
    {
      VyrQelTessCurve* polyline = candidate.contour->GetTessSupport();
      const int points = polyline ? polyline->GetNumberOfPoints() : 0;
      if (polyline)
        polyline->Release();
      if (points < 1)
        return nullptr;
    }
    // Of two contours the one with the longer offset wins, for example 12 over 9. On a tie the
    // first one found stays.
    if (candidates[1].offsetLength > candidates[0].offsetLength)
      taken = &candidates[1];
  }
  double listedLength = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    listedLength += edge->GetLengthOnTess();
  // The offset line must be at least as long as the edges it follows: for edges totalling 20, an
  // offset of 23 is accepted and one of 18 is refused.
  if (taken->offsetLength < 0.0 || taken->offsetLength < listedLength)
    return nullptr;
  return taken->contour;
}

// Answers 1 at the first edge whose faces do not meet sharply. A contour whose edges are all
// sharp, or that has no edges, gives 0.
unsigned char VyrQelTopManagerAlgorithmsServices::CheckFlangeHole(VyrQelTopFaceContour* contour)
{
  if (!contour)
    return 0;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    // Written as a negation so that exactly 80 degrees, or an angle that is not a number, also
    // counts as not sharp.
    if (!(Degrees(edge->GetAngleBetweenFaces()) > kSharpFold))
      return 1;
  }
  return 0;
}

VyrQelTop2DHoleProperties* VyrQelTopManagerAlgorithmsServices::GetExternalContourProperty(VyrQelTopFaceContour* contour)
{
  if (!contour)
    return nullptr;
  if (VyrQelTop2DHoleProperties* properties = contour->Get2DHoleProperties())
    return properties;
  // The first edge with a degree below 3 decides. If it is not free the contour gets no
  // properties; if it is free with a single use only the sides are computed; other contours,
  // including those without such an edge, go through the full shape analysis.
  const VyrQelTopEdge* deciding = nullptr;
  for (int i = 0; i < contour->GetNumberOfComponents() && !deciding; ++i)
  {
    const VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    if (edge && edge->GetDegree(0) < 3)
      deciding = edge;
  }
  if (deciding && !deciding->IsFree())
    return nullptr;
  if (deciding && deciding->GetNumberOfEdgeUse() == 1)
  {
    if (FAILED(VyrQelTopOperIdentify2DHoles::ComputeHoleSides(contour)))
      VyrQelTraceServices::_Print->TraPrint("Analyze failed for external contour: %u\n", contour->GetTag());
  }
  else
    ComputeHoleShape(contour);
  // A failed computation is only traced, so callers must be ready for null.
  return contour->Get2DHoleProperties();
}

HRESULT VyrQelTopManagerAlgorithmsServices::OptimizeSquareHole(VyrQelTopFaceContour* contour, int& nbCorners,
                                                               VyrRawColldouble& abscissas)
{
  // The outputs are reset before any test, so each early return leaves zero corners and an empty
  // list.
  nbCorners = 0;
  abscissas.RemoveAll();
  if (!contour)
    return E_INVALIDARG;
  if (!contour->Get2DHoleProperties())
  {
    const HRESULT computed = ComputeHoleShape(contour);
    if (FAILED(computed))
      return computed;
  }
  VyrQelTop2DHoleProperties* properties = contour->Get2DHoleProperties();
  if (!properties)
    return VYR_FAIL("the contour has no hole properties");
  // A hole that cannot take a washer is not an error: the caller gets S_OK with zero corners and
  // must look at nbCorners, not only at the result.
  if (!Check2DHoleWasherConditions(contour))
    return S_OK;
  if (properties->HasStatus(VyrQelTop2DHoleProperties::HoleStatusNotConvex) ||
      properties->GetShape() != VyrQelTop2DHoleProperties::HoleShapeRectangular)
    return VYR_FAIL("the hole is not a convex rectangle");
  // Corners of a failed computation are no corners.
  if (FAILED(properties->ComputeRectangleCorners(nbCorners, abscissas)))
  {
    nbCorners = 0;
    abscissas.RemoveAll();
  }
  return S_OK;
}
