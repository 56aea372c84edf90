// Groups the faces of the specification's geometry link into one domain, keeping their internal edges when
// "KeepConstraints" (or the switch "VyrQelKeepInternalEdges") asks. Late type "VyrQelGroupingLocalSpec".
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecGrouping : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecGrouping)

public:
  VyrEQelTopologySpecGrouping();
  ~VyrEQelTopologySpecGrouping() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
};
