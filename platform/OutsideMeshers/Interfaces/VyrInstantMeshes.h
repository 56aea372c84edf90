// The field-aligned quadrangle remesher, reached through the factory VyrCreateInstantMeshes.
//
// It remeshes a triangle mesh at the scale asked, computes on the result a cross field (four
// directions at right angles in the tangent plane of each vertex) smoothed from vertex to vertex and
// held along the borders and creases, and pairs the triangles into the quadrangles that are best
// shaped and best aligned with the field. What cannot be paired is written the way the remesher
// writes every face that is not a quadrangle: as a fan of degenerate quadrangles (a, b, c, c) around
// a centre vertex c added for it, one for each side a -> b of the face. A left-over triangle beside
// a quadrangle may be merged with it into a convex pentagon, written as a fan of five.
//
// Matrices are stored column by column: faces hold vertex numbers counted from 0, one face a column;
// vertices hold x, y, z, one vertex a column.
#pragma once

#include <Eigen/Core>

using VyrIMFaceMatrix = Eigen::Matrix<unsigned int, Eigen::Dynamic, Eigen::Dynamic>;
using VyrIMVertexMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic>;

class VyrInstantMeshes
{
public:
  VyrInstantMeshes(const VyrIMFaceMatrix& faces, const VyrIMVertexMatrix& vertices, const VyrIMVertexMatrix& normals);
  virtual ~VyrInstantMeshes() = default;

  // Creases: edges whose dihedral angle exceeds this many degrees are kept as lines (30 by default).
  void SetCreaseAngle(float degrees) { _creaseAngle = degrees; }
  // Compares the directions of neighbours in space (true) or after turning one tangent plane onto
  // the other (false, the default).
  void SetExtrinsic(bool extrinsic) { _extrinsic = extrinsic; }
  // Smooths the field from the directions of the previous pass only, so that the result does not
  // depend on the order of the vertices (true), or in place, vertex after vertex (false).
  void SetDeterministic(bool deterministic) { _deterministic = deterministic; }
  // Holds the field along the borders of the mesh (true by default).
  void SetAlignToBoundaries(bool align) { _alignToBoundaries = align; }
  // Further smoothing passes of the field, beyond the remesher's own.
  void SetSmoothIterations(int passes) { _smoothIterations = passes; }
  // The target edge length; used unless a face or vertex count is set.
  void SetScale(float scale) { _scale = scale; }
  // A target count of faces, resp. vertices; -1 or 0: none, the scale holds.
  void SetFaceCount(int count) { _faceCount = count; }
  void SetVertexCount(int count) { _vertexCount = count; }
  // Pairs every triangle that can be paired, however poor the quadrangle (false by default).
  void SetPureQuad(bool pure) { _pureQuad = pure; }
  // Turns the field's start direction by this many steps of the golden angle.
  void SetSeed(unsigned int seed) { _seed = seed; }

  // 0 on success; 1 for an input that is not a sound triangle mesh (3 rows of faces and vertices,
  // vertex numbers in range, normals of the vertices' size when given); 2 for no scale and no count;
  // 3 when the remeshing leaves nothing.
  int Run();
  // The result of the last successful run: faces with 4 rows, vertices and their normals with 3.
  void GetResult(VyrIMFaceMatrix& faces, VyrIMVertexMatrix& vertices, VyrIMVertexMatrix& normals) const;

private:
  VyrIMFaceMatrix _faces;
  VyrIMVertexMatrix _vertices;
  VyrIMVertexMatrix _normals;
  float _creaseAngle = 30.0f;
  bool _extrinsic = false;
  bool _deterministic = false;
  bool _alignToBoundaries = true;
  int _smoothIterations = 0;
  float _scale = -1.0f;
  int _faceCount = -1;
  int _vertexCount = 0;
  bool _pureQuad = false;
  unsigned int _seed = 0;

  VyrIMFaceMatrix _resultFaces;
  VyrIMVertexMatrix _resultVertices;
  VyrIMVertexMatrix _resultNormals;
};

// A new remesher on copies of the matrices; the caller deletes it. The normals may be empty (0 x 0).
VyrInstantMeshes* VyrCreateInstantMeshes(const VyrIMFaceMatrix& faces, const VyrIMVertexMatrix& vertices,
                                         const VyrIMVertexMatrix& normals);
