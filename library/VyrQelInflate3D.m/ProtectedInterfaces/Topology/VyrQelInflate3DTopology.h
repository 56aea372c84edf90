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

#include <memory>
#include <vector>

class VyrBaseUnknown;
class VyrQelHashPTab;
class VyrQelInflate3DJunction;
class VyrQelInflate3DVertex;
class VyrQelStEdge;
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
  // The build of the edges; the helpers are added here with their bodies.

  // The completion of the vertices, with its configuration handlers; added here with their bodies.
  HRESULT CompleteVertices(const VyrQelHashPTab& openBoundaryNodes);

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
