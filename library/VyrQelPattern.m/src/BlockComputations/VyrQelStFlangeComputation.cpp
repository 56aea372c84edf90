// The flange computation: not written yet. The flange specification calls it; until it exists
// every flange falls back as the specification says (the support check fails, the face is left to
// the other passes).
#include "VyrQelStFlangeComputation.h"

#include "VyrQelStFlangeRowSetting.h"
#include "VyrQelTessCurve.h"
#include "VyrResult.h"

VyrQelStFlangeComputation::~VyrQelStFlangeComputation()
{
  if (StraightCurve)
    StraightCurve->Release();
  if (BentCurve)
    BentCurve->Release();
  StraightCurve = BentCurve = nullptr;
  for (const auto& entry : RowSettings)
    delete static_cast<VyrQelStFlangeRowSetting*>(entry.value);
  RowSettings.Reset();
  for (void* setting : RowRules)
    delete static_cast<VyrQelStFlangeRowSetting*>(setting);
  RowRules.RemoveAll();
}

HRESULT VyrQelStFlangeComputation::Init(VyrIQelStudio*, VyrIQelStPartition*, double, int, int)
{
  return VYR_NOT_YET("flange computation: rows from a local specification");
}

HRESULT VyrQelStFlangeComputation::InitFromRules(VyrIQelStudio*, VyrIQelStPartition*, double,
                                                 int* usedDefaultRules)
{
  if (usedDefaultRules)
    *usedDefaultRules = 0;
  return VYR_NOT_YET("flange computation: rows from the flange rules");
}

HRESULT VyrQelStFlangeComputation::Compute() { return VYR_NOT_YET("flange computation: blocks of a flange"); }

HRESULT VyrQelStFlangeComputation::ComputeSplitLinePoints(VyrIQelStPartition*, VyrQelArrayOfPtr&,
                                                          VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("flange computation: split lines");
}

HRESULT VyrQelStFlangeComputation::CheckSupportValidity(VyrIQelStPartition*, bool* valid)
{
  if (valid)
    *valid = false;
  return VYR_NOT_YET("flange computation: support check");
}

HRESULT VyrQelStFlangeComputation::GetNbRows(VyrIQelStPartition*, int* minimumRows, int* rows)
{
  if (minimumRows)
    *minimumRows = 0;
  if (rows)
    *rows = 0;
  return VYR_NOT_YET("flange computation: rows of a block");
}

HRESULT VyrQelStFlangeComputation::GetPartitions(VyrQelStListOfPartitions& partitions, int* nbStraight)
{
  partitions.Reset();
  if (nbStraight)
    *nbStraight = 0;
  return VYR_NOT_YET("flange computation: sides of a U-shaped flange");
}
