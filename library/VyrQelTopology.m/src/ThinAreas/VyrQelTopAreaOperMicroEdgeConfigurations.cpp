// The configurations of the micro-edge operator: what the topology around the bound edge asks for,
// and the edits that resolve it.
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopMicroEdgeLocal.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace VyrQelTopMicroEdgeLocal;

namespace
{
constexpr double kCutAngle = 135.0;  // degrees: the largest angle with the edge of an edge to cut

bool EdgeInactivable(VyrQelTopEdge* edge)
{
  return VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0);
}

bool Touches(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return vertex && (start == vertex || end == vertex);
}

// Neither current vertex of edge has degree 2: it may be taken whole.
bool NoFlatEnd(VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return (!start || start->GetDegree(0) != 2) && (!end || end->GetDegree(0) != 2);
}
}  // namespace

// True for a solid and for a support without external contours; much of the detection branches on
// it. Without algorithms or a manager the answer is false, which selects the open case.
bool VyrQelTopAreaOperMicroEdge::IsClosedTopology() const
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  return manager && (manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1);
}

// One excluded use is enough here, whereas GetMetric drops an edge only at two.
bool VyrQelTopAreaOperMicroEdge::IsExcluded(VyrQelTopEdge* edge) const
{
  return ExcludedDomains() && CountExcludedUses(edge) > 0;
}

// Proposes inactivating the bound edge itself, unless it has degree 1 or Execute has set
// kNoEdgeInactivation for it.
std::uint32_t VyrQelTopAreaOperMicroEdge::EdgeTest() const
{
  VyrQelTopEdge* edge = _Edge;
  if (edge->GetDegree(0) != 1 && !(_EdgeOptions & kNoEdgeInactivation) && EdgeInactivable(edge))
    return kEdgeItself;
  return 0;
}

// Chooses by the degrees of the two end vertices and the angles there. Besides the returned code,
// 0 when nothing fits, it may fill _LinkedEdge and _SecondEdge; both are cleared first so that no
// edge from an earlier call survives.
std::uint32_t VyrQelTopAreaOperMicroEdge::DetectConfiguration()
{
  _LinkedEdge = nullptr;
  _SecondEdge = nullptr;
  VyrQelTopEdge* edge = _Edge;
  if (!_Algorithms || !_Algorithms->GetTopManager() || !edge || !edge->HasStatus(VyrQelTopStatus::Active) ||
      !edge->HasStatus(VyrQelTopStatus::External))
    return 0;
  // A loop starts and ends at one vertex, so the comparison of two ends below would mean nothing
  // for it.
  if (edge->IsLoop())
    return EdgeTest();

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return 0;
  const int startDegree = start->GetDegree(0);
  const int endDegree = end->GetDegree(0);
  // va is the end of lower degree, or the start on a tie, so the cases need only consider da <=
  // db. The bits keep the link to the edge's own direction: with degree 3 at the start and 2 at
  // the end, va is the end, s is -1 and bitA is kSecondVertex.
  const bool startFirst = startDegree <= endDegree;
  VyrQelTopVertex* va = startFirst ? start : end;
  VyrQelTopVertex* vb = startFirst ? end : start;
  const int s = startFirst ? 1 : -1;
  const std::uint32_t bitA = s > 0 ? kFirstVertex : kSecondVertex;
  const std::uint32_t bitB = s > 0 ? kSecondVertex : kFirstVertex;
  const int da = std::min(startDegree, endDegree);
  const int db = std::max(startDegree, endDegree);
  const int de = edge->GetDegree(0);

  // With both ends of degree 1, an edge of degree 2 may go itself; otherwise DetectJunctionCase,
  // finding no degree of 3, leads straight to the collapse choice.
  if (da == 1 && db == 1)
    return de == 2 ? EdgeTest() : DetectJunctionCase(va, vb, s, da, db);
  if (da == 1 && db >= 3)
    return EdgeTest();
  VyrQelListOfTopologicalObject edges;
  if (da == 1 && db == 2)
  {
    EdgesAt(vb, edges);
    if (edges.Size() != 2)
      return 0;
    const double angle = vb->GetAngle(EdgeAt(edges, 0), EdgeAt(edges, 1), -1.0, 0, 0, 0);
    if (angle == -1.0)
      return 0;
    // A large angle means that the two edges nearly continue each other, so vb can be dropped; at
    // or below the limit the edge itself is tried instead.
    if (angle <= _LimitAngle)
      return EdgeTest();
    return VertexInactivable(vb) ? bitB : 0;
  }
  if (da == 2 && db == 2)
  {
    // The angle at a flat vertex between its two edges; a free loop of a one-contour domain may
    // not turn more than the vertex tangency allows.
    VyrQelListOfTopologicalObject others;
    const auto angleAt = [this](VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& list, double& angle) {
      EdgesAt(vertex, list);
      if (list.Size() != 2)
        return false;
      angle = vertex->GetAngle(EdgeAt(list, 0), EdgeAt(list, 1), -1.0, 0, 0, 0);
      if (angle == -1.0)
        return false;
      if (EdgeAt(list, 0)->IsFree() && EdgeAt(list, 1)->IsFree() && IsMonoContourLoop(EdgeAt(list, 0)) &&
          Degrees(angle) > _MaxVertexTangencyAngle)
        return false;
      return true;
    };
    double aa = 0.0;
    double ab = 0.0;
    if (!angleAt(va, edges, aa) || !angleAt(vb, others, ab))
      return 0;
    // With both angles at or below the limit neither vertex may be dropped. With one above it,
    // only that vertex is tried.
    if (aa <= _LimitAngle && ab <= _LimitAngle)
      return 0;
    if (aa <= _LimitAngle)
      return VertexInactivable(vb) ? bitB : 0;
    if (ab <= _LimitAngle)
      return VertexInactivable(va) ? bitA : 0;
    std::uint32_t configuration = (VertexInactivable(va) ? bitA : 0) | (VertexInactivable(vb) ? bitB : 0);
    if (!(configuration & kFirstVertex))
      return configuration;
    // Both vertices on one two-edge loop: only the flatter goes.
    VyrQelTopManager* manager = _Algorithms->GetTopManager();
    // The key is reserved before edges are marked and released afterwards; a return added in
    // between would leave it reserved.
    manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    EdgeAt(edges, 0)->SetCurrentKey();
    EdgeAt(edges, 1)->SetCurrentKey();
    if (EdgeAt(others, 0)->HasCurrentKey())
      configuration &= ab <= aa ? bitA : bitB;
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return configuration;
  }
  if (da == 2)
    return DetectChainConfiguration(va, vb, s, bitA);
  if (da == 3 && db == 3)
    return DetectJunctionConfiguration(va, vb, s);
  return DetectJunctionCase(va, vb, s, da, db);
}

// Collapse is the default. The hole search and the cut are tried only on an open topology with an
// end of degree 3, and the cut only when kCutAtJunctions is set.
std::uint32_t VyrQelTopAreaOperMicroEdge::DetectJunctionCase(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s, int da,
                                                             int db)
{
  if (IsClosedTopology() || (da != 3 && db != 3))
    return GetCollapseConfiguration();
  if (SearchEdgeInHoleContour(va, vb) == kLinkedEdge)
    return kLinkedEdge;
  if (_EdgeOptions & kCutAtJunctions)
    return CutAtJunctions(va, vb, s);
  return GetCollapseConfiguration();
}

// For two ends of degree 3. Unlike DetectJunctionCase, it tries the hole search and the cut on a
// closed topology as well.
std::uint32_t VyrQelTopAreaOperMicroEdge::DetectJunctionConfiguration(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s)
{
  if (const std::uint32_t hole = SearchEdgeInHoleContour(va, vb))
    return hole;
  if (!(_EdgeOptions & kCutAtJunctions))
    return GetCollapseConfiguration();
  return CutAtJunctions(va, vb, s);
}

// Looks for an edge to cut at each end. On an open topology a vertex without three edges answers
// S_FALSE, which is no failure and just leaves its side null; a real failure at either end gives
// up both.
std::uint32_t VyrQelTopAreaOperMicroEdge::CutAtJunctions(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s)
{
  const double tangency = std::max(_MaxEdgeTangencyAngle, 30.0);
  VyrQelTopEdge* atA = nullptr;
  VyrQelTopEdge* atB = nullptr;
  if (FAILED(SearchEdgeToCutAtVertex(va, kCutAngle, tangency, atA)) ||
      FAILED(SearchEdgeToCutAtVertex(vb, kCutAngle, tangency, atB)))
    return 0;
  return ChooseEdgeToCut(va, vb, atA, atB, s);
}

// va joins two edges and vb is a junction. An angle at va above the limit favours dropping va;
// otherwise a closed topology may collapse the edge, and an open one decides by length.
std::uint32_t VyrQelTopAreaOperMicroEdge::DetectChainConfiguration(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s,
                                                                   std::uint32_t bitA)
{
  const bool closed = IsClosedTopology();
  VyrQelListOfTopologicalObject edges;
  EdgesAt(va, edges);
  if (edges.Size() != 2)
    return 0;
  const double angle = va->GetAngle(EdgeAt(edges, 0), EdgeAt(edges, 1), -1.0, 0, 0, 0);
  if (angle == -1.0)
    return 0;
  const double length = _Edge->GetLengthOnTess();
  // Prefers dropping va and, on an open topology only, falls back on cutting a neighbour.
  const auto sharp = [&]() -> std::uint32_t {
    if (VertexInactivable(va))
      return bitA;
    return closed ? 0 : ChainSearch(va, vb, edges, s);
  };
  if (angle > _LimitAngle)
    return sharp();
  // When cuts are required the collapse is barred, and nothing else is offered here.
  if (closed)
    return (_EdgeOptions & kCutAtJunctions) ? 0 : GetCollapseConfiguration();
  // With a minimum size of 10, a length of 0.05 may still drop va, 0.5 goes to ChainSearch alone,
  // and 2 is left as it is.
  if (length < 0.01 * _MinSize)
    return sharp();
  if (length >= 0.1 * _MinSize)
    return 0;
  return ChainSearch(va, vb, edges, s);
}

// Gathers up to two candidates, the other edge at va and one found at vb, and leaves the choice to
// ChooseEdgeToCut, which accepts null for either. edgesAtA must hold exactly two edges.
std::uint32_t VyrQelTopAreaOperMicroEdge::ChainSearch(VyrQelTopVertex* va, VyrQelTopVertex* vb,
                                                      VyrQelListOfTopologicalObject& edgesAtA, int s)
{
  const bool closed = IsClosedTopology();
  VyrQelTopEdge* chain = EdgeAt(edgesAtA, 0) == _Edge ? EdgeAt(edgesAtA, 1) : EdgeAt(edgesAtA, 0);
  if (chain && ((!closed && chain->IsLoop()) || !EdgeInactivable(chain) || IsExcluded(chain)))
    chain = nullptr;
  VyrQelTopEdge* transverse = nullptr;
  VyrQelListOfTopologicalObject edges;
  EdgesAt(vb, edges);
  if (edges.Size() != 3)
  {
    // Without exactly three edges at vb a closed topology gives up, while an open one goes on with
    // the chain edge alone.
    if (closed)
      return 0;
  }
  else if (FAILED(SearchEdgeToCutAtVertex(vb, kCutAngle, std::max(_MaxEdgeTangencyAngle, 30.0), transverse)))
    transverse = nullptr;
  return ChooseEdgeToCut(va, vb, chain, transverse, s);
}

// edge goes in and out. A non-null one is taken as the candidate and only checked; null asks for a
// choice between the two other edges at vertex. On S_OK it holds the edge to cut, or null when
// none is suitable. A vertex without three edges gives E_FAIL on a closed topology, S_FALSE on an
// open one.
HRESULT VyrQelTopAreaOperMicroEdge::SearchEdgeToCutAtVertex(VyrQelTopVertex* vertex, double maxAngle,
                                                            double tangency, VyrQelTopEdge*& edge)
{
  if (!_Edge || !_Algorithms)
    return E_UNEXPECTED;
  if (!vertex)
    return E_INVALIDARG;
  if (!_Algorithms->GetTopManager())
  {
    edge = nullptr;
    return S_OK;
  }
  const bool closed = IsClosedTopology();
  VyrQelTopEdge* candidate = edge;
  VyrQelTopEdge* others[2] = {nullptr, nullptr};
  if (!candidate)
  {
    VyrQelListOfTopologicalObject edges;
    EdgesAt(vertex, edges);
    if (edges.Size() != 3)
      return closed ? E_FAIL : S_FALSE;
    int count = 0;
    for (int i = 0; i < 3 && count < 2; ++i)
      if (EdgeAt(edges, i) != _Edge)
        others[count++] = EdgeAt(edges, i);
    if (count != 2)
      return closed ? E_FAIL : S_FALSE;
    const double step = closed ? -1.0 : 0.02 * _MeshSize;
    const unsigned char third = closed ? 0 : 1;
    double g1 = vertex->GetAngle(_Edge, others[0], step, 0, 0, third);
    double g2 = vertex->GetAngle(_Edge, others[1], step, 0, 0, third);
    if (g1 == -1.0 || g2 == -1.0)
      return VYR_FAIL("no angle between the micro-edge and one of the other edges");
    g1 = Degrees(g1);
    g2 = Degrees(g2);
    // With maxAngle at 135, angles of 120 and 150 pick the first edge, and 150 and 120 the second;
    // 100 and 120 leave no candidate.
    if (g1 <= maxAngle && g2 > maxAngle)
      candidate = others[0];
    else if (g2 <= maxAngle && g1 > maxAngle)
      candidate = others[1];
    else if (g1 > maxAngle && g2 > maxAngle)
    {
      if (g2 < g1 && others[1]->IsDouble())
        candidate = others[1];
      else if (others[0]->IsDouble())
        candidate = others[0];
    }
  }
  else
    others[0] = others[1] = candidate;
  // Cleared once the candidate is saved, so a later S_OK that rejects it reports null.
  edge = nullptr;
  if (!candidate)
    return S_OK;
  if (!closed && candidate->IsLoop())
    return S_OK;
  // Both other edges must pass, not just the candidate; a supplied candidate fills both slots and
  // is tested twice. A missing face angle is a failure, one that is too large only a refusal.
  for (VyrQelTopEdge* other : others)
  {
    const double faces = FaceAngleDegrees(other);
    if (faces < 0.0)
      return VYR_FAIL("an other edge has no angle between its faces");
    if (faces > tangency)
      return S_OK;
  }
  if (!EdgeInactivable(candidate) || IsExcluded(candidate))
    return S_OK;
  edge = candidate;
  return S_OK;
}

// Tells at which end of the bound edge, in its own direction, the given edge is attached. One
// touching both ends is reported at the first; one touching neither is logged under name and gives
// 0.
std::uint32_t VyrQelTopAreaOperMicroEdge::ShiftCode(VyrQelTopEdge* edge, const char* name) const
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (Touches(edge, start))
    return kShiftAtFirst;
  if (Touches(edge, end))
    return kShiftAtSecond;
  VYR_QEL_LOG_ERROR(name, E_FAIL);
  return 0;
}

// Picks the neighbour to act on, and whether to take it whole or shift it. The vertices and the
// sign go unused, since ShiftCode finds the side from the bound edge. The choice is left in
// _LinkedEdge; a shift with two candidates may also set _SecondEdge.
std::uint32_t VyrQelTopAreaOperMicroEdge::ChooseEdgeToCut(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopEdge* first,
                                                          VyrQelTopEdge* second, int)
{
  const bool closed = IsClosedTopology();
  const double length = _Edge->GetLengthOnTess();
  // Below this length a neighbour is taken whole. With a minimum size of 1 and a micro-edge of
  // 0.2, the limit is 2 on a closed topology and 0.4 on an open one.
  const double cutLength = closed ? 2.0 * _MinSize : std::min(_MinSize, 2.0 * length);
  // A short edge is taken whole when neither of its ends is flat.
  const auto whole = [this](VyrQelTopEdge* edge) -> std::uint32_t {
    if (!NoFlatEnd(edge))
      return 0;
    _LinkedEdge = edge;
    return kLinkedEdge;
  };
  const auto shift = [this](VyrQelTopEdge* edge, const char* name, bool forceSecond) -> std::uint32_t {
    const std::uint32_t code = ShiftCode(edge, name);
    if (code == 0)
      return 0;
    _LinkedEdge = edge;
    return forceSecond ? kShiftAtSecond : code;
  };
  if (!first && !second)
    return 0;
  if (!first)
  {
    if (second->IsFree())
      return 0;
    // A short edge with an end of degree 2 gives 0: whole does not fall back on a shift.
    if (second->GetLengthOnTess() < cutLength)
      return whole(second);
    return shift(second, "\"invalid edgeToCut2\"", closed);
  }
  if (!second)
  {
    if (first->IsFree())
      return 0;
    if (first->GetLengthOnTess() < cutLength)
      return whole(first);
    return shift(first, "\"invalid edgeToCut1\"", false);
  }
  const bool firstFree = first->IsFree();
  const bool secondFree = second->IsFree();
  if (firstFree && secondFree)
    return 0;
  const double firstLength = first->GetLengthOnTess();
  const double secondLength = second->GetLengthOnTess();
  const bool firstShort = firstLength < cutLength;
  const bool secondShort = secondLength < cutLength;
  if (firstShort && secondShort)
  {
    // The shorter goes unless it is free. Two free edges were ruled out above, so the other one is
    // then usable.
    VyrQelTopEdge* shorter = firstLength < secondLength ? first : second;
    VyrQelTopEdge* other = shorter == first ? second : first;
    return whole(shorter->IsFree() ? other : shorter);
  }
  // On a closed topology a single short edge is taken whole unless it is free; on an open one the
  // pair goes on to the shift below.
  if (closed)
  {
    if (firstShort && !firstFree)
      return whole(first);
    if (!firstShort && secondShort && !secondFree)
      return whole(second);
  }
  // The longer edge is shifted, second on a tie, but never a free one. Lengths of 3 and 5 shift
  // second and keep first; if second is free, first is shifted instead.
  const bool cutSecond = !secondFree && (!(firstLength > secondLength) || firstFree);
  VyrQelTopEdge* cut = cutSecond ? second : first;
  VyrQelTopEdge* kept = cutSecond ? first : second;
  const std::uint32_t code = cutSecond ? shift(second, "\"invalid edgeToCut2\"", closed)
                                       : shift(first, "\"invalid edgeToCut1\"", false);
  if (code && !kept->IsFree() && !kept->IsLoop())
    _SecondEdge = kept;
  (void)cut;
  return code;
}

// For a free edge on the contour of a hole, proposes one of the two edges next to it on that
// contour. It returns either kLinkedEdge, with _LinkedEdge set, or 0, so the two callers may test
// the result differently.
std::uint32_t VyrQelTopAreaOperMicroEdge::SearchEdgeInHoleContour(VyrQelTopVertex* va, VyrQelTopVertex*)
{
  VyrQelTopEdge* edge = _Edge;
  if (!edge->IsFree() || !edge->IsInHoleContour(0))
    return 0;
  VyrQelTopEdgeUse* use = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  for (VyrQelTopEdgeUse* u = edge->GetFirstUse(); u; u = u->GetNextRadial())
  {
    VyrQelTopDomainContour* c = u->GetContour();
    VyrQelTopDomain* d = c ? c->GetDomain() : nullptr;
    if (d && d->HasStatus(VyrQelTopStatus::Active))
    {
      use = u;
      contour = c;
      domain = d;
      break;
    }
  }
  if (!use || !contour->HasStatus(VyrQelTopStatus::Active))
    return 0;

  const auto usable = [](VyrQelTopEdgeUse* u) -> VyrQelTopEdge* {
    VyrQelTopEdge* e = u ? u->GetEdge() : nullptr;
    if (e && e->HasStatus(VyrQelTopStatus::Active) && e->HasStatus(VyrQelTopStatus::External) && e->IsDouble())
      return e;
    return nullptr;
  };
  VyrQelTopEdge* found[2] = {usable(contour->GetPrevComponent(use)), usable(contour->GetNextComponent(use))};
  // When the previous and next edges are the same, it is examined only once; otherwise it would
  // compete with itself below.
  if (found[1] == found[0])
    found[1] = nullptr;

  VyrQelTopEdge* candidates[2] = {nullptr, nullptr};
  double ratios[2] = {0.0, 0.0};
  double lengths[2] = {0.0, 0.0};
  int count = 0;
  // IsSharpenableEdge is given the tangency in radians, whereas the face angle further down is
  // compared in degrees.
  const double tangency = _MaxEdgeTangencyAngle * std::numbers::pi / 180.0;
  for (VyrQelTopEdge* c : found)
  {
    if (!c)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    c->GetCurrentVertices(start, end);
    VyrQelTopVertex* x = start == va ? start : end;
    VyrQelTopVertex* y = x == start ? end : start;
    if (!x || !y || x->GetDegree(0) >= 4 || y->GetDegree(0) == 2)
      continue;
    if (!EdgeInactivable(c) ||
        VyrQelTopAreaSimplificationCriteria::IsSharpenableEdge(nullptr, c, _MeshSize, tangency, 0.2 * _MinSize))
      continue;
    // A face angle that stays negative does not disqualify the edge. The ratio starts at 0, below
    // the 0.1 required, so an edge for which none is computed is rejected.
    double faceAngle = -1.0;
    double ratio = 0.0;
    bool inverted = false;
    VyrQelTopGroupingServices::ComputeEdgeLockCriteria(c, _MeshSize, &faceAngle, &ratio, &inverted, 0);
    if ((faceAngle >= 0.0 && faceAngle > _MaxEdgeTangencyAngle) || ratio < 0.1 || inverted)
      continue;
    candidates[count] = c;
    ratios[count] = ratio;
    lengths[count] = c->GetLengthOnTess();
    ++count;
  }
  if (count == 0)
    return 0;
  if (count == 1)
  {
    _LinkedEdge = candidates[0];
    return kLinkedEdge;
  }

  const int shorter = lengths[0] < lengths[1] ? 0 : 1;
  int chosen = -1;
  if (domain->IsOnPlane())
  {
    // A candidate qualifies when each domain met across it, walking its uses, is planar; a use
    // outside D whose domain is inactive, or that has none, counts against it.
    bool qualifies[2] = {false, false};
    for (int i = 0; i < 2; ++i)
    {
      int uses = 0;
      int planar = 1;
      bool allInDomain = true;
      for (VyrQelTopEdgeUse* u = candidates[i]->GetFirstUse(); u; u = u->GetNextRadial())
      {
        ++uses;
        VyrQelTopDomainContour* c = u->GetContour();
        VyrQelTopDomain* d = c ? c->GetDomain() : nullptr;
        if (d == domain)
          continue;
        allInDomain = false;
        if (d && d->HasStatus(VyrQelTopStatus::Active))
        {
          if (d->IsOnPlane())
            ++planar;
          break;
        }
      }
      if (allInDomain)
        ++planar;
      qualifies[i] = planar == uses;
    }
    // A lone qualifier wins unless both ratios exceed 0.9; length then decides, even in favour of
    // the edge that does not qualify.
    if (qualifies[0] && qualifies[1])
      chosen = shorter;
    else if (qualifies[0] || qualifies[1])
      chosen = (ratios[0] > 0.9 && ratios[1] > 0.9) ? shorter : (qualifies[0] ? 0 : 1);
  }
  // Reached when planarity has not decided. Ratios of 0.5 and 0.7 give q of about 0.71, so the
  // edge with 0.7 is chosen; 0.7 and 0.8 give 0.875, close enough for the shorter edge to win.
  if (chosen < 0)
  {
    const double low = std::min(ratios[0], ratios[1]);
    const double high = std::max(ratios[0], ratios[1]);
    const double q = high > 0.0 ? low / high : 1.0;
    chosen = q <= 0.8 ? (ratios[0] > ratios[1] ? 0 : 1) : shorter;
  }
  _LinkedEdge = candidates[chosen];
  return kLinkedEdge;
}
