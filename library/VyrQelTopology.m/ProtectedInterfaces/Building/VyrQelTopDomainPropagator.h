// From a start domain, the domains reached across edges whose faces meet within an angle limit
// (radians) and whose mean curvature stays below the same limit (unless propagation is free).
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrResult.h"

class VyrQelTopDomain;
class VyrQelTopEdge;

class VyrQelTopDomainPropagator
{
public:
  VyrQelTopDomainPropagator(VyrQelTopDomain* domain, unsigned char freePropagation, double limit);
  VyrQelTopDomainPropagator(const VyrQelTopDomainPropagator&) = delete;
  VyrQelTopDomainPropagator& operator=(const VyrQelTopDomainPropagator&) = delete;
  virtual ~VyrQelTopDomainPropagator();

  // Appends the propagated domains; E_INVALIDARG without start domain or when none was found.
  HRESULT GetListOfDomains(VyrQelListOfTopologicalObject& domains);

private:
  HRESULT ComputeDomainCurvature(VyrQelTopDomain* domain, double& curvature);
  HRESULT GetPropagatedDomainOnEdge(VyrQelTopEdge* edge, VyrQelTopDomain* domain, VyrQelTopDomain*& next);

  VyrQelListOfTopologicalObject _Domains;
  VyrQelListOfTopologicalObject _CrossedEdges;
  VyrQelTopDomain* _StartDomain = nullptr;
  unsigned char _FreePropagation = 0;
  double _Limit = 0.0;
};
