// The fillet recognition rule: one feature of shape 6 per zone of a fillet domain in scope of its
// fillet rule.

#include "VyrEQelTopRuleRecognizeFillet.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelTopology.h"
#include "VyrMathVector.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopFilletRulesZone.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <vector>

// Recognises fillet domains and registers a geometric feature for each of their zones that is in
// scope of its fillet rule. Execute prepares a data manager with the angle limits and the rules,
// then a FilletRun walks the domains. For each candidate, the run identifies the shape and its
// sides, measures widths, radii and angles, and passes ordered corners to
// CreateZonesGeometricFeatures. The data manager is shared by all domains and carries the state
// between these steps, so it is reset for each domain and the order of calls matters. Counts are
// collected during the walk and reported at its end.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeFillet, VyrIQelRule, "VyrQelTopRuleRecognizeFillet");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeFillet);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeFillet";
constexpr int kTriangleShape = 1;               // "ElementShape" of a mesher of triangles
constexpr double kTriangleDeviation = 60.0;     // degrees: the corner tolerance for triangles
constexpr double kQuadDeviation = 30.0;         // and for quadrangles
constexpr double kSecondDeviation = 60.0;       // degrees: the wider limit of a distorted rectangle
constexpr unsigned kLockedDomain = 0x80;        // a domain locked for this build
// Used in the last test of IsRectangleMeshable: with a mesh size of 10, a step between nodes above
// 14 refuses the rectangle.
constexpr double kDistantRatio = 1.4;           // of the mesh size, in the rectangle test
constexpr int kSubsetsToRebuild = 1;

using Manager = VyrQelTopFilletRulesDataManager;
using Shape = Manager::Shape;

// Rectangle and quadrangle share the switching of sides, the meshability test, the corner order
// and the counters.
bool IsRectangular(Shape shape) { return shape == Shape::Rectangle || shape == Shape::Quadrangle; }

// The four side wires of a shape identification, deleted on every way out of a domain.
struct Sides
{
  Manager::Sides wires{};
  Sides() = default;
  // A copy would delete the same four wires a second time.
  Sides(const Sides&) = delete;
  Sides& operator=(const Sides&) = delete;
  ~Sides() { Release(); }
  void Release()
  {
    // Each pointer is cleared after the delete, so the explicit calls in Recognize can be followed
    // by the destructor without harm.
    for (VyrQelTopWire*& wire : wires)
    {
      delete wire;
      wire = nullptr;
    }
  }
  // An index outside 0 to 3, such as the -1 of a side that was not found, gives null, which
  // MeasuredSize turns into a size of 0.
  VyrQelTopWire* At(int index) const { return index >= 0 && index < 4 ? wires[static_cast<std::size_t>(index)] : nullptr; }
};

// The angle deviation of the run: 60 degrees for triangle meshing, 30 otherwise. E_FAIL when the
// part's "Mesh" object offers no parameter access.
HRESULT AngleDeviation(VyrIQelMeshPart* part, double& deviation)
{
  // This value stands when there is no part or no mesh object, so such a run uses 30 degrees.
  deviation = kQuadDeviation;
  VyrBaseUnknown* mesh = part ? part->GetComponent("Mesh") : nullptr;
  if (!mesh)
    return S_OK;
  void* found = nullptr;
  if (FAILED(mesh->QueryInterface(IID_VyrIQelParameterAccess, &found)) || !found)
    return VYR_FAIL("the part's mesh object offers no parameter access");
  VyrIQelParameterAccess_var access;
  // Attach takes over the reference from QueryInterface, and the holder releases it on return.
  access.Attach(static_cast<VyrIQelParameterAccess*>(found));
  // The preset decides when GetParameter leaves the variable unwritten: the mesher then counts as
  // one of triangles and gets 60 degrees.
  int shape = kTriangleShape;
  access->GetParameter("ElementShape", shape);
  deviation = shape == kTriangleShape ? kTriangleDeviation : kQuadDeviation;
  return S_OK;
}

// The size of a measured side: the straight distance between its current ends, or its length when
// it closes on itself; 0 for a missing side. False when an end is missing.
bool MeasuredSize(const VyrQelTopWire* side, double& size)
{
  size = 0.0;
  if (!side)
    return true;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  side->GetCurrentVertices(start, end);
  if (!start || !end)
    return false;
  // A closed side has the same vertex at both ends, so the straight distance would be 0; its
  // length is taken instead.
  if (start == end)
  {
    size = side->GetLength();
    return true;
  }
  double a[3];
  double b[3];
  start->GetCurrentCoor(a);
  end->GetCurrentCoor(b);
  // For ends at (0, 0, 0) and (3, 4, 0) the size is 5, however long the side is between them.
  size = (VyrMathVector(a) - VyrMathVector(b)).Norm();
  return true;
}

// The counters of one run.
struct Counts
{
  int inRules = 0;
  int rectangles = 0, rectanglesInScope = 0;
  int annuli = 0, annuliInScope = 0;
  int triangles = 0, trianglesInScope = 0;
  int lenses = 0, lensesInScope = 0;
  int features = 0;

  // The counters of a shape: recognised and in scope.
  std::pair<int*, int*> Of(Shape shape)
  {
    // Rectangle and quadrangle both fall to the default. Unknown would too, but Recognize returns
    // before it counts such a domain.
    switch (shape)
    {
      case Shape::Annulus: return {&annuli, &annuliInScope};
      case Shape::Lens: return {&lenses, &lensesInScope};
      case Shape::Triangle: return {&triangles, &trianglesInScope};
      default: return {&rectangles, &rectanglesInScope};
    }
  }
};

// One run of the rule over the domains of a topology.
class FilletRun
{
public:
  FilletRun(VyrEQelTopRuleRecognizeFillet& rule, const VyrQelTopRuleComponents& topology, Manager& manager,
            const VyrQelListOfTopologicalObject& specified, bool defaultRules, bool partitioning)
      : _rule(rule), _topology(topology), _manager(manager), _specified(specified), _defaultRules(defaultRules),
        _partitioning(partitioning)
  {
  }

  void WalkDomains()
  {
    for (VyrQelTopDomain* domain = _topology.manager->GetFirstDomain(); domain;
         domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
      if (IsCandidate(*domain))
        Recognize(*domain);
  }

  const Counts& GetCounts() const { return _counts; }

private:
  // The cheap tests on the domain itself come first and the search in the rules set last. The
  // answer depends on earlier results: a domain marked by Filter, or given a feature, can be
  // refused on a later walk.
  bool IsCandidate(VyrQelTopDomain& domain) const
  {
    if (!domain.IsActive() || domain.IsFlagged(kLockedDomain))
      return false;
    if (domain.IsOnPlane() || domain.ContainsIsolatedVertices(0))
      return false;
    // These domains come from the fillet specifications, collected once before the walk.
    if (std::find(_specified.begin(), _specified.end(), &domain) != _specified.end())
      return false;
    // The mark is set by Filter and kept by the topology manager, not by this run; without default
    // rules it is neither set nor read.
    if (_defaultRules && _topology.manager->IsFilteredStreamNumberInMap(domain.GetTag(), 0))
      return false;
    // A domain already described by another feature is left to it; a 3D hole may also be a fillet.
    VyrRawCollint tags;
    tags.Append(static_cast<int>(domain.GetTag()));
    const VyrRawCollint none;
    const VyrQelGeometricFeature* feature = _topology.rules->GetFeatureOnGeometry(tags, none);
    // Usual case is no feature at all; the one shape let through besides is the 3D hole.
    return !feature || feature->GetShape() == VyrQelShape3DHole;
  }

  // Marks a domain that was measured and rejected, so that IsCandidate can pass over it without
  // repeating the work. Does nothing without default rules.
  void Filter(const VyrQelTopDomain& domain) const
  {
    if (_defaultRules)
      _topology.manager->AddFilteredStreamNumberInMap(domain.GetTag(), 0);
  }

  // Takes one domain from identification to registered features. Each early return up to the
  // counting leaves the counts untouched, and the side wires are deleted by Sides on each of these
  // ways out.
  void Recognize(VyrQelTopDomain& domain)
  {
    // Set for each domain because CreateZonesGeometricFeatures reads the flag back from the
    // manager rather than from this run.
    _manager.SetPartitioning(_partitioning);
    domain.ActivateTessFaces();
    // Drops the state of the previous domain before the new one is identified.
    _manager.Reset();

    Sides sides;
    // The value -1 means that no such side was found; a missing first lateral side ends the domain
    // below.
    int firstWidth = -1, secondWidth = -1, firstLateral = -1, secondLateral = -1;
    int cornerCount = 0;
    Manager::Corners corners{};
    const Shape shape = _manager.IdentifyShapeSides(&domain, _manager.GetMeshSize(), sides.wires, firstWidth,
                                                  secondWidth, firstLateral, secondLateral, cornerCount, corners);
    if (shape == Shape::Unknown || firstLateral < 0)
      return;
    if (_manager.GetVerboseFlag() >= 1)
      VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFillet::Execute Domain=%u, Shape=%s\n", domain.GetTag(),
                                _manager.GetShapeName());
    if (FAILED(_manager.InitializeConfiguration(&domain, sides.wires, firstLateral, secondLateral)))
    {
      sides.Release();
      VyrQelTopRuleFrame::Print("Failed to initialize FilleRulesDataManager for domain: %u\n", domain.GetTag());
      return;
    }
    // Lenses and triangles are tested already here and again after the measuring; the other shapes
    // are tested just the second time.
    if ((shape == Shape::Lens || shape == Shape::Triangle) && !_manager.CheckShapeRegularity())
      return;

    // Whether the strip is to be meshed across the other pair of sides.
    unsigned char switched = 0;
    // Indices of the two sides whose sizes bound the width. They are kept apart from the width
    // indices because a switch of sides replaces both.
    int measured[2] = {firstWidth, secondWidth};
    int internalRecords = 0;
    if (_manager.IsNeedToSwitchSides(internalRecords))
    {
      if (IsRectangular(shape))
      {
        // The old values are saved first because the assignments overwrite one another. With
        // widths 0 and 2 and laterals 1 and 3, the result is laterals 2 and 0, first width 3 and
        // measured sides 3 and 1.
        const int oldFirstWidth = firstWidth;
        const int oldFirstLateral = firstLateral;
        const int oldSecondLateral = secondLateral;
        firstLateral = secondWidth;
        secondLateral = oldFirstWidth;
        firstWidth = oldSecondLateral;
        measured[0] = oldSecondLateral;
        measured[1] = oldFirstLateral;
      }
      else if (shape == Shape::Annulus)
      {
        // An annulus keeps its side indices; the flag carries the switch to the measuring and to
        // the creation of the zones instead.
        switched = 1;
        if (VyrQelTopPrint::Get())
          VyrQelTopRuleFrame::Print(
              "VyrEQelTopRuleRecognizeFillet::Execute : IsNeededToSwitch side for annulus domain = %u \n",
              domain.GetTag());
      }
    }
    // Clears the records used for the decision on the sides before the measuring fills the manager
    // again. The number of internal records was copied out by then, and a domain with none is
    // dropped.
    _manager.Reset();
    if (internalRecords <= 0)
      return;

    // Has to be done while the wires still exist, as they are released before the sizes are used.
    // A side that was not found gives 0, while a side without an end vertex drops the domain.
    double sizes[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k)
      if (!MeasuredSize(sides.At(measured[k]), sizes[k]))
        return;

    int evaluations = 0;
    Manager::Range width{0.0, 0.0};
    Manager::Range radius{0.0, 0.0};
    double angle[3] = {0.0, 0.0, 0.0};
    if (FAILED(_manager.ComputeRectangleInfoOnOppositeSide(&domain, sides.wires, firstLateral, secondLateral,
                                                           switched, evaluations, width[0], width[1], radius[0],
                                                           radius[1], angle[0], angle[1], angle[2])))
      return;
    // Applied to rectangles and quadrangles under default rules; with rules of another kind the
    // domain goes on without this test.
    if (IsRectangular(shape) && _defaultRules &&
        !_rule.IsRectangleMeshable(sides.wires, firstLateral, secondLateral, _manager.GetMeshSize(),
                                   _manager.GetMinSize()))
    {
      Filter(domain);
      return;
    }
    // The meshability test was the last user of the wires; from here on the two sizes are enough.
    sides.Release();

    // A strip that is too flat is not a fillet. The radii and angles come from the measuring
    // above, so this cannot be tested earlier.
    if (!Manager::IsCurvedFillet(radius[0], radius[1], angle[0], angle[1]))
    {
      if (_manager.GetVerboseFlag() >= 1)
        VyrQelTopRuleFrame::Print("\n WARNING : fillet no curved for domain %u: radiusMin=%e, radiusMax=%e, "
                                  "AngleMin=%f deg, AngleMax=%f deg\n\n",
                                  domain.GetTag(), radius[0], radius[1], angle[0], angle[1]);
      Filter(domain);
      return;
    }
    if (!_manager.CheckShapeRegularity())
      return;

    // From here the domain counts; the counts are taken back when it yields no feature.
    const Counts before = _counts;
    ++_counts.inRules;
    if (IsRectangular(shape))
    {
      // The first size can lower the minimum and the second can raise the maximum. A measured
      // width of 4 to 6 with sizes 3 and 5 becomes 3 to 6.
      width[0] = std::min(width[0], sizes[0]);
      width[1] = std::max(width[1], sizes[1]);
      if (VyrQelTopPrint::Get())
        VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFillet::Execute recognize rectangle for Domain= %u\n",
                                  domain.GetTag());
    }
    else if (shape == Shape::Triangle)
      width[1] = std::max(width[1], sizes[0]);
    else if (shape == Shape::Annulus && VyrQelTopPrint::Get())
      VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFillet::Execute recognize annulus for Domain= %u\n",
                                domain.GetTag());
    ++*_counts.Of(shape).first;

    const Manager::Range angles{angle[0], angle[1]};
    // The zones are built from the manager, so the adjusted width range has to be stored there
    // before CreateZonesGeometricFeatures is called.
    _manager.SetDomainGeomInfos(width, radius, angles);
    if (VyrQelTopPrint::Get())
      VyrQelTopRuleFrame::Print(" domain %u : widthMin=%f, widthMax=%f, radiusMin=%e, radiusMax=%e, angleMin=%f "
                                "deg, angleMax=%f deg \n",
                                domain.GetTag(), width[0], width[1], radius[0], radius[1], angle[0], angle[1]);

    Manager::Corners zoneCorners{};
    int zoneCornerCount = 0;
    // Corners that are null are left out and the rest move up, so zoneCorners has no gaps and the
    // count can be lower than the number of sides.
    const auto take = [&](int index) {
      if (corners[static_cast<std::size_t>(index)])
        zoneCorners[static_cast<std::size_t>(zoneCornerCount++)] = corners[static_cast<std::size_t>(index)];
    };
    // The corners start at the first width side and go round: with firstWidth 3 the order is 3, 0,
    // 1, 2. The second modulo brings a negative index into range, so -1 gives 3 as well. After a
    // switch of sides, firstWidth is the new one and the order follows it.
    if (IsRectangular(shape))
      for (int k = 0; k < 4; ++k)
        take(((firstWidth + k) % 4 + 4) % 4);
    else if (shape == Shape::Triangle)
      for (int k = 0; k < 3; ++k)
        take(((firstWidth + k) % 3 + 3) % 3);
    else if (shape == Shape::Annulus)
      for (int k = 0; k < std::min(cornerCount, 4); ++k)
        take(k);
    ++*_counts.Of(shape).second;

    int created = 0;
    if (FAILED(_rule.CreateZonesGeometricFeatures(&_manager, zoneCornerCount, zoneCorners, 0, switched, created)))
      return;
    // Zones were built but none became a feature, so the domain is treated as not recognised. A
    // failed call has returned above and does not come through here.
    if (created == 0)
    {
      const int features = _counts.features;
      _counts = before;
      _counts.features = features;
    }
    _counts.features += created;
  }

  VyrEQelTopRuleRecognizeFillet& _rule;
  const VyrQelTopRuleComponents& _topology;
  Manager& _manager;
  const VyrQelListOfTopologicalObject& _specified;
  bool _defaultRules;
  bool _partitioning;  // with no volatile fillet rule
  Counts _counts;
};

void PrintCounts(const Counts& counts)
{
  VyrQelTopRuleFrame::Print("NbDomainsInRules         : %d\n", counts.inRules);
  VyrQelTopRuleFrame::Print("NbFilletRectangle        : %d\n", counts.rectangles);
  VyrQelTopRuleFrame::Print("NbFilletRectangleInScope : %d\n", counts.rectanglesInScope);
  VyrQelTopRuleFrame::Print("NbFilletAnnulus          : %d\n", counts.annuli);
  VyrQelTopRuleFrame::Print("NbFilletAnnulusInScope   : %d\n", counts.annuliInScope);
  VyrQelTopRuleFrame::Print("NbFilletTriangle         : %d\n", counts.triangles);
  VyrQelTopRuleFrame::Print("NbFilletTriangleInScope  : %d\n", counts.trianglesInScope);
  VyrQelTopRuleFrame::Print("NbFilletLens             : %d\n", counts.lenses);
  VyrQelTopRuleFrame::Print("NbFilletLensInScope      : %d\n", counts.lensesInScope);
  VyrQelTopRuleFrame::Print("NbGeomFeat created       : %d\n", counts.features);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFillet NbDomainsInRules : %d\n", counts.inRules);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFillet NbFilletRectangle: %d\n", counts.rectangles);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFillet NbFilletAnnulus  : %d\n", counts.annuli);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFillet NbFilletTriangle : %d\n", counts.triangles);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFillet NbFilletLens     : %d\n", counts.lenses);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFillet nbFeat           : %d\n", counts.features);
}

void AddStatistics(const Counts& counts)
{
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_FILLET", 1, "NbDomainInRules", counts.inRules);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_FILLET", 2, "NbFilletRectangle", counts.rectangles);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_FILLET", 3, "NbFilletAnnulus", counts.annuli);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_FILLET", 4, "NbFilletTriangle", counts.triangles);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_FILLET", 5, "NbFilletLens", counts.lenses);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_FILLET", 6, "NbGeomFeature", counts.features);
}
}  // namespace

VyrEQelTopRuleRecognizeFillet::VyrEQelTopRuleRecognizeFillet()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(3);
  AddParameterInfos(ParameterInfos(0), "MaxDistortion", VyrQelRuleParameterType::Angle, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "MaxWidth", VyrQelRuleParameterType::Length, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "MaxDeviation", VyrQelRuleParameterType::Angle, true, false, 0, nullptr);
}

VyrEQelTopRuleRecognizeFillet::~VyrEQelTopRuleRecognizeFillet()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Returns S_OK without doing anything when there is no face, when recognition is switched off or
// when there are no fillet rules. Failures are kept for missing components and for rules or
// parameters that cannot be read.
HRESULT VyrEQelTopRuleRecognizeFillet::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  VyrIQelTopology_var held;
  // The holder releases the topology on each early return below; Reset ends it once the interface
  // is no longer needed.
  held.Attach(topology);
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  VyrIQelMeshPart* part = topology->GetMeshPart();
  if (!part || !c.manager || !c.algorithms || !c.rules)
    return VYR_FAIL("the topology lacks its mesh part, manager, algorithms or rules set");
  if (!c.manager->GetFirstFace())
    return S_OK;
  if (!c.manager->GetMeshSpecs())
    return VYR_FAIL("the topology manager has no mesh specifications");
  // With simplification requested, fillets are recognised on the simplified topology.
  if (c.manager->GetStep() < VyrQelStepAutoSimplifDone && c.manager->IsSimplificationRequested() &&
      phase == VyrQelRulePhaseAfterMeshUpdate)
    return S_OK;

  VyrQelTopRuleFrame::Print("\nFillets recognition rules:\n------------------------\n");
  const double start = VyrQelTimer(0);
  // Static, so the switch object is built on the first run that gets here and reused by the later
  // ones.
  static const VyrSwitch noRecognition("VyrQelNoFilletRecognition");
  if (noRecognition.IsOn())
  {
    VyrQelTopRuleFrame::Print("\nEnd fillets recognition rules CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
    return S_OK;
  }

  double deviation = kQuadDeviation;
  VYR_TRY(AngleDeviation(part, deviation));
  std::unique_ptr<Manager> manager(new Manager(topology));
  VyrQelListOfTopologicalObject specified;
  VyrQelTopologyServices::GetDomainsInFilletSpecs(topology, specified);
  held.Reset();

  VyrQelList<VyrIQelRule> found;
  // Partitioning is on when no volatile fillet rule is found. The flag goes to Init and, inverted,
  // to AddRules, so the manager is set up and filled for the same mode.
  const bool partitioning = c.algorithms->HasVolatileFilletRules(found) <= 0;
  VYR_TRY(manager->Init(deviation, kSecondDeviation, Manager::RuleType::FilletRules, partitioning));
  const int rules = manager->AddRules(!partitioning);
  // A negative number is a failure, while 0 means that there is nothing to recognise.
  if (rules < 0)
    return VYR_FAIL("the fillet rules could not be read into the data manager");
  VyrQelTopRuleFrame::Print("Number of fillet rules : %d\n", rules);
  if (rules == 0)
    return S_OK;
  VyrQelList<VyrIQelRule> defaults;
  const bool defaultRules = c.algorithms->HasDefaultFilletRules(defaults) > 0;

  FilletRun run(*this, c, *manager, specified, defaultRules, partitioning);
  run.WalkDomains();
  // The run still refers to the manager but is used just for its counts after this.
  manager.reset();

  const Counts& counts = run.GetCounts();
  PrintCounts(counts);
  // The statistics wait for the simplification step to be done, while the printed counts appear on
  // each complete run.
  if (c.manager->GetStep() >= VyrQelStepAutoSimplifDone)
    AddStatistics(counts);
  // The subsets are reset when at least one feature was added; a run without a result leaves the
  // partition as it was.
  if (counts.features > 0)
    if (VyrIQelStPartitionManager* partitions = c.manager->GetPartitionManager())
      partitions->ResetSubsets(kSubsetsToRebuild);
  VyrQelTopRuleFrame::Print("\nEnd fillets recognition rules CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Works on the domain and the measurements already stored in the manager, so Recognize must have
// filled it first. The zones stay with the manager; the features go to the rules set.
HRESULT VyrEQelTopRuleRecognizeFillet::CreateZonesGeometricFeatures(VyrQelTopFilletRulesDataManager* manager,
                                                                    int cornerCount,
                                                                    const VyrQelTopFilletRulesDataManager::Corners& corners,
                                                                    int option, unsigned char switched, int& created)
{
  // Set before the checks, so a caller also finds 0 after an early failure.
  created = 0;
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules || !manager || manager->GetNbFilletRules() <= 0 || manager->GetNbFilleRulesData() <= 0 ||
      !manager->GetTopDomain())
    return VYR_FAIL("no rules set, fillet rules, fillet data or domain to make zones from");
  const bool partitioning = manager->IsPartitioningActive();
  // The boundary data must exist before BuildZones divides the domain.
  if (partitioning)
    VYR_TRY(manager->CreateBoundaryFilletRulesData());
  if (const HRESULT built = manager->BuildZones(cornerCount, corners); FAILED(built))
  {
    if (manager->GetVerboseFlag() > 1)
      VYR_QEL_LOG_ERROR("\"Fail to build domain zones\"", built);
    return built;
  }
  // Done after the building and before the zones are filtered by scope.
  if (partitioning)
    manager->CheckZones();

  // The zones whose radius range lies in that of their rule.
  std::vector<VyrQelTopFilletRulesZone*> inScope;
  for (VyrQelTopFilletRulesZone* zone = manager->GetFirstFilletRulesZone(); zone; zone = zone->GetNext())
  {
    const int rule = zone->GetRuleNumber();
    double width[2], radius[2], angle[2];
    zone->GetGeomInfos(width[0], width[1], radius[0], radius[1], angle[0], angle[1]);
    // The rule number is checked against its range before IsInScope uses it, so a zone without a
    // valid rule is simply left out. Of the values read, the two radii decide.
    if (rule >= 0 && rule < manager->GetNbFilletRules() && manager->IsInScope(rule, 1, radius[0], radius[1]))
      inScope.push_back(zone);
  }
  // Without partitioning a domain takes one zone: refuse it before any feature is registered.
  if (!partitioning && inScope.size() > 1)
    return VYR_QEL_LOG_ERROR("\"More than on zone for no partitioning option\"", E_FAIL);

  // Counts all zones of the manager, whereas k below runs over those in scope. With 5 zones and 2
  // in scope, a message can name zone 0/5 or 1/5.
  const int total = manager->GetNbFilleRulesZone();
  for (std::size_t k = 0; k < inScope.size(); ++k)
  {
    VyrQelTopFilletRulesZone* zone = inScope[k];
    VyrQelGeometricFeature* feature = manager->CreateSubDomainGeomFeature(zone, option, switched != 0);
    if (!feature)
    {
      // Above verbose level 1 a zone without its feature ends the recognition; otherwise it is passed over.
      VyrQelTopRuleFrame::Print("Fail to create Geom Feature for zone %d/%d\n", static_cast<int>(k), total);
      if (manager->GetVerboseFlag() > 1)
      {
        manager->SetVisStatus(35);
        return VYR_QEL_LOG_ERROR("\"Failed  to create geom Feature\"", E_FAIL);
      }
      continue;
    }
    // The feature keeps copies of the zone's points: the zone keeps and deletes its own.
    if (SUCCEEDED(VyrQelTopRuleFrame::AddToRules(rules, feature)))
      ++created;
    feature->Release();
  }
  return S_OK;
}

// Tells whether the strip between sides i and j can be meshed with acceptable steps. The two other
// sides are compared as curves, and their distance is divided by the number of elements expected
// along i and j. Bad indices, negative sizes and missing sides or curves give false.
bool VyrEQelTopRuleRecognizeFillet::IsRectangleMeshable(const VyrQelTopFilletRulesDataManager::Sides& sides, int i, int j, double meshSize,
                                                        double minSize)
{
  if (i < 0 || i > 3 || j < 0 || j > 3 || meshSize < 0.0 || minSize < 0.0)
    return false;
  // Adding 3 modulo 4 gives the side before. For i = 1 and j = 3 these are sides 2 and 0, the pair
  // across from the one given.
  VyrQelTopWire* sideA = sides[static_cast<std::size_t>((j + 3) % 4)];
  VyrQelTopWire* sideB = sides[static_cast<std::size_t>((i + 3) % 4)];
  if (!sideA || !sideB || !sides[static_cast<std::size_t>(i)] || !sides[static_cast<std::size_t>(j)])
    return false;
  VyrHandle<VyrQelTessCurve> curveA;
  VyrHandle<VyrQelTessCurve> curveB;
  curveA.Attach(sideA->BuildCurve(1));
  curveB.Attach(sideB->BuildCurve(1));
  if (!curveA || !curveB)
    return false;

  const double li = sides[static_cast<std::size_t>(i)]->GetLength();
  const double lj = sides[static_cast<std::size_t>(j)]->GetLength();
  const double shorter = std::min(lj, li);
  // The length at the last point is the length of the whole curve; it also closes the interval
  // searched by DistanceToCurve.
  const double a = curveA->GetLength(curveA->GetNumberOfPoints() - 1);
  const double b = curveB->GetLength(curveB->GetNumberOfPoints() - 1);
  // Accepted without measuring when the shorter of sides i and j is at least as long as one of the
  // others: lengths 50 and 40 against 10 and 60 pass because 40 is over 10.
  if (shorter >= a || shorter >= b)
    return true;

  double r[6];
  double distance = curveA->DistanceToCurve(curveB.Get(), 0.0, a, 0.0, b, shorter, r[0], r[1], r[2], r[3], r[4], r[5]);
  // Both node counts serve either branch.
  const int ni = VyrQelMath::ComputeNumberOfNode(li, meshSize);
  const int nj = VyrQelMath::ComputeNumberOfNode(lj, meshSize);
  // The finer division decides here, as it gives the smallest step. With 4 and 6 nodes and a
  // distance of 14, n is 7 and the step 2, which passes for a minimum size up to 2. The test for 0
  // prevents a division by zero.
  if (li >= distance || lj >= distance)
  {
    const int n = std::max(ni + 1, nj + 1);
    return n == 0 || distance / n >= minSize;
  }
  double point[3];
  double s = 0.0;
  // This branch looks at the widest place between the curves, where the steps become longest.
  const bool found = SUCCEEDED(curveA->MostDistantPointOnCurve(curveB.Get(), point, s, distance));
  // The coarser division decides now. With 4 and 6 nodes, n is 5; for a mesh size of 10 a distance
  // of 80 gives 16, above 14, and is refused, while 60 gives 12 and passes.
  const int n = std::min(ni + 1, nj + 1);
  if (n != 0 && distance / n > kDistantRatio * meshSize)
    return false;
  // A search that failed refuses the rectangle even when the step was short enough.
  return found;
}
