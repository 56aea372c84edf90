// The shape of a fillet-rib domain: the recognisers of rectangles, triangles and lenses from the
// corners of the contour, and the choice among them.
#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrMathConstants.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;  // a length below this is degenerate
constexpr double kOppositeTolerance = 0.2;          // distance within 20 % of the diameter or half length
constexpr double kPlaneFacesToleranceRatio = 1.3;   // of the minimum size
constexpr double kLengthToleranceRatio = 1e-6;      // of the scale
constexpr double kMaxSideTurning = 150.0;           // degrees

enum class Opposite { Yes, No, Degenerate };

// The defaults mark a missing corner: a null position and an angle of -1. Since -1 would pass a
// test such as "angle <= 60", the triangle and lens recognisers look at the position as well as
// the angle.
struct Corner
{
  VyrQelTopPositionOnEdge* position = nullptr;
  double angle = -1.0;
};

// The map holds the positions as keys and the angles, in degrees, as values. The key comes back as
// a const pointer, so the cast restores the type that the position was stored under. The position
// stays null when there is no element i.
Corner CornerAt(const VyrQelMapOfObject& corners, int i)
{
  Corner corner;
  const void* key = nullptr;
  if (corners.GetElement(i, key, corner.angle))
    corner.position = const_cast<VyrQelTopPositionOnEdge*>(static_cast<const VyrQelTopPositionOnEdge*>(key));
  return corner;
}

// The result is at least 1 for positive lengths and does not depend on their order. The smaller
// one divides, so AreOpposite sorts out lengths near zero before it comes here.
double Ratio(double a, double b)
{
  return std::max(a, b) / std::min(a, b);
}

// Whether a and b face each other across the contour: their distance is near the contour's
// diameter or near half its length.
Opposite AreOpposite(VyrQelTopDomainContour* contour, const VyrQelTopPositionOnEdge* a,
                     const VyrQelTopPositionOnEdge* b, double tolerance)
{
  // Degenerate is kept apart from No because the callers treat it differently: the triangle and
  // rectangle tests refuse only on a definite Yes, while the lens needs a definite Yes to go on.
  if (!contour || !a || !b)
    return Opposite::Degenerate;
  double pa[3] = {0.0, 0.0, 0.0};
  double pb[3] = {0.0, 0.0, 0.0};
  if (a->GetCoord(pa) != 0 || b->GetCoord(pb) != 0)
    return Opposite::Degenerate;
  const double d = (VyrMathPoint(pa) - VyrMathPoint(pb)).Norm();
  const double diameter = contour->GetDiameterOnTess();
  // Half the length matters for slender contours. A thin lens with a contour length of 20 has its
  // tips almost 10 apart in a straight line, which is half the way round.
  const double half = contour->GetLengthOnTess() * 0.5;
  // One usable reference is enough, so the pair is degenerate only when the diameter and the half
  // length are both near zero, or when the two points coincide.
  if (d < kEpsilon || (diameter < kEpsilon && half < kEpsilon))
    return Opposite::Degenerate;
  const auto near = [&](double reference) {
    if (reference < kEpsilon)
      return false;
    const double r = Ratio(reference, d);
    // With a tolerance of 0.2 and a reference of 10, a distance of 8.5 gives 1.18 and counts as
    // near. A distance of 8 gives 1.25 and does not.
    return r > 1.0 - tolerance && r < 1.0 + tolerance;
  };
  return near(diameter) || near(half) ? Opposite::Yes : Opposite::No;
}

// Takes the added corners out of the map and deletes them.
void RemoveAdded(VyrQelMapOfObject& corners, VyrQelArrayOfPtr& added)
{
  for (VyrQelTopPositionOnEdge* position : VyrTyped<VyrQelTopPositionOnEdge>(added))
  {
    // The position is the key of its map entry, so it has to leave the map before it is deleted,
    // or the map would keep a dangling pointer. Emptying the array afterwards makes a second call
    // harmless.
    corners.Remove(position);
    delete position;
  }
  added.RemoveAll();
}

}  // namespace

bool VyrQelTopFilletRibRuleManager::ArePointsOnContourOppositeSide(VyrQelTopDomainContour* contour,
                                                                   const VyrQelTopPositionOnEdge* a,
                                                                   const VyrQelTopPositionOnEdge* b, double tolerance)
{
  return AreOpposite(contour, a, b, tolerance) == Opposite::Yes;
}

// Adds characteristic points to the corners and then judges the three leading angles, with index 0
// taken as the sharpest. On success the added corners stay in the map, where RecognizeShape hands
// them on to OrderCornersInContour. On a refusal they are removed and deleted, so that the next
// shape tried does not see them.
bool VyrQelTopFilletRibRuleManager::RecognizeFilletRibTriangle(VyrQelTopManagerAlgorithms* algorithms, int,
                                                               VyrQelTopDomainContour* contour, double meshSize,
                                                               double minSize, VyrQelMapOfObject& corners)
{
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  if (!domain)
    return false;
  // This has to be read before the characteristic points go in, because an added point may take
  // index 0. It is -1 when the map starts empty.
  const double first = corners.GetCount() > 0 ? CornerAt(corners, 0).angle : -1.0;
  VyrQelArrayOfPtr added;
  const bool computed =
      ComputeAngleForCharacteristicPoints(algorithms, domain, meshSize, minSize, added, corners, -1.0);
  const int k = added.Size();
  if (!computed || corners.GetCount() < 3)
  {
    RemoveAdded(corners, added);
    return false;
  }
  const Corner c0 = CornerAt(corners, 0);
  const Corner c1 = CornerAt(corners, 1);
  const Corner c2 = CornerAt(corners, 2);
  if (!c0.position || !c1.position || !c2.position)
  {
    RemoveAdded(corners, added);
    return false;
  }
  // A single added point relaxes the limit on the sharpest corner from 60 to 70 degrees. The sum
  // must also reach 170: angles of 50, 60 and 70 pass with 180, while 40, 50 and 70 fail with 160.
  const double limit = k == 1 ? 70.0 : 60.0;
  bool valid = c0.angle <= limit && c1.angle <= 180.0 && c2.angle <= 180.0 && c0.angle + c1.angle + c2.angle >= 170.0;
  // Two sharp corners that face each other are the mark of a lens, not of a triangle. The question
  // is asked when one point was added and both leading corners are below 60 degrees, or when two
  // were added and both leading corners are sharper than the sharpest original one.
  if ((k == 1 && c0.angle < 60.0 && c1.angle < 60.0) || (k == 2 && first > c0.angle && first > c1.angle))
    if (AreOpposite(contour, c0.position, c1.position, kOppositeTolerance) == Opposite::Yes)
      valid = false;
  if (valid && corners.GetCount() > 3 && CornerAt(corners, 3).angle > 200.0)
    valid = false;
  // Two added points do not make a triangle of a contour whose sharpest original corner was
  // already wider than 135 degrees.
  if (valid && k == 2 && first > 135.0)
    valid = false;
  if (!valid)
    RemoveAdded(corners, added);
  return valid;
}

// A lens needs two sharp corners that face each other across the contour. Added characteristic
// points are handled as in the triangle: kept in the map on success, taken out and deleted on
// refusal.
bool VyrQelTopFilletRibRuleManager::RecognizeFilletRibLens(VyrQelTopManagerAlgorithms* algorithms, int,
                                                           VyrQelTopDomainContour* contour, double meshSize,
                                                           double minSize, VyrQelMapOfObject& corners)
{
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  if (!domain || !domain->GetTopManager())
    return false;
  const double first = corners.GetCount() > 0 ? CornerAt(corners, 0).angle : -1.0;
  VyrQelArrayOfPtr added;
  const bool computed =
      ComputeAngleForCharacteristicPoints(algorithms, domain, meshSize, minSize, added, corners, -1.0);
  const int k = added.Size();
  if (!computed || corners.GetCount() < 2)
  {
    RemoveAdded(corners, added);
    return false;
  }
  const Corner c0 = CornerAt(corners, 0);
  const Corner c1 = CornerAt(corners, 1);
  bool valid = c0.position && c1.position;
  const double limit = k >= 1 ? 70.0 : 60.0;
  if (valid && c0.angle > limit)
    valid = false;
  // A blunter second corner is tolerated only if two points were added and both leading corners
  // are sharper than the original first one. With k = 2 and corners of 50 and 80 degrees, an
  // original first angle of 90 keeps the lens alive, and one of 75 ends it.
  if (valid && c1.angle > limit)
    valid = k == 2 && first != -1.0 && first > c0.angle && first > c1.angle &&
            AreOpposite(contour, c0.position, c1.position, kOppositeTolerance) == Opposite::Yes;
  // A degenerate answer refuses the lens too, since nothing then shows that the tips face each
  // other.
  if (valid && AreOpposite(contour, c0.position, c1.position, kOppositeTolerance) != Opposite::Yes)
    valid = false;
  // Beyond the two tips the contour may bend, but not re-enter strongly: the third and the last
  // corner must each stay within 240 degrees.
  if (valid && corners.GetCount() >= 3 &&
      (CornerAt(corners, 2).angle > 240.0 || CornerAt(corners, corners.GetCount() - 1).angle > 240.0))
    valid = false;
  if (!valid)
    RemoveAdded(corners, added);
  return valid;
}

// Filters on the angles of the original corners first, and only then, if asked, adds
// characteristic points to see whether they contradict the rectangle. Unlike the triangle and the
// lens, it takes the added points out again in every case, so the corners that get ordered are the
// original ones.
bool VyrQelTopFilletRibRuleManager::RecognizeFilletRibQuadrangle(VyrQelTopManagerAlgorithms* algorithms,
                                                                 int boundaryWires, VyrQelTopDomainContour* contour,
                                                                 double meshSize, double minSize,
                                                                 VyrQelMapOfObject& corners,
                                                                 unsigned char useCharacteristicPoints)
{
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  const int n = corners.GetCount();
  if (n < 4 || !domain)
    return false;
  bool planeFaces = false;
  double tolerance = -1.0;
  // For a domain with one boundary wire that touches plane faces, a fourth corner wider than 140
  // degrees is accepted, and the point search gets a tolerance of 1.3 times the minimum size. A
  // minimum size of 2 gives 2.6. Otherwise the search receives -1.
  if (boundaryWires == 1 && IsInTopRibWithPlaneFaces(domain))
  {
    planeFaces = true;
    tolerance = minSize * kPlaneFacesToleranceRatio;
  }
  const double a0 = CornerAt(corners, 0).angle;
  const double a3 = CornerAt(corners, 3).angle;
  if (a0 < 30.0)
    return false;
  if (a3 > 140.0 && !planeFaces)
    return false;
  // The fifth corner must be clearly blunter than a rectangle's own corners, and the last one must
  // not re-enter by more than 270 degrees.
  if (n > 4 && (CornerAt(corners, 4).angle < 100.0 || CornerAt(corners, n - 1).angle > 270.0))
    return false;
  if (!useCharacteristicPoints)
  {
    if (n == 4)
      return true;
    if (n > 8)
      return false;
    // Five to eight corners are accepted here only if the fifth is nearly straight. One of 120
    // degrees passes the earlier limit of 100 but is refused by this one.
    return CornerAt(corners, 4).angle >= 135.0;
  }
  VyrQelArrayOfPtr added;
  bool valid = false;
  // The angle a0 was read before the points were added, so the check can tell whether an added
  // point is now sharper than the sharpest original corner.
  if (ComputeAngleForCharacteristicPoints(algorithms, domain, meshSize, minSize, added, corners, tolerance))
    valid = CheckRectangleValidity(contour, corners, meshSize, a0, added, 0);
  RemoveAdded(corners, added);
  return valid;
}

// The four corners have already passed the angle filters, so this looks only for an added point
// that spoils the rectangle. If no corner is sharper than firstAngle, the rectangle stands. The
// added points must still be in the map during the call.
bool VyrQelTopFilletRibRuleManager::CheckRectangleValidity(VyrQelTopDomainContour* contour,
                                                           const VyrQelMapOfObject& corners, double meshSize,
                                                           double firstAngle, const VyrQelArrayOfPtr& added,
                                                           unsigned char vertices)
{
  if (!contour || meshSize <= 0.0)
    return false;
  VyrQelTopDomain* domain = contour->GetDomain();
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  if (!manager || !manager->GetMeshSpecs() || !manager->GetTessSupport() || corners.GetCount() < 4)
    return false;
  // On request, the four leading corners must all sit on vertices, not inside an edge.
  if (vertices)
    for (int i = 0; i < 4; ++i)
      if (const Corner corner = CornerAt(corners, i); !corner.position || !corner.position->GetVertex())
        return false;
  const int k = added.Size();
  const Corner c0 = CornerAt(corners, 0);
  const Corner c1 = CornerAt(corners, 1);
  // Two new sharp points spoil the rectangle only if both are below 60 degrees and face each
  // other, which is the picture of a lens.
  if (k == 2 && c0.angle < firstAngle)
  {
    if (c0.position && c1.position && c0.angle < 60.0 && c1.angle < 60.0 &&
        AreOpposite(contour, c0.position, c1.position, kOppositeTolerance) == Opposite::Yes)
      return false;
    return true;
  }
  if (k <= 1 && c0.angle < firstAngle)
  {
    // With at most one added point, a new sharpest corner of 60 degrees or more is harmless. Below
    // that, a second corner under 60 decides by whether the two are opposite, and a lone sharp
    // corner is tested against the side it lies on.
    if (c0.angle >= 60.0)
      return true;
    if (c1.position && c1.angle < 60.0)
      return AreOpposite(contour, c0.position, c1.position, kOppositeTolerance) != Opposite::Yes;
    return IsPointOnEdgeOnRectangularSide(contour, c0.position, meshSize);
  }
  return true;
}

// Measures how far the corner stands off the middle of the span between the ends of its side. A
// corner more than half a mesh size away means that the side bulges or folds too much to be one
// side of a rectangle. Several early exits answer true, when the surroundings give no ground for
// an objection.
bool VyrQelTopFilletRibRuleManager::IsPointOnEdgeOnRectangularSide(VyrQelTopDomainContour* contour,
                                                                   const VyrQelTopPositionOnEdge* corner,
                                                                   double meshSize)
{
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelTopEdge* edge = corner ? corner->GetEdge() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!support || !specifications || !edge)
    return false;
  const double tolerance = specifications->GetScaleFactor() * kLengthToleranceRatio;
  VyrQelTopVertex* from = nullptr;
  VyrQelTopVertex* to = nullptr;
  edge->GetCurrentVertices(from, to);
  // A closed edge has no two distinct ends, hence no span to measure.
  if (!from || !to || from == to)
    return false;
  double length = edge->GetLengthOnTess();
  VyrQelTopEdge* neighbourEdge = nullptr;

  // A corner on a vertex sits at the end of its edge, so the side is taken as this edge plus the
  // neighbour that shares the vertex. The corner is then inside the span again.
  if (VyrQelTopVertex* vertex = corner->GetVertex())
  {
    VyrQelTopEdgeUse* use = nullptr;
    for (int i = 0; i < contour->GetNumberOfComponents() && !use; ++i)
      if (VyrQelTopEdgeUse* candidate = contour->GetComponentAt(i); candidate && candidate->GetEdge() == edge)
        use = candidate;
    if (!use)
      return true;
    VyrQelTopEdgeUse* neighbour = nullptr;
    for (VyrQelTopEdgeUse* candidate : {contour->GetNextComponent(use), contour->GetPrevComponent(use)})
    {
      VyrQelTopVertex* s = nullptr;
      VyrQelTopVertex* e = nullptr;
      if (candidate)
        candidate->GetCurrentVertices(s, e);
      if (candidate && (s == vertex || e == vertex))
      {
        neighbour = candidate;
        break;
      }
    }
    if (!neighbour || !neighbour->GetEdge())
      return true;
    neighbourEdge = neighbour->GetEdge();
    VyrQelTopVertex* s = nullptr;
    VyrQelTopVertex* e = nullptr;
    neighbourEdge->GetCurrentVertices(s, e);
    // The order matters: from needs the old value of to before to is replaced. For an edge A-B
    // with the corner at B and a neighbour B-C, from stays A and to becomes C.
    from = from == vertex ? to : from;
    to = s == vertex ? e : s;
    length += neighbourEdge->GetLengthOnTess();
  }

  // The middle of the span, on a path across the domain when there is one.
  double middle[3] = {0.0, 0.0, 0.0};
  VyrQelTessCurve* path = domain->ComputePath(from, to, nullptr, 1, 0);
  domain->ActivateTessFaces();
  // A path made by ComputePath has to be released here, while a curve taken from an edge below
  // belongs to that edge and must not be. This flag keeps the two apart on both exits.
  bool ownPath = path != nullptr;
  if (!path)
  {
    VyrQelListOfTopologicalObject edges;
    domain->GetEdges(edges, 0, 0);
    for (int i = 0; i < edges.Size() && !path; ++i)
    {
      auto* other = static_cast<VyrQelTopEdge*>(edges.GetFastAt(i));
      // Only an inactive edge of the domain, other than the two of the side itself, can stand in
      // for the path. It must join the same two vertices, in either direction.
      if (!other || other == edge || other == neighbourEdge || other->IsActive())
        continue;
      VyrQelTopVertex* s = nullptr;
      VyrQelTopVertex* e = nullptr;
      other->GetCurrentVertices(s, e);
      if ((s == from && e == to) || (s == to && e == from))
        path = other->GetCurveOnSupport();
    }
  }
  if (path)
  {
    const double pathLength = path->GetLength(-1);
    if (pathLength < kEpsilon)
    {
      if (ownPath)
        path->Release();
      return false;
    }
    int segment = 0;
    path->GetCoorOnTess(0.5 * pathLength, segment, middle);
    if (ownPath)
      path->Release();
  }
  else
  {
    const VyrMathPoint a(from->GetPointOnSupport()->GetCoordinates());
    const VyrMathPoint b(to->GetPointOnSupport()->GetCoordinates());
    const VyrMathPoint halfway = a + (b - a) * 0.5;
    const double xyz[3] = {halfway.GetX(), halfway.GetY(), halfway.GetZ()};
    // Halfway along the straight chord may lie off the surface, so the point is located on the
    // support before it is compared with the contour.
    VyrQel2DPointOnSupport located(support, xyz);
    located.LocateOnSupport(nullptr, 0);
    const double* at = located.GetCoordinates();
    // The boundary nearest to the located point is the contour's nearest edge.
    VyrQelTopEdgeUse* nearest = nullptr;
    double closest[3];
    double ratio = 0.0;
    double distance = 0.0;
    contour->ClosestPointOnContour(at, nullptr, nearest, closest, ratio, distance, 1);
    VyrQelTopEdge* boundary = nearest ? nearest->GetEdge() : nullptr;
    if (!boundary)
      return false;
    // When another edge is nearest, the point is judged only if that edge touches an end of the
    // span and the shared vertex lies within tolerance of the point. In the other cases the corner
    // is accepted.
    if (boundary != edge)
    {
      VyrQelTopVertex* s = nullptr;
      VyrQelTopVertex* e = nullptr;
      boundary->GetCurrentVertices(s, e);
      const VyrQelTopVertex* touching = s == from || s == to ? s : (e == from || e == to ? e : nullptr);
      if (!touching)
        return true;
      if ((VyrMathPoint(touching->GetPointOnSupport()->GetCoordinates()) - VyrMathPoint(at)).Norm() > tolerance)
        return true;
    }
    // The middle of the chord lies on the contour itself, as it does along a straight side.
    if (distance <= tolerance)
      return true;
    std::copy(at, at + 3, middle);
  }

  double xyz[3] = {0.0, 0.0, 0.0};
  corner->GetCoord(xyz);
  // With a mesh size of 10, a corner 6 away from the middle is refused, and one 4 away goes on to
  // the length test.
  if ((VyrMathPoint(xyz) - VyrMathPoint(middle)).Norm() > meshSize * 0.5)
    return false;
  if (meshSize * 0.5 <= length)
    return true;
  // The span is shorter than half a mesh size, so the distance test alone says little: even a
  // tight hairpin would pass it. The summed turning of the one or two edges decides instead.
  double turning = 0.0;
  for (const VyrQelTopEdge* turned : {static_cast<const VyrQelTopEdge*>(edge), static_cast<const VyrQelTopEdge*>(neighbourEdge)})
    if (turned && turned->GetCurveOnSupport())
      turning += turned->GetCurveOnSupport()->GetTurningAngle(tolerance * tolerance) * VyrRadianToDegree;
  return turning <= kMaxSideTurning;
}

// One flagged face with one suitable border edge is enough. The edge must carry all three status
// bits at once, which is why the masked status is compared with the whole mask and not with zero.
bool VyrQelTopFilletRibRuleManager::IsInTopRibWithPlaneFaces(VyrQelTopDomain* domain)
{
  if (!domain)
    return false;
  constexpr int kPlaneFaceFlag = 64;
  const int border = Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External) | Mask(VyrQelTopStatus::Constraint);
  for (int i = 0; i < domain->GetNumberOfFaces(1); ++i)
  {
    const VyrQelTopFace* face = domain->GetIemeFace(i);
    if (!face || face->IsFlagged(kPlaneFaceFlag) <= 0)
      continue;
    VyrQelListOfTopologicalObject edges;
    face->GetBorderEdges(edges, 1);
    for (int j = 0; j < edges.Size(); ++j)
      if (const VyrQelTopologicalObject* edge = edges.GetFastAt(j); edge && (edge->GetStatus() & border) == border)
        return true;
  }
  return false;
}

bool VyrQelTopFilletRibRuleManager::RecognizeFilletRectangle(VyrQelTopDomainContour* contour, int& count,
                                                             VyrQelMapOfObject& corners)
{
  count = 0;
  ReleaseCorners(corners);
  return contour != nullptr;
}

// Runs the recogniser of one shape and, if it agrees, has the corners and sides put in contour
// order. The contour must belong to a domain. An annulus is not handled here and falls to the
// default case, as it has two contours and RecognizeAnnulus deals with it.
bool VyrQelTopFilletRibRuleManager::RecognizeShape(VyrQelTopManagerAlgorithms* algorithms, int boundaryWires,
                                                   VyrQelTopDomainContour* contour, VyrQelFilletShapeId shape,
                                                   VyrQelMapOfObject& corners, double meshSize, double minSize, double,
                                                   int& count, Corners& onContour, Sides& sides,
                                                   unsigned char useCharacteristicPoints)
{
  count = 0;
  // The old pointers are overwritten, not freed. A caller that tries several shapes in a row must
  // delete the sides and corners of the previous attempt first.
  std::fill(std::begin(onContour), std::end(onContour), nullptr);
  std::fill(std::begin(sides), std::end(sides), nullptr);
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  if (!algorithms || !domain)
    return false;
  int expected = 0;
  bool valid = false;
  switch (shape)
  {
  case VyrQelFilletShapeRectangle:
    expected = 4;
    valid = RecognizeFilletRibQuadrangle(algorithms, boundaryWires, contour, meshSize, minSize, corners,
                                         useCharacteristicPoints);
    break;
  case VyrQelFilletShapeTriangle:
    expected = 3;
    valid = RecognizeFilletRibTriangle(algorithms, boundaryWires, contour, meshSize, minSize, corners);
    break;
  case VyrQelFilletShapeLens:
    expected = 2;
    valid = RecognizeFilletRibLens(algorithms, boundaryWires, contour, meshSize, minSize, corners);
    break;
  default:
    return false;
  }
  const bool debug = domain->GetTag() == GetTagDomToDebug();
  VyrTrace* print = VyrQelTraceServices::_Print;
  // The trace comes before the exit on a refusal, so refused shapes show up in it too.
  if (debug && print)
  {
    print->TraPrint("TopDomain= %u, validShape = %d\n", domain->GetTag(), valid ? 1 : 0);
    DumpSortedCorners(corners, domain);
  }
  if (!valid)
    return false;
  // Exactly the expected number of corners is asked for, even when the map holds more. On failure
  // the caller still has to free whatever was filled in.
  if (FAILED(OrderCornersInContour(contour, expected, corners, sides, count, onContour)))
    return false;
  if (debug && print)
  {
    print->TraPrint("\n");
    for (int i = 0; i < count; ++i)
      print->TraPrint("TopDomain= %u, oOrderedCorners[%d]=%u\n", domain->GetTag(), i,
                      onContour[i] && onContour[i]->GetVertex() ? onContour[i]->GetVertex()->GetTag() : 0u);
    print->TraPrint("\n");
    for (int i = 0; i < count; ++i)
      print->TraPrint("TopDomain= %u, ListOfSides[%d]=%u (l= %f)\n", domain->GetTag(), i,
                      sides[i] ? sides[i]->GetTag() : 0u, sides[i] ? sides[i]->GetLengthOnTess() : 0.0);
    print->TraPrint("\n");
  }
  return true;
}
