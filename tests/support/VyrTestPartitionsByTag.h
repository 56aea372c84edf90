// A studio partition manager that only finds partitions by the tag of their topological object,
// from a map the test fills, for rules and checks that read mesh states. The partitions are borrowed.
#pragma once

#include "VyrIQelStPartitionManager.h"

#include <map>

class VyrTestPartitionsByTag : public VyrIQelStPartitionManager
{
public:
  HRESULT SetStudio(VyrIQelStudio*) override { return S_FALSE; }
  VyrIQelStudio* GetStudio() override { return nullptr; }
  HRESULT Invalidate() override { return S_OK; }
  HRESULT SynchronizePartitions() override { return S_OK; }
  HRESULT CreatePartitions() override { return S_OK; }
  void Deactivate() override {}
  void Activate() override {}
  HRESULT Remove() override { return S_OK; }
  void SetMode(int) override {}
  VyrIQelStPartition* GetPartition(unsigned int tag) override
  {
    const auto found = partitions.find(tag);
    return found == partitions.end() ? nullptr : found->second;
  }
  HRESULT UpdateSubsets() override { return S_OK; }
  HRESULT ResetSubsets(int) override { return S_OK; }
  void GetNumberOfMissingPartitions(unsigned int& count) override { count = 0; }
  unsigned int GetNewTag(unsigned int tag) override { return tag; }

  std::map<unsigned, VyrIQelStPartition*> partitions;
};
