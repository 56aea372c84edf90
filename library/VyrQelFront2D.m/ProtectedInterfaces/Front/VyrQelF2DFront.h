// The advancing front of a face: closed loops of edges around the region still to mesh, the nodes on
// them, and the rules that choose the edge to advance from next. It owns its loops, edges and nodes.
//
// Operations answer 0 on success and 1 on failure unless said otherwise.
#pragma once

#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrIQelSizeMap;
class VyrQelExtIStPartition;
class VyrQelF2DFrontComp;
class VyrQelF2DFrontEdge;
class VyrQelF2DFrontNode;
class VyrQelF2DGrid;
class VyrQelF2DHolesMeshFlowOptimizer;
class VyrQelF2DMesh;
class VyrQelF2DPoint;
class VyrQelF2DCandQuad;
class VyrQelF2DCandTria;
class VyrQelPoint;
class VyrQel2DPointOnSupport;
class VyrQelStNode;
class VyrQelStVisu;

// Contact found by `CheckCrossing`.
enum VyrQelF2DCrossing : int {
  VyrQelF2DNoContact = 0,
  VyrQelF2DClose = 1,     // two edges closer than 0.2 of an edge length
  VyrQelF2DTouching = 2,  // two edges closer than the machine epsilon
};

class VyrQelF2DFront
{
public:
  VyrQelF2DFront();
  virtual ~VyrQelF2DFront();
  VyrQelF2DFront(const VyrQelF2DFront&) = delete;
  VyrQelF2DFront& operator=(const VyrQelF2DFront&) = delete;

  // Builds nodes, loops and edges from the boundary: per loop its edge count, layer count and four
  // layer sizes; per node its index in `points`, layer count and four layer sizes.
  int BuildFromBoundary(int componentCount, const int* edgeCounts, const std::int32_t* componentLayerCounts,
                        const double* componentLayerSizes, double defaultSize, const int* nodeIndices,
                        const std::int32_t* nodeLayerCounts, const double* nodeLayerSizes, int pointCount,
                        VyrQelF2DPoint** points, VyrQelF2DGrid* grid);
  int ComputeNodesSizes(VyrIQelSizeMap* sizeMap, float meshSize);
  void InitCoveredAngles();
  VyrQelF2DCrossing CheckCrossing(VyrQelF2DGrid* grid, VyrQelF2DFrontComp* component, double margin);
  void ComputePriorities(int mode);
  VyrQelF2DFrontComp* LongestComp() const;
  VyrQelF2DFrontEdge* SelectEdge(VyrQelF2DGrid* grid);
  VyrQelF2DFrontEdge* SelectEdgeByPriority(VyrQelF2DGrid* grid, std::int32_t maxLevel);
  VyrQelF2DFrontEdge* SelectEdgeLayered(VyrQelF2DGrid* grid, std::int32_t maxLevel);
  VyrQelF2DFrontEdge* SelectEdgeAtNode(VyrQelF2DGrid* grid, VyrIQelSizeMap* sizeMap, double size);
  VyrQelF2DFrontEdge* selectByLayer(std::int16_t level);
  void AddNode(VyrQelF2DFrontNode* node);
  void RemoveNode(VyrQelF2DFrontNode* node);
  void RotateNodes();
  // A step that found no element on the edge: the node list turns by one and the edge's priority
  // group rises by one, so that the edge waits for a later group; the loops' counts follow.
  void DeferEdge(VyrQelF2DFrontEdge* edge);
  void FilterCandidateNodes(VyrQelF2DFrontEdge* edge, int& count, VyrQelF2DFrontNode** nodes) const;
  static void SortNodesByDistance(const double point[3], int count, VyrQelF2DFrontNode** nodes);
  // With "VyrQelFrontalDebug": shows the edge's midpoint and its two ends in the visualisation.
  void DrawEdge(VyrQelF2DFrontEdge* edge, VyrQelStVisu* visu) const;

  // Front updates.
  int AddTriangle(VyrQelF2DCandTria* candidate, VyrQelF2DGrid* grid, int mode, int flag);
  int AddQuad(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid, int mode);
  int AddQuadPlain(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid);
  int AddMeshTriangle(VyrQelF2DCandTria* record, VyrQelF2DGrid* grid);
  // Joins `absorbed` into `kept` after `edge`; deletes it and clears the pointer.
  int MergeComp(VyrQelF2DFrontComp* kept, VyrQelF2DFrontComp*& absorbed, VyrQelF2DFrontEdge* edge);
  // Deletes the node when it left the front, and clears the pointer.
  int UpdateNode(VyrQelF2DFrontNode*& node, VyrQelF2DGrid* grid);

  // Holes on the front.
  int OptimizeHoles(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid, double meshSize);
  int RemeshHoleContour(VyrQelExtIStPartition* contour, int orientation, VyrQelF2DFrontComp* component,
                        VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid, const double target[3],
                        VyrQelStNode*& startNode);
  int AlignHoleContour(VyrQelExtIStPartition* contour, const double target[3], VyrQelStNode*& studioNode);
  bool IsNonPlanarComp(VyrQelF2DFrontComp* component) const;
  int CreateHolesOptimizer(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid);
  int ApplyHolesOptimizer(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid,
                          double meshSize, std::int32_t level, int& selectAgain);
  HRESULT AnalyseOblongHole(VyrQelF2DFrontComp* component, int pointCount, const double* description,
                            double size, double minimumHalfWidth, VyrQelF2DFrontEdge* anchors[2],
                            int& ringParameter, int& drop);

private:
  // Puts the component first in the component list.
  void MoveToHead(VyrQelF2DFrontComp* component);
  // The first edge of a loop that still carries an element imposed around a hole; loops without
  // one lose their flag, and when none is left the optimiser's pass is closed.
  VyrQelF2DFrontEdge* SelectImposedEdge();
  // A new edge of the component, in the grid but not yet in the ring.
  VyrQelF2DFrontEdge* NewEdge(VyrQelF2DFrontNode* start, VyrQelF2DFrontNode* end, VyrQelF2DFrontComp* component,
                              VyrQelF2DGrid* grid);
  // Links an edge between its previous and next edges, with the counts and the nodes' edges.
  void Enter(VyrQelF2DFrontEdge* edge);
  // Takes an edge off the front and deletes it.
  void Leave(VyrQelF2DFrontEdge* edge, VyrQelF2DGrid* grid);
  // The ring from `start` becomes a new component with the identifier, appended to the list.
  int SplitComp(VyrQelF2DFrontComp* old, VyrQelF2DFrontEdge* start, std::int32_t identifier);
  // Gives the priority group to an edge of the front, with the count of its loop.
  void SetPriorityGroup(VyrQelF2DFrontEdge* edge, std::int32_t group);
  // Adds `delta` to the count of the edge's loop when the edge is in the counted group.
  void CountGroupEdge(const VyrQelF2DFrontEdge* edge, std::int32_t delta);
  // Counts the edges of the current priority group in every loop, unless that group is counted.
  void CountCurrentGroup();
  // Inserts a quadrangle candidate as triangles, along A-C or along B-D; `newSides` receives the
  // new sides B-C, C-D and D-A (for a triangle: C-B and A-C) where they were made.
  int InsertQuad(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid, bool alongAC, VyrQelF2DFrontEdge* newSides[3]);

public:
  VyrQelF2DFrontNode* FirstNode = nullptr;
  VyrQelF2DFrontNode* LastNode = nullptr;
  VyrQelF2DFrontComp* FirstComp = nullptr;
  VyrQelF2DFrontComp* LastComp = nullptr;
  std::unique_ptr<VyrQelF2DHolesMeshFlowOptimizer> HolesOptimizer;
  std::int32_t NodeCount = 0;
  std::int32_t EdgeCount = 0;
  std::int32_t CompCount = 0;
  std::int32_t LastEdgeId = 0;
  std::int32_t PriorityGroupCount = 0;
  std::int32_t CurrentPriorityGroup = 0;
  std::int32_t CurrentLevel = 0;
  std::int32_t OptimizerApplied = 0;
  // The priority group whose edges each loop counts, so that the pick by priority passes over a
  // loop without one; 0 when none is counted. Every edit of a ring keeps the counts.
  std::int32_t CountedGroup = 0;
};
