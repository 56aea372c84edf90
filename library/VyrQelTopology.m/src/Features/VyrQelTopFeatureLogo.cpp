/*
 * Recognizes logos, small raised or sunken patches closed in by a sharp contour, so that they can
 * be suppressed. ComputeLogos groups nearly tangent faces into regions and tries the closed
 * boundary wires of these regions, longest first. CheckLogoValidity chains the tests:
 * CheckBaseValidity judges the contour and yields the base faces, the first logo faces and, for a
 * flat base, a plane; CheckAndPropagate grows the patch layer by layer while it stays near the
 * base; CheckFacePlanarity turns down flat results. The face lists and the plane carry the state
 * from one test to the next, so the order is fixed.
 */
#include "VyrQelTopFeatureLogo.h"

#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTimer.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceRegions.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSurEvalCommand.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureLogo, VyrQelTopFeatureTypeLogo);

namespace
{
constexpr double kTangencyDegrees = 5.0;  // faces of one region meet within this angle
// These are 210 and 150 degrees. An edge whose material angle lies between them is within 30
// degrees of flat and does not count as sharp.
constexpr double kSharpOutside = 7.0 * std::numbers::pi / 6.0;  // material angle of a convex sharp edge
constexpr double kSharpInside = 5.0 * std::numbers::pi / 6.0;   // and of a concave one
constexpr double kParallelCosine = 0.99;  // of the first normal: the base is flat
constexpr double kOpposedCosine = -0.707;  // normals this opposed: the outline folds back
constexpr double kPlanarCosine = 0.707;    // outline normals all within 45 degrees: a flat patch
constexpr double kDiameterTolerance = 1e-4;
constexpr double kPlaneTolerance = 0.001;
constexpr double kEndRatio = 0.005;           // of an edge: samples kept off its ends
constexpr double kLastBelowOne = 0.9999999999999998;
constexpr int kSamplesPerEdge = 5;
constexpr int kMaterialSamples = 3;
constexpr int kNewtonSteps = 20;
constexpr double kNewtonDamping = 0.5;
constexpr double kDegenerate = 1e-24;  // squared norm of du × dv: no tangent plane
constexpr double kAxisToleranceRatio = 0.5;  // of the scale factor: two axes are one
constexpr double kParallelAxes = 0.01;         // 1 - |cos| below this: parallel axes
constexpr std::uint32_t kRevoluteContext = 0x10;  // the revolute classification of a hole

// Takes the face at mid-length, away from the end vertices where several faces meet. The two local
// outputs are required by the call and dropped here. A null use gives null.
VyrQelTopFace* FaceAtHalf(VyrQelTopEdgeUse* use, double length)
{
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return use ? use->GetFace(0.5 * length, local, localAbscissa) : nullptr;
}

// The smallest dot product over all pairs of normals; 1 without pair.
double SmallestDot(const std::vector<VyrMathVector>& normals)
{
  double smallest = 1.0;
  for (std::size_t i = 0; i < normals.size(); ++i)
    for (std::size_t j = i + 1; j < normals.size(); ++j)
      smallest = std::min(smallest, normals[i] * normals[j]);
  return smallest;
}

VyrSurface* SurfaceOf(VyrCell* cell)
{
  if (!cell || cell->GetDimension() != 2)
    return nullptr;
  return static_cast<VyrFace*>(cell)->GetSurface();
}

// The boundary edges of a face, in the iterator's order.
template <class Visit>
void ForEachBoundaryEdge(VyrQelTopFace* face, std::unique_ptr<VyrQelTopBoundaryIterator>& iterator, Visit visit)
{
  if (!iterator)
    iterator.reset(face->CreateTopBoundaryIterator(0));
  else
    iterator->SetTopObject(face, 0);
  if (!iterator)
    return;
  while (VyrQelTopologicalObject* edge = iterator->Next(nullptr, nullptr))
    visit(static_cast<VyrQelTopEdge*>(edge));
}

// A point of an edge at an abscissa, on the support.
HRESULT PointOnEdge(VyrQelTopEdge* edge, double abscissa, VyrQel2DPointOnSupport& point)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !start->GetPointOnSupport())
    return VYR_FAIL("a contour edge has no start vertex on the support");
  point = VyrQel2DPointOnSupport(*start->GetPointOnSupport());
  return edge->LocatePoint(abscissa, &point);
}

// The support normal on a use's side at an abscissa, and the point moved by step into that side.
HRESULT SideSample(VyrQelTopEdge* edge, VyrQelTopEdgeUse* use, double abscissa, double length, double step,
                   const VyrQel2DPointOnSupport& onEdge, VyrMathVector& normal, VyrMathVector& moved)
{
  // Works on a copy, because the caller passes the same onEdge for both sides of the edge.
  VyrQel2DPointOnSupport point(onEdge);
  VYR_TRY(edge->GetPointOnSupportFromUse(&point, use, abscissa));
  double direction[3];
  VYR_TRY(use->GetMatDirOnTess(abscissa, length / 100.0, direction, nullptr));
  double n[3];
  // The normal has to be read before Displace, which moves the point off the edge.
  VYR_TRY(point.EvalDirection(n));
  normal = VyrMathVector(n);
  point.Displace(direction, step, nullptr, VyrQelPointOnSupport::Geodesic);
  moved = VyrMathVector(point.GetCoordinates());
  return S_OK;
}

// The revolute kind and axis of a group of faces, as the hole test needs them.
struct AxisOf
{
  VyrQelTopFeatureRevolute::RevoluteType type = VyrQelTopFeatureRevolute::RevoluteNone;
  VyrMathPoint point;
  VyrMathVector direction;
};

// False when the faces are no revolute, or one without axis (a sphere has its centre alone).
bool ClassifyRevolute(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject& faces, AxisOf& axis)
{
  VyrQelTopSkin skin(algorithms, 1);
  skin.AddFaces(faces);
  // valid starts at zero and is what decides; the return code of the check is not looked at. The
  // point and direction are copied into axis even when the answer is false, so a caller may use
  // them only after true.
  unsigned char valid = 0;
  double point[3] = {0.0, 0.0, 0.0};
  double direction[3] = {0.0, 0.0, 0.0};
  double dimension1 = 0.0;
  double dimension2 = 0.0;
  VyrQelTopFeatureRevolute::CheckRevoluteValidity(algorithms, kRevoluteContext, 1, &skin, axis.type, valid, point,
                                                  direction, dimension1, dimension2, 0);
  axis.point = VyrMathPoint(point);
  axis.direction = VyrMathVector(direction);
  if (!valid)
    return false;
  return axis.direction.Norm() >= DBL_EPSILON || axis.type == VyrQelTopFeatureRevolute::RevoluteSphere;
}

bool IsAxial(VyrQelTopFeatureRevolute::RevoluteType type)
{
  return type == VyrQelTopFeatureRevolute::RevoluteCone || type == VyrQelTopFeatureRevolute::RevoluteCylinder ||
         type == VyrQelTopFeatureRevolute::RevoluteFillet;
}

bool Parallel(const AxisOf& first, const AxisOf& second)
{
  // The absolute value makes opposite directions parallel too. For unit directions the limit is a
  // cosine of 0.99, an angle of about 8 degrees.
  return 1.0 - std::abs(first.direction * second.direction) < kParallelAxes;
}

// Whether two groups of faces can belong to one revolved hole or boss.
bool Coaxial(const AxisOf& first, const AxisOf& second, double tolerance)
{
  const bool firstAxial = IsAxial(first.type);
  const bool secondAxial = IsAxial(second.type);
  if (firstAxial && secondAxial)
  {
    const VyrMathLine firstLine(first.point, first.direction);
    const VyrMathLine secondLine(second.point, second.direction);
    return (firstLine.DistanceTo(second.point) < tolerance && secondLine.DistanceTo(first.point) < tolerance) ||
           Parallel(first, second);
  }
  const bool firstAnnulus = first.type == VyrQelTopFeatureRevolute::RevoluteAnnulus;
  const bool secondAnnulus = second.type == VyrQelTopFeatureRevolute::RevoluteAnnulus;
  if ((firstAxial && secondAnnulus) || (firstAnnulus && secondAxial))
    return Parallel(first, second);
  const bool firstSphere = first.type == VyrQelTopFeatureRevolute::RevoluteSphere;
  const bool secondSphere = second.type == VyrQelTopFeatureRevolute::RevoluteSphere;
  // The squared distance of the centre is held against the tolerance itself.
  if (firstAxial && secondSphere)
    return VyrMathLine(first.point, first.direction).SquareDistanceTo(second.point) < tolerance;
  if (firstSphere && secondAxial)
    return VyrMathLine(second.point, second.direction).SquareDistanceTo(first.point) < tolerance;
  // Pairs such as two annuli, or an annulus and a sphere, have no test of their own and do not
  // speak against a common axis.
  return true;
}
}  // namespace

VyrQelTopFeatureLogo::VyrQelTopFeatureLogo(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                           std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureLogo::~VyrQelTopFeatureLogo() { Remove(); }

void VyrQelTopFeatureLogo::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump Logo = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump Logo  ********\n");
}

// The rules play no part: the answer is 1 for any list.
int VyrQelTopFeatureLogo::IsInScope(VyrQelList<VyrIQelRule>) { return 1; }

HRESULT VyrQelTopFeatureAlgorithms::ComputeLogos()
{
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("the topology has no manager or no global specifications");
  // Logos are searched for only when their suppression is asked for; otherwise the call succeeds
  // and creates nothing.
  if (!specs->IsLogoSuppression())
    return S_OK;
  double maxHeight = 0.0;
  double maxSize = 0.0;
  specs->GetLogosSuppressionParameters(maxHeight, maxSize);
  const double start = VyrQelTimer(1);
  // GetAngleBetweenFaces is compared in radians: 5 degrees are about 0.087.
  const double tangency = kTangencyDegrees * std::numbers::pi / 180.0;

  // Regions of nearly tangent faces.
  VyrQelTopFaceRegions regions(algorithms);
  regions.ClearAll(manager);
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    // Start comes before the surface test, so a face without a CAD surface still gets a region,
    // though it joins no neighbour from its own side.
    regions.Start(face);
    VyrFace* cad = face->GetVyrFace();
    if (!cad || !cad->GetSurface())
      continue;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
      {
        VyrQelTopEdgeUse* component = contour->GetComponentAt(index);
        VyrQelTopEdge* edge = component ? component->GetEdge() : nullptr;
        // Joining needs an edge of degree 2 with a small angle. A sharper edge stays a border
        // between regions, and such borders are the contours tried below.
        if (!edge || edge->GetDegree(0) != 2 || edge->GetAngleBetweenFaces() > tangency)
          continue;
        VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
        while (VyrQelTopEdgeUse* use = uses.Next())
          if (VyrQelTopFace* other = FaceAtHalf(use, edge->GetLengthOnTess()))
            regions.Join(face, other);
      }
  }
  VyrQelTraceServices::_Print->TraPrint("Nombre de regroupement total: %d\n",
                                        static_cast<int>(regions.Regions().size()));

  // Candidate contours, longest first, each with its region.
  std::vector<VyrQelTopWire*> wires;
  std::vector<VyrQelTopSkin*> owners;
  for (const auto& [number, skin] : regions.Regions())
  {
    const VyrQelArrayOfPtr* boundary = skin->GetBoundaryWires();
    // The array of wires counts from 1, and a region without boundary wires may return null.
    for (int index = 1; boundary && index <= boundary->Size(); ++index)
    {
      wires.push_back(static_cast<VyrQelTopWire*>((*boundary)[index]));
      owners.push_back(skin.get());
    }
  }
  // A null wire counts as length zero, which keeps the indices in step with wires and puts it
  // towards the end of the descending order. The loop below passes over it.
  std::vector<double> lengths;
  for (const VyrQelTopWire* wire : wires)
    lengths.push_back(wire ? wire->GetLength() : 0.0);
  std::vector<int> order(wires.size());
  VYR_TRY(VyrQelSort::SortTab(static_cast<int>(wires.size()), lengths.data(), order.data(), VyrQelSort::Descending));

  HRESULT result = S_OK;
  for (const int at : order)
  {
    VyrQelTopWire* wire = wires[static_cast<std::size_t>(at)];
    if (!wire)
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    wire->GetCurrentVertices(first, last);
    // A closed wire starts and ends at the same vertex. An open one cannot enclose a patch.
    if (!first || first != last)
      continue;
    VyrQelTopSkin logo(algorithms, 1);
    bool valid = false;
    // A failure inside the tests counts as a refusal of this candidate, so one bad contour does
    // not end the search.
    if (FAILED(VyrQelTopFeatureLogo::CheckLogoValidity(algorithms, wire, owners[static_cast<std::size_t>(at)],
                                                       maxHeight, maxSize, logo, valid)) ||
        !valid)
      continue;
    // Created only once the contour has passed, so a refused candidate leaves no feature to
    // delete.
    VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeLogo);
    if (!created)
    {
      // Leaves the loop instead of returning, so that the time is still printed. Logos created
      // before this point stay.
      result = E_OUTOFMEMORY;
      break;
    }
    created->SetBaseSkin(&logo);
  }
  VyrQelTraceServices::_Print->TraPrint("== Temps de reconnaissance des logos       : %.1f\n", VyrQelTimer(1) - start);
  return result;
}

HRESULT VyrQelTopFeatureLogo::CheckLogoValidity(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire* contour,
                                                VyrQelTopSkin* region, double maxHeight, double maxSize,
                                                VyrQelTopSkin& result, bool& valid)
{
  // valid is cleared before anything can return, and result receives faces only when the patch is
  // accepted.
  valid = false;
  if (!algorithms || !contour || !region)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the topology has no manager");
  VyrMathPlane plane;
  VyrQelListOfTopologicalObject baseFaces(1);
  VyrQelListOfTopologicalObject logoFaces(1);
  bool ok = false;
  // The lists serve both steps: logoFaces leaves here as the faces just inside the contour and
  // comes back from CheckAndPropagate as the whole patch. plane is set here only for a flat base.
  CheckBaseValidity(algorithms, contour, region, maxSize, plane, ok, baseFaces, logoFaces);
  if (!ok)
    return S_OK;
  CheckAndPropagate(algorithms, contour, maxHeight, maxSize, baseFaces, plane, ok, logoFaces);
  if (!ok)
    return S_OK;
  bool planar = false;
  // A patch that has grown over the whole model has no base left and is no logo: with 500 faces, a
  // growth that returns 500 is refused, and the planarity test is not run for it.
  if (logoFaces.Size() < manager->GetNumberOfFace())
    CheckFacePlanarity(algorithms, logoFaces, planar);
  if (logoFaces.Size() < manager->GetNumberOfFace() && !planar)
  {
    valid = true;
    result.AddFaces(logoFaces);
  }
  else
    logoFaces.RemoveAll();
  return S_OK;
}

HRESULT VyrQelTopFeatureLogo::CheckBaseValidity(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire* contour,
                                                VyrQelTopSkin* region, double maxSize, VyrMathPlane& plane, bool& ok,
                                                VyrQelListOfTopologicalObject& baseFaces,
                                                VyrQelListOfTopologicalObject& logoFaces)
{
  // ok and both lists are reset first, and each later refusal leaves the lists empty, so faces can
  // be relied on only when ok is true.
  ok = false;
  baseFaces.RemoveAll();
  logoFaces.RemoveAll();
  if (!contour || !region || !algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the topology has no manager");

  // The size test comes first, before any edge is sampled. The coordinates are an array owned here
  // and freed with delete[], while the curve is given back through Release. Without points the
  // diameter stays 0 and passes.
  double diameter = 0.0;
  if (VyrQelTessCurve* curve = contour->BuildCurve(1))
  {
    double* points = nullptr;
    const int count = curve->GetCompactedCoordinates(points, nullptr);
    const std::unique_ptr<double[]> ownPoints(points);
    if (points && count > 0)
      VyrQelMath::ContourDiameter(count, points, diameter, kDiameterTolerance);
    curve->Release();
  }
  if (diameter > maxSize)
    return S_FALSE;
  const int edgeCount = contour->GetNbEdge();
  if (edgeCount == 0)
    return S_OK;
  // Samples are moved off the contour by a hundredth of its length: 0.2 for a contour of length
  // 20.
  const double step = contour->GetLength() / 100.0;
  if (!manager->GetTessSupport())
    return VYR_FAIL("the topology has no support");

  // Sample both sides of every sharp edge: their normals, and the paths of the points moved off the
  // contour, the longer of which tells on which side the contour bulges out.
  std::vector<VyrMathVector> normals;
  int turns = 0;
  bool allParallel = true;
  double regionPath = 0.0;
  double otherPath = 0.0;
  bool havePrevious = false;
  VyrMathVector previousRegion;
  VyrMathVector previousOther;
  VyrMathVector firstNormal;
  VyrMathVector firstTangent;
  VyrMathPoint firstPoint;
  bool haveFirst = false;
  for (int index = 0; index < edgeCount; ++index)
  {
    int orientation = 1;
    VyrQelTopEdge* edge = contour->GetEdge(index, &orientation);
    // The third-party argument here picks the side: 1 gives the use inside the region, 0 the one
    // across the edge, which leads to the possible logo.
    VyrQelTopEdgeUse* regionUse = edge ? region->GetEdgeUse(edge, 1, 1) : nullptr;
    VyrQelTopEdgeUse* otherUse = edge ? region->GetEdgeUse(edge, 0, 1) : nullptr;
    const double length = edge && edge->GetCurveOnSupport() ? edge->GetLengthOnTess() : -1.0;
    if (!regionUse || !otherUse || length < 0.0)
      continue;
    double minimum = 0.0;
    double maximum = 0.0;
    double material = 0.0;
    // turns counts up for a convex edge and down for a concave one. Material angles of 230, 240
    // and 170 degrees give 1, 2 and 2; the third edge needs 3, so the contour is refused there.
    edge->GetMaterialAngle(kMaterialSamples, minimum, maximum, material, 0, nullptr);
    if (material > kSharpOutside)
      ++turns;
    else if (material < kSharpInside)
      --turns;
    // Every edge so far sharp and turning the same way.
    if (std::abs(turns) != index + 1)
    {
      baseFaces.RemoveAll();
      logoFaces.RemoveAll();
      return S_OK;
    }
    for (int k = 0; k < kSamplesPerEdge; ++k)
    {
      // The samples lie at 0, 0.25, 0.5, 0.75 and 1, with the ends pulled in to 0.005 and 0.995.
      // On an edge of length 8 that is 0.04, 2, 4, 6 and 7.96. A reversed edge is sampled
      // backwards to follow the contour; otherwise the paths below would jump from one end of it
      // to the other.
      double t = 0.25 * k;
      if (orientation < 0)
        t = 1.0 - t;
      if (t < DBL_EPSILON)
        t = kEndRatio;
      else if (t > kLastBelowOne)
        t = 1.0 - kEndRatio;
      const double abscissa = std::min(t * length, length);
      VyrQel2DPointOnSupport onEdge;
      if (FAILED(PointOnEdge(edge, abscissa, onEdge)))
        continue;
      VyrMathVector normal;
      VyrMathVector movedRegion;
      VyrMathVector otherNormal;
      VyrMathVector movedOther;
      // Both sides have to succeed before anything is stored, so the two paths are built from the
      // same number of points and can be compared.
      if (FAILED(SideSample(edge, regionUse, abscissa, length, step, onEdge, normal, movedRegion)) ||
          FAILED(SideSample(edge, otherUse, abscissa, length, step, onEdge, otherNormal, movedOther)))
        continue;
      normals.push_back(normal);
      // The first sample is the reference: later normals are compared with it, and its point,
      // normal and tangent define the base plane.
      if (!haveFirst)
      {
        haveFirst = true;
        firstNormal = normal;
        double tangent[3] = {0.0, 0.0, 0.0};
        edge->GetTangentOnTess(abscissa, tangent, -1.0, 0);
        firstTangent = VyrMathVector(tangent);
        firstPoint = VyrMathPoint(onEdge.GetCoordinates());
      }
      else if (allParallel && firstNormal * normal < kParallelCosine)
        allParallel = false;
      // A length needs two points, so the first sample only sets the previous ones. The flag lives
      // outside the edge loop, which lets the paths run on from one edge to the next.
      if (havePrevious)
      {
        regionPath += (movedRegion - previousRegion).Norm();
        otherPath += (movedOther - previousOther).Norm();
      }
      havePrevious = true;
      previousRegion = movedRegion;
      previousOther = movedOther;
    }
    // The region around the contour is the base; the faces across it are where the growth will
    // start.
    baseFaces.Append(FaceAtHalf(regionUse, length));
    logoFaces.Append(FaceAtHalf(otherUse, length));
  }
  // Over the normals actually sampled: an edge passed over leaves none.
  const double smallest = allParallel ? 1.0 : SmallestDot(normals);
  // Neighbouring edges often lie on the same face. The test for a single logo face below needs the
  // duplicates gone.
  baseFaces.RemoveDuplicate();
  logoFaces.RemoveDuplicate();

  // The region has to lie outside the contour, where the path is longer. For a flat circle of
  // radius 10 the step is about 0.63, so its samples run at radius 10.63 and those across at 9.37.
  // Equal paths, as when nothing was sampled, are refused.
  bool notALogo = regionPath <= otherPath || smallest < kOpposedCosine;
  if (!notALogo && logoFaces.Size() == 1)
  {
    // A single plane face with one contour is a plain flat end and no logo. A second contour on
    // that face keeps the candidate alive.
    auto* only = static_cast<VyrQelTopFace*>(logoFaces.GetAt(0));
    notALogo = only && only->GetFirstContour() && !only->GetFirstContour()->GetNext() &&
               only->IsPlane(kPlaneTolerance);
  }
  if (!notALogo)
  {
    bool hole = false;
    CheckIfHole(algorithms, baseFaces, logoFaces, hole);
    notALogo = hole;
  }
  if (notALogo)
  {
    baseFaces.RemoveAll();
    logoFaces.RemoveAll();
    return S_OK;
  }
  ok = true;
  // Both directions are perpendicular to the normal, so they span the tangent plane at the first
  // sample. For a curved base the plane is left unset, and that is how CheckGeomValidity knows to
  // measure against the surfaces.
  if (allParallel && haveFirst)
    plane.Set(firstPoint, firstNormal ^ firstTangent, firstTangent);
  return S_OK;
}

HRESULT VyrQelTopFeatureLogo::CheckIfHole(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject& baseFaces,
                                          VyrQelListOfTopologicalObject& logoFaces, bool& hole)
{
  hole = false;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("the topology has no manager or no global specifications");
  const double tolerance = kAxisToleranceRatio * specs->GetScaleFactor();

  // Three groups are compared, from the middle outwards: the faces inside the contour, the base
  // around it and the faces beyond the base. If one of them is no revolute, the method returns
  // early with hole still false.
  AxisOf inside;
  AxisOf base;
  AxisOf across;
  if (!ClassifyRevolute(algorithms, logoFaces, inside))
    return S_OK;
  VyrQelTopSkin baseSkin(algorithms, 1);
  baseSkin.AddFaces(baseFaces);
  if (!ClassifyRevolute(algorithms, baseFaces, base))
    return S_OK;

  // The faces across the base's outer contour.
  VyrQelTopWire* outline = baseSkin.GetExternalContour();
  if (!outline || outline->GetNbEdge() == 0)
    return VYR_FAIL("the faces around the contour have no outer contour");
  VyrQelListOfTopologicalObject beyond(1);
  for (int index = 0; index < outline->GetNbEdge(); ++index)
  {
    VyrQelTopEdge* edge = outline->GetEdge(index, nullptr);
    // As in CheckBaseValidity, 0 asks for the use across the edge, here the one outside the base.
    VyrQelTopEdgeUse* use = edge ? baseSkin.GetEdgeUse(edge, 0, 1) : nullptr;
    if (VyrQelTopFace* face = use ? use->GetFace() : nullptr)
      beyond.Append(face);
  }
  beyond.RemoveDuplicate();
  if (!ClassifyRevolute(algorithms, beyond, across))
    return S_OK;

  // All three pairs are tested, because agreement within a tolerance does not carry over: two
  // groups may each match the third and still not match each other.
  hole = Coaxial(inside, base, tolerance) && Coaxial(inside, across, tolerance) && Coaxial(base, across, tolerance);
  return S_OK;
}

HRESULT VyrQelTopFeatureLogo::CheckAndPropagate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire* contour,
                                                double maxHeight, double maxSize,
                                                VyrQelListOfTopologicalObject& baseFaces, VyrMathPlane& plane,
                                                bool& ok, VyrQelListOfTopologicalObject& logoFaces)
{
  ok = true;
  if (!algorithms || !contour)
    return E_INVALIDARG;
  VyrListPtrVyrCell cells;
  // The surfaces of the base are what distances are measured from when the base is not flat.
  ExtractCells(baseFaces, cells);
  VyrQelListOfTopologicalObject front(1);
  // The seeds move to front and logoFaces is emptied, so that it gathers only layers that have
  // passed the geometric test.
  front.Append(logoFaces);
  logoFaces.RemoveAll();
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the topology has no manager");

  // The current keys mark what has been visited. The reservations are held for the whole method,
  // as the growth relies on the marks until it ends.
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  for (VyrQelTopologicalObject* face : front)
    face->SetCurrentKey();
  // The contour is stamped first, so that the growth never crosses back to the base.
  for (int index = 0; index < contour->GetNbEdge(); ++index)
    if (VyrQelTopEdge* edge = contour->GetEdge(index, nullptr))
      edge->SetCurrentKey();

  std::unique_ptr<VyrQelTopBoundaryIterator> iterator;
  // Grows one layer per turn. With six walls around one top face, the first layer is the walls and
  // their edges bring in the top. The second layer is the top, whose edges are already stamped, so
  // nothing follows and the patch has 7 faces.
  while (front.Size() > 0)
  {
    VyrQelListOfTopologicalObject edges;
    VyrQelListOfTopologicalObject vertices;
    for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(front))
      ForEachBoundaryEdge(object, iterator, [&](VyrQelTopEdge* edge) {
        // In this lambda, return goes on to the next edge. A stamped edge belongs to the contour
        // or was collected before; skipping it means that an edge is measured and crossed once.
        if (edge->HasCurrentKey() > 0)
          return;
        edge->SetCurrentKey();
        edges.Append(edge);
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        // Without both vertices the edge itself stays in the list; just its vertices are not
        // measured.
        if (!start || !end)
          return;
        for (VyrQelTopVertex* vertex : {start, end})
          if (vertex->HasCurrentKey() <= 0)
          {
            vertex->SetCurrentKey();
            vertices.Append(vertex);
          }
      });
    CheckGeomValidity(manager, front, edges, vertices, cells, maxHeight, maxSize, plane, ok);
    // The layer that failed is not added. logoFaces then holds the earlier layers, which the
    // caller ignores because ok is false.
    if (!ok)
      break;
    logoFaces.Append(front);
    front.RemoveAll();
    for (VyrQelTopologicalObject* edge : edges)
    {
      VyrQelListOfTopologicalObject connected;
      edge->GetConnected(VyrQelTopologicalDimension::Face, connected, 0, 0);
      // Faces are stamped as they enter front, so two edges leading to the same face add it once.
      // This also ends the loop, since a face cannot come back.
      for (VyrQelTopologicalObject* face : connected)
        if (face && face->HasCurrentKey() <= 0)
        {
          face->SetCurrentKey();
          front.Append(face);
        }
    }
  }
  return S_OK;
}

// Measures the layer at its vertices, then along its edges, then at the centres of its triangles,
// and stops at the first point farther than maxHeight from the base. The answer is in ok; S_OK is
// returned for a refusal too.
HRESULT VyrQelTopFeatureLogo::CheckGeomValidity(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& faces,
                                                VyrQelListOfTopologicalObject& edges,
                                                VyrQelListOfTopologicalObject& vertices, VyrListPtrVyrCell& baseCells,
                                                double maxHeight, double /*maxSize*/, VyrMathPlane& plane, bool& ok)
{
  ok = true;
  if (!manager)
    return E_INVALIDARG;
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return VYR_FAIL("the topology has no support");
  // A plane set by the base test has unit directions; an unset one has none.
  const double threshold = VyrGetDefaultTolerance().GetSquareLengthTolerance();
  VyrMathVector u;
  VyrMathVector v;
  plane.GetDirections(u, v);
  const bool flatBase = u.SquareNorm() >= threshold && v.SquareNorm() >= threshold;
  // distance starts at the largest double, so a point for which no base surface is found near
  // enough counts as too far.
  const auto tooFar = [&](const double xyz[3]) {
    VyrMathPoint point(xyz);
    double distance = DBL_MAX;
    if (flatBase)
      distance = plane.DistanceTo(point);
    else
      CheckDistanceValidity(support, point, baseCells, maxHeight, distance);
    return distance > maxHeight;
  };

  for (VyrQelTopVertex* object : VyrTyped<VyrQelTopVertex>(vertices))
  {
    double xyz[3];
    object->GetCoor(xyz);
    if (tooFar(xyz))
    {
      ok = false;
      return S_OK;
    }
  }
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve)
      continue;
    const double length = edge->GetLengthOnTess();
    int segment = 0;
    // The inner quarter points suffice, as the ends are vertices and measured above: 2, 4 and 6 on
    // an edge of length 8. segment is kept from one call to the next along the curve.
    for (int k = 1; k <= 3; ++k)
    {
      double xyz[3];
      curve->GetCoorOnTess(std::min(0.25 * k * length, length), segment, xyz);
      if (tooFar(xyz))
      {
        ok = false;
        return S_OK;
      }
    }
  }
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(faces))
  {
    VyrQelTessFace* tess = object->GetTessFace();
    if (!tess)
      continue;
    const VyrQelTessTriangle* triangles = tess->GetTriangles();
    for (int index = 0; triangles && index < tess->GetNumberOfTriangles(); ++index)
    {
      const VyrQelTessTriangle& triangle = triangles[index];
      // The centroid catches a face that bulges away from the base between edges that are near it.
      const VyrMathVector centroid =
          (triangle.nodes[0]->Position() + triangle.nodes[1]->Position() + triangle.nodes[2]->Position()) / 3.0;
      const double xyz[3] = {centroid.GetX(), centroid.GetY(), centroid.GetZ()};
      if (tooFar(xyz))
      {
        ok = false;
        return S_OK;
      }
    }
  }
  return S_OK;
}

// Answers whether some base surface is nearer than limit, not how near the nearest one is: it
// returns the first gap found below limit. When there is none, distance stays at the largest
// double and the result is still S_OK.
HRESULT VyrQelTopFeatureLogo::CheckDistanceValidity(VyrQelTessSupport* support, VyrMathPoint& point,
                                                    VyrListPtrVyrCell& cells, double limit, double& distance)
{
  distance = DBL_MAX;
  if (!support)
    return E_INVALIDARG;
  const VyrMathTransformation* transformation = support->GetTransformation();
  // The point is taken through the support's transformation, if it has one, before it is compared
  // with points evaluated on the surfaces.
  const VyrMathPoint carried = transformation ? (*transformation) * point : point;
  const VyrMathVector target(carried.GetX(), carried.GetY(), carried.GetZ());

  // A damped Newton walk from the middle of each surface towards the foot of the point.
  for (int index = 1; index <= cells.Size(); ++index)
  {
    VyrSurface* surface = SurfaceOf(cells[index]);
    if (!surface)
      continue;
    VyrSurLimits limits;
    surface->GetLimits(limits);
    VyrSurParam parameter;
    limits.GetMiddle(parameter);
    double u = parameter.GetU();
    double w = parameter.GetV();
    for (int step = 0; step < kNewtonSteps; ++step)
    {
      VyrSurEvalLocal local;
      surface->Eval(VyrSurParam(u, w, surface), VyrSurEvalCommand::EvalFirstDerivative, local);
      double xyz[3];
      double du[3];
      double dv[3];
      local.GetPoint(xyz);
      local.GetFirstDerivatives(du, dv);
      const VyrMathVector onSurface(xyz);
      const double gap = (target - onSurface).Norm();
      // Tested before moving, so the middle of the surface itself may already settle the matter
      // without a step.
      if (gap < limit)
      {
        distance = gap;
        return S_OK;
      }
      VyrMathVector tu(du);
      VyrMathVector tv(dv);
      // Without two usable tangents no direction can be computed; the walk on this surface ends
      // and the next surface is tried.
      if (tu.SquareNorm() <= 0.0 || tv.SquareNorm() <= 0.0)
        break;
      tu = tu / tu.Norm();
      tv = tv / tv.Norm();
      VyrMathVector normal = tu ^ tv;
      const double cross = normal.SquareNorm();
      if (cross < kDegenerate)
        break;
      normal = normal / std::sqrt(cross);
      // The part of the gap along the normal is taken out, which leaves r in the tangent plane,
      // pointing towards the foot of the target.
      const VyrMathVector r = (target - ((target - onSurface) * normal) * normal) - onSurface;
      // Splits r into its parts along tu and tv. For unit tangents cross equals 1 - g * g, the
      // determinant of that system, which is why a value near zero was refused above. With
      // perpendicular tangents g is 0 and cross is 1, so r * tu = 4 moves u by 2, the damping
      // being one half.
      const double g = tu * tv;
      u += kNewtonDamping * ((r * tu) - g * (r * tv)) / cross;
      w += kNewtonDamping * ((r * tv) - g * (r * tu)) / cross;
    }
  }
  // Then the support's own point-to-surface distance.
  for (int index = 1; index <= cells.Size(); ++index)
  {
    VyrSurface* surface = SurfaceOf(cells[index]);
    if (!surface)
      continue;
    double closest[3];
    double found = DBL_MAX;
    // Reached only when no walk came within limit. A failed call is passed over like a surface
    // that is too far away.
    if (SUCCEEDED(support->DistancePointSurface(point, surface, closest, found)) && found < limit)
    {
      distance = found;
      return S_OK;
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureLogo::CheckFacePlanarity(VyrQelTopManagerAlgorithms* algorithms,
                                                 VyrQelListOfTopologicalObject& faces, bool& planar)
{
  planar = false;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopSkin skin(algorithms, 1);
  skin.AddFaces(faces);
  VyrQelTopWire* outline = skin.GetExternalContour();
  if (!outline || outline->GetNbEdge() == 0)
    return VYR_FAIL("the logo has no outline");
  // Only the outline is sampled, with the normals taken on the patch's own side, so relief inside
  // it has no say in the result.
  std::vector<VyrMathVector> normals;
  for (int index = 0; index < outline->GetNbEdge(); ++index)
  {
    VyrQelTopEdge* edge = outline->GetEdge(index, nullptr);
    if (!edge || !edge->GetCurveOnSupport())
      continue;
    VyrQelTopEdgeUse* use = skin.GetEdgeUse(edge, 1, 1);
    if (!use)
      continue;
    const double length = edge->GetLengthOnTess();
    for (int k = 0; k < kSamplesPerEdge; ++k)
    {
      double normal[3];
      // The samples include both ends of the edge; the bounds keep rounding from leaving it. A
      // sample that fails is left out.
      if (SUCCEEDED(use->GetNormalOnTess(std::min(length, std::max(0.0, 0.25 * k * length)), normal, nullptr)))
        normals.push_back(VyrMathVector(normal));
    }
  }
  // Opposite upright walls have normals with a product near -1 and are not planar, while a patch
  // whose outline normals stay within 45 degrees of one another is. With fewer than two normals
  // SmallestDot gives 1, which counts as planar, so the caller refuses the patch.
  planar = SmallestDot(normals) >= kPlanarCosine;
  return S_OK;
}

HRESULT VyrQelTopFeatureLogo::ExtractCells(VyrQelListOfTopologicalObject& faces, VyrListPtrVyrCell& cells)
{
  cells.RemoveAll();
  // Faces without a CAD face of dimension 2 add nothing. Two mesh faces on the same CAD face add
  // it twice, which repeats work in the distance test but does not change its answer.
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(faces))
    if (VyrFace* cad = object ? object->GetVyrFace() : nullptr; cad && cad->GetDimension() == 2)
      cells.Append(cad);
  return S_OK;
}
