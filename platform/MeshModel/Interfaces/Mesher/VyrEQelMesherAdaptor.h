// The host's adaptor of mesher objects: the base of the library's meshers. It answers which bodies a
// mesher meshes from the part's support.
#pragma once

#include "VyrQelExtIMesher.h"

class VyrEQelMesherAdaptor : public VyrQelExtIMesher
{
  VYR_DECLARE_CLASS(VyrEQelMesherAdaptor)

public:
  ~VyrEQelMesherAdaptor() override;

  // 1 when the part's support is a whole body (a path without a cell below the body), else 0.
  // E_INVALIDARG for a null part.
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override;
  // The part's support in a new list that the caller deletes; S_FALSE and null without support.
  HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) override;

protected:
  VyrEQelMesherAdaptor();
};
