// How a capture spec places the studio nodes of a captured mesh and links them to its mesh nodes:
// 1 located and projected on the support, referenced; 2 located with the captured coordinates,
// referenced; 3 as 2, and the node stands for the mesh node itself (external, not exported again).
#pragma once

enum VyrQelStCaptureSpecMode : int
{
  VyrQelStCaptureProject = 1,
  VyrQelStCaptureKeepCoordinates = 2,
  VyrQelStCaptureExternal = 3,
};
