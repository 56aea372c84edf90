// The angles, normals and curvatures that the meshability analysis measures in a region.
#include "VyrQelMsbServices.h"

#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathVector.h"
#include "VyrPCurve.h"
#include "VyrQelMath.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kVertexAngleRatio = 0.001;     // of the support's scale: the sampling length of an angle
constexpr double kSameMaterialSide = 1e-6;      // |m1.m2 - 1| below this: both uses open the same side
constexpr double kPlaneBand = 0.0001;           // |c| below this: the edge runs in the material's normal plane
constexpr double kUndecided = 1e-6;             // |c'| up to this: the corner cannot be decided
constexpr double kOppositeTangents = -0.99;     // t1.t2 below this: the edges continue each other
constexpr double kInsideParameter = 0.01;       // slightly inside an edge, from its nearer end
constexpr double kFullTurnBand = 0.001;         // a material angle this close to 2pi is suspect
constexpr double kSharpNeighbourAngle = 0.1;    // a neighbour below this replaces a suspect angle
// When both orders of the two edges fail but their provisional angles differ by less than this,
// the angle is accepted.
constexpr double kAgreeingCornerAngles = 0.0001;
constexpr double kTessStep = 0.001;             // the sampling step of a material direction on the tessellation

// False also covers a vertex that is on neither end, so callers must know that the vertex belongs
// to the edge. For a closed edge its one vertex counts as the first.
bool IsFirstVertex(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex;
}

// The unit tangent of the edge at the vertex, pointing into the edge.
HRESULT InwardTangent(const VyrQelTopVertex* vertex, const VyrQelTopEdge* edge, VyrMathVector& tangent)
{
  double t[3] = {0.0, 0.0, 0.0};
  VYR_TRY(edge->GetTangent(vertex, t, 1));
  tangent = VyrMathVector(t);
  // At the second end the tangent along the edge leaves it, so the sign is turned. Two inward
  // tangents can then be compared directly: a product near -1 means that the edges continue each
  // other, near 1 that they overlap.
  if (!IsFirstVertex(edge, vertex))
    tangent = -tangent;
  return S_OK;
}

double VertexTolerance(const VyrQelTopVertex* vertex)
{
  const VyrQelTopManager* manager = vertex->GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  // A scale factor of 50 gives a length of 0.05. Without a manager or a tessellation support the
  // bare ratio 0.001 is used.
  return support ? kVertexAngleRatio * support->GetScaleFactor() : kVertexAngleRatio;
}

HRESULT MaterialAngleOnce(VyrQelTopEdge* edge, VyrQelTopRegion* region, unsigned char volumeFallback, double& angle)
{
  double minimum = 0.0;
  double maximum = 0.0;
  // Only the angle is passed on; the minimum and maximum are required by the call and dropped. The
  // volume is asked after the region has failed, and only if the caller allows it and the region
  // has one.
  HRESULT hr = edge->GetMaterialAngle(1, minimum, maximum, angle, 1, region);
  if (FAILED(hr) && volumeFallback && region->GetVolume())
    hr = edge->GetMaterialAngle(1, minimum, maximum, angle, 1, region->GetVolume());
  return hr;
}

// Enters or replaces the cached angle of an edge.
HRESULT CacheAngle(VyrQelMapPtrToDouble& cache, VyrQelTopEdge* edge, double angle)
{
  // The map is asked first because a known edge needs ModifyValue and a new one Add. A negative
  // position from Add is reported as lack of memory.
  if (cache.Find(edge) >= 0)
    return cache.ModifyValue(edge, angle);
  return cache.Add(edge, angle) >= 0 ? S_OK : E_OUTOFMEMORY;
}

bool NearFullTurn(double angle)
{
  // The band lies on both sides of the full turn, about 6.2832: an angle of 6.2830 is inside it,
  // 6.2800 is not.
  return std::fabs(angle - kTwoPi) < kFullTurnBand;
}

}  // namespace

// Measures the angle through the material from the first edge to the second. The vertex gives the
// plain angle between the edges, and the second use's material direction, projected on the first
// tangent, tells whether the material fills that angle or the rest of the turn. At a square's
// corner the projection is 1 and the result pi/2; at a reentrant corner it is -1 and the result
// 3pi/2.
HRESULT VyrQelMsbServices::GetCornerAnglePrivate(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* first,
                                                 VyrQelTopEdgeUse* second, VyrQelTopRegion* region, double& angle)
{
  // The value -1 stands for no angle at all. GetCornerAngle relies on it to tell an early failure
  // from an undecided corner, which leaves an angle of 0 or more.
  angle = -1.0;
  if (!vertex || !first || !second || !first->GetEdge() || !second->GetEdge())
    return VYR_FAIL("a corner angle needs a vertex and two edge uses");
  VyrQelTopEdge* firstEdge = first->GetEdge();
  VyrQelTopEdge* secondEdge = second->GetEdge();
  // When the same edge is met on both sides of the vertex, the material surrounds its end, so the
  // corner is a full turn and no direction is needed.
  if (firstEdge == secondEdge)
  {
    angle = kTwoPi;
    return S_OK;
  }

  const double base = vertex->GetAngle(firstEdge, secondEdge, VertexTolerance(vertex), 1, 0, 0);
  VyrMathVector t1;
  VYR_TRY(InwardTangent(vertex, firstEdge, t1));
  double m1[3] = {0.0, 0.0, 0.0};
  double m2[3] = {0.0, 0.0, 0.0};
  VYR_TRY(GetMatDir(vertex, first, region, m1));
  VYR_TRY(GetMatDir(vertex, second, region, m2));
  const VyrMathVector material1(m1);
  const VyrMathVector material2(m2);

  VyrMathVector t2;
  const bool haveT2 = SUCCEEDED(InwardTangent(vertex, secondEdge, t2));
  // Equal material directions mean that the edges lie along one line. Opposite inward tangents
  // then make a straight boundary, pi; tangents the same way make the edges fold back on each
  // other, 2pi. Without the second tangent this case cannot be split, and the projection below
  // decides.
  if (std::fabs(material1 * material2 - 1.0) < kSameMaterialSide && haveT2)
  {
    angle = t1 * t2 < 0.0 ? kPi : kTwoPi;
    return S_OK;
  }

  // The sign carries the decision: positive when the material of the second edge lies towards the
  // first edge, negative when it lies away from it.
  double c = material2 * t1;
  if (-kPlaneBand < c && c < kPlaneBand)
  {
    // Edges more than about 172 degrees apart count as straight, which settles the case before the
    // material is sampled again.
    if (haveT2 && t1 * t2 < kOppositeTangents)
    {
      angle = kPi;
      return S_OK;
    }
    // At the vertex the projection is too small to trust its sign, so the material is sampled
    // again a little along the second edge: at 0.01 when the vertex is the first end, at 0.99 when
    // it is the last.
    const double inside = IsFirstVertex(secondEdge, vertex) ? kInsideParameter : 1.0 - kInsideParameter;
    double m[3] = {0.0, 0.0, 0.0};
    if (SUCCEEDED(second->GetMatDirOnGeom(inside, m, region)))
    {
      const double cInside = VyrMathVector(m) * t1;
      if (-kUndecided <= cInside && cInside <= kUndecided)
      {
        // The angle is filled in although the call fails, because GetCornerAngle compares it with
        // the one from the swapped order.
        angle = c < 0.0 ? 0.0 : base;
        return VYR_FAIL("the corner between two edges in the material's normal plane cannot be decided");
      }
      c = cInside;
    }
  }

  // With a plain angle of 1.57, a projection of -0.5 gives 4.71, one of -0.00005 gives 0 and one
  // of 0.00005 gives 1.57. The middle case treats a barely negative projection as two edges with
  // nothing between them.
  if (c < -kPlaneBand)
    angle = kTwoPi - base;
  else if (c < 0.0)
    angle = 0.0;
  else
    angle = base;
  return S_OK;
}

HRESULT VyrQelMsbServices::GetCornerAngle(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* second,
                                          VyrQelTopRegion* region, double& angle)
{
  // The measurement is not symmetric, since it projects the second material on the first tangent.
  // A corner that fails one way may therefore succeed with the uses exchanged.
  const HRESULT direct = GetCornerAnglePrivate(vertex, first, second, region, angle);
  if (SUCCEEDED(direct))
    return direct;
  double swapped = -1.0;
  const HRESULT reversed = GetCornerAnglePrivate(vertex, second, first, region, swapped);
  if (SUCCEEDED(reversed))
  {
    angle = swapped;
    return reversed;
  }
  // Both orders failed here. Two provisional angles that agree are taken as the result, with
  // success; the test against 0 keeps two early failures, both at -1, from passing as agreement.
  if (swapped >= 0.0 && std::fabs(swapped - angle) < kAgreeingCornerAngles)
    return S_OK;
  angle = swapped;
  return reversed;
}

HRESULT VyrQelMsbServices::GetDomainCornerAngle(VyrQelTopVertex* vertex, VyrQelTopDomain* domain,
                                                VyrQelTopRegion* region, double& angle)
{
  angle = 0.0;
  if (!vertex || !domain)
    return VYR_FAIL("a domain corner angle needs a vertex and a domain");
  // The first two uses that touch the vertex, in contour order, form the corner, and later ones
  // are not looked at. If fewer than two touch it, the angle stays 0 and the call still succeeds,
  // so a zero can also mean that no corner was found.
  VyrQelTopEdgeUse* found = nullptr;
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    if (start != vertex && end != vertex)
      continue;
    if (!found)
    {
      found = use;
      continue;
    }
    return GetCornerAngle(vertex, found, use, region, angle);
  }
  return S_OK;
}

HRESULT VyrQelMsbServices::GetFaceCornerAngle(VyrQelTopVertex* vertex, VyrQelTopFace* face, double& angle)
{
  angle = 0.0;
  if (!vertex || !face)
    return VYR_FAIL("a face corner angle needs a vertex and a face");
  for (const VyrQelTopologicalObject* object = face->GetFirstContour(); object; object = object->GetNext())
  {
    const auto* contour = static_cast<const VyrQelTopFaceContour*>(object);
    if (!contour->IsActive())
      continue;
    // The search starts afresh in each contour, so two uses from different contours are not paired
    // into a corner.
    VyrQelTopEdgeUse* found = nullptr;
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      if (start != vertex && end != vertex)
        continue;
      // A null region is passed on purpose of the signature: the face alone gives no region to
      // restrict the material directions to.
      if (found)
        return GetCornerAngle(vertex, found, use, nullptr, angle);
      found = use;
    }
    if (found)
    {
      // A vertex met once in its contour, as the vertex of a closed edge: a straight continuation.
      angle = kPi;
      return S_OK;
    }
  }
  // A vertex on no active contour of the face ends here, with angle 0 and success.
  return S_OK;
}

HRESULT VyrQelMsbServices::GetMaterialAngleAlongEdge(VyrQelTopEdge* edge, VyrQelTopRegion* region, double& angle,
                                                     VyrQelMapPtrToDouble& cache, unsigned char volumeFallback)
{
  if (!edge || !region)
    return E_INVALIDARG;
  // The cache is keyed by the edge alone. Angles stored for one region would be returned unchanged
  // for another, so a cache should serve a single region and a single fallback setting.
  if (cache.Lookup(edge, angle) >= 0)
    return S_OK;
  VYR_TRY(MaterialAngleOnce(edge, region, volumeFallback, angle));
  return CacheAngle(cache, edge, angle);
}

HRESULT VyrQelMsbServices::GetMaterialAngle(VyrQelTopEdge* edge, VyrQelTopRegion* region, double& angle,
                                            VyrQelMapPtrToDouble& cache, unsigned char volumeFallback)
{
  if (!edge || !region)
    return E_INVALIDARG;
  // A cached angle is returned as it stands, even one near a full turn; the search among the
  // neighbours runs only for an edge that is measured for the first time.
  if (cache.Lookup(edge, angle) >= 0)
    return S_OK;
  // This also stores the suspect angle, which is why a later correction has to replace a cache
  // entry and not add one.
  HRESULT last = GetMaterialAngleAlongEdge(edge, region, angle, cache, volumeFallback);
  if (FAILED(last) || !NearFullTurn(angle))
    return last;

  // A full turn is what a degenerate sliver between the edge's two domains reports: take the angle
  // of a sharp edge that the two domains share instead.
  VyrQelListOfTopologicalObject shared;
  VYR_TRY(GetSharedEdgesByDomains(edge, region, shared));
  // Neighbours passed before a sharp one turns up are remembered, since they may have reported the
  // same false full turn.
  std::vector<VyrQelTopEdge*> walked;
  for (VyrQelTopEdge* neighbour : VyrTyped<VyrQelTopEdge>(shared))
  {
    if (!neighbour || neighbour == edge)
      continue;
    double neighbourAngle = 0.0;
    if (cache.Lookup(neighbour, neighbourAngle) < 0)
    {
      last = MaterialAngleOnce(neighbour, region, volumeFallback, neighbourAngle);
      if (FAILED(last))
        continue;
      last = CacheAngle(cache, neighbour, neighbourAngle);
    }
    // With 6.2831 on the edge, 6.2830 on the first neighbour and 0.02 on the second, the search
    // stops at the second. The edge gets 0.02, and so does the first neighbour in the cache; a
    // neighbour at 1.5 would have kept its own value.
    if (neighbourAngle < kSharpNeighbourAngle)
    {
      angle = neighbourAngle;
      last = CacheAngle(cache, edge, angle);
      for (VyrQelTopEdge* before : walked)
      {
        double beforeAngle = 0.0;
        if (cache.Lookup(before, beforeAngle) >= 0 && NearFullTurn(beforeAngle))
          CacheAngle(cache, before, angle);
      }
      return last;
    }
    walked.push_back(neighbour);
  }
  return last;
}

// The parameter is a fraction of the edge, from 0 to 1. The geometry takes it directly, while the
// tessellation wants a length: 0.25 on an edge of length 40 becomes 10. The tessellation is the
// fallback for when the geometry gives no direction.
HRESULT VyrQelMsbServices::GetMatDir(VyrQelTopEdgeUse* use, VyrQelTopRegion* region, double parameter,
                                     double direction[3])
{
  if (!use)
    return E_INVALIDARG;
  if (SUCCEEDED(use->GetMatDirOnGeom(parameter, direction, region)))
    return S_OK;
  const VyrQelTopEdge* edge = use->GetEdge();
  if (!edge)
    return E_UNEXPECTED;
  return use->GetMatDirOnTess(parameter * edge->GetLength(1), kTessStep, direction, region);
}

HRESULT VyrQelMsbServices::GetMatDir(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use, VyrQelTopRegion* region,
                                     double direction[3])
{
  if (!vertex || !use)
    return E_INVALIDARG;
  const VyrQelTopEdge* edge = use->GetEdge();
  if (!edge)
    return E_UNEXPECTED;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // The ends are parameters 0 and 1 on the geometry, but 0 and the edge length on the
  // tessellation. For a closed edge the start is taken.
  if (SUCCEEDED(use->GetMatDirOnGeom(start == vertex ? 0.0 : 1.0, direction, region)))
    return S_OK;
  const double abscissa = start == vertex ? 0.0 : end == vertex ? edge->GetLength(1) : 1.0;
  return use->GetMatDirOnTess(abscissa, kTessStep, direction, region);
}

HRESULT VyrQelMsbServices::GetTangent(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double tangent[3])
{
  if (!vertex || !edge)
    return E_INVALIDARG;
  VyrMathVector t;
  // The result points into the edge from the vertex, whichever way the edge itself runs.
  VYR_TRY(InwardTangent(vertex, edge, t));
  t.GetCoord(tangent);
  return S_OK;
}

HRESULT VyrQelMsbServices::ComputeCosAngles(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, VyrQelTopEdge* first,
                                            VyrQelTopEdge* second, double& firstCosine, double& secondCosine)
{
  firstCosine = 0.0;
  secondCosine = 0.0;
  if (!vertex || !edge || !first || !second)
    return E_INVALIDARG;
  double t1[3] = {0.0, 0.0, 0.0};
  double t2[3] = {0.0, 0.0, 0.0};
  double t3[3] = {0.0, 0.0, 0.0};
  edge->GetTangent(vertex, t1, 1);
  first->GetTangent(vertex, t2, 1);
  second->GetTangent(vertex, t3, 1);
  // The absolute value makes the result independent of the directions of the edges: tangents at 60
  // and at 120 degrees both give 0.5. The cap at 1 removes rounding excess, so an arc cosine of
  // the result stays defined.
  firstCosine = std::min(1.0, std::fabs(VyrMathVector(t1) * VyrMathVector(t2)));
  secondCosine = std::min(1.0, std::fabs(VyrMathVector(t1) * VyrMathVector(t3)));
  return S_OK;
}

HRESULT VyrQelMsbServices::GetFaceNormal(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use, VyrQelTopVolume* volume,
                                         double normal[3])
{
  if (!normal)
    return E_INVALIDARG;
  // The normal is cleared before the other arguments are checked, so those early failures leave a
  // zero vector and not old values.
  normal[0] = normal[1] = normal[2] = 0.0;
  if (!vertex || !use || !volume)
    return E_INVALIDARG;
  const VyrQelTopEdge* edge = use->GetEdge();
  if (!edge)
    return VYR_FAIL("a face normal at a vertex needs the use's edge");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // Without this test a foreign vertex would be taken for the far end, because the parameter below
  // is 1 for anything but the start.
  if (start != vertex && end != vertex)
    return VYR_FAIL("the vertex is no end of the use's edge");
  if (SUCCEEDED(use->GetNormalOnGeom(start == vertex ? 0.0 : 1.0, normal, volume)))
    return S_OK;
  return use->GetNormalOnTess(start == vertex ? 0.0 : edge->GetLength(1), normal, volume);
}

// Adds the turning inside the edges to the bends between them. Two straight edges that meet at a
// right angle give |pi/2 - pi| = pi/2, and two that run straight on give 0. A null wire leaves the
// angle untouched.
HRESULT VyrQelMsbServices::GetTurningAngle(const VyrQelTopWire* wire, double& angle)
{
  if (!wire)
    return E_UNEXPECTED;
  angle = 0.0;
  const int count = wire->GetNbEdge();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
    if (!edge)
      continue;
    VyrQelListOfTopologicalObject parents;
    edge->GetParentEdges(parents);
    parents.RemoveDuplicate();
    // An edge with a single distinct parent is measured itself; with several, the turning of the
    // parents is summed in its place. Duplicates have to go first, or one parent listed twice
    // would be counted twice.
    if (parents.Size() == 1)
      angle += edge->GetTurningAngleUseGeom(1e-12);
    else
      for (VyrQelTopEdge* parent : VyrTyped<VyrQelTopEdge>(parents))
        if (parent)
          angle += parent->GetTurningAngleUseGeom(1e-12);

    if (i + 1 >= count)
      continue;  // no term joins the last edge to the first
    VyrQelTopEdge* next = wire->GetEdge(i + 1, nullptr);
    if (!next)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    VyrQelTopVertex* nextStart = nullptr;
    VyrQelTopVertex* nextEnd = nullptr;
    edge->GetCurrentVertices(start, end);
    next->GetCurrentVertices(nextStart, nextEnd);
    if (!start || !end || !nextStart || !nextEnd)
      continue;
    // Edges of a wire may run either way, so both ends of one are compared with both ends of the
    // next. Edges without a common vertex add no bend.
    VyrQelTopVertex* shared = (start == nextStart || start == nextEnd) ? start
                              : (end == nextStart || end == nextEnd) ? end
                                                                     : nullptr;
    if (shared)
      angle += std::fabs(shared->GetAngle(edge, next, -0.001, 1, 0, 0) - kPi);
  }
  return S_OK;
}

// Tells whether two axes of revolution describe the same line. The directions must agree up to
// sign, and the points must coincide or be offset along the axis. The first axis has to be a unit
// vector, because the normalised offset is compared with it component by component.
bool VyrQelMsbServices::SimilarRevolutionData(const double firstAxis[3], const double firstPoint[3],
                                              const double secondAxis[3], const double secondPoint[3],
                                              double directionTolerance, double positionTolerance)
{
  const auto matches = [](const VyrMathVector& a, const VyrMathVector& b, double tolerance) {
    return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
           std::fabs(a[2] - b[2]) <= tolerance;
  };
  const VyrMathVector axis1(firstAxis);
  const VyrMathVector axis2(secondAxis);
  if (!matches(axis2, axis1, directionTolerance) && !matches(axis2, -axis1, directionTolerance))
    return false;
  const VyrMathVector point1(firstPoint);
  const VyrMathVector point2(secondPoint);
  if (matches(point2, point1, positionTolerance))
    return true;
  // With axis (0,0,1) and points (0,0,0) and (0,0,5) the offset becomes (0,0,1) and matches. With
  // (1,0,5) it becomes about (0.196, 0, 0.981) and fails under a small tolerance.
  const VyrMathVector d = point2 - point1;
  const double length = std::sqrt(d * d);
  // Guards the division below against a length of almost zero.
  if (length < 1e-12)
    return false;
  const VyrMathVector along = d / length;
  return matches(along, axis1, directionTolerance) || matches(along, -axis1, directionTolerance);
}

HRESULT VyrQelMsbServices::GetSurfCurvatureNormalToEdge(VyrQelTopEdgeUse* use, VyrQelTopRegion* region,
                                                        double parameter, double& curvature)
{
  if (!use || !region)
    return E_INVALIDARG;
  VyrQelTopFace* face = use->GetFace();
  VyrQelTopEdge* edge = use->GetEdge();
  if (!face || !edge)
    return E_UNEXPECTED;
  double m[3] = {0.0, 0.0, 0.0};
  VYR_TRY(GetMatDir(use, region, parameter, m));
  double k1 = 0.0;
  double k2 = 0.0;
  VyrMathVector d1;
  VyrMathVector d2;
  VYR_TRY(GetSurfPrincipalCurvatures(face, edge, parameter, k1, k2, d1, d2));
  // The products with the directions enter linearly, as the analysis has always weighed them.
  const VyrMathVector material(m);
  // With curvatures 2 and 1 and products 0.6 and 0.8 the result is 1.2 + 0.8 = 2. Reversing a
  // principal direction reverses the sign of its term.
  curvature = k1 * (material * d1) + k2 * (material * d2);
  return S_OK;
}

HRESULT VyrQelMsbServices::GetSurfPrincipalCurvatures(VyrQelTopFace* face, VyrQelTopEdge* edge, double parameter,
                                                      double& first, double& second, VyrMathVector& firstDirection,
                                                      VyrMathVector& secondDirection)
{
  if (!face || !edge)
    return E_INVALIDARG;
  const VyrFace* cadFace = face->GetVyrFace();
  VyrSurface* surface = cadFace ? cadFace->GetSurface() : nullptr;
  if (!surface)
    return VYR_FAIL("the face has no geometric surface");
  const VyrCell* cell = edge->GetVyrCell(parameter * edge->GetLength(0));
  // The cast below is valid only for a cell of dimension 1, so this check must stay ahead of it.
  if (!cell || cell->GetDimension() != 1)
    return VYR_FAIL("the edge has no geometric edge at the parameter");
  const auto* cadEdge = static_cast<const VyrEdge*>(cell);
  try
  {
    // The curve of the edge in the parameter plane of the face leads from a position on the edge
    // to surface parameters, with no need to project a point onto the surface.
    const VyrPCurve* pcurve = cadEdge->GetPCurve(cadFace);
    if (!pcurve)
      return VYR_FAIL("the geometric edge has no curve on the face");
    VyrCrvLimits limits;
    cadEdge->GetLimits(limits);
    VyrCrvParam onCurve;
    // The fraction from 0 to 1 is placed between the limits of the geometric edge, so these have
    // to be read first.
    onCurve.SetParam(parameter, limits.GetLow(), limits.GetHigh());
    VyrSurParam onSurface;
    pcurve->Eval(onCurve, onSurface);
    return VyrQelMath::ComputePrincipalCurvatures(surface, onSurface, first, second, firstDirection, secondDirection);
  }
  catch (const std::exception&)
  {
    // Exceptions derived from std::exception become a failed result here, so callers that check
    // only the HRESULT see them as an ordinary failure.
    return VYR_FAIL("the modeller failed on the curve of the edge on the face");
  }
}
