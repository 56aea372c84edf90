// The condensation operator: one node (the removed node) is collapsed onto another (the kept
// node). Faces on the edge between them vanish or lose a node, faces around the removed node are
// rebuilt on the kept node, and edges that would double become one.
//
// The local operator protocol holds (see VyrQelStMerge); SetNodes plays the part of SetObject.
// The static functions are the batch forms that the partition optimisation and the other
// operators run; each builds or takes one operator in mode 1.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelConnectivity;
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
template <class T>
class VyrRawColl;

class VyrQelStCondensation
{
public:
  using OpStatus = VyrQelStOpStatus;

  // One element around the removed node, before and after the collapse.
  struct ElementRecord
  {
    std::int16_t _RemovedPosition = 0;  // 1 + position of the removed node; 0 when absent
    std::int16_t _KeptPosition = 0;
    std::int16_t _HasEdge = 0;
    std::int32_t _Frozen = 0;
    std::int32_t _InitialCount = 0;
    std::int32_t _SimulatedCount = 0;  // 0 or 2: the element vanishes
    VyrIQelStPartition* _Partition = nullptr;
    VyrQelStNode* _InitialNodes[4] = {nullptr, nullptr, nullptr, nullptr};
    VyrQelStNode* _SimulatedNodes[4] = {nullptr, nullptr, nullptr, nullptr};
  };

  VyrQelStCondensation(VyrIQelStudio* studio, VyrQelStOperatorMode mode);
  virtual ~VyrQelStCondensation();
  VyrQelStCondensation(const VyrQelStCondensation&) = delete;
  VyrQelStCondensation& operator=(const VyrQelStCondensation&) = delete;

  void SetNodes(VyrQelStNode* removed, VyrQelStNode* kept);
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(int regularity, int orientation, int quality,
                             const VyrQelStQualityFilter* filter, int smoothing);
  HRESULT Execute(int& count, VyrQelStStack* stack);
  // Whether the simulated collapse changes an element (rather than only removing some).
  bool RebuildsAFace() const { return _NbChanged > 0; }
  VyrQelStListOfObjects* GetObjectsToBeDeleted();
  int WillBeDeleted(VyrQelStObject* object);
  HRESULT LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours);
  HRESULT LoadSimulate(VyrQelStQualityEvaluator* evaluator, int withNeighbours);

  // Batches.
  static HRESULT CondenseBadHeightElements(VyrIQelStPartition* partition, int& attempted, int& executed,
                                           const VyrQelStQualityFilter* filter, int smoothing);
  static HRESULT CondenseElements(VyrIQelStPartition* partition, int& attempted, int& executed,
                                  const VyrQelStQualityFilter* filter, int smoothing);
  static HRESULT CondenseTriVertex(VyrIQelStPartition* partition, int& attempted, int& executed,
                                   const VyrQelStQualityFilter* filter, int smoothing);
  static HRESULT CondenseRotatingTrias(VyrIQelStPartition* partition, int& attempted, int& executed,
                                       int level, VyrQelStStack* stack);
  static HRESULT CondenseRotatingTrias(VyrIQelStPartition* partition, int& attempted, int& executed,
                                       const VyrQelStQualityFilter* filter, int smoothing,
                                       VyrQelStStack* stack, unsigned char regularity);
  static HRESULT CondenseTriangles(VyrIQelStPartition* partition, int& attempted, int& executed,
                                   const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack);
  static HRESULT CondenseTriangles(VyrQelStEdge* edge, VyrQelStObject*& next,
                                   VyrQelStCondensation* condensation, int& attempted, int& executed,
                                   const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack);
  static HRESULT CondenseTrianglesFE(VyrIQelStPartition* partition, int& attempted, int& executed, int level,
                                     VyrQelStStack* stack);
  static HRESULT CondenseTrianglesFE(VyrIQelStPartition* partition, int& attempted, int& executed,
                                     const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack,
                                     unsigned char regularity);
  static HRESULT CondenseTrianglesFE(VyrQelStEdge* edge, VyrQelStObject*& next,
                                     VyrQelStCondensation* condensation, int& attempted, int& executed,
                                     const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack,
                                     unsigned char regularity);
  static HRESULT MoveTriangles(VyrIQelStPartition* partition, VyrQelStStack*& stack, int& attempted,
                               int& executed, const VyrQelStQualityFilter* filter, int smoothing);
  static HRESULT MoveTriangles(VyrQelStFace* face, VyrQelStObject*& next, VyrQelStCondensation* condensation,
                               VyrQelStStack*& stack, int& attempted, int& executed,
                               const VyrQelStQualityFilter* filter, int smoothing, unsigned char regularity);
  static HRESULT SuppressInternalNodes(VyrIQelStPartition* partition, int& attempted, int& executed,
                                       int level);
  static HRESULT SuppressInternalNodes(VyrIQelStPartition* partition, int& attempted, int& executed,
                                       const VyrQelStQualityFilter* filter, int smoothing);
  static HRESULT CondenseNodes(VyrQelStListOfObjects& edges, double ratio, int flag);
  static HRESULT CondenseLayer(VyrQelStObject* start, VyrIQelStPartition* partition,
                               const VyrRawColl<int>* selection, int measureOnly, double* minimalLength,
                               VyrQelStListOfObjects* edges, const VyrQelStQualityFilter* filter,
                               int smoothing);

protected:
  HRESULT CheckCurvatureSag(unsigned char& accepted);

  // The tests by which the batches judge a pair, on the operator's evaluators and records.
  bool PassesOrientation();
  bool PassesQuality(const VyrQelStQualityFilter* filter, int smoothing, int withNeighbours);
  bool PassesRegularity();
  bool SimulatedSelected(const VyrQelStQualityFilter* filter) const;
  bool SimulatedHoldsATriangle() const;
  // Whether the smoothing of a trial may move the kept node.
  bool KeptNodeMayMove() const;
  // The caller's next candidate, moved past what Execute will delete.
  void SkipDeleted(VyrQelStObject*& next);

private:
  OpStatus _Status = VyrQelStOpNotComputed;
  std::unique_ptr<VyrQelStQualityEvaluator> _InitialEvaluator;
  std::unique_ptr<VyrQelStQualityEvaluator> _SimulatedEvaluator;
  int _NbChanged = 0;
  int _Smoothed = 0;
  VyrQelStNode* _GivenRemoved = nullptr;
  VyrQelStNode* _GivenKept = nullptr;
  std::unique_ptr<VyrQelStListOfObjects> _ToBeDeleted;
  std::unique_ptr<VyrQelStListOfObjects> _ElementNodes;
  std::unique_ptr<VyrQelStListOfObjects> _RemovedElements;
  std::unique_ptr<VyrQelStListOfObjects> _KeptElements;
  std::unique_ptr<VyrQelStListOfObjects> _CommonFaces;
  VyrQelStNode* _Pair[2] = {nullptr, nullptr};
  const VyrIQelConnectivity* _Connectivities[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  VyrIQelStudio* _Studio = nullptr;
  VyrQelStNode* _Removed = nullptr;
  VyrQelStNode* _Kept = nullptr;
  VyrQelStEdge* _Edge = nullptr;
  std::vector<ElementRecord> _Records;
  int _NbRecords = 0;
  int _ToBeDeletedComputed = 0;
  VyrQelStOperatorMode _Mode = VyrQelStOperatorModeOptimization;
};
