// The meshing decisions on 3D holes: suppression of the holes that a suppression rule selects
// (while the topology loads), and, for the holes a mesh rule selects (once the topology is built),
// revolutes regrouped into meshable pieces, boundaries constrained, a seam of two vertices on the
// rims of each piece and the rims checked for washers.
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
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
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureHybridRevolute.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopMeshability.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrRawColl.h"
#include "VyrScopeExit.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kSuppressRule = "VyrQelTopRuleSuppress3DHole";
// Passed to ContourDiameter both when holes are filtered for removal and when a rim is checked for
// a washer, so a change moves both decisions.
constexpr double kContourTolerance = 1e-4;
// Handed to StreamTopologicalFlag negated, as -0x1, for the faces of removed holes.
constexpr int kActiveBit = 0x1;
constexpr double kWasherStep = 0.1;   // of the diameter, into the face of a use
constexpr double kWasherPlane = 0.06;

using Revolute = VyrQelTopFeatureRevolute;

void AppendRules(const VyrQelRulesSet* set, const char* type, VyrQelList<VyrIQelRule>& rules)
{
  VyrQelRuleFilter filter;
  filter.Type = type;
  set->GetRules(rules, filter);
}

// The index of the first rule whose selection takes a 3D-hole measure of the diameter, or -1.
int FirstRuleTaking(const VyrQelList<VyrIQelRule>& rules, double diameter)
{
  auto* measure = new VyrQelGeometricFeature();
  // The measure is reference-counted, so the guard gives it back on each of the three ways out.
  const VyrScopeExit release([measure] { measure->Release(); });
  measure->SetShape(VyrQelShape3DHole);
  // The lower and upper bounds are equal, so the measure is a single value: a diameter of 8 is
  // tested as the range 8 to 8.
  const double pair[2] = {diameter, diameter};
  if (FAILED(measure->SetGeometricParameters(1, pair)))
    return -1;
  // List order is priority. The index is returned instead of the rule so that the caller can
  // compare the choices made for several rims and then look the rule up.
  for (int index = 0; index < rules.Size(); ++index)
  {
    VyrQelFeatureSelection* selection = nullptr;
    VyrIQelRule* rule = rules[index];
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && measure->IsInScope(selection))
      return index;
  }
  return -1;
}

// The points of a polyline, null-safe; the count of points.
std::vector<double> CurvePoints(VyrQelTessCurve* curve)
{
  std::vector<double> result;
  if (!curve)
    return result;
  double* points = nullptr;
  const int n = curve->GetCompactedCoordinates(points, nullptr);
  // Takes over the array that the call allocated, so it is freed even when the count is zero.
  const std::unique_ptr<double[]> owned(points);
  if (n > 0 && points)
    result.assign(points, points + 3 * n);
  return result;
}

// Copies the wire pointers out and frees just the array that held them; the wires themselves are
// not deleted here. A null array gives an empty vector, which the hole filter treats as a hole to
// skip.
std::vector<VyrQelTopWire*> BoundaryWires(VyrQelTopSkin& skin)
{
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  const std::unique_ptr<VyrQelTopWire*[]> owned(wires);
  return wires ? std::vector<VyrQelTopWire*>(wires, wires + count) : std::vector<VyrQelTopWire*>();
}

// The status of the call is not read. The flag starts at 0, so a wire for which the call sets
// nothing counts as not main.
bool IsMain(const VyrQelTopWire* wire, const double point[3], const double direction[3])
{
  unsigned char isMain = 0;
  VyrQelTopFeature3DHole::IsAMainBoundary(wire, point, direction, isMain);
  return isMain != 0;
}
}  // namespace

// Works in a fixed order: select the holes, drop the fillets on their faces, record a picture of
// each hole and delete it, flag the faces, then recompute the edges and vertices around them.
// Selection changes nothing, so the feature list is not altered while it is being walked. A
// topology without rules, or without a suppression rule, is a normal S_OK with nothing done.
HRESULT VyrQelTopFeatureServices::Process3DHolesRemoval(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology)
    return VYR_FAIL("3D holes removed from a topology without manager");
  VyrQelRulesSet* set = topology->GetRulesSet();
  if (!set)
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  if (!modifier || !algorithms->GetFilletManager() || !features)
    return VYR_FAIL("3D holes removed without modifier, fillet or feature manager");
  VyrQelList<VyrIQelRule> rules;
  AppendRules(set, kSuppressRule, rules);
  if (rules.Size() == 0)
    return S_OK;

  // Parallel lists: holeRules[i] is the rule that selected holes[i]. The faces of all selected
  // holes are pooled in one list.
  VyrQelList<VyrQelTopFeature> holes;
  VyrQelList<VyrIQelRule> holeRules;
  VyrQelListOfTopologicalObject faces;
  // The status is not tested. The filter empties its three lists before anything else, so a
  // refused call leaves nothing for the loops below to work on.
  Filter3DHolesToRemove(algorithms, rules, features->GetFirstFeature(VyrQelTopFeatureType3DHole),
                        VyrQelShape3DHole, holes, holeRules, faces);
  if (holes.Size() != holeRules.Size())
  {
    VyrQelTraceServices::QelLogError("VyrQelTopFeatureServices", __LINE__, "\"Invalid rule definition\"", E_FAIL);
    return VYR_FAIL("the 3D holes and their rules do not pair up");
  }
  // A face that belongs to two selected holes was appended twice; from here on it is handled once.
  faces.RemoveDuplicate();
  modifier->DeleteFilletsFromFaces(&faces);
  for (int index = 0; index < holes.Size(); ++index)
  {
    auto* hole = static_cast<VyrQelTopFeature3DHole*>(holes[index]);
    if (!hole)
      break;
    // Has to come before the deletion, because it reads the faces from the hole. Its status is not
    // tested, so a hole whose picture fails is still removed.
    CreateGeometricFeatureFor3DHoleVisu(algorithms, hole, holeRules[index]);
    // The hole's elementary features go first, while the hole can still be asked for them.
    hole->DeleteElementaryFeatures();
    VyrQelTopFeature* gone = hole;
    features->DeleteFeature(gone);
  }

  VyrQelListOfTopologicalObject touched;
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
  {
    modifier->StreamTopologicalFlag(face, -kActiveBit, 0);
    // One iterator serves all faces: it is created for the first and pointed at the next ones. If
    // the creation gave null, the next face tries again.
    if (!boundary)
      boundary.reset(face->CreateTopBoundaryIterator(0));
    else
      boundary->SetTopObject(face, 0);
    if (!boundary)
      continue;
    for (VyrQelTopologicalObject* item = boundary->Next(nullptr, nullptr); item;
         item = boundary->Next(nullptr, nullptr))
    {
      auto* edge = static_cast<VyrQelTopEdge*>(item);
      // Called after the face has been flagged. An edge between two removed faces comes by twice,
      // and the second call follows the flagging of both.
      edge->SetTopologicalState();
      touched.Append(edge);
      VyrQelTopVertex *start = nullptr, *end = nullptr;
      edge->GetCurrentVertices(start, end);
      // The vertices are taken as a pair or not at all. A closed edge appends its single vertex
      // twice, which the duplicate removal below absorbs.
      if (start && end)
      {
        touched.Append(start);
        touched.Append(end);
      }
    }
  }
  // Recording waits until all faces are done, so each object is streamed once, with its final
  // status rather than an intermediate one.
  touched.RemoveDuplicate();
  // The states recomputed above become part of the recorded change.
  for (VyrQelTopologicalObject* object : touched)
    modifier->StreamTopologicalFlag(object, object->GetStatus(), 1);
  return S_OK;
}

// Selects a hole when it has at least one main rim and all its main rims choose the same rule. The
// outputs are emptied first, even if the arguments are then refused. A hole that cannot be read or
// measured is passed over and the walk goes on with the next.
HRESULT VyrQelTopFeatureServices::Filter3DHolesToRemove(VyrQelTopManagerAlgorithms* algorithms,
                                                        VyrQelList<VyrIQelRule>& rules, VyrQelTopFeature* firstHole,
                                                        VyrQelGeometricFeatureShape shape,
                                                        VyrQelList<VyrQelTopFeature>& holes,
                                                        VyrQelList<VyrIQelRule>& holeRules,
                                                        VyrQelListOfTopologicalObject& faces)
{
  holes.RemoveAll();
  holeRules.RemoveAll();
  faces.RemoveAll();
  if (!algorithms)
    return E_INVALIDARG;
  if (!algorithms->GetTopManager())
    return VYR_FAIL("3D holes filtered without topology manager");
  if (shape != VyrQelShape3DHole)
    return E_INVALIDARG;
  for (VyrQelTopFeature* feature = firstHole; feature; feature = feature->GetNext())
  {
    auto* hole = static_cast<VyrQelTopFeature3DHole*>(feature);
    double point[3], direction[3];
    hole->GetAxis(point, direction);
    VyrQelTopSkin skin(algorithms, 1);
    if (FAILED(hole->GetAllFaces(&skin)))
      continue;
    const std::vector<VyrQelTopWire*> wires = BoundaryWires(skin);
    if (wires.empty())
      continue;
    // Every main rim must fall under the same first rule.
    int selected = -1;
    // Two separate vetoes: removable turns false when a rim disqualifies the hole, while selected
    // stays at -1 when no main rim was met. Both are tested after the loop.
    bool removable = true;
    for (VyrQelTopWire* wire : wires)
    {
      if (!wire)
      {
        removable = false;
        break;
      }
      // A secondary boundary has no say: its diameter is neither measured nor compared.
      if (!IsMain(wire, point, direction))
        continue;
      VyrQelTessCurve* curve = wire->BuildCurve(1);
      // The guard lives for one turn of the loop, so the curve is released on the breaks as well
      // as at the normal end.
      const VyrScopeExit release([curve] {
        if (curve)
          curve->Release();
      });
      const std::vector<double> points = CurvePoints(curve);
      double diameter = 0.0;
      // Six doubles are two points, the fewest that are passed on to be measured.
      if (!curve || points.size() < 6 ||
          FAILED(VyrQelMath::ContourDiameter(static_cast<int>(points.size() / 3), points.data(), diameter,
                                             kContourTolerance)))
      {
        removable = false;
        break;
      }
      const int rule = FirstRuleTaking(rules, diameter);
      // Just the first match of each rim is compared. With rims of 10 and 20, rule 0 taking 5 to
      // 12 and rule 1 taking 5 to 25, the rims give 0 and 1 and the hole stays, although rule 1
      // alone would take both. If rule 0 took 5 to 25, both would give 0 and the hole would be
      // selected.
      if (rule < 0 || (selected >= 0 && rule != selected))
      {
        removable = false;
        break;
      }
      selected = rule;
    }
    if (!removable || selected < 0)
      continue;
    // The hole and its rule are appended together, which keeps the two lists the same length, as
    // the caller checks.
    holes.Append(hole);
    holeRules.Append(rules[selected]);
    for (int k = 0; k < skin.GetNbFaces(); ++k)
      faces.Append(skin.GetFace(k));
  }
  return S_OK;
}

// Records a geometric feature that keeps the tags of the hole's CAD faces. The diameter range
// stored is the one of the rule's selection, not the diameter measured on the hole. The hole must
// still exist, since its faces are read here.
HRESULT VyrQelTopFeatureServices::CreateGeometricFeatureFor3DHoleVisu(VyrQelTopManagerAlgorithms* algorithms,
                                                                      VyrQelTopFeature3DHole* hole, VyrIQelRule* rule)
{
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!algorithms || !hole || !rule || !algorithms->GetTopManager() || !modifier)
    return VYR_FAIL("no hole or rule, or the algorithms lack their topology or modifier");
  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(rule->GetSelection(selection)) || !selection)
    return VYR_FAIL("a suppression rule without selection");
  // The call needs somewhere to write the switches, but they are not used afterwards. The range
  // starts at 0 to 0 and stays so if the call writes nothing.
  unsigned char switches[2] = {0, 0};
  double range[2] = {0.0, 0.0};
  selection->GetParameterRange(0, switches, range);
  // The range array holds one pair and the creation below announces one parameter, so a shape with
  // more parameters is refused.
  if (VyrQelGeometricFeature::GetNumberOfParameters(VyrQelShape3DHole) > 1)
  {
    VyrQelTraceServices::QelLogError("VyrQelTopFeatureServices", __LINE__, "\"Invalid number of parameters\"",
                                     E_FAIL);
    return VYR_FAIL("the 3D hole shape has more than one parameter");
  }
  VyrQelTopSkin skin(algorithms, 1);
  hole->GetAllFaces(&skin);
  if (skin.GetNbFaces() == 0)
    return VYR_FAIL("a hole to suppress without faces");
  VyrRawCollint geometryTags;
  // Faces without a CAD face contribute no tag.
  for (int k = 0; k < skin.GetNbFaces(); ++k)
    if (VyrFace* cad = skin.GetFace(k)->GetVyrFace())
      geometryTags.Append(static_cast<int>(cad->GetTag()));
  const VyrRawCollint none;
  VyrQelGeometricFeature* created = modifier->CreateGeometricFeature(
      VyrQelShape3DHole, 1, range, &none, &geometryTags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return created ? S_OK : VYR_FAIL("the geometric feature of a suppressed hole was not created");
}

// Grows a group one revolute at a time through the in-out argument. Called with A and B, it builds
// a hybrid H, puts H in place of A in the list and returns it through revolute; called again with
// H and C, it just adds C. On that second path the axis, type mode and list are not used.
HRESULT VyrQelTopFeatureServices::CreateUpdateHybridRevolute(VyrQelTopFeatureManager* manager,
                                                             VyrQelTopFeature*& revolute, VyrQelTopFeature* other,
                                                             VyrQelList<VyrQelTopFeature>& features,
                                                             const double point[3], const double direction[3],
                                                             double minDiameter, double maxDiameter, int typeMode)
{
  if (!manager || !revolute || !other)
    return E_INVALIDARG;
  auto* added = static_cast<Revolute*>(other);
  if (revolute->GetFeatureType() == VyrQelTopFeatureTypeHybridRevolute)
  {
    auto* hybrid = static_cast<VyrQelTopFeatureHybridRevolute*>(revolute);
    VYR_TRY(hybrid->AddRevolute(added));
    // The diameters are replaced, not merged with the earlier ones, so the caller has to pass the
    // range of the whole group.
    hybrid->SetDiameters(minDiameter, maxDiameter);
    return S_OK;
  }
  auto* hybrid =
      static_cast<VyrQelTopFeatureHybridRevolute*>(manager->CreateFeature(VyrQelTopFeatureTypeHybridRevolute));
  if (!hybrid)
    return VYR_FAIL("a hybrid revolute could not be created");
  auto* first = static_cast<Revolute*>(revolute);
  // Both revolutes are added before the list is touched, so the exchange below happens with a
  // hybrid that already holds them.
  VYR_TRY(hybrid->AddRevolute(first));
  VYR_TRY(hybrid->AddRevolute(added));
  // In mode 0 an annulus gives way: annulus plus another type takes the other type, and two annuli
  // stay an annulus. Mode 1 keeps the first revolute's type. With other modes the type is left as
  // creation set it.
  if (typeMode == 0)
    hybrid->SetType(first->GetType() == Revolute::RevoluteAnnulus ? added->GetType() : first->GetType());
  else if (typeMode == 1)
    hybrid->SetType(first->GetType());
  hybrid->SetAxis(point, direction);
  hybrid->SetDiameters(minDiameter, maxDiameter);
  // Must precede the reassignment below, while revolute still designates the entry to take out.
  features.Remove(revolute);
  features.Append(hybrid);
  revolute = hybrid;
  return S_OK;
}

// Accepts a rim made of one closed edge that is nearly circular and nearly flat, then picks the
// domain on the washer side. A rim that does not qualify is S_OK with valid at 0; error codes are
// kept for a missing wire and for measures that fail.
HRESULT VyrQelTopFeatureServices::IsValidForWasher(const VyrQelTopWire* wire, double tolerance, unsigned char& valid,
                                                   VyrQelTopEdge*& edge, VyrQelTopDomain*& domain, double& radius)
{
  valid = 0;
  edge = nullptr;
  domain = nullptr;
  radius = 0.0;
  if (!wire)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject current;
  wire->GetCurrentEdges(0, &current);
  auto* rim = current.Size() == 1 ? static_cast<VyrQelTopEdge*>(current.GetAt(0)) : nullptr;
  if (!rim || rim->GetDegree(0) != 2)
    return S_OK;
  VyrQelTopVertex *start = nullptr, *end = nullptr;
  rim->GetCurrentVertices(start, end);
  VyrQelTopManager* manager = rim->GetTopManager();
  if (!start || start != end || start->GetDegree(0) != 2 || !manager || !manager->GetMeshSpecs())
    return S_OK;
  // From here on edge is returned even when the rim is refused for its shape, so callers must test
  // valid and not edge.
  edge = rim;
  const double scaleFactor = manager->GetMeshSpecs()->GetScaleFactor();

  // The length of the rim on the CAD where its pieces have a CAD edge. Components count from 0: a
  // rim merged from the two halves of its circle measures both.
  double length = 0.0;
  for (int k = 0; k < rim->GetNumberOfComponents(); ++k)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex *first = nullptr, *second = nullptr;
    int orientation = 1;
    if (FAILED(rim->GetComponentAt(k, component, first, second, orientation)) || !component)
      continue;
    auto* cad = dynamic_cast<VyrEdge*>(component->GetVyrCell(0.0));
    if (cad)
    {
      const double cadLength = VyrQelWdnServices::GetLength(cad, manager->GetSoftwareConfig());
      // A negative length is how the measure reports failure; adding it would distort the circle
      // test.
      if (cadLength < 0.0)
        return VYR_FAIL("a rim edge whose CAD length cannot be measured");
      length += cadLength;
    }
    else
      length += component->GetLengthOnTess();
  }

  VyrQelTessCurve* curve = rim->GetCurveOnSupport();
  if (!curve)
    return VYR_FAIL("a rim edge without polyline");
  const std::vector<double> points = CurvePoints(curve);
  const int n = static_cast<int>(points.size() / 3);
  double diameter = 0.0;
  VYR_TRY(VyrQelMath::ContourDiameter(n, points.data(), diameter, kContourTolerance));
  // Keeps both divisions below away from zero.
  if (diameter < DBL_EPSILON || length <= 0.0)
    return S_OK;
  // Compares the rim with a circle of the same diameter. For diameter 10 the circle measures
  // 31.42: a rim of length 40 gives 0.785, and one of 25 gives 1.257, folded to 0.796. The ratio
  // thus stays at or below 1, and one tolerance covers rims that are too long and too short.
  double ratio = M_PI * diameter / length;
  if (ratio >= 1.0)
    ratio = 1.0 / ratio;
  if (ratio <= 1.0 - tolerance)
  {
    VyrQelTraceServices::_Print->TraPrint("Wire non-circulaire d\351tect\351 avec le ratio edge = %u: ratio = %f \n",
                                          rim->GetTag(), ratio);
    return S_OK;
  }
  const double polylineLength = rim->GetLengthOnTess();
  std::vector<double> samples(static_cast<std::size_t>(3 * n));
  int segment = 0;
  // The samples stop one step before the full length, so the start of the closed rim is not
  // sampled twice: with n = 4 they lie at 0, 1/4, 1/2 and 3/4.
  for (int k = 0; k < n; ++k)
    curve->GetCoorOnTess(k * length / n, segment, &samples[static_cast<std::size_t>(3 * k)]);
  int inPlane = 0;
  VyrQelMath::IsInPlane(n, samples.data(), inPlane, kWasherPlane);
  if (!inPlane)
  {
    VyrQelTraceServices::_Print->TraPrint("Wire non-plan d\351tect\351 edge = %u \n", rim->GetTag());
    return S_OK;
  }
  valid = 1;

  // The washer side is the face where three rim points pushed inwards spread the most.
  double best = -1.0;
  for (VyrQelTopEdgeUse* use = rim->GetFirstUse(); use; use = use->GetNextRadial())
  {
    double moved[3][3];
    for (int k = 0; k < 3; ++k)
    {
      // Points at 1/4, 1/2 and 3/4 of the rim, far enough apart to span a real triangle.
      const double s = (k + 1) * 0.25 * polylineLength;
      double p[3], material[3] = {0.0, 0.0, 0.0};
      segment = 0;
      curve->GetCoorOnTess(s, segment, p);
      use->GetMatDirOnTess(s, 0.01 * polylineLength, material, nullptr);
      for (int i = 0; i < 3; ++i)
        moved[k][i] = p[i] + kWasherStep * diameter * material[i];
    }
    // On a rim of diameter 10, a push of 1 away from the centre puts the points at radius 6 and
    // gives an area of 36. A push along the axis leaves radius 5 and an area of 25, so the flat
    // face around the hole wins over the wall.
    const double area =
        VyrQelMath::ComputeTriangleSurface(moved[0], moved[1], moved[2], 1e-10 * scaleFactor * scaleFactor);
    // Since best starts at -1, the first use is taken even with a zero area; on equal areas the
    // earlier use is kept.
    if (area > best)
    {
      best = area;
      domain = use->GetDomain();
    }
  }
  radius = 0.5 * diameter;
  return S_OK;
}
