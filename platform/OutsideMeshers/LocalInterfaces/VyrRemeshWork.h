// The mesh that the isotropic remesher edits in place: triangles with the triangles of each vertex,
// the required and feature edges, and the local operations with the tests that keep them sound.
#pragma once

#include "VyrIsotropicRemesher.h"
#include "VyrRemeshSurface.h"

#include <array>
#include <set>
#include <utility>
#include <vector>

class VyrRemeshWork
{
public:
  enum class Kind : char
  {
    Free = 0,    // moves on the surface
    Ridge = 1,   // slides along a ridge or a free border
    Locked = 2   // on a required edge, or a corner of the ridges
  };
  using Edge = std::pair<int, int>;  // smaller vertex first

  // Whether `input` can be remeshed: vertices in range, no degenerate triangle, no edge of more
  // than two triangles, required edges that are edges of the mesh.
  static bool IsSound(const VyrRemeshMesh& input);

  VyrRemeshWork(const VyrRemeshMesh& input, const VyrRemeshSettings& settings);

  // The remeshing passes (split, collapse, flip, relaxation), then a last round of flips.
  void Run();
  // One round of flips towards regular valences, and one of relaxation.
  void Equalize();
  void Smooth();
  // The triangles paired into quadrangles where the pairing is good enough; `field`, when given,
  // holds a cross-field direction at each vertex, and a pairing is also scored by how well the
  // quadrangle's sides follow it.
  void Pair(double threshold, const std::vector<VyrMathVector>* field, VyrRemeshMesh& output) const;
  // The mesh as it stands, triangles only.
  void Export(VyrRemeshMesh& output) const;

  const std::vector<VyrMathPoint>& Positions() const { return _positions; }
  // The live triangles.
  std::vector<std::array<int, 3>> Triangles() const;
  bool IsAlive(int v) const { return !_dead[v]; }
  bool IsFeature(int a, int b) const { return _features.count(Key(a, b)) > 0 || _required.count(Key(a, b)) > 0; }
  VyrMathVector Normal(int v) const;

  static Edge Key(int a, int b) { return a < b ? Edge(a, b) : Edge(b, a); }

private:
  std::vector<int> EdgeTriangles(int a, int b) const;
  void EdgeTriangles(int a, int b, std::vector<int>& around) const;  // into a buffer
  bool HasEdge(int a, int b) const;
  std::vector<Edge> Edges() const;
  std::vector<int> Neighbours(int v) const;
  void Neighbours(int v, std::vector<int>& ring) const;  // into a buffer, in the same order
  int Valence(int v) const;                              // the count of its neighbours
  int Third(int t, int a, int b) const;
  bool Oriented(int t, int a, int b) const;  // a -> b runs along triangle t
  VyrMathVector TriangleNormal(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c) const;
  double EdgeSize(int a, int b) const;
  void Place(int v, const VyrMathPoint& p);
  int AddTriangle(int a, int b, int c);
  void KillTriangle(int t);
  int FeatureDegree(int v) const;
  bool IsCorner(int v) const;
  bool IsBorder(int a, int b) const { return EdgeTriangles(a, b).size() == 1; }

  bool Split(int a, int b);
  bool Collapse(int keep, int remove);
  bool Flip(int a, int b);
  void Relax(int v);

  void SplitLong();
  void CollapseShort();

  VyrRemeshSettings _settings;
  VyrRemeshSurface _surface;
  std::vector<VyrMathPoint> _positions;
  std::vector<double> _sizes;
  std::vector<int> _origins;
  std::vector<Kind> _kinds;
  std::vector<bool> _dead;  // collapsed vertices
  std::vector<std::array<int, 3>> _triangles;
  std::vector<bool> _alive;
  std::vector<std::vector<int>> _vertexTriangles;  // live triangles of each vertex
  std::set<Edge> _required;
  std::set<Edge> _features;  // ridges and free borders
  // Buffers of the flips, which run for every edge of every round: kept, not made at each call.
  mutable std::vector<int> _ring;
  std::vector<int> _around;
};
