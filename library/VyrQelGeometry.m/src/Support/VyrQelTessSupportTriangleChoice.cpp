// Choosing the triangle at a mesh edge or node: a location on a shared edge or node is re-seated on
// the triangle that the direction of travel enters, also across non-manifold edges.
#include "VyrQelTessSupport.h"

#include "VyrFatalError.h"
#include "VyrQelTessEdgeTriangleIterator.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessNodeTriangleIterator.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleFrame.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportLocation";
constexpr float kStrongWeight = 0.8f;  // compared in single precision, as stored
constexpr float kWeakWeight = 0.1f;

using Frame = VyrQelTessTriangleFrame;

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

// The in-plane coordinates of d in the triangle's frame and the squared length of its in-plane part.
void InPlane(const Frame& frame, const VyrMathVector& d, double& x, double& y, double& q)
{
  frame.Local(d, x, y);
  // The squared length written with the dot products of the two frame edges, so the part of d
  // along the normal drops out.
  q = x * x * frame.a + 2.0 * x * y * frame.b + y * y * frame.c;
}

// The location moved into triangle `best` at the point of the shared edge where it was on side `side`
// of `triangle`: the parameter along the side, clamped, reversed when the side of `best` runs the same
// way (a non-manifold neighbour, or a pair of opposite orientations), then placed on the side of
// `best`, so that the location stays at the same point of the edge.
void MoveAcrossEdge(VyrQelTessCoordinates* location, int side, VyrQelTessTriangle* best, int bestSideNumber)
{
  // Read before location is overwritten at the end, since u, v and the triangle are all needed to
  // find the point on the side.
  VyrQelTessTriangle* triangle = location->triangle;
  const Frame frame(triangle, Frame::Degenerate::Small);
  const double u = location->u;
  const double v = location->v;
  double p = 0.0;
  // In each case p is the foot of the location on the side, measured from the first node of the
  // side (0) to the second (1). The terms with frame.b correct for the angle between the edges,
  // and a side without length falls back to a fixed share instead of dividing by zero.
  switch (side)
  {
  case 0:
    p = (frame.a > 0.0 ? v * frame.b / frame.a : 0.0) + u;
    break;
  case 1:
  {
    const double denominator = frame.a + frame.c - 2.0 * frame.b;
    p = denominator != 0.0 ? 1.0 - ((frame.c - frame.b) * (1.0 - v) + (frame.a - frame.b) * u) / denominator : 0.0;
    break;
  }
  default:
    p = 1.0 - ((frame.c > 0.0 ? u * frame.b / frame.c : 0.0) + v);
    break;
  }
  p = std::clamp(p, 0.0, 1.0);
  {
    const int bestSide = bestSideNumber - 1;
    const float* a0 = triangle->nodes[side]->xyz;
    const float* a1 = triangle->nodes[(side + 1) % 3]->xyz;
    const float* b0 = best->nodes[bestSide]->xyz;
    const float* b1 = best->nodes[(bestSide + 1) % 3]->xyz;
    float dot = 0.0f;
    for (int k = 0; k < 3; ++k)
      dot += (a1[k] - a0[k]) * (b1[k] - b0[k]);
    // Neighbours of equal orientation run through a shared side in opposite directions. A positive
    // product shows that both run the same way, so the parameter is turned round.
    if (dot > 0.0f)
      p = 1.0 - p;
  }
  // From here p counts back from the second node of the side of best. With opposite directions and
  // p = 0.25 the point lies at 0.75 from the first node of that side, which on side number 1 is
  // (0.75, 0).
  switch (bestSideNumber)
  {
  case 1:
    *location = {1.0 - p, 0.0, best};
    break;
  case 2:
    *location = {p, 1.0 - p, best};
    break;
  default:
    *location = {0.0, p, best};
    break;
  }
}

// The corner (u, v) of local index i.
void Corner(int i, double& u, double& v)
{
  u = i == 1 ? 1.0 : 0.0;
  v = i == 2 ? 1.0 : 0.0;
}
}  // namespace

// The result is the share of the squared length of d that lies in the plane of the triangle: 1
// within the plane, 0 along the normal, -1 for a zero direction. sense is 1 when d enters the
// triangle from the side, -1 when it leaves, 0 when that is undecided. For a missing triangle or
// an invalid frame sense is not written, so callers set it beforehand.
double VyrQelTessSupport::ComputeAngleWithTriangleOnEdge(const double d[3], VyrQelTessTriangle* triangle,
                                                         int sideNumber, int& sense, int) const
{
  if (!triangle)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid arguments\"", E_FAIL);
    return 0.0;
  }
  const Frame frame(triangle, Frame::Degenerate::Small);
  if (!frame.valid)
    return 0.0;
  sense = 1;
  const VyrMathVector direction = ToVector(d);
  const double length2 = direction.SquareNorm();
  if (length2 == 0.0)
    return -1.0;
  double x = 0.0;
  double y = 0.0;
  double q = 0.0;
  InPlane(frame, direction, x, y, q);
  // The squared length of the part of d that runs along the side, compared with q below.
  double along = 0.0;
  if (sideNumber == 1)
  {
    const double t = x * frame.a + y * frame.b;
    along = t * t / frame.DivisorA();
    // The triangle lies at y > 0 from side 1, at x > 0 from side 3 and at x + y < 1 from side 2,
    // so the sign of the matching coordinate of d tells whether it leads out.
    if (y < 0.0)
      sense = -1;
  }
  else if (sideNumber == 2)
  {
    const double t = (frame.c - frame.b) * y + (frame.b - frame.a) * x;
    double denominator = frame.a + frame.c - 2.0 * frame.b;
    if (denominator < Frame::kTinyDivisor)
      denominator = (frame.a * frame.a + frame.c * frame.c) * 1e-13;
    along = denominator > 0.0 ? t * t / denominator : 0.0;
    if (x + y > 0.0)
      sense = -1;
  }
  else
  {
    const double t = x * frame.b + y * frame.c;
    along = t * t / frame.DivisorC();
    if (x < 0.0)
      sense = -1;
  }
  // Undecided when d is almost normal to the plane or within about 10 degrees of the side. With
  // perpendicular edges of length 1 and side 1, d = (1, 0.1) gives 1 / 1.01 = 0.99 and sense 0,
  // while (1, 1) gives 0.5 and keeps sense 1.
  if (q < 1e-6 * length2 || (q > 0.0 && along / q > 0.97))
    sense = 0;
  return q / length2;
}

// Same result as for a side, but d is judged from a corner: sense is 1 when it leads between the
// two edges that meet there, 0 when it follows one of them or is nearly normal to the plane, and
// -1 otherwise.
double VyrQelTessSupport::ComputeAngleWithTriangleOnNode(const double d[3], VyrQelTessTriangle* triangle,
                                                         int nodeNumber, int& sense, int) const
{
  sense = -1;
  if (!triangle || !triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
    return -1.0;
  const int corner = nodeNumber == 1 ? 0 : nodeNumber == 2 ? 1 : 2;
  // The frame seen from the corner: e1 to the next node, e2 to the one after it.
  Frame frame;
  // Built by hand with the corner as origin, so that entering the triangle means two positive
  // coordinates, whichever node is asked for.
  frame.p0 = triangle->nodes[corner]->Position();
  frame.e1 = triangle->nodes[(corner + 1) % 3]->Position() - frame.p0;
  frame.e2 = triangle->nodes[(corner + 2) % 3]->Position() - frame.p0;
  frame.a = frame.e1 * frame.e1;
  frame.b = frame.e1 * frame.e2;
  frame.c = frame.e2 * frame.e2;
  const double det = frame.a * frame.c - frame.b * frame.b;
  const double s = (frame.a * frame.a + frame.c * frame.c) * 1e-13;
  frame.inv = det >= s ? 1.0 / det : s;
  frame.valid = true;

  const VyrMathVector direction = ToVector(d);
  const double length2 = direction.SquareNorm();
  if (length2 == 0.0)
    return -1.0;
  double x = 0.0;
  double y = 0.0;
  double q = 0.0;
  InPlane(frame, direction, x, y, q);
  const double a = frame.DivisorA();
  const double c = frame.DivisorC();
  // Scales the two coordinates to a pair of unit length, so that the limits 0.01 and -0.01 do not
  // depend on the length of d. With perpendicular unit edges, (1, 1) gives m = 0.71 and sense 1,
  // (1, 0) gives 0 and sense 0, (1, -1) gives -0.71 and sense -1.
  const double g = y * y / c + x * x / a;
  double m = 0.0;
  if (g > 0.0)
    m = std::min(y / std::sqrt(g * c), x / std::sqrt(g * a));
  if (q >= 1e-6 * length2)
  {
    if (m > 0.01)
      sense = 1;
    else if (m > -0.01)
      sense = 0;
  }
  else
    sense = 0;
  return q / length2;
}

// Compares the triangles around one side pairwise, keeping the current winner with its sense and
// score. The result is the score of the winner, and stays 0 when no comparison has singled one
// out. Side numbers run from 1 to 3 here, while the iterator counts from 0.
double VyrQelTessSupport::GetBestTriangleOnEdge(const double d[3], VyrQelTessTriangle* triangle, int sideNumber,
                                                VyrQelTessTriangle*& best, int& bestSideNumber) const
{
  best = triangle;
  bestSideNumber = sideNumber;
  if (!triangle)
    return 0.0;
  VyrQelTessEdgeTriangleIterator around(triangle, sideNumber - 1);
  int side = 0;
  VyrQelTessTriangle* first = around.Next(side);
  int currentSense = 0;
  double currentScore = ComputeAngleWithTriangleOnEdge(d, first, side + 1, currentSense, 0);
  double result = 0.0;
  const bool nonManifold = triangle->IsNonManifold(sideNumber - 1);
  for (VyrQelTessTriangle* other = around.Next(side); other; other = around.Next(side))
  {
    int sense = 0;
    const double score = ComputeAngleWithTriangleOnEdge(d, other, side + 1, sense, 0);
    const int sum = sense + currentSense;
    bool take = false;
    if (sum == 0)
    {
      if (nonManifold)
      {
        if (currentSense == 1)
          result = currentScore;
        else if (sense == 1)
          take = true;
      }
    }
    else if (sum == 1)
    {
      // One triangle is entered and the other undecided: the entered one wins whatever the scores
      // are.
      if (currentSense == 1)
        result = currentScore;
      else
        take = true;
    }
    else if (sum == 2)
    {
      // Both are entered, so the one whose plane lies closer to d wins; on a tie the later one is
      // taken.
      if (currentScore <= score)
        take = true;
      else
        result = currentScore;
    }
    if (take)
    {
      best = other;
      bestSideNumber = side + 1;
      currentSense = sense;
      currentScore = score;
      result = score;
    }
  }
  return result;
}

int VyrQelTessSupport::FindBestTriangleAroundEdge(VyrQelTessCoordinates* location, int side,
                                                  const double target[3], int) const
{
  if (!location || !location->triangle)
    return 0;
  double g[3] = {0.0, 0.0, 0.0};
  GetGlobalCoordinates(location, g);
  // target is a point, not a direction; what counts is the way to it from the current place.
  const VyrMathVector direction = ToVector(target) - ToVector(g);
  const double d[3] = {direction[0], direction[1], direction[2]};
  VyrQelTessTriangle* best = nullptr;
  int bestSideNumber = 0;
  GetBestTriangleOnEdge(d, location->triangle, side + 1, best, bestSideNumber);
  // 0 tells the caller that the location is unchanged, 1 that it names the same point of the side
  // in another triangle.
  if (!best || best == location->triangle)
    return 0;
  MoveAcrossEdge(location, side, best, bestSideNumber);
  return 1;
}

int VyrQelTessSupport::FindBestTriangleAroundNode(VyrQelTessCoordinates* location, int node,
                                                  const double target[3], int) const
{
  if (!location || !location->triangle || node < 0 || node > 2 || !location->triangle->nodes[node])
    return 0;
  const VyrQelTessNode* centre = location->triangle->nodes[node];
  double g[3] = {0.0, 0.0, 0.0};
  GetGlobalCoordinates(location, g);
  const VyrMathVector direction = ToVector(target) - ToVector(g);
  const double d[3] = {direction[0], direction[1], direction[2]};
  VyrQelTessNodeTriangleIterator around(location->triangle, node);
  int side = 0;
  VyrQelTessTriangle* choice = nullptr;
  int choiceIndex = 0;
  // Below the lowest sense, so the first triangle around the node is always taken as a starting
  // choice.
  int currentSense = -2;
  double currentScore = 0.0;
  for (VyrQelTessTriangle* other = around.NextOnCurrentFaces(side); other; other = around.NextOnCurrentFaces(side))
  {
    // The node is one of the two ends of the side that the iterator reports; its number tells
    // which.
    int j = side;
    if (!other->nodes[j] || other->nodes[j]->number != centre->number)
      j = (j + 1) % 3;
    int sense = 0;
    const double score = ComputeAngleWithTriangleOnNode(d, other, j + 1, sense, 0);
    // Sense outranks score: an entered triangle beats an undecided one even if it is more tilted
    // against the direction.
    if (sense > currentSense || (sense == currentSense && score > currentScore))
    {
      choice = other;
      choiceIndex = j;
      currentSense = sense;
      currentScore = score;
    }
  }
  // If d leaves even the best triangle, or the best one is the present one, the location stays.
  if (currentSense < 0 || !choice || choice == location->triangle)
    return 0;
  double u = 0.0;
  double v = 0.0;
  Corner(choiceIndex, u, v);
  *location = {u, v, choice};
  return 1;
}

// Re-seats a location that is close to a node or a side in the triangle that the way to target
// enters. The node is tried first and settles the matter, the side is looked at only otherwise.
// The answer is 1 if the location was changed.
int VyrQelTessSupport::FindBetterPosition(VyrQelTessCoordinates* location, const double target[3], int mode) const
{
  if (!location)
    VyrFatalErrorSimple("Coordinates", kSource, __LINE__);
  const double w = 1.0 - location->u - location->v;
  const double u = location->u;
  const double v = location->v;
  // The dominant node and the weakest side (side numbers 1 to 3).
  int dominant = u > w ? 1 : 0;
  double largest = std::max(u, w);
  int weakest = u > w ? 2 : 3;  // u smallest: side number 3; w smallest: side number 2
  double smallest = std::min(u, w);
  if (v > largest)
  {
    dominant = 2;
    largest = v;
  }
  if (v < smallest)
  {
    weakest = 1;
    smallest = v;
  }
  VyrQelTessTriangle* triangle = location->triangle;
  if (!triangle)
    VyrFatalErrorSimple("tri0", kSource, __LINE__);
  const VyrQelTessNode* node = triangle->nodes[dominant];
  if (!node)
    VyrFatalErrorSimple("nod", kSource, __LINE__);
  double g[3] = {0.0, 0.0, 0.0};
  GetGlobalCoordinates(location, g);
  const VyrMathVector position = ToVector(g);
  const VyrMathVector direction = ToVector(target) - position;
  const double d[3] = {direction[0], direction[1], direction[2]};

  // Both conditions are needed: the weight alone would accept a distant point in a large triangle,
  // the distance alone a point in the middle of a tiny one.
  if ((position - node->Position()).SquareNorm() < _sag2 && largest > kStrongWeight)
  {
    VyrQelTessNodeTriangleIterator around(triangle, dominant);
    int side = 0;
    VyrQelTessTriangle* candidate = nullptr;
    int candidateSide = 0;
    double bestResult = -1.0;
    for (VyrQelTessTriangle* other = around.NextOnCurrentFaces(side); other;
         other = around.NextOnCurrentFaces(side))
    {
      VyrQelTessTriangle* best = nullptr;
      int bestSideNumber = 0;
      // Each triangle around the node offers the best one across its reported side, and the
      // highest score wins. Triangles that are already their own best choice offer nothing.
      const double result = GetBestTriangleOnEdge(d, other, side + 1, best, bestSideNumber);
      if (best && best != other && result > bestResult)
      {
        candidate = best;
        candidateSide = bestSideNumber;
        bestResult = result;
      }
    }
    if (!candidate)
      return 0;
    const VyrQelTessNode* first = candidate->nodes[candidateSide - 1];
    // The side joins the corners candidateSide - 1 and candidateSide % 3, for side number 3 the
    // corners 2 and 0; the one carrying the node's number is chosen.
    const int corner = first && first->number == node->number ? candidateSide - 1 : candidateSide % 3;
    double cu = 0.0;
    double cv = 0.0;
    Corner(corner, cu, cv);
    *location = {cu, cv, candidate};
    return 1;
  }

  if (smallest > kWeakWeight)
    return 0;
  // Applied to squares: the side must be within half the sag in mode 0 and within twice the sag in
  // other modes.
  const double factor = mode == 0 ? 0.25 : 4.0;
  if (ComputeEdgeDistance(g, triangle, weakest) > factor * _sag2)
    return 0;
  VyrQelTessTriangle* best = nullptr;
  int bestSideNumber = 0;
  GetBestTriangleOnEdge(d, triangle, weakest, best, bestSideNumber);
  if (!best || best == triangle)
    return 0;
  MoveAcrossEdge(location, weakest - 1, best, bestSideNumber);
  return 1;
}
