// A polyhedral surface: a triangle mesh with vertex layers of positions, normals and surface
// parameters. The mesh and the positions are always there on a surface the tessellation made;
// the other layers may be absent (null).
//
// A surface is made with one reference. Whoever keeps a surface made with `new` (a polyhedral body
// whose face lies on it) takes a reference, and the last Release destroys it; a surface held by a
// unique_ptr is never handed on that way.
#pragma once

#include "VyrIPolyMesh.h"
#include "VyrIPolyTriQuadMesh.h"
#include "VyrPolyVertexLayer.h"

#include <memory>

class VyrIPolySurface
{
public:
  VyrIPolySurface(std::unique_ptr<VyrIPolyMesh> mesh, std::unique_ptr<VyrPolyVertexLayer> positions,
                  std::unique_ptr<VyrPolyVertexLayer> normals, std::unique_ptr<VyrPolyVertexLayer> uvs)
      : _mesh(std::move(mesh)),
        _positions(std::move(positions)),
        _normals(std::move(normals)),
        _uvs(std::move(uvs))
  {}

  VyrIPolySurface(const VyrIPolySurface&) = delete;
  VyrIPolySurface& operator=(const VyrIPolySurface&) = delete;

  void AddRef() { ++_references; }
  void Release()
  {
    if (--_references == 0)
      delete this;
  }

  VyrIPolyMesh* GetMesh() const { return _mesh.get(); }
  // The triangle/quadrangle mesh of a surface that has one instead of (or besides) its triangles.
  VyrIPolyTriQuadMesh* GetTriQuadMesh() const { return _triQuad.get(); }
  void SetTriQuadMesh(std::unique_ptr<VyrIPolyTriQuadMesh> mesh) { _triQuad = std::move(mesh); }
  const VyrPolyVertexLayer* GetPositionLayer() const { return _positions.get(); }
  const VyrPolyVertexLayer* GetNormalLayer() const { return _normals.get(); }
  // The layer of vertex normals, to be filled; null when the surface has none.
  VyrPolyVertexLayer* GetVertexNormalLayer() { return _normals.get(); }
  const VyrPolyVertexLayer* GetSurfaceParamLayer() const { return _uvs.get(); }
  int GetNbVertices() const
  {
    if (_mesh)
      return _mesh->GetNbVertices();
    return _triQuad ? _triQuad->GetNbVertices() : 0;
  }

private:
  std::unique_ptr<VyrIPolyMesh> _mesh;
  std::unique_ptr<VyrPolyVertexLayer> _positions;
  std::unique_ptr<VyrPolyVertexLayer> _normals;
  std::unique_ptr<VyrPolyVertexLayer> _uvs;
  std::unique_ptr<VyrIPolyTriQuadMesh> _triQuad;
  int _references = 1;
};
