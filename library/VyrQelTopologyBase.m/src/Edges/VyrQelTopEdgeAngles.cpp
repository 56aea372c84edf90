// The angles of an edge: between its faces and across its material.
#include "VyrQelTopEdge.h"

#include "VyrCell.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kStepOfSize = 0.01;          // of the topology size: the step of the inner angle
constexpr double kNegativeNoise = 1e-6;       // a slightly negative angle counts as 0
constexpr double kUndecidedNegative = 0.001;  // between these, the tessellated faces decide
// Fraction of the radius of a circle whose area is the mean area of the two faces. It sets how far
// the near-flat check in GetMaterialAngleOnGeom steps away from the edge.
constexpr double kProjectionOfRadius = 0.01;
constexpr double kShortWindowOfScale = 1e-6;  // a window shorter than this fraction of the scale is refused
// A floor for the window measures, whatever the caller asks for, and also the number of sharp
// samples GetAngleBetweenNormals needs before it reports a ratio above 0.
constexpr int kFewestSamples = 3;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The material angle from the two material directions and the tangent, in (-pi, pi]; false when
// the cross product has no length.
bool MaterialAngle(const double* m1, const double* m2, const double* tangent, double& angle)
{
  double c[3] = {tangent[1] * m2[2] - tangent[2] * m2[1], tangent[2] * m2[0] - tangent[0] * m2[2],
                 tangent[0] * m2[1] - tangent[1] * m2[0]};
  const double length = VyrMathVector(c).Norm();
  // True only for a length around 1e-16 or less, where the division below would be meaningless.
  // The caller's angle is then left as it was.
  if (length + 1.0 == 1.0)
    return false;
  for (double& component : c)
    component /= length;
  // atan2 takes both the sine and the cosine part, so it tells the two sides of the edge apart. An
  // acos of m1.m2 alone would give pi/2 for both directions of the example.
  angle = std::atan2(std::clamp(VyrMathVector(m1).Dot(c), -1.0, 1.0),
                     std::clamp(VyrMathVector(m1).Dot(m2), -1.0, 1.0));
  return true;
}

// Scales v in place. On false v is unchanged, which happens when the vector has cancelled out,
// such as the sum of two opposite normals.
bool Normalise(double* v)
{
  const double length = VyrMathVector(v).Norm();
  if (length + 1.0 == 1.0)
    return false;
  for (int i = 0; i < 3; ++i)
    v[i] /= length;
  return true;
}

// The window [low, high] of the edge that the measures sample: the two abscissas when given, sorted
// and clamped into [0, length], else the whole edge.
void Window(double length, const double* fromAbscissa, const double* toAbscissa, double& low, double& high)
{
  low = fromAbscissa ? *fromAbscissa : 0.0;
  high = toAbscissa ? *toAbscissa : length;
  if (low > high)
    std::swap(low, high);
  low = std::clamp(low, 0.0, length);
  high = std::clamp(high, 0.0, length);
}

// The abscissa of sample k of count in the window.
double SampleAt(double low, double high, int k, int count)
{
  return std::clamp(low + k * (high - low) / (count + 1), low, high);
}

// The host's debug drawing of the edge's topology, when the topology offers it.
VyrIQelTopologyVisuDebug_var VisuOf(const VyrQelTopManager* manager)
{
  VyrIQelTopologyVisuDebug_var visu;
  if (VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr)
    topology->QueryInterface(IID_VyrIQelTopologyVisuDebug, reinterpret_cast<void**>(&visu));
  return visu;
}

// The first two active uses of an edge; E_NOTIMPL on a third.
HRESULT TwoActiveUses(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second)
{
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  first = uses.Next();
  second = first ? uses.Next() : nullptr;
  if (second && uses.Next())
    return E_NOTIMPL;
  return S_OK;
}
}  // namespace

// Mean angle in radians between the two faces' normals at a quarter, a half and three quarters of
// the length. It is unsigned: perpendicular normals give pi/2 whether the edge is convex or
// concave. A third active use returns -1, while a missing second use, curve or length returns 0,
// the same value as for a flat edge.
double VyrQelTopEdge::GetAngleBetweenFaces()
{
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (FAILED(TwoActiveUses(this, first, second)))
    return -1.0;
  const double length = GetLengthOnTess();
  if (!second || !_CurveOnSupport || length <= DBL_EPSILON)
    return 0.0;
  double sum = 0.0;
  for (int k = 1; k <= 3; ++k)
  {
    double n1[3];
    double n2[3];
    first->GetNormalOnTess(k * length / 4.0, n1, nullptr);
    second->GetNormalOnTess(k * length / 4.0, n2, nullptr);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN. The clamp prevents that.
    sum += std::acos(std::clamp(VyrMathVector(n1).Dot(n2), -1.0, 1.0));
  }
  return sum / 3.0;
}

// When onGeometry is set, a failed geometric measure falls through to the tessellation. Values the
// failed attempt left in the outputs do no harm, because GetMaterialAngleOnTess resets them before
// it measures.
HRESULT VyrQelTopEdge::GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean,
                                        unsigned char onGeometry, VyrQelTopologicalObject* object) const
{
  if (onGeometry)
  {
    const HRESULT onCad = GetMaterialAngleOnGeom(samples, minimum, maximum, mean, object);
    if (SUCCEEDED(onCad))
      return onCad;
  }
  return GetMaterialAngleOnTess(samples, minimum, maximum, mean, object);
}

// Measures the angle at evenly spaced inner points and brings it into one full turn, in radians.
// Samples that cannot be measured are left out of the mean, and the call fails when none remain,
// which includes samples below 1. On failure the outputs hold the starting values 2 pi, 0 and 0.
HRESULT VyrQelTopEdge::GetMaterialAngleOnTess(int samples, double& minimum, double& maximum, double& mean,
                                              VyrQelTopologicalObject* object) const
{
  minimum = kTwoPi;
  maximum = 0.0;
  mean = 0.0;
  const double length = GetLengthOnTess();
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the edge has no length");
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  short firstOrientation = 1;
  short secondOrientation = 1;
  // An object picks the uses and their orientations within it. Without one the two active uses are
  // taken, and both orientations stay at 1.
  if (object)
  {
    VYR_TRY(GetEdgeUse(object, first, second, firstOrientation, secondOrientation));
    if (!first || !second)
      return VYR_FAIL("the edge has not two uses in the object");
  }
  else
    VYR_TRY(TwoActiveUses(const_cast<VyrQelTopEdge*>(this), first, second));
  if (!first || !second)
    return VYR_FAIL("the edge has not two active uses");
  const double step = length / 100.0;
  int measured = 0;
  double sum = 0.0;
  for (int k = 1; k <= samples; ++k)
  {
    // The vertices are left out: 3 samples on a length of 8 fall at 2, 4 and 6.
    const double abscissa = std::clamp(k * length / (samples + 1), 0.0, length);
    double m1[3];
    double m2[3];
    double tangent[3];
    if (FAILED(first->GetMatDirOnTess(abscissa, step, m1, object)) ||
        FAILED(second->GetMatDirOnTess(abscissa, step, m2, object)) ||
        FAILED(GetTangentOnTess(abscissa, tangent, step, 0)))
      continue;
    // The tangent must run the way the first use runs inside the object, so a negative use and a
    // negative orientation cancel each other. A wrong sign would turn an angle of pi/2 into 3
    // pi/2.
    const double sign = (first->IsPositive() ? 1.0 : -1.0) * (firstOrientation < 0 ? -1.0 : 1.0);
    for (double& component : tangent)
      component *= sign;
    double angle = 0.0;
    if (!MaterialAngle(m1, m2, tangent, angle))
      continue;
    // MaterialAngle reports the far half of the turn as negative: -pi/2 becomes 3 pi/2.
    if (angle < 0.0)
      angle += kTwoPi;
    minimum = std::min(minimum, angle);
    maximum = std::max(maximum, angle);
    sum += angle;
    ++measured;
  }
  if (measured == 0)
    return VYR_FAIL("no sample along the edge gave a material angle");
  mean = sum / measured;
  return S_OK;
}

// Measures one place, given as a fraction of the edge. The two material directions and the tangent
// are each tried on the geometry and fall back to the tessellation separately, so one angle may
// mix both sources. It fails only if a fallback fails too or the vectors give no angle.
HRESULT VyrQelTopEdge::GetMaterialAngleOnGeom(double ratio, VyrQelTopEdgeUse* first, VyrQelTopEdgeUse* second,
                                              short orientation, VyrQelTopologicalObject* object, double& angle) const
{
  if (!first || !second)
    return E_UNEXPECTED;
  const double t = std::clamp(ratio, 0.0, 1.0);
  const double length = GetLengthOnTess();
  // The geometric calls take the fraction t, while the tessellated ones take a length along the
  // edge, so both forms are kept.
  const double abscissa = length * t;
  const double step = length / 100.0;
  double m1[3];
  double m2[3];
  double tangent[3];
  if (FAILED(first->GetMatDirOnGeom(t, m1, object)))
    VYR_TRY(first->GetMatDirOnTess(abscissa, step, m1, object));
  if (FAILED(second->GetMatDirOnGeom(t, m2, object)))
    VYR_TRY(second->GetMatDirOnTess(abscissa, step, m2, object));
  if (FAILED(GetTangentOnGeom(t, tangent)))
    VYR_TRY(GetTangentOnTess(abscissa, tangent, step, 0));
  const double sign = (first->IsPositive() ? 1.0 : -1.0) * (orientation < 0 ? -1.0 : 1.0);
  for (double& component : tangent)
    component *= sign;
  double a = 0.0;
  if (!MaterialAngle(m1, m2, tangent, a))
    return VYR_FAIL("the material directions and the tangent give no angle");
  // Around 0 a tiny error would make the angle jump between 0 and a full turn, so negative values
  // are split into bands. -0.5 becomes about 5.78, -5e-7 counts as noise and gives 0, and -0.0005
  // lies in the undecided band and goes on to the tessellated faces.
  if (a < -kUndecidedNegative)
    angle = a + kTwoPi;
  else if (a >= 0.0)
    angle = a;
  else if (a > -kNegativeNoise)
    angle = 0.0;
  else
  {
    // Nearly flat and slightly negative: the tessellated faces decide the side.
    VyrQelTopEdgeUse* local = nullptr;
    double localAbscissa = 0.0;
    const VyrQelTopFace* face1 = first->GetFace(abscissa, local, localAbscissa);
    const VyrQelTopFace* face2 = second->GetFace(abscissa, local, localAbscissa);
    VyrQelTessFace* tess1 = face1 ? face1->GetTessFace() : nullptr;
    VyrQelTessFace* tess2 = face2 ? face2->GetTessFace() : nullptr;
    if (!tess1 || !tess2)
      return VYR_FAIL("a face beside the edge has no tessellated face");
    // The step follows the size of the faces rather than the length of the edge. If both areas
    // equal pi, the radius is 1 and the step is 0.01.
    const double radius = std::sqrt((face1->GetArea() + face2->GetArea()) / 2.0 / std::numbers::pi);
    if (radius > 1e-8)
    {
      double p1[3];
      double p2[3];
      // Both directions are projected before the angle is measured again, so a projected direction
      // is never compared with an unprojected one.
      if (SUCCEEDED(GetProjectedDirOnTess(t, kProjectionOfRadius * radius, m1, tess1, p1)) &&
          SUCCEEDED(GetProjectedDirOnTess(t, kProjectionOfRadius * radius, m2, tess2, p2)))
        MaterialAngle(p1, p2, tangent, a);
    }
    // The undecided case ends as exactly 0 or exactly a full turn. If the faces were too small or
    // a projection failed, a still holds the first negative value, which normally gives the full
    // turn.
    angle = a < -kNegativeNoise ? kTwoPi : 0.0;
  }
  return S_OK;
}

// Looks up the two uses in the object and hands over to the overload above. A use left null by the
// lookup comes back as E_UNEXPECTED from there. The first use's orientation alone is passed on,
// since it fixes the direction of the tangent.
HRESULT VyrQelTopEdge::GetMaterialAngleOnGeom(double ratio, double& angle, VyrQelTopologicalObject* object) const
{
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  short firstOrientation = 1;
  short secondOrientation = 1;
  VYR_TRY(GetEdgeUse(object, first, second, firstOrientation, secondOrientation));
  return GetMaterialAngleOnGeom(ratio, first, second, firstOrientation, object, angle);
}

// Looks up the uses once and measures at the fractions k / (samples + 1): 4 samples give 0.2, 0.4,
// 0.6 and 0.8. Failed samples are skipped, and the call fails when none succeeds, which lets
// GetMaterialAngle try the tessellation instead.
HRESULT VyrQelTopEdge::GetMaterialAngleOnGeom(int samples, double& minimum, double& maximum, double& mean,
                                              VyrQelTopologicalObject* object) const
{
  minimum = kTwoPi;
  maximum = 0.0;
  mean = 0.0;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  short firstOrientation = 1;
  short secondOrientation = 1;
  if (samples < 1 || FAILED(GetEdgeUse(object, first, second, firstOrientation, secondOrientation)) || !first ||
      !second)
    return VYR_FAIL("no samples, or the edge has not two uses in the object");
  int measured = 0;
  double sum = 0.0;
  for (int k = 1; k <= samples; ++k)
  {
    double angle = 0.0;
    if (FAILED(GetMaterialAngleOnGeom(static_cast<double>(k) / (samples + 1), first, second, firstOrientation, object,
                                      angle)))
      continue;
    minimum = std::min(minimum, angle);
    maximum = std::max(maximum, angle);
    sum += angle;
    ++measured;
  }
  if (measured == 0)
    return VYR_FAIL("no sample along the edge gave a material angle");
  mean = sum / measured;
  return S_OK;
}

// Differs from GetMaterialAngle in what triggers the tessellation: a sample whose cell is missing
// or is not one-dimensional, not a failed measure. If the cells are fine but no sample gives an
// angle, the call fails without trying the tessellated version.
HRESULT VyrQelTopEdge::GetMaterialAngleGeometryFirst(int samples, double& minimum, double& maximum, double& mean,
                                                     VyrQelTopologicalObject* object) const
{
  minimum = kTwoPi;
  maximum = 0.0;
  mean = 0.0;
  if (samples < 1)
    return VYR_FAIL("no samples");
  const double length = GetLengthOnTess();
  double sum = 0.0;
  int successes = 0;
  for (int i = 1; i <= samples; ++i)
  {
    const double position = static_cast<double>(i) / (samples + 1);
    const VyrCell* cell = GetVyrCell(position * length);
    // One unsuitable cell abandons the whole geometric measure, including the samples already
    // summed. The tessellated version then resets the outputs and measures again from the first
    // sample, so results of the two methods are not averaged together here.
    if (!cell || cell->GetDimension() != 1)
      return GetMaterialAngleOnTess(samples, minimum, maximum, mean, object);
    double angle = 0.0;
    if (FAILED(GetMaterialAngleOnGeom(position, angle, object)))
      continue;
    minimum = std::min(minimum, angle);
    maximum = std::max(maximum, angle);
    sum += angle;
    ++successes;
  }
  if (successes == 0)
    return VYR_FAIL("no sample along the edge gave a material angle on the geometry");
  mean = sum / successes;
  return S_OK;
}

// Finds the unit direction that a step along direction really takes on the tessellated face: it
// moves straight through space from the edge, locates the moved point on the face, and normalises
// the vector from the edge point to where it landed.
HRESULT VyrQelTopEdge::GetProjectedDirOnTess(double ratio, double step, double* direction, VyrQelTessFace* tessFace,
                                             double* result) const
{
  if (!direction || !tessFace || !result)
    return E_INVALIDARG;
  const double t = std::clamp(ratio, 0.0, 1.0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  const double length = GetLengthOnTess();
  if (!start || !end || length + 1.0 == 1.0)
    return VYR_FAIL("the edge has no current vertices or no length");
  // The start vertex's point serves as a template that already belongs to the support. It is
  // copied, so the moves below do not touch the vertex.
  VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
  LocatePoint(length * t, &point);
  double q[3];
  // The edge point has to be saved now, because the same object is moved and relocated below and
  // both places are needed for the difference.
  point.GetCoordinates(q);
  const double moved[3] = {q[0] + step * direction[0], q[1] + step * direction[1], q[2] + step * direction[2]};
  point.SetCoordinates(moved);
  VYR_TRY(point.LocateOnSupport(tessFace, 0, 0, nullptr));
  double located[3];
  point.GetCoordinates(located);
  double d[3] = {located[0] - q[0], located[1] - q[1], located[2] - q[2]};
  const double distance = VyrMathVector(d).Norm();
  // A step that lands back on its starting point has no direction, so this fails instead of
  // dividing by zero.
  if (distance + 1.0 == 1.0)
    return VYR_FAIL("the moved point located on the face does not move");
  for (int i = 0; i < 3; ++i)
    result[i] = d[i] / distance;
  return S_OK;
}

// Mean angle in degrees of the edge's polyline at its inner points between two abscissas. The
// result is 0 for a measured angle, 1 when the range holds just two points, 2 when the whole
// polyline has two points or no inner point could be decided, and -1 for unusable input. Cases 1
// and 2 set the angle to 180, and -1 leaves it at 0.
int VyrQelTopEdge::Get3DAngle(double fromAbscissa, double toAbscissa, double& angle) const
{
  constexpr double kStraight = 180.0;
  constexpr double kUndecided = 360.0;
  constexpr int kWidenings = 5;
  angle = 0.0;
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const double length = GetLengthOnTess();
  if (!_CurveOnSupport || !specifications || length <= DBL_EPSILON || fromAbscissa < 0.0 ||
      toAbscissa > length || _CurveOnSupport->GetNumberOfPoints() < 2)
    return -1;
  if (_CurveOnSupport->GetNumberOfPoints() == 2)
  {
    angle = kStraight;
    return 2;
  }
  // Too few points between the abscissas: widen the range a little at a time.
  double* xyz = nullptr;
  int count = 0;
  // Each attempt moves the start down by a tenth and the end up by a tenth, within the edge: 10 to
  // 20 becomes 9 to 22, then 8.1 to 24.2. A start at 0 stays there.
  for (int attempt = 0; attempt < kWidenings; ++attempt)
  {
    // GetCoordinates hands back an array that this method has to free, so the previous one is
    // released before each new attempt and the last one on every way out.
    delete[] xyz;
    xyz = nullptr;
    count = _CurveOnSupport->GetCoordinates(fromAbscissa, toAbscissa, xyz, specifications->GetScaleFactor(),
                                            -1.0);
    // Leaving before the range is widened again keeps the abscissas in step with the points in
    // xyz. The normals below are placed by that same range.
    if (count >= 3)
      break;
    fromAbscissa = std::max(0.0, 0.9 * fromAbscissa);
    toAbscissa = std::min(length, 1.1 * toAbscissa);
  }
  if (count < 2)
  {
    delete[] xyz;
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Invalid number of points", E_FAIL);
    return -1;
  }
  if (count == 2)
  {
    delete[] xyz;
    angle = kStraight;
    return 1;
  }
  VyrQelTopEdgeUseIterator uses(const_cast<VyrQelTopEdge*>(this), 1, nullptr);
  VyrQelTopEdgeUse* first = uses.Next();
  double sum = 0.0;
  int taken = 0;
  // Takes overlapping triples, so 5 points give 3 angles. The inner point's abscissa is worked out
  // as if the points were evenly spaced: for a range from 0 to 8 with 5 points the first inner
  // point is put at 2.
  for (int i = 0; first && i + 2 < count; ++i)
  {
    // The normal of the first active use's face at the inner point's place along the range.
    const double at = fromAbscissa + (toAbscissa - fromAbscissa) * (i + 1) / (count - 1);
    double normal[3];
    if (FAILED(first->GetNormalOnTess(at, normal, nullptr)))
      continue;
    // The corner point goes first, followed by its two neighbours. The value 360 is treated as no
    // answer and kept out of the mean.
    const double value =
        VyrQelMath::GetAngle(xyz + 3 * (i + 1), xyz + 3 * i, xyz + 3 * (i + 2), normal, 1e-6);
    if (value == kUndecided)
      continue;
    sum += value;
    ++taken;
  }
  delete[] xyz;
  // This also covers an edge without an active use, since the loop above then never runs.
  if (taken == 0)
  {
    angle = kStraight;
    return 2;
  }
  angle = sum / taken;
  return 0;
}

// Angle in radians, from 0 to pi, between one vector per face. Without displacement or direction
// the vectors are the normals at the edge; direction alone uses the material directions;
// displacement alone uses the normals a little way into each face; both together use the
// directions from the edge to those displaced points. For coplanar faces with equal normals, the
// normals give 0 and the directions give pi.
HRESULT VyrQelTopEdge::GetAngleBetweenFaces(int samples, double& minimum, double& maximum, double& mean,
                                            double displacement, unsigned char direction, double* fromAbscissa,
                                            double* toAbscissa, unsigned char debug) const
{
  minimum = kTwoPi;
  maximum = 0.0;
  mean = kTwoPi;
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("the edge's manager has no mesh specifications");
  VyrIQelTopologyVisuDebug_var visu;
  if (debug)
  {
    visu = VisuOf(manager);
    if (!visu)
      return VYR_FAIL("the debug view is not available");
  }
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  if (TwoActiveUses(const_cast<VyrQelTopEdge*>(this), uses[0], uses[1]) == E_NOTIMPL)
    return VYR_QEL_LOG_ERROR("Not usable for non manifold topology", E_NOTIMPL);
  if (!uses[1])
    return VYR_FAIL("the edge does not have two active uses");
  if (!_CurveOnSupport)
    return E_UNEXPECTED;
  const double length = GetLengthOnTess();
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the edge has no length");
  double low = 0.0;
  double high = length;
  Window(length, fromAbscissa, toAbscissa, low, high);
  if (high - low < kShortWindowOfScale * specifications->GetScaleFactor())
    return VYR_FAIL("the measured window of the edge is too short");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the edge has lost a current vertex");

  const double halfSize = 0.5 * specifications->GetMaxSize();
  // The requested number is an upper limit, with a floor of 3. A window of 10 and a maximum size
  // of 4 ask for 1 + 10 / 2 = 6 samples: a request for 20 gives 6, for 4 gives 4 and for 1 gives
  // 3.
  int count = halfSize > 0.0 ? 1 + static_cast<int>((high - low) / halfSize) : samples;
  count = std::max(std::min(count, samples), kFewestSamples);
  mean = 0.0;
  const bool displaced = displacement > DBL_EPSILON;
  const double step = length / 100.0;
  double sum = 0.0;
  int taken = 0;
  for (int k = 1; k <= count; ++k)
  {
    const double abscissa = SampleAt(low, high, k, count);
    double p[3];
    int segment = 0;
    _CurveOnSupport->GetCoorOnTess(abscissa, segment, p);
    // The polyline's own tangent over a hundredth of the edge, with no floor of the scale: on a short
    // edge a wider span would straighten its bends.
    double tangent[3] = {0.0, 0.0, 0.0};
    // The tangent is needed only to build the material direction, so a failure here must not drop
    // samples that compare plain normals.
    if ((displaced || direction) && FAILED(_CurveOnSupport->GetTangent(abscissa, tangent, step, 0)))
      continue;
    double vectors[2][3];
    double origins[2][3];
    bool measured = true;
    for (int side = 0; side < 2 && measured; ++side)
    {
      // Each side starts from its own copy, because placing and displacing the point on one face
      // would spoil it for the other.
      VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
      point.SetCoordinates(p);
      double normal[3];
      if (FAILED(GetPointOnSupportFromUse(&point, uses[side], abscissa)) || FAILED(point.EvalDirection(normal)))
      {
        measured = false;
        break;
      }
      double* vector = vectors[side];
      point.GetCoordinates(origins[side]);
      if (!displaced && !direction)
      {
        std::copy(normal, normal + 3, vector);
        continue;
      }
      // The material direction: across the edge into the face.
      const double sign = uses[side]->IsPositive() ? 1.0 : -1.0;
      // Tangent x normal, reversed for a negative use. With tangent (1,0,0) and normal (0,0,1) a
      // positive use gives (0,-1,0) and a negative one (0,1,0), so two coplanar faces with
      // opposite uses point away from each other.
      double material[3] = {sign * (tangent[1] * normal[2] - tangent[2] * normal[1]),
                            sign * (tangent[2] * normal[0] - tangent[0] * normal[2]),
                            sign * (tangent[0] * normal[1] - tangent[1] * normal[0])};
      const double norm = VyrMathVector(material).Norm();
      if (norm + 1.0 == 1.0)
      {
        measured = false;
        break;
      }
      for (double& component : material)
        component /= norm;
      if (!displaced)
      {
        std::copy(material, material + 3, vector);
        continue;
      }
      // The point follows the face's surface instead of leaving it along the straight direction,
      // so the normal or position read next belongs to the face.
      point.Displace(material, displacement, nullptr, VyrQelPointOnSupport::Geodesic);
      point.GetCoordinates(origins[side]);
      if (!direction)
      {
        if (FAILED(point.EvalDirection(vector)))
          measured = false;
        continue;
      }
      const double* moved = point.GetCoordinates();
      // Measured from the curve point p, which both sides share, and not from the point as placed
      // on this face.
      double towards[3] = {moved[0] - p[0], moved[1] - p[1], moved[2] - p[2]};
      const double away = VyrMathVector(towards).Norm();
      if (away + 1.0 == 1.0)
      {
        measured = false;
        break;
      }
      for (int i = 0; i < 3; ++i)
        vector[i] = towards[i] / away;
    }
    // A sample counts only when both faces gave a vector; the mean is divided by taken, not by
    // count.
    if (!measured)
      continue;
    if (visu)
    {
      VyrTrace& print = *VyrQelTraceServices::_Print;
      const char* formats[2] = {">>>>>>>> point:%d, x=%f, y=%f, Z=%f\n", ">>>>>>>> point2:%d, x=%f, y=%f, Z=%f\n"};
      for (int side = 0; side < 2; ++side)
      {
        visu->DrawPoint(origins[side], VyrIQelTopologyVisuDebug::Debug, 1, 0);
        visu->DrawVector(origins[side], vectors[side], VyrIQelTopologyVisuDebug::Debug);
        print.TraPrint(formats[side], k, origins[side][0], origins[side][1], origins[side][2]);
      }
    }
    const double angle = std::acos(std::clamp(VyrMathVector(vectors[0]).Dot(vectors[1]), -1.0, 1.0));
    minimum = std::min(minimum, angle);
    maximum = std::max(maximum, angle);
    sum += angle;
    ++taken;
  }
  if (taken == 0)
    return VYR_FAIL("no sample of the edge gave an angle between its faces");
  mean = sum / taken;
  return S_OK;
}

// -- Sharpness and openings along the edge ----------------------------------------------------------------

namespace
{
// The checks shared by the sampled measures between the two faces: two active uses (E_NOTIMPL on a
// third, E_FAIL with fewer), the global specifications, a curve of some length, both current vertices
// and a window that is not too short.
HRESULT SampledSides(const VyrQelTopEdge& edge, const double* fromAbscissa, const double* toAbscissa,
                     VyrQelTopEdgeUse* uses[2], double& length, double& low, double& high, double& scale)
{
  VYR_TRY(TwoActiveUses(const_cast<VyrQelTopEdge*>(&edge), uses[0], uses[1]));
  const VyrQelTopManager* manager = edge.GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  length = edge.GetLengthOnTess();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge.GetCurrentVertices(start, end);
  if (!uses[1] || !specifications || !edge.GetCurveOnSupport() || length + 1.0 == 1.0 || !start || !end)
    return E_FAIL;
  scale = specifications->GetScaleFactor();
  Window(length, fromAbscissa, toAbscissa, low, high);
  return high - low < kShortWindowOfScale * scale ? E_FAIL : S_OK;
}

// A 2D point of the edge's curve at abscissa, placed on the face of a use.
HRESULT PointOnUseFace(const VyrQelTopEdge& edge, VyrQelTopEdgeUse* use, double abscissa,
                       VyrQel2DPointOnSupport& point)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge.GetCurrentVertices(start, end);
  point = *start->GetPointOnSupport();
  double xyz[3];
  int segment = 0;
  edge.GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, xyz);
  point.SetCoordinates(xyz);
  return edge.GetPointOnSupportFromUse(&point, use, abscissa);
}
}  // namespace

// Sets ratio to the share of samples where the faces meet sharply and appends each sample's angle
// in degrees to angles when that is given. A failing sample ends the whole call instead of being
// skipped, so angles may then hold part of the values. The debug flag only requires the view to
// exist; nothing is drawn here.
HRESULT VyrQelTopEdge::GetAngleBetweenNormals(int samples, double displacement, double thresholdDegrees,
                                              double& ratio, VyrRawColldouble*& angles, double* fromAbscissa,
                                              double* toAbscissa, unsigned char debug) const
{
  constexpr double kFoldDegrees = 90.0;
  constexpr double kDeviationDegrees = 40.0;
  ratio = 0.0;
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || (debug && !VisuOf(manager)))
    return VYR_FAIL("the edge has no topology manager, or the debug view is missing");
  if (displacement < 0.0 || thresholdDegrees < 0.0 || thresholdDegrees > 360.0)
    return E_INVALIDARG;
  // Cosines are compared instead of angles, and the order reverses: with a threshold of 30 degrees
  // (0.866), an angle of 45 degrees (0.707) is below it and therefore sharp.
  const double thresholdCosine = std::cos(thresholdDegrees / kDegreesPerRadian);
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  double length = 0.0;
  double low = 0.0;
  double high = 0.0;
  double scale = 1.0;
  VYR_TRY(SampledSides(*this, fromAbscissa, toAbscissa, uses, length, low, high, scale));

  const int count = std::max(samples, kFewestSamples);
  const double step = length / 100.0;
  // A displacement under a millionth of the scale counts as none, and the normals at the edge are
  // compared directly.
  const bool displaced = displacement >= kShortWindowOfScale * scale;
  const double deviationCosine = std::cos(kDeviationDegrees / kDegreesPerRadian);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  int sharp = 0;
  for (int k = 1; k <= count; ++k)
  {
    const double abscissa = SampleAt(low, high, k, count);
    VyrQel2DPointOnSupport onCurve(*start->GetPointOnSupport());
    _CurveOnSupport->LocatePoint(&onCurve, abscissa, nullptr);
    double sides[2][3];
    double normals[2][3];
    for (int side = 0; side < 2; ++side)
    {
      double material[3];
      VYR_TRY(uses[side]->GetMatDirOnTess(abscissa, step, material, nullptr));
      VYR_TRY(uses[side]->GetNormalOnTess(abscissa, normals[side], nullptr));
      std::copy(normals[side], normals[side] + 3, sides[side]);
      if (!displaced)
        continue;
      // The normal of the face a little way into it, across the edge.
      VyrQel2DPointOnSupport moved(onCurve);
      VYR_TRY(GetPointOnSupportFromUse(&moved, uses[side], abscissa));
      moved.Displace(material, displacement, nullptr, VyrQelPointOnSupport::Geodesic);
      VYR_TRY(moved.EvalDirection(sides[side]));
    }
    double average[3] = {normals[0][0] + normals[1][0], normals[0][1] + normals[1][1], normals[0][2] + normals[1][2]};
    // Opposite normals cancel and leave no average direction, in which case the fold test below is
    // not applied.
    const bool averaged = Normalise(average);
    const double cosine = std::clamp(VyrMathVector(sides[0]).Dot(sides[1]), -1.0, 1.0);
    const double degrees = std::acos(cosine) * kDegreesPerRadian;
    bool isSharp = cosine < thresholdCosine;
    // A second chance for angles over 90 degrees that the threshold let through. With a threshold
    // of 120, sides 100 degrees apart that lean 50 degrees each from the average edge normal are
    // sharp, as both exceed 40. If one side stays within 40 degrees of the average, the sample is
    // not sharp.
    if (!isSharp && degrees > kFoldDegrees && averaged)
      isSharp = VyrMathVector(sides[0]).Dot(average) < deviationCosine &&
                VyrMathVector(sides[1]).Dot(average) < deviationCosine;
    if (isSharp)
      ++sharp;
    if (angles)
      angles->Append(degrees);
  }
  // One or two sharp samples are ignored: 2 out of 10 leave the ratio at 0, while 4 out of 10 give
  // 0.4.
  if (count >= kFewestSamples && sharp >= kFewestSamples)
    ratio = static_cast<double>(sharp) / count;
  return S_OK;
}

// Angle in radians between the two material directions, extended to a full turn by comparing them
// with the normals. The outputs start at extreme values, so a caller can recognise a measure that
// never took place.
HRESULT VyrQelTopEdge::GetInnerAngleBetweenFaces(double& minimum, double& maximum, double& mean) const
{
  constexpr int kFewestInnerSamples = 6;
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  mean = DBL_MAX;
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the mesh specifications are missing");
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  VYR_TRY(TwoActiveUses(const_cast<VyrQelTopEdge*>(this), first, second));
  const double length = GetLengthOnTess();
  if (!second || length <= DBL_EPSILON)
    return VYR_FAIL("the edge has not two active uses or has no length");
  const double size = specifications->GetMaxSize();
  // About one sample per maximum size, but at least 6: a length of 100 with size 10 gives 10, and
  // a length of 20 gives 6 instead of 2.
  const int count = std::max(size > 0.0 ? static_cast<int>(length / size) : 0, kFewestInnerSamples);
  const double step = kStepOfSize * size;
  mean = 0.0;
  double sum = 0.0;
  int taken = 0;
  for (int k = 1; k <= count; ++k)
  {
    const double abscissa = k * length / (count + 1);
    double n1[3];
    double n2[3];
    double m1[3];
    double m2[3];
    first->GetNormalOnTess(abscissa, n1, nullptr);
    second->GetNormalOnTess(abscissa, n2, nullptr);
    if (FAILED(first->GetMatDirOnTess(abscissa, step, m1, nullptr)) ||
        FAILED(second->GetMatDirOnTess(abscissa, step, m2, nullptr)))
      continue;
    double angle = std::acos(std::clamp(VyrMathVector(m1).Dot(m2), -1.0, 1.0));
    const double materials[3] = {m1[0] + m2[0], m1[1] + m2[1], m1[2] + m2[2]};
    const double normals[3] = {n1[0] + n2[0], n1[1] + n2[1], n1[2] + n2[2]};
    // acos cannot tell a ridge from a groove. For normals (0,0,1) and (1,0,0), material directions
    // (-1,0,0) and (0,0,-1) give a product of -2 and the angle stays pi/2; directions (1,0,0) and
    // (0,0,1) give 2 and the angle becomes 3 pi/2.
    if (VyrMathVector(materials).Dot(normals) > 0.0)
      angle = kTwoPi - angle;
    minimum = std::min(minimum, angle);
    maximum = std::max(maximum, angle);
    sum += angle;
    ++taken;
  }
  // Having no usable sample still returns S_OK, so the mean of -DBL_MAX is the sign to look for.
  // The minimum and maximum then keep their starting values too.
  mean = taken > 0 ? sum / taken : -DBL_MAX;
  return S_OK;
}

// Angle in degrees, from 0 to 180, between the directions leading from the edge into its two
// faces: a flat continuation gives 180 and a face folded back onto the other gives 0. With a
// distance, the direction to a point that far into the face replaces the one at the edge.
HRESULT VyrQelTopEdge::GetFacesAngleBetweenMatDir(int samples, double distance, double* fromAbscissa,
                                                  double* toAbscissa, double& minimum, double& maximum,
                                                  double& mean) const
{
  constexpr double kNoDisplacement = 1e-10;
  minimum = 360.0;
  maximum = 0.0;
  mean = 360.0;
  if (!GetTopManager())
    return VYR_FAIL("the edge has no topology manager");
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  double length = 0.0;
  double low = 0.0;
  double high = 0.0;
  double scale = 1.0;
  VYR_TRY(SampledSides(*this, fromAbscissa, toAbscissa, uses, length, low, high, scale));
  mean = 0.0;
  const int count = std::max(samples, kFewestSamples);
  const double step = length / 100.0;
  const bool displaced = distance >= kShortWindowOfScale * scale;
  double sum = 0.0;
  int taken = 0;
  for (int k = 1; k <= count; ++k)
  {
    const double abscissa = SampleAt(low, high, k, count);
    double sides[2][3];
    bool measured = true;
    for (int side = 0; side < 2 && measured; ++side)
    {
      // A missing material direction ends the call, whereas a point that cannot be placed or does
      // not move only drops the sample.
      VYR_TRY(uses[side]->GetMatDirOnTess(abscissa, step, sides[side], nullptr));
      if (!displaced)
        continue;
      // The direction from the edge to the point the material direction leads to on the face.
      VyrQel2DPointOnSupport point;
      if (FAILED(PointOnUseFace(*this, uses[side], abscissa, point)))
      {
        measured = false;
        break;
      }
      // Copied out before the displacement, because the point's coordinates change with it and the
      // vector needs both positions.
      double from[3];
      point.GetCoordinates(from);
      point.Displace(sides[side], distance, nullptr, VyrQelPointOnSupport::Geodesic);
      const double* to = point.GetCoordinates();
      double towards[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
      const double away = VyrMathVector(towards).Norm();
      if (away <= kNoDisplacement)
      {
        measured = false;
        break;
      }
      // Replaces the material direction that was just used for the displacement, so the comparison
      // below works the same with or without a distance.
      for (int i = 0; i < 3; ++i)
        sides[side][i] = towards[i] / away;
    }
    if (!measured)
      continue;
    const double degrees =
        std::acos(std::clamp(VyrMathVector(sides[0]).Dot(sides[1]), -1.0, 1.0)) * kDegreesPerRadian;
    minimum = std::min(minimum, degrees);
    maximum = std::max(maximum, degrees);
    sum += degrees;
    ++taken;
  }
  if (taken == 0)
    return VYR_FAIL("no sample along the edge gave an angle between the material directions");
  mean = sum / taken;
  return S_OK;
}
