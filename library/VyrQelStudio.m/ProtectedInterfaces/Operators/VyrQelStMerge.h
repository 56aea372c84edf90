// The merge operator: the two faces on an edge (or the only two faces at a node) become one
// element, a quadrangle from two triangles or a larger polygon cut back to a quadrangle.
//
// Protocol of every local operator: SetObject (status 0), TopologicalStatus (1 or 2),
// GeometricalStatus (3 or 4), Execute. Impossible or unprofitable changes are reported by the
// status, never by a result code. After Execute the merged faces are gone and a second Execute is
// refused with S_FALSE until the next SetObject.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrQelStSortCriterion.h"
#include "VyrResult.h"

#include <memory>

class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStQualityEvaluator;
class VyrQelStStack;
struct VyrQelStQualityFilter;

class VyrQelStMerge
{
public:
  using OpStatus = VyrQelStOpStatus;

  struct OpInfos
  {
    OpStatus _Status = VyrQelStOpNotComputed;
    VyrQelStQualityEvaluator* _Evaluator = nullptr;  // owned by the operator
    VyrQelStObject* _NewElement = nullptr;
    VyrQelStObject* _Object = nullptr;
    int _Smoothed = 0;
    double _RegularityGain = 0.0;
  };

  VyrQelStMerge(VyrIQelStudio* studio, VyrQelStOperatorMode mode);
  virtual ~VyrQelStMerge();
  VyrQelStMerge(const VyrQelStMerge&) = delete;
  VyrQelStMerge& operator=(const VyrQelStMerge&) = delete;

  void SetObject(VyrQelStEdge* edge);
  void SetObject(VyrQelStNode* node);
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(unsigned char regularity, unsigned char orientation, unsigned char quality,
                             const VyrQelStQualityFilter* filter, int smoothing);
  HRESULT Execute(int& count, VyrQelStStack* stack);
  const OpInfos& GetInfos() const { return _Infos; }
  HRESULT LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours);
  HRESULT LoadSimulate(VyrQelStQualityEvaluator* evaluator, int withNeighbours);
  HRESULT SortCandidates(VyrQelStListOfObjects& candidates, VyrQelStSortCriterion criterion);

  // Batches.
  static HRESULT MergeTrias(VyrQelStEdge* edge, VyrQelStMerge* merge, int& attempted, int& executed,
                            const VyrQelStQualityFilter* filter, int smoothing, unsigned char unfreeze,
                            VyrQelStStack* stack, unsigned char regularity);
  static HRESULT MergeTrias(VyrIQelStPartition* partition, int& attempted, int& executed,
                            const VyrQelStQualityFilter* filter, int smoothing, unsigned char unfreeze,
                            VyrQelStStack* stack, unsigned char regularity);
  static HRESULT MergeTrias(VyrIQelStPartition* partition, int& attempted, int& executed, int level,
                            unsigned char unfreeze, VyrQelStStack* stack);
  static HRESULT MergeQuads(VyrIQelStPartition* partition, int& attempted, int& executed);

private:
  void SetFaces(int count, VyrQelStFace* const* faces);
  // Loads into evaluator the elements around the new element's nodes that the merge leaves.
  HRESULT AddNeighbours(VyrQelStQualityEvaluator& evaluator);

  std::unique_ptr<VyrQelStListOfObjects> _FaceNodes;
  std::unique_ptr<VyrQelStListOfObjects> _Neighbours;
  std::unique_ptr<VyrQelStListOfObjects> _Faces;
  double _Angles[4] = {0.0, 0.0, 0.0, 0.0};
  VyrQelStNode* _NewNodes[4] = {nullptr, nullptr, nullptr, nullptr};
  VyrQelStFace* _Trias[2] = {nullptr, nullptr};
  VyrQelStFace* _Quads[2] = {nullptr, nullptr};
  OpInfos _Infos;
  VyrIQelStudio* _Studio = nullptr;
  VyrQelStEdge* _Edge = nullptr;
  VyrQelStNode* _Node = nullptr;
  VyrIQelStPartition* _Partition = nullptr;
  int _NbQuads = 0;
  int _NbTrias = 0;
  int _NbNodes = 0;
  VyrQelStOperatorMode _Mode = VyrQelStOperatorModeOptimization;
};
