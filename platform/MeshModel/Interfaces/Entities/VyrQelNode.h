// A node of the host mesh: a position, a tag, and the elements that use it.
//
// Nodes are created and deleted by their mesh (`VyrIQelMesh::CreateNode`, `DeleteNode`), which keeps
// them in a pool; a node never moves in memory while it lives. The coordinates are three consecutive
// doubles, so `GetCoordinates()` can be handed to a geometrical engine as it is.
//
// The linked elements are kept as a chain through the elements' own node slots, so that a node costs
// a few words whatever its valence; counting or listing them walks the chain.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelPath;

// Bits of a node's flag word.
enum class VyrQelNodeFlag : std::uint16_t
{
  NotShared = 0x2,           // the node does not join the parts that use it (checkers leave it out)
  OfEdges = 0x200,           // a node of edges, tied to its image node (`GetImageNode`)
  CheckerSeen = 0x400,       // the duplicate node checker: clustered already, or not to be clustered
  CheckerDuplicate = 0x800,  // the duplicate node checker: member of a duplicate group
};

class VyrQelNode
{
public:
  // x, y, z.
  const double* GetCoordinates() const { return _coordinates; }
  void GetCoordinates(double xyz[3]) const;

  // Unique in the mesh, never reused; 1 for the first node of a mesh.
  int GetTag() const { return _tag; }

  VyrIQelMesh* GetMesh() const;
  // The mesh part the node was created in.
  VyrIQelMeshPart* GetMeshPart() const { return _meshPart; }

  // Number of elements using the node, and the elements themselves in the order of their creation.
  int GetNumberOfLinkedElements() const;
  // Fills `elements` (room for GetNumberOfLinkedElements() entries); returns the count.
  int GetLinkedElements(VyrQelElement** elements) const;

  // The integer mark that checkers and services put on nodes (see `VyrQelWorkAccess`).
  int GetWork() const { return _work; }
  void SetWork(int value) { _work = value; }
  // The pointer mark of the same services (see `VyrQelWorkAccess`); null unless one sets it.
  void* GetWorkPointer() const { return _workPointer; }
  void SetWorkPointer(void* value) { _workPointer = value; }

  // The node's flag word (`VyrQelNodeFlag` bits); 0 for a new node. Few nodes carry flags: their
  // mesh keeps the words aside, so that a node costs nothing more. E_FAIL for a node without mesh.
  std::uint16_t GetFlags() const;
  HRESULT SetFlags(std::uint16_t flags);
  bool Has(VyrQelNodeFlag flag) const { return (GetFlags() & static_cast<std::uint16_t>(flag)) != 0; }
  HRESULT Set(VyrQelNodeFlag flag)
  {
    return SetFlags(static_cast<std::uint16_t>(GetFlags() | static_cast<std::uint16_t>(flag)));
  }
  HRESULT Clear(VyrQelNodeFlag flag)
  {
    return SetFlags(static_cast<std::uint16_t>(GetFlags() & ~static_cast<std::uint16_t>(flag)));
  }

  // The node that a node of edges stands for (the node it was made from on another mesh part), or
  // null. `path`, when asked, receives null: the image lies in the same assembly placement. Kept aside
  // by the mesh, as the flags are.
  VyrQelNode* GetImageNode(VyrQelPath** path = nullptr) const;
  // Makes the node a node of edges of `image` (flag `OfEdges` set), or an ordinary node for null.
  // E_FAIL for a node without mesh.
  HRESULT SetImageNode(VyrQelNode* image);

private:
  friend class VyrQelMeshStore;
  friend class VyrQelElement;

  double _coordinates[3] = {0.0, 0.0, 0.0};
  VyrIQelMeshPart* _meshPart = nullptr;
  VyrQelElement* _firstUse = nullptr;  // head of the chain of linked elements, oldest first
  VyrQelElement* _lastUse = nullptr;   // its tail, where a new element joins
  std::int32_t _tag = 0;
  std::int32_t _work = 0;
  void* _workPointer = nullptr;
};
