// The partition manager of a studio with no topology behind it, such as the studio that edits an
// existing mesh. With a positive mode, `CreatePartitions` rebuilds the studio's partitions from the
// mesh itself: the faces are grouped into domains, the domains' boundary loops are cut at the nodes
// where loops touch, and one vertex partition per such corner node, one edge partition per loop
// segment and one face partition per domain are made on the existing host nodes and elements.
// With mode 0 the partitions are kept as they are. A studio stream cannot be replayed through this
// manager: `GetNewTag` knows no tag.
#pragma once

#include "VyrIQelStPartitionManager.h"

#include <cstdint>
#include <vector>

class VyrQelTessCurve;

class VyrQelStudioPartitionManager : public VyrIQelStPartitionManager
{
  VYR_DECLARE_CLASS(VyrQelStudioPartitionManager)

public:
  VyrQelStudioPartitionManager();
  ~VyrQelStudioPartitionManager() override;

  HRESULT SetStudio(VyrIQelStudio* studio) override;
  VyrIQelStudio* GetStudio() override { return _Studio; }
  HRESULT Invalidate() override;
  HRESULT SynchronizePartitions() override { return CreatePartitions(); }
  HRESULT CreatePartitions() override;
  void Deactivate() override {}
  void Activate() override {}
  HRESULT Remove() override;
  void SetMode(int mode) override { _Mode = mode; }
  VyrIQelStPartition* GetPartition(unsigned int tag) override;
  HRESULT UpdateSubsets() override { return S_OK; }
  HRESULT ResetSubsets(int) override { return S_OK; }
  void GetNumberOfMissingPartitions(unsigned int&) override {}
  unsigned int GetNewTag(unsigned int) override { return 0; }

  VyrQelStudioPartitionManager(const VyrQelStudioPartitionManager&) = delete;
  VyrQelStudioPartitionManager& operator=(const VyrQelStudioPartitionManager&) = delete;

  // One boundary segment of a domain: its curve (owned) and the host node tags of its edges, k at a
  // time (the end nodes, then the inner node for quadratic edges); both end tags are 0 for a closed
  // loop without corner.
  struct Segment
  {
    VyrQelTessCurve* curve = nullptr;
    std::vector<int> tags;
    int first = 0;
    int last = 0;
  };
  struct Domain
  {
    std::vector<Segment> segments;
    std::vector<int> faces;  // host element tags
  };

private:
  HRESULT Build();
  void ClearDomains();

  VyrIQelStudio* _Studio = nullptr;  // referenced
  std::vector<Domain> _Domains;
  int _Built = 0;
  int _Mode = 0;
};
