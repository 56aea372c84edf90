#include "VyrQelIntproVariableSet.h"

#include "VyrQelIntproVariable.h"

VyrQelIntproVariableSet::VyrQelIntproVariableSet(VyrQelArrayOfPtr& volumes) : _Volumes(volumes) {}

VyrQelIntproVariableSet::~VyrQelIntproVariableSet() = default;

HRESULT VyrQelIntproVariableSet::NumberVariables(VyrQelHashPTab&)
{
  return VYR_NOT_YET("partition hex: interval variables");
}

HRESULT VyrQelIntproVariableSet::CreateVariables()
{
  return VYR_NOT_YET("partition hex: interval variables");
}

HRESULT VyrQelIntproVariableSet::LinkVariables(VyrQelHashPTab&)
{
  return VYR_NOT_YET("partition hex: interval variables");
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetVariable(int) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return nullptr;
}

int VyrQelIntproVariableSet::GetHostIndex(int) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return 0;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetHost(int) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return nullptr;
}

int VyrQelIntproVariableSet::GetIndexOfPartition(VyrIQelStPartition*) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return 0;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetVariableOfPartition(VyrIQelStPartition*) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return nullptr;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetOwnVariableOfPartition(VyrIQelStPartition*) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return nullptr;
}

int VyrQelIntproVariableSet::GetIndexOfEdge(VyrQelTopEdge*) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return 0;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetVariableOfEdge(VyrQelTopEdge*) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return nullptr;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetOwnVariableOfEdge(VyrQelTopEdge*) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return nullptr;
}

int VyrQelIntproVariableSet::GetIndexOfSide(VyrQelMsbStructuredSide*) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return 0;
}

double VyrQelIntproVariableSet::GetInitialValue(int) const
{
  VYR_NOT_YET("partition hex: interval variables");
  return 0;
}

HRESULT VyrQelIntproVariableSet::SetInitialValue(int, double)
{
  return VYR_NOT_YET("partition hex: interval variables");
}

HRESULT VyrQelIntproVariableSet::Merge(int, int, int&, bool)
{
  return VYR_NOT_YET("partition hex: interval variables");
}

HRESULT VyrQelIntproVariableSet::ReconcileMerged()
{
  return VYR_NOT_YET("partition hex: interval variables");
}
