// The state of a mesh specification. 0 is computed on the next `GetState`.
#pragma once

enum VyrQelStSpecState : int
{
  VyrQelStSpecUndetermined = 0,
  VyrQelStSpecInvalid = 1,
  VyrQelStSpecValid = 3,
  VyrQelStSpecMeshed = 4,
  VyrQelStSpecFailed = 5,
};
