// The measures by which the sweep and structured techniques judge and filter guides: manifold
// guides, consistent regions, circles fitted at a vertex, break vertices, the material angle, the
// radius deviation, the distances between guide ends and smoothness.
#include "VyrQelMsbMeshableVol.h"

#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelMsbVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSmoothBand = kPi / 36.0;        // 5 degrees around flat
constexpr double kCurvatureFloor = 1e-12;         // |k| below this: a flat surface
constexpr double kFlatRadius = 1e12;
constexpr double kSmoothRadiusSizes = 4.0;        // radii above this many mesh sizes are not compared
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kAggressiveSmallRadius = 1e-6;
constexpr double kNearEndFraction = 0.1;          // of the edge length: the vertex is the edge's first end
constexpr double kDegenerate = 1e-12;
constexpr double kStraightRadius = 1e6;           // the radius answered for a straight edge
constexpr double kBreakRadius = 1000.0;
constexpr double kBreakOtherRadius = 670.0;
// For unit tangents this cosine corresponds to about 174.9 degrees, so a straight continuation may
// bend by roughly 5 degrees.
constexpr double kOppositeTangents = -0.996;
constexpr double kRadiusDifference = 0.1;

using VyrQelMsbWalks::EdgesAt;
using VyrQelMsbWalks::HasWork;

// Scales the difference by the larger radius, which keeps the magnitude at 1 or below: 2 and 3
// give 1/3. Nearly equal radii answer a signed epsilon instead of 0, which preserves the sign and
// also avoids dividing by zero when both are 0.
double Deviation(double low, double high, double sign)
{
  if (high - low < kEpsilon)
    return sign * kEpsilon;
  return sign * (high - low) / high;
}

}  // namespace

// A guide passes when each of its edges has exactly two uses and the regions around both of its
// ends agree. A missing wire or end vertex raises no objection.
bool VyrQelMsbMeshableVol::IsManifoldGuide(const VyrQelTopWire* wire) const
{
  if (!wire)
    return true;
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    if (edge && edge->GetNumberOfEdgeUse() != 2)
      return false;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetVertices(start, end);
  return HasConsistentRegionsAt(start) && HasConsistentRegionsAt(end);
}

// Compares the regions around the edges at the vertex that do not have exactly two uses. The first
// such edge supplies the reference set, and later ones must match it: a reference of A and B
// against an edge with B and C returns false.
bool VyrQelMsbMeshableVol::HasConsistentRegionsAt(VyrQelTopVertex* vertex) const
{
  if (!vertex)
    return true;
  bool haveReference = false;
  VyrQelListOfTopologicalObject reference;
  for (VyrQelTopEdge* edge : EdgesAt(vertex))
  {
    // Both low status bits must be set for an edge to take part, and edges with two uses are left
    // out.
    if ((edge->GetStatus() & 0x3) != 0x3 || edge->GetNumberOfEdgeUse() == 2)
      continue;
    VyrQelListOfTopologicalObject regions;
    VyrQelMsbServices::GetRegions(edge, regions);
    if (!haveReference)
    {
      reference = regions;
      haveReference = true;
      continue;
    }
    if (regions.Size() < 2)
      continue;
    // With equal sizes, finding each region in the reference is enough to show that the two lists
    // agree.
    if (regions.Size() != reference.Size())
      return false;
    for (VyrQelTopologicalObject* region : regions)
      if (!reference.Contains(region))
        return false;
  }
  return true;
}

// Fits a circle through the vertex and two sample points on the edge, and returns the tangent
// turned to point into the edge. A straight edge is a success rather than a failure: it answers
// the large kStraightRadius, which callers have to recognise by its size.
HRESULT VyrQelMsbMeshableVol::FitEdgeCircleAtVertex(VyrQelTopEdge* edge, VyrQelTopVertex* vertex,
                                                    VyrMathPoint& centre, double& radius,
                                                    VyrMathVector& tangent) const
{
  if (!edge || !vertex)
    return E_INVALIDARG;
  double xyz[3];
  vertex->GetCoor(xyz);
  const VyrMathPoint p(xyz);
  const auto pointAt = [edge](double ratio, VyrMathPoint& point) -> HRESULT {
    double c[3];
    VYR_TRY(edge->LocatePointUseGeometry(ratio, c));
    point = VyrMathPoint(c);
    return S_OK;
  };
  VyrMathPoint p0;
  VYR_TRY(pointAt(0.0, p0));
  const double length = edge->GetLength(0);
  // Decides which end of the edge the vertex is. On an edge of length 10, a vertex less than 1
  // away from the point at ratio 0 counts as the first end, and the samples are then taken at 0.1
  // and 0.2 instead of 0.9 and 0.8.
  const bool nearEnd = length * kNearEndFraction > p0.DistanceTo(p);
  VyrMathPoint first;
  VyrMathPoint second;
  VYR_TRY(pointAt(nearEnd ? 0.1 : 0.9, first));
  VYR_TRY(pointAt(nearEnd ? 0.2 : 0.8, second));

  double t[3];
  VYR_TRY(edge->GetTangent(vertex, t, 0));
  tangent = VyrMathVector(t);
  const VyrMathVector towardFirst = first - p;
  // The direction to the first sample decides the sign of the tangent, so a sample that coincides
  // with the vertex leaves nothing to orient by.
  if (towardFirst.Norm() < kDegenerate)
    return VYR_FAIL("the edge's first sample point lies on the vertex");
  // IsGuideBreakVertex relies on this orientation: two edges that continue each other straight
  // then have opposite tangents.
  if (tangent * towardFirst < 0.0)
    tangent = -tangent;

  if (SUCCEEDED(GetCircleThroughPoints(p, first, second, centre, radius)))
    return S_OK;
  // Despite its name, this is true when the vertex sits at the ratio 0 end, because that point is
  // then far closer to the vertex than the first sample. The second attempt samples further along
  // the edge, at 0.3 and 0.6 or at 0.7 and 0.4, where a slight bend shows more clearly.
  const bool farFromStart = kNearEndFraction * first.DistanceTo(p) > p0.DistanceTo(p);
  VYR_TRY(pointAt(farFromStart ? 0.3 : 0.7, first));
  VYR_TRY(pointAt(farFromStart ? 0.6 : 0.4, second));
  if (SUCCEEDED(GetCircleThroughPoints(p, first, second, centre, radius)))
    return S_OK;
  radius = kStraightRadius;
  // This centre is a placeholder with no relation to the edge and must not be used as a direction.
  // IsGuideBreakVertex decides on the radius before it would read the centre.
  centre = VyrMathPoint(kStraightRadius, kStraightRadius, kStraightRadius);
  return S_OK;
}

// For the points (0,0), (2,0) and (0,2), aa and bb are 4 and ab is 0, so the determinant is 16 and
// both numerators are 8. The weights become 0.5 each, giving the centre (1,1) and a radius of
// about 1.414. On failure the centre and radius are left as they were.
HRESULT VyrQelMsbMeshableVol::GetCircleThroughPoints(const VyrMathPoint& first, const VyrMathPoint& second,
                                                     const VyrMathPoint& third, VyrMathPoint& centre,
                                                     double& radius) const
{
  // In the plane of the points: centre = p1 + s a + t b with a = p2 - p1, b = p3 - p1, from the two
  // bisector conditions (c - p1).a = |a|^2 / 2 and (c - p1).b = |b|^2 / 2.
  const VyrMathVector a = second - first;
  const VyrMathVector b = third - first;
  const double aa = a * a;
  const double bb = b * b;
  const double ab = a * b;
  // Equals the squared area of the parallelogram spanned by a and b, so it vanishes for aligned
  // points. It grows with the fourth power of length, which means that the fixed limit also
  // rejects points lying extremely close together.
  const double determinant = aa * bb - ab * ab;
  if (std::fabs(determinant) < kDegenerate)
    return VYR_FAIL("the three points of the circle are aligned");
  const double sNumerator = 0.5 * bb * (aa - ab);
  const double tNumerator = 0.5 * aa * (bb - ab);
  // One numerator alone vanishes for a right angle at the second or third point, whose circle is
  // sound (its centre halfway along the opposite side); only both together mark a degenerate case.
  if (std::fabs(sNumerator) < kDegenerate && std::fabs(tNumerator) < kDegenerate)
    return VYR_FAIL("the circle through the points is degenerate");
  centre = first + a * (sNumerator / determinant) + b * (tNumerator / determinant);
  radius = centre.DistanceTo(second);
  return S_OK;
}

// Tells whether the guide changes character at the vertex, by comparing the circles of the first
// two edges found there that belong to the given list. Any further edges are ignored. With fewer
// than two edges, or when a fit fails, the vertex is not called a break.
bool VyrQelMsbMeshableVol::IsGuideBreakVertex(VyrQelTopVertex* vertex,
                                              const VyrQelListOfTopologicalObject& edges) const
{
  VyrQelTopEdge* e1 = nullptr;
  VyrQelTopEdge* e2 = nullptr;
  for (VyrQelTopEdge* edge : EdgesAt(vertex))
  {
    if (!edges.Contains(edge))
      continue;
    if (!e1)
      e1 = edge;
    else
    {
      e2 = edge;
      break;
    }
  }
  if (!e2)
    return false;
  VyrMathPoint c1;
  VyrMathPoint c2;
  double r1 = 0.0;
  double r2 = 0.0;
  VyrMathVector t1;
  VyrMathVector t2;
  if (FAILED(FitEdgeCircleAtVertex(e1, vertex, c1, r1, t1)) || FAILED(FitEdgeCircleAtVertex(e2, vertex, c2, r2, t2)))
    return false;
  // Both tangents point into their edges: a straight continuation has them opposite.
  if (r1 > kBreakRadius)
    return !(r2 > kBreakOtherRadius && t1 * t2 < kOppositeTangents);
  // Mirrors the test above for the second edge, so the answer does not depend on the order of the
  // edges. Radii of 1200 and 700 count as a straight continuation if the tangents are opposite,
  // while 1200 and 600 are a break whatever the tangents.
  if (r2 > kBreakRadius)
    return !(r1 > kBreakOtherRadius && t1 * t2 < kOppositeTangents);
  // The tolerance is a tenth of the larger radius: 10 and 8.5 differ by more than 1 and make a
  // break, while 10 and 9.5 go on to the test of the centres.
  if (std::fabs(r1 - r2) > kRadiusDifference * std::max(r1, r2))
    return true;
  double xyz[3];
  vertex->GetCoor(xyz);
  const VyrMathPoint v(xyz);
  const VyrMathVector d1 = c1 - v;
  const VyrMathVector d2 = c2 - v;
  // A centre on the vertex has no direction to normalise, so the vertex is treated as a break.
  if (d1.Norm() < kDegenerate || d2.Norm() < kDegenerate)
    return true;
  // Similar radii are not enough, since in an S shape the curve swaps sides at the vertex. The
  // centres then lie in opposing directions and the product is negative.
  return d1.Normalized() * d2.Normalized() < 0.0;
}

// Collects the largest material angle over the wire and, independently, whether any edge carries
// the GuideSearch mark. Both outputs are reset first, so a missing analysis or wire gives 0 and
// unmarked.
void VyrQelMsbMeshableVol::GetWireMaxMaterialAngle(VyrQelMsbVolAnalysis* analysis, const VyrQelTopWire* wire,
                                                   double& angle, unsigned char& marked)
{
  angle = 0.0;
  marked = 0;
  if (!analysis || !wire)
    return;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    if (!edge)
      continue;
    double value = 0.0;
    // An edge whose angle cannot be computed does not affect the maximum, but its mark is still
    // examined below.
    if (SUCCEEDED(analysis->GetMaterialAngle(edge, value)))
      angle = std::max(angle, value);
    if (HasWork(edge, VyrQelMsbWorkMark::GuideSearch))
      marked = 1;
  }
}

// Answers the signed deviation of largest magnitude among the wire's edges, comparing the radii
// found on the two uses of each edge in the region. Results are kept in the caller's cache under
// the wire, so a cached value is returned even if the geometry has changed since.
void VyrQelMsbMeshableVol::GetGuideRadiusDeviation(const VyrQelTopWire* wire, VyrQelMapPtrToDouble& cache,
                                                   double& value) const
{
  value = 0.0;
  if (!wire)
    return;
  if (cache.Lookup(const_cast<VyrQelTopWire*>(wire), value) >= 0)
    return;
  // With the aggressive guide removal each edge's deviation is taken relative to its smaller radius,
  // and no rule yet says how those combine over a wire: the wire keeps 0.
  static const VyrSwitch aggressive("PHMRemoveGuidesAggressive");
  double previous = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    VyrQelTopEdgeUse* u1 = nullptr;
    VyrQelTopEdgeUse* u2 = nullptr;
    if (!edge)
      continue;
    VyrQelMsbServices::GetEdgeUse(edge, _Region, u1, u2);
    // An edge without two uses in the region has no pair of radii to compare and contributes
    // nothing.
    if (!u1 || !u2)
      continue;
    double minimum = 0.0;
    double maximum = 0.0;
    double r1 = 0.0;
    double r2 = 0.0;
    unsigned char consistent = 0;
    u1->GetPerRadii(minimum, maximum, r1, consistent, 0, kFlatRadius);
    u2->GetPerRadii(minimum, maximum, r2, consistent, 0, kFlatRadius);
    // Radii of opposite sign make the deviation negative. For 5 and -10 the sign is -1, low is 5
    // and high is 10, which gives -0.5.
    const double sign = r1 * r2 < 0.0 ? -1.0 : 1.0;
    const double low = std::min(std::fabs(r1), std::fabs(r2));
    const double high = std::max(std::fabs(r1), std::fabs(r2));
    if (aggressive.IsOn())
    {
      if (high - low < kEpsilon)
        previous = sign * kEpsilon;
      else
        previous = low < kAggressiveSmallRadius ? 1.0 : sign * (high - low) / low;
      continue;
    }
    double deviation = previous;
    if (high - low < kEpsilon || high > kEpsilon)
      deviation = Deviation(low, high, sign);
    previous = deviation;
    // Compares magnitudes but stores the signed value: 0.3 followed by -0.4 leaves -0.4. On a tie
    // the earlier edge wins.
    if (std::fabs(deviation) > std::fabs(value))
      value = deviation;
  }
  // Zero results are stored too, so a wire without usable edges is not examined again with the
  // same cache.
  cache.Add(const_cast<VyrQelTopWire*>(wire), value);
}

namespace {

// The squared distance between the given ends of two guides, and between their other ends when
// both have one; with a missing guide or end, 0 for both.
struct GuideEndSquares
{
  double given = 0.0;
  std::optional<double> other;
};

GuideEndSquares SquaredEndDistances(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                    const VyrQelTopVertex* firstVertex, const VyrQelTopVertex* secondVertex)
{
  if (!first || !second || !firstVertex || !secondVertex)
    return {};
  const auto coordinates = [](const VyrQelTopVertex* vertex) {
    double xyz[3];
    vertex->GetCoor(xyz);
    return VyrMathPoint(xyz);
  };
  // Returns the end that is not the given vertex. A closed guide that starts and ends at that
  // vertex has no other end, and the caller then compares the given ends only.
  const auto otherEnd = [](const VyrQelTopWire* wire, const VyrQelTopVertex* vertex) -> VyrQelTopVertex* {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetVertices(start, end);
    if (start && start != vertex)
      return start;
    return end && end != vertex ? end : nullptr;
  };
  GuideEndSquares squares;
  squares.given = coordinates(firstVertex).SquareDistanceTo(coordinates(secondVertex));
  const VyrQelTopVertex* a = otherEnd(first, firstVertex);
  const VyrQelTopVertex* b = otherEnd(second, secondVertex);
  if (a && b)
    squares.other = coordinates(a).SquareDistanceTo(coordinates(b));
  return squares;
}

}  // namespace

// The result is a squared distance, so it must be compared with squared lengths. Ends 3 and 4
// apart give 16 here and 9 from GetGuideEndDistanceMin. Missing input gives 0, the same answer as
// for coinciding ends.
double VyrQelMsbMeshableVol::GetGuideEndDistanceMax(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                                    const VyrQelTopVertex* firstVertex,
                                                    const VyrQelTopVertex* secondVertex) const
{
  const GuideEndSquares squares = SquaredEndDistances(first, second, firstVertex, secondVertex);
  return squares.other ? std::max(squares.given, *squares.other) : squares.given;
}

double VyrQelMsbMeshableVol::GetGuideEndDistanceMin(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                                    const VyrQelTopVertex* firstVertex,
                                                    const VyrQelTopVertex* secondVertex) const
{
  const GuideEndSquares squares = SquaredEndDistances(first, second, firstVertex, secondVertex);
  return squares.other ? std::min(squares.given, *squares.other) : squares.given;
}

// Looks for the first sign of a crease or a jump in curvature along the guide. The first pass
// tests the number of uses and the material angle of each edge; only if all edges pass does the
// second compare the surfaces on either side. Without an analysis or wire the answer is false.
bool VyrQelMsbMeshableVol::IsNonSmoothGuide(VyrQelMsbVolAnalysis* analysis, const VyrQelTopWire* wire)
{
  if (!analysis || !wire)
    return false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    if (!edge)
      continue;
    if (edge->GetNumberOfEdgeUse() != 2)
      return true;
    double angle = 0.0;
    // Accepts angles from 175 to 185 degrees. An angle that cannot be computed counts as not
    // smooth.
    if (FAILED(analysis->GetMaterialAngle(edge, angle)) || angle < kPi - kSmoothBand || angle > kPi + kSmoothBand)
      return true;
  }
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    if (!edge)
      continue;
    VyrQelListOfTopologicalObject components;
    VyrQelMsbServices::GetComponents(edge, components);
    for (int k = 0; k < components.Size(); ++k)
    {
      VyrQelTopEdgeUse* first = nullptr;
      VyrQelTopEdgeUse* second = nullptr;
      VyrQelMsbServices::GetEdgeUse(edge, _Region, first, second);
      const VyrQelTopDomain* d1 = first ? first->GetDomain() : nullptr;
      const VyrQelTopDomain* d2 = second ? second->GetDomain() : nullptr;
      if (!d1 && !d2)
        break;
      std::vector<VyrQelTopEdgeUse*> uses;
      // Walks the uses around the edge and keeps those on the two domains found for the region.
      // More than two means that a domain meets the edge more than once, which is reported as not
      // smooth; fewer than two leaves nothing to compare.
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        const VyrQelTopDomain* domain = use->GetDomain();
        if (domain && (domain == d1 || domain == d2) && std::find(uses.begin(), uses.end(), use) == uses.end())
          uses.push_back(use);
      }
      if (uses.size() > 2)
        return true;
      if (uses.size() != 2)
        continue;
      VyrQelTopFace* f1 = uses[0]->GetFace();
      VyrQelTopFace* f2 = uses[1]->GetFace();
      if (!f1 || !f2 || uses[0]->GetEdge() != uses[1]->GetEdge())
        return true;
      VyrFace* g1 = f1->GetVyrFace();
      VyrFace* g2 = f2->GetVyrFace();
      if (!g1 || !g2)
        return true;
      // Two uses on the same geometric face, or below on the same surface, need no comparison of
      // curvature.
      if (g1 == g2)
        continue;
      VyrSurface* s1 = g1->GetSurface();
      VyrSurface* s2 = g2->GetSurface();
      if (!s1 || !s2)
        return true;
      if (s1 == s2)
        continue;
      double k1 = 0.0;
      double k2 = 0.0;
      // Unlike a failed angle, a curvature that cannot be computed is passed over and does not
      // make the guide non-smooth.
      if (FAILED(VyrQelMsbServices::GetSurfCurvatureNormalToEdge(uses[0], _Region, 0.5, k1)) ||
          FAILED(VyrQelMsbServices::GetSurfCurvatureNormalToEdge(uses[1], _Region, 0.5, k2)))
        continue;
      // The floor prevents a division by zero on flat surfaces and gives them a very large radius
      // instead.
      const double r1 = std::fabs(k1) <= kCurvatureFloor ? kFlatRadius : 1.0 / std::fabs(k1);
      const double r2 = std::fabs(k2) <= kCurvatureFloor ? kFlatRadius : 1.0 / std::fabs(k2);
      const double large = kSmoothRadiusSizes * _MeshSize;
      // With a mesh size of 5 the limit is 20, so radii of 30 and 500 pass because both exceed it.
      // Radii of 10 and 25 differ by 15, more than the smaller one, and make the guide non-smooth,
      // while 10 and 18 pass. A plane beside a radius of 10 also fails.
      if (!(r1 > large && r2 > large) && std::fabs(r1 - r2) > std::min(r1, r2))
        return true;
    }
  }
  return false;
}
