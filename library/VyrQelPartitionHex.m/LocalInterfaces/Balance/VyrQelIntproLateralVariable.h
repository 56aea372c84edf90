// The number of sweep layers across one face partition of a two-sided lateral domain of a sweep.
#pragma once

#include "VyrQelIntproVariable.h"

class VyrIQelStPartition;

class VyrQelIntproLateralVariable : public VyrQelIntproVariable
{
public:
  explicit VyrQelIntproLateralVariable(VyrIQelStPartition* face) : _Face(face) {}

  VyrIQelStPartition* GetPartition() const { return _Face; }
  void SetPartition(VyrIQelStPartition* face) { _Face = face; }

private:
  VyrIQelStPartition* _Face = nullptr;  // not owned
};
