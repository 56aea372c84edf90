// The thin areas of a topology kept for the simplification.
#pragma once

#include "VyrQelTopAreaManager.h"

class VyrQelListOfTopologicalObject;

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
  // Reactivates the vertices of contours that would be left with three edges.
  static HRESULT ReactivateVertexForMeshQuality(VyrQelTopManagerAlgorithms* algorithms);
};
