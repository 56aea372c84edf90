// The kinds of studio objects. A partition keeps one chain of objects per kind, indexed by these
// values, and `VyrQelStObject::GetType` answers one of them.
#pragma once

enum VyrQelStTypeOfObject : int
{
  VyrQelStTypeNode = 0,
  VyrQelStTypeEdge = 1,
  VyrQelStTypeFace = 2,
  VyrQelStTypeRegion = 3,
  VyrQelStTypeIntNode = 4,
};

inline constexpr int kVyrQelStNumberOfTypes = 5;
