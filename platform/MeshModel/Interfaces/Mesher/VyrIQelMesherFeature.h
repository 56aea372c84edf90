// The host's mesher feature: the feature on which a mesher object lives. Given the mesh part it
// meshes, it tells the paths of the parts that the mesh part depends on.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelMeshPart;
class VyrQelListOfPath;

extern const IID IID_VyrIQelMesherFeature;

class VyrIQelMesherFeature : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMesherFeature)

public:
  // The part whose parents are asked next.
  virtual HRESULT SetMeshPart(VyrIQelMeshPart* part) = 0;
  // A new list of the parents' paths, which the caller deletes; null when there are none.
  virtual HRESULT GetParentPaths(VyrQelListOfPath*& paths) = 0;
};

using VyrIQelMesherFeature_var = VyrHandle<VyrIQelMesherFeature>;
