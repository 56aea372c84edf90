// A support from the faces of a studio needs the studio's lookup of the mesh element behind each of
// its faces, which the studio does not offer yet; the studio also lies above this module. Both forms
// refuse a null studio and otherwise answer "not implemented".
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"

HRESULT VyrQelTessMPSupport::BuildFromStudio(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  return VYR_NOT_YET("support from the faces of a studio");
}

HRESULT VyrQelTessMPSupportManager::AddSupport(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  return VYR_NOT_YET("support from the faces of a studio");
}

HRESULT VyrQelTessMPSupportManager::ComputeTessSupport(VyrIQelStudio* studio, VyrQelTessMPSupport*& support)
{
  support = nullptr;
  if (!studio)
    return E_INVALIDARG;
  return VYR_NOT_YET("support from the faces of a studio");
}
