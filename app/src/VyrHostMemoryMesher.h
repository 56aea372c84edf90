// What every mesher feature of the host held in memory answers alike: it meshes no bodies of its
// own, and its part's "Mesh" component is the feature.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrResult.h"
#include "VyrString.h"

class VyrQelListOfPath;

namespace VyrHostMemoryMesher
{
inline HRESULT IsMeshingBodies(unsigned char& meshingBodies)
{
  meshingBodies = 0;
  return S_OK;
}

inline HRESULT GetMeshedBodies(VyrQelListOfPath*& bodies)
{
  bodies = nullptr;
  return S_FALSE;
}

// The component of the part's mesh: the feature for "Mesh", none for any other name.
inline VyrBaseUnknown* MeshComponent(VyrBaseUnknown* feature, const VyrString& name)
{
  return name == "Mesh" ? feature : nullptr;
}
}  // namespace VyrHostMemoryMesher
