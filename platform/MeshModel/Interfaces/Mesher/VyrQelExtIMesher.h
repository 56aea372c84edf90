// The host's base of mesher objects: an extension of a mesher feature that meshes mesh parts.
//
// A mesher class derives from it (through `VyrEQelMesherAdaptor`) and is reached by the host through
// `VyrIQelMesher`, a tie adapter that forwards to the operations below. The base answers what every
// mesher shares: a mesher connects to no other geometry, has nothing to do before and after an
// update, makes no parent parts, meshes shapes, and on `Invalidate` marks the part's mesh out of date.
#pragma once

#include "VyrBaseUnknown.h"

class VyrIQelMeshPart;
class VyrQelListOfPath;
class VyrQelPath;

class VyrQelExtIMesher : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelExtIMesher)

public:
  ~VyrQelExtIMesher() override;

  virtual HRESULT CloseEdition() = 0;
  virtual HRESULT Remove() = 0;
  // S_FALSE: the part's mesh does not connect to the geometry of `path`. E_INVALIDARG for a null part.
  virtual HRESULT IsConnecting(VyrIQelMeshPart* part, VyrQelPath* path);
  // S_OK; E_INVALIDARG for a null part.
  virtual HRESULT BeforeUpdating(VyrIQelMeshPart* part);
  virtual HRESULT AfterUpdating(VyrIQelMeshPart* part);
  // No parent parts: S_FALSE and null.
  virtual HRESULT GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& parents);
  // The object that implements the mesher (null in the base).
  virtual VyrBaseUnknown* GetImplementation();
  virtual HRESULT OnMeshPartRemove(VyrIQelMeshPart* part);
  // Marks the part's mesh out of date; E_INVALIDARG for a null part.
  virtual HRESULT Invalidate(VyrIQelMeshPart* part);
  // 1: the mesher meshes shapes (cells of a support).
  virtual HRESULT IsMeshingShapes(VyrIQelMeshPart* part, unsigned char& meshingShapes);
  virtual HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) = 0;
  virtual HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) = 0;

protected:
  VyrQelExtIMesher();
};
