// The node smoothing operator and the smoothing passes over nodes, partitions and studios.
//
// As an operator it follows the local operator protocol on one node: SetObject, TopologicalStatus
// (2 when the node may move), GeometricalStatus (4 when the evaluator found a better position),
// Execute (the node takes that position). The static passes keep a stack of candidate nodes,
// ordered so that the largest key lies at the bottom, and smooth them one at a time; in the
// quality-driven modes a node that moved pushes its neighbours back, and no node is smoothed more
// than 50 times.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrResult.h"

#include <memory>

class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStStack;
struct VyrQelStQualityFilter;

class VyrQelStSmooth
{
public:
  using Status = VyrQelStOpStatus;
  using SmoothMode = VyrQelStQualityEvaluator::SmoothMode;
  using SupportMode = VyrQelStQualityEvaluator::SupportMode;

  static constexpr int kMaxSmoothingsOfANode = 50;

  explicit VyrQelStSmooth(VyrIQelStudio* studio);
  virtual ~VyrQelStSmooth();
  VyrQelStSmooth(const VyrQelStSmooth&) = delete;
  VyrQelStSmooth& operator=(const VyrQelStSmooth&) = delete;

  void SetObject(VyrQelStNode* node);
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet, SupportMode supportMode);
  // The evaluator keeps the ratings of the elements, and whether each partition takes smoothing,
  // from one node to the next, for a pass in which nodes only move and the criteria set stays as
  // it is.
  void KeepRatings();
  // Tangential and normal margins, in millimetres.
  void SetMargin(double margin) { _Margin = margin; }
  void SetOffset(double offset) { _Offset = offset; }
  Status TopologicalStatus();
  Status GeometricalStatus(SmoothMode mode);
  int Execute(int exportFlag);
  VyrQelStQualityEvaluator* GetQualityEvaluator();
  const VyrQelStQualityEvaluator::SmoothInfo* GetSmoothInfo() const;

  // Passes. Quality mode 0 plain, 1 quality-driven, 2 quality-driven and pushing only after a move
  // that left a bad or warning element.
  static int Smooth(VyrIQelStudio* studio, int iterations, SmoothMode mode, int qualityMode,
                    VyrIQelCriteriaSet* criteriaSet, double margin, unsigned char skip, unsigned char rejectBad);
  static HRESULT Smooth(VyrIQelStPartition* partition, int& attempted, int& executed, int passes, SmoothMode mode,
                        int qualityMode, VyrIQelCriteriaSet* criteriaSet, SupportMode supportMode);
  static HRESULT Smooth(VyrIQelStudio* studio, int iterations, SmoothMode mode, int qualityMode, int firstNewTag);
  static int SmoothStepByStep(VyrQelStSmooth* smooth, int exportFlag, VyrQelStStack* stack, SmoothMode mode,
                              int qualityMode, int smoothing1D, int count, unsigned char skip,
                              unsigned char rejectBad);
  static HRESULT SmoothSortedInit(VyrIQelStPartition* partition, VyrQelStStack* stack, SmoothMode mode);
  static HRESULT SmoothSortedInit(VyrIQelStudio* studio, VyrQelStStack* stack, SmoothMode mode, int unused,
                                  const VyrQelStQualityFilter* filter, unsigned char skip);
  static HRESULT SmoothNodes(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes);
  static HRESULT SmoothElement(VyrQelStFace* face, VyrQelStQualityEvaluator* evaluator);
  static HRESULT SmoothBadElements(VyrIQelStudio* studio, VyrIQelCriteriaSet* criteriaSet);
  static HRESULT FreezeNodesByConstraints(VyrIQelStudio* studio, VyrQelStListOfObjects& frozen);
  static HRESULT InitSmoothingCounters(VyrIQelStudio* studio);

private:
  std::unique_ptr<VyrQelStListOfObjects> _Elements;
  double _Margin = 0.0;
  double _Offset = 0.0;
  VyrIQelStudio* _Studio = nullptr;
  VyrQelStNode* _Node = nullptr;
  std::unique_ptr<VyrQelStQualityEvaluator::RatingMemo> _Ratings;  // declared before the evaluator
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  Status _Status = VyrQelStOpNotComputed;
  int _Index = -1;
  int _SupportMode = VyrQelStQualityEvaluator::NoSupport;
};
