// Propagation of node distributions from a chain of meshed edge partitions (the transmitters) onto
// other chains (the receivers): by the ratio of lengths, or by the closest point in a direction.
// Errors are reported to the user in catalog "VyrQelStudioError" ("Mapping1dERR_...").
#pragma once

#include "VyrQelStListOfPartitions.h"
#include "VyrResult.h"

#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelTessCurve;

class VyrQelStMapping1D
{
public:
  enum VyrQelStMapping1DMode : int {
    OnRatio = 1,             // fractions of length
    OnDirectionClosest = 2,  // closest point
    OnDirectionGiven = 3,    // along a given direction
  };
  // 0 not evaluated, 1 topologically invalid, 2 topologically valid, 3 geometrically invalid, 4 valid.
  enum OpStatus : int { NotEvaluated = 0, TopoInvalid = 1, TopoValid = 2, GeomInvalid = 3, Valid = 4 };

  VyrQelStMapping1D();
  virtual ~VyrQelStMapping1D();
  VyrQelStMapping1D(const VyrQelStMapping1D&) = delete;
  VyrQelStMapping1D& operator=(const VyrQelStMapping1D&) = delete;

  HRESULT SetReceivers(const VyrQelStListOfPartitions& receivers);
  HRESULT SetTransmitters(const VyrQelStListOfPartitions& transmitters);
  OpStatus TopologicalStatus();
  // `direction` is needed for mode 3.
  HRESULT Compute(VyrQelStMapping1DMode mode, const double* direction);
  HRESULT Execute(int exportable);
  int GetNbEdges(VyrIQelStPartition* receiver) const;
  // The fractions of the receiver's inner points in a new array; their number.
  int GetAbscissas(VyrIQelStPartition* receiver, double*& abscissas) const;
  HRESULT GetComputedPoints(int& count, VyrQelPointOnSupport**& points, int*& offsets) const;

private:
  // An ordered chain of edge partitions: the orientation of each as the walk from the first end
  // meets it, its two end vertices (null for a closed chain) and the normalised cumulative length
  // at the far end of each partition.
  struct Chain
  {
    VyrQelStListOfPartitions partitions;
    std::vector<int> orientations;
    VyrIQelStPartition* ends[2] = {nullptr, nullptr};
    std::vector<double> cumulative;
    bool IsClosed() const { return !ends[0] && !ends[1]; }
  };

  static HRESULT OrderChain(const VyrQelStListOfPartitions& partitions, Chain& chain);
  // The receiver set `set` ordered as a chain.
  HRESULT ReceiverChain(int set, Chain& chain) const;
  // The fractions of the transmitter nodes strictly inside the transmitter chain.
  HRESULT ComputeAbscissas(std::vector<double>& fractions);
  // The positions of the fractions on the transmitter chain, and for a closed chain its start. The
  // positions are points of a curve that is released on return: only their coordinates may be read.
  HRESULT ComputeCoordinates(const std::vector<double>& fractions, std::vector<VyrQelPointOnSupport*>& positions,
                             VyrQelPointOnSupport*& start);
  HRESULT ComputeCurves();
  HRESULT ComputeCurvesDistance(VyrQelTessCurve* curve, double& distance) const;
  // For each vertex inside the set's chain, the index of the fraction closest to it.
  HRESULT ComputeInternalPositions(const Chain& chain, const std::vector<double>& fractions,
                                   std::vector<int>& indices) const;
  HRESULT OrientFromLimits();
  HRESULT PropagateOnRatio(const std::vector<double>& fractions);
  HRESULT PropagateOnDirection(const std::vector<double>& fractions, const double* direction);
  // Builds and stores the points of receiver set `set` from its fractions, start and end points.
  HRESULT BuildSetPoints(int set, const Chain& chain, const std::vector<double>& fractions,
                         VyrQelPointOnSupport* start, VyrQelPointOnSupport* end, bool reversed);
  // The range of a receiver partition, -1 when it is not one.
  int FindRange(const VyrIQelStPartition* receiver) const;
  void ReportError(const char* key) const;
  void ClearComputed();

  OpStatus _status = NotEvaluated;
  VyrQelStListOfPartitions _receivers;
  VyrQelStListOfPartitions _transmitters;
  double _ratioTolerance = 1e-5;
  std::vector<VyrQelPointOnSupport*> _points;  // owned clones
  VyrIQelStudio* _studio = nullptr;
  std::vector<double> _fractions;  // one per point
  int _setCount = 0;
  std::vector<int> _setOffsets;    // into the receiver list, sets + 1
  std::vector<int> _pointOffsets;  // first point of each set, then the total
  std::vector<int> _ranges;        // (first, end) point indices of each receiver partition
  std::vector<VyrIQelStPartition*> _rangePartitions;
  std::vector<int> _orientations;  // of each set against the transmitters
  int _pointCount = 0;
  std::vector<VyrQelTessCurve*> _curves;  // one reference each
};
