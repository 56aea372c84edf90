// Operator 004: deletes chosen small faces. The record names them by plain stream numbers,
// resolved on replay through the topology manager.
#pragma once

#include "VyrQelTopOperator.h"
#include "VyrRawCollint.h"

#include <memory>

class VyrQelListOfTopologicalObject;

class VyrQelTopOperDeleteFaces : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperDeleteFaces)

public:
  VyrQelTopOperDeleteFaces();
  ~VyrQelTopOperDeleteFaces() override;

  void SetFaces(const VyrQelListOfTopologicalObject& faces);

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  std::unique_ptr<VyrQelListOfTopologicalObject> _Faces;
  VyrRawCollint _FaceNumbers;
  int _NumberOfFaces = 0;
};
