// The cells of an inflated part as the tests' volume judge reads them, in VTK's node order: its
// wedges take their base the other way round from the platform's.
#pragma once

#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrVolumeMeshCheck.h"

#include <string_view>
#include <unordered_map>
#include <vector>

inline VyrVolumeGrid GridOf(VyrIQelMeshPart* part)
{
  VyrVolumeGrid grid;
  std::unordered_map<const VyrQelNode*, long> numbers;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const std::string_view name = element->GetConnectivity() ? element->GetConnectivity()->GetName() : "";
    std::vector<int> order;
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      order.push_back(i);
    int type = 0;
    if (name == "HE8")
      type = 12;
    else if (name == "WE6")
      type = 13;
    std::vector<long> cell;
    for (const int i : order)
    {
      const VyrQelNode* node = element->GetNode(i);
      const auto [found, added] = numbers.emplace(node, static_cast<long>(grid.points.size()));
      if (added)
      {
        const double* xyz = node->GetCoordinates();
        grid.points.push_back({xyz[0], xyz[1], xyz[2]});
      }
      cell.push_back(found->second);
    }
    grid.types.push_back(type);
    grid.cells.push_back(cell);
  }
  return grid;
}
