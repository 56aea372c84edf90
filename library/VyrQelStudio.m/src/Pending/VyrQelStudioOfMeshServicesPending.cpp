// Services of studios on existing meshes that are not written yet.
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStudioOfMeshServices.h"

// Empties the path outputs and does no search; only ComputeShortestEdgePath checks its arguments.
HRESULT VyrQelStudioOfMeshServices::AddElements(VyrIQelStudio*, VyrQelListOfFEEntities&, VyrIQelCriteriaSet*,
                                                const VyrQelStQualityFilter*)
{
  return VYR_NOT_YET("VyrQelStudioOfMeshServices::AddElements");
}

HRESULT VyrQelStudioOfMeshServices::ComputeShortestEdgePath(VyrQelStEdge* start, VyrQelStObject* target,
                                                            VyrQelStObject*, VyrQelStListOfObjects& edges,
                                                            double& cost)
{
  // Cleared ahead of the argument test, so that a refused call also leaves an empty list and a
  // cost of 0.0.
  edges.Reset();
  cost = 0.0;
  // The edge is cast to its base so that both sides compare as the same object type; a path from
  // an edge to itself is refused.
  if (!start || !target || static_cast<VyrQelStObject*>(start) == target)
    return E_INVALIDARG;
  return VYR_NOT_YET("VyrQelStudioOfMeshServices::ComputeShortestEdgePath");
}

HRESULT VyrQelStudioOfMeshServices::ComputeShortestNodePath(VyrQelStNode*, VyrQelStNode*, VyrQelStListOfObjects& nodes,
                                                            const VyrQelStFilterNodes*, int, bool)
{
  nodes.Reset();
  return VYR_NOT_YET("VyrQelStudioOfMeshServices::ComputeShortestNodePath");
}
