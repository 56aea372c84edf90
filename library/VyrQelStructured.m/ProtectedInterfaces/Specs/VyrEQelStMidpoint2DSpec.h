// The midpoint face specification ("VyrQelStudioMidpoint2DSpecObj"): a face with c corners is split
// into c quadrangular corner regions meeting at its centre; each loop side is split at its midpoint,
// and the side offsets give the elements between each midpoint and the centre.
#pragma once

#include <vector>

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

class VyrQelStNode;
class VyrQelStStructuredGrid2D;

class VyrEQelStMidpoint2DSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStMidpoint2DSpec)

public:
  VyrEQelStMidpoint2DSpec();
  ~VyrEQelStMidpoint2DSpec() override;

  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ResetComputation() override;

private:
  HRESULT MeshFace();
  HRESULT CollectBoundaryNodes();
  HRESULT ComputeFaceCentre(double centre[3]);
  HRESULT CreateRadialNodes();
  HRESULT FillCornerRegion(int corner, VyrQelStStructuredGrid2D& grid);
  void ClearMidpointData();

  VyrIQelStPartition* _Face = nullptr;           // not owned
  VyrQelStListOfPartitions _Corners{10};         // "Corners"
  VyrQelStListOfPartitions _LoopPartitions{10};  // "LoopPartition1D"
  std::vector<int> _CornerEdgePositions;         // "CornerEdgePosInLoop"
  std::vector<int> _EdgeOrientations;            // "OrientEdgeInLoop"
  std::vector<int> _SideOffsets;                 // "SideOffsets2D"
  int _BoundaryNodeCount = 0;
  int _RadialNodeCount = 0;
  std::vector<int> _ElementsPerSide;
  std::vector<int> _CornerIndex;
  std::vector<int> _MidpointIndex;
  std::vector<int> _RadialStart;
  std::vector<VyrQelStNode*> _BoundaryNodes;
  VyrQelStNode* _CentreNode = nullptr;
  std::vector<VyrQelStNode*> _RadialNodes;  // line after line, from the midpoint towards the centre
};
