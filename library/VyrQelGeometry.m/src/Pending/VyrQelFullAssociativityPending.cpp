// The full associativity of finished elements is not written yet: each operation logs once and
// answers "not implemented". Only the "VyrQelFullAssociativity" switch of the studio's
// associativity export reaches it.
#include "VyrQelFullAssociativity.h"

#include "VyrQelListOfPath.h"

VyrQelFullAssociativity::VyrQelFullAssociativity() = default;

VyrQelFullAssociativity::~VyrQelFullAssociativity() = default;

HRESULT VyrQelFullAssociativity::Initialize(VyrQelTessSupport*, double)
{
  return VYR_NOT_YET("VyrQelFullAssociativity::Initialize");
}

HRESULT VyrQelFullAssociativity::SetGeometry(VyrQelTessGeometry*, int, VyrQelPointOnSupport*)
{
  return VYR_NOT_YET("VyrQelFullAssociativity::SetGeometry");
}

HRESULT VyrQelFullAssociativity::SetObject(int, VyrQelPointOnSupport**, VyrQelTessCurve**, int*)
{
  return VYR_NOT_YET("VyrQelFullAssociativity::SetObject");
}

HRESULT VyrQelFullAssociativity::GetGeometries(VyrQelListOfPath&, VyrListPtrVyrCell&, int& count, int& status)
{
  count = 0;
  status = static_cast<int>(VyrQelAssociativityStatus::NoGeometry);
  return VYR_NOT_YET("VyrQelFullAssociativity::GetGeometries");
}
