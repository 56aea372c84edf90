// A triangle of a tess face, with its place in the adjacency rings of its three sides.
//
// Side i joins node i to node (i + 1) mod 3; the normal direction is (node1 - node0) x (node2 - node0).
// All triangles that share one mesh edge form a ring through their sides on it: neighbour i is the
// next member of the ring of side i, and the 2-bit edge code of side i names the side of that
// neighbour which is the same edge. A free side has no ring (null neighbour, type Free). Rings reach
// across faces once the support is stitched.
//
// Side indices are 0 to 2; an index above 2 gives null, -1 or no effect. Every operation that changes
// a ring recomputes the side types of that ring.
#pragma once

#include <cstdint>

class VyrQelTessFace;
struct VyrQelTessNode;

// Type of a side, derived from its ring.
enum class VyrQelTessSideType : std::uint32_t
{
  Regular = 0,      // free, or shared with one consistently oriented neighbour
  Reversed = 1,     // the neighbour runs along the edge the same way: opposite orientations
  NonManifold = 2,  // three or more triangles share the edge
};

// Values of the mark field: what the checks and repairs found or made. The tess size map overwrites
// the field with its own triangle numbering while it lives.
enum class VyrQelTessTriangleMark : std::int32_t
{
  Built = 0,
  Poor = 1,        // poor quality, or produced by a swap
  Distorted = 2,   // distorted, or a flat triangle whose swap failed
  HoleFill = 3,    // created by the filling of a hole
  SplitEdge = 4,   // one of the two triangles left by splitting a hole's boundary edge
};

// A triangle is one cache line: the walks across the support read a neighbour whole in one load.
struct alignas(64) VyrQelTessTriangle
{
  VyrQelTessFace* face;
  VyrQelTessNode* nodes[3];
  VyrQelTessTriangle* neighbours[3];
  std::int32_t mark;
  // Bits 0-1, 2-3, 4-5: edge codes of sides 0, 1, 2; bits 6-7, 8-9, 10-11: their side types.
  std::uint32_t flags;

  int GetEdge(int i) const;
  void SetEdge(int i, int code);
  int GetType(int i) const;
  void SetType(int i, int type);
  bool IsNonManifold(int i) const;

  // The neighbour across side i, with the edge code of side i when code is given.
  VyrQelTessTriangle* GetNextAnEdgeInAdjacency(int i, int* code = nullptr) const;
  // The next member of the ring of side i whose face is current, with its side on the edge.
  VyrQelTessTriangle* GetNextActiveInAdjacency(int i, int* code = nullptr) const;

  // Joins side i of this triangle and side j of other in one ring; nothing when other is null.
  void AddInAdjacency(int i, VyrQelTessTriangle* other, int j);
  // Takes this triangle out of the ring of side i.
  void RemoveFromAdjacency(int i);
  // Forgets the three neighbours and types without touching the other triangles.
  void ClearAdjacencies();
  // Recomputes the type of side i and of every member of the ring behind it.
  void ComputeType(int i);
  // Counts the writes of any triangle's edge codes or side types, on every support and thread: each
  // change of a ring writes one, so what is kept from a walk over the rings holds while it stays.
  static std::uint64_t GetRingChanges();

  // The other end of side i from node; null when node is null or i > 2.
  VyrQelTessNode* FindEdgeNode(const VyrQelTessNode* node, int i) const;
  // The smallest squared side length; -1 when a node is missing.
  double GetMinEdgeLengthSqr() const;
  // (node1 - node0) x (node2 - node0), not normalised: its length is twice the area.
  void GetNormal(double normal[3]) const;
};
static_assert(sizeof(VyrQelTessTriangle) == 64);
