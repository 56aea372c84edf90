// Stubs of the thin-area edits until the simplification is written: each logs that it is missing
// and answers a failure.
#include "VyrQelTopAreaOperTools.h"

HRESULT VyrQelTopAreaOperTools::ActivateVertex(VyrQelTopAreaManagerSimplification*, VyrQelTopVertex*,
                                               VyrQelTopEdge*& first, VyrQelTopEdge*& second, VyrQelArrayOfPtr&,
                                               VyrQelListOfTopologicalObject&)
{
  first = second = nullptr;
  return VYR_NOT_YET("thin-area edits");
}

HRESULT VyrQelTopAreaOperTools::ActivateEdge(VyrQelTopAreaManagerSimplification*, VyrQelTopEdge*, int,
                                             VyrQelArrayOfPtr&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("thin-area edits");
}

HRESULT VyrQelTopAreaOperTools::CreateVertexOnEdge(VyrQelTopAreaManagerSimplification*, VyrQelTopEdge*, double,
                                                   double, VyrQelTopVertex*& vertex, VyrQelTopEdge* edges[2],
                                                   VyrQelArrayOfPtr&, VyrQelListOfTopologicalObject&)
{
  vertex = nullptr;
  edges[0] = edges[1] = nullptr;
  return VYR_NOT_YET("thin-area edits");
}
