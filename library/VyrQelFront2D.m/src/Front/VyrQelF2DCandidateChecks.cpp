// The elementary criteria of the candidate elements: lengths of new sides, distances of new sides
// and nodes to what is already near, angles, folds and loops.
#include "VyrQelF2DCandidate.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Relative lengths past which the quality stops falling as 1/length and falls as its square (modes
// below 3) or its cube (mode 3 and up).
constexpr double kSideLimitBefore3 = 1.52;
constexpr double kSideLimitFrom3 = 1.41;
constexpr double kOpposed = -0.95;  // support normals turned over
constexpr double kReachable = 0.001;
constexpr double kShallowLow = 10.0;  // degrees: a thin wedge of the layered mode
constexpr double kShallowHigh = 30.0;
constexpr double kShallowQuality = 0.31;

VyrMathVector Normal(const VyrQelF2DPoint* point)
{
  return VyrMathVector(point->Normal[0], point->Normal[1], point->Normal[2]);
}

// The product is not divided by the lengths of the normals, so the limit reads as a cosine, an
// angle of about 162 degrees, for unit normals.
bool Opposed(const VyrQelF2DFrontNode* a, const VyrQelF2DFrontNode* b)
{
  return Normal(a->Point) * Normal(b->Point) < kOpposed;
}
}  // namespace

double VyrQelF2DCandidate::CheckSideLength(VyrQelF2DFrontEdge* side, int mode)
{
  if (!side)
    return 0.0;
  const double length = side->GetRelativeLength();
  const int startLevel = side->Start->Point->Level;
  const int endLevel = side->End->Point->Level;
  double quality = 0.0;
  if (length < 0.0)
  {
    quality = 0.0;
  }
  else if (length < 1.0 && startLevel <= 0 && endLevel <= 0)
  {
    // A short side on the boundary rows is accepted as it is.
    WorstQuality = std::min(WorstQuality, 1.0);
    return 1.0;
  }
  else if (length > 2.0 && (startLevel < 0 || endLevel < 0))
  {
    // A long side that touches a boundary-layer row gets next to nothing, yet stays above the 1e-5
    // cut-off of the scoring, so this rule alone does not end it.
    quality = 0.001;
  }
  else
  {
    const double limit = mode < 3 ? kSideLimitBefore3 : kSideLimitFrom3;
    if (length > limit)
      quality = mode < 3 ? 1.0 / (length * length) : 1.0 / (length * length * length);
    else if (length > 1.0)
      quality = 1.0 / length;
    else
      quality = length;
  }
  AddQuality(quality);
  return quality;
}

// Measures the gap in units of the mean size of the side's ends: a distance of 0.3 with factor 1
// and sizes 1 and 2 gives 0.2. When no edge is found, 1.0 is returned and WorstQuality is not
// touched.
double VyrQelF2DCandidate::CheckSideToEdge(VyrQelF2DFrontEdge* side, int count, VyrQelF2DFrontEdge** edges,
                                           double factor)
{
  if (!side)
    return 0.0;
  double distance = 0.0;
  if (!side->FindNearestEdge(count, edges, 0.0, distance))
    return 1.0;
  const double quality = distance * factor / (0.5 * (side->Start->Point->Size + side->End->Point->Size));
  AddQuality(quality);
  return quality;
}

double VyrQelF2DCandidate::CheckSideToNode(VyrQelF2DFrontEdge* side, int count, VyrQelF2DFrontNode** nodes,
                                           double factor)
{
  if (!side)
    return 0.0;
  double distance = 0.0;
  const VyrQelF2DFrontNode* nearest = side->FindNearestNode(count, nodes, distance);
  if (!nearest)
    return 1.0;
  const double span = std::max(side->GetLength(), static_cast<double>(nearest->Point->Size));
  // The root softens the rule: a node at a quarter of the span gives 0.5, not 0.25.
  double quality = std::sqrt(distance * factor / span);
  // A node that left the front lies inside the mesh.
  if (nearest->Valence == 0 && 0.5 * span > distance)
    quality = 0.0;
  AddQuality(quality);
  return quality;
}

double VyrQelF2DCandidate::CheckNodeToEdge(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontEdge** edges,
                                           double factor)
{
  if (!node)
    return 0.0;
  VyrQelF2DFrontEdge* closest = nullptr;
  double distance = 0.0;
  VyrQelF2DFrontNode::FindClosestEdge(node, count, edges, closest, distance);
  if (!closest)
    return 1.0;
  const double quality = distance * factor / node->Point->Size;
  AddQuality(quality);
  return quality;
}

// The larger of the two sizes is the unit, so a small new node still keeps its distance from a
// coarse one: 0.4 apart with sizes 1 and 2 gives 0.2.
double VyrQelF2DCandidate::CheckNodeToNode(VyrQelF2DFrontNode* node, int count, VyrQelF2DFrontNode** nodes,
                                           double factor)
{
  if (!node)
    return 0.0;
  VyrQelF2DFrontNode* closest = nullptr;
  double distance = 0.0;
  VyrQelF2DFrontNode::FindClosestNode(node, count, nodes, closest, distance);
  if (!closest)
    return 1.0;
  const double quality = distance * factor / std::max(node->Point->Size, closest->Point->Size);
  AddQuality(quality);
  return quality;
}

double VyrQelF2DCandidate::CheckNodeToElement(VyrQelF2DFrontNode* node, int count, VyrQelF2DTriangle** elements,
                                              double factor)
{
  if (!node)
    return 0.0;
  VyrQelF2DTriangle* closest = nullptr;
  double distance = 0.0;
  VyrQelF2DFrontNode::FindClosestTriangle(node, count, elements, closest, distance);
  if (!closest)
    return 1.0;
  const double quality = distance * factor / node->Point->Size;
  AddQuality(quality);
  return quality;
}

// Judges the closest node alone. When that node is `excluded`, the answer is 1.0 without a look at
// the next closest, and WorstQuality stays as it was.
double VyrQelF2DCandidate::CheckElementToNode(VyrQelF2DTriangle* triangle, int count, VyrQelF2DFrontNode** nodes,
                                              double factor, VyrQelF2DFrontNode* excluded)
{
  if (!triangle)
    return 0.0;
  VyrQelF2DFrontNode* closest = nullptr;
  double distance = 0.0;
  VyrQelF2DGeometry::ClosestNodeAboveTriangle(*triangle, count, nodes, closest, distance);
  if (!closest || closest == excluded || !closest->Point)
    return 1.0;
  const double size = closest->Point->Size;
  double quality = distance * factor / size;
  if (closest->Valence == 0 && 0.5 * size > distance)
    quality = 0.0;
  // A node under the triangle on the same sheet of the support: the triangle covers it.
  const VyrMathVector normal(triangle->Normal[0], triangle->Normal[1], triangle->Normal[2]);
  if (Normal(closest->Point) * normal > 0.0 && triangle->P[0])
  {
    VyrQelTessCurve* path = closest->Point->ComputePath(triangle->P[0], nullptr);
    if (path)
    {
      // Whether a path exists is all that counts, so the curve is released at once. The cap of
      // 0.001 lies above the scoring's cut-off: the candidate drops to a last choice instead of
      // being thrown out.
      path->Release();
      quality = std::min(quality, kReachable);
    }
  }
  AddQuality(quality);
  return quality;
}

// The return value tells of missing data (-1) and nothing else; the verdict is a WorstQuality of
// 0. With angles to A of 40 from the previous node and 300 from the next, A is outside; if B gives
// 60 and 320 it is outside too, and the candidate is rejected. Equal angles count as inside.
std::int32_t VyrQelF2DCandidate::CheckFolding(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b,
                                              VyrQelF2DFrontNode* node)
{
  if (!a || !b || !node || !a->Point || !b->Point || !node->Point || !node->Incoming || !node->Outgoing)
    return -1;
  VyrQelF2DFrontNode* previous = node->Incoming->Start;
  VyrQelF2DFrontNode* next = node->Outgoing->End;
  if (!previous || !next || !previous->Point || !next->Point)
    return -1;
  const int opposed = (Opposed(a, b) ? 1 : 0) + (Opposed(a, node) ? 1 : 0) + (Opposed(b, node) ? 1 : 0);
  // With two or more of the three pairs of normals opposed, no angles are measured and no verdict
  // is given.
  if (opposed >= 2)
    return 0;
  // Both ends of the base outside the front's wedge at the node: the element would fold over. The
  // angles at B are measured only when A is outside.
  const VyrQelF2DPoint* at = node->Point;
  const double alpha1 = VyrQelF2DGeometry::SignedAngle(at, previous->Point, a->Point, 0);
  const double alpha2 = VyrQelF2DGeometry::SignedAngle(at, next->Point, a->Point, 0);
  if (!(alpha2 > alpha1))
    return 0;
  const double beta1 = VyrQelF2DGeometry::SignedAngle(at, previous->Point, b->Point, 0);
  const double beta2 = VyrQelF2DGeometry::SignedAngle(at, next->Point, b->Point, 0);
  if (beta2 > beta1)
    WorstQuality = 0.0;
  return 0;
}

// As in CheckFolding, -1 means missing data and the verdict goes into WorstQuality. A node without
// both front edges passes, as does one on the same component object; what is rejected is another
// component object that carries the same Identifier.
std::int32_t VyrQelF2DCandidate::CheckComponent(VyrQelF2DFrontComp* component, VyrQelF2DFrontNode* node)
{
  if (!component || !node)
    return -1;
  if (!node->Incoming || !node->Outgoing)
    return 0;
  const VyrQelF2DFrontComp* other = node->Outgoing->Component;
  if (!other)
    return -1;
  if (other == component)
    return 0;
  if (other->Identifier == component->Identifier)
    WorstQuality = 0.0;
  return 0;
}

// An unsigned angle must fit into the node's front angle: 100 degrees where the front leaves 90
// gives 0. A signed one is rated when the front angle lies strictly between 0 and 180, and counts
// as 1 otherwise. A missing node gives 0 without changing WorstQuality.
double VyrQelF2DCandidate::CheckAngle(VyrQelF2DFrontNode* o, VyrQelF2DFrontNode* p, VyrQelF2DFrontNode* q,
                                      std::int16_t isSigned, std::int32_t mode)
{
  if (!o || !p || !q)
    return 0.0;
  if (o->CoveredAngle >= 360.0)
  {
    WorstQuality = 0.0;
    return 0.0;
  }
  const double front = o->FrontAngle;
  const double angle = VyrQelF2DGeometry::SignedAngle(o->Point, p->Point, q->Point, isSigned != 0 ? 1 : 0);
  double quality = 1.0;
  if (isSigned == 0)
  {
    // In the layered mode a thin wedge gets a fixed quality in place of its angle quality: 20
    // degrees within a front angle of 120 gives 0.31.
    if (mode >= 4 && angle >= kShallowLow && angle <= kShallowHigh)
      quality = angle > front ? 0.0 : kShallowQuality;
    else
      quality = angle > front ? 0.0 : AngleQuality(angle);
  }
  else if (front > 0.0 && front < 180.0)
  {
    quality = AngleQuality(angle);
  }
  AddQuality(quality);
  return quality;
}

// Must run before an unsigned CheckAngle at the node, which compares against the stored
// FrontAngle. Zero means not yet computed; from valence 3 on the angle depends on which two
// neighbours are meant, so a stored value is not reused. The result is kept in the node itself.
double VyrQelF2DCandidate::RefreshFrontAngle(VyrQelF2DFrontNode* node, VyrQelF2DFrontNode* next,
                                             VyrQelF2DFrontNode* previous)
{
  if (!node)
    return 0.0;
  if (node->FrontAngle == 0.0 || node->Valence >= 3)
    node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, next, previous);
  return node->FrontAngle;
}
