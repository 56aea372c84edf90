// Triangle recombination: a triangle is walked along a path of nodes, by condensations, swaps and
// edge splits, until it meets another triangle (or the boundary) and the two become a quadrangle.
// The walk runs in a work studio over the studio; the result replaces the studio's zone only when
// it is not worse (faces in error, regularity, rotating quads, lambda, omicron). The static
// CleanTriangles forms pair up the irregular triangles of a face, node, partition or studio and
// recombine them greedily.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStOperatorMode.h"
#include "VyrResult.h"

#include <memory>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelMapPtrToInt;
class VyrQelMapPtrToPtr;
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
  void SetVerboseMode(int verbose) { _Verbose = verbose; }
  HRESULT RecombineTriasFromObjects(VyrQelStObject* first, VyrQelStObject* second, VyrQelStListOfObjects& nodes,
                                    bool execute, bool display, bool smoothPath, bool mergeAtEnd, int* status);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(int regularity, int secondFlag, int quality);
  HRESULT Execute(int& executed);
  void Dump(VyrQelStRecombinationPath& path, int display);
  HRESULT SmoothPath(int mode, int countA, int countB, VyrQelStNode*** layerNodes, int** layerStarts,
                     VyrQelMapPtrToInt& counters);

  HRESULT MoveTriangleAlongPath(VyrQelStRecombinationPath& path, VyrQelStFace*& moved, VyrQelStNode*& finalNode);
  HRESULT MoveTriangleViaCondensation(VyrQelStFace*& triangle, VyrQelStNode* target, VyrQelStNode*& third,
                                      int regularity, VyrQelStListOfObjects& nodes, int merge, int allowSwap,
                                      VyrQelStNode* next);
  HRESULT MoveTriangleViaSwap(VyrQelStFace*& triangle, VyrQelStNode* target, VyrQelStEdge*& edge,
                              VyrQelStFace*& neighbour, int regularity, VyrQelStListOfObjects& nodes);
  HRESULT IdentifySplitEdge(VyrQelStNode* node, VyrQelStEdge*& edge, VyrQelStListOfObjects& excluded,
                            VyrQelStListOfObjects& edgesToCover, VyrQelStListOfObjects& facesToReach,
                            VyrIQelStPartition* partition);

  static HRESULT CleanTriangles(VyrQelStFace* face, bool execute, bool verbose, int& attempted, int& executed);
  static HRESULT CleanTriangles(VyrQelStNode* node, bool execute, bool verbose, int& attempted, int& executed);
  static HRESULT CleanTriangles(VyrIQelStPartition* partition, bool execute, bool verbose, int& attempted,
                                int& executed);
  static HRESULT CleanTriangles(VyrIQelStudio* studio, bool execute, bool verbose, int& attempted, int& executed);

  VyrQelStListOfObjects& ProtectedObjects() { return *_Protected; }

private:
  static bool IsRecombinationPossible(VyrQelStRecombinationPath& path);
  static bool IsRecombinationPossible(VyrQelStFace* first, VyrQelStFace* second, bool tryReverse,
                                      int maxExpansions);
  static HRESULT CleanTriangles(VyrIQelStudio* studio, VyrQelStListOfObjects& triangles, bool execute,
                                bool verbose, int& attempted, int& executed);

  VyrIQelStudio* _Studio = nullptr;
  VyrIQelStudio* _WorkStudio = nullptr;  // owned
  OpStatus _Status = VyrQelStOpNotComputed;
  int _ErrorsBefore = 0;
  int _ErrorsAfter = 0;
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
  std::unique_ptr<VyrQelMapPtrToPtr> _PartitionMap;
};
