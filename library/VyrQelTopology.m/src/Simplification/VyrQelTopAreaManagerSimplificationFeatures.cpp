// Two treatments of recognised features before the simplification: the contours of darts that are
// too small or too close to one another are freed, and the fillet edges around a hole contour are
// handed to the interaction solver so that they clear the hole's washer.
#include "VyrIQelStSpec.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFeatureDart.h"
#include "VyrQelTopFeatureInteractions.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrUnicodeString.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// Both treatments work in two phases: they first collect darts or holes from the edge list, then
// change the topology. The dart treatment maps contour corners to darts, turns short edges between
// such corners into a symmetric conflict graph, and clears the constraint flag on the contours in
// that graph. The hole treatment runs only when its switch is on. It lists the closed hole edges,
// and for each one a helper object picks the nearby edges worth moving and runs the solver on them
// with the washer height. Distances in both derive from the mesh specifications.
constexpr int kConstrained = 0x10;
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;
constexpr int kHoleContour = 0x20000;
constexpr int kFree = 0x800;
constexpr int kTwoUses = 0x1000;
constexpr int kExcluded = 0x8000;
constexpr int kSolid = 3;
constexpr double kLayerMargin = 1.1;      // of the distance d: the height of a washer without layers
constexpr double kToleranceRatio = 0.1;   // of the topology size
constexpr double kSharpAngle = 60.0;      // degrees: sharper edges of a solid stay out
constexpr int kCornerDegree = 2;          // a corner vertex joins more edges than this

// The smallest gap that is accepted: the simplification size when one is requested, else half the
// maximum size, so a maximum size of 10 gives 5.
double Distance(const VyrQelTopGlobalSpecifications* specs)
{
  return specs->IsSimplificationRequested() ? specs->GetSimplificationSize() : 0.5 * specs->GetMaxSize();
}

VyrMathVector CoordinatesOf(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathVector(xyz);
}

// The active domain made of exactly the dart's faces, with its one active contour.
VyrQelTopContour* DartContour(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* dart)
{
  VyrQelTopSkin skin(algorithms, 1);
  if (FAILED(dart->GetAllFaces(&skin)))
    return nullptr;
  // The skin serves only to collect the faces. The domain is looked up from that list, so a dart
  // whose faces do not form one domain has no contour here.
  VyrQelTopDomain* domain = VyrQelTopManagerServices::IdentifyDomain(algorithms->GetTopManager(), &skin.GetFaceList());
  if (!domain || !domain->IsActive())
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  // With several active contours it is not clear which one bounds the dart, so null is returned
  // and the callers pass the dart over.
  return contours.Size() == 1 ? static_cast<VyrQelTopContour*>(contours.GetAt(0)) : nullptr;
}

// Darts in conflict with one dart, in the order found.
using ConflictList = std::vector<VyrQelTopFeatureDart*>;
}  // namespace

HRESULT VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(VyrQelTopManagerAlgorithms* algorithms)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopFeatureManager* features = algorithms ? algorithms->GetFeatureManager() : nullptr;
  if (!specs || !modifier || !features)
    return VYR_FAIL("dart constraints without topology, specifications, modifier or features");
  const double distance = Distance(specs);
  const double size = specs->GetMaxSize();

  // Corners: vertex -> dart.
  VyrQelMapPtrToPtr corners(192, 100);
  VyrQelHashPTab contourEdges(100, 152);
  for (VyrQelTopFeature* feature = features->GetFirstFeature(VyrQelTopFeatureTypeDart); feature;
       feature = feature->GetNext())
  {
    auto* dart = static_cast<VyrQelTopFeatureDart*>(feature);
    // A dart near a free edge enters neither map, so it can never be in conflict or lose its
    // constraint here.
    if (dart->IsCloseToFreeEdge())
      continue;
    VyrQelTopContour* contour = DartContour(algorithms, dart);
    if (!contour)
      continue;
    VyrQelListOfTopologicalObject edges;
    contour->GetCurrentEdges(3, edges);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      if (edge)
        edge->GetCurrentVertices(a, b);
      // Both ends must be real corners. An edge with one end of degree 2 is not registered at all,
      // neither its vertices nor the edge itself.
      if (!a || !b || a->GetDegree(0) <= kCornerDegree || b->GetDegree(0) <= kCornerDegree)
        continue;
      corners.Add(a, dart);
      corners.Add(b, dart);
      // Kept so that the search below can tell an edge of a contour from an edge that links two
      // corners.
      contourEdges.FindOrAdd(edge);
    }
  }

  // Conflicts: dart -> darts it is in conflict with (itself when it is too small).
  VyrQelMapPtrToPtr conflicts(120, 100);
  // The lists are owned here while the map holds bare pointers to them. Each list has its own
  // allocation, so the pointers stay valid when this vector grows.
  std::vector<std::unique_ptr<ConflictList>> lists;
  // Gives the list of a dart, made on first use. A negative lookup means that the dart has no
  // entry yet.
  auto listOf = [&conflicts, &lists](VyrQelTopFeatureDart* dart) {
    void* value = nullptr;
    if (conflicts.Lookup(dart, value) >= 0 && value)
      return static_cast<ConflictList*>(value);
    lists.push_back(std::make_unique<ConflictList>());
    conflicts.Add(dart, lists.back().get());
    return lists.back().get();
  };
  for (VyrQelTopologicalObject* object = manager->GetFirstObject(VyrQelTopologicalDimension::Edge); object;
       object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!edge->HasStatus(kActive | kExternal))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    void* x = nullptr;
    void* y = nullptr;
    // Only an edge with a registered corner at both ends can show a conflict; the lookups also
    // deliver the dart of each end.
    if (!a || !b || corners.Lookup(a, x) < 0 || corners.Lookup(b, y) < 0)
      continue;
    auto* first = static_cast<VyrQelTopFeatureDart*>(x);
    auto* second = static_cast<VyrQelTopFeatureDart*>(y);
    // A contour edge is normally a legitimate short side of its own dart. It counts only when both
    // ends belong to the same narrow dart, which is how such a dart comes to be in conflict with
    // itself.
    if (contourEdges.IsIn(edge) && !(first == second && first->IsNarrowDart()))
      continue;
    // The straight gap and the path along the edge must both be short. With a distance of 5 and a
    // size of 10, ends 4 apart on an edge of length 12 are in conflict, but on an edge of length
    // 25 they are not.
    if (!((CoordinatesOf(a) - CoordinatesOf(b)).Norm() < distance && edge->GetLengthOnTess() < 2.0 * size))
      continue;
    // The conflict is written on both sides, since the release finds the partners of a dart by
    // searching the other lists for it. Two darts joined by three short edges stand three times in
    // each other's list. A dart in conflict with itself is entered once per edge.
    listOf(first)->push_back(second);
    if (second != first)
      listOf(second)->push_back(first);
  }

  // Release. Entries are cleared as the walk goes, so it walks a copy of the keys. A dart whose
  // entry an earlier dart of the walk cleared is freed all the same: each dart of a pair too close
  // loses its constraint, and the pair is traced once.
  std::vector<VyrQelTopFeatureDart*> keys;
  for (int index = 0; index < conflicts.Size(); ++index)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (conflicts.GetElement(index, key, value))
      keys.push_back(static_cast<VyrQelTopFeatureDart*>(key));
  }
  for (VyrQelTopFeatureDart* dart : keys)
  {
    void* value = nullptr;
    if (conflicts.Lookup(dart, value) < 0)
      continue;
    // The contour is looked up again instead of being stored by the first pass. If it is no longer
    // found, no flag is changed but the conflict is still traced and cleared.
    if (VyrQelTopContour* contour = DartContour(algorithms, dart))
    {
      VyrQelListOfTopologicalObject edges;
      contour->GetCurrentEdges(3, edges);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        if (!edge)
          continue;
        // The flag is taken off the components as well as the current edge, so that a constraint
        // does not survive on the pieces an edge is made of.
        for (int k = 0; k < edge->GetNumberOfComponents(); ++k)
        {
          VyrQelTopEdge* component = nullptr;
          VyrQelTopVertex* from = nullptr;
          VyrQelTopVertex* to = nullptr;
          int orientation = 0;
          if (SUCCEEDED(edge->GetComponentAt(k, component, from, to, orientation)) && component)
            modifier->StreamTopologicalFlag(component, -kConstrained, 0);
        }
        modifier->StreamTopologicalFlag(edge, -kConstrained, 0);
      }
    }
    for (VyrQelTopFeatureDart* other : keys)
    {
      void* otherValue = nullptr;
      // A cleared entry keeps its key with a null value, so both the missing key and the null
      // value must be tested before the list is used.
      if (conflicts.Lookup(other, otherValue) < 0 || !otherValue)
        continue;
      auto* otherList = static_cast<ConflictList*>(otherValue);
      const auto found = std::find(otherList->begin(), otherList->end(), dart);
      if (found == otherList->end())
        continue;
      if (other == dart)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality: dart %u too small \n",
            dart->GetTag());
        // The dart's own list is left alone here, as its entry is cleared once this inner loop
        // ends.
        continue;
      }
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality: dart %u too close from dart %u \n",
          dart->GetTag(), other->GetTag());
      // Every entry of the pair goes: darts joined by several short edges are one conflict, traced
      // once.
      std::erase(*otherList, dart);
      // An emptied list is cleared at once, so later turns of the walk no longer search it.
      if (otherList->empty())
        conflicts.ModifyValue(other, nullptr);
    }
    // Clearing the dart's entry stops its partners from finding it in turn, which would trace the
    // same pair a second time with the tags swapped.
    conflicts.ModifyValue(dart, nullptr);
  }
  return S_OK;
}

namespace
{
// The steps of ManageHoleFeaturesInteractions for one hole contour.
class HoleInteractions
{
public:
  HoleInteractions(VyrQelTopManagerAlgorithms* algorithms, double distance, double tolerance, bool restricted)
      : _Algorithms(algorithms), _Distance(distance), _Tolerance(tolerance), _Restricted(restricted)
  {
  }

  // The solver's count of treated interactions; 0 when the hole was skipped. layers receives the
  // sum of the washer's layer heights (0 without them).
  int Treat(VyrQelTopEdge* hole, double& layers)
  {
    // Goes from cheap to costly: the height and the domain can rule the hole out before any edge
    // is gathered, and the solver is built only when at least one candidate was kept.
    double height = 0.0;
    if (!LayerHeight(hole, height, layers))
      return 0;
    VyrQelTopDomain* domain = DomainAround(hole);
    if (!domain)
      return 0;
    VyrQelListOfTopologicalObject candidates;
    domain->GetEdges(candidates, 1, 2);
    // Duplicates must go first, otherwise an edge listed twice would be tested twice and handed to
    // the grouping twice.
    candidates.RemoveDuplicate();
    VyrMathBox holeBox;
    hole->Get3DBoundingBox(holeBox, 0.0);
    VyrQelListOfTopologicalObject kept(1);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidates))
      if (edge && edge != hole && Keep(edge, hole, domain, holeBox, height))
        kept.Append(edge);
    if (kept.Size() == 0)
      return 0;

    // The solver gets this wire as a bare pointer. Declared before the solver, the wire is
    // destroyed after it and so outlives the run.
    const std::unique_ptr<VyrQelTopWire> holeWire(new VyrQelTopWire(hole, 5, 1));
    VyrQelArrayOfPtr grouped;
    VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(kept, grouped, 0, 1);
    VyrQelTopFeatureInteractions solver(_Algorithms);
    VyrQelArrayOfPtr references;
    references.Append(holeWire.get());
    // One reference wire goes with one height, hence the count of 1 and the address of a single
    // double.
    if (FAILED(solver.Initialize(references, 1, &height, nullptr, nullptr, _Tolerance)))
      return 0;
    // The neighbouring edges are added as further wires after the initialisation, and must be in
    // place before the run.
    for (void* wire : grouped)
      solver.GetFurtherWires().Append(wire);
    solver.Run();
    return solver.GetNumberOfInteractions();
  }

private:
  // Returns false only when the hole carries a specification that is not a usable hole
  // specification. Otherwise the height is the larger of the default and the layer sum. With a
  // distance of 5 the default is 5.5: layers of 2, 2 and 3 raise it to 7, while layers of 1 and 1
  // leave it at 5.5 and still report a sum of 2.
  bool LayerHeight(VyrQelTopEdge* hole, double& height, double& sum) const
  {
    height = kLayerMargin * _Distance;
    sum = 0.0;
    VyrIQelStSpec* spec = nullptr;
    const VyrQelSpecOfType kind = hole->HasASpec(spec, 0);
    if (kind == VyrQelSpecOfType::None)
      return true;
    if (kind != VyrQelSpecOfType::Hole || !spec)
      return false;
    int count = 0;
    const VyrUnicodeString name("SizeLayers");
    // A hole specification without layer sizes is not an error; the default height stands and the
    // sum stays 0.
    if (FAILED(spec->GetNumberOfValues(name, count)) || count <= 0)
      return true;
    std::vector<double> values(static_cast<std::size_t>(count), 0.0);
    if (SUCCEEDED(spec->GetLocalSpecification(name, count, values.data())))
      for (double value : values)
        sum += value;
    if (sum > height)
      height = sum;
    return true;
  }

  static VyrQelTopDomain* DomainOf(const VyrQelTopEdgeUse* use)
  {
    const VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
    return contour ? contour->GetDomain() : nullptr;
  }

  // The domain of the first use that lies in one: a use without contour, or whose contour has
  // left its domain, is passed over.
  static VyrQelTopDomain* DomainAround(VyrQelTopEdge* hole)
  {
    for (VyrQelTopEdgeUse* use = hole->GetFirstUse(); use; use = use->GetNextRadial())
      if (VyrQelTopDomain* domain = DomainOf(use))
        return domain;
    return nullptr;
  }

  // Decides whether an edge is close enough to the hole to matter. The flag, angle and box tests
  // come first because the curve intersection at the end is by far the most work.
  bool Keep(VyrQelTopEdge* edge, VyrQelTopEdge* hole, VyrQelTopDomain* domain, const VyrMathBox& holeBox,
            double height) const
  {
    if (!edge->HasStatus(kTwoUses | kExternal) || edge->IsFlagged(kExcluded) || edge->IsFlagged(kConstrained))
      return false;
    // The angle is in radians and is converted for the comparison. The test applies only to the
    // restricted case, set for solids and for topologies without external contour.
    if (_Restricted && edge->GetAngleBetweenFaces() * 180.0 / std::numbers::pi > kSharpAngle)
      return false;
    const double reach = height + _Tolerance;
    VyrMathBox box;
    edge->Get3DBoundingBox(box, 0.0);
    // A quick rejection: boxes further apart than the reach cannot hold curves that come within
    // it.
    if (!box.IsIntersecting(holeBox, reach))
      return false;
    bool outside = false;
    // An edge whose uses all lie in the hole's domain is kept without a fillet test. One use in
    // another domain, or in none, is enough to demand that the edge be a fillet side.
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      outside = outside || DomainOf(use) != domain;
    if (!outside)
      return true;
    VyrQelMapOfObject fillets;
    _Algorithms->IsInFilletSide(edge, 1, fillets, 0, 0, 0);
    if (fillets.Size() == 0)
      return false;
    VyrQelTessCurve* holeCurve = hole->GetCurveOnSupport();
    VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    // Without both curves no distance can be measured, and the edge is kept on the evidence
    // gathered so far.
    if (!curve || !holeCurve)
      return true;
    VyrQelTessCurveInt contacts;
    contacts.Initialize(holeCurve, curve, nullptr, TessCurvePointIntersection);
    // Both curves are compared over their whole length, from 0 to the length at their last point,
    // with the reach as tolerance.
    holeCurve->ComputeIntersections(curve, 0.0, holeCurve->GetLength(holeCurve->GetNumberOfPoints() - 1), 0.0,
                                    curve->GetLength(curve->GetNumberOfPoints() - 1), reach, &contacts, 0);
    contacts.ComputeConfusions(reach);
    double nearest = DBL_MAX;
    double nearestAbscissa = 0.0;
    // Contacts are numbered from 1, so the last index is included.
    for (int i = 1; i <= contacts.GetNbInt(); ++i)
    {
      double on1[3];
      double on2[3];
      double distance = 0.0;
      int kind1 = 0;
      int kind2 = 0;
      if (SUCCEEDED(contacts.GetInt(i, on1, on2, distance, kind1, kind2)) && distance < nearest)
      {
        nearest = distance;
        // The third value of the contact on the second curve serves as the abscissa along the
        // edge, from which the point is rebuilt later.
        nearestAbscissa = on2[2];
      }
    }
    contacts.Remove();
    // With no contact the nearest distance is still the largest double, so this test also rejects
    // an edge that the hole never approaches.
    if (!(nearest < reach))
      return false;
    return FarEnoughFromOtherSide(edge, fillets, curve, nearestAbscissa, nearest, reach);
  }

  // The band from the hole must reach across the fillet: from the closest contact to the fillet's
  // other side there is room for the washer.
  bool FarEnoughFromOtherSide(VyrQelTopEdge* edge, const VyrQelMapOfObject& fillets, const VyrQelTessCurve* curve,
                              double abscissa, double nearest, double reach) const
  {
    // The first fillet that has the edge on one of its main sides decides. If none has it, there
    // is nothing to measure and the edge is kept.
    for (int index = 0; index < fillets.Size(); ++index)
    {
      const void* key = nullptr;
      int value = 0;
      if (!fillets.GetElement(index, key, value) || !key)
        continue;
      const auto* fillet = static_cast<const VyrQelTopFillet*>(key);
      VyrQelTopWire* sides[2] = {nullptr, nullptr};
      int orientations[2] = {1, 1};
      fillet->GetMainSides(sides, orientations);
      // The wires handed out are owned here. Holding them in unique pointers frees them on each of
      // the returns below.
      const std::unique_ptr<VyrQelTopWire> side1(sides[0]);
      const std::unique_ptr<VyrQelTopWire> side2(sides[1]);
      for (int s = 0; s < 2; ++s)
      {
        VyrQelTopWire* side = s == 0 ? side1.get() : side2.get();
        VyrQelTopWire* other = s == 0 ? side2.get() : side1.get();
        if (!side)
          continue;
        VyrQelListOfTopologicalObject current;
        side->GetCurrentEdges(0, &current);
        if (!current.Contains(edge))
          continue;
        // With no opposite side the fillet has no width to compare, so the edge is kept; a failed
        // distance further down is treated alike.
        if (!other)
          return true;
        int segment = 0;
        double point[3];
        curve->GetCoorOnTess(abscissa, segment, point);
        VyrQelTopEdge* closestEdge = nullptr;
        double edgeAbscissa = 0.0;
        double width = 0.0;
        double closest[3];
        if (FAILED(other->ComputeDistance(point, closestEdge, edgeAbscissa, width, closest, nullptr)))
          return true;
        // Adds the gap between hole and fillet to the fillet's width at that point. With a
        // distance of 5, a height of 5.5 and a tolerance of 1, the reach is 6.5 and the sum must
        // come to 12: a gap of 4 needs a width of at least 8.
        return nearest + width >= reach + kLayerMargin * _Distance;
      }
    }
    return true;
  }

  VyrQelTopManagerAlgorithms* _Algorithms;
  double _Distance;
  double _Tolerance;
  bool _Restricted;
};
}  // namespace

HRESULT VyrQelTopAreaManagerSimplification::ManageHoleFeaturesInteractions()
{
  // The switch object is built once, on the first call, and its state is asked on each call.
  // S_FALSE tells the caller that the treatment did not run.
  static const VyrSwitch manage("VyrQelManageHoleFilletInteractions");
  if (!manage.IsOn())
    return S_FALSE;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs || !algorithms->GetModifier() || !algorithms->GetFilletManager())
    return VYR_FAIL("hole interactions without topology, specifications, modifier or fillets");
  if (!manager->GetMeshPart())
    return E_UNEXPECTED;
  const VyrUnicodeString partName =
      VyrQelTraceServices::BuildNLSName(reinterpret_cast<VyrBaseUnknown*>(manager->GetMeshPart()));
  // Decided once for the whole topology, before the solver starts to change it.
  const bool restricted = manager->GetSupportDimension() == kSolid || manager->GetNumberOfExternalContours() < 1;
  const double start = VyrQelTimer(0);

  HoleInteractions interactions(algorithms, Distance(specs), kToleranceRatio * specs->GetMaxSize(), restricted);
  // Reserves the edge mark used in the scan below. It must stay alive while marks are set and
  // read, and ends with the method.
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  std::vector<VyrQelTopEdge*> holes;
  for (VyrQelTopologicalObject* object = manager->GetFirstObject(VyrQelTopologicalDimension::Edge); object;
       object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!edge->HasStatus(kFree | kHoleContour | kActive | kExternal) || edge->HasCurrentKey() > 0)
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    // Only a contour made of one closed edge qualifies: both ends are the same vertex, and that
    // vertex has a degree of exactly 2.
    if (!a || a != b || a->GetDegree(0) != 2 || !edge->GetCurveOnSupport())
      continue;
    edge->SetCurrentKey();
    holes.push_back(edge);
  }
  // The solver edits the topology: the holes are listed before the first one is treated.
  for (VyrQelTopEdge* hole : holes)
  {
    double layers = 0.0;
    // A skipped hole gives 0 and is not traced. The traced height is the layer sum, so it reads 0
    // for a treated hole that used the default height without layers.
    if (interactions.Treat(hole, layers) > 0)
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopAreaManagerSimplification::ManageHoleFeaturesInteractions: traitement hole=%u, height=%f, "
          "meshPart %s\n",
          hole->GetTag(), layers, partName.ConvertToChar());
  }
  VyrQelTraceServices::_Print->TraPrint("Total ManageHoleFeaturesInteractions cpu= %8.lf ms.\n", VyrQelTimer(0) - start);
  // Runs once after the last hole, even when no hole was found.
  manager->ActivateAllTessFace(0, nullptr);
  return S_OK;
}
