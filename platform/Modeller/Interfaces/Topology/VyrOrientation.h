// The orientation of a cell where another cell or a domain uses it.
#pragma once

enum VyrOrientation : int {
  VyrOrientationReversed = -1,
  VyrOrientationUnknown = 0,
  VyrOrientationSame = 1,
};
