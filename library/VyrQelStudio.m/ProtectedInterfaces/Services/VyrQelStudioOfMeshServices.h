// Services of studios built on existing meshes: the elements a quality filter selects as host
// entities, and the shortest path of edges between two objects of a studio. Only the members
// that the studio's tools call are declared yet.
#pragma once

#include "VyrResult.h"

class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrMathVector;
class VyrQelListOfFEEntities;
class VyrQelStEdge;
class VyrQelStListOfObjects;
class VyrQelStNode;
struct VyrQelStFilterNodes;
class VyrQelStObject;
struct VyrQelStQualityFilter;

class VyrQelStudioOfMeshServices
{
public:
  // Keeps in (or, for a list that maps to no studio object, fills) the entity list the elements
  // that the filter selects with the criteria set.
  static HRESULT AddElements(VyrIQelStudio* studio, VyrQelListOfFEEntities& elements, VyrIQelCriteriaSet* criteriaSet,
                             const VyrQelStQualityFilter* filter);
  // The edges of the cheapest path from the start edge to the target (node, edge or face),
  // avoiding `avoided` when given; the list stays empty when there is no path. E_INVALIDARG for a
  // null or equal start and target. The cost is a length in millimetres.
  static HRESULT ComputeShortestEdgePath(VyrQelStEdge* start, VyrQelStObject* target, VyrQelStObject* avoided,
                                         VyrQelStListOfObjects& edges, double& cost);
  // A work studio on the studio, with its modes, sizes and criteria sets (equalised with the given
  // sets when there are), a specs manager, a boundary mesh and a 1D mesher manager; the caller holds
  // one reference.
  static HRESULT BuildWorkStudio(VyrIQelStudio* studio, VyrIQelStudio*& workStudio, VyrIQelCriteriaSet* first,
                                 VyrIQelCriteriaSet* second);
  // In the work studio, the sub-domains of `domain` that the edges (at least two) bound; the nodes
  // go to the domains that surround them.
  static HRESULT BuildDomains(VyrIQelStudio* workStudio, VyrIQelStPartition* domain, VyrQelStListOfObjects& edges,
                              VyrQelStListOfObjects& nodes);
  // The nodes strictly between `start` and `end` on the shortest path along mesh edges, from the
  // end towards the start, crossing only what the filter lets through; a negative maximum number
  // of expansions sets no limit. E_INVALIDARG for a null or equal pair, E_FAIL when no path.
  static HRESULT ComputeShortestNodePath(VyrQelStNode* start, VyrQelStNode* end, VyrQelStListOfObjects& nodes,
                                         const VyrQelStFilterNodes* filter, int maxExpansions, bool heuristic);
  // The one element holding every node of both objects; E_FAIL when there is none or several.
  static HRESULT GetCommonFace(VyrQelStObject* first, VyrQelStObject* second, VyrQelStObject*& face);
  // The unit normal at a node (its faces, else its edges), an edge (its faces, else a direction
  // across it) or a face; a null vector when nothing gives one.
  static HRESULT ComputeNormal(VyrQelStObject* object, VyrMathVector& normal);
};
