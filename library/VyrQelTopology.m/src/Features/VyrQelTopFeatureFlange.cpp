/*
 * Splits a sheet body into regions of faces joined across smooth edges and makes a flange feature
 * of those that reach a free edge. ComputeFlanges gathers the active hole-suppression rules and
 * hands them to a FlangeSearch, which collects limit edges, fillet faces and the faces around
 * holes that must stay, then grows the regions and judges them. The hash tables of the search
 * carry the findings of one step to the next, so collecting has to be finished before the growth,
 * and the growth before the judgement.
 */
#include "VyrQelTopFeatureFlange.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceRegions.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureFlange, VyrQelTopFeatureTypeFlange);

namespace
{
constexpr const char* kSuppressHoleRule = "VyrQelTopRuleSuppressHole";
constexpr const char* kTopologyComponent = "Topology";
constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kConstraint = 0x10;
constexpr int kFree = static_cast<int>(VyrQelTopEdgeStatus::Free);
// A square gives 4π/16 = 0.785 and falls just short; a regular hexagon gives about 0.907 and
// passes.
constexpr double kRoundness = 0.8;      // 4π area / length²: 1 for a circle
constexpr double kMostlyFillets = 0.5;  // of a region's area
constexpr double kDiameterTolerance = 1e-4;

bool Has(const VyrQelTopologicalObject* object, int flag) { return object->IsFlagged(flag) > 0; }

std::vector<VyrQelTopWire*> BoundaryWires(VyrQelTopSkin& skin)
{
  // The array counts from 1, so the last index is Size() itself. A skin without an array gives an
  // empty vector, and null entries are passed on, which is why the callers test each wire.
  std::vector<VyrQelTopWire*> wires;
  if (const VyrQelArrayOfPtr* array = skin.GetBoundaryWires())
    for (int index = 1; index <= array->Size(); ++index)
      wires.push_back(static_cast<VyrQelTopWire*>((*array)[index]));
  return wires;
}

VyrQelTopFace* FaceAtHalf(VyrQelTopEdgeUse* use)
{
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  // The face is looked up at the middle of the edge's tessellated length, away from the ends where
  // other edges meet. A use without an edge gives null.
  return edge ? use->GetFace(0.5 * edge->GetLengthOnTess(), local, localAbscissa) : nullptr;
}

// Whether a rule of the list suppresses holes of this diameter.
bool SuppressedByARule(const VyrQelList<VyrIQelRule>& rules, double diameter)
{
  for (VyrIQelRule* rule : rules)
  {
    if (!rule)
      break;
    VyrQelFeatureSelection* selection = nullptr;
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    // A rule whose selection or range cannot be read is passed over and suppresses nothing.
    if (FAILED(rule->GetSelection(selection)) || !selection || FAILED(selection->GetParameterRange(0, flags, range)))
      continue;
    // A bound whose flag is unset is open. Flags {0, 1} with an upper value of 8 match diameters
    // from 0 to 8, both ends included.
    const double minimum = flags[0] ? range[0] : 0.0;
    const double maximum = flags[1] ? range[1] : DBL_MAX;
    if (minimum <= diameter && diameter <= maximum)
      return true;
  }
  return false;
}

// The steps of ComputeFlanges over the state they share.
class FlangeSearch
{
public:
  FlangeSearch(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeatureManager* features,
               const VyrQelTopGlobalSpecifications& specs)
      : _Algorithms(algorithms), _Manager(algorithms->GetTopManager()), _Fillets(algorithms->GetFilletManager()),
        _Features(features), _Specs(specs), _Regions(algorithms)
  {
  }

  HRESULT Run(const VyrQelList<VyrIQelRule>& holeRules)
  {
    // A sheet without fillets has no fillet table: nothing of it limits or weighs a region.
    int filletCount = 0;
    const bool fillets = _Fillets->GetAllFillets(filletCount) != nullptr;
    if (!CollectLimitEdges())
      return S_OK;  // a closed body has no flange
    if (fillets)
    {
      AddSharpFilletBoundaries();
      CollectFilletFaces();
    }
    if (holeRules.Size() > 0)
      CollectKeptHoles(holeRules);
    // Needs the finished limit table: an edge added later could not part faces that are already
    // joined.
    GrowRegions();
    return JudgeRegions();
  }

private:
  // False when the body has no free edge.
  bool CollectLimitEdges()
  {
    int freeEdges = 0;
    const double tangency = _Specs.GetMaxEdgeTangencyAngle();
    for (VyrQelTopEdge* edge = _Manager->GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      // The order of these tests matters. A constraint edge is a limit even when it is also free,
      // and then it does not count as a free edge. A plain free edge needs no entry, since no face
      // lies beyond it to join. The rest are limits when their degree is not 2 or when their faces
      // meet at more than the tangency angle.
      if (Has(edge, kConstraint))
        _Limits.Insert(edge);
      else if (Has(edge, kFree))
        ++freeEdges;
      else if (edge->GetDegree(1) != 2 || edge->GetAngleBetweenFaces() > tangency)
        _Limits.Insert(edge);
    }
    return freeEdges > 0;
  }

  void AddSharpFilletBoundaries()
  {
    VyrQelTopEdge** edges = nullptr;
    double* angles = nullptr;
    int count = 0;
    // On failure the count is forced to 0, so the loop is skipped while both arrays are still
    // freed below; freeing a null pointer does nothing.
    if (FAILED(_Fillets->GetAllFilletBoundaryEdges(edges, count, angles, 0)))
      count = 0;
    const double curvature = _Specs.GetMaxFaceCurvatureAngle();
    for (int index = 0; index < count; ++index)
      if (edges[index] && angles && angles[index] > curvature)
        _Limits.Insert(edges[index]);
    std::free(edges);
    std::free(angles);
  }

  // This table does not stop the growth; it lets Acceptable weigh how much of a region is fillet.
  void CollectFilletFaces()
  {
    VyrQelListOfTopologicalObject faces;
    _Fillets->GetAllFaces(&faces);
    for (VyrQelTopologicalObject* face : faces)
      if (face)
        _FilletFaces.Insert(face);
  }

  // The faces around the round holes that no suppression rule removes: their regions must stay.
  void CollectKeptHoles(const VyrQelList<VyrIQelRule>& holeRules)
  {
    std::vector<VyrQelTopFace*> faces;
    for (VyrQelTopFace* face = _Manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
      if (Has(face, kActive))
        faces.push_back(face);
    if (faces.empty())
      return;
    int* groupOf = nullptr;
    int groupCount = 0;
    // Numbers the connected group of each active face in the order of the vector, so groups[i]
    // belongs to faces[i]. If this fails, no hole protects its region.
    if (FAILED(VyrQelTopManagerServices::GetConnexFaces(_Manager, 1, 1, static_cast<int>(faces.size()), faces.data(),
                                                        groupOf, groupCount)))
      return;
    const std::unique_ptr<int[]> groups(groupOf);
    for (int group = 0; group < groupCount; ++group)
    {
      VyrQelTopSkin set(_Algorithms, 1);
      for (std::size_t index = 0; index < faces.size(); ++index)
        if (groups[index] == group)
          set.AddFace(faces[index]);
      // The external contour is the outline of the group and not a hole, so it is left out below,
      // as internal cracks are.
      const VyrQelTopWire* outer = set.GetExternalContour();
      for (VyrQelTopWire* wire : BoundaryWires(set))
        if (wire && wire != outer && !VyrQelTopInternalCracks::IsInternalCrack(wire) && wire->IsHole(0))
          JudgeHole(*wire, holeRules);
    }
  }

  void JudgeHole(VyrQelTopWire& wire, const VyrQelList<VyrIQelRule>& holeRules)
  {
    VyrQelTessCurve* curve = wire.BuildCurve(1);
    if (!curve)
      return;
    const int count = curve->GetNumberOfPoints();
    // GetLength takes a point index, so the last point yields the length of the whole contour.
    const double length = curve->GetLength(count - 1);
    double diameter = 0.0;
    double extent = 0.0;
    // A contour of practically no length is not measured, because the roundness divides by the
    // square of the length. The curve still has to be released before the method leaves, hence the
    // second test after Release.
    if (length >= DBL_EPSILON)
    {
      double* points = nullptr;
      const int n = curve->GetCoordinates(points);
      const std::unique_ptr<double[]> ownPoints(points);
      VyrQelMath::ContourDiameter(n, points, diameter, kDiameterTolerance);
      double first = 0.0;
      VyrQelMath::GetContourDimensions(count, curve->GetCoordinates(), first, extent, extent);
    }
    curve->Release();
    if (length < DBL_EPSILON)
      return;
    // A circle of radius r gives 4π·πr² / (2πr)² = 1, and a 2 by 1 rectangle gives 4π·2 / 36,
    // about 0.70.
    const double roundness = 4.0 * std::numbers::pi * wire.ComputeHoleSurface() / (length * length);
    if (!(roundness > kRoundness || extent > _Specs.GetSimplificationSize()))
      return;
    if (SuppressedByARule(holeRules, diameter))
      return;
    // A single face in this table is enough for Acceptable to refuse the whole region that
    // contains it.
    VyrQelListOfTopologicalObject connected;
    wire.GetConnectedFaces(connected);
    for (VyrQelTopologicalObject* face : connected)
      if (face)
        _KeptHoleFaces.Insert(face);
  }

  void GrowRegions()
  {
    _Regions.ClearAll(_Manager);
    for (VyrQelTopFace* face = _Manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    {
      _Regions.Start(face);
      for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
           contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
        for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
        {
          VyrQelTopEdgeUse* component = contour->GetComponentAt(index);
          VyrQelTopEdge* edge = component ? component->GetEdge() : nullptr;
          // Leaving limit edges uncrossed is what keeps neighbouring regions apart. Two faces
          // parted by a limit can still end up together when a chain of smooth edges leads round
          // it.
          if (!edge || _Limits.IsIn(edge))
            continue;
          VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
          while (VyrQelTopEdgeUse* use = uses.Next())
            if (VyrQelTopFace* other = FaceAtHalf(use))
              _Regions.Join(face, other);
        }
    }
  }

  HRESULT JudgeRegions()
  {
    for (const auto& [number, skin] : _Regions.Regions())
    {
      if (!skin || !Acceptable(*skin))
        continue;
      bool valid = false;
      VyrQelTopFeatureFlange::CheckFlangeValidity(skin.get(), valid);
      if (!valid)
        continue;
      VyrQelTopFeature* created = _Features->CreateFeature(VyrQelTopFeatureTypeFlange);
      // Stops at the first region that gets no feature; the features created for earlier regions
      // stay.
      if (!created)
        return E_OUTOFMEMORY;
      created->SetBaseSkin(skin.get());
    }
    return S_OK;
  }

  bool Acceptable(VyrQelTopSkin& region) const
  {
    double area = 0.0;
    double filletArea = 0.0;
    for (int index = 0; index < region.GetNbFaces(); ++index)
    {
      VyrQelTopFace* face = region.GetFace(index);
      if (!face)
        continue;
      if (_KeptHoleFaces.IsIn(face))
        return false;
      const double faceArea = face->GetArea();
      area += faceArea;
      if (_FilletFaces.IsIn(face))
        filletArea += faceArea;
    }
    // The comparison is strict: in a region of area 10, a fillet area of 5 is accepted and 5.1 is
    // not. A region of zero area passes here and depends on the free-edge test alone.
    if (filletArea > kMostlyFillets * area)
      return false;
    // One free edge on one boundary wire is enough. A region enclosed by other faces on all sides
    // has none and is refused.
    for (VyrQelTopWire* wire : BoundaryWires(region))
      for (int index = 0; wire && index < wire->GetNbEdge(); ++index)
        if (VyrQelTopEdge* edge = wire->GetEdge(index, nullptr); edge && Has(edge, kFree))
          return true;
    return false;
  }

  VyrQelTopManagerAlgorithms* _Algorithms;
  VyrQelTopManager* _Manager;
  VyrQelTopFilletManager* _Fillets;
  VyrQelTopFeatureManager* _Features;
  // Held by reference, so the specifications must outlive the search; ComputeFlanges runs it
  // within a single call.
  const VyrQelTopGlobalSpecifications& _Specs;
  VyrQelTopFaceRegions _Regions;
  VyrQelHashPTab _Limits;
  VyrQelHashPTab _FilletFaces;
  VyrQelHashPTab _KeptHoleFaces;
};
}  // namespace

VyrQelTopFeatureFlange::VyrQelTopFeatureFlange(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                               std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureFlange::~VyrQelTopFeatureFlange() { Remove(); }

void VyrQelTopFeatureFlange::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump Flange = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump Flange  ********\n");
}

HRESULT VyrQelTopFeatureFlange::CheckFlangeValidity(VyrQelTopSkin*, bool& valid)
{
  // Accepts each region without looking at the skin. JudgeRegions asks here before it creates a
  // feature, so a condition added here takes effect there unchanged.
  valid = true;
  return S_OK;
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeFlanges()
{
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!algorithms || !algorithms->GetFilletManager() || !specs || !topology)
    return VYR_FAIL("the topology lacks a manager, fillets, global specifications or its component");
  VyrQelRulesSet* set = topology->GetRulesSet();
  // A topology without a rules set ends with S_FALSE, which is still a success code, and no flange
  // is computed.
  if (!set)
    return S_FALSE;
  VyrQelList<VyrIQelRule> holeRules;
  VyrQelRuleFilter filter;
  filter.Type = kSuppressHoleRule;
  filter.Component = kTopologyComponent;
  filter.Active = 1;
  // An empty list is a normal outcome: Run then skips the hole step, and no region is kept back on
  // account of its holes.
  set->GetRules(holeRules, filter);
  FlangeSearch search(algorithms, _Manager, *specs);
  return search.Run(holeRules);
}
