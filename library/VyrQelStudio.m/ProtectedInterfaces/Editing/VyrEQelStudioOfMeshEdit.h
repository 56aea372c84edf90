// The studio of mesh editing: a studio of late type "VyrQelStudioMeshEdit" whose geometric support
// is built from existing meshes (mesh parts or studios) rather than from CAD.
#pragma once

#include "VyrQelStudioOfMesh.h"

class VyrEQelStudioOfMeshEdit : public VyrQelStudioOfMesh
{
public:
  // Makes the mesh part or studio a support of the studio. E_INVALIDARG for null; S_FALSE when the
  // studio has its support already.
  HRESULT AddSupport(VyrBaseUnknown* meshPartOrStudio);
};
