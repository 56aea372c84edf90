// The targets of the close-domain operator's closing: the departure and arrival angles, the
// visibility of a facing edge, the cut near a vertex, the inactive vertices and edges that may
// stand in for a new cut, and the choice of the point the closing edge reaches.
#include "VyrQelTopAreaOperCloseDomain.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopCloseDomainServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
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

// This value goes to GetTangent as its third argument, together with the path's full length, so
// the arrival direction scales with the model instead of resting on a fixed length.
constexpr double kPathTangentRatio = 0.002;   // of the scale factor
constexpr double kDegenerateRatio = 1e-10;    // of the scale factor
constexpr double kNearEndShare = 0.05;        // of an edge's length, from the end at the corner
constexpr double kInvisibleSector = 270.0;    // degrees
constexpr double kGeometricTolerance = 1e-6;
constexpr double kCutEndRatio = 0.001;        // of the scale factor
constexpr double kSameAbscissaRatio = 0.01;   // of the abscissa
constexpr int kMaxDerivation = 4;
constexpr double kInactiveOnPathAngle = 20.0;  // degrees
constexpr double kOnPathRatio = 0.001;         // of the scale factor
constexpr double kPathStartRatio = 0.01;       // of the path's length
// An arrival along the facing edge itself is flat, not sharp. Two unit directions that are the same
// keep a cosine a few roundings below 1, and the arc cosine turns that into some 1e-6 degrees: an
// angle whose cosine lies within 4 epsilon of 1 counts as zero.
constexpr double kFlatCosine = 4.0 * std::numeric_limits<double>::epsilon();

// The parameter 5 % of the edge's length from its end at corner (95 % from the other), -1 when
// corner is neither end.
double NearCorner(const VyrQelTopEdge* edge, const VyrQelTopVertex* corner)
{
  // A length of 10 gives 0.5 when corner is the start and 9.5 when it is the end. The start is
  // tested first, so a closed edge whose two ends are both corner answers with the parameter near
  // its start. Staying a little way inside the edge matters to CheckVisibility, which needs points
  // distinct from the corner to have directions to measure.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const double length = edge->GetLengthOnTess();
  if (start == corner)
    return kNearEndShare * length;
  if (end == corner)
    return (1.0 - kNearEndShare) * length;
  return -1.0;
}

// True when the edge's ancestor at this abscissa exists and is of edge type 1. A failed query and
// a null ancestor both count as false.
bool IsTopologicalAt(const VyrQelTopEdge* edge, double abscissa)
{
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = 0.0;
  return SUCCEEDED(edge->GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 0, nullptr)) && ancestor &&
         ancestor->IsEdgeType(1);
}
}  // namespace


// Angle in degrees, 0 to 180, at b between the edge and the way back to a. The way is the straight
// chord, or the end tangent of path when one is given. Any case that can't be measured gives -1,
// so callers must tell -1 apart from a small angle.
double VyrQelTopAreaOperCloseDomain::GetSplitAngle(VyrQelTopVertex* a, VyrQelTopVertex* b, VyrQelTopEdge* edge,
                                                   VyrQelTessCurve* path) const
{
  if (!a || !b || !edge)
    return -1.0;
  double t[3];
  if (FAILED(edge->GetTangentOnTess(b, t, -1.0, 0)))
    return -1.0;
  VyrMathVector tangent(t);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // The tangent must leave b along the edge. When b is the edge's end the tangent is turned round,
  // otherwise an angle of 30 would read as 150. A closed edge, with b at both ends, keeps the
  // direction of its start.
  if (end == b && start != b)
    tangent = -tangent;
  VyrMathVector way = Services::Coordinates(a) - Services::Coordinates(b);
  const double floor = kDegenerateRatio * _ScaleFactor;
  // A and B in one place leave no angle to measure, whatever way a path takes between them.
  if (way.Norm() < floor)
    return -1.0;
  if (path)
  {
    const double length = Services::CurveLength(path);
    // A path of almost no length has no usable end tangent, so the angle is unmeasurable even
    // though a and b lie apart.
    if (length < floor)
      return -1.0;
    double w[3];
    if (FAILED(path->GetTangent(length, w, kPathTangentRatio * _ScaleFactor, 0)))
      return -1.0;
    // The path is read as running from a to b, so its tangent at full length points into b.
    // Negating it gives the direction from b back along the path, comparable with the chord used
    // in the other branch.
    way = -VyrMathVector(w);
  }
  else
    way.Normalize();
  // Rounding can push the product of two unit vectors just past 1 or -1, where acos returns NaN.
  // The clamp turns those cases into exactly 0 or 180 degrees.
  return Services::Degrees(std::acos(std::clamp(tangent * way, -1.0, 1.0)));
}

// Tells whether _Vertex can see edge when a single contour edge lies between them. It looks for
// the use of edge in the domain's active contours, finds the corner shared with the neighbour that
// leads to _Vertex, and measures the sector at that corner. The answer is true unless an argument
// is missing, the neighbour is edge itself, or the sector exceeds kInvisibleSector.
bool VyrQelTopAreaOperCloseDomain::CheckVisibility(VyrQelTopDomain* domain, VyrQelTopEdge* edge)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !domain || !edge || !vertex->GetTopManager())
    return false;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    // A contour with fewer than two uses has no separate neighbour that could hide the edge.
    if (contour->GetNumberOfComponents() < 2)
      continue;
    bool met = false;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use || use->GetEdge() != edge)
        continue;
      met = true;
      VyrQelTopEdgeUse* previous = use->GetPrevInContour();
      VyrQelTopEdgeUse* next = use->GetNextInContour();
      VyrQelTopVertex* corner = nullptr;
      VyrQelTopEdge* adjacent = nullptr;
      bool previousStarts = false;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (previous)
        previous->GetCurrentVertices(start, end);
      // If the use before edge starts at _Vertex, the corner is where that use ends. Failing that,
      // the use after edge must end at _Vertex, and the corner is where it starts. Any other
      // layout puts more than one edge between them and leaves this use without a verdict.
      if (previous && start == vertex)
      {
        corner = end;
        adjacent = previous->GetEdge();
        previousStarts = true;
      }
      else
      {
        if (next)
          next->GetCurrentVertices(start, end);
        if (!next || end != vertex)
          continue;
        corner = start;
        adjacent = next->GetEdge();
      }
      if (!corner || !adjacent)
        continue;
      // The contour runs along the same edge twice in a row, so there is no sector to measure and
      // the edge counts as hidden.
      if (adjacent == edge)
        return false;
      const double onEdge = NearCorner(edge, corner);
      const double onAdjacent = NearCorner(adjacent, corner);
      // Both edges must be topological near the corner. If not, the loop goes on, since the same
      // edge may have another use in this contour.
      if (onEdge < 0.0 || onAdjacent < 0.0 || !IsTopologicalAt(edge, onEdge) || !IsTopologicalAt(adjacent, onAdjacent))
        continue;
      VyrQelListOfTopologicalObject around;
      corner->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
      around.RemoveDuplicate();
      VyrQelTopEdge* inactive = nullptr;
      int found = 0;
      for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(around))
      {
        // Only inactive edges whose first use belongs to this domain are counted, so inactive
        // edges of neighbouring domains at the same corner don't disturb the test.
        if (candidate->IsActive() || !candidate->GetFirstUse() || candidate->GetFirstUse()->GetDomain() != domain)
          continue;
        inactive = candidate;
        ++found;
      }
      // Exactly one inactive edge is required, because it splits the sector into the two angles
      // added below. With none there is no dividing ray, and with several the choice would be
      // ambiguous.
      if (found != 1)
        continue;
      const double onInactive = NearCorner(inactive, corner);
      double pP[3];
      double pA[3];
      double pI[3];
      if (onInactive < 0.0 || !Services::PointAt(edge, onEdge, pP) || !Services::PointAt(adjacent, onAdjacent, pA) ||
          !Services::PointAt(inactive, onInactive, pI))
        continue;
      // After the swap the first point lies on the contour edge that comes before the corner and
      // the second on the one that comes after it, whichever of the two is the facing edge. The
      // angles below need this fixed order because they are taken about an oriented normal.
      if (previousStarts)
        std::swap(pP, pA);
      VyrQel2DPointOnSupport located = *corner->GetPointOnSupport();
      double normal[3] = {0.0, 0.0, 0.0};
      // The point is a local copy, and it has to be located on its support before a normal is
      // evaluated there.
      if (!located.IsLocatedOnSupport())
        located.LocateOnSupport(nullptr, 0);
      located.EvalDirection(normal);
      double x[3];
      corner->GetCurrentCoor(x);
      // The sector is measured in two parts, from one contour edge to the inactive edge and from
      // there to the other. Parts of 150 and 140 degrees add up to 290, above 270, and the edge is
      // reported as not visible; 120 and 130 add up to 250 and pass.
      const double a1 = VyrQelMath::GetAngle(x, pA, pI, normal, kGeometricTolerance);
      const double a2 = VyrQelMath::GetAngle(x, pI, pP, normal, kGeometricTolerance);
      if (a1 + a2 > kInvisibleSector)
      {
        Services::Trace("VyrQelTopAreaOperCloseDomain::CheckVisibility : Vertex=%u is not visible from edge=%u, angle=%f \n",
              vertex->GetTag(), edge->GetTag(), a1 + a2);
        return false;
      }
      return true;
    }
    // The edge was found here but no use gave a verdict, so it counts as visible and the remaining
    // contours aren't searched.
    if (met)
      return true;
  }
  return true;
}

// Cuts edge at distance from its extremity end, inactivates the piece that touches end and returns
// the other piece. An inactive vertex already near the place is activated in preference to a new
// cut. Null means failure, but not that nothing changed: the later failures come after the cut.
VyrQelTopEdge* VyrQelTopAreaOperCloseDomain::CutEdgeNearVertex(int mode, VyrQelTopEdge* edge, VyrQelTopVertex* end,
                                                                double distance, VyrQelTopVertex** newVertex,
                                                                VyrQelTopEdge** inactivated)
{
  // The outputs are cleared before the first check, so an early return leaves null in them and not
  // a stale pointer.
  if (newVertex)
    *newVertex = nullptr;
  if (inactivated)
    *inactivated = nullptr;
  if (!edge || !end || distance < 0.0)
    return nullptr;
  if (!Services::Usable(edge))
  {
    edge->Dump();
    Services::Trace("CutEdgeNearVertex: EdgeToCut not external or active for Vertex=%u\n", _Vertex ? _Vertex->GetTag() : 0u);
    Services::LogError(__LINE__, "CutEdgeNearVertex: EdgeToCut not external or active");
    return nullptr;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* last = nullptr;
  edge->GetCurrentVertices(start, last);
  // A closed edge is refused because its two ends are one vertex, and distance could then be
  // counted from either side.
  if (DerivationOf(_Vertex) < 0 || !start || !last || start == last)
    return nullptr;
  const double length = edge->GetLengthOnTess();
  const double eps = kCutEndRatio * _ScaleFactor;
  if (length <= eps)
    return nullptr;
  if (length < distance)
  {
    Services::Trace("len=%f, DistToCutFromVertex=%f\n", length, distance);
    Services::LogError(__LINE__, "CutEdgeNearVertex: DistToCutFromVertex >  lenEdge");
    return nullptr;
  }
  double abscissa = 0.0;
  // The abscissa runs from the edge's start, while distance is counted from end. On a length of 10
  // with a distance of 3, the cut falls at 3 when end is the start and at 7 when it is the last
  // vertex.
  if (end == start)
    abscissa = distance;
  else if (end == last)
    abscissa = length - distance;
  else
  {
    Services::LogError(__LINE__, "Vertex not extremity of edge");
    return nullptr;
  }
  // A cut this close to an extremity would leave a piece of almost no length. This also refuses a
  // distance of zero.
  if (abscissa < eps || abscissa > length - eps)
    return nullptr;

  // An inactive vertex of the edge at the place is taken instead of a new cut.
  VyrQelTopVertex* internal = nullptr;
  double found = 0.0;
  double point[3];
  double internalAbscissa = 0.0;
  // Mode 1 takes the internal vertex nearest to end, provided it is no farther than distance. The
  // other modes take the one nearest to the cut place, within 1 % of the abscissa: at abscissa 200
  // a vertex between 198 and 202 serves.
  if (mode == 1)
  {
    internal = edge->SearchNearestInternalVertex(end, found, point, internalAbscissa);
    if (internal && found > distance)
      internal = nullptr;
  }
  else
  {
    internal = edge->SearchNearestInternalVertex(abscissa, found, point, internalAbscissa);
    if (internal && std::fabs(internalAbscissa - abscissa) > kSameAbscissaRatio * abscissa)
      internal = nullptr;
  }
  VyrQelTopVertex* made = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  if (internal)
  {
    // Activation has to split the edge into two pieces, because one will be inactivated and the
    // other returned.
    if (FAILED(ActivateVertex(internal, pieces, nullptr)) || !pieces[0] || !pieces[1])
    {
      Services::LogError(__LINE__, "CutEdgeNearVertex: fail to activate internal vertex");
      return nullptr;
    }
    made = internal;
  }
  else if (FAILED(CutEdge(edge, abscissa, made, pieces, _Impacted)) || !made)
  {
    Services::LogError(__LINE__, "CutEdgeNearVertex: fail to cut edge");
    return nullptr;
  }
  Derive(made);
  if (newVertex)
    *newVertex = made;
  // Only the piece that still touches end is inactivated.
  for (int i = 0; i < 2; ++i)
    if (pieces[i] && Services::HasEnd(pieces[i], end))
    {
      // The cut is already done and newVertex is set when this fails, so a caller that gets null
      // must still expect a changed topology.
      if (FAILED(Inactivate(pieces[i], true)))
        return nullptr;
      if (inactivated)
        *inactivated = pieces[i];
      Services::Trace(" EdgeToCut : %u is cutted, edge : %u is inactivated  \n", edge->GetTag(), pieces[i]->GetTag());
      return pieces[1 - i];
    }
  // Neither piece has end as an extremity. Nothing is inactivated, the inactivated output stays
  // null and the first available piece is returned.
  return pieces[0] ? pieces[0] : pieces[1];
}

// Activates an inactive vertex lying on edge and moves the caller's edge and abscissa onto the
// result. Both are in-out: edge becomes the first piece, and abscissa the place of the activated
// vertex on that piece, 0 at its start or its whole length at its end.
HRESULT VyrQelTopAreaOperCloseDomain::UpdateSplitConfiguration(VyrQelTopVertex* inactive, VyrQelTopEdge*& edge,
                                                                double& abscissa)
{
  if (!edge || !_Algorithms || !_Algorithms->GetModifier() || !inactive || inactive->IsActive())
    return E_FAIL;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  if (FAILED(ActivateVertex(inactive, pieces, nullptr)) || !pieces[0] || !pieces[1])
    return Services::LogError(__LINE__, "UpdateSplitConfiguration : Invalid configuration");
  // The old edge has been split, so the caller's pointer is replaced at once, even if the check of
  // the ends below then fails.
  edge = pieces[0];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (start == inactive)
    abscissa = 0.0;
  else if (end == inactive)
    abscissa = edge->GetLengthOnTess();
  else
    return Services::LogError(__LINE__, "UpdateSplitConfiguration : Invalid configuration");
  return S_OK;
}

// Tries to link _Vertex to target through an inactive vertex on its first edge. Returns -1 when
// the inputs or the degree don't fit, 1 when a link exists or has been made, and 0 when none could
// be made. The flag done reports separately that a vertex was activated, which can be true along
// with a result of 0.
int VyrQelTopAreaOperCloseDomain::ActivateConnectedInternalVertex(VyrQelTopVertex* target, double limit, bool& done)
{
  done = false;
  VyrQelTopVertex* vertex = _Vertex;
  VyrQelTopEdge* first = FirstEdge();
  if (!vertex || vertex->GetDegree(0) != 1 || !target || !first)
    return -1;
  VyrQelListOfTopologicalObject shared;
  vertex->GetCommonObjects(target, VyrQelTopologicalDimension::Edge, shared, 0, nullptr);
  // The two vertices already share an edge, so nothing needs activating and done stays false.
  if (shared.Size() > 0)
    return 1;
  const int derivation = DerivationOf(vertex);
  // Derivations 0 to 3 may go on; from 4 upwards the search stops, which bounds how far such
  // activations can follow one another.
  if (derivation < 0 || derivation >= kMaxDerivation)
    return 0;
  double found = 0.0;
  double point[3];
  double internalAbscissa = 0.0;
  VyrQelTopVertex* internal = first->SearchNearestInternalVertex(vertex, found, point, internalAbscissa);
  if (!internal || std::fabs(found) > limit)
    return 0;
  VyrQelListOfTopologicalObject toTarget;
  internal->GetCommonObjects(target, VyrQelTopologicalDimension::Edge, toTarget, 0, nullptr);
  // The internal vertex must have exactly one edge to target; with several, the link would be
  // ambiguous.
  if (toTarget.Size() != 1)
    return 0;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  if (FAILED(ActivateVertex(internal, pieces, nullptr)))
    return 0;
  // Set as soon as the activation succeeds, because the topology has changed whatever the
  // remaining steps return.
  done = true;
  Derive(internal);
  VyrQelListOfTopologicalObject between;
  vertex->GetCommonObjects(internal, VyrQelTopologicalDimension::Edge, between, Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), nullptr);
  if (between.Size() != 1)
    return 0;
  // The stretch between _Vertex and the activated vertex is inactivated, which leaves the
  // activated vertex as the one joined to target.
  return SUCCEEDED(Inactivate(static_cast<VyrQelTopEdge*>(between.GetAt(0)), true)) ? 1 : 0;
}

// Looks among the inactive edges at vertex for one that follows the path to target, so that it can
// be used in place of a new edge. A candidate must leave within kInactiveOnPathAngle of the path's
// start, and its middle and far end must lie on the path. The directional edge is excluded.
VyrQelTopEdge* VyrQelTopAreaOperCloseDomain::SearchInactiveEdgeOnPath(VyrQelTopDomain* domain, VyrQelTopVertex* vertex,
                                                                       VyrQelTopVertex* target,
                                                                       VyrQelTopEdge* directional)
{
  if (!domain || !vertex || !target || !directional || !domain->IsActive() || vertex->GetDegree(0) != 1)
    return nullptr;
  VyrQelTessCurve* path = domain->ComputePath(vertex, target, nullptr, 1, 0);
  if (!path)
    return nullptr;
  // Each early exit after ComputePath must go through this, since the path has to be released
  // here.
  const auto release = [&path] {
    path->Release();
    return nullptr;
  };
  const double length = Services::CurveLength(path);
  if (length < kDegenerateRatio * _ScaleFactor)
    return release();
  double t[3];
  if (FAILED(path->GetTangent(0.0, t, kPathStartRatio * length, 0)))
    return release();
  const VyrMathVector start(t);

  VyrQelListOfTopologicalObject around;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
  around.RemoveDuplicate();
  VyrQelTopEdge* best = nullptr;
  double smallest = std::numeric_limits<double>::max();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(around))
  {
    if (edge->IsActive() || edge == directional)
      continue;
    // An inactive edge that already joins vertex to target ends the whole search with null, even
    // if a better aligned edge was found before it.
    if (Services::OtherEnd(edge, vertex) == target)
      return release();
    double leaving[3];
    if (FAILED(edge->GetTangentOnTess(vertex, leaving, -1.0, 0)))
      continue;
    VyrMathVector away(leaving);
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetCurrentVertices(first, second);
    // Turned so that it leaves vertex, to be comparable with the path's start tangent. Without
    // this, an edge ending at vertex would show an angle near 180 when it is in fact aligned.
    if (second == vertex && first != vertex)
      away = -away;
    const double angle = Services::Degrees(away.GetAngleTo(start));
    if (angle < smallest)
    {
      smallest = angle;
      best = edge;
    }
  }
  if (!best || smallest > kInactiveOnPathAngle)
    return release();
  // The lambda refers to path, so both tests must run before the release below.
  const auto onPath = [&path, this](const double* xyz) {
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    path->ClosestPoint(xyz, closest, s, d);
    return d <= kOnPathRatio * _ScaleFactor;
  };
  double far[3];
  double middle[3];
  VyrQelTopVertex* farEnd = Services::OtherEnd(best, vertex);
  if (!farEnd || !Services::PointAt(best, 0.5 * best->GetLengthOnTess(), middle))
    return release();
  farEnd->GetCurrentCoor(far);
  // A good direction at the start isn't enough, since the edge may bend away afterwards. The
  // middle and the far end must both lie within 0.001 of the scale factor from the path.
  const bool along = onPath(far) && onPath(middle);
  path->Release();
  return along ? best : nullptr;
}

// Picks an existing vertex for the closing edge to reach near abscissa on edge: an end of the
// edge, or an inactive vertex on it. Returns null when none fits or the arrival is too sharp. The
// in-out arguments may be rewritten on the way, and changed reports an activation.
VyrQelTopVertex* VyrQelTopAreaOperCloseDomain::FindSplitTarget(VyrQelTopEdge*& edge, double& abscissa, double& distance,
                                                                double snapLimit, bool& changed, bool allowInternal)
{
  changed = false;
  VyrQelTopVertex* vertex = _Vertex;
  if (!edge || !vertex)
    return nullptr;
  // A negative limit asks for the default, and larger limits are capped to it. With a minimum size
  // of 5 the limit is at most 1.
  if (snapLimit < 0.0 || snapLimit > _MinSize / 5.0)
    snapLimit = _MinSize / 5.0;
  const double length = edge->GetLengthOnTess();
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  double r = 0.0;
  VyrQelTopVertex* target = nullptr;
  // Only the nearer end can be the target, and only within _MinSize. On a length of 10 with a
  // minimum size of 2, abscissa 9 gives r = 1 and the end vertex, while abscissa 7 gives r = 3 and
  // no target yet.
  if (abscissa > length / 2.0)
  {
    r = length - abscissa;
    if (abscissa > length - _MinSize)
      target = b;
  }
  else
  {
    r = abscissa;
    if (abscissa < _MinSize)
      target = a;
  }
  // An end much farther from the split place than the vertex itself is dropped: with distance 0.4
  // and r = 1, 1 exceeds 0.8. The snap limit is then kept no larger than r.
  if (r > 2.0 * distance)
  {
    target = nullptr;
    snapLimit = std::min(r, snapLimit);
  }

  if (!target)
  {
    // The refresh comes before _Edges.Size() is read below, where three or more edges rule out the
    // use of an internal vertex.
    RefreshEdges();
    if (!allowInternal)
      return nullptr;
    double found = 0.0;
    double point[3];
    double internalAbscissa = 0.0;
    VyrQelTopVertex* internal = edge->SearchNearestInternalVertex(abscissa, found, point, internalAbscissa);
    if (!internal || std::fabs(internalAbscissa - abscissa) > snapLimit || _Edges.Size() >= 3)
      return nullptr;
    if (FAILED(UpdateSplitConfiguration(internal, edge, abscissa)))
      return nullptr;
    distance = Services::Distance(vertex, internal);
    // From here on the vertex is active, so changed stays true even if a later test returns null.
    changed = true;
    target = internal;
  }

  // The way to the target: along edges the vertices share, or straight on the support.
  VyrQelTopEdge* first = FirstEdge();
  VyrQelListOfTopologicalObject common;
  bool found = false;
  SearchCommonEdge(vertex, target, first, common, found);
  VyrQelTessCurve* path = nullptr;
  bool ownPath = false;
  const double floor = kDegenerateRatio * _ScaleFactor;
  if (common.Size() == 1)
  {
    auto* shared = static_cast<VyrQelTopEdge*>(common.GetAt(0));
    // A path along the directional edge would fold the closing back onto the edge it starts from.
    if (shared == first)
    {
      Services::LogError(__LINE__, "path found equal to directionnal edge");
      return nullptr;
    }
    path = shared->GetCurveOnSupport();
  }
  else if (common.Size() >= 2)
  {
    auto* g0 = static_cast<VyrQelTopEdge*>(common.GetAt(0));
    auto* g1 = static_cast<VyrQelTopEdge*>(common.GetAt(1));
    if (g0->IsActive())
      return nullptr;
    // With both edges inactive, their curves are joined into one path. The branch below handles an
    // inactive first edge followed by an active second one.
    if (!g1->IsActive())
    {
      VyrQelTessCurve* curves[2] = {g0->GetCurveOnSupport(), g1->GetCurveOnSupport()};
      if (!curves[0] || !curves[1] || Services::CurveLength(curves[0]) < floor || Services::CurveLength(curves[1]) < floor)
        return nullptr;
      VyrQelTopVertex* s0 = nullptr;
      VyrQelTopVertex* e0 = nullptr;
      g0->GetCurrentVertices(s0, e0);
      VyrQelTopVertex* s1 = nullptr;
      VyrQelTopVertex* e1 = nullptr;
      g1->GetCurrentVertices(s1, e1);
      // Each curve is oriented so that the joined path runs from vertex to target: the first is
      // reversed unless it starts at vertex, the second unless it ends at target.
      const int orientations[2] = {s0 == vertex ? 1 : -1, e1 == target ? 1 : -1};
      path = new VyrQelTessCurve(2, curves, orientations);
      ownPath = true;
    }
    else
    {
      VyrQelTopVertex* s0 = nullptr;
      VyrQelTopVertex* e0 = nullptr;
      g0->GetCurrentVertices(s0, e0);
      VyrQelTopVertex* s1 = nullptr;
      VyrQelTopVertex* e1 = nullptr;
      g1->GetCurrentVertices(s1, e1);
      // The one vertex the two edges share.
      std::vector<VyrQelTopVertex*> shared;
      // A closed second edge gives the same vertex twice; it is kept once, so that the count below
      // is of distinct vertices.
      for (VyrQelTopVertex* end : {s1, e1})
        if (end && (end == s0 || end == e0) && (shared.empty() || shared.front() != end))
          shared.push_back(end);
      if (shared.size() != 1)
        return nullptr;
      VyrQelTopVertex* m0 = shared.front();
      // The split moves to the shared vertex, at the full length of the second edge if that edge
      // ends there and at 0 if it starts there. The caller's edge and distance follow.
      abscissa = m0 == e1 ? g1->GetLengthOnTess() : 0.0;
      distance = Services::Distance(vertex, m0);
      edge = g1;
      path = g1->GetCurveOnSupport();
      if (!path || Services::CurveLength(path) < floor)
        return nullptr;
    }
  }
  else
  {
    path = vertex->GetPointOnSupport()->ComputeSymetricPath(target->GetPointOnSupport(), nullptr);
    if (!path)
      return nullptr;
    // Paths built here are released below; curves borrowed from an edge are not.
    ownPath = true;
  }

  const double delta = Services::Distance(vertex, target);
  VyrQelTessCurve* used = path;
  // A path at least twice as long as the straight distance is a detour, and its end tangent says
  // little about the arrival. For a distance of 3 and a path of 7, 6 <= 7 holds and the angle is
  // taken from the chord. Only used is cleared, because path is still needed for the release.
  if (!path || 2.0 * delta <= Services::CurveLength(path))
  {
    Services::Trace(" probleme de longueur de path ou path NULL : ratio=%f entre vertex %u et vertex %u\n",
          path && delta > 0.0 ? Services::CurveLength(path) / delta : 0.0, vertex->GetTag(), target->GetTag());
    used = nullptr;
  }
  const double arrival = GetSplitAngle(vertex, target, edge, used);
  if (ownPath)
    path->Release();
  static const double flat = Services::Degrees(std::acos(1.0 - kFlatCosine));
  // Only angles strictly between flat and the minimum are refused. With a minimum of 10 degrees, 5
  // is refused, while 0, an arrival along the edge, and -1, an angle that can't be measured, both
  // pass.
  if (arrival > flat && arrival < _MinSplitAngle)
  {
    Services::Trace(" Angle d'arrivee %f/%f du split trop faible au vertex : %u\n", arrival, _MinSplitAngle, target->GetTag());
    return nullptr;
  }
  return target;
}
