// Keeps the capture specs of a studio (a spec whose late type contains "Capture") and checks that
// no captured mesh node is claimed by two partitions: the end nodes of a capture spec belong to
// the vertex partitions at its ends, its other captured nodes to its edge partition.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelList.h"

class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelEdge;
class VyrQelHashPTab;
class VyrQelListOfMeshPart;
class VyrQelNode;
class VyrQelStListOfPartitions;
class VyrQelStSpecsManager;

class VyrQelStCaptureSpecManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStCaptureSpecManager)

public:
  explicit VyrQelStCaptureSpecManager(VyrQelStSpecsManager* manager);
  ~VyrQelStCaptureSpecManager() override;

  virtual HRESULT CheckMeshSizes(VyrIQelStudio* studio);

  HRESULT RegisterSpec(VyrIQelStSpec* spec);
  HRESULT UnRegisterSpec(VyrIQelStSpec* spec);
  void Reset();
  HRESULT CheckAllCapture(VyrQelList<VyrIQelStSpec>& badSpecs);
  // Both stay owned by the manager.
  HRESULT GetNodesPartitionsTab(VyrQelHashPTab*& table, VyrQelStListOfPartitions*& partitions);
  // A new list for the caller.
  HRESULT GetCapturedMeshParts(VyrQelListOfMeshPart*& parts);
  static bool IsCaptureSpec(VyrIQelStSpec* spec);

private:
  HRESULT CheckNodes(VyrIQelStSpec* spec, VyrQelHashPTab* table, VyrQelStListOfPartitions* partitions,
                     VyrQelList<VyrIQelStSpec>& badSpecs);
  HRESULT ComputeNodesPartitionsTab();
  HRESULT GetCapturedMeshParts(VyrIQelStSpec* spec, VyrQelListOfMeshPart& parts);
  HRESULT GetEdges(VyrIQelStSpec* spec, int& count, VyrQelEdge*& edges);
  HRESULT GetNodes(VyrIQelStSpec* spec, int& count, VyrQelNode**& nodes);
  HRESULT GetVertices(VyrIQelStSpec* spec, VyrIQelStPartition* partitions[2], VyrQelNode* nodes[2]);

  VyrQelStSpecsManager* _SpecsManager;
  VyrQelHashPTab* _NodeTable = nullptr;  // owned
  VyrQelStListOfPartitions* _NodePartitions = nullptr;  // owned
  VyrQelList<VyrIQelStSpec> _CaptureSpecs;
};
