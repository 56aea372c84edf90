#include "VyrEQelTopology.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelError.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTieForwardVyrIQelTopologyEdit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopology, VyrQelExtITopology, "VyrQelTopology", "VyrQelTopologyObj",
                     "VyrQelTopology_Memory");
VYR_REGISTER_BOA(VyrIQelTopology, VyrEQelTopology);
VYR_REGISTER_TIE(VyrIQelTopologyEdit, VyrEQelTopology);

namespace
{
constexpr const char* kClassName = "VyrEQelTopology";
constexpr const char* kErrorCatalog = "VyrQelTopologyErrors";
constexpr int kEditSeverity = 2;

bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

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

// The remesh request of the manager, set for the length of one modifier call.
class RemeshRequest
{
public:
  RemeshRequest(VyrQelTopManager* manager, bool requested) : _manager(manager)
  {
    if (requested)
      _manager->SetRemeshRequested();
    else
      _manager->SetRemeshNotRequested();
  }
  ~RemeshRequest() { _manager->SetRemeshNotRequested(); }
  RemeshRequest(const RemeshRequest&) = delete;
  RemeshRequest& operator=(const RemeshRequest&) = delete;

private:
  VyrQelTopManager* _manager;
};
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
    AddRef();
    VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
    if (!specifications)
    {
      Release();
      return VYR_FAIL("the topology has no mesh specifications");
    }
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
  HRESULT result = PreProcessSimplification(objects);
  if (SUCCEEDED(result))
    result = SimplifyTopology(objects.Size() ? &objects : nullptr);
  if (SUCCEEDED(result))
    result = PostProcessSimplification();
  const double elapsed = VyrQelTimer(0) - start;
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

HRESULT VyrEQelTopology::EndSimplification(HRESULT result)
{
  if (FAILED(result))
    Log("\"Failed to simplify Topology\"", E_FAIL);
  else
    SetState(VyrQelTopologyState::UpToDate);
  if (BuildMeshabilityBasedTop())
  {
    result = ResetMeshabilityFromVyrEntities();
    if (FAILED(result))
      return result;
  }
  ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
  // The studio's partitions follow the simplified topology.
  VyrIQelStPartitionManager* partitions = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) ||
      !partitions)
    return E_FAIL;
  partitions->SynchronizePartitions();
  partitions->Release();
  return result;
}

HRESULT VyrEQelTopology::Remove() { return VyrQelExtITopology::Remove(); }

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
  const auto started = std::chrono::steady_clock::now();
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
    print->TraPrint("\nEnd small edges suppression Cpu: %8.3f (ms)\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  return S_OK;
}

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

// --- The edits --------------------------------------------------------------------------------------

namespace
{
// The guard of the edits: manager and algorithm layer, then its modifier.
HRESULT Guard(VyrQelTopManager* manager, VyrQelTopManagerAlgorithms* algorithms, bool algorithmsOnly)
{
  if ((!algorithmsOnly && !manager) || !algorithms)
    return Log("\"Failed to retreive Topology manager\"", E_FAIL);
  if (!algorithms->GetModifier())
    return Log("\"Failed to retrieve Topology modifier\"", E_FAIL);
  return S_OK;
}

HRESULT ReportFailure(VyrBaseUnknown* object, const char* key, const char* exitText, HRESULT result)
{
  VyrQelError::ReportError(key, kErrorCatalog, object, kEditSeverity);
  VyrQelTraceServices::Exit(exitText, 1, __FILE__, __LINE__);
  return result;
}
}  // namespace

HRESULT VyrEQelTopology::InactivateEdge(VyrQelTopEdge* edge, unsigned char remesh, VyrQelTopDomain*& domain)
{
  domain = nullptr;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_INVALIDARG;
  HRESULT result = S_OK;
  {
    const RemeshRequest request(manager, remesh == 1);
    result = GetTopologyManagerAlgorithms()->GetModifier()->InactivateEdge(edge, domain, 1, 1, nullptr);
  }
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0051", "\"InactivateEdge FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::ConstrainEdge(VyrQelTopEdge* edge, unsigned char constrain, int mode,
                                       unsigned char remesh)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!edge || !manager || !algorithms)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool traced = reference && reference->IsActive();
  if (constrain == 1)
  {
    modifier->StreamConstraintState(edge, 1);
    if (start != end)
    {
      modifier->StreamConstraintState(start, 1);
      modifier->StreamConstraintState(end, 1);
    }
    const HRESULT result = modifier->ActivateEdge(edge, mode);
    if (SUCCEEDED(result) && traced)
      reference->TraPrint("VyrQelTopologyConstrainEdge: Contrain %s\n", edge->IsA());
    return result;
  }
  const RemeshRequest request(manager, remesh != 0);
  modifier->StreamConstraintState(edge, 0);
  modifier->StreamConstraintState(start, 0);
  modifier->StreamConstraintState(end, 0);
  VyrQelTopDomain* domain = nullptr;
  const HRESULT result = modifier->InactivateEdge(edge, domain, mode, 1, nullptr);
  if (SUCCEEDED(result) && traced)
    reference->TraPrint("VyrQelTopologyConstrainEdge: Uncontrain %s\n", edge->IsA());
  return result;
}

HRESULT VyrEQelTopology::ActivateEdge(VyrQelTopEdge* edge)
{
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), false));
  if (!edge)
    return E_INVALIDARG;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->ActivateEdge(edge, 1);
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0052", "\"ActivateEdge FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::InactivateVertex(VyrQelTopVertex* vertex, unsigned char remesh,
                                          VyrQelTopEdgeWire*& wire)
{
  wire = nullptr;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  if (!vertex)
    return E_INVALIDARG;
  HRESULT result = S_OK;
  {
    const RemeshRequest request(manager, remesh == 1);
    result = GetTopologyManagerAlgorithms()->GetModifier()->InactivateVertex(vertex, wire, 1, nullptr);
  }
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0053", "\"InactivateVertex FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::ConstrainVertex(VyrQelTopVertex* vertex, unsigned char constrain,
                                         unsigned char remesh)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!vertex || !manager || !algorithms)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  const VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool traced = reference && reference->IsActive();
  if (constrain == 1)
  {
    VYR_TRY(modifier->StreamConstraintState(vertex, 1));
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    const HRESULT result = modifier->ActivateVertex(vertex, first, second);
    if (SUCCEEDED(result) && traced)
      reference->TraPrint("VyrQelTopologyConstrainVertex: Contrain %s\n", vertex->IsA());
    return result;
  }
  VYR_TRY(modifier->StreamConstraintState(vertex, 0));
  const RemeshRequest request(manager, remesh != 0);
  VyrQelTopEdgeWire* wire = nullptr;
  const HRESULT result = modifier->InactivateVertex(vertex, wire, 1, nullptr);
  if (SUCCEEDED(result) && traced)
    reference->TraPrint("VyrQelTopologyConstrainVertex: Uncontrain %s\n", vertex->IsA());
  return result;
}

HRESULT VyrEQelTopology::ActivateVertex(VyrQelTopVertex* vertex)
{
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  if (!vertex)
    return E_INVALIDARG;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->ActivateVertex(vertex, first, second);
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0054", "\"ActivateVertex FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::ActivateHole(VyrQelTopEdge* edge, unsigned char activate, unsigned char report)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopFaceContour* hole = manager->GetHoleContourContaining(edge, 1);
  if (!hole)
    return VYR_FAIL("the edge lies on no hole contour");
  VyrQelTopModifier* modifier = GetTopologyManagerAlgorithms()->GetModifier();
  const HRESULT result = activate == 1 ? modifier->ActivateHole(hole) : modifier->InactivateHole(hole);
  const VyrTrace* reference = VyrQelTraceServices::_MshRef;
  if (SUCCEEDED(result) && reference && reference->IsActive())
    reference->TraPrint(activate == 1 ? "VyrQelTopologyConstrainHole: Activate %s\n"
                                      : "VyrQelTopologyConstrainHole: Inactivate %s\n",
                        hole->IsA());
  if (FAILED(result) && report)
    return ReportFailure(this, activate == 1 ? "TopologyERR_0065" : "TopologyERR_0064",
                         "\"Hole Activation FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::CutEdge(VyrQelTopEdge* edge, const double point[3], double tolerance,
                                 VyrQelTopVertex*& vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second,
                                 int& status)
{
  vertex = nullptr;
  first = second = nullptr;
  status = 0;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  if (!edge)
    return E_INVALIDARG;
  if (!(tolerance >= 0.0))
  {
    VyrQelError::ReportError("TopologyERR_0055", kErrorCatalog, this, kEditSeverity);
    return VYR_FAIL("the tolerance is negative");
  }
  if (tolerance == 0.0)
    tolerance = 0.02 * specifications->GetMaxSize();
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  const double length = curve ? curve->GetLength(curve->GetNumberOfPoints() - 1) : -1.0;
  if (length + 1.0 == 1.0)
  {
    VyrQelError::ReportError("TopologyERR_0056", kErrorCatalog, this, kEditSeverity);
    return VYR_FAIL("the edge has no length on the support");
  }
  double relative = 0.0;
  if (curve && point)
  {
    double projection[3] = {0.0, 0.0, 0.0};
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(point, projection, abscissa, distance);
    relative = std::clamp(abscissa / length, 0.0, 1.0);
  }
  const std::int16_t code = GetTopologyManagerAlgorithms()->GetModifier()->CutEdgeOrBetter(
      edge, relative, tolerance, vertex, first, second, status);
  if (code >= 0 && code <= 2)
    return S_OK;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("modifier -> CutEdgeOrBetter Edge %u renvoie %i\n", edge->GetTag(),
                                          code);
  return ReportFailure(this, "TopologyERR_0057", "\"CreateVertexOnEdge FAILED\"", E_FAIL);
}

HRESULT VyrEQelTopology::CollapseEdge(VyrQelTopEdge* edge, short mode, VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  if (!edge)
    return E_INVALIDARG;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->CollapseEdge(edge, vertex, mode);
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0058", "\"CollapseEdge FAILED\"", result);
  return result;
}

namespace
{
bool MergeTest(VyrQelTopEdge* mother, VyrQelTopEdge* father)
{
  std::int16_t mode = 0;
  VyrQelTopDomain* domain = nullptr;
  return VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(mother, father, mode, domain) > 0;
}
}  // namespace

bool VyrEQelTopology::IsMergeable(VyrQelTopEdge* first, VyrQelTopEdge* second)
{
  if (!first)
    return false;
  const bool firstUsable = first->GetDegree(0) == 2 && first->IsActive();
  if (second)
  {
    if (second == first)
      return false;
    if (firstUsable || (second->GetDegree(0) == 2 && second->IsActive()))
      return MergeTest(second, first);
    return false;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetCurrentVertices(start, end);
  if (!start || !end)
    return false;
  VyrQelListOfTopologicalObject common;
  start->GetCommonObjects(end, VyrQelTopologicalDimension::Edge, common, 3, nullptr);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
  {
    if (edge && (firstUsable || edge->GetDegree(0) != 0) && MergeTest(first, edge))
      return true;
  }
  return false;
}

HRESULT VyrEQelTopology::MergeEdge(VyrQelTopEdge* first, VyrQelTopEdge* second, short mode,
                                   VyrQelTopDomain* domain, VyrQelTopEdge*& merged)
{
  merged = nullptr;
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  if (!first || !second)
    return E_INVALIDARG;
  std::int16_t status = 0;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->MergeEdgeOrBetter(
      first, second, mode, domain, status, merged);
  if (FAILED(result))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint("modifier -> MergeEdge ( Edge %u et %u) KO\n", first->GetTag(),
                                            second->GetTag());
    return ReportFailure(this, "TopologyERR_0059", "\"MergeEdge FAILED\"", result);
  }
  return result;
}

int VyrEQelTopology::IsEdgeInSameDomain(VyrQelTopEdge* edge, VyrQelTopologicalObject* object)
{
  if (!edge)
    return 0;
  if (!object)
    return 1;
  VyrQelListOfTopologicalObject common;
  edge->GetCommonObjects(object, VyrQelTopologicalDimension::Domain, common);
  for (VyrQelTopologicalObject* domain : common)
    if (domain && domain->IsActive())
      return 1;
  return 0;
}

bool VyrEQelTopology::IsVertexInSameDomain(VyrQelTopVertex* first, VyrQelTopVertex* second)
{
  if (!first)
    return false;
  if (!second)
    return true;
  VyrQelListOfTopologicalObject common;
  second->GetCommonObjects(first, VyrQelTopologicalDimension::Domain, common, 0, nullptr);
  for (VyrQelTopologicalObject* domain : common)
    if (domain && domain->IsActive())
      return true;
  return false;
}

HRESULT VyrEQelTopology::CreateEdgeInDomain(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                            VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& created)
{
  created.RemoveAll();
  if (!first || !second)
    return E_INVALIDARG;
  if (first == second)
  {
    VyrQelError::ReportError("TopologyERR_0060", kErrorCatalog, this, kEditSeverity);
    return VYR_FAIL("the two vertices are the same");
  }
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  VyrQelMapOfTopologicalObject createdMap;
  VyrQelTessCurve* curve = nullptr;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->CreateEdgeBetweenVertices(
      domain, first, second, 0, nullptr, nullptr, nullptr, 1, created, createdMap, curve, -1.0, 1);
  if (curve)
    curve->Release();
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0061", "\"CreateEdgeInDomain FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::CreateOrthogonalSplit(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, const double reference[3],
                                               VyrQelTopVertex*& created)
{
  created = nullptr;
  if (!edge || !vertex)
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopologyManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!specifications || !curve)
    return VYR_FAIL("no mesh specifications, or the edge has no curve on the support");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return E_UNEXPECTED;
  double p[3];
  vertex->GetCurrentCoor(p);
  double q[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
  const bool atEnd = vertex == start || vertex == end;
  VyrTrace* print = VyrQelTraceServices::_Print;

  // Cuts the edge at q and joins the vertex to the cut; a failed join undoes the cut and gives back
  // the edge that the undo leaves.
  HRESULT result = E_FAIL;
  auto splitAt = [&](VyrQelTopEdge* target, bool& retry) {
    retry = false;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int status = 0;
    result = CutEdge(target, q, 0.0, created, first, second, status);
    if (FAILED(result))
      return false;
    VyrQelListOfTopologicalObject edges;
    result = CreateEdgeInDomain(vertex, created, nullptr, edges);
    if (SUCCEEDED(result))
      return true;
    print->TraPrint("Echec a la creation de l'edge de split\n");
    VyrQelTopEdgeWire* wire = nullptr;
    InactivateVertex(created, 0, wire);
    created = nullptr;
    if (wire && wire->GetCurveOnSupport())
    {
      edge = wire;
      curve = wire->GetCurveOnSupport();
      retry = true;
    }
    return false;
  };

  double abscissa = 0.0;
  double distance = 0.0;
  const int found =
      curve->OrthogonalProjection(p, reference, 1e-5 * specifications->GetScaleFactor(), q, abscissa, distance);
  bool tryClosest = found == 0;
  if (found >= 1)
  {
    print->TraPrint(" Split orthogonal OK : %f, %f, %f\n", q[0], q[1], q[2]);
    bool retry = false;
    if (splitAt(edge, retry))
      return result;
    tryClosest = retry;
  }
  if (tryClosest)
  {
    print->TraPrint(" Split orthogonal KO : Essai de Closest point\n");
    if (atEnd)
      result = E_FAIL;
    else
    {
      double s = 0.0;
      double d = 0.0;
      curve->ClosestPoint(p, q, s, d);
      bool retry = false;
      if (splitAt(edge, retry))
      {
        print->TraPrint("Closest point OK  : proj = %f,%f,%f\n", q[0], q[1], q[2]);
        return result;
      }
    }
  }
  return ReportFailure(this, "TopologyERR_0062", "\"Orthogonal Projection FAILED\"", FAILED(result) ? result : E_FAIL);
}

void VyrEQelTopology::ActivateAllTessFace()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
  {
    Log("\"Failed to retreive Topology manager\"", E_FAIL);
    return;
  }
  manager->ActivateAllTessFace(0, nullptr);
}
