// Services of studios built on existing meshes: a studio of mesh for a mesh part, entity sets or a
// group, conversions between host entities and studio objects, work studios and the rating of
// their elements, shortest paths and common faces, normals.
//
// A class of static functions only: nothing is kept between calls. Every function answers a result
// code and throws nothing.
#pragma once

#include "VyrQelStNodeFilter.h"
#include "VyrQelStPropagateMode.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>

template <class T>
class VyrQelList;

class VyrIQelCriteriaSet;
class VyrIQelGroup;
class VyrIQelMeshPart;
class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrMathLine;
class VyrMathVector;
class VyrQelElement;
class VyrQelExtIStPartition2D;
class VyrQelFEEntities;
class VyrQelFace;
class VyrQelEdge;
class VyrQelListOfFEEntities;
class VyrQelStFace;
class VyrQelStRegion;
class VyrQelStVisu;
class VyrQelStudioOfMesh;
class VyrQelStEdge;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStNode;
struct VyrQelStFilterNodes;

// What node searches learn of the nodes they meet, whatever their ends and filter: the number of
// faces around each, the triangles among them, whether that number suits the node's angle, its
// steps (linked nodes, lengths, whether a face that is not frozen carries the edge), whether it is
// frozen or on a locked edge partition; and the outcome of each search by its ends and filter. It
// holds only while none of these changes: whoever keeps one across several searches clears it (or
// drops it) at any change of the mesh, of a node's place, or of what is frozen or locked.
class VyrQelStNodeSearchMemo
{
public:
  VyrQelStNodeSearchMemo();
  ~VyrQelStNodeSearchMemo();
  VyrQelStNodeSearchMemo(const VyrQelStNodeSearchMemo&) = delete;
  VyrQelStNodeSearchMemo& operator=(const VyrQelStNodeSearchMemo&) = delete;

  void Clear();
  // The number of nodes known.
  int GetNumberOf() const;

  class Table;
  Table& Known() { return *_Table; }

private:
  std::unique_ptr<Table> _Table;
};
class VyrQelStObject;
struct VyrQelStQualityFilter;

class VyrQelStudioOfMeshServices
{
public:
  // A new studio of the mesh part holding its whole mesh; the caller holds one reference and
  // removes the studio. E_INVALIDARG for no part or a part of the kind "Connection"; a failed
  // import leaves no studio and returns its code.
  static HRESULT GetStudioFromMP(VyrIQelMeshPart* part, VyrQelStudioOfMesh*& studio);
  // A new studio holding the faces and elements of the sets (in one volume work partition), on
  // the mesh manager that the first set's path leads to. E_INVALIDARG for no set, E_FAIL without
  // path or manager; when the last creation failed, no studio and its code.
  static HRESULT GetStudioFromFEEntities(VyrQelListOfFEEntities* entities, VyrQelStudioOfMesh*& studio);
  // The same on the entity sets of a group.
  static HRESULT GetStudioFromGroup(VyrIQelGroup* group, VyrQelStudioOfMesh*& studio);
  // The studio objects of the entities, in order (nodes, element edges, element faces, surface
  // elements; mid-side nodes never), appended or, with `reset`, in place of the list's content;
  // duplicates dropped unless `keepDuplicates`. Entities without studio object are skipped.
  static HRESULT FEEntitiesList2StObjectsList(VyrIQelStudio* studio, const VyrQelListOfFEEntities& entities,
                                              VyrQelStListOfObjects& objects, unsigned char reset,
                                              unsigned char keepDuplicates);
  // The host entities of the objects: one new set for each kind met, in the order nodes, element
  // edges, element faces (of a solid mesh), elements (faces of a surface mesh), appended to the
  // list or, with `reset`, in place of its content. Regions give nothing. E_FAIL for an edge that
  // is not an edge of one or two faces, and then nothing is appended.
  static HRESULT StObjectsList2FEEntitiesList(VyrIQelStudio* studio, const VyrQelStListOfObjects& objects,
                                              VyrQelListOfFEEntities& entities, unsigned char reset);
  // The element face that a studio face stands for: its element, else the element of its first
  // region. S_FALSE and the empty record when the element has no such face.
  static HRESULT FindFace(VyrQelStFace* face, VyrQelFace& found);
  // The same within the element of the region.
  static HRESULT FindFace(VyrQelStFace* face, VyrQelStRegion* region, VyrQelFace& found);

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
  // The studio's general, condense and shape criteria sets loaded from their files, for triangles
  // (type 1) or quadrangles (any other type); the first load failure is returned.
  static HRESULT SetCriteria(VyrIQelStudio* studio, int type);
  // The elements in error and in warning, rated with the reference set (the set of the studio's
  // mesh part, else its general set) and, unless `referenceOnly`, confirmed by a second set (the
  // given one, else the user set, else the general set); the average of their qualities.
  static HRESULT ComputeBadElements(VyrIQelStudio* studio, const VyrQelStListOfObjects& elements,
                                    VyrQelStListOfObjects& errors, VyrQelStListOfObjects& warnings, double& average,
                                    unsigned char referenceOnly, VyrIQelCriteriaSet* criteriaSet);
  // In the work studio, one new domain for each connected group of main faces within one main
  // domain, bounded by edge and vertex partitions built from the group's contours, holding copies
  // of the faces and of the free nodes that lie inside it. The faces are filtered (those along an
  // edge partition that crosses a partial group go) and reordered by groups; the nodes handed to a
  // domain leave the list.
  static HRESULT BuildDomains(VyrIQelStudio* workStudio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& nodes);
  // The same, also deciding which specs of the main studio follow the faces into the work studio
  // (appended to `specs`); the domains of the faces of the other specs come first and are appended
  // to `partitions`.
  static HRESULT BuildDomains(VyrIQelStudio* workStudio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& nodes,
                              VyrQelStListOfPartitions& partitions, VyrQelList<VyrIQelStSpec>& specs);
  // In the work studio, an empty domain for the hole that the main edges (at least two, the outer
  // contour and those of islands) bound, with a vertex partition for each free node inside it;
  // with `fill`, the work studio's support gets a patch over the hole. The main domain of the hole
  // must be clear from the edges, else the user error "MeshEditing_0018". The specs that can follow
  // are appended to `specs`.
  static HRESULT BuildContourDomains(VyrIQelStudio* workStudio, VyrQelStListOfObjects& edges,
                                     VyrQelStListOfObjects& nodes, unsigned char fill,
                                     VyrQelList<VyrIQelStSpec>& specs);
  // In the work studio, the sub-domain of the main `domain` that the edges (at least two) bound,
  // empty, with a vertex partition for each node.
  static HRESULT BuildDomains(VyrIQelStudio* workStudio, VyrIQelStPartition* domain, VyrQelStListOfObjects& edges,
                              VyrQelStListOfObjects& nodes);
  // The nodes strictly between `start` and `end` on the shortest path along mesh edges, from the
  // end towards the start, crossing only what the filter lets through; a negative maximum number
  // of expansions sets no limit. E_INVALIDARG for a null or equal pair, E_FAIL when no path.
  static HRESULT ComputeShortestNodePath(VyrQelStNode* start, VyrQelStNode* end, VyrQelStListOfObjects& nodes,
                                         const VyrQelStFilterNodes* filter, int maxExpansions, bool heuristic);
  // The same search, reading from `memo` what earlier searches learnt of the nodes it meets and
  // adding what it learns. The answer is the one the search above gives.
  static HRESULT ComputeShortestNodePath(VyrQelStNode* start, VyrQelStNode* end, VyrQelStListOfObjects& nodes,
                                         const VyrQelStFilterNodes* filter, int maxExpansions, bool heuristic,
                                         VyrQelStNodeSearchMemo& memo);
  // The one element holding every node of both objects; E_FAIL when there is none or several.
  static HRESULT GetCommonFace(VyrQelStObject* first, VyrQelStObject* second, VyrQelStObject*& face);
  // The unit normal at a node (its faces, else its edges), an edge (its faces, else a direction
  // across it) or a face; a null vector when nothing gives one.
  static HRESULT ComputeNormal(VyrQelStObject* object, VyrMathVector& normal);
  // The mean edge length of the partitions (E_INVALIDARG for none), or of the whole studio (0
  // without edges); the switch "VyrQelStMeshSize" imposes the studio's.
  static HRESULT ComputeSizes(VyrQelStListOfPartitions& partitions, double& size);
  static HRESULT ComputeSizes(VyrIQelStudio* studio, double& size);
  // The area of the faces; an object that is not a face stops the sum with E_INVALIDARG.
  static HRESULT ComputeFacesArea(const VyrQelStListOfObjects& faces, double& area);
  // At a node of the free boundary, the unit direction in the faces' plane that points out across
  // it; E_FAIL at a node with fewer than two free edges.
  static HRESULT ComputeOffset(VyrQelStObject* node, VyrMathVector& offset);
  // The element edges of the studio's edges of one face, added to a set of element edges.
  static HRESULT ComputeFreeEdges(VyrIQelStudio* studio, VyrQelFEEntities* entities);
  // The nodes without edge.
  static HRESULT GetFreeNodes(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes);
  // The host nodes of the picked nodes (all of the studio when none is picked) that the filter
  // keeps, added to the set; E_FAIL for an unknown filter.
  static HRESULT GetSelectedNodes(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelStNodeFilter filter,
                                  VyrQelFEEntities* entities);
  // The element edges (and nodes) of the whole boundary of the hole that the picked free edge (one
  // element edge) bounds, with the islands inside it or, for an island, the contour around it and
  // its other islands; in a new list for the caller. The empty edge partitions beside meshed areas
  // are meshed first with the element size (the studio's mesh size when not positive). S_FALSE
  // when the mesh has no free edge; E_FAIL when the edge is not free or the hole is one of the
  // topology.
  static HRESULT FindContour(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelListOfFEEntities*& contour,
                             double size);
  // The same for the free contour nearest to the line among those whose box it crosses (never the
  // outer boundary of a mesh without edge partitions); S_OK also when there is none.
  static HRESULT FindContour(VyrIQelStudio* studio, const VyrMathLine* line, VyrQelListOfFEEntities*& contour,
                             double size);
  // The picked entities grown along the mesh by the mode (angles in radians), written into `out`
  // as entities of the picked kind: nodes, element edges or faces, or elements (1D elements grow
  // as edges, 2D ones as faces, with `second` as the added-only switch of faces). The picks stay
  // only with `keepPicks`. E_INVALIDARG when nothing picked has a studio object.
  static HRESULT PropagateFEEntities(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelStPropagateMode mode,
                                     double threshold, VyrQelFEEntities* out, unsigned char keepPicks,
                                     unsigned char second);
  static HRESULT PropagateNode(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelStPropagateMode mode,
                               double threshold, VyrQelFEEntities* out, unsigned char keepPicks);
  static HRESULT PropagateEdge(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelStPropagateMode mode,
                               double threshold, VyrQelFEEntities* out, unsigned char keepPicks);
  // Faces: over a smooth surface the normal of each face reached (or, with `referenceIsFirstPick`,
  // of the first pick) is the reference; with `addedOnly`, only the faces added along the free
  // boundary are written.
  static HRESULT PropagateFace(VyrIQelStudio* studio, VyrQelFEEntities* picked, VyrQelStPropagateMode mode,
                               double threshold, VyrQelFEEntities* out, unsigned char keepPicks,
                               unsigned char referenceIsFirstPick, unsigned char addedOnly);
  // Shows every partition of the studio.
  static void Visualize(VyrIQelStudio* studio, VyrQelStVisu* visualiser);

private:
  // Contours: one closed loop of main nodes as edge partitions of the work studio (appended with
  // their orientations); the contours of faces with the free nodes inside them kept; the candidates
  // inside a contour's polygon; the candidates inside an odd number of the contours.
  static HRESULT BuildContour(VyrIQelStudio* workStudio, VyrQelStListOfObjects& contour,
                              VyrQelStListOfPartitions& partitions, VyrRawCollint& orientations);
  static HRESULT BuildContours(VyrIQelStudio* workStudio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& nodes,
                               VyrQelStListOfPartitions& partitions, VyrRawCollint& orientations);
  static HRESULT GetNodesInContour(const VyrQelStListOfObjects& contour, VyrQelStListOfObjects& candidates);
  static HRESULT KeepNodesInside(const VyrQelStListOfObjects& contours, int count, const int* starts,
                                 VyrQelStListOfObjects& nodes);
  // The face partition of the work studio for `domain` that the node contours bound (contour c runs
  // from starts[c] to starts[c + 1]), with the given nodes as its inner vertices; checked.
  static HRESULT BuildContourDomain(VyrIQelStudio* workStudio, VyrIQelStPartition* domain,
                                    VyrQelStListOfObjects& contours, int count, const int* starts,
                                    VyrQelStListOfObjects& nodes, VyrQelExtIStPartition2D*& made);
  // Free contours.
  static HRESULT FindContour(VyrIQelStudio* studio, VyrQelStEdge* edge, const VyrMathLine* line, double size,
                             VyrQelListOfFEEntities*& contour);
  static HRESULT GetEdgesOfContour(VyrIQelStudio* studio, VyrQelStEdge* edge, const VyrMathLine* line, double size,
                                   VyrQelStListOfObjects& objects);
  static HRESULT AddEdgesOfContour(VyrQelStListOfObjects& contour, const VyrQelStListOfObjects& candidates, int count,
                                   const int* starts);
  static HRESULT GetNodesOfContour(VyrIQelStudio* studio, VyrQelStEdge* edge, const VyrMathLine* line,
                                   VyrQelStListOfObjects& nodes);
  // Domains from faces.
  static HRESULT FilterFaces(VyrIQelStudio* studio, VyrQelStListOfObjects& faces);
  static HRESULT BuildDomains(VyrIQelStudio* workStudio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& nodes,
                              int groupCount, const int* starts, VyrQelStListOfPartitions& partitions);
  static HRESULT BuildDomain(VyrIQelStudio* workStudio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& nodes,
                             VyrIQelStPartition*& domain);
  // The element edge of a studio edge, searched in the element of its first face.
  static HRESULT FindEdge(VyrQelStEdge* edge, VyrQelEdge& found);
  static HRESULT FindFace(VyrQelStFace* face, VyrQelElement* element, VyrQelFace& found);
};
