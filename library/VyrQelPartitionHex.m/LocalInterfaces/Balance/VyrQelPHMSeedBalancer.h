// Balances the element counts of the edges of the hex-meshable volumes so that every mapped face and
// every sweep gets matching counts on its opposite sides: a local PreSolve first, then, where sides
// still disagree, an integer interval-assignment program.
//
// In halved mode (an all-hex request with a sweep), every seed is computed for twice the size and
// the counts of the edges that must be even are doubled at the end, which makes the loops of sweep
// sources and targets even.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "VyrQelArrayOfPtr.h"
#include "VyrQelIntproVariableSet.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQelIntproEquationSystem;
class VyrQelIntproMappedDomain;
class VyrQelMsbStructuredVol;
class VyrQelPHMIntproSweepVol;
class VyrQelPHMMidpointVolume;
class VyrQelPHMSweepVolManager;
class VyrQelStListOfPartitions;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopWire;

class VyrQelPHMSeedBalancer
{
public:
  // `volumes` holds the techniques of the hex-meshable volumes in meshing order.
  VyrQelPHMSeedBalancer(double size, VyrQelArrayOfPtr& volumes, const VyrQelPHMSweepVolManager* sweeps, bool allHex);
  virtual ~VyrQelPHMSeedBalancer();

  VyrQelPHMSeedBalancer(const VyrQelPHMSeedBalancer&) = delete;
  VyrQelPHMSeedBalancer& operator=(const VyrQelPHMSeedBalancer&) = delete;

  HRESULT Balance();

  double GetSize() const { return _Size; }
  bool IsAllHex() const { return _AllHex; }
  bool IsHalved() const { return _Variables.IsHalved(); }
  const VyrQelPHMSweepVolManager* GetSweepManager() const { return _Sweeps; }
  VyrQelIntproVariableSet& GetVariables() { return _Variables; }
  VyrQelArrayOfPtr& GetMappedDomains() { return _MappedDomains; }
  std::vector<std::unique_ptr<VyrQelPHMMidpointVolume>>& GetMidpointVolumes() { return _MidpointVolumes; }

  // PreSolve and the midpoint heuristics.
  HRESULT PreSolve();
  HRESULT PreSolveMappedDomains();
  HRESULT BalanceWires(VyrQelTopWire* first, VyrQelTopWire* second);
  HRESULT BalanceSides(VyrQelTopWire* first, VyrQelTopWire* second);
  int GetReducibleSeeds(VyrQelTopWire* side, bool includeLocked, double limitRatio);
  HRESULT AdjustSide(VyrQelTopWire* side, int currentTotal, int fixedTotal, int lockedTotal, int target, bool mark,
                     int& residual, bool forward, bool includeAll);
  bool HasTwoSimilarPartitions(VyrQelTopWire* side);
  // The position whose rounding error goes furthest the way of the residual (largest for a positive
  // residual, smallest for a negative one), scanned in the walking direction; positions marked
  // kNotAdjustable are passed over. -1 when none is left or the best error has the wrong sign.
  static constexpr double kNotAdjustable = -1.0;
  static int PickRoundoffPosition(std::span<const double> errors, int residual, bool forward);
  HRESULT SetHeavilyConstrained(VyrQelStListOfPartitions& partitions, bool flag);
  HRESULT BalanceMidpointHeuristics();
  HRESULT CollectMidpointWires(VyrQelArrayOfPtr& wires, VyrQelArrayOfPtr& owners);
  bool HasEquivalentWire(VyrQelArrayOfPtr& wires, VyrQelTopWire* wire);
  HRESULT SetMidpointDomainSideMin(VyrQelMsbStructuredVol* technique, VyrQelTopWire* wire, int target);

  // The debug dump of the variables, then of the equation system when there is one.
  HRESULT PrintVariableStatistics();

  // The perimeter from which a two-sided lateral face gets its height: the summed lengths of its
  // edge fathers. A vertex father (a point imposed inside the face) adds nothing. E_UNEXPECTED when
  // an edge father has no length.
  static HRESULT ComputeLateralPerimeter(VyrIQelStPartition* face, double& perimeter);

private:
  // The same on sides given as lists of edge or face partitions (sweep loops, wire partitions).
  HRESULT BalanceSides(const VyrQelStListOfPartitions& first, const VyrQelStListOfPartitions& second);
  int GetReducibleSeeds(const VyrQelStListOfPartitions& side, bool includeLocked, double limitRatio);
  HRESULT AdjustSide(const VyrQelStListOfPartitions& side, int currentTotal, int fixedTotal, int lockedTotal,
                     int target, bool mark, int& residual, bool forward, bool includeAll);
  bool HasTwoSimilarPartitions(const VyrQelStListOfPartitions& side);
  HRESULT RelaxSide(const VyrQelStListOfPartitions& side);
  // The steps of Balance.
  HRESULT BuildVariables();
  HRESULT ResetSeeds();
  HRESULT CollectMappedDomains();
  HRESULT AddMappedDomain(VyrQelIntproMappedDomain* entry);
  HRESULT InitEdgeVariables();
  HRESULT InitEdgeVariable(VyrQelTopEdge* edge);
  HRESULT InitLateralVariables();
  HRESULT SetEvenParities();
  HRESULT MergeSweepSingleLoops();
  HRESULT MergeMappedSingleSides();
  HRESULT RelaxSweepEndLoops();
  HRESULT RelaxSmallLoops(VyrQelTopDomain* domain);
  HRESULT RaiseMidpointLaterals();
  HRESULT RestoreAllHexSeeds();
  HRESULT SetFinalSeeds();
  HRESULT SetMidpointOffsets();
  HRESULT PrintVolumeStatistics();
  // The element size the variables are counted at: twice the global size in halved mode.
  double GetVariableSize() const { return IsHalved() ? 2.0 * _Size : _Size; }

  // The sweep records, in volume order.
  std::vector<VyrQelPHMIntproSweepVol*> CollectSweeps() const;

  double _Size = 0.0;
  bool _AllHex = false;
  bool _Debug = false;
  const VyrQelPHMSweepVolManager* _Sweeps = nullptr;  // not owned
  std::vector<std::unique_ptr<VyrQelPHMMidpointVolume>> _MidpointVolumes;
  VyrQelArrayOfPtr _MappedDomains;  // owns its VyrQelIntproMappedDomain entries
  VyrQelIntproVariableSet _Variables;
  VyrQelArrayOfPtr& _Volumes;  // not owned
  int _HexCount = 0;            // techniques of the hex-meshable volumes
  int _SweepCount = 0;
  int _MappedCount = 0;
  int _MidpointCount = 0;
  int _Adjustments = 0;  // of the current PreSolve iteration
  bool _UseIntegerProgram = false;
  std::unique_ptr<VyrQelIntproEquationSystem> _Equations;
};
