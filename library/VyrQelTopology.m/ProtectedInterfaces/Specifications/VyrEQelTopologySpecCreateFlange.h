// Builds flange domains from the faces that the specification's own geometry link gives (late types
// "VyrQelFlangeLocalSpec", its "Obj" and "_Memory" forms). A selection needs at least one object.
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecCreateFlange : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecCreateFlange)

public:
  VyrEQelTopologySpecCreateFlange();
  ~VyrEQelTopologySpecCreateFlange() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
};
