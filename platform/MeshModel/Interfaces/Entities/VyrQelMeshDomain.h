// A mesh domain: a group of elements of one mesh part, as a mesher creates them for one piece of
// geometry. The mesh owns its domains and keeps them in one chain, in the order of their creation.
//
// A domain is reference counted: whoever keeps it adds a reference. The mesh holds one of its own
// until the domain is deleted with its mesh part's mesh; the domain goes when the last one goes.
#pragma once

#include "VyrResult.h"

#include <cstdint>
#include <vector>

class VyrIQelMesh;
class VyrIQelMeshPart;
class VyrQelElement;

class VyrQelMeshDomain
{
public:
  std::uint32_t AddRef() { return ++_references; }
  std::uint32_t Release();

  // Unique in the mesh, never reused; 1 for the first domain.
  int GetTag() const { return _tag; }
  // Changes whenever an element is added to or removed from the domain.
  unsigned GetStamp() const { return _stamp; }

  VyrIQelMeshPart* GetMeshPart() const { return _meshPart; }
  VyrIQelMesh* GetMesh() const { return _mesh; }
  // The next domain of the mesh's chain, or null.
  VyrQelMeshDomain* GetNext() const { return _next; }

  int GetNumberOfElements() const { return static_cast<int>(_elements.size()); }
  // The elements, in the order of their creation as long as none was deleted.
  const std::vector<VyrQelElement*>& GetElements() const { return _elements; }

  // False once the domain was deleted with its part's mesh (it may live on, empty, while referenced).
  bool IsAlive() const { return !_removed; }

  // A frozen domain is kept as it stands by the meshers (`VyrQelMeshDomainServices::SetFreezed`).
  bool IsFreezed() const { return _freezed; }

private:
  friend class VyrQelMeshStore;
  friend class VyrQelMeshDomainServices;

  VyrQelMeshDomain(VyrIQelMesh* mesh, VyrIQelMeshPart* meshPart, int tag)
      : _mesh(mesh),
        _meshPart(meshPart),
        _tag(tag)
  {}
  ~VyrQelMeshDomain() = default;

  VyrIQelMesh* _mesh;
  VyrIQelMeshPart* _meshPart;
  VyrQelMeshDomain* _next = nullptr;
  std::vector<VyrQelElement*> _elements;
  int _tag;
  unsigned _stamp = 0;
  std::uint32_t _references = 1;  // the mesh's own
  bool _freezed = false;
  bool _removed = false;  // deleted from the mesh; kept alive by outside references only
};
