// The node state of one seam-weld wire while it is distributed: the node abscissas along the wire's
// curve, the wire vertex each node stands on, the vertex abscissas and the proximity nodes.
#pragma once

#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSeamWeld.h"
#include "VyrQelTessCurve.h"
#include "VyrRawCollint.h"

#include <vector>

struct VyrQelStSeamWeld::WireNodes
{
  WireNodes() = default;
  WireNodes(const WireNodes&) = delete;
  WireNodes& operator=(const WireNodes&) = delete;
  ~WireNodes()
  {
    if (curve)
      curve->Release();
  }

  int n = 0;                      // nodes in use
  int capacity = 0;               // room the locations must keep
  int closure = 0;                // 0 open, 1 closed wire, 2 one closed partition
  bool imposedWire = false;       // the seed imposes a distribution on the wire
  double closingAbscissa = -1.0;  // where the start vertex of a closed wire goes
  std::vector<double> abscissas;  // along the curve, n used
  std::vector<int> locations;     // vertex index of each node, -1 for a free node
  std::vector<double> lengths;    // abscissa of each vertex of the wire
  VyrQelStListOfPartitions vertices;
  VyrRawCollint proximity;        // indices of the proximity nodes
  VyrQelTessCurve* curve = nullptr;  // one reference
};
