// The side choice of the propagation operator on a real area: the facts the rules read, gathered
// from the area, its edges and the criteria; and the measures the choice asks along the way.

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrRawColldouble.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace
{
constexpr double kNormalTurnAngle = 150.0;   // degrees
constexpr double kTangentFreeEdges = 5.0;    // degrees
constexpr double kSharpFaces = 60.0;         // degrees
constexpr double kOpposedNormals = 0.93;     // |cos|: faces turned to each other
constexpr double kCurvatureInversion = 5.0;  // of the mesh size
constexpr int kActiveFilter = 3;

// Angles from the topology calls arrive in radians, while the limits above are in degrees, so a
// measure passes through here before it is compared. For example, 0.05 rad becomes about 2.86.
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Sides are numbered 1 and 2, not 0 and 1. The result is null both when the side has no edge use
// and when the use has no edge, so callers need only one test.
VyrQelTopEdge* SideEdge(VyrQelTopArea* area, int side)
{
  VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
  return use ? use->GetEdge() : nullptr;
}

// The fillet side objects that hold edge; the single one, or null.
const void* SingleFilletSide(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopEdge* edge)
{
  VyrQelMapOfObject fillets;
  algorithms->IsInFilletSide(edge, 1, fillets, 1, 0, 0);
  // Exactly one is required, not merely at least one. With two or more fillets, no single key
  // could stand for the edge when OnSameFilletSide compares the two sides.
  if (fillets.GetCount() != 1)
    return nullptr;
  const void* key = nullptr;
  int value = 0;
  return fillets.GetElement(0, key, value) ? key : nullptr;
}
}  // namespace

// The facts of a real area for the cascade, each measured when a rule asks for it.
class VyrQelTopAreaOperSimplifyPropagation::AreaInputs : public SideChoiceInputs
{
public:
  // The facts are held by reference and the area by plain pointer, so both must outlive this
  // object. Sides are 1-based in the calls but stored 0-based, hence the _Edge[side - 1] seen
  // throughout.
  AreaInputs(VyrQelTopAreaOperSimplifyPropagation& oper, VyrQelTopArea* area, const SideChoiceFacts& facts)
      : _Oper(oper),
        _Area(area),
        _Facts(facts)
  {
    _Edge[0] = SideEdge(area, 1);
    _Edge[1] = SideEdge(area, 2);
  }

  HRESULT Evaluate(int criterion, Criterion& outcome) override
  {
    VyrQelTopAreaSimplificationCriteria& criteria = _Oper._Criteria;
    // The computation must come first, because the three getters below read back what it stored
    // for this criterion. If it fails, the outcome is left as the caller passed it.
    VYR_TRY(criteria.ComputeCriterion(_Area, criterion));
    criteria.GetSideFlags(criterion, outcome.side[0], outcome.side[1]);
    criteria.GetCornerFlags(criterion, outcome.corner);
    criteria.GetValues(criterion, outcome.value[0], outcome.value[1]);
    return S_OK;
  }

  bool HasFreeEdgeTangency(int side) override
  {
    // On a closed surface topology the answer is false without looking at any vertex. Otherwise
    // one tangent end out of the two is enough.
    if (_Facts.closed)
      return false;
    for (int end = 1; end <= 2; ++end)
      if (IsTangentFreeVertex(_Area->GetVertexOnArea(side, end), _Edge[side - 1]))
        return true;
    return false;
  }

  bool IsWithoutSpec(int side) override
  {
    VyrQelTopEdge* edge = _Edge[side - 1];
    VyrIQelStSpec* spec = nullptr;
    return edge && !edge->IsConstraint() && edge->HasASpec(spec, 1) == VyrQelSpecOfType::None;
  }

  int CheckSideInactivation(int keptSide) override
  {
    // Maps the kept side, 1 or 2, to the 0-based index of the opposite one. Keeping side 1 gives
    // index 1, which is side 2; keeping side 2 gives index 0, which is side 1.
    const int other = 2 - keptSide;  // index of the side that may go
    return _Oper.CheckSideInactivation(_Oper.GetManager()->GetTopManagerAlgorithms(), _Area, _Edge[0],
                                       _Edge[1], _Edge[keptSide - 1], _Facts.edgeLength[other],
                                       _Facts.sideLength[other]);
  }

  double NormalAngleRatio(int side) override
  {
    VyrQelTopEdge* edge = _Edge[side - 1];
    // An edge whose curvature inverts at the scale of five mesh sizes scores 0.0, the same value
    // as a missing edge or a failed measure. A caller cannot tell these cases apart.
    if (!edge || edge->IsCurvatureInverted(kCurvatureInversion * _Facts.meshSize))
      return 0.0;
    double ratio = 0.0;
    VyrRawColldouble* values = nullptr;
    const HRESULT hr = VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenNormals(
        _Area->GetEdgeUse(side), _Oper.GetManager(), kNormalTurnAngle, ratio, values, -1.0, nullptr, nullptr,
        1);
    // The array of values is handed back by the call and is not used here. It is released before
    // the result is tested, so a failing call does not leak it; deleting null does nothing.
    delete values;
    return SUCCEEDED(hr) ? ratio : 0.0;
  }

  bool HasFaceAngleBelow60(int side) override
  {
    // The smallest of the three measures is compared, so one sharp place along the edge is enough
    // even when the mean is large. The limit is strict, so exactly 60 degrees gives false, as does
    // a failed measure.
    double minimum = 0.0, maximum = 0.0, mean = 0.0;
    return SUCCEEDED(VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(
               _Edge[side - 1], _Oper.GetManager(), nullptr, nullptr, minimum, maximum, mean, 1, -1.0, 0)) &&
           minimum < kSharpFaces;
  }

  int AngleConfiguration() override
  {
    double cosAngle = 1.0;
    return _Area->IdentifyAngleConfiguration(cosAngle);
  }

  HRESULT GetWidths(double& maxWidth, double& minWidth) override
  {
    double mean = 0.0;
    return _Area->GetWidths(maxWidth, minWidth, mean, nullptr, nullptr, 0, 1e-6);
  }

  HRESULT GetPropagationSideLengths(double& side1, double& side2) override
  {
    // The lengths are those of the whole propagation chain built from this area, not of the area
    // alone, which the facts already hold. The chain is rebuilt on each call, and both outputs
    // stay untouched if the build fails.
    VyrQelTopAreaPropagation chain;
    VYR_TRY(chain.Build(_Area, 1, 0.0));
    side1 = chain.GetSideLength(1);
    side2 = chain.GetSideLength(2);
    return S_OK;
  }

  int VerifyAngleAtVertices(int side) override { return _Oper.VerifyAngleAtVertices(_Area, _Edge[side - 1]); }

  bool HaveDifferentCurves() override
  {
    // Besides answering, this stores the two curves that LensMaxDistance reads, so it must be
    // called first. Until then both entries of _Curve are null. A true result also guarantees that
    // both curves exist.
    _Curve[0] = _Edge[0] ? _Edge[0]->GetCurveOnSupport() : nullptr;
    _Curve[1] = _Edge[1] ? _Edge[1]->GetCurveOnSupport() : nullptr;
    return _Curve[0] && _Curve[1] && _Curve[0] != _Curve[1];
  }

  double LensMaxDistance() override
  {
    return VyrQelTopologyServices::GetLensMaxDistance(_Curve[0], _Curve[1], 2.0 * _Facts.minSize,
                                                      -0.1 * _Facts.minSize);
  }

  bool OnSameFilletSide() override
  {
    VyrQelTopManagerAlgorithms* algorithms = _Oper.GetManager()->GetTopManagerAlgorithms();
    const void* first = SingleFilletSide(algorithms, _Edge[0]);
    // The null test matters: two edges without a single fillet side would both yield null and
    // would otherwise compare as equal.
    return first && first == SingleFilletSide(algorithms, _Edge[1]);
  }

  bool GetDistanceToOtherAreas(double& distance) override
  {
    int state = 0;
    // The state is dropped, so only the distance reaches the rules. When no other area is found
    // the call still succeeds and the distance is the largest double.
    return SUCCEEDED(_Oper.GetDistToOtherAreasOnEdge(_Area, _Edge[0], state, distance));
  }

  double FaceAngle(int side) override
  {
    VyrQelTopEdge* edge = _Edge[side - 1];
    // Only a positive angle is converted. Zero or a negative value passes through unscaled so that
    // it keeps its meaning: pi/2 gives 90, while -1 stays -1 rather than becoming about -57.3.
    const double angle = edge ? edge->GetAngleBetweenFaces() : -1.0;
    return angle > 0.0 ? Degrees(angle) : angle;
  }

private:
  // A vertex on a free edge where exactly two other free edges meet nearly tangent.
  bool IsTangentFreeVertex(VyrQelTopVertex* vertex, VyrQelTopEdge* own)
  {
    // A degree of at least 3 is needed for the edge itself plus the two others, so smaller
    // vertices are rejected before their edges are gathered.
    if (!vertex || !vertex->IsOnFreeEdge() || vertex->GetDegree(0) < 3)
      return false;
    VyrQelListOfTopologicalObject edges;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, kActiveFilter, 0);
    VyrQelTopEdge* free[2] = {nullptr, nullptr};
    int count = 0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (!edge || edge == own || !edge->IsFree())
        continue;
      // Only the first two edges are kept, but counting goes on past them. A third free edge thus
      // makes the count differ from 2 and rejects the vertex without writing beyond the array.
      if (count < 2)
        free[count] = edge;
      ++count;
    }
    if (count != 2)
      return false;
    const double angle = vertex->GetAngle(free[0], free[1], -1.0, 0, 0, 0);
    // The value -1.0 means no angle was found and must be excluded first, since converted to
    // degrees it would pass as below the limit.
    return angle != -1.0 && Degrees(angle) < kTangentFreeEdges;
  }

  VyrQelTopAreaOperSimplifyPropagation& _Oper;
  VyrQelTopArea* _Area;
  const SideChoiceFacts& _Facts;
  VyrQelTopEdge* _Edge[2] = {nullptr, nullptr};
  VyrQelTessCurve* _Curve[2] = {nullptr, nullptr};
};

HRESULT VyrQelTopAreaOperSimplifyPropagation::ComputeAreaSimplificationChoice(VyrQelTopArea* area,
                                                                              int& choice)
{
  // All three results are cleared before the first check, so an early failure cannot leave the
  // choice or treatment flags of a previous area behind.
  choice = 0;
  _Choice = 0;
  _TreatmentFlags = 0;
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!manager || !area || area->IsDeleted())
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!topology || !topology->GetMeshSpecs())
    return VYR_FAIL("the side choice needs the topology and its specifications");
  VyrQelTopEdge* edge1 = SideEdge(area, 1);
  VyrQelTopEdge* edge2 = SideEdge(area, 2);
  if (!edge1 || !edge2)
    return VYR_FAIL("a side of the area does not lie on one edge");

  SideChoiceFacts facts;
  facts.closed = topology->IsClosedSurfaceTopology() != 0;
  facts.open = area->Is(VyrQelTopAreaIsOpen) != 0;
  facts.pointed = area->Is(kVyrQelTopAreaPointedMask) != 0;
  facts.sameEdge = edge1 == edge2;
  facts.edgeLength[0] = edge1->GetLengthOnTess();
  facts.edgeLength[1] = edge2->GetLengthOnTess();
  for (int side = 1; side <= 2; ++side)
  {
    // A copy is passed so that the call cannot alter the loop counter.
    int s = side;
    facts.sideLength[side - 1] = area->GetLength(s);
  }
  VYR_TRY(manager->GetEdgeBoundingRatio(edge1, facts.boundingRatio[0]));
  VYR_TRY(manager->GetEdgeBoundingRatio(edge2, facts.boundingRatio[1]));
  for (int side = 1; side <= 2; ++side)
    for (int end = 1; end <= 2; ++end)
      if (VyrQelTopVertex* vertex = area->GetVertexOnArea(side, end); vertex && vertex->GetDegree(0) == 1)
        facts.degreeOneVertex = true;
  facts.minSize = GetMinSize();
  facts.meshSize = GetMeshSize();
  facts.maxSize = GetMaxSize();
  facts.scaleFactor = GetScaleFactor();
  // This angle stays in radians and is never below pi/4. A tangency angle of 0.5 is raised to
  // about 0.785, while 1.0 is kept.
  facts.referenceAngle = std::max(GetEdgeTangencyAngle(), std::numbers::pi / 4.0);
  facts.maxDisplacement = GetMaxDisplacementFromConstraint();
  facts.areaTag = area->GetTag();
  facts.edgeTags[0] = edge1->GetTag();
  facts.edgeTags[1] = edge2->GetTag();

  // The facts must be complete at this point, since the inputs object reads them through its
  // reference while the rules run. The costlier measures are taken only if a rule asks for them.
  AreaInputs inputs(*this, area, facts);
  return SideChoiceRules(facts, inputs, choice);
}

int VyrQelTopAreaOperSimplifyPropagation::CheckSideInactivation(VyrQelTopManagerAlgorithms* algorithms,
                                                                VyrQelTopArea* area, VyrQelTopEdge* edge1,
                                                                VyrQelTopEdge* edge2, VyrQelTopEdge* kept,
                                                                double otherEdgeLength,
                                                                double otherSideLength)
{
  // The kept edge must be one of the two. An unrelated edge would make the next line pick edge1 as
  // the dropped one. Invalid arguments return 0.
  if (!algorithms || !area || !edge1 || !edge2 || !kept || (kept != edge1 && kept != edge2))
    return 0;
  VyrQelTopEdge* dropped = kept == edge1 ? edge2 : edge1;

  // The angles between the faces and what the dropped edge's curve, locks and fillets say of it.
  class Measures : public SideInactivationInputs
  {
  public:
    Measures(VyrQelTopAreaOperSimplifyPropagation& oper, VyrQelTopManagerAlgorithms* algorithms,
             VyrQelTopArea* area, VyrQelTopEdge* dropped)
        : _Oper(oper),
          _Algorithms(algorithms),
          _Area(area),
          _Dropped(dropped)
    {}
    int AngleConfiguration() override
    {
      double cosAngle = 1.0;
      return _Area->IdentifyAngleConfiguration(cosAngle);
    }
    double TurningAngle() override
    {
      VyrQelTessCurve* curve = _Dropped->GetCurveOnSupport();
      // The tolerance follows the scale of the model and is passed squared: a scale factor of 10
      // gives 1e-5, passed as 1e-10. A missing curve or any negative turning is reported as
      // exactly -1.0.
      const double tolerance = _Oper.GetScaleFactor() * 1e-6;
      const double turning = curve ? curve->GetTurningAngle(tolerance * tolerance) : -1.0;
      return turning < 0.0 ? -1.0 : Degrees(turning);
    }
    int IsNeededToLock(double ratio) override
    {
      return VyrQelTopGrouping::IsNeededToLock(_Dropped, _Oper.GetMeshSize(),
                                               Degrees(_Oper.GetEdgeTangencyAngle()), ratio, 0);
    }
    bool OnFilletSide() override
    {
      VyrQelMapOfObject fillets;
      _Algorithms->IsInFilletSide(_Dropped, 1, fillets, 1, 0, 0);
      return fillets.GetCount() > 0;
    }

  private:
    VyrQelTopAreaOperSimplifyPropagation& _Oper;
    VyrQelTopManagerAlgorithms* _Algorithms;
    VyrQelTopArea* _Area;
    VyrQelTopEdge* _Dropped;
  };

  SideInactivationFacts facts;
  facts.closedSurface = IsClosedSurface();
  facts.droppedIsEdge1 = dropped == edge1;
  for (int k = 0; k < 2; ++k)
  {
    const double angle = (k == 0 ? edge1 : edge2)->GetAngleBetweenFaces();
    facts.faceAngle[k] = angle > 0.0 ? Degrees(angle) : angle;
  }
  facts.otherEdgeLength = otherEdgeLength;
  facts.otherSideLength = otherSideLength;
  facts.meshSize = GetMeshSize();
  facts.scaleFactor = GetScaleFactor();
  Measures measures(*this, algorithms, area, dropped);
  return SideInactivationRules(facts, measures);
}

int VyrQelTopAreaOperSimplifyPropagation::VerifyAngleAtVertices(VyrQelTopArea*, VyrQelTopEdge* edge)
{
  if (!edge)
    return 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return 0;
  // The faces along the edge touch both of its ends, so they are collected first and then left out
  // at each vertex. Only faces that meet the edge at an end point remain to be compared.
  VyrQelListOfTopologicalObject along;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (VyrQelTopFace* face = use->GetFace())
      along.Append(face);
  auto facesAt = [&along](VyrQelTopVertex* vertex) {
    VyrQelListOfTopologicalObject faces;
    vertex->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    VyrQelListOfTopologicalObject kept;
    for (VyrQelTopologicalObject* face : faces)
      if (face && along.Locate(face) <= 0)
        kept.Append(face);
    return kept;
  };
  const VyrQelListOfTopologicalObject p = facesAt(start);
  const VyrQelListOfTopologicalObject q = facesAt(end);
  // The direction of the support at a vertex on a face.
  auto directionOn = [](VyrQelTopVertex* vertex, VyrQelTopologicalObject* face, VyrMathVector& direction) {
    VyrQel2DPointOnSupport point;
    double xyz[3] = {0.0, 0.0, 0.0};
    if (FAILED(vertex->GetPointOnSupport(static_cast<VyrQelTopFace*>(face), point, 0)) ||
        FAILED(point.EvalDirection(xyz)))
      return false;
    direction = VyrMathVector(xyz);
    return true;
  };
  for (VyrQelTopologicalObject* faceP : p)
    for (VyrQelTopologicalObject* faceQ : q)
    {
      if (faceP == faceQ)
        continue;
      VyrMathVector np, nq;
      // A direction that cannot be evaluated skips this pair only; the remaining pairs are still
      // tried.
      if (!directionOn(start, faceP, np) || !directionOn(end, faceQ, nq))
        continue;
      const double dot = np * nq;
      // The product is read as a cosine, which holds for unit directions. The pair counts when the
      // directions are more than about 158 degrees apart: 160 degrees gives -0.94 and returns 1,
      // 150 degrees gives -0.87 and does not.
      if (dot < 0.0 && std::fabs(dot) > kOpposedNormals)
        return 1;
    }
  return 0;
}

HRESULT VyrQelTopAreaOperSimplifyPropagation::GetDistToOtherAreasOnEdge(VyrQelTopArea* area,
                                                                        VyrQelTopEdge* edge, int& state,
                                                                        double& distance)
{
  state = 0;
  distance = std::numeric_limits<double>::max();
  VyrQelTopAreaManagerSimplification* manager = GetManager();
  if (!manager || !area || !edge)
    return VYR_FAIL("the distance to other areas needs a manager, an area and an edge");
  VyrQelTopEdgeUse* use1 = area->GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = area->GetEdgeUse(2);
  if (!use1 || !use2 || !use1->GetEdge() || !use2->GetEdge())
    return VYR_FAIL("a side of the area does not lie on one edge");
  if (use1->GetEdge() != edge && use2->GetEdge() != edge)
    return VYR_FAIL("no side of the area lies on the edge");
  // When both sides lie on the same edge, side 2 is the one measured.
  const int side = use2->GetEdge() == edge ? 2 : 1;
  double t1 = area->GetPtOnArea(side, 1)->GetAbscissa();
  double t2 = area->GetPtOnArea(side, 2)->GetAbscissa();
  if (t1 < 0.0 || t2 < 0.0)
    return VYR_FAIL("a position of the side has no abscissa");
  // A side may run against the direction of its edge. Positions 8 and 3 become the interval 3 to
  // 8, which the comparisons below rely on.
  if (t1 > t2)
    std::swap(t1, t2);
  VyrQelTopEdgeUse* own = side == 1 ? use1 : use2;

  // The areas of every other use are gathered: the list is not emptied from one use to the next.
  VyrQelArrayOfPtr others;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (use != own)
      manager->GetAreasOnEdgeUse(use, &others, 0);
  // If both sides lie on this edge, the use of the other side can lead back to the area itself,
  // which would then count as overlapping.
  others.RemoveValue(area);
  for (int i = 1; i <= others.Size(); ++i)
  {
    auto* other = static_cast<VyrQelTopArea*>(others[i]);
    VyrQelTopPositionOnArea* first = nullptr;
    VyrQelTopPositionOnArea* second = nullptr;
    // An area whose positions on the edge cannot be found is passed over and does not fail the
    // whole measure.
    if (!other || FAILED(manager->GetOrderedPositionsOnEdge(edge, other, first, second)))
      continue;
    // With the side at 2 to 5, an area at 0 to 1 gives distance 1 and state -1. One at 3 to 4 lies
    // inside and gives state 1; one at 1 to 3 gives state 2. Merely touching, as at 5 to 6, counts
    // as overlap.
    const double b1 = first->GetAbscissa(), b2 = second->GetAbscissa();
    if (b1 < t1 && b2 < t1)
    {
      state = -1;
      distance = std::min(distance, t1 - b2);
    }
    else if (b1 > t2 && b2 > t2)
    {
      state = -1;
      distance = std::min(distance, b1 - t2);
    }
    else
    {
      state = t1 <= b1 && b2 <= t2 ? 1 : 2;
      distance = 0.0;
      // No distance can be smaller than zero, so the search stops. The state is that of the first
      // overlapping area, even if later ones lie differently.
      break;
    }
  }
  return S_OK;
}
