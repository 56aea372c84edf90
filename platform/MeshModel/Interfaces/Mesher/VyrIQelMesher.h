// The host's mesher interface: what a mesh part asks of its mesher.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrTie.h"
#include "VyrUnicodeString.h"

class VyrIQelMeshPart;
class VyrQelListOfPath;
class VyrQelPath;

extern const IID IID_VyrIQelMesher;

class VyrIQelMesher : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMesher)

public:
  // 1 when the mesher makes parts of that kind ("1D", "2D", "3D"), else 0.
  virtual int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type) = 0;
  // VyrQelExtIMesher declares no Check, Mesh or IsATypeOf, so a mesher class built on it must
  // declare these three itself before it can be tied to this interface.
  virtual HRESULT Check(VyrIQelMeshPart* part) = 0;
  // The base mesher answers S_FALSE with a null list, which SUCCEEDED accepts, so test the pointer
  // before walking the list.
  virtual HRESULT GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& parents) = 0;
  virtual HRESULT Mesh(VyrIQelMeshPart* part) = 0;
  // Neither this call nor Remove names a part, so the mesher has only its own state to work from.
  virtual HRESULT CloseEdition() = 0;
  virtual HRESULT Remove() = 0;
  // Compare the result with S_OK: the base mesher's "not connected" is S_FALSE, which is also a
  // success code.
  virtual HRESULT IsConnecting(VyrIQelMeshPart* part, VyrQelPath* path) = 0;
  virtual HRESULT BeforeUpdating(VyrIQelMeshPart* part) = 0;
  virtual HRESULT AfterUpdating(VyrIQelMeshPart* part) = 0;
  virtual VyrBaseUnknown* GetImplementation() = 0;
  virtual HRESULT OnMeshPartRemove(VyrIQelMeshPart* part) = 0;
  // The base mesher only marks the mesh out of date, which the part then reports through
  // IsUpToDate.
  virtual HRESULT Invalidate(VyrIQelMeshPart* part) = 0;
  virtual HRESULT IsMeshingShapes(VyrIQelMeshPart* part, unsigned char& meshingShapes) = 0;
  // Not the opposite of IsMeshingShapes: for a support that is a whole body, a mesher keeping the
  // inherited answers gives 1 to both.
  virtual HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) = 0;
};

// The tie adapter forwards every operation to the mesher object's operation of the same name.
template <class Class>
class VyrTieForward<VyrIQelMesher, Class> : public VyrTieBase<VyrIQelMesher, Class>
{
public:
  // The result is a truth value, not an HRESULT; SUCCEEDED would accept 0 as well as 1.
  int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type) override
  {
    return this->Target()->IsATypeOf(part, type);
  }
  HRESULT Check(VyrIQelMeshPart* part) override { return this->Target()->Check(part); }
  HRESULT GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& parents) override
  {
    return this->Target()->GetParentMeshParts(part, parents);
  }
  HRESULT Mesh(VyrIQelMeshPart* part) override { return this->Target()->Mesh(part); }
  HRESULT CloseEdition() override { return this->Target()->CloseEdition(); }
  HRESULT Remove() override { return this->Target()->Remove(); }
  HRESULT IsConnecting(VyrIQelMeshPart* part, VyrQelPath* path) override
  {
    return this->Target()->IsConnecting(part, path);
  }
  HRESULT BeforeUpdating(VyrIQelMeshPart* part) override { return this->Target()->BeforeUpdating(part); }
  HRESULT AfterUpdating(VyrIQelMeshPart* part) override { return this->Target()->AfterUpdating(part); }
  // The pointer passes through as the mesher returns it, with no AddRef here; the base mesher
  // returns null.
  VyrBaseUnknown* GetImplementation() override { return this->Target()->GetImplementation(); }
  HRESULT OnMeshPartRemove(VyrIQelMeshPart* part) override { return this->Target()->OnMeshPartRemove(part); }
  HRESULT Invalidate(VyrIQelMeshPart* part) override { return this->Target()->Invalidate(part); }
  HRESULT IsMeshingShapes(VyrIQelMeshPart* part, unsigned char& meshingShapes) override
  {
    return this->Target()->IsMeshingShapes(part, meshingShapes);
  }
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override
  {
    return this->Target()->IsMeshingBodies(part, meshingBodies);
  }
};
