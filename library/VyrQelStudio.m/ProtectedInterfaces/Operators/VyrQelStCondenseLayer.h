// Layer condensation: next to an edge partition that carries a boundary layer, the thin transition
// faces between the layer rows and the rest of a face partition are condensed into the layer, and
// the result is smoothed. SetSupport prepares one edge/face pair; Execute does the whole work.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrListValVyrBoolean;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStQualityEvaluator;

class VyrQelStCondenseLayer
{
public:
  explicit VyrQelStCondenseLayer(VyrIQelStudio* studio);
  virtual ~VyrQelStCondenseLayer();
  VyrQelStCondenseLayer(const VyrQelStCondenseLayer&) = delete;
  VyrQelStCondenseLayer& operator=(const VyrQelStCondenseLayer&) = delete;

  // The layer sizes are lengths; only the last one is read.
  HRESULT SetSupport(VyrIQelStPartition* source, VyrIQelStPartition* target, int nbLayers, const double* sizes);
  void SetCheckLayer(unsigned char flag) { _CheckLayer = flag; }
  void SetSmoothing(unsigned char flag) { _Smoothing = flag; }
  void SetAddTriangles(unsigned char flag) { _AddTriangles = flag; }
  HRESULT Execute();
  HRESULT GetExternalLayer(VyrIQelStPartition* source, VyrIQelStPartition* target, int nbLayers,
                           VyrQelStListOfObjects& layerFaces, VyrQelStListOfObjects& externalFaces,
                           VyrQelStListOfObjects& rimNodes, VyrQelStListOfObjects& outerNodes,
                           unsigned char check);

private:
  void Clean();
  HRESULT Compute();
  HRESULT FilterFaces();
  HRESULT CheckLayerLocalWidth(double minSize, VyrQelStEdge* edge, VyrQelStListOfObjects& inner,
                               VyrQelStListOfObjects& outer, unsigned char& thin);
  HRESULT IsATransitionFace(VyrQelStFace* face, VyrQelStQualityEvaluator* evaluator, unsigned char& transition);
  HRESULT FilterNodesByDomain();
  static HRESULT OnlyOneNodeInCommon(VyrQelStFace* first, VyrQelStFace* second, VyrQelStNode*& node);
  VyrIQelCriteriaSet* GetCriteria(unsigned char skipTriangles);
  HRESULT GetDomainNodesLists(VyrQelStListOfObjects& domainFaces, VyrQelStListOfObjects& rimNodes,
                              VyrQelStListOfObjects& outerNodes, VyrQelStListOfObjects& inner,
                              VyrQelStListOfObjects& outer);
  HRESULT SortDomainEndToEnd(VyrQelStListOfObjects& list);
  HRESULT GetFirstDomainObject(VyrQelStListOfObjects& list, VyrQelStObject*& first, unsigned char& closed);
  HRESULT GetNextDomainObject(VyrQelStListOfObjects& list, VyrQelStObject* previous, VyrQelStObject* current,
                              VyrQelStObject*& next);
  HRESULT FilterExtremities(VyrQelStListOfObjects& inner, VyrQelStListOfObjects& outer);
  HRESULT ExtractTransitionDomainCondenses();
  HRESULT SimulateLocalTransitionCondense();
  HRESULT RetrieveInitialQEElement();
  HRESULT ExecuteTransitionDomainCondense();
  HRESULT CheckDuplicate(VyrQelStListOfObjects& list, VyrQelStListOfObjects& pairs);
  HRESULT CondenseForTriangles();
  HRESULT GetCandidateEdges();
  HRESULT IsValidFace();
  double GetMinSize() const;
  HRESULT Smooth();
  HRESULT UnfreezeSmallEdges();

  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStPartition* _Source = nullptr;
  VyrIQelStPartition* _Target = nullptr;
  VyrIQelCriteriaSet* _LayerCriteria = nullptr;  // referenced
  int _NbLayers = 0;
  int _NbDomains = 0;
  int _NbContours = 0;
  int* _DomainStarts = nullptr;
  int* _ContourStarts = nullptr;
  std::vector<double> _Sizes;
  std::unique_ptr<VyrQelStListOfPartitions> _Contours;
  std::unique_ptr<VyrQelStListOfObjects> _Candidates;
  std::unique_ptr<VyrQelStListOfObjects> _RimNodes;
  std::unique_ptr<VyrQelStListOfObjects> _OuterNodes;
  std::unique_ptr<VyrQelStListOfObjects> _JunctionNodes;
  std::unique_ptr<VyrQelStListOfObjects> _Sources;
  std::unique_ptr<VyrQelStListOfObjects> _Targets;
  std::unique_ptr<VyrListValVyrBoolean> _MoveFlags;
  unsigned char _Smoothing = 1;
  unsigned char _AddTriangles = 1;
  unsigned char _CheckLayer = 0;
};
