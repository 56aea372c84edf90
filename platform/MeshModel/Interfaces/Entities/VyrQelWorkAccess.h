// The use of one work slot of a host mesh: an integer mark on every node, element or mesh part, that
// one service at a time writes and reads.
//
// The access reserves its slot for its lifetime; a second access to a slot that is taken is refused
// (`IsValid` false, every write E_UNEXPECTED). The marks are not reset when the access goes.
#pragma once

#include "VyrQelWorkType.h"
#include "VyrResult.h"

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelNode;

class VyrQelWorkAccess
{
public:
  VyrQelWorkAccess(VyrIQelMesh* mesh, VyrQelWorkType type);
  ~VyrQelWorkAccess();
  VyrQelWorkAccess(const VyrQelWorkAccess&) = delete;
  VyrQelWorkAccess& operator=(const VyrQelWorkAccess&) = delete;

  // Whether the slot of that type is free on the mesh.
  static bool IsAvailable(VyrIQelMesh* mesh, VyrQelWorkType type);

  bool IsValid() const { return _reserved; }
  VyrQelWorkType GetType() const { return _type; }

  // Sets the mark of every entity of the slot's kind.
  HRESULT InitializeAsInt(int value);
  // Sets the pointer mark of every node or element (E_UNEXPECTED for the mesh-part slot).
  HRESULT InitializeAsPointer(void* value);

  int GetWork(const VyrQelNode* node) const;
  int GetWork(const VyrQelElement* element) const;
  int GetWork(const VyrIQelMeshPart* part) const;
  HRESULT SetWork(VyrQelNode* node, int value);
  HRESULT SetWork(VyrQelElement* element, int value);
  HRESULT SetWork(VyrIQelMeshPart* part, int value);
  // The mark of an element's mesh part.
  int GetPartWork(const VyrQelElement* element) const;

private:
  VyrIQelMesh* _mesh;
  VyrQelWorkType _type;
  bool _reserved = false;
};
