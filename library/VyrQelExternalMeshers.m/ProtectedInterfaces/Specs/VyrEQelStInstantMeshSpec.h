// The specification that meshes a face partition with the field-aligned quad remesher. It meshes the face's
// boundary edges, prepares its boundary (and, on a face without a complete mesh, a first triangle
// mesh), hands the face's triangles to the remesher, replaces them with its quadrangle-dominant
// result, then joins that core to the boundary: a band of the core along its free border (the
// buffer layers, "VyrQelBufferLayers", 1 by default) is removed and the gap filled by the advancing
// front. Vertex and edge partitions get the studio's 0D and 1D meshing.
//
// The remesher is reached through the triangle-to-quadrangle operator of the modeller, or, when
// asked ("VyrQelNoSmgMesh2Quad", or "VyrQelKWBForceOldInstantMesh" on the default spec) and allowed
// ("VyrQelStAddOldInstantMesher"), directly on arrays.
//
// `UpdateMesh` answers S_OK, S_FALSE (filtered out, or a complete vertex or edge partition),
// E_INVALIDARG without a partition and E_FAIL for any failure, traced on the print channel.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfObjects.h"

class VyrIPolyMesh;
class VyrIPolyTriQuadMesh;
class VyrIPvqSmgMesh2Quad;
class VyrIQelBoundaryMesh;
class VyrIQelStPartition;
class VyrPolyMeshImpl;
class VyrQelStudioBoundaryMesh;
class VyrSobMeshBase;
template <class T>
class VyrHandle;

class VyrEQelStInstantMeshSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStInstantMeshSpec)

public:
  VyrEQelStInstantMeshSpec();
  ~VyrEQelStInstantMeshSpec() override;

  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;

  int GetNbBufferLayers() const { return _bufferLayers; }

private:
  // The two roads: 0 success, 1 failure (E_OUTOFMEMORY when the polygon mesh cannot be made).
  int MeshWithIMMesher(VyrIQelStPartition* partition);
  int MeshWithIMMesherPure(VyrIQelStPartition* partition);
  // The start of both roads: support, attributes, boundary edges.
  int StartFace(VyrIQelStPartition* partition, bool pure);
  // The end of both roads, once the core is written (WRITTEN 0): the join to the boundary, which is
  // then let go, and the check that the face is meshed.
  int FinishFace(VyrIQelStPartition* partition, int written, VyrHandle<VyrQelStudioBoundaryMesh>& boundary);

  int CreateInputArrays(VyrIQelStPartition* partition, int& nbVertices, int& nbTriangles, float*& vertices,
                        int*& triangles);
  int CreateInputPolyMesh(VyrIQelStPartition* partition, VyrPolyMeshImpl* mesh);
  int WriteIMmeshInThePartition(VyrIQelStPartition* partition, int nbVertices, int nbFaces, const float* vertices,
                                const int* faces);
  int WriteSobMeshInThePartition(VyrIQelStPartition* partition, VyrSobMeshBase* mesh);
  int WritePolyMeshInThePartition(VyrIQelStPartition* partition, VyrIPolyMesh* mesh);

  // The join of the remeshed core with the boundary (buffer area).
  int ConnectMeshWithBoundary(VyrIQelStPartition* partition, VyrIQelBoundaryMesh* boundary);
  int RemoveNLayers(VyrIQelStPartition* partition, VyrQelStListOfObjects& nodes);
  int CreateBoundaryMesh(VyrIQelStPartition* partition, VyrIQelBoundaryMesh* outer, VyrQelStudioBoundaryMesh* buffer);

  // The write-back is checked on made-up results too.
  friend class VyrQelInstantMeshWriteProbe;

  int _bufferLayers = 1;
  VyrQelStListOfObjects _keptFaces{10};
};
