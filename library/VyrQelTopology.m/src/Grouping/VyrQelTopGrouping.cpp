// The grouping optimiser: the worst domains first, it inactivates the boundary edge whose removal
// improves the domain quality most, until no inactivation improves anything.
//
// Compute runs at most kMaxIterations iterations; each iteration ends because every domain to treat
// is either merged into a new domain (there are fewer domains after it) or leaves the list.

#include "VyrQelTopGrouping.h"

#include "VyrIQelTopology.h"
#include "VyrMathSortedArray.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGroupingTrace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <numbers>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int kCutMarks = 0x2000 | 0x4000;  // tangency and curvature cuts of the clustering
constexpr int kLockMark = 0x40;
constexpr int kActiveExternal = 0x1 | 0x2;
constexpr int kMaxIterations = 100;
constexpr int kNativeVertexPasses = 20;
constexpr int kInternalContourPasses = 20;
constexpr double kTreatableQuality = 10.0;  // a domain of this quality or more is never treated
constexpr double kSameQuality = 1e-5;

// Options are combined as bits, and the cast allows several of them to be joined in one mask, as
// PostProcess does.
constexpr std::uint32_t Bit(VyrQelTopGroupingOption option) { return static_cast<std::uint32_t>(option); }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

bool IsLocked(const VyrQelTopologicalObject* object) { return object->HasStatus(kLockMark) != 0; }

// Every object of the manager's chain of one kind, in chain order.
template <class Kind, class Visit>
void ForEach(Kind* first, Visit visit)
{
  // The successor is read after the visit, so a visitor may change the object's status but must
  // not delete it or take it out of the chain.
  for (Kind* object = first; object; object = static_cast<Kind*>(object->GetNext()))
    visit(object);
}

// Edges and vertices count by their status bits, domains by their own IsActive. Any dimension
// other than edge or vertex falls through to the domains.
int CountActive(VyrQelTopManager* manager, VyrQelTopologicalDimension dimension)
{
  int count = 0;
  const auto countIfActive = [&count](const VyrQelTopologicalObject* object) {
    if (object->HasStatus(kActiveExternal))
      ++count;
  };
  if (dimension == VyrQelTopologicalDimension::Edge)
    ForEach(manager->GetFirstEdge(), countIfActive);
  else if (dimension == VyrQelTopologicalDimension::Vertex)
    ForEach(manager->GetFirstVertex(), countIfActive);
  else
    ForEach(manager->GetFirstDomain(), [&count](const VyrQelTopDomain* domain) {
      if (domain->IsActive())
        ++count;
    });
  return count;
}

// Each format has to hold exactly one %s, since Initialize prints it with a yes or no text as the
// single argument.
struct OptionName
{
  VyrQelTopGroupingOption option;
  const char* format;
};

// The options that Initialize reports, with their traces.
constexpr OptionName kInitOptions[] = {
    {VyrQelTopGroupingOption::UseImpactedDomains, "Use impacted domains                   : %s\n"},
    {VyrQelTopGroupingOption::InactivateInternalContours, "Inactivate internal contours           : %s\n"},
    {VyrQelTopGroupingOption::UseAngleBetweenFaces, "Use Angle between faces parameter      : %s\n"},
    {VyrQelTopGroupingOption::UseCurvatureDiscontinuity, "Use curvature discontinuity parameter  : %s\n"},
    {VyrQelTopGroupingOption::LockCurvatureInversion, "Lock curvature inversion               : %s\n"},
    {VyrQelTopGroupingOption::LockSmallCurvatureRadius, "Lock small curvature radius            : %s\n"},
    {VyrQelTopGroupingOption::UseSmoothCurvatureDiscontinuity,
     "Use smooth curvature discontinuity     : %s\n"},
    {VyrQelTopGroupingOption::UseQualityCriterion, "Use quality criterion                  : %s\n"},
    {VyrQelTopGroupingOption::UseVerticesCriterion, "Use vertices criterion                 : %s\n"},
};
}  // namespace

// --- Life ---------------------------------------------------------------------------------------

VyrQelTopGrouping::VyrQelTopGrouping(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms)
{
  _CornerAngle = 0.0;  // set by Initialize
}

VyrQelTopGrouping::~VyrQelTopGrouping()
{
  // The manager is asked from the topology, not taken from _TopManager, so an object that was
  // never initialised skips the unlocking.
  VyrQelTopManager* manager = _Topology ? _Topology->GetTopologyManager() : nullptr;
  if (manager)
  {
    // Only the marks that were there before the grouping stay.
    LockUnlockEntities(VyrQelTopologicalDimension::Domain, 0);
    LockUnlockEntities(VyrQelTopologicalDimension::Edge, 0);
    LockUnlockEntities(VyrQelTopologicalDimension::Vertex, 0);
  }
  if (_Topology)
    _Topology->Release();
  _Topology = nullptr;
  delete[] _Queue;
  delete[] _QueueDomains;
  _Queue = nullptr;
  _QueueDomains = nullptr;
  if (manager)
    manager->ActivateAllTessFace(0, nullptr);
}

void VyrQelTopGrouping::ResetFlags(VyrQelTopManager* manager)
{
  if (!manager)
    return;
  // Each edge of the chain loses its tangency and curvature cut marks, active or not, while its
  // other status bits are kept.
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    edge->SetStatus(edge->GetStatus() & ~kCutMarks);
}

void VyrQelTopGrouping::Init(int options)
{
  // Initialize has checked the manager and its specifications before it calls this, so neither is
  // tested here.
  VyrQelTopGlobalSpecifications* specifications = _TopManager->GetMeshSpecs();
  _ClosedSurface = _TopManager->IsClosedSurfaceTopology();
  specifications->GetMeshSizes(_MeshSize, _MinMeshSize, _MaxMeshSize);
  _AngleBetweenCurves = specifications->GetMaxVertexTangencyAngle();
  // The specifications give radians, and the grouping works in degrees: 0.5236 becomes 30. Zero or
  // a negative value is kept unconverted.
  if (_AngleBetweenCurves > 0.0)
    _AngleBetweenCurves = Degrees(_AngleBetweenCurves);
  _AngleBetweenFaces = specifications->GetMaxEdgeTangencyAngle();
  if (_AngleBetweenFaces > 0.0)
    _AngleBetweenFaces = Degrees(_AngleBetweenFaces);
  _CornerAngle = 30.0;
  _CurvatureRatio = specifications->GetCurvatureRatio();
  _Status = 0;
  _Options = static_cast<std::uint32_t>(options);
  // Emptying the lists lets Initialize be called again on the same object without remains of an
  // earlier run.
  _InitiallyLocked.RemoveAll();
  _DomainsToTreat.RemoveAll();
  _CurvedEdges1D.RemoveAll();
  _EdgesToBrowse.RemoveAll();
  _TopManager->ActivateAllTessFace(0, nullptr);
}

HRESULT VyrQelTopGrouping::Initialize(int options, VyrQelListOfTopologicalObject* exclusions)
{
  if (!_Algorithms)
    return VYR_FAIL("the grouping has no algorithms");
  VyrIQelTopology* topology = _Algorithms->GetTopology();
  if (!topology)
    return VYR_FAIL("the algorithms have no topology");
  // A reference is taken just when the topology changes, so repeated calls do not pile up
  // references. The new one is acquired before the old one is released, and the destructor
  // releases the last.
  if (topology != _Topology)
  {
    topology->AddRef();
    if (_Topology)
      _Topology->Release();
    _Topology = topology;
  }
  _TopManager = _Topology->GetTopologyManager();
  if (!_TopManager || !_TopManager->GetMeshSpecs())
    return VYR_FAIL("the topology has no manager or no mesh specifications");
  // Options and lists are reset before anything is locked, so that the locking below starts from a
  // clean state and sees the options of this run.
  Init(options);

  const double start = VyrQelTimer(0);
  ResetFlags(_TopManager);
  LockUnlockEntities(VyrQelTopologicalDimension::Domain, 1);
  LockUnlockEntities(VyrQelTopologicalDimension::Edge, 1);
  LockUnlockEntities(VyrQelTopologicalDimension::Vertex, 1);

  // The active counts are taken before the exclusions are locked and serve as the totals in the
  // traces below.
  const int activeDomains = CountActive(_TopManager, VyrQelTopologicalDimension::Domain);
  const int activeEdges = CountActive(_TopManager, VyrQelTopologicalDimension::Edge);
  const int activeVertices = CountActive(_TopManager, VyrQelTopologicalDimension::Vertex);
  int lockedDomains = 0;
  int lockedEdges = 0;
  int lockedVertices = 0;
  LockEntitiesToExclude(exclusions, lockedDomains, lockedEdges, lockedVertices);

  VYR_GROUPING_PRINT("\nInit grouping parameters:\n------------------------\n");
  VYR_GROUPING_PRINT("Mesh Size                              : %f mm\n", _MeshSize);
  VYR_GROUPING_PRINT("Number of initially locked domains     : %d/%d\n", lockedDomains, activeDomains);
  VYR_GROUPING_PRINT("Number of initially locked edges       : %d/%d\n", lockedEdges, activeEdges);
  VYR_GROUPING_PRINT("Number of initially locked vertices    : %d/%d\n", lockedVertices, activeVertices);
  VYR_GROUPING_PRINT("Number of active domains for treatment : %d/%d\n", _DomainsToTreat.Size(),
                     activeDomains);
  for (const OptionName& entry : kInitOptions)
    VYR_GROUPING_PRINT(entry.format, VyrQelTopGroupingTrace::YesNo(HasCStatus(entry.option)));
  VYR_GROUPING_PRINT("Angle between faces                    : %f degrees\n", _AngleBetweenFaces);
  VYR_GROUPING_PRINT("Angle between curves                   : %f degrees\n", _AngleBetweenCurves);
  VYR_GROUPING_PRINT("Curvature ratio                        : %f \n", _CurvatureRatio);

  // Two situations leave nothing to optimise: no domain to treat, or every active edge locked. A
  // topology without active edges falls under the second, as 0 equals 0. The call still succeeds,
  // and the status makes Compute return at once.
  const char* nothing = nullptr;
  if (_DomainsToTreat.Size() == 0)
    nothing = "All domains initially locked\n";
  else if (lockedEdges == activeEdges)
    nothing = "All inactivable edges are initially locked\n";
  if (nothing)
  {
    _Status = NothingToOptimise;
    VYR_GROUPING_PRINT("%s", nothing);
    VYR_GROUPING_PRINT("End grouping  CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  }
  else
    _Status = Initialised;
  return S_OK;
}

// --- Preprocess ---------------------------------------------------------------------------------

HRESULT VyrQelTopGrouping::Preprocess()
{
  int vertexPasses = 0;
  // Native vertices are inactivated even when no domain can be optimised, since that step does not
  // depend on the domains to treat.
  if (_Status == NothingToOptimise)
  {
    if (HasCStatus(VyrQelTopGroupingOption::InactivateNativeVertices))
      InactivateNativeVertices(kNativeVertexPasses, vertexPasses);
    return S_OK;
  }
  // The comparison relies on the order of the status values: anything below Initialised means that
  // Initialize has not completed.
  if (!_TopManager || !_Algorithms || _Status < Initialised)
    return VYR_FAIL("the grouping lacks its topology manager or algorithms, or is not initialised");

  VYR_GROUPING_PRINT("\nPreprocess of grouping treatment:\n");
  VYR_GROUPING_PRINT("---------------------------------\n\n");
  const double start = VyrQelTimer(0);
  _EdgesToBrowse.RemoveAll();

  int nbVertices = 0;
  if (HasCStatus(VyrQelTopGroupingOption::InactivateNativeVertices))
    nbVertices = InactivateNativeVertices(kNativeVertexPasses, vertexPasses);

  int contourPasses = 0;
  int nbContours = 0;
  int nbContourEdges = 0;
  // Passes repeat while they still remove edges. The first pass that removes none ends the loop
  // and is included in contourPasses.
  if (HasCStatus(VyrQelTopGroupingOption::InactivateInternalContours))
    for (int pass = 1; pass < kInternalContourPasses; ++pass)
    {
      int edges = 0;
      nbContours += InactivateInternalContours(edges, 0);
      nbContourEdges += edges;
      contourPasses = pass;
      if (_Verbose > 1)
        VYR_GROUPING_PRINT(">>>>>>>>>>> Internal Contours inactivation iter=%d, nbInactivatedEdges=%d\n",
                           pass, edges);
      if (edges <= 0)
        break;
    }

  // The inactivations above may have changed which domains are active, so the list is built
  // afresh. Locked domains are still in it; UpgradeOptimizableDomains filters them out when
  // ExecuteBest starts an iteration.
  _DomainsToTreat.RemoveAll();
  ForEach(_TopManager->GetFirstDomain(), [this](VyrQelTopDomain* domain) {
    if (domain->IsActive())
      _DomainsToTreat.Append(domain);
  });
  _NewDomains.RemoveAll();

  int activeEdges = 0;
  int topologicallyLocked = 0;
  int geometricallyLocked = 0;
  // Each active edge is sorted into free, topologically locked or geometrically locked. An edge
  // that is already locked counts as topological without a further test.
  ForEach(_TopManager->GetFirstEdge(), [&](VyrQelTopEdge* edge) {
    if (!edge->HasStatus(kActiveExternal))
      return;
    ++activeEdges;
    if (IsLocked(edge))
    {
      ++topologicallyLocked;
      return;
    }
    int reason = 0;
    // The call is made for its side effect: it can lock the edge, which is why the lock is read
    // again afterwards. The reason then chooses the counter.
    IsValidEdgeForInactivation(edge, reason);
    if (IsLocked(edge))
      ++(reason == VyrQelLockStructural ? topologicallyLocked : geometricallyLocked);
  });

  if (HasCStatus(VyrQelTopGroupingOption::LockFilletSides))
  {
    // The switch is static, so it is constructed once, on the first pass through here, and shared
    // by later groupings.
    static const VyrSwitch noPropagation("VyrQelNoPropagationOnComplexFace");
    LockFilletsSides(1, noPropagation.IsOn() ? 1 : 0);
  }

  const double initialQuality = GetOrComputeGlobalQuality(1);
  const int nbCurved = Identify1DCurveEdges();
  VYR_GROUPING_PRINT("Number of identify 1D curved edges                   : %d\n", nbCurved);

  int nbUnlocked = 0;
  if (HasCStatus(VyrQelTopGroupingOption::UseSmoothCurvatureDiscontinuity))
    nbUnlocked = UnlockCurvatureRatioForSmallEdges(_MeshSize);
  // Active edges less both kinds of locked ones, plus those just unlocked. With 100 active, 30 and
  // 20 locked and 5 unlocked, 55 remain. Fillet sides locked above are not part of these counters.
  const int inactivable = nbUnlocked - geometricallyLocked - topologicallyLocked + activeEdges;

  int nbFlat = 0;
  if (HasCStatus(VyrQelTopGroupingOption::InactivateFlatEdges))
  {
    nbFlat = InactivateFlatEdges();
    VYR_GROUPING_PRINT("Number of inactivated flat edges                   : %d\n", nbFlat);
  }

  if (HasVisuFlag(0x1 | 0x2 | 0x4))
    VisualizeLockEdges();

  const int lockedDomains = ExcludeDomains();
  const int activeDomains = CountActive(_TopManager, VyrQelTopologicalDimension::Domain);
  VYR_GROUPING_PRINT("\nBegin grouping preprocess:\n");
  VYR_GROUPING_PRINT("Number of iterations to inactivate vertices          : %d/%d\n", vertexPasses,
                     kNativeVertexPasses);
  VYR_GROUPING_PRINT("Number of inactivated vertices                       : %d\n", nbVertices);
  VYR_GROUPING_PRINT("Number of unlocked small edges by curvature          : %d\n", nbUnlocked);
  VYR_GROUPING_PRINT("Number of inactivated edges on flat supports         : %d\n", nbFlat);
  VYR_GROUPING_PRINT("Number of active edges topologically locked          : %d/%d\n", topologicallyLocked,
                     activeEdges);
  VYR_GROUPING_PRINT("Number of active edges geometrically locked          : %d/%d\n", geometricallyLocked,
                     activeEdges);
  VYR_GROUPING_PRINT("Number of active edges inactivables                  : %d/%d\n", inactivable,
                     activeEdges);
  if (HasCStatus(VyrQelTopGroupingOption::InactivateInternalContours))
  {
    VYR_GROUPING_PRINT("Number of iterations to inactivate internal contours : %d/%d\n", contourPasses,
                       kInternalContourPasses);
    VYR_GROUPING_PRINT("Number of internal contours inactivated              : %d\n", nbContours);
    VYR_GROUPING_PRINT("Number of inactivated edges by internal contours     : %d\n", nbContourEdges);
  }
  VYR_GROUPING_PRINT("Number of locked domains                             : %d\n", lockedDomains);
  VYR_GROUPING_PRINT("Number of optimizable domains                        : %d/%d\n",
                     activeDomains - lockedDomains, activeDomains);

  // This comes before the quality test, so a topology without inactivable edges ends successfully
  // even if its quality could not be computed.
  if (inactivable <= 0)
  {
    VYR_GROUPING_PRINT("\nNone optimizable domain\n");
    VYR_GROUPING_PRINT("End grouping  CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
    _Status = NothingToOptimise;
    return S_OK;
  }
  VYR_GROUPING_PRINT("Initial global quality on Topology                   : %f\n", initialQuality);
  VYR_GROUPING_PRINT("End grouping preprocess  CPU                         : %-8.3f (ms)\n\n",
                     VyrQelTimer(0) - start);
  // A negative global quality is the sign of a failed computation; the status then stays short of
  // Preprocessed and Compute refuses to run.
  if (initialQuality < 0.0)
    return VYR_FAIL("the initial global quality could not be computed");
  _Status = Preprocessed;
  return S_OK;
}

// --- Compute ------------------------------------------------------------------------------------

HRESULT VyrQelTopGrouping::Compute(int mode)
{
  if (_Status == NothingToOptimise)
    return S_OK;
  if (!_TopManager || _Status < Preprocessed)
    return VYR_FAIL("the grouping has no topology manager or is not preprocessed");
  _Mode = mode;
  // Zero is no mode. Other unknown values pass here and fail in the first iteration.
  if (mode == 0)
    return VYR_FAIL("the mode is zero");
  VYR_GROUPING_PRINT("\nBegin grouping optimization:\n");
  const double start = VyrQelTimer(0);
  // The sample cache is on just while the iterations run. The result is stored instead of returned
  // directly, so that the cache is switched off and the faces are activated again after a failure
  // too.
  _SampleCache.Enable(true);
  const HRESULT result = IterateOnQuality();
  _SampleCache.Enable(false);
  VYR_GROUPING_PRINT("End grouping optimization CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - start);
  _TopManager->ActivateAllTessFace(0, nullptr);
  return result;
}

HRESULT VyrQelTopGrouping::IterateOnQuality()
{
  if (!_TopManager)
    return VYR_FAIL("the grouping has no topology manager");
  const double initialQuality = GetOrComputeGlobalQuality(1);
  VYR_GROUPING_PRINT("Initial global quality on Topology      : %f\n", initialQuality);
  if (initialQuality < 0.0)
    return VYR_FAIL("the initial global quality could not be computed");

  // A batch run goes on edge by edge once a batch finds nothing more.
  bool secondStage = _Mode == OneEdgeAtATime;
  int completed = 0;
  int total = 0;
  int last = 0;
  for (int iteration = 1; iteration <= kMaxIterations; ++iteration)
  {
    const int mode = secondStage ? static_cast<int>(OneEdgeAtATime) : _Mode;
    int count = 0;
    // The failure value stands until one of the two branches replaces it, so a mode that matches
    // neither stops the run with an error.
    HRESULT result = E_FAIL;
    if (mode == OneEdgeAtATime)
      result = ExecuteBest(iteration, count);
    else if (mode == BatchBySimulation)
      result = ExecuteBestSimulation(iteration, secondStage ? 1 : 0, count);
    if (FAILED(result))
    {
      VYR_GROUPING_PRINT("Failed to execute grouping iteration:%d\n", iteration);
      return Log("Failed to execute grouping", E_FAIL);
    }
    total += count;
    last = count;
    // The first empty iteration of a batch run just switches the stage; an empty one in the second
    // stage ends the loop. Batch counts of 12, 3 and 0 followed by 2 and 0 give five iterations
    // and a total of 17 edges.
    if (count == 0)
    {
      if (secondStage)
        break;
      secondStage = true;
    }
    ++completed;
  }
  if (completed == kMaxIterations && last > 0)
    VYR_GROUPING_PRINT("Grouping failed to converge after %d iterations", kMaxIterations);

  const double finalQuality = GetOrComputeGlobalQuality(0);
  VYR_GROUPING_PRINT("Grouping final statistics\n");
  VYR_GROUPING_PRINT("-------------------------\n\n");
  VYR_GROUPING_PRINT("Grouping convergence reached after %d iteration(s)\n", completed + 1);
  VYR_GROUPING_PRINT("Global initial topology quality  : %f\n", initialQuality);
  VYR_GROUPING_PRINT("Global final   topology quality  : %f\n", finalQuality);
  VYR_GROUPING_PRINT("Total number of inactivated edges: %d\n", total);
  VYR_GROUPING_PRINT("Total number of active domains   : %d\n\n",
                     CountActive(_TopManager, VyrQelTopologicalDimension::Domain));
  // The inactivations are not undone when the final quality is invalid; just the return value
  // tells the caller.
  return finalQuality < 0.0 ? E_FAIL : S_OK;
}

namespace
{
void TraceIteration(int iteration, double before, double after, int count, double start)
{
  VYR_GROUPING_PRINT("Grouping statistics iteration number: %d\n", iteration);
  VYR_GROUPING_PRINT("------------------------------------\n\n");
  VYR_GROUPING_PRINT("Initial topology quality                : %f\n", before);
  VYR_GROUPING_PRINT("Final   topology quality                : %f\n", after);
  VYR_GROUPING_PRINT("Number of inactivated edges             : %d\n", count);
  VYR_GROUPING_PRINT("End of grouping iteration number     : %d, CPU : %8.3f (ms)\n\n", iteration,
                     VyrQelTimer(0) - start);
}
}  // namespace

HRESULT VyrQelTopGrouping::ExecuteBest(int iteration, int& nbInactivated)
{
  nbInactivated = 0;
  if (!_TopManager)
    return E_FAIL;
  const double start = VyrQelTimer(0);
  VYR_GROUPING_PRINT("Grouping iteration number               : %d\n", iteration);
  // The exclusions are reset before UpgradeOptimizableDomains, which leaves out the domains marked
  // for exclusion. In the opposite order a domain set aside in the last iteration would miss its
  // new chance.
  ResetExludedDomains();
  const double before = GetOrComputeGlobalQuality(0);
  UpgradeOptimizableDomains();

  // The worst domain is searched anew after each treatment, because an inactivation can replace
  // domains and change their qualities. The loop ends when no listed domain is below the treatable
  // quality.
  while (VyrQelTopDomain* domain = GetWorstDomain(0))
  {
    if (_Verbose == 1)
      VYR_GROUPING_PRINT(
          "\n>>>>>>>>>>>>>>>>>>>>>>>>>>> Treatment of domain %u quality= %f >>>>>>>>>>>>>>>>>>>>>>>>>>>\n",
          domain->GetTag(), domain->GetDbleQuality());
    VyrQelListOfTopologicalObject candidates;
    SearchAllInactivableEdgesOfDomain(domain, candidates);
    int count = 0;
    VYR_TRY(SimulateQualityAndInactivateEdges(candidates, count, domain));
    nbInactivated += count;
    // A domain that was neither merged nor set aside would be treated for ever.
    if (count == 0 && _DomainsToTreat.Contains(domain))
      _DomainsToTreat.RemoveValue(domain);
  }

  const double after = GetOrComputeGlobalQuality(0);
  TraceIteration(iteration, before, after, nbInactivated, start);
  if (after < 0.0)
    return Log("invalid global quality for iteration", E_FAIL);
  return S_OK;
}

// This is the batch variant: the best removal of each queued domain is simulated and collected,
// and the topology is changed once, after the queue is used up. The gains are thus measured
// without the other removals of the same batch.
HRESULT VyrQelTopGrouping::ExecuteBestSimulation(int iteration, unsigned char resetMarks, int& nbInactivated)
{
  nbInactivated = 0;
  if (!_TopManager)
    return VYR_FAIL("the grouping has no topology manager");
  const double start = VyrQelTimer(0);
  VYR_GROUPING_PRINT("Grouping iteration number               : %d\n", iteration);
  const double before = GetOrComputeGlobalQuality(0);
  // The queue has to be rebuilt first, since SuppressIsolated and GetWorstDomain both work on it.
  VYR_TRY(SortDomains());
  if (resetMarks)
    ResetExludedDomains();
  else
    SuppressIsolated();

  VyrQelListOfTopologicalObject batch(1);
  while (VyrQelTopDomain* domain = GetWorstDomain(1))
  {
    VyrQelListOfTopologicalObject candidates;
    SearchAllInactivableEdgesOfDomain(domain, candidates);
    // Starting at zero with a strict comparison demands a real gain. Gains of 0.2, 0.5 and 0.5
    // keep the second edge; a gain of 0 keeps none.
    double bestGain = 0.0;
    VyrQelListOfTopologicalObject bestEdges;
    VyrQelListOfTopologicalObject bestContours;
    bool found = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidates))
    {
      VyrQelListOfTopologicalObject edges;
      VyrQelListOfTopologicalObject sharing;
      VyrQelListOfTopologicalObject impacted;
      VyrQelListOfTopologicalObject contours;
      double gain = 0.0;
      unsigned char better = 0;
      // A failed simulation normally costs just this candidate. With the check flag above 1 it
      // stops the whole iteration, before any edge of the batch is inactivated.
      if (FAILED(SimulateEdgeInactivation(edge, edges, 0, sharing, impacted, contours, gain, better)))
      {
        if (_CheckFlag > 1)
          return Log("SimulateEdgeInactivation failed", E_FAIL);
        VYR_GROUPING_PRINT("SimulateEdgeInactivation return E_FAIL for edge %u\n",
                           edge ? edge->GetTag() : 0u);
        continue;
      }
      if (better && gain > bestGain)
      {
        bestGain = gain;
        found = true;
        // The lists are refilled from the better simulation, because removing one edge may take
        // others with it and the batch needs the complete set.
        bestEdges.RemoveAll();
        bestContours.RemoveAll();
        for (VyrQelTopologicalObject* removed : edges)
          bestEdges.Append(removed);
        for (VyrQelTopologicalObject* contour : contours)
          bestContours.Append(contour);
      }
    }
    // A domain with a gain adds its edges to the batch. One without any is marked for exclusion,
    // and SortDomains leaves it out of later queues for as long as the mark stands.
    if (found)
    {
      ResetImpactedContourQuality(bestContours);
      for (VyrQelTopologicalObject* edge : bestEdges)
        batch.Append(edge);
    }
    else
      domain->SetToExclude(1);
  }

  // All collected edges go together, and nbInactivated receives the number that IterateOnQuality
  // uses to decide whether to go on.
  VYR_TRY(InactivateFullEdges(batch, nbInactivated));
  const double after = GetOrComputeGlobalQuality(1);
  TraceIteration(iteration, before, after, nbInactivated, start);
  if (after < 0.0)
    return Log("invalid global quality for iteration", E_FAIL);
  return S_OK;
}

// --- The domains to treat -------------------------------------------------------------------------

HRESULT VyrQelTopGrouping::SortDomains()
{
  if (!_TopManager || _TopManager->GetNumberOfDomain() <= 0)
    return E_FAIL;
  const int count = _TopManager->GetNumberOfDomain();
  // The arrays belong to this object and are allocated again on each call, as the number of
  // domains changes between iterations.
  delete[] _Queue;
  delete[] _QueueDomains;
  _Queue = new QueueEntry[static_cast<std::size_t>(count)];
  _QueueDomains = new VyrQelTopDomain*[static_cast<std::size_t>(count)];
  // The length stays zero until the sort has succeeded, so a failure leaves an empty queue and no
  // unsorted entries.
  _QueueLength = 0;
  _QueueCursor = 0;

  // Quality and chain position are stored side by side as doubles, because the sort moves rows of
  // one type. A domain number is small enough to be held exactly in a double.
  std::vector<double> pairs;
  pairs.reserve(2 * static_cast<std::size_t>(count));
  int index = 0;
  // The index grows for skipped domains too, so it stays the position in _QueueDomains. With
  // qualities 4, 1 and 2 and the second domain locked, the pairs are (4, 0) and (2, 2). The bound
  // protects the arrays if the chain is longer than the announced count.
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain && index < count;
       domain = domain->GetNext(), ++index)
  {
    _QueueDomains[index] = domain;
    if (domain->IsActive() && !IsLocked(domain) && !domain->IsToExclude())
    {
      pairs.push_back(domain->GetDbleQuality());
      pairs.push_back(static_cast<double>(index));
    }
  }
  const int entries = static_cast<int>(pairs.size() / 2);
  // GetWorstDomain reads from the front and SuppressIsolated compares neighbours, so both need the
  // entries ordered by quality, the lowest first.
  VYR_TRY(VyrMathSortedArray::VyrMathDoubleSort(pairs.data(), entries, 2, 1, 0));
  for (int i = 0; i < entries; ++i)
    _Queue[i] = {pairs[2 * static_cast<std::size_t>(i)],
                 static_cast<std::int32_t>(pairs[2 * static_cast<std::size_t>(i) + 1])};
  _QueueLength = entries;
  return S_OK;
}

// Only groups of at least two domains of practically equal quality stay in the queue. Qualities
// 1.0, 1.0, 2.0, 3.0 and 3.000001 leave the first two and the last two; 2.0 is dropped.
HRESULT VyrQelTopGrouping::SuppressIsolated()
{
  if (!_Queue)
    return S_OK;
  int kept = 0;
  for (int first = _QueueCursor; first < _QueueLength;)
  {
    int end = first + 1;
    // Each entry is compared with the first of its group, not with its neighbour, so small steps
    // cannot add up. Of 1.0, 1.000008 and 1.000016, the first two form a group and the third
    // starts a new one.
    while (end < _QueueLength && _Queue[end].Quality - _Queue[first].Quality < kSameQuality &&
           _Queue[first].Quality - _Queue[end].Quality < kSameQuality)
      ++end;
    // The entries are moved forward in place. kept cannot overtake i, so no entry is overwritten
    // before it has been read.
    if (end - first > 1)
      for (int i = first; i < end; ++i)
        _Queue[kept++] = _Queue[i];
    first = end;
  }
  _QueueLength = kept;
  _QueueCursor = 0;
  return S_OK;
}

VyrQelTopDomain* VyrQelTopGrouping::GetWorstDomain(unsigned char fromQueue)
{
  if (fromQueue)
  {
    // Domains may have left the manager since the queue was built. The set holds those still in
    // the chain, and it is built just when entries remain.
    std::unordered_set<const VyrQelTopDomain*> chain;
    if (_QueueCursor < _QueueLength)
      ForEach(_TopManager->GetFirstDomain(),
              [&chain](const VyrQelTopDomain* domain) { chain.insert(domain); });
    while (_QueueCursor < _QueueLength)
    {
      // The cursor moves on before the tests, so each entry is handed out at most once, and
      // skipped entries are not looked at again.
      VyrQelTopDomain* domain = _QueueDomains[_Queue[_QueueCursor++].Index];
      // Membership is tested first: a queued pointer that is no longer in the chain must not be
      // dereferenced.
      if (!chain.contains(domain) || !domain->IsActive())
        continue;
      if (!IsLocked(domain) && !domain->IsToExclude())
        return domain;
    }
    return nullptr;
  }

  VyrQelTopDomain* worst = nullptr;
  // Starting at the limit makes it part of the search. Of 12, 7 and 3.5 the domain with 3.5 is
  // returned; with 12 alone the result is null although the list is not empty.
  double smallest = kTreatableQuality;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(_DomainsToTreat))
  {
    if (!domain || !domain->IsActive())
      continue;
    const double quality = domain->GetDbleQuality();
    // A negative quality is invalid. The null returned here ends the caller's loop just as an
    // empty list would, so the log entry is what tells the two apart.
    if (quality < 0.0)
    {
      domain->Dump();
      Log("Invalid domain quality1", E_FAIL);
      return nullptr;
    }
    if (quality < smallest)
    {
      smallest = quality;
      worst = domain;
    }
  }
  return worst;
}

HRESULT VyrQelTopGrouping::UpgradeOptimizableDomains()
{
  _DomainsToTreat.RemoveAll();
  if (!_TopManager)
    return E_FAIL;
  ForEach(_TopManager->GetFirstDomain(), [this](VyrQelTopDomain* domain) {
    // Locked and excluded domains stay out, so ExecuteBest does not spend simulations on them.
    if (domain->IsActive() && !IsLocked(domain) && !domain->IsToExclude())
      _DomainsToTreat.Append(domain);
  });
  return S_OK;
}

// --- Post-process and checks -----------------------------------------------------------------------

HRESULT VyrQelTopGrouping::PostProcess()
{
  VYR_GROUPING_PRINT("\nPostprocess of grouping treatment:\n");
  VYR_GROUPING_PRINT("---------------------------------\n\n");
  const double start = VyrQelTimer(0);
  // Both criteria are off while the slanted edges are treated. The vertices criterion comes back
  // afterwards for the remaining steps; the quality criterion stays off when this returns.
  RemoveCStatus(Bit(VyrQelTopGroupingOption::UseQualityCriterion) |
                Bit(VyrQelTopGroupingOption::UseVerticesCriterion));
  GlobalSlantedEdges();
  AddCStatus(Bit(VyrQelTopGroupingOption::UseVerticesCriterion));
  const int activated = Activate1DCurveEdges();
  InactivateEdgesNearWashers();  // a washer left as it is does not stop the grouping
  VYR_GROUPING_PRINT("Number of 1D Curved edges activated           : %d\n", activated);
  VYR_GROUPING_PRINT("End grouping postprocess  CPU                         : %-8.3f (ms)\n\n",
                     VyrQelTimer(0) - start);
  return S_OK;
}

// The result is 1 when some unlocked edge could still be inactivated with a better quality, 0 when
// none could, and -1 without a manager. The search stops at the first such edge.
int VyrQelTopGrouping::FinalCheck()
{
  if (!_TopManager)
    return -1;
  // Verbose traces stay off after the check, as the former level is not restored.
  _Verbose = 0;
  for (VyrQelTopEdge* edge = _TopManager->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (IsLocked(edge))
      continue;
    int reason = 0;
    // As in Preprocess, this test may lock the edge it examines, so the check can leave more locks
    // than it found.
    if (!IsValidEdgeForInactivation(edge, reason))
      continue;
    VyrQelListOfTopologicalObject edges;
    VyrQelListOfTopologicalObject sharing;
    VyrQelListOfTopologicalObject impacted;
    VyrQelListOfTopologicalObject contours;
    double gain = 0.0;
    unsigned char better = 0;
    // A simulation that fails counts as no improvement, and the search goes on with the next edge.
    if (SUCCEEDED(SimulateEdgeInactivation(edge, edges, 0, sharing, impacted, contours, gain, better)) &&
        better)
      return 1;
  }
  return 0;
}

void VyrQelTopGrouping::GetInitiallyActiveEntities(int& nbDomains, int& nbEdges, int& nbVertices)
{
  // The outputs are zeroed first, so they are defined without a manager too. The counts reflect
  // the moment of the call, and are the initial ones just as long as nothing has been inactivated.
  nbDomains = nbEdges = nbVertices = 0;
  if (!_TopManager)
    return;
  nbDomains = CountActive(_TopManager, VyrQelTopologicalDimension::Domain);
  nbEdges = CountActive(_TopManager, VyrQelTopologicalDimension::Edge);
  nbVertices = CountActive(_TopManager, VyrQelTopologicalDimension::Vertex);
}

HRESULT VyrQelTopGrouping::ActivateTessFaces(VyrQelListOfTopologicalObject* domains)
{
  if (!_TopManager)
    return E_FAIL;
  // A null list means all faces. It differs from an empty list, which leaves the current
  // activation as it is.
  if (!domains)
  {
    _TopManager->ActivateAllTessFace(0, nullptr);
    return S_OK;
  }
  std::vector<VyrQelTessFace*> faces;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*domains))
  {
    if (!domain || !domain->IsActive())
      continue;
    VyrQelArrayOfPtr tessFaces;
    domain->GetTessFaces(tessFaces);
    // This array counts from 1 to Size inclusive, unlike the vector it is copied into.
    for (int i = 1; i <= tessFaces.Size(); ++i)
      faces.push_back(static_cast<VyrQelTessFace*>(tessFaces[i]));
  }
  // Without this test an empty selection would pass a count of 0, the value used elsewhere to
  // activate every face.
  if (!faces.empty())
    _TopManager->ActivateAllTessFace(static_cast<int>(faces.size()), faces.data());
  return S_OK;
}
