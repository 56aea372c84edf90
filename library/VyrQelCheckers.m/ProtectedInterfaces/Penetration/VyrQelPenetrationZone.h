// A zone found by the penetration checker: the parts it touches (one-based keys in the part list the
// checker was given) and, per part entry, its items (elements or nodes, by their 0-based index in the
// part's order) with a record type (1 interference, 2 penetration, 3 intersection) and a move vector
// each, one after the other; and the zone's first vector.
#pragma once

#include <vector>

class VyrQelPenetrationZone
{
public:
  std::vector<int> partKeys;
  std::vector<int> itemCounts;  // one per part key
  std::vector<int> items;
  std::vector<int> types;        // one per item
  std::vector<double> vectors;   // three per item
  double firstVector[3] = {0.0, 0.0, 0.0};
};
