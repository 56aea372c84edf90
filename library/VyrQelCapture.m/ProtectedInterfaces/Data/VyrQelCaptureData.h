// Decides which edges and nodes of an existing mesh lie along a chain of curves, in which order
// and with which orientation. It gathers candidate mesh edges near the chain, keeps those that run
// along it, lets its capture partition choose the best path, attaches the chain vertices to
// captured nodes, and gives the capture of each curve. Vertices of the chain are numbered from 1:
// curve k runs from vertex k + 1 to vertex k + 2 (vertex 1 for the end of a closed chain).
#pragma once

#include "VyrMathBox.h"
#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrIQelStudio;
class VyrQelCaptureEdge;
class VyrQelCaptureNode;
class VyrQelCapturePartition;
class VyrQelEdge;
class VyrQelNode;
class VyrQelStudioBase;
class VyrQelTessCurve;

class VyrQelCaptureData
{
public:
  VyrQelCaptureData(VyrQelTessCurve* const* curves, const unsigned int* tags, int n, const int* orientations,
                    short closed);
  virtual ~VyrQelCaptureData();

  HRESULT ComputeLinkMeshEdges(VyrIQelMeshPart* meshPart, double tolerance, int byAssociativity, int nbMeshParts,
                               VyrIQelMeshPart* const* meshParts);
  // Takes over the records.
  HRESULT SetLinkMeshEdges(int count, VyrQelEdge** edges);
  HRESULT Compute(double tolerance, int keepCandidates);
  HRESULT GetCapturedMesh(int curve, VyrIQelStudio* studio, int& nbEdges, VyrQelEdge*& edges, int*& orientations,
                          int& nbNodes, VyrQelNode**& nodes, VyrQelNode* ends[2], double distances[2]);
  HRESULT GetCapturedMeshEdge(int curve, int& nbEdges, VyrQelEdge*& edges, int*& orientations);
  HRESULT GetCapturedMeshNode(int curve, int& nbNodes, VyrQelNode**& nodes, VyrQelNode* ends[2],
                              double distances[2]);
  HRESULT GetLinkMeshEdgeNodes(int i, VyrQelNode*& first, VyrQelNode*& last) const;
  VyrQelCaptureEdge* GetStEdge(int i, int& crossing) const;
  int GetPrevNextMeshEdge(int i, int side) const;
  bool IsMeshEdgeIncluded(int i, int& curve) const;
  bool IsMeshEdgeExcluded(int i) const;

  void SetMeshSize(double size) { _MeshSize = size; }
  void SetAutomatic(int on) { _Automatic = on; }
  void Set1DStudio(int on) { _1DStudio = on; }
  int GetNumberOfCurves() const { return _NbCurves; }
  int GetNumberOfLinkMeshEdges() const { return _NbLinkMeshEdge; }
  VyrQelEdge* GetLinkMeshEdge(int i) const;
  unsigned int GetPartitionTag(int curve) const;
  int GetOrientation(int curve) const;
  static int GetNumberOfLiving();

  VyrQelCaptureData(const VyrQelCaptureData&) = delete;
  VyrQelCaptureData& operator=(const VyrQelCaptureData&) = delete;

private:
  HRESULT ComputeMeshEdge(double tolerance);
  HRESULT CollectCapturedNodes(double tolerance);
  HRESULT ConnectMeshEdge();
  HRESULT FilterMeshNode(double tolerance);
  HRESULT MarkIncludedMeshEdges();
  HRESULT InitializePosition(VyrQelCaptureNode* node) const;
  bool IsMeshEdgeCaptured(int i) const;

  double _MeshSize = 1e30;
  double* _Lengths = nullptr;
  VyrQelTessCurve** _Curves = nullptr;
  unsigned int* _Tags = nullptr;
  VyrMathBox* _CurveBoxes = nullptr;
  VyrQelEdge** _LinkMeshEdges = nullptr;
  VyrQelNode** _CapturedNodes = nullptr;
  int* _FirstLinkEdge = nullptr;
  int* _FirstCapturedNode = nullptr;
  VyrQelStudioBase* _WorkStudio = nullptr;  // owned
  int* _Orientations = nullptr;
  int* _VertexTaken = nullptr;
  int _NbCurves = 0;
  int _NbLinkMeshEdge = 0;
  int _NbCapturedNodes = 0;
  short _Closed = 0;
  VyrMathBox _ChainBox;
  int _Automatic = 0;
  int _1DStudio = 0;
  VyrQelCapturePartition* _Partition = nullptr;
};
