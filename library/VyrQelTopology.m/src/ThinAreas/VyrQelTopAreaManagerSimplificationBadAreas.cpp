// The tests that leave a thin area out of the simplification: open ends that a mesh of the target
// size covers anyway, pointed corners whose elements would be acceptable, areas whose shape makes
// bad elements whatever is done, areas in conflict at one vertex and areas between edges that
// cannot change.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrIQelMeshPart.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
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
constexpr double kPositionTolerance = 1e-6;   // of the scale factor
constexpr double kClosedTolerance = 1e-6;     // handed to the closed-end test
constexpr double kLengthEpsilon = 2.220446049250313e-16;
constexpr double kPerpendicularNormals = 0.2;  // |N1 . N2| below this: the normals are perpendicular
constexpr int kMaxPointedPasses = 3;
constexpr double kTurningBack = -0.085;
constexpr double kPointedStepShare = 0.1;      // of the width limit

double Cosine(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

VyrMathVector Coordinates(VyrQelTopPositionOnArea* position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position->GetCoor(xyz);
  return VyrMathVector(xyz);
}

// The unit vector from a to b; false when it cannot be normalised.
bool Unit(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b, VyrMathVector& unit)
{
  unit = Coordinates(b) - Coordinates(a);
  return unit.Normalize() == 0;
}

double TriangleHeight(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b, VyrQelTopPositionOnArea* c)
{
  double p[3][3] = {};
  a->GetCoor(p[0]);
  b->GetCoor(p[1]);
  c->GetCoor(p[2]);
  return VyrQelMath::ComputeMinTriangleHeight(p[0], p[1], p[2]);
}

// The edge use of a side whose two positions lie on one use, else null.
VyrQelTopEdgeUse* SideUse(const VyrQelTopArea* area, int side)
{
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  return start && end && start->IsOnSameEdgeUse(end, nullptr) ? start->GetEdgeUse() : nullptr;
}

double SideLength(VyrQelTopArea* area, int side)
{
  int measured = side;
  return area->GetLength(measured);
}

double LongerSide(VyrQelTopArea* area)
{
  int measured = 0;
  return area->GetLength(measured);
}

bool TopologyIsClosed(const VyrQelTopManager* manager)
{
  return manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() == 0;
}

bool PrintOn() { return VyrQelTopPrint::Get() && VyrQelTraceServices::_Print; }

unsigned EdgeTag(const VyrQelTopArea* area, int side)
{
  VyrQelTopEdgeUse* use = SideUse(area, side);
  return use && use->GetEdge() ? use->GetEdge()->GetTag() : 0u;
}

// Whether two edge uses follow each other around a pointed end: at a pointed start side 2's use
// comes just before side 1's in the contour, at a pointed end just after it.
bool FollowAroundTip(VyrQelTopEdgeUse* side1, VyrQelTopEdgeUse* side2, bool pointedStart)
{
  return pointedStart ? side2->GetNextInContour() == side1 : side1->GetNextInContour() == side2;
}

// Where an area sits in a chain, and which of its ends is free.
struct ChainPlace
{
  int count = 0;
  int freeEnd = 0;  // 1 or 2, 3 for both (a chain of one), 0 inside the chain
  VyrQelTopArea* neighbour = nullptr;
  int neighbourEnd = 0;
};

ChainPlace PlaceInChain(VyrQelTopArea* area, VyrQelTopAreaPropagation& chain)
{
  ChainPlace place;
  place.count = chain.GetNumberOfAreas();
  if (place.count == 1)
  {
    place.freeEnd = 3;
    return place;
  }
  VyrQelTopArea* first = nullptr;
  VyrQelTopArea* last = nullptr;
  int firstSide = 0;
  int lastSide = 0;
  int other = 0;
  chain.GetAreaAt(0, first, &firstSide, &other);
  chain.GetAreaAt(place.count - 1, last, &lastSide, &other);
  if (area == first)
  {
    place.freeEnd = firstSide;
    int neighbourSide = 0;
    chain.GetAreaAt(1, place.neighbour, &neighbourSide, &other);
    place.neighbourEnd = neighbourSide;
  }
  else if (area == last)
  {
    place.freeEnd = 3 - lastSide;
    int neighbourSide = 0;
    chain.GetAreaAt(place.count - 2, place.neighbour, &neighbourSide, &other);
    place.neighbourEnd = 3 - neighbourSide;
  }
  return place;
}

// The local normals of an area at its free end and of its neighbour in the chain are nearly
// perpendicular; false when one cannot be had.
bool NormalsArePerpendicular(VyrQelTopArea* area, const ChainPlace& place)
{
  if (!place.neighbour || place.freeEnd < 1 || place.freeEnd > 2)
    return false;
  double n1[3] = {0.0, 0.0, 0.0};
  double n2[3] = {0.0, 0.0, 0.0};
  if (FAILED(area->ComputeLocalNormal(place.freeEnd, n1)) ||
      FAILED(place.neighbour->ComputeLocalNormal(place.neighbourEnd, n2)))
    return false;
  return std::fabs(VyrMathVector(n1) * VyrMathVector(n2)) < kPerpendicularNormals;
}

// Bad when the neighbour of a chain of two is longer, or in any longer chain.
bool PerpendicularChainIsBad(VyrQelTopArea* area, const ChainPlace& place)
{
  if (place.count == 2)
    return LongerSide(place.neighbour) > LongerSide(area);
  return true;
}
}  // namespace

unsigned char VyrQelTopAreaManagerSimplification::IsAreaBad(VyrQelTopArea* area)
{
  if (!area)
    return 0;
  if (area->Is(VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2 | VyrQelTopAreaIsHalfClosed2HalfPoint1))
    return 1;
  if (area->Is(VyrQelTopAreaIsClosed))
    return 0;
  if (area->Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe))
    return IsAreaBadPointeNew(area);
  if (area->Is(VyrQelTopAreaIsOpen) && IsAreaBadOpen(area))
    return 1;
  VyrQelTopAreaPropagation chain;
  chain.Build(area, 1, 0.0);
  if (chain.GetNumberOfAreas() < 1)
    return 1;
  return IsAreaBadQuality(area, &chain);
}

unsigned char VyrQelTopAreaManagerSimplification::IsAreaBadOpen(VyrQelTopArea* area)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!area || !specifications || area->IsDeleted())
    return 1;
  if (!area->Is(VyrQelTopAreaIsOpen))
    return 0;
  const double width = GetWidthLimit();
  const double meshSize = specifications->GetMaxSize();
  const double tol = kPositionTolerance * GetScaleFactor();
  const double length = LongerSide(area);
  VyrQelTopEdgeUse* use1 = SideUse(area, 1);
  VyrQelTopEdgeUse* use2 = SideUse(area, 2);
  if (!use1 || !use2 || !use1->GetEdge() || !use2->GetEdge())
    return 1;

  if (use1 == use2)
  {
    if (length > 0.5 * width || use1->GetEdge() != use2->GetEdge())
      return 0;
    VyrQelTopPositionOnArea* s1 = area->GetPtOnArea(1, 1);
    VyrQelTopPositionOnArea* e1 = area->GetPtOnArea(1, 2);
    VyrQelTopPositionOnArea* s2 = area->GetPtOnArea(2, 1);
    VyrQelTopPositionOnArea* e2 = area->GetPtOnArea(2, 2);
    if (!s1 || !e1 || !s2 || !e2)
      return 1;
    if (area->GetNbVertices() > 1)
      return 0;
    if (s1->GetDistance(s2) < 0.5 * width || e1->GetDistance(e2) < 0.5 * width)
      return 1;
    double t1[3] = {0.0, 0.0, 0.0};
    double t2[3] = {0.0, 0.0, 0.0};
    VyrQelTopEdge* edge = use1->GetEdge();
    if (FAILED(edge->GetTangentOnTess(s1->GetAbscissa(), t1, -1.0, 0)) ||
        FAILED(edge->GetTangentOnTess(s2->GetAbscissa(), t2, -1.0, 0)))
      return 1;
    return (VyrMathVector(t1) ^ VyrMathVector(t2)).Norm() > 0.5 ? 1 : 0;
  }

  if (TopologyIsClosed(manager) || length > meshSize)
    return 0;
  const auto trace = [&](const char* text) {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(text, area->GetTag(), EdgeTag(area, 1), EdgeTag(area, 2));
    return 1;
  };
  for (int end = 1; end <= 2; ++end)
  {
    if (area->IsClosedArea(end, 1.5, 0, kClosedTolerance) != 1)
      continue;
    if (!area->GetVertexOnArea(1, end) || !area->GetVertexOnArea(2, end))
      return 0;
    VyrQelTopPositionOnArea* a = area->GetPtOnArea(1, end);
    VyrQelTopPositionOnArea* b = area->GetPtOnArea(2, end);
    VyrQelTopPositionOnArea* a2 = area->GetPtOnArea(1, 3 - end);
    VyrQelTopPositionOnArea* b2 = area->GetPtOnArea(2, 3 - end);
    if (!a || !b || !a2 || !b2)
      return 0;
    VyrMathVector u;
    VyrMathVector v;
    VyrMathVector w;
    if (!Unit(a, b, u) || !Unit(a, a2, v) || !Unit(b, b2, w))
      return 0;
    if (u * v <= -0.9)
    {
      VyrMathVector x;
      VyrMathVector y;
      if (Unit(b, a2, x) && Unit(b, b2, y) && std::fabs(x * y) < 0.5)
        return trace("IsAreaBadOpen:Detection de la zone mince %d (edge1 = %u, edge2 = %u) open de forme "
                     "triangulaire \n");
      continue;
    }
    if ((-u) * w > -0.9)
    {
      VyrQelTopAreaPropagation chain;
      chain.Build(area, 1, 0.0);
      if (chain.GetNumberOfAreas() != 1)
        continue;
      if (std::fabs(v * w) < 0.5)
        return trace("IsAreaBadOpen:Detection de la zone mince %d  (edge1 = %u, edge2 = %u) open de forme "
                     "quadrangulaire avec des c\xf4t\xe9s perpendiculaires \n");
      // Into the area by the whole length, or by a mesh size when the area is shorter than its
      // edges.
      const double edge1 = use1->GetEdge()->GetLengthOnTess();
      const double edge2 = use2->GetEdge()->GetLengthOnTess();
      const double m = (length >= edge1 - tol || length >= edge2 - tol) ? length : meshSize;
      VyrQelTopPositionOnArea movedA(*a);
      VyrQelTopPositionOnArea movedB(*b);
      movedA.Move(end == 1 ? m : -m, tol, nullptr, nullptr);
      movedB.Move(end == 1 ? -m : m, tol, nullptr, nullptr);
      double pa[3] = {0.0, 0.0, 0.0};
      double pb[3] = {0.0, 0.0, 0.0};
      double pm[3] = {0.0, 0.0, 0.0};
      movedA.GetCoor(pa);
      movedB.GetCoor(pb);
      const VyrMathVector middle = 0.5 * (Coordinates(a) + Coordinates(b));
      for (int k = 0; k < 3; ++k)
        pm[k] = middle[k];
      if (VyrQelMath::ComputeMinTriangleHeight(pa, pb, pm) > width || length < 0.25 * width)
        return trace("IsAreaBadOpen:Detection de la zone mince %d  (edge1 = %u, edge2 = %u) open de hauteur "
                     "consistente \n");
      continue;
    }
    VyrMathVector x;
    VyrMathVector y;
    if (Unit(a, a2, x) && Unit(a, b2, y) && std::fabs(x * y) < 0.5)
      return trace("IsAreaBadOpen:Detection de la zone mince %d (edge1 = %u, edge2 = %u) open de forme "
                   "triangulaire \n");
  }
  return 0;
}

namespace
{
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
    if (!StartInside() || !TangentsAt(_p, _q, _tangentP, _tangentQ))
      return false;
    for (int pass = 1; pass <= kMaxPointedPasses; ++pass)
    {
      const bool turnedBack = Cycle();
      if (turnedBack)
        return false;
      if (_cosine <= closedCosine)
      {
        Trace(pass);
        break;
      }
      // The walk gives up once two passes lie behind this one, so that at most three run.
      const int behind = pass - 1;
      if (_height <= _width || _cosine >= wideCosine || BothAtEnds() || behind >= 2)
        return false;
      if (pass == kMaxPointedPasses)
        Trace(pass);
    }
    const bool tall = _height > _width && _distanceP < _longSize && _distanceQ < _longSize;
    return tall || (_cosine < narrowCosine && !closedAtOpenEnd);
  }

private:
  // When the tip is a vertex between two long edges, start one step short of the width inside.
  bool StartInside()
  {
    VyrQelTopEdge* edgeP = _p->GetEdge();
    VyrQelTopEdge* edgeQ = _q->GetEdge();
    if (_p->GetVertex() && _p->GetVertex() == _q->GetVertex() && edgeP != edgeQ && edgeP && edgeQ &&
        edgeP->GetLengthOnTess() > _width && edgeQ->GetLengthOnTess() > _width)
    {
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
      _endP = _copyP.Move(_forward * _step, _tol, nullptr, nullptr) != 0;
      _endQ = _copyQ.Move(-_forward * _step, _tol, nullptr, nullptr) != 0;
      _cosine = std::clamp(_manager.GetCosinus(_p, &_copyP, &_copyQ), -1.0, 1.0);
      _height = TriangleHeight(_p, &_copyP, &_copyQ);
      _distanceP = (Coordinates(&_copyP) - Coordinates(_p)).Norm();
      _distanceQ = (Coordinates(&_copyQ) - Coordinates(_p)).Norm();
      if (_distanceP > _longSize || _distanceQ > _longSize || _height > _width)
        return false;
      VyrMathVector tp;
      VyrMathVector tq;
      if (TangentsAt(&_copyP, &_copyQ, tp, tq))
      {
        const double sp = tp * _tangentP;
        const double sq = tq * _tangentQ;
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
  VyrQelTopPositionOnArea* _p;
  VyrQelTopPositionOnArea* _q;
  VyrQelTopPositionOnArea _copyP;
  VyrQelTopPositionOnArea _copyQ;
  VyrMathVector _tangentP;
  VyrMathVector _tangentQ;
  double _width;
  double _longSize;
  double _tol;
  double _step;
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
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!area || !manager || area->IsDeleted())
    return 1;
  if (!area->Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe))
    return 0;
  const bool pointedStart = area->Is(VyrQelTopAreaIsEnd1Pointe) != 0;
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
  if (edgeP == edgeQ && !edgeP->IsLoop() && p->GetVertex())
  {
    if (print)
      print->TraPrint("\n IsAreaBadPointeNew: Edges identiques pour la zone mince pointe %d \n", area->GetTag());
    area->Dump();
    return 1;
  }
  if (area->Is(VyrQelTopAreaIsEnd1Pointe) && area->Is(VyrQelTopAreaIsEnd2Pointe))
    return 0;

  double tangent[3] = {0.0, 0.0, 0.0};
  if (FAILED(edgeP->GetTangentOnTess(p->GetAbscissa(), tangent, -1.0, 0)) ||
      FAILED(edgeQ->GetTangentOnTess(q->GetAbscissa(), tangent, -1.0, 0)))
    return 1;
  const double c = std::clamp(GetCosinus(p, r, t), -1.0, 1.0);
  const double l1 = SideLength(area, 1);
  const double l2 = SideLength(area, 2);
  const double width = GetWidthLimit();
  if (c < Cosine(120.0) && (l1 < width || l2 < width))
    return 1;

  VyrQelTopAreaPropagation chain;
  chain.Build(area, 1, 0.0);
  const bool closed = TopologyIsClosed(manager);
  if (c < Cosine(80.0) && c > Cosine(120.0))
  {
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

  if (l1 > 1.5 * GetMaxSize() || l2 > 1.5 * GetMaxSize())
    return 0;
  const ChainPlace place = PlaceInChain(area, chain);
  const double h = TriangleHeight(p, r, t);
  const double longSize = std::min(1.2 * GetMaxSize(), GetMaxMeshSize());
  const double tol = kPositionTolerance * GetScaleFactor();
  if (place.count == 1)
  {
    const double distanceR = (Coordinates(r) - Coordinates(p)).Norm();
    const double distanceT = (Coordinates(t) - Coordinates(p)).Norm();
    if (c < Cosine(0.99 * _MinAngle) && h > width && distanceR < longSize && distanceT < longSize)
      return 1;
    const unsigned char closedAtOpenEnd = area->IsClosedArea(pointedStart ? 2 : 1, 0, 0, kClosedTolerance) == 1;
    PointedWalk walk(*this, p, q, pointedStart, width, longSize, tol);
    return walk.IsBad(Cosine(0.99 * _MinAngle), Cosine(0.95 * _MinAngle), 0.3, closedAtOpenEnd) ? 1 : 0;
  }
  if (c < -0.5)
    return 1;
  if (c < 0.0 && place.freeEnd >= 1 && place.freeEnd <= 2 &&
      area->IsClosedArea(place.freeEnd, 2.0, 0, kClosedTolerance) == 1 && NormalsArePerpendicular(area, place))
    return PerpendicularChainIsBad(area, place) ? 1 : 0;
  return 0;
}

unsigned char VyrQelTopAreaManagerSimplification::IsAreaBadQuality(VyrQelTopArea* area,
                                                                    VyrQelTopAreaPropagation* chain)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!area || !chain || !manager)
    return 1;
  if (area->IsDeleted())
    return 0;
  if (area->Is(VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2 | VyrQelTopAreaIsHalfClosed2HalfPoint1))
    return 1;
  if (area->Is(VyrQelTopAreaIsEnd1Pointe | VyrQelTopAreaIsEnd2Pointe | VyrQelTopAreaIsClosed))
    return 0;
  VyrQelTopEdgeUse* use1 = SideUse(area, 1);
  VyrQelTopEdgeUse* use2 = SideUse(area, 2);
  if (!use1 || !use2 || !use1->GetEdge() || !use2->GetEdge() || !use1->GetContour() || !use2->GetContour() ||
      !use1->GetDomain() || use1->GetDomain() != use2->GetDomain())
  {
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("\n IsAreaBadQuality : Pas de domain ou domaines differents pour la zone mince %d \n",
                      area->GetTag());
    area->Dump();
    return 1;
  }
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications || chain->GetNumberOfAreas() == 0)
    return 1;
  if (chain->IsLoop())
    return 0;
  const ChainPlace place = PlaceInChain(area, *chain);
  if (place.count == 1 && chain->GetArea() != area)
    return 0;
  if (place.freeEnd == 0)
    return 0;
  const double meshSize = specifications->GetMaxSize();
  const double width = GetWidthLimit();
  const double l1 = SideLength(area, 1);
  const double l2 = SideLength(area, 2);
  if (l1 > 1.5 * meshSize || l2 > 1.5 * meshSize)
    return 0;
  const bool closed = TopologyIsClosed(manager);
  VyrQelTopPositionOnArea* s1 = area->GetPtOnArea(1, 1);
  VyrQelTopPositionOnArea* e1 = area->GetPtOnArea(1, 2);
  VyrQelTopPositionOnArea* s2 = area->GetPtOnArea(2, 1);
  VyrQelTopPositionOnArea* e2 = area->GetPtOnArea(2, 2);
  const auto closedAt = [area](int end, unsigned char flag) {
    return area->IsClosedArea(end, 2.0, flag, kClosedTolerance);
  };

  const bool point1 = area->Is(VyrQelTopAreaIsHalfPoint1) != 0;
  const bool point2 = area->Is(VyrQelTopAreaIsHalfPoint2) != 0;
  if (point1 || point2)
  {
    VyrQelTopPositionOnArea* v = point1 ? s1 : s2;
    VyrQelTopPositionOnArea* b = point1 ? s2 : s1;
    VyrQelTopPositionOnArea* e = point1 ? e2 : e1;
    if (!v || !b || !e)
      return 0;
    if (!((point1 && l2 < width) || (point2 && l1 < width)))
      return 0;
    if (place.freeEnd == 3)
    {
      const double share = closed ? 0.2 : 1.0;
      if (!((point1 && l2 < share * width) || (point2 && l1 < share * width)))
        return 0;
      if (closedAt(1, 1) != 1 && closedAt(2, 1) != 1)
        return 0;
      if (!v->GetEdge())
        return 0;
      const VyrMathVector d = Coordinates(e) - Coordinates(b);
      if (d.Norm() <= kLengthEpsilon)
        return 0;
      double t[3] = {0.0, 0.0, 0.0};
      if (FAILED(v->GetEdge()->GetTangentOnTess(v->GetAbscissa(), t, -1.0, 0)))
        return 0;
      const double pcos = VyrMathVector(t) * d / d.Norm();
      if (std::fabs(pcos) >= (closed ? 0.2 : 0.3))
        return 0;
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("IsAreaBadQuality:Detection de la zone mince %d (edge1 = %u, edge2 = "
                                              "%u, pcos = %f) half-point tr\xe8s ouverte \n",
                                              area->GetTag(), EdgeTag(area, 1), EdgeTag(area, 2), pcos);
      return 1;
    }
    // One answer at the free end, without the potential check, decides both ways.
    VyrQelTopPositionOnArea* atFree = place.freeEnd == 1 ? b : e;
    const int answer = closedAt(place.freeEnd, 0);
    if (answer == 0 && !atFree->GetVertex())
      return 1;
    if (answer != 1)
      return 0;
    return NormalsArePerpendicular(area, place) ? 1 : 0;
  }

  if (!closed && ((l1 < width && l2 < meshSize) || (l2 < width && l1 < meshSize)))
  {
    // Without the two side directions nothing is known of the shape: not bad.
    VyrMathVector u;
    VyrMathVector v;
    if (!s1 || !e1 || !s2 || !e2 || !Unit(s1, e1, u) || !Unit(s2, e2, v))
      return 0;
    const double dot = u * v;
    if (std::fabs(dot) < 0.3 || dot < -0.8)
    {
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("IsAreaBadQuality:Detection de la zone mince %d (edge1 = %u, edge2 = "
                                              "%u) open tr\xe8s ouverte \n",
                                              area->GetTag(), EdgeTag(area, 1), EdgeTag(area, 2));
      return 1;
    }
  }
  if ((place.freeEnd == 1 || place.freeEnd == 3) && closedAt(1, 0) == 0 && (!e1 || !e2))
    return 1;
  if ((place.freeEnd == 2 || place.freeEnd == 3) && closedAt(2, 0) == 0 && (!s1 || !s2))
    return 1;
  if (l1 >= width || l2 >= width)
    return 0;
  if (place.freeEnd == 3 || closedAt(place.freeEnd, 0) != 1)
    return 0;
  if (!NormalsArePerpendicular(area, place))
    return 0;
  return PerpendicularChainIsBad(area, place) ? 1 : 0;
}

HRESULT VyrQelTopAreaManagerSimplification::RemoveBadAreasOfDomains(VyrQelMapPtrToPtr* domains)
{
  if (!domains)
    return E_FAIL;
  if (domains->NbElements() == 0)
    return S_OK;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  for (int i = 0; i < domains->Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!domains->GetElement(i, key, value) || !manager || !manager->GetMeshSpecs())
      continue;
    VyrQelArrayOfPtr* areas = nullptr;
    if (!GetAreasOnDomain(static_cast<VyrQelTopDomain*>(key), areas) || !areas)
      continue;
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
    {
      if (!area)
      {
        VYR_QEL_LOG_ERROR("NULL Pointer on Object", E_FAIL);
        break;
      }
      if (area->IsDeleted())
        continue;
      if (IsAreaBadPointeNew(area) || IsAreaBadOpen(area))
        area->SetDeleted();
    }
  }
  for (int i = 0; i < domains->Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!domains->GetElement(i, key, value) || !key)
      continue;
    RemoveBadAreas(static_cast<VyrQelTopDomain*>(key));
    ComputeContiguousConnections(static_cast<VyrQelTopDomain*>(key));
  }
  return S_OK;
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
  return start && start == end;
}

// The sum of the two direction values of an area halfway between its tip and its open end.
double DirectionHalfway(VyrQelTopAreaManager& manager, const PointedEnds& ends, double tol)
{
  VyrQelTopPositionOnArea* middle[2] = {nullptr, nullptr};
  std::vector<VyrQelTopPositionOnArea> made;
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
        slot = reinterpret_cast<void*>(lists.size());
        byVertex.Add(vertex, slot);
      }
      std::vector<VyrQelTopArea*>& list = lists[reinterpret_cast<std::size_t>(slot) - 1];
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
        if (!a1 || !a2 || !endsA.open[0]->GetEdgeUse() || !endsA.open[1]->GetEdgeUse() ||
            !endsA.open[0]->GetEdgeUse()->GetContour() || !endsA.open[1]->GetEdgeUse()->GetContour())
          break;
        VyrQelTopEdge* b1 = endsB.open[0]->GetEdge();
        VyrQelTopEdge* b2 = endsB.open[1]->GetEdge();
        if (!b1 || !b2)
          continue;
        const bool sameEdges = (a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1);
        if (!sameEdges || IsClosedEdge(a1) || IsClosedEdge(b1))
          continue;
        if (print)
          print->TraPrint(" Conflicting pointe areas: %u, %u, vertex = %u \n", a->GetTag(), b->GetTag(),
                          static_cast<VyrQelTopVertex*>(vertex)->GetTag());
        if (!SidesFollowAroundTip(endsA))
        {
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
          if (contoursA == 1 && contoursB > 1)
            b->SetDeleted();
          else if (contoursA > 1 && contoursB == 1)
            a->SetDeleted();
          continue;
        }
        const double sumA = DirectionHalfway(*this, endsA, tol);
        const double sumB = DirectionHalfway(*this, endsB, tol);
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

int VyrQelTopAreaManagerSimplification::CountUnusableAreas()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return -1;
  bool hexMesher = false;
  if (VyrIQelMeshPart* part = manager->GetMeshPart())
    if (VyrBaseUnknown* mesher = part->GetComponent("Mesh"))
      hexMesher = mesher->IsAKindOf("VyrQelPartitionHexMesher");
  int count = 0;
  for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted())
      continue;
    VyrQelTopEdgeUse* use1 = SideUse(area, 1);
    VyrQelTopEdgeUse* use2 = SideUse(area, 2);
    VyrQelTopEdge* edge1 = use1 ? use1->GetEdge() : nullptr;
    VyrQelTopEdge* edge2 = use2 ? use2->GetEdge() : nullptr;
    if (!edge1 || !edge2)
      continue;
    if (VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge1, 1, 0) ||
        VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge2, 1, 0))
      continue;
    if (!hexMesher && (edge1->GetDegree(0) >= 3 || edge2->GetDegree(0) >= 3))
      continue;
    area->SetDeleted();
    ++count;
  }
  return count;
}
