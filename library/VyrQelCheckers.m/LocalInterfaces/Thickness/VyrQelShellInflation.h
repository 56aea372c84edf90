// The solid layer of a shell part's thickness: a new mesh part of the inflation mesher in a given
// mesh manager, its support the source part, one layer of linear elements of the given thickness.
// The thickness model of the interference checker and the penetration checker both make them so.
#pragma once

#include "VyrIQelInflate3DElementMap.h"
#include "VyrResult.h"

class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrQelHashITab;
class VyrQelListOfFEEntities;

class VyrQelShellInflation
{
public:
  VyrQelShellInflation() = delete;

  // The new part (one reference for the caller) and its element map. E_OUTOFMEMORY when the part or
  // the support path cannot be made, E_FAIL when the part's "Mesh" component is not an element map;
  // a part made before a failure stays in the manager.
  static HRESULT Create(VyrIQelMeshManager* manager, VyrIQelMeshPart* support, double thickness,
                        double ratio, VyrIQelMeshPart*& part, VyrIQelInflate3DElementMap_var& map);

  // Meshes the part and appends the pairs (solid element, shell element) to `list`. A shell part
  // that answers no thickness of its elements takes the part's thickness everywhere: without it the
  // mesher would refuse to make anything.
  static HRESULT BuildMapping(VyrIQelMeshPart* part, VyrIQelMeshPart* support, VyrIQelInflate3DElementMap* map,
                              VyrQelListOfFEEntities* list, VyrQelHashITab* filter);

  // The edit bracket of a part: begin (1) and end.
  static HRESULT OpenEdition(VyrIQelMeshPart* part);
  static HRESULT CloseEdition(VyrIQelMeshPart* part);
};
