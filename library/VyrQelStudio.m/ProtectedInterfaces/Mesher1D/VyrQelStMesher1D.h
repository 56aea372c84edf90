// The 1D mesher of one edge partition: places the nodes of a chain of studio edges along its curve
// by a distribution law (uniform from abscissas, isometric, arithmetic or geometric progression,
// sag and size map), then creates the studio nodes and edges. One partition at a time.
//
// Call order: `SetSupport`, optionally `SetLimits`, one `Compute`, then optionally `Execute`. A
// `Compute` answers E_FAIL without support and does nothing once computed. Results are result codes;
// the static distribution laws return new arrays of abscissas, both ends included, that the caller
// frees with delete[].
#pragma once

#include "VyrQelStIsoDistribution.h"
#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrBaseUnknown;

class VyrQelStMesher1D
{
public:
  // A progression: sizes and ratio are lengths and numbers in and out; `Law` 0 arithmetic,
  // 1 geometric.
  struct ProgressSpec
  {
    double FirstSize = 0.0;
    double LastSize = 0.0;
    double Ratio = 0.0;
    double Growth = 0.0;
    std::int32_t NbEdges = 0;  // 0: not given
    std::int32_t Symmetric = 0;
    std::int32_t Law = 0;
  };

  // A distribution that follows the geometry: target size, smallest edge, sags, the studio's size map
  // (may be null) and a lower bound of the count.
  struct SagSpec
  {
    double Size = 0.0;
    double MinSize = 0.0;
    double AbsoluteSag = 0.0;
    double ProportionalSag = 0.0;
    VyrIQelSizeMap* SizeMap = nullptr;
    std::int32_t MinNbEdges = 0;
  };

  // The number of elements and the reverse flag of a distribution spec.
  struct LawSpec
  {
    std::int32_t NbElements = 0;
    std::int32_t Reverse = 0;
  };

  enum State : std::int32_t { NoSupport = 0, Ready = 1, Computed = 2, Executed = 3 };

  VyrQelStMesher1D();
  virtual ~VyrQelStMesher1D();
  VyrQelStMesher1D(const VyrQelStMesher1D&) = delete;
  VyrQelStMesher1D& operator=(const VyrQelStMesher1D&) = delete;

  HRESULT SetSupport(const VyrIQelStPartition* partition);
  // S_FALSE and no change when a node is null.
  HRESULT SetLimits(VyrQelStNode* nodes[2]);
  // Inner nodes at the `n` abscissas, fractions of the length from the start.
  HRESULT Compute(int n, double* abscissas);
  HRESULT Compute(VyrQelStIsoDistribution distribution);
  HRESULT Compute(ProgressSpec progression, int even);
  HRESULT Compute(SagSpec spec);
  // Creates the studio nodes and edges; `exportable` marks the edges so.
  HRESULT Execute(int exportable);
  // Start point, computed points, end point in a new array; the points stay the mesher's.
  HRESULT GetComputedPoints(int& n, VyrQelPointOnSupport**& points);
  HRESULT GetEdgesLength(int& n, double*& lengths);
  // The turning angle in degrees at each inner point (and at the start of a closed chain).
  HRESULT GetEdgesAngle(int& n, double*& angles);
  void GetMeshSizes(double& mean, double& minimum, double& maximum);
  HRESULT MeshExtremities(VyrQelStNode* nodes[2], int& closure);
  State GetState() const { return static_cast<State>(_state); }
  VyrIQelStPartition* GetSupport() const { return _partition; }
  int GetNbComputedPoints() const { return _count; }
  double GetLength() const { return _length; }

  static HRESULT ComputeMinMeshEdge(VyrIQelStPartition* partition, int& minEdges);
  // How many edges a size (and sag) gives to the partition; nothing is created.
  static HRESULT GetNbEdges(VyrIQelStPartition* partition, double size, double& length, int& nbEdges,
                            int& minEdges, double sag, int sizeOnly);

  // One-call meshing of an edge partition; S_FALSE when it was already meshed.
  static HRESULT Mesh(VyrIQelStPartition* partition, VyrQelStIsoDistribution distribution, int exportable);
  static HRESULT Mesh(VyrIQelStPartition* partition, ProgressSpec progression);
  static HRESULT Mesh(VyrIQelStPartition* partition, SagSpec spec);

  // Distribution laws on [a, b]; `n` is the number of inner nodes in, of nodes out.
  static HRESULT NodesIsometricalDistribution(double a, double b, int nbNodes, double*& nodes);
  static HRESULT NodesArithmeticalDistribution(double a, double b, double& first, double& last, double& ratio,
                                               double& growth, int& n, double*& nodes, int even);
  static HRESULT NodesGeometricalDistribution(double a, double b, double& first, double& last, double& ratio,
                                              double& growth, int& n, double*& nodes, int even);
  static HRESULT NodesAriSymOddDistribution(double a, double b, double& first, double& last, double& ratio,
                                            double& growth, int& n, double*& nodes);
  static HRESULT NodesGeoSymOddDistribution(double a, double b, double& first, double& last, double& ratio,
                                            double& growth, int& n, double*& nodes);
  static HRESULT NodesProgressiveDistribution(int law, int symmetric, double a, double b, double& first,
                                              double& last, double& ratio, double& growth, int& n,
                                              double*& nodes, int even);
  static HRESULT ReverseDistribution(int n, double*& nodes);

private:
  // What the uniform placement measured on its straight edges and against the curve.
  struct EdgeStatistics
  {
    double Smallest = 0.0;
    double Largest = 0.0;
    double Mean = 0.0;
    double LargestSag = 0.0;
    double LargestRelativeSag = 0.0;
  };

  void Reset();
  void DeleteComputedPoints();
  // Room for `n` points, the old ones dropped (the uniform computations rebuild them anyway).
  void ReserveExactly(int n);
  // Appends a point, growing the array to twice its capacity plus 10 when it is full.
  HRESULT AppendPoint(VyrQelPointOnSupport* point);
  HRESULT ComputeLimits();
  HRESULT ComputePoints(int n, EdgeStatistics& statistics);
  HRESULT CheckMesh(double sagLimit, double minSize);
  VyrIQelStudio* GetStudio() const;
  VyrBaseUnknown* GetBase() const;
  HRESULT MeshWithSag(SagSpec spec);
  HRESULT MeshWithSizeMap(VyrIQelSizeMap* sizeMap, double size, int minEdges, int& imposed);
  HRESULT MeshWithSizeMap2(VyrIQelSizeMap* sizeMap, double size, int minEdges, int& imposed);
  HRESULT ImprovePositionWithSizeMap(VyrIQelSizeMap* sizeMap, double size, VyrQelPointOnSupport* a,
                                     VyrQelPointOnSupport* b, VyrQelPointOnSupport* work, double remaining,
                                     int direction, int& imposed);
  HRESULT GetSize(VyrIQelSizeMap* sizeMap, const VyrQelPointOnSupport* point, double& size, int& imposed);
  // The map's size at a point, capped by `size` unless the map imposes it there.
  HRESULT GetCappedSize(VyrIQelSizeMap* sizeMap, double size, const VyrQelPointOnSupport* point, double& h,
                        int& imposed);
  // The short-chain rule of the size-map walks: clears `imposed` where the uniform count must win.
  HRESULT ApplyShortChainRule(int minEdges, int& imposed);
  // Moves the last point so that it halves the last two edges, when the rest is too short.
  void BalanceEnd(double remaining, double h, double total, int direction);
  // The edge partitions that join the same two vertex partitions as `partition` (itself included).
  static HRESULT FindParallelEdges(VyrIQelStPartition* partition, std::vector<VyrIQelStPartition*>& edges);
  static bool IsValid(const SagSpec& spec, double remainingLength, double remainingSag, double mapSize);
  static double GeometricalRatioByDichotomy(int n, double target, int form);

  double _length = 0.0;
  VyrIQelStPartition* _partition = nullptr;
  VyrQelPointOnSupport* _workPoint = nullptr;
  VyrQelPointOnSupport* _facePoint = nullptr;
  VyrQelPointOnSupport** _points = nullptr;
  VyrQelPointOnSupport* _start = nullptr;
  VyrQelPointOnSupport* _end = nullptr;
  VyrQelStNode* _limitNodes[2] = {nullptr, nullptr};
  std::int32_t _count = 0;
  std::int32_t _capacity = 0;
  std::int32_t _state = NoSupport;
  std::int16_t _limitsGiven = 0;
  std::int16_t _correctionMode = 0;
};
