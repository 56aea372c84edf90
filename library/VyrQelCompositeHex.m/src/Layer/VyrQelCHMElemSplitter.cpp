// Single-layer solids cut into equal layers through the thickness.
#include "VyrQelCHMElemSplitter.h"

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStudioOfMesh.h"

namespace
{
constexpr int kVolumeDimension = 3;
}  // namespace

VyrQelCHMElemSplitter::VyrQelCHMElemSplitter(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part,
                                             std::uint8_t quadraticAllowed)
    : _studio(studio),
      _part(part),
      _quadraticAllowed(quadraticAllowed)
{
  for (VyrIQelStPartition* partition = _studio ? _studio->GetFirstPartition() : nullptr; partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == kVolumeDimension)
    {
      _volume = static_cast<VyrQelExtIStPartition*>(partition);
      break;
    }
  if (_volume)
    _point.reset(_volume->CreatePoint());
}

VyrQelCHMElemSplitter::~VyrQelCHMElemSplitter() = default;

HRESULT VyrQelCHMElemSplitter::Split(const VyrQelStListOfObjects&, int)
{
  return VYR_NOT_YET("layers: the split");
}

HRESULT VyrQelCHMElemSplitter::CreateHexahedra20(const std::vector<VyrQelStNode*>&,
                                                 const std::vector<VyrQelStNode*>&, int)
{
  return VYR_NOT_YET("layers: quadratic hexahedra of a split");
}

HRESULT VyrQelCHMElemSplitter::CreateWedges15(const std::vector<VyrQelStNode*>&,
                                              const std::vector<VyrQelStNode*>&, int)
{
  return VYR_NOT_YET("layers: quadratic wedges of a split");
}

HRESULT VyrQelCHMElemSplitter::Initialize(int) { return VYR_NOT_YET("layers: the node runs of a split"); }
HRESULT VyrQelCHMElemSplitter::SplitHexahedron(VyrQelStObject*, int, bool)
{
  return VYR_NOT_YET("layers: a hexahedron's split");
}
HRESULT VyrQelCHMElemSplitter::SplitWedge(VyrQelStObject*, int, bool)
{
  return VYR_NOT_YET("layers: a wedge's split");
}

HRESULT VyrQelCHMElemSplitter::GetEdgeLayerNodes(VyrQelStObject*, VyrQelStNode*, std::vector<VyrQelStNode*>&,
                                                 int, int, int)
{
  return VYR_NOT_YET("layers: the nodes along a through-thickness edge");
}

HRESULT VyrQelCHMElemSplitter::CreateEdgeLayerMidNodes(VyrQelStObject*, int)
{
  return VYR_NOT_YET("layers: the mid-side nodes along a through-thickness edge");
}

HRESULT VyrQelCHMElemSplitter::GetEdgeLayerMidNodes(VyrQelStObject*, VyrQelStNode*,
                                                    std::vector<VyrQelStNode*>&, int, int, int)
{
  return VYR_NOT_YET("layers: the mid-side nodes of a through-thickness edge");
}

HRESULT VyrQelCHMElemSplitter::CreateFaceLayerMidNodes(VyrQelStObject*, VyrQelStNode*, VyrQelStNode*, int,
                                                       int, const std::vector<VyrQelStNode*>&, int, bool)
{
  return VYR_NOT_YET("layers: the mid-side nodes across a lateral face");
}

HRESULT VyrQelCHMElemSplitter::GetHexahedronFaceMidNodes(VyrQelStObject*, const VyrQelStListOfObjects&,
                                                         const std::vector<VyrQelStNode*>&,
                                                         std::vector<VyrQelStNode*>&, int)
{
  return VYR_NOT_YET("layers: the lateral mid-side nodes of a hexahedron");
}

HRESULT VyrQelCHMElemSplitter::GetWedgeFaceMidNodes(VyrQelStObject*, const VyrQelStListOfObjects&,
                                                    const std::vector<VyrQelStNode*>&,
                                                    std::vector<VyrQelStNode*>&, int)
{
  return VYR_NOT_YET("layers: the lateral mid-side nodes of a wedge");
}
