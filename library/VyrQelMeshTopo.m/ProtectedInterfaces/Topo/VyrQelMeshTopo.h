// A light topology rebuilt from a bare triangle/quadrangle mesh: the edges with their faces, the
// feature lines (edges where the surface bends by more than an angle, open borders, non-manifold
// edges), the wires (feature lines cut at their corners) and one contour of bounding edges for each
// region of faces that the feature lines enclose.
//
// Degrees. An edge's degree is its face count while it is constrained (on a feature line), -2 once
// released (a smooth two-face edge). A node's degree is the number of constrained edges at it; -2
// marks a released node, one through which a feature line passes straight. A corner has degree >= 1.
//
// Build once with Init, then Run; the topology owns its nodes, edges, faces and contours.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrQelMeshTopoEdge;
class VyrQelMeshTopoFace;

class VyrQelMeshTopoNode
{
public:
  VyrQelMeshTopoNode(int number, const double xyz[3]);
  virtual ~VyrQelMeshTopoNode();

  int GetNumber() const { return _Number; }
  const double* GetCoor() const { return _Coor; }
  int GetDegree() const { return _Degree; }
  void IncDegree() { ++_Degree; }
  void DecDegree() { --_Degree; }
  void SetDegree(int degree) { _Degree = degree; }
  // Constraint edge i (0 or 1), recorded at a node of degree 2.
  VyrQelMeshTopoEdge* GetEdge(int i) const { return _Edges[i]; }
  void SetEdge(int i, VyrQelMeshTopoEdge* edge) { _Edges[i] = edge; }
  // Every edge of the mesh that ends at the node, in the order of the edge array.
  int GetNbEdges() const { return static_cast<int>(_EdgeTable.size()); }
  VyrQelMeshTopoEdge* GetTableEdge(int i) const { return _EdgeTable[static_cast<std::size_t>(i)]; }
  void AddTableEdge(VyrQelMeshTopoEdge* edge) { _EdgeTable.push_back(edge); }
  // Keeps the first `count` entries of the edge table.
  void SetNbEdges(int count);

  // Degree 2 becomes -2, and back.
  void Unconstrain();
  void Reconstrain();
  // 180 minus the angle between the two constraint edges at the node, in degrees (0: straight).
  double EdgesAngle() const;
  // The first other edge of the table that continues `edge` through the node within `angle`.
  HRESULT EdgeSelection(double angle, VyrQelMeshTopoEdge* edge, VyrQelMeshTopoEdge*& selected) const;
  void Dump() const;

private:
  int _Number;
  double _Coor[3];
  VyrQelMeshTopoEdge* _Edges[2] = {nullptr, nullptr};
  int _Degree = 0;
  std::vector<VyrQelMeshTopoEdge*> _EdgeTable;
};

class VyrQelMeshTopoEdge
{
public:
  VyrQelMeshTopoEdge() = default;
  virtual ~VyrQelMeshTopoEdge() = default;

  VyrQelMeshTopoNode* GetNode(int i) const { return _Nodes[i]; }
  void SetNode(int i, VyrQelMeshTopoNode* node) { _Nodes[i] = node; }
  VyrQelMeshTopoFace* GetFace(int i) const { return _Faces[i]; }
  void SetFace(int i, VyrQelMeshTopoFace* face) { _Faces[i] = face; }
  VyrQelMeshTopoEdge* GetNext() const { return _Next; }
  void SetNext(VyrQelMeshTopoEdge* next) { _Next = next; }
  int GetDegree() const { return _Degree; }
  void IncDegree() { ++_Degree; }
  void SetDegree(int degree) { _Degree = degree; }
  int GetWire() const { return _Wire; }
  void SetWire(int wire) { _Wire = wire; }
  int GetContour() const { return _Contour; }
  void SetContour(int contour) { _Contour = contour; }
  // The far node from `node`, null when the edge does not end there.
  VyrQelMeshTopoNode* OtherNode(const VyrQelMeshTopoNode* node) const;
  bool HasNodes(const VyrQelMeshTopoNode* a, const VyrQelMeshTopoNode* b) const;

  // Exchanges the two nodes when both are set.
  void Swap();
  void GetCenter(double point[3]) const;
  // The angle between the normals of the two faces, in degrees; 0 unless the edge has two faces.
  double DihedralAngle() const;
  // A two-face edge is released (-2), a released edge constrained again (2), with its nodes' degrees.
  void Unconstrain();
  void Reconstrain();
  void Dump() const;

private:
  VyrQelMeshTopoNode* _Nodes[2] = {nullptr, nullptr};
  VyrQelMeshTopoFace* _Faces[2] = {nullptr, nullptr};
  VyrQelMeshTopoEdge* _Next = nullptr;
  int _Wire = -1;
  int _Degree = 0;
  int _Contour = -1;
};

class VyrQelMeshTopoFace
{
public:
  VyrQelMeshTopoFace(int count, VyrQelMeshTopoNode* const* nodes);
  virtual ~VyrQelMeshTopoFace() = default;

  int GetNbNodes() const { return _NbNodes; }
  VyrQelMeshTopoNode* GetNode(int i) const { return _Nodes[i]; }
  bool HasNode(const VyrQelMeshTopoNode* node) const;
  // Side i joins node i to node i + 1, the last closing on node 0.
  VyrQelMeshTopoEdge* GetEdge(int i) const { return _Sides[i]; }
  void SetEdge(int i, VyrQelMeshTopoEdge* edge) { _Sides[i] = edge; }
  // -1 not visited, 1 visited.
  int GetMark() const { return _Mark; }
  void SetMark(int mark) { _Mark = mark; }

private:
  int _NbNodes;
  VyrQelMeshTopoNode* _Nodes[4] = {nullptr, nullptr, nullptr, nullptr};
  VyrQelMeshTopoEdge* _Sides[4] = {nullptr, nullptr, nullptr, nullptr};
  int _Mark = -1;
};

class VyrQelMeshTopoContour
{
public:
  VyrQelMeshTopoContour() = default;
  virtual ~VyrQelMeshTopoContour() = default;

  // Room for n edges (all null); or the non-null edges among the first n of `edges`.
  HRESULT Initialize(int n);
  HRESULT Initialize(int n, VyrQelMeshTopoEdge* const* edges);
  HRESULT Add(int i, VyrQelMeshTopoEdge* edge) { return SetEdge(i, edge); }
  HRESULT SetEdge(int i, VyrQelMeshTopoEdge* edge);
  // Chains the edges into one loop and records where each wire segment starts.
  HRESULT SortEdges();
  // Orients the chained edges head to tail.
  HRESULT SortNodes();
  HRESULT Reverse();
  // Whether the edge runs along the face's node order.
  bool NodeOrientation(const VyrQelMeshTopoEdge* edge, const VyrQelMeshTopoFace* face) const;
  // Whether at least two sides of the face are among the n edges.
  static bool FaceInContour(const VyrQelMeshTopoFace* face, VyrQelMeshTopoEdge* const* edges, int n);
  void GetEdgeFromNode(const VyrQelMeshTopoNode* node, const VyrQelMeshTopoEdge* edge,
                       VyrQelMeshTopoEdge*& other) const;
  void Dump() const;

  VyrQelMeshTopoEdge* const* GetEdges() const { return _Edges.data(); }
  int GetNbEdgesContour() const { return _NbEdgesContour; }
  // The position of the first edge of each wire segment, then the position after the last edge; the
  // remaining entries 0. One entry per edge plus one.
  const int* GetWireContour() const { return _WireContour.data(); }

private:
  std::vector<VyrQelMeshTopoEdge*> _Edges;
  int _NbEdgesContour = 0;
  std::vector<int> _WireContour;
};

class VyrQelMeshTopo
{
public:
  VyrQelMeshTopo() = default;
  virtual ~VyrQelMeshTopo();
  VyrQelMeshTopo(const VyrQelMeshTopo&) = delete;
  VyrQelMeshTopo& operator=(const VyrQelMeshTopo&) = delete;

  // Coordinates: 3 doubles per node. Faces: 3 (trias) and 4 (quads) node numbers each, from 1.
  // E_INVALIDARG for missing arrays, no node, no face or a node number outside 1 to nbNodes.
  HRESULT Init(int nbNodes, const double* coordinates, int nbTrias, const int* trias, int nbQuads,
               const int* quads);
  // The whole analysis; the angle in degrees.
  HRESULT Run(double angle);
  HRESULT Stat();
  void Dump();

  // A flood fill from the face over faces not separated by a wire edge: `edges` receives a new array
  // of GetNbEdges() entries (the caller deletes it with delete[]) holding the wire edges met, which
  // take the contour number.
  HRESULT FaceContour(VyrQelMeshTopoFace* face, VyrQelMeshTopoEdge**& edges, int contour);
  HRESULT FindEdge(VyrQelMeshTopoEdge* const* edges, int n, const VyrQelMeshTopoFace* face,
                   VyrQelMeshTopoEdge*& edge) const;
  bool IsEqualContourEdges(VyrQelMeshTopoEdge* const* a, VyrQelMeshTopoEdge* const* b) const;
  HRESULT Edge_wire(VyrQelMeshTopoEdge* edge, int& wire);

  VyrQelMeshTopoNode* const* GetNodes() const { return _Nodes.data(); }
  VyrQelMeshTopoEdge* const* GetEdges() const { return _Edges.data(); }
  VyrQelMeshTopoFace* const* GetFaces() const { return _Faces.data(); }
  VyrQelMeshTopoContour* GetContours() const { return _Contours; }
  int GetNbNodes() const { return _NbNodes; }
  int GetNbEdges() const { return _NbEdges; }
  int GetNbFaces() const { return _NbFaces; }
  int GetNbContours() const { return _NbContours; }
  int GetNbWires() const { return _NbWires; }
  int GetNbUnEdges() const { return _NbUnEdges; }
  double GetRoughness() const { return _Roughness; }

  // Whether the improvement switch is set (read once per process).
  static bool IsImprovementOn();

private:
  HRESULT ComputeEdges();
  unsigned HKey(int count, VyrQelMeshTopoNode* const* nodes, unsigned buckets) const;
  HRESULT ComputeNodesDegrees();
  HRESULT UnconstrainEdges(double angle);
  HRESULT UnconstrainNodes(double angle);
  HRESULT ReconstrainEdges();
  HRESULT UnconstrainOpenEdges();
  HRESULT EdgesToNode();
  HRESULT ConstrainProlongation(double angle);
  HRESULT LinkConstrain();
  HRESULT NodesStatistic(int*& counts) const;
  HRESULT BuildWires();
  HRESULT BuildContours();
  HRESULT WalkWire(VyrQelMeshTopoEdge* start, int wire);
  void ResetMarks();

  std::vector<VyrQelMeshTopoNode*> _Nodes;
  std::vector<VyrQelMeshTopoEdge*> _Edges;
  std::vector<VyrQelMeshTopoFace*> _Faces;
  VyrQelMeshTopoContour* _Contours = nullptr;
  int _NbWires = 0;
  int _NbContours = 0;
  int _NbNodes = 0;
  int _NbEdges = 0;
  int _NbFaces = 0;
  int _NbUnEdges = 0;
  double _Roughness = 0.0;
};
