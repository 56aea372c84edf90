// One edge of the ring of free sides around a hole of the support, with the geometry of the ear it
// makes with the previous edge. Used only while one repair runs.
//
// The triangle is named by its index in its face, because adding triangles reallocates the face's
// arrays. Side numbers given to the constructor and Init are 1-based. Broken invariants (no face, an
// index out of range, no node) are fatal.
#pragma once

class VyrQelTessFace;
struct VyrQelTessNode;
struct VyrQelTessTriangle;

class VyrQelTessBoundaryEdge
{
public:
  // One entry of the fan of a node: a triangle, its side ending at the node and the number of that
  // side's other node. A null triangle with side -1 separates two walks.
  struct BallEntry
  {
    VyrQelTessTriangle* triangle;
    int side;
    int number;
  };

  // Inserted in the ring just before ring (at the end of the ring that starts there), or a ring of
  // its own when ring is null.
  VyrQelTessBoundaryEdge(VyrQelTessBoundaryEdge* ring, VyrQelTessTriangle* triangle, int sideNumber);
  virtual ~VyrQelTessBoundaryEdge();

  VyrQelTessBoundaryEdge(const VyrQelTessBoundaryEdge&) = delete;
  VyrQelTessBoundaryEdge& operator=(const VyrQelTessBoundaryEdge&) = delete;

  // Takes a triangle and side, then recomputes the geometry; Init(null, 0) only recomputes it.
  void Init(VyrQelTessTriangle* triangle, int sideNumber);
  VyrQelTessNode* GetNode() const;
  void SetNode(VyrQelTessNode* node);
  VyrQelTessTriangle* GetTriangle() const;
  // The fan of the edge's node, in a new array freed with free(); returns its length.
  int GetBall(BallEntry*& list) const;
  // Inserts a node on the edge; the new edge, from the old node to the new one, goes just before this
  // one in the ring.
  VyrQelTessBoundaryEdge* Split(const VyrQelTessNode& nodeData);
  // Removes the edge by merging its two nodes; 1 when done.
  int Collapse(int mode);

  VyrQelTessBoundaryEdge* GetPrevious() const { return _previous; }
  VyrQelTessBoundaryEdge* GetNext() const { return _next; }
  VyrQelTessFace* GetFace() const { return _face; }
  int GetSide() const { return _side; }
  int GetTriangleIndex() const { return _triangleIndex; }
  void SetTriangleIndex(int index) { _triangleIndex = index; }

  double _length = 0.0;
  double _dot = 0.0;
  double _start[3] = {0, 0, 0};
  double _radius2 = 0.0;
  double _centre[3] = {0, 0, 0};
  double _vector[3] = {0, 0, 0};
  double _coefficients[3] = {0, 0, 0};
  double _normal[3] = {0, 0, 0};

private:
  friend class VyrQelTessSupport;

  // The score of moving the fan's node from `from` to `to`: the smallest cosine between the normals
  // of the fan's triangles (but skip) before and after, 2 when none counts, -1 when one would
  // collapse.
  static double ScoreMove(const BallEntry* fan, int count, const VyrQelTessTriangle* skip, const double from[3],
                          const double to[3]);
  // Every copy of the fan's node (but in skip) takes the position and the number.
  static void MoveFan(const BallEntry* fan, int count, const VyrQelTessTriangle* skip, const double to[3],
                      int number);

  int _side = -1;
  VyrQelTessBoundaryEdge* _previous;
  VyrQelTessBoundaryEdge* _next;
  VyrQelTessFace* _face = nullptr;
  VyrQelTessNode* _node = nullptr;
  int _nodeIndex = -1;
  int _triangleIndex = -1;
};
