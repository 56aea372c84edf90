// Constrains ("VyrQelConstrainVertexLocalSpec") or unconstrains ("VyrQelUnconstrainVertexLocalSpec") the
// designated vertices; failures are geometric errors 3 and 4, reported with "TopologyERR_0001" or
// "TopologyERR_0002".
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecConstrainVertex : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecConstrainVertex)

public:
  VyrEQelTopologySpecConstrainVertex();
  ~VyrEQelTopologySpecConstrainVertex() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;
};
