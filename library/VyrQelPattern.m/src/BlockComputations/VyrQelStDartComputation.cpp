// The dart computation: not written yet.
#include "VyrQelStDartComputation.h"

#include "VyrResult.h"

VyrQelStDartComputation::VyrQelStDartComputation() = default;

VyrQelStDartComputation::~VyrQelStDartComputation() = default;

HRESULT VyrQelStDartComputation::CheckSupportValidity(VyrIQelStPartition*, bool& valid)
{
  valid = false;
  return VYR_NOT_YET("dart computation: support validity");
}

HRESULT VyrQelStDartComputation::Init(VyrIQelStudio*, VyrIQelStPartition*, double, const VyrRawCollint&)
{
  return VYR_NOT_YET("dart computation: initialisation");
}

HRESULT VyrQelStDartComputation::Compute()
{
  return VYR_NOT_YET("dart computation: the cut of a dart face");
}

HRESULT VyrQelStDartComputation::GetMeshData(VyrQelTessCurve*& curve, VyrQelStListOfObjects&, VyrQelStObject*& start,
                                             VyrQelStObject*& end)
{
  curve = nullptr;
  start = nullptr;
  end = nullptr;
  return VYR_NOT_YET("dart computation: mesh data");
}
