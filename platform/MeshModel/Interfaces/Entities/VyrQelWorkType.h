// The work slots of a host mesh: one integer mark per node, per element or per mesh part.
#pragma once

enum VyrQelWorkType : int {
  VyrQelNodeWork = 0,
  VyrQelElementWork = 1,
  VyrQelMeshPartWork = 4,
};
