// The topological clean-up of a face partition: finds patches of irregular structure (domains of
// faces with one contour and up to ten corners), rebuilds four-cornered ones as mapped grids after
// balancing their sides, and remeshes others locally. Every change is prepared and rated in a work
// studio and replaces the patch only when it is valid and better.
//
// The object lives for one use; the face forms let a caller keep it between interactive calls.
#pragma once

#include "VyrQelStEngineNodeAngle.h"
#include "VyrQelStStructuredDomain.h"
#include "VyrResult.h"

#include <memory>
#include <utility>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStQualityEvaluator;
class VyrQelStStack;
struct VyrQelStCleanUpDomain;
struct VyrQelStQualityFilter;

class VyrQelStTopologicalCleanUp
{
public:
  // Remeshing methods.
  enum Method : int
  {
    BalancedSides = 0,
    Mapped = 1,
    MapFree = 2,
    Automatic = 3,
  };

  static constexpr double kAngleTolerance = 40.0;  // degrees

  explicit VyrQelStTopologicalCleanUp(VyrIQelStudio* studio);
  virtual ~VyrQelStTopologicalCleanUp();
  VyrQelStTopologicalCleanUp(const VyrQelStTopologicalCleanUp&) = delete;
  VyrQelStTopologicalCleanUp& operator=(const VyrQelStTopologicalCleanUp&) = delete;

  static HRESULT CleanUpPartition(VyrIQelStPartition* partition, int& attempted, int& executed, int level);
  HRESULT OptimizePartition(VyrIQelStPartition* partition, int& attempted, int& executed,
                            const VyrQelStQualityFilter* filter, int smoothing, int weighting, VyrQelStStack* stack);
  HRESULT CleanDomains(VyrIQelStPartition* partition, int& attempted, int& executed,
                       const VyrQelStQualityFilter* filter, int smoothing, int wholePartition, int weighting,
                       VyrQelStStack* stack);
  HRESULT RemeshDomains(VyrIQelStPartition* partition, int& attempted, int& executed,
                        const VyrQelStQualityFilter* filter, int smoothing, int weighting, int checkTriangles,
                        int checkContour);
  static HRESULT AnalyseNode(VyrQelStNode* node, int& nbDomains, int& regular, int& irregular, int& cannotClean,
                             int show, int weighting);
  static HRESULT AnalyseFace(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp, int show, int weighting);
  static HRESULT AnalysePartition(VyrIQelStPartition* partition, int& nbDomains, int& regular, int& irregular,
                                  int& cannotClean, int& optimisable, int show, int weighting);
  static HRESULT OptimizeNode(VyrQelStNode* node, const VyrQelStQualityFilter* filter, int smoothing, int weighting);
  static HRESULT OptimizeFace(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp, int& attempted,
                              int& executed, const VyrQelStQualityFilter* filter, int smoothing, int weighting);

  void SetMethod(int method) { _Method = method; }
  void SetWeighting(int weighting) { _Weighting = weighting; }

  HRESULT InitWorkStudio();
  // The studio where solutions are prepared and rated; null before InitWorkStudio.
  VyrIQelStudio* GetWorkStudio() const { return _WorkStudio; }
  HRESULT DetectDomains(VyrIQelStPartition* partition, int& count, VyrQelStCleanUpDomain**& records,
                        VyrQelStListOfObjects* seeds, VyrQelStListOfObjects* excluded, int wholePartition);
  HRESULT RefineDomains(int& count, VyrQelStCleanUpDomain**& records);
  HRESULT AnalyseDomain(VyrQelStCleanUpDomain* record, VyrQelStListOfObjects& pool, int grow, int strict);
  HRESULT ComputeContourAngles(VyrQelStListOfObjects& contour, std::vector<double>& angles);
  void SetCurrentDomain(VyrQelStCleanUpDomain* record);
  int EvaluateDomain(int checkTriangles, int checkContour);
  int ValidateDomain(int checkRegularity, int checkQuality, const VyrQelStQualityFilter* filter, int smoothing);
  HRESULT ExecuteDomain(VyrQelStStack* stack);
  VyrQelStCleanUpDomain* FindDomainOfFace(VyrQelStFace* face, int& index);
  // Adds the face to its domain, or takes it out when it was in it, and analyses the domain again.
  HRESULT FindDomainOfFaceForEdit(VyrQelStFace* face, VyrQelStCleanUpDomain*& record, int& index);
  void CountDomainFaces(VyrQelStCleanUpDomain* record, int& regular, int& irregular, int& cannotClean, int show,
                        int label);
  static void ClearDomainRecord(VyrQelStCleanUpDomain* record);

  int GetState() const { return _State; }
  int GetIrregularitySum() const { return _IrregularitySum; }
  int GetMovedNodes() const { return _MovedNodes; }
  const std::vector<VyrQelStCleanUpDomain*>& GetDomains() const { return _Domains; }

private:
  void FreeDomains();
  int SideBalancing();
  HRESULT BuildMappedDomain(VyrQelStListOfObjects& collapsed, VyrQelStListOfObjects& split,
                            std::vector<std::pair<VyrQelStObject*, int>>& doubled);
  HRESULT LocalRemesh(int checkTriangles, int checkContour);
  HRESULT WorkPartition(VyrIQelStPartition*& work);
  HRESULT ImportInWorkStudio(VyrQelStObject* object, VyrQelStObject*& copy);
  HRESULT FillEvaluator(int smoothing);
  HRESULT ExportSolution(VyrQelStStack* stack);
  void ShowRejected();
  void ShowDomain(VyrQelStCleanUpDomain* record, int colour, int label);
  void EraseDomain(VyrQelStCleanUpDomain* record);
  bool IsLocked(VyrQelStObject* node) const;
  bool HasOuterTriangle(VyrQelStObject* node) const;
  HRESULT SeededDomains(VyrQelStNode* node, std::vector<VyrQelStCleanUpDomain*>& records);

  VyrQelStStructuredDomain _Mapped;
  VyrQelStEngineNodeAngle _Angles;
  int _State = 0;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  double _MeanLength = 0.0;
  double _Lambda = 0.0;
  int _Smoothed = 0;
  int _MovedNodes = 0;
  int _RemainingIrregularity = 0;
  int _Structured = 0;
  int _IrregularitySum = 0;
  std::unique_ptr<VyrQelStListOfObjects> _Faces;
  std::unique_ptr<VyrQelStListOfObjects> _Contour;
  std::unique_ptr<VyrQelStListOfObjects> _InnerNodes;
  std::unique_ptr<VyrQelStListOfObjects> _InnerEdges;
  std::unique_ptr<VyrQelStListOfObjects> _NewBoundary;
  double _AngleTolerance = kAngleTolerance;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStudio* _WorkStudio = nullptr;  // owned
  VyrIQelStPartition* _Partition = nullptr;
  std::vector<VyrQelStCleanUpDomain*> _Domains;  // owned
  int _Weighting = 0;
  int _CornerIndex[5] = {0, 0, 0, 0, 0};
  int _NbSides = 0;
  int _TraceGrid = 0;
  int _Method = BalancedSides;
  VyrIQelStPartition* _WorkPartition = nullptr;  // the work counterpart of the partition
  int _NbTriangles = 0;                          // triangles of the current domain
};
