// The topology of a shell mesh for inflation: its junction edges (three or more sheets on a chain of
// studio edges), sharp and smooth folds and free edges as edge records, and the vertices where they
// end or meet, each completed into one of the configurations the unzipper and the fillers know.
//
// Records are appended and never removed before the destructor, so the indices in the maps stay
// valid; entries of both lists may be null and every reader skips them.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <memory>
#include <vector>

class VyrBaseUnknown;
class VyrQelHashPTab;
class VyrQelInflate3DJunction;
class VyrQelInflate3DVertex;
class VyrQelStEdge;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStudioOfMesh;

class VyrQelInflate3DTopology
{
public:
  VyrQelInflate3DTopology(VyrBaseUnknown* meshObject, VyrQelStudioOfMesh* studio);
  ~VyrQelInflate3DTopology();
  VyrQelInflate3DTopology(const VyrQelInflate3DTopology&) = delete;
  VyrQelInflate3DTopology& operator=(const VyrQelInflate3DTopology&) = delete;

  // Builds the edges and vertices once. `openBoundaryNodes`: the end nodes of free studio edges
  // around which the faces form only open fans.
  HRESULT Build(const VyrQelHashPTab& openBoundaryNodes);
  // The vertex at the node, or null.
  VyrQelInflate3DVertex* GetVertex(const VyrQelStNode* node) const;
  // The largest distance from the first vertex's node to the others' (1e-6 with fewer than two
  // vertices), cached once positive.
  double GetCharacteristicLength();
  // Appends an edge over `studioEdges` from `start` to `end`, registers it with both vertices, maps
  // its inner nodes to it and sets both vertices to kind 11; null on failure.
  VyrQelInflate3DJunction* CreateEdge(const std::vector<VyrQelStEdge*>& studioEdges,
                                      VyrQelInflate3DVertex* start, VyrQelInflate3DVertex* end);

  VyrQelStudioOfMesh* GetStudio() const { return _studio; }
  const std::vector<std::unique_ptr<VyrQelInflate3DJunction>>& GetEdges() const { return _edges; }
  const std::vector<std::unique_ptr<VyrQelInflate3DVertex>>& GetVertices() const { return _vertices; }

private:
  // The build of the edges. `visited` holds the junction studio edges already in an edge.
  HRESULT BuildJunctions();
  // Builds junction edges from the node along `studioEdge` for as long as they continue; `absorbed`
  // gets the number of studio edges they took.
  HRESULT TraceJunction(VyrQelStNode* node, VyrQelStEdge* studioEdge, VyrQelHashPTab& visited, int& absorbed);
  // One junction edge from `startNode` along `firstEdge`; `goOn` is set where the chain stops at a bend
  // beyond which the junction continues.
  HRESULT BuildJunctionEdge(VyrQelStNode* startNode, VyrQelStEdge* firstEdge, VyrQelInflate3DJunction*& edge,
                            bool& goOn);
  // The vertex of the node, made when it has none; null without node.
  VyrQelInflate3DVertex* GetOrCreateVertex(VyrQelStNode* node);
  // A free edge of one studio edge from the vertex.
  HRESULT CreateFreeEdge(VyrQelInflate3DVertex* vertex, VyrQelStEdge* freeStudioEdge,
                         const VyrQelHashPTab& openBoundaryNodes, VyrQelInflate3DJunction*& edge);
  // Spreads the tee kind along junctions through vertices of two edges.
  void PropagateTeeKinds();
  // A feature edge from the vertex along `studioEdge`: a chain of sharp edges (opening angle below
  // `threshold`) or one smooth studio edge.
  HRESULT TraceFeatureEdge(VyrQelInflate3DVertex* vertex, VyrQelStEdge* studioEdge,
                           const VyrQelHashPTab& openBoundaryNodes, double threshold,
                           VyrQelInflate3DJunction*& edge);
  // A sharp trace that came back to a node of its own chain: the way from the vertex to that node,
  // returned in `edge`, and the loop there as a closed edge.
  HRESULT CreateLoopAndWayThere(VyrQelInflate3DVertex* vertex, VyrQelInflate3DVertex* far,
                                const std::vector<VyrQelStEdge*>& chain,
                                const std::vector<VyrQelStNode*>& passed, VyrQelInflate3DJunction*& edge);
  // Cuts the edge in two at the vertex, whose node is one of its inner nodes.
  HRESULT SplitEdgeAtVertex(VyrQelInflate3DJunction* edge, VyrQelInflate3DVertex* vertex);
  // The index of the edge in the edge list, -1 when absent.
  int IndexOf(const VyrQelInflate3DJunction* edge) const;
  // Maps the chain's inner nodes to the edge at `index`.
  void MapInnerNodes(const VyrQelInflate3DJunction& edge, int index);

  // The completion of the vertices, with its configuration handlers; added here with their bodies.
  HRESULT CompleteVertices(const VyrQelHashPTab& openBoundaryNodes);
  // Extensions at a vertex: feature edges traced across the sheets around it.
  HRESULT ContinueStraight(VyrQelInflate3DVertex* vertex, VyrQelInflate3DJunction* edge,
                           const VyrQelHashPTab& openBoundaryNodes);
  HRESULT TraceSharpEdges(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT CompleteAcross(VyrQelInflate3DVertex* vertex, int firstNew,
                         const VyrQelHashPTab& openBoundaryNodes);
  HRESULT ContinueFeatureEdge(VyrQelInflate3DVertex* vertex, VyrQelInflate3DJunction* sharpEdge,
                              const VyrQelHashPTab& openBoundaryNodes);
  // The configurations of tee and cross edges that meet at a vertex; each writes the vertex's final
  // edge order and kind.
  HRESULT HandleTeeCross(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleTwoTeesOneCross(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleThreeTees(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleThreeTeesOneCross(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleTwoTeesTwoCrosses(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleFourTees(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  // 1 to 4 (0 without a branch face at the first pair edge, E_FAIL as a value for too few edges).
  int ClassifyCrossing(VyrQelInflate3DVertex* vertex, const std::array<VyrQelStEdge*, 4>& pairFirst,
                       const std::array<VyrQelInflate3DJunction*, 4>& edges);
  HRESULT HandleTeeCrossing(VyrQelInflate3DVertex* vertex, const std::array<VyrQelStEdge*, 4>& pairFirst,
                            const std::array<VyrQelInflate3DJunction*, 4>& edges,
                            const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleFourTeesOneCross(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT SplitFourTeesOneCross(VyrQelInflate3DVertex* vertex, VyrQelInflate3DJunction* cross,
                                VyrQelInflate3DJunction* tee, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleTwoTeesThreeCrosses(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  HRESULT HandleTwoTeesTwoSharps(VyrQelInflate3DVertex* vertex, const VyrQelHashPTab& openBoundaryNodes);
  // The faces of the edge around the vertex, ordered by the edge's kind.
  HRESULT GetFacesAt(VyrQelInflate3DVertex* vertex, VyrQelInflate3DJunction* edge,
                     VyrQelStListOfObjects& faces);
  // Whether the fan of faces from `s` around the vertex, stopped at its edges, ends on `t`; `fan` gets it.
  bool IsFanBetween(VyrQelStEdge* s, VyrQelStEdge* t, VyrQelInflate3DVertex* vertex,
                    VyrQelStListOfObjects& fan);
  // The node's edge, outside `excluded`, whose angle with `reference` is closest to `target`.
  static VyrQelStEdge* FindEdgeAtAngle(VyrQelStEdge* reference, VyrQelStNode* node,
                                       const std::vector<VyrQelStEdge*>& excluded, double target);
  // The edge of the fan's faces at the node that best halves the angle of s and t.
  static VyrQelStEdge* FindBisectorEdge(VyrQelStNode* node, VyrQelStEdge* s, VyrQelStEdge* t,
                                        const VyrQelStListOfObjects& fan);

  VyrBaseUnknown* _meshObject = nullptr;  // stored, not used here
  VyrQelStudioOfMesh* _studio = nullptr;  // borrowed
  double _length = -1.0;                  // the characteristic length, -1 until computed
  std::vector<std::unique_ptr<VyrQelInflate3DJunction>> _edges;
  std::vector<std::unique_ptr<VyrQelInflate3DVertex>> _vertices;
  VyrQelMapPtrToInt _vertexMap;     // studio node to the index of its vertex
  VyrQelMapPtrToInt _innerNodeMap;  // inner chain node to the index of its edge
  int _unused = 0;
  VyrQelCensusEntry _census{this, "VyrQelInflate3DTopology"};
};
