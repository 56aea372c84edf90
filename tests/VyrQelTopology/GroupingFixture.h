// A sheet body loaded into a topology with its algorithm layer, one domain on each face, and the
// mesh sizes set for the grouping's quality measures.
#pragma once

#include "BuiltTopology.h"
#include "TopologyFixture.h"
#include "VyrMathTransformation.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperatorLoad.h"

#include <vector>


struct VyrTestDomainsOf
{
  // meshSize also serves as the largest size (1.5 of it) and the smallest (a tenth).
  // placement places the part away from its body's own frame.
  VyrTestDomainsOf(VyrBody_var sheetBody, double meshSize,
                   const VyrMathTransformation& placement = VyrMathTransformation())
      : body(sheetBody)
  {
    if (!body)
      return;
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    path->SetTransformation(placement);
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.01, 0.1, 0, meshSize, 3.14159265358979323846 / 4.0)))
      return;
    support->UpdateEdges();
    // The manager's own topology hands out the algorithm layer, as the operators ask it for it.
    topology.SetManager(managerObject.get());
    if (FAILED(managerObject->Initialize(&topology, nullptr, support.get())))
      return;
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&topology);
    if (FAILED(load->Execute()))
      return;
    algorithms.Initialize(&topology);
    topology.algorithms = &algorithms;
    if (!algorithms.GetModifier() || !manager()->GetMeshSpecs() || FAILED(algorithms.GetModifier()->InitOperators()))
      return;
    manager()->GetMeshSpecs()->SetMeshSizes(meshSize, 0.1 * meshSize, 1.5 * meshSize);
    built = SUCCEEDED(algorithms.GetModifier()->CreateDomainsFromFaces());
  }
  ~VyrTestDomainsOf()
  {
    algorithms.Remove();
    topology.algorithms = nullptr;
    if (managerObject)
      managerObject->Remove();
  }
  VyrTestDomainsOf(const VyrTestDomainsOf&) = delete;
  VyrTestDomainsOf& operator=(const VyrTestDomainsOf&) = delete;

  VyrQelTopManager* manager() const { return managerObject.get(); }
  std::vector<VyrQelTopDomain*> ActiveDomains() const
  {
    std::vector<VyrQelTopDomain*> domains;
    for (VyrQelTopDomain* domain = manager()->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        domains.push_back(domain);
    return domains;
  }
  // The active edges of the topology that two domains share.
  std::vector<VyrQelTopEdge*> InnerEdges() const
  {
    std::vector<VyrQelTopEdge*> edges;
    for (VyrQelTopEdge* edge = manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
        edges.push_back(edge);
    return edges;
  }

  VyrBody_var body;
  std::unique_ptr<VyrQelTessSupport> support = std::make_unique<VyrQelTessSupport>();
  std::unique_ptr<VyrQelTopManager> managerObject = std::make_unique<VyrQelTopManager>();
  VyrTestTopologyWithAlgorithms topology;
  VyrQelTopManagerAlgorithms algorithms;
  bool built = false;
};
