// Merges the two edges that the first connector's geometry link designates (late type
// "VyrQelMergeEdgeLocalSpec").
#pragma once

#include "VyrQelExtITopologySpecification.h"

class VyrQelTopEdge;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrEQelTopologySpecMergeEdges : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTopologySpecMergeEdges)

public:
  VyrEQelTopologySpecMergeEdges();
  ~VyrEQelTopologySpecMergeEdges() override;

  HRESULT Apply() override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;

private:
  // E_FAIL unless the link is on the connector and designates exactly two edges.
  HRESULT GetEdgesToMerge(VyrQelTopEdge*& first, VyrQelTopEdge*& second);
  // The edge the merge of the two edges made, found among the edges between the first one's current
  // vertices; its current edges (or itself when external) are appended to objects.
  HRESULT FindMergedEdge(VyrQelListOfTopologicalObject& objects);
};
