// The measures of the front mesher: angles about the support normals, quadrangle and triangle
// qualities, heights and crossing tests.
#include "VyrQelF2DGeometry.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DQuad.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// Measures front points, quadrangles and triangles from their coordinates and stored normals,
// returning plain numbers and keeping no state between calls. Corner angles start in SignedAngle;
// AngleRatio folds them onto a scale where a right angle is 1, and the quadrangle ratios reduce
// four such values to one. Heights go through TrianglePlane, so a search over many nodes prepares
// the triangle once. The crossing tests all end in EdgeCrossesTriangle, and both normal alignments
// in AlignmentOf. Degenerate shapes get a fixed answer, such as 0 or the largest double, instead
// of a division by zero.
constexpr double kDegrees = 57.29577951308232;
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kTiny = 1e-300;
constexpr double kCrossing = 1e-22;
constexpr double kFlipped = -0.95;  // normals of neighbours turned over
constexpr double kEquilateral = 3.4641016151377544;

VyrMathVector Position(const VyrQelF2DPoint* point)
{
  const double* xyz = point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

VyrMathVector Normal(const VyrQelF2DPoint* point)
{
  return VyrMathVector(point->Normal[0], point->Normal[1], point->Normal[2]);
}

// A vector whose squared length is at or below DBL_EPSILON comes back unchanged, so the result is
// not always of length 1.
VyrMathVector Unit(const VyrMathVector& v)
{
  const double squared = v.SquareNorm();
  return squared > DBL_EPSILON ? v * (1.0 / std::sqrt(squared)) : v;
}

// What the height over a triangle needs of the triangle alone, worked out once for many nodes.
struct TrianglePlane
{
  explicit TrianglePlane(const VyrQelF2DTriangle& triangle)
  {
    const VyrMathVector n(triangle.Normal[0], triangle.Normal[1], triangle.Normal[2]);
    norm = n.Norm();
    // A triangle without a usable normal stays flat and its points stay unset, so HeightOf must
    // test flat before it reads anything else.
    if (norm < DBL_EPSILON)
      return;
    flat = false;
    unit = n * (1.0 / norm);
    p0 = Position(triangle.P[0]);
    p1 = Position(triangle.P[1]);
    p2 = Position(triangle.P[2]);
  }

  // The height of x when its foot falls inside, else the largest double. With `bounded` a height that
  // is not below `bound` is answered as the largest double at once: the caller keeps only smaller ones.
  double HeightOf(const VyrMathVector& x, bool bounded, double bound) const
  {
    if (flat)
      return kLargest;
    const double height = (x - p0) * unit;
    // The negated comparison also turns away a NaN height, and a height equal to the bound, so
    // among equal heights the first one found is kept.
    if (bounded && !(std::fabs(height) < bound))
      return kLargest;
    const VyrMathVector foot = x - unit * height;
    // The norm is positive: a coordinate is negative with its numerator, which spares the
    // divisions of most feet outside.
    const double n0 = ((p1 - foot) ^ (p2 - foot)) * unit;
    if (n0 < 0.0)
      return kLargest;
    const double n1 = ((p2 - foot) ^ (p0 - foot)) * unit;
    if (n1 < 0.0)
      return kLargest;
    // The two ratios are barycentric coordinates, and a sum above 1 means the third is negative.
    // This holds only if the triangle's Normal is the raw cross product of its sides, twice the
    // area long; a unit normal would break the test. A foot exactly on a side counts as inside.
    if (n0 / norm + n1 / norm > 1.0)
      return kLargest;
    return std::fabs(height);
  }

  bool flat = true;
  double norm = 0.0;
  VyrMathVector unit;
  VyrMathVector p0;
  VyrMathVector p1;
  VyrMathVector p2;
};

// Rounding can push a cosine just past 1 or -1, where acos gives NaN; the clamp prevents that.
double AcosDegrees(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)) * kDegrees; }

// The corner ratios of a quadrangle: each corner between its next and its previous corner.
void CornerRatios(VyrQelF2DPoint* const q[4], double ratios[4])
{
  for (int i = 0; i < 4; ++i)
    ratios[i] = VyrQelF2DGeometry::AngleRatio(q[i], q[(i + 1) % 4], q[(i + 3) % 4]);
}

// For shape 3 the limit 0.6 admits corners from 54 to 126 degrees (54 / 90 and (180 - 126) / 90);
// for shape 4 the limit 0.3 admits 27 to 153. Other shapes have no limit beyond zero.
double RatioThreshold(int shape) { return shape == 3 ? 0.6 : (shape == 4 ? 0.3 : 0.0); }

bool SameStudioNode(const VyrQelF2DPoint* a, const VyrQelF2DPoint* b)
{
  // Two points that both lack a node are not the same, hence the null test before the comparison.
  return a->Node && a->Node == b->Node;
}

// The point is a corner of the triangle, or stands for the studio node of one.
bool OnCorner(const VyrQelF2DTriangle& triangle, const VyrQelF2DPoint* point)
{
  for (const VyrQelF2DPoint* corner : triangle.P)
    if (point == corner || SameStudioNode(point, corner))
      return true;
  return false;
}

// Scores how well the plane of a, b, c agrees with the normals at its three points, which are
// expected to be of unit length.
double AlignmentOf(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c,
                   const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2)
{
  const VyrMathVector n = (b - a) ^ (c - a);
  const double norm = n.Norm();
  if (norm < DBL_EPSILON)
    return 0.0;
  const VyrMathVector unit = n * (1.0 / norm);
  // Dividing the sum by 6 takes the mean cosine and halves it; adding 0.5 maps -1..1 onto 0..1.
  // Three agreeing normals give 1, perpendicular ones 0.5 and so 0.25 once squared, opposite ones
  // 0.
  const double s = (unit * Normal(p0) + unit * Normal(p1) + unit * Normal(p2)) / 6.0 + 0.5;
  return s * s;
}
}  // namespace

// Angle at p0 from the side towards p1 to the side towards p2. A corner that turns against the
// normals is reported as reflex with flag 0 and as negative otherwise: a right angle turned the
// wrong way gives 270 or -90. A side of no length gives 0.
double VyrQelF2DGeometry::SignedAngle(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1,
                                      const VyrQelF2DPoint* p2, int flag)
{
  const VyrMathVector u = Position(p1) - Position(p0);
  const VyrMathVector w = Position(p2) - Position(p0);
  const double uu = u.SquareNorm();
  const double ww = w.SquareNorm();
  if (uu < kTiny || ww < kTiny || std::sqrt(uu * ww) < kTiny)
    return 0.0;
  const double angle = AcosDegrees((u * w) / std::sqrt(uu * ww));
  const VyrMathVector c = u ^ w;
  const VyrMathVector n0 = Normal(p0);
  const VyrMathVector n1 = Normal(p1);
  const VyrMathVector n2 = Normal(p2);
  int orientation = -1;
  // One agreeing normal of the three is enough for a positive turn, so a single odd normal does
  // not make the corner reflex.
  if (c * n0 >= 0.0 || c * n1 >= 0.0 || c * n2 >= 0.0)
    orientation = 1;
  // When both neighbours' normals are nearly opposite to that of p0, the normals cannot settle the
  // side, and the plain angle is kept.
  if (orientation > 0 || (n0 * n1 < kFlipped && n0 * n2 < kFlipped))
    return angle;
  return flag == 0 ? 360.0 - angle : -angle;
}

// Measures the same corner as seen along the normal of p0, whatever the height of the sides over
// the tangent plane. The result lies between 0 and 360.
double VyrQelF2DGeometry::TangentAngle(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1,
                                       const VyrQelF2DPoint* p2)
{
  const VyrMathVector u = Position(p1) - Position(p0);
  const VyrMathVector w = Position(p2) - Position(p0);
  const VyrMathVector n = Normal(p0);
  const double t = (u ^ w) * n;
  // Collinear projections, or one that all but vanishes because its side runs along the normal (a
  // corner across a crease, where the point carries the normal of the other face): the test is taken
  // against the sides' lengths as well, so that long sides do not turn rounding into an angle.
  if (std::fabs(t) < 1e-6 * std::max(1.0, std::sqrt(u.SquareNorm() * w.SquareNorm())))
    return u * w < 0.0 ? 180.0 : 360.0;
  // Crossing with the normal drops each side's part along it and turns the rest by a quarter, in
  // opposite senses, so b is the supplement of the angle. With the normal along z, sides along x
  // and y give b = 90 and an answer of 90; with the second side along -y, t is negative and the
  // answer is 270.
  const double b = AcosDegrees(Unit(n ^ u) * Unit(w ^ n));
  return t >= 0.0 ? 180.0 - b : 180.0 + b;
}

double VyrQelF2DGeometry::FrontAngle(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1,
                                     const VyrQelF2DPoint* p2)
{
  // The larger of the two wins, so a corner is taken as reflex as soon as one measure finds it so.
  const double angle = std::max(TangentAngle(p0, p1, p2), SignedAngle(p0, p1, p2, 0));
  // A closed corner means the front turns fully round the point, not that there is nothing to
  // fill.
  if (std::fabs(angle) < 1e-5)
    return 360.0;
  if (angle < 10.0 && p0->Node && p1->Node && p2->Node)
  {
    // The two lips of a slit: no path joins the neighbours on the support.
    VyrQelTessCurve* forward = p1->ComputePath(p2, nullptr);
    // A path is asked for in both directions, and one is enough to join the neighbours. Each curve
    // received must be released before any return.
    VyrQelTessCurve* backward = p2->ComputePath(p1, nullptr);
    const bool joined = forward || backward;
    if (forward)
      forward->Release();
    if (backward)
      backward->Release();
    // An unjoined 4 degree corner becomes 364, which keeps it apart from a real sharp corner.
    if (!joined)
      return angle + 360.0;
  }
  return angle;
}

double VyrQelF2DGeometry::AngleRatio(const VyrQelF2DPoint* p0, const VyrQelF2DPoint* p1,
                                     const VyrQelF2DPoint* p2)
{
  const double angle = SignedAngle(p0, p1, p2, 0);
  // Falls off on both sides of a right angle: 45 and 135 degrees both give 0.5, 180 gives 0, and a
  // reflex corner of 270 gives -1.
  return angle <= 90.0 ? angle / 90.0 : (180.0 - angle) / 90.0;
}

double VyrQelF2DGeometry::QuadMinAngleRatio(VyrQelF2DPoint* const points[4], int shape)
{
  double ratios[4];
  CornerRatios(points, ratios);
  const double threshold = RatioThreshold(shape);
  double smallest = std::min(ratios[0], 1.0);
  for (double ratio : ratios)
  {
    // A ratio equal to the threshold fails here, so with a threshold of 0 a straight or reflex
    // corner already rejects the quadrangle.
    if (ratio <= threshold)
      return 0.0;
    smallest = std::min(smallest, ratio);
  }
  return smallest;
}

double VyrQelF2DGeometry::QuadMeanAngleRatio(VyrQelF2DPoint* const points[4], int shape)
{
  double ratios[4];
  CornerRatios(points, ratios);
  const double threshold = RatioThreshold(shape);
  double sum = 0.0;
  for (double ratio : ratios)
  {
    // Unlike the minimum, a ratio equal to the threshold passes, and with no threshold negative
    // ratios stay in and lower the mean.
    if (threshold > 0.0 && ratio < threshold)
      return 0.0;
    sum += ratio;
  }
  return sum / 4.0;
}

// Splits the quadrangle along each diagonal, scores a split by its worse triangle and keeps the
// better split. All four points must be present.
double VyrQelF2DGeometry::QuadNormalAlignment(const VyrQelF2DQuad& quad)
{
  const VyrQelF2DPoint* const* q = quad.P;
  const VyrMathVector x[4] = {Position(q[0]), Position(q[1]), Position(q[2]), Position(q[3])};
  const double first = std::min(AlignmentOf(x[0], x[1], x[2], q[0], q[1], q[2]),
                                AlignmentOf(x[0], x[2], x[3], q[0], q[2], q[3]));
  const double second = std::min(AlignmentOf(x[0], x[1], x[3], q[0], q[1], q[3]),
                                 AlignmentOf(x[1], x[2], x[3], q[1], q[2], q[3]));
  return std::max(first, second);
}

void VyrQelF2DGeometry::QuadBox(const VyrQelF2DQuad& quad, float box[6])
{
  // A null fourth point marks a triangle. The box holds the three lows, then the three highs.
  const int count = quad.P[3] ? 4 : 3;
  for (int axis = 0; axis < 3; ++axis)
  {
    double low = quad.P[0]->GetCoordinates()[axis];
    double high = low;
    for (int i = 1; i < count; ++i)
    {
      low = std::min(low, quad.P[i]->GetCoordinates()[axis]);
      high = std::max(high, quad.P[i]->GetCoordinates()[axis]);
    }
    box[axis] = static_cast<float>(low);
    box[axis + 3] = static_cast<float>(high);
  }
}

// Opposite corners span the two halves on either side of a diagonal, so the angle between their
// normals is the fold over it; the larger of the two folds is returned. A null point or a corner
// without area gives 0.
double VyrQelF2DGeometry::QuadFoldAngle(const VyrQelF2DQuad& quad)
{
  for (const VyrQelF2DPoint* point : quad.P)
    if (!point)
      return 0.0;
  const VyrMathVector q[4] = {Position(quad.P[0]), Position(quad.P[1]), Position(quad.P[2]),
                              Position(quad.P[3])};
  VyrMathVector corner[4];
  for (int i = 0; i < 4; ++i)
  {
    corner[i] = (q[i] - q[(i + 3) % 4]) ^ (q[(i + 1) % 4] - q[i]);
    if (corner[i].Norm() < DBL_EPSILON)
      return 0.0;
  }
  auto between = [](const VyrMathVector& a, const VyrMathVector& b) {
    // The absolute value ignores which way the normals point, so the result stays between 0 and 90
    // degrees.
    return std::acos(std::min(1.0, std::fabs(a * b) / (a.Norm() * b.Norm()))) * kDegrees;
  };
  return std::max(between(corner[0], corner[2]), between(corner[1], corner[3]));
}

double VyrQelF2DGeometry::HeightAboveTriangle(const VyrQelF2DTriangle& triangle,
                                              const VyrQelF2DFrontNode* node)
{
  return TrianglePlane(triangle).HeightOf(Position(node->Point), false, 0.0);
}

double VyrQelF2DGeometry::HeightBelow(const VyrQelF2DTriangle& triangle, const VyrQelF2DFrontNode* node,
                                      double bound)
{
  return TrianglePlane(triangle).HeightOf(Position(node->Point), true, bound);
}

double VyrQelF2DGeometry::TriangleNormalAlignment(const VyrQelF2DTriangle& triangle)
{
  return AlignmentOf(Position(triangle.P[0]), Position(triangle.P[1]), Position(triangle.P[2]), triangle.P[0],
                     triangle.P[1], triangle.P[2]);
}

// Returns 1 when the edge passes strictly through the inside of the triangle. Ends on a corner are
// settled first: one such end means no crossing, and two mean a crossing only if shared is set and
// the edge is a side or matches one by nodes.
int VyrQelF2DGeometry::EdgeCrossesTriangle(const VyrQelF2DTriangle& triangle, const VyrQelF2DFrontEdge* edge,
                                           int shared)
{
  const VyrQelF2DPoint* a = edge->Start->Point;
  const VyrQelF2DPoint* b = edge->End->Point;
  const bool aShared = OnCorner(triangle, a);
  const bool bFree = !OnCorner(triangle, b);
  if (shared)
  {
    if (aShared)
      return bFree ? 0 : 1;
  }
  else if (aShared)
  {
    return 0;
  }
  if (!bFree)
    return 0;

  const VyrMathVector n(triangle.Normal[0], triangle.Normal[1], triangle.Normal[2]);
  const VyrMathVector p[3] = {Position(triangle.P[0]), Position(triangle.P[1]), Position(triangle.P[2])};
  const VyrMathVector xa = Position(a);
  const VyrMathVector xb = Position(b);
  // The product of the signed distances is negative only when the ends lie on opposite sides; an
  // end touching the plane does not count.
  if (((xa - p[0]) * n) * ((xb - p[0]) * n) > -kCrossing)
    return 0;
  double volumes[3];
  for (int i = 0; i < 3; ++i)
    volumes[i] = ((p[i] - xa) ^ (p[(i + 1) % 3] - xa)) * (xb - xa);
  // Each volume tells on which side of a triangle side the edge's line passes. All three must
  // share a sign; a line through a side or corner makes one vanish and is no crossing.
  return volumes[0] * volumes[1] > kCrossing && volumes[1] * volumes[2] > kCrossing &&
                 volumes[0] * volumes[2] > kCrossing
             ? 1
             : 0;
}

int VyrQelF2DGeometry::TriangleCrossesEdges(const VyrQelF2DTriangle& triangle, int count,
                                            VyrQelF2DFrontEdge** edges)
{
  for (int i = 0; i < count; ++i)
  {
    const VyrQelF2DFrontEdge* edge = edges[i];
    // Edges with an end that has no node are skipped, as are null entries.
    if (edge && edge->Start->Point->Node && edge->End->Point->Node && EdgeCrossesTriangle(triangle, edge, 0))
      return 1;
  }
  return 0;
}

int VyrQelF2DGeometry::TriangleCrossesTriangles(const VyrQelF2DTriangle& triangle, int count,
                                                VyrQelF2DTriangle** triangles)
{
  for (int i = 0; i < count; ++i)
  {
    const VyrQelF2DTriangle* other = triangles[i];
    if (!other)
      continue;
    for (int k = 0; k < 3; ++k)
    {
      // The side is wrapped in temporary front nodes and a temporary edge, which live only for
      // this test, so that the edge test can be reused.
      VyrQelF2DFrontNode a(other->P[k]);
      VyrQelF2DFrontNode b(other->P[(k + 1) % 3]);
      const VyrQelF2DFrontEdge side(&a, &b);
      if (EdgeCrossesTriangle(triangle, &side, 0))
        return 1;
    }
  }
  return 0;
}

void VyrQelF2DGeometry::ClosestNodeAboveTriangle(const VyrQelF2DTriangle& triangle, int count,
                                                 VyrQelF2DFrontNode** nodes, VyrQelF2DFrontNode*& closest,
                                                 double& distance)
{
  closest = nullptr;
  distance = kLargest;
  const TrianglePlane plane(triangle);
  for (int i = 0; i < count; ++i)
  {
    VyrQelF2DFrontNode* node = nodes[i];
    if (!node || !node->Point)
      continue;
    // The height rejects most nodes at once; the corners are looked at only for a lower one.
    const double height = plane.HeightOf(Position(node->Point), true, distance);
    if (height < distance && !OnCorner(triangle, node->Point))
    {
      distance = height;
      closest = node;
      // No height is below zero: on a flat sheet the first node in the plane ends the search.
      if (distance == 0.0)
        return;
    }
  }
}

double VyrQelF2DGeometry::TriangleShapeQuality(const VyrQelF2DTriangle& triangle)
{
  const VyrMathVector p[3] = {Position(triangle.P[0]), Position(triangle.P[1]), Position(triangle.P[2])};
  const double e1 = (p[1] - p[0]).Norm();
  const double e2 = (p[2] - p[1]).Norm();
  const double e3 = (p[0] - p[2]).Norm();
  const double perimeter = e1 + e2 + e3;
  const double longest = std::max({e1, e2, e3});
  if (perimeter <= 0.0 || longest <= 0.0)
    return 0.0;
  const VyrMathVector n(triangle.Normal[0], triangle.Normal[1], triangle.Normal[2]);
  // The normal's length is twice the area. An equilateral triangle of side 1 gives 0.866 / 3 *
  // 3.464 / 1 = 1, and flatter ones tend to 0, whatever their size.
  return n.Norm() / perimeter * kEquilateral / longest;
}

double VyrQelF2DGeometry::NormalizedDistance(const VyrQelF2DPoint* p1, const VyrQelF2DPoint* p2)
{
  if (!p1 || !p2 || p1->Size <= 0.0f || p2->Size <= 0.0f)
    return 0.0;
  const double squared = (Position(p1) - Position(p2)).SquareNorm();
  // Divides the distance by the geometric mean of the two sizes: 6 apart with sizes 2 and 8 gives
  // sqrt(36 / 16) = 1.5. The cast keeps the product in double precision.
  return std::sqrt(squared / (static_cast<double>(p1->Size) * p2->Size));
}
