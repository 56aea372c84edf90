// A zone of the interference checker made from the thickness road's results: one entry per mesh
// part it touches, with the part's placement and the zone's elements in it, the state of each
// element in the order they were added, and the zone's first move vector.
#pragma once

#include "VyrMathTransformation.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"

#include <memory>
#include <vector>

struct VyrQelInterferenceChecker::Zone
{
  VyrQelListOfMeshPart parts;
  std::vector<std::unique_ptr<VyrMathTransformation>> placements;  // null for the identity
  VyrQelListOfFEEntities elements;                                 // one set of elements per part
  std::vector<int> states;
  double vector[3] = {0.0, 0.0, 0.0};
};
