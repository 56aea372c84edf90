// A solid's topology built as far as its regions: the body loaded as a volume, one domain per face,
// one region per volume, as the partition hex mesher builds it before the meshability analysis, with
// the algorithm layer reachable from the loaded topology.
#pragma once

#include "BuiltTopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrStepReader.h"
#include "VyrTestCorpus.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A part of the corpus's folder of made parts, read from its file (a failed read is a failure of
// the test; the body is then null).
inline VyrBody_var VyrTestMadeBody(const std::string& name)
{
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read((VyrTestSharedFolder() + "/corpus/made/" + name).c_str(), body, &message),
            S_OK)
      << message;
  return body;
}

// Whether every vertex of the domain lies at height z (and it has one).
inline bool VyrTestDomainLiesAtHeight(VyrQelTopDomain* domain, double z)
{
  VyrQelListOfTopologicalObject vertices;
  domain->GetVertices(vertices);
  bool flat = !vertices.IsEmpty();
  for (VyrQelTopologicalObject* object : vertices)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
    flat = flat && std::abs(xyz[2] - z) < 1e-9;
  }
  return flat;
}

struct VyrTestRegionTopology
{
  explicit VyrTestRegionTopology(VyrBody_var body, double sag = 0.05, double step = 5.0) : base(body, sag, step)
  {
    if (FAILED(base.initialized))
      return;
    base.manager->SetTopologyDimension(3);
    topology.SetManager(base.manager.get());
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    if (FAILED(load->Execute()) || !base.manager->GetMeshSpecs())
      return;
    base.manager->GetMeshSpecs()->LoadParameters();
    if (FAILED(algorithms.Initialize(&topology)))
      return;
    topology.algorithms = &algorithms;
    // The manager reaches the algorithm layer through the topology it was loaded on, as in the
    // partition hex mesher.
    base.topology.SetAlgorithms(&algorithms);
    VyrQelTopModifier* modifier = algorithms.GetModifier();
    if (!modifier || FAILED(modifier->InitOperators()) || FAILED(modifier->CreateDomainsFromFaces()))
      return;
    built = modifier->CreateRegionsFromVolumes();
  }

  VyrQelTopManager& Manager() { return *base.manager; }
  VyrQelTopRegion* Region() const { return base.manager->GetFirstRegion(); }

  template <class Object>
  std::vector<Object*> Active(Object* first) const
  {
    std::vector<Object*> objects;
    for (Object* object = first; object; object = static_cast<Object*>(object->GetNext()))
      if (object->IsActive())
        objects.push_back(object);
    return objects;
  }
  std::vector<VyrQelTopEdge*> Edges() const { return Active(base.manager->GetFirstEdge()); }
  std::vector<VyrQelTopDomain*> Domains() const { return Active(base.manager->GetFirstDomain()); }
  std::vector<VyrQelTopFace*> Faces() const { return Active(base.manager->GetFirstFace()); }

  // The domain whose vertices all lie at height z, as a prism's base or top; null when none does.
  VyrQelTopDomain* CapAt(double z) const
  {
    for (VyrQelTopDomain* domain : Domains())
      if (VyrTestDomainLiesAtHeight(domain, z))
        return domain;
    return nullptr;
  }

  VyrTestTopologyOf base;
  VyrTestTopologyWithAlgorithms topology;
  VyrQelTopManagerAlgorithms algorithms;
  HRESULT built = E_FAIL;
};
