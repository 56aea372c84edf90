// The topology of one kind of finite element: its nodes, edges and faces as local node positions, its
// dimension, and the geometrical engines that measure elements of that kind.
//
// Connectivities are shared, immutable objects owned by the platform; they are found by name through
// `VyrQelConnectivityServices::GetConnectivity` ("BAR", "BAR3", "TR3", "TR6", "QD4", "QD8", "TE4",
// "TE10", "PY5", "PY13", "WE6", "WE15", "HE8", "HE20") and compared by address.
//
// Local numbers (nodes, edges, faces) start at 0. Corner nodes come first, then the mid-side nodes in
// the order of the edges that carry them. Each edge lists its nodes from its first to its last corner,
// the mid-side node between them; each face lists its corners in order (counterclockwise seen from
// outside a volume element), then its mid-side nodes.
#pragma once

#include "VyrResult.h"

#include <string_view>

class VyrIQelShapeFunction;
class VyrQelElementTessellation;
class VyrQelGeometricalEngine;
class VyrQelGeometricalEnginePub;

class VyrIQelConnectivity
{
public:
  // Indices in the descriptor (`GetDescription`).
  enum Descriptor : int {
    kDimension = 0,    // 0 point, 1 line, 2 surface, 3 volume element
    kNodeCount = 1,    // all nodes
    kCornerCount = 2,  // corner nodes
    kEdgeCount = 3,
    kFaceCount = 4,  // 1 for a surface element (the element itself), 0 for a line
    kOrder = 5,      // 1 linear, 2 quadratic
    kDescriptorSize = 6
  };

  virtual ~VyrIQelConnectivity() = default;

  virtual std::string_view GetName() const = 0;

  // The descriptor: dimension first, then the counts above. With a node count, null unless the
  // connectivity takes exactly that many nodes.
  virtual const int* GetDescription(int nodeCount = -1) const = 0;
  int GetDimension() const { return GetDescription()[kDimension]; }
  int GetNumberOfNodes() const { return GetDescription()[kNodeCount]; }
  int GetNumberOfCornerNodes() const { return GetDescription()[kCornerCount]; }
  int GetNumberOfEdges() const { return GetDescription()[kEdgeCount]; }
  int GetNumberOfFaces() const { return GetDescription()[kFaceCount]; }
  int GetOrder() const { return GetDescription()[kOrder]; }

  // One value per node: 0 for a corner node, 1 for a mid-side (inner) node.
  virtual const int* GetNodeKinds() const = 0;

  // The nodes along one edge, first corner to last corner (2 or 3 nodes). E_INVALIDARG out of range.
  virtual HRESULT GetEdgeNodes(int edge, int& count, const int*& nodes) const = 0;
  // All edges at once: edge e holds indices[offsets[e]] to indices[offsets[e + 1] - 1].
  virtual void GetEdgeTable(int& edgeCount, const int*& offsets, const int*& indices) const = 0;
  // The nodes of one face (corners in order, then mid-side nodes).
  virtual HRESULT GetFaceNodes(int face, int& count, const int*& nodes) const = 0;
  // The local edges that bound one face, in the face's order.
  virtual HRESULT GetFaceEdges(int face, int& count, const int*& edges) const = 0;
  // The faces that share one edge.
  virtual HRESULT GetEdgeFaces(int edge, int& count, const int*& faces) const = 0;
  // The faces that meet at one node.
  virtual HRESULT GetNodeFaces(int node, int& count, const int*& faces) const = 0;

  // The connectivity of one face ("TR3", "QD8" ...); for a surface element, itself. Null out of range.
  virtual VyrIQelConnectivity* GetFaceConnectivity(int face) const = 0;
  // The connectivity of one edge ("BAR" or "BAR3"). Null out of range.
  virtual VyrIQelConnectivity* GetEdgeConnectivity(int edge) const = 0;
  // The same shape with corner nodes only, and with mid-side nodes.
  virtual VyrIQelConnectivity* GetLinearConnectivity() const = 0;
  virtual VyrIQelConnectivity* GetQuadraticConnectivity() const = 0;

  // The interpolation over the element's parameter space.
  virtual VyrIQelShapeFunction* GetShapeFunction() const = 0;

  // A new engine for elements of this kind; the caller deletes it.
  virtual VyrQelGeometricalEngine* CreateGeometricalEngine() const = 0;
  // A new engine that works on points on a support; the caller deletes it.
  virtual VyrQelGeometricalEnginePub* CreateGeometricalEnginePub() const = 0;
  // One engine kept by the connectivity for quick measures; whoever loads it uses it at once.
  virtual VyrQelGeometricalEngine* GetGeometricalEngine() const = 0;

  // Triangles and polygons that draw the element loaded in `engine`, its corners pulled towards its
  // centre by `scale` (1 keeps them). Faces of a volume element whose bit is set in `hiddenFaces` are
  // left out.
  virtual HRESULT Tessellate(const VyrQelGeometricalEngine& engine, double scale,
                             VyrQelElementTessellation& out, unsigned hiddenFaces = 0) const = 0;

  // One line naming the connectivity and its counts, for traces.
  virtual void Print(char* buffer, int size) const = 0;
};
