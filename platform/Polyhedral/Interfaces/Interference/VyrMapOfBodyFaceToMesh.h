// The triangles of an interference on one body, face by face: for each face of the body that takes
// part, a mesh of the face's triangles concerned (a VyrPolyTaggedMesh, whose triangle tags are the
// triangles' numbers in the mesh of the face's surface). Faces come in the order of their numbers.
// The map owns its meshes; the faces are the body's.
#pragma once

#include "VyrIPolyMesh.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrPolyFace;

class VyrMapOfBodyFaceToMesh
{
public:
  struct Entry
  {
    VyrPolyFace* face;
    std::unique_ptr<VyrIPolyMesh> mesh;
  };

  int Size() const { return static_cast<int>(_entries.size()); }
  bool IsEmpty() const { return _entries.empty(); }
  // Face and mesh of entry `i` (1-based); null outside the map.
  VyrPolyFace* GetFace(int i) const { return InMap(i) ? _entries[Index(i)].face : nullptr; }
  VyrIPolyMesh* GetMesh(int i) const { return InMap(i) ? _entries[Index(i)].mesh.get() : nullptr; }
  // The mesh of a face; null when the face has none here.
  VyrIPolyMesh* Find(const VyrPolyFace* face) const;
  // The number of triangles over every mesh.
  int GetNbTriangles() const;

  // Adds the mesh of a face that has none yet; a face already there, a null face or mesh is refused
  // (E_INVALIDARG).
  HRESULT Add(VyrPolyFace* face, std::unique_ptr<VyrIPolyMesh> mesh);

  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

private:
  bool InMap(int i) const { return i >= 1 && i <= Size(); }
  static std::size_t Index(int i) { return static_cast<std::size_t>(i - 1); }
  std::vector<Entry> _entries;
};
