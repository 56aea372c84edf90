// Which nodes of a studio a selection keeps.
#pragma once

enum VyrQelStNodeFilter : int
{
  VyrQelStFrozenNodes = 1,      // the frozen nodes
  VyrQelStNodesOffSupport = 2,  // the nodes farther from their support than five geometric tolerances
};
