// The location of an external vertex on a face: the candidate edges and vertices gathered around the
// point, and the choice among them.
#include "VyrQelTopVertexExternal.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace
{
constexpr double kSharpAngle = 45.0 * std::numbers::pi / 180.0;  // between the faces of an edge, in radians
constexpr int kVertexDimension = 0;
constexpr int kEdgeDimension = 1;
constexpr int kDomainContourDimension = 4;
constexpr int kActiveExternalEdges = 3;

bool Normalise(double* v)
{
  const double n = VyrMathVector(v).Norm();
  if (n <= 0.0)
    return false;
  for (int k = 0; k < 3; ++k)
    v[k] /= n;
  return true;
}

int DimensionOf(const VyrQelTopologicalObject* object) { return static_cast<int>(object->GetDimension()); }
}  // namespace

namespace
{
// The values that the location on a face derives from the tolerance and the topology's size.
struct Scales
{
  Scales(double tolerance, const VyrQelTopGlobalSpecifications& specifications)
  {
    const double size = specifications.GetMaxSize();
    eps = specifications.GetScaleFactor() * 1e-6;
    t01 = tolerance * 0.1;
    t002 = t01 * 0.2;
    t10 = tolerance * 10.0;
    s15 = std::min(size * 0.015, tolerance);
    s01 = size * 0.01;
    s002 = size * 0.002;
    large = size > 200.0;
  }
  double eps, t01, t002, t10, s15, s01, s002;
  bool large;
};

// The candidates of the location: the edges of the domains around the face (or of the hint), and the
// isolated vertices of the face's domains near the point.
void GatherCandidates(VyrQelTopManager& manager, const VyrQelTopVertexExternal& vertex, VyrQelTopFace& face,
                      VyrQelTopEdge* hintEdge, const double point[3], double t10,
                      VyrQelListOfTopologicalObject& candidates)
{
  const bool notFromEdge = vertex.HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) != 0;
  auto takeOnce = [&](VyrQelTopologicalObject* edge) {
    if (edge && !edge->HasCurrentKey())
    {
      edge->SetCurrentKey();
      VyrQelTopLists::Append(candidates, edge);
    }
  };
  if (hintEdge)
  {
    manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
    VyrQelListOfTopologicalObject current(0);
    hintEdge->GetCurrentEdges(0, current, nullptr);
    for (VyrQelTopologicalObject* edge : current)
      takeOnce(edge);
    for (VyrQelTopologicalObject* edge : candidates)
      edge->SetNotCurrentKey();
    manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return;
  }

  manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
  manager.SetKeyReserved(VyrQelTopologicalDimension::Domain);
  std::vector<VyrQelTopologicalObject*> marked;
  VyrQelListOfTopologicalObject domains(0);
  if (std::unique_ptr<VyrQelTopBoundaryIterator> boundary{face.CreateTopBoundaryIterator(0)})
    while (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr))
    {
      VyrQelListOfTopologicalObject current(0);
      static_cast<VyrQelTopEdge*>(object)->GetCurrentEdges(0, current, nullptr);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
      {
        if (!edge || edge->HasCurrentKey())
          continue;
        edge->SetCurrentKey();
        marked.push_back(edge);
        VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
        while (VyrQelTopEdgeUse* use = uses.Next())
        {
          VyrQelTopDomain* domain = use->GetContour() ? use->GetContour()->GetDomain() : nullptr;
          if (domain && domain->IsActive() && !domain->HasCurrentKey())
          {
            domain->SetCurrentKey();
            marked.push_back(domain);
            VyrQelTopLists::Append(domains, domain);
          }
        }
      }
    }
  for (VyrQelTopologicalObject* object : marked)
    object->SetNotCurrentKey();
  manager.SetKeyReleased(VyrQelTopologicalDimension::Domain);
  manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);

  manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(domains))
  {
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (!parent)
        continue;
      if (DimensionOf(parent) == kVertexDimension)
        break;
      if (DimensionOf(parent) != kDomainContourDimension)
        continue;
      const auto* contour = static_cast<VyrQelTopDomainContour*>(parent);
      for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(k);
        if (edge && edge->IsExternal() && (edge->IsActive() || !notFromEdge))
          takeOnce(edge);
      }
    }
  }
  for (VyrQelTopologicalObject* edge : candidates)
    edge->SetNotCurrentKey();
  manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);

  for (int d = 0; d < face.GetNumberOfDomain(); ++d)
  {
    const VyrQelTopDomain* domain = face.GetIemeDomain(d);
    if (!domain || !domain->IsActive())
      continue;
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      auto* parent = domain->GetParentAt(i);
      if (!parent || DimensionOf(parent) != kVertexDimension)
        continue;
      auto* isolated = static_cast<VyrQelTopVertex*>(parent);
      VyrQelTopVertex* taken = isolated->IsExternal() ? isolated : isolated->GetCurrentVertex();
      double xyz[3];
      taken->GetCoor(xyz);
      if (std::fabs(xyz[0] - point[0]) <= t10 && std::fabs(xyz[1] - point[1]) <= t10 &&
          std::fabs(xyz[2] - point[2]) <= t10)
        VyrQelTopLists::Append(candidates, taken);
    }
  }
}
}  // namespace

namespace
{
constexpr double kReachFactor = 1.8;          // of s15: an edge this near a vertex of degree 1 takes it
constexpr double kTangentStepRatio = 0.001;   // of the edge's length: the step of its tangent
constexpr double kShortEdgeFactor = 2.0;      // of s01: an edge shorter may snap to its other end
constexpr double kAcrossCosine = 0.5;         // own edges less aligned than this run across the chosen edge
constexpr double kAlongCosine = 0.99;         // an own edge this aligned runs along the chosen edge
constexpr double kLoopSnapFactor = 1.6;       // of t002: the snap distance to the end of a loop
constexpr double kFreeSnapFactor = 3.0;       // of t002: to the end of a free edge crossed by own edges
constexpr double kCloseEndShare = 0.0001;     // of t002: an own edge's far end this near the end blocks the snap
constexpr double kDegreeZeroSnapShare = 0.5;  // of s15: the snap distance of a vertex of degree 0
constexpr double kStraighteningCosine = 0.1;  // the previous edge must make at least this with the move
constexpr double kTruncationCosine = 0.707;   // a move this aligned with the previous edge is truncated

// The steps of VyrQelTopVertexExternal::LocateOnFace, over the state they share: the candidates
// around the owner face, the nearest vertex and edge, then whether the vertex goes onto that edge,
// onto one of its ends or stays on the face, and the corrections of its point on the edge.
class LocationOnFace
{
public:
  LocationOnFace(VyrQelTopVertexExternal& vertex, VyrQelTopManager& manager,
                 const VyrQelTopGlobalSpecifications& specifications, double tolerance, VyrQelTopEdge* hintEdge,
                 double coordinates[3], VyrQelTopEdge* previousEdge, VyrQelTopologicalObject*& object,
                 unsigned char alignOnPreviousEdge)
      : vertex_(vertex), manager_(manager), specifications_(specifications), tolerance_(tolerance),
        hintEdge_(hintEdge), coordinates_(coordinates), previousEdge_(previousEdge), object_(object),
        alignOnPreviousEdge_(alignOnPreviousEdge)
  {
  }

  HRESULT Locate()
  {
    ownerFace_ = static_cast<VyrQelTopFace*>(vertex_.GetPointOnSupport()->GetOwner());
    if (!ownerFace_)
      return VYR_FAIL("the external vertex lies on no face");
    scale_.emplace(tolerance_, specifications_);
    dV_ = scale_->t10;
    dE_ = scale_->t10;
    vertex_.GetCoor(p_);
    degree_ = vertex_.GetGeometricDegree();
    notFromEdge_ = vertex_.HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) != 0;
    FindPreviousOther();
    VyrQelListOfTopologicalObject candidates(0);
    GatherCandidates(manager_, vertex_, *ownerFace_, hintEdge_, p_, scale_->t10, candidates);
    for (VyrQelTopologicalObject* candidate : candidates)
      Consider(candidate);

    object_ = ownerFace_;
    if (!bestE_)
    {
      if (bestV_)
        object_ = bestV_;
      return Finish();
    }
    if (bestV_ && dV_ < tolerance_ && dE_ < tolerance_ && (dV_ < dE_ || (dE_ < dV_ && !bestE_->IsActive())))
    {
      object_ = bestV_;
      return Finish();
    }
    if (!TakesEdge())
      return Finish();
    VYR_TRY(FindNearEnd());
    ReadOwnEdges();
    if (!hintEdge_ && !(degree_ == 1 && bestE_->IsActive()) && !CloseAlongEdge())
      object_ = ownerFace_;
    if (object_ == bestE_ && near_ != previousCurrent_)
      SnapToNearEnd();
    KeepOnFaceBeyondOtherEdge();
    StraightenAlongPrevious();
    TruncateAlongPrevious();
    return Finish();
  }

private:
  HRESULT Finish()
  {
    if (!object_)
      return VYR_FAIL("the external vertex was located on nothing");
    if (DimensionOf(object_) == kVertexDimension)
      static_cast<VyrQelTopVertex*>(object_)->GetCoor(coordinates_);
    else if (DimensionOf(object_) == kEdgeDimension)
      std::copy(q_, q_ + 3, coordinates_);
    else
      std::copy(p_, p_ + 3, coordinates_);
    return S_OK;
  }

  // The other end of the previous edge, and the vertex that stands for it now.
  void FindPreviousOther()
  {
    if (!previousEdge_ || !(previousEdge_->GetLengthOnTess() > scale_->t002))
      return;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    previousEdge_->GetVertices(ends[0], ends[1]);
    if (!ends[0] || !ends[1])
      return;
    for (VyrQelTopVertex* end : ends)
      if (end && end != &vertex_)
      {
        previousOther_ = end;
        if (end->GetCurrentVertex() != end)
          previousCurrent_ = end->GetCurrentVertex();
      }
  }

  // The nearest vertex and edge.
  void Consider(VyrQelTopologicalObject* candidate)
  {
    if (DimensionOf(candidate) == kVertexDimension)
    {
      double xyz[3];
      static_cast<VyrQelTopVertex*>(candidate)->GetCoor(xyz);
      const double d = VyrMathPoint(p_).DistanceTo(xyz);
      if (d < dV_)
      {
        bestV_ = static_cast<VyrQelTopVertex*>(candidate);
        dV_ = d;
      }
      return;
    }
    auto* edge = static_cast<VyrQelTopEdge*>(candidate);
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve || !(edge->IsActive() || !notFromEdge_))
      return;
    double closest[3];
    double onCurve = 0.0;
    double d = 0.0;
    curve->ClosestPoint(p_, closest, onCurve, d);
    if (alignOnPreviousEdge_ && previousEdge_ && d < dE_)
      vertex_.AlignOnPreviousEdge(previousEdge_, edge, &dE_, closest, &onCurve, &d);
    if (degree_ != 1)
    {
      if (d > scale_->t10)
        return;
      double geometric = std::numeric_limits<double>::max();
      if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(&vertex_, edge, closest, onCurve, d,
                                                                      geometric)) &&
          geometric < d)
        d = geometric;
    }
    bool take = hintEdge_ != nullptr;
    if (!hintEdge_ && d < dE_)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
      const bool atPreviousStart = previousCurrent_ && start == previousCurrent_ && onCurve < scale_->eps;
      const bool atPreviousEnd = previousCurrent_ && end == previousCurrent_ && length - onCurve < scale_->eps;
      take = !atPreviousStart && !atPreviousEnd;
    }
    if (take)
    {
      bestE_ = edge;
      std::copy(closest, closest + 3, q_);
      a_ = onCurve;
      dE_ = d;
    }
  }

  // Whether the nearest edge is near enough to take the vertex (a hint edge always is).
  bool TakesEdge()
  {
    sharp_ = bestE_->GetAngleBetweenFaces() >= kSharpAngle;
    if (degree_ == 1)
    {
      double geometric = std::numeric_limits<double>::max();
      if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(&vertex_, bestE_, q_, a_, dE_, geometric)) &&
          geometric < dE_)
        dE_ = geometric;
    }
    return hintEdge_ || (degree_ == 1 && bestE_->IsActive() && dE_ < scale_->s15 * kReachFactor) || dE_ < tolerance_;
  }

  // The chosen edge's end nearer the point, or for a vertex not made from an edge the end nearer in
  // geometric distance.
  HRESULT FindNearEnd()
  {
    object_ = bestE_;
    VyrQelTopVertex* vertexA = nullptr;
    VyrQelTopVertex* vertexB = nullptr;
    bestE_->GetCurrentVertices(vertexA, vertexB);
    curve_ = bestE_->GetCurveOnSupport();
    if (!vertexA || !vertexB || !curve_)
      return VYR_FAIL("the chosen edge has lost a current vertex or its curve");
    const double length = curve_->GetLength(curve_->GetNumberOfPoints() - 1);
    bestE_->GetTangentOnTess(a_, tangent_, length * kTangentStepRatio, 0);
    near_ = length - a_ > a_ ? vertexA : vertexB;
    near_->GetCoor(atNear_);
    dN_ = VyrMathPoint(p_).DistanceTo(atNear_);
    if (!notFromEdge_)
      return S_OK;
    double geometric = std::numeric_limits<double>::max();
    if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(&vertex_, near_, tolerance_, geometric)) &&
        geometric < dN_)
    {
      dN_ = geometric;
      dE_ = std::min(dE_, geometric);
    }
    VyrQelTopVertex* other = near_ == vertexA ? vertexB : vertexA;
    if (length < scale_->s01 * kShortEdgeFactor && other != near_)
    {
      geometric = std::numeric_limits<double>::max();
      if (SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(&vertex_, other, tolerance_, geometric)) &&
          geometric < dN_ && !(length < scale_->s002 && other->GetDegree(0) == 1))
      {
        near_ = other;
        near_->GetCoor(atNear_);
        dN_ = geometric;
        dE_ = std::min(dE_, geometric);
      }
    }
    return S_OK;
  }

  // The external vertex's own edges: their directions against the chosen edge, and their far ends near
  // the vertex that the location may snap to.
  void ReadOwnEdges()
  {
    VyrQelListOfTopologicalObject own(1);
    vertex_.GetConnected(VyrQelTopologicalDimension::Edge, own, kActiveExternalEdges, 0);
    for (VyrQelTopEdge* ownEdge : VyrTyped<VyrQelTopEdge>(own))
    {
      if (!ownEdge)
        continue;
      if (previousEdge_ && ownEdge != previousEdge_)
        otherEdge_ = ownEdge;
      double t[3] = {0.0, 0.0, 0.0};
      ownEdge->GetTangentOnTess(&vertex_, t, -1.0, 0);
      const double c = std::fabs(VyrMathVector(tangent_).Dot(t));
      minCos_ = std::min(minCos_, c);
      maxCos_ = std::max(maxCos_, c);
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      ownEdge->GetVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* end : ends)
      {
        if (!end || end == &vertex_)
          continue;
        double xyz[3];
        end->GetCurrentCoor(xyz);
        const double d = VyrMathPoint(xyz).DistanceTo(atNear_);
        if (d < dN_ && d < minDist_)
        {
          closeV_ = end;
          minDist_ = d;
        }
      }
    }
  }

  // Close enough to the chosen edge, more so when the own edges run across it.
  bool CloseAlongEdge() const
  {
    return dE_ < scale_->t002 || (dE_ < scale_->t01 && maxCos_ < kAcrossCosine) ||
           (dE_ < tolerance_ && (bestE_->HasStatus(VyrQelTopEdgeStatus::Free) || sharp_) && maxCos_ > kAlongCosine);
  }

  // Snap to the nearer end of the chosen edge.
  void SnapToNearEnd()
  {
    const double t002 = scale_->t002;
    const bool loop = bestE_->IsLoop() != 0;
    const bool routeA =
        dN_ < t002 ||
        (hintEdge_ &&
         ((dN_ < t002 * kLoopSnapFactor && loop) ||
          (dN_ < t002 * kFreeSnapFactor && minCos_ < kAcrossCosine && !loop)) &&
         degree_ == 2 && bestE_->HasStatus(VyrQelTopEdgeStatus::Free));
    if (routeA && (!closeV_ || minDist_ > t002 * kCloseEndShare))
    {
      object_ = near_;
      return;
    }
    if (!(dN_ < scale_->s15 * kReachFactor))
      return;
    if (degree_ == 1 && (!hintEdge_ || !scale_->large))
      object_ = near_;
    else if (closeV_)
    {
    }
    else if (degree_ == 0)
    {
      if (dN_ < scale_->s15 * kDegreeZeroSnapShare)
        object_ = near_;
    }
    else if (degree_ > 2 || !hintEdge_)
      object_ = near_;
  }

  // A point that lies nearer the far end of its other edge than the chosen edge does stays on the face.
  void KeepOnFaceBeyondOtherEdge()
  {
    if (!(!hintEdge_ && object_ == bestE_ && previousEdge_ && degree_ == 2 && otherEdge_ && dE_ > scale_->eps))
      return;
    const double otherLength = otherEdge_->GetLengthOnTess();
    if (!(otherLength > scale_->t002 && otherLength < tolerance_))
      return;
    VyrQelTopVertex* s = nullptr;
    VyrQelTopVertex* e = nullptr;
    otherEdge_->GetVertices(s, e);
    VyrQelTopVertex* far = s != &vertex_ ? s : e;
    if (!far)
      return;
    double y[3];
    far->GetCoor(y);
    double closest[3];
    double onCurve = 0.0;
    double fromP = 0.0;
    double fromY = 0.0;
    curve_->ClosestPoint(p_, closest, onCurve, fromP);
    curve_->ClosestPoint(y, closest, onCurve, fromY);
    if (fromP > fromY)
      object_ = ownerFace_;
  }

  // Straightening along the previous edge's direction.
  void StraightenAlongPrevious()
  {
    if (!(!hintEdge_ && object_ == bestE_ && previousEdge_ && previousEdge_->GetLengthOnTess() < tolerance_ &&
          degree_ == 1 && previousOther_))
      return;
    const auto* externalOther = static_cast<const VyrQelTopVertexExternal*>(previousOther_);
    if (!(previousOther_->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)) &&
          externalOther->GetGeometricDegree() == 2))
      return;
    double u[3] = {q_[0] - p_[0], q_[1] - p_[1], q_[2] - p_[2]};
    const double dQ = VyrMathVector(u).Norm();
    double from[3];
    previousOther_->GetCoor(from);
    double w[3] = {p_[0] - from[0], p_[1] - from[1], p_[2] - from[2]};
    if (!(Normalise(u) && Normalise(w)))
      return;
    const double c = std::clamp(VyrMathVector(u).Dot(w), -1.0, 1.0);
    if (!(std::fabs(c) > kStraighteningCosine))
      return;
    const double z[3] = {p_[0] + dQ / c * w[0], p_[1] + dQ / c * w[1], p_[2] + dQ / c * w[2]};
    double closest[3];
    double onCurve = 0.0;
    double d = 0.0;
    curve_->ClosestPoint(z, closest, onCurve, d);
    std::copy(closest, closest + 3, q_);
    a_ = onCurve;
  }

  // Truncation of a location that the previous edge's direction carries past the chosen edge's point.
  void TruncateAlongPrevious()
  {
    if (!(object_ == bestE_ && !bestE_->HasStatus(VyrQelTopEdgeStatus::Free) &&
          (degree_ == 1 || (degree_ == 2 && !bestE_->IsActive())) && previousEdge_ &&
          VyrMathPoint(p_).DistanceTo(q_) > scale_->t002))
      return;
    VyrQelTopVertex* s = nullptr;
    VyrQelTopVertex* e = nullptr;
    previousEdge_->GetVertices(s, e);
    if (!s || !e)
      return;
    double tp[3] = {0.0, 0.0, 0.0};
    previousEdge_->GetTangentOnTess(&vertex_, tp, -1.0, 0);
    if (e == &vertex_)
      for (double& c : tp)
        c = -c;
    double u[3] = {q_[0] - p_[0], q_[1] - p_[1], q_[2] - p_[2]};
    const double lu = VyrMathVector(u).Norm();
    if (!(lu > scale_->eps))
      return;
    for (double& c : u)
      c /= lu;
    const double c = VyrMathVector(u).Dot(tp);
    if (!(c > kTruncationCosine))
      return;
    const double alpha = std::acos(std::min(1.0, c));
    const double sign = VyrMathVector(tangent_).Dot(tp) > 0.0 ? 1.0 : -1.0;
    double moved[3];
    int segment = 0;
    curve_->GetCoorOnTess(a_ + VyrMathPoint(p_).DistanceTo(q_) * std::tan(alpha) * sign, segment, moved);
    if (VyrQelTopPrint::Get())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopVertexExternal::LocateOnFace : Troncature au vertex = %u "
          "dist = %f\n",
          vertex_.GetTag(), VyrMathPoint(moved).DistanceTo(q_));
    std::copy(moved, moved + 3, q_);
  }

  VyrQelTopVertexExternal& vertex_;
  VyrQelTopManager& manager_;
  const VyrQelTopGlobalSpecifications& specifications_;
  const double tolerance_;
  VyrQelTopEdge* const hintEdge_;
  double* const coordinates_;
  VyrQelTopEdge* const previousEdge_;
  VyrQelTopologicalObject*& object_;
  const unsigned char alignOnPreviousEdge_;

  VyrQelTopFace* ownerFace_ = nullptr;
  std::optional<Scales> scale_;
  double p_[3] = {0.0, 0.0, 0.0};  // the vertex's point
  int degree_ = 0;
  bool notFromEdge_ = false;
  VyrQelTopVertex* previousOther_ = nullptr;
  VyrQelTopVertex* previousCurrent_ = nullptr;

  VyrQelTopVertex* bestV_ = nullptr;
  double dV_ = 0.0;
  VyrQelTopEdge* bestE_ = nullptr;
  double dE_ = 0.0;
  double q_[3] = {0.0, 0.0, 0.0};  // the point on the nearest edge
  double a_ = 0.0;                 // its abscissa
  bool sharp_ = false;

  const VyrQelTessCurve* curve_ = nullptr;  // of the chosen edge
  double tangent_[3] = {0.0, 0.0, 0.0};
  VyrQelTopVertex* near_ = nullptr;
  double atNear_[3] = {0.0, 0.0, 0.0};
  double dN_ = 0.0;

  VyrQelTopEdge* otherEdge_ = nullptr;
  VyrQelTopVertex* closeV_ = nullptr;
  double minCos_ = 1.0;
  double maxCos_ = 0.0;
  double minDist_ = std::numeric_limits<double>::max();
};
}  // namespace

HRESULT VyrQelTopVertexExternal::LocateOnFace(double tolerance, VyrQelTopEdge* hintEdge, double coordinates[3],
                                              VyrQelTopEdge* previousEdge, VyrQelTopologicalObject*& object,
                                              unsigned char alignOnPreviousEdge)
{
  object = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !_Cell || !_Path || !specifications)
    return E_UNEXPECTED;
  LocationOnFace location(*this, *manager, *specifications, tolerance, hintEdge, coordinates, previousEdge, object,
                          alignOnPreviousEdge);
  return location.Locate();
}
