// Mesh-editing services that the studio's tools call and that are not written yet.
#include "VyrQelStMeshEditingServices.h"

// Answers calls to optimise or remesh elements without touching the mesh: neither method reads its
// input arguments, and the result is whatever VYR_NOT_YET returns.
HRESULT VyrQelStMeshEditingServices::OptimizeElements(VyrIQelStudio*, VyrQelListOfFEEntities*, unsigned char,
                                                      const unsigned char[3], const double[3], unsigned char,
                                                      unsigned char, unsigned char, unsigned char, VyrIQelCriteriaSet*,
                                                      unsigned char, VyrQelListOfFEEntities*)
{
  return VYR_NOT_YET("VyrQelStMeshEditingServices::OptimizeElements");
}

HRESULT VyrQelStMeshEditingServices::RemeshElements(VyrIQelStudio*, VyrQelStListOfObjects&, double,
                                                    VyrQelStMesherType*, int& remeshed)
{
  // The count is zeroed before the return, so a caller that adds it to a total without testing the
  // result adds nothing.
  remeshed = 0;
  return VYR_NOT_YET("VyrQelStMeshEditingServices::RemeshElements");
}
