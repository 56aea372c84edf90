// The geometric queries of an edge use: normals, tangents, material directions, oriented angles and
// radii across and along the edge.
#include "VyrQelTopEdgeUse.h"

#include "VyrCell.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPCurve.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrPvqTopTools.h"
#include "VyrQelTessSupport.h"
#include "VyrSurface.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace
{
constexpr double kSmall = 1e-10;
constexpr double kAngleTolerance = 1e-6;
constexpr double kFlatSagRadius = 100000.0;

// Returns false and leaves the vector as it was when its squared length vanishes beside 1.0, which
// in double precision means a length under about 1e-8. Callers use the result to detect a null
// direction before dividing by it.
bool Normalize(double* v)
{
  const double squared = VyrMathVector(v).SquareNorm();
  if (squared + 1.0 == 1.0)
    return false;
  const double norm = std::sqrt(squared);
  for (int i = 0; i < 3; ++i)
    v[i] /= norm;
  return true;
}

void Scale(double* v, double factor)
{
  for (int i = 0; i < 3; ++i)
    v[i] *= factor;
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The sign that a volume or a region gives to a use's normals and tangents: the orientation of the
// use's face in the volume, or of its domain in the region; 1 otherwise.
double SignFrom(VyrQelTopologicalObject* object, VyrQelTopFace* face, VyrQelTopDomain* domain)
{
  if (!object)
    return 1.0;
  // Only a strictly negative orientation turns the sign; zero counts as positive, here and for the
  // region below.
  if (object->GetDimension() == VyrQelTopologicalDimension::Volume && face)
    return face->GetOrientation(static_cast<VyrQelTopVolume*>(object)) < 0 ? -1.0 : 1.0;
  if (object->GetDimension() == VyrQelTopologicalDimension::Region && domain)
    return domain->GetOrientation(static_cast<VyrQelTopRegion*>(object)) < 0 ? -1.0 : 1.0;
  return 1.0;
}
}  // namespace

// The result is cleared before the first check, so the early failures leave a null vector. The
// normal does not depend on the direction of the use, only on the support and on the sign that
// object gives.
HRESULT VyrQelTopEdgeUse::GetNormalOnTess(double abscissa, double* normal, VyrQelTopologicalObject* object) const
{
  normal[0] = normal[1] = normal[2] = 0.0;
  if (!_Edge)
    return VYR_FAIL("the edge use has no edge");
  // Only a volume or a region turns the normal; the face under the abscissa is sought for them alone.
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  const double sign = object ? SignFrom(object, GetFace(abscissa, local, localAbscissa), GetDomain()) : 1.0;
  if (!_Edge->GetCurveOnSupport())
    return VYR_FAIL("the edge has no curve on the support");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (!start)
    return VYR_FAIL("the edge has no current start vertex");
  // The point starts from the first vertex's location and is moved to the abscissa before it is
  // located, so that the normal is the support's there and not at the vertex.
  double xyz[3];
  int segment = 0;
  _Edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, xyz);
  VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
  point.SetCoordinates(xyz);
  VYR_TRY(_Edge->GetPointOnSupportFromUse(&point, const_cast<VyrQelTopEdgeUse*>(this), abscissa));
  VYR_TRY(point.EvalDirection(normal));
  Scale(normal, sign);
  return S_OK;
}

// The vertex is brought to its current state and must then be one of the use's two current ends;
// anything else fails with a null normal.
HRESULT VyrQelTopEdgeUse::GetNormalOnTess(const VyrQelTopVertex* vertex, double* normal,
                                          VyrQelTopologicalObject* object) const
{
  normal[0] = normal[1] = normal[2] = 0.0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (_Edge)
    GetCurrentVertices(start, end);
  const VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
  if (!current || !_Edge || (current != start && current != end))
    return E_FAIL;
  VyrQelTopFace* face = GetFace(vertex);
  // Without a contour the use has no domain to take a sign from. For a region the vertex's own
  // point is then evaluated as it stands, with neither a face nor a sign; otherwise the point is
  // first fetched again for the use's face at the vertex.
  const bool regionWithoutContour =
    object && object->GetDimension() == VyrQelTopologicalDimension::Region && !_Contour;
  VyrQel2DPointOnSupport point(*current->GetPointOnSupport());
  if (!regionWithoutContour)
    VYR_TRY(current->GetPointOnSupport(face, point, 0));
  VYR_TRY(point.EvalDirection(normal));
  if (!regionWithoutContour)
    Scale(normal, SignFrom(object, face, GetDomain()));
  return S_OK;
}

// The edge answers along its own direction, and the result is turned to the direction of the use
// and then by the sign of object. A zero or negative step asks for the default one.
HRESULT VyrQelTopEdgeUse::GetTangentOnTess(const VyrQelTopVertex* vertex, double* tangent, double step,
                                           unsigned char mode, VyrQelTopologicalObject* object) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  const VyrQelTopManager* manager = _Edge ? _Edge->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_UNEXPECTED;
  // The default is one hundredth of the largest mesh size: a size of 5 gives a step of 0.05.
  if (step <= 0.0)
    step = 0.01 * specifications->GetMaxSize();
  const HRESULT result = _Edge->GetTangentOnTess(vertex, tangent, step, mode);
  if (FAILED(result))
    return result;
  // The two signs multiply, so a negative use on a face that is also reversed in the volume keeps
  // the edge's own tangent.
  Scale(tangent, (IsPositive() ? 1.0 : -1.0) * SignFrom(object, GetFace(vertex), GetDomain()));
  return result;
}

// The material direction is the normal crossed with the tangent of the use, so it lies across the
// edge and changes side with the use's orientation. The step must be positive, since a zero step
// gives a chord without length and the call fails.
HRESULT VyrQelTopEdgeUse::GetMatDirOnTess(double abscissa, double step, double* direction,
                                          VyrQelTopologicalObject* object) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  const VyrQelTessCurve* curve = _Edge ? _Edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return VYR_FAIL("the edge use has no edge or curve on the support");
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  const double sign = SignFrom(object, GetFace(abscissa, local, localAbscissa), GetDomain());
  const double length = _Edge->GetLengthOnTess();
  // The chord spans at most a fifth of the edge. With a length of 10 and a step of 5, half is
  // min(2, 5) / 2 = 1, so the tangent at abscissa 4 is taken between 3 and 5, and at abscissa 0
  // between 0 and 1, as the ends are clamped.
  const double half = std::min(0.2 * length, step) / 2.0;
  double a[3];
  double b[3];
  int segment = 0;
  curve->GetCoorOnTess(std::max(0.0, abscissa - half), segment, a);
  curve->GetCoorOnTess(std::min(length, abscissa + half), segment, b);
  double tangent[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  if (!Normalize(tangent))
    return VYR_FAIL("the tangent at the abscissa is null");
  // GetNormalOnTess puts the same sign on the normal, so the two cancel in the cross product and
  // object does not change the side. Dropping the sign from only one of them would reverse the
  // result for a reversed face or domain.
  Scale(tangent, (IsPositive() ? 1.0 : -1.0) * sign);
  double normal[3];
  VYR_TRY(GetNormalOnTess(abscissa, normal, object));
  (VyrMathVector(normal) ^ VyrMathVector(tangent)).GetCoord(direction);
  return Normalize(direction) ? S_OK : E_FAIL;
}

// Two ways lead to the normal. A tessellated body is answered by the manager's evaluator and then
// placed and oriented here; an exact one goes through the use's p-curve to the surface, with the
// placement and orientation handed to EvaluateCurvatures. Both need a CAD edge, a face with a
// surface and a placement.
HRESULT VyrQelTopEdgeUse::GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const
{
  normal[0] = normal[1] = normal[2] = 0.0;
  if (!_Edge)
    return VYR_FAIL("the use has no edge");
  const VyrQelTopManager* manager = _Edge->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrCell* cell = _Edge->GetVyrCell(0.0);
  VyrQelTopFace* face = GetFace();
  const VyrQelTessSupport* support = manager->GetTessSupport();
  const VyrMathTransformation* transformation = support ? support->GetTransformation() : nullptr;
  if (!cell || cell->GetDimension() != 1 || !face || !transformation)
    return VYR_FAIL("the use's edge has no curve cell, face or placement");
  auto* cadEdge = static_cast<VyrEdge*>(cell);
  double coefficients[12];
  VYR_TRY(transformation->GetCoefficients(coefficients));

  const double sign = SignFrom(object, face, GetDomain());
  VyrFace* cadFace = face->GetVyrFace();
  short surfaceSense = 1;
  const VyrSurface* surface = cadFace ? cadFace->GetSurface(&surfaceSense) : nullptr;
  if (!surface)
    return VYR_FAIL("the use's face has no surface");
  // The sense of the surface on its face and the sign from object are folded into one value of the
  // same size: a surface sense of 1 with a sign of -1 gives -1.
  const short orientation = static_cast<short>(sign < 0.0 ? -surfaceSense : surfaceSense);

  if (!VyrPvqTopTools::IsAWdnExactTopology(cadEdge))
  {
    // A body made of its tessellation: the evaluator answers along the CAD edge's own direction.
    short curveSense = 1;
    if (!cadEdge->GetCurve(&curveSense))
      return VYR_FAIL("the CAD edge has no curve");
    const VyrPvqTopMathEvalToolKit* evaluator = manager->GetPolyEval();
    if (!evaluator)
      return VYR_FAIL("the manager has no evaluator of tessellated bodies");
    // The ratio is counted along the curve, so it is mirrored when the curve runs against the CAD
    // edge: 0.25 becomes 0.75. The clamp then keeps it inside the edge.
    const double t = std::clamp(curveSense < 1 ? 1.0 - ratio : ratio, 0.0, 1.0);
    double onCad[3];
    VYR_TRY(evaluator->EvalNormal(surface, cadEdge, t, onCad));
    // The placement keeps its matrix by rows, as the tessellation is placed.
    for (int i = 0; i < 3; ++i)
      normal[i] =
          coefficients[3 * i] * onCad[0] + coefficients[3 * i + 1] * onCad[1] + coefficients[3 * i + 2] * onCad[2];
    short faceOrientation = 1;
    face->GetTopFaceOrientation(faceOrientation);
    // The normal is reversed when exactly one of the two orientations is negative; two negative
    // ones cancel.
    if (faceOrientation * orientation == -1)
      Scale(normal, -1.0);
    // A normal too short to be divided by its length is returned unscaled, and the call still
    // succeeds.
    const double norm = VyrMathVector(normal).Norm();
    if (norm > kSmall)
      Scale(normal, 1.0 / norm);
    return S_OK;
  }

  // An exact body: the point of the CAD edge at the ratio, carried onto the face by the use's own
  // p-curve.
  short curveSense = 1;
  const VyrCurve* curve = cadEdge->GetCurve(&curveSense);
  VyrCrvLimits limits;
  cadEdge->GetLimits(limits);
  VyrCrvParam low = limits.GetLow();
  VyrCrvParam high = limits.GetHigh();
  // Limits are swapped for a reversed curve so that ratio 0 stays at the start of the edge and
  // ratio 1 at its end.
  if (curveSense < 0)
    std::swap(low, high);
  VyrCrvParam parameter;
  parameter.SetParam(ratio, low, high);
  const VyrPCurve* pcurve = GetPCurve();
  if (!pcurve)
  {
    // A use made without its p-curve: the modeller is asked for the edge's curve on the face, but
    // this query does not go on without the use's own.
    cadEdge->GetPCurve(cadFace);
    return VYR_FAIL("the use has no curve on its face");
  }
  VyrSurParam onSurface;
  pcurve->Eval(parameter, onSurface);
  // This direction serves when the curve is missing or its derivative is almost null. It only
  // orients the curvatures along and across, which are dropped below; the normal is the one value
  // kept.
  double direction[3] = {1.0, 0.0, 0.0};
  if (curve)
  {
    VyrMathVector tangent;
    curve->EvalFirstDerivative(parameter, tangent);
    if (tangent.Norm() > kSmall)
      tangent.Normalized().GetCoord(direction);
  }
  float evaluated[3] = {0.0f, 0.0f, 0.0f};
  float along = 0.0f;
  float across = 0.0f;
  VYR_TRY(face->EvaluateCurvatures(surface, orientation, onSurface, coefficients, direction, evaluated, along, across));
  // The values come back as floats, so on this path the normal has single precision only.
  for (int i = 0; i < 3; ++i)
    normal[i] = evaluated[i];
  return S_OK;
}

// This is the counterpart of GetMatDirOnTess on the exact geometry: the position is a ratio of the
// edge, not an abscissa, and the tangent comes from the edge's geometry.
HRESULT VyrQelTopEdgeUse::GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const
{
  direction[0] = direction[1] = direction[2] = 0.0;
  if (!_Edge)
    return VYR_FAIL("the edge use has no edge");
  const double length = _Edge->GetLengthOnTess();
  // The ratio becomes an abscissa, held at the edge's length so that rounding or a ratio above 1
  // does not look beyond its end.
  VyrCell* cell = _Edge->GetVyrCell(std::min(ratio * length, length));
  if (!cell || cell->GetDimension() != 1 || !GetFace())
    return VYR_FAIL("the edge has no CAD edge at the ratio or the use has no face");
  double tangent[3];
  VYR_TRY(_Edge->GetTangentOnGeom(ratio, tangent));
  Scale(tangent, (IsPositive() ? 1.0 : -1.0) * SignFrom(object, GetFace(), GetDomain()));
  double normal[3];
  VYR_TRY(GetNormalOnGeom(ratio, normal, object));
  (VyrMathVector(normal) ^ VyrMathVector(tangent)).GetCoord(direction);
  return Normalize(direction) ? S_OK : E_FAIL;
}

// Each use around the edge is represented by the face found at the middle of the edge. An edge
// without a curve on the support gives no face and is not an error.
HRESULT VyrQelTopEdgeUse::GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int withOthers,
                                            int activeOnly) const
{
  if (!_Edge || !_Edge->GetCurveOnSupport())
    return S_OK;
  const double half = 0.5 * _Edge->GetLengthOnTess();
  for (const VyrQelTopEdgeUse* use = _Edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    VyrQelTopFace* face = use->GetFace(half, local, localAbscissa);
    if (!face)
      continue;
    // The two kinds of use follow different rules. This use's own face passes unless activeOnly is
    // set and the face is inactive; the face of another use needs withOthers and must have no
    // tessellation face, and activeOnly has no say there.
    const bool take = use == this ? (!activeOnly || face->IsActive()) : (withOthers && !face->GetTessFace());
    if (take && (!faces.IsUnique() || VyrQelTopLists::Find(&faces, face) < 0))
      VyrQelTopLists::Append(faces, face);
  }
  return S_OK;
}

// The radii along the edge are measured by the edge itself over its full length. The extremes
// start inverted, so a minimum above the maximum tells that nothing was measured.
HRESULT VyrQelTopEdgeUse::GetParRadii(double& minimum, double& maximum, double& average, unsigned char& consistent)
{
  minimum = std::numeric_limits<double>::max();
  maximum = -std::numeric_limits<double>::max();
  average = 0.0;
  consistent = 1;
  if (!_Edge)
    return E_FAIL;
  _Edge->GetRadius(0.0, _Edge->GetLengthOnTess(), minimum, maximum, average);
  return S_OK;
}

// The radius across the edge is estimated at its start, middle and end by moving a point along the
// material direction and reading the sag. A failure at one abscissa ends the call, with minimum
// and maximum covering only the points already done.
HRESULT VyrQelTopEdgeUse::GetPerRadii(double& minimum, double& maximum, double& average, unsigned char& consistent,
                                      unsigned char, double cap)
{
  minimum = std::numeric_limits<double>::max();
  maximum = -std::numeric_limits<double>::max();
  average = 0.0;
  consistent = 1;
  const VyrQelTopManager* manager = _Edge ? _Edge->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const double length = _Edge ? _Edge->GetLengthOnTess() : -1.0;
  if (!specifications || !_Edge->GetCurveOnSupport() || length <= DBL_EPSILON)
    return VYR_FAIL("the mesh specifications or the edge's curve is missing, or the edge has no length");
  const double distance = specifications->GetMaxSize() / 10.0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (!start)
    return VYR_FAIL("the edge has no current start vertex");
  double sum = 0.0;
  for (const double abscissa : {0.0, 0.5 * length, length})
  {
    double direction[3];
    // A step of one hundredth of the length is under the limit of a fifth, so the tangent is read
    // over that hundredth, or half of it at either end.
    VYR_TRY(GetMatDirOnTess(abscissa, length / 100.0, direction, nullptr));
    VyrQel2DPointOnSupport point;
    _Edge->PlacePointOnSupportFromUse(point, this, abscissa);
    double sag = 0.0;
    point.Displace(direction, distance, &sag, VyrQelPointOnSupport::Geodesic);
    // This is the radius of a circle from its chord and sag: a distance of 2 with a sag of 0.1
    // gives 4 / 0.8 + 0.05 = 5.05. The radius takes the sign of the sag, on which
    // IsCurvatureInverted relies, and a sag of exactly zero would divide by zero.
    const double radius = sag == 0.0 ? kFlatSagRadius : distance * distance / (8.0 * sag) + sag / 2.0;
    sum += radius;
    minimum = std::min(minimum, radius);
    maximum = std::max(maximum, radius);
  }
  // The cap bears on the average alone; minimum and maximum keep the radii as measured.
  average = std::min(sum / 3.0, cap);
  return S_OK;
}

// Unlike GetPerRadii, the radii come from the main curvatures of the support, at samples spread
// between two abscissas given in either order. A sample that has no face or cannot be evaluated is
// passed over without failing the call.
HRESULT VyrQelTopEdgeUse::GetPerRadiiOnTess(int samples, double fromAbscissa, double toAbscissa, double& minimum,
                                            double& maximum, double& average, unsigned char& consistent)
{
  minimum = std::numeric_limits<double>::max();
  maximum = -std::numeric_limits<double>::max();
  average = 0.0;
  consistent = 1;
  const VyrQelTopManager* manager = _Edge ? _Edge->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const VyrQelTessCurve* curve = _Edge ? _Edge->GetCurveOnSupport() : nullptr;
  if (!specifications || !manager->GetTessSupport() || !curve)
    return VYR_FAIL("the mesh specifications, the tessellated support or the edge's curve is missing");
  const double length = _Edge->GetLengthOnTess();
  if (length <= DBL_EPSILON || fromAbscissa < 0.0 || fromAbscissa > length || toAbscissa < 0.0 ||
      toAbscissa > length)
    return VYR_FAIL("the edge has no length or an abscissa is outside it");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  if (!start)
    return VYR_FAIL("the edge has no current start vertex");
  // At least three samples are taken, which also keeps count - 1 from being zero in the spacing
  // below.
  const int count = std::max(samples, 3);
  const double distance = specifications->GetMaxSize() / 10.0;
  const double scale = specifications->GetScaleFactor();
  const double flatCurvature = 1e-6 / scale;
  const double low = std::min(fromAbscissa, toAbscissa);
  const double high = std::max(fromAbscissa, toAbscissa);
  double sum = 0.0;
  for (int i = 0; i < count; ++i)
  {
    // From 2 to 8 with four samples, the abscissas are 2, 4, 6 and 8. The clamp takes away a
    // rounding error that would leave the interval.
    const double abscissa =
      std::clamp(fromAbscissa + (toAbscissa - fromAbscissa) * i / static_cast<double>(count - 1), low, high);
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    VyrQelTopFace* face = GetFace(abscissa, local, localAbscissa);
    short orientation = 1;
    double direction[3];
    if (!face || FAILED(face->GetTopFaceOrientation(orientation)) ||
        FAILED(GetMatDirOnTess(abscissa, length / 100.0, direction, nullptr)))
      continue;
    // The curvatures are read a little way into the face, off the edge itself.
    VyrQel2DPointOnSupport point;
    _Edge->PlacePointOnSupportFromUse(point, this, abscissa);
    double sag = 0.0;
    point.Displace(direction, distance, &sag, VyrQelPointOnSupport::Geodesic);
    if (FAILED(point.LocateOnSupport(nullptr, 0)))
      continue;
    double k1 = 0.0;
    double k2 = 0.0;
    VyrMathVector d1;
    VyrMathVector d2;
    unsigned char surfaceFlag = 0;
    if (FAILED(point.EvalMainCurvatureAndDirection(k1, k2, d1, d2, surfaceFlag)))
      continue;
    // On a reversed face the curvatures change sign, and the swap keeps them in the same order: 3
    // and -1 become 1 and -3. It must go with the negation, or the larger would end up second.
    if (orientation < 0)
    {
      std::swap(k1, k2);
      k1 = -k1;
      k2 = -k2;
    }
    // The stronger curvature is kept with its sign, and k1 wins when the two are equal in size.
    const double k = std::fabs(k2) > std::fabs(k1) ? k2 : k1;
    // The flat limit and the flat radius agree: with a scale of 2 the limit is 5e-7, whose inverse
    // is the 2e6 returned. Flat samples count as positive whatever the sign of k.
    const double radius = std::fabs(k) <= flatCurvature ? scale * 1e6 : 1.0 / k;
    sum += radius;
    minimum = std::min(minimum, radius);
    maximum = std::max(maximum, radius);
  }
  average = sum / count;
  return S_OK;
}

// Answers 1 when the two uses curve in opposite senses across their edges, -1 when they curve in
// the same sense, and 0 when there is no other use or either radius reaches the limit, so that
// nearly flat sides decide nothing.
int VyrQelTopEdgeUse::IsCurvatureInverted(VyrQelTopEdgeUse* other, double limit)
{
  if (!other)
    return 0;
  double minimum = 0.0;
  double mean = 0.0;
  double mine = 0.0;
  double theirs = 0.0;
  unsigned char consistent = 0;
  // The return codes are not read. A call that fails before its first sample leaves the maximum at
  // the lowest double, which passes any ordinary limit in size and so ends in the answer 0. The
  // cap touches only the mean, which is not used.
  GetPerRadii(minimum, mine, mean, consistent, 0, 1e10);
  other->GetPerRadii(minimum, theirs, mean, consistent, 0, 1e10);
  if (std::fabs(mine) >= limit || std::fabs(theirs) >= limit)
    return 0;
  return mine * theirs < 0.0 ? 1 : -1;
}

// The result is the cosine between the direction to the point and the material direction: 1
// straight into the material, -1 straight away from it. Zero stands both for a point that cannot
// be told apart from the edge and for a failure.
double VyrQelTopEdgeUse::IsGeometricallyIn(const double* point, double ratio, double step) const
{
  const VyrQelTessCurve* curve = _Edge ? _Edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return 0.0;
  const double abscissa = _Edge->GetLengthOnTess() * std::clamp(ratio, 0.0, 1.0);
  double q[3];
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, q);
  double d[3] = {point[0] - q[0], point[1] - q[1], point[2] - q[2]};
  // The limit applies to a squared distance, so points within 1e-5 of the curve are taken as lying
  // on it.
  if (VyrMathVector(d).SquareNorm() <= kSmall)
    return 0.0;
  double direction[3];
  if (FAILED(GetMatDirOnTess(abscissa, step, direction, nullptr)))
  {
    VyrQelTraceServices::_Print->TraPrint("GetMatDir KO");
    return 0.0;
  }
  Normalize(d);
  const double side = VyrMathVector(d).Dot(direction);
  return std::fabs(side) > kSmall ? side : 0.0;
}

// The angle is in radians, from 0 to 2 pi, and -1 means that it could not be formed. This use must
// end at the vertex and next must start there, both compared in their current state.
double VyrQelTopEdgeUse::GetOrientedAngle(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* next, double step) const
{
  const VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
  if (!current || !next)
    return -1.0;
  VyrQelTopVertex* nextStart = nullptr;
  VyrQelTopVertex* nextEnd = nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  next->GetCurrentVertices(nextStart, nextEnd);
  GetCurrentVertices(start, end);
  if (nextStart != current || end != current)
    return -1.0;
  double t2[3];
  double normal[3];
  double t1[3];
  if (FAILED(next->GetTangentOnTess(current, t2, step, 0, nullptr)) ||
      FAILED(next->GetNormalOnTess(current, normal, nullptr)) || FAILED(GetTangentOnTess(current, t1, step, 0, nullptr)))
    return -1.0;
  const double back[3] = {-t1[0], -t1[1], -t1[2]};
  const double angle = std::acos(std::clamp(VyrMathVector(t2).Dot(back), -1.0, 1.0));
  double turn[3];
  (VyrMathVector(t2) ^ VyrMathVector(back)).GetCoord(turn);
  // The arc cosine alone cannot tell a left turn from a right one. With normal (0,0,1) and t1
  // (1,0,0), t2 (0,1,0) gives a turn along the normal and pi / 2, while t2 (0,-1,0) gives a turn
  // against it and 3 pi / 2. The small margin keeps aligned directions at the plain angle.
  return VyrMathVector(normal).Dot(turn) < -1e-12 ? 2.0 * std::numbers::pi - angle : angle;
}

namespace
{
// The angle at a point between two directions, in degrees: oriented about the normal when both
// directions stand well off it, their plain angle otherwise.
double AngleAbout(const double* point, const double* towards, const double* back, const double* normal)
{
  const double offNormal1 = Degrees(std::acos(std::clamp(VyrMathVector(normal).Dot(back), -1.0, 1.0)));
  const double offNormal2 = Degrees(std::acos(std::clamp(VyrMathVector(normal).Dot(towards), -1.0, 1.0)));
  // A direction close to the normal has little extent across it, so a rotation about the normal
  // would be poorly defined. At 10 degrees off the normal, for instance, the plain angle is
  // returned, which never exceeds 180.
  if (offNormal1 >= 20.0 && offNormal1 <= 160.0 && offNormal2 >= 20.0 && offNormal2 <= 160.0)
  {
    // GetAngle is given points rather than directions, so both are laid off from the vertex.
    const double a[3] = {point[0] + towards[0], point[1] + towards[1], point[2] + towards[2]};
    const double b[3] = {point[0] + back[0], point[1] + back[1], point[2] + back[2]};
    return VyrQelMath::GetAngle(point, a, b, normal, kAngleTolerance);
  }
  return Degrees(std::acos(std::clamp(VyrMathVector(back).Dot(towards), -1.0, 1.0)));
}
}  // namespace

// The angle at the vertex joining this use to next is given in degrees, unlike GetOrientedAngle,
// with -1 for failure. It is oriented about the mean of the two uses' normals, or is the plain
// angle when no normal can be had.
double VyrQelTopEdgeUse::GetOriented3DAngle(VyrQelTopEdgeUse* next, unsigned char sameContour, double step,
                                            unsigned char mode) const
{
  if (!next)
    return -1.0;
  if (sameContour == 1 && next->GetContour() != _Contour)
  {
    VYR_QEL_LOG_ERROR("\"invalid contour\"", E_FAIL);
    return -1.0;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopVertex* nextStart = nullptr;
  VyrQelTopVertex* nextEnd = nullptr;
  GetCurrentVertices(start, end);
  next->GetCurrentVertices(nextStart, nextEnd);
  if (!start || !end || !nextStart || !nextEnd || !_Edge || !next->_Edge)
    return -1.0;
  if (end != nextStart)
  {
    VYR_QEL_LOG_ERROR("\"invalid vertex\"", E_FAIL);
    return -1.0;
  }
  const bool closed = start == end;
  const bool nextClosed = nextStart == nextEnd;
  // Two different closed uses sharing their vertex are refused; a closed use followed by itself
  // goes on.
  if (next != this && closed && nextClosed)
    return -1.0;
  // The direction leaving the vertex back into this use, and the one leaving it into next.
  double back[3];
  if (!closed)
  {
    if (FAILED(GetTangentOnTess(end, back, step, mode, nullptr)))
    {
      VYR_QEL_LOG_ERROR("\"GetTangentOnTess03 failed\"", E_FAIL);
      return -1.0;
    }
    Scale(back, -1.0);
  }
  else
  {
    const double length = _Edge->GetLengthOnTess();
    // Both ends of a closed edge are the same vertex, so the vertex cannot say which end is meant
    // and the abscissa does: the use ends at the full length when positive and at 0 when negative.
    // The scaling below then points the tangent back into the use.
    if (FAILED(_Edge->GetTangentOnTess(IsPositive() ? length : 0.0, back, step, mode)))
    {
      // An edge without length is expected to have no tangent, so its failure is not logged.
      if (length + 1.0 != 1.0)
        VYR_QEL_LOG_ERROR("\"GetTangentOnTess01 failed\"", E_FAIL);
      return -1.0;
    }
    Scale(back, IsPositive() ? -1.0 : 1.0);
  }
  double towards[3];
  if (!nextClosed)
  {
    if (FAILED(next->GetTangentOnTess(nextStart, towards, step, mode, nullptr)))
    {
      VYR_QEL_LOG_ERROR("\"GetTangentOnTess04 failed\"", E_FAIL);
      return -1.0;
    }
  }
  else
  {
    const double length = next->_Edge->GetLengthOnTess();
    if (FAILED(next->_Edge->GetTangentOnTess(next->IsPositive() ? length : 0.0, towards, step, mode)))
    {
      if (length + 1.0 != 1.0)
        VYR_QEL_LOG_ERROR("\"GetTangentOnTess02 failed\"", E_FAIL);
      return -1.0;
    }
    if (!next->IsPositive())
      Scale(towards, -1.0);
  }
  double n1[3] = {0.0, 0.0, 0.0};
  double n2[3] = {0.0, 0.0, 0.0};
  // The results are not checked because a normal that was refused stays null, and the lengths
  // tested below show which of the two can be used.
  GetNormalOnTess(end, n1, nullptr);
  next->GetNormalOnTess(end, n2, nullptr);
  const bool has1 = VyrMathVector(n1).Norm() > kSmall;
  const bool has2 = VyrMathVector(n2).Norm() > kSmall;
  double normal[3] = {n1[0] + n2[0], n1[1] + n2[1], n1[2] + n2[2]};
  if (has1 && !has2)
    std::copy(n1, n1 + 3, normal);
  else if (!has1 && has2)
    std::copy(n2, n2 + 3, normal);
  // Two opposite normals cancel in the sum and leave nothing to orient about, so this case too
  // falls back to the plain angle.
  if (!(has1 || has2) || !Normalize(normal))
    return Degrees(std::acos(std::clamp(VyrMathVector(back).Dot(towards), -1.0, 1.0)));
  double point[3];
  end->GetCurrentCoor(point);
  return AngleAbout(point, towards, back, normal);
}

// Here the angle, in degrees, is taken at a point inside or at the end of the use, between the
// points one step before and one step after it along the contour. It follows chords, not tangents,
// so the step decides how much of the contour's shape is smoothed.
double VyrQelTopEdgeUse::GetOriented3DAngle(double abscissa, double step, unsigned char) const
{
  const VyrQelTessCurve* curve = _Edge ? _Edge->GetCurveOnSupport() : nullptr;
  const double length = _Edge ? _Edge->GetLengthOnTess() : -1.0;
  if (!_Contour || !curve || length + 1.0 == 1.0 || abscissa < 0.0 || abscissa > length)
    return -1.0;
  double point[3];
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, point);
  double normal[3];
  if (FAILED(GetNormalOnTess(abscissa, normal, nullptr)))
    return -1.0;
  VyrQelTopEdgeUse* before = nullptr;
  VyrQelTopEdgeUse* after = nullptr;
  double beforeAbscissa = 0.0;
  double afterAbscissa = 0.0;
  // A step may leave this use and end on a neighbour in the contour, so each point comes back with
  // the use it lies on and its abscissa there.
  if (FAILED(_Contour->ComputeStep(this, abscissa, -step, before, beforeAbscissa)) ||
      FAILED(_Contour->ComputeStep(this, abscissa, step, after, afterAbscissa)) || !before || !after)
    return -1.0;
  double pointBefore[3];
  double pointAfter[3];
  if (before == after && before != this)
  {
    // The contour is shorter than two steps: the two vertices of this use stand for the neighbours.
    if (_Contour->GetNumberOfComponents() != 2)
      return -1.0;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    GetCurrentVertices(start, end);
    if (!start || !end || start == end)
      return -1.0;
    start->GetCurrentCoor(pointBefore);
    end->GetCurrentCoor(pointAfter);
  }
  else
  {
    const VyrQelTessCurve* beforeCurve = before->_Edge ? before->_Edge->GetCurveOnSupport() : nullptr;
    const VyrQelTessCurve* afterCurve = after->_Edge ? after->_Edge->GetCurveOnSupport() : nullptr;
    if (!beforeCurve || !afterCurve)
      return -1.0;
    // Each point is sought from the start of its own curve: the segment found for the point at the
    // abscissa may lie beyond either of them, and a search only moves forward from its hint.
    int beforeSegment = 0;
    int afterSegment = 0;
    beforeCurve->GetCoorOnTess(beforeAbscissa, beforeSegment, pointBefore);
    afterCurve->GetCoorOnTess(afterAbscissa, afterSegment, pointAfter);
  }
  // Both directions leave the point, as AngleAbout expects; a neighbour that falls on the point
  // itself gives a null direction and no angle.
  double back[3] = {pointBefore[0] - point[0], pointBefore[1] - point[1], pointBefore[2] - point[2]};
  double towards[3] = {pointAfter[0] - point[0], pointAfter[1] - point[1], pointAfter[2] - point[2]};
  if (!Normalize(back) || !Normalize(towards))
    return -1.0;
  return AngleAbout(point, towards, back, normal);
}

namespace
{
// An address as the traces print it: its low 32 bits in hexadecimal.
unsigned Address(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)); }
} // namespace

// A missing edge, vertex or contour is printed as tag 0, so the trace also works on a use that is
// only partly linked.
void VyrQelTopEdgeUse::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("Adresse de l'edgeUse : %x    ", Address(this));
  print.TraPrint("Edge associe = %u(%c %c)", _Edge ? _Edge->GetTag() : 0u, IsPositive() ? '+' : '-',
                 IsInWire() ? 'W' : ' ');
  print.TraPrint(", next EdgeUse radiale = %p\n", static_cast<const void*>(_NextRadial));
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  print.TraPrint("Vertices de l'edgeUse : reels = %u %u ", start ? start->GetTag() : 0u, end ? end->GetTag() : 0u);
  print.TraPrint("Contour associe = %u \n", _Contour ? _Contour->GetTag() : 0u);
  // The wire is printed only while the use is flagged as being in one, whatever the pointer holds.
  print.TraPrint("edgeUse fils de l'edgeUse : %x  (Wire=%x)\n", Address(_FirstChild),
                 Address(IsInWire() ? _WireUse : nullptr));
}

// Both figures are the same: with room for four parents and 8-byte pointers, the array adds 32
// bytes to the size of the use, and without an array it adds nothing.
void VyrQelTopEdgeUse::SizeOf(unsigned& allocated, unsigned& used) const
{
  // Every slot the parents array holds counts, filled or not.
  allocated = used =
      sizeof(VyrQelTopEdgeUse) + static_cast<unsigned>((_Parents ? _Parents->Capacity() : 0) * sizeof(void*));
}
