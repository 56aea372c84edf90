// A flat disc of triangles round a centre node: node 1 at the origin, the rim nodes on the unit
// circle, one triangle per spoke, in the numbering the mesh topology reads.
#pragma once

#include <cmath>
#include <vector>

struct FlatFan
{
  explicit FlatFan(int spokes) : spokes(spokes), points{0, 0, 0}
  {
    for (int i = 0; i < spokes; ++i)
      points.insert(points.end(), {std::cos(2 * M_PI * i / spokes), std::sin(2 * M_PI * i / spokes), 0.0});
    for (int i = 0; i < spokes; ++i)
      trias.insert(trias.end(), {1, 2 + i, 2 + (i + 1) % spokes});
  }
  int spokes;
  std::vector<double> points;
  std::vector<int> trias;
};
