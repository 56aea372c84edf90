// Operator 016: replaces a ring of faces around a hole by one new face with a hole. The faces must
// bound a region of exactly two wires (the hole's rim and an outer wire); the region between them is
// tessellated again as one tess face, the new face's outer contour reuses the outer wire's edges and
// its inner contour gets new edges along the rim, and the old tessellation is deleted.
#pragma once

#include "VyrQelTopOperator.h"

#include <memory>

class VyrQelListOfTopologicalObject;
class VyrQelTessFace;
class VyrQelTopFace;
class VyrQelTopSkin;
class VyrQelTopWire;

class VyrQelTopOperFillHole : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperFillHole)

public:
  VyrQelTopOperFillHole();
  ~VyrQelTopOperFillHole() override;

  void SetFaces(const VyrQelListOfTopologicalObject& faces);
  VyrQelTopFace* GetCreatedFace() const { return _CreatedFace; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  // The face on the ring's new tessellation, between the rim fill (fill1) and the outer fill (fill2);
  // each fill is suppressed and cleared here once it has served.
  HRESULT BuildFaceWithHole(VyrQelTopSkin& skin, VyrQelTopWire* rim, VyrQelTopWire* outer, VyrQelTessFace*& fill1,
                            VyrQelTessFace*& fill2);

  std::unique_ptr<VyrQelListOfTopologicalObject> _Faces;
  VyrQelTopFace* _CreatedFace = nullptr;
  int _NumberOfFaces = 0;
};
