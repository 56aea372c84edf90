// A sheet body loaded into a topology with its algorithm layer, one domain on each face, and the
// mesh sizes set for the grouping's quality measures.
#pragma once

#include "TopologyFixture.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperatorLoad.h"

#include <vector>

class VyrTestTopologyWithAlgorithms : public VyrTestTopology
{
public:
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return algorithms; }
  VyrQelTopManagerAlgorithms* algorithms = nullptr;
};

struct VyrTestDomainsOf
{
  // meshSize also serves as the largest size (1.5 of it) and the smallest (a tenth).
  VyrTestDomainsOf(VyrBody_var body, double meshSize) : base(body, 0.01, meshSize)
  {
    if (FAILED(base.initialized))
      return;
    topology.SetManager(base.manager.get());
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    if (FAILED(load->Execute()))
      return;
    algorithms.Initialize(&topology);
    topology.algorithms = &algorithms;
    if (!algorithms.GetModifier() || !manager()->GetMeshSpecs() || FAILED(algorithms.GetModifier()->InitOperators()))
      return;
    manager()->GetMeshSpecs()->SetMeshSizes(meshSize, 0.1 * meshSize, 1.5 * meshSize);
    built = SUCCEEDED(algorithms.GetModifier()->CreateDomainsFromFaces());
  }

  VyrQelTopManager* manager() const { return base.manager.get(); }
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

  VyrTestTopologyOf base;
  VyrTestTopologyWithAlgorithms topology;
  VyrQelTopManagerAlgorithms algorithms;
  bool built = false;
};
