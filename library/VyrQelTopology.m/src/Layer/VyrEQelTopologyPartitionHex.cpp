// The topology of the partition hex mesher. The build makes one domain per face and one region per
// volume; with the meshability-based build, the analysis of the volumes then marks, constrains and
// inactivates what its techniques need, and is bound again to the rebuilt topology. The
// simplification runs over the hex-meshable volumes first, then over the others with a fifth of the
// simplification size, and always keeps away from the domains the analysis sets aside.
#include "VyrEQelTopologyPartitionHex.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrQelEventsServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFacesClustering.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopMeshability.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopSortList.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTieForwardVyrIQelTopologyEdit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdint>
#include <numbers>

// Registered once the build and the simplification are in place: the memory topology of the
// meshability analysis asks the late type "VyrQelPartitionHexTopologyObj" for a topology.
VYR_DEFINE_EXTENSION(VyrEQelTopologyPartitionHex, VyrEQelTopology, "VyrQelPartitionHexTopology",
                     "VyrQelPartitionHexTopologyObj");
VYR_REGISTER_BOA(VyrIQelTopology, VyrEQelTopologyPartitionHex);
VYR_REGISTER_TIE(VyrIQelTopologyEdit, VyrEQelTopologyPartitionHex);

namespace
{
constexpr const char* kClassName = "VyrEQelTopologyPartitionHex";

// Status bits the meshability-based build sets on the objects it controls.
constexpr int kModifiedBit = 0x4;
constexpr int kConstraintBit = 0x10;
constexpr int kUnconstraintBit = 0x20;
constexpr int kConcatenationMark = 0x80;
constexpr int kControlledBit = 0x2000;
// The three bits add up to 0x2090. A controlled object is thus constrained as well, and carries
// the mark that the concatenation uses as a lock.
constexpr int kControlledMarks = kControlledBit | kConcatenationMark | kConstraintBit;

// The feature kinds of the first query that this topology leaves to later steps; 0x200 (darts) stays.
constexpr std::uint32_t kFirstFeaturesCleared = 0xDE0;
// The fillet ribs of the second query, never processed here.
constexpr std::uint32_t kSecondFeaturesCleared = 0xC00;
// Two bits stand for beads, and either one is enough to start their processing.
constexpr std::uint32_t kBeads = 0x1 | 0x2;
constexpr std::uint32_t k3DHoles = 0x20;
constexpr std::uint32_t kFlangeHoles = 0x100;

constexpr double kConcatenationSizeRatio = 0.005;  // of the topology size
constexpr double kAcuteAngle = 30.0;               // degrees
constexpr double kSecondPassSizeRatio = 0.2;       // of the simplification size
constexpr double kMergeLengthRatio = 0.5;          // of the mesh size
constexpr int kWireCapacity = 5;

bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

void Print(const char* text)
{
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint(text);
}

HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

void SetFlagOnAll(const VyrQelListOfTopologicalObject& objects, int bits)
{
  for (VyrQelTopologicalObject* object : VyrTyped<VyrQelTopologicalObject>(objects))
    if (object)
      object->SetFlag(bits);
}

bool IsEdge(const VyrQelTopologicalObject* object)
{
  // Callers cast to an edge right after this test, so it has to reject null and every other
  // dimension.
  return object && object->GetDimension() == VyrQelTopologicalDimension::Edge;
}

// Inactivates the active edges of the list that the inactivation operator accepts; with strict,
// its quick status test must accept them too. The inactivations are attempts: a refusal is no failure.
void InactivateEdges(VyrQelTopModifier* modifier, const VyrQelListOfTopologicalObject& objects, bool strict)
{
  for (VyrQelTopologicalObject* object : VyrTyped<VyrQelTopologicalObject>(objects))
  {
    if (!IsEdge(object) || !object->IsActive())
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    // The topological test comes first for both kinds of call. The unconstrained edges need only
    // this one, while the clustering edges must pass the strict test as well.
    if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
      continue;
    if (strict && !VyrQelTopOperInactivateEdge::IsInactivable(edge))
      continue;
    VyrQelTopDomain* domain = nullptr;
    // Neither the result nor the resulting domain is looked at, in keeping with the rule that
    // these are attempts.
    modifier->InactivateEdge(edge, domain, 0, true, nullptr);
  }
}

// The step of the manager, held for the length of a block and put back after it.
class StepHold
{
public:
  // The current step is saved in the initialiser list, before the body overwrites it.
  StepHold(VyrQelTopManager* manager, int step) : _manager(manager), _previous(manager->GetStep())
  {
    _manager->SetStep(static_cast<VyrQelSurfaceMeshStep>(step));
  }
  // Restoring in the destructor also covers early returns and keeps the hold of one block from
  // leaking into the following simplification steps.
  ~StepHold() { _manager->SetStep(_previous); }
  // A copy would put the step back a second time, possibly after someone else had moved it on.
  StepHold(const StepHold&) = delete;
  StepHold& operator=(const StepHold&) = delete;

private:
  VyrQelTopManager* _manager;
  VyrQelSurfaceMeshStep _previous;
};

// The chain of short mergeable edges grown from one edge: at each end vertex, the edge that
// continues the chain when the vertex has exactly two active external edges.
class ShortEdgeChain
{
public:
  // The seed edge is already in the wire and its length is already counted. A seed as long as the
  // target therefore never grows and contributes no vertex. The table belongs to MergeShortEdges
  // and is changed through this reference.
  ShortEdgeChain(VyrQelTopEdge* edge, VyrQelHashPTab& table)
      : _table(table),
        _wire(edge, kWireCapacity, 1),
        _length(edge->GetLength(0))
  {}

  // Grows the chain until it reaches `half`, then appends its inner vertices to `merge`.
  void Grow(double half, VyrQelListOfTopologicalObject& merge)
  {
    // The length is tested before each addition, so the chain may overshoot. With a target of 1.0,
    // a seed of 0.3 followed by edges of 0.4 and 0.5 stops at 1.2.
    while (_length < half)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      _wire.GetCurrentVertices(start, end);
      // A chain that has come round to its start has nothing left to take: both edges at its one
      // end vertex are its own, and the closed wire takes no further edge, so its length would only
      // grow by counting the same edge again (never, for an edge of no length).
      if (!start || !end || start == end)
        break;
      VyrQelTopEdge* atStart = Candidate(start);
      VyrQelTopEdge* atEnd = Candidate(end);
      // The shorter neighbour is taken, the one at the start on equal lengths, and whichever
      // exists when there is only one. If neither end can be continued, the chain is finished.
      VyrQelTopEdge* chosen =
          atEnd && (!atStart || atEnd->GetLength(0) < atStart->GetLength(0)) ? atEnd : atStart;
      if (!chosen)
        break;
      _length += chosen->GetLength(0);
      const int added = _wire.AddEdge(chosen, 0);
      // An edge chosen here must not start a chain of its own later. MergeShortEdges checks the
      // table before it uses an edge as a seed.
      _table.Remove(chosen);
      // A wire grows only at its end, so an edge at its start is refused once it holds two edges.
      // The refusal leaves the wire as it was: every further round would choose the same edge and
      // only count its length again, without end for an edge of no length.
      if (added != VyrQelTopWire::Added)
        break;
    }
    // The ends are read again because the wire has moved on since the last round.
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    _wire.GetCurrentVertices(start, end);
    if (!start || !end)
      return;
    VyrQelListOfTopologicalObject vertices;
    _wire.GetAllVertices(vertices, 0);
    // Only inner vertices can disappear without moving the ends of the chain. Edges running
    // through v0, v1, v2 and v3 add v1 and v2, and a chain still made of one edge adds nothing.
    for (VyrQelTopologicalObject* vertex : VyrTyped<VyrQelTopologicalObject>(vertices))
      if (vertex && vertex != start && vertex != end)
        merge.Append(vertex);
  }

private:
  VyrQelTopEdge* Candidate(VyrQelTopVertex* vertex) const
  {
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    // Exactly two distinct active edges are required. At a junction of three, or where the chain
    // stops, there is no unique way on, and an edge met twice is closed on this vertex.
    if (VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, first, second) != 2 || !first || !second ||
        first == second)
      return nullptr;
    // One of the two edges belongs to the chain, so the other is its continuation. This holds only
    // for an open chain, which is why Grow stops on a closed one before asking.
    return _wire.IsIn(first) >= 0 ? second : first;
  }

  VyrQelHashPTab& _table;
  VyrQelTopWire _wire;
  double _length;
};
}  // namespace

VyrEQelTopologyPartitionHex::VyrEQelTopologyPartitionHex()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopologyPartitionHex::~VyrEQelTopologyPartitionHex()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// --- Loading ----------------------------------------------------------------------------------

HRESULT VyrEQelTopologyPartitionHex::Load()
{
  // The event goes out only after a successful load, so listeners are not told about a topology
  // that failed to load.
  VYR_TRY(VyrQelExtITopology::Load());
  VyrQelEventsServices::DispatchModifyEvent(this, 1, nullptr, 0);
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionHex::LoadInitTopology()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  // The dimension is set before loading because the build below works on volumes as well as faces.
  manager->SetTopologyDimension(3);
  VYR_TRY(VyrQelExtITopology::Load());
  return BuildTopology();
}

// --- Build ------------------------------------------------------------------------------------

HRESULT VyrEQelTopologyPartitionHex::BuildTopology()
{
  // The modifier and the mesh specifications are checked up front, so nothing has been created yet
  // when one of them is missing.
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier || !manager->GetMeshSpecs())
    return E_UNEXPECTED;

  // Domains and regions are made whether or not the meshability is used. A failure in either one
  // ends the build before the step is streamed.
  const HRESULT domains = modifier->CreateDomainsFromFaces();
  if (FAILED(domains))
    return Log("\"Failed to create domains and contours\"", domains);
  HRESULT result = modifier->CreateRegionsFromVolumes();
  if (FAILED(result))
    return Log("\"Failed to create regions\"", result);

  const bool fromMeshability = BuildMeshabilityBasedTop();
  if (fromMeshability)
    result = BuildTopologyFromMeshability();
  // The step is streamed even when the shaping by the meshability failed. The failure is kept in
  // result and returned just after.
  if (FAILED(modifier->StreamStep(VyrQelStepClusteringDone)))
  {
    Print("VyrQelExtITopology::BuildTopology StreamStep ( VyrQelStepClusteringDone) KO\n");
    return VYR_FAIL("the clustering's done step could not be streamed");
  }
  if (FAILED(result) || !fromMeshability)
    return result;
  // The shaping has inactivated and concatenated objects that the analysis refers to, so the
  // analysis is bound again as the last act of the build.
  return VyrEQelTopologyPartitionHex::ResetMeshabilityFromVyrEntities();
}

// The order matters. The analysis supplies the lists, the marks are set before anything is
// inactivated, the faces are clustered while their edges are still active, and vertices are
// concatenated once the superfluous edges are gone. Features are processed on the shaped topology,
// and edges at acute angles are activated at the end.
HRESULT VyrEQelTopologyPartitionHex::BuildTopologyFromMeshability()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  VyrQelTopMeshability* meshability = manager->GetMeshabilityMgr();
  // S_FALSE is no failure code: without an analysis there is simply nothing to shape.
  if (!meshability)
    return S_FALSE;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return VYR_FAIL("the topology has no modifier to shape by the meshability");

  // The analysis has to run first, because GetTopEntToControl below reads its lists from it.
  VYR_TRY(meshability->ComputeMeshability(0, 0));

  std::uint32_t mask = 0;
  if (manager->GetMeshPart())
  {
    VYR_TRY(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 0, mask));
    // A mask of 0x220 becomes 0x200. The bits 0x20 and 0x100 cleared here are the 3D and flange
    // holes, which are handled after the second query near the end of this method.
    mask &= ~kFirstFeaturesCleared;
    if (mask != 0)
      VYR_TRY(modifier->ComputeFeatures(mask));
  }

  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no global specifications");
  const double topologySize = specifications->GetMaxSize();
  const double groupingSize = specifications->GetGroupingSize();
  const double faceCurvatureAngle = specifications->GetMaxFaceCurvatureAngle();
  const double edgeTangencyAngle = specifications->GetMaxEdgeTangencyAngle();
  const double vertexTangencyAngle = specifications->GetMaxVertexTangencyAngle();

  // Controlled, constrained, unconstrained, and the edges the faces are clustered by.
  VyrQelListOfTopologicalObject controlled;
  VyrQelListOfTopologicalObject constrained;
  VyrQelListOfTopologicalObject unconstrained;
  VyrQelListOfTopologicalObject clusterEdges;
  // Everything that follows up to the feature processing is driven by these four lists, so the
  // analysis is not consulted again in this method.
  meshability->GetTopEntToControl(controlled, constrained, unconstrained, clusterEdges);
  controlled.RemoveDuplicate();
  constrained.RemoveDuplicate();
  unconstrained.RemoveDuplicate();
  // The marks go on before the first inactivation and stay on the objects after this method. Only
  // the temporary marks on the ends of the clustering edges are taken off again below.
  SetFlagOnAll(controlled, kControlledMarks);
  SetFlagOnAll(constrained, kConstraintBit);
  SetFlagOnAll(unconstrained, kUnconstraintBit);
  InactivateEdges(modifier, unconstrained, false);

  VyrQelTopFacesClustering clustering(algorithms);
  // Clustering is optional: if it cannot be initialised, the build goes on with the faces as they
  // are.
  if (SUCCEEDED(clustering.Initialize(&clusterEdges, topologySize, faceCurvatureAngle, edgeTangencyAngle, 0)))
    clustering.Build();
  // The clustering has used these edges as its input, so they may go only now, and only if the
  // strict test accepts them too.
  InactivateEdges(modifier, clusterEdges, true);

  // A topology size of 10 gives a limit of 0.05.
  const double sizeLimit = kConcatenationSizeRatio * topologySize;
  int count = 0;
  // The first concatenation respects the vertex tangency angle of the specifications. The count it
  // fills is not used afterwards.
  modifier->ConcateEdge(vertexTangencyAngle, groupingSize, count, sizeLimit, 0, 0, 1, nullptr);

  // The mark is the temporary lock: the ends of the clustering edges stay, and every other vertex
  // between two edges that is not constrained goes whatever its angle.
  VyrQelListOfTopologicalObject ends;
  for (VyrQelTopologicalObject* object : VyrTyped<VyrQelTopologicalObject>(clusterEdges))
  {
    // The list may hold other objects than edges, and only edges have the two ends collected here.
    if (!IsEdge(object))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    ends.Append(start);
    ends.Append(end);
  }
  ends.RemoveDuplicate();
  SetFlagOnAll(ends, kConcatenationMark);
  // An angle of pi lifts the angular limit, so from here on only the marks and constraints protect
  // a vertex. The ends must therefore be marked before this call.
  modifier->ConcateEdge(std::numbers::pi, groupingSize, count, sizeLimit, 1, 0, 1, nullptr);
  // The lock is taken off again so that the mark does not hold these vertices in later
  // concatenations.
  for (VyrQelTopologicalObject* vertex : VyrTyped<VyrQelTopologicalObject>(ends))
    if (vertex)
      vertex->SetNotFlag(kConcatenationMark);

  if (manager->GetMeshPart())
  {
    // The second query replaces the mask of the first one. Beads, 3D holes and flange holes are
    // then processed in that order, and the first failure ends the build.
    VYR_TRY(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(algorithms, 1, mask));
    mask &= ~kSecondFeaturesCleared;
    if (mask & kBeads)
      VYR_TRY(VyrQelTopFeatureServices::ProcessBeads(algorithms));
    if (mask & k3DHoles)
      VYR_TRY(VyrQelTopFeatureServices::Process3DHoles(algorithms));
    if (mask & kFlangeHoles)
      VYR_TRY(VyrQelTopFeatureServices::ProcessFlangeHoles(algorithms));
  }

  // This comes last so that none of the inactivations and concatenations above can undo the
  // activated edges.
  VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(algorithms, kAcuteAngle);
  return S_OK;
}

// The existing analysis is kept if it can be bound to the mesh part's support again, and is
// replaced otherwise. In the second case the old object is deleted, so a pointer obtained from
// GetMeshabilityMgr() before this call must not be used after it.
HRESULT VyrEQelTopologyPartitionHex::ResetMeshabilityFromVyrEntities()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopMeshability* meshability = manager ? manager->GetMeshabilityMgr() : nullptr;
  if (!meshability)
    return E_UNEXPECTED;
  VyrIQelMeshPart* part = manager->GetMeshPart();
  if (!part)
    return VYR_FAIL("the topology has no mesh part");
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return VYR_FAIL("the mesh part has no support");
  const HRESULT bound = meshability->SetTopEntFromVyrEnt(path);
  // The path is needed only for the binding. Releasing it before the result is tested covers both
  // outcomes.
  path->Release();
  if (SUCCEEDED(bound))
    return S_OK;

  // The analysis no longer fits the topology: a new one, on the techniques that were active.
  const double meshSize = meshability->GetTargetMeshSize();
  VyrQelListOfTopologicalObject sweepRegions;
  VyrQelListOfTopologicalObject otherRegions;
  meshability->GetRegionByActiveTech(sweepRegions, otherRegions);
  VyrQelTopMeshability* fresh = meshability->CreateAnalysis(manager, 0, meshSize);
  delete meshability;
  // The manager receives the new pointer before it is tested. Even when that pointer is null, the
  // manager does not keep the address of the deleted analysis.
  manager->SetMeshabilityMgr(fresh);
  if (!fresh)
    return E_OUTOFMEMORY;
  fresh->SetMeshPart(part);
  // The region lists carry over which techniques were active. The outcome of this computation is
  // not checked, and the method answers S_OK.
  fresh->ComputeMeshability(1, sweepRegions, otherRegions, fresh->MeshabilityTagsUpToDate());
  return S_OK;
}

// --- Rules and simplification -----------------------------------------------------------------

void VyrEQelTopologyPartitionHex::GetKeptAsideDomains(VyrQelListOfTopologicalObject& domains) const
{
  VyrQelTopManager* manager = GetTopologyManager();
  const VyrQelTopMeshability* meshability = manager ? manager->GetMeshabilityMgr() : nullptr;
  // Without an analysis nothing is set aside and the list stays as the caller passed it.
  if (!meshability)
    return;
  // The pass decides the lists. The hex-meshable pass takes only the domains of
  // GetSwpSrcDomainsForMesh2D, the pass over the remaining volumes takes only the non-hex domains,
  // and outside the simplification both are taken. A domain can appear twice in the last case.
  if (_SimplificationPass == OutsideSimplify || _SimplificationPass == HexMeshableVolumes)
    meshability->GetSwpSrcDomainsForMesh2D(domains);
  if (_SimplificationPass != HexMeshableVolumes)
  {
    VyrQelListOfTopologicalObject nonHex;
    meshability->GetNonHexDomains(nonHex);
    domains.Append(nonHex);
  }
}

HRESULT VyrEQelTopologyPartitionHex::ExecuteRules(VyrQelRuleProcessPhase phase)
{
  VyrQelListOfTopologicalObject domains;
  // The list is taken once and used for both calls, so the domains unlocked are exactly those
  // locked, even if the rules change what the analysis would answer.
  GetKeptAsideDomains(domains);
  LockUnlockDomains(domains, true);
  RunRules(phase);
  LockUnlockDomains(domains, false);
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionHex::PreProcessSimplification(VyrQelListOfTopologicalObject& objects)
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  // The list is rebuilt from nothing: it ends up with the active domains that the current pass
  // does not set aside.
  objects.RemoveAll();
  Print("\nSimplification Pre-processing:\n-----------------------------\n");
  manager->ActivateAllTessFace(0, nullptr);
  // The analysis is bound again before its lists are read, because earlier edits may have changed
  // the topology. This can replace the analysis object.
  VYR_TRY(VyrEQelTopologyPartitionHex::ResetMeshabilityFromVyrEntities());

  VyrQelListOfTopologicalObject keptAside;
  GetKeptAsideDomains(keptAside);
  // Marking the domains with a key makes the test in the loop below a simple look at the domain,
  // with no search through the kept-aside list for each one.
  const unsigned key = manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  // A listed domain may have been inactivated or detached from its manager since the analysis, and
  // such domains do not get the key.
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(keptAside))
    if (domain && domain->IsActive() && domain->GetTopManager())
      domain->SetCurrentKey(key);
  // The search with Contains is made only for a list that holds unique entries. In any other list
  // each domain is appended directly, and the walk meets it once.
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && !domain->HasCurrentKey(key) &&
        !(objects.IsUnique() && objects.Contains(domain)))
      objects.Append(domain);
  // The key is reserved from the manager and has to be given back. No return lies between the two
  // calls, and one added there would have to release the key first.
  manager->SetKeyReleased(VyrQelTopologicalDimension::Domain);
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionHex::Simplify()
{
  // Thin domains are removed even if the user asked for no simplification, so this stands before
  // the test.
  RemoveThinDomains();
  if (!IsUserAskSimplification())
    return S_OK;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier)
    return E_UNEXPECTED;
  const int step = static_cast<int>(manager->GetStep());
  // A simplification already done is not repeated, so calling this method again is harmless to the
  // result.
  if (step >= VyrQelStepAutoSimplifDone)
    return S_OK;
  // The simplification works on a clustered topology, so a build is triggered when that step has
  // not been reached.
  if (step < VyrQelStepClusteringDone)
  {
    const HRESULT built = Build();
    if (FAILED(built))
      return Log("\"Failed to load Topology\"", built);
  }
  // The switch object is created on the first call that gets this far and then kept, while its
  // state is asked for on each call.
  static const VyrSwitch noSimplification("VyrQelNoSimplification");
  if (noSimplification.IsOn())
    return S_OK;
  if (PrintOn())
  {
    VyrQelTraceServices::_Print->TraPut(1, "SIMPLIFY TOPOLOGY");
    VyrQelTraceServices::_Print->TraPut(2, "\n");
  }
  if (FAILED(modifier->StreamStep(VyrQelStepAutoSimplifRunning)))
  {
    Print("VyrEQelTopology::Simplify StreamStep ( VyrQelStepAutoSimplifRunning) KO\n");
    return VYR_FAIL("the simplification's running step could not be streamed");
  }

  const double start = VyrQelTimer(0);
  if (!manager->GetMeshabilityMgr())
    return S_FALSE;
  // This flag tells two failures apart. After an abandoned pass the done step is not streamed,
  // while after any other failure it is, and the failing result then goes through
  // EndSimplification.
  bool abandoned = false;
  HRESULT result = SimplifyByMeshability(abandoned);
  if (abandoned)
    return result;
  const double elapsed = VyrQelTimer(0) - start;
  if (FAILED(modifier->StreamStep(VyrQelStepAutoSimplifDone)))
  {
    Print("VyrEQelTopology::Simplify StreamStep ( VyrQelStepAutoSimplifDone) KO\n");
    return VYR_FAIL("the simplification's done step could not be streamed");
  }
  PrintSimplificationMemory(elapsed);
  return EndSimplification(result);
}

HRESULT VyrEQelTopologyPartitionHex::SimplifyByMeshability(bool& abandoned)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopMeshability* meshability = manager->GetMeshabilityMgr();
  // The count is read before the first pass, because PreProcessSimplification may delete this
  // analysis and put another in its place. The pointer is not used after this line.
  const int hexMeshable = meshability->NumActiveHexMeshable();
  _SimplificationPass = HexMeshableVolumes;
  HRESULT result = S_OK;
  if (hexMeshable > 0)
  {
    VyrQelListOfTopologicalObject objects;
    result = PreProcessSimplification(objects);
    // An empty selection is passed on as a null pointer and not as an empty list.
    if (SUCCEEDED(result))
      result = SimplifyTopology(objects.Size() ? &objects : nullptr);
    // Short edges are collapsed and then merged only in the hex-meshable pass, each step depending
    // on the success of the one before.
    if (SUCCEEDED(result))
      result = CollapseShortEdges();
    if (SUCCEEDED(result))
      result = MergeShortEdges();
  }
  // With 3 hex-meshable volumes out of 5 both passes run, with 5 out of 5 only the first, and with
  // 0 out of 5 only this one.
  if (hexMeshable != manager->GetNumberOfVolume())
  {
    // The other volumes, with a finer simplification, whatever the first pass gave.
    _SimplificationPass = RemainingVolumes;
    VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
    if (!specifications)
    {
      // The pass must be reset on this early return too, since GetKeptAsideDomains reads it
      // whenever the rules are run.
      _SimplificationPass = OutsideSimplify;
      abandoned = true;
      return VYR_FAIL("the topology has no global specifications for the second simplification");
    }
    // A simplification size of 10 becomes 2. The area managers hold a minimum size of their own,
    // so both are given the same value when they exist.
    const double reduced = kSecondPassSizeRatio * specifications->GetSimplificationSize();
    specifications->SetSimplificationSize(reduced);
    VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
    if (VyrQelTopAreaManager* areas = algorithms->GetAreaManager())
      areas->SetMinSize(reduced);
    if (VyrQelTopAreaManagerSimplification* areas = algorithms->GetAreaSimplification())
      areas->SetMinSize(reduced);
    VyrQelListOfTopologicalObject objects;
    // The result of the first pass is overwritten here, so the caller sees only what this pass and
    // the post-processing give.
    result = PreProcessSimplification(objects);
    if (SUCCEEDED(result))
      result = SimplifyTopology(objects.Size() ? &objects : nullptr);
  }
  // The pass is closed before the post-processing, so anything it runs sees the setting that keeps
  // both groups of domains aside.
  _SimplificationPass = OutsideSimplify;
  if (SUCCEEDED(result))
    result = PostProcessSimplification();
  return result;
}

void VyrEQelTopologyPartitionHex::PrintSimplificationMemory(double milliseconds) const
{
  VyrQelTopManager* manager = GetTopologyManager();
  // The dump and the size query run even with the trace off. Only the summary line depends on it.
  manager->Dump(0);
  double allocated = 0.0;
  double used = 0.0;
  manager->SizeOf(allocated, used, 0);
  if (!PrintOn())
    return;
  // The unit is chosen from the allocated size and applied to both numbers, which keeps them
  // comparable: 3145728 allocated and 524288 used print as 3.0/0.5 MB. Exactly 1024 is still
  // printed in bytes.
  const bool mega = allocated > 1048576.0;
  const bool kilo = allocated > 1024.0;
  const double divisor = mega ? 1048576.0 : kilo ? 1024.0 : 1.0;
  VyrQelTraceServices::_Print->TraPrint("\nSIMPLIFY TOPOLOGY    CPU : %8.3f (ms)           DATABASE MEMORY "
                                        "(Alloc./Used) : %6.1f/%6.1f (%s)\n\n",
                                        milliseconds, allocated / divisor, used / divisor,
                                        mega   ? "MB"
                                        : kilo ? "KB"
                                               : "Bytes");
}

// --- Short edges ------------------------------------------------------------------------------

HRESULT VyrEQelTopologyPartitionHex::CollapseShortEdges()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier)
    return E_UNEXPECTED;
  const VyrQelTopMeshability* meshability = manager->GetMeshabilityMgr();
  if (!meshability)
    return S_FALSE;
  VyrQelListOfTopologicalObject edges;
  meshability->GetCollapsableShortEdges(edges);
  if (edges.Size() == 0)
    return S_OK;

  // The collapses run with the step set to done, although the simplification is still running. The
  // hold puts the running step back on return, and an empty list never gets this far.
  const StepHold hold(manager, VyrQelStepAutoSimplifDone);
  for (VyrQelTopologicalObject* object : VyrTyped<VyrQelTopologicalObject>(edges))
  {
    if (!IsEdge(object))
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    // The constraints are lifted before the collapse test is asked, so they do not weigh in its
    // answer. They are not set again if the edge turns out not to be collapsable.
    edge->SetNotConstraint();
    start->SetNotConstraint();
    end->SetNotConstraint();
    std::int16_t reason = 0;
    if (VyrQelTopOperCollapseEdge::IsCollapsable(edge, reason, 1))
    {
      VyrQelTopVertex* vertex = nullptr;
      // A failed collapse is ignored and the loop goes on with the next edge, so this method
      // reports success however many edges were collapsed.
      modifier->CollapseEdge(edge, vertex, 0);
    }
  }
  return S_OK;
}

HRESULT VyrEQelTopologyPartitionHex::MergeShortEdges()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier)
    return E_UNEXPECTED;
  const VyrQelTopMeshability* meshability = manager->GetMeshabilityMgr();
  if (!meshability)
    return S_FALSE;
  // The extra place keeps the table's size above zero in a topology without edges.
  VyrQelHashPTab table(manager->GetNumberOfEdge() + 1);
  meshability->GetHexVolsShortMergableEdges(table);
  if (table.IsEmpty())
    return S_OK;

  // Shortest first.
  VyrQelTopSortList sorted;
  sorted.Initialize(VyrQelTopSortList::Ascending);
  // The table is walked slot by slot, so null entries can turn up. They sort in with length 0.0
  // and are skipped when the chains are grown.
  for (int i = 0; i < table.Size(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(table.Get(i));
    if (VyrQelTopSortListNode* node = sorted.CreateNode(edge, i, edge ? edge->GetLength(0) : 0.0))
      sorted.Insert(node);
  }

  // A target mesh size of 8 lets a chain grow until it is at least 4 long.
  const double half = kMergeLengthRatio * meshability->GetTargetMeshSize();
  VyrQelListOfTopologicalObject merge;
  const VyrQelTopSortListNode* sentinel = sorted.GetSentinel();
  // The list may end in its sentinel node, which carries no edge to work on, so the loop stops
  // there as well as on null.
  for (const VyrQelTopSortListNode* node = sorted.GetHead(); node && node != sentinel; node = node->next)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(node->object);
    // An edge already taken into an earlier chain has left the table and must not seed another
    // one. Going from the shortest up gives the shortest edges the first choice of neighbours.
    if (!edge || !table.IsIn(edge))
      continue;
    ShortEdgeChain chain(edge, table);
    chain.Grow(half, merge);
  }

  // Vertices are inactivated only after all chains have been collected. The chains are therefore
  // measured on an unchanged topology, and the edges in the sorted list stay valid while it is
  // read.
  const StepHold hold(manager, VyrQelStepPostMeshSimplifRunning);
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(merge))
  {
    // Chains can overlap, so a vertex may be listed twice or may already have gone with an earlier
    // one. The active test makes the second visit do nothing.
    if (!vertex || !vertex->IsActive())
      continue;
    VyrQelTopEdgeWire* wire = nullptr;
    // The wire and the result are dropped: a vertex that the modifier refuses simply stays, and
    // its chain is merged only in part.
    modifier->InactivateVertex(vertex, wire, 1, nullptr);
  }
  return S_OK;
}
