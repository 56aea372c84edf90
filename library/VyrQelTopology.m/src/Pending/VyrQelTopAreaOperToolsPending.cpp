// Stubs of the thin-area edits until the simplification is written: each logs that it is missing
// and answers a failure.
#include "VyrQelTopAreaOperTools.h"

#include "VyrQelListOfTopologicalObject.h"

HRESULT VyrQelTopAreaOperTools::ActivateVertex(VyrQelTopAreaManager*, VyrQelTopVertex*, VyrQelTopEdge*& first,
                                               VyrQelTopEdge*& second, VyrQelArrayOfPtr*,
                                               VyrQelListOfTopologicalObject*)
{
  // Both references are cleared before the failure is returned, so a caller cannot go on with
  // edges left from an earlier call.
  first = second = nullptr;
  return VYR_NOT_YET("thin-area edits");
}

HRESULT VyrQelTopAreaOperTools::ActivateEdge(VyrQelTopAreaManager*, VyrQelTopEdge*, VyrQelTopEdgeUse* const*,
                                             VyrQelArrayOfPtr*, VyrQelListOfTopologicalObject*)
{
  // There is no output to reset here: the returned result is the caller's only sign that the edge
  // was not activated.
  return VYR_NOT_YET("thin-area edits");
}

HRESULT VyrQelTopAreaOperTools::CreateVertexOnEdge(VyrQelTopAreaManager*, VyrQelTopEdge*, double, double,
                                                   VyrQelTopVertex*& vertex, VyrQelTopEdge* edges[2],
                                                   VyrQelArrayOfPtr*, VyrQelListOfTopologicalObject*)
{
  vertex = nullptr;
  // The caller must pass room for two edges; both entries are cleared, as is the vertex, so that
  // none of them can be read as a new object.
  edges[0] = edges[1] = nullptr;
  return VYR_NOT_YET("thin-area edits");
}

HRESULT VyrQelTopAreaOperTools::CreateSplitEdge(VyrQelTopAreaManager*, VyrQelTopVertex* const*, VyrQelTopDomain*,
                                                VyrQelTopEdgeUse* const*, double, VyrQelTopEdge*& edge,
                                                VyrQelTopologicalObject*& value, VyrQelArrayOfPtr*,
                                                VyrQelListOfTopologicalObject*)
{
  // The edge and the value are cleared together, so neither can be used without the other.
  edge = nullptr;
  value = nullptr;
  return VYR_NOT_YET("thin-area edits");
}

HRESULT VyrQelTopAreaOperTools::InactivateEdge(VyrQelTopAreaManager*, VyrQelTopEdge*, VyrQelTopDomain*& domain,
                                               VyrQelArrayOfPtr*, VyrQelListOfTopologicalObject*, double,
                                               unsigned char)
{
  // A null domain goes with the failure; the edge passed in is not touched.
  domain = nullptr;
  return VYR_NOT_YET("thin-area edits");
}

HRESULT VyrQelTopAreaOperTools::InactivateVertex(VyrQelTopAreaManager*, VyrQelTopVertex*, VyrQelTopEdgeWire*& merged,
                                                 VyrQelArrayOfPtr*, VyrQelListOfTopologicalObject*, unsigned char)
{
  // A null here means that no wire was merged; the vertex keeps its state.
  merged = nullptr;
  return VYR_NOT_YET("thin-area edits");
}

void VyrQelTopAreaOperTools::InactivateSmallEdges(VyrQelTopAreaManager*, VyrQelListOfTopologicalObject& vertices,
                                                  VyrQelListOfTopologicalObject&, double, double, VyrQelArrayOfPtr*,
                                                  VyrQelListOfTopologicalObject*)
{
  VYR_NOT_YET("thin-area edits");
  // There is no result to return, so the emptied list is what the caller sees: a loop over the
  // vertices then does nothing. The second list is left as it was given.
  vertices.RemoveAll();
}
