// The advanced bead specification: the bead face cut into blocks by the bead computation in a work
// studio, meshed there by distributions, mapped-free specs and part patterns, exported, then judged
// and improved with its neighbours; the two nodes at the ends of its main curves stay frozen while
// the bead is optimised.
#include "VyrEQelStBeadAdvSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStBeadComputation.h"
#include "VyrQelStBeadSides.h"
#include "VyrQelStBlockSteps.h"
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>

// Meshes a bead face through a temporary work studio and keeps what later steps need from it.
// UpdateMesh calls UpdateMeshInWorkStudio, which puts edge counts and block specs on the copy of
// the face and meshes it; the result is then exported, checked for coincident boundary nodes, and
// the work studio is released. The export leaves the two main curve nodes, their points and five
// mesh counts in the object. FreezeBoundaryObjects uses the nodes and points when OptimizeBead
// smooths the face, and DumpStatistics compares the counts with the current mesh, so both depend
// on an earlier successful UpdateMesh.
VYR_DEFINE_EXTENSION(VyrEQelStBeadAdvSpec, VyrQelStPartitioningSpec, VyrEQelStBeadAdvSpec::kLateType,
                     VyrEQelStBeadAdvSpec::kObjLateType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStBeadAdvSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStBeadAdvSpec";
constexpr const char* kStatisticsTable = "RECOGNIZE_BEAD";
constexpr const char* kMappedFreeType = "VyrQelStudioMappedFreeSpecObj";
constexpr int kFailedColumn = 4;
constexpr int kPatternLostColumn = 6;
// The rounding step of a double near 1, used below as an absolute length: the distance check in
// UpdateMesh therefore catches nodes that practically coincide, not nodes that are merely close.
constexpr double kEpsilon = 2.220446049250313e-16;
// OptimizeBead also takes other modes. They run the gradient smoothing alone, and from 3 upward
// the check against conflicting frozen neighbours is added.
constexpr int kRefineMode = 0;    // the first optimisation: smoothed twice, then frozen
constexpr int kReleaseMode = 3;   // the last: free smoothing, and the bead let go where it hurts
constexpr int kSmoothPasses = 1;
constexpr int kNoSpecBlock = 4;  // a block the computation leaves without a spec

template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, args...);
}

void CountFailure()
{
  // Failures are counted while the statistics are active; otherwise the call does nothing.
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
    stats->SumColumnAttrValue(kStatisticsTable, kFailedColumn, "NbFailed", 1, "SUM", "", 1);
}

// The single face among the partitions of a spec, or null.
VyrIQelStPartition* SingleFace(VyrQelExtIStSpec& spec)
{
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(spec.GetPartitions(partitions)))
    return nullptr;
  return VyrQelStPartitioningSpec::SingleFaceAmong(partitions);
}

void SetFrozen(VyrQelStObject* object, bool frozen)
{
  if (!object)
    return;
  if (frozen)
    object->Freeze(0);
  else
    object->UnFreeze();
}

VyrMathVector CenterOf(const VyrQelStObject* object)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  object->GetCenter(xyz);
  return VyrMathVector(xyz);
}

// The face's boundary objects of one type, loop by loop.
HRESULT BoundaryOf(VyrIQelStPartition* face, VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects, int& nbLoops)
{
  // Zeroed first, so that a caller which ignores the result sees no loops when the face has no
  // surface implementation.
  nbLoops = 0;
  auto* surface = dynamic_cast<VyrQelExtIStPartition2D*>(face->GetImpl());
  if (!surface)
    return VYR_FAIL("the bead face is no surface partition");
  int* starts = nullptr;
  const HRESULT composed = surface->ComputeBoundaryComposition(type, objects, nbLoops, starts);
  delete[] starts;  // the composition hands its loop starts out with new[]
  return composed;
}

// Freezes, or lets go, the face's boundary edges and its elements.
void SetBoundaryAndFacesFrozen(VyrIQelStPartition* face, bool frozen)
{
  // When the face has no surface implementation the edge list stays empty, and the elements below
  // are still handled.
  VyrQelStListOfObjects edges(32);
  int nbLoops = 0;
  BoundaryOf(face, VyrQelStTypeEdge, edges, nbLoops);
  for (VyrQelStObject* edge : edges)
    SetFrozen(edge, frozen);
  VyrQelStListOfObjects elements(32);
  face->GetComposition(VyrQelStTypeFace, elements);
  for (VyrQelStObject* element : elements)
    SetFrozen(element, frozen);
}

int CountBad(VyrIQelStudio* studio, VyrIQelStPartition* face)
{
  // The check fills seven counters. The first steers the optimisation; the other six are there to
  // complete the call.
  int counts[7] = {};
  VyrQelStPartitioningSpec::CheckPartitionQuality(studio, face, counts[0], counts[1], counts[2], counts[3], counts[4],
                                                  counts[5], counts[6]);
  return counts[0];
}

HRESULT SmoothFace(VyrIQelStPartition* face, VyrQelStSmooth::SmoothMode mode)
{
  // The attempted and executed counts are dropped: callers judge the outcome by counting the bad
  // elements again.
  int attempted = 0;
  int executed = 0;
  return VyrQelStSmooth::Smooth(face, attempted, executed, kSmoothPasses, mode, 1, nullptr,
                                VyrQelStSmooth::SupportMode::NoSupport);
}

// Each block by its type: the part pattern, nothing, or a mapped-free spec (asked twice when the
// first is not compatible).
HRESULT SpecifyBlocks(VyrQelStPartitioningSpec& owner, VyrIQelStudio* work, VyrQelStBeadComputation& computation,
                      double meshSize)
{
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() != 2)
      continue;
    int type = 0;
    // The type decides the branch: a three-sided block gets the part pattern, kNoSpecBlock gets
    // nothing, and every other value gets a mapped-free spec with the block's own corners.
    computation.GetPartitionType(p, type);
    VyrQelStListOfPartitions blockCorners(4);
    computation.GetSubPartitions(p, blockCorners);
    if (type == VyrQelStBeadComputation::ThreeSided)
    {
      Print("Status : %s\n", "Dart");
      VYR_TRY(owner.MeshPart(p, blockCorners));
      continue;
    }
    if (type == kNoSpecBlock)
    {
      Print("Status : %s\n", "NoSpec");
      continue;
    }
    VyrQelStListOfPartitions on(1);
    on.Add(p);
    // Type 1 asks for propagation and a forced mapped mesh, type 2 for propagation alone, and the
    // remaining types for neither.
    const int propagation = type == 1 || type == 2 ? 1 : 0;
    const int forceMapped = type == 1 ? 1 : 0;
    VyrIQelStSpec* spec = nullptr;
    int incompatible = 0;
    // The retry repeats the same arguments and happens only when the call itself succeeded but
    // reported an incompatibility. A second incompatibility is not treated as an error, so the
    // loop goes on with whatever spec came back.
    HRESULT made = owner.CreateSubSpec(work, kMappedFreeType, on, meshSize, 0, 0, propagation, forceMapped, 0, 0, 0,
                                       spec, incompatible, blockCorners, 0);
    if (SUCCEEDED(made) && incompatible)
      made = owner.CreateSubSpec(work, kMappedFreeType, on, meshSize, 0, 0, propagation, forceMapped, 0, 0, 0, spec,
                                 incompatible, blockCorners, 0);
    // Traced before the result is tested, so a failing block still leaves its status in the
    // output.
    Print("Status : %s\n", spec ? kMappedFreeType : "NoSpec");
    VYR_TRY(made);
  }
  return S_OK;
}

// Freezes the mesh edges of the frozen edge partitions of the work studio, which go to `frozen`.
void FreezeMeshedEdges(VyrIQelStudio* work, VyrQelStListOfPartitions& frozen)
{
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 1 && p->IsFrozen())
    {
      // The partition is recorded as well as its edges, because ReleaseMeshedEdges has to find
      // exactly this set again after the mesh.
      frozen.Add(p);
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edge->Freeze(0);
    }
}

// Lets the edges go again; one that did not stay frozen was changed by the work studio's mesh.
HRESULT ReleaseMeshedEdges(VyrQelStListOfPartitions& frozen)
{
  for (VyrIQelStPartition* p : frozen)
  {
    for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      // The frozen flag doubles as a change detector: an edge replaced by the mesh carries no flag
      // from FreezeMeshedEdges. The first such edge ends the walk, and the caller then drops the
      // whole work studio.
      if (!edge->IsFrozen())
        return VYR_FAIL("a frozen boundary edge was changed by the work studio's mesh");
      edge->UnFreeze();
    }
    p->UnFreeze();
  }
  return S_OK;
}
}  // namespace

VyrEQelStBeadAdvSpec::VyrEQelStBeadAdvSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrEQelStBeadAdvSpec::~VyrEQelStBeadAdvSpec()
{
  _SignatureNbFaces = _SignatureNbQuads = _SignatureNbTriangles = _SignatureNbEdges = _SignatureNbNodes = 0;
  _NbLayers = 0;
  _MainCurveNodeA = _MainCurveNodeB = nullptr;
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStBeadAdvSpec::ResetComputation()
{
  // The stored points stay: the optimisation after a remesh still finds the nodes near them.
  _SignatureNbFaces = _SignatureNbQuads = _SignatureNbTriangles = _SignatureNbEdges = _SignatureNbNodes = 0;
  // With both node pointers null, FreezeBoundaryObjects selects no end nodes until the next mesh
  // sets them again.
  _NbLayers = 0;
  _MainCurveNodeA = _MainCurveNodeB = nullptr;
  return VyrQelStPartitioningSpec::ResetComputation();
}

HRESULT VyrEQelStBeadAdvSpec::ComputeState(VyrQelStSpecState& state)
{
  // The state climbs from invalid to valid to meshed, and each early return leaves the last level
  // reached. The method itself reports success even for an invalid spec.
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return S_OK;
  for (VyrIQelStPartition* partition : partitions)
    if (!partition)
      return S_OK;
  if (!SingleFace(*this))
    return S_OK;
  state = VyrQelStSpecValid;
  // One partition below the meshed state is enough to keep the spec at valid.
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      return S_OK;
  state = VyrQelStSpecMeshed;
  return S_OK;
}

// Meshing ---------------------------------------------------------------------------------------

HRESULT VyrEQelStBeadAdvSpec::UpdateMeshInWorkStudio(VyrIQelStPartition* face, VyrIQelStudio*& workStudio)
{
  // Set on success alone; the caller then owns the release of the studio. On failure it stays null
  // and the studio has already been released here.
  workStudio = nullptr;
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  int count = 0;
  // The size is mandatory, while the corners, the layer count and the split mode read further down
  // may be missing: the last two then fall back to 0.
  if (FAILED(GetNumberOfValues(VyrUnicodeString("SizeValue"), count)) || count < 1)
    return VYR_FAIL("an advanced bead spec has no size");
  double size = 0.0;
  VYR_TRY(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  VyrQelStListOfPartitions corners(10);
  GetLocalSpecification(VyrUnicodeString("Corners"), corners);
  _NbLayers = VyrQelStPatternValues::IntOr(this, "NbLayers", 0);
  const int splitMode = VyrQelStPatternValues::IntOr(this, "SplitMode", 0);

  VyrIQelStudio* work = nullptr;
  // Also destroyed when a step below fails.
  const auto computation = std::make_unique<VyrQelStBeadComputation>();
  // The one exit for failures once the computation exists: it counts, traces, releases and passes
  // the result on. The studio is captured by reference, so the lambda releases the one created
  // after this point.
  const auto failure = [&](HRESULT result) {
    CountFailure();
    Print("VyrQelStBeadAdvSpec::Update mesh failed for partition %u \n", face->GetTag());
    ReleaseWorkStudio(work);
    return result;
  };

  if (FAILED(CreateWorkStudio(face, work)) || !work)
    return failure(E_FAIL);
  // The computation works on the counterpart of the face in the work studio, so the real face
  // keeps its mesh until the export.
  VyrIQelStPartition* workFace = work->FindStPartition(face);
  if (!workFace)
    return failure(E_FAIL);
  if (FAILED(computation->Init(studio, workFace, size, _KindName, corners, _NbLayers, splitMode)) || !work)
    return failure(E_FAIL);
  if (const HRESULT computed = computation->Compute(); FAILED(computed))
    return failure(computed);

  // The edge counts go in before the block specs, and both before the specs manager is asked to
  // mesh.
  if (const HRESULT specified = VyrQelStBlockSteps::SpecifyEdgeCounts(*this, work, *computation); FAILED(specified))
    return failure(specified);
  // The blocks get the general mesh size of the real studio; the bead's own size went into the
  // computation through Init.
  if (const HRESULT specified = SpecifyBlocks(*this, work, *computation, studio->GetMeshSize()); FAILED(specified))
    return failure(specified);

  // Reached only after the blocks have their specs, so an earlier failure leaves the attributes of
  // the real face alone. Smoothing stays off until OptimizeBead switches it on.
  face->ResetAttributes();
  face->SetSmoothable(0, 0);
  face->SetTopoOptimizable(0, 0);

  // The boundary edges already meshed stay as they are while the work studio meshes.
  VyrQelStListOfPartitions frozen(10);
  FreezeMeshedEdges(work, frozen);
  VyrQelStSpecsManager* specs = work->GetSpecManager();
  if (!specs)
    return failure(VYR_FAIL("the work studio has no specs manager"));
  if (const HRESULT meshed = specs->UpdateMesh(nullptr, 1); FAILED(meshed))
    return failure(meshed);
  // Read after the mesh, when the nodes exist. They still belong to the work studio here;
  // UpdateMesh replaces them by their exported counterparts before that studio is released.
  computation->GetPeakNodes(_MainCurveNodeA, _MainCurveNodeB);
  if (const HRESULT released = ReleaseMeshedEdges(frozen); FAILED(released))
    return failure(released);
  workStudio = work;
  return S_OK;
}

HRESULT VyrEQelStBeadAdvSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  // A request for a single partition takes the default mesh; the bead computation runs only when
  // no partition is given.
  if (partition)
    return DefaultMesh(partition);
  if (!GetStudio())
    return VYR_FAIL("an advanced bead spec has no studio");
  VyrIQelStPartition* face = SingleFace(*this);
  if (!face)
    return VYR_FAIL("an advanced bead spec holds other than one face");
  const std::string kind = _KindName.ConvertToChar();

  VyrIQelStudio* work = nullptr;
  const HRESULT meshed = UpdateMeshInWorkStudio(face, work);
  if (SUCCEEDED(meshed) && work)
  {
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    {
      // Work edges that have no counterpart in the real studio, such as the cuts between blocks,
      // or whose counterpart is no edge partition, are not marked here.
      auto* real = static_cast<VyrIQelStPartition*>(p->GetExported());
      if (!real || real->GetDimension() != 1)
        continue;
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
        edge->Exportable(1);
    }
    // The marks set above have to be in place before the export.
    work->Export(1);
    // Swaps a work node for its exported counterpart and stores the position. Without a
    // counterpart the pointer becomes null and the stored point keeps its former value. This has
    // to happen before the work studio is released.
    const auto counterpart = [](VyrQelStNode*& node, double point[3]) {
      node = node ? static_cast<VyrQelStNode*>(node->GetExported()) : nullptr;
      if (node)
        node->GetCenter(point);
    };
    counterpart(_MainCurveNodeA, _MainCurvePointA);
    counterpart(_MainCurveNodeB, _MainCurvePointB);
    // Counted on the real face straight after the export, as the reference that DumpStatistics
    // compares with later.
    ComputeMeshCounts(face, _SignatureNbFaces, _SignatureNbQuads, _SignatureNbTriangles, _SignatureNbEdges,
                      _SignatureNbNodes);

    VyrQelStListOfObjects boundary(32);
    int nbLoops = 0;
    // The distance check walks a single closed ring, so a boundary with no loop or with several
    // ends the update. The returned -1 is negative and therefore a failure for the caller.
    if (FAILED(BoundaryOf(face, VyrQelStTypeNode, boundary, nbLoops)) || nbLoops != 1)
    {
      ReleaseWorkStudio(work);
      return -1;
    }
    const int n = boundary.GetNumberOf();
    for (int i = 0; i < n; ++i)
    {
      // The modulo closes the ring: with four nodes the pairs are 0-1, 1-2, 2-3 and 3-0.
      const double distance = (CenterOf(boundary[(i + 1) % n]) - CenterOf(boundary[i])).Norm();
      if (distance >= kEpsilon)
        continue;
      Print("VyrQelStBeadAdvSpec::Update mesh (%s) failed for partition %u : dist too small %f \n", kind.c_str(),
            face->GetTag(), distance);
      // Coincident nodes are traced and counted once for each pair, but the mesh is kept and the
      // walk goes on.
      CountFailure();
      Print("VyrQelStBeadAdvSpec::Update mesh failed (dist too small) for partition %u \n", face->GetTag());
    }
  }
  ReleaseWorkStudio(work);
  // A failure in the work studio was told there; the specs manager sees the face unmeshed.
  if (FAILED(meshed))
    return UpdateTimeStamp();

  VyrQelStMeshState state = VyrQelStMeshEmpty;
  ComputeMeshState(state);
  if (state >= VyrQelStMeshMeshed)
    Print("VyrQelStBeadAdvSpec::Update mesh (%s) succeeded for partition %u \n", kind.c_str(), face->GetTag());
  else
  {
    Print("VyrQelStBeadAdvSpec::Update mesh (%s) failed: meshState %i < VyrQelStFullMeshed for partition %u \n",
          kind.c_str(), static_cast<int>(state), face->GetTag());
    CountFailure();
    Print("VyrQelStBeadAdvSpec::Update mesh failed (partially meshed) for partition %u \n", face->GetTag());
  }
  return UpdateTimeStamp();
}

// Quality ---------------------------------------------------------------------------------------

HRESULT VyrEQelStBeadAdvSpec::AfterUpdate()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("an advanced bead spec has no studio");
  VyrQelDebugOptions options;
  // The debugger can switch the optimisation off. When its options cannot be read, the
  // optimisation runs as usual.
  if (VyrQelDebugger* debugger = studio->GetDebugger();
      debugger && SUCCEEDED(debugger->GetState(options)) && options.OptimizationStop)
    return S_OK;
  const int userDefined = VyrQelStPatternValues::IntOr(this, "UserDefined", 0);
  VyrIQelStPartition* face = SingleFace(*this);
  if (!face)
    return VYR_FAIL("an advanced bead spec holds other than one face");
  studio->ResetActivePartition(0);
  int before = 0;
  int after = 0;
  int neighbourBefore = 0;
  int neighbourAfter = 0;
  // Only a rule's bead may fall back on the studio's default spec.
  OptimizeElements(face, studio, userDefined == 0 ? 1 : 0, before, after, neighbourBefore, neighbourAfter);
  // Silent when neither the bead nor its neighbours had bad elements before the optimisation.
  if (before != 0 || neighbourBefore != 0)
    Print("VyrEQelStBeadAdvSpec::AfterUpdate for partition %u, nbBadsBefore=%i, nbBadsAfter=%i, "
          "nbBadsNeighborBefore=%i, nbBadsNeighborAfter=%i \n",
          face->GetTag(), before, after, neighbourBefore, neighbourAfter);
  return S_OK;
}

HRESULT VyrEQelStBeadAdvSpec::OptimizeMesh(int mode)
{
  VyrIQelStudio* studio = GetStudio();
  VyrIQelStPartition* face = studio ? SingleFace(*this) : nullptr;
  if (!face)
    return VYR_FAIL("an advanced bead spec optimises its one face in a studio");
  studio->ActivateSupport(face);
  // OptimizeBead fails only on a null face or studio, which are ruled out above, so its result is
  // not read.
  OptimizeBead(face, studio, mode);
  return S_OK;
}

// Smooths in steps that grow with the mode, then decides what stays frozen. Bad elements are
// counted at the start and, in mode 3 alone, again after the gradient smoothing; in the other
// modes the final decision rests on the count from before the smoothing.
HRESULT VyrEQelStBeadAdvSpec::OptimizeBead(VyrIQelStPartition* face, VyrIQelStudio* studio, int mode)
{
  if (!face || !studio)
    return E_INVALIDARG;
  int bad = CountBad(studio, face);
  // The two end nodes are frozen before the face becomes smoothable, so that the passes below
  // start with them fixed.
  FreezeBoundaryObjects(face, 0, 1);
  face->SetSmoothable(1, 1);
  face->SetTopoOptimizable(0, 1);
  if (bad > 0)
  {
    if (mode == kRefineMode)
      SmoothFace(face, VyrQelStSmooth::SmoothMode::SmartLaplacian);
    SmoothFace(face, VyrQelStSmooth::SmoothMode::Gradient);
  }
  if (mode == kReleaseMode)
  {
    bad = CountBad(studio, face);
    if (bad > 0)
    {
      // The free smoothing gets the nodes of the whole face and is reached only if bad elements
      // survived the gradient pass.
      VyrQelStListOfObjects nodes(32);
      face->GetComposition(VyrQelStTypeNode, nodes);
      unsigned char switches[3] = {0, 0, 0};
      double deviations[3] = {0.0, 0.0, 0.0};
      GetNodalDeviation(studio, switches, deviations);
      VyrQelStFreeSmooth::FreeSmooth(studio, &nodes, switches, deviations, 1, 0, nullptr);
    }
  }
  int conflicting = 0;
  if (mode >= kReleaseMode)
    CheckWithConflictingBadFrozen(face, studio, conflicting);
  if (conflicting > 0)
  {
    // Bad frozen elements next to the bead: the bead gives way to them.
    FreezeBoundaryObjects(face, 0, 0);
    // Edges and elements are let go as well as the two end nodes, so that nothing frozen by an
    // earlier mode holds the bead.
    SetBoundaryAndFacesFrozen(face, false);
    face->SetSmoothable(1, 1);
  }
  else if (!(mode != kRefineMode && mode != kReleaseMode && bad > 0))
  {
    // Mode 0 freezes edges and elements whatever the count. Mode 3 freezes them when no bad
    // element was left before the free smoothing and lets them go otherwise. Another mode comes
    // here only with a count of zero; with bad elements it leaves the frozen state as it was.
    FreezeBoundaryObjects(face, 0, 1);
    SetBoundaryAndFacesFrozen(face, mode == kRefineMode || bad == 0);
  }
  CountBad(studio, face);
  return S_OK;
}

HRESULT VyrEQelStBeadAdvSpec::FreezeBoundaryObjects(VyrIQelStPartition* face, int dimension, int freeze)
{
  if (!face)
    return VYR_FAIL("no face to freeze the boundary of");
  VyrQelStListOfObjects objects(32);
  // Dimension 2 covers all elements of the face, 1 all boundary edges, and 0 is narrowed down to
  // the two main curve ends.
  if (dimension == 2)
    face->GetComposition(VyrQelStTypeFace, objects);
  else
  {
    int nbLoops = 0;
    // The dimension is passed on as the object type, so the two numberings have to agree.
    BoundaryOf(face, static_cast<VyrQelStTypeOfObject>(dimension), objects, nbLoops);
  }
  if (dimension == 0)
  {
    // Only the boundary nodes nearest the ends of the main curves.
    VyrQelStListOfObjects nearest(2);
    const std::pair<VyrQelStNode*, const double*> ends[2] = {{_MainCurveNodeA, _MainCurvePointA},
                                                             {_MainCurveNodeB, _MainCurvePointB}};
    for (const auto& [node, point] : ends)
    {
      // The pointer only tells whether this end is known. The search goes by the stored point, so
      // it also works when the node itself has since been replaced.
      if (!node)
        continue;
      VyrQelStObject* found = nullptr;
      double best = std::numeric_limits<double>::max();
      for (VyrQelStObject* object : objects)
      {
        const double distance = (CenterOf(object) - VyrMathVector(point)).Norm();
        // The strict comparison keeps the first of equally near nodes: distances 3, 1, 1 select
        // the second object.
        if (distance < best)
        {
          best = distance;
          found = object;
        }
      }
      if (found)
        nearest.Add(found);
    }
    // The other boundary nodes drop out here and keep the frozen state they had.
    objects = nearest;
  }
  for (VyrQelStObject* object : objects)
    SetFrozen(object, freeze != 0);
  return S_OK;
}

HRESULT VyrEQelStBeadAdvSpec::DumpStatistics()
{
  VyrIQelStPartition* face = GetStudio() ? SingleFace(*this) : nullptr;
  if (!face)
    return VYR_FAIL("the bead statistics are of one face in a studio");
  // The quality figures come first; if they fail, the pattern comparison is not made.
  VYR_TRY(VyrQelStBeadSides::DumpQualityStatistics(*this));
  int counts[5] = {0, 0, 0, 0, 0};
  ComputeMeshCounts(face, counts[0], counts[1], counts[2], counts[3], counts[4]);
  // One differing count marks the pattern as lost, for example 41 faces where the export left 40.
  // A change that keeps all five counts equal is not noticed.
  const bool lost = counts[0] != _SignatureNbFaces || counts[1] != _SignatureNbQuads ||
                    counts[2] != _SignatureNbTriangles || counts[3] != _SignatureNbEdges ||
                    counts[4] != _SignatureNbNodes;
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
    stats->SumColumnAttrValue(kStatisticsTable, kPatternLostColumn, "PatternLost", lost ? 1 : 0, "SUM", "", 1);
  return S_OK;
}
