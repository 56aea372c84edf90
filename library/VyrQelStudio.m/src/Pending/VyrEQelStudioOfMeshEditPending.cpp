// The studio of mesh editing. Not written yet: it is not registered, so no mesh-edit studio is made.
#include "VyrEQelStudioOfMeshEdit.h"

HRESULT VyrEQelStudioOfMeshEdit::AddSupport(VyrBaseUnknown* meshPartOrStudio)
{
  if (!meshPartOrStudio)
    return E_INVALIDARG;
  return VYR_NOT_YET("VyrEQelStudioOfMeshEdit::AddSupport");
}
