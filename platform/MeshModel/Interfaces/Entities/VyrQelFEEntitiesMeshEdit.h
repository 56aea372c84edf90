// Edits of a mesh part's shell mesh through sets of its elements.
//
// `OptimizeElements` improves the shape of the selected shell elements by moving nodes only: each
// node of the bound part that only selected elements use and that they surround (an inner node of
// the selection) moves towards the mean of the centres of its elements, and a move is kept only when
// no element around the node turns over or collapses. Nodes on the border of the selection or of the
// mesh, and nodes of elements that are not shells, stay where they are, so the selection still fits
// the mesh around it.
#pragma once

#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrQelListOfFEEntities;

class VyrQelFEEntitiesMeshEdit
{
public:
  // Binds the edit to a mesh part. `mode` 0 is the only mode. E_INVALIDARG without part or for
  // another mode.
  HRESULT Initialize(VyrIQelMeshPart* part, int mode);
  // Smooths the element sets of the bound part (elements of other parts are passed over).
  // `changeTopology` 0 keeps the elements as they are (the only choice); `passes` is the number of
  // smoothing passes, 0 for the default. E_UNEXPECTED before `Initialize`, E_INVALIDARG for a null
  // list or another topology choice; S_FALSE when no node moved.
  HRESULT OptimizeElements(VyrQelListOfFEEntities* sets, int changeTopology, int passes);

private:
  VyrIQelMeshPart* _part = nullptr;  // borrowed
};
