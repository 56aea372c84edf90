// The capture spec: an edge partition and the vertex partitions at its ends carry a chain of
// element edges and mesh nodes of another mesh part. Its attributes name the captured nodes and
// edges by identifier ("MeshEdges", "EdgesNumber", "EdgesOrient", "InternalNodes", "FirstNode",
// "LastNode", "Extremities", "CaptureMode", "CaptureTol", "MeshSize"); meshing it recreates them
// as nodes and edges of the partitions, or makes the studio's nodes stand for the mesh nodes
// themselves.
//
// The static readers answer E_INVALIDARG for a null spec, E_UNEXPECTED without host mesh and
// E_FAIL when an identifier does not resolve; the arrays they make belong to the caller.
#pragma once

#include "VyrQelExtIStSpec.h"
#include "VyrQelStCaptureSpecParms.h"

class VyrQelEdge;
class VyrQelNode;
class VyrQelStudioOfMesh;

class VyrEQelStCaptureSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelStCaptureSpec)

public:
  VyrEQelStCaptureSpec();
  ~VyrEQelStCaptureSpec() override;

  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override;
  HRESULT ComputeAbscissa(VyrIQelStPartition* partition, int& count, double*& abscissas) override;
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap, VyrIQelStPartition* partition) override;
  int GetSupportDimension() override { return 1; }
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT LoadAttributes(VyrIQelLocalSpecification* localSpecification) override;
  HRESULT ResetComputation() override;
  HRESULT CheckMeshSizes(VyrIQelStudio* studio) override;
  HRESULT ComputePartitions() override;

  static HRESULT GetParameters(VyrIQelStSpec* spec, VyrQelStCaptureSpecParms& parms);
  static HRESULT GetCapturedNodes(VyrIQelStSpec* spec, int& count, VyrQelNode**& nodes);
  static HRESULT GetCapturedEdges(VyrIQelStSpec* spec, int& count, VyrQelEdge*& edges);
  static HRESULT GetCapturedVertices(VyrIQelStSpec* spec, VyrIQelStPartition* partitions[2], VyrQelNode* nodes[2]);
  static HRESULT Mesh0D(VyrIQelStSpec* spec, VyrIQelStPartition* vertex, VyrQelNode* meshNode);
  static HRESULT Mesh1D(VyrIQelStSpec* spec, VyrIQelStPartition* edge);

  HRESULT LoadMesh();
  HRESULT CheckMeshCompatibility(int& compatible);
  HRESULT CheckCapturedNodesCompatibility(int& compatible);
  void SetDimension(int dimension) { _Dimension = dimension; }
  int GetDimension() const { return _Dimension; }

private:
  VyrQelStudioOfMesh* _CapturedStudio = nullptr;  // owned
  double* _Abscissas = nullptr;  // owned
  int _NbAbscissas = 0;
  int _NbCapturedEdges = 0;
  int _CheckDone = 0;
  int _Compatible = 0;  // the verdict of the check done, handed back while it holds
  int _Dimension = -1;
};
