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
  HRESULT ComputeAbscissas();
  HRESULT ComputeCoordinates();
  HRESULT ComputeCurves();
  HRESULT ComputeCurvesDistance();
  HRESULT ComputeInternalPositions();
  HRESULT OrientFromLimits();
  HRESULT PropagateOnRatio();
  HRESULT PropagateOnDirection(VyrQelStMapping1DMode mode, const double* direction);

  OpStatus _status = NotEvaluated;
  VyrQelStListOfPartitions _receivers;
  VyrQelStListOfPartitions _transmitters;
  double _ratioTolerance = 1e-5;
  std::vector<VyrQelPointOnSupport*> _points;
  VyrIQelStudio* _studio = nullptr;
  std::vector<double> _fractions;
  int _setCount = 0;
  std::vector<int> _setOffsets;
  std::vector<int> _pointOffsets;
  std::vector<int> _ranges;
  std::vector<int> _orientations;
  int _pointCount = 0;
  std::vector<VyrQelTessCurve*> _curves;
};
