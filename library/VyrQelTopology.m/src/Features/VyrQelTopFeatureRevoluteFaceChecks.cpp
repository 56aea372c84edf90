// Each face of a revolute group checked against the axis and diameters that the group's first face
// set: cylinders, cones, spheres, fillets, annuli and half spheres, the direction of the axis and the
// validity of the whole revolute.
#include "VyrFace.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathTransformation.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopCanonicForm.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopNodeNormals.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"
#include "VyrTolerance.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
constexpr std::uint32_t kRevoluteContext = 0x10;  // the work feature of a revolute group
// Against 1 - |cosine| this admits about 2.6 degrees.
constexpr double kParallel = 0.001;
// With a first diameter of 20, others from 18 to 22 are accepted.
constexpr double kDiameterRatio = 0.1;     // of the first diameter
constexpr double kAxisDistanceRatio = 0.1;  // of the scale
// Wider than kParallel: about 5.7 degrees instead of 2.6.
constexpr double kFilletParallel = 0.005;
constexpr double kApexSquareRatio = 0.001;  // compared with the squared distance of two apexes
constexpr double kSphereSquareRatio = 0.001;
// Applied to a squared distance, so a normal may miss the centre by about 0.14 of the scale.
constexpr double kSphereLineSquareRatio = 0.02;
constexpr double kConeEndRatio = 1e-5;  // of the scale: a cone that reaches its apex
constexpr double kOrientationClearance = 0.1;
// Applies on either side of the half sphere's area, so 75% to 125% of it passes.
constexpr double kHalfSphereAreaRatio = 0.25;
constexpr double kRadiiLimit = 1e10;

using RevoluteType = VyrQelTopFeatureRevolute::RevoluteType;

double Scale(VyrQelTessSupport* support) { return VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()); }

void Store(const VyrMathVector& from, double to[3])
{
  for (int i = 0; i < 3; ++i)
    to[i] = from[i];
}

void Store(const VyrMathPoint& from, double to[3])
{
  for (int i = 0; i < 3; ++i)
    to[i] = from[i];
}

VyrMathPoint Foot(const VyrMathLine& line, const VyrMathPoint& point)
{
  VyrMathPoint foot;
  line.Project(point, &foot);
  return foot;
}

double LineToLine(const VyrMathLine& a, const VyrMathLine& b)
{
  double distance = 0.0, t1 = 0.0, t2 = 0.0;
  a.DistanceTo(b, distance, t1, t2);
  return std::fabs(distance);
}

// The usable tessellation of a face, or why it has none.
struct FaceTessellation
{
  VyrQelTessFace* tessFace = nullptr;
  const VyrQelTessNode* nodes = nullptr;
  int count = 0;
  bool usable = false;
};

// The face is dereferenced without a test, so callers check it for null first.
FaceTessellation TessellationOf(const VyrQelTopFace* face)
{
  FaceTessellation result;
  result.tessFace = face->GetTessFace();
  if (!result.tessFace)
    return result;
  result.nodes = result.tessFace->GetNodes();
  result.count = result.tessFace->GetNumberOfNodes();
  // A face of almost no area counts as unusable; CheckRevoluteValidity skips such a face instead
  // of rejecting the group.
  result.usable = result.nodes && result.count > 0 && result.tessFace->GetArea() >= DBL_EPSILON;
  return result;
}
}  // namespace

// The first face writes the axis and both diameters; later faces are compared with them and change
// nothing. S_OK means that the face fits, S_FALSE that it does not. A canonical cylinder is judged
// by its own axis and radius, another surface by the axis from ComputeCylinderAxis and then by its
// node normals. A first face may write its values and still be rejected, so they count only with
// S_OK.
HRESULT VyrQelTopFeatureRevolute::CheckCylinder(unsigned char firstFaceDone,
                                                const VyrMathTransformation* transformation,
                                                const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                                                VyrQelTessSupport* support, VyrQelTessFace* tessFace,
                                                const VyrQelTessNode* nodes, int count, double axisDirection[3],
                                                double axisPoint[3], double& dimension1, double& dimension2)
{
  if (!transformation || !surface || !configuration || !support || !tessFace || !nodes)
    return E_INVALIDARG;
  const VyrQelTopCanonicForm form(surface, configuration);
  // Another canonical kind settles the matter; a surface with no canonical form goes on to the
  // tessellation.
  if (form.IsSphere() || form.IsCone() || form.IsPlane() || form.IsTorus())
    return S_FALSE;
  const VyrMathPoint node0(nodes[0].Position());
  const double s = Scale(support);
  VyrMathPoint origin;
  VyrMathVector a;
  double r = 0.0;
  if (form.IsCylinder() && form.GetAxis(*transformation, origin, a, r))
  {
    if (!firstFaceDone)
    {
      dimension1 = dimension2 = 2.0 * r;
      if (a.SquareNorm() < DBL_EPSILON || 2.0 * r < DBL_EPSILON)
        return S_FALSE;
      const VyrMathVector unit = a.Normalized();
      Store(unit, axisDirection);
      // The axis point is put level with node 0, not at the modeller's origin; OrientationOf
      // relies on this to get a radial vector.
      Store(Foot(VyrMathLine(origin, unit), node0), axisPoint);
      return S_OK;
    }
    // The absolute cosine lets an axis that runs the opposite way pass. With dimension1 at 20, a
    // radius of 9.2 passes (difference 1.6) and 8.5 fails (difference 3).
    if (r < DBL_EPSILON || std::fabs(dimension1 - 2.0 * r) > kDiameterRatio * dimension1 ||
        std::fabs(std::fabs(a.Normalized() * VyrMathVector(axisDirection)) - 1.0) > kParallel)
      return S_FALSE;
    return S_OK;
  }

  double c[3], q[3];
  const HRESULT axis =
      ComputeCylinderAxis(transformation, surface, configuration, support, tessFace, nodes, count, 0, c, q);
  if (axis != S_OK)
    return axis;
  const VyrMathVector cv(c);
  const VyrMathLine line{VyrMathPoint(q), cv};
  // Node 0 lies on the face, so its distance from the axis is the radius.
  const double diameter = 2.0 * line.DistanceTo(node0);
  if (!firstFaceDone)
  {
    dimension1 = dimension2 = diameter;
    if (diameter < DBL_EPSILON)
      return S_FALSE;
    Store(cv.Normalized(), axisDirection);
    Store(Foot(line, node0), axisPoint);
  }
  else if (diameter < DBL_EPSILON || std::fabs(dimension1 - diameter) > kDiameterRatio * dimension1 ||
           std::fabs(std::fabs(cv.Normalized() * VyrMathVector(axisDirection)) - 1.0) > kParallel ||
           line.DistanceTo(VyrMathPoint(axisPoint)) > kAxisDistanceRatio * s)
    return S_FALSE;
  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  for (int k = 0; k < count; ++k)
  {
    VyrMathVector n;
    bool usable = false;
    VYR_TRY(normals.Normal(k, false, n, usable));
    // A node without a usable normal rejects the whole face here, whereas CheckCone passes over
    // it.
    if (!usable || n * cv > kParallel)
      return S_FALSE;
  }
  return S_OK;
}

// While the group is being checked, axisPoint holds the apex, since later faces are compared with
// it; the last face turns it into a point level with its node 0. dimension1 and dimension2 gather
// the smallest and largest diameter over the faces, so the caller must start them at DBL_MAX and
// 0.
HRESULT VyrQelTopFeatureRevolute::CheckCone(unsigned char firstFaceDone, int faceIndex,
                                            const VyrMathTransformation* transformation, const VyrSurface* surface,
                                            VyrSoftwareConfiguration* configuration, VyrQelTessSupport* support,
                                            VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count,
                                            VyrQelTopSkin* skin, int faceCount, double axisDirection[3],
                                            double axisPoint[3], unsigned char& apexKnown, unsigned char& apexFar,
                                            double& dimension1, double& dimension2)
{
  if (!skin || !transformation || !surface || !configuration || !support || !tessFace || !nodes)
    return E_INVALIDARG;
  const VyrQelTopCanonicForm form(surface, configuration);
  if (form.IsCylinder() || form.IsSphere() || form.IsPlane() || form.IsTorus())
    return S_FALSE;
  const double s = Scale(support);
  VyrMathLine axisLine;
  VyrMathPoint origin, apex;
  VyrMathVector a;
  double radius = 0.0;
  // Axis and apex must both be read; if either fails, the face is handled like a free-form one.
  const bool canonical = form.IsCone() && form.GetAxis(*transformation, origin, a, radius) &&
                         form.GetApex(*transformation, apex);
  if (canonical)
  {
    apexKnown = 1;
    if (!firstFaceDone)
    {
      if (a.SquareNorm() < DBL_EPSILON)
        return S_FALSE;
      Store(a.Normalized(), axisDirection);
      Store(apex, axisPoint);
    }
    else if (std::fabs(std::fabs(a.Normalized() * VyrMathVector(axisDirection)) - 1.0) > kParallel ||
             apex.SquareDistanceTo(VyrMathPoint(axisPoint)) > kApexSquareRatio * s)
      return S_FALSE;
    axisLine.Set(apex, a.Normalized());
  }
  else
  {
    unsigned char computed = 0;
    const HRESULT axis =
        ComputeConeAxis(firstFaceDone, skin, transformation, surface, configuration, support, tessFace, nodes, count,
                        faceCount, 0, axisDirection, axisPoint, apexKnown, apexFar, computed);
    // When the call returns S_OK but leaves computed at 0, the face is accepted with no node check
    // and no diameter.
    if (axis != S_OK || !computed)
      return axis;
    axisLine.Set(VyrMathPoint(axisPoint), VyrMathVector(axisDirection));
  }

  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  for (int k = 1; k < count; ++k)
  {
    const VyrMathPoint position = normals.Position(k);
    if (!canonical)
    {
      VyrMathVector n;
      bool usable = false;
      VYR_TRY(normals.Normal(k, false, n, usable));
      if (!usable)
        continue;
      // The tangent plane of a cone node passes through the apex.
      const VyrMathPlane tangent(position, n);
      if (tangent.DistanceTo(VyrMathPoint(axisPoint)) > s)
      {
        // A first face is not rejected for this: apexFar records it for the ComputeConeAxis calls
        // of later faces, and the remaining nodes are left unread.
        if (!firstFaceDone)
        {
          apexFar = 1;
          return S_OK;
        }
        return S_FALSE;
      }
    }
    // Nodes at distances 3 and 8 from the axis give diameters 6 and 16.
    const double diameter = 2.0 * axisLine.DistanceTo(position);
    dimension1 = std::min(dimension1, diameter);
    dimension2 = std::max(dimension2, diameter);
  }
  // This waits for the last face because until then the point must stay the apex that the next
  // faces are compared with.
  if (faceIndex == faceCount - 1)
    Store(Foot(axisLine, VyrMathPoint(nodes[0].Position())), axisPoint);
  return S_OK;
}

// The centre and diameter of the first face are the reference for the others. transformation may
// be null, unlike in the other face checks: the canonical branch is then passed over. No axis
// direction is set, since a sphere has no axis of its own.
HRESULT VyrQelTopFeatureRevolute::CheckSphere(unsigned char firstFaceDone,
                                              const VyrMathTransformation* transformation, const VyrSurface* surface,
                                              VyrSoftwareConfiguration* configuration, VyrQelTessSupport* support,
                                              VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count,
                                              double centre[3], double& dimension1, double& dimension2)
{
  if (!surface || !configuration || !support || !tessFace || !nodes)
    return E_INVALIDARG;
  const VyrQelTopCanonicForm form(surface, configuration);
  if (form.IsCylinder() || form.IsCone() || form.IsPlane() || form.IsTorus())
    return S_FALSE;
  const double s = Scale(support);
  VyrMathPoint origin;
  VyrMathVector a;
  double r = 0.0;
  if (form.IsSphere() && transformation && form.GetAxis(*transformation, origin, a, r))
  {
    if (!firstFaceDone)
    {
      Store(origin, centre);
      dimension1 = dimension2 = 2.0 * r;
      return S_OK;
    }
    // The limit is on the squared distance: with s = 1, centres 0.03 apart pass (0.0009) and 0.04
    // apart fail (0.0016).
    if (origin.SquareDistanceTo(VyrMathPoint(centre)) > kSphereSquareRatio * s * s ||
        std::fabs(dimension1 - 2.0 * r) > kDiameterRatio * dimension1)
      return S_FALSE;
    return S_OK;
  }
  // A later free-form face gets no centre of its own; its normals are tested below against the
  // stored one.
  if (!firstFaceDone)
  {
    const HRESULT found =
        ComputeSphereCenter(transformation, surface, configuration, support, tessFace, nodes, count, 0, centre);
    if (found != S_OK)
      return found;
    dimension1 = dimension2 = 2.0 * VyrMathPoint(centre).DistanceTo(VyrMathPoint(nodes[0].Position()));
  }
  VyrQelTopNodeNormals normals(support, tessFace, nodes, count);
  bool lastChecked = false;
  for (int k = 0; k < count; ++k)
  {
    VyrMathVector n;
    bool usable = false;
    VYR_TRY(normals.Normal(k, false, n, usable));
    lastChecked = usable;
    if (!usable)
      continue;
    // The normal at a point of a sphere runs through the centre, so the line along it must pass
    // close by. Using a line makes the sense of the normal irrelevant.
    const VyrMathLine line(normals.Position(k), n);
    const double distance = line.DistanceTo(VyrMathPoint(centre));
    if (distance * distance > kSphereLineSquareRatio * s * s)
      return S_FALSE;
  }
  return lastChecked ? S_OK : S_FALSE;
}

// The diameters are gathered as a minimum and a maximum over the group, so the caller must set
// them to DBL_MAX and 0 first. A canonical torus gives its axis directly; another surface gets one
// from ComputeFilletAxis, together with two curvatures.
HRESULT VyrQelTopFeatureRevolute::CheckFillet(unsigned char firstFaceDone,
                                              const VyrMathTransformation* transformation, const VyrSurface* surface,
                                              VyrSoftwareConfiguration* configuration, VyrQelTessSupport* support,
                                              VyrQelTessFace* tessFace, const VyrQelTessNode* nodes, int count,
                                              double axisDirection[3], double axisPoint[3], double& curvature1,
                                              double& curvature2, double& dimension1, double& dimension2)
{
  if (!transformation || !surface || !configuration || !support || !tessFace || !nodes)
    return E_INVALIDARG;
  const VyrQelTopCanonicForm form(surface, configuration);
  if (form.IsCylinder() || form.IsCone() || form.IsPlane() || form.IsSphere())
    return S_FALSE;
  const double s = Scale(support);
  const VyrMathPoint node0(nodes[0].Position());
  VyrMathPoint centre;
  VyrMathVector a;
  double radius = 0.0;
  if (form.IsTorus() && form.GetAxis(*transformation, centre, a, radius))
  {
    const VyrMathLine line(centre, a.Normalized());
    if (!firstFaceDone)
    {
      Store(a.Normalized(), axisDirection);
      Store(Foot(line, node0), axisPoint);
    }
    else
    {
      const VyrMathLine stored{VyrMathPoint(axisPoint), VyrMathVector(axisDirection)};
      // Lines are compared, not points: each face may yield a different point along the same axis.
      if (std::fabs(std::fabs(a.Normalized() * VyrMathVector(axisDirection)) - 1.0) > kFilletParallel ||
          LineToLine(line, stored) > kAxisDistanceRatio * s)
        return S_FALSE;
    }
  }
  else
  {
    double c[3], q[3], k1 = 0.0, k2 = 0.0;
    const HRESULT axis = ComputeFilletAxis(transformation, surface, configuration, support, tessFace, nodes, count,
                                           0, c, q, k1, k2);
    if (axis != S_OK)
      return axis;
    if (!firstFaceDone)
    {
      Store(VyrMathVector(c), axisDirection);
      Store(VyrMathPoint(q), axisPoint);
      // The caller keeps both curvatures between faces, for the comparison in the branch below.
      curvature1 = k1;
      curvature2 = k2;
    }
    else
    {
      const VyrMathLine line{VyrMathPoint(q), VyrMathVector(c)};
      const VyrMathLine stored{VyrMathPoint(axisPoint), VyrMathVector(axisDirection)};
      // Curvatures go as the inverse of a length: their tolerance is the inverse of the scale.
      if (std::fabs(k1 - curvature1) > 1.0 / s || std::fabs(k2 - curvature2) > 1.0 / s ||
          std::fabs(std::fabs(VyrMathVector(c).Normalized() * VyrMathVector(axisDirection).Normalized()) -
                    1.0) > kFilletParallel ||
          LineToLine(line, stored) > kAxisDistanceRatio * s)
        return S_FALSE;
    }
  }
  // Built from the stored axis, so all faces are measured from the same line. Nodes 8 to 12 away
  // from it give diameters 16 and 24.
  const VyrMathLine line{VyrMathPoint(axisPoint), VyrMathVector(axisDirection)};
  for (int k = 0; k < count; ++k)
  {
    const double diameter = 2.0 * line.DistanceTo(VyrMathPoint(nodes[k].Position()));
    dimension1 = std::min(dimension1, diameter);
    dimension2 = std::max(dimension2, diameter);
  }
  return S_OK;
}

// Sets no diameters: CheckRevoluteValidity gets these from ComputeAnnulusDiameters once the faces
// have passed. normal and point receive the axis direction and axis point of the group.
HRESULT VyrQelTopFeatureRevolute::CheckAnnulus(unsigned char firstFaceDone,
                                               const VyrMathTransformation* transformation, const VyrSurface* surface,
                                               const VyrQelTessNode* nodes, int count, double normal[3],
                                               double point[3])
{
  if (!transformation || !surface || !nodes)
    return E_INVALIDARG;
  // The surface as it is, with no canonic search.
  const VyrQelTopCanonicForm form(surface, nullptr, false);
  if (form.IsCylinder() || form.IsCone() || form.IsSphere() || form.IsTorus())
    return S_FALSE;
  VyrMathPoint origin;
  VyrMathVector n;
  if (form.IsPlane() && form.GetPlane(*transformation, origin, n))
  {
    if (!firstFaceDone)
    {
      if (n.SquareNorm() < DBL_EPSILON)
        return S_FALSE;
      Store(n.Normalized(), normal);
      Store(origin, point);
      return S_OK;
    }
    // The absolute value accepts a plane whose normal is reversed, which the node comparison
    // further down does not.
    return std::fabs(std::fabs(n.Normalized() * VyrMathVector(normal)) - 1.0) > kParallel ? S_FALSE : S_OK;
  }
  if (!firstFaceDone)
  {
    // Node 0 can stand for the whole first face, since CheckType gives this kind when the surface
    // is a canonical plane or its node normals agree.
    Store(nodes[0].Normal(), normal);
    Store(VyrMathPoint(nodes[0].Position()), point);
    return S_OK;
  }
  // A flat free-form face: the same orientation, not merely parallel.
  for (int k = 0; k < count; ++k)
    if (std::fabs(nodes[k].Normal() * VyrMathVector(normal) - 1.0) > kParallel)
      return S_FALSE;
  return S_OK;
}

// Second chance for a group whose faces were not accepted one by one: it looks at the rim and the
// total area, not at single surfaces. The group must have one boundary wire, rim edges with the
// same constant radii, and an area near that of half a sphere on this rim. type is written after
// these tests, but the diameters are set before the area test and may be changed on S_FALSE.
HRESULT VyrQelTopFeatureRevolute::CheckHalfSphere(VyrQelTopFace* const* faces, int count, VyrQelTessSupport* support,
                                                  VyrQelTopSkin* skin, double centre[3], RevoluteType& type,
                                                  double& dimension1, double& dimension2)
{
  if (!faces || !skin || !support)
    return E_INVALIDARG;
  const double tolerance = 1e-5 * Scale(support);
  if (skin->GetNbBoundaryWires() != 1)
    return S_FALSE;
  VyrQelTopWire** wires = nullptr;
  int wireCount = 0;
  skin->GetBoundaryWires(wires, wireCount);
  // Frees the array that GetBoundaryWires handed over; the wires in it are not released here.
  const std::unique_ptr<VyrQelTopWire*[]> ownedWires(wires);
  VyrQelTopWire* wire = wireCount == 1 && wires ? wires[0] : nullptr;
  if (!wire)
    return S_FALSE;
  // Every rim edge has the same radii across and along it, read on the skin's own side of the rim:
  // a free rim has no other.
  bool first = true;
  double reference[4] = {0.0, 0.0, 0.0, 0.0};
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
  {
    VyrQelTopEdgeUse* use = skin->GetEdgeUse(object, 1, 0);
    if (!use)
      return S_FALSE;
    double perMin = 0.0, perMax = 0.0, perMean = 0.0, parMin = 0.0, parMax = 0.0, parMean = 0.0;
    unsigned char consistent = 0;
    VYR_TRY(use->GetPerRadii(perMin, perMax, perMean, consistent, 0, kRadiiLimit));
    VYR_TRY(use->GetParRadii(parMin, parMax, parMean, consistent));
    const double radii[4] = {std::fabs(perMin), std::fabs(perMax), std::fabs(parMin), std::fabs(parMax)};
    // The least and greatest radius must agree, so the radius is constant along the edge. Absolute
    // values are used, so the sense of the curvature does not count.
    if (std::fabs(radii[0] - radii[1]) > tolerance || std::fabs(radii[2] - radii[3]) > tolerance)
      return S_FALSE;
    // The first edge becomes the reference for the others; comparing it with itself below passes.
    if (first)
      std::copy(radii, radii + 4, reference);
    first = false;
    for (int k = 0; k < 4; ++k)
      if (std::fabs(radii[k] - reference[k]) > tolerance)
        return S_FALSE;
  }
  VyrQelTessCurve* curve = wire->BuildCurve(1);
  if (!curve)
    return VYR_FAIL("the rim of a half sphere has no polyline");
  // Covers the early returns below as well as the normal end.
  const VyrScopeExit release([curve] { curve->Release(); });
  double* points = nullptr;
  const int n = curve->GetCompactedCoordinates(points, nullptr);
  const std::unique_ptr<double[]> owned(points);
  if (n < 3)
    return S_FALSE;
  const double d = VyrQelMath::Diameter(n, points);
  dimension1 = dimension2 = d;
  // This is 2 pi r squared: with d = 20 it is 628.3, so areas from 471.2 to 785.4 pass. A flat
  // disc on the same rim has 314.2 and is rejected.
  const double halfSphere = 2.0 * M_PI * (0.5 * d) * (0.5 * d);
  double area = 0.0;
  for (int k = 0; k < count; ++k)
    if (faces[k] && faces[k]->GetTessFace())
      area += faces[k]->GetTessFace()->GetArea();
  if (std::fabs(area - halfSphere) > kHalfSphereAreaRatio * halfSphere)
    return S_FALSE;
  type = RevoluteSphere;
  // The rim of a half sphere is a great circle, so its centre is also that of the sphere.
  return VyrQelMath::Barycenter(n, points, centre);
}

namespace
{
// The orientation test of a classified group: the support normals point towards the axis or the
// centre (orientation >= 0) or away from it. Mismatch 1, match 0, E_FAIL without a usable node.
HRESULT OrientationOf(VyrQelTopFace* const* faces, int count, VyrQelTessSupport* support, int orientation,
                      const double axisPoint[3], const double axisDirection[3], RevoluteType type)
{
  const FaceTessellation* chosen = nullptr;
  FaceTessellation tessellation;
  // The first usable face answers for the whole group; the ones after it are not read.
  for (int k = 0; k < count && !chosen; ++k)
    if (faces[k])
    {
      tessellation = TessellationOf(faces[k]);
      if (tessellation.usable)
        chosen = &tessellation;
    }
  if (!chosen)
    return S_FALSE;
  const double s = Scale(support);
  const VyrMathPoint origin(axisPoint);
  VyrQelTopNodeNormals normals(support, chosen->tessFace, chosen->nodes, chosen->count);
  int node = -1;
  VyrMathVector d;
  if (type == VyrQelTopFeatureRevolute::RevoluteSphere || type == VyrQelTopFeatureRevolute::RevoluteCylinder)
  {
    node = 0;
    // For a cylinder this vector is radial because CheckCylinder stored the axis point level with
    // node 0 of the first usable face, which is the face chosen here.
    d = normals.Position(0) - origin;
  }
  else
  {
    const VyrMathVector axis(axisDirection);
    const VyrMathLine line(origin, axis);
    for (int k = 0; k < chosen->count && node < 0; ++k)
    {
      const VyrMathPoint position = normals.Position(k);
      const VyrMathPoint foot = Foot(line, position);
      // Close to the axis the vector from foot to node is too short to give a dependable
      // direction.
      if (foot.DistanceTo(position) < kOrientationClearance * s)
        continue;
      if (type == VyrQelTopFeatureRevolute::RevoluteFillet)
      {
        VyrMathVector n;
        bool usable = false;
        // A normal along the axis has a dot product near 0 with the radial vector, so its sign
        // would tell nothing.
        if (FAILED(normals.Normal(k, true, n, usable)) || !usable ||
            std::fabs(1.0 - std::fabs(n * axis.Normalized())) <= kParallel)
          continue;
      }
      node = k;
      d = position - foot;
    }
  }
  if (node < 0)
    return E_FAIL;
  VyrMathVector n;
  bool usable = false;
  if (FAILED(normals.Normal(node, false, n, usable)) || !usable)
    return S_FALSE;
  // d points outwards. With d = (1,0,0) and n = (-1,0,0), as in a hole, dot is -1: a match for
  // orientation >= 0 and a mismatch for a negative one. A dot of exactly 0 matches both.
  const double dot = n * d.Normalized();
  const bool match = orientation >= 0 ? dot <= 0.0 : dot >= 0.0;
  return match ? S_OK : S_FALSE;
}
}  // namespace

// Null-checked entry to the test that CheckRevoluteValidity runs directly. For a cylinder,
// axisPoint must be level with node 0 of the first usable face.
HRESULT VyrQelTopFeatureRevolute::CheckDirection(VyrQelTopFace* const* faces, int count, VyrQelTessSupport* support,
                                                 int orientation, const double axisPoint[3],
                                                 const double axisDirection[3], RevoluteType type)
{
  if (!faces || !support || !axisPoint || !axisDirection)
    return E_INVALIDARG;
  return OrientationOf(faces, count, support, orientation, axisPoint, axisDirection, type);
}

// The answer is in valid, not in the result: S_OK with valid at 0 means no revolute was accepted,
// and a failure is kept for missing input. The first usable face fixes the type and the reference
// values, later ones are checked against them, and a misfit leads to the half sphere test. valid
// is set to 1 as the very last step, so an early return leaves it at 0.
HRESULT VyrQelTopFeatureRevolute::CheckRevoluteValidity(VyrQelTopManagerAlgorithms* algorithms,
                                                        std::uint32_t context, int orientation, VyrQelTopSkin* skin,
                                                        RevoluteType& type, unsigned char& valid,
                                                        double axisPoint[3], double axisDirection[3],
                                                        double& dimension1, double& dimension2,
                                                        int checkOrientation)
{
  valid = 0;
  // Neutral starting values for the minimum and maximum that CheckCone and CheckFillet gather.
  dimension1 = DBL_MAX;
  dimension2 = 0.0;
  type = RevoluteNone;
  if (!algorithms || !skin)
    return E_INVALIDARG;
  if ((context & kRevoluteContext) == 0)
    return S_OK;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager || !manager->GetSoftwareConfig())
    return VYR_FAIL("a revolute group without topology manager or software configuration");
  VyrSoftwareConfiguration* configuration = manager->GetSoftwareConfig();
  VyrQelTessSupport* support = manager->GetTessSupport();
  int faceCount = 0;
  VyrQelTopFace* const* faces = skin->GetListOfFaces(faceCount);
  if (!support || !support->GetTransformation() || !faces)
    return E_UNEXPECTED;
  const VyrMathTransformation* transformation = support->GetTransformation();
  const double s = Scale(support);

  unsigned char firstFaceDone = 0;
  unsigned char apexKnown = 0, apexFar = 0;
  double curvature1 = 0.0, curvature2 = 0.0;
  bool typed = false;
  for (int index = 0; index < faceCount; ++index)
  {
    VyrQelTopFace* face = faces[index];
    VyrFace* cad = face ? face->GetVyrFace() : nullptr;
    VyrSurface* surface = cad && cad->GetDimension() == 2 ? cad->GetSurface() : nullptr;
    // A face without a surface ends the whole call, while one without a usable tessellation is
    // skipped.
    if (!face || !cad || cad->GetDimension() != 2 || !surface)
      return VYR_FAIL("a face of a revolute group has no CAD surface");
    const FaceTessellation tessellation = TessellationOf(face);
    if (!tessellation.usable)
      continue;
    if (!typed)
    {
      typed = true;
      const HRESULT kind = CheckType(surface, configuration, support, tessellation.tessFace, tessellation.nodes,
                                     tessellation.count, type);
      // The failure is not passed on: a group of undecided kind still goes to the half sphere
      // test.
      if (FAILED(kind) || kind == S_FALSE)
      {
        type = RevoluteNone;
        break;
      }
    }
    HRESULT checked = S_OK;
    switch (type)
    {
    case RevoluteCylinder:
      // A lone cylindrical face returns here with valid at 0, although type already says
      // RevoluteCylinder.
      if (faceCount == 1)
        return S_OK;
      checked = CheckCylinder(firstFaceDone, transformation, surface, configuration, support, tessellation.tessFace,
                              tessellation.nodes, tessellation.count, axisDirection, axisPoint, dimension1,
                              dimension2);
      break;
    case RevoluteCone:
      checked = CheckCone(firstFaceDone, index, transformation, surface, configuration, support,
                          tessellation.tessFace, tessellation.nodes, tessellation.count, skin, faceCount,
                          axisDirection, axisPoint, apexKnown, apexFar, dimension1, dimension2);
      break;
    case RevoluteFillet:
      checked = CheckFillet(firstFaceDone, transformation, surface, configuration, support, tessellation.tessFace,
                            tessellation.nodes, tessellation.count, axisDirection, axisPoint, curvature1,
                            curvature2, dimension1, dimension2);
      break;
    case RevoluteSphere:
      checked = CheckSphere(firstFaceDone, transformation, surface, configuration, support, tessellation.tessFace,
                            tessellation.nodes, tessellation.count, axisPoint, dimension1, dimension2);
      break;
    case RevoluteAnnulus:
      checked = CheckAnnulus(firstFaceDone, transformation, surface, tessellation.nodes, tessellation.count,
                             axisDirection, axisPoint);
      break;
    default:
      break;
    }
    if (FAILED(checked) || checked == S_FALSE)
    {
      type = RevoluteNone;
      break;
    }
    // Set after the check, so the first usable face writes the reference values and the following
    // ones are compared with them.
    firstFaceDone = 1;
  }

  // This also holds when no face had a usable tessellation.
  if (type == RevoluteNone)
  {
    const HRESULT half = CheckHalfSphere(faces, faceCount, support, skin, axisPoint, type, dimension1, dimension2);
    if (FAILED(half) || half == S_FALSE)
      return S_OK;
  }
  // The normals of an annulus run along its axis, so they point neither towards it nor away from
  // it and the orientation is not tested.
  if (type == RevoluteAnnulus)
  {
    if (FAILED(ComputeAnnulusDiameters(skin, s, dimension1, dimension2)))
      return S_OK;
  }
  else if (checkOrientation == 1 &&
           OrientationOf(faces, faceCount, support, orientation, axisPoint, axisDirection, type) != S_OK)
    return S_OK;
  // A cone that reaches its apex has a least diameter near 0 and reports the largest one twice:
  // with s = 1, 0.000004 and 12 become 12 and 12.
  if (dimension1 < kConeEndRatio * s)
    dimension1 = dimension2;
  valid = 1;
  return S_OK;
}
