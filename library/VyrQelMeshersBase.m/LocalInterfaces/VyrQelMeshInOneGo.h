// The meshers that build no support of their own mesh a part in one go.
#pragma once

#include "VyrQelGenericMesher.h"

// Init, Initialize and GlobalMesh on the part, stopping at the first failure, then Remove in every
// case; the first failure or the global mesh's answer.
inline HRESULT VyrQelMeshInOneGo(VyrQelGenericMesher& mesher, VyrIQelMeshPart* part)
{
  HRESULT result = mesher.Init(part);
  if (SUCCEEDED(result))
    result = mesher.Initialize();
  if (SUCCEEDED(result))
    result = mesher.GlobalMesh();
  mesher.Remove();
  return result;
}
