// The role of an edge partition in a local sweep; 0 = none.
#pragma once

enum VyrQelStLocalSweepEdgeType : int
{
  VyrQelStLocalSweepNone = 0,
};
