// The washer layers asked for around each hole of a studio, in the order of the holes: the number
// of layers (0 = no washer, at most three), the hole contour's partition tag and the height of
// each layer.
#pragma once

struct VyrQelStHoleLayerTable
{
  static constexpr int kMaxLayers = 3;

  int NbHoles = 0;
  int* LayerCounts = nullptr;
  unsigned int* HoleTags = nullptr;
  double (*LayerHeights)[kMaxLayers] = nullptr;

  // The first entry with that tag, or -1.
  int FindHoleInd(unsigned int tag) const;
};
