// Whether a point of the support lies outside a domain, seen from a point of the domain's boundary:
// a path from the boundary to the point starts on one side of the contour, and each boundary edge
// that it crosses on its way takes it to the other side.
#include "VyrQelTopologyServices.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kToleranceOfSize = 0.01;    // of the topology size: the tolerance of the test
constexpr double kShortPath = 0.001;         // of the tolerance: a path shorter is no path
constexpr double kTangentWindow = 10.0;      // of the tolerance: the window of the path's tangent
constexpr double kGrazing = 0.2;             // |cos| below: the path runs along the boundary
constexpr double kIntersectionStart = 0.99999;  // of the tolerance: where the crossings are searched from
constexpr double kSideStep = 0.1;            // of the tolerance: the steps of the new side test
constexpr double kAngleTolerance = 1e-6;
constexpr double kEps = 2.220446049250313e-16;
constexpr double kFullTurn = 360.0;

// The codes of the first test.
enum OutsideCode : short {
  kInvalidArguments = -10,
  kNoManager = -15,
  kInvalidData = -20,
  kBadAbscissa = -30,
  kNoPath = -35,
  kShortPathCode = -36,
  kMiddleOutside = -37,
  kNoSide = -38,
  kNoMaterial = -39,
  kTangentPath = -40,
  kBackwards = -41,
  kUnclearCrossing = -42,
};

// The codes of the second test that differ from the first.
enum OutsideNewCode : short {
  kNewInvalidArguments = -1,
  kNewNoManager = -2,
  kNewInvalidData = -3,
  kNewBadAbscissa = -5,
  kNewNoVertex = -7,
  kNewNoSide = -9,
  kNewNoUse = -11,
  kNewNoCurve = -13,
  kNewBadChosenAbscissa = -15,
};

template <class... Args>
void Print(bool on, const char* format, Args... args)
{
  if (on && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The curve's length.
double LengthOf(const VyrQelTessCurve& curve) { return curve.GetLength(curve.GetNumberOfPoints() - 1); }

// The point of a use at an abscissa of its edge, located on the use's face.
HRESULT PointOfUse(const VyrQelTopEdgeUse* use, double abscissa, VyrQel2DPointOnSupport& point)
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
  if (!curve || !start)
    return E_FAIL;
  point = *start->GetPointOnSupport();
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
  point.SetCoordinates(xyz);
  return edge->GetPointOnSupportFromUse(&point, const_cast<VyrQelTopEdgeUse*>(use), abscissa);
}

// The coordinates of a use at an abscissa; false without curve.
bool CoordinatesOfUse(const VyrQelTopEdgeUse* use, double abscissa, double xyz[3])
{
  const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return false;
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return true;
}

// The curve with one reference, released on every way out.
struct OwnedCurve
{
  explicit OwnedCurve(VyrQelTessCurve* owned) : curve(owned) {}
  ~OwnedCurve()
  {
    if (curve)
      curve->Release();
  }
  OwnedCurve(const OwnedCurve&) = delete;
  OwnedCurve& operator=(const OwnedCurve&) = delete;
  VyrQelTessCurve* curve;
};

// The side of M around Q, between the contour's point ahead P2 and its point behind P1: 1 when M
// lies in the turn from P2 to P1 that leaves the material aside, -1 when it lies in the material.
// The material of a use lies on the left of its direction about the support's normal (its material
// direction is normal x tangent), and the angles turn counter-clockwise about the normal given: the
// turn is taken about the reversed normal, so that it sweeps the side away from the material.
short SideOf(const double q[3], const double p1[3], const double p2[3], const double m[3], const double normal[3],
             double* angles)
{
  const double reversed[3] = {-normal[0], -normal[1], -normal[2]};
  const double angle = VyrQelMath::GetAngle(q, p2, p1, reversed, kAngleTolerance);
  const double angp = VyrQelMath::GetAngle(q, m, p1, reversed, kAngleTolerance);
  const double angs = VyrQelMath::GetAngle(q, p2, m, reversed, kAngleTolerance);
  if (angles)
  {
    angles[0] = angle;
    angles[1] = angp;
    angles[2] = angs;
  }
  return std::fabs(angs + angp - angle) <=
                 std::fabs((kFullTurn - angs) + (kFullTurn - angp) - (kFullTurn - angle))
             ? 1
             : -1;
}

// Whether the middle of the path lies in the domain.
bool MiddleInside(const VyrQelTopDomain& domain, const VyrQel2DPointOnSupport& start, const VyrQelTessCurve& path)
{
  VyrQel2DPointOnSupport middle(start);
  path.LocatePoint(&middle, 0.5 * LengthOf(path), nullptr);
  return domain.CalculatePosition(&middle) == -1;
}

// The check of the path's start against a material direction: 0 when it leaves the boundary into
// the material or away from it, else the failure code.
short CheckStart(const double tangent[3], const VyrQelTopEdgeUse* use, double abscissa, const VyrQelTopDomain& domain,
                 bool newForm)
{
  const VyrQelTopEdge* edge = use->GetEdge();
  double material[3];
  if (FAILED(use->GetMatDirOnTess(abscissa, edge->GetLengthOnTess() / 100.0, material, nullptr)))
  {
    Print(VyrQelTopPrint::Get() != nullptr,
          newForm ? "Domain %u :IsPointOutsideNew : GetMatDir %p KO \n" : "Domain %u :IsPointOutside : GetMatDir %p KO \n",
          domain.GetTag(), static_cast<const void*>(use));
    return kNoMaterial;
  }
  const double c = VyrMathVector(tangent) * VyrMathVector(material);
  if (std::fabs(c) < kGrazing)
  {
    Print(newForm && VyrQelTopPrint::Get(), "IsPointOutside : Path tangent au d\xe9part pour l'edge %u ds Domain %u \n",
          edge->GetTag(), domain.GetTag());
    return kTangentPath;
  }
  if (c < -kGrazing && edge->GetDegree(0) == 1)
  {
    Print(newForm && VyrQelTopPrint::Get(), "IsPointOutside : part d'un bord %u a l'envers ds Domain %u : (ps %f lim %f)\n",
          edge->GetTag(), domain.GetTag(), c, kGrazing);
    return kBackwards;
  }
  return 0;
}

// The sign r flipped once for each crossing of the path with a boundary edge of the domain; the
// failure code when a crossing is not clean.
short CountCrossings(const VyrQelTopDomain& domain, VyrQelTessCurve& path, const VyrQelTopEdge* startEdge,
                     double tolerance, short r, bool newForm)
{
  // An unclean crossing is told only while the topology prints; the old form tells of a crossing
  // near the start whatever the switch.
  const bool printing = VyrQelTopPrint::Get() != nullptr;
  const bool trace = !newForm || printing;
  VyrQelListOfTopologicalObject edges;
  domain.GetEdges(edges, 1, 2);
  edges.RemoveDuplicate();
  VyrMathBox pathBox;
  path.Get3DBoundingBox(pathBox);
  const double pathLength = LengthOf(path);
  const double from = std::min(kIntersectionStart * tolerance, 0.5 * pathLength);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    // A boundary edge: its first two uses lie in different domains.
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    const VyrQelTopEdgeUse* first = uses.Next();
    const VyrQelTopEdgeUse* second = first ? uses.Next() : nullptr;
    if ((first ? first->GetDomain() : nullptr) == (second ? second->GetDomain() : nullptr))
      continue;
    VyrMathBox box;
    curve->Get3DBoundingBox(box);
    if (!box.IsIntersecting(pathBox, tolerance))
      continue;
    VyrQelTessCurveInt crossings;
    if (FAILED(path.GetIntersections(curve, from, pathLength, 0.0, LengthOf(*curve), tolerance, &crossings)))
    {
      Print(printing,
            newForm ? "IsPointOutsideNew : Intersections non franches pour l'edge %u ds Domain %u \n"
                    : "IsPointOutside : Intersections non franches pour l'edge %u ds Domain %u \n",
            edge->GetTag(), domain.GetTag());
      if (edge == startEdge)
        Print(printing,
              newForm ? "IsPointOutsideNew : Intersections non franches pour edge %u ds Domain %u \n"
                      : "IsPointOutside : Intersections non franches pour edge %u ds Domain %u \n",
              edge->GetTag(), domain.GetTag());
      crossings.Remove();
      return kUnclearCrossing;
    }
    for (int i = 1; i <= crossings.GetNbInt(); ++i)
    {
      r = static_cast<short>(-r);
      if (edge != startEdge)
        continue;
      double onPath[3];
      double onEdge[3];
      double distance = 0.0;
      int kind1 = 0;
      int kind2 = 0;
      if (SUCCEEDED(crossings.GetInt(i, onPath, onEdge, distance, kind1, kind2)) && onPath[2] < tolerance)
        Print(trace,
              newForm ? "IsPointOutsideNew : Intersection proche absc = %f de la premi\xe8re extr\xe9mit\xe9 du path "
                        "pour l'edge %u ds Domain %u \n"
                      : "IsPointOutside : Intersection proche absc = %f de la premi\xe8re extr\xe9mit\xe9 du path pour "
                        "l'edge %u ds Domain %u \n",
              onPath[2], edge->GetTag(), domain.GetTag());
    }
    crossings.Remove();
  }
  return r;
}

// The tangent of the path at its start.
bool StartTangent(const VyrQelTessCurve& path, double tolerance, double tangent[3])
{
  return SUCCEEDED(path.GetTangent(0.0, tangent, kTangentWindow * tolerance, 0));
}
}  // namespace

short VyrQelTopologyServices::IsPointOutside(const VyrQelTopDomain* domain, const VyrQel2DPointOnSupport* point,
                                             const VyrQelTopEdgeUse* use, double abscissa, unsigned char check)
{
  if (!domain || !point || !use || abscissa < 0.0)
  {
    VYR_QEL_LOG_ERROR("\"IsOutsideNew : Invalid arguments\"", E_FAIL);
    return kInvalidArguments;
  }
  VyrQelTopManager* manager = domain->GetTopManager();
  if (!manager)
  {
    VYR_QEL_LOG_ERROR("\"IsPointOutside : Invalid arguments\"", E_FAIL);
    return kNoManager;
  }
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  VyrQelTopEdge* edge = use->GetEdge();
  const VyrQelTopDomainContour* contour = use->GetContour();
  if (!specifications || !edge || !edge->IsExternal() || !contour || contour->GetDomain() != domain)
  {
    VYR_QEL_LOG_ERROR("\"IsPointOutside : Invalid data\"", E_FAIL);
    return kInvalidData;
  }
  if (abscissa > edge->GetLengthOnTess() || !edge->GetCurveOnSupport())
  {
    VYR_QEL_LOG_ERROR("\"IsPointOutside : Invalid data\"", E_FAIL);
    return kBadAbscissa;
  }
  const double tolerance = kToleranceOfSize * specifications->GetMaxSize();

  VyrQel2DPointOnSupport q;
  if (FAILED(PointOfUse(use, abscissa, q)))
    return kNoPath;
  const OwnedCurve path(q.ComputePath(point, nullptr));
  if (!path.curve)
    return kNoPath;
  if (LengthOf(*path.curve) < kShortPath * tolerance)
    return kShortPathCode;
  if (check && !MiddleInside(*domain, q, *path.curve))
  {
    Print(true, "IsPointOutside :CheckFace KO ds Domain %u IsOutside()\n", domain->GetTag());
    return kMiddleOutside;
  }

  // The side of the path's start, from the contour just before and just after the point.
  auto* steppable = const_cast<VyrQelTopDomainContour*>(contour);
  VyrQelTopEdgeUse* before = nullptr;
  VyrQelTopEdgeUse* after = nullptr;
  double beforeAbscissa = 0.0;
  double afterAbscissa = 0.0;
  steppable->ComputeStep(use, abscissa, -tolerance, before, beforeAbscissa);
  steppable->ComputeStep(use, abscissa, tolerance, after, afterAbscissa);
  double p1[3];
  double p2[3];
  if (!before || !before->GetEdge() || !after || !after->GetEdge() ||
      !CoordinatesOfUse(before, beforeAbscissa, p1) || !CoordinatesOfUse(after, afterAbscissa, p2))
  {
    Print(true, "Domain %u :IsPointOutside : D\xe9termination initiale outside %u KO \n", domain->GetTag(),
          edge->GetTag());
    return kNoSide;
  }
  double m[3];
  int segment = 0;
  path.curve->GetCoorOnTess(tolerance, segment, m);
  double normal[3] = {0.0, 0.0, 0.0};
  q.EvalDirection(normal);
  double at[3];
  q.GetCoordinates(at);
  short r = SideOf(at, p1, p2, m, normal, nullptr);
  if (edge->IsMonoDomain())
    r = -1;

  double tangent[3];
  if (!StartTangent(*path.curve, tolerance, tangent))
    return kTangentPath;
  if (const short refused = CheckStart(tangent, use, abscissa, *domain, false))
    return refused;
  return CountCrossings(*domain, *path.curve, edge, tolerance, r, false);
}

short VyrQelTopologyServices::IsPointOutsideNew(const VyrQelTopDomain* domain, const VyrQel2DPointOnSupport* point,
                                                const VyrQelTopEdgeUse* use, double abscissa, unsigned char check)
{
  const bool trace = VyrQelTopPrint::Get() != nullptr;
  if (!domain || !point || !use || abscissa < 0.0)
    return kNewInvalidArguments;
  VyrQelTopManager* manager = domain->GetTopManager();
  if (!manager)
    return kNewNoManager;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  VyrQelTopEdge* edge = use->GetEdge();
  const VyrQelTopDomainContour* contour = use->GetContour();
  if (!specifications || !edge || !edge->IsExternal() || !contour || contour->GetDomain() != domain)
    return kNewInvalidData;
  const double length = edge->GetLengthOnTess();
  if (abscissa > length || !edge->GetCurveOnSupport() || contour->GetNumberOfComponents() < 1)
    return kNewBadAbscissa;
  const double tolerance = kToleranceOfSize * specifications->GetMaxSize();
  auto* steppable = const_cast<VyrQelTopDomainContour*>(contour);

  // The starts to try: the given place, or, at a vertex that the contour passes more than once,
  // every use of the contour that starts there.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  VyrQelTopVertex* at = nullptr;
  if (abscissa <= kEps || abscissa >= length - kEps)
  {
    at = abscissa <= kEps ? start : end;
    if (!at)
      return kNewNoVertex;
  }
  struct Candidate
  {
    const VyrQelTopEdgeUse* use;
    double abscissa;
  };
  std::vector<Candidate> candidates;
  if (!at || contour->GetMultiplicity(at) < 2)
    candidates.push_back({use, abscissa});
  else
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      const VyrQelTopEdgeUse* each = contour->GetComponentAt(i);
      const VyrQelTopEdge* eachEdge = each ? each->GetEdge() : nullptr;
      if (!eachEdge)
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      eachEdge->GetCurrentVertices(a, b);
      const bool positive = each->IsPositive() != 0;
      if ((positive ? a : b) == at)
        candidates.push_back({each, positive ? 0.0 : eachEdge->GetLengthOnTess()});
    }

  // The side of each start, on the unit circle around it.
  const Candidate* chosen = nullptr;
  short r = 0;
  bool sided = false;
  for (const Candidate& candidate : candidates)
  {
    VyrQelTopEdgeUse* before = nullptr;
    VyrQelTopEdgeUse* after = nullptr;
    double beforeAbscissa = 0.0;
    double afterAbscissa = 0.0;
    steppable->ComputeStep(candidate.use, candidate.abscissa, -kSideStep * tolerance, before, beforeAbscissa);
    steppable->ComputeStep(candidate.use, candidate.abscissa, kSideStep * tolerance, after, afterAbscissa);
    VyrQel2DPointOnSupport p1;
    VyrQel2DPointOnSupport p2;
    VyrQel2DPointOnSupport q;
    if (!before || !after || FAILED(PointOfUse(before, beforeAbscissa, p1)) ||
        FAILED(PointOfUse(after, afterAbscissa, p2)) || FAILED(PointOfUse(candidate.use, candidate.abscissa, q)))
      continue;
    const OwnedCurve path(q.ComputePath(point, nullptr));
    if (!path.curve || LengthOf(*path.curve) < kShortPath * tolerance)
      continue;
    double centre[3];
    q.GetCoordinates(centre);
    double m[3];
    int segment = 0;
    path.curve->GetCoorOnTess(tolerance, segment, m);
    double n1[3] = {0.0, 0.0, 0.0};
    double n2[3] = {0.0, 0.0, 0.0};
    p1.EvalDirection(n1);
    p2.EvalDirection(n2);
    VyrMathVector normal = VyrMathVector(n1) + VyrMathVector(n2);
    if (normal.Norm() < kEps)
    {
      double own[3] = {0.0, 0.0, 0.0};
      q.EvalDirection(own);
      normal = VyrMathVector(own);
    }
    else
      normal = normal * (1.0 / normal.Norm());
    // The three directions at unit distance from the start.
    double directions[3][3];
    double c1[3];
    double c2[3];
    p1.GetCoordinates(c1);
    p2.GetCoordinates(c2);
    bool placed = true;
    for (const auto& [from, into] : {std::pair{c1, directions[0]}, std::pair{c2, directions[1]}, std::pair{m, directions[2]}})
    {
      VyrMathVector towards = VyrMathVector(from) - VyrMathVector(centre);
      if (towards.Norm() < kEps)
      {
        placed = false;
        break;
      }
      (VyrMathVector(centre) + towards * (1.0 / towards.Norm())).GetCoord(into);
    }
    if (!placed)
      continue;
    double n[3];
    normal.GetCoord(n);
    double angles[3];
    short side = SideOf(centre, directions[0], directions[1], directions[2], n, angles);
    Print(trace, "Domain %u :IsPointOutsideNew, angp + angs - angle = %f, angp = %f, angs = %f, angle %f \n",
          domain->GetTag(), angles[1] + angles[2] - angles[0], angles[1], angles[2], angles[0]);
    if (edge->IsMonoDomain() && candidates.size() == 1)
      side = -1;
    sided = true;
    r = side;
    chosen = &candidate;
    if (side == -1)
      break;
  }
  if (!sided)
  {
    Print(trace, "Domain %u :IsPointOutsideNew : D\xe9termination initiale outside = 0 %u KO \n", domain->GetTag(),
          edge->GetTag());
    return kNewNoSide;
  }
  const VyrQelTopEdgeUse* from = candidates.size() == 1 ? use : chosen->use;
  const double fromAbscissa = candidates.size() == 1 ? abscissa : chosen->abscissa;
  if (!from)
    return kNewNoUse;
  const VyrQelTopEdge* fromEdge = from->GetEdge();
  if (!fromEdge || !fromEdge->GetCurveOnSupport())
    return kNewNoCurve;
  if (fromAbscissa < 0.0 || fromAbscissa > fromEdge->GetLengthOnTess())
    return kNewBadChosenAbscissa;

  VyrQel2DPointOnSupport q;
  if (FAILED(PointOfUse(from, fromAbscissa, q)))
    return kNoPath;
  const OwnedCurve path(q.ComputePath(point, nullptr));
  double xyz[3];
  q.GetCoordinates(xyz);
  double target[3];
  point->GetCoordinates(target);
  if (!path.curve)
  {
    Print(trace,
          "IsPointOutsideNew :ComputePath KO dist = %f ds Domain %u: ptDeb ( %f, %f ,%f) ptFin ( %f, %f ,%f) "
          "\n",
          VyrMathPoint(xyz).DistanceTo(target), domain->GetTag(), xyz[0], xyz[1], xyz[2], target[0],
          target[1], target[2]);
    return kNoPath;
  }
  if (LengthOf(*path.curve) < kShortPath * tolerance)
  {
    Print(trace, "IsPointOutsideNew :Compute Path longueur %f ds Domain %u \n", LengthOf(*path.curve),
          domain->GetTag());
    return kShortPathCode;
  }
  if (check && !MiddleInside(*domain, q, *path.curve))
  {
    Print(trace, "IsPointOutsideNew :CheckFace KO ds Domain %u IsOutside()\n", domain->GetTag());
    return kMiddleOutside;
  }

  double tangent[3];
  if (!StartTangent(*path.curve, tolerance, tangent))
    return kTangentPath;
  if (!at)
  {
    if (const short refused = CheckStart(tangent, from, fromAbscissa, *domain, true))
      return refused;
  }
  else
    // At a vertex: the material on both sides of it.
    for (const double step : {-tolerance, tolerance})
    {
      VyrQelTopEdgeUse* near = nullptr;
      double nearAbscissa = -1.0;
      steppable->ComputeStep(from, fromAbscissa, step, near, nearAbscissa);
      if (!near || nearAbscissa < 0.0)
        continue;
      if (const short refused = CheckStart(tangent, near, nearAbscissa, *domain, true))
        return refused;
    }
  return CountCrossings(*domain, *path.curve, fromEdge, tolerance, r, true);
}
