// A plate whose manager belongs to a topology that hands out its specification registry; the
// manager goes first, while the topology and the registry it knows are still there.
#pragma once

#include "TopologyFixture.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrQelList.h"
#include "VyrQelTopologySpecManager.h"

// A test topology that hands out its specification registry.
class TopologyWithRegistry : public VyrTestTopology
{
public:
  VyrQelTopologySpecManager* GetSpecificationManager() const override { return registry; }
  VyrQelTopologySpecManager* registry = nullptr;
};

struct PlateWithRegistry
{
  PlateWithRegistry()
  {
    support = std::make_unique<VyrQelTessSupport>();
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 5.0, 3.14159265358979323846 / 4.0)))
      return;
    support->UpdateEdges();
    manager = std::make_unique<VyrQelTopManager>();
    topology.SetManager(manager.get());
    topology.registry = &registry;
    if (FAILED(manager->Initialize(&topology, nullptr, support.get())))
      return;
    initialized = registry.Initialize(manager.get());
  }
  ~PlateWithRegistry()
  {
    if (manager)
      manager->Remove();
  }

  int Listed() const
  {
    VyrQelList<VyrIQelTopologySpecification> listed;
    registry.GetListOfSpec(listed);
    return listed.Size();
  }

  VyrBody_var body = VyrTestBodies::Plate();
  std::unique_ptr<VyrQelTessSupport> support;
  TopologyWithRegistry topology;
  VyrQelTopologySpecManager registry;
  std::unique_ptr<VyrQelTopManager> manager;
  HRESULT initialized = E_FAIL;
};
