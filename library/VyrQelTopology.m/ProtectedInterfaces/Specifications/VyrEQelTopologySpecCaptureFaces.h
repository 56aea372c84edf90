// Captures the faces of another mesh part ("MeshSources", one path) named by "ConnectorList" into the
// topology, within "Tolerance" (a length). Late types "VyrQelStudioFaceCaptureSpec" and its "_Memory" form.
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecCaptureFaces : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecCaptureFaces)

public:
  VyrEQelTopologySpecCaptureFaces();
  ~VyrEQelTopologySpecCaptureFaces() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
};
