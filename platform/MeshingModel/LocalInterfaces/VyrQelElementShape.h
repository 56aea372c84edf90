// The corners of the element that a geometrical engine holds, read once, and the measures the
// criteria take of them. A surface element is its one face; a volume element lists its faces, each
// by its corners in the connectivity's order.
//
// The measures that give several values hand back a buffer of the shape, valid until the same
// measure is asked again; a shape loaded again keeps its buffers, so that rating allocates nothing
// once a shape has seen an element of each kind. A shape loaded from an engine that has not changed
// since (same stamp) keeps its corners and the measures already taken, so that the criteria of one
// element share them.
#pragma once

#include "VyrMathVector.h"

#include <cstdint>
#include <vector>

class VyrIQelConnectivity;
class VyrQelGeometricalEngine;

class VyrQelElementShape
{
public:
  // The shape that every criterion and criteria set of the calling thread loads: an element rated
  // by several of them is read once.
  static VyrQelElementShape& Shared();

  // False when the engine holds no element.
  bool Load(VyrQelGeometricalEngine& engine);
  // The stamp of the engine state loaded (VyrQelGeometricalEngine::GetStamp), 0 when none: measures
  // taken of the shape hold while it is the same.
  std::uint64_t Stamp() const { return _stamp; }

  int Dimension() const { return _dimension; }
  int CornerCount() const { return static_cast<int>(_corners.size()); }
  const VyrMathVector& Corner(int index) const { return _corners[index]; }
  const VyrIQelConnectivity* Connectivity() const { return _connectivity; }
  bool IsTriangle() const { return _dimension == 2 && _corners.size() == 3; }
  bool IsQuadrangle() const { return _dimension == 2 && _corners.size() == 4; }
  // The faces, each a list of corner indices (a surface element has one).
  int FaceCount() const { return _faceCount; }
  const std::vector<int>& Face(int face) const { return _faces[static_cast<std::size_t>(face)]; }

  // The normal of a face, of length twice its area (the quadrangle's from its diagonals); its
  // length; and the normal of length 1 (the zero vector for a face without area).
  const VyrMathVector& FaceNormal(int face) const
  {
    if (_faceNormalFace != face)
      TakeFaceNormal(face);
    return _faceNormal;
  }
  double FaceNormalNorm(int face) const
  {
    if (_faceNormalFace != face)
      TakeFaceNormal(face);
    return _faceNormalNorm;
  }
  const VyrMathVector& UnitFaceNormal(int face) const
  {
    if (_faceNormalFace != face)
      TakeFaceNormal(face);
    return _unitFaceNormal;
  }
  // The area of the surface element: half the norm of its normal.
  double Area() const { return 0.5 * FaceNormalNorm(0); }

  // The interior angle in degrees at each corner of a face, reflex (above 180) where the corner
  // turns against the face's normal.
  const std::vector<double>& FaceAngles(int face) const;
  // The smallest and the largest of those angles, the same values to the bit, measuring the angle
  // of only the corners that can hold them. False when the corners' terms are not all of a size
  // that orders them surely (a face of more than eight corners, lengths near overflow or underflow,
  // NaN): the angles are then to be listed.
  bool FaceAngleRange(int face, double& smallest, double& largest) const;
  // At each corner of a face: the cross product of its two sides, next ^ previous, along the face's
  // unit normal (twice the corner triangle's signed area).
  const std::vector<double>& CornerDeterminants(int face) const;
  // The unit normal of each corner of a face (from its two sides).
  const std::vector<VyrMathVector>& CornerNormals(int face) const;

  // Lengths of the edges between corners, by the connectivity's edge table.
  const std::vector<double>& EdgeLengths() const;
  // Whether edge i of the connectivity runs from corner i to the next: EdgeLengths() then holds the
  // length of each side, (Corner(i + 1) - Corner(i)).Norm() to the bit.
  bool SidesAreEdges() const { return _sidesAreEdges; }
  // The edges as pairs of corner indices.
  const std::vector<std::pair<int, int>>& Edges() const { return _edges; }
  // For each side of a surface element, the largest distance of the other corners from its line;
  // the smallest of these.
  double SmallestHeight() const;
  // The signed volume of a tetrahedron of four corners.
  double TetraVolume(int a, int b, int c, int d) const;
  // The triple products at the corners of a volume element whose corners have three edges each
  // (tetrahedron, wedge, hexahedron), along the outward-inward convention of its connectivity (positive
  // for a valid element). Empty for other elements.
  const std::vector<double>& VolumeCornerDeterminants() const;

private:
  void Forget() const;
  void TakeFaceNormal(int face) const;
  bool TakeFaceAngleRange(int face) const;

  const VyrIQelConnectivity* _connectivity = nullptr;
  std::uint64_t _stamp = 0;  // of the engine loaded, 0 for none
  // The connectivity whose edges and faces the lists hold: they depend on it alone.
  const VyrIQelConnectivity* _topologyOf = nullptr;
  int _dimension = 0;
  std::vector<VyrMathVector> _corners;
  std::vector<std::vector<int>> _faces;
  std::vector<std::pair<int, int>> _edges;
  int _faceCount = 0;
  mutable std::vector<double> _angles;
  mutable std::vector<double> _determinants;
  mutable std::vector<VyrMathVector> _normals;
  mutable std::vector<double> _lengths;
  mutable std::vector<double> _volumeDeterminants;
  // Which face each buffer holds (-1: none), and whether the lengths and the height are taken.
  mutable int _anglesFace = -1;
  mutable int _rangeFace = -1;  // the face whose smallest and largest angles are kept, -1 for none
  mutable bool _rangeTaken = false;
  mutable double _rangeSmallest = 0.0;
  mutable double _rangeLargest = 0.0;
  mutable int _determinantsFace = -1;
  mutable int _normalsFace = -1;
  mutable int _faceNormalFace = -1;
  mutable VyrMathVector _faceNormal;
  mutable VyrMathVector _unitFaceNormal;
  mutable double _faceNormalNorm = 0.0;
  // Whether edge i of the connectivity runs from corner i to the next, as the sides of a surface
  // element do: the side lengths are then the edge lengths.
  bool _sidesAreEdges = false;
  mutable bool _lengthsTaken = false;
  mutable bool _heightTaken = false;
  mutable bool _volumeDeterminantsTaken = false;
  mutable double _height = 0.0;
};
