// The mapped volume specification ("VyrQelMapped3DSpecObj"): a block of 8 corners, 12 logical edges
// and 6 logical sides, in the order of the block's node grid. The sides are meshed by the mapped face
// specification, the inner nodes placed by transfinite interpolation, and a thin block gets its inner
// nodes on straight segments at equal steps.
#pragma once

#include <memory>

#include "VyrQelStructured3DStSpec.h"

class VyrQelArrayOfPtr;
class VyrQelStStructuredGrid3D;

class VyrEQelMapped3DStSpec : public VyrQelStructured3DStSpec
{
  VYR_DECLARE_CLASS(VyrEQelMapped3DStSpec)

public:
  VyrEQelMapped3DStSpec();
  ~VyrEQelMapped3DStSpec() override;

  HRESULT ResetComputation() override;
  HRESULT MeshSides() override;
  HRESULT BuildVolumeNodes() override;
  HRESULT CreateVolumeElements() override;

private:
  HRESULT CollectLogicalEdgeNodes(int edge, VyrQelArrayOfPtr& nodes);
  HRESULT PlaceEdgeNodes();
  HRESULT PlaceSideNodes();
  HRESULT DetectThinVolume(bool& thin, int& direction);
  HRESULT PlaceInteriorNodes();

  std::unique_ptr<VyrQelStStructuredGrid3D> _Grid;
};
