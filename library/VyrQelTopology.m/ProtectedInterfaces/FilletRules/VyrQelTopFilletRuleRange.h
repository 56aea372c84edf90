// The ranges of one active fillet, fillet-rib or auto-map rule, as the fillet rules data manager
// reads them from the rule set. An open bound is 0 below and the largest finite double above.
// Lengths are model lengths.
#pragma once

struct VyrQelTopFilletRuleRange
{
  double minWidth = 0.0;
  double maxWidth = 0.0;
  double minRadius = 0.0;
  double maxRadius = 0.0;
  int numberOfLayers = 0;
  bool minimumLayers = false;  // the number of layers is a minimum, not an exact count
};
