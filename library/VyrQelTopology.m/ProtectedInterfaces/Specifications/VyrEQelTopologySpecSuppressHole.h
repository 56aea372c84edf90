// Suppresses ("VyrQelConstrainHoleLocalSpec") or restores ("VyrQelUnconstrainHoleLocalSpec") the holes whose
// edges the geometry link of "ConnectorList" gives.
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecSuppressHole : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecSuppressHole)

public:
  VyrEQelTopologySpecSuppressHole();
  ~VyrEQelTopologySpecSuppressHole() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;

private:
  // Whether the host object is of the constrain kind (asked on every call).
  bool IsConstrainKind();
  // The hole edges, as components; emptied first.
  void GetHoleEdges(VyrQelList<VyrBaseUnknown>& edges);
};
