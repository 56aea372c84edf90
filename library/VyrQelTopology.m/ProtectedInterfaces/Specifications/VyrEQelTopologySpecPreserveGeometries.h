// Keeps the CAD cells of "ConnectorList" in the topology (late types "VyrQelPreserveGeometries" and its
// "_Memory" form).
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecPreserveGeometries : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecPreserveGeometries)

public:
  VyrEQelTopologySpecPreserveGeometries();
  ~VyrEQelTopologySpecPreserveGeometries() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
};
