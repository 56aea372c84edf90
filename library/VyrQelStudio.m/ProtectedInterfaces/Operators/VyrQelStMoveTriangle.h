// The move-triangle operator: in a quad-dominant partition, a triangle that lies near another
// triangle or the boundary is moved away by swapping an edge with a neighbouring quadrangle, so
// that triangles spread apart. Two methods exist; the newer one is the default and the environment
// switch "VyrQelUseOldMoveTriangle" (a number of at least 1) selects the older.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStStack;
class VyrQelStSwap;
struct VyrQelStQualityFilter;

class VyrQelStMoveTriangle
{
public:
  using OpStatus = VyrQelStOpStatus;

  enum OpMoveMethod : std::int32_t
  {
    MoveBySwap = 0,
  };

  struct OpInfos
  {
    OpStatus _Status = VyrQelStOpNotComputed;
    VyrQelStFace* _Triangle = nullptr;
    VyrQelStFace* _NearTriangles[3] = {nullptr, nullptr, nullptr};
  };

  struct Candidate
  {
    VyrQelStEdge* _Edge = nullptr;
    VyrQelStNode* _Node = nullptr;
    std::int32_t _Status = 0;
    double _Score = 0.0;
  };

  static constexpr int kMaxCandidates = 18;

  explicit VyrQelStMoveTriangle(VyrIQelStudio* studio);
  virtual ~VyrQelStMoveTriangle();
  VyrQelStMoveTriangle(const VyrQelStMoveTriangle&) = delete;
  VyrQelStMoveTriangle& operator=(const VyrQelStMoveTriangle&) = delete;

  void SetFace(VyrQelStFace* face);
  const OpInfos& GetInfos() const { return _Infos; }
  double GetTopologicalDistance() const { return _TopologicalDistance; }
  int GetTriaProximityMode() const { return _ProximityMode; }
  void SetMode(OpMoveMethod method) { _Method = method; }

  HRESULT GetTriangleDistances(VyrQelStFace* face, VyrQelStNode* nodes[3], double distances[3],
                               VyrQelStFace* nearTriangles[3]);
  HRESULT GetTriangleDistances(VyrQelStFace* face, VyrQelStNode* const nodes[3], double distances[3], int cap);
  int IsASharedTriangle(VyrQelStFace* face);

  // The older method.
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus(int regularity, int orientation, int quality, const VyrQelStQualityFilter* filter,
                             int smoothing);
  HRESULT Execute(int& count, VyrQelStStack* stack);
  // The newer method.
  OpStatus TopologicalStatusNew();
  OpStatus GeometricalStatusNew(int regularity, int orientation, int quality, const VyrQelStQualityFilter* filter,
                                int smoothing);
  HRESULT ExecuteNew(int& count, VyrQelStStack* stack);

  static HRESULT MoveTriangles(VyrIQelStPartition* partition, int& attempted, int& executed,
                               const VyrQelStQualityFilter* filter, int smoothing);

private:
  // Sets up the move of the triangle across `edge` into `quad` with `pivot` kept: the gain is the
  // target distance sum (capped), the preferred node the quad's node opposite the one left behind;
  // with a swap, the swap is set on the edge with that node.
  bool PrepareMove(VyrQelStEdge* edge, VyrQelStFace* quad, VyrQelStNode* pivot, int cap, VyrQelStSwap* swap,
                   double& gain, VyrQelStNode*& preferred);
  HRESULT RunSwap(VyrQelStSwap* swap, int& count, VyrQelStStack* stack);

  Candidate _Candidates[kMaxCandidates];
  double _Scores[kMaxCandidates] = {};
  int _NbCandidates = 0;
  int _NewMethod = 1;
  OpInfos _Infos;
  int _ChosenOperation = -1;
  int _ChosenCase = -1;
  std::unique_ptr<VyrQelStSwap> _Swap;
  std::unique_ptr<VyrQelStSwap> _OldSwap;
  VyrQelStEdge* _CaseEdges[2] = {nullptr, nullptr};
  VyrQelStNode* _CaseNodes[2] = {nullptr, nullptr};
  int _CaseStatus[2] = {0, 0};
  std::unique_ptr<VyrQelStListOfObjects> _FaceNodes;
  std::unique_ptr<VyrQelStListOfObjects> _LayerNodes;
  std::unique_ptr<VyrQelStListOfObjects> _Elements;
  double _Distances[3] = {0.0, 0.0, 0.0};
  VyrQelStNode* _Nodes[3] = {nullptr, nullptr, nullptr};
  VyrIQelStudio* _Studio = nullptr;
  double _TopologicalDistance = 5.0;
  int _SwapApplicable = 0;
  int _ProximityMode = 2;
  OpMoveMethod _Method = MoveBySwap;
};
