// Queries on the host's groups of entities for the meshers: the sets of element edges or element
// faces that a group holds.
#pragma once

#include "VyrResult.h"

class VyrIQelGroup;
class VyrQelListOfFEEntities;

class VyrQelGroupServices
{
public:
  // Appends to `sets` the group's sets of element edges (faces), in the order the group holds them.
  // S_FALSE when it holds none; E_INVALIDARG for a null group, E_FAIL when the group cannot give its
  // entities.
  static HRESULT GetEdges(VyrIQelGroup* group, VyrQelListOfFEEntities& sets);
  static HRESULT GetFaces(VyrIQelGroup* group, VyrQelListOfFEEntities& sets);
};
