// The combine operator: a patch of four quadrangles around an edge whose two nodes have three edges
// each, or a quadrangle with two triangles, is refilled with two quadrangles (along the best of the
// hexagon's three diagonals) or with three quadrangles around a new centre node.
//
// The local operator protocol holds (see VyrQelStMerge). A null studio, edge or face is a fault of
// the caller and raises a fatal error.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrResult.h"

#include <memory>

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

class VyrQelStCombine
{
public:
  using OpStatus = VyrQelStOpStatus;

  explicit VyrQelStCombine(VyrIQelStudio* studio);
  virtual ~VyrQelStCombine();
  VyrQelStCombine(const VyrQelStCombine&) = delete;
  VyrQelStCombine& operator=(const VyrQelStCombine&) = delete;

  void SetTripleMode(int flag);
  void SetObject(VyrQelStEdge* edge);
  void SetObject(VyrQelStFace* face);
  void SetFaces(int count, VyrQelStFace* const* faces);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(unsigned char regularity, unsigned char orientation, unsigned char quality,
                             const VyrQelStQualityFilter* filter, int smoothing);
  HRESULT Execute(int& count, VyrQelStStack* stack);

  // Batches.
  static HRESULT CombineElements(VyrIQelStPartition* partition, int& attempted, int& executed,
                                 const VyrQelStQualityFilter* filter, int smoothing);
  static HRESULT Combines(VyrIQelStPartition* partition, int& attempted, int& executed, int level,
                          VyrQelStStack* stack);
  static HRESULT Combines(VyrIQelStPartition* partition, int& attempted, int& executed,
                          const VyrQelStQualityFilter* filter, int smoothing, VyrQelStStack* stack,
                          unsigned char regularity);
  static HRESULT CombineAroundObject(VyrQelStFace* face, VyrQelStObject*& next, VyrQelStCombine* combine,
                                     int& attempted, int& executed, const VyrQelStQualityFilter* filter,
                                     int smoothing, VyrQelStStack* stack, unsigned char regularity);

private:
  void RemoveCentre();
  // The hexagon of four quadrangles around the edge, and of a quadrangle with two triangles.
  bool ReadEdgeHexagon();
  bool ReadFaceHexagon();
  // The new elements of a diagonal (or around the centre node), with their neighbours if asked.
  HRESULT LoadConfiguration(VyrQelStQualityEvaluator* evaluator, int diagonal, int neighbours);
  HRESULT AddNeighbours(VyrQelStQualityEvaluator* evaluator);
  // The hexagon's nodes (and the centre node) aim at their computed angles; the plain regularity sum.
  HRESULT RegularitySum(VyrQelStQualityEvaluator* evaluator, double& sum);

  OpStatus _Status = VyrQelStOpNotComputed;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  VyrQelStObject* _Object = nullptr;
  std::unique_ptr<VyrQelStQualityEvaluator> _SmoothEvaluator;
  int _Smoothed = 0;
  VyrQelStNode* _Hexagon[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  std::unique_ptr<VyrQelStListOfObjects> _InnerEdges;
  std::unique_ptr<VyrQelStListOfObjects> _FaceNodes;
  std::unique_ptr<VyrQelStListOfObjects> _Faces;
  std::unique_ptr<VyrQelStListOfObjects> _Work;
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStPartition* _Partition = nullptr;
  VyrQelStEdge* _Edge = nullptr;
  VyrQelStFace* _Face = nullptr;
  int _Diagonals[3] = {0, 0, 0};  // 2 valid, 1 invalid
  int _Configuration = 0;
  int _Diagonal = 0;
  int _NbTrias = 0;
  int _NbQuads = 0;
  VyrQelStNode* _Centre = nullptr;  // three-element mode; owned until Execute uses it
  int _NbElements = 2;
  std::unique_ptr<VyrQelStListOfObjects> _Found;
};
