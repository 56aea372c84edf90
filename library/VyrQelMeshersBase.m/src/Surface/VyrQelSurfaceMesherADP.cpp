// The surface mesher's global mesh and its small companions: unmeshing, the replay and removal of
// the mesh specs, the guides, the parent parts, the refinements and the global-mesh error.
#include "VyrQelSurfaceMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherFeature.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelEQCManager.h"
#include "VyrQelEQCManagerServices.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshServices.h"
#include "VyrQelProximityHelper.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTimer.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrString.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <memory>

VYR_DEFINE_CLASS(VyrQelSurfaceMesherADP, VyrQelGenericMesher);

namespace
{
constexpr const char* kSource = "VyrQelSurfaceMesherADP.cpp";
constexpr double kInterferenceToleranceRatio = 0.0002;  // of the minimum mesh size
constexpr int kInterferencePasses = 3;
constexpr int kInterferenceGroupSize = 40;
constexpr int kDomainInfoColour = 248;
constexpr double kMillisecondsPerMinute = 60000.0;
constexpr double kSpeedWithoutTime = 1000000.0;  // elements per minute when no time was measured

// The debug options that the global mesh uses; all off without a debugger.
struct DebugFlags
{
  // Debug modes 2 and 3 turn this on as well. The global mesh then skips the invalid-mesh
  // cleaning, so its failure count stays 0 and its list of failed domains stays empty.
  bool keepFailedMeshes = false;
  bool skipInterferenceCleaning = false;
  bool statistics = false;
  bool showDomainInfos = false;
};

DebugFlags ReadDebugFlags(VyrIQelStudio* studio)
{
  DebugFlags flags;
  VyrQelDebugger* debugger = studio->GetDebugger();
  if (!debugger)
    return flags;
  VyrQelDebugOptions options;
  debugger->GetState(options);
  flags.keepFailedMeshes = options.KeepFailedMeshes != 0 || options.Mode == 2 || options.Mode == 3;
  flags.skipInterferenceCleaning = options.SkipInterferenceCleaning != 0;
  flags.statistics = options.Statistics != 0;
  flags.showDomainInfos = options.ShowDomainInfos != 0;
  return flags;
}

// The counts of the four rotating configurations of a studio.
struct RotatingQuads
{
  // Entries 0 to 2 reach the statistics as Quad3, Quad5 and Tria5; entry 3 is counted but not
  // written there.
  int counts[4] = {0, 0, 0, 0};
};

RotatingQuads CountRotatingQuads(VyrIQelStudio* studio)
{
  RotatingQuads quads;
  VyrQelStComputeRotatingQuads(studio, quads.counts[0], quads.counts[1], quads.counts[2], quads.counts[3]);
  return quads;
}

// The element quality of the part and the freedom and degree histograms of the studio.
void PrintStatistics(VyrIQelStudio* studio, VyrIQelMeshPart* part, const char* title, const char* rule)
{
  // Without a print channel only the title is left out; the quality dump and the three histograms
  // still run.
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (print)
  {
    print->TraPrint("\n\n");
    print->TraPrint("%s", title);
    print->TraPrint("%s", rule);
  }
  // The quality of the part as its host judges it: by the criteria set of its mesh.
  VyrQelEQCManager quality(part, VyrQelMeshServices::GetCriteriaSet(part->GetMesh()));
  VyrQelEQCManagerServices::Dump(quality);
  VyrQelStBadElementsFreedomHistogram(studio);
  VyrQelStTriasFreedomHistogram(studio);
  VyrQelStNodesDegreesHistogram(studio, 0);
}

// The summary box of a global mesh on the print channel.
struct MeshTimes
{
  double start = 0.0;      // before the mesh update
  double meshed = 0.0;     // after it
  // Kept apart from the end of the mesh update, because the guide removal, the invalid-mesh
  // cleaning and the first statistics run in between and belong to neither phase.
  double optimStart = 0.0;
  double optimized = 0.0;  // after the optimisation
  double exported = 0.0;   // after the export
  // The remeshing of failed domains, the rules after the update and the interference cleaning all
  // come after the first export, so their time counts as post-processing.
  double end = 0.0;        // after the post-processing
};

void PrintSummary(const MeshTimes& times, int failed, unsigned partitions, int nodes, int elements)
{
  const double meshTime = times.meshed - times.start;
  const double optimTime = times.optimized - times.optimStart;
  // For example, 12000 elements in 1500 ms of meshing and 500 ms of optimisation give 12000 / 2000
  // * 60000 = 360000 elements per minute. With no measured time the fixed speed avoids a division
  // by zero, and with no elements either it stays 0.
  double speed = 0.0;
  if (meshTime + optimTime > 0.0)
    speed = elements / (meshTime + optimTime) * kMillisecondsPerMinute;
  else if (elements > 0)
    speed = kSpeedWithoutTime;

  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  print->TraPrint("\n");
  print->TraPrint("+-------------------+\n");
  print->TraPrint("| Mesh informations |\n");
  print->TraPrint("+-------------------+\n");
  print->TraPrint("\n");
  print->TraPrint("Mesh domains failed : %d/%d\n", failed, static_cast<int>(partitions));
  print->TraPrint("Number of nodes     : %8d\n", nodes);
  print->TraPrint("Number of elements  : %8d\n", elements);
  print->TraPrint("\n");
  print->TraPrint("Cpu Mesh            : %8.lf ms.\n", meshTime);
  print->TraPrint("Cpu Optim           : %8.lf ms.\n", optimTime);
  print->TraPrint("Cpu Studio Export   : %8.lf ms.\n", times.exported - times.optimized);
  print->TraPrint("Cpu PostProcessing  : %8.lf ms.\n", times.end - times.exported);
  print->TraPrint("\n");
  print->TraPrint("Total mesh cpu      : %8.lf ms.\n", times.end - times.start);
  print->TraPrint("Speed               : %8d el./min.\n", static_cast<int>(speed));
  print->TraPrint("\n");
}

// Each domain with an info text, when meshed, shows that text at its centre.
void ShowDomainInfos(VyrIQelStudio* studio)
{
  if (studio->GetDomainsNumber() <= 0 || !studio->GetDomainsInfos())
    return;
  VyrQelStudioBase* base = studio->GetImplementation();
  if (!base)
    return;
  const VyrRawCollint* tags = base->GetDomainTags();
  VyrQelList<VyrString>* infos = studio->GetDomainsInfos();
  VyrQelStVisu* visu = studio->GetVisu();
  // The tags count from 1 and the info texts from 0, so the tag at position 1 goes with the text
  // at position 0. Tags without a partition and domains not meshed are passed over without
  // shifting the pairs.
  for (int i = 1; tags && visu && i <= tags->Size(); ++i)
  {
    VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned>((*tags)[i]));
    if (!partition || partition->GetMeshState() != VyrQelStMeshMeshed)
      continue;
    double centre[3] = {0.0, 0.0, 0.0};
    partition->EstimateCenter(centre);
    if (const VyrString* info = (*infos)[i - 1])
      visu->ShowText(centre, *info, kDomainInfoColour);
  }
  // Gives back what GetImplementation returned. The loop only uses continue, so this line is
  // reached; a return added inside the loop would skip it.
  base->Release();
}

void WriteRotatingQuadStats(const RotatingQuads& mesh, const RotatingQuads& optim)
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || !stats->IsActive())
    return;
  struct Column
  {
    const char* name;
    int value;
  };
  const Column columns[] = {
      {"NbQuad3Mesh", mesh.counts[0]},   {"NbQuad5Mesh", mesh.counts[1]},   {"NbTria5Mesh", mesh.counts[2]},
      {"NbQuad3Optim", optim.counts[0]}, {"NbQuad5Optim", optim.counts[1]}, {"NbTria5Optim", optim.counts[2]},
  };
  // New columns go behind the highest one in use: if that is 6, the six entries take 7 to 12. The
  // increment comes before the use, so the existing last column is not overwritten.
  int column = stats->GetMaxColumnNumber("ROTATING_QUAD");
  for (const Column& entry : columns)
    stats->AddColumnAttrValue("ROTATING_QUAD", ++column, entry.name, entry.value, "SUM", "", 1, false);
}
}  // namespace

VyrQelSurfaceMesherADP::VyrQelSurfaceMesherADP() = default;

VyrQelSurfaceMesherADP::~VyrQelSurfaceMesherADP() = default;

HRESULT VyrQelSurfaceMesherADP::BeforeUpdating(VyrIQelMeshPart*) { return S_OK; }

// Sizes and rules are prepared first, then come the mesh update, the cleaning of invalid meshes,
// the optimisation and the export, and after these the repairs and the reports. The failure count
// and the list of failed partitions pass through each cleaning call: the count triggers the
// remeshes and is printed in the summary, while the list decides about the error at the end.
HRESULT VyrQelSurfaceMesherADP::GlobalMesh()
{
  if (!_meshPart || !_studio || !_topology)
    return E_UNEXPECTED;
  VyrQelErrorServices::RemoveErrors(_meshPart, 0, 0);
  VYR_TRY(SetRefinements());

  VyrIQelParameterAccess* topologyParameters = nullptr;
  if (FAILED(_topology->QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&topologyParameters))) ||
      !topologyParameters)
    return VYR_FAIL("the topology has no parameter access");
  // The result of GetParameter is not looked at; the zero set here means no simplification if the
  // call leaves the value untouched.
  unsigned char simplify = 0;
  topologyParameters->GetParameter("GeometrySimplification", simplify);
  topologyParameters->Release();
  if (simplify)
  {
    _topology->Simplify();
    // With this switch on, the request ends successfully after the simplification, before anything
    // is meshed. The object is static, so it is built once, on the first pass.
    static const VyrSwitch noGlobalMesh("VyrQelNoGlobalMesh");
    if (noGlobalMesh.IsOn())
      return S_OK;
    // Has to come after Simplify, so that the capture is worked out on the topology that is about
    // to be meshed.
    VYR_TRY(UpdateMeshCapture(0));
  }

  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  VyrIQelMesh* mesh = _meshPart->GetMesh();
  if (!specs || !mesh)
    return VYR_FAIL("the studio has no specs manager, or the part no mesh");
  VyrIQelAdvancedMesherErrorsManager* errors = nullptr;
  if (SUCCEEDED(_studio->QueryInterface(IID_VyrIQelAdvancedMesherErrorsManager, reinterpret_cast<void**>(&errors))) &&
      errors)
  {
    errors->RemoveAllErrors();
    errors->Release();
  }

  VYR_TRY(specs->ExecuteRules(VyrQelRulePhaseBeforeMesh));
  VYR_TRY(specs->RegisterStandbySpec(nullptr, 0));
  // The refinements set at the start went into the map that is reset here, so they are put in a
  // second time. A map in any other state is kept with its sizes.
  if (VyrIQelSizeMap* sizeMap = _studio->GetSizeMap())
  {
    int state = 0;
    sizeMap->GetState(state);
    if (state == static_cast<int>(VyrQelSizeMapState::Smoothed))
    {
      sizeMap->Reset();
      VYR_TRY(SetRefinements());
    }
  }

  VyrQelStListOfPartitions meshedBefore(10);
  VyrQelStListOfPartitions failed(10);
  int count = 0;
  // Taken before the specifications and the update run, so it holds what was meshed before this
  // request. The quads-only cleaning and the last remesh of invalid meshes both receive it.
  _studio->GetMeshed(meshedBefore);
  VYR_TRY(specs->MeshSpecifications());

  MeshTimes times;
  const int nodesBefore = mesh->GetNumberOfNodes();
  const int elementsBefore = mesh->GetNumberOfElements();
  times.start = VyrQelTimer(0);
  // Other failures of the update are found by the invalid-mesh cleaning and remeshed.
  if (specs->UpdateMesh(_meshPart, 0) == E_ABORT)
    return E_ABORT;
  times.meshed = VyrQelTimer(0);

  const DebugFlags debug = ReadDebugFlags(_studio);
  RemoveMeshGuides();
  const bool quadsOnly = _studio->IsNoSimplex() != 0;
  if (!debug.keepFailedMeshes)
  {
    // Both branches fill the failed list and the count that the later remesh depends on; only the
    // quads-only cleaning also needs to know what was meshed before.
    if (quadsOnly)
      CleanInvalidQuadOnlyMeshes(meshedBefore, failed, count, 0);
    else
      CleanInvalidMeshes(failed, count, 0);
  }

  if (debug.statistics)
  {
    // The quality dump judges the mesh of the part and not the studio, so the studio has to be
    // exported before it.
    _studio->Export(0);
    PrintStatistics(_studio, _meshPart, "STATS BEFORE OPTIM\n", "------------------\n");
  }
  // Has to be counted before Optimize, since the statistics set these figures against the ones
  // taken near the end.
  const RotatingQuads meshQuads = CountRotatingQuads(_studio);

  times.optimStart = VyrQelTimer(0);
  VYR_TRY(_studio->Optimize(0, _meshPart, 1));
  times.optimized = VyrQelTimer(0);
  _studio->Export(1);
  times.exported = VyrQelTimer(0);

  static const VyrSwitch noRemeshOnError("VyrQelNoRemeshOnError");
  // Failed domains get several attempts: a second update, then ReMeshFailedDomains(1) for those
  // that still fail, and after an optimisation ReMeshFailedDomains(0). The cleaning between the
  // steps recounts the failures, so each step works on the current state.
  if (count > 0 && !debug.keepFailedMeshes && !noRemeshOnError.IsOn())
  {
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("\nRemesh %d domains not meshed\n\n", count);
    // Applies to quads-only meshing with a parity mode above 1: a mode of 2 becomes 3 for the
    // remesh, and the step down after the last remesh brings it back to 2. Modes 0 and 1 stay as
    // they are.
    if (quadsOnly && _studio->GetParityMode() > 1)
      _studio->SetParityMode(_studio->GetParityMode() + 1);
    specs->UpdateMesh(_meshPart, 0);
    CleanInvalidMeshes(failed, count, 0);
    if (count != 0)
    {
      VYR_TRY(ReMeshFailedDomains(1));
      CleanInvalidMeshes(failed, count, 0);
    }
    _studio->Optimize(0, _meshPart, 1);
    CleanInvalidMeshes(failed, count, 1);
    VYR_TRY(ReMeshFailedDomains(0));
    // The domains remeshed just above have not been optimised yet. The export follows the
    // optimisation, so that the part gets the improved elements.
    _studio->Optimize(0, _meshPart, 1);
    _studio->Export(1);
  }

  VYR_TRY(specs->ExecuteRules(VyrQelRulePhaseAfterMeshUpdate));
  VYR_TRY(specs->AfterUpdate());
  // The rules and AfterUpdate work after the previous export, so what they change in the studio
  // reaches the part only through this one.
  _studio->Export(1);

  if (!debug.keepFailedMeshes)
  {
    // Sets the failure count again; the invalid domains are remeshed only if some are left after
    // their constraints are released.
    UnconstrainInvalidMeshes(failed, count);
    if (count != 0)
      ReMeshInvalidMeshes(1, &meshedBefore);
  }
  if (quadsOnly && _studio->GetParityMode() > 2)
    _studio->SetParityMode(_studio->GetParityMode() - 1);

  static const VyrSwitch optimizeConstraints("VyrQelOptimizeConstraints");
  if (optimizeConstraints.IsOn())
    VyrQelStFixBadElements(_studio, 1);

  // When failed meshes are kept, the last argument also turns off the cleaning and remeshing of
  // invalid domains inside, so they stay there to be looked at.
  if (!debug.skipInterferenceCleaning)
    VYR_TRY(CleanInterferencesAndRemesh(failed, count, !debug.keepFailedMeshes));

  if (debug.statistics)
    PrintStatistics(_studio, _meshPart, "STATS AFTER OPTIM\n", "-----------------\n");
  const RotatingQuads optimQuads = CountRotatingQuads(_studio);
  WriteSpecResult();
  // Stops the clock before the consistency check, CheckMesh and the statistics dump, so these do
  // not count in the printed times.
  times.end = VyrQelTimer(0);

  const unsigned partitions = _studio->GetNumberOfPartitions(2);
  const int domains = VyrQelTopologyServices::GetNumberOfTopologicalObjects(_topology, VyrQelTopologicalDimension::Domain);
  // A mismatch is printed and logged but does not stop the run or change its result.
  if (static_cast<int>(partitions) != domains)
  {
    if (VyrQelTraceServices::_Print)
    {
      VyrQelTraceServices::_Print->TraPrint("\nNb topological domains to mesh : %d\n", domains);
      VyrQelTraceServices::_Print->TraPrint("Nb Partitions to mesh          : %d\n", static_cast<int>(partitions));
    }
    VyrQelTraceServices::QelLogError(
        kSource, __LINE__, "\"Inconsistency between the number of Partitions 2D and number of Topological domains\"",
        E_FAIL);
  }

  // The mesh may already hold nodes and elements, so only the difference is reported: 1000 nodes
  // before and 1450 after count as 450.
  const int createdNodes = mesh->GetNumberOfNodes() - nodesBefore;
  const int createdElements = mesh->GetNumberOfElements() - elementsBefore;
  if ((createdNodes < 1 || createdElements < 1) && VyrQelTraceServices::_MshRef)
    VyrQelTraceServices::_MshRef->TraPrint("No node or element generated by GlobalMesh\n");
  VyrQelStDumpPartition(_studio, VyrQelTraceServices::_MshRef);
  PrintSummary(times, count, partitions, createdNodes, createdElements);
  if (count != 0)
    VyrQelTraceServices::Exit("\"Mesh domains failed\"", 2, kSource, __LINE__);

  CheckMesh();
  // With the statistics off this is S_FALSE, and so is the request's answer: a success all the same.
  HRESULT result = DumpStatistics(count);
  if (debug.showDomainInfos)
    ShowDomainInfos(_studio);
  WriteRotatingQuadStats(meshQuads, optimQuads);

  // The list is tested here, not the count. If it holds a partition, the outcome of registering
  // the error replaces the result of the statistics dump, and the algorithm errors are not
  // displayed.
  if (failed.GetNumberOf() > 0)
    return RegisterGlobalMeshError();
  DisplayAlgoError();
  return result;
}

// Repairs small groups locally, lets UpdateTopology deal with what still intersects, and repeats
// the local repair if either that step or the remeshing of invalid domains remeshed something.
// With cleaning on, the count restarts from 0 and ends as the result of the last cleaning; with it
// off, the caller's count and list are left alone.
HRESULT VyrQelSurfaceMesherADP::CleanInterferencesAndRemesh(VyrQelStListOfPartitions& failed, int& count,
                                                             bool cleaning)
{
  // A minimum mesh size of 5.0 gives a tolerance of 0.001.
  double tolerance = _studio->GetMinMeshSize(1) * kInterferenceToleranceRatio;
  int intersecting = 0;
  VyrQelElement** elements = nullptr;
  const HRESULT cleaned =
      CleanInterferences(tolerance, intersecting, elements, kInterferencePasses, kInterferenceGroupSize);
  // Takes over the array before the result is checked, so it is freed on the early return too.
  // Only the array is owned, not the elements it points to.
  const std::unique_ptr<VyrQelElement*[]> owned(elements);
  VYR_TRY(cleaned);

  int remeshed = 0;
  VYR_TRY(UpdateTopology(cleaning ? 1 : 0, tolerance, intersecting, elements, remeshed));

  bool again = remeshed != 0;
  if (cleaning)
  {
    count = 0;
    CleanInvalidMeshes(failed, count, 1);
    if (count > 0)
    {
      VYR_TRY(ReMeshFailedDomains(0));
      // Optimised like the domains of every other remesh: the generators' raw meshes, with their
      // flat and folded elements, would otherwise reach the part as they came.
      _studio->Optimize(0, _meshPart, 1);
      // Optimising can change which meshes are valid, so the failures are counted once more before
      // the export and the count returned is the current one.
      CleanInvalidMeshes(failed, count, 1);
      _studio->Export(1);
      again = true;
    }
  }
  if (!again)
    return S_OK;

  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelSurfaceMesherADP::GlobalMesh: Additional clean interferences done after remeshing\n");
  // Computed again, so that a minimum size changed by the remeshing is taken into account.
  tolerance = _studio->GetMinMeshSize(1) * kInterferenceToleranceRatio;
  int left = 0;
  VyrQelElement** stillIntersecting = nullptr;
  // This is the last repair: what still intersects after it is not handed on, and the array is
  // only freed. Deleting it is harmless when it is null.
  CleanInterferences(tolerance, left, stillIntersecting, kInterferencePasses, kInterferenceGroupSize);
  delete[] stillIntersecting;
  _studio->Export(1);
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::GlobalUnMesh()
{
  if (!_studio || !_meshPart)
    return E_UNEXPECTED;
  _studio->Empty(0);
  // The part follows the studio only through an export; without this line it would keep the mesh
  // that was just emptied.
  _studio->Export(1);
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::UpdateDefaultMesh()
{
  // The parameters have to be read first, because the studio is initialised from the member that
  // this call fills.
  VYR_TRY(ReadMesherParameters());
  return InitializeStudioParameters(_parameters);
}

// Loads the specs in two ranges, with the mesh capture updated in between so that the second range
// finds it current. A failed CleanUpSupports does not stop the replay: its result is returned when
// no refinements are asked for, and otherwise the result of the refinements takes its place.
HRESULT VyrQelSurfaceMesherADP::ReplayMeshSpecs(int withRefinements)
{
  if (!_studio)
    return VYR_FAIL("no studio");
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  VYR_TRY(specs->LoadSpecs(0, 1));
  VYR_TRY(UpdateMeshCapture(0));
  VYR_TRY(specs->LoadSpecs(2, 3));
  VYR_TRY(specs->ExecuteRules(VyrQelRulePhaseBeforeMesh));
  const HRESULT cleaned = specs->CleanUpSupports();
  specs->RegisterStandbySpec(nullptr, 0);
  if (withRefinements < 1)
    return cleaned;
  const HRESULT refined = SetRefinements();
  VYR_TRY(refined);
  // Has to follow SetRefinements, so that the size map takes in the new sizes before the export.
  specs->UpdateSizeMap();
  _studio->Export(1);
  return refined;
}

HRESULT VyrQelSurfaceMesherADP::RemoveMeshSpecs()
{
  if (!_studio)
    return VYR_FAIL("no studio");
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  VYR_TRY(specs->RemoveAllSpecs());
  // The partition manager is optional: without one there are no subsets to reset, and the removal
  // still succeeds.
  if (VyrIQelStPartitionManager* partitions = _studio->GetPartitionManager())
    partitions->ResetSubsets(1);
  return S_OK;
}

// Returns -1 without a studio or its constraints, 0 when the switch keeps the guides, and
// otherwise whatever RemoveGuides returns.
int VyrQelSurfaceMesherADP::RemoveMeshGuides()
{
  if (!_studio)
    return -1;
  static const VyrSwitch noRemoveGuides("VyrQelNoRemoveGuides");
  if (noRemoveGuides.IsOn())
    return 0;
  VyrIQelOptimizeConstraints* constraints = _studio->GetOptimizeConstraints();
  if (!constraints)
    return -1;
  return constraints->RemoveGuides();
}

HRESULT VyrQelSurfaceMesherADP::RegisterGlobalMeshError()
{
  VyrQelError* error = new VyrQelError("SurfaceMeshERR_0003", "VyrQelMeshersError");
  error->SetInformationOnErrorType(2);
  error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(_meshPart));
  const HRESULT registered = error->Register(_meshPart);
  // Drops the reference held since the creation, whether or not the registration succeeded; the
  // error must not be used after this.
  error->Release();
  return registered;
}

HRESULT VyrQelSurfaceMesherADP::GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& paths)
{
  // Cleared before the first check, so a caller finds null and not an old pointer when the part is
  // missing or the interface is not there.
  paths = nullptr;
  if (!part)
    return E_INVALIDARG;
  VyrIQelMesherFeature* feature = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelMesherFeature, reinterpret_cast<void**>(&feature))) || !feature)
    return VYR_FAIL("the mesher is not a mesher feature");
  // The part has to be set on the feature before its parent paths are asked for. Both outcomes
  // then run through the single Release below.
  HRESULT result = feature->SetMeshPart(part);
  if (SUCCEEDED(result))
    result = feature->GetParentPaths(paths);
  feature->Release();
  return result;
}

// Local sizes come first. The proximity step runs only with MinCellsPerGap on, and it changes the
// size map only if its check succeeded. GlobalMesh may call this twice in one run, the second time
// after resetting the size map.
HRESULT VyrQelSurfaceMesherADP::SetRefinements()
{
  if (!_studio)
    return E_UNEXPECTED;
  const HRESULT local = SetLocalSizes();
  VYR_TRY(local);
  if (!_parameters.MinCellsPerGap)
    return local;
  VyrQelProximityHelper proximity(_studio, _parameters.MeshSize, GetGrowthRatio(), _parameters.MinCellsPerGapValue);
  HRESULT result = proximity.Check(1);
  if (SUCCEEDED(result))
    result = proximity.UpdateSizeMap();
  return result;
}
