// Layer condensation: next to an edge partition that carries a boundary layer, the thin transition
// faces between the layer rows and the rest of a face partition are condensed into the layer, and
// the result is smoothed. SetSupport prepares one edge/face pair; Execute does the whole work.
#pragma once

#include "VyrListValVyrBoolean.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

// Runs as a chain of private stages that share their state through the fields: the source and
// target partitions, the layer sizes, the candidate, rim and outer lists, and the planned
// condensations. Each HRESULT stage hands its findings back through reference parameters, so the
// return value stays free to report success or failure. The inner and outer lists passed between
// the domain stages are the two chains whose nodes get paired. Options are plain flags with
// initial values, to be set before Execute if others are wanted.
class VyrIQelCriteriaSet;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStQualityEvaluator;
class VyrQelStCondensation;
struct VyrQelStQEElement;

class VyrQelStCondenseLayer
{
public:
  explicit VyrQelStCondenseLayer(VyrIQelStudio* studio);
  // The lists below are unique_ptr to types that are merely declared here, so this destructor and
  // the constructor must be defined where those types are complete; an inline or defaulted body in
  // this header would not compile.
  virtual ~VyrQelStCondenseLayer();
  // Deleting the copy also suppresses the implicit moves, so an operator is passed by reference or
  // pointer.
  VyrQelStCondenseLayer(const VyrQelStCondenseLayer&) = delete;
  VyrQelStCondenseLayer& operator=(const VyrQelStCondenseLayer&) = delete;

  // The layer sizes are lengths; only the last one is read.
  HRESULT SetSupport(VyrIQelStPartition* source, VyrIQelStPartition* target, int nbLayers, const double* sizes);
  // The flag is one byte: with 8-bit bytes an int of 256 arrives as 0 and turns the option off, so
  // pass 0 or 1.
  void SetCheckLayer(unsigned char flag) { _CheckLayer = flag; }
  void SetSmoothing(unsigned char flag) { _Smoothing = flag; }
  void SetAddTriangles(unsigned char flag) { _AddTriangles = flag; }
  HRESULT Execute();
  HRESULT GetExternalLayer(VyrIQelStPartition* source, VyrIQelStPartition* target, int nbLayers,
                           VyrQelStListOfObjects& layerFaces, VyrQelStListOfObjects& externalFaces,
                           VyrQelStListOfObjects& rimNodes, VyrQelStListOfObjects& outerNodes,
                           unsigned char check);

private:
  friend struct VyrTestCondenseLayerAccess;  // the tests of the counterpart found for a simulated element

  // Planned condensations: source node removed onto target node, the target moved halfway when
  // its flag is set.
  struct Pairs
  {
    // The three vectors are parallel and must grow and shrink together: sources[2] goes onto
    // targets[2], and moves[2] tells whether that target moves halfway.
    std::vector<VyrQelStObject*> sources;
    std::vector<VyrQelStObject*> targets;
    // Bytes rather than bool, because std::vector<bool> packs its bits and gives no reference to a
    // single flag.
    std::vector<unsigned char> moves;
  };
  // The pair being simulated and the nodes before and after it on both chains.
  struct Neighbours
  {
    VyrQelStNode* a = nullptr;
    VyrQelStNode* b = nullptr;
    VyrQelStNode* pa = nullptr;
    VyrQelStNode* pb = nullptr;
    VyrQelStNode* na = nullptr;
    VyrQelStNode* nb = nullptr;
  };

  void Clean();
  HRESULT Compute();
  HRESULT FilterFaces();
  // The verdict comes back in thin, so a successful result code alone does not mean that the layer
  // is thin.
  HRESULT CheckLayerLocalWidth(double minSize, VyrQelStEdge* edge, VyrQelStListOfObjects& inner,
                               VyrQelStListOfObjects& outer, unsigned char& thin);
  HRESULT IsATransitionFace(VyrQelStFace* face, VyrQelStQualityEvaluator* evaluator, unsigned char& transition);
  HRESULT IsValidFace(VyrQelStFace* face, VyrQelStQualityEvaluator* evaluator, double checkSize, double firstDeviation,
                      double secondDeviation, VyrQelStListOfObjects& current, unsigned char& valid,
                      unsigned char& keep);
  HRESULT FilterNodesByDomain();
  static HRESULT OnlyOneNodeInCommon(VyrQelStFace* first, VyrQelStFace* second, VyrQelStNode*& node);
  VyrIQelCriteriaSet* GetCriteria(unsigned char skipTriangles);
  HRESULT GetDomainNodesLists(VyrQelStListOfObjects& domainFaces, VyrQelStListOfObjects& rimNodes,
                              VyrQelStListOfObjects& outerNodes, VyrQelStListOfObjects& inner,
                              VyrQelStListOfObjects& outer);
  HRESULT SortDomainEndToEnd(VyrQelStListOfObjects& list);
  HRESULT GetFirstDomainObject(VyrQelStListOfObjects& list, VyrQelStObject*& first, unsigned char& closed);
  // The class has no cursor field for this walk: the caller supplies both the previous and the
  // current object at every step.
  HRESULT GetNextDomainObject(VyrQelStListOfObjects& list, VyrQelStObject* previous, VyrQelStObject* current,
                              VyrQelStObject*& next);
  HRESULT FilterExtremities(VyrQelStListOfObjects& inner, VyrQelStListOfObjects& outer);
  HRESULT ExtractTransitionDomainCondenses(VyrIQelCriteriaSet* criteria, VyrQelStListOfObjects& inner,
                                           VyrQelStListOfObjects& outer, Pairs& pairs, unsigned char closed,
                                           unsigned char allQuads);
  HRESULT SimulateLocalTransitionCondense(unsigned char closed, VyrQelStCondensation* condensation,
                                          VyrIQelCriteriaSet* criteria, unsigned char chain, int mode, int i, int j,
                                          VyrQelStListOfObjects& inner, VyrQelStListOfObjects& outer,
                                          unsigned char& move, unsigned char& accepted);
  // Being static, it sees no operator fields, so the pair and its neighbours have to come in
  // through around. It returns an int, not an HRESULT, so the SUCCEEDED and FAILED macros do not
  // apply.
  static int RetrieveInitialQEElement(VyrQelStQualityEvaluator& initial, const VyrQelStQEElement& element,
                                      VyrQelStQualityEvaluator& simulated, const Neighbours& around,
                                      unsigned char chain, int mode);
  HRESULT ExecuteTransitionDomainCondense();
  HRESULT CheckDuplicate(VyrQelStListOfObjects& list, VyrQelStListOfObjects& pairs);
  HRESULT CondenseForTriangles();
  HRESULT GetCandidateEdges(VyrQelStListOfObjects& faces, VyrQelStListOfObjects& rimNodes,
                            VyrQelStListOfObjects& edges);
  double GetMinSize() const;
  HRESULT Smooth();
  HRESULT UnfreezeSmallEdges();

  // Raw pointers do not keep the studio or the partitions alive; they must outlive their use here.
  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStPartition* _Source = nullptr;
  VyrIQelStPartition* _Target = nullptr;
  VyrIQelCriteriaSet* _LayerCriteria = nullptr;  // referenced
  int _NbLayers = 0;
  int _NbDomains = 0;
  int _NbContours = 0;
  // Unlike the unique_ptr members, a plain pointer frees nothing when the operator is destroyed,
  // so any array owned through it needs an explicit release.
  int* _DomainStarts = nullptr;
  int* _ContourStarts = nullptr;
  std::vector<double> _Sizes;
  // This and the following unique_ptr members start out null and must be created before they are
  // dereferenced.
  std::unique_ptr<VyrQelStListOfPartitions> _Contours;
  std::unique_ptr<VyrQelStListOfObjects> _Candidates;
  std::unique_ptr<VyrQelStListOfObjects> _RimNodes;
  std::unique_ptr<VyrQelStListOfObjects> _OuterNodes;
  std::unique_ptr<VyrQelStListOfObjects> _JunctionNodes;
  // Sources, targets and move flags are again three separate containers, as in Pairs; removing an
  // entry from one alone would shift it against the others.
  std::unique_ptr<VyrQelStListOfObjects> _Sources;
  std::unique_ptr<VyrQelStListOfObjects> _Targets;
  std::unique_ptr<VyrListValVyrBoolean> _MoveFlags;
  unsigned char _Smoothing = 1;
  unsigned char _AddTriangles = 1;
  unsigned char _CheckLayer = 0;
};
