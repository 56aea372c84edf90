// The host mesh: every node, element and domain of the mesh parts of one mesh manager.
//
// Nodes, elements and domains are created and deleted only through the mesh. Tags are given by the
// mesh in creation order, from 1, and never reused. A creation that fails leaves no entity.
//
// Change notices: the mesh counts the changes it is told of (`NodesMoved`, `ElementChanged`,
// `NotifyChanges`) and closes a batch of them with `EndBatch`; listeners of the host read the stamps.
#pragma once

#include "VyrBaseUnknown.h"

#include <cstdint>

class VyrIQelConnectivity;
class VyrIQelMeshListener;
class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelMeshDomain;
class VyrQelNode;

extern const IID IID_VyrIQelMesh;

class VyrIQelMesh : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMesh)

public:
  // Domains. The domain of a tag, with a reference for the caller, or null.
  virtual VyrQelMeshDomain* FindDomain(int tag) = 0;
  // A new empty domain of the mesh part, with a reference for the caller. E_INVALIDARG without part.
  virtual HRESULT CreateDomain(VyrIQelMeshPart* part, VyrQelMeshDomain*& domain) = 0;
  // The first domain of the chain, then `VyrQelMeshDomain::GetNext`.
  virtual VyrQelMeshDomain* GetFirstDomain() const = 0;

  // Nodes. The node of a tag, or null.
  virtual VyrQelNode* FindNode(int tag) const = 0;
  // Whether the node is a live node of this mesh.
  virtual bool Contains(const VyrQelNode* node) const = 0;
  // A new node of the mesh part at the coordinates. E_INVALIDARG without part or coordinates.
  virtual HRESULT CreateNode(VyrIQelMeshPart* part, const double xyz[3], VyrQelNode*& node) = 0;
  virtual HRESULT SetCoordinates(VyrQelNode* node, const double xyz[3]) = 0;
  // Deletes a node; E_FAIL while an element uses it, E_INVALIDARG for a node of another mesh.
  virtual HRESULT DeleteNode(VyrQelNode* node) = 0;

  // Elements. A new element of the domain on the nodes, in the connectivity's order: the count must be
  // the connectivity's and every node a live node of this mesh (E_INVALIDARG). A node may be repeated
  // (a degenerate element).
  virtual HRESULT CreateElement(VyrQelMeshDomain* domain, VyrIQelConnectivity* connectivity, int count,
                                VyrQelNode* const* nodes, VyrQelElement*& element) = 0;
  // Deletes an element; its nodes stay. E_INVALIDARG for an element of another mesh.
  virtual HRESULT DeleteElement(VyrQelElement* element) = 0;

  // Notices: the nodes of an element moved; an element changed otherwise; a batch of changes was made;
  // the batch ended.
  virtual HRESULT NodesMoved(VyrQelElement* element) = 0;
  virtual HRESULT ElementChanged(VyrQelElement* element) = 0;
  virtual HRESULT NotifyChanges() = 0;
  virtual HRESULT EndBatch() = 0;
  // Number of change notices since the mesh was made, and of ended batches.
  virtual std::uint64_t GetChangeStamp() const = 0;
  virtual std::uint64_t GetBatchStamp() const = 0;

  virtual int GetNumberOfNodes() const = 0;
  virtual int GetNumberOfElements() const = 0;
  // The largest tag given so far (node tags run from 1 to it, with holes where nodes were deleted).
  virtual int GetLastNodeTag() const = 0;

  // Deletes every element and domain of the mesh part, and its nodes that no other part's element
  // uses (domains still referenced elsewhere stay alive, empty and out of the chain). S_FALSE when
  // there was nothing to delete.
  virtual HRESULT ClearMeshPart(VyrIQelMeshPart* part) = 0;

  // Listeners hear of every element created, changed (`NodesMoved`, `ElementChanged`) or deleted
  // (also by `ClearMeshPart`), and of every node moved by `SetCoordinates`, in the order the listeners
  // were added; `EndBatch` asks each of them to `Update`. No reference is held: a listener that one
  // before it removes is not told any more. E_INVALIDARG for a null listener; S_FALSE when the
  // listener was there already (added) or not there (removed).
  virtual HRESULT AddListener(VyrIQelMeshListener* listener) = 0;
  virtual HRESULT RemoveListener(VyrIQelMeshListener* listener) = 0;
};
