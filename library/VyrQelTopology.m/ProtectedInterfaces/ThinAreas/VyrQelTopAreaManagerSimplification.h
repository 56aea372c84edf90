// The thin-area manager that simplifies a topology for its minimum size: it computes the thin areas
// (strips narrower than 1.01 times the simplification size, less the node-displacement allowance)
// of the domains it simplifies, decides which of them are bad, and runs the simplification on them.
// In its compute-only mode it only computes the areas, which also answers which small elements of a
// meshed domain lie in strips.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaManager.h"

class VyrIQelStPartition;
class VyrQelStListOfObjects;
class VyrQelTopAreaPropagation;

class VyrQelTopAreaManagerSimplification : public VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManagerSimplification(VyrQelTopManagerAlgorithms* algorithms);
  ~VyrQelTopAreaManagerSimplification() override;

  // The simplification size of the global specifications; 0.0 without them.
  double GetReferenceSize() const override;
  // The bad-area tests: a bad area is marked deleted so that no operator treats it.
  unsigned char IsAreaBad(VyrQelTopArea* area) override;
  unsigned char IsAreaBadOpen(VyrQelTopArea* area);
  unsigned char IsAreaBadPointeNew(VyrQelTopArea* area);
  unsigned char IsAreaBadQuality(VyrQelTopArea* area, VyrQelTopAreaPropagation* propagation);
  HRESULT RemoveBadAreasOfDomains(VyrQelMapPtrToPtr* domains);
  HRESULT SolveConflictingPointedAreas();
  // The number of areas marked deleted; -1 without algorithm layer or topology manager.
  int CountUnusableAreas();

  // Drops the run's operators, steps and grid and sets the limits back to 0.
  void Reset();
  using VyrQelTopAreaManager::Initialize;
  HRESULT Initialize();
  // Suppresses inactive features and activates their boundaries (objects may be null).
  HRESULT PrepareFeatures(VyrQelListOfTopologicalObject* objects);
  // Computes the thin areas of every active domain but those of excluded (may be null) and, unless
  // computeOnly, runs the steps of the simplification.
  HRESULT Simplify(const VyrQelListOfTopologicalObject* excluded, unsigned char computeOnly);
  // activeAreas receives the number of live areas.
  HRESULT ComputeThinAreas(const VyrQelListOfTopologicalObject* excluded, int& activeAreas);
  // Whether the debugger asks to stop before the step.
  bool IsStopRequested(int step);
  // The number of remaining thin areas; group names the statistics columns (may be null).
  int WriteThinAreaStatistics(const char* group, int banner);
  void WriteGuidesStatistics();
  // Clears the lock bits of vertices and edges when the steps end early.
  void ReleaseLocks();

  // The pre-treatments of the simplification, none of which touches the domains of skip (may be
  // null): the corner patches of subdivided blends of a solid merged into one domain; the small
  // stiffeners inside fillet loops of a surface merged into one domain; the contours of darts too
  // small or too close to another freed of their constraint; the holes whose washer layers reach
  // a fillet handed to the interaction solver.
  static void InactivatePatterns(VyrQelTopManagerAlgorithms* algorithms, VyrQelListOfTopologicalObject* skip);
  static HRESULT CleanSmallStiffeners(VyrQelTopManagerAlgorithms* algorithms,
                                      VyrQelListOfTopologicalObject* skip);
  static HRESULT ManageDartConstraintForMeshQuality(VyrQelTopManagerAlgorithms* algorithms);
  HRESULT ManageHoleFeaturesInteractions();
  // Reactivates the vertices of contours that would be left with three edges.
  static HRESULT ReactivateVertexForMeshQuality(VyrQelTopManagerAlgorithms* algorithms);
  // Appends to bad those of the partition's candidate elements that lie in the thin areas of its
  // domain.
  HRESULT GetListOfBadHeightElements(VyrIQelStPartition* partition, VyrQelStListOfObjects& candidates,
                                     VyrQelStListOfObjects& bad);

  double GetMinAngle() const { return _MinAngle; }
  double GetAngleLimit() const { return _AngleLimit; }
  double GetNodeDisplacement() const { return _NodeDisplacement; }
  int GetStepNumber() const { return _StepNumber; }

private:
  VyrQelListOfTopologicalObject _MicroEdgeCandidates;
  VyrQelMapPtrToPtr _Propagations;  // area -> the propagation that holds it
  double _MinAngle = 0.0;
  double _AngleLimit = 0.0;
  double _NodeDisplacement = 0.0;
  int _StepNumber = 0;
  unsigned char _ClosedSurface = 0;
};
