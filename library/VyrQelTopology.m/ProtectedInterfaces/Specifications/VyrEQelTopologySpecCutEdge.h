// Cuts the one edge that the first connector designates at the relative position "x" (a fraction of the edge,
// 0 at the start of its curve, 1 at its end). Late type "VyrQelCutEdgeLocalSpec". A failed cut is reported
// like the other specifications' failures.
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecCutEdge : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecCutEdge)

public:
  VyrEQelTopologySpecCutEdge();
  ~VyrEQelTopologySpecCutEdge() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;
};
