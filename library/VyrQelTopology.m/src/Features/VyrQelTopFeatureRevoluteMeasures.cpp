// Measures of revolutes for the 3D holes and the rules: diameters, heights between rims, the
// turning of rims, the winding of cylinder and cone rims, and whether a revolute can be meshed as
// one piece of a hole.
#include "VyrFace.h"
#include "VyrMathLine.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Rims shorter than this multiple of the circumference are not examined for winding: a plain
// circular rim measures about 1.0 and passes without a test.
constexpr double kWindingLengthRatio = 1.5;  // of the circumference: a rim that winds
// Compared with the axial component of tangent cross radial, which lies between -1 and 1 as long
// as the axis direction is a unit vector.
constexpr double kStrongWinding = 0.866;
constexpr double kWindingRatio = 0.3;  // of the circumference
constexpr double kTangentLength = 0.001;
constexpr double kAnnulusTolerance = 0.1;  // of the scale
constexpr double kConeEndRatio = 1e-5;
constexpr double kAngleTolerance = 1e-6;
// A strict upper bound for two quotients in IsRevoluteMeshable, that of the node counts and that
// of the heights; staying below it with either one is enough.
constexpr double kMeshableRatio = 2.0;
constexpr double kMaxVertexDeviation = 5.0 * M_PI / 12.0;  // 75 degrees
constexpr double kHeightFactor = 1.1;

using RevoluteType = VyrQelTopFeatureRevolute::RevoluteType;

double Scale(VyrQelTessSupport* support) { return VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()); }

// The compacted points of a wire's polyline; empty when it has none.
std::vector<double> WirePoints(const VyrQelTopWire* wire, bool& built, std::vector<double>* abscissas = nullptr)
{
  // A null wire or a failed curve and a curve without points all give an empty vector; only built
  // tells them apart. Coordinates are stored as x, y, z triples, so callers step or divide by
  // three.
  std::vector<double> result;
  VyrQelTessCurve* curve = wire ? wire->BuildCurve(1) : nullptr;
  built = curve != nullptr;
  if (!curve)
    return result;
  const VyrScopeExit release([curve] { curve->Release(); });
  double* points = nullptr;
  std::vector<double> s(static_cast<std::size_t>(curve->GetNumberOfPoints()) + 1);
  const int n = curve->GetCompactedCoordinates(points, s.data());
  // The array filled in by GetCompactedCoordinates belongs to the caller and is owned at once, so
  // that it is freed even if the copy below throws.
  const std::unique_ptr<double[]> owned(points);
  if (n > 0 && points)
    result.assign(points, points + 3 * n);
  if (abscissas)
    abscissas->assign(s.begin(), s.begin() + std::max(n, 0));
  return result;
}

bool TraceOn() { return VyrQelTopPrint::Get() != nullptr; }

// The tangent of an edge at one of its ends, pointing into the edge: the curve's own direction at
// its start, turned round at its end. The end is told by abscissa, so that a closed edge gives
// both of its ends.
void TangentInto(const VyrQelTopEdge* edge, bool atStart, double step, double tangent[3])
{
  edge->GetTangentOnTess(atStart ? 0.0 : edge->GetLengthOnTess(), tangent, step, 0);
  if (!atStart)
    for (int i = 0; i < 3; ++i)
      tangent[i] = -tangent[i];
}
}  // namespace

// Looks for a main rim that doubles back about the axis. Each segment of the rim's polyline is put
// down as turning one way or the other, and the revolute is refused when too much length clearly
// turns against the dominant sense. Only cones and cylinders are tested.
HRESULT VyrQelTopFeatureRevolute::CheckRevoluteGeometryValidity(RevoluteType type, const double axisPoint[3],
                                                                const double axisDirection[3], double /*minDiameter*/,
                                                                double maxDiameter, VyrQelTopWire* const* wires,
                                                                int count, unsigned char& valid)
{
  // The answer is valid unless a rim proves otherwise: the early returns, S_FALSE included, leave
  // 1 here, so a caller that must know whether the test ran has to read the result code too.
  valid = 1;
  if (type != RevoluteCone && type != RevoluteCylinder)
    return S_OK;
  if (!wires || count <= 0)
    return S_FALSE;
  // With a largest diameter of 10 the circumference is about 31.4: rims shorter than 47.1 are
  // skipped, and more than 9.42 of strong turning against the dominant sense makes the revolute
  // invalid.
  const double circumference = M_PI * maxDiameter;
  const VyrMathVector axis(axisDirection);
  for (int index = 0; index < count; ++index)
  {
    const VyrQelTopWire* wire = wires[index];
    if (!wire)
      continue;
    unsigned char isMain = 0;
    VyrQelTopFeature3DHole::IsAMainBoundary(wire, axisPoint, axisDirection, isMain);
    // Holes cut in the side of the revolute are not main boundaries and may wind as they like; a
    // main rim of ordinary length has no room to double back enough to matter.
    if (!isMain || wire->GetLength() < kWindingLengthRatio * circumference)
      continue;
    VyrQelTessCurve* curve = wire->BuildCurve(1);
    if (!curve)
      continue;
    const VyrScopeExit release([curve] { curve->Release(); });
    if (curve->GetNumberOfPoints() <= 2)
      continue;
    std::vector<double> s(static_cast<std::size_t>(curve->GetNumberOfPoints()) + 1);
    double* points = nullptr;
    const int n = curve->GetCompactedCoordinates(points, s.data());
    const std::unique_ptr<double[]> owned(points);
    if (n <= 0 || !points)
      return S_FALSE;
    // The length of the rim that turns one way about the axis, and the other way.
    double negative = 0.0, strongNegative = 0.0, positive = 0.0, strongPositive = 0.0;
    // Each point stands for the segment that leads to the next one, so the sums are lengths and do
    // not depend on how densely the rim is discretised.
    for (int k = 0; k < n; ++k)
    {
      const VyrMathPoint p(points + 3 * k);
      double tangent[3] = {0.0, 0.0, 0.0};
      curve->GetTangent(s[static_cast<std::size_t>(k)], tangent, kTangentLength, 0);
      double foot[3];
      VyrQelMath::ProjectPointOnLine(p.Data(), axisPoint, axisDirection, foot);
      // Points from the rim towards the axis. Crossed with the tangent it gives a vector along the
      // axis whose sign tells the sense of turning; a tangent that runs parallel to the axis gives
      // about 0 and counts as weak.
      const VyrMathVector radial = (VyrMathPoint(foot) - p).Normalized();
      const double c = (VyrMathVector(tangent).Normalized() ^ radial) * axis;
      // The modulo joins the last point to the first, which closes the rim.
      const VyrMathPoint next(points + 3 * ((k + 1) % n));
      const double l = p.DistanceTo(next);
      if (c <= 0.0)
      {
        negative += l;
        if (c < -kStrongWinding)
          strongNegative += l;
      }
      else
      {
        positive += l;
        if (c > kStrongWinding)
          strongPositive += l;
      }
    }
    // Takes the strong part of the minority sense, so the rim's own orientation does not matter.
    // With 40 positive and 12 negative, of which 10 strong, m is 10; for the diameter of 10 above
    // that exceeds 9.42 and the rim is refused.
    const double m = positive > negative ? strongNegative : strongPositive;
    if (m > kWindingRatio * circumference)
    {
      valid = 0;
      return S_OK;
    }
  }
  return S_OK;
}

// Measures a flat ring by its rims alone: two rims give the inner and outer diameter in either
// order, a single rim gives a disc whose two diameters are equal.
HRESULT VyrQelTopFeatureRevolute::ComputeAnnulusDiameters(VyrQelTopSkin* skin, double scale, double& minimum,
                                                          double& maximum)
{
  if (!skin)
    return E_INVALIDARG;
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin->GetBoundaryWires(wires, count);
  const std::unique_ptr<VyrQelTopWire*[]> ownedWires(wires);
  // Without rims, or with more than two, the call succeeds and leaves both outputs untouched, so
  // the caller must have given them a starting value.
  if (count < 1 || count > 2 || !wires)
    return S_OK;
  double diameters[2] = {0.0, 0.0};
  for (int k = 0; k < count; ++k)
  {
    bool built = false;
    const std::vector<double> points = WirePoints(wires[k], built);
    if (!built)
      return VYR_FAIL("a rim of a flat ring has no polyline");
    VYR_TRY(VyrQelMath::ContourDiameter(static_cast<int>(points.size() / 3), points.data(), diameters[k],
                                        kAnnulusTolerance * scale));
  }
  if (count == 1)
    minimum = maximum = diameters[0];
  else
  {
    minimum = std::min(diameters[0], diameters[1]);
    maximum = std::max(diameters[0], diameters[1]);
  }
  return S_OK;
}

// Sorts the faces of the skin by type, then derives one axis from the best face available, in the
// order cylinder, fillet, cone, and measures the nodes of the faces against it. Skins of flat
// rings only, and skins whose best face is a sphere, are settled earlier without an axis.
HRESULT VyrQelTopFeatureRevolute::ComputeRevoluteDimensions(VyrQelTopManagerAlgorithms* algorithms,
                                                            VyrQelTopSkin* skin, double& minimum, double& maximum)
{
  if (!algorithms || !skin)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager || !manager->GetSoftwareConfig())
    return VYR_FAIL("a revolute skin without topology manager or software configuration");
  VyrSoftwareConfiguration* configuration = manager->GetSoftwareConfig();
  // The range starts inverted so that the first measured node sets both ends.
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  VyrQelTessSupport* support = manager->GetTessSupport();
  int faceCount = 0;
  VyrQelTopFace* const* faces = skin->GetListOfFaces(faceCount);
  if (!support || !support->GetTransformation() || !faces)
    return E_UNEXPECTED;
  const VyrMathTransformation* transformation = support->GetTransformation();
  const double s = Scale(support);

  struct Typed
  {
    VyrQelTopFace* face;
    VyrSurface* surface;
    VyrQelTessFace* tessFace;
    RevoluteType type;
  };
  std::vector<Typed> typed;
  int firstCylinder = -1, firstFillet = -1, firstSphere = -1;
  std::vector<VyrQelTopFace*> cones;
  VyrQelTopSkin annuli(algorithms, 1);
  int kinds = 0, annulusCount = 0;
  for (int index = 0; index < faceCount; ++index)
  {
    VyrQelTopFace* face = faces[index];
    VyrFace* cad = face ? face->GetVyrFace() : nullptr;
    VyrSurface* surface = cad && cad->GetDimension() == 2 ? cad->GetSurface() : nullptr;
    VyrQelTessFace* tessFace = face ? face->GetTessFace() : nullptr;
    if (!surface || !tessFace || !tessFace->GetNodes())
      return VYR_FAIL("a face of a revolute skin has no surface or tessellation");
    RevoluteType type = RevoluteNone;
    // Faces of practically no area are not classified and keep RevoluteNone; they neither supply
    // the axis nor take part in the measuring loop at the end.
    if (tessFace->GetArea() >= DBL_EPSILON)
      VYR_TRY(CheckType(surface, configuration, support, tessFace, tessFace->GetNodes(),
                        tessFace->GetNumberOfNodes(), type));
    typed.push_back({face, surface, tessFace, type});
    // Every face either is appended or ends the method, so this position indexes typed for the
    // axis choice below.
    const int position = static_cast<int>(typed.size()) - 1;
    if (type != RevoluteNone)
      ++kinds;
    if (type == RevoluteCylinder && firstCylinder < 0)
      firstCylinder = position;
    if (type == RevoluteFillet && firstFillet < 0)
      firstFillet = position;
    if (type == RevoluteSphere && firstSphere < 0)
      firstSphere = position;
    if (type == RevoluteCone)
      cones.push_back(face);
    if (type == RevoluteAnnulus)
    {
      annuli.AddFace(face);
      ++annulusCount;
    }
  }
  // True when all the faces that received a type are flat rings. Untyped faces do not prevent
  // this, and a single face of another type sends the skin to the axis computation.
  if (annulusCount > 0 && annulusCount == kinds)
  {
    double low = DBL_MAX, high = -DBL_MAX;
    // The scale of 0 makes the contour tolerance 0. The local range starts inverted, so if the
    // rings together do not have one or two rims, the outputs stay at DBL_MAX and -DBL_MAX with
    // S_OK.
    VYR_TRY(ComputeAnnulusDiameters(&annuli, 0.0, low, high));
    minimum = std::min(minimum, low);
    maximum = std::max(maximum, high);
    return S_OK;
  }

  double direction[3] = {0.0, 0.0, 0.0}, point[3] = {0.0, 0.0, 0.0};
  HRESULT axis = E_FAIL;
  const auto nodesOf = [](const Typed& entry) { return entry.tessFace->GetNodes(); };
  const auto countOf = [](const Typed& entry) { return entry.tessFace->GetNumberOfNodes(); };
  if (firstCylinder >= 0)
  {
    const Typed& entry = typed[static_cast<std::size_t>(firstCylinder)];
    axis = ComputeCylinderAxis(transformation, entry.surface, configuration, support, entry.tessFace, nodesOf(entry),
                               countOf(entry), 1, direction, point);
  }
  else if (firstFillet >= 0)
  {
    const Typed& entry = typed[static_cast<std::size_t>(firstFillet)];
    double k1 = 0.0, k2 = 0.0;
    axis = ComputeFilletAxis(transformation, entry.surface, configuration, support, entry.tessFace, nodesOf(entry),
                             countOf(entry), 1, direction, point, k1, k2);
  }
  else if (!cones.empty())
  {
    int* groups = nullptr;
    int groupCount = 0;
    // Groups the cones by connection, because cones that do not touch may have different axes; the
    // loop below uses only those in the group of the first cone.
    VYR_TRY(VyrQelTopManagerServices::GetConnexFaces(manager, 0, 0, static_cast<int>(cones.size()), cones.data(),
                                                     groups, groupCount));
    const std::unique_ptr<int[]> ownedGroups(groups);
    unsigned char computed = 0, apexKnown = 0, apexFar = 0, firstDone = 0;
    axis = E_FAIL;
    // One cone may not be enough to fix the axis. The flags and the axis are passed from call to
    // call, so that ComputeConeAxis can build on the earlier faces, and the loop stops as soon as
    // computed is set.
    for (std::size_t k = 0; k < cones.size() && !computed; ++k)
    {
      if (groups && groups[k] != groups[0])
        continue;
      const Typed* entry = nullptr;
      // The cone list holds only the face, so its surface and tessellation are looked up again;
      // each cone was also put in typed, so the search finds an entry.
      for (const Typed& candidate : typed)
        if (candidate.face == cones[k])
          entry = &candidate;
      const HRESULT done =
          ComputeConeAxis(firstDone, skin, transformation, entry->surface, configuration, support, entry->tessFace,
                          nodesOf(*entry), countOf(*entry), static_cast<int>(cones.size()), 1, direction, point,
                          apexKnown, apexFar, computed);
      if (FAILED(done))
        return VYR_FAIL("the axis of a cone skin cannot be rebuilt");
      firstDone = 1;
    }
    if (!computed)
      return VYR_FAIL("no face of a cone skin gives its axis");
    axis = S_OK;
  }
  else if (firstSphere >= 0)
  {
    const Typed& entry = typed[static_cast<std::size_t>(firstSphere)];
    double centre[3];
    const HRESULT found = ComputeSphereCenter(transformation, entry.surface, configuration, support,
                                              entry.tessFace, nodesOf(entry), countOf(entry), 1, centre);
    // No centre (no two normals that meet): the diameters stay as they came, as for the other skins.
    if (found != S_OK)
      return found;
    // All the points of a sphere are equally far from its centre, so the first node gives the
    // diameter.
    minimum = maximum = 2.0 * VyrMathPoint(centre).DistanceTo(VyrMathPoint(nodesOf(entry)[0].Position()));
    return S_OK;
  }
  // S_FALSE passes through as well as failures. If no face offered an axis, the initial E_FAIL is
  // returned here.
  if (axis != S_OK)
    return axis == S_FALSE ? S_FALSE : axis;

  const VyrMathLine line{VyrMathPoint(point), VyrMathVector(direction)};
  for (const Typed& entry : typed)
  {
    if (entry.tessFace->GetArea() < DBL_EPSILON)
      continue;
    const VyrQelTessNode* nodes = nodesOf(entry);
    // The nodes of a cylinder share one distance to its axis, so one node is enough; cones,
    // fillets, rings and untyped faces vary and need all their nodes.
    const int count = entry.type == RevoluteCylinder || entry.type == RevoluteSphere ? 1 : countOf(entry);
    for (int k = 0; k < count; ++k)
    {
      const VyrMathPoint p(nodes[k].Position());
      const double d = entry.type == RevoluteSphere ? 2.0 * p.DistanceTo(VyrMathPoint(point))
                                                    : 2.0 * line.DistanceTo(p);
      minimum = std::min(minimum, d);
      maximum = std::max(maximum, d);
    }
  }
  // A cone that reaches its apex has a node on the axis and a minimum near 0, which is no usable
  // diameter. A range from 0 to 12 thus becomes 12 and 12.
  if (minimum < kConeEndRatio * s)
    minimum = maximum;
  return S_OK;
}

// The meaning of the result depends on the number of rims: one rim gives its smallest and largest
// distance to the axis, which are radii, while two rims give the distances between them and do not
// use the axis.
HRESULT VyrQelTopFeatureRevolute::ComputeRevoluteWidths(VyrQelTopWire* const* wires, int count,
                                                        const VyrMathLine& axis, double& minimum, double& maximum)
{
  maximum = -DBL_MAX;
  minimum = DBL_MAX;
  if (count < 1 || count > 2 || !wires || !wires[0] || (count == 2 && !wires[1]))
    return E_INVALIDARG;
  if (count == 1)
  {
    bool built = false;
    const std::vector<double> points = WirePoints(wires[0], built);
    if (!built)
      return VYR_FAIL("a rim has no polyline");
    for (std::size_t k = 0; k + 2 < points.size(); k += 3)
    {
      const double d = axis.DistanceTo(VyrMathPoint(&points[k]));
      minimum = std::min(minimum, d);
      maximum = std::max(maximum, d);
    }
  }
  else
  {
    // The points of the longer rim are projected on the shorter one; equal lengths make the first
    // rim the reference. For a flat ring of radii 4 and 10, each point of the outer rim lies about
    // 6 from the inner one, so both widths are about 6.
    const bool firstShorter = wires[0]->GetLength() <= wires[1]->GetLength();
    const VyrQelTopWire* reference = firstShorter ? wires[0] : wires[1];
    const VyrQelTopWire* other = firstShorter ? wires[1] : wires[0];
    VyrQelTessCurve* curve = reference->BuildCurve(1);
    if (!curve)
      return VYR_FAIL("a rim has no polyline");
    const VyrScopeExit release([curve] { curve->Release(); });
    bool built = false;
    const std::vector<double> points = WirePoints(other, built);
    if (!built)
      return VYR_FAIL("a rim has no polyline");
    for (std::size_t k = 0; k + 2 < points.size(); k += 3)
    {
      double closest[3], s = 0.0, d = 0.0;
      curve->ClosestPoint(&points[k], closest, s, d);
      minimum = std::min(minimum, d);
      maximum = std::max(maximum, d);
    }
  }
  // The inverted starting range survives only if no point was visited, for instance when a curve
  // compacts to nothing; this must not pass for a measure.
  if (maximum < minimum)
    return VYR_FAIL("no point of the rims measured");
  return S_OK;
}

// Walks the edges of the rim and measures the angle between the edges that meet at each vertex, in
// radians on output. An angle of pi is a smooth passage. S_OK does not promise a measure: if every
// vertex was skipped, the outputs keep their inverted starting values.
HRESULT VyrQelTopFeatureRevolute::HasBoundaryDiscontinuity(VyrQelTopWire* wire, VyrQelTopSkin* skin, double step,
                                                           double& minAngle, double& maxAngle, double& maxDeviation)
{
  minAngle = DBL_MAX;
  maxAngle = -DBL_MAX;
  maxDeviation = -DBL_MAX;
  if (!wire || !skin)
    return E_INVALIDARG;
  VyrQelTessCurve* curve = wire->BuildCurve(1);
  // The guard is set before the null test below, so it has to accept a null curve.
  const VyrScopeExit release([curve] {
    if (curve)
      curve->Release();
  });
  const double length = wire->GetLength();
  if (!curve || length <= 0.0)
    return VYR_FAIL("a rim without polyline or length");
  // Brings an abscissa back into the closed rim. With a length of 100 and a step of 5, the point
  // behind the first vertex is at -5; fmod keeps the sign, and adding the length gives 95.
  const auto wrap = [length](double s) {
    s = std::fmod(s, length);
    return s < 0.0 ? s + length : s;
  };
  const int count = wire->GetNbEdge();
  double running = 0.0;
  // The previous edge ends at the vertex where the next one starts, in the wire's direction.
  int previousOrientation = 1;
  // The rim is closed, so the edge before the first one is the last one.
  VyrQelTopEdge* previous = count > 0 ? wire->GetEdge(count - 1, &previousOrientation) : nullptr;
  for (int index = 0; index < count; ++index)
  {
    int orientation = 1;
    VyrQelTopEdge* edge = wire->GetEdge(index, &orientation);
    const double edgeLength = edge ? edge->GetLengthOnTess() : 0.0;
    VyrQelTopVertex *start = nullptr, *end = nullptr;
    if (edge)
      edge->GetCurrentVertices(start, end);
    // The vertex where the edge begins when walked in the wire's direction: a reversed edge is
    // entered at its own end.
    VyrQelTopVertex* vertex = orientation >= 0 ? start : end;
    if (!edge || !start || !end || edgeLength <= 0.0 || !previous)
    {
      if (edge)
      {
        previous = edge;
        previousOrientation = orientation;
      }
      // Skipped edges still advance the abscissa; otherwise the points taken ahead of and behind
      // the later vertices would be misplaced on the wire.
      running += edgeLength;
      continue;
    }
    double p[3];
    vertex->GetCurrentCoor(p);
    double normal[3] = {0.0, 0.0, 0.0};
    // The use on the skin's own side: the normal is that of the skin's face at the vertex.
    VyrQelTopEdgeUse* use = skin->GetEdgeUse(edge, 1, 0);
    if (use)
    {
      VyrQel2DPointOnSupport point;
      if (SUCCEEDED(edge->PlacePointOnSupportFromUse(point, use, orientation >= 0 ? 0.0 : edgeLength)))
        point.EvalDirection(normal);
    }
    double tangent[3] = {0.0, 0.0, 0.0}, previousTangent[3] = {0.0, 0.0, 0.0};
    // Both tangents leave the vertex, each into its own edge: a straight run meets at 180 degrees.
    TangentInto(edge, orientation >= 0, 0.1 * edgeLength, tangent);
    // The test is the opposite of the one for the current edge: a forward previous edge meets the
    // vertex at its end, a reversed one at its start.
    TangentInto(previous, previousOrientation < 0, 0.1 * previous->GetLengthOnTess(), previousTangent);
    double a[3], b[3];
    for (int i = 0; i < 3; ++i)
    {
      a[i] = p[i] + tangent[i];
      b[i] = p[i] + previousTangent[i];
    }
    const double a1 = VyrQelMath::GetAngle(p, a, b, normal, kAngleTolerance);
    double ahead[3], behind[3];
    // The second measure uses the points one step ahead and behind, so it sees the corner as a
    // mesh of that size would and ignores smaller details.
    wire->GetCoor(wrap(running + step), ahead);
    wire->GetCoor(wrap(running - step), behind);
    const double a2 = VyrQelMath::GetAngle(p, ahead, behind, normal, kAngleTolerance);
    // Keeps the flatter of the two angles, so a vertex counts as a corner only if both measures
    // see one. With 90 degrees by tangents and 170 by points, 170 is kept and the deviation is 10
    // degrees.
    const double kept = std::fabs(a1 - 180.0) < std::fabs(a2 - 180.0) ? a1 : a2;
    const double angle = kept * M_PI / 180.0;
    minAngle = std::min(minAngle, angle);
    maxAngle = std::max(maxAngle, angle);
    // The absolute value treats both sides alike: 100 and 260 degrees each deviate by 80.
    maxDeviation = std::max(maxDeviation, std::fabs(M_PI - angle));
    running += edgeLength;
    previous = edge;
    previousOrientation = orientation;
  }
  return S_OK;
}

// Decides in stages: the type, the number of main rims, the heights between them, then the corners
// of the rims. A cylinder is judged by its heights alone. With S_OK or S_FALSE, meshable may still
// be 0, so the flag has to be read and not just the result code.
HRESULT VyrQelTopFeatureRevolute::IsRevoluteMeshable(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                                                     const double axisPoint[3], const double axisDirection[3],
                                                     unsigned char end, double& minHeight, double& maxHeight,
                                                     unsigned char& meshable) const
{
  // Until the heights are measured, the range is open at both ends and the revolute counts as not
  // meshable.
  meshable = 0;
  maxHeight = DBL_MAX;
  minHeight = -DBL_MAX;
  if (!algorithms || !skin)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("a revolute without global specifications");
  double meshSize = 0.0, minSize = 0.0, maxSize = 0.0;
  specs->GetMeshSizes(meshSize, minSize, maxSize);
  const RevoluteType type = GetType();
  // The comparisons rely on the order of RevoluteType: a value inserted between the sphere and the
  // fillet would be accepted here.
  if (type == RevoluteCylindrical || type < RevoluteSphere || type > RevoluteFillet)
    return S_OK;

  const int wireCount = skin->GetNbBoundaryWires();
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin->GetBoundaryWires(wires, count);
  const std::unique_ptr<VyrQelTopWire*[]> ownedWires(wires);
  if (wireCount == 0 || !wires || count == 0)
    return S_FALSE;
  VyrQelTopWire* mains[2] = {nullptr, nullptr};
  int mainCount = 0;
  HRESULT lastTest = S_OK;
  for (int k = 0; k < count; ++k)
  {
    unsigned char isMain = 0;
    lastTest = VyrQelTopFeature3DHole::IsAMainBoundary(wires[k], axisPoint, axisDirection, isMain);
    if (!isMain)
      continue;
    if (mainCount < 2)
      mains[mainCount] = wires[k];
    ++mainCount;
  }
  // More than two main rims is treated like none, since mains holds two and no pair can be
  // preferred.
  if (mainCount > 2)
    mainCount = 0;
  const bool twoMains = mainCount == 2;
  // A cylinder may have further rims, such as holes in its side, besides its two main ones. The
  // other types must have exactly two rims, both of them main.
  if (type == RevoluteCylinder ? !twoMains : !(count == 2 && twoMains))
    return S_FALSE;
  if (skin->GetNbFaces() == 0)
    return lastTest;

  const VyrMathLine axis{VyrMathPoint(axisPoint), VyrMathVector(axisDirection)};
  // With two rims the heights are distances from rim to rim. The result is kept and not tested at
  // once, because a cylinder is accepted without it; on failure the range comes back inverted, so
  // tooLowForEnd is then false.
  const HRESULT heights = ComputeRevoluteWidths(mains, 2, axis, minHeight, maxHeight);
  const std::uint32_t faceTag = skin->GetFace(0) ? skin->GetFace(0)->GetTag() : 0;
  const bool simplification = manager->IsSimplificationRequested() != 0;
  const auto tooLowForEnd = [&]() {
    // Concerns a strip at a hole's end that is too low in one place but not throughout. With a
    // minimum size of 2, heights from 1.5 to 2.3 are too low, while 1.5 to 2.1 pass because 2.1
    // does not exceed 2.2.
    return end && simplification && minHeight < minSize && maxHeight > kHeightFactor * minSize;
  };
  const auto traceTooLow = [&]() {
    if (TraceOn())
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureRevolute::IsRevoluteMeshable : Revolute not meshable  "
                                            "Face = %u, HeightMin < minSize = %f \n",
                                            faceTag, minHeight);
  };
  if (type == RevoluteCylinder)
  {
    if (tooLowForEnd())
    {
      traceTooLow();
      return heights;
    }
    // A cylinder that is not too low at a hole's end is meshable, even when its heights could not
    // be measured.
    meshable = 1;
    return S_OK;
  }

  double largestAngle = -DBL_MAX, largestDeviation = -DBL_MAX;
  for (int k = 0; k < count; ++k)
  {
    double low = 0.0, high = 0.0, deviation = 0.0;
    if (SUCCEEDED(HasBoundaryDiscontinuity(wires[k], skin, meshSize, low, high, deviation)))
    {
      largestAngle = std::max(largestAngle, high);
      largestDeviation = std::max(largestDeviation, deviation);
    }
  }
  // Stays negative only if no rim gave an angle, since a rim whose vertices were all skipped also
  // reports -DBL_MAX.
  if (largestAngle < 0.0)
    return S_FALSE;
  if (simplification && minSize > maxHeight)
  {
    meshable = 1;
    return heights;
  }
  const double nMax = VyrQelMath::ComputeNumberOfNode(maxHeight, meshSize) + 1;
  const double nMin = VyrQelMath::ComputeNumberOfNode(minHeight, meshSize) + 1;
  const double ratio = nMin != 0.0 ? nMax / nMin : DBL_MAX;
  // Compares the number of elements needed along the highest and lowest parts. Heights of 4 and 7
  // pass by their own quotient of 1.75; 4 and 9 give 2.25 and need the node counts to pass. The
  // lower bound on minHeight avoids a division by zero where the rims touch.
  if (ratio < kMeshableRatio || (minHeight > DBL_EPSILON && maxHeight / minHeight < kMeshableRatio))
    meshable = 1;
  else if (TraceOn())
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureRevolute::IsRevoluteMeshable : Revolute not meshable  "
                                          "Face = %u, ratio nbEdgeMax/nbEdgeMin = %f \n",
                                          faceTag, ratio);
  // A sharp corner overrides an accepted ratio. A vertex at 100 degrees deviates by 80 and is
  // refused; one at 110 deviates by 70 and is kept.
  if (meshable && largestDeviation > kMaxVertexDeviation)
  {
    if (TraceOn())
      VyrQelTraceServices::_Print->TraPrint("VyrQelTopFeatureRevolute::IsRevoluteMeshable: Revolute not meshable "
                                            "Face = %u, Maximum Vertex Deviation Angle = %f \n",
                                            faceTag, largestDeviation * 180.0 / M_PI);
    meshable = 0;
    return heights;
  }
  if (tooLowForEnd())
  {
    traceTooLow();
    meshable = 0;
  }
  return heights;
}
