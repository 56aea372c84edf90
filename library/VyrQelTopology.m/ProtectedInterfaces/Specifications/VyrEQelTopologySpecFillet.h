// Gives the fillet faces of the specification's geometry link their own domains, and adds fillet-rib features
// to the caller's list (late type "VyrQelStudioFilletSpec").
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecFillet : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecFillet)

public:
  VyrEQelTopologySpecFillet();
  ~VyrEQelTopologySpecFillet() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT RecognizeFeatures(VyrQelList<VyrQelGeometricFeature>& features) override;
};
