// The closing half of the close-domain operator: a new edge from the bound vertex to the nearest
// boundary point, cutting the facing edge there or taking a vertex near it, refused where it would
// leave too sharp a corner, with fall-backs that shorten or drop edges at the vertex when the
// closing edge cannot be made.
#include "VyrQelTopAreaOperCloseDomain.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelTopAreaOperCloseDomain";
constexpr double kPathTangentRatio = 0.002;   // of the scale factor
constexpr double kDegenerateRatio = 1e-10;    // of the scale factor
constexpr double kNearEndShare = 0.05;        // of an edge's length, from the end at the corner
constexpr double kInvisibleSector = 270.0;    // degrees
constexpr double kGeometricTolerance = 1e-6;
constexpr double kCutEndRatio = 0.001;        // of the scale factor
constexpr double kSameAbscissaRatio = 0.01;   // of the abscissa
constexpr int kMaxDerivation = 4;
constexpr int kMaxFallbackDerivation = 2;
constexpr double kInactiveOnPathAngle = 20.0;  // degrees
constexpr double kOnPathRatio = 0.001;         // of the scale factor
constexpr double kPathStartRatio = 0.01;       // of the path's length
constexpr double kSnapShare = 0.2;             // of the minimum size
constexpr double kConfusionRatio = 0.05;       // of the minimum size
constexpr double kShortPieceRatio = 1.01;      // of the minimum size
constexpr double kTooCloseRatio = 0.0001;      // of the scale factor
constexpr double kShortenShare = 0.5;          // of the minimum size
constexpr double kDropRatio = 3.0;             // of the minimum size
constexpr double kCreateTolerance = 0.001;     // of the mesh size
constexpr double kStraightCorner = 3.0 * std::numbers::pi / 4.0;
constexpr double kKeepLengthRatio = 1.1;       // of the mesh size
constexpr double kKeepCosine = 0.5;
constexpr double kConnectedSnapRatio = 0.1;    // of the minimum size
constexpr double kBandRatio = 1.5;             // of the minimum size, under the layers of a spec
constexpr double kBandOutside = 1.01;          // of the band
constexpr double kBandJustInside = 0.01;       // of the band

HRESULT LogError(int line, const char* text) { return VyrQelTraceServices::QelLogError(kSource, line, text, E_FAIL); }

template <class... Values>
void Print(const char* format, Values... values)
{
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

template <class... Values>
void Trace(const char* format, Values... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

VyrMathVector Coordinates(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  return VyrMathVector(xyz);
}

double Distance(const VyrQelTopVertex* a, const VyrQelTopVertex* b) { return (Coordinates(a) - Coordinates(b)).Norm(); }

bool Usable(const VyrQelTopologicalObject* object)
{
  return object && object->HasStatus(VyrQelTopStatus::Active) && object->HasStatus(VyrQelTopStatus::External);
}

void ActiveEdgesOf(const VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
  edges.RemoveDuplicate();
}

VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (start == vertex)
    return end;
  return end == vertex ? start : nullptr;
}

bool HasEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex || end == vertex;
}

double CurveLength(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

// The parameter 5 % of the edge's length from its end at corner (95 % from the other), -1 when
// corner is neither end.
double NearCorner(const VyrQelTopEdge* edge, const VyrQelTopVertex* corner)
{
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

bool PointAt(const VyrQelTopEdge* edge, double abscissa, double* xyz)
{
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve)
    return false;
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return true;
}

bool IsTopologicalAt(const VyrQelTopEdge* edge, double abscissa)
{
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double ancestorAbscissa = 0.0;
  return SUCCEEDED(edge->GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 0, nullptr)) && ancestor &&
         ancestor->IsEdgeType(1);
}

// Whether the topology's mesh part is meshed by a mesher other than the hexahedral one.
bool HasOtherThanHexMesher(VyrQelTopManager* manager)
{
  if (VyrIQelMeshPart* part = manager->GetMeshPart())
    if (VyrBaseUnknown* mesher = part->GetComponent("Mesh"))
      return !mesher->IsAKindOf("VyrQelPartitionHexMesher");
  return false;
}
}  // namespace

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
  if (end == b && start != b)
    tangent = -tangent;
  VyrMathVector way = Coordinates(a) - Coordinates(b);
  const double floor = kDegenerateRatio * _ScaleFactor;
  if (path)
  {
    const double length = CurveLength(path);
    if (length < floor)
      return -1.0;
    double w[3];
    if (FAILED(path->GetTangent(length, w, kPathTangentRatio * _ScaleFactor, 0)))
      return -1.0;
    way = -VyrMathVector(w);
  }
  else
  {
    if (way.Norm() < floor)
      return -1.0;
    way.Normalize();
  }
  return Degrees(std::acos(std::clamp(tangent * way, -1.0, 1.0)));
}

bool VyrQelTopAreaOperCloseDomain::CheckVisibility(VyrQelTopDomain* domain, VyrQelTopEdge* edge)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !domain || !edge || !vertex->GetTopManager())
    return false;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  for (VyrQelTopologicalObject* object : contours)
  {
    auto* contour = static_cast<VyrQelTopDomainContour*>(object);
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
      if (adjacent == edge)
        return false;
      const double onEdge = NearCorner(edge, corner);
      const double onAdjacent = NearCorner(adjacent, corner);
      if (onEdge < 0.0 || onAdjacent < 0.0 || !IsTopologicalAt(edge, onEdge) || !IsTopologicalAt(adjacent, onAdjacent))
        continue;
      VyrQelListOfTopologicalObject around;
      corner->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
      around.RemoveDuplicate();
      VyrQelTopEdge* inactive = nullptr;
      int found = 0;
      for (VyrQelTopologicalObject* each : around)
      {
        auto* candidate = static_cast<VyrQelTopEdge*>(each);
        if (candidate->IsActive() || !candidate->GetFirstUse() || candidate->GetFirstUse()->GetDomain() != domain)
          continue;
        inactive = candidate;
        ++found;
      }
      if (found != 1)
        continue;
      const double onInactive = NearCorner(inactive, corner);
      double pP[3];
      double pA[3];
      double pI[3];
      if (onInactive < 0.0 || !PointAt(edge, onEdge, pP) || !PointAt(adjacent, onAdjacent, pA) ||
          !PointAt(inactive, onInactive, pI))
        continue;
      if (previousStarts)
        std::swap(pP, pA);
      VyrQel2DPointOnSupport located = *corner->GetPointOnSupport();
      double normal[3] = {0.0, 0.0, 0.0};
      if (!located.IsLocatedOnSupport())
        located.LocateOnSupport(nullptr, 0);
      located.EvalDirection(normal);
      double x[3];
      corner->GetCurrentCoor(x);
      const double a1 = VyrQelMath::GetAngle(x, pA, pI, normal, kGeometricTolerance);
      const double a2 = VyrQelMath::GetAngle(x, pI, pP, normal, kGeometricTolerance);
      if (a1 + a2 > kInvisibleSector)
      {
        Trace("VyrQelTopAreaOperCloseDomain::CheckVisibility : Vertex=%u is not visible from edge=%u, angle=%f \n",
              vertex->GetTag(), edge->GetTag(), a1 + a2);
        return false;
      }
      return true;
    }
    if (met)
      return true;
  }
  return true;
}

VyrQelTopEdge* VyrQelTopAreaOperCloseDomain::CutEdgeNearVertex(int mode, VyrQelTopEdge* edge, VyrQelTopVertex* end,
                                                                double distance, VyrQelTopVertex** newVertex,
                                                                VyrQelTopEdge** inactivated)
{
  if (newVertex)
    *newVertex = nullptr;
  if (inactivated)
    *inactivated = nullptr;
  if (!edge || !end || distance < 0.0)
    return nullptr;
  if (!Usable(edge))
  {
    edge->Dump();
    Trace("CutEdgeNearVertex: EdgeToCut not external or active for Vertex=%u\n", _Vertex ? _Vertex->GetTag() : 0u);
    LogError(__LINE__, "CutEdgeNearVertex: EdgeToCut not external or active");
    return nullptr;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* last = nullptr;
  edge->GetCurrentVertices(start, last);
  if (DerivationOf(_Vertex) < 0 || !start || !last || start == last)
    return nullptr;
  const double length = edge->GetLengthOnTess();
  const double eps = kCutEndRatio * _ScaleFactor;
  if (length <= eps)
    return nullptr;
  if (length < distance)
  {
    Trace("len=%f, DistToCutFromVertex=%f\n", length, distance);
    LogError(__LINE__, "CutEdgeNearVertex: DistToCutFromVertex >  lenEdge");
    return nullptr;
  }
  double abscissa = 0.0;
  if (end == start)
    abscissa = distance;
  else if (end == last)
    abscissa = length - distance;
  else
  {
    LogError(__LINE__, "Vertex not extremity of edge");
    return nullptr;
  }
  if (abscissa < eps || abscissa > length - eps)
    return nullptr;

  // An inactive vertex of the edge at the place is taken instead of a new cut.
  VyrQelTopVertex* internal = nullptr;
  double found = 0.0;
  double point[3];
  double internalAbscissa = 0.0;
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
    if (FAILED(ActivateVertex(internal, pieces, nullptr)) || !pieces[0] || !pieces[1])
    {
      LogError(__LINE__, "CutEdgeNearVertex: fail to activate internal vertex");
      return nullptr;
    }
    made = internal;
  }
  else if (FAILED(CutEdge(edge, abscissa, made, pieces, _Impacted)) || !made)
  {
    LogError(__LINE__, "CutEdgeNearVertex: fail to cut edge");
    return nullptr;
  }
  Derive(made);
  if (newVertex)
    *newVertex = made;
  for (int i = 0; i < 2; ++i)
    if (pieces[i] && HasEnd(pieces[i], end))
    {
      if (FAILED(Inactivate(pieces[i], true)))
        return nullptr;
      if (inactivated)
        *inactivated = pieces[i];
      Trace(" EdgeToCut : %u is cutted, edge : %u is inactivated  \n", edge->GetTag(), pieces[i]->GetTag());
      return pieces[1 - i];
    }
  return pieces[0] ? pieces[0] : pieces[1];
}

HRESULT VyrQelTopAreaOperCloseDomain::UpdateSplitConfiguration(VyrQelTopVertex* inactive, VyrQelTopEdge*& edge,
                                                                double& abscissa)
{
  if (!edge || !_Algorithms || !_Algorithms->GetModifier() || !inactive || inactive->IsActive())
    return E_FAIL;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  if (FAILED(ActivateVertex(inactive, pieces, nullptr)) || !pieces[0] || !pieces[1])
    return LogError(__LINE__, "UpdateSplitConfiguration : Invalid configuration");
  edge = pieces[0];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (start == inactive)
    abscissa = 0.0;
  else if (end == inactive)
    abscissa = edge->GetLengthOnTess();
  else
    return LogError(__LINE__, "UpdateSplitConfiguration : Invalid configuration");
  return S_OK;
}

int VyrQelTopAreaOperCloseDomain::ActivateConnectedInternalVertex(VyrQelTopVertex* target, double limit, bool& done)
{
  done = false;
  VyrQelTopVertex* vertex = _Vertex;
  VyrQelTopEdge* first = FirstEdge();
  if (!vertex || vertex->GetDegree(0) != 1 || !target || !first)
    return -1;
  VyrQelListOfTopologicalObject shared;
  vertex->GetCommonObjects(target, VyrQelTopologicalDimension::Edge, shared, 0, nullptr);
  if (shared.Size() > 0)
    return 1;
  const int derivation = DerivationOf(vertex);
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
  if (toTarget.Size() != 1)
    return 0;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  if (FAILED(ActivateVertex(internal, pieces, nullptr)))
    return 0;
  done = true;
  Derive(internal);
  VyrQelListOfTopologicalObject between;
  vertex->GetCommonObjects(internal, VyrQelTopologicalDimension::Edge, between, Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), nullptr);
  if (between.Size() != 1)
    return 0;
  return SUCCEEDED(Inactivate(static_cast<VyrQelTopEdge*>(between.GetAt(0)), true)) ? 1 : 0;
}

VyrQelTopEdge* VyrQelTopAreaOperCloseDomain::SearchInactiveEdgeOnPath(VyrQelTopDomain* domain, VyrQelTopVertex* vertex,
                                                                       VyrQelTopVertex* target,
                                                                       VyrQelTopEdge* directional)
{
  if (!domain || !vertex || !target || !directional || !domain->IsActive() || vertex->GetDegree(0) != 1)
    return nullptr;
  VyrQelTessCurve* path = domain->ComputePath(vertex, target, nullptr, 1, 0);
  if (!path)
    return nullptr;
  const auto release = [&path] {
    path->Release();
    return nullptr;
  };
  const double length = CurveLength(path);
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
  for (VyrQelTopologicalObject* object : around)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (edge->IsActive() || edge == directional)
      continue;
    if (OtherEnd(edge, vertex) == target)
      return release();
    double leaving[3];
    if (FAILED(edge->GetTangentOnTess(vertex, leaving, -1.0, 0)))
      continue;
    VyrMathVector away(leaving);
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetCurrentVertices(first, second);
    if (second == vertex && first != vertex)
      away = -away;
    const double angle = Degrees(away.GetAngleTo(start));
    if (angle < smallest)
    {
      smallest = angle;
      best = edge;
    }
  }
  if (!best || smallest > kInactiveOnPathAngle)
    return release();
  const auto onPath = [&path, this](const double* xyz) {
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    path->ClosestPoint(xyz, closest, s, d);
    return d <= kOnPathRatio * _ScaleFactor;
  };
  double far[3];
  double middle[3];
  VyrQelTopVertex* farEnd = OtherEnd(best, vertex);
  if (!farEnd || !PointAt(best, 0.5 * best->GetLengthOnTess(), middle))
    return release();
  farEnd->GetCurrentCoor(far);
  const bool along = onPath(far) && onPath(middle);
  path->Release();
  return along ? best : nullptr;
}

VyrQelTopVertex* VyrQelTopAreaOperCloseDomain::FindSplitTarget(VyrQelTopEdge*& edge, double& abscissa, double& distance,
                                                                double snapLimit, bool& changed, bool allowInternal)
{
  changed = false;
  VyrQelTopVertex* vertex = _Vertex;
  if (!edge || !vertex)
    return nullptr;
  if (snapLimit < 0.0 || snapLimit > _MinSize / 5.0)
    snapLimit = _MinSize / 5.0;
  const double length = edge->GetLengthOnTess();
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  double r = 0.0;
  VyrQelTopVertex* target = nullptr;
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
  if (r > 2.0 * distance)
  {
    target = nullptr;
    snapLimit = std::min(r, snapLimit);
  }

  if (!target)
  {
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
    distance = Distance(vertex, internal);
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
    if (shared == first)
    {
      LogError(__LINE__, "path found equal to directionnal edge");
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
    if (!g1->IsActive())
    {
      VyrQelTessCurve* curves[2] = {g0->GetCurveOnSupport(), g1->GetCurveOnSupport()};
      if (!curves[0] || !curves[1] || CurveLength(curves[0]) < floor || CurveLength(curves[1]) < floor)
        return nullptr;
      VyrQelTopVertex* s0 = nullptr;
      VyrQelTopVertex* e0 = nullptr;
      g0->GetCurrentVertices(s0, e0);
      VyrQelTopVertex* s1 = nullptr;
      VyrQelTopVertex* e1 = nullptr;
      g1->GetCurrentVertices(s1, e1);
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
      for (VyrQelTopVertex* end : {s1, e1})
        if (end && (end == s0 || end == e0) && (shared.empty() || shared.front() != end))
          shared.push_back(end);
      if (shared.size() != 1)
        return nullptr;
      VyrQelTopVertex* m0 = shared.front();
      abscissa = m0 == e1 ? g1->GetLengthOnTess() : 0.0;
      distance = Distance(vertex, m0);
      edge = g1;
      path = g1->GetCurveOnSupport();
      if (!path || CurveLength(path) < floor)
        return nullptr;
    }
  }
  else
  {
    path = vertex->GetPointOnSupport()->ComputeSymetricPath(target->GetPointOnSupport(), nullptr);
    if (!path)
      return nullptr;
    ownPath = true;
  }

  const double delta = Distance(vertex, target);
  VyrQelTessCurve* used = path;
  if (!path || 2.0 * delta <= CurveLength(path))
  {
    Trace(" probleme de longueur de path ou path NULL : ratio=%f entre vertex %u et vertex %u\n",
          path && delta > 0.0 ? CurveLength(path) / delta : 0.0, vertex->GetTag(), target->GetTag());
    used = nullptr;
  }
  const double arrival = GetSplitAngle(vertex, target, edge, used);
  if (ownPath)
    path->Release();
  if (arrival > std::numeric_limits<double>::epsilon() && arrival < _MinSplitAngle)
  {
    Trace(" Angle d'arrivee %f/%f du split trop faible au vertex : %u\n", arrival, _MinSplitAngle, target->GetTag());
    return nullptr;
  }
  return target;
}

VyrQelTopEdge* VyrQelTopAreaOperCloseDomain::TryCutAndSplit(VyrQelTopDomain* domain, VyrQelTopEdge* edge,
                                                             double abscissa, double distance, VyrQelTopVertex* target,
                                                             bool& handled)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !edge || !_Algorithms)
    return nullptr;
  handled = false;
  const int n = _Edges.Size();
  VyrQelTopEdge* first = FirstEdge();
  bool cut = false;

  if (!target)
  {
    if (!Usable(edge))
      return nullptr;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    const bool danglingEnd = (a && a->GetDegree(0) == 1) || (b && b->GetDegree(0) == 1);
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    if (FAILED(CutEdge(edge, abscissa, target, pieces, _Impacted)))
      return nullptr;
    cut = true;
    if (target && n == 1 && distance < kConfusionRatio * _MinSize && first && first->IsActive())
    {
      VyrQelTopVertex* far = OtherEnd(first, vertex);
      for (VyrQelTopEdge* piece : pieces)
      {
        if (!piece || !HasEnd(piece, target) || OtherEnd(piece, target) != far || !piece->GetCurveOnSupport() ||
            !first->GetCurveOnSupport() ||
            !piece->GetCurveOnSupport()->IsEqual(first->GetCurveOnSupport(), kConfusionRatio * _MinSize))
          continue;
        if (SUCCEEDED(Inactivate(piece, true)))
        {
          Trace("-CloseDomain::TryCutAndSplit confusion test edge : %u is Inactivated\n", piece->GetTag());
          Inactivate(target, false);
          handled = true;
          return nullptr;
        }
      }
    }
    int dropped = 0;
    if (danglingEnd && target)
      for (VyrQelTopEdge* piece : pieces)
        if (piece && piece->GetLengthOnTess() < kShortPieceRatio * _MinSize && HasEnd(piece, target) &&
            OtherEnd(piece, target) && SUCCEEDED(Inactivate(piece, true)))
        {
          ++dropped;
          Print("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit edge : %u is Inactivated ...\n", piece->GetTag());
        }
    if (!target)
    {
      Print("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit Fail to cut edge : %u\n", edge->GetTag());
      return nullptr;
    }
    if (dropped == 2)
      return nullptr;
  }

  bool tooClose = false;
  if (n == 1 && first)
  {
    if (Distance(vertex, target) <= kTooCloseRatio * _ScaleFactor)
      tooClose = true;
    else
    {
      const double departure = GetSplitAngle(target, vertex, first, nullptr);
      Trace("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit : angle entre edge %u et vertex(%u,%u) : angle=%f\n",
            first->GetTag(), vertex->GetTag(), target->GetTag(), departure);
      if (departure < _MinSplitAngle)
      {
        Trace("-VyrQelTopAreaOperCloseDomain::TryCutAndSplit : Pas de split possible : angle trop faible au depart "
              ":  (%u,%u)\n",
              vertex->GetTag(), target->GetTag());
        tooClose = true;
      }
    }
  }

  const int derivation = DerivationOf(vertex);
  if (derivation < 0)
    return nullptr;
  if (tooClose && derivation < kMaxFallbackDerivation)
  {
    if (!Usable(first))
    {
      handled = true;
      return nullptr;
    }
    if (CutEdgeNearVertex(1, first, vertex, kShortenShare * std::min(first->GetLengthOnTess(), _MinSize), nullptr,
                          nullptr))
    {
      handled = true;
      return nullptr;
    }
  }

  VyrQelTopVertex* from = vertex;
  VyrQelTopEdge* directional = n == 1 ? first : nullptr;
  if (VyrQelTopEdge* inactive = SearchInactiveEdgeOnPath(domain, vertex, target, directional))
  {
    ActivateEdge(inactive, _Impacted, 0);
    VyrQelTopVertex* far = OtherEnd(inactive, vertex);
    if (far == target)
      return inactive;
    handled = true;
    if (!far)
      return nullptr;
    from = far;
    directional = inactive;
  }

  VyrQelTopVertex* ends[2] = {from, target};
  VyrQelListOfTopologicalObject created;
  if (FAILED(CreateEdgeBetweenVertices(ends, directional, kCreateTolerance * _MeshSize, created, _Impacted)))
  {
    if (cut && target->IsActive())
      Inactivate(target, false);
    const int fromDerivation = DerivationOf(from);
    if (fromDerivation >= 0 && fromDerivation < kMaxFallbackDerivation && from->GetDegree(0) == 1)
    {
      _WorkList->RemoveAll();
      if (_Impacted)
        _Impacted->RemoveAll();
      ActiveEdgesOf(from, *_WorkList);
      if (_WorkList->Size() == 1)
      {
        auto* last = static_cast<VyrQelTopEdge*>(_WorkList->GetAt(0));
        if (last->GetLengthOnTess() <= kDropRatio * _MinSize)
          handled = SUCCEEDED(Inactivate(last, true));
        else
          handled = CutEdgeNearVertex(1, last, from, kShortenShare * _MinSize, nullptr, nullptr) != nullptr;
      }
    }
    return nullptr;
  }
  handled = false;
  ++_Executed;
  VyrQelListOfTopologicalObject atTarget;
  ActiveEdgesOf(target, atTarget);
  for (VyrQelTopologicalObject* object : atTarget)
  {
    auto* each = static_cast<VyrQelTopEdge*>(object);
    if (each->GetLengthOnTess() >= _MeshSize)
      continue;
    VyrQelTopVertex* far = OtherEnd(each, target);
    if (!far)
      continue;
    VyrQelListOfTopologicalObject farEdges;
    ActiveEdgesOf(far, farEdges);
    if (farEdges.Size() != 2)
      continue;
    const double angle = far->GetAngle(static_cast<VyrQelTopEdge*>(farEdges.GetAt(0)),
                                       static_cast<VyrQelTopEdge*>(farEdges.GetAt(1)), 0.0, 0, 0, 0);
    if (angle >= kStraightCorner)
      Inactivate(far, false);
  }
  return created.Size() > 0 ? static_cast<VyrQelTopEdge*>(created.GetAt(0)) : nullptr;
}

HRESULT VyrQelTopAreaOperCloseDomain::Split(VyrQelTopDomain* domain, VyrQelTopEdge* edge, double abscissa,
                                            double distance)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !edge || !_Candidates || !Usable(edge) || !vertex->GetTopManager())
    return E_FAIL;
  VyrQelTopManager* facingManager = edge->GetTopManager();
  if (distance < 0.0 || !facingManager || !facingManager->GetMeshSpecs())
    return S_OK;

  // The layers of a spec on the facing edge keep the split out of their band.
  VyrIQelStSpec* spec = nullptr;
  if (edge->HasASpec(spec, 1) != VyrQelSpecOfType::None && spec)
  {
    const VyrUnicodeString layersName("SizeLayers");
    int count = 0;
    std::vector<double> layers;
    bool read = SUCCEEDED(spec->GetNumberOfValues(layersName, count)) && count >= 1;
    if (read)
    {
      layers.resize(static_cast<std::size_t>(count));
      read = SUCCEEDED(spec->GetLocalSpecification(layersName, count, layers.data()));
    }
    if (!read && !edge->IsInBead())
      return S_OK;
    if (read)
    {
      double band = kBandRatio * facingManager->GetMeshSpecs()->GetSimplificationSize();
      for (double layer : layers)
        band += layer;
      if (distance > kBandOutside * band || (band - distance > 0.0 && band - distance < kBandJustInside * band))
        return S_OK;
    }
  }

  bool changed = false;
  VyrQelTopVertex* target = edge->IsClosedToVertex(abscissa, kCutEndRatio * _ScaleFactor);
  bool foundByTarget = false;
  if (!target)
  {
    target = FindSplitTarget(edge, abscissa, distance, -1.0, changed, true);
    foundByTarget = target != nullptr;
  }
  if (target && !changed)
  {
    VyrQelListOfTopologicalObject targetEdges;
    ActiveEdgesOf(target, targetEdges);
    if (targetEdges.Size() == 1 && _Candidates->Contains(target))
    {
      VyrQelTopCloseDomainProximity* own = nullptr;
      const HRESULT searched = SearchProximity(_Algorithms, target, _MeshSize, ExcludedDomains(), 0, 0, own);
      const double ownDistance = own ? own->distance : std::numeric_limits<double>::max();
      VyrQelTopCloseDomainProximity::Free(own);
      if (SUCCEEDED(searched) && ownDistance < distance)
      {
        VyrQelTopEdge* first = FirstEdge();
        if (_Impacted && first && !_Impacted->Contains(first))
          _Impacted->Append(first);
        Print("VyrQelTopAreaOperCloseDomain::Execute : Vertex %u is 1 degree \n it belong to Edge %u \n ",
              target->GetTag(), first ? first->GetTag() : 0u);
        return S_OK;
      }
      if (VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
        target = nullptr;
    }
  }

  VyrQelTopEdge* closing = nullptr;
  bool handled = false;
  bool tryWithoutTarget = target == nullptr;
  if (target)
  {
    if (vertex->GetDegree(0) == 1)
    {
      bool done = false;
      ActivateConnectedInternalVertex(target, kConnectedSnapRatio * _MinSize, done);
      if (done)
        return S_OK;
    }
    VyrQelTopEdge* first = FirstEdge();
    if (first && HasEnd(first, target) && first->GetLengthOnTess() < 3.0 * Distance(vertex, target))
    {
      VyrQelListOfTopologicalObject targetEdges;
      ActiveEdgesOf(target, targetEdges);
      if (targetEdges.Size() == 2 &&
          std::fabs(target->GetAngle(static_cast<VyrQelTopEdge*>(targetEdges.GetAt(0)),
                                     static_cast<VyrQelTopEdge*>(targetEdges.GetAt(1)), -1.0, 0, 0, 0)) > kStraightCorner)
      {
        const HRESULT merged = Inactivate(target, true);
        Trace(" Vertex %u is inactivated, because it is 2 degree.\n", target->GetTag());
        return merged;
      }
      return Inactivate(first, true);
    }
    closing = TryCutAndSplit(domain, edge, abscissa, distance, target, handled);
    if (!closing)
    {
      if (handled)
        return S_OK;
      if (foundByTarget && changed)
      {
        closing = TryCutAndSplit(domain, edge, abscissa, distance, nullptr, handled);
        tryWithoutTarget = false;
        if (!closing && !handled)
          if (VyrQelTopEdge* first2 = FirstEdge(); _Impacted && first2 && !_Impacted->Contains(first2))
            _Impacted->Append(first2);
        if (!closing)
          return S_OK;
      }
      else
        tryWithoutTarget = true;
    }
  }

  if (!closing && tryWithoutTarget)
  {
    VyrQelTopVertex* snap = nullptr;
    double found = 0.0;
    double point[3];
    double internalAbscissa = 0.0;
    if (VyrQelTopVertex* internal = edge->SearchNearestInternalVertex(abscissa, found, point, internalAbscissa);
        internal && std::fabs(internalAbscissa - abscissa) <= kSnapShare * _MinSize &&
        SUCCEEDED(UpdateSplitConfiguration(internal, edge, abscissa)))
    {
      RefreshEdges();
      snap = internal;
    }
    closing = TryCutAndSplit(domain, edge, abscissa, distance, snap, handled);
    if (!closing)
    {
      if (!handled)
        if (VyrQelTopEdge* first = FirstEdge(); _Impacted && first && !_Impacted->Contains(first))
          _Impacted->Append(first);
      return S_OK;
    }
  }
  if (!closing)
    return S_OK;

  // The vertex is merged away behind its closing edge unless it has to stay.
  if (HasShortFoldedEdge(vertex))
    return S_OK;
  VyrQelTopManager* manager = vertex->GetTopManager();
  VyrQelListOfTopologicalObject edges;
  ActiveEdgesOf(vertex, edges);
  if (manager->GetTopologyVersion() != 0 && closing->GetLengthOnTess() > kKeepLengthRatio * _MeshSize &&
      HasOtherThanHexMesher(manager) && edges.Size() == 2)
  {
    double t0[3];
    double t1[3];
    auto* e0 = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
    auto* e1 = static_cast<VyrQelTopEdge*>(edges.GetAt(1));
    if (SUCCEEDED(e0->GetTangentOnTess(vertex, t0, -1.0, 0)) && SUCCEEDED(e1->GetTangentOnTess(vertex, t1, -1.0, 0)) &&
        std::fabs(VyrMathVector(t0) * VyrMathVector(t1)) < kKeepCosine)
    {
      Trace("VyrQelTopAreaOperCloseDomain::Split: Keep vertex=%u active for edge=%u\n", vertex->GetTag(),
            closing->GetTag());
      return S_OK;
    }
  }
  Inactivate(vertex, true);
  return S_OK;
}
