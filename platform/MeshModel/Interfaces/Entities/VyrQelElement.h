// An element of the host mesh: a connectivity, its nodes in the connectivity's order, and the mesh
// domain (so the mesh part) it belongs to.
//
// Elements are created and deleted by their mesh (`VyrIQelMesh::CreateElement`, `DeleteElement`). An
// element holds at most 27 nodes; a degenerate element may name a node twice. Its node array and the
// links that chain it into the linked-element lists of its nodes share one block, allocated by size
// from the mesh's pools. An element is linked once to each distinct node, through the node's first
// position in it.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrIQelConnectivity;
class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelMeshDomain;
class VyrQelNode;

class VyrQelElement
{
public:
  static constexpr int kMaxNodes = 27;

  VyrIQelConnectivity* GetConnectivity() const { return _connectivity; }
  int GetNumberOfNodes() const { return _nodeCount; }
  // The element's nodes in the connectivity's order.
  VyrQelNode** GetNodes() const { return _nodes; }
  VyrQelNode* GetNode(int index) const { return _nodes[index]; }
  // Local position of `node` in the element, or -1.
  int GetLocalIndex(const VyrQelNode* node) const;

  // Unique in the mesh, never reused; 1 for the first element of a mesh.
  int GetTag() const { return _tag; }

  VyrQelMeshDomain* GetMeshDomain() const { return _domain; }
  VyrIQelMeshPart* GetMeshPart() const;
  VyrIQelMesh* GetMesh() const;

  // One bit per face of a volume element (bit f for local face f): set for the faces that the host
  // hides, because another element covers them.
  std::uint8_t GetFaceMask() const { return _faceMask; }
  void SetFaceMask(std::uint8_t mask) { _faceMask = mask; }

  // 0 good, 1 poor, 2 bad (`VyrQelElementServices::SetQuality`).
  int GetQuality() const { return _flags & kQualityMask; }
  // 0 none, 1 clearance interference, 2 penetration, 3 intersection.
  int GetInterference() const { return (_flags >> kInterferenceShift) & kInterferenceMask; }

  // The edge bits of a shell element, one per edge: 0x40 for edge 0, shifted left by the edge's
  // number for the next three (set: another element shares the edge). They lie beside the quality and
  // interference bits, which they never touch.
  static constexpr std::uint16_t kEdgeBits = 0x3C0;
  static constexpr std::uint16_t kFirstEdgeBit = 0x40;
  std::uint16_t GetEdgeFlags() const { return static_cast<std::uint16_t>(_flags & kEdgeBits); }
  // Sets the edge bits to `bits` (masked to the four edge bits); the other bits stay.
  void SetEdgeFlags(std::uint16_t bits)
  {
    _flags = static_cast<std::uint16_t>((_flags & ~kEdgeBits) | (bits & kEdgeBits));
  }

  // The integer mark that checkers and services put on elements (see `VyrQelWorkAccess`).
  int GetWork() const { return _work; }
  void SetWork(int value) { _work = value; }
  // The pointer mark of the same services (see `VyrQelWorkAccess`); null unless one sets it.
  void* GetWorkPointer() const { return _workPointer; }
  void SetWorkPointer(void* value) { _workPointer = value; }

  // The element that stands for this one in another mesh (a solid made from a shell keeps itself
  // there while a checker works on it); null unless one sets it. Its mesh keeps it aside, so that an
  // element costs nothing more. E_FAIL for an element without mesh.
  VyrQelElement* GetCompanion() const;
  HRESULT SetCompanion(VyrQelElement* companion);

  // The next element in the linked-element chain of the node at local position `index` (the node's
  // first position in the element).
  VyrQelElement* GetNextUse(int index) const { return _nextUses()[index]; }

private:
  friend class VyrQelMeshStore;
  friend class VyrQelElementServices;
  friend class VyrQelNode;

  static constexpr std::uint8_t kQualityMask = 0x3;
  static constexpr int kInterferenceShift = 2;
  static constexpr std::uint8_t kInterferenceMask = 0x3;

  VyrQelElement** _nextUses() const { return reinterpret_cast<VyrQelElement**>(_nodes + _nodeCount); }

  VyrIQelConnectivity* _connectivity = nullptr;
  VyrQelMeshDomain* _domain = nullptr;
  VyrQelNode** _nodes = nullptr;  // _nodeCount node pointers, then _nodeCount next-use links
  std::int32_t _tag = 0;
  std::int32_t _work = 0;
  void* _workPointer = nullptr;
  std::uint32_t _domainIndex = 0;  // position in its domain's element list
  std::uint8_t _nodeCount = 0;
  std::uint8_t _faceMask = 0;
  std::uint16_t _flags = 0;  // quality in bits 0-1, interference in bits 2-3, edges in bits 6-9
};
