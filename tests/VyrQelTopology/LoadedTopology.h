// A body of the test support loaded by operator 001 onto a topology whose component also hands out
// an initialised algorithm layer (with its modifier) and global specifications read from the body.
#pragma once

#include "TopologyFixture.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopVertex.h"

class VyrTopologyWithAlgorithms : public VyrTestTopology
{
public:
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return algorithms; }
  VyrQelTopManagerAlgorithms* algorithms = nullptr;
};

// A body loaded by operator 001, with its algorithm layer and its global specifications.
struct VyrLoadedTopology
{
  explicit VyrLoadedTopology(VyrBody_var body) : base(body)
  {
    topology.SetManager(base.manager.get());
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    loaded = load->Execute();
    algorithms.Initialize(&topology);
    topology.algorithms = &algorithms;
    if (VyrQelTopGlobalSpecifications* specs = Manager()->GetMeshSpecs())
      specs->LoadParameters();
  }

  VyrQelTopManager* Manager() const { return base.manager.get(); }

  // The first vertex with count edges.
  VyrQelTopVertex* VertexOfDegree(int count) const
  {
    for (VyrQelTopVertex* vertex = Manager()->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      if (VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, first, second) == count)
        return vertex;
    }
    return nullptr;
  }

  // One domain on every face, its contour along the face's outer contour.
  void DomainsOnFaces()
  {
    for (VyrQelTopFace* face = Manager()->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    {
      VyrQelTopDomain* domain = Manager()->CreateDomain(face, 1);
      VyrQelTopDomainContour* contour = domain ? domain->CreateContour(1) : nullptr;
      if (!contour)
        continue;
      int count = 0;
      VyrQelTopEdgeUse** outer = face->GetFirstContour()->GetComponents(count);
      contour->AddComponents(outer, count);
    }
  }

  VyrHandle<VyrQelTopOperInactivateVertex> Inactivation(VyrQelTopVertex* vertex)
  {
    VyrHandle<VyrQelTopOperInactivateVertex> inactivation;
    inactivation.Attach(new VyrQelTopOperInactivateVertex());
    inactivation->SetTopology(&topology);
    inactivation->SetOperands(vertex, 0);
    return inactivation;
  }

  VyrTestTopologyOf base;
  VyrTopologyWithAlgorithms topology;
  VyrQelTopManagerAlgorithms algorithms;
  HRESULT loaded = E_FAIL;
};

