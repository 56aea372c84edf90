// A subdivision mesh of triangles and quadrangles, the quadrangle result of the triangle-to-
// quadrangle operator. Whoever fetched it calls Release, which deletes it; its faces and vertices go
// with it.
#pragma once

#include "VyrListPtrVyrSobFace.h"
#include "VyrListPtrVyrSobVertex.h"
#include "VyrSobFace.h"
#include "VyrSobVertex.h"

#include <memory>
#include <vector>

class VyrSobMeshBase
{
public:
  VyrSobMeshBase() = default;
  VyrSobMeshBase(const VyrSobMeshBase&) = delete;
  VyrSobMeshBase& operator=(const VyrSobMeshBase&) = delete;

  void Release() { delete this; }

  // The vertices, resp. faces, in the order they were added (appended to the list).
  void GetVertices(VyrListPtrVyrSobVertex& vertices) const
  {
    for (const auto& v : _vertices)
      vertices.Append(v.get());
  }
  void GetFaces(VyrListPtrVyrSobFace& faces) const
  {
    for (const auto& f : _faces)
      faces.Append(f.get());
  }

  // A new vertex with the next identifier (from 1), resp. a new face of vertices of this mesh.
  VyrSobVertex* AddVertex(const double xyz[3])
  {
    _vertices.push_back(std::make_unique<VyrSobVertex>(static_cast<int>(_vertices.size()) + 1, xyz));
    return _vertices.back().get();
  }
  VyrSobFace* AddFace(VyrSobVertex* a, VyrSobVertex* b, VyrSobVertex* c, VyrSobVertex* d = nullptr)
  {
    _faces.push_back(std::make_unique<VyrSobFace>(a, b, c, d));
    return _faces.back().get();
  }

private:
  ~VyrSobMeshBase() = default;

  std::vector<std::unique_ptr<VyrSobVertex>> _vertices;
  std::vector<std::unique_ptr<VyrSobFace>> _faces;
};
