/*
 * Loads, builds and simplifies the topology of a surface mesh, and computes topology from a given
 * list of cells. Simplification is steered by the step recorded in the topology manager: a
 * topology below step 20 is built first, and one at 40 or beyond is left as it is. In between, a
 * running step is streamed, the pre-processing, main and post-processing phases follow one
 * another, and a done step is streamed before the meshability, rules and partitions are brought in
 * line. The manager, algorithms and modifier are fetched anew by the methods that need them and
 * tested before use.
 */
#include "VyrEQelTopology.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTieForwardVyrIQelTopologyEdit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopology, VyrQelExtITopology, "VyrQelTopology", "VyrQelTopologyObj",
                     "VyrQelTopology_Memory");
VYR_REGISTER_BOA(VyrIQelTopology, VyrEQelTopology);
VYR_REGISTER_TIE(VyrIQelTopologyEdit, VyrEQelTopology);

namespace
{
constexpr const char* kClassName = "VyrEQelTopology";

bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

// The unit is chosen from the allocated size and applied to both figures so that they compare
// directly: 2097152 allocated and 524288 used print as 2.0/0.5 (MB). The limits are strict, so
// exactly 1024 is still shown in bytes. The dump and the size query run even when the trace is
// off, and manager must not be null.
void PrintMemory(const char* step, double milliseconds, VyrQelTopManager* manager)
{
  manager->Dump(0);
  double allocated = 0.0;
  double used = 0.0;
  manager->SizeOf(allocated, used, 0);
  if (!PrintOn())
    return;
  const bool mega = allocated > 1048576.0;
  const bool kilo = allocated > 1024.0;
  const double divisor = mega ? 1048576.0 : kilo ? 1024.0 : 1.0;
  VyrQelTraceServices::_Print->TraPrint(
      "\n%s    CPU : %8.3f (ms)           DATABASE MEMORY (Alloc./Used) : %6.1f/%6.1f (%s)\n\n", step,
      milliseconds, allocated / divisor, used / divisor,
      mega   ? "MB"
      : kilo ? "KB"
             : "Bytes");
}

}  // namespace

VyrEQelTopology::VyrEQelTopology() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelTopology::~VyrEQelTopology() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelTopology::Load()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier)
    return E_UNEXPECTED;
  if (PrintOn())
  {
    VyrQelTraceServices::_Print->TraPut(1, "LOAD TOPOLOGY");
    VyrQelTraceServices::_Print->TraPut(2, "\n");
  }
  const double start = VyrQelTimer(0);
  HRESULT result = VyrQelExtITopology::Load();
  if (SUCCEEDED(result))
  {
    // Holds a reference on this object while the modifier works on its topology. The exits from
    // this block must each release it, including the early return for missing specifications.
    AddRef();
    VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
    if (!specifications)
    {
      Release();
      return VYR_FAIL("the topology has no mesh specifications");
    }
    // Holes are suppressed here only if the specifications ask for it and no rule is active for
    // that feature shape. This comes before the fillet propagation, which is thus created on the
    // topology without those holes.
    if (specifications->IsSuppressHoles() && !IsRuleActive(static_cast<VyrQelGeometricFeatureShape>(1)))
    {
      double diameters[2] = {0.0, 0.0};
      specifications->GetSuppressHolesValues(diameters);
      modifier->InactivateHole(diameters[0], diameters[1], 1);
    }
    result = modifier->CreateFilletPropagation();
    Release();
  }
  PrintMemory("LOAD TOPOLOGY", VyrQelTimer(0) - start, manager);
  return result;
}

HRESULT VyrEQelTopology::Build() { return DefineTopology(); }

// Thin domains are removed even if the user did not ask for a simplification. The tests that
// follow leave with S_OK when there is nothing to do, without streaming a step and without going
// through EndSimplification.
HRESULT VyrEQelTopology::Simplify()
{
  RemoveThinDomains();
  if (!IsUserAskSimplification())
    return S_OK;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!manager || !modifier)
    return E_UNEXPECTED;
  const int step = static_cast<int>(manager->GetStep());
  if (step >= 40)
    return S_OK;
  if (step < 20)
  {
    const HRESULT built = Build();
    if (FAILED(built))
      return Log("\"Failed to load Topology\"", built);
  }
  // The switch is consulted after the build, so turning simplification off still leaves a built
  // topology. Being static, it is constructed once and shared by later calls.
  static const VyrSwitch noSimplification("VyrQelNoSimplification");
  if (noSimplification.IsOn())
    return S_OK;
  if (PrintOn())
  {
    VyrQelTraceServices::_Print->TraPut(1, "SIMPLIFY TOPOLOGY");
    VyrQelTraceServices::_Print->TraPut(2, "\n");
  }
  if (FAILED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(30))))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrEQelTopology::Simplify StreamStep ( VyrQelStepAutoSimplifRunning) KO\n");
    return VYR_FAIL("the simplification's running step could not be streamed");
  }
  const double start = VyrQelTimer(0);
  VyrQelListOfTopologicalObject objects;
  // A phase runs only if the one before it succeeded. When no domain is meshed yet, the main phase
  // receives a null list instead of an empty one.
  HRESULT result = PreProcessSimplification(objects);
  if (SUCCEEDED(result))
    result = SimplifyTopology(objects.Size() ? &objects : nullptr);
  if (SUCCEEDED(result))
    result = PostProcessSimplification();
  const double elapsed = VyrQelTimer(0) - start;
  // The done step is streamed even if a phase failed, which closes the running step. The failure
  // stays in result and is dealt with by EndSimplification.
  if (FAILED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(40))))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrEQelTopology::Simplify StreamStep ( VyrQelStepAutoSimplifDone) KO\n");
    return VYR_FAIL("the simplification's done step could not be streamed");
  }
  PrintMemory("SIMPLIFY TOPOLOGY", elapsed, manager);
  return EndSimplification(result);
}

// Only a successful result marks the topology as up to date. A failed meshability reset returns at
// once, so the rules and the partitions are not reached; otherwise a failed simplification still
// goes through them and its code is returned at the end.
HRESULT VyrEQelTopology::EndSimplification(HRESULT result)
{
  if (FAILED(result))
    Log("\"Failed to simplify Topology\"", E_FAIL);
  else
    SetState(VyrQelTopologyState::UpToDate);
  // The meshability follows the topology whatever the simplification did; a failed simplification
  // stays failed once the meshability is bound again.
  if (BuildMeshabilityBasedTop())
  {
    const HRESULT reset = ResetMeshabilityFromVyrEntities();
    if (FAILED(reset))
      return reset;
    if (SUCCEEDED(result))
      result = reset;
  }
  ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
  // The studio's partitions follow the simplified topology.
  VyrIQelStPartitionManager* partitions = nullptr;
  // A missing partition manager turns even a successful simplification into E_FAIL. The pointer is
  // a plain one, so the reference obtained here is released by hand after the synchronisation.
  if (FAILED(QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) ||
      !partitions)
    return E_FAIL;
  partitions->SynchronizePartitions();
  partitions->Release();
  return result;
}

HRESULT VyrEQelTopology::Remove() { return VyrQelExtITopology::Remove(); }

// The list is rebuilt from scratch and filled before the treatments start, because they take it as
// the set of domains to leave alone. The result of the small edge suppression is dropped like the
// others, so only a missing manager or missing algorithms make this fail.
HRESULT VyrEQelTopology::PreProcessSimplification(VyrQelListOfTopologicalObject& objects)
{
  objects.RemoveAll();
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint(
        "\nSimplification Pre-processing:\n-----------------------------\n");
  manager->ActivateAllTessFace(0, nullptr);
  // The domains whose mesh is complete already: the simplification keeps away from them.
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive() || !domain->GetTopManager())
      continue;
    VyrIQelStPartition* partition = domain->GetTopManager()->GetPartitionFromTag(*domain->GetStreamNumber());
    if (partition && partition->GetMeshState() == VyrQelStMeshMeshed)
      objects.Append(domain);
  }
  // Each pre-treatment does what it can; none of them stops the simplification.
  VyrQelTopAreaManagerSimplification::InactivatePatterns(algorithms, &objects);
  // The treatments of thin areas concern open surfaces only; asked of the topology as the patterns left it.
  if (manager->GetSupportDimension() != 3 && manager->GetNumberOfExternalContours() >= 1)
  {
    VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(algorithms, &objects);
    VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(algorithms);
    if (VyrQelTopAreaManagerSimplification* areas = algorithms->GetAreaSimplification())
      areas->ManageHoleFeaturesInteractions();
  }
  SuppressSmallEdges(1);
  return S_OK;
}

// Looks at active external edges and removes the short ones, either by inactivating the edge
// itself or by dissolving one of its end vertices into a neighbouring edge. A nonzero
// checkPartitions spares edges whose partition is already meshed.
HRESULT VyrEQelTopology::SuppressSmallEdges(unsigned char checkPartitions)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !modifier || !specifications)
    return E_UNEXPECTED;
  const double simplification = specifications->GetSimplificationSize();
  const double meshSize = specifications->GetMaxSize();
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (print)
    print->TraPrint("\nBegin small edges suppression\n");
  const double start = VyrQelTimer(0);
  VyrQelListOfTopologicalObject work;
  int count = 0;
  for (VyrQelTopologicalObject* object = manager->GetFirstEdge(); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!edge->HasStatus(VyrQelTopStatus::Active) || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    if (checkPartitions && edge->GetTopManager())
      if (VyrIQelStPartition* partition = edge->GetTopManager()->GetPartitionFromTag(edge->GetTag());
          partition && partition->GetMeshState() == VyrQelStMeshMeshed)
        continue;
    // An answer of 1 means the edge itself is to go. The loop then moves on even if that
    // inactivation fails, so an edge is not treated in both ways.
    if (VyrQelTopAreaOperMicroEdge::InactivateHConfigEdge(edge, simplification, work) == 1)
    {
      VyrQelTopDomain* domain = nullptr;
      if (SUCCEEDED(modifier->InactivateEdge(edge, domain, 1, 1, nullptr)))
        ++count;
      continue;
    }
    if (!edge->IsMicroEdge(simplification, meshSize))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end || start == end)
      continue;
    // The geometric test runs only for a vertex that passed the topological one. The end vertex is
    // preferred and the start is tested only if the end is refused, so at most one vertex goes per
    // edge.
    const auto candidate = [](VyrQelTopVertex* vertex) {
      return VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 2) &&
             VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, 0.707, 0.0) > 0;
    };
    VyrQelTopVertex* chosen = candidate(end) ? end : candidate(start) ? start : nullptr;
    if (!chosen)
      continue;
    VyrQelTopEdgeWire* wire = nullptr;
    if (FAILED(modifier->InactivateVertex(chosen, wire, 1, nullptr)))
      continue;
    ++count;
    if (VyrQelTopPrint::Get() && print)
      print->TraPrint("SuppressSmallEdges : edge = %u, length = %f\n", edge->GetTag(), edge->GetLengthOnTess());
  }
  if (print)
    print->TraPrint("Number of inactivation : %d < %f \n", count, simplification);
  VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(algorithms, nullptr, 0);
  if (print)
    print->TraPrint("\nEnd small edges suppression Cpu: %8.3f (ms)\n", VyrQelTimer(0) - start);
  return S_OK;
}

// The highest dimension among the kept cells decides what is computed. Cells of dimensions 2, 1
// and 0 together give 2, so domains, wires and vertices are computed in that order with n = 3, and
// a failure stops the sequence. An empty input list gives S_FALSE.
HRESULT VyrEQelTopology::ProcessCells(VyrListPtrVyrCell& cells)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms || !algorithms->GetModifier())
    return E_UNEXPECTED;
  const int count = cells.Size();
  if (count < 1)
    return S_FALSE;
  VyrQelTessSupport* support = manager->GetTessSupport();
  VyrIQelMeshPart* part = manager->GetMeshPart();
  if (!support || !part)
    return VYR_FAIL("no tessellated support or no mesh part");
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return VYR_FAIL("the mesh part has no support");

  std::vector<VyrCell*> kept;
  std::vector<VyrQelPath*> paths;
  int dimension = 0;
  for (int i = 1; i <= count; ++i)
  {
    VyrCell* cell = cells[i];
    if (!cell || !support->GetOwner(cell))
      continue;
    kept.push_back(cell);
    // The algorithms take parallel arrays, so the one support path is repeated for each kept cell.
    // The copies hold no reference of their own, which is why a single Release at the end is
    // enough.
    paths.push_back(path);
    dimension = std::max(dimension, cell->GetDimension());
  }
  // With no cell of the support left, the vertices are still asked for, and refuse the empty list:
  // cells that build nothing are not reported as built.
  const int n = static_cast<int>(kept.size());
  HRESULT result = S_OK;
  if (dimension == 2)
  {
    result = algorithms->ComputeDomains(n, kept.data(), paths.data(), 0);
    if (SUCCEEDED(result))
      result = algorithms->ComputeWires(n, kept.data(), paths.data(), 1);
    if (SUCCEEDED(result))
      result = algorithms->ComputeVertices(n, kept.data(), paths.data());
  }
  else if (dimension == 1)
  {
    result = algorithms->ComputeWires(n, kept.data(), paths.data(), 0);
    if (SUCCEEDED(result))
      result = algorithms->ComputeVertices(n, kept.data(), paths.data());
  }
  else
    result = algorithms->ComputeVertices(n, kept.data(), paths.data());
  path->Release();
  return result;
}
