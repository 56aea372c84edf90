/*
 * Recognises holes whose rim carries a collar standing across the sheet, and compares such
 * features with rules. ComputeFlangeHoles derives a height limit from the rules, splits the active
 * faces into connected groups and passes their inner boundaries to CheckFlangeHoleValidity. That
 * check goes through rim faces, mean plane, wall samples and corners before it calls
 * CheckAndPropagate, which grows the collar from the rim. ComputeParameters measures a collar
 * between its two boundaries, both for that growth and for IsInScope. A hole that does not qualify
 * is reported through the valid flag, while result codes are kept for failures.
 */
#include "VyrQelTopFeatureFlangeHole.h"

#include "VyrQelTopFlangeHoleServices.h"

#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathPlane.h"
#include "VyrModellerError.h"
#include "VyrPvqSurfaceToCanonic.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrScopeExit.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureFlangeHole, VyrQelTopFeatureTypeFlangeHole);

namespace
{
using Flange = VyrQelTopFlangeHoleServices;

constexpr const char* kSuppressRuleType = "VyrQelTopRuleSuppressFlangeHole";
constexpr const char* kMeshRuleType = "VyrQelStMeshFlangeHoleRule";
// The recogniser takes its diameter limit from these two late types, not from the two above.
constexpr const char* kSuppressLimitType = "VyrQelTopSuppressFlangeHole";
constexpr const char* kMeshLimitType = "VyrQelTopMeshFlangeHole";

constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kExternal = 0x2;
constexpr int kFree = static_cast<int>(VyrQelTopEdgeStatus::Free);

constexpr double kNoLimitFactor = 100000.0;  // of the topology size: no rule bounds the height
// Straight on is 180°. An angle of 175° has cosine -0.996 and passes as smooth, while 160° has
// -0.940, which is greater, and counts as a corner.
constexpr double kStraightCosine = -0.9848;  // cos 170°: rim edges meeting straighter than this
// Nine samples out of ten give 0.9 and pass; eight out of nine give 0.89 and fail.
constexpr double kWallRatio = 0.9;           // of the rim samples that must stand across the plane
constexpr double kDisplaceRatio = 0.1;       // of the topology size: off the rim into its face
constexpr double kPlaneTolerance = 0.001;
constexpr int kMinRimSamples = 6;


// The rules of a late type, active ones only.
void RulesOfType(const VyrQelRulesSet* set, const char* type, VyrQelList<VyrIQelRule>& rules)
{
  VyrQelRuleFilter filter;
  filter.Type = type;
  filter.Active = 1;
  set->GetRules(rules, filter);
}

// Whether the rim face bends away from a plane: found (the face could be judged) and plane.
void JudgeRimFace(VyrQelTopFace* face, bool& found, bool& plane)
{
  found = false;
  plane = false;
  // The face's own plane test comes first and settles the matter without touching the CAD surface.
  if (face->IsPlane(kPlaneTolerance))
  {
    found = plane = true;
    return;
  }
  // Without a two-dimensional CAD face and its surface, found stays false. The caller then has one
  // judged edge too few and drops the hole.
  auto* cad = face->GetVyrFace();
  if (!cad || cad->GetDimension() != 2)
    return;
  VyrSurface* surface = cad->GetSurface();
  if (!surface)
    return;
  // An elementary surface knows its own kind, so it is asked directly and needs no conversion.
  if (surface->IsAKindOf("VyrElementarySurface"))
  {
    found = true;
    plane = surface->IsPlane();
    return;
  }
  VyrGeoFactory* factory = surface->GetFactory();
  // The services hand out a reference of their own: the handle gives it back.
  VyrSoftwareConfiguration_var configuration;
  if (factory)
    configuration.Attach(VyrQelWdnServices::GetSoftwareConfiguration());
  const std::unique_ptr<VyrPvqSurfaceToCanonic> canonic =
      factory ? VyrPvqCreateSurfaceToCanonic(factory, configuration.Get(), surface,
                                             factory->GetResolution(), 0)
              : nullptr;
  if (!canonic)
    return;
  found = true;
  // Declared after the converter and the configuration, so it is destroyed before both of them.
  std::unique_ptr<VyrSurface> form;
  try
  {
    canonic->Run();
    form = canonic->GetResult(VyrSurLimits());
  }
  catch (const VyrModellerError&)
  {
    form.reset();  // the kernel could not analyse it: the surface stands as it is
  }
  // The canonical form lets a surface that is flat, but not described as a plane, count as plane.
  // Without a form the original surface answers for itself.
  plane = form ? form->IsPlane() : surface->IsPlane();
}

const char* MeshPartName(VyrQelTopManager* manager)
{
  VyrIQelMeshPart* part = manager->GetMeshPart();
  // An empty text replaces a missing part, so that the %s of the traces gets a valid string.
  return part ? part->GetName().c_str() : "";
}
}  // namespace

VyrQelTopFeatureFlangeHole::VyrQelTopFeatureFlangeHole(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                       std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureFlangeHole::~VyrQelTopFeatureFlangeHole() { Remove(); }

void VyrQelTopFeatureFlangeHole::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump FlangeHole = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump FlangeHole  ********\n");
}

HRESULT VyrQelTopFeatureFlangeHole::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  // Emptied before the lookups, so a caller holds no rules of an earlier call even when this one
  // fails.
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
  // Both types go into the same list, suppression rules first, so the second call has to add to
  // what the first one found.
  RulesOfType(set, kSuppressRuleType, rules);
  RulesOfType(set, kMeshRuleType, rules);
  return S_OK;
}

int VyrQelTopFeatureFlangeHole::IsInScope(VyrQelList<VyrIQelRule> rules)
{
  VyrQelTopFeatureManager* features = GetFeatureManager();
  VyrQelTopManagerAlgorithms* algorithms = features ? features->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  // The specifications are reached through the whole chain above, so a non-null pointer here
  // proves that the algorithms and the manager exist too. Neither is tested again below.
  if (rules.Size() == 0 || !specs)
    return 0;
  VyrQelTopSkin skin(algorithms, 1);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  if (FAILED(GetAllFaces(&skin)) ||
      FAILED(ComputeParameters(manager, skin, specs->GetMaxSize(), minHeight, maxHeight, diameter)))
    return 0;
  auto* measure = new VyrQelGeometricFeature();
  // The measure is released and not deleted. The scope exit covers the early return as well as the
  // two normal ones.
  const VyrScopeExit release([measure] { measure->Release(); });
  measure->SetShape(VyrQelShapeFlangeHole);
  // Diameter and height are given as ranges whose ends coincide: a diameter of 12 and a largest
  // height of 4 become {12, 12, 4, 4}.
  const double pairs[4] = {diameter, diameter, maxHeight, maxHeight};
  if (FAILED(measure->SetGeometricParameters(2, pairs)))
    return 0;
  // One matching rule is enough. A null rule or one without a readable selection is passed over,
  // and the search goes on.
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && measure->IsInScope(selection))
      return 1;
  }
  return 0;
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeFlangeHoles()
{
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology)
    return VYR_FAIL("there is no topology");
  VyrQelRulesSet* set = topology->GetRulesSet();
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  // Missing rules or specifications are not an error: the call succeeds without recognising
  // anything.
  if (!set || !specs)
    return S_OK;
  const double topologySize = specs->GetMaxSize();

  // The height limit: the largest diameter that a flange-hole rule takes.
  double limit = -1.0;
  for (const char* type : {kSuppressLimitType, kMeshLimitType})
  {
    VyrQelList<VyrIQelRule> rules;
    RulesOfType(set, type, rules);
    for (VyrIQelRule* rule : rules)
    {
      if (!rule)
        break;
      VyrQelFeatureSelection* selection = nullptr;
      unsigned char flags[2] = {0, 0};
      double range[2] = {0.0, 0.0};
      if (FAILED(rule->GetSelection(selection)) || !selection ||
          FAILED(selection->GetParameterRange(0, flags, range)))
        continue;
      // A rule without an upper bound lifts the limit to DBL_MAX. The break leaves only the rules
      // of this type, but the maximum taken over the other type cannot lower the value again. With
      // bounds of 8 and 12 the limit is 12.
      if (!flags[1])
      {
        limit = DBL_MAX;
        break;
      }
      limit = std::max(limit, range[1]);
    }
  }
  // Reached when no rule gave a bound above zero. The limit then scales with the mesh: a topology
  // size of 5 gives 500000.
  if (limit <= 0.0)
    limit = kNoLimitFactor * topologySize;

  // An early way out: the search goes on only if some edge is both free and external. The loop
  // stops at the first one it meets.
  bool open = false;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge && !open;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    open = Flange::Has(edge, kFree) && Flange::Has(edge, kExternal);
  if (!open)
    return S_OK;

  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (Flange::Has(face, kActive))
      faces.push_back(face);
  if (faces.empty())
    return VYR_FAIL("the topology has no active face");

  int* groupOf = nullptr;
  int groupCount = 0;
  // The groups are numbered from 0, and groups[i] belongs to faces[i]. If the grouping fails, the
  // call ends with success and no feature.
  if (FAILED(VyrQelTopManagerServices::GetConnexFaces(manager, 1, 1, static_cast<int>(faces.size()), faces.data(),
                                                      groupOf, groupCount)))
    return S_OK;
  const std::unique_ptr<int[]> groups(groupOf);

  // One skin serves all the holes in turn; CheckFlangeHoleValidity empties it on entry.
  VyrQelTopSkin result(algorithms, 1);
  for (int group = 0; group < groupCount; ++group)
  {
    VyrQelTopSkin set(algorithms, 1);
    for (std::size_t index = 0; index < faces.size(); ++index)
      if (groups[index] == group)
        set.AddFace(faces[index]);
    const VyrQelTopWire* outer = set.GetExternalContour();
    // Without its outline a group cannot tell holes from its outer border, so the group is
    // skipped.
    if (!outer)
      continue;
    for (VyrQelTopWire* wire : Flange::BoundaryWires(set))
    {
      if (!wire || wire == outer || VyrQelTopInternalCracks::IsInternalCrack(wire))
        continue;
      bool valid = false;
      // A check that fails is treated like a hole that does not qualify, so one bad wire does not
      // keep the others from being examined.
      if (FAILED(VyrQelTopFeatureFlangeHole::CheckFlangeHoleValidity(algorithms, set, *wire, limit, topologySize,
                                                                     valid, result)) ||
          !valid)
        continue;
      VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeFlangeHole);
      if (!created)
        break;
      created->SetBaseSkin(&result);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureFlangeHole::CheckFlangeHoleValidity(VyrQelTopManagerAlgorithms* algorithms,
                                                            VyrQelTopSkin& faces, VyrQelTopWire& hole,
                                                            double maxDiameter, double topologySize, bool& valid,
                                                            VyrQelTopSkin& result)
{
  // The outputs are reset before the first return, so a failure cannot leave the faces of the
  // previous hole in the result.
  valid = false;
  result.Reset();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_INVALIDARG;
  if (!manager->GetMeshPart() || !manager->GetTessSupport())
    return VYR_FAIL("the topology has no mesh part or no support");
  // Written as a negation so that a NaN size is caught along with zero and negative ones.
  if (!(topologySize > 0.0))
    return S_OK;  // no sampling step: no flange hole
  const int edgeCount = hole.GetNbEdge();
  if (edgeCount == 0)
    return VYR_FAIL("the hole wire has no edge");
  // The wire is a loop: its last edge comes before its first, and the angle at the first vertex
  // needs both.
  VyrQelTopEdge* previous = hole.GetEdge(edgeCount - 1, nullptr);
  if (!previous)
    return VYR_FAIL("the hole wire has lost its last edge");

  // The rim: every hole edge must lie on a judged face, not all of them plane, and the rim must
  // run round without a sharp corner.
  double minAngle = 3.0 * std::numbers::pi;
  // Stays null unless a corner turns up, and so serves as the flag for one further down. The angle
  // above starts at 3π, beyond what two edges can enclose, so the first corner found is taken.
  VyrQelTopVertex* minVertex = nullptr;
  int found = 0;
  int plane = 0;
  VyrQelListOfTopologicalObject rimFaces;
  for (int index = 0; index < edgeCount; ++index)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = hole.GetEdge(index, &orientation);
    VyrQelTopVertex* vertex = edge ? Flange::EnteringVertex(edge, orientation) : nullptr;
    // A skipped edge leaves found below edgeCount, which rejects the hole after the loop. It also
    // leaves previous one edge behind, but the angles are no longer used in that case.
    if (!vertex)
      continue;
    const double angle = Flange::AngleAt(vertex, previous, edge);
    VyrQelTopEdgeUse* use = faces.GetEdgeUse(edge, 1, 1);
    VyrQelTopFace* face = Flange::FaceAtHalf(use);
    if (!face)
      continue;
    if (std::cos(angle) > kStraightCosine && angle < minAngle)
    {
      minAngle = angle;
      minVertex = vertex;
    }
    bool judged = false;
    bool flat = false;
    JudgeRimFace(face, judged, flat);
    if (!judged)
      continue;
    rimFaces.Append(face);
    // Counts edges and not faces, to be comparable with edgeCount: a face that touches the rim
    // along two edges counts twice.
    ++found;
    if (flat)
      ++plane;
    previous = edge;
  }
  // With six edges, six judged and two of them plane, the check goes on. Six plane ones end it,
  // and so do five judged ones.
  if (found != edgeCount || found == plane)
    return S_OK;

  // The hole's mean plane, and the walls standing across it.
  const Flange::Curve curve(hole.BuildCurve(1));
  if (!curve.curve)
    return S_OK;
  const double length = Flange::CurveLength(curve.curve);
  const int count = Flange::SampleCount(length, topologySize, kMinRimSamples);
  VyrMathPlane meanPlane;
  double deviation = 0.0;
  if (!Flange::MeanPlane(curve.curve, count, meanPlane, deviation))
    return S_OK;
  VyrMathVector axis = meanPlane.GetNormal();
  if (FAILED(VyrQelMath::Normalize(axis)))
    return S_OK;

  int tested = 0;
  int across = 0;
  int segment = 0;
  for (int k = 0; k < count; ++k)
  {
    // The rim is closed, so sampling stops one step before the full length, where the first point
    // would return: a length of 30 with 6 samples gives 0, 5, 10, 15, 20 and 25.
    const double abscissa = k * length / count;
    VyrQelTopEdge* edge = nullptr;
    double onEdge = 0.0;
    if (FAILED(hole.GetAbscissa(abscissa, edge, onEdge)) || !edge)
      continue;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    VyrQelTopEdgeUse* use = uses.Next();
    if (!use)
      continue;
    double xyz[3];
    curve.curve->GetCoorOnTess(abscissa, segment, xyz);
    double normal[3];
    // The normal is taken a little way off the rim, inside the face. A sample without a normal is
    // left out of the ratio and does not count against the hole.
    if (FAILED(Flange::NormalBeside(use, onEdge, xyz, kDisplaceRatio * topologySize, normal)))
      continue;
    ++tested;
    // A normal nearly perpendicular to the axis belongs to a face that runs along the axis, which
    // makes it a wall. The absolute value makes it irrelevant to which side the normal points.
    if (Flange::AbsDot(normal, axis) < Flange::kAcrossCosine)
      ++across;
  }
  const double ratio = tested > 0 ? static_cast<double>(across) / tested : 0.0;
  if (tested == 0 || ratio < kWallRatio)
    return S_OK;

  VyrTrace* print = VyrQelTraceServices::_Print;
  // The corner is judged only after the walls, so the trace names just those holes that would
  // otherwise have gone on to the propagation.
  if (minVertex)
  {
    // The text is kept in Latin-1: the accented letter and the degree sign are one byte each.
    print->TraPrint("Flange hole suppression par crit\xe8re d'angle = %f\xb0 au vertex = %u for the Meshpart: %s \n",
                    Flange::Degrees(minAngle), minVertex->GetTag(), MeshPartName(manager));
    return S_OK;
  }
  print->TraPrint("Flange hole candidate before propagation for the Meshpart: %s (ratio = %f ), nbFound = %i, "
                  "nbPlane = %i, maxDeviation = %f\n",
                  MeshPartName(manager), ratio, found, plane, deviation);
  // The list goes in holding the rim faces and comes back holding the faces that the growth
  // reached, so the result below receives the whole collar and not just its rim.
  VYR_TRY(CheckAndPropagate(algorithms, hole, rimFaces, meanPlane, maxDiameter, topologySize, valid));
  if (valid)
  {
    result.AddFaces(rimFaces);
    print->TraPrint("Flange hole detected for the Meshpart: %s (ratio = %f ), nbFound = %i, nbPlane = %i, "
                    "maxDeviation = %f\n",
                    MeshPartName(manager), ratio, found, plane, deviation);
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureFlangeHole::ComputeParameters(VyrQelTopManager* manager, VyrQelTopSkin& faces,
                                                      double topologySize, double& minHeight, double& maxHeight,
                                                      double& diameter)
{
  // These starting values are also the answer when nothing can be measured, and the method then
  // still returns success. Callers have to look at the values: a largest height above zero tells
  // that at least one base point was measured.
  minHeight = DBL_MAX;
  maxHeight = -DBL_MAX;
  diameter = -1.0;
  if (!manager)
    return E_INVALIDARG;
  if (!manager->GetTessSupport())
    return VYR_FAIL("the topology has no support");
  const std::vector<VyrQelTopWire*> wires = Flange::BoundaryWires(faces);
  // A collar is a ring with one boundary at the lip and one at the base; with another number of
  // wires there is no height to measure.
  if (wires.size() != 2 || !wires[0] || !wires[1] || !(topologySize > 0.0))
    return S_OK;

  bool allFree[2] = {true, true};
  double lengths[2] = {0.0, 0.0};
  for (int side = 0; side < 2; ++side)
    for (int index = 0; index < wires[side]->GetNbEdge(); ++index)
      if (VyrQelTopEdge* edge = wires[side]->GetEdge(index, nullptr))
      {
        lengths[side] += edge->GetLengthOnTess();
        allFree[side] = allFree[side] && Flange::Has(edge, kFree);
      }
  // The lip is the free boundary; without one, the shorter boundary.
  int lip = 0;
  // A boundary that is entirely free wins over one that is not. Otherwise the lengths decide: 40
  // against 25 makes wire 1 the lip, and equal lengths make it wire 0.
  if (allFree[0] != allFree[1])
    lip = allFree[0] ? 0 : 1;
  else
    lip = lengths[0] > lengths[1] ? 1 : 0;
  const int base = 1 - lip;

  const Flange::Curve lipCurve(wires[lip]->BuildCurve(1));
  const Flange::Curve baseCurve(wires[base]->BuildCurve(1));
  if (!lipCurve.curve || !baseCurve.curve)
    return S_OK;
  VyrMathPlane lipPlane;
  double deviation = 0.0;
  const int lipCount = Flange::SampleCount(Flange::CurveLength(lipCurve.curve), topologySize, Flange::kMinLipSamples);
  if (!Flange::MeanPlane(lipCurve.curve, lipCount, lipPlane, deviation))
    return S_OK;
  double* compacted = nullptr;
  const int compactedCount = lipCurve.curve->GetCompactedCoordinates(compacted, nullptr);
  const std::unique_ptr<double[]> ownCompacted(compacted);
  // The diameter is taken from the points of the lip and stays at -1 when the curve yields none.
  if (compacted && compactedCount > 0)
    diameter = VyrQelMath::Diameter(compactedCount, compacted);

  const double baseLength = Flange::CurveLength(baseCurve.curve);
  const int wanted = Flange::SampleCount(baseLength, topologySize, 0);
  // The step is at most a tenth of the base: a length of 30 with 6 samples wanted gives a step of
  // 3 instead of 5.
  const double step = wanted < 10 ? baseLength / 10 : baseLength / wanted;
  const int samples = wanted < 10 ? 9 : wanted - 1;
  const VyrMathPoint& centre = lipPlane.GetOrigin();
  VyrMathVector normal = lipPlane.GetNormal();
  VyrQelMath::Normalize(normal);
  const double centreXyz[3] = {centre.GetX(), centre.GetY(), centre.GetZ()};
  const double normalXyz[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
  int segment = 0;
  for (int k = 0; k < samples; ++k)
  {
    double xyz[3];
    baseCurve.curve->GetCoorOnTess(k * step, segment, xyz);
    double projected[3];
    if (VyrQelMath::ProjectPointOnPlane(xyz, centreXyz, normalXyz, projected) != 0)
      continue;
    // The distance from a base point to the lip's plane is the collar's height there. A base that
    // lies 3 away on one side and 5 on the other gives a smallest height of 3 and a largest of 5.
    const double distance = std::hypot(xyz[0] - projected[0], xyz[1] - projected[1], xyz[2] - projected[2]);
    minHeight = std::min(minHeight, distance);
    maxHeight = std::max(maxHeight, distance);
  }
  return S_OK;
}
