// The split-quadrangle operator: a quadrangle is cut into two triangles along the better of its
// two diagonals (or along the one through a given splitter node), after topological, orientation,
// regularity and quality checks. The static forms are the batches of the studio optimisation
// (bad quadrangles of a partition, a studio or a list, and nodes in rotating-quad patterns).
//
// The local operator protocol holds (see VyrQelStMerge).
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrResult.h"

#include <memory>

class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStQualityEvaluator;
class VyrQelStStack;
struct VyrQelStQEInfo;
struct VyrQelStQualityFilter;

class VyrQelStSplit
{
public:
  using OpStatus = VyrQelStOpStatus;

  struct OpInfos
  {
    OpStatus _Status = VyrQelStOpNotComputed;
    VyrQelStQualityEvaluator* _ShapeEvaluator = nullptr;  // owned by the operator
    VyrQelStQualityEvaluator* _Evaluator = nullptr;       // owned by the operator
    VyrQelStNode* _Nodes[4] = {nullptr, nullptr, nullptr, nullptr};
    VyrQelStFace* _NewTriangles[2] = {nullptr, nullptr};
    double _Regularity = 0.0;
    int _NodesMoved = 0;
    int _Diagonal = -1;
    unsigned char _InvalidQuad = 0;
  };

  // Diagonal d gives the triangles NodeOfTriangle[d][0] and [d][1] of the quadrangle's nodes.
  static const int NodeOfTriangle[2][2][3];
  static const int NuTriOfVertex[4];
  static const int OpNodeInQuad[4];

  VyrQelStSplit(VyrIQelStudio* studio, VyrQelStOperatorMode mode);
  virtual ~VyrQelStSplit();
  VyrQelStSplit(const VyrQelStSplit&) = delete;
  VyrQelStSplit& operator=(const VyrQelStSplit&) = delete;

  void SetObject(VyrQelStFace* face);
  void SetSpliter(VyrQelStNode* node) { _Spliter = node; }
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(unsigned char regularity, unsigned char orientation, unsigned char quality,
                             const VyrQelStQualityFilter* filter, int smoothing);
  // Levels: orientation, regularity, quality; 0 off, 1 filter only, 2 or more filter and order.
  OpStatus GeometricalStatus(const int levels[3], const VyrQelStQualityFilter* filter, int smoothing);
  int IsValidForSplit(const VyrQelStQualityFilter* filter, int tryHarder, unsigned char checkQuadValidity);
  static HRESULT CheckSplitValidty(VyrQelStSplit* split, double& orientation, double& maxAngle);
  HRESULT LoadInitial(VyrQelStQualityEvaluator* evaluator, int withNeighbours);
  HRESULT LoadSimulate(VyrQelStQualityEvaluator* evaluator, int diagonal, int withNeighbours);
  HRESULT Execute(int& count, VyrQelStStack* stack);
  HRESULT SetCriteriaSet(VyrIQelCriteriaSet* criteriaSet);
  HRESULT SetCriteriaSetForShape(VyrIQelCriteriaSet* criteriaSet);
  const OpInfos& GetInfos() const { return _Infos; }

  // Batches.
  static HRESULT SplitQuads(VyrIQelStPartition* partition, int& attempted, int& executed,
                            const VyrQelStQualityFilter* filter, int smoothing, unsigned char force);
  static HRESULT SplitQuads(VyrIQelStudio* studio, int& attempted, int& executed,
                            const VyrQelStQualityFilter* filter, int smoothing, unsigned char invalidQuads);
  static HRESULT SplitQuads(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, VyrIQelCriteriaSet* criteriaSet);
  static HRESULT SplitRotatingQuads(VyrIQelStPartition* partition, int& treated, int& executed,
                                    const VyrQelStQualityFilter* filter, int smoothing);

private:
  // Adds every element around the quad's nodes, the quad excepted.
  HRESULT AddNeighbours(VyrQelStQualityEvaluator* evaluator);
  // The plain sum of squared regularity deviations, the quad's nodes aiming at their node angles.
  HRESULT RegularityMeasure(VyrQelStQualityEvaluator* evaluator, double& measure);
  HRESULT SimulatedOrientation(int diagonal, double& measure);
  HRESULT SimulatedQuality(int diagonal, const VyrQelStQEInfo*& infos);
  // Smooths the diagonal's simulation with its neighbours; accepted when neither triangle is selected.
  HRESULT SmoothDiagonal(int diagonal, const VyrQelStQualityFilter* filter, int& accepted);
  // 1 when the quad fills a strip too narrow to split, 0 when that cannot be judged, -1 to go on.
  int NarrowStripRule(const VyrQelStQEInfo* infos);
  // One quad of the partition form: the acceptability tests, the check and the split (forced along
  // the first free diagonal when the check refuses); the counters grow.
  HRESULT SplitOneOfPartition(VyrQelStFace* quad, VyrIQelStPartition* partition, const VyrQelStQualityFilter* filter,
                              int smoothing, unsigned char force, int& attempted, int& executed);
  // One face of the studio form.
  static HRESULT SplitQuad(VyrQelStSplit* split, VyrQelStFace* face, int& attempted, int& executed,
                           const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack,
                           unsigned char invalidQuads);
  HRESULT SplitRotatingQuad3(VyrQelStNode* node, VyrQelStListOfObjects& faces, const int levels[3],
                             VyrQelStQualityEvaluator* evaluator, int smoothing, int& executed,
                             const VyrQelStQualityFilter* filter);
  HRESULT SplitRotatingQuad5(VyrQelStNode* node, VyrQelStListOfObjects& faces, const int* flags, int smoothing,
                             int& executed, const VyrQelStQualityFilter* filter);

  VyrIQelStudio* _Studio = nullptr;
  VyrQelStOperatorMode _Mode = VyrQelStOperatorModeOptimization;
  VyrQelStFace* _Face = nullptr;
  VyrIQelStPartition* _Partition = nullptr;
  VyrQelStNode* _Spliter = nullptr;
  VyrIQelCriteriaSet* _CriteriaSet = nullptr;       // referenced
  VyrIQelCriteriaSet* _ShapeCriteriaSet = nullptr;  // referenced
  std::unique_ptr<VyrQelStListOfObjects> _Composition;
  std::unique_ptr<VyrQelStListOfObjects> _Neighbours;
  int _DiagonalStates[2] = {0, 0};
  int _LoadedDiagonal = -1;
  int _LoadedWithNeighbours = -1;
  std::unique_ptr<VyrQelStQualityEvaluator> _ShapeEvaluator;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  OpInfos _Infos;
};
