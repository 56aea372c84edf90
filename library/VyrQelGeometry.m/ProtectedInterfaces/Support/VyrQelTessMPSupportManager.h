// Holds at most one support built from an existing mesh: the first candidate (a mesh part with 2D
// elements, or a surface studio) that builds one. A candidate already tried is refused with S_FALSE;
// a failed build leaves no support.
#pragma once

#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrIQelStudio;
class VyrQelListOfMeshPart;
class VyrQelMapPtrToPtr;
class VyrQelTessMPSupport;
class VyrQelWorkAccess;

class VyrQelTessMPSupportManager
{
public:
  VyrQelTessMPSupportManager();
  virtual ~VyrQelTessMPSupportManager();

  VyrQelTessMPSupportManager(const VyrQelTessMPSupportManager&) = delete;
  VyrQelTessMPSupportManager& operator=(const VyrQelTessMPSupportManager&) = delete;

  // The support, null before a successful build.
  VyrQelTessMPSupport* GetTesselatedSupport() const { return _support; }

  HRESULT AddSupport(VyrIQelMeshPart* meshPart);
  HRESULT AddSupport(VyrIQelMeshPart* meshPart, VyrQelWorkAccess& workAccess);
  HRESULT AddSupport(VyrIQelMeshPart* meshPart, VyrQelMapPtrToPtr* nodeMap);
  HRESULT AddSupport(VyrIQelStudio* studio);

private:
  bool IsValidSupport(VyrIQelMeshPart* meshPart) const;
  bool WasTried(VyrIQelMeshPart* meshPart) const;
  HRESULT ComputeTessSupport(VyrIQelMeshPart* meshPart, VyrQelTessMPSupport*& support);
  HRESULT ComputeTessSupport(VyrIQelMeshPart* meshPart, VyrQelWorkAccess& workAccess,
                             VyrQelTessMPSupport*& support);
  HRESULT ComputeTessSupport(VyrIQelMeshPart* meshPart, VyrQelMapPtrToPtr* nodeMap,
                             VyrQelTessMPSupport*& support);
  HRESULT ComputeTessSupport(VyrIQelStudio* studio, VyrQelTessMPSupport*& support);

  VyrQelTessMPSupport* _support = nullptr;
  VyrQelListOfMeshPart* _meshParts = nullptr;
};
