// Moves the vertex of "ConnectorList" onto the edge of "SecondSupport" at "x" (a fraction of the edge, 0 at
// the start of its curve, 1 at its end, as for a cut) by cutting the edge there and inactivating the vertex
// (late type "VyrQelMoveVertexLocalSpec").
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecMoveVertex : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecMoveVertex)

public:
  VyrEQelTopologySpecMoveVertex();
  ~VyrEQelTopologySpecMoveVertex() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;

private:
  // The one object that the first path of the named support list designates.
  HRESULT GetSupportObject(VyrQelTopologicalObject*& object, const char* listName);
};
