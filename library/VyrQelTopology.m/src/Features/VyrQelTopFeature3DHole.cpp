/*
 * Describes a 3D hole as a group of elementary features with an axis and its own copies of the
 * boundary wires, and decides whether mesh rules apply to it from its largest diameter. A second
 * set of methods works purely on its arguments and classifies wires and revolutes against an axis:
 * main boundary, thin, external or empty. HasAMainBoundary and IsEmptyHole both build on
 * IsAMainBoundary. These tests put their verdict in an output flag, while the HRESULT says whether
 * the test could be carried out, so both have to be read.
 */
#include "VyrQelTopFeature3DHole.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathLine.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeature3DHole, VyrQelTopFeatureType3DHole);

namespace
{
constexpr const char* kRuleTypes[] = {"VyrQelTopRuleSuppress3DHole", "VyrQelStMesh3DHoleRule",
                                      "VyrQelStMesh3DHoleRule_Volatile"};
constexpr double kMainTolerance = 1e-6;   // of the scale factor
constexpr double kThinShapeFactor = 0.0005;
constexpr double kExternalAngle = 1.57;  // radians: a material direction turned from the axis
constexpr double kAroundAxis = 0.1;      // |tangent . radial| above it: not around the axis
constexpr double kStepRatio = 0.1;       // of the edge length, for directions on the tessellation
constexpr double kEmptyStep = 0.1;       // of the maximum size: the step into a ring's face

VyrMathVector Vector(const double* v) { return v ? VyrMathVector(v) : VyrMathVector(); }
VyrMathPoint Point(const double* p) { return p ? VyrMathPoint(p) : VyrMathPoint(); }

// The point of the line closest to the given point.
VyrMathPoint Foot(const VyrMathLine& line, const VyrMathPoint& point)
{
  // With an invalid line the point is its own foot. The distance to the axis is then zero, and the
  // callers below skip such an edge.
  VyrMathPoint foot = point;
  if (line.IsValid())
    line.Project(point, &foot);
  return foot;
}
}  // namespace

VyrQelTopFeature3DHole::VyrQelTopFeature3DHole(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                               std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeature3DHole::~VyrQelTopFeature3DHole()
{
  DeleteBoundaryWires();
  // The wires are the hole's own copies and are deleted, whereas the elementary features are only
  // referenced and merely forgotten here. Remove then unlinks the hole and deletes its points,
  // which the base destructor does not do.
  _ElementaryFeatures.RemoveAll();
  Remove();
}

void VyrQelTopFeature3DHole::DeleteBoundaryWires()
{
  for (VyrQelTopWire* wire : _BoundaryWires)
    delete wire;
  _BoundaryWires.RemoveAll();
}

void VyrQelTopFeature3DHole::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump 3DHole = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump 3DHole  ********\n");
}

HRESULT VyrQelTopFeature3DHole::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  // Emptying the list before the checks means that a caller who gets an error from them does not
  // see old rules.
  rules.RemoveAll();
  VyrQelTopFeatureManager* features = GetFeatureManager();
  if (!features)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!set)
    return VYR_FAIL("the topology has no rules set");
  for (const char* type : kRuleTypes)
  {
    VyrQelRuleFilter filter;
    filter.Type = type;
    set->GetRules(rules, filter);
  }
  return S_OK;
}

double VyrQelTopFeature3DHole::GetLargestDiameter() const
{
  // Elements that are not revolutes are passed over; largest diameters of 4 and 6 give 6. Without
  // any revolute the result is -DBL_MAX, not zero.
  double largest = -DBL_MAX;
  for (VyrQelTopFeature* feature : _ElementaryFeatures)
    if (const auto* revolute = dynamic_cast<const VyrQelTopFeatureRevolute*>(feature))
    {
      double minimum = 0.0, maximum = 0.0;
      revolute->GetDiameters(minimum, maximum);
      largest = std::max(largest, maximum);
    }
  return largest;
}

int VyrQelTopFeature3DHole::IsInScope(VyrQelList<VyrIQelRule> rules)
{
  if (rules.Size() == 0)
    return 0;
  const double diameter = GetLargestDiameter();
  auto* measure = new VyrQelGeometricFeature();
  // The temporary feature is reference counted, so it is given back with Release, here on
  // whichever return is taken.
  const VyrScopeExit release([measure] { measure->Release(); });
  measure->SetShape(VyrQelShape3DHole);
  // The hole is measured as a range whose two ends are equal: a largest diameter of 6 is tested as
  // {6, 6}. One rule whose selection accepts it is enough.
  const double pair[2] = {diameter, diameter};
  if (FAILED(measure->SetGeometricParameters(1, pair)))
    return 0;
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && measure->IsInScope(selection))
      return 1;
  }
  return 0;
}

HRESULT VyrQelTopFeature3DHole::GetAxis(double point[3], double direction[3]) const
{
  for (int i = 0; i < 3; ++i)
  {
    point[i] = _AxisPoint[i];
    direction[i] = _AxisDirection[i];
  }
  return S_OK;
}

HRESULT VyrQelTopFeature3DHole::SetAxis(const double point[3], const double direction[3])
{
  if (!point)
    return VYR_FAIL("no axis point is given");
  std::copy(point, point + 3, _AxisPoint);
  if (!direction)
    return VYR_FAIL("no axis direction is given");
  // The direction is stored as given, without being normalised, so GetAxis may return a vector of
  // any length.
  std::copy(direction, direction + 3, _AxisDirection);
  return S_OK;
}

HRESULT VyrQelTopFeature3DHole::SetBoundaryWires(const VyrQelList<VyrQelTopWire>* wires)
{
  // The old wires are deleted before the new ones are read, so the hole's own wires must not be
  // passed in. A null list simply leaves the hole without wires.
  DeleteBoundaryWires();
  if (!wires)
    return S_OK;
  for (VyrQelTopWire* wire : *wires)
  {
    if (!wire)
      break;
    // The hole stores copies because it deletes its wires itself; the caller keeps the originals.
    // If a copy fails, those made so far stay in the list and are freed with it later.
    VyrQelTopWire* copy = VyrQelTopFeatureRevolute::CopyWire(*wire);
    if (!copy)
      return E_OUTOFMEMORY;
    _BoundaryWires.Append(copy);
  }
  return S_OK;
}

void VyrQelTopFeature3DHole::SetElementaryFeatures(const VyrQelList<VyrQelTopFeature>* features)
{
  // A null or empty list leaves the present elements in place, so this call cannot be used to
  // clear them.
  if (!features || features->Size() == 0)
    return;
  _ElementaryFeatures = *features;
}

void VyrQelTopFeature3DHole::DeleteElementaryFeatures()
{
  VyrQelTopFeatureManager* features = GetFeatureManager();
  // The member list is copied and emptied before anything is deleted. The loop then does not
  // depend on a list that could change under it, and the hole never refers to a deleted feature.
  // Without a manager the references are just dropped.
  const VyrQelList<VyrQelTopFeature> elementary = _ElementaryFeatures;
  _ElementaryFeatures.RemoveAll();
  if (!features)
    return;
  for (VyrQelTopFeature* element : elementary)
    if (element)
      features->DeleteFeature(element);
}

HRESULT VyrQelTopFeature3DHole::GetElementaryFeature(const int& index, VyrQelTopFeature*& feature) const
{
  feature = nullptr;
  if (index < 0 || index >= _ElementaryFeatures.Size() || !_ElementaryFeatures[index])
    return E_FAIL;
  feature = _ElementaryFeatures[index];
  return S_OK;
}

// A wire is a main boundary when it goes round the axis. Its tessellated points are projected onto
// the plane through the axis point, perpendicular to the direction, and the axis point is then
// tested against that polygon. A circle of radius 5 centred on the axis encloses it and is main;
// the outline of a side opening projects beside it and is not.
HRESULT VyrQelTopFeature3DHole::IsAMainBoundary(const VyrQelTopWire* wire, const double point[3],
                                                const double direction[3], unsigned char& isMain)
{
  isMain = 0;
  if (!wire || wire->GetNbEdge() == 0)
    return E_INVALIDARG;
  VyrQelTopEdge* first = wire->GetEdge(0, nullptr);
  VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("a wire without topology manager or global specifications");
  // The tolerance follows the scale of the model: a scale factor of 1000 gives 0.001.
  const double tolerance = kMainTolerance * specs->GetScaleFactor();
  const VyrMathVector axis = Vector(direction);
  // With a practically null direction there is no plane to project on, and the wire is accepted as
  // main.
  if (axis.SquareNorm() < DBL_EPSILON)
  {
    isMain = 1;
    return S_OK;
  }
  VyrQelTessCurve* curve = wire->BuildCurve(1);
  if (!curve)
    return S_FALSE;
  double* points = nullptr;
  const int n = curve->GetCompactedCoordinates(points, nullptr);
  curve->Release();
  // The coordinate array is the caller's to free, and this owner does so on the early return as
  // well. The curve can be released before that because only the coordinates are needed from here
  // on.
  const std::unique_ptr<double[]> owned(points);
  // Fewer than three points make no polygon. S_FALSE is not a failure for the FAILED macro, so
  // HasAMainBoundary goes on to the next wire.
  if (n < 3 || !points)
    return S_FALSE;
  for (int k = 0; k < n; ++k)
    VyrQelMath::ProjectPointOnPlane(points + 3 * k, point, direction, points + 3 * k);
  int inside = 0;
  if (SUCCEEDED(VyrQelMath::IsInsidePolygon(point, direction, tolerance, n, points, inside)) && inside >= 1)
    isMain = 1;
  return S_OK;
}

HRESULT VyrQelTopFeature3DHole::HasAMainBoundary(VyrQelTopFeatureRevolute* revolute, const double point[3],
                                                 const double direction[3], unsigned char& has)
{
  if (!revolute)
    return E_INVALIDARG;
  has = 0;
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire)
      break;
    const HRESULT result = IsAMainBoundary(wire, point, direction, has);
    if (FAILED(result))
      return result;
    // IsAMainBoundary resets the flag at the start of a call, so the loop must stop at the first
    // main wire; going on would let the next wire erase the answer.
    if (has)
      break;
  }
  return S_OK;
}

HRESULT VyrQelTopFeature3DHole::IsThinRevolute(VyrQelTopManagerAlgorithms* algorithms,
                                               VyrQelTopFeatureRevolute* revolute, unsigned char& isThin)
{
  isThin = 0;
  if (!algorithms || !revolute)
    return E_INVALIDARG;
  VyrQelTopSkin faces(algorithms, 1);
  VYR_TRY(revolute->GetAllFaces(&faces));
  // Only a revolute made of one face with a single contour can be thin. Anything else returns S_OK
  // with the flag at 0.
  if (faces.GetNbFaces() != 1)
    return S_OK;
  VyrQelTopFace* face = faces.GetFace(0);
  VyrQelTopFaceContour* contour = face ? face->GetFirstContour() : nullptr;
  if (!contour || contour->GetNext())
    return S_OK;
  // The limit itself is excluded: a shape factor of 0.0004 is thin, 0.0005 is not.
  if (contour->ComputeCircleShapeFactor() < kThinShapeFactor)
  {
    isThin = 1;
    VyrQelTraceServices::_Print->TraPrint(" VyrQelTopFeature3DHole::IsThinRevolute for revolute = %u, face = %u\n",
                                          revolute->GetTag(), face->GetTag());
  }
  return S_OK;
}

HRESULT VyrQelTopFeature3DHole::IsExternalRevolute(VyrQelTopManagerAlgorithms* algorithms,
                                                   VyrQelTopFeatureRevolute* revolute, const double point[3],
                                                   const double direction[3], unsigned char& isExternal,
                                                   unsigned char firstEdgeOnly)
{
  if (!algorithms || !revolute)
    return E_INVALIDARG;
  VyrQelTopSkin faces(algorithms, 1);
  VYR_TRY(revolute->GetAllFaces(&faces));
  const VyrMathLine axis{Point(point), Vector(direction)};
  // The revolute counts as external until an edge shows material on the side of the axis. If no
  // edge can be measured, the answer therefore stays 1.
  isExternal = 1;
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire)
      break;
    for (int index = 0; index < wire->GetNbEdge(); ++index)
    {
      VyrQelTopEdge* edge = wire->GetEdge(index, nullptr);
      if (!edge || edge->HasCurrentKey() > 0)
        continue;
      VyrQelTopEdgeUse* use = faces.GetEdgeUse(edge, 1, 1);
      if (!use)
        continue;
      const double length = edge->GetLengthOnTess();
      double material[3] = {0.0, 0.0, 0.0};
      // Material direction and position are both taken at the middle of the edge, on the
      // tessellation. An edge that cannot be evaluated is skipped and does not influence the
      // result.
      if (FAILED(use->GetMatDirOnTess(0.5 * length, kStepRatio * length, material, nullptr)))
        continue;
      VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      if (!curve)
        continue;
      double middle[3];
      int segment = 0;
      curve->GetCoorOnTess(0.5 * length, segment, middle);
      const VyrMathPoint m(middle);
      const VyrMathVector towardsAxis = Foot(axis, m) - m;
      // A point on the axis gives no way towards it: nothing to measure at that edge.
      if (towardsAxis.SquareNorm() <= 0.0)
        continue;
      // Rounding can push the product of two unit vectors slightly past 1, where acos gives NaN;
      // the comparison below would then be false and the edge would pass as external. Material
      // pointing straight at the axis gives 1 and an angle of 0, so not external; pointing away
      // gives -1 and about 3.14.
      const double product = std::clamp(VyrMathVector(material) * towardsAxis.Normalized(), -1.0, 1.0);
      if (std::acos(product) < kExternalAngle)
      {
        isExternal = 0;
        return S_OK;
      }
      // This is reached only after an edge has really been measured, so skipped edges do not use
      // up the single try.
      if (firstEdgeOnly)
        return S_OK;
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFeature3DHole::IsEmptyHole(VyrQelTopSkin* holeSkin, VyrQelTopFeatureRevolute* revolute,
                                            const double point[3], const double direction[3], unsigned char& isEmpty)
{
  // The hole is presumed empty, and one edge with a normal facing away from the axis is enough to
  // refute it. The flag is also 1 on the error returns, so it means something only together with a
  // successful result.
  isEmpty = 1;
  if (!holeSkin || !revolute)
    return E_INVALIDARG;
  // The hole's own components: those of its skin, not of the ring.
  VyrQelTopManagerAlgorithms* algorithms = holeSkin->GetAlgorithms();
  if (!algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("a hole skin without topology manager");
  VyrQelTessSupport* support = manager->GetTessSupport();
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!support || !specs)
    return E_UNEXPECTED;
  // The step depends on the mesh size, not on the edge: a maximum size of 20 gives a step of 2.
  const double step = kEmptyStep * specs->GetMaxSize();
  const VyrMathLine axis{Point(point), Vector(direction)};
  VyrQelTopSkin ring(algorithms, 1);
  VYR_TRY(revolute->GetAllFaces(&ring));
  VyrQelTopWire** holeWires = nullptr;
  int holeWireCount = 0;
  holeSkin->GetBoundaryWires(holeWires, holeWireCount);
  // Only the array of pointers is freed here; the wires it refers to are not deleted.
  const std::unique_ptr<VyrQelTopWire*[]> ownedHoleWires(holeWires);
  if (!holeWires || holeWireCount == 0)
    return E_INVALIDARG;

  // The ring matters only if it shares an edge with a main boundary of the hole. When it shares
  // none, the method returns with the hole still reported as empty.
  bool touches = false;
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire || touches)
      break;
    for (int k = 0; k < holeWireCount && !touches; ++k)
    {
      unsigned char isMain = 0;
      IsAMainBoundary(holeWires[k], point, direction, isMain);
      VyrQelListOfTopologicalObject common;
      if (isMain)
        wire->GetCommonEdges(holeWires[k], common);
      touches = common.Size() > 0;
    }
  }
  if (!touches)
    return S_OK;

  // The support's current faces are restricted to one at a time below: all of them come back on
  // every way out.
  const VyrScopeExit restore([manager] { manager->ActivateAllTessFace(0, nullptr); });
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire)
      break;
    for (int index = 0; index < wire->GetNbEdge() && isEmpty; ++index)
    {
      VyrQelTopEdge* edge = wire->GetEdge(index, nullptr);
      if (!edge || !holeSkin->IsBoundary(edge))
        continue;
      VyrQelTopEdgeUse* use = ring.GetEdgeUse(edge, 0, 1);
      VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      if (!use || !curve)
        continue;
      const double length = edge->GetLengthOnTess();
      double middle[3];
      int segment = 0;
      curve->GetCoorOnTess(0.5 * length, segment, middle);
      const VyrMathPoint m(middle);
      const VyrMathVector radialFull = m - Foot(axis, m);
      // A point on the axis has no radial direction: the edge tells nothing.
      if (radialFull.SquareNorm() <= 0.0)
        continue;
      const VyrMathVector radial = radialFull.Normalized();
      double tangent[3] = {0.0, 0.0, 0.0};
      if (FAILED(edge->GetTangentOnTess(0.5 * length, tangent, kStepRatio * length, 0)))
        continue;
      // The tangent of a circle around the axis is perpendicular to the radial direction, so the
      // product is near 0, while an edge running towards the axis gives 1. The limit of 0.1 allows
      // a deviation of about 5.7 degrees.
      if (std::fabs(VyrMathVector(tangent).Normalized() * radial) > kAroundAxis)
        continue;
      double normal[3] = {0.0, 0.0, 0.0};
      if (FAILED(use->GetNormalOnTess(0.5 * length, normal, nullptr)))
        continue;
      // With the axis along z and the edge's middle at (5, 0, 0), a normal of (1, 0, 0) gives 1
      // and the hole is not empty. A normal of (0, 0, 1), as on a flat ring, gives 0 and leaves
      // the decision to the step into the face.
      if (VyrMathVector(normal).Normalized() * radial > 0.0)
      {
        isEmpty = 0;
        break;
      }
      // One step into the ring's face, where its normal shows which way it faces.
      double material[3] = {0.0, 0.0, 0.0};
      if (FAILED(use->GetMatDirOnTess(0.5 * length, kStepRatio * length, material, nullptr)))
        continue;
      VyrQelTopFace* face = use->GetFace();
      VyrQelTessFace* tessFace = face ? face->GetTessFace() : nullptr;
      if (!tessFace)
        continue;
      // Making this the only active face keeps the location and the displacement of the point from
      // ending up on a neighbour.
      manager->ActivateAllTessFace(1, &tessFace);
      VyrQel2DPointOnSupport moved(support, middle);
      if (FAILED(moved.LocateOnSupport(tessFace, 0, 0, nullptr)))
        continue;
      moved.Displace(material, step, nullptr, VyrQelPointOnSupport::DistanceMode(1));
      double there[3], movedNormal[3] = {0.0, 0.0, 0.0};
      moved.GetGlobalCoordinates(there);
      if (FAILED(moved.EvalDirection(movedNormal)))
        continue;
      const VyrMathPoint p(there);
      const VyrMathVector outward = p - Foot(axis, p);
      // The radial direction is computed again from the moved point, since the one found at the
      // edge no longer applies there. A moved point lying on the axis has none and decides
      // nothing.
      if (outward.SquareNorm() > 0.0 && VyrMathVector(movedNormal).Normalized() * outward.Normalized() > 0.0)
      {
        isEmpty = 0;
        break;
      }
    }
    if (!isEmpty)
      break;
  }
  return S_OK;
}
