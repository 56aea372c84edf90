// The split-faces operator: a row of faces along a path of edges is cut in two by splitting each
// path edge and rejoining the new nodes (swaps, recombinations and node moves for quadrangles).
// It also computes and checks the path of an interactive row split, splits the surface layers of a
// partition row by row, and finds the edges that cross thin sections.
#pragma once

#include "VyrQelStOperatorMode.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>

class VyrIQelCriterion;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelGeometricalEngine;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStMoveNode;
class VyrQelStNode;
class VyrQelStObject;

class VyrQelStSplitFaces
{
public:
  VyrQelStSplitFaces(VyrIQelStudio* studio, VyrQelStOperatorMode mode);
  virtual ~VyrQelStSplitFaces();
  VyrQelStSplitFaces(const VyrQelStSplitFaces&) = delete;
  VyrQelStSplitFaces& operator=(const VyrQelStSplitFaces&) = delete;

  void SetPath(VyrQelStNode* start, VyrQelStListOfObjects& path, VyrQelStNode* end);
  // 0 ready, 1 not ready, E_FAIL.
  HRESULT IsReadyToSplit(VyrQelStListOfObjects* list);
  HRESULT Execute();
  HRESULT ComputePath(VyrQelStObject* picked, VyrQelStListOfObjects& path, VyrQelStFace* face,
                      unsigned char propagate, unsigned char& ready);
  HRESULT ClassifyNodesOfSplit(VyrQelStNode* first, VyrQelStNode* second, VyrQelStNode* newNode, int swap);
  HRESULT SortNodes(VyrQelStListOfObjects& list, VyrQelStListOfObjects& twoNodes, VyrQelStNode*& inList,
                    VyrQelStNode*& notInList);
  int CompareLists(VyrQelStListOfObjects& first, VyrQelStListOfObjects& second);
  VyrQelStEdge* GetOppositeEdge(VyrQelStFace* quadrangle, VyrQelStFace* neighbour);
  VyrQelStFace* GetOppositeFace(VyrQelStEdge* edge, VyrQelStEdge* other);
  HRESULT SmoothNode(VyrQelStNode* node);
  HRESULT MoveMiddleNodes(VyrQelStMoveNode* move, double ratio);
  HRESULT FindExtremeNodes(VyrQelStListOfObjects& path);
  static HRESULT FindExtremeNodes(VyrQelStListOfObjects& edges, VyrQelStNode* nodes[2]);

  // Surface layers.
  static HRESULT SplitSurfaceLayers(VyrQelStEdge* edge);
  static HRESULT SplitSurfaceLayers(VyrIQelStPartition* partition, int& created, int& identified, int& tested,
                                    int& executed, bool execute, bool visualise, int nbLayers);
  static HRESULT SplitSurfaceLayers(VyrIQelStudio* studio, int& created, int& identified, int& tested,
                                    int& executed, bool execute, bool visualise, int nbLayers);
  static HRESULT OrderListOfConnectedEdges(VyrQelStListOfObjects& edges, VyrQelStListOfObjects& rest);
  static HRESULT GetEdgesFromNodes(VyrQelStListOfObjects& middleNodes, VyrQelStListOfObjects& sideNodes,
                                   VyrQelStListOfObjects& edges);
  // Thin sections.
  static HRESULT IdentifyEdgesOnThinSection(VyrIQelStPartition* partition, VyrQelStListOfObjects& edges);

private:
  friend struct VyrTestSplitFacesAccess;  // the tests read what the cut recorded of each split

  HRESULT ClassifyNodesOfEdges();
  HRESULT Execute3();
  HRESULT Execute4();
  HRESULT SplitEdge(VyrQelStEdge* edge, VyrQelStNode*& newNode, int swap);
  HRESULT SwapEdge(VyrQelStEdge* edge);
  HRESULT Recombine(VyrQelStNode*& previous, VyrQelStNode* current, VyrQelStListOfObjects& edgeNodes,
                    VyrQelStListOfObjects& linkedNodes);
  HRESULT RemoveEdge(VyrQelStNode* first, VyrQelStNode* second);
  // The ends of a quadrangle cut: the faces beyond the first and the last path edge.
  HRESULT CloseOpenEnds(VyrQelStNode* firstMiddle, VyrQelStNode* lastMiddle, VyrQelStListOfObjects& outer,
                        VyrQelStListOfObjects& linked);
  void CloseLoop(VyrQelStNode* firstMiddle, VyrQelStNode* lastMiddle, VyrQelStListOfObjects& outer,
                 VyrQelStListOfObjects& lastEdgeNodes);
  HRESULT NaturalPropagation(VyrQelStListOfObjects& path, short side);
  HRESULT CheckPath(VyrQelStListOfObjects& path, VyrQelStListOfObjects& candidates, unsigned char& closed,
                    unsigned char& stopped, int limit);
  HRESULT IsOnPath(VyrQelStObject* object, VyrQelStListOfObjects& path, VyrQelStFace* face, int& index,
                   VyrRawCollint& positions);
  HRESULT IsLoop(VyrQelStListOfObjects* list);
  static HRESULT SplitSurfaceLayersInternal(VyrQelStListOfObjects& edges, int& created, int& tested, int& executed,
                                            int& split, bool execute, bool visualise, int nbLayers);
  static void OrderListOfConnectedEdgesInternal(VyrQelStListOfObjects& chain, VyrQelStListOfObjects& rest,
                                                VyrQelStListOfObjects& visitedFaces, VyrQelStFace*& current,
                                                unsigned char& branching);
  static HRESULT IdentifyEdgesOnThinSectionInternal(VyrQelStListOfObjects& edges, VyrQelStListOfObjects& found,
                                                    bool trace);
  // Angles in radians.
  static HRESULT CheckSecondGeometricalCriterion(VyrQelStEdge* edge, double minAngle, double maxAngle, bool& valid,
                                                 bool trace);
  // The engine and the criterion are made when not given; the caller owns the engine.
  static HRESULT CheckThirdGeometricalCriterion(VyrQelStEdge* edge, double minimum, double maximum, bool& valid,
                                                VyrQelGeometricalEngine*& engine, VyrIQelCriterion*& criterion,
                                                bool trace);

  VyrIQelStudio* _Studio = nullptr;
  VyrQelStNode* _Start = nullptr;
  VyrQelStNode* _End = nullptr;
  std::unique_ptr<VyrQelStListOfObjects> _Path;
  int _Loop = 0;
  VyrQelStOperatorMode _Mode = VyrQelStOperatorModeOptimization;
  std::unique_ptr<VyrQelStListOfObjects> _SideARecords;
  std::unique_ptr<VyrQelStListOfObjects> _SideBRecords;
  std::unique_ptr<VyrQelStListOfObjects> _MiddleRecords;
  std::unique_ptr<VyrQelStListOfObjects> _SideANodes;
  std::unique_ptr<VyrQelStListOfObjects> _SideBNodes;
};
