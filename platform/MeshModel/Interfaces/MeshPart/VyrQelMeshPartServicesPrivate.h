// Services on mesh parts for meshers: the mesh's box, the parent geometry, cleaning.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIQelMeshPart;
class VyrMathBox;
class VyrQelElement;
class VyrQelListOfMeshPart;
class VyrQelListOfPath;

class VyrQelMeshPartServicesPrivate
{
public:
  // The box of the part's nodes: minimum x, y, z, then maximum x, y, z. S_FALSE and an empty box
  // (minimum above maximum) for a part without nodes; E_INVALIDARG for a null part.
  static HRESULT ComputeMeshBox(VyrIQelMeshPart* part, double box[6]);
  static HRESULT ComputeMeshBox(VyrIQelMeshPart* part, VyrMathBox& box);

  // The geometry that the part's mesh was made on when the part names none itself.
  static int GetNumberOfGeometryParents(VyrIQelMeshPart* part);
  // Replaces the parent geometry by the paths of the list (references are taken).
  static HRESULT SetParentGeometry(VyrIQelMeshPart* part, const VyrQelListOfPath& paths);
  // The parent geometry, in a new list that the caller deletes (null when the part has none).
  static HRESULT GetParentGeometry(VyrIQelMeshPart* part, VyrQelListOfPath*& paths);

  // Every element of the parts, part after part.
  static HRESULT GetElements(const std::vector<VyrIQelMeshPart*>& parts,
                             std::vector<VyrQelElement*>& elements);

  // The parts that the part is made from (its father parts), in a new list that the caller deletes
  // (empty when there are none). E_INVALIDARG for a null part.
  static HRESULT GetAllSupportMeshParts(VyrIQelMeshPart* part, VyrQelListOfMeshPart*& supports);
  // The first of them, or null; no reference is added. `flag` is kept for the host's callers.
  static VyrIQelMeshPart* GetSupport(VyrIQelMeshPart* part, int flag);
  // The parts linked to this one, in two new lists that the caller deletes: first its support parts,
  // second the other parts of the manager whose elements share a node with its elements (the meshes
  // it connects to), in the manager's order.
  static HRESULT ComputeLinkedMeshParts(VyrIQelMeshPart* part, VyrQelListOfMeshPart*& first,
                                        VyrQelListOfMeshPart*& second);

  // Cleans the part's mesh: `mode` 1 deletes its free nodes (used by no element), 2 also its empty
  // domains.
  static HRESULT CleanMesh(VyrIQelMeshPart* part, int mode);
};
