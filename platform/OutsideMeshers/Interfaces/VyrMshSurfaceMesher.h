// The host's other surface mesher, as the mesher core drives it: it takes a triangulated surface
// through the mesher core's mesh interface as its support, a few named parameters, and a mesh call,
// and hands back a new mesh of triangles or of quadrangles with triangles, of order 1 or 2.
//
// Our stand-in remeshes the support with the isotropic remesher at the mesh size. The support's
// free border is kept: its edges are first divided to about the mesh size, then held as required
// edges, so that two surfaces that share a border still share their nodes there.
//
// Parameters: "MeshSize" and "MaxSize" (doubles, lengths; the mesh size is required, the largest
// size defaults to it), "ElementType" (text, "Triangle" or "QuadDominant") and "ElementOrder"
// (integer, 1 or 2). Element types of the result: 3 triangles, 4 six-node triangles, 5 quadrangles,
// 6 nine-node quadrangles (corners, mid-edge nodes in edge order, centre). Vertex numbers of the
// result count from 1.
#pragma once

#include "VyrIMshMesh.h"
#include "VyrResult.h"

#include <string>
#include <vector>

// A mesh that the surface mesher made: reference counted, with one reference for whoever asked.
class VyrMshResultMesh : public VyrMshBase, public VyrIMshMesh
{
public:
  VyrMshVertexContainer* NewVerticesContainer() const override;
  VyrMshElementContainer* NewElementsContainer() const override;

  std::vector<VyrMshVertex> vertices;
  std::vector<VyrMshElement> elements;

protected:
  ~VyrMshResultMesh() override = default;
};

class VyrMshSurfaceMesher : public VyrMshBase
{
public:
  // A new mesher with one reference for the caller; null when it cannot be made.
  static VyrMshSurfaceMesher* Create();

  // The surface to mesh; read at the mesh call, not owned. E_INVALIDARG for null.
  HRESULT SetMeshSupport(const VyrIMshMesh* support);
  // E_INVALIDARG for a name the mesher does not know or a value out of its range.
  HRESULT SetParameter(const char* name, double value);
  HRESULT SetParameter(const char* name, const char* value);
  HRESULT SetParameter(const char* name, int value);
  // E_UNEXPECTED without support or mesh size; E_INVALIDARG for a support without triangles or
  // with a bad vertex number; the remesher's failure otherwise. A new call replaces the result.
  HRESULT Mesh();
  // The mesh of the last successful call, with a reference for the caller; null before.
  VyrMshResultMesh* GetResultMesh();

protected:
  ~VyrMshSurfaceMesher() override;

private:
  VyrMshSurfaceMesher() = default;

  const VyrIMshMesh* _support = nullptr;
  VyrMshResultMesh* _result = nullptr;  // one reference
  double _meshSize = 0.0;
  double _maxSize = 0.0;
  bool _quadDominant = false;
  int _order = 1;
};
