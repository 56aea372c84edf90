// The thin areas of a topology kept for the simplification.
#pragma once

#include "VyrQelTopAreaManager.h"

class VyrIQelStPartition;
class VyrQelListOfTopologicalObject;
class VyrQelStListOfObjects;

class VyrQelTopAreaManagerSimplification : public VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManagerSimplification(VyrQelTopManagerAlgorithms* algorithms)
      : VyrQelTopAreaManager(algorithms)
  {}
  HRESULT Initialize() override;
  // Suppresses inactive features and activates their boundaries (objects may be null).
  HRESULT PrepareFeatures(VyrQelListOfTopologicalObject* objects);
  // Computes the thin areas and runs the steps of the simplification.
  HRESULT Simplify(VyrQelListOfTopologicalObject* objects, int mode);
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
};
