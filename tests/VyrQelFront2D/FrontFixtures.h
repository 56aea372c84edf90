// Boundary loops built in code for the front tests, in the plane z = 0 with the normal +z; the
// points have no support, so nothing moves them.
#pragma once

#include "VyrQelF2DFront.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrTestBodies.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace FrontFixtures
{
// The support of the 100 x 50 plate in z = 0 (normal +z); null when it cannot be made.
inline std::unique_ptr<VyrQelTessSupport> PlateSupport()
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(VyrTestBodies::Plate().operator->(), path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0)))
    return nullptr;
  support->UpdateEdges();
  return support;
}

// Boundary loops in the plane z = 0, `perSide` edges a side: an outer loop counterclockwise and
// inner loops walked clockwise.
struct Boundary
{
  std::deque<VyrQelF2DPoint> points;
  std::vector<VyrQelF2DPoint*> pointers;
  std::vector<int> edgeCounts;
  std::vector<int> indices;
  std::vector<std::int32_t> loopLayers;  // per loop; none when empty

  void AddLoop(const std::vector<std::array<double, 2>>& corners, int perSide, double z = 0.0)
  {
    const int first = static_cast<int>(pointers.size());
    const int n = static_cast<int>(corners.size());
    for (int side = 0; side < n; ++side)
      for (int k = 0; k < perSide; ++k)
      {
        const double t = static_cast<double>(k) / perSide;
        const auto& a = corners[side];
        const auto& b = corners[(side + 1) % n];
        VyrQelF2DPoint& point = points.emplace_back();
        const double xyz[3] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), z};
        point.SetCoordinates(xyz);
        point.Normal[2] = 1.0;
        pointers.push_back(&point);
      }
    const int count = static_cast<int>(pointers.size()) - first;
    edgeCounts.push_back(count);
    for (int i = 0; i < count; ++i)
      indices.push_back(first + i);
  }

  int Build(VyrQelF2DFront& front, VyrQelF2DGrid& grid)
  {
    const double box[6] = {-1.0, -1.0, -1.0, 5.0, 5.0, 1.0};
    const double cells[3] = {1.0, 1.0, 1.0};
    grid.Initialize(box, cells, 2097152);
    const int loops = static_cast<int>(edgeCounts.size());
    std::vector<std::int32_t> layerCounts = loopLayers;
    layerCounts.resize(loops, 0);
    std::vector<double> layerSizes(4 * loops, 0.25);
    std::vector<std::int32_t> nodeLayers(indices.size(), 0);
    std::vector<double> nodeLayerSizes(4 * indices.size(), 0.0);
    return front.BuildFromBoundary(loops, edgeCounts.data(), layerCounts.data(), layerSizes.data(), 1.0,
                                   indices.data(), nodeLayers.data(), nodeLayerSizes.data(),
                                   static_cast<int>(pointers.size()), pointers.data(), &grid);
  }
};

}  // namespace FrontFixtures
