// The simplification driver of the topology components.

#include "VyrBaseUnknown.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrQelExtITopology.h"

#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelThinArea.h"
#include "VyrQelThinAreaEdge.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopComp.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPoint.h"
#include "VyrQelTopPointServices.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <utility>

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
  // The thin areas found on the chains of points are only traced: everything is freed after each domain.
  VyrQelTopManager* manager = GetTopologyManager();
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    int count = 0;
    int numberOfComponents = 0;
    double* coordinates = nullptr;
    double* widths = nullptr;
    VyrQelTopComp** components = nullptr;
    VyrQelThinArea** areas = nullptr;
    int numberOfAreas = 0;
    if (FAILED(VyrQelTopPointServices::ComputeWidths2(domain, count, numberOfComponents, coordinates, widths,
                                                      components)))
      VyrQelTraceServices::_Print->TraPrint(" Echec de calcul de Widths sur le domaine %d\n",
                                            domain->GetTag());
    if (FAILED(VyrQelTopPointServices::SuppressUselessPoints(manager, components, numberOfComponents)))
      VyrQelTraceServices::_Print->TraPrint(" Echec de suppression des points\n");
    if (FAILED(VyrQelTopPointServices::ReorderPointsInComp(manager, components, numberOfComponents)))
      VyrQelTraceServices::_Print->TraPrint(" Echec de Reorder des points\n");
    if (FAILED(VyrQelTopPointServices::SetTags2(manager, components, numberOfComponents, numberOfAreas)))
      VyrQelTraceServices::_Print->TraPrint(" Echec de Reorder de SetTags2\n");
    if (FAILED(VyrQelTopPointServices::BuildThinArea(components, numberOfComponents, numberOfAreas, areas)))
      VyrQelTraceServices::_Print->TraPrint(" Echec de BuildThinArea\n");
    for (int i = 0; areas && i < numberOfAreas; ++i)
      if (areas[i] && FAILED(VyrQelTopPointServices::SetExactExtremity(manager, areas[i])))
        VyrQelTraceServices::_Print->TraPrint(" Echec de SetExactExtremity\n");
    for (int i = 0; areas && i < numberOfAreas; ++i)
      if (areas[i])
      {
        delete[] areas[i]->points;
        delete areas[i];
      }
    delete[] areas;
    for (int i = 0; components && i < numberOfComponents; ++i)
    {
      VyrQelTopComp* component = components[i];
      if (!component)
        continue;
      if (component->lastSegment)
        component->lastSegment->next = nullptr;
      for (VyrQelThinAreaEdge* segment = component->firstSegment; segment;)
        delete std::exchange(segment, segment->next);
      if (component->lastPoint)
        component->lastPoint->next = nullptr;
      for (VyrQelTopPoint* point = component->firstPoint; point;)
        delete std::exchange(point, point->next);
      delete component;
    }
    delete[] components;
    delete[] coordinates;
    delete[] widths;
  }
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
