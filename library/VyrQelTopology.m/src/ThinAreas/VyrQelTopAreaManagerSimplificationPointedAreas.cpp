// The pointed areas among the bad-area tests of the simplification: whether the corner of a pointed
// area opens wide enough to be meshed as it is, and which of the pointed areas that meet at one
// vertex give way.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopBadAreasLocal.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

using namespace VyrQelTopBadAreasLocal;

namespace
{
constexpr int kMaxPointedPasses = 3;
// For unit tangents this dot product corresponds to about 95 degrees, so one side alone has to
// swing slightly past a right angle before it counts as turning back.
constexpr double kTurningBack = -0.085;
constexpr double kPointedStepShare = 0.1;      // of the width limit

// The cosine falls as the angle grows, so a test such as c < Cosine(80.0) reads as "the corner is
// wider than 80 degrees", and c > Cosine(120.0) as "narrower than 120".
double Cosine(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

double TriangleHeight(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b, VyrQelTopPositionOnArea* c)
{
  // The result is the smallest of the triangle's heights, so a long sliver gives a small value
  // however far its corners lie from the tip.
  double p[3][3] = {};
  a->GetCoor(p[0]);
  b->GetCoor(p[1]);
  c->GetCoor(p[2]);
  return VyrQelMath::ComputeMinTriangleHeight(p[0], p[1], p[2]);
}

// Whether two edge uses follow each other around a pointed end: at a pointed start side 2's use
// comes just before side 1's in the contour, at a pointed end just after it.
bool FollowAroundTip(VyrQelTopEdgeUse* side1, VyrQelTopEdgeUse* side2, bool pointedStart)
{
  return pointedStart ? side2->GetNextInContour() == side1 : side1->GetNextInContour() == side2;
}

// The walk of the two sides of a pointed area from its tip, that tells whether the corner opens
// wide enough within the long size to be meshed as it is.
class PointedWalk
{
public:
  PointedWalk(VyrQelTopAreaManager& manager, VyrQelTopPositionOnArea* p, VyrQelTopPositionOnArea* q,
              bool pointedStart, double width, double longSize, double tol)
      : _manager(manager), _p(p), _q(q), _copyP(*p), _copyQ(*q), _width(width), _longSize(longSize), _tol(tol),
        _step(kPointedStepShare * width), _forward(pointedStart ? 1.0 : -1.0)
  {}

  // The answer of the single-area case after its first test failed.
  bool IsBad(double closedCosine, double wideCosine, double narrowCosine, unsigned char closedAtOpenEnd)
  {
    // Without a tangent at the tip on both sides there is no reference for the turn-back test, so
    // the area is not called bad.
    if (!StartInside() || !TangentsAt(_p, _q, _tangentP, _tangentQ))
      return false;
    for (int pass = 1; pass <= kMaxPointedPasses; ++pass)
    {
      // The copies keep their places between passes. A later pass therefore goes on from where the
      // last one stopped, and takes a single step if the height is still over the width.
      const bool turnedBack = Cycle();
      if (turnedBack)
        return false;
      // The corner has opened at least as wide as the angle behind closedCosine, so the walk has
      // its answer and only the final size tests remain.
      if (_cosine <= closedCosine)
      {
        Trace(pass);
        break;
      }
      // The walk gives up once two passes lie behind this one, so that at most three run.
      const int behind = pass - 1;
      // Another pass is worth it only while the corner is higher than the width, its angle is just
      // short of the target and a side can still move. If _MinAngle were 20 degrees, the caller's
      // bounds would be 19.8 and 19 degrees: a corner of 19.5 degrees gets another pass, one of 18
      // gives up.
      if (_height <= _width || _cosine >= wideCosine || BothAtEnds() || behind >= 2)
        return false;
      if (pass == kMaxPointedPasses)
        Trace(pass);
    }
    // This point is reached through the break above, so the corner is wide enough in angle. With a
    // width of 2 and a long size of 10, a height of 2.1 with both copies 6 from the tip makes the
    // area bad. A corner that fails this can still be bad through its angle alone, if its open end
    // is not closed.
    const bool tall = _height > _width && _distanceP < _longSize && _distanceQ < _longSize;
    return tall || (_cosine < narrowCosine && !closedAtOpenEnd);
  }

private:
  // When the tip is a vertex between two long edges, start one step short of the width inside.
  bool StartInside()
  {
    VyrQelTopEdge* edgeP = _p->GetEdge();
    VyrQelTopEdge* edgeQ = _q->GetEdge();
    // Both edges must be longer than the width, so that the jump of nine tenths of it stays short
    // of their far ends. In other cases the copies start at the tip itself.
    if (_p->GetVertex() && _p->GetVertex() == _q->GetVertex() && edgeP != edgeQ && edgeP && edgeQ &&
        edgeP->GetLengthOnTess() > _width && edgeQ->GetLengthOnTess() > _width)
    {
      // With a width of 2 the step is 0.2 and the jump is 1.8, so the first step of the walk
      // brings both copies to 2.0 along their edges.
      const double inside = _width - _step;
      _copyP.Move(_forward * inside, _tol, nullptr, nullptr);
      _copyQ.Move(-_forward * inside, _tol, nullptr, nullptr);
    }
    return true;
  }

  static bool TangentsAt(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b, VyrMathVector& ta,
                         VyrMathVector& tb)
  {
    double t1[3] = {0.0, 0.0, 0.0};
    double t2[3] = {0.0, 0.0, 0.0};
    // A position without an edge, or an edge that gives no tangent there, leaves ta and tb
    // untouched, so callers must look at the result before they use them.
    if (!a->GetEdge() || !b->GetEdge() || FAILED(a->GetEdge()->GetTangentOnTess(a->GetAbscissa(), t1, -1.0, 0)) ||
        FAILED(b->GetEdge()->GetTangentOnTess(b->GetAbscissa(), t2, -1.0, 0)))
      return false;
    ta = VyrMathVector(t1);
    tb = VyrMathVector(t2);
    return true;
  }

  // Steps both copies until the corner is too long or too high; true when the sides turn back.
  // It also ends once both copies stand at the ends of their edges, where stepping changes nothing.
  bool Cycle()
  {
    while (true)
    {
      // The two sides run in opposite directions along the contour, so the copies need opposite
      // signs to both move away from the tip. A result other than zero is kept as "this copy has
      // reached the end of its edge".
      _endP = _copyP.Move(_forward * _step, _tol, nullptr, nullptr) != 0;
      _endQ = _copyQ.Move(-_forward * _step, _tol, nullptr, nullptr) != 0;
      // The clamp keeps rounding from pushing the cosine outside [-1, 1], where the acos in Trace
      // would give NaN.
      _cosine = std::clamp(_manager.GetCosinus(_p, &_copyP, &_copyQ), -1.0, 1.0);
      _height = TriangleHeight(_p, &_copyP, &_copyQ);
      // Both distances are taken from _p, as are the angle and the height, so _p stands for the
      // tip of the corner even when _q is a separate position.
      _distanceP = (Coordinates(&_copyP) - Coordinates(_p)).Norm();
      _distanceQ = (Coordinates(&_copyQ) - Coordinates(_p)).Norm();
      if (_distanceP > _longSize || _distanceQ > _longSize || _height > _width)
        return false;
      VyrMathVector tp;
      VyrMathVector tq;
      // A step where a tangent can't be had skips the turn-back test and the walk goes on.
      if (TangentsAt(&_copyP, &_copyQ, tp, tq))
      {
        const double sp = tp * _tangentP;
        const double sq = tq * _tangentQ;
        // The tangents are compared with those at the tip, not with those of the step before, so a
        // slow bend adds up. Values of -0.05 and 0.3 let the walk go on, while -0.05 and -0.01
        // stop it because both sides lean back.
        if ((sp < 0.0 && sq < 0.0) || sp < kTurningBack || sq < kTurningBack)
          return true;
      }
      if (BothAtEnds())
        return false;
    }
  }

  bool BothAtEnds() const { return _endP && _endQ; }

  void Trace(int pass) const
  {
    if (pass > 1 && PrintOn())
      VyrQelTraceServices::_Print->TraPrint("Success to iterate after iPass=%d iterations, angle=%f \n\n", pass,
                                            std::acos(_cosine) * 180.0 / std::numbers::pi);
  }

  VyrQelTopAreaManager& _manager;
  // _p and _q stay at the tip for the whole walk; only the copies below are moved, so the area's
  // own positions don't change.
  VyrQelTopPositionOnArea* _p;
  VyrQelTopPositionOnArea* _q;
  VyrQelTopPositionOnArea _copyP;
  VyrQelTopPositionOnArea _copyQ;
  // Set once in IsBad before the first pass, and from then on the fixed reference for the
  // turn-back test.
  VyrMathVector _tangentP;
  VyrMathVector _tangentQ;
  double _width;
  double _longSize;
  double _tol;
  double _step;
  // 1 for an area pointed at its start and -1 for one pointed at its end: the sign that leads side
  // 1 away from the tip. Side 2 uses the opposite sign.
  double _forward;
  double _cosine = 1.0;
  double _height = 0.0;
  double _distanceP = 0.0;
  double _distanceQ = 0.0;
  bool _endP = false;
  bool _endQ = false;
};
}  // namespace

unsigned char VyrQelTopAreaManagerSimplification::IsAreaBadPointeNew(VyrQelTopArea* area)
{
  // The result is 1 for a bad area and 0 for one that may stay. The tests run from broken
  // topology, through wide corners with short sides, to the angle and size of the corner, so the
  // later ones can rely on complete positions, edges and a shared contour.
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!area || !manager || area->IsDeleted())
    return 1;
  if (!area->Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe))
    return 0;
  const bool pointedStart = area->Is(VyrQelTopAreaIsEnd1Pointe) != 0;
  // Ends are numbered 1 and 2, so 3 - tipEnd is the opposite one: p and q are the tip on sides 1
  // and 2, r and t the open end on the same sides.
  const int tipEnd = pointedStart ? 1 : 2;
  VyrQelTopPositionOnArea* p = area->GetPtOnArea(1, tipEnd);
  VyrQelTopPositionOnArea* q = area->GetPtOnArea(2, tipEnd);
  VyrQelTopPositionOnArea* r = area->GetPtOnArea(1, 3 - tipEnd);
  VyrQelTopPositionOnArea* t = area->GetPtOnArea(2, 3 - tipEnd);
  if (!p || !q || !r || !t)
    return 1;
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (p->GetVertex() && q->GetVertex() != p->GetVertex())
  {
    if (print)
      print->TraPrint("\n IsAreaBadPointeNew: Vertex differents pour la zone mince pointe %d \n", area->GetTag());
    area->Dump();
    return 1;
  }
  VyrQelTopEdgeUse* useP = p->GetEdgeUse();
  VyrQelTopEdgeUse* useQ = q->GetEdgeUse();
  if (!useP || !useQ || !useP->GetContour() || useP->GetContour() != useQ->GetContour())
    return 1;
  if (p->GetVertex() && !FollowAroundTip(useP, useQ, pointedStart))
    return 1;
  VyrQelTopEdge* edgeP = p->GetEdge();
  VyrQelTopEdge* edgeQ = q->GetEdge();
  if (!edgeP || !edgeQ)
    return 1;
  // One edge may form both sides only if it is a loop, or if the tip does not lie at a vertex.
  if (edgeP == edgeQ && !edgeP->IsLoop() && p->GetVertex())
  {
    if (print)
      print->TraPrint("\n IsAreaBadPointeNew: Edges identiques pour la zone mince pointe %d \n", area->GetTag());
    area->Dump();
    return 1;
  }
  // This comes after the topology tests, so an area pointed at both ends is still bad when its
  // contour or vertices don't fit; otherwise it passes without any angle test.
  if (area->Is(VyrQelTopAreaIsEnd1Pointe) && area->Is(VyrQelTopAreaIsEnd2Pointe))
    return 0;

  double tangent[3] = {0.0, 0.0, 0.0};
  // Only the success of the two calls counts here: an edge that gives no tangent at the tip makes
  // the area bad. The values themselves are not read.
  if (FAILED(edgeP->GetTangentOnTess(p->GetAbscissa(), tangent, -1.0, 0)) ||
      FAILED(edgeQ->GetTangentOnTess(q->GetAbscissa(), tangent, -1.0, 0)))
    return 1;
  const double c = std::clamp(GetCosinus(p, r, t), -1.0, 1.0);
  const double l1 = SideLength(area, 1);
  const double l2 = SideLength(area, 2);
  const double width = GetWidthLimit();
  // A corner wider than 120 degrees is bad as soon as one of its sides is shorter than the width.
  if (c < Cosine(120.0) && (l1 < width || l2 < width))
    return 1;

  VyrQelTopAreaPropagation chain;
  chain.Build(area, 1, 0.0);
  const bool closed = TopologyIsClosed(manager);
  if (c < Cosine(80.0) && c > Cosine(120.0))
  {
    // A side passes if it or its whole edge is long enough, if its far vertex has a degree below
    // 3, or if the topology is open and the whole chain is short on that side. Both sides must
    // pass for the area to be bad. At 100 degrees with a width of 2, sides of 3 and 4 pass at
    // once.
    const auto passes = [&](double length, VyrQelTopEdge* edge, VyrQelTopPositionOnArea* far, int side) {
      if (length >= width || edge->GetLengthOnTess() > width)
        return true;
      if (far->GetVertex() && far->GetVertex()->GetDegree(0) < 3)
        return true;
      return !closed && chain.GetSideLength(side) < width;
    };
    if (passes(l1, edgeP, r, 1) && passes(l2, edgeQ, t, 2))
    {
      if (PrintOn() && (chain.GetSideLength(1) < width || chain.GetSideLength(2) < width))
        print->TraPrint("IsAreaBadPointeNew: zone mince pointe %d de propagation plus courte que la taille\n",
                        area->GetTag());
      return 1;
    }
  }

  // A side this long ends the tests with "not bad", before the place in the chain is looked at.
  if (l1 > 1.5 * GetMaxSize() || l2 > 1.5 * GetMaxSize())
    return 0;
  const ChainPlace place = PlaceInChain(area, chain);
  const double h = TriangleHeight(p, r, t);
  // With a maximum size of 10 and a maximum mesh size of 11, the smaller of 12 and 11 applies, so
  // the long size is 11.
  const double longSize = std::min(1.2 * GetMaxSize(), GetMaxMeshSize());
  const double tol = kPositionTolerance * GetScaleFactor();
  if (place.count == 1)
  {
    const double distanceR = (Coordinates(r) - Coordinates(p)).Norm();
    const double distanceT = (Coordinates(t) - Coordinates(p)).Norm();
    // The straight-sided triangle p, r, t is tried first; the stepwise walk along the edges is
    // needed only when it does not settle the matter.
    if (c < Cosine(0.99 * _MinAngle) && h > width && distanceR < longSize && distanceT < longSize)
      return 1;
    const unsigned char closedAtOpenEnd = area->IsClosedArea(pointedStart ? 2 : 1, 0, 0, kClosedTolerance) == 1;
    PointedWalk walk(*this, p, q, pointedStart, width, longSize, tol);
    // The bound of 0.3 corresponds to about 72.5 degrees, so a corner wider than that is bad even
    // when it is not tall, unless the open end is closed.
    return walk.IsBad(Cosine(0.99 * _MinAngle), Cosine(0.95 * _MinAngle), 0.3, closedAtOpenEnd) ? 1 : 0;
  }
  // From here on the area belongs to a chain. A corner over 120 degrees is bad whatever the
  // lengths of its sides.
  if (c < -0.5)
    return 1;
  // Corners between 90 and 120 degrees are bad only if the chain has a closed free end, the
  // normals are perpendicular and the chain test agrees.
  if (c < 0.0 && place.freeEnd >= 1 && place.freeEnd <= 2 &&
      area->IsClosedArea(place.freeEnd, 2.0, 0, kClosedTolerance) == 1 && NormalsArePerpendicular(area, place))
    return PerpendicularChainIsBad(area, place) ? 1 : 0;
  return 0;
}

namespace
{
// The positions of the open and the pointed ends of a pointed area: an area pointed at both ends
// is taken as pointed at its start.
struct PointedEnds
{
  VyrQelTopPositionOnArea* open[2] = {nullptr, nullptr};
  VyrQelTopPositionOnArea* tip[2] = {nullptr, nullptr};
  int tipEnd = 1;

  explicit PointedEnds(VyrQelTopArea* area)
  {
    tipEnd = area->Is(VyrQelTopAreaIsEnd1Pointe) ? 1 : 2;
    for (int side = 1; side <= 2; ++side)
    {
      tip[side - 1] = area->GetPtOnArea(side, tipEnd);
      open[side - 1] = area->GetPtOnArea(side, 3 - tipEnd);
    }
  }
  bool IsComplete() const { return open[0] && open[1] && tip[0] && tip[1]; }
};

// The checks of the pointed-area test on the sides' contours: false when the area must go.
bool SidesFollowAroundTip(const PointedEnds& ends)
{
  VyrQelTopEdgeUse* use1 = ends.open[0]->GetEdgeUse();
  VyrQelTopEdgeUse* use2 = ends.open[1]->GetEdgeUse();
  // Without an edge use and a contour on both sides the order can't be judged, so the area gets
  // the benefit of the doubt.
  if (!use1 || !use2 || !use1->GetContour() || !use2->GetContour())
    return true;
  if (use1->GetContour() != use2->GetContour())
    return false;
  return FollowAroundTip(use1, use2, ends.tipEnd == 1);
}

VyrQelTopVertex* TipVertex(VyrQelTopArea* area, int end)
{
  VyrQelTopPositionOnArea* position = area->GetPtOnArea(1, end);
  return position ? position->GetVertex() : nullptr;
}

bool IsClosedEdge(VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // An edge without vertices does not count as closed.
  return start && start == end;
}

// The sum of the two direction values of an area halfway between its tip and its open end.
double DirectionHalfway(VyrQelTopAreaManager& manager, const PointedEnds& ends, double tol)
{
  VyrQelTopPositionOnArea* middle[2] = {nullptr, nullptr};
  std::vector<VyrQelTopPositionOnArea> made;
  // The reserve is required: middle keeps pointers into this vector, and a reallocation at the
  // second emplace_back would leave the first one dangling.
  made.reserve(2);
  for (int side = 0; side < 2; ++side)
  {
    made.emplace_back(*ends.tip[side]);
    made.back().MoveAbsc(0.5 * (ends.tip[side]->GetAbscissa() + ends.open[side]->GetAbscissa()), tol);
    middle[side] = &made.back();
  }
  double first = 0.0;
  double second = 0.0;
  manager.CheckDirection(*middle[0], *middle[1], &first, &second, Cosine(45.0) - 1e-5, -Cosine(45.0));
  return first + second;
}
}  // namespace

HRESULT VyrQelTopAreaManagerSimplification::SolveConflictingPointedAreas()
{
  // The pointed areas of each vertex, in the order the areas come.
  VyrQelMapPtrToPtr byVertex(192, 100);
  std::vector<std::vector<VyrQelTopArea*>> lists;
  // Areas are first grouped by the vertex at their tip, then compared pair by pair within each
  // group. Nothing is deleted while the area list is being walked.
  for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted())
      continue;
    for (int end = 1; end <= 2; ++end)
    {
      if (!area->Is(end == 1 ? VyrQelTopAreaIsEnd1Pointe : VyrQelTopAreaIsEnd2Pointe))
        continue;
      VyrQelTopVertex* vertex = TipVertex(area, end);
      if (!vertex)
        continue;
      void* slot = nullptr;
      if (byVertex.Lookup(vertex, slot) < 0)
      {
        lists.emplace_back();
        // The map holds the number of the list counted from 1, so the first vertex gets 1 and its
        // areas are in lists[0]. A pointer to the list would not do, as lists moves its elements
        // when it grows.
        slot = reinterpret_cast<void*>(lists.size());
        byVertex.Add(vertex, slot);
      }
      std::vector<VyrQelTopArea*>& list = lists[reinterpret_cast<std::size_t>(slot) - 1];
      // An area whose two pointed ends share one vertex comes here twice; a second entry would
      // make it conflict with itself.
      if (std::find(list.begin(), list.end(), area) == list.end())
        list.push_back(area);
    }
  }

  const double tol = kPositionTolerance * GetScaleFactor();
  VyrTrace* print = VyrQelTraceServices::_Print;
  for (int v = 0; v < byVertex.Size(); ++v)
  {
    void* vertex = nullptr;
    void* slot = nullptr;
    if (!byVertex.GetElement(v, vertex, slot))
      continue;
    const std::vector<VyrQelTopArea*>& list = lists[reinterpret_cast<std::size_t>(slot) - 1];
    for (std::size_t i = 0; i < list.size(); ++i)
    {
      VyrQelTopArea* a = list[i];
      for (std::size_t j = i + 1; j < list.size() && !a->IsDeleted(); ++j)
      {
        VyrQelTopArea* b = list[j];
        if (b->IsDeleted())
          continue;
        const PointedEnds endsA(a);
        const PointedEnds endsB(b);
        if (!endsA.IsComplete() || !endsB.IsComplete())
          continue;
        VyrQelTopEdge* a1 = endsA.open[0]->GetEdge();
        VyrQelTopEdge* a2 = endsA.open[1]->GetEdge();
        // The gap is in a itself, so no other b could be compared with it and the inner loop ends.
        // A gap in b only skips that pair.
        if (!a1 || !a2 || !endsA.open[0]->GetEdgeUse() || !endsA.open[1]->GetEdgeUse() ||
            !endsA.open[0]->GetEdgeUse()->GetContour() || !endsA.open[1]->GetEdgeUse()->GetContour())
          break;
        VyrQelTopEdge* b1 = endsB.open[0]->GetEdge();
        VyrQelTopEdge* b2 = endsB.open[1]->GetEdge();
        if (!b1 || !b2)
          continue;
        // The two areas may number their sides the other way round, so both pairings count.
        const bool sameEdges = (a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1);
        if (!sameEdges || IsClosedEdge(a1) || IsClosedEdge(b1))
          continue;
        if (print)
          print->TraPrint(" Conflicting pointe areas: %u, %u, vertex = %u \n", a->GetTag(), b->GetTag(),
                          static_cast<VyrQelTopVertex*>(vertex)->GetTag());
        if (!SidesFollowAroundTip(endsA))
        {
          // The continue leads to the loop condition, which ends the comparisons of a; its
          // deletion is traced after the loop.
          a->SetDeleted();
          continue;
        }
        if (!SidesFollowAroundTip(endsB))
        {
          b->SetDeleted();
          if (print)
            print->TraPrint(" Conflicting pointe areas: area = %u deleted \n", b->GetTag());
          continue;
        }
        const bool bothEndsA = a->Is(VyrQelTopAreaIsEnd1Pointe) && a->Is(VyrQelTopAreaIsEnd2Pointe);
        const bool bothEndsB = b->Is(VyrQelTopAreaIsEnd1Pointe) && b->Is(VyrQelTopAreaIsEnd2Pointe);
        if (bothEndsA && bothEndsB)
        {
          VyrQelTopDomain* domainA = a->GetDomain();
          VyrQelTopDomain* domainB = b->GetDomain();
          const int contoursA = domainA ? domainA->GetNumberOfActiveContour() : 0;
          const int contoursB = domainB ? domainB->GetNumberOfActiveContour() : 0;
          // The area in a domain with a single active contour stays and the one in a domain with
          // several goes. Counts of 1 and 2 delete b, while 1 and 1 keep both.
          if (contoursA == 1 && contoursB > 1)
            b->SetDeleted();
          else if (contoursA > 1 && contoursB == 1)
            a->SetDeleted();
          continue;
        }
        const double sumA = DirectionHalfway(*this, endsA, tol);
        const double sumB = DirectionHalfway(*this, endsB, tol);
        // The larger sum wins: 1.4 against 0.9 deletes b. Equal sums leave both areas in place.
        if (sumA > sumB)
          b->SetDeleted();
        else if (sumB > sumA)
          a->SetDeleted();
      }
      if (a->IsDeleted() && print)
        print->TraPrint(" Conflicting pointe areas: area = %u deleted \n", a->GetTag());
    }
  }
  return S_OK;
}
