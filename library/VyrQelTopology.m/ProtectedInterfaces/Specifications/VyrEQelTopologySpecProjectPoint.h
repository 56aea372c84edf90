// Projects the CAD points of "ConnectorList" into the topology as vertices, within "ToleranceValue" (a
// length, at least 1e-6), onto the geometry unless "ProjectOnGeometry" is 1. Late types
// "VyrQelExternalPointLocalSpec" and its "_Memory" form.
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecProjectPoint : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecProjectPoint)

public:
  VyrEQelTopologySpecProjectPoint();
  ~VyrEQelTopologySpecProjectPoint() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
};
