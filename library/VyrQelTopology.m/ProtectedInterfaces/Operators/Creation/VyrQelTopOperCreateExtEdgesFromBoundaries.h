// Operator 067: lays boundary wires of CAD edges onto the topology through a neighbouring support.
// For each wire it looks on the support bodies for the chain of support edges that runs closest to
// the wire within the maximal distance, projects that chain's proximity curve onto the meshed
// support, cuts the projection into one part per boundary CAD edge, and builds the external edges
// of each CAD edge as if it had been projected itself. Each cell keeps its own group, so that a cell
// without projection leaves an empty place rather than shifting the others.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTopOperator.h"
#include "VyrRawCollint.h"

#include <cstdint>
#include <memory>

class VyrBody;
class VyrQelListOfTopologicalObject;
class VyrQelTopConstructData;
class VyrQelTopGlobalSpecifications;
class VyrQelTopWireData;

class VyrQelTopOperCreateExtEdgesFromBoundaries : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateExtEdgesFromBoundaries)

public:
  VyrQelTopOperCreateExtEdgesFromBoundaries();
  ~VyrQelTopOperCreateExtEdgesFromBoundaries() override;

  void SetOperands(double projectionTolerance, int identifier, int projectionOption,
                   const VyrQelTopConstructData& construct, const VyrQelTopWireData& wire);
  // One projection object per cell group, null for a group without projection.
  const VyrQelArrayOfPtr& GetProjections() const { return _Projections; }
  const VyrQelListOfTopologicalObject& GetCreatedEdges() const { return *_CreatedEdges; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  void ClearInputs();
  // The cell groups of the check: one entry for every wire cell, null when it has no projection.
  HRESULT PrepareGroups();

  double _MaxDistance = -1.0;
  int _SupportCount = 0;
  VyrQelListOfPath _SupportPaths;
  VyrBody* _SupportBodies[2] = {nullptr, nullptr};  // referenced
  std::uint32_t _SupportShapeTags[2] = {0, 0};
  std::uint32_t _SupportBodyTags[2] = {0, 0};
  VyrQelTopGlobalSpecifications* _GlobalSpecifications = nullptr;
  int _WireCount = 0;
  VyrRawCollint _WireOffsets;
  VyrListPtrVyrCell _WireCells;  // referenced
  VyrQelListOfPath _CellPaths;
  VyrRawCollint _CellOrientations;
  VyrRawCollint _CellShapeTags;
  VyrRawCollint _CellTags;
  VyrQelArrayOfPtr _CellGroups;  // owned: per cell null or solutions of curves
  double _ProjectionTolerance = 1e20;
  double _SecondReal = -1.0;
  double _ThirdReal = -1.0;
  int _ProjectionOption = 0;
  int _WireCellCount = 0;
  int _Identifier = 0;
  int _Options[4] = {1, 1, 1, 1};
  std::unique_ptr<VyrQelListOfTopologicalObject> _CreatedEdges;
  VyrQelArrayOfPtr _Projections;
};
