// A mesh part: one mesh of the host's model (a surface mesh of some faces, a beam mesh, a solid mesh
// ...) with the mesher that makes it, its components by name, its parameters, its errors and its
// stored streams. Its elements lie in its mesh domains, in the manager's mesh.
//
// A mesh part is a host object of the late type "VyrQelMeshPart"; extensions of that late type (a
// studio for mesh editing, for one) share its life. It also answers `VyrIQelMeshPartPrivate`.
//
// Parameters are typed values under a group and a name ("Mesh" / "MeshabilityTags"); reading one that
// was never written answers E_FAIL and leaves the value as the caller preset it.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrString.h"

#include <string_view>
#include <vector>

class VyrIQelMesh;
class VyrIQelMeshManager;
class VyrError;
class VyrQelListOfMeshPart;
class VyrQelListOfPath;
class VyrQelMeshDomain;
class VyrQelPath;

extern const IID IID_VyrIQelMeshPart;

class VyrIQelMeshPart : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMeshPart)

public:
  virtual VyrIQelMeshManager* GetMeshManager() = 0;
  // The manager's mesh; no reference is added.
  virtual VyrIQelMesh* GetMesh() = 0;

  virtual const VyrUnicodeString& GetName() const = 0;
  // The name shown to the user (the name, unless the host set another).
  virtual VyrUnicodeString GetDisplayName() const = 0;
  virtual void SetDisplayName(const VyrUnicodeString& name) = 0;

  // 1 when the part is of the kind named ("1D", "2D", "3D", "Connection" ...), else 0.
  virtual int IsATypeOf(std::string_view kind) const = 0;
  virtual bool IsEqual(const VyrIQelMeshPart* other) const = 0;
  // 1 while the host keeps the part active, 0 once the user deactivates it; a new part is active.
  virtual int IsActive() const = 0;
  virtual void SetActive(int active) = 0;
  // 1 when the host leaves the part out of its thickness model, else 0 (a new part is in it).
  virtual int IsNotInThicknessModel() const = 0;
  virtual void SetNotInThicknessModel(int notIn) = 0;

  // The host's mesher feature of the part, or null; no reference is added.
  virtual VyrBaseUnknown* GetMesher() const = 0;
  // The part of the same manager whose mesher is of that late type or class ("VyrQelDebugEditionMesher"),
  // or null; no reference is added.
  virtual VyrIQelMeshPart* GetMeshPartOfMesher(std::string_view mesherName) const = 0;

  // Components by name: those the host set, else what the mesher's factory (`VyrIQelMeshPartFactory`)
  // answers. Null when there is none; no reference is added.
  virtual VyrBaseUnknown* GetComponent(std::string_view name) = 0;
  // A component set by the host itself, found before the mesher's (a reference is taken); removing it
  // lets the mesher's answer again.
  virtual HRESULT SetComponent(std::string_view name, VyrBaseUnknown* component) = 0;
  virtual HRESULT RemoveComponent(std::string_view name) = 0;
  // A named object kept for a component ("VertexUV" of "Mesh"), with a reference for the caller; null
  // when there is none.
  virtual VyrBaseUnknown* GetComponentObject(std::string_view component, std::string_view object) = 0;
  virtual HRESULT SetComponentObject(std::string_view component, std::string_view object,
                                     VyrBaseUnknown* value) = 0;

  // The geometry that the part meshes: with a reference for the caller, or null. `flag` 1 asks for the
  // support as it was set; 0 the same (kept for the host's callers).
  virtual VyrQelPath* GetSupport(int flag) = 0;
  virtual HRESULT SetSupport(VyrQelPath* support) = 0;
  // The paths of the parts that this part is made from (father parts), in a new list that the caller
  // deletes; S_FALSE and null when there are none.
  virtual HRESULT GetFatherMeshParts(VyrQelListOfPath*& fathers) = 0;
  virtual HRESULT AddFatherMeshPart(VyrIQelMeshPart* father) = 0;
  // Parent mesh parts (a part meshed inside another one).
  virtual int GetNumberOfParents() const = 0;
  virtual HRESULT SetParent(VyrIQelMeshPart* parent) = 0;

  // The mesh: whether the part holds elements or nodes; clearing deletes all of them (`flag` 1 also
  // forgets the stored mesh streams' domain stamps). `Update` tells the host that the mesh changed.
  virtual bool HasMesh() const = 0;
  virtual HRESULT Clear(int flag) = 0;
  virtual HRESULT Update() = 0;
  // The part's domains, in the mesh's chain order.
  virtual HRESULT GetDomains(std::vector<VyrQelMeshDomain*>& domains) const = 0;
  // Whether the part's mesh matches its specifications (cleared by `Invalidate` of its mesher).
  virtual bool IsUpToDate() const = 0;
  virtual void SetUpToDate(bool upToDate) = 0;

  // The association of the part's mesh with the geometry (the manager's); no reference is added.
  virtual VyrBaseUnknown* GetAssociativity() = 0;

  // Parameters.
  virtual HRESULT GetParameter(std::string_view group, std::string_view name, int& value) const = 0;
  virtual HRESULT GetParameter(std::string_view group, std::string_view name, double& value) const = 0;
  virtual HRESULT GetParameter(std::string_view group, std::string_view name,
                               VyrUnicodeString& value) const = 0;
  virtual HRESULT GetParameter(std::string_view group, std::string_view name,
                               std::vector<int>& value) const = 0;
  virtual HRESULT SetParameter(std::string_view group, std::string_view name, int value) = 0;
  virtual HRESULT SetParameter(std::string_view group, std::string_view name, double value) = 0;
  virtual HRESULT SetParameter(std::string_view group, std::string_view name,
                               const VyrUnicodeString& value) = 0;
  virtual HRESULT SetParameter(std::string_view group, std::string_view name,
                               const std::vector<int>& value) = 0;
  virtual HRESULT RemoveParameter(std::string_view group, std::string_view name) = 0;

  // Errors reported on the part (user errors with a key and a catalog), in the order of their
  // registration; the part holds a reference to each.
  virtual HRESULT AddError(VyrError* error) = 0;
  virtual int GetNumberOfErrors() const = 0;
  virtual VyrError* GetError(int index) const = 0;  // 0-based; null out of range
  // Removes every error, or with a catalog only the errors of that catalog.
  virtual HRESULT RemoveErrors(std::string_view catalog = {}) = 0;

  // The parts of the same manager in which this one captures mesh (paths in a new list for the caller).
  virtual HRESULT GetCapturedMeshParts(VyrQelListOfPath*& parts) = 0;
  virtual HRESULT SetCapturedMeshParts(const VyrQelListOfMeshPart& parts) = 0;
};
