// Constrains ("VyrQelConstrainEdgeLocalSpec") or unconstrains ("VyrQelUnconstrainEdgeLocalSpec") the
// designated edges through the edit interface; failures are collected as geometric errors 7 and 8 and
// reported with "TopologyERR_0005" or "TopologyERR_0006".
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecConstrainEdge : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecConstrainEdge)

public:
  VyrEQelTopologySpecConstrainEdge();
  ~VyrEQelTopologySpecConstrainEdge() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;
};
