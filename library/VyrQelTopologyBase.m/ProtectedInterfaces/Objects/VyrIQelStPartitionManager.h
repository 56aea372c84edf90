// Keeps the partitions of a studio in step with what they partition (a topology, a piece of a
// mesh). The studio holds one and attaches itself to it. `SetStudio` answers S_FALSE when a
// studio is kept already and E_FAIL for none; `CreatePartitions` E_UNEXPECTED without studio.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelStPartition;
class VyrIQelStudio;

extern const IID IID_VyrIQelStPartitionManager;

class VyrIQelStPartitionManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStPartitionManager)

public:
  virtual HRESULT SetStudio(VyrIQelStudio* studio) = 0;
  virtual VyrIQelStudio* GetStudio() = 0;
  virtual HRESULT Invalidate() = 0;
  virtual HRESULT SynchronizePartitions() = 0;
  virtual HRESULT CreatePartitions() = 0;
  virtual void Deactivate() = 0;
  virtual void Activate() = 0;
  virtual HRESULT Remove() = 0;
  virtual void SetMode(int mode) = 0;
  virtual VyrIQelStPartition* GetPartition(unsigned int tag) = 0;
  virtual HRESULT UpdateSubsets() = 0;
  virtual HRESULT ResetSubsets(int mode) = 0;
  virtual void GetNumberOfMissingPartitions(unsigned int& count) = 0;
  // The current tag of an object written under `tag` in a stream; 0 when unknown.
  virtual unsigned int GetNewTag(unsigned int tag) = 0;
};

using VyrIQelStPartitionManager_var = VyrHandle<VyrIQelStPartitionManager>;
