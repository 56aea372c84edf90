// The criteria set that judges the elements of a host mesh, and the listeners of its changes.
//
// A mesh is judged by the set given to it, or else by the default analysis set: every shell and
// solid criterion with its usual limits for the element types it measures.
#pragma once

#include "VyrResult.h"

class VyrIQelCriteriaSet;
class VyrIQelMesh;
class VyrIQelMeshListener;

class VyrQelMeshServices
{
public:
  // The set of the mesh (borrowed); the default analysis set for a mesh that was given none, and
  // null for a null mesh.
  static VyrIQelCriteriaSet* GetCriteriaSet(VyrIQelMesh* mesh);
  // Gives the mesh its set; one reference is held on the mesh and on the set until the mesh is given
  // another set or none (null). E_INVALIDARG for a null mesh.
  static HRESULT SetCriteriaSet(VyrIQelMesh* mesh, VyrIQelCriteriaSet* set);
  // The default analysis set (borrowed), made once.
  static VyrIQelCriteriaSet* GetDefaultCriteriaSet();

  // Registers a listener of the mesh's changes, and takes it off again (`VyrIQelMesh::AddListener`).
  // E_INVALIDARG for a null mesh or listener.
  static HRESULT AddListener(VyrIQelMesh* mesh, VyrIQelMeshListener* listener);
  static HRESULT RemoveListener(VyrIQelMesh* mesh, VyrIQelMeshListener* listener);
};
