// The dangling vertex of the close-domain operator: the single edge of the vertex is dropped,
// shortened, cut where a facing edge runs across it, trimmed at its start, or extended across the
// domain to the nearest boundary, in that order of preference.
#include "VyrQelTopAreaOperCloseDomain.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopCloseDomainServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGrouping.h"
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

namespace
{
using Services = VyrQelTopCloseDomainServices;

constexpr double kLayerDepthRatio = 0.01;    // of the band: shallower, nothing is trimmed
constexpr double kSuppressLengthRatio = 5.0;  // of the mesh size
constexpr double kStartAnalysisRatio = 0.5;   // of the minimum size
constexpr double kMicroRatio = 1.01;          // of the minimum size
constexpr double kStandInLengthRatio = 4.0;   // of the minimum size
constexpr double kStandInGapRatio = 1.01;     // of the minimum size
constexpr double kSquareLow = 70.0;           // degrees
constexpr double kSquareHigh = 110.0;
constexpr double kStraightEdge = 30.0;        // degrees along the edge
constexpr double kAlignedAngle = 30.0;        // degrees to the facing point
constexpr double kNormalLow = 80.0;
constexpr double kNormalHigh = 100.0;
constexpr double kLockRatio = 0.1;
// Lock codes compared with the result of IsNeededToLock: 2 keeps the edge in every case, 3 lets a
// very straight isolated edge be dropped without comparing paths.
constexpr int kLockRefused = 2;
constexpr int kLockStraight = 3;
constexpr double kIsolatedLengthRatio = 3.0;  // of the mesh size
constexpr double kEndShare = 0.001;           // of the edge's length
constexpr double kStraightCosine = 0.999;
constexpr double kSamePathRatio = 0.2;        // of the minimum size
constexpr int kMaxDerivation = 4;
constexpr double kProbeShare = 1.0 / 20.0;    // of the minimum size, along the facing edge
constexpr double kFacingLow = 65.0;           // degrees: the vertex faces the edge squarely
constexpr double kFacingHigh = 115.0;
constexpr double kNearEndRatio = 2.0;         // of the minimum size
constexpr double kFootRatio = 1.5;            // of the minimum size
constexpr double kCutMargin = 1.0 / 3.0;      // of the minimum size
constexpr double kDefaultCutShare = 0.5;      // of the minimum size, from the vertex
constexpr double kBeyondCosine = 0.8660254037844387;  // cos 30 degrees
constexpr double kBeyondAngle = 90.0 + 15.0;          // degrees
constexpr double kStartLimitRatio = 2.0;      // of the minimum size
constexpr double kFoldedFaces = 120.0;        // degrees between the faces along the edge
constexpr double kStartSnapRatio = 0.2;       // of the minimum size
// 135 degrees in radians, as GetAngle is compared with it directly, whereas the face and facing
// angles above are in degrees.
constexpr double kOpenCorner = 3.0 * std::numbers::pi / 4.0;

// The unit tangent of an edge at one of its ends pointing into the edge.
bool TangentInto(const VyrQelTopEdge* edge, const VyrQelTopVertex* end, VyrMathVector& tangent)
{
  double t[3];
  if (FAILED(edge->GetTangentOnTess(end, t, -1.0, 0)))
    return false;
  tangent = VyrMathVector(t);
  if (!Services::IsFirstVertex(edge, end))
    tangent = -tangent;
  return tangent.Normalize() == 0;
}

// The record's facing edge, domain and abscissa checked as a closing needs them; the record is
// freed on a failed check.
bool CheckRecord(VyrQelTopCloseDomainProximity*& record)
{
  const auto fail = [&record](int line, const char* text) {
    VyrQelTopCloseDomainProximity::Free(record);
    record = nullptr;
    Services::LogError(line, text);
    return false;
  };
  if (!record->edge || !record->edge->IsActive())
    return fail(__LINE__, "Invalid status for edge to cut");
  if (!record->domain || !record->domain->IsActive())
    return fail(__LINE__, "Invalid domain");
  if (record->abscissa < 0.0 || record->abscissa > record->edge->GetLengthOnTess())
    return fail(__LINE__, "Invalid curvilign abscissa");
  return true;
}
}  // namespace

// True means the vertex needs no further treatment, which includes cases where nothing was changed
// or an inactivation failed. False means the operator does not apply here. Each step returns as
// soon as it has acted, because the facing edge, abscissa and distance were measured on the
// topology as it stood at the start.
bool VyrQelTopAreaOperCloseDomain::ExecuteForDanglingVertex(VyrQelTopEdge* edge, VyrQelTopVertex* a,
                                                            VyrQelTopVertex* b)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (_DegreeMode != 1 || !edge || !a || !b || !vertex)
    return false;

  VyrQelTopCloseDomainProximity* record = nullptr;
  if (FAILED(FindProximity(vertex, _MeshSize, record, 0)))
  {
    VyrQelTopCloseDomainProximity::Free(record);
    return false;
  }
  VyrQelTopEdge* facing = nullptr;
  VyrQelTopDomain* domain = nullptr;
  // These extremes stand for "nothing faced". The lowest double keeps the distance test before
  // AnalyzeStartVertexConfiguration false, so without a facing edge just the micro-edge test can
  // fill the work list.
  double t = std::numeric_limits<double>::max();
  double d = -std::numeric_limits<double>::max();
  int kind = 0;
  double band = 0.0;
  bool hasSpec = false;
  if (record)
  {
    if (!CheckRecord(record))
      return false;
    // Everything needed later is copied out here, since the record is freed at the end of the
    // block.
    facing = record->edge;
    domain = record->domain;
    t = record->abscissa;
    d = record->distance;
    hasSpec = record->spec != nullptr;
    kind = record->specKind;
    band = record->band;
    VyrQelTopCloseDomainProximity::Free(record);
  }

  // Inside the layers around a hole the edge is trimmed to their border.
  VyrQelTopEdge* first = FirstEdge();
  if (hasSpec && kind == VyrQelTopCloseDomainProximity::kHoleSpec && band > 0.0 && band > d && facing && d >= 0.0)
  {
    // How far the vertex reaches into the layers: a band of 5 and a distance of 2 give a depth of
    // 3. An edge shorter than 3 lies wholly inside and is dropped, and a longer one loses 3 from
    // the vertex. A depth under 1% of the band, here 0.05, is left as it is.
    const double depth = band - d;
    if (depth > first->GetLengthOnTess())
    {
      if (FAILED(Inactivate(first, true)))
        Services::Trace("VyrQelTopAreaOperCloseDomain::Execute : Fail to inactivate edge : %u\n", first->GetTag());
      return true;
    }
    if (std::fabs(depth) < kLayerDepthRatio * band)
      return true;
    if (VyrQelTopEdge* rest = CutEdgeNearVertex(2, first, vertex, depth, nullptr, nullptr))
    {
      // What remains outside the band is dropped too if it is below the minimum size. If the cut
      // itself fails, control falls through to the treatments below.
      if (rest->GetLengthOnTess() < _MinSize)
        Inactivate(rest, true);
      return true;
    }
  }

  if (facing && edge->GetLengthOnTess() < kSuppressLengthRatio * _MeshSize)
  {
    int suppression = 0;
    if (IsToSuppress(edge, facing, t, d, suppression))
    {
      // The kinds start at 1 and the counters at 0; the range check guards the index.
      if (suppression >= 1 && suppression <= 3)
        ++_Suppressed[suppression - 1];
      Inactivate(edge, false);
      return true;
    }
  }

  _WorkList->RemoveAll();
  // The start is analysed when the gap exceeds half the minimum size. In a smaller gap the vertex
  // nearly touches the facing edge, and the later steps deal with it. The micro-edge test is a
  // second chance if the analysis finds nothing.
  if (d > kStartAnalysisRatio * _MinSize)
    AnalyzeStartVertexConfiguration(*_WorkList);
  if (_WorkList->Size() == 0 && _Algorithms && _DegreeMode == 1 &&
      VyrQelTopAreaOperMicroEdge::IsMicroEdge(edge, kMicroRatio * _MinSize, _MeshSize))
    _WorkList->Append(edge);
  if (_WorkList->Size() > 0)
  {
    // Works on a copy, because _WorkList is a shared member that other steps of the operator empty
    // and refill.
    const VyrQelListOfTopologicalObject edges = *_WorkList;
    for (VyrQelTopEdge* each : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (SUCCEEDED(Inactivate(each, true)))
        ++_Executed;
      else
        Services::Print("VyrQelTopAreaOperCloseDomain::Execute : Fail to inactivate edge : %u\n", each->GetTag());
    }
    return true;
  }

  if (!facing)
  {
    Services::Print("No proximity found for vertex : %u of degree : %d\n", vertex->GetTag(), 1);
    // Without a facing edge, a long edge whose two ends nearly meet can still be closed. With a
    // minimum size of 2 it must be at least 8 long with its ends at most 2.02 apart.
    if ((a != vertex && b != vertex) || edge->GetLengthOnTess() < kStandInLengthRatio * _MinSize)
      return false;
    const double gap = (Services::Coordinates(a) - Services::Coordinates(b)).Norm();
    if (gap > kStandInGapRatio * _MinSize)
      return false;
    // The edge bends back on itself: it faces its own far end, where the gap was measured.
    facing = edge;
    // The far end is the point faced, so the abscissa is the full length when the vertex comes
    // first and 0 otherwise. The length is at least 4 minimum sizes and the gap at most 1.01, so
    // the length exceeds three times the gap and Split does not take the edge for a doubled one.
    // The domain stays null on this route.
    d = gap;
    t = Services::IsFirstVertex(edge, vertex) ? edge->GetLengthOnTess() : 0.0;
  }
  bool handled = false;
  // The returned status is not used: unless handled is set, Split gets its turn, even after an
  // error.
  CutDanglingEdge(edge, facing, t, handled);
  if (handled)
    return true;
  return SUCCEEDED(Split(domain, facing, t, d));
}

// Decides by what lies at the other end of the edge. One further edge there means the line runs
// on, and it is kept. With two or more, the angle to the facing point decides and kind becomes 1.
// With none, the edge is isolated, what both ends face decides, and kind becomes 2. Changes
// nothing in the topology itself; a failed measurement keeps the edge.
bool VyrQelTopAreaOperCloseDomain::IsToSuppress(VyrQelTopEdge* edge, VyrQelTopEdge* facing, double abscissa,
                                                double distance, int& kind)
{
  (void)distance;
  kind = 0;
  VyrQelTopVertex* vertex = _Vertex;
  if (!_Algorithms || !edge || !vertex)
    return false;
  VyrQelTopVertex* other = Services::OtherEnd(edge, vertex);
  if (!other)
    return false;
  VyrQelListOfTopologicalObject others;
  Services::ActiveEdgesOf(other, others);
  others.RemoveValue(edge);
  const int n = others.Size();
  if (n == 1)
    return false;

  if (n >= 2)
  {
    VyrQelListOfTopologicalObject edgeDomains;
    edge->GetConnected(VyrQelTopologicalDimension::Domain, edgeDomains, 0, 0);
    // Collects the neighbours that border a domain of this edge, each once even if it shares
    // several. Exactly two of them are taken as the line on which the edge ends.
    std::vector<VyrQelTopEdge*> sharing;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(others))
    {
      VyrQelListOfTopologicalObject domains;
      object->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
      for (VyrQelTopologicalObject* d : domains)
        if (edgeDomains.Contains(d))
        {
          sharing.push_back(object);
          break;
        }
    }
    if (sharing.size() == 2)
    {
      const double angle = other->GetAngle(sharing[0], sharing[1], -1.0, 0, 0, 0);
      // A value of zero or less is left unconverted and fails the test below, so an angle that is
      // not positive does not protect the edge.
      const double degrees = angle > 0.0 ? Services::Degrees(angle) : angle;
      const auto square = [](VyrQelTopEdge* e) {
        const double faces = Services::Degrees(e->GetAngleBetweenFaces());
        return faces > kSquareLow && faces < kSquareHigh;
      };
      // The edge is kept when its two neighbours meet at less than _MaxEdgeTangencyAngle and at
      // least one lies on a roughly square fold, with faces between 70 and 110 degrees.
      if (degrees > 0.0 && degrees < _MaxEdgeTangencyAngle && (square(sharing[0]) || square(sharing[1])))
        return false;
    }
  }

  const int lock = VyrQelTopGrouping::IsNeededToLock(edge, _MeshSize, _MaxEdgeTangencyAngle, kLockRatio, 0);
  if (lock == kLockRefused)
    return false;
  double atOther[3];
  double atVertex[3];
  if (FAILED(edge->GetTangentOnTess(other, atOther, -1.0, 0)) || FAILED(edge->GetTangentOnTess(vertex, atVertex, -1.0, 0)))
    return false;
  // Compares the direction of the edge at its two ends; more than 30 degrees of turn means it is
  // too curved to drop. The clamp matters because rounding can push the product just past 1, for
  // which acos gives NaN.
  const double c = std::clamp(VyrMathVector(atOther) * VyrMathVector(atVertex), -1.0, 1.0);
  if (Services::Degrees(std::acos(c)) > kStraightEdge)
    return false;

  if (n >= 2)
  {
    VyrQelTopFilletManager* fillets = _Algorithms->GetFilletManager();
    if (!fillets)
      return false;
    // Visits every use of the edge. One that touches several fillets, or a fillet whose smallest
    // radius is below the minimum size, keeps the edge.
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelArrayOfPtr connected;
      fillets->GetConnectedFillets(use, &connected);
      if (connected.Size() > 1)
        return false;
      if (connected.Size() == 1)
      {
        auto* fillet = static_cast<VyrQelTopFillet*>(connected.GetFirst());
        if (!fillet)
          return false;
        double smallest = 0.0;
        double largest = 0.0;
        fillet->GetFilletRadii(smallest, largest);
        if (smallest < _MinSize)
          return false;
      }
    }
    // The edge goes if it points almost straight at the facing point or stands nearly square to
    // that direction: 15 and 90 degrees drop it, 50 keeps it.
    const double a = GetAngleToEdgePoint(vertex, edge, facing, abscissa, 1, 0, nullptr);
    const bool normal = a >= kNormalLow && a <= kNormalHigh;
    if (normal)
      Services::Trace("VyrQelTopAreaOperCloseDomain::IsToSuppress Edge:%u to inactivate angle=%f, \n", edge->GetTag(), a);
    // An angle that cannot be measured (-1) is no reason to drop the edge.
    if ((a >= 0.0 && a < kAlignedAngle) || normal)
    {
      kind = 1;
      return true;
    }
    return false;
  }

  // An isolated edge: what its other end faces decides.
  VyrQelTopCloseDomainProximity* record = nullptr;
  if (FAILED(FindProximity(other, _MeshSize, record, 0)))
  {
    VyrQelTopCloseDomainProximity::Free(record);
    return false;
  }
  if (record && !CheckRecord(record))
    return false;
  VyrQelTopEdge* otherFacing = record ? record->edge : nullptr;
  const double otherAbscissa = record ? record->abscissa : std::numeric_limits<double>::max();
  VyrQelTopCloseDomainProximity::Free(record);

  // Both ends have this same edge as their nearest neighbour. That counts only if each projection
  // falls on an end of the edge, within 0.1% of its length: for a length of 10, below 0.01 or
  // above 9.99.
  if (otherFacing == facing && facing == edge)
  {
    const double length = edge->GetLengthOnTess();
    if (!edge->GetCurveOnSupport() || length > kIsolatedLengthRatio * _MeshSize)
      return false;
    const bool atEnd = abscissa < kEndShare * length || abscissa > (1.0 - kEndShare) * length;
    const bool otherAtEnd = otherAbscissa <= kEndShare * length || otherAbscissa > (1.0 - kEndShare) * length;
    if (!atEnd || !otherAtEnd)
      return false;
    if (c > kStraightCosine && lock == kLockStraight)
    {
      Services::Trace("VyrQelTopAreaOperCloseDomain::IsToSuppress Edge:%u to inactivate angle=%f, \n", edge->GetTag(), 0.0);
      kind = 2;
      return true;
    }
    if (!vertex->GetPointOnSupport()->IsLocatedOnSupport())
    {
      Services::LogError(__LINE__, "pt1 non located on support");
      return false;
    }
    if (!other->GetPointOnSupport()->IsLocatedOnSupport())
    {
      Services::LogError(__LINE__, "pt2 non located on support");
      return false;
    }
    // The edge is redundant if the path computed between its ends on the support follows it within
    // 0.2 of the minimum size. The path is released before the result is tested, so neither way
    // out leaks it.
    VyrQelTessCurve* path = vertex->GetPointOnSupport()->ComputeSymetricPath(other->GetPointOnSupport(), nullptr);
    if (!path)
      return false;
    const bool same = path->IsEqual(edge->GetCurveOnSupport(), kSamePathRatio * _MinSize) != 0;
    path->Release();
    if (!same)
      return false;
    Services::Trace("VyrQelTopAreaOperCloseDomain::IsToSuppress Edge:%u to inactivate angle=%f, \n", edge->GetTag(), 0.0);
    kind = 2;
    return true;
  }
  // The ends face different edges, and the edge is dropped if it lies square to both facing
  // points, between 70 and 110 degrees. The tangent at the other end need not be turned outwards,
  // since the range is symmetric about 90: 75 simply becomes 105.
  if (otherFacing != facing)
  {
    const double a = GetAngleToEdgePoint(vertex, edge, facing, abscissa, 1, 0, nullptr);
    if (a > kSquareLow && a < kSquareHigh && otherFacing)
    {
      VyrQelTessCurve* curve = otherFacing->GetCurveOnSupport();
      double tangent[3];
      if (curve && SUCCEEDED(edge->GetTangentOnTess(other, tangent, -1.0, 0)))
      {
        double q[3];
        int segment = 0;
        curve->GetCoorOnTess(otherAbscissa, segment, q);
        const VyrMathVector way = VyrMathVector(q) - Services::Coordinates(other);
        const double angle = Services::Degrees(VyrMathVector(tangent).GetAngleTo(way));
        if (way.Norm() > 0.0 && angle > kSquareLow && angle < kSquareHigh)
        {
          Services::Trace("VyrQelTopAreaOperCloseDomain::IsToSuppress: EdgeOfVertex %u with two different vertices "
                "projection\n",
                edge->GetTag());
          kind = 2;
          return true;
        }
      }
    }
  }
  // Also reached when both ends face one and the same other edge, or when the other end faces
  // nothing. The isolated edge then stays.
  return false;
}

// Handles a vertex that squarely faces a spot close to an end of the facing edge, where a closing
// edge would leave a short piece. Either the whole edge is dropped or its part at the vertex is
// cut off. S_OK with handled false means the case does not apply and Split should go on.
HRESULT VyrQelTopAreaOperCloseDomain::CutDanglingEdge(VyrQelTopEdge* edge, VyrQelTopEdge* facing, double abscissa,
                                                      bool& handled)
{
  handled = false;
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !edge || !facing)
    return E_INVALIDARG;
  const int derivation = DerivationOf(vertex);
  if (derivation < 0)
    return VYR_FAIL("the vertex has no derivation");
  if (derivation >= kMaxDerivation)
    return S_OK;

  const double facingLength = facing->GetLengthOnTess();
  const double edgeLength = edge->GetLengthOnTess();
  const double r = facingLength - abscissa;
  // Measures a little to the side of the projection, towards the farther end so that the point
  // does not run off the nearer one. With a minimum size of 1 and a facing length of 10, abscissa
  // 3 becomes 3.05 and 8 becomes 7.95.
  const double probe = facingLength > 2.0 * abscissa ? abscissa + kProbeShare * _MinSize : abscissa - kProbeShare * _MinSize;
  const double a = GetAngleToEdgePoint(vertex, edge, facing, probe, 0, 0, nullptr);
  // Written as a negated range so that a failed measurement of -1 is rejected as well.
  if (!(a > kFacingLow && a < kFacingHigh))
    return S_OK;

  VyrQelTopVertex* fa = nullptr;
  VyrQelTopVertex* fb = nullptr;
  facing->GetCurrentVertices(fa, fb);
  VyrQelTopVertex* ea = nullptr;
  VyrQelTopVertex* eb = nullptr;
  edge->GetCurrentVertices(ea, eb);
  if (!fa || !fb || !ea || !eb)
    return VYR_FAIL("the edge or the facing edge lacks a current vertex");
  const double near = kNearEndRatio * _MinSize;
  // The projection must lie more than one minimum size from both ends and less than two from at
  // least one. With a minimum size of 2 and a facing length of 10, abscissa 3 passes, while 1.5 is
  // too near an end and 5 too far from both.
  if (!(abscissa < near || r < near) || !(abscissa > _MinSize && r > _MinSize))
    return S_OK;

  VyrQelTopVertex* nearer = r > abscissa ? fa : fb;
  // Both distances below two minimum sizes mean a short facing edge. It matters here if the line
  // continues past one of its ends; the two calls cover both ends, also when the projection is
  // exactly in the middle.
  if (std::max(r, abscissa) < near && !HasEdgeBeyondVertex(nearer, facing, abscissa) &&
      !HasEdgeBeyondVertex(abscissa >= r ? fa : fb, facing, abscissa))
    return S_OK;

  if (edgeLength < near && SUCCEEDED(Inactivate(edge, true)))
  {
    handled = true;
    return S_OK;
  }
  if (nearer->GetDegree(0) == 1)
    return S_OK;
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve)
    return VYR_FAIL("the edge has no curve on the support");
  double xyz[3];
  nearer->GetCurrentCoor(xyz);
  double closest[3];
  double s = 0.0;
  double dN = 0.0;
  curve->ClosestPoint(xyz, closest, s, dN);

  const bool vertexFirst = Services::IsFirstVertex(edge, vertex);
  // Unless a better place is found, the cut is half a minimum size from the vertex, counted from
  // whichever end of the edge the vertex is.
  double cut = vertexFirst ? kDefaultCutShare * _MinSize : edgeLength - kDefaultCutShare * _MinSize;
  const double margin = kCutMargin * _MinSize;
  if (dN < kFootRatio * _MinSize && s > margin && s < edgeLength - margin)
  {
    // Despite the name, this measures from the cut to the other end, which is what would remain
    // once the part at the vertex is gone. With a minimum size of 1, the vertex first and a length
    // of 6, s = 4.5 leaves 1.5 and the whole edge is dropped, while s = 3 leaves 3 and the cut is
    // made there.
    const bool closeToVertex = vertexFirst ? edgeLength - s < near : s < near;
    if (closeToVertex && SUCCEEDED(Inactivate(edge, true)))
    {
      handled = true;
      return S_OK;
    }
    cut = s;
  }
  if (!(cut > 0.0 && cut < edgeLength))
    return S_OK;
  VyrQelTopVertex* made = nullptr;
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  if (FAILED(CutEdge(edge, cut, made, pieces, _Impacted)) || !made)
    return S_OK;
  // The vertex made by the cut is registered through Derive, and the derivation is what ends this
  // treatment at 4. The refresh must come before FirstEdge, so that it yields the piece at the
  // vertex and not the edge that was cut. Dropping that piece leaves the new vertex as the end of
  // the line.
  Derive(made);
  RefreshEdges();
  if (VyrQelTopEdge* piece = FirstEdge(); piece && SUCCEEDED(Inactivate(piece, true)))
    handled = true;
  return S_OK;
}

// Tells whether another active edge carries on past this end of the facing edge. An end that does
// not belong to the facing edge, or a tangent that cannot be measured, gives false.
bool VyrQelTopAreaOperCloseDomain::HasEdgeBeyondVertex(VyrQelTopVertex* end, VyrQelTopEdge* facing,
                                                       double abscissa) const
{
  if (!end || !facing)
    return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* last = nullptr;
  facing->GetCurrentVertices(start, last);
  if (end != start && end != last)
    return false;
  double t0[3];
  double t1[3];
  if (FAILED(facing->GetTangentOnTess(end, t0, -1.0, 0)) || FAILED(facing->GetTangentOnTess(abscissa, t1, -1.0, 0)))
    return false;
  // The tangent follows the edge, so it already leaves the edge at the last vertex and is reversed
  // at the first.
  VyrMathVector beyond(t0);
  if (end == start)
    beyond = -beyond;
  // If the facing edge turns by more than 30 degrees between the abscissa and this end, its
  // direction at the end says nothing about the spot the vertex faces.
  if (std::fabs(beyond * VyrMathVector(t1)) < kBeyondCosine)
    return false;
  VyrQelListOfTopologicalObject edges;
  Services::ActiveEdgesOf(end, edges);
  for (VyrQelTopEdge* each : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    each->GetCurrentVertices(a, b);
    if (each == facing || !a || !b)
      continue;
    VyrMathVector into;
    if (!TangentInto(each, end, into))
      continue;
    // Up to 105 degrees from the outward direction counts as beyond: a straight continuation at 0
    // and a square corner at 90 do, an edge folding back at 120 does not.
    if (Services::Degrees(std::acos(std::clamp(into * beyond, -1.0, 1.0))) < kBeyondAngle)
      return true;
  }
  return false;
}

// Fills the list with edges at the start that the caller then drops. It is more than a query: on a
// long edge it may activate an internal vertex, which splits the edge. The list is emptied first,
// so each early return means there is nothing to drop.
void VyrQelTopAreaOperCloseDomain::AnalyzeStartVertexConfiguration(VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  VyrQelTopVertex* vertex = _Vertex;
  VyrQelTopEdge* first = FirstEdge();
  if (!_Algorithms || !_Algorithms->GetModifier() || DerivationOf(vertex) < 0 || !first || _DegreeMode != 1)
    return;
  const double length = first->GetLengthOnTess();
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(first, nullptr, nullptr, nullptr, minimum, maximum,
                                                                 mean, 1, -1.0, 0);
  const double faces = mean;  // degrees
  // Where the faces meet at a positive angle below 120 degrees, an edge counts as long from one
  // minimum size, otherwise from two. With a minimum size of 2, a length of 3 is long on a fold of
  // 90 degrees and short on nearly flat faces.
  const double limit = faces > 0.0 && faces < kFoldedFaces ? _MinSize : kStartLimitRatio * _MinSize;
  if (length >= limit)
  {
    double found = 0.0;
    double point[3];
    double internalAbscissa = 0.0;
    VyrQelTopVertex* internal = first->SearchNearestInternalVertex(vertex, found, point, internalAbscissa);
    // On a long edge, an internal vertex within 0.2 of the minimum size of the start marks off a
    // tiny first piece. Without one the edge is left whole.
    if (!internal || found > kStartSnapRatio * _MinSize)
      return;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    if (FAILED(ActivateVertex(internal, pieces, nullptr)))
    {
      Services::Trace("AnalyzeStartVertexConfiguration : FAIL to activate Vertex : %u\n", internal->GetTag());
      return;
    }
    Derive(internal);
    for (VyrQelTopEdge* piece : pieces)
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      if (piece)
        piece->GetCurrentVertices(a, b);
      // Of the two pieces, the one that touches the start vertex is to be dropped; the rest of the
      // edge stays, ending at the activated vertex.
      if (piece && (a == vertex || b == vertex) && !edges.Contains(piece))
        edges.Append(piece);
    }
    return;
  }
  VyrQelTopVertex* other = Services::OtherEnd(first, vertex);
  // A closed edge returns to its own start and has no other end to judge by.
  if (!other || other == vertex)
    return;
  const int degree = other->GetDegree(0);
  // A short edge is dropped if it branches off a vertex with more than two edges, or meets its one
  // neighbour at a corner below 135 degrees. A straighter joint is a line running on and is kept,
  // and so is an edge whose other end is free too.
  if (degree > 2)
    edges.Append(first);
  else if (degree == 2)
  {
    VyrQelListOfTopologicalObject around;
    Services::ActiveEdgesOf(other, around);
    if (around.Size() != 2)
      return;
    const double angle = other->GetAngle(static_cast<VyrQelTopEdge*>(around.GetAt(0)),
                                         static_cast<VyrQelTopEdge*>(around.GetAt(1)), -1.0, 0, 0, 0);
    if (angle > 0.0 && angle < kOpenCorner)
      edges.Append(first);
  }
}
