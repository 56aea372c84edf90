// The simplification driver: the thin areas of the domains to simplify are computed, measured and
// reported; then each step of the run drains one sorted list of candidates through its operators,
// with a report and statistics per step. In the compute-only mode only the thin areas are computed.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrQelDebugger.h"
#include "VyrQelExtITopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaOperCutEdgesForSimplification.h"
#include "VyrQelTopAreaOperForceSimplifyEdge.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaOperOnEdge.h"
#include "VyrQelTopAreaOperSimplifyEdge.h"
#include "VyrQelTopAreaOperSimplifyEdgeHemming.h"
#include "VyrQelTopAreaOperSimplifyFilletLoop.h"
#include "VyrQelTopAreaOperSimplifyFilletProp.h"
#include "VyrQelTopAreaOperSimplifyFullPropagation.h"
#include "VyrQelTopAreaOperSimplifyGuides.h"
#include "VyrQelTopAreaOperSimplifyMicroEdgeGuides.h"
#include "VyrQelTopAreaOperSimplifyPropagation.h"
#include "VyrQelTopAreaOperSimplifyPropagationLoop.h"
#include "VyrQelTopAreaOperator.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSortList.h"
#include "VyrQelTopSortListNode.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace
{
constexpr double kAngleLimit = 120.0;       // degrees, handed to every operator
// A minimum size of 2 gives a width limit of 2.02, so that an area just at the minimum still
// counts as thin.
constexpr double kWidthLimitRatio = 1.01;   // of the minimum size: what is narrower is thin
constexpr double kSnapRatio = 0.01;         // of the scale factor: area ends snap to edge ends
constexpr int kPropagationMapSize = 80;
constexpr int kPropagationMapGrowth = 100;
constexpr int kCandidatesGrowth = 100;
constexpr int kImpactedGrowth = 50;
constexpr int kMaxTreatments = 11;  // treatments of one object in a step, as many as a micro edge gets

// The flags of the records exchanged with the host's debugger.
constexpr std::uint32_t kDebugStepQuery = 0x1000000;  // asked at the end of a step
constexpr std::uint32_t kDebugRunDone = 0xC00;        // told when the run is over

// Set on vertices and edges; ReleaseLocks clears both bits at once.
constexpr int kLockBits = 0x40 | 0x80;
// A guide carries the three bits together. WriteGuidesStatistics compares the masked status with
// the whole mask, so a status with only two of them is not counted.
constexpr int kGuideBits = 0x1 | 0x2 | 0x200;
constexpr int kGuideColour = 242;

// Null when no print channel is set, so each use has to test it first.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// A fixed text on the print channel.
void Printf(const char* text)
{
  if (VyrTrace* print = Print())
    print->TraPrint("%s", text);
}

// Also null when statistics exist but are not active, so the callers need a single test.
VyrQelStatsTraces* ActiveStatistics()
{
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  return statistics && statistics->IsActive() ? statistics : nullptr;
}

bool IsSideOnFreeEdge(const VyrQelTopArea* area, int side)
{
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  // Both ends must lie on one edge use. A side that runs over several edges is not taken as free,
  // even if each of those edges is.
  if (!start || !end || !start->IsOnSameEdgeUse(end, nullptr) || !start->GetEdgeUse())
    return false;
  VyrQelTopEdge* edge = start->GetEdgeUse()->GetEdge();
  return edge && edge->IsFree();
}

// The areas that an operator may still treat: those with a side on an edge that is not free.
int CountRemainingAreas(const VyrQelTopAreaManager& manager, bool listThem)
{
  int count = 0;
  for (VyrQelTopArea* area = manager.GetFirstArea(); area; area = area->GetNextArea())
  {
    // An area is left out only when both its sides are free, so one side on a free edge still
    // leaves it to be treated.
    if (area->IsDeleted() || (IsSideOnFreeEdge(area, 1) && IsSideOnFreeEdge(area, 2)))
      continue;
    ++count;
    if (listThem && Print())
      Print()->TraPrint(" ZM non traite : %u\n", static_cast<unsigned>(area->GetTag()));
  }
  return count;
}
}  // namespace

VyrQelTopAreaManagerSimplification::VyrQelTopAreaManagerSimplification(VyrQelTopManagerAlgorithms* algorithms)
    : VyrQelTopAreaManager(algorithms), _MicroEdgeCandidates(1)
{}

// Reset does not touch the chains of areas, so they are deleted by a call of their own.
VyrQelTopAreaManagerSimplification::~VyrQelTopAreaManagerSimplification()
{
  DeleteAllPropagations();
  Reset();
}

// The size asked of the specifications is the simplification size, where the mesh manager takes
// the maximum size. It is 0 when a link on the way is absent.
double VyrQelTopAreaManagerSimplification::GetReferenceSize() const
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  return specifications ? specifications->GetSimplificationSize() : 0.0;
}

// Brings the manager back to its state before Initialize, except for the chains of areas. After it
// there are no operators, so Initialize has to run again before a simplification.
void VyrQelTopAreaManagerSimplification::Reset()
{
  _Operators.Clear();
  _SortList.reset();
  // The steps hold plain pointers to the operators cleared above, so they must not outlive them.
  // BuildStepList makes new ones for each run.
  DeleteSteps();
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  // Undoes the CreateGrid call of Simplify, as the grid belongs to the topology manager and would
  // otherwise stay there.
  if (VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr)
    manager->ReleaseGrid();
  _CollapseMode = 1;
  _StepNumber = 0;
  _WidthLimit = 0.0;
  _MinAngle = 0.0;
  _MicroEdgeCandidates.SetSize(0);
}

// Has to succeed before Simplify is called, which uses the width limit and operators made here.
// Without a topology manager it fails and changes nothing; later failures leave a manager that is
// already reset or partly filled.
HRESULT VyrQelTopAreaManagerSimplification::Initialize()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology");
  Reset();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!manager->GetTopology() || !specifications)
    return VYR_FAIL("the topology has no mesh specifications");

  _AngleLimit = kAngleLimit;
  // A manager made ready again drops the chains of its last run, each once.
  DeleteAllPropagations();
  VYR_TRY(_AreaPropagations.Initialize(kPropagationMapSize, kPropagationMapGrowth));
  double minAngle = 0.0;
  // A specification without a minimum angle is not an error; the angle is then 0.
  _MinAngle = SUCCEEDED(specifications->LoadMinAngleParameter(minAngle)) ? minAngle : 0.0;

  // The width limit, less what the nodes may move off their constraints.
  _WidthLimit = GetMinSize() * kWidthLimitRatio;
  static const VyrSwitch deviation("VyrQelNodeDeviationFromConstraint");
  // The default factor of 0 leaves the width limit as it is, so the displacement counts only when
  // the switch gives a factor.
  const double factor = deviation.DoubleValue(0.0);
  _NodeDisplacement = specifications->GetMaxNodeDeviationFromConstraint();
  if (_NodeDisplacement > 0.0)
  {
    // With a limit of 2.02, a displacement of 0.1 and a factor of 1 the limit becomes 1.92. A
    // displacement of 3 would give -0.98, which is refused, and 2.02 stays.
    const double candidate = GetWidthLimit() - _NodeDisplacement * factor;
    if (candidate > 0.0)
      _WidthLimit = candidate;
  }
  else
    _NodeDisplacement = 0.0;

  _CollapseMode = 1;
  _StepNumber = 0;
  // Read once here; Simplify later uses it to choose between the two lists of steps.
  _ClosedSurface = manager->IsClosedSurfaceTopology();

  // The area operators, each bound to this manager; those made stay on a failure.
  {
    auto fullPropagation = std::make_unique<VyrQelTopAreaOperSimplifyFullPropagation>();
    const HRESULT bound = fullPropagation->Init(this);
    // Handed over before the result is tested, so the operator belongs to the manager even when
    // its binding failed. The slots that come after a failing one stay null.
    _Operators.fullPropagation = std::move(fullPropagation);
    if (FAILED(bound))
      return bound;
  }
  {
    // Its binding always answers S_OK.
    auto guides = std::make_unique<VyrQelTopAreaOperSimplifyGuides>();
    guides->Init(this);
    _Operators.guides = std::move(guides);
  }
  {
    auto microEdgeGuides = std::make_unique<VyrQelTopAreaOperSimplifyMicroEdgeGuides>();
    const HRESULT bound = microEdgeGuides->Init(this);
    _Operators.microEdgeGuides = std::move(microEdgeGuides);
    if (FAILED(bound))
      return bound;
  }
  {
    auto edgeHemming = std::make_unique<VyrQelTopAreaOperSimplifyEdgeHemming>();
    const HRESULT bound = edgeHemming->Init(this);
    _Operators.edgeHemming = std::move(edgeHemming);
    if (FAILED(bound))
      return bound;
  }
  {
    auto filletLoop = std::make_unique<VyrQelTopAreaOperSimplifyFilletLoop>();
    const HRESULT bound = filletLoop->Init(this);
    _Operators.filletLoop = std::move(filletLoop);
    if (FAILED(bound))
      return bound;
  }
  {
    auto filletPropagation = std::make_unique<VyrQelTopAreaOperSimplifyFilletProp>();
    const HRESULT bound = filletPropagation->Init(this);
    _Operators.filletPropagation = std::move(filletPropagation);
    if (FAILED(bound))
      return bound;
  }
  {
    auto cutEdges = std::make_unique<VyrQelTopAreaOperCutEdgesForSimplification>();
    const HRESULT bound = cutEdges->Init(this);
    _Operators.cutEdges = std::move(cutEdges);
    if (FAILED(bound))
      return bound;
  }
  {
    auto simplifyEdge = std::make_unique<VyrQelTopAreaOperSimplifyEdge>();
    const HRESULT bound = simplifyEdge->Init(this);
    _Operators.simplifyEdge = std::move(simplifyEdge);
    if (FAILED(bound))
      return bound;
  }
  {
    auto forceSimplifyEdge = std::make_unique<VyrQelTopAreaOperForceSimplifyEdge>();
    const HRESULT bound = forceSimplifyEdge->Init(this);
    _Operators.forceSimplifyEdge = std::move(forceSimplifyEdge);
    if (FAILED(bound))
      return bound;
  }
  {
    // Its binding always answers S_OK.
    auto propagation = std::make_unique<VyrQelTopAreaOperSimplifyPropagation>();
    propagation->Init(this);
    _Operators.propagation = std::move(propagation);
  }
  {
    auto propagationLoop = std::make_unique<VyrQelTopAreaOperSimplifyPropagationLoop>();
    const HRESULT bound = propagationLoop->Init(this);
    _Operators.propagationLoop = std::move(propagationLoop);
    if (FAILED(bound))
      return bound;
  }
  {
    // No row of the step lists names this operator. Simplify calls it directly, before the thin
    // areas are computed, and may release it there.
    auto internalContours = std::make_unique<VyrQelTopAreaOperSimplifyInternalContours>();
    const HRESULT bound = internalContours->Init(this);
    _Operators.internalContours = std::move(internalContours);
    if (FAILED(bound))
      return bound;
  }
  return S_OK;
}

// The answer is that of the area computation. A step that fails shows on the print channel,
// through RunSteps, and not in this result.
HRESULT VyrQelTopAreaManagerSimplification::Simplify(const VyrQelListOfTopologicalObject* excluded,
                                                     unsigned char computeOnly)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_FAIL;

  // Three sources decide in turn: the specifications, then the debugger, whose answer replaces
  // theirs when there is one, and last the compute-only request, which overrules both.
  bool simplify = specifications->IsSimplificationRequested();
  if (VyrQelDebugger* debugger = GetDebugger())
  {
    VyrQelDebugEvent record;
    record.Flags = kDebugStepQuery;
    record.Step = _StepNumber;
    debugger->Poll(record);
    simplify = (record.Flags & VyrQelDebugger::SimplifyAnswer) != 0;
  }
  if (computeOnly == 1)
    simplify = false;

  if (simplify)
  {
    // Comes before the area computation because it changes which domains are active, and
    // ComputeThinAreas passes over inactive domains when it tests its areas.
    InactivateSmallMonoContourDomain(excluded);
    if (_Operators.internalContours)
    {
      _Operators.internalContours->InitListOfContours(excluded);
      _Operators.internalContours->ActivateFacesInternalContours();
      // Only solids take the logo treatment.
      if (manager->GetSupportDimension() != 3)
        _Operators.internalContours.reset();
    }
    // The vertices go into the grid only if it could be made. A run without a grid goes on. Reset
    // releases it.
    if (manager->CreateGrid(specifications->GetMaxSize()))
      manager->InsertOrRemoveTopObjectsInGrid(VyrQelTopologicalDimension::Vertex, 1);
  }

  // The clock starts after the preparation above, so the grid and the contours are not part of the
  // times reported.
  const double t0 = VyrQelTimer(0);
  int active = 0;
  const HRESULT computed = ComputeThinAreas(excluded, active);
  const double t1 = VyrQelTimer(0);
  // An early return here skips the report, the guide statistics and the message to the debugger
  // that the run is over.
  if (FAILED(computed))
    return computed;

  const double t2 = VyrQelTimer(0);
  if (simplify)
  {
    // Without an active area there is nothing for the steps to treat, so their list is not even
    // built. The post steps run all the same and are told the count.
    if (active > 0)
      RunSteps(_ClosedSurface ? &VyrQelTopAreaManagerSimplification::BuildClosedSurfaceSteps
                              : &VyrQelTopAreaManagerSimplification::BuildSteps);
    RunPostSteps(active);
  }
  const double t3 = VyrQelTimer(0);
  WriteGuidesStatistics();
  if (VyrTrace* print = Print())
  {
    const char* border = " +=============================================================+\n";
    print->TraPrint("%s", border);
    print->TraPrint(" | CPU time to compute thin area               =  %6.0f ms   |\n", t1 - t0);
    print->TraPrint(" | CPU time to simplify thin area              =  %6.0f ms   |\n", t3 - t2);
    print->TraPrint("%s", border);
    print->TraPrint(" | Total CPU time of thin area simplification  =  %6.0f ms   |\n", t3 - t0);
    print->TraPrint("%s", border);
  }
  // Told in the compute-only mode as well, since this is outside the branch that simplifies.
  if (VyrQelDebugger* debugger = GetDebugger())
  {
    VyrQelDebugEvent record;
    record.Flags = kDebugRunDone;
    debugger->Notify(record);
  }
  return computed;
}

namespace
{
// The domains of the map, in map order, each with its list of areas (which may be null).
template <class Visit>
void ForEachDomain(const VyrQelMapPtrToPtr& domains, Visit visit)
{
  // Size() counts slots, some of which may give no element; those and null keys are passed over.
  for (int i = 0; i < domains.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (domains.GetElement(i, key, value) && key)
      visit(static_cast<VyrQelTopDomain*>(key), static_cast<VyrQelArrayOfPtr*>(value));
  }
}
}  // namespace

HRESULT VyrQelTopAreaManagerSimplification::ComputeThinAreas(const VyrQelListOfTopologicalObject* excluded,
                                                             int& active)
{
  // Set before the first call that can fail, so the caller never reads an old count.
  active = 0;
  VYR_TRY(VyrQelTopAreaManager::Initialize(excluded));
  VyrQelMapPtrToPtr& domains = *GetDomainsMap();
  // With no domain the method succeeds without a report, and the count of 0 makes Simplify skip
  // its steps.
  if (domains.NbElements() == 0)
    return S_OK;
  Printf("\nThin area computation:\n---------------------\n");

  int treated = 0;
  const double width = GetWidthLimit();
  // The first pass also counts the domains for the report.
  ForEachDomain(domains, [&](VyrQelTopDomain* domain, VyrQelArrayOfPtr*) {
    ++treated;
    BuildThinArea(domain, width);
  });
  ForEachDomain(domains, [&](VyrQelTopDomain* domain, VyrQelArrayOfPtr*) { CleanSimplificationAreas(domain); });
  // Works on the whole manager, so the areas of each domain have to be built and cleaned first.
  // The crossing tests below then look at the snapped ends.
  AdjustPositions(kSnapRatio * GetScaleFactor());

  // Areas that cross an edge, cross the topology or are not valid at a vertex go.
  Printf("\n");
  ForEachDomain(domains, [&](VyrQelTopDomain* domain, VyrQelArrayOfPtr* areas) {
    // The list may be null for a domain without areas, and inactive domains are left as they are.
    if (!areas || !domain->IsActive())
      return;
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
    {
      if (!area || area->IsDeleted())
        continue;
      // The three tests are independent, and one failure is enough. An area may be marked more
      // than once, which changes nothing in the counts, as they are taken later from the mark.
      if (area->HasSidesCrossingEdge())
        area->SetDeleted();
      if (area->IsCrossingTopology())
        area->SetDeleted();
      if (!area->IsValidAtVertex())
        area->SetDeleted();
    }
  });

  ForEachDomain(domains, [&](VyrQelTopDomain* domain, VyrQelArrayOfPtr*) { DetectOverlappingAreas(domain); });
  ForEachDomain(domains, [&](VyrQelTopDomain* domain, VyrQelArrayOfPtr*) { VerifyPresenceCollision(domain, 0); });
  // The second round prolongs the areas that the first removal left, and then removes what has
  // become bad through it.
  for (int round = 0; round < 2; ++round)
  {
    ProlongAreas(&domains, width);
    RemoveBadAreasOfDomains(&domains);
  }
  SolveConflictingPointedAreas();
  // Counted while the areas marked deleted still exist, as those are dropped further down.
  const int unusable = CountUnusableAreas();

  // Count, and drop the areas marked deleted unless the switch keeps them for inspection.
  int created = 0;
  // Gathered first and deleted after the walk: deleting inside the loop would destroy the area
  // from which the next one is read.
  std::vector<VyrQelTopArea*> deleted;
  for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
  {
    // Counts marked areas too, so created is the sum of deleted and active: 10 areas with 3 marked
    // give 10, 3 and 7.
    ++created;
    if (area->IsDeleted())
      deleted.push_back(area);
    else
      ++active;
  }
  static const VyrSwitch keepDeleted("VyrQelDoNoDeleteDeletedAreas");
  // With the switch on, the marked areas stay in the manager but are still reported as deleted.
  // Later walks have to skip them by their mark, as CountRemainingAreas does.
  if (!keepDeleted.IsOn())
    for (VyrQelTopArea* area : deleted)
      DeleteArea(area);

  if (VyrTrace* print = Print())
  {
    print->TraPrint("\n");
    print->TraPrint("Number of domains to Simplify        : %d\n", treated);
    print->TraPrint("Displacement value out of constraint : %f\n", _NodeDisplacement);
    print->TraPrint("User defined minsize                 : %f\n", GetMinSize());
    print->TraPrint("Minsize used for simplification      : %f\n", width);
    print->TraPrint("\n");
    print->TraPrint("Number of created  thin areas        : %d\n", created);
    print->TraPrint("Number of Unusable thin areas        : %d\n", unusable);
    print->TraPrint("Number of deleted  thin areas        : %d\n", static_cast<int>(deleted.size()));
    print->TraPrint("Number of active  thin areas         : %d\n\n", active);
  }
  if (VyrQelStatsTraces* statistics = ActiveStatistics())
  {
    const struct
    {
      const char* name;
      double value;
      const char* operation;
    } columns[] = {
        {"MinSize", GetMinSize(), "AVERAGE"},
        {"RefSize", width, "AVERAGE"},
        {"DeviationFromConstraint", _NodeDisplacement, "AVERAGE"},
        {"nbCreatedThinArea", 1.0 * created, "SUM"},
        {"nbDeletedThinArea", 1.0 * static_cast<double>(deleted.size()), "SUM"},
        {"NbThinAreaActive", 1.0 * active, "SUM"},
    };
    int column = 1;
    // The column number follows the order of the rows above, so a row put in the middle would
    // renumber those after it.
    for (const auto& entry : columns)
      statistics->AddColumnAttrValue("ThinArea", column++, entry.name, entry.value, entry.operation, "", 1, true);
  }
  if (VyrTrace* reference = VyrQelTraceServices::_MshRef)
    reference->TraPrint("Number of domains to Simplify: %d\n", treated);
  return S_OK;
}

VyrQelTopAreaOperOnEdge* VyrQelTopAreaManagerSimplification::GetOperEdgeSimplif() const
{
  // The slot holds the base type, and the cast relies on Initialize filling it with an operator on
  // edges. Before Initialize, or after Reset, the result is null.
  return static_cast<VyrQelTopAreaOperOnEdge*>(_Operators.simplifyEdge.get());
}

// The builder fills the list of steps, and the loop then runs them in order until one fails, a
// stop is requested or no area remains. The last two are not errors.
HRESULT VyrQelTopAreaManagerSimplification::RunSteps(StepBuilder builder)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms || !algorithms->GetTopManager() || !builder)
    return E_INVALIDARG;
  HRESULT result = (this->*builder)();
  if (FAILED(result))
    return result;
  // Asked before the first step, when the step number is still 0 after Initialize. The switch
  // needs a number above 0, so at that point only the debugger can stop the run. No statistics are
  // written then.
  if (IsStopRequested(_StepNumber))
    return S_OK;
  TreatLogos();
  Printf("\n");
  WriteThinAreaStatistics(nullptr, 0);

  for (VyrQelTopAreaSimplificationStep* step = _FirstStep; step; step = step->GetNext())
  {
    // Raised before the step runs, so the first step is number 1 in the reports, in the statistics
    // group and for the stop switch.
    ++_StepNumber;
    const double start = VyrQelTimer(0);
    const char* rule = "==================================================================================\n";
    if (VyrTrace* print = Print())
    {
      print->TraPrint("%s", rule);
      print->TraPrint("Begin Step %d - %s \n", _StepNumber, step->GetName());
      print->TraPrint("%s", rule);
    }
    // The result is kept and tested only after the statistics and the count, so these are written
    // for a failed step too.
    result = ExecuteStep(step);
    char group[32];
    // The third step writes to the group TOPOLOGY3.
    std::snprintf(group, sizeof group, "TOPOLOGY%d", _StepNumber);
    VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(algorithms, group, 0);
    const int remaining = CountRemainingAreas(*this, false);
    if (VyrTrace* print = Print())
      print->TraPrint("Number of thin areas: %d\n", remaining);
    if (FAILED(result))
    {
      if (VyrTrace* print = Print())
        print->TraPrint("Simplification partially computed at Step %d \n", _StepNumber);
      // Leaves the loop and not the method, so the operators' statistics and the final count below
      // are still written, and the failure is returned after them.
      break;
    }
    if (VyrTrace* print = Print())
      print->TraPrint("\nEnd Step %d - %s CPU : %8.3f ms\n\n", _StepNumber, step->GetName(),
                      VyrQelTimer(0) - start);
    if (IsStopRequested(_StepNumber))
      break;
    // Nothing is left to treat, so the remaining steps are skipped and the locks on vertices and
    // edges are released.
    if (remaining == 0)
    {
      ReleaseLocks();
      break;
    }
  }

  // Each operator writes its statistics once, in the order the steps first name it.
  std::vector<VyrQelTopAreaOperator*> written;
  // Walks the whole list, including steps that were not reached. The simplifyEdge operator works
  // in four rows and would write four times without the search above.
  for (VyrQelTopAreaSimplificationStep* step = _FirstStep; step; step = step->GetNext())
    for (int i = 0; i < step->GetNumberOfOperators(); ++i)
    {
      VyrQelTopAreaOperator* oper = step->GetOperatorAt(i);
      if (!oper || std::find(written.begin(), written.end(), oper) != written.end())
        continue;
      written.push_back(oper);
      oper->WriteStats();
    }
  WriteThinAreaStatistics("TOPOLOGYF", 1);
  return result;
}

// Fills the sorted list from the candidates of the step, then takes the head, treats it and puts
// the objects it touched back in, until the list is empty. The operator travels with its object as
// the value of the node.
HRESULT VyrQelTopAreaManagerSimplification::ExecuteStep(VyrQelTopAreaSimplificationStep* step)
{
  if (!step)
    return E_INVALIDARG;
  // Made at the first step and used again by the next ones. Initialize gives it the sort order of
  // each step.
  if (!_SortList)
    _SortList = std::make_unique<VyrQelTopSortList>();
  VYR_TRY(_SortList->Initialize(step->GetSortOption()));

  const int capacity = step->GetMaxOperatorSize();
  VyrQelMapPtrToPtr candidates;
  VyrQelMapPtrToPtr impacted;
  VYR_TRY(candidates.Initialize(capacity, kCandidatesGrowth));
  VYR_TRY(impacted.Initialize(capacity, kImpactedGrowth));
  // Fills the map with objects as keys and the operator for each as value, which is the form that
  // InsertInSortList and the loop expect.
  VYR_TRY(PrepareStep(step, candidates));

  if (VyrQelTopPrint::Get() && Print())
    Print()->TraPrint(">>Nombre initial d'entit\xe9 a traiter dans la map = %d\n", candidates.NbElements());
  VYR_TRY(InsertInSortList(candidates, capacity));
  if (VyrQelTopPrint::Get() && Print())
    Print()->TraPrint(">>Nombre initial d'entit\xe9s dans la sortedListe = %d\n", _SortList->GetNumberOfNodes(0));

  // An operator that edits and leaves its object a candidate would never empty the list: an
  // object is treated at most kMaxTreatments times in a step. Looked up only, never walked.
  std::unordered_map<const void*, int> treatments;
  // The head is asked for again on each turn, because a treatment may put new objects anywhere in
  // the order.
  while (VyrQelTopSortListNode* head = _SortList->GetHead())
  {
    void* object = nullptr;
    void* value = nullptr;
    double metric = -1.0;
    // The data is copied out before the object leaves the list, since the node may not be there
    // afterwards. Taking the object out before the treatment also lets the operator name it again
    // as impacted.
    _SortList->GetNodeData(head, object, value, metric);
    _SortList->RemoveObject(object);
    auto* oper = static_cast<VyrQelTopAreaOperator*>(value);
    // Asked again although it was asked at insertion: an earlier treatment may have changed the
    // object while it waited, so that it no longer qualifies.
    if (!oper || !oper->IsToTreat(object, metric, 0))
      continue;
    // The count goes up before the test, so the twelfth time an object comes up it is left out.
    // Attempts whose Reset fails are counted as well.
    if (++treatments[object] > kMaxTreatments)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("ExecuteStep: object left after %d treatments in step %d\n", kMaxTreatments, _StepNumber);
      continue;
    }
    // Binds the operator to the object. A refusal concerns this object only, and the step goes on
    // with the next.
    if (FAILED(oper->Reset(object)))
      continue;
    oper->Execute();
    // The areas are brought up to date before the impacted objects are gathered and measured,
    // because their metrics depend on the new state. A failure here ends the step.
    VYR_TRY(oper->UpdateAreas());
    oper->GetImpactedObjects(&impacted);
    // InsertInSortList asks IsToTreat once more, so an impacted object that is no longer a
    // candidate is not put back, and the list can run empty.
    VYR_TRY(InsertInSortList(impacted, capacity));
  }
  for (int i = 0; i < step->GetNumberOfOperators(); ++i)
    if (VyrQelTopAreaOperator* oper = step->GetOperatorAt(i))
      oper->EndStep();
  return S_OK;
}

// Keeps the entries that their operator wants to treat, with the metric it gives, and hands them
// to the sorted list in one call. An empty map, or one with nothing left to treat, succeeds
// without touching the list.
HRESULT VyrQelTopAreaManagerSimplification::InsertInSortList(VyrQelMapPtrToPtr& candidates, int capacity)
{
  if (candidates.NbElements() == 0)
    return S_OK;
  std::vector<void*> objects;
  std::vector<void*> operators;
  std::vector<double> metrics;
  objects.reserve(static_cast<std::size_t>(candidates.NbElements()));
  for (int i = 0; i < candidates.Size(); ++i)
  {
    void* object = nullptr;
    void* value = nullptr;
    if (!candidates.GetElement(i, object, value) || !object || !value)
      continue;
    double metric = -1.0;
    // This call also fills in the metric by which the list is sorted, so it cannot be left out
    // even for objects known to qualify.
    if (!static_cast<VyrQelTopAreaOperator*>(value)->IsToTreat(object, metric, 0))
      continue;
    // The three vectors run in parallel: the same index is the object, its operator and its
    // metric, so they must grow together.
    objects.push_back(object);
    operators.push_back(value);
    metrics.push_back(metric);
  }
  if (_SortList && !objects.empty())
    _SortList->Sort(static_cast<int>(objects.size()), objects.data(), operators.data(), nullptr, metrics.data(),
                    capacity);
  return S_OK;
}

// Asks the debugger first, if there is one, and then the switch. A negative step never stops the
// run.
bool VyrQelTopAreaManagerSimplification::IsStopRequested(int step)
{
  if (step < 0)
    return false;
  if (VyrQelDebugger* debugger = GetDebugger())
  {
    VyrQelDebugEvent record;
    record.Flags = kDebugStepQuery;
    record.Step = step;
    debugger->Notify(record);
    debugger->Poll(record);
    if (record.Flags & VyrQelDebugger::StopAnswer)
    {
      // The stop bit is taken out before the record goes back, so the acknowledgement does not
      // carry the request again.
      record.Flags &= ~static_cast<std::uint32_t>(VyrQelDebugger::StopAnswer);
      debugger->Acknowledge(record);
      return true;
    }
  }
  static const VyrSwitch stopAfter("VyrQelNewSimplificationStep");
  const int last = stopAfter.IntValue(0);
  // Compared for equality: a value of 3 stops the run after step 3, and 0, the default, means no
  // stop. The member is compared here and not the argument; RunSteps passes that same number.
  return last > 0 && _StepNumber == last;
}

// Answers the number of areas still to treat. The banner also turns on the listing of their tags,
// and the statistics column is written only when a group is given.
int VyrQelTopAreaManagerSimplification::WriteThinAreaStatistics(const char* group, unsigned char banner)
{
  if (banner)
    Printf("\n==================================== Begin thin areas Statistics "
           "==============================================\n");
  const int count = CountRemainingAreas(*this, banner != 0);
  if (VyrTrace* print = Print())
    print->TraPrint("Number of thin areas: %d\n", count);
  if (banner)
    Printf("\n==================================== End thin areas Statistics "
           "==============================================\n");
  if (group && VyrQelTopPrint::Get())
    if (VyrQelStatsTraces* statistics = ActiveStatistics())
      statistics->AddColumnAttrValue(group, 2, "NumberOfZM", count, "SUM", "", 1, true);
  return count;
}

void VyrQelTopAreaManagerSimplification::WriteGuidesStatistics()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return;
  int edges = 0;
  int vertices = 0;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if ((edge->GetStatus() & kGuideBits) == kGuideBits)
      ++edges;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if ((vertex->GetStatus() & kGuideBits) == kGuideBits)
      ++vertices;
  // The counts go to the statistics only under the new grouping, while the guide edges are shown
  // in either case.
  if (VyrQelExtITopology::IsNewGroupingActive(manager))
    if (VyrQelStatsTraces* statistics = ActiveStatistics())
    {
      statistics->AddColumnAttrValue("TopoGuides", 3, "NbGuidesEdgesEndSimplif", edges, "SUM", "", 1, false);
      statistics->AddColumnAttrValue("TopoGuides", 4, "NbGuidesVerticesEndSimplif", vertices, "SUM", "", 1, false);
    }
  VyrQelTopGrouping::VisualizeGuideEdges(manager, kGuideColour, 2, nullptr);
}

void VyrQelTopAreaManagerSimplification::ReleaseLocks()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return;
  static const VyrSwitch keepLocked("VyrQelTopKeepLocked");
  // With the switch on the lock bits stay as they are, so the locked vertices and edges can still
  // be seen after the run.
  if (keepLocked.IsOn())
    return;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    vertex->SetNotFlag(kLockBits);
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    edge->SetNotFlag(kLockBits);
}

// The new step goes to the end of the list, as the steps run in the order in which they are added.
// The manager owns it, and DeleteSteps releases it.
VyrQelTopAreaSimplificationStep* VyrQelTopAreaManagerSimplification::AddStep(const char* name, unsigned first,
                                                                             unsigned second, unsigned third,
                                                                             unsigned fourth, unsigned fifth)
{
  VyrQelTopAreaSimplificationStep* last = _FirstStep;
  // Finds the tail by walking the list. On an empty list it stays null, and the new step becomes
  // the head.
  while (last && last->GetNext())
    last = last->GetNext();
  auto* step = new VyrQelTopAreaSimplificationStep(name, this, last);
  if (!_FirstStep)
    _FirstStep = step;
  step->SetParameters(first, second, third, fourth, fifth);
  return step;
}

void VyrQelTopAreaManagerSimplification::DeleteSteps()
{
  while (VyrQelTopAreaSimplificationStep* step = _FirstStep)
  {
    // The next step is read before this one is deleted, and the head always points to a live step
    // or to null.
    _FirstStep = step->GetNext();
    delete step;
  }
}

namespace
{
constexpr int kAscending = 2;   // the smallest metric first
constexpr int kDescending = 4;  // the largest metric first
}  // namespace

// A row of a step list: its name, the operator slot that works in it, its sort and its parameters.
struct VyrQelTopAreaManagerSimplification::StepRow
{
  const char* name;
  // A pointer to a member and not to an operator: the tables are static and shared by the
  // managers, and each manager looks the slot up in its own operators when it builds its steps.
  std::unique_ptr<VyrQelTopAreaOperator> Operators::*slot;
  int sort;
  // Handed to SetParameters by position, so their order must not change.
  unsigned parameters[5];
};

HRESULT VyrQelTopAreaManagerSimplification::BuildStepList(std::span<const StepRow> rows)
{
  // The earlier list goes first, as AddStep appends and a second run would otherwise repeat the
  // steps.
  DeleteSteps();
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms)
    return E_INVALIDARG;
  if (!algorithms->GetTopManager())
    return VYR_FAIL("the algorithms have no topology");
  for (const StepRow& row : rows)
  {
    const unsigned* p = row.parameters;
    VyrQelTopAreaSimplificationStep* step = AddStep(row.name, p[0], p[1], p[2], p[3], p[4]);
    if (!step)
      return VYR_FAIL("a simplification step could not be added");
    step->SetSortOption(row.sort);
    // An operator not made yet is null: the step logs and refuses it, and runs empty.
    step->AddOperator((_Operators.*row.slot).get());
  }
  return S_OK;
}

// The list for a surface that is not closed. The order of the rows is the order of execution, and
// one operator may come back with other parameters: the fillet loop runs first with 48 and 64 in
// the third and fifth places, then with 16 and 0.
HRESULT VyrQelTopAreaManagerSimplification::BuildSteps()
{
  using O = Operators;
  // Built once and shared between runs. It holds names, numbers and member pointers only, so it
  // does not depend on a manager.
  static const StepRow rows[] = {
      {"Simplify Guides included in thin areas", &O::guides, kAscending, {16, 16, 8, 4, 0}},
      {"Simplify micro guide edges", &O::microEdgeGuides, kAscending, {1, 1, 1, 4, 0}},
      {"Simplify edge hemming", &O::edgeHemming, kAscending, {32, 1, 1, 4, 0}},
      {"Simplify propagation of fillets", &O::filletPropagation, kAscending, {16, 2, 64, 4, 0}},
      {"Simplify Fillet Loop fully borded on two side by thin areas", &O::filletLoop, kAscending, {16, 2, 48, 4, 64}},
      {"Simplify Fillet Loop", &O::filletLoop, kAscending, {16, 2, 16, 4, 0}},
      {"Analyze propagation Loop", &O::propagationLoop, kAscending, {16, 2, 128, 4, 0}},
      {"Simplify propagation Loop", &O::propagationLoop, kAscending, {16, 2, 256, 4, 0}},
      {"Cut edges with a portion fully borded on two side by thin areas", &O::cutEdges, kDescending,
       {8192, 1, 1, 4, 0}},
      {"Simplify edges with fully borded on two side by thin areas", &O::simplifyEdge, kDescending, {32, 1, 1, 4, 9}},
      {"Simplify edges with partially borded by thin areas on one side plus", &O::simplifyEdge, kDescending,
       {64, 1, 1, 4, 0}},
      {"Simplify edges with fully borded by thin areas with two side", &O::simplifyEdge, kDescending,
       {128, 1, 1, 4, 0}},
      {"Simplify full propagation", &O::fullPropagation, kAscending, {16, 1, 8, 4, 0}},
      {"Simplify edges with fully borded by thin areas only by one side", &O::simplifyEdge, kDescending,
       {256, 1, 1, 4, 0}},
      {"Simplify Areas", &O::propagation, kAscending, {16, 16, 8, 4, 0}},
      {"Simplify Feature Area", &O::propagation, kAscending, {16, 16, 8, 4, 4}},
      {"Simplify FilletPropagation Area", &O::propagation, kAscending, {16, 16, 8, 4, 48}},
      {"Simplify Areas after unlock", &O::propagation, kAscending, {16, 16, 8, 4, 0}},
  };
  return BuildStepList(rows);
}

// The list for a closed surface is shorter: edge hemming, the propagation of fillets, the second
// pass over fillet loops, the full propagation and the pass after the unlock are not in it. A
// change to a row common to both lists has to be made in each.
HRESULT VyrQelTopAreaManagerSimplification::BuildClosedSurfaceSteps()
{
  using O = Operators;
  static const StepRow rows[] = {
      {"Simplify Guides included in thin areas", &O::guides, kAscending, {16, 16, 8, 4, 0}},
      {"Simplify micro guide edges", &O::microEdgeGuides, kAscending, {1, 1, 1, 4, 0}},
      {"Simplify Fillet Loop fully borded on two side by thin areas", &O::filletLoop, kAscending, {16, 2, 48, 4, 64}},
      {"Analyze propagation Loop", &O::propagationLoop, kAscending, {16, 2, 128, 4, 0}},
      {"Simplify propagation Loop", &O::propagationLoop, kAscending, {16, 2, 256, 4, 0}},
      {"Cut edges with a portion fully borded on two side by thin areas", &O::cutEdges, kDescending,
       {8192, 1, 1, 4, 0}},
      {"Simplify edges with fully borded on two side by thin areas", &O::simplifyEdge, kDescending, {32, 1, 1, 4, 9}},
      {"Simplify edges with partially borded by thin areas on two side", &O::simplifyEdge, kDescending,
       {64, 1, 1, 4, 0}},
      {"Simplify edges with fully borded by thin areas with two side", &O::simplifyEdge, kDescending,
       {128, 1, 1, 4, 0}},
      {"Simplify edges with fully borded by thin areas only by one side", &O::simplifyEdge, kDescending,
       {256, 1, 1, 4, 0}},
      {"Simplify Areas", &O::propagation, kAscending, {16, 16, 8, 4, 0}},
      {"Simplify Feature Area", &O::propagation, kAscending, {16, 16, 8, 4, 4}},
      {"Simplify FilletPropagation Area", &O::propagation, kAscending, {16, 16, 8, 4, 48}},
  };
  return BuildStepList(rows);
}

