// The subset manager of a studio. Not written yet: no work studio is made, so subsets are not cut
// and the fillet spec manager of the work studio is not set up.
#include "VyrQelStudioSubsetManager.h"

#include "VyrIQelStudio.h"

VyrQelStudioSubsetManager::~VyrQelStudioSubsetManager()
{
  if (_workStudio)
    _workStudio->Release();
}

HRESULT VyrQelStudioSubsetManager::Initialize(VyrIQelStudio* studio)
{
  if (!studio)
    return E_INVALIDARG;
  return VYR_NOT_YET("studio subset manager");
}
