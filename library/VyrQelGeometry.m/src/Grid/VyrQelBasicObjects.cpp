// Basic triangles, edges and nodes: light copies of mesh entities with their intersection and
// closest-element tests, for the interference and proximity checks.
#include "VyrQelBasicEdge.h"
#include "VyrQelBasicNode.h"
#include "VyrQelBasicTria.h"

#include "VyrMathVector.h"
#include "VyrQelMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Works on coordinate arrays held by address: two elements share a node when they hold the same
// array, and the tests use that to leave out neighbours. Triangles and edges take a float box,
// three minima then three maxima, when they are set up, so it does not follow later changes of the
// coordinates. InterBasicTria grades a pair of triangles from crossings down to mere proximity.
// The GetClosest methods scan a list, keep the strictly smallest distance and use kLargest for a
// candidate that is rejected or absent.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kPi = 3.14159265359;

// The larger the angle, the looser the tests on the result: 0 degrees gives 1, while 90 gives
// about -1e-13 with this kPi, and no cosine taken as a root or an absolute value falls below that.
double CosineOf(double degrees)
{
  return std::cos(degrees * kPi / 180.0);
}

// Squared distance of a point to the segment [a, b].
double PointSegment2(const double* point, const double* a, const double* b)
{
  double t = 0.0;
  double u = 0.0;
  double foot[3];
  double d2 = kLargest;
  VyrQelMath::ProjectPointOnSegment(a, b, point, 0.0, t, u, foot, d2);
  return d2;
}

// The squared distance of two triangle edges. Edges of neighbouring elements that meet at a shared
// node (the same corner array) are not in contact there: they are measured from their other ends,
// so that only a fold back onto each other brings them together. The same edge is never close.
double SideDistance2(const double* p0, const double* p1, const double* q0, const double* q1)
{
  const bool first = p0 == q0 || p0 == q1;
  const bool second = p1 == q0 || p1 == q1;
  if (first && second)
    return kLargest;
  if (first || second)
  {
    const double* freeP = first ? p1 : p0;
    const double* freeQ = (q0 == p0 || q0 == p1) ? q1 : q0;
    // With p from (0,0,0) to (1,0,0) and q from (0,0,0) to (0,1,0), each free end is 1 away from
    // the other edge, so the answer is 1 and not 0. If q ends at (2,0,0) instead, the free end of
    // p lies on q and the answer is 0.
    return std::min(PointSegment2(freeP, q0, q1), PointSegment2(freeQ, p0, p1));
  }
  return VyrQelMath::EdgeEdgeDistance2(p0, p1, q0, q1, 1e-6);
}

// Whether the edge starts or ends at a corner of the triangle: it can then meet the triangle's plane
// only at that corner, which is no crossing.
bool LeavesCorner(const double* const* corners, const double* e0, const double* e1)
{
  for (int i = 0; i < 3; ++i)
    if (corners[i] == e0 || corners[i] == e1)
      return true;
  return false;
}

bool BoxesOverlap(const float* a, const float* b)
{
  for (int k = 0; k < 3; ++k)
    if (a[k] > b[k + 3] || b[k] > a[k + 3])
      return false;
  return true;
}
}  // namespace

// -- Triangles -------------------------------------------------------------------------------------------

void VyrQelBasicTria::Initialize(const double* c0, const double* c1, const double* c2, VyrQelElement* element,
                                 int nbVisibleFaces)
{
  // Only the addresses are kept, so the arrays must outlive the triangle and stay where they are.
  _corners[0] = c0;
  _corners[1] = c1;
  _corners[2] = c2;
  _element = element;
  _nbVisibleFaces = nbVisibleFaces;
  _color = 0;
  const VyrMathVector a = VyrMathVector(c1) - VyrMathVector(c0);
  const VyrMathVector b = VyrMathVector(c2) - VyrMathVector(c0);
  (a ^ b).GetCoord(_normal);
  for (int k = 0; k < 3; ++k)
    _box[k] = _box[k + 3] = static_cast<float>(c0[k]);
  for (const double* c : {c1, c2})
    for (int k = 0; k < 3; ++k)
    {
      // The else is enough because both bounds start from c0: a value below the minimum cannot
      // also exceed the maximum.
      if (_box[k] > static_cast<float>(c[k]))
        _box[k] = static_cast<float>(c[k]);
      else if (static_cast<float>(c[k]) > _box[k + 3])
        _box[k + 3] = static_cast<float>(c[k]);
    }
}

// Answers 2 for triangles that cross or touch, 1 for triangles nearer than tolerance, and 0
// otherwise or for a null other. The gravest answer is tested first, so the first hit decides.
int VyrQelBasicTria::InterBasicTria(VyrQelBasicTria* other, double tolerance, int shared) const
{
  if (!other)
    return 0;
  const double* const* p = _corners;
  const double* const* q = other->_corners;
  if (BoxesOverlap(_box, other->_box))
  {
    // Both ways round are needed: a small triangle passing through the middle of a large one
    // pierces it with its own sides, while the sides of the large one miss it.
    for (int i = 0; i < 3; ++i)
      if (!LeavesCorner(p, q[i], q[(i + 1) % 3]) &&
          VyrQelMath::TriaInterEdge(p[0], p[1], p[2], q[i], q[(i + 1) % 3], _normal))
        return 2;
    for (int i = 0; i < 3; ++i)
      if (!LeavesCorner(q, p[i], p[(i + 1) % 3]) &&
          VyrQelMath::TriaInterEdge(q[0], q[1], q[2], p[i], p[(i + 1) % 3], other->_normal))
        return 2;
  }
  double sides[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
    {
      sides[3 * i + j] = SideDistance2(p[i], p[(i + 1) % 3], q[j], q[(j + 1) % 3]);
      // The distance is squared, so this means sides within 1e-6 of each other, even when the
      // boxes do not overlap.
      if (sides[3 * i + j] < 1e-12)
        return 2;
    }
  if (tolerance == 0.0)
    return 0;
  // A tolerance of 0.1 gives 0.01, so sides 0.08 apart (0.0064) answer 1. The comparisons are
  // strict.
  const double t2 = tolerance * tolerance;
  for (double d2 : sides)
    if (t2 > d2)
      return 1;
  // A common corner would measure 0 from itself in the next loop and make any two neighbours
  // answer 1, so a positive shared stops here.
  if (shared > 0)
    return 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if ((VyrMathVector(p[i]) - VyrMathVector(q[j])).SquareNorm() < t2)
        return 1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
    {
      double t = 0.0;
      double u = 0.0;
      double foot[3];
      double d2 = kLargest;
      VyrQelMath::ProjectPointOnSegment(p[i], p[(i + 1) % 3], q[j], 0.0, t, u, foot, d2);
      if (d2 < t2)
        return 1;
    }
  for (int j = 0; j < 3; ++j)
  {
    double foot[3];
    double distances[3] = {kLargest, kLargest, kLargest};
    if (VyrQelMath::TrianglePointProjection(p[0], p[1], p[2], q[j], foot, distances) >= 0 && distances[0] < t2)
      return 1;
  }
  for (int i = 0; i < 3; ++i)
  {
    double foot[3];
    double distances[3] = {kLargest, kLargest, kLargest};
    if (VyrQelMath::TrianglePointProjection(q[0], q[1], q[2], p[i], foot, distances) >= 0 && distances[0] < t2)
      return 1;
  }
  return 0;
}

// -- Edges -------------------------------------------------------------------------------------------------

VyrQelBasicEdge::VyrQelBasicEdge(VyrQelBasicNode* node1, VyrQelBasicNode* node2) : _node1(node1), _node2(node2)
{
  const double* a = node1->GetCoordinates();
  const double* b = node2->GetCoordinates();
  for (int k = 0; k < 3; ++k)
  {
    _box[k] = static_cast<float>(std::min(a[k], b[k]));
    _box[k + 3] = static_cast<float>(std::max(a[k], b[k]));
  }
}

// Edges that meet this one at a node are left out, as they would measure 0. end is 1 when the
// closest place on this edge is nearer to its second node, and 0 when it is nearer to the first or
// halfway.
void VyrQelBasicEdge::GetClosestEdge(int count, VyrQelBasicEdge** edges, VyrQelBasicEdge*& closest, double& distance,
                                     int& end)
{
  distance = kLargest;
  closest = nullptr;
  end = 0;
  const double* a = _node1->GetCoordinates();
  const double* b = _node2->GetCoordinates();
  for (int i = 0; i < count; ++i)
  {
    VyrQelBasicEdge* other = edges[i];
    if (!other || other == this)
      continue;
    const double* c = other->_node1->GetCoordinates();
    const double* d = other->_node2->GetCoordinates();
    if (c == a || c == b || d == a || d == b)
      continue;
    double onThis[3];
    double onOther[3];
    const double d2 = VyrQelMath::EdgeEdgeDistance2(a, b, c, d, 1e-6, onThis, onOther);
    const double length = std::sqrt(d2);
    const int nearer = (VyrMathVector(onThis) - VyrMathVector(b)).SquareNorm() <
                           (VyrMathVector(onThis) - VyrMathVector(a)).SquareNorm()
                         ? 1
                         : 0;
    if (length < distance)
    {
      distance = length;
      closest = other;
      end = nearer;
    }
  }
}

// -- Nodes -------------------------------------------------------------------------------------------------

VyrQelBasicNode::VyrQelBasicNode(const double* coordinates, double size)
  : _coordinates(coordinates), _size(static_cast<float>(size))
{
}

// A null edge answers 0, not kLargest, which is why GetClosestEdge skips null entries before
// calling this.
double VyrQelBasicNode::DistanceToEdge(VyrQelBasicEdge* edge, double angle, const double* direction)
{
  if (!edge)
    return 0.0;
  const double* a = edge->GetNode1()->GetCoordinates();
  const double* b = edge->GetNode2()->GetCoordinates();
  if (_coordinates == a || _coordinates == b)
    return kLargest;
  const VyrMathVector p(_coordinates);
  const VyrMathVector start(a);
  const VyrMathVector d = VyrMathVector(b) - start;
  const double length2 = d.SquareNorm();
  // An edge too short to give a direction is measured to its first end.
  if (length2 < kEpsilon)
    return (p - start).Norm();
  // Not clamped: foot is on the endless line through the edge, so h2 is the perpendicular part
  // alone, and s2 adds the way along the line to the nearer end when t is outside 0 to 1.
  const double t = ((p - start) * d) / length2;
  const VyrMathVector foot = start + t * d;
  const double h2 = (p - foot).SquareNorm();
  double s2 = h2;
  if (t < 0.0)
    s2 = h2 + (foot - start).SquareNorm();
  else if (t > 1.0)
    s2 = h2 + (foot - VyrMathVector(b)).SquareNorm();
  if (s2 > kEpsilon)
  {
    // The root of h2 / s2 is the cosine between the shortest line to the edge and the
    // perpendicular. For an edge from (0,0,0) to (10,0,0) and a node at (13,4,0), t is 1.3, h2 is
    // 16 and s2 is 25, giving 0.8: an angle of 30 (0.866) rejects the edge, 45 (0.707) accepts it
    // at distance 5.
    const double cosine = CosineOf(angle);
    if (std::sqrt(h2 / s2) < cosine)
      return kLargest;
    if (direction && std::fabs(d * VyrMathVector(direction)) / std::sqrt(length2) < cosine)
      return kLargest;
  }
  return std::sqrt(s2);
}

void VyrQelBasicNode::GetClosestEdge(int count, VyrQelBasicEdge** edges, double angle, VyrQelBasicEdge*& closest,
                                     double& distance, const double* direction)
{
  closest = nullptr;
  distance = kLargest;
  for (int i = 0; i < count; ++i)
  {
    VyrQelBasicEdge* edge = edges[i];
    if (!edge || edge->GetNode1() == this || edge->GetNode2() == this)
      continue;
    const double d = DistanceToEdge(edge, angle, direction);
    if (d < distance)
    {
      distance = d;
      closest = edge;
    }
  }
}

void VyrQelBasicNode::GetClosestTria(int count, VyrQelBasicTria** trias, double angle, VyrQelBasicTria*& closest,
                                     double& distance)
{
  closest = nullptr;
  distance = kLargest;
  const double cosine = CosineOf(angle);
  for (int i = 0; i < count; ++i)
  {
    VyrQelBasicTria* tria = trias[i];
    if (!tria)
      continue;
    const double* const* corners = tria->GetNodes();
    if (corners[0] == _coordinates || corners[1] == _coordinates || corners[2] == _coordinates)
      continue;
    double foot[3];
    double distances[3] = {kLargest, kLargest, kLargest};
    if (VyrQelMath::TrianglePointProjection(corners[0], corners[1], corners[2], _coordinates, foot, distances) < 0)
      continue;
    const double x = distances[0];
    const double y = distances[1];
    double d = kLargest;
    // At a distance of about zero the ratio y / x means nothing, so the triangle is accepted at
    // any angle.
    if (x <= kEpsilon)
      d = std::sqrt(x);
    else if (std::sqrt(y / x) >= cosine &&
             std::fabs(VyrMathVector(tria->GetNormal()) * VyrMathVector(_normal)) >= cosine)
      d = std::sqrt(x);
    else
      continue;
    if (d < distance)
    {
      distance = d;
      closest = tria;
    }
  }
}
