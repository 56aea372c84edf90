// The domains of a work studio, not written yet: each logs once and answers "not implemented"
// (E_NOTIMPL).
#include "VyrQelStudioOfMeshServices.h"

HRESULT VyrQelStudioOfMeshServices::BuildDomains(VyrIQelStudio*, VyrIQelStPartition*, VyrQelStListOfObjects&,
                                                 VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("domains of a work studio");
}
