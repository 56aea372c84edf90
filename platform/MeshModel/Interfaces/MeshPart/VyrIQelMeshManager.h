// The mesh manager: the host mesh of an analysis model and the mesh parts that fill it.
//
// Mesh parts are host objects of the late type "VyrQelMeshPart"; the manager creates them, keeps one
// reference to each in creation order and lets them go when they are removed or when it goes.
#pragma once

#include "VyrBaseUnknown.h"

#include <string_view>

class VyrIQelAssociativity;
class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelListOfMeshPart;

extern const IID IID_VyrIQelMeshManager;

class VyrIQelMeshManager : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMeshManager)

public:
  // The mesh of every part of the manager; no reference is added.
  virtual VyrIQelMesh* GetMesh() = 0;

  // A new mesh part. `kind` is what `VyrIQelMeshPart::IsATypeOf` answers to ("1D", "2D", "3D",
  // "Connection" ...). `mesher`, when given, is the host's mesher feature of the part: the part asks it
  // for its components ("Topology", "Mesh") through `VyrIQelMeshPartFactory` and for its mesher
  // interface. The part gets a reference for the caller.
  virtual HRESULT CreateMeshPart(std::string_view name, std::string_view kind, VyrBaseUnknown* mesher,
                                 VyrIQelMeshPart*& part) = 0;
  // Removes a part: deletes its mesh, drops it from the manager and releases the manager's reference.
  virtual HRESULT RemoveMeshPart(VyrIQelMeshPart* part) = 0;

  // The parts in creation order (one-based, as the list is); no reference is added.
  virtual int GetNumberOfMeshParts() const = 0;
  virtual VyrIQelMeshPart* GetMeshPart(int index) const = 0;
  virtual HRESULT GetMeshParts(VyrQelListOfMeshPart& parts) const = 0;
  // The first part of that name, or null.
  virtual VyrIQelMeshPart* FindMeshPart(std::string_view name) const = 0;

  // The host feature on which the manager lives (the analysis model), or null; no reference added.
  virtual VyrBaseUnknown* GetFeature() const = 0;
  virtual void SetFeature(VyrBaseUnknown* feature) = 0;

  // The association of the manager's mesh with the geometry; no reference is added.
  virtual VyrIQelAssociativity* GetAssociativity() = 0;
};
