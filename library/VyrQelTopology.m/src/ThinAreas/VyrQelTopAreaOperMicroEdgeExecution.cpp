// The micro-edge operator's collapse test and the execution of a configuration: the edge or its
// vertices inactivated, a vertex shifted along the linked edge, or the edge collapsed.
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopMicroEdgeLocal.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

using namespace VyrQelTopMicroEdgeLocal;

namespace
{
// Each collapse bit is the mode shifted left by eight: reason 2 from the collapse test gives
// 0x200, and ExecuteConfiguration turns 0x200 back into mode 2. Both mappings must change
// together.
constexpr std::uint32_t kCollapse1 = 0x100;
constexpr std::uint32_t kCollapse2 = 0x200;
constexpr std::uint32_t kCollapse4 = 0x400;
constexpr int kLockBits = 0x40 | 0x80;
// The writable settings of the treatment; nothing changes them (the same values as the operator's).
constexpr double kFoldAngle = 80.0;

// Clears both lock bits so that the vertex can be inactivated. On a closed topology the locks stay
// as they are, and a null vertex is ignored.
void DropLocks(VyrQelTopVertex* vertex, bool closed)
{
  if (vertex && !closed)
    vertex->SetNotFlag(kLockBits);
}

// Returns false when the edge has no curve on its support, and xyz is then left unset, so callers
// must test the result before they read the point.
bool PointAt(VyrQelTopEdge* edge, double abscissa, double* xyz)
{
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve)
    return false;
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return true;
}

void Print(const char* format, auto... values)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, values...);
}
}  // namespace

// Chooses at most one collapse bit, or 0 when the edge must not be collapsed. The geometric test
// runs first, then the topological one, whose reason code selects the bit; a reason other than 1,
// 2 or 4 also gives 0.
std::uint32_t VyrQelTopAreaOperMicroEdge::GetCollapseConfiguration()
{
  if (_EdgeOptions & kCutAtJunctions)
    return 0;
  if (!IsCollapseCandidate(_Edge, _MinSize))
    return 0;
  std::int16_t reason = 0;
  if (!VyrQelTopOperCollapseEdge::IsCollapsable(_Edge, reason, 1))
    return 0;
  switch (reason)
  {
    case 1:
      return kCollapse1;
    case 2:
      return kCollapse2;
    case 4:
      return kCollapse4;
    default:
      return 0;
  }
}

// Decides from the geometry alone whether the edge may be collapsed. The size argument must be
// positive and sets which neighbouring edges count as short, while the limits on the edge's own
// length come from _MinSize.
bool VyrQelTopAreaOperMicroEdge::IsCollapseCandidate(VyrQelTopEdge* edge, double size)
{
  if (!edge || edge->IsInCrack() || edge->IsConstraint() || size <= 0.0)
    return false;
  const double length = edge->GetLengthOnTess();
  const int degree = edge->GetDegree(0);
  // At degree 3 or more the length alone decides: with _MinSize 2.0 the edge must measure 0.2 or
  // less, and neither locks nor neighbours are looked at.
  if (degree >= 3)
    return length <= 0.1 * _MinSize;
  if (degree == 1)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // A degree 1 edge that closes on a single vertex has no two ends to merge.
    if (!start || !end || start == end)
      return false;
    VyrQelListOfTopologicalObject edges;
    for (VyrQelTopVertex* vertex : {start, end})
    {
      EdgesAt(vertex, edges);
      for (int i = 0; i < edges.Size(); ++i)
      {
        VyrQelTopEdge* other = EdgeAt(edges, i);
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        other->GetCurrentVertices(a, b);
        // A double edge at either end whose faces turn by more than 110 degrees forbids the
        // collapse. Edges closed on one vertex are left out of this test.
        if (other->IsDouble() && a != b && FaceAngleDegrees(other) > 110.0)
          return false;
      }
    }
  }

  // Either lock, permanent or temporary, counts.
  const auto locked = [](VyrQelTopEdge* e) { return e->IsFlagged(kLockBits) > 0; };
  // Walks the uses of the edge, one contour at a time. A matter reversal does not refuse the edge
  // at once; it ends the walk and leaves the decision to the stricter length limit at the end.
  bool reversal = false;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && !reversal; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    VyrQelTopEdgeUse* previous = contour ? contour->GetPrevComponent(use) : nullptr;
    VyrQelTopEdgeUse* next = contour ? contour->GetNextComponent(use) : nullptr;
    // A use without both neighbours gives no verdict, so an edge whose uses are all like that ends
    // up accepted.
    if (!previous || !next || !previous->GetEdge() || !next->GetEdge())
      continue;
    if (HasMatterReversal(previous, use, next))
    {
      reversal = true;
      break;
    }
    // For degree 1 the first use with both neighbours settles the matter, before locks and short
    // neighbours are considered.
    if (degree == 1)
      return true;
    // An unlocked edge beside a locked one is refused whatever its length. When the edge itself is
    // locked, the neighbours' locks no longer matter.
    if (!locked(edge) && (locked(previous->GetEdge()) || locked(next->GetEdge())))
      return false;
    // Short neighbours are tested as well, each against its own neighbours on the same contour.
    // The break leaves this inner loop, and the reversal flag in the outer condition then stops
    // the walk over the uses.
    for (VyrQelTopEdgeUse* around : {previous, next})
      if (around->GetEdge()->GetLengthOnTess() < size)
      {
        VyrQelTopEdgeUse* before = contour->GetPrevComponent(around);
        VyrQelTopEdgeUse* after = contour->GetNextComponent(around);
        if (HasMatterReversal(before, around, after))
        {
          reversal = true;
          break;
        }
      }
  }
  if (!reversal)
    return true;
  // With a reversal only a tiny edge may go. The factor is just above 0.1, so a length of exactly
  // a tenth of _MinSize passes despite rounding.
  return length <= 0.1001 * _MinSize;
}

// Tells whether the matter on the two sides of a use faces itself, as in a fold. Whatever cannot
// be evaluated, such as a missing neighbour, vertex, direction or normal, counts as a reversal,
// which makes the caller fall back on its strict length limit.
bool VyrQelTopAreaOperMicroEdge::HasMatterReversal(VyrQelTopEdgeUse* previous, VyrQelTopEdgeUse* use,
                                                   VyrQelTopEdgeUse* next)
{
  if (!previous || !use || !next)
    return true;
  VyrQelTopEdge* before = previous->GetEdge();
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopEdge* after = next->GetEdge();
  if (!before || !edge || !after)
    return true;
  const int degree = edge->GetDegree(0);
  if (degree == 1)
    return false;
  if (degree > 2)
    return true;
  // Both neighbours must fold by more than 80 degrees for a reversal to be possible; one flatter
  // neighbour is enough to rule it out.
  if (FaceAngleDegrees(before) <= kFoldAngle || FaceAngleDegrees(after) <= kFoldAngle)
    return false;
  // The uses that come after previous and next around their edges: the faces beyond the contour,
  // whose normals tell whether the sheet folds back over the edge.
  VyrQelTopEdgeUse* beforeUse = VyrQelTopEdgeUseIterator(before, 0, previous).Next();
  VyrQelTopEdgeUse* afterUse = VyrQelTopEdgeUseIterator(after, 0, next).Next();
  VyrQelTopVertex* vertices[6] = {};
  before->GetCurrentVertices(vertices[0], vertices[1]);
  edge->GetCurrentVertices(vertices[2], vertices[3]);
  after->GetCurrentVertices(vertices[4], vertices[5]);
  if (!beforeUse || !afterUse || std::find(std::begin(vertices), std::end(vertices), nullptr) != std::end(vertices))
    return true;

  const double beforeLength = before->GetLengthOnTess();
  const double afterLength = after->GetLengthOnTess();
  // The samples lie close to the micro edge, at 5% of the shorter neighbour. For neighbours of 4
  // and 10 the offset is 0.2, so the first is read at 0.2 when its start touches the edge and at
  // 3.8 otherwise.
  const double delta = 0.05 * std::min(beforeLength, afterLength);
  const auto onEdge = [&](VyrQelTopVertex* vertex) { return vertex == vertices[2] || vertex == vertices[3]; };
  const double onBefore = onEdge(vertices[0]) ? delta : beforeLength - delta;
  double onAfter = onEdge(vertices[4]) ? delta : afterLength - delta;
  // When a single use is both neighbours, the contour has two components and the usual rule would
  // sample the same point twice. The second sample is therefore taken at the opposite end of that
  // edge.
  if (previous == next)
    onAfter = onEdge(vertices[0]) ? afterLength - delta : delta;

  double m1[3];
  double m2[3];
  if (FAILED(previous->GetMatDirOnTess(onBefore, 0.1 * _MinSize, m1, nullptr)) ||
      FAILED(next->GetMatDirOnTess(onAfter, 0.1 * _MinSize, m2, nullptr)))
    return true;
  const double c = std::clamp(VyrMathVector(m1).Dot(m2), -1.0, 1.0);
  // The dot product of the matter directions is read in bands: 0.05 is a reversal at once, 0.5 and
  // -0.15 are none, and -0.5 goes on to the distance and normal tests.
  if (std::fabs(c) < 0.1)
    return true;
  if (c >= 0.0 || std::fabs(c) <= 0.2)
    return false;

  double p1[3];
  double p2[3];
  if (!PointAt(before, onBefore, p1) || !PointAt(after, onAfter, p2))
    return true;
  // Opposed directions matter only where the samples are close together: for an edge of length
  // 0.4, points more than 0.5 apart are no reversal.
  if (VyrMathPoint(p1).DistanceTo(p2) > 1.25 * edge->GetLengthOnTess())
    return false;
  double n1[3];
  double n2[3];
  if (FAILED(beforeUse->GetNormalOnTess(onBefore, n1, nullptr)) || FAILED(afterUse->GetNormalOnTess(onAfter, n2, nullptr)))
    return true;
  const double c2 = std::clamp(VyrMathVector(n1).Dot(n2), -1.0, 1.0);
  // The faces beyond the contour confirm the fold when their normals oppose each other, with a
  // product below -0.2.
  return !(c2 >= 0.0 || std::fabs(c2) <= 0.2);
}

// Runs the steps that the configuration bits ask for in a fixed order: the edge, then the linked
// edge or the end vertices, then the shift, then the collapse. _Executed rises before a step's
// work and _Succeeded after it, so a step that ends early is counted as executed but not as
// succeeded.
HRESULT VyrQelTopAreaOperMicroEdge::ExecuteConfiguration(std::uint32_t configuration)
{
  VyrQelTopEdge* edge = _Edge;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
  if (!edge || !_Algorithms || !_Algorithms->GetModifier() || !start || !end || !edge->GetTopManager())
    return VYR_FAIL("the micro-edge lacks its vertices, algorithms, modifier or topology");
  const bool closed = IsClosedTopology();
  const bool solid = edge->GetTopManager()->GetSupportDimension() == 3;
  // Kept to tell at the end whether this call got any step through, since _Succeeded also counts
  // earlier calls.
  const std::uint32_t succeeded = _Succeeded;
  // Measured before any step changes the topology; the shift and the collapse both work from this
  // original length.
  const double length = edge->GetLengthOnTess();

  if (configuration & kEdgeItself)
  {
    ++_Executed;
    VYR_TRY(InactivateEdge(edge, _Impacted));
    ++_Succeeded;
  }
  if (configuration & kLinkedEdge)
  {
    ++_Executed;
    VyrQelTopEdge* linked = _LinkedEdge;
    if (!linked)
      return VYR_FAIL("the configuration needs a linked edge and there is none");
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    linked->GetCurrentVertices(a, b);
    // The fold limit applies only to a support of dimension 3, and is checked before the linked
    // edge is touched.
    if (solid && FaceAngleDegrees(linked) > kFoldAngle)
    {
      Print("\n>>>>>>>>>>>>> test angulaire interdit inactivation edge :%u, deg1=%d, deg2=%d\n", edge->GetTag(),
            a ? static_cast<int>(a->GetDegree(0)) : -1, b ? static_cast<int>(b->GetDegree(0)) : -1);
      return VYR_FAIL("the linked edge folds too sharply to inactivate");
    }
    VYR_TRY(InactivateEdge(linked, _Impacted));
    // The vertex to remove is the one the linked edge shares with the micro edge; its first vertex
    // is preferred when it qualifies. The linked edge goes first, then the vertex.
    VyrQelTopVertex* onEdge = (a == start || a == end) ? a : b;
    DropLocks(onEdge, closed);
    VyrQelTopEdge* wire = nullptr;
    VYR_TRY(InactivateVertex(onEdge, wire, _Impacted));
    ++_Succeeded;
  }
  else if (configuration & (kFirstVertex | kSecondVertex))
  {
    ++_Executed;
    bool any = false;
    for (const auto& [bit, vertex] : {std::pair{kFirstVertex, start}, std::pair{kSecondVertex, end}})
      if (configuration & bit)
      {
        DropLocks(vertex, closed);
        VyrQelTopEdge* wire = nullptr;
        VYR_TRY(InactivateVertex(vertex, wire, _Impacted));
        any = true;
      }
    if (any)
      ++_Succeeded;
  }
  if (configuration & (kShiftAtFirst | kShiftAtSecond))
  {
    ++_Executed;
    // Shift raises _Succeeded itself when it reaches its end, so nothing is added here.
    VYR_TRY(Shift(configuration, start, end, length, closed));
  }
  const std::uint32_t collapse = configuration & (kCollapse1 | kCollapse2 | kCollapse4);
  if (collapse)
  {
    ++_Executed;
    const short mode = collapse == kCollapse1 ? 1 : collapse == kCollapse2 ? 2 : 4;
    VyrQelTopVertex* kept = nullptr;
    // The flag is set for an edge of degree above 2 no longer than a tenth of _MinSize, the same
    // length limit under which IsCollapseCandidate accepts such edges.
    VYR_TRY(CollapseEdge(edge, mode, length <= 0.1 * _MinSize && edge->GetDegree(0) > 2, kept, _Impacted));
    ++_Collapsed;
    ++_Succeeded;
  }
  else if (_Succeeded == succeeded)
    return VYR_FAIL("no step of the configuration succeeded");
  Print("-Simplification of edge %u and configuration %d\n", edge->GetTag(), static_cast<int>(configuration));
  return S_OK;
}

// Moves the attachment of the linked edge off the micro edge: q is the vertex given up, p the
// other end, and w the new vertex cut on the linked edge. A new edge is laid from w to p, or to
// the point p was moved to, before the leftover vertices go.
HRESULT VyrQelTopAreaOperMicroEdge::Shift(std::uint32_t configuration, VyrQelTopVertex* start, VyrQelTopVertex* end,
                                          double length, bool closed)
{
  VyrQelTopEdge* edge = _Edge;
  VyrQelTopEdge* linked = _LinkedEdge;
  VyrQelTopVertex* linkedStart = nullptr;
  VyrQelTopVertex* linkedEnd = nullptr;
  if (linked)
    linked->GetCurrentVertices(linkedStart, linkedEnd);
  if (!linked || !linkedStart || !linkedEnd)
    return VYR_FAIL("the linked edge is missing or has no current vertices");
  // The cut lies at twice the edge length, capped by _MinSize: with _MinSize 1.0, a length of 0.3
  // gives 0.6 and a length of 0.8 gives 1.0.
  const double d0 = std::min(_MinSize, 2.0 * length);
  VyrQelTopVertex* q = (configuration & kShiftAtFirst) ? start : end;
  VyrQelTopVertex* p = q == start ? end : start;
  const double linkedLength = linked->GetLengthOnTess();
  // Abscissas run from the start of the linked edge. On a length of 5 with a distance of 0.6, the
  // cut is at 0.6 when q is the start and at 4.4 when it is the end.
  const double abscissa = q == linkedStart ? d0 : linkedLength - d0;

  // 1. Whether the new treatment applies: a long enough micro edge at a right corner.
  bool treatment = false;
  // Both angles stay at -1 until measured. The one at p is measured only once the edge on the far
  // side of the micro edge has been found.
  double aq = -1.0;
  double ap = -1.0;
  if (length > 0.5 * _MinSize)
  {
    aq = q->GetAngle(linked, edge, -1.0, 0, 0, 0);
    if (aq < 0.0)
      return VYR_FAIL("no angle between the linked edge and the edge at the vertex");
    aq = Degrees(aq);
    if (aq > 60.0 && aq < 120.0)
    {
      VyrQelListOfTopologicalObject contours;
      edge->GetCommonObjects(linked, VyrQelTopologicalDimension::DomainContour, contours);
      VyrQelTopEdge* other = nullptr;
      for (int i = 0; i < contours.Size() && !other; ++i)
      {
        auto* contour = static_cast<VyrQelTopDomainContour*>(contours.GetAt(i));
        if (!contour->HasStatus(VyrQelTopStatus::Active))
          continue;
        for (int k = 0; k < contour->GetNumberOfComponents() && !other; ++k)
        {
          // Finds the contour edge that meets the micro edge at the end away from the linked edge.
          // If the contour runs other, edge, linked, the next component is the linked edge and the
          // previous one is the answer.
          if (contour->GetEdgeAt(k) != edge)
            continue;
          VyrQelTopEdgeUse* next = contour->GetNextComponentAt(k);
          VyrQelTopEdgeUse* previous = contour->GetPrevComponentAt(k);
          if (next && next->GetEdge() == linked && previous)
            other = previous->GetEdge();
          else if (previous && previous->GetEdge() == linked && next)
            other = next->GetEdge();
        }
      }
      if (!other)
      {
        Print("Configuration=%d, _Edge=%u,_LinkedEdge=%u\n", static_cast<int>(configuration), edge->GetTag(),
              linked->GetTag());
        VYR_QEL_LOG_ERROR("\"Invalid NULL otherEdge\"", E_FAIL);
        return VYR_FAIL("no other edge at the vertex");
      }
      // On a closed topology a far edge no longer than _MinSize leaves the treatment off, and the
      // plain shift is done.
      if (!(closed && other->GetLengthOnTess() <= _MinSize))
      {
        ap = p->GetAngle(edge, other, -1.0, 0, 0, 0);
        if (ap < 0.0)
          return VYR_FAIL("no angle between the edge and the other edge");
        ap = Degrees(ap);
        treatment = true;
        if (!closed && _SecondEdge && p->GetDegree(0) < 4)
        {
          VyrQelListOfTopologicalObject edges;
          EdgesAt(p, edges);
          int micro = 0;
          for (int i = 0; i < edges.Size(); ++i)
            if (IsMicroEdge(EdgeAt(edges, i), _MinSize, _MeshSize))
              ++micro;
          // With at most one micro edge around p, the linked and second edges must also leave the
          // micro edge on the same side. With more of them the treatment stays on without this
          // check, as it does when a tangent cannot be computed.
          if (micro <= 1)
          {
            VyrQelTopVertex* secondStart = nullptr;
            VyrQelTopVertex* secondEnd = nullptr;
            _SecondEdge->GetCurrentVertices(secondStart, secondEnd);
            double t1[3];
            double t2[3];
            if (secondStart && secondEnd && SUCCEEDED(linked->GetTangent(q, t1, 0)) &&
                SUCCEEDED(_SecondEdge->GetTangent(p, t2, 0)))
            {
              // The signs turn each tangent so that it leaves the micro edge. If q ends the linked
              // edge and p starts the second one, the signs are -1 and 1, and a raw product of
              // -0.7 becomes 0.7, which keeps the treatment.
              const double s1 = q == linkedEnd ? -1.0 : 1.0;
              const double s2 = p == secondEnd ? -1.0 : 1.0;
              treatment = s1 * s2 * VyrMathVector(t1).Dot(t2) >= 0.0;
            }
          }
        }
      }
    }
  }

  // 2. Cut the linked edge.
  VyrQelTopVertex* w = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  VYR_TRY(CutEdge(linked, abscissa, w, pieces, _Impacted));
  if (!w || !pieces[0] || !pieces[1] || (!closed && w == q))
    return VYR_FAIL("cutting the linked edge gave no vertex or pieces, or it fell on the vertex");

  // 3. Drop the piece between the new vertex and the vertex to shift.
  VyrQelListOfTopologicalObject joining;
  w->GetCommonObjects(q, VyrQelTopologicalDimension::Edge, joining, 0, nullptr);
  if (joining.Size() != 1)
  {
    VYR_QEL_LOG_ERROR("\"invalid list of edges\"", E_FAIL);
    return VYR_FAIL("the new vertex and the vertex to shift are not joined by one edge");
  }
  VyrQelTopEdge* drop = EdgeAt(joining, 0);
  // The dropped edge must be one of the two pieces just cut; the other piece is then the part of
  // the linked edge that survives.
  VyrQelTopEdge* keep = drop == pieces[0] ? pieces[1] : drop == pieces[1] ? pieces[0] : nullptr;
  if (!keep)
  {
    VYR_QEL_LOG_ERROR("\"Failed to find edge to Keep\"", E_FAIL);
    return VYR_FAIL("no piece of the cut edge is left to keep");
  }
  if (!drop)
  {
    VYR_QEL_LOG_ERROR("\"Failed to find edge to inactivate\"", E_FAIL);
    return VYR_FAIL("no piece of the cut edge to inactivate");
  }
  VYR_TRY(InactivateEdge(drop, _Impacted));

  // 4. The new treatment: Q goes, and P moves along the merged edge by the minimum size.
  bool qGone = false;
  if (treatment)
  {
    Print("New treatment for micro-edge:%u, lenMicroEdge=%f > 0.5* %f\n", edge->GetTag(), length, _MinSize);
    DropLocks(q, closed);
    VyrQelTopEdge* merged = nullptr;
    VYR_TRY(InactivateVertex(q, merged, _Impacted));
    // Step 6 must not inactivate q a second time.
    qGone = true;
    const double mergedLength = merged ? merged->GetLengthOnTess() : 0.0;
    // The merged edge must leave room beyond the new point. With _MinSize 1.0 on an open topology
    // the target is 1.2, so a merged length of 2.5 still leaves 1.3 on the far side.
    if (merged && mergedLength > (closed ? 2.1 : 2.4) * _MinSize)
    {
      Print("micro-edge:%u, edgeWire=%u, shift from vertex:%u\n", edge->GetTag(), merged->GetTag(), p->GetTag());
      const double target = closed ? _MinSize : 1.2 * _MinSize;
      VyrQelTopVertex* mergedStart = nullptr;
      VyrQelTopVertex* mergedEnd = nullptr;
      merged->GetCurrentVertices(mergedStart, mergedEnd);
      // Since q has gone, an end of the merged edge that belonged to the micro edge marks the side
      // to measure from.
      const bool fromStart = mergedStart == start || mergedStart == end;
      VyrQelTopVertex* from = fromStart ? mergedStart : mergedEnd;
      double origin[3] = {0.0, 0.0, 0.0};
      if (from)
        from->GetPointOnSupport()->GetCoordinates(origin);
      double factor = 1.0;
      double where = 0.0;
      double distance = 0.0;
      bool reached = false;
      // The target is a straight distance, which on a curved edge is shorter than the path along
      // it. The path therefore grows by 1% of the target per turn, from factor 1.00 to about 1.19,
      // until the point is far enough away.
      for (int iteration = 0; iteration < 20; ++iteration, factor += 0.01)
      {
        where = std::clamp(target * factor, 0.0, mergedLength);
        // The path is counted from p's side but the curve from its start: 1.2 along a merged edge
        // of length 3 is read at 1.8 when p is at the end.
        const double measured = fromStart ? where : mergedLength - where;
        double point[3];
        if (!PointAt(merged, measured, point))
          break;
        distance = VyrMathPoint(point).DistanceTo(origin);
        if (distance >= target)
        {
          where = measured;
          reached = true;
          break;
        }
      }
      if (!reached)
        Print("micro-edge:%u, Max. acheived iteration of %d: dist=%f\n", merged->GetTag(), 20, distance);
      else
      {
        const bool angles = aq > 60.0 && aq < 120.0 && ((ap > 60.0 && ap < 120.0) || (!closed && ap > 150.0));
        VyrQelTopVertex* moved = nullptr;
        VyrQelTopEdge* halves[2] = {nullptr, nullptr};
        // A failed cut is not an error here: p keeps its place and the split below uses the
        // original vertex.
        if (angles && SUCCEEDED(CutEdge(merged, where, moved, halves, _Impacted)) && moved)
        {
          Print("micro-edge:%u, SUCCESS in shift of vertex:%u, angle=%f, angleOtherSide=%f\n", edge->GetTag(),
                p->GetTag(), aq, ap);
          p = moved;
        }
        else
          Print("micro-edge:%u, ECHEC in shift of vertex:%u, angle=%f, angleOtherSide=%f\n", edge->GetTag(),
                p->GetTag(), aq, ap);
      }
    }
  }

  // 5. Split the domain from the new vertex to P; undo the drop when nothing was laid.
  VyrQelTopVertex* ends[2] = {w, p};
  VyrQelListOfTopologicalObject created;
  const HRESULT split = CreateEdgeBetweenVertices(ends, nullptr, 0.001 * _MeshSize, created, _Impacted);
  // A failed split that still created edges carries on. Only a failure with nothing created puts
  // the dropped piece back and returns the error.
  if (FAILED(split) && created.Size() == 0)
  {
    // An external piece is activated directly; for any other, the current edges that stand for it
    // are activated where they are not active already.
    if (drop->HasStatus(VyrQelTopStatus::External))
      ActivateEdge(drop, nullptr, 0);
    else
    {
      VyrQelListOfTopologicalObject currents;
      drop->GetCurrentEdges(2, currents, nullptr);
      for (int i = 0; i < currents.Size(); ++i)
        if (!EdgeAt(currents, i)->HasStatus(VyrQelTopStatus::Active))
          ActivateEdge(EdgeAt(currents, i), nullptr, 0);
    }
    if (_Impacted)
      _Impacted->RemoveAll();
    return split;
  }

  // 6. Q and the new vertex go.
  VyrQelTopEdge* wire = nullptr;
  if (!qGone)
  {
    DropLocks(q, closed);
    VYR_TRY(InactivateVertex(q, wire, _Impacted));
  }
  // On a closed topology w is removed unconditionally. On an open one its locks are dropped first,
  // and it goes only if VertexInactivable agrees; otherwise it stays and the shift still succeeds.
  if (closed)
    VYR_TRY(InactivateVertex(w, wire, _Impacted));
  else
  {
    DropLocks(w, false);
    if (VertexInactivable(w))
      VYR_TRY(InactivateVertex(w, wire, _Impacted));
  }
  ++_Succeeded;
  return S_OK;
}
