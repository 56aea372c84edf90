// The work studios of the studio-of-mesh services, not written yet: each logs once and answers
// "not implemented" (E_NOTIMPL).
#include "VyrQelStudioOfMeshServices.h"

HRESULT VyrQelStudioOfMeshServices::BuildWorkStudio(VyrIQelStudio*, VyrIQelStudio*& workStudio, VyrIQelCriteriaSet*,
                                                    VyrIQelCriteriaSet*)
{
  workStudio = nullptr;
  return VYR_NOT_YET("work studios of the studio-of-mesh services");
}

HRESULT VyrQelStudioOfMeshServices::BuildDomains(VyrIQelStudio*, VyrIQelStPartition*, VyrQelStListOfObjects&,
                                                 VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("domains of a work studio");
}
