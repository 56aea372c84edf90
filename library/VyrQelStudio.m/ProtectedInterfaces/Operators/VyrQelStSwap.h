// The swap operator: the diagonal shared by two adjacent faces is replaced by another diagonal of
// their polygon (4, 5 or 6 nodes: 2, 5 or 3 combinations), chosen by quality, orientation and
// regularity, or imposed by a node or a point. The static functions are its batches: bad elements,
// geometry, largest angle, regularity and irregular triangles.
//
// The local operator protocol holds (see VyrQelStMerge); Execute does nothing without a chosen
// combination.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrResult.h"

#include <memory>

class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStEdge;
class VyrQelStEngineNodeAngle;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStQualityEvaluator;
class VyrQelStStack;
struct VyrQelStQualityFilter;

class VyrQelStSwap
{
public:
  using OpStatus = VyrQelStOpStatus;

  struct OpInfos
  {
    OpStatus _Status = VyrQelStOpNotComputed;
    VyrQelStEdge* _NewEdge = nullptr;
    VyrQelStNode* _Polygon[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    VyrQelStNode* _Diagonal[2] = {nullptr, nullptr};
    int _NbPolygonNodes = 0;
    int _Combination = -1;
  };

  VyrQelStSwap(VyrIQelStudio* studio, VyrQelStOperatorMode mode);
  virtual ~VyrQelStSwap();
  VyrQelStSwap(const VyrQelStSwap&) = delete;
  VyrQelStSwap& operator=(const VyrQelStSwap&) = delete;

  void SetObject(VyrQelStEdge* edge);
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet);
  void SetEngine(VyrQelStEngineNodeAngle* engine) { _AngleEngine = engine; }
  void SetSwaper(VyrQelStNode* node);
  HRESULT SetSwaper(double x, double y, double z);
  OpStatus TopologicalStatus();
  // Regularity mode: 0 no test, 1 the deviation must decrease, 2 it must not increase.
  OpStatus GeometricalStatus(int regularity, int orientation, int quality, const VyrQelStQualityFilter* filter,
                             int smoothing);
  OpStatus GeometricalStatus();
  int QualityStatus(int relaxedOrientation);
  HRESULT LoadSimulate(VyrQelStQualityEvaluator* evaluator, int combination, int withNeighbours);
  HRESULT Execute(int& done, VyrQelStStack* stack);
  static VyrQelStEdge* ExecuteCombination(int nbNodes, VyrQelStNode* const* polygon, VyrIQelStPartition* partition,
                                          int combination, VyrQelStStack* stack);
  static HRESULT GetSwapNodes(int combination, int nbNodes, VyrQelStNode* const* polygon, VyrQelStNode* nodes[2]);
  VyrQelStListOfObjects* GetObjectsToBeDeleted();
  const OpInfos& GetInfos() const { return _Infos; }

  // Batches.
  static HRESULT Swaps(VyrIQelStPartition* partition, int& tried, int& swapped, unsigned char relaxedOrientation);
  static HRESULT SwapForGeometry(VyrIQelStPartition* partition, int& tried, int& swapped,
                                 const VyrQelStQualityFilter* filter, VyrIQelCriteriaSet* criteriaSet);
  // The largest angle is in degrees.
  static HRESULT SwapForQuality(VyrIQelStudio* studio, VyrQelStListOfObjects& edges, double maxAngle, int& tried,
                                int& swapped);
  static HRESULT SwapForRegularity(VyrIQelStPartition* partition, int& tried, int& swapped,
                                   const VyrQelStQualityFilter* filter, int smoothing, VyrQelStListOfObjects* edges);
  static HRESULT SwapForRemoveIrrTriangles(VyrQelStObject* object, VyrQelStObject*& next, VyrQelStSwap* swap,
                                           int& tried, int& swapped, const VyrQelStQualityFilter* filter,
                                           int smoothing, VyrQelStStack* stack, unsigned char regularity);
  static HRESULT SwapForRemoveIrrTriangles(VyrIQelStPartition* partition, int& tried, int& swapped,
                                           const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack);

private:
  // Loads a combination with its neighbours into the smoothing evaluator and smooths its free nodes.
  void SmoothCombination(int combination, const VyrQelStQualityFilter* filter);

  double _Ratio = 1.01;
  double _OrientationThreshold = 0.03;
  VyrQelStNode* _NodesA[4] = {nullptr, nullptr, nullptr, nullptr};
  VyrQelStNode* _NodesB[4] = {nullptr, nullptr, nullptr, nullptr};
  int _States[5] = {0, 0, 0, 0, 0};
  OpInfos _Infos;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  std::unique_ptr<VyrQelStQualityEvaluator> _SmoothEvaluator;
  int _Smoothed = 0;
  int _SmoothedCombination = -1;
  double _RegularityGain = 0.0;
  std::unique_ptr<VyrQelStListOfObjects> _ToBeDeleted;
  std::unique_ptr<VyrQelStListOfObjects> _EdgeFaces;
  std::unique_ptr<VyrQelStListOfObjects> _NodeList;
  std::unique_ptr<VyrQelStListOfObjects> _Neighbours;
  VyrQelStNode* _EdgeNodes[2] = {nullptr, nullptr};
  VyrQelStNode* _Probe[2] = {nullptr, nullptr};
  int _NbNodes[2] = {0, 0};
  VyrIQelStudio* _Studio = nullptr;
  VyrQelStEdge* _Edge = nullptr;
  VyrQelStNode* _Imposed = nullptr;
  VyrIQelStPartition* _Partition = nullptr;
  VyrIQelCriteriaSet* _CriteriaSet = nullptr;  // referenced
  VyrQelStEngineNodeAngle* _AngleEngine = nullptr;
  VyrQelStQualityEvaluator* _LastEvaluator = nullptr;
  int _LastCombination = -1;
  int _LastWithNeighbours = -1;
  int _NbCombinations = 0;
  VyrQelStOperatorMode _Mode = VyrQelStOperatorModeOptimization;
  int _ToBeDeletedComputed = 0;
};
