// The specification that meshes a face partition with the surface-mesh kit: the face's boundary is meshed by
// the studio's own meshers, a temporary triangulation is built around it, handed to the kit with
// its boundary edges required and its boundary vertices tagged, and the kit's triangles or
// quadrangles come back into the partition on the boundary's own nodes. Vertex and edge partitions
// get the studio's 0D and 1D meshing.
//
// `UpdateMesh` answers S_OK, S_FALSE for a partition filtered out ("FilterComponentTest"),
// E_INVALIDARG without a partition and E_FAIL for any failure; its short failure codes go to the
// standard output, the rest to the print trace.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfObjects.h"
#include "VyrVantric.h"

#include <memory>
#include <vector>

class VyrIQelStPartition;
class VyrQelPlanyxMesher;
class VyrQelStNode;
class VyrQelStudioBoundaryMesh;

class VyrEQelStPlanyxSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStPlanyxSpec)

public:
  VyrEQelStPlanyxSpec();
  ~VyrEQelStPlanyxSpec() override;

  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;

private:
  // 0 meshed, 1 failed.
  int MeshFace(VyrIQelStPartition* partition);
  int CreateAndSetSupport(VyrQelStudioBoundaryMesh* boundary);
  int CreateInputMesh(VyrQelStudioBoundaryMesh* boundary);
  int WritePlanyxMeshInThePartition();
  void DeleteInputMesh();

  VyrIQelStPartition* _partition = nullptr;  // the current one, not owned
  std::unique_ptr<VyrQelPlanyxMesher> _mesher;
  vantric_context_t* _context = nullptr;
  vantric_mesh_t* _input = nullptr;
  vantric_mesh_t* _output = nullptr;  // the driver's
  VyrQelStListOfObjects _keptFaces{10};
  std::vector<VyrQelStNode*> _vertexNodes;  // by kit input vertex: the boundary node it stands for
};
