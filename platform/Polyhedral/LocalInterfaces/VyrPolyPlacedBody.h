// A body as the interference operators read it: its triangles at their placed positions, with where
// each comes from (the face, the triangle's number in the mesh of the face's surface, its vertex
// numbers there), its vertices welded by position (a point of the model is one vertex however many
// faces hold it), whether it is closed, and a bounding-volume tree over its triangles.
//
// Faces that bound two volumes of the body lie inside it and are left out; the others are its skin.
#pragma once

#include "VyrMathTransformation.h"
#include "VyrPolyTriangleServices.h"
#include "VyrResult.h"

#include <span>
#include <vector>

class VyrIPolySurface;
class VyrPolyBody;
class VyrPolyFace;

struct VyrPolyPlacedTriangle
{
  int face;              // position in the body's faces
  int number;            // the triangle's number in the mesh of the face's surface
  int surfaceVertex[3];  // its vertex numbers in that mesh
  int vertex[3];         // its welded vertices (positions in the body's vertices)
};

struct VyrPolyBVHNode
{
  VyrMathVector lo;
  VyrMathVector hi;
  int begin = 0;  // range of the tree's triangle order that the node covers
  int end = 0;
  int left = -1;  // children, -1 for a leaf
  int right = -1;
};

struct VyrPolyPlacedBody
{
  VyrPolyPlacedBody(VyrPolyBody* body, int id, const VyrMathTransformation* placement, int entityType);
  ~VyrPolyPlacedBody();
  VyrPolyPlacedBody(const VyrPolyPlacedBody&) = delete;
  VyrPolyPlacedBody& operator=(const VyrPolyPlacedBody&) = delete;

  // Reads the triangles and builds the tree (`bvType` VyrPolyBVType, `mode` 0 middle split, 1 median
  // split, at most `leafSize` triangles a leaf).
  void Build(int bvType, int mode, int leafSize);

  bool IsBuilt() const { return built; }
  int NbTriangles() const { return static_cast<int>(triangles.size()); }
  const VyrPolyBVHNode& Root() const { return nodes.front(); }
  // The triangles around a welded vertex.
  std::span<const int> TrianglesAt(int v) const
  {
    return {aroundVertex.data() + aroundOffsets[static_cast<std::size_t>(v)],
            aroundVertex.data() + aroundOffsets[static_cast<std::size_t>(v) + 1]};
  }
  VyrIPolySurface* SurfaceOf(int t) const;

  // Whether a point lies inside the body, by the parity of the crossings of rays cast from it; rays
  // that graze an edge, a vertex or a plane are cast again in other directions.
  bool Contains(const VyrMathVector& point) const;
  // The point of the body's triangles closest to `point`, and its distance.
  double Nearest(const VyrMathVector& point, VyrMathVector& closest) const;
  // The distance between the bounding volumes of two nodes (0 when they overlap).
  double NodeDistance(const VyrPolyBVHNode& a, const VyrPolyBVHNode& b) const;

  int id;
  VyrPolyBody* body;  // referenced
  bool placed;
  VyrMathTransformation placement;
  int entityType;
  bool built = false;
  bool closed = false;  // every edge of the triangles used an even number of times
  int bvType = 2;

  std::vector<VyrPolyFace*> faces;
  std::vector<VyrPolyTriangle> points;  // per triangle, its placed corners
  std::vector<VyrPolyPlacedTriangle> triangles;
  std::vector<VyrMathVector> boxLo;  // per triangle, its box
  std::vector<VyrMathVector> boxHi;
  std::vector<VyrMathVector> vertices;  // welded, placed
  std::vector<int> aroundOffsets;
  std::vector<int> aroundVertex;
  std::vector<int> order;  // triangles in the order of the tree's leaves
  std::vector<VyrPolyBVHNode> nodes;

private:
  void ReadTriangles();
  void WeldAndLink();
  int BuildNode(int begin, int end, int mode, int leafSize);
  // Orders the node's triangles into two halves and answers where the second begins.
  int SplitAtMiddle(const VyrPolyBVHNode& node, int begin, int end);
  int SplitAtMedian(int node, int begin, int end);
  void OrderAtMedian(int begin, int split, int end, int axis);
  double Centre(int t, int axis) const;  // twice the centre of the triangle's box
  int RayParity(const VyrMathVector& from, const VyrMathVector& to) const;
};
