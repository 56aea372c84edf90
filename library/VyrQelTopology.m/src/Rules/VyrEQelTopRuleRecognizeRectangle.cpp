// The rectangle recognition rule: one feature of shape 4 per rectangle or annulus that every
// automap rule of the rule set covers.

#include "VyrEQelTopRuleRecognizeRectangle.h"

#include "VyrFillDictionary.h"
#include "VyrHandle.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathVector.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

// Finds rectangular and annular domains, measures their width, angle and radius ranges, and adds a
// feature for those that fit the scope of the rules loaded in the data manager. Execute prepares
// the settings, the data manager and two lists of domains to leave out, then RectangleRun visits
// the domains one by one. For a candidate it identifies the sides, may switch them, has the ranges
// sampled between two opposite sides, and has the feature built from them. One data manager serves
// all these steps and carries the state of the current domain, so their order matters.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeRectangle, VyrIQelRule, "VyrQelTopRuleRecognizeRectangle");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeRectangle);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeRectangle";
constexpr double kDefaultDistortion = 30.0;              // degrees
constexpr double kDefaultDeviation = 0.5235987755982988;  // 30 degrees, in radians
constexpr double kDegreeToRadian = 0.017453292519943295;
constexpr double kFullTurn = 6.283185307179586;
constexpr unsigned kLockedDomain = 0x80;  // a domain locked for this build
constexpr int kEvaluationsPerRecord = 3;
constexpr double kFlatShare = 0.75;       // of the evaluations on planes: a flat domain
constexpr double kMaxSideRatio = 3.0;     // between the two main sides
constexpr int kAllEdgeVertices = 3;       // status mask of the vertices of a wire's edges
// These two values become the variant of the created feature. Both kinds get the same shape, so
// the variant is what tells a rectangle (0) from an annulus (1).
constexpr int kRectangleTag = 0;
constexpr int kAnnulusTag = 1;

using Manager = VyrQelTopFilletRulesDataManager;
using Shape = Manager::Shape;
using StatType = Manager::StatType;

// The four side wires of a shape identification, deleted on every way out of a domain.
struct Sides
{
  Manager::Sides wires{};
  Sides() = default;
  // Copying is disabled because two copies would delete the same wires.
  Sides(const Sides&) = delete;
  Sides& operator=(const Sides&) = delete;
  ~Sides() { Release(); }
  // Clearing each pointer after the delete lets Release be called early and then again by the
  // destructor without deleting a wire twice.
  void Release()
  {
    for (VyrQelTopWire*& wire : wires)
    {
      delete wire;
      wire = nullptr;
    }
  }
  // An index of -1, the value the side numbers start with, gives null instead of a read outside
  // the array.
  VyrQelTopWire* At(int index) const
  {
    return index >= 0 && index < 4 ? wires[static_cast<std::size_t>(index)] : nullptr;
  }
};

VyrQelTopWire* At(VyrQelTopWire** sides, int index)
{
  return sides && index >= 0 && index < 4 ? sides[index] : nullptr;
}

// A null object counts as not contained, so a missing vertex can be passed without a test.
bool Contains(const VyrQelListOfTopologicalObject& list, const VyrQelTopologicalObject* object)
{
  return object && std::find(list.begin(), list.end(), object) != list.end();
}

// The size of a measured side: the straight distance between its current ends, or its length when
// they are one vertex. False when an end is missing.
bool MeasuredSize(const VyrQelTopWire& side, double& size)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  side.GetCurrentVertices(start, end);
  if (!start || !end)
    return false;
  // On a closed side the two ends coincide and their distance would be 0, so the length is used.
  if (start == end)
  {
    size = side.GetLength();
    return true;
  }
  double a[3];
  double b[3];
  start->GetCurrentCoor(a);
  end->GetCurrentCoor(b);
  size = (VyrMathVector(a) - VyrMathVector(b)).Norm();
  return true;
}

// The plain totals rise when a shape is recognized, the InScope ones only after its feature was
// added. So features equals rectanglesInScope plus annuliInScope, and automapRectangles equals
// rectanglesInScope.
struct Counts
{
  int rectangles = 0, rectanglesInScope = 0;
  int annuli = 0, annuliInScope = 0;
  int features = 0;
  int automapRectangles = 0;
};

// The parameters of the run.
struct Settings
{
  double distortion = kDefaultDistortion;
  double deviation = kDefaultDeviation;
  bool hasDeviation = false;
};

// One run of the rule over the domains of a topology.
class RectangleRun
{
public:
  // The run keeps references, not copies, so all the arguments must outlive the domain walk; only
  // the counts belong to the run.
  RectangleRun(VyrEQelTopRuleRecognizeRectangle& rule, const VyrQelTopRuleComponents& topology, Manager& manager,
               const Settings& settings, const VyrQelListOfTopologicalObject& specified,
               const VyrQelListOfTopologicalObject& fillets)
      : _rule(rule), _topology(topology), _manager(manager), _settings(settings), _specified(specified),
        _fillets(fillets)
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
  bool IsCandidate(VyrQelTopDomain& domain) const
  {
    if (!domain.IsActive() || domain.IsFlagged(kLockedDomain))
      return false;
    // Domains of fillet features, domains from the fillet specifications and domains with isolated
    // vertices are dropped before any side wire is built.
    if (Contains(_fillets, &domain) || domain.ContainsIsolatedVertices(0) || Contains(_specified, &domain))
      return false;
    VyrRawCollint tags;
    tags.Append(static_cast<int>(domain.GetTag()));
    const VyrRawCollint none;
    // A feature already recorded on this domain rules it out, so the domain does not get a second
    // one when the rule runs again in a later phase.
    return !_topology.rules->GetFeatureOnGeometry(tags, none);
  }

  void Recognize(VyrQelTopDomain& domain)
  {
    domain.ActivateTessFaces();
    // The data manager is shared by all domains, and several early returns below leave it filled,
    // so the state of the previous domain is dropped first.
    _manager.Reset();

    Sides sides;
    int firstWidth = -1, secondWidth = -1, firstLateral = -1, secondLateral = -1;
    int cornerCount = 0;
    Manager::Corners corners{};
    const Shape shape = _manager.IdentifyShapeSides(&domain, _manager.GetMeshSize(), sides.wires, firstWidth,
                                                    secondWidth, firstLateral, secondLateral, cornerCount, corners);
    // Both lateral sides are needed for the measurement. A width side may be missing; its size
    // then stays 0.
    if (shape == Shape::Unknown || firstLateral < 0 || secondLateral < 0)
      return;
    if (_manager.GetVerboseFlag() >= 1)
      VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeRectangle::Execute Domain=%u, Shape=%s\n", domain.GetTag(),
                                _manager.GetShapeName());

    const VyrQelTopWire* measured[2] = {sides.At(firstWidth), sides.At(secondWidth)};
    double sizes[2] = {measured[0] ? measured[0]->GetLength() : 0.0, measured[1] ? measured[1]->GetLength() : 0.0};
    if (FAILED(_manager.InitializeConfiguration(&domain, sides.wires, firstLateral, secondLateral)))
    {
      VyrQelTopRuleFrame::Print("Failed to initialize FilleRulesDataManager for domain: %u\n", domain.GetTag());
      return;
    }

    unsigned char switched = 0;
    int internalRecords = 0;
    // The call also gives the number of internal records. If that is not positive the domain is
    // dropped below, whatever the answer about the sides.
    if (_manager.IsNeedToSwitchSides(internalRecords))
    {
      if (shape == Shape::Rectangle)
      {
        // The width and lateral roles are exchanged. With width side 0 and lateral sides 1 and 3,
        // the measured sides become 3 and 1, the first width side (1 + 2) % 4 = 3, and the lateral
        // sides 2 and 0. The measured wires must be picked before the side numbers are
        // overwritten.
        const int w = firstWidth;
        const int l = firstLateral;
        measured[0] = sides.At(secondLateral);
        measured[1] = sides.At(firstLateral);
        firstWidth = (l + 2) % 4;
        firstLateral = (w + 2) % 4;
        secondLateral = w % 4;
      }
      else if (shape == Shape::Annulus)
      {
        // An annulus keeps its side numbers; the flag alone carries the switch on to the
        // measurement and to the feature creation.
        switched = 1;
        if (VyrQelTopPrint::Get())
          VyrQelTopRuleFrame::Print(
              "VyrEQelTopRuleRecognizeRectangle::Execute : IsNeededToSwitch side for annulus domain = %u \n",
              domain.GetTag());
      }
    }
    _manager.Reset();
    if (internalRecords <= 0)
      return;
    // The sizes began as wire lengths and are now replaced by end-to-end distances, which are
    // shorter on a curved side. A side with a missing end drops the domain.
    for (int k = 0; k < 2; ++k)
      if (measured[k] && !MeasuredSize(*measured[k], sizes[k]))
        return;

    int evaluations = 0;
    Manager::Range width{0.0, 0.0};
    Manager::Range angle{0.0, 0.0};
    Manager::Range radius{0.0, 0.0};
    // The lateral sides go in as the pair to sample between. Inside that call they are the main
    // sides, and the remaining ones are its lateral sides.
    const HRESULT measuredRanges = _rule.ComputeRectangleInfoOnOppositeSide(
        &_manager, &domain, sides.wires.data(), firstLateral, secondLateral, switched, evaluations, width[0],
        width[1], angle[0], angle[1], radius[0], radius[1]);
    // The wires are deleted here, before the end of the scope, so the pointers in measured must
    // not be used any more; the sizes taken from them remain valid.
    sides.Release();
    if (FAILED(measuredRanges) || !_manager.CheckShapeRegularity())
      return;

    const Manager::Range featureAngle = _settings.hasDeviation
                                            ? Manager::Range{angle[0] * kDegreeToRadian, angle[1] * kDegreeToRadian}
                                            : Manager::Range{_settings.deviation, _settings.deviation};
    // The trace below reports the sampled width, so it is kept before the side sizes widen the
    // range.
    const Manager::Range computedWidth = width;
    if (shape == Shape::Rectangle)
    {
      // The range can only widen: a sampled width of 9.5 to 10.2 with side sizes 9 and 11 becomes
      // 9 to 11. The first size acts on the minimum alone, the second on the maximum alone.
      width[0] = std::min(width[0], sizes[0]);
      width[1] = std::max(width[1], sizes[1]);
      ++_counts.rectangles;
      if (VyrQelTopPrint::Get())
        VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeRectangle::Execute recognize rectangle for Domain= %u\n",
                                  domain.GetTag());
    }
    else
    {
      ++_counts.annuli;
      if (VyrQelTopPrint::Get())
        VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeRectangle::Execute recognize annulus for Domain= %u\n",
                                  domain.GetTag());
    }
    // The ranges reach CreateRectangleGeometricFeature through the data manager, which must still
    // hold this domain then, so no reset may come in between.
    _manager.SetDomainGeomInfos(width, radius, featureAngle);
    if (VyrQelTopPrint::Get())
      VyrQelTopRuleFrame::Print(" domain %u : widthMin=%f, widthMax=%f, radiusMin=%e, radiusMax=%e, angleMin=%f "
                                "deg, angleMax=%f deg \n",
                                domain.GetTag(), computedWidth[0], computedWidth[1], radius[0], radius[1], angle[0],
                                angle[1]);

    std::vector<unsigned> tags;
    int integerTag = kRectangleTag;
    if (shape == Shape::Rectangle)
    {
      // The corners are taken in turn from the first width side, as numbered after a switch: 3
      // gives 3, 0, 1, 2. Adding 4 keeps a start of -1 in range too, as it gives 3. A missing
      // corner is left out, so there may be fewer than four tags.
      for (int k = 0; k < 4; ++k)
        if (const VyrQelTopVertex* corner = corners[static_cast<std::size_t>(((firstWidth + k) % 4 + 4) % 4)])
          tags.push_back(corner->GetTag());
    }
    else
    {
      integerTag = kAnnulusTag;
      // The count is capped at the four entries of the array. Without corners the tag list stays
      // empty, a case the feature creation treats apart when the sides were switched.
      for (int k = 0; k < std::min(cornerCount, 4); ++k)
        if (const VyrQelTopVertex* corner = corners[static_cast<std::size_t>(k)])
          tags.push_back(corner->GetTag());
    }
    // A domain outside the scope of a rule fails here as well; it stays counted as recognized but
    // not as in scope, and the walk goes on.
    if (FAILED(_rule.CreateRectangleGeometricFeature(&_manager, static_cast<int>(tags.size()), tags.data(), integerTag,
                                                     switched)))
      return;
    ++_counts.features;
    if (shape == Shape::Rectangle)
    {
      ++_counts.rectanglesInScope;
      ++_counts.automapRectangles;
    }
    else
      ++_counts.annuliInScope;
  }

  VyrEQelTopRuleRecognizeRectangle& _rule;
  const VyrQelTopRuleComponents& _topology;
  Manager& _manager;
  const Settings& _settings;
  const VyrQelListOfTopologicalObject& _specified;
  const VyrQelListOfTopologicalObject& _fillets;
  Counts _counts;
};

// The settings from the rule's parameters; a failed read of a parameter ends the run.
HRESULT ReadSettings(const VyrEQelTopRuleRecognizeRectangle& rule, Settings& settings)
{
  // The order sets the precedence: the mesh distortion of the rules set is read over the default,
  // and a MaxDistortion with exactly one value is read over both.
  VyrQelRulesSetServicesPrivate::GetMeshDistortion(rule.GetRulesSet(), settings.distortion);
  int count = 0;
  VYR_TRY(rule.GetNumberOfValues("MaxDistortion", count));
  if (count == 1)
  {
    rule.GetParameter("MaxDistortion", 1, &settings.distortion);
    VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeRectangle::Read parameter MaxDistorsion= %f\n",
                              settings.distortion);
  }
  VYR_TRY(rule.GetNumberOfValues("MaxDeviation", count));
  if (count == 1)
  {
    settings.hasDeviation = true;
    rule.GetParameter("MaxDeviation", 1, &settings.deviation);
  }
  return S_OK;
}

void PrintCounts(const Counts& counts)
{
  VyrQelTopRuleFrame::Print("NbRectangles             : %d\n", counts.rectangles);
  VyrQelTopRuleFrame::Print("NbRectangleInScope       : %d\n", counts.rectanglesInScope);
  VyrQelTopRuleFrame::Print("NbRectangleAnnulus       : %d\n", counts.annuli);
  VyrQelTopRuleFrame::Print("NbRectangleAnnulusInScope: %d\n", counts.annuliInScope);
  VyrQelTopRuleFrame::Print("NbGeomFeat created       : %d\n", counts.features);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeRectangle NbRectangles = %d\n", counts.rectangles);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeRectangle NbAnnulus    = %d\n", counts.annuli);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeRectangle nbFeat       = %d\n", counts.features);
}

void AddStatistics(const Counts& counts)
{
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_RECTANGLE", 1, "NbTopRectangle", counts.rectangles);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_RECTANGLE", 2, "NbTopRectangleInScope", counts.rectanglesInScope);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_RECTANGLE", 3, "NbTopAnnulus", counts.annuli);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_RECTANGLE", 4, "NbTopAnnulusInScope", counts.annuliInScope);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_RECTANGLE", 5, "NbTopGeomFeature", counts.features);
  VyrQelTopRuleFrame::AddStatistic("AUTOMAP", 1, "NbRectangles", counts.automapRectangles);
}
}  // namespace

VyrEQelTopRuleRecognizeRectangle::VyrEQelTopRuleRecognizeRectangle()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // The count must match the entries added below, whose positions start at 0. ReadSettings looks
  // up MaxDistortion and MaxDeviation by these exact names.
  SetParameterCount(3);
  AddParameterInfos(ParameterInfos(0), "MaxDistortion", VyrQelRuleParameterType::Angle, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "MaxWidth", VyrQelRuleParameterType::Length, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "MaxDeviation", VyrQelRuleParameterType::Angle, true, false, 0, nullptr);
}

VyrEQelTopRuleRecognizeRectangle::~VyrEQelTopRuleRecognizeRectangle()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelTopRuleRecognizeRectangle::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  VyrIQelTopology_var held;
  // Takes over the reference obtained by the query, so that the early returns below release it.
  held.Attach(topology);
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  if (!c.manager || !c.rules)
    return VYR_FAIL("the topology has no manager or no rules set");
  // A topology without faces has nothing to recognize and counts as success, unlike a missing
  // manager or rules set.
  if (!c.manager->GetFirstFace())
    return S_OK;
  if (!c.manager->GetMeshSpecs())
    return VYR_FAIL("the topology manager has no mesh specifications");
  // As long as a requested simplification is still to come it can change the domains, so the rule
  // does nothing unless it is run on request.
  if (c.manager->GetStep() < VyrQelStepAutoSimplifDone && c.manager->IsSimplificationRequested() &&
      phase != VyrQelRulePhaseOnRequest)
    return S_OK;

  VyrQelTopRuleFrame::Print("\nRectangles recognition rules:\n----------------------------\n");
  const double start = VyrQelTimer(0);
  // The switch object is built once, at the first call that gets this far, and kept for later
  // calls.
  static const VyrSwitch noRecognition("VyrQelNoRectangleRecognition");
  if (noRecognition.IsOn())
  {
    VyrQelTopRuleFrame::Print("\nEnd rectangles recognition rules CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
    return S_OK;
  }

  Settings settings;
  VYR_TRY(ReadSettings(*this, settings));
  std::unique_ptr<Manager> manager(new Manager(topology));
  VyrQelListOfTopologicalObject specified;
  VyrQelTopologyServices::GetDomainsInFilletSpecs(topology, specified);
  held.Reset();

  VYR_TRY(manager->Init(settings.distortion, settings.distortion, Manager::RuleType::AutoMapRules, false));
  const int rules = manager->AddRules(false);
  if (rules < 0)
    return VYR_FAIL("the automap rules could not be read into the data manager");
  VyrQelTopRuleFrame::Print("Number of automap rules : %d\n", rules);
  // With no rule to satisfy, the scope loop in CreateRectangleGeometricFeature would have nothing
  // to refuse, so the walk is not started at all.
  if (rules == 0)
    return S_OK;
  VyrQelListOfTopologicalObject fillets;
  // The result needs no test: the method fails only on a null manager or rules set, and both were
  // checked above.
  GetFilletFeatureDomains(c.manager, c.rules, fillets);

  RectangleRun run(*this, c, *manager, settings, specified, fillets);
  run.WalkDomains();
  // The run still refers to the data manager, so from here on only its counts may be read; another
  // walk would use a deleted object.
  manager.reset();

  const Counts& counts = run.GetCounts();
  PrintCounts(counts);
  // An on-request run that comes before this step prints its counts but records no statistics.
  if (c.manager->GetStep() >= VyrQelStepAutoSimplifDone)
    AddStatistics(counts);
  VyrQelTopRuleFrame::Print("\nEnd rectangles recognition rules CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Sorts sides i and j into a longer main side A and a shorter B, collects up to two lateral sides
// and builds a curve along each of them from A to B. On failure the main sides and the curves stay
// null, but lateral may already be filled.
HRESULT VyrEQelTopRuleRecognizeRectangle::ComputeMainSideInfosOnRectangle(
    VyrQelTopWire** sides, int i, int j, VyrQelTopWire*& mainA, VyrQelTopWire*& mainB, VyrQelTopWire* lateral[2],
    VyrQelTessCurve*& firstCurve, VyrQelTessCurve*& secondCurve, int& orientation)
{
  mainA = mainB = nullptr;
  lateral[0] = lateral[1] = nullptr;
  firstCurve = secondCurve = nullptr;
  orientation = 1;
  if (i < 0 || i > 3 || j < 0 || j > 3)
    return VYR_QEL_LOG_ERROR("\"invalid side number\"", E_FAIL);
  if (i == j)
    return VYR_QEL_LOG_ERROR("\"invalid identical side number\"", E_FAIL);
  VyrQelTopWire* sideI = At(sides, i);
  VyrQelTopWire* sideJ = At(sides, j);
  if (!sideI || !sideJ || sideI->GetNbEdge() < 1 || sideJ->GetNbEdge() < 1)
    return VYR_FAIL("a main side is missing or has no edge");
  int lateralCount = 0;
  for (int k = 0; k < 4 && lateralCount < 2; ++k)
    if (k != i && k != j && At(sides, k))
      lateral[lateralCount++] = At(sides, k);

  // On equal lengths side j becomes A. The ratio test accepts the limit itself: 30 against 10
  // passes, 31 against 10 fails.
  VyrQelTopWire* a = sideI->GetLength() > sideJ->GetLength() ? sideI : sideJ;
  VyrQelTopWire* b = a == sideI ? sideJ : sideI;
  if (a->GetLength() > kMaxSideRatio * b->GetLength())
    return VYR_FAIL("the main sides differ in length by more than the side ratio allows");

  VyrQelTopVertex* a0 = nullptr;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b0 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  a->GetCurrentVertices(a0, a1);
  b->GetCurrentVertices(b0, b1);
  VyrQelListOfTopologicalObject verticesA;
  VyrQelListOfTopologicalObject verticesB;
  // The lists hold more than the end vertices, so a lateral side may also meet a main side at an
  // inner vertex.
  a->GetAllVertices(verticesA, kAllEdgeVertices);
  b->GetAllVertices(verticesB, kAllEdgeVertices);
  verticesA.RemoveDuplicate();
  verticesB.RemoveDuplicate();

  // The handles own the curves until every check has passed, so a failure at the second lateral
  // side also releases the curve of the first.
  VyrHandle<VyrQelTessCurve> curves[2];
  // A lateral side adds at most one mismatch: from a0 to b0 adds none, from a0 to b1 adds one. No
  // mismatch gives orientation 1 and two give -1. Exactly one is refused, even when there is only
  // one lateral side.
  int mismatches = 0;
  for (int k = 0; k < lateralCount; ++k)
  {
    VyrQelTopVertex* s = nullptr;
    VyrQelTopVertex* e = nullptr;
    lateral[k]->GetCurrentVertices(s, e);
    // A lateral side that joins the start of one main side to the end of the other runs crosswise.
    if ((s == a0 && e != b0) || (e == a0 && s != b0) || (s == a1 && e != b1) || (e == a1 && s != b1))
      ++mismatches;
    // The ends decide the direction of the curve: a start on A and an end on B keeps it, the
    // opposite reverses it. A side with both ends on A, or with an end on neither, is refused.
    const bool sOnA = Contains(verticesA, s);
    const bool eOnA = Contains(verticesA, e);
    if (sOnA && !eOnA && Contains(verticesB, e))
      curves[k].Attach(lateral[k]->BuildCurve(1));
    else if (!sOnA && Contains(verticesB, s) && eOnA)
      curves[k].Attach(lateral[k]->BuildCurve(-1));
    else
    {
      VyrQelTopRuleFrame::Print("ComputeMainSideInfosOnRectangle: i=%d, vtxd=%u, vtxf=%u\n", k, s ? s->GetTag() : 0u,
                                e ? e->GetTag() : 0u);
      return VYR_FAIL("a lateral side does not run from one main side to the other");
    }
  }
  if (mismatches == 1)
    return VYR_FAIL("one lateral side runs crosswise and the other does not");
  mainA = a;
  mainB = b;
  // Ownership passes to the caller, which has to attach the curves. With a single lateral side the
  // second curve is null.
  firstCurve = curves[0].Detach();
  secondCurve = curves[1].Detach();
  if (mismatches == 2)
    orientation = -1;
  return S_OK;
}

// Samples between sides i and j and, if nothing usable comes back, tries once more with the other
// pair. The ranges and the evaluation count stay 0 on every failure, because they are written only
// after a pair was measured.
HRESULT VyrEQelTopRuleRecognizeRectangle::ComputeRectangleInfoOnOppositeSide(
    VyrQelTopFilletRulesDataManager* manager, VyrQelTopDomain* domain, VyrQelTopWire** sides, int i, int j,
    unsigned char switched, int& evaluations, double& minWidth, double& maxWidth, double& minAngle, double& maxAngle,
    double& minRadius, double& maxRadius)
{
  evaluations = 0;
  minWidth = maxWidth = minAngle = maxAngle = minRadius = maxRadius = 0.0;
  if (!manager || !domain)
    return VYR_FAIL("no data manager or no domain to measure");
  if (i < 0 || i > 3 || j < 0 || j > 3)
    return VYR_QEL_LOG_ERROR("\"invalid side number\"", E_FAIL);
  if (i == j)
    return VYR_QEL_LOG_ERROR("\"invalid identical side number\"", E_FAIL);

  int failures = 0;
  int total = 0;
  int planeEvaluations = 0;
  double lengths[2] = {0.0, 0.0};
  bool succeeded = false;
  for (int attempt = 0; attempt < 2 && !succeeded; ++attempt)
  {
    // The sides are looked up on each attempt because i and j change at the end of a failed one.
    VyrQelTopWire* sideI = At(sides, i);
    VyrQelTopWire* sideJ = At(sides, j);
    if (!sideI || !sideJ)
      return VYR_FAIL("one of the two opposite sides to measure is missing");
    lengths[0] = sideI->GetLength();
    lengths[1] = sideJ->GetLength();
    VyrQelTopWire* mainA = nullptr;
    VyrQelTopWire* mainB = nullptr;
    VyrQelTopWire* lateral[2] = {nullptr, nullptr};
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    int orientation = 1;
    VYR_TRY(ComputeMainSideInfosOnRectangle(sides, i, j, mainA, mainB, lateral, first, second, orientation));
    // The handles take over the curves and release them when the attempt ends, on the error
    // returns as well.
    VyrHandle<VyrQelTessCurve> firstHeld;
    VyrHandle<VyrQelTessCurve> secondHeld;
    firstHeld.Attach(first);
    secondHeld.Attach(second);
    VYR_TRY(manager->Initialize(domain, mainA, mainB, {lateral[0], lateral[1]}, first, second, orientation));
    int records = 0;
    // Goes in as the evaluations wanted per record and is afterwards added to the total as the
    // number made.
    int made = kEvaluationsPerRecord;
    int internalRecords = 0;
    if (const HRESULT sampled = manager->EvalRadiusAnglesWidthBetweenSidesForRectangleRule(
            nullptr, records, made, planeEvaluations, internalRecords);
        sampled < 0)
      return sampled;
    // No record, no internal record and no evaluation all count as nothing measured and lead to
    // the other pair of sides. An error code from the sampling has already ended the method
    // instead.
    if (records == 0)
      VyrQelTopRuleFrame::Print("ComputeRectangleInfoOnOppositeSide : No point found to compute rectangle parameters\n");
    else if (internalRecords == 0)
      VyrQelTopRuleFrame::Print("ComputeRectangleInfoOnOppositeSide : No internal fillet rules data\n");
    else
    {
      total += made;
      if (total == 0)
        VyrQelTopRuleFrame::Print(
            "ComputeRectangleInfoOnOppositeSide : No evaluation point to compute rectangle parameters\n");
      else
        succeeded = true;
    }
    if (succeeded)
      break;

    // The sides not yet used form the next pair: after 1 and 3 come 0 and 2.
    int others[4];
    int otherCount = 0;
    for (int k = 0; k < 4; ++k)
      if (k != i && k != j && At(sides, k))
        others[otherCount++] = k;
    if (otherCount > 2)
      return VYR_QEL_LOG_ERROR("\"invalid number of sides\"", E_FAIL);
    if (otherCount == 0)
    {
      // Nothing was measured on any pair of sides: no range to give.
      manager->Reset();
      return VYR_FAIL("nothing was measured and no other pair of sides is left");
    }
    ++failures;
    i = others[0];
    j = otherCount > 1 ? others[1] : others[0];
  }
  if (failures == 2)
  {
    VyrQelTopRuleFrame::Print(
        "*** VyrQelTopManagerAlgorithmsServices::ComputeRectangleInfoOnOppositeSide: Failure on all sides: "
        "IsNeededToSwitch=%d\n",
        static_cast<int>(switched));
    manager->Reset();
    return VYR_FAIL("nothing was measured on either pair of opposite sides");
  }
  // One failure at this point means that the second pair gave the values, so the ranges describe
  // the other direction across the domain than the one asked for.
  if (failures == 1)
    VyrQelTopRuleFrame::Print(
        "*** VyrQelTopManagerAlgorithmsServices::ComputeRectangleInfoOnOppositeSide: Failure on one side only: "
        "IsNeededToSwitch=%d\n",
        static_cast<int>(switched));

  evaluations = total;
  double mean = 0.0;
  double deviation = 0.0;
  manager->StatOnValues(StatType::Width, minWidth, maxWidth, mean, deviation);
  // With 12 evaluations, 9 or more on planes make the domain flat. Its sampled width is kept, the
  // angles are 0, and DBL_MAX serves as the radius of a surface that does not curve.
  if (planeEvaluations >= kFlatShare * total)
  {
    minAngle = maxAngle = 0.0;
    minRadius = maxRadius = DBL_MAX;
    return S_OK;
  }
  if (switched)
  {
    minAngle = maxAngle = kFullTurn;
    minWidth = lengths[0];
    maxWidth = lengths[1];
  }
  else
    manager->StatOnValues(StatType::Angle, minAngle, maxAngle, mean, deviation);
  manager->StatOnValues(StatType::MinRadius, minRadius, maxRadius, mean, deviation);
  return S_OK;
}

// Reads the ranges back from the data manager and tests them against each rule before anything is
// allocated; the first rule that refuses the width or the radius ends the method. The tags may be
// a null pointer when tagCount is 0.
HRESULT VyrEQelTopRuleRecognizeRectangle::CreateRectangleGeometricFeature(VyrQelTopFilletRulesDataManager* manager,
                                                                          int tagCount, const unsigned* tags,
                                                                          int integerTag, unsigned char switched)
{
  VyrQelRulesSet* rules = GetRulesSet();
  if (!rules || !manager || !manager->GetTopDomain())
    return VYR_FAIL("no rules set, data manager or domain for the rectangle");
  Manager::Range width{};
  Manager::Range radius{};
  Manager::Range angle{};
  manager->GetDomainGeomInfos(width, radius, angle);
  for (int rule = 0; rule < manager->GetNbFilletRules(); ++rule)
    if (!manager->IsInScope(rule, 0, width[0], width[1]) || !manager->IsInScope(rule, 1, radius[0], radius[1]))
      return VYR_FAIL("the domain's width or radius lies outside a fillet rule's scope");

  // The number and positions of the parameters come from the fillet shape although the feature
  // gets the rectangle shape, so a change to the fillet parameters also changes what is stored
  // here.
  const int count = VyrQelGeometricFeature::GetNumberOfParameters(VyrQelShapeFillet);
  if (count > 3)
    return VYR_QEL_LOG_ERROR("\"Invalid number of parameters\"", E_FAIL);
  const int widthAt = VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeFillet, "Width");
  const int angleAt = VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeFillet, "Angle");
  // With fewer than three parameters no radius is stored; the 0 only lets the check below pass and
  // is not used as a position.
  const int radiusAt = count == 3 ? VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeFillet, "Radius") : 0;
  if (widthAt < 0 || angleAt < 0 || radiusAt < 0 || count < 1)
    return VYR_FAIL("the fillet feature lacks a width, angle or radius parameter");
  std::vector<double> pairs(static_cast<std::size_t>(2 * count), 0.0);
  // Each parameter fills two neighbouring entries, minimum then maximum: position 1 goes to
  // entries 2 and 3.
  const auto put = [&pairs](int at, const Manager::Range& range) {
    pairs[static_cast<std::size_t>(2 * at)] = range[0];
    pairs[static_cast<std::size_t>(2 * at + 1)] = range[1];
  };
  put(widthAt, width);
  put(angleAt, angle);
  if (count == 3)
    put(radiusAt, radius);

  VyrRawCollint supports;
  supports.Append(static_cast<int>(manager->GetTopDomain()->GetTag()));
  const VyrRawCollint none;
  VyrRawCollint pointTags;
  for (int k = 0; k < tagCount; ++k)
    if (tags[k] != 0)
      pointTags.Append(static_cast<int>(tags[k]));
  // Zero tags were dropped above, so a 0 in this list can only come from here: it marks a switched
  // annulus that has no corners.
  if (tagCount == 0 && switched)
    pointTags.Append(0);

  VyrHandle<VyrQelGeometricFeature> feature;
  // The handle owns the feature, so a failing step below releases it. The nothrow form gives null
  // instead of an exception when memory runs out, which is why the pointer is tested.
  feature.Attach(new (std::nothrow) VyrQelGeometricFeature);
  if (!feature)
    return E_OUTOFMEMORY;
  feature->SetVariant(integerTag);
  feature->SetShape(VyrQelShapeRectangle);
  VYR_TRY(feature->SetGeometricParameters(count, pairs.data()));
  const VyrListPtr<VyrQelPointOnSupport> noPoints;
  VYR_TRY(feature->SetPoints(noPoints, pointTags, 0));
  VYR_TRY(feature->SetSupports(supports, none, nullptr, 0));
  return VyrQelTopRuleFrame::AddToRules(rules, feature.Get());
}

HRESULT VyrEQelTopRuleRecognizeRectangle::GetFilletFeatureDomains(VyrQelTopManager* manager, VyrQelRulesSet* rules,
                                                                  VyrQelListOfTopologicalObject& domains)
{
  if (!manager || !rules)
    return E_INVALIDARG;
  VyrQelList<VyrQelGeometricFeature> fillets;
  rules->GetGeometricFeatures(fillets, VyrQelShapeFillet);
  for (VyrQelGeometricFeature* feature : fillets)
  {
    if (!feature)
      break;
    VyrRawCollint tags;
    VyrRawCollint secondTags;
    // A feature whose supports cannot be read is skipped, and the domains of the remaining ones
    // are still collected.
    if (FAILED(feature->GetSupports(tags, secondTags, nullptr, 0)))
      continue;
    for (const int stream : tags)
    {
      const unsigned tag = static_cast<unsigned>(stream);
      // A tag of 0 is not looked up, and a tag may name an object that is not a domain. Only
      // domains are kept, because the caller compares the list with domains.
      VyrQelTopologicalObject* object = tag != 0 ? manager->GetObjectFromStreamNumber(tag) : nullptr;
      if (object && object->GetDimension() == VyrQelTopologicalDimension::Domain)
        domains.Append(object);
    }
  }
  // Several fillet features may rest on the same domain, which would otherwise be listed more than
  // once.
  domains.RemoveDuplicate();
  return S_OK;
}
