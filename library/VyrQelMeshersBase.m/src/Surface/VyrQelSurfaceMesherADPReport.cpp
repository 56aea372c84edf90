// The surface mesher's report, warnings and statistics. Not written yet: the global mesh passes here
// on every request, so nothing is reported beyond the summary.
#include "VyrQelSurfaceMesherADP.h"

HRESULT VyrQelSurfaceMesherADP::DisplayAlgoError()
{
  VYR_NOT_YET("geometric warnings of the surface mesher");
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::DumpStatistics(int)
{
  VYR_NOT_YET("statistics of the surface mesher");
  return S_OK;
}

HRESULT VyrQelSurfaceMesherADP::GetMeshReport(VyrUnicodeString&, int& failedDomains, int& hasFailures)
{
  failedDomains = 0;
  hasFailures = 0;
  return VYR_NOT_YET("mesh report of the surface mesher");
}

void VyrQelSurfaceMesherADP::WriteMeshMethodStats(int) { VYR_NOT_YET("mesh method statistics"); }

HRESULT VyrQelSurfaceMesherADP::WriteSpecResult()
{
  VYR_NOT_YET("spec results of the surface mesher");
  return S_OK;
}
