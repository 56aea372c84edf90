/*
 * Keeps what is known about one face contour seen as a hole or an outer boundary: its measures,
 * convexity, planarity and shape. The factory builds a record, initializes it from the contour's
 * manager and support, and attaches it to the contour. Most answers are computed on demand and
 * then kept, either as status bits or as values where a negative number means not yet known. The
 * shape tests share one status that marks the shape as settled, so the first shape recognized
 * closes the question for the others.
 */
#include "VyrQelTop2DHoleProperties.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrMathPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

// Life of the record, its cached tests of convexity and planarity, and its measures.

void VyrQelTopHolePropertiesDeleter::operator()(VyrQelTop2DHoleProperties* properties) const { delete properties; }

namespace
{
constexpr double kFaceFlatness = 0.001;   // tolerance of the plane-face test
constexpr double kAlignedAngle = 5.0;     // degrees: points passed over as aligned
constexpr double kReferenceTurn = 20.0;   // degrees: the reference normal follows a bending contour

// When the switch is on, the double-edge route of QualifiesAsHole is closed and only faces marked
// as created from a hole qualify. The switch object is built once, on the first call.
bool DropsRelaxedHoleFace()
{
  static const VyrSwitch drop4("VyrQelNoMeshFlowAroundHoleDrop4");
  return drop4.IsOn();
}

// Whether the contour bounds a face made from a hole, or (unless the switch is set) begins with a
// double edge.
bool QualifiesAsHole(const VyrQelTopFaceContour* contour, const VyrQelTopFace* face, bool strict)
{
  if (!face)
    return false;
  if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
    return true;
  if (strict)
    return false;
  // The count is tested first so that an empty contour is not asked for its edge 0.
  const VyrQelTopEdge* first = contour->GetNumberOfComponents() > 0 ? contour->GetEdgeAt(0) : nullptr;
  return first && first->IsDouble();
}

double AngleDegrees(const double* u, const double* v)
{
  const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero-length vector has no direction and yields 0, which the turning test then passes over as
  // aligned.
  if (nu <= 0.0 || nv <= 0.0)
    return 0.0;
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN; the
  // clamp prevents that.
  return std::acos(std::clamp(dot / (nu * nv), -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// The contour's polyline as doubles; empty on failure.
std::vector<double> ContourPoints(const VyrQelTopContour* contour)
{
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  std::vector<double> xyz;
  // Each point takes three consecutive values, so the result holds 3 * count numbers.
  if (SUCCEEDED(contour->GetCoordinates(count, points, abscissas, 0)) && points)
    xyz.assign(points, points + 3 * count);
  // The buffers belong to the caller and are released with free on success and failure alike; free
  // accepts null.
  std::free(points);
  std::free(abscissas);
  return xyz;
}
}  // namespace

// Only stores the contour and creates an empty side map. The record is not usable until Initialize
// has found the manager, the scale and the hole face.
VyrQelTop2DHoleProperties::VyrQelTop2DHoleProperties(VyrQelTopFaceContour* contour, unsigned char hole)
  : _Sides(new VyrQelMapOfObject()), _Contour(contour), _Hole(hole)
{
}

VyrQelTop2DHoleProperties::~VyrQelTop2DHoleProperties()
{
  // The contents of the map must be released before the map itself. The contour, manager and face
  // are borrowed, so they are only cleared.
  RemoveMapOfSides();
  delete _Sides;
  _Contour = nullptr;
  _Manager = nullptr;
  _HoleFace = nullptr;
}

// Returns null for a null contour, for a hole whose face does not qualify, or when initialization
// fails. On success the contour and the caller hold the same pointer.
VyrQelTop2DHoleProperties* VyrQelTop2DHoleProperties::Create2DHoleProperties(VyrQelTopFaceContour* contour,
                                                                             unsigned char hole)
{
  if (!contour)
    return nullptr;
  if (hole == 1 && !QualifiesAsHole(contour, contour->GetFace(), DropsRelaxedHoleFace()))
    return nullptr;
  auto* properties = new VyrQelTop2DHoleProperties(contour, hole);
  if (properties->Initialize() < 0)
  {
    delete properties;
    return nullptr;
  }
  contour->Set2DHoleProperties(properties);
  return properties;
}

// The order matters: the manager leads to the support, the support to the scale, and the hole face
// must be known before the plane-support test, which has to leave that face out.
HRESULT VyrQelTop2DHoleProperties::Initialize()
{
  if (!_Contour)
    return E_UNEXPECTED;
  _Manager = _Contour->GetTopManager();
  const VyrQelTessSupport* support = _Manager ? _Manager->GetTessSupport() : nullptr;
  if (!support)
    return E_UNEXPECTED;
  _Scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  // Tolerances are multiplied by the scale later, so a negative one is refused here.
  if (_Scale < 0.0)
    return VYR_FAIL("the support's scale is unknown");
  // An outer contour has no hole face to look up, so its setup ends here.
  if (_Hole != 1)
    return S_OK;
  _HoleFace = _Contour->GetFace();
  if (!_HoleFace)
    return S_OK;
  if (!QualifiesAsHole(_Contour, _HoleFace, DropsRelaxedHoleFace()))
    return VYR_FAIL("the contour's face does not qualify as a hole");
  // Called for its side effect: the answer is stored as a status and the returned value is not
  // needed.
  static_cast<void>(IsOnPlaneSupport());
  return S_OK;
}

void VyrQelTop2DHoleProperties::AddSideStatus(SideAttribute* record, int bits)
{
  if (record)
    record->status |= bits;
}

void VyrQelTop2DHoleProperties::RemoveSideStatus(SideAttribute* record, int bits)
{
  if (record)
    record->status &= ~bits;
}

int VyrQelTop2DHoleProperties::HasSideStatus(const SideAttribute* record, int bits) const
{
  if (!record)
    return 0;
  // Every requested bit must be present. With status 5, asking for 4 gives 1, but asking for 6
  // gives 0 because bit 2 is missing.
  return (record->status & bits) == bits ? 1 : 0;
}

void VyrQelTop2DHoleProperties::InvalidateComputedData()
{
  // -1 marks a measure as unknown; GetDimensions computes again when it finds a negative value.
  _Length = _Width = _Height = -1.0;
  _Diameter = -1.0;
  _OblongLength = _OblongWidth = -1.0;
}

void VyrQelTop2DHoleProperties::GetOblongDimensions(double& length, double& width) const
{
  // Returns the stored values without computing them; IsOblong or SetOblongDimensions fills them
  // in.
  length = _OblongLength;
  width = _OblongWidth;
}

void VyrQelTop2DHoleProperties::SetOblongDimensions(double length, double width)
{
  _OblongLength = length;
  _OblongWidth = width;
}

void VyrQelTop2DHoleProperties::GetLineSideLengths(double& minimum, double& maximum) const
{
  minimum = _MinLineLength;
  maximum = _MaxLineLength;
}

void VyrQelTop2DHoleProperties::GetCurvedSideLengths(double& minimum, double& maximum) const
{
  minimum = _MinCurvedLength;
  maximum = _MaxCurvedLength;
}

// ---- Convexity and planarity ------------------------------------------------------------------------

int VyrQelTop2DHoleProperties::CheckTurning(int count, const float* points, bool cyclic)
{
  if (count < 3 || !points)
    return -1;
  // The walk starts at the second point with the first as predecessor; a closed contour is walked
  // once round, a stretch to its last point.
  constexpr int start = 1;
  // Wraps indices in both directions: with 4 points, index 5 reads point 1 and index -1 reads
  // point 3.
  const auto at = [points, count](int i, double* xyz) {
    const float* p = points + 3 * (((i % count) + count) % count);
    xyz[0] = p[0];
    xyz[1] = p[1];
    xyz[2] = p[2];
  };
  // A closed contour runs past its end so the corners at the seam are tested too. For a square of
  // 4 points, Q takes the indices 1 to 5, and 5 is point 1 again.
  const int last = cyclic ? count + 1 : count - 1;  // the walk stops once Q passes it
  int previous = start - 1;
  int current = start;
  double reference[3] = {0.0, 0.0, 0.0};
  bool hasReference = false;
  while (current <= last)
  {
    double p[3];
    double q[3];
    at(previous, p);
    at(current, q);
    const double pq[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    int next = -1;
    // On a closed contour the search covers the other points once and stops before returning to Q.
    // On a stretch it stops at the last point.
    const int lookLimit = cyclic ? current + count - 1 : count - 1;
    for (int j = current + 1; j <= lookLimit; ++j)
    {
      double n[3];
      at(j, n);
      const double pn[3] = {n[0] - p[0], n[1] - p[1], n[2] - p[2]};
      // Points within 5 degrees of the segment, seen from P, are skipped because their normal
      // would be mostly noise.
      if (AngleDegrees(pq, pn) > kAlignedAngle)
      {
        next = j;
        break;
      }
    }
    // Everything ahead is aligned with this segment, so the walk advances by one point without a
    // verdict.
    if (next < 0)
    {
      previous = current;
      ++current;
      continue;
    }
    double n[3];
    at(next, n);
    double normal[3];
    // A triangle that yields no normal says nothing about the turn and is passed over.
    if (SUCCEEDED(VyrQelMath::ComputeNormal(p, q, n, normal)))
    {
      if (!hasReference)
      {
        std::copy(normal, normal + 3, reference);
        hasReference = true;
      }
      else
      {
        const double d = std::clamp(normal[0] * reference[0] + normal[1] * reference[1] + normal[2] * reference[2],
                                    -1.0, 1.0);
        // A negative cosine means the normal lies more than 90 degrees from the reference, so the
        // contour has turned the other way.
        if (d < 0.0)
          return -1;
        // Lets the reference follow a contour on a curved surface. Normals at 0, 25, 50, 75 and
        // 100 degrees each differ from the last reference by 25 and pass; against the first
        // normal, the one at 100 would look like a reversal.
        if (std::acos(d) * 180.0 / std::numbers::pi > kReferenceTurn)
          std::copy(normal, normal + 3, reference);
      }
    }
    // The next segment starts at the point just before N, not at Q. If P is 0, Q is 1 and point 2
    // was skipped, N is 3 and the next step uses 2 and 3.
    previous = next - 1;
    current = next;
  }
  return 1;
}

int VyrQelTop2DHoleProperties::ComputeConvexity()
{
  if (!_Contour || _Contour->GetNumberOfComponents() == 0)
    return -1;
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  const HRESULT read = _Contour->GetCoordinates(count, points, abscissas, 0);
  // A failed read or fewer than three points counts as not convex.
  const int result = SUCCEEDED(read) && count >= 3 ? CheckTurning(count, points, true) : -1;
  std::free(points);
  std::free(abscissas);
  return result;
}

// Two separate statuses record yes and no, so neither being set means the test has not been made
// and the contour is walked at most once.
unsigned char VyrQelTop2DHoleProperties::IsConvex()
{
  if (HasStatus(HoleStatusNotConvex))
    return 0;
  if (HasStatus(HoleStatusConvex))
    return 1;
  if (ComputeConvexity() == 1)
  {
    AddStatus(HoleStatusConvex);
    return 1;
  }
  AddStatus(HoleStatusNotConvex);
  return 0;
}

unsigned char VyrQelTop2DHoleProperties::IsPlaneContour(double tolerance)
{
  if (!_Contour)
    return 0;
  // The tolerance is relative to the model scale: 0.01 with a scale of 10 allows a deviation of
  // 0.1.
  tolerance *= _Scale;
  if (HasStatus(HoleStatusPlaneContour))
    return 1;
  if (HasStatus(HoleStatusNotPlaneContour))
    return 0;
  const std::vector<double> xyz = ContourPoints(_Contour);
  VyrMathPlane plane;
  double maxDistance = 0.0;
  // The points must all lie within the tolerance of their mean plane. An empty contour or a failed
  // fit is recorded as not plane.
  if (!xyz.empty() &&
      SUCCEEDED(VyrQelMath::ComputeMeanPlane(static_cast<int>(xyz.size() / 3), xyz.data(), nullptr, plane,
                                             &maxDistance)) &&
      maxDistance <= tolerance)
  {
    AddStatus(HoleStatusPlaneContour);
    return 1;
  }
  AddStatus(HoleStatusNotPlaneContour);
  return 0;
}

// Tests the faces around the hole rather than the contour itself: the contour is on a plane
// support if every neighbouring face found is plane.
unsigned char VyrQelTop2DHoleProperties::IsOnPlaneSupport()
{
  if (!_Contour)
    return 0;
  if (HasStatus(HoleStatusOnPlaneSupport))
    return 1;
  if (HasStatus(HoleStatusNotOnPlaneSupport))
    return 0;
  std::vector<VyrQelTopFace*> faces;
  for (int i = 0; i < _Contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdge* edge = _Contour->GetEdgeAt(i);
    if (!edge)
      continue;
    for (const VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelTopFace* face = use->GetFace();
      // The face filling the hole is not part of its support. The first other face around the edge
      // is taken and the search moves to the next edge.
      if (!face || face == _HoleFace)
        continue;
      if (std::find(faces.begin(), faces.end(), face) == faces.end())
        faces.push_back(face);
      break;
    }
  }
  // Without neighbours there is no evidence either way, so no status is stored and a later call
  // looks again.
  if (faces.empty())
    return 0;
  for (const VyrQelTopFace* face : faces)
    if (!face->IsPlane(kFaceFlatness))
    {
      AddStatus(HoleStatusNotOnPlaneSupport);
      return 0;
    }
  AddStatus(HoleStatusOnPlaneSupport);
  return 1;
}

// ---- Measures ---------------------------------------------------------------------------------------

HRESULT VyrQelTop2DHoleProperties::GetDimensions(double& length, double& width, double& height)
{
  // The outputs are set first, so a caller that ignores a failure reads -1 and not old values.
  length = width = height = -1.0;
  if (!_Contour)
    return E_FAIL;
  if (_Length < 0.0 || _Width < 0.0 || _Height < 0.0)
  {
    const HRESULT computed = _Contour->ComputeDimensions(_Length, _Width, _Height);
    if (FAILED(computed))
    {
      // A failed computation may have filled some of the three, so all are reset and the next call
      // starts afresh.
      _Length = _Width = _Height = -1.0;
      return computed;
    }
  }
  length = _Length;
  width = _Width;
  height = _Height;
  return S_OK;
}

double VyrQelTop2DHoleProperties::GetLengthRatio()
{
  double length = -1.0;
  double width = -1.0;
  double height = -1.0;
  if (FAILED(GetDimensions(length, width, height)))
    return -1.0;
  // Adding 1 catches widths too small to matter in double precision, such as 1e-17, as well as
  // zero. The large ratio returned stands for an extremely long hole.
  if (width + 1.0 == 1.0)
    return 1e10;
  return length / width;
}

double VyrQelTop2DHoleProperties::GetShapeFactor()
{
  if (!_Contour)
    return -1.0;
  if (_ShapeFactor < 0.0)
  {
    _ShapeFactor = _Contour->ComputeCircleShapeFactor();
    // Any negative result is stored as -1, so a failed computation is tried again on the next
    // call.
    if (_ShapeFactor < 0.0)
      _ShapeFactor = -1.0;
  }
  return _ShapeFactor;
}

// Measured from the contour at each call, unlike _Diameter, which holds the value found by
// IsCircular.
double VyrQelTop2DHoleProperties::GetDiameter() { return _Contour ? _Contour->GetDiameterOnTess() : -1.0; }

double VyrQelTop2DHoleProperties::GetPerimeter() { return _Contour ? _Contour->GetLengthOnTess() : -1.0; }

double VyrQelTop2DHoleProperties::GetArea() { return _Contour ? _Contour->ComputeFilledArea() : -1.0; }

// ---- Cached shape answers ---------------------------------------------------------------------------

unsigned char VyrQelTop2DHoleProperties::IsCircular(double& diameter)
{
  diameter = _Diameter;
  if (_Shape == HoleShapeCircular)
    return 1;
  // The shape has already been settled as something else, so the circle test is not run.
  if (HasStatus(HoleStatusShapeDone))
    return 0;
  double computed = -1.0;
  // A negative answer leaves the shape open, so the oblong and rectangular tests can still be
  // tried.
  if (!ComputeCircularShape(computed) || computed <= 0.0)
    return 0;
  _Diameter = diameter = computed;
  AddStatus(HoleStatusShapeDone);
  _Shape = HoleShapeCircular;
  return 1;
}

unsigned char VyrQelTop2DHoleProperties::IsOblong(double& length, double& width)
{
  length = _OblongLength;
  width = _OblongWidth;
  if (_Shape == HoleShapeOblong)
    return 1;
  if (HasStatus(HoleStatusShapeDone))
    return 0;
  double computedLength = -1.0;
  double computedWidth = -1.0;
  // Both dimensions must be positive before anything is stored, so a partial result leaves the
  // record unchanged.
  if (!ComputeOblongShape(computedLength, computedWidth) || computedLength <= 0.0 || computedWidth <= 0.0)
    return 0;
  _OblongLength = length = computedLength;
  _OblongWidth = width = computedWidth;
  AddStatus(HoleStatusShapeDone);
  _Shape = HoleShapeOblong;
  return 1;
}

unsigned char VyrQelTop2DHoleProperties::IsRectangular()
{
  if (_Shape == HoleShapeRectangular)
    return 1;
  // The settled status is checked first, which spares the computation when another shape was
  // already recognized.
  if (HasStatus(HoleStatusShapeDone) || !ComputeRectangularShape())
    return 0;
  AddStatus(HoleStatusShapeDone);
  _Shape = HoleShapeRectangular;
  return 1;
}

// ---- Dump -------------------------------------------------------------------------------------------

void VyrQelTop2DHoleProperties::Dump()
{
  // Printing also fills caches: the measures, convexity and planarity are computed here if nobody
  // has asked for them yet, and their statuses remain set.
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin 2DHoleProperties dump ***********\n");
  if (_Contour)
  {
    double length = -1.0;
    double width = -1.0;
    double height = -1.0;
    GetDimensions(length, width, height);
    const double perimeter = GetPerimeter();
    const double diameter = GetDiameter();
    print.TraPrint("Contour: %u\n", _Contour->GetTag());
    print.TraPrint("Perimeter= %f, Diameter= %f, Area= %f, ShapeFactor= %f, LengthRatio= %f\n", perimeter, diameter,
                   GetArea(), GetShapeFactor(), GetLengthRatio());
    print.TraPrint("Dimensions= %f, %f, %f\n", length, width, height);
    print.TraPrint("Line sides: %d, length min= %f, max= %f; curved sides: %d, length min= %f, max= %f\n",
                   _NbLineSides, _MinLineLength, _MaxLineLength, _NbCurvedSides, _MinCurvedLength, _MaxCurvedLength);
    // Guards the divisions, since the diameter is -1 when it cannot be measured.
    if (diameter > 0.0)
      print.TraPrint("Ratios to the diameter: perimeter %f, longest line side %f, longest curved side %f\n",
                     perimeter / diameter, _MaxLineLength / diameter, _MaxCurvedLength / diameter);
    print.TraPrint("%s\n", IsConvex() ? "Convex" : "Concave");
    print.TraPrint("Plane contour: %d, plane support: %d\n", IsPlaneContour(0.01), IsOnPlaneSupport());
  }
  if (HasStatus(HoleStatusSidesFailed))
    print.TraPrint("Failed to identify hole contour shape\n");
  // Sides are numbered from 1, while the edges within a side are numbered from 0.
  for (int i = 1; i <= _Sides->GetCount(); ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    VyrQelTopWire* side = SideAt(i, &records);
    if (!side)
      continue;
    print.TraPrint("%s side %d:", GetSideType(records) == LineSide ? "Line" : "Curved", i);
    for (int k = 0; k < side->GetNbEdge(); ++k)
      if (const VyrQelTopEdge* edge = side->GetEdge(k, nullptr))
        print.TraPrint(" %u", edge->GetTag());
    print.TraPrint("\n");
  }
  if (_Hole == 0)
    print.TraPrint("External contour\n");
  else if (_Shape == HoleShapeRectangular)
    print.TraPrint("Rectangular hole (Diameter= %f)\n", GetDiameter());
  else if (_Shape == HoleShapeCircular)
    print.TraPrint("Circular hole (Diameter= %f)\n", _Diameter);
  else if (_Shape == HoleShapeOblong)
    print.TraPrint("Oblong hole (Length= %f, Width= %f)\n", _OblongLength, _OblongWidth);
  else if (_Shape == HoleShapeOther && HasStatus(HoleStatusConvex))
    print.TraPrint("Other convex hole\n");
  print.TraPrint(" ******* End  2DHoleProperties dump ***********\n\n");
}
