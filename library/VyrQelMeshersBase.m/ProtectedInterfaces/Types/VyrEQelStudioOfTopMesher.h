// The studio of every topology-based mesher object: an extension of the mesher object's host object
// that sets the studio's dimension from the kind of mesher and gives it its specs manager, with a
// capture spec manager and a 1D mesher manager below three dimensions.
//
// `Initialize` answers S_FALSE when the studio is already initialised, E_FAIL when the mesher object
// offers no parameter access, E_OUTOFMEMORY when a manager cannot be made.
#pragma once

#include "VyrQelStudioOfMesh.h"

class VyrEQelStudioOfTopMesher : public VyrQelStudioOfMesh
{
  VYR_DECLARE_CLASS(VyrEQelStudioOfTopMesher)

public:
  VyrEQelStudioOfTopMesher();
  ~VyrEQelStudioOfTopMesher() override;

  HRESULT Initialize(VyrBaseUnknown* object, VyrQelPath* path) override;
  // S_FALSE when the studio is not initialised.
  HRESULT Remove() override;

  // 3 for the hex and sweep meshers, 1 for the beam meshers, else 2, from the mesher object that
  // the studio extends.
  int ComputeDimension() const;
};
