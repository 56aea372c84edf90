// Whether a studio's size map leaves a specification's faces to a uniform mesh at the studio's size:
// no node of their tessellation may ask for a smaller size, nor impose a larger one.
#include "VyrQelStSizeMapCompatibility.h"

#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSurface.h"

namespace
{
constexpr double kSmallerSizeRatio = 0.99;  // of the studio's size: a smaller size breaks uniformity
constexpr double kLargerSizeRatio = 1.01;   // an imposed size above this does too
}  // namespace

bool IsSizeMapCompatible(VyrQelExtIStSpec* specification)
{
  VyrIQelStudio* studio = specification ? specification->GetStudio() : nullptr;
  if (!studio)
    return false;
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  if (!sizeMap)
    return true;

  VyrQelStListOfPartitions partitions(10);
  specification->GetPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || partition->GetDimension() != 2)
      continue;
    auto* surface = dynamic_cast<VyrQelTessSurface*>(partition->GetGeometry());
    int count = 0;
    VyrQelTessFace** faces = nullptr;
    if (!surface || FAILED(surface->GetTessFaces(count, faces)) || !faces)
      continue;
    for (int f = 0; f < count; ++f)
    {
      VyrQelTessFace* face = faces[f];
      for (int n = 0; face && n < face->GetNumberOfNodes(); ++n)
      {
        const int node = face->GetNodes()[n].number;
        double size = 0.0;
        int imposed = 0;
        if (FAILED(sizeMap->GetSizeOnNode(node, size)) || FAILED(sizeMap->GetImposedSizeOnNode(node, imposed)))
          continue;
        const double meshSize = studio->GetMeshSize();
        if (size < kSmallerSizeRatio * meshSize)
          return false;
        if (imposed > 0 && size > kLargerSizeRatio * meshSize)
          return false;
      }
    }
  }
  return true;
}
