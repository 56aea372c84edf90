// The simplification driver of the topology components.

#include "VyrBaseUnknown.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrQelExtITopology.h"

#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cstdlib>

namespace
{
constexpr int kSimplificationInProgress = 0x4;

bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }
}  // namespace

HRESULT VyrQelExtITopology::Simplify()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  RemoveThinDomains();
  if (!manager->IsSimplificationRequested())
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  const int step = static_cast<int>(manager->GetStep());
  if (step >= 40)
    return S_OK;
  if (step < 20)
  {
    const HRESULT built = Build();
    if (FAILED(built))
      return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Failed to load Topology\"", built);
  }
  if (PrintOn())
  {
    VyrQelTraceServices::_Print->TraPut(1, "SIMPLIFY TOPOLOGY ");
    VyrQelTraceServices::_Print->TraPut(2, "\n");
  }
  if (FAILED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(30))))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelExtITopology::Simplify StreamStep ( VyrQelStepAutoSimplifRunning) KO\n");
    return E_FAIL;
  }
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  static const VyrSwitch sizeFactor("VyrQelSimplificationSizeFactor");
  const double keptSize = specifications->GetSimplificationSize();
  if (sizeFactor.IsOn())
    specifications->SetSimplificationSize(sizeFactor.DoubleValue() * specifications->GetMaxSize());

  const double start = VyrQelTimer(0);
  VyrQelListOfTopologicalObject objects;
  HRESULT result = PreProcessSimplification(objects);
  if (SUCCEEDED(result))
    result = SimplifyTopology(&objects);
  if (SUCCEEDED(result))
    result = PostProcessSimplification();
  const double elapsed = VyrQelTimer(0) - start;
  if (sizeFactor.IsOn())
    specifications->SetSimplificationSize(keptSize);

  if (FAILED(modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(40))))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelExtITopology::Simplify StreamStep ( VyrQelStepAutoSimplifDone) KO\n");
    return E_FAIL;
  }
  manager->Dump(0);
  double allocated = 0.0;
  double used = 0.0;
  manager->SizeOf(allocated, used, 0);
  if (PrintOn())
  {
    const bool mega = allocated > 1048576.0;
    const bool kilo = allocated > 1024.0;
    const double divisor = mega ? 1048576.0 : kilo ? 1024.0 : 1.0;
    VyrQelTraceServices::_Print->TraPrint("\nSIMPLIFY TOPOLOGY    CPU : %8.3f (ms)           DATABASE MEMORY "
                                          "(Alloc./Used) : %6.1f/%6.1f (%s)\n\n",
                                          elapsed, allocated / divisor, used / divisor,
                                          mega   ? "MB"
                                          : kilo ? "KB"
                                                 : "Bytes");
    VyrQelTraceServices::_Print->TraPrint("\nSIMPLIFY TOPOLOGY    CPU : %8.3f (ms)\n", elapsed);
  }
  ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));

  // The studio's partitions follow the simplified topology.
  VyrIQelStPartitionManager* partitions = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) || !partitions)
    return E_FAIL;
  partitions->SynchronizePartitions();
  partitions->Release();
  return result;
}

HRESULT VyrQelExtITopology::SimplifyTopology(VyrQelListOfTopologicalObject* objects)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopAreaManagerSimplification* areas = algorithms ? algorithms->GetAreaSimplification() : nullptr;
  if (!manager || !areas)
    return E_UNEXPECTED;
  const bool wasRunning = manager->IsFlagged(kSimplificationInProgress) != 0;
  manager->SetFlag(kSimplificationInProgress);
  VyrQelTopGrouping::ResetFlags(manager);
  areas->Initialize();
  areas->PrepareFeatures(objects);
  areas->Simplify(objects, 0);
  algorithms->CreateAreaSimplification(1);
  if (!wasRunning)
    manager->SetNotFlag(kSimplificationInProgress);
  return S_OK;
}

HRESULT VyrQelExtITopology::PostProcessSimplification()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_FAIL;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications || !manager->GetTopology())
    return E_UNEXPECTED;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint(
        "\nSimplification Post-processing:\n-----------------------------\n");
  if (manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() == 0)
    VYR_NOT_YET("removal of sliver domains after the simplification");
  if (specifications->GetMaxVertexTangencyAngle() > 1e-6)
  {
    int count = 0;
    modifier->ConcateEdge(specifications->GetMaxVertexTangencyAngle(),
                          specifications->GetSimplificationSize(), count, 0.1 * specifications->GetMaxSize(),
                          0, 0, 1, nullptr);
  }
  VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality(algorithms);
  return S_OK;
}

HRESULT VyrQelExtITopology::RemoveThinDomains()
{
  static const VyrSwitch removeThinDomains("VyrQelRemoveThinDomains");
  if (!removeThinDomains.IsOn())
    return S_FALSE;
  if (!GetTopologyManager())
    return E_FAIL;
  return VYR_NOT_YET("removal of thin domains");
}

HRESULT VyrQelExtITopology::NewThinAreaCode()
{
  if (!GetTopologyManager())
    return E_UNEXPECTED;
  static const VyrSwitch newThinArea("VyrQelNewThinArea");
  if (!newThinArea.IsOn())
    return S_OK;
  VYR_NOT_YET("widths of the thin areas of each domain");
  return S_OK;
}

HRESULT VyrQelExtITopology::ManageEmptyCompositeLaminate()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!algorithms || !GetMeshPart())
    return E_UNEXPECTED;
  algorithms->RemoveDegeneratedDomains();
  VyrBaseUnknown* component = GetMeshPart()->GetComponent("Topology");
  if (!component)
    return E_FAIL;
  VyrRawCollPV emptyCells;
  if (VyrIQelCompositeDataInfo_var info(component); info && info->IsCompositeData())
    info->GetCompositeEntries(emptyCells);
  if (emptyCells.Size() == 0)
    return S_OK;
  return algorithms->ManageEmptyCompositeLaminate(emptyCells);
}
