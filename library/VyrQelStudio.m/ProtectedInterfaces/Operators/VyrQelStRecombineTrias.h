// Triangle recombination: a triangle is walked along a path of nodes, by condensations, swaps and
// edge splits, until it meets another triangle (or the boundary) and the two become a quadrangle.
// The walk runs in a work studio over the studio; the result replaces the studio's zone only when
// it is not worse (faces in error, regularity, rotating quads, lambda, omicron). The static
// CleanTriangles forms pair up the irregular triangles of a face, node, partition or studio and
// recombine them greedily.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrResult.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStCondensation;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStMerge;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStSmooth;
class VyrQelStSplitEdge;
class VyrQelStSwap;
struct VyrQelStRecombinationPath;

class VyrQelStRecombineTrias
{
public:
  using OpStatus = VyrQelStOpStatus;

  // A pair of triangles; the ring in which the second was found, or its complement when infeasible.
  struct RecombinationCandidate
  {
    VyrQelStFace* _First = nullptr;
    VyrQelStFace* _Second = nullptr;
    int _Value = 0;
  };

  VyrQelStRecombineTrias(VyrIQelStudio* studio, VyrQelStOperatorMode mode);
  virtual ~VyrQelStRecombineTrias();
  VyrQelStRecombineTrias(const VyrQelStRecombineTrias&) = delete;
  VyrQelStRecombineTrias& operator=(const VyrQelStRecombineTrias&) = delete;

  HRESULT Initialize();
  // The studio where walks are made and judged; null before Initialize.
  VyrIQelStudio* GetWorkStudio() const { return _WorkStudio; }
  void SetVerboseMode(int verbose) { _Verbose = verbose; }
  HRESULT RecombineTriasFromObjects(VyrQelStObject* first, VyrQelStObject* second, VyrQelStListOfObjects& nodes,
                                    bool execute, bool display, bool smoothPath, bool mergeAtEnd, int* status);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(int regularity, int secondFlag, int quality);
  HRESULT Execute(int& executed);
  void Dump(VyrQelStRecombinationPath& path, int display);
  // The nodes of one path position and its layers 0 to 3 (starts: layers 0 to 3 and the end).
  struct LayerTable
  {
    std::vector<VyrQelStNode*> _Nodes;
    int _Starts[5] = {0, 0, 0, 0, 0};
  };
  // How the path smoothing went for each work node. _Counts: how often it was smoothed; -1 marks
  // one the smoothing refused. _Unmoved: the nodes whose last smoothing found no better place and
  // around which no node has moved since: the same smoothing would find none again.
  struct SmoothingCounters
  {
    std::map<const VyrQelStNode*, int> _Counts;
    std::unordered_set<const VyrQelStNode*> _Unmoved;
  };
  // Mode 0: the move-node repair around the path nodes (a smoothing layers, b passes); mode 1:
  // layers 0 to a - 1 of the tables (one per path position, empty when the position has none).
  HRESULT SmoothPath(int mode, int countA, int countB, const std::vector<LayerTable>* tables,
                     SmoothingCounters& counters);

  HRESULT MoveTriangleAlongPath(VyrQelStRecombinationPath& path, VyrQelStFace*& moved, VyrQelStNode*& finalNode);
  HRESULT MoveTriangleViaCondensation(VyrQelStFace*& triangle, VyrQelStNode* target, VyrQelStNode*& third,
                                      int regularity, VyrQelStListOfObjects& nodes, int merge, int allowSwap,
                                      VyrQelStNode* next);
  HRESULT MoveTriangleViaSwap(VyrQelStFace*& triangle, VyrQelStNode* target, VyrQelStEdge*& edge,
                              VyrQelStFace*& neighbour, int regularity, VyrQelStListOfObjects& nodes);
  static HRESULT IdentifySplitEdge(VyrQelStNode* node, VyrQelStEdge*& edge, VyrQelStListOfObjects& excluded,
                            VyrQelStListOfObjects& edgesToCover, VyrQelStListOfObjects& facesToReach,
                            VyrIQelStPartition* partition);

  static HRESULT CleanTriangles(VyrQelStFace* face, bool execute, bool verbose, int& attempted, int& executed);
  static HRESULT CleanTriangles(VyrQelStNode* node, bool execute, bool verbose, int& attempted, int& executed);
  static HRESULT CleanTriangles(VyrIQelStPartition* partition, bool execute, bool verbose, int& attempted,
                                int& executed);
  static HRESULT CleanTriangles(VyrIQelStudio* studio, bool execute, bool verbose, int& attempted, int& executed);

  VyrQelStListOfObjects& ProtectedObjects() { return *_Protected; }

  // The node of a triangle with the largest regularity value of at least 1 (the later one on
  // ties), other than `excluded`; null when none.
  static VyrQelStNode* MostIrregularNode(VyrQelStFace* triangle, const VyrQelStNode* excluded);

  // What the dry runs of one pairing learn of the mesh, which nothing changes while they run: the
  // regularity value of each node met and what the path searches know of each node. It must be
  // cleared (or dropped) at any change of the mesh.
  struct DryRunMemo
  {
    std::unordered_map<const VyrQelStNode*, int> _Regularity;
    VyrQelStNodeSearchMemo _Search;
    void Clear()
    {
      _Regularity.clear();
      _Search.Clear();
    }
  };
  // The same, with the regularity values kept in `memo` when there is one.
  static VyrQelStNode* MostIrregularNode(VyrQelStFace* triangle, const VyrQelStNode* excluded, DryRunMemo* memo);

private:
  using CandidateMap = std::map<VyrQelStFace*, std::vector<int>>;
  struct Candidates
  {
    std::vector<RecombinationCandidate*> _Array;  // owned; a deleted candidate leaves a null
    CandidateMap _Map;
    ~Candidates();
  };

  static bool IsRecombinationPossible(VyrQelStRecombinationPath& path);
  // `memo`, when there is one, serves every dry run of a pairing (see DryRunMemo).
  static bool IsRecombinationPossible(VyrQelStFace* first, VyrQelStFace* second, bool tryReverse,
                                      int maxExpansions, DryRunMemo* memo);
  static HRESULT CleanTriangles(VyrIQelStudio* studio, VyrQelStListOfObjects& triangles, bool execute,
                                bool verbose, int& attempted, int& executed);
  static HRESULT PairTriangles(VyrQelStListOfObjects& triangles, int rings, bool anyPartition, Candidates& candidates,
                               int& rejected, bool keepRejected);
  static HRESULT DeletePairFromArray(VyrQelStFace* first, VyrQelStFace* second, Candidates& candidates);
  static HRESULT RemoveMapEntry(VyrQelStFace* entry, Candidates& candidates, VyrQelStFace* kept);
  HRESULT CleanTrianglesInternal(VyrQelStListOfObjects& triangles, Candidates& candidates, int& attempted,
                                 int& executed, int& rejected);

  HRESULT Import(VyrQelStObject* object, VyrQelStObject*& copy);
  HRESULT WorkPartitionOf(VyrIQelStPartition* partition, VyrIQelStPartition*& work);
  HRESULT RecombineAtEnd(VyrQelStFace* moved, VyrQelStNode* finalNode, VyrQelStFace* endTriangle);
  HRESULT Split(VyrQelStEdge* edge, VyrQelStListOfObjects& faces, int regularity, VyrQelStNode** created);
  void MeasureBefore();
  bool QualityTestPasses();
  int Regularity(bool work) const;
  int RotatingQuads(bool work) const;
  double WorkLambda() const;
  double WorkOmicron() const;
  // The work faces rated in error, and among them the quadrangles with a reflex corner.
  int WorkFacesInError(int* reflex = nullptr) const;
  int RegularityFlag(const VyrQelStNode* target) const;
  template <class Operator>
  Operator& Made(std::unique_ptr<Operator>& made);
  // Whether a live face is the work end triangle itself. A step of the walk may remove the end
  // triangle, and a face made later can take its address: the creation tag tells the two apart.
  bool IsWorkEndTriangle(const VyrQelStObject* face, const VyrQelStFace* endTriangle) const;

  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStudio* _WorkStudio = nullptr;  // owned
  OpStatus _Status = VyrQelStOpNotComputed;
  int _ErrorsBefore = 0;
  int _ErrorsAfter = 0;
  int _ReflexBefore = 0;
  int _ReflexAfter = 0;
  int _RegularityBefore = 0;
  int _RegularityAfter = 0;
  int _RotatingBefore = 0;
  int _RotatingAfter = 0;
  double _LambdaBefore = 0.0;
  double _LambdaAfter = 0.0;
  double _OmicronBefore = 0.0;
  double _OmicronAfter = 0.0;
  VyrQelStRecombinationPath* _Path = nullptr;
  int _Verbose = 0;
  VyrQelStOperatorMode _Mode = VyrQelStOperatorModeOptimization;
  std::unique_ptr<VyrQelStCondensation> _Condensation;
  std::unique_ptr<VyrQelStSwap> _Swap;
  std::unique_ptr<VyrQelStSplitEdge> _SplitEdge;
  std::unique_ptr<VyrQelStMerge> _Merge;
  std::unique_ptr<VyrQelStSmooth> _Smooth;
  std::unique_ptr<VyrQelStListOfObjects> _ToDelete;
  std::unique_ptr<VyrQelStListOfObjects> _Protected;
  std::unique_ptr<VyrQelStListOfObjects> _SpecialNodes;
  std::unordered_map<VyrIQelStPartition*, VyrIQelStPartition*> _PartitionMap;  // studio partition to work one
  // The studio objects copied into the work studio by the current path, with their copies: the
  // fathers of every object are imported first, and most of them were imported already.
  std::unordered_map<const VyrQelStObject*, VyrQelStObject*> _Imported;
  std::unique_ptr<VyrQelStRecombinationPath> _WorkPath;
  std::vector<VyrQelStNode*> _PathNodes;  // studio path nodes in walking order
  unsigned int _EndTriangleTag = 0;       // creation tag of the work end triangle
};
