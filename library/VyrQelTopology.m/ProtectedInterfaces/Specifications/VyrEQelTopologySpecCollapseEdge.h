// Collapses the one edge that the first connector's geometry link designates (late type
// "VyrQelCollapseEdgeLocalSpec"). Errors are not cleared before an application.
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecCollapseEdge : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecCollapseEdge)

public:
  VyrEQelTopologySpecCollapseEdge();
  ~VyrEQelTopologySpecCollapseEdge() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;
};
