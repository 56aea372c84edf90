// The split-edge operator: a node is inserted at the middle of an edge on its support, and every
// face on the edge is rebuilt, from triangles only (TriangleSplit) or, for a quadrangle, as a
// quadrangle and a triangle (QuadSplit). The static functions are the splits of the mesher and of
// the partition optimisation: parity of face contours, sag and interference of boundary edges,
// geometry of meshed faces, quality and over-connection, boundary edges, and the clean-up around
// an inserted node.
//
// The local operator protocol holds (see VyrQelStMerge); Execute needs only a status other than 1.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelStCondensation;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStMerge;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStQualityEvaluator;
class VyrQelStSmooth;
class VyrQelStSplit;
class VyrQelStStack;
class VyrQelStSwap;
struct VyrQelStQualityFilter;

class VyrQelStSplitEdge
{
public:
  using OpStatus = VyrQelStOpStatus;

  static constexpr int kMaxFaces = 10;

  enum SplitModeBits : std::uint32_t
  {
    TriangleSplit = 0x1,
    QuadSplit = 0x2,
  };

  struct OpInfos
  {
    OpStatus _Status = VyrQelStOpNotComputed;
    VyrQelStQualityEvaluator* _Evaluator = nullptr;  // owned by the operator
    VyrQelStNode* _NewNode = nullptr;
    VyrQelStEdge* _Edge = nullptr;
    VyrQelPointOnSupport* _Point = nullptr;
    VyrQelStNode* _Triangles[kMaxFaces][3][3] = {};
    int _NbNewElements[kMaxFaces] = {};
    int _NbFaces = 0;
    int* _Sides = nullptr;
    int _Smoothed = 0;
  };

  VyrQelStSplitEdge(VyrIQelStudio* studio, VyrQelStOperatorMode mode);
  virtual ~VyrQelStSplitEdge();
  VyrQelStSplitEdge(const VyrQelStSplitEdge&) = delete;
  VyrQelStSplitEdge& operator=(const VyrQelStSplitEdge&) = delete;

  void SetObject(VyrQelStEdge* edge, VyrQelStListOfObjects* neighbours);
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(int regularity, int orientation, int qualityLevel, const VyrQelStQualityFilter* filter,
                             int smoothing);
  HRESULT Execute();
  void ResetPoint();
  HRESULT LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours);
  HRESULT LoadSimulate(VyrQelStQualityEvaluator* evaluator, VyrQelStNode* node, int withNeighbours);
  const OpInfos& GetInfos() const { return _Infos; }
  VyrQelStListOfObjects* GetObjectsToBeDeleted();
  int WillBeDeleted(VyrQelStObject* object);

  // Set directly by callers before Execute.
  std::uint32_t SplitMode = TriangleSplit;
  VyrQelStNode* PreferredNode = nullptr;

  // Parity of face contours.
  static HRESULT SplitForParity(VyrIQelStPartition* partition, short& count, int parityLevel);
  static HRESULT SplitLongestEdge(VyrQelStSplitEdge* split, VyrQelStListOfObjects& edges, int nbAttempts,
                                  short& count);
  // Sag (lengths in millimetres, relative sag a fraction of the edge length) and interference.
  static HRESULT SplitForSag(VyrIQelStPartition* partition, double absoluteSag, double relativeSag, double minSize,
                             int& count);
  static HRESULT SplitForInterference(VyrIQelStPartition* partition, double minSize, int& count);
  // Geometry of meshed faces.
  static HRESULT SplitForGeometry(VyrIQelStPartition* partition, int& examined, int& count,
                                  VyrQelStQualityEvaluator* evaluator, VyrQelStSplitEdge* split);
  static HRESULT SplitForGeometry(VyrIQelStudio* studio, int& examined, int& count);
  // Quality and over-connection.
  static HRESULT SplitForQuality(VyrIQelStPartition* partition, int& attempted, int& count,
                                 const VyrQelStQualityFilter* filter, int unused);
  static HRESULT SplitEdges(VyrIQelStPartition* partition, int& count, int& merged,
                            const VyrQelStQualityFilter* filter, int smoothing);
  // Boundary edges.
  static HRESULT SplitBoundaryEdges(VyrIQelStPartition* partition, int& attempted, int& count, int level);
  static HRESULT SplitBoundaryEdgesFE(VyrIQelStPartition* partition, int& attempted, int& count, int level);
  static HRESULT SplitBoundaryEdges(VyrIQelStPartition* partition, int& attempted, int& count,
                                    const VyrQelStQualityFilter* filter, int smoothing, int freeEdges,
                                    int regularity);
  static HRESULT SplitBoundaryEdges(VyrIQelStPartition* partition, VyrQelStNode* node, VyrQelStSplitEdge* split,
                                    VyrQelStMerge* merge, VyrQelStCondensation* condensation, int& attempted,
                                    int& count, const VyrQelStQualityFilter* filter, int smoothing, int freeEdges,
                                    int regularity);
  // Over-connected nodes.
  static HRESULT SplitEdgeAroundOverconnectedNode(VyrIQelStPartition* partition, int& attempted, int& count);
  static bool IsValidForSwapping(VyrIQelStudio* studio, VyrQelStEdge* edge, VyrQelStSwap* swap);
  static bool IsValidForOverconnectedTreatment(VyrIQelStudio* studio, VyrQelStEdge* edge,
                                               VyrQelStQualityEvaluator*& evaluator, VyrQelStListOfObjects& edges,
                                               VyrQelStNode*& node);
  // Clean-up around an inserted node.
  static HRESULT CountBadElementsAroundNode(VyrIQelStudio* studio, VyrQelStNode* node,
                                            VyrQelStQualityEvaluator* evaluator, int& nbBad, double& worst);
  static HRESULT RegularityAroundNode(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes, double& regularity);
  static HRESULT RemoveBadsAroundInsertedNode(VyrIQelStudio* studio, VyrQelStNode* newNode, VyrQelStNode* oldNode,
                                              VyrQelStQualityEvaluator* evaluator, VyrQelStSplit* split,
                                              VyrQelStSwap* swap, VyrQelStSmooth* smooth, VyrQelStMerge* merge,
                                              double formerRegularity, int formerBad, VyrQelStStack*& stack,
                                              int& measure, int trial);
  // The interactive quad-dominant split of an edge.
  static VyrQelStNode* SplitAndMerge(VyrIQelStudio* studio, VyrQelStEdge* edge, VyrQelStNode* preferred,
                                     VyrQelStOperatorMode mode);

private:
  HRESULT ComputePoint();

  VyrQelStNode* _Quads[kMaxFaces][2][4] = {};
  VyrQelStNode* _Trias[kMaxFaces][3][3] = {};
  VyrIQelStPartition* _FacePartitions[kMaxFaces] = {};
  int _NbRecorded[kMaxFaces] = {};
  OpInfos _Infos;
  std::unique_ptr<VyrQelStListOfObjects> _ToBeDeleted;
  std::unique_ptr<VyrQelStListOfObjects> _FaceNodes;
  std::unique_ptr<VyrQelStListOfObjects> _AroundNodes;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelCriteriaSet* _CriteriaSet = nullptr;  // referenced
  std::vector<int> _Sides;
  VyrQelStNode* _PreCreated = nullptr;
  std::unique_ptr<VyrQelStListOfObjects> _Neighbours;
  std::unique_ptr<VyrQelStListOfObjects> _ExtraToDelete;
  double _Ratio = 1.01;
  int _NbFaces = 0;
  VyrQelStOperatorMode _Mode = VyrQelStOperatorModeOptimization;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  int _ToBeDeletedComputed = 0;
};
