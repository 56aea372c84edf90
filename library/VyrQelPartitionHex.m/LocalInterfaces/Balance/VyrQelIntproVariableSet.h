// The variables of the interval model, indexed 1 to N in four consecutive ranges: the edge variables,
// the lateral variables, the face offsets of the midpoint volumes' sides, and the face offsets of the
// spokes of midpoint subfaces. An index is stored where its quantity lives: in the seed record of
// the edge or face partition, or in the midpoint side.
#pragma once

#include <memory>
#include <vector>

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQelArrayOfPtr;
class VyrQelHashPTab;
class VyrQelIntproVariable;
class VyrQelMsbStructuredSide;
class VyrQelTopEdge;

class VyrQelIntproVariableSet
{
public:
  // `volumes` holds the techniques in meshing order.
  explicit VyrQelIntproVariableSet(VyrQelArrayOfPtr& volumes);
  virtual ~VyrQelIntproVariableSet();

  VyrQelIntproVariableSet(const VyrQelIntproVariableSet&) = delete;
  VyrQelIntproVariableSet& operator=(const VyrQelIntproVariableSet&) = delete;

  HRESULT NumberVariables(VyrQelHashPTab& twoSidedDomains);
  HRESULT CreateVariables();
  HRESULT LinkVariables(VyrQelHashPTab& twoSidedDomains);

  int GetNumberOfVariables() const { return static_cast<int>(_Variables.size()); }
  int GetNumberOfEdgeVariables() const { return _EdgeCount; }
  int GetNumberOfLateralVariables() const { return _LateralCount; }
  int GetNumberOfFaceOffset3DVariables() const { return _FaceOffset3DCount; }
  int GetNumberOfFaceOffset2DVariables() const { return _FaceOffset2DCount; }
  int GetNumberOfSweeps() const { return _SweepCount; }
  int GetNumberOfMapped() const { return _MappedCount; }
  int GetNumberOfMidpoints() const { return _MidpointCount; }
  VyrQelArrayOfPtr& GetVolumes() const { return _Volumes; }

  // The record of index `index`, or null outside 1 .. N.
  VyrQelIntproVariable* GetVariable(int index) const;
  int GetHostIndex(int index) const;
  VyrQelIntproVariable* GetHost(int index) const;
  int GetIndexOfPartition(VyrIQelStPartition* partition) const;
  VyrQelIntproVariable* GetVariableOfPartition(VyrIQelStPartition* partition) const;
  VyrQelIntproVariable* GetOwnVariableOfPartition(VyrIQelStPartition* partition) const;
  int GetIndexOfEdge(VyrQelTopEdge* edge) const;
  VyrQelIntproVariable* GetVariableOfEdge(VyrQelTopEdge* edge) const;
  VyrQelIntproVariable* GetOwnVariableOfEdge(VyrQelTopEdge* edge) const;
  int GetIndexOfSide(VyrQelMsbStructuredSide* side) const;
  double GetInitialValue(int index) const;
  HRESULT SetInitialValue(int index, double value);

  // Merges the variables `first` and `second`; `host` answers the host they share.
  HRESULT Merge(int first, int second, int& host, bool keepOrder);
  HRESULT ReconcileMerged();

  bool IsHalved() const { return _Halved != 0; }
  void SetHalved(bool halved) { _Halved = halved ? 1 : 0; }
  double GetVariableSize() const { return _VariableSize; }
  void SetVariableSize(double size) { _VariableSize = size; }

private:
  VyrQelArrayOfPtr& _Volumes;  // not owned
  int _SweepCount = 0;
  int _MappedCount = 0;
  int _MidpointCount = 0;
  int _EdgeCount = 0;
  int _LateralCount = 0;
  int _FaceOffset3DCount = 0;
  int _FaceOffset2DCount = 0;
  std::vector<std::unique_ptr<VyrQelIntproVariable>> _Variables;  // position i - 1 holds index i
  unsigned char _Halved = 0;
  double _VariableSize = 0.0;
};
