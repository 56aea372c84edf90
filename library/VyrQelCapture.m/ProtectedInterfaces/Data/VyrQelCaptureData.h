// Decides which edges and nodes of an existing mesh lie along a chain of curves, in which order
// and with which orientation. It gathers candidate mesh edges near the chain, keeps those that run
// along it, lets its capture partition choose the best path, attaches the chain vertices to
// captured nodes, and gives the capture of each curve. Vertices of the chain are numbered from 1:
// curve k runs from vertex k + 1 to vertex k + 2 (vertex 1 for the end of a closed chain).
#pragma once

#include "VyrMathBox.h"
#include "VyrResult.h"

#include <utility>
#include <vector>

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
  HRESULT GetCapturedMeshNode(int curve, VyrIQelStudio* studio, int& nbNodes, VyrQelNode**& nodes,
                              VyrQelNode* ends[2], double distances[2]);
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
  friend struct VyrTestCaptureDataAccess;  // the tests of the runs of edges around the chain vertices

  // What the capture criterion measures of a mesh edge against the chain.
  struct Criterion
  {
    double StartAbscissa = -1.0;
    double EndAbscissa = -1.0;
    int Side = 0;
    double Length = 0.0;
    int Crossing = 0;
    double Distances[2] = {1e20, 1e20};
    double Ratio = 0.0;
    double MiddleDistance = 1e20;
  };

  HRESULT ComputeMeshEdge(double tolerance);
  HRESULT CollectCapturedNodes(double tolerance);
  void GetConnectionRanges(std::vector<std::pair<int, int>>& ranges) const;
  HRESULT ConnectMeshEdge(int i, int first, int last);
  HRESULT FilterMeshNode(double tolerance);
  HRESULT MarkIncludedMeshEdges();
  HRESULT ExplicitMeshNode();
  HRESULT InitializePosition();
  HRESULT InitializeNodesPosition(std::vector<VyrQelCaptureNode*>& nodes);
  // Puts the node on the curve that holds its abscissa along the chain, searching from `curve` (which
  // becomes the node's), with its abscissa along that curve; S_FALSE when no curve holds it, the
  // logged failure for a node before its curve's start.
  HRESULT PlaceOnCurve(VyrQelCaptureNode* node, int& curve, const char* failure);
  bool IsMeshEdgeCaptured(const double* p1, const double* p2, double tolerance, int strict, Criterion& c) const;
  double GetProjectLength(int i) const;
  int IsMeshEdgeIncluded(int i, int& curve, int& kind) const;
  // A node takes a chain vertex when that vertex is free.
  void TakeVertex(VyrQelCaptureNode* node, int vertex);
  int StartVertex(int curve) const { return curve + 1; }
  int EndVertex(int curve) const { return _Closed && curve == _NbCurves - 1 ? 1 : curve + 2; }
  double VertexAbscissa(int vertex, bool asEnd) const;
  int CurveOfAbscissa(double abscissa, int from) const;
  double CurveLength(int curve) const;
  HRESULT FreeLinkMeshEdges();
  VyrQelCaptureNode* CaptureNodeOf(VyrQelNode* node) const;

  double _MeshSize = 1e30;
  std::vector<double> _Lengths;  // cumulative, n + 1 entries
  std::vector<VyrQelTessCurve*> _Curves;
  std::vector<unsigned int> _Tags;
  std::vector<VyrMathBox> _CurveBoxes;
  std::vector<VyrQelEdge*> _LinkMeshEdges;  // owned records, in chain order once kept
  std::vector<VyrQelNode*> _CapturedNodes;  // the isolated captured nodes
  std::vector<int> _FirstLinkEdge;
  std::vector<int> _FirstCapturedNode;
  VyrQelStudioBase* _WorkStudio = nullptr;  // owned
  std::vector<int> _Orientations;
  std::vector<int> _VertexTaken;  // vertex v at v - 1
  int _NbCurves = 0;
  int _NbLinkMeshEdge = 0;
  short _Closed = 0;
  VyrMathBox _ChainBox;
  int _Automatic = 0;
  int _1DStudio = 0;
  VyrQelCapturePartition* _Partition = nullptr;  // held by the work studio
};
